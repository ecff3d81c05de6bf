#include "protocol/keep_alive.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The keep-alive of every link as the client sends it: 24 bytes, the pass counter at +8, the
// estimated server clock at +12, +16 empty for the server's clock, the area identity at +20.
TEST(KeepAliveLayoutTest, PacksEachLinksKeepAliveByteForByte) {
    struct Case {
        uint32_t code;
        int32_t identity;
        Bytes bytes;
    } cases[] = {
        {MSG_ALIVE_MAIN, 0, {0x18, 0, 0, 0, 0x8B, 0, 0x47, 0x48, 7, 0, 0, 0,
                             4,    3, 2, 1, 0,    0, 0,    0,    0, 0, 0, 0}},
        {MSG_ALIVE_DATA, 0, {0x18, 0, 0, 0, 0x8E, 0, 0x47, 0x48, 7, 0, 0, 0,
                             4,    3, 2, 1, 0,    0, 0,    0,    0, 0, 0, 0}},
        {MSG_ALIVE_USER, 0, {0x18, 0, 0, 0, 0x8F, 0, 0x47, 0x48, 7, 0, 0, 0,
                             4,    3, 2, 1, 0,    0, 0,    0,    0, 0, 0, 0}},
        {MSG_ALIVE_EXTEND, 0, {0x18, 0, 0, 0, 0x90, 0, 0x47, 0x48, 7, 0, 0, 0,
                               4,    3, 2, 1, 0,    0, 0,    0,    0, 0, 0, 0}},
        {MSG_ALIVE_AREA, 0x0A0B0C0D, {0x18, 0, 0, 0, 0x91, 0, 0x47, 0x48, 7,    0,    0,    0,
                                      4,    3, 2, 1, 0,    0, 0,    0,    0x0D, 0x0C, 0x0B, 0x0A}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesOf(MakeKeepAlive(c.code, 7, 0x01020304, c.identity)), c.bytes) << std::hex << c.code;
}

// The echo goes back as it came; only the Main link's carries the server's clock, at +16.
TEST(KeepAliveLayoutTest, EchoPutsTheServerClockOnlyIntoTheMainLinks) {
    for (uint32_t code : {MSG_ALIVE_MAIN, MSG_ALIVE_DATA, MSG_ALIVE_USER, MSG_ALIVE_EXTEND, MSG_ALIVE_AREA}) {
        const sKEEP_ALIVE sent = MakeKeepAlive(code, 3, 900, 0x4242);
        Bytes expected = BytesOf(sent);
        if (code == MSG_ALIVE_MAIN) {
            expected[16] = 0x78;
            expected[17] = 0x56;
            expected[18] = 0x34;
            expected[19] = 0x12;
        }
        EXPECT_EQ(BytesOf(MakeKeepAliveEcho(sent, 0x12345678)), expected) << std::hex << code;
    }
}

TEST(KeepAliveLayoutTest, ReadsOnlyAWholeKeepAlive) {
    const Bytes whole = BytesOf(MakeKeepAlive(MSG_ALIVE_USER, 1, 2, 3));
    sKEEP_ALIVE read{};
    EXPECT_FALSE(ReadMessage(whole.data(), KEEP_ALIVE_SIZE - 1, &read));
    EXPECT_EQ(read.head.code, 0u) << "a short message leaves the layout untouched";
    ASSERT_TRUE(ReadMessage(whole.data(), KEEP_ALIVE_SIZE, &read));
    EXPECT_EQ(BytesOf(read), whole);
}

TEST(KeepAliveLayoutTest, KnowsTheFiveLinkCodesAndNoOther) {
    for (uint32_t code : {MSG_ALIVE_MAIN, MSG_ALIVE_DATA, MSG_ALIVE_USER, MSG_ALIVE_EXTEND, MSG_ALIVE_AREA})
        EXPECT_TRUE(IsKeepAliveCode(code)) << std::hex << code;
    // The second Data code is only ever received; the data state shares the range.
    for (uint32_t code : {MSG_ALIVE_DATA_B, 0x4847008Au, 0x4847008Cu, 0u})
        EXPECT_FALSE(IsKeepAliveCode(code)) << std::hex << code;
}

} // namespace
