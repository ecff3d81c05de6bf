// The player's unit as the window procedure reads it.
#include "units/player_input.h"

#include "gamedata/model_info.h"
#include "units/unit.h"

int IsPlayerMouseBlocked() {
    return PlayerUnit && PlayerUnit->collectAction;
}

int IsPlayerForcedMove() {
    return PlayerUnit && PlayerUnit->forcedMove;
}

int HasPlayerSpeechText() {
    return PlayerUnit && PlayerUnit->speechText[0];
}

int GetPlayerMotionState() {
    return PlayerUnit && PlayerUnit->motion ? PlayerUnit->motion->stateCode : -1;
}

// SetMotion's count says how well the motion fits, not whether one started.
int SetPlayerMotion(int stateCode) {
    if (!PlayerUnit) return 0;
    PlayerUnit->SetMotion(stateCode);
    return PlayerUnit->motion && PlayerUnit->motion->stateCode == stateCode;
}
