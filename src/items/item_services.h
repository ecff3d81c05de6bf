// Inventory and trading services the quit path calls.
#pragma once

#include <cstdint>

// PLACEHOLDER: the item record waits for the items subsystem; only the definition-row fields the
// weapon sounds, the weapon models and the drop-model names read.
struct sITEM {
    uint32_t itemCode;
    int32_t slotMask;   // 4 one-handed, 6 two-handed weapons
    char modelName[64]; // the carried or dropped model, as a rule the short code in lower case
};
constexpr int ITEM_DEF_COUNT = 1832;
extern sITEM ItemDefTable[ITEM_DEF_COUNT];
// The first row whose item code is `code`, or -1.
int FindItemTableIndex(uint32_t code);

class InventoryWindow {
  public:
    static int32_t isOpen;
    static int32_t selectedItem; // the selected slot, 0 none
    static int32_t promptShown;  // its own inline confirmation prompt is up
    // The inventory's key handler: '1' to '3' use the potion of that belt slot.
    static int KeyDown(int key);
    // The window methods the interface master calls.
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // 2 puts the quest-item view back to the normal bag.
    static int ShowQuestItems(int mode);
    static int RecalcWeight();
    // The attack power bonus of a timed appearance.
    static int SetAttackPowerBonus(int percent, int flag);
    // Shows the other page of the bag.
    static int SwapPage(int page);
};

class TradeWindow {
  public:
    static int isOpen;
    static int partnerId;
    static int CancelTrade();
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
};

class WarehouseWindow {
  public:
    static int isOpen;
};

int RestoreInventory();

// The item slots under the mouse cursor, null when the cursor is on none: the inventory's slot,
// the slot of another player's personal shop, and the NPC shop's item while its window is open
// and the cursor is in its item area.
sITEM* GetInventorySlotAtCursor();
sITEM* GetPersonalShopSlotAtCursor();
sITEM* GetShopItemAtCursor();
int ReturnHeldItemAtExit();
// PLACEHOLDER: calls of the trade cancel, the inventory restore and the held-item return, counted
// by their placeholders until those windows exist (the shell's quit sequence is tested on them).
struct ItemPlaceholderCalls {
    int cancelTrade, restoreInventory, returnHeldItem;
};
extern ItemPlaceholderCalls ItemPlaceholderLog;

// The first row of the item definition table whose short code ("WA101") equals the text,
// ignoring case; -1 when none. The row's item code goes to *itemCode when it is given.
int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode);

// PLACEHOLDER: the carried items wait for the inventory: until it is built the two pages (100
// items each) hold only what the unit finders and the unit step read of an item, its in-use word
// and its attribute block.
#include "items/item_info.h"
constexpr int INVENTORY_PAGE_COUNT = 2;
constexpr int INVENTORY_PAGE_SIZE = 100;
struct sINVENTORY_ITEM {
    int32_t inUse;
    int32_t expired; // the timed-item expired flag the unit step keeps
    sITEMINFO info;
};
extern sINVENTORY_ITEM InventoryPages[INVENTORY_PAGE_COUNT][INVENTORY_PAGE_SIZE];
