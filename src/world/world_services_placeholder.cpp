#include "world/world_services.h"

#include "units/unit_services.h"

#include "app/winmain.h"

#include <cstring>

// PLACEHOLDER: waits for the field loading of the play logic; no stage is loaded.
sPLAY_STAGE_PAIR PlayStagePair = {};
// PLACEHOLDER: the save timers are play-logic data and wait for it; the save code sets and reads
// them meanwhile.
DWORD dwSaveSentTime = 0;
DWORD dwAutoSaveTime = 0;
int SaveRetryCount = 0;
// PLACEHOLDER: waits for the play logic's after-arrival counter.
int ArrivalStepCounter = 0;

// PLACEHOLDER: waits for the per-step play logic.
void GamePlayMain() {}
// PLACEHOLDER: waits for the play logic set-up.
int InitGamePlay() {
    return 1;
}
// PLACEHOLDER: waits for the play logic.
int CloseGamePlay() {
    return 1;
}
// PLACEHOLDER: waits for the sky objects.
int CloseSky() {
    return 1;
}
// PLACEHOLDER: waits for the unit object pool; no object is handed out.
smUNIT* TakePooledCharObject(smUNIT*) {
    return nullptr;
}

// PLACEHOLDER: waits for the world drawing and the play state; nothing is hovered or targeted.
smUNIT* lpHoverChar = nullptr;
DropItem* lpHoverItem = nullptr;
smUNIT* lpTargetChar = nullptr;
DropItem* lpTargetItem = nullptr;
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
// PLACEHOLDER: waits for the play state's target angle.
int GetAngleToTarget() {
    return -1;
}
// PLACEHOLDER: waits for the field warps; no field change runs.
int IsFieldChanging() {
    return 0;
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
// PLACEHOLDER: waits for the warps; no stage is loaded and the point is the map origin.
int WarpToHomeTown(int* x, int* z) {
    if (x) *x = 0;
    if (z) *z = 0;
    return 0;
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
