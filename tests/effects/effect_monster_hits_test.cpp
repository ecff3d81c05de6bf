// Monster hit and skill effects: the codes the starter shows at once, the recipes composed in a
// group or a lone slot, and what needs a free group.
#include "recipe_fixture.h"

#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_tracker.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"

#include <gtest/gtest.h>

#include <string>

namespace effect_test {
namespace {

class EffectMonsterHitsTest : public RecipeFixture {
  protected:
    void SetUp() override {
        RecipeFixture::SetUp();
        for (const char* name : {"HulkHit1", "HulkHit2", "HulkHit3", "MineGolemSkill", "SerqbusMagic1"})
            Script(name);
    }
    static int ActiveLights() { return int(Lights().size()); }
};

TEST_F(EffectMonsterHitsTest, TheHulkHitStartsExactlyOneOfItsThreeScriptsAndAGreenLight) {
    for (int i = 0; i < 6; ++i) {
        MainParticleScripts.emitters.clear();
        ClearFadingLights();
        EXPECT_EQ(StartMonsterHitEffect(0, 0, 0, 35422), 1);
        EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
        ASSERT_EQ(ActiveLights(), 1);
        EXPECT_EQ(FadingLights[0].g, 255);
        EXPECT_EQ(FadingLights[0].r, 100);
    }
}

TEST_F(EffectMonsterHitsTest, ALoneFireBurstStillNeedsAFreeGroup) {
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, 29001), 0);
    EXPECT_EQ(EffectObjects.unsorted[0], nullptr);
    AllGroupsBusy(0);
    EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, 29001), 1);
    const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.unsorted[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->sizeX, 25.0f);
}

TEST_F(EffectMonsterHitsTest, GroupRecipesPlaceTheirMembers) {
    const struct {
        int code, members;
    } cases[] = {{35102, 11}, {35200, 14}, {35201, 14}, {60731, 14}, {30000, 11}, {35400, 14}, {35401, 14}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, c.code), 1) << c.code;
        EXPECT_EQ(Members(EffectObjects.groups[0]), c.members) << c.code;
    }
}

TEST_F(EffectMonsterHitsTest, RisingAndOutgoingMovesFillTheirGroupOnTheirDelays) {
    const struct {
        int code, moveCode, members, lastDelay, lights;
        bool rising;
    } cases[] = {{35635, 35634, 10, 63, 1, true},
                 {60680, 60680, 20, 133, 1, false},
                 {60681, 60681, 20, 133, 1, false},
                 {60750, 60750, 20, 19, 0, false}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ClearFadingLights();
        EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 1000, 0, c.code), 1) << c.code;
        const EffectObjectGroup& g = EffectObjects.groups[0];
        ASSERT_EQ(Members(g), c.members) << c.code;
        EXPECT_EQ(g.delays[c.members - 1], c.lastDelay) << c.code;
        EXPECT_EQ(ActiveLights(), c.lights) << c.code;
        auto* m = dynamic_cast<HoNewEffectMove*>(g.members[1]);
        ASSERT_NE(m, nullptr) << c.code;
        EXPECT_EQ(m->GetCode(), c.moveCode) << c.code;
        smVEC3 from{};
        m->GetCurrentPos(&from);
        if (c.rising) {
            EXPECT_EQ(from.y, 0) << c.code;
            EXPECT_EQ(m->target[0], from.x) << c.code;
            EXPECT_EQ(m->target[2], from.z) << c.code;
            EXPECT_GE(m->target[1], 15000) << c.code;
        } else {
            EXPECT_EQ(from.y, 9000) << c.code;
            EXPECT_EQ(m->target[1], 9000) << c.code;
            // Outward: the target lies farther from the point than the start.
            const double start = double(from.x) * from.x + double(from.z) * from.z;
            const double end = double(m->target[0]) * m->target[0] + double(m->target[2]) * m->target[2];
            EXPECT_GT(end, start) << c.code;
        }
    }
}

// Every lit recipe but the rising moves lights before it looks for a group, so the light stays
// when every group is busy.
TEST_F(EffectMonsterHitsTest, OnlyRisingMovesWaitForAGroupBeforeTheyLight) {
    const struct { int code, lights; } cases[] = {{35635, 0}, {30000, 1}, {60680, 1}, {60681, 1}, {60750, 0}};
    AllGroupsBusy(1);
    for (const auto& c : cases) {
        ClearFadingLights();
        EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, c.code), 0) << c.code;
        EXPECT_EQ(ActiveLights(), c.lights) << c.code;
    }
    AllGroupsBusy(0);
}

TEST_F(EffectMonsterHitsTest, SerqbusMagicRisesAboveThePoint) {
    EXPECT_EQ(StartMonsterHitEffect(0, 1000, 0, 70003), 1);
    ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
    EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 6000.0f, 1.0f);
    EXPECT_EQ(ActiveLights(), 1);
}

TEST_F(EffectMonsterHitsTest, TheMineGolemSkillStartsItsScriptThenTheDarkLightAndTheModel) {
    EXPECT_EQ(StartMonsterSkillEffect(0, 5000, 0, 0, 0, 0, 35511), 1);
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    ASSERT_EQ(Members(g), 2);
    const auto* shade = dynamic_cast<const HoEffectLight*>(g.members[0]);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->colour[2], -255);
    EXPECT_FLOAT_EQ(shade->position[1], 4000.0f);
    const auto* pat = dynamic_cast<const HoEffectPat*>(g.members[1]);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->colour, 255);
    EXPECT_EQ(g.delays[1], 10);
}

TEST_F(EffectMonsterHitsTest, TheHeadCutterHitsWithTwoModelsInTheCastersAngles) {
    EXPECT_EQ(StartMonsterSkillEffect(0, 0, 0, 0, 1024, 0, 35411), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    ASSERT_EQ(Members(g), 2);
    EXPECT_EQ(g.delays[1], 6);
    const auto* pat = dynamic_cast<const HoEffectPat*>(g.members[0]);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->heading, (-1024 - 2048) & 4095);
    EXPECT_EQ(ActiveLights(), 1);
    AllGroupsBusy(1);
    ClearFadingLights();
    EXPECT_EQ(EffectObjects.CreateMonsterSkillEffect(0, 0, 0, 0, 0, 0, 35411), 0);
    EXPECT_EQ(ActiveLights(), 0) << "its light only with a free group";
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test
