/*
 * Pins the wire bytes of small combat messages: one table pairs each builder's result, flattened
 * by BytesOf, with the words expected, and a single loop compares them.
 */
#include "protocol/combat_relays.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// Little-endian words, as the messages are written.
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    // The shift takes the lowest byte first, whatever the host's byte order: 0x484700C3 becomes C3
    // 00 47 48.
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(w >> (8 * i)));
    return b;
}

TEST(CombatRelaysLayoutTest, PacksEachMessageByteForByte) {
    // Sixteen different values, so a swapped or shifted byte shows; the first four read back as
    // the word 0x04030201.
    const BYTE resist[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* what;
        Bytes bytes;
        // Starts with the size in bytes, four per word listed, then the code; a negative value
        // stands as its two's complement, -3 as 0xFFFFFFFD.
        Bytes expected;
    } cases[] = {
        {"wisp", BytesOf(MakeWisp(40, 0x1001, 0x2002)), Words({24, 0x484700C3, 15, 40, 0x1001, 0x2002})},
        {"holy mind", BytesOf(MakeHolyMind(HolyMindValue(3), 0x1001, 0x2002)),
         Words({24, 0x484700D3, 15, 29, 0x1001, 0x2002})},
        {"item effect", BytesOf(MakeItemEffect(0x01080004, 5, 6, 7)),
         Words({24, 0x50320A10, 5, 0x01080004, 6, 7})},
        {"running-skill toggle", BytesOf(MakeRunningSkillToggle(0x04080001, 1)),
         Words({24, 0x50320A40, 0x04080001, 1, 0, 0})},
        {"stat block", BytesOf(MakeCharStatBlock(resist, -3)),
         Words({32, 0x50320A60, 0, 0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D, 0xFFFFFFFD})},
        {"recovery", BytesOf(MakeRecovery(MSG_RECOVERY_1, 10, 20, 30, 0x2002)),
         Words({24, 0x484700D0, 10, 20, 30, 0x2002})},
        {"combat information", BytesOf(MakeCombatInfo(-1, 6, 250)),
         Words({20, 0x43550004, 0xFFFFFFFF, 6, 250})},
        {"skill on a target", BytesOf(MakeSkillOnTarget(0x3003, 9, 10, SKILL_CODE_SOUL_MANACLE)),
         Words({24, 0x484700C1, 0x3003, 9, 10, 0x50020002})},
    };
    // EXPECT_EQ lets the later rows run after a mismatch, and the label tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.what;
}

} // namespace
