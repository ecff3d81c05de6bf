// The 2D screen effect: its start, its fall in hops and its end, the rise, and the quad it draws
// over the interface, cut at the bottom edge.
#include "billboard_fixture.h"

#include "engine/texture_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace effect_test {
namespace {

// Drives the 2D screen effect from start to end and checks its state after every step. Load writes
// two small images and an ini into the test's game directory and registers them in the effect's
// store, so it has to come before Start for the strip to move or show. Start sets the place and
// the fall, Main advances the animation and moves the strip when the key changes, and Draw2D turns
// the vertices and position into a quad. The drawing tests read that quad back from the recording
// device.
class ScreenEffectTest : public BillboardFixture {
  protected:
    // The effect's own image set and animation from one file, one step per key.
    void Load(const char* delays = "1,1") {
        game.dir().write("effect/etc/flame/flame1.bmp",
                         image_files::Bmp(4, 4, [](int, int) { return 0xFF8000u; }));
        game.dir().write("effect/etc/flame/flame2.bmp",
                         image_files::Bmp(4, 4, [](int, int) { return 0xFF4000u; }));
        game.dir().write("effect/etc/flame.ini",
                         std::string("[IMAGE]\nName=Effect\\Etc\\Flame\\flame.bmp\nCount=2\n"
                                     "[ANIMATION]\nDataFile=Flame.ini\nImageNum=0,1\nDelay=") +
                             delays + "\nBlendValue=255,255\n");
        ScreenEffect.store.AddImageSet("Effect\\Etc\\Flame.ini");
        ScreenEffect.store.AddAnimation("Effect\\Etc\\Flame.ini");
    }
    // The recorded quad's y and v of each of its four vertices.
    static void Read(const plat::D3D9DrawRecord& r, float (&y)[4], float (&v)[4]) {
        // The record holds raw bytes, so the floats are copied out: y is the second float of a
        // vertex, and v lies at byte 28.
        for (int k = 0; k < 4; ++k) {
            std::memcpy(&y[k], r.vertices.data() + size_t(k) * r.stride + 4, 4);
            std::memcpy(&v[k], r.vertices.data() + size_t(k) * r.stride + 28, 4);
        }
    }
};

TEST_F(ScreenEffectTest, TheFallHopsBackAtItsStagesAndEndsAtTheBottom) {
    Load();
    ASSERT_EQ(ScreenEffect.Start(0, 350), 1);
    EXPECT_EQ(ScreenEffect.live, 1);
    EXPECT_EQ(ScreenEffect.mode, 2);
    EXPECT_EQ(ScreenEffect.fallSpeed, -25);
    EXPECT_EQ(ScreenEffect.vertexCount, 4);
    EXPECT_FLOAT_EQ(ScreenEffect.vertices[3].x, 800.0f);
    // The vertices hold the strip's size, not its place: 250 is its height although it starts at
    // 350.
    EXPECT_FLOAT_EQ(ScreenEffect.vertices[3].y, 250.0f);
    EXPECT_FLOAT_EQ(ScreenEffect.vertices[3].u, 2.0f);
    EXPECT_FLOAT_EQ(ScreenEffect.vertices[3].v, 1.0f);
    // A key changes every step after the first; each change moves the strip.
    const float expected[] = {350, 375, 400, 425, 450, 390, 415, 440, 465, 490, 515, 480, 505, 530, 555, 580};
    const int stages[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    // A step adds 25, and the step that enters a new stage also takes a hop back: 450 + 25 - 85 =
    // 390, then 515 + 25 - 60 = 480. The first step only sets the first key, so the strip stays at
    // 350.
    for (size_t i = 0; i < std::size(expected); ++i) {
        ScreenEffect.Main();
        EXPECT_FLOAT_EQ(ScreenEffect.position[1], expected[i]) << "step " << i + 1;
        EXPECT_EQ(ScreenEffect.fallStage, stages[i]) << "step " << i + 1;
        EXPECT_EQ(ScreenEffect.live, 1);
    }
    ScreenEffect.Main(); // 605: past the bottom
    EXPECT_EQ(ScreenEffect.live, 0);
    EXPECT_EQ(ScreenEffect.mode, 0);
    EXPECT_EQ(ScreenEffect.fallSpeed, -8);
    EXPECT_EQ(ScreenEffect.fallStage, 0);
}

TEST_F(ScreenEffectTest, AStartDuringTheFallRestartsItFromTheNewPlace) {
    Load();
    ScreenEffect.Start(0, 350);
    // Seven steps end at 415 in stage 1, so the restart has a stage and a key to clear.
    for (int i = 0; i < 7; ++i)
        ScreenEffect.Main();
    ASSERT_EQ(ScreenEffect.fallStage, 1);
    ScreenEffect.Start(10, 500);
    EXPECT_FLOAT_EQ(ScreenEffect.position[0], 10.0f);
    EXPECT_FLOAT_EQ(ScreenEffect.position[1], 500.0f);
    EXPECT_EQ(ScreenEffect.fallStage, 0);
    EXPECT_EQ(ScreenEffect.key, 0);
    ScreenEffect.Main();
    // The second step brings the first key change, and from 500 it already includes the hop: 440.
    ScreenEffect.Main();
    EXPECT_FLOAT_EQ(ScreenEffect.position[1], 500.0f - 85.0f + 25.0f) << "the first hop at once";
}

TEST_F(ScreenEffectTest, WithoutItsDataTheEffectStartsButNeitherFallsNorShows) {
    EXPECT_EQ(ScreenEffect.Start(0, 350), 1);
    EXPECT_EQ(ScreenEffect.live, 1);
    EXPECT_EQ(ScreenEffect.fallSpeed, -25);
    ScreenEffect.Main();
    EXPECT_FLOAT_EQ(ScreenEffect.position[1], 350.0f) << "no keys: the fall never moves on";
    plat::D3D9SetRecording(device.dev, true);
    ScreenEffect.Draw2D(0, 0);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
}

TEST_F(ScreenEffectTest, TheRiseClimbsAtEachKeyAndHoldsAtFourHundred) {
    Load("2,2");
    ScreenEffect.Start(0, 425);
    // Start always chooses the fall here, so the rise is selected by hand afterwards.
    ScreenEffect.mode = 1;
    // With delays of 2 the key changes every second step, and each change climbs 10. The last
    // climb would give 395 and is held at 400.
    const float expected[] = {425, 425, 415, 415, 405, 405, 400, 400};
    for (float y : expected) {
        ScreenEffect.Main();
        EXPECT_FLOAT_EQ(ScreenEffect.position[1], y);
    }
}

TEST_F(ScreenEffectTest, TheQuadIsCutAtTheBottomEdgeAndDrawnAtTheInterfacesPlace) {
    Load();
    // Only this test draws the effect with its data, so only here are the textures loaded before
    // Draw2D.
    LoadPendingTextures();
    ScreenEffect.Start(0, 400);
    plat::D3D9SetRecording(device.dev, true);
    ScreenEffect.Draw2D(112, 84);
    const auto& records = plat::D3D9Records(device.dev);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(records[0].renderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    float y[4], v[4];
    Read(records[0], y, v);
    EXPECT_FLOAT_EQ(y[0], 400.0f + 84);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(y[1], 599.0f + 84) << "held at the bottom row";
    // From 400 the strip would reach 650, so 51 of its 250 rows are cut and v ends at 199 / 250 =
    // 0.796. The offset of 84 is added after the cut, which is why y may pass 599.
    EXPECT_FLOAT_EQ(v[1], (250.0f - 51.0f) / 250.0f) << "the image cut, not squeezed";
    EXPECT_FLOAT_EQ(y[3], 599.0f + 84);
    float x3;
    std::memcpy(&x3, records[0].vertices.data() + 3 * records[0].stride, 4);
    EXPECT_FLOAT_EQ(x3, 800.0f + 112);

    ScreenEffect.live = 0;
    // Turning recording on again drops the first quad's record. Without it the list would not be
    // empty even if nothing more were drawn.
    plat::D3D9SetRecording(device.dev, true);
    ScreenEffect.Draw2D(0, 0);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
}

} // namespace
} // namespace effect_test
