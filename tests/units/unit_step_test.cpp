// The unit step beyond walking and playback: the own character's timers, death returns, revive,
// eat motion, pending heal and walk-one-step; a played-back unit's counters and attacks; the
// flight and impact of a projectile; the timed items' expired flags.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "effects/master/skill_effects.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "skills/running_skills.h"
#include "world/char_appearance.h"
#include "world/play_rules.h"
#include "messages/attack_messages.h"
#include "effects/master/effect_particles.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "support/effect_guards.h"
#include "units/own_step.h"
#include "units/player_skill_state.h"
#include "engine/fog_lights.h"
#include "unit_fixture.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace unit_step_test {

// The values index the motions array of MakeDef's definition, so 0 stays unused and MOTION_COUNT,
// 12, is the array's used length. A value also fixes the motion's frames: ATTACK is 4, so it runs
// from frame 400 to 410. The expected ticks in the tests rest on this numbering.
enum : int { STAND = 1, WALK, RUN, ATTACK, DIE, EAT, RESTART, CHEER, HIT, SKILL, VANISH, MOTION_COUNT };

// Builds the one model definition that the units of a test share. It differs between motions only
// in state code, frame range, repeat and the eat event, so a test can tell from a frame or an
// index which motion plays.
std::unique_ptr<smMODELDEF> MakeDef() {
    auto def = std::make_unique<smMODELDEF>();
    def->motionCount = MOTION_COUNT;
    // The order must follow the enum, as the loop below pairs the two by index. VANISH takes the
    // warp state, the one that makes a played-back unit leave.
    const int states[MOTION_COUNT] = {0,
                                      MOTION_STATE_STAND,
                                      MOTION_STATE_WALK,
                                      MOTION_STATE_RUN,
                                      MOTION_STATE_ATTACK,
                                      MOTION_STATE_DIE,
                                      MOTION_STATE_EAT,
                                      MOTION_STATE_RESTART,
                                      MOTION_STATE_CHEER,
                                      MOTION_STATE_HIT,
                                      MOTION_STATE_SKILL,
                                      MOTION_STATE_WARP};
    for (int i = 1; i < MOTION_COUNT; ++i) {
        def->motions[i].stateCode = states[i];
        def->motions[i].startFrame = i * 100;
        // Ten frames of 160 ticks. At the usual 80 ticks a step a motion ends after 20 steps,
        // which is why limits of 40 and 100 steps are ample in the tests below.
        def->motions[i].endFrame = i * 100 + 10; // 1600 ticks
        // STAND, WALK and RUN loop. The others end, and StepsUntilMotionChanges depends on that: a
        // looping motion would keep its index up to the limit.
        def->motions[i].repeat = i <= RUN;
    }
    // The event lies 800 ticks into the motion, halfway, so that both a fast and a slow step size
    // must cross it before the end.
    def->motions[EAT].eventFrame[0] = 5 * UNIT_TICKS_PER_FRAME;
    return def;
}

using unit_test::SavedBytes;

// The upper half marks the word as an advance and leaves the lower half for the number of ticks,
// as in PushRecord's "| 80". A word without this mark is taken as an absolute tick.
constexpr uint32_t FRAME_ADVANCE_WORD = 0xFFFF0000u; // a record's frame word that advances the frame

class UnitStepTest : public ::testing::Test {
  protected:
    // Each global is handed to Keep before its first write here, because Keep copies the bytes as
    // they are at the call. A test that changes further globals has to call Keep for them itself,
    // also before writing.
    void SetUp() override {
        Keep(GameClock);
        Keep(PlayerUnit);
        Keep(OwnStep);
        Keep(AttackLockSteps);
        Keep(QuitRequested);
        Keep(lpTargetChar);
        Keep(lpTargetItem);
        Keep(bTargetAction);
        Keep(bAutoAttack);
        Keep(TargetSkillHand);
        Keep(InventoryWindow::page1);
        Keep(InventoryWindow::page2);
        Keep(SiegeWindow::castle);
        InitSinCosTables();
        // The clock starts well above zero because tests set stamps in the past by subtraction.
        // The furthest is GameClock - 60001, which still gives 39999 instead of wrapping round.
        GameClock = 100000;
        OwnStep = {};
        AttackLockSteps = 0;
        lpTargetChar = nullptr;
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        std::memset(static_cast<void*>(InventoryWindow::page2), 0, sizeof InventoryWindow::page2);
        def_ = MakeDef();
        model_ = std::make_unique<smMODEL>();
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        other_ = MakeUnit(UNIT_CONTROL_NETWORK, 2);
        // The own character's step works through this global as well as through the unit, so it
        // must name the same object as own_. A test that replaces own_ has to set it again.
        PlayerUnit = own_.get();
    }
    // Takes the object by reference, so an array arrives whole and sizeof covers all its elements,
    // not a pointer. The bytes are copied raw: what a pointer inside them refers to is not saved.
    template <class T> void Keep(T& value) {
        saved_.push_back(std::make_unique<SavedBytes>(static_cast<void*>(&value), sizeof value));
    }
    // The unit gets plain pointers to the fixture's definition and model and owns neither, so
    // changes a test makes to def_ show in units that already exist. It starts alive and standing;
    // the controller decides whether it steps as the own character or plays back records.
    std::unique_ptr<smUNIT> MakeUnit(int controller, uint32_t id) {
        auto u = std::make_unique<smUNIT>();
        u->primaryDef = def_.get();
        u->bodyModel = model_.get();
        u->inUse = 1;
        u->serverId = id;
        u->controller = controller;
        u->smCharInfo.kind = UNIT_KIND_PLAYER;
        // The maximum of 200 is the base of later expectations: a death return brings back 100,
        // and a pending heal is held to 80.
        u->smCharInfo.life = u->smCharInfo.lifeMax = 200;
        u->smCharInfo.manaMax = u->smCharInfo.staminaMax = 100;
        u->SetMotionIndex(STAND, 0);
        return u;
    }
    // A fresh own character lying dead on the dying motion's first frame, with no death penalty
    // and no quit asked.
    void LayOwnCharacterDead() {
        // The assignment frees the former unit, so PlayerUnit would dangle without the next line.
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        PlayerUnit = own_.get();
        own_->SetMotionIndex(DIE, 0);
        own_->smCharInfo.life = 0;
        OwnStep = {};
        // Has to follow the reset of OwnStep, which would clear it again.
        OwnStep.noPenalty = 1;
        QuitRequested = 0;
    }
    // Steps the unit until its motion has ended once (at most limit steps).
    static int StepsUntilMotionChanges(smUNIT* u, int limit) {
        // The index is read before the first step, and the result is the number of Main calls up
        // to the change. A motion that starts over under the same index is not noticed; the result
        // is then -1, like that of a unit that stays put until the limit.
        const int index = u->motionIndex;
        for (int i = 1; i <= limit; ++i) {
            u->Main();
            if (u->motionIndex != index) return i;
        }
        return -1;
    }

    // Members are destroyed in reverse order of declaration: the units go first, then the model
    // and definition they point to, and the saved bytes last.
    std::vector<std::unique_ptr<SavedBytes>> saved_;
    std::unique_ptr<smMODELDEF> def_;
    std::unique_ptr<smMODEL> model_;
    std::unique_ptr<smUNIT> own_, other_;
};

// A move speed of 1 gives the unscaled walk of 250, and the status multiplies it by factor / 256
// in whole numbers. 250 x 200 / 256 is 195.3 and becomes 195; a factor of 0 or above 200 is
// replaced by 128, which halves the walk to 125.
TEST_F(UnitStepTest, TheSpeedStatusScalesTheWalkAndEndsByNegatingTheGlow) {
    struct Case {
        int steps, factor;
        int walkSpeed;
    };
    const Case cases[] = {
        {0, 64, 250},  // no status: the factor is not read
        {5, 64, 62},   // 250 x 64 / 256
        {5, 256, 125}, // out of 0..200 counts as 128
        {5, 0, 125},   // 0 counts as 128
        {5, 200, 195},
    };
    for (const Case& c : cases) {
        own_->smCharInfo.moveSpeed = 1;
        own_->speedStatusSteps = c.steps;
        own_->speedStatusFactor = c.factor;
        own_->movingFlag = 1;
        own_->Main();
        EXPECT_EQ(own_->walkSpeed, c.walkSpeed) << c.steps << " steps, factor " << c.factor;
    }
    // With one step left, this call is the one on which the status runs out: the glow of 30 turns
    // to -30 and the same step already moves it on to -29.
    own_->speedStatusSteps = 1;
    own_->glowCounter = 30;
    own_->Main();
    EXPECT_EQ(own_->speedStatusSteps, 0);
    EXPECT_EQ(own_->glowCounter, -29); // negated, then one step back toward 0
}

// The first step shows that a blocked walk alone is not given up. The one-step request is what
// ends it, and it is used up together with the moving flag.
TEST_F(UnitStepTest, AStepThatDoesNotMoveEndsAWalkOfOneStep) {
    // Without a stage the unit cannot move at all.
    own_->movingFlag = 1;
    own_->Main();
    EXPECT_EQ(own_->movingFlag, 1); // without the flag it keeps trying
    OwnStep.walkOneStep = 1;
    own_->Main();
    EXPECT_EQ(own_->movingFlag, 0);
    EXPECT_EQ(OwnStep.walkOneStep, 0);
    EXPECT_EQ(OwnStep.lastMoveTime, GameClock);
}

// Poison bites on the second, fourth and sixth of its six steps, 30 each, so the life falls from
// 100 to 10 in three bites.
TEST_F(UnitStepTest, PoisonTakesLifeEverySecondStepButNeverTheLast) {
    own_->poisonSteps = 6;
    own_->poisonValue = 30;
    own_->smCharInfo.life = 100;
    std::vector<int> lives;
    for (int i = 0; i < 6; ++i) {
        own_->Main();
        lives.push_back(own_->smCharInfo.life);
    }
    EXPECT_EQ(lives, (std::vector<int>{100, 70, 70, 40, 40, 10}));
    EXPECT_LT(own_->poisonCounter, 0); // the display fades once the poison ended
    own_->poisonSteps = 4;
    // The life is 10 by now, and a bite of 500 is cut so that 1 remains. Two steps are needed,
    // since the first of each pair takes nothing.
    own_->poisonValue = 500;
    own_->Main();
    own_->Main();
    EXPECT_EQ(own_->smCharInfo.life, 1);
}

// The motion's 20 steps are long over after 100. Without a chosen return the frame stays one step
// of 80 ticks short of the end, so the motion does not pass into another.
TEST_F(UnitStepTest, TheDeadOwnCharacterHoldsItsLastFrameUntilAReturnIsChosen) {
    own_->SetMotionIndex(DIE, 0);
    for (int i = 0; i < 100; ++i)
        own_->Main();
    EXPECT_EQ(own_->motionIndex, DIE);
    EXPECT_EQ(own_->frame, own_->motionEndTick - 80); // held on its last frame
}

// The return is carried out when the dying motion ends, not when the mode is set. An unrecognised
// get-up motion must not leave a living character in the dying pose, hence STAND in the third
// case.
TEST_F(UnitStepTest, DeathReturnModesReviveOrQuit) {
    struct Case {
        int mode;
        bool getUpMotion; // the model has one
        int motion, life, lock, quit;
    };
    const Case cases[] = {
        {DEATH_RETURN_IN_PLACE, true, RESTART, 100, 700, 0},
        {DEATH_RETURN_TOWN, true, RESTART, 100, 700, 0},
        {DEATH_RETURN_TOWN, false, STAND, 100, 700, 0}, // alive, so not left lying dead
        {DEATH_RETURN_QUIT, true, DIE, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getUpMotion ? "with a get-up motion" : "without a get-up motion");
        // Motions are looked up by state code, so a code of 0 takes the get-up motion out of the
        // definition without disturbing the indexes of the others.
        def_->motions[RESTART].stateCode = c.getUpMotion ? MOTION_STATE_RESTART : 0;
        LayOwnCharacterDead();
        // LayOwnCharacterDead leaves this counter alone, so the 700 of the case before would
        // otherwise hide a missing write or spoil the 0 expected for quitting.
        AttackLockSteps = 0;
        OwnStep.deathReturnMode = c.mode;
        const int fellX = own_->pX, fellZ = own_->pZ;
        // The result is not checked because the quit case stays in DIE and uses up the limit.
        // Forty steps are twice the dying motion.
        StepsUntilMotionChanges(own_.get(), 40);
        if (c.mode == DEATH_RETURN_IN_PLACE) {
            EXPECT_EQ(own_->pX, fellX) << "up again where he fell";
            EXPECT_EQ(own_->pZ, fellZ) << "up again where he fell";
        }
        EXPECT_EQ(own_->motionIndex, c.motion) << "mode " << c.mode;
        EXPECT_EQ(own_->smCharInfo.life, c.life) << "mode " << c.mode;
        EXPECT_EQ(AttackLockSteps, c.lock) << "mode " << c.mode;
        EXPECT_EQ(QuitRequested, c.quit) << "mode " << c.mode;
        // The mode goes back to none in each case, quitting included, so a choice cannot be
        // carried out a second time.
        EXPECT_EQ(OwnStep.deathReturnMode, DEATH_RETURN_NONE);
    }
    def_->motions[RESTART].stateCode = MOTION_STATE_RESTART;
}

// The dead player's way back is what he picked on the restart menu (or what the menu picked for
// him): nothing before a choice, and the choice carried out once.
TEST_F(UnitStepTest, TheRestartMenusChoiceIsTheWayBackTakenOnce) {
    // SetUp does not save this state, so the test has to do it before the first choice is written.
    Keep(MainBarState);
    struct Case {
        int choice;
        int motion, life, quit;
    };
    const Case cases[] = {
        {0, DIE, 0, 0},       // none made yet: he lies dead
        {1, RESTART, 100, 0}, // up again where he fell
        {3, DIE, 0, 1},       // the game ends
        {7, DIE, 0, 0},       // no such button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        LayOwnCharacterDead();
        // The choice is put where the menu leaves it, while deathReturnMode stays none: the step
        // itself must turn the number into a way back. Choice 1 ends like the return in place and
        // choice 3 like quitting.
        MainBarState.restartChoice = c.choice;
        StepsUntilMotionChanges(own_.get(), 40);
        EXPECT_EQ(own_->motionIndex, c.motion);
        EXPECT_EQ(own_->smCharInfo.life, c.life);
        EXPECT_EQ(QuitRequested, c.quit);
        // Even the unknown choice 7 is cleared, though it has no effect. Left standing, it would
        // be looked at again on later steps.
        EXPECT_EQ(MainBarState.restartChoice, 0) << "the choice is used up";
        EXPECT_EQ(OwnStep.deathReturnMode, DEATH_RETURN_NONE);
    }
}

TEST_F(UnitStepTest, TheReturnToTownStandsThePlayerOnOneOfTheTownsStartPoints) {
    Keep(FieldTable);
    Keep(FieldCount);
    Keep(PlayStagePair);
    // The field data is found relative to the working directory, so the change of directory must
    // come before InitFieldTable and last through the warp, which loads stages.
    unit_test::ScopedCwd in(unit_test::SampleGameDir());
    ASSERT_EQ(InitFieldTable(), 1);
    own_->SetMotionIndex(DIE, 0);
    own_->smCharInfo.life = 0;
    own_->smCharInfo.classCode = 1; // the first home town
    OwnStep = {};
    OwnStep.noPenalty = 1;
    OwnStep.deathReturnMode = DEATH_RETURN_TOWN;
    StepsUntilMotionChanges(own_.get(), 40);
    ASSERT_EQ(own_->motionIndex, RESTART);
    const sFIELD& town = FieldTable[GetHomeTownField(1)];
    ASSERT_GT(town.StartPointCount, 0);
    bool onAStart = false;
    // Start points are in whole units and positions in 1/256 of a unit, hence the factor. Both
    // coordinates must match the same point; x from one and z from another would not count.
    for (int i = 0; i < town.StartPointCount; ++i)
        onAStart |= own_->pX == town.StartPoint[i].x * 256 && own_->pZ == town.StartPoint[i].z * 256;
    EXPECT_TRUE(onAStart) << "at " << own_->pX << ", " << own_->pZ;
    // This has to run while PlayStagePair still refers to the loaded stages, that is, before the
    // fixture's saved bytes go back at the end of the test.
    CloseStagePair(); // the warp loaded the town's stages
}

// No return is chosen here, so only the count of steps spent dead can revive. The loop stops one
// step short to pin the limit: still dead after 699, up on the 700th if there is no penalty. This
// way gives a lock of 350 steps, half that of a chosen return.
TEST_F(UnitStepTest, LyingDeadFor700StepsRevivesOnlyWithoutPenaltyOrTheItemInACastle) {
    for (int noPenalty : {0, 1}) {
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        PlayerUnit = own_.get();
        own_->SetMotionIndex(DIE, 0);
        own_->smCharInfo.life = 0;
        own_->stageSlot = 0; // on a stage that has no field
        OwnStep.noPenalty = noPenalty;
        AttackLockSteps = 0;
        for (int i = 0; i < 699; ++i) {
            // A step that finds no stage drops the slot, so it must be set before each call, or
            // the unit would count as being off any stage from the second step on.
            own_->stageSlot = 0; // the step re-finds no stage here
            own_->Main();
        }
        EXPECT_EQ(own_->motionIndex, DIE);
        own_->stageSlot = 0;
        own_->Main();
        EXPECT_EQ(own_->motionIndex, noPenalty ? RESTART : DIE);
        EXPECT_EQ(AttackLockSteps, noPenalty ? 350 : 0);
    }
}

// The three cases differ only in the field type and in whether the item is there, so both
// conditions are shown to be needed. The penalty stays in force, as noPenalty is 0 from SetUp;
// otherwise 700 steps would revive without the item.
TEST_F(UnitStepTest, TheResurrectionItemInACastleFieldRevivesAndIsUsedUp) {
    Keep(PlayStagePair);
    Keep(EquipSlotTable);
    Keep(HeldItem);
    Keep(PlayerInfo);
    std::memset(static_cast<void*>(EquipSlotTable), 0, sizeof EquipSlotTable);
    HeldItem = {};
    struct Case {
        const char* name;
        int fieldType;
        bool carried;
        bool revives;
    };
    const Case cases[] = {
        {"the item in a castle field", FIELD_TYPE_CASTLE, true, true},
        {"no item in a castle field", FIELD_TYPE_CASTLE, false, false},
        {"the item in a town", FIELD_TYPE_TOWN, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        PlayerUnit = own_.get();
        // Points into the unit made two lines above, so it has to be set anew for each case along
        // with PlayerUnit.
        PlayerInfo = &own_->smCharInfo;
        sFIELD field{};
        field.FieldType = c.fieldType;
        PlayStagePair = {};
        // The pair holds the address of a field that lives for one case only. It is rebuilt in
        // each round before the unit is stepped.
        PlayStagePair.field[0] = &field;
        sITEM& slot = InventoryWindow::page1[3];
        slot = {};
        // The code is written below even when the item is not carried, so the in-use mark alone
        // decides whether the slot counts.
        slot.inUse = c.carried ? 1 : 0;
        slot.itemCode = slot.info.code = 0x080A0500;
        slot.info.serial = 77;
        slot.info.checksum = 99;
        own_->SetMotionIndex(DIE, 0);
        own_->smCharInfo.life = 0;
        for (int i = 0; i < 700; ++i) {
            own_->stageSlot = 0; // the step re-finds no stage here
            own_->Main();
        }
        EXPECT_EQ(own_->motionIndex, c.revives ? RESTART : DIE);
        // The slot should still be in use only in the town case: in the castle the item was spent,
        // and in the second case the slot was empty from the start.
        EXPECT_EQ(slot.inUse != 0, c.carried && !c.revives) << "used up only when it revived";
    }
}

// Three different limits are met at once. The life asks for 500 but gets at most 40 % of the
// maximum, 80; the mana would reach 110 and stops at 100; the stamina rises by its full 30, from
// 10 to 40.
TEST_F(UnitStepTest, APendingHealIsAppliedAtTheEndOfAMotionWithinTheMaxima) {
    own_->smCharInfo.life = 50;
    own_->smCharInfo.mana = 90;
    own_->smCharInfo.stamina = 10;
    // The order is pending mark, life, mana, stamina. The mark goes back to 0 once the heal has
    // been given, which keeps it from being repeated at the next motion's end.
    OwnStep.heal = {1, 500, 20, 30};
    own_->SetMotionIndex(ATTACK, 0);
    ASSERT_GT(StepsUntilMotionChanges(own_.get(), 100), 0);
    EXPECT_EQ(own_->smCharInfo.life, 50 + 80); // 40 % of 200
    EXPECT_EQ(own_->smCharInfo.mana, 100);
    EXPECT_EQ(own_->smCharInfo.stamina, 40);
    EXPECT_EQ(OwnStep.heal.pending, 0);
}

// The strike belongs to the end of the skill motion, so nothing is compared before the motion has
// changed.
TEST_F(UnitStepTest, AnAreaSkillStrikesAroundTheCharacterWhenItsMotionEnds) {
    Keep(OtherUnits[0]);
    Keep(AttackSerial);
    // The monster must sit in the OtherUnits table, where the area search finds it; the fixture's
    // own other_ is not in that table. At 50 units along x it is close enough to be struck.
    smUNIT& monster = OtherUnits[0];
    monster = smUNIT{};
    monster.inUse = 1;
    monster.serverId = 77;
    monster.smCharInfo.kind = UNIT_KIND_MONSTER;
    monster.smCharInfo.life = monster.smCharInfo.lifeMax = 10;
    monster.pX = 50 * 256;
    own_->SetMotionIndex(SKILL, 0);
    own_->motionEvent = 59;
    // The serial rises by one for an attack sent, whatever the number of targets. A strike that
    // found nobody, or one that was sent twice, would give another difference.
    const uint32_t serial = AttackSerial;
    ASSERT_GT(StepsUntilMotionChanges(own_.get(), 100), 0);
    EXPECT_EQ(AttackSerial, serial + 1) << "one area attack, with the monster in it";
    ReleaseAttackTargets();
}

TEST_F(UnitStepTest, TheEndOfAnActionOnTheSelectedTargetClearsIt) {
    // Selected with the left button held: an action pending, kept after each blow.
    lpTargetChar = other_.get();
    bTargetAction = bAutoAttack = TargetSkillHand = 1;
    own_->actionTarget = other_.get();
    // No projectile is under way, so nothing holds the target after the blow. With a state of 1
    // the unit would keep its target past the end of the motion.
    own_->projectileState = 0;
    own_->SetMotionIndex(ATTACK, 0);
    ASSERT_GT(StepsUntilMotionChanges(own_.get(), 100), 0);
    EXPECT_EQ(lpTargetChar, nullptr);
    EXPECT_EQ(bTargetAction, 0) << "no action stays pending on a target that is gone";
    EXPECT_EQ(bAutoAttack, 0);
    EXPECT_EQ(TargetSkillHand, 0);
    EXPECT_EQ(own_->motionIndex, STAND);
}

// The first four slots cover the conditions: two timed codes, a timed code in an empty slot, and
// an item that is not timed. Only the first two may be written.
TEST_F(UnitStepTest, TimedItemsOfTheFirstPageGetTheirExpiredFlag) {
    struct Case {
        uint32_t code;
        int inUse;
        int marked; // the flag was written (it starts at 7)
    };
    const Case cases[] = {{0x01014300, 1, 1}, {0x02056400, 1, 1}, {0x01014300, 0, 0}, {0x01010100, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        InventoryWindow::page1[i].inUse = cases[i].inUse;
        InventoryWindow::page1[i].info.code = cases[i].code;
        // The flag may be written as 0 or as 1, so 7 serves as a mark that shows whether it was
        // written at all.
        OwnStep.timedItemExpired[i] = 7;
    }
    own_->Main();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OwnStep.timedItemExpired[i] != 7, cases[i].marked == 1) << std::hex << cases[i].code;

    // The whole list of timed codes, and codes next to them that are not timed.
    const uint32_t timed[] = {0x01014300, 0x01014400, 0x01014500, 0x01024300, 0x01024400, 0x01024500,
                              0x01034300, 0x01034400, 0x01034500, 0x01044300, 0x01044400, 0x01044500,
                              0x01054300, 0x01054400, 0x01054500, 0x01064300, 0x01064400, 0x01064500,
                              0x01074400, 0x01074500, 0x01074600, 0x02016200, 0x02016300, 0x02016400,
                              0x02056200, 0x02056300, 0x02056400};
    // These codes lie just below and just above the timed runs. The runs are not alike: 0x01064300
    // is timed but 0x01074300 is not, since that row starts and ends one step higher, so a check
    // by a common range would fail here.
    const uint32_t untimed[] = {0x01014200, 0x01014600, 0x01074300, 0x01074700,
                                0x02016100, 0x02016500, 0x02056500};
    // The slot number runs on from one list to the next: 27 timed items, then 7 untimed ones, 34
    // slots in all. The checks below walk the lists in the same order to meet the same slots.
    int slot = 0;
    for (uint32_t code : timed) {
        InventoryWindow::page1[slot].inUse = 1;
        InventoryWindow::page1[slot].info.code = code;
        OwnStep.timedItemExpired[slot++] = 7;
    }
    for (uint32_t code : untimed) {
        InventoryWindow::page1[slot].inUse = 1;
        InventoryWindow::page1[slot].info.code = code;
        OwnStep.timedItemExpired[slot++] = 7;
    }
    own_->Main();
    slot = 0;
    for (uint32_t code : timed)
        EXPECT_NE(OwnStep.timedItemExpired[slot++], 7) << std::hex << code;
    for (uint32_t code : untimed)
        EXPECT_EQ(OwnStep.timedItemExpired[slot++], 7) << std::hex << code;
}

// Appends a record of the motion at the unit's place, as a stream brings them.
void PushRecord(smUNIT* u, int motionIndex) {
    // The write index only grows, and the mask brings it into the ring, which works because the
    // ring size is a power of two. Nothing checks for a full ring, so a test has to play records
    // about as fast as it adds them.
    smUNIT_RING_RECORD& r = u->ring[static_cast<uint32_t>(u->ringWriteIndex) & (UNIT_RING_SIZE - 1)];
    r = {};
    r.x = u->pX;
    r.y = u->pY;
    r.z = u->pZ;
    r.motionIndex = static_cast<int16_t>(motionIndex);
    // Advances the playing motion by 80 ticks, the usual step. A test that needs an absolute frame
    // overwrites this word after the call.
    r.frameWord = FRAME_ADVANCE_WORD | 80;
    // Stands for no event; 0 would not do as the empty value here.
    r.eventCode = -1;
    // Raised last, as a unit has records to play while its read index is behind this one.
    ++u->ringWriteIndex;
}

// A received segment starts and ends with an absolute frame word of the motion it plays: the
// motion goes on (its counts kept) unless the record names another one.
TEST_F(UnitStepTest, AnAbsoluteFrameOfThePlayingMotionKeepsItsCounts) {
    // The counts start at 2 and 5. If the record names the playing motion, the step only adds
    // itself, giving 2 and 6; if it names another, both are cleared first and the step makes it 0
    // and 1.
    const struct {
        const char* name;
        int recordMotion;
        int hitCount, stepCounter; // after the step, from 2 and 5
    } cases[] = {
        {"the same motion", ATTACK, 2, 6},
        {"another motion", SKILL, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other_->SetMotionIndex(ATTACK, 0);
        // The last state must agree with the motion set by hand, or the step would see a change of
        // motion that the record did not bring.
        other_->lastMotionState = MOTION_STATE_ATTACK;
        other_->strikeDone = 1;
        other_->motionHitCount = 2;
        other_->motionStepCounter = 5;
        // Drops whatever the case before left unplayed, so the record pushed next is the one this
        // step takes.
        other_->ringIndex = other_->ringWriteIndex;
        PushRecord(other_.get(), c.recordMotion);
        smUNIT_RING_RECORD& r =
            other_->ring[static_cast<uint32_t>(other_->ringWriteIndex - 1) & (UNIT_RING_SIZE - 1)];
        // Three frames into the motion. For SKILL this is 1000 x 160 + 480 = 160480, more than 16
        // bits hold, so an absolute word needs its upper half too and is told apart from an
        // advance only by that half not being 0xFFFF.
        const int tick = def_->motions[c.recordMotion].startFrame * UNIT_TICKS_PER_FRAME + 480;
        r.frameWord = static_cast<uint32_t>(tick);
        ASSERT_EQ(other_->Main(), 1);
        EXPECT_EQ(other_->motionIndex, c.recordMotion);
        EXPECT_EQ(other_->frame, tick);
        EXPECT_EQ(other_->motionHitCount, c.hitCount);
        EXPECT_EQ(other_->motionStepCounter, c.stepCounter);
    }
}

// A played-back unit whose vanish motion ends leaves the table, whether or not records are left
// to play; one that dies holds its last frame and stays.
TEST_F(UnitStepTest, APlayedBackUnitLeavesWhenItsVanishEnds) {
    const struct {
        const char* name;
        int motion;
        bool records;
        bool leaves;
    } cases[] = {
        {"vanish, nothing to play", VANISH, false, true},
        {"vanish, playing its records", VANISH, true, true},
        {"dying, nothing to play", DIE, false, false},
        {"dying, playing its records", DIE, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit that left the table has lost its model and its in-use mark, so each case needs a
        // new one.
        other_ = MakeUnit(UNIT_CONTROL_NETWORK, 2);
        other_->SetMotionIndex(c.motion, 0);
        other_->lastMotionState = other_->motion->stateCode;
        // Only 40 ticks are left, less than one step, so the single call below is bound to reach
        // the end with or without records.
        other_->frame = other_->motionEndTick - 40;
        if (c.records) PushRecord(other_.get(), c.motion); // the motion goes on: advance 80
        other_->Main();
        EXPECT_EQ(other_->inUse, c.leaves ? 0 : 1);
        // Leaving clears the unit, and the model pointer shows it. The model itself belongs to the
        // fixture and must outlive this.
        EXPECT_EQ(other_->bodyModel == nullptr, c.leaves);
    }
}

// Fighting adds 2 a step and would reach 120 in 60 steps, so 100 shows the upper limit. Cooling
// takes 1 a step: ten steps standing leave 90.
TEST_F(UnitStepTest, ARagingMonsterHeatsUpWhileFightingAndCoolsOtherwise) {
    other_->smCharInfo.kind = UNIT_KIND_MONSTER;
    other_->smCharInfo.monsterCode = 0x1030;
    other_->SetMotionIndex(ATTACK, 0);
    other_->lastMotionState = MOTION_STATE_ATTACK;
    for (int i = 0; i < 60; ++i) {
        // One record for each step is needed because a unit with nothing to play leaves its rage
        // as it is.
        PushRecord(other_.get(), ATTACK);
        other_->Main();
    }
    EXPECT_EQ(other_->rageCounter[0], 100);
    other_->SetMotionIndex(STAND, 0);
    for (int i = 0; i < 10; ++i) {
        PushRecord(other_.get(), STAND);
        other_->Main();
    }
    EXPECT_EQ(other_->rageCounter[0], 90);
}

// Rage follows the motion: 50 goes to 52 in an attack and to 49 when standing. The glow rises from
// 10 to 11 in either. Without a record both keep their value, whatever the motion.
TEST_F(UnitStepTest, RageAndGlowOfAPlayedBackUnitMoveOnlyWhileItHasRecordsToPlay) {
    other_->smCharInfo.kind = UNIT_KIND_MONSTER;
    other_->smCharInfo.monsterCode = 0x1030;
    struct Case {
        int motion;
        bool records;
        int rage, glow; // after one step from rage 50, glow 10
    };
    const Case cases[] = {
        {ATTACK, true, 52, 11},
        {STAND, true, 49, 11},
        {ATTACK, false, 50, 10},
        {STAND, false, 50, 10},
    };
    for (const Case& c : cases) {
        other_->SetMotionIndex(c.motion, 0);
        other_->lastMotionState = other_->motion->stateCode;
        other_->ringIndex = other_->ringWriteIndex;
        if (c.records) PushRecord(other_.get(), c.motion);
        other_->rageCounter[0] = 50;
        other_->glowCounter = 10;
        other_->Main();
        EXPECT_EQ(other_->rageCounter[0], c.rage) << c.motion << " records " << c.records;
        EXPECT_EQ(other_->glowCounter, c.glow) << c.motion << " records " << c.records;
    }
}

// The top byte counts only if the unit has a second definition, as the last case shows. The
// repeated 1 in the middle checks that a unit already on the second definition stays there, and
// the 0 after it that it comes back.
TEST_F(UnitStepTest, ARecordsSecondaryFlagPicksTheDefinitionOfItsMotion) {
    const std::unique_ptr<smMODELDEF> secondaryDef = MakeDef();
    other_->secondaryDef = secondaryDef.get();
    struct Case {
        int hasSecondary;
        uint32_t topByte;
        bool secondary; // the motion is taken from the second definition
    };
    const Case cases[] = {{1, 0, false}, {1, 1, true}, {1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        other_->hasSecondary = c.hasSecondary;
        PushRecord(other_.get(), WALK);
        smUNIT_RING_RECORD& r =
            other_->ring[static_cast<uint32_t>(other_->ringWriteIndex - 1) & (UNIT_RING_SIZE - 1)];
        // The tick, 2 x 100 x 160 + 160 = 32160, lies far below the top byte, so the two can share
        // the word without touching.
        r.frameWord = c.topByte << 24 | static_cast<uint32_t>(WALK * 100 * UNIT_TICKS_PER_FRAME + 160);
        other_->Main();
        const smMODELDEF* def = c.secondary ? secondaryDef.get() : def_.get();
        // Both definitions hold equal values, so only the address of the motion tells which one it
        // came from.
        EXPECT_EQ(other_->motion, &def->motions[WALK]) << c.hasSecondary << " " << c.topByte;
        EXPECT_EQ(other_->secondaryActive, c.secondary ? 1 : 0);
    }
    // The second definition ends with this test body while other_ lives on in the fixture, so the
    // pointer must not stay behind. The connection pointer in the next test is cleared for the
    // same reason.
    other_->secondaryDef = nullptr;
}

// The interval must be exceeded, not just reached: with an interval of 100, a send 100 ago still
// counts as recent and one 200 ago does not. Without a connection nothing is due, however long ago
// the last send was.
TEST_F(UnitStepTest, AnIdleRelayedUnitIsSentAgainOnceItsSendIntervalHasPassed) {
    int connection = 0; // only its presence counts
    struct Case {
        bool connected;
        uint32_t sinceSend;
        int sentAfter;
    };
    const Case cases[] = {{true, 200, 0}, {true, 100, 1}, {true, 50, 1}, {false, 200, 1}};
    for (const Case& c : cases) {
        other_->streamConnection = c.connected ? &connection : nullptr;
        other_->sendInterval = 100;
        other_->lastSendTime = GameClock - c.sinceSend;
        other_->streamSent = 1;
        other_->ringIndex = other_->ringWriteIndex; // nothing to play
        other_->Main();
        EXPECT_EQ(other_->streamSent, c.sentAfter) << c.connected << " " << c.sinceSend;
        // When the unit is due, the stamp is set 16 before the present clock rather than to it;
        // otherwise it keeps its old value.
        EXPECT_EQ(other_->lastSendTime, c.sentAfter ? GameClock - c.sinceSend : GameClock - 16)
            << c.connected << " " << c.sinceSend;
    }
    other_->streamConnection = nullptr;
}

// Standing and running get the same records apart from the motion, so the motion alone explains
// the difference: none in ten steps standing, five in ten steps running.
TEST_F(UnitStepTest, TheVanishingMonsterShedsAYellowSparkEverySecondStepWhileItRuns) {
    testing_support::ScopedLiveEffects effects; // the particle pool among them
    other_->smCharInfo.kind = UNIT_KIND_MONSTER;
    other_->smCharInfo.monsterCode = 0x11E0;
    other_->pX = 40 * 256;
    other_->pY = 10 * 256;
    auto sparks = [] {
        int n = 0;
        for (const EffectParticleRecord& p : EffectParticle)
            n += p.InUse && p.Code == PARTICLE_YELLOW_SPARK;
        return n;
    };
    for (int index : {STAND, RUN}) {
        // The pool is not emptied between the two motions, so only the increase counts. This also
        // needs the sparks to last through the ten steps.
        const int before = sparks();
        for (int i = 0; i < 10; ++i) {
            // A record of the motion at the unit's place each step, as the stream brings them.
            smUNIT_RING_RECORD& r =
                other_->ring[static_cast<uint32_t>(other_->ringWriteIndex) & (UNIT_RING_SIZE - 1)];
            r = {};
            r.x = other_->pX;
            r.y = other_->pY;
            r.motionIndex = static_cast<int16_t>(index);
            // An absolute word for the motion's first frame, the same in each step, so the unit
            // stays at that frame and does not run into the motion's end.
            r.frameWord = static_cast<uint32_t>(index * 100 * UNIT_TICKS_PER_FRAME);
            r.eventCode = -1;
            ++other_->ringWriteIndex;
            other_->Main();
        }
        EXPECT_EQ(sparks() - before, index == RUN ? 5 : 0) << index;
    }
    for (const EffectParticleRecord& p : EffectParticle) {
        if (!p.InUse) continue;
        // 30 units up and up to 24 to either side, spread as every spark is.
        EXPECT_GE(p.Face.y, other_->pY + 30 * 256);
        EXPECT_LT(p.Face.y, other_->pY + 30 * 256 + 1000);
        EXPECT_GE(p.Face.x, other_->pX - 24 * 256 - 1000);
        EXPECT_LE(p.Face.x, other_->pX + 24 * 256);
    }
}

// The shown life moves by one a step toward the real one, 97 to 98 here. The clan stamp is one
// millisecond past the minute, so the first step asks again and sets it to the present clock.
TEST_F(UnitStepTest, APlayedBackUnitSmoothsItsLifeAndLooksUpItsClanMarkOncePerMinute) {
    other_->smCharInfo.life = 100;
    other_->smoothedLife = 97;
    other_->smCharInfo.clanCode = 1234;
    other_->clanMarkLookupTime = GameClock - 60001;
    other_->Main();
    EXPECT_EQ(other_->smoothedLife, 98);
    EXPECT_EQ(other_->clanMarkLookupTime, GameClock);
    // After one more second the stamp must still be the old one; a lookup on each step would have
    // moved it to the present clock.
    GameClock += 1000;
    other_->Main();
    EXPECT_EQ(other_->clanMarkLookupTime, GameClock - 1000); // not asked again within the minute
}

// The flight covers 8 units a step toward a target 80 units off. After two steps 64 are left and
// it flies on; the third leaves 56, which is within reach, so it strikes, goes to state 2 and uses
// up the pending value.
TEST_F(UnitStepTest, AProjectileFliesToItsTargetThenLingersEightSteps) {
    other_->pX = 0;
    other_->pZ = 80 * 256;
    own_->actionTarget = other_.get();
    own_->projectileState = 1;
    own_->projectileAge = 0;
    own_->projectileX = own_->projectileY = own_->projectileZ = 0;
    own_->projectileAngles[0] = 0;
    own_->projectileAngles[1] = 0; // toward +z
    own_->criticalValue = 0;
    own_->pendingImpactValue = 5;
    own_->StepProjectile();
    EXPECT_EQ(own_->projectileState, 1);
    EXPECT_EQ(own_->projectileZ, 8 * 256);
    own_->StepProjectile(); // 16 units on: 64 short of the target, not within reach
    EXPECT_EQ(own_->projectileState, 1);
    own_->StepProjectile();
    EXPECT_EQ(own_->projectileState, 2);
    EXPECT_EQ(own_->pendingImpactValue, 0);
    int steps = 0;
    // The step limit only keeps a projectile that does not end from hanging the test. The impact
    // step is the first of the eight, so seven more are counted here.
    while (own_->projectileState && steps < 20) {
        own_->StepProjectile();
        ++steps;
    }
    EXPECT_EQ(steps, 7);

    // A negative critical value never hits: the flight ends after 121 steps.
    own_->projectileState = 1;
    // The age carries over from the flight before and is what ends a flight without a hit, so it
    // must start from 0 for the count of 121 to hold.
    own_->projectileAge = 0;
    own_->projectileZ = 0;
    own_->criticalValue = -1;
    steps = 0;
    while (own_->projectileState && steps < 200) {
        own_->StepProjectile();
        ++steps;
    }
    EXPECT_EQ(steps, 121);
}

// A player's projectile carries the glow of the weapon in hand: each step a light of the weapon's
// glow colour at the point, of strength 255 and gone by the next step; a monster's shows none.
TEST_F(UnitStepTest, APlayersProjectileShowsItsWeaponsGlowEachStep) {
    Keep(FadingLights);
    struct Case {
        const char* what;
        int kind, savedKind;
        bool glows;
    } cases[] = {
        {"a player", UNIT_KIND_PLAYER, 0, true},
        {"a player shown as a monster", UNIT_KIND_MONSTER, UNIT_KIND_PLAYER, true},
        {"a monster", UNIT_KIND_MONSTER, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lights of the case before would be counted as well, since the loop below counts active
        // entries in the whole table.
        std::memset(static_cast<void*>(FadingLights), 0, sizeof FadingLights);
        own_->smCharInfo.kind = c.kind;
        // A player who looks like a monster has the monster kind in smCharInfo and his own kind
        // here. The second case glows because either of the two may say player.
        own_->savedKind = c.savedKind;
        own_->weaponCode = 0x01060100; // a bow, held in the left hand
        own_->leftHand.itemCode = 0x01060100;
        // The first four values are the light's red, green, blue and alpha, in the order checked
        // below.
        const int32_t glow[5] = {30, 60, 90, 20, 0};
        std::memcpy(own_->leftHand.glow, glow, sizeof glow);
        // Were the glow taken from the wrong hand, the red value would come out as 255 instead of
        // 30.
        own_->rightHand.glow[0] = 255; // not the weapon in hand
        own_->actionTarget = nullptr;
        own_->projectileState = 1;
        own_->projectileAge = 0;
        own_->projectileX = own_->projectileY = own_->projectileZ = 0;
        own_->projectileAngles[0] = own_->projectileAngles[1] = 0; // toward +z
        for (int step = 1; step <= 3; ++step) {
            own_->StepProjectile();
            int lights = 0;
            const smFADELIGHT* last = nullptr;
            for (const smFADELIGHT& l : FadingLights)
                if (l.active) {
                    ++lights;
                    // The projectile moves along z in each step, so z tells this step's light from
                    // those of the steps before, which are still in the table.
                    if (l.z == own_->projectileZ) last = &l;
                }
            // The lights add up to 1, 2 and 3 because nothing fades them while only StepProjectile
            // runs.
            ASSERT_EQ(lights, c.glows ? step : 0) << "step " << step;
            if (!c.glows) continue;
            ASSERT_NE(last, nullptr) << "a light at the point of step " << step;
            EXPECT_EQ(last->x, own_->projectileX);
            EXPECT_EQ(last->y, own_->projectileY);
            EXPECT_EQ(last->r, 30);
            EXPECT_EQ(last->g, 60);
            EXPECT_EQ(last->b, 90);
            EXPECT_EQ(last->a, 20);
            EXPECT_EQ(last->strength, 255);
            // The fade of 1500 is larger than the strength of 255, so a single call of
            // StepFadingLights puts the light out.
            EXPECT_EQ(last->fadeStep, 1500);
        }
        StepFadingLights();
        for (const smFADELIGHT& l : FadingLights)
            EXPECT_EQ(l.active, 0) << "each glow lasts its step";
        own_->projectileState = 0;
    }
    own_->smCharInfo.kind = UNIT_KIND_PLAYER;
    own_->savedKind = 0;
}

// The two bonus timers restart the running-skill timer's stamp as they run out, when it is kept.
TEST_F(UnitStepTest, TheBonusTimersRunningOutRestartTheKeptTimerStamp) {
    Keep(PlayerSkillState);
    struct Case {
        int timer;     // which bonus timer runs
        int steps;     // its steps left
        uint32_t kept; // the stamp before, 0 not kept
        bool restarted;
    } cases[] = {
        {0, 3, 500, true}, {1, 3, 500, true}, {0, 3, 0, false}, {1, 5, 500, false}, {0, 0, 500, false},
    };
    // Three steps are run in each case. A timer of 3 runs out on the last of them, one of 5 still
    // has two left, and one that was 0 from the start has nothing to run out. A stamp of 0 means
    // that none is kept and must stay 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "timer " << c.timer << ", " << c.steps << " steps, stamp " << c.kept);
        own_->bonusTimers[0] = own_->bonusTimers[1] = 0;
        own_->bonusTimers[c.timer] = c.steps;
        PlayerSkillState.runningTimerStamp = c.kept;
        GameClock = 100000;
        for (int i = 0; i < 3; ++i) {
            // The clock moves before each step, so the stamp also tells when it was set: only a
            // restart on the third step gives 100042.
            GameClock += 14;
            own_->Main();
        }
        EXPECT_EQ(PlayerSkillState.runningTimerStamp, c.restarted ? GameClock : c.kept);
    }
}

// The pending attack is the fallback for an attack that ended before its strike was played. A
// strike already done must not be applied twice, and leaving a walk has nothing to apply.
TEST_F(UnitStepTest, APlayedBackAttackEndingAppliesItsPendingAttackUnlessItsStrikeWasDone) {
    struct Case {
        int previous, strikeDone;
        int applied;
    };
    const Case cases[] = {{ATTACK, 0, 1}, {ATTACK, 1, 0}, {WALK, 0, 0}};
    for (const Case& c : cases) {
        other_ = MakeUnit(UNIT_CONTROL_NETWORK, 2);
        other_->SetMotionIndex(c.previous, 0);
        other_->lastMotionState = other_->motion->stateCode;
        other_->strikeDone = c.strikeDone;
        // Any code other than 0 will do: it goes to 0 once the attack is applied and stays 77 if
        // it is not.
        other_->pendingAttack.head.code = 77;
        smUNIT_RING_RECORD& r = other_->ring[0];
        r = {};
        r.motionIndex = STAND;
        r.frameWord = static_cast<uint32_t>(STAND * 100 * UNIT_TICKS_PER_FRAME);
        r.eventCode = -1;
        // Exactly one record is left to play, the one that takes the unit out of its motion and
        // into STAND.
        other_->ringIndex = 0;
        other_->ringWriteIndex = 1;
        other_->Main();
        EXPECT_EQ(other_->motionIndex, STAND);
        EXPECT_EQ(other_->pendingAttack.head.code == 0, c.applied == 1)
            << "from " << c.previous << " done " << c.strikeDone;
        EXPECT_EQ(other_->strikeDone, 0);
    }
}

TEST_F(UnitStepTest, LeavingAPlayedBackAttackRunsTheNewMotionsHitFrameOnceMore) {
    // The records may skip a hit frame; a unit leaving an attack or skill whose new motion has a
    // hit frame runs it once more, which drops the delayed attack.
    struct Case {
        int previous, next, nextHasHit, strikeDone;
        bool dropsDelayedAttack;
    };
    const Case cases[] = {
        {ATTACK, SKILL, 1, 0, true},  {SKILL, ATTACK, 1, 0, true}, {ATTACK, SKILL, 0, 0, false},
        {ATTACK, SKILL, 1, 1, false}, {WALK, SKILL, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Both motions get or lose the hit frame together. It lies 800 ticks in, while the record
        // puts the unit on the first frame, so the step does not reach it by playing on.
        def_->motions[SKILL].eventFrame[0] = def_->motions[ATTACK].eventFrame[0] =
            c.nextHasHit ? 5 * UNIT_TICKS_PER_FRAME : 0;
        other_ = MakeUnit(UNIT_CONTROL_NETWORK, 2);
        other_->SetMotionIndex(c.previous, 0);
        other_->lastMotionState = other_->motion->stateCode;
        other_->strikeDone = c.strikeDone;
        // Lies a minute ahead, so the delayed attack cannot fall due in this step. A 0 afterwards
        // therefore means that the hit frame dropped it.
        other_->delayedAttackTime = GameClock + 60000;
        smUNIT_RING_RECORD& r = other_->ring[0];
        r = {};
        r.motionIndex = static_cast<decltype(r.motionIndex)>(c.next);
        r.frameWord = static_cast<uint32_t>(c.next * 100 * UNIT_TICKS_PER_FRAME);
        r.eventCode = -1;
        other_->ringIndex = 0;
        other_->ringWriteIndex = 1;
        other_->Main();
        EXPECT_EQ(other_->motionIndex, c.next);
        EXPECT_EQ(other_->delayedAttackTime == 0, c.dropsDelayedAttack)
            << c.previous << " -> " << c.next << " hit " << c.nextHasHit << " done " << c.strikeDone;
        EXPECT_EQ(other_->strikeDone, 0);
    }
}

// A worn item at an equipment position (1..16) of the first page's slot 50 + position.
void Wear(int position, uint32_t code, uint32_t created = 0) {
    // Position 10 gives slot 60 of the page, row 9 of the equipment table and an item index of 61.
    // The index counts from one, which leaves 0 for a position with nothing on it, so clearing the
    // table with zeros takes everything off.
    sITEM& item = InventoryWindow::page1[50 + position];
    item = {};
    item.inUse = 1;
    item.info.code = code;
    item.info.createdTime = created;
    EquipSlotTable[position - 1].itemIndex = 50 + position + 1;
}

// A walk is 250 plus 10 for each index. Normally the index is the move speed less one, held to
// 0..8: 12 gives 330. Running speed boots or the speed skill use the move speed itself, so 12
// gives 370. Expired speed boots slow the walk to 260 even if the skill runs.
TEST_F(UnitStepTest, SpeedBootsAndTheSpeedSkillWalkByTheMoveSpeedItself) {
    Keep(EquipSlotTable);
    Keep(RunningSkillList);
    Keep(ServerClockTime);
    Keep(ServerClockTick);
    ServerClockTime = 10000000;
    // Tying the server time to the present clock leaves no time passed between them, so the age of
    // the boots is exactly 100 or 7200 seconds.
    ServerClockTick = GameClock;
    const uint32_t fresh = ServerClockTime - 100, old = ServerClockTime - 7200; // the boots last an hour
    struct Case {
        const char* name;
        uint32_t boots, created;
        bool skill;
        int moveSpeed, walkSpeed;
    };
    const Case cases[] = {
        {"plain: the index is the speed less one", 0, 0, false, 3, 270},
        {"plain: at most index 8", 0, 0, false, 12, 330},
        {"plain: at least index 0", 0, 0, false, -4, 250},
        {"plain boots", 0x02020100, fresh, false, 12, 330},
        {"speed boots", 0x02023200, fresh, false, 12, 370},
        {"speed boots, another code", 0x02024200, fresh, false, 10, 350},
        {"expired speed boots", 0x02023200, old, false, 12, 260},
        {"the speed skill", 0, 0, true, 12, 370},
        {"the speed skill with expired speed boots", 0x02023200, old, true, 12, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boots and skill of one case would otherwise carry over into the next. The old item stays
        // on the page, but without an entry in this table it is not worn.
        std::memset(static_cast<void*>(EquipSlotTable), 0, sizeof EquipSlotTable);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        if (c.boots) Wear(10, c.boots, c.created);
        if (c.skill) {
            RunningSkillList[0].nInUse = 1;
            RunningSkillList[0].dwCode = 0x06100001;
        }
        own_->smCharInfo.moveSpeed = c.moveSpeed;
        own_->movingFlag = 1;
        own_->Main();
        EXPECT_EQ(own_->walkSpeed, c.walkSpeed);
    }
}

// The factor is 256 for normal speed plus the skill's percentage of 256, cut to a whole number: 10
// % is 25.6 and gives 281, 9 % is 23.04 and gives 279. The wrong class or the wrong weapon leaves
// it at 256.
TEST_F(UnitStepTest, RunningSpeedSkillsOfTheClassAndWeaponRaiseTheAttackSpeed) {
    Keep(RunningSkillList);
    struct Case {
        const char* name;
        uint32_t skill;
        int level, classCode, weapon, factor;
    };
    const Case cases[] = {
        {"no skill", 0, 0, 1, 0x01010100, 256},
        {"Swift Axe of a Fighter, level 5: 10 %", 0x02040003, 5, 1, 0x01010100, 281},
        {"Swift Axe on a Mechanician", 0x02040003, 5, 2, 0x01010100, 256},
        {"Hyper Sonic with an axe, level 3: 9 %", 0x01100002, 3, 2, 0x01010100, 279},
        {"Hyper Sonic with a weapon it is not made for", 0x01100002, 3, 2, 0x01040100, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        if (c.skill) {
            // The skill stands in the fourth slot with empty ones before it, so the search must go
            // on past unused entries.
            RunningSkillList[3].nInUse = 1;
            RunningSkillList[3].dwCode = c.skill;
            RunningSkillList[3].nLevel = c.level;
        }
        own_->smCharInfo.classCode = c.classCode;
        own_->smCharInfo.attackSpeed = 6;
        own_->weaponCode = c.weapon;
        own_->SetMotionIndex(ATTACK, 0);
        ASSERT_GT(StepsUntilMotionChanges(own_.get(), 100), 0);
        EXPECT_EQ(own_->attackSpeedFactor, c.factor);
    }
}

// Takes both the class and the staff: 80 - 16 = 64 for class 8 with it, and 80 if either is
// different.
TEST_F(UnitStepTest, APriestessSwingsTheSlowStaffSixteenSlower) {
    Keep(ItemDefTable[5]);
    ItemDefTable[5].itemCode = 0x01040400;
    struct Case {
        int classCode, weaponRow, frameSpeed;
    };
    const Case cases[] = {{8, 5, 64}, {7, 5, 80}, {8, -1, 80}};
    for (const Case& c : cases) {
        // The motion names its weapon by the row in ItemDefTable, so row 5 leads to the staff's
        // code set above. With a count of 0 the list is not to be read, whatever stands in its
        // first entry.
        def_->motions[ATTACK].weaponCount = c.weaponRow < 0 ? 0 : 1;
        def_->motions[ATTACK].weapons[0] = static_cast<uint16_t>(c.weaponRow < 0 ? 0 : c.weaponRow);
        own_->smCharInfo.classCode = c.classCode;
        // A factor of 256 changes nothing, so the frame speed shows the class and staff rule
        // alone.
        own_->attackSpeedFactor = 256;
        own_->SetMotionIndex(ATTACK, 0);
        own_->Main();
        EXPECT_EQ(own_->frameSpeed, c.frameSpeed) << "class " << c.classCode << " row " << c.weaponRow;
    }
    def_->motions[ATTACK].weaponCount = 0;
}

// The request is used up by the step that serves it, and each one flips the set: 0 to 1, back to
// 0, and to 1 again.
TEST_F(UnitStepTest, TheShownSetSwapsBetweenBodyAndCostume) {
    Keep(EquipSlotTable);
    Keep(PlayerArmourIndex);
    Keep(PlayerArmourColumn);
    Keep(PlayerArmourFamily);
    std::memset(static_cast<void*>(EquipSlotTable), 0, sizeof EquipSlotTable);
    struct Case {
        int set;         // the set shown after the swap
        int armourIndex; // -2: nothing worn there, the body model cleared
    };
    for (const Case& c : {Case{1, -2}, Case{0, -2}, Case{1, -2}}) {
        OwnStep.weaponSetSwap = 1;
        // Set to a different value before each swap, so that the -2 must have been written by this
        // swap and not left over from the one before.
        PlayerArmourIndex = 5;
        own_->Main();
        EXPECT_EQ(OwnStep.weaponSetSwap, 0);
        EXPECT_EQ(OwnStep.weaponSet, c.set);
        EXPECT_EQ(PlayerArmourIndex, c.armourIndex);
    }
    // Not served during an attack: it waits for the character to stand, walk or run.
    OwnStep.weaponSetSwap = 1;
    own_->SetMotionIndex(ATTACK, 0);
    own_->Main();
    // The request stays in place instead of being dropped, so it can be served after the attack.
    EXPECT_EQ(OwnStep.weaponSetSwap, 1);
}

// Served is seen by two signs: the request goes back to 0 and the first display value is set to 1.
TEST_F(UnitStepTest, APageSwapAskedDuringAnActionIsServedWhenItsPlaysAreOver) {
    Keep(InventoryWindow::swapLock);
    Keep(InventoryWindow::shownPage);
    Keep(InventoryWindow::displayValues);
    InventoryWindow::shownPage = 0;
    // The hit motion, which has no skill event, plays once; each of its ends counts one play off
    // (the first with it), and the swap waits for the last.
    int stepsWithoutPlays = 0;
    for (int repeats : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "plays left " << repeats);
        OwnStep.pageSwap = 1; // the page already shown: nothing moves
        InventoryWindow::displayValues[0] = 0;
        own_->SetMotionIndex(HIT, 0);
        own_->motionRepeatCount = repeats;
        own_->motionRepeatSpeed = 80;
        // Counting from 1 makes steps equal to the number of Main calls when the loop breaks. The
        // frame may stand still while plays are counted off, but it may not fall back, which would
        // mean a restart.
        int before = own_->frame, steps = 1;
        for (; steps < 100; ++steps) {
            own_->Main();
            if (own_->motionIndex != HIT) break;
            EXPECT_GE(own_->frame, before) << "the motion does not start again";
            before = own_->frame;
            EXPECT_EQ(OwnStep.pageSwap, 1) << "not served while plays are left";
        }
        ASSERT_LT(steps, 100);
        EXPECT_EQ(OwnStep.pageSwap, 0);
        EXPECT_EQ(InventoryWindow::displayValues[0], 1);
        // The run without plays comes first and gives the base. With three plays the first is
        // counted off by the same step that ends the motion, so only two further steps are added.
        if (repeats == 0)
            stepsWithoutPlays = steps;
        else
            EXPECT_EQ(steps, stepsWithoutPlays + repeats - 1);
    }
}

// Three separate windows are opened by hand and must be shut by dying alone. The 40 steps cover
// the whole dying motion, so the test does not fix the step at which they close.
TEST_F(UnitStepTest, DyingClosesTheAmountBoxesAndTheGuideMap) {
    Keep(GuideMapState);
    Keep(AmountBoxes);
    Keep(MessageBoxWindow::boxOpen);
    GuideMapState = 1;
    AmountBoxes[0].open = 1;
    MessageBoxWindow::boxOpen = 1;
    own_->SetMotionIndex(DIE, 0);
    for (int i = 0; i < 40; ++i)
        own_->Main();
    EXPECT_EQ(GuideMapState, 0);
    EXPECT_EQ(AmountBoxes[0].open, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

// Both cases pass the event frame at tick 800, one in large steps and one in small ones, and each
// must do so once.
TEST_F(UnitStepTest, AFinishedCollectionIsReported) {
    Keep(FadingLights);
    // The eat motion's 1,600 ticks: 92 a step (18 steps), or while a collection holds it
    // 92 - 92 x 95 / 100 = 5 a step (320 steps). Its first event frame is passed once either way:
    // one light of the eaten item.
    const struct {
        const char* name;
        int collect;
        int steps, collections;
    } cases[] = {{"eating", 0, 18, 0}, {"collecting", 1, 320, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of collections starts from 0 in each case, so a plain meal that counted as one
        // would show.
        OwnStep = {};
        std::memset(static_cast<void*>(FadingLights), 0, sizeof FadingLights);
        own_->collectAction = c.collect;
        own_->SetMotionIndex(EAT, 0);
        EXPECT_EQ(StepsUntilMotionChanges(own_.get(), 1000), c.steps);
        int eatLights = 0;
        // The colour singles out the eaten item's light from any other in the table.
        for (const smFADELIGHT& l : FadingLights)
            eatLights += l.active && l.r == 50 && l.g == 100 && l.b == 70;
        EXPECT_EQ(eatLights, 1);
        EXPECT_EQ(own_->collectAction, 0);
        EXPECT_EQ(OwnStep.collectCount, c.collections);
    }
}

// Three plays are asked for. A living target lets them run out; with a dead one the hit in the
// first play cuts the rest down to one more, which makes two.
TEST_F(UnitStepTest, ARepeatedSkillMotionRunsTheSkillsHitEachTime) {
    // Raving's hit on a dead target ends the repeats: the motion plays once more, not three times.
    struct Case {
        int targetLife, eventWord;
        int plays;
    };
    // Without a skill event the plays left do not restart the motion: it plays once.
    const Case cases[] = {{100, 26 | 5 << 8, 3}, {0, 26 | 5 << 8, 2}, {0, 0, 1}};
    for (const Case& c : cases) {
        own_->smCharInfo.classCode = 1; // a Fighter
        other_->smCharInfo.life = static_cast<int16_t>(c.targetLife);
        own_->actionTarget = other_.get();
        own_->projectileState = 1; // keeps the target while the motion plays
        own_->SetMotionIndex(SKILL, 0);
        own_->motionEvent = c.eventWord;
        own_->motionRepeatCount = 3;
        own_->motionRepeatSpeed = 80;
        // The first play is already under way. A further one shows as the frame falling back while
        // the skill motion still plays; leaving the motion also changes the frame but is not
        // counted.
        int plays = 1;
        for (int i = 0; i < 400 && own_->motionIndex == SKILL; ++i) {
            const int before = own_->frame;
            own_->Main();
            if (own_->motionIndex == SKILL && own_->frame < before) ++plays;
        }
        EXPECT_EQ(plays, c.plays) << "life " << c.targetLife << " event " << c.eventWord;
        own_->projectileState = 0;
    }
}

// Ripples need the feet in the water but not too far below its surface: 10 units are right, 32 are
// too many and -1 puts the surface under the feet.
TEST_F(UnitStepTest, WaterRipplesAroundTheCharacterByWhatItDoes) {
    Keep(PlayStagePair);
    testing_support::ScopedScripts scripts;
    // The ripple is a script started by name, so one called Water has to exist. It makes a single
    // particle, and each start shows as one emitter in the list.
    MainParticleScripts.store.AddScript(
        "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n", "Water");
    sFIELD field{};
    field.FieldNumber = 0; // a field where the water is kept
    PlayStagePair = {};
    PlayStagePair.field[0] = &field;
    struct Case {
        const char* name;
        int waterAboveFeet; // units; UNIT_NO_WATER none
        int ripples;        // in 128 steps
    };
    const Case cases[] = {
        {"standing in water: every 64 steps", 10, 2},
        {"too deep", 32, 0},
        {"water below the feet", -1, 0},
        {"no water", UNIT_NO_WATER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        PlayerUnit = own_.get();
        own_->stageSlot = 0;
        own_->waterHeight =
            c.waterAboveFeet == UNIT_NO_WATER ? UNIT_NO_WATER : own_->pY + c.waterAboveFeet * 256;
        // The emitters are counted in total, so those of the case before must go first.
        ClearParticleScripts();
        for (int i = 0; i < 128; ++i) {
            own_->stageSlot = 0;
            own_->Main();
        }
        EXPECT_EQ(static_cast<int>(MainParticleScripts.emitters.size()), c.ripples);
        // Emitter positions are in whole units and the water height in 1/256, so half a unit is
        // 128. The tolerance allows for rounding in the conversion to float.
        for (const auto& e : MainParticleScripts.emitters) // half a unit above the water
            EXPECT_NEAR(e.position[1] * 256.0f, own_->waterHeight + 128, 1.0f);
    }
}

// The effect hangs on the change into the dying state, not on being in it. The second step, with
// no record left, finds the unit already dying and must add nothing.
TEST_F(UnitStepTest, FourMonstersStartTheirDeathEffectOnceWhenTheyDie) {
    testing_support::ScopedScripts scripts;
    const std::string text =
        "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
    for (const char* name : {"IronMonsterDeadZoneDead", "IronMonsterHyperDead", "IceMisticSpinelSkill1",
                             "LostMonsterDarkMageDead"})
        MainParticleScripts.store.AddScript(text.c_str(), name);
    // The last code has no death effect and shows that dying alone does not start one.
    for (int code : {0x1510, 0x1530, 0x1610, 0x18A0, 0x1520}) {
        MainParticleScripts.emitters.clear();
        other_ = MakeUnit(UNIT_CONTROL_NETWORK, 2);
        other_->smCharInfo.kind = UNIT_KIND_MONSTER;
        other_->smCharInfo.monsterCode = code;
        // The state before must differ from dying, or the record would not count as the start of a
        // death.
        other_->lastMotionState = MOTION_STATE_STAND;
        smUNIT_RING_RECORD& r = other_->ring[0];
        r = {};
        r.motionIndex = DIE;
        r.frameWord = static_cast<uint32_t>(DIE * 100 * UNIT_TICKS_PER_FRAME);
        r.eventCode = -1;
        other_->ringIndex = 0;
        other_->ringWriteIndex = 1;
        other_->Main();
        // Later steps of the same death start nothing more.
        other_->Main();
        EXPECT_EQ(MainParticleScripts.emitters.size(), code != 0x1520 ? 1u : 0u) << std::hex << code;
    }
}

} // namespace unit_step_test
