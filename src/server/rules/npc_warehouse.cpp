#include "server/rules/npc_warehouse.h"

#include "net/message_reader.h"
#include "protocol/warehouse_notes.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/rules/item_lists.h"

#include <cstring>

namespace {

// A client decides how often it sends these: at most this many lines a second reach the log.
constexpr int LINES_PER_SECOND = 32;
DWORD LineSecond = 0;
int LinesThisSecond = 0;

bool LineAllowed() {
    const DWORD second = dwServerTick / 1000;
    if (second != LineSecond) {
        LineSecond = second;
        LinesThisSecond = 0;
    }
    return LinesThisSecond++ < LINES_PER_SECOND;
}

bool WareHouseSent(const rsPLAYINFO* player) {
    return player->StoreState.bWareHouseSent != 0;
}

bool InWareHouse(const rsPLAYINFO* player, const sWAREHOUSE_ITEM_NOTE& note) {
    const rsITEM_KEY* list = player->ItemTrack + PLAYER_TRACKED_ITEMS;
    for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i)
        if (list[i].code != 0 && static_cast<uint32_t>(list[i].code) == note.itemCode &&
            list[i].key1 == note.serial && list[i].key2 == note.checksum)
            return true;
    return false;
}

} // namespace

int IsWareHouseOpen(const rsPLAYINFO* player) {
    return player && player->StoreState.bWareHouseOpen ? 1 : 0;
}

int NoteWareHouseState(rsPLAYINFO* player, const sWAREHOUSE_STATE& state) {
    if (!player || (state.open != 0 && state.open != 1)) return 0;
    if (state.open == 1 && !WareHouseSent(player)) return 0;
    return LineAllowed() ? WriteWareHouseOpenLog(player, state.open) : 0;
}

int NoteWareHouseGold(rsPLAYINFO* player, const sWAREHOUSE_GOLD& gold) {
    if (!player || !WareHouseSent(player) || gold.amount <= 0 || (gold.deposit != 0 && gold.deposit != 1))
        return 0;
    return LineAllowed() ? WriteWareHouseMoneyLog(player, gold.deposit, gold.amount) : 0;
}

int NoteWareHouseItem(rsPLAYINFO* player, const sWAREHOUSE_ITEM_NOTE& note) {
    if (!player || !WareHouseSent(player)) return 0;
    const bool put = note.head.code == MSG_WAREHOUSE_PUT_LOG;
    // The item as the server holds it: carried before it went in, kept before it came out (the
    // window moves items locally; the server's lists move when the warehouse comes back).
    const int carried = FindCarriedItem(player, note.itemCode, note.serial, note.checksum);
    if (put ? carried == -1 : !InWareHouse(player, note)) return 0;
    // The name is the client's text: within its field, and no control byte starts a line of its own.
    char name[sizeof note.name];
    std::memcpy(name, note.name, sizeof name);
    name[sizeof name - 1] = '\0';
    for (char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    if (!LineAllowed()) return 0;
    return WriteWareHouseItemLog(player, put ? 1 : 0, note.playerGold, note.wareHouseGold, note.page, name,
                                 note.serial, note.checksum);
}

int TakeWareHouseState(rsPLAYINFO* player, const MessageReader& m) {
    sWAREHOUSE_STATE state;
    if (!ReadMessage(m.data(), m.size(), &state)) return 0;
    // The window closed: trades may be asked again, whether or not the log takes its line.
    if (state.open == 0) player->StoreState.bWareHouseOpen = 0;
    NoteWareHouseState(player, state);
    return 1;
}

int TakeWareHouseGold(rsPLAYINFO* player, const MessageReader& m) {
    sWAREHOUSE_GOLD gold;
    if (!ReadMessage(m.data(), m.size(), &gold)) return 0;
    NoteWareHouseGold(player, gold);
    return 1;
}

int TakeWareHouseItemNote(rsPLAYINFO* player, const MessageReader& m) {
    sWAREHOUSE_ITEM_NOTE note;
    if (!ReadMessage(m.data(), m.size(), &note)) return 0;
    NoteWareHouseItem(player, note);
    return 1;
}
