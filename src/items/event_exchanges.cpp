// The event exchanges: what the yes of an event's confirm box takes from the bag for its reward,
// the wing exchange with its table of steps, and the puzzle handed in. Each fills the crafting
// request; the server takes the items and answers with the reward.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/wing_steps.h"
#include "net/quest_requests.h"

#include <cstring>
#include <initializer_list>

int32_t PendingHelpResult = WING_HELP_NONE;

namespace {

constexpr int EXCHANGE_MESSAGE_NO_ROOM = 0, EXCHANGE_MESSAGE_OVERWEIGHT = 1;
constexpr int EXCHANGE_REQUEST_KIND = 2;
constexpr int EXCHANGE_HELP_TYPE = 6;
constexpr int EXCHANGE_CONFIRM_PUZZLE = 17;
constexpr int EXCHANGE_CONFIRM_WING = 9;
constexpr int EXCHANGE_MAX_TAKEN = 7;

// Which carried items an event's exchange takes.
enum TakenFrom {
    TAKE_CODES,   // the page-1 items of the listed codes
    TAKE_SLOTS,   // the first `count` slots the collection listed
    TAKE_NOTHING, // none
};

struct sEXCHANGE_ROW {
    int confirmKind;
    TakenFrom from;
    uint32_t codes[2]; // TAKE_CODES
    int count;         // TAKE_SLOTS
    int freeWeight;    // 0: any free weight at all
    int width, height; // the reward's size
};

constexpr sEXCHANGE_ROW ExchangeRows[] = {
    {20, TAKE_CODES, {0x08040200, 0}, 0, 30, 44, 44},
    {21, TAKE_CODES, {0x08040300, 0x08040400}, 0, 100, 66, 88},
    {34, TAKE_SLOTS, {}, 7, 100, 66, 88},
    {53, TAKE_SLOTS, {}, 7, 10, 66, 88},
    {54, TAKE_SLOTS, {}, 7, 50, 66, 88},
    {55, TAKE_SLOTS, {}, 7, 20, 66, 88},
    {56, TAKE_SLOTS, {}, 7, 50, 66, 88},
    {57, TAKE_SLOTS, {}, 7, 70, 66, 88},
    {58, TAKE_SLOTS, {}, 7, 70, 66, 88},
    {59, TAKE_SLOTS, {}, 7, 10, 44, 44},
    {60, TAKE_SLOTS, {}, 1, 5, 44, 44},
    {61, TAKE_SLOTS, {}, 1, 5, 44, 44},
    {62, TAKE_SLOTS, {}, 1, 10, 44, 44},
    {72, TAKE_SLOTS, {}, 2, 10, 22, 22},
    {74, TAKE_CODES, {0x08040500, 0x08040600}, 0, 100, 66, 88},
    {75, TAKE_NOTHING, {}, 0, 0, 22, 22},
};

const sEXCHANGE_ROW* FindExchangeRow(int kind) {
    for (const sEXCHANGE_ROW& row : ExchangeRows)
        if (row.confirmKind == kind) return &row;
    return nullptr;
}

// The carried item of a 1-based slot number (page 2 from 101); null for none or an empty slot.
const sITEM* ExchangeSlotItem(int number) {
    const sITEM* item = nullptr;
    if (number >= 1 && number <= INVENTORY_PAGE_SLOTS) item = &InventoryWindow::page1[number - 1];
    if (number >= 101 && number < 101 + INVENTORY_PAGE_SLOTS) item = &InventoryWindow::page2[number - 101];
    return item && item->inUse ? item : nullptr;
}

void ExchangeTakeInto(sITEM_PROCESS_RECORD& request, int entry, const sITEM* item) {
    if (!item || entry < 0 || entry >= ITEM_PROCESS_KEYS) return;
    request.codes[entry] = item->info.code;
    request.serials[entry] = item->info.serial;
    request.checksums[entry] = item->info.checksum;
}

bool ExchangeWeightAllows(int needed) {
    if (!PlayerInfo) return false;
    if (needed == 0) return PlayerInfo->weight < PlayerInfo->weightLimit;
    return PlayerInfo->weightLimit >= PlayerInfo->weight + needed;
}

// ---- The wing exchange ----

void OpenWingHelp(const char* file) {
    HelpBoxWindow::OpenBox(EXCHANGE_HELP_TYPE, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS,
                           HELP_LAYOUT_ROWS, HELP_BOX_COLOUR, file);
}

// The first in-use item of the code over both pages, page 1 first.
const sITEM* FirstCarriedOfCode(uint32_t code) {
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == code) return &page[i];
    return nullptr;
}

} // namespace

int InventoryWindow::FindItemSlot(uint32_t code, int kindCode) {
    if (code) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page1[i].inUse && page1[i].itemCode == code) return i + 1;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page2[i].inUse && page2[i].itemCode == code) return i + 101;
        return 0;
    }
    if (!kindCode) return 0;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        if (page1[i].inUse && page1[i].info.specialKind == kindCode) return i + 1;
        if (page2[i].inUse && page2[i].info.specialKind == kindCode) return i + 101;
    }
    return 0;
}

int PrepareEventExchange(int confirmKind) {
    const sEXCHANGE_ROW* row = FindExchangeRow(confirmKind);
    if (!row) return 0;
    sITEM_PROCESS_RECORD& request = CraftRequest;
    request = sITEM_PROCESS_RECORD{};
    if (row->from == TAKE_CODES) {
        // An item that is missing or lies on the second page skips the checks: the request goes
        // out empty and the server refuses it.
        int slots[2] = {};
        bool complete = true;
        for (int i = 0; i < 2; ++i) {
            if (!row->codes[i]) continue;
            slots[i] = InventoryWindow::FindItemSlot(row->codes[i], 0);
            complete = complete && slots[i] >= 1 && slots[i] <= INVENTORY_PAGE_SLOTS;
        }
        if (!complete) {
            request.kind = EXCHANGE_REQUEST_KIND;
            return 1;
        }
    }
    if (!ExchangeWeightAllows(row->freeWeight)) {
        MessageBoxWindow::ShowMessage(EXCHANGE_MESSAGE_OVERWEIGHT);
        return 0;
    }
    if (!FindFirstFitSpot(InventoryWindow::page1, row->width, row->height, nullptr, nullptr)) {
        MessageBoxWindow::ShowMessage(EXCHANGE_MESSAGE_NO_ROOM);
        return 0;
    }
    if (row->from == TAKE_CODES) {
        for (int i = 0; i < 2; ++i)
            if (row->codes[i])
                ExchangeTakeInto(request, i,
                                 ExchangeSlotItem(InventoryWindow::FindItemSlot(row->codes[i], 0)));
    } else if (row->from == TAKE_SLOTS) {
        for (int i = 0; i < row->count && i < EXCHANGE_MAX_TAKEN; ++i)
            ExchangeTakeInto(request, i, ExchangeSlotItem(EventCollectionSlots[i]));
    }
    request.kind = EXCHANGE_REQUEST_KIND;
    return 1;
}

int RunEventExchange(int confirmKind) {
    if (confirmKind == EXCHANGE_CONFIRM_WING) {
        // The wing check prepared the request when it found everything; nothing else goes out.
        if (PendingHelpResult < 0 || PendingHelpResult >= WING_STEPS || !CraftRequest.price) return 0;
        PendingHelpResult = WING_HELP_NONE;
        return SendCraftRequest(&CraftRequest);
    }
    if (confirmKind == EXCHANGE_CONFIRM_PUZZLE) {
        // The handed-in puzzle's request goes out with the answer that handed it in.
        if (!SubmitPuzzle()) return 0;
        return SendCraftRequest(&CraftRequest);
    }
    if (!PrepareEventExchange(confirmKind)) return 0;
    return SendCraftRequest(&CraftRequest);
}

const char* ChosenWingName() {
    if (PendingHelpResult < 0 || PendingHelpResult >= WING_STEPS) return nullptr;
    return WingSteps[PendingHelpResult].confirmText;
}

int OnWingExchangeCheck() {
    sITEM_PROCESS_RECORD& request = CraftRequest;
    request = sITEM_PROCESS_RECORD{};
    PendingHelpResult = 0;
    int step = 0;
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            const sITEM& item = page[i];
            if (!item.inUse) continue;
            // There is no exchange beyond the last wing.
            if (item.info.code == WING_FINAL) return 0;
            if (item.info.code >= WING_FIRST && item.info.code <= WING_LAST_TRADED) {
                request.item = item;
                step = static_cast<int>((item.info.code - WING_FIRST) >> 8) + 1;
            }
        }
    }
    const sWING_STEP& row = WingSteps[step];
    bool found = true;
    int entry = 0;
    for (uint32_t code : row.needed) {
        if (!code) continue;
        const sITEM* item = FirstCarriedOfCode(code);
        if (!item) {
            found = false;
            continue;
        }
        ExchangeTakeInto(request, entry++, item);
    }
    if (!found || !PlayerInfo || PlayerInfo->money < row.price) {
        OpenWingHelp(row.failureFile);
        PendingHelpResult = WING_HELP_NONE;
        return 1;
    }
    OpenWingHelp(row.successFile);
    PendingHelpResult = step;
    request.step = step;
    request.price = row.price;
    return 1;
}

int OnPuzzleComplete() {
    if (PuzzleComplete) {
        InterfaceMainBar::OpenWindow(1, 0, 0);
        MessageBoxWindow::OpenConfirmBox(EXCHANGE_CONFIRM_PUZZLE, "Completed Puzzle");
        return 1;
    }
    OpenWingHelp("image\\Dovarada\\Quest\\Puzzle.sin");
    PendingHelpResult = WING_HELP_NONE;
    return 1;
}
