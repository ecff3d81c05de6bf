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

int SortEventTeams();
