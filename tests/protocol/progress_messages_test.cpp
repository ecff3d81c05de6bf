#include "protocol/progress_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes Zeros(int n) {
    return Bytes(static_cast<size_t>(n), 0);
}

constexpr uint8_t kSessionKey[SESSION_KEY_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFF};

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The start of play (the server's time at +8), its answer (the character's id at +8, 24 bytes),
// the character's id (the account at +8, the id at +12, the session key from +16), the save's answer (result
// +12, tax +16, owner clan +20), a recovery (values A, B, C from +8, the source at +20), the death report
// (kind, unit, value from +8) and a bodiless signal of 24 bytes.
TEST(ProgressMessagesLayoutTest, PacksTheSmallMessagesByteForByte) {
    struct Case {
        const char* name;
        Bytes bytes, expected;
    } cases[] = {
        {"game start",
         BytesOf(MakeGameStart(0x01020304)),
         {0x10, 0, 0, 0, 0x80, 0, 0x47, 0x48, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"game start answer", BytesOf(MakeGameStartAck(4242)),
         Join({0x18, 0, 0, 0, 0x70, 0x60, 0x32, 0x50, 0x92, 0x10, 0, 0}, Zeros(12))},
        {"character id without a key", BytesOf(MakeCharId(1, 4242)),
         Join({0x20, 0, 0, 0, 0x83, 0, 0x47, 0x48, 1, 0, 0, 0, 0x92, 0x10, 0, 0}, Zeros(16))},
        {"character id with its session key", BytesOf(MakeCharId(1, 4242, kSessionKey)),
         Join({0x20, 0, 0, 0, 0x83, 0, 0x47, 0x48, 1, 0, 0, 0, 0x92, 0x10, 0, 0},
              Bytes(kSessionKey, kSessionKey + SESSION_KEY_SIZE))},
        {"save answer", BytesOf(MakeSaveAck(1, 5, 0x77)), {0x18, 0, 0, 0, 0x84, 0, 0x47, 0x48, 0, 0, 0, 0, 1,
                                                           0,    0, 0, 5, 0,    0, 0,    0x77, 0, 0, 0}},
        {"area recovery",
         BytesOf(MakeRecovery(MSG_RECOVERY_3, 300, 2, 150, 0x4242)),
         {0x18, 0, 0, 0, 0xD4, 0, 0x47, 0x48, 0x2C, 1, 0, 0, 2, 0, 0, 0, 0x96, 0, 0, 0, 0x42, 0x42, 0, 0}},
        {"mana recovery",
         BytesOf(MakeRecovery(MSG_RECOVERY_6, 0, 40, 0, 7)),
         {0x18, 0, 0, 0, 0xD8, 0, 0x47, 0x48, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}},
        {"death report",
         BytesOf(MakeDeathReport(DEATH_REPORT_REVIVED, 0x11, 0x1234)),
         {0x18, 0, 0, 0, 0, 0x0E, 0x32, 0x50, 2, 0, 0, 0, 0x11, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0}},
        {"save now", BytesOf(MakeProgressSignal(MSG_SAVE_NOW)),
         Join({0x18, 0, 0, 0, 0xE8, 0, 0x47, 0x48}, Zeros(16))},
        {"disconnect notice", BytesOf(MakeProgressSignal(MSG_DISCONNECT_NOTICE)),
         Join({0x18, 0, 0, 0, 0xE6, 0, 0x47, 0x48}, Zeros(16))},
        {"boosters end", BytesOf(MakeProgressSignal(MSG_BOOSTER_END)),
         Join({0x18, 0, 0, 0, 0x78, 0, 0x47, 0x48}, Zeros(16))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// Experience: 40 bytes, the monster at +8, the 64-bit amount as its low word at +16 and its high
// word at +20, the check at +24 and the party total's check at +32 (both left to the sender).
TEST(ProgressMessagesLayoutTest, PacksTheExperienceAsTwoWordsAndReadsThemBack) {
    struct Case {
        const char* name;
        uint32_t code;
        int32_t monster;
        int64_t amount;
        Bytes head;
    } cases[] = {
        {"a quest kill", MSG_EXP_GAIN_QUEST, 0x77, 0x0000000200000010LL, {0x28, 0, 0, 0, 0x31, 0, 0x47, 0x48,
                                                                          0x77, 0, 0, 0, 0,    0, 0,    0,
                                                                          0x10, 0, 0, 0, 2,    0, 0,    0}},
        {"a kill", MSG_EXP_GAIN, 5, 1000, {0x28, 0, 0, 0, 0x29, 0, 0x47, 0x48, 5, 0, 0, 0,
                                           0,    0, 0, 0, 0xE8, 3, 0,    0,    0, 0, 0, 0}},
        {"a grant taken back", MSG_EXP_GAIN_CHECKED, 0, -1, {0x28, 0,    0,    0,    9,    0,    0x6A, 0x6A,
                                                             0,    0,    0,    0,    0,    0,    0,    0,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        const sEXP_GAIN m = MakeExpGain(c.code, c.monster, c.amount);
        EXPECT_EQ(BytesOf(m), Join(c.head, Zeros(16))) << c.name;
        EXPECT_EQ(ExpGainAmount(m), c.amount) << c.name;
    }
}

} // namespace
