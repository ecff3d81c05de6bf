/*
 * Checks that a fund contribution is packed into the expected 24 bytes in both modes, by comparing
 * the whole message with a written-out row of bytes.
 */
#include "protocol/fund_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The contribution: 24 bytes, the mode at +8 and the amount at +12.
TEST(FundMessagesLayoutTest, PacksTheContributionByteForByte) {
    struct Case {
        int32_t mode, amount;
        // Words lie low byte first: 300000 is 0x000493E0, so +12 holds E0 93 04 00.
        Bytes bytes;
    } cases[] = {
        {FUND_MODE_GOLD, 300000, {0x18, 0,    0,    0, 0x16, 0x8A, 0x47, 0x48, 1, 0, 0, 0,
                                  0xE0, 0x93, 0x04, 0, 0,    0,    0,    0,    0, 0, 0, 0}},
        {FUND_MODE_ITEMS, 0, {0x18, 0, 0, 0, 0x16, 0x8A, 0x47, 0x48, 0, 0, 0, 0,
                              0,    0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesOf(MakeFundContribution(c.mode, c.amount)), c.bytes) << c.amount;
}

} // namespace
