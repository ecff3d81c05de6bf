#include "world/world_services.h"

#include "app/startup_checks.h"
#include "app/winmain.h"

// PLACEHOLDER: waits for the field loading of the play logic; no stage is loaded.
sPLAY_STAGE_PAIR PlayStagePair = {};
// PLACEHOLDER: the save clock waits for the play logic's data.
DWORD dwSaveSentTime = 0;
// PLACEHOLDER: waits for the play logic's after-arrival counter.
int ArrivalStepCounter = 0;
// PLACEHOLDER: waits for the chat shortcuts' whisper state.
char WhisperTarget[32] = {};
int WhisperTargetLength = 0;

// PLACEHOLDER: waits for the quit rules (fight timer, open item windows); quits at once.
int TryQuitGame() {
    QuitRequested = 1;
    return 1;
}

// PLACEHOLDER: waits for the loading lamp.
int LoadLoadingLampBitmaps(HWND) {
    return 1;
}
// PLACEHOLDER: waits for the loading lamp.
int ReleaseLoadingLamp() {
    return 1;
}
// PLACEHOLDER: waits for the per-step play logic.
void GamePlayMain() {}
// PLACEHOLDER: waits for the play logic set-up.
int InitGamePlay() {
    return 1;
}
// PLACEHOLDER: waits for the field table; only the model-file check of its set-up runs.
int InitFieldTable() {
    CheckModelFileSizes();
    return 1;
}
// PLACEHOLDER: waits for the field table and the start field.
int InitStartField() {
    return InitFieldTable();
}
// PLACEHOLDER: waits for the sky selection.
int ResetSky() {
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
// PLACEHOLDER: waits for the pair of loaded stages.
int CloseStagePair() {
    return 1;
}
// PLACEHOLDER: waits for the unit object pool; no object is handed out.
smUNIT* TakePooledCharObject(smUNIT*) {
    return nullptr;
}
// PLACEHOLDER: waits for the pair of loaded stages and their field records; no stage is loaded.
int GetFirstStageFieldMusic() {
    return -1;
}
// PLACEHOLDER: waits for the play stage pair and the field table; no field sets a distance.
int GetPlayerFieldCameraDistance() {
    return 0;
}
// PLACEHOLDER: waits for the item serial stamps; the item keeps the template's identity words.
int StampItemSerial(sITEMINFO*) {
    return 1;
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
// PLACEHOLDER: waits for the field table and the stage pair; the player stands on no field.
int GetPlayerFieldNumber() {
    return -1;
}
