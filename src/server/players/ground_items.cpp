// The ground-item views. The table of ground items, and when items come and go, belong to the
// areas; this is only what each player is shown of them.
#include "server/players/ground_items.h"

#include "net/connection_table.h"
#include "protocol/world_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/world/server_world.h"
#include "win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LIST_KIND = 1;
static_assert(GROUND_ITEM_SINGLE_SIZE == GROUND_ITEMS_HEADER + GROUND_ITEM_ROW_SIZE);
// Squared whole units, compared with dx * dx + dz * dz: 0x48000 is 294912, a radius of about 543.
constexpr int64_t ITEM_BROADCAST_RANGE2 = 0x48000;
constexpr uint32_t POTION_FAMILY = 0x04;

// The horizontal distance test between a player (world units) and a slot (whole units).
bool Near(const rsPLAYINFO& p, const GroundItemSlot& s, int64_t limit) {
    // Player positions carry 256 steps to a whole unit, so a player at 2560 stands level with a
    // slot at 10.
    const int64_t dx = static_cast<int64_t>(p.x) / 256 - s.x;
    const int64_t dz = static_cast<int64_t>(p.z) / 256 - s.z;
    // The axis test turns a far slot away before the squares are taken. Both it and the limit
    // below are exclusive.
    if (std::llabs(dx) >= GROUND_NOTICE_AXIS || std::llabs(dz) >= GROUND_NOTICE_AXIS) return false;
    return dx * dx + dz * dz < limit;
}

sGROUND_ITEM_ROW EntryOf(const GroundItemSlot& s) {
    sGROUND_ITEM_ROW e{};
    const sITEMINFO& item = s.holder.item;
    uint32_t code = item.code;
    const uint32_t kind = code >> 16;
    char text[sizeof e.name];
    // For these two kinds a count below 2 puts the sealed code and text in the row, so it carries
    // neither the item's own code nor its name.
    if ((kind == 0x0806 || kind == 0x0807) && item.count < 2) {
        code = GROUND_ITEM_SEALED_CODE;
        std::snprintf(text, sizeof text, "%s", ServerText(TEXT_SEALED_ITEM));
    } else if ((code >> 24) == POTION_FAMILY && item.count >= 2) {
        // A stack of 5 named "Potion" reads "Potionx5"; a count below 2 falls to the plain name
        // below.
        std::snprintf(text, sizeof text, "%.32sx%d", item.name, item.count);
    } else {
        std::snprintf(text, sizeof text, "%.32s", item.name);
    }
    e.inUse = s.inUse;
    e.itemCode = code;
    // The reverse of the division in Near: slot coordinate 10 goes out as 2560.
    e.x = s.x * 256;
    e.y = s.y * 256;
    e.z = s.z * 256;
    std::memcpy(e.name, text, std::strlen(text) + 1);
    e.value1 = item.specClass;
    return e;
}

sGROUND_ITEMS SingleItemList(const GroundItemSlot& s) {
    sGROUND_ITEMS m = MakeGroundItems(LIST_KIND);
    AddGroundItemRow(&m, EntryOf(s));
    return m;
}

bool PlayerInGame(const rsPLAYINFO& q) {
    return q.lpsmSock && q.bInGame && q.dwSerial;
}

// The message is built once and the same bytes go to each player who is in game, within range and
// accepted by wants. The result is 1 even when nobody qualified.
template <class Wants> int BroadcastTo(GroundItemSlot* slot, Wants wants) {
    if (!slot || !PlayerTable) return 0;
    const sGROUND_ITEMS m = SingleItemList(*slot);
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (PlayerInGame(q) && Near(q, *slot, ITEM_BROADCAST_RANGE2) && wants(q))
            q.lpsmSock->Send(&m, m.head.size, 1);
    }
    return 1;
}

} // namespace

bool IsGroundItemShown(const GroundItemSlot& s, uint32_t now) {
    // Signed differences keep the comparison right when the tick count wraps. A slot that expires
    // at 100000 is shown at 89999 but no longer at 90000, and not yet at appearTime itself.
    return static_cast<int32_t>(now - s.appearTime) > 0 &&
           static_cast<int32_t>(s.expiryTime - GROUND_ITEM_HIDE_BEFORE_MS - now) > 0;
}

int SendGroundItemList(ServerArea* area, rsPLAYINFO* p) {
    if (!area || !p || !p->lpsmSock) return 0;
    sGROUND_ITEMS m = MakeGroundItems(LIST_KIND);
    const uint32_t now = GetTickCount();
    // Pass 1 takes the valuable slots and pass 0 the rest, both in slot order, so when the rows
    // run out it is ordinary items that are left out.
    for (int pass = 1; pass >= 0 && m.count < GROUND_ITEMS_ROW_MAX; --pass)
        for (int i = 0; i < AREA_GROUND_ITEMS && m.count < GROUND_ITEMS_ROW_MAX; ++i) {
            const GroundItemSlot& s = area->groundItems[i];
            if (!s.inUse || (s.valuable != 0) != (pass == 1) || !IsGroundItemShown(s, now) ||
                !Near(*p, s, GROUND_NOTICE_RANGE2))
                continue;
            AddGroundItemRow(&m, EntryOf(s));
        }
    if (m.count == 0) return 0;
    p->lpsmSock->Send(&m, m.head.size, 1);
    return 1;
}

int SendGroundItemListsOfArea(ServerArea* area) {
    if (!area || !PlayerTable) return 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        // A player last heard from 1500 ms ago or longer is passed over; distance is left to
        // SendGroundItemList.
        if (PlayerInGame(q) &&
            static_cast<int32_t>(dwServerTick - q.dwLastRecv) < static_cast<int32_t>(GROUND_ITEM_HEARD_MS))
            SendGroundItemList(area, &q);
    }
    return 1;
}

int SendGroundItemToPlayer(rsPLAYINFO* p, GroundItemSlot* slot) {
    if (!p || !p->lpsmSock || !slot) return 0;
    const sGROUND_ITEMS m = SingleItemList(*slot);
    p->lpsmSock->Send(&m, m.head.size, 1);
    return 1;
}

int BroadcastGroundItem(ServerArea* area, GroundItemSlot* slot) {
    if (!area) return 0;
    return BroadcastTo(slot, [](const rsPLAYINFO&) { return true; });
}

int BroadcastGroundItemToGroup(rsPLAYINFO* p, GroundItemSlot* slot) {
    if (!p || !p->pPartyLeader) return 0;
    const rsPLAYINFO* leader = p->pPartyLeader;
    // Membership is read from the player records, not from the leader's list, so the player who
    // was passed in gets the item too when near it.
    return BroadcastTo(slot,
                       [leader](const rsPLAYINFO& q) { return q.nPartyRole && q.pPartyLeader == leader; });
}
