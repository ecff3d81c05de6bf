// The player table: its storage, attaching a connection when it comes up, the record work when it
// goes, and the lookups of players and server units.
#include "server/core/player_table.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "net/connection_hooks.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/server_mode.h"
#include "server/accounts/login_messages.h"
#include "server/core/admission.h"
#include "server/core/link_drops.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/chat_lines.h"
#include "server/players/clan_invitations.h"
#include "server/players/party.h"
#include "server/players/personal_shops.h"
#include "server/players/player_messages.h"
#include "server/record/record_store.h"
#include "server/rules/given_items.h"
#include "server/rules/player_trade.h"
#include "server/record/warehouse_file.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/server_hooks.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Ties connections to player records for as long as they last. The socket layer calls in through
// hooks set at program start: a new connection goes to admission for a slot, and a closing one
// either leaves its player held for a link check or has his slot released. The release saves the
// cached record, takes the player out of party, trade and shop, and then frees what the slot owns.
// Both paths run under the server update lock. The lookups scan the fixed tables and return null
// when nothing matches.
rsPLAYINFO* PlayerTable = nullptr;
int PlayerCapacity = DEFAULT_PLAYER_CAPACITY;
int32_t* ConnectionAddressBuffer = nullptr;
LeaveDiagnostics LastLeave;

namespace {

constexpr int RECORD_WRITE_TRIES = 6;
// One less than the 32 bytes of szName, which leaves room for the terminator.
constexpr int RECORD_NAME_LIMIT = 31;

// Per slot, the sequences seen of every other slot: PlayerCapacity x PlayerCapacity words.
int32_t* SeenSeqBlock = nullptr;
int SeenSeqCapacity = 0;
int AddressBufferSlots = 0;

// The size is the record's first four bytes, copied so that the buffer needs no alignment.
// SaveCachedRecord takes 0 or less as nothing to save.
int32_t RecordSize(const uint8_t* buffer) {
    int32_t size;
    std::memcpy(&size, buffer, sizeof size);
    return size;
}

void SetRecordSize(uint8_t* buffer, int32_t size) {
    std::memcpy(buffer, &size, sizeof size);
}

} // namespace

// Takes multiples of 64 from 64 to 4096: 128 is taken, 100 is not. Once the table exists its size
// is fixed, and just the present value gives 1.
int SetPlayerCapacity(int capacity) {
    if (capacity < DEFAULT_PLAYER_CAPACITY || capacity > MAX_PLAYER_CAPACITY ||
        capacity % PLAYER_BLOCK_SIZE != 0)
        return 0;
    if (PlayerTable) return capacity == PlayerCapacity ? 1 : 0;
    PlayerCapacity = capacity;
    return 1;
}

// One zeroed block, made on first use, holds a row per slot: with 64 slots, the row of slot 2
// starts at word 128. A changed capacity replaces the block, so pointers from earlier calls must
// not be kept. Null for a slot out of range or without memory.
int32_t* SeenSeq(int slot) {
    if (slot < 0 || slot >= PlayerCapacity) return nullptr;
    if (!SeenSeqBlock || SeenSeqCapacity != PlayerCapacity) {
        free(SeenSeqBlock);
        SeenSeqCapacity = PlayerCapacity;
        SeenSeqBlock = static_cast<int32_t*>(calloc(
            static_cast<size_t>(PlayerCapacity) * static_cast<size_t>(PlayerCapacity), sizeof(int32_t)));
        if (!SeenSeqBlock) return nullptr;
    }
    return SeenSeqBlock + static_cast<size_t>(slot) * static_cast<size_t>(PlayerCapacity);
}

void FreeSeenSeq() {
    free(SeenSeqBlock);
    SeenSeqBlock = nullptr;
    SeenSeqCapacity = 0;
}

int PlayerSlotOf(const rsPLAYINFO* player) {
    if (!player || !PlayerTable || player < PlayerTable || player >= PlayerTable + PlayerCapacity) return -1;
    return static_cast<int>(player - PlayerTable);
}

int OnPlayerConnected(smCONNECTION* connection) {
    // Without the player table (the server has not started, or has shut down) the socket layer
    // serves its connections on its own.
    if (!connection || !PlayerTable) return 1;
    EnterServerUpdate();
    // This counts connections, not admitted players: one that is turned away or belongs to a
    // server link is counted too, and its close takes it off again.
    ++nOnlinePlayers;
    if (!AdmitPlayerConnection(connection) && AtomicGet(connection->sock) != 0 && !connection->lpPlayInfo) {
        // Every slot is taken: the client is told the server is busy rather than left hanging.
        TurnAwayConnection(connection, nOnlinePlayers);
    }
    LeaveServerUpdate();
    return 1;
}

// The caller must make sure a record buffer exists. The result is the number of tries, not
// success: 6 may be a last try that worked or one that failed. 0 means the record names another
// character.
int SavePlayerRecord(rsPLAYINFO* p, int merge) {
    uint8_t* record = p->lpRecordDataBuff;
    char name[RECORD_NAME_LIMIT + 1];
    std::memcpy(name, record + offsetof(sCHAR_RECORD, info.szName), RECORD_NAME_LIMIT);
    name[RECORD_NAME_LIMIT] = '\0';
    // The file is written under the player's name, so a buffer holding another character would
    // replace this one's record.
    if (strcasecmp(name, p->szName) != 0) {
        Logger::Instance()->Log(
            LOG_GAME, "server: the cached record of ID( %s ) names another character; not saved", p->szID);
        return 0;
    }
    if (merge) {
        rsMergeDropList(p);
        rsCheckRecordItems(p, record);
    }
    int tries = 0;
    bool written = false;
    while (!written && tries < RECORD_WRITE_TRIES) {
        ++tries;
        written = rsWriteRecordFile(p, p->szName, record) == 1;
    }
    if (!written)
        Logger::Instance()->Log(LOG_ERROR, "server: the record of ID( %s ) Name( %s ) could not be written",
                                p->szID, p->szName);
    // Size 0 marks the buffer as done with, whether or not the write went through, so
    // SaveCachedRecord does not take it again.
    SetRecordSize(record, 0);
    return tries;
}

// 1 says that a cached record was handed to the save, not that the file was written. 0 sends
// ReleasePlayerSlot to ReloadRecordOnLeave instead.
int SaveCachedRecord(rsPLAYINFO* p) {
    if (!p->lpRecordDataBuff || !p->szID[0] || !p->szName[0] || RecordSize(p->lpRecordDataBuff) <= 0)
        return 0;
    SavePlayerRecord(p, ServerSettings.itemAccounting);
    return 1;
}

namespace {
// The names are copied at the first step and the progress at each later one, so a leave that stops
// midway shows whose it was and how far it came.
void NoteLeave(const rsPLAYINFO* p, int progress) {
    if (!ServerSettings.saveDiagnostics) return;
    if (progress == LEAVE_STARTED) {
        memcpy(LastLeave.id, p->szID, sizeof LastLeave.id);
        memcpy(LastLeave.name, p->szName, sizeof LastLeave.name);
        LastLeave.id[sizeof LastLeave.id - 1] = LastLeave.name[sizeof LastLeave.name - 1] = '\0';
    }
    LastLeave.progress = progress;
}
} // namespace

// The connection stays set until the party, trade and shop steps are done, so FindPlayerBySerial
// still finds a connected player during them. A player held for his link comes here without a
// connection.
void ReleasePlayerSlot(rsPLAYINFO* p) {
    NoteLeave(p, LEAVE_STARTED);
    // A player's coming is logged; so is his going.
    if (p->szID[0] && p->nLinkKind == LINK_KIND_CLIENT) {
        if (p->szName[0])
            Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) left", PlayerSlotOf(p),
                                    p->szID, p->szName);
        else
            Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) left", PlayerSlotOf(p), p->szID);
    }
    ForgetPendingLogin(p);
    ForgetSessionKey(p);
    if (!SaveCachedRecord(p)) ReloadRecordOnLeave(p);
    NoteLeave(p, LEAVE_RECORD_DONE);
    LeaveParty(p);
    ForgetWhispersOf(p);
    EndTradeOf(p);
    ForgetShopOf(p);
    ForgetClanInvitationsOf(p);
    ReportPlayerOnLeave(p);
    NoteLeave(p, LEAVE_PARTY_DONE);
    // Both directions are cut, so that a later close of this connection cannot reach the slot's
    // next player.
    if (p->lpsmSock) p->lpsmSock->lpPlayInfo = nullptr;
    p->lpsmSock = nullptr;
    if (p->pBackRef) {
        *p->pBackRef = 0;
        p->pBackRef = nullptr;
    }
    // Freed pointers are set to null, so a second release of the slot does not free them twice.
    free(p->TransRecordData);
    p->TransRecordData = nullptr;
    rsFreeWareHouse(p);
    ForgetGivenBlocks(p);
    // The gifts not claimed yet go back to the account's gift file before the list goes.
    if (p->pGiftList) rsSaveGiftList(p);
    free(p->pGiftList);
    p->pGiftList = nullptr;
    NoteLeave(p, LEAVE_SLOT_FREED);
}

// Must run while the socket field is still set: a zero socket is taken as a close already dealt
// with, which keeps the online count from dropping twice.
int OnPlayerDisconnected(smCONNECTION* connection) {
    if (!connection || AtomicGet(connection->sock) == 0 || !PlayerTable) return 1;
    EnterCriticalSection(&csServerUpdate);
    --nOnlinePlayers;
    rsPLAYINFO* p = connection->lpPlayInfo;
    if (p && PlayerSlotOf(p) >= 0 && p->lpsmSock == connection && HoldDroppedPlayer(p, connection)) {
        // Held for his client's link check: his slot stays his.
    } else if (p && PlayerSlotOf(p) >= 0 && p->lpsmSock == connection) {
        // Read before the release, whose steps work on the record. The trusted list is rebuilt
        // after it, when the record has no connection and is therefore skipped.
        const int linkKind = p->nLinkKind;
        ReleasePlayerSlot(p);
        if (linkKind != LINK_KIND_CLIENT) {
            ClearLinkedConnection(connection);
            if (linkKind == LINK_KIND_TRUSTED) RebuildTrustedLinks();
        }
        NoteLeave(p, LEAVE_DONE);
    }
    connection->lpPlayInfo = nullptr;
    LeaveCriticalSection(&csServerUpdate);
    return 1;
}

// 0 is the serial of records not in the game, so it is refused rather than matched to one of them.
// A player waiting for his link has no connection and is not found.
rsPLAYINFO* FindPlayerBySerial(int32_t serial) {
    if (serial == 0 || !PlayerTable) return nullptr;
    for (int i = 0; i < PlayerCapacity; ++i)
        if (PlayerTable[i].lpsmSock && PlayerTable[i].dwSerial == serial) return &PlayerTable[i];
    return nullptr;
}

smUNIT* FindServerUnitBySerial(int32_t serial) {
    if (!ServerUnits) return nullptr;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (ServerUnits[i].inUse && static_cast<int32_t>(ServerUnits[i].serverId) == serial)
            return &ServerUnits[i];
    return nullptr;
}

// Searches just the area's own list, whose entries may be null; an area without a stage gives
// null.
smUNIT* FindAreaUnitBySerial(int32_t serial, int area) {
    if (serial == 0 || area < 0 || area >= SERVER_AREA_COUNT || !AreaTable || !AreaTable[area].stage)
        return nullptr;
    for (smUNIT* u : AreaTable[area].monsters)
        if (u && static_cast<int32_t>(u->serverId) == serial) return u;
    return nullptr;
}

// The unit is not marked as taken: until the caller sets inUse, another call returns the same one.
smUNIT* FindFreeServerUnit() {
    if (!ServerUnits) return nullptr;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (!ServerUnits[i].inUse) return &ServerUnits[i];
    return nullptr;
}

namespace {

// The socket layer and the shared unit code reach the players through these in the server.
struct PlayerTableRegistrar {
    // A static object's constructor sets the hooks, so no start-up call is needed. Connections
    // that come before the player table exists pass through the handlers untouched.
    PlayerTableRegistrar() {
        ConnectionServerHooks.closed = OnPlayerDisconnected;
        ConnectionServerHooks.attached = OnPlayerConnected;
        ServerUnitNearPoint = FindUnitNearPoint;
    }
} ThePlayerTableRegistrar;

} // namespace

// Searches the area of pCurrentUnit, leaving that unit out, and returns the first living match in
// list order, not the nearest.
smUNIT* FindUnitNearPoint(int x, int y, int z) {
    smUNIT* current = pCurrentUnit;
    if (!current || !current->serverArea) return nullptr;
    const ServerArea* area = current->serverArea;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || u == current) continue;
        // The place first: it lies in the unit's first cache lines, its life far behind them.
        const int dy = u->pY - y;
        if (dy <= -8192 || dy >= 8192) continue;
        // Squares of units far across the world pass 2^31: 64-bit sums.
        const int64_t dx = (u->pX - x) >> 8, dz = (u->pZ - z) >> 8;
        // The shift by 8 makes steps of 256, so 1024 is a radius of 32 steps, or 8192, like the
        // height limit. Offsets of 5120 and 6144 give 400 + 576 = 976, which is near; 6144 twice
        // gives 1152, which is not.
        if (dx * dx + dz * dz < 1024 && u->smCharInfo.life > 0) return u;
    }
    return nullptr;
}

smUNIT* SummonMonsterNear(int, int, int, int, smUNIT*, smUNIT*) {
    return nullptr;
}

// Fills a shared buffer that the next call overwrites: size in bytes, message code, then the
// addresses. Three connections give 4 * (2 + 3) = 20 bytes. 0 without memory.
int ListConnectionAddresses() {
    if (!ConnectionAddressBuffer || AddressBufferSlots != ConnectionTableSize) {
        free(ConnectionAddressBuffer);
        AddressBufferSlots = ConnectionTableSize;
        ConnectionAddressBuffer =
            static_cast<int32_t*>(calloc(static_cast<size_t>(ConnectionTableSize) + 2, 4));
        if (!ConnectionAddressBuffer) return 0;
    }
    int n = 0;
    for (smCONNECTION& c : ConnectionSlots())
        if (AtomicGet(c.sock) != 0)
            ConnectionAddressBuffer[2 + n++] = static_cast<int32_t>(c.peerAddr.sin_addr.s_addr);
    ConnectionAddressBuffer[0] = 4 * (2 + n);
    ConnectionAddressBuffer[1] = static_cast<int32_t>(MSG_CONNECTION_ADDRESSES);
    // The fresh count replaces the one kept by connects and closes.
    nOnlinePlayers = n;
    return ConnectionAddressBuffer[0];
}
