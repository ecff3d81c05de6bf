#include "protocol/trade_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The request: the step at +8, the serial it is for at +12, the sender's at +16.
TEST(TradeMessagesLayoutTest, PacksARequestByteForByte) {
    EXPECT_EQ(
        BytesOf(MakeTradeRequest(TRADE_STEP_CANCEL, 0x0102, 0x0A0B)),
        (Bytes{24, 0, 0, 0, 0x42, 0, 0x47, 0x48, 3, 0, 0, 0, 2, 1, 0, 0, 0x0B, 0x0A, 0, 0, 0, 0, 0, 0}));
}

// The keys and the ready: the ids, then four columns of 20 words from +20.
TEST(TradeMessagesLayoutTest, PlacesTheKeysAndTheReadyColumns) {
    sTRADE_KEYS keys = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
    keys.ownId = 7;
    keys.codes[1] = 0x11;
    keys.serials[1] = 0x22;
    keys.sums[19] = 0x33;
    keys.gold = 0x44;
    Bytes expected(TRADE_CHECK_SIZE, 0);
    expected[0] = 0x08, expected[1] = 0x01, expected[4] = 0x43, expected[6] = 0x47, expected[7] = 0x48;
    expected[8] = 7, expected[24] = 0x11, expected[104] = 0x22, expected[256] = 0x33, expected[260] = 0x44;
    EXPECT_EQ(BytesOf(keys), expected);

    sTRADE_FINISH ready = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
    ready.partnerId = 9;
    ready.ownCodes[0] = 1, ready.ownSums[0] = 2, ready.otherCodes[0] = 3, ready.otherSums[19] = 4;
    const Bytes got = BytesOf(ready);
    ASSERT_EQ(got.size(), static_cast<size_t>(TRADE_FINISH_SIZE));
    EXPECT_EQ((Bytes{got[0], got[1], got[4], got[12], got[20], got[100], got[180], got[336]}),
              (Bytes{0x54, 0x01, 0x44, 9, 1, 2, 3, 4}));
}

} // namespace
