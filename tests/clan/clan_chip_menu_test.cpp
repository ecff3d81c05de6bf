// The chief's menu against the local clan web service: the notices and their acknowledgements, the
// banish list and its fragment, breaking up, handing over, the sub-chief, help and the refusals.
#include "clan_chief_fixture.h"

#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "clan/web/web_text_helpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

constexpr char BANISH_PAGE[] = "ServerMain/clanWonRelease.asp";
constexpr char HAND_OVER_PAGE[] = "ServerMain/clanChipChange.asp";

// Adds nothing to the fixture. The tests open a window state and step, press rectangles by index
// and wait for the next C_menuN. Most waits name 1000, the error box, beside the state they hope
// for, so that a refusal ends the wait at once and shows up as a wrong state.
class ClanChipMenuTest : public ClanChiefFixture {};

TEST_F(ClanChipMenuTest, EachKFlagShowsItsNoticesAndAcknowledgesThemInOrder) {
    for (const KFlagCase& c : KFlagCases()) {
        SCOPED_TRACE(c.kflag);
        cldata.KFlagValue = c.kflag;
        std::snprintf(cldata.subChip, sizeof cldata.subChip, "%s", c.subChip);
        std::snprintf(cldata.oldSubChipName, sizeof cldata.oldSubChipName, "Old");
        // The service keeps the calls of all cases, so the count taken here marks where this
        // case's own reports begin.
        const size_t before = service.CallsOf("ServerMain/isKflag.asp").size();
        Open(ClanChipWindow, 8, 0);
        std::vector<int> shown;
        // Presses OK on each notice until the menu, a registration notice or the error box comes.
        // The longest row of the table has three notices, so the limit of four catches one that
        // keeps coming back. With flag 21 and a sub-chief the loop collects 1042, 1055, 1054;
        // without one the last two change places.
        for (;;) {
            ASSERT_TRUE(StepToAny({1042, 1054, 1055, 20, 30, 70, 1000}));
            if (C_menuN == 20 || C_menuN == 30 || C_menuN == 70 || C_menuN == 1000) break;
            shown.push_back(C_menuN);
            ASSERT_LE(shown.size(), 4u);
            Press(0);
        }
        // The fixture's stats "1", PFlag "2" and six members bring no registration notice, so the
        // menu follows the last acknowledgement directly.
        EXPECT_EQ(C_menuN, 20);
        EXPECT_EQ(shown, c.notices);
        std::vector<std::string> seen;
        for (const std::string& value : c.seen)
            seen.push_back(value + "/0");
        EXPECT_EQ(SeenReports(before), seen);
        // The shared stage the last notice leaves: back to none where the chief's rules reset it;
        // a second notice of 20, 21 and 23 leaves it at two, a lone 28 notice at one.
        if (!shown.empty()) {
            const int kept = c.kflag == 20 || c.kflag == 21 || c.kflag == 23 ? 2 : c.kflag == 28 ? 1 : 0;
            EXPECT_EQ(kflagStage, kept);
        }
    }
}

TEST_F(ClanChipMenuTest, AFlagAndStageOutsideTheTablesSendNothingAndGoOn) {
    // Null means that there is nothing to send. The same flag and stage can give different values
    // by which notice came first: flag 20 at stage 1 gives "32" when the sub-chief's release is
    // first and "8" when it is not, and flag 21 at stage 2 turns this round.
    const struct {
        int kflag, stage, subReleaseFirst;
        const char* value;
    } cases[] = {
        {4, 0, 0, "8"},     {7, 0, 0, nullptr},  {7, 2, 0, "8"},      {16, 0, 0, "32"}, {17, 0, 0, nullptr},
        {17, 1, 0, "32"},   {19, 2, 0, nullptr}, {20, 0, 1, nullptr}, {20, 1, 1, "32"}, {20, 1, 0, "8"},
        {21, 2, 1, "8"},    {21, 2, 0, "32"},    {23, 0, 0, nullptr}, {23, 1, 0, "32"}, {23, 2, 0, "8"},
        {1, 1, 0, nullptr}, {64, 1, 0, nullptr}, {4, 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Null is replaced by "-" on both sides. No value in the table is "-", so a null matches
        // only another null.
        const char* value = KFlagSeenValue(c.kflag, c.stage, c.subReleaseFirst);
        EXPECT_STREQ(value ? value : "-", c.value ? c.value : "-") << c.kflag << " " << c.stage;
    }
    // A notice acknowledged where the tables give nothing to send (the shared stage moved on while
    // it showed): nothing goes out, and the window goes on as it does after an acknowledgement.
    const struct {
        int kflag;
        int notice;   // the notice whose OK meets the gap
        int stage;    // the stage at that moment
        int reported; // the acknowledgements sent in all
    } gaps[] = {
        {1, 1042, 0, 0},
        {17, 1055, 2, 1},
        {7, 1054, 0, 0},
    };
    // With flag 17 the loop acknowledges 1042, which makes one report, and stops at 1055. Stage 2
    // then has no value to send, so the total stays at 1. The other two flags meet their gap at
    // the first notice and report nothing.
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.kflag);
        cldata.KFlagValue = g.kflag;
        const size_t before = service.CallsOf("ServerMain/isKflag.asp").size();
        Open(ClanChipWindow, 8, 0);
        // The notices before it are acknowledged as they come.
        for (int shown = 0;; ++shown) {
            ASSERT_LT(shown, 4);
            ASSERT_TRUE(StepToAny({1042, 1054, 1055, 20, 1000}));
            ASSERT_NE(C_menuN, 20) << "the notice never showed";
            ASSERT_NE(C_menuN, 1000);
            if (C_menuN == g.notice) break;
            Press(0);
        }
        // The stage is changed while the notice is already on screen, because the OK that follows
        // works out its value from the stage of that moment.
        kflagStage = g.stage;
        Press(0);
        ASSERT_TRUE(StepToAny({20, 1000}));
        EXPECT_EQ(C_menuN, 20) << "the menu after the registration notices";
        EXPECT_EQ(SeenReports(before).size(), static_cast<size_t>(g.reported));
    }
}

// Covers what follows the member read when no KFlag is set. A registered clan whose PFlag is still
// "0" gets the completion notice 70, even with few members. Notice 30 tells the time left, and it
// also comes for a registered clan with PFlag "2" once it has too few members.
TEST_F(ClanChipMenuTest, TheRegistrationNoticesFollowStatsPFlagAndTheMembers) {
    const struct {
        const char *stats, *pflag;
        bool few;
        int lastDay, state;
        const char *text, *pflagAfter;
    } cases[] = {
        {"1", "0", false, 0, 70, "Harbor Watch is complete", "2"},
        {"1", "0", true, 0, 70, "Harbor Watch is complete", "2"},
        {"0", "0", false, 0, 30, "3 days left", "0"},
        {"0", "0", false, 1, 30, "5 hours 7 minutes left", "0"},
        {"1", "2", true, 0, 30, "3 days left", "2"},
        {"1", "2", false, 0, 20, "", "2"},
        {"0", "2", true, 0, 20, "", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stats) + c.pflag + (c.few ? " few" : "") + std::to_string(c.lastDay));
        // A copy is cut down to three members, so that the fixture's clan keeps all six for the
        // cases after it.
        testing_support::ClanWebClan read = clan;
        if (c.few) read.members = {MEMBER, "Dell", "Esk"};
        service.ReplaceClan(read);
        std::snprintf(cldata.stats, sizeof cldata.stats, "%s", c.stats);
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "%s", c.pflag);
        // Days as well as hours and minutes are filled in each time. The text then shows which of
        // them lastDay picked: "3 days left" for 0, "5 hours 7 minutes left" for 1.
        cldata.daysLeft = 3;
        cldata.lastDay = c.lastDay;
        cldata.hoursLeft = 5;
        cldata.minutesLeft = 7;
        Open(ClanChipWindow, 8, 0);
        ASSERT_TRUE(StepToAny({20, 30, 70, 1000}));
        EXPECT_EQ(C_menuN, c.state);
        if (c.state != 20) {
            EXPECT_STREQ(ClanChipWindow.noticeText, c.text);
        }
        // For notice 70 the local record already holds "2" while the notice shows; the service is
        // told only after the OK.
        EXPECT_STREQ(cldata.PFlag, c.pflagAfter);
        if (c.state == 70) {
            // Seen: "2" is reported, then the menu.
            const size_t before = service.CallsOf("ServerMain/isPFlag.asp").size();
            Press(0);
            ASSERT_TRUE(StepToAny({20, 1000}));
            EXPECT_EQ(C_menuN, 20);
            const auto calls = service.CallsOf("ServerMain/isPFlag.asp");
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().value("PFlag"), "2");
            EXPECT_EQ(calls.back().value("Gubun"), "0");
            EXPECT_EQ(service.Clan(CLAN)->pFlag, "2");
        } else if (c.state == 30) {
            // This OK sends no request, so the menu is there right after the press, with no wait.
            Press(0);
            EXPECT_EQ(C_menuN, 20);
        }
    }
}

TEST_F(ClanChipMenuTest, TwoMarkedNamesGoEncodedAndAreReadBackDecoded) {
    OpenChiefMenu();
    Press(3);
    ASSERT_EQ(C_menuN, 27);
    const int amp = RowOf(ODD_AMP), utf8 = RowOf(ODD_UTF8);
    ASSERT_GE(amp, 0);
    ASSERT_GE(utf8, 0);
    // Only the rows on the first page have rectangles to press, so both names must lie within
    // CLAN_LIST_ROWS.
    ASSERT_LT(utf8, CLAN_LIST_ROWS);
    // A row can be marked through two rectangles, 4 plus the row and 14 plus the row. One name is
    // marked through each.
    Press(4 + amp);
    ClanChipWindow.Draw(); // the names' rectangles are set while drawing
    Press(14 + utf8);
    EXPECT_EQ(ClanChipWindow.markedCount, 2);
    Press(0);
    ASSERT_EQ(C_menuN, 35);
    char first[CLAN_BANISH_ITEM_SIZE], second[CLAN_BANISH_ITEM_SIZE];
    // The names are numbered by their row in the list and not by the order of the clicks. The
    // expected values are therefore picked by comparing the two rows.
    PercentEncode(amp < utf8 ? ODD_AMP : ODD_UTF8, first, sizeof first);
    PercentEncode(amp < utf8 ? ODD_UTF8 : ODD_AMP, second, sizeof second);
    // Mend: the names go encoded, so that "Ab&c" stays one name in the confirmation's fields.
    EXPECT_EQ(std::string(ClanChipWindow.banishList), std::string("clwon1=") + first + "&clwon2=" + second);
    EXPECT_STREQ(ClanWebParams[0], amp < utf8 ? ODD_AMP : ODD_UTF8);
    EXPECT_STREQ(ClanWebParams[1], amp < utf8 ? ODD_UTF8 : ODD_AMP);
    EXPECT_STREQ(ClanWebParams[2], "");
    // Six members less two leaves four: the warning before, the short result after.
    EXPECT_EQ(ClanChipWindow.enoughLeft, 0);
    // Set by hand to a known count. The two banished names are taken off it once the service has
    // accepted, which leaves 5.
    const int members = cldata.nCurrentClanWon_Num = 7;
    Press(0);
    ASSERT_TRUE(StepToAny({39, 1000}));
    ASSERT_EQ(C_menuN, 39);
    EXPECT_EQ(cldata.nCurrentClanWon_Num, members - 2);
    const auto call = service.CallsOf(BANISH_PAGE).back();
    EXPECT_EQ(call.value(amp < utf8 ? "clwon1" : "clwon2"), ODD_AMP);
    EXPECT_EQ(call.value(amp < utf8 ? "clwon2" : "clwon1"), ODD_UTF8);
    const auto left = service.Clan(CLAN)->members;
    EXPECT_EQ(std::count(left.begin(), left.end(), ODD_AMP), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), ODD_UTF8), 0);
    // OK reads the clan again and goes straight to the menu.
    Press(0);
    ASSERT_TRUE(StepToAny({20, 1000}));
    EXPECT_EQ(C_menuN, 20);
    EXPECT_EQ(memberListCount, 4);
}

TEST_F(ClanChipMenuTest, LongNamesAreReadBackWholeFromTheEncodedFragment) {
    // Encoded, each of these takes more bytes than a split field holds.
    const char* const names[] = {"Đặng Thị Ánh Dương", "Trần Đức Anh Tuấn", "Abcdefghijklmnopqrstuvwxyz12"};
    testing_support::ClanWebClan read = clan;
    read.members = {MEMBER, "Dell"};
    for (const char* name : names) {
        // The name must fit the record's field whole: RowOf compares complete names and would not
        // find one that was cut.
        ASSERT_LT(std::strlen(name), static_cast<size_t>(CLAN_MEMBER_NAME_SIZE));
        ASSERT_GT(std::strlen(name) * 3, static_cast<size_t>(CLAN_WEB_PARAM_SIZE));
        read.members.push_back(name);
        service.AddCharacter("other", name);
    }
    service.ReplaceClan(read);
    OpenChiefMenu();
    Press(3);
    ASSERT_EQ(C_menuN, 27);
    std::vector<std::string> marked;
    for (const char* name : names) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        ASSERT_LT(row, CLAN_LIST_ROWS);
        Press(4 + row);
        marked.push_back(name);
    }
    // The fragment is numbered in list order, so the expected names are sorted by row before they
    // are compared with clwon1, clwon2 and clwon3.
    std::sort(marked.begin(), marked.end(),
              [](const std::string& a, const std::string& b) { return RowOf(a.c_str()) < RowOf(b.c_str()); });
    Press(0);
    ASSERT_EQ(C_menuN, 35);
    for (size_t i = 0; i < marked.size(); ++i)
        EXPECT_EQ(std::string(ClanWebParams[i]), marked[i]);
    Press(0);
    ASSERT_TRUE(StepToAny({39, 1000}));
    ASSERT_EQ(C_menuN, 39);
    const auto call = service.CallsOf(BANISH_PAGE).back();
    for (size_t i = 0; i < marked.size(); ++i)
        EXPECT_EQ(call.value("clwon" + std::to_string(i + 1)), marked[i]);
}

TEST_F(ClanChipMenuTest, FiveMarksAtMostAndOneOfFiveCanBeUnmarked) {
    OpenChiefMenu();
    Press(3);
    // Tries to mark six rows. The sixth press changes nothing: the count stays at 5 and the mark
    // of row 5 at 0, until unmarking row 2 makes room for it.
    for (int row = 0; row < 6; ++row)
        Press(4 + row);
    EXPECT_EQ(ClanChipWindow.markedCount, 5);
    EXPECT_EQ(memberMarks[5], 0) << "the sixth mark is refused";
    Press(4 + 2);
    EXPECT_EQ(ClanChipWindow.markedCount, 4);
    EXPECT_EQ(memberMarks[2], 0);
    Press(4 + 5);
    EXPECT_EQ(memberMarks[5], 1);
    Press(0);
    ASSERT_EQ(C_menuN, 35);
    // Six members less five marks leaves one, so the warning is on. Further down a single mark
    // leaves five, which is enough.
    EXPECT_EQ(ClanChipWindow.enoughLeft, 0);
    // Cancel clears everything and goes back to the list; a single mark leaves five members.
    Press(1);
    ASSERT_EQ(C_menuN, 27);
    EXPECT_STREQ(ClanChipWindow.banishList, "");
    // The numbering of the fragment starts again, or the next confirmation would begin with a
    // number other than clwon1.
    EXPECT_EQ(clwonCounter, 1);
    Press(4);
    Press(0);
    ASSERT_EQ(C_menuN, 35);
    EXPECT_EQ(ClanChipWindow.enoughLeft, 1);
    EXPECT_EQ(std::string(ClanChipWindow.banishList).rfind("clwon1=", 0), 0u);
    // Nothing marked: the menu.
    Press(1);
    Press(0);
    EXPECT_EQ(C_menuN, 20);
}

TEST_F(ClanChipMenuTest, AResultPendingWhenCancelLeftTheConfirmationCompletesInTheList) {
    const struct {
        const char* reply;
        int state, error;
    } cases[] = {
        {"Code=1\r\n", 32, 0},    {"Code=3\r\n", 32, 0},      {"Code=0\r\n", 1000, 12},
        {"Code=2\r\n", 1000, 13}, {"Code=100\r\n", 1000, 14}, {"Code=1004\r\n", 1000, 15},
        {"Code=7\r\n", 1000, 16},
    };
    // The error numbers 12 to 16 belong to the list, which picks up the reply here. For the same
    // results 0, 2, 100 and 1004 the confirmation state itself gives 17 to 20, so the number in
    // the box tells which state handled the reply.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        OpenChiefMenu();
        Press(3);
        Press(4);
        Press(0);
        ASSERT_EQ(C_menuN, 35);
        service.Script(BANISH_PAGE, Body(c.reply), 1);
        // Yes and, in the step that sends, Cancel (the release on Yes and the press on Cancel come
        // in one frame): the list takes the request over.
        const ClanRect yes = hitRects[0], cancel = hitRects[1];
        pointer.MoveTo((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
        pointer.Press();
        pointer.Release(false);
        pointer.MoveTo((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2, false);
        pointer.Press();
        ASSERT_EQ(C_menuN, 27);
        // Step 1 of the list means that a request is still under way; the reply is then handled
        // there and not in the confirmation that was left.
        ASSERT_EQ(C_menuN2, 1);
        pointer.Release();
        ASSERT_TRUE(StepToAny({32, 1000}));
        EXPECT_EQ(C_menuN, c.state);
        if (c.error) {
            EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.error));
        }
        if (c.state == 32) {
            // The OK's press goes back to the opening, which starts its request in the next step.
            const ClanRect ok = hitRects[0];
            pointer.MoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
            pointer.Press();
            // Read between press and release, because the step run by the release would already
            // start the request and move C_menuN2 on.
            EXPECT_EQ(C_menuN, 8);
            EXPECT_EQ(C_menuN2, 0);
            pointer.Release();
        }
    }
}

TEST_F(ClanChipMenuTest, TheHandOverCostsItsGoldOnlyOnceTheServiceAccepts) {
    const struct {
        int money;
        const char* reply; // null: the service's own answer
        int state, error, moneyAfter;
    } cases[] = {
        {299999, nullptr, 1034, 0, 299999},
        {300000, "Code=4\r\n", 1038, 0, 300000},
        {300000, "Code=6\r\n", 1038, 0, 300000},
        {300000, "Code=100\r\n", 1000, 76, 300000},
        {300000, "Code=2\r\n", 1000, 83, 300000},
        {300000, "Code=1004\r\n", 1000, 77, 300000},
        {300000, nullptr, 1035, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "service");
        // Both copies of the money are set, the player's and the one in the clan record. The check
        // after the reply reads the player's: it stays at 300000 for each refusal and drops to 0
        // on acceptance.
        player.money = cldata.money = c.money;
        OpenChiefMenu();
        Press(18);
        ASSERT_EQ(C_menuN, 1036);
        Press(0);
        if (c.state == 1034) {
            EXPECT_EQ(C_menuN, 1034);
            EXPECT_TRUE(service.CallsOf(HAND_OVER_PAGE).empty());
            Press(0);
            EXPECT_EQ(C_menuN, 20);
            continue;
        }
        ASSERT_EQ(C_menuN, 1033);
        const int row = RowOf(MEMBER);
        Press(4 + row);
        // chosenMember is a row of the member list, the same index that RowOf gives. The page
        // receives the name that stands in that row.
        EXPECT_EQ(ClanChipWindow.chosenMember, row);
        Press(0);
        ASSERT_EQ(C_menuN, 1037);
        if (c.reply) service.Script(HAND_OVER_PAGE, Body(c.reply), 1);
        const size_t seen = service.CallsOf("ServerMain/isKflag.asp").size();
        Press(0);
        ASSERT_TRUE(StepToAny({c.state, 1000}));
        EXPECT_EQ(C_menuN, c.state);
        if (c.error) {
            EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.error));
        }
        EXPECT_EQ(player.money, c.moneyAfter);
        EXPECT_EQ(service.CallsOf(HAND_OVER_PAGE).back().value("chname"), MEMBER);
        if (c.state == 1035) {
            EXPECT_EQ(service.Clan(CLAN)->chief, MEMBER);
            // After a hand-over one report goes out, with KFlag 200 and Gubun 1. The notices' own
            // acknowledgements use Gubun 0.
            EXPECT_EQ(SeenReports(seen), std::vector<std::string>{"200/1"});
            Press(0);
            EXPECT_EQ(menuOpen, 0) << "the OK closes the dialog";
        }
    }
}

TEST_F(ClanChipMenuTest, TheSubChiefIsReleasedOrReplacedWithoutAStop) {
    clan.subChief = "Dell";
    // The service's clan keeps its sub-chief apart from the members, so the name is taken out of
    // that list. The selection list still shows "Dell", as the RowOf check below requires.
    clan.members.erase(std::find(clan.members.begin(), clan.members.end(), "Dell"));
    service.ReplaceClan(clan);
    std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
    // Choosing the sub-chief himself releases him.
    OpenChiefMenu();
    Press(19);
    ASSERT_TRUE(StepToAny({1047, 1000}));
    ASSERT_EQ(C_menuN, 1047);
    const int dell = RowOf("Dell");
    ASSERT_GE(dell, 0);
    Press(4 + dell);
    Press(4 + dell);
    EXPECT_EQ(memberMarks[dell], 0) << "a second click clears the mark";
    EXPECT_EQ(ClanChipWindow.chosenMember, dell) << "and keeps him chosen";
    Press(0);
    ASSERT_EQ(C_menuN, 1050);
    // The chosen row is the present sub-chief, so this is a plain release. Choosing somebody else
    // sets the flag to 1, and the same confirmation then leads to an appointment.
    EXPECT_EQ(ClanChipWindow.replaceSubChip, 0);
    Press(0);
    ASSERT_TRUE(StepToAny({1051, 1000}));
    ASSERT_EQ(C_menuN, 1051);
    EXPECT_EQ(service.Clan(CLAN)->subChief, "");
    Press(0);
    EXPECT_EQ(C_menuN, 20);
    EXPECT_STREQ(cldata.subChip, "");

    // Another member while there is a sub-chief: the old one goes, the new one's question follows.
    service.ReplaceClan(clan);
    std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
    Press(19);
    ASSERT_TRUE(StepToAny({1047, 1000}));
    Press(4 + RowOf("Esk"));
    Press(0);
    ASSERT_EQ(C_menuN, 1050);
    EXPECT_EQ(ClanChipWindow.replaceSubChip, 1);
    Press(0);
    // Waits for anything other than the release request, and not for a list of states, so that a
    // stop at the release notice 1051 would be caught. The question 1048 for the new sub-chief has
    // to come next.
    ASSERT_TRUE(StepUntil([] { return C_menuN != 1053; }));
    EXPECT_EQ(C_menuN, 1048);
    Press(0);
    ASSERT_TRUE(StepToAny({1049, 1000}));
    ASSERT_EQ(C_menuN, 1049);
    EXPECT_EQ(service.Clan(CLAN)->subChief, "Esk");
    EXPECT_STREQ(cldata.subChip, "Esk");
}

TEST_F(ClanChipMenuTest, BreakingUpEmptiesTheRecord) {
    // A name is put into the chat list first, so that finding it empty afterwards shows that
    // breaking up cleared it.
    std::snprintf(chatDisplayList[0], sizeof chatDisplayList[0], "%s", MEMBER);
    OpenChiefMenu();
    Press(4);
    ASSERT_EQ(C_menuN, 28);
    Press(0);
    ASSERT_EQ(C_menuN, 33);
    // The fixture gives an unregistered clan a different question, so this also shows that the
    // clan was taken as registered.
    EXPECT_STREQ(ClanChipWindow.breakUpText, "Really break up?");
    Press(0);
    ASSERT_TRUE(StepToAny({34, 1000}));
    ASSERT_EQ(C_menuN, 34);
    EXPECT_FALSE(service.Clan(CLAN).has_value());
    EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);
    EXPECT_STREQ(cldata.name, "");
    EXPECT_STREQ(cldata.clanZang, "");
    EXPECT_STREQ(cldata.PFlag, "");
    EXPECT_EQ(cldata.markNum, 0);
    EXPECT_STREQ(chatDisplayList[0], "");
    Press(0);
    EXPECT_EQ(menuOpen, 0) << "the OK closes the dialog";
}

TEST_F(ClanChipMenuTest, TheServiceRefusesATicketThatIsNotTheChiefs) {
    OpenChiefMenu();
    // Swapped only after the menu has been opened with the chief's ticket. The members are thus
    // already read, and it is the breaking up and the banishing that the service refuses.
    ClanWebTicket = MEMBER_TICKET;
    // Errors 24 and 19 are the ones that result 100 gives in the break-up state 33 and in the
    // banish confirmation 35.
    const struct { int button, error; } cases[] = {{4, 24}, {3, 19}};
    for (const auto& c : cases) {
        Open(ClanChipWindow, 20, -1);
        Press(c.button);
        // Button 4 leads through 28 and 33, button 3 through the list 27 and the confirmation 35.
        // The list needs a mark before it goes on; after that both ways take the same two presses,
        // the second of which sends the request.
        if (C_menuN == 27) Press(4);
        Press(0);
        Press(0);
        ASSERT_TRUE(StepToAny({1000, 34, 39}));
        EXPECT_EQ(C_menuN, 1000);
        EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.error));
    }
    EXPECT_TRUE(service.Clan(CLAN).has_value());
    EXPECT_EQ(service.Clan(CLAN)->members.size(), clan.members.size());
    // The box's OK ends the dialog.
    Press(0);
    EXPECT_EQ(menuOpen, 0) << "the OK closes the dialog";
}

TEST_F(ClanChipMenuTest, HelpScrollsOnlyPastEightLines) {
    for (int lines : {8, 9}) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Help line " + std::to_string(i + 1) + "\r\n";
        game.dir().write("image/clanImage/Help/Help.msg", text);
        plat::ForgetPathCache();
        OpenChiefMenu();
        Press(5);
        ASSERT_EQ(C_menuN, 31);
        EXPECT_EQ(ClanTextLineCount, lines);
        // Eight lines fill the page. The ninth turns the bar on, and the bar's rectangle gets a
        // real place; without a bar its left edge is -1.
        EXPECT_EQ(ClanListScroll.active, lines > 8 ? 1 : 0);
        EXPECT_EQ(hitRects[5].left, lines > 8 ? boxX + 236 : -1);
        // Each turn moves the thumb one line; the list never goes past its last full page.
        std::vector<int> rows;
        for (int turn = 1; turn <= 4; ++turn) {
            wheelDelta = -120;
            RunClanMenus(CLAN_RUN_WINDOWS);
            rows.push_back(ClanChipWindow.firstRow);
        }
        EXPECT_EQ(rows.back(), lines > 8 ? 1 : 0);
        // The last row of the four turns is also the highest, so no turn went past the end. With
        // nine lines the last full page starts at row 9 - 8 = 1, with eight at 0.
        EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), rows.back());
        Press(0);
        EXPECT_EQ(C_menuN, 20);
        // The bar must go off with the help page: a clan bar that stays on would still have wheel
        // turns handed over to it.
        EXPECT_EQ(ClanListScroll.active, 0);
    }
}

TEST_F(ClanChipMenuTest, AReleasedClanIsShownOnceAndReportedSeen) {
    // Opened directly in state 1023, without any request before it. One step brings up the notice
    // 1024, and its OK reports PFlag "100" and closes the dialog.
    Open(ClanChipWindow, 1023, -1);
    RunClanMenus(CLAN_RUN_WINDOWS);
    ASSERT_EQ(C_menuN, 1024);
    Press(0);
    ASSERT_TRUE(StepUntilClosed());
    const auto calls = service.CallsOf("ServerMain/isPFlag.asp");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().value("PFlag"), "100");
    EXPECT_EQ(calls.back().value("Gubun"), "0");
}

TEST_F(ClanChipMenuTest, WithoutRegistrationThereIsNoHandOverAndNoSubChief) {
    std::snprintf(cldata.stats, sizeof cldata.stats, "0");
    // Stats "0" together with the fixture's PFlag "2" brings no registration notice, so the menu
    // opens as usual and only its two buttons differ.
    OpenChiefMenu();
    for (int button : {18, 19}) {
        Open(ClanChipWindow, 20, -1);
        const ClanRect& r = hitRects[button];
        // The pointer is put just inside the button and one step is run without a press, so that
        // hover is judged before the click changes the state.
        MousePosX = r.left + 1;
        MousePosY = r.top + 1;
        RunClanMenus(CLAN_RUN_WINDOWS);
        EXPECT_EQ(hover[button], -1) << "its caption stays dark";
        Press(button);
        // The buttons still take the click, but each leads to a notice of its own, whose OK
        // returns to the menu.
        EXPECT_EQ(C_menuN, button == 18 ? 1040 : 1064);
        Press(0);
        EXPECT_EQ(C_menuN, 20);
    }
}

} // namespace

// Every request state's refusals by the result the page gives: each its own number in the box.
TEST_F(ClanChipMenuTest, EachRequestStateNamesItsRefusalByTheResult) {
    constexpr char READ[] = "ServerMain/GetAllMyClanMember.asp", REMOVE[] = "ServerMain/clanRemove.asp",
                   PFLAG[] = "ServerMain/isPFlag.asp", KFLAG[] = "ServerMain/isKflag.asp",
                   APPOINT[] = "ServerMain/ClanSubChipUpdate.asp",
                   RELEASE[] = "ServerMain/ClanSubChipRelease.asp";
    // Each row opens a request state at the given step, lets its page answer once with the result
    // and expects the number in the box. States 1044 and 1060 share the numbers 86 and 87. The
    // hand-over and both sub-chief requests are entered at step 1, the others at step 0.
    const struct {
        int state, step;
        const char* page;
        int result, error;
    } cases[] = {
        {8, 0, READ, 0, 31},
        {8, 0, READ, 100, 32},
        {8, 0, READ, 1004, 33},
        {35, 0, BANISH_PAGE, 0, 17},
        {35, 0, BANISH_PAGE, 2, 18},
        {35, 0, BANISH_PAGE, 100, 19},
        {35, 0, BANISH_PAGE, 1004, 20},
        {35, 0, BANISH_PAGE, 9, 21},
        {33, 0, REMOVE, 0, 22},
        {33, 0, REMOVE, 2, 23},
        {33, 0, REMOVE, 100, 24},
        {33, 0, REMOVE, 1004, 25},
        {33, 0, REMOVE, 9, 26},
        {1025, 0, PFLAG, 0, 27},
        {1025, 0, PFLAG, 9, 28},
        {1006, 0, PFLAG, 0, 29},
        {1006, 0, PFLAG, 9, 30},
        {1039, 1, HAND_OVER_PAGE, 100, 76},
        {1039, 1, HAND_OVER_PAGE, 1004, 77},
        {1039, 1, HAND_OVER_PAGE, 9, 78},
        {1039, 1, HAND_OVER_PAGE, 5, 80},
        {1039, 1, HAND_OVER_PAGE, 3, 82},
        {1039, 1, HAND_OVER_PAGE, 2, 83},
        {1044, 0, KFLAG, 0, 86},
        {1044, 0, KFLAG, 9, 87},
        {1060, 0, KFLAG, 0, 86},
        {1060, 0, KFLAG, 9, 87},
        {1041, 0, KFLAG, 0, 88},
        {1041, 0, KFLAG, 9, 89},
        {1052, 1, APPOINT, 0, 90},
        {1052, 1, APPOINT, 2, 91},
        {1052, 1, APPOINT, 3, 100},
        {1052, 1, APPOINT, 100, 92},
        {1052, 1, APPOINT, 1004, 93},
        {1052, 1, APPOINT, 9, 94},
        {1053, 1, RELEASE, 0, 95},
        {1053, 1, RELEASE, 2, 96},
        {1053, 1, RELEASE, 100, 97},
        {1053, 1, RELEASE, 1004, 98},
        {1053, 1, RELEASE, 9, 99},
        {1063, 0, READ, 0, 101},
        {1063, 0, READ, 100, 102},
        {1063, 0, READ, 1004, 103},
    };
    // The member list has to be read once before the loop, since RowOf looks up "Esk" in it for
    // each case.
    OpenChiefMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.result));
        // A hand-over notice and a sub-chief notice still to acknowledge, a member chosen.
        cldata.KFlagValue = c.state == 1060 ? 4 : 1;
        kflagStage = 1;
        std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
        ClanChipWindow.chosenMember = RowOf("Esk");
        // Normally the list builds this fragment from its marks. State 35 is opened directly here,
        // so it needs one already filled in to send.
        std::snprintf(ClanChipWindow.banishList, sizeof ClanChipWindow.banishList, "clwon1=Esk");
        const std::string reply = "Code=" + std::to_string(c.result) + "\r\n";
        service.Script(c.page, Body(reply.c_str()), 1);
        Open(ClanChipWindow, c.state, c.step);
        // Only the error box is waited for, so a result that leads to some other state fails here
        // instead of being compared by its text.
        ASSERT_TRUE(StepToAny({1000}));
        EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.error));
    }
}
