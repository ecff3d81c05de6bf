#include "interface/interface_services.h"

// PLACEHOLDER: waits for the guide map; never open.
int GuideMapState = 0;

// PLACEHOLDER: waits for the guide map.
int InitGuideMap() {
    return 1;
}
// PLACEHOLDER: waits for the guide map.
int MainGuideMap() {
    return 1;
}
// PLACEHOLDER: waits for the party window.
int ClearPartyWindow() {
    return 1;
}
// PLACEHOLDER: waits for the party window; nothing moves.
int StepPartyWindow() {
    return 1;
}
// PLACEHOLDER: waits for the party window; nothing is drawn.
int DrawPartyWindow() {
    return 0;
}
// PLACEHOLDER: waits for the party window; nothing is drawn.
int DrawPartyWindowTop() {
    return 0;
}
// PLACEHOLDER: waits for the guide map; nothing is drawn.
int DrawGuideMap() {
    return 0;
}
