/*
 * Forwards the potion and puzzle calls through one table of function pointers, read at call time.
 */
#include "items/inventory_stacks.h"

// Zeroed before dynamic initializers run, so the hooks inventory_swap.cpp sets at startup are not
// wiped.
sINVENTORY_STACK_HOOKS InventoryStackHooks = {};

int StackPotionOnBelt(sITEM* item) {
    return InventoryStackHooks.stackOnBelt ? InventoryStackHooks.stackOnBelt(item) : 0;
}

int StackPotionInBag(sITEM* item) {
    return InventoryStackHooks.stackInBag ? InventoryStackHooks.stackInBag(item) : 0;
}

int SplitBeltStacks() {
    return InventoryStackHooks.splitBeltOverflow ? InventoryStackHooks.splitBeltOverflow() : 0;
}

int CheckPuzzlePlaces() {
    return InventoryStackHooks.checkPuzzle ? InventoryStackHooks.checkPuzzle() : 0;
}
