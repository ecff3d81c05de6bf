// Effects aimed from a source at a target: the hit lines that sweep around the target, the
// arrow rings with their circle-trap shots, and the aiming sparks drawn in to the source.
#include "effect_sound_fixture.h"
#include "recipe_fixture.h"

#include "effects/skill/weapon_glows.h"
#include "support/effect_guards.h"
#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_services.h"
#include "engine/model.h"
#include "effects/objects/effect_sweeps.h"
#include "effects/objects/physics_objects.h"
#include "support/guards.h"
#include "units/skill_rows.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace effect_test {
namespace {

// Each test starts an effect by its numeric code and then reads back what it left behind: the
// members of an EffectObjects group, the entries of LiveEffectTable, or the fading lights. The
// tests that read groups[0] need the manager empty beforehand, because that is where the next
// effect is expected to land.
class AimedEffectsTest : public RecipeFixture {
  protected:
    // Two keys that outlast any test: the band holds its look and blend.
    static constexpr const char* kSlowKeys =
        "StartBlendValue=100\nImageNum=0,1\nDelay=1000,1000\nBlendValue=255,255\n";
    testing_support::ScopedLiveEffects liveEffects;
    testing_support::ScopedBytes<decltype(EffectObjects.models)> models{EffectObjects.models};
    testing_support::ScopedBytes<decltype(EffectObjects.endFrames)> ends{EffectObjects.endFrames};
    smMODEL model;

    // One blank model serves all three files, so the model pointer cannot tell them apart. The
    // last frame can: it is 30 plus the slot, so slot 2 would give 32 and slot 5 would give 35,
    // and a flyer that took the wrong file shows a wrong endFrame.
    void SetUp() override {
        RecipeFixture::SetUp();
        // Every flyer's model, each with its own last frame.
        for (const char* file : {"WindArrow\\WindArrow.ini", "MonsterIBomber\\MonsterIBomber.ini",
                                 "MechanicBomb\\MechanicBomb.ini"}) {
            const int slot = FindEffectModelSlot(file);
            // The slot is used as an array index straight after this, so a negative one has to
            // stop the setup here.
            ASSERT_GE(slot, 0) << file;
            EffectObjects.models[slot] = &model;
            EffectObjects.endFrames[slot] = 30 + slot;
        }
    }
    // Picks the flyers out of a group by their dynamic type. Empty member slots and members of
    // other classes cast to null and drop out, while the member order is kept, so result k is the
    // k-th arrow sent.
    static std::vector<const HoEffectPatDest*> Flyers(const EffectObjectGroup& g) {
        std::vector<const HoEffectPatDest*> out;
        for (HoEffectObject* m : g.members)
            if (const auto* f = dynamic_cast<const HoEffectPatDest*>(m)) out.push_back(f);
        return out;
    }
};

TEST_F(AimedEffectsTest, HitLinesSweepFromTheSourceAroundTheTargetInTwoLayers) {
    LoadAnimation("SkillTornado", kSlowKeys);
    LoadAnimation("SkillTornado2", kSlowKeys);
    // Both animations are loaded from the same keys, so their timing is identical and the check on
    // trail.animation rests on which of the two was looked up.
    const struct {
        int code;
        const char* animation;
    } cases[] = {{6800, "SkillTornado2.ini"}, {0x3020002, "SkillTornado.ini"}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        // A light left from the first code would make the count below two in the second case.
        ClearFadingLights();
        // Source (100, 0, 0) and target (100, 0, 4000) differ in z alone, so the sweep's offset
        // must be 4000 in z and the light must stand at the source's x of 100.
        EXPECT_EQ(StartTargetEffectObject(100, 0, 0, 100, 0, 4000, c.code, 0), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        EXPECT_EQ(Delays(g), (std::vector<int>{0, 2})) << c.code;
        // Index i is the layer: layer 0 starts at height 0 with no delay, layer 1 at height 500
        // with a delay of 2.
        for (int i = 0; i < 2; ++i) {
            const auto* line = dynamic_cast<const HoEffectHitLine*>(g.members[i]);
            ASSERT_NE(line, nullptr) << c.code;
            EXPECT_EQ(line->followUp, c.code);
            EXPECT_EQ(line->trail.animation, EffectImages.FindAnimation(c.animation)) << c.code;
            EXPECT_FLOAT_EQ(line->position[1], 500.0f * i);
            EXPECT_FLOAT_EQ(line->offset[1], 0.0f) << "both ends are lifted alike";
            EXPECT_FLOAT_EQ(line->offset[2], 4000.0f);
        }
        const auto lights = Lights();
        ASSERT_EQ(lights.size(), 1u) << c.code;
        EXPECT_EQ(lights[0]->x, 100);
        EXPECT_EQ(lights[0]->g, 100);
    }
}

// The Pikeman's Tornado sweeps out to its target, or past a target nearer than 50 units to the
// point 50 units out in the target's direction, at the target's height.
TEST_F(AimedEffectsTest, TheTornadoSweepsPastANearTargetToFiftyUnitsOut) {
    LoadAnimation("SkillTornado", kSlowKeys);
    // Positions use 256 to the unit, so 50 units are 12800. A target at (3, 4) units is 5 away in
    // the direction (0.6, 0.8), and the sweep ends at (30, 40) units, which is 7680 and 10240. The
    // height of -700 is taken over unscaled. At 51 units nothing is stretched and 51 * 256 = 13056
    // comes back as it went in.
    const struct {
        const char* what;
        int tx, ty, tz;
        float ox, oy, oz; // the sweep's end from the caster
    } cases[] = {
        {"10 units straight ahead", 10 * 256, 3000, 0, 12800.0f, 3000.0f, 0.0f},
        {"5 units off at an angle", 3 * 256, -700, 4 * 256, 7680.0f, -700.0f, 10240.0f},
        {"just under 50 units", 0, 0, 49 * 256, 0.0f, 0.0f, 12800.0f},
        {"51 units off: the target itself", 0, 500, 51 * 256, 0.0f, 500.0f, 13056.0f},
        {"60 units off", 0, -2000, -60 * 256, 0.0f, -2000.0f, -15360.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EffectObjects.DeleteAll();
        ClearFadingLights();
        // The expected offsets equal the target's own coordinates once the sweep is long enough,
        // so they count on the caster standing at the origin.
        auto pikeman = std::make_unique<smUNIT>();
        auto target = std::make_unique<smUNIT>();
        pikeman->smCharInfo.kind = UNIT_KIND_PLAYER;
        pikeman->smCharInfo.classCode = 4;
        // The shift binds before the or, so 43 sits in the low byte and 3 in the byte above it.
        pikeman->motionEvent = 43 | 3 << 8;
        pikeman->motionHitCount = 1;
        pikeman->actionTarget = target.get();
        target->pX = c.tx;
        target->pY = c.ty;
        target->pZ = c.tz;
        RunClassSkillHit(pikeman.get(), 4);
        const auto* line = dynamic_cast<const HoEffectHitLine*>(EffectObjects.groups[0].members[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->followUp, 0x3020002);
        EXPECT_FLOAT_EQ(line->offset[0], c.ox);
        EXPECT_FLOAT_EQ(line->offset[1], c.oy);
        EXPECT_FLOAT_EQ(line->offset[2], c.oz);
    }
    // The loop empties the manager at the start of a case, which leaves the last case's sweep to
    // be removed here.
    EffectObjects.DeleteAll();
}

TEST_F(AimedEffectsTest, WithoutAFreeGroupAnAimedEffectMakesNothingAndLightsNothing) {
    AllGroupsBusy(1);
    // The nine codes cover hit lines, arrow rings, single flyers and the aiming sparks. Lights and
    // live effects are checked once after the loop, since a single stray from one of the codes is
    // enough to fail.
    for (int code : {6800, 0x3020002, 40000, 41000, 60752, 0x1010002, 0x4010003, 0x4010004, 0x4020003})
        EXPECT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, 0, 0, 4000, code, 1), 0) << code;
    EXPECT_TRUE(Lights().empty());
    for (const cASSAEFFECT* e : LiveEffectTable)
        EXPECT_EQ(e, nullptr) << "no live effect either";
}

TEST_F(AimedEffectsTest, ArrowRingsSendACircleTrapShotWithEachArrowOfTheTrapKind) {
    // The value changes the number of shots: 0 gives ten and 4 gives twelve. At -30 no shot is
    // left, yet the call must still return 1. Code 40000 gets the same value of 4 as a trap ring
    // and must send none.
    const struct {
        int code, v, traps;
    } cases[] = {{41000, 0, 10}, {41000, 4, 12}, {40000, 4, 0}, {41000, -30, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, 0, 0, 40000, c.code, c.v), 1) << c.code;
        int traps = 0;
        // The loop variable is a reference to the slot, so that the slot itself can be nulled
        // after the delete. Otherwise the next case would count and delete the same shots again.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            if (const auto* trap = dynamic_cast<const AssaCircleTrapShot*>(e)) {
                ++traps;
                EXPECT_GE(trap->ShotType, 0);
                EXPECT_LE(trap->ShotType, 2);
            }
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(traps, c.traps) << c.code << " v " << c.v;
    }
}

TEST_F(AimedEffectsTest, AimingSparksAreDrawnInToTheSourceBeforeTheArrow) {
    LoadAnimation("PerfectAim2", kSlowKeys);
    EXPECT_EQ(EffectObjects.CreateTargetEffect(1000, 0, 0, 1000, 0, 40000, 0x4010004, 0), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    // The list follows member order, not time. The arrow is the last member, but its delay of 5
    // falls between the second spark at 3 and the third at 6.
    EXPECT_EQ(Delays(g), (std::vector<int>{0, 3, 6, 9, 5}));
    const auto flyers = Flyers(g);
    ASSERT_EQ(flyers.size(), 1u);
    EXPECT_EQ(flyers[0]->code, 0x4010004);
    EXPECT_EQ(g.members[4], flyers[0]) << "the arrow comes after the sparks";
    for (int k = 0; k < 4; ++k) {
        const auto* spark = dynamic_cast<const HoPrimitiveBillboard*>(g.members[k]);
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->live, 1);
        EXPECT_EQ(spark->flags, BILLBOARD_FACING | BILLBOARD_PHYSICS_DEST);
        ASSERT_NE(spark->physics, nullptr);
        EXPECT_EQ(spark->physics->kind, PHYSICS_KIND_DEST);
    }
}

TEST_F(AimedEffectsTest, TheFuryHitIsAllAMonsterSkillOf35623Starts) {
    // The return value of 1 shows that the skill was accepted, so the idle group below cannot
    // simply mean an unknown code.
    EXPECT_EQ(StartMonsterSkillEffect(0, 3000, 0, 0, 1024, 0, 35623), 1);
    // The fury hit is the effect master's: no effect object of this engine is made.
    EXPECT_EQ(EffectObjects.groups[0].active, 0);
}

TEST_F(AimedEffectsTest, WithoutSpreadTheArrowRingLiesExactlyOnTheRing) {
    // Source and target heights differ, 30000 against 1000, so the checks on position and target
    // can tell where an arrow starts from where it is aimed.
    const int tx = 50000, ty = 1000, tz = -20000;
    ASSERT_EQ(EffectObjects.CreateTargetEffect(0, 30000, 0, tx, ty, tz, 40000, 0), 1);
    const auto flyers = Flyers(EffectObjects.groups[0]);
    ASSERT_EQ(flyers.size(), 10u);
    // A full turn is 4096 table steps, and ten arrows share it as 4096 / 10 cut down to 409. At
    // the tenth arrow the lost fraction adds up to 9 * 0.6 = 5.4 steps, about 0.008 radians, well
    // beyond the tolerance of 0.002.
    const double step = 409 * 2 * M_PI / 4096;
    for (size_t k = 0; k < flyers.size(); ++k) {
        const HoEffectPatDest* f = flyers[k];
        EXPECT_EQ(f->code, 40000);
        EXPECT_EQ(f->live, 1);
        EXPECT_EQ(f->target[1], ty);
        const double dx = f->target[0] - tx, dz = f->target[2] - tz;
        EXPECT_NEAR(std::hypot(dx, dz), 4000.0, 1.5) << k;
        // Whole table steps of 409: by the tenth arrow 409.6 would lie 5 steps further on.
        const double expected = std::remainder(step * double(k), 2 * M_PI);
        // The difference is wrapped as well, because two nearly equal angles on either side of pi
        // would otherwise differ by almost a full turn.
        EXPECT_NEAR(std::remainder(std::atan2(dz, dx) - expected, 2 * M_PI), 0.0, 0.002) << k;
        EXPECT_FLOAT_EQ(f->position[1], 30000.0f) << "each from the source";
    }
}

TEST_F(AimedEffectsTest, ModelFlyersCarryTheirCodeValueDelayAndTheirOwnModelsLastFrame) {
    // All cases pass 7, and the value column says whether the flyer keeps it in followUp or holds
    // 0. A delay of -1 stands for one that is not fixed and is just checked to be below 30. The dx
    // column is how far the aim lies beyond the target's x, so 8000 expects 1000 + 8000 = 9000.
    const struct {
        int code, v;
        const char* file;
        int value, delay;
        int dx;
    } cases[] = {
        {60752, 7, "MonsterIBomber\\MonsterIBomber.ini", 0, 0, 0},
        {0x1010002, 7, "MechanicBomb\\MechanicBomb.ini", 7, 0, 0},
        {0x4010003, 7, "WindArrow\\WindArrow.ini", 0, 0, 0},
        {0x4020004, 7, "WindArrow\\WindArrow.ini", 0, 0, 0},
        {0x4020003, 7, "WindArrow\\WindArrow.ini", 7, -1, 8000},
        {0x4100004, 7, "WindArrow\\WindArrow.ini", 7, -1, 8000},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, 1000, 0, 40000, c.code, c.v), 1) << c.code;
        const EffectObjectGroup& g = EffectObjects.groups[0];
        const auto flyers = Flyers(g);
        ASSERT_EQ(flyers.size(), 1u) << c.code;
        EXPECT_EQ(flyers[0]->code, c.code);
        EXPECT_EQ(flyers[0]->followUp, c.value) << c.code;
        EXPECT_EQ(flyers[0]->endFrame, 30 + FindEffectModelSlot(c.file)) << c.code;
        EXPECT_EQ(flyers[0]->target[0], 1000 + c.dx) << c.code;
        const auto delays = Delays(g);
        if (c.delay >= 0)
            EXPECT_EQ(delays, (std::vector<int>{c.delay})) << c.code;
        else
            EXPECT_LT(delays[0], 30) << c.code;
    }
}

} // namespace
} // namespace effect_test

namespace effect_test {
namespace {

// Each arrow of a ring is heard at the source as it is sent; a single flyer is not.
TEST_F(AimedEffectsTest, ArrowRingsPlayTheirTwoSoundsAtTheSource) {
    using live_effect_test::ScopedEffectSounds;
    ScopedEffectSounds sounds(game.dir(), {});
    for (int code : {9010, 4880}) {
        // Without a slot the sound could not be loaded, and the silent case would then pass for
        // the wrong reason.
        ASSERT_GE(ScopedEffectSounds::EffectSlot(code), 0) << code;
        sounds.LoadEffect(game.dir(), code);
    }
    const struct {
        int code;
        bool heard;
    } cases[] = {{40000, true}, {41000, true}, {0x4010003, false}};
    for (const auto& c : cases) {
        // A sound still playing from an arrow ring would otherwise be taken for one made by the
        // single flyer, which must be silent.
        ScopedEffectSounds::StopAll();
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateTargetEffect(0, 0, 0, 0, 0, 40000, c.code, 0), 1) << c.code;
        for (int sound : {9010, 4880})
            EXPECT_EQ(ScopedEffectSounds::PlayingEffect(sound), c.heard) << c.code << " sound " << sound;
        // The 41000 ring puts circle-trap shots in LiveEffectTable besides the arrows in its
        // group, so both places are emptied between cases.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

} // namespace
} // namespace effect_test
