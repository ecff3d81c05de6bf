#include "server/players/personal_shops.h"

#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/personal_shop_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/players/unit_streams.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A viewer stands within this many map units of the shop (squared).
constexpr int64_t SHOP_VIEW_REACH2 = 512 * 512;
// The owner keeps his shop while he stands within this many map units of where he opened it
// (squared): a step away closes it.
constexpr int64_t SHOP_STAND_REACH2 = 8 * 8;
// The viewers an owner's client may still answer.
constexpr size_t SHOP_ASKERS_KEPT = 16;

struct Shop {
    int32_t hash = 0;
    char title[PSHOP_TITLE_TEXT] = {};
    int32_t field = 0, x = 0, z = 0;
    std::vector<int32_t> askers;
};
// By the owner's serial.
std::unordered_map<int32_t, Shop> Shops;

bool ShopPlayerInGame(const rsPLAYINFO* p) {
    return p && p->lpsmSock && p->bInGame && p->dwSerial;
}

rsPLAYINFO* InGameBySerial(int32_t serial) {
    rsPLAYINFO* p = serial ? FindPlayerBySerial(serial) : nullptr;
    return ShopPlayerInGame(p) && p->dwSerial == serial ? p : nullptr;
}

// The owner's open shop, or null: a shop whose owner stepped away or warped is closed here.
Shop* OpenShop(const rsPLAYINFO* owner) {
    if (!ShopPlayerInGame(owner)) return nullptr;
    auto it = Shops.find(owner->dwSerial);
    if (it == Shops.end()) return nullptr;
    const Shop& s = it->second;
    const int64_t moved = StreamDistance2(owner->x, owner->z, s.x, s.z);
    if (owner->nField != s.field || moved < 0 || moved > SHOP_STAND_REACH2) {
        Shops.erase(it);
        return nullptr;
    }
    return &it->second;
}

bool Near(const rsPLAYINFO* a, const Shop& s) {
    if (a->nField != s.field) return false;
    const int64_t d2 = StreamDistance2(a->x, a->z, s.x, s.z);
    return d2 >= 0 && d2 < SHOP_VIEW_REACH2;
}

void SendToShopPlayer(rsPLAYINFO* p, const void* message, int size) {
    if (ShopPlayerInGame(p)) p->lpsmSock->Send(message, size, 1);
}

} // namespace

int TakeShopTitle(rsPLAYINFO* player, const MessageReader& m) {
    sPSHOP_TITLE t;
    if (!ReadMessage(m.data(), m.size(), &t)) return 0;
    if (t.hash == 0 || t.title[0] == 0) {
        Shops.erase(player->dwSerial);
        return 1;
    }
    Shop& s = Shops[player->dwSerial];
    s = Shop{};
    s.hash = t.hash;
    std::memcpy(s.title, t.title, strnlen(t.title, PSHOP_TITLE_TEXT - 1));
    s.field = player->nField;
    s.x = player->x;
    s.z = player->z;
    return 1;
}

int TakeShopSignAsk(rsPLAYINFO* player, const MessageReader& m) {
    sPSHOP_ASK ask;
    if (!ReadMessage(m.data(), m.size(), &ask)) return 0;
    rsPLAYINFO* owner = InGameBySerial(ask.ownerId);
    const Shop* s = OpenShop(owner);
    if (!s || player->nField != s->field) return 1;
    const sPSHOP_SIGN sign = MakePersonalShopSign(ask.ownerId, s->title);
    SendToShopPlayer(player, &sign, sizeof sign);
    return 1;
}

int TakeShopViewAsk(rsPLAYINFO* player, const MessageReader& m) {
    sPSHOP_ASK ask;
    if (!ReadMessage(m.data(), m.size(), &ask)) return 0;
    rsPLAYINFO* owner = InGameBySerial(ask.word8);
    Shop* s = OpenShop(owner);
    if (!s || owner == player || !Near(player, *s)) return 1;
    // The viewer is the one who asked, whatever the message says.
    ask.askerId = player->dwSerial;
    if (std::find(s->askers.begin(), s->askers.end(), ask.askerId) == s->askers.end()) {
        if (s->askers.size() >= SHOP_ASKERS_KEPT) s->askers.erase(s->askers.begin());
        s->askers.push_back(ask.askerId);
    }
    SendToShopPlayer(owner, &ask, sizeof ask);
    return 1;
}

int TakeShopContents(rsPLAYINFO* player, const MessageReader& m) {
    sPSHOP_DATA_HEAD head;
    if (!ReadMessage(m.data(), m.size(), &head)) return 0;
    Shop* s = OpenShop(player);
    if (!s) return 1;
    // Only a viewer who asked gets the contents, once per ask: a client cannot open another
    // player's shop window unasked.
    auto asked = std::find(s->askers.begin(), s->askers.end(), head.askerId);
    if (asked == s->askers.end()) return 1;
    s->askers.erase(asked);
    rsPLAYINFO* viewer = InGameBySerial(head.askerId);
    if (viewer && Near(viewer, *s)) SendToShopPlayer(viewer, m.data(), m.size());
    return 1;
}

int IsPersonalShopOpen(const rsPLAYINFO* owner) {
    return OpenShop(owner) ? 1 : 0;
}

void ForgetShopOf(const rsPLAYINFO* player) {
    if (!player || !player->dwSerial) return;
    Shops.erase(player->dwSerial);
    for (auto& [serial, shop] : Shops)
        shop.askers.erase(std::remove(shop.askers.begin(), shop.askers.end(), player->dwSerial),
                          shop.askers.end());
}
