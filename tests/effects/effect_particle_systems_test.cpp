// The script-less particle systems: the presets their starts give, the limits on new particles,
// the emission and its end, the homing emitter's flight and spiral, and their draw.
#include "billboard_fixture.h"

#include "effects/objects/effect_particle_systems.h"
#include "engine/engine_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace effect_test {
namespace {

// Steps particle systems by hand through Main() and compares their public fields with worked
// values. A start fills the emitter's settings, Main() turns these into particle records and ages
// them, and the draw tests pass a system to DrawOne and read back the pipeline and the device's
// records. The expected step counts rest on about 70 steps a second, so 0.1 s is 7 steps and 0.2 s
// is 14. Most systems here are locals stepped directly; the deletion test hands its two to
// EffectObjects instead.
class EffectParticleSystemsTest : public BillboardFixture {
  protected:
    // A negative age marks a free record. A particle born in the current step has age 0 and
    // already counts as live.
    static int Live(const HoParticleSystem& s) {
        int n = 0;
        for (const HoEffectParticle& p : s.particles)
            n += p.age >= 0.0f;
        return n;
    }
    // Steps until the system is no longer live: the steps taken (limit when it never ends).
    static int StepsToEnd(HoParticleSystem& s, int limit) {
        // A system that ends exactly on the last step also gives the limit, so a caller's upper
        // bound has to lie below the limit it passes.
        for (int i = 1; i <= limit; ++i) {
            s.Main();
            if (!s.live) return i;
        }
        return limit;
    }
};

// What a start gave, set against the values of its row.
struct PresetRow {
    const char* what;
    int capacity, rate, countdown;
    float emissionTime, lifetime, speed, sizeStart, sizeEnd, alphaStart, alphaEnd;
    float colourStart[3], colourEnd[3];
};

void ExpectPreset(const HoParticleSystem& s, const PresetRow& r) {
    // Adds the row's name to each failure below, which would otherwise show only the field.
    SCOPED_TRACE(r.what);
    EXPECT_EQ(s.live, 1);
    EXPECT_EQ(s.capacity, r.capacity);
    EXPECT_EQ(s.rate, r.rate);
    // The countdown is compared only as zero or not zero; the 1 in a row stands for whatever
    // number the start sets.
    EXPECT_EQ(s.countdown != 0, r.countdown != 0);
    EXPECT_FLOAT_EQ(s.emissionTime, r.emissionTime);
    EXPECT_FLOAT_EQ(s.lifetime, r.lifetime);
    EXPECT_FLOAT_EQ(s.speed, r.speed);
    // The spread of 180 and the two zero gravities are shared by all the presets, so they have no
    // column in the row.
    EXPECT_FLOAT_EQ(s.spread, 180.0f);
    EXPECT_FLOAT_EQ(s.sizeStart, r.sizeStart);
    EXPECT_FLOAT_EQ(s.sizeEnd, r.sizeEnd);
    EXPECT_FLOAT_EQ(s.alphaStart, r.alphaStart);
    EXPECT_FLOAT_EQ(s.alphaEnd, r.alphaEnd);
    EXPECT_FLOAT_EQ(s.gravityStart, 0.0f);
    EXPECT_FLOAT_EQ(s.gravityEnd, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(s.colourStart[i], r.colourStart[i]) << i;
        EXPECT_FLOAT_EQ(s.colourEnd[i], r.colourEnd[i]) << i;
    }
}

TEST_F(EffectParticleSystemsTest, StartByCodeTakesTheCodesPreset) {
    const struct {
        int code;
        PresetRow row;
    } cases[] = {
        {6000, {"6000", 200, 700, 0, 0.9f, 0.1f, 200, 12, 1, 200, 0, {255, 100, 50}, {255, 50, 50}}},
        {29002, {"29002", 200, 700, 0, 0.9f, 0.1f, 200, 12, 1, 200, 0, {255, 100, 50}, {255, 50, 50}}},
        {29010, {"29010", 200, 700, 0, 0.9f, 0.1f, 200, 12, 1, 200, 0, {255, 100, 50}, {255, 50, 50}}},
        {29016, {"29016", 200, 700, 0, 0.9f, 0.1f, 200, 24, 12, 200, 0, {50, 100, 255}, {50, 50, 255}}},
        {60602, {"60602", 200, 700, 0, 0.9f, 0.1f, 200, 40, 25, 200, 0, {50, 70, 255}, {50, 50, 255}}},
        {29012, {"29012", 2, 700, 0, 0.9f, 0.005f, 100, 30, 30, 255, 255, {255, 255, 255}, {255, 255, 255}}},
        {35102, {"35102", 2, 700, 0, 0.9f, 0.005f, 100, 30, 30, 255, 255, {255, 255, 255}, {255, 255, 255}}},
        {35100, {"35100", 200, 700, 0, 0.9f, 0.005f, 100, 4, 0.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {35300, {"35300", 200, 700, 0, 0.9f, 0.005f, 100, 4, 0.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {35301, {"35301", 200, 700, 0, 0.9f, 0.005f, 100, 6, 0.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {35101, {"35101", 200, 700, 0, 0.9f, 0.005f, 100, 6, 2.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {35202, {"35202", 200, 700, 0, 0.9f, 0.005f, 100, 6, 2.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {35203, {"35203", 200, 700, 0, 0.9f, 0.005f, 100, 6, 2.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {60730, {"60730", 200, 700, 0, 0.9f, 0.005f, 100, 3, 1.5f, 200, 0, {230, 250, 250}, {0, 0, 0}}},
        {60601, {"60601", 200, 700, 0, 0.9f, 0.1f, 100, 15, 15, 200, 0, {50, 70, 255}, {0, 0, 0}}},
    };
    // The lifetimes of 0.005 s are expected just as the preset gives them. The floor of 0.1 s is
    // applied to each new particle, not to the system's own field.
    for (const auto& c : cases) {
        HoParticleSystem s;
        ASSERT_EQ(s.StartByCode(100, 200, 300, 7, c.code), 1) << c.code;
        ExpectPreset(s, c.row);
        EXPECT_EQ(s.presetCode, c.code);
        // The three coordinates differ and each point is sampled on another axis, so a point
        // filled from the wrong coordinate shows up.
        EXPECT_FLOAT_EQ(s.position[1], 200.0f);
        EXPECT_FLOAT_EQ(s.emissionPoint[2], 300.0f);
        EXPECT_FLOAT_EQ(s.previousPoint[0], 100.0f);
        EXPECT_EQ(s.texture, 7);
    }
}

TEST_F(EffectParticleSystemsTest, TheBurstsAndTheFliersTakeTheirPresets) {
    const struct {
        int start; // 0 burst, 1 short burst, 2.. a flier of type start - 2
        PresetRow row;
    } cases[] = {
        {0, {"burst", 200, 17, 1, 0.2f, 0.7f, 150, 1, 1, 90, 0, {200, 101, 61}, {100, 50, 30}}},
        {1, {"short burst", 200, 140, 1, 0.04f, 0.5f, 100, 6, 4, 90, 0, {200, 101, 61}, {0, 0, 0}}},
        {2, {"flier 0", 200, 70, 1, 0.6f, 0.4f, 150, 10, 3, 100, 0, {255, 255, 255}, {255, 255, 255}}},
        {3, {"flier 1", 200, 35, 1, 0.4f, 0.6f, 150, 12, 5, 150, 10, {60, 60, 60}, {0, 0, 0}}},
        {4, {"flier 2", 200, 140, 1, 0.6f, 0.6f, 50, 8, 3, 100, 0, {255, 255, 255}, {255, 255, 255}}},
    };
    for (const auto& c : cases) {
        HoParticleBow bow;
        HoParticleDest flier;
        // The cast gives both arms the base type, so s is bound to the started object itself and
        // not to a copy. The other object of the pair stays unstarted.
        HoParticleSystem& s = c.start < 2 ? static_cast<HoParticleSystem&>(bow) : flier;
        if (c.start == 0) {
            // The colour and alpha come from the arguments. The burst's end colour is half of them
            // in whole numbers: 200, 101, 61 gives 100, 50, 30. The short burst ends at black
            // instead.
            ASSERT_EQ(bow.StartBurst(10, 20, 30, 200, 101, 61, 90, 5), 1);
        } else if (c.start == 1) {
            ASSERT_EQ(bow.StartShortBurst(10, 20, 30, 200, 101, 61, 90, 5), 1);
        } else {
            ASSERT_EQ(flier.Start(10, 20, 30, 1000, 20, 30, 5, c.start - 2), 1);
            // Only type 1, which is start 3 in the table, flies in a spiral.
            EXPECT_EQ(flier.spiral, c.start == 3 ? 1 : 0) << c.row.what;
            EXPECT_EQ(flier.destination[0], 1000);
        }
        ExpectPreset(s, c.row);
        EXPECT_EQ(s.texture, 5) << c.row.what;
        EXPECT_FLOAT_EQ(s.emissionPoint[1], 20.0f) << c.row.what;
        EXPECT_FLOAT_EQ(s.previousPoint[2], 30.0f) << c.row.what;
    }
}

TEST_F(EffectParticleSystemsTest, AnUnknownCodeOrTypeLeavesTheSystemToBeDeleted) {
    // Both systems are made with new because EffectObjects takes them over below. Their live flags
    // are read before that, and the pointers are not used once Main() has run.
    auto* bad = new HoParticleSystem();
    EXPECT_EQ(bad->StartByCode(0, 0, 0, 0, 12345), 1);
    auto* dest = new HoParticleDest();
    // The types with a preset are 0 to 2, so 3 is the first one without. As with the unknown code,
    // the start returns 1 but leaves live at 0.
    EXPECT_EQ(dest->Start(0, 0, 0, 100, 0, 0, 0, 3), 1);
    EXPECT_EQ(bad->live, 0);
    EXPECT_EQ(dest->live, 0);
    EffectObjects.unsorted[0] = bad;
    EffectObjects.unsorted[1] = dest;
    // One step is enough to drop systems that are not live and to empty their slots.
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.unsorted[0], nullptr);
    EXPECT_EQ(EffectObjects.unsorted[1], nullptr);
}

TEST_F(EffectParticleSystemsTest, ABurstEmitsAFewParticlesAndEndsWhenTheyAreGone) {
    HoParticleBow b;
    ASSERT_EQ(b.StartBurst(0, 0, 0, 200, 101, 60, 255, 3), 1);
    EXPECT_FLOAT_EQ(b.colourEnd[1], 50.0f) << "integer halves";
    int emitted = 0, previous = 0;
    for (int step = 0; step < 14; ++step) { // the 0.2 s of emission
        b.Main();
        // Counting rises in the live total equals counting births only while no particle dies.
        // That holds here, since a lifetime of 0.7 s outlasts these 14 steps.
        emitted += std::max(0, Live(b) - previous);
        previous = Live(b);
    }
    // The rate of 17 a second over 0.2 s gives 3.4, of which 3 whole particles appear.
    EXPECT_EQ(emitted, 3);
    // The last particles are born near 0.2 s and live 0.7 s, so the end is expected around 0.9 s,
    // or 63 steps.
    const int steps = 14 + StepsToEnd(b, 200);
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 66) << "about 0.9 s";
    HoParticleBow again;
    again.StartBurst(0, 0, 0, 1, 1, 1, 1, 1);
    // Once a burst has started, either kind of start is refused with 0 and changes nothing: the
    // point stays 0, not 9, and the texture 1, not 2.
    EXPECT_EQ(again.StartShortBurst(9, 9, 9, 2, 2, 2, 2, 2), 0);
    EXPECT_EQ(again.StartBurst(9, 9, 9, 2, 2, 2, 2, 2), 0);
    EXPECT_FLOAT_EQ(again.emissionPoint[0], 0.0f);
    EXPECT_EQ(again.texture, 1);
}

TEST_F(EffectParticleSystemsTest, NewParticlesAreHeldToTheLimits) {
    HoParticleSystem s;
    s.StartByCode(0, 0, 0, 0, 35300);
    // The settings are changed after the start and before the first step, because they are read
    // when a particle is born. Each one lies outside its range, so every expectation below is a
    // limit and not the value set here.
    s.sizeStart = 1.0f;
    s.speed = 1000.0f;
    s.alphaStart = 900.0f;
    s.colourStart[0] = -20.0f;
    s.gravityStart = 5.0f;
    s.Main();
    ASSERT_GT(Live(s), 0);
    for (const HoEffectParticle& p : s.particles) {
        if (p.age < 0.0f) continue;
        EXPECT_FLOAT_EQ(p.lifetime, 0.1f);
        EXPECT_FLOAT_EQ(p.size, 2.0f);
        EXPECT_FLOAT_EQ(p.alpha, 255.0f);
        EXPECT_FLOAT_EQ(p.colour[0], 0.0f);
        EXPECT_FLOAT_EQ(p.gravity, 3 * 9.8f) << "five times 9.8 is held at three";
        // The direction varies from particle to particle, so only the length of the velocity can
        // be compared; 1000 is held at 500.
        const float speed = std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                                      p.velocity[2] * p.velocity[2]);
        EXPECT_NEAR(speed, 500.0f, 0.05f);
        EXPECT_EQ(p.owner, &s);
    }
}

TEST_F(EffectParticleSystemsTest, AShortLivedParticleLivesSevenSteps) {
    HoParticleSystem s;
    s.StartByCode(0, 0, 0, 0, 29012); // two records
    s.Main();
    // The rate of 700 a second would give about ten particles in this step, but the capacity of 2
    // stops it at two.
    ASSERT_EQ(Live(s), 2);
    // The call ends the emission only. The particles already born live out their time, and live
    // falls to 0 once they are gone.
    s.SetLive(1); // no more emission
    int steps = 0;
    // The bound of 50 steps keeps the loop finite should a particle fail to expire.
    while (Live(s) > 0 && steps < 50) {
        s.Main();
        ++steps;
    }
    EXPECT_EQ(steps, 7) << "0.005 s is held at 0.1 s";
    EXPECT_EQ(s.live, 0);
}

TEST_F(EffectParticleSystemsTest, AContinuousEmitterFollowsItsPlaceUntilItIsToldToStop) {
    HoParticleSystem s;
    s.StartByCode(0, 0, 0, 0, 6000);
    // A hundred steps are about 1.4 s, well past the preset's emission time of 0.9 s, so a system
    // still live afterwards shows that this time does not end a continuous emitter.
    for (int i = 1; i <= 100; ++i) {
        s.SetPos(i * 1000, 0, 0);
        s.Main();
    }
    EXPECT_EQ(s.live, 1);
    EXPECT_FLOAT_EQ(s.previousPoint[0], 99000.0f);
    for (const HoEffectParticle& p : s.particles) {
        if (p.age == 0.0f) {
            EXPECT_FLOAT_EQ(p.previous[0], 100000.0f) << "born in this step, at the newest place";
        }
    }
    s.SetLive(1);
    // The youngest particle has at most 0.1 s left, which is seven steps, with one more allowed
    // for rounding.
    EXPECT_LE(StepsToEnd(s, 100), 8) << "within 0.1 s";
}

TEST_F(EffectParticleSystemsTest, AHomingEmitterFliesToItsDestinationAndTheSpiralCirclesItsBase) {
    HoParticleDest plain;
    // The destination differs from the start along z only, so the whole flight of 850 a step shows
    // in offset[2].
    ASSERT_EQ(plain.Start(1000, 0, 0, 1000, 0, 100000, 0, 0), 1);
    EXPECT_EQ(plain.reserved, 40000);
    EXPECT_EQ(plain.spiral, 0);
    plain.Main();
    EXPECT_FLOAT_EQ(plain.offset[2], 850.0f);
    plain.Main();
    EXPECT_FLOAT_EQ(plain.emissionPoint[2], 850.0f) << "where the emitter was before this step's flight";
    EXPECT_FLOAT_EQ(plain.offset[2], 1700.0f);

    HoParticleDest spiral;
    ASSERT_EQ(spiral.Start(0, 0, 0, 100000, 0, 0, 0, 1), 1);
    EXPECT_EQ(spiral.spiral, 1);
    EXPECT_EQ(spiral.rate, 35);
    for (int step = 1; step <= 4; ++step) {
        // The offset is taken before the step because the emission point is worked out from it
        // before the emitter flies on.
        const float ox = spiral.offset[0], oz = spiral.offset[2];
        spiral.Main();
        // The spiral turns by 15 angle units a step, backwards. The mask wraps the negative angle
        // into the tables' range, so -15 becomes the entry 15 short of a full turn.
        const int turn = (-15 * step) & ANGLE_MASK;
        // The tables hold fixed-point values in which 65536 is 1.0.
        const float c = float(CosTable[turn]) / 65536.0f, s = float(SinTable[turn]) / 65536.0f;
        EXPECT_NEAR(spiral.emissionPoint[0], ox * c - oz * s, 0.01f) << step;
        EXPECT_NEAR(spiral.emissionPoint[2], oz * c + ox * s, 0.01f) << step;
    }
    // The turn is applied to the emission point alone; the offset itself keeps running straight,
    // 850 for each of the four steps.
    EXPECT_FLOAT_EQ(spiral.offset[0], 4 * 850.0f);
}

TEST_F(EffectParticleSystemsTest, EachLiveParticleIsDrawnAsACameraFacingQuad) {
    LoadAnimation("Dot", "ImageNum=0\nDelay=1\nBlendValue=1\n", 1);
    const int texture = EffectImages.AnimationImage(EffectImages.FindAnimation("Dot.ini"));
    HoParticleSystem s;
    s.StartByCode(0, 0, 100 * kMap, texture, 29012);
    // Without speed the particles stay where they were born, which lets the record's z be compared
    // exactly.
    s.speed = 0.0f;
    s.Main();
    ASSERT_EQ(Live(s), 2);
    // Two particles make two quads, each with two triangles and four vertices.
    EXPECT_EQ(Triangles(DrawOne(s)), 4);
    EXPECT_EQ(MainPipeline.vertexCount, 8);
    EXPECT_EQ(ImageMaterials->materials[texture].twoSided, 1);
    EXPECT_EQ(s.drawRecord.width, 20 * 256) << "a size start of 30 is held at 20, in map units";
    EXPECT_EQ(s.drawRecord.height, 20 * 256);
    EXPECT_EQ(s.drawRecord.material, texture);
    EXPECT_EQ(s.drawRecord.z, 100 * kMap);
    EXPECT_EQ(s.drawRecord.a, 255);
    HoParticleSystem none;
    none.StartByCode(0, 0, 100 * kMap, -1, 29012);
    none.Main();
    EXPECT_EQ(Triangles(DrawOne(none)), 0) << "no texture, nothing drawn";
}

TEST_F(EffectParticleSystemsTest, TheParticlesAreDrawnWithoutDepthWritesInTheirTruncatedColours) {
    LoadAnimation("Dot", "ImageNum=0\nDelay=1\nBlendValue=1\n", 1);
    const int texture = EffectImages.AnimationImage(EffectImages.FindAnimation("Dot.ini"));
    HoParticleSystem s;
    s.StartByCode(0, 0, 100 * kMap, texture, 35102);
    s.speed = 0.0f;
    s.sizeStart = 1.0f; // held at the smallest size, 2
    // Every value has a fraction, so truncation can be told from rounding: 200.9 must become 200,
    // and the alpha of 90.99 must become 90.
    const float colour[3] = {200.9f, 100.5f, 50.2f};
    for (int i = 0; i < 3; ++i)
        s.colourStart[i] = colour[i];
    s.alphaStart = 90.99f;
    s.Main();
    ASSERT_EQ(Live(s), 2);
    // Depth writes are switched on beforehand so that FALSE in the draw record can only come from
    // the draw, and TRUE afterwards shows that it was put back.
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    const auto& records = DrawOne(s);
    // Both particles share one texture and go out in a single draw.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].renderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    DWORD z = 0;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(TRUE)) << "depth writes are back on afterwards";
    // 60 is 4 + 8 + 16 + 32, one bit for each side plane, with the two lowest bits left clear.
    EXPECT_EQ(MainPipeline.clipMask, 60u) << "the four side planes only";
    EXPECT_EQ(s.drawRecord.width, 2 * 256);
    const smBILLBOARD& r = s.drawRecord;
    EXPECT_EQ(r.r, 200);
    EXPECT_EQ(r.g, 100);
    EXPECT_EQ(r.b, 50);
    EXPECT_EQ(r.a, 90);
    EXPECT_EQ(r.u0, 0.0f);
    EXPECT_EQ(r.v0, 0.0f);
    EXPECT_EQ(r.u1, 1.0f);
    EXPECT_EQ(r.v1, 1.0f);
    ASSERT_GE(MainPipeline.vertexCount, 4);
    int lo = INT32_MAX, hi = INT32_MIN;
    for (int k = 0; k < 4; ++k) {
        lo = std::min(lo, Vertex(k).x);
        hi = std::max(hi, Vertex(k).x);
    }
    EXPECT_EQ(hi - lo, 2 * 256) << "a camera-facing square of the record's width";
}

TEST_F(EffectParticleSystemsTest, AParticleBesideTheViewIsClippedAtTheSidePlane) {
    LoadAnimation("Dot", "ImageNum=0\nDelay=1\nBlendValue=1\n", 1);
    const int texture = EffectImages.AnimationImage(EffectImages.FindAnimation("Dot.ini"));
    HoParticleSystem s;
    // Size 20 at 12 map units right, pulled to 26 ahead: across the right-hand plane.
    s.StartByCode(12 * kMap, 0, 50 * kMap, texture, 29012);
    s.speed = 0.0f;
    s.Main();
    ASSERT_EQ(Live(s), 2);
    EXPECT_GT(Triangles(DrawOne(s)), 0);
    // Two unclipped quads would use exactly 8 vertices, so a larger count needs a cut edge. The
    // check before it rules out quads that were dropped whole.
    EXPECT_GT(MainPipeline.vertexCount, 8) << "the clip added vertices at the right-hand plane";
}

} // namespace
} // namespace effect_test
