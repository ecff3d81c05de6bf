// The smelting window of the trade family: three equal ores, crystals or spinels and the sheltom
// their kind asks for, for a fixed fee.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/smelting_rules.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"

#include <cstddef>
#include <cstring>

int32_t SmeltingWindow::isOpen = 0;
int32_t SmeltingWindow::fee = 0;
int32_t SmeltingWindow::slotChecksum = 0;
// Slots 0 to 2 take the materials and slot 4 the sheltom; PlaceHeldItem puts nothing in slot 3.
sITEM SmeltingWindow::items[5];
// The slots as they were when the request went out; OnResult deletes the used items by this copy.
sITEM SmeltingWindow::backup[5];

namespace {

constexpr int SMELT_SLOTS = 5, SMELT_SHELTOM_SLOT = 4, SMELT_LAST_MATERIAL = 2;
constexpr uint32_t SMELTED_SIZE_CODE = 0x03080100;
constexpr int SMELT_MESSAGE_NO_ROOM = 0, SMELT_MESSAGE_NO_GOLD = 3, SMELT_MESSAGE_FAILED = 73,
              SMELT_MESSAGE_SHELTOM_IN = 75, SMELT_MESSAGE_OTHER_KIND = 77;

bool RefusedForSmelting(const sITEMINFO& info) {
    static const uint32_t families[] = {0x09010000, 0x09020000, 0x08030000,
                                        0x08060000, 0x08070000, 0x03060000};
    static const sCODE_RUN runs[] = {{0x07013200, 0x07013200}, {0x08040100, 0x08040800}};
    return info.originMark == 1 || info.specialKind == 3 ||
           InFamilies(info.code, families, sizeof families / sizeof families[0]) ||
           InRuns(info.code, runs, sizeof runs / sizeof runs[0]);
}

int32_t CarriedGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

} // namespace

int SmeltingWindow::SheltomKindFor(uint32_t code) {
    return SmeltingSheltomKindFor(code);
}

// Slot 0 alone sets the fee, as one fee covers the whole smelting; with slot 0 empty it is 0. It
// has to run after a change of the slots, since SendRequest and OnResult read the stored value.
int SmeltingWindow::RecalcFee() {
    fee = 0;
    if (items[0].inUse) fee = SmeltingFeeFor(items[0].info.code);
    TradeFamily.currentFee = fee;
    return fee;
}

// Sets the cursor state that ClickHeldItem acts on, so it must have run for the item's present
// position before a click. The early return comes before ClearFit and leaves the previous state
// standing.
int SmeltingWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code;
    // A material of another code, or a full third slot, skips the fit: the click tells why.
    if (IsSmeltMaterial(code) &&
        ((items[0].inUse && items[0].info.code != code) || (items[1].inUse && items[2].inUse)))
        return 0;
    ClearFit();
    if (IsSheltom(code)) {
        // The sheltom waits for a material in slot 0 because that material decides the kind: ore
        // 0x03080100 asks for kind 6, met by a sheltom with low word 0x0600 or 0x2A00.
        if (!items[0].inUse || SheltomKind(code) != SheltomKindFor(items[0].info.code)) return 0;
        return FitHeldItemInCell(item, left + 240, y0 + 223, FAMILY_SMELTING);
    }
    if (!IsSmeltMaterial(code)) return 0;
    if (!FitHeldItemInArea(item, left + 69, y0 + 212, left + 113, y0 + 256, FAMILY_SMELTING)) return 0;
    // These tests follow the area fit because they overwrite the cursor state it sets. Gold is
    // looked at only where the item could otherwise be placed.
    if (RefusedForSmelting(item->info)) {
        TradeFamily.cursorState = CURSOR_REFUSED;
    } else if (TradeFamily.cursorState == CURSOR_PLACE) {
        // Mend: every material is asked the fee its family costs, the eighth ore among them. Asked
        // of the first seven ores alone, the eighth went in with too little gold for the fee its
        // smelting then takes.
        const int32_t needed = (code & 0xFFFF0000u) == SMELT_ORE_FAMILY ? SMELT_ORE_FEE : SMELT_CRYSTAL_FEE;
        if (CarriedGold() < needed) TradeFamily.cursorState = CURSOR_NO_GOLD;
    }
    return 1;
}

int SmeltingWindow::ClickHeldItem(sITEM* item) {
    if (!item) return 0;
    const uint32_t code = item->info.code;
    // Both cases are checked again here because FitHeldItem returns early for them without
    // renewing the cursor state, so that state says nothing about them.
    if (IsSmeltMaterial(code)) {
        if (items[0].inUse && items[0].info.code != code) {
            MessageBoxWindow::ShowMessage(SMELT_MESSAGE_OTHER_KIND);
            return 0;
        }
        if (items[1].inUse && items[2].inUse) return 0;
    }
    if (TradeFamily.cursorState == CURSOR_NO_GOLD) {
        MessageBoxWindow::ShowMessage(SMELT_MESSAGE_NO_GOLD);
        return 0;
    }
    if (TradeFamily.cursorState != CURSOR_PLACE) return 0;
    return PlaceHeldItem(item);
}

// Looks for a free slot but not at the sheltom's kind, the gold or the refusals. FitHeldItem
// settles those, and ClickHeldItem comes here only in the CURSOR_PLACE state.
int SmeltingWindow::PlaceHeldItem(sITEM* item) {
    if (!item || !item->inUse) return 0;
    int slot = -1;
    if (IsSmeltMaterial(item->info.code))
        slot = FirstFreeSlot(items, 0, SMELT_LAST_MATERIAL);
    else if (IsSheltom(item->info.code) && !items[SMELT_SHELTOM_SLOT].inUse)
        slot = SMELT_SHELTOM_SLOT;
    if (slot < 0) return 0;
    TakeHeldIntoSlot(item, &items[slot]);
    RecalcFee();
    return 1;
}

int SmeltingWindow::PickUp(int x, int y, int click) {
    if (!click) return PickUpFromSlots(items, SMELT_SLOTS, x, y, 0, 0);
    if (ItemRequestPending) return 0;
    // The hit counts from 1, with 0 for a miss, so hit 5 is the sheltom in slot 4.
    const int hit = HitSlot(items, SMELT_SLOTS, x, y, 0);
    if (!hit) return 0;
    // The sheltom was matched to the materials' kind, so it has to come out before a material may.
    if (hit - 1 < SMELT_SHELTOM_SLOT && items[SMELT_SHELTOM_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(SMELT_MESSAGE_SHELTOM_IN);
        return 0;
    }
    PickUpFromSlots(items, SMELT_SLOTS, x, y, 1, 0);
    RecalcFee();
    return hit;
}

// If the slots can't be returned, the window stays open and keeps its fee.
int SmeltingWindow::ReturnItems() {
    if (!ReturnSlotsToBag(items, SMELT_SLOTS)) return 0;
    fee = 0;
    TradeFamily.currentFee = 0;
    isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

int SmeltingWindow::Start() {
    if (HeldItem.inUse) return 0;
    for (int i = 0; i <= SMELT_LAST_MATERIAL; ++i)
        if (!items[i].inUse || items[i].info.specialKind != 0) return 0;
    if (!items[SMELT_SHELTOM_SLOT].inUse) return 0;
    // The finished item isn't known yet, so room is tested with the item of SMELTED_SIZE_CODE, or
    // with the first material if the table has no such row.
    const int row = FindItemTableIndex(SMELTED_SIZE_CODE);
    sITEM probe = row >= 0 ? ItemDefTable[row] : items[0];
    if (!InventoryWindow::CheckRoomForItem(&probe)) {
        MessageBoxWindow::ShowMessage(SMELT_MESSAGE_NO_ROOM);
        return 0;
    }
    return StartProcessing(false);
}

int SmeltingWindow::Cancel() {
    // The whole set is tested first, so a cancel with too little room moves nothing.
    if (!SlotsFitBag(items, static_cast<int>(sizeof items / sizeof items[0]))) return 0;
    return ReturnItems();
}

int SmeltingWindow::SendRequest() {
    if (ItemRequestPending) return 0;
    ItemRequestPending = 1;
    // The copy and the keys in the request are taken from the same slots, so OnResult deletes the
    // items the server was told of.
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    sSMELTING_REQUEST request = {};
    request.head.size = SMELTING_REQUEST_SIZE;
    request.head.code = MSG_SMELTING_REQUEST;
    FillSlotKeys(items, SMELT_SLOTS, request.codes, request.serials, request.checksums);
    request.number = ++ProcessRequestNumber;
    request.fee = fee;
    SendSmeltingRequest(&request);
    return 1;
}

int SmeltingWindow::ComputeSlotChecksum() {
    slotChecksum = SlotKeySum(items, SMELT_SLOTS);
    return slotChecksum;
}

int SmeltingWindow::OnResult(const void* message, int size) {
    if (!message || size < PROCESS_REPLY_ITEM_END) return 0;
    if (!isOpen) {
        EndProcessRequest();
        ClearItemSlots(backup, SMELT_SLOTS);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(message);
    int32_t result = 0;
    std::memcpy(&result, m + 12, 4);
    if (result != 0) {
        sITEM made = {};
        MakeItemSlot(ReplyItemInfo(m, PROCESS_REPLY_ITEM_AT), &made);
        SetItemNameResult(made.info, RESULT_SMELTING);
        AddOrThrowItem(&made);
        if (fee > 0) SpendMoney(fee, 0);
        SendMoneyState();
        SaveGame();
    } else {
        // A failed smelting costs the fee too, and the deletion below takes the used items in both
        // outcomes.
        if (fee > 0) SpendMoney(fee, 0);
        MessageBoxWindow::ShowMessage(SMELT_MESSAGE_FAILED);
    }
    // Works from the copy, so it must run before backup is cleared; the fee likewise is spent
    // before it is zeroed.
    DeleteBackedUpItems(backup, SMELT_SLOTS);
    ClearItemSlots(items, SMELT_SLOTS);
    ClearItemSlots(backup, SMELT_SLOTS);
    isOpen = 0;
    fee = 0;
    TradeFamily.currentFee = 0;
    EndProcessRequest();
    InventoryWindow::RecalcWeight();
    return 1;
}
