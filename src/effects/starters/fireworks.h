// The firework sequence: one number names four fireworks, one per base-20 digit, most significant
// first; each digit picks a row of the table (a burst and a bomb).
#pragma once

#include <cstdint>

constexpr int FIRECRACKER_ROWS = 20;
// What SplitBase20Number gives for a number that has no four digits.
constexpr uint32_t BASE20_INVALID = 0xFFFFFFFFu;
// The largest number of four base-20 digits.
constexpr int BASE20_MAX = 159999;

struct sFIRECRACKER_ROW {
    int32_t burstKind; // 0..4
    int32_t bombKind;  // 0..3; 3 is no bomb
};
extern const sFIRECRACKER_ROW FireCrackerTable[FIRECRACKER_ROWS];

// ((a x 256 + b) x 256 + c) x 256 + d, each below 256.
uint32_t PackFourBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// The four base-20 digits of n packed one per byte, the most significant in the top byte, for n in
// 0..159999; BASE20_INVALID for any other n.
uint32_t SplitBase20Number(int32_t n);
// The digit of a split number, 0 the most significant (the first firework).
inline int Base20Digit(uint32_t split, int i) {
    return int((split >> (8 * (3 - i))) & 0xFF);
}
