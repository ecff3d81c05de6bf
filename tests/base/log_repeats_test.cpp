#include "base/log_repeats.h"

#include <gtest/gtest.h>

namespace {

TEST(LogRepeatsTest, TheFirstIsSaidAtOnceThenOneLineAnIntervalWithTheCountSinceTheLast) {
    struct Step {
        DWORD now;
        int due; // what CountRepeat gives
        int lines;
    } steps[] = {
        {1000, 1, 1},                   // the first: said at once
        {1014, 0, 1},                   // then counted
        {1028, 0, 1},   {60999, 0, 1},  // one millisecond short of the interval
        {61000, 4, 2},                  // the three counted and this one
        {61014, 0, 2},  {200000, 2, 3}, // a long quiet spell: the line comes with the next one
        {200001, 0, 3},
    };
    sLOG_REPEATS r{};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(CountRepeat(r, s.now), s.due);
        EXPECT_EQ(r.lines, s.lines);
    }
    EXPECT_EQ(EndRepeats(r), 1);          // the last one no line said
    EXPECT_EQ(CountRepeat(r, 200002), 1); // a new run is said at once
    EXPECT_EQ(EndRepeats(r), 0);
}

TEST(LogRepeatsTest, TheIntervalHoldsAcrossTheWrapOfTheTickCount) {
    sLOG_REPEATS r{};
    const DWORD start = 0xFFFFFFFFu - 10000;
    EXPECT_EQ(CountRepeat(r, start), 1);
    EXPECT_EQ(CountRepeat(r, start + 5000), 0);
    EXPECT_EQ(CountRepeat(r, start + 59999), 0); // past the wrap, still inside the interval
    EXPECT_EQ(CountRepeat(r, start + 60000), 3);
}

TEST(LogRepeatsTest, AnotherIntervalIsHonoured) {
    sLOG_REPEATS r{};
    EXPECT_EQ(CountRepeat(r, 0, 1000), 1);
    EXPECT_EQ(CountRepeat(r, 999, 1000), 0);
    EXPECT_EQ(CountRepeat(r, 1999, 1000), 2);
}

} // namespace
