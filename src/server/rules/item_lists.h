// The server's own lists of what a player holds: the tracked items (and the warehouse items while
// the warehouse is open), the potion counters, a short watch list of item codes; beside them the
// server-wide special item lists read from "cpItem.dat", the item box, and the listed names.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sITEMINFO;

constexpr int TRACK_UNTRACKED = 300; // the answer for an item the lists do not follow
constexpr int TRACK_FULL = -1;
constexpr uint32_t GOLD_ITEM_CODE = 0x05010100;
constexpr int WATCH_CODES_MAX = 16;

// Every way an item comes to a player or leaves him goes through these lists: the character's
// list holds what he carries (what his saves may hold), the warehouse list what his account's
// warehouse holds once it was opened. A grant tracks the item, a take moves it onto the list of
// items taken since the last save (HeldItems), a hand-over does both for two players.

// The slot of the item in the tracked list, adding it to the last free slot when absent (and
// freeing its copies among the warehouse items while the warehouse is open): TRACK_UNTRACKED for
// codes the lists do not follow, TRACK_FULL when no slot is free. A tracked item is carried again:
// it leaves the list of items taken since the last save.
int TrackItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum);
// An item the server hands the player (a pick-up, a gift, a reward, a product): tracked when it has
// an identity (code, serial and checksum); a full list is logged. TrackItem's answer, or
// TRACK_UNTRACKED for an item without an identity.
int TrackGivenItem(rsPLAYINFO* player, const sITEMINFO* item);
// The slot of an item the player carries (his own list only, never the warehouse's);
// TRACK_UNTRACKED for codes the lists do not follow; -1 when he does not carry it.
int FindCarriedItem(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum);
// The server takes a carried item from the player (consumed, handed on, stored): out of his list
// and onto the list of items taken since the last save, so that a save made before his client let
// go of it cannot bring it back. The slot it left, TRACK_UNTRACKED for untracked codes (nothing
// changes), -1 when he does not carry it (nothing changes).
int TakeTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum);
// A carried item goes from one player to another: 1 when it moved (or its code is untracked), 0
// when `from` does not carry it (nothing moves).
int HandTrackedItem(rsPLAYINFO* from, rsPLAYINFO* to, uint32_t code, int32_t serial, int32_t checksum);
// An accepted save carried the character's slots flagged in carried (PLAYER_TRACKED_ITEMS flags):
// they count as held again. A slot that TRACK_MISSES_ALLOWED accepted saves in a row did not carry
// is freed: its item left the player by a way the server does not follow, and a full list would
// refuse what he is given next. The slots freed.
constexpr int TRACK_MISSES_ALLOWED = 3;
int AgeTrackedItems(rsPLAYINFO* player, const uint8_t* carried);
// The slot holding the item; TRACK_UNTRACKED for an untracked code or an item found among the
// open warehouse's items; TRACK_FULL (-1) when absent.
int FindTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum);
// The first slot holding the code, with the same other answers; a code found nowhere, or only
// with the warehouse closed, gives -1.
int FindTrackedCode(rsPLAYINFO* player, uint32_t code);
// Clears the item's slot: the slot, TRACK_UNTRACKED for an untracked code or a warehouse item
// that was cleared, -1 when absent.
int RemoveTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum);

// The potion counter (0..11) a code counts in: row 0 kind 0x0402, row 1 0x0401, row 2 0x0403,
// size 1..4 in the third byte; -1 for any other code.
int GetPotionCounterIndex(uint32_t code);
// Adds n to the code's counter and gives the sum; a negative sum from a negative n leaves the
// counter at 0 (the sum is still given). 0 and no change while potions are not counted or for
// any other code.
int AddPotionCount(rsPLAYINFO* player, uint32_t code, int n);
int GetPotionCount(const rsPLAYINFO* player, uint32_t code);

// Every potion the server hands over or takes back goes through these, whatever its code: the
// twelve codes in their counters (as AddPotionCount), any other potion code (family 0x04) in a
// list of its own beside them, so that a save holding a potion the counters do not name is held
// against a count too. Nothing changes while potions are not counted (potionSetting 0) or for a
// code outside the family.
bool IsCountedPotion(uint32_t code);
// Adds n (negative: takes) and gives the count left, never below 0; 0 when nothing is counted
// (a code the full list of other codes cannot take is logged and not counted).
int AddHeldPotions(rsPLAYINFO* player, uint32_t code, int n);
int GetHeldPotions(const rsPLAYINFO* player, uint32_t code);
// The player holds count of the code as the server counts them (always while potions are not
// counted).
bool HoldsPotions(const rsPLAYINFO* player, uint32_t code, int count);
// The code has a count the server keeps: one of the twelve, or another potion code with its own
// entry or room for one (a code the full list could not take is not held against a count).
bool CountsPotionCode(const rsPLAYINFO* player, uint32_t code);
// Clears every count (a record about to be counted).
void ClearHeldPotions(rsPLAYINFO* player);
// The codes with a count above 0 (at most max of them, the twelve counters' first); their number.
constexpr int HELD_POTION_CODES_MAX = 20; // PLAYER_POTION_COUNTERS + PLAYER_OTHER_POTION_CODES
int ListHeldPotions(const rsPLAYINFO* player, uint32_t* codes, int max);

// 0 when the list is full, else 1 (the code added when absent).
int AddWatchCode(rsPLAYINFO* player, uint32_t code);
int IsWatchCode(const rsPLAYINFO* player, uint32_t code);

// 1 when both items carry the same nonzero code and are the same instance: the same serial,
// build stamp and checksum, or one's earlier serial and checksum (before its last stamp) are the
// other's, or both have the same earlier pair.
int IsSameItemRecord(const sITEMINFO* a, const sITEMINFO* b);

constexpr int ITEM_BOX_RECORDS = 1024;
constexpr int ITEM_BOX_RECORD_SIZE = 572;
struct sITEM_BOX_RECORD {
    uint32_t code; // 0: free
    int32_t reserved[9];
    uint8_t item[532]; // the sITEMINFO
};
static_assert(sizeof(sITEM_BOX_RECORD) == ITEM_BOX_RECORD_SIZE);
// Clears the box's record of an item equal to this one: 0 when one was cleared, else 1. Only
// kept items (codes below 0x04010000 whose low 16 bits lie above 2047) are looked for.
int RemoveFromItemBox(sITEM_BOX_RECORD* box, const sITEMINFO* item);

// The special item lists of "cpItem.dat" (LoadSpecialItemFile, FreeSpecialItemLists in
// server_rules.h): 1 when the item is listed in the list of its category.
int IsSpecialItem(uint32_t code, int32_t serial, int32_t checksum);
// The same for an item, by its earlier serial and checksum when both are set, else its own.
int IsSpecialItemRecord(const sITEMINFO* item);
constexpr int SPECIAL_ITEM_FILE_SIZE = 65600;
constexpr int SPECIAL_ITEM_COUNT_AT = 16;
constexpr int SPECIAL_ITEM_ENTRIES_AT = 64;
constexpr int SPECIAL_ITEM_ENTRY_SIZE = 16;
constexpr int SPECIAL_ITEMS_MAX = 4095;
// Builds the lists from the bytes of a special item file: 1, or 0 (the lists left empty) when it
// lists more than SPECIAL_ITEMS_MAX entries or entries past its bytes.
int LoadSpecialItemBytes(const void* bytes, int size);
// The entries of the first list (codes 0x0235xxxx) and of the second.
int GetSpecialItemCount(int list);

// The name table: rows of 108 bytes, each holding three names 20 bytes apart. Empty unless set.
constexpr int LISTED_NAME_ROW_SIZE = 108;
constexpr int LISTED_NAMES_PER_ROW = 3;
constexpr int LISTED_NAME_STRIDE = 20;
extern const uint8_t* ListedNameRows;
extern int ListedNameRowCount;
int IsListedName(const char* name);
