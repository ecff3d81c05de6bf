// The inventory's item bookkeeping beyond the window's own methods: placing items on the pages,
// finding room, the belt's stacks, the two-handed pairs, requirements, sockets and sets, the
// rebuild from the character record, the puzzle and the event collections.
#pragma once

#include <cstdint>

struct sITEM;
struct sITEMINFO;

// The bag grid: 12 x 6 cells of 22 pixels from its origin.
constexpr int BAG_CELL = 22;
constexpr int BAG_WIDTH = 264;
constexpr int BAG_HEIGHT = 132;
extern int32_t BagOriginX, BagOriginY;
// The quest view shows only the quest items in the bag; the others lie 10000 pixels to the right.
extern int32_t QuestViewOn;
constexpr int QUEST_VIEW_SHIFT = 10000;
// The 1-based slot of page 1 under the mouse, 0 none.
extern int32_t HoveredItemSlot;
// The eight pieces of a puzzle lie in place.
extern int32_t PuzzleComplete;
// The slots an event collection found (1-based, page 2 from 101) and how many, for the exchange
// its confirm box asks for.
extern int32_t EventCollectionSlots[8];
extern int32_t EventCollectionCount;

// Item code families.
inline uint32_t ItemCodeFamily(uint32_t code) {
    return code & 0xFFFF0000u;
}
inline bool IsPotionItemCode(uint32_t code) {
    return (code >> 24) == 0x04;
}
constexpr uint32_t FAMILY_FORCE_ORB = 0x03060000;
constexpr uint32_t FAMILY_PUZZLE = 0x08060000;
constexpr uint32_t FAMILY_MOSAIC = 0x08070000;
constexpr uint32_t ITEM_PUZZLE_POUCH = 0x08060000;
constexpr int ITEM_FLAG_QUEST = 8;
constexpr int SLOT_TWO_HANDED = 6;
constexpr int SLOT_POTION = 8192;
constexpr int SLOT_COSTUME = 16384;

// Places the item at its target (targetX/Y, equipPos) in the first free slot of page 1. Unless
// unchecked, refused while the window is closed and the item is not aimed at the belt. The
// source record is freed. 1 placed, 0 refused or no free slot.
int PlaceItem(sITEM* item, int unchecked);
// The page-1 item worn at a position (1..16), or null.
sITEM* WornItem(int pos);
// A potion joins a bag stack, else the item goes to the first free bag spot. 1 placed.
int AddToBag(sITEM* item);
// The first free spot of the given page (1 or 2) written into the item's x, y; its equipment
// mark cleared first. 1 found.
int FindFreeBagSpotOnPage(sITEM* item, int page);
// Moves a worn item to the bag, or a bag item that overlaps another (slot ignoreSlot, 1-based,
// apart) to a free spot; 0 when it stays.
int FindBagSpotAvoiding(sITEM* item, int ignoreSlot);
// The first free spot of the bag grid over the given page's items, for an item of that size:
// 1 and the spot, 0 none.
int FindFirstFitSpot(const sITEM* page, int width, int height, int* x, int* y);
// Items of a code (not 0) plus items of a special kind (not 0) on both pages.
int CountItemsAll(uint32_t code, int kindCode);
// The first carried item of the code, taking the pages' slots in turn; null none.
sITEM* FindCarriedItem(uint32_t code);
// 1 when the player may take the item: its weight fits (special kind 7 always does) and, unless
// it comes from the server, an unusable item is not aimed at an equipment position.
int CanCarry(const sITEM* item, int fromServer);
// The requirements of every item of page 1 and the force orbs' level ranges.
int CheckAllRequirements();
// 1 when the player may use the item now (requirements met, time not run out).
int CanUseItemNow(const sITEM* item);
// Exchanges the held item with the page-1 item under the mouse. 1 done.
int EquipFromHeld(sITEM* held);
// A potion onto the belt's stacks; 1 taken (perhaps partly into the bag or thrown).
int StackOnBelt(sITEM* item);
// A potion onto a bag stack of its code; 1 taken.
int StackInBag(sITEM* item);
// A belt stack above the potion capacity keeps the capacity; the rest goes to the bag or the
// ground.
int SplitBeltOverflow();
// Drops the item on the ground. 0 refused (an item window open unless force, an item that is
// never thrown).
int ThrowItem(sITEM* item, int force);
// 1 when the item is one that is never thrown, whatever the force.
int IsNeverThrown(const sITEM* item);
// A manufacture or smelting job runs: the inventory takes no click.
int IsItemJobRunning();
int CompactQuestItems();
int FixEquipPositions();
int TallySets();
int SocketStatBonus();
// Repairs a worn-down item for the gold; 1 repaired.
int RepairForGold(sITEM* item, int cost);
// Frees every carried item equal to the given one and reports how many went.
int RemoveItemsLike(const sITEM* item);
int RemoveFirstOfCode();
int RemoveFamily();
// The server's answer to an item drop: the carried item with its keys takes the block.
int OnItemDropReply(const sITEMINFO* info);
int RevealPuzzlePiece(sITEM* item);
// Checks the puzzle layouts of page 1 and sets PuzzleComplete.
int CheckPuzzleArrangement();
int SubmitPuzzle();
int SyncPageFlags();
// Rebuilds the pages after the character record filled their attribute blocks and places, and
// builds the skill list again with them.
int RebuildFromRecord();
// The half of the rebuild that keeps the pages sound and shows nothing: the definition rows'
// sizes, the equipment marks, the bag spots, the doubled and unverifiable items dropped, the
// two-handed pair, and the carried weight. The server's computation of a character runs it alone.
int SettleRecordItems();
// Either half of a worn two-handed pair picked up: the weapon itself (the right hand's record)
// into out, both hands freed and unmarked. 0 when the item is not a worn half of a pair.
int TakeTwoHandedPair(const sITEM* item, sITEM* out);
int SetGroundPickupImage(sITEM* item);
// The left-hand copy of a two-handed weapon just placed at position 1 (or 2).
int MakeTwoHandedCopy(sITEM* item);
// Takes a quest item into the quest slots; 1 taken.
int FileQuestItem(sITEM* item);
// The item's icon and size from its definition row (the pouch's for a wrapped puzzle piece);
// 0 when the code has no row.
int ApplyDefinitionRow(sITEM* item);
// The event collection answers (sub-codes 0..16 and 39 of the event talk: 0 and 1 the wing
// exchange check, 2 the puzzle); 1 handled.
int OnEventCollection(int subCode);
// The help result the event help box (type 6) hands on when it closes: a wing step 0..5 asks
// for the wing exchange; WING_HELP_NONE asks nothing.
constexpr int WING_HELP_NONE = 1000;
extern int32_t PendingHelpResult;
// The wing exchange check: the carried wing chooses the step, the step's items and price are
// looked for and the step's help page tells the outcome. 1.
int OnWingExchangeCheck();
// The puzzle handed in: with the pieces in place the inventory opens with the question; else the
// puzzle's help page. 1.
int OnPuzzleComplete();
// The exchange check of an event's confirm kind: the request filled with the items to take; 1
// when it is to be sent, 0 refused (its message shown).
int PrepareEventExchange(int confirmKind);
