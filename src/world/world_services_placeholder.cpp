#include "world/world_services.h"

#include "engine/stage.h"
#include "units/unit_services.h"

#include "app/winmain.h"

#include <cstring>

// PLACEHOLDER: waits for the unit object pool; no object is handed out.
smUNIT* TakePooledCharObject(smUNIT*) {
    return nullptr;
}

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
// PLACEHOLDER: waits for the arena score board; nothing is drawn.
int DrawEventScoreBoard() {
    return 0;
}
// PLACEHOLDER: waits for the ground-item display filter; every item is shown.
bool IsGroundItemShown(DropItem*) {
    return true;
}

// PLACEHOLDER: the unit object pool waits for the play loop; one zeroed unit serves the player.
static smUNIT* PooledPlayer = nullptr;
smUNIT* ResetCharObjectPool() {
    delete PooledPlayer;
    PooledPlayer = new smUNIT();
    // The pool hands out zeroed records: the constructor's defaults wait for smUNIT::Init.
    std::memset(static_cast<void*>(PooledPlayer), 0, sizeof(*PooledPlayer));
    return PooledPlayer;
}
// PLACEHOLDER: the unit object pool waits for the play loop.
int FreeCharObjectPool() {
    if (PlayerUnit == PooledPlayer) PlayerUnit = nullptr;
    delete PooledPlayer;
    PooledPlayer = nullptr;
    return 1;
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
// PLACEHOLDER: waits for the pending recovery; nothing is ever pending.
DWORD PendingRecoveryDueTime = 0;
int ApplyPendingRecovery() {
    PendingRecoveryDueTime = 0;
    return 1;
}
// PLACEHOLDER: waits for the minimap; the range stays.
int StepMiniMapRange() {
    return 1;
}
// PLACEHOLDER: waits for the minimap; no image is registered.
int LoadMiniMapImages() {
    return 1;
}
// PLACEHOLDER: waits for the minimap; no map is shown.
int SetMiniMapStage(int, sFIELD*, smSTAGE*) {
    return 0;
}
// PLACEHOLDER: waits for the event arena; no round runs.
int RunEventArena() {
    return 1;
}
// PLACEHOLDER: waits for the delayed events; none is kept, so none runs.
int RunDelayedEvents() {
    return 1;
}
// PLACEHOLDER: waits for the delayed events; there is nothing to drop.
int ClearDelayedEvents() {
    return 1;
}
// PLACEHOLDER: waits for the rain overlay; no image is registered.
int LoadRainImages() {
    return 0;
}
// PLACEHOLDER: waits for the character models; the column is remembered, the body stays.
int ArmourModelColumn = -1;
int ArmourModelFamily = -1;
int SetArmourModel(int column, int family) {
    ArmourModelColumn = column;
    ArmourModelFamily = family;
    return 0;
}
