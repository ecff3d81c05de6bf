// The join window against the local clan web service and a scripted peer that takes what the
// client sends: the chief's invitation check, the invited side's question and answer, and the
// chief's registration of the character that accepted.
#include "clan_module_fixture.h"
#include "clan_web_fixture.h"
#include "net/links_fixture.h"
#include "messages/skill_requests.h"
#include "support/player_pointer.h"
#include "support/clan_module_guard.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/recording_font.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using clan_test::CHIEF;
using clan_test::CLAN;
using clan_test::MEMBER;
using clan_test::MEMBER_TICKET;
using clan_test::MEMBER_USER;
using clan_test::SERVER;
using clan_test::TICKET;
using clan_test::USER;

// Serves as the newcomer unit's serverId and as the sender of his answer; the pending invitation
// is matched by it.
constexpr uint32_t NEWCOMER_ID = 808;
constexpr char NEWCOMER[] = "Newcomer";
constexpr char NEWCOMER_USER[] = "newbie03";
constexpr int NEWCOMER_TICKET = 6120;
// Pages of the local service. The tests use these names to script a page's next reply and to look
// up the calls it got.
constexpr char CHECK_PAGE[] = "ServerMain/isCheckClanwon.asp";
constexpr char MEMBER_PAGE[] = "ServerMain/isClanMember.asp";
constexpr char REGISTER_PAGE[] = "ServerMain/clanInsertClanWon.asp";

// Joins the two ends a join needs: the server links with their scripted peer, and the local web
// service. The client is set up as the chief, and a test that needs the invited side changes the
// ids itself.
class ClanJoinTest : public net_test::LinksTest, protected clan_test::ClanWebSetup {
  protected:
    void SetUp() override {
        LinksTest::SetUp();
        // Comes before the fields below are filled in, since a reset afterwards could wipe them.
        clan_test::ResetClanModule();
        mainFrameCount = 100;
        player.level = 52;
        PlayerInfo = &player;
        service.AddAccount(NEWCOMER_USER, NEWCOMER_TICKET);
        service.AddCharacter(NEWCOMER_USER, NEWCOMER);
        // Sends the module's web requests to the local service, and comes before the web side is
        // started.
        SetClanWebHosts(service.host().c_str(), service.port(), service.host().c_str(), service.port(),
                        TICKET);
        InitClanWebService();
        SetClanIds(USER, CHIEF, SERVER);
        // The login account and the unit's name agree with the ids given above, so the client is
        // the same character wherever a name is taken from.
        std::snprintf(LoginAccount, sizeof LoginAccount, "%s", USER);
        std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "%s", CHIEF);
        ClanJoinWindow.Activate(1);
        SetText(CLAN_TEXT_ERROR_MSG, "Error");
        SetText(CLAN_TEXT_CLAN_IS_4_DAY_CHECK_MSG, "%s left a clan too lately");
        // Three places in a fixed order: the clan, the inviter, the invited character. The
        // acceptance test checks the finished sentence.
        SetText(CLAN_TEXT_CLAN_JOIN_MSG, "%s welcomes you, invited by %s. Good luck, %s.");
        SetText(CLAN_TEXT_CLAN_JOINSUCESSS_MSG, "%s joins the clan");
        SetText(CLAN_TEXT_JOIN, "%s invites you (%s)");
        newcomer.serverId = NEWCOMER_ID;
        std::snprintf(newcomer.smCharInfo.szName, sizeof newcomer.smCharInfo.szName, "%s", NEWCOMER);
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // The player stands on a field of the user server kind, found through stage slot 0. The
        // field has to be in place before the area connection is asked for.
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = 7;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    void TearDown() override {
        // The worker is closed first, so that no request is still running while the links are
        // taken down.
        ClanAuthWorker.AUTH_close();
        LinksTest::TearDown();
    }

    static void SetText(int key, const char* text) {
        std::snprintf(ClanTexts[key].text, sizeof ClanTexts[key].text, "%s", text);
        // Every text gets the same place, so a text drawn elsewhere in these tests had its place
        // set by the test itself.
        ClanTexts[key].x = 40;
        ClanTexts[key].y = 60;
    }

    // Steps the clan module until done() holds, at most ten seconds of real time.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            RunClanMenus(CLAN_RUN_WINDOWS);
            // Step 1 with a result of -1 means a web request is out. Waiting for the worker here
            // keeps the loop from using up its 2000 steps before the answer arrives.
            if (!done() && C_menuN2 == 1 && webResult == -1) ClanAuthWorker.WaitForDone(50);
        }
        // Asked once more, so that a condition met by the last step still counts. done() runs
        // several times per step and must not change anything.
        return done();
    }
    bool StepUntilState(int state) {
        return StepUntil([state] { return C_menuN == state; });
    }

    testing_support::PlayerPointer pointer{[] { RunClanMenus(CLAN_RUN_WINDOWS); }};
    // A click on a rectangle of the current layout.
    void Click(int rect) { pointer.Click(hitRects[rect].left, hitRects[rect].top); }

    // This chief is the newcomer's inviter.
    void BeChief() {
        cldata.myPos = CLAN_POS_CHIEF;
        std::snprintf(cldata.name, sizeof cldata.name, "%s", CLAN);
        std::snprintf(cldata.chipFlag, sizeof cldata.chipFlag, "0");
    }

    // Fails the test unless the peer took count messages of this code, then returns the last one.
    // The count covers the whole test, so a later message needs a higher number.
    std::vector<BYTE> Taken(uint32_t code, int count = 1) {
        EXPECT_TRUE(PeerTook(code, count)) << std::hex << code;
        return LastTaken(code).bytes;
    }
    // Reads a 32-bit field at a byte offset, by copying because the offset need not be aligned. A
    // message too short for it gives 0, so a comparison fails without reading past the end.
    static int32_t Word(const std::vector<BYTE>& m, int at) {
        int32_t value = 0;
        if (m.size() >= static_cast<size_t>(at + 4)) std::memcpy(&value, m.data() + at, 4);
        return value;
    }

    testing_support::ClanModuleGuard clan_;
    // Kept because SetUp points PlayerInfo at the member below, which lives only as long as the
    // fixture.
    testing_support::ScopedValue<smUNITINFO*> playerGuard_{PlayerInfo};
    testing_support::ScopedBytes<char[LOGIN_ACCOUNT_SIZE]> account_{LoginAccount};
    testing_support::ScopedValue<int> mouseX_{MousePosX}, mouseY_{MousePosY};
    testing_support::ScopedValue<int32_t> inviter_{ClanInviteSenderId, 0};
    smUNITINFO player{};
    smUNIT newcomer{};
    sFIELD field{};
};

// What each state writes and where, from the box origin: the question with the clan and the
// inviter, the join message, the full clan's text; nothing in the other states.
TEST_F(ClanJoinTest, EachStateWritesItsTextAtItsRectangle) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    testing_support::ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    // An origin other than zero, so that a text written without adding it would show; the checks
    // below subtract it again.
    testing_support::ScopedValue<int> boxX_{boxX, 100}, boxY_{boxY, 50};
    SetText(CLAN_TEXT_CLAN_WON_OVER, "The clan is full");
    ClanTexts[CLAN_TEXT_CLAN_WON_OVER].x = 25;
    ClanTexts[CLAN_TEXT_CLAN_WON_OVER].y = 35;
    // Fills in the question shown in state 41: the clan goes to the first place of the text and
    // the inviter to the second.
    SetClanInvitation(CLAN, CHIEF);
    // Written by hand, since no invitation has been accepted here to compose it.
    std::snprintf(ClanJoinWindow.joinText, sizeof ClanJoinWindow.joinText, "Welcome");
    const struct {
        int state;
        const char* text; // null: nothing written
        int x, y;
    } cases[] = {
        {41, "Harbor Watch invites you (Brindle)", 40, 60},
        {1018, "Welcome", 40, 60},
        {1027, "The clan is full", 25, 35},
        {62, nullptr, 0, 0},
        {65, nullptr, 0, 0},
        {100, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The rectangles come from the layout, so it is set before Draw uses them.
        ClanJoinWindow.SetMenuLayout(c.state);
        C_menuN = c.state;
        font.rows.clear();
        ClanJoinWindow.Draw();
        if (!c.text) {
            EXPECT_TRUE(font.rows.empty());
            continue;
        }
        ASSERT_EQ(font.rows.size(), 1u);
        EXPECT_EQ(font.rows[0].text, c.text);
        EXPECT_EQ(font.rows[0].x - boxX, c.x);
        EXPECT_EQ(font.rows[0].y - boxY, c.y);
    }
}

TEST_F(ClanJoinTest, TheInvitationCheckSendsTheInvitationOrSaysWhy) {
    struct Case {
        const char* what;
        const char* reply;
        const char* shown; // "" when the invitation goes out
    };
    // The last reply is neither 0 nor 1. Its report is the error text behind a fixed Korean line,
    // without the error number the other windows' failures carry.
    const Case cases[] = {
        {"may join", "Code=1", ""},
        {"left a clan lately", "Code=0", "Newcomer left a clan too lately"},
        {"an answer out of the page's codes", "Code=7", "클랜탈퇴\n4일경과체크중Error"},
    };
    BeChief();
    // Counts the invitations expected so far, because the peer's count runs on through the cases.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.Script(CHECK_PAGE, clan_test::Body(c.reply), 1);
        // Emptied for each case, so a pending invitation afterwards was made by this one.
        ClanPendingInvite = sCLAN_PENDING_INVITE{};
        InviteToClan(&newcomer);
        if (!c.shown[0]) {
            // A sent invitation closes the dialog without a report; the chief then waits for the
            // answer.
            ASSERT_TRUE(StepUntil([] { return menuOpen == 0; }));
            const std::vector<BYTE> m = Taken(MSG_CLAN_EVENT, ++sent);
            // The message holds the invited character's id at byte 8 and its kind at byte 12.
            EXPECT_EQ(Word(m, 8), static_cast<int32_t>(NEWCOMER_ID));
            EXPECT_EQ(Word(m, 12), 1) << "kind 1: the invitation";
            EXPECT_EQ(ClanPendingInvite.pending, 1);
            EXPECT_EQ(ClanPendingInvite.targetId, static_cast<int>(NEWCOMER_ID));
            EXPECT_STREQ(ClanPendingInvite.name, NEWCOMER);
        } else {
            ASSERT_TRUE(StepUntilState(CLAN_STATE_REPORT));
            EXPECT_STREQ(ClanReportWindow.boxText, c.shown);
            // The pending entry is made only when the invitation goes out. Otherwise a character
            // who was turned down could still be registered by an answer.
            EXPECT_EQ(ClanPendingInvite.pending, 0) << "nothing was sent";
            CloseClanDialog();
        }
    }
    const std::vector<testing_support::ClanWebCall> checks = service.CallsOf(CHECK_PAGE);
    // One request for each case: no answer is reused and none is asked for twice.
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].value("clwon"), NEWCOMER);
    EXPECT_EQ(checks[0].value("gserver"), SERVER);
}

TEST_F(ClanJoinTest, TheInvitedSideAsksOnlyAPlayerWithoutAClan) {
    struct Case {
        const char* what;
        const char* reply;
        int state;   // where the dialog goes
        int subKind; // menuSubKind there (-1 not looked at)
        const char* report;
    };
    // Codes 0, 3 and 4 lead to the question. Codes 1, 2, 5 and 100 end in state 62, where
    // menuSubKind keeps 100 apart from the others, which become 101. A page that was not fetched
    // reports 55, and any other code here 56.
    const Case cases[] = {
        {"no clan", "Code=0", 41, -1, ""},
        {"no clan, code 3", "Code=3", 41, -1, ""},
        {"no clan, code 4", "Code=4", 41, -1, ""},
        {"a member", "Code=1", 62, 101, ""},
        {"code 2", "Code=2", 62, 101, ""},
        {"code 5", "Code=5", 62, 101, ""},
        // The membership command hands on 0-5, 100 and 1004 only: the window's codes 101 to 105
        // reach it as 1009.
        {"code 105", "Code=105", CLAN_STATE_REPORT, -1, "Error (56)"},
        {"code 100", "Code=100", 62, 100, ""},
        {"the page not fetched", "Code=1004", CLAN_STATE_REPORT, -1, "Error (55)"},
        {"a code out of the page's", "Code=9", CLAN_STATE_REPORT, -1, "Error (56)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog left by the case before is closed, and the position goes back to none, so
        // each case starts as a player without a clan.
        CloseClanDialog();
        cldata.myPos = CLAN_POS_NONE;
        service.Script(MEMBER_PAGE, clan_test::Body(c.reply), 1);
        // The return value says that the invitation was taken up; the membership page is asked in
        // the steps that follow.
        ASSERT_EQ(OnClanInvitation(CLAN, CHIEF), 1);
        ASSERT_TRUE(StepUntilState(c.state));
        if (c.subKind >= 0) {
            EXPECT_EQ(menuSubKind, c.subKind);
        }
        if (c.report[0]) {
            EXPECT_STREQ(ClanReportWindow.boxText, c.report);
        }
        if (c.state == 62) {
            // An invitation to a member ends without a word.
            ASSERT_TRUE(StepUntil([] { return menuOpen == 0; }));
            EXPECT_EQ(C_menuN, 0);
        }
    }
}

TEST_F(ClanJoinTest, YesAnswersTheInviterAndShowsTheJoinMessage) {
    // The invited player is the member of another account, without a clan of his own.
    service.AddCharacter(MEMBER_USER, "Drifter");
    // The fixture set up the chief, who has a clan. The ids, the ticket and the unit's name all
    // change to the invited character, so the service's own answer, unscripted here, finds no
    // clan.
    SetClanIds(MEMBER_USER, "Drifter", SERVER);
    ClanWebTicket = MEMBER_TICKET;
    std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "Drifter");
    cldata.myPos = CLAN_POS_NONE;
    // An id that belongs to no character in these tests, so finding it in the message proves it
    // was taken from here.
    ClanInviteSenderId = 909;
    ASSERT_EQ(OnClanInvitation(CLAN, CHIEF), 1);
    ASSERT_TRUE(StepUntilState(41));
    EXPECT_EQ(hitCount, 5);
    // Rectangle 0 of the question is yes and rectangle 1 is cancel. In the join message that
    // follows, rectangle 0 closes the dialog.
    Click(0);
    ASSERT_TRUE(StepUntilState(1018));
    EXPECT_EQ(ClanJoinWindow.accepted, 1);
    EXPECT_STREQ(ClanJoinWindow.joinText,
                 "Harbor Watch welcomes you, invited by Brindle. Good luck, Drifter.");
    const std::vector<BYTE> m = Taken(MSG_CLAN_EVENT);
    EXPECT_EQ(Word(m, 8), 909) << "to the inviter";
    EXPECT_EQ(Word(m, 12), 2) << "kind 2: the acceptance";
    Click(0);
    ASSERT_TRUE(StepUntil([] { return menuOpen == 0; }));

    // Cancel says nothing to the inviter.
    ASSERT_EQ(OnClanInvitation(CLAN, CHIEF), 1);
    ASSERT_TRUE(StepUntilState(41));
    Click(1);
    ASSERT_TRUE(StepUntil([] { return menuOpen == 0; }));
    // The second invitation cleared the mark left by the first acceptance; a stale 1 would make
    // the cancel look like a yes.
    EXPECT_EQ(ClanJoinWindow.accepted, 0);
    // Still the one message from the acceptance above.
    EXPECT_EQ(PeerCount(MSG_CLAN_EVENT), 1);
}

TEST_F(ClanJoinTest, TheRegistrationAddsTheInvitedCharacterAndTellsTheMembers) {
    BeChief();
    // The clock stays at this value through the invitation and its answer, so the answer is 0 ms
    // old and in time.
    GameClock = 500000;
    // Makes the pending entry directly, without the web check and the message to the other player.
    RememberClanInvitation(&newcomer);
    // The answer claims another name: the invitation's is registered.
    ASSERT_EQ(OnClanJoinAccepted(NEWCOMER_ID, NEWCOMER_USER, "Impostor", 2, 41), 1);
    ASSERT_TRUE(StepUntilState(CLAN_STATE_REPORT));
    // Success is shown through the same report window as the errors, with the error text lent to
    // it for the moment.
    EXPECT_STREQ(ClanReportWindow.boxText, "Newcomer joins the clan");
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_ERROR_MSG].text, "Error") << "the error text is back";
    // The new member is in the client's own list at once, without fetching the clan's data again.
    EXPECT_STREQ(cldata.clanWon[0], NEWCOMER);
    EXPECT_EQ(cldata.listCount, 1);
    const std::vector<testing_support::ClanWebCall> calls = service.CallsOf(REGISTER_PAGE);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("clwon"), NEWCOMER);
    // The name comes from the invitation, but the user id comes from the answer; the service is
    // the one to check that the two belong together.
    EXPECT_EQ(calls[0].value("clwonUserid"), NEWCOMER_USER);
    ASSERT_TRUE(service.Clan(CLAN).has_value());
    // The service's own records changed too, so the request was carried out and not merely
    // answered.
    EXPECT_EQ(service.Clan(CLAN)->members.back(), NEWCOMER);
    const std::vector<BYTE> notice = Taken(MSG_CLAN_REFRESH);
    // Byte 24 of this message holds the number of names it carries.
    EXPECT_EQ(Word(notice, 24), 1) << "one name in the member notice";
}

TEST_F(ClanJoinTest, ARefusedRegistrationAddsNobody) {
    struct Case {
        const char* what;
        const char* script; // "" the service's own answer
        const char* userId;
        int state;
        const char* report;
    };
    // The first case has no script, so the service itself finds that the account does not own the
    // character. Code 4 goes to the full clan's own state, 1027, which writes its text without the
    // report box; the other codes report numbers of their own.
    const Case cases[] = {
        {"a user id that does not own the character", "", MEMBER_USER, CLAN_STATE_REPORT, "Error (64)"},
        {"the clan is full", "Code=4", NEWCOMER_USER, 1027, ""},
        {"code 2", "Code=2", NEWCOMER_USER, CLAN_STATE_REPORT, "Error (49)"},
        {"code 3", "Code=3", NEWCOMER_USER, CLAN_STATE_REPORT, "Error (50)"},
        {"refused", "Code=100", NEWCOMER_USER, CLAN_STATE_REPORT, "Error (52)"},
        {"a code out of the page's", "Code=7", NEWCOMER_USER, CLAN_STATE_REPORT, "Error (54)"},
        {"the page not fetched", "Code=1004", NEWCOMER_USER, CLAN_STATE_REPORT, "Error (53)"},
    };
    BeChief();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the report left by the case before, which would otherwise satisfy the wait at
        // once.
        CloseClanDialog();
        if (c.script[0]) service.Script(REGISTER_PAGE, clan_test::Body(c.script), 1);
        // Renewed for each case, because an answer without a pending invitation opens nothing.
        RememberClanInvitation(&newcomer);
        ASSERT_EQ(OnClanJoinAccepted(NEWCOMER_ID, c.userId, NEWCOMER, 2, 41), 1);
        ASSERT_TRUE(StepUntilState(c.state));
        if (c.report[0]) {
            EXPECT_STREQ(ClanReportWindow.boxText, c.report);
        }
        // The client's list is changed only after a success, so a refusal leaves both the count
        // and the first name as they were.
        EXPECT_EQ(cldata.listCount, 0);
        EXPECT_STREQ(cldata.clanWon[0], "");
    }
    EXPECT_EQ(service.Clan(CLAN)->members.size(), 1u) << "only the sample member";
    // Counted over all the cases: no refusal sent the members a notice.
    EXPECT_EQ(PeerCount(MSG_CLAN_REFRESH), 0);
}

TEST_F(ClanJoinTest, AnAnswerOpensTheRegistrationOnlyForThisClientsPendingInvitation) {
    struct Case {
        const char* what;
        bool invited;
        DWORD elapsed;
        int senderId;
        int opened;
    };
    // The limit itself is still in time, and one millisecond more is too late. The sender must be
    // the invited id: 809 is refused for an invitation to 808, and so is 0.
    const Case cases[] = {
        {"no invitation sent", false, 0, NEWCOMER_ID, 0},
        {"the invited character in time", true, CLAN_INVITE_ANSWER_MS, NEWCOMER_ID, 1},
        {"after a minute", true, CLAN_INVITE_ANSWER_MS + 1, NEWCOMER_ID, 0},
        {"another character", true, 10, NEWCOMER_ID + 1, 0},
        {"no sender", true, 10, 0, 0},
    };
    BeChief();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseClanDialog();
        ClanPendingInvite = sCLAN_PENDING_INVITE{};
        // Set anew for each case and moved on only after the invitation is remembered, so the
        // invitation's age is exactly elapsed.
        GameClock = 700000;
        if (c.invited) RememberClanInvitation(&newcomer);
        GameClock += c.elapsed;
        EXPECT_EQ(OnClanJoinAccepted(c.senderId, NEWCOMER_USER, NEWCOMER, 2, 41), c.opened);
        // A refused answer leaves the dialog in state 0, so nothing appears on the chief's screen.
        EXPECT_EQ(C_menuN, c.opened ? CLAN_STATE_REGISTER_MEMBER : 0);
    }
}

} // namespace
