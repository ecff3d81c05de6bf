// Players held for their client's link: the hold when the connection drops, the link check that
// takes them back, and their leaving when the grace time passes.
#include "server/core/link_drops.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "protocol/link_messages.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"

#include <sodium.h>

#include <cstddef>
#include <cstring>

namespace {

struct rsLINK_DROP {
    int32_t waiting;
    int32_t closedOnPurpose;
    DWORD since;      // dwServerTick when the link dropped
    uint32_t address; // the dropped connection's peer, network order
};
// By slot. The player record's layout is fixed; what the hold keeps lies beside it.
rsLINK_DROP LinkDrops[MAX_PLAYER_CAPACITY];

struct rsSESSION_KEY {
    int32_t issued;
    uint8_t key[SESSION_KEY_SIZE];
};
// By slot, beside the records like the holds: the key of the game each player entered.
rsSESSION_KEY SessionKeys[MAX_PLAYER_CAPACITY];

rsSESSION_KEY* KeyOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    return slot >= 0 && slot < MAX_PLAYER_CAPACITY ? &SessionKeys[slot] : nullptr;
}

// The check's key against the player's, in a time that does not tell how much of it matched.
bool KeyMatches(const rsPLAYINFO* player, const MessageReader& m) {
    const rsSESSION_KEY* held = KeyOf(player);
    uint8_t sent[SESSION_KEY_SIZE];
    if (!held || !held->issued || !m.Copy(offsetof(sLINK_CHECK, sessionKey), SESSION_KEY_SIZE, sent))
        return false;
    const bool same = sodium_memcmp(sent, held->key, SESSION_KEY_SIZE) == 0;
    sodium_memzero(sent, sizeof sent);
    return same;
}

rsLINK_DROP* DropOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    return slot >= 0 && slot < MAX_PLAYER_CAPACITY ? &LinkDrops[slot] : nullptr;
}

bool Passed(DWORD t, DWORD now) {
    return static_cast<int32_t>(now - t) > 0;
}

// Refused: said in the log, and the connection closed, so the client sees its link lost rather
// than a link on which nothing it sends is taken.
int Refuse(rsPLAYINFO* player, int32_t serial, const char* why) {
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: link check for %d from %s refused: %s",
                            PlayerSlotOf(player), serial, player->lpsmSock->peerText, why);
    MarkClosedOnPurpose(player);
    ClosePlayerConnection(player->lpsmSock);
    return 1;
}

// The player in the game whose client link is another open connection than this one.
rsPLAYINFO* PlayerOnOtherLink(int32_t serial, const smCONNECTION* connection) {
    for (int i = 0; serial && PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (p.dwSerial == serial && p.bInGame && p.szID[0] && p.nLinkKind == LINK_KIND_CLIENT && p.lpsmSock &&
            p.lpsmSock != connection)
            return &p;
    }
    return nullptr;
}

} // namespace

int HoldDroppedPlayer(rsPLAYINFO* player, smCONNECTION* connection) {
    rsLINK_DROP* drop = DropOf(player);
    if (!drop || !connection) return 0;
    const bool onPurpose = drop->closedOnPurpose != 0;
    drop->closedOnPurpose = 0;
    if (onPurpose || player->nLinkKind != LINK_KIND_CLIENT || !player->bInGame || !player->dwSerial ||
        AtomicGet(bShutdownStarted))
        return 0;
    // The record is saved as it would be on leaving: a crash while he is away loses no more.
    SaveCachedRecord(player);
    drop->waiting = 1;
    drop->since = dwServerTick;
    drop->address = connection->peerAddr.sin_addr.s_addr;
    player->lpsmSock = nullptr;
    connection->lpPlayInfo = nullptr;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) lost the link from %s; held %u s",
                            PlayerSlotOf(player), player->szID, player->szName, connection->peerText,
                            static_cast<unsigned>(LINK_DROP_GRACE_MS / 1000));
    return 1;
}

int TakeQuitNotice(rsPLAYINFO* player, const MessageReader&) {
    const smCONNECTION* connection = player->lpsmSock;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) quits from %s",
                            PlayerSlotOf(player), player->szID, player->szName,
                            connection ? connection->peerText : "?");
    MarkClosedOnPurpose(player);
    return 1;
}

void MarkClosedOnPurpose(const rsPLAYINFO* player) {
    if (rsLINK_DROP* drop = DropOf(player)) drop->closedOnPurpose = 1;
}

int IsWaitingForLink(const rsPLAYINFO* player) {
    const rsLINK_DROP* drop = DropOf(player);
    return drop && drop->waiting ? 1 : 0;
}

int TakeLinkCheck(rsPLAYINFO* player, const MessageReader& m) {
    const int32_t serial = m.Int32(offsetof(sLINK_CHECK, value));
    smCONNECTION* connection = player->lpsmSock;
    // A connection that logged in is a player's already.
    if (player->szID[0]) return Refuse(player, serial, "the connection has a player");
    // The id names a character anyone around him sees: only the key proves the session.
    if (m.size() < LINK_CHECK_SIZE) return Refuse(player, serial, "it carries no session key");
    rsPLAYINFO* held = nullptr;
    for (int i = 0; serial && PlayerTable && i < PlayerCapacity; ++i)
        if (LinkDrops[i].waiting && PlayerTable[i].dwSerial == serial) held = &PlayerTable[i];
    if (held) {
        rsLINK_DROP& drop = LinkDrops[PlayerSlotOf(held)];
        if (!KeyMatches(held, m)) return Refuse(player, serial, "the session key is not his");
        if (Passed(drop.since + LINK_DROP_GRACE_MS, dwServerTick)) {
            ReleaseIfGraceOver(held, dwServerTick);
            return Refuse(player, serial, "the grace time has passed");
        }
        // The id of a character is no secret: only the address his link dropped from may take him.
        if (drop.address != connection->peerAddr.sin_addr.s_addr)
            return Refuse(player, serial, "another address");
        drop.waiting = 0;
    } else {
        // A link that went silent without closing (a lost route, a dropped NAT entry) still looks
        // open here, and the server would not see it end for minutes: the client that replaced it
        // is the one that knows it is dead. Its check takes the player off the old connection,
        // which closes, rather than being refused while the player stands on a link nobody reads.
        held = PlayerOnOtherLink(serial, connection);
        if (!held) return Refuse(player, serial, "no player waits for his link");
        // Without it anyone behind the player's address (a household, a cafe) could close his link
        // and play on as him.
        if (!KeyMatches(held, m)) return Refuse(player, serial, "the session key is not his");
        smCONNECTION* old = held->lpsmSock;
        if (old->peerAddr.sin_addr.s_addr != connection->peerAddr.sin_addr.s_addr)
            return Refuse(player, serial, "another address");
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) left the silent link from %s",
                                PlayerSlotOf(held), held->szID, held->szName, old->peerText);
        // Detached first: its close then leaves the player alone, neither holding nor releasing him.
        held->lpsmSock = nullptr;
        old->lpPlayInfo = nullptr;
        ClosePlayerConnection(old);
    }
    // The slot the connection was given goes free; the player it names takes the connection.
    player->lpsmSock = nullptr;
    held->lpsmSock = connection;
    connection->lpPlayInfo = held;
    held->dwLastRecv = dwServerTick;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) is back on a link from %s",
                            PlayerSlotOf(held), held->szID, held->szName, connection->peerText);
    return 1;
}

int ReleaseIfGraceOver(rsPLAYINFO* player, DWORD now) {
    rsLINK_DROP* drop = DropOf(player);
    if (!drop || !drop->waiting || !Passed(drop->since + LINK_DROP_GRACE_MS, now)) return 0;
    drop->waiting = 0;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) did not come back",
                            PlayerSlotOf(player), player->szID, player->szName);
    ReleasePlayerSlot(player);
    return 1;
}

int ReleaseWaitingPlayer(rsPLAYINFO* player) {
    rsLINK_DROP* drop = DropOf(player);
    if (!drop || !drop->waiting) return 0;
    drop->waiting = 0;
    ReleasePlayerSlot(player);
    return 1;
}

int ReleaseWaitingPlayers() {
    int released = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i)
        released += ReleaseWaitingPlayer(&PlayerTable[i]);
    for (rsLINK_DROP& drop : LinkDrops)
        drop = {};
    sodium_memzero(SessionKeys, sizeof SessionKeys);
    return released;
}

int IssueSessionKey(const rsPLAYINFO* player) {
    rsSESSION_KEY* k = KeyOf(player);
    if (!k || sodium_init() < 0) return 0;
    randombytes_buf(k->key, sizeof k->key);
    k->issued = 1;
    return 1;
}

int CopySessionKey(const rsPLAYINFO* player, uint8_t* out) {
    const rsSESSION_KEY* k = KeyOf(player);
    if (!k || !k->issued) {
        std::memset(out, 0, SESSION_KEY_SIZE);
        return 0;
    }
    std::memcpy(out, k->key, SESSION_KEY_SIZE);
    return 1;
}

void ForgetSessionKey(const rsPLAYINFO* player) {
    if (rsSESSION_KEY* k = KeyOf(player)) sodium_memzero(k, sizeof *k);
}
