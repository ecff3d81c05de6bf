// Effects made by type code with a seeded rand, counted in the manager's slots and groups: what
// each recipe places, the delays it gives, its light, what it does when the slots or groups run
// out, and the names the sample lacks.
#include "recipe_fixture.h"

#include "effects/objects/effect_light.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/physics_objects.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace effect_test {
namespace {

class EffectCreatorsTest : public RecipeFixture {
  protected:
    static int Filled(HoEffectObject* (&slots)[EFFECT_SLOT_MAX]) {
        int n = 0;
        for (HoEffectObject* e : slots)
            n += e != nullptr;
        return n;
    }
    static int ActiveGroups() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    // A one-key animation of that name, so its billboards start.
    void Known(const std::string& stem) { LoadAnimation(stem, "ImageNum=0\nDelay=4\nBlendValue=255\n", 1); }
};

TEST_F(EffectCreatorsTest, EachCodePlacesItsRecipe) {
    const struct {
        int code, p, result, groups, firstGroupMembers, sorted, unsorted, lights;
    } cases[] = {
        {12345, 1, 1, 0, 0, 0, 0, 0},   {100, 1, 1, 1, 1, 0, 0, 0},    {150, 1, 1, 1, 1, 0, 0, 0},
        {200, 1, 1, 1, 2, 0, 0, 0},     {210, 1, 1, 1, 3, 0, 0, 1},    {300, 1, 1, 1, 35, 0, 0, 1},
        {500, 1, 1, 0, 0, 1, 0, 0},     {600, 1, 1, 0, 0, 1, 30, 0},   {900, 1, 1, 0, 0, 1, 0, 0},
        {1000, 1, 1, 0, 0, 1, 0, 0},    {1200, 1, 1, 0, 0, 1, 0, 0},   {1300, 1, 1, 0, 0, 20, 0, 0},
        {1350, 1, 1, 1, 3, 0, 0, 0},    {1400, 1, 0, 1, 100, 0, 0, 0}, {3000, 1, 1, 1, 25, 0, 0, 1},
        {3200, 1, 1, 1, 43, 0, 0, 1},   {3500, 1, 1, 1, 87, 0, 0, 1},  {4000, 1, 1, 0, 0, 1, 0, 0},
        {5000, 1, 1, 1, 1, 0, 0, 0},    {7000, 1, 1, 1, 4, 0, 0, 1},   {24000, 1, 1, 1, 4, 0, 0, 0},
        {24001, -4, 1, 1, 2, 0, 0, 1},  {24001, 0, 1, 1, 22, 0, 0, 1}, {24002, 1, 1, 1, 27, 0, 0, 1},
        {24003, 1, 1, 1, 4, 0, 0, 0},   {24004, 1, 1, 1, 27, 0, 0, 1}, {35401, 1, 1, 1, 1, 0, 0, 0},
        {53000, 1, 1, 1, 5, 0, 0, 1},   {54000, 1, 1, 1, 8, 0, 0, 0},  {56000, 1, 1, 1, 31, 0, 0, 1},
        {60650, 1, 1, 1, 25, 0, 0, 1},  {60651, 2, 1, 1, 32, 0, 0, 1}, {60751, 1, 1, 10, 25, 0, 0, 10},
        {60752, 10, 1, 1, 88, 0, 0, 1},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ClearFadingLights();
        EXPECT_EQ(EffectObjects.CreateEffectObject(1000, 2000, 3000, c.code, c.p), c.result) << c.code;
        EXPECT_EQ(ActiveGroups(), c.groups) << c.code;
        EXPECT_EQ(Members(EffectObjects.groups[0]), c.firstGroupMembers) << c.code;
        EXPECT_EQ(Filled(EffectObjects.sorted), c.sorted) << c.code;
        EXPECT_EQ(Filled(EffectObjects.unsorted), c.unsorted) << c.code;
        EXPECT_EQ(int(Lights().size()), c.lights) << c.code;
    }
}

// Every fading light a recipe starts: its colour, strength, fade step and where it stands.
TEST_F(EffectCreatorsTest, EachRecipesLightHasItsColourStrengthFadeAndPlace) {
    const struct {
        int code, p, r, g, b, a, strength, fade, dy, count;
    } cases[] = {
        {210, 1, 200, 0, 0, 255, 200, 3, 0, 1},          {300, 1, 150, 150, 150, 255, 200, 1, 0, 1},
        {3000, 1, 255, 50, 50, 255, 250, 1, 0, 1},       {3200, 1, 255, 50, 50, 255, 200, 1, 0, 1},
        {3500, 1, 180, 180, 180, 255, 200, 1, -9000, 1}, {5001, 1, 255, 255, 255, 255, 200, 1, 0, 1},
        {7000, 1, 255, 255, 255, 255, 50, 1, 0, 1},      {24001, 1, 50, 50, 255, 255, 300, 2, 0, 1},
        {24002, 1, 50, 50, 255, 255, 300, 2, 0, 1},      {24004, 1, 50, 50, 255, 255, 300, 2, 0, 1},
        {42000, 1, 255, 50, 50, 255, 80, 2, 0, 1},       {53000, 1, 255, 50, 50, 255, 80, 2, 0, 1},
        {56000, 1, 180, 180, 180, 255, 200, 1, 0, 1},    {60650, 1, 50, 200, 200, 255, 100, 1, 0, 1},
        {60651, 1, 50, 200, 200, 255, 170, 1, 0, 1},     {60751, 1, 255, 50, 50, 255, 50, 1, 0, 10},
        {60752, 1, 20, 20, 20, 255, 100, 1, 0, 1},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ClearFadingLights();
        EffectObjects.CreateEffectObject(1000, 20000, 3000, c.code, c.p);
        const auto lights = Lights();
        ASSERT_EQ(int(lights.size()), c.count) << c.code;
        for (const smFADELIGHT* l : lights) {
            EXPECT_EQ((std::vector<int>{l->r, l->g, l->b, l->a, l->strength, l->fadeStep}),
                      (std::vector<int>{c.r, c.g, c.b, c.a, c.strength, c.fade}))
                << c.code;
            EXPECT_EQ((std::vector<int>{l->x, l->y, l->z}), (std::vector<int>{1000, 20000 + c.dy, 3000}))
                << c.code;
        }
    }
}

// Every animation a recipe shows, by name: a name misspelt or taken from another row leaves a
// billboard on another animation (or on none).
TEST_F(EffectCreatorsTest, EachRecipeShowsTheAnimationsOfItsRow) {
    const struct {
        int code, p;
        std::vector<std::string> names;
    } cases[] = {
        {100, 1, {"NormalHit1"}},
        {150, 1, {"NormalHit2"}},
        {200, 1, {"Light1", "CriticalHit1"}},
        {210, 1, {"CriticalHit21"}},
        {300, 1, {"LevelUpParticle1", "LevelUp", "LevelUp1Left", "LevelUp1Right"}},
        {600, 1, {"Light1", "Potion1"}},
        {700, 1, {"Light1", "Potion2"}},
        {800, 1, {"Light1", "Potion3"}},
        {900, 1, {"Blood1"}},
        {1000, 1, {"Gas1"}},
        {1200, 1, {"Light1"}},
        {1300, 1, {"Bandi1"}},
        {1350, 1, {"ScoutHawkLight", "ScoutHawkGate"}},
        {1400, 1, {"ReturnParticle1"}},
        {3000, 1, {"ParticleMeteo1", "ParticleMeteo2", "MechanicBomb1", "MechanicBomb2"}},
        {3200, 1, {"ParticleMeteo1", "ParticleMeteo2", "Meteo1"}},
        {3500, 1, {"ReturnParticle1", "Return1"}},
        {4000, 1, {"SkillMechanicBombDust1"}},
        {5000, 1, {"PhysicalAbsorbParticle2"}},
        {7000, 1, {"SkillPhysicalAbsorb1"}},
        {24000, 1, {"SkillSpark2", "SkillSpark1"}},
        {24001, 1, {"SkillSpark3", "SkillSpark1"}},
        {24002, 1, {"SkillFinalSpear_AD", "SkillSpark4"}},
        {24003, 1, {"SkillSpiritImpact2", "SkillSpiritImpact1"}},
        {24004, 1, {"SkillSpark3", "SkillSpiritImpact1"}},
        {35401, 1, {"SkillArrowOfRage1"}},
        {53000, 1, {"SkillMechanicBombDust1"}},
        {54000, 1, {"MonsterMephit2"}},
        {56000, 1, {"ReturnParticle1", "Return1"}},
        {60650, 1, {"ParticleMeteo1_blue"}},
        {60651, 1, {"ParticleMeteo1_blue"}},
        {60751,
         1,
         {"ParticleMeteo1", "ParticleMeteo2", "Skill_Land_Mining_Effect1", "Skill_Land_Mining_Effect2"}},
        {60752,
         1,
         {"MonsterIBomberHit_Scatter", "MonsterIBomberHit_Line", "MonsterIBomberHit_Bomb1",
          "MonsterIBomberHit_Bomb2"}},
    };
    std::set<std::string> all;
    for (const auto& c : cases)
        all.insert(c.names.begin(), c.names.end());
    for (const std::string& n : all)
        Known(n);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 20000, 0, c.code, c.p);
        std::set<int> shown;
        const auto note = [&](const HoEffectObject* e) {
            if (const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(e)) shown.insert(b->animation);
            if (const auto* q = dynamic_cast<const HoPrimitivePolygon*>(e)) shown.insert(q->animation);
        };
        for (const EffectObjectGroup& g : EffectObjects.groups)
            for (const HoEffectObject* m : g.members)
                note(m);
        for (const HoEffectObject* e : EffectObjects.sorted)
            note(e);
        for (const HoEffectObject* e : EffectObjects.unsorted)
            note(e);
        std::set<int> want;
        for (const std::string& n : c.names)
            want.insert(EffectImages.FindAnimation((n + ".ini").c_str()));
        EXPECT_EQ(shown, want) << c.code;
    }
}

TEST_F(EffectCreatorsTest, DelaysFollowTheRecipe) {
    EffectObjects.CreateEffectObject(0, 0, 0, 1400, 1);
    const std::vector<int> d = Delays(EffectObjects.groups[0]);
    ASSERT_EQ(d.size(), 100u);
    EXPECT_EQ(d.front(), 0);
    EXPECT_EQ(d.back(), 396);

    EffectObjects.DeleteAll();
    EffectObjects.CreateEffectObject(0, 0, 0, 24001, 0);
    std::vector<int> expected{0, 4};
    for (int i = 0; i < 20; ++i)
        expected.push_back(i / 2);
    EXPECT_EQ(Delays(EffectObjects.groups[0]), expected);

    EffectObjects.DeleteAll();
    EffectObjects.CreateEffectObject(0, 0, 0, 7000, 1);
    EXPECT_EQ(Delays(EffectObjects.groups[0]), (std::vector<int>{0, 2, 4, 6}));
}

// Every member of each recipe with a fixed make-up, in the order made: what it is (a billboard
// that plays once, a burst particle or a flyer), its delay, its size, its height above the point
// (within the row's random spread), its flag value and a flyer's speed. A row that swaps a delay,
// a size, a flag or a lift with its neighbour's fails here.
TEST_F(EffectCreatorsTest, EachFixedRecipeMakesItsMembersInOrder) {
    enum Kind { Plain, Burst, Fly };
    struct Member {
        Kind kind;
        int delay, width, height, dy, spread, flag, speed;
    };
    const auto plain = [](int delay, int size = 0) { return Member{Plain, delay, size, size, 0, 0, 1, 0}; };
    const auto repeat = [](std::vector<Member> out, int n, const auto& make) {
        for (int i = 0; i < n; ++i)
            out.push_back(make(i));
        return out;
    };
    const auto absorb = [](int) { return Member{Burst, 0, 8, 8, -5000, 0, 97, 0}; };
    const auto dust = [](int i) { return Member{Burst, i, 10, 10, -2000, 0, 97, 0}; };
    const auto spark = [](int) { return Member{Fly, 0, 3, 500, -500, 999, 20, 300}; };
    const auto ret = [](int i) { return Member{Burst, 4 * i, 16, 16, -5000, 0, 97, 0}; };
    const struct {
        int code;
        std::vector<Member> members;
    } cases[] = {
        {100, {plain(0)}},
        {150, {plain(0)}},
        {200, {plain(0, 120), plain(0)}},
        {210, {plain(0), plain(4), plain(8)}},
        {1350, {plain(0), plain(1), plain(5)}},
        {1400, repeat({}, 100, ret)},
        {5000, repeat({}, 1, absorb)},
        {7000, {plain(0), plain(2), plain(4), plain(6)}},
        {24000, repeat({plain(0)}, 3, spark)},
        {24003, repeat({plain(0), plain(4)}, 2, spark)},
        {35401, {plain(0)}},
        {53000, repeat({}, 5, dust)},
    };
    for (const char* n : {"NormalHit1", "NormalHit2", "Light1", "CriticalHit1", "CriticalHit21",
                          "ScoutHawkLight", "ScoutHawkGate", "ReturnParticle1", "PhysicalAbsorbParticle2",
                          "SkillPhysicalAbsorb1", "SkillSpark2", "SkillSpark1", "SkillSpiritImpact2",
                          "SkillSpiritImpact1", "SkillArrowOfRage1", "SkillMechanicBombDust1"})
        Known(n);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 20000, 0, c.code, 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        ASSERT_EQ(Members(g), int(c.members.size())) << c.code;
        for (int i = 0; i < int(c.members.size()); ++i) {
            const Member& want = c.members[i];
            const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(g.members[i]);
            ASSERT_NE(b, nullptr) << c.code << " member " << i;
            EXPECT_EQ(b->live, 1) << c.code << " member " << i;
            const auto* particle = dynamic_cast<const HoPhysicsParticle*>(b->physics);
            const auto* flight = dynamic_cast<const HoPhysicsDest*>(b->physics);
            const Kind kind = particle ? Burst : flight ? Fly : Plain;
            EXPECT_EQ(kind, want.kind) << c.code << " member " << i;
            EXPECT_EQ(g.delays[i], want.delay) << c.code << " member " << i;
            EXPECT_EQ(b->sizeX, float(want.width)) << c.code << " member " << i;
            EXPECT_EQ(b->sizeY, float(want.height)) << c.code << " member " << i;
            EXPECT_GE(b->position[1] + b->offset[1], 20000.0f + want.dy) << c.code << " member " << i;
            EXPECT_LE(b->position[1] + b->offset[1], 20000.0f + want.dy + want.spread)
                << c.code << " member " << i;
            EXPECT_EQ(b->flags & 0x7f, want.flag) << c.code << " member " << i;
            EXPECT_EQ(b->playMode, kind == Plain ? 100 : 300) << c.code << " member " << i;
            if (flight) EXPECT_EQ(flight->speed, want.speed) << c.code << " member " << i;
        }
    }
}

// Every burst particle of every recipe that throws them, wherever it was placed: its launch speed
// across and up, its gravity, its life, its orbit over the life (none for flag 18), its size and
// flag value, and how many the recipe throws of that shape.
TEST_F(EffectCreatorsTest, EachRecipesBurstParticlesLaunchWithTheirRowsShape) {
    const struct {
        int code, p, width, height, hLo, hHi, vLo, vHi, gLo, gHi, lifeLo, lifeHi, orbit, flag, count;
    } cases[] = {
        {600, 1, 8, 8, 70, 70, 70, 70, -5, -3, 55, 74, 1865, 97, 30},
        {1400, 1, 16, 16, 400, 400, 200, 200, 2, 4, 200, 219, 1365, 97, 100},
        {3000, 1, 8, 70, 150, 299, 150, 399, -10, -6, 55, 74, 0, 18, 11},
        {3200, 1, 10, 70, 150, 299, 240, 489, -10, -6, 55, 74, 0, 18, 20},
        {3500, 1, 10, 10, 70, 70, 200, 200, -8, -6, 60, 79, 2048, 97, 20},
        {3500, 1, 16, 16, 70, 70, 200, 200, 2, 4, 80, 99, 1365, 97, 20},
        {5000, 1, 8, 8, 70, 70, 200, 200, 2, 4, 20, 39, 1365, 97, 1},
        {53000, 1, 10, 10, 100, 100, 100, 100, 6, 8, 10, 29, 1365, 97, 5},
        {56000, 1, 7, 7, 50, 50, 100, 100, 3, 7, 40, 59, 1365, 97, 20},
        {60650, 1, 8, 50, 150, 299, 150, 399, -10, -6, 55, 74, 0, 18, 11},
        {60651, 2, 8, 90, 150, 299, 150, 399, -10, -6, 55, 74, 0, 18, 14},
        {60751, 1, 8, 70, 150, 299, 150, 399, -10, -6, 55, 74, 0, 18, 110},
        {60752, 1, 8, 70, 150, 299, 150, 399, -10, -6, 55, 74, 0, 18, 11},
    };
    for (const char* n : {"Potion1", "ReturnParticle1", "ParticleMeteo1", "PhysicalAbsorbParticle2",
                          "SkillMechanicBombDust1", "ParticleMeteo1_blue", "MonsterIBomberHit_Scatter"})
        Known(n);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 20000, 0, c.code, c.p);
        std::vector<const HoPrimitiveBillboard*> bursts;
        const auto note = [&](const HoEffectObject* e) {
            const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(e);
            if (b && dynamic_cast<const HoPhysicsParticle*>(b->physics) && b->sizeX == float(c.width) &&
                b->sizeY == float(c.height))
                bursts.push_back(b);
        };
        for (const EffectObjectGroup& g : EffectObjects.groups)
            for (const HoEffectObject* m : g.members)
                note(m);
        for (const HoEffectObject* e : EffectObjects.unsorted)
            note(e);
        ASSERT_EQ(int(bursts.size()), c.count) << c.code;
        for (const HoPrimitiveBillboard* b : bursts) {
            const auto& q = *static_cast<const HoPhysicsParticle*>(b->physics);
            EXPECT_EQ(b->flags, c.flag | BILLBOARD_PHYSICS_PARTICLE) << c.code;
            EXPECT_EQ(b->playMode, 300) << c.code;
            const double across = std::hypot(q.vector[0], q.vector[2]);
            EXPECT_GE(across, c.hLo - 1.5) << c.code;
            EXPECT_LE(across, c.hHi + 1.5) << c.code;
            EXPECT_GE(q.vector[1], float(c.vLo)) << c.code;
            EXPECT_LE(q.vector[1], float(c.vHi)) << c.code;
            EXPECT_GE(q.verticalSpeed, float(c.gLo)) << c.code;
            EXPECT_LE(q.verticalSpeed, float(c.gHi)) << c.code;
            EXPECT_GE(q.stepsLeft, c.lifeLo) << c.code;
            EXPECT_LE(q.stepsLeft, c.lifeHi) << c.code;
            EXPECT_FLOAT_EQ(q.driftStep[1], float(c.orbit / q.stepsLeft)) << c.code;
        }
    }
}

// Every flyer of every recipe that sends them: its width, its length, its speed, its flag value,
// the height of its target around the point, and how many the recipe sends of that shape.
TEST_F(EffectCreatorsTest, EachRecipesFlyersHaveTheirRowsShape) {
    const struct {
        int code, p, width, flag, lengthLo, lengthHi, speedLo, speedHi, targetLo, targetHi, count;
    } cases[] = {
        {3000, 1, 25, 20, 100, 399, 600, 600, -8464, 8464, 12},
        {3200, 1, 25, 20, 100, 399, 700, 700, 10000, 10099, 20},
        {3500, 1, 30, 20, 900, 900, 800, 800, 3000, 3000, 25},
        {3500, 1, 30, 18, 800, 800, 800, 800, 0, 0, 20},
        {24000, 1, 3, 20, 500, 500, 300, 300, -900, 900, 3},
        {24001, 1, 15, 20, 1600, 1899, 500, 899, -10000, 10000, 25},
        {24002, 1, 15, 20, 1600, 1899, 500, 899, -10000, 10000, 25},
        {24003, 1, 3, 20, 500, 500, 300, 300, -10000, 10000, 2},
        {24004, 1, 15, 20, 1600, 1899, 500, 899, -10000, 10000, 25},
        {54000, 1, 10, 18, 200, 249, 200, 200, -8100, 8100, 8},
        {56000, 1, 10, 20, 400, 400, 600, 600, -3400, -3001, 10},
        {60650, 1, 25, 20, 100, 399, 600, 600, -8464, 8464, 12},
        {60751, 1, 25, 20, 100, 399, 600, 600, -8464, 8464, 120},
        {60752, 3, 25, 20, 100, 399, 600, 600, -9216, 9216, 20},
    };
    for (const char* n : {"SkillSpark1", "SkillSpark4", "SkillSpiritImpact1", "MonsterMephit2",
                          "ParticleMeteo2", "Return1", "ParticleMeteo1_blue", "MonsterIBomberHit_Line"})
        Known(n);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 20000, 0, c.code, c.p);
        int count = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            for (const HoEffectObject* m : g.members) {
                const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(m);
                const auto* f = b ? dynamic_cast<const HoPhysicsDest*>(b->physics) : nullptr;
                if (!f || b->sizeX != float(c.width) || b->flags != c.flag) continue;
                ++count;
                EXPECT_EQ(b->playMode, 300) << c.code;
                EXPECT_GE(b->sizeY, float(c.lengthLo)) << c.code;
                EXPECT_LE(b->sizeY, float(c.lengthHi)) << c.code;
                EXPECT_GE(f->speed, c.speedLo) << c.code;
                EXPECT_LE(f->speed, c.speedHi) << c.code;
                EXPECT_GE(f->destination[1], 20000 + c.targetLo) << c.code;
                EXPECT_LE(f->destination[1], 20000 + c.targetHi) << c.code;
            }
        EXPECT_EQ(count, c.count) << c.code;
    }
}

// The recipes that take sorted slots: how many billboards, their size, play mode and where they
// stand around the point (within the row's random spread on each axis).
TEST_F(EffectCreatorsTest, EachSortedSlotRecipePlacesItsBillboards) {
    const struct {
        int code, count, width, height, mode, xLo, xHi, yLo, yHi;
    } cases[] = {
        {900, 1, 0, 0, 100, 0, 0, 0, 0},    {1000, 1, 120, 120, 100, 0, 0, 0, 0},
        {1200, 1, 5, 5, 100, 0, 0, 0, 0},   {1300, 20, 3, 3, 300, -110000, -110000 + 22 * 9999, 0, 3 * 9999},
        {4000, 1, 0, 0, 100, 0, 49, 0, 49},
    };
    for (const char* n : {"Blood1", "Gas1", "Light1", "Bandi1", "SkillMechanicBombDust1"})
        Known(n);
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(5000, 20000, 7000, c.code, 1);
        ASSERT_EQ(Filled(EffectObjects.sorted), c.count) << c.code;
        for (int i = 0; i < c.count; ++i) {
            const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.sorted[i]);
            ASSERT_NE(b, nullptr) << c.code;
            EXPECT_EQ(b->live, 1) << c.code;
            EXPECT_EQ(b->playMode, c.mode) << c.code;
            EXPECT_EQ(b->sizeX, float(c.width)) << c.code;
            EXPECT_EQ(b->sizeY, float(c.height)) << c.code;
            EXPECT_GE(b->position[0], 5000.0f + c.xLo) << c.code;
            EXPECT_LE(b->position[0], 5000.0f + c.xHi) << c.code;
            EXPECT_GE(b->position[2], 7000.0f + c.xLo) << c.code;
            EXPECT_LE(b->position[2], 7000.0f + c.xHi) << c.code;
            EXPECT_GE(b->position[1], 20000.0f + c.yLo) << c.code;
            EXPECT_LE(b->position[1], 20000.0f + c.yHi) << c.code;
        }
    }
}

// The warps' flyers stand on rings around the point: each starts on its ring, at the ring's
// height, and flies to the target ring.
TEST_F(EffectCreatorsTest, WarpFlyersRiseFromTheirRings) {
    const struct {
        int code, width, flag, startRadius, endRadius, startDy;
    } cases[] = {
        {3500, 30, 20, 3000, 3100, -9000},
        {3500, 30, 18, 2000, 2000, -4000},
        {56000, 10, 20, 1600, 1600, -4000},
    };
    Known("Return1");
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 20000, 0, c.code, 1);
        int count = 0;
        for (const HoEffectObject* m : EffectObjects.groups[0].members) {
            const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(m);
            const auto* f = b ? dynamic_cast<const HoPhysicsDest*>(b->physics) : nullptr;
            if (!f || b->sizeX != float(c.width) || b->flags != c.flag) continue;
            ++count;
            EXPECT_NEAR(std::hypot(b->position[0], b->position[2]), c.startRadius, 3.0) << c.code;
            EXPECT_EQ(b->position[1], 20000.0f + c.startDy) << c.code;
            EXPECT_NEAR(std::hypot(f->destination[0], f->destination[2]), c.endRadius, 3.0) << c.code;
        }
        EXPECT_GT(count, 0) << c.code;
    }
}

TEST_F(EffectCreatorsTest, TheLightOfARecipeStartsFirstAndStaysWhenEveryGroupIsBusy) {
    for (EffectObjectGroup& g : EffectObjects.groups)
        g.active = 1;
    EXPECT_EQ(EffectObjects.CreateEffectObject(100, 200, 300, 210, 1), 0);
    const auto l = Lights();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->x, 100);
    EXPECT_EQ(l[0]->r, 200);
    EXPECT_EQ(l[0]->g, 0);
    EXPECT_EQ(l[0]->fadeStep, 3);
    for (const HoEffectObject* e : EffectObjects.sorted)
        EXPECT_EQ(e, nullptr);
    for (EffectObjectGroup& g : EffectObjects.groups)
        g.active = 0;
}

// What each recipe leaves when a table runs out before it starts: its answer, the members of the
// group it took (if any), the sorted billboards it placed and the fading lights it started.
TEST_F(EffectCreatorsTest, WhenSlotsOrGroupsRunOutEachRecipeStopsAsItsRowSays) {
    enum Full { Sorted, Unsorted, Groups };
    const struct {
        Full full;
        int code, result, members, sorted, lights;
    } cases[] = {
        {Sorted, 900, 0, 0, 0, 0},   {Sorted, 1000, 0, 0, 0, 0},  {Sorted, 1300, 0, 0, 0, 0},
        {Sorted, 3200, 0, 0, 0, 1},  {Sorted, 600, 1, 0, 0, 0},   {Unsorted, 300, 0, 5, 0, 1},
        {Unsorted, 600, 1, 0, 1, 0}, {Groups, 300, 0, 0, 0, 0},   {Groups, 3500, 0, 0, 0, 1},
        {Groups, 56000, 0, 0, 0, 1}, {Groups, 60751, 0, 0, 0, 1}, {Groups, 3000, 0, 0, 0, 1},
        {Groups, 24001, 0, 0, 0, 1}, {Groups, 100, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ClearFadingLights();
        HoEffectObject*(&slots)[EFFECT_SLOT_MAX] =
            c.full == Sorted ? EffectObjects.sorted : EffectObjects.unsorted;
        if (c.full != Groups)
            for (HoEffectObject*& e : slots)
                e = new HoEffectObject();
        // The last group stays free when the groups are not the table that runs out.
        for (int i = 0; i < EFFECT_GROUP_MAX; ++i)
            EffectObjects.groups[i].active = c.full == Groups || i < EFFECT_GROUP_MAX - 1;
        EXPECT_EQ(EffectObjects.CreateEffectObject(0, 20000, 0, c.code, 1), c.result) << c.code;
        EXPECT_EQ(Members(EffectObjects.groups[EFFECT_GROUP_MAX - 1]), c.members) << c.code;
        if (c.full != Sorted) EXPECT_EQ(Filled(EffectObjects.sorted), c.sorted) << c.code;
        EXPECT_EQ(int(Lights().size()), c.lights) << c.code;
        AllGroupsBusy(0);
    }
}

TEST_F(EffectCreatorsTest, LevelUpSlidesItsSideSpritesInFromBothSidesAboveTheSparks) {
    for (const char* n : {"LevelUpParticle1", "LevelUp", "LevelUp1Left", "LevelUp1Right"})
        Known(n);
    const int left = EffectImages.FindAnimation("LevelUp1Left.ini");
    const int right = EffectImages.FindAnimation("LevelUp1Right.ini");
    const int spark = EffectImages.FindAnimation("LevelUp.ini");
    ASSERT_EQ(EffectObjects.CreateEffectObject(1000, 20000, 3000, 300, 1), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    std::vector<int> leftDelays, rightDelays, sparkDelays;
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i) {
        if (const auto* s = dynamic_cast<const HoEtcPrimitiveBillboardMove*>(g.members[i])) {
            const bool isLeft = s->animation == left;
            ASSERT_TRUE(isLeft || s->animation == right);
            EXPECT_EQ(s->direction, isLeft ? 1 : 3);
            EXPECT_FLOAT_EQ(s->slide, isLeft ? -230.0f : 230.0f);
            EXPECT_FLOAT_EQ(s->position[1], 23000.0f);
            EXPECT_FLOAT_EQ(s->sizeX, 40.0f);
            EXPECT_FLOAT_EQ(s->sizeY, 10.0f);
            (isLeft ? leftDelays : rightDelays).push_back(g.delays[i]);
        } else if (const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(g.members[i])) {
            ASSERT_EQ(b->animation, spark);
            EXPECT_GE(b->position[1], 19000.0f);
            EXPECT_LE(b->position[1], 19049.0f);
            sparkDelays.push_back(g.delays[i]);
        }
    }
    EXPECT_EQ(leftDelays, (std::vector<int>{0, 5, 10, 15, 20}));
    EXPECT_EQ(rightDelays, leftDelays);
    EXPECT_EQ(sparkDelays, (std::vector<int>{25, 30, 35, 40, 45}));
}

TEST_F(EffectCreatorsTest, APotionFillsOnlyTheFreeUnsortedSlots) {
    for (int i = 10; i < EFFECT_SLOT_MAX; ++i)
        EffectObjects.unsorted[i] = new HoEffectObject();
    EXPECT_EQ(EffectObjects.CreateEffectObject(0, 0, 0, 600, 1), 1);
    int potion = 0;
    for (int i = 0; i < 10; ++i)
        potion += dynamic_cast<HoPrimitiveBillboard*>(EffectObjects.unsorted[i]) != nullptr;
    EXPECT_EQ(potion, 10);
    EXPECT_EQ(Filled(EffectObjects.sorted), 1) << "the light billboard";
}

TEST_F(EffectCreatorsTest, AgingStartsItsScriptAboveThePointAndPlacesNoEffect) {
    Script("aging");
    EXPECT_EQ(EffectObjects.CreateEffectObject(512, 256, 768, 5001, 1), 1);
    ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
    EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 10256.0f, 1.0f);
    EXPECT_EQ(Filled(EffectObjects.sorted) + Filled(EffectObjects.unsorted) + ActiveGroups(), 0);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0]->r, 255);
}

TEST_F(EffectCreatorsTest, BomberEndBillboardsTakeTheirFixedSizeOnlyAtParameterTen) {
    for (int p : {1, 10}) {
        EffectObjects.DeleteAll();
        EffectObjects.CreateEffectObject(0, 0, 0, 60752, p);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        const int n = Members(g);
        for (int i = n - 2; i < n; ++i) {
            const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(g.members[i]);
            ASSERT_NE(b, nullptr);
            EXPECT_FLOAT_EQ(b->sizeX, p == 10 ? 35.0f : 0.0f) << p;
        }
    }
}

TEST_F(EffectCreatorsTest, LandMinesStandOnACircleTenBlastsApart) {
    Known("Skill_Land_Mining_Effect1");
    EXPECT_EQ(EffectObjects.CreateEffectObject(100000, 5000, 200000, 60751, 1), 1);
    for (int k = 0; k < 10; ++k) {
        const EffectObjectGroup& g = EffectObjects.groups[k];
        ASSERT_EQ(Members(g), 25) << k;
        // The next to last member is the first end billboard, at the blast point.
        const HoEffectObject* end = g.members[23];
        const double dx = end->position[0] - 100000.0, dz = end->position[2] - 200000.0;
        const double r = std::hypot(dx, dz);
        EXPECT_GE(r, 19000.0) << k;
        EXPECT_LE(r, 23600.0) << k;
        const double heading = std::atan2(dx, dz) * 4096.0 / (2 * 3.14159265358979);
        const double want = std::fmod(426.0 * k, 4096.0);
        EXPECT_NEAR(std::fmod(heading + 4096.0, 4096.0), want, 60.0) << k;
        EXPECT_EQ(end->position[1], 5000.0f);
    }
    for (const smFADELIGHT* l : Lights())
        EXPECT_EQ(l->x, 100000);
}

TEST_F(EffectCreatorsTest, BurstParticlesLaunchWithTheirRowsSpeedsAndLife) {
    Known("PhysicalAbsorbParticle2");
    EffectObjects.CreateEffectObject(0, 10000, 0, 5000, 1);
    const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->live, 1);
    EXPECT_FLOAT_EQ(b->position[1], 5000.0f);
    EXPECT_FLOAT_EQ(b->sizeX, 8.0f);
    EXPECT_EQ(b->flags & 0x61, 0x61);
    const auto* p = dynamic_cast<const HoPhysicsParticle*>(b->physics);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(std::hypot(p->vector[0], p->vector[2]), 70.0, 1.5);
    EXPECT_FLOAT_EQ(p->vector[1], 200.0f);
    EXPECT_GE(p->verticalSpeed, 2.0f);
    EXPECT_LE(p->verticalSpeed, 4.0f);
    EXPECT_GE(p->stepsLeft, 20);
    EXPECT_LE(p->stepsLeft, 39);
    EXPECT_FLOAT_EQ(p->driftStep[1], float(1365 / p->stepsLeft));
}

TEST_F(EffectCreatorsTest, WarpLightsComeAsLightObjectsThatLightOnceAndEnd) {
    EffectObjects.CreateEffectObject(0, 20000, 0, 3500, 1);
    int found = 0;
    for (HoEffectObject* m : EffectObjects.groups[0].members) {
        auto* l = dynamic_cast<HoEffectLight*>(m);
        if (!l) continue;
        ++found;
        EXPECT_FLOAT_EQ(l->position[1], 16000.0f);
        EXPECT_EQ(l->colour[0], 250);
    }
    EXPECT_EQ(found, 2);

    ClearFadingLights();
    HoEffectLight light;
    ASSERT_EQ(light.Start(1, 2, 3, 10, 20, 30, 40, 50, 6), 1);
    EXPECT_EQ(light.Start(1, 2, 3, 10, 20, 30, 40, 50, 6), 0) << "refused while live";
    light.Main();
    EXPECT_EQ(light.live, 0);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0]->z, 3);
    EXPECT_EQ(Lights()[0]->fadeStep, 6);
}

TEST_F(EffectCreatorsTest, ANameTheSampleLacksIsRefusedAndLoggedOnce) {
    EffectObjects.CreateEffectObject(0, 0, 0, 100, 1);
    EffectObjects.CreateEffectObject(0, 0, 0, 100, 1);
    EXPECT_EQ(effect_recipes::CountMissingAnimations(), 1);
    const HoEffectObject* b = EffectObjects.groups[0].members[0];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->live, 0) << "nothing is shown for it";
    Known("NormalHit2");
    EffectObjects.CreateEffectObject(0, 0, 0, 150, 1);
    EXPECT_EQ(effect_recipes::CountMissingAnimations(), 1);
}

TEST_F(EffectCreatorsTest, DustBowAndBillboardCreators) {
    EXPECT_EQ(EffectObjects.CreateDustEffect(0, 0, 0, 20, 20, 1101), 1);
    EXPECT_EQ(Filled(EffectObjects.sorted), 0);
    Known("Dust1");
    EXPECT_EQ(EffectObjects.CreateDustEffect(256, 512, 768, 20, 30, 1100), 1);
    ASSERT_EQ(Filled(EffectObjects.sorted), 1);
    const auto* dust = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.sorted[0]);
    ASSERT_NE(dust, nullptr);
    EXPECT_FLOAT_EQ(dust->position[1], 512.0f);
    EXPECT_FLOAT_EQ(dust->sizeY, 30.0f);

    EXPECT_EQ(EffectObjects.CreateBowEffect(0, 0, 0, 1, 2, 3, 4, 1501), 1);
    EXPECT_EQ(Filled(EffectObjects.unsorted), 0);
    EXPECT_EQ(EffectObjects.CreateBowEffect(0, 0, 0, 1, 2, 3, 4, 1500), 1);
    EXPECT_EQ(EffectObjects.CreateBowEffect(0, 0, 0, 1, 2, 3, 4, 2520), 1);
    EXPECT_EQ(Filled(EffectObjects.unsorted), 2);
    for (int i = 2; i < EFFECT_SLOT_MAX; ++i)
        EffectObjects.unsorted[i] = new HoEffectObject();
    EXPECT_EQ(EffectObjects.CreateBowEffect(0, 0, 0, 1, 2, 3, 4, 1500), 0);
    EXPECT_EQ(EffectObjects.AddBillboard(0, 0, 0, "Dust1.ini"), 0);
}

// The long bow burst flies the round spark texture (slot 4 of the particle textures), the short
// one the dust (slot 0), each with the colour and alpha given.
TEST_F(EffectCreatorsTest, BowBurstsTakeTheirOwnStartAndTexture) {
    testing_support::ScopedBytes<decltype(EffectObjects.particleTextures)> textures{
        EffectObjects.particleTextures};
    for (int i = 0; i < EFFECT_OBJECT_RESOURCE_MAX; ++i)
        EffectObjects.particleTextures[i] = 100 + i;
    const struct {
        int code, texture;
        bool shortBurst;
    } cases[] = {{1500, 104, false}, {2520, 100, true}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateBowEffect(10, 20, 30, 1, 2, 3, 40, c.code), 1);
        const auto* bow = dynamic_cast<const HoParticleBow*>(EffectObjects.unsorted[0]);
        ASSERT_NE(bow, nullptr) << c.code;
        EXPECT_EQ(bow->texture, c.texture) << c.code;
        HoParticleBow want;
        if (c.shortBurst)
            want.StartShortBurst(10, 20, 30, 1, 2, 3, 40, c.texture);
        else
            want.StartBurst(10, 20, 30, 1, 2, 3, 40, c.texture);
        EXPECT_EQ(bow->emissionTime, want.emissionTime) << c.code;
        EXPECT_EQ(bow->lifetime, want.lifetime) << c.code;
    }
}

// The single-billboard helpers answer 1 whenever a slot was free, even for a name the data lacks
// (that billboard is placed not live and goes at the manager's next step), and 0 when their table
// is full.
TEST_F(EffectCreatorsTest, SingleBillboardHelpersAnswerByTheirSlotNotByTheName) {
    Known("Gas1");
    const struct {
        bool sorted, full;
        const char* name;
        int result, live;
    } cases[] = {
        {true, false, "Gas1.ini", 1, 1},     {true, false, "Nowhere.ini", 1, 0},
        {true, true, "Gas1.ini", 0, -1},     {false, false, "Gas1.ini", 1, 1},
        {false, false, "Nowhere.ini", 1, 0}, {false, true, "Gas1.ini", 0, -1},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        HoEffectObject*(&slots)[EFFECT_SLOT_MAX] = c.sorted ? EffectObjects.sorted : EffectObjects.unsorted;
        if (c.full)
            for (HoEffectObject*& e : slots)
                e = new HoEffectObject();
        const int result = c.sorted ? EffectObjects.AddSizedBillboard(1, 2, 3, 40, 50, c.name)
                                    : EffectObjects.AddBillboard(1, 2, 3, c.name);
        EXPECT_EQ(result, c.result) << c.name << c.sorted;
        if (c.live < 0) continue;
        const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(slots[0]);
        ASSERT_NE(b, nullptr) << c.name << c.sorted;
        EXPECT_EQ(b->live, c.live) << c.name << c.sorted;
        if (c.live) EXPECT_EQ(b->sizeX, c.sorted ? 40.0f : 0.0f) << c.name << c.sorted;
    }
}

TEST_F(EffectCreatorsTest, TheGameStartModelRisesOnceBelowThePoint) {
    EffectObjects.endFrames[0] = 2;
    EffectObjects.CreateEffectObject(100, 5000, 300, 500, 1);
    auto* pat = dynamic_cast<HoEffectPat*>(EffectObjects.sorted[0]);
    ASSERT_NE(pat, nullptr);
    EXPECT_FLOAT_EQ(pat->position[1], 4000.0f);
    EXPECT_EQ(pat->heading, 2048);
    EXPECT_EQ(pat->playMode, 100);
    EXPECT_EQ(pat->endFrame, 2);
    EXPECT_EQ(pat->frame, 159);
    EXPECT_EQ(pat->colour, -50);
    // Frames 159, 239, 319 play; past the end frame (2 x 160 - 1) it ends.
    const int frames[] = {239, 319, 399};
    for (int f : frames) {
        pat->Main();
        EXPECT_EQ(pat->frame, f);
        EXPECT_EQ(pat->live, 1);
    }
    pat->Main();
    EXPECT_EQ(pat->live, 0);
    EXPECT_EQ(pat->endFrame, 0);
}

TEST_F(EffectCreatorsTest, ALoopingModelRestartsFullyBrightAndFadesAtItsEnd) {
    HoEffectPat pat;
    pat.Start(0, 0, 0, 0, 1024, 0, nullptr, 0);
    EXPECT_EQ(pat.heading, (-1024 - 2048) & 4095);
    pat.endFrame = 20;
    pat.Main();
    EXPECT_EQ(pat.colour, -50) << "no fade far from the end";
    pat.frame = 3200;
    pat.Main();
    EXPECT_EQ(pat.live, 1);
    EXPECT_EQ(pat.frame, 239);
    EXPECT_EQ(pat.colour, 255);
    pat.frame = 3200 - 80 * 15;
    pat.Main();
    EXPECT_EQ(pat.colour, 245);
}

} // namespace
} // namespace effect_test
