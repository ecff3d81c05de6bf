// The party window's tab page driven through its step and click: the quest lists with their texts,
// the member rows, the recent, friend and deny lists with their file, the tab switches and the
// invite popup's buttons.
#include "box_fixture.h"

#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "interface/item_flow.h"
#include "interface/party_window.h"
#include "support/guards.h"
#include "support/player_pointer.h"
#include "support/temp_dir.h"
#include "world/world_services.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace interface_test {
namespace {

using testing_support::ScopedGameDir;

// Fixture for tests that drive the party window by clicks and then read its globals. SetUp records
// those globals and empties them, Show puts the panel in place, Press aims at a button by its
// index, and the party pointer steps the window. Button indexes belong to the tab on show, so the
// same number can mean another button after a tab switch.
class PartyTabTest : public BoxFixture {
  protected:
    // Both quest lists are copied while the fixture is constructed, before SetUp clears them, and
    // TearDown writes the copies back.
    std::unique_ptr<sQUEST_LIST> savedRunning = std::make_unique<sQUEST_LIST>(PartyTabWindow::running);
    std::unique_ptr<sQUEST_LIST> savedFinished = std::make_unique<sQUEST_LIST>(PartyTabWindow::finished);
    // The party window steps in the play loop.
    testing_support::PlayerPointer party{[] { StepPartyWindow(); }};

    // The Keep calls come before the resets below, because a value recorded after its reset would
    // bring back the emptied state instead of the one from before the test.
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(PartyTabPage);
        saved.Keep(PartyPanel);
        saved.Keep(PartyQuestText);
        saved.Keep(PartyTabWindow::page);
        saved.Keep(PartyMemberRows);
        saved.Keep(PartyWindow::memberId);
        saved.Keep(PartyWindow::memberCount);
        saved.Keep(PartyWindow::inviteShown);
        saved.Keep(PartyWindow::inviteId);
        saved.Keep(PartyListNames);
        saved.Keep(PartyListFile);
        saved.Keep(PartyChatLayout);
        saved.Keep(cldata);
        saved.Keep(ChatEdit);
        saved.Keep(ChatBoxOpen);
        saved.Keep(WhisperTarget);
        saved.Keep(WhisperTargetLength);
        saved.Keep(ImeOpen);
        saved.Keep(NetPlaceholderLog);
        PartyTabPage = sPARTY_TAB_PAGE{};
        PartyPanel = sPARTY_PANEL{};
        PartyQuestText = sPARTY_QUEST_TEXT{};
        std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
        std::memset(PartyListNames, 0, sizeof PartyListNames);
        PartyListFile[0] = 0;
        PartyWindow::memberCount = 0;
        PartyWindow::inviteShown = 0;
        cldata = sCLAN_DATA{};
        ChatEdit = nullptr;
        ActiveChatEdit = nullptr;
        WhisperTarget[0] = 0;
        ClearRunningQuests();
        ClearFinishedQuests();
        // Page 5 is the running quest list and page 7 the finished one, as the quest tab test
        // checks.
        PartyTabWindow::page = 5;
        // The player's own name matters to the whisper test, where the member row named "Me" must
        // not become a whisper target.
        std::snprintf(info.szName, sizeof info.szName, "Me");
        Show(1);
    }
    void TearDown() override {
        PartyTabWindow::running = *savedRunning;
        PartyTabWindow::finished = *savedFinished;
        BoxFixture::TearDown();
    }

    // The panel fully in on a tab.
    static void Show(int tab) {
        // Setting the state and both positions directly skips the slide, during which presses on
        // the panel do nothing.
        PartyWindow::slideState = PARTY_SLIDE_SHOWN;
        PartyPanel.x = 549;
        PartyPanel.tabX = 539;
        SelectPartyWindowTab(tab);
    }
    void PressAt(int x, int y) { party.Click(x, y); }
    // Clicks the middle of a button of the current tab. The layout is renewed first because the
    // rectangles depend on the tab, the list shown and the clan rank. A button that is absent has
    // its left beyond its right; the assertion then leaves this helper without clicking, but the
    // calling test goes on.
    void Press(int button) {
        LayoutPartyTab();
        const sPARTY_BUTTON& b = PartyTabPage.buttons[button];
        ASSERT_LE(b.left, b.right) << "button " << button << " is not laid out on tab " << PartyWindow::tab;
        PressAt((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    // Gives the used slots in slot order and skips empty ones, so a gap between two names doesn't
    // show in the result.
    static std::vector<std::string> Names(int list) {
        std::vector<std::string> out;
        for (const auto& n : PartyListNames[list])
            if (n[0]) out.push_back(n);
        return out;
    }
    // Members must be added with rising indexes from 0, since the count is set to index + 1: index
    // 2 gives id 102 and a count of 3, and adding index 0 afterwards would cut the count to 1.
    static void AddMember(int index, const char* name) {
        PartyMember m{};
        std::snprintf(m.name, sizeof m.name, "%s", name);
        std::snprintf(m.bodyModel, sizeof m.bodyModel, "char\\%s_body.ini", name);
        m.id = 100 + index;
        SetPartyMember(&m, index);
        SetPartyMemberCount(index + 1);
    }
    // A height inside row i, not its top edge: the whisper test still hits the row 10 pixels
    // higher and 5 lower, while 18 lower falls between two rows.
    static int MemberRowY(int i) { return PARTY_TAB_Y + 38 + PARTY_MEMBER_ROW_GAP * i; }
};

TEST_F(PartyTabTest, TheQuestTabScrollsItsListsAndShowsTheTextOfTheEntryChosen) {
    ScopedGameDir dir;
    dir.dir().write("image/party/party_data/quest_imsi.txt", "No text yet.\r\n");
    std::string longText;
    for (int i = 0; i < 20; ++i)
        longText += "line " + std::to_string(i) + "\r\n";
    dir.dir().write("image/party/party_data/q9.txt", longText);
    // Eleven entries with four rows shown give scroll positions 0, 4 and 8. At 8 the rows hold
    // entries 8, 9 and 10, which leaves the fourth row, button 12, empty.
    for (int i = 0; i < 11; ++i) {
        const std::string title = "running " + std::to_string(i), file = "q" + std::to_string(i) + ".txt";
        AddRunningQuest(title.c_str(), file.c_str());
    }
    for (int i = 0; i < 3; ++i)
        AddFinishedQuest(("done " + std::to_string(i)).c_str(), "none.txt");
    Show(0);

    // Every step starts from the state the step before it left, so inserting or moving one changes
    // what the later ones must expect. The selection is an index into the list, not a row: at
    // scroll 8 the second row, button 10, selects 8 + 1 = 9. Changing the list drops the selection
    // to -1 but leaves the old text showing.
    struct {
        const char* what;
        int button;
        int page, runningScroll, finishedScroll, selected;
        const char* firstLine; // of the text shown from its scroll, nullptr: none
    } const steps[] = {
        {"up at the top stays", 3, 5, 0, 0, -1, nullptr},
        // Mend: by the four rows shown, so that no entry is passed over.
        {"down scrolls by the four entries shown", 4, 5, 4, 0, -1, nullptr},
        {"the fifth entry shows in the first row", 9, 5, 4, 0, 4, "No text yet."},
        {"down again", 4, 5, 8, 0, 4, "No text yet."},
        {"down past the last entry stays", 4, 5, 8, 0, 4, "No text yet."},
        {"the second row is entry 9", 10, 5, 8, 0, 9, "line 0"},
        {"the text scrolls by eight lines", 16, 5, 8, 0, 9, "line 8"},
        {"and again", 16, 5, 8, 0, 9, "line 16"},
        {"not past its last line", 16, 5, 8, 0, 9, "line 16"},
        {"back up", 15, 5, 8, 0, 9, "line 8"},
        {"a row without an entry does nothing", 12, 5, 8, 0, 9, "line 8"},
        {"the finished list keeps its own scroll", 7, 7, 8, 0, -1, "line 8"},
        {"its entry without a file shows the stand-in", 9, 7, 8, 0, 0, "No text yet."},
        {"up on the finished list stays at 0", 3, 7, 8, 0, 0, "No text yet."},
        {"back to the running list", 5, 5, 8, 0, -1, "No text yet."},
        {"up scrolls back", 3, 5, 4, 0, -1, "No text yet."},
    };
    for (const auto& s : steps) {
        Press(s.button);
        EXPECT_EQ(PartyTabWindow::page, s.page) << s.what;
        EXPECT_EQ(PartyTabPage.questScroll[0], s.runningScroll) << s.what;
        EXPECT_EQ(PartyTabPage.questScroll[1], s.finishedScroll) << s.what;
        EXPECT_EQ(PartyTabPage.questSelected, s.selected) << s.what;
        if (s.firstLine) {
            EXPECT_STREQ(PartyQuestText.lines[PartyQuestText.scroll], s.firstLine) << s.what;
        }
    }

    Press(6);
    EXPECT_EQ(ConfirmBoxes[71].open, 1) << "giving up a running quest asks first";
    // The box is closed by hand so that the next check can tell whether the press on the finished
    // list opened it again.
    ConfirmBoxes[71].open = 0;
    Press(7);
    Press(6);
    EXPECT_EQ(ConfirmBoxes[71].open, 0) << "a finished quest is not given up";
    Press(1);
    EXPECT_EQ(PartyWindow::tab, 1);
    // Button 1 left the quest tab, so it must be shown again: button 8 closes the panel here, but
    // opens the clan page on the party tab.
    Show(0);
    Press(8);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
}

TEST_F(PartyTabTest, EachQuestListHoldsAHundredAndTwentyEightEntriesAndTheLastCanBeChosen) {
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(AddRunningQuest(("quest " + std::to_string(i)).c_str(), "none.txt"), 1) << i;
    EXPECT_EQ(AddRunningQuest("one more", "none.txt"), 0);
    EXPECT_EQ(PartyTabWindow::running.count, 128);
    Show(0);
    // From 0 to 124 takes 31 presses of four entries, so the remaining nine check that the scroll
    // stays at its end. The fourth row is then entry 124 + 3 = 127, the last one.
    for (int i = 0; i < 40; ++i)
        Press(4);
    EXPECT_EQ(PartyTabPage.questScroll[0], 124);
    Press(12);
    EXPECT_EQ(PartyTabPage.questSelected, 127);
}

TEST_F(PartyTabTest, TheSampleQuestTextsShowFromTheGameFolder) {
    ScopedGameDir dir;
    // The recursive copy doesn't create missing parent folders, so the path is made first. The
    // words expected below come from the copied game data, and editing those texts can break this
    // test.
    std::filesystem::create_directories(dir.dir().file("image/party"));
    std::filesystem::copy(std::string(GAME_DATA_DIR) + "/image/party", dir.dir().file("image/party"),
                          std::filesystem::copy_options::recursive);
    AddRunningQuest("Rank up quest second[1]", "Quest3\\ChangeJob3-1.msg");
    AddRunningQuest("Not written yet", "Quest3\\ChangeJob3-9.msg");
    Show(0);
    Press(9);
    EXPECT_STREQ(PartyQuestText.lines[0], "Second rank trial");
    EXPECT_GT(PartyQuestText.count, 2);
    Press(10);
    EXPECT_STREQ(PartyQuestText.lines[0], "This quest has no written notes yet.");
}

TEST_F(PartyTabTest, AMemberIsChosenByItsRowAndWhisperedToInWhisperMode) {
    AddMember(0, "Me");
    AddMember(1, "Ana");
    AddMember(2, "Bo");
    const int x = PartyPanel.tabX + 80 + 20;
    // The steps build on one another. The whisper button toggles the mode, and a target once set
    // stays when a later click whispers to nobody, which is why "Bo" and "Ana" remain in the
    // following rows.
    struct {
        const char* what;
        int y; // a member row's place; 0: the whisper button instead
        int selected;
        const char* whisper; // the whisper target after the step, "" none
        int mode;
    } const steps[] = {
        {"the second row", MemberRowY(1), 1, "", 0},
        {"again: still no whisper", MemberRowY(1) + 5, 1, "", 0},
        {"the whisper button", 0, 1, "", 1},
        {"the third row's top edge: a whisper to Bo", MemberRowY(2) - 10, 2, "Bo", 1},
        {"between two rows nothing", MemberRowY(1) + 18, 2, "Bo", 1},
        {"the player's own row: no whisper to oneself", MemberRowY(0), 0, "Bo", 1},
        {"below the last member nothing", MemberRowY(3) + 5, 0, "Bo", 1},
        {"the second row: a whisper to Ana", MemberRowY(1), 1, "Ana", 1},
        {"the whisper button again", 0, 1, "Ana", 0},
        {"the third row without the mode", MemberRowY(2), 2, "Ana", 0},
    };
    for (const auto& s : steps) {
        if (s.y)
            PressAt(x, s.y);
        else
            Press(PARTY_WHISPER_BUTTON);
        EXPECT_EQ(PartyPanel.selected, s.selected) << s.what;
        EXPECT_EQ(PartyPanel.whisperMode, s.mode) << s.what;
        EXPECT_STREQ(WhisperTarget, s.whisper) << s.what;
    }
    // The height belongs to the second row, so a hit would change the selection from 2 to 1;
    // keeping 2 shows that the horizontal position alone rules the click out.
    PressAt(PartyPanel.tabX + 80 + 110, MemberRowY(1));
    EXPECT_EQ(PartyPanel.selected, 2) << "right of the name area";
    // The mode ends with the panel's display.
    Press(PARTY_WHISPER_BUTTON);
    ASSERT_EQ(PartyPanel.whisperMode, 1);
    ClearPartyWindow();
    EXPECT_EQ(PartyPanel.whisperMode, 0);
}

TEST_F(PartyTabTest, TheTabButtonsSwitchTabsAndTheClanPageNeedsAClanRank) {
    // The clan button depends on particular ranks, not on a threshold: 101 and 104 have it, while
    // 102 between them doesn't.
    struct {
        int rank;
        bool clanButton;
    } const ranks[] = {{0, false}, {100, true}, {101, true}, {104, true}, {102, false}};
    for (const auto& r : ranks) {
        cldata.myPos = r.rank;
        Show(1);
        LayoutPartyTab();
        EXPECT_EQ(PartyTabPage.buttons[8].left <= PartyTabPage.buttons[8].right, r.clanButton) << r.rank;
        Show(2);
        LayoutPartyTab();
        EXPECT_EQ(PartyTabPage.buttons[24].left <= PartyTabPage.buttons[24].right, r.clanButton) << r.rank;
    }
    // The clan buttons in the table below exist only with a fitting rank, and Press would fail on
    // them without one.
    cldata.myPos = 100;
    struct {
        int from, button, to;
    } const switches[] = {{1, 0, 0}, {1, 2, 2}, {1, 8, 3}, {2, 0, 0}, {2, 1, 1}, {2, 24, 3}, {0, 2, 2}};
    for (const auto& s : switches) {
        Show(s.from);
        Press(s.button);
        EXPECT_EQ(PartyWindow::tab, s.to) << s.from << " button " << s.button;
    }
    // The member icons show their tooltips while hovered; the close button slides out.
    Show(1);
    const sPARTY_BUTTON& icon = PartyTabPage.buttons[4];
    party.MoveTo(icon.left + 2, icon.top + 2);
    EXPECT_EQ(PartyTabPage.tooltip, 4);
    Press(7);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
    // Nothing acts while the panel slides: a press on the close button on its way in.
    Show(1);
    LayoutPartyTab();
    // A copy, not a reference, keeps the place the button has while the panel is shown, whatever a
    // later layout writes to the array.
    const sPARTY_BUTTON close = PartyTabPage.buttons[7];
    // Starting far from the shown position keeps the slide from finishing during the click. A
    // close button that acted would turn the state to PARTY_SLIDE_OUT.
    PartyPanel.x = PartyPanel.tabX = 800;
    PartyWindow::slideState = PARTY_SLIDE_IN;
    PressAt((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_IN);
}

// CheckInterfaceClick must claim all four corners of every button laid out, right and bottom edges
// included. A button moved outside the area that function covers fails here, so the two have to
// change together.
TEST_F(PartyTabTest, EveryButtonLiesWhereTheInterfaceKeepsClicksFromTheWorld) {
    cldata.myPos = 100;
    struct {
        int tab, list;
    } const pages[] = {{0, 0}, {1, 0}, {2, PARTY_LIST_RECENT}, {2, PARTY_LIST_FRIENDS}, {2, PARTY_LIST_DENY}};
    for (const auto& p : pages) {
        Show(p.tab);
        // The list is set before the layout because the buttons of tab 2 change with the list
        // shown.
        PartyPanel.listShown = p.list;
        LayoutPartyTab();
        for (int i = 0; i < PartyTabPage.buttonCount; ++i) {
            const sPARTY_BUTTON& b = PartyTabPage.buttons[i];
            if (b.right < b.left) continue;
            for (int x : {b.left, b.right})
                for (int y : {b.top, b.bottom})
                    EXPECT_EQ(CheckInterfaceClick(x, y), 1) << "tab " << p.tab << " button " << i;
        }
    }
}

TEST_F(PartyTabTest, AHeldButtonActsOnceAndThePopupTakesItsPressFirst) {
    Show(0);
    // Ten entries leave room for a second scroll step, so a button that repeated while held would
    // show up as 8 instead of 4.
    for (int i = 0; i < 10; ++i)
        AddRunningQuest("q", "q.txt");
    LayoutPartyTab();
    const sPARTY_BUTTON& down = PartyTabPage.buttons[4];
    party.MoveTo(down.left + 1, down.top + 1);
    party.Press();
    party.Step(4);
    party.Release();
    EXPECT_EQ(PartyTabPage.questScroll[0], PARTY_QUEST_SCROLL_STEP) << "one step for one press";

    PartyWindow::inviteShown = 1;
    PartyWindow::inviteId = 9;
    PressAt(PARTY_INVITE_X + 150, PARTY_INVITE_Y + 44);
    EXPECT_EQ(PartyWindow::inviteShown, 0) << "X dismisses";
    // The first press took the popup down, so it is raised again for OK. The tab is still 0 here,
    // which makes the change to 1 the work of accepting.
    PartyWindow::inviteShown = 1;
    PressAt(PARTY_INVITE_X + 150, PARTY_INVITE_Y + 20);
    EXPECT_EQ(PartyWindow::inviteShown, 0) << "OK accepts";
    EXPECT_EQ(PartyWindow::tab, 1) << "and shows the party";
}

TEST_F(PartyTabTest, TheClanListLeftOpenBehindAnotherTabClosesWhenThePanelIsGone) {
    saved.Keep(chatListOpen);
    chatListOpen = 1; // opened on the clan page, which the player left for the party tab
    Show(1);
    Press(7);
    ASSERT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
    // The limit of 100 steps ends the loop even if the slide never finishes; the check after it
    // then reports the failure.
    for (int i = 0; i < 100 && PartyWindow::slideState == PARTY_SLIDE_OUT; ++i)
        party.Step();
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_HIDDEN);
    EXPECT_EQ(chatListOpen, 0);
}

// Adds a temporary game folder and a list file for account "acct" and character "Me". The folder
// is a member, so it exists before SetUp creates and loads the file and outlasts TearDown.
class PartyListTabTest : public PartyTabTest {
  protected:
    ScopedGameDir dir;
    void SetUp() override {
        PartyTabTest::SetUp();
        ASSERT_EQ(CreatePartyListFile("acct", "Me"), 1);
        ASSERT_EQ(LoadPartyLists("acct", "Me"), 1);
        Show(2);
    }
    std::string File() { return dir.dir().read("savedata/acct/Me.ini"); }
    // The search takes in the equals sign and the line end, so the key number doesn't matter and
    // "Bo" isn't found in "Bob". The first match counts if it lies before the deny section.
    static int FriendsInFile(const std::string& text, const std::string& name) {
        const size_t deny = text.find("[DENY]");
        const size_t at = text.find("=" + name + "\r\n");
        return at != std::string::npos && at < deny ? 1 : 0;
    }
    // Searching starts at the deny section, so the same name higher up in the file isn't counted.
    // Without that section the result is 0.
    static int DeniedInFile(const std::string& text, const std::string& name) {
        const size_t deny = text.find("[DENY]");
        const size_t at = text.find("=" + name + "\r\n", deny);
        return deny != std::string::npos && at != std::string::npos ? 1 : 0;
    }
};

TEST_F(PartyListTabTest, RecentNamesMoveToTheFriendOrDenyListAndTheFileKeepsThem) {
    // The newest name comes first, so the rows read Ana, Bo, Cy, and button 11, the second row, is
    // Bo.
    for (const char* n : {"Cy", "Bo", "Ana"})
        PartyWindow::AddWhisperName(n);
    Press(17);
    ASSERT_EQ(PartyPanel.listShown, PARTY_LIST_RECENT);
    Press(11); // Bo
    // What a button does here depends on the list: on the recent list 21 makes a friend and 22
    // denies, while on the friend list 21 pages down and 22 deletes.
    Press(21);
    EXPECT_EQ(Names(PARTY_LIST_FRIENDS), std::vector<std::string>{"Bo"});
    EXPECT_EQ(Names(PARTY_LIST_RECENT), (std::vector<std::string>{"Ana", "Cy"}));
    EXPECT_EQ(FriendsInFile(File(), "Bo"), 1);

    Press(4); // mark Cy
    EXPECT_EQ(PartyTabPage.markedRow, 1);
    Press(1);
    EXPECT_EQ(PartyWindow::tab, 2) << "no tab switch while a row is marked";
    Press(22);
    EXPECT_EQ(Names(PARTY_LIST_DENY), std::vector<std::string>{"Cy"});
    EXPECT_EQ(Names(PARTY_LIST_RECENT), std::vector<std::string>{"Ana"});
    EXPECT_EQ(DeniedInFile(File(), "Cy"), 1);
    EXPECT_EQ(PartyTabPage.markedRow, -1);

    Press(21);
    EXPECT_EQ(Names(PARTY_LIST_FRIENDS), std::vector<std::string>{"Bo"}) << "nothing chosen: nothing moves";
    Press(5); // an empty row is not marked
    EXPECT_EQ(PartyTabPage.markedRow, -1);

    // A friend is whispered to on a second click; a denied name is not.
    Press(18);
    Press(10);
    EXPECT_STREQ(WhisperTarget, "");
    Press(10);
    EXPECT_STREQ(WhisperTarget, "Bo");
    // Clearing the target lets the check on the deny list notice a whisper set by its own two
    // clicks rather than the one to Bo.
    WhisperTarget[0] = 0;
    Press(19);
    Press(10);
    Press(10);
    EXPECT_STREQ(WhisperTarget, "");

    // Deleting on the deny list saves it.
    Press(22);
    EXPECT_TRUE(Names(PARTY_LIST_DENY).empty());
    EXPECT_EQ(DeniedInFile(File(), "Cy"), 0);
    Press(23);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
}

TEST_F(PartyListTabTest, TheFriendListPagesBySevenRowsAndDeletingTheLastOfAPageGoesBack) {
    // Eight friends fill one page of seven and leave f7 alone on the second. Paging down again
    // would start at 14, past the end, so the first row stays 7.
    for (int i = 0; i < 8; ++i)
        AddFriend(("f" + std::to_string(i)).c_str());
    Press(18);
    struct {
        int button, first;
    } const pages[] = {{20, 0}, {21, 7}, {21, 7}, {20, 0}, {21, 7}};
    for (const auto& p : pages) {
        Press(p.button);
        EXPECT_EQ(PartyPanel.firstRow[PARTY_LIST_FRIENDS], p.first) << p.button;
    }
    // Button 10 is the top row of the page, and listRow counts from the start of the list: 7 + 0 =
    // 7. Deleting f7 empties the second page, so the view returns to row 0.
    Press(10);
    EXPECT_EQ(PartyPanel.listRow, 7);
    Press(22);
    EXPECT_EQ(PartyPanel.firstRow[PARTY_LIST_FRIENDS], 0);
    EXPECT_EQ(Names(PARTY_LIST_FRIENDS).size(), 7u);
    EXPECT_EQ(FriendsInFile(File(), "f7"), 0);
    EXPECT_EQ(FriendsInFile(File(), "f6"), 1);
}

TEST_F(PartyListTabTest, ANameWithALineBreakCannotForgeKeysInTheFile) {
    // Written out unchanged, this name would add a section line and a key of its own to the file.
    // The part before the line break is what must arrive, as a single entry.
    PartyWindow::AddWhisperName("Eve\r\n[FRIEND]\r\nID01=Mal");
    Press(17);
    Press(10);
    Press(21);
    const std::string text = File();
    EXPECT_EQ(text.find("Mal"), std::string::npos);
    EXPECT_EQ(FriendsInFile(text, "Eve"), 1);
}

// This test doesn't use the fixture, so it saves and restores the layout values itself. In the
// table the second value equals the height divided by 60, rounded down: 768 / 60 gives 12.
TEST(PartyChatLayout, TheTwoLayoutValuesFollowTheWindowSize) {
    testing_support::ScopedBytes<decltype(PartyChatLayout)> keep{PartyChatLayout};
    struct {
        int w, h, first, second;
    } const sizes[] = {{800, 600, 506, 10}, {1024, 768, 698, 12}, {1920, 1080, 1496, 18}};
    for (const auto& s : sizes) {
        UpdateChatLayout(s.w, s.h);
        EXPECT_EQ(PartyChatLayout[0], s.first) << s.w;
        EXPECT_EQ(PartyChatLayout[1], s.second) << s.w;
    }
}

} // namespace
} // namespace interface_test
