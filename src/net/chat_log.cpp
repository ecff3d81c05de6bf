#include "net/chat_log.h"

#include "base/string_utils.h"

#include <cstring>

smCHAT_LOG_RING ChatLogRing;
int ChatShowCounter = 0;
int ChatHistoryScroll = 0;
int ChatMode = 0;

int AddChatLineEx(const char* text, int type) {
    smCHATLINE& line = ChatLogRing.lines[static_cast<uint32_t>(ChatLogRing.writeCount) % CHAT_LOG_LINES];
    line.type = type;
    // Mend: a line must be shorter than the 256-byte field, and server texts reach here unbounded:
    // copied whole, a longer one ran over the next lines of the ring. It is cut to the field, at
    // a whole character.
    const size_t length = text ? Utf8CutLength(text, std::strlen(text), CHAT_LINE_TEXT - 1) : 0;
    if (length) std::memcpy(line.text, text, length);
    line.text[length] = '\0';
    ChatLogRing.writeCount++;
    ChatShowCounter = CHAT_SHOW_STEPS;
    if (ChatHistoryScroll != 0) ChatHistoryScroll++; // a scrolled-back view keeps its lines
    return ChatLogRing.writeCount;
}

int AddChatLine(const char* text) {
    return AddChatLineEx(text, CHAT_LINE_SYSTEM);
}

int SetChatLogFilter(int tab) {
    ChatMode = tab;
    ChatHistoryScroll = 0;
    return 1;
}

DWORD GetChatLineColour(int type) {
    switch (type) {
    case CHAT_LINE_SYSTEM:
        return 0x006080FF;
    case CHAT_LINE_SERVER_1:
    case CHAT_LINE_SERVER_2:
        return 0x00FFBE96;
    case CHAT_LINE_SERVER_3:
        return 0x00FFA0E6;
    case CHAT_LINE_SHOUT:
        return 0x0000FFC8;
    case CHAT_LINE_CLAN:
        return 0x0050FFFF;
    case CHAT_LINE_TRADE:
        return 0x00FFFFC8;
    case CHAT_LINE_QUEST:
        return 0x008080C8;
    default: // 128, 256 and every other type
        return 0x00C0FFFF;
    }
}
