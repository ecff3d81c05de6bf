// The play loop's steps: walking to a target and stopping in reach, dropping a silent target, the
// timed save and its retry, the weather cycle and the small rules the loop applies.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "gamedata/model_info.h"
#include "interface/message_box.h"
#include "interface/party_window.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/field_warps.h"
#include "world/play_state.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Positions are held in 1/256 of a map unit; distances in the tests are given in map units.
constexpr int kMap = 256;

// Runs whole steps of GamePlayMain on a player at the origin with one other unit, always
// OtherUnits[3]. Since a step reads and writes many globals, SetUp keeps each one it may touch and
// gives the important ones a known value. Tests that need one step call GamePlayMain directly and
// leave the clock alone; Steps also moves it on.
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
        Keep(PortraitState);
        Keep(PortraitChar);
        Keep(RepeatQuestData);
        Keep(QuestWindowState);
        Keep(cldata);
        Keep(MessageRows);
        Keep(TradeWindow::isOpen);
        Keep(PartyTabPage); // the party window's step follows the mouse every step
        for (auto* v : {&LeftButtonHeld, &RightButtonHeld, &MiddleButtonHeld})
            Keep(*v);
        PortraitState = {};
        cldata = {};
        TradeWindow::isOpen = 0;
        PlayStagePair = {};
        GameClock = 1000000;
        dwPlayStep = dwFaceStep = 0;
        // Ten minutes ahead, so the timed save does not come due in the middle of a test.
        dwAutoSaveTime = GameClock + 600000;
        dwSaveSentTime = 0;
        ClearPlayerTarget();
        player = smUNIT{};
        player.motion = &stand;
        // On no stage. The test of reached players relies on this, as no player is attacked there.
        player.stageSlot = -1;
        player.serverId = 1;
        player.smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = &player;
        OtherUnits[3] = smUNIT{};
    }
    // Makes a monster that the loop will accept as a target: in use, alive and heard from just
    // now. Without the fresh update time it would be dropped as silent. The same record is reused
    // on every call, and fields not set here keep what an earlier case put in them.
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
    // A non-player character or another player standing at (x, 0) map units.
    smUNIT& Other(int kind, int x) {
        // The kind is replaced after Target has made the unit a monster, and the target pointer
        // and pending action stay set.
        smUNIT& unit = Target(x, 0);
        unit.smCharInfo.kind = kind;
        return unit;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves after the step, so the n-th step sees the starting time plus (n - 1)
            // * 14 ms.
            GamePlayMain();
            GameClock += 14;
        }
    }
};

TEST_F(PlayLoopTest, ATargetOutOfReachIsWalkedToAndFacedEveryThirtyTwoSteps) {
    // Bare hands reach 50 units, so 51 is just too far. The target lies along the x axis, so the
    // heading to it stays the same as the player closes in.
    Target(51, 0);
    Steps(1);
    EXPECT_EQ(bTargetAction, 1);
    EXPECT_EQ(player.movingFlag, 1) << "the first step turns the player to the target";
    EXPECT_EQ(player.angleY, smHeadingTo(0, 0, 51, 0));
    player.angleY = 100; // turned away: set right again only on the next 32nd step
    // Steps 2 to 32 leave the wrong angle alone and step 33 corrects it, 32 after the first.
    Steps(31);
    EXPECT_EQ(player.angleY, 100);
    Steps(1);
    EXPECT_EQ(player.angleY, smHeadingTo(0, 0, 51, 0));
    EXPECT_EQ(lpTargetChar, &OtherUnits[3]);
}

// An action left pending without a unit or an item to act on sends the player nowhere and ends.
TEST_F(PlayLoopTest, AnActionWithNothingToActOnEndsWithoutAWalk) {
    // SetUp has cleared both target pointers, so only the action flag is set.
    bTargetAction = 1;
    player.angleY = 100;
    Steps(1);
    EXPECT_EQ(bTargetAction, 0);
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(player.angleY, 100);
}

TEST_F(PlayLoopTest, ATargetInReachIsActedOnAndLetGoWithoutAutoAttack) {
    Target(49, 0);
    // Set so that the check below shows the player being stopped, not merely never started.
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
    // The limit is strict: 7000 ms of silence is still accepted and 7001 is not. The last case is
    // fresh but has no life left. At 200 units the target is out of reach, so it cannot be let go
    // for having been acted on.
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
    // Moves the timed save out of the way, so that only the retry can act on the save's state.
    dwAutoSaveTime = GameClock + 10000000;
    // The 256th step sees the clock 255 * 14 = 3570 ms on from now. Taking 8001 off that makes the
    // save exactly 8001 ms old at the mark, one past the limit.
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
    // With these numbers a full lifeMax of 200 is worth 100, a tenth of expLow. Damage of 100 is
    // half of that, 50. Damage of 400 counts as the full 200, and the cap is lifeMax, not the 100
    // life left, which would give 50. Damage of 1 works out at 0.5 but still earns 1, while no
    // damage earns 0.
    const struct { int damage, worth; } cases[] = {{100, 50}, {400, 100}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        player.expWorth = 0;
        SetHitExpValue(&monster, c.damage);
        EXPECT_EQ(player.expWorth, c.worth) << c.damage;
    }
    // A summoned monster is worth nothing, whatever the damage.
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
    // The result is the size in bytes, seven words of four, and the same 28 stands in the first
    // word. The item's position and value1 fill the last four.
    EXPECT_EQ(BuildPickupRequest(&item, words), 28);
    const int32_t expected[7] = {28, 0x48470052, 0, 10, -20, 30, 555};
    EXPECT_EQ(std::memcmp(words, expected, sizeof words), 0);
}

TEST_F(PlayLoopTest, AStunnedOrHeldPlayerDropsItsTargetAndQueuedAction) {
    struct Case {
        int stun, hold;
        bool pending;
        bool dropped;
    };
    // Losing the target and the held buttons takes both a disabled player and a pending action.
    // The third case, stunned with nothing pending, keeps them and loses only the queued motion
    // and skill; the fourth, pending but not disabled, keeps everything.
    const Case cases[] = {
        {30, 0, true, true}, {0, 30, true, true}, {30, 0, false, false}, {0, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stun << "/" << c.hold << " pending " << c.pending);
        Target(200, 0);
        bTargetAction = c.pending ? 1 : 0;
        // Set anew for each case, since an earlier case leaves its own counts behind. Slot 0 is
        // the stun and slot 1 the hold.
        player.disableSteps[0] = c.stun;
        player.disableSteps[1] = c.hold;
        player.queuedMotionState = 96;
        player.queuedSkill = 5;
        LeftButtonHeld = RightButtonHeld = MiddleButtonHeld = 1;
        GamePlayMain();
        EXPECT_EQ(lpTargetChar == nullptr, c.dropped);
        EXPECT_EQ(LeftButtonHeld == 0 && RightButtonHeld == 0 && MiddleButtonHeld == 0, c.dropped);
        // The queue is cleared by either disability alone, whether or not an action was pending.
        const bool disabled = c.stun || c.hold;
        EXPECT_EQ(player.queuedMotionState == 0 && player.queuedSkill == 0, disabled);
    }
}

TEST_F(PlayLoopTest, ARangedWeaponReachesAsFarAsTheShootingRange) {
    struct Case {
        int weapon, classCode;
        int distance; // map units
        bool reached;
        // No link serves the target here: a shot with a clear line counts as sent all the same,
        // a blow of bare hands that nothing carried is a failed attack.
        int result;
    };
    const Case cases[] = {
        {0x01060100, 1, 99, true, 0},   // a bow: the shooting range of 100 units
        {0x01060100, 1, 101, false, 0}, // just beyond it
        {0x01080200, 5, 99, true, 0},   // a javelin
        {0x01040100, 7, 99, true, 0},   // a wand in a magician's hand
        {0x01040100, 1, 99, false, 0},  // a wand in other hands is a melee weapon
        {0x01090100, 10, 99, true, 0},  // a phantom for the shaman
        {0, 1, 49, true, -1},           // bare hands reach 50 units
        {0, 1, 99, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.weapon << std::dec << " class " << c.classCode << " at " << c.distance);
        player.weaponCode = c.weapon;
        player.smCharInfo.classCode = c.classCode;
        // The same in every case, so a melee case at 99 units shows that this range is ignored
        // without a ranged weapon: the reach falls back to 50.
        player.smCharInfo.attackRange = 100;
        // Cleared so that an earlier hit cannot pass for this one. The result alone would not
        // tell, as 0 stands both for a shot that was sent and for a target not reached;
        // actionTarget separates the two.
        player.actionTarget = nullptr;
        player.attackResult = 0;
        player.motion = &stand;
        Target(c.distance, 0);
        GamePlayMain();
        EXPECT_EQ(player.actionTarget == &OtherUnits[3], c.reached);
        EXPECT_EQ(player.attackResult, c.result);
    }
}

TEST_F(PlayLoopTest, ANonPlayerCharactersEventRunsOnceInFiveSecondsAndShowsItsPortrait) {
    smUNIT& npc = Other(UNIT_KIND_NPC, 10);
    npc.smCharInfo.npcEventCode = 1007;
    npc.ready = 1; // the portrait shows only a unit with its models
    // A due time of 0 has long passed, so the first talk runs its event at once.
    dwNpcEventTime = 0;
    GamePlayMain();
    EXPECT_EQ(dwNpcEventTime, GameClock + 5000);
    EXPECT_EQ(PortraitState.source, &npc);
    EXPECT_EQ(PortraitState.npcMark, 1);
    EXPECT_EQ(lpTargetChar, nullptr) << "talking lets the character go";

    const DWORD first = dwNpcEventTime;
    GameClock += 4000;
    // Talking let the character go, so it has to be made the target again before each further
    // talk.
    Other(UNIT_KIND_NPC, 10).smCharInfo.npcEventCode = 1007;
    GamePlayMain();
    EXPECT_EQ(dwNpcEventTime, first) << "a second talk within 5 s runs no event";
    // The first event at 1000000 set the time to 1005000. The talk at 1004000 is too early, and
    // this one falls exactly on it: the wait is over at the due time itself, not a millisecond
    // later.
    GameClock += 1000;
    Other(UNIT_KIND_NPC, 10).smCharInfo.npcEventCode = 1007;
    GamePlayMain();
    EXPECT_EQ(dwNpcEventTime, GameClock + 5000);
}

TEST_F(PlayLoopTest, AReachedPlayerShowsThePortraitButtonsOrItsShop) {
    struct Case {
        int shop, clanState, targetClan;
        int buttons, clanButton;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},      // the three player buttons
        {0, 101, 0, 1, 1},    // a clan chief may invite a player without a clan
        {0, 104, 0, 1, 1},    // so may a sub-chief
        {0, 101, 7001, 1, 0}, // not one who has a clan
        {0, 100, 0, 1, 0},    // nor a plain member
        {1234, 0, 0, 0, 0},   // a player with a shop open: its shop is asked for instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shop " << c.shop << ", clan state " << c.clanState);
        // Cleared for each case, or the buttons shown for the last player would still be set when
        // the one with a shop is reached.
        PortraitState = {};
        cldata.myPos = c.clanState;
        smUNIT& other = Other(UNIT_KIND_PLAYER, 10);
        other.shopTitleHash = c.shop;
        other.smCharInfo.clanCode = c.targetClan;
        GamePlayMain();
        EXPECT_EQ(PortraitState.playerButtons, c.buttons);
        EXPECT_EQ(PortraitState.clanButton, c.clanButton);
        EXPECT_EQ(player.attackResult, -1) << "no player is attacked on no stage";
    }
}

TEST_F(PlayLoopTest, AnOpenTradeWindowDropsTheTarget) {
    // 10 units is well within reach, so without the open window this step would have acted on the
    // target and set actionTarget.
    Target(10, 0);
    TradeWindow::isOpen = 1;
    GamePlayMain();
    EXPECT_EQ(lpTargetChar, nullptr);
    EXPECT_EQ(player.actionTarget, nullptr);
}

TEST_F(PlayLoopTest, AnItemTheOtherSexWearsIsRefusedWithItsMessage) {
    struct Case {
        uint32_t code;
        int classCode;
        int message; // -1 none
    };
    const Case cases[] = {
        {0x08080100, 1, 38},                      // a female item and a male class
        {0x08080200, 2, 38}, {0x08080100, 3, -1}, // a female class takes it
        {0x08080300, 5, 37},                      // a male item and a female class
        {0x08080400, 9, 37}, {0x08080300, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " class " << c.classCode);
        for (sMESSAGE_ROW& row : MessageRows)
            row.open = 0;
        // Zeroed, the item lies at the player's own position, so it is in reach on the first step.
        // It lives only for this round, which is why the loop must have let go of it by the end.
        DropItem item{};
        item.inUse = 1;
        item.itemCode = c.code;
        player.smCharInfo.classCode = c.classCode;
        lpTargetItem = &item;
        bTargetAction = 1;
        GamePlayMain();
        EXPECT_EQ(lpTargetItem, nullptr) << "the pickup ends either way";
        // With -1 as the expected message neither row may be open, and with 37 or 38 the other one
        // must stay closed.
        for (int m : {37, 38})
            EXPECT_EQ(MessageRows[m].open != 0, m == c.message) << "message " << m;
    }
}

TEST_F(PlayLoopTest, ThePartyPanelTakesItsClickWithTheMouseInTheInterfaceLayout) {
    for (int* v : {&WinSizeX, &WinSizeY, &MousePosX, &MousePosY, &PartyWindow::slideState, &PartyWindow::tab})
        Keep(*v);
    Keep(PartyPanel);
    // 1024 x 768 is 224 wider and 168 higher than 800 x 600, the two shifts added to the click
    // below.
    WinSizeX = 1024;
    WinSizeY = 768;
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    PartyWindow::tab = 1;
    PartyPanel.x = 549;
    PartyPanel.tabX = 539;
    // Works out the button rectangles from the panel position just set, so it has to come before
    // the close button is read.
    LayoutPartyTab();
    // A copy, so the click position does not depend on what the step does to the page.
    const sPARTY_BUTTON close = PartyTabPage.buttons[7];
    // The panel is drawn shifted by the screen's growth over 800 x 600 in both axes.
    const int x = close.left + 4 + 224, y = close.top + 4 + 168;
    MousePosX = x;
    MousePosY = y;
    LeftButtonHeld = 1;
    // The step has to take the shift off the mouse before testing the button, and add it back
    // afterwards. Without the first the click would miss; without the second later code in the
    // step would see a wrong position.
    Steps(1);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
    EXPECT_EQ(MousePosX, x) << "the mouse is put back for the rest of the step";
    EXPECT_EQ(MousePosY, y);
}

} // namespace
