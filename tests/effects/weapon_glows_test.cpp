// The weapon glows and the circle-trap shot through the live-effect step: the class-up glow's
// anchors and its end with the weapon, the aging glows of two weapons stopped one by one, and the
// arc of the trap shot.
#include "skill_class_fixture.h"

#include "effects/skill/char_auras.h"
#include "effects/skill/weapon_glows.h"
#include <algorithm>
#include <functional>

namespace live_effect_test {
namespace {

class WeaponGlowTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"ClassUpWeapon1", "ClassUpWeapon2", "AgingEffect21", "AgingEffect25",
                    "Skill5ArcherCircleTrap1"});
        player->pX = 10000;
    }
    void Hold(int32_t right, int length, int32_t left = 0, int leftLength = 0, bool glow = true) {
        player->rightHand.itemCode = right;
        player->rightHand.extents[0] = length;
        player->rightHand.extra[0] = glow && right;
        player->leftHand.itemCode = left;
        player->leftHand.extents[0] = leftLength;
        player->leftHand.extra[0] = glow && left;
        player->weaponCode = right ? right : left;
    }
};

TEST_F(WeaponGlowTest, TheClassUpGlowCirclesItsAnchorOnTheHeldWeapon) {
    Hold(0x01070100, 4000);
    auto* glow = Store(new AssaClassUpWeapon());
    glow->Start(player.get());
    EXPECT_EQ(glow->Kind, GLOW_KIND_CLASS_UP);
    EXPECT_EQ(glow->Life, 5000);
    EXPECT_EQ(glow->Offset, 1500);
    EXPECT_EQ(ScriptName(glow->Script), "ClassUpWeapon1");
    EXPECT_EQ(ScriptName(glow->Script4), "ClassUpWeapon2");
    Steps(1);
    // A sword of 4000: the anchor 3200 along it; the pair 1490 either side, turned by 70 about z.
    smRotatePoint(0, 1490, 0, 0, 0, 70);
    const smVEC3 p = TransformResult;
    EXPECT_EQ(ScriptPos(glow->Script).x, 10000 + p.x);
    EXPECT_EQ(ScriptPos(glow->Script).y, 3200 + p.z);
    EXPECT_EQ(ScriptPos(glow->Script).z, p.y);
    EXPECT_EQ(Emitter(glow->Script).follow, 1);
    EXPECT_EQ(Emitter(glow->Script2).follow, 0);
    EXPECT_NEAR(ScriptPos(glow->Script3).x, 10000 - p.x, 1);
    EXPECT_EQ(glow->Spin, 70);
    EXPECT_EQ(glow->Offset, 1490);
    // The glow never runs out by time.
    glow->Frame = 4900;
    Steps(1);
    EXPECT_EQ(glow->Frame, 4850);
    // The pair swings between 990 and 1610 from the anchor, and the spin drops to 0 once past 4095.
    int low = glow->Offset, high = glow->Offset, wrappedTo = -1;
    for (int i = 0; i < 200; ++i) {
        const int spin = glow->Spin;
        Steps(1);
        low = std::min(low, glow->Offset);
        high = std::max(high, glow->Offset);
        if (glow->Spin < spin) wrappedTo = glow->Spin;
    }
    EXPECT_EQ(low, 990);
    EXPECT_EQ(high, 1610);
    EXPECT_EQ(wrappedTo, 0);
}

TEST_F(WeaponGlowTest, TheClassUpAnchorFollowsTheWeaponsCategory) {
    const struct Case {
        const char* name;
        int32_t right, left;
        int length;
        smVEC3 anchor;    // world offset of the anchor (spin and offset cancelled)
        bool turnsAboutX; // the pair circles about the hand's x instead of its z
    } cases[] = {
        {"a javelin", 0x01080100, 0, 1000, {0, -400, 0}, false},
        {"a long sword", 0x01070100, 0, 8000, {0, 6000, 0}, false},
        {"a claw", 0x01020100, 0, 1000, {2000, 0, 0}, true},
        {"a wand", 0x01040100, 0, 1000, {0, 700, 0}, false},
        {"an axe", 0x01010100, 0, 1000, {0, 500, 0}, false},
        {"a left-hand bow", 0, 0x01060100, 2560, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.right, c.length, c.left, c.length);
        auto* glow = Store(new AssaClassUpWeapon());
        glow->Start(player.get());
        Steps(1);
        // The mid point of the two circling scripts is the anchor.
        const smVEC3 a = ScriptPos(glow->Script), b = ScriptPos(glow->Script3);
        EXPECT_NEAR((a.x + b.x) / 2, 10000 + c.anchor.x, 2);
        EXPECT_NEAR((a.y + b.y) / 2, c.anchor.y, 2);
        EXPECT_NEAR((a.z + b.z) / 2, c.anchor.z, 2);
        // The circle's axis keeps its coordinate equal for both scripts (hand z lands in world y).
        if (c.turnsAboutX)
            EXPECT_EQ(a.x, b.x);
        else
            EXPECT_EQ(a.y, b.y);
        InitLiveEffects();
    }
}

TEST_F(WeaponGlowTest, TheClassUpGlowEndsWhenTheWeaponOrItsGlowGoes) {
    const struct Case {
        const char* name;
        std::function<void()> change;
        bool ends;
    } cases[] = {
        {"a switch to a bow", [this] { Hold(0x01060100, 1000); }, false},
        {"a bow in the left hand", [this] { Hold(0, 0, 0x01060100, 3000); }, false},
        {"empty hands", [this] { Hold(0, 0); }, true},
        {"a shield alone", [this] { Hold(0, 0, 0x02010100, 1000); }, true},
        {"the weapon in use lost its glow", [this] { player->rightHand.extra[0] = 0; }, true},
        {"another weapon in use", [this] { player->weaponCode = 0x01010200; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(0x01070100, 4000);
        auto* glow = Store(new AssaClassUpWeapon());
        glow->Start(player.get());
        const int script = glow->Script;
        Steps(1);
        c.change();
        Steps(1);
        EXPECT_EQ(Count(), c.ends ? 0 : 1);
        if (c.ends) {
            EXPECT_EQ(Emitter(script).IsVisible(), 0);
        }
        InitLiveEffects();
    }
    // A monster whose model was released loses its glow.
    auto monster = MakeUnit(9001);
    Ready(monster.get());
    monster->rightHand = player->rightHand;
    auto* glow = Store(new AssaClassUpWeapon());
    glow->Start(monster.get());
    monster->inUse = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(WeaponGlowTest, TwoAgingGlowsOfDualDaggersStopOneByOne) {
    Hold(0x010A0100, 2000, 0x010A0100, 1600);
    auto* first = Store(new AssaClassUpWeaponNew());
    first->Start(player.get(), 21, GLOW_KIND_AGING);
    auto* second = Store(new AssaClassUpWeaponNew());
    second->Start(player.get(), 25, GLOW_KIND_AGING_SECOND);
    EXPECT_EQ(ScriptName(first->Script), "AgingEffect21");
    EXPECT_EQ(ScriptName(second->Script2), "AgingEffect25");
    EXPECT_EQ(second->Script, -1);
    Steps(1);
    EXPECT_EQ(ScriptPos(first->Script).y, 1500) << "a quarter back from the right dagger's tip";
    EXPECT_EQ(ScriptPos(second->Script2).y, 1200) << "on the left dagger";
    const int secondScript = second->Script2;
    EXPECT_EQ(StopWeaponAgingGlow(player.get(), GLOW_KIND_AGING_SECOND), 1);
    EXPECT_EQ(second->Kind, 0);
    EXPECT_EQ(second->Script2, -1);
    EXPECT_EQ(Emitter(secondScript).IsVisible(), 0);
    EXPECT_EQ(first->Kind, GLOW_KIND_AGING) << "the first glow runs on";
    EXPECT_NE(first->Script, -1);
    EXPECT_EQ(StopWeaponAgingGlow(player.get(), GLOW_KIND_AGING_SECOND), 1) << "nothing left to stop";
    Steps(1);
    EXPECT_EQ(Count(), 2) << "the stopped glow stays until its end test";
}

TEST_F(WeaponGlowTest, AnAgingGlowWithoutALevelScriptStillFollowsAndEnds) {
    Hold(0x01010100, 1000);
    auto* glow = Store(new AssaClassUpWeaponNew());
    glow->Start(player.get(), 20, GLOW_KIND_AGING);
    EXPECT_EQ(glow->Kind, GLOW_KIND_AGING);
    EXPECT_EQ(glow->Script, -1);
    Steps(3);
    EXPECT_EQ(Count(), 1);
    Hold(0, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
    auto* other = Store(new AssaClassUpWeaponNew());
    other->Start(player.get(), 21, 1500);
    EXPECT_EQ(other->Kind, 0);
    EXPECT_EQ(other->Script, -1);
}

TEST_F(WeaponGlowTest, TheAgingAnchorsTakeTheirItemTuning) {
    const struct Case {
        const char* name;
        int32_t right, left;
        int length;
        smVEC3 at; // relative to the unit, in world axes
    } cases[] = {
        {"a plain claw", 0x01020100, 0, 1000, {2000, 0, -400}},
        {"a tuned claw", 0x01021800, 0, 1000, {300, 0, -200}},
        {"a tuned sword", 0x01072C00, 0, 4000, {0, 3200, 1500}},
        {"a lowered sword", 0x01072E00, 0, 4000, {0, 3200, -1500}},
        {"a brace", 0x010B0100, 0, 1000, {1000, 0, 0}},
        {"a left bow untuned", 0, 0x01060100, 2560, {0, 0, 3000}},
        {"a left bow tuned", 0, 0x01060700, 2560, {-2000, -500, 3100}},
        {"a tuned bow", 0x01061700, 0, 0, {-4000, 0, -500}},
        {"a claw with its height set", 0x01022B00, 0, 1000, {-500, 0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.right, c.length, c.left, c.length);
        auto* glow = Store(new AssaClassUpWeaponNew());
        glow->Start(player.get(), 21, GLOW_KIND_AGING);
        Steps(1);
        const smVEC3 at = ScriptPos(glow->Script);
        EXPECT_NEAR(at.x, 10000 + c.at.x, 2);
        EXPECT_NEAR(at.y, c.at.y, 2);
        EXPECT_NEAR(at.z, c.at.z, 2);
        InitLiveEffects();
    }
}

// Every anchor of the aging glow, tuned rows included, in hand space (x, y, z); an identity hand
// puts it at the unit plus (x, z, y).
TEST_F(WeaponGlowTest, EveryAgingAnchorRowLandsWhereItsItemPutsIt) {
    const struct Case {
        int32_t right, left;
        int length;
        smVEC3 hand;
    } cases[] = {
        // Claws of 1000: (2000, -400, 0) and their tuning.
        {0x01020100, 0, 1000, {2000, -400, 0}},
        {0x01021800, 0, 1000, {300, -200, 0}},
        {0x01022A00, 0, 1000, {1300, -400, 0}},
        {0x01021700, 0, 1000, {200, -400, 0}},
        {0x01021200, 0, 1000, {0, -400, 0}},
        {0x01021300, 0, 1000, {0, -400, 0}},
        {0x01022B00, 0, 1000, {-500, 500, 0}},
        {0x01024600, 0, 1000, {0, -400, 0}},
        {0x01024700, 0, 1000, {0, -400, 0}},
        // Bows of length 0 (their turned anchor is the hand itself) and their tuning.
        {0x01060100, 0, 0, {0, 0, 0}},
        {0x01061600, 0, 0, {-4000, 0, 0}},
        {0x01061800, 0, 0, {-4000, 0, 0}},
        {0x01061700, 0, 0, {-4000, -500, 0}},
        {0x01061900, 0, 0, {-3000, 500, 0}},
        {0x01062A00, 0, 0, {-3000, 500, 0}},
        {0x01062E00, 0, 0, {-3000, 500, 0}},
        {0x01064800, 0, 0, {-3000, 500, 0}},
        {0x01062C00, 0, 0, {100, 0, 0}},
        {0x01062D00, 0, 0, {-2000, 0, 0}},
        {0x01062F00, 0, 0, {-3000, 0, 0}},
        // A bow in the left hand alone, length 2560: its own tuning, any other code 3000 up.
        {0, 0x01060700, 2560, {-2000, 3100, -500}},
        {0, 0x01062A00, 2560, {-3000, 500, 0}},
        {0, 0x01062C00, 2560, {100, 0, 0}},
        {0, 0x01062D00, 2560, {-2000, 0, 0}},
        {0, 0x01062F00, 2560, {-3000, 0, 0}},
        {0, 0x01061600, 2560, {-4000, 0, 0}},
        {0, 0x01061800, 2560, {-4000, 0, 0}},
        {0, 0x01061700, 2560, {-4000, -500, 0}},
        {0, 0x01061900, 2560, {0, 3000, 0}},
        {0, 0x01060100, 2560, {0, 3000, 0}},
        // Swords: a fifth back up to 5000, a quarter past it; the raised and lowered ones.
        {0x01070100, 0, 4000, {0, 0, 3200}},
        {0x01070100, 0, 5000, {0, 0, 4000}},
        {0x01070100, 0, 5001, {0, 0, 3751}},
        {0x01072C00, 0, 4000, {0, 1500, 3200}},
        {0x01072E00, 0, 4000, {0, -1500, 3200}},
        {0x01072F00, 0, 4000, {0, -1500, 3200}},
        {0x01073000, 0, 4000, {0, -1500, 3200}},
        {0x01073100, 0, 4000, {0, -1500, 3200}},
        // The other categories.
        {0x01040100, 0, 1000, {0, 0, 700}},
        {0x01080100, 0, 1000, {0, 0, -400}},
        {0x010A0100, 0, 2000, {0, 0, 1500}},
        {0x010B0100, 0, 1000, {1000, 0, 0}},
        {0x01010100, 0, 1000, {0, 0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << (c.right ? c.right : c.left) << std::dec << " length " << c.length);
        Hold(c.right, c.length, c.left, c.length);
        auto* glow = Store(new AssaClassUpWeaponNew());
        glow->Start(player.get(), 21, GLOW_KIND_AGING);
        Steps(1);
        ASSERT_EQ(Count(), 1);
        const smVEC3 at = ScriptPos(glow->Script);
        EXPECT_NEAR(at.x, 10000 + c.hand.x, 2);
        EXPECT_NEAR(at.y, c.hand.z, 2);
        EXPECT_NEAR(at.z, c.hand.y, 2);
        InitLiveEffects();
    }
}

// The alternate grip tips the anchor's length into the hand's y by the angle 3994, for both
// glows, but the aging glow of daggers and braces keeps its anchor.
TEST_F(WeaponGlowTest, TheAlternateGripTipsTheAnchor) {
    const int s = SinTable[3994] >> 8, c = CosTable[3994] >> 8;
    ScopedValue<int32_t> grip{player->kind6Weapon, 1};
    const struct Case {
        const char* name;
        int32_t right;
        int length;
        bool classUp;
        smVEC3 hand;
    } cases[] = {
        {"class-up sword", 0x01070100, 4000, true, {0, (-s * 3200) >> 8, (c * 3200) >> 8}},
        {"aging sword", 0x01070100, 4000, false, {0, (-s * 3200) >> 8, (c * 3200) >> 8}},
        {"class-up dagger", 0x010A0100, 2000, true, {0, (-s * 1000) >> 8, (c * 1000) >> 8}},
        {"aging dagger", 0x010A0100, 2000, false, {0, 0, 1500}},
        {"aging brace", 0x010B0100, 1000, false, {1000, 0, 0}},
    };
    ASSERT_LT(s, 0) << "the angle leans the other way";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Hold(k.right, k.length);
        smVEC3 at{};
        if (k.classUp) {
            auto* glow = Store(new AssaClassUpWeapon());
            glow->Start(player.get());
            Steps(1);
            const smVEC3 a = ScriptPos(glow->Script), b = ScriptPos(glow->Script3);
            at = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        } else {
            auto* glow = Store(new AssaClassUpWeaponNew());
            glow->Start(player.get(), 21, GLOW_KIND_AGING);
            Steps(1);
            at = ScriptPos(glow->Script);
        }
        EXPECT_NEAR(at.x, 10000 + k.hand.x, 2);
        EXPECT_NEAR(at.y, k.hand.z, 2);
        EXPECT_NEAR(at.z, k.hand.y, 2);
        InitLiveEffects();
    }
}

TEST_F(WeaponGlowTest, ALeftBowsClassUpGlowTakesTheLeftHandAndItsAgingGlowTheRight) {
    // The hands set apart, at rest and as placed: the class-up glow animates its hand's bone, the
    // aging glow takes the placement as it stands.
    for (smMESH* bone : {&rightBone, &leftBone})
        Mat256Identity(bone->worldMatrix);
    rightBone.nodeMatrix.m[3][0] = rightBone.worldMatrix.m[3][0] = 7000;
    leftBone.nodeMatrix.m[3][0] = leftBone.worldMatrix.m[3][0] = -7000;
    Hold(0, 0, 0x01060100, 2560);
    auto* classUp = Store(new AssaClassUpWeapon());
    classUp->Start(player.get());
    auto* aging = Store(new AssaClassUpWeaponNew());
    aging->Start(player.get(), 21, GLOW_KIND_AGING);
    Steps(1);
    EXPECT_NEAR((ScriptPos(classUp->Script).x + ScriptPos(classUp->Script3).x) / 2, 10000 - 7000, 2);
    EXPECT_EQ(ScriptPos(aging->Script).x, 10000 + 7000);
    EXPECT_EQ(ScriptPos(aging->Script).z, 3000);
}

TEST_F(WeaponGlowTest, TheCircleTrapShotArcsForAtMost60Steps) {
    const struct Case {
        int type;
        smVEC3 to;
        float speed;
        int lastsSteps;
        bool scripted;
    } cases[] = {
        {1, {200 * 256, 0, 0}, 400.0f, 61, true},
        {3, {200 * 256, 0, 0}, 400.0f, 61, false},
        {1, {0, 0, 0}, 400.0f, 1, true},              // already there
        {1, {40000 * 256, 0, 0}, 800.0f, 5000, true}, // too far to arc: flies nowhere until its life
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const smVEC3 from{0, 0, 0};
        auto* shot = Store(new AssaCircleTrapShot());
        shot->Start(&from, &c.to, c.type);
        EXPECT_EQ(shot->Life, 5000);
        EXPECT_FLOAT_EQ(shot->VerticalSpeed, c.speed);
        EXPECT_EQ(shot->Script != -1, c.scripted);
        const int script = shot->Script;
        int steps = 0;
        while (Count() && steps < 6000) {
            Steps(1);
            ++steps;
            if (steps == 1 && c.lastsSteps > 1 && c.lastsSteps < 5000) {
                EXPECT_EQ(shot->Pos.x, 768) << "768 along toward the target";
                EXPECT_EQ(shot->Spin, 512);
                EXPECT_EQ(shot->Pos.y, 400) << "level with the target: the vertical speed unchanged";
            }
        }
        EXPECT_EQ(steps, c.lastsSteps);
        if (c.scripted && c.lastsSteps < 5000) {
            EXPECT_EQ(Emitter(script).stopEmitting, 1);
        }
        InitLiveEffects();
    }
}

// The pull toward the destination's height: 140 of the climb per step while farther than 10000 map
// units, 80 nearer; the shot moves 768 along the ground toward it.
TEST_F(WeaponGlowTest, TheCircleTrapShotClimbsTowardItsDestinationsHeight) {
    const struct Case {
        smVEC3 to;
        int x, y; // after the first step
    } cases[] = {
        {{12000 * 256, 9000 * 256, 0}, 614, 484}, // 15000 away: 400 + trunc(9000 / 15000 x 140)
        {{3000 * 256, 4000 * 256, 0}, 460, 464},  // 5000 away: 400 + trunc(4000 / 5000 x 80)
        {{3000 * 256, -4000 * 256, 0}, 460, 336}, // below: the climb slows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.y);
        const smVEC3 from{0, 0, 0};
        auto* shot = Store(new AssaCircleTrapShot());
        shot->Start(&from, &c.to, 1);
        Steps(1);
        EXPECT_EQ(shot->Pos.x, c.x);
        EXPECT_EQ(shot->Pos.y, c.y);
        EXPECT_EQ(shot->Pos.z, 0);
        InitLiveEffects();
    }
    // Straight up and far: the vertical speed grows by 140 a step until it would reach 5000, and
    // is then cut to three quarters.
    const smVEC3 from{0, 0, 0}, up{0, 15000 * 256, 0};
    auto* shot = Store(new AssaCircleTrapShot());
    shot->Start(&from, &up, 1);
    float highest = 0.0f;
    bool cut = false;
    while (Count()) {
        const float before = shot->VerticalSpeed;
        Steps(1);
        if (!Count()) break;
        highest = std::max(highest, shot->VerticalSpeed);
        if (shot->VerticalSpeed < before) {
            EXPECT_NEAR(shot->VerticalSpeed, (before + 140.0f) * 0.75f, 1.0f);
            cut = true;
        }
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(highest, 5000.0f);
}

// The aging glow ends with its weapon: at once when both hands are empty or the weapon in use lost
// its glow, one step later when only a left-hand item that is not a bow is left (its scripts are
// stopped first).
TEST_F(WeaponGlowTest, TheAgingGlowEndsWhenTheWeaponOrItsGlowGoes) {
    const struct Case {
        const char* name;
        std::function<void()> change;
        int stepsLeft; // -1: runs on
    } cases[] = {
        {"a switch to a bow", [this] { Hold(0x01060100, 1000); }, -1},
        {"a bow in the left hand", [this] { Hold(0, 0, 0x01060100, 3000); }, -1},
        {"empty hands", [this] { Hold(0, 0); }, 0},
        {"the weapon in use lost its glow", [this] { player->rightHand.extra[0] = 0; }, 0},
        {"a shield alone", [this] { Hold(0, 0, 0x02010100, 1000); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(0x01070100, 4000);
        auto* glow = Store(new AssaClassUpWeaponNew());
        glow->Start(player.get(), 21, GLOW_KIND_AGING);
        const int script = glow->Script;
        Steps(1);
        c.change();
        Steps(1);
        if (c.stepsLeft < 0) {
            EXPECT_EQ(Count(), 1);
            EXPECT_EQ(glow->Kind, GLOW_KIND_AGING);
            EXPECT_EQ(Emitter(script).IsVisible(), 1);
        } else {
            EXPECT_EQ(Count(), c.stepsLeft);
            EXPECT_EQ(Emitter(script).IsVisible(), 0);
            EXPECT_EQ(Emitter(script).stopEmitting, 1);
            if (c.stepsLeft) {
                EXPECT_EQ(glow->Kind, 0);
                EXPECT_EQ(glow->Script, -1);
                Steps(1);
                EXPECT_EQ(Count(), 0);
            }
        }
        InitLiveEffects();
    }
}

} // namespace
} // namespace live_effect_test
