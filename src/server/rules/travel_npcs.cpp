// The NPCs that sell travel: a talk opens the client's travel box of the NPC's teleport value (1 the
// travel master's destinations, 2 the castle's teleport, 3 the tower's). The travel itself is the
// client's, paid from its own gold through its confirm box.
#include "gamedata/character_files.h"
#include "net/connection_table.h"
#include "protocol/npc_services.h"
#include "server/core/player_info.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"

namespace {

// The help kind of the event talk that opens the box of a teleport value; 0 for a value that names
// no box.
int32_t TravelHelpKind(int32_t teleport) {
    switch (teleport) {
    case 1:
        return NPC_HELP_TRAVEL_MASTER;
    case 2:
        return NPC_HELP_CASTLE_TELEPORT;
    case 3:
        return NPC_HELP_TOWER;
    default:
        return 0;
    }
}

int SellsTravel(const smUNIT* npc) {
    return TravelHelpKind(npc->monsterInfo.services.teleport) != 0;
}

int OpenTravelBox(rsPLAYINFO* player, smUNIT* npc) {
    if (!player->lpsmSock) return 0;
    const sNPC_EVENT_TALK m =
        MakeNpcEventTalk(TravelHelpKind(npc->monsterInfo.services.teleport), NPC_TALK_NONE);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

} // namespace

const sNPC_ROLE NpcTravelRole = {"travel seller", SellsTravel, OpenTravelBox};
