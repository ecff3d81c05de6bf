// Skill effect objects by code: what each recipe places in its group, the roar's models by value,
// the pike ring at value 0, the impact variants, and the sparks that follow a travelling effect.
#include "recipe_fixture.h"

#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace effect_test {
namespace {

// Runs skill and follow-spark recipes by code on the global effect manager and reads back what
// they leave: group members, objects in the sorted and unsorted slots, fading lights and script
// emitters. Tables hold the return values, member counts and lights of many codes, while the other
// tests look at the delays, positions and animations of single recipes. These stores outlive a
// call, so a case clears what it is about to count. Marking the groups busy shows how far a recipe
// gets before it needs one.
class EffectSkillObjectsTest : public RecipeFixture {
  protected:
    // Keeps the order of the slots but loses their indexes, and skips empty slots because a cast
    // of null gives null. Objects of a type derived from T are counted too.
    template <class T> static std::vector<T*> Of(const EffectObjectGroup& g) {
        std::vector<T*> out;
        for (HoEffectObject* m : g.members)
            if (auto* t = dynamic_cast<T*>(m)) out.push_back(t);
        return out;
    }
};

// The fading light each recipe starts at the point, with its colour, strength and fade step
// (value 3 where the strength grows with it).
TEST_F(EffectSkillObjectsTest, RecipesStartTheirFadingLights) {
    const struct {
        int code;
        int r, g, b, strength, fade;
    } cases[] = {
        {6500, 200, 200, 200, 260, 1},      {6810, 250, 0, 0, 200, 3},
        {44002, 255, 50, 50, 200, 3},       {60740, 230, 150, 150, 200, 1},
        {0x1010001, 230, 150, 150, 200, 1}, {0x1020001, 90, 90, 250, 200, 3},
        {0x2020001, 255, 100, 100, 200, 3}, {0x2020002, 255, 100, 100, 200, 3},
        {0x2100003, 255, 100, 100, 200, 3}, {0x3010001, 50, 50, 200, 230, 3},
        {0x6100003, 50, 50, 200, 230, 3},   {0x3020001, 50, 100, 255, 230, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EffectObjects.DeleteAll();
        // Lights are not group members, so they are cleared by their own call; otherwise the
        // single light expected below could belong to an earlier row.
        ClearFadingLights();
        EffectObjects.CreateSkillEffect(100, 200, 300, 0, 0, 0, c.code, 3);
        const auto lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        const smFADELIGHT& l = *lights[0];
        EXPECT_EQ((std::vector<int>{l.x, l.y, l.z}), (std::vector<int>{100, 200, 300}));
        // Alpha is 255 for each of these recipes, so the table has no column for it.
        EXPECT_EQ((std::vector<int>{l.r, l.g, l.b, l.a}), (std::vector<int>{c.r, c.g, c.b, 255}));
        EXPECT_EQ(l.strength, c.strength);
        EXPECT_EQ(l.fadeStep, c.fade);
    }
}

TEST_F(EffectSkillObjectsTest, RecipesPlaceTheirMembers) {
    // The result is no measure of what was made: 6500 returns 0 with 100 members placed, and 12345
    // returns 1 with none. The value can decide the count as well: 0x3010001 places 30 members at
    // value 0 and none at -15, returning 1 both times.
    const struct {
        int code, v, result, members;
    } cases[] = {
        {1400, 0, 1, 3},       {2000, 0, 1, 1},        {6500, 0, 0, 100},     {6810, 0, 1, 36},
        {44001, 0, 1, 2},      {50001, 0, 1, 1},       {60740, 0, 1, 19},     {0x1010001, 0, 1, 19},
        {61000, 0, 1, 73},     {0x1010003, 0, 1, 74},  {0x1020002, 0, 1, 85}, {0x1020001, 0, 1, 36},
        {0x1040002, 0, 1, 20}, {0x2020001, 0, 1, 36},  {0x2100003, 0, 1, 36}, {0x4100002, 0, 1, 6},
        {0x6100003, 0, 1, 15}, {12345, 0, 1, 0},       {0x1020003, 0, 1, 85}, {0x2020002, 0, 1, 36},
        {0x3010001, 0, 1, 30}, {0x3010001, -15, 1, 0}, {60741, 0, 1, 6},      {0x2020003, 10, 1, 8},
        {0x4010003, 0, 1, 1},  {0x3020001, 0, 1, 20},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        // A failure prints the code in hex, so the decimal row 6500 shows up as 1964.
        EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, c.code, c.v), c.result)
            << std::hex << c.code;
        EXPECT_EQ(Members(EffectObjects.groups[0]), c.members) << std::hex << c.code;
    }
}

TEST_F(EffectSkillObjectsTest, TheRoarMakesItsModelsByValueAndAlwaysItsLightsAndScript) {
    Script("Skill2FighterRoar1");
    EffectObjects.CreateSkillEffect(0, 0, 0, 0, 100, 0, 60741, 10);
    const auto models = Of<HoEffectPat>(EffectObjects.groups[0]);
    ASSERT_EQ(models.size(), 6u);
    std::vector<int> delays;
    // Delays are stored beside the members under the same index, so this loop walks the slots
    // itself; the list from Of no longer knows them. The lights in the group are passed over.
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
        if (dynamic_cast<HoEffectPat*>(EffectObjects.groups[0].members[i]))
            delays.push_back(EffectObjects.groups[0].delays[i]);
    EXPECT_EQ(delays, (std::vector<int>{45, 47, 49, 51, 53, 55}));
    for (const HoEffectPat* m : models)
        EXPECT_EQ(m->endFrame, 11);
    EXPECT_EQ(Of<HoEffectLight>(EffectObjects.groups[0]).size(), 2u);
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);

    EffectObjects.DeleteAll();
    // The emitters live outside the groups, so they are emptied separately and the last count
    // belongs to the second roar alone.
    MainParticleScripts.emitters.clear();
    // At value 10 the roar made six models, at -25 it makes none, yet the two lights and the
    // emitter are still expected.
    EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 60741, -25);
    EXPECT_TRUE(Of<HoEffectPat>(EffectObjects.groups[0]).empty());
    EXPECT_EQ(Of<HoEffectLight>(EffectObjects.groups[0]).size(), 2u);
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
}

TEST_F(EffectSkillObjectsTest, ThePikeRingAtValueZeroStandsAtThePointWithDustFromEightToEighteenThousand) {
    EffectObjects.CreateSkillEffect(1000, 0, 2000, 0, 0, 0, 0x3010001, 0);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    const auto pikes = Of<HoEffectPat>(g);
    const auto dust = Of<HoParticleDest>(g);
    // Fifteen pikes and fifteen dust emitters make up the 30 members that the table above expects
    // for this code at value 0.
    ASSERT_EQ(pikes.size(), 15u);
    ASSERT_EQ(dust.size(), 15u);
    for (const HoEffectPat* p : pikes) {
        EXPECT_FLOAT_EQ(p->position[0], 1000.0f);
        EXPECT_FLOAT_EQ(p->position[2], 2000.0f);
    }
    for (const HoParticleDest* d : dust) {
        // Distances are taken in the ground plane from the point (1000, 2000). The start has to
        // lie within 2 of the 8000 circle, while the destination may stray by 800, from 17200 to
        // 18800.
        EXPECT_NEAR(std::hypot(d->position[0] - 1000.0, d->position[2] - 2000.0), 8000.0, 2.0);
        EXPECT_FLOAT_EQ(d->position[1], 500.0f);
        const double r = std::hypot(d->destination[0] - 1000.0, d->destination[2] - 2000.0);
        EXPECT_NEAR(r, 18000.0, 800.0);
        EXPECT_EQ(d->destination[1], 500);
    }
}

TEST_F(EffectSkillObjectsTest, FollowSparksFollowTheirEffectUntilItIsGone) {
    LoadAnimation("SkillSpark2", "ImageNum=0\nDelay=50\nBlendValue=255\n", 1);
    // Made on the heap so that it can be destroyed in the middle of the test, while the sparks are
    // still following it.
    auto* leader = new HoEffectObject();
    leader->live = 1;
    leader->SetPos(5000, 6000, 7000);
    EXPECT_EQ(EffectObjects.CreateFollowSparkEffect(0, 0, 0, 24000, leader), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    ASSERT_EQ(Members(g), 4);
    auto* flash = dynamic_cast<HoPrimitiveBillboard*>(g.members[0]);
    ASSERT_NE(flash, nullptr);
    // The recipe was given the origin as its point, so the 5000 read after this step can have come
    // only from the leader.
    flash->Main();
    EXPECT_FLOAT_EQ(flash->position[0], 5000.0f);
    delete leader;
    // The flash refers to its leader through a slot, not through a bare pointer. Once the leader
    // is gone, this step leaves that slot negative and the position as it was.
    flash->Main();
    EXPECT_FLOAT_EQ(flash->position[0], 5000.0f) << "it goes on from the last place it took";
    EXPECT_LT(flash->followed.slot, 0);
    // The first sparks still hold group 0, so this call is checked in group 1. With this code and
    // no effect to follow it returns 1 and places nothing.
    EXPECT_EQ(EffectObjects.CreateFollowSparkEffect(0, 0, 0, 24001, nullptr), 1);
    EXPECT_EQ(Members(EffectObjects.groups[1]), 0);
}

} // namespace
} // namespace effect_test

namespace effect_test {
namespace {

TEST_F(EffectSkillObjectsTest, TheTripleSwingAndTheFlyingPikes) {
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 5000, 0, 44002, 10), 1);
    const EffectObjectGroup& swing = EffectObjects.groups[0];
    EXPECT_EQ(Of<HoEffectPat>(swing).size(), 5u);
    const auto fire = Of<HoParticleDest>(swing);
    ASSERT_EQ(fire.size(), 10u);
    // The emission time grows with the value: 0.02 * 10 + 0.29 = 0.49 at value 10.
    EXPECT_FLOAT_EQ(fire[0]->emissionTime, 0.02f * 10 + 0.29f);
    EXPECT_EQ(fire[0]->destination[1], -2000);
    EXPECT_EQ(Members(swing), 46);
    const auto swings = Of<HoEffectPat>(swing);
    // The angle passed in is more than a full turn of 4096. 5000 % 4096 is 904, half a turn more
    // is 2952, and -2952 - 2048 gives -5000; the mask brings that back into range as 3192.
    EXPECT_EQ(swings[4]->heading, (-(5000 % 4096 + 2048) - 2048) & 4095) << "the third swing turned back";
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0]->g, 50);

    EffectObjects.DeleteAll();
    ClearFadingLights();
    EXPECT_EQ(EffectObjects.CreateSkillEffect(1000, 0, 0, 0, 0, 0, 0x3020001, 0), 1);
    const EffectObjectGroup& pikes = EffectObjects.groups[0];
    EXPECT_EQ(Of<HoEffectPat>(pikes).size(), 10u) << "the model flyers";
    const auto dust = Of<HoParticleDest>(pikes);
    ASSERT_EQ(dust.size(), 10u);
    // The first dust emitter aims 28000 along x from the point at 1000, so at 29000.
    EXPECT_EQ(dust[0]->destination[0], 1000 + 28000);
    EXPECT_FLOAT_EQ(dust[0]->emissionTime, 0.29f);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0]->b, 255);

    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 44002, 1), 0);
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 0x3020001, 1), 0);
    // The one light counted here was left by the successful call above and is deliberately not
    // cleared: a failed call that lit the point would make it two.
    EXPECT_EQ(Lights().size(), 1u) << "no free group: no light";
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test

namespace effect_test {
namespace {

// The rage's flash and hit stand in sorted slots beside the point; its four layers follow in a group.
// A single free sorted slot goes to the flash, and the hit then finds none.
TEST_F(EffectSkillObjectsTest, TheRageTakesTwoSortedSlotsThenItsGroup) {
    // The recipe's animations are put into the store first, since the checks below look them up
    // there by stem plus ".ini".
    for (const char* stem : {"Light1", "CriticalHit1", "SkillRageofZecram1"})
        LoadAnimation(stem, "ImageNum=0\nDelay=50\nBlendValue=255\n", 1);
    EXPECT_EQ(EffectObjects.CreateSkillEffect(1000, 2000, 3000, 0, 0, 0, 44000, 0), 1);
    const char* placed[] = {"Light1.ini", "CriticalHit1.ini"};
    for (int i = 0; i < 2; ++i) {
        const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.sorted[i]);
        ASSERT_NE(b, nullptr) << placed[i];
        EXPECT_EQ(b->animation, EffectImages.FindAnimation(placed[i]));
        // Each axis may lie 0 to 49 beyond the point, both ends included, so x is accepted from
        // 1000 to 1049.
        const float at[3] = {1000, 2000, 3000};
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(b->position[a], at[a]) << placed[i];
            EXPECT_LE(b->position[a], at[a] + 49) << placed[i];
        }
    }
    EXPECT_EQ(EffectObjects.sorted[2], nullptr);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    // The four layers start one after another, 2 apart, and share one animation.
    EXPECT_EQ(Delays(g), (std::vector<int>{0, 2, 4, 6}));
    for (const HoPrimitiveBillboard* b : Of<HoPrimitiveBillboard>(g))
        EXPECT_EQ(b->animation, EffectImages.FindAnimation("SkillRageofZecram1.ini"));

    EffectObjects.DeleteAll();
    // Plain objects fill the slots from 1 up, so slot 0 is the single free one.
    for (int i = 1; i < EFFECT_SLOT_MAX; ++i)
        EffectObjects.sorted[i] = new HoEffectObject();
    // A result of 0 does not mean that nothing was made: the flash placed before the failure stays
    // in its slot.
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 44000, 0), 0);
    ASSERT_NE(EffectObjects.sorted[0], nullptr) << "the flash took the last slot";
    EXPECT_EQ(Members(EffectObjects.groups[0]), 0) << "no layers without the hit";
    EffectObjects.DeleteAll();
}

TEST_F(EffectSkillObjectsTest, TheWindArrowsBowSparksStartOnlyWithItsModel) {
    // Bow sparks stand in the unsorted slots and not in the recipe's group, so the group's member
    // count does not include them. Empty slots add 0, as the cast of null gives null.
    auto bows = [] {
        int n = 0;
        for (HoEffectObject* e : EffectObjects.unsorted)
            n += dynamic_cast<HoParticleBow*>(e) != nullptr;
        return n;
    };
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 0x4010003, 0), 1);
    EXPECT_EQ(Of<HoEffectPat>(EffectObjects.groups[0]).size(), 1u);
    EXPECT_EQ(bows(), 1);

    EffectObjects.DeleteAll();
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, 0x4010003, 0), 0);
    EXPECT_EQ(bows(), 0) << "no group: the recipe stops before the sparks";
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test

namespace effect_test {
namespace {

// Each follow-spark code: its billboards in order, each bound to the effect it follows.
TEST_F(EffectSkillObjectsTest, EachFollowSparkCodeMakesItsBillboardsAllFollowingTheEffect) {
    for (const char* stem :
         {"Shield2", "SkillSpark1", "SkillSpark2", "SkillSpiritImpact1", "SkillSpiritImpact2"})
        LoadAnimation(stem, "ImageNum=0\nDelay=50\nBlendValue=255\n", 1);
    const struct {
        int code;
        std::vector<const char*> animations;
    } cases[] = {
        {20002, {"Shield2.ini"}},
        {24000, {"SkillSpark2.ini", "SkillSpark1.ini", "SkillSpark1.ini", "SkillSpark1.ini"}},
        {24003,
         {"SkillSpiritImpact2.ini", "SkillSpiritImpact1.ini", "SkillSpiritImpact1.ini",
          "SkillSpiritImpact1.ini"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EffectObjects.DeleteAll();
        HoEffectObject leader;
        leader.live = 1;
        ASSERT_EQ(EffectObjects.CreateFollowSparkEffect(0, 0, 0, c.code, &leader), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        // The delays are all 0, so the billboards of one code start together; 24000 and 24003 make
        // four each, the first with a different animation from the other three.
        EXPECT_EQ(Delays(g), std::vector<int>(c.animations.size(), 0));
        const auto made = Of<HoPrimitiveBillboard>(g);
        ASSERT_EQ(made.size(), c.animations.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->animation, EffectImages.FindAnimation(c.animations[i])) << i;
            // Turns the stored reference back into an object, which has to be this very leader and
            // not just some live effect.
            EXPECT_EQ(FindEffect(made[i]->followed), &leader) << i;
        }
        // The leader is a local of this pass, so the sparks that refer to it are removed before it
        // goes out of scope.
        EffectObjects.DeleteAll();
    }
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateFollowSparkEffect(0, 0, 0, 24000, nullptr), 0);
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test

namespace effect_test {
namespace {

// Without a free group a recipe returns 0; the rows that light the point before looking for one
// keep that light, and the shield its flash as well.
TEST_F(EffectSkillObjectsTest, WithoutAGroupTheLightsStartedBeforeTheSearchStay) {
    // Columns give what remains after a failed call. 44002 and 0x3020001 do light the point when
    // they get a group, as the light table above shows, but leave nothing here, so their light
    // comes after the search. 60740 and 0x1010001 leave a light and one sorted object.
    const struct {
        int code;
        size_t lights, sorted;
    } cases[] = {
        {6500, 1, 0},      {6810, 1, 0},  {0x1020001, 1, 0}, {0x2020001, 1, 0}, {0x2020002, 1, 0},
        {0x2100003, 1, 0}, {60740, 1, 1}, {0x1010001, 1, 1}, {0x3010001, 1, 0}, {0x6100003, 1, 0},
        {0x1040002, 0, 0}, {44002, 0, 0}, {0x3020001, 0, 0}, {61000, 0, 0},     {0x4100002, 0, 0},
    };
    AllGroupsBusy(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClearFadingLights();
        EXPECT_EQ(EffectObjects.CreateSkillEffect(0, 0, 0, 0, 0, 0, c.code, 3), 0);
        EXPECT_EQ(Lights().size(), c.lights);
        size_t sorted = 0;
        // Counts and empties the sorted slots in one pass. The reference lets the loop null the
        // slot itself, so the next row starts from zero while the groups stay marked busy.
        for (HoEffectObject*& e : EffectObjects.sorted) {
            sorted += e != nullptr;
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(sorted, c.sorted);
    }
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test
