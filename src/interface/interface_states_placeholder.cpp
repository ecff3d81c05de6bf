#include "interface/interface_states.h"

// PLACEHOLDER: the states wait for the older interface; every window is closed.
sINTERFACE_WINDOW_STATES InterfaceWindowStates = {};
int32_t WarpGateWindowOpen = 0;
int32_t InterfaceMainBar::chatLayoutSmall = 0;
int32_t InterfaceMainBar::minimapShown = 0;
// PLACEHOLDER: waits for the main bar's camera-mode buttons; automatic.
int32_t InterfaceMainBar::cameraMode = 1;

// PLACEHOLDER: waits for the guide map; it takes no key.
int IsGuideMapKey(int) {
    return 0;
}
// PLACEHOLDER: waits for the guide map.
int OpenGuideMap(int) {
    return 1;
}
// PLACEHOLDER: waits for the interface windows; no window takes a click.
int CheckInterfaceClick(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the interface's pending mouse event.
void SendInterfaceMouseUp() {}
// PLACEHOLDER: waits for the interface's pending mouse event.
void SendInterfaceRightUp() {}
// PLACEHOLDER: waits for the help box; none is open.
int ScrollHelpBox(int) {
    return 0;
}
// PLACEHOLDER: waits for the help box; none is open.
bool HelpBoxWindow::IsOpen() {
    return false;
}
// PLACEHOLDER: waits for the guide pet.
int GuidePetChat(const char*) {
    return 0;
}
// PLACEHOLDER: waits for the character status; no stamina.
int GetPlayerStamina() {
    return 0;
}
// PLACEHOLDER: waits for the character status.
int GetPlayerMaxStamina() {
    return 0;
}
// PLACEHOLDER: waits for the character status.
void SetPlayerStamina(int) {}
// PLACEHOLDER: waits for the party window; it is never out.
int SlidePartyWindowIn() {
    return 0;
}
// PLACEHOLDER: waits for the game menu.
int OpenGameMenu() {
    InterfaceWindowStates.gameMenuOpen = 1;
    return 1;
}
// PLACEHOLDER: waits for the main bar and party window layout.
void LayoutInterfaceForScreen() {}
// PLACEHOLDER: waits for the window manager; nothing to close.
int InterfaceMainBar::OpenWindow(int, int, int) {
    return 1;
}
