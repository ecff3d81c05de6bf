/*
 * Drives the clan chat list with a simulated pointer and mouse wheel and checks what it shows,
 * selects and asks of the party tab. Member writes the player's clan record, OpenList puts the
 * list straight into its open state, and pointer events then run RunClanChatList, whose effects
 * are read back from shared globals such as pendingRow, chatTargetRow and WhisperTarget. The voice
 * tests add a test mixer and look at the microphone volume it holds. The layout depends on
 * voiceConnected, so a test that needs the voice buttons sets it before OpenList.
 */
#include "clan/clan_dialogs.h"

#include "clan_module_fixture.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "clan/clan_text_draw.h"
#include "clan/voice/mic_mixer.h"
#include "clan/voice/voice_chat_bridge.h"
#include "platform/sound/test_mixer.h"
#include "interface/interface_fonts.h"
#include "world/world_services.h"

#include "support/player_pointer.h"
#include "support/recording_font.h"
#include <string>
#include <vector>

namespace clan_test {
namespace {

// Rectangles of the open list.
constexpr int CHAT = 0, EXIT = 1, ICON = 4, SCROLL = 12, PAGE2 = 14, PAGE1 = 15, NAME = 16, MIKE = 24,
              ON = 26, OFF = 27, DOWN = 28, UP = 29;

class ClanChatListTest : public ClanModuleFixture {
  protected:
    // The list keeps its state in globals that outlive a test, so they are put back by hand. In
    // pendingRow and chatTargetRow 0 means no row; a chosen row is stored as its index plus
    // CHAT_ROW_BASE.
    void SetUp() override {
        ClanChatWindow.ready = 1;
        voiceConnected = pushToTalk = micMixerOpen = 0;
        voicePanelOpen = pendingRow = chatTargetRow = 0;
        std::memset(memberMarks, 0, sizeof memberMarks);
        ClanChatWindow.clanChatInput = ClanChatWindow.volumeLevel = 0;
        VoiceBridge = {};
        TheMicMixer = {};
        std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor");
    }
    // A member's record with these other members.
    void Member(int pos, const std::vector<std::string>& members, const char* sub = "") {
        cldata.myPos = pos;
        std::snprintf(cldata.name, sizeof cldata.name, "%s", "Wolves");
        std::snprintf(cldata.clanZang, sizeof cldata.clanZang, "%s", "Chief");
        std::snprintf(cldata.subChip, sizeof cldata.subChip, "%s", sub);
        // A chief's own name equals clanZang. At the other positions the player is "Me", so
        // passing "Me" as sub makes the player the sub-chief.
        std::snprintf(cldata.ChaName, sizeof cldata.ChaName, "%s", pos == CLAN_POS_CHIEF ? "Chief" : "Me");
        // Some tests call this once per case, and a short list would otherwise be followed by
        // names of a longer one before it. The loop below has no bound of its own: pass at most as
        // many names as clanWon has rows.
        std::memset(cldata.clanWon, 0, sizeof cldata.clanWon);
        for (size_t i = 0; i < members.size(); ++i)
            std::snprintf(cldata.clanWon[i], CLAN_MEMBER_NAME_SIZE, "%s", members[i].c_str());
        memberListCount = static_cast<int>(members.size());
    }
    // Goes past the member request and the slide, so that the first click already meets the open
    // list. Set voiceConnected before the call: the layout made here has 30 rectangles with it and
    // 23 without.
    void OpenList() {
        chatListState = CLAN_STATE_CHAT_LIST_OPEN;
        ClanChatWindow.SkipSlide();
        ClanChatWindow.SetMenuLayout(CLAN_STATE_CHAT_LIST_OPEN);
    }
    // The list steps in the party tab's step, which reads what the list asks of it.
    int asked = 0;
    testing_support::PlayerPointer pointer{[this] {
        // A zero result leaves asked alone. What the press asked for is therefore still there
        // after the release has stepped the list once more.
        if (const int ask = RunClanChatList()) asked = ask;
    }};
    // The pointer moved to the rectangle's centre.
    void MoveTo(int rect) {
        const ClanRect r = ClanChatWindow.rects[rect];
        pointer.MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A click on the rectangle's centre; what the list asked of the party tab.
    int Click(int rect) {
        // Cleared first, or a click that asks nothing would return the answer of an earlier one.
        asked = 0;
        MoveTo(rect);
        pointer.Press();
        pointer.Release();
        return asked;
    }
    // Copies the first rows of the display list. The tests ask for one row more than the names
    // they expect, so that the empty entry behind them proves where the list ends.
    std::vector<std::string> Display(int count) const {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back(chatDisplayList[i]);
        return names;
    }

    ScopedValue<int> micOpen_{micMixerOpen};
    ScopedBytes<char[32]> whisper_{WhisperTarget};
    ScopedValue<int> whisperLength_{WhisperTargetLength};
};

TEST_F(ClanChatListTest, TheDisplayOrderByPosition) {
    struct Case {
        int pos;
        const char* sub;
        std::vector<std::string> members;
        std::vector<std::string> shown;
        int counted = -1; // the parser's count when the list holds an uncounted last name
    };
    // The sub-chief is moved to the front once, not filtered out by name: with "Ann", "Bo", "Cy",
    // "Bo" and sub "Bo" the first "Bo" leads and the second keeps its place after "Cy". Below the
    // chief's position the chief's name comes first, even when the member names do not hold it, as
    // in the last case.
    const Case cases[] = {
        {CLAN_POS_CHIEF, "", {"Ann", "Bo", "Cy"}, {"Ann", "Bo", "Cy", ""}},
        {CLAN_POS_CHIEF, "Bo", {"Ann", "Bo", "Cy", "Bo"}, {"Bo", "Ann", "Cy", "Bo", ""}},
        {CLAN_POS_MEMBER, "Bo", {"Ann", "Bo", "Chief", "Cy"}, {"Chief", "Bo", "Ann", "Cy", ""}},
        {CLAN_POS_MEMBER, "", {"Ann", "Chief", "Cy"}, {"Chief", "Ann", "Cy", ""}},
        // A sub-chief sees the chief first and not himself.
        {CLAN_POS_SUB_CHIEF, "Me", {"Ann", "Chief", "Cy"}, {"Chief", "Ann", "Cy", ""}},
        {CLAN_POS_NONE, "", {"Ann"}, {""}},
        // A member's rows stop at the count after the chief: the uncounted last name stays out.
        {CLAN_POS_MEMBER, "", {"Ann", "Bo", "Cy"}, {"Chief", "Ann", "Bo", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos) + " " + c.sub);
        Member(c.pos, c.members, c.sub);
        // Has to follow Member, which sets the count to the full size. With three names and a
        // count of 2, "Cy" is in the record but gets no row.
        if (c.counted >= 0) memberListCount = c.counted;
        BuildClanChatDisplayList();
        EXPECT_EQ(Display(static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST_F(ClanChatListTest, TheMemberScanStopsAtTheListsEnd) {
    // Each row of the record is filled with the chief's name, which is shown once at the top and
    // skipped as a member. The scan thus meets neither an empty name nor one to add, and only the
    // end of the array can stop it.
    std::vector<std::string> members(CLAN_MEMBER_MAX, "Chief");
    Member(CLAN_POS_MEMBER, members);
    BuildClanChatDisplayList();
    EXPECT_EQ(Display(2), (std::vector<std::string>{"Chief", ""}));
}

TEST_F(ClanChatListTest, TheButtonUnderThePointerLightsUp) {
    std::vector<std::string> members;
    // Nine names are more than the eight rows that fit, so the scroll bar is on when the pointer
    // goes to it.
    for (int i = 0; i < 9; ++i)
        members.push_back("m" + std::to_string(i));
    Member(CLAN_POS_MEMBER, members);
    voiceConnected = 1;
    OpenList();
    struct Move {
        int rect;
        int panelOpen;
        std::vector<int> lit; // hover of the chat, exit, microphone and On buttons after the move
    };
    // The moves build on each other: hover is not reset between them, so each row's marks include
    // what the rows before it left lit. Moving onto a name or an icon puts all four buttons out,
    // and the On button lights only while the voice panel is open.
    const Move moves[] = {
        {CHAT, 0, {1, -1, -1, -1}},
        // Straight from one button to another: the first stays lit.
        {EXIT, 0, {1, 1, -1, -1}},
        {MIKE, 0, {1, 1, 1, -1}},
        {SCROLL, 0, {1, 1, 1, -1}},
        {NAME, 0, {-1, -1, -1, -1}},
        {ON, 0, {-1, -1, -1, -1}},
        {ON, 1, {-1, -1, -1, 1}},
        {ICON, 1, {-1, -1, -1, -1}},
    };
    std::fill(std::begin(hover), std::end(hover), -1);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.rect);
        voicePanelOpen = m.panelOpen;
        MoveTo(m.rect);
        EXPECT_EQ((std::vector<int>{hover[CHAT], hover[EXIT], hover[MIKE], hover[ON]}), m.lit);
    }
}

TEST_F(ClanChatListTest, TheOpenListsTextsAndPlaces) {
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    Member(CLAN_POS_MEMBER, {"Ann", "Chief", "Bo"});
    voiceConnected = 1;
    OpenList();
    voicePanelOpen = 1;
    // The chief takes row 0 of the display list, so "Ann" is row 1 although she is first in the
    // record.
    pendingRow = 1 + CHAT_ROW_BASE; // "Ann"
    std::snprintf(voiceStatusText, sizeof voiceStatusText, "%s", "Linked");
    struct Row {
        std::string text;
        int x, y;
    };
    // The title is drawn twice, one pixel apart, and so fills rows 0 and 1. The colour check
    // further down reads row 1, the copy drawn last.
    const std::vector<Row> head = {{"Voice Chatting Option", 471, 201},
                                   {"Voice Chatting Option", 470, 200},
                                   {"Microphone", 438, 251},
                                   {"On", 492, 251},
                                   {"Off", 539, 251}};
    const std::vector<Row> tail = {{"Linked", 438, 360},
                                   {"Chief", 655, 207},
                                   {"Ann", 655, 227},
                                   {"Bo", 655, 247},
                                   {"[Wolves]", 654, 185}};
    struct Case {
        int mixer;
        std::vector<Row> middle;
    };
    // The lines between head and tail depend on the mixer: two lines of advice without one, three
    // volume captions with one. That makes 5 + 2 + 5 = 12 rows in the first case and 13 in the
    // second.
    const Case cases[] = {
        {0, {{"Microphone in Windows", 438, 283}, {"Check your Volume.", 438, 303}}},
        {1, {{"Volume : ", 438, 283}, {"Low", 438, 320}, {"High", 560, 320}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mixer);
        micMixerOpen = c.mixer;
        font.rows.clear();
        DrawClanChatList();
        std::vector<Row> want = head;
        want.insert(want.end(), c.middle.begin(), c.middle.end());
        want.insert(want.end(), tail.begin(), tail.end());
        // Stops the test on a mismatch, because the loop and the colour checks index font.rows by
        // the size of want.
        ASSERT_EQ(font.rows.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(font.rows[i].text, want[i].text) << i;
            EXPECT_EQ(font.rows[i].x, want[i].x) << want[i].text;
            EXPECT_EQ(font.rows[i].y, want[i].y) << want[i].text;
        }
        // The title colour; the pending row and the clan's name in green, another row not.
        const auto rgb = [](D3DCOLOR colour) { return colour & 0xFFFFFF; };
        EXPECT_NEAR(static_cast<int>((font.rows[1].colour >> 8) & 0xFF), 236, 1);
        // The mask 0xFF00FF keeps red and blue, so 0 means that at most green is left. Counted
        // from the end, the last three rows are "Ann", "Bo" and the clan's title, whichever middle
        // part was drawn.
        EXPECT_EQ(rgb(font.rows[want.size() - 3].colour) & 0xFF00FF, 0u) << "Ann";
        EXPECT_NE(rgb(font.rows[want.size() - 2].colour) & 0xFF00FF, 0u) << "Bo";
        EXPECT_EQ(rgb(font.rows[want.size() - 1].colour) & 0xFF00FF, 0u) << "title";
    }
}

TEST_F(ClanChatListTest, IconClicksSelectThenWhisper) {
    Member(CLAN_POS_MEMBER, {"Ann", "Bo", "Cy"});
    OpenList();
    // Press and release are separate steps here, since clanMouseDown has to be read between them.
    MoveTo(ICON + 1);
    pointer.Press();
    EXPECT_EQ(pendingRow, 1 + CHAT_ROW_BASE);
    EXPECT_EQ(chatTargetRow, 0);
    EXPECT_EQ(memberMarks[1], 1);
    EXPECT_EQ(clanMouseDown, 0) << "an icon consumes the press";
    pointer.Release();
    // The rows are "Chief", "Ann", "Bo", "Cy". This second click lands on the icon of "Bo", yet
    // the whisper goes to the row that was already pending, "Ann"; only the mark moves on to row
    // 2.
    Click(ICON + 2);
    EXPECT_EQ(chatTargetRow, 1 + CHAT_ROW_BASE);
    EXPECT_EQ(pendingRow, 0);
    EXPECT_STREQ(WhisperTarget, "Ann");
    EXPECT_EQ(memberMarks[2], 1);
    EXPECT_EQ(memberMarks[1], 0);
    // A row past the list's names takes nothing.
    Click(ICON + 7);
    EXPECT_EQ(pendingRow, 0);
}

TEST_F(ClanChatListTest, DoubleClicksOnANamePickAndDropTheTarget) {
    Member(CLAN_POS_MEMBER, {"Ann", "Bo"});
    OpenList();
    MoveTo(NAME + 2);
    pointer.Press();
    EXPECT_EQ(pendingRow, 2 + CHAT_ROW_BASE);
    EXPECT_EQ(clanMouseDown, 1) << "a name keeps the press while it is held";
    pointer.Release();
    // The double click turns the selected name into the whisper target. The list also sets
    // leftDoubleClick back to 0, so the same double click is not taken again in a later step.
    pointer.DoubleClickPress();
    EXPECT_EQ(chatTargetRow, 2 + CHAT_ROW_BASE);
    EXPECT_STREQ(WhisperTarget, "Bo");
    EXPECT_EQ(leftDoubleClick, 0);
    pointer.Release();
    // The whisper turned the clan chat off, which cleared the selection; the name selects again.
    Click(NAME + 2);
    pointer.DoubleClickPress();
    EXPECT_EQ(chatTargetRow, 0) << "the target's own name clears it";
    pointer.Release();
}

TEST_F(ClanChatListTest, PageTabsWaitWhileATargetIsSet) {
    struct Case {
        int rect;
        int target;
        int ask;
    };
    // With a target set the page tabs ask nothing and the list stays open, while the exit still
    // asks 3 and closes it. The 5 is merely some nonzero target row.
    const Case cases[] = {{PAGE1, 0, 1}, {PAGE2, 0, 2}, {PAGE1, 5, 0}, {PAGE2, 5, 0}, {EXIT, 5, 3}};
    Member(CLAN_POS_MEMBER, {"Ann"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        // Opened again for each case, because a click that was accepted has closed the list.
        OpenList();
        chatTargetRow = c.target;
        EXPECT_EQ(Click(c.rect), c.ask);
        EXPECT_EQ(chatListOpen, c.ask ? 0 : 1);
        EXPECT_EQ(chatListState, c.ask ? 0 : CLAN_STATE_CHAT_LIST_OPEN);
    }
}

TEST_F(ClanChatListTest, EightNamesHaveNoBarNineScroll) {
    struct Case {
        int names;
        int barActive;
        int firstRowAfterWheel;
    };
    const Case cases[] = {{8, 0, 0}, {9, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        std::vector<std::string> members;
        for (int i = 0; i < c.names; ++i)
            members.push_back("m" + std::to_string(i));
        // A chief gets no row for himself, so the number of names is also the number of rows: 8
        // fill the list exactly and 9 are one too many.
        Member(CLAN_POS_CHIEF, members);
        OpenList();
        EXPECT_EQ(ChatListScroll.active, c.barActive);
        // A click where the bar lies.
        pointer.Click(774, 350);
        EXPECT_EQ(ClanChatWindow.firstRow, c.barActive ? 1 : 0) << "the bar shows the last page";
        // The click on the bar may have scrolled the list. Row and thumb are put back together, so
        // that the wheel turn starts from the top and one turn of nine names ends at row 1.
        ClanChatWindow.firstRow = 0;
        ClanChatWindow.thumbY = 195;
        // A wheel turn down, as the window procedure hands it over: taken only while a bar is on.
        EXPECT_EQ(ClanTakeMouseWheel(-120), c.barActive);
        RunClanChatList();
        EXPECT_EQ(wheelDelta, 0);
        EXPECT_EQ(ClanChatWindow.firstRow, c.firstRowAfterWheel);
        // The first icon picks the first row shown.
        Click(ICON);
        EXPECT_EQ(pendingRow, c.firstRowAfterWheel + CHAT_ROW_BASE);
        pendingRow = 0;
    }
}

TEST_F(ClanChatListTest, MemberListRepliesByResult) {
    struct Case {
        int result;
        int state;
        int ask; // on the step after
    };
    const Case cases[] = {{0, 901, 3}, {100, 901, 3}, {1004, 1000, 0}, {7, 254, 0}};
    Member(CLAN_POS_MEMBER, {"Ann"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // State 903 at step 1 is the wait for the reply, and webResult stands in for what the
        // service gave. The first step only picks the next state and asks nothing; for 0 and 100
        // the request to close, 3, comes one step later out of state 901.
        chatListState = 903;
        chatListStep = 1;
        chatListOpen = 0;
        webResult = c.result;
        EXPECT_EQ(RunClanChatList(), 0);
        EXPECT_EQ(chatListState, c.state);
        EXPECT_EQ(RunClanChatList(), c.ask);
    }
}

TEST_F(ClanChatListTest, TheListSlidesInOverItsTable) {
    Member(CLAN_POS_MEMBER, {"Ann"});
    chatListState = 904;
    ClanChatWindow.ResetSlide();
    std::vector<int> xs;
    // The limit of 40 ends the loop if the slide does not finish; the size check after it then
    // fails instead of the test hanging.
    while (chatListState == 904 && xs.size() < 40) {
        RunClanChatList();
        xs.push_back(ClanChatWindow.panelX);
    }
    // Seventeen steps at 800 and twelve places from the table make 29. Index 16 is therefore the
    // last step off screen and index 17 the first place that shows.
    ASSERT_EQ(xs.size(), 29u);
    EXPECT_EQ(xs[16], 800);
    EXPECT_EQ(xs[17], 750);
    EXPECT_EQ(xs[27], 539);
    EXPECT_EQ(xs[28], 539);
    // Every step of the slide: 17 steps off screen, then the table's places, then it stays put.
    std::vector<int> expected(17, 800);
    for (int x : {750, 700, 650, 600, 560, 550, 548, 546, 544, 540, 539, 539})
        expected.push_back(x);
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(chatListState, CLAN_STATE_CHAT_LIST_OPEN);
    EXPECT_EQ(chatListOpen, 1);
}

TEST_F(ClanChatListTest, TurningTheClanChatOffClearsTheSelection) {
    for (int& mark : memberMarks)
        mark = 1;
    pendingRow = 6;
    SetClanChatInputOn(1);
    EXPECT_EQ(IsClanChatInputOn(), 1);
    EXPECT_EQ(pendingRow, 6);
    SetClanChatInputOn(0);
    EXPECT_EQ(IsClanChatInputOn(), 0);
    EXPECT_EQ(pendingRow, 0);
    // These two entries straddle the end of the cleared range: 39 is the last mark that is
    // cleared, 40 keeps its value.
    EXPECT_EQ(memberMarks[39], 0);
    EXPECT_EQ(memberMarks[40], 1);
}

TEST_F(ClanChatListTest, TheVoicePanelAndItsVolumeButtons) {
    plat::InstallTestMixer(10); // steps 9, one level a step
    testing_support::OnExit removeMixer{[] { plat::RemoveTestMixer(); }};
    // In whole numbers 65535 / 9 is 7281, and three of those are 21843: three steps of nine, which
    // the panel shows as level 30.
    plat::SetTestMixerVolume(65535 / 9 * 3);
    Member(CLAN_POS_MEMBER, {"Ann"});
    voiceConnected = 1;
    OpenList();
    EXPECT_EQ(ClanChatWindow.rectCount, 30);
    Click(MIKE);
    EXPECT_EQ(voicePanelOpen, 1);
    EXPECT_EQ(micMixerOpen, 1);
    EXPECT_EQ(ClanChatWindow.volumeLevel, 30) << "the level read once on opening";
    struct Step {
        int level; // before the press
        int button;
        int after;
        DWORD raw; // what the mixer holds after
    };
    // A press moves the level by 10 within 0 to 90, and the mixer gets 65535 * level / 90, so 60
    // gives 43690. At 90 a further press up still writes the full volume.
    const Step steps[] = {
        {10, DOWN, 0, 0}, {0, DOWN, 0, 0}, {80, UP, 90, 65535}, {90, UP, 90, 65535}, {50, UP, 60, 43690},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.level) + (s.button == UP ? " up" : " down"));
        plat::SetTestMixerVolume(12345);
        ClanChatWindow.volumeLevel = s.level;
        Click(s.button);
        EXPECT_EQ(ClanChatWindow.volumeLevel, s.after);
        // A press down at level 0 writes nothing, so the mixer keeps the 12345 set before the
        // press, and the raw value of that row is not used.
        EXPECT_EQ(plat::TestMixerVolume(), s.level == 0 ? 12345u : s.raw);
    }
    Click(ON);
    EXPECT_EQ(pushToTalk, 1);
    Click(OFF);
    EXPECT_EQ(pushToTalk, 0);
    Click(MIKE);
    EXPECT_EQ(voicePanelOpen, 0);
}

TEST_F(ClanChatListTest, TheFirstOpeningReadsTheVolumeAsALevelOfTheMark) {
    struct Case {
        DWORD mixerSteps, volume;
        int level;
    } const cases[] = {
        {10, 65535 / 9 * 3, 30},
        {10, 65535, 90},
        {18, 65535, 90}, // seventeen steps of one a level: the mark stops at its last place
        {5, 65535, 0},   // four steps give a level step of 0
    };
    Member(CLAN_POS_MEMBER, {"Ann"});
    voiceConnected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mixerSteps) + " " + std::to_string(c.volume));
        plat::InstallTestMixer(c.mixerSteps);
        testing_support::OnExit removeMixer{[] { plat::RemoveTestMixer(); }};
        plat::SetTestMixerVolume(c.volume);
        // The level is read only when the mixer is opened, so each case has to start with it
        // closed. The panel must be closed too, since the microphone button toggles it, and -1 is
        // a level that no case expects.
        micMixerOpen = 0;
        voicePanelOpen = 0;
        ClanChatWindow.volumeLevel = -1;
        OpenList();
        Click(MIKE);
        ASSERT_EQ(micMixerOpen, 1);
        EXPECT_EQ(ClanChatWindow.volumeLevel, c.level);
    }
}

TEST_F(ClanChatListTest, TheClosedVoicePanelsButtonsDoNothing) {
    plat::InstallTestMixer(10);
    testing_support::OnExit removeMixer{[] { plat::RemoveTestMixer(); }};
    plat::SetTestMixerVolume(12345);
    Member(CLAN_POS_MEMBER, {"Ann"});
    voiceConnected = 1;
    OpenList();
    // The panel is opened once before it is closed, so that the mixer has been opened. What the
    // buttons are refused for is then the closed panel and not a missing mixer.
    Click(MIKE);
    ASSERT_EQ(micMixerOpen, 1);
    Click(MIKE);
    ASSERT_EQ(voicePanelOpen, 0);
    ClanChatWindow.volumeLevel = 40;
    for (int button : {ON, UP, DOWN}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_EQ(clanMouseDown, 0) << "the press is consumed";
        EXPECT_EQ(pushToTalk, 0);
        EXPECT_EQ(ClanChatWindow.volumeLevel, 40);
        EXPECT_EQ(plat::TestMixerVolume(), 12345u);
    }
}

TEST_F(ClanChatListTest, WithoutAMixerTheVolumeButtonsDoNothing) {
    Member(CLAN_POS_MEMBER, {"Ann"});
    voiceConnected = 1;
    OpenList();
    // No test mixer is installed here. The panel opens all the same, but micMixerOpen stays 0 and
    // neither button moves the level.
    Click(MIKE);
    EXPECT_EQ(voicePanelOpen, 1);
    EXPECT_EQ(micMixerOpen, 0);
    ClanChatWindow.volumeLevel = 40;
    Click(UP);
    Click(DOWN);
    EXPECT_EQ(ClanChatWindow.volumeLevel, 40);
}

TEST_F(ClanChatListTest, WithoutTheCompanionTheVoiceButtonsAreNotLaidOut) {
    Member(CLAN_POS_MEMBER, {"Ann"});
    OpenList();
    // With 23 rectangles the last index is 22, which leaves MIKE at 24 and the buttons after it
    // out of the layout.
    EXPECT_EQ(ClanChatWindow.rectCount, 23);
    Click(MIKE);
    EXPECT_EQ(voicePanelOpen, 0);
    Click(CHAT);
    EXPECT_EQ(clanMouseDown, 0) << "the chat button consumes the press";
}

// Mend: a short list has no bar of its own, but the wheel is handed over while another clan bar is
// still on (a dialog's list left enabled); the list keeps its first row instead of starting at -1.
TEST_F(ClanChatListTest, AWheelTurnTakenForAnotherBarLeavesAShortListInPlace) {
    Member(CLAN_POS_CHIEF, {"Ann", "Bo", "Cy"});
    OpenList();
    ASSERT_EQ(ChatListScroll.active, 0);
    // Turns on a bar that is not the chat list's. That is enough for the wheel to be taken, so the
    // list has to use up the turn although it has nothing to scroll.
    ClanListScroll.Setup(100, 260, 20, 8);
    ASSERT_EQ(ClanTakeMouseWheel(-120), 1);
    RunClanChatList();
    EXPECT_EQ(wheelDelta, 0);
    EXPECT_EQ(ClanChatWindow.firstRow, 0);
    // The first icon still picks the first name.
    Click(ICON);
    EXPECT_EQ(pendingRow, CHAT_ROW_BASE);
}

} // namespace
} // namespace clan_test
