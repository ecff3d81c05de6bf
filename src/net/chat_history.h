// The chat input history: the first word of each command or whisper line the player entered, kept
// in a ring of 16 so the Up and Down keys can put it back into the chat box.
#pragma once

#include "win32.h"

#include <cstdint>

constexpr int CHAT_HISTORY_LINES = 16;
constexpr int CHAT_HISTORY_TEXT = 256;

struct sCHAT_INPUT_HISTORY {
    char lines[CHAT_HISTORY_LINES][CHAT_HISTORY_TEXT]; // line n at n mod 16
    int32_t count;                                     // lines ever entered
    int32_t recall;                                    // the position the keys move from
};
extern sCHAT_INPUT_HISTORY ChatInputHistory;

// Keeps the line's first word and one blank: 1 when an equal entry was already kept (nothing
// changes) or the word was added.
int RememberChatInput(const char* line);
// Puts an older (Up) or newer (Down) entry into the edit control with the caret at its end; past
// the newest entry the edit control is emptied. 0 when nothing was ever entered, else 1.
int RecallChatInput(HWND edit, int older);
