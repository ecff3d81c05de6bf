#include "net/chat_channels.h"

#include "engine/draw_2d.h"

#include <algorithm>
#include <cstring>

sCHAT_CHANNEL_RINGS ChatChannelRings;
int ChatHistoryLines = 0;

namespace {

constexpr int GENERAL_TYPE_LIMIT = 10; // general lines below this type show in channels 1 to 4

void AppendToChannel(int channel, const smCHATLINE& line) {
    sCHAT_CHANNEL_RINGS& r = ChatChannelRings;
    r.lines[channel][static_cast<uint32_t>(r.count[channel]) % CHAT_CHANNEL_LINES] = line;
    r.count[channel]++;
}

// Bytes of the character that starts at text (UTF-8), never past the text's end.
int CharBytes(const char* text) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const int n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    int k = 1;
    while (k < n && text[k])
        ++k;
    return k;
}

void DrawShadowed(ID3DXFont* font, int x, int y, const char* text, int length, DWORD colour,
                  int shadowOffset) {
    DrawFontText(font, x + shadowOffset, y + shadowOffset, text, length, CHAT_SHADOW_COLOUR);
    DrawFontText(font, x, y, text, length, colour);
}

DWORD RecentLineColour(int type) {
    switch (type) {
    case CHAT_LINE_SYSTEM:
    case CHAT_LINE_SERVER_1:
        return 0x6080FF;
    case CHAT_LINE_SERVER_2:
        return 0xFF0060;
    default:
        return 0x80FFFF;
    }
}

} // namespace

int ChatChannelOfType(int type) {
    switch (type) {
    case CHAT_LINE_CLAN:
        return 1;
    case CHAT_LINE_SHOUT:
        return 2;
    case CHAT_LINE_TRADE:
        return 3;
    case CHAT_LINE_SERVER_1:
        return 4;
    case CHAT_LINE_QUEST:
        return 5;
    default:
        return 0;
    }
}

int SplitChatChannels() {
    sCHAT_CHANNEL_RINGS& r = ChatChannelRings;
    const int32_t end = ChatLogRing.writeCount;
    if (r.splitPosition >= end) return 0;
    // Mend: lines the log has overwritten since the last split cannot be copied any more. Walking
    // from the split position over more than the log's 64 lines copied the newer lines a second
    // time in their place, and a channel showed them twice and out of order.
    int32_t i = std::max(r.splitPosition, end - CHAT_LOG_LINES);
    for (; i < end; ++i) {
        const smCHATLINE& line = ChatLogRing.lines[static_cast<uint32_t>(i) % CHAT_LOG_LINES];
        const int channel = ChatChannelOfType(line.type);
        AppendToChannel(channel, line);
        if (channel >= 1 && channel <= 4) AppendToChannel(0, line);
        if (channel == 0 && line.type < GENERAL_TYPE_LIMIT)
            for (int other = 1; other <= 4; ++other)
                AppendToChannel(other, line);
    }
    r.splitPosition = end;
    return 1;
}

void EmptyChatLog() {
    ChatLogRing.writeCount = 0;
    ChatShowCounter = 0;
    // Mend: the copy into the channels starts again with the log. Left where the last game's
    // lines took it, no line of the new game reached a channel until as many had come as before,
    // and the history stayed empty after a return to the character selection.
    ChatChannelRings.splitPosition = 0;
}

int GetWrapCut(const char* text, int width) {
    if (!text) return 0;
    const int length = static_cast<int>(std::strlen(text));
    if (width >= length) return 0;
    int sum = 0;
    while (text[sum]) {
        sum += CharBytes(text + sum);
        if (sum > width - 2) break;
    }
    return sum;
}

int DrawChatLines(ID3DXFont* font, int x, int y, int width, int limit) {
    SplitChatChannels();
    ChatHistoryScroll = std::clamp(ChatHistoryScroll, 0, CHAT_PAGE_LINES);
    // The selected tab comes from the chat window and the window procedure: kept to the six.
    ChatMode = std::clamp(ChatMode, 0, CHAT_CHANNELS - 1);
    ChatHistoryLines = 0;
    const int n = ChatChannelRings.count[ChatMode];
    int rows = 0;
    for (int i = n - ChatHistoryScroll - 1; i >= n - ChatHistoryScroll - CHAT_PAGE_LINES && i >= 0; --i) {
        ChatHistoryLines++;
        const smCHATLINE& line =
            ChatChannelRings.lines[ChatMode][static_cast<uint32_t>(i) % CHAT_CHANNEL_LINES];
        const char* text = line.text;
        const int length = static_cast<int>(strnlen(text, CHAT_LINE_TEXT - 1));
        const DWORD colour = GetChatLineColour(line.type);
        int head = length;
        if (length > width) {
            head = GetWrapCut(text, width);
            DrawShadowed(font, x, y, text + head, length - head, colour, -1);
            if (++rows >= limit) break;
            y -= CHAT_ROW_HEIGHT;
        }
        DrawShadowed(font, x, y, text, head, colour, -1);
        if (++rows >= limit) break;
        y -= CHAT_ROW_HEIGHT;
    }
    return 1;
}

int DrawChatChannel(ID3DXFont* font, int x, int y, int width, int limit, int channel) {
    const int keptMode = ChatMode;
    const int keptScroll = ChatHistoryScroll;
    ChatMode = channel;
    if (limit < 7) ChatHistoryScroll = 0;
    const int result = DrawChatLines(font, x, y, width, limit);
    ChatMode = keptMode;
    ChatHistoryScroll = keptScroll;
    return result;
}

int DrawRecentChatLines(ID3DXFont* font, int x, int y, int limit) {
    if (ChatShowCounter <= 0) return 0;
    ChatHistoryScroll = std::clamp(ChatHistoryScroll, 0, CHAT_LOG_LINES - 1);
    const int end = ChatLogRing.writeCount - ChatHistoryScroll;
    // Mend: a line the log has overwritten would show a newer line again in its place (a scroll
    // and limit reaching past 64 lines drew the same line twice): its row stays empty, as a line
    // before the first does.
    const int oldest = std::max(0, ChatLogRing.writeCount - CHAT_LOG_LINES);
    for (int i = end - limit; i < end; ++i, y += CHAT_RECENT_HEIGHT) {
        if (i < oldest) continue;
        const smCHATLINE& line = ChatLogRing.lines[static_cast<uint32_t>(i) % CHAT_LOG_LINES];
        DrawShadowed(font, x, y, line.text, static_cast<int>(strnlen(line.text, CHAT_LINE_TEXT - 1)),
                     RecentLineColour(line.type), 1);
    }
    return 1;
}
