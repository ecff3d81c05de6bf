// Dropping an item at the player's feet: the field's and the item's rules, the windows that must
// be closed, then the throw handed to the Data link. The item reappears on the ground when the
// server announces it.
#include "base/process_globals.h"
#include "clan/clan_windows.h"
#include "interface/interface_states.h"
#include "items/item_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/item_throw.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "world/item_serial.h"
#include "world/warp_links.h"
#include "world/world_services.h"

namespace {

constexpr int ARENA_FIELD = 32;
constexpr int SIEGE_FIELD = 33;
constexpr int THROW_USED_COUNT = 100;
constexpr int CRYSTAL_KIND_LIMIT = 5;
constexpr int CRYSTAL_SIEGE_LIMIT = 20;
constexpr uint32_t SUMMON_CRYSTALS[3] = {0x08020E00, 0x08020F00, 0x08021000};
// Both texts keep the spaces around them: the message box centres them that way.
constexpr char CRYSTAL_NOT_HERE[] = "  Bạn không thể sử dụng viên ngọc này  ";
constexpr char CRYSTAL_LIMIT_REACHED[] = "   Giới hạn cho việc triệu tập của bạn đã hết   ";

uint32_t Family16(uint32_t code) {
    return code >> 16;
}

// The summoning-crystal kind 0..2 of a used crystal, -1 for any other item.
int CrystalKind(const sITEMINFO& info) {
    if (info.count != THROW_USED_COUNT) return -1;
    for (int kind = 0; kind < 3; ++kind)
        if (info.code == SUMMON_CRYSTALS[kind]) return kind;
    return -1;
}

// Crystals summon only for a clan at a running siege, and only so many per siege.
bool CrystalRefused(int kind, const smUNIT& player) {
    const bool offSiegeField =
        player.stageSlot >= 0 && GetPlayerFieldNumber() != SIEGE_FIELD && !player.smCharInfo.clanCode;
    if (SiegeWindow::castle.state == 0 || offSiegeField) {
        MessageBoxWindow::ShowText(CRYSTAL_NOT_HERE);
        return true;
    }
    int total = 0;
    for (int used : SiegeWindow::crystalsUsed)
        total += used;
    if (SiegeWindow::crystalsUsed[kind] >= CRYSTAL_KIND_LIMIT || total >= CRYSTAL_SIEGE_LIMIT) {
        MessageBoxWindow::ShowText(CRYSTAL_LIMIT_REACHED);
        return true;
    }
    return false;
}

// Gold stays in hand while a window that trades or works items is open.
bool ItemWindowOpen() {
    return ShopWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen || SmeltingWindow::isOpen ||
           ManufactureWindow::isOpen || ItemResetWindow::isOpen || SocketWindow::isOpen ||
           CompoundWindow::isOpen || ExtraItemWindow::isOpen || PersonalShopWindow::isOpen ||
           PersonalShopViewWindow::isOpen;
}

bool InputHeldElsewhere() {
    const bool newerWindow = lpGameCore && lpGameCore->mouse && lpGameCore->mouse->capturedByUI;
    return newerWindow || InterfaceInputLock;
}

} // namespace

int ThrowMouseItem(sITEM* item) {
    smUNIT* player = PlayerUnit;
    if (!item || !player) return ITEM_THROW_REFUSED;
    sITEMINFO& info = item->info;
    const uint32_t family = Family16(info.code);
    if ((family == 0x080B || family == 0x080C) && info.count == 0) return ITEM_THROW_REFUSED;
    if (WarehouseWindow::isOpen && !WarehouseWindow::Close()) {
        item->inUse = 0;
        return ITEM_THROW_REFUSED;
    }
    if (GetPlayerFieldNumber() == ARENA_FIELD &&
        !((family == 0x0306 || family == 0x0808) && info.count == THROW_USED_COUNT))
        return ITEM_THROW_REFUSED;
    const bool money = info.code == ITEM_CODE_GOLD;
    if (!money && !item->inUse) return ITEM_THROW_REFUSED;
    const int crystal = CrystalKind(info);
    if (crystal >= 0 && CrystalRefused(crystal, *player)) return ITEM_THROW_REFUSED;
    // A damaged or forged record is never sent; the caller keeps it. Mend: it is reported apart
    // from a queued throw (not as 1), since the callers take a queued throw as the item gone and
    // would otherwise take a stack part or a consumed item from the player that never left.
    if (!VerifyItemChecksum(&info)) return ITEM_THROW_BAD_CHECKSUM;
    if (money && ItemWindowOpen()) return ITEM_THROW_REFUSED;
    if (InputHeldElsewhere()) return ITEM_THROW_REFUSED;
    // A potion leaves with a new serial; the old one comes back when the throw is refused.
    const bool potion = (info.code >> 24) == 0x04;
    const sITEM before = *item;
    if (potion) StampItemSerial(&info);
    if (!QueueHeldItemThrow(item, player->pX, player->pY, player->pZ)) {
        if (potion) *item = before;
        return ITEM_THROW_REFUSED;
    }
    *item = sITEM{};
    return ITEM_THROW_QUEUED;
}
