// The clan notice board against the local clan web service: its information and ranking pages, the
// codes of the reply, the cut of the note, the buttons by state and page, the ranking button's rest
// and the lookups of missing marks; and the bounds kept on what a reply may carry.
#include "clan/castle/notice_board.h"

#include "../clan_web_fixture.h"
#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "net/links_fixture.h"
#include "net/message_codes.h"
#include "units/unit.h"
#include "world/world_services.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "support/guards.h"
#include "support/notice_board_guard.h"
#include "support/expected_within.h"
#include "support/recording_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace clan_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The second clan of the ranking, beside CLAN from the fixture. The space matters: the ranking
// reply separates its values by whitespace, so this name comes back as "Salt_Road", while the
// information reply is split at bars and keeps its spaces.
constexpr char RIVAL[] = "Salt Road";
constexpr char RIVAL_MARK[] = "1024000888";
// The widths of the note's three lines, counted in bytes, and a zero that ends the list.
// SplitTextByWidths gets no count, so a list without the zero would be read past its end. Together
// they hold 28 + 22 + 26 = 76 bytes.
constexpr int NoteWidths[] = {28, 22, 26, 0};

// Runs the board against the local web service. A request goes to ClanAuthWorker, the service
// answers it, and the reply reaches the board only when AUTH_complete runs on the test's thread.
// The board, the mark cache, the message boxes and the pointer are globals, so each has a scoped
// guard here.
class NoticeBoardTest : public ClanWebFixture {
  protected:
    testing_support::NoticeBoardGuard board_;
    ScopedBytes<decltype(ClanInfo)> marks_{ClanInfo};
    ScopedBytes<ClanMarkCache> markCache_{ClanMarks};
    ScopedBytes<decltype(AmountBoxes)> amounts_{AmountBoxes};
    ScopedBytes<decltype(ConfirmBoxes)> confirms_{ConfirmBoxes};
    ScopedBytes<decltype(MessageRows)> rows_{MessageRows};
    ScopedValue<int32_t> boxOpen_{MessageBoxWindow::boxOpen, 0};
    // The pointer starts off the screen, so no button is lit until a test moves it there.
    ScopedValue<int> mouseX_{MousePosX, -100}, mouseY_{MousePosY, -100};

    // Prepares the player and the service's data but opens nothing. The three cldata fields come
    // back in the request as userid, chname and gserver. The managing clan comes first in the
    // ranking and the rival second, which fixes the rows that the tests expect.
    void SetUp() override {
        testing_support::NoticeBoardGuard::Clear();
        ResetMessageBoxTables();
        // A set flag makes OnReply ignore replies, so it has to be cleared before a test sends a
        // request.
        clanHostMissing = 0;
        std::snprintf(cldata.szID, sizeof cldata.szID, "%s", USER);
        std::snprintf(cldata.ChaName, sizeof cldata.ChaName, "%s", CHIEF);
        std::snprintf(cldata.gserver, sizeof cldata.gserver, "%s", SERVER);
        testing_support::ClanWebClan rival;
        rival.name = RIVAL;
        rival.chief = "Maren";
        rival.markNumber = RIVAL_MARK;
        service.AddClan(rival);
        testing_support::ClanWebBoard board;
        board.managingClan = CLAN;
        board.income = 1234567;
        board.tax = 7;
        board.total = 7654321;
        board.reward = 50000;
        board.ranking = {CLAN, RIVAL};
        service.SetBoard(board);
    }
    void StartService() {
        // The one local service stands behind both host and port pairs. They are set before
        // InitClanWebService, so the worker starts with the local address.
        SetClanWebHosts(service.host().c_str(), service.port(), service.host().c_str(), service.port(),
                        TICKET);
        InitClanWebService();
    }
    // Completes the worker's finished requests until done() holds, at most ms of real time.
    static bool CompleteUntil(const std::function<bool()>& done, int ms = 10000) {
        // The steady clock keeps the limit right even when the system's time is changed during the
        // test. done() is tested before the clock, so a condition that already holds succeeds at
        // once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The cast drops fractions, so less than one millisecond left counts as none.
            if (left.count() <= 0) return false;
            // Each wait gets just the time that is left, so several rounds together stay within
            // ms. The loop is needed because one completed request need not be the one that makes
            // done() true.
            ClanAuthWorker.WaitForDone(static_cast<int>(left.count()));
            ClanAuthWorker.AUTH_complete();
        }
        return true;
    }
    // The board's pages the service was asked for, by index.
    std::vector<std::string> AskedPages() const {
        std::vector<std::string> pages;
        for (const testing_support::ClanWebCall& call : service.CallsOf("servermain/sod2info.asp"))
            pages.push_back(call.value("index"));
        return pages;
    }
    // Opens the board with the service's information page.
    void OpenFromService() {
        // The helper returns nothing because the ASSERT macros leave a function by a plain return.
        // It waits for the board to open, which happens in the reply's handler and not in
        // RequestInfo.
        StartService();
        ASSERT_EQ(ClanNoticeBoard::RequestInfo(), 1);
        ASSERT_TRUE(CompleteUntil([] { return ClanNoticeBoard::frame.open != 0; }));
    }
    // The board in the interface's step; it hears a press even under an open box.
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "ClanNoticeBoard"}};
    // Moving the pointer also runs the interface's step, so a test can read frame.hovered straight
    // after this call.
    void MouseAt(int x, int y) { pointer.MoveTo(x, y); }
    // Opens the board without a request and then forces the page and the state. Open refuses a
    // board that is already open, and Close sets both values back to 0, so a test that uses this
    // repeatedly calls Close first and OpenOn after it.
    static void OpenOn(int page, int state) {
        ClanNoticeBoard::Open(62, 78, 319, 348, NoticeBoardButtons, NOTICE_BUTTONS);
        ClanNoticeBoard::page = page;
        ClanNoticeBoard::state = state;
    }
    // Returns the fields that were read and, as a side effect, fills the board's names, figures
    // and note. Tests look at both: the size shows where reading stopped, the statics show what
    // was kept.
    static std::vector<std::string> Info(const std::string& reply) {
        return ClanNoticeBoard::ParseInfo(reply.c_str(), static_cast<int>(reply.size()));
    }
    // Returns the values without their keys and without the leading Code. The marks of the first
    // ten rows also go into listMarkCodes.
    static std::vector<std::string> Ranking(const std::string& reply) {
        return ClanNoticeBoard::ParseRanking(reply.c_str(), static_cast<int>(reply.size()));
    }
};

// The centres of the three buttons.
constexpr int BUTTON_X[4] = {0, 145, 223, 301};
// The buttons share one row and lie 78 apart. Each reaches 34 to either side of its centre: the
// third starts at 301 - 34 = 267 and the first at 145 - 34 = 111. Entry 0 of BUTTON_X is a filler,
// so that the index equals the number in frame.hovered, where 0 means none.
constexpr int BUTTON_Y = 404;

// Follows one visit from start to end: the information reply opens the board, the ranking button
// asks for the second page, and the middle button closes it. Each part needs the state that the
// part before it left.
TEST_F(NoticeBoardTest, TheOpenMessageShowsTheManagingClanFromTheService) {
    OpenFromService();
    EXPECT_EQ(AskedPages(), std::vector<std::string>{"1"});
    const testing_support::ClanWebCall call = service.CallsOf("servermain/sod2info.asp")[0];
    EXPECT_EQ(call.value("userid"), USER);
    EXPECT_EQ(call.value("chname"), CHIEF);
    EXPECT_EQ(call.value("gserver"), SERVER);
    EXPECT_EQ(ClanNoticeBoard::page, 1);
    EXPECT_EQ(ClanNoticeBoard::state, 4) << "the managing clan's chief: mark and withdrawal";
    EXPECT_STREQ(ClanNoticeBoard::clanName, CLAN);
    EXPECT_STREQ(ClanNoticeBoard::chiefName, CHIEF);
    EXPECT_EQ(ClanNoticeBoard::noteLines, (std::vector<std::string>{"We keep the harbour lights"}));
    EXPECT_EQ(ClanNoticeBoard::markNumber, 1024000777);
    EXPECT_EQ(ClanNoticeBoard::totalIncome, 1234567);
    EXPECT_EQ(ClanNoticeBoard::tax, 7);
    EXPECT_EQ(ClanNoticeBoard::totalMoney, 7654321);
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 50000);
    EXPECT_EQ(ClanNoticeBoard::frame.x, 62);
    EXPECT_EQ(ClanNoticeBoard::frame.h, 348);
    // The frame's button array counts from 0 while hovered counts from 1, so entry 2 is the third
    // button, with its left edge at 267.
    EXPECT_EQ(ClanNoticeBoard::frame.buttons[2].x1, 267);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 1) << "the open board holds the other windows back";
    // The refused call brings another place and size, yet the clicks below still hit the buttons
    // at their first positions.
    EXPECT_EQ(ClanNoticeBoard::Open(0, 0, 1, 1, NoticeBoardButtons, 3), 0) << "already open";

    // The ranking button: the second page, from the ranking reply.
    MouseAt(BUTTON_X[1], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.hovered, 1);
    pointer.Click(BUTTON_X[1], BUTTON_Y);
    // The click only sends the request. The page stays 1 until the reply is completed, so the test
    // has to wait for the change of page.
    ASSERT_TRUE(CompleteUntil([] { return ClanNoticeBoard::page == 2; }));
    // The index in the request is not the page's number: the ranking is asked for with index 3 and
    // shown as page 2.
    EXPECT_EQ(AskedPages(), (std::vector<std::string>{"1", "3"}));
    // Four values make a row: mark number, name, points and date. They lie in one flat list, so
    // the second clan starts at entry 4.
    EXPECT_EQ(ClanNoticeBoard::listValues,
              (std::vector<std::string>{MARK, "Harbor_Watch", "2000000", "2024-03-01", RIVAL_MARK,
                                        "Salt_Road", "1000000", "2024-03-01"}));
    EXPECT_EQ(ClanNoticeBoard::listMarkCodes[0], 1024000777);
    EXPECT_EQ(ClanNoticeBoard::listMarkCodes[1], 1024000888);
    // Two clans fill rows 0 and 1. The next row keeps -1 in both arrays, which stands for no mark
    // and no slot.
    EXPECT_EQ(ClanNoticeBoard::listMarkCodes[2], -1);
    EXPECT_EQ(ClanNoticeBoard::listMarkSlots[2], -1);

    // On the ranking page the middle button closes.
    MouseAt(BUTTON_X[2], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.hovered, 2);
    pointer.Click(BUTTON_X[2], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.open, 0);
    EXPECT_EQ(ClanNoticeBoard::page, 0);
    EXPECT_EQ(ClanNoticeBoard::state, 0);
    // No message box is open here, so closing the board also opens the gate for the other windows.
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

// Sends one reply for each code and reads the state it leaves. The starting state of 9 is not a
// result of any code in the table, so code 7, which must change nothing, can be told from a code
// that sets a state.
TEST_F(NoticeBoardTest, TheReplysCodeSetsTheState) {
    struct Case {
        const char* code;
        int state; // from a state of 9 before the reply
    } const cases[] = {{"1", 3}, {"2", 2}, {"3", 2}, {"4", 4}, {"0", 1}, {"5", 1}, {"6", 1}, {"7", 9}};
    StartService();
    for (const Case& c : cases) {
        testing_support::ClanWebBoard board;
        board.managingClan = CLAN;
        board.chiefCode = c.code;
        // The service's board is replaced before the request, so the reply carries this case's
        // code.
        service.SetBoard(board);
        // Closing first makes the wait below meaningful: an open board can then only come from
        // this case's reply. Close also sets the state to 0, so the 9 has to be written after it.
        ClanNoticeBoard::Close();
        ClanNoticeBoard::state = 9;
        ASSERT_EQ(ClanNoticeBoard::RequestInfo(), 1);
        ASSERT_TRUE(CompleteUntil([] { return ClanNoticeBoard::frame.open != 0; })) << c.code;
        EXPECT_EQ(ClanNoticeBoard::state, c.state) << c.code;
    }
}

// Covers replies that must not touch the board: empty ones, a refused ranking, a service that is
// switched off and an unknown index.
TEST_F(NoticeBoardTest, RepliesWithoutDataLeaveTheBoardAsItWas) {
    StartService();
    // An information reply without a field leaves the board closed.
    for (const char* empty : {"", "|", "||"}) {
        // The scripted body answers one request, so each round of the loop scripts its own.
        service.Script("ServerMain/sod2info.asp", Body(empty), 1);
        ASSERT_EQ(ClanNoticeBoard::RequestInfo(), 1);
        // There is no change on the board to wait for, so the test waits for the worker itself and
        // completes once. Without that the checks below would pass before the reply had even
        // arrived.
        ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
        ClanAuthWorker.AUTH_complete();
        EXPECT_EQ(ClanNoticeBoard::frame.open, 0) << '"' << empty << '"';
        EXPECT_EQ(ClanNoticeBoard::page, 0);
    }
    // A ranking reply that starts with Code=2 leaves the page and the rows.
    OpenOn(1, 3);
    // Marks the rows with values that the reply does not contain. A handler that clears or fills
    // them before it looks at the code would be caught.
    ClanNoticeBoard::listValues = {"1", "Kept", "5", "x"};
    ClanNoticeBoard::listMarkCodes[0] = 55;
    // The length of 64 is larger than the text, so this call, like the two OnReply calls below,
    // also relies on reading stopping at the zero.
    EXPECT_EQ(ClanNoticeBoard::OnReply(NOTICE_PAGE_RANKING, "Code=2 CIMG=1 CName=A B=1 C=2", 64), 0);
    EXPECT_EQ(ClanNoticeBoard::page, 1);
    EXPECT_EQ(ClanNoticeBoard::listValues, (std::vector<std::string>{"1", "Kept", "5", "x"}));
    EXPECT_EQ(ClanNoticeBoard::listMarkCodes[0], 55);
    // Code=2 later in the reply is a value like any other; another first code is dropped.
    EXPECT_EQ(Ranking("Code=1 CIMG=7 Code=2"), (std::vector<std::string>{"7", "2"}));
    // While the clan web service is off every reply is ignored.
    ClanNoticeBoard::Close();
    clanHostMissing = 1;
    EXPECT_EQ(ClanNoticeBoard::OnReply(NOTICE_PAGE_INFO, "Code=1|CName=X|", 64), 0);
    EXPECT_EQ(ClanNoticeBoard::frame.open, 0);
    clanHostMissing = 0;
    // Index 2 belongs to neither page. The result is 1, unlike the 0 of an ignored reply, so the
    // return value alone does not tell that something was shown.
    EXPECT_EQ(ClanNoticeBoard::OnReply(2, "Code=1|CName=X|", 64), 1) << "another index: nothing done";
    EXPECT_EQ(ClanNoticeBoard::frame.open, 0);
}

// The cut counts bytes but never splits a character. In the Vietnamese note the first 27 bytes end
// after "n", and the next character takes bytes 28 and 29, so the first line has 29 bytes and not
// 28. The second line reaches 23 instead of 22 in the same way, and the third ends exactly at 26.
TEST_F(NoticeBoardTest, SplitTextByWidthsCutsWholeCharactersByItsWidths) {
    // Four bytes more than the three widths hold together: the lines take 76 and the rest is
    // dropped.
    const std::string note80(80, 'n');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"a long note", note80 + "|", {std::string(28, 'n'), std::string(22, 'n'), std::string(26, 'n')}},
        {"a short note", "short|", {"short"}},
        {"ended by a bar", "before|after", {"before"}},
        {"exactly one width", std::string(28, 'a') + "|", {std::string(28, 'a'), ""}},
        {"no bar: the rest is not a line", "abc", {}},
        // A character that crosses a width stays whole on the line it ends.
        {"a Vietnamese note",
         "Thành phố Zezovuro là nơi các Clan tranh đấu vì vinh quang và tiền thuế|",
         {"Thành phố Zezovuro là nơ", "i các Clan tranh đấ", "u vì vinh quang và tiề"}},
        {"a sequence cut short by the end", "ab\xE1\xBA", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextByWidths(c.text.c_str(), NoteWidths), c.lines) << c.what;
    // A zero in the first place is an empty list, so not even a text with a bar gives a line.
    const int none[] = {0};
    EXPECT_TRUE(SplitTextByWidths("abc|", none).empty()) << "no widths";
}

// Checks the limits that keep a reply from overrunning the board's fixed fields: its length, 200
// bytes for one field or word, the size of each name, 32 bits for a figure and ten rows of marks.
TEST_F(NoticeBoardTest, AReplyIsReadWithinItsLengthAndItsFieldsWithinTheirSizes) {
    // The information reply: read only up to its length, even without a zero.
    const std::string reply = "Code=4|CName=Harbor|CTax=5|";
    // Eleven bytes are "Code=4|" and "CNam". The cut piece still counts as a field in the result,
    // but without its equals sign it sets nothing. data() is passed with a shorter length, so the
    // text goes on after the allowed part.
    EXPECT_EQ(ClanNoticeBoard::ParseInfo(reply.data(), 11).size(), 2u) << "only \"Code=4|CNam\"";
    EXPECT_STREQ(ClanNoticeBoard::clanName, "") << "a field without a value sign is not a key";
    EXPECT_EQ(Info("|CName=Lead|").size(), 1u) << "a leading bar is skipped";
    // A field longer than 200 bytes ends the reply.
    EXPECT_EQ(Info("CTax=3|CNote=" + std::string(200, 'x') + "|CTax=9|").size(), 1u);
    EXPECT_EQ(ClanNoticeBoard::tax, 3);
    // Names are cut to their fields on a character boundary.
    std::string longName;
    // Each character takes two bytes, so the name has 40 bytes and fits neither field. An odd
    // number of bytes kept would show a character cut in half.
    for (int i = 0; i < 20; ++i)
        longName += "à";
    Info("CName=" + longName + "|CZang=" + longName + "|");
    // Thirty bytes are fifteen whole characters. The chief's field is shorter and keeps eleven,
    // which are 22 bytes.
    EXPECT_EQ(std::strlen(ClanNoticeBoard::clanName), 30u);
    EXPECT_EQ(std::strlen(ClanNoticeBoard::chiefName), 22u);
    EXPECT_EQ(std::string(ClanNoticeBoard::chiefName), longName.substr(0, 22));
    // Figures out of range are held to 32 bits.
    Info("TotalEMoney=99999999999|TotalMoney=-99999999999|CClanMoney=12x|");
    EXPECT_EQ(ClanNoticeBoard::totalIncome, 2147483647);
    // The smallest 32-bit number is written as a difference because 2147483648 does not fit an int
    // before the minus sign is applied.
    EXPECT_EQ(ClanNoticeBoard::totalMoney, -2147483647 - 1);
    // The number ends at the first character that is not a digit, so "12x" gives 12.
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 12);

    // The ranking reply: every row's values, marks for the first ten rows only.
    std::string rows = "Code=1\r\n";
    // Twelve rows are two more than the board has places for marks. With four values each they
    // give 48 entries, and row r starts at 4 * r: entry 36 is the mark of row 9, entry 44 that of
    // row 11.
    for (int r = 0; r < 12; ++r)
        rows += "CIMG=" + std::to_string(100 + r) + " CName=c" + std::to_string(r) + " P=1 D=2\r\n";
    const std::vector<std::string> values = Ranking(rows);
    ASSERT_EQ(values.size(), 48u);
    EXPECT_EQ(values[36], "109");
    EXPECT_EQ(values[44], "111") << "an eleventh mark is kept as a value";
    // The codes of rows 10 and 11 must not be written, since the array is only filled for
    // NOTICE_BOARD_ROWS rows.
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r)
        EXPECT_EQ(ClanNoticeBoard::listMarkCodes[r], 100 + r) << r;
    EXPECT_EQ(Ranking("Code=1 CIMG=5 " + std::string(201, 'y') + " CName=late").size(), 1u)
        << "a word longer than 200 bytes ends the reply";
    // The string is built with its length of 22, because the constructor without one would already
    // stop at the inner zero. The name after the zero must not appear, so the two values are "5"
    // and "a".
    EXPECT_EQ(Ranking(std::string("CIMG=5 CName=a\0CName=b", 22)).size(), 2u) << "read up to its zero";
}

// On the first page the outer buttons react in state 1, and the middle one needs state 3, 4 or 6.
// On the ranking page only the middle one reacts, because it closes the board there.
TEST_F(NoticeBoardTest, ButtonsReactByStateAndPage) {
    struct Case {
        int page, state, button, hovered;
    } const cases[] = {
        {1, 1, 1, 1}, {1, 1, 2, 0}, {1, 1, 3, 3}, {1, 2, 2, 0}, {1, 3, 2, 2},
        {1, 4, 2, 2}, {1, 6, 2, 2}, {2, 4, 1, 0}, {2, 4, 2, 2}, {2, 4, 3, 0},
    };
    for (const Case& c : cases) {
        // Open does nothing on an open board, so each case starts from a closed one.
        ClanNoticeBoard::Close();
        OpenOn(c.page, c.state);
        MouseAt(BUTTON_X[c.button], BUTTON_Y);
        EXPECT_EQ(ClanNoticeBoard::frame.hovered, c.hovered) << c.page << "/" << c.state << "/" << c.button;
    }
    // A click with no button lit does nothing.
    ClanNoticeBoard::Close();
    OpenOn(1, 2);
    MouseAt(BUTTON_X[2], BUTTON_Y);
    pointer.Click(BUTTON_X[2], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.open, 1);
    // Box 12 is the reward's amount box. It stays closed because the middle button is dark in
    // state 2.
    EXPECT_EQ(AmountBoxes[12].open, 0);
    // The edge of a button is not on it; nothing is lit while the amount box is open.
    MouseAt(111, BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.hovered, 0);
    ClanNoticeBoard::state = 6;
    // The flag is set by hand without a box, so it is the flag that darkens the buttons. The close
    // button is lit in the check that follows, once the flag is cleared.
    ClanNoticeBoard::withdrawOpen = 1;
    MouseAt(BUTTON_X[3], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.hovered, 0);
    // The close button on the first page.
    ClanNoticeBoard::withdrawOpen = 0;
    MouseAt(BUTTON_X[3], BUTTON_Y);
    pointer.Click(BUTTON_X[3], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.open, 0);
}

// The board and the message boxes hold the other windows back through one gate: a box that closes
// leaves it shut while the board is up, and the board's close leaves it shut while a box is up.
TEST_F(NoticeBoardTest, TheBoardAndTheBoxesShareOneGate) {
    struct Case {
        const char* what;
        std::function<void()> close;
        int gate, withdrawOpen;
    } const cases[] = {
        {"the reward box cancelled", [] { MessageBoxWindow::OnAmountOk(12); }, 1, 0},
        {"every amount box closed", [] { MessageBoxWindow::CloseAmountBoxes(); }, 1, 0},
        {"the board closed under the reward box", [] { ClanNoticeBoard::Close(); }, 1, 1},
    };
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        ClanNoticeBoard::Close();
        // Close leaves this flag alone, as the third case shows, so it has to be cleared by hand
        // or the next case would find the buttons dark.
        ClanNoticeBoard::withdrawOpen = 0;
        OpenOn(1, 6);
        // The box only opens when there is a reward to take; with 0 the click would show a message
        // instead.
        ClanNoticeBoard::rewardMoney = 500;
        MouseAt(BUTTON_X[2], BUTTON_Y);
        pointer.Click(BUTTON_X[2], BUTTON_Y);
        // Fatal on purpose: if the box did not open, the checks on the gate below would say
        // nothing about two windows.
        ASSERT_EQ(AmountBoxes[12].open, 1) << c.what;
        c.close();
        EXPECT_EQ(MessageBoxWindow::boxOpen, c.gate) << c.what;
        EXPECT_EQ(ClanNoticeBoard::withdrawOpen, c.withdrawOpen) << c.what;
    }
    // The board's close button under a confirm box that the server opened.
    ResetMessageBoxTables();
    ClanNoticeBoard::Close();
    ClanNoticeBoard::withdrawOpen = 0;
    OpenOn(1, 1);
    // This box does not belong to the board and does not set withdrawOpen, so the close button
    // still works beneath it.
    MessageBoxWindow::OpenConfirmBox(2, "");
    MouseAt(BUTTON_X[3], BUTTON_Y);
    pointer.Click(BUTTON_X[3], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::frame.open, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 1) << "the confirm box still holds the windows back";
    CloseConfirmBox(2);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

// Counts the interface's steps from the first press. The replies are never completed here, so the
// page stays 1 and the ranking button remains in use; on the second page it would be dark.
TEST_F(NoticeBoardTest, TheRankingButtonRestsWhileARequestIsPending) {
    StartService();
    OpenOn(1, 1);
    MouseAt(BUTTON_X[1], BUTTON_Y);
    pointer.Click(BUTTON_X[1], BUTTON_Y);
    EXPECT_EQ(ClanNoticeBoard::requestPending, 1);
    // Waiting for the call to arrive shows that the first click really sent its request before the
    // second click is tried.
    ASSERT_TRUE(service.WaitForCalls(1));
    pointer.Click(BUTTON_X[1], BUTTON_Y); // pending: no second request
    // The steps since the first press: its own, its release's and the second click's three.
    for (int steps = 5; steps < NOTICE_PENDING_STEPS - 1; ++steps)
        pointer.Step();
    EXPECT_EQ(ClanNoticeBoard::requestPending, 1);
    pointer.Step();
    EXPECT_EQ(ClanNoticeBoard::requestPending, 0) << "140 steps later";
    EXPECT_EQ(ClanNoticeBoard::frame.pending, 0);
    pointer.Click(BUTTON_X[1], BUTTON_Y);
    ASSERT_TRUE(service.WaitForCalls(2));
    // Three clicks gave two requests: the one made during the rest was dropped and not kept for
    // later.
    EXPECT_EQ(AskedPages(), (std::vector<std::string>{"3", "3"}));
}

// Calls Main directly to count its steps exactly. The first 209 calls must leave the slot alone
// and the 210th must look the mark up.
TEST_F(NoticeBoardTest, AMissingMarkIsLookedUpAgainEvery210Steps) {
    // A value that is neither a slot nor the -1 for no slot, so any write by a lookup shows.
    constexpr int UNSET = -7;
    StartService();
    // The managing clan's mark on the first page.
    OpenOn(1, 1);
    ClanNoticeBoard::markNumber = 1024000777;
    ClanNoticeBoard::bigMarkSlot = UNSET;
    for (int i = 0; i < NOTICE_MARK_RETRY_STEPS - 1; ++i)
        ClanNoticeBoard::Main();
    EXPECT_EQ(ClanNoticeBoard::bigMarkSlot, UNSET);
    ClanNoticeBoard::Main();
    // Only a write is asked for, not a certain slot, since the lookup's result depends on what the
    // cache holds.
    EXPECT_NE(ClanNoticeBoard::bigMarkSlot, UNSET) << "asked again";
    EXPECT_EQ(ClanNoticeBoard::bigMarkRetry, 0);
    // The ranking rows' marks on the second page; a row without a mark is not asked for.
    ClanNoticeBoard::page = 2;
    // Row 0 gets a mark and row 1 does not, while both slots start as UNSET. So the last check
    // shows that the row without a mark was skipped.
    ClanNoticeBoard::listMarkCodes[0] = 1024000777;
    ClanNoticeBoard::listMarkSlots[0] = UNSET;
    ClanNoticeBoard::listMarkSlots[1] = UNSET;
    for (int i = 0; i < NOTICE_MARK_RETRY_STEPS - 1; ++i)
        ClanNoticeBoard::Main();
    EXPECT_EQ(ClanNoticeBoard::listMarkSlots[0], UNSET);
    ClanNoticeBoard::Main();
    EXPECT_NE(ClanNoticeBoard::listMarkSlots[0], UNSET);
    EXPECT_EQ(ClanNoticeBoard::listMarkSlots[1], UNSET);
}

// The board's texts through recording fonts: each page and state writes its own lines, in its
// font, place and colour.
class NoticeBoardTextTest : public testing::Test {
  protected:
    testing_support::NoticeBoardGuard board_;
    ScopedBytes<decltype(InterfaceFonts)> fonts_{InterfaceFonts};
    ScopedBytes<sCLAN_DATA> clan_{cldata};
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    testing_support::TextRecordingFont normal_, bold_;
    struct Line {
        char font; // 'n' normal, 'b' bold
        int x, y;
        std::string text;
        DWORD colour;
        // Compares every field, so the colour must be the one the font received and not the one
        // given to DrawFontText.
        bool operator==(const Line& o) const {
            return font == o.font && x == o.x && y == o.y && text == o.text && colour == o.colour;
        }
    };
    void SetUp() override {
        testing_support::NoticeBoardGuard::Clear();
        // The interface's table now points at members of this fixture. The board finds its fonts
        // through that table, so the recording needs no change in DrawText.
        InterfaceFonts[INTERFACE_FONT_NORMAL] = &normal_;
        InterfaceFonts[INTERFACE_FONT_BOLD] = &bold_;
        ClanNoticeBoard::Open(62, 78, 319, 348, NoticeBoardButtons, NOTICE_BUTTONS);
    }
    // The colour the font is handed for a colour given to DrawFontText.
    static D3DCOLOR Handed(DWORD colour) {
        testing_support::TextRecordingFont scratch;
        DrawFontText(&scratch, 0, 0, "", 0, colour);
        return scratch.rows.back().colour;
    }
    // What both fonts were asked to write, the normal font's lines first.
    std::vector<Line> Written() {
        normal_.rows.clear();
        bold_.rows.clear();
        ClanNoticeBoard::DrawText();
        std::vector<Line> lines;
        for (const auto* font : {&normal_, &bold_})
            for (const testing_support::TextRecordingFont::Row& r : font->rows)
                lines.push_back({font == &normal_ ? 'n' : 'b', r.x, r.y, r.text, r.colour});
        return lines;
    }
};

// Colours as the board gives them to DrawFontText. They must pass through Handed before they are
// compared with recorded lines.
constexpr DWORD TEXT = 0xC9F4FF, NAME = 0x04CDFF, WHITE = 0xFFFFFF;

// Each state is compared with its full list of lines, so a line too many fails as well as a
// missing one. The title with the managing clan's name appears in every state, and state 5 has
// nothing else.
TEST_F(NoticeBoardTextTest, EachStateOfTheInformationPageWritesItsLines) {
    ClanNoticeBoard::page = 1;
    std::snprintf(ClanNoticeBoard::clanName, sizeof ClanNoticeBoard::clanName, "Harbor Watch");
    std::snprintf(ClanNoticeBoard::chiefName, sizeof ClanNoticeBoard::chiefName, "Brindle");
    // The player's own clan differs from the managing one, so state 6, which names the own clan at
    // 185, 255, can be told from states 1 and 4, which name the managing clan there.
    std::snprintf(cldata.name, sizeof cldata.name, "Own Clan");
    ClanNoticeBoard::noteLines = {"first line", "second line"};
    ClanNoticeBoard::tax = 7;
    ClanNoticeBoard::totalIncome = 1234567;
    ClanNoticeBoard::totalMoney = 7654321;
    ClanNoticeBoard::rewardMoney = 50000;
    const std::vector<Line> income = {
        {'n', 97, 182, "Thu nhập của Clan quản lý Zezovuro là ", TEXT},
        {'n', 97, 196, "Chỉ có chủ Clan mới được nhận.", TEXT},
        {'n', 97, 210, "Tỉ lệ thuế hiện hành là 7%.", TEXT},
    };
    // Income, tax and total in this order. The sums carry commas, so 1234567 is written as
    // 1,234,567.
    const std::vector<Line> figures = {
        {'n', 170, 283, "1,234,567", TEXT}, {'n', 170, 301, "7%", TEXT}, {'n', 170, 320, "7,654,321", TEXT}};
    const Line title{'b', 223, 157, "Harbor Watch", NAME};
    // Joins the blocks that several states share, in drawing order. That order matters, since the
    // comparison goes line by line.
    auto join = [](std::vector<std::vector<Line>> parts) {
        std::vector<Line> all;
        for (const std::vector<Line>& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Line> markState = join({income,
                                              {{'n', 154, 281, "first line", TEXT},
                                               {'n', 154, 301, "second line", TEXT},
                                               {'n', 230, 355, "Chủ Clan : Brindle", TEXT},
                                               {'b', 185, 255, "Harbor Watch", TEXT},
                                               title}});
    struct Case {
        int state;
        std::vector<Line> lines;
    } const cases[] = {
        {1, markState},
        {4, markState},
        {2, join({{{'n', 97, 182, "Tổng thu nhập ", TEXT},
                   {'n', 97, 196, "Zezovuro cung cấp tiễn lãi ngày hôm qua.", TEXT}},
                  figures,
                  {title}})},
        {3, join({{{'n', 97, 182, "Tổng thu nhập", TEXT},
                   {'n', 97, 196, "Zezovuro cung cấp tiền lãi ngày hôm qua.", TEXT},
                   {'n', 97, 210, "Bạn có muốn lấy ra không?", TEXT}},
                  figures,
                  {title}})},
        {6, join({income,
                  {{'n', 110, 283, "Phần thưởng :  : ", TEXT},
                   {'n', 152, 283, "50,000", TEXT},
                   {'n', 110, 301, "Clan vẫn còn có thể nhận tiền lãi", TEXT},
                   {'n', 110, 320, "nhập vào số tiền cần lấy ra.", TEXT},
                   {'b', 185, 255, "Own Clan", TEXT},
                   title}})},
        {5, {title}},
    };
    for (const Case& c : cases) {
        ClanNoticeBoard::state = c.state;
        // A copy, because the lines are reordered and recoloured. The partition has to be stable:
        // the clan's name and the title are both bold and must keep their order.
        std::vector<Line> expected = c.lines;
        // The normal font's lines come first in what was written.
        std::stable_partition(expected.begin(), expected.end(), [](const Line& l) { return l.font == 'n'; });
        for (Line& l : expected)
            l.colour = Handed(l.colour);
        const std::vector<Line> written = Written();
        // Stops at a different count, because the loop below reads both lists with the same index.
        ASSERT_EQ(written.size(), expected.size()) << c.state;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(written[i] == expected[i])
                << c.state << " line " << i << ": " << written[i].font << " " << written[i].x << ","
                << written[i].y << " \"" << written[i].text << "\" wanted " << expected[i].font << " "
                << expected[i].x << "," << expected[i].y << " \"" << expected[i].text << "\"";
    }
}

// Each row has four values but writes three: the first is the mark's number, which does not appear
// as text. Eleven rows therefore give 33 lines in the normal font. The row number is written again
// with each of the three, so the bold font has 33 as well.
TEST_F(NoticeBoardTextTest, TheRankingPageWritesEachRowOfFourValues) {
    ClanNoticeBoard::page = 2;
    // Eleven rows: the tenth's number stands further left, the eleventh is written like the others.
    for (int r = 0; r < 11; ++r)
        ClanNoticeBoard::listValues.insert(ClanNoticeBoard::listValues.end(),
                                           {std::to_string(500 + r), "Clan" + std::to_string(r + 1),
                                            std::to_string(1000 * (r + 1)),
                                            "2024-03-0" + std::to_string(r % 9 + 1)});
    const std::vector<Line> written = Written();
    std::vector<Line> normal, bold;
    for (const Line& l : written)
        (l.font == 'n' ? normal : bold).push_back(l);
    ASSERT_EQ(normal.size(), 33u);
    ASSERT_EQ(bold.size(), 33u) << "the row number beside each of the three written values";
    for (int r = 0; r < 11; ++r) {
        // Rows are 20 apart, so the first stands at 177 and the eleventh at 377.
        const int y = 177 + 20 * r;
        char figure[16];
        // The points were given as 1000 times the row's number, so the written form is that number
        // and ",000": row 11 gives 11,000.
        std::snprintf(figure, sizeof figure, "%d,000", r + 1);
        const Line row[3] = {{'n', 125, y, "Clan" + std::to_string(r + 1), Handed(WHITE)},
                             {'n', 235, y, figure, Handed(TEXT)},
                             {'n', 301, y, "2024-03-0" + std::to_string(r % 9 + 1), Handed(TEXT)}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(normal[3 * r + k] == row[k])
                << "row " << r + 1 << " value " << k + 2 << ": \"" << normal[3 * r + k].text << "\"";
            // Only the tenth row, r == 9, moves left to 82. The eleventh also has two digits but
            // stays at 86.
            const Line number{'b', r == 9 ? 82 : 86, y, std::to_string(r + 1), Handed(NAME)};
            EXPECT_TRUE(bold[3 * r + k] == number) << "row " << r + 1 << " number x " << bold[3 * r + k].x;
        }
    }
}

} // namespace
} // namespace clan_test

namespace clan_test {
namespace {

// The reward withdrawal over a field link to the scripted peer, with the message boxes.
class NoticeBoardRewardTest : public net_test::LinksTest {
  protected:
    testing_support::NoticeBoardGuard board_;
    ScopedBytes<decltype(AmountBoxes)> amounts_{AmountBoxes};
    ScopedBytes<decltype(ConfirmBoxes)> confirms_{ConfirmBoxes};
    ScopedBytes<decltype(MessageRows)> rows_{MessageRows};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState_{MessageBoxState};
    ScopedValue<int32_t> boxOpen_{MessageBoxWindow::boxOpen, 0};
    ScopedValue<int> mouseX_{MousePosX, -100}, mouseY_{MousePosY, -100};
    ScopedValue<smUNITINFO*> info_{PlayerInfo};
    // PlayStagePair keeps a pointer to this field, so it is a member and lives as long as the
    // test.
    sFIELD field{};

    // The base's set-up comes first, since the lines below use the player and the links. The
    // player then has to stand on a field with a connected server, or GetAreaConnection would give
    // nothing and no request could be sent.
    void SetUp() override {
        LinksTest::SetUp();
        testing_support::NoticeBoardGuard::Clear();
        ResetMessageBoxTables();
        PlayerInfo = &PlayerUnit->smCharInfo;
        // The starting gold, from which the payout is counted: 1000 and 3000 give 4000.
        PlayerInfo->money = 1000;
        ASSERT_NE(ConnectServerLinks(), nullptr);
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = 7;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    // The amount of the count-th reward request the peer took.
    int32_t Asked(int count) {
        EXPECT_TRUE(PeerTook(MSG_SIEGE_REQUEST, count));
        const std::vector<BYTE> m = LastTaken(MSG_SIEGE_REQUEST).bytes;
        int32_t v = -1;
        // Copied byte by byte, since the buffer need not be aligned for a 32-bit read.
        if (m.size() >= 16) std::memcpy(&v, m.data() + 12, 4);
        return v;
    }
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "ClanNoticeBoard"}};
    void ClickReward() { pointer.Click(223, 404); }
    // Gives the first open message row, or -1 when none is open.
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open) return i;
        return -1;
    }
};

// Goes through the whole exchange: a request for 0 asks for the reward, the answer opens the box,
// the confirmed amount is sent, and the payout changes the gold. After that it checks the two ways
// in which a box sends nothing.
TEST_F(NoticeBoardRewardTest, AConfirmedAmountGoesToTheServerAndThePayoutToTheGold) {
    ClanNoticeBoard::Open(62, 78, 319, 348, NoticeBoardButtons, NOTICE_BUTTONS);
    ClanNoticeBoard::page = 1;
    ClanNoticeBoard::state = 3;
    ClickReward();
    // In state 3 the board does not know the reward yet, so the first click asks with amount 0
    // instead of opening the box.
    EXPECT_EQ(Asked(1), 0) << "the reward money is asked for";
    // The answer with money: the amount box, state 6.
    OnSiegeMoneyAnswer(5000, 0);
    EXPECT_EQ(ClanNoticeBoard::state, 6);
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 5000);
    EXPECT_EQ(ClanNoticeBoard::withdrawOpen, 1);
    ASSERT_EQ(AmountBoxes[12].open, 1);
    // The limit comes from rewardMoney: 9000 is cut to 5000.
    EXPECT_EQ(ClampAmount(12, 9000, 0), 5000) << "no more than the reward";
    AmountBoxes[12].amount = 3000;
    MessageBoxWindow::OnAmountOk(12);
    EXPECT_EQ(Asked(2), 3000);
    EXPECT_EQ(ClanNoticeBoard::withdrawOpen, 0);
    // The payout: the gold, and the reward left.
    OnSiegeMoneyAnswer(2000, 3000);
    EXPECT_EQ(PlayerInfo->money, 4000);
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 2000);
    // In state 6 the button opens the box again; a cancelled box sends nothing.
    ClickReward();
    ASSERT_EQ(AmountBoxes[12].open, 1);
    EXPECT_EQ(ClanNoticeBoard::withdrawOpen, 1);
    AmountBoxes[12].amount = 0;
    MessageBoxWindow::OnAmountOk(12);
    EXPECT_EQ(ClanNoticeBoard::withdrawOpen, 0);
    // A confirmed amount with the board closed goes nowhere.
    ClickReward();
    // Closes the board while its box is still open. The box can still be confirmed, but the amount
    // is then dropped.
    ClanNoticeBoard::Close();
    AmountBoxes[12].amount = 100;
    MessageBoxWindow::OnAmountOk(12);
    EXPECT_EQ(ClanNoticeBoard::withdrawOpen, 0);
    // The two are the question with 0 and the 3000. Neither the cancelled box nor the one
    // confirmed over a closed board added a third.
    EXPECT_EQ(PeerCount(MSG_SIEGE_REQUEST), 2);
}

// Shows the three ways to a reward of 0. In state 3 the answer brings message 40 and the state
// stays. In state 4 it moves the board to state 1 without a message. In state 6 the click itself
// brings message 40. The amount box stays closed each time.
TEST_F(NoticeBoardRewardTest, NoRewardMoneyShowsItsMessage) {
    struct Case {
        const char* what;
        int state, reward, answer;
        int stateAfter, message;
    } const cases[] = {
        {"asked, none to take", 3, 0, 0, 3, 40},
        {"waiting, none to take", 4, 0, 0, 1, -1},
        {"taking, none left", 6, 0, -1, 6, 40},
    };
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        ClanNoticeBoard::Close();
        ClanNoticeBoard::Open(62, 78, 319, 348, NoticeBoardButtons, NOTICE_BUTTONS);
        ClanNoticeBoard::page = 1;
        ClanNoticeBoard::state = c.state;
        ClanNoticeBoard::rewardMoney = c.reward;
        // An answer of -1 in the table means that the server says nothing and the player clicks
        // the button instead.
        if (c.answer >= 0)
            OnSiegeMoneyAnswer(c.answer, 0);
        else
            ClickReward();
        EXPECT_EQ(ClanNoticeBoard::state, c.stateAfter) << c.what;
        // The row's index is compared, so -1 in the table asks for no open message at all.
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
        EXPECT_EQ(AmountBoxes[12].open, 0) << c.what;
    }
}

} // namespace
} // namespace clan_test
