// The craft window of the trade family: mixing an item with sheltoms, crafting with a set of
// runes, and the alchemy keeper's form that sends sheltoms alone for a fee.
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "net/quest_requests.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "sound/game_sound.h"
#include "world/warp_links.h"

#include <cstring>

// Judges an item held over the window, moves it into one of fifteen slots and turns those slots
// into one server request, whose answer OnMixResult settles. FitHeldItem leaves its verdict in
// TradeFamily.cursorState and ClickHeldItem acts on it, so the fit must run before the click.
// Start checks the slots before processing begins. SendRequest copies them to backup and raises
// ItemRequestPending, which holds back a second request. OnMixResult works out the fee and the
// materials to delete from that backup, then empties both slot arrays and ends the request.
int32_t CraftWindow::isOpen = 0;
// Non-zero selects the form that takes no item: it changes which sheltoms fit, what Start checks
// and which of two requests goes out.
int32_t CraftWindow::alchemyForm = 0;
int32_t CraftWindow::alchemyFee = 0;
// Set by CheckRuneRecipe and used up by SendRequest, which turns it into the request's kind.
int32_t CraftWindow::runeRecipeReady = 0;
int32_t CraftWindow::slotChecksum = 0;
sITEM CraftWindow::items[15];
// The slots as they were when the request was built. The answer is settled against these, since
// the live slots may differ by then.
sITEM CraftWindow::backup[15];
int32_t ProcessRequestNumber = 0;
int32_t ItemWindowOriginY = 0;

namespace {

// Slot 0 holds the item, 1 to 13 the materials and 14 the charm; the request, the answer and the
// placing all rely on this layout.
constexpr int ITEM_SLOT = 0, FIRST_MATERIAL = 1, LAST_MATERIAL = 13, KEYED_MATERIALS = 12, CHARM_SLOT = 14;
constexpr int CRAFT_SLOTS = 15;
constexpr uint32_t CRAFT_CHARM = 0x080B6A00;
constexpr int32_t ALCHEMY_ITEM_CODE = 1000;
constexpr int MESSAGE_NO_ROOM = 0, MESSAGE_NO_GOLD = 3, MESSAGE_CANNOT_MIX = 4, MESSAGE_MIX_FAILED = 8,
              MESSAGE_RUNE_LEVEL = 63, MESSAGE_TRANSFORMED = 64, MESSAGE_CHARM_SET = 91;
constexpr int SOUND_FAILED = 23, SOUND_VOLUME = 400;

// The alchemy fee of a sheltom by its kind 1..14.
constexpr int32_t AlchemyFeeTable[SHELTOM_KINDS] = {200,   500,   1000,  2000,  4000,  5000,  10000,
                                                    20000, 30000, 40000, 50000, 60000, 70000, 80000};

struct sRUNE_ROW {
    uint32_t code;
    int32_t value;
};
// How many of each a recipe takes and the item levels each fits are the outcome rules'
// (RunesNeeded, RuneFitsLevel).
constexpr sRUNE_ROW RuneTable[] = {
    {0x03070100, 100000}, {0x03070200, 50000}, {0x03070300, 2000}, {0x03070400, 70000}, {0x03070500, 150000},
};

bool IsRune(uint32_t code) {
    return (code & 0xFFFF0000u) == RUNE_FAMILY;
}

// Matches the exact code, while IsRune looks at the family half alone, so a code can be a rune and
// still have no row here.
const sRUNE_ROW* FindRune(uint32_t code) {
    for (const sRUNE_ROW& row : RuneTable)
        if (row.code == code) return &row;
    return nullptr;
}

// Slot 0's item may take a rune of this code.
bool RuneFitsItem(uint32_t code) {
    const sRUNE_ROW* rune = FindRune(code);
    // Without an item or a table row there is no level to compare, so the rune passes;
    // ClickHeldItem turns away a rune without an item beforehand.
    if (!rune || !CraftWindow::items[ITEM_SLOT].inUse) return true;
    return RuneFitsLevel(code, CraftWindow::items[ITEM_SLOT].info.reqLevel) != 0;
}

// What the window never takes; material tells a material from the item.
bool RefusedForCraft(const sITEMINFO& info, bool material) {
    static const uint32_t families[] = {0x03060000, 0x08010000, 0x08020000, 0x08030000,
                                        0x08060000, 0x08070000, 0x08080000, 0x09010000,
                                        0x09020000, 0x0A010000, 0x0A020000};
    static const sCODE_RUN runs[] = {
        {0x03050600, 0x03051900}, {0x03052B00, 0x03053800}, {0x03013000, 0x03013A00},
        {0x03022F00, 0x03023200}, {0x02022F00, 0x02023200}, {0x08010F00, 0x08010F00},
        {0x08012B00, 0x08013700}, {0x080B6400, 0x080B6400}, {0x02014600, 0x02014700},
        {0x02054600, 0x02054700}, {0x07013200, 0x07013200},
    };
    const uint32_t code = info.code;
    // The mark that bars depends on the role: 2 bars a material, 1 bars the item.
    if (info.originMark == (material ? 2 : 1) || info.specialKind == 3) return true;
    if (InFamilies(code, families, sizeof families / sizeof families[0])) return true;
    if (InRuns(code, runs, sizeof runs / sizeof runs[0])) return true;
    // Four codes of this range may be the item, but none may be a material: 0x08040300 goes on to
    // the refusal list as an item, while 0x08040500 is refused in both roles.
    if (code >= 0x08040100 && code <= 0x08040800) {
        const bool itemMayUse =
            code == 0x08040300 || code == 0x08040400 || code == 0x08040700 || code == 0x08040800;
        if (material || !itemMayUse) return true;
    }
    return IsRefusedBy(TradeRefusalList, info);
}

// What a click never puts in, whatever the fit said.
bool RefusedOnClick(const sITEMINFO& info) {
    static const uint32_t families[] = {0x04010000, 0x04020000, 0x04030000, 0x08020000, 0x08080000,
                                        0x080B0000, 0x080C0000, 0x0A010000, 0x0A020000, 0x02060000,
                                        0x02070000, 0x02100000, 0x02110000, 0x030A0000};
    static const sCODE_RUN runs[] = {
        {0x02012F00, 0x02013E00}, {0x02014000, 0x02014000}, {0x02014600, 0x02014700},
        {0x02052F00, 0x02053E00}, {0x02054000, 0x02054000}, {0x02054600, 0x02054700},
        {0x02016200, 0x02016400}, {0x02056200, 0x02056400}, {0x02022F00, 0x02023200},
        {0x03022F00, 0x03023200}, {0x03050600, 0x03051900}, {0x03052B00, 0x03053300},
        {0x03013000, 0x03013600}, {0x08010F00, 0x08010F00}, {0x08012B00, 0x08013700},
        {0x08013A00, 0x08013A00}, {0x08040700, 0x08040800},
    };
    return IsTradeRefusedWeapon(info.code) ||
           InFamilies(info.code, families, sizeof families / sizeof families[0]) ||
           InRuns(info.code, runs, sizeof runs / sizeof runs[0]);
}

int32_t AlchemyFeeOf(uint32_t code) {
    const int kind = SheltomKind(code);
    // Kinds count from 1 and the table from 0: kind 1 costs 200 and kind 14 costs 80000. Any other
    // kind is free.
    return kind >= 1 && kind <= SHELTOM_KINDS ? AlchemyFeeTable[kind - 1] : 0;
}

} // namespace

int CraftWindow::RecalcAlchemyFee() {
    int64_t sum = 0;
    for (int i = FIRST_MATERIAL; i <= LAST_MATERIAL; ++i)
        if (items[i].inUse) sum += AlchemyFeeOf(items[i].info.code);
    // The narrowing cannot lose anything: thirteen sheltoms at the highest fee make 1040000.
    alchemyFee = static_cast<int32_t>(sum);
    TradeFamily.currentFee = alchemyFee;
    return alchemyFee;
}

// Recognises a rune recipe: exactly the needed number of one rune and no other material. Empty
// material slots are wiped on the way.
int CraftWindow::CheckRuneRecipe() {
    int runes[sizeof RuneTable / sizeof RuneTable[0]] = {};
    int runeCount = 0, others = 0;
    for (int i = FIRST_MATERIAL; i <= LAST_MATERIAL; ++i) {
        if (!items[i].inUse) {
            ClearItemSlots(&items[i], 1);
            continue;
        }
        bool rune = false;
        for (size_t r = 0; r < sizeof RuneTable / sizeof RuneTable[0]; ++r) {
            if (items[i].info.code != RuneTable[r].code) continue;
            ++runes[r];
            ++runeCount;
            rune = true;
        }
        // A sheltom lands here, and so does a rune without a table row; a single one of either
        // rules out every recipe.
        if (!rune) ++others;
    }
    for (size_t r = 0; r < sizeof RuneTable / sizeof RuneTable[0]; ++r) {
        const int needed = RunesNeeded(RuneTable[r].code);
        // Comparing the total as well as the single count shuts out mixtures and extras. If a rune
        // needs three, three of it pass, but four of it, or three and one of another kind, do not.
        if (runes[r] >= needed && others == 0 && runeCount == needed) {
            runeRecipeReady = 1;
            return 1;
        }
    }
    return 0;
}

// Returns 1 when the held item is over a place of this window, even if it is refused there; the
// verdict itself is in cursorState. A return of 0 means no place here applies.
int CraftWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    ClearFit();
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code;
    if (code == CRAFT_CHARM && FitHeldCharm(item, left + CHARM_CELL_X, y0 + CHARM_A_CELL_Y, FAMILY_CRAFT))
        return 1;
    if (IsSheltom(code) || IsRune(code)) {
        if (!FitHeldItemInArea(item, left + 218, y0 + 193, left + 284, y0 + 281, FAMILY_CRAFT)) return 0;
        // The area test has already settled on something other than placing, so the checks below
        // must not overwrite it.
        if (TradeFamily.cursorState != CURSOR_PLACE) return 1;
        const int low = static_cast<int>(code & 0xFFFF);
        if (alchemyForm && IsSheltom(code)) {
            if (low >= 0x0E00 && low <= 0x0FFF) {
                TradeFamily.cursorState = CURSOR_REFUSED;
                return 1;
            }
            // The gold must cover the sheltoms already in the slots plus this one: with 3000 in
            // the slots and a held sheltom of kind 3, the player needs 4000.
            if (!ShopWindow::CanAfford(static_cast<int64_t>(alchemyFee) + AlchemyFeeOf(code)))
                TradeFamily.cursorState = CURSOR_NO_GOLD;
        } else if (!alchemyForm && IsSheltom(code) && low >= 0x1500 && low <= 0x3200) {
            TradeFamily.cursorState = CURSOR_REFUSED;
            return 1;
        }
        // Tested last so that a refusal replaces a lack of gold.
        if (RefusedForCraft(item->info, true)) TradeFamily.cursorState = CURSOR_REFUSED;
        return 1;
    }
    if (alchemyForm) return 0;
    if (!FitHeldItemInBox(item, left + 58, y0 + 193, left + 123, y0 + 280, FAMILY_CRAFT)) return 0;
    if (TradeFamily.cursorState != CURSOR_PLACE) return 1;
    if (RefusedForCraft(item->info, false))
        TradeFamily.cursorState = CURSOR_REFUSED;
    else if (!ShopWindow::CanAfford(item->info.price))
        TradeFamily.cursorState = CURSOR_NO_GOLD;
    return 1;
}

// Places the item only if the last fit ended in CURSOR_PLACE. The checks run from the item's own
// nature to the cursor state, so an item that can never go in shows its own refusal and not the
// message about gold.
int CraftWindow::ClickHeldItem(sITEM* item) {
    if (!item) return 0;
    const uint32_t code = item->info.code;
    const int low = static_cast<int>(code & 0xFFFF);
    if (RefusedOnClick(item->info) || (!alchemyForm && IsSheltom(code) && low >= 0x1500 && low <= 0x3200)) {
        TradeFamily.cursorState = CURSOR_REFUSED;
        return 0;
    }
    // A rune is measured against the item's level, so the item has to be in slot 0 first.
    if (IsRune(code) && !items[ITEM_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(MESSAGE_RUNE_LEVEL);
        return 0;
    }
    if (item->info.specialKind == 1 || item->info.specialKind == 2 || item->info.unique) {
        if (!alchemyForm) MessageBoxWindow::ShowMessage(MESSAGE_CANNOT_MIX);
        return 0;
    }
    if (TradeFamily.cursorState == CURSOR_NO_GOLD) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_GOLD);
        return 0;
    }
    if (TradeFamily.cursorState != CURSOR_PLACE) return 0;
    return PlaceHeldItem(item);
}

// Chooses the slot by the item's code and moves the held item there; returns 0 and leaves it in
// hand when no slot is free or the rune does not fit the level.
int CraftWindow::PlaceHeldItem(sITEM* item) {
    if (!item || !item->inUse) return 0;
    const uint32_t code = item->info.code;
    int slot = -1;
    if (IsSheltom(code)) {
        slot = FirstFreeSlot(items, FIRST_MATERIAL, LAST_MATERIAL);
    } else if (IsRune(code)) {
        if (!RuneFitsItem(code)) {
            MessageBoxWindow::ShowMessage(MESSAGE_RUNE_LEVEL);
            return 0;
        }
        slot = FirstFreeSlot(items, FIRST_MATERIAL, LAST_MATERIAL);
    } else if (code == CRAFT_CHARM) {
        slot = items[CHARM_SLOT].inUse ? -1 : CHARM_SLOT;
    } else {
        slot = items[ITEM_SLOT].inUse ? -1 : ITEM_SLOT;
    }
    if (slot < 0) return 0;
    TakeHeldIntoSlot(item, &items[slot]);
    // Only sheltoms carry an alchemy fee, so other items leave the total as it is.
    if (IsSheltom(code)) RecalcAlchemyFee();
    return 1;
}

// Nothing starts while an item is in hand. The alchemy form sends its request from here; the other
// form needs an item and at least one material, then goes through StartProcessing.
int CraftWindow::Start() {
    if (HeldItem.inUse) return 0;
    int materials = 0;
    for (int i = FIRST_MATERIAL; i <= LAST_MATERIAL; ++i)
        materials += items[i].inUse ? 1 : 0;
    if (alchemyForm) {
        if (CountFreeBagCells() < materials) {
            MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
            return 0;
        }
        if (!SendRequest()) return 0;
        TradeFamily.busyAge = 0;
        return 1;
    }
    if (!items[ITEM_SLOT].inUse || materials == 0) {
        MessageBoxWindow::ShowMessage(MESSAGE_CANNOT_MIX);
        return 0;
    }
    if (items[ITEM_SLOT].info.specialKind != 0) return 0;
    // The bag may hold copies of the window's items (a bag restored from a save): they go first,
    // the last material's included.
    for (int i = ITEM_SLOT; i <= CHARM_SLOT; ++i)
        if (items[i].inUse) RemoveCopiesFromInventory(&items[i]);
    // The search is given a copy, so whatever it writes does not reach the slot's item.
    sITEM probe = items[ITEM_SLOT];
    if (!FindFreeBagPosition(&probe)) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
        return 0;
    }
    // Runes are tested before the charm, because a complete rune recipe may run with a charm set
    // and an ordinary mix may not.
    if (CheckRuneRecipe()) return StartProcessing(false);
    if (items[CHARM_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(MESSAGE_CHARM_SET);
        return 0;
    }
    return StartProcessing(true);
}

// Hands everything back or nothing: both refusals come before ReturnItems, so the slots stay as
// they were.
int CraftWindow::Cancel() {
    int cells = 0;
    for (int i = ITEM_SLOT; i <= CHARM_SLOT; ++i) {
        if (!items[i].inUse) continue;
        sITEM probe = items[i];
        if (!FindFreeBagPosition(&probe)) {
            if (i == ITEM_SLOT) {
                // An item without a spot adds 100 cells on top of its own size, which makes the
                // count below fail unless the bag has that many free.
                cells += 100;
            } else {
                MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
                return 0;
            }
        }
        cells += (items[i].pixelWidth / BAG_CELL) * (items[i].pixelHeight / BAG_CELL);
    }
    // Each item was tried alone, so two could have found the same spot; the summed area catches a
    // bag too small for all of them together.
    if (CountFreeBagCells() < cells) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
        return 0;
    }
    return ReturnItems();
}

int CraftWindow::SendRequest() {
    ownPendingMark = 0;
    // One request at a time: a second one would overwrite the backup that the first answer still
    // needs.
    if (ItemRequestPending) return 0;
    ItemRequestPending = 1;
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
    if (alchemyForm) {
        CraftRequest.item.itemCode = ALCHEMY_ITEM_CODE;
        CraftRequest.price = alchemyFee;
    }
    // Cleared once used, so that the next request is not marked as a rune recipe too.
    if (runeRecipeReady) {
        CraftRequest.kind = RUNE_RECIPE_KIND;
        runeRecipeReady = 0;
    }
    // With an item in slot 0, its own record and price replace the alchemy values set above.
    if (items[ITEM_SLOT].inUse) {
        CraftRequest.item = items[ITEM_SLOT];
        CraftRequest.price = items[ITEM_SLOT].info.price;
    }
    FillMaterialKeys(&CraftRequest, items + FIRST_MATERIAL, KEYED_MATERIALS);
    if (items[CHARM_SLOT].inUse) SetCharmKeys(&CraftRequest, 0, items[CHARM_SLOT].info);
    CraftRequest.step = ++ProcessRequestNumber;
    if (alchemyForm)
        SendCraftRequest(&CraftRequest);
    else
        SendCraftOpenRequest(&CraftRequest);
    return 1;
}

int CraftWindow::ComputeSlotChecksum() {
    slotChecksum = SlotKeySum(items, CRAFT_SLOTS);
    return slotChecksum;
}

// Settles the server's answer. Returns 0 only for a missing or short message; an answer that finds
// the window closed just ends the request and drops the backup.
int CraftWindow::OnMixResult(const void* message, int size) {
    if (!message || size < ITEM_PROCESS_RECORD_SIZE) return 0;
    sITEM_PROCESS_RECORD result;
    std::memcpy(&result, message, sizeof result);
    if (!isOpen) {
        EndProcessRequest();
        std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
        ClearItemSlots(backup, CRAFT_SLOTS);
        return 1;
    }
    const sITEM& sent = backup[ITEM_SLOT];
    if (result.result != 0) {
        sITEM made = {};
        MakeItemSlot(&result.item.info, &made);
        if (result.kind == RUNE_RECIPE_KIND) {
            if (!InventoryWindow::AddItem(&made, 1)) {
                ThrowMouseItem(&made);
                ClearItemSlots(items, CRAFT_SLOTS);
                isOpen = 0;
                // Nothing else of the answer runs, but busy and the locks still end: left set,
                // they would hold every later request of the family.
                EndProcessRequest();
                return 1;
            }
            MessageBoxWindow::ShowMessage(MESSAGE_TRANSFORMED);
        } else {
            // The row comes from the answer: one outside the table shows no text.
            const char* text = MixRecipeText(result.kind);
            SetResultText(text, MIX_TEXT_SIZE);
            TradeFamily.resultFlags[RESULT_MIX] = 1;
            TradeFamily.resultAge = 0;
            AddOrThrowItem(&made);
            // Removes a copy of the sent item from the inventory, so that it does not remain
            // beside the one made from it.
            if (sent.inUse) InventoryWindow::DeleteItem(sent.info.code, sent.info.serial, sent.info.checksum);
        }
        const bool freeRune = result.kind == RUNE_RECIPE_KIND && sent.info.reqLevel == RUNE_FREE_LEVEL;
        // The price is that of the item as sent, not of the new one. It is 0 when no item was
        // sent, or for a rune recipe on an item of the free level.
        const int fee = freeRune || !sent.inUse ? 0 : sent.info.price;
        if (fee > 0) SpendMoney(fee, 1);
        SendMoneyState();
        SaveGame();
    } else {
        // A failed mix costs the fee and the materials but not the item, which goes back to the
        // bag or is thrown.
        if (items[ITEM_SLOT].inUse) {
            AddOrThrowItem(&items[ITEM_SLOT]);
            ClearItemSlots(&items[ITEM_SLOT], 1);
        }
        if (sent.inUse && sent.info.price > 0) SpendMoney(sent.info.price, 1);
        isOpen = 0;
        MessageBoxWindow::ShowMessage(MESSAGE_MIX_FAILED);
        PlayInterfaceSound(SOUND_FAILED, SOUND_VOLUME);
    }
    // Runs after success and failure alike. The backup supplies the code, serial and checksum that
    // pick out each copy.
    for (int i = FIRST_MATERIAL; i <= LAST_MATERIAL; ++i)
        if (backup[i].inUse)
            InventoryWindow::DeleteItem(backup[i].info.code, backup[i].info.serial, backup[i].info.checksum);
    ClearItemSlots(items, CRAFT_SLOTS);
    ClearItemSlots(backup, CRAFT_SLOTS);
    alchemyFee = 0;
    TradeFamily.currentFee = 0;
    EndProcessRequest();
    InventoryWindow::RecalcWeight();
    return 1;
}
