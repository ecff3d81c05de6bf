// What the links that connected to this server send: the hello that admits a record by its peer's
// address, then kill entries, grants, status, pings and player checks. Addresses are compared as
// numbers against the configured ranges; a record that is not admitted is closed.
#include "server/core/linked_server.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/rules/item_grants.h"
#include "server/rules/server_rules.h"
#include "server/world/event_spawns.h"
#include "server/world/server_world.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Offsets into the wire layout, so each field is read through the bounds-aware reader rather than
// by casting the message to a struct.
constexpr int LINK_KIND = offsetof(sLINK_COMMAND, kind);
constexpr int LINK_FIRST = offsetof(sLINK_COMMAND, first);
constexpr int LINK_DATA = offsetof(sLINK_COMMAND, data);
constexpr int LINK_NAME_SIZE = sizeof(sLINK_PLAYER_CHECK::name);

// The peer's text is read for the log before the connection is closed. A record without a
// connection is only logged, with "?" as its peer.
void CloseLink(rsPLAYINFO* link, const char* why) {
    smCONNECTION* c = link->lpsmSock;
    Logger::Instance()->Log(LOG_GAME, "server: link from %s closed: %s", c ? c->peerText : "?", why);
    if (c) ClosePlayerConnection(c);
}

// Returns 1 even when it closes the link: the message has been dealt with, and 0 is left for
// malformed ones.
int TakeHello(rsPLAYINFO* link, const MessageReader& m) {
    smCONNECTION* c = link->lpsmSock;
    if (!c || m.size() < LINK_HEADER_SIZE || m.Int32(LINK_KIND) != LINK_HELLO) {
        CloseLink(link, "its first message was no hello");
        return 1;
    }
    const uint32_t address = c->peerAddr.sin_addr.s_addr;
    // The trusted list is tried first, so an address in both lists becomes a trusted link. The
    // address stays in network order, as the socket structure holds it.
    if (IsInAddressList(&TrustedLinkRanges, address)) {
        link->nLinkKind = LINK_KIND_TRUSTED;
        RebuildTrustedLinks();
    } else if (IsInAddressList(&AdmittedLinkRanges, address)) {
        link->nLinkKind = LINK_KIND_SERVER;
    } else {
        // Mend: an empty admitted list admits nobody; admitting every peer would let any address
        // that says hello grant gold and items to players and spawn monsters.
        CloseLink(link, "its address is in no link list");
        return 1;
    }
    ++LinkLinks.hellos;
    AtomicSet(c->lastKeepAlive, GetTickCount());
    return 1;
}

int TakeKillEntries(const MessageReader& m) {
    const int32_t n = m.Int32(LINK_FIRST);
    // The subtraction relies on the caller having checked that the message holds at least a
    // header.
    const int32_t fits = (m.size() - LINK_HEADER_SIZE) / KILL_LOG_ENTRY_SIZE;
    // A count of 3 with bytes for only 2 entries gives fits = 2 and is refused here, before
    // anything spawns.
    if (n < 0 || n > KILL_LOG_PER_MESSAGE || n > fits) return 0;
    for (int i = 0; i < n; ++i) {
        // The entry size must stay a multiple of 4, or this array would be shorter than the bytes
        // copied into it.
        int32_t entry[KILL_LOG_ENTRY_SIZE / 4];
        if (!m.Copy(LINK_DATA + i * KILL_LOG_ENTRY_SIZE, KILL_LOG_ENTRY_SIZE, entry)) return 0;
        // The entry's 40 leading bytes are the spawn request.
        LinkedSpawnRequest request;
        std::memcpy(&request, entry, sizeof request);
        SpawnForLinkedServer(&request);
    }
    LinkLinks.spawnEntries += n;
    return 1;
}

// The data is a player serial, then an amount or an item code. Any kind but gold is taken as an
// item, so callers must pass only the two grant kinds.
int TakeGrant(int kind, const MessageReader& m) {
    if (!m.Fits(LINK_DATA, 8)) return 0;
    rsPLAYINFO* player = FindPlayerBySerial(m.Int32(LINK_DATA));
    // A grant for a player who is not here is well formed, so it counts as handled and gives
    // nothing.
    if (!player) return 1;
    if (kind == LINK_GOLD_GRANT)
        GiveGold(player, m.Int32(LINK_DATA + 4));
    else
        GiveItemByCode(player, m.UInt32(LINK_DATA + 4));
    return 1;
}

int TakePing(rsPLAYINFO* link, const MessageReader& m) {
    if (!m.Fits(LINK_DATA, 4)) return 0;
    sLINK_COMMAND pong = MakeLinkCommand(LINK_PONG, 0);
    // The pong goes out cut to its clock field, so the size in its header must match the count
    // given to Send.
    pong.head.size = LINK_CLOCK_SIZE;
    pong.data[0] = static_cast<int32_t>(GetTickCount());
    link->lpsmSock->Send(&pong, LINK_CLOCK_SIZE, 1);
    ++LinkLinks.pings;
    return 1;
}

int TakePong(rsPLAYINFO* link, const MessageReader& m) {
    if (!m.Fits(LINK_DATA, 4)) return 0;
    const DWORD now = GetTickCount();
    AtomicSet(link->lpsmSock->lastKeepAlive, now);
    // The pong carries the peer's own tick count, so this is the difference between two clocks and
    // may be negative. Unsigned subtraction survives the wrap: now 0x10 less 0xFFFFFFF0 gives 32.
    const int32_t d = static_cast<int32_t>(now - m.UInt32(LINK_DATA));
    // Widened because two 32-bit differences can lie further apart than 32 bits hold:
    // 2,000,000,000 less -2,000,000,000 is 4,000,000,000.
    const int64_t apart = static_cast<int64_t>(d) - LinkLinks.latencyMs;
    // Zero stands for no value yet. After that the kept difference changes only when a new one is
    // beyond the slack either way, so small jitter leaves it steady.
    if (LinkLinks.latencyMs == 0 || apart > LINK_LATENCY_SLACK_MS || apart < -LINK_LATENCY_SLACK_MS)
        LinkLinks.latencyMs = d;
    ++LinkLinks.pings;
    return 1;
}

// The player with that id and account value, or none.
rsPLAYINFO* FindLinkedPlayer(const MessageReader& m) {
    rsPLAYINFO* p = FindPlayerBySerial(m.Int32(offsetof(sLINK_PLAYER_CHECK, serial)));
    // Both values must match, so a serial alone never picks out a player.
    return p && p->dwIDHash == m.UInt32(offsetof(sLINK_PLAYER_CHECK, idHash)) ? p : nullptr;
}

int TakePlayerCheck(rsPLAYINFO* link, const MessageReader& m) {
    if (m.size() < LINK_PLAYER_CHECK_SIZE) return 0;
    char name[LINK_NAME_SIZE];
    m.Text(offsetof(sLINK_PLAYER_CHECK, name), LINK_NAME_SIZE, name, sizeof name);
    const rsPLAYINFO* p = FindLinkedPlayer(m);
    // A match, whatever the letter case, gets no answer; the peer hears back only when the check
    // fails.
    if (p && strncasecmp(p->szName, name, LINK_NAME_SIZE) == 0) return 1;
    sLINK_PLAYER_CHECK answer;
    // The answer starts as a copy of the request, so the peer gets back the serial, account value
    // and name it asked about, with only the head and kind replaced.
    if (!ReadMessage(m.data(), m.size(), &answer)) return 0;
    answer.head = {LINK_PLAYER_CHECK_SIZE, MSG_LINK_COMMAND};
    answer.kind = LINK_PLAYER_NOT_VALID;
    link->lpsmSock->Send(&answer, LINK_PLAYER_CHECK_SIZE, 1);
    return 1;
}

int TakePlayerNotValid(const MessageReader& m) {
    if (m.size() < LINK_PLAYER_CHECK_SIZE) return 0;
    rsPLAYINFO* p = FindLinkedPlayer(m);
    // The name is not compared here; serial and account value decide whose connection closes.
    if (p && p->lpsmSock) ClosePlayerConnection(p->lpsmSock);
    return 1;
}

} // namespace

// A link still marked as a client has not been admitted, so whatever it sends goes to TakeHello,
// which admits or closes it. The handlers below use the connection without testing it, relying on
// the check here.
int HandleLinkCommand(rsPLAYINFO* link, const MessageReader& m) {
    if (!link || !link->lpsmSock) return 0;
    if (link->nLinkKind == LINK_KIND_CLIENT) return TakeHello(link, m);
    if (m.size() < LINK_HEADER_SIZE) return 0;
    switch (m.Int32(LINK_KIND)) {
    case LINK_KILL_ENTRIES:
        return TakeKillEntries(m);
    case LINK_GOLD_GRANT:
    case LINK_ITEM_GRANT:
        return TakeGrant(m.Int32(LINK_KIND), m);
    case LINK_STATUS:
        if (!m.Copy(0, LINK_STATUS_SIZE, LinkLinks.status)) return 0;
        {
            const uint32_t now = GetTickCount();
            // Written after the copy, which would otherwise overwrite it: the stored status
            // carries this server's tick count in place of what the peer sent there.
            std::memcpy(LinkLinks.status + LINK_STATUS_CLOCK, &now, sizeof now);
        }
        return 1;
    case LINK_PING:
        return TakePing(link, m);
    case LINK_PONG:
        return TakePong(link, m);
    case LINK_PLAYER_CHECK:
        return TakePlayerCheck(link, m);
    case LINK_PLAYER_NOT_VALID:
        return TakePlayerNotValid(m);
    default:
        // A hello again, and kinds this server does not know, change nothing.
        return 1;
    }
}
