#include "world/warp_links.h"

// PLACEHOLDER: waits for the warps, the item throw and the character model; calls are recorded,
// nothing moves and nothing is thrown.
sWARP_LOG WarpLog = {};
int WarpToField(int field) {
    ++WarpLog.warps;
    WarpLog.lastField = field;
    return 0;
}
int UseWarpGate(int destination) {
    ++WarpLog.gates;
    WarpLog.lastGate = destination;
    return 0;
}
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
int ResetCharBodyModel() {
    ++WarpLog.bodyResets;
    return 1;
}
