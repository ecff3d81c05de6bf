#include "world/world_services.h"

#include "engine/stage.h"
#include "units/unit_services.h"

#include "app/winmain.h"

#include <cstring>

// PLACEHOLDER: waits for the target portrait.
sPORTRAIT_STATE PortraitState = {};

// PLACEHOLDER: waits for the target portrait; only its shown state.
int ClearPortrait() {
    PortraitState.shown = 0;
    PortraitState.source = nullptr;
    return 1;
}
// PLACEHOLDER: waits for the portrait buttons; none is shown.
int GetPortraitButtonAt(int, int) {
    return -1;
}

// PLACEHOLDER: waits for the target portrait; nothing is drawn.
int DrawCharPortrait(float, float, int) {
    return 0;
}
// PLACEHOLDER: waits for the target portrait's buttons; nothing is drawn.
int DrawPortraitButtons() {
    return 0;
}
// PLACEHOLDER: waits for the arena score board; nothing is drawn.
int DrawEventScoreBoard() {
    return 0;
}
// PLACEHOLDER: waits for the ground-item display filter; every item is shown.
bool IsGroundItemShown(DropItem*) {
    return true;
}

// PLACEHOLDER: waits for the minimap; nothing is drawn.
int DrawMiniMap() {
    return 0;
}

// PLACEHOLDER: waits for the pending recovery; the message is dropped.
int SetPendingRecovery(const void*) {
    return 1;
}
