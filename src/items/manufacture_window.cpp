// The manufacture window of the trade family: a weapon or armour recipe and three runes on its
// pattern; the recipe book and the server's price list predict what is made and its fee before
// the player confirms.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "interface/progress_services.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/manufacture_book.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "world/char_restore.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// Keeps a recipe and three materials in four slots, predicts the result and its fee from the
// recipe book and the price list, and asks the server to make the item. Items come in by dragging,
// where FitHeldItem sets the cursor state that ClickHeldItem then acts on, or by OfferItem, which
// picks the cell itself. Start runs Predict and opens the confirm box; SendRequest sends the fee
// and expected code that the last Predict stored, and copies the slots to the backup. OnResult or
// OnResult2 takes the fee and ends the process by EndManufacture, which needs that backup.
int32_t ManufactureWindow::isOpen = 0;
int32_t ManufactureWindow::recipesHeld = 0;
int32_t ManufactureWindow::fee = 0;
// Written by Predict and sent by SendRequest: the predicted weapon's code, or 0 for an armour
// recipe.
int32_t ManufactureWindow::expectedCode = 0;
int32_t ManufactureWindow::slotChecksum = 0;
sITEM ManufactureWindow::items[4];
// The slots as they stood when the request was sent. EndManufacture deletes items by this copy,
// not by the live slots.
sITEM ManufactureWindow::backup[4];
sMANUFACTURE_PREDICTION ManufactureWindow::prediction = {};
// Filled by FillPriceList and searched by FindPrice. Until a list arrives each code here is 0, so
// Predict finds no row and Start refuses.
sMANUFACTURE_PRICE ManufacturePriceList[MANUFACTURE_PRICE_ROWS] = {};

namespace {

// Slot 0 holds the recipe and slots 1 to 3 the materials. Code that walks the pattern's cells 0 to
// 2 adds MANU_FIRST_MATERIAL to reach the slot, so cell 2 is slot 3.
constexpr int MANU_SLOTS = 4, MANU_RECIPE_SLOT = 0, MANU_FIRST_MATERIAL = 1, MANU_LAST_MATERIAL = 3;
// The recipe families the right click offers (weapons, armour and the two others), and where the
// offered recipe lies.
constexpr uint32_t MANU_LAST_RECIPE_FAMILY = 0x0A040000;
constexpr int MANU_RECIPE_OFFER_X = 80, MANU_RECIPE_OFFER_Y = 215;
// The received list is laid out by columns: first one array, then the next, not row after row.
// These are the byte offsets where each array begins.
constexpr int LIST_CODES = offsetof(sMANUFACTURE_LIST, codes),
              LIST_WEIGHTS = offsetof(sMANUFACTURE_LIST, weights),
              LIST_PRICES = offsetof(sMANUFACTURE_LIST, prices),
              LIST_NAMES = offsetof(sMANUFACTURE_LIST, names);
constexpr int BONUS_CODE_AT = offsetof(sMANUFACTURE_BONUS, bonusCode),
              BONUS_TEXT_AT = offsetof(sMANUFACTURE_BONUS, text);
constexpr int MANU_MESSAGE_NO_ROOM = 0, MANU_MESSAGE_TOO_HEAVY = 1, MANU_MESSAGE_NO_GOLD = 3,
              MANU_MESSAGE_FAILED = 74, MANU_MESSAGE_MATERIALS_IN = 76, MANU_MESSAGE_WRONG = 78;
constexpr int CONFIRM_MANUFACTURE = 51;
// Shown in the confirm box for a drawn armour, since the price row's own name would promise one
// particular piece.
constexpr char RANDOM_ITEM_NAME[] = "Món đồ ngẫu nhiên";

// The pattern's cells, top, left and right: x in window coordinates, y on the screen's rows (the
// band of the item box and the other windows' cells), not counted from the family's origin.
constexpr int CellX[3] = {240, 215, 265}, CellY[3] = {159, 190, 190};

bool IsManuMaterial(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == ORE_SERIES || family == RUNE_SERIES_A || family == RUNE_SERIES_B;
}

bool IsRecipe(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == WEAPON_RECIPE_FAMILY || family == ARMOUR_RECIPE_FAMILY;
}

// Refuses by two marks of the item itself and then by its code, either a whole family or a run of
// codes within one.
bool RefusedForManufacture(const sITEMINFO& info) {
    static const uint32_t families[] = {0x09010000, 0x09020000, 0x08030000,
                                        0x08060000, 0x08070000, 0x03060000};
    static const sCODE_RUN runs[] = {{0x07013200, 0x07013200}, {0x08040100, 0x08040800}};
    return info.originMark == 1 || info.specialKind == 3 ||
           InFamilies(info.code, families, sizeof families / sizeof families[0]) ||
           InRuns(info.code, runs, sizeof runs / sizeof runs[0]);
}

// A code of 0 is turned away first, because unfilled rows of the list also hold 0 and would match
// it.
const sMANUFACTURE_PRICE* FindPrice(uint32_t code) {
    if (!code) return nullptr;
    for (const sMANUFACTURE_PRICE& row : ManufacturePriceList)
        if (static_cast<uint32_t>(row.code) == code) return &row;
    return nullptr;
}

// The fee is an integer division, so the remainder is dropped: a price of 1000 with divisor 3
// gives 333. A null name means the row's own name is used.
void Predicted(sMANUFACTURE_PREDICTION* out, const sMANUFACTURE_PRICE& row, int divisor, const char* name) {
    out->code = row.code;
    out->weight = row.weight;
    out->fee = row.price / divisor;
    // The precision bounds how much of the source is read and snprintf ends the copy with a zero,
    // so a long name is cut and not run over.
    std::snprintf(out->name, sizeof out->name, "%.*s", static_cast<int>(sizeof row.name),
                  name ? name : row.name);
}

} // namespace

int ManufactureWindow::RecipeNumber(int lowWord) {
    return ManufactureRecipeNumber(lowWord);
}

// A short or null list is refused before anything is written, so the former prices stay whole.
int ManufactureWindow::FillPriceList(const uint8_t* list, int size) {
    if (!list || size < MANUFACTURE_LIST_SIZE) return 0;
    for (int i = 0; i < MANUFACTURE_PRICE_ROWS; ++i) {
        sMANUFACTURE_PRICE& row = ManufacturePriceList[i];
        // Gathers one row from the columns: for i = 2 the code comes from 8 bytes past LIST_CODES
        // and the name from 64 bytes past LIST_NAMES. memcpy is used because a byte buffer
        // promises no alignment for 32-bit reads.
        std::memcpy(&row.code, list + LIST_CODES + 4 * i, 4);
        std::memcpy(&row.weight, list + LIST_WEIGHTS + 4 * i, 4);
        std::memcpy(&row.price, list + LIST_PRICES + 4 * i, 4);
        std::memcpy(row.name, list + LIST_NAMES + 32 * i, sizeof row.name);
        // The name comes from a message and may fill its field, so the last byte is forced to zero
        // before anyone prints it.
        row.name[sizeof row.name - 1] = '\0';
    }
    return 1;
}

int ManufactureWindow::SetList(const uint8_t* list, int size) {
    if (!FillPriceList(list, size)) return 0;
    recipesHeld = 1;
    return 1;
}

// Works from the slots alone and stores its answer in prediction, fee and TradeFamily.currentFee.
// With no recipe, or with no match in the price list, the result stays all zero, and Start reads
// code 0 as nothing to make.
sMANUFACTURE_PREDICTION ManufactureWindow::Predict() {
    sMANUFACTURE_PREDICTION out = {};
    const sITEM& recipe = items[MANU_RECIPE_SLOT];
    if (recipe.inUse) {
        const bool weapon = (recipe.info.code & 0xFFFF0000u) == WEAPON_RECIPE_FAMILY;
        // An empty slot stays 0 here, which is how the recipe book is told of an empty cell.
        uint32_t materials[3] = {};
        for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
            if (items[i].inUse) materials[i - MANU_FIRST_MATERIAL] = items[i].info.code;
        sMANUFACTURE_MATCH matches[MANUFACTURE_MATCHES_MAX];
        const int n =
            ManufactureMatches(recipe.info.code, materials, PlayerInfo ? PlayerInfo->classCode : 0, matches);
        // Runs through all the matches without stopping, each priced one overwriting the one
        // before, since the book's rule is that the last listed match is the prediction. If
        // matches 0 and 2 of three are listed, match 2 wins.
        for (int i = 0; i < n; ++i)
            if (const sMANUFACTURE_PRICE* row = FindPrice(matches[i].code))
                Predicted(&out, *row, matches[i].feeDivisor,
                          matches[i].randomArmour ? RANDOM_ITEM_NAME : nullptr);
        // The server is told the weapon it should make; an armour prediction names none.
        expectedCode = weapon ? out.code : 0;
    }
    prediction = out;
    fee = out.fee;
    TradeFamily.currentFee = fee;
    return out;
}

// Decides what the cursor shows for the held item and returns 1 when it lies over a place that
// concerns it. A return of 1 may still mean refused or too dear: the verdict is in
// TradeFamily.cursorState, which ClickHeldItem reads.
int ManufactureWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    // Clears the last verdict first, so that an early return cannot leave an old one for the next
    // click.
    ClearFit();
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code;
    if (IsManuMaterial(code)) {
        if (!items[MANU_RECIPE_SLOT].inUse) return 0;
        const int recipe = RecipeNumber(static_cast<int>(items[MANU_RECIPE_SLOT].info.code & 0xFFFF));
        // The material number is the second lowest byte of the code: 0x03100500 gives 5.
        const int number = static_cast<int>((code >> 8) & 0xFF);
        for (int cell = 0; cell < 3; ++cell) {
            if (recipe == MANUFACTURE_BONUS_RECIPE) {
                if (!FitHeldItemInCell(item, left + CellX[cell], CellY[cell], FAMILY_MANUFACTURE)) continue;
                // The bonus recipe takes its ore in whichever cell, but the ore must be the same
                // code as those already laid. A second kind is refused at the cell, not passed
                // over.
                bool same = IsManufactureBonusOre(code);
                for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
                    same = same && (!items[i].inUse || items[i].info.code == code);
                if (!same) TradeFamily.cursorState = CURSOR_REFUSED;
                return 1;
            }
            // Recipes 1 to 11 accept a material just at a cell that asks its number, so a wrong
            // cell is skipped and the cursor state stays as ClearFit left it.
            if (recipe < 1 || recipe > 11 || ManufactureAskedMaterial(recipe, cell) != number) continue;
            if (FitHeldItemInCell(item, left + CellX[cell], CellY[cell], FAMILY_MANUFACTURE)) return 1;
        }
        return 0;
    }
    if (!IsRecipe(code)) return 0;
    if (!FitHeldItemInBox(item, left + 58, y0 + 193, left + 123, y0 + 280, FAMILY_MANUFACTURE)) return 0;
    if (RefusedForManufacture(item->info))
        TradeFamily.cursorState = CURSOR_REFUSED;
    else if (TradeFamily.cursorState == CURSOR_PLACE && (!PlayerInfo || PlayerInfo->money < item->info.price))
        TradeFamily.cursorState = CURSOR_NO_GOLD;
    return 1;
}

// Acts on the cursor state left by FitHeldItem, which must have run for the same item and position
// before the click.
int ManufactureWindow::ClickHeldItem(sITEM* item) {
    if (!item) return 0;
    switch (TradeFamily.cursorState) {
    case CURSOR_REFUSED:
        return 0;
    case CURSOR_NONE:
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_WRONG);
        return 0;
    case CURSOR_NO_GOLD:
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_NO_GOLD);
        return 0;
    default:
        return PlaceHeldItem(item);
    }
}

// A material takes the first free of slots 1 to 3 and a recipe takes slot 0 if that is empty.
// Otherwise the item stays held and 0 is returned.
int ManufactureWindow::PlaceHeldItem(sITEM* item) {
    if (!item || !item->inUse) return 0;
    int slot = -1;
    if (IsManuMaterial(item->info.code))
        slot = FirstFreeSlot(items, MANU_FIRST_MATERIAL, MANU_LAST_MATERIAL);
    else if (IsRecipe(item->info.code) && !items[MANU_RECIPE_SLOT].inUse)
        slot = MANU_RECIPE_SLOT;
    if (slot < 0) return 0;
    TakeHeldIntoSlot(item, &items[slot]);
    return 1;
}

// Places an item without dragging. It sets the target position itself, which FitHeldItem's cell
// tests would otherwise settle, and it needs the recipe in place before a material.
int ManufactureWindow::OfferItem(sITEM* item) {
    if (!item || !item->inUse || !isOpen) return 0;
    const uint32_t code = item->info.code;
    const uint32_t family = code & 0xFFFF0000u;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    if (family >= WEAPON_RECIPE_FAMILY && family <= MANU_LAST_RECIPE_FAMILY) {
        if (items[MANU_RECIPE_SLOT].inUse) return 0;
        item->targetX = left + MANU_RECIPE_OFFER_X;
        item->targetY = y0 + MANU_RECIPE_OFFER_Y;
        TakeHeldIntoSlot(item, &items[MANU_RECIPE_SLOT]);
        InventoryWindow::RecalcCharacterStats(0);
        return 1;
    }
    if (family != ORE_SERIES && family != RUNE_SERIES_A && family != RUNE_SERIES_B) return 0;
    if (!items[MANU_RECIPE_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_WRONG);
        return 0;
    }
    const int recipe = RecipeNumber(static_cast<int>(items[MANU_RECIPE_SLOT].info.code & 0xFFFF));
    // The bonus recipe, number 15, ends here: its cells ask no number, so its ores have to be laid
    // by hand.
    if (recipe < 1 || recipe > 11) return 0;
    const int number = static_cast<int>((code >> 8) & 0xFF);
    for (int cell = 0; cell < 3; ++cell) {
        sITEM& slot = items[MANU_FIRST_MATERIAL + cell];
        // A number asked by two cells fills them in turn: the first offer takes the earlier cell
        // and the next one finds it in use and goes on.
        if (ManufactureAskedMaterial(recipe, cell) != number || slot.inUse) continue;
        item->targetX = left + CellX[cell];
        item->targetY = CellY[cell];
        TakeHeldIntoSlot(item, &slot);
        InventoryWindow::RecalcCharacterStats(0);
        return 1;
    }
    return 0;
}

// HitSlot counts from 1, with 0 for no hit, so hit 1 is the recipe and hits 2 to 4 are the
// materials.
int ManufactureWindow::PickUp(int x, int y, int click) {
    if (!click) return PickUpFromSlots(items, MANU_SLOTS, x, y, 0, 0);
    // While a request is under way the slots must stay as they were sent, since the answer clears
    // them.
    if (ItemRequestPending) return 0;
    const int hit = HitSlot(items, MANU_SLOTS, x, y, 0);
    if (!hit) return 0;
    if (hit - 1 == MANU_RECIPE_SLOT) {
        // The recipe gives the materials' cells their meaning, so it cannot be lifted while one of
        // them still lies in the pattern.
        for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i) {
            if (items[i].inUse) {
                MessageBoxWindow::ShowMessage(MANU_MESSAGE_MATERIALS_IN);
                return 0;
            }
        }
    }
    PickUpFromSlots(items, MANU_SLOTS, x, y, 1, 0);
    return hit;
}

// If the slots cannot be returned nothing else is touched: the window stays open with its fee.
int ManufactureWindow::ReturnItems() {
    if (!ReturnSlotsToBag(items, MANU_SLOTS)) return 0;
    fee = 0;
    TradeFamily.currentFee = 0;
    isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

// Checks in order that no item is held, the pattern is full, something is predicted, and then
// room, weight and gold. The first failure ends it, so the player sees one message at most.
int ManufactureWindow::Start() {
    if (HeldItem.inUse) return 0;
    if (!items[MANU_RECIPE_SLOT].inUse || items[MANU_RECIPE_SLOT].info.specialKind != 0) return 0;
    for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
        if (!items[i].inUse) return 0;
    const sMANUFACTURE_PREDICTION predicted = Predict();
    if (!predicted.code) return 0;
    const int row = FindItemTableIndex(static_cast<uint32_t>(predicted.code));
    // Room is tested with the predicted item's own definition. When the table has no row for it, a
    // copy of the recipe is measured instead.
    sITEM probe = row >= 0 ? ItemDefTable[row] : items[MANU_RECIPE_SLOT];
    if (!InventoryWindow::CheckRoomForItem(&probe)) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_NO_ROOM);
        return 0;
    }
    if (PlayerInfo && PlayerInfo->weight + predicted.weight > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_TOO_HEAVY);
        return 0;
    }
    // Compares against the fee that Predict stored a few lines above, so this test must stay after
    // that call.
    if (!PlayerInfo || PlayerInfo->money < fee) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_NO_GOLD);
        return 0;
    }
    return MessageBoxWindow::OpenConfirmBox(CONFIRM_MANUFACTURE, predicted.name);
}

// Asks whether the slots fit the bag before moving anything, so a full bag leaves the window as it
// is.
int ManufactureWindow::Cancel() {
    if (!SlotsFitBag(items, static_cast<int>(sizeof items / sizeof items[0]))) return 0;
    return ReturnItems();
}

int ManufactureWindow::SendRequest() {
    if (ItemRequestPending) return 0;
    // Set before the slots are copied and keyed: from here on PickUp and a second SendRequest turn
    // back.
    ItemRequestPending = 1;
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    sMANUFACTURE_REQUEST request = {};
    request.head.size = MANUFACTURE_REQUEST_SIZE;
    request.head.code = MSG_MANUFACTURE_REQUEST;
    FillSlotKeys(items, MANU_SLOTS, request.codes, request.serials, request.checksums);
    request.number = ++ProcessRequestNumber;
    request.fee = fee;
    request.expectedCode = expectedCode;
    SendManufactureRequest(&request);
    return 1;
}

int ManufactureWindow::ComputeSlotChecksum() {
    slotChecksum = SlotKeySum(items, MANU_SLOTS);
    return slotChecksum;
}

namespace {

// Runs after success and failure alike, so the recipe and materials leave the slots either way.
// The items are deleted by the backup, which must happen before the backup is cleared.
void EndManufacture() {
    DeleteBackedUpItems(ManufactureWindow::backup, MANU_SLOTS);
    ClearItemSlots(ManufactureWindow::items, MANU_SLOTS);
    ClearItemSlots(ManufactureWindow::backup, MANU_SLOTS);
    ManufactureWindow::isOpen = 0;
    ManufactureWindow::fee = 0;
    TradeFamily.currentFee = 0;
    EndProcessRequest();
    InventoryWindow::RecalcWeight();
}

// An answer that finds the window closed just ends the request and drops the backup. The handlers
// then return 1 without taking a fee or adding an item.
bool ClosedAnswer() {
    if (ManufactureWindow::isOpen) return false;
    EndProcessRequest();
    ClearItemSlots(ManufactureWindow::backup, MANU_SLOTS);
    return true;
}

} // namespace

int ManufactureWindow::OnResult(const void* message, int size) {
    if (!message || size < PROCESS_REPLY_ITEM_END) return 0;
    if (ClosedAnswer()) return 1;
    const auto* m = static_cast<const uint8_t*>(message);
    int32_t result = 0;
    std::memcpy(&result, m + 12, 4);
    // The fee is taken whether the making succeeded or not, and before EndManufacture sets it to
    // 0.
    if (fee > 0) SpendMoney(fee, 0);
    if (result != 0) {
        sITEM made = {};
        MakeItemSlot(ReplyItemInfo(m, PROCESS_REPLY_ITEM_AT), &made);
        SetItemNameResult(made.info, RESULT_MANUFACTURE);
        AddOrThrowItem(&made);
        SendMoneyState();
        SaveGame();
    } else {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_FAILED);
    }
    EndManufacture();
    return 1;
}

int ManufactureWindow::OnResult2(const void* message, int size) {
    if (!message || size < BONUS_TEXT_AT) return 0;
    if (ClosedAnswer()) return 1;
    const auto* m = static_cast<const uint8_t*>(message);
    int32_t result = 0;
    uint32_t code = 0;
    std::memcpy(&result, m + 12, 4);
    std::memcpy(&code, m + BONUS_CODE_AT, 4);
    if (result != 0) {
        // The text is what the message holds past its offset: bounded by the received size.
        SetResultText(reinterpret_cast<const char*>(m + BONUS_TEXT_AT), size - BONUS_TEXT_AT);
        TradeFamily.resultFlags[RESULT_MANUFACTURE] = 1;
        TradeFamily.resultAge = 0;
        // Turns the bonus code into a flag bit: 0x080E5D00 lies 0x200 past the base, so n = 2 and
        // bit 2 is set. The lower bound comes first because the unsigned subtraction would wrap,
        // and a low byte other than 0 is refused because the shift would lose it.
        if (code >= MANUFACTURE_BONUS_BASE && !(code & 0xFF)) {
            const uint32_t n = (code - MANUFACTURE_BONUS_BASE) >> 8;
            if (n < MANUFACTURE_BONUS_ITEMS) QuestRewardFlags2 |= static_cast<int32_t>(1u << n);
        }
    }
    // Called after the flag is set, so a bonus won just now is already counted.
    if (PlayerInfo) CheckStatPoints(PlayerInfo, QuestRewardFlags2, QuestRewardFlags);
    if (fee > 0) SpendMoney(fee, 0);
    if (result != 0) {
        SendMoneyState();
        SaveGame();
    }
    const bool failed = result == 0;
    EndManufacture();
    if (failed)
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_FAILED);
    else
        InventoryWindow::RecalcCharacterStats(0);
    return 1;
}
