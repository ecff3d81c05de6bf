// The clan creation window against the local clan web service: the whole founding of a clan, the
// refusals on the way, the clan name typed into the borrowed chat edit control and its filter.
#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan_menu_fixture.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/recording_font.h"
#include "win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace clan_test;

constexpr char FOUNDER_USER[] = "founder05";
constexpr int FOUNDER_TICKET = 4410;
constexpr char FOUNDER[] = "Founder";
constexpr int COST = 5000;
// The chat edit control's own limit, which the window gives back.
constexpr int CHAT_LIMIT = 78;
constexpr char JANG_PAGE[] = "ServerMain/isCheckClanJang.asp";
constexpr char CREATE_PAGE[] = "Clan/clanInsert.aspx";
constexpr char MEMBERSHIP_PAGE[] = "ServerMain/isClanMember.asp";

class ClanMakeTest : public ClanMenuFixture {
  protected:
    ClanMakeTest() {
        service.AddAccount(FOUNDER_USER, FOUNDER_TICKET);
        service.AddCharacter(FOUNDER_USER, FOUNDER);
        SetClanIds(FOUNDER_USER, FOUNDER, SERVER);
        ClanWebTicket = FOUNDER_TICKET;
        player.level = 45;
        player.money = COST;
        cldata.money = COST;
        cldata.ability = 500000;
        creationCost = COST;
        edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
        ChatEdit = edit;
        ActiveChatEdit = nullptr;
        SendMessageA(edit, EM_LIMITTEXT, CHAT_LIMIT, 0);
        ClanMakeWindow.holdsChatEdit = 0;
        ClanMakeWindow.Activate(1);
        const struct {
            int key;
            const char* text;
        } texts[] = {{CLAN_TEXT_ERROR_MSG, "Error"},  {CLAN_TEXT_CANCEL_MAKE_CLAN, "Cancelled"},
                     {CLAN_TEXT_MSG2, "It costs %d"}, {CLAN_TEXT_MSG5, "Found %s?"},
                     {CLAN_TEXT_NO_NAME, "No name"},  {CLAN_TEXT_MONEY_ERROR_MSG, "Not %d gold"},
                     {CLAN_TEXT_MSG3, "Clan name"},   {CLAN_TEXT_CLAN_NAME_ERROR, "Taken"}};
        for (const auto& t : texts) {
            std::snprintf(ClanTexts[t.key].text, sizeof ClanTexts[t.key].text, "%s", t.text);
            ClanTexts[t.key].x = 30;
            ClanTexts[t.key].y = 50;
        }
    }
    ~ClanMakeTest() override {
        ClanMakeWindow.Activate(0);
        DestroyWindow(edit);
    }

    // The dialog as the main clan menu hands it over.
    static void Open() {
        menuOpen = 1;
        C_menuN = 10;
        C_menuN2 = 1;
    }
    void Click(int rect) { ClickAt(hitRects[rect].left, hitRects[rect].top); }
    // Clicks a rectangle and steps until the state is reached.
    bool ClickTo(int rect, int state) {
        Click(rect);
        return StepUntilState(state);
    }
    // Types the name while the window holds the control and confirms it with Enter.
    void EnterName(const char* name) {
        ASSERT_EQ(ClanMakeWindow.holdsChatEdit, 1);
        SetWindowTextA(edit, name);
        ClanMakeWindow.Draw();
        clanNameConfirm = 1;
    }
    std::string EditText() const {
        char text[128] = {};
        GetWindowTextA(edit, text, sizeof text);
        return text;
    }
    int EditLimit() const { return static_cast<int>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)); }

    testing_support::ScopedValue<HWND> chatEdit_{ChatEdit}, activeEdit_{ActiveChatEdit};
    testing_support::ScopedValue<int> imeOpen_{ImeOpen};
    HWND edit = nullptr;
};

// What each state writes and where, from the box origin: its text at its record's place (the name
// entry's at 60, 40, the chief-elsewhere box's at 18, 40), the cost and the name filled in.
TEST_F(ClanMakeTest, EachStateWritesItsTextAtItsPlace) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    testing_support::ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    ClanMakeWindow.holdsChatEdit = 0;
    std::snprintf(cldata.name, sizeof cldata.name, "Tide");
    const struct {
        int key;
        const char* text;
    } texts[] = {
        {CLAN_TEXT_MSG1, "Found a clan?"},
        {CLAN_TEXT_MSG2, "It costs %d"},
        {CLAN_TEXT_MSG3, "Clan name"},
        {CLAN_TEXT_MSG4, "The name is free"},
        {CLAN_TEXT_MSG5, "Found %s?"},
        {CLAN_TEXT_CLAN_NAME_ERROR, "Taken"},
        {CLAN_TEXT_CLAN_MAKE_FINISH_MSG, "Founded"},
        {CLAN_TEXT_NO_NAME, "No name"},
        {CLAN_TEXT_IS_CHECK_CLAN_JANG_ERROR_MSG, "Chief elsewhere"},
        {CLAN_TEXT_ABILITY_ERROR_MSG, "Too weak"},
        {CLAN_TEXT_MONEY_ERROR_MSG, "Not %d gold"},
        {CLAN_TEXT_LOADING, "Loading"},
        {CLAN_TEXT_CLAN_MAKEDOWNINFO, "Reading the clan"},
    };
    // Each record at a place of its own, so that a text drawn at another's place shows.
    int place = 0;
    for (const auto& t : texts) {
        std::snprintf(ClanTexts[t.key].text, sizeof ClanTexts[t.key].text, "%s", t.text);
        ClanTexts[t.key].x = 20 + 3 * place;
        ClanTexts[t.key].y = 30 + 5 * place;
        ++place;
    }
    const auto at = [](int key) { return std::make_pair(ClanTexts[key].x, ClanTexts[key].y); };
    const struct {
        int state;
        std::string text;
        std::pair<int, int> place;
    } cases[] = {
        // Before the name entry, which takes the name from the edit control.
        {5, "Found Tide?", at(CLAN_TEXT_MSG5)},
        {1, "Found a clan?", at(CLAN_TEXT_MSG1)},
        {2, "It costs 5000", at(CLAN_TEXT_MSG2)},
        {3, "Clan name", {60, 40}},
        {4, "The name is free", at(CLAN_TEXT_MSG4)},
        {6, "Taken", at(CLAN_TEXT_CLAN_NAME_ERROR)},
        {7, "Founded", at(CLAN_TEXT_CLAN_MAKE_FINISH_MSG)},
        {9, "No name", at(CLAN_TEXT_NO_NAME)},
        {1016, "Chief elsewhere", {18, 40}},
        {1017, "Not 5000 gold", at(CLAN_TEXT_MONEY_ERROR_MSG)},
        {1028, "Too weak", at(CLAN_TEXT_ABILITY_ERROR_MSG)},
        {68, "Loading", at(CLAN_TEXT_LOADING)},
        {1014, "Reading the clan", at(CLAN_TEXT_CLAN_MAKEDOWNINFO)},
        {1015, "Reading the clan", at(CLAN_TEXT_CLAN_MAKEDOWNINFO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ClanMakeWindow.SetMenuLayout(c.state);
        C_menuN = c.state;
        font.rows.clear();
        ClanMakeWindow.Draw();
        const auto row =
            std::find_if(font.rows.begin(), font.rows.end(),
                         [&](const testing_support::TextRecordingFont::Row& r) { return r.text == c.text; });
        ASSERT_NE(row, font.rows.end()) << "not written: " << c.text;
        EXPECT_EQ(row->x - boxX, c.place.first);
        EXPECT_EQ(row->y - boxY, c.place.second);
    }
    // The name typed is written in its field (78, 70), one pixel in and four down.
    ClanMakeWindow.SetMenuLayout(3);
    C_menuN = 3;
    SetWindowTextA(edit, "Tide");
    font.rows.clear();
    ClanMakeWindow.Draw();
    const auto name =
        std::find_if(font.rows.begin(), font.rows.end(),
                     [](const testing_support::TextRecordingFont::Row& r) { return r.text == "Tide"; });
    ASSERT_NE(name, font.rows.end()) << "the name is not written";
    EXPECT_EQ(name->x - boxX, 79);
    EXPECT_EQ(name->y - boxY, 74);
    ClanMakeWindow.ReleaseChatEdit();
}

// A second press on the OK button while the creation is out asks nothing more: the answer awaited
// stays the first request's, the page is asked once and the clan paid for once. The answer drips
// in slowly so that it is still out when the second press comes.
TEST_F(ClanMakeTest, ASecondPressWhileTheCreationIsOutAsksNothingMore) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    EnterName("Dawn");
    ASSERT_TRUE(StepUntilState(4));
    ASSERT_TRUE(ClickTo(0, 5));
    testing_support::HttpTestReply slow = Body("Code=1\r\n");
    slow.dripEveryMs = 20;
    service.Script(CREATE_PAGE, slow, 1);
    const ClanRect ok = hitRects[0];
    pointer.MoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    pointer.Press();
    pointer.Release();
    ASSERT_EQ(C_menuN, 5);
    ASSERT_EQ(C_menuN2, 2) << "the request is out";
    const uint32_t awaited = ClanAuthWorker.awaitedRequest();
    pointer.Press();
    pointer.Release();
    EXPECT_EQ(ClanAuthWorker.awaitedRequest(), awaited) << "no second request";
    ASSERT_TRUE(StepUntil([&] { return C_menuN != 5; }));
    EXPECT_EQ(C_menuN, 1014);
    EXPECT_EQ(service.CallsOf(CREATE_PAGE).size(), 1u);
    EXPECT_EQ(player.money, 0) << "the clan made is paid for once";
    C_menuN = CLAN_STATE_CLOSE;
    ASSERT_TRUE(StepUntilClosed());
}

// A second press on the OK button while the name check is out checks the name again; the latest
// check's answer leads on, and the clan is still asked for and paid for once.
TEST_F(ClanMakeTest, ASecondPressWhileTheNameCheckIsOutChecksAgain) {
    constexpr char CHECK_PAGE[] = "ServerMain/isCheckClanName.asp";
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    SetWindowTextA(edit, "Dawn");
    ClanMakeWindow.Draw();
    testing_support::HttpTestReply slow = Body("Code=0\r\n");
    slow.dripEveryMs = 20;
    service.Script(CHECK_PAGE, slow, 1);
    const ClanRect ok = hitRects[0];
    pointer.MoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    pointer.Press();
    pointer.Release();
    ASSERT_EQ(C_menuN, 3);
    ASSERT_EQ(C_menuN2, 2) << "the check is out";
    const uint32_t first = ClanAuthWorker.awaitedRequest();
    pointer.Press();
    pointer.Release();
    ASSERT_TRUE(StepUntil([&] { return C_menuN != 3; }));
    EXPECT_NE(ClanAuthWorker.awaitedRequest(), first) << "the second check is the one awaited";
    EXPECT_EQ(C_menuN, 4);
    EXPECT_EQ(service.CallsOf(CHECK_PAGE).size(), 2u);
    ASSERT_TRUE(ClickTo(0, 5));
    ASSERT_TRUE(ClickTo(0, 7));
    EXPECT_EQ(service.CallsOf(CREATE_PAGE).size(), 1u);
    EXPECT_EQ(player.money, 0) << "the clan made is paid for once";
    EXPECT_STREQ(cldata.name, "Dawn");
    Click(0);
    ASSERT_TRUE(StepUntilClosed());
}

TEST_F(ClanMakeTest, AClanIsFoundedChargedReadAndShown) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);
    // Gold equal to the cost is enough.
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    EXPECT_EQ(ActiveChatEdit, edit) << "the chat edit control takes the name";
    EXPECT_EQ(IsChatSendBlocked(), 1);
    EXPECT_EQ(EditLimit(), static_cast<int>(sizeof cldata.name) - 1);
    EnterName("Dawn");
    ASSERT_TRUE(StepUntilState(4));
    EXPECT_EQ(IsChatSendBlocked(), 0);
    EXPECT_EQ(ActiveChatEdit, nullptr);
    EXPECT_EQ(EditLimit(), CHAT_LIMIT) << "the old limit is back";
    EXPECT_STREQ(cldata.name, "Dawn");
    ASSERT_TRUE(ClickTo(0, 5));
    ASSERT_TRUE(ClickTo(0, 7));
    EXPECT_EQ(player.money, 0) << "the cost is taken";
    EXPECT_EQ(cldata.myPos, CLAN_POS_CHIEF);
    EXPECT_NE(cldata.markImage, nullptr);
    ASSERT_TRUE(service.Clan("Dawn").has_value());
    EXPECT_EQ(service.Clan("Dawn")->chief, FOUNDER);
    const auto created = service.CallsOf(CREATE_PAGE);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].value("clName"), "Dawn");
    Click(0);
    ASSERT_TRUE(StepUntilClosed());
}

TEST_F(ClanMakeTest, TheNewClanIsReadBackAsTheServiceAnswers) {
    struct Case {
        const char* what;
        const char* name;
        const char* memberReply; // the first membership answer after the creation
        int myPos;               // where the player stands when the dialog stops
        bool finished;           // the mark is read and the finish box shown
        size_t asked;            // membership questions
    };
    const Case cases[] = {
        {"a member: asked again until chief", "Dawn1", "Code=1", CLAN_POS_CHIEF, true, 2},
        {"code 3", "Dawn2", "Code=3", CLAN_POS_NONE, false, 1},
        {"no clan", "Dawn3", "Code=0", CLAN_POS_NONE, false, 1},
        {"refused", "Dawn4", "Code=100", CLAN_POS_UNKNOWN, false, 1},
        {"a code out of the page's", "Dawn5", "Code=7", CLAN_POS_UNKNOWN, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseClanDialog();
        player.money = cldata.money = COST;
        // A founder of his own: the one of an earlier row is a chief already.
        const std::string founder = std::string("Founder") + c.name;
        const std::string user = std::string("user") + c.name;
        const int ticket = 7100 + static_cast<int>(&c - cases);
        service.AddAccount(user.c_str(), ticket);
        service.AddCharacter(user.c_str(), founder.c_str());
        SetClanIds(user.c_str(), founder.c_str(), SERVER);
        ClanWebTicket = ticket;
        Open();
        ASSERT_TRUE(StepUntilState(1));
        ASSERT_TRUE(ClickTo(0, 2));
        ASSERT_TRUE(ClickTo(0, 3));
        EnterName(c.name);
        ASSERT_TRUE(StepUntilState(4));
        ASSERT_TRUE(ClickTo(0, 5));
        const size_t before = service.CallsOf(MEMBERSHIP_PAGE).size();
        service.Script(MEMBERSHIP_PAGE, Body(c.memberReply), 1);
        Click(0);
        if (c.finished) {
            ASSERT_TRUE(StepUntilState(7));
        } else {
            ASSERT_TRUE(StepUntilClosed());
        }
        EXPECT_EQ(cldata.myPos, c.myPos);
        EXPECT_EQ(service.CallsOf(MEMBERSHIP_PAGE).size() - before, c.asked);
        EXPECT_EQ(player.money, 0) << "the clan was made: its cost is taken";
    }
}

TEST_F(ClanMakeTest, RefusalsOnTheWayEndInTheirBoxes) {
    struct Case {
        const char* what;
        const char* jangReply; // "" the service's own
        int money, ability;
        int state;          // where the dialog stops
        const char* report; // the message box's text, "" none
    };
    const Case cases[] = {
        {"a chief elsewhere", "Code=1", COST, 500000, 1016, ""},
        {"the check refused", "Code=100", COST, 500000, CLAN_STATE_REPORT, "Error (1)"},
        {"a code out of the page's", "Code=9", COST, 500000, CLAN_STATE_REPORT, "Error (2)"},
        {"one gold short", "", COST - 1, 500000, 1017, ""},
        {"too little ability", "", COST, 9999, 1028, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseClanDialog();
        if (c.jangReply[0]) service.Script(JANG_PAGE, Body(c.jangReply), 1);
        cldata.money = c.money;
        cldata.ability = c.ability;
        Open();
        const bool asks = !c.jangReply[0];
        ASSERT_TRUE(StepUntilState(asks ? 1 : c.state));
        if (asks) {
            ASSERT_TRUE(ClickTo(0, c.state));
        }
        if (c.report[0]) {
            EXPECT_STREQ(ClanReportWindow.boxText, c.report);
        }
        if (c.state == 1016 || c.state == 1017 || c.state == 1028) {
            Click(0);
            ASSERT_TRUE(StepUntilClosed());
        }
    }
}

TEST_F(ClanMakeTest, NoAtTheQuestionShowsTheCancelBox) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(1, CLAN_STATE_REPORT));
    EXPECT_STREQ(ClanReportWindow.boxText, "Cancelled");
}

TEST_F(ClanMakeTest, AnEmptyOrTakenNameAsksForTheNameAgain) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    EnterName("");
    ASSERT_TRUE(StepUntilState(9));
    EXPECT_EQ(ClanMakeWindow.holdsChatEdit, 0);
    ASSERT_TRUE(ClickTo(0, 3));
    EXPECT_EQ(ClanMakeWindow.holdsChatEdit, 1) << "the control is taken again";
    EnterName(CLAN_WORD);
    ASSERT_TRUE(StepUntilState(4)) << "the service has no clan of that one word";
    // The creation finds the name taken after all: its box leads back to the name.
    ASSERT_TRUE(ClickTo(0, 5));
    service.Script(CREATE_PAGE, Body("Code=2"), 1);
    ASSERT_TRUE(ClickTo(0, CLAN_STATE_REPORT));
    EXPECT_STREQ(ClanReportWindow.boxText, "Error (7)");
    EXPECT_EQ(player.money, COST) << "nothing charged";
    ASSERT_TRUE(ClickTo(0, 3));
    EXPECT_EQ(ClanMakeWindow.holdsChatEdit, 1);
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(menuOpen, 1);
}

TEST_F(ClanMakeTest, AFrameDrawnBetweenEnterAndTheNextStepKeepsTheTypedName) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    EnterName(CLAN_WORD);
    // The window procedure ends the chat line on Enter and empties the control; a frame is drawn
    // before the step that takes the confirmation.
    SetWindowTextA(edit, "");
    ClanMakeWindow.Draw();
    EXPECT_STREQ(cldata.name, CLAN_WORD);
    ASSERT_TRUE(StepUntilState(4)) << "the typed name is checked, not refused as empty";
    EXPECT_STREQ(cldata.name, CLAN_WORD);
}

TEST_F(ClanMakeTest, TheNameKeepsLettersDigitsAndWholeCharactersUpToTwelve) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"ab-", "ab"},
        {"Dawn42", "Dawn42"},
        {"a b", "a"},
        {"Hội Rồng", "Hội"},
        {"NguyễnVăn", "NguyễnVăn"},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", "abcdefghijkl"},
        {"ab\xC3", "ab"}, // a sequence cut short
        {"ab\xC0\xAF"
         "cd",
         "ab"},                            // an overlong one
        {"ab\xED\xA0\x80", "ab"},          // a surrogate
        {"ĐườngĐườngĐường", "ĐườngĐường"}, // the name field holds 19 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ClanNameLength(c.typed, sizeof cldata.name - 1), std::strlen(c.kept));
    }

    // While the window holds the control its text is cut as it is drawn, the caret at the end.
    ClanMakeWindow.SetMenuLayout(3);
    C_menuN = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetWindowTextA(edit, c.typed);
        ClanMakeWindow.Draw();
        EXPECT_EQ(EditText(), c.kept);
        EXPECT_STREQ(cldata.name, c.kept);
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (std::strcmp(c.typed, c.kept) != 0) {
            EXPECT_EQ(end, std::strlen(c.kept));
        }
    }
    // A thirteenth typed letter does not stay.
    SetWindowTextA(edit, "");
    for (char letter = 'a'; letter <= 'm'; ++letter) {
        SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(letter), 1);
        ClanMakeWindow.Draw();
    }
    EXPECT_EQ(EditText(), "abcdefghijkl");

    // Given back, the control is no longer cut.
    ClanMakeWindow.ReleaseChatEdit();
    SetWindowTextA(edit, "a-b");
    ClanMakeWindow.Draw();
    EXPECT_EQ(EditText(), "a-b");
}

TEST_F(ClanMakeTest, TheControlGoesBackWhenTheDialogLeavesTheNameEntry) {
    Open();
    ASSERT_TRUE(StepUntilState(1));
    ASSERT_TRUE(ClickTo(0, 2));
    ASSERT_TRUE(ClickTo(0, 3));
    EXPECT_EQ(IsChatSendBlocked(), 1);
    ClanInterface::Reset();
    RunClanMenus(CLAN_RUN_WINDOWS);
    EXPECT_EQ(IsChatSendBlocked(), 0);
    EXPECT_EQ(EditLimit(), CHAT_LIMIT);
    EXPECT_EQ(ActiveChatEdit, nullptr);
}

} // namespace
