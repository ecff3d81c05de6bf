#include "gamedata/clan_code.h"

// 32-bit signed, divisions truncating toward zero.
int32_t NormalizeClanCode(int32_t a) {
    return a - ((a / 1000000) - (a / 100000000) * 100) * 1000000;
}
