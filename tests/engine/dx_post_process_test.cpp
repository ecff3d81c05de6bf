// Full-screen post-processing: the dead frames go through the "Dead" technique with an intensity
// that grows per drawn frame, read back from the device's back buffer.
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/dx/post_process.h"
#include "platform/d3d9_fixture.h"
#include "support/temp_dir.h"
#include "units/unit_services.h"
#include "win32_file.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using d3d9test::TestDevice;

int Red(uint32_t p) {
    return int(p >> 16 & 0xFF);
}
int Green(uint32_t p) {
    return int(p >> 8 & 0xFF);
}

struct PostProcessTest : ::testing::Test {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<decltype(PlayerUnit)> keepPlayer{PlayerUnit};
    PostProcessTest() : t(8, 8) {
        game.dir().write("effect/scripts/shaders/postprocess.fx", "// stand-in\n");
        lpD3DDevice = t.dev;
        d3dpp = t.params;
        unit.motion = &motion;
        PlayerUnit = &unit;
        t.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    void SetDead(bool dead) { motion.stateCode = dead ? 288 : 64; }
    // One drawn frame: the world is a full-screen quad of the colour, then the HUD's corner pixel.
    void Frame(DXPostProcess& pp, D3DCOLOR world) {
        pp.Begin();
        t.dev->SetTexture(0, nullptr);
        t.dev->SetFVF(d3d9test::kFvf);
        t.PixelQuad(0, 0, 8, 8, world);
        pp.End();
        t.dev->SetTexture(0, nullptr);
        t.dev->SetFVF(d3d9test::kFvf);
        t.PixelQuad(7, 7, 8, 8, 0xFFFF0000);
    }

    testing_support::ScopedGameDir game;
    TestDevice t;
    smMOTIONDEF motion{64};
    smUNIT unit{};
};

TEST_F(PostProcessTest, TheDeadIntensityGrowsPerDeadFrameUpToOneAndFallsBackOnRevival) {
    DXPostProcess pp;
    ASSERT_EQ(pp.Init(), 1);
    ASSERT_TRUE(pp.IsReady());
    SetDead(true);
    float used[131] = {};
    for (int n = 1; n <= 130; n++) {
        used[n] = pp.GetDeadIntensity();
        pp.Begin();
        pp.End();
    }
    EXPECT_FLOAT_EQ(used[1], 0.1f);
    EXPECT_NEAR(used[2], 0.107f, 1e-6);
    EXPECT_NEAR(used[3], 0.114f, 1e-6);
    EXPECT_LT(used[129], 1.0f);
    EXPECT_FLOAT_EQ(used[130], 1.0f);
    EXPECT_FLOAT_EQ(pp.GetDeadIntensity(), 1.0f);
    EXPECT_TRUE(pp.IsEnabled());

    SetDead(false);
    pp.Begin();
    pp.End();
    EXPECT_FALSE(pp.IsEnabled());
    EXPECT_FLOAT_EQ(pp.GetDeadIntensity(), 0.1f);
}

TEST_F(PostProcessTest, DeadFramesReachTheScreenThroughTheDeadTechniqueAndTheHudDoesNot) {
    DXPostProcess pp;
    pp.Init();
    // Alive: the world reaches the screen as drawn.
    Frame(pp, 0xFFFF0000);
    EXPECT_EQ(t.Pixel(2, 2), 0xFFFF0000u);

    // The first dead frame isn't redirected yet: it shows what the target last held (nothing).
    SetDead(true);
    Frame(pp, 0xFFFF0000);
    EXPECT_EQ(Red(t.Pixel(2, 2)), 0);

    // From the second one on: the world, turned toward grey by 0.107.
    Frame(pp, 0xFFFF0000);
    uint32_t p = t.Pixel(2, 2);
    EXPECT_NEAR(Red(p), 255 - int((255 - 77) * 0.107f), 1);
    EXPECT_NEAR(Green(p), int(77 * 0.107f), 1);
    EXPECT_EQ(Green(p), int(p & 0xFF));
    EXPECT_EQ(t.Pixel(7, 7), 0xFFFF0000u); // drawn after End: never post-processed

    for (int n = 3; n <= 130; n++)
        Frame(pp, 0xFFFF0000);
    EXPECT_EQ(t.Pixel(2, 2), 0xFF4D4D4Du); // fully grey
    EXPECT_EQ(t.Pixel(7, 7), 0xFFFF0000u);

    // Revived: the next frame is drawn straight again.
    SetDead(false);
    Frame(pp, 0xFF00FF00);
    Frame(pp, 0xFF00FF00);
    EXPECT_EQ(t.Pixel(2, 2), 0xFF00FF00u);
}

TEST_F(PostProcessTest, AMissingEffectIsLoggedAndLeavesTheGameWithoutPostProcessing) {
    game.dir().write("effect/scripts/shaders/postprocess.fx", "");
    ASSERT_EQ(::remove((game.dir().path() + "/effect/scripts/shaders/postprocess.fx").c_str()), 0);
    plat::ForgetPathCache();
    DXPostProcess pp;
    EXPECT_EQ(pp.Init(), 1);
    EXPECT_FALSE(pp.IsReady());
    EXPECT_NE(game.dir().read("error.log").find("Could not create Post Process Effect:"), std::string::npos);
    SetDead(true);
    Frame(pp, 0xFF0000FF);
    Frame(pp, 0xFF0000FF);
    EXPECT_EQ(t.Pixel(2, 2), 0xFF0000FFu);
}

TEST_F(PostProcessTest, AResetRebuildsTheTargetAtTheNewBackBufferSize) {
    DXPostProcess pp;
    pp.Init();
    SetDead(true);
    Frame(pp, 0xFFFF0000);
    Frame(pp, 0xFFFF0000); // a redirected frame: the device is lost between frames
    pp.OnLostDevice();
    pp.OnLostDevice(); // told every frame while the device stays lost
    EXPECT_FALSE(pp.IsReady());
    EXPECT_EQ(pp.GetTargetTexture(), nullptr);
    d3dpp.BackBufferWidth = 16;
    d3dpp.BackBufferHeight = 12;
    ASSERT_EQ(t.dev->Reset(&d3dpp), D3D_OK);
    pp.OnResetDevice();
    ASSERT_TRUE(pp.IsReady());
    D3DSURFACE_DESC desc{};
    pp.GetTargetTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 12u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // The rebuilt target is drawn into and shown again.
    Frame(pp, 0xFF00FF00);
    Frame(pp, 0xFF00FF00);
    EXPECT_GT(Red(t.Pixel(2, 2)), 0) << "the green world turned toward grey by the effect";
}

} // namespace
