// The event arena: the server's event messages fill its state, the play loop steps it and the
// overlay draws its score board.
#pragma once

#include "interface/zezovuro_overlay.h"
#include "win32_types.h"

#include <cstdint>

constexpr int EVENT_TEAMS = 4;
constexpr int EVENT_BANNER_SIZE = 65;
constexpr uint8_t EVENT_BANNER_HIDDEN = 0x8;
// Return targets of a round besides an arena point (0..99).
constexpr int EVENT_RETURN_SAVED_POINT = -1;
constexpr int EVENT_RETURN_NONE = -2;
constexpr int EVENT_ARENA_POINTS = 100;

struct sEVENT_ARENA_STATE {
    int32_t teamScores[EVENT_TEAMS];
    int32_t round;
    DWORD playStart; // GameClock, 0 while unknown
    DWORD roundEnd;  // GameClock, 0 none
    int32_t returnTarget;
    int32_t resultKind;
    DWORD announceTime;                      // GameClock, 0 none
    int32_t announceCountdown, announceKind; // steps
    int32_t scoreFlash;                      // 0..255, falls by 8 a step
    int32_t ownScore, ownTeam;
    char banner[EVENT_BANNER_SIZE];
    uint8_t bannerColour[3]; // red, green, blue
    uint8_t bannerFlags;
    int32_t bannerCountdown; // steps
    DWORD boardEnd;          // GameClock the board is shown until
    // The dispatcher's own: the last stage number and the arena flag.
    int32_t stage;
    int32_t arenaFlag;
};
extern sEVENT_ARENA_STATE EventArenaState;
// The running announcement animation and the event's second animation.
extern ZezovuroAnim EventAnnounceAnim;
extern ZezovuroAnim EventSecondAnim;
extern int32_t EventTeamOrder[EVENT_TEAMS];
// The arena points of field 30 a round may return to (map units), and how many there are.
struct sARENA_POINT {
    int32_t x, y, z;
};
extern const sARENA_POINT ArenaPoints[];
extern const int ARENA_POINT_COUNT;

// What the round's end leaves for the result window: its state and sub-state (0 none), and the
// state of the event window (1 while it shows the running round).
struct sEVENT_RESULT {
    int32_t state, subState;
    int32_t windowState;
};
extern sEVENT_RESULT EventResult;

constexpr int EVENT_ANNOUNCE_STEPS = 70;
constexpr int EVENT_FLASH_STEP = 8;

int SortEventTeams();
// Fills the round's result and tells whether it has one (rounds 1 to 6).
int MakeEventResult();
// The announcement of a result kind (1..8 have their own animation): 1, or 0 while the sounds
// are switched off.
int PlayEventAnnouncement(int kind);
