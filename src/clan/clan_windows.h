// The clan module and the castle windows as the interface master reaches them.
#pragma once

#include "clan/castle/siege_window.h"
#include "clan/castle_tax.h"
#include "clan/clan_dialogs.h"
#include "win32_types.h"

#include <cstdint>

int InitClanModule(int mode); // 0 character selection, 1 game
int ClanModuleMain();
int DrawClanModule();
int CloseClanModule();

class ClanNoticeBoard {
  public:
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // Asks the clan server for the board's notices again.
    static int RequestInfo();
    // The notice page the web worker fetched for the board (its page index and the reply text).
    static int OnReply(int pageIndex, const char* text);
};

// The clan module's server events: the clan menu opened (1, or 0 while a dialog runs), an
// invitation (kept, and its question opened when no dialog runs), an invited character's
// acceptance seen by a chief or sub-chief (the answering character's id, the user id and name the
// answer carries, his class and level; registered only when this client invited that character
// within the last minute, under the name it invited), and the clan's data changed.
int OpenClanMenu();
int OnClanInvitation(const char* clanName, const char* inviterName);
int OnClanJoinAccepted(int senderId, const char* userId, const char* chaName, int chaClass, int chaLevel);
int RefreshClanData();

// PLACEHOLDER: what the clan placeholders were last handed, until the clan subsystem shows it (the
// dispatcher's tests read it).
struct ClanEventCalls {
    int noticeRequested;
};
extern ClanEventCalls ClanPlaceholderLog;
