// The notice window: the notice text laid out in lines, the pages fetched from the local clan web
// service and stacked, and the scroll bar of a long page.
#include "../engine/image_files.h"
#include "base/process_globals.h"
#include "clan_menu_fixture.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "support/drawn_quads.h"
#include "support/recording_font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

// Follows a notice from reply text to drawn page. ParseNoticeText breaks the reply into rows of
// ClanNoticeWindow.pages and puts the number of finished lines in pageLines; SetMenuLayout, Draw
// and Main then work on the page that noticeIndex names, while C_menuN tells whether it is being
// fetched or shown. Some tests go through the service with Announce and StepUntil, others place a
// parsed page directly with ShowPage. Parsing has to come before the layout, since the line count
// decides whether ClanListScroll is set up.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A page of `count` numbered lines.
std::string Lines(int count) {
    std::string text = "Code=1\r\nTxt=";
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

class ClanNoticeTest : public ClanMenuFixture {
  protected:
    // The module's reset does not touch pageLines, so it is cleared here. The -1 cannot be taken
    // for the count of an empty page, so a count found there later comes from a parsed reply.
    ClanNoticeTest() {
        noticeIndex = -1;
        std::memset(pageLines, 0, sizeof pageLines);
        pageLines[0] = -1;
    }

    // Leaves the address pending; a later window step opens the page and fetches it. The address
    // names no port: the service's host and port were given to SetClanWebHosts by the base
    // fixture.
    void Announce() {
        const std::string url =
            "http://" + service.host() + "/" + testing_support::ClanWebService::NOTICE_PAGE;
        SetClanNoticeUrl(url.c_str());
    }
    // The first hit rectangle is the OK button. It is filled by the layout, so a page has to be
    // shown before the click; the top left corner already counts as inside.
    void ClickOk() { ClickAt(hitRects[0].left, hitRects[0].top); }
    // A shown page of `count` lines at index 0.
    void ShowPage(int count) {
        // No worker and no opener take part here, so menuOpen stays as it was. The index and the
        // state are set before the layout, which works on the current page.
        ClanNoticeWindow.ParseNoticeText(Lines(count).c_str(), 0);
        noticeIndex = 0;
        C_menuN = CLAN_STATE_NOTICE_SHOWN;
        ClanNoticeWindow.SetMenuLayout(CLAN_STATE_NOTICE_SHOWN);
    }
    const char* Line(int page, int line) const { return ClanNoticeWindow.pages[page][line]; }
};

// A row is full at 58 columns, not bytes. Sixty letters give a row of 58, counted as finished, and
// a stored rest of "aa" that is not counted, so the result is 1. After a break the next row has
// room for 57: sixty letters split into 57 and 3. Thirty wide characters need 60 columns, so 29
// fill the row and the thirtieth moves on.
TEST_F(ClanNoticeTest, TheTextBreaksIntoLinesOf58Characters) {
    const std::string viet = "\xE1\xBA\xBF";      // one column, three bytes
    const std::string hangul = "\xED\x95\x9C";    // two columns, three bytes
    const std::string smile = "\xF0\x9F\x98\x80"; // one column, four bytes
    const std::string acute = "\xCC\x81";         // a combining tone mark: a character of its own
    // The count and the stored rows can differ: lines holds the finished rows, ended by a break or
    // by being full, while stored may include one unfinished row after them.
    struct Case {
        const char* what;
        std::string reply;
        int lines;
        std::vector<std::string> stored; // the first lines as stored
    };
    // The four-byte characters and the tabs are the longest rows in bytes: 58 of either take 232
    // bytes plus the terminator, although they fill no more than 58 columns. A tab is written as
    // four spaces but counted as one column.
    const Case cases[] = {
        {"sixty letters", "Txt=" + std::string(60, 'a'), 1, {std::string(58, 'a'), "aa"}},
        {"after a break the width starts at 1",
         "Txt=x\r\n" + std::string(60, 'a'),
         2,
         {"x", std::string(57, 'a'), "aaa"}},
        {"a carriage return alone breaks too", "Txt=ab\rcd\r", 2, {"ab", "cd"}},
        {"a tab is four spaces of one column",
         "Txt=\t" + std::string(57, 'a') + "b",
         1,
         {"    " + std::string(57, 'a'), "b"}},
        {"the last partial line is dropped", "Txt=one\r\ntwo", 1, {"one", "two"}},
        {"a break at the start is not a line", "Txt=\r\nab\r\n", 1, {"ab"}},
        {"no text key", "Code=1\r\nab\r\n", 0, {""}},
        {"Vietnamese letters fill a line of 58",
         "Txt=" + Repeat(viet, 60),
         1,
         {Repeat(viet, 58), Repeat(viet, 2)}},
        {"a tone mark counts as a character",
         "Txt=" + Repeat("a" + acute, 30),
         1,
         {Repeat("a" + acute, 29), "a" + acute}},
        {"four-byte characters", "Txt=" + Repeat(smile, 59), 1, {Repeat(smile, 58), smile}},
        {"a line of tabs", "Txt=" + std::string(58, '\t') + "x", 1, {std::string(4 * 58, ' '), "x"}},
        {"wide characters take two columns",
         "Txt=" + Repeat(hangul, 30) + "\r\n",
         2,
         {Repeat(hangul, 29), hangul}},
        {"at most 52 lines", Lines(60), NOTICE_PAGE_LINES, {"line 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share page 2, so rows of the case before must not remain. The reply without a
        // text key follows one that stored "ab" in the first row, and expects that row to be
        // empty.
        EXPECT_EQ(ClanNoticeWindow.ParseNoticeText(c.reply.c_str(), 2), c.lines);
        EXPECT_EQ(pageLines[2], c.lines);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(std::string(Line(2, static_cast<int>(i))), c.stored[i]) << "line " << i;
        // Goes over the whole page, not just the counted rows, because an unfinished or unused row
        // must be terminated within its field too.
        for (int i = 0; i < NOTICE_PAGE_LINES; ++i)
            EXPECT_LT(std::strlen(Line(2, i)), static_cast<size_t>(NOTICE_LINE_SIZE));
    }
    // The index one past the last page is refused with -1.
    EXPECT_EQ(ClanNoticeWindow.ParseNoticeText("Txt=a", CLAN_NOTICE_PAGES), -1);
}

TEST_F(ClanNoticeTest, AnnouncedPagesStackAndClosingShowsTheOneBefore) {
    Announce();
    ASSERT_TRUE(StepUntilState(CLAN_STATE_NOTICE_SHOWN));
    EXPECT_EQ(menuOpen, 0) << "other dialogs may run while a page is shown";
    EXPECT_EQ(noticeIndex, 0);
    EXPECT_EQ(pageLines[0], 2);
    EXPECT_STREQ(Line(0, 0), "The clan meets at dusk.");
    EXPECT_STREQ(Line(0, 1), "Bring a torch.");
    const auto fetched = service.CallsOf(testing_support::ClanWebService::NOTICE_PAGE);
    ASSERT_EQ(fetched.size(), 1u);
    // The request carries the character name from the record's identity, which the fixture set to
    // the chief.
    EXPECT_EQ(fetched[0].value("chname"), CHIEF);

    service.Script(testing_support::ClanWebService::NOTICE_PAGE, Body(Lines(3)), 1);
    Announce();
    // Both parts are needed: the index moves to 1 as soon as the page opens, while its text is
    // still being fetched.
    ASSERT_TRUE(StepUntil([] { return noticeIndex == 1 && C_menuN == CLAN_STATE_NOTICE_SHOWN; }));
    EXPECT_EQ(pageLines[1], 3);
    ClickOk();
    // Pages are stored by index, so the first notice kept its rows while the second lay over it.
    ASSERT_TRUE(StepUntil([] { return noticeIndex == 0 && C_menuN == CLAN_STATE_NOTICE_SHOWN; }));
    EXPECT_STREQ(Line(0, 0), "The clan meets at dusk.") << "the older page again";
    ClickOk();
    ASSERT_TRUE(StepUntil([] { return C_menuN == 0; }));
    EXPECT_EQ(noticeIndex, -1);
    EXPECT_EQ(ClanListScroll.active, 0);
}

TEST_F(ClanNoticeTest, AFailedFetchClosesItsPageSilently) {
    service.Script(testing_support::ClanWebService::NOTICE_PAGE, Body("Code=0\r\n"), 1);
    Announce();
    ASSERT_TRUE(StepUntil([] { return noticeIndex == -1; }));
    EXPECT_EQ(C_menuN, 0);
    EXPECT_EQ(menuOpen, 0);
}

TEST_F(ClanNoticeTest, ASixthPageWaitsUntilOneCloses) {
    for (int page = 0; page < CLAN_NOTICE_PAGES; ++page) {
        Announce();
        // Waiting for the shown state before the next announcement matters, since a page still
        // being fetched counts as a running dialog and would hold the next one back.
        ASSERT_TRUE(StepUntil([page] { return noticeIndex == page && C_menuN == CLAN_STATE_NOTICE_SHOWN; }));
    }
    Announce();
    // With indexes 0 to 4 taken, a step leaves the address pending and the fifth page on top.
    RunClanMenus(CLAN_RUN_WINDOWS);
    EXPECT_EQ(noticeIndex, CLAN_NOTICE_PAGES - 1);
    EXPECT_EQ(noticePending, 1);
    ClickOk();
    RunClanMenus(CLAN_RUN_WINDOWS);
    // Closing page 4 frees its index and the pending address takes it at once, so noticeIndex ends
    // at 4 again. The cleared pending flag, not the index, tells the new page from the old one.
    ASSERT_TRUE(StepUntil([] { return noticePending == 0 && C_menuN == CLAN_STATE_NOTICE_SHOWN; }));
    EXPECT_EQ(noticeIndex, CLAN_NOTICE_PAGES - 1) << "the waiting page took the closed one's place";
    EXPECT_EQ(service.CallsOf(testing_support::ClanWebService::NOTICE_PAGE).size(), 6u);
}

// What a shown page writes: the caption four times around its place on the title plate, then the
// page's lines from the first shown, 20 pixels apart from the text origin, at most 14 and none
// past the page's end.
TEST_F(ClanNoticeTest, APageWritesItsCaptionAndItsLinesInPlace) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    // With no draw offset in force, the positions recorded by the font can be compared with fixed
    // numbers.
    testing_support::ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    const struct {
        int lines, firstLine;
        std::vector<int> shown; // the page's line numbers written, in order
    } cases[] = {
        {3, 0, {0, 1, 2}},
        {14, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {20, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {20, 6, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {20, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines from " + std::to_string(c.firstLine));
        ShowPage(c.lines);
        // Set after ShowPage, because the layout starts a page at its first line. The case of -1
        // stands for a start outside the page: the caption is still written, but no line.
        ClanNoticeWindow.firstLine = c.firstLine;
        font.rows.clear();
        ClanNoticeWindow.Draw();
        // The exact count also catches rows written past the fourteenth or past the page's end.
        ASSERT_EQ(font.rows.size(), 4 + c.shown.size());
        const int caption[4][2] = {{50, 10}, {51, 10}, {50, 11}, {51, 11}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(font.rows[i].text, "Th\xC3\xB4ng ba\xCC\x81o");
            EXPECT_EQ(font.rows[i].x, 341 + caption[i][0]);
            EXPECT_EQ(font.rows[i].y, 27 + caption[i][1]);
        }
        // The first line stands at y 81 and the fourteenth at 81 + 20 * 13 = 341.
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const auto& row = font.rows[4 + i];
            EXPECT_EQ(row.text, "line " + std::to_string(c.shown[i]));
            EXPECT_EQ(row.x, 238);
            EXPECT_EQ(row.y, 81 + 20 * static_cast<int>(i));
        }
    }
    // Outside the shown state nothing is written.
    C_menuN = CLAN_STATE_NOTICE_FETCH;
    font.rows.clear();
    ClanNoticeWindow.Draw();
    EXPECT_TRUE(font.rows.empty());
}

// The track (8 x 290) and its thumb (16 x 16) are drawn for a page of more than fourteen lines, the
// box line (403 x 10) for every page.
TEST_F(ClanNoticeTest, OnlyAPageOfMoreThanFourteenLinesDrawsItsScrollBar) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    testing_support::ScopedValue<int> winX_{WinSizeX, 800}, winY_{WinSizeY, 600};
    // The scroll bar is placed from the box's corner: with the box at 100, 80 the track lies at
    // 600, 50 and the thumb at 595, 50. The box line is expected at 215, 55.
    testing_support::ScopedValue<int> boxX_{boxX, 100}, boxY_{boxY, 80};
    // The images are 8 by 8, so a quad of 403 by 10 or 8 by 290 gets its size from the drawing
    // code and not from the picture.
    for (const char* name : {"scl_bar", "scl_icon", "Box_Line"})
        game.dir().write(std::string("image/Dovarada/help/") + name + ".tga",
                         image_files::SolidTga(8, 8, 0xFF808080u));
    // The files are written before the paths are forgotten and the texture list is started afresh;
    // the window asks for its images next, and LoadPendingTextures comes last to load what was
    // asked for.
    plat::ForgetPathCache();
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    ClanNoticeWindow.LoadCommonImages();
    LoadPendingTextures();
    // A quad of the size drawn, at (x, y) or, with x < 0, anywhere.
    const auto has = [](const std::vector<testing_support::DrawnQuad>& quads, int x, int y, int w, int h) {
        return std::any_of(quads.begin(), quads.end(), [&](const testing_support::DrawnQuad& q) {
            return (x < 0 || (q.x == x && q.y == y)) && q.w == w && q.h == h;
        });
    };
    // The short pages come first, because a long page leaves ClanListScroll set up for the page
    // shown after it.
    const struct {
        int lines;
        bool bar;
    } cases[] = {{3, false}, {14, false}, {15, true}, {20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ShowPage(c.lines);
        const std::vector<testing_support::DrawnQuad> quads =
            testing_support::DrawnQuads(device_.dev, [] { ClanNoticeWindow.Draw(); });
        EXPECT_TRUE(has(quads, 215, 55, 403, 10)) << "the box line";
        if (c.bar) {
            EXPECT_TRUE(has(quads, 100 + 500, 80 - 30, 8, 290)) << "the track";
            EXPECT_TRUE(has(quads, 100 + 495, 80 - 30, 16, 16)) << "the thumb";
        } else {
            EXPECT_FALSE(has(quads, -1, 0, 8, 290)) << "no track";
            EXPECT_FALSE(has(quads, -1, 0, 16, 16)) << "no thumb";
        }
    }
    // Done while the test device still lives, as it is a member of the fixture. The list is
    // started again so that the next user finds it empty but ready.
    ClanNoticeWindow.Release();
    FreeImageMaterials();
    CloseTextureList();
    InitTextureList();
}

TEST_F(ClanNoticeTest, OnlyAPageOfFifteenLinesScrolls) {
    ShowPage(14);
    EXPECT_EQ(ClanListScroll.active, 0);
    ShowPage(15);
    ASSERT_EQ(ClanListScroll.active, 1);
    EXPECT_EQ(hitRects[5].left, boxX + 500);
    // The thumb starts level with the top of the track.
    EXPECT_EQ(ClanNoticeWindow.thumbY, boxY - 30);
    // The wheel turns down to the last line and no further.
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_EQ(ClanTakeMouseWheel(-120), 1);
        ClanNoticeWindow.Main();
        EXPECT_EQ(wheelDelta, 0);
    }
    EXPECT_EQ(ClanNoticeWindow.firstLine, 1) << "line 14 is the last shown";
    // A click low on the track shows the last page too.
    ClickAt(hitRects[5].left, hitRects[5].bottom - 1);
    ClanNoticeWindow.Main();
    EXPECT_EQ(ClanNoticeWindow.firstLine, 1);
    // The thumb is centred on the click: the mouse is at bottom - 1 and half of the 16-pixel thumb
    // is 8, which gives bottom - 9.
    EXPECT_EQ(ClanNoticeWindow.thumbY, hitRects[5].bottom - 9);
}

TEST_F(ClanNoticeTest, TheTrackAndTheWheelLeaveAShortPageWhole) {
    struct Case {
        const char* what;
        bool barLeftOn; // a long page was shown over or before it and the bar kept its set-up
    };
    const Case cases[] = {
        {"a long page closed and this older page shown again", true},
        {"every page closed, then this one announced", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The long page fills hitRects[5] with the track, and the short page is then shown at the
        // same index. The click below lands 100 pixels down that track, where a long page would
        // scroll.
        ShowPage(20);
        if (!c.barLeftOn) ClanListScroll.Enable(0);
        ShowPage(3);
        ClickAt(hitRects[5].left, hitRects[5].top + 100);
        ClanNoticeWindow.Main();
        EXPECT_EQ(ClanNoticeWindow.firstLine, 0) << "every line stays shown";
        EXPECT_EQ(C_menuN, CLAN_STATE_NOTICE_SHOWN);
        // A wheel turn reaches the window only while some clan scroll bar is on.
        EXPECT_EQ(ClanTakeMouseWheel(-120), c.barLeftOn ? 1 : 0);
        ClanNoticeWindow.Main();
        EXPECT_EQ(wheelDelta, 0);
        EXPECT_EQ(ClanNoticeWindow.firstLine, 0) << "every line stays shown";
        ClanNoticeWindow.Draw();
    }
}

} // namespace
