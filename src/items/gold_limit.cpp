// The carried-gold cap and its check.
#include "items/box_item_links.h"

#include "base/shell_state.h"

#include "units/unit_info.h"

int64_t GoldCapFor(int level, int classTier) {
    if (level <= 10) return 200000;
    switch (classTier) {
    case 0:
        return static_cast<int64_t>(level - 9) * 200000;
    case 1:
        return 10000000;
    case 2:
        return 50000000;
    case 3:
        return 100000000;
    default:
        return 150000000;
    }
}

int CheckGoldLimit(int amount) {
    if (!PlayerInfo) return 0;
    return static_cast<int64_t>(PlayerInfo->money) + amount <=
                   GoldCapFor(PlayerInfo->level, PlayerInfo->classTier)
               ? 1
               : 0;
}
