// The player's unit as the window procedure reads it.
#pragma once

int IsPlayerMouseBlocked();
int IsPlayerForcedMove();
int HasPlayerSpeechText();
// The state code of the player's current motion, -1 when none.
int GetPlayerMotionState();
// Starts a motion of the player's unit by state code: 1 when it started.
int SetPlayerMotion(int stateCode);
// The per-step arrow-key control of the player in side-view fields.
int PlayerKeyboardControl();
