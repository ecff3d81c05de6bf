// The login and character-selection screens run by the shell, headless: the intro skip, the login
// fields and their filter, the login thread against the scripted peer, the answers and time-outs,
// the game-server choice, and character selection into the game.
#include "shell_fixture.h"

#include "base/server_addresses.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_module.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "net/chat_log.h"
#include "net/connection_table.h"
#include "net/login_request.h"
#include "net/net_atomic.h"
#include "net/server_links.h"
#include "screens/screen_input.h"
#include "screens/settings_file.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/hand_over_guard.h"
#include "support/player_pointer.h"
#include "support/recording_font.h"
#include "support/scripted_peer.h"
#include "support/tcp_test_peers.h"
#include "units/unit.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

using namespace shell_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

namespace {

// Every global the start screens and the links change, put back after the test.
struct StartScreenGlobals {
    ScopedBytes<decltype(LoginAccount)> account{LoginAccount};
    testing_support::HandOverGuard handOver; // the character name among it
    ScopedBytes<decltype(ServerListRow)> serverRows{ServerListRow};
    ScopedValue<int> serverCount{ServerCount};
    ScopedBytes<decltype(ServerListProblem)> listProblem{ServerListProblem};
    ScopedValue<int> madeAccount{LoginMadeAccount};
    ScopedBytes<decltype(CharListRows)> charRows{CharListRows};
    ScopedValue<int> charCount{CharListCount};
    ScopedBytes<decltype(GameServerRows)> gameRows{GameServerRows};
    ScopedValue<int> gameCount{GameServerCount};
    ScopedValue<const void*> charReply{CharListReply}, serverReply{ServerListReply}, loginReply{LoginReply},
        selectReply{CharSelectReply};
    ScopedValue<int> status{LoginStatus}, dataPort{DataLinkPort}, doubleClick{CharSelectDoubleClick},
        left{LeftButtonHeld}, mouseX{MousePosX}, mouseY{MousePosY};
    ScopedValue<HWND> activeEdit{ActiveChatEdit}, notify{NotifyWindow};
    ScopedBytes<smCONFIG> config{smConfig};
    ScopedBytes<sSERVER_LINK_STATE> links{ServerLinks};
    ScopedValue<smCONNECTION*> data{lpConnData}, user{lpConnUser}, extend{lpConnExtend};
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    ScopedValue<int> keyPressed{KeyPressedSinceFrame, 0};
    ScopedValue<smUNIT*> player{PlayerUnit};
    // A link closed under the screen writes a chat line and stamps the disconnect.
    ScopedBytes<smCHAT_LOG_RING> chat{ChatLogRing};
    ScopedValue<int> chatShow{ChatShowCounter}, disconnectReason{DisconnectReason};
    ScopedValue<DWORD> disconnectTime{DisconnectTime};
    ~StartScreenGlobals() { ForgetRegFile(); }
};

class StartScreensTest : public ShellFixture {
  protected:
    StartScreenGlobals globals;
    smUNIT player{};
    std::unique_ptr<net_test::ScriptedPeer> peer;

    void SetUp() override {
        ShellFixture::SetUp();
        InitSinCosTables(); // the sky's weather turns points by the camera
        ForgetRegFile();
        PlayerUnit = &player;
        LoginStatus = -1;
        LoginReply = CharListReply = ServerListReply = CharSelectReply = nullptr;
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        LeftButtonHeld = CharSelectDoubleClick = 0;
        ActiveChatEdit = nullptr;
        lpConnData = lpConnUser = lpConnExtend = nullptr;
    }
    void TearDown() override {
        ShellFixture::TearDown(); // the screens go first: a login thread is waited for
        CloseAllServerLinks();
        peer.reset();
    }

    OpeningScreen& Opening() { return *lpOpeningScreen; }
    CharSelectScreen& Select() { return *lpCharSelectScreen; }

    void StartPeer() {
        peer = StartScriptedPeer();
        ASSERT_TRUE(peer->ok());
        std::snprintf(ServerListRow[0].name, sizeof ServerListRow[0].name, "Harbor");
        std::snprintf(ServerListRow[0].address, sizeof ServerListRow[0].address, "127.0.0.1");
        ServerListRow[0].port = peer->port();
        ServerCount = 1;
    }

    // Steps and pumps until pred holds, at most five seconds of real time.
    template <class Pred> bool StepUntil(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (pred()) return true;
            RunModeStep();
        }
        return pred();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            RunModeStep();
    }
    // The player's mouse over the start screens: a frame (the logic step, then the draw, where the
    // screens' buttons look at the mouse) after each message.
    testing_support::PlayerPointer pointer{[] {
        RunModeStep();
        DrawStartScreens();
    }};
    // A press and release of the left button at (x, y).
    void Click(int x, int y) {
        pointer.Click(x, y);
        DrawStartScreens(); // a button reports its click at the next look with the button up
    }
    // Past the intro to the login panel with the account field taken.
    void ToLoginPanel() {
        ASSERT_EQ(SetGameMode(1), 1);
        pointer.Click(1, 1); // the skip; then the fields take the edit control
        ASSERT_EQ(Opening().state, 2);
        ASSERT_EQ(ActiveChatEdit, ChatEdit);
    }
    void Type(const char* text) {
        SetWindowTextA(ChatEdit, text);
        DrawStartScreens();
    }
    void PressEnter() {
        plat::InjectInput(MainWindow, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        plat::InjectInput(MainWindow, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
        Pump();
    }
    // The login-server row's and game-server row's hit point (one row listed).
    POINT RowPoint() const {
        const OpeningScreen& s = *lpOpeningScreen;
        return {s.originX + 300, s.originY + 315 + (90 - 12) / 2 + 6};
    }
};

TEST_F(StartScreensTest, AClickDuringTheIntroShowsTheLoginPanelAtOnce) {
    ASSERT_EQ(SetGameMode(1), 1);
    EXPECT_EQ(Opening().state, 1);
    Step(10);
    EXPECT_EQ(Opening().panelAlpha, 0);
    pointer.MoveTo(400, 300);
    pointer.Press();
    EXPECT_EQ(Opening().state, 2);
    EXPECT_EQ(Opening().panelAlpha, 255);
    EXPECT_EQ(Opening().blackAlpha, 0);
    pointer.Release();
}

// A key tapped quickly goes down and up before the next frame looks at the key table: the tap
// still skips the intro. One tapped while no skip can happen is not kept for a later fade.
TEST_F(StartScreensTest, AKeyTappedBetweenTwoFramesSkipsTheIntro) {
    ASSERT_EQ(SetGameMode(1), 1);
    Step(10);
    ASSERT_EQ(Opening().panelAlpha, 0);
    plat::InjectInput(MainWindow, WM_KEYDOWN, VK_SPACE, 0x00390001);
    plat::InjectInput(MainWindow, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
    Pump();
    Step();
    EXPECT_EQ(KeyDownTable[VK_SPACE], 0) << "the tap's release was held back past the step";
    DrawStartScreens();
    EXPECT_EQ(Opening().state, 2);
    EXPECT_EQ(Opening().panelAlpha, 255);
    EXPECT_EQ(Opening().blackAlpha, 0);
    // On the panel (nothing to skip) a tap is looked at and forgotten.
    plat::InjectInput(MainWindow, WM_KEYDOWN, VK_SPACE, 0x00390001);
    plat::InjectInput(MainWindow, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
    Pump();
    DrawStartScreens();
    EXPECT_EQ(KeyPressedSinceFrame, 0);
}

// A message over the login-server list (a refused id or password among them) goes and leaves the
// list, the id and the password as they were; Back (the Exit button's place) leads to the panel,
// whose focused field takes the edit control again with its text.
TEST_F(StartScreensTest, AMessageOverTheServerListGoesAndLeavesTheList) {
    const int cases[] = {3, 2, 1, 5, 15};
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    pointer.Click(1, 1); // past the intro
    ASSERT_EQ(s.state, 2);
    for (const int message : cases) {
        SCOPED_TRACE(message);
        std::snprintf(LoginAccount, sizeof LoginAccount, "wren");
        std::snprintf(s.password, sizeof s.password, "wrongmoss");
        s.focusField = 1;
        s.state = s.shownState = 5;
        ActiveChatEdit = nullptr;
        s.errorMessage = message;
        s.errorSteps = 0;
        Step(250); // the message goes by itself
        ASSERT_EQ(s.errorMessage, 0);
        DrawStartScreens();
        EXPECT_EQ(s.state, 5);
        EXPECT_EQ(s.shownState, 5);
        EXPECT_STREQ(LoginAccount, "wren") << "the id is kept";
        EXPECT_STREQ(s.password, "wrongmoss");
        Click(s.originX + 294, s.originY + 425); // Back
        EXPECT_EQ(s.state, 2);
        EXPECT_EQ(s.focusField, 1);
        EXPECT_EQ(ActiveChatEdit, ChatEdit) << "the field takes the edit control again";
        char edit[64] = "";
        GetWindowTextA(ChatEdit, edit, sizeof edit);
        EXPECT_STREQ(edit, "wrongmoss");
    }
}

TEST_F(StartScreensTest, TheLoginFieldsFilterWhatIsTyped) {
    ToLoginPanel();
    struct Case {
        const char* typed;
        const char* account; // the account field afterwards
        int focus;           // the field focused afterwards
    } cases[] = {
        {"wren", "wren", 0},
        {"wren hollow", "wren", 0},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123", 0},
        {"moss\tpw", "moss", 1},
    };
    for (const Case& c : cases) {
        Opening().focusField = 0;
        Type(c.typed);
        EXPECT_STREQ(LoginAccount, c.account) << c.typed;
        EXPECT_EQ(Opening().focusField, c.focus) << c.typed;
    }
    // The tab empties the control for the other field: neither text is left in it.
    std::strcpy(Opening().password, "kept");
    Opening().focusField = 0;
    Type("fern\t");
    EXPECT_EQ(Opening().focusField, 1);
    EXPECT_STREQ(LoginAccount, "fern");
    char text[64];
    GetWindowTextA(ChatEdit, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// The login-server list has no row to click: the screen says why in a box, which stays until a
// press after its first half second; the press that closes it acts on nothing else.
TEST_F(StartScreensTest, AnEmptyServerListSaysWhyItIsEmpty) {
    ToLoginPanel();
    ServerCount = 0;
    std::snprintf(
        ServerListProblem, sizeof ServerListProblem,
        "no answer from the update host at http://127.0.0.1:9/Update/list.txt (connection refused)");
    OpeningScreen& s = Opening();
    Type("wren");
    PressEnter();
    Step(2);
    ASSERT_EQ(s.state, 5);
    EXPECT_NE(std::string(s.notice).find("update host at http://127.0.0.1:9/Update/list.txt"),
              std::string::npos)
        << s.notice;
    const POINT back{s.originX + 290, s.originY + 420};
    Click(back.x, back.y); // too soon: the notice stays, and the Back button is not pressed through it
    EXPECT_NE(s.notice[0], '\0');
    EXPECT_EQ(s.state, 5);
    Step(OpeningScreen::NOTICE_MIN_STEPS);
    Click(back.x, back.y);
    EXPECT_EQ(s.notice[0], '\0');
    EXPECT_EQ(s.state, 5) << "the press that closed the notice went to nothing else";
    Click(back.x, back.y);
    EXPECT_EQ(s.state, 2);
}

// A remembered account (even an empty one) becomes the account text and puts the caret in the
// password field; with none the caret starts in the account field.
TEST_F(StartScreensTest, ARememberedAccountPutsTheCaretInThePasswordField) {
    struct Case {
        const char* remembered; // null: no value
        int focus;
    } cases[] = {{"fennel", 1}, {"", 1}, {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered ? c.remembered : "(none)");
        ForgetRegFile();
        gameDir.dir().write(REG_FILE_NAME, "");
        if (c.remembered) WriteRegString(HKEY_LOCAL_MACHINE, LOGIN_SETTINGS_KEY, "Account", c.remembered);
        ASSERT_EQ(SetGameMode(1), 1);
        EXPECT_STREQ(LoginAccount, c.remembered ? c.remembered : "");
        EXPECT_EQ(Opening().focusField, c.focus);
        ASSERT_EQ(SetGameMode(0), 1);
    }
}

// Each login message is drawn in its balloon at y 300 and its own x, the long ones broken at 30
// columns; the waiting text shows while no message does, and the numbers without a text show none.
TEST_F(StartScreensTest, EachLoginMessageIsDrawnWithItsTextAtItsPlace) {
    struct Case {
        int message, waiting;
        const char* text; // null: nothing drawn
        int x, lineWidth;
    } cases[] = {
        {1, 0, "Không thể kết nối với máy chủ ", 295, 0},
        {2, 0, "     Vui lòng nhập lại ID    ", 295, 0},
        {3, 0, " Vui lòng nhập lại mật khẩu  ", 295, 0},
        {4, 0, "ID này đã bị khóa, kiểm tra ở Website", 205, 0},
        {5, 0, "  ID này hiện đang bị sử dụng  ", 295, 0},
        {6, 0, nullptr, 0, 0},
        {7, 0, "  Phiên bản không phù hợp   ", 295, 0},
        {8, 0, "      Máy chủ bị đầy        ", 295, 0},
        {9, 0, "    Mất kết nối với máy chủ     ", 275, 0},
        {10, 0, "   Thời gian cho phép đã hết  ", 295, 0},
        {11, 0, "   Thời gian cho phép đã hết  ", 295, 0},
        {12, 0, " Tài khoản chưa được kích hoạt ", 295, 0},
        {13, 0, "Máy chủ quá tải!!!, vui lòng thử lại sau.", 275, 0},
        {14, 0, " vui lòng thử lại sau... ", 295, 0},
        {15, 0, "Bạn đã nhập mật khẩu quá 3 lần, vui lòng xem ở web.", 285, 30},
        {16, 0, "Không có thể sử dụng kí tự đặc biệ trong mật khẩu.", 285, 30},
        {17, 0, "Độ tuổi nhỏ hơn 12 tuổi cho phép", 285, 30},
        {18, 0, "Kết nối bị từ chối", 285, 30},
        {19, 0, nullptr, 0, 0},
        {20, 0, nullptr, 0, 0},
        {21, 0, nullptr, 0, 0},
        {22, 0, nullptr, 0, 0},
        {23, 0, "Kết nối bị từ chối mãi mãi", 295, 0},
        {24, 0, "   Kết nối bị từ chối  ", 295, 0},
        {25, 0, "  Địa chỉ IP bị từ chối kết nối  ", 295, 0},
        {0, 1, "Kết nối đang được thiết lập....", 295, 0},
        {3, 1, " Vui lòng nhập lại mật khẩu  ", 295, 0}, // a message hides the waiting text
        {0, 0, nullptr, 0, 0},
    };
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    // Clear of the panel's own texts (the fields and the caret are drawn in state 2 only).
    s.state = s.shownState = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        s.errorMessage = c.message;
        s.waiting = c.waiting;
        testing_support::TextRecordingFont font;
        {
            ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
            s.Draw();
        }
        // The balloon's text starts 17 right and 16 down of its corner; its lines are 15 apart.
        const int top = s.baseY + 300 + 16;
        std::vector<testing_support::TextRecordingFont::Row> lines;
        for (const auto& row : font.rows)
            if (row.y >= top && row.y < top + 15 * 4 && row.x < s.baseX + 600) lines.push_back(row);
        if (!c.text) {
            EXPECT_TRUE(lines.empty()) << lines.front().text;
            continue;
        }
        ASSERT_FALSE(lines.empty());
        std::string drawn;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].x, s.baseX + c.x + 17);
            EXPECT_EQ(lines[i].y, top + 15 * int(i));
            EXPECT_EQ(lines[i].colour & 0xFFFFFFu, 0xFFFFFFu);
            // A blank that would start the next line is not drawn.
            drawn += (i > 0 && c.text[drawn.size()] == ' ' ? " " : "") + lines[i].text;
        }
        EXPECT_EQ(drawn, c.text);
        const int columns = TextColumns(c.text, int(std::strlen(c.text)));
        EXPECT_EQ(int(lines.size()), c.lineWidth ? (columns + c.lineWidth - 1) / c.lineWidth : 1);
    }
}

TEST_F(StartScreensTest, LoginAnswersBecomeMessagesAndEndTheWait) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    s.state = s.shownState = 5;
    // The last row is an answer too short to hold its result: the word after its end is not read.
    struct Case {
        int result, message, size = 16;
    } cases[] = {{0, 1},    {-1, 2},   {-2, 3},   {-3, 4},   {-4, 5},   {-5, 10},  {-6, 11},
                 {-8, 12},  {-12, 17}, {-13, 18}, {-16, 13}, {-17, 14}, {-18, 15}, {-19, 16},
                 {-23, 23}, {-24, 24}, {-25, 25}, {-7, 0},   {1, 0},    {-99, 0},  {-1, 0, 12}};
    for (const Case& c : cases) {
        int32_t reply[4] = {c.size, int32_t(MSG_LOGIN_RESULT), 0, c.result};
        s.errorMessage = 0;
        s.waiting = 1;
        LoginReply = reply;
        s.HandleWaiting();
        EXPECT_EQ(s.errorMessage, c.message) << c.result;
        EXPECT_EQ(s.waiting, 0) << c.result;
        EXPECT_EQ(LoginReply, nullptr);
        EXPECT_EQ(s.state, 5) << c.result; // an answer without a message stays on the list
    }
}

TEST_F(StartScreensTest, WaitingWithoutAnAnswerTimesOutAfterThreeThousandSteps) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    s.state = s.shownState = 5;
    s.waiting = 1;
    for (int i = 0; i < 2999; ++i)
        s.HandleWaiting();
    EXPECT_EQ(s.waiting, 1);
    EXPECT_EQ(s.errorMessage, 0);
    s.HandleWaiting();
    EXPECT_EQ(s.waiting, 0);
    EXPECT_EQ(s.errorMessage, 1);
}

// A login server that takes the connection and then says nothing: the wait ends at its time-out with
// message 1 and a log line naming the server; the link stays until the player goes Back or picks a
// row again.
TEST_F(StartScreensTest, ASilentLoginServerIsLoggedWhenTheWaitEnds) {
    testing_support::SilentTcpPeer server;
    StartSocketLayer();
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    std::snprintf(ServerListRow[0].address, sizeof ServerListRow[0].address, "127.0.0.1");
    ServerListRow[0].port = server.port();
    ServerCount = 1;
    ASSERT_EQ(UseLoginServerRow(0), 1);
    s.state = s.shownState = 5;
    ASSERT_EQ(s.StartLoginThread(), 1);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return s.loginThreadDone.load() == 1; }));
    ASSERT_TRUE(s.TakeLoginThreadResult());
    ASSERT_NE(lpConnData, nullptr);
    for (int i = 0; i < 2999; ++i)
        s.HandleWaiting();
    EXPECT_EQ(s.waiting, 1);
    EXPECT_NE(lpConnData, nullptr);
    s.HandleWaiting();
    EXPECT_EQ(s.errorMessage, 1);
    EXPECT_EQ(s.waiting, 0);
    EXPECT_NE(lpConnData, nullptr);
    const std::string log = gameDir.dir().read("error.log");
    EXPECT_NE(log.find("Login server 127.0.0.1:" + std::to_string(server.port()) + " gave no answer in 42 s"),
              std::string::npos)
        << log;
}

// A login server that hangs up without answering is waited for as a silent one: message 1 at the
// time-out, not before.
TEST_F(StartScreensTest, ALoginServerThatHangsUpIsWaitedForUntilTheTimeOut) {
    auto server = std::make_unique<testing_support::SilentTcpPeer>();
    StartSocketLayer();
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    std::snprintf(ServerListRow[0].address, sizeof ServerListRow[0].address, "127.0.0.1");
    ServerListRow[0].port = server->port();
    ServerCount = 1;
    ASSERT_EQ(UseLoginServerRow(0), 1);
    s.state = s.shownState = 5;
    ASSERT_EQ(s.StartLoginThread(), 1);
    ASSERT_TRUE(server->Accept());
    ASSERT_TRUE(PumpUntil([&] { return s.loginThreadDone.load() == 1; }));
    ASSERT_TRUE(s.TakeLoginThreadResult());
    s.HandleWaiting();
    EXPECT_EQ(s.waiting, 1);
    server.reset(); // the server closes its end
    ASSERT_TRUE(PumpUntil([&] { return lpConnData == nullptr; }));
    for (int i = 1; i < 2999; ++i)
        s.HandleWaiting();
    EXPECT_EQ(s.waiting, 1);
    EXPECT_EQ(s.errorMessage, 0);
    s.HandleWaiting();
    EXPECT_EQ(s.errorMessage, 1);
    EXPECT_EQ(s.waiting, 0);
}

// A login server that ends the link before it answers: it hangs up as soon as the request is out,
// it sends bytes that are no message, or it sends half a message and no more (the stream is closed
// after the message time-out). The wait goes on to its time-out and ends with message 1.
TEST_F(StartScreensTest, ALoginServerThatEndsTheLinkBeforeAnsweringIsWaitedForUntilTheTimeOut) {
    struct Case {
        const char* what;
        std::string bytes; // sent after the request arrived
        bool hangUp;       // the server then closes its end
        ULONGLONG waitMs;  // game time that passes before the link is gone
    } cases[] = {
        {"it hangs up", "", true, 0},
        {"it sends no message", std::string("\xFF\xFF\xFF\x7F\x01\x02\x03\x04", 8), false, 0},
        {"it sends half a message", std::string("\x40\x00\x00\x00\x23\x00\x47\x48\x00\x00", 10), false,
         static_cast<ULONGLONG>(MessageTimeoutMs) + 400},
    };
    StartSocketLayer();
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = std::make_unique<testing_support::SilentTcpPeer>();
        std::snprintf(ServerListRow[0].address, sizeof ServerListRow[0].address, "127.0.0.1");
        ServerListRow[0].port = server->port();
        ServerCount = 1;
        ASSERT_EQ(UseLoginServerRow(0), 1);
        s.state = s.shownState = 5;
        s.errorMessage = 0;
        ASSERT_EQ(s.StartLoginThread(), 1);
        ASSERT_TRUE(server->Accept());
        ASSERT_TRUE(PumpUntil([&] { return s.loginThreadDone.load() == 1; })) << "the request is out";
        if (!c.bytes.empty()) ASSERT_TRUE(server->Send(c.bytes));
        if (c.hangUp) server.reset();
        if (c.waitMs) {
            // The window's 200 ms timer, as the start-up sets it, looks at the half message while
            // the game time passes.
            ASSERT_TRUE(PumpUntil([] { return lpConnData && AtomicGet(lpConnData->partialMessage) != 0; }));
            SetTimer(MainWindow, 0, 200, nullptr);
            for (ULONGLONG t = 0; t < c.waitMs; t += 200) {
                Frame(200);
                Pump();
            }
            KillTimer(MainWindow, 0);
        }
        // Gone: cleared when the server closed it, or its stream ended by the client.
        ASSERT_TRUE(PumpUntil([] { return !lpConnData || AtomicGet(lpConnData->pendingReads) < 0; }))
            << "the link is gone";
        Step(70);
        EXPECT_EQ(s.waiting, 1) << "the wait ended before its time-out";
        EXPECT_EQ(s.errorMessage, 0);
        int steps = 70;
        while (s.waiting && steps < 3000) {
            s.HandleWaiting();
            ++steps;
        }
        EXPECT_EQ(s.waiting, 0);
        EXPECT_EQ(s.errorMessage, 1);
        CloseAllServerLinks();
        s.errorMessage = 0;
        s.errorSteps = 0;
    }
}

// Back on the login-server list waits while a login thread still runs: the thread may be connecting
// or sending on the Data link that Back would close under it. Once it is done, Back goes.
TEST_F(StartScreensTest, BackWaitsForALoginThreadThatStillRuns) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    pointer.Click(1, 1); // past the intro
    s.state = s.shownState = 5;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    // A thread that stands for a login still connecting: it ends when the test lets it.
    s.loginThread = CreateThread(
        nullptr, 0,
        [](void* event) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
            return 1;
        },
        release, 0, nullptr);
    ASSERT_NE(s.loginThread, nullptr);
    const POINT back{s.originX + 294, s.originY + 425};
    Click(back.x, back.y);
    EXPECT_EQ(s.state, 5) << "Back closed the links under a running login thread";
    SetEvent(release);
    WaitForSingleObject(s.loginThread, INFINITE);
    CloseHandle(s.loginThread);
    s.loginThread = nullptr;
    CloseHandle(release);
    Click(back.x, back.y);
    EXPECT_EQ(s.state, 2);
}

TEST_F(StartScreensTest, GreetingsRejectingTheClientShowTheirMessages) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    struct Case {
        int state, status, message, waiting;
    } cases[] = {{3, 1, 7, 0}, {3, 2, 8, 0}, {3, 0, 0, 0}, {2, 1, 7, 0},
                 {2, 2, 8, 0}, {5, 1, 7, 0}, {5, 0, 0, 1}};
    for (const Case& c : cases) {
        s.state = s.shownState = c.state;
        s.errorMessage = 0;
        s.waiting = 1;
        s.waitSteps = 0;
        LoginStatus = c.status;
        s.HandleWaiting();
        EXPECT_EQ(s.errorMessage, c.message) << c.state << " " << c.status;
        EXPECT_EQ(s.waiting, c.waiting) << c.state << " " << c.status;
    }
}

TEST_F(StartScreensTest, AMessageCannotBeDismissedBeforeItsTimeAndGoesByItself) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    s.errorMessage = 9;
    pointer.Press(); // a step of its own
    Step(157);
    EXPECT_EQ(s.errorMessage, 9);
    Step(2);
    EXPECT_EQ(s.errorMessage, 0); // the held button dismisses it from the 160th step
    s.errorMessage = 9;
    pointer.Release();
    Step(248);
    EXPECT_EQ(s.errorMessage, 9);
    Step();
    EXPECT_EQ(s.errorMessage, 0);
}

TEST_F(StartScreensTest, AFailedConnectShowsMessageOneAndAnotherLoginStartsNoSecondThread) {
    ASSERT_EQ(SetGameMode(1), 1);
    OpeningScreen& s = Opening();
    smConfig.dataServerAddr[0] = 0; // no Data host
    s.state = s.shownState = 5;
    ASSERT_EQ(s.StartLoginThread(), 1);
    EXPECT_EQ(s.StartLoginThread(), 0); // one runs already
    ASSERT_TRUE(PumpUntil([&] { return s.loginThreadDone.load() == 1; }));
    Step();
    EXPECT_EQ(s.errorMessage, 1);
    EXPECT_EQ(s.waiting, 0);
    EXPECT_EQ(s.loginThread, nullptr);
}

// A page that is no web address is not handed on; the game says so and stays (a mend: the quit
// request went whatever became of the page).
TEST_F(StartScreensTest, TheNewButtonOpensOnlyAWebAddress) {
    ToLoginPanel();
    ScopedBytes<decltype(NewAccountPage)> page{NewAccountPage};
    std::snprintf(NewAccountPage, sizeof NewAccountPage, "file:///etc/passwd");
    Click(Opening().originX + 290, Opening().originY + 420);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_NE(std::string(Opening().notice).find("file:///etc/passwd is no web address"), std::string::npos)
        << Opening().notice;
}

TEST_F(StartScreensTest, ExitFadesOutAndAPressDuringTheFadeMakesTheScreenBlackAtOnce) {
    ToLoginPanel();
    OpeningScreen& s = Opening();
    Click(s.originX + 360, s.originY + 420); // Exit
    ASSERT_EQ(s.exitRequested, 1);
    ASSERT_EQ(s.fadeDirection, 1);
    const int black = s.blackAlpha, volume = s.musicVolume;
    Step(10);
    EXPECT_EQ(s.blackAlpha, black + 30);
    EXPECT_EQ(s.musicVolume, volume - 20);
    EXPECT_EQ(QuitRequested, 0);
    Click(1, 1);
    EXPECT_EQ(s.blackAlpha, 255);
    EXPECT_EQ(s.musicVolume, 0);
    EXPECT_EQ(s.logoAlpha, 0);
    EXPECT_EQ(QuitRequested, 1);
}

// Character selection on its own: the screen as the opening leaves it, the fade-in done.
class CharSelectTest : public StartScreensTest {
  protected:
    void SetUp() override {
        StartScreensTest::SetUp();
        CharListCount = 2;
        std::memset(CharListRows, 0, sizeof CharListRows);
        std::strcpy(CharListRows[0].name, "Brindle");
        std::strcpy(CharListRows[1].name, "Tamsin");
        ASSERT_EQ(SetGameMode(1), 1);
        StartScreenState = 2;
        Select().Init();
        Select().blackAlpha = 0;
        Select().blackReached = Select().fadeDirection = 0;
    }
};

// Once the clan checks are done, a cached record gives its clan to the character of its name
// (in any case), and its mark when it holds one; later records change nothing.
TEST_F(CharSelectTest, CachedClanRecordsGiveTheirClansToTheCharactersOfTheirNames) {
    // The mark's address only (never drawn or released here).
    alignas(16) unsigned char markStandIn[64] = {};
    ScopedValue<IDirect3DTexture9*> mark{charClanCache[1].markImage16};
    clanServiceEnabled = 1;
    charCheckDone = charCheckCount;
    std::strcpy(charClanCache[1].ChaName, "BRINDLE");
    std::strcpy(charClanCache[1].name, "Oakheart");
    charClanCache[1].markImage16 = reinterpret_cast<IDirect3DTexture9*>(markStandIn);
    std::strcpy(charClanCache[3].ChaName, "Tamsin");
    std::strcpy(charClanCache[3].name, "Reedfolk");
    Step();
    struct Case {
        const char* clan;
        int mark;
    } cases[] = {{"Oakheart", 2}, {"Reedfolk", 0}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CharListRows[i].hasClan, 1) << i;
        EXPECT_STREQ(CharListRows[i].clanName, cases[i].clan) << i;
        EXPECT_EQ(CharListRows[i].clanMark, cases[i].mark) << i;
    }
    std::strcpy(charClanCache[3].name, "Latecomer");
    Step();
    EXPECT_STREQ(CharListRows[1].clanName, "Reedfolk");
}

TEST_F(CharSelectTest, TheCameraMovesToTheNextPageAndSnapsThere) {
    CharSelectScreen& cs = Select();
    cs.targetPage = 1;
    int steps = 0;
    while (cs.page != 1 && steps < 1000) {
        Step();
        ++steps;
        EXPECT_GE(cs.cameraDistance, 76800);
    }
    EXPECT_EQ(cs.page, 1);
    EXPECT_EQ(cs.cameraDistance, 94720);
    EXPECT_EQ(cs.cameraSpeed, 1000);
    cs.targetPage = 0; // back
    for (steps = 0; cs.page != 0 && steps < 1000; ++steps)
        Step();
    EXPECT_EQ(cs.page, 0);
    EXPECT_EQ(cs.cameraDistance, 76800);
}

TEST_F(CharSelectTest, ANoticeClosesOnAPressOrAKey) {
    CharSelectScreen& cs = Select();
    const struct {
        const char* what;
        int notice;
        bool press, key;
        int left, focus;
    } cases[] = {
        {"a key", 20, false, true, 0, 0},
        {"a key gives the name field back", 10, false, true, 0, 1},
        {"a press", 20, true, false, 0, 0},
        {"neither", 20, false, false, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        cs.notice = c.notice;
        cs.nameFocusWanted = 0;
        if (c.key) KeyDownTable['A'] = 1;
        pointer.SetStep([&cs] { cs.Draw(); });
        c.press ? pointer.Press() : pointer.Step();
        EXPECT_EQ(cs.notice, c.left);
        EXPECT_EQ(cs.nameFocusWanted, c.focus);
        if (c.press) {
            pointer.SetStep({});
            pointer.Release();
        }
    }
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
}

// The New-character image pulses between 100 and 255; from its start at 50 it rises gradually.
// A freshly opened screen's New-character pulse starts at fifty, rising.
TEST_F(CharSelectTest, TheNewCharacterPulseStartsAtFiftyRising) {
    CharSelectScreen& cs = Select();
    ASSERT_EQ(cs.page, 0);
    cs.Main();
    EXPECT_FLOAT_EQ(cs.pulseAlpha, 51.25f);
}

TEST_F(CharSelectTest, TheNewCharacterPulseRisesFromFiftyAndTurnsAtItsEnds) {
    CharSelectScreen& cs = Select();
    ASSERT_EQ(cs.page, 0);
    cs.pulseAlpha = 50.0f;
    cs.pulseRising = 1;
    cs.Main();
    EXPECT_FLOAT_EQ(cs.pulseAlpha, 51.25f);
    float highest = 0, lowest = 255;
    for (int i = 0; i < 600; ++i) {
        cs.Main();
        if (i > 200) {
            highest = std::max(highest, cs.pulseAlpha);
            lowest = std::min(lowest, cs.pulseAlpha);
        }
    }
    EXPECT_FLOAT_EQ(highest, 255.0f);
    EXPECT_FLOAT_EQ(lowest, 100.0f);
}

// The camera bobs 4 units a step: up for the first 80 steps of its 160, then down again.
TEST_F(CharSelectTest, TheCameraBobsUpEightyStepsAndDownEighty) {
    CharSelectScreen& cs = Select();
    ASSERT_EQ(cs.cameraOffsetY, 4096);
    const struct {
        int steps, offset;
    } cases[] = {{1, 4100}, {80, 4416}, {81, 4412}, {160, 4096}, {240, 4416}, {320, 4096}};
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.steps; ++done)
            cs.Main();
        EXPECT_EQ(cs.cameraOffsetY, c.offset) << "after " << c.steps << " steps";
    }
}

// A fade moves the black 8 a step out and 6 a step in, and the music 10 a step with it, except
// while the loading image shows; a key ends it at once.
TEST_F(CharSelectTest, AFadeStepsTheBlackAndTheMusicAndAKeyEndsIt) {
    CharSelectScreen& cs = Select();
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    const struct {
        const char* what;
        int page, fromBlack, key, steps;
        int alpha, volume, black;
    } cases[] = {
        {"out, one step", 0, 0, 0, 1, 8, 340, 0},
        {"out, black after 32 steps", 0, 0, 0, 32, 255, 0, 1},
        {"in, one step", 0, 1, 0, 1, 249, 10, 1},
        {"in, clear after 43 steps", 0, 1, 0, 43, 0, 350, 0},
        {"out on the loading page keeps the music", 5, 0, 0, 1, 8, 350, 0},
        {"in on the loading page keeps the music", 6, 1, 0, 1, 249, 0, 1},
        {"a key ends a fade-in", 0, 1, 1, 1, 0, 350, 0},
        {"a key ends a fade-out", 0, 0, 1, 1, 255, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        cs.page = cs.targetPage = c.page;
        cs.blackReached = cs.fadeDirection = c.fromBlack;
        cs.StartFade();
        if (c.key) KeyDownTable['A'] = 1;
        for (int i = 0; i < c.steps; ++i)
            cs.StepFade();
        EXPECT_EQ(cs.blackAlpha, c.alpha);
        EXPECT_EQ(cs.musicVolume, c.volume);
        EXPECT_EQ(cs.blackReached, c.black);
    }
}

TEST_F(CharSelectTest, TheNameFieldKeepsLettersAndDigitsOnly) {
    CharSelectScreen& cs = Select();
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {{"Wren42", "Wren42"},
                 {"Wren Hollow", "Wren"},
                 {"Ti\xC3\xAAn", "Ti"},
                 {"a_b", "a"},
                 {"abcdefghijklmnopq", "abcdefghijklmno"},
                 {"", ""}};
    for (const Case& c : cases) {
        SetWindowTextA(ChatEdit, c.typed);
        cs.FilterName();
        EXPECT_STREQ(cs.newName, c.name) << c.typed;
    }
    // Pasting puts the control back to the name.
    KeyDownTable[VK_CONTROL] = KeyDownTable['V'] = 1;
    SetWindowTextA(ChatEdit, "pasted");
    cs.FilterName();
    char text[32];
    GetWindowTextA(ChatEdit, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(CharSelectTest, AnEmptyNameGivesANoticeAndANamedOneTheConfirmBox) {
    CharSelectScreen& cs = Select();
    cs.newName[0] = 0;
    cs.AskCreate();
    EXPECT_EQ(cs.notice, 10);
    EXPECT_EQ(cs.confirmBox.shown, 0);
    std::strcpy(cs.newName, "Wren");
    cs.notice = 0;
    cs.AskCreate();
    EXPECT_EQ(cs.confirmMode, 3);
    EXPECT_EQ(cs.confirmBox.shown, 1);
}

// A new character made and its loading page faded in: the game start gets the body of its tribe and
// class, the head of its face, its job and the class's starting values (job first); every class and
// face of both tribes.
TEST_F(CharSelectTest, ANewCharacterIsHandedOverWithItsClassRowAndFace) {
    struct Case {
        int tribe, slot, face;
        const char* body;
        const char* head;
        int values[6];
    } cases[] = {
        {0, 0, 0, "char\\tmABCD\\a001.ini", "char\\tmABCD\\tmh-a01.inf", {2, 24, 8, 25, 18, 24}},
        {0, 0, 1, "char\\tmABCD\\a001.ini", "char\\tmABCD\\tmh-a02.inf", {2, 24, 8, 25, 18, 24}},
        {0, 0, 2, "char\\tmABCD\\a001.ini", "char\\tmABCD\\tmh-a03.inf", {2, 24, 8, 25, 18, 24}},
        {0, 1, 0, "char\\tmABCD\\b001.ini", "char\\tmABCD\\tmh-b01.inf", {1, 28, 6, 21, 17, 27}},
        {0, 1, 1, "char\\tmABCD\\b001.ini", "char\\tmABCD\\tmh-b02.inf", {1, 28, 6, 21, 17, 27}},
        {0, 1, 2, "char\\tmABCD\\b001.ini", "char\\tmABCD\\tmh-b03.inf", {1, 28, 6, 21, 17, 27}},
        {0, 2, 0, "char\\tmABCD\\c001.ini", "char\\tmABCD\\tmh-c01.inf", {4, 26, 9, 20, 19, 25}},
        {0, 2, 1, "char\\tmABCD\\c001.ini", "char\\tmABCD\\tmh-c02.inf", {4, 26, 9, 20, 19, 25}},
        {0, 2, 2, "char\\tmABCD\\c001.ini", "char\\tmABCD\\tmh-c03.inf", {4, 26, 9, 20, 19, 25}},
        {0, 3, 0, "char\\tmABCD\\d001.ini", "char\\tmABCD\\tfh-D01.inf", {3, 17, 11, 21, 27, 23}},
        {0, 3, 1, "char\\tmABCD\\d001.ini", "char\\tmABCD\\tfh-d02.inf", {3, 17, 11, 21, 27, 23}},
        {0, 3, 2, "char\\tmABCD\\d001.ini", "char\\tmABCD\\tfh-d03.inf", {3, 17, 11, 21, 27, 23}},
        {0, 4, 0, "char\\tmABCD\\e001.ini", "char\\tmABCD\\tfh-e01.inf", {9, 25, 10, 22, 20, 22}},
        {0, 4, 1, "char\\tmABCD\\e001.ini", "char\\tmABCD\\tfh-e02.inf", {9, 25, 10, 22, 20, 22}},
        {0, 4, 2, "char\\tmABCD\\e001.ini", "char\\tmABCD\\tfh-e03.inf", {9, 25, 10, 22, 20, 22}},
        {0, 5, 0, "char\\tmABCD\\F001.ini", "char\\tmABCD\\tfh-f01.inf", {11, 26, 9, 20, 20, 24}},
        {0, 5, 1, "char\\tmABCD\\F001.ini", "char\\tmABCD\\tfh-f02.inf", {11, 26, 9, 20, 20, 24}},
        {0, 5, 2, "char\\tmABCD\\F001.ini", "char\\tmABCD\\tfh-f03.inf", {11, 26, 9, 20, 20, 24}},
        {1, 0, 0, "char\\tmABCD\\ma001.ini", "char\\tmABCD\\Mmh-A01.inf", {6, 26, 13, 17, 19, 24}},
        {1, 0, 1, "char\\tmABCD\\ma001.ini", "char\\tmABCD\\Mmh-A02.inf", {6, 26, 13, 17, 19, 24}},
        {1, 0, 2, "char\\tmABCD\\ma001.ini", "char\\tmABCD\\Mmh-A03.inf", {6, 26, 13, 17, 19, 24}},
        {1, 1, 0, "char\\tmABCD\\mb001.ini", "char\\tmABCD\\Mfh-B01.inf", {5, 23, 15, 19, 19, 23}},
        {1, 1, 1, "char\\tmABCD\\mb001.ini", "char\\tmABCD\\Mfh-B02.inf", {5, 23, 15, 19, 19, 23}},
        {1, 1, 2, "char\\tmABCD\\mb001.ini", "char\\tmABCD\\Mfh-B03.inf", {5, 23, 15, 19, 19, 23}},
        {1, 2, 0, "char\\tmABCD\\mc001.ini", "char\\tmABCD\\Mfh-C01.inf", {8, 15, 28, 21, 15, 20}},
        {1, 2, 1, "char\\tmABCD\\mc001.ini", "char\\tmABCD\\Mfh-C02.inf", {8, 15, 28, 21, 15, 20}},
        {1, 2, 2, "char\\tmABCD\\mc001.ini", "char\\tmABCD\\Mfh-C03.inf", {8, 15, 28, 21, 15, 20}},
        {1, 3, 0, "char\\tmABCD\\md001.ini", "char\\tmABCD\\Mmh-D01.inf", {7, 16, 29, 19, 14, 21}},
        {1, 3, 1, "char\\tmABCD\\md001.ini", "char\\tmABCD\\Mmh-D02.inf", {7, 16, 29, 19, 14, 21}},
        {1, 3, 2, "char\\tmABCD\\md001.ini", "char\\tmABCD\\Mmh-D03.inf", {7, 16, 29, 19, 14, 21}},
        {1, 4, 0, "char\\tmABCD\\me001.ini", "char\\tmABCD\\Mmh-E01.inf", {10, 15, 27, 20, 15, 22}},
        {1, 4, 1, "char\\tmABCD\\me001.ini", "char\\tmABCD\\Mmh-E02.inf", {10, 15, 27, 20, 15, 22}},
        {1, 4, 2, "char\\tmABCD\\me001.ini", "char\\tmABCD\\Mmh-E03.inf", {10, 15, 27, 20, 15, 22}},
    };
    CharSelectScreen& cs = Select();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        std::memset(HandOverBodyFile, 0, sizeof HandOverBodyFile);
        std::memset(HandOverHeadFile, 0, sizeof HandOverHeadFile);
        std::memset(HandOverNewValues, 0, sizeof HandOverNewValues);
        cs.tribe = c.tribe;
        cs.chosenClass = c.slot;
        cs.chosenFace = c.face;
        cs.confirmMode = 4;
        cs.page = cs.targetPage = 6;
        cs.blackReached = cs.fadeDirection = 0; // the loading page has faded in
        ASSERT_EQ(cs.Main(), 3);
        EXPECT_STREQ(HandOverBodyFile, c.body);
        EXPECT_STREQ(HandOverHeadFile, c.head);
        EXPECT_EQ(HandOverJob, c.values[0]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(HandOverNewValues[i], c.values[i]) << i;
        EXPECT_EQ(cs.confirmMode, 0);
    }
}

TEST_F(CharSelectTest, TheCreateAnswerDecidesBetweenEnteringAndANotice) {
    CharSelectScreen& cs = Select();
    // The size field decides whether offset 12 is part of the reply: a short reply in a buffer
    // that still holds an earlier success behind it is a refusal.
    struct Case {
        int32_t size, result;
        int targetPage, notice;
        const char* name;
    } cases[] = {{16, 1, 5, 0, "Wren"}, {16, 0, 0, 30, ""}, {16, -1, 0, 30, ""},
                 {8, 1, 0, 30, ""},     {12, 1, 0, 30, ""}, {20, 1, 5, 0, "Wren"}};
    for (const Case& c : cases) {
        std::strcpy(cs.newName, "Wren");
        cs.targetPage = cs.page = 0;
        cs.notice = 0;
        cs.confirmMode = 4;
        int32_t reply[5] = {c.size, int32_t(MSG_CHAR_ANSWER), 0, c.result, 0};
        CharSelectReply = reply;
        cs.OnMessageBox();
        EXPECT_EQ(cs.targetPage, c.targetPage) << c.size << " " << c.result;
        EXPECT_EQ(cs.notice, c.notice) << c.size << " " << c.result;
        EXPECT_STREQ(cs.newName, c.name) << c.size << " " << c.result;
        EXPECT_EQ(CharSelectReply, nullptr);
    }
}

// Each notice and each confirm question is drawn at the place its box width gives, in its colour;
// the confirm box is laid out by the question's length in characters (as the game's code page counts
// them), and its buttons sit under it.
TEST_F(CharSelectTest, EachNoticeAndQuestionIsDrawnInItsBoxAtItsPlace) {
    struct Case {
        int notice, confirm;
        const char* text;
        D3DCOLOR rgb;
        int x, y; // of the text, in an 800 x 600 window
        int okX;  // of the confirm box's OK button (Cancel 74 to its right), 40 below the box's top
    } cases[] = {
        {10, 0, "Hãy điền tên nhân vật", 0xFFFFFF, 317, 416, 0},
        {20, 0, "Vượt quá giới hạn số nhân vật cho phép.", 0xFFFFFF, 289, 416, 0},
        {30, 0, "Tên nhân vật đã tồn tại", 0xFFFFFF, 289, 416, 0},
        {40, 0, "  Chọn một nhân vật   ", 0xFFFFFF, 317, 416, 0},
        {50, 0, "    Chọn một bộ lạc     ", 0xFFFFFF, 317, 416, 0},
        {60, 0, "    Chọn một class     ", 0xFFFFFF, 317, 416, 0},
        {80, 0, "    Chọn khuôn mặt     ", 0xFFFFFF, 317, 416, 0},
        {90, 0, "Không thể xóa nhân vật là chủ một clan", 0xFFFFFF, 289, 416, 0},
        {100, 0, "Không thể xác định thông tin clan", 0xFFFFFF, 289, 416, 0},
        {0, 1, "Bạn có muốn xóa?", 0xFF0000, 324, 422, 317},
        {0, 2, "Tiếp tục với nhân vật này?", 0xFFFFFF, 300, 422, 317},
        {0, 3, "Đồng ý tạo nhân vật này?", 0xFFFFFF, 278, 422, 295},
    };
    CharSelectScreen& cs = Select();
    ASSERT_EQ(WinSizeX, 800);
    ASSERT_EQ(WinSizeY, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cs.notice = c.notice;
        cs.confirmMode = c.confirm;
        cs.confirmBox.shown = c.confirm ? 1 : 0;
        testing_support::TextRecordingFont font;
        {
            ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
            cs.DrawNotice();
        }
        ASSERT_EQ(font.rows.size(), 1u);
        const auto& row = font.rows[0];
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.colour & 0xFFFFFFu, c.rgb);
        EXPECT_EQ(row.x, c.x);
        EXPECT_EQ(row.y, c.y);
        if (!c.confirm) continue;
        EXPECT_EQ(cs.confirmBox.ok.x, c.okX);
        EXPECT_EQ(cs.confirmBox.cancel.x, c.okX + 74);
        EXPECT_EQ(cs.confirmBox.ok.y, 440);
    }
}

TEST_F(CharSelectTest, ANoticeClosesOnAClickOrAKeyAndOtherwiseAfterItsTime) {
    CharSelectScreen& cs = Select();
    struct Case {
        const char* name;
        bool click, key;
        int notice; // after one frame
    } cases[] = {{"nothing", false, false, 40}, {"a click", true, false, 0}, {"a key", false, true, 0}};
    for (const Case& c : cases) {
        cs.OpenNotice(40);
        KeyDownTable['Q'] = c.key ? 1 : 0;
        pointer.SetStep(DrawStartScreens);
        c.click ? pointer.Press() : pointer.Step();
        KeyDownTable['Q'] = 0;
        EXPECT_EQ(cs.notice, c.notice) << c.name;
        if (c.click) {
            pointer.SetStep({});
            pointer.Release();
        }
    }
    cs.OpenNotice(40);
    Step(101);
    EXPECT_EQ(cs.notice, 0) << "gone by itself";
}

TEST_F(CharSelectTest, GoingBackToLoginKeepsThePageUntilTheScreenIsBlack) {
    CharSelectScreen& cs = Select();
    cs.targetPage = 7;
    cs.StartFade();
    EXPECT_EQ(cs.Main(), 1);
    EXPECT_EQ(cs.page, 0) << "7 is only a target";
    cs.blackReached = cs.fadeDirection = 1; // the fade-out has finished
    EXPECT_EQ(cs.Main(), 2);
    EXPECT_EQ(cs.page, 0);
}

TEST_F(CharSelectTest, DeletingFreesTheSlotAndTheOtherCharacterCanStillGo) {
    CharSelectScreen& cs = Select();
    ASSERT_EQ(cs.characterCount, 2);
    for (int slot : {0, 1}) {
        cs.selected = slot;
        cs.confirmMode = 1;
        cs.confirmBox.shown = 1;
        KeyDownTable[VK_RETURN] = 1; // Enter does not answer the delete box
        cs.OnMessageBox();
        EXPECT_EQ(cs.confirmBox.shown, 1);
        KeyDownTable[VK_RETURN] = 0;
        cs.confirmBox.ok.x = cs.confirmBox.ok.y = 0;
        cs.confirmBox.ok.SetHitRange(0, 0, 64, 32);
        pointer.SetStep([&cs] { cs.OnMessageBox(); });
        pointer.Click(10, 10);
        pointer.Step();
        EXPECT_EQ(cs.characters[slot].inUse, 0) << slot;
        EXPECT_EQ(cs.selected, -1) << slot;
    }
    EXPECT_EQ(cs.characterCount, 0);
}

// A clan service that cannot tell whether the character may go keeps it: a notice, and no request.
TEST_F(CharSelectTest, AnUndeterminedClanKeepsTheCharacter) {
    CharSelectScreen& cs = Select();
    clanServiceEnabled = 1;
    clanHostMissing = 1; // the running check can never end
    StartCharacterClanCheck(LoginAccount, "Brindle", "Harbor");
    cs.selected = 0;
    cs.confirmMode = 1;
    cs.confirmBox.shown = 1;
    cs.confirmBox.ok.x = cs.confirmBox.ok.y = 0;
    cs.confirmBox.ok.SetHitRange(0, 0, 64, 32);
    pointer.SetStep([&cs] { cs.OnMessageBox(); });
    pointer.Click(10, 10);
    pointer.Step();
    EXPECT_EQ(cs.notice, 100);
    EXPECT_EQ(cs.characters[0].inUse, 1);
    EXPECT_EQ(cs.characterCount, 2);
    EXPECT_EQ(cs.selected, 0);
    EXPECT_EQ(cs.confirmMode, 0);
}

// The whole opening against the scripted peer: login, the two lists, the game server, the
// character, and the game.
TEST_F(StartScreensTest, LoginAndCharacterSelectionLeadIntoTheGame) {
    StartPeer();
    ToLoginPanel();
    Type("wren");
    Type("wren\t");
    Type("secret");
    EXPECT_STREQ(Opening().password, "secret");
    PressEnter();
    Step();
    ASSERT_EQ(Opening().state, 5);
    char text[64];
    GetWindowTextA(ChatEdit, text, sizeof text);
    EXPECT_STREQ(text, ""); // the control forgot the password

    const POINT row = RowPoint();
    Click(row.x, row.y);
    ASSERT_TRUE(PumpUntil([&] { return CharListReply && ServerListReply && LoginStatus == 0; }));
    ASSERT_TRUE(StepUntil([&] { return Opening().state == 3; }))
        << "message " << Opening().errorMessage << " waiting " << Opening().waiting << " status "
        << LoginStatus << " lists " << (CharListReply != nullptr) << (ServerListReply != nullptr) << " data "
        << (lpConnData != nullptr);
    ASSERT_TRUE(peer->WaitForCode(MSG_LOGIN_REQUEST));
    const net_test::PeerMessage request = peer->Received().back();
    EXPECT_STREQ(reinterpret_cast<const char*>(request.bytes.data() + 20), "wren");
    EXPECT_STREQ(reinterpret_cast<const char*>(request.bytes.data() + 52), "secret");
    // Kept while the screen may send it again (a row clicked again after a refusal).
    EXPECT_EQ(std::string(Opening().password), "secret");
    EXPECT_EQ(GameServerCount, 1);
    EXPECT_EQ(CharListCount, 1);

    Click(row.x, row.y);
    ASSERT_TRUE(StepUntil([&] { return Opening().shownState == 4; }));
    // Back during the fade-out after the acceptance is not taken (a mend: it left the screen black
    // with no way on); the press only ends the fade at once.
    Click(Opening().originX + 290, Opening().originY + 420);
    EXPECT_EQ(Opening().state, 3);
    ASSERT_TRUE(StepUntil([&] { return StartScreenState == 2; }));
    EXPECT_EQ(std::string(Opening().password), ""); // wiped once the login was taken
    ForgetRegFile();
    EXPECT_STREQ(FindRegFileValue("Account")->value, "wren");

    // Character selection: the sample character, confirmed with Enter.
    CharSelectScreen& cs = Select();
    EXPECT_EQ(cs.characterCount, 1);
    ASSERT_TRUE(StepUntil([&] {
        DrawStartScreens();
        return cs.blackReached == 0 && cs.fadeDirection == 0;
    }));
    cs.selected = 0;
    const POINT select{cs.centreX - 120 + 40, WinSizeY - 40 + 16};
    Click(select.x, select.y);
    ASSERT_EQ(cs.confirmMode, 2);
    ASSERT_EQ(cs.confirmBox.shown, 1);
    KeyDownTable[VK_RETURN] = 1;
    DrawStartScreens();
    KeyDownTable[VK_RETURN] = 0;
    EXPECT_EQ(cs.targetPage, 5);
    ASSERT_TRUE(StepUntil([&] {
        DrawStartScreens();
        return StartScreenReady == 1;
    }));
    EXPECT_STREQ(szCharName, "Brindle");
    DrawStartScreens();
    Step();
    EXPECT_EQ(GameMode, 2);
}

} // namespace
