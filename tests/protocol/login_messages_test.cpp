/*
 * Pins the byte layout of the login, character-list and server-list messages. Each test builds a
 * message with its Make function, turns it into bytes with BytesOf and compares the whole of it,
 * or slices taken by LoginBytes, with literal little-endian bytes. The expected offsets are
 * written out as numbers, so a field that is moved, resized or reordered in the header fails here
 * even though the code still compiles. The tests share no state and can run in any order.
 */
#include "protocol/login_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// Copies length bytes from offset without a bounds check, so offset + length must not pass
// m.size(). The callers compare slices within the message's known size.
Bytes LoginBytes(const Bytes& m, size_t offset, size_t length) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// The login record: 500 bytes, three zero words, the account at +20, the second text at +52, the
// machine from +84.
TEST(LoginMessagesLayoutTest, PacksTheLoginRecordsHeadAndTextsByteForByte) {
    // The three request codes differ only in their low byte, at +4; the layout behind them must be
    // the same.
    struct Case {
        uint32_t code;
        Bytes head;
    } cases[] = {
        {MSG_LOGIN_REQUEST, {0xF4, 0x01, 0, 0, 0x85, 0, 0x47, 0x48}},
        {MSG_LOGIN_REQUEST_B, {0xF4, 0x01, 0, 0, 0x87, 0, 0x47, 0x48}},
        {MSG_LOGIN_REQUEST_C, {0xF4, 0x01, 0, 0, 0x88, 0, 0x47, 0x48}},
    };
    for (const Case& c : cases) {
        const Bytes m = BytesOf(MakeLoginRequest(c.code, "warden01", "tide-42"));
        // An assertion that ends the test, because the slices below reach up to byte 84 + 416 =
        // 500 and would read past a shorter message.
        ASSERT_EQ(m.size(), 500u);
        EXPECT_EQ(LoginBytes(m, 0, 8), c.head) << std::hex << c.code;
        EXPECT_EQ(LoginBytes(m, 8, 12), Bytes(12, 0));
        EXPECT_EQ(LoginBytes(m, 20, 9), (Bytes{'w', 'a', 'r', 'd', 'e', 'n', '0', '1', 0}));
        EXPECT_EQ(LoginBytes(m, 52, 8), (Bytes{'t', 'i', 'd', 'e', '-', '4', '2', 0}));
        EXPECT_EQ(LoginBytes(m, 84, 416), Bytes(416, 0)) << "the machine is the client's to fill";
    }
}

// Both texts have 32 bytes, the last kept for the terminator, so 31 characters fit and 40 are cut
// to 31. In the third case the two-byte character fills bytes 30 and 31; keeping 31 bytes would
// split it, so it is dropped whole and 30 remain.
TEST(LoginMessagesLayoutTest, CutsTheTextsToTheirFieldsAtAWholeCharacter) {
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'b'), std::string(31, 'b')},
        {std::string(30, 'c') + "\xC3\xA9", std::string(30, 'c')},
        {"", ""},
    };
    for (const Case& c : cases) {
        const smLOGIN_REQUEST r = MakeLoginRequest(MSG_LOGIN_REQUEST, c.text.c_str(), c.text.c_str());
        EXPECT_EQ(std::string(r.account), c.stored);
        EXPECT_EQ(std::string(r.second), c.stored);
    }
    // A null text gives an empty field, the same as "".
    const smLOGIN_REQUEST none = MakeLoginRequest(MSG_LOGIN_REQUEST_B, nullptr, nullptr);
    EXPECT_EQ(none.account[0], '\0');
    EXPECT_EQ(none.second[0], '\0');
}

// The answer to a character request: the request as it came, the result at +12, no machine.
TEST(LoginMessagesLayoutTest, TheCharacterAnswerIsTheRequestWithItsResultAndNoMachine) {
    smLOGIN_REQUEST request = MakeLoginRequest(MSG_LOGIN_REQUEST_C, "acct", "Hero");
    // Puts nonzero data in the machine part; without it the test could not tell a cleared machine
    // from one that was never filled.
    std::memcpy(request.identity.adapterAddress, "AA-BB", 5);
    request.identity.screenWidth = 1920;
    const Bytes m = BytesOf(MakeCharacterAnswer(request, 1));
    Bytes expected = BytesOf(request);
    std::fill(expected.begin() + 84, expected.end(), 0);
    expected[12] = 1;
    EXPECT_EQ(m, expected);
}

// The refused login: 24 bytes, the result at +12.
TEST(LoginMessagesLayoutTest, PacksTheLoginResultByteForByte) {
    // -8 is 0xFFFFFFF8 in two's complement, sent low byte first.
    const Bytes expected = {0x18, 0,    0,    0,    0x23, 0, 0x47, 0x48, 0, 0, 0, 0,
                            0xF8, 0xFF, 0xFF, 0xFF, 0,    0, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeLoginResult(-8)), expected);
}

// The character list: the account at +8, the count at +40, entries of 240 bytes from +44 (name,
// body, head, job +160, level +164, field +176, x +180, z +184, two kept words +188, +192).
TEST(LoginMessagesLayoutTest, PlacesEveryFieldOfTheCharacterList) {
    sCHAR_LIST list = MakeCharList("acct");
    list.count = 2;
    // Fills the second entry, not the first, so that the 240-byte stride is tested too. Each
    // number differs, so two swapped fields would show.
    sCHAR_LIST_ENTRY& e = list.entries[1];
    std::strcpy(e.name, "N");
    std::strcpy(e.modelFile, "B");
    std::strcpy(e.headModelFile, "H");
    e.classCode = 3;
    e.level = 4;
    e.subtype = 5;
    e.field = -1;
    e.x = 6;
    e.z = 7;
    e.extraWarehouseEnd = 8;
    e.extraWarehousePage = 9;
    const Bytes m = BytesOf(list);
    // 1484 is 44 + 6 * 240: the message has its full length with room for six entries, although
    // only two are counted.
    ASSERT_EQ(m.size(), 1484u);
    const size_t at = 44 + 240;
    struct Field {
        size_t offset;
        Bytes bytes;
    } fields[] = {
        {0, {0xCC, 0x05, 0, 0}},
        {4, {0x86, 0, 0x47, 0x48}},
        {8, {'a', 'c', 'c', 't'}},
        {40, {2, 0, 0, 0}},
        {at, {'N', 0, 0, 0}},
        {at + 32, {'B', 0, 0, 0}},
        {at + 96, {'H', 0, 0, 0}},
        {at + 160, {3, 0, 0, 0}},
        {at + 164, {4, 0, 0, 0}},
        {at + 168, {5, 0, 0, 0}},
        {at + 176, {0xFF, 0xFF, 0xFF, 0xFF}},
        {at + 180, {6, 0, 0, 0}},
        {at + 184, {7, 0, 0, 0}},
        {at + 188, {8, 0, 0, 0}},
        {at + 192, {9, 0, 0, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(LoginBytes(m, f.offset, 4), f.bytes) << f.offset;
}

// The game-server list: the group name at +8 (16 bytes), the server time at +24, the ticket at
// +28, the clan row's flag at +36, the count at +40, rows of 108 bytes from +44 (name, three hosts
// of 20 bytes from +32, three ports from +92).
TEST(LoginMessagesLayoutTest, PlacesEveryFieldOfTheServerList) {
    sGAME_SERVER_LIST list = MakeServerList("Grp", 0x01020304, "Srv", "10.0.0.1", 10009);
    Bytes m = BytesOf(list);
    // Here the size counts the rows in use: one row gives 44 + 108 = 152. The one host and port
    // given must appear in all three places of the row; 10009 is 0x2719, so 0x19, 0x27.
    EXPECT_EQ(list.head.size, 44 + 108);
    struct Field {
        size_t offset;
        Bytes bytes;
    } one[] = {
        {0, {152, 0, 0, 0}},
        {4, {0xC0, 0, 0x47, 0x48}},
        {8, {'G', 'r', 'p', 0}},
        {24, {4, 3, 2, 1}},
        {36, {0, 0, 0, 0}},
        {40, {1, 0, 0, 0}},
        {44, {'S', 'r', 'v', 0}},
        {44 + 32, {'1', '0', '.', '0'}},
        {44 + 52, {'1', '0', '.', '0'}},
        {44 + 72, {'1', '0', '.', '0'}},
        {44 + 92, {0x19, 0x27, 0, 0}},
        {44 + 100, {0x19, 0x27, 0, 0}},
    };
    for (const Field& f : one)
        EXPECT_EQ(LoginBytes(m, f.offset, 4), f.bytes) << f.offset;

    AddClanWebRow(&list, "web", 80, "img", 81, 77);
    // The bytes are a copy, so they are taken again after the row is added.
    m = BytesOf(list);
    EXPECT_EQ(list.head.size, 44 + 2 * 108);
    // The clan row follows the last server row, at 44 + 108 = 152. The size grows to 260 while the
    // count stays 1, so only the flag at +36 and the size tell of it.
    const size_t clan = 44 + 108;
    Field two[] = {
        {28, {77, 0, 0, 0}},
        {36, {1, 0, 0, 0}},
        {40, {1, 0, 0, 0}} /* the clan row is not counted */,
        {clan + 32, {'w', 'e', 'b', 0}},
        {clan + 52, {'i', 'm', 'g', 0}},
        {clan + 92, {80, 0, 0, 0}},
        {clan + 96, {81, 0, 0, 0}},
    };
    for (const Field& f : two)
        EXPECT_EQ(LoginBytes(m, f.offset, 4), f.bytes) << f.offset;
}

TEST(LoginMessagesLayoutTest, TheGroupNameIsCutToItsSixteenBytes) {
    // The server time lies directly behind the name, at 8 + 16 = 24, so a name written past its
    // field would change the 9.
    const sGAME_SERVER_LIST list = MakeServerList(std::string(20, 'g').c_str(), 9, "", "", 0);
    EXPECT_EQ(std::string(list.groupName), std::string(15, 'g'));
    EXPECT_EQ(list.serverTime, 9u) << "the time is untouched";
}

} // namespace
