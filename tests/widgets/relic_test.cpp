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
#include "widgets/text.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Used both to write the test pictures and to find them again on the screen, so the two cannot
// drift apart.
constexpr uint32_t RELIC_OWNED_RGB = 0x2060C0;

// Gives each test a hub on a 1024 x 768 screen with no relic owned, and the means to put relic
// pictures into the game folder and count how much of one was drawn.
class RelicWindowTest : public widget_test::HubInputFixture {
  protected:
    // The mask is a global with one bit for each relic. It starts at 0 here, so a relic is drawn
    // as owned only after the test sets its bit.
    testing_support::ScopedValue<int32_t> mask{RelicMask, 0};
    CRelicWindow* relic = nullptr;

    void SetUp() override {
        // Set before the base set-up, because the hub and its windows are built there and the
        // window's expected position is worked out from this size.
        screenWidth = 1024;
        screenHeight = 768;
        HubInputFixture::SetUp();
        relic = world->hub->relic->window;
    }
    // A one-colour 24-bit picture of w x h at the game-folder path.
    void WriteRelicBmp(const std::string& path, int w, int h, uint32_t rgb) {
        const std::filesystem::path file = gameDir.dir().file(path);
        std::filesystem::create_directories(file.parent_path());
        // Rows of a BMP are padded to a multiple of four bytes: a width of 33 needs 99 bytes and
        // takes 100.
        const int row = (w * 3 + 3) & ~3;
        // 54 bytes are the file header of 14 and the info header of 40. With 77 rows of 100 bytes
        // the file has 7754. Everything starts at zero, so the padding and the header fields not
        // set below are valid as they are.
        std::vector<uint8_t> bytes(54 + static_cast<size_t>(row) * h, 0);
        // Writes the lowest byte first, as the BMP format wants, whatever the byte order of the
        // machine.
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        // In order: the file size, the offset of the pixels, the info header's size, the width and
        // the height. The single bytes after them are one plane and 24 bits per pixel; their high
        // bytes stay zero.
        put32(2, static_cast<uint32_t>(bytes.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(w));
        put32(22, static_cast<uint32_t>(h));
        bytes[26] = 1;
        bytes[28] = 24;
        // A positive height means the rows are stored from the bottom up, which makes no
        // difference to a picture of one colour.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &bytes[54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3];
                // The format stores blue, green, red, so the lowest byte of rgb goes first.
                p[0] = rgb & 0xFF;
                p[1] = (rgb >> 8) & 0xFF;
                p[2] = (rgb >> 16) & 0xFF;
            }
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        // Path lookups are cached, and the pictures are written after the hub has been built, so
        // the cache is dropped to let the new file be found.
        plat::ForgetPathCache();
    }
    // Counts inside one relic's area of 33 x 77, so the most it can return is 2541. The tolerance
    // of 3 allows for small rounding in the drawing.
    int OwnedPixels(int x, int y) {
        return world->Count(x, y, 33, 77,
                            [](uint32_t p) { return widget_test::Near(p, RELIC_OWNED_RGB, 3); });
    }
};

TEST_F(RelicWindowTest, TheWindowIsBuiltHiddenWithElevenSlotsInAFourFourThreeGrid) {
    ASSERT_TRUE(relic && relic->window);
    EXPECT_EQ(relic->window->visible, 0);
    // Works out as 256 - 165 + 30 = 121, and the next line as 192 - 170 + 70 = 92, with 341 >> 1
    // rounded down to 170.
    EXPECT_EQ(relic->window->GetX(), (1024 >> 2) - (330 >> 1) + 30);
    EXPECT_EQ(relic->window->GetY(), (768 >> 2) - (341 >> 1) + 70);
    struct Case {
        int relic, x, y;
    };
    // A slot's id is the relic's index k. It stands at 53 + 63 * (k % 4), 33 + 100 * (k / 4), so
    // relic 10 is in column 2 of row 2, at 179,233.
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
    // Set to a real relic beforehand, so that -1 after the toggle shows that opening the window
    // clears an old selection.
    relic->selected = 4;
    EXPECT_EQ(CRelic::CloseWindow(), 0) << "hidden: nothing to close";
    EXPECT_EQ(CRelic::ToggleWindow(), 1);
    EXPECT_EQ(relic->window->visible, 1);
    EXPECT_EQ(relic->selected, -1);
    EXPECT_EQ(mouse->capturedByUI, 1);
    // The same call hides the window. The pointer is only marked for release here and is not let
    // go at once.
    EXPECT_EQ(CRelic::ToggleWindow(), 1);
    EXPECT_EQ(relic->window->visible, 0);
    EXPECT_EQ(mouse->releasePending, 1);

    CRelic::ToggleWindow();
    // The close button is found by its type, as the first button among the window's children. A
    // button added in front of it would be clicked in its place.
    std::shared_ptr<UI::Button> close;
    for (const std::shared_ptr<Element>& child : relic->window->children)
        if (!close) close = std::dynamic_pointer_cast<UI::Button>(child);
    ASSERT_TRUE(close);
    Click(relic->window->GetX() + close->GetX() + 60, relic->window->GetY() + close->GetY() + 10);
    EXPECT_EQ(relic->window->visible, 0);
}

TEST_F(RelicWindowTest, CtrlF9TogglesTheWindow) {
    // The table of held keys is global, so it is put back at the end of the test and no key stays
    // down for the next one.
    testing_support::ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    CMouse* mouse = world->hub->mouse;
    KeyDown(VK_F9);
    KeyUp(VK_F9);
    EXPECT_EQ(relic->window->visible, 0) << "F9 alone";
    // Control has to be down already when F9 is pressed, and it is let go last.
    KeyDown(VK_CONTROL);
    KeyDown(VK_F9);
    KeyUp(VK_F9);
    KeyUp(VK_CONTROL);
    EXPECT_EQ(relic->window->visible, 1) << "Ctrl+F9";
    EXPECT_EQ(mouse->capturedByUI, 1);
}

TEST_F(RelicWindowTest, ClosingTheInventoryFreesThePointerAtOnceWhenTheRelicWindowGoesWithIt) {
    testing_support::ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    testing_support::ScopedValue<int32_t> inventory{InventoryWindow::isOpen, 0};
    CMouse* mouse = world->hub->mouse;
    // Sets the key in the table and calls the inventory's key handler directly. The latches are
    // refreshed after the key is up, so that the second case's press counts as a new one.
    const auto pressV = [] {
        KeyDownTable['V'] = 1;
        InventoryWindow::KeyDown();
        KeyDownTable['V'] = 0;
        RefreshKeyLatches();
    };
    // The hold is dropped only if the relic window was there to close. In the second case it
    // belongs to the input box and must survive, or the box would lose the pointer while still
    // open. The order matters: the first case leaves the relic window hidden for the second.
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
    // Column 126 / 63 = 2 and row (233 - 33) / 100 = 2 give relic 2 * 4 + 2 = 10. The extra 10 and
    // 30 put the pointer inside the slot, away from its edges.
    Input(WM_MOUSEMOVE, 0, x + 53 + 126 + 10, y + 233 + 30);
    EXPECT_EQ(relic->selected, 10);
    Input(WM_MOUSEMOVE, 0, x + 53 + 63 + 5, y + 33 + 5);
    EXPECT_EQ(relic->selected, 1);
    // 20,20 is inside the window but left of and above the first slot at 53,33, so no relic is
    // under the pointer.
    Input(WM_MOUSEMOVE, 0, x + 20, y + 20);
    EXPECT_EQ(relic->selected, -1);
}

// Owned relics are drawn 102 pixels apart from row to row, while their slots stand 100 apart. By
// row 2 the picture is 4 pixels below its slot, so the two distances must not be mixed.
TEST_F(RelicWindowTest, TheOwnedRelicsOfTheMaskAreDrawnInColourAtTheirPitchOf102) {
    const std::string folder = "Image/DovArada/Items/Relic/";
    // Every relic gets a picture, also those not owned. The zero counts below are then due to the
    // mask and not to a missing file.
    for (int k = 0; k < RELIC_COUNT; ++k)
        WriteRelicBmp(folder + RelicTable[k].imageName + ".bmp", 33, 77, RELIC_OWNED_RGB);
    relic->Build(); // again, now that the pictures are there
    relic->OnResize();
    // Bits 0 and 10, 1 + 1024, so relics 0 and 10 are owned: the first and the last of the table.
    RelicMask = 0x401;
    CRelic::ToggleWindow();
    // Set after the toggle, because opening the window resets the selection to -1.
    relic->selected = 3; // the information panel with a description of six lines beside it
    DrawFrame("relic_window.png");
    const int x = relic->window->GetX(), y = relic->window->GetY();
    EXPECT_GT(OwnedPixels(x + 53, y + 33), 33 * 77 / 2) << "relic 0";
    // 126 is two columns of 63 and 204 two rows of 102. More than half of the 2541 pixels, at
    // least 1271, must have the owned colour.
    EXPECT_GT(OwnedPixels(x + 53 + 126, y + 33 + 204), 33 * 77 / 2) << "relic 10";
    for (int k = 1; k < 10; ++k)
        EXPECT_EQ(OwnedPixels(x + 53 + 63 * (k % 4), y + 33 + 102 * (k / 4)), 0) << k;
    // The panel begins to the right of the window, which is 330 wide. The wide tolerance of 40
    // also counts the softened edges of the letters.
    EXPECT_GT(world->Count(x + 330 + 15, y + 10, 150, 20,
                           [](uint32_t p) { return widget_test::Near(p, 0xD2D2D2, 40); }),
              0)
        << "the relic's name";
    CRelic::ToggleWindow();
    DrawFrame("relic_window_hidden.png");
    EXPECT_EQ(OwnedPixels(x + 53, y + 33), 0) << "nothing is drawn while hidden";
}

// The information panel of every relic, as the player points at its slot: the name, the bonus and
// the description beside the window, the whole table.
TEST_F(RelicWindowTest, EachSlotShowsItsRelicsNameBonusAndDescription) {
    // The texts are compared letter for letter, including line breaks and spaces at line ends, so
    // a change in the relic table has to be repeated here exactly.
    const struct {
        int relic;
        const char *name, *bonus, *description;
    } relics[] = {
        {0, "Babel Scythe", "Attack Power +10",
         "Rìu của Babel được nhận từ Miranda\nTay cầm dài để chống kẻ thù\nVà vô số lần nó bảo vệ cho "
         "Miranda\nChiếc rìu này đã chứa nhiều máu chiến binh"},
        {1, "Valento Helmet", "All Status +1",
         "Tự hào là vật phẩm của King Valento, Igolanos \nĐược phục sinh bởi hắc ám\nHãy nhìn vào đầu của "
         "anh ấy\nĐã được bảo hộ bởi mũ hắc ám"},
        {2, "Kelvezu Horn", "Attack Power +20",
         "Rồng Kelvezu là một sinh vật mạnh mẽ của Veradun\nCác chiến binh bị lóa mắt bởi thân hình và cái "
         "đuôi khổng lồ.\nAnh ta đã không nhắm mục tiêu đúng, vào cuối đời\nĐược biết móng là nguốn sức mạnh "
         "của Kelvezu"},
        {3, "Mokova Mask", "Regen HP,MP,STM +3",
         "Cùng một lúc, tòa tháp mà ông xây dựng để bảo vệ cả chúa \nvà người.\nĐó là một pháo đài tuyệt đối "
         "không nhìn thấy bên trong\nMặt nạ của anh ấy, không bao giờ được tháo ra,và luôn hoàn \nhảo.\nSức "
         "mạnh tinh thần của anh ta đã được tìm kiếm"},
        {4, "Fury Wing", "Absorption +3",
         "Fury đã được niêm phong trong thời gian dài\nKhi con dấu được giải phóng,chúng tôi đi đến ngôi "
         "đền\nFury không thể thoát ra được, cuối cùng bị hạ\nCánh là chiến lợi phẩm của các chiến binh"},
        {5, "DevilShy Dress", "Mana +300",
         "Tinh thần cao thượng của Devil Shy\nBạn biết, có nguy cơ chống lại con người\nDevil SHy có thể "
         "chữa lành bệnh dịch\nChiếc vày đã mặc và mất đi khi tâm trí con người mạnh mẽ\nNó có nghĩa là linh "
         "hồn của cô ấy đẹp đến cùng."},
        {6, "Tulla Dress", "HP +300",
         "Tulla là một nhà thám hiểm vĩ đại trên lục địa, và ở vùng đất \nphía bắc cằn cỏi\nKhám phá mỏ băng "
         "bị chôn vùi bằng pha lê ma thuật\nTìm thấy những phần còn lại của nhà thám hiểm\nChỉ có chiếc áo "
         "khoắc, anh ấy trở thành một con quái vật điên\nÔng không còn là một nhà thám hiểm vĩ đại."},
        {7, "Draxos Sword", "Attack Power +40",
         "Draxos có cơ thể cường tráng, và tự tin vào kỹ năng của mình\nMàu đen là một vũ khí thể hiện tốt "
         "tính cách\nBạn đánh bại kẻ thù mà không cần dùng vũ khí hai tay\nSự tự tin và thanh kiếm của anh "
         "ta bị phá vỡ\nNó trở thành chiến lợi phẩm."},
        {8, "Greedy Aircraft", "Movement Speed +1",
         "Chiếc thuyền bay này là một di tích cho thấy nỗi sợ hãi \ncủa Greedy\nKiến thức, cam kết đáng sợ "
         "của Greedy đối với lục địa\nKhả năng và hình thức chưa từng có về thiệt hại\nSức mạnh chiến đấu "
         "thực sự của Greedy rất thấp\nChiếc thuyền bay này bù đắp nó."},
        {9, "Yagditha Trident", "All Status +1",
         "Yagditha một thời gian dài ngoài vòng phấp luât của biển\nAnh ấy sở hữu sức mạnh và thống trị biển "
         "trong một \nthời gian dài\nAnh đến lục địa và quyết định gia nhập đội quân Miranda "},
        {10, "Miranda Wing", "All Status +1",
         "Giới hạn được sinh ra như một vị thần là gì?\nMiranda đã làm nhiều thứ từ thần đến ác thần\nSức "
         "mạnh của anh là nỗi sợ của mọi người\nĐôi cánh là sức mạnh của anh ta."},
    };
    CRelic::ToggleWindow();
    const int x = relic->window->GetX(), y = relic->window->GetY();
    for (const auto& r : relics) {
        // Points at the middle of the 33 x 77 slot, using the slots' pitch of 100 and not the
        // drawn one of 102. Relic 6 is in column 2 of row 1, so the pointer goes to x + 195, y +
        // 171.
        Input(WM_MOUSEMOVE, 0, x + 53 + 63 * (r.relic % 4) + 16, y + 33 + 100 * (r.relic / 4) + 38);
        // Stops the test here if another relic was hit, since the texts compared below would then
        // belong to the wrong row.
        ASSERT_EQ(relic->selected, r.relic);
        // Drawn before the texts are read: the test above sets only selected and draws, and the
        // panel appears, so the frame has to come between the selection and the checks.
        DrawFrame("relic_panel.png");
        EXPECT_EQ(relic->nameText->text, r.name) << r.relic;
        EXPECT_EQ(relic->bonusText->text, r.bonus) << r.relic;
        EXPECT_EQ(relic->descriptionText->text, r.description) << r.relic;
        EXPECT_GT(world->Count(x + 330 + 15, y + 40, 200, 20,
                               [](uint32_t p) { return widget_test::Near(p, 0xEDB801, 40); }),
                  0)
            << r.relic << ": the bonus line in its colour";
    }
}

} // namespace
