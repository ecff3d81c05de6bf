#include "units/unit_services.h"

#include "units/drop_item.h"

// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBar(int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBarColored(int, int) {
    return 0;
}

// PLACEHOLDER: waits for the player's input handlers; nothing is picked.
int PickTargetUnderMouse() {
    return 0;
}
// PLACEHOLDER: waits for the player's input handlers; nothing is selected.
int SelectHoveredTarget() {
    return 0;
}

// PLACEHOLDER: the ground-item table waits for the ground items; every slot stays free.
DropItem DropItems[DROP_ITEM_MAX];

// PLACEHOLDER: waits for the side-view keyboard control; walking.
int KeyboardControlRun = 0;

// PLACEHOLDER: waits for the unit messages; nothing is sent.
int smUNIT::SendUnitInfo(smCONNECTION*) {
    return 0;
}
