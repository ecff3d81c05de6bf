#include "net/chat_log.h"

// PLACEHOLDER: waits for the chat log ring; lines are counted and dropped.
static int ChatLinesAdded = 0;
int AddChatLineEx(const char*, int) {
    return ++ChatLinesAdded;
}
// PLACEHOLDER: see AddChatLineEx.
int AddChatLine(const char* text) {
    return AddChatLineEx(text, 0);
}
