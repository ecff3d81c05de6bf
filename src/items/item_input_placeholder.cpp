#include "items/item_input.h"

// PLACEHOLDER: waits for the item windows; the guide map does not open.
int TryOpenGuideMap() {
    return 0;
}
// PLACEHOLDER: waits for the switchable skills.
int ToggleSelectedSwitchSkill() {
    return 0;
}
