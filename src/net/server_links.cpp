// Connecting, selecting, sharing and closing the server links.
#include "net/server_links.h"

#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "engine/engine_config.h"
#include "net/area_links.h"
#include "net/chat_log.h"
#include "net/connection_hooks.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"
#include "net/net_atomic.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Keeps the four named server links as plain pointers, more than one of which may hold the same
// connection. Connecting or selecting fills the null ones, either with a new connection or by
// copying the pointer of a link to the same server, and records host and port in ServerLinks.
// Closing therefore compares pointers first, so that a shared connection is closed once. A close
// comes back through the hook to OnConnectionClosed, which finds the links by socket value and
// clears them. The area links belong to AreaConnTable and are searched here under FrameLock.
smCONNECTION* lpConnMain = nullptr;
smCONNECTION* lpConnData = nullptr;
smCONNECTION* lpConnUser = nullptr;
smCONNECTION* lpConnExtend = nullptr;
sSERVER_LINK_STATE ServerLinks;
int DisconnectReason = 0;
DWORD DisconnectTime = 0;

namespace {

const char kLinkLostText[] = "서버와의 연결이 끊어 졌습니다";
const char kDataLinkLostText[] = "데이타 서버와의 연결이 끊어 졌습니다";

// Indexed by the LINK_ values, so the order must follow that enum. It holds the addresses of the
// pointers, which lets a loop or an index clear or fill the link itself.
smCONNECTION** const kLinks[LINK_COUNT] = {&lpConnMain, &lpConnData, &lpConnUser, &lpConnExtend};

void CopyHost(char* out, const char* host) {
    // Writes at most LINK_HOST_SIZE bytes with the terminator, so a longer name is cut to 31
    // characters. A null host becomes an empty one.
    std::snprintf(out, LINK_HOST_SIZE, "%s", host ? host : "");
}

void Remember(int link, const char* host, int port) {
    CopyHost(ServerLinks.host[link], host);
    ServerLinks.port[link] = port;
}

smCONNECTION* Connect(int link, const char* host, int port) {
    // Recorded before the attempt, so host and port stay known even when the connect fails.
    Remember(link, host, port);
    smCONNECTION* c = ConnectServer(host, port);
    // A new Data connection has had no answer yet; without the wipe, the state of the previous one
    // could later be applied to a server that shares it.
    if (c && link == LINK_DATA) std::memset(ServerLinks.dataState, 0, sizeof ServerLinks.dataState);
    return c;
}

// Data, User and Extend of ConnectServerLinks: their own server when its host is set and is not
// Main's, else the Main connection.
smCONNECTION* ConnectOrShareMain(int link, const char* host, int port) {
    // Only the hosts decide, ignoring case. With the same host the link shares Main and its own
    // port argument is not used.
    if (host[0] && strcasecmp(host, smConfig.mainServerAddr) != 0) return Connect(link, host, port);
    Remember(link, ServerLinks.host[LINK_MAIN], ServerLinks.port[LINK_MAIN]);
    return lpConnMain;
}

// Links are matched by socket value: the connection is still open while it reports its close.
bool SameSocket(const smCONNECTION* link, uint32_t sock) {
    // A closed connection has socket 0, so 0 must match nothing; otherwise all closed connections
    // would count as the same one.
    return link && sock != 0 && AtomicGet(const_cast<smCONNECTION*>(link)->sock) == sock;
}

bool IsLinked(const smCONNECTION* c) {
    if (!c) return false;
    for (smCONNECTION** link : kLinks)
        if (*link == c) return true;
    // The area-server thread changes the area links under the frame lock.
    EnterCriticalSection(&FrameLock);
    bool linked = false;
    for (smCONNECTION* link : AreaConnTable.link)
        linked = linked || link == c;
    for (smCONNECTION* link : AreaConnTable.current)
        linked = linked || link == c;
    LeaveCriticalSection(&FrameLock);
    return linked;
}

} // namespace

int CloseIfUnlinked(smCONNECTION* connection) {
    // A connection still used by another link stays open, so a caller replacing a link clears or
    // changes its pointer first. Null and already closed connections also give 0.
    if (!connection || IsLinked(connection) || AtomicGet(connection->sock) == 0) return 0;
    connection->Close();
    return 1;
}

smCONNECTION* ConnectServerLinks() {
    // Only null links are filled, so a call after a partial failure tries just what is still
    // absent. With only the Main host configured, all four pointers end up on one connection.
    if (!lpConnMain) {
        const char* host = smConfig.mainServerAddr[0] ? smConfig.mainServerAddr : DEFAULT_MAIN_HOST;
        const int port = smConfig.mainServerPort ? smConfig.mainServerPort : PortServerPort;
        lpConnMain = Connect(LINK_MAIN, host, port);
        if (!lpConnMain) return nullptr;
    }
    if (!lpConnData)
        lpConnData = ConnectOrShareMain(LINK_DATA, smConfig.dataServerAddr, smConfig.dataServerPort);
    if (lpConnData && !lpConnUser)
        lpConnUser = ConnectOrShareMain(LINK_USER, smConfig.userServerAddr, smConfig.userServerPort);
    if (lpConnData && !lpConnExtend)
        lpConnExtend = ConnectOrShareMain(LINK_EXTEND, smConfig.extendServerAddr, smConfig.extendServerPort);
    // Extend is not part of the result: when only its connect failed, this still returns Main.
    return lpConnMain && lpConnData && lpConnUser ? lpConnMain : nullptr;
}

smCONNECTION* ConnectDataLink() {
    if (lpConnData || !smConfig.dataServerAddr[0]) return nullptr;
    lpConnData = Connect(LINK_DATA, smConfig.dataServerAddr, DataLinkPort);
    return lpConnData;
}

namespace {

// Main from the Data connection when it is the same host and port, else its own connection.
void SelectMainLink(const char* host, int port) {
    if (lpConnMain) return;
    // The port comes from ServerLinks, where Connect recorded it when the Data link was made.
    if (lpConnData && std::strcmp(lpConnData->peerText, host) == 0 && ServerLinks.port[LINK_DATA] == port) {
        lpConnMain = lpConnData;
        Remember(LINK_MAIN, host, port);
        ServerLinks.mainSharesData = 1;
    } else {
        lpConnMain = Connect(LINK_MAIN, host, port);
        ServerLinks.mainSharesData = 0;
    }
}

// User or Extend: the Main connection when it is the same host and port (or, for Extend, when no
// host is given), else its own connection.
void SelectLinkSharingMain(int link, const char* host, int port, bool emptyShares) {
    smCONNECTION*& target = *kLinks[link];
    if (target) return;
    // When Extend has no host and Main could not be made, this copies a null pointer, which
    // SelectLinks then reports as a failure.
    if ((lpConnMain && std::strcmp(lpConnMain->peerText, host) == 0 && ServerLinks.port[LINK_MAIN] == port) ||
        (emptyShares && !host[0])) {
        target = lpConnMain;
        Remember(link, ServerLinks.host[LINK_MAIN], ServerLinks.port[LINK_MAIN]);
    } else {
        target = Connect(link, host, port);
    }
}

smCONNECTION* SelectLinks(const char* mainHost, int mainPort, const char* userHost, int userPort,
                          const char* extendHost, int extendPort, bool withExtend) {
    if (!mainHost) mainHost = "";
    if (!userHost) userHost = "";
    if (!extendHost) extendHost = "";
    CopyHost(smConfig.mainServerAddr, mainHost);
    CopyHost(smConfig.userServerAddr, userHost);
    if (withExtend) CopyHost(smConfig.extendServerAddr, extendHost);

    // Links to another server are dropped before the new ones are made.
    const struct {
        smCONNECTION* link;
        const char* host;
    } chosen[] = {
        {lpConnMain, mainHost}, {lpConnUser, userHost}, {withExtend ? lpConnExtend : nullptr, extendHost}};
    // One link to another host drops the whole set. The entries are copies that go stale once the
    // links are closed, hence the break. A null entry, such as Extend when it is not wanted, is
    // passed over.
    for (const auto& c : chosen)
        if (c.link && std::strcmp(c.link->peerText, c.host) != 0) {
            CloseGameServerLinks();
            break;
        }

    SelectMainLink(mainHost, mainPort);
    SelectLinkSharingMain(LINK_USER, userHost, userPort, false);
    if (withExtend) SelectLinkSharingMain(LINK_EXTEND, extendHost, extendPort, true);
    // Links that did connect stay in place after a failure, and the next selection reuses them if
    // their hosts still match.
    if (!lpConnMain || !lpConnUser || (withExtend && !lpConnExtend)) return nullptr;
    // The Data server's answer to the Data link already came: it stands for this server too.
    if (ServerLinks.mainSharesData) ApplyDataState(ServerLinks.dataState);
    return lpConnMain;
}

} // namespace

smCONNECTION* SelectGameServerLinks(const char* mainHost, int mainPort, const char* userHost, int userPort,
                                    const char* extendHost, int extendPort) {
    return SelectLinks(mainHost, mainPort, userHost, userPort, extendHost, extendPort, true);
}

smCONNECTION* SelectMainUserLinks(const char* mainHost, int mainPort, const char* userHost, int userPort) {
    return SelectLinks(mainHost, mainPort, userHost, userPort, nullptr, 0, false);
}

smCONNECTION* GetConnectionByType(int serverType) {
    switch (serverType) {
    case 1:
        return lpConnMain;
    case 2:
        return lpConnUser;
    case 3:
        return lpConnExtend && lpConnExtend != lpConnMain ? lpConnExtend : lpConnUser;
    case 11:
        return AreaConnTable.current[0];
    case 12:
        return AreaConnTable.current[1];
    default:
        return nullptr;
    }
}

smCONNECTION* GetAreaConnection() {
    const int slot = LinkPlayerStageSlot();
    // The slot indexes the two entries of current, so anything outside 0 and 1 is turned away
    // first.
    if (slot < 0 || slot > 1) return nullptr;
    if (AreaConnTable.areaMode) return AreaConnTable.current[slot];
    int area = 0, kind = 0;
    return LinkStageField(slot, &area, &kind) ? GetConnectionByType(kind) : nullptr;
}

int CloseGameServerLinks() {
    // Data outlives the game links. If Main was taken from Data and User from Main, all three
    // tests fail, nothing is closed, and only the pointers are cleared below.
    if (lpConnExtend && lpConnExtend != lpConnMain && lpConnExtend != lpConnData) lpConnExtend->Close();
    if (lpConnUser && lpConnUser != lpConnMain && lpConnUser != lpConnData) lpConnUser->Close();
    if (lpConnMain && lpConnMain != lpConnData) lpConnMain->Close();
    lpConnMain = lpConnUser = lpConnExtend = nullptr;
    ServerLinks.mainSharesData = 0;
    // Closing a named link makes OnConnectionClosed set this time. It is reset after the closes,
    // or a deliberate close would leave the disconnect notice showing.
    DisconnectTime = 0;
    // The game the key was given for is over: the next entry brings a new one.
    SetLinkSessionKey(nullptr);
    return 1;
}

int CloseAllServerLinks() {
    // Each close clears the links it served (OnConnectionClosed), so every pointer is read anew.
    if (lpConnData && lpConnData != lpConnMain) lpConnData->Close();
    if (lpConnUser && lpConnUser != lpConnMain) lpConnUser->Close();
    if (lpConnExtend && lpConnExtend != lpConnMain) lpConnExtend->Close();
    if (lpConnMain) lpConnMain->Close();
    // A link whose socket was already 0 is not matched by OnConnectionClosed, so the pointers are
    // cleared here in any case.
    lpConnMain = lpConnData = lpConnUser = lpConnExtend = nullptr;
    ServerLinks.mainSharesData = 0;
    DisconnectTime = 0;
    SetLinkSessionKey(nullptr);
    return 1;
}

namespace {

// Every connection the client closes comes back here.
[[maybe_unused]] const bool ConnectionClosedHookSet = [] {
    ClientConnectionClosedHook = OnConnectionClosed;
    return true;
}();

} // namespace

int OnConnectionClosed(smCONNECTION* connection) {
    if (!connection) return 1;
    if (NetworkServerMode) return OnServerConnectionClosed(connection);
    const uint32_t sock = AtomicGet(connection->sock);
    bool named = true;
    // Main is tested first because it may be shared. If Main, Data and User are one connection,
    // this branch clears all three and adds a single chat line.
    if (SameSocket(lpConnMain, sock)) {
        AddChatLine(kLinkLostText);
        for (smCONNECTION** link : kLinks)
            if (SameSocket(*link, sock)) *link = nullptr;
    } else if (SameSocket(lpConnData, sock)) {
        AddChatLine(kDataLinkLostText);
        lpConnData = nullptr;
    } else if (SameSocket(lpConnUser, sock) || SameSocket(lpConnExtend, sock)) {
        AddChatLine(kLinkLostText);
        if (SameSocket(lpConnUser, sock)) lpConnUser = nullptr;
        if (SameSocket(lpConnExtend, sock)) lpConnExtend = nullptr;
    } else {
        named = false;
    }
    if (named) {
        DisconnectTime = GetTickCount();
        LinkLost();
        return 1;
    }
    EnterCriticalSection(&FrameLock);
    // Only link decides whether this was an area connection, but current may point to it too and
    // is cleared with it. Such a loss sets no disconnect time and adds no chat line.
    const bool area = AreaConnTable.areaMode &&
                      (SameSocket(AreaConnTable.link[0], sock) || SameSocket(AreaConnTable.link[1], sock));
    if (area) {
        for (smCONNECTION*& link : AreaConnTable.link)
            if (SameSocket(link, sock)) link = nullptr;
        for (smCONNECTION*& link : AreaConnTable.current)
            if (SameSocket(link, sock)) link = nullptr;
    }
    // Left before PlayerTableLock is taken, so this function never holds both locks at once.
    LeaveCriticalSection(&FrameLock);
    if (area) return 1;
    // A peer connection: its unit keeps no models.
    EnterCriticalSection(&PlayerTableLock);
    if (connection->ownerUnit) LinkReleasePeerUnit(connection->ownerUnit);
    LeaveCriticalSection(&PlayerTableLock);
    return 1;
}

void ApplyDataState(const void* block) {
    if (!block) return;
    sDATA_STATE state;
    // The block is raw bytes with no promised alignment, so it is copied before its fields are
    // read. It must hold at least sizeof state bytes.
    std::memcpy(&state, block, sizeof state);
    int status = 0;
    // The version outranks the busy count: a minimum one above this build with a busy count of 5
    // reports 1, not 2. A minimum equal to this build is accepted.
    if (state.minimumVersion > CLIENT_BUILD_NUMBER)
        status = 1;
    else if (state.busyCount > 0)
        status = 2;
    LinkLoginStatus(status);
}
