// The clan notice board drawn into the back buffer from the sample pictures: the information page
// in its states and the ranking page with its rows. With NOTICE_SNAPSHOT_DIR set, each frame is
// also saved there as a PNG.
#include "../../engine/device_fixture.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/castle/notice_board.h"
#include "clan/clan_record.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "support/guards.h"
#include "support/notice_board_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The sample pictures' caption ink and lit label colour.
constexpr uint32_t INK = 0xECD28C, LIT = 0xD6B040;

// Draws the notice board on a real 800 by 600 device and judges it by reading back single pixels
// and counting exact colours. A test fills the board's static fields, opens it with OpenOn, then
// calls Frame, which updates and draws it once, and samples the result. The guard members hold the
// global state the tests change, and the mouse starts at -100, -100 so that no button is hovered
// until a test moves it.
class NoticeBoardDrawTest : public device_test::DeviceFixture {
  protected:
    testing_support::NoticeBoardGuard board_;
    ScopedBytes<sCLAN_DATA> clan_{cldata};
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    ScopedValue<int> mouseX_{MousePosX, -100}, mouseY_{MousePosY, -100};
    ScopedValue<int32_t> boxOpen_{MessageBoxWindow::boxOpen, 0};

    void SetUp() override {
        DeviceFixture::SetUp();
        const char* folder = "image/dovarada/help";
        // The pictures must be in the game folder before ClanNoticeBoard::Init runs, and the
        // folder is known only after the base SetUp.
        std::filesystem::create_directories(gameDir.dir().file(folder));
        std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(StartDevice(800, 600));
        WinSizeX = 800;
        WinSizeY = 600;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        CreateInterfaceFonts();
        ClanNoticeBoard::Init();
        testing_support::NoticeBoardGuard::Clear();
    }
    void TearDown() override {
        // Images, fonts and materials go while the device still exists, since the base TearDown
        // comes last.
        ClanNoticeBoard::ReleaseImages();
        ReleaseInterfaceFonts();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        DeviceFixture::TearDown();
    }

    void Frame(const char* snapshot) {
        // Main runs before drawing, so a mouse position set by the test already shows as hover in
        // this same frame. The clear to black makes an untouched pixel read as 0.
        ClanNoticeBoard::Main();
        lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        lpD3DDevice->BeginScene();
        ClanNoticeBoard::Draw();
        ClanNoticeBoard::DrawText();
        lpD3DDevice->EndScene();
        SaveBackBufferWhenAsked("NOTICE_SNAPSHOT_DIR", snapshot);
    }
    static void OpenOn(int page, int state) {
        ClanNoticeBoard::Open(62, 78, 319, 348, NoticeBoardButtons, NOTICE_BUTTONS);
        // Written after Open, so the asked page and state stand whatever Open put there.
        ClanNoticeBoard::page = page;
        ClanNoticeBoard::state = state;
    }
    // The pixels of a colour in a rectangle.
    static int Count(int left, int top, int right, int bottom, uint32_t colour) {
        int n = 0;
        // Right and bottom are excluded: 277, 399, 324, 411 covers 47 by 12 pixels. Only an exact
        // colour match counts, so blended edge pixels are left out.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += BackBufferPixel(x, y) == colour;
        return n;
    }
    // The leftmost pixel of the row numbers' colour (gold) in a band of the screen, -1 none.
    static int LeftmostNumberPixel(int top, int left, int right) {
        // Columns are the outer loop, so the first hit is the leftmost one in the whole 16 pixel
        // band.
        for (int x = left; x < right; ++x)
            for (int y = top; y < top + 16; ++y) {
                const uint32_t p = BackBufferPixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Ranges rather than one value let shaded glyph edges count. The caption ink (blue
                // 0x8C) and the lit label (blue 0x40) both fail the blue limit.
                if (r > 0xC0 && g > 0x90 && b < 0x40) return x;
            }
        return -1;
    }
};

TEST_F(NoticeBoardDrawTest, TheInformationPageShowsWhatItsStateOffers) {
    std::snprintf(ClanNoticeBoard::clanName, sizeof ClanNoticeBoard::clanName, "Harbor Watch");
    std::snprintf(ClanNoticeBoard::chiefName, sizeof ClanNoticeBoard::chiefName, "Brindle");
    ClanNoticeBoard::noteLines = {"We keep the harbour lights"};
    ClanNoticeBoard::tax = 7;
    ClanNoticeBoard::totalIncome = 1234567;
    ClanNoticeBoard::totalMoney = 7654321;
    // The reward box is drawn in states 3, 4 and 6; the mark frame in 1 and 4; the paper's
    // captions in 2 and 3.
    struct Case {
        int state;
        bool rewardBox, markFrame, captions;
        const char* snapshot;
    } const cases[] = {
        {1, false, true, false, "notice_state1.png"}, {2, false, false, true, "notice_state2.png"},
        {3, true, false, true, "notice_state3.png"},  {4, true, true, false, "notice_state4.png"},
        {6, true, false, false, "notice_state6.png"},
    };
    OpenOn(1, 1);
    Frame("notice_empty.png");
    // State 1 has no reward box, so this pixel is the bare background that later states are
    // compared with.
    const uint32_t frameOnly = BackBufferPixel(192, 396);
    for (const Case& c : cases) {
        ClanNoticeBoard::state = c.state;
        Frame(c.snapshot);
        EXPECT_NE(BackBufferPixel(64, 80), 0u) << "the frame's corner";
        EXPECT_EQ(BackBufferPixel(40, 80), 0u) << "nothing left of the frame";
        EXPECT_NE(BackBufferPixel(88, 380), 0u) << "the paper";
        EXPECT_EQ(BackBufferPixel(192, 396) != frameOnly, c.rewardBox) << c.state;
        // The second point is plain paper; the first differs from it only when the mark frame
        // covers it.
        EXPECT_EQ(BackBufferPixel(140, 330) != BackBufferPixel(88, 380), c.markFrame) << c.state;
        EXPECT_EQ(Count(95, 280, 140, 295, INK) > 0, c.captions) << c.state;
    }
    // The hovered button's label is lit.
    ClanNoticeBoard::state = 4;
    Frame("notice_plain.png");
    // The count without hover must be zero, or the lit count below would prove nothing.
    EXPECT_EQ(Count(277, 399, 324, 411, LIT), 0);
    // This point lies inside the label rectangle counted above.
    MousePosX = 301;
    MousePosY = 404;
    Frame("notice_close_lit.png");
    EXPECT_EQ(ClanNoticeBoard::frame.hovered, 3);
    EXPECT_GT(Count(277, 399, 324, 411, LIT), 0);
}

TEST_F(NoticeBoardDrawTest, TheRankingPageListsTheRowsAndRowTensNumberStandsFurtherLeft) {
    OpenOn(2, 1);
    // The list is flat, four strings a row: row 0 gives 1000, Clan1, 10000000 and the date, and
    // row 1 begins at index 4.
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r) {
        ClanNoticeBoard::listValues.push_back(std::to_string(1000 + r));
        ClanNoticeBoard::listValues.push_back("Clan" + std::to_string(r + 1));
        ClanNoticeBoard::listValues.push_back(std::to_string(1000000 * (10 - r)));
        ClanNoticeBoard::listValues.push_back("2024-03-01");
    }
    Frame("notice_ranking.png");
    EXPECT_NE(BackBufferPixel(80, 175), 0u) << "the first list line";
    // Rows are 20 pixels apart, so the tenth is 9 * 20 = 180 below the first.
    EXPECT_NE(BackBufferPixel(80, 175 + 180), 0u) << "the tenth list line";
    EXPECT_NE(BackBufferPixel(160, 100), 0u) << "the list title";
    // The 16 pixel band is shorter than the row step, so a neighbouring row's number is not picked
    // up.
    const int row1 = LeftmostNumberPixel(177, 70, 110);
    const int row9 = LeftmostNumberPixel(177 + 160, 70, 110);
    const int row10 = LeftmostNumberPixel(177 + 180, 70, 110);
    // A -1 for a missing number would make the subtraction below meaningless.
    ASSERT_GE(row1, 0);
    ASSERT_GE(row10, 0);
    // The same first digit has the same blank margin, so the difference is purely the shift of the
    // number's start.
    EXPECT_EQ(row1 - row10, 4) << "both start with a 1";
    // A 9 may have another margin than a 1, so only a lower bound is checked; a missing number,
    // -1, fails it too.
    EXPECT_GE(row9, 86);
}

} // namespace
