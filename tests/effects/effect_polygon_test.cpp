// The streak polygon: its two starts with their physics objects, its keys, its end when the
// motion ends, and the two crossed triangles it queues.
#include "billboard_fixture.h"

#include <gtest/gtest.h>

namespace effect_test {
namespace {

// Adds nothing to the billboard fixture; it gives the polygon tests a suite name of their own.
class EffectPolygonTest : public BillboardFixture {};

// The target lies 2400 along x and a step covers 800, so three steps arrive there and the fourth
// finds the flight over. That fourth step still moves the polygon, to 3200, and switches the play
// mode from loop to once.
TEST_F(EffectPolygonTest, OnAPathItMovesByTheFlightAndEndsAfterArriving) {
    LoadAnimation("Streak", "StartBlendValue=255\nImageNum=0,1\nDelay=2,2\nBlendValue=200,100\n");
    auto* p = new HoPrimitivePolygon();
    // From a sorted slot the manager steps the polygon and empties the slot when it ends, which is
    // why the last loop watches the slot and not p.
    EffectObjects.sorted[0] = p;
    ASSERT_EQ(p->StartOnPath(0, 0, 100 * kMap, 2400, 0, 100 * kMap, "Streak.ini"), 1);
    EXPECT_EQ(p->playMode, EFFECT_PLAY_LOOP);
    EXPECT_FLOAT_EQ(p->tailLength, 7.0f);
    EXPECT_FLOAT_EQ(p->halfWidth, 23.0f);
    ASSERT_NE(p->physics, nullptr);
    EXPECT_EQ(p->physics->kind, PHYSICS_KIND_DEST);
    for (int i = 0; i < 3; ++i)
        EffectObjects.Main();
    EXPECT_FLOAT_EQ(p->offset[0], 2400.0f);
    EXPECT_EQ(p->playMode, EFFECT_PLAY_LOOP);
    EffectObjects.Main(); // the flight stops: the keys run out
    EXPECT_FLOAT_EQ(p->offset[0], 3200.0f);
    EXPECT_EQ(p->playMode, EFFECT_PLAY_ONCE);
    // Two keys with a delay of 2 leave at most four steps to play. The limit of 20 stops the loop
    // if the polygon does not end.
    int steps = 0;
    while (EffectObjects.sorted[0] && steps < 20) {
        EffectObjects.Main();
        ++steps;
    }
    EXPECT_EQ(EffectObjects.sorted[0], nullptr);
    EXPECT_LE(steps, 4);
}

TEST_F(EffectPolygonTest, ALoopGoesBackToTheSecondKeyOrTheOnlyOne) {
    const struct {
        const char* keys;
        std::vector<int> expected;
    } cases[] = {{"ImageNum=0,1,2\nDelay=1,1,1\nBlendValue=1,2,3\n", {0, 1, 1, 1}},
                 {"ImageNum=5\nDelay=1\nBlendValue=1\n", {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        // Both cases load their keys under the name Loop, so the second needs a state without the
        // first one's animation.
        ScopedEffectState fresh;
        LoadAnimation("Loop", c.keys);
        HoPrimitivePolygon p;
        ASSERT_EQ(p.StartFalling(0, 0, 0, 10, 300, 0, "Loop.ini"), 1);
        // With a delay of 1 the three keys read 0, 1 and then 1 again: the step that would show
        // key 2 goes back to key 1. A single key has no second one to return to and stays at 0.
        std::vector<int> keys;
        for (int i = 0; i < 4; ++i) {
            p.Main();
            keys.push_back(p.key);
        }
        EXPECT_EQ(keys, c.expected) << c.keys;
    }
}

TEST_F(EffectPolygonTest, FallingItIsThrownAndPulledDown) {
    LoadAnimation("Streak", "ImageNum=0\nDelay=100\nBlendValue=255\n");
    HoPrimitivePolygon p;
    ASSERT_EQ(p.StartFalling(0, 0, 0, 10, 300, -20, "Streak.ini"), 1);
    EXPECT_FLOAT_EQ(p.tailLength, 10.0f);
    EXPECT_FLOAT_EQ(p.halfWidth, 28.0f);
    auto* fall = static_cast<HoPhysicsParticle*>(p.physics);
    ASSERT_NE(fall, nullptr);
    EXPECT_FLOAT_EQ(fall->verticalSpeed, -9.0f);
    EXPECT_EQ(fall->stepsLeft, 50);
    p.Main();
    p.Main();
    // The pull is added before the move: the height gains 300 - 9 = 291 in the first step and 291
    // - 9 = 282 in the second. The speeds along x and z stay as given.
    EXPECT_FLOAT_EQ(p.offset[0], 20.0f);
    EXPECT_FLOAT_EQ(p.offset[1], 291.0f + 282.0f);
    EXPECT_FLOAT_EQ(p.offset[2], -40.0f);
}

// A refused start changes nothing: after the unknown animation the object has no physics and can
// still be started, and a live one keeps its position and its path flight.
TEST_F(EffectPolygonTest, StartsRefuseWhenLiveOrWithoutTheAnimation) {
    LoadAnimation("Streak", "ImageNum=0\nDelay=100\nBlendValue=255\n");
    HoPrimitivePolygon p;
    EXPECT_EQ(p.StartOnPath(0, 0, 0, 10, 0, 0, "Other.ini"), 0);
    EXPECT_EQ(p.physics, nullptr);
    ASSERT_EQ(p.StartOnPath(0, 0, 0, 10, 0, 0, "Streak.ini"), 1);
    EXPECT_EQ(p.StartFalling(5, 5, 5, 1, 1, 1, "Streak.ini"), 0);
    EXPECT_FLOAT_EQ(p.position[0], 0.0f);
    EXPECT_EQ(p.physics->kind, PHYSICS_KIND_DEST);
}

TEST_F(EffectPolygonTest, ItDrawsTwoCrossedTrianglesFromThePointBackAlongItsMotion) {
    // Start blend and key blend are both 180, so the 255 checked below cannot come from the
    // animation.
    LoadAnimation("Streak", "StartBlendValue=180\nImageNum=0\nDelay=100\nBlendValue=180\n");
    HoPrimitivePolygon p;
    ASSERT_EQ(p.StartOnPath(0, 0, 100 * kMap, 0, 0, 200 * kMap, "Streak.ini"), 1);
    p.Main();
    EXPECT_EQ(Triangles(DrawOne(p)), 2);
    EXPECT_EQ(p.frameStamp, 1);
    ASSERT_EQ(MainPipeline.faceCount, 2);
    // The displacement is 800 along z: the tail lies 7 x 800 behind the point.
    const int z = 100 * kMap + 800;
    const smPIPE_FACE& upright = MainPipeline.faces[0];
    // 23 is the half width that a path start sets; the drawn edge lies five times as far out, 115
    // to either side.
    EXPECT_EQ(upright.v[0]->y, -5 * 23);
    EXPECT_EQ(upright.v[1]->y, 5 * 23);
    EXPECT_EQ(upright.v[2]->z, z - 7 * 800);
    const smPIPE_FACE& flat = MainPipeline.faces[1];
    EXPECT_EQ(flat.v[0]->z, z + 5 * 23);
    EXPECT_EQ(flat.v[1]->z, z - 5 * 23);
    EXPECT_EQ(p.vertices[0].colour[0], 255);
    EXPECT_EQ(p.vertices[0].colour[3], 255) << "a polygon starts at full blend";
    EXPECT_EQ(p.vertices[2].colour[0], 100);
    EXPECT_FLOAT_EQ(upright.uv->u[2], 1.0f);
    EXPECT_FLOAT_EQ(upright.uv->v[1], 1.0f);
    EXPECT_EQ(ImageMaterials->materials[upright.material].twoSided, 1);
}

TEST_F(EffectPolygonTest, TrianglesReachingBehindTheNearPlaneAreDropped) {
    LoadAnimation("Streak", "ImageNum=0\nDelay=100\nBlendValue=180\n");
    HoPrimitivePolygon p;
    // The motion is that of the test above, but from 20 * kMap, so the tail vertex 5600 behind the
    // point falls behind the near plane. Both triangles are then dropped whole, not clipped.
    ASSERT_EQ(p.StartOnPath(0, 0, 20 * kMap, 0, 0, 200 * kMap, "Streak.ini"), 1);
    p.Main();
    EXPECT_EQ(Triangles(DrawOne(p)), 0) << "the tail lies behind the viewer";
}

} // namespace
} // namespace effect_test
