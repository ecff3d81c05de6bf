// The life bars over units: where they are refused, how wide the fill is and its colour.
#include "../platform/d3d9_fixture.h"
#include "support/guards.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "units/unit.h"
#include "units/unit_bars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using d3d9test::Vertex;
using testing_support::ScopedValue;

// Shared set-up for the bar tests: an 800 by 600 screen, two image slots and a recording device,
// so that each test can read back the vertices a bar submitted. Member order matters, because
// members are destroyed in reverse: the guards let go of the globals before the device and the
// material set they point to are freed.
class UnitBarsTest : public ::testing::Test {
  protected:
    d3d9test::TestDevice device{64, 64, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedValue<int> widthGuard{WinSizeX, 800};
    ScopedValue<int> heightGuard{WinSizeY, 600};
    ScopedValue<int> frameGuard{LifeBarFrameImage, 0};
    ScopedValue<int> fillGuard{LifeBarFillImage, 1};
    std::unique_ptr<smMTRL_SET> images = std::make_unique<smMTRL_SET>(2);
    ScopedValue<smMTRL_SET*> setGuard{ImageMaterials, images.get()};
    ScopedValue<smMTRL*> arrayGuard{ImageMaterialArray, images->materials};
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();

    void SetUp() override {
        images->count = 2;
        // Recording has to be on before a bar is drawn, since the tests judge it by its recorded
        // draws.
        plat::D3D9SetRecording(device.dev, true);
    }
    void TearDown() override { plat::D3D9SetRecording(device.dev, false); }
    // Copies the vertices of the i-th draw since recording was last started. A missing draw gives
    // an empty vector, so a caller must check the size before indexing.
    std::vector<Vertex> Draw(size_t i) {
        const auto& draws = plat::D3D9Records(device.dev);
        if (i >= draws.size()) return {};
        // The record holds raw bytes, so the vertex count is the byte size divided by the vertex
        // size.
        std::vector<Vertex> v(draws[i].vertices.size() / sizeof(Vertex));
        std::memcpy(v.data(), draws[i].vertices.data(), v.size() * sizeof(Vertex));
        return v;
    }
};

// The limits fit a test box of 50 by 8 that must end inside the screen: 749 + 50 = 799 passes and
// 750 + 50 = 800 does not; 591 + 8 = 599 passes and 592 + 8 = 600 does not.
TEST_F(UnitBarsTest, BarsLeavingTheScreenOrWithoutMaximumAreRefused) {
    const struct {
        int x, y, maximum, drawn;
    } cases[] = {
        {10, 10, 100, 1},  {-1, 10, 100, 0},  {10, -1, 100, 0},  {749, 10, 100, 1},
        {750, 10, 100, 0}, {10, 591, 100, 1}, {10, 592, 100, 0}, {10, 10, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting the recording again empties it, so the counts below belong to this case alone.
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(unit->DrawHpBar(c.x, c.y, 50, c.maximum), c.drawn) << c.x << "," << c.y;
        // An accepted bar makes two draws, the frame and then the fill; a refused one makes none.
        EXPECT_EQ(plat::D3D9Records(device.dev).size(), c.drawn ? 2u : 0u);
    }
}

// The widths fit life * 92 / maximum + 3 in integers: 50 of 100 gives 46 + 3 = 49, and 1 of 3
// gives 30 + 3 = 33. No life still leaves a fill 3 texels wide.
TEST_F(UnitBarsTest, TheFillFollowsTheLifeLeft) {
    const struct {
        int life, maximum, width; // source texels of the fill
    } cases[] = {{100, 100, 95}, {50, 100, 49}, {0, 100, 3}, {1, 3, 33}};
    for (const auto& c : cases) {
        plat::D3D9SetRecording(device.dev, true);
        ASSERT_EQ(unit->DrawHpBar(100, 200, c.life, c.maximum), 1);
        const std::vector<Vertex> frame = Draw(0), fill = Draw(1);
        ASSERT_EQ(frame.size(), 4u);
        ASSERT_EQ(fill.size(), 4u);
        // Vertices 0 and 3 are opposite corners, so their difference is the drawn size.
        EXPECT_FLOAT_EQ(frame[3].x - frame[0].x, 60.0f);
        EXPECT_FLOAT_EQ(frame[3].y - frame[0].y, 11.2f);
        EXPECT_EQ(frame[0].diffuse, 0xFFFFFFFFu);
        // Source texels are drawn at 0.6 of their width, so a full fill of 95 texels covers 57
        // pixels.
        EXPECT_NEAR(fill[3].x - fill[0].x, 0.6f * static_cast<float>(c.width), 1e-3) << c.life;
        // The right edge samples one texel past the width, on an image 128 texels wide.
        EXPECT_FLOAT_EQ(fill[3].u * 128.0f, static_cast<float>(c.width + 1)) << c.life;
        // This bar keeps one fill colour whatever the life.
        EXPECT_EQ(fill[0].diffuse, 0xFFA0A0FFu);
    }
}

TEST_F(UnitBarsTest, TheUnitsOwnBarIsColouredByItsLife) {
    const struct {
        int life, maximum;
        uint32_t colour;
    } cases[] = {
        {100, 100, 0xFF01FF00u}, // full: green
        {71, 100, 0xFFFFFF00u},  // about yellow
        {50, 100, 0xFFFF7F00u},  // orange
        {0, 100, 0xFFFF0000u},   // red
        {-20, 100, 0xFFFF0000u}, // below zero stays red
        {300, 100, 0xFF01FF00u}, // above the maximum stays green
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLifeBarColour(c.life, c.maximum), c.colour) << c.life;
        // DrawHpBarColored takes only a position, so the life has to be put in the unit's own data
        // first.
        unit->smCharInfo.life = static_cast<int16_t>(c.life);
        unit->smCharInfo.lifeMax = static_cast<int16_t>(c.maximum);
        plat::D3D9SetRecording(device.dev, true);
        ASSERT_EQ(unit->DrawHpBarColored(100, 200), 1);
        ASSERT_EQ(Draw(1).size(), 4u);
        EXPECT_EQ(Draw(1)[0].diffuse, c.colour) << c.life;
    }
}

// The boss bar in both styles on a 4:3 screen (scaled from 800 wide) and a wide one (from 1000):
// the frame and the fill are drawn at the style's size times the screen scale, the fill's source
// width is the integer fill width, and a dead boss keeps only the frame.
TEST_F(UnitBarsTest, TheBossBarIsDrawnInItsStyleScaledToTheScreen) {
    ScopedValue<int32_t> styleGuard{smConfig.largeHpBar};
    ScopedValue<smUNIT*> playerGuard{PlayerUnit, nullptr};
    unit->smCharInfo.kind = UNIT_KIND_MONSTER;
    unit->smCharInfo.monsterCode = 20496;
    const struct {
        int large, width, height, life;
        float frameW, frameH, frameTexels, texWidth; // drawn frame size, source texels, image width
        int fill;                                    // fill source width, 0 when no fill is drawn
    } cases[] = {
        {1, 800, 600, 50, 250.0f, 20.0f, 250.0f, 320.0f, 50 * 228 / 100 + 7},
        {1, 1280, 800, 100, 250.0f * 1.28f, 20.0f * 1.28f, 250.0f, 320.0f, 228 + 7},
        {0, 800, 600, 33, 100.0f, 16.0f, 100.0f, 128.0f, 33 * 92 / 100 + 3},
        {0, 1280, 800, 1, 100.0f * 1.28f, 16.0f * 1.28f, 100.0f, 128.0f, 92 / 100 + 3},
        {1, 800, 600, 0, 250.0f, 20.0f, 250.0f, 320.0f, 0},
        {0, 1024, 768, 0, 100.0f * 1.28f, 16.0f * 1.28f, 100.0f, 128.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.large << " " << c.width << "x" << c.height << " life " << c.life);
        smConfig.largeHpBar = c.large;
        WinSizeX = c.width;
        WinSizeY = c.height;
        unit->smCharInfo.life = static_cast<int16_t>(c.life);
        unit->smCharInfo.lifeMax = 100;
        plat::D3D9SetRecording(device.dev, true);
        ASSERT_EQ(unit->DrawLargeHpBar(40, 30), 1);
        ASSERT_EQ(plat::D3D9Records(device.dev).size(), c.fill ? 2u : 1u);
        // Recovers the screen scale from the expected frame width, 320 / 250 = 1.28 for example,
        // to apply it to the fill.
        const float s = c.frameW / (c.large ? 250.0f : 100.0f);
        const std::vector<Vertex> frame = Draw(0);
        ASSERT_EQ(frame.size(), 4u);
        EXPECT_FLOAT_EQ(frame[0].x, 40.0f);
        EXPECT_FLOAT_EQ(frame[0].y, 30.0f);
        EXPECT_NEAR(frame[3].x - frame[0].x, c.frameW, 1e-3);
        EXPECT_NEAR(frame[3].y - frame[0].y, c.frameH, 1e-3);
        EXPECT_FLOAT_EQ(frame[0].u, 0.0f);
        EXPECT_FLOAT_EQ(frame[3].u * c.texWidth, c.frameTexels + 1);
        EXPECT_FLOAT_EQ(frame[3].v * 16.0f, 16.0f) << "15 texels high from the top";
        EXPECT_EQ(frame[0].diffuse, 0xFFFFFFFFu);
        // A dead boss has no second draw to inspect.
        if (!c.fill) continue;
        const std::vector<Vertex> fill = Draw(1);
        ASSERT_EQ(fill.size(), 4u);
        EXPECT_NEAR(fill[3].x - fill[0].x, static_cast<float>(c.fill) * s, 1e-3);
        EXPECT_NEAR(fill[3].y - fill[0].y, c.frameH, 1e-3);
        EXPECT_FLOAT_EQ(fill[3].u * c.texWidth, static_cast<float>(c.fill + 1));
        EXPECT_EQ(fill[0].diffuse, GetLifeBarColour(c.life, 100));
    }
}

// The test boxes are not scaled: on a wide screen the large box is 250 x 20, the small 100 x 16.
TEST_F(UnitBarsTest, TheBossBarIsRefusedByItsUnscaledTestBox) {
    ScopedValue<int32_t> styleGuard{smConfig.largeHpBar};
    ScopedValue<smUNIT*> playerGuard{PlayerUnit, nullptr};
    WinSizeX = 1280;
    WinSizeY = 800;
    unit->smCharInfo.kind = UNIT_KIND_MONSTER;
    unit->smCharInfo.monsterCode = 20528;
    unit->smCharInfo.life = 10;
    unit->smCharInfo.lifeMax = 100;
    const struct {
        int large, x, y, drawn;
    } cases[] = {
        {1, 1029, 10, 1}, {1, 1030, 10, 0}, {1, 10, 779, 1}, {1, 10, 780, 0}, {1, -1, 10, 0},
        {0, 1179, 10, 1}, {0, 1180, 10, 0}, {0, 10, 783, 1}, {0, 10, 784, 0}, {0, 10, -1, 0},
    };
    for (const auto& c : cases) {
        smConfig.largeHpBar = c.large;
        EXPECT_EQ(unit->DrawLargeHpBar(c.x, c.y), c.drawn) << c.large << " " << c.x << "," << c.y;
    }
    // The position is well inside the screen, so the zero maximum alone causes the refusal.
    unit->smCharInfo.lifeMax = 0;
    EXPECT_EQ(unit->DrawLargeHpBar(10, 10), 0) << "no maximum life";
}

TEST_F(UnitBarsTest, NoImagesNoBar) {
    // With both image numbers at -1, a position and life that would otherwise be accepted must
    // leave the record empty.
    LifeBarFrameImage = LifeBarFillImage = -1;
    unit->DrawHpBar(10, 10, 1, 2);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
}

} // namespace
