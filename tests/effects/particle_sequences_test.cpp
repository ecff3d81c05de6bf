// Particles and event sequences: the random ranges, the recycling pool, emission budgets and
// rates, events and fades, event timers, the cut of a stopped script and the trails.
#include "particle_fixture.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace particle_test {
namespace {

// --- Random ranges ---

TEST(ParticleRandomTest, RangesDrawFromTheFirstEndByTheWidth) {
    // The second argument is not an upper limit. The width is the distance between the two ends
    // and is added to the first, so (5, 3) draws from 5 to 7 and not from 3 to 5. The fixed seed
    // makes the 2000 draws repeatable, which the checks near both ends rely on.
    ScopedRandSeed seed(77);
    // The starting values lie outside the range on the wrong sides, so the first draw replaces
    // both of them.
    float lo = 100, hi = -100;
    for (int i = 0; i < 2000; ++i) {
        const float v = RandomFloat(5.0f, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 5.0f);
    EXPECT_LE(hi, 7.0f);
    EXPECT_LT(lo, 5.05f);
    EXPECT_GT(hi, 6.95f);

    // Whole numbers follow the same rule with both ends included: (3, 1) has a width of 2, which
    // gives the three values 3, 4 and 5.
    std::set<int> seen;
    for (int i = 0; i < 300; ++i)
        seen.insert(RandomInt(3, 1));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

// When both ends are equal the value is returned without touching the generator. Drawing a number
// anyway would give the same value here but shift the random numbers of whatever is drawn next.
TEST(ParticleRandomTest, AnEmptyRangeDrawsNothing) {
    ScopedRandSeed seed(5);
    const unsigned before = plat::RandState();
    EXPECT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(RandomInt(7, 7), 7);
    EXPECT_EQ(RandomVec3({1, 2, 3}, {1, 2, 3}), (ParticleVec3{1, 2, 3}));
    EXPECT_EQ(plat::RandState(), before);
}

TEST(ParticleRandomTest, VectorsDrawTheirComponentsInOrder) {
    ScopedRandSeed seed(99);
    // Takes the first numbers of the seed for comparison. Separate variables are initialised from
    // left to right, so r1 is certainly the first draw; the seed is then set again to replay the
    // same numbers.
    const int r1 = win_rand(), r2 = win_rand(), r3 = win_rand(), r4 = win_rand();
    win_srand(99);
    const ParticleVec4 c = RandomVec4({0, 10, 0, 0}, {1, 20, 3, 0});
    // A draw is the start plus the generator's number divided by 32767, times the width. The
    // second component must use r2, so the components take their numbers in the order 0, 1, 2. The
    // last has equal ends and draws nothing, which leaves r4 without a use.
    EXPECT_EQ(c[0], 0.0f + float(r1) / 32767.0f * 1.0f);
    EXPECT_EQ(c[1], 10.0f + float(r2) / 32767.0f * 10.0f);
    EXPECT_EQ(c[2], 0.0f + float(r3) / 32767.0f * 3.0f);
    EXPECT_EQ(c[3], 0.0f);
    win_srand(99);
    // The remainder is taken by the width plus one so that the upper end can come out: 10 to 20
    // has eleven values, hence r1 % 11.
    EXPECT_EQ(RandomInt(10, 20), 10 + r1 % 11);
    EXPECT_EQ(RandomInt(0, 1), r2 % 2);
    (void)r4;
}

// --- The pool ---

TEST(ParticlePoolTest, HandsOutFreeSlotsFromTheLastOneAndRefusesWhenFull) {
    // Gives the test its own directory, so that debug.log holds just the lines this test causes.
    testing_support::ScopedGameDir game;
    // Three slots, each with room for 0 trail points.
    HoRecyclingArrayDyn pool(3, 0);
    pool.prototype.size = 4.0f;
    HoNewParticle* a = pool.New();
    HoNewParticle* b = pool.New();
    HoNewParticle* c = pool.New();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->size, 4.0f) << "a copy of the prototype";
    EXPECT_EQ(pool.usedCount, 3);
    EXPECT_EQ(pool.New(), nullptr);
    EXPECT_EQ(pool.New(), nullptr);
    EXPECT_EQ(game.dir().read("debug.log"), "CRecyclingArrayDyn::New: too many objects!\r\n")
        << "reported once per pool (a mend: the debug output is a log file)";
    // The second call meets a slot that is already free. It must not lower the count again, or the
    // pool would believe it had more room than it has.
    pool.Free(1);
    pool.Free(1);
    EXPECT_EQ(pool.usedCount, 2) << "freeing a free slot changes nothing";
    // Dirties the freed slot, to show that New copies the prototype again and does not hand back
    // the old contents. It also shows that b still points at the same storage after the slot was
    // freed.
    b->size = 9.0f;
    EXPECT_EQ(pool.New(), b) << "the search wraps from the last slot handed out";
    EXPECT_EQ(b->size, 4.0f);
    // Clear has to reset the search position as well as the slots. The last slot handed out was
    // b's, so a search continuing from there would not return a first.
    pool.Clear();
    EXPECT_EQ(pool.usedCount, 0);
    EXPECT_EQ(pool.New(), a) << "a cleared pool starts at slot 0";
}

// The second constructor argument becomes the trail capacity of the particles. The lifetime of 1
// belongs to a bare particle; a sequence sets its own when it emits.
TEST(ParticlePoolTest, AFreshParticleHasTheDefaults) {
    HoRecyclingArrayDyn pool(1, 4);
    HoNewParticle* p = pool.New();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size, 1.0f);
    EXPECT_EQ(p->sizeExt, 0.0f);
    EXPECT_EQ(p->lifetime, 1.0f);
    EXPECT_EQ(p->colour, (ParticleVec4{1, 1, 1, 1}));
    EXPECT_EQ(p->velocity, (ParticleVec3{0, 0, 0}));
    EXPECT_EQ(p->trail.count, 0);
    EXPECT_EQ(p->trail.capacity, 4);
}

// --- One particle, one event ---

// Every field of two particles alike (the trail by its length).
void ExpectSameParticle(const HoNewParticle& a, const HoNewParticle& b, const std::string& what) {
    // Compares the whole particle and not just the attribute under test, so an event that also
    // writes a neighbouring field is caught. A new field of the particle should get a line here,
    // or changes to it go unseen.
    EXPECT_EQ(a.nextEvent, b.nextEvent) << what;
    EXPECT_FLOAT_EQ(a.size, b.size) << what;
    EXPECT_FLOAT_EQ(a.sizeRate, b.sizeRate) << what;
    EXPECT_FLOAT_EQ(a.sizeExt, b.sizeExt) << what;
    EXPECT_FLOAT_EQ(a.sizeExtRate, b.sizeExtRate) << what;
    EXPECT_FLOAT_EQ(a.lifetime, b.lifetime) << what;
    EXPECT_FLOAT_EQ(a.age, b.age) << what;
    EXPECT_FLOAT_EQ(a.eventClock, b.eventClock) << what;
    EXPECT_EQ(a.colour, b.colour) << what;
    EXPECT_EQ(a.colourRate, b.colourRate) << what;
    EXPECT_EQ(a.origin, b.origin) << what;
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.partAngle, b.partAngle) << what;
    EXPECT_EQ(a.partAngleRate, b.partAngleRate) << what;
    EXPECT_EQ(a.localAngle, b.localAngle) << what;
    EXPECT_EQ(a.localAngleRate, b.localAngleRate) << what;
    EXPECT_EQ(a.velocity, b.velocity) << what;
    EXPECT_EQ(a.acceleration, b.acceleration) << what;
    EXPECT_EQ(a.trail.count, b.trail.count) << what;
}

// Returns the event through its base class, so that the makers of all the one-value classes have
// one function type and fit in one table column.
template <class T> std::unique_ptr<HoParticleRangeEvent> MakeRangeEvent() {
    return std::make_unique<T>();
}

// The same for the events that carry three values, whose base class is a different one.
template <class T> std::unique_ptr<HoParticleVectorEvent> MakeVectorEvent() {
    return std::make_unique<T>();
}

// Each one-value class sets its own attribute, and its fade that attribute's rate, and nothing else.
TEST(ParticleEventClassTest, EachOneValueClassSetsItsAttributeAndItsFadeItsRate) {
    using Field = float& (*)(HoNewParticle&);
    // Each row names a class, how to make it, and two accessors: one for the attribute it sets and
    // one for that attribute's rate. For the velocities the rate is the acceleration. The
    // accessors capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        std::unique_ptr<HoParticleRangeEvent> (*make)();
        Field value;
        Field rate;
    } rows[] = {
        {"Size", MakeRangeEvent<HoNewParticleEvent_Size>, [](HoNewParticle& p) -> float& { return p.size; },
         [](HoNewParticle& p) -> float& { return p.sizeRate; }},
        {"SizeExt", MakeRangeEvent<HoNewParticleEvent_SizeExt>,
         [](HoNewParticle& p) -> float& { return p.sizeExt; },
         [](HoNewParticle& p) -> float& { return p.sizeExtRate; }},
        {"RedColor", MakeRangeEvent<HoNewParticleEvent_RedColor>,
         [](HoNewParticle& p) -> float& { return p.colour[0]; },
         [](HoNewParticle& p) -> float& { return p.colourRate[0]; }},
        {"GreenColor", MakeRangeEvent<HoNewParticleEvent_GreenColor>,
         [](HoNewParticle& p) -> float& { return p.colour[1]; },
         [](HoNewParticle& p) -> float& { return p.colourRate[1]; }},
        {"BlueColor", MakeRangeEvent<HoNewParticleEvent_BlueColor>,
         [](HoNewParticle& p) -> float& { return p.colour[2]; },
         [](HoNewParticle& p) -> float& { return p.colourRate[2]; }},
        {"Alpha", MakeRangeEvent<HoNewParticleEvent_Alpha>,
         [](HoNewParticle& p) -> float& { return p.colour[3]; },
         [](HoNewParticle& p) -> float& { return p.colourRate[3]; }},
        {"VelocityX", MakeRangeEvent<HoNewParticleEvent_VelocityX>,
         [](HoNewParticle& p) -> float& { return p.velocity[0]; },
         [](HoNewParticle& p) -> float& { return p.acceleration[0]; }},
        {"VelocityY", MakeRangeEvent<HoNewParticleEvent_VelocityY>,
         [](HoNewParticle& p) -> float& { return p.velocity[1]; },
         [](HoNewParticle& p) -> float& { return p.acceleration[1]; }},
        {"VelocityZ", MakeRangeEvent<HoNewParticleEvent_VelocityZ>,
         [](HoNewParticle& p) -> float& { return p.velocity[2]; },
         [](HoNewParticle& p) -> float& { return p.acceleration[2]; }},
        {"PartAngleX", MakeRangeEvent<HoNewParticleEvent_PartAngleX>,
         [](HoNewParticle& p) -> float& { return p.partAngle[0]; },
         [](HoNewParticle& p) -> float& { return p.partAngleRate[0]; }},
        {"PartAngleY", MakeRangeEvent<HoNewParticleEvent_PartAngleY>,
         [](HoNewParticle& p) -> float& { return p.partAngle[1]; },
         [](HoNewParticle& p) -> float& { return p.partAngleRate[1]; }},
        {"PartAngleZ", MakeRangeEvent<HoNewParticleEvent_PartAngleZ>,
         [](HoNewParticle& p) -> float& { return p.partAngle[2]; },
         [](HoNewParticle& p) -> float& { return p.partAngleRate[2]; }},
        {"LocalAngleX", MakeRangeEvent<HoNewParticleEvent_LocalAngleX>,
         [](HoNewParticle& p) -> float& { return p.localAngle[0]; },
         [](HoNewParticle& p) -> float& { return p.localAngleRate[0]; }},
        {"LocalAngleY", MakeRangeEvent<HoNewParticleEvent_LocalAngleY>,
         [](HoNewParticle& p) -> float& { return p.localAngle[1]; },
         [](HoNewParticle& p) -> float& { return p.localAngleRate[1]; }},
        {"LocalAngleZ", MakeRangeEvent<HoNewParticleEvent_LocalAngleZ>,
         [](HoNewParticle& p) -> float& { return p.localAngle[2]; },
         [](HoNewParticle& p) -> float& { return p.localAngleRate[2]; }},
    };
    for (const auto& r : rows) {
        auto plain = r.make(), fade = r.make();
        // Equal ends make the drawn value exact, so the test does not depend on the generator.
        plain->value = {3.0f, 3.0f};
        fade->value = {7.0f, 7.0f};
        fade->time = 2.0f;
        fade->fade = 1;
        // Links the pair by hand. Applying the plain event then sets its own value and also the
        // rate that leads to the fade's value at the fade's time.
        plain->nextFade = fade.get();
        HoNewParticle p, expected;
        plain->Apply(p);
        r.value(expected) = 3.0f;
        r.rate(expected) = 2.0f; // from 3 to 7 in 2 seconds
        ExpectSameParticle(p, expected, r.name);
        // The fade has no successor, so applying it must leave the particle alone. It does not set
        // the size, colour or angle to its own 7; the value is meant to be reached through the
        // rate.
        fade->Apply(p);
        ExpectSameParticle(p, expected, std::string(r.name) + ": a last fade sets nothing");
    }
}

// The rates are worked out for each component: from (1, 2, 3) to (5, 0, 7) in 2 seconds gives (2,
// -1, 2). The mixed signs would show a component taken from the wrong place.
TEST(ParticleEventClassTest, EachVectorClassSetsItsTripleAndItsFadeItsRates) {
    using Field = ParticleVec3& (*)(HoNewParticle&);
    const struct {
        const char* name;
        std::unique_ptr<HoParticleVectorEvent> (*make)();
        Field value;
        Field rate;
    } rows[] = {
        {"Velocity", MakeVectorEvent<HoNewParticleEvent_Velocity>,
         [](HoNewParticle& p) -> ParticleVec3& { return p.velocity; },
         [](HoNewParticle& p) -> ParticleVec3& { return p.acceleration; }},
        {"PartAngle", MakeVectorEvent<HoNewParticleEvent_PartAngle>,
         [](HoNewParticle& p) -> ParticleVec3& { return p.partAngle; },
         [](HoNewParticle& p) -> ParticleVec3& { return p.partAngleRate; }},
        {"LocalAngle", MakeVectorEvent<HoNewParticleEvent_LocalAngle>,
         [](HoNewParticle& p) -> ParticleVec3& { return p.localAngle; },
         [](HoNewParticle& p) -> ParticleVec3& { return p.localAngleRate; }},
    };
    for (const auto& r : rows) {
        auto plain = r.make(), fade = r.make();
        plain->value = ParticleVecRange{{1, 2, 3}, {1, 2, 3}};
        fade->value = ParticleVecRange{{5, 0, 7}, {5, 0, 7}};
        fade->time = 2.0f;
        fade->fade = 1;
        plain->nextFade = fade.get();
        HoNewParticle p, expected;
        plain->Apply(p);
        r.value(expected) = {1, 2, 3};
        r.rate(expected) = {2, -1, 2};
        ExpectSameParticle(p, expected, r.name);
    }

    // Colour has four components and a range type of its own, so it is tested apart from the
    // table. Over 4 seconds red goes from 10 to 50, a rate of 10, and green from 20 to 0, a rate
    // of -5. Alpha is equal at both ends and gets a rate of 0.
    HoNewParticleEvent_Color plain, fade;
    plain.value = ParticleColourRange{{10, 20, 30, 40}, {10, 20, 30, 40}};
    fade.value = ParticleColourRange{{50, 0, 70, 40}, {50, 0, 70, 40}};
    fade.time = 4.0f;
    fade.fade = 1;
    plain.nextFade = &fade;
    HoNewParticle p, expected;
    plain.Apply(p);
    expected.colour = {10, 20, 30, 40};
    expected.colourRate = {10, -5, 10, 0};
    ExpectSameParticle(p, expected, "Color");

    // A timer writes the event clock and nothing else. In particular the age stays as it was, so a
    // timer cannot lengthen a particle's life.
    HoNewParticleEvent_EventTimer timer;
    timer.value = {0.5f, 0.5f};
    HoNewParticle q, timed;
    timer.Apply(q);
    timed.eventClock = 0.5f;
    ExpectSameParticle(q, timed, "EventTimer");
}

TEST(ParticleStepTest, AStepMovesByTheOldVelocityAndAdvancesEveryRate) {
    HoNewParticle p;
    // The rates are multiples of 70 or simple fractions of it, so that one step of 1/70 second
    // gives round changes.
    p.lifetime = 10.0f;
    p.velocity = {70, 0, -140};
    p.acceleration = {700, 70, 0};
    p.colourRate = {70, -70, 140, 7};
    p.sizeRate = 35.0f;
    p.sizeExtRate = 7.0f;
    p.partAngleRate = {70, 0, 0};
    p.localAngleRate = {0, 0, -70};
    // Copied before the step, so fields not listed below keep their starting values in the
    // comparison.
    HoNewParticle expected = p;
    ASSERT_TRUE(p.Step(1.0f / 70.0f, PARTICLE_TYPE_ONE));
    expected.age = expected.eventClock = 1.0f / 70.0f;
    // The x position moves by the old velocity, 70 / 70 = 1. Had the acceleration been applied
    // first, the velocity would be 80 and the position about 1.14.
    expected.position = {1, 0, -2};
    expected.velocity = {80, 1, -140};
    // The colour starts at 1 in each component and gains its rate divided by 70: 1 + 1, 1 - 1, 1 +
    // 2 and 1 + 0.1. Values above 1 are kept; the step does not clamp them.
    expected.colour = {2, 0, 3, 1.1f};
    expected.size = 1.5f;
    expected.sizeExt = 0.1f;
    expected.partAngle = {1, 0, 0};
    expected.localAngle = {0, 0, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.position[size_t(i)], expected.position[size_t(i)], 1e-4f) << i;
        EXPECT_NEAR(p.velocity[size_t(i)], expected.velocity[size_t(i)], 1e-4f) << i;
        EXPECT_NEAR(p.partAngle[size_t(i)], expected.partAngle[size_t(i)], 1e-4f) << i;
        EXPECT_NEAR(p.localAngle[size_t(i)], expected.localAngle[size_t(i)], 1e-4f) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.colour[size_t(i)], expected.colour[size_t(i)], 1e-4f) << i;
    EXPECT_NEAR(p.size, expected.size, 1e-4f);
    EXPECT_NEAR(p.sizeExt, expected.sizeExt, 1e-4f);
    EXPECT_FLOAT_EQ(p.age, expected.age);
    EXPECT_FLOAT_EQ(p.eventClock, expected.eventClock);
}

TEST(ParticleStepTest, AParticleDiesInTheStepItsAgeReachesItsLifetimeAndDoesNotMove) {
    const struct {
        float lifetime, age;
        bool lives;
    } cases[] = {
        {1.0f, 0.5f, true},   {1.0f, 1.0f - 0.25f, false}, // reaches it exactly
        {1.0f, 0.99f, false}, {0.0f, 0.0f, false},         // a lifetime of 0 dies at the first step
        {1.0f, -2.0f, true},                               // cut: three seconds more
    };
    // With a velocity of 4, a step of 0.25 seconds moves a living particle by exactly 1. A dying
    // one has to stay at 0, so the position shows whether the age is tested before the move. The
    // fractions 0.75 and 0.25 are exact in binary, which makes the case of equality reliable.
    for (const auto& c : cases) {
        HoNewParticle p;
        p.lifetime = c.lifetime;
        p.age = c.age;
        p.velocity = {4, 0, 0};
        EXPECT_EQ(p.Step(0.25f, PARTICLE_TYPE_ONE), c.lives) << c.lifetime << " " << c.age;
        EXPECT_EQ(p.position[0], c.lives ? 1.0f : 0.0f) << c.lifetime << " " << c.age;
    }
}

// --- Emission ---

class ParticleEmissionTest : public ParticleFixture {};

TEST_F(ParticleEmissionTest, LoopsTimesThePoolIsTheBudgetAndTheSequenceEndsWhenItsParticlesDie) {
    // At 70 particles a second and 70 steps a second one particle is due per step. A life of 0.1
    // seconds is 7 steps, so fewer than 10 are alive together and the pool does not limit the
    // emission.
    const int i = Start(OneSequence("NumParticles = 10\nLoops = 2\nEmitRate = 70\nLifetime = 0.1"));
    ASSERT_EQ(i, 0);
    HoNewParticleEventSequence& s = Sequence(i);
    int steps = 0;
    // The limit of 500 keeps the test from hanging if the script does not end. The expected length
    // is about 20 steps of emission and 7 of life, well under the 40 checked below.
    while (IsParticleScriptAlive(i) && steps < 500) {
        Steps(1);
        ++steps;
        ASSERT_LE(s.pool->usedCount, 10);
    }
    // The particles emitted must equal the 10 times 2 of the budget, and the dead must match them,
    // so no particle is lost or counted twice.
    EXPECT_EQ(s.emitted, 20);
    EXPECT_EQ(s.dead, 20);
    EXPECT_EQ(s.alive, 0);
    EXPECT_LT(steps, 40);
}

TEST_F(ParticleEmissionTest, WithoutLoopsASequenceEmitsUntilStopped) {
    const int i = Start(OneSequence("EmitRate = 70\nLifetime = 0.1"));
    // About one particle per step, so nearly 300, from a pool that keeps getting its slots back as
    // particles die.
    Steps(300);
    HoNewParticleEventSequence& s = Sequence(i);
    EXPECT_GT(s.emitted, 290);
    EXPECT_TRUE(IsParticleScriptAlive(i));
    StopParticleEmit(i);
    const int emitted = s.emitted;
    // Twenty steps are far more than the 7 a particle lives, so the last ones are gone and the
    // script can end.
    Steps(20);
    EXPECT_EQ(s.emitted, emitted);
    EXPECT_FALSE(IsParticleScriptAlive(i));
}

TEST_F(ParticleEmissionTest, HalfAParticleAStepEmitsEverySecondStep) {
    // 35 a second is half a particle per step. The fraction has to be carried from step to step;
    // rounding it off in each step would emit nothing, or one particle every time. The pool and
    // the lifetime are large enough that neither affects the count.
    const int i = Start(OneSequence("EmitRate = 35\nLifetime = 10\nNumParticles = 200"));
    HoNewParticleEventSequence& s = Sequence(i);
    // The last emission is placed far before step 0, so the first real one passes the check on the
    // distance.
    int previous = 0, lastEmitted = -10;
    for (int step = 0; step < 141; ++step) {
        Steps(1);
        const int now = s.emitted;
        ASSERT_LE(now - previous, 1);
        if (now > previous) {
            EXPECT_GE(step - lastEmitted, 2) << "at step " << step;
            lastEmitted = step;
        }
        previous = now;
    }
    // The first step emits nothing, which leaves 140 steps of half a particle, or 70. The lower
    // limit allows for rounding in the carried fraction.
    EXPECT_GE(s.emitted, 68);
    EXPECT_LE(s.emitted, 70);
}

TEST_F(ParticleEmissionTest, ARandomRateIsDrawnAtEveryStep) {
    const int i = Start(OneSequence("EmitRate = Random(10, 20)\nLifetime = 100\nNumParticles = 1000"));
    // 701 steps are ten seconds after the first, empty step. Drawing anew at each step averages
    // the rate to about 15 a second, so about 150 particles. A single draw kept for the whole run
    // could end anywhere from 100 to 200.
    Steps(701);
    EXPECT_GT(Sequence(i).emitted, 120);
    EXPECT_LT(Sequence(i).emitted, 180);
}

TEST_F(ParticleEmissionTest, AFullPoolDropsTheStepsEmissions) {
    const int i = Start(OneSequence("NumParticles = 10\nEmitRate = 210\nLifetime = 100"));
    HoNewParticleEventSequence& s = Sequence(i);
    // 210 a second is three per step, after a first step that emits nothing. The fifth step finds
    // one free slot and brings the count from 9 to 10. Particles that get no slot are not counted
    // as emitted.
    const int expected[] = {0, 3, 6, 9, 10, 10, 10};
    for (int n : expected) {
        Steps(1);
        EXPECT_EQ(s.emitted, n);
    }
    EXPECT_EQ(s.pool->usedCount, 10);
    EXPECT_TRUE(Logged("CRecyclingArrayDyn::New: too many objects!"));
}

TEST_F(ParticleEmissionTest, ASequenceWaitsItsDelay) {
    const int i = Start(OneSequence("Delay = 0.5\nEmitRate = 70\nLifetime = 10\nNumParticles = 500"));
    // Half a second is 35 steps. The following five leave some room for the first step and the
    // carried fraction.
    Steps(35);
    EXPECT_EQ(Sequence(i).emitted, 0);
    Steps(5);
    EXPECT_GT(Sequence(i).emitted, 0);
}

TEST_F(ParticleEmissionTest, NewParticlesStartInTheEmitRadiusAroundTheEmitter) {
    // The position is passed in units of 1/256, so 256 * 100 becomes an origin of 100. The radius
    // is drawn into the particle's position, which is relative to that origin; the two are not
    // added together.
    const int i = Start(OneSequence("EmitRate = 70\nLifetime = 10\nEmitRadius = XYZ(Random(-2, 2), 5, 0)"),
                        "T", 0.0f, 256 * 100, 256 * 50, -256 * 10);
    Steps(30);
    for (HoNewParticle* p : Live(Sequence(i))) {
        EXPECT_EQ(p->origin, (ParticleVec3{100, 50, -10}));
        EXPECT_GE(p->position[0], -2.0f);
        EXPECT_LE(p->position[0], 2.0f);
        EXPECT_EQ(p->position[1], 5.0f);
    }
}

// --- Events ---

class ParticleEventTest : public ParticleFixture {
  protected:
    // One particle of a long life, emitted at the second step, with these events.
    HoNewParticle& One(const std::string& events, const std::string& properties = "") {
        // Pool and loops of 1 make a budget of one particle, so its slot is not used again and the
        // returned reference keeps naming the same particle. The first step emits nothing and the
        // second emits it, so it is returned with its initial events applied but not yet moved.
        index = Start(OneSequence("NumParticles = 1\nLoops = 1\nEmitRate = 70\nLifetime = 20\n" + properties +
                                  "\n" + events));
        Steps(2);
        auto live = Live(Sequence(index));
        EXPECT_EQ(live.size(), 1u);
        // at() throws on an empty list, so a script that emitted nothing fails the test instead of
        // returning a reference to nowhere.
        return *live.at(0);
    }
    // Rounds to the nearest whole step: 0.25 seconds is 17.5 steps and runs 18. Checks near the
    // time of an event have to leave room for this.
    void Seconds(float s) { Steps(int(s * 70.0f + 0.5f)); }
    // Kept in the fixture so that a test can reach the sequence or stop the script after One has
    // started it; -1 means that none was started.
    int index = -1;
};

TEST_F(ParticleEventTest, AFadeStartsAtTheEarlierEventAndKeepsItsRate) {
    // The rate is (5 - 1) / 2 = 2 a second and is set when the initial event is applied. Reaching
    // the fade's time changes nothing, because no later size event sets a new rate: after 3
    // seconds the size is 1 + 3 * 2 = 7.
    HoNewParticle& p = One("Initial Size = 1\nFade So At 2 Size = 5");
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_FLOAT_EQ(p.sizeRate, 2.0f);
    Seconds(1);
    EXPECT_NEAR(p.size, 3.0f, 0.05f);
    Seconds(2);
    EXPECT_NEAR(p.size, 7.0f, 0.05f) << "the size goes on growing after the fade's time";
}

TEST_F(ParticleEventTest, EachLegOfAFadeRunsToItsNextFadeEvent) {
    HoNewParticle& p =
        One("Initial Color = RGBA(0, 0, 0, 255)\nFade So At 1 Color = RGBA(100, 0, 50, 255)\n"
            "Fade So At 3 Color = RGBA(100, 200, 50, 55)\nFade So At 3 Color = RGBA(0, 0, 0, 0)");
    // On the first leg red goes from 0 to 100 in one second. On the second, from 1 to 3 seconds,
    // red stands still while green gains and alpha loses 100 a second. At 1.5 seconds that gives
    // 100, 50 and 255 - 50 = 205.
    EXPECT_FLOAT_EQ(p.colourRate[0], 100.0f);
    Seconds(1.5f);
    EXPECT_NEAR(p.colour[0], 100.0f, 0.5f);
    EXPECT_NEAR(p.colour[1], 50.0f, 0.5f);
    EXPECT_NEAR(p.colour[3], 205.0f, 0.5f);
    // Two fades at one time: the span between them counts as one second.
    Seconds(1.6f);
    // At 3.1 seconds both fades of time 3 have been passed. Their span is zero, and counting it as
    // one second gives red a rate of (0 - 100) / 1 instead of a division by zero.
    EXPECT_NEAR(p.colourRate[0], -100.0f, 1.0f);
}

TEST_F(ParticleEventTest, AFadeEventWithNoLaterFadeSetsNothing) {
    // Fades are paired by attribute. The earlier event is for the size, so it gives the alpha fade
    // no starting point, and the size does not take a rate from the alpha fade either.
    HoNewParticle& p = One("Initial Size = 2\nFade So At 0.5 Alpha = 100");
    Seconds(1);
    EXPECT_EQ(p.colour[3], 1.0f);
    EXPECT_EQ(p.colourRate[3], 0.0f);
    EXPECT_EQ(p.size, 2.0f);
}

TEST_F(ParticleEventTest, PlainEventsSetTheirAttributeWhenDue) {
    // The attribute is found in one of two ways: by the member pointer, or, when that is null, by
    // the vector and component numbers. Angles are written in degrees and stored with 4096 units
    // to a turn, so 90 becomes 1024 and 180 becomes 2048.
    const struct {
        const char* event;
        float HoNewParticle::*scalar;
        int component; // of the colour, velocity or angles below when scalar is null
        int vector;    // 0 colour, 1 velocity, 2 part angle, 3 local angle
        float value;
    } cases[] = {
        {"At 0.5 SizeExt = 3", &HoNewParticle::sizeExt, 0, 0, 3},
        {"At 0.5 RedColor = 30", nullptr, 0, 0, 30},
        {"At 0.5 GreenColor = 40", nullptr, 1, 0, 40},
        {"At 0.5 BlueColor = 50", nullptr, 2, 0, 50},
        {"At 0.5 Alpha = 60", nullptr, 3, 0, 60},
        {"At 0.5 VelocityY = 7", nullptr, 1, 1, 7},
        {"At 0.5 PartAngleX = 90", nullptr, 0, 2, 1024},
        {"At 0.5 LocalAngleZ = 180", nullptr, 2, 3, 2048},
    };
    for (const auto& c : cases) {
        // Gives each row an empty set of scripts, so the scripts of earlier rows do not run along
        // or use up places. It is declared before the particle reference, which points into what
        // it holds.
        ScopedParticleScripts fresh;
        HoNewParticle& p = One(c.event);
        // Looks at 0.4 and 0.6 seconds, one tenth on either side of the event, which is more than
        // the rounding to steps can shift.
        Seconds(0.4f);
        auto value = [&]() {
            if (c.scalar) return p.*c.scalar;
            switch (c.vector) {
            case 0:
                return p.colour[size_t(c.component)];
            case 1:
                return p.velocity[size_t(c.component)];
            case 2:
                return p.partAngle[size_t(c.component)];
            default:
                return p.localAngle[size_t(c.component)];
            }
        };
        EXPECT_NE(value(), c.value) << c.event;
        Seconds(0.2f);
        EXPECT_NEAR(value(), c.value, 0.01f) << c.event;
    }
}

TEST_F(ParticleEventTest, EachFadeSetsTheRateOfItsOwnAttribute) {
    // The expected rates are the difference over the time, with angles converted first: 90 degrees
    // in 2 seconds is 1024 / 2 = 512. A falling angle gives a negative rate, and VelocityZ from 1
    // to 3 in half a second gives 4.
    const struct {
        const char* events;
        ParticleVec3 HoNewParticle::*rate; // null for size-ext
        ParticleVec3 expected;
    } cases[] = {
        {"Initial Velocity = XYZ(0, 1, 0)\nFade So At 2 Velocity = XYZ(4, 3, -2)",
         &HoNewParticle::acceleration,
         {2, 1, -1}},
        {"Initial VelocityZ = 1\nFade So At 0.5 VelocityZ = 3", &HoNewParticle::acceleration, {0, 0, 4}},
        {"Initial PartAngle = XYZ(0, 0, 0)\nFade So At 2 PartAngle = XYZ(90, 0, 45)",
         &HoNewParticle::partAngleRate,
         {512, 0, 256}},
        {"Initial PartAngleY = 0\nFade So At 1 PartAngleY = 90", &HoNewParticle::partAngleRate, {0, 1024, 0}},
        {"Initial LocalAngle = XYZ(0, 0, 0)\nFade So At 2 LocalAngle = XYZ(0, 180, 0)",
         &HoNewParticle::localAngleRate,
         {0, 1024, 0}},
        {"Initial LocalAngleX = 90\nFade So At 1 LocalAngleX = 0",
         &HoNewParticle::localAngleRate,
         {-1024, 0, 0}},
        {"Initial SizeExt = 2\nFade So At 2 SizeExt = 6", nullptr, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        const HoNewParticle& p = One(c.events);
        // The size extension is a single number, so it is put on the first axis and the other two
        // are expected to be 0. One loop can then check every row.
        const ParticleVec3 rate = c.rate ? p.*c.rate : ParticleVec3{p.sizeExtRate, 0, 0};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rate[size_t(k)], c.expected[size_t(k)], 0.01f) << c.events << " axis " << k;
        // Size and colour are in none of the rows, so a rate on either would mean that a fade was
        // linked to the wrong attribute.
        EXPECT_EQ(p.sizeRate, 0.0f) << c.events;
        EXPECT_EQ(p.colourRate, (ParticleVec4{0, 0, 0, 0})) << c.events;
    }
}

TEST_F(ParticleEventTest, OutwardAndInwardVelocitiesPointAlongThePosition) {
    // The position (3, 4, 0) has length 5 and direction (0.6, 0.8, 0). A speed of 10 along it
    // gives (6, 8, 0), and inward the same with the signs turned. A particle exactly at the centre
    // has no direction; it goes up the y axis, which avoids dividing by a length of zero. Plain
    // XYZ ignores the position.
    const struct {
        const char* event;
        const char* radius;
        ParticleVec3 velocity;
    } cases[] = {
        {"Initial Velocity = OutLength(10, 0, 0)", "XYZ(3, 4, 0)", {6, 8, 0}},
        {"Initial Velocity = InLength(10, 0, 0)", "XYZ(3, 4, 0)", {-6, -8, 0}},
        {"Initial Velocity = XYZ(1, 2, 3)", "XYZ(3, 4, 0)", {1, 2, 3}},
        {"Initial Velocity = OutLength(10, 0, 0)", "XYZ(0, 0, 0)", {0, 10, 0}},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        index =
            Start(OneSequence(std::string("NumParticles = 1\nEmitRate = 70\nLifetime = 20\nEmitRadius = ") +
                              c.radius + "\n" + c.event));
        Steps(2);
        const HoNewParticle& p = *Live(Sequence(index)).at(0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p.velocity[size_t(k)], c.velocity[size_t(k)], 1e-4f) << c.event << " " << c.radius;
    }
}

TEST_F(ParticleEventTest, GravityAndVelocityMoveTheParticle) {
    // Gravity is a property of the sequence and reaches the particle as an acceleration: -70 a
    // second is -1 per step. The y position therefore starts to change one step after the velocity
    // does.
    HoNewParticle& p = One("Initial Velocity = XYZ(70, 0, 0)", "Gravity = XYZ(0, -70, 0)");
    Steps(1);
    EXPECT_NEAR(p.position[0], 1.0f, 1e-4f);
    EXPECT_NEAR(p.position[1], 0.0f, 1e-4f) << "the step moves by the velocity before gravity";
    EXPECT_NEAR(p.velocity[1], -1.0f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(p.position[1], -1.0f / 70.0f, 1e-4f);
}

TEST_F(ParticleEventTest, AnEventTimerRepeatsTheEventsFromItsTime) {
    // The clock runs from 0 to 1 and is sent back, so the initial event is applied again and the
    // size returns to 1. The checks fall near the middle of each half second, away from the
    // moments of change.
    HoNewParticle& p = One("Initial Size = 1\nAt 0.5 Size = 5\nAt 1 EventTimer = 0");
    const float expected[] = {1, 5, 1, 5, 1, 5};
    for (float size : expected) {
        Seconds(0.25f);
        EXPECT_EQ(p.size, size) << "at age " << p.age;
        Seconds(0.25f);
    }
    // Twelve waits of 0.25 seconds are 18 steps each, because 17.5 is rounded up. Only the event
    // clock was set back; the age still counts towards the lifetime.
    EXPECT_NEAR(p.age, 12 * 18 / 70.0f, 0.01f) << "the age runs on";
}

TEST_F(ParticleEventTest, EventTimersThatSendTheClockBackAndForthAreCutOffWithinAStep) {
    // At 1 the clock is sent to 2, where the other timer is due at once and sends it back to 1.
    // Without a limit on the events walked in one step, that step would not end.
    HoNewParticle& p = One("At 1 EventTimer = 2\nAt 2 EventTimer = 1");
    TakeLog();
    // This runs many steps after the loop is first met, so a single log line shows that the report
    // is not repeated at each step.
    Seconds(1.5f);
    EXPECT_LT(p.eventClock, 3.0f);
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 1u) << "logged once";
    EXPECT_EQ(log[0], "Particle sequence \"s\": event timers loop within one step; the walk is cut");
}

// How long the particle was to live, and how many seconds after its birth the script is stopped.
struct CutCase {
    float lifetime;
    float cutAge;
};

// Joins the event fixture, for its helpers and index, with the parameters of the table.
class ParticleCutTest : public ParticleEventTest, public ::testing::WithParamInterface<CutCase> {};

// The two rows cut from both sides. A life of 1 second stopped at 0.5 is lengthened, and a life of
// 10 stopped at 2 is shortened, both to three seconds from the stop. This works by moving the age
// to the lifetime less 3, which is -2 in the first row, so a negative age is a valid state.
TEST_P(ParticleCutTest, AStoppedScriptsParticlesLiveThreeSecondsMore) {
    const CutCase c = GetParam();
    index = Start(OneSequence("NumParticles = 1\nLoops = 1\nEmitRate = 70\nLifetime = " +
                              std::to_string(c.lifetime) + "\nAt 5 EventTimer = 0"));
    Steps(2);
    HoNewParticleEventSequence& s = Sequence(index);
    ASSERT_EQ(s.pool->usedCount, 1);
    Seconds(c.cutAge);
    StopParticleScript(index);
    Seconds(2.9f);
    EXPECT_EQ(s.pool->usedCount, 1) << "alive 2.9 s after the stop";
    // The timer at 5 seconds was still ahead when the script was stopped. Its kind is changed in
    // the sequence's own event list, so it is off for the whole sequence.
    EXPECT_EQ(s.events[0]->kind, PEV_DISABLED) << "timers ahead of the particle are disabled";
    Seconds(0.2f);
    EXPECT_EQ(s.pool->usedCount, 0) << "dead 3.1 s after the stop";
    Steps(1);
    EXPECT_FALSE(IsParticleScriptAlive(index));
    EXPECT_EQ(s.emitted, 1) << "nothing new after the stop";
}

INSTANTIATE_TEST_SUITE_P(Table, ParticleCutTest,
                         ::testing::Values(CutCase{1.0f, 0.5f}, CutCase{10.0f, 2.0f}));

TEST_F(ParticleEventTest, StopEmitLetsEachParticleFinishItsLife) {
    // Without Loops the sequence would emit another particle once the slot is free. Unlike
    // StopParticleScript, stopping the emission leaves the age alone: the particle is there at
    // 0.95 seconds and gone at 1.05.
    index = Start(OneSequence("NumParticles = 1\nEmitRate = 70\nLifetime = 1"));
    Steps(2);
    Seconds(0.5f);
    StopParticleEmit(index);
    Seconds(0.45f);
    EXPECT_EQ(Sequence(index).pool->usedCount, 1);
    Seconds(0.1f);
    EXPECT_EQ(Sequence(index).pool->usedCount, 0);
    Steps(1);
    EXPECT_FALSE(IsParticleScriptAlive(index));
}

TEST_F(ParticleEventTest, ADefaultLifetimeDiesAtTheFirstStep) {
    // A sequence without a Lifetime gives its particles 0 and not the 1 second of a bare particle.
    // The second step emits one and the third counts it as dead, so a script that leaves the
    // property out shows next to nothing.
    index = Start(OneSequence("NumParticles = 5\nEmitRate = 70"));
    Steps(2);
    EXPECT_EQ(Sequence(index).pool->usedCount, 1);
    Steps(1);
    EXPECT_EQ(Sequence(index).dead, 1);
}

// --- Trails ---

TEST_F(ParticleEventTest, ATrailKeepsTheNewestPositionsItsSizeExtAsksFor) {
    // One unit per step makes the trail easy to read. After ten steps the particle is at 10 and
    // the trail holds 5 to 9, oldest first: the point is recorded before the move, so the newest
    // one lags a step behind the position.
    HoNewParticle& p =
        One("Initial SizeExt = 5\nInitial Velocity = XYZ(70, 0, 0)", "ParticleType = TYPE_FOUR");
    EXPECT_EQ(p.trail.count, 1) << "the birth position";
    Steps(10);
    ASSERT_EQ(p.trail.count, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(p.trail.At(k)[0], float(5 + k), 1e-3f) << k;
    EXPECT_NEAR(p.position[0], 10.0f, 1e-3f);
}

TEST_F(ParticleEventTest, TrailLengths) {
    // The size extension sets the number of points, with two exceptions: 0 gives two points, and a
    // large value is held at PARTICLE_TRAIL_MAX. The last row runs 100 steps so that the trail has
    // time to fill.
    const struct {
        const char* sizeExt;
        int steps;
        int count;
    } cases[] = {
        {"0", 10, 2}, // a streak: the birth point and the newest
        {"1", 10, 1}, // one point, renewed every step
        {"1000", 100, PARTICLE_TRAIL_MAX},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        HoNewParticle& p =
            One(std::string("Initial SizeExt = ") + c.sizeExt + "\nInitial Velocity = XYZ(70, 0, 0)",
                "ParticleType = TYPE_FOUR");
        Steps(c.steps);
        EXPECT_EQ(p.trail.count, c.count) << c.sizeExt;
        // Whatever the length, the last point must be the newest: after 10 steps it is at 9.
        EXPECT_NEAR(p.trail.At(p.trail.count - 1)[0], float(c.steps - 1), 1e-3f)
            << c.sizeExt << ": the newest";
    }
}

TEST_F(ParticleEventTest, TrailPointsAreTurnedAboutXThenYThenZ) {
    // Each row uses quarter turns, so the point ends on one axis and a wrong order would put it on
    // another. In the second row the turn about X takes y to z, and the turn about Y then takes z
    // to x.
    const struct {
        const char* angles; // degrees
        const char* velocity;
        int axis; // where the newest trail point lies, at the distance the particle went
    } cases[] = {
        {"XYZ(0, 0, 90)", "XYZ(70, 0, 0)", 1},
        {"XYZ(90, 90, 0)", "XYZ(0, 70, 0)", 0}, // about Y first would leave it on z
        {"XYZ(0, 90, 90)", "XYZ(0, 0, 70)", 1}, // about Z first would leave it on x
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        HoNewParticle& p = One(std::string("Initial SizeExt = 5\nInitial LocalAngle = ") + c.angles +
                                   "\nInitial Velocity = " + c.velocity,
                               "ParticleType = TYPE_FOUR");
        Steps(5);
        // After five steps the newest point is four units out, one step behind the particle. The
        // check uses the distance without its sign, so it fixes the axis but not the direction of
        // turning.
        const ParticleVec3& newest = p.trail.At(p.trail.count - 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::fabs(newest[size_t(k)]), k == c.axis ? 4.0f : 0.0f, 0.05f)
                << c.angles << " axis " << k;
    }
}

TEST_F(ParticleEventTest, OtherTypesKeepNoTrail) {
    // The script names no type, so the default applies, and a size extension of 5 alone does not
    // make a trail. The capacity of 0 shows that no room is set aside for one either.
    HoNewParticle& p = One("Initial SizeExt = 5\nInitial Velocity = XYZ(70, 0, 0)");
    Steps(10);
    EXPECT_EQ(p.trail.count, 0);
    EXPECT_EQ(p.trail.capacity, 0);
}

} // namespace
} // namespace particle_test
