// The castle menu's tooltip texts as the defence page writes them: where each line goes, in which
// colour, and where a skill description is cut; the centring counts a text's length as the game's
// code page does (a combining tone mark is a byte of its own).
#include "siege_fixture.h"

#include "base/process_globals.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/recording_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace siege_test {
namespace {

using testing_support::TextRecordingFont;

// Swaps recording fonts into the normal and bold font slots, so the text the castle menu draws
// arrives as rows of text, place and colour that can be compared exactly. A test brings the window
// into a state by clicks or by setting its fields, has it draw, and looks a row up by its y. The
// rows pile up until they are cleared, so each check depends on a clear before the frame it reads.
// Expected colours go through the same drawing function as the real ones before they are compared.
class SiegeTextTest : public SiegeFixture {
  public:
    TextRecordingFont normal_, bold_;
    // Declared after the two fonts, so it is destroyed first, while the objects the slots point to
    // still exist.
    ScopedBytes<decltype(InterfaceFonts)> fonts_{InterfaceFonts};
    void SetUp() override {
        SiegeFixture::SetUp();
        InterfaceFonts[INTERFACE_FONT_NORMAL] = &normal_;
        InterfaceFonts[INTERFACE_FONT_BOLD] = &bold_;
    }
    // The settings as the server sent them, on the defence page's tab, the pointer on a top-row
    // icon; then one frame's pictures (they place the tooltip) and texts.
    void HoverTopIcon(int k, bool soldiers, std::vector<int16_t> towers, std::vector<uint8_t> counts) {
        // The clicks come before the pointer is moved, so that it ends on the icon and not on the
        // tab or the switch.
        const std::vector<uint8_t> m = SettingsMessage(3, towers, counts);
        SiegeWindow::OpenCastleMenu(m.data(), static_cast<int>(m.size()));
        Click(SWITCH_X, SWITCH_Y);
        if (soldiers) Click(SOLDIERS_TAB_X, SOLDIERS_TAB_Y);
        pointer.MoveTo(TopIconX(k), TOP_ICON_Y);
        Frame();
    }
    // The fonts only append, so without the clearing At would find an older frame's row first and
    // the row counts would be too high. Draw must run before DrawText because the tooltip's place
    // is settled there.
    void Frame() {
        normal_.rows.clear();
        bold_.rows.clear();
        SiegeWindow::Draw();
        SiegeWindow::DrawText();
    }
    // The colour the font is handed for a 0x00BBGGRR colour.
    static D3DCOLOR Handed(DWORD colour) {
        // An empty text is enough, since only the row's colour is read. Taking the colour from
        // DrawFontText itself keeps its conversion out of the test.
        TextRecordingFont scratch;
        DrawFontText(&scratch, 0, 0, "", 0, colour);
        return scratch.rows.back().colour;
    }
    // Gives the first row at that height, or null when there is none. The pointer leads into the
    // font's vector and is good only until the next Frame clears it.
    static const TextRecordingFont::Row* At(const TextRecordingFont& font, int y) {
        for (const TextRecordingFont::Row& row : font.rows)
            if (row.y == y) return &row;
        return nullptr;
    }
};

// Colours are written as 0x00BBGGRR: 0x64C8FF is blue 0x64, green 0xC8, red 0xFF.
struct Line {
    std::string text;
    int x, y;
    DWORD colour;
};
// A missing row ends this helper before it is dereferenced, but the calling test goes on with its
// next line.
void ExpectLine(const TextRecordingFont::Row* row, const Line& want, const char* what) {
    ASSERT_NE(row, nullptr) << what << " at y " << want.y;
    EXPECT_EQ(row->text, want.text) << what;
    EXPECT_EQ(row->x, want.x) << what;
    EXPECT_EQ(row->colour, SiegeTextTest::Handed(want.colour)) << what;
}

// In the first case the marks on "khả" and "hấp" put the blank after "hấp" at index 19, so the
// line is cut there; counted by letters it would be index 17 and too early. In the third case the
// blank after "né" falls on 18 exactly, which already counts. None of the three texts reaches a
// blank at 36, so each has two lines.
TEST_F(SiegeTextTest, TheOptionTooltipCutsTheDescriptionAfterABlankEighteenApart) {
    const struct {
        int k;
        Line name;
        std::vector<Line> lines;
    } cases[] = {
        // The first blank at index 18 or later ends the first line, the first at 36 or later the
        // second; a combining tone mark counts as a byte of its own.
        {0,
         {"Absorption of Glory", 132, 210, 0x64C8FF},
         {{"Tăng khả năng hấp ", 139, 230, 0xFAFAFA}, {"thụ.", 179, 248, 0xFAFAFA}}},
        {1,
         {"Power Siege", 243, 210, 0x64C8FF},
         {{"Tăng sức đánh trong ", 215, 230, 0xFAFAFA}, {"công thành.", 245, 248, 0xFAFAFA}}},
        {2,
         {"Evasion Adaption", 312, 210, 0x64C8FF},
         {{"Tăng khả năng né ", 306, 230, 0xFAFAFA}, {"tránh.", 339, 248, 0xFAFAFA}}},
    };
    OpenMenu();
    Click(SWITCH_X, SWITCH_Y);
    for (const auto& c : cases) {
        pointer.MoveTo(TopIconX(c.k), BOTTOM_ICON_Y);
        Frame();
        // The bottom row's icons are numbered 4 to 6, after the top row's 1 to 3, and share the
        // top row's x positions.
        ASSERT_EQ(SiegeWindow::menu.iconHover, c.k + 4);
        ASSERT_EQ(bold_.rows.size(), 1u) << c.k;
        ExpectLine(&bold_.rows[0], c.name, "name");
        ASSERT_EQ(normal_.rows.size(), c.lines.size()) << c.k;
        for (const Line& line : c.lines)
            ExpectLine(At(normal_, line.y), line, "description");
    }
}

// The pointer rests on the first icon throughout, so the outcome depends on the first slot's
// element or on the first soldier count. An element of 1 is the icon's own and 3 is another; both
// give the same text, but 17 pixels apart and in different colours.
TEST_F(SiegeTextTest, TheTowerAndSoldierTooltipsEndWithTheirPriceOrDoneLine) {
    const struct {
        const char* what;
        bool soldiers;
        std::vector<int16_t> towers;
        std::vector<uint8_t> counts;
        Line last;
    } cases[] = {
        {"a slot without an element shows the price",
         false,
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0},
         {"Giá của Toà tháp: 500,000Gold", 130, 144, 0xFAFAFA}},
        {"the slot's own element is done, narrow",
         false,
         {1, 0, 0, 0, 0, 0},
         {0, 0, 0},
         {"Thiết lập Toà tháp Băng đã hoàn tất", 87, 144, 0x64C8C8}},
        {"another element: the done text, wide",
         false,
         {3, 0, 0, 0, 0, 0},
         {0, 0, 0},
         {"Thiết lập Toà tháp Băng đã hoàn tất", 104, 144, 0xFAFAFA}},
        {"soldiers below twenty show their price",
         true,
         {0, 0, 0, 0, 0, 0},
         {4, 0, 0},
         {"Giá của lính đánh thuê: 50,000Gold", 115, 142, 0xFAFAFA}},
        {"twenty soldiers are done",
         true,
         {0, 0, 0, 0, 0, 0},
         {20, 0, 0},
         {"Thiết lập hoàn tất", 159, 142, 0x64C8C8}},
    };
    for (const auto& c : cases) {
        HoverTopIcon(0, c.soldiers, c.towers, c.counts);
        ASSERT_EQ(SiegeWindow::menu.iconHover, 1) << c.what;
        ExpectLine(At(normal_, c.last.y), c.last, c.what);
        Click(CANCEL_X, CANCEL_Y);
    }
    // The soldiers' count line above the price.
    HoverTopIcon(0, true, {0, 0, 0, 0, 0, 0}, {4, 0, 0});
    // Only the count is filled in, the 20 is part of the text: with 4 soldiers the line ends in "/
    // 4".
    std::string count = "Tổng số dân quân: 20 / %d";
    count.replace(count.find("%d"), 2, "4");
    ExpectLine(At(normal_, 124), {count, 148, 124, 0xFAFAFA}, "the count line");
}

// The current tax comes from CastleTax::percent and the chosen one from the knob, so the two lines
// must differ. The treasury line ends at x 311 with 8 pixels a character: "1,234,567Gold." has 14
// and starts at 199, "0Gold." has 6 and starts at 263.
TEST_F(SiegeTextTest, TheTaxPageWritesBothTaxesAndTheTreasuryRightAligned) {
    ScopedValue<int32_t> tax{CastleTax::percent, 4};
    struct Case {
        int treasury, knobX;
        Line current, chosen, treasury_;
    } const cases[] = {
        {1234567,
         204,
         {"Tỉ lệ thuế hiện tại là 4%.", 97, 112, 0xC8C864},
         {"Tỉ lệ thuế đã thay đổi 5%.", 97, 182, 0xC8C864},
         {"1,234,567Gold.", 311 - 8 * 14, 260, 0xC8C864}},
        {0,
         97,
         {"Tỉ lệ thuế hiện tại là 4%.", 97, 112, 0xC8C864},
         {"Tỉ lệ thuế đã thay đổi 0%.", 97, 182, 0xC8C864},
         {"0Gold.", 311 - 8 * 6, 260, 0xC8C864}},
    };
    for (const Case& c : cases) {
        OpenMenu(5);
        SiegeWindow::treasury = {c.treasury, c.treasury, 0};
        pointer.MoveTo(c.knobX, 160);
        pointer.Press(); // the knob jumps under the pointer
        pointer.Release();
        Frame();
        ExpectLine(At(bold_, 112), c.current, "the castle's tax");
        ExpectLine(At(bold_, 182), c.chosen, "the chosen tax");
        ExpectLine(At(bold_, 260), c.treasury_, "the treasury");
        // These two lines are checked for presence only, not for their wording.
        EXPECT_NE(At(normal_, 244), nullptr);
        EXPECT_NE(At(normal_, 310), nullptr);
        Click(CANCEL_X, CANCEL_Y);
    }
}

// A score keeps the row of its index, 17 pixels a row from y 32, so index 4 stands at 100 even
// though the rows before it are left out. A mark of -1 hides the name, and index 5 is past the
// fifth row. The player's own clan has a colour of its own.
TEST_F(SiegeTextTest, TheHudNamesTheFirstFiveClansWithAMarkAndTheMovieItsTitle) {
    ScopedValue<int> width{WinSizeX, 800};
    SiegeWindow::hud.hudOn = 1;
    SiegeWindow::scores[0] = {1, 600, 0, "Ironhold", NormalizeClanCode(OWN_CLAN), nullptr};
    SiegeWindow::scores[1] = {1, 250, 1, "Ashen Vale", 777, nullptr};
    SiegeWindow::scores[2] = {1, 200, -1, "No mark", 778, nullptr};
    SiegeWindow::scores[4] = {1, 100, 3, "Fifth", 779, nullptr};
    SiegeWindow::scores[5] = {1, 90, 4, "Sixth", 780, nullptr};
    SiegeWindow::movie.movieOpen = 1;
    std::strcpy(SiegeWindow::movie.movieTitle, "The castle falls");
    bold_.rows.clear();
    SiegeWindow::DrawText();
    const Line want[] = {
        {"Ironhold", 440, 32, 0x00C8C8},
        {"Ashen Vale", 440, 49, 0x0080C8},
        {"Fifth", 440, 100, 0x0080C8},
        {"The castle falls", 152, 80, 0xFFFFFF},
    };
    // The exact count is what shows that "No mark" and "Sixth" were not written.
    ASSERT_EQ(bold_.rows.size(), std::size(want));
    for (const Line& line : want)
        ExpectLine(At(bold_, line.y), line, line.text.c_str());
}

} // namespace
} // namespace siege_test
