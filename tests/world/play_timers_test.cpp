// The play loop's timed tasks at its 4- and 256-step marks: the clan record's sync, the revive
// countdown, the skies and background loops by field and hour, the light fades and the end of an
// alternative appearance.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "engine/camera_state.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "engine/sky.h"
#include "gamedata/model_info.h"
#include "units/unit.h"
#include "world/char_appearance.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTimerMap = 256;

class PlayTimersTest : public world_test::WorldFixture {
  protected:
    smUNIT player{};
    smMOTIONDEF stand{64};

    void SetUp() override {
        WorldFixture::SetUp();
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        Keep(GameClock);
        Keep(GameHour);
        for (auto* v :
             {&AttackLockSteps, &WeatherState, &bNightLight, &PlayerArmourColumn, &PlayerArmourFamily})
            Keep(*v);
        for (auto* v : {&dwPlayStep, &dwFaceStep, &dwHelpRefreshTime, &dwAutoSaveTime, &dwSaveSentTime})
            Keep(*v);
        Keep(cldata);
        Keep(DarknessLevel);
        Keep(DarknessTarget);
        Keep(AreaLightColor);
        Keep(AreaLightTarget);
        Keep(ServerClockTime);
        Keep(ServerClockTick);
        Keep(EasedCameraPoint);
        Keep(EasedCameraTarget);
        Keep(lpTargetChar);
        Keep(lpTargetItem);
        std::memset(static_cast<void*>(FieldTable), 0, sizeof(FieldTable));
        PlayStagePair = {};
        cldata = {};
        GameClock = 1000000;
        GameHour = 12;
        dwPlayStep = 0;
        dwAutoSaveTime = GameClock + 10000000;
        dwSaveSentTime = 0;
        lpTargetChar = nullptr;
        lpTargetItem = nullptr;
        player = smUNIT{};
        player.motion = &stand;
        player.stageSlot = -1;
        player.serverId = 1;
        player.smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = &player;
    }
    // Runs the step that reaches the next 256-step mark.
    void StepToMark() {
        dwPlayStep = 255;
        GamePlayMain();
    }
};

TEST_F(PlayTimersTest, SkiesTakeTheDayPartOfTheHour) {
    const struct {
        int hour, weather, part;
    } cases[] = {{3, 0, 2}, {4, 0, 0}, {21, 0, 0}, {22, 0, 1}, {23, 0, 1}, {0, 0, 2}, {23, 2, 0}, {2, 1, 0}};
    for (const auto& c : cases) {
        WeatherState = c.weather;
        EXPECT_EQ(GetSkyDayPart(c.hour), c.part) << c.hour << " weather " << c.weather;
    }
}

TEST_F(PlayTimersTest, BackgroundLoopsFollowTheFieldTypeAndHour) {
    const struct {
        int type, number, hour, loop; // loop -2: the current loop stays
    } cases[] = {
        {FIELD_TYPE_TOWN, 3, 12, 0},     {FIELD_TYPE_FOREST, 1, 22, 1},    {FIELD_TYPE_FOREST, 1, 23, 2},
        {FIELD_TYPE_FOREST, 1, 3, 2},    {FIELD_TYPE_FOREST, 1, 4, 1},     {FIELD_TYPE_DESERT, 5, 12, 4},
        {FIELD_TYPE_RUIN, 6, 12, 3},     {FIELD_TYPE_DUNGEON, 16, 12, 5},  {FIELD_TYPE_DUNGEON, 32, 12, 5},
        {FIELD_TYPE_DUNGEON, 17, 12, 6}, {FIELD_TYPE_DUNGEON, 23, 12, 6},  {FIELD_TYPE_DUNGEON, 25, 12, 7},
        {FIELD_TYPE_DUNGEON, 26, 12, 8}, {FIELD_TYPE_DUNGEON, 27, 12, -2}, {FIELD_TYPE_IRON, 40, 12, 9},
        {FIELD_TYPE_ROOM, 41, 12, -1},   {FIELD_TYPE_ICE, 42, 12, 12},     {FIELD_TYPE_CASTLE, 30, 12, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFieldAmbientLoop(c.type, c.number, c.hour), c.loop)
            << "type " << c.type << " field " << c.number << " hour " << c.hour;
}

TEST_F(PlayTimersTest, TheClanRecordIsTakenOrDroppedAtTheMark) {
    struct Case {
        int state, recordCode, playerCode;
        int playerAfter, recordAfter;
        bool told; // the revision moved and the status went out
    };
    const Case cases[] = {
        {101, 5000, 0, 5000, 5000, true}, // a chief's clan is taken
        {100, 5000, 7, 5000, 5000, true}, // so is a member's
        {104, 5000, 0, 5000, 5000, true},
        {3, 5000, 7, 0, 0, true},             // any other state leaves both without a clan
        {101, 5000, 5000, 5000, 5000, false}, // already the same
        {0, 5000, 7, 7, 5000, false},         // no state: nothing to sync
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        cldata.myPos = c.state;
        cldata.markNum = c.recordCode; // the clan code is the clan's mark number
        player.smCharInfo.clanCode = c.playerCode;
        player.clanMarkSlot = 3;
        cldata.NFlag = 6;
        player.clanFlag = 1;
        player.smCharInfo.infoRevision = 4;
        StepToMark();
        EXPECT_EQ(player.smCharInfo.clanCode, c.playerAfter);
        EXPECT_EQ(cldata.markNum, c.recordAfter);
        EXPECT_EQ(player.clanMarkSlot, c.told && c.playerAfter ? -1 : 3) << "a slot is only a cache index";
        EXPECT_EQ(player.clanFlag, !c.told ? 1 : c.playerAfter ? 6 : 0);
        EXPECT_EQ(player.smCharInfo.infoRevision, c.told ? 5 : 4);
    }
}

// The weather moves at the 256-step mark by the minute of its cycle while the weather option is
// on; rain never starts in a dungeon, in field 30 or in an ice field, and what rains stays rain.
TEST_F(PlayTimersTest, TheWeatherChangesAtTheMarkByMinuteAndField) {
    Keep(GameMinute);
    Keep(smConfig.rainSwitch);
    constexpr int kForest = FIELD_TYPE_FOREST;
    struct Case {
        int option, before, minute, fieldType, fieldNumber, after;
    };
    const Case cases[] = {
        {1, 0, 600, kForest, 5, 2},             // rain comes
        {1, 0, 600, FIELD_TYPE_DUNGEON, 20, 0}, // not underground
        {1, 1, 600, FIELD_TYPE_ICE, 42, 1},     // nor on the ice
        {1, 0, 600, FIELD_TYPE_CASTLE, 30, 0},  // nor in field 30
        {1, 2, 600, FIELD_TYPE_DUNGEON, 20, 2}, // rain already falling stays
        {1, 2, 900, kForest, 5, 1},             // the rain stops to overcast
        {1, 0, 520, kForest, 5, 1},             // overcast comes
        {1, 1, 100, kForest, 5, 0},             // clear
        {1, 2, 0x2000 + 600, kForest, 5, 2},    // the low 13 bits count
        {0, 1, 100, kForest, 5, 1},             // the option off: nothing moves
    };
    sFIELD field{};
    PlayStagePair.field[0] = &field;
    player.stageSlot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "minute " << c.minute << " type " << c.fieldType << " from " << c.before);
        smConfig.rainSwitch = c.option;
        WeatherState = c.before;
        GameMinute = c.minute;
        field.FieldType = c.fieldType;
        field.FieldNumber = c.fieldNumber;
        StepToMark();
        EXPECT_EQ(WeatherState, c.after);
    }
    player.stageSlot = -1;
}

TEST_F(PlayTimersTest, TheReviveCountdownRevivesInTheHomeTownAtItsLastMark) {
    sFIELD& town = FieldTable[TOWN_FIELD];
    std::strcpy(town.szStageFile, "field\\nowhere\\town.ase");
    town.StartPoint[0] = {1200, 3400};
    town.StartPointCount = 1;
    player.pX = 50 * kTimerMap;
    player.pZ = 60 * kTimerMap;
    player.movingFlag = 1;
    player.smCharInfo.reviveCountdown = 2;
    StepToMark();
    EXPECT_EQ(player.smCharInfo.reviveCountdown, 1);
    EXPECT_EQ(player.pX, 50 * kTimerMap) << "not yet";

    StepToMark();
    EXPECT_EQ(player.smCharInfo.reviveCountdown, 0);
    EXPECT_EQ(player.pX, 1200 * kTimerMap);
    EXPECT_EQ(player.pZ, 3400 * kTimerMap);
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(EasedCameraPoint.x, player.pX) << "the camera follows as after a warp";
    EXPECT_EQ(player.stageSlot, -1) << "the town's stage could not load";

    StepToMark();
    EXPECT_EQ(player.pX, 1200 * kTimerMap) << "a countdown of 0 stays put";
}

TEST_F(PlayTimersTest, TheDarknessFadesEveryFourStepsAndTheLightColourEveryEight) {
    DarknessLevel = 10;
    DarknessTarget = 0;
    for (int i = 0; i < 3; ++i) {
        AreaLightColor[i] = 100;
        AreaLightTarget[i] = 100 + (i - 1) * 50; // down, level, up
    }
    dwPlayStep = 0;
    for (int i = 0; i < 8; ++i)
        GamePlayMain();
    EXPECT_EQ(DarknessLevel, 8);
    EXPECT_EQ(AreaLightColor[0], 99);
    EXPECT_EQ(AreaLightColor[1], 100);
    EXPECT_EQ(AreaLightColor[2], 101);
}

TEST_F(PlayTimersTest, AnExpiredAlternativeAppearanceEndsWithAnAttackLock) {
    ServerClockTime = 50000;
    ServerClockTick = GameClock;
    struct Case {
        int32_t expiry;
        bool ends;
    };
    const Case cases[] = {{49999, true}, {50000, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry);
        player.smCharInfo.stateEndTime = c.expiry;
        AttackLockSteps = 0;
        PlayerArmourColumn = 12;
        PlayerArmourFamily = 0x0201;
        // A body is queued only for a character with a head.
        std::snprintf(player.smCharInfo.headModelFile, sizeof player.smCharInfo.headModelFile, "%s",
                      "char\\tmabcd\\tmh-a01.inf");
        StepToMark();
        EXPECT_EQ(AttackLockSteps, c.ends ? 349 : 0) << "350 steps, one of them gone with this step";
        EXPECT_EQ(PlayerArmourColumn, 12) << "the body of the same column is asked for again";
    }
}

} // namespace
