// Helpers the inventory's files share: worn items' models, validity of the positions the
// attribute blocks and the callers name, and freeing carried items with their marks.
#pragma once

#include "items/inventory.h"

#include <cstdint>

struct sITEM;

// Where items of page 1 lie: an item placed or restored outside is put somewhere inside.
constexpr int INVENTORY_AREA_LEFT = 23, INVENTORY_AREA_RIGHT = 800;
constexpr int INVENTORY_AREA_TOP = 436, INVENTORY_AREA_BOTTOM = 600;
inline bool OutsideInventoryArea(int x, int y) {
    return x < INVENTORY_AREA_LEFT || x > INVENTORY_AREA_RIGHT || y < INVENTORY_AREA_TOP ||
           y > INVENTORY_AREA_BOTTOM;
}

// The item of an exchange with the held item while it runs (its serial keeps PlaceItem off the
// slot it left).
extern sITEM ExchangeSavedItem;

// A kind 0x010A weapon of class 9 and a kind 0x010B weapon of class 11 are held in both hands.
bool IsDualHandWeapon(uint32_t code);
// Attaches (1) or removes (0) the model of a worn item.
void AttachEquipModel(const sITEM& item, int on);
// 0 (the bag) or an equipment position 1..16.
bool ValidEquipPos(int pos);
// The first-fit bag search over a page, the item `ignore` left out of the overlap test.
int FindFirstFitSpotIgnoring(const sITEM* page, int width, int height, const sITEM* ignore, int* x, int* y);
// Frees a carried item. On page 1 a worn item leaves its position (mark cleared, model off) and a
// two-handed weapon takes its left-hand copy with it.
void FreeCarriedItem(sITEM* item);
// A two-handed weapon's left-hand copy: no serial of its own.
bool IsTwoHandedCopy(const sITEM& item);
// The wing effect a costume code shows while worn at the costume position, 0 none.
int CostumeWingEffect(uint32_t code);

// The quest items: marked as such wherever the inventory holds them.
constexpr int RESTRICTED_ITEM_COUNT = 25;
extern const uint32_t RestrictedItemCodes[RESTRICTED_ITEM_COUNT];
