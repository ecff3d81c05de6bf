// Admission of a connection to the player table and the server's own closing of a connection.
// Addresses are compared as numbers against ranges, never as text.
#include "server/core/admission.h"
#include "server/core/server_settings_file.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "server/accounts/login_messages.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "server/core/link_drops.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "protocol/link_messages.h"

#include "winsock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

AddressRangeList LimitExemptRanges;
AddressRangeList TrustedRanges;
AddressRangeList AdminNetworks;
AddressRangeList InternalNetworks;
uint32_t ConnectionSequence = 0;

namespace {

constexpr DWORD RULES_TIMER_MS = 300000;

uint32_t HostAddressOf(const smCONNECTION* c) {
    return ntohl(c->peerAddr.sin_addr.s_addr);
}

// An address's connections closed for never logging in, and until when it waits for its next one.
struct IdleStrikes {
    int strikes;
    DWORD last;        // dwServerTick of the latest close
    DWORD waitUntil;   // dwServerTick
    int refusalLogged; // this wait's refusal is in the log
};
// At most this many addresses are kept; past it those that wait no more go.
constexpr size_t IDLE_ADDRESSES_MAX = 4096;
std::map<uint32_t, IdleStrikes> IdleAddresses;

// The turned-away connections' log line: when it was written last, and how many came since.
DWORD UnseatedLineTime = 0;
int UnseatedSinceLine = 0;

bool Before(DWORD now, DWORD until) {
    return static_cast<int32_t>(until - now) > 0;
}

void NoteIdleClose(uint32_t host) {
    const DWORD now = dwServerTick;
    if (IdleAddresses.size() >= IDLE_ADDRESSES_MAX)
        for (auto it = IdleAddresses.begin(); it != IdleAddresses.end();)
            it = Before(now, it->second.waitUntil) ? std::next(it) : IdleAddresses.erase(it);
    IdleStrikes& a = IdleAddresses[host];
    if (a.strikes > 0 && !Before(now, a.last + IDLE_STRIKES_KEPT_MS)) a = IdleStrikes{};
    ++a.strikes;
    a.last = now;
    const int doublings = std::min(a.strikes - 1, 20);
    const DWORD wait = std::min<DWORD>(IDLE_WAIT_MAX_MS, IDLE_WAIT_FIRST_MS << doublings);
    a.waitUntil = now + wait;
    a.refusalLogged = 0;
}

// Addresses the new limits leave alone: the administrator's and those he trusts or exempts.
bool IsSparedAddress(uint32_t host) {
    return IsAddressInRanges(&LimitExemptRanges, host) || IsAddressInRanges(&AdminNetworks, host) ||
           IsAddressInRanges(&InternalNetworks, host) || IsAddressInRanges(&TrustedRanges, host);
}

// One entry of a range list; false when it is not an address, a block or a span.
bool ParseRangeEntry(const char* entry, uint32_t* low, uint32_t* high) {
    char text[64];
    if (strlen(entry) >= sizeof text) return false;
    strcpy(text, entry);
    if (char* slash = strchr(text, '/')) {
        *slash = '\0';
        char* end = nullptr;
        const long bits = strtol(slash + 1, &end, 10);
        uint32_t address;
        if (!slash[1] || *end || bits < 0 || bits > 32 || !ParseHostAddress(text, &address)) return false;
        const uint32_t mask = bits == 0 ? 0u : ~0u << (32 - bits);
        *low = address & mask;
        *high = *low | ~mask;
        return true;
    }
    if (char* dash = strchr(text, '-')) {
        *dash = '\0';
        return ParseHostAddress(text, low) && ParseHostAddress(dash + 1, high) && *low <= *high;
    }
    if (!ParseHostAddress(text, low)) return false;
    *high = *low;
    return true;
}

// The client connections of the table that have logged in nothing and wait for no password check.
bool IsIdleClient(const rsPLAYINFO& p) {
    return p.lpsmSock && !p.szID[0] && p.nLinkKind == LINK_KIND_CLIENT && !IsLoginBeingChecked(&p);
}

DWORD ConnectedFor(const smCONNECTION* c) {
    return dwServerTick - AtomicGet(c->connectTime);
}

// Closes the idle client connection of a limited address connected longest, if it has been so for
// PRE_LOGIN_GRACE_MS; true when one was closed.
bool CloseOldestIdle() {
    rsPLAYINFO* oldest = nullptr;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!IsIdleClient(p) || IsSparedAddress(HostAddressOf(p.lpsmSock))) continue;
        if (static_cast<int32_t>(ConnectedFor(p.lpsmSock)) < static_cast<int32_t>(PRE_LOGIN_GRACE_MS))
            continue;
        if (!oldest || ConnectedFor(p.lpsmSock) > ConnectedFor(oldest->lpsmSock)) oldest = &p;
    }
    if (!oldest) return false;
    smCONNECTION* c = oldest->lpsmSock;
    const uint32_t host = HostAddressOf(c);
    NoteIdleClose(host);
    Logger::Instance()->Log(
        LOG_GAME,
        "server: slot %d: connection from %s closed to make room: no login %u s after its "
        "connect; the address waits %u ms",
        PlayerSlotOf(oldest), c->peerText, static_cast<unsigned>(ConnectedFor(c) / 1000),
        static_cast<unsigned>(IdleWaitMs(host)));
    ClosePlayerConnection(c);
    return true;
}

} // namespace

int AddAddressRange(AddressRangeList* list, uint32_t low, uint32_t high) {
    if (!list || low > high || list->count >= ADDRESS_RANGE_MAX) return 0;
    list->ranges[list->count++] = {low, high};
    return 1;
}

int IsAddressInRanges(const AddressRangeList* list, uint32_t hostAddress) {
    if (!list) return 0;
    for (int i = 0; i < list->count && i < ADDRESS_RANGE_MAX; ++i)
        if (hostAddress >= list->ranges[i].low && hostAddress <= list->ranges[i].high) return 1;
    return 0;
}

int ParseHostAddress(const char* text, uint32_t* hostAddress) {
    if (!text || !IsDottedQuad(text)) return 0;
    *hostAddress = ntohl(inet_addr(text));
    return 1;
}

int ParseAddressRanges(const char* text, AddressRangeList* list) {
    list->count = 0;
    if (!text) return 0;
    int refused = 0;
    const char* p = text;
    while (*p) {
        while (*p == ',' || *p == ' ' || *p == '\t')
            ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ',' && *p != ' ' && *p != '\t')
            ++p;
        char entry[64];
        const size_t n = static_cast<size_t>(p - start);
        uint32_t low = 0, high = 0;
        bool ok = n < sizeof entry;
        if (ok) {
            memcpy(entry, start, n);
            entry[n] = '\0';
            ok = ParseRangeEntry(entry, &low, &high) && AddAddressRange(list, low, high);
        }
        if (!ok) {
            ++refused;
            Logger::Instance()->Log(LOG_ERROR, "server: the address range \"%.*s\" is not taken",
                                    static_cast<int>(n < 64 ? n : 64), start);
        }
    }
    return refused;
}

void ReadNetworkRangeSettings() {
    ParseAddressRanges(ServerSettings.adminNetworks, &AdminNetworks);
    ParseAddressRanges(ServerSettings.internalNetworks, &InternalNetworks);
    // The settings add to what the administration commands keep; an empty text keeps their list.
    if (ServerHost.limitExemptNetworks[0]) {
        AddressRangeList fromSettings;
        ParseAddressRanges(ServerHost.limitExemptNetworks, &fromSettings);
        for (int i = 0; i < fromSettings.count; ++i)
            AddAddressRange(&LimitExemptRanges, fromSettings.ranges[i].low, fromSettings.ranges[i].high);
    }
}

int PreLoginLimit() {
    const int limit = ServerHost.preLoginLimit > 0 ? ServerHost.preLoginLimit : PlayerCapacity / 4;
    return std::max(1, limit);
}

int PreLoginAddressLimit() {
    return std::max(2, PreLoginLimit() / 8);
}

DWORD IdleWaitMs(uint32_t hostAddress) {
    const auto it = IdleAddresses.find(hostAddress);
    if (it == IdleAddresses.end() || !Before(dwServerTick, it->second.waitUntil)) return 0;
    return it->second.waitUntil - dwServerTick;
}

void ForgetIdleAddresses() {
    IdleAddresses.clear();
    UnseatedLineTime = 0;
    UnseatedSinceLine = 0;
}

int SendWelcome(smCONNECTION* connection, int busyCount) {
    const sDATA_STATE welcome = MakeDataState(busyCount, WELCOME_VALUE);
    return connection->Send(&welcome, sizeof welcome, 1);
}

int AdmitPlayerConnection(smCONNECTION* connection) {
    if (!connection || !PlayerTable) return 0;
    const uint32_t address = connection->peerAddr.sin_addr.s_addr;
    int sameAddress = 0;
    rsPLAYINFO* slot = nullptr;
    for (int i = 0; i < PlayerCapacity; ++i) {
        smCONNECTION* held = PlayerTable[i].lpsmSock;
        // Mend: a player waiting for his link is still in the slot, only without a connection.
        // Given to a newcomer, the slot was cleared under him: his record, not yet saved, was
        // never written, and the end of his grace time released the newcomer in his place.
        if (!held && !IsWaitingForLink(&PlayerTable[i])) {
            slot = &PlayerTable[i];
            break;
        }
        if (held && held->peerAddr.sin_addr.s_addr == address) ++sameAddress;
    }
    if (!slot) return 0;
    const uint32_t host = HostAddressOf(connection);
    const bool overLimit =
        sameAddress > ServerSettings.addressLimit && !IsAddressInRanges(&LimitExemptRanges, host);
    const bool shuttingDown = AtomicGet(bShutdownStarted) && !IsAddressInRanges(&AdminNetworks, host);
    if (overLimit || shuttingDown) {
        Logger::Instance()->Log(LOG_GAME, "server: connection from %s refused (%s)", connection->peerText,
                                overLimit ? "too many from the address" : "shutting down");
        ClosePlayerConnection(connection);
        return 0;
    }
    if (!IsSparedAddress(host)) {
        // Mend: connections that never log in, reopened as soon as they were closed, kept every
        // slot taken and no newcomer could log in. An address whose idle connections were closed
        // waits, longer at each close, and those not logged in share a part of the table only.
        if (const DWORD wait = IdleWaitMs(host)) {
            IdleStrikes& a = IdleAddresses[host];
            if (!a.refusalLogged)
                Logger::Instance()->Log(LOG_GAME,
                                        "server: connections from %s refused for %u s more: its connections "
                                        "were closed %d times without a login",
                                        connection->peerText, static_cast<unsigned>((wait + 999) / 1000),
                                        a.strikes);
            a.refusalLogged = 1;
            ClosePlayerConnection(connection);
            return 0;
        }
        int waiting = 0, waitingHere = 0;
        for (int i = 0; i < PlayerCapacity; ++i) {
            const rsPLAYINFO& p = PlayerTable[i];
            if (!p.lpsmSock || p.szID[0] || p.nLinkKind != LINK_KIND_CLIENT) continue;
            ++waiting;
            if (p.lpsmSock->peerAddr.sin_addr.s_addr == address) ++waitingHere;
        }
        const bool addressFull = waitingHere >= PreLoginAddressLimit();
        // Mend: idle connections from enough addresses filled the share and every newcomer was
        // told the server was full until their deadline passed. The oldest of them that has had
        // its time to log in makes way, and its address waits as for any late login.
        if (!addressFull && waiting >= PreLoginLimit() && CloseOldestIdle()) --waiting;
        if (addressFull || waiting >= PreLoginLimit()) {
            // No slot for it, as in a full table: the caller tells the client the server is full.
            // A line a second at most, however fast they come.
            ++UnseatedSinceLine;
            if (dwServerTick - UnseatedLineTime >= 1000 || UnseatedLineTime == 0) {
                Logger::Instance()->Log(LOG_GAME,
                                        "server: connection from %s finds no slot: %d not logged in%s (%d "
                                        "turned away since the last line)",
                                        connection->peerText, addressFull ? waitingHere : waiting,
                                        addressFull ? " from the address" : "", UnseatedSinceLine);
                UnseatedLineTime = dwServerTick ? dwServerTick : 1;
                UnseatedSinceLine = 0;
            }
            return 0;
        }
    }
    connection->lpPlayInfo = slot;
    ForgetSessionKey(slot);
    uint8_t* recordBuffer = slot->lpRecordDataBuff;
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    slot->lpsmSock = connection;
    slot->lpRecordDataBuff = recordBuffer;
    // The stream sequences seen of the other players, kept beside the record, start afresh too.
    if (int32_t* seen = SeenSeq(PlayerSlotOf(slot)))
        std::memset(seen, 0, sizeof(int32_t) * static_cast<size_t>(PlayerCapacity));
    slot->nNoticeRead = nNoticeWriteIndex;
    slot->nField = -1;
    slot->nNoticeSerial = nNoticeChangeCount;
    slot->nMoneyMark = -1;
    slot->dwLastRecv = slot->dwLastStream = dwServerTick;
    slot->dwPlayTimeLast = slot->dwAreaTimeLast = slot->dwTownTimeLast = slot->dwTownReport = dwServerTick;
    slot->dwEnterTime = dwServerTick;
    slot->dwRulesTimer = dwServerTick + RULES_TIMER_MS;
    slot->nRulesUnitRef[0] = slot->nRulesUnitRef[1] = -1;
    slot->bRulesFlag = 1;
    slot->nConnectionSeq = static_cast<int32_t>(ConnectionSequence);
    if (recordBuffer) {
        std::memset(recordBuffer, 0, sizeof(int32_t));
        slot->dwRecordTime = dwServerTick;
    }
    ++ConnectionSequence;
    slot->bTrusted = IsAddressInRanges(&AdminNetworks, host) || IsAddressInRanges(&InternalNetworks, host) ||
                             IsAddressInRanges(&TrustedRanges, host)
                         ? 1
                         : 0;
    int busy = 0;
    const int online = nOnlinePlayers;
    if (online >= BUSY_PLAYER_COUNT && !slot->bTrusted) {
        WritePlayerCountLog();
        busy = BUSY_PLAYER_COUNT <= ServerSettings.playerLimit ? online : 0;
    }
    SendWelcome(connection, busy);
    return 1;
}

int CloseLateLogins() {
    if (!PlayerTable) return 0;
    int closed = 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!IsIdleClient(p)) continue;
        smCONNECTION* c = p.lpsmSock;
        if (static_cast<int32_t>(ConnectedFor(c)) < static_cast<int32_t>(LOGIN_DEADLINE_MS)) continue;
        const uint32_t host = HostAddressOf(c);
        if (!IsSparedAddress(host)) NoteIdleClose(host);
        Logger::Instance()->Log(
            LOG_GAME,
            "server: slot %d: connection from %s closed: no login within %u s; the address "
            "waits %u ms",
            i, c->peerText, static_cast<unsigned>(LOGIN_DEADLINE_MS / 1000),
            static_cast<unsigned>(IdleWaitMs(host)));
        ClosePlayerConnection(c);
        ++closed;
    }
    return closed;
}

int ClosePlayerConnection(smCONNECTION* connection) {
    if (!connection || AtomicGet(connection->sock) == 0) return 1;
    // The server's own close: its player leaves, he is not held for a link check.
    if (rsPLAYINFO* p = connection->lpPlayInfo; p && p->lpsmSock == connection) MarkClosedOnPurpose(p);
    // Mend: a close that went on while another thread held the table changed the connection
    // under that thread (its socket closed and its slot freed while being read or reused), so the
    // close waits for the lock; the server's own callers hold it already and re-enter it.
    // Mend: a thread killed while it held a lock or was inside the allocator left them locked or
    // corrupted for the whole server: the connection's threads are stopped by their flags and a
    // shutdown of the socket and then joined, or the pool's workers let go of it; none is killed.
    LockConnectionTable();
    connection->Close();
    UnlockConnectionTable();
    return 1;
}
