/*
 * Tells from the shared HeldItem record whether the mouse carries something.
 */
#include "items/held_item.h"

#include "items/item_services.h"

int IsItemHeldOnMouse() {
    return HeldItem.inUse ? 1 : 0;
}
