// The castle's non-player characters: the castle keeper opens the castle menu to the owner clan,
// the herald of the castle opens the clan notice board, the donation box opens the amount box of a
// contribution to the server fund. Their data says which: the castle value 1 keeper, 2 notice board;
// the donation box key.
#include "gamedata/character_files.h"
#include "net/connection_table.h"
#include "protocol/castle_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/window_signals.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/castle_siege.h"
#include "server/rules/npc_talk.h"
#include "server/world/server_world.h"
#include "units/unit.h"

namespace {

// The castle value of an NPC's data.
constexpr int32_t CASTLE_NPC_KEEPER = 1;
constexpr int32_t CASTLE_NPC_NOTICE_BOARD = 2;
// The window signal's kind that opens the clan notice board.
constexpr int32_t NOTICE_BOARD_KIND = 5;

int SendWindowOpening(rsPLAYINFO* player, const void* message, int size) {
    return player->lpsmSock ? player->lpsmSock->Send(message, size, 1) : 0;
}

int IsCastleNpc(const smUNIT* npc) {
    const int32_t v = npc->monsterInfo.services.castleBlessing;
    return v == CASTLE_NPC_KEEPER || v == CASTLE_NPC_NOTICE_BOARD;
}

// The keeper shows the owner clan (and an administrator) the stored settings, which open its
// castle menu; anyone else hears only the keeper's words.
int TalkCastleNpc(rsPLAYINFO* player, smUNIT* npc) {
    if (npc->monsterInfo.services.castleBlessing == CASTLE_NPC_NOTICE_BOARD) {
        const sWINDOW_SIGNAL m = MakeWindowSignal(MSG_EVENT_END, NOTICE_BOARD_KIND);
        return SendWindowOpening(player, &m, sizeof m);
    }
    return SendCastleSettingsToPlayer(player, CASTLE_SETTINGS_MENU);
}

int IsDonationBox(const smUNIT* npc) {
    return npc->monsterInfo.services.donationBox != 0;
}

int OpenDonationBox(rsPLAYINFO* player, smUNIT*) {
    const sAMOUNT_BOX_SIGNAL m = MakeAmountBoxSignal();
    return SendWindowOpening(player, &m, sizeof m);
}

} // namespace

const sNPC_ROLE NpcCastleRole = {"castle keeper", IsCastleNpc, TalkCastleNpc};
const sNPC_ROLE NpcDonationRole = {"donation box", IsDonationBox, OpenDonationBox};

int CastleKeeperOnServer() {
    for (int i = 0; ServerUnits && i < SERVER_UNIT_COUNT; ++i) {
        const smUNIT& u = ServerUnits[i];
        if (u.inUse && u.smCharInfo.kind == UNIT_KIND_NPC &&
            u.monsterInfo.services.castleBlessing == CASTLE_NPC_KEEPER)
            return 1;
    }
    return 0;
}

int CastleCopyDueInField(int field) {
    if (field == CASTLE_SIEGE_FIELD || CastleSiege.state != SIEGE_IDLE || !ServerUnits) return 0;
    const ServerArea* area = AreaOfField(field);
    if (!area) return 0;
    // NPCs stand in no area list: a pass over the units (a few microseconds) finds the keeper.
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        const smUNIT& u = ServerUnits[i];
        if (u.inUse && u.serverArea == area && u.smCharInfo.kind == UNIT_KIND_NPC &&
            u.monsterInfo.services.castleBlessing == CASTLE_NPC_KEEPER)
            return 1;
    }
    return 0;
}
