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

// PLACEHOLDER: waits for the world drawing (units, ground items, picking); nothing is drawn.
int DrawWorld(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit drawing; nothing is drawn.
int DrawCharTranslucentPasses() {
    return 0;
}
// PLACEHOLDER: waits for the unit drawing; nothing is drawn.
int DrawCharShadows(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit drawing; nothing is drawn.
int DrawCharGlows(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the minimap; nothing is drawn.
int DrawMiniMap() {
    return 0;
}
// PLACEHOLDER: set by the world drawing; stays at the corner.
POINT HoverLabelPoint = {0, 0};

// PLACEHOLDER: waits for the pending recovery; the message is dropped.
int SetPendingRecovery(const void*) {
    return 1;
}
// PLACEHOLDER: waits for the character models; nothing is queued.
int SelectCharModelFiles(smUNIT*, int, int, const char*, const char*) {
    return 0;
}
// PLACEHOLDER: see SelectCharModelFiles; no head is named.
const char* GetHeadModelByCode(smUNIT*) {
    return nullptr;
}
// PLACEHOLDER: see SelectCharModelFiles; the head stays.
int ChangeHeadModel(int) {
    return 0;
}

// PLACEHOLDER: waits for the world drawing of the loaded stages; draws them with their models.
int DrawStagePair(int x, int y, int z, int ax, int ay, int az) {
    int drawn = 0;
    for (smSTAGE* stage : PlayStagePair.stage)
        if (stage) drawn += stage->DrawWithProps(x, y, z, ax, ay, az);
    return drawn;
}
