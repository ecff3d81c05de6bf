#include "protocol/unit_info_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

struct InfoField {
    size_t offset;
    Bytes bytes;
};

void ExpectInfoFields(const Bytes& m, const std::vector<InfoField>& fields) {
    for (const InfoField& f : fields) {
        ASSERT_LE(f.offset + f.bytes.size(), m.size()) << f.offset;
        EXPECT_EQ(Bytes(m.begin() + static_cast<std::ptrdiff_t>(f.offset),
                        m.begin() + static_cast<std::ptrdiff_t>(f.offset + f.bytes.size())),
                  f.bytes)
            << "at +" << f.offset;
    }
}

// The bundle's header: 16 bytes, the count of sub-messages at +8, the tag at +12.
TEST(UnitInfoMessagesLayoutTest, PacksTheBundleHeaderByteForByte) {
    const Bytes expected = {0x10, 0, 0, 0, 0x14, 0, 0x47, 0x48, 3, 0, 0, 0, 0x05, 0, 0, 0x80};
    EXPECT_EQ(BytesOf(MakeUnitBundle(3, UNIT_BUNDLE_UNIT_FLAG | 5)), expected);
}

// The event records: 24 bytes (kind, the receiving player, a value at +16), and the castle's
// 40: the gate flag at +16 and the state at +18, the owner clan, the four soldier bytes, the elapsed
// and total seconds as two halves from +28, the two counter gains as halves from +32.
TEST(UnitInfoMessagesLayoutTest, PacksTheEventRecordsByteForByte) {
    const Bytes field = {0x18, 0, 0, 0, 0x18, 0, 0x47, 0x48, 0, 2, 0, 0,
                         0xE8, 3, 0, 0, 30,   0, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeUnitEvent(UNIT_EVENT_FIELD, 1000, 30)), field);

    sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(1000);
    castle.gateDown = 1;
    castle.state = 3;
    castle.ownerClan = 0x0A0B0C0D;
    castle.soldiers[0] = 20;
    castle.soldiers[3] = 4;
    castle.elapsedSeconds = 60;
    castle.totalSeconds = 1800;
    castle.counterGains[0] = 7;
    castle.counterGains[1] = 0x0102;
    const Bytes expected = {0x28, 0, 0, 0, 0x18, 0, 0x47, 0x48, 0x10, 2,    0,  0, 0xE8, 3,
                            0,    0, 1, 0, 3,    0, 0x0D, 0x0C, 0x0B, 0x0A, 20, 0, 0,    4,
                            60,   0, 8, 7, 7,    0, 0x02, 0x01, 0,    0,    0,  0};
    EXPECT_EQ(BytesOf(castle), expected);
}

// The whole information: 504 bytes, the information block from +8 (its kind lands at +176 and its
// subtype at +340, where the dispatcher looks), the id at +472, then x, y and z.
TEST(UnitInfoMessagesLayoutTest, PlacesTheWholeInformation) {
    smUNITINFO info{};
    std::strcpy(info.szName, "Bog");
    info.kind = 1;
    info.unitSubtype = 160;
    const Bytes m = BytesOf(MakeUnitInfo(info, 0x0708, 1, 2, -1));
    ASSERT_EQ(m.size(), 504u);
    ExpectInfoFields(m, {{0, {0xF8, 0x01, 0, 0, 0x20, 0, 0x47, 0x48}},
                         {8, {'B', 'o', 'g', 0}},
                         {176, {1, 0, 0, 0}},
                         {340, {160, 0, 0, 0}},
                         {472, {8, 7, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                         {488, Bytes(16, 0)}});
}

// The short information: the id at +8, x, y, z from +12, 16 empty bytes, then the first bytes of
// the information block from +40: 232 bytes in all, or 392 in the long form.
TEST(UnitInfoMessagesLayoutTest, PlacesTheShortInformationAndCutsItsBlock) {
    smUNITINFO info{};
    std::memset(&info, 0x5A, sizeof info);
    struct Case {
        int bytes;
        int size;
    } cases[] = {{192, UNIT_SHORT_INFO_SIZE}, {352, UNIT_SHORT_INFO_LONG_SIZE}, {9999, 504}, {-1, 40}};
    for (const Case& c : cases) {
        const sUNIT_SHORT_INFO s = MakeShortUnitInfo(0x802, 10, 20, 30, info, c.bytes);
        ASSERT_EQ(s.head.size, c.size) << c.bytes;
        const Bytes m = BytesOf(s);
        ExpectInfoFields(m, {{0,
                              {static_cast<BYTE>(c.size),
                               static_cast<BYTE>(c.size >> 8),
                               0,
                               0,
                               0x4C,
                               0,
                               0x47,
                               0x48,
                               0x02,
                               0x08,
                               0,
                               0,
                               10,
                               0,
                               0,
                               0,
                               20,
                               0,
                               0,
                               0,
                               30,
                               0,
                               0,
                               0}},
                             {24, Bytes(16, 0)}});
        for (int i = 40; i < 504; ++i)
            ASSERT_EQ(m[static_cast<size_t>(i)], i < c.size ? 0x5A : 0) << c.bytes << " at +" << i;
    }
    EXPECT_EQ(UNIT_SHORT_INFO_SIZE, 232);
    EXPECT_EQ(UNIT_SHORT_INFO_LONG_SIZE, 392);
}

// The information request: 24 bytes. A client's names the unit at +12, where the server reads it;
// the server's own puts the revision it knows at +8.
TEST(UnitInfoMessagesLayoutTest, PacksBothInformationRequestsByteForByte) {
    const Bytes fromClient = {0x18, 0, 0, 0, 0x21, 0, 0x47, 0x48, 0, 0, 0, 0,
                              0x4D, 0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeCharInfoRequest(77)), fromClient);
    const Bytes fromServer = {0x18, 0, 0, 0, 0x21, 0, 0x47, 0x48, 0xFF, 0xFF, 0xFF, 0xFF,
                              0,    0, 0, 0, 0,    0, 0,    0,    0,    0,    0,    0};
    EXPECT_EQ(BytesOf(MakeCharInfoAsk(-1)), fromServer);
}

} // namespace
