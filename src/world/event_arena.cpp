// The event arena's state, its team order and its score board.
#include "world/event_arena.h"

sEVENT_ARENA_STATE EventArenaState = {};
ZezovuroAnim EventAnnounceAnim = {};
ZezovuroAnim EventSecondAnim = {};
int32_t EventTeamOrder[EVENT_TEAMS] = {0, 1, 2, 3};

const sARENA_POINT ArenaPoints[] = {
    {19485, 1154, 2615},
    {19620, 1154, 2480},
    {19350, 1154, 2750},
    {19700, 1154, 2700},
};
const int ARENA_POINT_COUNT = static_cast<int>(sizeof ArenaPoints / sizeof ArenaPoints[0]);

int SortEventTeams() {
    for (int i = 0; i < EVENT_TEAMS; ++i)
        EventTeamOrder[i] = i;
    for (int p = 0; p < EVENT_TEAMS; ++p)
        for (int q = p + 1; q < EVENT_TEAMS; ++q)
            if (EventArenaState.teamScores[EventTeamOrder[p]] <
                EventArenaState.teamScores[EventTeamOrder[q]]) {
                const int32_t t = EventTeamOrder[p];
                EventTeamOrder[p] = EventTeamOrder[q];
                EventTeamOrder[q] = t;
            }
    return 1;
}
