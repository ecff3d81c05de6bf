// The clan module and the castle windows as the interface master reaches them.
#pragma once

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

class CastleTax {
  public:
    // The tax rate the castle's owners set.
    static int32_t percent;
    // The castle tax percent added to fees paid to non-player characters.
    static int GetPercent();
    // The rate the character record and the save acknowledgement carry.
    static int SetPercent(int percent);
};
