// Monster hit and skill effects: the codes the starter shows at once, the recipes composed in a
// group or a lone slot, and what needs a free group.
#include "recipe_fixture.h"

#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_sweeps.h"
#include "effects/objects/effect_tracker.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/physics_objects.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace effect_test {
namespace {

// Runs monster hit and skill codes and inspects what they leave behind: script emitters in
// MainParticleScripts, entries in the fading lights, lone effects in the unsorted slots and
// members with delays in a group. The Start functions are called where scripts matter, the Create
// methods of EffectObjects where just the objects do. Most checks read groups[0], which holds the
// new effect as long as the groups were free before the call.
class EffectMonsterHitsTest : public RecipeFixture {
  protected:
    void SetUp() override {
        RecipeFixture::SetUp();
        // Scripts have to be in the store by name before a code can start them. The row test below
        // swaps the whole store for one with its own names.
        for (const char* name : {"HulkHit1", "HulkHit2", "HulkHit3", "MineGolemSkill", "SerqbusMagic1"})
            Script(name);
    }
    static int ActiveLights() { return int(Lights().size()); }
};

// Which of the three scripts starts is random, so the run is repeated. Emitters and lights are
// cleared each time, or the counts of one would add up over the runs and the light would not be in
// entry 0.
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

// Each code's light (colour, strength, fade step) and the particle script it starts, by name and
// height: only the row's names are in the store, so a name taken from another row starts nothing.
TEST_F(EffectMonsterHitsTest, EachCodeLightsAndStartsTheScriptsOfItsRow) {
    const struct {
        int code;
        bool skill;
        std::vector<int> light; // r, g, b, strength; empty: none
        std::vector<const char*> scripts;
        // Height added to the script's start but not to the light: 70003 called at 20000 starts
        // its script at 25000, while its light stays at 20000.
        int lift;
    } cases[] = {
        {35422, false, {100, 255, 100, 100}, {"HulkHit1", "HulkHit2", "HulkHit3"}, 0},
        {35500, false, {255, 100, 100, 200}, {"MineGolemHit"}, 0},
        {35624, false, {100, 255, 100, 100}, {"BonehoundHit1", "BonehoundHit2", "BonehoundHit3"}, 0},
        {35628, false, {}, {"DMachineParticle1"}, 0},
        {60690, false, {}, {"IceValentoHit1"}, 0},
        {60691, false, {}, {"IceValentoHit2"}, 0},
        {70003, false, {100, 100, 255, 200}, {"SerqbusMagic1"}, 5000},
        {70004, false, {255, 100, 50, 200}, {"SerqbusMagic2"}, 5000},
        {70005, false, {108, 8, 136, 250}, {"SerqbusMagic3"}, 5000},
        {70006, false, {100, 100, 255, 200}, {"SerqbusMagicAttack1"}, 0},
        {70007, false, {255, 100, 50, 200}, {"SerqbusMagicAttack2"}, 0},
        {70008, false, {108, 8, 136, 250}, {"SerqbusMagicAttack3"}, 0},
        {30000, false, {200, 200, 200, 100}, {}, 0},
        {35635, false, {220, 100, 50, 220}, {}, 0},
        {60680, false, {50, 100, 255, 220}, {}, 0},
        {60681, false, {50, 100, 255, 220}, {}, 0},
        {35411, true, {100, 100, 255, 230}, {"HeadCutterHit1"}, 0},
        {35626, true, {}, {"OmiCronHit1"}, 0},
        {35511, true, {}, {"MineGolemSkill"}, 0},
    };
    for (const auto& c : cases) {
        // A row with three scripts picks one by rand: a few runs reach each.
        for (int run = 0; run < 6; ++run) {
            EffectObjects.DeleteAll();
            ClearFadingLights();
            // A fresh manager drops the running emitters together with the scripts that SetUp
            // loaded. Without it MineGolemSkill or a HulkHit would be in the store for every row.
            MainParticleScripts = ParticleScriptManager();
            for (const char* n : c.scripts)
                Script(n);
            if (c.skill)
                StartMonsterSkillEffect(100, 20000, 300, 0, 0, 0, c.code);
            else
                StartMonsterHitEffect(100, 20000, 300, c.code);
            // One emitter even for rows with three names, because those are alternatives and not a
            // set.
            ASSERT_EQ(MainParticleScripts.emitters.size(), c.scripts.size() ? 1u : 0u) << c.code;
            // Emitter positions are in units of 256: 25000 is stored as 97.65625, so the value is
            // scaled back before it is compared, with 1 unit left for rounding.
            if (!c.scripts.empty())
                EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 20000.0f + c.lift, 1.0f)
                    << c.code;
            const auto lights = Lights();
            // Fatal, since the lines after it read the first light and would run past an empty
            // list.
            ASSERT_EQ(lights.size(), c.light.empty() ? 0u : 1u) << c.code;
            if (c.light.empty()) continue;
            const smFADELIGHT& l = *lights[0];
            EXPECT_EQ((std::vector<int>{l.r, l.g, l.b, l.strength}), c.light) << c.code;
            // Shared by all lit rows: full alpha, a fade step of 1 and the very point of the call.
            EXPECT_EQ((std::vector<int>{l.a, l.fadeStep, l.x, l.y, l.z}),
                      (std::vector<int>{255, 1, 100, 20000, 300}))
                << c.code;
        }
    }
}

// The animations each group or lone-slot recipe shows, by name.
TEST_F(EffectMonsterHitsTest, EachRecipeShowsTheAnimationsOfItsRow) {
    const struct {
        int code;
        std::vector<std::string> names;
    } cases[] = {
        {29001, {"FireParticle1"}},
        {29004, {"FireParticle2"}},
        {29005, {"FireParticle1_blh"}},
        {29006, {"SkillSilraphim1"}},
        {29007, {"SkillVisTenus1"}},
        {60730, {"FireParticle1"}},
        {30000, {"MonsterWebHit1"}},
        {35102, {"blackhole", "ParticleMeteo1_blue"}},
        {35200, {"Power1", "MonsterImp1", "ParticleMeteo1_blue"}},
        {35201, {"Power1", "MonsterImp1", "ParticleMeteo1_blue"}},
        {60731, {"Power1", "MonsterImp1", "ParticleMeteo1_blue"}},
        {35400, {"MonsterMephit2", "MonsterMephit1"}},
        {35401, {"MonsterMephit2", "MonsterMephit1"}},
    };
    // All names of all rows are loaded before the first case. An animation belonging to another
    // row then has an index of its own and shows up as an extra entry instead of going unnoticed.
    std::set<std::string> all;
    for (const auto& c : cases)
        all.insert(c.names.begin(), c.names.end());
    for (const std::string& n : all)
        LoadAnimation(n, "ImageNum=0\nDelay=4\nBlendValue=255\n", 1);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateMonsterHitEffect(0, 20000, 0, c.code);
        std::set<int> shown;
        // Empty slots need no test of their own, because dynamic_cast on a null pointer gives
        // null. Effects that are not billboards, such as models or lights, are passed over.
        const auto note = [&](const HoEffectObject* e) {
            if (const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(e)) shown.insert(b->animation);
        };
        for (const EffectObjectGroup& g : EffectObjects.groups)
            for (const HoEffectObject* m : g.members)
                note(m);
        // Lone effects sit outside the groups, so both places have to be searched for a row's
        // animations.
        for (const HoEffectObject* e : EffectObjects.unsorted)
            note(e);
        std::set<int> want;
        for (const std::string& n : c.names)
            want.insert(EffectImages.FindAnimation((n + ".ini").c_str()));
        // Sets are compared, so it does not matter how often an animation appears. The counts are
        // checked by the tests on delays and members.
        EXPECT_EQ(shown, want) << c.code;
    }
}

// The launch of every burst particle a recipe makes, by its animation: horizontal and vertical
// speed, gravity and life within their ranges, its size, and the delays the group gives it.
TEST_F(EffectMonsterHitsTest, EachBurstLaunchesWithinTheRangesOfItsRow) {
    // One kind of particle in a recipe. The Lo and Hi values are inclusive limits: h is the
    // horizontal speed, v the vertical speed at launch, g the gravity and life the number of
    // steps. The delays are listed in member order, so their count is also the number of particles
    // expected.
    struct Shape {
        const char* animation;
        int hLo, hHi, vLo, vHi, gLo, gHi, lifeLo, lifeHi, width, height;
        std::vector<int> delays; // empty: placed alone in an unsorted slot
    };
    // Ten sparks released in waves of four, four and two, one step apart.
    const std::vector<int> sparkDelays{0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    const Shape fire{"FireParticle1", 85, 85, 70, 70, 2, 4, 15, 19, 25, 25, {}};
    const Shape imps{"MonsterImp1", 85, 85, 70, 70, 2, 4, 10, 14, 20, 20, {0, 1, 2}};
    const Shape smallSparks{"ParticleMeteo1_blue", 150, 199, 100, 349, -9, -5, 30, 49, 7, 40, sparkDelays};
    const Shape largeSparks{"ParticleMeteo1_blue", 170, 219, 100, 349, -15, -8, 30, 49, 14, 80, sparkDelays};
    const Shape thirdSparks{"ParticleMeteo1_blue", 120, 169, 70, 319, -15, -8, 50, 69, 14, 80, sparkDelays};
    // Some rows are scaled copies: 60730 is 29001 with size 10 instead of 25, and 35401 doubles
    // the speeds and size of 35400 but keeps its gravity and life.
    const struct {
        int code;
        std::vector<Shape> shapes;
    } cases[] = {
        {29001, {fire}},
        {29004, {{"FireParticle2", 85, 85, 70, 70, 2, 4, 15, 19, 25, 25, {}}}},
        {29005, {{"FireParticle1_blh", 85, 85, 70, 70, 2, 4, 15, 19, 25, 25, {}}}},
        {29006, {{"SkillSilraphim1", 85, 85, 70, 70, 2, 4, 15, 19, 25, 25, {}}}},
        {29007, {{"SkillVisTenus1", 85, 85, 70, 70, 2, 4, 15, 19, 25, 25, {}}}},
        {60730, {{"FireParticle1", 85, 85, 70, 70, 2, 4, 15, 19, 10, 10, {}}}},
        {35102, {smallSparks}},
        {35200, {imps, smallSparks}},
        {35201, {imps, largeSparks}},
        {60731, {imps, thirdSparks}},
        {35400, {{"MonsterMephit1", 85, 85, 70, 70, 2, 4, 10, 14, 20, 20, {0, 1, 2, 3}}}},
        {35401, {{"MonsterMephit1", 170, 170, 140, 140, 2, 4, 10, 14, 40, 40, {0, 1, 2, 3}}}},
    };
    for (const char* n : {"FireParticle1", "FireParticle2", "FireParticle1_blh", "SkillSilraphim1",
                          "SkillVisTenus1", "MonsterImp1", "ParticleMeteo1_blue", "MonsterMephit1"})
        LoadAnimation(n, "ImageNum=0\nDelay=4\nBlendValue=255\n", 1);
    for (const auto& c : cases) {
        // The effect is made anew for each shape, so that group 0 and the unsorted slots hold this
        // one recipe and nothing from the shape before.
        for (const Shape& shape : c.shapes) {
            SCOPED_TRACE(testing::Message() << c.code << " " << shape.animation);
            EffectObjects.DeleteAll();
            ASSERT_EQ(EffectObjects.CreateMonsterHitEffect(0, 20000, 0, c.code), 1);
            const int wanted = EffectImages.FindAnimation((std::string(shape.animation) + ".ini").c_str());
            std::vector<int> delays;
            int found = 0;
            // Called for every slot, including empty ones and particles of other shapes, which it
            // skips by type and animation. A failed ASSERT leaves just this lambda; the particle
            // is then not counted, and the totals below fail as well.
            const auto check = [&](const HoEffectObject* e, int delay) {
                const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(e);
                if (!b || b->animation != wanted) return;
                const auto* p = dynamic_cast<const HoPhysicsParticle*>(b->physics);
                ASSERT_NE(p, nullptr);
                ++found;
                delays.push_back(delay);
                const double h = std::hypot(double(p->vector[0]), double(p->vector[2]));
                // The ring heading splits the speed into whole units on each axis.
                EXPECT_GE(h, shape.hLo - 2.0);
                EXPECT_LE(h, shape.hHi + 0.5);
                EXPECT_GE(p->vector[1], float(shape.vLo));
                EXPECT_LE(p->vector[1], float(shape.vHi));
                EXPECT_GE(p->verticalSpeed, float(shape.gLo));
                EXPECT_LE(p->verticalSpeed, float(shape.gHi));
                EXPECT_GE(p->stepsLeft, shape.lifeLo);
                EXPECT_LE(p->stepsLeft, shape.lifeHi);
                EXPECT_FLOAT_EQ(b->sizeX, float(shape.width));
                EXPECT_FLOAT_EQ(b->sizeY, float(shape.height));
            };
            if (shape.delays.empty()) {
                for (const HoEffectObject* e : EffectObjects.unsorted)
                    check(e, 0);
                // A lone burst is a single particle in an unsorted slot, so exactly one must
                // match.
                EXPECT_EQ(found, 1);
            } else {
                const EffectObjectGroup& g = EffectObjects.groups[0];
                // Goes through all member places in order, which makes the collected delays
                // comparable with the row's list one by one.
                for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
                    check(g.members[i], g.delays[i]);
                EXPECT_EQ(delays, shape.delays);
            }
        }
    }
}

// A power ring alone in its group: the kind by code, played once.
TEST_F(EffectMonsterHitsTest, PowerRingsTakeTheirKindByCode) {
    for (const char* n : {"Power1", "Power2"})
        LoadAnimation(n, "ImageNum=0\nDelay=4\nBlendValue=255\n", 1);
    // Pairs of code and ring kind.
    for (const auto& c : {std::pair{29000, 1}, std::pair{29003, 2}}) {
        SCOPED_TRACE(c.first);
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateMonsterHitEffect(100, 200, 300, c.first), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        ASSERT_EQ(Members(g), 1);
        const auto* ring = dynamic_cast<const HoEffectPower*>(g.members[0]);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->kind, c.second);
        EXPECT_EQ(ring->billboard.playMode, EFFECT_PLAY_ONCE);
        EXPECT_EQ(ring->value, 0);
        EXPECT_EQ(g.delays[0], 0);
    }
    // With every group taken the ring has nowhere to go and the call returns 0.
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, 29000), 0);
    AllGroupsBusy(0);
}

// The burst itself goes into an unsorted slot, yet the call looks for a free group first and makes
// nothing without one. Callers therefore get 0 even when unsorted slots are free.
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

// The counts add up from the parts: 35102 has ten sparks and one more member, 35200 has ten
// sparks, three imps and one more.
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

// Delays grow evenly with the member number. Nine intervals of 7 give 63 for ten members, nineteen
// give 133 for twenty, and 60750 uses intervals of 1 and ends at 19. Note that 35635 makes moves
// that carry the code 35634.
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
        // Called at height 1000, the rising moves begin 1000 below the point and go straight up,
        // keeping x and z. The others begin 8000 above it, at 9000, and stay level.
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
    // The two zeros differ in kind: 35635 has a light but does not get to it, whereas 60750 has
    // none even when a group is free.
    const struct { int code, lights; } cases[] = {{35635, 0}, {30000, 1}, {60680, 1}, {60681, 1}, {60750, 0}};
    AllGroupsBusy(1);
    for (const auto& c : cases) {
        ClearFadingLights();
        EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, c.code), 0) << c.code;
        EXPECT_EQ(ActiveLights(), c.lights) << c.code;
    }
    AllGroupsBusy(0);
}

// The script's lift of 5000 on a call height of 1000 gives 6000.
TEST_F(EffectMonsterHitsTest, SerqbusMagicRisesAboveThePoint) {
    EXPECT_EQ(StartMonsterHitEffect(0, 1000, 0, 70003), 1);
    ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
    EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 6000.0f, 1.0f);
    EXPECT_EQ(ActiveLights(), 1);
}

// The starter launches the script, then the manager fills a group: the shade at once, the model
// ten steps later. Both are counted here, so a change to either half shows.
TEST_F(EffectMonsterHitsTest, TheMineGolemSkillStartsItsScriptThenTheDarkLightAndTheModel) {
    EXPECT_EQ(StartMonsterSkillEffect(0, 5000, 0, 0, 0, 0, 35511), 1);
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    ASSERT_EQ(Members(g), 2);
    const auto* shade = dynamic_cast<const HoEffectLight*>(g.members[0]);
    ASSERT_NE(shade, nullptr);
    // A negative colour takes light away, so the object darkens its surroundings.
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
    // The caster's angle is negated and turned by half a circle of 4096 units: -1024 - 2048 is
    // -3072, which the mask wraps to 1024.
    EXPECT_EQ(pat->heading, (-1024 - 2048) & 4095);
    EXPECT_EQ(ActiveLights(), 1);
    AllGroupsBusy(1);
    ClearFadingLights();
    // Unlike most lit hit recipes, this skill looks for its group before it lights, so a refused
    // call leaves no trace.
    EXPECT_EQ(EffectObjects.CreateMonsterSkillEffect(0, 0, 0, 0, 0, 0, 35411), 0);
    EXPECT_EQ(ActiveLights(), 0) << "its light only with a free group";
    AllGroupsBusy(0);
}

// The dark omicron blow of both its codes: the light object's values and the model below the point.
TEST_F(EffectMonsterHitsTest, BothOmicronCodesDarkenBelowThePointBeforeTheirModel) {
    for (int code : {35511, 35626}) {
        SCOPED_TRACE(code);
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateMonsterSkillEffect(100, 5000, 300, 0, 1024, 0, code), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        ASSERT_EQ(Members(g), 2);
        EXPECT_EQ(Delays(g), (std::vector<int>{0, 10}));
        const auto* shade = dynamic_cast<const HoEffectLight*>(g.members[0]);
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ((std::vector<int>{shade->colour[0], shade->colour[1], shade->colour[2], shade->colour[3],
                                    shade->strength}),
                  (std::vector<int>{-150, -150, -255, 255, 300}));
        EXPECT_FLOAT_EQ(shade->position[1], 4000.0f);
        const auto* pat = dynamic_cast<const HoEffectPat*>(g.members[1]);
        ASSERT_NE(pat, nullptr);
        EXPECT_FLOAT_EQ(pat->position[1], 4000.0f);
        EXPECT_EQ(pat->heading, (0 - 2048) & 4095) << "the caster's angles are not taken";
    }
}

// The move codes make nothing here: their moves come from the hit effect; only a free group counts.
TEST_F(EffectMonsterHitsTest, MoveCodesOnlyAskForAFreeGroup) {
    for (int code : {35635, 60680, 60750}) {
        SCOPED_TRACE(code);
        EffectObjects.DeleteAll();
        ClearFadingLights();
        // Returns 1 with an empty group: success here means that a group was free, not that
        // something was made.
        EXPECT_EQ(EffectObjects.CreateMonsterSkillEffect(0, 0, 0, 0, 0, 0, code), 1);
        EXPECT_EQ(Members(EffectObjects.groups[0]), 0);
        EXPECT_EQ(ActiveLights(), 0);
        AllGroupsBusy(1);
        EXPECT_EQ(EffectObjects.CreateMonsterSkillEffect(0, 0, 0, 0, 0, 0, code), 0);
        AllGroupsBusy(0);
    }
    AllGroupsBusy(1);
    // A code without a recipe does not ask for a group at all, so it returns 1 even when all are
    // busy.
    EXPECT_EQ(EffectObjects.CreateMonsterSkillEffect(0, 0, 0, 0, 0, 0, 12345), 1) << "no recipe";
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test
