#include "protocol/event_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The family's 24-byte events as their readers take them: the quest event (the unit or first value
// at +8, the kind at +12, the reward at +16), the guide's page (+12), the castle's tax (the owner
// at +8, the percent at +16), the owner's notice (the owner at +8, the buff at +12, the check at
// +20) and the clan refresh (the sender at +8).
TEST(EventMessagesLayoutTest, PacksTheEventsByteForByte) {
    struct Case {
        const char* name;
        Bytes bytes, expected;
    } cases[] = {
        {"quest event",
         BytesOf(MakeQuestEvent(0x1234, 16, 7)),
         {0x18, 0, 0, 0, 0, 0x0D, 0x32, 0x50, 0x34, 0x12, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"guide page",
         BytesOf(MakeGuidePage(0x08020100)),
         {0x18, 0, 0, 0, 0x80, 0x0A, 0x32, 0x50, 0, 0, 0, 0, 0, 1, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"castle tax",
         BytesOf(MakeCastleTax(0x77, 12)),
         {0x18, 0, 0, 0, 0xD0, 0x20, 0x32, 0x50, 0x77, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
        {"owner notice",
         BytesOf(MakeCastleOwnerNotice(0x77, 3, 0x43535452)),
         {0x18, 0, 0, 0, 0x35, 0x0A, 0x32, 0x50, 0x77, 0,    0,    0,
          3,    0, 0, 0, 0,    0,    0,    0,    0x52, 0x54, 0x53, 0x43}},
        {"clan refresh",
         BytesOf(MakeClanRefresh(0x901)),
         {0x18, 0, 0, 0, 0x10, 0x0C, 0x32, 0x50, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// The warehouse's owner: 52 bytes, the version at +8, the account's name from +20 within its 32
// bytes, always ended.
TEST(EventMessagesLayoutTest, PacksTheWarehouseOwnerWithinItsField) {
    const Bytes m = BytesOf(MakeWarehouseName(3, "keeper"));
    ASSERT_EQ(m.size(), 52u);
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 27),
              (Bytes{0x34, 0, 0, 0, 0xFF, 0, 0x47, 0x48, 3,   0,   0,   0,   0, 0,
                     0,    0, 0, 0, 0,    0, 'k',  'e',  'e', 'p', 'e', 'r', 0}));
    const std::string longName(40, 'a');
    const Bytes cut = BytesOf(MakeWarehouseName(3, longName.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data()) + 20), std::string(31, 'a'));
    EXPECT_EQ(cut[51], 0);
}

} // namespace
