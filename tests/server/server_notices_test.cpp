/*
 * Calls the server's rules for words, relayed messages, play time, field items, range, clock,
 * money and the admin log directly, on player records built in memory. Many tests walk a table of
 * inputs and expected results; the clock and money calls depend on their order, because those
 * functions keep state between calls. Process-wide settings and totals sit in scoped guards while
 * a test changes them. OfflinePlayer gives a player a connection without a socket, and several
 * tests set that pointer to null, either to keep a notice from being sent or to check the refusal.
 */
#include "server/players/server_messages.h"

#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/record/warehouse_file.h"
#include "server/rules/server_rules.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/experience.h"

#include "win32_time.h"
#include "win32_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// ReadWord skips blanks, tabs and colons, copies one word and returns the offset where it stopped.
// In ":  go home" it skips three characters and copies two, so the stop is 5. The separator after
// the word is not consumed: "one:two" stops at 3, on the colon.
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
        // Four guard bytes follow the capacity given to ReadWord. The first of them must still be
        // '#' afterwards, which catches a terminator written one place too far.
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

// The first four bytes of a message hold its size. Sizes from 8 to 4096 pass, and only if that
// many bytes are available: 24 in 24 is taken, 32 in 24 is refused. Zero and negative sizes are
// refused like 7.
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

// Each play-time rule sends its own text, byte for byte.
TEST(PlayTimeTest, EachRuleHasItsOwnText) {
    struct Case {
        int text;
        const char* bytes;
    } cases[] = {
        {TEXT_PLAY_1H, " 您累计在线时间已满1小时. "},
        {TEXT_PLAY_2H, " 您累计在线时间已满2小时. "},
        {TEXT_PLAY_3H, " 您累计在线时间已满3小时.您的游戏收益将降为1/2.请您下线休息,做适当身体活动. "},
        {TEXT_PLAY_TIRED,
         " 您进入疲劳游戏时间.您的游戏收益将降为1/2.请尽快下线休息,适当运动,合理安排学习生活. "},
        {TEXT_PLAY_UNHEALTHY,
         " 您进入不健康游戏时间.请下线休息.您的游戏收益已降为0.下线时间累计满5小时后可恢复正常. "},
        {TEXT_NET_STATS, "> Rcv(%d) Snd(%d) ScoopRcv(%d) ScoopFail(%d) SndFail(%d) RcvFail(%d)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ServerText(c.text), c.bytes) << c.text;
}

TEST(PlayTimeTest, TheRewardFallsWithTheHoursPlayed) {
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    auto p = std::make_unique<rsPLAYINFO>();
    constexpr uint32_t MINUTE = 60000;
    struct Case {
        uint32_t minutes;
        int percent;
    } cases[] = {{0, 100}, {179, 100}, {180, 50}, {299, 50}, {300, 0}, {900, 0}};
    // The hours count in mode 3. dwPlayTime is in milliseconds, so 180 minutes are 10800000 and
    // bring the reward from 100 down to 50; from 300 minutes it is 0.
    ServerSettings.playTimeMode = 3;
    for (const Case& c : cases) {
        p->dwPlayTime = c.minutes * MINUTE;
        EXPECT_EQ(GetPlayTimeRewardPercent(p.get()), c.percent) << c.minutes;
    }
    ServerSettings.playTimeMode = 0; // no play limit
    EXPECT_EQ(GetPlayTimeRewardPercent(p.get()), 100);
}

// The rows vary the lower half of the code. A field's limit is inclusive: field 22 takes 0x0C00
// and refuses 0x0C01. Field 36 takes even 0xFFFF, while a field of -1 or a null player is refused.
TEST(FieldItemTest, EachFieldAllowsItsGrades) {
    auto p = std::make_unique<rsPLAYINFO>();
    struct Case {
        int field;
        uint32_t code;
        int allowed;
    } cases[] = {
        {22, 0x02350400, 0},
        {22, 0x02350600, 1},
        {22, 0x02350C00, 1},
        {22, 0x02350C01, 0},
        {0, 0x02350600, 1},
        {0, 0x02350601, 0},
        {0, 0x02350100, 1},
        {9, 0x02350700, 1},
        {9, 0x02350800, 0},
        {12, 0x02350800, 1},
        {31, 0x02350400, 0},
        {35, 0x02350601, 0},
        {36, 0x0235FFFF, 1},
        {-1, 0x02350100, 0},
        // one of each group of fields: a wrong row of the table fails here
        {13, 0x02350701, 0},
        {15, 0x02350800, 1},
        {24, 0x02350801, 0},
        {29, 0x02350601, 0},
        {26, 0x02350500, 1},
        {26, 0x023504FF, 0},
        {21, 0x02350700, 0},
        {11, 0x02350700, 1},
    };
    for (const Case& c : cases) {
        p->nField = c.field;
        EXPECT_EQ(IsFieldItemAllowed(c.code, p.get()), c.allowed) << c.field << " " << std::hex << c.code;
    }
    EXPECT_EQ(IsFieldItemAllowed(0x02350100, nullptr), 0);
}

// Every field below 36 by the group it belongs to: its highest grade passes and the next one up
// does not; the widest group refuses the grades below 0x0500.
TEST(FieldItemTest, EveryFieldBelowThirtySixHasItsGroupsHighestGrade) {
    auto p = std::make_unique<rsPLAYINFO>();
    const struct {
        uint32_t highest;
        std::initializer_list<int> fields;
    } groups[] = {
        {0x02350600, {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21, 29, 30, 32, 33, 34, 35}},
        {0x02350700, {9, 10, 11, 13, 14}},
        {0x02350800, {12, 15, 24, 25}},
        {0x02350C00, {22, 23, 26, 27, 28, 31}},
    };
    for (const auto& g : groups)
        for (int field : g.fields) {
            p->nField = field;
            // Only the group that reaches 0x0C00 has a lower bound: it refuses 0x04FF and takes
            // 0x0500, while the other three groups take both.
            const bool wide = g.highest == 0x02350C00;
            EXPECT_EQ(IsFieldItemAllowed(g.highest, p.get()), 1) << field;
            EXPECT_EQ(IsFieldItemAllowed(g.highest + 1, p.get()), 0) << field;
            EXPECT_EQ(IsFieldItemAllowed(0x02350100, p.get()), wide ? 0 : 1) << field;
            EXPECT_EQ(IsFieldItemAllowed(0x023504FF, p.get()), wide ? 0 : 1) << field;
            EXPECT_EQ(IsFieldItemAllowed(0x02350500, p.get()), 1) << field;
        }
}

// On x and z the range is a circle of 300 units: 212 and 212 give 89888, under 300 squared, which
// is 90000, while 213 and 213 give 90738 and are out. Height is limited one way: a player may be
// up to 80 units lower in y than the source, but 500 higher is still in.
TEST(BroadcastRangeTest, ReachesEverySideToThreeHundredUnits) {
    auto q = std::make_unique<rsPLAYINFO>();
    struct Case {
        int dx, dy, dz; // map units from the source to the player
        int in;
    } cases[] = {
        {300, 0, 0, 1},
        {0, 0, -300, 1},
        {212, 0, 212, 1},
        {-212, 0, 212, 1},
        {301, 0, 0, 0},
        {0, 0, 301, 0},
        {400, 0, 400, 0}, // the old test passed the diagonals at any
                          // distance
        {-213, 0, -213, 0},
        {0, -80, 0, 1},
        {0, -81, 0, 0},
        {0, 500, 0, 1},
    };
    for (const Case& c : cases) {
        q->x = c.dx * 256;
        q->y = c.dy * 256;
        q->z = c.dz * 256;
        EXPECT_EQ(IsInBroadcastRange(0, 0, 0, q.get()), c.in) << c.dx << "," << c.dy << "," << c.dz;
    }
}

// The date is fixed and the time of day is passed in, so the clock rules run without waiting for
// the real clock.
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

// The function remembers the last minute it told. 23:02:30 is refused because 23:02 was told
// already, and 22:03 because of its hour, which does not use up minute 3. Going back to 23:01
// counts again: the minute has to differ from the last one, not be later.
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

// One obstacle is taken away before the next is set up, so the three refusals test the server id,
// the checksum flag and the missing buffer separately.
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

namespace {

// A player on a connection that has no socket. Nothing may be sent to it: a message it could not
// take would wait in the send ring after the connection is gone.
struct OfflinePlayer {
    OfflinePlayer() {
        std::snprintf(p->szID, sizeof p->szID, "acct");
        std::snprintf(p->szName, sizeof p->szName, "Hero");
        std::snprintf(c->peerText, sizeof c->peerText, "127.0.0.9");
        p->lpsmSock = c.get();
    }
    std::unique_ptr<rsPLAYINFO> p = std::make_unique<rsPLAYINFO>();
    std::unique_ptr<smCONNECTION> c = std::make_unique<smCONNECTION>();
};

// With a cap of 12, a held level of 10 and experience for 12, leaving raises the level to 12. A
// cap of 0 or an entry level of 0 leaves it at 10, and a player already at 12 is not raised to 13.
TEST(LeaveReportTest, ALevelCapRecomputesTheLevelFromTheExperience) {
    ScopedBytes<sSERVER_MESSAGE_SETTINGS> settings{MessageSettings};
    struct Case {
        int cap, entry, level, expLevel, want;
    } cases[] = {
        {0, 10, 10, 12, 10},  // no cap: the level as held
        {12, 10, 10, 12, 12}, // the experience reached the cap since entry
        {20, 10, 10, 12, 12}, // below the cap too
        {12, 0, 10, 12, 10},  // no level at entry: nothing recomputed
        {12, 10, 12, 13, 12}, // already at the cap
    };
    for (const Case& c : cases) {
        OfflinePlayer pl;
        MessageSettings.levelCap = c.cap;
        pl.p->StoreState.nEntryLevel = c.entry;
        pl.p->CharInfo.level = c.level;
        const int64_t exp = GetLevelExp(c.expLevel - 1); // the least experience of that level
        SetCharExp(&pl.p->CharInfo, static_cast<int32_t>(exp & 0xFFFFFFFF), static_cast<int32_t>(exp >> 32));
        // Checks the row's own premise first: if the experience stood for another level, the
        // wanted level would mean nothing, so the test ends here.
        ASSERT_EQ(GetLevelFromExp(static_cast<int32_t>(exp & 0xFFFFFFFF), static_cast<int32_t>(exp >> 32)),
                  c.expLevel);
        EXPECT_EQ(ReportPlayerOnLeave(pl.p.get()), 1);
        EXPECT_EQ(pl.p->CharInfo.level, c.want) << c.cap << " " << c.entry << " " << c.level;
    }
}

TEST(RecordThreadTest, OnlyAServerLinkMayStartTheRecordWriter) {
    ScopedBytes<sSERVER_MESSAGE_SETTINGS> settings{MessageSettings};
    OfflinePlayer pl;
    std::vector<uint8_t> request(96);
    // Mend: a game client cannot have its own made-up records written.
    for (int kind : {LINK_KIND_CLIENT}) {
        pl.p->nLinkKind = kind;
        EXPECT_EQ(StartRecordThread(pl.p.get(), request.data()), 0);
        EXPECT_EQ(MessageSettings.dataServerMode, 0);
    }
    pl.p->nLinkKind = LINK_KIND_SERVER;
    EXPECT_EQ(StartRecordThread(pl.p.get(), request.data()), 1);
    // The link kind is still the accepted one, so the next 0 comes from the missing connection.
    pl.p->lpsmSock = nullptr;
    EXPECT_EQ(StartRecordThread(pl.p.get(), request.data()), 0);
}

// A stat request has its amount in the third number and its kind in the fourth. Negative amounts
// and those above 1000000 are refused. Kind 1 adds to the first total, kind 2 to the second; kind
// 3 returns 1 but adds nothing.
TEST(ServerMoneyTest, StatsAndPaymentsCheckTheirAmounts) {
    ScopedBytes<int64_t[2]> totals{ServerMoneyTotals};
    OfflinePlayer pl;
    struct Case {
        int32_t amount, kind;
        int result;
        int64_t first, second;
    } cases[] = {
        {-1, 1, 0, 0, 0},        {1000001, 1, 0, 0, 0}, {500, 1, 1, 500, 0}, {1000000, 2, 1, 500, 1000000},
        {7, 3, 1, 500, 1000000}, // another kind changes nothing
    };
    // The totals run on from row to row, so the rows must keep their order: the 500 of the third
    // is still expected in the last.
    std::memset(ServerMoneyTotals, 0, sizeof ServerMoneyTotals);
    for (const Case& c : cases) {
        const int32_t request[4] = {16, 0, c.amount, c.kind};
        EXPECT_EQ(AddServerMoneyStat(pl.p.get(), request), c.result) << c.amount;
        EXPECT_EQ(ServerMoneyTotals[0], c.first);
        EXPECT_EQ(ServerMoneyTotals[1], c.second);
    }

    pl.p->nMoney = 100;
    pl.p->lpsmSock = nullptr; // the payment's text is not sent
    // A payment has its amount in the fourth number, where the stat request has its kind. Out of
    // 100, paying 101 or 0 is refused and changes nothing, while 60 leaves 40 even without a
    // connection.
    const int32_t tooMuch[4] = {16, 0, 0, 101}, none[4] = {16, 0, 0, 0}, some[4] = {16, 0, 0, 60};
    EXPECT_EQ(PayWithText(pl.p.get(), tooMuch), 0);
    EXPECT_EQ(PayWithText(pl.p.get(), none), 0);
    EXPECT_EQ(pl.p->nMoney, 100);
    EXPECT_EQ(PayWithText(pl.p.get(), some), 1);
    EXPECT_EQ(pl.p->nMoney, 40);
}

TEST(NamedNoticeTest, NamesMustEndInsideTheirFields) {
    OfflinePlayer pl;
    pl.p->lpsmSock = nullptr; // the notice is not sent
    std::vector<uint8_t> request(NAMED_REQUEST_SIZE);
    // The names sit in 32-byte fields at 20 and 52. The vector starts zeroed, so the five copied
    // letters are already followed by a terminator.
    std::memcpy(&request[20], "Alpha", 5);
    std::memcpy(&request[52], "Bravo", 5);
    EXPECT_EQ(SendNamedNotice(pl.p.get(), request.data()), 1);
    // Fills the second field up to its last byte, 83, leaving no terminator inside it; the first
    // name is still valid.
    std::memset(&request[52], 'x', 32);
    EXPECT_EQ(SendNamedNotice(pl.p.get(), request.data()), 0);
}

} // namespace

namespace {

// A command is written when its level is not above traceLevel: level 1 is skipped at 0 and level 3
// at 2, while level 2 is written at 2.
TEST(AdminLogTest, CommandsAreTracedUpToTheConfiguredLevel) {
    testing_support::ScopedGameDir game;
    ScopedBytes<sSERVER_MESSAGE_SETTINGS> settings{MessageSettings};
    OfflinePlayer pl;
    MessageSettings.dataServerMode = 1;
    MessageSettings.traceLevel = 0;
    EXPECT_EQ(TraceAdminCommand(pl.p.get(), "/kick someone", 1), 0);
    MessageSettings.traceLevel = 2;
    EXPECT_EQ(TraceAdminCommand(pl.p.get(), "/kick someone", 3), 0);
    // Mend: a line break in a command cannot add a forged line to the log.
    EXPECT_EQ(TraceAdminCommand(pl.p.get(), "/kick someone\r\nforged line", 2), 1);
    SYSTEMTIME t;
    GetLocalTime(&t);
    const std::string text =
        game.dir().read(std::string(ADMIN_LOG_FOLDER) + "/(Admin)" + std::to_string(t.wMonth) + "-" +
                        std::to_string(t.wDay) + "-" + std::to_string(t.wYear) + ".log");
    // The carriage return and the line feed each become a space, hence the two spaces before the
    // last words.
    const std::string tail =
        " - ID( acct ) Name( Hero ) IP( 127.0.0.9 ) AdminLv( 2 )> /kick someone  forged line\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // One line feed in the whole file also shows that the two skipped commands wrote nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    pl.p->lpsmSock = nullptr;
    EXPECT_EQ(WriteAdminLog(pl.p.get(), "x", 1), 0);
}

} // namespace
