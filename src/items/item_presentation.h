// What the inventory's rules ask of the client's presentation: the worn models, the item icons
// (and whether a device is there to load them on), the held item for the engine's mouse mapping,
// and the trade window's trial page the room check places on. The client sets the hooks where it
// keeps them (world/char_appearance.cpp, items/item_icons.cpp, items/trade_family.cpp); unset, as
// in the server, nothing is shown or loaded and the calls give 0.
#pragma once

struct sITEM;

struct sITEM_PRESENTATION_HOOKS {
    int (*setEquipModel)(int itemCode, int slotKind, int on);
    // 1 when the icon of the definition row is loaded.
    int (*loadIcon)(int row);
    // 1 while a device is there to load icons on.
    int (*iconsCanLoad)();
    // Copies the page (INVENTORY_PAGE_SLOTS items) to the trial page and places the item there:
    // 1 when it found room.
    int (*trialPlace)(const sITEM* page, sITEM* item);
};
extern sITEM_PRESENTATION_HOOKS ItemPresentationHooks;

int SetWornModel(int itemCode, int slotKind, int on);
int LoadItemIconOf(int row);
int ItemIconsCanLoad();
int TrialPlaceOnPage(const sITEM* page, sITEM* item);
