/*
 * Computes check words by running selected message bytes or values through the shared check
 * functions, or through a small keyed mix for unit hits.
 */
#include "net/message_checks.h"

#include "net/protocol.h"

// Reads up to byte 47, so the message must hold at least 48 bytes.
uint32_t MakeAttackResultCheck(const void* message) {
    return MakeCheckWord(static_cast<const BYTE*>(message) + 8, 40);
}

uint32_t MakeUnitHitCheck(int32_t damage, int32_t x, int32_t y, int32_t z) {
    constexpr uint32_t HIT_CHECK_KEY = 0x5A3C96E1u;
    // Unsigned arithmetic makes overflow wrap identically on both ends. Damage 1 at position 0, 0,
    // 0 gives 0x2F7D ^ 0x5A3C96E1 = 0x5A3CB99C.
    const uint32_t d = static_cast<uint32_t>(damage);
    return ((d * 0x2F7Du) + (static_cast<uint32_t>(x) ^ static_cast<uint32_t>(z)) +
            static_cast<uint32_t>(y)) ^
           HIT_CHECK_KEY;
}

uint64_t MakeExpGainCheck(const void* message) {
    return MakeCheckWord64(static_cast<const uint8_t*>(message) + 8, 16);
}

uint64_t MakeExpCheckedCheck(const void* message) {
    return MakeCheckWord64(static_cast<const uint8_t*>(message) + 16, 8);
}

uint32_t MakeBoosterGrantCheck(int32_t value, int32_t experience, int32_t kind) {
    const int32_t words[3] = {value, experience, kind};
    return MakeCheckWord(words, sizeof(words));
}

int32_t MakeGoldGrantCheck(int32_t checksum, uint32_t clock, int32_t goldGranted) {
    const int32_t words[3] = {checksum, static_cast<int32_t>(clock), goldGranted};
    return static_cast<int32_t>(MakeCheckWord(words, sizeof(words)));
}
