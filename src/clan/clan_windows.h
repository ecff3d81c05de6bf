// The clan module and the castle windows as the interface master reaches them.
#pragma once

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

// PLACEHOLDER: the siege interface's castle block waits for the siege interface; the fields the
// unit bundles' castle sub-record writes.
struct sCASTLE_BLOCK {
    int32_t valueA;
    int32_t state; // 0 no siege, 1 running, 3 ended
    int32_t ownerClan;
    int32_t valueB;
    int32_t pair; // two int16 halves
};

// PLACEHOLDER: the castle's door and line wait for the siege interface's siege data block; while
// they are zero no door stands and no castle line is known.
struct sCASTLE_PLACE {
    int32_t doorStanding; // the castle door stands (it counts only while a siege runs)
    int32_t doorZ;        // the door line, 1/256 units
    int32_t doorX[2];     // the door's two x bounds, 1/256 units
    int32_t lineZ;        // the castle line, 1/256 units; 0 none known
    DWORD siegeEndTime;   // GameClock; 0 none
};

constexpr int SIEGE_CRYSTAL_KINDS = 4;
class SiegeWindow {
  public:
    static sCASTLE_BLOCK castle;
    static sCASTLE_PLACE place;
    static sCASTLE_BLOCK previous;
    static DWORD deadline[2]; // GameClock
    static int32_t value[2];
    static int32_t counters[2]; // the player's siege counters
    // Summoning crystals of each of the four kinds the player used in the running siege.
    static int32_t crystalsUsed[SIEGE_CRYSTAL_KINDS];
    static int SetTimer(int seconds);
    static int ShowResult();
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    // The server's siege events: the film window with its two texts, the castle owners' buff
    // value, the castle menu and the score message.
    static int OpenMovieWindow(const char* first, const char* second);
    static int ApplyOwnerBuff(int value);
    static int OpenCastleMenu();
    static int SetSiegeScores(const void* message, int size);
};

// The clan module's server events: the clan menu opened (1, or 0 while a dialog runs), an
// invitation (kept, and its question opened when no dialog runs), an invited character's
// acceptance seen by a chief or sub-chief, and the clan's data changed.
int OpenClanMenu();
int OnClanInvitation(const char* clanName, const char* inviterName);
int OnClanJoinAccepted(int ignored, const char* userId, const char* chaName, int chaClass, int chaLevel);
int RefreshClanData();
// The castle board's answer to a siege payment: the money left and the money paid.
int OnSiegeMoneyAnswer(int left, int paid);
// The siege data block the server sends whole.
constexpr int SIEGE_DATA_SIZE = 212;
extern uint8_t SiegeDataBlock[SIEGE_DATA_SIZE];

// PLACEHOLDER: what the clan and siege placeholders were last handed, until the clan subsystem
// shows it (the dispatcher's tests read it).
struct ClanEventCalls {
    int noticeRequested, castleMenuOpened, scoresSize;
    int moneyLeft, moneyPaid, ownerBuff;
    char movieTexts[2][128];
};
extern ClanEventCalls ClanPlaceholderLog;
