// The player driven by the keys in a side-view field: keys go in through the window layer as the
// game window receives them, and the frame loop's logic steps read them.
#include "app/frame_loop.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "shell_fixture.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "units/combat.h"
#include "units/drop_item.h"
#include "units/player_input.h"
#include "units/unit.h"
#include "units/unit_fixture.h"
#include "units/unit_services.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace shell_test {
namespace {

using testing_support::ScopedValue;

constexpr int FINE = 256;

class KeyboardControlTest : public ShellFixture {
  protected:
    ScopedValue<smUNIT*> keepPlayerUnit{PlayerUnit};
    ScopedValue<smUNITINFO*> keepPlayerInfo{PlayerInfo};
    ScopedValue<int> keepSideView{SideViewActive, 1};
    ScopedValue<int> keepRun{KeyboardControlRun, 0};
    ScopedValue<sKEYBOARD_CONTROL> keepKeys{KeyboardControl, sKEYBOARD_CONTROL{}};
    ScopedValue<int> keepFollow{CameraAutoFollow, 0};
    ScopedValue<smUNIT*> keepHoverChar{lpHoverChar}, keepTargetChar{lpTargetChar};
    ScopedValue<DropItem*> keepHoverItem{lpHoverItem}, keepTargetItem{lpTargetItem};
    ScopedValue<int> keepAction{bTargetAction}, keepHand{TargetSkillHand}, keepAuto{bAutoAttack},
        keepHold{bHoldAttack};
    std::unique_ptr<unit_test::SavedBytes> keptUnits = unit_test::Save(OtherUnits);
    std::unique_ptr<unit_test::SavedBytes> keptItems = unit_test::Save(DropItems);
    smUNIT player{};
    smMOTIONDEF stand{MOTION_STATE_STAND};
    smMOTIONDEF monsterStand{MOTION_STATE_STAND};

    void SetUp() override {
        ShellFixture::SetUp();
        InitSinCosTables();
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
        std::memset(static_cast<void*>(DropItems), 0, sizeof DropItems);
        player = smUNIT{};
        player.motion = &stand;
        PlayerUnit = &player;
        ASSERT_EQ(SetGameMode(2), 1);
        // The game start moved the player into the unit pool: the tests steer their own.
        PlayerUnit = &player;
        SideViewActive = 1;
        Place(player, 1000, 0);
        player.angleY = 1024; // facing +x
        player.motion = &stand;
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 250));
    }
    void TearDown() override {
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        ShellFixture::TearDown();
        PlayerUnit = nullptr;
        PlayStagePair = {};
    }
    static void Place(smUNIT& unit, int x, int z) {
        unit.pX = x * FINE;
        unit.pY = 0;
        unit.pZ = z * FINE;
    }
    // A unit of the table drawn this frame at (x, z), world units.
    smUNIT& Unit(int slot, int kind, int x, int z) {
        smUNIT& unit = OtherUnits[slot];
        unit.inUse = 1;
        unit.ready = 1;
        unit.onScreen = 1;
        unit.drawnCount = 1; // as if the frame had drawn it
        unit.serverId = 700 + slot;
        unit.motion = &monsterStand;
        unit.smCharInfo.kind = kind;
        unit.smCharInfo.life = unit.smCharInfo.lifeMax = 100;
        unit.lastUpdateTime = GameClock;
        Place(unit, x, z);
        return unit;
    }
    // One logic step of the frame loop: the keyboard's step chooses (lpHoverChar or lpHoverItem and
    // the hand) before the play loop, which then acts on the choice in the same step.
    void KeyStep() { Steps(1); }
    // Forgets the last choice and what the play loop did with it.
    void Forget() {
        ClearPlayerTarget();
        lpHoverChar = nullptr;
        lpHoverItem = nullptr;
        player.actionTarget = nullptr;
        player.motion = &stand;
    }
};

TEST_F(KeyboardControlTest, ArrowKeysSetTheHeadingAndWalkTheSecondKeyOfAPairIgnored) {
    struct Case {
        std::vector<int> keys;
        int startHeading, heading;
    };
    const Case cases[] = {
        {{VK_UP, VK_RIGHT}, 0, 512},
        {{VK_DOWN, VK_RIGHT}, 0, 1536},
        {{VK_UP, VK_LEFT}, 0, 3584},
        {{VK_DOWN, VK_LEFT}, 0, 2560},
        {{VK_UP}, 1000, 1},
        {{VK_UP}, 3000, 4095},
        {{VK_DOWN}, 1000, 2047},
        {{VK_DOWN}, 3000, 2049},
        {{VK_UP, VK_DOWN}, 3000, 4095}, // Up before Down
        {{VK_RIGHT, VK_LEFT}, 0, 1024}, // Right before Left
        {{VK_LEFT}, 0, 3072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "keys " << c.keys.size() << " first " << c.keys[0] << " from " << c.startHeading);
        player.angleY = c.startHeading;
        for (int key : c.keys)
            Press(key);
        Steps(1);
        EXPECT_EQ(player.angleY, c.heading);
        EXPECT_EQ(player.movingFlag, 1);
        for (int key : c.keys)
            Release(key);
        bTargetAction = 1;
        Steps(1);
        EXPECT_EQ(player.movingFlag, 0) << "letting go stops the walk";
        EXPECT_EQ(bTargetAction, 0) << "and drops the target";
    }
}

TEST_F(KeyboardControlTest, TappingASideKeyTwiceWithinHalfASecondRuns) {
    struct Case {
        ULONGLONG gap;
        int run;
    };
    const Case cases[] = {{499, 1}, {500, 0}, {100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        KeyboardControl = {};
        KeyboardControlRun = 0;
        Press(VK_RIGHT);
        Steps(1);
        Release(VK_RIGHT);
        Steps(1); // released at this step's clock
        plat::ClockAdvance(c.gap);
        Steps(1); // the clock moves on
        Press(VK_RIGHT);
        Steps(1);
        EXPECT_EQ(KeyboardControlRun, c.run);
        Steps(5);
        EXPECT_EQ(KeyboardControlRun, c.run) << "held on: still running";
        Release(VK_RIGHT);
        Steps(1);
        EXPECT_EQ(KeyboardControlRun, 0) << "letting go ends the run";
    }
    // A tap of the other side key in between is no double tap.
    KeyboardControl = {};
    Press(VK_RIGHT);
    Steps(1);
    Release(VK_RIGHT);
    Steps(1);
    Press(VK_LEFT);
    Steps(1);
    Release(VK_LEFT);
    Steps(1);
    Press(VK_RIGHT);
    Steps(1);
    EXPECT_EQ(KeyboardControlRun, 0);
    Release(VK_RIGHT);
}

TEST_F(KeyboardControlTest, SpaceActsOncePerPressOnTheNearestMonsterInFront) {
    Unit(5, UNIT_KIND_MONSTER, 1040, 0);
    smUNIT& nearer = Unit(9, UNIT_KIND_MONSTER, 1020, 0);
    Unit(3, UNIT_KIND_MONSTER, 990, 0);                 // closer, but behind
    Unit(4, UNIT_KIND_PLAYER, 1010, 0);                 // a player
    Unit(6, UNIT_KIND_MONSTER, 1005, 40);               // too far off in z
    Unit(7, UNIT_KIND_MONSTER, 1001, 0).drawnCount = 0; // not drawn this frame
    Press(VK_SPACE);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &nearer);
    EXPECT_EQ(player.actionTarget, &nearer) << "the play loop acts on it in the same step";
    EXPECT_EQ(TargetSkillHand, 1);
    Forget();
    KeyStep();
    EXPECT_EQ(lpHoverChar, nullptr) << "held down: acts once";
    Release(VK_SPACE);
    KeyStep();
    Press(VK_SPACE);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &nearer) << "pressed again: acts again";
    Release(VK_SPACE);
    KeyStep();

    // Facing -x the one behind is in front.
    Forget();
    player.angleY = 3072;
    Press(VK_SPACE);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &OtherUnits[3]);
    EXPECT_EQ(player.actionTarget, &OtherUnits[3]);
    Release(VK_SPACE);
}

// The reach of 50 units grows by the reach of the weapon in hand, whichever hand holds it.
TEST_F(KeyboardControlTest, SpaceReachesFartherWithAWeaponInEitherHand) {
    smUNIT& far = Unit(5, UNIT_KIND_MONSTER, 1060, 0);
    const struct {
        const char* name;
        int rightCode, leftCode, weaponCode;
        int range; // the shooting range, whole units
        bool reached;
    } cases[] = {
        {"bare hands", 0, 0, 0, 0, false},
        {"a weapon in the right hand", 0x01010100, 0, 0x01010100, 0, true},
        {"a weapon in the left hand", 0, 0x010A0100, 0x010A0100, 0, true},
        // A bow reaches as far as it shoots, instead of 50 units and its reach.
        {"a bow shooting 55 units", 0, 0x01060100, 0x01060100, 55, false},
        {"a bow shooting 65 units", 0, 0x01060100, 0x01060100, 65, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        player.rightHand.itemCode = c.rightCode;
        player.leftHand.itemCode = c.leftCode;
        player.weaponCode = c.weaponCode;
        player.weaponReach = 20 * FINE;
        player.smCharInfo.attackRange = static_cast<decltype(player.smCharInfo.attackRange)>(c.range);
        Press(VK_SPACE);
        KeyStep();
        EXPECT_EQ(lpHoverChar, c.reached ? &far : nullptr);
        Release(VK_SPACE);
        KeyStep();
        player.motion = &stand; // the air swing's motion is left behind
    }
}

TEST_F(KeyboardControlTest, SpaceWithoutAMonsterTakesTheNearestGroundItem) {
    DropItem& far = DropItems[2];
    far.inUse = 1;
    far.x = 1020 * FINE;
    DropItem& near = DropItems[8];
    near.inUse = 1;
    near.x = 995 * FINE;
    DropItems[1].inUse = 1;
    DropItems[1].x = 1040 * FINE; // beyond 32 units
    Press(VK_SPACE);
    KeyStep();
    EXPECT_EQ(lpHoverItem, &near);
    EXPECT_EQ(lpHoverChar, nullptr);
    EXPECT_EQ(TargetSkillHand, 1);
    Release(VK_SPACE);
}

TEST_F(KeyboardControlTest, CtrlWithAFriendlyRightSkillPicksTheNearestFriendInFront) {
    ScopedValue<SkillRecord*> keepRight{SelectedRightSkill};
    SkillRecord heal{};
    heal.dwCode = 0x07010001;
    SelectedRightSkill = &heal;
    Unit(2, UNIT_KIND_MONSTER, 1010, 0);
    smUNIT& ally = Unit(3, UNIT_KIND_PLAYER, 1030, 0);
    smUNIT& summoned = Unit(4, UNIT_KIND_MONSTER, 1020, 0);
    summoned.smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    Press(VK_CONTROL);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &summoned);
    EXPECT_EQ(TargetSkillHand, 2);
    Release(VK_CONTROL);
    KeyStep();
    summoned.inUse = 0;
    Forget();
    Press(VK_CONTROL);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &ally);
    Release(VK_CONTROL);
    KeyStep();

    heal.dwCode = 0x01010001; // not a friendly skill: the nearest monster
    Forget();
    Press(VK_CONTROL);
    KeyStep();
    EXPECT_EQ(lpHoverChar, &OtherUnits[2]);
    Release(VK_CONTROL);
}

// The world click's Space request acts as a press even while Space is held and latched.
TEST_F(KeyboardControlTest, TheClickRequestActsThroughTheHeldSpaceLatch) {
    smUNIT& monster = Unit(5, UNIT_KIND_MONSTER, 1020, 0);
    Press(VK_SPACE);
    KeyStep();
    ASSERT_EQ(lpHoverChar, &monster);
    Forget();
    KeyboardControl.spaceRequest = 1; // the chain's request: not a press
    KeyStep();
    EXPECT_EQ(lpHoverChar, nullptr);
    KeyboardControl.spaceRequest = 2;
    KeyStep();
    EXPECT_EQ(lpHoverChar, &monster);
    EXPECT_EQ(KeyboardControl.spaceRequest, 0);
    Release(VK_SPACE);
    KeyStep();
}

// While the player attacks, no arrow key counts: the key held is let go as if released.
TEST_F(KeyboardControlTest, ArrowKeysDoNotCountDuringAnAttack) {
    smMOTIONDEF attack{MOTION_STATE_ATTACK};
    Press(VK_RIGHT);
    KeyStep();
    ASSERT_EQ(KeyboardControl.currentKey, VK_RIGHT);
    player.motion = &attack;
    player.angleY = 3072;
    KeyStep();
    EXPECT_EQ(player.angleY, 3072);
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(KeyboardControl.currentKey, 0);
    EXPECT_EQ(KeyboardControl.previousKey, VK_RIGHT);
    Release(VK_RIGHT);
    player.motion = &stand;
}

// The world click goes in through the window with the pointer over the field.
TEST_F(KeyboardControlTest, AWorldClickSelectsTheHoveredUnitWithShiftHolding) {
    const auto click = [this] {
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 250));
        Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 250));
        Input(WM_LBUTTONUP, 0, MAKELPARAM(400, 250));
    };
    smUNIT& monster = Unit(5, UNIT_KIND_MONSTER, 1500, 0);
    lpHoverChar = &monster;
    Press(VK_SHIFT);
    click();
    EXPECT_EQ(lpTargetChar, &monster);
    EXPECT_EQ(bTargetAction, 1);
    EXPECT_EQ(TargetSkillHand, 1);
    EXPECT_EQ(bHoldAttack, 1);
    EndKeyStep(); // a step passes between the two clicks
    Release(VK_SHIFT);
    click();
    EXPECT_EQ(bHoldAttack, 0);

    lpHoverChar = nullptr;
    CameraAutoFollow = 1;
    click();
    EXPECT_EQ(lpTargetChar, nullptr) << "a click on nothing drops the pending action";
    EXPECT_EQ(bTargetAction, 0);
    EXPECT_EQ(CameraAutoFollow, 0);
    EXPECT_EQ(SelectHoveredTarget(), 0);
}

// A click during the skill motion of event 154 asks for the chain's next strike (the Space
// request 1, which only the motion's hit frame takes); other motions ask nothing.
TEST_F(KeyboardControlTest, AWorldClickDuringTheChainSkillRequestsItsNextStrike) {
    smMOTIONDEF skill{MOTION_STATE_SKILL};
    smMOTIONDEF attack{MOTION_STATE_ATTACK};
    const struct {
        smMOTIONDEF* motion;
        int event;
        int request;
    } cases[] = {{&skill, 154, 1}, {&skill, 153, 0}, {&attack, 154, 0}, {&stand, 154, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion->stateCode << " event " << c.event);
        KeyboardControl.spaceRequest = 0;
        player.motion = c.motion;
        player.motionEvent = c.event;
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 250));
        Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 250));
        Input(WM_LBUTTONUP, 0, MAKELPARAM(400, 250));
        EXPECT_EQ(KeyboardControl.spaceRequest, c.request);
    }
    KeyboardControl.spaceRequest = 0;
    player.motionEvent = 0;
    player.motion = &stand;
}

} // namespace
} // namespace shell_test
