#include "protocol/skill_use_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// A skill use, 24 bytes: the selector at +8, the skill word at +12, the two values at +16 and +20;
// both codes carry the same layout.
TEST(SkillUseLayoutTest, PacksASkillUseByteForByte) {
    EXPECT_EQ(BytesOf(MakeSkillUse(MSG_SKILL_CAST, 5, 0x0000043B, 0x0B, -1)),
              (Bytes{24,   0, 0, 0, 0x30, 0x0A, 0x32, 0x50, 5,    0,    0,    0,
                     0x3B, 4, 0, 0, 0x0B, 0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(
        BytesOf(MakeSkillUse(MSG_SKILL_CAST_B, 120, 43, 0, 0)),
        (Bytes{24, 0, 0, 0, 0x20, 0x0A, 0x32, 0x50, 120, 0, 0, 0, 43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The timed state: the index at +8 and the action at +12.
TEST(SkillUseLayoutTest, PacksTheTimedStateByteForByte) {
    EXPECT_EQ(BytesOf(MakeSkillState(4, SKILL_STATE_START)),
              (Bytes{24, 0, 0, 0, 0xC2, 0, 0x47, 0x48, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeSkillState(0, SKILL_STATE_END)),
              (Bytes{24, 0, 0, 0, 0xC2, 0, 0x47, 0x48, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The delayed combat notice: what evaded at +8, a value at +12 and the attacker at +16.
TEST(SkillUseLayoutTest, PacksTheDelayedNoticeByteForByte) {
    EXPECT_EQ(
        BytesOf(MakeDelayedEvent(3, 0, 0x0B0C)),
        (Bytes{24, 0, 0, 0, 0x50, 0x0A, 0x32, 0x50, 3, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0x0B, 0, 0, 0, 0, 0, 0}));
}

} // namespace
