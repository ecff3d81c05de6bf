// States and input services of the older in-game interface that the window procedure and the
// 2D helpers read.
#pragma once

#include <cstdint>

struct sINTERFACE_WINDOW_STATES {
    int32_t inputBoxActive;
    int32_t inventoryOpen;
    int32_t charStatusOpen;
    int32_t skillWindowOpen;
    int32_t gameMenuOpen;
};
extern sINTERFACE_WINDOW_STATES InterfaceWindowStates;
// 1 while the warp-gate map window is open.
extern int32_t WarpGateWindowOpen;

int IsGuideMapKey(int key);
int OpenGuideMap(int open);
int CheckInterfaceClick(int x, int y);
void SendInterfaceMouseUp();
void SendInterfaceRightUp();
int ScrollHelpBox(int delta);
int GuidePetChat(const char* text);
int GetPlayerStamina();
int GetPlayerMaxStamina();
void SetPlayerStamina(int value);
// The party panel: slides it in when it is fully out (1), else 0.
int SlidePartyWindowIn();
int OpenGameMenu();
// Re-lays out the main bar and the party window after a resize.
void LayoutInterfaceForScreen();

class InterfaceMainBar {
  public:
    static int OpenWindow(int id, int value, int parameter);
    static int32_t chatLayoutSmall; // 1 when the chat box uses the small layout
    static int32_t minimapShown;
    static int32_t cameraMode; // 0 manual, 1 automatic, 2 fixed
};

class HelpBoxWindow {
  public:
    // True while a help or notice box is open.
    static bool IsOpen();
};
