// The sweeping hit line, the stun band and the power billboard: their starts, their steps, the
// ribbon they draw, and the stun marks and power rings the creators make of them.
#include "recipe_fixture.h"

#include "effects/objects/effect_services.h"
#include "effects/objects/effect_sweeps.h"
#include "engine/engine_math.h"
#include "support/guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace effect_test {
namespace {

// Drives the hit line, the stun band and the power billboard by calling Start and Main directly,
// then reads their public fields or the recorded draws. A test loads just the animations its
// effects need, and leaving one out is how a refusal or an early end is provoked. Positions pushed
// into a ribbon are relative to its base, so path checks read the ribbon's points and width checks
// read its vertices after a draw. Tests of the creators look instead at the groups, lights and
// slots of the shared effect store, which must be emptied between cases.
class EffectSweepsTest : public RecipeFixture {
  protected:
    // Two keys that outlast any test: the band holds its look and blend.
    static constexpr const char* kSlowKeys =
        "StartBlendValue=100\nImageNum=0,1\nDelay=1000,1000\nBlendValue=255,255\n";
    // The step count is one global that all power effects advance, so each test gives it a known
    // start.
    testing_support::ScopedValue<int32_t> powerSteps{PowerEffectSteps, 0};

    // Sets the two fields that make a bare unit a present owner with a known id. It returns its
    // own argument, so the caller still owns the unit and must keep it alive as long as a stun
    // refers to it.
    static smUNIT* Unit(smUNIT& u, uint32_t id) {
        u.inUse = 1;
        u.serverId = id;
        return &u;
    }
    // The red value tells which impact was started, so the cases need distinct reds. The first
    // match wins and null means no such light, which callers must check before reading a position.
    static const smFADELIGHT* LightWithRed(int r) {
        for (const smFADELIGHT* l : Lights())
            if (l->r == r) return l;
        return nullptr;
    }
    // Comparing with zero makes each group add at most 1, whatever nonzero value its flag holds.
    static int ActiveGroups() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    // Sparks land in the unsorted slots, so this counts them as long as the test puts nothing
    // there itself.
    static int FilledUnsorted() {
        int n = 0;
        for (HoEffectObject* e : EffectObjects.unsorted)
            n += e != nullptr;
        return n;
    }
};

TEST_F(EffectSweepsTest, AHitLineStartsOnlyWithItsAnimationAndAimsAtTheTarget) {
    // No animation is loaded yet, so Start returns 0 and must leave the effect dead.
    HoEffectHitLine refused;
    EXPECT_EQ(refused.Start(0, 0, 0, 1000, 0, 0, 1), 0);
    EXPECT_EQ(refused.live, 0);

    LoadAnimation("SkillTornado2", kSlowKeys);
    HoEffectHitLine line;
    EXPECT_EQ(line.Start(0, 0, 0, 1000, 0, 0, 0), 0) << "kind 0 has the other look";
    ASSERT_EQ(line.Start(100, 200, 300, 1100, 700, 2300, 1), 1);
    EXPECT_EQ(line.live, 1);
    EXPECT_FLOAT_EQ(line.position[1], 200.0f);
    // The offset is target minus start on each axis: 1100 - 100, 700 - 200 and 2300 - 300.
    EXPECT_FLOAT_EQ(line.offset[0], 1000.0f);
    EXPECT_FLOAT_EQ(line.offset[1], 500.0f);
    EXPECT_FLOAT_EQ(line.offset[2], 2000.0f);
    EXPECT_EQ(line.trail.count, 0);
    EXPECT_EQ(line.trail.blend, 200);
    // The half width is a factor that drawing multiplies by 20, so 170 puts each edge 3400 units
    // from the path.
    EXPECT_FLOAT_EQ(line.trail.halfWidth, 170.0f);
}

TEST_F(EffectSweepsTest, AHitLineSweepsATurnThenFadesAndHandsOverToItsImpact) {
    LoadAnimation("SkillTornado2", kSlowKeys);
    const struct {
        int followUp;
        int red; // of the impact's light
    } cases[] = {{6800, 250}, {0x3020002, 90}};
    for (const auto& c : cases) {
        // Objects and lights of the previous case must go, or its impact could answer for this
        // one.
        EffectObjects.DeleteAll();
        ClearFadingLights();
        HoEffectHitLine line;
        // The follow-up is set before Start, which leaves it in place; it selects the impact that
        // the line starts when it ends.
        line.followUp = c.followUp;
        ASSERT_EQ(line.Start(0, 0, 0, 0, 0, 4000, 1), 1);
        int sweeping = 0;
        // The bound of 100 turns a sweep that never completes into a failed count instead of an
        // endless loop.
        while (line.sweepAngle < HIT_LINE_TURN && sweeping < 100) {
            line.Main();
            ++sweeping;
        }
        // A step turns 136 units of a 4096-unit circle: 30 steps reach 4080, just short of a turn,
        // and the 31st reaches 4216.
        EXPECT_EQ(sweeping, 31) << c.followUp;
        EXPECT_EQ(line.trail.count, 15) << "the oldest points drop";
        std::vector<int> blends;
        while (line.live && blends.size() < 10) {
            line.Main();
            blends.push_back(line.trail.blend);
        }
        // The blend holds at 200 during the sweep, then loses 30 a step. The sixth fading step
        // leaves 20 and also ends the line, which is why no seventh value appears.
        EXPECT_EQ(blends, (std::vector<int>{170, 140, 110, 80, 50, 20})) << c.followUp;
        const smFADELIGHT* impact = LightWithRed(c.red);
        ASSERT_NE(impact, nullptr) << c.followUp;
        EXPECT_EQ(impact->z, 4000) << "the impact is at the target";
    }
}

TEST_F(EffectSweepsTest, TheSweepTurnsTheOffsetAboutTheVerticalAxis) {
    LoadAnimation("SkillTornado2", kSlowKeys);
    HoEffectHitLine line;
    ASSERT_EQ(line.Start(0, 0, 0, 0, 0, 4000, 1), 1);
    for (int i = 0; i < 8; ++i) {
        line.Main();
        const int32_t* p = line.trail.points[0];
        EXPECT_EQ(p[1], 0);
        // Rotation must keep the radius of 4000; the tolerance allows for points stored as
        // integers.
        EXPECT_NEAR(std::sqrt(double(p[0]) * p[0] + double(p[2]) * p[2]), 4000.0, 4.0) << i;
    }
    // Two steps of 136 apart: the newest and the one before it differ by that turn.
    const int32_t* a = line.trail.points[0];
    const int32_t* b = line.trail.points[1];
    // The dot product over the squared radius is the cosine of the angle between the two points.
    // 136 units of 4096 come to about 0.209 radians.
    const double turn = std::acos((double(a[0]) * b[0] + double(a[2]) * b[2]) / (4000.0 * 4000.0));
    EXPECT_NEAR(turn, 136 * 2 * 3.14159265 / 4096, 0.01);
}

TEST_F(EffectSweepsTest, TheRibbonFadesTowardItsTailAndLiftsItsInnerEdge) {
    // One long key keeps the look constant, so the alphas differ only through the ribbon's own
    // fading.
    LoadAnimation("Band", "StartBlendValue=200\nImageNum=0\nDelay=1000\nBlendValue=255\n");
    const int anim = EffectImages.FindAnimation("Band.ini");
    const struct {
        const char* what;
        EffectRibbon::Look look;
        // The faded look takes 15 off for each piece further from the newest point: 200, 185, 170.
        // The even look keeps 200 throughout.
        std::vector<int> alphas; // of the pieces' first vertices
        float lastU;
    } cases[] = {
        {"faded", {700, false, false, true}, {200, 185, 170}, 1.0f - 1.0f / 4.0f},
        {"even", {0, true, true, false}, {200, 200, 200}, 1.0f},
    };
    for (const auto& c : cases) {
        EffectRibbon r;
        ASSERT_TRUE(r.Begin(anim, 15, 10.0f, 200));
        // Four points on one spot on the +x side of the base: each piece points outward along +x.
        for (int i = 0; i < 4; ++i)
            r.Push(1000, 0, 0);
        const int32_t base[3] = {0, 0, 50 * kMap};
        // Switching recording on again drops the earlier case's records; otherwise the second case
        // would count twelve triangles.
        plat::D3D9SetRecording(device.dev, true);
        ASSERT_TRUE(r.Draw(base, c.look, 0, 0, 0, 0, 0, 0)) << c.what;
        const auto& draws = plat::D3D9Records(device.dev);
        // Four points bound three pieces, and each piece is two triangles.
        EXPECT_EQ(Triangles(draws), 6) << c.what;
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back().renderState[D3DRS_ZWRITEENABLE], c.look.depthWritesOff ? FALSE : TRUE)
            << c.what;
        // Each piece has four vertices of its own, so piece i starts at vertex i * 4.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.vertices[i * 4].colour[3], c.alphas[i]) << c.what << " piece " << i;
        // Inner edge 200 inward (10 x 20) and lifted, outer edge 200 outward.
        EXPECT_EQ(r.vertices[0].x, 800) << c.what;
        EXPECT_EQ(r.vertices[0].y, c.look.lift) << c.what;
        EXPECT_EQ(r.vertices[1].x, 1200) << c.what;
        EXPECT_EQ(r.vertices[1].y, 0) << c.what;
        EXPECT_EQ(r.vertices[1].z, 50 * kMap) << c.what;
        // Triangle 5 is the last of the six. With four points the faded look stops at u = 3/4 on
        // the tail, while the even look stretches over the whole image to 1.
        EXPECT_FLOAT_EQ(r.uvs[5].u[2], c.lastU) << c.what;
        EXPECT_FLOAT_EQ(r.uvs[5].v[2], 1.0f) << c.what;
        EXPECT_EQ(r.frameStamp, 1) << c.what;
        // A flat band can be seen from both sides, and culling would hide it from one of them.
        EXPECT_EQ(ImageMaterials->materials[EffectImages.AnimationImage(anim)].twoSided, 1);
    }
}

TEST_F(EffectSweepsTest, ARibbonOfOnePointDrawsNothing) {
    LoadAnimation("Band", kSlowKeys);
    EffectRibbon r;
    ASSERT_TRUE(r.Begin(EffectImages.FindAnimation("Band.ini"), 10, 10.0f, 200));
    EXPECT_FALSE(r.Begin(-1, 10, 10.0f, 200));
    EXPECT_EQ(r.animation, EffectImages.FindAnimation("Band.ini")) << "a refused begin changes nothing";
    const int32_t base[3] = {0, 0, 0};
    // A piece spans two points, so Draw refuses both an empty ribbon and one with a single point.
    EXPECT_FALSE(r.Draw(base, {}, 0, 0, 0, 0, 0, 0));
    r.Push(0, 0, 0);
    EXPECT_FALSE(r.Draw(base, {}, 0, 0, 0, 0, 0, 0));
    // Two points on one spot give the piece no direction: drawn flat, no division by zero.
    r.Push(0, 0, 0);
    EXPECT_TRUE(r.Draw(base, {}, 0, 0, 0, 0, 0, 0));
}

TEST_F(EffectSweepsTest, TheNewestPointComesFirstAndTheOldestDrops) {
    LoadAnimation("Band", kSlowKeys);
    EffectRibbon r;
    // Room for three points: after five pushes the ribbon holds 5, 4, 3, and the points 1 and 2
    // have dropped off the end.
    ASSERT_TRUE(r.Begin(EffectImages.FindAnimation("Band.ini"), 3, 10.0f, 200));
    for (int i = 1; i <= 5; ++i)
        r.Push(i, 0, 0);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.points[0][0], 5);
    EXPECT_EQ(r.points[2][0], 3);
}

TEST_F(EffectSweepsTest, TheBandLoopsOverItsMiddleKeysAndHoldsItsBlendAtEachKey) {
    LoadAnimation("Band", "ImageNum=0,1,2,3\nDelay=2,2,2,2\nBlendValue=1,1,1,1\n");
    EffectRibbon r;
    ASSERT_TRUE(r.Begin(EffectImages.FindAnimation("Band.ini"), 10, 10.0f, 200));
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) {
        r.StepAnimation();
        keys.push_back(r.key);
    }
    // Each key lasts two steps, so key 1 comes at step 2 and key 2 at step 4. At step 6 the band
    // returns to key 1 instead of going on to key 3; key 0 shows only at the beginning.
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(r.blend, RIBBON_RUNNING_BLEND);
    EffectRibbon kept;
    ASSERT_TRUE(kept.Begin(EffectImages.FindAnimation("Band.ini"), 10, 10.0f, 120));
    // Four steps cross two key changes, at steps 2 and 4, so a blend still at 120 shows that
    // passing false suppresses the change.
    for (int i = 0; i < 4; ++i)
        kept.StepAnimation(false);
    EXPECT_EQ(kept.blend, 120);
}

TEST_F(EffectSweepsTest, AStunCirclesAboveItsOwnersHeadUntilTheOwnerGoes) {
    smUNIT u;
    Unit(u, 7);
    u.pX = 1000;
    u.pY = 2000;
    u.pZ = 3000;
    HoEffectStun refused;
    // A present owner is not enough: without the stun's animation Start refuses.
    EXPECT_EQ(refused.Start(0, 0, 0, &u), 0);
    LoadAnimation("ContinueStun", kSlowKeys);
    HoEffectStun stun;
    ASSERT_EQ(stun.Start(0, 0, 0, &u), 1);
    EXPECT_FLOAT_EQ(stun.offset[0], 3000.0f);
    EXPECT_FLOAT_EQ(stun.trail.halfWidth, 10.0f);
    // Twelve steps are two more than the ribbon's ten points, so the cap is tested along with the
    // orbit.
    for (int i = 0; i < 12; ++i)
        stun.Main();
    // Start was given the origin, so this height comes from the owner at the step: its pY of 2000
    // plus 10000.
    EXPECT_FLOAT_EQ(stun.position[1], 12000.0f);
    EXPECT_EQ(stun.orbitAngle, 12 * 81);
    EXPECT_EQ(stun.trail.count, 10);
    // smRotatePoint leaves its answer in the global TransformResult, so it runs after the last
    // step and is read at once. The newest point must already use the angle advanced by that step.
    smRotatePoint(3000, 0, 0, 0, 12 * 81, 0);
    EXPECT_EQ(stun.trail.points[0][0], TransformResult.x);
    EXPECT_EQ(stun.trail.points[0][2], TransformResult.z);
    EXPECT_EQ(stun.live, 1);
    u.serverId = 8; // the slot passed to another unit
    stun.Main();
    EXPECT_EQ(stun.live, 0);
}

TEST_F(EffectSweepsTest, StunMarksAreTwoBandsInAGroupByCode55000Only) {
    LoadAnimation("ContinueStun", kSlowKeys);
    // Another code still returns 1 but takes no group, so the return value alone does not show
    // that a stun started.
    EXPECT_EQ(EffectObjects.CreateStunEffect(0, 0, 0, 55001, 1), 1);
    EXPECT_EQ(ActiveGroups(), 0);
    EXPECT_EQ(EffectObjects.CreateStunEffect(256, 512, 768, 55000, 1), 1);
    const EffectObjectGroup& g = EffectObjects.groups[0];
    EXPECT_EQ(Delays(g), (std::vector<int>{0, 80}));
    const auto* stun = dynamic_cast<const HoEffectStun*>(g.members[1]);
    ASSERT_NE(stun, nullptr);
    // The second band is already started while its delay of 80 still runs in the group.
    EXPECT_EQ(stun->live, 1);
    // No step has run, so the height is still the one passed in, without the lift above an owner.
    EXPECT_FLOAT_EQ(stun->position[1], 512.0f);
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateStunEffect(0, 0, 0, 55000, 1), 0);
}

TEST_F(EffectSweepsTest, PowerEffectsThrowSparksEverySixthStepBetweenThem) {
    LoadAnimation("Power1", "ImageNum=0,1\nDelay=10,10\nBlendValue=255,255\n");
    LoadAnimation("FireParticle1", kSlowKeys);
    HoEffectPower a, b;
    ASSERT_EQ(a.Start(0, 0, 0, 1, EFFECT_PLAY_ONCE, 0), 1);
    ASSERT_EQ(b.Start(0, 0, 0, 1, EFFECT_PLAY_ONCE, 0), 1);
    EXPECT_EQ(a.billboard.live, 1);
    for (int i = 0; i < 6; ++i) {
        a.Main();
        b.Main();
    }
    // Nothing steps the effect store here, so each spark thrown is still in its slot when counted.
    EXPECT_EQ(FilledUnsorted(), 2) << "twelve steps between them: two sparks, not four";
    int steps = 0;
    while (a.live && steps < 100) {
        a.Main();
        ++steps;
    }
    EXPECT_EQ(a.live, 0) << "it ends with its billboard";
    // The two keys last ten steps each and six steps are already spent, so the end must come well
    // within 30.
    EXPECT_LT(steps, 30);
}

TEST_F(EffectSweepsTest, APowerWithoutItsLookEndsAtItsFirstStep) {
    HoEffectPower p;
    // Unlike a hit line, a power starts without its animation; the first step finds no live
    // billboard and ends it.
    ASSERT_EQ(p.Start(0, 0, 0, 2, EFFECT_PLAY_ONCE, 0), 1);
    EXPECT_EQ(p.live, 1);
    p.Main();
    EXPECT_EQ(p.live, 0);
    EXPECT_EQ(effect_recipes::CountMissingAnimations(), 1);
}

TEST_F(EffectSweepsTest, PowerRingsAreMonsterHitsOfTheirOwnGroup) {
    LoadAnimation("Power2", kSlowKeys);
    const struct { int code, kind; } cases[] = {{29000, 1}, {29003, 2}};
    for (const auto& c : cases) {
        // Emptying the store frees group 0, where the next case expects its ring.
        EffectObjects.DeleteAll();
        EXPECT_EQ(StartMonsterHitEffect(0, 500, 0, c.code), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        ASSERT_EQ(Members(g), 1) << c.code;
        const auto* p = dynamic_cast<const HoEffectPower*>(g.members[0]);
        ASSERT_NE(p, nullptr) << c.code;
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->billboard.playMode, c.kind == 2 ? EFFECT_PLAY_ONCE : 0) << "only Power2 is loaded";
    }
    AllGroupsBusy(1);
    // With no group free the creator reports 0.
    EXPECT_EQ(EffectObjects.CreateMonsterHitEffect(0, 0, 0, 29000), 0);
}

TEST_F(EffectSweepsTest, HitLinesAndStunsDrawLiftedBandsWithDepthWritesOffAroundTheFlush) {
    LoadAnimation("SkillTornado", kSlowKeys);
    LoadAnimation("ContinueStun", kSlowKeys);
    const int ahead = 100 * kMap;
    HoEffectHitLine line;
    ASSERT_EQ(line.Start(0, 0, ahead, 0, 0, ahead + 4000, 0), 1);
    HoEffectStun stun;
    // A null owner is accepted, and the stun still draws after its four steps.
    ASSERT_EQ(stun.Start(0, 0, ahead, nullptr), 1);
    const struct {
        const char* what;
        HoEffectObject* effect;
        const EffectRibbon* trail;
        int lift;
        int halfWidth; // in world units: the factor times 20
    } cases[] = {{"hit line", &line, &line.trail, 5000, 3400}, {"stun", &stun, &stun.trail, 1400, 200}};
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i)
            c.effect->Main();
        // A known TRUE beforehand makes the later check show that the flush put depth writes back.
        device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        const auto& draws = DrawOne(*c.effect);
        EXPECT_GE(Triangles(draws), 6) << c.what << ": three pieces of four points";
        for (const auto& d : draws)
            EXPECT_EQ(d.renderState[D3DRS_ZWRITEENABLE], FALSE) << c.what;
        DWORD z = FALSE;
        device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
        EXPECT_EQ(z, DWORD(TRUE)) << c.what << ": on again after the flush";
        const smSTAGE_VERTEX& inner = c.trail->vertices[0];
        const smSTAGE_VERTEX& outer = c.trail->vertices[1];
        EXPECT_EQ(inner.y - outer.y, c.lift) << c.what;
        // The width is measured in the ground plane alone, because the lift would lengthen it. Hit
        // line: 2 x 3400 = 6800; stun: 2 x 200 = 400.
        const double across = std::hypot(double(outer.x) - inner.x, double(outer.z) - inner.z);
        EXPECT_NEAR(across, 2.0 * c.halfWidth, 4.0) << c.what;
        EXPECT_EQ(c.trail->frameStamp, 1) << c.what;
    }
    // The trail still holds its points, so the empty draw comes from the live flag alone.
    line.live = 0;
    EXPECT_TRUE(DrawOne(line).empty()) << "an ended sweep shows nothing";
}

TEST_F(EffectSweepsTest, APowerShowsItsBillboardWhileItLivesAndNothingAfter) {
    LoadAnimation("Power1", "ImageNum=0,1\nDelay=10,10\nBlendValue=255,255\n");
    LoadAnimation("FireParticle1", kSlowKeys);
    HoEffectPower p;
    ASSERT_EQ(p.Start(0, 0, 100 * kMap, 1, EFFECT_PLAY_ONCE, 0), 1);
    // One step comes before the draw, well inside the twenty steps the two keys last.
    p.Main();
    EXPECT_GT(Triangles(DrawOne(p)), 0);
    int steps = 0;
    while (p.live && steps < 100) {
        p.Main();
        ++steps;
    }
    ASSERT_EQ(p.live, 0);
    EXPECT_TRUE(DrawOne(p).empty());
}

} // namespace
} // namespace effect_test
