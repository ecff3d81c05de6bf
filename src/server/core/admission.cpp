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

#include <cstdlib>
#include <cstring>

AddressRangeList LimitExemptRanges;
AddressRangeList TrustedRanges;
AddressRangeList AdminNetworks;
AddressRangeList InternalNetworks;
uint32_t ConnectionSequence = 0;

namespace {

constexpr DWORD RULES_TIMER_MS = 300000;
constexpr uint32_t LOOPBACK_NETWORK = 0x7F000000u;
constexpr uint32_t LOOPBACK_MASK = 0xFF000000u;

uint32_t HostAddressOf(const smCONNECTION* c) {
    return ntohl(c->peerAddr.sin_addr.s_addr);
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

int IsLoopbackAddress(uint32_t hostAddress) {
    return (hostAddress & LOOPBACK_MASK) == LOOPBACK_NETWORK ? 1 : 0;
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
        // A player waiting for his link keeps his slot.
        if (!held && !IsWaitingForLink(&PlayerTable[i])) {
            slot = &PlayerTable[i];
            break;
        }
        if (held && held->peerAddr.sin_addr.s_addr == address) ++sameAddress;
    }
    if (!slot) return 0;
    const uint32_t host = HostAddressOf(connection);
    // Every program of this machine shares the loopback addresses: they are counted too, against
    // their own limit, so that local programs cannot take the whole table.
    const int limit = IsLoopbackAddress(host) ? ServerHost.loopbackAddressLimit : ServerSettings.addressLimit;
    const bool overLimit = sameAddress > limit && !IsAddressInRanges(&LimitExemptRanges, host);
    const bool shuttingDown = AtomicGet(bShutdownStarted) && !IsAddressInRanges(&AdminNetworks, host);
    if (overLimit || shuttingDown) {
        Logger::Instance()->Log(LOG_GAME, "server: connection from %s refused (%s)", connection->peerText,
                                overLimit ? "too many from the address" : "shutting down");
        ClosePlayerConnection(connection);
        return 0;
    }
    connection->lpPlayInfo = slot;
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
        smCONNECTION* c = p.lpsmSock;
        if (!c || p.szID[0] || p.nLinkKind != LINK_KIND_CLIENT || IsLoginBeingChecked(&p)) continue;
        const DWORD since = dwServerTick - AtomicGet(c->connectTime);
        if (static_cast<int32_t>(since) < static_cast<int32_t>(LOGIN_DEADLINE_MS)) continue;
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: connection from %s closed: no login within %u s",
                                i, c->peerText, static_cast<unsigned>(LOGIN_DEADLINE_MS / 1000));
        ClosePlayerConnection(c);
        ++closed;
    }
    return closed;
}

int ClosePlayerConnection(smCONNECTION* connection) {
    if (!connection || AtomicGet(connection->sock) == 0) return 1;
    // The server's own close: its player leaves, he is not held for a link check.
    if (rsPLAYINFO* p = connection->lpPlayInfo; p && p->lpsmSock == connection) MarkClosedOnPurpose(p);
    // Never closed without the table: the close waits for the lock (the server's own callers hold
    // it already, taken before the update lock). The connection's threads are stopped by their
    // flags and a shutdown of the socket and then joined, or the pool's workers let go of it; no
    // thread is ever killed.
    LockConnectionTable();
    connection->Close();
    UnlockConnectionTable();
    return 1;
}
