#include "protocol/unit_hit_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The hit: 52 bytes, the attacker at +8, the player at +12, the attack point from +16, the flags
// word at +28 (0x80 and the reflected amount in its high half, where the client reads the guard
// value), the range at +32, the damage at +36, the hit check at +40, the level and rating (or the
// negated skill and its level) at +44 and +46, the result check at +48.
TEST(UnitHitMessagesLayoutTest, PacksTheHitByteForByte) {
    sUNIT_HIT hit = MakeUnitHit(0x1001, 0x2002, 256, 512, -256, 0x80 | 25u << 16, 8192, 300);
    hit.hitCheck = 0xA1B2C3D4u;
    hit.skill = -0x2C;
    hit.skillLevel = 3;
    hit.check = 0x01020304u;
    const Bytes expected = {0x34, 0,    0,    0,    0x30, 0,    0x47, 0x48, 0x01, 0x10, 0,    0,    0x02,
                            0x20, 0,    0,    0,    1,    0,    0,    0,    2,    0,    0,    0,    0xFF,
                            0xFF, 0xFF, 0x80, 0,    25,   0,    0,    0x20, 0,    0,    0x2C, 0x01, 0,
                            0,    0xD4, 0xC3, 0xB2, 0xA1, 0xD4, 0xFF, 3,    0,    4,    3,    2,    1};
    EXPECT_EQ(BytesOf(hit), expected);
}

// The flags and the status travel as 32-bit words over two 16-bit halves each.
TEST(UnitHitMessagesLayoutTest, SplitsTheFlagsAndStatusWordsIntoTheirHalves) {
    struct Case {
        uint32_t word;
        uint16_t low;
        int16_t high;
    } cases[] = {{0x80, 0x80, 0}, {0x00190080, 0x80, 25}, {0x0004FF4E, 0xFF4E, 4}, {0xFFFF0001, 1, -1}};
    for (const Case& c : cases) {
        sUNIT_HIT hit = MakeUnitHit(1, 2, 0, 0, 0, c.word, 0, 0);
        EXPECT_EQ(hit.kind, c.low) << std::hex << c.word;
        EXPECT_EQ(hit.guard, c.high) << std::hex << c.word;
        EXPECT_EQ(UnitHitFlags(hit), c.word);
        SetUnitHitStatus(&hit, c.word);
        EXPECT_EQ(static_cast<uint16_t>(hit.skill), c.low);
        EXPECT_EQ(hit.skillLevel, c.high);
    }
}

} // namespace
