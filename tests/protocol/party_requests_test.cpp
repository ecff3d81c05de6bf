/*
 * Holds MakePartyCommand to literal bytes, so a changed command value, size or field place fails
 * here.
 */
#include "protocol/party_requests.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// 24 bytes: the command at +8, the member's serial at +12, the rest empty.
TEST(PartyRequestsLayoutTest, PacksACommandByteForByte) {
    // The serial's four bytes all differ, which shows that it is sent low byte first.
    EXPECT_EQ(BytesOf(MakePartyCommand(PARTY_COMMAND_REMOVE, 0x0A0B0C0D)),
              (Bytes{24,   0,    0,    0,    0xA5, 0, 0x47, 0x48, 1, 0, 0, 0,
                     0x0D, 0x0C, 0x0B, 0x0A, 0,    0, 0,    0,    0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakePartyCommand(PARTY_COMMAND_LEAVE, 0)),
              (Bytes{24, 0, 0, 0, 0xA5, 0, 0x47, 0x48, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
