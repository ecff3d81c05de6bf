// One frame of the client: fixed logic steps of 1000/70 ms, the draw, and the game modes.
#pragma once

#include "base/process_globals.h"
#include "win32.h"

void RunFrame();
void StepAndRender();
double FrameElapsedMs();
int SetGameMode(int mode);
int StartGame();
int CloseGame();
int CreateStartScreens();
int MainStartScreens();
int DrawStartScreens();
void DestroyStartScreens();
void ShowLogo();
bool IsForegroundWindow();
// One logic step of the current mode.
void RunModeStep();

// The test of the step loop and the amount one step takes off (1000/70 rounded to float).
constexpr double kStepTestMs = 1000.0 / 70.0;
constexpr double kStepTakeMs = static_cast<double>(static_cast<float>(1000.0 / 70.0));

extern double StepAccumulatorMs;
extern DWORD LastDrawTick;
