// The member's menu against the local clan web service: the notices and their acknowledgements with
// the member's kind, the registration notices, leaving the clan, help and the released clan.
#include "clan_chief_fixture.h"

#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/recording_font.h"

#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "clan/voice/voice_chat_bridge.h"
#include "support/expected_within.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

constexpr char LEAVE_PAGE[] = "ServerMain/clanWonSelfLeave.asp";

class ClanUserMenuTest : public ClanChiefFixture {
  protected:
    ClanUserMenuTest() {
        SetClanIds(MEMBER_USER, MEMBER, SERVER);
        ClanWebTicket = MEMBER_TICKET;
        cldata.myPos = CLAN_POS_MEMBER;
        SetText(CLAN_TEXT_CLAN_WON_6_DOWN, "Fewer than six");
        SetText(CLAN_TEXT_CLAN_USER_NO_MAKE_MSG, "%s is not registered");
    }
    static int MemberState(int chiefState) {
        return chiefState == 1042 ? 1043 : chiefState == 1054 ? 1056 : 1057;
    }
    void OpenMemberMenu() {
        Open(ClanUserWindow, 50, -1);
        ASSERT_TRUE(StepToAny({40, 1000}));
        ASSERT_EQ(C_menuN, 40);
    }
};

TEST_F(ClanUserMenuTest, EachKFlagShowsItsNoticesAndAcknowledgesThemWithTheMembersKind) {
    for (const KFlagCase& c : KFlagCases()) {
        SCOPED_TRACE(c.kflag);
        cldata.KFlagValue = c.kflag;
        std::snprintf(cldata.subChip, sizeof cldata.subChip, "%s", c.subChip);
        const size_t before = service.CallsOf("ServerMain/isKflag.asp").size();
        Open(ClanUserWindow, 50, -1);
        std::vector<int> shown;
        for (;;) {
            ASSERT_TRUE(StepToAny({1043, 1056, 1057, 40, 45, 73, 74, 1000}));
            if (C_menuN != 1043 && C_menuN != 1056 && C_menuN != 1057) break;
            shown.push_back(C_menuN);
            ASSERT_LE(shown.size(), 4u);
            Press(0);
        }
        EXPECT_EQ(C_menuN, 40);
        std::vector<int> expected;
        for (int state : c.notices)
            expected.push_back(MemberState(state));
        EXPECT_EQ(shown, expected);
        std::vector<std::string> seen;
        for (const std::string& value : c.seen)
            seen.push_back(value + "/1");
        EXPECT_EQ(SeenReports(before), seen);
        // The shared stage the last notice leaves: the member's rules reset it after the second
        // notice of 21 and 23, not of 20; a lone 28 notice leaves it at one.
        if (!shown.empty()) {
            const int kept = c.kflag == 20 ? 2 : c.kflag == 28 ? 1 : 0;
            EXPECT_EQ(kflagStage, kept);
        }
    }
}

// The value each appointment or release notice is acknowledged with, for every flag, stage and
// order: the whole table, a dash where nothing is sent.
TEST_F(ClanUserMenuTest, TheSeenValueTableHoldsForEveryFlagStageAndOrder) {
    struct Row {
        std::vector<int> flags;
        const char* value[3][2]; // [stage][subReleaseFirst]
    };
    const char* const none = "-";
    const std::vector<Row> rows = {
        {{4, 5, 52, 55}, {{"8", "8"}, {"8", "8"}, {"8", "8"}}},
        {{7}, {{none, none}, {"8", "8"}, {"8", "8"}}},
        {{16, 28}, {{"32", "32"}, {"32", "32"}, {"32", "32"}}},
        {{17, 19}, {{none, none}, {"32", "32"}, {none, none}}},
        {{20, 21}, {{none, none}, {"8", "32"}, {"32", "8"}}},
        {{23}, {{none, none}, {"32", "32"}, {"8", "8"}}},
    };
    for (int kflag = 0; kflag <= 64; ++kflag) {
        const Row* row = nullptr;
        for (const Row& r : rows)
            for (int flag : r.flags)
                if (flag == kflag) row = &r;
        for (int stage = 0; stage <= 2; ++stage)
            for (int subReleaseFirst = 0; subReleaseFirst <= 1; ++subReleaseFirst) {
                const char* value = KFlagSeenValue(kflag, stage, subReleaseFirst);
                EXPECT_STREQ(value ? value : none, row ? row->value[stage][subReleaseFirst] : none)
                    << "KFlag " << kflag << " stage " << stage << " release first " << subReleaseFirst;
            }
    }
}

// A notice acknowledged where the tables give nothing to send (the shared stage moved on while it
// showed): nothing goes out, and the window goes on as it does after an acknowledgement.
TEST_F(ClanUserMenuTest, ANoticeWithNothingToAcknowledgeSendsNothingAndGoesOn) {
    const struct {
        int kflag;
        int notice; // the notice whose OK meets the gap
        int stage;  // the stage at that moment
        std::vector<std::string> seen;
    } gaps[] = {
        {1, 1043, 0, {}},
        {17, 1057, 2, {"2/1"}},
        {7, 1056, 0, {}},
        {19, 1057, 0, {}},
    };
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.kflag);
        cldata.KFlagValue = g.kflag;
        const size_t before = service.CallsOf("ServerMain/isKflag.asp").size();
        Open(ClanUserWindow, 50, -1);
        // The notices before it are acknowledged as they come.
        for (int shown = 0;; ++shown) {
            ASSERT_LT(shown, 4);
            ASSERT_TRUE(StepToAny({1043, 1056, 1057, 40, 1000}));
            ASSERT_NE(C_menuN, 40) << "the notice never showed";
            ASSERT_NE(C_menuN, 1000);
            if (C_menuN == g.notice) break;
            Press(0);
        }
        kflagStage = g.stage;
        Press(0);
        ASSERT_TRUE(StepToAny({40, 1000}));
        EXPECT_EQ(C_menuN, 40) << "the menu after the registration notices";
        EXPECT_EQ(SeenReports(before), g.seen);
    }
}

TEST_F(ClanUserMenuTest, TheRegistrationNoticesOfAMember) {
    const struct {
        const char *stats, *pflag;
        int listed; // the names the player's list gets, the chief's among them (0: the sample clan's)
        int state;
    } cases[] = {
        {"1", "0", 0, 73}, {"0", "0", 0, 45}, {"1", "2", 4, 74}, {"1", "2", 5, 40}, {"1", "2", 0, 40},
    };
    const char* const names[] = {"Dell", "Esk", "Fenn", "Gale", "Hart"};
    for (const auto& c : cases) {
        const bool few = c.state == 74;
        SCOPED_TRACE(std::string(c.stats) + c.pflag + " listed " + std::to_string(c.listed));
        testing_support::ClanWebClan read = clan;
        if (c.listed) read.members.assign({MEMBER});
        for (int i = 0; i + 1 < c.listed; ++i)
            read.members.push_back(names[i]);
        service.ReplaceClan(read);
        std::snprintf(cldata.stats, sizeof cldata.stats, "%s", c.stats);
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "%s", c.pflag);
        // The few members' notice comes every time the menu opens.
        for (int visit = 0; visit < (few ? 2 : 1); ++visit) {
            Open(ClanUserWindow, 50, -1);
            ASSERT_TRUE(StepToAny({40, 45, 73, 74, 1000}));
            EXPECT_EQ(C_menuN, c.state);
            if (c.listed) {
                EXPECT_EQ(memberListCount, c.listed);
            }
        }
        if (c.state == 73) {
            EXPECT_STREQ(ClanUserWindow.promptText, "Harbor Watch is complete, member");
            EXPECT_STREQ(cldata.PFlag, "2");
            Press(0);
            ASSERT_TRUE(StepToAny({40, 1000}));
            EXPECT_EQ(C_menuN, 40);
            const auto calls = service.CallsOf("ServerMain/isPFlag.asp");
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back().value("PFlag"), "2");
            EXPECT_EQ(calls.back().value("Gubun"), "1");
        } else if (c.state != 40) {
            Press(0);
            EXPECT_EQ(C_menuN, 40);
        }
    }
}

TEST_F(ClanUserMenuTest, LeavingSucceedsWithOneAndThreeAndEmptiesTheRecord) {
    const struct {
        const char* reply; // null: the service's own answer
        int state, error;
        const char* clanName = CLAN; // the clan he is in when he leaves
    } cases[] = {
        {nullptr, 48, 0},
        // Another clan joined after the first was left: the notice names the second one.
        {"Code=3\r\n", 48, 0, "Tide Guard"},
        {"Code=0\r\n", 1000, 34},
        {"Code=2\r\n", 1000, 35},
        // The worker hands a leave's 4 on as 1009: the window's box for 4 is never reached.
        {"Code=4\r\n", 1000, 39},
        {"Code=100\r\n", 1000, 37},
        {"Code=1004\r\n", 1000, 38},
        {"Code=9\r\n", 1000, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "service");
        service.ReplaceClan(clan);
        std::snprintf(cldata.name, sizeof cldata.name, "%s", c.clanName);
        std::snprintf(cldata.note, sizeof cldata.note, "note");
        std::snprintf(cldata.clanZang, sizeof cldata.clanZang, "%s", CHIEF);
        std::snprintf(cldata.markNumText, sizeof cldata.markNumText, "%s", MARK);
        cldata.markNum = 1024000777;
        std::snprintf(cldata.stats, sizeof cldata.stats, "1");
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "2");
        std::snprintf(chatDisplayList[0], sizeof chatDisplayList[0], "%s", CHIEF);
        cldata.myPos = CLAN_POS_MEMBER;
        // The voice bridge hears of the leave (the module guard restores it).
        voiceClanReport = 1;
        VoiceBridge.enabled = 1;
        clanInfoSent = 0;
        VoiceBridge.clanRecord = {};
        VoiceBridge.clanRecord.role = -1;
        OpenMemberMenu();
        Press(2);
        ASSERT_EQ(C_menuN, 42);
        Press(2);
        ASSERT_EQ(C_menuN, 47);
        if (c.reply) service.Script(LEAVE_PAGE, Body(c.reply), 1);
        Press(2);
        ASSERT_TRUE(StepToAny({48, 1000}));
        EXPECT_EQ(C_menuN, c.state);
        if (c.error) {
            EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.error));
            EXPECT_EQ(VoiceBridge.clanRecord.role, -1) << "a refused leave is not reported";
            continue;
        }
        EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);
        EXPECT_EQ(VoiceBridge.clanRecord.role, CLAN_POS_NONE);
        EXPECT_EQ(VoiceBridge.clanRecord.clanNumber, 0);
        EXPECT_STREQ(VoiceBridge.clanRecord.clanName, "");
        EXPECT_STREQ(VoiceBridge.clanRecord.chaName, MEMBER);
        EXPECT_EQ(std::string(ClanUserWindow.noticeText), std::string(c.clanName) + ": Corvin left");
        if (!c.reply) {
            EXPECT_EQ(service.Clan(CLAN)->members.size(), clan.members.size() - 1);
        }
        Press(3);
        EXPECT_EQ(menuOpen, 0) << "the OK closes the dialog";
        // The clan's fields are emptied by name; the player's own stay.
        EXPECT_STREQ(cldata.name, "");
        EXPECT_STREQ(cldata.note, "");
        EXPECT_STREQ(cldata.clanZang, "");
        EXPECT_STREQ(cldata.markNumText, "");
        EXPECT_EQ(cldata.markNum, 0);
        EXPECT_STREQ(cldata.PFlag, "");
        EXPECT_STREQ(chatDisplayList[0], "");
        EXPECT_STREQ(cldata.stats, "1");
        EXPECT_STREQ(cldata.ChaName, MEMBER);
        EXPECT_STREQ(cldata.szID, MEMBER_USER);
    }
}

TEST_F(ClanUserMenuTest, EachRequestsFailureShowsItsOwnBox) {
    SetText(CLAN_TEXT_CLAN_USER_RELEASE, "The clan is gone");
    const struct {
        const char* what;
        int open;   // the state the dialog is opened in
        int notice; // the notice whose OK sends the request (0: the opening sends it)
        int kflag;
        const char* pflag;
        const char* page;
        const char* reply;
        int box; // 0: the dialog closes without a box
    } cases[] = {
        {"read refused", 50, 0, 0, "2", "ServerMain/GetAllMyClanMember.asp", "Code=0\r\n", 44},
        {"read service error", 50, 0, 0, "2", "ServerMain/GetAllMyClanMember.asp", "Code=100\r\n", 45},
        {"read not fetched", 50, 0, 0, "2", "ServerMain/GetAllMyClanMember.asp", "Code=1004\r\n", 46},
        {"read other", 50, 0, 0, "2", "ServerMain/GetAllMyClanMember.asp", "Code=9\r\n", 0},
        {"registration seen refused", 50, 73, 0, "0", "ServerMain/isPFlag.asp", "Code=0\r\n", 42},
        {"registration seen other", 50, 73, 0, "0", "ServerMain/isPFlag.asp", "Code=7\r\n", 43},
        {"hand-over seen refused", 50, 1043, 1, "2", "ServerMain/isKflag.asp", "Code=0\r\n", 84},
        {"hand-over seen other", 50, 1043, 1, "2", "ServerMain/isKflag.asp", "Code=7\r\n", 85},
        {"appointment seen refused", 50, 1056, 4, "2", "ServerMain/isKflag.asp", "Code=0\r\n", 84},
        {"release seen other", 50, 1057, 16, "2", "ServerMain/isKflag.asp", "Code=100\r\n", 85},
        {"clan gone seen refused", 1026, 53, 0, "0", "ServerMain/isPFlag.asp", "Code=0\r\n", 40},
        {"clan gone seen other", 1026, 53, 0, "0", "ServerMain/isPFlag.asp", "Code=1004\r\n", 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.ClearScripts();
        service.Script(c.page, Body(c.reply));
        cldata.KFlagValue = c.kflag;
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "%s", c.pflag);
        Open(ClanUserWindow, c.open, -1);
        if (c.notice) {
            ASSERT_TRUE(StepToAny({c.notice}));
            Press(0);
        }
        if (!c.box) {
            ASSERT_TRUE(StepUntilClosed());
            continue;
        }
        ASSERT_TRUE(StepToAny({CLAN_STATE_REPORT}));
        EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.box));
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
}

TEST_F(ClanUserMenuTest, ASecondClickOnTheLeaveConfirmationSendsNoSecondRequest) {
    cldata.myPos = CLAN_POS_MEMBER;
    OpenMemberMenu();
    Press(2);
    ASSERT_EQ(C_menuN, 42);
    Press(2);
    ASSERT_EQ(C_menuN, 47);
    const size_t before = service.CallsOf(LEAVE_PAGE).size();
    // The OK clicked: the press's step sends the request. The answer is in before the player's
    // next click (a double click on OK), whose steps read it and then find the second press. No
    // step runs between the press and the wait: one that read the answer there would leave the
    // wait nothing to see, however long it waited.
    const ClanRect ok = hitRects[2];
    pointer.MoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    pointer.Press();
    pointer.Release(false);
    ASSERT_EQ(C_menuN2, 1) << "the press sent the request";
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
    Press(2);
    ASSERT_TRUE(StepToAny({48, 1000}));
    EXPECT_EQ(C_menuN, 48);
    EXPECT_EQ(service.CallsOf(LEAVE_PAGE).size(), before + 1);
    EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);
}

TEST_F(ClanUserMenuTest, HelpScrollsOnlyPastEightLines) {
    for (int lines : {8, 9}) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Member help " + std::to_string(i + 1) + "\r\n";
        game.dir().write("image/clanImage/Help/clanuser_help.msg", text);
        plat::ForgetPathCache();
        OpenMemberMenu();
        Press(3);
        ASSERT_EQ(C_menuN, 46);
        EXPECT_EQ(ClanTextLineCount, lines);
        EXPECT_EQ(ClanListScroll.active, lines > 8 ? 1 : 0);
        std::vector<int> rows;
        for (int turn = 1; turn <= 4; ++turn) {
            wheelDelta = -120;
            RunClanMenus(CLAN_RUN_WINDOWS);
            rows.push_back(ClanUserWindow.firstLine);
        }
        EXPECT_EQ(rows.back(), lines > 8 ? 1 : 0);
        EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), rows.back());
        // The thumb held and dragged: the press stays pending while the button is down.
        const int barX = boxX + 240, low = boxY + 212, high = boxY + 55;
        pointer.MoveTo(barX, high);
        pointer.Press();
        EXPECT_EQ(ClanUserWindow.firstLine, 0);
        pointer.MoveTo(barX, low);
        EXPECT_EQ(ClanUserWindow.firstLine, lines > 8 ? 1 : 0);
        if (lines > 8) {
            EXPECT_EQ(ClanUserWindow.thumbY, low - 8);
        }
        pointer.Release();
        EXPECT_EQ(C_menuN, 46);
        Press(0);
        EXPECT_EQ(C_menuN, 40);
        EXPECT_EQ(ClanListScroll.active, 0);
    }
}

TEST_F(ClanUserMenuTest, AReleasedClanOrARemovalIsShownOnceAndReportedSeen) {
    SetText(CLAN_TEXT_CLAN_USER_RELEASE_MSG, "%s was broken up");
    const struct {
        const char* pflag;
        int state;
    } cases[] = {{"101", 1020}, {"102", 1020}, {"110", 1019}, {"0", 53}, {"100", 53}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pflag);
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "%s", c.pflag);
        Open(ClanUserWindow, 1026, -1);
        RunClanMenus(CLAN_RUN_WINDOWS);
        ASSERT_EQ(C_menuN, c.state);
        if (c.state == 1020) {
            EXPECT_STREQ(ClanUserWindow.noticeText, "Harbor Watch was broken up");
        }
        const size_t before = service.CallsOf("ServerMain/isPFlag.asp").size();
        Press(0);
        ASSERT_EQ(C_menuN, 55);
        ASSERT_TRUE(StepUntilClosed());
        const auto calls = service.CallsOf("ServerMain/isPFlag.asp");
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().value("PFlag"), "100");
        EXPECT_EQ(calls.back().value("Gubun"), "1");
    }
}

// Where each screen writes its text, from the box origin: a fixed place, the record of its text at
// y 130, or the record's own place once the text is laid out in it.
TEST_F(ClanUserMenuTest, EachScreenWritesItsTextWhereItsRowSays) {
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};
    SetText(CLAN_TEXT_SECESSION, "Leave %s?");
    SetText(CLAN_TEXT_SECESSION_MSG, "Sure to leave?");
    SetText(CLAN_TEXT_CLAN_USER_RELEASE, "The clan is gone");
    SetText(CLAN_TEXT_CLAN_USER_REMOVE, "%s removed %s");
    std::snprintf(ClanUserWindow.noticeText, sizeof ClanUserWindow.noticeText, "Notice text");
    std::snprintf(ClanUserWindow.promptText, sizeof ClanUserWindow.promptText, "Prompt text");
    std::snprintf(cldata.oldChipName, sizeof cldata.oldChipName, "Oldman");
    std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
    std::snprintf(cldata.oldSubChipName, sizeof cldata.oldSubChipName, "Esk");
    const int AT_RECORD = -1000; // y: the record's own place
    const struct {
        int state;
        std::string text;
        int key; // the record whose x (and y with AT_RECORD) is taken, -1 for a fixed place
        int x, y;
    } cases[] = {
        // The screens that show the window's own texts first: the others format into them.
        {73, "Prompt text", CLAN_TEXT_MAKE_FINISH_CLAN_WON, 0, AT_RECORD},
        {48, "Notice text", CLAN_TEXT_FINISH_SECESSION_MSG, 0, 130},
        {1020, "Notice text", -1, 55, 70},
        {42, "Leave Harbor Watch?", CLAN_TEXT_SECESSION, 0, 130},
        {47, "Sure to leave?", CLAN_TEXT_SECESSION_MSG, 0, 130},
        {45, "Harbor Watch is not registered", CLAN_TEXT_CLAN_USER_NO_MAKE_MSG, 0, AT_RECORD},
        {53, "The clan is gone", -1, 55, 70},
        {74, "Fewer than six", -1, 45, 60},
        {1019, "Harbor Watch removed Corvin", CLAN_TEXT_CLAN_USER_REMOVE, 0, AT_RECORD},
        {1043, "Oldman gave Brindle the clan", CLAN_TEXT_LEAVE_CLAN_MESSAGE, 0, AT_RECORD},
        {1056, "Dell is sub-chief", CLAN_TEXT_SUB_CHIP_APPOINT_END, 0, AT_RECORD},
        {1057, "Esk is no sub-chief", CLAN_TEXT_SUB_CHIP_RELESE_END, 0, AT_RECORD},
        {51, "Loading", CLAN_TEXT_LOADING, 0, AT_RECORD},
        {52, "Loading", CLAN_TEXT_LOADING, 0, AT_RECORD},
        {1005, "Loading", CLAN_TEXT_LOADING, 0, AT_RECORD},
        {1061, "Loading", CLAN_TEXT_LOADING, 0, AT_RECORD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ClanUserWindow.SetMenuLayout(c.state);
        C_menuN = c.state;
        font.rows.clear();
        ClanUserWindow.Draw();
        const auto row =
            std::find_if(font.rows.begin(), font.rows.end(),
                         [&](const testing_support::TextRecordingFont::Row& r) { return r.text == c.text; });
        ASSERT_NE(row, font.rows.end()) << "not written: " << c.text;
        const int x = c.key >= 0 ? ClanTexts[c.key].x : c.x;
        const int y = c.y == AT_RECORD ? ClanTexts[c.key].y : c.y;
        EXPECT_EQ(row->x - boxX, x);
        EXPECT_EQ(row->y - boxY, y);
    }
}

TEST_F(ClanUserMenuTest, AFormatThatIsNotTheKeysIsNeverFilled) {
    // A text whose conversions are not the key's is shown empty rather than filled.
    SetText(CLAN_TEXT_LEAVE_CLAN_MESSAGE, "%s %s %n");
    cldata.KFlagValue = 1;
    Open(ClanUserWindow, 50, -1);
    ASSERT_TRUE(StepToAny({1043, 1000}));
    ClanUserWindow.Draw();
    EXPECT_STREQ(ClanUserWindow.noticeText, "");
    SetText(CLAN_TEXT_LEAVE_CLAN_MESSAGE, "%s gave %s the clan");
    std::snprintf(cldata.oldChipName, sizeof cldata.oldChipName, "Oldman");
    ClanUserWindow.Draw();
    EXPECT_STREQ(ClanUserWindow.noticeText, "Oldman gave Brindle the clan");
}

} // namespace
