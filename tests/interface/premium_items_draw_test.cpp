// What the premium item window draws: each running item's icon in its place down the right edge
// and, over it, the spent part of its time as the kind's back picture; none in the blink of the
// last seconds.

#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"

#include "support/drawn_quads.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class PremiumItemsDrawTest : public ::testing::Test {
  protected:
    ScopedBytes<sPREMIUM_STATE> state_{PremiumState};
    ScopedValue<int> winX_{WinSizeX, 800};
    ScopedValue<int> winY_{WinSizeY, 600};
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;

    struct Quad {
        int x, y, w, h;
        bool operator==(const Quad&) const = default;
    };

    void SetUp() override {
        PremiumState = {};
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        PremiumItemWindow::Init();
    }
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    static void Running(int slot, int kind, int x, int y, DWORD secondsLeft) {
        TimedItemSlot& s = PremiumState.slots[slot];
        s.kind = kind;
        s.active = 1;
        s.iconX = x;
        s.iconY = y;
        s.time[0] = 1000;
        s.time[1] = 1000 + secondsLeft;
        s.alpha = 255;
    }
    std::vector<Quad> Quads() {
        std::vector<Quad> out;
        for (const testing_support::DrawnQuad& q :
             testing_support::DrawnQuads(device->dev, [] { PremiumItemWindow::Draw(); }))
            out.push_back({q.x, q.y, q.w, q.h});
        return out;
    }
};

// A drop booster with half an hour left is half spent: its back covers the icon from row 16
// down; one with 1120 s left covers 22 rows from row 10; an experience potion in its last five
// seconds blinks and shows no gauge; a full one shows none either.
TEST_F(PremiumItemsDrawTest, EachIconIsDrawnInItsPlaceWithTheSpentPartOfItsTimeOverIt) {
    Running(0, 1, 762, 150, 1800);
    Running(1, 1, 762, 186, 1120);
    Running(2, 2, 762, 222, 5);
    Running(3, 18, 762, 258, 604800);
    const std::vector<Quad> quads = Quads();
    const std::vector<Quad> expected = {
        {762, 150, 32, 32}, {762, 166, 32, 16}, // icon, then its back over rows 16..31
        {762, 186, 32, 32}, {762, 196, 32, 22}, // rows 10..31
        {762, 222, 32, 32},                     // blinking: the icon alone
        {762, 258, 32, 32},                     // the whole time left: nothing spent
    };
    EXPECT_EQ(quads, expected);
}

TEST_F(PremiumItemsDrawTest, NothingRunsNothingIsDrawn) {
    PremiumState.slots[4].kind = 1; // a slot that ran out keeps its kind
    EXPECT_TRUE(Quads().empty());
}

} // namespace
