// The items the player carries, as both programs keep them: the inventory's two pages, the
// scratch page of a swap, the item on the mouse and the values the pages give the character.
#pragma once

#include "items/item_record.h"
#include "items/item_table.h"
#include "protocol/trade_messages.h"

#include <cstdint>

constexpr int INVENTORY_PAGE_SLOTS = 100;
// Page 1: slots 0..83 hold bag and worn items, 84..99 the quest items. Page 2: 0..79 the other
// bag page, 80 and 81 the weapon set not in use.
constexpr int INVENTORY_BAG_SLOTS = 80;
constexpr int INVENTORY_QUEST_FIRST = 84;
constexpr int INVENTORY_SPARE_HANDS = 80;

// The other pages items lie on: the slots of a trade offer (TRADE_OFFER_SLOTS, with the offer's
// layout) and the warehouse's pages.
constexpr int WAREHOUSE_PAGES = 5;
constexpr int WAREHOUSE_PAGE_SLOTS = 100;
constexpr int WAREHOUSE_SHOWN_SLOTS = 81; // the slots of a page the window shows

// One worn piece's set: its set number and how many worn pieces make the set count.
struct sSET_TALLY {
    int16_t setId;
    int16_t piecesNeeded;
};

// The carried items and their bookkeeping; the client's window (InventoryWindow,
// items/item_services.h) adds its drawing and input to them.
class InventoryPages {
  public:
    static int32_t isOpen;
    static int32_t selectedItem; // the selected slot, 0 none
    static int32_t promptShown;  // its own inline confirmation prompt is up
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
    // The quest view shows only quest items in the bag: mode 1 switches it off (0 when it was
    // off), 2 switches it off, others toggle it. 1.
    static int ShowQuestItems(int mode);
    // Puts an item that comes from outside into the inventory: the belt, an equipment position
    // or the first free bag spot (mode 0 checks the weight first; mode 2 places it at the bag's
    // far columns, 2 and 3 tell the player). 1 taken, 0 no room (message row 0).
    static int AddItem(sITEM* item, int mode);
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
    // The carried items of a code (code not 0) or of a special kind (code 0); each counts once.
    static int CountItems(uint32_t code, int kindCode);
};
// The item on the mouse; its inUse is 1 while something is held.
extern sITEM HeldItem;
