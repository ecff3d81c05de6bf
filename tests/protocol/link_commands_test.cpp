#include "protocol/link_commands.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The common form: the kind at +8, the first value at +12, the data from +32; a hello, a
// keep-alive and a grant are 160 bytes of it.
TEST(LinkCommandsLayoutTest, PacksTheCommonFormByteForByte) {
    sLINK_COMMAND c = MakeLinkCommand(LINK_GOLD_GRANT, 3);
    c.data[0] = 0x0501;
    c.data[1] = 2500;
    const Bytes m = BytesOf(c);
    Bytes expected(176, 0);
    const Bytes head = {0xA0, 0, 0, 0, 0, 0, 0x40, 0x48, 0x10, 0x11, 0, 0, 3, 0, 0, 0};
    std::copy(head.begin(), head.end(), expected.begin());
    const Bytes data = {0x01, 0x05, 0, 0, 0xC4, 0x09, 0, 0};
    std::copy(data.begin(), data.end(), expected.begin() + 32);
    EXPECT_EQ(m, expected);
    EXPECT_EQ(LINK_CLOCK_SIZE, 36) << "a pong ends after its clock at +32";
    EXPECT_EQ(LINK_STATUS_CLOCK, 36) << "the status's clock follows the unit's id";
}

// The player check: the id at +12, the account hash at +16, the name at +20, 52 bytes.
TEST(LinkCommandsLayoutTest, PacksThePlayerCheckByteForByte) {
    const Bytes m = BytesOf(MakeLinkPlayerCheck(LINK_PLAYER_CHECK, 0x0102, 0xA0B0C0D0, "Hero"));
    Bytes expected(52, 0);
    const Bytes head = {0x34, 0,    0, 0, 0,    0,    0x40, 0x48, 0x00, 0x13, 0,   0,
                        0x02, 0x01, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 'H',  'e',  'r', 'o'};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(m, expected);
    EXPECT_EQ(std::string(MakeLinkPlayerCheck(LINK_PLAYER_CHECK, 0, 0, std::string(40, 'n').c_str()).name),
              std::string(31, 'n'));
}

} // namespace
