#include "server/rules/item_grants.h"

#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_checks.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/item_lists.h"
#include "server/world/server_world.h"
#include "world/experience.h"
#include "world/item_serial.h"

#include "win32.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

sGRANT_SETTINGS GrantSettings = {};

namespace {

constexpr uint32_t POTION_FAMILY = 0x04;

sDEF_ITEMINFO* FindDefinitionWithKey(uint32_t code, int32_t key) {
    for (int i = 0; i < nItemDefs; ++i)
        if (ItemDefs[i].item.code == code && ItemDefs[i].item.unique == key) return &ItemDefs[i];
    return nullptr;
}

int GiveForClass(rsPLAYINFO* player, const sDEF_ITEMINFO* def, uint32_t code, int n) {
    if (!player) return 0;
    if (!def) return 1;
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    if ((code >> 24) == POTION_FAMILY) {
        MakeItemFromDefinition(&item, def, 0);
        item.count = n;
    } else {
        MakeItemFromDefinition(&item, def, n);
    }
    // Mend: stamped as every given item is (see GiveItemByCodeGetDefinition).
    StampGivenItem(&item);
    SendItemToPlayer(player, &item);
    return 1;
}

} // namespace

sDEF_ITEMINFO* FindItemDefinitionAnyKey(uint32_t code) {
    for (int i = 0; i < nItemDefs; ++i)
        if (ItemDefs[i].item.code == code) return &ItemDefs[i];
    return nullptr;
}

void MakeGoldItem(sITEMINFO* item, int amount) {
    std::memset(item, 0, sizeof *item);
    item->code = ITEM_CODE_GOLD;
    std::snprintf(item->name, sizeof item->name, "%d Gold", amount);
    item->reserved204 = amount;
}

int StampGivenItem(sITEMINFO* item) {
    if (!item) return 0;
    // The serial a stamp gives (the tick count and the counter before it rises), for every family.
    const int32_t counter = ItemSerialCounter;
    SkipItemSerial();
    item->serial = static_cast<int32_t>(GetTickCount() + static_cast<DWORD>(counter));
    item->checksum = GetItemChecksum(item, item->serial);
    item->buildStamp = ITEM_STAMP_VERSION;
    return 1;
}

int SendItemToPlayer(rsPLAYINFO* player, const sITEMINFO* item) {
    if (!player || !player->lpsmSock || !item) return 0;
    // Every item the server hands over is one the player's saves may hold; potions are counted.
    TrackGivenItem(player, item);
    if ((item->code >> 24) == POTION_FAMILY)
        AddHeldPotions(player, item->code, item->count > 0 ? item->count : 1);
    const sITEM_DELIVERY message = MakeItemDelivery(*item);
    return player->lpsmSock->Send(&message, ITEM_DELIVERY_SIZE, 1);
}

sDEF_ITEMINFO* GiveItemByCodeGetDefinition(rsPLAYINFO* player, uint32_t code) {
    if (!player) return nullptr;
    sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def) return nullptr;
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    MakeItemFromDefinition(&item, def, 0);
    // Mend: sent unstamped, the item had serial and checksum 0, which the client refuses and no
    // item list can follow (so it could not be held to existing once): every given item is stamped.
    StampGivenItem(&item);
    SendItemToPlayer(player, &item);
    return def;
}

int GiveItemByCode(rsPLAYINFO* player, uint32_t code) {
    if (!player) return 0;
    GiveItemByCodeGetDefinition(player, code);
    return 1;
}

int GiveItemForClass(rsPLAYINFO* player, uint32_t code, int n) {
    return GiveForClass(player, FindItemDefinitionByCode(code), code, n);
}

int GiveItemForClassKey(rsPLAYINFO* player, uint32_t code, int n, int32_t key) {
    return GiveForClass(player, FindDefinitionWithKey(code, key), code, n);
}

int GiveValueCoupon(rsPLAYINFO* player, int32_t value) {
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(VALUE_COUPON_CODE);
    if (!player || !def) return 0;
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    MakeItemFromDefinition(&item, def, 0);
    item.price = value;
    // StampItemSerial would leave the coupon with serial and checksum 0 (mend).
    StampGivenItem(&item);
    SendItemToPlayer(player, &item);
    return 1;
}

int GiveGold(rsPLAYINFO* player, int32_t amount) {
    if (!player) return 0;
    sITEMINFO item;
    MakeGoldItem(&item, amount);
    StampItemSerial(&item);
    // Wraps rather than overflows: the client only compares the check value.
    player->nGoldGranted =
        static_cast<int32_t>(static_cast<uint32_t>(player->nGoldGranted) + static_cast<uint32_t>(amount));
    // Mend: the client adds the gold it is handed, and the server's copy did not, so the next save
    // carried more gold than the server held and lost it. Gold the server hands over is gold the
    // player may rightly hold: the server's copy takes it too.
    if (amount > 0)
        player->nMoney =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(player->nMoney) + amount, INT32_MAX));
    rsNoteGoldGranted(player, amount);
    const uint32_t clock = dwServerTick;
    const sITEM_DELIVERY message =
        MakeGoldGrantDelivery(item, clock, MakeGoldGrantCheck(item.checksum, clock, player->nGoldGranted));
    if (player->lpsmSock) player->lpsmSock->Send(&message, ITEM_DELIVERY_SIZE, 1);
    return 1;
}

int GrantExperience(rsPLAYINFO* player, int64_t amount) {
    if (!player) return 0;
    sEXP_GAIN m = MakeExpGain(MSG_EXP_GAIN_CHECKED, 0, amount);
    const uint64_t bits = static_cast<uint64_t>(amount);
    // The server that keeps the records grants it; the relayed form carries no check value.
    if (GrantSettings.expRelay) return RelayToDataLink(player->lpsmSock, &m) ? 1 : 0;
    const int64_t exp = static_cast<int64_t>(static_cast<uint64_t>(GetCharExp(&player->CharInfo)) + bits);
    SetCharExp(&player->CharInfo, static_cast<int32_t>(static_cast<uint32_t>(exp)),
               static_cast<int32_t>(static_cast<uint64_t>(exp) >> 32));
    auto add = [bits](int64_t& counter) {
        counter = static_cast<int64_t>(static_cast<uint64_t>(counter) + bits);
    };
    add(player->nExp64);
    // The record check weighs a save's gain against what this server granted.
    add(player->RecordState
            .nExpGranted[static_cast<uint32_t>(ServerSettings.serverNumber) % RECORD_GRANT_SLOTS]);
    m.check = MakeExpCheckedCheck(&m);
    if (!player->lpsmSock) return 0;
    return player->lpsmSock->Send(&m, sizeof m, 1) ? 1 : 0;
}

int GetItemDefinitionRequirement(const sITEMINFO* item) {
    if (!item) return 0;
    const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(item->code);
    return def ? def->item.reqLevel : 0;
}
