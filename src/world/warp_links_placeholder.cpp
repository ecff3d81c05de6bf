#include "world/warp_links.h"

// PLACEHOLDER: waits for the item throw; calls are recorded, nothing is thrown.
sWARP_LOG WarpLog = {};
int ThrowMouseItem(int count) {
    ++WarpLog.throws;
    WarpLog.lastThrow = count;
    return 0;
}
int ThrowGold(int amount) {
    ++WarpLog.goldThrows;
    WarpLog.lastGold = amount;
    return 0;
}
