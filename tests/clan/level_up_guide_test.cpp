// The level-up guide and hint box: the unlocked entries by level, the page files and their line
// rules, the list and page layouts and clicks, the hint's icon, box, link and first-item hints,
// and the sample folder's pages.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "clan_module_fixture.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "clan/level_up_guide.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_states.h"
#include "support/recording_font.h"
#include "support/player_pointer.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "win32_file.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace clan_test;
using testing_support::ScopedGameDir;

std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i + 1);
    return text;
}

class LevelUpGuideTest : public ClanModuleFixture {
  protected:
    ScopedGameDir game;
    smUNITINFO player{};
    ScopedValue<DWORD> clock_{GameClock, 100000};
    ScopedBytes<sHELP_BOX_SLOT[HELP_BOX_SLOTS]> helpSlots_{HelpBoxWindow::slots};

    // The guide window, the hint and pendingHint are globals that outlive a test, so the page, the
    // hint and the pending number are reset here. A test that needs another level or class changes
    // player, which PlayerInfo points to.
    LevelUpGuideTest() {
        player.level = 1;
        player.classCode = 1;
        PlayerInfo = &player;
        ClanGuideWindow.page = {};
        ClanLevelHint = LevelUpHint{};
        pendingHint = 0;
    }
    // A page file naming one text file (and a picture that is not there) for a section.
    void WritePage(const char* section, const char* textKey, const std::string& text,
                   const std::string& textPath = "image\\clanImage\\Help\\AutoHelp\\page.txt") {
        // The ini is written anew with a single section, so a test has one page at a time, and
        // looking up another section or key finds nothing.
        game.dir().write("image/clanImage/Help/AutoHelp/LevelUp_Content.ini",
                         std::string("[") + section + "]\r\n" + textKey + "=" + textPath +
                             "\r\nPicture=none.tga\r\n");
        game.dir().write("image/clanImage/Help/AutoHelp/page.txt", text);
        // The files change behind the path cache, so it is emptied before the guide looks them up
        // again.
        plat::ForgetPathCache();
    }
    // The guide windows step in the clan module's order.
    testing_support::PlayerPointer pointer{[] {
        ClanLevelHint.Main();
        ClanGuideWindow.Main();
    }};
    void Click(int x, int y) { pointer.Click(x, y); }
};

TEST_F(LevelUpGuideTest, TheLevelUnlocksItsEntries) {
    // The count is the number of guide levels at or below the character's level. Levels 12, 13 and
    // 14 all give 12 and level 15 gives 13; the pairs stand on both sides of such steps.
    struct Case {
        int level, count;
    } cases[] = {{1, 1},   {8, 8},   {9, 9},   {11, 11}, {12, 12}, {13, 12}, {14, 12}, {15, 13},
                 {16, 13}, {17, 14}, {19, 14}, {20, 15}, {21, 15}, {22, 16}, {24, 16}, {25, 17},
                 {29, 17}, {30, 18}, {38, 18}, {39, 19}, {40, 20}, {49, 20}, {50, 21}, {54, 21},
                 {55, 22}, {59, 22}, {60, 23}, {64, 23}, {65, 24}, {69, 24}, {70, 25}, {74, 25},
                 {75, 26}, {78, 26}, {79, 27}, {80, 28}, {200, 28}};
    for (const Case& c : cases) {
        ClanGuideWindow.SetEntryCount(c.level);
        EXPECT_EQ(ClanGuideWindow.entryCount, c.count) << c.level;
    }
    // The loop ended on level 200 with 28 entries, so 28 here means that the call changed nothing.
    ClanGuideWindow.SetEntryCount(0);
    EXPECT_EQ(ClanGuideWindow.entryCount, 28) << "a level below 1 leaves the count";
    // Level 20 has 15 entries and the list shows ten rows, so the first row can go no further than
    // 15 - 10 = 5.
    ClanGuideWindow.SetEntryCount(20);
    EXPECT_EQ(ClanGuideWindow.maxFirstRow, 5);
}

TEST_F(LevelUpGuideTest, PageTextsBreakAtCarriageReturns) {
    // A carriage return ends a line and takes a following line feed with it. In "a\r\rb" the
    // second one comes straight after a lone one and stays as the first byte of the next line,
    // while in "one\r\n\r\nnever" it opens an empty line, where reading stops.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"two lines", "one\r\ntwo", {"one", "two"}},
        {"a last line end adds no line", "one\r\ntwo\r\n", {"one", "two"}},
        {"an empty line ends the page", "one\r\n\r\nnever", {"one"}},
        {"a lone carriage return breaks the line", "one\rtwo", {"one", "two"}},
        {"a carriage return at the end", "one\r", {"one"}},
        {"nothing", "", {}},
        {"a line feed alone is text", "a\nb", {"a\nb"}},
        {"the byte after a lone carriage return is text", "a\r\rb", {"a", "\rb"}},
    };
    // One page serves all cases, so each parse has to set the count afresh: the empty text must
    // give 0 after a case that left one line.
    GuidePage page{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseGuidePage(&page, c.text.c_str());
        ASSERT_EQ(page.lineCount, static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(page.lines[i], c.lines[i]);
    }
}

TEST_F(LevelUpGuideTest, LongPagesAndLinesAreCutWhereACharacterBegins) {
    GuidePage page{};
    ParseGuidePage(&page, Lines(150).c_str());
    EXPECT_EQ(page.lineCount, GUIDE_PAGE_LINES);
    EXPECT_STREQ(page.lines[99], "line 100");
    // The x's take offsets 0 to 97, the letter's first byte 98 and its second 99. A cut between
    // the two would leave half a letter, so the line ends after the x's.
    std::string longLine(98, 'x');
    longLine += "\xC3\xA9tail"; // a two-byte letter across byte 99
    ParseGuidePage(&page, longLine.c_str());
    EXPECT_EQ(std::string(page.lines[0]), std::string(98, 'x'));
}

TEST_F(LevelUpGuideTest, APageIsReadFromTheGameFolderOnly) {
    struct Case {
        const char* name;
        std::string path;
        int lines;
    } cases[] = {
        {"a page of the folder", "image\\clanImage\\Help\\AutoHelp\\page.txt", 3},
        {"an absolute path", "/etc/hostname", 0},
        {"a drive", "C:\\page.txt", 0},
        {"through \"..\"", "image\\..\\page.txt", 0},
        {"a missing file", "image\\nothing.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePage("Level_2", "Key2", Lines(3), c.path);
        // This file has five lines and the folder's page three, so the count tells which file was
        // read: 5 would mean that the ".." had been followed.
        game.dir().write("page.txt", Lines(5)); // there, but named through ".."
        ClanGuideWindow.LoadPage("Level_2", "Key2", "Picture");
        // The window's page still holds the three lines of the first case when the second one
        // loads, so a refused path must also empty the page.
        EXPECT_EQ(ClanGuideWindow.page.lineCount, c.lines);
    }
    WritePage("Level_2", "Key2", Lines(3));
    ClanGuideWindow.LoadPage("Level_2", "Other", "Picture");
    EXPECT_EQ(ClanGuideWindow.page.lineCount, 0) << "a missing key reads \"Error\", which names no file";
}

TEST_F(LevelUpGuideTest, EachGuideLevelHasItsPageAndPeopleSplitThree) {
    GuidePageKeys k{};
    // Class codes 1 to 4 in these cases lead to the Temscron pages and 5 to 9 to the Moraion ones,
    // but just at levels 1, 10 and 20. The key numbers follow no rule, since level 11 has Key11,
    // level 12 Key10, and Key24 serves two levels, so they cannot be worked out from the level.
    struct Case {
        int level, classCode;
        const char* section;
        const char* textKey;
        const char* pictureKey;
    } cases[] = {
        {1, 4, "CreateCha_Temscron", "Key0", "Guide1"},
        {1, 5, "CreateCha_Moraion", "Key1", "Guide2"},
        {2, 1, "Level_2", "Key2", "Guide3"},
        {3, 1, "Level_3", "Key3", "Guide4"},
        {4, 1, "Level_4", "Key4", "Guide5"},
        {5, 1, "Level_5", "Key5", "Guide6"},
        {6, 1, "Level_6", "Key6", "Guide7"},
        {7, 1, "Level_7", "Key24", "Guide26"},
        {8, 1, "Level_8", "Key7", "Guide8"},
        {9, 5, "Level_9", "Key25", "Guide27"},
        {10, 2, "Level_10_Temscron", "Key8", "Guide9"},
        {10, 7, "Level_10_Moraion", "Key9", "Guide10"},
        {11, 1, "Level_11", "Key11", "Guide11"},
        {12, 1, "Level_12", "Key10", "Guide11"},
        {15, 1, "Level_15", "Key11", "Guide12"},
        {17, 1, "Level_17", "Key12", "Guide13"},
        {20, 3, "Level_20_Temscron", "Key13", "Guide14"},
        {20, 9, "Level_20_Moraion", "Key24", "Guide15"},
        {22, 1, "Level_22", "Key14", "Guide16"},
        {25, 1, "Level_25", "Key15", "Guide17"},
        {30, 1, "Level_30", "Key16", "Guide18"},
        {39, 1, "Level_39", "Key26", "Guide26"},
        {40, 1, "Level_40", "Key17", "Guide19"},
        {50, 1, "Level_50", "Key18", "Guide20"},
        {55, 1, "Level_55", "Key19", "Guide21"},
        {60, 1, "Level_60", "Key20", "Guide22"},
        {65, 1, "Level_65", "Key21", "Guide23"},
        {70, 1, "Level_70", "Key22", "Guide24"},
        {75, 1, "Level_75", "Key28", "Guide24"},
        {79, 1, "Level_79", "Key79", "Guide79"},
        {80, 1, "Level_80", "Key23", "Guide25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(FindGuidePage(c.level, c.classCode, &k));
        EXPECT_STREQ(k.section, c.section);
        EXPECT_STREQ(k.textKey, c.textKey);
        EXPECT_STREQ(k.pictureKey, c.pictureKey);
    }
    // Levels between two guide levels have no page of their own, and neither do 0 and anything
    // past the last guide level, here 81.
    for (int level : {13, 14, 16, 81, 0})
        EXPECT_FALSE(FindGuidePage(level, 1, &k)) << level;
    // Each level the list can offer needs a page for both peoples, or its row would open nothing;
    // codes 1 and 5 stand for one people each.
    for (int level : GuideLevels)
        EXPECT_TRUE(FindGuidePage(level, 1, &k) && FindGuidePage(level, 5, &k)) << level;
}

TEST_F(LevelUpGuideTest, ThePageScrollsFromFourteenLines) {
    for (int lines : {13, 14}) {
        SCOPED_TRACE(lines);
        // The text is parsed before the layout is set, because the layout decides from the line
        // count whether the page scrolls.
        ClanGuideWindow.ParsePage(Lines(lines).c_str());
        ClanGuideWindow.SetMenuLayout(1);
        EXPECT_EQ(GuideScroll.active, lines > 13 ? 1 : 0);
        EXPECT_EQ(hitCount, 16);
        EXPECT_EQ(ClanGuideWindow.thumbX, 598);
    }
    for (int entries : {10, 11}) {
        ClanGuideWindow.entryCount = entries;
        ClanGuideWindow.SetMenuLayout(0);
        EXPECT_EQ(hitCount, 25);
        // With the thumb at the end of its 246 pixels of travel the first row is the last possible
        // one: 0 for ten entries, 1 for eleven.
        EXPECT_EQ(GuideScroll.FirstLine(GuideScroll.top + 246), entries - 10) << entries;
    }
}

TEST_F(LevelUpGuideTest, AShortPageOpenedFromAScrollingListKeepsItsLinesInPlace) {
    // Thirteen is the crossing point of two limits: as list entries it is above the ten rows shown
    // and scrolls, as page lines it still fits.
    WritePage("Level_15", "Key11", Lines(13));
    player.level = 15;
    OpenGuideList();
    ASSERT_EQ(ClanGuideWindow.entryCount, 13);
    ASSERT_EQ(GuideScroll.active, 1) << "thirteen entries scroll";
    // Row 0 is the newest level, 15, whose page has thirteen lines.
    Click(270, 91 + 5);
    ASSERT_EQ(ClanGuideWindow.mode, 1);
    ASSERT_EQ(ClanGuideWindow.page.lineCount, 13);
    for (int turn = 0; turn < 3; ++turn) {
        wheelDelta = -120;
        pointer.Step();
    }
    EXPECT_EQ(ClanGuideWindow.firstLine, 0);
    EXPECT_EQ(GuideScroll.active, 0);
}

TEST_F(LevelUpGuideTest, ARowBelowTheLastEntryOpensNothing) {
    // The window is a global and may still hold the level of an earlier page, so it is set to 0 to
    // make an opened page show.
    ClanGuideWindow.pageLevel = 0;
    player.level = 3;
    OpenGuideList();
    ASSERT_EQ(ClanGuideWindow.entryCount, 3);
    // Three entries fill rows 0 to 2, so row 3 is the first empty one and row 9 the last of the
    // ten shown. Rows are 24 pixels high from y 91, which puts the clicks at 168 and 312.
    for (int row : {3, 9}) {
        SCOPED_TRACE(row);
        Click(270, 91 + 24 * row + 5);
        EXPECT_EQ(ClanGuideWindow.mode, 0);
        EXPECT_EQ(ClanGuideWindow.pageLevel, 0);
    }
}

TEST_F(LevelUpGuideTest, TheListShowsTheNewestLevelFirstAndItsLastRowOpensLevelOne) {
    // Just the Moraion section is in the ini, so choosing the wrong people for class code 6 would
    // leave the page without this line.
    WritePage("CreateCha_Moraion", "Key1", "first page of the other people");
    player.level = 3;
    player.classCode = 6;
    OpenGuideList();
    EXPECT_EQ(ClanGuideWindow.entryCount, 3);
    // Row 0 is level 3, row 2 (the last) level 1 of the character's people.
    Click(270, 91 + 24 * 2 + 5);
    ClanGuideWindow.Main();
    EXPECT_EQ(ClanGuideWindow.mode, 1);
    EXPECT_EQ(ClanGuideWindow.pageLevel, 1);
    EXPECT_STREQ(ClanGuideWindow.page.lines[0], "first page of the other people");
    // Back to the list, then close.
    Click(240, 370);
    ClanGuideWindow.Main();
    EXPECT_EQ(ClanGuideWindow.mode, 0);
    Click(410, 370);
    ClanGuideWindow.Main();
    EXPECT_EQ(ClanGuideWindow.mode, -1);
    EXPECT_EQ(ClanGuideWindow.visible, 0);
    EXPECT_EQ(guideShown, 0);
}

// Dragging the thumb to the bottom shows the oldest ten entries; the top row is then the
// eleventh-newest level's page.
TEST_F(LevelUpGuideTest, AScrolledListOpensThePageOfTheRowShown) {
    player.level = 80;
    OpenGuideList();
    ASSERT_EQ(ClanGuideWindow.entryCount, 28);
    // The pointer first rests on the thumb, whose top is at 75, and is then dragged 320 pixels
    // down. That is more than the 246 of its travel, so the thumb stops at 321.
    pointer.MoveTo(605, 80);
    pointer.DragTo(605, 400);
    EXPECT_EQ(ClanGuideWindow.thumbY, 75 + 246);
    EXPECT_EQ(ClanGuideWindow.firstLine, 18);
    Click(270, 91 + 5);
    EXPECT_EQ(ClanGuideWindow.mode, 1);
    // First row 18 skips the 18 newest of the 28 entries, levels 80 down to 11. Levels 10 to 1
    // stay in view, with 10 in the top row.
    EXPECT_EQ(ClanGuideWindow.pageLevel, 10);
}

TEST_F(LevelUpGuideTest, TheSwitchTurnsTheLevelHintsOffButNotTheFirstItemHint) {
    WritePage("Level_2", "Key2", Lines(3));
    OpenGuideList();
    // This click lands on the switch in the open list and turns autoGuide off.
    Click(560, 365);
    ClanGuideWindow.Main();
    EXPECT_EQ(ClanGuideWindow.autoGuide, 0);
    player.level = 2;
    // Level 2 has its page on disk, so the hint staying at -1 comes from the switch and not from a
    // missing page.
    ShowLevelUpGuide();
    EXPECT_EQ(ClanLevelHint.state, -1) << "hints are off";
    // OnFirstItem just notes the hint's number in pendingHint. The next Main opens the box for it
    // and sets the number back to 0, without going through the switch that ShowLevelUpGuide obeys.
    LevelUpHint::OnFirstItem(0x01030100);
    EXPECT_EQ(pendingHint, 1);
    ClanLevelHint.Main();
    EXPECT_EQ(ClanLevelHint.state, 1) << "the first-item hint shows all the same";
    EXPECT_EQ(pendingHint, 0);
}

TEST_F(LevelUpGuideTest, AGuideLevelShowsTheBlinkingIconAndOtherLevelsNothing) {
    WritePage("Level_15", "Key11", Lines(2));
    // Level 13 lies between the guide levels 12 and 15, so reaching it must not bring up the icon.
    player.level = 13;
    ShowLevelUpGuide();
    EXPECT_EQ(ClanLevelHint.state, -1);
    player.level = 15;
    ShowLevelUpGuide();
    EXPECT_EQ(ClanLevelHint.state, 0);
    EXPECT_EQ(ClanLevelHint.rectCount, 2);
    // The mouse is kept away from the icon while the blinking is timed.
    MousePosX = MousePosY = 500;
    ClanLevelHint.Main(); // the first step starts the clock
    const int first = ClanLevelHint.blink;
    // The blink changes once 700 have passed on GameClock since the first step: 699 is too early,
    // and one more turns it. The comparison is with the value read before, so it does not matter
    // which phase comes first.
    GameClock += 699;
    ClanLevelHint.Main();
    EXPECT_EQ(ClanLevelHint.blink, first) << "not yet";
    GameClock += 1;
    ClanLevelHint.Main();
    EXPECT_NE(ClanLevelHint.blink, first);
    // A click on the icon opens the box.
    Click(20, 20);
    ClanLevelHint.Main();
    EXPECT_EQ(ClanLevelHint.state, 1);
    EXPECT_EQ(ClanLevelHint.rectCount, 6);
}

TEST_F(LevelUpGuideTest, SevenLinesShowFiveAndTheLinkWhichOpensTheGuideOnTheLevel) {
    // The box has six rows. Six lines fill them; with seven, the sixth row goes to the link, so
    // lineCount is 6 both times and more tells the two apart.
    for (int lines : {6, 7}) {
        SCOPED_TRACE(lines);
        WritePage("Level_2", "Key2", Lines(lines));
        ClanLevelHint.LoadLevelPage(2, 1);
        EXPECT_EQ(ClanLevelHint.lineCount, 6);
        EXPECT_EQ(ClanLevelHint.more, lines > 6 ? 1 : 0);
    }
    player.level = 2;
    // The loop's last page had seven lines, so this layout has a link. The state is set by hand in
    // place of the click on the icon.
    ClanLevelHint.SetMenuLayout(1);
    ClanLevelHint.state = 1;
    const LevelUpHint::Rect link = ClanLevelHint.rects[0];
    EXPECT_EQ(link.left, 5 + 70);
    // The box stands at (5, 5) and its rows are 13 pixels high, so the link begins at x 75 and y 5
    // + 78 + 32 + 4 = 119.
    EXPECT_EQ(link.top, 5 + 13 * 6 + 32 + 4);
    Click(link.left + 3, link.top + 3);
    ClanLevelHint.Main();
    EXPECT_EQ(ClanLevelHint.state, -1);
    // The link closes the hint and opens the guide straight on the page of the hint's level, not
    // on the list.
    EXPECT_EQ(ClanGuideWindow.visible, 1);
    EXPECT_EQ(ClanGuideWindow.mode, 1);
    EXPECT_EQ(ClanGuideWindow.pageLevel, 2);
    EXPECT_EQ(guideShown, 1);
}

// Over the close button the box flag is up (the mouse is over a clan box); closing must put it
// down, or the game's help boxes stay refused after the hint is gone.
TEST_F(LevelUpGuideTest, TheCloseButtonTakesTheBoxFlagDownWithTheHint) {
    // Code 0x02010100 asks for hint 2, and this is the page written for it.
    WritePage("Level_1_D", "Key30", Lines(2));
    LevelUpHint::OnFirstItem(0x02010100);
    pointer.Step();
    ASSERT_EQ(ClanLevelHint.state, 1);
    // The rectangle is copied, so it keeps its place for the click whatever closing does to the
    // hint's own.
    const LevelUpHint::Rect close = ClanLevelHint.rects[1];
    pointer.MoveTo(close.left + 2, close.top + 2);
    // Resting on the button is enough to raise the flag, before any click.
    EXPECT_EQ(boxShown, 1);
    Click(close.left + 2, close.top + 2);
    EXPECT_EQ(ClanLevelHint.state, -1);
    EXPECT_EQ(boxShown, 0);
}

// The open box's texts: six lines all shown; seven give five and the link.
TEST_F(LevelUpGuideTest, TheOpenBoxShowsSixLinesOrFiveAndTheLink) {
    testing_support::TextRecordingFont font;
    // Destruction runs in reverse order, so the font table is put back while the recording font
    // still exists.
    ScopedBytes<decltype(InterfaceFonts)> fonts{InterfaceFonts};
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    InterfaceFonts[INTERFACE_FONT_NORMAL] = &font;
    struct Case {
        int lines, shown;
        bool link;
    } cases[] = {{6, 6, false}, {7, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        WritePage("Level_2", "Key2", Lines(c.lines));
        ClanLevelHint.LoadLevelPage(2, 1);
        ClanLevelHint.SetMenuLayout(1);
        ClanLevelHint.state = 1;
        // The font collects rows over all draws, so the rows of the six-line case must go before
        // the next one is counted.
        font.rows.clear();
        ClanLevelHint.Draw();
        std::vector<std::string> texts;
        bool link = false;
        for (const auto& row : font.rows) {
            if (row.x != 5 + 70) continue; // the shadows lie a pixel to the right
            if (row.text == ">>more..")
                link = true;
            else
                texts.push_back(row.text);
        }
        ASSERT_EQ(static_cast<int>(texts.size()), c.shown);
        EXPECT_EQ(texts.back(), "line " + std::to_string(c.shown));
        EXPECT_EQ(font.rows[1].y, 5 + 28);
        EXPECT_EQ(link, c.link);
    }
}

TEST_F(LevelUpGuideTest, TheFirstItemPicksTheWeaponHintByCategoryAndKind) {
    // Hint 1 needs a first byte of 01 and a second byte from 01 to 08, the two ends tried here. A
    // second byte of 00 or 09, or a first byte of 02, gives hint 2.
    struct Case {
        uint32_t code;
        int hint;
    } cases[] = {{0x01010100, 1}, {0x01080200, 1}, {0x01090100, 2}, {0x01000100, 2}, {0x02010100, 2}};
    for (const Case& c : cases) {
        // Main does not run between the cases, so each call has to replace the number that the one
        // before left pending.
        LevelUpHint::OnFirstItem(c.code);
        EXPECT_EQ(pendingHint, c.hint) << std::hex << c.code;
    }
}

TEST_F(LevelUpGuideTest, TheSampleFolderHasTheFirstPagesAndTitles) {
    // The folder is named in small letters here, while WritePage uses mixed case for the same
    // files; both are found because the lookup does not mind the case.
    const char* folder = "image/clanimage/help/autohelp";
    std::filesystem::create_directories(game.dir().file(folder));
    // Without options this copies the files lying directly in the folder and does not go down into
    // folders below it.
    std::filesystem::copy(std::filesystem::path(GAME_DATA_DIR) / folder, game.dir().file(folder));
    plat::ForgetPathCache();
    ClanGuideWindow.LoadTitles();
    EXPECT_STREQ(ClanGuideWindow.titles[0], "Level 1");
    // The titles follow the guide levels in rising order, so the last of the 28, index 27, is
    // level 80, although the list shows the newest first.
    EXPECT_STREQ(ClanGuideWindow.titles[27], "Level 80");
    for (int classCode : {1, 5}) {
        EXPECT_EQ(ClanLevelHint.LoadLevelPage(1, classCode), 1);
        EXPECT_GT(ClanLevelHint.page.lineCount, 0) << classCode;
    }
    // This is the state left by the loop's last load, class code 5, whose first page fits without
    // a link.
    EXPECT_EQ(ClanLevelHint.more, 0);
    ClanLevelHint.LoadLevelPage(1, 1);
    EXPECT_EQ(ClanLevelHint.more, 1) << "the first page has seven lines";
    for (auto [section, key] : {std::pair{"Level_1_W", "Key29"},
                                {"Level_1_D", "Key30"},
                                {"Level_15", "Key11"},
                                {"Level_2", "Key2"}}) {
        // The picture key names nothing on purpose, as just the text of the page is checked.
        ClanGuideWindow.LoadPage(section, key, "none");
        EXPECT_GT(ClanGuideWindow.page.lineCount, 0) << section;
    }
}

// The hint box's tiles, each its own colour, drawn into the back buffer.
class HintBoxDrawTest : public ClanModuleFixture {
  protected:
    static constexpr uint32_t TILES[9] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                          0xFF00FF, 0xFF8000, 0x0080FF, 0x80FF00};
    testing_support::ScopedDeviceGlobals deviceGlobals;
    ScopedGameDir game;
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    std::unique_ptr<d3d9test::TestDevice> device;

    void SetUp() override {
        // The files are numbered from 1 and the colours from 0, so GH-Box01 gets TILES[0].
        for (int k = 1; k <= 9; ++k)
            game.dir().write("image/Dovarada/Help/GH-Box0" + std::to_string(k) + ".tga",
                             image_files::SolidTga(8, 8, 0xFF000000u | TILES[k - 1]));
        plat::ForgetPathCache();
        device = std::make_unique<d3d9test::TestDevice>(160, 120, false);
        lpD3DDevice = device->dev;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        // LoadImages just enters the tiles in the texture list; LoadPendingTextures then makes the
        // textures, which needs the device set above.
        ClanLevelHint.LoadImages();
        LoadPendingTextures();
    }
    void TearDown() override {
        ClanLevelHint.Clear();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    // The tile whose colour the pixel shows (drawn at alpha 250 over black), 0 none.
    int TileAt(int x, int y) {
        const uint32_t c = device->Pixel(x, y) & 0xFFFFFF;
        for (int k = 1; k <= 9; ++k) {
            bool same = true;
            for (int shift : {0, 8, 16}) {
                const int want = (TILES[k - 1] >> shift) & 0xFF, got = (c >> shift) & 0xFF;
                same = same && std::abs(want * 250 / 255 - got) <= 3;
            }
            if (same) return k;
        }
        return 0;
    }
};

TEST_F(HintBoxDrawTest, TheNineTilesLieWhereTheBoxPutsThem) {
    device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->dev->BeginScene();
    // Two columns, one row at (8, 10): the right column at 8 + 32 + 32 = 72, the bottom row at
    // 10 + 32 + 13 + 10 - 5 = 60.
    LevelUpHint::DrawBox(8, 10, 2, 1);
    device->dev->EndScene();
    // Tiles are drawn 32 pixels wide, so the first covers x 8 to 39 and the third ends at 103. The
    // middle row is probed down to y 57, above the bottom row's start at 60. The last three probes
    // lie one pixel outside the box and must stay black.
    struct Probe {
        int x, y, tile;
    } probes[] = {
        {8, 10, 1},  {39, 41, 1}, {40, 10, 2}, {71, 41, 2},  {72, 10, 3},  {103, 41, 3}, {8, 42, 4},
        {39, 57, 4}, {40, 42, 5}, {71, 57, 5}, {72, 42, 6},  {103, 57, 6}, {8, 60, 7},   {39, 91, 7},
        {40, 60, 8}, {71, 91, 8}, {72, 60, 9}, {103, 91, 9}, {7, 10, 0},   {104, 10, 0}, {8, 92, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(TileAt(p.x, p.y), p.tile) << p.x << "," << p.y;
}

// Without the clan service (the sample's server names none) the game's start still makes the
// hint's images: its icon and label show in the corner where the level-up guide puts them, not
// whatever other images held their indices.
TEST(LevelUpHintStartTest, TheHintsIconAndLabelShowWithoutTheClanService) {
    // White belongs to the other images, so a white pixel at the probes would show that the hint
    // drew with someone else's index.
    constexpr uint32_t ICON = 0x20C040, LABEL = 0xC04020, OTHER = 0xFFFFFF;
    testing_support::ClanModuleGuard clanModule;
    ResetClanModule();
    testing_support::ScopedDeviceGlobals deviceGlobals;
    ScopedGameDir game;
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    game.dir().write("image/other.tga", image_files::SolidTga(8, 8, 0xFF000000u | OTHER));
    game.dir().write("image/Dovarada/Help/help_icon03.tga",
                     image_files::SolidTga(64, 64, 0xFF000000u | ICON));
    game.dir().write("image/Dovarada/Help/help_icon02t.tga",
                     image_files::SolidTga(64, 32, 0xFF000000u | LABEL));
    plat::ForgetPathCache();
    auto device = std::make_unique<d3d9test::TestDevice>(160, 120, false);
    lpD3DDevice = device->dev;
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    // The game's image set holds the interface's own images before the clan module's.
    for (int i = 0; i < 40; ++i)
        RegisterImage("image\\other.tga", nullptr, 0, 0, 0, 1);
    // The test is about a start without the service, so it stops here if the service is on.
    ASSERT_EQ(clanServiceEnabled, 0);
    InitClanModule(1);
    LoadPendingTextures();
    ClanLevelHint.SetPosition(0, 0);
    // State 0 is the icon, and blink is set by hand because no Main runs here to turn it.
    ClanLevelHint.state = 0;
    ClanLevelHint.blink = 1;
    ClanLevelHint.SetMenuLayout(0);
    device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->dev->BeginScene();
    ClanLevelHint.Draw();
    device->dev->EndScene();
    // The icon's box runs from (9, 12), the label's from (49, 19) and over the icon.
    EXPECT_EQ(device->Pixel(20, 40) & 0xFFFFFF, ICON);
    EXPECT_EQ(device->Pixel(100, 30) & 0xFFFFFF, LABEL);
    CloseClanModule();
    FreeImageMaterials();
    CloseTextureList();
    InitTextureList();
    lpD3DDevice = nullptr;
}

// The guide's page drawn into the back buffer: its picture, except on the pages of levels 9 and 39.
class GuidePageDrawTest : public ClanModuleFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    ScopedGameDir game;
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    std::unique_ptr<d3d9test::TestDevice> device;

    void SetUp() override {
        game.dir().write("image/page.tga", image_files::SolidTga(128, 128, 0xFF00FF00u));
        game.dir().write("image/Dovarada/Help/scl_bar.tga", image_files::SolidTga(8, 256, 0xFFFF0000u));
        plat::ForgetPathCache();
        device = std::make_unique<d3d9test::TestDevice>(640, 480, false);
        lpD3DDevice = device->dev;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        // The page is emptied before LoadPicture puts the new picture into it; emptying it
        // afterwards would lose the pointer that TearDown releases.
        ClanGuideWindow.page = {};
        ClanGuideWindow.LoadPicture("image\\page.tga");
        ClanGuideWindow.LoadImages();
        LoadPendingTextures();
    }
    void TearDown() override {
        // The page's picture has its own release, apart from the images that Clear gives back, and
        // both must go before the device.
        ReleaseGuidePicture(&ClanGuideWindow.page);
        ClanGuideWindow.Clear();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
};

TEST_F(GuidePageDrawTest, ThePictureIsLeftOutOnThePagesOfLevelsNineAndThirtyNine) {
    // The picture is loaded once and stays loaded for all four levels, so its absence on 9 and 39
    // is a choice Draw makes from pageLevel. Level 40 after 39 shows that it comes back.
    ASSERT_NE(ClanGuideWindow.page.picture, nullptr);
    ClanGuideWindow.visible = 1;
    ClanGuideWindow.SetMode(1);
    ClanGuideWindow.SetMenuLayout(1);
    for (int level : {2, 9, 39, 40}) {
        SCOPED_TRACE(level);
        ClanGuideWindow.pageLevel = level;
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->dev->BeginScene();
        ClanGuideWindow.Draw();
        device->dev->EndScene();
        const bool shown = level != 9 && level != 39;
        // The middle and the far corner of the 128 x 128 picture at (430, 220).
        for (auto [x, y] : {std::pair{494, 284}, {557, 347}})
            EXPECT_EQ(device->Pixel(x, y) & 0xFFFFFF, shown ? 0x00FF00u : 0u) << x << "," << y;
    }
}

TEST_F(GuidePageDrawTest, TheListDrawsItsScrollBarFromElevenEntries) {
    ClanGuideWindow.visible = 1;
    ClanGuideWindow.SetMode(0);
    for (int entries : {10, 11}) {
        SCOPED_TRACE(entries);
        ClanGuideWindow.entryCount = entries;
        // The layout is set again after each change of entryCount, as it decides whether the list
        // scrolls.
        ClanGuideWindow.SetMenuLayout(0);
        // The target is cleared to black, and the bar's file is the one red image in the folder,
        // so red at the probe means that the bar was drawn.
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->dev->BeginScene();
        ClanGuideWindow.Draw();
        device->dev->EndScene();
        // The bar's middle, below the thumb.
        EXPECT_EQ(device->Pixel(605, 75 + 200) & 0xFFFFFF, entries > 10 ? 0xFF0000u : 0u);
    }
}

} // namespace
