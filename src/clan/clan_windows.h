// The clan module and the castle windows as the interface master reaches them.
#pragma once

#include "clan/castle_tax.h"
#include "win32_types.h"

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

// PLACEHOLDER: the siege interface's castle block waits for the siege interface; the fields the
// unit bundles' castle sub-record writes.
struct sCASTLE_BLOCK {
    int32_t valueA;
    int32_t state; // 0 no siege, 1 running, 3 ended
    int32_t ownerClan;
    int32_t valueB;
    int32_t pair; // two int16 halves
};

class SiegeWindow {
  public:
    static sCASTLE_BLOCK castle;
    static sCASTLE_BLOCK previous;
    static DWORD deadline[2]; // GameClock
    static int32_t value[2];
    static int32_t counters[2]; // the player's siege counters
    static int SetTimer(int seconds);
    static int ShowResult();
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
};
