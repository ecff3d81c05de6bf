// The sample sky drawn into the back buffer of a test device: the start set's domes cover the
// view above the horizon, cross-fades and flashes change the picture, and the domes leave the depth
// buffer to the world drawn after them.
#include "../platform/d3d9_fixture.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::ScopedGameDir;

constexpr int kSize = 64;
constexpr uint32_t kBackground = 0xFFFF00FF;

int Red(uint32_t c) {
    return int(c >> 16 & 255);
}
int Blue(uint32_t c) {
    return int(c & 255);
}

class SkyDrawTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    ScopedGameDir game;
    testing_support::ScopedDeviceGlobals deviceGlobals; // put back after the device is gone
    d3d9test::TestDevice device{kSize, kSize};

    void SetUp() override {
        lpD3DDevice = device.dev;
        smPIPELINE& p = MainPipeline;
        p.AllocateBuffers(0);
        p.viewRangeLevel = 0;
        p.UseAngleView();
        p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
        p.alphaTestRef = 60;
        p.staticLightingOn = 0;
        p.DropDynamicLights();
        p.DropStaticLights();
        ScreenCentreX = kSize / 2;
        ScreenCentreY = kSize / 2;
        SetProjection(0.7139983f, kSize, kSize, 20.0f, 4000.0f);
        FogStart = 1152;
        FarViewDistance = 2432;
        SetFogAndClearColor(0, 0, 0);
        GuideMapState = 0;

        std::filesystem::create_directories(game.dir().file("effect"));
        std::filesystem::copy(std::string(GAME_DATA_DIR) + "/effect/sky", game.dir().file("effect/sky"),
                              std::filesystem::copy_options::recursive);
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        ASSERT_EQ(MainSky.LoadFile("Effect\\Sky\\test32.txt"), 1);
        ASSERT_EQ(MainSky.current, 7);
        for (int s = 0; s < MainSky.setCount; ++s)
            for (int l = 0; l < MainSky.sets[s].layerCount; ++l)
                ASSERT_NE(MainSky.sets[s].layers[l].model, nullptr) << s << " " << l;
    }
    void TearDown() override {
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        MainPipeline.SetMaterials(nullptr);
    }

    // One frame of sky alone, the camera at 20 map units above the ground, pitched by ax.
    void DrawFrame(int ax = 0, int ay = 0) {
        device.Clear(kBackground);
        device.dev->BeginScene();
        DrawSkyAlways(0, 20 * 256, 0, ax, ay, 0);
        device.dev->EndScene();
    }
    // The number of pixels of the upper half that the sky did not cover.
    int UncoveredUpperPixels() {
        int n = 0;
        for (int y = 0; y < kSize / 2; ++y)
            for (int x = 0; x < kSize; ++x)
                n += device.Pixel(x, y) == kBackground;
        return n;
    }
};

TEST_F(SkyDrawTest, TheStartSkyCoversTheViewAboveTheHorizon) {
    DrawFrame();
    EXPECT_EQ(UncoveredUpperPixels(), 0);
    const uint32_t top = device.Pixel(kSize / 2, 2);
    EXPECT_GT(Blue(top), Red(top)) << std::hex << top; // a day sky
    // It surrounds the camera whichever way it looks.
    for (int heading : {1024, 2048, 3072}) {
        DrawFrame(0, heading);
        EXPECT_EQ(UncoveredUpperPixels(), 0) << heading;
    }
}

TEST_F(SkyDrawTest, ACrossFadeToNightDarkensTheSky) {
    DrawFrame();
    const uint32_t day = device.Pixel(kSize / 2, 4);
    ASSERT_EQ(MainSky.SetSky(3, 9), 3); // forest_night
    for (int i = 0; i < 600; ++i)
        MainSky.Step();
    EXPECT_EQ(MainSky.previous, -1);
    DrawFrame();
    const uint32_t night = device.Pixel(kSize / 2, 4);
    EXPECT_LT(Red(night) + Blue(night), Red(day) + Blue(day)) << std::hex << day << " " << night;
    EXPECT_EQ(UncoveredUpperPixels(), 0);
}

TEST_F(SkyDrawTest, ALightningFlashBrightensTheFirstLayer) {
    ASSERT_EQ(MainSky.SetSky(22, 128), 22); // opening_storm
    for (int i = 0; i < 600; ++i)
        MainSky.Step();
    MainSky.flashOn = 0;
    DrawFrame();
    const uint32_t dark = device.Pixel(kSize / 2, 4);
    MainSky.flashOn = 1;
    MainSky.flashToggle = 1;
    MainSky.flashBrightness = 85;
    DrawFrame();
    const uint32_t lit = device.Pixel(kSize / 2, 4);
    EXPECT_GT(Red(lit), Red(dark)) << std::hex << dark << " " << lit;
}

TEST_F(SkyDrawTest, TheDomesWriteNoDepth) {
    DrawFrame();
    // A quad just in front of the far plane shows through wherever the sky was drawn.
    device.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    device.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device.dev->SetTexture(0, nullptr);
    device.dev->SetFVF(d3d9test::kFvf);
    device.dev->BeginScene();
    device.PixelQuad(0, 0, kSize, kSize, 0xFF00FF00, 0.999f);
    device.dev->EndScene();
    EXPECT_EQ(device.CountPixels(0xFF00FF00), kSize * kSize);
}

TEST_F(SkyDrawTest, KeepsThePipelinesColourOffsetsAndAlphaReference) {
    MainPipeline.colourOffsetR = 12;
    MainPipeline.colourOffsetA = -3;
    MainPipeline.alphaTestRef = 60;
    DrawFrame();
    EXPECT_EQ(MainPipeline.colourOffsetR, 12);
    EXPECT_EQ(MainPipeline.colourOffsetA, -3);
    EXPECT_EQ(MainPipeline.alphaTestRef, 60);
}

} // namespace
