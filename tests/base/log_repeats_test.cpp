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
    EXPECT_EQ(ForgetRepeats(r), 1);       // the last one no line said
    EXPECT_EQ(CountRepeat(r, 200002), 1); // forgotten: a new run is said at once
    EXPECT_TRUE(IsFreshRepeat(r, 1));
    EXPECT_EQ(ForgetRepeats(r), 0);
}

// A fault that ends and comes back many times a second (a peer that reads one message between its
// stalls) is still one line a minute: the ends say nothing before the interval is over, and every
// occurrence is in the next line.
TEST(LogRepeatsTest, EndsBetweenTheRepeatsNeitherBringLinesNorLoseTheCount) {
    enum Event { COUNT, END, FORGET };
    struct Step {
        Event event;
        DWORD now;
        int gives; // the count a line written now reports; 0 when none is due
        bool fresh;
    } steps[] = {
        {COUNT, 0, 1, true},      // said at once, as the fault itself
        {END, 10, 0, false},      // nothing unsaid
        {COUNT, 20, 0, false},    // back within the interval: counted
        {END, 30, 0, false},      // one unsaid, no line due
        {COUNT, 40, 0, false},    // and again
        {END, 59999, 0, false},   // a millisecond short
        {COUNT, 60000, 3, false}, // the two of the runs before and this one
        {END, 60001, 0, false},
        {COUNT, 61000, 0, false},
        {END, 130000, 1, false},  // an end after the interval says what is left
        {END, 130001, 0, false},  // said once
        {COUNT, 190000, 1, true}, // a new run after the interval with nothing unsaid: anew
        {COUNT, 190100, 0, false},
        {FORGET, 190200, 1, false}, // the connection goes: what is left is said with it
        {COUNT, 190300, 1, true},   // and the next fault is said at once
    };
    sLOG_REPEATS r{};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        switch (s.event) {
        case COUNT: {
            const int count = CountRepeat(r, s.now);
            EXPECT_EQ(count, s.gives);
            EXPECT_EQ(count > 0 && IsFreshRepeat(r, count), s.fresh);
            EXPECT_EQ(r.running, 1);
            break;
        }
        case END:
            EXPECT_EQ(EndRepeats(r, s.now), s.gives);
            EXPECT_EQ(r.running, 0);
            break;
        case FORGET:
            EXPECT_EQ(ForgetRepeats(r), s.gives);
            break;
        }
    }
}

// The 20 seconds of a peer that stalls and reads one message about seventy times a second: one
// line, where a line at each end and at each new stall came before.
TEST(LogRepeatsTest, AStallThatComesBackSeventyTimesASecondIsOneLineAMinute) {
    sLOG_REPEATS r{};
    int lines = 0, reported = 0;
    DWORD now = 5000;
    for (int i = 0; i < 1400; ++i, now += 14) {
        if (const int n = CountRepeat(r, now)) ++lines, reported += n;
        if (const int n = EndRepeats(r, now + 7)) ++lines, reported += n;
    }
    EXPECT_EQ(lines, 1);
    // A minute after the first line, the next one reports every stall since.
    now = 5000 + LOG_REPEAT_INTERVAL_MS;
    const int n = CountRepeat(r, now);
    EXPECT_EQ(n, 1400);
    EXPECT_EQ(reported + n, 1401);
}

TEST(LogRepeatsTest, TheIntervalHoldsAcrossTheWrapOfTheTickCount) {
    sLOG_REPEATS r{};
    const DWORD start = 0xFFFFFFFFu - 10000;
    EXPECT_EQ(CountRepeat(r, start), 1);
    EXPECT_EQ(CountRepeat(r, start + 5000), 0);
    EXPECT_EQ(EndRepeats(r, start + 20000), 0); // past the wrap, still inside the interval
    EXPECT_EQ(CountRepeat(r, start + 59999), 0);
    EXPECT_EQ(CountRepeat(r, start + 60000), 3);
}

TEST(LogRepeatsTest, AnotherIntervalIsHonoured) {
    sLOG_REPEATS r{};
    EXPECT_EQ(CountRepeat(r, 0, 1000), 1);
    EXPECT_EQ(CountRepeat(r, 999, 1000), 0);
    EXPECT_EQ(EndRepeats(r, 999, 1000), 0);
    EXPECT_EQ(CountRepeat(r, 1999, 1000), 2);
    EXPECT_EQ(CountRepeat(r, 2000, 1000), 0);
    EXPECT_EQ(EndRepeats(r, 2999, 1000), 1);
}

} // namespace
