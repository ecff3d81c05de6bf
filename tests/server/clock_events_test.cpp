// The server's calendar on a driven local clock: the siege schedule and its notices, the event
// notices of the weekly windows, the weakening flags, the tax takeover, the day change and the
// daily boss pass.
#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "gamedata/unit_info.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/rules/castle_siege.h"
#include "server/rules/server_rules.h"
#include "server/world/clock_events.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include "win32_time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace clock_events_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

enum { SUN = 0, MON = 1, TUE = 2, FRI = 5, SAT = 6 };

SYSTEMTIME DrivenNow;
void DrivenLocalTime(SYSTEMTIME* now) {
    *now = DrivenNow;
}

struct BossCall {
    ServerArea* area;
    const sSPAWN_BOSS* entry;
};
std::vector<BossCall> BossCalls;
int BossAnswer = 0;
int RecordBossWave(ServerArea* area, const sSPAWN_BOSS* entry) {
    BossCalls.push_back({area, entry});
    return BossAnswer;
}

class ClockEventsTest : public ::testing::Test {
  protected:
    ClockEventsTest() {
        std::memset(&ClockEvents, 0, sizeof ClockEvents);
        std::memset(&ClockSettings, 0, sizeof ClockSettings);
        std::memset(&SiegeSettings, 0, sizeof SiegeSettings);
        std::memset(&CastleSiege, 0, sizeof CastleSiege);
        League = {};
        BossCalls.clear();
        BossAnswer = 0;
    }

    // One calendar call at a weekday (day of the month = weekday + 10), hour and minute, with the
    // notice emptied before: the notice it set, or "".
    std::string At(int weekday, int hour, int minute) {
        DrivenNow = {};
        DrivenNow.wYear = 2026;
        DrivenNow.wMonth = 12;
        DrivenNow.wDayOfWeek = static_cast<WORD>(weekday);
        DrivenNow.wDay = static_cast<WORD>(weekday + 10);
        DrivenNow.wHour = static_cast<WORD>(hour);
        DrivenNow.wMinute = static_cast<WORD>(minute);
        szServerNotice[0] = '\0';
        EXPECT_EQ(RunClockEvents(), 1);
        return szServerNotice;
    }

    ScopedValue<void (*)(SYSTEMTIME*)> clock_{ClockEventsLocalTime, DrivenLocalTime};
    ScopedValue<int (*)(ServerArea*, const sSPAWN_BOSS*)> spawner_{ClockBossSpawner, RecordBossWave};
    ScopedBytes<ClockEventState> state_{ClockEvents};
    ScopedBytes<ClockEventSettings> settings_{ClockSettings};
    ScopedBytes<CastleSiegeSettings> siegeSettings_{SiegeSettings};
    ScopedBytes<CastleSiegeState> siege_{CastleSiege};
    ScopedBytes<CastleLeague> league_{League};
    ScopedBytes<decltype(szServerNotice)> notice_{szServerNotice};
    ScopedValue<int32_t> noticeCount_{nNoticeChangeCount};
    ScopedValue<int> eventSwitch_{bServerEventSwitch, 0}, hourly_{bHourlyEvent, 0};
    ScopedValue<int> weakenA_{bWeakenA, 0}, weakenB_{bWeakenB, 0}, weakenC_{bWeakenC, 0};
    ScopedValue<int32_t> bossMinute_{QuestRandomNumber};
    ScopedValue<DWORD> tick_{dwServerTick, 0};
    ScopedValue<ServerArea*> areas_{AreaTable, nullptr};
    std::unique_ptr<ServerArea[]> castleAreas_;
    // The castle field served here: a siege starts only where its field is.
    void ServeCastleField() {
        castleAreas_ = std::make_unique<ServerArea[]>(SERVER_AREA_COUNT);
        castleAreas_[CASTLE_SIEGE_FIELD].stage =
            reinterpret_cast<smSTAGE*>(&castleAreas_[0]); // only tested for being set
        AreaTable = castleAreas_.get();
    }
    ScopedValue<rsPLAYINFO*> players_{PlayerTable, nullptr};
    ScopedValue<int> capacity_{PlayerCapacity};
    ScopedValue<int> nDefs_{nItemDefs};
    testing_support::ScopedRandState rand_{7};
};

TEST_F(ClockEventsTest, TheSiegeDayStartsTheSiegeAndSetsItsTwoNotices) {
    ServeCastleField();
    SiegeSettings = {1, SAT, 20};
    struct Step {
        int hour, minute;
        const char* notice;
        int state;
    };
    const Step saturday[] = {
        {18, 40, "", SIEGE_IDLE},
        {19, 5, ServerText(TEXT_SIEGE_IN_60), SIEGE_IDLE}, // the first call in 19:xx
        {19, 29, "", SIEGE_IDLE},
        {19, 30, ServerText(TEXT_SIEGE_IN_30), SIEGE_IDLE}, // the change from 19:29 to 19:30
        {19, 59, "", SIEGE_IDLE},
        {20, 1, ServerText(TEXT_SIEGE_BEGUN), SIEGE_RUNNING}, // the first call in 20:xx
        {20, 2, "", SIEGE_RUNNING},
    };
    for (int day : {SAT, FRI, SUN}) {
        SCOPED_TRACE(day);
        std::memset(&CastleSiege, 0, sizeof CastleSiege);
        for (const Step& s : saturday) {
            SCOPED_TRACE(s.hour * 100 + s.minute);
            const std::string notice = At(day, s.hour, s.minute);
            EXPECT_EQ(notice, day == SAT ? s.notice : "");
            EXPECT_EQ(CastleSiege.state, day == SAT ? s.state : SIEGE_IDLE);
        }
    }
}

TEST_F(ClockEventsTest, TheSiegeStartsOnlyWhenSwitchedOnAndIdle) {
    ServeCastleField();
    struct Case {
        const char* what;
        int32_t siegeSwitch;
        int state;
        int expected;
    };
    const Case cases[] = {
        {"switch off", 0, SIEGE_IDLE, SIEGE_IDLE},
        {"a siege still finishing", 1, SIEGE_FINISHED, SIEGE_FINISHED},
        {"switched on and idle", 1, SIEGE_IDLE, SIEGE_RUNNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiegeSettings = {c.siegeSwitch, SAT, 20};
        CastleSiege.state = c.state;
        At(SAT, 19, 50);
        At(SAT, 20, 0);
        EXPECT_EQ(CastleSiege.state, c.expected);
    }
    // Without the castle field nothing would run a siege to its end: none starts.
    castleAreas_[CASTLE_SIEGE_FIELD].stage = nullptr;
    CastleSiege.state = SIEGE_IDLE;
    At(SAT, 19, 50);
    At(SAT, 20, 0);
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
}

TEST_F(ClockEventsTest, SiegeHourZeroSwitchesTheScheduleOffAndHourOneHasNoHourNotice) {
    ServeCastleField();
    SiegeSettings = {1, SAT, 0};
    At(FRI, 23, 50);
    for (int minute : {0, 29, 30}) {
        EXPECT_EQ(At(SAT, 0, minute), "");
        EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    }
    // Hour 1: the one-hour notice would need a last hour of -1; the 30-minute one still comes.
    SiegeSettings = {1, SAT, 1};
    ClockEvents = {};
    At(FRI, 23, 50);
    EXPECT_EQ(At(SAT, 0, 5), "");
    EXPECT_EQ(At(SAT, 0, 29), "");
    EXPECT_EQ(At(SAT, 0, 30), ServerText(TEXT_SIEGE_IN_30));
    At(SAT, 1, 0);
    EXPECT_EQ(CastleSiege.state, SIEGE_RUNNING);
}

TEST_F(ClockEventsTest, AnEventWindowIsAnnouncedOnItsDaysOnly) {
    ClockSettings.weekday[0] = {18, 20};
    struct Step {
        int hour, minute;
        const char* notice;
    };
    const Step steps[] = {
        {17, 28, ""}, {17, 30, ""}, // not the change from 29
        {17, 29, ""}, {17, 30, ServerText(TEXT_EVENT_IN_30)},
        {17, 56, ""}, {17, 57, ServerText(TEXT_EVENT_IN_3)},
        {17, 59, ""}, {18, 0, ServerText(TEXT_EVENT_START)},
        {19, 0, ""},  {20, 0, ServerText(TEXT_EVENT_END)},
        {21, 0, ""},
    };
    for (int day : {MON, FRI, SAT, SUN}) {
        SCOPED_TRACE(day);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.hour * 100 + s.minute);
            EXPECT_EQ(At(day, s.hour, s.minute), day == MON || day == FRI ? s.notice : "");
        }
    }
    // The settings that turn the notices off.
    for (auto off : {+[] { ClockSettings.eventHours = 2; }, +[] { ClockSettings.eventSchedule = -1; }}) {
        ClockSettings.eventHours = ClockSettings.eventSchedule = 0;
        off();
        At(MON, 17, 59);
        EXPECT_EQ(At(MON, 18, 0), "");
    }
    EXPECT_EQ(bServerEventSwitch, 1);
}

TEST_F(ClockEventsTest, EachDaysWindowsAndNoUnsetOnes) {
    ClockSettings.saturday[1] = {10, 12};
    ClockSettings.shared = {14, 15};
    ClockSettings.sunday = {8, 9};
    // Unset windows (0, 0) announce nothing at midnight.
    At(SAT, 23, 59);
    EXPECT_EQ(At(SUN, 0, 0), "");
    EXPECT_EQ(At(SUN, 8, 0), ServerText(TEXT_EVENT_START));
    EXPECT_EQ(At(SUN, 14, 0), "");
    EXPECT_EQ(At(SAT, 10, 0), ServerText(TEXT_EVENT_START));
    EXPECT_EQ(At(SAT, 14, 0), ServerText(TEXT_EVENT_START));
    EXPECT_EQ(At(MON, 15, 0), ServerText(TEXT_EVENT_END));
    EXPECT_EQ(At(MON, 8, 0), "");
    // A window over midnight is announced like any other; an empty one (5, 5) is not.
    ClockSettings.weekday[0] = {22, 2};
    ClockSettings.weekday[1] = {5, 5};
    At(MON, 21, 29);
    EXPECT_EQ(At(MON, 21, 30), ServerText(TEXT_EVENT_IN_30));
    EXPECT_EQ(At(MON, 22, 0), ServerText(TEXT_EVENT_START));
    EXPECT_EQ(At(TUE, 2, 0), ServerText(TEXT_EVENT_END));
    At(TUE, 4, 29);
    EXPECT_EQ(At(TUE, 4, 30), "");
    EXPECT_EQ(At(TUE, 5, 0), "");
}

TEST_F(ClockEventsTest, TheWeakeningFlags) {
    struct Case {
        int32_t a, b, c;
        int hour;
        int expectA, expectB, expectC;
    };
    const Case cases[] = {
        {0, 0, 0, 3, 0, 0, 0},  {2, 0, 1, 3, 1, 0, 1},  {0, 2, 1, 8, 0, 1, 0},  {1, 1, 1, 12, 0, 0, 1},
        {0, 0, 1, 17, 0, 0, 1}, {0, 0, 1, 18, 0, 0, 0}, {0, 0, 2, 20, 0, 0, 1}, {0, 0, 0, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b << c.c << " at " << c.hour);
        bWeakenA = bWeakenB = 0;
        bWeakenC = 1;
        ClockSettings.weakenA = c.a;
        ClockSettings.weakenB = c.b;
        ClockSettings.weakenC = c.c;
        At(MON, c.hour, 10);
        EXPECT_EQ(bWeakenA, c.expectA);
        EXPECT_EQ(bWeakenB, c.expectB);
        EXPECT_EQ(bWeakenC, c.expectC);
    }
    // A and B stay raised once set.
    ClockSettings.weakenA = 2;
    At(MON, 9, 0);
    ClockSettings.weakenA = 0;
    At(MON, 10, 0);
    EXPECT_EQ(bWeakenA, 1);
}

TEST_F(ClockEventsTest, TheTaxChangesAtTheFirstCallOf23) {
    CastleSiege.currentTax = 3;
    CastleSiege.pendingTax = 7;
    CastleSiege.settings.option = 2;
    At(MON, 22, 59);
    EXPECT_EQ(CastleSiege.currentTax, 3);
    bHourlyEvent = 1;
    At(MON, 23, 1);
    EXPECT_EQ(CastleSiege.currentTax, 7);
    EXPECT_EQ(CastleSiege.ownerValue, 2);
    EXPECT_EQ(bHourlyEvent, 0);
    CastleSiege.pendingTax = 9;
    At(MON, 23, 2);
    EXPECT_EQ(CastleSiege.currentTax, 7);
}

TEST_F(ClockEventsTest, TheDayChangeResetsDropCountersPlayTimeAndTheBossMinute) {
    nItemDefs = 3;
    std::vector<sDEF_ITEMINFO> saved(ItemDefs, ItemDefs + 3);
    ItemDefs[0].occurrenceLimit = 5;
    ItemDefs[0].occurrenceCount = 4;
    ItemDefs[1].occurrenceLimit = 0;
    ItemDefs[1].occurrenceCount = 4;
    std::vector<rsPLAYINFO> table(2);
    std::memset(static_cast<void*>(table.data()), 0, sizeof(rsPLAYINFO) * 2);
    PlayerTable = table.data();
    PlayerCapacity = 2;
    table[0].lpsmSock = reinterpret_cast<smCONNECTION*>(&table[1]); // only tested for being set
    table[0].dwPlayTime = table[1].dwPlayTime = 1000;
    ScopedValue<int32_t> mode(ServerSettings.playTimeMode, 1);
    QuestRandomNumber = 99;
    At(MON, 10, 0);
    EXPECT_EQ(ItemDefs[0].occurrenceCount, 0);
    EXPECT_EQ(ItemDefs[1].occurrenceCount, 4);
    EXPECT_EQ(table[0].dwPlayTime, 0u);
    EXPECT_EQ(table[1].dwPlayTime, 1000u);
    EXPECT_GE(QuestRandomNumber, 1);
    EXPECT_LE(QuestRandomNumber, BOSS_MINUTE_RANGE);
    // The same day changes nothing more; without the play-time mode the play time stays.
    ItemDefs[0].occurrenceCount = 4;
    At(MON, 11, 0);
    EXPECT_EQ(ItemDefs[0].occurrenceCount, 4);
    ServerSettings.playTimeMode = 0;
    table[0].dwPlayTime = 1000;
    At(SAT, 0, 1);
    EXPECT_EQ(ItemDefs[0].occurrenceCount, 0);
    EXPECT_EQ(table[0].dwPlayTime, 1000u);
    std::copy(saved.begin(), saved.end(), ItemDefs);
    table[0].lpsmSock = nullptr;
}

class BossPassTest : public ClockEventsTest {
  protected:
    BossPassTest() : areas(new ServerArea[SERVER_AREA_COUNT]) {
        std::memset(static_cast<void*>(areas.get()), 0, sizeof(ServerArea) * SERVER_AREA_COUNT);
        AreaTable = areas.get();
        // Area 1 has a stage and two boss entries; area 2 has entries but no stage, and no other area
        // has a stage.
        areas[1].stage = reinterpret_cast<smSTAGE*>(&areas[0]); // only tested for being set
        sSPAWN_SET& set = areas[1].spawnSet;
        set.bossCount = 2;
        set.bosses[0].hourCount = 2;
        set.bosses[0].hours[0] = 3;
        set.bosses[0].hours[1] = 15;
        set.bosses[1].hourCount = 1;
        set.bosses[1].hours[0] = 9;
        areas[2].spawnSet = set;
        // The first call is the day change that draws the minute; the pass is at minute 20.
        At(MON, 2, 0);
        QuestRandomNumber = 20;
    }
    ~BossPassTest() override {
        areas[1].stage = nullptr;
        AreaTable = nullptr;
    }

    // The entries of area 1 that the pass asked for since the last look.
    std::vector<int> Asked() {
        std::vector<int> out;
        for (const BossCall& c : BossCalls) {
            EXPECT_EQ(c.area, &areas[1]);
            out.push_back(static_cast<int>(c.entry - c.area->spawnSet.bosses));
        }
        BossCalls.clear();
        return out;
    }

    std::unique_ptr<ServerArea[]> areas;
};

TEST_F(BossPassTest, EntriesSpawnAtTheBossMinuteOfTheirHours) {
    // A call in the minute before each, as the calendar's calls every 51 seconds see it.
    const auto pass = [&](int day, int hour) {
        dwServerTick += 3600 * 1000;
        At(day, hour, 19);
        At(day, hour, 20);
        return Asked();
    };
    dwServerTick = 1000000;
    EXPECT_EQ(pass(MON, 3), std::vector<int>{0});
    EXPECT_EQ(pass(MON, 9), std::vector<int>{1});
    EXPECT_EQ(pass(MON, 15), std::vector<int>{0});
    EXPECT_TRUE(pass(MON, 16).empty()); // no entry has this hour
    // The next day's first call draws a new minute; at the boss minute of 03:xx again.
    At(TUE, 1, 0);
    QuestRandomNumber = 20;
    EXPECT_EQ(pass(TUE, 3), std::vector<int>{0});
    // Every answer of the wave is taken; the pass is done for the minute all the same.
    BossAnswer = -3;
    EXPECT_EQ(pass(TUE, 15), std::vector<int>{0});
    EXPECT_EQ(ClockEvents.bossPassDone, 1);
}

TEST_F(BossPassTest, OncePerTenMinutesAndOncePerBossMinute) {
    // Just after the machine started the tick is below ten minutes: no pass.
    dwServerTick = 500000;
    At(MON, 3, 20);
    EXPECT_TRUE(Asked().empty());
    dwServerTick = 700000;
    At(MON, 3, 20);
    EXPECT_EQ(Asked().size(), 1u);
    // The same minute seen again, even ten minutes on, is done.
    dwServerTick += 600001;
    At(MON, 3, 20);
    EXPECT_TRUE(Asked().empty());
    // Another minute clears the mark; the boss minute within ten minutes of the pass is skipped.
    dwServerTick = 700000 + 1000;
    At(MON, 3, 21);
    At(MON, 3, 20);
    EXPECT_TRUE(Asked().empty());
    dwServerTick = 700000 + 600001;
    At(MON, 3, 22);
    At(MON, 3, 20);
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(BossPassTest, EachAnswerOfTheWaveIsLoggedAsItsEvent) {
    testing_support::ScopedGameDir game;
    testing_support::ScopedManualClock clock{0};
    std::tm day = {};
    day.tm_year = 2024 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 5;
    day.tm_hour = 7;
    day.tm_isdst = -1;
    plat::ClockSetEpoch(std::mktime(&day));
    ASSERT_TRUE(std::filesystem::create_directory(game.dir().file("LogFile")));
    smUNITINFO boss = {};
    std::strcpy(boss.szName, "Warden");
    boss.monsterCode = 0x18B0; // a boss the log names
    areas[1].spawnSet.bosses[0].boss = &boss;
    const struct {
        int answer;
        const char* line; // "" : nothing logged
    } cases[] = {
        {0, "Boss[Warden] Appear. \r\n"},
        {-1, "Boss[Warden] Appear Fail. Boss Info Is Invalid  \r\n"},
        {-2, "Boss[Warden] Appear Fail. Already Appeared \r\n"},
        {-3, "Boss[Warden] Appear Fail.\r\n"},
        {-4, ""},
        {1, ""},
    };
    const char* file = "LogFile/(BossMonster)3-5-2024.log";
    dwServerTick = 1000000;
    for (const auto& c : cases) {
        const std::string before = game.dir().exists(file) ? game.dir().read(file) : std::string();
        BossAnswer = c.answer;
        dwServerTick += 3600 * 1000;
        At(MON, 3, 19);
        At(MON, 3, 20);
        EXPECT_EQ(Asked(), std::vector<int>{0}) << c.answer;
        const std::string after = game.dir().exists(file) ? game.dir().read(file) : std::string();
        const std::string added = after.substr(before.size());
        if (*c.line)
            EXPECT_NE(added.find(c.line), std::string::npos) << c.answer << ": " << added;
        else
            EXPECT_EQ(added, "") << c.answer;
    }
    areas[1].spawnSet.bosses[0].boss = nullptr;
}

} // namespace
} // namespace clock_events_test
