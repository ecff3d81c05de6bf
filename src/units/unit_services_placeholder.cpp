#include "units/unit_services.h"

#include "units/drop_item.h"

#include "base/process_globals.h"

#include <cstring>

// PLACEHOLDER: waits for the player's input handlers; nothing is picked.
int PickTargetUnderMouse() {
    return 0;
}
// PLACEHOLDER: waits for the player's input handlers; nothing is selected.
int SelectHoveredTarget() {
    return 0;
}

// PLACEHOLDER: waits for the side-view keyboard control; walking.
int KeyboardControlRun = 0;
