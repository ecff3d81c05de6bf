// The state of the shell that the game subsystems read: the game mode, the player's unit
// information, the interface scale, the start screens' status, the quit and save flags, the
// game minute and the side-view camera.
#pragma once

#include "win32_types.h"

struct smUNITINFO;
class OpeningScreen;
class CharSelectScreen;

// 0 none, 1 opening and character selection, 2 in game.
extern int GameMode;
extern smUNITINFO* PlayerInfo;
// The screen size over the 800 x 600 interface layout.
extern float UiScaleX;
extern float UiScaleY;

// The opening mode's sub-state (1 login, 2 character selection), its two screens, and whether the
// game is ready to start and one more frame is to be drawn first.
extern int StartScreenState;
extern OpeningScreen* lpOpeningScreen;
extern CharSelectScreen* lpCharSelectScreen;
extern int StartScreenReady;
extern int StartScreenDrawPending;

// The least milliseconds between two drawn frames (1..1000; anything else draws every frame). Set by
// the movie in a rectangle while it plays and by the siege window's interval buttons.
extern int FrameCapMs;

// Set once the quit sequence has sent its save: no later save is sent.
extern int QuitSaveSent;
// The web page the server named, opened at exit.
extern char ExitLaunchPath[128];

// The minute of the game hour and the ticks of the window's clock timer.
extern int GameMinute;
extern int GameClockTicks;

// Set while the current frame uses the fixed side-view camera of a side-view field.
extern int SideViewActive;
