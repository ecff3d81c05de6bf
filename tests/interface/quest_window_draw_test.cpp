// What the level-100 quest's reward choice draws: the chosen weapon in the size of its kind and,
// in the choice step, the two arrows that turn pressed while the pointer rests on them.

#include "box_fixture.h"

#include "../platform/d3d9_fixture.h"
#include "engine/d3d_device.h"
#include "interface/quest_window.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include "support/drawn_quads.h"
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace interface_test {
namespace {

class QuestWindowDrawTest : public BoxFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;
    std::unique_ptr<testing_support::ScopedGameDir> game;

    using Quad = testing_support::DrawnQuad;

    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(WinSizeX);
        saved.Keep(WinSizeY);
        saved.Keep(MousePosX);
        saved.Keep(MousePosY);
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        WinSizeX = 800;
        WinSizeY = 600;
        game = std::make_unique<testing_support::ScopedGameDir>();
        for (const char* folder : {"items/weapon", "shopall", "inven"}) {
            const std::string to = game->dir().file(std::string("image/dovarada/") + folder);
            std::filesystem::create_directories(to);
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/image/dovarada/" + folder, to,
                                  std::filesystem::copy_options::recursive);
        }
        QuestWindow::Init();
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "QuestWindow"});
    }
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        // Out of the game folder the pictures load as none: the ones of this device are let go
        // while it lives.
        game.reset();
        QuestWindow::Init();
        lpD3DDevice = nullptr;
        device.reset();
        BoxFixture::TearDown();
    }
    std::vector<Quad> Quads() {
        return testing_support::DrawnQuads(device->dev, [] { QuestWindow::Draw(); });
    }
    static const Quad* At(const std::vector<Quad>& quads, int x, int y) {
        for (const Quad& q : quads)
            if (q.x == x && q.y == y) return &q;
        return nullptr;
    }
};

// Each weapon of the ten has its own picture at (100, 130), in the size of its kind.
TEST_F(QuestWindowDrawTest, TheChosenRewardWeaponIsDrawnInTheSizeOfItsKind) {
    struct Case {
        int choice, w, h;
    };
    const Case cases[] = {{1, 44, 88}, {2, 44, 66}, {3, 44, 88}, {4, 44, 88}, {5, 44, 88},
                          {6, 44, 88}, {7, 22, 88}, {8, 44, 88}, {9, 44, 88}, {10, 66, 44}};
    QuestWindow::quest40 = {40, 0, 0, 12, 0, 0, 0, 0};
    QuestWindowState.shown = 1;
    std::vector<IDirect3DBaseTexture9*> pictures;
    for (const Case& c : cases) {
        QuestWindowState.choice = c.choice;
        const std::vector<Quad> quads = Quads();
        ASSERT_EQ(quads.size(), 1u) << "choice " << c.choice << ": no arrows outside the choice step";
        EXPECT_EQ(quads[0].x, 100);
        EXPECT_EQ(quads[0].y, 130);
        EXPECT_EQ(quads[0].w, c.w) << "choice " << c.choice;
        EXPECT_EQ(quads[0].h, c.h) << "choice " << c.choice;
        ASSERT_NE(quads[0].texture, nullptr);
        for (IDirect3DBaseTexture9* seen : pictures)
            EXPECT_NE(seen, quads[0].texture) << "choice " << c.choice << " has a picture of its own";
        pictures.push_back(quads[0].texture);
    }
    QuestWindowState.choice = 11;
    EXPECT_TRUE(Quads().empty()) << "past the ten weapons no picture is taken for the reward";
    QuestWindowState.choice = 3;
    QuestWindowState.shown = 0;
    EXPECT_TRUE(Quads().empty()) << "not shown, nothing drawn";
}

// In the choice step both arrows are drawn, 20 by 20; the one under the pointer turns pressed as
// the step finds the pointer on it, and back when the pointer leaves.
TEST_F(QuestWindowDrawTest, TheArrowsOfTheChoiceTurnPressedUnderThePointer) {
    QuestWindow::quest40 = {40, 0, 0, 13, 0, 0, 0, 0};
    QuestWindowState.shown = 0;
    QuestWindowState.choice = 3;
    pointer.MoveTo(600, 500);
    const std::vector<Quad> idle = Quads();
    ASSERT_EQ(idle.size(), 2u);
    const Quad* left = At(idle, 100, 365);
    const Quad* right = At(idle, 330, 365);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->w, 20);
    EXPECT_EQ(left->h, 20);
    EXPECT_EQ(right->w, 20);
    EXPECT_EQ(right->h, 20);
    ASSERT_NE(left->texture, nullptr);
    ASSERT_NE(right->texture, nullptr);
    const IDirect3DBaseTexture9* leftUp = left->texture;
    const IDirect3DBaseTexture9* rightUp = right->texture;

    pointer.MoveTo(110, 375);
    std::vector<Quad> quads = Quads();
    ASSERT_TRUE(At(quads, 100, 365) && At(quads, 330, 365));
    EXPECT_NE(At(quads, 100, 365)->texture, leftUp) << "left pressed";
    EXPECT_EQ(At(quads, 330, 365)->texture, rightUp);

    pointer.MoveTo(340, 375);
    quads = Quads();
    ASSERT_TRUE(At(quads, 100, 365) && At(quads, 330, 365));
    EXPECT_EQ(At(quads, 100, 365)->texture, leftUp);
    EXPECT_NE(At(quads, 330, 365)->texture, rightUp) << "right pressed";

    pointer.MoveTo(600, 500);
    quads = Quads();
    ASSERT_TRUE(At(quads, 100, 365) && At(quads, 330, 365));
    EXPECT_EQ(At(quads, 100, 365)->texture, leftUp);
    EXPECT_EQ(At(quads, 330, 365)->texture, rightUp);
}

} // namespace
} // namespace interface_test
