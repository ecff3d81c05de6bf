// The hit frames of attack and skill motions: when a frame step fires a hit, how skill hits are
// routed, the charge release, the chain skill, the pending attack of a played-back unit, and the
// projectile of a ranged weapon.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/skill/part_shots.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "unit_fixture.h"
#include "units/combat.h"
#include "units/unit.h"
#include "world/play_rules.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace unit_hit_frame_test {

using unit_test::SavedBytes;

constexpr int TICKS = UNIT_TICKS_PER_FRAME;
enum : int { STAND = 1, ATTACK, SKILL, HIT_MOTION_COUNT };

class HitFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Keep(PlayerUnit);
        Keep(GameClock);
        Keep(SkillChargeHeld);
        Keep(SkillChargeReleased);
        Keep(RightButtonHeld);
        Keep(KeyboardControl);
        Keep(AttackAgingPending);
        Keep(AttackLockSteps);
        Keep(OtherUnits);
        Keep(AttackSerial);
        InitSinCosTables();
        std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
        GameClock = 100000;
        SkillChargeHeld = SkillChargeReleased = 0;
        RightButtonHeld = 0;
        KeyboardControl = {};
        AttackLockSteps = 0;
        def_ = std::make_unique<smMODELDEF>();
        def_->motionCount = HIT_MOTION_COUNT;
        const int states[HIT_MOTION_COUNT] = {0, MOTION_STATE_STAND, MOTION_STATE_ATTACK, MOTION_STATE_SKILL};
        for (int i = 1; i < HIT_MOTION_COUNT; ++i) {
            smMOTIONDEF& m = def_->motions[i];
            m.stateCode = states[i];
            m.startFrame = i * 100;
            m.endFrame = i * 100 + 40;
            m.eventFrame[0] = 10 * TICKS;
            m.eventFrame[1] = 20 * TICKS;
        }
        own_ = MakeUnit(UNIT_CONTROL_LOCAL, 1);
        PlayerUnit = own_.get();
    }
    template <class T> void Keep(T& value) {
        saved_.push_back(std::make_unique<SavedBytes>(static_cast<void*>(&value), sizeof value));
    }
    std::unique_ptr<smUNIT> MakeUnit(int controller, uint32_t id, int kind = UNIT_KIND_PLAYER) {
        auto u = std::make_unique<smUNIT>();
        u->primaryDef = def_.get();
        u->inUse = 1;
        u->serverId = id;
        u->controller = controller;
        u->smCharInfo.kind = kind;
        u->smCharInfo.classCode = kind == UNIT_KIND_PLAYER ? 1 : 0;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 100;
        u->SetMotionIndex(STAND, 0);
        return u;
    }
    // The unit in the motion with the event word, the frame moved from rel - speed to rel (ticks
    // from the motion start).
    static void At(smUNIT* u, int motion, int eventWord, int rel, int speed) {
        if (u->motionIndex != motion) u->SetMotionIndex(motion, 0);
        u->motionEvent = eventWord;
        u->frameSpeed = speed;
        u->frame = u->motionStartTick + rel;
    }

    std::vector<std::unique_ptr<SavedBytes>> saved_;
    testing_support::ScopedRandState rand_;
    std::unique_ptr<smMODELDEF> def_;
    std::unique_ptr<smUNIT> own_;
};

TEST_F(HitFrameTest, AStepFiresAtMostOneHitAndALateFirstHitStillLands) {
    struct Case {
        const char* what;
        int classCode, motion, event, prevHits, rel, speed;
        int hits; // the hit counter after the step
    };
    const Case cases[] = {
        {"before the first event", 1, SKILL, 30, 0, 9 * TICKS, 80, 0},
        {"onto the first event", 1, SKILL, 30, 0, 10 * TICKS, 80, 1},
        {"over both events at once", 1, SKILL, 30, 0, 21 * TICKS, 20 * TICKS, 1},
        {"past the first event it skipped", 1, SKILL, 30, 0, 15 * TICKS, 80, 1},
        {"past the first event once hit", 1, SKILL, 30, 1, 15 * TICKS, 80, 1},
        {"a strengthened plain attack counts twice", 1, SKILL, 26, 0, 10 * TICKS, 80, 2},
        {"the same event in another class counts once", 2, SKILL, 26, 0, 10 * TICKS, 80, 1},
        {"a plain attack", 1, ATTACK, 0, 0, 10 * TICKS, 80, 1},
        {"a plain attack skips no late hit", 1, ATTACK, 0, 0, 15 * TICKS, 80, 0},
        {"a plain attack at its second event", 1, ATTACK, 0, 1, 20 * TICKS, 80, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        own_->smCharInfo.classCode = c.classCode;
        own_->SetMotionIndex(STAND, 0);
        At(own_.get(), c.motion, c.event, c.rel, c.speed);
        own_->motionHitCount = c.prevHits;
        own_->attackResult = 0;
        own_->ProcessHitFrame(0);
        EXPECT_EQ(own_->motionHitCount, c.hits);
    }
}

TEST_F(HitFrameTest, ExtraEventFramesAddHitsAndOtherMotionsHaveNone) {
    At(own_.get(), SKILL, 30, 31 * TICKS, 80);
    own_->motionHitCount = 2;
    own_->motionWork[0] = own_->motionStartTick + 31 * TICKS;
    EXPECT_EQ(own_->ProcessHitFrame(0), 1);
    EXPECT_EQ(own_->motionHitCount, 3);
    own_->SetMotionIndex(STAND, 0);
    own_->frame = own_->motionStartTick + 10 * TICKS;
    EXPECT_EQ(own_->ProcessHitFrame(0), 0);
    EXPECT_EQ(own_->motionHitCount, 0);
}

TEST_F(HitFrameTest, AFailedAttackShowsNoHit) {
    At(own_.get(), ATTACK, 0, 10 * TICKS, 80);
    own_->attackResult = -1;
    EXPECT_EQ(own_->ProcessHitFrame(0), 0);
    own_->attackResult = 0;
    At(own_.get(), ATTACK, 0, 20 * TICKS, 80);
    EXPECT_EQ(own_->ProcessHitFrame(0), 1);
}

TEST_F(HitFrameTest, AMonsterInItsSkillMotionHitsWithoutAnEventCode) {
    auto monster = MakeUnit(UNIT_CONTROL_NETWORK, 50, UNIT_KIND_MONSTER);
    At(monster.get(), SKILL, 0, 10 * TICKS, 80);
    monster->pendingAttack.head.code = 77;
    EXPECT_EQ(monster->ProcessHitFrame(0), 1);
    EXPECT_EQ(monster->motionHitCount, 1) << "its skill table handled the hit";
    At(monster.get(), ATTACK, 0, 10 * TICKS, 80);
    EXPECT_EQ(monster->ProcessHitFrame(0), 1);
    EXPECT_EQ(monster->motionHitCount, 1);
    EXPECT_EQ(monster->strikeDone, 1) << "its plain hit lands what it had pending";
    EXPECT_EQ(monster->pendingAttack.head.code, 0u);
}

TEST_F(HitFrameTest, AnAttackRecordWithoutAnEventIsAPlainHit) {
    // A record's event -1 says none, like 0: the attack pending on the unit lands at the hit frame.
    for (const int event : {0, -1}) {
        SCOPED_TRACE(event);
        auto monster = MakeUnit(UNIT_CONTROL_NETWORK, 50, UNIT_KIND_MONSTER);
        At(monster.get(), ATTACK, event, 10 * TICKS, 80);
        monster->pendingAttack.head.code = 77;
        EXPECT_EQ(monster->ProcessHitFrame(0), 1);
        EXPECT_EQ(monster->motionHitCount, 1);
        EXPECT_EQ(monster->strikeDone, 1);
        EXPECT_EQ(monster->pendingAttack.head.code, 0u);
    }
}

TEST_F(HitFrameTest, ReleasingTheButtonSkipsTheRestOfTheCharge) {
    own_->smCharInfo.classCode = 3;
    SkillChargeHeld = 1;
    RightButtonHeld = 1;
    At(own_.get(), SKILL, 75, 12 * TICKS, 80);
    own_->ProcessHitFrame(0);
    EXPECT_EQ(own_->frame, own_->motionStartTick + 12 * TICKS) << "held: the charge plays on";
    EXPECT_EQ(SkillChargeReleased, 0);
    RightButtonHeld = 0;
    own_->ProcessHitFrame(0);
    EXPECT_EQ(SkillChargeHeld, 0);
    EXPECT_EQ(SkillChargeReleased, 1);
    EXPECT_EQ(own_->frame, own_->motionStartTick + 20 * TICKS);
}

TEST_F(HitFrameTest, TheChainGoesOnOnlyToAMonsterInFront) {
    own_->angleY = 1024;
    At(own_.get(), SKILL, 154, 20 * TICKS, 80);
    own_->motionHitCount = 1;
    KeyboardControl.spaceRequest = 1;
    own_->ProcessHitFrame(0);
    EXPECT_EQ(own_->actionTarget, nullptr);
    EXPECT_EQ(own_->motionEvent, 154) << "no monster: the motion is not restarted";
    EXPECT_EQ(KeyboardControl.spaceRequest, 0);

    smUNIT& monster = OtherUnits[4];
    monster.inUse = 1;
    monster.onScreen = 1;
    monster.drawnCount = 1; // as if the frame had drawn it
    monster.serverId = 404;
    monster.motion = &def_->motions[STAND];
    monster.smCharInfo.kind = UNIT_KIND_MONSTER;
    monster.pX = own_->pX + 20 * 256;
    At(own_.get(), SKILL, 154, 20 * TICKS, 80);
    own_->motionHitCount = 1;
    KeyboardControl.spaceRequest = 1;
    own_->ProcessHitFrame(0);
    EXPECT_EQ(own_->actionTarget, &monster);
    EXPECT_EQ(own_->motionEvent, 155);
    EXPECT_EQ(own_->motionHitCount, 0);
    EXPECT_EQ(own_->attackResult, -1) << "no link: the attack did not go out";
}

class ProjectileTest : public unit_test::UnitFixture {
  protected:
    testing_support::ScopedRandState rand_;
    void SetUp() override {
        UnitFixture::SetUp();
        Keep(AttackAgingPending);
        Keep(SkillChargeHeld);
        InitSinCosTables();
        FillItemRow(unit_test::kBowRow, unit_test::kBow, "ws201", 6); // shown with the sample's model
    }
};

TEST_F(ProjectileTest, TheOwnBowShootsOnlyWhenItsLastArrowLanded) {
    auto archer = MakeUnit(unit_test::kHero, 3);
    ASSERT_TRUE(archer);
    auto target = MakeUnit(unit_test::kCrawler, 0, UNIT_KIND_MONSTER);
    ASSERT_TRUE(target);
    archer->pX = 10000;
    archer->pZ = 10000;
    target->pX = 10000 + 80 * 256;
    target->pZ = 10000;
    archer->SetMotion(MOTION_STATE_STAND);
    ASSERT_EQ(archer->SetWeaponModel(unit_test::kBow, 1), 1);
    ASSERT_EQ(archer->weaponCode, unit_test::kBow);
    PlayerUnit = archer.get();
    // The standing frames with the attack's state and hit frame.
    smMOTIONDEF shot = *archer->motion;
    shot.stateCode = MOTION_STATE_ATTACK;
    shot.eventFrame[0] = 2 * UNIT_TICKS_PER_FRAME;
    archer->motion = &shot;
    archer->actionTarget = target.get();
    archer->attackResult = 0;
    archer->motionEvent = 0;
    archer->frameSpeed = 80;
    archer->frame = archer->motionStartTick + 2 * UNIT_TICKS_PER_FRAME;
    archer->motionHitCount = 0;
    EXPECT_EQ(archer->ProcessHitFrame(0), 1);
    EXPECT_EQ(archer->projectileState, 1);
    EXPECT_EQ(archer->projectileKind, 1);
    EXPECT_EQ(archer->projectileAge, 0);
    archer->projectileAge = 9;
    archer->motionHitCount = 0;
    EXPECT_EQ(archer->ProcessHitFrame(0), 1);
    EXPECT_EQ(archer->projectileAge, 9) << "one arrow in flight at a time";
    // A strengthened plain shot of an Atalanta: the projectile carries its event.
    archer->smCharInfo.classCode = 5;
    archer->projectileState = 0;
    archer->motionEvent = 27;
    archer->motionHitCount = 0;
    archer->ProcessHitFrame(0);
    EXPECT_EQ(archer->projectileState, 1);
    EXPECT_EQ(archer->projectileKind, 27);
    archer->motion = nullptr;
    archer->ReleaseModels();
    target->ReleaseModels();
}

// A hand weapon's hit shows a light at the weapon point by its enchantment: a plain one red, 100
// for a strong hit and 40 otherwise; fire red, ice and lightning blue, weaker. The skill events
// that show their own spark light it their way: 152 strong unless its attack state is 0, the
// chain's first hit strong only at state 1.
TEST_F(ProjectileTest, AHandWeaponsHitLightFollowsItsEnchantment) {
    testing_support::ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    auto fighter = MakeUnit(unit_test::kHero, 1);
    ASSERT_TRUE(fighter);
    auto target = MakeUnit(unit_test::kCrawler, 0, UNIT_KIND_MONSTER);
    ASSERT_TRUE(target);
    fighter->SetMotion(MOTION_STATE_STAND);
    ASSERT_EQ(fighter->SetWeaponModel(unit_test::kSword, 1), 1);
    fighter->weaponCode = unit_test::kSword;
    smMOTIONDEF blow = *fighter->motion;
    blow.stateCode = MOTION_STATE_ATTACK;
    blow.eventFrame[0] = 2 * UNIT_TICKS_PER_FRAME;
    smMOTIONDEF skill = blow;
    skill.stateCode = MOTION_STATE_SKILL;
    struct Case {
        const char* what;
        int event, element, attackState, skillStrike;
        int r, g, b, strength;
    } const cases[] = {
        {"a plain hit", 0, 0, 0, 0, 40, 0, 0, 400},
        {"a strong hit", 0, 0, 1, 0, 100, 0, 0, 400},
        {"a skill's strike", 0, 0, 0, 1, 100, 0, 0, 400},
        {"fire", 0, 3, 0, 0, 100, 0, 0, 200},
        {"ice", 0, 4, 1, 0, 0, 0, 100, 200},
        {"lightning", 0, 5, 0, 0, 0, 0, 100, 200},
        {"event 152 sent", 152, 0, 0, 0, 80, 0, 0, 300},
        {"event 152 strong", 152, 0, 1, 0, 100, 0, 0, 400},
        {"event 152 not sent", 152, 0, -1, 0, 100, 0, 0, 400},
        {"the chain's first hit", 154, 0, 0, 0, 40, 0, 0, 400},
        {"the chain's strong first hit", 154, 0, 1, 0, 100, 0, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFadingLights();
        fighter->motion = c.event ? &skill : &blow;
        fighter->actionTarget = target.get();
        fighter->statusKind = c.element;
        fighter->attackResult = c.attackState;
        fighter->skillStrike = c.skillStrike;
        fighter->motionEvent = c.event;
        fighter->frameSpeed = 80;
        fighter->frame = fighter->motionStartTick + 2 * UNIT_TICKS_PER_FRAME;
        fighter->motionHitCount = 0;
        EXPECT_EQ(fighter->ProcessHitFrame(0), 1);
        // The element's hit starts a light of its own first; this light comes after it.
        int last = -1;
        for (int i = 0; i < FADE_LIGHT_MAX; ++i)
            if (FadingLights[i].active) last = i;
        ASSERT_GE(last, 0);
        const smFADELIGHT& l = FadingLights[last];
        EXPECT_EQ(l.r, c.r);
        EXPECT_EQ(l.g, c.g);
        EXPECT_EQ(l.b, c.b);
        EXPECT_EQ(l.strength, c.strength);
        EXPECT_EQ(l.fadeStep, 10);
    }

    // While a force orb runs, a plain hit adds the orb's hit with its own light after the spark:
    // the own character's orb by its orb end time, another unit's by its stream's weapon effect.
    struct Orb {
        const char* what;
        bool own;
        int leftMs;
        bool shows;
    } const orbs[] = {
        {"the own orb running", true, 1000, true},
        {"the own orb ended", true, 0, false},
        {"another unit's orb running", false, 1000, true},
        {"another unit's orb ended", false, 0, false},
    };
    for (const Orb& o : orbs) {
        SCOPED_TRACE(o.what);
        ClearFadingLights();
        PlayerUnit = o.own ? fighter.get() : nullptr;
        fighter->orbEndTime = fighter->weaponEffectEnd = 0;
        (o.own ? fighter->orbEndTime : fighter->weaponEffectEnd) = GameClock + o.leftMs;
        fighter->motion = &blow;
        fighter->actionTarget = target.get();
        fighter->statusKind = 0;
        fighter->attackResult = 0;
        fighter->skillStrike = 0;
        fighter->motionEvent = 0;
        fighter->frame = fighter->motionStartTick + 2 * UNIT_TICKS_PER_FRAME;
        fighter->motionHitCount = 0;
        EXPECT_EQ(fighter->ProcessHitFrame(0), 1);
        int last = -1;
        for (int i = 0; i < FADE_LIGHT_MAX; ++i)
            if (FadingLights[i].active) last = i;
        ASSERT_GE(last, 0);
        EXPECT_EQ(FadingLights[last].strength, o.shows ? 250 : 400);
        EXPECT_EQ(FadingLights[last].fadeStep, o.shows ? 3 : 10);
    }
    fighter->motion = nullptr;
    fighter->ReleaseModels();
    target->ReleaseModels();
}

// The sample Archer holds the sample's own bow in the hand the game puts a bow in: it gives the
// weapon point the arrow of Arrow of Rage leaves from, so its hit frame shoots and strikes around
// the target. (Without the bow's model there is no weapon point and the hit does nothing.)
TEST_F(ProjectileTest, ArrowOfRageShootsFromTheSampleArchersOwnBow) {
    Keep(OtherUnits);
    Keep(AttackSerial);
    Keep(AttackLockSteps);
    Keep(LastFightTime);
    AttackLockSteps = 0;
    FillItemRow(unit_test::kBowRow, unit_test::kBow, "ws101", 6); // the sample bow's own model
    auto archer = MakeUnit(unit_test::kHero, 3);
    ASSERT_TRUE(archer);
    archer->pX = archer->pZ = 10000;
    archer->SetMotion(MOTION_STATE_STAND);
    archer->SetWeaponModel(unit_test::kBow, 2);
    ASSERT_NE(archer->leftHand.model, nullptr) << "the sample bow has a model";
    EXPECT_EQ(archer->weaponCode, unit_test::kBow);
    int x, y, z;
    EXPECT_EQ(archer->GetWeaponPosition(&x, &y, &z), 1);

    std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
    smUNIT& monster = OtherUnits[0];
    monster.inUse = 1;
    monster.serverId = 9001;
    monster.smCharInfo.kind = UNIT_KIND_MONSTER;
    monster.smCharInfo.life = 100;
    monster.pX = archer->pX + 60 * 256;
    monster.pZ = archer->pZ;
    PlayerUnit = archer.get();
    archer->actionTarget = &monster;
    archer->motionEvent = 43 | 3 << 8;
    archer->motionHitCount = 1;
    archer->attackResult = 0;
    const uint32_t before = AttackSerial;
    EffectObjects.DeleteAll();
    ArcherSkillHit(archer.get());
    EXPECT_EQ(AttackSerial - before, 1u) << "the area attack around the target";
    int shots = 0;
    for (const EffectObjectGroup& g : EffectObjects.groups)
        shots += g.active != 0;
    EXPECT_EQ(shots, 1) << "the arrow";
    EffectObjects.DeleteAll();
    archer->ReleaseModels();
}

// The sample Atalanta holds the sample's own javelin in the weapon hand: its point is the weapon
// point her javelins leave from, so Twist Javelin's hit frame throws one at the target. A javelin
// whose model is not there gives no weapon point, and the hit throws nothing.
TEST_F(ProjectileTest, TwistJavelinThrowsFromTheSampleAtalantasOwnJavelin) {
    constexpr int kJavelin = 0x01080100, kJavelinRow = 4;
    const struct {
        const char* model;
        int point, shots;
    } cases[] = {{"wt101", 1, 1}, {"wt999", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        testing_support::ScopedLiveEffects effects;
        FillItemRow(kJavelinRow, kJavelin, c.model, 4);
        auto atalanta = MakeUnit(unit_test::kHero, 5);
        ASSERT_TRUE(atalanta);
        atalanta->pX = atalanta->pZ = 10000;
        atalanta->SetMotion(MOTION_STATE_STAND);
        atalanta->SetWeaponModel(kJavelin, 1);
        EXPECT_EQ(atalanta->rightHand.model != nullptr, c.point == 1);
        int x, y, z;
        EXPECT_EQ(atalanta->GetWeaponPosition(&x, &y, &z), c.point);

        smUNIT monster{};
        monster.inUse = 1;
        monster.serverId = 9001;
        monster.smCharInfo.kind = UNIT_KIND_MONSTER;
        monster.smCharInfo.life = 100;
        monster.pX = atalanta->pX + 60 * 256;
        monster.pZ = atalanta->pZ;
        atalanta->actionTarget = &monster;
        atalanta->motionEvent = 43 | 3 << 8;
        atalanta->motionHitCount = 1;
        atalanta->attackResult = 0;
        AtalantaSkillHit(atalanta.get());
        int shots = 0;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (auto* shot = dynamic_cast<cASSAPARTSHOT*>(e)) shots += shot->ShotKind == SHOT_TWIST_JAVELIN;
        EXPECT_EQ(shots, c.shots) << "the javelin in flight";
        atalanta->actionTarget = nullptr;
        atalanta->ReleaseModels();
    }
}

} // namespace unit_hit_frame_test
