#include "protocol/event_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes Words(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.begin(), b.size());
    return b;
}

// The fee travels as the gold item's code at +8 and the amount at +12; the star request its flag at
// +8 and its gold at +12, where the answer's count is read.
TEST(EventMessagesLayoutTest, TheFeeAndTheStarRequestPlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeEventFee(9000)), Words({24, 0x4847004B, 0x05010100, 9000, 0, 0}));
    EXPECT_EQ(BytesOf(MakeTradeConfirm(STAR_PURCHASE, 300000)), Words({24, 0x48478A12, 1, 300000, 0, 0}));
    EXPECT_EQ(BytesOf(MakeTradeConfirm(0, 0)), Words({24, 0x48478A12, 0, 0, 0, 0}));
}

// The boss event's request and state share 40 bytes: the request at +8, its value at +20 and the
// item's words at +32 and +36; the state's selector at +12, countdown at +16 and flag at +20.
TEST(EventMessagesLayoutTest, TheBossEventsRequestAndStatePlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)),
              Words({40, 0x435A0009, 3, 0, 0, 80, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeGrandFuryRequest(GRANDFURY_EXCHANGE, 100, 0x1234, -7)),
              Words({40, 0x435A0009, 6, 0, 0, 100, 0, 0, 0x1234, -7}));
    EXPECT_EQ(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 1, 600, 0)),
              Words({40, 0x435A0009, 4, 1, 600, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_FIGHT, 0, 0, 1)),
              Words({40, 0x435A0009, 5, 0, 0, 1, 0, 0, 0, 0}));
}

} // namespace
