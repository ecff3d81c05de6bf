/*
 * Checks the byte layout of relays and of the timer stop, and the limits within which a relay is
 * built and read. MakeRelay's output is compared with bytes written out by hand. One table of
 * sizes then drives both MakeRelay and ReadRelay, so the two must accept and refuse the same
 * carried messages.
 */
#include "protocol/relay_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;

// A relay: its own header (size = the carried message's + 8), then the carried message whole.
TEST(RelayMessagesLayoutTest, PacksARelayByteForByte) {
    const Bytes carried = {0x0C, 0, 0, 0, 0x34, 0x12, 0, 0, 9, 8, 7, 6};
    for (uint32_t code :
         {MSG_RELAY_DATA, MSG_RELAY_ALL, MSG_RELAY_AREA, MSG_TIMER_CLEAR_A, MSG_TIMER_CLEAR_F}) {
        // The 0xEE fill keeps a byte that MakeRelay leaves unwritten from passing as an expected
        // zero.
        Bytes out(64, 0xEE);
        ASSERT_EQ(MakeRelay(code, carried.data(), 12, 4096, out.data(), 64), 20);
        Bytes expected = {0x14, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            expected.push_back(static_cast<BYTE>(code >> (8 * i)));
        expected.insert(expected.end(), carried.begin(), carried.end());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), expected) << std::hex << code;
        EXPECT_TRUE(IsRelayCode(code));
    }
    EXPECT_FALSE(IsRelayCode(MSG_TIMER_STOP)) << "the stop carries no message";
}

TEST(RelayMessagesLayoutTest, PacksAndReadsOnlyAWholeCarriedMessage) {
    struct Case {
        const char* what;
        int32_t carriedSize;
        int available;
        int maxCarried;
        // The whole relay's size, carriedSize + 8, or 0 when refused: 4096 gives 4104, while 4097
        // exceeds maxCarried.
        int made;
    } cases[] = {
        {"whole", 16, 16, 4096, 24},
        {"a header alone", 8, 8, 4096, 16},
        {"shorter than a header", 7, 16, 4096, 0},
        {"runs past what is there", 17, 16, 4096, 0},
        {"above the bound", 4097, 5000, 4096, 0},
        {"at the bound", 4096, 5000, 4096, 4104},
    };
    for (const Case& c : cases) {
        Bytes message(static_cast<size_t>(c.available), 0);
        std::memcpy(message.data(), &c.carriedSize, 4);
        Bytes out(8 + 5000);
        EXPECT_EQ(MakeRelay(MSG_RELAY_DATA, message.data(), c.available, c.maxCarried, out.data(),
                            static_cast<int>(out.size())),
                  c.made)
            << c.what;
        // The reader takes what the maker made, and refuses the same faults in a relay.
        Bytes relay(static_cast<size_t>(8 + c.available), 0);
        // The relay's own 8 header bytes stay zero, so the outcome here turns on the carried size
        // word, the length and the bound.
        std::memcpy(relay.data() + RELAY_MESSAGE_OFFSET, message.data(), message.size());
        // Starting from a non-null value proves that a refusal itself sets the pointer to null.
        const BYTE* carried = reinterpret_cast<const BYTE*>(1);
        EXPECT_EQ(ReadRelay(relay.data(), static_cast<int>(relay.size()), c.maxCarried, &carried),
                  c.made ? c.carriedSize : 0)
            << c.what;
        EXPECT_EQ(carried, c.made ? relay.data() + RELAY_MESSAGE_OFFSET : nullptr) << c.what;
    }
    Bytes small(20);
    const Bytes carried = {0x10, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    // The relay would need 8 + 16 = 24 bytes, and the buffer has 20.
    EXPECT_EQ(MakeRelay(MSG_RELAY_ALL, carried.data(), 16, 4096, small.data(), 20), 0) << "no room";
}

// The timer's stop: 16 bytes, the kind at +12.
TEST(RelayMessagesLayoutTest, TheTimerStopCarriesItsKindAtTwelve) {
    // MakeMessage fills in the size and code; the word at +8 stays zero.
    sTIMER_STOP stop = MakeMessage<sTIMER_STOP>(MSG_TIMER_STOP);
    stop.kind = 14;
    const Bytes expected = {0x10, 0, 0, 0, 0x04, 0x60, 0x32, 0x50, 0, 0, 0, 0, 14, 0, 0, 0};
    EXPECT_EQ(net_test::BytesOf(stop), expected);
}

} // namespace
