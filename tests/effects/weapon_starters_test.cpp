// The weapon starters: the class-up glow that is not doubled, the aging glows rebuilt for the own
// character, the trails between bones, and the bursts at the weapon point by hit frame.
#include "skill_class_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/weapon_starters.h"
#include "effects/skill/trails.h"
#include "effects/skill/weapon_glows.h"

#include <array>

namespace live_effect_test {
namespace {

class WeaponStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"ClassUpWeapon1", "ClassUpWeapon2", "AgingEffect22", "Skill3Hit1", "Skill3Hit2",
                    "Skill3Hit6", "Skill3FighterBoneSmash1"});
        // Each axis gets its own value, so a light placed by the wrong coordinate does not match
        // by chance; 2000 is the unit height that the light checks compare with.
        player->pX = 1000;
        player->pY = 2000;
        player->pZ = 3000;
        Hold(player.get(), 0x01010100, true);
        player->rightHand.model = &body; // a weapon shown: it has a point
    }
    // Fills only the right hand and leaves the left as it was. The flag goes into extra[0], on
    // which the glow starters depend.
    static void Hold(smUNIT* unit, int32_t right, bool glows) {
        unit->rightHand.itemCode = right;
        unit->rightHand.extents[0] = 4000;
        unit->rightHand.extra[0] = glows ? 1 : 0;
    }
    // Compares the owner pointer as well as the kind, so glows of another unit in the same table
    // are not counted.
    static int Glows(const smUNIT* unit, int kind) {
        return Count([&](const cASSAEFFECT& e) { return e.Owner == unit && e.Kind == kind; });
    }
};

TEST_F(WeaponStartersTest, TheClassUpGlowIsNotDoubledAndNeedsAGlowingHand) {
    EXPECT_EQ(StartClassUpWeaponGlow(player.get()), 1);
    EXPECT_EQ(StartClassUpWeaponGlow(player.get()), 0);
    EXPECT_EQ(Glows(player.get(), GLOW_KIND_CLASS_UP), 1);

    auto other = MakeUnit(5);
    Ready(other.get());
    Hold(other.get(), 0x01010100, false);
    EXPECT_EQ(StartClassUpWeaponGlow(other.get()), 0) << "no glow flag";
    // The right hand keeps its item without the flag, so the change from 0 to 1 comes from the
    // left hand alone.
    other->leftHand.itemCode = 0x02010100;
    other->leftHand.extra[0] = 1;
    EXPECT_EQ(StartClassUpWeaponGlow(other.get()), 1) << "the left hand's will do";
    EXPECT_EQ(StartClassUpWeaponGlow(nullptr), 0);
}

TEST_F(WeaponStartersTest, AgingGlowsAreOneOrTwoAndRebuiltForTheOwnCharacter) {
    // The last two numbers are the expected counts of first and second glows. Braces at exactly
    // 100 still get both and daggers at 99 get none.
    const struct Case {
        const char* name;
        int32_t right;
        int value;
        int first, second;
    } cases[] = {
        {"a sword", 0x01070100, 150, 1, 0},
        {"daggers", 0x010A0100, 150, 1, 1},
        {"braces", 0x010B0100, 100, 1, 1},
        {"a value below 100", 0x010A0100, 99, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is not cleared between cases, so each later call meets the glows of the case
        // before. Braces after daggers must still count 1 and 1, not 2 and 2, and the last case
        // must drop to 0 and 0: the old glows stop even when the value is too low for new ones.
        Hold(player.get(), c.right, true);
        StartWeaponAgingGlow(player.get(), 22, c.value);
        EXPECT_EQ(Glows(player.get(), GLOW_KIND_AGING), c.first) << "the old glows stop first";
        EXPECT_EQ(Glows(player.get(), GLOW_KIND_AGING_SECOND), c.second);
    }
    // Another character's running glow is not rebuilt.
    auto other = MakeUnit(5);
    Ready(other.get());
    Hold(other.get(), 0x010A0100, true);
    EXPECT_EQ(StartWeaponAgingGlow(other.get(), 22, 150), 1);
    // For a unit other than the player the running glow is kept, so the second call returns 0 and
    // the count stays at one.
    EXPECT_EQ(StartWeaponAgingGlow(other.get(), 22, 150), 0);
    EXPECT_EQ(Glows(other.get(), GLOW_KIND_AGING), 1);
}

TEST_F(WeaponStartersTest, TheBoxHandTrailsHoldAndFade) {
    StartBoxHandTrails(player.get());
    int trails = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* t = dynamic_cast<const cAssaMotionBlur*>(e)) {
            // The cast picks the trails out of a table of mixed effects. They are counted because
            // with no trail in the table the checks inside the loop would not run at all.
            ++trails;
            EXPECT_EQ(t->HoldSteps, 15);
            EXPECT_EQ(t->AlphaOffset, -180);
        }
    EXPECT_EQ(trails, 2);
}

TEST_F(WeaponStartersTest, ABoneSmashGivesTheWeakerLightOnItsFirstHitFrame) {
    // Only hit count 1 differs: a trail of 12 steps, strength 140 and no cast script. Counts 2 and
    // 3 both give 15 steps, strength 200 and one cast script.
    const struct Case {
        int hitCount;
        int trailSteps;
        int strength;
        int castScripts;
    } cases[] = {{1, 12, 140, 0}, {2, 15, 200, 1}, {3, 15, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitCount);
        // Effects, lights and script emitters are held apart, so all three are emptied; leftovers
        // of the case before would upset the exact counts below.
        ClearTable();
        ClearFadingLights();
        MainParticleScripts.ResetEmitters();
        player->motionHitCount = c.hitCount;
        EXPECT_EQ(StartBoneSmashHit(player.get()), 1);
        ASSERT_EQ(CountOf<AssaSkillWeaponMotionBlur>(), 1);
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* t = dynamic_cast<const AssaSkillWeaponMotionBlur*>(e))
                EXPECT_EQ(t->Duration, c.trailSteps);
        EXPECT_EQ(Running("Skill3Hit6"), 1);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].y, player->pY) << "the light stands at the unit's height";
        // The four channels are compared as one array. The extra parentheses are needed because
        // the macro would otherwise split its arguments at the commas inside the braces.
        EXPECT_EQ((std::array<int, 4>{lights[0].r, lights[0].g, lights[0].b, lights[0].a}),
                  (std::array<int, 4>{255, 100, 50, 0}));
        EXPECT_EQ(Running("Skill3FighterBoneSmash1"), c.castScripts);
        // ScriptName and ScriptPos take an emitter index, hence the loop by number. For hit count
        // 1 nothing matches; otherwise the script stands at 2000 + 2000 = 4000.
        for (size_t i = 0; i < MainParticleScripts.emitters.size(); ++i)
            if (MainParticleScripts.emitters[i].alive && ScriptName(int(i)) == "Skill3FighterBoneSmash1")
                EXPECT_EQ(ScriptPos(int(i)).y, player->pY + 2000) << "over the unit, not the raised point";
    }
}

TEST_F(WeaponStartersTest, WithoutAWeaponPointOnlyTheTrailIsMade) {
    player->ready = 0; // no weapon point
    for (auto start : {StartBoneSmashHit, StartGrandSmashHit, StartSkill3Hit1}) {
        ClearTable();
        start(player.get());
        EXPECT_TRUE(Lights().empty());
    }
    // The emitters are not reset inside the loop, so this sum covers all three calls, and it is 0
    // only if none of the scripts runs.
    EXPECT_EQ(Running("Skill3Hit6") + Running("Skill3Hit2") + Running("Skill3Hit1"), 0);
    StartGrandSmashHit(player.get());
    EXPECT_EQ(CountOf<AssaSkillWeaponMotionBlur>(), 1) << "the trail stays";
    for (auto start : {StartBoneSmashHit, StartGrandSmashHit, StartSkill3Hit1})
        EXPECT_EQ(start(nullptr), 0);
}

TEST_F(WeaponStartersTest, TheGrandSmashBurstsAboveTheWeaponPoint) {
    int x = 0, y = 0, z = 0;
    ASSERT_EQ(player->GetWeaponPosition(&x, &y, &z), 1);
    StartGrandSmashHit(player.get());
    ASSERT_EQ(Running("Skill3Hit2"), 1);
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].y, y + 3000);
    EXPECT_EQ(lights[0].strength, 250);
}

// Each weapon-point burst lights the place by its own colour, strength and fade, and starts its
// script; the light of the first hit frame stands at the unit's height.
TEST_F(WeaponStartersTest, EachWeaponPointBurstLightsAndScriptsItsPlace) {
    int wx = 0, wy = 0, wz = 0;
    ASSERT_EQ(player->GetWeaponPosition(&wx, &wy, &wz), 1);
    // The weapon point must be read before this table, since the grand smash row uses wy + 3000.
    // The other rows take the light's height from the unit, though x and z still come from the
    // weapon point.
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        int hitCount;
        const char* script;
        int y; // of the light
        std::array<int, 4> colour;
        int strength, fadeStep;
    } cases[] = {
        {"skill 3 hit", StartSkill3Hit1, 2, "Skill3Hit1", player->pY, {255, 100, 50, 0}, 190, 3},
        {"bone smash, first frame",
         StartBoneSmashHit,
         1,
         "Skill3Hit6",
         player->pY,
         {255, 100, 50, 0},
         140,
         3},
        {"bone smash, later frame",
         StartBoneSmashHit,
         2,
         "Skill3Hit6",
         player->pY,
         {255, 100, 50, 0},
         200,
         3},
        {"grand smash", StartGrandSmashHit, 2, "Skill3Hit2", wy + 3000, {0, 100, 50, 0}, 250, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearFadingLights();
        MainParticleScripts.ResetEmitters();
        player->motionHitCount = c.hitCount;
        EXPECT_EQ(c.start(player.get()), 1);
        EXPECT_EQ(Running(c.script), 1);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].x, wx);
        EXPECT_EQ(lights[0].y, c.y);
        EXPECT_EQ(lights[0].z, wz);
        EXPECT_EQ((std::array<int, 4>{lights[0].r, lights[0].g, lights[0].b, lights[0].a}), c.colour);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].fadeStep, c.fadeStep);
    }
}

TEST_F(WeaponStartersTest, TheTrailsRunTheirSteps) {
    StartBoxHandTrails(player.get());
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* t = dynamic_cast<const cAssaMotionBlur*>(e)) EXPECT_EQ(t->Duration, 45);
    ClearTable();
    // The trail runs 70 steps for each second asked for: 1 gives 70 and 2 gives 140.
    const struct Case { int seconds, steps; } cases[] = {{1, 70}, {2, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ClearTable();
        StartWeaponLightTrail(player.get(), c.seconds);
        ASSERT_EQ(CountOf<AssaSkillWeaponMotionBlur>(), 1);
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* t = dynamic_cast<const AssaSkillWeaponMotionBlur*>(e))
                EXPECT_EQ(t->Duration, c.steps);
    }
}

// A hand glows only with an item in it and its glow flag set; either hand will do.
TEST_F(WeaponStartersTest, AGlowNeedsAnItemWithItsGlowFlag) {
    // The third row shows that a flag alone is not enough, the fourth that an item alone is not.
    const struct Case {
        const char* name;
        int32_t rightCode, leftCode;
        int16_t rightFlag, leftFlag;
        int glows;
    } cases[] = {
        {"right item glowing", 0x01010100, 0, 1, 0, 1},
        {"left item glowing", 0, 0x02010100, 0, 1, 1},
        {"a glow flag in an empty hand", 0, 0, 1, 1, 0},
        {"items without the flag", 0x01010100, 0x02010100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new unit for each case means that no earlier glow can cause a 0. Both starters succeed
        // on the same unit, so a class-up glow does not block an aging one.
        auto unit = MakeUnit(5);
        Ready(unit.get());
        unit->rightHand.itemCode = c.rightCode;
        unit->rightHand.extra[0] = c.rightFlag;
        unit->leftHand.itemCode = c.leftCode;
        unit->leftHand.extra[0] = c.leftFlag;
        EXPECT_EQ(StartClassUpWeaponGlow(unit.get()), c.glows);
        EXPECT_EQ(StartWeaponAgingGlow(unit.get(), 22, 150), c.glows);
        // The effects point to their owner, so they are dropped before the unit goes out of scope
        // at the end of this pass.
        ClearTable();
    }
}

} // namespace
} // namespace live_effect_test
