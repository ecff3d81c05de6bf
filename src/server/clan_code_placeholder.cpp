#include "server/clan_code.h"

// PLACEHOLDER: belongs with the game server's clan rules; the formula is complete (32-bit signed,
// divisions truncating toward zero).
int32_t NormalizeClanCode(int32_t a) {
    return a - ((a / 1000000) - (a / 100000000) * 100) * 1000000;
}
