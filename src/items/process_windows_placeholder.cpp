#include "items/item_windows.h"

// PLACEHOLDER: waits for the item-processing windows: no request is sent (each routine only takes
// the pending flag as the real one does), no slot sum is kept and no particle is drawn.
int32_t CraftWindow::ownPendingMark = 0;
int32_t ItemRequestPending = 0;
sPROCESS_REQUEST_LOG ProcessRequestLog = {};

namespace {

int TakeRequest() {
    if (ItemRequestPending) return 0;
    ItemRequestPending = 1;
    return 1;
}

} // namespace

int SmeltingWindow::SendRequest() {
    ++ProcessRequestLog.smelting;
    return TakeRequest();
}
int ManufactureWindow::SendRequest() {
    ++ProcessRequestLog.manufacture;
    return TakeRequest();
}
int ItemResetWindow::SendRequest() {
    ++ProcessRequestLog.itemReset;
    return TakeRequest();
}
int ExtraItemWindow::SendRequest() {
    ++ProcessRequestLog.sixth;
    return 0;
}
int SmeltingWindow::ComputeSlotChecksum() {
    return 0;
}
int ManufactureWindow::ComputeSlotChecksum() {
    return 0;
}
int ItemResetWindow::ComputeSlotChecksum() {
    return 0;
}
int DrawInterfaceParticle(const InterfaceParticle*) {
    return 0;
}
