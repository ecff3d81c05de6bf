/*
 * Holds the shell's shared state at its start values: no mode, no player and no screens, with the
 * interface scale at 1.
 */
#include "base/shell_state.h"

int GameMode = 0;
smUNITINFO* PlayerInfo = nullptr;
// The opening mode begins with the login screen.
int StartScreenState = 1;
OpeningScreen* lpOpeningScreen = nullptr;
CharSelectScreen* lpCharSelectScreen = nullptr;
int StartScreenReady = 0;
int FrameCapMs = 0;
int StartScreenDrawPending = 0;
float UiScaleX = 1.0f;
float UiScaleY = 1.0f;

int QuitSaveSent = 0;
char ExitLaunchPath[128] = {};

int GameMinute = 0;
int GameClockTicks = 0;

int SideViewActive = 0;
