// Trackers and moving shots: arrival by nearness and the impact it starts, the pass that never
// arrives, equal points, the step toward the target in whole map units and the time-out.
#include "recipe_fixture.h"

#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_tracker.h"
#include "engine/stage_fixture.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_files.h"
#include "engine/materials.h"
#include "engine/fog_lights.h"
#include "world/world_services.h"
#include "support/effect_guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace effect_test {
namespace {

// The empty subclass gives these tests a suite name of their own on top of RecipeFixture. They
// work on global state, chiefly EffectObjects, MainParticleScripts and FadingLights, so a test
// that counts what was started first clears it or takes a count beforehand.
class EffectTrackerTest : public RecipeFixture {
  protected:
};

// The target is 700 units off along x, inside the 800 at which this code arrives, so a single
// Main() must end the tracker. The shot fills group 0 with the tracker and the system it carries,
// and the impact then takes the next group.
TEST_F(EffectTrackerTest, ATrackerWithin800UnitsArrivesInItsFirstStepAndStartsItsImpact) {
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 700, 0, 0, 35100), 1);
    const EffectObjectGroup& shot = EffectObjects.groups[0];
    ASSERT_EQ(Members(shot), 2);
    auto* tracker = dynamic_cast<HoEffectTracker*>(shot.members[0]);
    auto* system = dynamic_cast<HoParticleSystem*>(shot.members[1]);
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(tracker->velocity[0], 1300.0f);
    // The tracker keeps a handle rather than a pointer; FindEffect turns it back into the object.
    EXPECT_EQ(FindEffect(tracker->carried), system);
    tracker->Main();
    EXPECT_EQ(tracker->live, 0);
    EXPECT_LT(system->emissionTime, 0.0f) << "the carried effect stops emitting with it";
    EXPECT_EQ(Members(EffectObjects.groups[1]), 14) << "the power burst 35200";
}

// What an effect start left in the manager: each object's kind (a billboard with its animation),
// the animations found missing and the particle scripts running.
std::vector<std::string> StartedEffects() {
    // The result is one entry per object in a fixed order (groups, sorted, unsorted) followed by
    // two summary lines. Callers compare whole vectors, so the order counts as well as the
    // content. A manager holding no objects still gives two entries, which is why the tests ask
    // for a size above 2 to prove that an object was started.
    std::vector<std::string> out;
    const auto note = [&](const HoEffectObject* e) {
        // Group members are fixed slots and may be null.
        if (!e) return;
        // Dereferencing makes typeid report the dynamic class. The text of the name depends on the
        // compiler, so it serves for comparing two lists within one run and not for comparison
        // with a literal.
        std::string kind = typeid(*e).name();
        if (const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(e))
            kind += " " + std::to_string(b->animation);
        out.push_back(kind);
    };
    for (const EffectObjectGroup& g : EffectObjects.groups)
        for (const HoEffectObject* m : g.members)
            note(m);
    for (const HoEffectObject* e : EffectObjects.sorted)
        note(e);
    for (const HoEffectObject* e : EffectObjects.unsorted)
        note(e);
    out.push_back("missing " + std::to_string(effect_recipes::CountMissingAnimations()));
    // This must stay the last entry: callers overwrite back() with the growth in emitters since
    // their own baseline, because this total also counts emitters from earlier starts.
    out.push_back("scripts " + std::to_string(MainParticleScripts.emitters.size()));
    return out;
}

// Each impact is started directly to record what it leaves, then a tracker of that code is made to
// arrive and must leave the same list. Several codes share an impact, such as 35101 and 35202 with
// 35201, and 60730 starts 60731 twice, so its list holds that effect's objects two times over.
TEST_F(EffectTrackerTest, EachCodeArrivingStartsTheImpactOfItsRowAtItsPoint) {
    // The inner lambda runs after hit() has returned, so it has to copy code; a reference to the
    // parameter would dangle by then.
    const auto hit = [](int code) { return [code] { StartMonsterHitEffect(0, 0, 0, code); }; };
    const auto object = [](int code) { return [code] { StartEffectObject(0, 0, 0, code, 1); }; };
    const struct {
        int code;
        std::function<void()> impact; // started where the tracker stands
    } cases[] = {
        {35100, hit(35200)},
        {35101, hit(35201)},
        {35202, hit(35201)},
        {35102, hit(35102)},
        {35300, hit(35400)},
        {35301, hit(35401)},
        {35203, hit(30000)},
        {60601, object(60651)},
        {60602, object(60650)},
        {60730, [] { StartMonsterHitEffect(0, 0, 0, 60731), StartMonsterHitEffect(0, 0, 0, 60731); }},
        {29002, object(3200)},
        {35000, hit(30000)},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        effect_recipes::ClearMissingAnimations();
        // Baseline for the emitters, taken just before the start so that the difference covers
        // this impact alone.
        const size_t scriptsBefore = MainParticleScripts.emitters.size();
        c.impact();
        std::vector<std::string> want = StartedEffects();
        ASSERT_GT(want.size(), 2u) << c.code << ": the impact starts something";
        want.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - scriptsBefore);
        // Without this second clearing the objects of the direct start would be listed again with
        // those of the tracker and the lists could not match.
        EffectObjects.DeleteAll();
        effect_recipes::ClearMissingAnimations();
        const size_t scriptsThen = MainParticleScripts.emitters.size();

        // The carried system and the tracker are locals outside the manager's lists, so
        // StartedEffects() does not report them and the list shows the impact alone.
        HoParticleSystem carried;
        carried.live = 1;
        HoEffectTracker t;
        ASSERT_EQ(t.Start(0, 0, 0, 700, 0, 0, c.code, &carried, 1), 1) << c.code;
        // With no velocity the tracker stays at the origin, the point where the expected impact
        // was started, and its distance to the target stays at 700.
        for (float& v : t.velocity)
            v = 0.0f;
        t.Main();
        EXPECT_EQ(t.live, 0) << c.code;
        EXPECT_LT(carried.emissionTime, 0.0f) << c.code;
        std::vector<std::string> got = StartedEffects();
        got.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - scriptsThen);
        EXPECT_EQ(got, want) << c.code;
    }
}

// At 950 units this code counts as near but is outside the 800 of arrival. The first Main() notes
// the nearness, the second and third leave the tracker live, and the fourth ends it, three steps
// after the first. This ends a tracker that flies past its target without coming within 800.
TEST_F(EffectTrackerTest, ATrackerPassingNearEndsThreeStepsAfterItFirstCameNear) {
    HoParticleSystem carried;
    carried.live = 1;
    HoEffectTracker t;
    t.Start(0, 0, 0, 950, 0, 0, 35100, &carried, 1);
    for (float& v : t.velocity)
        v = 0.0f; // it hangs 950 units off: near, never arrived
    for (int step = 1; step <= 3; ++step) {
        t.Main();
        EXPECT_EQ(t.live, 1) << step;
    }
    t.Main();
    EXPECT_EQ(t.live, 0);
    EXPECT_LT(carried.emissionTime, 0.0f);
}

// A zero distance must give a zero velocity instead of a division by zero, and the tracker must
// then arrive in its first step.
TEST_F(EffectTrackerTest, EqualPointsGiveNoStepAndArriveAtOnce) {
    HoParticleSystem carried;
    carried.live = 1;
    HoEffectTracker t;
    t.Start(500, 500, 500, 500, 500, 500, 35300, &carried, 1);
    for (float v : t.velocity)
        EXPECT_EQ(v, 0.0f);
    t.Main();
    EXPECT_EQ(t.live, 0);

    // The points are about 412 units apart, more than one map unit of 256, yet each axis by itself
    // is under one, so the direction is zero. The -255 matters: it must truncate toward zero,
    // whereas an arithmetic shift by 8 would make it -1 and yield a step along y.
    const int32_t a[3] = {0, 0, 0}, b[3] = {255, -255, 200};
    // Starting from ones shows that the function writes the zeros itself instead of leaving the
    // output untouched.
    float u[3] = {1, 1, 1};
    MapUnitDirection(a, b, u);
    EXPECT_EQ(u[0], 0.0f);
    EXPECT_EQ(u[1], 0.0f);
    EXPECT_EQ(u[2], 0.0f);
}

// Clearing the velocity first leaves just what one step adds. The unit vector is added before the
// damping, so the resulting length equals the damping factor: 0.75 gives about 0.530 on each of
// the two axes. With the truncated length it would come to about 0.771, far outside the tolerance
// of 1e-4.
TEST_F(EffectTrackerTest, TheHomingStepAddsAUnitVectorTowardTheTarget) {
    // 24 map units over and 24 up: 33.9 away, near enough to damp, too far to arrive. A length
    // truncated to 33 would add 0.727 per axis instead of 0.707.
    const struct {
        int code;
        float damping;
    } cases[] = {{70000, 0.75f}, {35634, 0.8f}};
    for (const auto& c : cases) {
        HoNewEffectMove shot;
        ASSERT_EQ(shot.StartShot(0, 0, 0, 24 * 256, 24 * 256, 0, c.code), 1);
        for (float& v : shot.velocity)
            v = 0.0f;
        shot.Main();
        ASSERT_EQ(shot.live, 1) << c.code;
        const float added =
            std::sqrt(shot.velocity[0] * shot.velocity[0] + shot.velocity[1] * shot.velocity[1] +
                      shot.velocity[2] * shot.velocity[2]);
        EXPECT_NEAR(added, c.damping, 1e-4f) << c.code;
        EXPECT_NEAR(shot.velocity[0], shot.velocity[1], 1e-6f) << c.code;
    }
}

// The effect is on the heap so that it can be destroyed while the tracker still refers to it. The
// stale handle must resolve to null, and Main() must go on flying: one step from 0 at speed 1300
// puts it at 1300.
TEST_F(EffectTrackerTest, ACarriedEffectDeletedFirstReadsAsGone) {
    auto* carried = new HoParticleSystem();
    carried->live = 1;
    HoEffectTracker t;
    t.Start(0, 0, 0, 100000, 0, 0, 35100, carried, 1);
    delete carried;
    EXPECT_EQ(FindEffect(t.carried), nullptr);
    t.Main(); // moves on without touching it
    EXPECT_EQ(t.live, 1);
    EXPECT_FLOAT_EQ(t.position[0], 1300.0f);
}

// The target lies straight along z, so velocity[2] is the whole speed. The parameter is kept as
// followUp for 0x1020004, which receives 7 and holds 7; the other rows pass 5 and end up with 1. A
// negative slot means that nothing is carried, even though a system was passed in.
TEST_F(EffectTrackerTest, TrackerSpeedsAndWhatTheyCarryByCode) {
    HoParticleSystem carried;
    const struct {
        int code, parameter;
        float speed;
        bool carries;
        int followUp;
    } cases[] = {
        {29002, 5, 1500, true, 1}, {35102, 5, 1000, true, 1},      {60730, 5, 400, true, 1},
        {35000, 5, 800, true, 1},  {0x1020004, 7, 1600, false, 7}, {29016, 5, 0, false, 1},
    };
    for (const auto& c : cases) {
        HoEffectTracker t;
        t.Start(0, 0, 0, 0, 0, 100000, c.code, &carried, c.parameter);
        EXPECT_FLOAT_EQ(t.velocity[2], c.speed) << c.code;
        EXPECT_EQ(t.carried.slot >= 0, c.carries) << c.code;
        EXPECT_EQ(t.followUp, c.followUp) << c.code;
    }
}

// Every tracker shot against the particle texture it names by file, the preset its particle
// system starts with, the tracker's speed and whether it carries the system.
TEST_F(EffectTrackerTest, TrackerShotsByCodeNameTheirTextureSystemSpeedAndCarry) {
    // The handle table belongs to the global manager, so it is guarded to keep the handles loaded
    // here out of later tests.
    testing_support::ScopedBytes<decltype(EffectObjects.particleTextures)> textures{
        EffectObjects.particleTextures};
    ForgetReportedEffectFiles();
    // One byte is enough as content, because the test looks the textures up by name and never
    // draws them.
    for (const char* file : {"bubble.tga", "Red.tga", "Blue.tga", "bkh0.tga"})
        game.dir().write(std::string("Effect/ImageData/Particle/") + file, "x");
    ASSERT_EQ(EffectObjects.LoadResources(), 1);
    ForgetReportedEffectFiles();
    const struct {
        int code;
        const char* texture; // null: handle 0
        int systemCode;
        float speed;
        bool carries;
    } cases[] = {
        {29002, "bubble.tga", 29002, 1500, true}, {29010, "bubble.tga", 29010, 0, false},
        {29016, "bubble.tga", 29010, 0, false},   {29012, nullptr, 29012, 0, false},
        {35100, "Red.tga", 35100, 1300, true},    {35101, "Red.tga", 35101, 1300, true},
        {35202, "Red.tga", 35202, 1500, true},    {35203, "Red.tga", 35203, 1300, true},
        {60730, "Red.tga", 60730, 400, true},     {35102, "bkh0.tga", 35102, 1000, true},
        {35300, "Blue.tga", 35300, 1300, true},   {35301, "Blue.tga", 35301, 1300, true},
        {60601, "bubble.tga", 60601, 1500, true}, {60602, "bubble.tga", 60602, 1500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Emptying the manager makes the next shot land in group 0 again, where the lines below
        // look for it.
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 0, 0, 100000, c.code), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        auto* tracker = dynamic_cast<HoEffectTracker*>(g.members[0]);
        auto* system = dynamic_cast<HoParticleSystem*>(g.members[1]);
        ASSERT_NE(tracker, nullptr);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(Delays(g), (std::vector<int>{0, 0}));
        EXPECT_EQ(tracker->code, c.code);
        // The system's preset usually equals the shot's code; 29016 is the exception and starts
        // preset 29010.
        EXPECT_EQ(system->presetCode, c.systemCode);
        if (c.texture) {
            // Files are written with forward slashes but the material is looked up under a path
            // with backslashes, the form in which the name has to be registered.
            const smMTRL* named = ImageMaterials->FindByTextureName(
                (std::string("Effect\\ImageData\\Particle\\") + c.texture).c_str());
            ASSERT_NE(named, nullptr);
            // A texture handle is the index of the material, hence the pointer difference from the
            // start of the array.
            EXPECT_EQ(system->texture, int(named - ImageMaterials->materials));
        } else {
            EXPECT_EQ(system->texture, 0);
        }
        EXPECT_FLOAT_EQ(tracker->velocity[2], c.speed);
        // For a shot that does not carry its system the two sides must differ, though the system
        // still sits beside the tracker in the group.
        EXPECT_EQ(FindEffect(tracker->carried) == system, c.carries);
    }
}

// The second call differs from the first in every argument, so a value written before the live
// check would show in one of the fields compared below. The refusal must return 0 and leave the
// running tracker as it was, including its carried effect.
TEST_F(EffectTrackerTest, ATrackerAlreadyLiveRefusesANewStart) {
    HoParticleSystem carried;
    HoEffectTracker t;
    ASSERT_EQ(t.Start(0, 0, 0, 0, 0, 100000, 35100, &carried, 1), 1);
    EXPECT_EQ(t.Start(500, 500, 500, 0, 0, -100000, 0x1020004, nullptr, 7), 0);
    EXPECT_EQ(t.code, 35100);
    EXPECT_FLOAT_EQ(t.position[0], 0.0f);
    EXPECT_FLOAT_EQ(t.velocity[2], 1300.0f);
    EXPECT_EQ(t.followUp, 1);
    EXPECT_EQ(FindEffect(t.carried), &carried);
}

// Both objects share a group but are not linked: the tracker has no speed and an empty handle, so
// ending it cannot stop the system through that handle.
TEST_F(EffectTrackerTest, Shot29016IsAStillTrackerBesideA29010System) {
    EXPECT_EQ(EffectObjects.CreateShotEffect(100, 200, 300, 9000, 0, 0, 29016), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    auto* tracker = dynamic_cast<HoEffectTracker*>(g.members[0]);
    auto* system = dynamic_cast<HoParticleSystem*>(g.members[1]);
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(tracker->code, 29016);
    EXPECT_EQ(tracker->velocity[0], 0.0f);
    EXPECT_LT(tracker->carried.slot, 0);
    EXPECT_EQ(system->presetCode, 29010);
}

// 2560 units are ten map units of 256, all along x, so the unit direction is 1 and the velocity is
// the full 9. The velocity is counted in map units, unlike a tracker's, which is in plain units.
TEST_F(EffectTrackerTest, AMovingShotStepsNineMapUnitsTowardItsTarget) {
    HoNewEffectMove shot;
    ASSERT_EQ(shot.StartShot(0, 0, 0, 2560, 0, 0, 70001), 1);
    EXPECT_FLOAT_EQ(shot.velocity[0], 9.0f);
    EXPECT_FLOAT_EQ(shot.velocity[1], 0.0f);
    EXPECT_EQ(shot.StartShot(0, 0, 0, 2560, 0, 0, 70001), 0) << "refused while live";

    HoNewEffectMove close;
    // 200 / 256 truncates to 0, which leaves no direction to step in. The shot does not hang,
    // because the nearness check ends it in its first Main().
    close.StartShot(0, 0, 0, 200, 0, 0, 70001);
    EXPECT_EQ(close.velocity[0], 0.0f) << "under one map unit apart: no step";
    close.Main();
    EXPECT_EQ(close.live, 0) << "it is there already";
}

// Each moving shot code: the script it starts at its source (only the row's script is in the
// store, so another name starts nothing) and how many map units it steps toward the target.
TEST_F(EffectTrackerTest, EachMovingShotCodeStartsItsScriptAndStepsByItsRow) {
    const struct {
        int code;
        const char* script; // null: none
        float step;
    } cases[] = {
        {60710, "ZeltMummy", 9.0f},    {70000, "SerqbusShot1", 9.0f}, {70001, "SerqbusShot2", 9.0f},
        {70002, "SerqbusShot3", 9.0f}, {35634, nullptr, 5.0f},        {60680, nullptr, 5.0f},
        {60681, nullptr, 5.0f},        {60750, nullptr, 5.0f},        {12345, nullptr, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh manager drops both the stored scripts and the emitters of the previous row, so
        // the emitter count below is exactly 0 or 1.
        MainParticleScripts = ParticleScriptManager();
        if (c.script) Script(c.script);
        HoNewEffectMove shot;
        // 5120 units are 20 map units along z. The unknown code 12345 is accepted too, but gets
        // neither a script nor a step.
        ASSERT_EQ(shot.StartShot(0, 0, 0, 0, 0, 5120, c.code), 1);
        EXPECT_EQ(shot.frame, 159);
        EXPECT_EQ(shot.GetCode(), c.code);
        EXPECT_EQ(MainParticleScripts.emitters.size(), c.script ? 1u : 0u);
        // scripts[0] holds the index of the shot's emitter, with -1 for none.
        EXPECT_EQ(shot.scripts[0] != -1, c.script != nullptr);
        EXPECT_FLOAT_EQ(shot.velocity[0], 0.0f);
        EXPECT_FLOAT_EQ(shot.velocity[2], c.step);
    }
    // Three map units on two axes: the length 4.24 is truncated to 4 before the division.
    HoNewEffectMove slant;
    // 3 / 4 gives 0.75 per axis and a velocity of 6.75; the exact length would give about 6.36.
    // The homing step in Main() divides by the exact length, so the two calculations must not be
    // merged.
    ASSERT_EQ(slant.StartShot(0, 0, 0, 768, 768, 0, 70000), 1);
    EXPECT_FLOAT_EQ(slant.velocity[0], 9.0f * 0.75f);
    EXPECT_FLOAT_EQ(slant.velocity[1], 9.0f * 0.75f);
}

// The loop makes one step fewer than MOVE_SHOT_STEPS and must leave the shot live; the step after
// it reaches the limit and ends it. Both sides are checked to catch a count that is off by one.
TEST_F(EffectTrackerTest, AShotThatNeverArrivesEndsAfter1400Steps) {
    HoNewEffectMove shot;
    shot.StartShot(0, 0, 0, 100000, 0, 0, 29014);
    for (int i = 1; i < MOVE_SHOT_STEPS; ++i)
        shot.Main();
    EXPECT_EQ(shot.live, 1);
    shot.Main();
    EXPECT_EQ(shot.live, 0);
}

// Source and target both stand at height 1000, and the created shot aims at 1000 - 1000 = 0. The
// target is 100 map units away, so the shot has to fly and home in before its impact.
TEST_F(EffectTrackerTest, ScriptShotsHomeInAndEndWithTheirImpactAndLight) {
    ClearFadingLights();
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 1000, 0, 25600, 1000, 0, 70001), 1);
    auto* shot = dynamic_cast<HoNewEffectMove*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->target[1], 0) << "aimed 1000 lower";
    int steps = 0;
    // The cap of 200 keeps a shot that never arrives from hanging the test; the checks below then
    // fail instead.
    while (shot->live && steps < 200) {
        shot->Main();
        ++steps;
    }
    EXPECT_EQ(shot->live, 0);
    EXPECT_LT(steps, 100);
    int lit = 0;
    // 255 and 50 are the red and green of the impact light of 70001, so other lights are not
    // counted. Each match adds 1.
    for (const smFADELIGHT& l : FadingLights)
        lit += l.active && l.r == 255 && l.g == 50;
    EXPECT_EQ(lit, 1);
}

// What the trail's hit leaves is recorded first, then compared with what the tracker has left
// after four steps. The target is a million units off and the velocity is cleared, so no arrival
// can add an impact to the list.
TEST_F(EffectTrackerTest, TrailingTrackersLeaveTheHitOfTheirRowEveryFourthStep) {
    const struct {
        int code;
        int trail;
    } cases[] = {{35101, 29001}, {35202, 29006}, {35203, 29007}, {60730, 60730}, {35102, 29005}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        effect_recipes::ClearMissingAnimations();
        const size_t scriptsBefore = MainParticleScripts.emitters.size();
        StartMonsterHitEffect(0, 0, 0, c.trail);
        std::vector<std::string> want = StartedEffects();
        want.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - scriptsBefore);
        ASSERT_GT(want.size(), 2u) << c.trail << ": the trail's hit starts something";
        EffectObjects.DeleteAll();
        effect_recipes::ClearMissingAnimations();
        const size_t scriptsThen = MainParticleScripts.emitters.size();
        // A list without objects still has its two summary lines, here with both counts at zero.
        const std::vector<std::string> none = {"missing 0", "scripts 0"};

        HoEffectTracker t;
        ASSERT_EQ(t.Start(0, 0, 0, 1000000, 0, 0, c.code, nullptr, 1), 1) << c.code;
        for (float& v : t.velocity)
            v = 0.0f;
        for (int step = 1; step <= 3; ++step) {
            t.Main();
            std::vector<std::string> got = StartedEffects();
            got.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - scriptsThen);
            EXPECT_EQ(got, none) << c.code << " step " << step;
        }
        // Nothing is cleared between the steps, so the list after the fourth also proves that the
        // first three left nothing behind.
        t.Main();
        std::vector<std::string> got = StartedEffects();
        got.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - scriptsThen);
        EXPECT_EQ(got, want) << c.code << " step 4";
        EXPECT_EQ(t.live, 1) << c.code;
    }
}

// The spark must appear in step 3 and not in steps 1 and 2. The flash must appear when the tracker
// arrives, tried at 999 units, just inside 1000. Both are compared with the same effect started
// directly.
TEST_F(EffectTrackerTest, SparkTrackersSparkEveryThirdStepAndEndWithTheirFlashWithin1000) {
    const struct {
        int code;
        int spark;
        int flash;
    } cases[] = {{0x1020004, 24000, 24001}, {0x7100001, 24003, 24004}};
    // What a start leaves, counted from an empty manager.
    const auto leaves = [](const std::function<void()>& start) {
        // Clearing before every start makes each list cover a single call, so step 3 is not mixed
        // with earlier ones. The trackers are locals and not in the manager, so they survive this.
        EffectObjects.DeleteAll();
        effect_recipes::ClearMissingAnimations();
        const size_t before = MainParticleScripts.emitters.size();
        start();
        std::vector<std::string> out = StartedEffects();
        out.back() = "scripts " + std::to_string(MainParticleScripts.emitters.size() - before);
        return out;
    };
    for (const auto& c : cases) {
        HoEffectTracker t;
        ASSERT_EQ(t.Start(0, 0, 0, 0, 0, 100000, c.code, nullptr, 8), 1) << c.code;
        for (float& v : t.velocity)
            v = 0.0f;
        // The spark needs an object to follow, so the expected list is made with the tracker
        // itself, standing still at the origin.
        const std::vector<std::string> spark = leaves([&] { StartFollowSparkEffect(0, 0, 0, c.spark, &t); });
        ASSERT_GT(spark.size(), 2u) << c.code;
        const std::vector<std::string> none = {"missing 0", "scripts 0"};
        EXPECT_EQ(leaves([&] { t.Main(); }), none) << c.code << " step 1";
        EXPECT_EQ(leaves([&] { t.Main(); }), none) << c.code << " step 2";
        EXPECT_EQ(leaves([&] { t.Main(); }), spark) << c.code << " step 3";

        // The value 8 passed here matches the parameter given to the tracker below, whose followUp
        // must still be 8 when it starts the flash.
        const std::vector<std::string> flash = leaves([&] { StartEffectObject(0, 0, 0, c.flash, 8); });
        HoEffectTracker near;
        ASSERT_EQ(near.Start(0, 0, 0, 0, 0, 999, c.code, nullptr, 8), 1);
        EXPECT_EQ(near.followUp, 8);
        EXPECT_EQ(leaves([&] { near.Main(); }), flash) << c.code;
        EXPECT_EQ(near.live, 0) << c.code;
    }
    EffectObjects.DeleteAll(); // the sparks follow trackers of this test
}

// A script whose system carries the script's own name, so an emitter shows which script it runs.
void NamedScript(const char* name) {
    // The text is a minimal script: a single event sequence with one particle.
    const std::string text = std::string("ParticleSystem \"") + name +
                             "\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
    MainParticleScripts.store.AddScript(text.c_str(), name);
}
std::multiset<std::string> RunningScripts() {
    // A multiset ignores the order of the emitters but keeps duplicates, so a script started twice
    // is noticed.
    std::multiset<std::string> out;
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        if (e.alive) out.insert(e.systemName);
    return out;
}

// All four impact scripts are in the store at once, so a shot that picked another row's script
// would start it and be caught. The scripts these shots begin with are not stored, so they cannot
// appear among the running ones.
TEST_F(EffectTrackerTest, EachScriptShotEndsWithTheImpactScriptAndLightOfItsRow) {
    const struct {
        int code;
        const char* impact;
        int colour[3];
        int strength;
    } cases[] = {
        {60710, "ZeltMummyHit", {200, 44, 21}, 150},
        {70000, "SerqbusHit1", {100, 100, 255}, 150},
        {70001, "SerqbusHit2", {255, 50, 50}, 150},
        {70002, "SerqbusHit3", {108, 8, 136}, 200},
    };
    for (const auto& c : cases)
        NamedScript(c.impact);
    for (const auto& c : cases) {
        ClearFadingLights();
        // Emitters are silenced one by one rather than by a fresh manager, which would also throw
        // away the scripts stored above.
        for (HoNewParticleEmitter& e : MainParticleScripts.emitters)
            e.alive = 0;
        HoNewEffectMove shot;
        // Five map units off: within ten, it arrives in its first step.
        ASSERT_EQ(shot.StartShot(0, 0, 0, 5 * 256, 300, 0, c.code), 1) << c.code;
        shot.Main();
        EXPECT_EQ(shot.live, 0) << c.code;
        // A vector rather than a set, so that a second emitter of the same script would fail the
        // comparison.
        std::vector<std::string> ran;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.alive) ran.push_back(e.systemName);
        EXPECT_EQ(ran, std::vector<std::string>{c.impact}) << c.code;
        const std::vector<const smFADELIGHT*> lights = Lights();
        ASSERT_EQ(lights.size(), 1u) << c.code;
        const smFADELIGHT& l = *lights[0];
        EXPECT_EQ((std::vector<int>{l.r, l.g, l.b, l.a, l.strength, l.fadeStep}),
                  (std::vector<int>{c.colour[0], c.colour[1], c.colour[2], 255, c.strength, 2}))
            << c.code;
        // The shot ends in its first step, still some five map units short, so a light placed at
        // the shot instead of the target would show here.
        EXPECT_EQ((std::vector<int>{l.x, l.y, l.z}), (std::vector<int>{5 * 256, 300, 0}))
            << c.code << " at the target";
    }
}

// These codes start nothing in StartShot(); their scripts begin in the first Main(). Where a row
// has two, scripts[0] refers to the kept one and the other runs without being tracked there.
TEST_F(EffectTrackerTest, TwoScriptMovesStartTheirScriptsInTheFirstStepAndEndWithin20MapUnits) {
    const struct {
        int code;
        const char* kept;
        const char* other; // null: none
    } cases[] = {
        {35634, "StygianlordParticle1", "StygianlordParticle3"},
        {60680, "IceColdEyeSkill1", "StygianlordParticle3"},
        {60681, "RedEyeHit2", "RedEyeHit4"},
        {60750, "Skill5_Mecanician_LandMining", nullptr},
    };
    for (const auto& c : cases) {
        NamedScript(c.kept);
        if (c.other) NamedScript(c.other);
    }
    for (const auto& c : cases) {
        for (HoNewParticleEmitter& e : MainParticleScripts.emitters)
            e.alive = 0;
        HoNewEffectMove shot;
        // 200 map units is far beyond the 20 at which these shots end, so two steps can run
        // without an arrival.
        ASSERT_EQ(shot.StartShot(0, 0, 0, 200 * 256, 0, 0, c.code), 1) << c.code;
        EXPECT_TRUE(RunningScripts().empty()) << c.code << ": nothing before the first step";
        shot.Main();
        std::multiset<std::string> want{c.kept};
        if (c.other) want.insert(c.other);
        EXPECT_EQ(RunningScripts(), want) << c.code;
        ASSERT_NE(shot.scripts[0], -1) << c.code;
        EXPECT_EQ(MainParticleScripts.emitters[size_t(shot.scripts[0])].systemName, c.kept) << c.code;
        // The second step must not start the scripts again; the multiset would then hold their
        // names twice.
        shot.Main();
        EXPECT_EQ(RunningScripts(), want) << c.code << ": started once";
        EXPECT_EQ(shot.live, 1) << c.code;

        const struct {
            int mapUnits;
            bool ends;
        } reaches[] = {{19, true}, {21, false}};
        // 19 and 21 map units lie on either side of the limit of 20. On ending, the shot must also
        // reset its kept script index to -1.
        for (const auto& r : reaches) {
            HoNewEffectMove near;
            ASSERT_EQ(near.StartShot(0, 0, 0, r.mapUnits * 256, 0, 0, c.code), 1);
            near.Main();
            EXPECT_EQ(near.live == 0, r.ends) << c.code << " at " << r.mapUnits;
            if (r.ends) EXPECT_EQ(near.scripts[0], -1) << c.code << ": the kept script let go";
        }
    }
}

// The first shot takes group 0 and the bolts take group 1. The bolts come as three pairs of
// tracker and system, each pair sharing one delay: 0, 10 and 20.
TEST_F(EffectTrackerTest, AimedSparkTrackersKeepTheirValueAndTheBoltsFallInThree) {
    EXPECT_EQ(StartTargetEffectObject(0, 0, 0, 0, 0, 50000, 0x1020004, 8), 1);
    auto* spear = dynamic_cast<HoEffectTracker*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(spear, nullptr);
    EXPECT_EQ(spear->followUp, 8);
    EXPECT_FLOAT_EQ(spear->velocity[2], 1600.0f);

    // An empty pair means no stage is loaded, so the ground falls back to the target's height of
    // 2000: the start is 2000 + 55000 = 57000 and the aim 2000 - 5000 = -3000.
    testing_support::ScopedValue<sPLAY_STAGE_PAIR> stages{PlayStagePair, sPLAY_STAGE_PAIR{}};
    EXPECT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, 1000, 2000, 3000, 6000, 0), 1);
    const EffectObjectGroup& g = EffectObjects.groups[1];
    std::vector<int> delays;
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
        if (g.members[i]) delays.push_back(g.delays[i]);
    EXPECT_EQ(delays, (std::vector<int>{0, 0, 10, 10, 20, 20}));
    auto* bolt = dynamic_cast<HoEffectTracker*>(g.members[0]);
    ASSERT_NE(bolt, nullptr);
    EXPECT_FLOAT_EQ(bolt->position[1], 57000.0f) << "no stage: the target's height is the ground";
    EXPECT_EQ(bolt->target[1], -3000);
    EXPECT_EQ(FindEffect(bolt->carried), g.members[1]);
}

// With several stages the highest floor counts, whichever stage comes first. With one stage its
// floor is used even when it lies below the target: the floor at -8000 wins over the target's
// 2000. Each bolt aims 5000 below the ground, so its path crosses the floor before the target
// point.
TEST_F(EffectTrackerTest, TheBoltsFallFromHighAboveTheHigherGroundOntoARingAroundTheTarget) {
    // The target stands at 2000 over ground of the listed stages (none: its own height is the ground).
    const struct {
        std::vector<int> floors;
        int ground;
    } cases[] = {{{}, 2000}, {{3000}, 3000}, {{1000, 3000}, 3000}, {{3000, 1000}, 3000}, {{-8000}, -8000}};
    const int tx = 500, tz = 600;
    // Each texture slot its own material, so that the bubble's shows.
    testing_support::ScopedBytes<decltype(EffectObjects.particleTextures)> textures{
        EffectObjects.particleTextures};
    // Distinct handles tell the slots apart: the bolts' systems must show 101, the value of slot
    // 1.
    for (size_t i = 0; i < std::size(EffectObjects.particleTextures); ++i)
        EffectObjects.particleTextures[i] = int32_t(100 + i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        EffectObjects.DeleteAll();
        // made owns the stages while the pair holds bare pointers to them. It is declared before
        // the guard on PlayStagePair, so the guard is undone first and the global never points at
        // a destroyed stage.
        std::vector<std::unique_ptr<smSTAGE>> made;
        sPLAY_STAGE_PAIR pair{};
        for (size_t i = 0; i < c.floors.size(); ++i) {
            made.push_back(stage_test::NewStage());
            stage_test::GiveMaterials(*made.back(), {STAGE_MTRL_SOLID});
            stage_test::Flat(*made.back(), 0, 0, 1000, 1000, c.floors[i]);
            stage_test::Finish(*made.back());
            pair.stage[i] = made.back().get();
        }
        testing_support::ScopedValue<sPLAY_STAGE_PAIR> stages{PlayStagePair, pair};
        ASSERT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, tx, 2000, tz, 6000, 0), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        EXPECT_EQ(Delays(g), (std::vector<int>{0, 0, 10, 10, 20, 20}));
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // Bolts and systems alternate in the group: pair k sits in slots 2k and 2k + 1.
            auto* bolt = dynamic_cast<HoEffectTracker*>(g.members[2 * k]);
            auto* system = dynamic_cast<HoParticleSystem*>(g.members[2 * k + 1]);
            ASSERT_NE(bolt, nullptr);
            ASSERT_NE(system, nullptr);
            EXPECT_EQ(FindEffect(bolt->carried), system);
            EXPECT_EQ(bolt->GetCode(), 6000);
            EXPECT_FLOAT_EQ(bolt->position[0], float(tx + 3000));
            EXPECT_FLOAT_EQ(bolt->position[1], float(c.ground + 55000));
            EXPECT_FLOAT_EQ(bolt->position[2], float(tz + 3000));
            EXPECT_EQ(system->presetCode, 6000);
            EXPECT_EQ(system->texture, EffectObjects.particleTextures[1]) << "bubble.tga";
            // A third of a turn apart on a circle of 9000 around the target.
            const double a = 1365.0 * k * 2 * M_PI / 4096;
            EXPECT_NEAR(bolt->target[0], tx + 9000 * std::cos(a), 2.0);
            EXPECT_EQ(bolt->target[1], c.ground - 5000);
            EXPECT_NEAR(bolt->target[2], tz + 9000 * std::sin(a), 2.0);
        }
    }
}

// The next point would be -7000. A floor at -20000 is below it, so the shot moves on. A floor at
// -6000 or 3000 is above it, so the shot ends where it stands, at -5000. Negative floors must
// count as real ground and not as a missing one.
TEST_F(EffectTrackerTest, AGroundShotMeetsTheFloorOfTheLoadedStageAlsoBelowZero) {
    // From height -5000, falling 2000 per step: it ends where the floor rises above its next point.
    const struct {
        int floor;
        bool ends;
    } cases[] = {{-20000, false}, {-6000, true}, {3000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        auto stage = stage_test::NewStage();
        stage_test::GiveMaterials(*stage, {STAGE_MTRL_SOLID});
        stage_test::Flat(*stage, 0, 0, 1000, 1000, c.floor);
        stage_test::Finish(*stage);
        sPLAY_STAGE_PAIR pair{};
        pair.stage[0] = stage.get();
        testing_support::ScopedValue<sPLAY_STAGE_PAIR> stages{PlayStagePair, pair};
        HoEffectTracker shot;
        // The shot falls straight down toward a point 10000 lower, so the first step brings no
        // arrival at the target and the floor alone decides whether it ends.
        ASSERT_EQ(shot.Start(500, -5000, 500, 500, -15000, 500, 6000, nullptr, 0), 1);
        shot.Main();
        EXPECT_EQ(shot.live == 0, c.ends);
        EXPECT_FLOAT_EQ(shot.position[1], c.ends ? -5000.0f : -7000.0f);
    }
}

} // namespace
} // namespace effect_test
