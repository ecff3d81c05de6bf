/*
 * Checks the bytes MakeWindowSignal builds from a message code and one value. Each table row holds
 * the whole expected message, and the loop compares it byte for byte, so a moved word or a changed
 * code fails under that row's name.
 */
#include "protocol/window_signals.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The one-window signals: 24 bytes, the window's mode, kind or value at +12 (where the client reads
// the craft window's 200, the aging window's 1, and the notice board's 5), the
// rest zero.
TEST(WindowSignalsLayoutTest, PutsTheValueAtTwelve) {
    struct Case {
        const char* name;
        uint32_t code;
        int32_t value;
        // Words stand low byte first: 0x18, 0, 0, 0 is the size 24, and 0x49, 0, 0x47, 0x48 is the
        // code 0x48470049. A row whose value is 0 proves only the size and the code, since its
        // value looks like the zeros around it.
        Bytes expected;
    } cases[] = {
        {"craft window", MSG_OPEN_WINDOW_6, 200, {0x18, 0, 0, 0, 0x49, 0, 0x47, 0x48, 0, 0, 0, 0,
                                                  200,  0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0}},
        {"aging window", MSG_OPEN_WINDOW_7, 1, {0x18, 0, 0, 0, 0x4D, 0, 0x47, 0x48, 0, 0, 0, 0,
                                                1,    0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0}},
        {"notice board", MSG_EVENT_END, 5, {0x18, 0, 0, 0, 0x4A, 0, 0x47, 0x48, 0, 0, 0, 0,
                                            5,    0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0}},
        {"compound window", MSG_OPEN_WINDOW_17, 0, {0x18, 0, 0, 0, 0x24, 0x51, 0x32, 0x50, 0, 0, 0, 0,
                                                    0,    0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0}},
        {"manufacture window", MSG_OPEN_WINDOW_11, 0, {0x18, 0, 0, 0, 0, 0x60, 0x32, 0x50, 0, 0, 0, 0,
                                                       0,    0, 0, 0, 0, 0,    0,    0,    0, 0, 0, 0}},
        {"clan menu", MSG_CLAN_MENU, 0, {0x18, 0, 0, 0, 0, 0x8A, 0x47, 0x48, 0, 0, 0, 0,
                                         0,    0, 0, 0, 0, 0,    0,    0,    0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesOf(MakeWindowSignal(c.code, c.value)), c.expected) << c.name;
}

} // namespace
