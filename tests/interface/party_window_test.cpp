// The party window's members, recent names, friend and deny lists with their file, the panel's
// slide and the invite popup.
#include "interface/party_window.h"

#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"

#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include "support/drawn_quads.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedGameDir;

// Every global of the window, put back after each test.
class PartyWindowGuard {
  public:
    // The ScopedBytes members below are built before this body runs, so they hold the old bytes by
    // the time the globals are cleared here. Clearing in a member's initialiser above them would
    // save the cleared values instead.
    PartyWindowGuard() {
        std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
        std::memset(PartyListNames, 0, sizeof PartyListNames);
        std::memset(PartyWindow::memberId, 0, sizeof PartyWindow::memberId);
        PartyPanel = sPARTY_PANEL{};
        PartyListFile[0] = 0; // no test writes into another test's folder
        PartyWindow::memberCount = 0;
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        // Tab 2 is also the tab a finished slide out goes back to, so each test starts as if the
        // panel had just been hidden.
        PartyWindow::tab = 2;
        PartyWindow::inviteShown = 0;
        PartyWindow::inviteId = 0;
    }

  private:
    // Allocated on the heap, so the copy of the whole name table does not sit inside the fixture
    // object.
    std::unique_ptr<ScopedBytes<decltype(PartyListNames)>> lists_ =
        std::make_unique<ScopedBytes<decltype(PartyListNames)>>(PartyListNames);
    ScopedBytes<decltype(PartyMemberRows)> rows_{PartyMemberRows};
    ScopedBytes<decltype(PartyWindow::memberId)> ids_{PartyWindow::memberId};
    ScopedBytes<sPARTY_PANEL> panel_{PartyPanel};
    ScopedBytes<decltype(PartyListFile)> file_{PartyListFile};
    ScopedBytes<int> count_{PartyWindow::memberCount}, slide_{PartyWindow::slideState},
        tab_{PartyWindow::tab}, shown_{PartyWindow::inviteShown}, id_{PartyWindow::inviteId},
        page_{PartyTabWindow::page};
    ScopedBytes<decltype(PartyWindow::inviteName)> name_{PartyWindow::inviteName};
};

// GoogleTest builds a new fixture for each test, so the guard clears the window's globals before a
// test body starts and puts them back when the fixture is destroyed.
class PartyWindowTest : public ::testing::Test {
  protected:
    PartyWindowGuard guard;

    // Fields without a parameter, such as leader and values, stay zero. A name too long for the
    // row is cut by snprintf and still ends in a zero byte.
    static PartyMember Member(const char* name, int id, int life) {
        PartyMember m{};
        std::snprintf(m.name, sizeof m.name, "%s", name);
        m.id = id;
        m.lifePercent = life;
        return m;
    }
    // Gives the used rows from the top down. Empty rows are skipped, so a gap between two names
    // would not show in the result.
    static std::vector<std::string> Recent() {
        std::vector<std::string> out;
        for (int i = 0; i < PARTY_RECENT_ROWS; ++i)
            if (PartyListNames[PARTY_LIST_RECENT][i][0]) out.push_back(PartyListNames[PARTY_LIST_RECENT][i]);
        return out;
    }
};

// Walks the member rows through their life: set by row number, updated by id, counted, then
// dropped by LeaveParty. The steps build on each other, so their order matters.
TEST_F(PartyWindowTest, MembersAreSetUpdatedOnlyByTheirOwnIdAndClearedWhenThePartyEnds) {
    const PartyMember a = Member("Ana", 11, 80), b = Member("Bo", 12, 50);
    // Rows can be filled while the member count is still 0; the count is set separately
    // afterwards.
    EXPECT_EQ(SetPartyMember(&a, 0), 1);
    EXPECT_EQ(SetPartyMember(&b, 1), 1);
    EXPECT_EQ(SetPartyMember(&b, PARTY_MEMBER_MAX), 0) << "a seventh row does not exist";
    EXPECT_EQ(SetPartyMember(&b, -1), 0);
    SetPartyMemberCount(2);
    EXPECT_EQ(PartyWindow::memberId[1], 12u);

    // The empty name is deliberate: if an update copied the name, row 1 would lose "Bo".
    PartyMember update = Member("", 12, 20);
    update.values[0] = 7;
    // Row 0 holds id 11 and the update carries id 12, so it is refused. The same update fits row
    // 1.
    EXPECT_EQ(UpdatePartyMember(&update, 0), 0) << "row 0 holds another id";
    EXPECT_EQ(UpdatePartyMember(&update, 1), 1);
    EXPECT_EQ(PartyMemberRows[1].lifePercent, 20);
    EXPECT_EQ(PartyMemberRows[1].values[0], 7);
    EXPECT_STREQ(PartyMemberRows[1].name, "Bo") << "an update keeps the name";

    // The count is held between 0 and 6: -3 becomes 0, 7 becomes 6, and a huge value cannot push
    // later loops past the member rows.
    struct {
        int sent, kept;
    } const counts[] = {{-3, 0}, {0, 0}, {4, 4}, {6, 6}, {7, 6}, {1 << 30, 6}};
    for (const auto& c : counts) {
        SetPartyMemberCount(c.sent);
        EXPECT_EQ(PartyWindow::memberCount, c.kept) << c.sent;
    }

    // Leaving while the panel is shown starts the slide out instead of hiding it at once, so the
    // state is OUT here and reaches HIDDEN only through later Main steps.
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    PartyPanel.selected = 1;
    LeaveParty();
    EXPECT_EQ(PartyWindow::memberCount, 0);
    EXPECT_EQ(PartyPanel.selected, -1);
    EXPECT_EQ(PartyMemberRows[0].id, 0);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
}

// The recent list has seven rows with the newest name on top. A new name pushes the others down,
// and with all rows filled the bottom one is lost.
TEST_F(PartyWindowTest, ARecentNameMovesToTheTopWithoutADuplicateAndTheSeventhDrops) {
    for (const char* n : {"a", "b", "c", "d", "e", "f", "g"})
        PartyWindow::AddWhisperName(n);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"g", "f", "e", "d", "c", "b", "a"}));
    // "d" stood in the fourth row. It is taken out there and put on top, so g, f and e move down
    // by one while c, b and a stay where they are.
    PartyWindow::AddWhisperName("d");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"d", "g", "f", "e", "c", "b", "a"}));
    // "h" is new and the list is full, so everything moves down one row and "a" falls off the end.
    PartyWindow::AddWhisperName("h");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"h", "d", "g", "f", "e", "c", "b"}));
    EXPECT_EQ(PartyWindow::AddWhisperName(""), 0);
    PartyWindow::AddWhisperName("a-name-far-longer-than-the-thirty-one-bytes-a-row-holds");
    // PARTY_NAME_SIZE counts the closing zero byte, so the longest name kept is one byte shorter.
    // Longer names are cut, not refused.
    EXPECT_EQ(std::strlen(PartyListNames[PARTY_LIST_RECENT][0]), size_t(PARTY_NAME_SIZE - 1));

    char out[PARTY_NAME_SIZE];
    // Row 0 now holds the cut long name, so "h" is in row 1. This also shows that the empty name
    // before it took no row.
    EXPECT_EQ(GetPartyListName(PARTY_LIST_RECENT, 1, out), 1);
    EXPECT_STREQ(out, "h");
    // A row equal to the row count, a list number of 3 and an empty row all give 0, so callers
    // must check the result before using the name.
    EXPECT_EQ(GetPartyListName(PARTY_LIST_RECENT, PARTY_RECENT_ROWS, out), 0);
    EXPECT_EQ(GetPartyListName(3, 0, out), 0);
    EXPECT_EQ(GetPartyListName(PARTY_LIST_FRIENDS, 0, out), 0) << "an empty row";
}

// Account and name become parts of a path, so a part that is "." or "..", or that holds a slash,
// backslash, colon or line break, is refused. A null account merely leaves its folder out, and
// bytes above 0x7f pass through unchanged.
TEST_F(PartyWindowTest, HostileNamesAreRefusedForTheListFile) {
    struct {
        const char* account;
        const char* name;
        const char* path; // nullptr: refused
    } const cases[] = {
        {"acct", "Ana", ".\\savedata\\acct\\Ana.ini"},
        {"", "Ana", ".\\savedata\\Ana.ini"},
        {nullptr, "Ana", ".\\savedata\\Ana.ini"},
        {"acct", "\xec\x95\x84\xeb\x82\x98", ".\\savedata\\acct\\\xec\x95\x84\xeb\x82\x98.ini"},
        {"acct", "..", nullptr},
        {"acct", ".", nullptr},
        {"..", "Ana", nullptr},
        {"acct", "..\\..\\evil", nullptr},
        {"acct", "a/b", nullptr},
        {"a\\b", "Ana", nullptr},
        {"acct", "line\nbreak", nullptr},
        {"acct", "", nullptr},
        {"acct", "c:x", nullptr},
    };
    for (const auto& c : cases) {
        char path[MAX_PATH];
        const bool ok = PartyListFilePath(c.account, c.name, path, sizeof path);
        EXPECT_EQ(ok, c.path != nullptr) << c.name;
        // The buffer starts uninitialised and a refusal promises nothing about its contents, so it
        // is read only when a path is expected.
        if (c.path) {
            EXPECT_STREQ(path, c.path) << c.name;
        }
    }
}

// Follows one list file from creation through adding, reloading and deleting. LoadPartyLists has
// to come before the first add, as adding a name while no file is known changes memory alone.
TEST_F(PartyWindowTest, TheListFileIsCreatedAndFriendsAndDeniedNamesSurviveALoad) {
    // The list path is relative (".\savedata\..."), so the temporary game folder must be in place
    // before the first file call.
    ScopedGameDir dir;
    EXPECT_EQ(CreatePartyListFile("acct", "Ana"), 1);
    ASSERT_TRUE(dir.dir().exists("savedata/acct/Ana.ini"));
    const std::string empty = dir.dir().read("savedata/acct/Ana.ini");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 means the file begins with the friend section.
    EXPECT_EQ(empty.rfind("[FRIEND]\r\nID00=\r\n", 0), 0u);
    // The friend section's last key is ID100, followed directly by the deny section, whose keys
    // start at ID00 again.
    EXPECT_NE(empty.find("ID100=\r\n[DENY]\r\nID00=\r\n"), std::string::npos);

    ASSERT_EQ(LoadPartyLists("acct", "Ana"), 1);
    EXPECT_EQ(AddFriend("Bo"), 1);
    EXPECT_EQ(AddFriend("Bo"), 0) << "already listed";
    EXPECT_EQ(AddFriend("Cy"), 1);
    EXPECT_EQ(AddPartyListName(PARTY_LIST_DENY, "Mal"), 1);
    // Creating a second time reports success but must not write the empty template over the names.
    // The load below would find nothing if it did.
    EXPECT_EQ(CreatePartyListFile("acct", "Ana"), 1) << "an existing file is kept";

    // With the names wiped from memory, whatever the next load finds must have come from the file.
    std::memset(PartyListNames, 0, sizeof PartyListNames);
    ASSERT_EQ(LoadPartyLists("acct", "Ana"), 1);
    EXPECT_STREQ(PartyListNames[PARTY_LIST_FRIENDS][0], "Bo");
    EXPECT_STREQ(PartyListNames[PARTY_LIST_FRIENDS][1], "Cy");
    // The wipe left this counter at 2, so a load that added to it would give 4. It has to set the
    // count afresh.
    EXPECT_EQ(PartyPanel.listCount[PARTY_LIST_FRIENDS], 2);
    EXPECT_STREQ(PartyListNames[PARTY_LIST_DENY][0], "Mal");

    // The deletion reaches the file as well: after a reload "Cy" is in row 0, with no gap left by
    // "Bo".
    DeletePartyListName(PARTY_LIST_FRIENDS, 0);
    ASSERT_EQ(LoadPartyLists("acct", "Ana"), 1);
    EXPECT_STREQ(PartyListNames[PARTY_LIST_FRIENDS][0], "Cy");
    EXPECT_EQ(PartyPanel.listCount[PARTY_LIST_FRIENDS], 1);
}

// A refusal happens after the savedata folder is made but before the account's own folder, so the
// first exists and the second does not. Neither creating nor loading may leave anything at the
// place the name points to.
TEST_F(PartyWindowTest, ARefusedNameStillMakesTheSaveFolderButWritesNothingOutsideIt) {
    ScopedGameDir dir;
    for (const char* name : {"..", "..\\x", "a/b"}) {
        EXPECT_EQ(CreatePartyListFile("acct", name), 0) << name;
        EXPECT_EQ(LoadPartyLists("acct", name), 0) << name;
    }
    // The account is checked like the name: "../up" would otherwise lead out of savedata.
    EXPECT_EQ(CreatePartyListFile("../up", "Ana"), 0);
    EXPECT_TRUE(dir.dir().exists("savedata"));
    EXPECT_FALSE(dir.dir().exists("savedata/acct"));
    EXPECT_FALSE(dir.dir().exists("x.ini"));
    EXPECT_FALSE(dir.dir().exists("up"));
    // With no file known, adding a name keeps it in memory only.
    EXPECT_EQ(AddFriend("Bo"), 1);
    // This is the file the name ".." would give if it were joined without a check: ".." followed
    // by ".ini".
    EXPECT_FALSE(dir.dir().exists("savedata/acct/...ini"));
}

// Covers both ends of a list: no row left for a new name, and a view that would start past the
// last name after a deletion.
TEST_F(PartyWindowTest, AFullListIgnoresNamesAndDeletingTheLastOfAPageMovesTheViewBack) {
    for (int i = 0; i < PARTY_LIST_ROWS; ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "n%d", i);
        ASSERT_EQ(AddPartyListName(PARTY_LIST_FRIENDS, n), 1) << i;
    }
    EXPECT_EQ(AddFriend("one-more"), 0);
    EXPECT_EQ(PartyPanel.listCount[PARTY_LIST_FRIENDS], PARTY_LIST_ROWS);

    // Only the names are cleared; listCount still says the list is full. The count of 7 at the end
    // therefore has to come from counting the rows again, not from adding to or taking from the
    // old number.
    std::memset(PartyListNames[PARTY_LIST_FRIENDS], 0, sizeof PartyListNames[PARTY_LIST_FRIENDS]);
    for (int i = 0; i < 8; ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "f%d", i);
        AddFriend(n);
    }
    // A page shows seven rows, so row 7 begins the second page. Once that name is gone the page
    // would be empty, and firstRow goes back by seven to 0.
    PartyPanel.firstRow[PARTY_LIST_FRIENDS] = 7; // the second page shows the eighth friend alone
    DeletePartyListName(PARTY_LIST_FRIENDS, 7);
    EXPECT_EQ(PartyPanel.firstRow[PARTY_LIST_FRIENDS], 0);
    EXPECT_EQ(PartyPanel.listCount[PARTY_LIST_FRIENDS], 7);
    // Valid rows run from 0 to PARTY_LIST_ROWS - 1, so the row count itself is refused.
    EXPECT_EQ(DeletePartyListName(PARTY_LIST_FRIENDS, PARTY_LIST_ROWS), 0);
    EXPECT_EQ(DeletePartyListName(PARTY_LIST_RECENT, 0), 0);
}

// Runs one full slide each way. The panel starts at x 800, the right edge of the screen, and its
// shown place is 549.
TEST_F(PartyWindowTest, ThePanelSlidesInAndOutByItsSteps) {
    PartyWindow::slideState = PARTY_SLIDE_IN;
    int steps = 0;
    // The limit of 100 makes a slide that never finishes fail the step count below instead of
    // hanging the test.
    while (PartyWindow::slideState == PARTY_SLIDE_IN && steps < 100) {
        PartyWindow::Main();
        ++steps;
        if (PartyWindow::slideState == PARTY_SLIDE_IN) {
            EXPECT_GT(PartyPanel.x, 549);
        }
        // The second part keeps 102 to the right of the panel at each step, including the last
        // one, where the panel is stopped short.
        EXPECT_EQ(PartyPanel.secondX, PartyPanel.x + 102);
    }
    // After 16 steps the panel is at 800 - 240 = 560. Step 17 would reach 545, so it is held at
    // 549 and the state becomes SHOWN in the same step.
    EXPECT_EQ(steps, 17); // (800 - 549) / 15, rounded up
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
    EXPECT_EQ(PartyPanel.x, 549);
    EXPECT_EQ(PartyPanel.tabX, 539);

    // Both are moved off their resting values, so that the end of the slide out has something to
    // put back.
    PartyWindow::tab = 1;
    PartyPanel.selected = 2;
    // Despite its name, this call starts the slide out when the panel is shown. The result tells
    // the caller whether the key was used up: 1 here, 0 for a hidden panel.
    EXPECT_EQ(SlidePartyWindowIn(), 1) << "escape closes the shown panel";
    for (steps = 0; PartyWindow::slideState == PARTY_SLIDE_OUT && steps < 100; ++steps)
        PartyWindow::Main();
    // Reaching HIDDEN also resets the window: the tab goes back to 2 and the selection to -1, so
    // the next opening starts afresh.
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_HIDDEN);
    EXPECT_EQ(PartyPanel.x, 800);
    EXPECT_EQ(PartyPanel.secondX, 902);
    EXPECT_EQ(PartyWindow::tab, 2);
    EXPECT_EQ(PartyPanel.selected, -1);
    EXPECT_EQ(SlidePartyWindowIn(), 0) << "a hidden panel leaves escape to the menu";
}

// Step by step the panel moves by 15 and the tab page by 20, each stopping at its shown place.
TEST_F(PartyWindowTest, ThePanelMovesByFifteenAndTheTabPageByTwenty) {
    PartyWindow::slideState = PARTY_SLIDE_IN;
    // Sixteen steps leave the panel at 560, still short of 549, so its formula needs no limit in
    // this loop.
    for (int k = 1; k <= 16; ++k) {
        PartyWindow::Main();
        EXPECT_EQ(PartyPanel.x, 800 - 15 * k) << "step " << k;
        // The tab page has 261 to go and gets there first: step 13 puts it at 540, and step 14
        // would give 520 but stops at 539.
        EXPECT_EQ(PartyPanel.tabX, std::max(800 - 20 * k, 539)) << "step " << k;
    }
    // Set so that the check for -1 after hiding proves that the slide out clears it.
    PartyPanel.hovered = 1;
    PartyWindow::Main();
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
    PartyWindow::slideState = PARTY_SLIDE_OUT;
    // Thirteen steps put the panel at 549 + 195 = 744 and the tab page at 539 + 260 = 799, one
    // short of its limit.
    for (int k = 1; k <= 13; ++k) {
        PartyWindow::Main();
        EXPECT_EQ(PartyPanel.x, 549 + 15 * k) << "step " << k;
        EXPECT_EQ(PartyPanel.tabX, std::min(539 + 20 * k, 800)) << "step " << k;
    }
    // From 744 the panel needs four more steps to pass 800. Ten is just a bound against an endless
    // loop.
    for (int k = 0; k < 10 && PartyWindow::slideState == PARTY_SLIDE_OUT; ++k)
        PartyWindow::Main();
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_HIDDEN);
    EXPECT_EQ(PartyPanel.hovered, -1);
}

// A click is answered by where it lands: 1 for OK, 2 for X, 0 elsewhere. The points are offsets
// from the popup's corner; OK covers 23 by 23 from (140, 11) and X 15 by 15 from (144, 37), as the
// draw test checks.
TEST_F(PartyWindowTest, TheInvitePopupAcceptsDismissesOrClosesByItself) {
    struct {
        const char* what;
        int x, y, answer, slide, tab;
    } const cases[] = {
        {"OK accepts and shows the party tab", PARTY_INVITE_X + 150, PARTY_INVITE_Y + 20, 1, PARTY_SLIDE_IN,
         1},
        {"X dismisses", PARTY_INVITE_X + 150, PARTY_INVITE_Y + 44, 2, PARTY_SLIDE_HIDDEN, 2},
        {"elsewhere nothing", PARTY_INVITE_X + 10, PARTY_INVITE_Y + 10, 0, PARTY_SLIDE_HIDDEN, 2},
    };
    for (const auto& c : cases) {
        // Accepting changes the slide and the tab, so each case sets them back before its click.
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        PartyWindow::tab = 2;
        PartyWindow::inviteShown = 1;
        PartyWindow::inviteId = 77;
        EXPECT_EQ(ClickPartyInvite(c.x, c.y), c.answer) << c.what;
        // Either button closes the popup. A click that hits neither leaves it open for a later
        // answer.
        EXPECT_EQ(PartyWindow::inviteShown, c.answer ? 0 : 1) << c.what;
        EXPECT_EQ(PartyWindow::slideState, c.slide) << c.what;
        EXPECT_EQ(PartyWindow::tab, c.tab) << c.what;
    }
    PartyWindow::inviteShown = 1;
    // Main counts the popup's age in inviteSteps, so it is zeroed to make the 1400 steps start
    // here.
    PartyPanel.inviteSteps = 0;
    for (int i = 0; i < 1399; ++i)
        PartyWindow::Main();
    EXPECT_EQ(PartyWindow::inviteShown, 1);
    PartyWindow::Main();
    EXPECT_EQ(PartyWindow::inviteShown, 0) << "the popup closes after 1400 steps";
}

// Unlike LeaveParty, clearing drops the two selections and leaves members, names and the slide
// state as they are, so a shown panel stays shown.
TEST_F(PartyWindowTest, ClearingTheWindowDropsTheSelectionButKeepsThePartyAndTheLists) {
    AddFriend("Bo");
    const PartyMember a = Member("Ana", 11, 80);
    SetPartyMember(&a, 0);
    SetPartyMemberCount(1);
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    PartyPanel.selected = 0;
    PartyPanel.listRow = 0;
    ClearPartyWindow();
    EXPECT_EQ(PartyPanel.selected, -1);
    EXPECT_EQ(PartyPanel.listRow, -1);
    EXPECT_EQ(PartyWindow::memberCount, 1);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
    EXPECT_STREQ(PartyListNames[PARTY_LIST_FRIENDS][0], "Bo");
}

TEST_F(PartyWindowTest, ListNamesFromTheChatGoToTheirListAndTheShownSubListIsMarked) {
    EXPECT_EQ(PartyTabWindow::AddListName(PARTY_LIST_RECENT, "Wren"), 1);
    EXPECT_EQ(PartyTabWindow::AddListName(PARTY_LIST_DENY, "Mal"), 1);
    EXPECT_EQ(PartyTabWindow::AddListName(3, "Other"), 0) << "the window keeps no fourth list";
    EXPECT_STREQ(PartyListNames[PARTY_LIST_RECENT][0], "Wren");
    EXPECT_STREQ(PartyListNames[PARTY_LIST_DENY][0], "Mal");
    EXPECT_EQ(MarkWhisperList(PARTY_LIST_RECENT), 1);
    EXPECT_EQ(PartyPanel.listShown, PARTY_LIST_RECENT);
    // An unknown list is refused and the earlier mark stays, so listShown keeps naming a list that
    // exists.
    EXPECT_EQ(MarkWhisperList(5), 0);
    EXPECT_EQ(PartyPanel.listShown, PARTY_LIST_RECENT);
}

TEST_F(PartyWindowTest, AQuestTextIsSplitAtItsLineBreaksAndAMissingFileShowsTheStandIn) {
    ScopedGameDir dir;
    // PartyQuestText is not among the globals the fixture's guard saves, so this test saves it
    // itself.
    ScopedBytes<sPARTY_QUEST_TEXT> text{PartyQuestText};
    dir.dir().write("image/party/party_data/quest_imsi.txt", "No text yet.\r\n");
    // A line ends at "\r\n"; a lone "\n" stays inside its line. The blank line is kept as an empty
    // one and the last line needs no break, which makes four.
    dir.dir().write("image/party/party_data/q1.txt", "First line\r\nSecond\nstill second\r\n\r\nFourth");
    dir.dir().write("image/party/party_data/long.txt", std::string(300, 'x') + "\r\nnext");
    EXPECT_EQ(LoadPartyQuestText("q1.txt"), 4);
    EXPECT_STREQ(PartyQuestText.lines[0], "First line");
    EXPECT_STREQ(PartyQuestText.lines[1], "Second\nstill second");
    EXPECT_STREQ(PartyQuestText.lines[2], "");
    EXPECT_STREQ(PartyQuestText.lines[3], "Fourth");
    EXPECT_EQ(LoadPartyQuestText("long.txt"), 2);
    EXPECT_EQ(std::strlen(PartyQuestText.lines[0]), size_t(PARTY_QUEST_LINE_SIZE - 1));
    EXPECT_STREQ(PartyQuestText.lines[1], "next");
    EXPECT_EQ(LoadPartyQuestText("missing.txt"), 1);
    EXPECT_STREQ(PartyQuestText.lines[0], "No text yet.");

    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "l\r\n";
    dir.dir().write("image/party/party_data/many.txt", many);
    EXPECT_EQ(LoadPartyQuestText("many.txt"), PARTY_QUEST_LINES) << "the text keeps 64 lines";
}

// The panel and the popup as the frame draws them: registered pictures (without files here, each
// draws as a plain quad, enough to see where it goes).
class PartyWindowDrawTest : public PartyWindowTest {
  protected:
    // Declared before the device, so it is destroyed after it.
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;
    ScopedBytes<sPARTY_IMAGES> images{PartyImages};
    ScopedBytes<sPARTY_TAB_PAGE> page{PartyTabPage};
    ScopedBytes<int> mouseX{MousePosX}, mouseY{MousePosY}, held{LeftButtonHeld}, winX{WinSizeX},
        winY{WinSizeY};

    // The comparison covers position and size, so a quad shifted or stretched by one pixel does
    // not match.
    struct Quad {
        int x, y, w, h;
        bool operator==(const Quad&) const = default;
    };

    // The order matters: the device global comes first, then the texture list and the materials,
    // and PartyWindow::Init last, since it registers its pictures in those materials.
    void SetUp() override {
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        WinSizeX = 800;
        WinSizeY = 600;
        MousePosX = MousePosY = 0;
        LeftButtonHeld = 0;
        PartyTabPage = sPARTY_TAB_PAGE{};
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        PartyWindow::Init();
    }
    // Takes things down in the opposite order, materials before the texture list and the device
    // last. The list is opened again so that later code finds it initialised.
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    // Every quad drawn by f, as whole pixels.
    std::vector<Quad> Quads(void (*f)()) {
        // f is a plain function pointer, so the lambdas passed in can capture nothing; what they
        // draw is steered through the globals alone.
        std::vector<Quad> out;
        for (const testing_support::DrawnQuad& q : testing_support::DrawnQuads(device->dev, f))
            out.push_back({q.x, q.y, q.w, q.h});
        return out;
    }
    static bool Has(const std::vector<Quad>& quads, Quad q) {
        for (const Quad& d : quads)
            if (d == q) return true;
        return false;
    }
    // Puts the tab page straight at the place its slide would end, so draw tests need no Main
    // steps first.
    void ShowPartyTab() {
        PartyWindow::slideState = PARTY_SLIDE_SHOWN;
        PartyWindow::tab = 1;
        PartyPanel.tabX = 539;
    }
};

TEST_F(PartyWindowDrawTest, EveryPictureTheWindowRegistersIsInTheSampleGameFolder) {
    std::vector<int> all = {PartyImages.back,       PartyImages.popup,     PartyImages.ok[0],
                            PartyImages.ok[1],      PartyImages.cancel[0], PartyImages.cancel[1],
                            PartyImages.leader,     PartyImages.member,    PartyImages.lifeBar[0],
                            PartyImages.lifeBar[1], PartyImages.mark[0],   PartyImages.mark[1]};
    for (int tip : PartyImages.tips)
        all.push_back(tip);
    for (const auto& pair : PartyImages.buttons)
        all.insert(all.end(), {pair[0], pair[1]});
    for (int image : all) {
        ASSERT_GE(image, 0);
        const smTEXTURE_ENTRY* entry = ImageMaterials->materials[image].Texture(0);
        ASSERT_NE(entry, nullptr);
        std::string path = entry->name;
        // The stored names are brought to forward slashes and lower case so that they can be found
        // on a case-sensitive file system. The cast to unsigned char is needed because tolower is
        // undefined for negative values.
        for (char& c : path)
            c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GAME_DATA_DIR) / path)) << path;
    }
}

// Members 100, 50 and 0 % alive: each row has its picture, a full red back and a blue part as
// long as its life; the panel's back and the tab page's buttons are pictures too.
TEST_F(PartyWindowDrawTest, ThePartyTabShowsThePanelItsButtonsAndEachMembersLifeBar) {
    ShowPartyTab();
    const int lives[] = {100, 50, 0};
    for (int i = 0; i < 3; ++i) {
        PartyMember m = Member(i == 0 ? "Ana" : i == 1 ? "Bo" : "Cy", 10 + i, lives[i]);
        m.leader = i == 0;
        SetPartyMember(&m, i);
    }
    SetPartyMemberCount(3);
    const std::vector<Quad> quads = Quads([] { DrawPartyWindow(); });
    EXPECT_TRUE(Has(quads, {539, 155, 256, 256})) << "the panel's back";
    // The corner from which the first member row is measured; later rows lie PARTY_MEMBER_ROW_GAP
    // further down.
    const int x = 539 + 80, y = PARTY_TAB_Y + 38;
    for (int i = 0; i < 3; ++i) {
        const int row = y + i * PARTY_MEMBER_ROW_GAP;
        EXPECT_TRUE(Has(quads, {x - 8, row - 2, 13, 17})) << i;
        EXPECT_TRUE(Has(quads, {x + 11, row + 13, 94, 4})) << i;
        // 50 % gives a blue part 47 wide, and 0 % must draw none. At 100 % it is 94 wide, the same
        // rectangle as the red back, so the other two rows are the ones that tell the bars apart.
        const int blue = lives[i] * 94 / 100;
        EXPECT_EQ(Has(quads, {x + 11, row + 13, blue, 4}), blue > 0) << i;
    }
    // Fills in the button rectangles. Their right and bottom edges belong to the button, hence the
    // + 1 in width and height.
    LayoutPartyTab();
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7}) {
        const sPARTY_BUTTON& button = PartyTabPage.buttons[b];
        EXPECT_TRUE(Has(
            quads, {button.left, button.top, button.right - button.left + 1, button.bottom - button.top + 1}))
            << b;
    }
}

// The pointer resting on one of the party tab's five buttons shows that button's tooltip.
TEST_F(PartyWindowDrawTest, AButtonUnderThePointerShowsItsTooltip) {
    ShowPartyTab();
    const Quad tip = {539 + 62, PARTY_TAB_Y + 202, 80, 20};
    EXPECT_FALSE(Has(Quads([] { DrawPartyWindow(); }), tip));
    LayoutPartyTab();
    const sPARTY_BUTTON& invite = PartyTabPage.buttons[4];
    MousePosX = invite.left + 2;
    MousePosY = invite.top + 2;
    // Main picks the tooltip from the pointer's position, and the next draw shows it.
    PartyTabWindow::Main();
    EXPECT_EQ(PartyTabPage.tooltip, 4);
    EXPECT_TRUE(Has(Quads([] { DrawPartyWindow(); }), tip));
}

TEST_F(PartyWindowDrawTest, TheInvitePopupIsItsBoxWithTheOkAndXButtons) {
    EXPECT_TRUE(Quads([] { DrawPartyWindowTop(); }).empty()) << "no invitation, no popup";
    PartyWindow::inviteShown = 1;
    // This is frame 0 of the blinking. Each Quads call draws one frame, so an extra draw between
    // here and the loop would shift the frame numbers.
    const std::vector<Quad> quads = Quads([] { DrawPartyWindowTop(); });
    const int x = PARTY_INVITE_X, y = PARTY_INVITE_Y;
    EXPECT_TRUE(Has(quads, {x, y, 170, 63}));
    EXPECT_TRUE(Has(quads, {x + 140, y + 11, 23, 23}));
    EXPECT_TRUE(Has(quads, {x + 144, y + 37, 15, 15}));
    // The blinking frame in the 16th to 31st frame of every 32 drawn, however many steps ran.
    const Quad blinkBox = {x + 5, y + 5, 160, 53};
    EXPECT_FALSE(Has(quads, blinkBox)) << "frame 0";
    // Runs through two full periods: the frame shows in 16 to 31 and again in 48 to 63, since 48 &
    // 31 is 16.
    for (int frame = 1; frame < 66; ++frame) {
        PartyPanel.inviteSteps = 16; // steps do not drive it
        EXPECT_EQ(Has(Quads([] { DrawPartyWindowTop(); }), blinkBox), (frame & 31) >= 16)
            << "frame " << frame;
    }
    // A popup shown again blinks from its start.
    PartyWindow::inviteShown = 0;
    DrawPartyWindowTop();
    PartyWindow::inviteShown = 1;
    EXPECT_FALSE(Has(Quads([] { DrawPartyWindowTop(); }), blinkBox));
}

} // namespace
