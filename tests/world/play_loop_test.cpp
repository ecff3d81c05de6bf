// The play loop's steps: walking to a target and stopping in reach, dropping a silent target, the
// timed save and its retry, the weather cycle and the small rules the loop applies.
#include "base/process_globals.h"
#include "gamedata/model_info.h"
#include "net/net_services.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/field_warps.h"
#include "world/play_state.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kMap = 256;

class PlayLoopTest : public world_test::WorldFixture {
  protected:
    smUNIT player{};
    smMOTIONDEF stand{64};

    void SetUp() override {
        WorldFixture::SetUp();
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        Keep(GameClock);
        for (auto* v : {&bTargetAction, &TargetSkillHand, &bAutoAttack, &bHoldAttack, &bSkillRunning,
                        &bForceAttack, &SaveRetryCount, &AttackLockSteps, &WeatherState, &bNightLight})
            Keep(*v);
        for (auto* v : {&dwPlayStep, &dwFaceStep, &dwNpcEventTime, &dwHelpRefreshTime, &dwAutoSaveTime,
                        &dwSaveSentTime, &dwLinkCheckCount})
            Keep(*v);
        Keep(lpTargetChar);
        Keep(lpTargetItem);
        Keep(NetPlaceholderLog);
        Keep(OtherUnits[3]);
        PlayStagePair = {};
        GameClock = 1000000;
        dwPlayStep = dwFaceStep = 0;
        dwAutoSaveTime = GameClock + 600000;
        dwSaveSentTime = 0;
        ClearPlayerTarget();
        player = smUNIT{};
        player.motion = &stand;
        player.stageSlot = -1;
        player.serverId = 1;
        player.smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = &player;
        OtherUnits[3] = smUNIT{};
    }
    smUNIT& Target(int x, int z) {
        smUNIT& unit = OtherUnits[3];
        unit.inUse = 1;
        unit.serverId = 77;
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.life = 50;
        unit.smCharInfo.lifeMax = 50;
        unit.pX = x * kMap;
        unit.pZ = z * kMap;
        unit.lastUpdateTime = GameClock;
        lpTargetChar = &unit;
        bTargetAction = 1;
        return unit;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            GamePlayMain();
            GameClock += 14;
        }
    }
};

TEST_F(PlayLoopTest, ATargetOutOfReachIsWalkedToAndFacedEveryThirtyTwoSteps) {
    Target(51, 0);
    Steps(1);
    EXPECT_EQ(bTargetAction, 1);
    EXPECT_EQ(player.movingFlag, 1) << "the first step turns the player to the target";
    EXPECT_EQ(player.angleY, smHeadingTo(0, 0, 51, 0));
    player.angleY = 100; // turned away: set right again only on the next 32nd step
    Steps(31);
    EXPECT_EQ(player.angleY, 100);
    Steps(1);
    EXPECT_EQ(player.angleY, smHeadingTo(0, 0, 51, 0));
    EXPECT_EQ(lpTargetChar, &OtherUnits[3]);
}

TEST_F(PlayLoopTest, ATargetInReachIsActedOnAndLetGoWithoutAutoAttack) {
    Target(49, 0);
    player.movingFlag = 1;
    Steps(1);
    EXPECT_EQ(player.actionTarget, &OtherUnits[3]);
    EXPECT_EQ(player.attackResult, -1) << "no link serves the target: nothing was sent";
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(bTargetAction, 0);
    EXPECT_EQ(lpTargetChar, nullptr);
}

TEST_F(PlayLoopTest, ASilentOrDeadTargetIsDropped) {
    struct Case {
        DWORD silentMs;
        int life;
        bool kept;
    };
    const Case cases[] = {{7000, 50, true}, {7001, 50, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silentMs << " ms, life " << c.life);
        smUNIT& target = Target(200, 0);
        target.lastUpdateTime = GameClock - c.silentMs;
        target.smCharInfo.life = static_cast<int16_t>(c.life);
        GamePlayMain();
        EXPECT_EQ(lpTargetChar != nullptr, c.kept);
    }
}

TEST_F(PlayLoopTest, AnUnansweredSaveIsRetriedAtTheNext256StepMark) {
    dwAutoSaveTime = GameClock + 10000000;
    dwSaveSentTime = GameClock + 255 * 14 - 8001; // more than 8000 ms old at the next mark
    Steps(256);
    EXPECT_EQ(SaveRetryCount, 1);
    EXPECT_EQ(dwSaveSentTime, 0u) << "no link: the retry clears the wait and sends nothing";
}

TEST_F(PlayLoopTest, TheWeatherFollowsTheMinuteOfTheCycle) {
    const struct {
        int minute, state;
    } cases[] = {{512, 0}, {513, 1}, {572, 1}, {573, 2}, {871, 2}, {872, 1}, {931, 1}, {932, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetWeatherForMinute(c.minute), c.state) << c.minute;
}

TEST_F(PlayLoopTest, HitExperienceIsTheDamagesShareOfTheMonstersWorth) {
    smUNIT monster{};
    monster.smCharInfo.kind = UNIT_KIND_MONSTER;
    monster.smCharInfo.life = 100;
    monster.smCharInfo.lifeMax = 200;
    monster.smCharInfo.expLow = 1000;
    const struct { int damage, worth; } cases[] = {{100, 50}, {400, 100}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        player.expWorth = 0;
        SetHitExpValue(&monster, c.damage);
        EXPECT_EQ(player.expWorth, c.worth) << c.damage;
    }
    monster.smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    player.expWorth = 0;
    EXPECT_EQ(SetHitExpValue(&monster, 100), 0);
}

TEST_F(PlayLoopTest, GoldTextsAndThePickupRequest) {
    const struct {
        const char* text;
        int amount;
    } cases[] = {{"1500 Gold", 1500}, {"", 0}, {"abc", 0}, {"42x7", 42}, {"99999999999", 999999999}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseGoldText(c.text), c.amount) << c.text;

    DropItem item{};
    item.x = 10;
    item.y = -20;
    item.z = 30;
    item.value1 = 555;
    int32_t words[7] = {};
    EXPECT_EQ(BuildPickupRequest(&item, words), 28);
    const int32_t expected[7] = {28, 0x48470052, 0, 10, -20, 30, 555};
    EXPECT_EQ(std::memcmp(words, expected, sizeof words), 0);
}

} // namespace
