// The right click's offer of a carried item to the open smelting window: the gold the smelting
// will cost must be there, the materials must be of one code, and a sheltom must be the one the
// placed material asks for.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/trade_family.h"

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

} // namespace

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
