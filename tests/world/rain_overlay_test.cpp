// The rain overlay: the band a strength selects, the frame the clock selects, the mirrored halves,
// and the fields and detail setting that draw no rain.
#include "../platform/d3d9_fixture.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/rain_overlay.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int RAIN_W = 320, RAIN_H = 240;

// Draws the overlay on a small test device and reads back the recorded quads. The clock is set by
// hand, so the frame shown depends only on the time a test chooses. The defaults are those under
// which rain is drawn: weather 2, a forest field and texture quality 0. Each test changes only
// what it examines.
class RainOverlayTest : public world_test::WorldFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    // 384000 ms is a whole number of six-frame cycles of 64 ms each, so tests start at frame 0.
    testing_support::ScopedManualClock clock{64 * 6 * 1000};
    std::unique_ptr<d3d9test::TestDevice> device;
    smUNIT player{};
    sFIELD field{};

    // The globals are kept before anything overwrites them. The device and the texture quality
    // must be set before the images load, because LoadRainImages returns 0 at quality 2.
    void SetUp() override {
        WorldFixture::SetUp();
        CopySample({"rain"});
        for (auto* v : {&WinSizeX, &WinSizeY, &WeatherState, &RainLightImage})
            Keep(*v);
        Keep(RainImages);
        Keep(smConfig);
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        device = std::make_unique<d3d9test::TestDevice>(RAIN_W, RAIN_H, false);
        lpD3DDevice = device->dev;
        WinSizeX = RAIN_W, WinSizeY = RAIN_H;
        smConfig.textureQuality = 0;
        WeatherState = 2;
        PlayStagePair = {};
        field.FieldType = FIELD_TYPE_FOREST;
        // The stage pair points at the fixture's own field and the player's slot 0 selects it, so
        // a test changes the terrain just by writing field.FieldType.
        PlayStagePair.field[0] = &field;
        player.stageSlot = 0;
        PlayerUnit = &player;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        ASSERT_EQ(LoadRainImages(), 1);
        LoadPendingTextures();
        plat::D3D9SetRecording(device->dev, true);
    }
    // Materials and textures are released while the device still exists, and the global pointer is
    // cleared before the device is destroyed.
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
        WorldFixture::TearDown();
    }
    // Gives the texture pointer behind an image number, to compare with the one in a draw record;
    // null when the material has no texture entry.
    static IDirect3DBaseTexture9* TextureOf(int image) {
        smTEXTURE_ENTRY* e = ImageMaterialArray[image].Texture(0);
        return e ? e->texture : nullptr;
    }
    // Restarting the recording limits the result to this call's quads, so an empty vector means
    // that nothing was drawn.
    std::vector<plat::D3D9DrawRecord> Draw(int strength) {
        plat::D3D9SetRecording(device->dev, true); // starts a fresh record
        device->dev->BeginScene();
        DrawRainOverlay(strength);
        device->dev->EndScene();
        return plat::D3D9Records(device->dev);
    }
    static d3d9test::Vertex First(const plat::D3D9DrawRecord& r) {
        d3d9test::Vertex v;
        std::memcpy(&v, r.vertices.data(), sizeof v);
        return v;
    }
};

TEST_F(RainOverlayTest, StrengthSelectsTheBand) {
    // Upper limits belong to the lower band: 512 is still kind 0 and 513 is kind 1, while light
    // rain ends at 255.
    struct Case {
        int strength;
        size_t quads;
        int kind; // -1 light rain
    } cases[] = {{0, 1, -1}, {255, 1, -1}, {256, 2, 0}, {512, 2, 0}, {513, 2, 1}, {768, 2, 1}, {769, 4, 2}};
    // Taken from the same clock the overlay reads; the second quad is expected three frames ahead,
    // wrapping at RAIN_FRAMES.
    const int frame = static_cast<int>((timeGetTime() / 64) % RAIN_FRAMES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const auto draws = Draw(c.strength);
        ASSERT_EQ(draws.size(), c.quads);
        if (c.kind < 0) {
            EXPECT_EQ(draws[0].texture[0], TextureOf(RainLightImage));
            continue;
        }
        EXPECT_EQ(draws[0].texture[0], TextureOf(RainImages[c.kind][frame]));
        EXPECT_EQ(First(draws[0]).u, c.kind == 2 ? 0.0f : 1.0f); // the slanted halves mirror the left
        EXPECT_EQ(draws[1].texture[0], TextureOf(RainImages[c.kind][(frame + 3) % RAIN_FRAMES]));
    }
}

// Each band's quads as the player sees them: place and size, texture corners (mirrored halves and
// quarters, the light rain's scroll), opacity and the frame each quad shows.
TEST_F(RainOverlayTest, EachBandLaysItsQuadsOverTheScreen) {
    // t AND 1023 = 133 (the light rain's scroll 133 / 256), t / 64 mod 6 = 2.
    constexpr DWORD t = 6 * 64 * 1000 + 133;
    plat::ClockSetMs(t);
    constexpr float W = RAIN_W, H = RAIN_H, x = 133.0f / 256.0f;
    struct Quad {
        float left, top, right, bottom, u0, v0, u1, v1;
        DWORD alpha;
        int frame; // -1 the light-rain image
    };
    // Corners are listed top-left then bottom-right, so u running from 1 to 0 means a mirrored
    // quad and v from 1 to 0 one turned upside down. At strength 900 the four quarters show frames
    // 2, 2 + 3 = 5, 2 + 1 = 3 and (2 + 4) mod 6 = 0.
    const struct Case {
        int strength;
        int kind;
        std::vector<Quad> quads;
    } cases[] = {
        {100, -1, {{0, 0, W, H, x, x, x + 3, x + 0.5f, 255, -1}}},
        {300, 0, {{0, 0, W / 2, H, 1, 0, 0, 1, 160, 2}, {W / 2, 0, W, H, 0, 0, 1, 1, 160, 5}}},
        {600, 1, {{0, 0, W / 2, H, 1, 0, 0, 1, 128, 2}, {W / 2, 0, W, H, 0, 0, 1, 1, 128, 5}}},
        {900,
         2,
         {{0, 0, W / 2, H / 2, 0, 0, 1, 1, 128, 2},
          {W / 2, 0, W, H / 2, 1, 0, 0, 1, 128, 5},
          {0, H / 2, W / 2, H, 0, 1, 1, 0, 128, 3},
          {W / 2, H / 2, W, H, 1, 1, 0, 0, 128, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const auto draws = Draw(c.strength);
        ASSERT_EQ(draws.size(), c.quads.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            SCOPED_TRACE(i);
            const Quad& q = c.quads[i];
            // The record holds raw bytes, so the size must be exactly four vertices before they
            // are copied out.
            ASSERT_EQ(draws[i].vertices.size(), 4 * sizeof(d3d9test::Vertex));
            d3d9test::Vertex v[4];
            std::memcpy(v, draws[i].vertices.data(), sizeof v);
            // The strip's first corner is the top-left, its last the bottom-right.
            EXPECT_FLOAT_EQ(v[0].x, q.left);
            EXPECT_FLOAT_EQ(v[0].y, q.top);
            EXPECT_FLOAT_EQ(v[3].x, q.right);
            EXPECT_FLOAT_EQ(v[3].y, q.bottom);
            EXPECT_FLOAT_EQ(v[0].u, q.u0);
            EXPECT_FLOAT_EQ(v[0].v, q.v0);
            EXPECT_FLOAT_EQ(v[3].u, q.u1);
            EXPECT_FLOAT_EQ(v[3].v, q.v1);
            // Opacity sits in the top byte over plain white: 160 gives 0xA0FFFFFF.
            EXPECT_EQ(v[0].diffuse, (q.alpha << 24) | 0xFFFFFFu);
            EXPECT_EQ(draws[i].texture[0],
                      TextureOf(q.frame < 0 ? RainLightImage : RainImages[c.kind][q.frame]));
        }
    }
}

TEST_F(RainOverlayTest, FramesAdvanceEvery64Milliseconds) {
    // Rounds down to a frame boundary, so that start + 63 is the last millisecond of the frame and
    // start + 64 the first of the next.
    const DWORD start = timeGetTime() - timeGetTime() % 64;
    plat::ClockSetMs(start);
    const int frame = static_cast<int>((start / 64) % RAIN_FRAMES);
    EXPECT_EQ(Draw(300)[0].texture[0], TextureOf(RainImages[0][frame]));
    plat::ClockSetMs(start + 63);
    EXPECT_EQ(Draw(300)[0].texture[0], TextureOf(RainImages[0][frame]));
    plat::ClockSetMs(start + 64);
    EXPECT_EQ(Draw(300)[0].texture[0], TextureOf(RainImages[0][(frame + 1) % RAIN_FRAMES]));
}

TEST_F(RainOverlayTest, NoRainIndoorsWithoutRainOrAtReducedDetail) {
    // Strength 800 would give four quads outdoors, so an empty record can only come from the
    // condition being changed.
    for (int type : {FIELD_TYPE_ROOM, FIELD_TYPE_DUNGEON}) {
        field.FieldType = type;
        EXPECT_TRUE(Draw(800).empty()) << type;
    }
    // The forest is put back first, and later the rain, so that each check has a single reason for
    // drawing nothing.
    field.FieldType = FIELD_TYPE_FOREST;
    WeatherState = 1;
    EXPECT_TRUE(Draw(800).empty());
    WeatherState = 2;
    smConfig.textureQuality = 2;
    EXPECT_TRUE(Draw(800).empty());
    // The return value reports the refusal too, and at this quality the images are not loaded
    // either.
    EXPECT_EQ(DrawRainOverlay(800), 0);
    EXPECT_EQ(LoadRainImages(), 0);
}

} // namespace
