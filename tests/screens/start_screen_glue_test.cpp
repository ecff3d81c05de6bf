/*
 * Drives the start screens' glue through global state: hand-built list replies go into
 * RecvStartScreenMessage, and the tests then read the row tables, the counts and the reply
 * pointers it leaves. A message can claim a count or size that its bytes do not bear out, which is
 * how the refusals are reached. Further tests cover the layout after a resize, the party notice,
 * the mouse test for side windows and two text helpers. The last group draws on a test device
 * under a hand-driven clock, then reads back the capture files or the back buffer. Since nearly
 * everything checked is a global, the tests set what they depend on first, and many hold guards on
 * it.
 */
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "engine/d3d_device.h"
#include "engine/device_fixture.h"
#include "engine/draw_2d.h"
#include "engine/image_files.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/quest_services.h"
#include "messages/chat_input.h"
#include "platform/image/image_decode.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A start-screen list reply: header, 32-byte name, count, then `entries` entries of entrySize
// bytes; the size field covers exactly what is built.
class ListMessage {
  public:
    // The claimed count is independent of the number of entries built, so a test can make the two
    // disagree. Character and server lists share this layout, with the name placed at the same
    // offset for both. A name of 32 bytes or more fills its field and gets no terminator.
    ListMessage(uint32_t code, const char* name, int32_t count, int entries, int entrySize)
        : entrySize_(entrySize), bytes_(START_LIST_HEADER_SIZE + size_t(entries) * entrySize, 0) {
        Put32(0, int32_t(bytes_.size()));
        Put32(4, int32_t(code));
        std::memcpy(&bytes_[offsetof(sCHAR_LIST, account)], name, std::min<size_t>(std::strlen(name), 32));
        Put32(offsetof(sCHAR_LIST, count), count);
    }
    // The copy works at any offset, aligned or not; at + 4 must stay within the bytes built.
    void Put32(size_t at, int32_t v) { std::memcpy(&bytes_[at], &v, 4); }
    // Bytes of an entry field, copied as given (no terminator added).
    void PutBytes(int entry, int at, const std::string& s) {
        // Field widths are not checked here: a text longer than its field would run into the next
        // one.
        std::memcpy(&bytes_[Entry(entry) + at], s.data(), s.size());
    }
    void PutInt(int entry, int at, int32_t v) { Put32(Entry(entry) + at, v); }
    // Changes what the header claims and leaves the buffer as long as it was.
    void SetSize(int32_t size) { Put32(0, size); }
    const void* data() const { return bytes_.data(); }

  private:
    // Entries follow the header back to back, so entry 1 starts entrySize_ bytes after
    // START_LIST_HEADER_SIZE.
    size_t Entry(int i) const { return START_LIST_HEADER_SIZE + size_t(i) * entrySize_; }
    int entrySize_;
    std::vector<uint8_t> bytes_;
};

// Gives every field a value that tells both its entry and its place. The nine numbers of entry 1
// are 101 to 109, at bytes 160 to 192, so a value read from the wrong offset or the wrong entry
// shows up at once.
ListMessage CharList(const char* account, int32_t count, int entries) {
    ListMessage m(MSG_CHAR_LIST, account, count, entries, sizeof(sCHAR_LIST_ENTRY));
    for (int i = 0; i < entries; ++i) {
        // No terminator is copied; the zero-filled buffer supplies it as long as the text is
        // shorter than its field.
        m.PutBytes(i, 0, "Hero" + std::to_string(i));
        m.PutBytes(i, 32, "char\\body" + std::to_string(i) + ".ini");
        m.PutBytes(i, 96, "char\\head" + std::to_string(i) + ".inf");
        for (int k = 0; k < 9; ++k)
            m.PutInt(i, 160 + 4 * k, 100 * i + k + 1);
    }
    return m;
}

ListMessage ServerList(const char* group, int32_t count, int entries) {
    ListMessage m(MSG_SERVER_LIST, group, count, entries, sizeof(sGAME_SERVER_ENTRY));
    for (int i = 0; i < entries; ++i) {
        m.PutBytes(i, 0, "Shore" + std::to_string(i));
        m.PutBytes(i, 32, "10.0.0." + std::to_string(i));
        m.PutBytes(i, 52, "10.0.1." + std::to_string(i));
        m.PutBytes(i, 72, "10.0.2." + std::to_string(i));
        m.PutInt(i, 92, 10000 + i);
        m.PutInt(i, 96, 20000 + i);
        m.PutInt(i, 100, 30000 + i);
    }
    return m;
}

// Guards the globals that the list messages write and starts each test from empty tables, null
// reply pointers and the account "tester". The null pointers let a test see that a refused message
// was not kept.
class StartScreenGlueTest : public ::testing::Test {
  protected:
    testing_support::ScopedBytes<decltype(CharListRows)> charRows_{CharListRows};
    testing_support::ScopedBytes<decltype(GameServerRows)> serverRows_{GameServerRows};
    testing_support::ScopedBytes<decltype(ServerGroupName)> groupName_{ServerGroupName};
    testing_support::ScopedBytes<decltype(LoginAccount)> account_{LoginAccount};
    testing_support::ScopedValue<int> charCount_{CharListCount}, serverCount_{GameServerCount};
    testing_support::ScopedValue<int> madeAccount_{LoginMadeAccount};
    testing_support::ScopedValue<const void*> charReply_{CharListReply}, serverReply_{ServerListReply};
    testing_support::ScopedValue<const void*> loginReply_{LoginReply}, selectReply_{CharSelectReply};
    void SetUp() override {
        std::memset(CharListRows, 0, sizeof(CharListRows));
        std::memset(GameServerRows, 0, sizeof(GameServerRows));
        CharListCount = GameServerCount = 0;
        ServerGroupName[0] = 0;
        CharListReply = ServerListReply = LoginReply = CharSelectReply = nullptr;
        // CharList has to be given this same name for its rows to be taken.
        std::strcpy(LoginAccount, "tester");
    }
    testing_support::ScopedGameDir game; // the error log lands here
};

TEST_F(StartScreenGlueTest, CharacterListFillsTheRowsOfTheLoggedInAccount) {
    ListMessage m = CharList("tester", 2, 2);
    EXPECT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, m.data()), 1);
    // The reply is kept as a pointer to the caller's bytes, not as a copy, so it is good only
    // while that message lives.
    EXPECT_EQ(CharListReply, m.data());
    ASSERT_EQ(CharListCount, 2);
    // The second row is checked because it also proves the step from one entry to the next.
    const CharListRow& r = CharListRows[1];
    EXPECT_STREQ(r.name, "Hero1");
    EXPECT_STREQ(r.modelFile, "char\\body1.ini");
    EXPECT_STREQ(r.headModelFile, "char\\head1.inf");
    // The numbers were written as 100 * 1 + k + 1, so 101 is k = 0 at byte 160 and the 105 below
    // is k = 4 at byte 176.
    EXPECT_EQ(r.jobCode, 101);
    EXPECT_EQ(r.level, 102);
    EXPECT_EQ(r.startField, 105); // 168 and 172 are not read
    EXPECT_EQ(r.startX, 106);
    EXPECT_EQ(r.startZ, 107);
    EXPECT_EQ(r.kept1, 108);
    EXPECT_EQ(r.kept2, 109);
    EXPECT_EQ(r.unused, 0);
}

TEST_F(StartScreenGlueTest, CharacterListOfAnotherAccountCountsAsArrivedButChangesNoRow) {
    ListMessage first = CharList("tester", 1, 1);
    ASSERT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, first.data()), 1);
    // The account must match exactly: a different case, a shorter name and a longer one are all
    // turned down.
    for (const char* other : {"Tester", "teste", "tester2"}) {
        ListMessage m = CharList(other, 3, 3);
        EXPECT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, m.data()), 0) << other;
        // The reply pointer moves on even though the result is 0 and the rows stay, unlike a
        // message with a bad count, which leaves the pointer alone.
        EXPECT_EQ(CharListReply, m.data());
        EXPECT_EQ(CharListCount, 1);
        EXPECT_STREQ(CharListRows[0].name, "Hero0");
    }
}

// One claimed count against the entries really present. The count is first cut to the ten rows of
// the table, and the message must then hold that many: 12 claimed with 10 present is accepted as
// 10, while 12 with 9 is refused. Cutting first also keeps INT32_MAX from overflowing a size
// computation. Negative counts are refused.
struct CountCase {
    int32_t count;
    int entries; // entries the message holds
    int result;  // of RecvStartScreenMessage
    int rows;    // rows afterwards (1 from the earlier good list when refused)
};

// Counts are checked against the table and against the message before any entry is read.
const CountCase kCountCases[] = {
    {0, 0, 1, 0}, {3, 3, 1, 3}, {10, 10, 1, 10}, {12, 12, 1, 10},      {12, 10, 1, 10},        {12, 9, 0, 1},
    {3, 2, 0, 1}, {1, 0, 0, 1}, {-1, 2, 0, 1},   {INT32_MIN, 0, 0, 1}, {INT32_MAX, 10, 1, 10},
};

TEST_F(StartScreenGlueTest, CharacterListCountsMustFitTheTableAndTheMessage) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " entries " << c.entries);
        ListMessage good = CharList("tester", 1, 1);
        // A good one-row list goes in first each round, so a refusal can be seen to leave its
        // count and pointer in place.
        ASSERT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, good.data()), 1);
        ListMessage m = CharList("tester", c.count, c.entries);
        EXPECT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, m.data()), c.result);
        EXPECT_EQ(CharListCount, c.rows);
        EXPECT_EQ(CharListReply, c.result ? m.data() : good.data());
        // No accepted case ends with one row, so a single row here is the one from the earlier
        // list.
        if (c.rows == 1) {
            EXPECT_STREQ(CharListRows[0].name, "Hero0");
        }
    }
}

// The same cases serve both lists because the server table is also cut at ten rows.
TEST_F(StartScreenGlueTest, ServerListCountsMustFitTheTableAndTheMessage) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " entries " << c.entries);
        ListMessage good = ServerList("Harbor", 1, 1);
        ASSERT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, good.data()), 1);
        ListMessage m = ServerList("Harbor", c.count, c.entries);
        EXPECT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, m.data()), c.result);
        EXPECT_EQ(GameServerCount, c.rows);
        EXPECT_EQ(ServerListReply, c.result ? m.data() : good.data());
        if (c.rows == 1) {
            EXPECT_STREQ(GameServerRows[0].name, "Shore0");
        }
    }
}

TEST_F(StartScreenGlueTest, ShortMessagesAreRefused) {
    ListMessage chars = CharList("tester", 0, 0);
    // Size and code take the first 8 bytes and the name 32, so the count cannot start before byte
    // 40 and a size of 40 leaves it out. The buffer itself is longer; the size field alone causes
    // the refusal.
    chars.SetSize(40);
    EXPECT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, chars.data()), 0);
    ListMessage servers = ServerList("Harbor", 0, 0);
    // A negative size must not pass as a huge unsigned one.
    servers.SetSize(-8);
    EXPECT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, servers.data()), 0);
    EXPECT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, nullptr), 0);

    // A reply that ends before its name: nothing past its end is read.
    for (uint32_t code : {MSG_CHAR_LIST, MSG_SERVER_LIST}) {
        std::vector<uint8_t> tiny(12, 0);
        // The size field is little-endian, so its low byte alone makes it 12, the true length of
        // the buffer.
        tiny[0] = 12;
        std::memcpy(&tiny[4], &code, 4);
        EXPECT_EQ(RecvStartScreenMessage(code, tiny.data()), 0);
    }
    // Still null from SetUp: none of the refused messages was kept.
    EXPECT_EQ(CharListReply, nullptr);
    EXPECT_EQ(ServerListReply, nullptr);
}

TEST_F(StartScreenGlueTest, ServerListFillsRowsAndTheGroupName) {
    ListMessage m = ServerList("Harbor", 2, 2);
    EXPECT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, m.data()), 1);
    EXPECT_EQ(ServerListReply, m.data());
    EXPECT_STREQ(ServerGroupName, "Harbor");
    ASSERT_EQ(GameServerCount, 2);
    const GameServerRow& r = GameServerRows[1];
    EXPECT_STREQ(r.name, "Shore1");
    EXPECT_STREQ(r.address[0], "10.0.0.1");
    EXPECT_STREQ(r.address[1], "10.0.1.1");
    EXPECT_STREQ(r.address[2], "10.0.2.1");
    EXPECT_EQ(r.port[0], 10001);
    EXPECT_EQ(r.port[1], 20001);
    EXPECT_EQ(r.port[2], 30001);

    // An empty list is valid and clears the rows of the one before: the third port of row 1 goes
    // from 30001 back to 0.
    ListMessage empty = ServerList("Harbor", 0, 0);
    EXPECT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, empty.data()), 1);
    EXPECT_EQ(GameServerCount, 0);
    EXPECT_EQ(GameServerRows[0].name[0], 0);
    EXPECT_EQ(GameServerRows[1].port[2], 0);
}

TEST_F(StartScreenGlueTest, UnterminatedTextsAreCutToTheirRowFields) {
    // The group name's field ends where the server time starts: 16 bytes.
    ListMessage m = ServerList(std::string(16, 'G').c_str(), 1, 1);
    // All four bytes of the time are 0x47, the letter G, so reading past the 16-byte name would
    // give a longer run of Gs.
    m.Put32(offsetof(sGAME_SERVER_LIST, serverTime), 0x47474747);
    // The 32 bytes fill the field, and the row keeps 31 of them plus a terminator.
    m.PutBytes(0, 0, std::string(32, 'N'));
    // The row has room for 19 bytes and a terminator. Byte 19 is the first half of the two-byte
    // character, so the cut falls back to 18, whereas the plain text in the next address keeps all
    // 19.
    m.PutBytes(0, 32, std::string(18, 'a') + "\xC3\xA9"); // 20 bytes ending in a two-byte character
    m.PutBytes(0, 52, std::string(20, 'b'));
    ASSERT_EQ(RecvStartScreenMessage(MSG_SERVER_LIST, m.data()), 1);
    EXPECT_EQ(std::string(ServerGroupName), std::string(16, 'G')) << "the time is not part of the name";
    EXPECT_EQ(std::string(GameServerRows[0].name), std::string(31, 'N'));
    EXPECT_EQ(std::string(GameServerRows[0].address[0]), std::string(18, 'a'));
    EXPECT_EQ(std::string(GameServerRows[0].address[1]), std::string(19, 'b'));

    ListMessage c = CharList("tester", 1, 1);
    // Name and model file fill their fields and lie side by side, so an unbounded read of the name
    // would run on into the m's. Unlike the server rows, the character rows have room for the full
    // 32 and 64 bytes and a terminator.
    c.PutBytes(0, 0, std::string(32, 'H'));
    c.PutBytes(0, 32, std::string(64, 'm'));
    ASSERT_EQ(RecvStartScreenMessage(MSG_CHAR_LIST, c.data()), 1);
    EXPECT_EQ(std::string(CharListRows[0].name), std::string(32, 'H'));
    EXPECT_EQ(std::string(CharListRows[0].modelFile), std::string(64, 'm'));
}

TEST_F(StartScreenGlueTest, OtherRepliesAreKeptForTheScreens) {
    const uint8_t login[16] = {16};
    const uint8_t name[16] = {16};
    EXPECT_EQ(RecvStartScreenMessage(MSG_LOGIN_RESULT, login), 1);
    EXPECT_EQ(LoginReply, login);
    EXPECT_EQ(RecvStartScreenMessage(MSG_CHAR_ANSWER, name), 1);
    EXPECT_EQ(CharSelectReply, name);
    // The code argument decides, since these messages hold zeros after their first byte. This code
    // replaces the same pointer as MSG_CHAR_ANSWER and leaves LoginReply alone.
    EXPECT_EQ(RecvStartScreenMessage(0x48470088, login), 1);
    EXPECT_EQ(CharSelectReply, login);
    EXPECT_EQ(LoginReply, login);
    EXPECT_EQ(SetLoginStatus(2), 1);
    EXPECT_EQ(LoginStatus, 2);
}

TEST_F(StartScreenGlueTest, ResizeLaysOutTheScreensThatExist) {
    WinSizeX = 1024;
    WinSizeY = 768;
    ScreenCentreX = ScreenCentreY = 0;
    // With neither screen created, both layout calls must return without touching the centre.
    LayoutOpeningOnResize();
    LayoutCharSelectOnResize();
    EXPECT_EQ(ScreenCentreX, 0);

    lpOpeningScreen = new OpeningScreen();
    lpCharSelectScreen = new CharSelectScreen();
    LayoutOpeningOnResize();
    LayoutCharSelectOnResize();
    EXPECT_EQ(ScreenCentreX, 512);
    EXPECT_EQ(ScreenCentreY, 384);
    // The base centres an 800 x 600 panel: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. The
    // origin lies a fixed 100 and 63 further in, at 212 and 147.
    EXPECT_EQ(lpOpeningScreen->baseX, 112);
    EXPECT_EQ(lpOpeningScreen->baseY, 84);
    EXPECT_EQ(lpOpeningScreen->originX, 212);
    EXPECT_EQ(lpOpeningScreen->originY, 147);
    EXPECT_EQ(lpCharSelectScreen->centreX, 512);

    WinSizeX = 640; // smaller than the panel: the origin goes negative, truncating
    WinSizeY = 481;
    LayoutOpeningOnResize();
    EXPECT_EQ(lpOpeningScreen->baseX, -80);
    // (481 - 600) / 2 is -59.5, which integer division cuts towards zero; rounding down would give
    // -60.
    EXPECT_EQ(lpOpeningScreen->baseY, -59);
    delete lpOpeningScreen;
    delete lpCharSelectScreen;
    // The layout functions go by these pointers, so they must not outlive the screens. The checks
    // above are EXPECTs, which let a failing test still reach this clean-up and the window size
    // below.
    lpOpeningScreen = nullptr;
    lpCharSelectScreen = nullptr;
    WinSizeX = 800;
    WinSizeY = 600;
}

TEST(PartyNoticeTest, LongTextsAreCutToTheNoticeAtAWholeCharacter) {
    testing_support::ScopedBytes<decltype(PartyWindow::inviteName)> name{PartyWindow::inviteName};
    testing_support::ScopedValue<int> id{PartyWindow::inviteId}, shown{PartyWindow::inviteShown};
    ShowPartyNotice("Wren invites you", 77);
    EXPECT_STREQ(PartyWindow::inviteName, "Wren invites you");
    EXPECT_EQ(PartyWindow::inviteId, 77);
    EXPECT_EQ(PartyWindow::inviteShown, 1);

    // The 126 x's fit, but the two bytes after them do not fit with a terminator. Cutting by bytes
    // alone could leave half of that character at the end.
    const std::string longText = std::string(126, 'x') + "\xC3\xA9" + std::string(200, 'y');
    ShowPartyNotice(longText.c_str(), 5);
    EXPECT_EQ(std::string(PartyWindow::inviteName),
              std::string(126, 'x')); // the 2-byte character would not fit
    ShowPartyNotice("short", 6);
    EXPECT_STREQ(PartyWindow::inviteName, "short"); // no tail of the longer text is left
    EXPECT_EQ(PartyWindow::inviteName[PARTY_INVITE_NAME_SIZE - 1], 0);
}

// Each window counts only while its own state is on, and the cases probe its edges. The main box
// starts at boxX, boxY and is 320 wide: x 101 to 420 is inside, 421 is not. The panel's last row
// is 404, and while it is still sliding in it does not count. The popup is two separate areas,
// with (665, 39) in the gap between them.
TEST(SideWindowsTest, MouseOnPopupPanelClanBoxesOrAnyChatSubWindow) {
    testing_support::ScopedValue<int> shown{PartyWindow::inviteShown}, slide{PartyWindow::slideState};
    testing_support::ScopedValue<int> mainBox{mainBoxCapture}, sideBox{sideBoxCapture};
    testing_support::ScopedValue<int> boxLeft{boxX, 101}, boxTop{boxY, 114};
    testing_support::ScopedValue chat{ChatSubWindowOpen};
    testing_support::ScopedValue<int> mouseX{MousePosX}, mouseY{MousePosY};
    struct Case {
        int inviteShown, slide, mainBox, sideBox, chat;
        int x, y;
        bool expected;
    } cases[] = {
        {1, PARTY_SLIDE_HIDDEN, 0, 0, 0, 653, 14, true},  {1, PARTY_SLIDE_HIDDEN, 0, 0, 0, 676, 64, true},
        {1, PARTY_SLIDE_HIDDEN, 0, 0, 0, 665, 39, false}, {1, PARTY_SLIDE_HIDDEN, 0, 0, 0, 677, 20, false},
        {0, PARTY_SLIDE_HIDDEN, 0, 0, 0, 660, 20, false}, {0, PARTY_SLIDE_SHOWN, 0, 0, 0, 600, 158, true},
        {0, PARTY_SLIDE_SHOWN, 0, 0, 0, 800, 404, true},  {0, PARTY_SLIDE_SHOWN, 0, 0, 0, 700, 405, false},
        {0, PARTY_SLIDE_IN, 0, 0, 0, 700, 300, false},    {0, PARTY_SLIDE_HIDDEN, 1, 0, 0, 101, 114, true},
        {0, PARTY_SLIDE_HIDDEN, 1, 0, 0, 420, 433, true}, {0, PARTY_SLIDE_HIDDEN, 1, 0, 0, 421, 200, false},
        {0, PARTY_SLIDE_HIDDEN, 0, 1, 0, 610, 150, true}, {0, PARTY_SLIDE_HIDDEN, 0, 0, 0, 610, 150, false},
        {0, PARTY_SLIDE_HIDDEN, 0, 0, 1, 10, 10, true},
    };
    // Every input is set in each round, so no case inherits a window left open by the one before.
    for (const Case& c : cases) {
        PartyWindow::inviteShown = c.inviteShown;
        PartyWindow::slideState = c.slide;
        mainBoxCapture = c.mainBox;
        sideBoxCapture = c.sideBox;
        ChatSubWindowOpen = c.chat;
        MousePosX = c.x;
        MousePosY = c.y;
        EXPECT_EQ(IsMouseOnSideWindows(), c.expected) << c.x << "," << c.y;
    }
}

// CommonPrefixLength gives the length of the shorter text when it begins the longer one, and 0 on
// any mismatch: "abc" and "abd" give 0, not 2. TrimTrailingBlanks cuts in place and returns the
// index of the last character kept, or -1 when none is left; leading blanks stay.
TEST(StartScreenTextTest, CommonPrefixLengthAndTrimTrailingBlanks) {
    struct {
        const char *a, *b;
        int expected;
    } prefixes[] = {{"abc", "abc", 3}, {"ab", "abcd", 2}, {"abcd", "ab", 2},
                    {"abc", "abd", 0}, {"", "abc", 0},    {"x", "y", 0}};
    for (const auto& c : prefixes)
        EXPECT_EQ(CommonPrefixLength(c.a, c.b), c.expected) << c.a << " " << c.b;

    struct {
        const char* text;
        const char* kept;
        int last;
    } trims[] = {
        {"name  ", "name", 3}, {"name", "name", 3}, {"   ", "", -1}, {"", "", -1}, {" a b ", " a b", 3}};
    for (const auto& c : trims) {
        // The trim writes into its argument, so the literal is copied to a buffer first.
        char buffer[16];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(TrimTrailingBlanks(buffer), c.last) << '"' << c.text << '"';
        EXPECT_STREQ(buffer, c.kept);
    }
}

// Screenshots on a device drawn by the test, named from a driven local time.
class ScreenCaptureTest : public device_test::DeviceFixture {
  protected:
    // Declared before tz_ and therefore destroyed after it, so this tzset reads the restored TZ.
    testing_support::OnExit zone_{[] { tzset(); }}; // after the variable is back
    testing_support::ScopedEnv tz_{"TZ", "UTC"};
    testing_support::ScopedManualClock clock_{0};
    void SetUp() override {
        DeviceFixture::SetUp();
        // tz_ has changed only the environment; the C library picks up the new zone here, before a
        // local time is asked for.
        tzset();
        plat::ClockSetEpoch(1575641109); // 2019-12-06 14:05:09 UTC
    }
    // A frame as the game draws one: black with a red 10 x 10 square at (4, 6), presented.
    void DrawFrame(D3DCOLOR square) {
        lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        lpD3DDevice->BeginScene();
        DrawColorBox(square, 4, 6, 10, 10);
        EndSceneAndPresent();
    }
    plat::Image ReadImage(const std::string& path) {
        plat::Image img;
        const std::string bytes = gameDir.dir().read(path);
        // ASSERT_TRUE cannot be used in a function that returns a value, so callers check the
        // width before they index the pixels.
        EXPECT_TRUE(plat::ImageDecode(bytes.data(), bytes.size(), &img)) << path;
        return img;
    }
    // Only non-null is asked of the window.
    HWND window = reinterpret_cast<HWND>(1);

  private:
};

TEST_F(ScreenCaptureTest, PngHoldsTheDrawnPixels) {
    ASSERT_TRUE(StartDevice(64, 48));
    DrawFrame(0xFFFF0000);
    EXPECT_EQ(CaptureScreen(window, CAPTURE_PNG), 1);
    plat::Image img = ReadImage("Capture/2019-12-6-14-5-9.png");
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    // The square covers x 4 to 13 and y 6 to 15. Its first and last pixels must be red, and the
    // ones just below and just right of it black. The mask drops the alpha byte.
    EXPECT_EQ(img.pixels[size_t(6) * 64 + 4] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixels[size_t(15) * 64 + 13] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixels[size_t(16) * 64 + 13] & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixels[size_t(6) * 64 + 14] & 0xFFFFFF, 0u);
    // The finished picture must leave no temporary file beside it.
    EXPECT_FALSE(gameDir.dir().exists("Capture/2019-12-6-14-5-9.png.tmp"));
}

TEST_F(ScreenCaptureTest, JpegHoldsTheDrawnPicture) {
    ASSERT_TRUE(StartDevice(64, 48));
    DrawFrame(0xFF00FF00);
    EXPECT_EQ(CaptureScreen(window, CAPTURE_JPEG), 1);
    plat::Image img = ReadImage("Capture/2019-12-6-14-5-9.jpg");
    ASSERT_EQ(img.width, 64);
    const uint32_t inside = img.pixels[size_t(10) * 64 + 8];
    // JPEG is lossy, so the channels are compared within 24, at one point well inside the square
    // and one far outside it.
    EXPECT_NEAR(int(inside >> 8 & 0xFF), 255, 24);
    EXPECT_NEAR(int(inside >> 16 & 0xFF), 0, 24);
    const uint32_t outside = img.pixels[size_t(40) * 64 + 50];
    EXPECT_NEAR(int(outside >> 8 & 0xFF), 0, 24);
}

TEST_F(ScreenCaptureTest, ASecondShotInTheSameSecondReplacesTheFirst) {
    ASSERT_TRUE(StartDevice(64, 48));
    DrawFrame(0xFFFF0000);
    ASSERT_EQ(CaptureScreen(window, CAPTURE_PNG), 1);
    // The clock goes from 9.0 to 9.9 seconds, so the name stays the same; the further 100 below
    // brings it to 10.0.
    plat::ClockAdvance(900);
    DrawFrame(0xFF0000FF);
    ASSERT_EQ(CaptureScreen(window, CAPTURE_PNG), 1);
    plat::Image img = ReadImage("Capture/2019-12-6-14-5-9.png");
    ASSERT_EQ(img.width, 64);
    EXPECT_EQ(img.pixels[size_t(10) * 64 + 8] & 0xFFFFFF, 0x0000FFu);

    plat::ClockAdvance(100); // the next second is another file
    ASSERT_EQ(CaptureScreen(window, CAPTURE_PNG), 1);
    EXPECT_TRUE(gameDir.dir().exists("Capture/2019-12-6-14-5-10.png"));
}

TEST_F(ScreenCaptureTest, OtherQualitiesOrNoWindowWriteNothing) {
    ASSERT_TRUE(StartDevice(64, 48));
    DrawFrame(0xFFFF0000);
    // Values close to one another are included, so a quality has to match exactly rather than fall
    // in a range.
    for (int quality : {0, 99, 101, 150, 199, 201, -100})
        EXPECT_EQ(CaptureScreen(window, quality), 0) << quality;
    EXPECT_EQ(CaptureScreen(nullptr, CAPTURE_PNG), 0);
    // The clock stands still, so these are the very names a capture would have used.
    EXPECT_FALSE(gameDir.dir().exists("Capture/2019-12-6-14-5-9.png"));
    EXPECT_FALSE(gameDir.dir().exists("Capture/2019-12-6-14-5-9.jpg"));
}

TEST(ScreenCaptureNameTest, DateAndTimeWithoutLeadingZeros) {
    SYSTEMTIME t{};
    t.wYear = 2019;
    t.wMonth = 12;
    t.wDay = 6;
    t.wHour = 0;
    t.wMinute = 5;
    t.wSecond = 0;
    char out[64];
    ASSERT_EQ(MakeCaptureName(t, "jpg", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "Capture\\2019-12-6-0-5-0.jpg");
    // The name has 27 characters and needs 28 bytes with its terminator, so 20 are too few and the
    // call returns 0.
    EXPECT_EQ(MakeCaptureName(t, "jpg", out, 20), 0);
}

// The source x range 4 to 8 of an 8-wide image becomes the texture's right half, all green. Any
// red in the quad would mean that the source offset was lost.
TEST_F(ScreenCaptureTest, ImageQuadsMapTheSourceRectangle) {
    ASSERT_TRUE(StartDevice(64, 48));
    // Starts from an empty texture list; the image is then registered before the pending textures
    // are loaded, and the assert confirms that the load found the file.
    CloseTextureList();
    InitTextureList();
    gameDir.dir().write("image/half.bmp",
                        image_files::Bmp(8, 8, [](int x, int) { return x < 4 ? 0xFF0000u : 0x00FF00u; }));
    CreateImageMaterials();
    const int image = RegisterImage("image\\half.bmp", nullptr, 0, 0, 0, 1);
    LoadPendingTextures();
    ASSERT_NE(GetImageTexture(image), nullptr);
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    lpD3DDevice->BeginScene();
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // The right half of the texture (green) over a 16 x 16 square.
    DrawImageQuad(image, 10, 10, 16, 16, 4, 0, 4, 8, 8, 8, 255);
    lpD3DDevice->EndScene();
    int w, h, pitch;
    const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    // The quad covers 10 to 25 both ways, so (18, 18) is its middle, (11, 11) is near the corner
    // next to the red half, and (30, 30) is outside. The pitch here counts pixels, not bytes.
    EXPECT_EQ(p[18 * pitch + 18] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(p[11 * pitch + 11] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(p[30 * pitch + 30] & 0xFFFFFF, 0u);
    FreeImageMaterials();
    // The list is closed and opened again, so later tests find it ready and without this image.
    CloseTextureList();
    InitTextureList();
}

} // namespace
