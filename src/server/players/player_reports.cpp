// What a player's client reports of its own play: its death, which keeps the monsters off it until
// it revives, and its reach for an item on the ground, which the server hands over once.
#include "server/players/player_reports.h"

#include "gamedata/item_info.h"
#include "net/message_reader.h"
#include "protocol/item_delivery.h"
#include "server/core/player_info.h"
#include "server/log/server_logs.h"
#include "server/players/unit_streams.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/player_trade.h"
#include "server/world/server_world.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int REPORT_KIND = offsetof(sDEATH_REPORT, kind), REPORT_UNIT = offsetof(sDEATH_REPORT, unitId),
              REPORT_VALUE = offsetof(sDEATH_REPORT, value);
// A dead player does not walk: one seen this far (whole units) from where it fell has revived.
constexpr int64_t DEAD_STILL_RANGE = 64;
constexpr int DEATH_TEXT_SIZE = 64;

// Where each slot's player fell, while it lies there.
struct Death {
    int32_t serial;     // 0: none
    int32_t connection; // the connection's sequence: a new connection of the slot is alive
    int32_t field;
    int32_t x, z; // world units
};
Death Deaths[MAX_PLAYER_CAPACITY];

Death* DeathOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    return slot >= 0 && slot < MAX_PLAYER_CAPACITY ? &Deaths[slot] : nullptr;
}

int64_t Away2(int64_t x1, int64_t z1, int64_t x2, int64_t z2) {
    const int64_t dx = (x1 - x2) / 256, dz = (z1 - z2) / 256;
    return dx * dx + dz * dz;
}

} // namespace

int IsPlayerDeadForMonsters(const rsPLAYINFO* player) {
    const Death* d = DeathOf(player);
    if (!d || !d->serial) return 0;
    return d->serial == player->dwSerial && d->connection == player->nConnectionSeq &&
                   d->field == player->nField &&
                   Away2(d->x, d->z, player->x, player->z) <= DEAD_STILL_RANGE * DEAD_STILL_RANGE
               ? 1
               : 0;
}

void ClearPlayerDeaths() {
    std::memset(Deaths, 0, sizeof Deaths);
}

int TakeDeathReport(rsPLAYINFO* player, const MessageReader& m) {
    Death* d = DeathOf(player);
    if (!d) return 0;
    switch (m.Int32(REPORT_KIND)) {
    case DEATH_REPORT_DIED: {
        *d = {player->dwSerial, player->nConnectionSeq, player->nField, player->x, player->z};
        // The dead trade nothing: both clients hear the cancel now, not at the trade's next step.
        EndTradeOf(player);
        // The unit named is the killer's; its code or cause follows.
        char text[DEATH_TEXT_SIZE];
        std::snprintf(text, sizeof text, "killed by unit %d (%d)", m.Int32(REPORT_UNIT),
                      m.Int32(REPORT_VALUE));
        const sDEATH_PENALTY penalty = {DEATH_KIND_DEATH, 0};
        WriteDeathLog(player, &penalty, text);
        return 1;
    }
    case DEATH_REPORT_REVIVED: {
        // The reviving unit is the player's own.
        if (m.Int32(REPORT_UNIT) != player->dwSerial) return 0;
        *d = {};
        const sDEATH_PENALTY penalty = {DEATH_KIND_RESURRECTION, m.Int32(REPORT_VALUE)};
        WriteDeathLog(player, &penalty, nullptr);
        return 1;
    }
    default:
        return 1; // the data link's copy of a death already heard
    }
}

int PickUpGroundItem(rsPLAYINFO* player, int x, int y, int z, int32_t id) {
    if (!player) return 0;
    // By a border the client shows the items of both fields it has loaded, and a kill there may
    // lay its drop in the field the player has just stepped out of.
    ServerArea* area = AreaOfField(player->nField);
    GroundItemSlot* slot = FindGroundItemAt(area, x >> 8, y >> 8, z >> 8);
    if (!slot) {
        area = AreaOfField(OtherLoadedField(player));
        slot = FindGroundItemAt(area, x >> 8, y >> 8, z >> 8);
    }
    if (!slot || slot->holder.item.specClass != id) return 0;
    const int64_t dx = static_cast<int64_t>(player->x >> 8) - slot->x;
    const int64_t dz = static_cast<int64_t>(player->z >> 8) - slot->z;
    if (dx * dx + dz * dz > static_cast<int64_t>(PICK_UP_REACH) * PICK_UP_REACH) return 0;
    // Off the ground before anything is handed over, so a second request finds nothing.
    sITEMINFO item = slot->holder.item;
    RemoveGroundItem(area, slot);
    // A dropped item carries the stamp of a given one: it becomes the player's with its identity.
    TrackGivenItem(player, &item);
    if (item.code == ITEM_CODE_GOLD) return GiveGold(player, item.reserved204);
    SendItemToPlayer(player, &item);
    return 1;
}

int TakePickUpRequest(rsPLAYINFO* player, const MessageReader& m) {
    sPICK_UP_REQUEST request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    PickUpGroundItem(player, request.x, request.y, request.z, request.id);
    return 1;
}
