// The castle siege window: the owner clan's castle menu (tax and defences, the treasury), the siege
// HUD with the attacking clans' scores, the movie window, and the buffs the castle grants; with the
// client's copy of the castle's siege status.
#pragma once

#include "protocol/castle_messages.h" // the settings, the scores and the siege data block
#include "win32_types.h"
#include "world/castle_siege.h"

#include <cstdint>

struct IDirect3DTexture9;

constexpr int CASTLE_TOWER_SLOTS = 6;
constexpr int CASTLE_SOLDIER_KINDS = 3;
constexpr int CASTLE_SOLDIER_MAX = 20;
constexpr int CASTLE_TOWER_PRICE = 500000;

struct sCASTLE_TOWER {
    int32_t selected; // the slot's own number 1..6 for the one selected slot, else 0
    int32_t kind;     // 0 none, 1 ice, 2 lightning, 3 fire
};
// The castle's defence choices the owners set.
struct sCASTLE_SETTINGS {
    int32_t option; // 0 none, 1 absorption, 2 attack, 3 evasion
    uint8_t soldierCounts[CASTLE_SOLDIER_KINDS];
    sCASTLE_TOWER towers[CASTLE_TOWER_SLOTS];
};
extern sCASTLE_SETTINGS CastleSettings;
// The one selected tower slot, null when none is.
sCASTLE_TOWER* SelectedCastleTower();

// The buffs of the castle options 1..3 (absorption, attack, evasion).
inline constexpr uint32_t CastleOptionBuffCodes[3] = {0x09010004, 0x09010005, 0x09010006};
// The interface sound of a castle purchase or payout.
constexpr int CASTLE_BOX_SOUND = 18, CASTLE_BOX_SOUND_VOLUME = 400;

// The castle menu's screen state.
struct sCASTLE_MENU {
    int32_t menuOpen;
    int32_t menuPage;   // 1 tax page, 2 defence page
    int32_t soldierTab; // defence page: 0 towers, 1 soldiers
    int32_t sliderHover, sliderDrag;
    int32_t knobX, taxArrowX;
    int32_t chosenTax;          // 0..10 percent
    int32_t buttonHover;        // 0 none, 2 OK, 3 cancel, 4 withdraw, 5/6 tabs, 7/8 page switch
    int32_t iconHover;          // 0 none, 1..3 top row, 4..6 bottom row
    int32_t slotHover;          // 0 none, 1..6
    int32_t soldierKindPending; // 1..3 while the amount box of soldiers is open
    int32_t elementPending;     // 1..3 while a tower element waits for its confirmation
    int32_t tooltipCols, tooltipRows, tooltipX, tooltipY;
};
// The castle treasury as last reported, the copy the withdrawal lowers, and the gold the settings
// being sent spent.
struct sCASTLE_TREASURY {
    int32_t treasury, treasuryLeft, spent;
};

constexpr int SIEGE_SCORE_ROWS = 10;
struct SiegeScoreRow {
    int32_t active, score;
    int32_t markSlot; // clan-mark cache slot, -1 none
    char clanName[40];
    int32_t clanCode;
    IDirect3DTexture9* markImage;
};
struct sSIEGE_HUD {
    int32_t hudOn, hudIdle;
    int32_t hours, minutes, seconds;
    int32_t totalScore;
    int16_t towerCounts[4];
    int32_t lastHitRate, lastConRate;
    int32_t startX, startAlpha;
};
constexpr int SIEGE_HUD_IDLE_STEPS = 1800;
constexpr int SIEGE_MOVIE_TITLE_SIZE = 64;
struct sSIEGE_MOVIE {
    int32_t movieOpen;
    char movieTitle[SIEGE_MOVIE_TITLE_SIZE];
    int32_t movieHover; // 0, 1..3 interval buttons, 4 close
    int32_t interval;   // the game's redraw interval during the movie, ms
};
// The owner-buff timer runs out after this many steps and then rests at its stop value.
constexpr int OWNER_BUFF_STEPS = 29400;
constexpr int OWNER_BUFF_STOPPED = 42000;

constexpr int SIEGE_CRYSTAL_KINDS = 4;
// The siege data block (sSIEGE_DATA) as the server sent it: it keeps its message code at 4 while
// its list of unit ids is unused.
extern uint8_t SiegeDataBlock[SIEGE_DATA_SIZE];

class SiegeWindow {
  public:
    static CastleSiegeStatus& castle;  // the castle's siege status (KnownSiege)
    static CastleSiegeStatus previous; // as it was before the last update
    static sCASTLE_PLACE& place;       // KnownCastlePlace
    static DWORD deadline[2];          // GameClock
    static int32_t value[2];
    // The own character's siege points [0] and battle points [1].
    static int32_t counters[2];
    // Summoning crystals of each of the four kinds the player used in the running siege.
    static int32_t crystalsUsed[SIEGE_CRYSTAL_KINDS];

    static sCASTLE_MENU menu;
    static sCASTLE_TREASURY treasury;
    static SiegeScoreRow scores[SIEGE_SCORE_ROWS];
    static sSIEGE_HUD hud;
    static sSIEGE_MOVIE movie;
    static int32_t ownerBuffTimer;

    // The window pattern.
    static int Init();
    static int Main();
    static int Draw();
    static int DrawText();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int Close();
    static int KeyDown();
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);

    static int LoadMenuImages();
    static int ReleaseImages();
    static int CloseMenu();
    // Sends the castle settings to the field server and saves the game; 1 when the message went.
    static int SendCastleSettings();

    // The message boxes' confirmations: the treasury withdrawal (amount box 15), the soldiers
    // bought (amount box 16) and the tower element bought (confirm box 36).
    static int WithdrawTreasury(int amount);
    static int BuySoldiers(int count);
    static int BuyTowerElement();
    // The soldiers of the pending kind that may still be bought (0 with no kind pending).
    static int SoldierRoom();
    // The price of one soldier of kind 1..3 (0 for another kind).
    static int SoldierPrice(int kind);

    // The server's castle messages.
    static int OpenCastleMenu(const void* message, int size);
    static int SetSiegeScores(const void* message, int size);
    static int SetSiegeTime(int seconds);
    static int ResetSiegeScores();
    static int ShowSiegeResult();
    static int ApplyOwnerBuff(int value);
    static int OpenMovieWindow(const char* file, const char* title);
    static int UseCastleItem(int kind);
    // "B.P" and the points at (x, y): the battle-point label of the target portrait.
    static int DrawBattlePoint(int x, int y, int points);
};

// 1 when the last castle item could be used, 0 when its buff was already running.
extern int32_t castleItemUsed;

// The treasury answer to a siege request: the money left and the money paid out.
int OnSiegeMoneyAnswer(int left, int paid);
// The clan's Zezovuro crown (0 none, 1 gold, 2 silver, 3 bronze) as a buff on the player.
int SetZezovuroCrown(int rank);
// 1 while a castle siege runs and the castle gate stands, with the z of the gate's line (1/256
// units, as unit positions) in *doorZ; else 0.
int IsCastleDoorStanding(int* doorZ);
// 1 when the player is of the castle's owner clan.
int IsPlayerOfCastleOwner();
