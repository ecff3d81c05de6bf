// The roles of the NPCs that open a window of the client's own on a talk: the warehouse keeper, the
// socket and rune stone craftsmen, the rune stone compound and the clan keeper. What the window then asks for
// is served by the rows of its own messages.
#include "gamedata/character_files.h"
#include "server/core/player_info.h"
#include "server/players/server_messages.h"
#include "server/rules/item_processing.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"

namespace {

constexpr int SOCKET_WINDOW = 14;
constexpr int RUNE_STONE_WINDOW = 15;
constexpr int COMPOUND_WINDOW = 17;

int KeepsWareHouse(const smUNIT* npc) {
    return npc->monsterInfo.services.itemStorage != 0;
}
// The client answers the window signal by asking for its warehouse on its Data link.
int OpenWareHouse(rsPLAYINFO* player, smUNIT*) {
    return SendOpenWindowData(player->lpsmSock);
}

int WorksSockets(const smUNIT* npc) {
    const int kind = npc->monsterInfo.services.socketKind;
    return kind == SOCKET_WINDOW || kind == RUNE_STONE_WINDOW;
}
// The window shows the fee as free on the two words the server sends with it (+8 the socket
// window's, +16 the rune-stone window's).
int OpenSocketWindow(rsPLAYINFO* player, smUNIT* npc) {
    // Mend: the words are the flags the server charges by; the settings of the plain window signal
    // could tell the client a free window where the server took the fee, or the other way round,
    // and the client's gold then parted from the server's.
    return SendOpenWindowWith(player->lpsmSock, npc->monsterInfo.services.socketKind,
                              ItemProcessSettings.freeSocket14, ItemProcessSettings.freeSocket15);
}

int CompoundsRuneStones(const smUNIT* npc) {
    return npc->monsterInfo.services.crystalKind == COMPOUND_WINDOW;
}
int OpenCompoundWindow(rsPLAYINFO* player, smUNIT*) {
    return SendEventWindowSignal(player->lpsmSock, COMPOUND_WINDOW);
}

// The clan menu then asks the clan web service what the player's clan is.
int KeepsClans(const smUNIT* npc) {
    return npc->monsterInfo.services.clanFunction != 0;
}
int OpenClanMenu(rsPLAYINFO* player, smUNIT*) {
    return SendClanMenu(player->lpsmSock);
}

} // namespace

const sNPC_ROLE NpcWareHouseRole = {"warehouse keeper", KeepsWareHouse, OpenWareHouse};
const sNPC_ROLE NpcSocketRole = {"socket craftsman", WorksSockets, OpenSocketWindow};
const sNPC_ROLE NpcCompoundRole = {"rune stone compound", CompoundsRuneStones, OpenCompoundWindow};
const sNPC_ROLE NpcClanRole = {"clan keeper", KeepsClans, OpenClanMenu};
