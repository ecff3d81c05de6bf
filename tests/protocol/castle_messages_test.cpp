#include "protocol/castle_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes Head(int32_t size, uint32_t code) {
    Bytes m(static_cast<size_t>(size), 0);
    std::memcpy(m.data(), &size, 4);
    std::memcpy(m.data() + 4, &code, 4);
    return m;
}

// The tax query: 24 bytes, the kind 0 at +12 and the percent at +16.
TEST(CastleMessagesLayoutTest, PacksTheTaxQueryByteForByte) {
    EXPECT_EQ(BytesOf(MakeCastleTaxQuery(12)),
              (Bytes{24, 0, 0, 0, 0xC0, 0x20, 0x32, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}));
}

// The menu's settings: 84 bytes; the tax +24, six 16-bit tower kinds from +28, three soldier counts
// from +52, the option +56, the spent gold +60 and the owner clan +64.
TEST(CastleMessagesLayoutTest, TheSettingsPutEachFieldWhereBothSidesTakeIt) {
    sCASTLE_SETTINGS_MESSAGE m = MakeMessage<sCASTLE_SETTINGS_MESSAGE>(MSG_CASTLE_SETTINGS);
    m.kind = CASTLE_SETTINGS_MENU;
    m.tax = 4;
    m.towers[0] = 1;
    m.towers[5] = 3;
    m.soldiers[0] = 20;
    m.soldiers[2] = 7;
    m.option = 2;
    m.spent = 0x0100;
    m.ownerClan = 0x0A0B;
    Bytes expected = Head(84, MSG_CASTLE_SETTINGS);
    expected[12] = 1;
    expected[24] = 4;
    expected[28] = 1;
    expected[38] = 3;
    expected[52] = 20;
    expected[54] = 7;
    expected[56] = 2;
    expected[61] = 1;
    expected[64] = 0x0B, expected[65] = 0x0A;
    EXPECT_EQ(BytesOf(m), expected);
}

// The score board: 176 bytes; the kind 2 +12, the crystal +32, the total +40, four tower counts
// from +44, then ten clan codes from +56, their damage from +96 and their values from +136.
TEST(CastleMessagesLayoutTest, TheScoreBoardPutsItsTablesWhereTheWindowReadsThem) {
    sCASTLE_SCORES_MESSAGE m = MakeMessage<sCASTLE_SCORES_MESSAGE>(MSG_CASTLE_SETTINGS);
    m.kind = CASTLE_SETTINGS_SCORES;
    m.crystalId = 9;
    m.total = 300;
    m.towerCounts[3] = 2;
    m.clanCodes[1] = 0x77;
    m.damage[1] = 0x66;
    m.values[9] = 5;
    Bytes expected = Head(176, MSG_CASTLE_SETTINGS);
    expected[12] = 2;
    expected[32] = 9;
    expected[40] = 0x2C, expected[41] = 1;
    expected[47] = 2;
    expected[60] = 0x77;
    expected[100] = 0x66;
    expected[172] = 5;
    EXPECT_EQ(BytesOf(m), expected);
}

// The siege data: always the whole 212-byte block; the monster +8, the count +40 and the ids from
// +44, zeros after them.
TEST(CastleMessagesLayoutTest, TheSiegeDataIsTheWholeBlock) {
    const int32_t ids[] = {600, 601};
    Bytes expected = Head(212, MSG_SIEGE_DATA);
    expected[8] = 0x21;
    expected[40] = 2;
    expected[44] = 0x58, expected[45] = 2;
    expected[48] = 0x59, expected[49] = 2;
    EXPECT_EQ(BytesOf(MakeSiegeData(0x21, ids, 2)), expected);
    int32_t many[50] = {};
    EXPECT_EQ(MakeSiegeData(1, many, 50).count, SIEGE_DATA_IDS);
    EXPECT_EQ(MakeSiegeData(1, nullptr, 3).count, 0);
}

} // namespace
