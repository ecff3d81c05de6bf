#include "server/players/server_messages.h"

#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/record/warehouse_file.h"
#include "support/guards.h"

#include "win32_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

TEST(ReadWordTest, SplitsACommandLine) {
    struct Case {
        const char* text;
        int capacity;
        const char* word;
        int stop;
    } cases[] = {
        {":  go home", 32, "go", 5},
        {"\t\t:word", 32, "word", 7},
        {"one:two", 32, "one", 3},
        {"line\r\n", 32, "line", 4},
        {"", 32, "", 0},
        {"   ", 32, "", 3},
        {"averyveryverylongword rest", 5, "aver", 21}, // cut to the capacity, stops at the word's end
        {"x", 1, "", 1},
    };
    for (const Case& c : cases) {
        std::vector<char> out(static_cast<size_t>(c.capacity) + 4, '#');
        EXPECT_EQ(ReadWord(out.data(), c.capacity, c.text), c.stop) << c.text;
        EXPECT_STREQ(out.data(), c.word) << c.text;
        EXPECT_EQ(out[static_cast<size_t>(c.capacity)], '#') << "wrote past the capacity: " << c.text;
    }
    EXPECT_EQ(ReadWord(nullptr, 8, "go"), 0);
    char out[4] = "abc";
    EXPECT_EQ(ReadWord(out, 4, nullptr), 0);
    EXPECT_STREQ(out, "");
}

TEST(RelayCheckTest, TheCarriedMessageMustBeWholeAndSmall) {
    struct Case {
        int32_t size;
        int available;
        int ok;
    } cases[] = {
        {8, 8, 1},  {24, 24, 1},  {4096, 4096, 1}, {4097, 8192, 0}, {7, 64, 0},
        {0, 64, 0}, {-24, 64, 0}, {32, 24, 0},     {24, 4, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> m(static_cast<size_t>(std::max(c.available, 8)));
        std::memcpy(m.data(), &c.size, 4);
        EXPECT_EQ(IsRelayableMessage(m.data(), c.available), c.ok) << c.size << " in " << c.available;
    }
    EXPECT_EQ(IsRelayableMessage(nullptr, 64), 0);
    const int32_t m[6] = {24, 1};
    EXPECT_EQ(RelayToDataLink(nullptr, m), 0);
    EXPECT_EQ(RelayClientState(nullptr, 0x50320130, m), 0);
}

TEST(PlayTimeTest, TheRewardFallsWithTheHoursPlayed) {
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    auto p = std::make_unique<rsPLAYINFO>();
    constexpr uint32_t MINUTE = 60000;
    struct Case {
        uint32_t minutes;
        int percent;
    } cases[] = {{0, 100}, {179, 100}, {180, 50}, {299, 50}, {300, 0}, {900, 0}};
    ServerSettings.playTimeMode = 3;
    for (const Case& c : cases) {
        p->dwPlayTime = c.minutes * MINUTE;
        EXPECT_EQ(GetPlayTimeRewardPercent(p.get()), c.percent) << c.minutes;
    }
    ServerSettings.playTimeMode = 0; // no play limit
    EXPECT_EQ(GetPlayTimeRewardPercent(p.get()), 100);
}

TEST(FieldItemTest, EachFieldAllowsItsGrades) {
    auto p = std::make_unique<rsPLAYINFO>();
    struct Case {
        int field;
        uint32_t code;
        int allowed;
    } cases[] = {
        {22, 0x02350400, 0}, {22, 0x02350600, 1}, {22, 0x02350C00, 1}, {22, 0x02350C01, 0},
        {0, 0x02350600, 1},  {0, 0x02350601, 0},  {0, 0x02350100, 1},  {9, 0x02350700, 1},
        {9, 0x02350800, 0},  {12, 0x02350800, 1}, {31, 0x02350400, 0}, {35, 0x02350601, 0},
        {36, 0x0235FFFF, 1}, {-1, 0x02350100, 0},
    };
    for (const Case& c : cases) {
        p->nField = c.field;
        EXPECT_EQ(IsFieldItemAllowed(c.code, p.get()), c.allowed) << c.field << " " << std::hex << c.code;
    }
    EXPECT_EQ(IsFieldItemAllowed(0x02350100, nullptr), 0);
}

TEST(BroadcastRangeTest, ReachesEverySideToThreeHundredUnits) {
    auto q = std::make_unique<rsPLAYINFO>();
    struct Case {
        int dx, dy, dz; // map units from the source to the player
        int in;
    } cases[] = {
        {300, 0, 0, 1},     {0, 0, -300, 1}, {212, 0, 212, 1}, {-212, 0, 212, 1},
        {301, 0, 0, 0},     {0, 0, 301, 0},  {400, 0, 400, 0}, // the old test passed the diagonals at any
                                                               // distance
        {-213, 0, -213, 0}, {0, -80, 0, 1},  {0, -81, 0, 0},   {0, 500, 0, 1},
    };
    for (const Case& c : cases) {
        q->x = c.dx * 256;
        q->y = c.dy * 256;
        q->z = c.dz * 256;
        EXPECT_EQ(IsInBroadcastRange(0, 0, 0, q.get()), c.in) << c.dx << "," << c.dy << "," << c.dz;
    }
}

SYSTEMTIME At(int hour, int minute, int second) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 14;
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

TEST(ServerClockTest, TheMinuteAt23IsToldOnce) {
    IsNewMinuteAt23At(At(23, 1, 0)); // whatever an earlier run left
    EXPECT_EQ(IsNewMinuteAt23At(At(23, 2, 0)), 1);
    EXPECT_EQ(IsNewMinuteAt23At(At(23, 2, 30)), 0);
    EXPECT_EQ(IsNewMinuteAt23At(At(22, 3, 0)), 0);
    EXPECT_EQ(IsNewMinuteAt23At(At(23, 3, 0)), 1);
    EXPECT_EQ(IsNewMinuteAt23At(At(23, 1, 0)), 1);
}

TEST(ServerClockTest, MidnightActsOnceInItsSecond) {
    ScopedValue<rsPLAYINFO*> table{PlayerTable, nullptr};
    MidnightResetAt(At(0, 0, 5));               // clears what an earlier run left
    EXPECT_EQ(MidnightResetAt(At(0, 0, 0)), 0); // no players: nothing to reset, but the second is used
    EXPECT_EQ(MidnightResetAt(At(23, 59, 59)), 0);
}

TEST(WareHouseHandOffTest, OnlyTheRecordsOfThisServerAreSent) {
    auto p = std::make_unique<rsPLAYINFO>();
    std::vector<uint8_t> record(PLAYER_RECORD_BUFFER_SIZE);
    const int32_t size = 4000;
    std::memcpy(record.data(), &size, 4);
    std::snprintf(p->szID, sizeof p->szID, "acct");
    std::snprintf(p->szServerID, sizeof p->szServerID, "other");
    p->lpRecordDataBuff = record.data();
    EXPECT_EQ(SendWareHousetoClient(p.get()), 0); // another server's
    p->szServerID[0] = '\0';
    p->dwDataError = 1;
    EXPECT_EQ(SendWareHousetoClient(p.get()), 0); // its warehouse failed its checksum
    p->dwDataError = 0;
    p->lpRecordDataBuff = nullptr;
    EXPECT_EQ(SendWareHousetoClient(p.get()), 0);
}

} // namespace
