// Effect models in motion: element cycles and loops, colour and size events, particle emission,
// spawn volumes, placement, and what a delayed element draws.
#include "scripted_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace scripted_test {
namespace {

// Steps effect models and their elements through time with Main and reads back their colours,
// sizes, particles, positions and drawn triangles. Some tests build a whole model from a short
// script; others fill a controller by hand, so that no script or build step stands between the
// values set and the result. A model that comes from Build has already had its first update, so
// step counts on it begin one later than on a hand-made controller. The step is 1/70 s, which
// makes a rate of 70 a second exactly one per update.
constexpr float kStep = 1.0f / 70.0f;

class EffectModelTest : public ScriptedFixture {};

// With a cycle length of zero each update completes a cycle, so the build leaves the count at one
// and the two updates here take it to two and three. Reaching the third loop hides the element
// and, as it is the model's sole element, makes the model inactive too.
TEST_F(EffectModelTest, ACycleOfNoLengthRestartsEveryUpdateAndLoopsOut) {
    auto model = Build("Begin('Parent') Begin('Billboard') InitEndTime(0) InitLoop(3) "
                       "EventColor(0, 10, 20, 30, 40) End() End()");
    ASSERT_TRUE(model);
    auto& b = Element<HoEffectTextureController>(*model, 0);
    EXPECT_EQ(b.cyclesDone, 1.0f) << "the build's update is the first";
    EXPECT_EQ(b.model.colour[0], 10.0f);
    // Cleared by hand, so a 10 read after the update must come from the event being applied again
    // and not from the build.
    b.model.colour[0] = 0.0f;
    EXPECT_TRUE(model->Main(kStep));
    EXPECT_EQ(b.model.colour[0], 10.0f) << "time-0 events apply again at each restart";
    EXPECT_EQ(b.active, 1);
    model->Main(kStep);
    EXPECT_EQ(b.active, 0) << "the third update ends the third loop";
    EXPECT_EQ(b.model.visible, 0);
    EXPECT_EQ(model->active, 0);
    EXPECT_FALSE(model->Main(kStep));
}

// A rate is the distance to the next fade over the time between the two events. Red climbs 100 in
// the first 0.5 s, a rate of 200. From there red is already at its target while green has 50 to go
// in 0.5 s, a rate of 100. Size runs from 1 to 3 in one second, a rate of 2.
TEST_F(EffectModelTest, FadeEventsRampTowardTheNextFadeOfTheirKind) {
    auto model = Build("Begin('Parent') Begin('Billboard') InitEndTime(5) EventColor(0, 0, 0, 0, 0) "
                       "EventFadeColor(0.5, 100, 0, 0, 0) EventFadeColor(1.0, 100, 50, 0, 0) "
                       "EventSize(0, 1, 1, 1) EventFadeSize(1, 3, 1, 1) End() End()");
    ASSERT_TRUE(model);
    auto& m = Element<HoEffectTextureController>(*model, 0).model;
    EXPECT_EQ(m.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(m.colourRate[0], 200.0f) << "100 over 0.5 s";
    EXPECT_FLOAT_EQ(m.sizeRate[0], 2.0f);
    // 35 steps of 1/70 s come to 0.5 s, the time of the first fade.
    for (int i = 0; i < 35; ++i)
        model->Main(kStep);
    EXPECT_NEAR(m.colour[0], 100.0f, 0.5f);
    EXPECT_NEAR(m.colourRate[0], 0.0f, 0.01f) << "at 0.5 the ramp turns toward the third";
    EXPECT_NEAR(m.colourRate[1], 100.0f, 1.0f);
    // 36 more steps end at 71/70 s, just past the last fade. The rate is not cleared there, so one
    // step of overrun adds 100/70, about 1.43, and the tolerance of 1.5 has to cover it.
    for (int i = 0; i < 36; ++i)
        model->Main(kStep);
    EXPECT_NEAR(m.colour[1], 50.0f, 1.5f);
    EXPECT_NEAR(m.colourRate[1], 100.0f, 1.0f) << "the last fade keeps the rate it had";
    EXPECT_NEAR(m.size[0], 3.0f, 0.05f);
}

// The values are read straight after the build: the events at time 0 have set the colour and
// chosen the rate, but the ramp has not moved the colour yet. That is why a case can expect a
// colour of 0 beside a rate of 100.
TEST_F(EffectModelTest, EachEventRampsTowardTheFirstLaterFadeOfItsKind) {
    const struct {
        const char* name;
        const char* events;
        // For example, 100 reached from 20 in one second gives a rate of 80, and 100 reached from
        // 0 in two seconds gives 50.
        float colour, rate; // red and its rate once built
    } cases[] = {
        // A set event between two fades is not a target: the ramp runs to the fade after it.
        {"set between",
         "EventColor(0, 0, 0, 0, 0) EventColor(0.25, 50, 0, 0, 0) EventFadeColor(1, 100, 0, 0, 0)", 0, 100},
        // Nor is a fade of the other kind.
        {"other kind between",
         "EventColor(0, 0, 0, 0, 0) EventFadeSize(0.5, 9, 9, 9) EventFadeColor(2, 100, 0, 0, 0)", 0, 50},
        {"script order is not time order", "EventFadeColor(1, 100, 0, 0, 0) EventColor(0, 20, 0, 0, 0)", 20,
         80},
        {"equal times keep script order", "EventColor(0, 10, 0, 0, 0) EventColor(0, 20, 0, 0, 0)", 20, 0},
        {"no time between counts as one second", "EventColor(0, 0, 0, 0, 0) EventFadeColor(0, 40, 0, 0, 0)",
         0, 40},
    };
    for (const auto& c : cases) {
        auto model = Build(std::string("Begin('Parent') Begin('Billboard') InitEndTime(5) ") + c.events +
                           " End() End()");
        ASSERT_TRUE(model) << c.name;
        const auto& m = Element<HoEffectTextureController>(*model, 0).model;
        EXPECT_FLOAT_EQ(m.colour[0], c.colour) << c.name;
        EXPECT_FLOAT_EQ(m.colourRate[0], c.rate) << c.name;
    }
}

// Three steps make 0.043 s and four make 0.057 s, so a cycle of 0.05 s takes four updates and two
// loops take eight. The mesh needs ten for its two loops, which shows that it follows its frame
// length although its cycle length is also set to 0.05.
TEST_F(EffectModelTest, ElementsEndTheirLoopsByTheirOwnCycle) {
    HoEffectTextureController texture;
    // Set by hand, so that the final check for 0 sees a change made by the element.
    texture.model.visible = 1;
    texture.model.cycleLength = 0.05f;
    HoEffectBillboardAxialController axial;
    axial.model.cycleLength = 0.05f;
    // A mesh cycles by its frames (two here, 320 ticks): its cycle length plays no part.
    HoEffectMeshController mesh;
    mesh.model.cycleLength = 0.05f;
    mesh.model.frameLength = 320;
    const struct {
        const char* name;
        HoEffectModelControllerInterface* element;
        HoEffectModelInterface* model;
        int updates; // the update that ends the second loop
    } cases[] = {
        {"texture", &texture, &texture.model, 8},
        {"axial", &axial, &axial.model, 8},
        {"mesh", &mesh, &mesh.model, 10},
    };
    for (const auto& c : cases) {
        c.element->loopCount = 2;
        int updates = 0;
        // The bound of 100 turns an element that never ends into a failed count instead of a
        // hanging test.
        while (c.element->active && updates < 100) {
            // The update that ends the last loop still answers true; false comes from the next
            // call on.
            EXPECT_TRUE(c.element->Main(kStep)) << c.name;
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.name;
        EXPECT_EQ(c.element->cyclesDone, 2.0f) << c.name;
        EXPECT_EQ(c.model->visible, 0) << c.name;
        EXPECT_FALSE(c.element->Main(kStep)) << c.name;
    }
}

// An update adds its share of particles to a carry and spawns the whole part. At 0.5 an update,
// the second update completes one particle, and from then on the live one keeps the carry empty,
// so the total stays at 1. At 1.5 an update, one spawns each time and the spare half is dropped,
// giving 20 after 20 updates where a kept carry would give 30.
TEST_F(EffectModelTest, TheLiveCountLimitsOnlyTheCarry) {
    const struct {
        float rate;
        int visible; // after 20 updates of an endless emitter of one particle
    } cases[] = {
        // Half a particle an update comes only through the carry, which one live particle clears.
        {70.0f * 0.5f, 1},
        // A whole particle an update spawns each time, past the particle count; only the
        // half left over is cleared.
        {70.0f * 1.5f, 20},
    };
    for (const auto& c : cases) {
        HoEffectParticleController p;
        p.emitRate = c.rate;
        p.particleCount = 1.0f;
        p.emitLoops = 0;
        // A life of 10 s far outlasts the 20 updates, about 0.29 s, so the visible count equals
        // the number spawned.
        p.lifeLow = p.lifeHigh = 10.0f;
        for (int i = 0; i < 20; ++i)
            p.Main(kStep);
        EXPECT_EQ(p.VisibleCount(), c.visible) << c.rate;
        EXPECT_EQ(p.liveCount, float(c.visible)) << c.rate;
    }
}

// The step that brings the emitted count to the particle count stops emission before spawning, so
// 50 asked for gives 49 on screen. The element stays active until the last of them dies.
TEST_F(EffectModelTest, EmissionCountsToTheParticleCountAndTheStepReachingItSpawnsNothing) {
    auto model =
        Build("Begin('Parent') Begin('ParticleSystem') InitEmitRate(30) InitLoop(1) InitParticleNum(50) "
              "InitEndTime(100) InitTextureName('p.bmp') End() End()");
    ASSERT_TRUE(model);
    auto& p = Element<HoEffectParticleController>(*model, 0);
    // Four seconds at 30 a second would emit 120, well beyond the 50 asked for, while a life of
    // 100 s keeps what was spawned alive.
    for (int i = 0; i < 70 * 4; ++i)
        model->Main(kStep);
    EXPECT_GE(p.emittedCount, 50.0f);
    EXPECT_EQ(p.VisibleCount(), 49);
    EXPECT_EQ(p.active, 1) << "active while particles live";

    auto shortLived = Build("Begin('Parent') Begin('ParticleSystem') InitEmitRate(70) InitParticleNum(3) "
                            "InitEndTime(0.1) InitTextureName('p.bmp') End() End()",
                            "short.lua");
    auto& q = Element<HoEffectParticleController>(*shortLived, 0);
    int steps = 0;
    // A life of 0.1 s is seven steps, so the end comes long before the bound of 200, which is
    // there to stop an endless wait.
    while (q.active && steps < 200) {
        shortLived->Main(kStep);
        ++steps;
    }
    EXPECT_EQ(q.active, 0);
    EXPECT_EQ(q.VisibleCount(), 0) << "it ends once its last particle has died";
    EXPECT_EQ(shortLived->active, 0);
}

// The emission of a step is compared with the particle count before the pool limits it. 14000 a
// second is 200 a step: that reaches 150 and spawns nothing, but stays below 1000 and fills the
// pool. 10.5 a step against 50 spawns its whole part, 10.
TEST_F(EffectModelTest, AStepsWholeEmissionCountsEvenPastThePoolsSize) {
    const struct {
        float rate, count;
        int visible;
        bool active;
    } cases[] = {
        // 200 wanted in one step reach the count of 150: the step spawns nothing and, with
        // nothing alive, the element ends.
        {14000.0f, 150.0f, 0, false},
        // Below the count the step spawns what the pool holds.
        {14000.0f, 1000.0f, EFFECT_PARTICLE_POOL, true},
        {70.0f * 10.5f, 50.0f, 10, true},
    };
    for (const auto& c : cases) {
        HoEffectParticleController p;
        p.emitRate = c.rate;
        p.particleCount = c.count;
        p.lifeLow = p.lifeHigh = 10.0f;
        EXPECT_TRUE(p.Main(kStep));
        EXPECT_EQ(p.VisibleCount(), c.visible) << c.rate << " a second, " << c.count;
        EXPECT_EQ(p.active, c.active ? 1 : 0) << c.rate << " a second, " << c.count;
    }
}

// The points are random, so the test checks bounds that hold for any draw, over 200 draws. The
// doughnut keeps its default values; the sphere gets equal low and high radii, which puts its
// points on the surface.
TEST_F(EffectModelTest, SpawnVolumesPlaceParticlesWhereTheirShapeSays) {
    const HoEffectBoundingDoughnut doughnut;
    HoEffectBoundingSphere sphere;
    sphere.field[0] = sphere.field[1] = 30.0f;
    for (int i = 0; i < 200; ++i) {
        float p[3];
        doughnut.RandomPoint(p);
        const float ring = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        // A jitter of up to 10 on X and on Z together shifts a point by at most 10 times the root
        // of 2, about 14.14, from the ring of radius 50.
        EXPECT_NEAR(ring, 50.0f, 10.0f * std::sqrt(2.0f) + 0.01f);
        EXPECT_LE(std::abs(p[1]), 10.0f);
        sphere.RandomPoint(p);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 30.0f, 0.01f);
    }
}

// Each range has equal low and high ends, so a random draw can give one value alone and the turned
// point can be compared exactly.
TEST_F(EffectModelTest, FixedSpawnVolumesTurnTheirPointsInOrder) {
    const float q = float(M_PI / 2);
    HoEffectBoundingBox box;
    const float boxRange[6] = {1, 1, 2, 2, 3, 3};
    std::copy(boxRange, boxRange + 6, box.range);
    // (0, 0, 10) turned a quarter about X lies on -Y, which a quarter about Z takes to +X; the
    // turns taken the other way round would leave it on -Y.
    HoEffectBoundingSphere sphere;
    // The layout is radius low and high, then the three low angles, then the three high angles.
    const float sphereField[8] = {10, 10, q, 0, q, q, 0, q};
    std::copy(sphereField, sphereField + 8, sphere.field);
    // The ring turns about the vertical alone: its X angle is drawn but not used.
    HoEffectBoundingDoughnut ring;
    // Six jitter values come first, then the radius range, then low and high angles. A point at
    // (0, 0, 50) turned a quarter about the vertical lies at (50, 0, 0); had the X angle been
    // applied first, it would end on the vertical axis instead.
    const float ringField[14] = {0, 0, 0, 0, 0, 0, 50, 50, q, q, 0, q, q, 0};
    std::copy(ringField, ringField + 14, ring.field);
    const struct {
        const char* name;
        const HoEffectBoundingInterface* volume;
        float x, y, z;
    } cases[] = {
        {"box", &box, 1, 2, 3},
        {"sphere", &sphere, 10, 0, 0},
        {"doughnut", &ring, 50, 0, 0},
    };
    for (const auto& c : cases) {
        float p[3];
        c.volume->RandomPoint(p);
        EXPECT_NEAR(p[0], c.x, 1e-4f) << c.name;
        EXPECT_NEAR(p[1], c.y, 1e-4f) << c.name;
        EXPECT_NEAR(p[2], c.z, 1e-4f) << c.name;
    }
}

// One particle spawned by an element with fixed ranges, placed with the model.
struct SpawnCase {
    const char* name;
    // Angles count 4096 to a full turn, so 1024 is a quarter and 2048 a half.
    float offsetX, angleY;
    int32_t velocityType, particleType;
    float point[3];    // a fixed spawn point (the emitter's own when the box is all zero)
    float velocity[3]; // low and high alike
    // The expected results: where the particle starts, its velocity, and the axis it is drawn
    // along.
    float position[3], movement[3], axis[3];
    int32_t quadType;
};

// With random velocity the three components are used as given. With velocity from the position,
// the first component is the speed along the direction of the spawn point, so the 9s play no part:
// a point at (0, 0, 5) and a speed of 3 give (0, 0, 3). A streak's axis is its velocity at length
// one, (0, 4, 3) becoming (0, 0.8, 0.6). A spawn point at the emitter has no direction, so the
// velocity is zero.
TEST_F(EffectModelTest, SpawnedParticlesTakeTheirPlaceVelocityAndAxis) {
    constexpr int32_t kRandom = EFFECT_VELOCITY_RANDOM, kOutward = EFFECT_VELOCITY_FROM_POSITION;
    constexpr int32_t kFacing = EFFECT_PARTICLE_FACING, kStreak = EFFECT_PARTICLE_AXIAL;
    constexpr int32_t kQuad = EFFECT_QUAD_TYPE_FACING, kAxial = EFFECT_QUAD_TYPE_AXIAL;
    // clang-format off
    const SpawnCase cases[] = {
        // The offset turns with the model's heading half a turn further on: an emitter 10 to the
        // side spawns on the other side unless the model itself faces half a turn round.
        {"offset, heading 0", 10, 0, kRandom, kFacing, {0, 0, 0}, {1, 2, 3},
         {90, 0, 0}, {1, 2, 3}, {0, 1, 0}, kQuad},
        {"offset, heading 2048", 10, 2048, kRandom, kFacing, {0, 0, 0}, {1, 2, 3},
         {110, 0, 0}, {1, 2, 3}, {0, 1, 0}, kQuad},
        // Spawn points and velocities are not turned.
        {"point, heading 1024", 0, 1024, kRandom, kFacing, {0, 0, 5}, {1, 2, 3},
         {100, 0, 5}, {1, 2, 3}, {0, 1, 0}, kQuad},
        {"random, streak", 0, 2048, kRandom, kStreak, {0, 0, 0}, {0, 4, 3},
         {100, 0, 0}, {0, 4, 3}, {0, 0.8f, 0.6f}, kAxial},
        {"outward", 0, 2048, kOutward, kStreak, {0, 0, 5}, {3, 9, 9},
         {100, 0, 5}, {0, 0, 3}, {0, 0, 1}, kAxial},
        {"inward", 0, 2048, kOutward, kStreak, {0, 0, 5}, {-3, 9, 9},
         {100, 0, 5}, {0, 0, -3}, {0, 0, -1}, kAxial},
        {"outward from the emitter itself", 0, 2048, kOutward, kFacing, {0, 0, 0}, {3, 9, 9},
         {100, 0, 0}, {0, 0, 0}, {0, 1, 0}, kQuad},
    };
    // clang-format on
    for (const SpawnCase& c : cases) {
        auto element = std::make_unique<HoEffectParticleController>();
        // The model takes ownership of the element further down; the object itself does not move,
        // so this reference stays good while the model lives.
        HoEffectParticleController& p = *element;
        p.offset[0] = c.offsetX;
        p.velocityType = c.velocityType;
        p.particleType = c.particleType;
        auto box = std::make_unique<HoEffectBoundingBox>();
        for (int i = 0; i < 3; ++i) {
            box->range[2 * i] = box->range[2 * i + 1] = c.point[i];
            p.velocityLow[i] = p.velocityHigh[i] = c.velocity[i];
        }
        p.spawn = std::move(box);
        // One and a half a step spawns exactly one, with room to spare against rounding.
        p.emitRate = 70.0f * 1.5f;
        p.lifeLow = p.lifeHigh = 10.0f;
        EffectModel model;
        model.AddElement(std::move(element));
        const float at[3] = {100, 0, 0}, turn[3] = {0, c.angleY, 0};
        // The model has to be placed before the update, since the particle takes its position when
        // it is spawned.
        model.Place(at, turn);
        model.Main(kStep);
        ASSERT_EQ(p.VisibleCount(), 1) << c.name;
        const HoEffectTextureModel& e = p.pool[0];
        for (int i = 0; i < 3; ++i) {
            // The tolerance is smaller than one step of travel, 3/70 or about 0.043 at a speed of
            // 3, so this also shows that a particle does not move in the update that spawns it.
            EXPECT_NEAR(e.position[i], c.position[i], 0.01f) << c.name << " position " << i;
            EXPECT_NEAR(e.velocity[i], c.movement[i], 1e-5f) << c.name << " velocity " << i;
            EXPECT_NEAR(e.axis[i], c.axis[i], 1e-5f) << c.name << " axis " << i;
        }
        EXPECT_EQ(e.quadType, c.quadType) << c.name;
    }
}

// The kind numbers have gaps: 4, 5 and 8 give no element, and neither do the none and parent
// kinds, which are not elements of a model.
TEST_F(EffectModelTest, ElementsComeOnlyOfTheirFourKindsAndAModelWithoutThemIsInactive) {
    const struct {
        int32_t kind;
        bool made;
    } kinds[] = {{EFFECT_KIND_NONE, false},
                 {EFFECT_KIND_PARENT, false},
                 {EFFECT_KIND_MESH, true},
                 {EFFECT_KIND_TEXTURE, true},
                 {4, false},
                 {5, false},
                 {EFFECT_KIND_AXIAL, true},
                 {EFFECT_KIND_PARTICLE, true},
                 {8, false}};
    for (const auto& k : kinds) {
        const auto element = CreateEffectElement(k.kind);
        ASSERT_EQ(element != nullptr, k.made) << k.kind;
        if (element) {
            EXPECT_EQ(element->Kind(), k.kind);
        }
    }
    EffectModel empty;
    EXPECT_FALSE(empty.AddElement(nullptr));
    EXPECT_EQ(empty.active, 0);
    EXPECT_FALSE(empty.Main(kStep));
}

// An element's offset is added without being turned, even at a heading of a quarter turn: 100 + 1
// and 300 + 3. Spawned particles differ, as their emitter's offset does turn with the heading.
TEST_F(EffectModelTest, PlacementMovesActiveElementsByTheirOffsets) {
    auto model =
        Build("Begin('Parent') Begin('Billboard') InitPos(1, 2, 3) End() Begin('Billboard') InitLoop(1) "
              "InitEndTime(0) End() End()");
    ASSERT_TRUE(model);
    const float at[3] = {100, 200, 300}, turn[3] = {0, 1024, 0};
    model->Place(at, turn);
    // The second billboard had one loop of no length, so the build's own update ended it before
    // this placement.
    const auto& a = Element<HoEffectTextureController>(*model, 0);
    EXPECT_EQ(a.worldPosition[0], 101.0f);
    EXPECT_EQ(a.worldPosition[2], 303.0f);
    EXPECT_EQ(a.worldAngles[1], 1024.0f);
    EXPECT_EQ(Element<HoEffectTextureController>(*model, 1).worldPosition[0], 0.0f)
        << "an ended element stays";
    // A null position leaves the model where it was.
    model->Place(nullptr, nullptr);
    EXPECT_EQ(model->position[1], 200.0f);
}

// The mesh count of the cache tells whether a draw got as far as asking for the mesh, because a
// failed lookup leaves an entry too. The named file does not exist, so the draw answers false both
// times and the count is what sets the two apart.
TEST_F(EffectModelTest, ADelayedMeshIsHiddenWhileADelayedBillboardDraws) {
    Texture("w.bmp");
    auto model = Build("Begin('Parent') Begin('Billboard') InitStartDelayTime(1) InitSize(4, 4) "
                       "InitTextureName('w.bmp') End() End()");
    ASSERT_TRUE(model);
    const float at[3] = {0, 0, 50};
    model->Place(at, nullptr);
    model->Main(kStep);
    EXPECT_EQ(DrawTriangles(*model), 2) << "drawn unchanged during its delay";
    HoEffectMeshController mesh;
    mesh.model.startDelay = 1.0f;
    mesh.model.meshFile = "Effect\\NewEffect\\none.ase";
    EXPECT_FALSE(mesh.Draw(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(GetEffectResourceCache()->MeshCount(), 0) << "not even looked up during its delay";
    // The first update uses up the one second of delay and the second runs after it.
    mesh.Main(1.0f);
    mesh.Main(kStep);
    EXPECT_FALSE(mesh.Draw(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(GetEffectResourceCache()->MeshCount(), 1) << "looked up once the delay is over";
}

// Two steps of 0.06 s pass the delay of 0.1 s, yet the image changes with the third step, so each
// one is read three times. After the last image the first returns.
TEST_F(EffectModelTest, TextureAnimationsStepAfterTheirDelay) {
    EffectTextureAnimation a;
    a.files = {"a", "b", "c"};
    a.frameCount = 3;
    a.frameDelay = 0.1f;
    std::string seen;
    for (int i = 0; i < 30; ++i) {
        seen += a.Current();
        a.Step(0.06f);
    }
    EXPECT_EQ(seen.substr(0, 9), "aaabbbccc");
    EXPECT_EQ(seen[9], 'a');
}

} // namespace
} // namespace scripted_test
