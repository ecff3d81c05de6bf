// Game-world services the application shell calls.
#pragma once

#include "win32.h"

struct smUNIT;
struct sITEMINFO;

extern DWORD dwSaveSentTime;
extern int ArrivalStepCounter;
extern char WhisperTarget[32];
extern int WhisperTargetLength;

int TryQuitGame();
int LoadLoadingLampBitmaps(HWND window);
int ReleaseLoadingLamp();
void GamePlayMain();
int InitGamePlay();
int InitFieldTable();
int InitStartField();
int ResetSky();
int CloseGamePlay();
int CloseSky();
int CloseStagePair();
smUNIT* TakePooledCharObject(smUNIT* unit);
// The music number of the field of the first loaded stage, or -1 when that stage has no field.
int GetFirstStageFieldMusic();

// Stamps an item made by the item rolls with its serial, build stamp and checksum; 1.
int StampItemSerial(sITEMINFO* item);
