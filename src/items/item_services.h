// The item definition table, the equipment positions, and the inventory and trading services
// the rest of the game calls.
#pragma once

#include "gamedata/item_short_codes.h"
#include "items/item_record.h"
#include "protocol/trade_messages.h"

#include <cstdint>

// The compiled-in item definitions: the client part of every item by code. Rows past the last
// filled one are empty (code 0).
extern sITEM ItemDefTable[ITEM_DEF_COUNT];
// The first row whose item code is `code`, or -1.
int FindItemTableIndex(uint32_t code);

constexpr int INVENTORY_PAGE_SLOTS = 100;
// Page 1: slots 0..83 hold bag and worn items, 84..99 the quest items. Page 2: 0..79 the other
// bag page, 80 and 81 the weapon set not in use.
constexpr int INVENTORY_BAG_SLOTS = 80;
constexpr int INVENTORY_QUEST_FIRST = 84;
constexpr int INVENTORY_SPARE_HANDS = 80;

// One worn piece's set: its set number and how many worn pieces make the set count.
struct sSET_TALLY {
    int16_t setId;
    int16_t piecesNeeded;
};

class InventoryWindow {
  public:
    static int32_t isOpen;
    static int32_t selectedItem; // the selected slot, 0 none
    static int32_t promptShown;  // its own inline confirmation prompt is up
    // The inventory's key handler: '1' to '3' use the potion of that belt slot.
    static int KeyDown(int key);
    // Everything the player carries: bag and worn items on page 1, the other bag page and the
    // spare weapon set on page 2; the scratch page holds items while pages are swapped.
    static sITEM page1[INVENTORY_PAGE_SLOTS];
    static sITEM page2[INVENTORY_PAGE_SLOTS];
    static sITEM scratchPage[INVENTORY_PAGE_SLOTS];
    // The shown bag page (1 or 2) and the weapon set in use (3 or 4) as the character record
    // keeps them.
    static int16_t displayValues[2];
    static int32_t costumeView, relicWindow;
    // The attack power bonus of the skills and premium items: percent and flat amount.
    static int32_t attackBonusPercent, attackBonusFlat;
    static int32_t premiumKind;
    // The wing of a worn wing costume: worn, and whether the display shows it.
    static int32_t wingCostumeWorn, wingDisplayCurrent;
    // (The socket bonuses and the active sets are CharacterBonus, items/stat_bonus.h.)
    static int32_t setReserved;
    static sSET_TALLY setTally[INVENTORY_PAGE_SLOTS];
    // Steps left of the input lock a page swap starts.
    static int32_t swapLock;

    // Re-applies the item definitions' client parts to every carried item, and rebuilds the
    // player's skill list now that the record has named the class.
    static int ReloadItems();
    // Rebuilds every derived value of the player's record from the worn items, the skills and
    // the buffs; the argument is not read. 1.
    static int RecalcCharacterStats(int argument);
    // The class's attack-formula selectors and start values from the job table; 1.
    static int ApplyClassTable();
    // The attack-formula selectors ApplyClassTable took from the job table.
    static int32_t strengthKind, agilityKind, spiritKind;
    // Stores the attack power bonus and recomputes the stats.
    static int SetAttackPowerBonus(int percent, int flat);
    // Removes the item with that identity from the mouse and the first page that holds it,
    // with its equipment mark, model and two-handed copy. 1.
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
    // The quest view shows only quest items in the bag: mode 1 switches it off (0 when it was
    // off), 2 switches it off, others toggle it. 1.
    static int ShowQuestItems(int mode);
    // Puts an item that comes from outside into the inventory: the belt, an equipment position
    // or the first free bag spot (mode 0 checks the weight first; mode 2 places it at the bag's
    // far columns, 2 and 3 tell the player). 1 taken, 0 no room (message row 0).
    static int AddItem(sITEM* item, int mode);
    // Kinds 1 and 2 show bag page 1 or 2, 3 and 4 select weapon set 1 or 2. 0 refused while a
    // personal shop is open; 1 otherwise, also when the swap is put off.
    static int SwapPage(int kind);
    static int32_t shownPage; // 0 the first page, 1 the second
    static int32_t weaponSet; // 0 the first set, 1 the second
    // The carried weight of both pages (the held item does not count).
    static int RecalcWeight();
    // Sets the item's cannotUse when the player may not use it now.
    static int CheckItemRequirements(sITEM* item);
    // The first free bag spot of page 1 for the item: 1 and its target set, 0 none.
    static int FindFreeBagSpot(sITEM* item);
    // 1 when an item like this one (its code's size) would fit the bag now.
    static int CheckRoomForItem(sITEM* item);
    // Where the held item would go: the drop area, the target and the exchange slots of the window
    // state (items/inventory_window.h); 0 when it cannot be placed there.
    static int DropTargetStep();
    // The carried items of a code (code not 0) or of a special kind (code 0); each counts once.
    static int CountItems(uint32_t code, int kindCode);
    // The 1-based slot of the first in-use item of the code (page 1 first; page 2 from 101), or
    // with code 0 of the special kind (page-1 slot i before page-2 slot i); 0 none.
    static int FindItemSlot(uint32_t code, int kindCode);
};
// The item on the mouse; its inUse is 1 while something is held.
extern sITEM HeldItem;

// The 16 equipment positions of the inventory window; row = position - 1.
struct sEQUIP_SLOT {
    int32_t classMask; // the slot mask the position takes
    int32_t rect[4];   // left, top, right, bottom before the window's slide
    int32_t itemIndex; // 1-based slot of page 1, 0 empty
    int32_t reserved;
};
constexpr int EQUIP_SLOT_COUNT = 16;
extern sEQUIP_SLOT EquipSlotTable[EQUIP_SLOT_COUNT];

// Counts one hit for the worn maturing item of a slot kind (100 and 101 weapons by family, 102
// shield, 103 orb, 104 armour, 105 boots, 106 gloves, 107 armlets): mode 0 adds one, mode 1 fills
// the counter. A full counter hands the item to the server. 1 when the item counted, else 0.
int AddEquippedAgingCount(int slotKind, int mode);

// A running force orb put back from the character record (series 1..3 by its code range).
int RestoreForceOrb(int series, uint32_t code, int remainingSeconds);

class TradeWindow {
  public:
    static int isOpen;
    // The partner of the open trade, or the player whose request waits for an answer.
    static int partnerId;
    static char partnerName[32];
    static int requestPending;
    // The own offer: its slots, the gold put in (it left the player's gold then), the offered
    // weight and the own check mark.
    static sITEM ownOffer[TRADE_OFFER_SLOTS];
    static int32_t ownGold, ownWeight, ownChecked;
    static sTRADE_OFFER partnerOffer;
    // The handshake: the own ready message went out; the partner's ready came while checked;
    // the partner's keys came and matched; partner changes counted while checked.
    static int readySent, finalConfirmed, partnerKeysReceived, changeCount;
    // 1 over the request box's accept button, 2 over decline.
    static int requestAnswer;
    // The cancel button may act despite the quiet time; a new partner offer blocks the check.
    static int cancelAllowed, partnerChangedLock;
    // The last MSG_TRADE_ITEMS of the partner as received, and its size (0 none).
    static uint8_t lastPartnerOffer[TRADE_ITEMS_MAX_SIZE];
    static int lastPartnerOfferSize;
    // Frame counters of the request's expiry and the locks.
    static int requestAge, cancelAllowedAge, partnerChangedAge;
    // The portrait shows the partner and is held while the trade lasts.
    static int portraitHeld;
    // Cancels the open trade: the offer and its gold return to the player unless the partner's
    // ready came first; 1.
    static int CancelTrade();
    // Opens the trade with the character (its id and name); 1, 0 when a trade is already open.
    static int StartTrade(int id, const char* name);
    // Loads the icons of the partner's offered items for the window to draw them.
    static int RefreshPartnerList();
    // The held item into the first free own slot and the offer sent; 0 with message 5 when the
    // 20 slots are taken.
    static int PlaceInOffer(sITEM* item);
    // The partner's items into the bag (thrown when no room) and its gold to the player.
    static int TakePartnerItems();
    // The own side's check that the partner's offer can be taken: weight, bag room, gold cap.
    static int CheckCanReceive();
    // The trade member of the family's fit: where the held item would go in the own offer.
    static int FitHeldItem(sITEM* item);
    // Clears the own offer and its gold, moves the partner's offer in and saves.
    static int FinishTrade();
    // The offered weight of an offer's slots: a potion stack counts by its count.
    static int OfferWeight(const sITEM* items);
    // Marks the own offer checked after CheckCanReceive and sends it; the ready goes out when
    // both are checked. 0 when the check failed.
    static int CheckOwnOffer();
    // Sends the ready once while both sides are checked; 1 when it went out now.
    static int SendReadyWhenBoth();
    static int Init();
    // The trade's eight pictures (cancel, its hint, the button, the check marks and the frame).
    static int LoadImages();
    static int ReleaseImages();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // The page on which the trade family tries whether items would fit the bag, and the copy of
    // the partner's offer tried there.
    static sITEM trialPage[INVENTORY_PAGE_SLOTS];
    static sITEM partnerCopy[TRADE_OFFER_SLOTS];
};
// Builds the own offer as it goes over the wire.
void BuildOwnOffer(sTRADE_OFFER* offer);
// Places the item on the trial page at the bag's first free spot: 1, and the source freed; 0
// when no spot or no slot is free.
int TrialPlaceInTrialPage(sITEM* item);

constexpr int WAREHOUSE_PAGES = 5;
constexpr int WAREHOUSE_PAGE_SLOTS = 100;
constexpr int WAREHOUSE_SHOWN_SLOTS = 81; // the slots of a page the window shows
constexpr int WAREHOUSE_DUPLICATE_MARKS = 10;
constexpr int WAREHOUSE_WEIGHT_CAPACITY = 30000;
constexpr int WAREHOUSE_WINDOW_ID = 5;
struct sWAREHOUSE;
struct sINVENTORY_BACKUP;
class WarehouseWindow {
  public:
    static int isOpen;
    static int page; // shown page 0..4
    // The one warehouse block (messages/game_save.h), as received and as sent back.
    static sWAREHOUSE block;
    // The block's items seen as five pages.
    static sITEM (&items)[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS];
    // The value and the name the server announces with the warehouse.
    static int32_t ownerValue;
    static char ownerName[32];
    // The item on the mouse was taken out of the warehouse; the inventory reports it when it lands.
    static int fromWarehouse;
    // The item on the mouse was taken out of the inventory while the warehouse was open.
    static int fromInventory;
    // Set by every put and take: the block goes back to the server at closing.
    static int warehouseChanged;
    // Set by Close; cleared at every opening.
    static int closedByButton;
    // Set while open, kept after closing until the close guard ran.
    static int openSeen;
    static int hoverTab; // the page tab under the mouse, -1 none
    static int closeHover;
    // 1-based slots of the current page drawn as twins; 0 free.
    static int32_t duplicateMarks[WAREHOUSE_DUPLICATE_MARKS];
    // The inventory and gold as they were at opening; null when none is held.
    static sINVENTORY_BACKUP* inventoryBackup;

    // Clears the window's marks and counters.
    static int Init();
    // Sizes and icons of every stored item from the definition table, then opens window id 5.
    static int LoadIcons();
    // The definition row whose size and icon a stored item shows: a wrapped puzzle piece shows the
    // pouch's. -1 when its code has no row.
    static int IconRow(const sITEM& item);
    // 1 when no other used slot of the current page holds the same item as item (slot 0-based
    // is its own); else 0, with the twin's 1-based number put into the first free mark.
    static int HasNoTwin(const sITEM* item, int slot);
    // Puts the held item on the current page: 0 when nothing overlapped (the caller then uses
    // PlaceInFirstFree), 1 when it was swapped or refused.
    static int PutHeldItem(sITEM* held);
    // The first unused shown slot of the current page takes the held item at its target; 0 full.
    static int PlaceInFirstFree(sITEM* held);
    // click 0 hovers, 1 takes the item under the mouse onto it. The 1-based slot, 0 none.
    static int PickUp(int x, int y, int click);
    // Where the held item would go on the current page: cursorState and overlapSlot.
    static int FitHeldItem(sITEM* item);
    static int RecalcWeight();
    // Closes the window and sends the block when it changed; 0 when it could not be sent (the
    // inventory is then put back).
    static int Close();
    // Closes the window at quit and puts the inventory and gold back as they were at opening:
    // the changes were never sent, so the character saved afterwards is the one the server holds.
    static int CloseRestoringInventory();
    // The trade family's frame and clicks for the warehouse.
    static int Main();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    // The page's items with the placement, swap and twin highlights; the stored gold and the page.
    static int Draw();
    static int DrawText();
    // The pages beyond the first the player may use (0..4).
    static int ExtraPages();
};

// Takes the copy of the inventory and the carried gold that the warehouse puts back.
int BackupInventory();
// Puts the inventory and the gold back as BackupInventory took them and releases the copy; 0
// when no copy was held.
int RestoreInventory();
// Drops the inventory copy without putting it back.
int ReleaseInventoryBackup();
// Frees, for each used slot of the current page, the first other slot holding the same item.
int RemovePageDuplicates();
// The stored gold as the player sees it (never below 0).
int32_t GetWarehouseGold();
// Adds amount (negative: takes it out) to the stored gold and marks the warehouse changed; 0
// when the result would not fit.
int ChangeWarehouseGold(int64_t amount);
// The closing guard at the end of the trade family's frame: a warehouse closed by another path
// than Close puts the inventory back.
int WarehouseCloseGuard();
// Tells the server that the item came out of the open warehouse into the inventory.
int SendWarehouseTakeNotice(const sITEM* item);

// The item slots under the mouse cursor, null when the cursor is on none: the inventory's slot,
// the slot of another player's personal shop, and the NPC shop's item while its window is open
// and the cursor is in its item area.
sITEM* GetInventorySlotAtCursor();
sITEM* GetPersonalShopSlotAtCursor();
sITEM* GetShopItemAtCursor();
// At shutdown the held item goes back into the inventory; 1.
int ReturnHeldItemAtExit();

// The first row of the item definition table whose short code ("WA101") equals the text,
// ignoring case; -1 when none. The row's item code goes to *itemCode when it is given.
int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode);
