// Chat input, game time and the links the window procedure reads.
#pragma once

#include "win32.h"

struct smCONNECTION;

extern smCONNECTION* lpConnData;
extern smCONNECTION* lpConnUser;
extern int GameMinutes;
extern int ChatMode;
extern int ChatHistoryScroll;
extern int ChatHistoryLines;
extern int ChatSubWindowOpen;
// GetTickCount time until which Space starts the cheer motion (set when the player cheers in chat).
extern DWORD CheerMotionDeadline;

int ProcessChatInput(const char* line);
int RecallChatHistory(HWND edit, int older);
