// Inventory and trading services the quit path calls.
#pragma once

#include "items/item_record.h"

#include <cstdint>

constexpr int ITEM_DEF_COUNT = 1832;
extern sITEM ItemDefTable[ITEM_DEF_COUNT];
// The first row whose item code is `code`, or -1.
int FindItemTableIndex(uint32_t code);

constexpr int INVENTORY_PAGE_SLOTS = 100;

class InventoryWindow {
  public:
    static int32_t isOpen;
    static int32_t selectedItem; // the selected slot, 0 none
    static int32_t promptShown;  // its own inline confirmation prompt is up
    // The inventory's key handler: '1' to '3' use the potion of that belt slot.
    static int KeyDown(int key);
    // Everything the player carries: bag and worn items on page 1, the other bag page and the
    // spare weapon set on page 2.
    static sITEM page1[INVENTORY_PAGE_SLOTS];
    static sITEM page2[INVENTORY_PAGE_SLOTS];
    // Two display values the server keeps in the character record for the window.
    static int16_t displayValues[2];
    // Re-applies the item definitions' client parts to every carried item.
    static int ReloadItems();
    static int RecalcCharacterStats(int argument);
    static int SetAttackPowerBonus(int percent, int flat);
    // Removes the item with that identity from either page, its equipment slot and the mouse.
    static int DeleteItem(uint32_t code, int serial, int checksum);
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
    // Places an item in the shown bag page (mode 1: a delivered item, its place found anew);
    // 1 placed, 0 no room. SwapPage shows the other page.
    static int AddItem(sITEM* item, int mode);
    static int SwapPage();
    static int32_t shownPage; // 0 the first page, 1 the second
    static int RecalcWeight();
    // Sets the item's cannotUse when the player may not use it now.
    static int CheckItemRequirements(sITEM* item);
    // Shows the other page of the bag.
    static int SwapPage(int page);
};
// The item on the mouse; its inUse is 1 while something is held.
extern sITEM HeldItem;

// The 16 equipment positions of the inventory window; row = position - 1.
struct sEQUIP_SLOT {
    int32_t classMask;
    int32_t rect[4];
    int32_t itemIndex; // 1-based slot of page 1, 0 empty
    int32_t reserved;
};
constexpr int EQUIP_SLOT_COUNT = 16;
extern sEQUIP_SLOT EquipSlotTable[EQUIP_SLOT_COUNT];

// Raises the maturing count of the equipped item of that slot kind (100 weapon, 101 weapon on a
// strong hit, 0x66 shield, 0x67..0x6B armour pieces) when it is a maturing item.
int AddEquippedAgingCount(int slotKind, int mode);

// A running force orb put back from the character record (series 1..3 by its code range).
int RestoreForceOrb(int series, uint32_t code, int remainingSeconds);

constexpr int TRADE_OFFER_SLOTS = 20;
class TradeWindow {
  public:
    static int isOpen;
    static int partnerId;
    // Both sides accepted the offers (own, partner's); the finish went out for this trade.
    static int accepted[2];
    static int finishSent;
    static int CancelTrade();
    static sITEM ownOffer[TRADE_OFFER_SLOTS];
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

constexpr int WAREHOUSE_PAGES = 5;
constexpr int WAREHOUSE_PAGE_SLOTS = 100;
constexpr int WAREHOUSE_SHOWN_SLOTS = 81; // the slots of a page the window shows
class WarehouseWindow {
  public:
    static int isOpen;
    static int page; // shown page 0..4
    static sITEM items[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS];
    // The value and the name the server announces with the warehouse.
    static int32_t ownerValue;
    static char ownerName[32];
    // Closes the window and saves what it holds; 0 when the close is refused (the window stays).
    static int Close();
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
