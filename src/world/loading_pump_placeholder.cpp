#include "world/loading_pump.h"

// PLACEHOLDER: waits for the play loop's loading pump (busy flag, dispatch of the pending
// messages); until then a long load does not yield to the window.
int PumpLoadingMessages() {
    return 1;
}
// PLACEHOLDER: waits for the loading lamp's thread; nothing is drawn while a stage loads.
int StartLoadingLamp() {
    return 1;
}
// PLACEHOLDER: waits for the loading lamp's thread.
int StopLoadingLamp() {
    return 1;
}
