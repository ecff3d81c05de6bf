#include "interface/quest_services.h"

// PLACEHOLDER: waits for the party window's images and its draw; nothing is loaded.
int PartyWindow::Init() {
    return 1;
}
