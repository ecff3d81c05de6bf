// The clan web service's listener: one thread that accepts, reads each request whole within its
// time, answers it under the server update lock and closes the connection.
#include "server/clan_web/clan_web_listener.h"

#include "base/logger.h"
#include "net/net_atomic.h"
#include "server/clan_web/clan_book.h"
#include "server/clan_web/clan_pages.h"
#include "server/clan_web/http_request.h"
#include "server/core/server_core.h"
#include "server/core/server_settings_file.h"

#include "win32_time.h"
#include "winsock.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Upper bound on one wait in select, so a stop request is noticed and overdue peers are checked
// even when no traffic arrives.
constexpr DWORD POLL_MS = 100;

// One accepted connection with the bytes received so far. A socket of INVALID_SOCKET marks it as
// finished, and ListenerMain drops it from its list later in the same round.
struct Peer {
    SOCKET s = INVALID_SOCKET;
    uint32_t address = 0; // network order
    DWORD accepted = 0;
    std::string data;
};

SOCKET ListenSocketOf = INVALID_SOCKET;
// Doubles as the running flag: non-null from a successful start until StopClanWebService has
// joined the thread.
HANDLE ListenerThread = nullptr;
int32_t StopAsked = 0;
int ListeningPort = 0;
ClanBook Book;
std::unique_ptr<ClanWebPages> Pages;

// Loops because send may take only part of the data. On an error it gives up silently, as both
// callers close the connection next anyway.
void SendAll(SOCKET s, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const int r = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (r <= 0) return;
        sent += static_cast<size_t>(r);
    }
}

void Close(Peer& peer) {
    shutdown(peer.s, SD_BOTH);
    closesocket(peer.s);
    peer.s = INVALID_SOCKET;
}

void Refuse(Peer& peer, int status) {
    SendAll(peer.s, FormatClanHttpReply(status, ""));
    Close(peer);
}

void Answer(Peer& peer, const sCLAN_HTTP_REQUEST& request) {
    // The lock covers only the building of the reply. Sending happens after its release, so a slow
    // peer can't hold up the server's update.
    EnterServerUpdate();
    const sCLAN_WEB_REPLY reply =
        Pages->Answer(request, peer.address, static_cast<int64_t>(win_time(nullptr)));
    LeaveServerUpdate();
    SendAll(peer.s, FormatClanHttpReply(reply.status, reply.body, reply.type));
    Close(peer);
}

// Reads what the peer sent; answers and closes it once its request is whole (or refused).
void Read(Peer& peer) {
    char piece[2048];
    // One byte beyond the limit is let in, so an oversized request can be told from one that
    // exactly fills it. The buffer never grows past limit + 1, which also keeps this unsigned
    // subtraction from wrapping.
    const size_t room = CLAN_HTTP_REQUEST_LIMIT + 1 - peer.data.size();
    const int n = recv(peer.s, piece, static_cast<int>(room < sizeof piece ? room : sizeof piece), 0);
    // Zero means the peer ended its side, negative an error; either way the connection is dropped
    // without a reply.
    if (n <= 0) {
        Close(peer);
        return;
    }
    peer.data.append(piece, static_cast<size_t>(n));
    sCLAN_HTTP_REQUEST request;
    // The whole buffer is parsed again after each piece, so a request may arrive split at any
    // point. INCOMPLETE leaves the peer open for a later round.
    switch (ParseClanHttpRequest(peer.data.data(), peer.data.size(), &request)) {
    case ClanHttpParse::INCOMPLETE:
        return;
    case ClanHttpParse::MALFORMED:
        Refuse(peer, 400);
        return;
    case ClanHttpParse::TOO_LARGE:
        Refuse(peer, 413);
        return;
    case ClanHttpParse::COMPLETE:
        Answer(peer, request);
        return;
    }
}

void AcceptOne(std::vector<Peer>& peers) {
    sockaddr_in from{};
    int length = sizeof from;
    const SOCKET s = accept(ListenSocketOf, reinterpret_cast<sockaddr*>(&from), &length);
    if (s == INVALID_SOCKET) return;
    Peer peer;
    peer.s = s;
    peer.address = from.sin_addr.s_addr;
    peer.accepted = GetTickCount();
    // A peer over the maximum still gets a 503 reply, but never enters the list.
    if (peers.size() >= static_cast<size_t>(CLAN_WEB_PEERS_MAX)) {
        Refuse(peer, 503);
        return;
    }
    peers.push_back(std::move(peer));
}

DWORD WINAPI ListenerMain(LPVOID) {
    std::vector<Peer> peers;
    while (!AtomicGet(StopAsked)) {
        // select overwrites the set with the ready sockets, so it is rebuilt each round.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(ListenSocketOf, &set);
        int highest = static_cast<int>(ListenSocketOf);
        for (const Peer& p : peers) {
            FD_SET(p.s, &set);
            if (static_cast<int>(p.s) > highest) highest = static_cast<int>(p.s);
        }
        TIMEVAL wait{0, static_cast<long>(POLL_MS * 1000)};
        const int ready = select(highest + 1, &set, nullptr, nullptr, &wait);
        if (ready < 0) continue;
        for (Peer& p : peers)
            if (FD_ISSET(p.s, &set)) Read(p);
        // A request not whole in its time is refused: a slow peer holds no place for long.
        const DWORD now = GetTickCount();
        // Unsigned subtraction stays right when the tick count wraps: accepted at 0xFFFFFF00 and
        // now 0x00000100 gives 512 ms.
        for (Peer& p : peers)
            if (p.s != INVALID_SOCKET && now - p.accepted > CLAN_WEB_REQUEST_MS) Refuse(p, 408);
        // Read and Refuse only mark peers, so the loops above never change the vector they walk.
        // Marked ones must go before the next round puts the sockets in a set.
        std::erase_if(peers, [](const Peer& p) { return p.s == INVALID_SOCKET; });
        // Accepting comes last, so a place freed in this round is already available: with 16 peers
        // and one just answered, the newcomer gets in.
        if (ready > 0 && FD_ISSET(ListenSocketOf, &set)) AcceptOne(peers);
    }
    for (Peer& p : peers)
        Close(p);
    return 0;
}

} // namespace

int StartClanWebServiceAt(const char* address, int port, const char* bookPath) {
    if (ListenerThread || port < 0 || port > 65535) return 0;
    if (!address) address = "127.0.0.1";
    if (!Book.Load(bookPath)) return 0;
    // Takes a numeric IPv4 address only; a host name fails here.
    const ULONG bindAddress = inet_addr(address);
    if (bindAddress == INADDR_NONE) return 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return 0;
    const int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = bindAddress;
    local.sin_port = htons(static_cast<USHORT>(port));
    sockaddr_in bound{};
    int boundLength = sizeof bound;
    // getsockname supplies the port really bound, which matters when the caller passed 0.
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        Logger::Instance()->Log(LOG_ERROR, "clan web: could not listen on %s:%d", address, port);
        closesocket(s);
        return 0;
    }
    // The thread uses the socket, the pages and the stop flag as soon as it runs, so all are set
    // before it is created.
    ListenSocketOf = s;
    ListeningPort = ntohs(bound.sin_port);
    Pages = std::make_unique<ClanWebPages>(&Book);
    AtomicSet(StopAsked, 0);
    ListenerThread = CreateThread(nullptr, 0, ListenerMain, nullptr, 0, nullptr);
    if (!ListenerThread) {
        closesocket(ListenSocketOf);
        ListenSocketOf = INVALID_SOCKET;
        ListeningPort = 0;
        Pages.reset();
        return 0;
    }
    Logger::Instance()->Log(LOG_GAME, "clan web: the clan web service is on %s:%d (%d clans)", address,
                            ListeningPort, static_cast<int>(Book.clans().size()));
    return 1;
}

int StartClanWebService() {
    if (!ServerHost.clanWebService) return 0;
    // Port 0 is refused here, though StartClanWebServiceAt accepts it as a free port.
    if (ServerHost.clanWebPort <= 0) {
        Logger::Instance()->Log(LOG_ERROR,
                                "clan web: clanWebService=1 without a clanWebPort: the service is off");
        return 0;
    }
    return StartClanWebServiceAt(ServerHost.listenAddress, ServerHost.clanWebPort, CLAN_BOOK_FILE);
}

void StopClanWebService() {
    if (!ListenerThread) return;
    AtomicSet(StopAsked, 1);
    // The thread must end before the socket and pages it uses are released. The caller must not
    // hold the server update lock, or a thread waiting for it in Answer would never finish.
    WaitForSingleObject(ListenerThread, INFINITE);
    CloseHandle(ListenerThread);
    ListenerThread = nullptr;
    closesocket(ListenSocketOf);
    ListenSocketOf = INVALID_SOCKET;
    ListeningPort = 0;
    Pages.reset();
    AtomicSet(StopAsked, 0);
}

int ClanWebServicePort() {
    return ListeningPort;
}

std::vector<std::string> ClanMatesOf(const char* character) {
    // Book keeps its clans after a stop, so the thread handle is tested to give an empty list
    // while the service is off.
    const sCLAN* clan = ListenerThread && character ? Book.ClanOf(character) : nullptr;
    return clan ? ClanMembersOf(*clan) : std::vector<std::string>();
}
