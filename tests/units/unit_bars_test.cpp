// The life bars over units: where they are refused, how wide the fill is and its colour.
#include "../platform/d3d9_fixture.h"
#include "support/guards.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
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
        plat::D3D9SetRecording(device.dev, true);
    }
    void TearDown() override { plat::D3D9SetRecording(device.dev, false); }
    std::vector<Vertex> Draw(size_t i) {
        const auto& draws = plat::D3D9Records(device.dev);
        if (i >= draws.size()) return {};
        std::vector<Vertex> v(draws[i].vertices.size() / sizeof(Vertex));
        std::memcpy(v.data(), draws[i].vertices.data(), v.size() * sizeof(Vertex));
        return v;
    }
};

TEST_F(UnitBarsTest, BarsLeavingTheScreenOrWithoutMaximumAreRefused) {
    const struct {
        int x, y, maximum, drawn;
    } cases[] = {
        {10, 10, 100, 1},  {-1, 10, 100, 0},  {10, -1, 100, 0},  {749, 10, 100, 1},
        {750, 10, 100, 0}, {10, 591, 100, 1}, {10, 592, 100, 0}, {10, 10, 0, 0},
    };
    for (const auto& c : cases) {
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(unit->DrawHpBar(c.x, c.y, 50, c.maximum), c.drawn) << c.x << "," << c.y;
        EXPECT_EQ(plat::D3D9Records(device.dev).size(), c.drawn ? 2u : 0u);
    }
}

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
        EXPECT_FLOAT_EQ(frame[3].x - frame[0].x, 60.0f);
        EXPECT_FLOAT_EQ(frame[3].y - frame[0].y, 11.2f);
        EXPECT_EQ(frame[0].diffuse, 0xFFFFFFFFu);
        EXPECT_NEAR(fill[3].x - fill[0].x, 0.6f * static_cast<float>(c.width), 1e-3) << c.life;
        EXPECT_FLOAT_EQ(fill[3].u * 128.0f, static_cast<float>(c.width + 1)) << c.life;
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
        unit->smCharInfo.life = static_cast<int16_t>(c.life);
        unit->smCharInfo.lifeMax = static_cast<int16_t>(c.maximum);
        plat::D3D9SetRecording(device.dev, true);
        ASSERT_EQ(unit->DrawHpBarColored(100, 200), 1);
        ASSERT_EQ(Draw(1).size(), 4u);
        EXPECT_EQ(Draw(1)[0].diffuse, c.colour) << c.life;
    }
}

TEST_F(UnitBarsTest, NoImagesNoBar) {
    LifeBarFrameImage = LifeBarFillImage = -1;
    unit->DrawHpBar(10, 10, 1, 2);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
}

} // namespace
