// The delayed-event table: rows run only once strictly due, a full table refuses, a firework
// whose unit has gone shows nothing, and game start drops everything.
#include "base/process_globals.h"
#include "engine/fog_lights.h"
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
    EXPECT_EQ(AddDelayedCharEvent(DELAYED_FIREWORK, GameClock - 10, 1, 0, 0, &OtherUnits[5]), 0);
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
        ASSERT_EQ(AddDelayedCharEvent(DELAYED_FIREWORK, GameClock + 500 * i, patterns[i], 0, 0, &unit), 1);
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

// The explosion that follows a hit lights its point red for a moment; a row of a kind the table
// does not know is only freed.
TEST_F(DelayedEventsTest, TheExplosionLightsItsPointAndAnUnknownKindOnlyFrees) {
    Keep(FadingLights);
    const struct {
        int kind;
        bool lit;
    } cases[] = {{DELAYED_HIT_EXPLOSION, true}, {777, false}, {44001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearFadingLights();
        ClearDelayedEvents();
        ASSERT_EQ(AddDelayedEvent(c.kind, GameClock - 1, 1200, -300, 4500), 1);
        RunDelayedEvents();
        EXPECT_EQ(Waiting(), 0);
        const smFADELIGHT* lit = nullptr;
        for (const smFADELIGHT& l : FadingLights)
            if (l.active) lit = &l;
        if (!c.lit) {
            EXPECT_EQ(lit, nullptr);
            continue;
        }
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->x, 1200);
        EXPECT_EQ(lit->y, -300);
        EXPECT_EQ(lit->z, 4500);
        EXPECT_EQ(lit->r, 100);
        EXPECT_EQ(lit->g, 0);
        EXPECT_EQ(lit->b, 0);
        EXPECT_EQ(lit->a, 0);
        EXPECT_EQ(lit->strength, 500);
        EXPECT_EQ(lit->fadeStep, 10);
    }
}

TEST_F(DelayedEventsTest, GameStartDropsEveryRow) {
    AddDelayedEvent(DELAYED_HIT_EXPLOSION, GameClock + 600, 1, 2, 3);
    AddDelayedCharEvent(DELAYED_FIREWORK, GameClock + 600, 0, 0, 0, nullptr);
    ClearDelayedEvents();
    EXPECT_EQ(Waiting(), 0);
}

} // namespace
