#include "items/item_growth.h"

// PLACEHOLDER: waits for the inventory's stat steps; the weapon keeps its values.
int ApplyRandomStatStep(sITEMINFO*) {
    return 0;
}
