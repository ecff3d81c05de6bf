#include "world/event_arena.h"

#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedBytes;

TEST(EventArenaTest, TeamsSortByScoreKeepingTiesInOrder) {
    ScopedBytes<sEVENT_ARENA_STATE> state{EventArenaState};
    ScopedBytes<decltype(EventTeamOrder)> order{EventTeamOrder};
    struct Case {
        int32_t scores[EVENT_TEAMS];
        int32_t order[EVENT_TEAMS];
    } cases[] = {
        {{5, 9, 9, 1}, {1, 2, 0, 3}},
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{1, 2, 3, 4}, {3, 2, 1, 0}},
        {{-5, 7, -1, 7}, {1, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < EVENT_TEAMS; ++i)
            EventArenaState.teamScores[i] = c.scores[i];
        SortEventTeams();
        for (int i = 0; i < EVENT_TEAMS; ++i)
            EXPECT_EQ(EventTeamOrder[i], c.order[i]) << c.scores[0] << " " << i;
    }
}

} // namespace
