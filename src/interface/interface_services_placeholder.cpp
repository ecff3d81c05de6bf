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
// PLACEHOLDER: waits for the guide map; nothing is drawn.
int DrawGuideMap() {
    return 0;
}
