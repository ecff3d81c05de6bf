#include "items/item_windows.h"

// The processing windows' shared busy state and the request log the animation's tests read.
int32_t CraftWindow::ownPendingMark = 0;
int32_t ItemRequestPending = 0;
sPROCESS_REQUEST_LOG ProcessRequestLog = {};

// PLACEHOLDER: waits for the sixth processing window and the interface particles' drawing: no
// request is sent and no particle is drawn.
int ExtraItemWindow::SendRequest() {
    ++ProcessRequestLog.sixth;
    return 0;
}
int DrawInterfaceParticle(const InterfaceParticle*) {
    return 0;
}
