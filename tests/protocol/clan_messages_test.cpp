#include "protocol/clan_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// 136 bytes: the target at +8, the kind at +12, the sender at +16, the account from +20, the text
// from +52; both texts cut to their fields and ended.
TEST(ClanMessagesLayoutTest, PacksAnEventByteForByte) {
    Bytes expected(CLAN_EVENT_SIZE, 0);
    expected[0] = 136, expected[4] = 0x00, expected[5] = 0x0C, expected[6] = 0x32, expected[7] = 0x50;
    expected[8] = 9, expected[12] = 1, expected[16] = 7;
    expected[20] = 'a', expected[21] = 'c';
    expected[52] = 'C', expected[53] = 'l';
    EXPECT_EQ(BytesOf(MakeClanEvent(9, CLAN_EVENT_INVITE, 7, "ac", "Clan", 2)), expected);
    const std::string longText(200, 'x');
    const sCLAN_EVENT cut = MakeClanEvent(9, CLAN_EVENT_ACCEPT, 7, longText.c_str(), longText.c_str(), 500);
    EXPECT_EQ(std::string(cut.account), std::string(CLAN_EVENT_ACCOUNT_SIZE - 1, 'x'));
    EXPECT_EQ(std::string(cut.text), std::string(CLAN_EVENT_TEXT_SIZE - 1, 'x'));
}

} // namespace
