// The help boxes: their text files split, filled and counted, the layout and scrolling, the
// openers and their refusals, the travel buttons and the ranking board.
#include "../platform/d3d9_fixture.h"
#include "box_fixture.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/item_flow.h"
#include "interface/quest_progress.h"
#include "messages/clan_event_messages.h"
#include "messages/item_messages.h"
#include "net/message_families.h"
#include "protocol/item_delivery.h"
#include "protocol/npc_services.h"
#include "protocol/item_use_messages.h"

#include "interface/guide_pet.h"
#include "items/inventory_window.h"
#include "support/test_paths.h"
#include "support/guards.h"
#include "support/recording_font.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace interface_test {
namespace {

using testing_support::ScopedGameDir;

// Lines of "line N" ended by CR LF.
std::string NumberedLines(int count) {
    // Each line is ended, the last one too, so no text is left after the final CR LF.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Gives each test its own game folder, so that a box reads only what the test wrote there, and a
// pointer whose moves and clicks run the interface's steps.
class HelpBoxTest : public BoxFixture {
  protected:
    ScopedGameDir game;
    // The boxes in play: the message boxes hear a click first, the help box after them.
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow"}};

    // Takes a bare file name and puts the file in the folder that Open reads from. A test that
    // skips this call gets an empty box, since a missing file does not stop a box from opening.
    void Write(const char* name, const std::string& text) {
        game.dir().write(std::string("help/") + name, text);
    }
    // Returns what OpenBox returns: 1 when the box opened, 0 when it was refused. The path has the
    // game's backslash while Write uses a slash, and both reach the same file.
    int Open(int type, const char* name, int rows = HELP_LAYOUT_ROWS) {
        const std::string file = std::string("help\\") + name;
        return HelpBoxWindow::OpenBox(type, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS, rows,
                                      HELP_BOX_COLOUR, file.c_str());
    }
    // The reference follows the live slot, which suits tests that watch a box change. Tests that
    // need the box's place after it has closed take a copy instead.
    static sHELP_BOX_SLOT& First() { return HelpBoxWindow::slots[0]; }
    // Moving the pointer also runs a step of the boxes, and that step is what updates the hover
    // and closes boxes by themselves.
    void StepAt(int x, int y) { pointer.MoveTo(x, y); }
    // The point inside a box's button.
    static int ButtonX(const sHELP_BOX_SLOT& s) { return s.buttonX + 30; }
    // The offsets of 30 and 10 are taken from the button's corner, so the point follows the box
    // wherever it opens.
    static int ButtonY(const sHELP_BOX_SLOT& s) { return s.buttonY + 10; }
};

TEST_F(HelpBoxTest, FilesSplitIntoBoundedLines) {
    // Room for four lines while the text has five: the count returned is 4 and "five" is dropped.
    // Row 3 takes the line of 300 characters, of which HELP_LINE_SIZE - 1 fit before the
    // terminator.
    char lines[4][HELP_LINE_SIZE];
    const std::string text = "one\r\ntwo\nthree\r\n" + std::string(300, 'x') + "\r\nfive";
    EXPECT_EQ(SplitHelpLines(text.data(), static_cast<int>(text.size()), lines, 4), 4);
    EXPECT_STREQ(lines[0], "one");
    EXPECT_STREQ(lines[1], "two");
    EXPECT_STREQ(lines[2], "three");
    EXPECT_EQ(std::string(lines[3]), std::string(HELP_LINE_SIZE - 1, 'x')) << "cut at the line's size";
    EXPECT_EQ(SplitHelpLines("", 0, lines, 4), 0);
}

TEST_F(HelpBoxTest, PercentSignsFillOnlyTheFirstPlace) {
    // The first %d or %s in a line is filled and everything after it stays as written. In "100%
    // sure, %d gold" the sign before the space is no mark and is passed over. In "%%d" the first
    // sign is copied and the "%d" after it is filled, giving "%250". The result is 1 only when a
    // mark was filled.
    struct Case {
        const char* line;
        int filled;
        const char* out;
    } cases[] = {
        {"Cost: %d gold", 1, "Cost: 250 gold"},
        {"100% sure, %d gold", 1, "100% sure, 250 gold"},
        {"%s to %d", 1, "Zorodive to %d"},
        {"%d and %d", 1, "250 and %d"},
        {"%%d", 1, "%250"},
        {"50%", 0, "50%"},
        {"%n%x%p%", 0, "%n%x%p%"},
        {"no marks", 0, "no marks"},
    };
    for (const Case& c : cases) {
        char out[HELP_LINE_SIZE];
        EXPECT_EQ(FillHelpLine(c.line, 250, "Zorodive", out, sizeof out), c.filled) << c.line;
        EXPECT_STREQ(out, c.out) << c.line;
    }
    // Six bytes hold "ab 12" and its terminator, so the number is cut in the middle and nothing is
    // written past the end.
    char tiny[6];
    FillHelpLine("ab %d cd", 123456, nullptr, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "ab 12");
}

TEST_F(HelpBoxTest, AFileWithStrayPercentSignsOpensWithItsFeeFilledAndTheRestLiteral) {
    // The fee stands in two separate lines. The limit of one mark holds for each line and not for
    // the whole file, so both of them are filled.
    Write("castle.sin", "Go to the castle\r\n%d gold, 10% off\r\n%s%n%x\r\n100%\r\nfee %d\r\n");
    info.level = 40;
    // Set by hand because the box is opened through OpenBox; the castle teleport's own opener
    // works this fee out from the level.
    HelpBoxState.travelFee = 20000;
    ASSERT_EQ(Open(HELP_BOX_CASTLE, "castle.sin"), 1);
    const sHELP_BOX_SLOT& s = First();
    EXPECT_STREQ(s.lines[1], "20000 gold, 10% off");
    EXPECT_STREQ(s.lines[2], "%n%x") << "a %s without a text is left empty";
    EXPECT_STREQ(s.lines[3], "100%");
    EXPECT_STREQ(s.lines[4], "fee 20000");
}

TEST_F(HelpBoxTest, TravelAndGateLinesTakeTheirFeesWithTheTax) {
    // A tax other than zero, so that a fee put in without it would show as a wrong number.
    CastleTax::percent = 10;
    char lines[8][HELP_LINE_SIZE] = {"a %d", "b %d", "c", "d %d", "e %d", "f %d", "g %d", "h %d"};
    FillHelpFees(HELP_BOX_TRAVEL, 0, lines, 8);
    // Takes the expected price from the shop's own function, so the test need not repeat how the
    // tax is rounded.
    const auto taxed = [](const char* head, int fee) {
        return std::string(head) + std::to_string(ShopWindow::PriceWithTax(fee));
    };
    EXPECT_EQ(lines[0], taxed("a ", 100));
    EXPECT_EQ(lines[1], taxed("b ", 100));
    EXPECT_EQ(lines[3], taxed("d ", 500));
    EXPECT_EQ(lines[4], taxed("e ", 1000));
    EXPECT_STREQ(lines[5], "f %d") << "only the first four";

    // This type uses the fee passed in, 77, where the travel box above was given 0 and used its
    // own list. The first line is left alone even though it has a mark.
    char fee[3][HELP_LINE_SIZE] = {"first %d", "second %d", "third %d"};
    FillHelpFees(HELP_BOX_FEE_TEXT, 77, fee, 3);
    EXPECT_STREQ(fee[0], "first %d");
    EXPECT_STREQ(fee[1], "second 77");
    EXPECT_STREQ(fee[2], "third 77");
}

TEST_F(HelpBoxTest, TrailingBlankLinesAreDroppedAndLongTextsScroll) {
    // lineCount is one more than the lines counted: 16 lines give 17 and an empty file gives 1.
    // The bar appears between 16 and 17 lines. In the fifth case four blank lines stand between
    // "a" and "b" but only three count, so the result is 6, the same as with three.
    struct Case {
        std::string text;
        int lineCount, scrollBar;
    } cases[] = {
        {NumberedLines(16), 17, 0},
        {NumberedLines(17), 18, 1},
        {NumberedLines(3) + "\r\n\r\n\r\n\r\n\r\n", 4, 0},
        {"a\r\n\r\n\r\n\r\nb\r\n", 6, 0},
        {"a\r\n\r\n\r\n\r\n\r\nb\r\n", 6, 0}, // a fourth blank line in a row does not count
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        // A box left from the case before would make the next Open refuse.
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        Write("t.sin", c.text);
        ASSERT_EQ(Open(HELP_BOX_TEXT, "t.sin"), 1);
        EXPECT_EQ(First().lineCount, c.lineCount) << c.text;
        EXPECT_EQ(First().scrollBar, c.scrollBar) << c.text;
    }
}

TEST_F(HelpBoxTest, OnlyTheFirst80LinesAreRead) {
    Write("long.sin", NumberedLines(120));
    ASSERT_EQ(Open(HELP_BOX_TEXT, "long.sin"), 1);
    // The last line kept has index 79. With 80 lines counted, lineCount is 81.
    EXPECT_STREQ(First().lines[79], "line 79");
    EXPECT_EQ(First().lineCount, 81);
}

TEST_F(HelpBoxTest, LayoutFollowsTheRows) {
    // The scroll bar starts 64 below the top in boxes of 11 rows or more and 53 below in smaller
    // ones, so the cases stand on both sides of that change.
    struct Case {
        int rows, scrollTop;
    } cases[] = {{12, 64}, {11, 64}, {10, 53}, {4, 53}};
    for (const Case& c : cases) {
        ClearHelpSlot(0);
        ASSERT_EQ(Open(HELP_BOX_TEXT, "none.sin", c.rows), 1);
        const sHELP_BOX_SLOT& s = First();
        EXPECT_EQ(s.thumbY, HELP_LAYOUT_Y + c.scrollTop) << c.rows;
        EXPECT_EQ(s.thumbMin, HELP_LAYOUT_Y + c.scrollTop + 7);
        // The thumb runs from 7 to 243 below the bar's start, a way of 236 pixels, which is the
        // divisor used when its place is turned into a line.
        EXPECT_EQ(s.thumbMax, HELP_LAYOUT_Y + c.scrollTop + 243);
        EXPECT_EQ(s.thumbX, HELP_LAYOUT_X + 32 * 9 + 38);
        // The frame is 32 * 9 + 64 = 352 pixels wide. Its middle, 176, less 76 puts the title 100
        // to the right of the box's left edge.
        EXPECT_EQ(s.titleX, HELP_LAYOUT_X + (32 * 9 + 64) / 2 - 76);
        EXPECT_EQ(s.buttonY, HELP_LAYOUT_Y + 32 * c.rows - 2);
        EXPECT_EQ(s.lineCount, 1) << "a missing file opens an empty box";
        ASSERT_NE(s.tiles[0][0], nullptr);
        EXPECT_EQ(s.tiles[0][0]->x, HELP_LAYOUT_X);
        // Index 9 is the right frame, one past the last of the nine columns, and rows - 1 is the
        // bottom one, so this tile is the lower right corner.
        ASSERT_NE(s.tiles[9][c.rows - 1], nullptr);
        EXPECT_EQ(s.tiles[9][c.rows - 1]->y, HELP_LAYOUT_Y + 32 * c.rows - 32);
    }
    ClearHelpSlot(0);
    // A size outside the grid is brought to its limits: 500 columns to the last one the tile array
    // can hold and -3 rows to 2. No file name is needed either.
    HelpBoxWindow::OpenBox(HELP_BOX_TEXT, 0, 0, 500, -3, HELP_BOX_COLOUR, nullptr);
    EXPECT_EQ(First().columns, HELP_BOX_CELLS - 1) << "the size stays within the tile grid";
    EXPECT_EQ(First().rows, 2);
}

TEST_F(HelpBoxTest, ScrollingMovesTheThumbWithinItsLimitsAndTheFirstLineFollows) {
    Write("long.sin", NumberedLines(30));
    // Without an open box the call changes nothing and returns 0.
    ASSERT_EQ(HelpBoxWindow::Scroll(5), 0) << "nothing to scroll";
    ASSERT_EQ(Open(HELP_BOX_TEXT, "long.sin"), 1);
    sHELP_BOX_SLOT& s = First();
    EXPECT_EQ(HelpFirstVisibleLine(s), 0);
    // The thumb starts 7 pixels above its upper limit, so even a scroll upwards ends at thumbMin.
    EXPECT_EQ(HelpBoxWindow::Scroll(-50), 1);
    EXPECT_EQ(s.thumbY, s.thumbMin);
    EXPECT_EQ(HelpBoxWindow::Scroll(1000), 1);
    EXPECT_EQ(s.thumbY, s.thumbMax);
    // At the bottom: (thumb - top - 39) / 236 of the lines past the visible ones, less 7 for a
    // long text.
    const int visible = (s.rows - 2) * 32 / 15;
    // In a box of 10 rows the bar starts at 53, so thumbMax is 296 below the top: 296 - 39 = 257,
    // and 257 / 236 is cut to 108 percent. The result may exceed 100, so it must not be taken for
    // a plain share of the way.
    const int percent = static_cast<int>(static_cast<double>(s.thumbMax - s.y - 39) / 236 * 100);
    // The 30 lines give a lineCount of 31. For 10 rows visible is 17, so 108 * (31 - 16) / 100 =
    // 16, and less 7 the first line is 9.
    EXPECT_EQ(HelpFirstVisibleLine(s), percent * (s.lineCount - (visible - 1)) / 100 - 7);

    HelpBoxWindow::Scroll(-1000);
    // Page Down moves the thumb by 30 pixels, counted from the upper limit it was just put at.
    KeyDownTable[VK_NEXT] = 1;
    HelpBoxWindow::KeyDown();
    KeyDownTable[VK_NEXT] = 0;
    // Runs after the key is let go, so that the next key press is taken as a new one.
    RefreshKeyLatches();
    EXPECT_EQ(s.thumbY, s.thumbMin + 30);
    // Setting the flag is enough to stop the keys, with no real message box needed.
    MessageBoxWindow::boxOpen = 1;
    KeyDownTable[VK_DOWN] = 1;
    HelpBoxWindow::KeyDown();
    KeyDownTable[VK_DOWN] = 0;
    EXPECT_EQ(s.thumbY, s.thumbMin + 30) << "no scrolling under an open message box";
}

TEST_F(HelpBoxTest, DraggingTheThumbFollowsTheMouse) {
    Write("long.sin", NumberedLines(30));
    ASSERT_EQ(Open(HELP_BOX_TEXT, "long.sin"), 1);
    sHELP_BOX_SLOT& s = First();
    pointer.MoveTo(s.thumbX, s.thumbY);
    pointer.Press();
    // The drag starts only by pressing on the thumb; from then on each move of the pointer sets
    // its height.
    EXPECT_EQ(s.dragging, 1);
    pointer.MoveTo(s.thumbX, s.thumbMin + 100);
    EXPECT_EQ(s.thumbY, s.thumbMin + 100);
    pointer.MoveTo(s.thumbX, s.thumbMax + 50);
    // Past the limit by this much the thumb stays at its last place and is not pushed to thumbMax.
    EXPECT_EQ(s.thumbY, s.thumbMin + 100) << "too far below the bar: not followed";
    pointer.Release();
    EXPECT_EQ(s.dragging, 0);
}

TEST_F(HelpBoxTest, OpeningIsRefusedOverAnotherBoxButListsAreReplaced) {
    ASSERT_EQ(Open(HELP_BOX_TEXT, "a.sin"), 1);
    EXPECT_EQ(Open(HELP_BOX_TEXT, "b.sin"), 0);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_TEXT);

    ClearHelpSlot(0);
    // The repeat-quest list is one of the types that give way to a new box, where the text box
    // above refused.
    ASSERT_EQ(Open(HELP_BOX_REPEAT, "a.sin"), 1);
    EXPECT_EQ(Open(HELP_BOX_TEXT, "b.sin"), 1);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_TEXT) << "the repeat-quest list is replaced";
    EXPECT_TRUE(HelpBoxWindow::IsOpen());

    ClearHelpSlot(0);
    WarpGateWindowOpen = 1;
    // The box notes the gate selected when it opens as warpGateId. A later opening compares the
    // two and is refused only while they are equal.
    SelectedWarpGate = 2;
    ASSERT_EQ(Open(HELP_BOX_WARP_GATE, "gate.sin"), 1);
    EXPECT_EQ(Open(HELP_BOX_WARP_GATE, "gate.sin"), 0) << "the gate shown is the gate selected";
    SelectedWarpGate = 3;
    EXPECT_EQ(Open(HELP_BOX_WARP_GATE, "gate.sin"), 1);
    EXPECT_EQ(First().warpGateId, 3) << "another gate's text replaces it";
    SelectedWarpGate = 0; // the selection ended: the premium list takes the gate's place
    EXPECT_EQ(Open(HELP_BOX_PREMIUM, "list.sin"), 1);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_PREMIUM);
}

TEST_F(HelpBoxTest, BoxesCloseByThemselvesWhenWhatTheyBelongToEnds) {
    HelpBoxState.linkedHelp = 1;
    ASSERT_EQ(Open(HELP_BOX_NOTICE, "n.sin"), 1);
    StepAt(0, 0);
    EXPECT_EQ(First().type, HELP_BOX_NOTICE);
    // Opening the confirm box and answering it ends what the notice belongs to. The notice itself
    // goes only in the step that follows, which is why StepAt is called before the check.
    MessageBoxWindow::OpenConfirmBox(7, "");
    MessageBoxWindow::OnConfirmYes(7);
    StepAt(0, 0);
    EXPECT_FALSE(HelpBoxWindow::IsOpen()) << "the notice goes with its confirm box";

    WarpGateWindowOpen = 1;
    ASSERT_EQ(Open(HELP_BOX_WARP_GATE, "g.sin"), 1);
    // Clearing the flag closes nothing by itself; the box notices it in its next step.
    WarpGateWindowOpen = 0;
    StepAt(0, 0);
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
}

TEST_F(HelpBoxTest, TheTravelMasterOffersItsFourthPlaceFromLevel55) {
    // 54 and 55 are the levels on either side of the limit, so the fourth line must be dead for
    // the first and alive for the second.
    for (int level : {54, 55}) {
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        info.level = level;
        ASSERT_EQ(HelpBoxWindow::OpenTravelMaster(), 1);
        EXPECT_EQ(HelpBoxState.linkedHelp, 1);
        const sHELP_BOX_SLOT& s = First();
        // The destinations start 230 below the top and are 13 pixels high, with 6 reaching the
        // middle of one: the fourth lies at 230 + 39 + 6 = 275 and the first at 236.
        StepAt(s.x + 40, s.y + 230 + 13 * 3 + 6);
        EXPECT_EQ(HelpBoxState.travelSelection, level < 55 ? 0 : 4) << level;
        StepAt(s.x + 40, s.y + 230 + 6);
        EXPECT_EQ(HelpBoxState.travelSelection, 1);
    }
}

// The hovered destination, tower or castle line of a travel box.
struct TravelCase {
    const char* what;
    int (*open)();
    int lineY; // below the box's top
    // Index in ConfirmBoxes of the box that a click on this line opens.
    int confirm;
};
// One row for each kind of travel box, shared by the tests below, so the line and the button are
// tried on all three.
const TravelCase TravelCases[] = {
    {"travel master, fourth place", HelpBoxWindow::OpenTravelMaster, 230 + 13 * 3 + 6, 29},
    {"tower", HelpBoxWindow::OpenTowerTeleport, 276, 52},
    {"castle", HelpBoxWindow::OpenCastleTeleport, 275, 35},
};

TEST_F(HelpBoxTest, AClickOnTheHoveredTravelLineOpensItsConfirmBox) {
    for (const TravelCase& c : TravelCases) {
        // Without this the confirm box of the row before would still be open when the next box is
        // tried.
        ResetMessageBoxTables();
        Player(60, 1000000);
        ASSERT_EQ(c.open(), 1) << c.what;
        // A copy, because the click closes the box and its slot no longer serves for reading a
        // place.
        const sHELP_BOX_SLOT s = First();
        pointer.Click(s.x + 40, s.y + c.lineY);
        EXPECT_EQ(ConfirmBoxes[c.confirm].open, 1) << c.what;
        EXPECT_FALSE(HelpBoxWindow::IsOpen()) << c.what << ": the box gives way to its confirm box";
    }
}

TEST_F(HelpBoxTest, TheTravelButtonClosesTheBoxWithoutTravelling) {
    for (const TravelCase& c : TravelCases) {
        ResetMessageBoxTables();
        Player(60, 1000000);
        ASSERT_EQ(c.open(), 1) << c.what;
        const sHELP_BOX_SLOT s = First();
        // Leaves a selection behind on purpose: the button must close the box without acting on it
        // and must set it back to 0.
        pointer.MoveTo(s.x + 40, s.y + c.lineY); // the line lit on the way to the button
        pointer.Click(ButtonX(s), ButtonY(s));
        EXPECT_EQ(ConfirmBoxes[c.confirm].open, 0) << c.what;
        EXPECT_EQ(MessageBoxWindow::boxOpen, 0) << c.what;
        EXPECT_FALSE(HelpBoxWindow::IsOpen()) << c.what;
        EXPECT_EQ(HelpBoxState.travelSelection, 0) << c.what;
    }
}

TEST_F(HelpBoxTest, ATravelThatCannotBePaidKeepsTheBox) {
    info.level = 60;
    // One short of the 1000 that the fourth place costs.
    info.money = 999;
    ASSERT_EQ(HelpBoxWindow::OpenTravelMaster(), 1);
    const sHELP_BOX_SLOT s = First();
    pointer.Click(s.x + 40, s.y + 230 + 13 * 3 + 6);
    // Row 3 is the message that the gold is short. It does not stop the second click below from
    // reaching the help box.
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(ConfirmBoxes[29].open, 0);
    EXPECT_EQ(First().type, HELP_BOX_TRAVEL) << "kept when the fee cannot be paid";

    info.money = 1000;
    pointer.Click(s.x + 40, s.y + 230 + 13 * 3 + 6);
    EXPECT_EQ(ConfirmBoxes[29].open, 1);
    EXPECT_EQ(HelpBoxState.travelChoice, 4);
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
}

TEST_F(HelpBoxTest, TheCastleTeleportChargesByLevel) {
    info.level = 30;
    // One short of the fee for level 30, so the first click shows the shortage and one more gold
    // is enough for the second.
    info.money = 14999;
    ASSERT_EQ(HelpBoxWindow::OpenCastleTeleport(), 1);
    EXPECT_EQ(HelpBoxState.travelFee, 15000);
    const sHELP_BOX_SLOT s = First();
    StepAt(s.x + 40, s.y + 275);
    EXPECT_EQ(HelpBoxState.castleHover, 1);
    pointer.Click(s.x + 40, s.y + 275);
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(First().type, HELP_BOX_CASTLE);
    info.money = 15000;
    pointer.Click(s.x + 40, s.y + 275);
    ASSERT_EQ(ConfirmBoxes[35].open, 1);
    const sCONFIRM_BOX& box = ConfirmBoxes[35];
    // The gold is taken by this Yes and not by the click on the castle line, which only opened the
    // confirm box.
    pointer.Click(box.x + 50, box.y + 100); // Yes
    EXPECT_EQ(ConfirmBoxes[35].open, 0);
    EXPECT_EQ(info.money, 0);
    // The fixture's log notes the field of a warp, which shows that the Yes led to the castle's.
    EXPECT_EQ(WarpLog.lastField, 33);
}

// Mend: gold spent between the castle line's click and the Yes warps no one for nothing.
TEST_F(HelpBoxTest, TheCastleTravelWithTheGoldSpentMeanwhileShowsTheShortage) {
    info.level = 30;
    info.money = 15000;
    // Cleared so that warps counts only what this test causes.
    WarpLog = {};
    ASSERT_EQ(HelpBoxWindow::OpenCastleTeleport(), 1);
    const sHELP_BOX_SLOT s = First();
    pointer.Click(s.x + 40, s.y + 275);
    ASSERT_EQ(ConfirmBoxes[35].open, 1);
    // The fee was there when the confirm box opened and is now one short, so the check has to be
    // made again at the Yes.
    info.money = 14999;
    const sCONFIRM_BOX& box = ConfirmBoxes[35];
    pointer.Click(box.x + 50, box.y + 100); // Yes
    EXPECT_EQ(ConfirmBoxes[35].open, 0);
    EXPECT_EQ(info.money, 14999);
    EXPECT_EQ(WarpLog.warps, 0);
    EXPECT_EQ(MessageRows[3].open, 1);
}

// Mend: the siege's result is a box of the castle teleport's type with no fee; a click on its castle
// line and Yes warped the player for nothing. It lights no line and opens no confirm box, and the
// castle teleport opened after it offers its travel again.
TEST_F(HelpBoxTest, TheSiegeResultWarpsNoOne) {
    info.level = 30;
    info.money = 5000;
    WarpLog = {};
    ASSERT_EQ(SiegeWindow::ShowSiegeResult(), 1);
    // The type is the castle teleport's, so the type alone cannot tell whether a click may travel.
    ASSERT_EQ(First().type, HELP_BOX_CASTLE);
    const sHELP_BOX_SLOT s = First();
    // The same place as the castle line in the teleport box. Hover, confirm box, gold and warps
    // are all checked, since each could change on its own.
    pointer.Click(s.x + 40, s.y + 275);
    EXPECT_EQ(HelpBoxState.castleHover, 0);
    EXPECT_EQ(ConfirmBoxes[35].open, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
    EXPECT_EQ(info.money, 5000);
    EXPECT_EQ(WarpLog.warps, 0);
    pointer.Click(ButtonX(s), ButtonY(s));
    EXPECT_FALSE(HelpBoxWindow::IsOpen());

    info.money = 15000;
    ASSERT_EQ(HelpBoxWindow::OpenCastleTeleport(), 1);
    // The place still comes from the copy of the siege result's box; it holds here because both
    // boxes open at the same spot.
    pointer.Click(s.x + 40, s.y + 275);
    EXPECT_EQ(ConfirmBoxes[35].open, 1);
}

TEST_F(HelpBoxTest, TheButtonIsDrawnLitWhileThePointerIsOnIt) {
    d3d9test::TestDevice device{128, 128, false};
    // The two textures are told apart by their pointers when the draw calls are read, so their
    // colours play no part in the checks.
    IDirect3DTexture9* plain = device.Texture(32, 16, std::vector<uint32_t>(32 * 16, 0xFF808080));
    IDirect3DTexture9* lit = device.Texture(32, 16, std::vector<uint32_t>(32 * 16, 0xFFFFFF00));
    testing_support::ScopedValue<IDirect3DDevice9*> keepDevice{lpD3DDevice, device.dev};
    // The box takes its button's pictures from this table, so the test's own textures stand in it
    // until the scope ends.
    testing_support::ScopedValue<IDirect3DTexture9*> keepPlain{MessageBoxTextures[MB_TEX_OK], plain};
    testing_support::ScopedValue<IDirect3DTexture9*> keepLit{MessageBoxTextures[MB_TEX_OK_HI], lit};
    WinSizeX = WinSizeY = 128;
    DrawOffsetFlags = 0;
    ASSERT_EQ(HelpBoxWindow::OpenBox(HELP_BOX_TEXT, 0, 0, 2, 2, HELP_BOX_COLOUR, nullptr), 1);
    const sHELP_BOX_SLOT s = First();
    const auto drawnWith = [&](IDirect3DTexture9* texture) {
        // Records a single Draw and counts the calls that used the texture. The records are read
        // before recording is switched off again.
        plat::D3D9SetRecording(device.dev, true);
        HelpBoxWindow::Draw();
        int n = 0;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev))
            n += r.texture[0] == texture;
        plat::D3D9SetRecording(device.dev, false);
        return n;
    };
    pointer.MoveTo(100, 10);
    EXPECT_EQ(drawnWith(plain), 1);
    EXPECT_EQ(drawnWith(lit), 0) << "not hovered";
    pointer.MoveTo(ButtonX(s), ButtonY(s));
    // The plain button is still drawn while the pointer is on it and the lit one comes in
    // addition, so both counts are 1.
    EXPECT_EQ(drawnWith(plain), 1);
    EXPECT_EQ(drawnWith(lit), 1) << "hovered";
    // The test made both textures and lets them go after its last draw.
    plain->Release();
    lit->Release();
}

// The survey's answer button stands at x 150 on the button's row, lit under the pointer.
TEST_F(HelpBoxTest, TheSurveysAnswerButtonIsDrawnLitWhileThePointerIsOnIt) {
    d3d9test::TestDevice device{800, 600, false};
    IDirect3DTexture9* plain = device.Texture(32, 16, std::vector<uint32_t>(32 * 16, 0xFF808080));
    IDirect3DTexture9* lit = device.Texture(32, 16, std::vector<uint32_t>(32 * 16, 0xFFFFFF00));
    testing_support::ScopedValue<IDirect3DDevice9*> keepDevice{lpD3DDevice, device.dev};
    testing_support::ScopedValue<IDirect3DTexture9*> keepPlain{MessageBoxTextures[MB_TEX_OK], plain};
    testing_support::ScopedValue<IDirect3DTexture9*> keepLit{MessageBoxTextures[MB_TEX_OK_HI], lit};
    testing_support::ScopedValue<int> winX{WinSizeX, 800}, winY{WinSizeY, 600};
    DrawOffsetFlags = 0;
    Write("survey.sin", NumberedLines(3));
    ASSERT_EQ(Open(HELP_BOX_SURVEY, "survey.sin"), 1);
    const sHELP_BOX_SLOT s = First();
    // The quads of a texture, by their top-left corners.
    const auto drawnAt = [&](IDirect3DTexture9* texture) {
        // Like the count in the test above, but it gives places, because here two buttons share
        // one texture and only their corners tell them apart.
        plat::D3D9SetRecording(device.dev, true);
        HelpBoxWindow::Draw();
        std::vector<std::pair<int, int>> at;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            // Passes over calls with another texture and those with too few bytes for even one
            // vertex, which the copy below needs.
            if (r.texture[0] != texture || r.vertices.size() < sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v;
            // The record holds plain bytes, so the first vertex is copied out and not read through
            // a cast pointer.
            std::memcpy(&v, r.vertices.data(), sizeof v);
            at.emplace_back(static_cast<int>(v.x), static_cast<int>(v.y));
        }
        plat::D3D9SetRecording(device.dev, false);
        return at;
    };
    // Both pictures stand 18 to the right of and 7 below their button's corner: the answer button
    // at 150 gives 168, and the box's own starts from buttonX.
    const std::pair<int, int> answer{168, s.buttonY + 7}, button{s.buttonX + 18, s.buttonY + 7};
    pointer.MoveTo(700, 20);
    std::vector<std::pair<int, int>> plainAt = drawnAt(plain);
    EXPECT_NE(std::find(plainAt.begin(), plainAt.end(), answer), plainAt.end()) << "the answer button";
    EXPECT_NE(std::find(plainAt.begin(), plainAt.end(), button), plainAt.end()) << "the box's own button";
    EXPECT_TRUE(drawnAt(lit).empty());
    // Inside the answer button but off the box's own, so exactly one lit picture may appear.
    pointer.MoveTo(180, s.buttonY + 15);
    const std::vector<std::pair<int, int>> litAt = drawnAt(lit);
    ASSERT_EQ(litAt.size(), 1u) << "hovered";
    EXPECT_EQ(litAt[0], answer);
    plain->Release();
    lit->Release();
}

// The texts a box draws, with the fonts that keep what they were asked.
class HelpBoxTextTest : public HelpBoxTest {
  protected:
    testing_support::TextRecordingFont normal, bold;
    // Declared after the fonts and so destroyed before them: the table has its old pointers back
    // by the time the recording fonts are gone.
    testing_support::ScopedValue<ID3DXFont*> keepNormal{InterfaceFonts[INTERFACE_FONT_NORMAL], &normal};
    testing_support::ScopedValue<ID3DXFont*> keepBold{InterfaceFonts[INTERFACE_FONT_BOLD], &bold};
    // The interface's text colours, as the text helper turns (red, green, blue) into the drawn one.
    static D3DCOLOR Drawn(int r, int g, int b) {
        // Scales by 255 / 256 and rounds: 171 becomes 170, 255 becomes 254 and 128 stays 128.
        // Comparing with the raw values would fail.
        auto c = [](int v) { return static_cast<int>(v / 256.0 * 255.0 + 0.5); };
        return D3DCOLOR_ARGB(255, c(r), c(g), c(b));
    }
    void SetUp() override {
        HelpBoxTest::SetUp();
        // Kept before it is changed, and after the base SetUp, so that the old value comes back at
        // the end.
        saved.Keep(DrawOffsetFlags);
        DrawOffsetFlags = 0;
    }
};

TEST_F(HelpBoxTextTest, TheTravelMastersLinesAreDrawnInRowsWithTheHoveredAndClosedPlacesColoured) {
    info.level = 30;
    game.dir().write("image/dovarada/help/teleport.sin", NumberedLines(20));
    ASSERT_EQ(HelpBoxWindow::OpenTravelMaster(), 1);
    const sHELP_BOX_SLOT s = First();
    // The second destination starts at 230 + 13 = 243 below the top.
    pointer.MoveTo(s.x + 40, s.y + 243 + 5); // the second destination
    ASSERT_EQ(HelpBoxState.travelSelection, 2);
    HelpBoxWindow::DrawText();
    const int visible = (s.rows - 2) * 32 / 15;
    // One line fewer than fits by height is drawn, so the 20 lines of the file do not all appear.
    ASSERT_EQ(normal.rows.size(), static_cast<size_t>(visible - 1));
    for (int k = 0; k + 1 < visible; ++k) {
        const auto& row = normal.rows[static_cast<size_t>(k)];
        EXPECT_EQ(row.text, "line " + std::to_string(k));
        EXPECT_EQ(row.x, s.x + 30) << k;
        EXPECT_EQ(row.y, s.y + 66 + 15 * k) << k;
        const D3DCOLOR want = k == 12   ? Drawn(255, 171, 45)
                              : k == 14 ? Drawn(128, 128, 128)
                                        : Drawn(255, 255, 255);
        EXPECT_EQ(row.colour, want) << "line " << k;
    }
    ASSERT_EQ(bold.rows.size(), 1u);
    EXPECT_EQ(bold.rows[0].text, " N H I \xc3\x8a\xcc\xa3 M  V U\xcc\xa3 ");
    EXPECT_EQ(bold.rows[0].x, s.titleX + 35);
    EXPECT_EQ(bold.rows[0].y, s.titleY + 9);
    EXPECT_EQ(bold.rows[0].colour, Drawn(255, 255, 240));

    // From level 55 the fourth place is no longer grey.
    info.level = 55;
    normal.rows.clear();
    HelpBoxWindow::DrawText();
    ASSERT_GT(normal.rows.size(), 14u);
    EXPECT_EQ(normal.rows[14].colour, Drawn(255, 255, 255));
}

TEST_F(HelpBoxTextTest, TheRankingBoardDrawsEachRowsRankNameScoreAndValue) {
    sRANKING_ENTRY entries[10] = {};
    for (int i = 0; i < 10; ++i) {
        std::snprintf(entries[i].name, sizeof entries[i].name, "%s", i == 0 ? "Ann" : "Bobby");
        entries[i].score = 1000 - i; // already highest first
        entries[i].second = 7;
    }
    ASSERT_EQ(HelpBoxWindow::OpenRankingBoard(entries, 10, 0), 1);
    const sHELP_BOX_SLOT s = First();
    HelpBoxWindow::DrawText();
    // Searches by text and height together, because the same text stands in several rows: "7" is
    // in all ten of them.
    const auto find = [](const std::vector<testing_support::TextRecordingFont::Row>& rows,
                         const std::string& text, int y) -> const testing_support::TextRecordingFont::Row* {
        for (const auto& r : rows)
            if (r.text == text && r.y == y) return &r;
        return nullptr;
    };
    const int y0 = s.y + 64;
    const auto* rank1 = find(bold.rows, "1", y0);
    ASSERT_NE(rank1, nullptr);
    EXPECT_EQ(rank1->x, s.x + 25);
    EXPECT_EQ(rank1->colour, Drawn(255, 200, 100));
    // Rows are 24 pixels apart, so the tenth lies at 64 + 9 * 24 = 280. Its two digits start 5
    // pixels further left than a single one.
    const auto* rank10 = find(bold.rows, "10", s.y + 280);
    ASSERT_NE(rank10, nullptr) << "the tenth rank has its own place";
    EXPECT_EQ(rank10->x, s.x + 20);
    const auto* name = find(normal.rows, "Ann", y0);
    ASSERT_NE(name, nullptr);
    // Names are centred by their length at 3 pixels a character: "Ann" starts at 3 * 44 = 132, and
    // a name of five letters would start at 126.
    EXPECT_EQ(name->x, s.x + 3 * (47 - 3));
    EXPECT_EQ(name->colour, Drawn(222, 231, 255));
    const auto* score = find(normal.rows, "1000", y0);
    ASSERT_NE(score, nullptr);
    // Numbers are centred the same way: the four digits of 1000 move the start 12 pixels left of
    // 238, and the single digit of the last column moves it 3 left of 308.
    EXPECT_EQ(score->x, s.x + 238 - 3 * 4);
    EXPECT_EQ(score->colour, Drawn(128, 255, 128));
    const auto* second = find(normal.rows, "7", y0 + 24);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, s.x + 308 - 3);
    EXPECT_EQ(second->colour, Drawn(110, 165, 250));
    EXPECT_EQ(find(bold.rows, " N H I \xc3\x8a\xcc\xa3 M  V U\xcc\xa3 ", s.titleY + 9), nullptr)
        << "no title";
}

TEST_F(HelpBoxTest, TheHelpTextOpensAndItsButtonCloses) {
    game.dir().write("image/dovarada/help/help.sin", "Welcome\r\n");
    ASSERT_EQ(HelpBoxWindow::OpenHelp(), 1);
    const sHELP_BOX_SLOT s = First();
    EXPECT_EQ(s.type, HELP_BOX_HELP);
    EXPECT_EQ(s.x, 208);
    EXPECT_EQ(s.colour, HELP_TEXT_COLOUR);
    EXPECT_STREQ(s.lines[0], "Welcome");
    EXPECT_EQ(HelpBoxState.dialogId, HELP_DIALOG_HELP);
    pointer.Click(ButtonX(s), ButtonY(s));
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
    // The id is set while the box is open, so closing by the button has to clear it too.
    EXPECT_EQ(HelpBoxState.dialogId, 0);
}

// The sample's help names the keys a player presses for the bag and the status panel: pressed,
// each opens the window the help says it does.
TEST_F(HelpBoxTest, TheSampleHelpNamesTheKeysThatOpenTheBagAndTheStatus) {
    testing_support::ScopedValue<int32_t> bag{InventoryWindow::isOpen, 0},
        status{CharStatusWindow::isOpen, 0};
    testing_support::ScopedValue<sGUIDE_PET_STATE> pet{GuidePetState};
    testing_support::ScopedValue<sINVENTORY_WINDOW_STATE> inventory{InventoryWindowState};
    const std::string sample = std::string(GAME_DATA_DIR) + "/image/dovarada/help/help.sin";
    // copy_file does not make missing folders, so the path has to exist first.
    std::filesystem::create_directories(game.dir().file("image/dovarada/help"));
    std::filesystem::copy_file(sample, game.dir().file("image/dovarada/help/help.sin"));
    ASSERT_EQ(HelpBoxWindow::OpenHelp(), 1);
    const sHELP_BOX_SLOT s = First();
    char bagKey = 0, statusKey = 0;
    // Stops at the first line that gives both keys. A line that matches only in part may already
    // have set bagKey, so both are cleared again whenever the count is not 2.
    for (int i = 0; i < s.lineCount && !bagKey; ++i)
        if (std::sscanf(s.lines[i], "Items: press %c for the bag, %c for your status", &bagKey, &statusKey) !=
            2)
            bagKey = statusKey = 0;
    ASSERT_NE(bagKey, 0) << "the help says which key opens the bag";
    pointer.Click(ButtonX(s), ButtonY(s));
    // Puts the key down, runs one window's handler and lets the key go. The latches are refreshed
    // so that the next press counts as new.
    const auto press = [](char key, int (*keyDown)()) {
        KeyDownTable[static_cast<unsigned char>(key)] = 1;
        keyDown();
        KeyDownTable[static_cast<unsigned char>(key)] = 0;
        RefreshKeyLatches();
    };
    press(bagKey, [] { return InventoryWindow::KeyDown(); });
    EXPECT_EQ(InventoryWindow::isOpen, 1) << "the key the help names for the bag: " << bagKey;
    // Closed again so that the status key is tried with no window open, as the bag key was.
    InventoryWindow::isOpen = 0;
    press(statusKey, CharStatusWindow::KeyDown);
    EXPECT_EQ(CharStatusWindow::isOpen, 1) << "the key the help names for the status: " << statusKey;
}

// Every line of the sample's help stands inside the box, left of its right frame, at the six
// pixels a character the interface's 14-pixel font takes.
TEST_F(HelpBoxTest, TheSampleHelpsLinesStayInsideTheBox) {
    const std::string sample = std::string(GAME_DATA_DIR) + "/image/dovarada/help/help.sin";
    std::filesystem::create_directories(game.dir().file("image/dovarada/help"));
    std::filesystem::copy_file(sample, game.dir().file("image/dovarada/help/help.sin"));
    ASSERT_EQ(HelpBoxWindow::OpenHelp(), 1);
    const sHELP_BOX_SLOT s = First();
    // Text is drawn from 30 to the right of the box's edge. In a box of 9 columns the frame stands
    // at 304, which leaves 274 pixels or 45 characters.
    const int textLeft = s.x + 30, frameRight = s.x + 32 * s.columns + 16;
    // A missing file would give lineCount 1 and let the loop below pass without testing anything.
    ASSERT_GT(s.lineCount, 10);
    // strlen counts bytes, so a letter of several bytes counts as more than one and the check can
    // only become stricter.
    for (int i = 0; i < s.lineCount; ++i)
        EXPECT_LE(textLeft + 6 * static_cast<int>(std::strlen(s.lines[i])), frameRight) << s.lines[i];
}

TEST_F(HelpBoxTest, QuestDialogButtonsRunTheirStep) {
    // The box type alone decides what the button does: this one opens a quest's confirm box where
    // a plain text box would only close.
    ASSERT_EQ(Open(13, "q.sin"), 1);
    const sHELP_BOX_SLOT s = First();
    pointer.Click(ButtonX(s), ButtonY(s));
    EXPECT_EQ(ConfirmBoxes[25].open, 1) << "quest 8 not started: its start box";
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
}

TEST_F(HelpBoxTest, TheSecondLevel90QuestsMonsterFillsItsMarkedLines) {
    // A line is filled only when the quest is under way and the line holds the $$ mark; a %s alone
    // is not enough. The target picks which monster's name goes in, and the "100%" in the second
    // case must stay as it is.
    struct Case {
        int questId, target;
        const char* line;
        int written;
        const char* out;
    } cases[] = {
        {13, 2, "Hunt $$%s$$ now", 1, "Hunt Thiết khủng long  now"},
        {13, 1, "100% of %s$$", 1, "100% of Địa ấn vương "},
        {13, 2, "no marks %s", 0, ""},
        {0, 2, "Hunt $$%s", 0, ""},
    };
    for (const Case& c : cases) {
        // The place in the table is always that of quest 13. Only the id stored there changes, and
        // with 0 the quest counts as not running.
        LevelQuests[13 - LEVEL_QUEST_FIRST] = {c.questId, 0, c.target, 2, 0, 0, 0, 0};
        char out[256] = "";
        EXPECT_EQ(FillQuestMonsterLine(c.line, out, sizeof out), c.written) << c.line;
        // When nothing was written the buffer is no result, so it is not compared.
        if (c.written) {
            EXPECT_STREQ(out, c.out) << c.line;
        }
    }
}

// The server's survey request opens the survey of its kind, which records the answers and thanks for
// them.
TEST_F(HelpBoxTest, SurveysRecordAnswersAndThankForThem) {
    game.dir().write("image/dovarada/help/research1.sin",
                     "Survey\r\nDo you like it?\r\n>1) yes\r\n>2) no\r\n");
    // Sends the request through the message handler, so the refusals are tested on the way a real
    // one takes.
    auto request = [](int kind, int answered) {
        const sSURVEY_REQUEST m = MakeSurveyRequest(kind, answered);
        RecvClanEventMessage(nullptr, &m, SURVEY_REQUEST_SIZE);
    };
    request(1, 1);
    EXPECT_EQ(MessageRows[61].open, 1) << "answered before";
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
    request(4, 0);
    EXPECT_FALSE(HelpBoxWindow::IsOpen()) << "no survey of that kind";
    request(1, 0);
    ASSERT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_SURVEY);
    EXPECT_EQ(HelpBoxState.surveyKind, 1);
    EXPECT_STREQ(First().lines[1], "Do you like it?");
    const sHELP_BOX_SLOT s = First();
    // The answers start 70 below the top and are 13 pixels high, so the middle of the second lies
    // at 70 + 26 + 6 = 102.
    StepAt(s.x + 40, s.y + 70 + 13 * 2 + 6);
    EXPECT_EQ(HelpBoxState.surveyHover, 2);
    // The click records the answer in the first place of the list and leaves the survey open; the
    // answer button has yet to be pressed.
    pointer.Click(s.x + 40, s.y + 70 + 13 * 2 + 6);
    EXPECT_EQ(HelpBoxState.surveyAnswers[0], 2);
    // The answer button's x is measured from the screen and not from the box, so 150 is used
    // without s.x.
    pointer.Click(150 + 30, s.buttonY + 10);
    EXPECT_EQ(MessageRows[62].open, 1);
    EXPECT_FALSE(HelpBoxWindow::IsOpen());
}

TEST_F(HelpBoxTest, TheRankingBoardSortsBoundsAndSitsLeftOrRight) {
    sRANKING_ENTRY entries[3] = {};
    const char* names[3] = {"Ana", "Borin", nullptr};
    const int scores[3] = {10, 50, -5};
    // The values become -1, 0 and 1. Sorting by score gives 50, 10 and -5, so the first entry
    // moves to second place, and its value of -1 and the last score of -5 both show as 0.
    for (int i = 0; i < 3; ++i) {
        if (names[i])
            std::memcpy(entries[i].name, names[i], std::strlen(names[i]) + 1);
        else
            std::memset(entries[i].name, 'z', sizeof entries[i].name); // no terminator before the value
        entries[i].value = i - 1;
        entries[i].score = scores[i];
        entries[i].second = 7;
    }
    ASSERT_EQ(HelpBoxWindow::OpenRankingBoard(entries, 3, 0), 1);
    const sHELP_BOX_STATE& h = HelpBoxState;
    EXPECT_STREQ(h.ranking[0].name, "Borin");
    EXPECT_EQ(h.ranking[0].score, 50);
    EXPECT_STREQ(h.ranking[1].name, "Ana");
    EXPECT_EQ(h.ranking[1].value, 0) << "negative values show as 0";
    // The name fills its whole field, so it has to be cut at 32 characters and must not run on
    // into the value behind it.
    EXPECT_EQ(std::string(h.ranking[2].name), std::string(32, 'z'));
    EXPECT_EQ(h.ranking[2].score, 0);
    EXPECT_EQ(h.ranking[3].used, 0);
    EXPECT_EQ(HelpBoxWindow::IsRankingBoardAtLeft(), 1);
    EXPECT_EQ(HelpBoxWindow::HasTimedBox(), 1);
    EXPECT_EQ(h.dialogId, HELP_DIALOG_RANKING);

    ClearHelpSlot(0);
    // The last argument moves the board 170 pixels to the right. It then no longer counts as being
    // at the left but still counts as timed.
    ASSERT_EQ(HelpBoxWindow::OpenRankingBoard(entries, 3, 1), 1);
    EXPECT_EQ(First().x, HELP_LAYOUT_X + 170);
    EXPECT_EQ(HelpBoxWindow::IsRankingBoardAtLeft(), 0);
    EXPECT_EQ(HelpBoxWindow::HasTimedBox(), 1)
        << "the shifted board is still shown: its contents are refreshed";
    ClearHelpSlot(0);
    EXPECT_EQ(HelpBoxWindow::HasTimedBox(), 0);
}

TEST_F(HelpBoxTest, TheRankingMessageIsReadWithinItsLength) {
    // Laid out like the message itself: a header of three 32-bit numbers and then the entries.
    struct Message {
        int32_t size, code, count;
        sRANKING_ENTRY entries[2];
    } m = {};
    m.code = MSG_RANKING_BOARD;
    // The length has to limit the count. With room for two entries only two are read, and the
    // third place on the board stays unused.
    m.count = 1000; // more than the message holds
    m.entries[0].score = 3;
    m.entries[1].score = 9;
    const int length = static_cast<int>(sizeof m);
    m.size = length;
    // The last argument tells whether a board may be opened. With 0 the message only refreshes one
    // already on show, so it is refused here and accepted at the end.
    EXPECT_EQ(HelpBoxWindow::OpenFromMessage(&m, length, 0), 0) << "a refresh without a board opens none";
    // Eight bytes do not even hold the header of twelve.
    EXPECT_EQ(HelpBoxWindow::OpenFromMessage(&m, 8, 1), 0) << "too short";
    ASSERT_EQ(HelpBoxWindow::OpenFromMessage(&m, length, 1), 1);
    EXPECT_EQ(HelpBoxState.ranking[0].score, 9);
    EXPECT_EQ(HelpBoxState.ranking[1].score, 3);
    EXPECT_EQ(HelpBoxState.ranking[2].used, 0);
    m.entries[0].score = 99;
    ASSERT_EQ(HelpBoxWindow::OpenFromMessage(&m, length, 0), 1);
    EXPECT_EQ(HelpBoxState.ranking[0].score, 99) << "the open board is refreshed";
}

// The event NPCs' talks open their help texts by kind: the first the event page (whose OK asks for
// the event's fee), the second its own text, the third the tower teleport; the travel master's and
// the castle teleporter's talks their travel boxes.
TEST_F(HelpBoxTest, EachEventNpcsTalkOpensItsHelpText) {
    const struct {
        int kind;
        int type; // 0: none opens
        int dialog;
    } cases[] = {
        {1, 3, 101},
        {2, HELP_BOX_TEXT, HELP_DIALOG_TEXT},
        {3, HELP_BOX_TOWER, 0},
        {4, HELP_BOX_TRAVEL, 0},
        {5, HELP_BOX_CASTLE, 0},
        {6, 0, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        // Cleared so that a dialog id of 0 in the table shows that the opener set none.
        HelpBoxState.dialogId = 0;
        // The talk goes through the item message handler, so the table tests which kind leads to
        // which opener. Kinds 0 and 6 lie just outside the range and open nothing.
        const sNPC_EVENT_TALK m = MakeNpcEventTalk(c.kind, -1);
        RecvItemMessage(nullptr, &m, NPC_EVENT_TALK_SIZE);
        EXPECT_EQ(HelpBoxWindow::FirstOpenType(), c.type);
        EXPECT_EQ(HelpBoxState.dialogId, c.dialog);
    }
}

TEST_F(HelpBoxTest, TheWeightWarningOpensWithItsConfirmBox) {
    // Only the confirm box is asked for; the notice and its size of 6 by 9 follow from its number.
    MessageBoxWindow::OpenConfirmBox(5, "");
    ASSERT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_NOTICE);
    EXPECT_EQ(First().columns, 6);
    EXPECT_EQ(First().rows, 9);
}

// The sample game folder as the current folder for the life of the object.
class InSampleFolder {
  public:
    InSampleFolder() : previous_(std::filesystem::current_path()) {
        // A test declares this after the fixture's own folder is in place, so it is undone first
        // and the fixture's folder is current again at the end.
        std::filesystem::current_path(GAME_DATA_DIR);
    }
    ~InSampleFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST_F(HelpBoxTest, TheSampleTextsOpenThroughTheirOpeners) {
    InSampleFolder sample;
    info.level = 60;
    // filledLine is the line of the sample that must show a number, or -1 for a text without a fee
    // to check.
    struct Case {
        const char* name;
        int (*open)();
        int type, filledLine;
    } cases[] = {
        {"help", [] { return HelpBoxWindow::OpenHelp(); }, HELP_BOX_HELP, -1},
        {"travel", [] { return HelpBoxWindow::OpenTravelMaster(); }, HELP_BOX_TRAVEL, 14},
        {"tower", [] { return HelpBoxWindow::OpenTowerTeleport(); }, HELP_BOX_TOWER, -1},
        {"castle", [] { return HelpBoxWindow::OpenCastleTeleport(); }, HELP_BOX_CASTLE, 13},
        {"survey", [] { return HelpBoxWindow::OpenResearch(1, 0); }, HELP_BOX_SURVEY, -1},
        {"event 1", [] { return OpenEventHelp(); }, 3, -1},
        {"event 2", [] { return HelpBoxWindow::OpenEventHelp2(); }, HELP_BOX_TEXT, -1},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        ASSERT_EQ(c.open(), 1) << c.name;
        const sHELP_BOX_SLOT& s = First();
        EXPECT_EQ(s.type, c.type) << c.name;
        // A missing file would still open a box, but with lineCount 1, so more than 3 proves that
        // the text was found.
        EXPECT_GT(s.lineCount, 3) << c.name << ": its text was read";
        if (c.filledLine >= 0) {
            EXPECT_EQ(std::strstr(s.lines[c.filledLine], "%d"), nullptr)
                << c.name << ": " << s.lines[c.filledLine];
        }
    }
}

// The box's pictures as Draw lays them, read from the sample pictures of the game folder.
class HelpBoxDrawTest : public HelpBoxTest {
  protected:
    struct Quad {
        int x, y, w, h;
        // Pictures are compared by texture pointer, so a quad in the right place with the wrong
        // picture does not match.
        IDirect3DBaseTexture9* texture;
        bool operator==(const Quad&) const = default;
    };
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<int> winX{WinSizeX, 800};
    testing_support::ScopedValue<int> winY{WinSizeY, 600};
    // Set to null so that SetUp creates a picture set of its own, and the former one comes back
    // when the fixture ends.
    testing_support::ScopedValue<smMTRL_SET*> keepSet{ImageMaterials, nullptr};
    testing_support::ScopedValue<smMTRL*> keepArray{ImageMaterialArray, nullptr};
    d3d9test::TestDevice device{800, 600, false};

    void SetUp() override {
        HelpBoxTest::SetUp();
        saved.Keep(HelpBoxImages);
        saved.Keep(HelpBoxTextures);
        saved.Keep(DrawOffsetFlags);
        // Cleared after the old values are kept, so that TearDown releases only the textures this
        // test loaded.
        std::memset(HelpBoxTextures, 0, sizeof HelpBoxTextures);
        lpD3DDevice = device.dev;
        DrawOffsetFlags = 0;
        std::filesystem::create_directories(game.dir().file("image/dovarada/help"));
        std::filesystem::copy(std::string(GAME_DATA_DIR) + "/image/dovarada/help",
                              game.dir().file("image/dovarada/help"),
                              std::filesystem::copy_options::recursive);
        // The pictures were copied in just now, so paths looked up earlier have to be forgotten or
        // the new files might not be found.
        plat::ForgetPathCache();
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        // Registers the pictures in the set made above, so it has to follow CreateImageMaterials.
        // LoadPendingTextures then loads them from disk.
        HelpBoxWindow::Init();
        LoadPendingTextures();
    }
    void TearDown() override {
        // Runs while the device member is still alive, since members are destroyed only after
        // TearDown.
        for (IDirect3DTexture9*& t : HelpBoxTextures)
            if (t) t->Release(), t = nullptr;
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        HelpBoxTest::TearDown();
    }
    IDirect3DBaseTexture9* Image(int i) { return GetImageTexture(HelpBoxImages[i]); }
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device.dev, true);
        HelpBoxWindow::Draw();
        std::vector<Quad> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            d3d9test::Vertex v[4];
            // Calls with fewer than four vertices are no quads and are left out.
            if (r.vertices.size() < sizeof v) continue;
            std::memcpy(v, r.vertices.data(), sizeof v);
            // Vertex 0 is the top-left corner and vertex 3 the bottom-right one, so their
            // difference is the size.
            out.push_back({static_cast<int>(v[0].x), static_cast<int>(v[0].y),
                           static_cast<int>(v[3].x - v[0].x), static_cast<int>(v[3].y - v[0].y),
                           r.texture[0]});
        }
        plat::D3D9SetRecording(device.dev, false);
        return out;
    }
    // Counts and does not merely search, so a piece drawn twice is caught as well as a missing
    // one.
    static int Count(const std::vector<Quad>& drawn, const Quad& q) {
        int n = 0;
        for (const Quad& d : drawn)
            n += d == q;
        return n;
    }
};

TEST_F(HelpBoxDrawTest, TheFrameFillSeparatorIconsAndScrollBarAreDrawnInTheirPlaces) {
    // Indexes into HelpBoxImages, in the order of the table; the second enum goes on from 12,
    // right after SEPARATOR.
    enum { THUMB, BAR, CORNER, LINE, BOX3, BOX4, BOX5, BOX6, BOX7, BOX8, BOX9, SEPARATOR };
    enum { ICON2_TITLE = 12, ICON2, ICON2_PLAIN, ICON1_TITLE, ICON1 };
    for (int i = 0; i < HELP_IMG_COUNT; ++i)
        ASSERT_NE(Image(i), nullptr) << "picture " << i;
    Write("long.sin", NumberedLines(20));
    const int x = 50, y = 45, columns = 9, rows = 12;
    ASSERT_EQ(HelpBoxWindow::OpenBox(HELP_BOX_HELP, x, y, columns, rows, HELP_TEXT_COLOUR, "help\\long.sin"),
              1);
    pointer.MoveTo(700, 580);
    std::vector<Quad> drawn = Drawn();
    // With these numbers the right frame starts at 50 + 288 = 338 and the bottom one at 45 + 384 -
    // 32 = 397.
    const int right = x + 32 * columns, bottom = y + 32 * rows - 32;
    struct Piece {
        const char* what;
        int x, y, w, h, image;
    };
    std::vector<Piece> pieces = {
        {"top-left corner", x, y, 32, 32, CORNER},
        {"top-right corner", right, y, 32, 32, BOX3},
        {"bottom-left corner", x, bottom, 32, 32, BOX7},
        {"bottom-right corner", right, bottom, 32, 32, BOX9},
        {"separator", x + 8, y + 48, 32 * columns + 50, 10, SEPARATOR},
        {"first help icon's title", x + 340, y + 14, 64, 32, ICON2_TITLE},
        {"first help icon, not hovered", x + 305, y + 14, 32, 32, ICON2_PLAIN},
        {"second help icon's title", x + 55, y + 13, 64, 32, ICON1_TITLE},
        {"second help icon", x + 25, y + 13, 32, 32, ICON1},
        {"scroll bar, 64 below the top of a 12-row box", right + 42, y + 64, 8, 256, BAR},
        {"scroll thumb", right + 38, y + 64 - 7, 16, 16, THUMB},
    };
    // Eight tiles fill each edge between the corners. The bottom pieces are 64 high where the
    // other tiles are 32.
    for (int i = 0; i + 1 < columns; ++i) {
        pieces.push_back({"top edge", x + 32 + 32 * i, y, 32, 32, LINE});
        pieces.push_back({"bottom edge", x + 32 + 32 * i, bottom, 32, 64, BOX8});
    }
    for (int j = 1; j + 1 < rows; ++j) {
        pieces.push_back({"left edge", x, y + 32 * j, 32, 32, BOX4});
        pieces.push_back({"right edge", right, y + 32 * j, 32, 32, BOX6});
    }
    // The fill is 7 by 10 tiles and starts at x + 64, one tile further in than the left frame's
    // neighbour.
    for (int i = 0; i < columns - 2; ++i)
        for (int j = 0; j < rows - 2; ++j)
            pieces.push_back({"fill", x + 64 + 32 * i, y + 32 + 32 * j, 32, 32, BOX5});
    for (const Piece& p : pieces)
        EXPECT_EQ(Count(drawn, {p.x, p.y, p.w, p.h, Image(p.image)}), 1)
            << p.what << " at " << p.x << ", " << p.y;
    EXPECT_EQ(Count(drawn, {x + 305, y + 14, 32, 32, Image(ICON2)}), 0);

    // The pointer on the help icon lights it.
    pointer.MoveTo(x + 320, y + 20);
    // Moving the pointer changes only the state, so the box has to be drawn again to show the lit
    // icon.
    drawn = Drawn();
    EXPECT_EQ(Count(drawn, {x + 305, y + 14, 32, 32, Image(ICON2)}), 1) << "hovered";
    EXPECT_EQ(Count(drawn, {x + 305, y + 14, 32, 32, Image(ICON2_PLAIN)}), 0) << "hovered";
    ClearHelpSlot(0);

    // Few lines: no bar; a notice draws no help icons.
    Write("short.sin", NumberedLines(3));
    ASSERT_EQ(HelpBoxWindow::OpenBox(HELP_BOX_NOTICE, x, y, columns, 10, HELP_BOX_COLOUR, "help\\short.sin"),
              1);
    HelpBoxState.linkedHelp = 1;
    drawn = Drawn();
    // In a box of 10 rows the bar would stand 53 below the top, so that is the place that must be
    // empty.
    EXPECT_EQ(Count(drawn, {right + 42, y + 53, 8, 256, Image(BAR)}), 0) << "no scroll bar";
    EXPECT_EQ(Count(drawn, {x + 25, y + 13, 32, 32, Image(ICON1)}), 0) << "no help icons";
    EXPECT_EQ(Count(drawn, {x + 8, y + 48, 32 * columns + 50, 10, Image(SEPARATOR)}), 1);
}

} // namespace
} // namespace interface_test
