/*
 * Keeps the first words of entered lines in a ring and steps a recall position through them;
 * adding a word puts that position just past the newest, so the next older step lands on it.
 */
#include "net/chat_history.h"

#include <cstring>

sCHAT_INPUT_HISTORY ChatInputHistory;

int RememberChatInput(const char* line) {
    if (!line) return 0;
    sCHAT_INPUT_HISTORY& h = ChatInputHistory;
    char entry[CHAT_HISTORY_TEXT];
    size_t length = std::strcspn(line, " ");
    if (length > CHAT_HISTORY_TEXT - 2) length = CHAT_HISTORY_TEXT - 2; // room for the blank
    std::memcpy(entry, line, length);
    entry[length] = ' ';
    entry[length + 1] = '\0';
    const int kept = h.count < CHAT_HISTORY_LINES ? h.count : CHAT_HISTORY_LINES;
    for (int i = 0; i < kept; ++i)
        if (std::strcmp(h.lines[i], entry) == 0) return 1;
    // With count at 16 the word goes to slot 0, over the oldest; length + 2 takes in the blank and
    // the terminator.
    std::memcpy(h.lines[static_cast<uint32_t>(h.count) % CHAT_HISTORY_LINES], entry, length + 2);
    h.count++;
    h.recall = h.count;
    return 1;
}

int RecallChatInput(HWND edit, int older) {
    sCHAT_INPUT_HISTORY& h = ChatInputHistory;
    if (h.count <= 0) return 0;
    if (older) {
        // Stepping back from position 0 wraps round to the newest entry.
        if (--h.recall < 0) h.recall = h.count - 1;
    } else if (++h.recall >= h.count) {
        h.recall = h.count - 1;
        if (edit) SetWindowTextA(edit, "");
        return 1;
    }
    const char* text = h.lines[static_cast<uint32_t>(h.recall) % CHAT_HISTORY_LINES];
    if (edit) {
        SetWindowTextA(edit, text);
        const WPARAM end = std::strlen(text);
        // Equal start and end place the caret without selecting text.
        SendMessageA(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    }
    return 1;
}
