// The relic collection's window through the hub: its grid of slots, the toggle and the close
// button with the pointer hold, the relic under the pointer, and the owned relics drawn from the
// relic mask.
#include "hub_input_fixture.h"

#include "base/input_state.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "support/guards.h"
#include "widgets/button.h"
#include "widgets/image_box.h"
#include "widgets/input_box.h"
#include "widgets/relic.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr uint32_t RELIC_OWNED_RGB = 0x2060C0;

class RelicWindowTest : public widget_test::HubInputFixture {
  protected:
    testing_support::ScopedValue<int32_t> mask{RelicMask, 0};
    CRelicWindow* relic = nullptr;

    void SetUp() override {
        screenWidth = 1024;
        screenHeight = 768;
        HubInputFixture::SetUp();
        relic = world->hub->relic->window;
    }
    // A one-colour 24-bit picture of w x h at the game-folder path.
    void WriteRelicBmp(const std::string& path, int w, int h, uint32_t rgb) {
        const std::filesystem::path file = gameDir.dir().file(path);
        std::filesystem::create_directories(file.parent_path());
        const int row = (w * 3 + 3) & ~3;
        std::vector<uint8_t> bytes(54 + static_cast<size_t>(row) * h, 0);
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put32(2, static_cast<uint32_t>(bytes.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(w));
        put32(22, static_cast<uint32_t>(h));
        bytes[26] = 1;
        bytes[28] = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &bytes[54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3];
                p[0] = rgb & 0xFF;
                p[1] = (rgb >> 8) & 0xFF;
                p[2] = (rgb >> 16) & 0xFF;
            }
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        plat::ForgetPathCache();
    }
    int OwnedPixels(int x, int y) {
        return world->Count(x, y, 33, 77,
                            [](uint32_t p) { return widget_test::Near(p, RELIC_OWNED_RGB, 3); });
    }
};

TEST_F(RelicWindowTest, TheWindowIsBuiltHiddenWithElevenSlotsInAFourFourThreeGrid) {
    ASSERT_TRUE(relic && relic->window);
    EXPECT_EQ(relic->window->visible, 0);
    EXPECT_EQ(relic->window->GetX(), (1024 >> 2) - (330 >> 1) + 30);
    EXPECT_EQ(relic->window->GetY(), (768 >> 2) - (341 >> 1) + 70);
    struct Case {
        int relic, x, y;
    };
    const Case cases[] = {
        {0, 53, 33}, {3, 53 + 189, 33}, {4, 53, 133}, {9, 53 + 63, 233}, {10, 53 + 126, 233}};
    for (const Case& c : cases) {
        auto slot = relic->window->GetElement<UI::ImageBox>(c.relic);
        ASSERT_TRUE(slot) << c.relic;
        EXPECT_EQ(slot->GetX(), c.x) << c.relic;
        EXPECT_EQ(slot->GetY(), c.y) << c.relic;
        EXPECT_EQ(slot->GetWidth(), 33);
    }
    EXPECT_FALSE(relic->window->GetElement<UI::ImageBox>(11)) << "row 2 has no fourth slot";
    EXPECT_STREQ(RelicTable[10].name, "Miranda Wing");
    EXPECT_STREQ(RelicTable[4].imageName, "F_Mane");
}

TEST_F(RelicWindowTest, TheToggleShowsAndHidesWithThePointerHoldAndTheCloseButtonHides) {
    CMouse* mouse = world->hub->mouse;
    relic->selected = 4;
    EXPECT_EQ(CRelic::CloseWindow(), 0) << "hidden: nothing to close";
    EXPECT_EQ(CRelic::ToggleWindow(), 1);
    EXPECT_EQ(relic->window->visible, 1);
    EXPECT_EQ(relic->selected, -1);
    EXPECT_EQ(mouse->capturedByUI, 1);
    EXPECT_EQ(CRelic::ToggleWindow(), 1);
    EXPECT_EQ(relic->window->visible, 0);
    EXPECT_EQ(mouse->releasePending, 1);

    CRelic::ToggleWindow();
    std::shared_ptr<UI::Button> close;
    for (const std::shared_ptr<Element>& child : relic->window->children)
        if (!close) close = std::dynamic_pointer_cast<UI::Button>(child);
    ASSERT_TRUE(close);
    Click(relic->window->GetX() + close->GetX() + 60, relic->window->GetY() + close->GetY() + 10);
    EXPECT_EQ(relic->window->visible, 0);
}

TEST_F(RelicWindowTest, ClosingTheInventoryFreesThePointerAtOnceWhenTheRelicWindowGoesWithIt) {
    testing_support::ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    testing_support::ScopedValue<int32_t> inventory{InventoryWindow::isOpen, 0};
    CMouse* mouse = world->hub->mouse;
    const auto pressV = [] {
        KeyDownTable['V'] = 1;
        InventoryWindow::KeyDown();
        KeyDownTable['V'] = 0;
        RefreshKeyLatches();
    };
    const struct {
        const char* what;
        bool relicShown;
        int captured, relicVisible;
    } cases[] = {
        {"the relic window closes with the inventory", true, 0, 0},
        // The input box holds the pointer: closing the inventory leaves that hold.
        {"no relic window to close, the input box shown", false, 1, 0},
    };
    for (const auto& c : cases) {
        InventoryWindow::isOpen = 1;
        if (c.relicShown)
            CRelic::ToggleWindow();
        else
            world->hub->inputBox->Show();
        pressV();
        EXPECT_EQ(InventoryWindow::isOpen, 0) << c.what;
        EXPECT_EQ(relic->window->visible, c.relicVisible) << c.what;
        EXPECT_EQ(mouse->capturedByUI, c.captured) << c.what;
    }
}

TEST_F(RelicWindowTest, TheRelicUnderThePointerIsSelectedAndMovingOffClearsIt) {
    CRelic::ToggleWindow();
    const int x = relic->window->GetX(), y = relic->window->GetY();
    Input(WM_MOUSEMOVE, 0, x + 53 + 126 + 10, y + 233 + 30);
    EXPECT_EQ(relic->selected, 10);
    Input(WM_MOUSEMOVE, 0, x + 53 + 63 + 5, y + 33 + 5);
    EXPECT_EQ(relic->selected, 1);
    Input(WM_MOUSEMOVE, 0, x + 20, y + 20);
    EXPECT_EQ(relic->selected, -1);
}

TEST_F(RelicWindowTest, TheOwnedRelicsOfTheMaskAreDrawnInColourAtTheirPitchOf102) {
    const std::string folder = "Image/DovArada/Items/Relic/";
    for (int k = 0; k < RELIC_COUNT; ++k)
        WriteRelicBmp(folder + RelicTable[k].imageName + ".bmp", 33, 77, RELIC_OWNED_RGB);
    relic->Build(); // again, now that the pictures are there
    relic->OnResize();
    RelicMask = 0x401;
    CRelic::ToggleWindow();
    relic->selected = 3; // the information panel with a description of six lines beside it
    DrawFrame("relic_window.png");
    const int x = relic->window->GetX(), y = relic->window->GetY();
    EXPECT_GT(OwnedPixels(x + 53, y + 33), 33 * 77 / 2) << "relic 0";
    EXPECT_GT(OwnedPixels(x + 53 + 126, y + 33 + 204), 33 * 77 / 2) << "relic 10";
    for (int k = 1; k < 10; ++k)
        EXPECT_EQ(OwnedPixels(x + 53 + 63 * (k % 4), y + 33 + 102 * (k / 4)), 0) << k;
    EXPECT_GT(world->Count(x + 330 + 15, y + 10, 150, 20,
                           [](uint32_t p) { return widget_test::Near(p, 0xD2D2D2, 40); }),
              0)
        << "the relic's name";
    CRelic::ToggleWindow();
    DrawFrame("relic_window_hidden.png");
    EXPECT_EQ(OwnedPixels(x + 53, y + 33), 0) << "nothing is drawn while hidden";
}

} // namespace
