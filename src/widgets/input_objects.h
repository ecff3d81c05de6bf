// The game core's keyboard and mouse objects and the relic window.
#pragma once

#include "win32.h"

class CKeyboard {
  public:
    static int OnKey(int key, int state); // 1 down, 0 up
    static int OnChar(int character);     // 1 when a window took it
};

class CMouse {
  public:
    static int OnButton(UINT message, int x, int y);
    static int OnMove(int x, int y);
    static int OnWheel(int delta); // 1 when a window took it
};

class CRelic {
  public:
    static int ToggleWindow();
};

// Re-centres the hub's windows after a resize.
void GameCoreOnResize();
