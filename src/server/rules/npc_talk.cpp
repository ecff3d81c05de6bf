#include "server/rules/npc_talk.h"

#include "gamedata/unit_info.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/player_reports.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include <cstring>

namespace {

// Every role a talk can answer with. A new role: define its entry in the file of its rules, declare
// it in npc_talk.h, and list it here.
const sNPC_ROLE* const NpcRoles[] = {
    &NpcShopRole,  &NpcWareHouseRole, &NpcSocketRole,   &NpcCompoundRole,    &NpcTrainerRole,
    &NpcMixRole,   &NpcAgingRole,     &NpcSmeltingRole, &NpcManufactureRole, &NpcItemResetRole,
    &NpcEventRole, &NpcCastleRole,    &NpcDonationRole, &NpcClanRole,        &NpcTravelRole,
};
constexpr int NPC_ROLE_COUNT = static_cast<int>(sizeof NpcRoles / sizeof NpcRoles[0]);

// The NPC each player slot talked to last, with the connection that talked.
struct TalkEntry {
    int32_t npcSerial;
    int32_t connection;
    int32_t playerSerial;
};
TalkEntry Talks[MAX_PLAYER_CAPACITY];

TalkEntry* TalkOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    return slot >= 0 && slot < MAX_PLAYER_CAPACITY ? &Talks[slot] : nullptr;
}

} // namespace

const sNPC_ROLE* const* GetNpcRoles(int* count) {
    if (count) *count = NPC_ROLE_COUNT;
    return NpcRoles;
}

smUNIT* FindNpcBySerial(int32_t serial) {
    if (serial == 0 || !ServerUnits) return nullptr;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (u.inUse && u.smCharInfo.kind == UNIT_KIND_NPC && static_cast<int32_t>(u.serverId) == serial)
            return &u;
    }
    return nullptr;
}

int CanTalkToNpc(const rsPLAYINFO* player, const smUNIT* npc) {
    if (!player || !npc || !npc->inUse || !player->bInGame || !player->dwSerial) return 0;
    if (!AreaTable || player->nField < 0 || player->nField >= SERVER_AREA_COUNT ||
        npc->serverArea != &AreaTable[player->nField])
        return 0;
    if (IsPlayerDeadForMonsters(player)) return 0;
    const int64_t dx = (npc->pX >> 8) - (player->x >> 8), dz = (npc->pZ >> 8) - (player->z >> 8);
    const int64_t dy = (npc->pY >> 8) - (player->y >> 8);
    return dy >= -NPC_TALK_HEIGHT && dy <= NPC_TALK_HEIGHT &&
                   dx * dx + dz * dz <= int64_t{NPC_TALK_REACH} * NPC_TALK_REACH
               ? 1
               : 0;
}

int TalkToNpc(rsPLAYINFO* player, smUNIT* npc) {
    if (!CanTalkToNpc(player, npc)) return 0;
    if (TalkEntry* talk = TalkOf(player))
        *talk = {static_cast<int32_t>(npc->serverId), player->nConnectionSeq, player->dwSerial};
    int answered = 0;
    for (const sNPC_ROLE* role : NpcRoles)
        if (role->offers(npc) && role->talk(player, npc)) ++answered;
    return answered;
}

smUNIT* GetLastTalkedNpc(const rsPLAYINFO* player) {
    const TalkEntry* talk = TalkOf(player);
    if (!talk || !talk->npcSerial || talk->connection != player->nConnectionSeq ||
        talk->playerSerial != player->dwSerial)
        return nullptr;
    return FindNpcBySerial(talk->npcSerial);
}

smUNIT* GetTalkingNpc(const rsPLAYINFO* player) {
    smUNIT* npc = GetLastTalkedNpc(player);
    return CanTalkToNpc(player, npc) ? npc : nullptr;
}

void ForgetNpcTalks() {
    std::memset(Talks, 0, sizeof Talks);
}
