// Chat input, game time and the links the window procedure reads.
#pragma once

#include "win32.h"

#include "net/chat_log.h"
#include "net/server_links.h"

extern int GameMinutes;
extern int ChatHistoryLines;
extern int ChatSubWindowOpen;
// GetTickCount time until which Space starts the cheer motion (set when the player cheers in chat).
extern DWORD CheerMotionDeadline;

int ProcessChatInput(const char* line);
int RecallChatHistory(HWND edit, int older);
