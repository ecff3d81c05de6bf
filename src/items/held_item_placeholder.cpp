#include "items/held_item.h"

// PLACEHOLDER: waits for the inventory's held item; nothing is ever held.
int IsItemHeldOnMouse() {
    return 0;
}
