// The clan module and the castle windows as the interface master reaches them.
#pragma once

#include "clan/castle_tax.h"

#include <cstdint>

int InitClanModule(int mode); // 0 character selection, 1 game
int ClanModuleMain();
int DrawClanModule();
int CloseClanModule();

class ClanNoticeBoard {
  public:
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
};

class SiegeWindow {
  public:
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
};
