#include "protocol/quest_steps.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// Giving up the last hunt: the state +8, the quest +12, the value +16 and the extra word +20.
TEST(QuestStepLayoutTest, PacksTheStepByteForByte) {
    EXPECT_EQ(BytesOf(MakeQuestStep(MSG_QUEST_ABANDON, 8, 48, 200, -1)),
              (Bytes{24, 0, 0, 0, 0x02, 0x01, 0x47, 0x48, 8,    0,    0,    0,
                     48, 0, 0, 0, 200,  0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF}));
}

// The report: the first count, the quest, the two done flags, the first kill number, 1, the
// other two kill numbers.
TEST(QuestStepLayoutTest, PacksTheDailyReportByteForByte) {
    const int32_t kills[3] = {58, 59, 0x0102};
    EXPECT_EQ(BytesOf(MakeDailyQuestReport(20, 66, 0, 1, kills)),
              (Bytes{40, 0, 0, 0, 0x77, 0x00, 0x47, 0x48, 20, 0, 0, 0, 66, 0, 0, 0, 0, 0, 0, 0,
                     1,  0, 0, 0, 58,   0,    0,    0,    1,  0, 0, 0, 59, 0, 0, 0, 2, 1, 0, 0}));
}

} // namespace
