// The listening side of the server mode: the listening socket and the peers it accepts into the
// connection table. A peer that finds every slot taken is told the server is busy before it is
// closed, so its client can say so.
#include "base/logger.h"
#include "net/connection_hooks.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "protocol/link_messages.h"
#include "net/server_mode.h"
#include "net/socket_window_messages.h"

#include <cstdio>
#include <cstring>

char ServerHostName[HOST_NAME_SIZE];
sockaddr_in ListenAddress;

namespace {

// What the game server's greeting carries in its fourth word.
constexpr int32_t WELCOME_VALUE = 167;
// At most this much of what a turned-away peer already sent is read before its socket is closed
// (unread bytes would make the close a reset, which can take the greeting with it).
constexpr int TURN_AWAY_DRAIN_LIMIT = 65536;

// The server runs headless: a failure to listen goes to the log, with its title.
void ListenFailure(const char* title, const char* text) {
    Logger::Instance()->Log(LOG_ERROR, "%s: %s", title, text);
}

// Greets a peer with the busy count, wrapped as the server's first message on a connection is,
// ends the stream and reads what the peer already sent, so that the close does not reset the
// connection and take the greeting with it.
void GreetBusyAndEnd(SOCKET s, BYTE keyByte, int32_t busyCount) {
    ULONG nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    const sDATA_STATE welcome = MakeDataState(busyCount, WELCOME_VALUE);
    BYTE wrapped[sizeof welcome + kWrapGrowth];
    const DWORD w = (static_cast<DWORD>(keyByte) << 8) | static_cast<DWORD>(win_rand() % 255);
    WrapMessage(kWrapTag | w, kFirstSendSerial, &welcome, wrapped, ProtocolKeyByte);
    send(s, reinterpret_cast<const char*>(wrapped), sizeof wrapped, 0);
    shutdown(s, SD_SEND);
    char drain[4096];
    for (int read = 0; read < TURN_AWAY_DRAIN_LIMIT;) {
        const int got = recv(s, drain, sizeof drain, 0);
        if (got <= 0) break;
        read += got;
    }
}

// Accepts the pending peer, greets it with the busy count and closes it.
void TurnAwayPeer(SOCKET listenSocket) {
    sockaddr_in from{};
    int length = sizeof from;
    SOCKET s = accept(listenSocket, reinterpret_cast<sockaddr*>(&from), &length);
    if (s == INVALID_SOCKET) return;
    GreetBusyAndEnd(s, from.sin_addr.S_un.S_un_b.s_b1, ConnectionTableSize);
    closesocket(s);
}

} // namespace

uint32_t ListenHostAddress = 0;

int FillListenAddress(int port, int byName) {
    memset(&ListenAddress, 0, sizeof ListenAddress);
    ListenAddress.sin_family = AF_INET;
    ListenAddress.sin_port = htons(static_cast<USHORT>(port));
    if (gethostname(ServerHostName, sizeof ServerHostName) != 0) ServerHostName[0] = '\0';
    ServerHostName[sizeof ServerHostName - 1] = '\0';
    if (!byName) {
        ListenAddress.sin_addr.s_addr = htonl(ListenHostAddress);
        return 1;
    }
    hostent* h = gethostbyname(ServerHostName);
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) {
        char text[HOST_NAME_SIZE + 96];
        const int error = WSAGetLastError();
        snprintf(text, sizeof text, "%d is the error. Make sure '%s' is listed in the hosts file. [%s]",
                 error, ServerHostName, DescribeSocketError(error));
        ListenFailure("gethostbyname() failed.", text);
        return 0;
    }
    memcpy(&ListenAddress.sin_addr, h->h_addr_list[0], 4);
    return 1;
}

int StartListenSocket(int port) {
    CloseListenSocket();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        ListenFailure("Error", "socket() failed");
        return 0;
    }
    // The error's number, and in words what it means after the text: a number alone tells a player
    // nothing.
    char text[128];
    if (!FillListenAddress(port, 0)) {
        closesocket(s);
        return 0;
    }
    if (bind(s, reinterpret_cast<const sockaddr*>(&ListenAddress), sizeof ListenAddress) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        snprintf(text, sizeof text, "%d is the error [%s]", error, DescribeSocketError(error));
        ListenFailure("bind(sock) failed", text);
        closesocket(s);
        return 0;
    }
    if (listen(s, LISTEN_BACKLOG) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        snprintf(text, sizeof text, "%d is the error [%s]", error, DescribeSocketError(error));
        ListenFailure("listen(sock) failed", text);
        closesocket(s);
        return 0;
    }
    if (WSAAsyncSelect(s, NotifyWindow, WM_SOCKET_ACCEPT, FD_ACCEPT) != 0) {
        const int error = WSAGetLastError();
        snprintf(text, sizeof text, "%d (0x%x) [%s]", error, static_cast<unsigned>(error),
                 DescribeSocketError(error));
        ListenFailure("Error on WSAAsyncSelect()", text);
        SetWindowTextA(NotifyWindow, "Async listen cancelled");
        closesocket(s);
        return 0;
    }
    ListenSocket = s;
    return 1;
}

int AcceptPeer(smCONNECTION* slot, SOCKET listenSocket, int event) {
    if (WSAGETSELECTERROR(event) != 0) return -2;
    sockaddr_in from{};
    int length = sizeof from;
    SOCKET s = accept(listenSocket, reinterpret_cast<sockaddr*>(&from), &length);
    if (s == INVALID_SOCKET) return 0;
    char peer[16];
    snprintf(peer, sizeof peer, "%s", inet_ntoa(from.sin_addr));
    ResetServerStream(slot);
    slot->Attach(s, peer, ntohs(from.sin_port), 0);
    if (slot->selectResult != 0) {
        closesocket(s);
        slot->recv.sock = 0;
        slot->send.sock = 0;
        AtomicSet(slot->sock, 0u);
        return -3;
    }
    slot->peerAddr = from;
    slot->addrLength = length;
    AttachPeerConnection(slot);
    const int size = SERVER_SOCKET_BUFFER_SIZE;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
    return 1;
}

int AcceptConnection(UINT_PTR socket, int event) {
    // Accept events come only for the listening socket of server mode.
    if (!NetworkServerMode || socket == 0 || socket != ListenSocket) return 0;
    int result = 0;
    LockConnectionTable();
    smCONNECTION* slot = nullptr;
    for (smCONNECTION& c : ConnectionSlots())
        if (c.IsFree()) {
            slot = &c;
            break;
        }
    if (slot)
        result = AcceptPeer(slot, socket, event);
    else
        TurnAwayPeer(socket);
    UnlockConnectionTable();
    return result;
}

int TurnAwayConnection(smCONNECTION* connection, int busyCount) {
    if (!connection || AtomicGet(connection->sock) == 0) return 0;
    LockConnectionTable();
    const SOCKET s = AtomicGet(connection->sock);
    // Nothing was sent on it yet: the greeting is its first message.
    if (s != 0 && connection->sendSerial == kFirstSendSerial && AtomicGet(connection->send.idle) &&
        AtomicGet(connection->pendingSends) == 0)
        GreetBusyAndEnd(s, connection->peerAddr.sin_addr.S_un.S_un_b.s_b1, busyCount);
    connection->Close();
    UnlockConnectionTable();
    return 1;
}
