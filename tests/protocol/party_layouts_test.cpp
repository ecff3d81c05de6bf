#include "protocol/party_layouts.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// A member's state: serial, level, life and its maximum as two 16-bit halves, x, z, the value.
const sPARTY_MEMBER_STATE kState = {0x0B, 30, 0x50, 0x64, 0x1000, 0x2000, 77};
const Bytes kStateBytes = {0x0B, 0,    0, 0, 30, 0,    0, 0, 0x50, 0, 0x64, 0,
                           0,    0x10, 0, 0, 0,  0x20, 0, 0, 77,   0, 0,    0};

Bytes Head(int32_t size, uint32_t code) {
    Bytes m(8);
    std::memcpy(m.data(), &size, 4);
    std::memcpy(m.data() + 4, &code, 4);
    return m;
}

// The list: the leader at +8, the count at +44, the rows from +48 with the name at 0, the body
// model at 32, the head model at 96 and the state at 160; the size counts the rows sent.
TEST(PartyLayoutsTest, TheListPutsEachFieldOfARowWhereTheReaderTakesIt) {
    sPARTY_LIST list = MakeMessage<sPARTY_LIST>(MSG_PARTY_LIST);
    list.head.size = PartyListSize(1);
    list.leaderId = 0x0B;
    list.count = 1;
    std::memcpy(list.rows[0].name, "Bo", 2);
    std::memcpy(list.rows[0].bodyModel, "b.ini", 5);
    std::memcpy(list.rows[0].headModel, "h.ini", 5);
    list.rows[0].state = kState;
    Bytes expected = Head(232, MSG_PARTY_LIST);
    expected.resize(232);
    expected[8] = 0x0B;
    expected[44] = 1;
    std::memcpy(expected.data() + 48, "Bo", 2);
    std::memcpy(expected.data() + 48 + 32, "b.ini", 5);
    std::memcpy(expected.data() + 48 + 96, "h.ini", 5);
    std::copy(kStateBytes.begin(), kStateBytes.end(), expected.begin() + 48 + 160);
    Bytes sent = BytesOf(list);
    sent.resize(static_cast<size_t>(list.head.size));
    EXPECT_EQ(sent, expected);
}

// The positions: 164 bytes, the leader at +8, the count at +16 and the rows of 24 from +20.
TEST(PartyLayoutsTest, ThePositionsAreCountAndRowsOfTwentyFour) {
    sPARTY_POSITIONS positions = MakeMessage<sPARTY_POSITIONS>(MSG_PARTY_UPDATE);
    positions.leaderId = 0x0B;
    positions.count = 2;
    positions.rows[1] = kState;
    Bytes expected = Head(164, MSG_PARTY_UPDATE);
    expected.resize(164);
    expected[8] = 0x0B;
    expected[16] = 2;
    std::copy(kStateBytes.begin(), kStateBytes.end(), expected.begin() + 20 + 24);
    EXPECT_EQ(BytesOf(positions), expected);
}

// The reader takes the rows a message holds of those it counts, never more than six.
TEST(PartyLayoutsTest, TheReaderHoldsToTheRowsTheMessageCarries) {
    struct Case {
        const char* what;
        int32_t counted;
        int sentRows;
        int held;
    } cases[] = {
        {"as counted", 2, 2, 2},
        {"counted beyond the message", 3, 2, 2},
        {"a negative count", -1, 2, 0},
        {"more than six counted and sent", 9, 6, 6},
        {"shorter than its head", 1, -1, -1},
    };
    for (const Case& c : cases) {
        sPARTY_POSITIONS sent = MakeMessage<sPARTY_POSITIONS>(MSG_PARTY_UPDATE);
        sent.count = c.counted;
        const int size =
            c.sentRows < 0 ? PARTY_POSITIONS_HEADER - 1 : PARTY_POSITIONS_HEADER + 24 * c.sentRows;
        sPARTY_POSITIONS read;
        EXPECT_EQ(ReadPartyPositions(&sent, size, &read), c.held) << c.what;
    }
    // A list's row texts come through whole.
    sPARTY_LIST list = MakeMessage<sPARTY_LIST>(MSG_PARTY_LIST);
    list.count = 1;
    std::memcpy(list.rows[0].name, "Cy", 2);
    sPARTY_LIST read;
    ASSERT_EQ(ReadPartyList(&list, PartyListSize(1), &read), 1);
    EXPECT_STREQ(read.rows[0].name, "Cy");
}

// The end of the party (the leader at +12), the invitation (the inviter at +12, his name from
// +20, ended within its 32 bytes) and its accept (the inviter at +12).
TEST(PartyLayoutsTest, PacksTheClearTheInvitationAndTheAcceptByteForByte) {
    Bytes clear = Head(24, MSG_PARTY_CLEAR);
    clear.resize(24);
    clear[12] = 0x0B;
    EXPECT_EQ(BytesOf(MakePartyClear(0x0B)), clear);

    Bytes invite = Head(52, MSG_PROMPT);
    invite.resize(52);
    invite[12] = 0x0B;
    std::memcpy(invite.data() + 20, "Hero", 4);
    EXPECT_EQ(BytesOf(MakePartyInvite(0x0B, "Hero")), invite);
    const std::string longName(40, 'x');
    const sPARTY_INVITE cut = MakePartyInvite(0x0B, longName.c_str());
    EXPECT_EQ(std::string(cut.name), std::string(31, 'x'));

    Bytes accept = Head(24, MSG_PROMPT_ACCEPT);
    accept.resize(24);
    accept[12] = 0x0B;
    EXPECT_EQ(BytesOf(MakePromptAccept(0x0B)), accept);
}

// A party skill: number +8, level +12, the values +16 .. +24, the caster's class +28, the count
// +32 and the ids from +36; the size counts the ids given, at most eight.
TEST(PartyLayoutsTest, PacksAPartySkillWithItsIds) {
    const int32_t ids[] = {0x0B, 0x0C};
    const sAREA_PLAYERS m = MakeAreaPlayers(93, 4, 5, 6, 7, 2, ids, 2);
    const Bytes expected = {44,   0, 0, 0, 0x00, 0x0A, 0x32, 0x50, // size, code
                            93,   0, 0, 0, 4,    0,    0,    0,    // number, level
                            5,    0, 0, 0, 6,    0,    0,    0,    // a, b
                            7,    0, 0, 0, 2,    0,    0,    0,    // c, class
                            2,    0, 0, 0,                         // count
                            0x0B, 0, 0, 0, 0x0C, 0,    0,    0};
    Bytes sent = BytesOf(m);
    sent.resize(static_cast<size_t>(m.head.size));
    EXPECT_EQ(sent, expected);
    const int32_t many[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const sAREA_PLAYERS full = MakeAreaPlayers(93, 4, 0, 0, 0, 2, many, 10);
    EXPECT_EQ(full.head.size, 68);
    EXPECT_EQ(full.count, AREA_PLAYERS_MAX_IDS);
}

} // namespace
