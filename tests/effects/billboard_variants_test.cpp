// The billboard's variants: the swaying, falling quad and the quad that slides in from the side.
#include "billboard_fixture.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace effect_test {
namespace {

// Steps two sprites by hand and checks their state after chosen steps: both travel on every fourth
// call of Main and hold still sideways in between. The falling one runs alone and then inside the
// effect manager, whose slot goes null when it ends. The sliding one is also drawn, to see its
// offsets reach the vertices.
class BillboardVariantsTest : public BillboardFixture {};

TEST_F(BillboardVariantsTest, ACircleLineMovesAndChangesKeysOnlyEveryFourthStep) {
    LoadAnimation("Line", "StartBlendValue=0\nImageNum=0,1,2,3\nDelay=1,1,1,1\nBlendValue=40,80,120,160\n");
    HoEffectCircleLine c;
    // The same seed is set twice: the draw here predicts the speed, and the second seeding lets
    // Start draw the same number. Another draw placed ahead of it in Start would break the match.
    win_srand(7);
    const float h = float(100 + win_rand() % 100);
    win_srand(7);
    ASSERT_EQ(c.Start(0, 0, 100 * kMap, 3, 3, "Line.ini", EFFECT_PLAY_LOOP), 1);
    const float diagonal = float(std::cos(3.14159265358979 / 4));
    EXPECT_FLOAT_EQ(c.velocity[0], h * diagonal);
    EXPECT_FLOAT_EQ(c.velocity[1], -h * diagonal);
    for (int i = 0; i < 3; ++i)
        c.Main();
    EXPECT_FLOAT_EQ(c.offset[0], 0.0f);
    EXPECT_EQ(c.key, 0);
    EXPECT_FLOAT_EQ(c.blend, 0.0f);
    c.Main();
    // The fourth call adds four times the velocity at once, covering the three idle calls.
    // velocity[1] feeds offset[2], and the sway takes its 2 from velocity[0] after the move, not
    // before it.
    EXPECT_FLOAT_EQ(c.offset[0], 4 * h * diagonal);
    EXPECT_FLOAT_EQ(c.offset[2], -4 * h * diagonal);
    EXPECT_FLOAT_EQ(c.velocity[0], h * diagonal - 2.0f);
    EXPECT_EQ(c.key, 1);
    EXPECT_EQ(c.stepCounter, 0);
    EXPECT_FLOAT_EQ(c.blend, 80.0f) << "one blend step, toward the new key, in four steps";
}

TEST_F(BillboardVariantsTest, ACircleLineSwaysWhileItFallsAndEndsAtItsLastKeyBelowTheFloor) {
    LoadAnimation("Line", "ImageNum=0,1,2\nDelay=2,2,2\nBlendValue=1,2,3\n");
    HoEffectCircleLine* c = new HoEffectCircleLine();
    // The manager's slot takes the effect over. Once the slot reads null the pointer may be stale,
    // so the loop breaks before it reads the effect again.
    EffectObjects.sorted[0] = c;
    ASSERT_EQ(c->Start(0, 0, 100 * kMap, 3, 3, "Line.ini", EFFECT_PLAY_LOOP), 1);
    // The slowest of the speeds the start draws: it sways both ways before it reaches the floor.
    c->velocity[0] = 100.0f * float(std::cos(3.14159265358979 / 4));
    c->velocity[1] = -c->velocity[0];
    bool swayedBack = false, swayedOn = false, belowWhileLooping = false;
    int steps = 0;
    while (EffectObjects.sorted[0] && steps < 5000) {
        const float sway = c->sway;
        EffectObjects.Main();
        ++steps;
        if (!EffectObjects.sorted[0]) break;
        // A positive sway lowers velocity[0], so it turns negative at the left edge, at -100 or
        // beyond, and positive again at the right edge, at 100 or beyond.
        if (sway > 0 && c->sway < 0) {
            swayedBack = true;
            EXPECT_LE(c->offset[0], -100.0f);
            EXPECT_FLOAT_EQ(c->sway, -2.0f);
        }
        if (sway < 0 && c->sway > 0) {
            swayedOn = true;
            EXPECT_GE(c->offset[0], 100.0f);
        }
        if (c->offset[2] < -70000.0f && c->playMode == EFFECT_PLAY_LOOP) belowWhileLooping = true;
    }
    EXPECT_TRUE(swayedBack);
    EXPECT_TRUE(swayedOn);
    EXPECT_FALSE(belowWhileLooping) << "the floor turns the loop into a last run of the keys";
    EXPECT_EQ(EffectObjects.sorted[0], nullptr) << "ended within " << steps << " steps";
}

TEST_F(BillboardVariantsTest, ASideSpriteSlidesToTheMiddleSlowingDownThenSinks) {
    LoadAnimation("Side", "ImageNum=0\nDelay=200\nBlendValue=255\n");
    HoEtcPrimitiveBillboardMove m;
    EXPECT_FLOAT_EQ(m.speed, 40.0f);
    // Left from an earlier run of the sprite: the start clears them.
    m.drift = -30.0f;
    m.stepCounter = 7;
    m.restSteps = 12;
    ASSERT_EQ(m.Start(0, 0, 100 * kMap, 40, 10, "Side.ini", EFFECT_PLAY_ONCE), 1);
    EXPECT_FLOAT_EQ(m.speed, 35.0f);
    EXPECT_FLOAT_EQ(m.drift, 0.0f);
    EXPECT_EQ(m.stepCounter, 0);
    EXPECT_EQ(m.restSteps, 0);
    EXPECT_EQ(m.flags, BILLBOARD_FACING);
    EXPECT_EQ(m.request.width, 40 << 8);
    // Set after Start, so that the path is known: 230 to the left of the middle, moving right.
    m.direction = 1;
    m.slide = -230.0f;
    float last = m.slide;
    int arrived = 0;
    for (int step = 1; step <= 200; ++step) {
        m.Main();
        EXPECT_LE(m.slide, 0.0f);
        EXPECT_GE(m.slide, last) << "step " << step;
        if (step % 4 != 0) {
            EXPECT_FLOAT_EQ(m.slide, last) << "moves every fourth step only";
        }
        if (!arrived && m.slide == 0.0f) arrived = step;
        last = m.slide;
    }
    // Step 56 is the fourteenth move, so the 230 units took about 16 a move while the speed fell
    // from 35 to 4.
    EXPECT_EQ(arrived, 56);
    EXPECT_FLOAT_EQ(m.speed, 4.0f);
    // At rest from step 56: the 45th step at rest starts the sinking, 2 a step.
    EXPECT_FLOAT_EQ(m.drift, -2.0f * float(200 - (56 + 44) + 1));
}

TEST_F(BillboardVariantsTest, ASideSpriteIsDrawnMovedByItsSlideAndSinking) {
    LoadAnimation("Side", "ImageNum=0\nDelay=200\nBlendValue=255\n");
    HoEtcPrimitiveBillboardMove m;
    m.Start(0, 0, 100 * kMap, 40, 10, "Side.ini", EFFECT_PLAY_ONCE);
    m.direction = 3;
    m.slide = 230.0f;
    m.drift = -50.0f;
    EXPECT_EQ(Triangles(DrawOne(m)), 2);
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    int lo = INT32_MAX, hi = INT32_MIN, top = INT32_MIN;
    for (int k = 0; k < 4; ++k) {
        lo = std::min(lo, Vertex(k).x);
        hi = std::max(hi, Vertex(k).x);
        top = std::max(top, Vertex(k).y);
    }
    // Half of the width 40 << 8 is 40 << 7, or 5120, so the quad spans -4890 to 5350. Its top is
    // 1280 - 50 = 1230.
    EXPECT_EQ(lo, 230 - (40 << 7));
    EXPECT_EQ(hi, 230 + (40 << 7));
    EXPECT_EQ(top, -50 + (10 << 7));
    EXPECT_NE(m.lastFace, nullptr);
    EXPECT_EQ(ImageMaterials->materials[m.request.material].twoSided, 1);
}

} // namespace
} // namespace effect_test
