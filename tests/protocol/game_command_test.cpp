#include "protocol/game_command.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The client's step: the step +8, the quest +12, the value +16 and the extra word +20.
TEST(GameCommandLayoutTest, PacksTheCommandByteForByte) {
    EXPECT_EQ(BytesOf(MakeGameCommand(3, 0x0101, 7, -1)),
              (Bytes{24, 0, 0, 0, 0x20, 0x02, 0x32, 0x50, 3,    0,    0,    0,
                     1,  1, 0, 0, 7,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF}));
}

// The server's answer: the step +8, the reward +12, its check +16 and the quest +20.
TEST(GameCommandLayoutTest, PacksTheAnswerByteForByte) {
    EXPECT_EQ(
        BytesOf(MakeGameCommandAnswer(2, 0x01000000, 0x0A0B, 0x0100)),
        (Bytes{24, 0, 0, 0, 0x20, 0x02, 0x32, 0x50, 2, 0, 0, 0, 0, 0, 0, 1, 0x0B, 0x0A, 0, 0, 0, 1, 0, 0}));
}

} // namespace
