// The delayed-event table: rows run only once strictly due, a full table refuses, a firework
// whose unit has gone shows nothing, and game start drops everything.
#include "base/process_globals.h"
#include "units/unit.h"
#include "world/delayed_events.h"
#include "world/world_events.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

namespace {

class DelayedEventsTest : public world_test::WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Keep(DelayedEventTable);
        Keep(GameClock);
        Keep(OtherUnits[5]);
        ClearDelayedEvents();
        GameClock = 50000;
    }
    static int Waiting() {
        int n = 0;
        for (const sDELAYED_EVENT& row : DelayedEventTable)
            n += row.kind != 0;
        return n;
    }
};

TEST_F(DelayedEventsTest, RunsOnlyRowsDueStrictlyBeforeTheClock) {
    struct Case {
        DWORD due;
        bool runs;
    } cases[] = {{49999, true}, {50000, false}, {50001, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        ClearDelayedEvents();
        ASSERT_EQ(AddDelayedEvent(777, c.due, 1, 2, 3), 1);
        RunDelayedEvents();
        EXPECT_EQ(Waiting(), c.runs ? 0 : 1);
    }
    // The row that waited runs on the next step once the clock has passed it.
    ClearDelayedEvents();
    AddDelayedEvent(DELAYED_HIT_EXPLOSION, GameClock, 10, 20, 30);
    RunDelayedEvents();
    EXPECT_EQ(Waiting(), 1);
    GameClock += 1;
    RunDelayedEvents();
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(DelayedEventsTest, SeventeenthEventIsRefusedAndNeverRuns) {
    for (int i = 0; i < DELAYED_EVENT_ROWS; ++i)
        ASSERT_EQ(AddDelayedEvent(DELAYED_COMBAT_NOTICE, GameClock + 100 + i, i, 0, 0), 1);
    EXPECT_EQ(AddDelayedEvent(DELAYED_HIT_EXPLOSION, GameClock - 10, 0, 0, 0), 0);
    EXPECT_EQ(AddDelayedCharEvent(&OtherUnits[5], DELAYED_FIREWORK, GameClock - 10, 1), 0);
    RunDelayedEvents();
    EXPECT_EQ(Waiting(), DELAYED_EVENT_ROWS); // nothing of the refused ones ran or took a row
    for (const sDELAYED_EVENT& row : DelayedEventTable)
        EXPECT_EQ(row.kind, DELAYED_COMBAT_NOTICE);
    // A freed row is taken again.
    GameClock += 200;
    RunDelayedEvents();
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(AddDelayedEvent(DELAYED_HIT_EXPLOSION, GameClock, 0, 0, 0), 1);
}

TEST_F(DelayedEventsTest, FireworkBurstsKeepTheirUnitAndPatternAndSkipAGoneUnit) {
    smUNIT& unit = OtherUnits[5];
    unit.inUse = 1;
    const int patterns[4] = {3, 0, 2, 1};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(AddDelayedCharEvent(&unit, DELAYED_FIREWORK, GameClock + 500 * i, patterns[i]), 1);
    EXPECT_EQ(DelayedEventTable[2].unit, &unit);
    EXPECT_EQ(DelayedEventTable[2].x, 2);
    GameClock += 1;
    RunDelayedEvents(); // the first burst
    EXPECT_EQ(Waiting(), 3);
    unit.inUse = 0; // the unit leaves the view: its later bursts are dropped without a trace
    GameClock += 2000;
    RunDelayedEvents();
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(DelayedEventsTest, GameStartDropsEveryRow) {
    AddDelayedEvent(DELAYED_HIT_EXPLOSION, GameClock + 600, 1, 2, 3);
    AddDelayedCharEvent(nullptr, DELAYED_FIREWORK, GameClock + 600, 0);
    ClearDelayedEvents();
    EXPECT_EQ(Waiting(), 0);
}

} // namespace
