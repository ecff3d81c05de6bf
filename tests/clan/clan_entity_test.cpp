// The clan window base: the hit test and the button rule every window follows, the base layouts
// of the main menu's own states, and the images it hands to the other windows.
#include "../platform/d3d9_fixture.h"
#include "clan_module_fixture.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/player_pointer.h"
#include "support/recording_font.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

// Places the mouse by writing the two globals the hit test reads, so no window message is needed.
class ClanEntityTest : public ClanModuleFixture {
  protected:
    static void MouseAt(int x, int y) {
        MousePosX = x;
        MousePosY = y;
    }
};

TEST_F(ClanEntityTest, HitTestTakesTheEdgesAndTheFirstRectangle) {
    hitRects[0] = {10, 20, 30, 40};
    hitRects[1] = {25, 35, 50, 60}; // overlaps the first
    hitCount = 2;
    struct Case {
        int x, y, hit;
    };
    // Right and bottom edges belong to a rectangle: (30, 40) is still in the first, and (31, 40)
    // falls through to the second. (28, 38) lies in both, and the lower index wins.
    const Case cases[] = {{10, 20, 0},  {30, 40, 0}, {31, 40, 1}, {50, 60, 1},
                          {51, 60, -1}, {9, 20, -1}, {28, 38, 0}, {40, 61, -1}};
    for (const Case& c : cases) {
        MouseAt(c.x, c.y);
        EXPECT_EQ(CLANEntity::HitTest(), c.hit) << c.x << "," << c.y;
    }
    // Both rectangles are still filled in and (20, 30) lies in the first, so the -1 comes from the
    // count alone.
    hitCount = 0;
    MouseAt(20, 30);
    EXPECT_EQ(CLANEntity::HitTest(), -1) << "no rectangles";
}

// One call does two jobs: it refreshes the hover marks whether or not there is a click, and it
// returns a button's index only when a click was pending.
TEST_F(ClanEntityTest, AButtonActsOnlyOnAPendingClickAndTakesIt) {
    hitRects[0] = {0, 0, 31, 15};
    hitRects[1] = {40, 0, 71, 15};
    hitCount = 2;
    // A stale mark beyond hitCount: the clearing has to cover the whole array, not just the
    // rectangles in use.
    hover[5] = 1;
    MouseAt(45, 5);
    EXPECT_EQ(CLANEntity::TakeButtonClick(), -1) << "no click";
    EXPECT_EQ(hover[1], 1);
    EXPECT_EQ(hover[0], -1);
    EXPECT_EQ(hover[5], -1) << "every other mark cleared";
    leftClickPending = 1;
    EXPECT_EQ(CLANEntity::TakeButtonClick(), 1);
    EXPECT_EQ(leftClickPending, 0);
    MouseAt(100, 100);
    // A click on empty space is used up too; left pending, it would press whichever button the
    // mouse reached next.
    leftClickPending = 1;
    EXPECT_EQ(CLANEntity::TakeButtonClick(), -1) << "a click on nothing";
    EXPECT_EQ(leftClickPending, 0) << "is taken all the same";
    EXPECT_EQ(hover[1], -1);
}

TEST_F(ClanEntityTest, TheBaseLayoutsPlaceTheButtonsFromTheBoxAndTheTexts) {
    boxX = 100;
    boxY = 200;
    ClanTexts[CLAN_TEXT_LOADING].x = 40;
    ClanTexts[CLAN_TEXT_LOADING].y = 80;
    ClanTexts[CLAN_TEXT_CLAN_SERVER_INSPECT].x = 55;
    ClanTexts[CLAN_TEXT_NO_LEVEL].x = 22;
    ClanTexts[CLAN_TEXT_NO_LEVEL].y = 60;
    // A count that no layout used here sets, so it shows whether a layout wrote hitCount.
    hitCount = 9;
    ClanMainMenu.SetMenuLayout(0);
    // The box origin plus the text's own place: 100 + 40 and 200 + 80.
    EXPECT_EQ(hitRects[0].left, 140);
    EXPECT_EQ(hitRects[0].top, 280);
    EXPECT_EQ(hitCount, 9) << "the loading line keeps the count";

    ClanMainMenu.SetMenuLayout(1009);
    EXPECT_EQ(hitCount, 3);
    // The button sits at a fixed offset from the box, (148, 225), and is 64 by 16. Rectangle 1 is
    // the text's place, 100 + 55 across, and rectangle 2 starts 139 to the right of the origin.
    EXPECT_EQ(hitRects[0].left, 248);
    EXPECT_EQ(hitRects[0].top, 425);
    EXPECT_EQ(hitRects[0].right, 312);
    EXPECT_EQ(hitRects[0].bottom, 441);
    EXPECT_EQ(hitRects[1].left, 155);
    EXPECT_EQ(hitRects[1].top, 290);
    EXPECT_EQ(hitRects[2].left, 239);
    EXPECT_EQ(hitRects[2].bottom, 437);

    ClanMainMenu.SetMenuLayout(1029);
    // In this state the button is 32 wide at 100 + 113. The text's place is again rectangle 1, at
    // 100 + 22 and 200 + 60.
    EXPECT_EQ(hitRects[0].left, 213);
    EXPECT_EQ(hitRects[0].right, 245);
    EXPECT_EQ(hitRects[1].left, 122);
    EXPECT_EQ(hitRects[1].top, 260);
    EXPECT_EQ(hitRects[2].top, 422);

    // A copy, because the next call could overwrite the rectangle it is compared with.
    const ClanRect kept = hitRects[0];
    ClanMainMenu.SetMenuLayout(4242);
    EXPECT_EQ(hitRects[0].left, kept.left) << "another state leaves the rectangles";
}

TEST_F(ClanEntityTest, TheBaseDrawShowsTheTextOfItsStateAtItsRectangle) {
    testing_support::TextRecordingFont font;
    // The recording font stands in for the interface font until the scope ends, and the zero
    // offset flags keep the drawn coordinates equal to the rectangles.
    ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    std::strcpy(ClanTexts[CLAN_TEXT_LOADING].text, "loading");
    std::strcpy(ClanTexts[CLAN_TEXT_CLAN_SERVER_INSPECT].text, "inspect");
    std::strcpy(ClanTexts[CLAN_TEXT_NO_LEVEL].text, "level");
    struct Case {
        int state;
        const char* text; // nullptr: nothing drawn
        int rect;
    };
    // The loading states put their text at rectangle 0. The two states with a button keep that one
    // for the button and write at rectangle 1.
    const Case cases[] = {{0, "loading", 0},  {201, "loading", 0}, {1009, "inspect", 1},
                          {1029, "level", 1}, {1000, nullptr, 0},  {11, nullptr, 0}};
    for (const Case& c : cases) {
        // The layout takes its state as an argument while Draw goes by C_menuN, so both are set,
        // the layout first because Draw reads its rectangles.
        ClanMainMenu.SetMenuLayout(c.state);
        C_menuN = c.state;
        font.rows.clear();
        // Draw returns 1 even in a state where it writes nothing, so the result does not tell
        // whether text was drawn.
        EXPECT_EQ(ClanMainMenu.Draw(), 1);
        if (!c.text) {
            EXPECT_TRUE(font.rows.empty()) << c.state;
            continue;
        }
        ASSERT_EQ(font.rows.size(), 1u) << c.state;
        EXPECT_EQ(font.rows[0].text, c.text) << c.state;
        EXPECT_EQ(font.rows[0].x, hitRects[c.rect].left) << c.state;
        EXPECT_EQ(font.rows[0].y, hitRects[c.rect].top) << c.state;
    }
}

// The message box: an error box lays it out from the box origin and the error text's place, it
// writes its text there only in its own state, and it lights its button only under the mouse.
TEST_F(ClanEntityTest, TheMessageBoxLaysOutFromTheBoxAndWritesOnlyInItsState) {
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    boxX = 100;
    boxY = 50;
    ClanText& error = ClanTexts[CLAN_TEXT_ERROR_MSG];
    std::strcpy(error.text, "Error");
    error.x = 40;
    error.y = 90;
    // Main ignores the mouse while this is 0, as the end of the test shows.
    ClanReportWindow.ready = 1;
    // The number is appended to the error text, and the result goes to both the report window and
    // the window that reported it. The call also switches the dialog to the report state and
    // resets the step in C_menuN2.
    ShowClanErrorBox(&ClanMainMenu, 34);
    EXPECT_STREQ(ClanReportWindow.boxText, "Error (34)");
    EXPECT_STREQ(ClanMainMenu.message, "Error (34)");
    EXPECT_EQ(C_menuN, CLAN_STATE_REPORT);
    EXPECT_EQ(C_menuN2, -1);
    EXPECT_EQ(hitCount, 3);
    struct Rect {
        int index, left, top, right, bottom;
    };
    // From the origin (100, 50): the button at + (113, 226), 32 by 16; the text at + (40, 90), a
    // point without area; the plate at + (104, 222), 64 by 16. The button's lower edge, 292,
    // reaches past the plate's, 288.
    const Rect rects[] = {{0, 213, 276, 245, 292}, {1, 140, 140, 140, 140}, {2, 204, 272, 268, 288}};
    for (const Rect& r : rects) {
        EXPECT_EQ(hitRects[r.index].left, r.left) << r.index;
        EXPECT_EQ(hitRects[r.index].top, r.top) << r.index;
        EXPECT_EQ(hitRects[r.index].right, r.right) << r.index;
        EXPECT_EQ(hitRects[r.index].bottom, r.bottom) << r.index;
    }
    // The text at its place, and nothing in another state whatever the box holds.
    struct Case {
        int state;
        bool written;
    };
    // boxText keeps its text through the loop, so it is the state that decides whether it is
    // written.
    for (const Case& c : {Case{CLAN_STATE_REPORT, true}, Case{CLAN_STATE_CLOSE, false}, Case{1009, false}}) {
        C_menuN = c.state;
        font.rows.clear();
        ClanReportWindow.Draw();
        ASSERT_EQ(font.rows.size(), c.written ? 1u : 0u) << c.state;
        if (!c.written) continue;
        EXPECT_EQ(font.rows[0].text, "Error (34)");
        EXPECT_EQ(font.rows[0].x, 140);
        EXPECT_EQ(font.rows[0].y, 140);
    }
    // The button lit under the mouse; anywhere else every mark is cleared.
    C_menuN = CLAN_STATE_REPORT;
    struct Hover {
        int x, y, mark0, mark29;
    };
    // (212, 276) is on the plate but one pixel left of the button, and it clears the marks. On the
    // button, mark 29 keeps its 7: unlike TakeButtonClick, this window leaves the other marks
    // alone when it lights its own.
    for (const Hover& h : {Hover{213, 276, 1, 7}, Hover{212, 276, -1, -1}, Hover{245, 292, 1, 7}}) {
        hover[0] = 0;
        hover[29] = 7;
        MouseAt(h.x, h.y);
        ClanReportWindow.Main();
        EXPECT_EQ(hover[0], h.mark0) << h.x << "," << h.y;
        EXPECT_EQ(hover[29], h.mark29) << h.x << "," << h.y;
    }
    // Not ready: no marks, no close.
    ClanReportWindow.ready = 0;
    // The mouse still rests on the button's far corner from the last case, so an unready window is
    // what keeps the mark, the click and the state unchanged.
    hover[0] = 0;
    leftClickPending = 1;
    ClanReportWindow.Main();
    EXPECT_EQ(hover[0], 0);
    EXPECT_EQ(leftClickPending, 1);
    EXPECT_EQ(C_menuN, CLAN_STATE_REPORT);
}

// The message box's button is the OK image alone: a click on the plate beside or above it does
// nothing but take the click; a layout asked for another state leaves the box's in place.
TEST_F(ClanEntityTest, TheMessageBoxClosesOnlyOnItsButton) {
    boxX = 100;
    boxY = 50;
    ClanTexts[CLAN_TEXT_ERROR_MSG].x = 40;
    ClanTexts[CLAN_TEXT_ERROR_MSG].y = 90;
    ClanReportWindow.ready = 1;
    // The pointer is handed the window's own Main as the step to run, so the clicks are judged by
    // the window and not by the test.
    testing_support::PlayerPointer pointer{[] { ClanReportWindow.Main(); }};
    const struct {
        const char* where;
        int x, y;
        bool closes;
    } cases[] = {
        {"the plate's corner", 204, 272, false},         {"the plate left of the button", 212, 280, false},
        {"the plate above the button", 220, 275, false}, {"the plate right of the button", 250, 280, false},
        {"the button's corner", 213, 276, true},         {"the button's far corner", 245, 292, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Opened again for each case, because a case that closes the box leaves the dialog in the
        // close state.
        ShowClanErrorBox(&ClanMainMenu, 34);
        // Opening the box sets this to -1, the same value closing gives it. The 5 is written
        // afterwards so that a close can be told from no close.
        C_menuN2 = 5;
        pointer.Click(c.x, c.y);
        EXPECT_EQ(leftClickPending, 0) << "the click is taken";
        EXPECT_EQ(C_menuN, c.closes ? CLAN_STATE_CLOSE : CLAN_STATE_REPORT);
        EXPECT_EQ(C_menuN2, c.closes ? -1 : 5);
    }
    ShowClanErrorBox(&ClanMainMenu, 34);
    // A state the report window has no layout for. The count and the rectangles of the open box
    // must survive it, or its button would move away from where it is drawn.
    ClanReportWindow.Open(999, 0, 0);
    EXPECT_EQ(hitCount, 3);
    EXPECT_EQ(hitRects[1].left, 140);
    EXPECT_EQ(hitRects[1].top, 140);
    EXPECT_EQ(hitRects[0].left, 213);
}

// Sharing copies texture pointers and takes a reference for each, so every window can release its
// own set without regard to the others. The test counts those references by hand.
TEST_F(ClanEntityTest, SharingHandsOnAllButTheLeaderMenusButtons) {
    d3d9test::TestDevice device;
    std::vector<IDirect3DTexture9*> textures(CLAN_IMG_COUNT, nullptr);
    CLANEntity source;
    for (int i = 0; i < CLAN_IMG_COUNT; ++i) {
        // Creation gives one reference and the AddRef below a second: one is held by the source
        // window, one by the test.
        ASSERT_EQ(device.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &textures[static_cast<size_t>(i)], nullptr),
                  D3D_OK);
        source.images[i] = textures[static_cast<size_t>(i)];
        source.images[i]->AddRef(); // the test's own reference, given back at the end
    }
    // Scroll images are plain numbers and carry no reference count; three different values show
    // which one was copied where.
    source.scrollImages[CLAN_SCROLL_BAR] = 11;
    source.scrollImages[CLAN_SCROLL_ICON] = 12;
    source.scrollImages[CLAN_BOX_LINE] = 13;
    // The references an image has: one more taken and given back.
    const auto refs = [](IDirect3DTexture9* t) {
        t->AddRef();
        return static_cast<int>(t->Release());
    };

    CLANEntity all, scroll;
    source.ShareImages(&all);
    // Sharing again must drop or skip what the target already holds. Otherwise the counts below
    // would read 4 and the images would outlive their windows.
    source.ShareImages(&all); // a window made ready again holds each image once
    for (int i = 0; i < CLAN_IMG_COUNT; ++i) {
        // Both ends of the range belong to the leader menu. Those images stay at 2 references, the
        // test's and the source's, while each shared one reaches 3.
        const bool leader = i >= CLAN_IMG_LEADER_WHC && i <= CLAN_IMG_LEADER_H_LIT;
        EXPECT_EQ(all.images[i], leader ? nullptr : source.images[i]) << i;
        EXPECT_EQ(refs(textures[static_cast<size_t>(i)]), leader ? 2 : 3) << i;
    }
    EXPECT_EQ(all.scrollImages[CLAN_SCROLL_BAR], 0) << "the bar itself is not shared";
    EXPECT_EQ(all.scrollImages[CLAN_SCROLL_ICON], 12);
    EXPECT_EQ(all.scrollImages[CLAN_BOX_LINE], 13);

    // The narrower way of sharing hands over the bar that ShareImages holds back, and the clan
    // name image, but not the OK image.
    source.ShareScrollImages(&scroll);
    EXPECT_EQ(scroll.scrollImages[CLAN_SCROLL_BAR], 11);
    EXPECT_EQ(scroll.images[CLAN_IMG_CLAN_NAME], source.images[CLAN_IMG_CLAN_NAME]);
    EXPECT_EQ(scroll.images[CLAN_IMG_OK], nullptr);

    // Each window gives back what it holds: released in any order, every image keeps the test's.
    scroll.Release();
    // The source goes last here, after both windows that took images from it; with counted
    // references the order does not matter.
    all.Release();
    source.Release();
    // Release returns the remaining count. Zero means the test's reference was the last one, so no
    // window kept one too many.
    for (IDirect3DTexture9* t : textures)
        EXPECT_EQ(t->Release(), 0u);
}

} // namespace
