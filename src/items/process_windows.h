// What the item-processing windows (craft, aging, smelting, manufacture, item reset) share: the
// stone and rune codes, code runs and families, the request record's key arrays and charm words,
// and the request number all their requests count.
#pragma once

#include "items/smelting_rules.h" // IsSheltom, SheltomKind
#include "items/process_outcomes.h"

#include <cstddef>
#include <cstdint>

struct sITEM;
struct sITEMINFO;
struct sITEM_PROCESS_RECORD;

constexpr uint32_t RUNE_FAMILY = 0x03070000;
// The charm cells of the craft and aging windows (window coordinates; y below the origin).
constexpr int CHARM_CELL_X = 159, CHARM_A_CELL_Y = 268, CHARM_B_CELL_Y = 176;
// The family's result flags by window.
constexpr int RESULT_MIX = 0, RESULT_SMELTING = 1, RESULT_MANUFACTURE = 2, RESULT_BAG_SPACE = 3;

// The running number of the processing requests, raised by each request.
extern int32_t ProcessRequestNumber;

struct sCODE_RUN {
    uint32_t first, last; // every 0x100 from first to last
};
bool InRuns(uint32_t code, const sCODE_RUN* runs, size_t count);
bool InFamilies(uint32_t code, const uint32_t* families, size_t count);
// The weapons a trade never takes (item numbers 0x43..0x45, 0x44..0x46 for kind 0x0107).
bool IsTradeRefusedWeapon(uint32_t code);
// Fills the three key arrays of the record from the slots (count at most the record's twelve).
void FillMaterialKeys(sITEM_PROCESS_RECORD* record, const sITEM* slots, int count);
// Writes a charm's code, serial and checksum into charm word set 0 (A) or 1 (B).
void SetCharmKeys(sITEM_PROCESS_RECORD* record, int which, const sITEMINFO& info);
// Reads charm word set 0 or 1.
void GetCharmKeys(const sITEM_PROCESS_RECORD* record, int which, int32_t keys[3]);
// The sum of the used slots' codes and keys.
int32_t SlotKeySum(const sITEM* slots, int count);

// The aging request being sent and the aging window's rules: whether an item may be aged, and
// the stone plan of an aging level (twelve kinds, 0 none; null past the table).
extern sITEM_PROCESS_RECORD AgingRequest;
bool IsAgableItem(const sITEMINFO& info);
const int8_t* AgingStonePlan(int level);
// The family's bag-space text, shown when a window's items find no room to go back.
void ShowBagSpaceWarning();
void ClearItemSlots(sITEM* slots, int count);
// Adds a made or returned item to the bag (mode 1), thrown on the ground when it does not fit.
void AddOrThrowItem(sITEM* item);
// The answer came: the busy state and the animation and mixing locks end.
void EndProcessRequest();
// Where a processing reply carries the made item (an sITEM), and the end of it.
constexpr int PROCESS_REPLY_ITEM_AT = 16, PROCESS_REPLY_ITEM_END = 16 + 788;
// The attribute block of the sITEM at that offset of a reply (copied out, aligned).
const sITEMINFO* ReplyItemInfo(const uint8_t* message, int itemAt);
// The made item's name and a line end become the result text; the window's result flag is set.
void SetItemNameResult(const sITEMINFO& info, int flag);
// Deletes from the bag every item the backed-up slots held, by its keys.
void DeleteBackedUpItems(const sITEM* slots, int count);
// Every used slot finds a bag position and the free bag cells cover them; else the bag-space
// text is shown. 1 when they all fit.
int SlotsFitBag(const sITEM* slots, int count);
// The codes and keys of the used slots into three parallel arrays of count entries.
void FillSlotKeys(const sITEM* slots, int count, uint32_t* codes, int32_t* serials, int32_t* checksums);
