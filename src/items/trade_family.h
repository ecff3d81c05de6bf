// What the item windows of the trade family share: the interaction state of the mouse over them,
// the processing state of the item-processing windows, and the helpers every member uses to hit,
// place and return items.
#pragma once

#include <cstdint>

struct sITEM;

// The family's window kinds.
enum TradeFamilyKind {
    FAMILY_TRADE = 0,
    FAMILY_WAREHOUSE = 1,
    FAMILY_CRAFT = 2,
    FAMILY_AGING = 3,
    FAMILY_SMELTING = 4,
    FAMILY_MANUFACTURE = 5,
    FAMILY_ITEM_RESET = 6,
};

// The verdicts on the held item over a family window.
constexpr int CURSOR_NONE = 0, CURSOR_PLACE = 1, CURSOR_SWAP = 2, CURSOR_REFUSED = 3, CURSOR_INFO = 5,
              CURSOR_NEVER = 7, CURSOR_NO_GOLD = 8, CURSOR_NOT_HERE = 9;
// The buttons under the mouse.
constexpr int TRADE_BUTTON_GOLD = 1, TRADE_BUTTON_CHECK = 4, TRADE_BUTTON_CANCEL = 5;

struct sPLACE_RECT {
    int32_t x, y, w, h;
};

struct sTRADE_FAMILY_STATE {
    int32_t hoverButton;
    int32_t cursorState;
    int32_t hoverSlot; // 1-based, 0 none
    int32_t hoverSide; // 1 the own offer, 2 the partner's
    int32_t offerTakenLock;
    sPLACE_RECT placeRect;
    int32_t overlapSlot;   // 1-based, 0 none
    int32_t processButton; // 1 start, 2 cancel
    // The busy state of a sent processing request is ItemRequestPending (item_windows.h): the
    // request senders and the animation's guard already keep it.
    int32_t requestLock;
    int32_t animLock;
    char resultText[128];
    int32_t resultTiles[2]; // the result box's width and height in 16-pixel tiles
    int32_t resultFlags[4]; // mix, smelting, manufacture, bag-space warning
    int32_t currentFee;
    // Frame counters of the timed locks and flags.
    int32_t offerTakenAge, busyAge, requestLockAge, animLockAge, resultAge;
    // The registered trade and cancel button pictures (image indices).
    int32_t buttonImages[2];
};
// The result box is this many 16-pixel tiles wide; its height is two tiles a line and two more.
constexpr int RESULT_BOX_COLUMNS = 14;
extern sTRADE_FAMILY_STATE TradeFamily;

// The frame lengths of the family's timed locks.
constexpr int OFFER_TAKEN_FRAMES = 140;
constexpr int PARTNER_CHANGED_FRAMES = 141;
constexpr int CANCEL_ALLOWED_FRAMES = 350;
constexpr int TRADE_REQUEST_FRAMES = 700;
constexpr int ALCHEMY_BUSY_FRAMES = 350;
constexpr int REQUEST_LOCK_FRAMES = 8400;
constexpr int ANIM_LOCK_FRAMES = 700;
constexpr int RESULT_FRAMES = 700;
// The vertical origin of the family's windows.
constexpr int TRADE_FAMILY_Y0 = -50;
// The partner's offer is drawn and hit this much higher than its stored y.
constexpr int PARTNER_OFFER_RAISE = 110;

// The trade request box's button at the point while a request waits: 1 accept, 2 decline, 0 none.
int TradeRequestButtonAt(int x, int y);
// The definition row whose icon a partner's offered item shows: the first puzzle piece's for a
// puzzle piece that is not a whole stack, else its own; -1 when its code has no row.
int PartnerIconRow(const sITEM& item);
// The family's slide: the open member's slide offset in the window manager (0..384), or while
// none is open the largest of the members' (the one sliding out).
int FamilySlideOffset();
// The family's left edge: its slide less the full slide (0 once the open member slid fully in).
int TradeWindowLeft();
// Zeroes the placement rectangle.
void ClearPlaceRect();
// The first step of every fit: no verdict, no overlapped slot, no placement rectangle. A verdict
// left from an earlier frame (the hover's over a slot among them) would place an item the window
// was never shown.
void ClearFit();
// The first occupied slot of window kind 0..6 whose item overlaps the rectangle (strictly), not
// skipSlot (1-based, 0 skips none): its 1-based number, or 0.
int FindSlotOverlap(const sPLACE_RECT& rect, int skipSlot, int kind);
// The first free position of bag page 1 for the item: 1 with its target set, 0 none.
int FindFreeBagPosition(sITEM* item);
// The bag cells of page 1 that no item covers (of 72).
int CountFreeBagCells();
// Frees every item of both inventory pages that is the same item as this one.
int RemoveCopiesFromInventory(const sITEM* item);
// The slots of a family window kind and their count (kind 1: the current warehouse page's 81).
sITEM* FamilySlots(int kind, int* count);
// The shared fit over a grid area of the kind: sets placeRect, the item's target, cursorState and
// overlapSlot. 1 when a position was found.
int FitHeldItemInArea(sITEM* item, int left, int top, int right, int bottom, int kind);
// The fit over a box that takes one item centred (the item's middle over the box) and over a
// single cell (the item's first cell over it): as FitHeldItemInArea. 1 when the item is over it.
int FitHeldItemInBox(sITEM* item, int left, int top, int right, int bottom, int kind);
int FitHeldItemInCell(sITEM* item, int cellX, int cellY, int kind);
// The fit over the charm cell of craft and aging, put at (cellX, cellY): as FitHeldItemInCell.
int FitHeldCharm(sITEM* item, int cellX, int cellY, int kind);
// Takes the held item into a window slot at its fitted target; the mouse is left empty.
void TakeHeldIntoSlot(sITEM* item, sITEM* slot);
// Copies a result text into the family's result box, cut at the last line end that fits, and
// sets the box's height by its lines.
void SetResultText(const char* text, int size);
// The first free slot of slots[first..last], or -1.
int FirstFreeSlot(const sITEM* slots, int first, int last);
// The shared pick-up over a member's slots with the mouse; click 1 takes the hit item onto the
// mouse. Gives the 1-based slot hit, 0 none. raise: how much higher the slots are hit.
int PickUpFromSlots(sITEM* slots, int count, int x, int y, int click, int raise);
// The occupied slot the mouse lies strictly inside (its item raised by raise): 1-based, 0 none.
int HitSlot(const sITEM* slots, int count, int x, int y, int raise);
// The item-processing windows' start and cancel buttons, in window coordinates.
constexpr int PROCESS_START_LEFT = 158, PROCESS_START_TOP = 222, PROCESS_START_RIGHT = 184,
              PROCESS_START_BOTTOM = 248;
constexpr int PROCESS_BUTTON_START = 1, PROCESS_BUTTON_CANCEL = 2;
// Whether any of the item-processing windows (craft, aging, smelting, manufacture, item reset) is
// open.
bool AnyProcessWindowOpen();
// Starts the processing animation of the open processing window once its own checks passed:
// refused (0) while the animation or a request is under way, or, for craft, smelting and
// manufacture, while the mixing lock holds. Sets the animation lock, and the mixing lock when
// mixing is set (the craft window's mixing start).
int StartProcessing(bool mixing);
// A processing window's items back to the bag, each thrown on the ground where it does not fit,
// the slots emptied; 0 (nothing moves) while a processing request is pending.
int ReturnSlotsToBag(sITEM* slots, int count);
