// The right click's offers of a carried item to the open item windows: to the smelting window
// (the gold the smelting will cost must be there, the materials must be of one code, and a
// sheltom must be the one the placed material asks for), and a sheltom to the free cell of the
// aging or craft window's sheltom grid.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/trade_family.h"

#include <iterator>

namespace {

constexpr uint32_t OFFER_ORE = 0x03080000, OFFER_CRYSTAL = 0x03090000, OFFER_SPINEL = 0x08300000;
constexpr uint32_t OFFER_SHELTOM = 0x02350000;
constexpr int32_t OFFER_ORE_GOLD = 25000, OFFER_CRYSTAL_GOLD = 50000;
constexpr int OFFER_MESSAGE_NO_GOLD = 3;
constexpr int OFFER_MATERIAL_PLACES = 3, OFFER_SHELTOM_SLOT = 4;
// The material places, from the window's left edge and the family's top.
constexpr int MaterialPlaces[OFFER_MATERIAL_PLACES][2] = {{69, 212}, {91, 212}, {69, 234}};
// The sheltom's cell, where the window's own drop puts it.
constexpr int OFFER_SHELTOM_X = 240, OFFER_SHELTOM_Y = 223;

int OfferItemNumber(uint32_t code) {
    return static_cast<int>((code >> 8) & 0xFF);
}

bool SmeltingHoldsMaterial() {
    for (int i = 0; i < OFFER_MATERIAL_PLACES; ++i)
        if (SmeltingWindow::items[i].inUse) return true;
    return false;
}

const sITEM* SmeltingPlacedMaterial() {
    for (int i = 0; i < OFFER_MATERIAL_PLACES; ++i)
        if (SmeltingWindow::items[i].inUse) return &SmeltingWindow::items[i];
    return nullptr;
}

// The item leaves the bag for the window's slot at the given place.
void OfferInto(sITEM* item, sITEM* slot, int x, int y) {
    item->targetX = x;
    item->targetY = y;
    TakeHeldIntoSlot(item, slot);
    SmeltingWindow::RecalcFee();
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
}

// The sheltom grid of the aging and craft windows: 3 columns by 4 rows of bag cells.
constexpr int SHELTOM_GRID_LEFT = 218, SHELTOM_GRID_TOP = 193, SHELTOM_GRID_COLUMNS = 3,
              SHELTOM_GRID_CELLS = 12;
constexpr uint32_t FIRST_ROUTED_SHELTOM = 0x02350100, LAST_ROUTED_SHELTOM = 0x02351100;

// The sheltom's number 1..17, 0 for another code.
int RoutedSheltomNumber(uint32_t code) {
    if (code < FIRST_ROUTED_SHELTOM || code > LAST_ROUTED_SHELTOM || (code & 0xFF)) return 0;
    return static_cast<int>((code - FIRST_ROUTED_SHELTOM) >> 8) + 1;
}

void SheltomCell(int cell, int* x, int* y) {
    *x = TradeWindowLeft() + SHELTOM_GRID_LEFT + BAG_CELL * (cell % SHELTOM_GRID_COLUMNS);
    *y = TRADE_FAMILY_Y0 + SHELTOM_GRID_TOP + BAG_CELL * (cell / SHELTOM_GRID_COLUMNS);
}

// No placed item of the window's slots lies over the cell.
bool SheltomCellFree(const sITEM* slots, int count, int cell) {
    int x = 0, y = 0;
    SheltomCell(cell, &x, &y);
    for (int i = 0; i < count; ++i) {
        const sITEM& it = slots[i];
        if (it.inUse && x < it.x + it.pixelWidth && it.x < x + BAG_CELL && y < it.y + it.pixelHeight &&
            it.y < y + BAG_CELL)
            return false;
    }
    return true;
}

} // namespace

int RouteSheltom(sITEM* item) {
    if (!item || !item->inUse || item->equipPos || ItemRequestPending) return 0;
    const int number = RoutedSheltomNumber(item->info.code);
    if (!number) return 0;
    int x = 0, y = 0;
    int taken = 0;
    // The aging window is ready once the item to age is set: its plan names the sheltom of each cell.
    if (AgingWindow::isOpen && AgingWindow::items[0].inUse) {
        for (int cell = 0; cell < SHELTOM_GRID_CELLS && !taken; ++cell) {
            if (AgingWindow::stonePlan[cell] != number ||
                !SheltomCellFree(AgingWindow::items, static_cast<int>(std::size(AgingWindow::items)), cell))
                continue;
            SheltomCell(cell, &x, &y);
            item->targetX = x;
            item->targetY = y;
            taken = AgingWindow::PlaceHeldItem(item, 0);
        }
    } else if (CraftWindow::isOpen) {
        for (int cell = 0; cell < SHELTOM_GRID_CELLS && !taken; ++cell) {
            if (!SheltomCellFree(CraftWindow::items, static_cast<int>(std::size(CraftWindow::items)), cell))
                continue;
            SheltomCell(cell, &x, &y);
            item->targetX = x;
            item->targetY = y;
            taken = CraftWindow::PlaceHeldItem(item);
        }
    }
    if (!taken) return 0;
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    return 1;
}

int OfferToSmeltingWindow(sITEM* item) {
    if (!item || !item->inUse || !SmeltingWindow::isOpen) return 0;
    const uint32_t code = item->info.code;
    const uint32_t family = ItemCodeFamily(code);
    const int number = OfferItemNumber(code);
    const int32_t gold = PlayerInfo ? PlayerInfo->money : 0;
    const bool ore = family == OFFER_ORE && number >= 1 && number <= 8;
    const bool crystal = family == OFFER_CRYSTAL && number >= 1 && number <= 14;
    if ((ore && gold <= OFFER_ORE_GOLD) || (crystal && gold <= OFFER_CRYSTAL_GOLD)) {
        MessageBoxWindow::ShowMessage(OFFER_MESSAGE_NO_GOLD);
        return 0;
    }
    const bool busy = ItemRequestPending != 0;
    const int left = TradeWindowLeft();
    if (family == OFFER_ORE || family == OFFER_CRYSTAL || family == OFFER_SPINEL) {
        const sITEM* placed = SmeltingPlacedMaterial();
        if (placed && (busy || placed->info.code != code)) return 0;
        for (int i = 0; i < OFFER_MATERIAL_PLACES; ++i) {
            if (SmeltingWindow::items[i].inUse) continue;
            OfferInto(item, &SmeltingWindow::items[i], left + MaterialPlaces[i][0],
                      TRADE_FAMILY_Y0 + MaterialPlaces[i][1]);
            return 0;
        }
        return 0;
    }
    if (family == OFFER_SHELTOM && SmeltingHoldsMaterial() && !busy &&
        !SmeltingWindow::items[OFFER_SHELTOM_SLOT].inUse) {
        const int wanted = SmeltingWindow::SheltomKindFor(SmeltingPlacedMaterial()->info.code);
        if (wanted && SheltomKind(code) == wanted)
            OfferInto(item, &SmeltingWindow::items[OFFER_SHELTOM_SLOT], left + OFFER_SHELTOM_X,
                      TRADE_FAMILY_Y0 + OFFER_SHELTOM_Y);
    }
    return 0;
}
