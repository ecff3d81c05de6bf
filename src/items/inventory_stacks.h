// What the inventory's pages ask of the client's inventory window when an item is placed or the
// values are recomputed: the potion stacks of the belt and the bag, the split of a belt stack
// above the capacity, and the check of the puzzle layouts. The client's inventory sets the hooks
// (items/inventory_swap.cpp); unset, as in the server, nothing is stacked, split or checked and
// the calls give 0.
#pragma once

struct sITEM;

struct sINVENTORY_STACK_HOOKS {
    int (*stackOnBelt)(sITEM* item);
    int (*stackInBag)(sITEM* item);
    int (*splitBeltOverflow)();
    int (*checkPuzzle)();
};
extern sINVENTORY_STACK_HOOKS InventoryStackHooks;

// A potion onto the belt's stacks; 1 taken.
int StackPotionOnBelt(sITEM* item);
// A potion onto a bag stack of its code; 1 taken.
int StackPotionInBag(sITEM* item);
// Belt stacks above the potion capacity give the rest to the bag.
int SplitBeltStacks();
// The puzzle layouts of page 1 are checked.
int CheckPuzzlePlaces();
