#include "net/chat_input.h"

// PLACEHOLDER: the page count waits for the chat window's line drawing, which sets it to the
// lines its last draw examined (at most 32); until then no page is drawn, and a page is 0 lines.
int ChatHistoryLines = 0;
int ChatSubWindowOpen = 0;
DWORD CheerMotionDeadline = 0;

// PLACEHOLDER: waits for chat commands and sending; the line goes nowhere.
int ProcessChatInput(const char*) {
    return 0;
}
// PLACEHOLDER: waits for the chat history; it is empty.
int RecallChatHistory(HWND, int) {
    return 0;
}
