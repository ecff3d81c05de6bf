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

int32_t ManufactureWindow::isOpen = 0;
int32_t ManufactureWindow::recipesHeld = 0;
int32_t ManufactureWindow::fee = 0;
int32_t ManufactureWindow::expectedCode = 0;
int32_t ManufactureWindow::slotChecksum = 0;
sITEM ManufactureWindow::items[4];
sITEM ManufactureWindow::backup[4];
sMANUFACTURE_PREDICTION ManufactureWindow::prediction = {};
sMANUFACTURE_PRICE ManufacturePriceList[MANUFACTURE_PRICE_ROWS] = {};

namespace {

constexpr int MANU_SLOTS = 4, MANU_RECIPE_SLOT = 0, MANU_FIRST_MATERIAL = 1, MANU_LAST_MATERIAL = 3;
constexpr uint32_t WEAPON_RECIPES = 0x0A010000, ARMOUR_RECIPES = 0x0A020000;
// The recipe families the right click offers (weapons, armour and the two others), and where the
// offered recipe lies.
constexpr uint32_t MANU_LAST_RECIPE_FAMILY = 0x0A040000;
constexpr int MANU_RECIPE_OFFER_X = 80, MANU_RECIPE_OFFER_Y = 215;
constexpr uint32_t SERIES_A = 0x03100000, SERIES_B = 0x03110000, ORE_SERIES = 0x03080000;
constexpr int BONUS_RECIPE = 15, BOOK_BLOCKS = 15, BOOK_TRIPLES = 10, BONUS_ITEMS = 11;
constexpr uint32_t BONUS_ITEM_BASE = 0x080E5B00;
constexpr uint32_t MSG_MANUFACTURE = 0x50326001;
constexpr int LIST_CODES = 24, LIST_WEIGHTS = 868, LIST_PRICES = 1712, LIST_NAMES = 2556;
constexpr int BONUS_CODE_AT = 296, BONUS_TEXT_AT = 300;
constexpr int MANU_MESSAGE_NO_ROOM = 0, MANU_MESSAGE_TOO_HEAVY = 1, MANU_MESSAGE_NO_GOLD = 3,
              MANU_MESSAGE_FAILED = 74, MANU_MESSAGE_MATERIALS_IN = 76, MANU_MESSAGE_WRONG = 78;
constexpr int CONFIRM_MANUFACTURE = 51;
constexpr char RANDOM_ITEM_NAME[] = "Món đồ ngẫu nhiên";

// The material number asked at the top, left and right cells, by recipe number 1..11.
constexpr int8_t PatternTable[11][3] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {3, 4, 5},   {3, 4, 5},   {3, 4, 5},
                                        {4, 5, 6}, {5, 6, 7}, {6, 7, 8}, {9, 10, 11}, {12, 13, 14}};
// The cells in window coordinates: top, left, right.
constexpr int CellX[3] = {240, 215, 265}, CellY[3] = {159, 190, 190};

constexpr uint32_t WeaponTable[9][11] = {
    {0x01010E00, 0x01020E00, 0x01030F00, 0x01050F00, 0x01061000, 0x01071100, 0x01080F00, 0x01040F00,
     0x010A0F00, 0x01090F00, 0x010B0F00},
    {0x01010F00, 0x01020F00, 0x01031000, 0x01051000, 0x01061100, 0x01071200, 0x01081000, 0x01041000,
     0x010A1000, 0x01091000, 0x010B1000},
    {0x01011000, 0x01021000, 0x01031100, 0x01051100, 0x01061200, 0x01071300, 0x01081100, 0x01041100,
     0x010A1100, 0x01091100, 0x010B1100},
    {0x01011100, 0x01021100, 0x01031200, 0x01051200, 0x01061300, 0x01071400, 0x01081200, 0x01041200,
     0x010A1200, 0x01091200, 0x010B1200},
    {0x01011200, 0x01021200, 0x01031300, 0x01051300, 0x01061400, 0x01071500, 0x01081300, 0x01041300,
     0x010A1300, 0x01091300, 0x010B1300},
    {0x01011300, 0x01021300, 0x01031400, 0x01051400, 0x01061500, 0x01071600, 0x01081400, 0x01041400,
     0x010A1400, 0x01091400, 0x010B1400},
    {0x01011500, 0x01021500, 0x01031600, 0x01051600, 0x01061700, 0x01071800, 0x01081600, 0x01041600,
     0x010A1600, 0x01091600, 0x010B1600},
    {0x01011600, 0x01021600, 0x01031700, 0x01051700, 0x01061800, 0x01071900, 0x01081700, 0x01041700,
     0x010A1700, 0x01091700, 0x010B1700},
    {0x01011700, 0x01021700, 0x01031800, 0x01051800, 0x01061900, 0x01072A00, 0x01081800, 0x01041800,
     0x010A1800, 0x01091800, 0x010B1800},
};
constexpr uint32_t ArmourTable[10][7] = {
    {0x02011000, 0x02051000, 0x02040E00, 0x03030F00, 0x02030E00, 0x03020E00, 0x02020E00},
    {0x02011100, 0x02051100, 0x02040F00, 0x03031000, 0x02030F00, 0x03020F00, 0x02020F00},
    {0x02011200, 0x02051200, 0x02041000, 0x03031100, 0x02031000, 0x03021000, 0x02021000},
    {0x02011300, 0x02051300, 0x02041100, 0x03031200, 0x02031100, 0x03021100, 0x02021100},
    {0x02011400, 0x02051400, 0x02041200, 0x03031300, 0x02031200, 0x03021200, 0x02021200},
    {0x02011500, 0x02051500, 0x02041300, 0x03031400, 0x02031300, 0x03021300, 0x02021300},
    {0x02011700, 0x02051700, 0x02041500, 0x03031600, 0x02031500, 0x03021500, 0x02021500},
    {0x02011800, 0x02051800, 0x02041600, 0x03031700, 0x02031600, 0x03021600, 0x02021600},
    {0x02011900, 0x02051900, 0x02041700, 0x03031800, 0x02031700, 0x03021700, 0x02021700},
    {0x03013400},
};

struct sTRIPLE {
    uint32_t codes[3];
};

struct sMANUFACTURE_REQUEST {
    int32_t size;
    uint32_t code;
    int32_t zero8, zero12;
    uint8_t empty[788];
    uint32_t codes[4];
    int32_t serials[4];
    int32_t checksums[4];
    int32_t number;
    int32_t fee;
    uint8_t tail[12];
    int32_t expectedCode;
};
static_assert(sizeof(sMANUFACTURE_REQUEST) == MANUFACTURE_REQUEST_SIZE);
static_assert(offsetof(sMANUFACTURE_REQUEST, codes) == 804);
static_assert(offsetof(sMANUFACTURE_REQUEST, number) == 852);
static_assert(offsetof(sMANUFACTURE_REQUEST, expectedCode) == 872);

bool IsManuMaterial(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == ORE_SERIES || family == SERIES_A || family == SERIES_B;
}

bool IsRecipe(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == WEAPON_RECIPES || family == ARMOUR_RECIPES;
}

bool IsBonusOre(uint32_t code) {
    return code >= 0x03081400 && code <= 0x03082E00 && !(code & 0xFF);
}

bool RefusedForManufacture(const sITEMINFO& info) {
    static const uint32_t families[] = {0x09010000, 0x09020000, 0x08030000,
                                        0x08060000, 0x08070000, 0x03060000};
    static const sCODE_RUN runs[] = {{0x07013200, 0x07013200}, {0x08040100, 0x08040800}};
    return info.originMark == 1 || info.specialKind == 3 ||
           InFamilies(info.code, families, sizeof families / sizeof families[0]) ||
           InRuns(info.code, runs, sizeof runs / sizeof runs[0]);
}

uint32_t BonusOre(int n) {
    return n < 6 ? 0x03081400u + static_cast<uint32_t>(n) * 0x100
                 : 0x03082A00u + static_cast<uint32_t>(n - 6) * 0x100;
}

// The triples of a book block (1..15); their count.
int BookBlock(int block, sTRIPLE triples[BOOK_TRIPLES]) {
    std::memset(triples, 0, sizeof(sTRIPLE) * BOOK_TRIPLES);
    if (block >= 1 && block <= 9) {
        const int8_t* pattern = PatternTable[block - 1];
        for (int t = 0; t < 8; ++t) {
            const int bits[3] = {t & 4, t & 2, t & 1};
            for (int cell = 0; cell < 3; ++cell)
                triples[t].codes[cell] =
                    (bits[cell] ? SERIES_B : SERIES_A) | static_cast<uint32_t>(pattern[cell]) << 8;
        }
        if (block == 1) triples[8] = triples[5];
        return BOOK_TRIPLES;
    }
    if (block == 10) triples[0] = {{0x03100900, 0x03110A00, 0x03100B00}};
    if (block == 11) triples[0] = {{0x03100C00, 0x03100D00, 0x03100E00}};
    return block == 10 || block == 11 ? BOOK_TRIPLES : 0;
}

bool TripleMatches(const sTRIPLE& triple) {
    if (!triple.codes[0]) return false;
    for (uint32_t code : triple.codes) {
        bool found = false;
        for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
            found =
                found || (ManufactureWindow::items[i].inUse && ManufactureWindow::items[i].info.code == code);
        if (!found) return false;
    }
    return true;
}

const sMANUFACTURE_PRICE* FindPrice(uint32_t code) {
    if (!code) return nullptr;
    for (const sMANUFACTURE_PRICE& row : ManufacturePriceList)
        if (static_cast<uint32_t>(row.code) == code) return &row;
    return nullptr;
}

void Predicted(sMANUFACTURE_PREDICTION* out, const sMANUFACTURE_PRICE& row, int divisor, const char* name) {
    out->code = row.code;
    out->weight = row.weight;
    out->fee = row.price / divisor;
    std::snprintf(out->name, sizeof out->name, "%.*s", static_cast<int>(sizeof row.name),
                  name ? name : row.name);
}

uint32_t ArmourEntry(int row, int position) {
    if (row == 11) {
        if (position != 0) return 0;
        switch (PlayerInfo ? PlayerInfo->classCode : 0) {
        case 3:
        case 5:
        case 9:
        case 11:
            return 0x02014400;
        case 7:
        case 10:
            return 0x02054300;
        case 8:
            return 0x02054400;
        default:
            return 0x02014300;
        }
    }
    if (row < 1 || row > 10 || position < 0 || position >= 7) return 0;
    return ArmourTable[row - 1][position];
}

} // namespace

int ManufactureWindow::RecipeNumber(int lowWord) {
    if (lowWord & 0xFF) return -1;
    const int n = lowWord >> 8;
    if (n >= 1 && n <= 11) return n;
    if (n == 0x0D || n == 0x0E) return 12;
    if (n == 0x0F) return BONUS_RECIPE;
    return -1;
}

int ManufactureWindow::FillPriceList(const uint8_t* list, int size) {
    if (!list || size < MANUFACTURE_LIST_SIZE) return 0;
    for (int i = 0; i < MANUFACTURE_PRICE_ROWS; ++i) {
        sMANUFACTURE_PRICE& row = ManufacturePriceList[i];
        std::memcpy(&row.code, list + LIST_CODES + 4 * i, 4);
        std::memcpy(&row.weight, list + LIST_WEIGHTS + 4 * i, 4);
        std::memcpy(&row.price, list + LIST_PRICES + 4 * i, 4);
        std::memcpy(row.name, list + LIST_NAMES + 32 * i, sizeof row.name);
        row.name[sizeof row.name - 1] = '\0';
    }
    return 1;
}

int ManufactureWindow::SetList(const uint8_t* list, int size) {
    if (!FillPriceList(list, size)) return 0;
    recipesHeld = 1;
    return 1;
}

sMANUFACTURE_PREDICTION ManufactureWindow::Predict() {
    sMANUFACTURE_PREDICTION out = {};
    const sITEM& recipe = items[MANU_RECIPE_SLOT];
    if (recipe.inUse) {
        const uint32_t family = recipe.info.code & 0xFFFF0000u;
        const int block = static_cast<int>((recipe.info.code >> 8) & 0xFF);
        const bool weapon = family == WEAPON_RECIPES;
        if (block == BONUS_RECIPE) {
            for (int n = 0; n < BONUS_ITEMS; ++n) {
                const uint32_t ore = BonusOre(n);
                if (!TripleMatches({{ore, ore, ore}})) continue;
                if (const sMANUFACTURE_PRICE* row =
                        FindPrice(BONUS_ITEM_BASE + static_cast<uint32_t>(n) * 0x100))
                    Predicted(&out, *row, 2, nullptr);
            }
        } else {
            sTRIPLE triples[BOOK_TRIPLES];
            BookBlock(block, triples);
            const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
            for (int l = 0; l < BOOK_TRIPLES; ++l) {
                if (!TripleMatches(triples[l])) continue;
                if (weapon) {
                    if (classCode == 9 && l == 5) l = 8;
                    if (classCode == 10 && l == 7) l = 9;
                    if (classCode == 11 && l == 1) l = 10;
                    const uint32_t code = block >= 1 && block <= 9 ? WeaponTable[block - 1][l] : 0;
                    if (const sMANUFACTURE_PRICE* row = FindPrice(code)) Predicted(&out, *row, 3, nullptr);
                    continue;
                }
                if (l == 7) {
                    // All of the second series: the armour made is left to chance.
                    if (const sMANUFACTURE_PRICE* row = FindPrice(ArmourEntry(block, 0)))
                        Predicted(&out, *row, 3, RANDOM_ITEM_NAME);
                    continue;
                }
                if (const sMANUFACTURE_PRICE* row = FindPrice(ArmourEntry(block, l)))
                    Predicted(&out, *row, 3, nullptr);
            }
        }
        // The server is told the weapon it should make; an armour prediction names none.
        expectedCode = weapon ? out.code : 0;
    }
    prediction = out;
    fee = out.fee;
    TradeFamily.currentFee = fee;
    return out;
}

int ManufactureWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code;
    if (IsManuMaterial(code)) {
        if (!items[MANU_RECIPE_SLOT].inUse) return 0;
        const int recipe = RecipeNumber(static_cast<int>(items[MANU_RECIPE_SLOT].info.code & 0xFFFF));
        const int number = static_cast<int>((code >> 8) & 0xFF);
        for (int cell = 0; cell < 3; ++cell) {
            if (recipe == BONUS_RECIPE) {
                if (!FitHeldItemInCell(item, left + CellX[cell], y0 + CellY[cell], FAMILY_MANUFACTURE))
                    continue;
                bool same = IsBonusOre(code);
                for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
                    same = same && (!items[i].inUse || items[i].info.code == code);
                if (!same) TradeFamily.cursorState = CURSOR_REFUSED;
                return 1;
            }
            if (recipe < 1 || recipe > 11 || PatternTable[recipe - 1][cell] != number) continue;
            if (FitHeldItemInCell(item, left + CellX[cell], y0 + CellY[cell], FAMILY_MANUFACTURE)) return 1;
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

int ManufactureWindow::OfferItem(sITEM* item) {
    if (!item || !item->inUse || !isOpen) return 0;
    const uint32_t code = item->info.code;
    const uint32_t family = code & 0xFFFF0000u;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    if (family >= WEAPON_RECIPES && family <= MANU_LAST_RECIPE_FAMILY) {
        if (items[MANU_RECIPE_SLOT].inUse) return 0;
        item->targetX = left + MANU_RECIPE_OFFER_X;
        item->targetY = y0 + MANU_RECIPE_OFFER_Y;
        TakeHeldIntoSlot(item, &items[MANU_RECIPE_SLOT]);
        InventoryWindow::RecalcCharacterStats(0);
        return 1;
    }
    if (family != ORE_SERIES && family != SERIES_A && family != SERIES_B) return 0;
    if (!items[MANU_RECIPE_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_WRONG);
        return 0;
    }
    const int recipe = RecipeNumber(static_cast<int>(items[MANU_RECIPE_SLOT].info.code & 0xFFFF));
    if (recipe < 1 || recipe > 11) return 0;
    const int number = static_cast<int>((code >> 8) & 0xFF);
    for (int cell = 0; cell < 3; ++cell) {
        sITEM& slot = items[MANU_FIRST_MATERIAL + cell];
        if (PatternTable[recipe - 1][cell] != number || slot.inUse) continue;
        item->targetX = left + CellX[cell];
        item->targetY = y0 + CellY[cell];
        TakeHeldIntoSlot(item, &slot);
        InventoryWindow::RecalcCharacterStats(0);
        return 1;
    }
    return 0;
}

int ManufactureWindow::PickUp(int x, int y, int click) {
    if (!click) return PickUpFromSlots(items, MANU_SLOTS, x, y, 0, 0);
    if (ItemRequestPending) return 0;
    const int hit = HitSlot(items, MANU_SLOTS, x, y, 0);
    if (!hit) return 0;
    if (hit - 1 == MANU_RECIPE_SLOT) {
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

int ManufactureWindow::ReturnItems() {
    if (!ReturnSlotsToBag(items, MANU_SLOTS)) return 0;
    fee = 0;
    TradeFamily.currentFee = 0;
    isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

int ManufactureWindow::Start() {
    if (HeldItem.inUse) return 0;
    if (!items[MANU_RECIPE_SLOT].inUse || items[MANU_RECIPE_SLOT].info.specialKind != 0) return 0;
    for (int i = MANU_FIRST_MATERIAL; i <= MANU_LAST_MATERIAL; ++i)
        if (!items[i].inUse) return 0;
    const sMANUFACTURE_PREDICTION predicted = Predict();
    if (!predicted.code) return 0;
    const int row = FindItemTableIndex(static_cast<uint32_t>(predicted.code));
    sITEM probe = row >= 0 ? ItemDefTable[row] : items[MANU_RECIPE_SLOT];
    if (!InventoryWindow::CheckRoomForItem(&probe)) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_NO_ROOM);
        return 0;
    }
    if (PlayerInfo && PlayerInfo->weight + predicted.weight > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_TOO_HEAVY);
        return 0;
    }
    if (!PlayerInfo || PlayerInfo->money < fee) {
        MessageBoxWindow::ShowMessage(MANU_MESSAGE_NO_GOLD);
        return 0;
    }
    return MessageBoxWindow::OpenConfirmBox(CONFIRM_MANUFACTURE, predicted.name);
}

int ManufactureWindow::Cancel() {
    if (!SlotsFitBag(items, static_cast<int>(sizeof items / sizeof items[0]))) return 0;
    return ReturnItems();
}

int ManufactureWindow::SendRequest() {
    if (ItemRequestPending) return 0;
    ItemRequestPending = 1;
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    sMANUFACTURE_REQUEST request = {};
    request.size = MANUFACTURE_REQUEST_SIZE;
    request.code = MSG_MANUFACTURE;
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
        if (code >= BONUS_ITEM_BASE && !(code & 0xFF)) {
            const uint32_t n = (code - BONUS_ITEM_BASE) >> 8;
            if (n < BONUS_ITEMS) QuestRewardFlags2 |= static_cast<int32_t>(1u << n);
        }
    }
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
