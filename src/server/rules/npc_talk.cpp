#include "server/rules/npc_talk.h"

#include "gamedata/character_files.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "protocol/chat_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/player_reports.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include <algorithm>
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

// Where each NPC is in his talk lines, by his unit's slot: the serial the turn belongs to (a slot
// taken by another unit starts again from the first line) and the line he says next.
struct LineTurn {
    uint32_t serial;
    int next;
};
LineTurn LineTurns[SERVER_UNIT_COUNT];

// The NPC's next talk line, in turn: every player who talks to him hears the line after the one
// said last, so a player who talks again hears something new rather than the same line by
// chance. A line the text pool could not keep is passed over; none when he has no line.
const char* NextTalkLine(const smUNIT* npc) {
    const sMONSTER_INFO& info = npc->monsterInfo;
    const int count = std::clamp(info.chatCount, 0, MONSTER_CHAT_LINES);
    if (count == 0) return nullptr;
    const ptrdiff_t slot = ServerUnits ? npc - ServerUnits : -1;
    LineTurn* turn = slot >= 0 && slot < SERVER_UNIT_COUNT ? &LineTurns[slot] : nullptr;
    if (turn && turn->serial != npc->serverId) *turn = {npc->serverId, 0};
    const int first = turn && turn->next >= 0 ? turn->next % count : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        const char* line = GetPooledText(info.chat[i]);
        if (!line || !line[0]) continue;
        if (turn) turn->next = (i + 1) % count;
        return line;
    }
    return nullptr;
}

// The NPC's talk line to the player alone, as the NPC's speech: his client makes it the speech of
// the NPC and of the portrait that shows him, and plays the voice the line names where it has one
// (a client that does not see the NPC puts it in the chat log as speech).
void SayTalkLine(rsPLAYINFO* player, const smUNIT* npc) {
    const char* line = NextTalkLine(npc);
    if (!line || !player->lpsmSock) return;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size =
        MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_SPEECH, static_cast<int32_t>(npc->serverId), line);
    if (size) player->lpsmSock->Send(m, size, 1);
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
    SayTalkLine(player, npc);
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
    std::memset(LineTurns, 0, sizeof LineTurns);
}
