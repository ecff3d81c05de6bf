#include "items/trade_family.h"

#include "base/input_state.h"
#include "engine/materials.h"
#include "effects/master/crafting_effects.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_presentation.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "messages/net_services.h"
#include "messages/network_upkeep.h"
#include "messages/trade_requests.h"
#include "messages/unit_finders.h"
#include "sound/game_sound.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/warp_links.h"

#include <cstring>
#include <initializer_list>

sTRADE_FAMILY_STATE TradeFamily = {};
sITEM TradeWindow::trialPage[INVENTORY_PAGE_SLOTS];

namespace {

constexpr int FAMILY_SOUND_VOLUME = 400;
constexpr int FAMILY_SLIDE_FULL = 384;
constexpr int FIT_OVERHANG = 11;
constexpr int BAG_CELL_COLUMNS = 12, BAG_CELL_ROWS = 6;

bool Overlaps(const sITEM& item, int x, int y, int w, int h) {
    return item.x - w < x && x < item.x + item.pixelWidth && item.y - h < y && y < item.y + item.pixelHeight;
}

bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Counts a frame of a timed flag: cleared once it ran the frames; the counter restarts while clear.
void AgeFlag(int32_t* flag, int32_t* age, int frames) {
    if (!*flag) {
        *age = 0;
        return;
    }
    if (++*age >= frames) {
        *flag = 0;
        *age = 0;
    }
}

bool CanTakeOwnBack() {
    return !TradeWindow::finalConfirmed && !TradeWindow::readySent && !TradeWindow::ownChecked;
}

void TradeRequestBoxStep() {
    if (!TradeWindow::requestPending) return;
    if (++TradeWindow::requestAge >= TRADE_REQUEST_FRAMES) {
        TradeWindow::requestPending = 0;
        TradeWindow::requestAge = 0;
        return;
    }
    TradeWindow::requestAnswer = TradeRequestButtonAt(MousePosX, MousePosY);
}

} // namespace

int TradeRequestButtonAt(int x, int y) {
    if (!TradeWindow::requestPending || x < 651 || x > 667) return 0;
    if (y >= 15 && y <= 31) return 1;
    if (y >= 36 && y <= 52) return 2;
    return 0;
}

namespace {

void TradeStep() {
    const int left = TradeWindowLeft();
    const int y0 = TRADE_FAMILY_Y0;
    const int x = MousePosX - left, y = MousePosY;
    if (Inside(x, y, 253, y0 + 310, 278, y0 + 336)) TradeFamily.hoverButton = TRADE_BUTTON_CHECK;
    if (Inside(x, y, 305, y0 + 314, 324, y0 + 334)) TradeFamily.hoverButton = TRADE_BUTTON_CANCEL;
    if (Inside(x, y, 235 + 10, 205, 260 + 10, 226)) TradeFamily.hoverButton = TRADE_BUTTON_GOLD;
    if (!HeldItem.inUse) {
        // Mend: the verdict on a held item ends with it. Left standing after a placement whose
        // item the pointer is not over, it placed the next item the inventory put on the mouse
        // into the offer in the same click, at a target the trade never fitted.
        TradeFamily.cursorState = CURSOR_NONE;
        ClearPlaceRect();
        TradeFamily.hoverSide = 0;
        if (PickUpFromSlots(TradeWindow::ownOffer, TRADE_OFFER_SLOTS, MousePosX, MousePosY, 0, 0)) {
            TradeFamily.hoverSide = 1;
        } else if (PickUpFromSlots(TradeWindow::partnerOffer.items, TRADE_OFFER_SLOTS, MousePosX, MousePosY,
                                   0, PARTNER_OFFER_RAISE)) {
            TradeFamily.hoverSide = 2;
        }
    } else {
        TradeWindow::FitHeldItem(&HeldItem);
    }
    AgeFlag(&TradeFamily.offerTakenLock, &TradeFamily.offerTakenAge, OFFER_TAKEN_FRAMES);
    AgeFlag(&TradeWindow::partnerChangedLock, &TradeWindow::partnerChangedAge, PARTNER_CHANGED_FRAMES);
    if (TradeWindow::ownChecked && TradeWindow::partnerOffer.checked) {
        if (!TradeWindow::cancelAllowed && ++TradeWindow::cancelAllowedAge >= CANCEL_ALLOWED_FRAMES)
            TradeWindow::cancelAllowed = 1;
    } else {
        TradeWindow::cancelAllowed = 0;
        TradeWindow::cancelAllowedAge = 0;
    }
}

void TradeClick(int x, int y) {
    if (TradeWindow::requestPending) {
        if (TradeWindow::requestAnswer == 2) {
            TradeWindow::requestPending = 0;
        } else if (TradeWindow::requestAnswer == 1 && !HeldItem.inUse) {
            if (IsPlayerNearby(TradeWindow::partnerId))
                SendTradeRequest(TradeWindow::partnerId, TRADE_STEP_ACCEPT);
            TradeWindow::requestPending = 0;
        }
    }
    if (!TradeWindow::isOpen) return;
    if (HeldItem.inUse) {
        // A checked offer is final: nothing joins it until the check is cleared.
        if (TradeFamily.cursorState == CURSOR_PLACE && !TradeWindow::ownChecked)
            TradeWindow::PlaceInOffer(&HeldItem);
        return;
    }
    switch (TradeFamily.hoverButton) {
    case TRADE_BUTTON_CHECK:
        TradeWindow::CheckOwnOffer();
        return;
    case TRADE_BUTTON_CANCEL:
        if (!NetworkUpkeep.tradeQuietTime || TradeWindow::cancelAllowed) {
            SendTradeRequest(TradeWindow::partnerId, TRADE_STEP_CANCEL);
            InventoryWindow::isOpen = 0;
            TradeWindow::CancelTrade();
        }
        return;
    case TRADE_BUTTON_GOLD:
        if (!CanTakeOwnBack()) return;
        // Gold already offered comes back first: the box asks for the whole amount anew.
        if (TradeWindow::ownGold > 0) {
            AddMoney(TradeWindow::ownGold);
            TradeWindow::ownGold = 0;
            SendMoneyState();
            SendTradeItems(TradeWindow::partnerId);
        }
        MessageBoxWindow::OpenAmountBox(5);
        return;
    default:
        break;
    }
    if (!CanTakeOwnBack()) return;
    if (PickUpFromSlots(TradeWindow::ownOffer, TRADE_OFFER_SLOTS, x, y, 1, 0)) {
        TradeFamily.offerTakenLock = 1;
        TradeFamily.offerTakenAge = 0;
        TradeWindow::ownChecked = 0;
        TradeWindow::ownWeight = TradeWindow::OfferWeight(TradeWindow::ownOffer);
        SendTradeItems(TradeWindow::partnerId);
    }
}

// The processing windows' buttons and hovers: the buttons only with nothing held and no animation
// under way; each open member hovers its slots (nothing held) or fits the held item.
void ProcessStep() {
    const int x = MousePosX - TradeWindowLeft(), y = MousePosY, y0 = TRADE_FAMILY_Y0;
    if (!HeldItem.inUse && !TradeFamily.animLock) {
        if (Inside(x, y, PROCESS_START_LEFT, y0 + PROCESS_START_TOP, PROCESS_START_RIGHT,
                   y0 + PROCESS_START_BOTTOM))
            TradeFamily.processButton = PROCESS_BUTTON_START;
        if (Inside(x, y, 305, y0 + 314, 324, y0 + 334)) TradeFamily.processButton = PROCESS_BUTTON_CANCEL;
    }
    if (HeldItem.inUse) {
        if (CraftWindow::isOpen) CraftWindow::FitHeldItem(&HeldItem);
        if (AgingWindow::isOpen) AgingWindow::FitHeldItem(&HeldItem);
        if (SmeltingWindow::isOpen) SmeltingWindow::FitHeldItem(&HeldItem);
        if (ManufactureWindow::isOpen) ManufactureWindow::FitHeldItem(&HeldItem);
        if (ItemResetWindow::isOpen) ItemResetWindow::FitHeldItem(&HeldItem);
        return;
    }
    if (CraftWindow::isOpen) CraftWindow::PickUp(MousePosX, MousePosY, 0);
    if (AgingWindow::isOpen) AgingWindow::PickUp(MousePosX, MousePosY, 0);
    if (SmeltingWindow::isOpen) SmeltingWindow::PickUp(MousePosX, MousePosY, 0);
    if (ManufactureWindow::isOpen) ManufactureWindow::PickUp(MousePosX, MousePosY, 0);
    if (ItemResetWindow::isOpen) ItemResetWindow::PickUp(MousePosX, MousePosY, 0);
}

bool ProcessAnimationRunning() {
    return ProcessWaiting || ProcessBursting || SlotSparklesShown || TradeFamily.animLock;
}

// The processing windows' clicks with nothing held: the cancel button and taking items out, both
// ignored while the animation runs or a request is pending.
// The processing windows' members in one table: each open one answers the click.
struct sPROCESS_MEMBER {
    int32_t* isOpen;
    int (*clickHeld)(sITEM*);
    int (*start)();
    int (*cancel)();
    int (*pickUp)(int, int, int);
};
// In the order the clicks reach them: craft, item reset, aging, smelting, manufacture.
const sPROCESS_MEMBER ProcessMembers[] = {
    {&CraftWindow::isOpen, CraftWindow::ClickHeldItem, CraftWindow::Start, CraftWindow::Cancel,
     CraftWindow::PickUp},
    {&ItemResetWindow::isOpen, ItemResetWindow::ClickHeldItem, ItemResetWindow::Start,
     ItemResetWindow::Cancel, ItemResetWindow::PickUp},
    {&AgingWindow::isOpen, AgingWindow::ClickHeldItem, AgingWindow::Start, AgingWindow::Cancel,
     AgingWindow::PickUp},
    {&SmeltingWindow::isOpen, SmeltingWindow::ClickHeldItem, SmeltingWindow::Start, SmeltingWindow::Cancel,
     SmeltingWindow::PickUp},
    {&ManufactureWindow::isOpen, ManufactureWindow::ClickHeldItem, ManufactureWindow::Start,
     ManufactureWindow::Cancel, ManufactureWindow::PickUp},
};

void ProcessClick(int x, int y) {
    // Mend: a held item is not put in either while a request is out or the animation runs. The
    // answer clears the window's slots, and an item placed meanwhile, already gone from the bag,
    // went with them.
    if (!AnyProcessWindowOpen() || ProcessAnimationRunning() || ItemRequestPending) return;
    for (const sPROCESS_MEMBER& member : ProcessMembers) {
        if (!*member.isOpen) continue;
        if (HeldItem.inUse)
            member.clickHeld(&HeldItem);
        else if (TradeFamily.processButton == PROCESS_BUTTON_CANCEL)
            member.cancel();
        else if (TradeFamily.processButton == PROCESS_BUTTON_START)
            member.start();
        else
            member.pickUp(x, y, 1);
    }
}

} // namespace

int FamilySlideOffset() {
    // Each member slides in on its own slide of the window manager (its open flag drives it), and
    // the window manager keeps one member open at a time. The trade's slide alone placed the
    // warehouse and the processing windows a whole window width left of the screen, where no
    // player could see or close them.
    static const int MemberSlides[] = {4, 5, 6, 7, 10, 11, 12}; // trade, warehouse, craft, aging,
                                                                // smelting, manufacture, reset
    int sliding = 0;
    for (const int slide : MemberSlides) {
        const sWINDOW_SLIDE& s = WindowSlideOffsets[slide];
        if (s.openFlag && *s.openFlag > 0) return s.offset;
        if (s.offset > sliding) sliding = s.offset;
    }
    return sliding; // none open: the one sliding out
}

int TradeWindowLeft() {
    return FamilySlideOffset() - FAMILY_SLIDE_FULL;
}

void ClearPlaceRect() {
    TradeFamily.placeRect = {};
}

sITEM* FamilySlots(int kind, int* count) {
    int n = 0;
    sITEM* slots = nullptr;
    switch (kind) {
    case FAMILY_TRADE:
        slots = TradeWindow::ownOffer, n = TRADE_OFFER_SLOTS;
        break;
    case FAMILY_WAREHOUSE:
        if (WarehouseWindow::page >= 0 && WarehouseWindow::page < WAREHOUSE_PAGES)
            slots = WarehouseWindow::items[WarehouseWindow::page], n = WAREHOUSE_SHOWN_SLOTS;
        break;
    case FAMILY_CRAFT:
        slots = CraftWindow::items, n = static_cast<int>(sizeof CraftWindow::items / sizeof(sITEM));
        break;
    case FAMILY_AGING:
        slots = AgingWindow::items, n = static_cast<int>(sizeof AgingWindow::items / sizeof(sITEM));
        break;
    case FAMILY_SMELTING:
        slots = SmeltingWindow::items, n = static_cast<int>(sizeof SmeltingWindow::items / sizeof(sITEM));
        break;
    case FAMILY_MANUFACTURE:
        slots = ManufactureWindow::items,
        n = static_cast<int>(sizeof ManufactureWindow::items / sizeof(sITEM));
        break;
    case FAMILY_ITEM_RESET:
        slots = ItemResetWindow::items, n = static_cast<int>(sizeof ItemResetWindow::items / sizeof(sITEM));
        break;
    default:
        break;
    }
    if (count) *count = slots ? n : 0;
    return slots;
}

int FindSlotOverlap(const sPLACE_RECT& rect, int skipSlot, int kind) {
    int count = 0;
    sITEM* slots = FamilySlots(kind, &count);
    for (int i = 0; i < count; ++i) {
        if (!slots[i].inUse || i + 1 == skipSlot) continue;
        if (Overlaps(slots[i], rect.x, rect.y, rect.w, rect.h)) return i + 1;
    }
    return 0;
}

int FindFreeBagPosition(sITEM* item) {
    if (!item) return 0;
    int x = 0, y = 0;
    if (!FindFirstFitSpot(InventoryWindow::page1, item->pixelWidth, item->pixelHeight, &x, &y)) return 0;
    item->targetX = x;
    item->targetY = y;
    item->equipPos = 0;
    return 1;
}

int CountFreeBagCells() {
    int free = 0;
    for (int column = 0; column < BAG_CELL_COLUMNS; ++column) {
        for (int row = 0; row < BAG_CELL_ROWS; ++row) {
            const int x = BagOriginX + BAG_CELL * column, y = BagOriginY + BAG_CELL * row;
            bool covered = false;
            for (const sITEM& item : InventoryWindow::page1) {
                if (item.inUse && Overlaps(item, x, y, BAG_CELL, BAG_CELL)) {
                    covered = true;
                    break;
                }
            }
            free += covered ? 0 : 1;
        }
    }
    return free;
}

int TrialPlaceInTrialPage(sITEM* item) {
    if (!item) return 0;
    int x = 0, y = 0;
    if (!FindFirstFitSpot(TradeWindow::trialPage, item->pixelWidth, item->pixelHeight, &x, &y)) return 0;
    for (sITEM& slot : TradeWindow::trialPage) {
        if (slot.inUse) continue;
        slot = *item;
        slot.inUse = 1;
        slot.x = slot.targetX = x;
        slot.y = slot.targetY = y;
        slot.equipPos = 0;
        item->inUse = 0;
        return 1;
    }
    return 0;
}

int RemoveCopiesFromInventory(const sITEM* item) {
    if (!item) return 0;
    int removed = 0;
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            if (!page[i].inUse || !IsSameItem(&page[i].info, &item->info)) continue;
            page[i].inUse = 0;
            ++removed;
        }
    }
    return removed;
}

int FitHeldItemInArea(sITEM* item, int left, int top, int right, int bottom, int kind) {
    TradeFamily.cursorState = CURSOR_NONE;
    TradeFamily.overlapSlot = 0;
    ClearPlaceRect();
    if (!item) return 0;
    const int columns = item->pixelWidth / BAG_CELL, rows = item->pixelHeight / BAG_CELL;
    bool found = false;
    int snappedX = 0, snappedY = 0;
    for (int i = 0; i < columns && !found; ++i) {
        for (int j = 0; j < rows && !found; ++j) {
            const int cx = item->x + 11 + BAG_CELL * i, cy = item->y + 11 + BAG_CELL * j;
            if (cx < left || cx >= right || cy < top || cy >= bottom) continue;
            // The item goes to the cell of that centre: an item whose first cells hang over the
            // area's left or top edge is pulled in against it.
            snappedX = left + (cx - left) / BAG_CELL * BAG_CELL;
            snappedY = top + (cy - top) / BAG_CELL * BAG_CELL;
            found = true;
        }
    }
    if (!found) return 0;
    TradeFamily.placeRect = {snappedX, snappedY, item->pixelWidth, item->pixelHeight};
    if (snappedX + item->pixelWidth > right + FIT_OVERHANG ||
        snappedY + item->pixelHeight > bottom + FIT_OVERHANG) {
        ClearPlaceRect();
        return 0;
    }
    item->targetX = snappedX;
    item->targetY = snappedY;
    item->equipPos = 0;
    TradeFamily.cursorState = CURSOR_PLACE;
    TradeFamily.overlapSlot = FindSlotOverlap(TradeFamily.placeRect, 0, kind);
    if (TradeFamily.overlapSlot) TradeFamily.cursorState = CURSOR_REFUSED;
    return 1;
}

namespace {

// Sets the verdict once the item's place is known: the target, the rectangle and an overlap.
int FitAt(sITEM* item, int x, int y, int kind) {
    TradeFamily.placeRect = {x, y, item->pixelWidth, item->pixelHeight};
    item->targetX = x;
    item->targetY = y;
    item->equipPos = 0;
    TradeFamily.cursorState = CURSOR_PLACE;
    TradeFamily.overlapSlot = FindSlotOverlap(TradeFamily.placeRect, 0, kind);
    if (TradeFamily.overlapSlot) TradeFamily.cursorState = CURSOR_REFUSED;
    return 1;
}

} // namespace

void ClearFit() {
    TradeFamily.cursorState = CURSOR_NONE;
    TradeFamily.overlapSlot = 0;
    ClearPlaceRect();
}

int FitHeldItemInBox(sITEM* item, int left, int top, int right, int bottom, int kind) {
    ClearFit();
    if (!item) return 0;
    const int cx = item->x + item->pixelWidth / 2, cy = item->y + item->pixelHeight / 2;
    if (!Inside(cx, cy, left, top, right, bottom)) return 0;
    // The box's edges are both inside it: the 58..123 box is 66 pixels wide.
    return FitAt(item, left + (right - left + 1 - item->pixelWidth) / 2,
                 top + (bottom - top + 1 - item->pixelHeight) / 2, kind);
}

int FitHeldItemInCell(sITEM* item, int cellX, int cellY, int kind) {
    ClearFit();
    if (!item) return 0;
    const int cx = item->x + BAG_CELL / 2, cy = item->y + BAG_CELL / 2;
    if (!Inside(cx, cy, cellX, cellY, cellX + BAG_CELL - 1, cellY + BAG_CELL - 1)) return 0;
    return FitAt(item, cellX, cellY, kind);
}

int FitHeldCharm(sITEM* item, int cellX, int cellY, int kind) {
    ClearFit();
    if (!item) return 0;
    // A charm is taken by its edges: its left edge within 11 pixels left and 10 right of the
    // cell's, its top edge within 10 either way of the cell's.
    if (!Inside(item->x, item->y, cellX - 11, cellY - 10, cellX + 10, cellY + 10)) return 0;
    return FitAt(item, cellX, cellY, kind);
}

void TakeHeldIntoSlot(sITEM* item, sITEM* slot) {
    if (!item || !slot) return;
    *slot = *item;
    slot->inUse = 1;
    slot->x = item->targetX;
    slot->y = item->targetY;
    PlayInterfaceSound(item->soundKind, FAMILY_SOUND_VOLUME);
    std::memset(static_cast<void*>(item), 0, sizeof *item);
    TradeFamily.cursorState = CURSOR_NONE;
    InventoryWindow::RecalcWeight();
}

void SetResultText(const char* text, int size) {
    constexpr int TEXT_SIZE = static_cast<int>(sizeof TradeFamily.resultText);
    std::memset(TradeFamily.resultText, 0, sizeof TradeFamily.resultText);
    int length = 0;
    while (text && length < size && text[length])
        ++length;
    // A longer text keeps its lines up to the last line end that still fits with the terminator.
    if (length >= TEXT_SIZE) {
        int cut = 0;
        for (int i = 0; i < TEXT_SIZE - 1; ++i)
            if (text[i] == '\r' || text[i] == '\n') cut = i + 1;
        length = cut;
    }
    if (length > 0) std::memcpy(TradeFamily.resultText, text, static_cast<size_t>(length));
    int lines = 0;
    for (int i = 0; i < length; ++i)
        lines += text[i] == '\r' ? 1 : 0;
    if (length > 0 && text[length - 1] != '\r') ++lines;
    TradeFamily.resultTiles[0] = RESULT_BOX_COLUMNS;
    TradeFamily.resultTiles[1] = 2 * lines + 2;
}

void ShowBagSpaceWarning() {
    static const char text[] = "Hãy đảm bảo không gian hòm đồ\r";
    SetResultText(text, static_cast<int>(sizeof text));
    TradeFamily.resultFlags[RESULT_BAG_SPACE] = 1;
    TradeFamily.resultAge = 0;
}

int FirstFreeSlot(const sITEM* slots, int first, int last) {
    for (int i = first; slots && i <= last; ++i)
        if (!slots[i].inUse) return i;
    return -1;
}

int HitSlot(const sITEM* slots, int count, int x, int y, int raise) {
    if (!slots) return 0;
    for (int i = 0; i < count; ++i) {
        const sITEM& item = slots[i];
        const int top = item.y - raise;
        if (item.inUse && item.x < x && x < item.x + item.pixelWidth && top < y && y < top + item.pixelHeight)
            return i + 1;
    }
    return 0;
}

int PickUpFromSlots(sITEM* slots, int count, int x, int y, int click, int raise) {
    TradeFamily.hoverSlot = 0;
    if (!slots) return 0;
    const int hit = HitSlot(slots, count, x, y, raise);
    if (hit) {
        const int i = hit - 1;
        sITEM& item = slots[i];
        if (!click) {
            TradeFamily.hoverSlot = i + 1;
            TradeFamily.cursorState = CURSOR_INFO;
            if (item.info.socketState[0] || item.info.socketState[1]) {
                ItemInfoWindow::SetShownItem(&item);
                ItemInfoWindow::socketViewShown = 1;
            }
            ItemInfoWindow::ShowItemTooltip(&item, 2, 0);
            // The family's windows are drawn unanchored, in the trade window's pass.
            ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
            return i + 1;
        }
        HeldItem = item;
        std::memset(static_cast<void*>(&item), 0, sizeof item);
        PlayInterfaceSound(HeldItem.soundKind, FAMILY_SOUND_VOLUME);
        TradeFamily.cursorState = CURSOR_NONE;
        return i + 1;
    }
    return 0;
}

int CraftWindow::PickUp(int x, int y, int click) {
    constexpr int CRAFT_SLOTS = static_cast<int>(sizeof items / sizeof(sITEM));
    constexpr int FIRST_MATERIAL = 1, LAST_MATERIAL = 13, CHARM_SLOT = 14;
    constexpr int MATERIALS_BESIDE_MESSAGE = 71;
    if (!click) return PickUpFromSlots(items, CRAFT_SLOTS, x, y, 0, 0);
    // While the request is out its items are no longer the player's to take: the click is ignored.
    if (ItemRequestPending) return 0;
    const int hit = HitSlot(items, CRAFT_SLOTS, x, y, 0);
    if (!hit) return 0;
    if (hit == 1) {
        for (int i = FIRST_MATERIAL; i <= CHARM_SLOT; ++i) {
            if (items[i].inUse) {
                MessageBoxWindow::ShowMessage(MATERIALS_BESIDE_MESSAGE);
                return 0;
            }
        }
    }
    PickUpFromSlots(items, CRAFT_SLOTS, x, y, 1, 0);
    // One pass: each material whose predecessor is free moves down into it.
    for (int i = FIRST_MATERIAL + 1; i <= LAST_MATERIAL; ++i) {
        if (items[i].inUse && !items[i - 1].inUse) {
            items[i - 1] = items[i];
            std::memset(static_cast<void*>(&items[i]), 0, sizeof items[i]);
        }
    }
    if (alchemyForm) RecalcAlchemyFee();
    return hit;
}

int ReturnSlotsToBag(sITEM* slots, int count) {
    // Mend: smelting and manufacture wait for their answer too. Given back while the request is
    // out, their items went into the bag while the server took them, and an answer to a closed
    // window deletes nothing: the bag kept items that no longer exist.
    if (ItemRequestPending) return 0;
    for (int i = 0; slots && i < count; ++i) {
        if (!slots[i].inUse) continue;
        if (!InventoryWindow::AddItem(&slots[i], 0)) ThrowMouseItem(&slots[i]);
        std::memset(static_cast<void*>(&slots[i]), 0, sizeof slots[i]);
    }
    return 1;
}

int CraftWindow::ReturnItems() {
    if (!ReturnSlotsToBag(items, static_cast<int>(sizeof items / sizeof(sITEM)))) return 0;
    std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
    TradeFamily.currentFee = 0;
    isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

bool AnyProcessWindowOpen() {
    return CraftWindow::isOpen || AgingWindow::isOpen || SmeltingWindow::isOpen ||
           ManufactureWindow::isOpen || ItemResetWindow::isOpen;
}

int StartProcessing(bool mixing) {
    if (TradeFamily.animLock || ItemRequestPending || ProcessWaiting || ProcessBursting || SlotSparklesShown)
        return 0;
    const bool waitsForMixing = CraftWindow::isOpen || SmeltingWindow::isOpen || ManufactureWindow::isOpen;
    if (waitsForMixing && TradeFamily.requestLock) return 0;
    if (!StartProcessSparkles()) return 0;
    TradeFamily.animLock = 1;
    TradeFamily.animLockAge = 0;
    if (mixing) {
        TradeFamily.requestLock = 1;
        TradeFamily.requestLockAge = 0;
    }
    return 1;
}

int TradeWindow::Init() {
    TradeFamily = {};
    ClearItemSlots(CraftWindow::items, static_cast<int>(sizeof CraftWindow::items / sizeof(sITEM)));
    std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
    TradeFamily.buttonImages[0] =
        RegisterImage("Image\\DovArada\\shopall\\TradeButtonMain.tga", nullptr, 0, 0, 0, 1);
    TradeFamily.buttonImages[1] =
        RegisterImage("Image\\DovArada\\shopall\\ButtonCancel.tga", nullptr, 0, 0, 0, 1);
    // The warehouse holds nothing until its block arrives: no stored gold, no weight.
    WarehouseWindow::block.gold = WAREHOUSE_MONEY_OFFSET;
    WarehouseWindow::block.weightUsed = 0;
    std::memset(ManufacturePriceList, 0, sizeof ManufacturePriceList);
    ManufactureWindow::recipesHeld = 0;
    ItemWindowOriginY = TRADE_FAMILY_Y0;
    return LoadImages();
}

int TradeWindow::Main() {
    // The alchemy keeper may never answer: its busy state ends on its own.
    if (CraftWindow::isOpen && CraftWindow::alchemyForm && ItemRequestPending) {
        if (++TradeFamily.busyAge >= ALCHEMY_BUSY_FRAMES) {
            ItemRequestPending = 0;
            TradeFamily.busyAge = 0;
        }
    } else {
        TradeFamily.busyAge = 0;
    }
    AgeFlag(&TradeFamily.requestLock, &TradeFamily.requestLockAge, REQUEST_LOCK_FRAMES);
    AgeFlag(&TradeFamily.animLock, &TradeFamily.animLockAge, ANIM_LOCK_FRAMES);
    TradeFamily.processButton = 0;
    TradeFamily.hoverButton = 0;
    requestAnswer = 0;
    TradeRequestBoxStep();
    if (isOpen) TradeStep();
    WarehouseWindow::Main();
    if (AnyProcessWindowOpen()) ProcessStep();
    const bool anyResult = TradeFamily.resultFlags[0] || TradeFamily.resultFlags[1] ||
                           TradeFamily.resultFlags[2] || TradeFamily.resultFlags[3];
    if (!anyResult) {
        TradeFamily.resultAge = 0;
    } else if (++TradeFamily.resultAge >= RESULT_FRAMES) {
        std::memset(TradeFamily.resultFlags, 0, sizeof TradeFamily.resultFlags);
        TradeFamily.resultAge = 0;
    }
    WarehouseCloseGuard();
    return 1;
}

int TradeWindow::LButtonDown(int x, int y) {
    if (InterfaceInputLock) return 1;
    TradeClick(x, y);
    WarehouseWindow::LButtonDown(x, y);
    ProcessClick(x, y);
    return 1;
}

int TradeWindow::KeyDown() {
    return 1;
}
int TradeWindow::LButtonUp(int x, int y) {
    WarehouseWindow::LButtonUp(x, y);
    return 1;
}
int TradeWindow::RButtonDown(int, int) {
    return 1;
}
int TradeWindow::RButtonUp(int, int) {
    return 1;
}

namespace {

// The inventory's room check tries an item on a copy of the bag's first page through this.
[[maybe_unused]] const bool TrialPlaceHookSet = [] {
    ItemPresentationHooks.trialPlace = [](const sITEM* page, sITEM* item) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            TradeWindow::trialPage[i] = page[i];
        return TrialPlaceInTrialPage(item);
    };
    return true;
}();

} // namespace
