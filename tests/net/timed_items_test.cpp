// The expiry of timed items: the lifetime table by item code, the conditional five-hour row, the
// item-time list of the item data and the cut-off date of the old event items, against a server
// clock driven by the manual tick clock.
#include "base/process_globals.h"
#include "gamedata/item_info.h"
#include "items/timed_item_list.h"
#include "messages/timed_items.h"
#include "support/guards.h"
#include "win32.h"
#include "world/play_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kNow = 1700000000; // server seconds when the tests look

// The server clock, the game clock, the manual tick clock and the item-time list, put back.
class TimedItemTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_{50000};
    DWORD savedTime = ServerClockTime, savedTick = ServerClockTick, savedClock = GameClock;
    testing_support::ScopedValue<std::vector<sItemTime>> savedList{TimedItemList, std::vector<sItemTime>{}};

    void SetUp() override {
        GameClock = GetTickCount();
        ServerClockTime = kNow;
        ServerClockTick = GameClock;
    }
    void TearDown() override {
        ServerClockTime = savedTime;
        ServerClockTick = savedTick;
        GameClock = savedClock;
    }
    // The game clock moves with the tick clock once per logic step.
    static void Advance(ULONGLONG ms) {
        plat::ClockAdvance(ms);
        GameClock = GetTickCount();
    }
    static sITEMINFO Item(uint32_t code, uint32_t age, int32_t word16 = 1) {
        sITEMINFO item{};
        item.code = code;
        item.createdTime = kNow - age;
        item.checksum = word16;
        return item;
    }
};

TEST_F(TimedItemTest, AnItemRunsOutOneSecondAfterItsLifetime) {
    struct Case {
        uint32_t code;
        uint32_t lifetime; // 0: never
    } cases[] = {
        {0x080B3000, 0},
        {0x080B3200, 0},
        {0x080B4700, 0},
        {0x080B5D00, 0},
        {0x02023200, 3600},
        {0x03052D00, 3600},
        {0x02023100, 86400},
        {0x03052E00, 86400},
        {0x03013000, 259200},
        {0x03052B00, 259200},
        {0x03050600, 432000},
        {0x03051900, 432000},
        {0x02012F00, 604800},
        {0x02076F00, 604800},
        {0x03053600, 604800},
        {0x08016900, 604800},
        {0x02014000, 1209600},
        {0x03013800, 1209600},
        {0x02013000, 2592000},
        {0x08013200, 2592000},
        // Inside a range, not at its ends.
        {0x080B4000, 0},
        {0x03050F00, 432000},
        {0x03013700, 1209600},
        {0x01084400, 18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        if (!c.lifetime) {
            for (uint32_t age : {0u, 100000000u, 1600000000u}) {
                const sITEMINFO item = Item(c.code, age);
                EXPECT_EQ(IsTimedItemExpired(&item), 0) << age;
            }
            continue;
        }
        const sITEMINFO exact = Item(c.code, c.lifetime), over = Item(c.code, c.lifetime + 1);
        EXPECT_EQ(IsTimedItemExpired(&exact), 0);
        EXPECT_EQ(IsTimedItemExpired(&over), 1);
    }
}

// The lifetime table as the item rules give it, row by row ("to" steps by 0x100 between the two
// codes). Every code of every row: an item exactly as old as its lifetime is kept, one second
// older is gone (the five-hour row with its word at 16 set); a code that never expires is kept at
// any age.
TEST_F(TimedItemTest, EveryCodeOfTheLifetimeTableRunsOutAfterItsRowsLifetime) {
    struct Range {
        uint32_t first, last; // last 0: the one code
    };
    struct Row {
        uint32_t lifetime; // 0: never
        std::vector<Range> codes;
        size_t count;
    };
    const Row rows[] = {
        {0, {{0x080B3000, 0x080B3200}, {0x080B3400, 0x080B4700}, {0x080B4E00, 0x080B5D00}}, 39},
        {3600, {{0x02023200, 0}, {0x03023200, 0}, {0x03013200, 0}, {0x03052D00, 0}}, 4},
        {18000,
         {{0x01014300, 0x01014500},
          {0x01024300, 0x01024500},
          {0x01034300, 0x01034500},
          {0x01044300, 0x01044500},
          {0x01054300, 0x01054500},
          {0x01064300, 0x01064500},
          {0x01074400, 0x01074600},
          {0x01084300, 0x01084500},
          {0x02016200, 0x02016400},
          {0x02056200, 0x02056400}},
         30},
        {86400, {{0x02023100, 0}, {0x03023100, 0}, {0x03013300, 0}, {0x03052E00, 0}}, 4},
        {259200, {{0x03013000, 0}, {0x03052B00, 0}}, 2},
        {432000, {{0x03050600, 0x03051900}}, 20},
        {604800,
         {{0x02012F00, 0}, {0x02013100, 0},          {0x02013300, 0}, {0x02013500, 0},
          {0x02013700, 0}, {0x02013900, 0},          {0x02013B00, 0}, {0x02013D00, 0},
          {0x02022F00, 0}, {0x02052F00, 0},          {0x02053100, 0}, {0x02053300, 0},
          {0x02053500, 0}, {0x02053700, 0},          {0x02053900, 0}, {0x02053B00, 0},
          {0x02053D00, 0}, {0x02065200, 0},          {0x02065400, 0}, {0x02066500, 0},
          {0x02066700, 0}, {0x02066900, 0},          {0x02066B00, 0}, {0x02066D00, 0},
          {0x02066F00, 0}, {0x02075200, 0},          {0x02075400, 0}, {0x02076500, 0},
          {0x02076700, 0}, {0x02076900, 0},          {0x02076B00, 0}, {0x02076D00, 0},
          {0x02076F00, 0}, {0x03022F00, 0},          {0x03052F00, 0}, {0x03053000, 0},
          {0x03013100, 0}, {0x03052C00, 0},          {0x03053100, 0}, {0x03013400, 0},
          {0x03013500, 0}, {0x03053400, 0x03053800}, {0x08016600, 0}, {0x08016800, 0x08016A00}},
         50},
        {1209600,
         {{0x02014000, 0}, {0x02054000, 0}, {0x03013600, 0x03013A00}, {0x03053200, 0}, {0x03053300, 0}},
         9},
        {2592000,
         {{0x02013000, 0}, {0x02013200, 0}, {0x02013400, 0}, {0x02013600, 0}, {0x02013800, 0},
          {0x02013A00, 0}, {0x02013C00, 0}, {0x02013E00, 0}, {0x02014600, 0}, {0x02014700, 0},
          {0x02023000, 0}, {0x02053000, 0}, {0x02053200, 0}, {0x02053400, 0}, {0x02053600, 0},
          {0x02053800, 0}, {0x02053A00, 0}, {0x02053C00, 0}, {0x02053E00, 0}, {0x02054600, 0},
          {0x02054700, 0}, {0x02064600, 0}, {0x02064700, 0}, {0x02065300, 0}, {0x02065500, 0},
          {0x02066600, 0}, {0x02066800, 0}, {0x02066A00, 0}, {0x02066C00, 0}, {0x02066E00, 0},
          {0x02067000, 0}, {0x02074600, 0}, {0x02074700, 0}, {0x02075300, 0}, {0x02075500, 0},
          {0x02076600, 0}, {0x02076800, 0}, {0x02076A00, 0}, {0x02076C00, 0}, {0x02076E00, 0},
          {0x02077000, 0}, {0x03023000, 0}, {0x08013200, 0}},
         43},
    };
    for (const Row& row : rows) {
        size_t codes = 0;
        for (const Range& range : row.codes) {
            const uint32_t last = range.last ? range.last : range.first;
            for (uint32_t code = range.first; code <= last; code += 0x100, ++codes) {
                SCOPED_TRACE(testing::Message() << std::hex << code << std::dec << " row " << row.lifetime);
                if (!row.lifetime) {
                    for (uint32_t age : {0u, 2592001u, 1600000000u}) {
                        const sITEMINFO item = Item(code, age);
                        EXPECT_EQ(IsTimedItemExpired(&item), 0) << age;
                    }
                    continue;
                }
                const sITEMINFO exact = Item(code, row.lifetime), over = Item(code, row.lifetime + 1);
                EXPECT_EQ(IsTimedItemExpired(&exact), 0);
                EXPECT_EQ(IsTimedItemExpired(&over), 1);
                // A code outside every row lives on at the same age.
                const sITEMINFO neighbour = Item(code + 0x80, row.lifetime + 1);
                EXPECT_EQ(IsTimedItemExpired(&neighbour), 0);
            }
        }
        EXPECT_EQ(codes, row.count) << "row " << row.lifetime;
    }
    // Between the first two ranges of codes that never expire: not exempt, and not timed either.
    const sITEMINFO gap = Item(0x080B3300, 1600000000u);
    EXPECT_EQ(IsTimedItemExpired(&gap), 0);
}

TEST_F(TimedItemTest, TheServerClockAgesItemsAsTheGameClockRuns) {
    const sITEMINFO item = Item(0x02023200, 3000); // one hour of life, 3000 s used
    EXPECT_EQ(IsTimedItemExpired(&item), 0);
    Advance(600999);
    EXPECT_EQ(IsTimedItemExpired(&item), 0) << "3600 s old: not yet";
    Advance(1);
    EXPECT_EQ(IsTimedItemExpired(&item), 1);
    // Before the server time arrives nothing runs out.
    ServerClockTime = 0;
    EXPECT_EQ(IsTimedItemExpired(&item), 0);
}

TEST_F(TimedItemTest, TheFiveHourRowDependsOnTheWordAt16AndEndsTheTest) {
    AddTimedItemEntry(0x01014400, 60, 0, 0); // would say "gone" if it were asked
    struct Case {
        uint32_t code, age;
        int32_t word16;
        int result;
    } cases[] = {
        {0x01014300, 18000, 1, 0}, {0x01014300, 18001, 1, 1}, {0x01014400, 18001, 0, 0},
        {0x01074600, 18001, 5, 1}, {0x02056400, 18001, 0, 0}, {0x01014400, 61, 0, 1},
    };
    for (const Case& c : cases) {
        const sITEMINFO item = Item(c.code, c.age, c.word16);
        EXPECT_EQ(IsTimedItemExpired(&item), c.result) << std::hex << c.code << std::dec << " " << c.age;
    }
}

TEST_F(TimedItemTest, TheItemTimeListGivesFurtherAndShorterLifetimes) {
    AddTimedItemEntry(0x02063300, 604800, 0, 0); // a costume the table does not know
    AddTimedItemEntry(0x02012F00, 86400, 0, 0);  // a seven-day code, one day in the list
    AddTimedItemEntry(0x080B3300, 10, 0, 0);     // not among the codes that never expire
    AddTimedItemEntry(0x080B3100, 10, 0, 0);     // among them
    struct Case {
        uint32_t code, age;
        int result;
    } cases[] = {
        {0x02063300, 604800, 0}, {0x02063300, 604801, 1}, {0x02012F00, 86401, 1},      {0x02012F00, 86400, 0},
        {0x080B3300, 11, 1},     {0x080B3100, 11, 0},     {0x01010100, 1000000000, 0},
    };
    for (const Case& c : cases) {
        const sITEMINFO item = Item(c.code, c.age);
        EXPECT_EQ(IsTimedItemExpired(&item), c.result) << std::hex << c.code << std::dec << " " << c.age;
    }
}

TEST_F(TimedItemTest, OldEventItemsMadeBeforeTheCutOffAreGoneEvenWithoutServerTime) {
    std::tm t{};
    t.tm_year = 2004 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 1;
    t.tm_hour = 15;
    t.tm_min = 30;
    t.tm_isdst = -1;
    const uint32_t cutOff = uint32_t(std::mktime(&t));
    ServerClockTime = 0;
    for (uint32_t code : {0x03050100u, 0x08060500u, 0x08070100u, 0x0806FF00u}) {
        sITEMINFO item{};
        item.code = code;
        item.createdTime = cutOff - 1;
        EXPECT_EQ(IsTimedItemExpired(&item), 1) << std::hex << code;
        item.createdTime = cutOff;
        EXPECT_EQ(IsTimedItemExpired(&item), 0) << std::hex << code;
    }
    sITEMINFO other{};
    other.code = 0x08080100;
    other.createdTime = cutOff - 1;
    EXPECT_EQ(IsTimedItemExpired(&other), 0);
    EXPECT_EQ(IsTimedItemExpired(nullptr), 0);
}

} // namespace
