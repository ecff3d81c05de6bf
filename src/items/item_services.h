// The inventory window over the carried items, and the trading and warehouse services the rest
// of the game calls.
#pragma once

#include "gamedata/item_short_codes.h"
#include "items/inventory_pages.h"
#include "items/item_record.h"
#include "items/item_table.h"
#include "protocol/trade_messages.h"

#include <cstdint>

// The inventory window over the carried items (items/inventory_pages.h).
class InventoryWindow : public InventoryPages {
  public:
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
    // Kinds 1 and 2 show bag page 1 or 2, 3 and 4 select weapon set 1 or 2. 0 refused while a
    // personal shop is open; 1 otherwise, also when the swap is put off.
    static int SwapPage(int kind);
    // Where the held item would go: the drop area, the target and the exchange slots of the window
    // state (items/inventory_window.h); 0 when it cannot be placed there.
    static int DropTargetStep();
    // The 1-based slot of the first in-use item of the code (page 1 first; page 2 from 101), or
    // with code 0 of the special kind (page-1 slot i before page-2 slot i); 0 none.
    static int FindItemSlot(uint32_t code, int kindCode);
};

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
    // Loads the icons of the partner's offered items for the window to draw them; the items keep
    // no icon handle of the partner's process (the bag loads its own when it first draws them).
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

constexpr int WAREHOUSE_DUPLICATE_MARKS = 10;
constexpr int WAREHOUSE_WEIGHT_CAPACITY = 30000;
constexpr int WAREHOUSE_WINDOW_ID = 5;
// The page tabs: tab k spans x 228 + 21k .. 250 + 21k of the window and y 242..264 below the
// family's origin.
constexpr int WAREHOUSE_TAB_LEFT = 228, WAREHOUSE_TAB_STEP = 21, WAREHOUSE_TAB_WIDTH = 22,
              WAREHOUSE_TAB_TOP = 242, WAREHOUSE_TAB_BOTTOM = 264;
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
// and the cursor is in its item area (the item whose place is the cursor's grid cell).
sITEM* GetInventorySlotAtCursor();
sITEM* GetPersonalShopSlotAtCursor();
sITEM* GetShopItemAtCursor();
// At shutdown the held item goes back into the inventory; 1.
int ReturnHeldItemAtExit();
