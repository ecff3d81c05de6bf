// The chat log: one ring of the last 64 lines shown in the chat window, each with a line type
// that picks the chat-window tab showing it and its colour; the show counter, the scroll-back
// offset and the selected tab.
#pragma once

#include "win32_types.h"

constexpr int CHAT_LOG_LINES = 64;
constexpr int CHAT_LINE_TEXT = 256;
constexpr int CHAT_SHOW_STEPS = 700; // logic steps the recent lines stay shown after a new one

// Line types in use (any other value is shown in tab 0 in the default colour).
enum ChatLineType : int32_t {
    CHAT_LINE_SYSTEM = 0,   // client notices and command answers
    CHAT_LINE_SERVER_1 = 1, // server chat lines of type 1 (whispers among them)
    CHAT_LINE_SERVER_2 = 2, // the server's chat messages
    CHAT_LINE_SERVER_3 = 3, // server chat lines (whispers among them)
    CHAT_LINE_SHOUT = 4,    // "@" lines
    CHAT_LINE_CLAN = 5,
    CHAT_LINE_TRADE = 6, // trade and shop lines
    CHAT_LINE_QUEST = 9,
    CHAT_LINE_OTHERS = 128, // speech of other player characters
    CHAT_LINE_OWN = 256,    // the player's own speech
};

struct smCHATLINE {
    int32_t type; // ChatLineType
    char text[CHAT_LINE_TEXT];
};
static_assert(sizeof(smCHATLINE) == 260);

struct smCHAT_LOG_RING {
    smCHATLINE lines[CHAT_LOG_LINES];
    int32_t writeCount; // lines ever added; the next goes to writeCount mod 64
};

extern smCHAT_LOG_RING ChatLogRing;
// Set to 700 by each new line; the network upkeep lowers it every logic step and the chat window
// shows the recent lines while it is above 0.
extern int ChatShowCounter;
// How many lines the chat window is scrolled back (0: the newest at the bottom).
extern int ChatHistoryScroll;
// The selected chat-window tab 0..5; the chat box also takes it as the channel of typed lines.
extern int ChatMode;

// Adds a line (cut to 255 bytes, never inside a UTF-8 character) and gives the new write count.
int AddChatLineEx(const char* text, int type);
int AddChatLine(const char* text); // type 0
// Selects the tab and shows it from its newest line: 1.
int SetChatLogFilter(int tab);
// The line type's colour, 0x00BBGGRR.
DWORD GetChatLineColour(int type);
