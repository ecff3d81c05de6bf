// The link this server keeps to one other game server: four connections to its address, a hello
// when one comes up, a keep-alive on every 32nd pass and the waiting kill log; and the requests and
// the kill log this server hands to that link.
#include "server/core/linked_server.h"
#include "server/core/player_table.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include <cstring>

// Keeps a background thread that maintains the outgoing links and passes on the kills the game
// notes. A pass first refills slots without a usable connection, then pings or drops links when a
// keep-alive is due, and last sends waiting kill entries. The game and the thread meet in the
// ring: AddKillLog moves the write count, SendKillLog the read count. Links that came in from
// other servers are kept apart, in a list rebuilt from the player table and used in rotation.
// StartLinkedServer does nothing useful before the server's tick is set.
LinkedServerState LinkedServer;
LinkedServerLinks LinkLinks;
AddressRangeList TrustedLinkRanges;
AddressRangeList AdmittedLinkRanges;

namespace {

int32_t LinkStopRequested = 0;
HANDLE LinkThread = nullptr;

bool QuitAsked() {
    return AtomicGet(QuitRequested) != 0 || AtomicGet(LinkStopRequested) != 0;
}

void SendLinkCommand(smCONNECTION* c, int kind) {
    sLINK_COMMAND m = MakeLinkCommand(kind, ServerSettings.serverNumber);
    // A keep-alive is a ping: it carries this server's clock.
    if (kind == LINK_KEEP_ALIVE) m.data[0] = static_cast<int32_t>(GetTickCount());
    c->Transmit(&m, m.head.size, 1);
}

// A slot counts as held while its socket is open and its peer is the configured address; a link to
// another address counts as missing, and the pass replaces it.
bool HoldsLink(const smCONNECTION* c) {
    return c && AtomicGet(const_cast<smCONNECTION*>(c)->sock) != 0 &&
           c->peerAddr.sin_addr.s_addr == LinkedServer.address;
}

// A grant request of 160 bytes to the picked link.
int SendGrantRequest(int kind, rsPLAYINFO* player, int32_t value) {
    smCONNECTION* c = PickLinkedConnection();
    if (!c || !player) return 0;
    sLINK_COMMAND m = MakeLinkCommand(kind, ServerSettings.serverNumber);
    m.data[0] = player->dwSerial;
    m.data[1] = value;
    return c->Send(&m, LINK_GRANT_SIZE, 1);
}

} // namespace

void ReadLinkRangeSettings() {
    ParseAddressRanges(ServerHost.trustedLinkNetworks, &TrustedLinkRanges);
    ParseAddressRanges(ServerHost.admittedLinkNetworks, &AdmittedLinkRanges);
}

// The ranges are looked up with the bytes swapped from network order: on a little-endian machine
// 0x04030201 becomes 0x01020304.
int IsInAddressList(const AddressRangeList* list, uint32_t networkAddress) {
    return IsAddressInRanges(list, SwapAddressBytes(networkAddress));
}

// Returns 0 before the server's tick is set. Without a configured address it returns 1 and starts
// no thread; a thread that could not be created is logged and still gives 1. A second call keeps
// the running thread.
int StartLinkedServer() {
    ReadLinkRangeSettings();
    if (dwServerTick == 0) return 0;
    if (!LinkedServer.addressText[0]) {
        LinkedServer.address = 0;
        return 1;
    }
    if (!LinkThread) {
        AtomicSet(LinkStopRequested, 0);
        LinkThread = CreateThread(nullptr, 0, LinkedServerThread, nullptr, 0, nullptr);
        if (!LinkThread) Logger::Instance()->Log(LOG_ERROR, "server: the link thread could not be started");
    }
    return 1;
}

// Takes the first filled slot from startIndex on, wrapping round; the socket is not checked. The
// added slot count keeps a negative index in range: with four slots, -1 % 4 is -1, and -1 + 4
// gives slot 3.
smCONNECTION* PickLinkedConnection() {
    for (int i = 0; i < LINK_SLOT_COUNT; ++i) {
        const int slot =
            ((LinkedServer.startIndex % LINK_SLOT_COUNT) + LINK_SLOT_COUNT + i) % LINK_SLOT_COUNT;
        if (LinkedServer.slots[slot]) return LinkedServer.slots[slot];
    }
    return nullptr;
}

// The loop takes the slots by reference, so the slot itself is emptied and a later pass connects
// it anew. 0 when no slot held the connection, as with a link that came in from outside.
int ClearLinkedConnection(smCONNECTION* connection) {
    if (!connection) return 0;
    for (smCONNECTION*& slot : LinkedServer.slots)
        if (slot == connection) {
            slot = nullptr;
            return 1;
        }
    return 0;
}

int RequestItemFromLinkedServer(rsPLAYINFO* player, uint32_t code) {
    return SendGrantRequest(LINK_ITEM_GRANT, player, static_cast<int32_t>(code));
}

int RequestGoldFromLinkedServer(rsPLAYINFO* player, int32_t amount) {
    return SendGrantRequest(LINK_GOLD_GRANT, player, amount);
}

int AddKillLog(smUNIT* monster, rsPLAYINFO* player, ServerArea* area) {
    if (!LinkedServer.addressText[0]) return 0;
    if (!monster) return 1;
    // Both counts run on and wrap at 2^32. Their unsigned difference is the number waiting, even
    // across the wrap: write 5 and read 0xFFFFFFFE give 7. The index stays in step because 1024
    // divides 2^32.
    const uint32_t write = AtomicGet(LinkLinks.killWriteCount);
    // One entry stays free, so a full ring never looks empty.
    if (write - AtomicGet(LinkLinks.killReadCount) >= KILL_LOG_ENTRIES - 1) return 1;
    KillLogEntry& e = LinkLinks.killLog[write % KILL_LOG_ENTRIES];
    e = KillLogEntry{};
    // The linked server finds the monster's row by its code and this word, which it compares with
    // the row's spawn rule; the unit's spawn group is set by no creation path and would name only
    // the rows of no rule.
    e.spawnValue = monster->monsterInfo.spawnRule;
    e.monsterCode = monster->smCharInfo.monsterCode;
    e.monsterId = monster->smCharInfo.serial;
    e.playerId = player ? player->dwSerial : 0;
    e.x = monster->pX;
    e.y = monster->pY;
    e.z = monster->pZ;
    e.field = area && AreaTable ? static_cast<int32_t>(area - AreaTable) : -1;
    e.placementKind = monster->placementKind;
    if (monster->placementKind == PLACEMENT_KIND_ITEM) e.placementValue = monster->placementValue;
    // The link thread reads the entry once the count says it is there.
    AtomicSet(LinkLinks.killWriteCount, write + 1);
    return 1;
}

int WaitingKillLogEntries() {
    return static_cast<int>(AtomicGet(LinkLinks.killWriteCount) - AtomicGet(LinkLinks.killReadCount));
}

// Packs the oldest waiting entries into one message and returns how many, at most 49: 120 entries
// go as 49, 49 and 22 over three calls. A difference of 1024 or more is one the writer does not
// produce, and nothing is sent for it.
int SendKillLog(smCONNECTION* connection) {
    if (!connection) return 0;
    const uint32_t read = AtomicGet(LinkLinks.killReadCount);
    const uint32_t waiting = AtomicGet(LinkLinks.killWriteCount) - read;
    if (waiting == 0 || waiting >= KILL_LOG_ENTRIES) return 0;
    const int n = waiting > static_cast<uint32_t>(KILL_LOG_PER_MESSAGE) ? KILL_LOG_PER_MESSAGE
                                                                        : static_cast<int>(waiting);
    uint8_t m[KILL_LOG_MESSAGE_MAX] = {};
    sLINK_COMMAND head = MakeLinkCommand(LINK_KILL_ENTRIES, n);
    head.head.size = LINK_HEADER_SIZE + n * KILL_LOG_ENTRY_SIZE;
    std::memcpy(m, &head, LINK_HEADER_SIZE);
    for (int i = 0; i < n; ++i)
        std::memcpy(m + LINK_HEADER_SIZE + i * KILL_LOG_ENTRY_SIZE,
                    &LinkLinks.killLog[(read + static_cast<uint32_t>(i)) % KILL_LOG_ENTRIES],
                    KILL_LOG_ENTRY_SIZE);
    // The message holds copies by now, so the writer may reuse these entries; they are not sent
    // again.
    AtomicSet(LinkLinks.killReadCount, read + static_cast<uint32_t>(n));
    connection->Transmit(m, head.head.size, 1);
    return n;
}

// Built afresh from the slots in use, so it must run after a leaving link's record has lost its
// connection. Links beyond TRUSTED_LINKS_MAX are left out.
void RebuildTrustedLinks() {
    LinkLinks.trustedCount = 0;
    LinkLinks.trustedIndex = 0;
    if (!PlayerTable) return;
    for (int i = 0; i < PlayerCapacity && LinkLinks.trustedCount < TRUSTED_LINKS_MAX; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (p.lpsmSock && p.nLinkKind == LINK_KIND_TRUSTED) LinkLinks.trusted[LinkLinks.trustedCount++] = &p;
    }
}

// With three links the index runs 0, 1, 2 and then returns to 0. A listed record that is no longer
// a trusted link gives 0 without trying another, but the next call takes the next one.
int SendToTrustedLink(const void* message, int size) {
    if (LinkLinks.trustedCount <= 0) return 0;
    if (LinkLinks.trustedIndex < 0 || LinkLinks.trustedIndex >= LinkLinks.trustedCount)
        LinkLinks.trustedIndex = 0;
    rsPLAYINFO* p = LinkLinks.trusted[LinkLinks.trustedIndex++];
    if (!p || !p->lpsmSock || p->nLinkKind != LINK_KIND_TRUSTED) return 0;
    return p->lpsmSock->Send(message, size, 1);
}

int AskLinksToCheckPlayer(rsPLAYINFO* player) {
    if (!player || LinkLinks.trustedCount <= 0) return 0;
    const sLINK_PLAYER_CHECK m =
        MakeLinkPlayerCheck(LINK_PLAYER_CHECK, player->dwSerial, player->dwIDHash, player->szName);
    return SendToTrustedLink(&m, LINK_PLAYER_CHECK_SIZE);
}

int CountLinkedRecords() {
    int n = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i)
        if (PlayerTable[i].lpsmSock && PlayerTable[i].nLinkKind != LINK_KIND_CLIENT) ++n;
    return n;
}

int LinkedServerPass() {
    if (!LinkedServer.addressText[0]) return 1;
    EnterServerUpdate();
    for (int i = 0; i < LINK_SLOT_COUNT; ++i) {
        if (HoldsLink(LinkedServer.slots[i])) continue;
        // The connect runs outside the update lock, so that work needing the lock does not wait
        // for it. The slot may change meanwhile and is read again before it is filled.
        LeaveServerUpdate();
        smCONNECTION* fresh = ConnectServerFromTop(LinkedServer.addressText, LINK_PORT);
        // StopLinkedServerThread waits for this thread, so a stop is looked for once the connect
        // returns. No slot owns the fresh connection yet, so it is closed here. The lock is not
        // held on this return.
        if (QuitAsked()) {
            if (fresh) ClosePlayerConnection(fresh);
            return 0;
        }
        if (fresh) OnPlayerConnected(fresh);
        EnterServerUpdate();
        if (fresh && AtomicGet(fresh->sock) != 0) {
            ++LinkedServer.linksMade;
            if (smCONNECTION* old = LinkedServer.slots[i]) ClosePlayerConnection(old);
            LinkedServer.slots[i] = fresh;
            // Marked as a server link, the record is released when its connection closes instead
            // of being held for a client's link check, and its slot here is emptied.
            if (fresh->lpPlayInfo) fresh->lpPlayInfo->nLinkKind = LINK_KIND_SERVER;
            SendLinkCommand(fresh, LINK_HELLO);
        }
    }
    if (++LinkedServer.passes % LINK_KEEP_ALIVE_PASSES == 0) {
        const DWORD now = GetTickCount();
        for (smCONNECTION*& c : LinkedServer.slots) {
            if (!c) continue;
            // The unsigned difference allows for the tick count wrapping: 16 minus 0xFFFFFFF0 is
            // 32 ms.
            if (now - AtomicGet(c->lastKeepAlive) > LINK_KEEP_ALIVE_LIMIT_MS) {
                smCONNECTION* dropped = c;
                c = nullptr;
                ++LinkedServer.linksDropped;
                ClosePlayerConnection(dropped);
            } else {
                SendLinkCommand(c, LINK_KEEP_ALIVE);
            }
        }
    }
    // startIndex moves on after a message, so a backlog is spread over the links.
    for (int i = 0; i < LINK_KILL_LOG_SENDS; ++i) {
        smCONNECTION* c = PickLinkedConnection();
        if (!c || SendKillLog(c) == 0) break;
        LinkedServer.startIndex = (LinkedServer.startIndex + 1) % LINK_SLOT_COUNT;
    }
    LeaveServerUpdate();
    return 1;
}

DWORD WINAPI LinkedServerThread(LPVOID) {
    while (!QuitAsked()) {
        Sleep(LINK_PASS_SLEEP_MS);
        if (QuitAsked() || !LinkedServerPass()) break;
    }
    return 0;
}

// Waits without limit for the pass under way, a connect included. The caller must not hold the
// update lock: the pass enters it, and both threads would wait for each other.
void StopLinkedServerThread() {
    AtomicSet(LinkStopRequested, 1);
    if (LinkThread) {
        WaitForSingleObject(LinkThread, INFINITE);
        CloseHandle(LinkThread);
        LinkThread = nullptr;
    }
    AtomicSet(LinkStopRequested, 0);
}
