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
    PortraitState.playerButtons = 0;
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

// PLACEHOLDER: waits for the target portrait; nothing is copied or animated.
int UpdatePortraitChar() {
    return 1;
}
// PLACEHOLDER: waits for the target portrait; only its source and shown state.
int SetPortraitChar(smUNIT* unit) {
    if (!unit || PortraitState.playerButtons) return 0;
    PortraitState.source = unit;
    PortraitState.shown = 1;
    return 1;
}
// PLACEHOLDER: waits for the portrait character's models; nothing is shown.
int ShowModelPortrait(const char*, const char*, const char*) {
    return 1;
}
