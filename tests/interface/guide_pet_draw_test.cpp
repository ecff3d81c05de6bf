// What the guide pet's tutorial page draws: its framed box, the pet's portrait in the corner and
// the close button over them, and nothing once the button closed the page.

#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "clan/level_up_guide.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/guide_pet.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"

#include "support/drawn_quads.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using testing_support::ScopedValue;

class GuidePetDrawTest : public ::testing::Test {
  protected:
    struct StateGuard {
        sGUIDE_PET_STATE kept = GuidePetState;
        ~StateGuard() { GuidePetState = kept; }
    } stateGuard_;
    testing_support::MessageBoxGuard boxes_;
    testing_support::PlayerPointer pointer_{testing_support::InterfaceStep{"GuidePet"}};
    ScopedValue<int32_t> kind_{GuidePet::kind, 0};
    ScopedValue<int32_t> on_{GuidePet::on, 0};
    ScopedValue<int32_t> shown_{GuidePet::shown, 0};
    ScopedValue<int> winX_{WinSizeX, 800};
    ScopedValue<int> winY_{WinSizeY, 600};
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;

    using Quad = testing_support::DrawnQuad;

    void SetUp() override {
        ResetGuidePet();
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        GuidePet::LoadImages();
        // The page's framed box is the level-up hint's: its tiles are registered in this test's
        // picture set, not left pointing into whichever set an earlier test registered them in.
        ClanLevelHint.LoadImages();
    }
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    std::vector<Quad> Quads() {
        return testing_support::DrawnQuads(device->dev, [] { GuidePet::Draw(); });
    }
    static const Quad* Find(const std::vector<Quad>& quads, int x, int y, int w, int h) {
        for (const Quad& q : quads)
            if (q.x == x && q.y == y && q.w == w && q.h == h) return &q;
        return nullptr;
    }
};

TEST_F(GuidePetDrawTest, AShownPageHasItsBoxThePortraitAndTheCloseButton) {
    GuidePet::kind = 2;
    GuidePet::Queue("*ChatBox");
    GuidePet::Main();
    ASSERT_EQ(GuidePetState.showing, 1);
    pointer_.MoveTo(300, 300);
    std::vector<Quad> quads = Quads();
    EXPECT_GT(quads.size(), 2u) << "the framed box draws its tiles before the pictures";
    const Quad* portrait = Find(quads, 10, 20, 64, 64);
    const Quad* close = Find(quads, 522, 94, 47, 12);
    ASSERT_TRUE(portrait);
    ASSERT_TRUE(close);
    EXPECT_EQ(&quads.back(), close) << "the close button over the box";

    pointer_.MoveTo(540, 100);
    pointer_.Press();
    pointer_.Release();
    EXPECT_EQ(GuidePetState.showing, 0) << "the click closes the page";
    EXPECT_TRUE(Quads().empty());
}

} // namespace
