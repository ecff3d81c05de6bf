/*
 * Forwards each presentation call to its hook, passing arguments and result through unchanged; the
 * zeroed table leaves the pointers null until the client fills them, so callers need no null check
 * of their own.
 */
#include "items/item_presentation.h"

sITEM_PRESENTATION_HOOKS ItemPresentationHooks = {};

int SetWornModel(int itemCode, int slotKind, int on) {
    return ItemPresentationHooks.setEquipModel ? ItemPresentationHooks.setEquipModel(itemCode, slotKind, on)
                                               : 0;
}

int LoadItemIconOf(int row) {
    return ItemPresentationHooks.loadIcon ? ItemPresentationHooks.loadIcon(row) : 0;
}

int ItemIconsCanLoad() {
    return ItemPresentationHooks.iconsCanLoad ? ItemPresentationHooks.iconsCanLoad() : 0;
}

int TrialPlaceOnPage(const sITEM* page, sITEM* item) {
    return ItemPresentationHooks.trialPlace ? ItemPresentationHooks.trialPlace(page, item) : 0;
}
