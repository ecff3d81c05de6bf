// The ground-item views. The table of ground items, and when items come and go, belong to the
// areas; this is only what each player is shown of them.
#include "server/players/ground_items.h"

#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char GroundItemSealedText[] = "Sealed item";

namespace {

constexpr int ENTRY_TEXT = 24;
constexpr int ENTRY_TEXT_SIZE = 64;
constexpr int ENTRY_VALUE = 92;
constexpr int LIST_KIND = 1;
constexpr int64_t GROUND_ITEM_RANGE2 = 0x48000;
constexpr uint32_t POTION_FAMILY = 0x04;

// The horizontal distance test between a player (world units) and a slot (whole units).
bool Near(const rsPLAYINFO& p, const GroundItemSlot& s, int64_t limit) {
    const int64_t dx = static_cast<int64_t>(p.x) / 256 - s.x;
    const int64_t dz = static_cast<int64_t>(p.z) / 256 - s.z;
    if (std::llabs(dx) >= GROUND_NOTICE_AXIS || std::llabs(dz) >= GROUND_NOTICE_AXIS) return false;
    return dx * dx + dz * dz < limit;
}

void FillEntry(uint8_t* e, const GroundItemSlot& s) {
    std::memset(e, 0, GROUND_ITEM_ENTRY_SIZE);
    const sITEMINFO& item = s.holder.item;
    uint32_t code = item.code;
    const uint32_t kind = code >> 16;
    char text[ENTRY_TEXT_SIZE];
    if ((kind == 0x0806 || kind == 0x0807) && item.count < 2) {
        code = GROUND_ITEM_SEALED_CODE;
        std::snprintf(text, sizeof text, "%s", GroundItemSealedText);
    } else if ((code >> 24) == POTION_FAMILY && item.count >= 2) {
        std::snprintf(text, sizeof text, "%.32sx%d", item.name, item.count);
    } else {
        std::snprintf(text, sizeof text, "%.32s", item.name);
    }
    const int32_t words[6] = {s.inUse, 0, static_cast<int32_t>(code), s.x * 256, s.y * 256, s.z * 256};
    std::memcpy(e, words, sizeof words);
    std::memcpy(e + ENTRY_TEXT, text, std::strlen(text) + 1);
    std::memcpy(e + ENTRY_VALUE, &item.specClass, 4);
}

void PutHeader(uint8_t* m, int count) {
    const int32_t head[4] = {16 + GROUND_ITEM_ENTRY_SIZE * count, static_cast<int32_t>(MSG_GROUND_ITEM_LIST),
                             LIST_KIND, count};
    std::memcpy(m, head, sizeof head);
}

bool PlayerInGame(const rsPLAYINFO& q) {
    return q.lpsmSock && q.bInGame && q.dwSerial;
}

template <class Wants> int BroadcastTo(GroundItemSlot* slot, Wants wants) {
    if (!slot || !PlayerTable) return 0;
    uint8_t m[GROUND_ITEM_SINGLE_SIZE];
    PutHeader(m, 1);
    FillEntry(m + 16, *slot);
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (PlayerInGame(q) && Near(q, *slot, GROUND_ITEM_RANGE2) && wants(q))
            q.lpsmSock->Send(m, GROUND_ITEM_SINGLE_SIZE, 1);
    }
    return 1;
}

} // namespace

bool IsGroundItemShown(const GroundItemSlot& s, uint32_t now) {
    return static_cast<int32_t>(now - s.appearTime) > 0 &&
           static_cast<int32_t>(s.expiryTime - GROUND_ITEM_HIDE_BEFORE_MS - now) > 0;
}

int SendGroundItemList(ServerArea* area, rsPLAYINFO* p) {
    if (!area || !p || !p->lpsmSock) return 0;
    uint8_t m[16 + GROUND_ITEM_ENTRY_SIZE * GROUND_ITEM_LIST_MAX];
    int n = 0;
    const uint32_t now = GetTickCount();
    for (int pass = 1; pass >= 0 && n < GROUND_ITEM_LIST_MAX; --pass)
        for (int i = 0; i < AREA_GROUND_ITEMS && n < GROUND_ITEM_LIST_MAX; ++i) {
            const GroundItemSlot& s = area->groundItems[i];
            if (!s.inUse || (s.valuable != 0) != (pass == 1) || !IsGroundItemShown(s, now) ||
                !Near(*p, s, GROUND_NOTICE_RANGE2))
                continue;
            FillEntry(m + 16 + GROUND_ITEM_ENTRY_SIZE * n++, s);
        }
    if (n == 0) return 0;
    PutHeader(m, n);
    p->lpsmSock->Send(m, 16 + GROUND_ITEM_ENTRY_SIZE * n, 1);
    return 1;
}

int SendGroundItemListsOfArea(ServerArea* area) {
    if (!area || !PlayerTable) return 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (PlayerInGame(q) &&
            static_cast<int32_t>(dwServerTick - q.dwLastRecv) < static_cast<int32_t>(GROUND_ITEM_HEARD_MS))
            SendGroundItemList(area, &q);
    }
    return 1;
}

int SendGroundItemToPlayer(rsPLAYINFO* p, GroundItemSlot* slot) {
    if (!p || !p->lpsmSock || !slot) return 0;
    uint8_t m[GROUND_ITEM_SINGLE_SIZE];
    PutHeader(m, 1);
    FillEntry(m + 16, *slot);
    p->lpsmSock->Send(m, GROUND_ITEM_SINGLE_SIZE, 1);
    return 1;
}

int BroadcastGroundItem(ServerArea* area, GroundItemSlot* slot) {
    if (!area) return 0;
    return BroadcastTo(slot, [](const rsPLAYINFO&) { return true; });
}

int BroadcastGroundItemToGroup(rsPLAYINFO* p, GroundItemSlot* slot) {
    if (!p || !p->pPartyLeader) return 0;
    const rsPLAYINFO* leader = p->pPartyLeader;
    return BroadcastTo(slot,
                       [leader](const rsPLAYINFO& q) { return q.nPartyRole && q.pPartyLeader == leader; });
}
