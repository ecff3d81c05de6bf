#include "server/rules/npc_shop.h"

#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/shop_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_hooks.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/record/record_validation.h"
#include "server/rules/castle_money.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "server/rules/server_rules.h"
#include "gamedata/character_files.h"
#include "units/unit.h"
#include "world/item_serial.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t POTION_FAMILY = 0x04;
constexpr float WORN_SHARE = 0.25f;
constexpr int SALE_DIVISOR = 5;

bool IsPotion(uint32_t code) {
    return (code >> 24) == POTION_FAMILY;
}

int HasShopLists(const smUNIT* npc) {
    for (int k = 0; k < 3; ++k)
        if (npc->shopCounts[k] > 0) return 1;
    return 0;
}
int SendShopLists(rsPLAYINFO* player, smUNIT* npc) {
    return SendNpcShopLists(player->lpsmSock, npc);
}

// The definition of the code on one of the keeper's lists, or none.
const sDEF_ITEMINFO* ListedDefinition(const smUNIT* npc, uint32_t code) {
    if (code == 0) return nullptr;
    for (int k = 0; k < 3; ++k) {
        const int entries = std::clamp(npc->shopCounts[k], 0, MONSTER_SHOP_ITEMS);
        for (int i = 0; i < entries; ++i)
            if (npc->shopItems[k][i] && npc->shopItems[k][i]->item.code == code) return npc->shopItems[k][i];
    }
    return nullptr;
}

// The item a shop list shows, made anew: the definition's fixed item, as the loader packs it for the
// list, with an identity of its own.
void MakeShopItem(const sDEF_ITEMINFO* def, sITEMINFO* out) {
    static sDEF_ITEMINFO work; // the window thread's, under csServerUpdate
    std::memcpy(static_cast<void*>(&work), def, sizeof work);
    MakeItemFromDefinitionFixed(&work);
    *out = work.item;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (size_t offset : {size_t{212}, size_t{216}, size_t{492}})
        std::memset(bytes + offset, 0, 4);
    StampGivenItem(out);
}

bool IsFollowed(const rsPLAYINFO* player, uint32_t code) {
    return FindCarriedItem(player, code, 0, 0) != TRACK_UNTRACKED;
}

bool HasFreeItemSlot(const rsPLAYINFO* player) {
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (player->ItemTrack[i].code == 0) return true;
    return false;
}

void Answer(rsPLAYINFO* player, const void* message, int size) {
    if (player->lpsmSock) player->lpsmSock->Send(message, size, 1);
}

eSHOP_BUY_RESULT Refuse(rsPLAYINFO* player, const sSHOP_BUY& request, eSHOP_BUY_RESULT why) {
    const sSHOP_BUY echo = MakeShopBuyRefusal(request);
    Answer(player, &echo, sizeof echo);
    return why;
}

} // namespace

const sNPC_ROLE NpcShopRole = {"shop keeper", HasShopLists, SendShopLists};

int64_t ShopPriceWithTax(int32_t price, int32_t count, int taxPercent) {
    if (price < 0 || count < 0) return -1;
    const int64_t base = static_cast<int64_t>(price) * count;
    const int64_t cost = base + base * std::max(taxPercent, 0) / 100;
    return cost > INT32_MAX ? -1 : cost;
}

int32_t ShopSalePrice(int32_t price, int durability, int maxDurability) {
    if (price <= 0) return 0;
    const int most = maxDurability > 0 ? maxDurability : 1;
    const int left = std::clamp(durability > 0 ? durability : 1, 1, most);
    const float share = static_cast<float>(left) / static_cast<float>(most);
    const float value = static_cast<float>(price) * share;
    const int32_t worth = static_cast<int32_t>(value + (static_cast<float>(price) - value) * WORN_SHARE);
    return worth / SALE_DIVISOR;
}

eSHOP_BUY_RESULT BuyFromNpcShop(rsPLAYINFO* player, const sSHOP_BUY& request) {
    smUNIT* npc = GetTalkingNpc(player);
    if (!npc || !HasShopLists(npc)) return Refuse(player, request, SHOP_NO_KEEPER);
    const uint32_t code = request.item.info.code;
    const sDEF_ITEMINFO* def = ListedDefinition(npc, code);
    if (!def) return Refuse(player, request, SHOP_NOT_LISTED);
    const int32_t count = request.count;
    // The client pays the price of every count it names, and gets a stack only of potions.
    const int64_t cost = count < 1 ? -1 : ShopPriceWithTax(def->item.price, count, GetCastleTaxPercent());
    if (cost < 0) return Refuse(player, request, SHOP_BAD_COUNT);
    if (cost > GetCarriedGoldCeiling(player)) return Refuse(player, request, SHOP_NO_GOLD);
    const smUNITINFO& own = player->CharInfo;
    // One item's weight, whatever the count, as the client weighs it.
    if (own.weightLimit > 0 && own.weight + def->item.weight > own.weightLimit)
        return Refuse(player, request, SHOP_TOO_HEAVY);
    const bool potion = IsPotion(code);
    if (IsFollowed(player, code) && !HasFreeItemSlot(player)) return Refuse(player, request, SHOP_NO_ROOM);

    sSHOP_BUY echo = MakeShopBuy(request.item, count);
    sITEMINFO& item = echo.item.info;
    MakeShopItem(def, &item);
    if (potion) item.count = count;
    // The player's record takes the item below: one it has no room for is refused here, before
    // anything moves.
    if (!rsCachedRecordTakes(player, &item)) return Refuse(player, request, SHOP_NO_ROOM);
    // The tax the price carried is the castle's: it goes to the treasury, not nowhere, and is in
    // the castle file and the player's record before anything else moves.
    const int64_t price = static_cast<int64_t>(def->item.price) * count;
    if (!DepositCastleTax(player, cost - price)) return Refuse(player, request, SHOP_NOT_KEPT);
    // The gold and the item move together, before the answer leaves.
    player->nMoney -= static_cast<int32_t>(cost);
    OnMoneyPaid(player, static_cast<int32_t>(cost), SHOP_MONEY_REASON);
    TrackGivenItem(player, &item);
    if (potion) AddHeldPotions(player, code, count);
    // Mend: the purchase lived only in the answer until the client's next save, so a client that
    // could not take the answer (or a link lost before that save) paid and got nothing: the player's
    // record holds it now, the tax having left it already.
    rsFollowShopMove(player, -price, &item);
    Answer(player, &echo, sizeof echo);
    return SHOP_BOUGHT;
}

int32_t SellToNpcShop(rsPLAYINFO* player, const sSHOP_SELL& request) {
    const sITEMINFO& info = request.info;
    const uint32_t code = info.code;
    int32_t paid = 0;
    smUNIT* npc = GetTalkingNpc(player);
    if (npc && HasShopLists(npc) && code != 0 && code != GOLD_ITEM_CODE) {
        const bool potion = IsPotion(code);
        const int32_t count = potion ? std::max(request.count, 1) : 1;
        // Potions are held when the server counts them and the counts cover the sale, or when it
        // does not count them; any other item when it is on the player's list (or its code is not
        // followed), never from the warehouse.
        const bool held = potion ? HoldsPotions(player, code, count)
                                 : FindCarriedItem(player, code, info.serial, info.checksum) != -1;
        if (held) {
            // The table's price; an item the table does not hold is priced by its own block, whose
            // price the checksum covers.
            const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(code);
            const int32_t price = def ? def->item.price : VerifyItemChecksum(&info) ? info.price : 0;
            const int64_t total =
                static_cast<int64_t>(ShopSalePrice(price, info.durability, info.maxDurability)) * count;
            paid = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
            // Whether the item leaves the player's record by the server's own reckoning: an item
            // on his list goes on its dropped-item list, potions by the counts.
            bool leaves;
            if (potion) {
                AddHeldPotions(player, code, -count);
                leaves = RecordSettings.potionSetting && !player->StoreState.bPotionExempt &&
                         CountsPotionCode(player, code);
            } else {
                const int slot = TakeTrackedItem(player, code, info.serial, info.checksum);
                leaves = slot >= 0 && slot != TRACK_UNTRACKED;
            }
            // The gold the player may hold grows by what he was paid, within the ceiling.
            player->nMoney = static_cast<int32_t>(
                std::min<int64_t>(static_cast<int64_t>(player->nMoney) + paid, INT32_MAX));
            OnMoneyReceived(player, paid, SHOP_MONEY_REASON);
            // Mend: as a purchase, the sale is in the player's record before its answer leaves, where
            // the record can lose the item sold (else its gold is left to the client's save, as
            // before: the record would hold both).
            if (leaves) rsFollowShopMove(player, paid, nullptr);
        }
    }
    const sSHOP_SELL_REPLY reply = MakeShopSellReply(info, paid);
    Answer(player, &reply, sizeof reply);
    return paid;
}

int TakeShopBuy(rsPLAYINFO* player, const MessageReader& m) {
    sSHOP_BUY request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    BuyFromNpcShop(player, request);
    return 1;
}

int TakeShopSell(rsPLAYINFO* player, const MessageReader& m) {
    sSHOP_SELL request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    SellToNpcShop(player, request);
    return 1;
}
