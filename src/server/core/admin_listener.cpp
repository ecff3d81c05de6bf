// The administrator listener. It serves the loopback address only, one peer at a time, from a
// thread of its own; each command record is handled inside the server update lock.
#include "server/core/admin_listener.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "server/core/admin_commands.h"
#include "server/core/server_core.h"
#include "server/core/server_settings_file.h"

#include "winsock.h"

#include <cstring>

int nAdminSecretRefusals = 0;
int nAdminPeersAccepted = 0;
int nAdminCommandsServed = 0;

namespace {

constexpr DWORD ADMIN_POLL_MS = 100;

SOCKET AdminSocket = INVALID_SOCKET;
HANDLE AdminThread = nullptr;
int32_t AdminStopAsked = 0;
int AdminPort = 0;

bool StopAsked() {
    return AtomicGet(AdminStopAsked) != 0;
}

// Waits until s can be read, the stop is asked or ADMIN_PEER_IDLE_MS have passed since start.
bool WaitReadable(SOCKET s, DWORD start) {
    while (!StopAsked()) {
        if (GetTickCount() - start > ADMIN_PEER_IDLE_MS) return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        TIMEVAL wait{0, static_cast<long>(ADMIN_POLL_MS * 1000)};
        const int r = select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait);
        if (r > 0) return true;
        if (r < 0) return false;
    }
    return false;
}

// Reads exactly n bytes; false when the peer closed, the stop was asked, or the bytes had not all
// come ADMIN_PEER_IDLE_MS after start. The bound is on the whole record, not on each read: a peer
// that trickles a byte now and then would otherwise hold the one-peer listener for ever.
bool ReadExactly(SOCKET s, uint8_t* out, int n, DWORD start) {
    int got = 0;
    while (got < n) {
        if (!WaitReadable(s, start)) return false;
        const int r = recv(s, reinterpret_cast<char*>(out + got), n - got, 0);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

bool SendAll(SOCKET s, const uint8_t* data, int n) {
    int sent = 0;
    while (sent < n) {
        const int r = send(s, reinterpret_cast<const char*>(data + sent), n - sent, 0);
        if (r <= 0) return false;
        sent += r;
    }
    return true;
}

// The peer's first record names the administrator secret, within ADMIN_PEER_IDLE_MS of its accept.
bool PresentsSecret(SOCKET s, DWORD accepted) {
    uint8_t record[ADMIN_SECRET_RECORD_SIZE];
    if (!ReadExactly(s, record, ADMIN_SECRET_RECORD_SIZE, accepted)) return false;
    int32_t head[2];
    std::memcpy(head, record, sizeof head);
    char given[ADMIN_SECRET_TEXT_SIZE] = {};
    std::memcpy(given, record + 8, ADMIN_SECRET_TEXT_SIZE);
    given[ADMIN_SECRET_TEXT_SIZE - 1] = '\0';
    char wanted[ADMIN_SECRET_TEXT_SIZE] = {};
    const bool have = GetServerSecret(ADMIN_SECRET_SETTING, wanted, sizeof wanted) && wanted[0];
    // Both texts are compared whole with the zeros after them, so the time says nothing of the
    // secret's length or of where the texts differ.
    const int same = ConstantTimeEquals(given, wanted, ADMIN_SECRET_TEXT_SIZE);
    SecureClear(record, sizeof record);
    SecureClear(given, sizeof given);
    SecureClear(wanted, sizeof wanted);
    return have && head[0] == ADMIN_SECRET_RECORD_SIZE && head[1] == static_cast<int32_t>(MSG_ADMIN_SECRET) &&
           same;
}

void ServePeer(SOCKET s, const char* peerText, DWORD accepted) {
    if (!PresentsSecret(s, accepted)) {
        AtomicAdd(nAdminSecretRefusals, 1);
        Logger::Instance()->Log(LOG_ERROR, "server: an administrator peer from %s did not present the secret",
                                peerText);
        return;
    }
    uint8_t record[COMMAND_RECORD_SIZE];
    for (;;) {
        // Each record comes whole within ADMIN_PEER_IDLE_MS of the end of the one before.
        const DWORD start = GetTickCount();
        if (!ReadExactly(s, record, 8, start)) return;
        int32_t head[2];
        std::memcpy(head, record, sizeof head);
        if (head[0] != COMMAND_RECORD_SIZE || head[1] != static_cast<int32_t>(MSG_COMMAND_RECORD)) {
            Logger::Instance()->Log(LOG_ERROR,
                                    "server: an administrator peer sent a record of size %d, code 0x%08X",
                                    head[0], static_cast<uint32_t>(head[1]));
            return;
        }
        if (!ReadExactly(s, record + 8, COMMAND_RECORD_SIZE - 8, start)) return;
        uint8_t reply[COMMAND_REPLY_SIZE];
        EnterServerUpdate();
        const int n = HandleCommandRecord(peerText, MessageReader(record, COMMAND_RECORD_SIZE), reply);
        ++nAdminCommandsServed;
        LeaveServerUpdate();
        if (n > 0 && !SendAll(s, reply, n)) return;
    }
}

DWORD WINAPI AdminListenerThread(LPVOID) {
    while (!StopAsked()) {
        if (!WaitReadable(AdminSocket, GetTickCount())) continue;
        sockaddr_in peer{};
        int length = sizeof peer;
        SOCKET s = accept(AdminSocket, reinterpret_cast<sockaddr*>(&peer), &length);
        if (s == INVALID_SOCKET) continue;
        const DWORD accepted = GetTickCount();
        AtomicAdd(nAdminPeersAccepted, 1);
        char peerText[16] = {};
        std::snprintf(peerText, sizeof peerText, "%s", inet_ntoa(peer.sin_addr));
        ServePeer(s, peerText, accepted);
        shutdown(s, SD_BOTH);
        closesocket(s);
    }
    return 0;
}

} // namespace

int StartAdminListener() {
    if (AdminThread || ServerHost.adminPort <= 0) return 0;
    char secret[ADMIN_SECRET_TEXT_SIZE];
    const bool have = GetServerSecret(ADMIN_SECRET_SETTING, secret, sizeof secret) && secret[0];
    SecureClear(secret, sizeof secret);
    if (!have) {
        Logger::Instance()->Log(LOG_ERROR,
                                "server: the administrator listener is off: the secret %s is not set",
                                ADMIN_SECRET_SETTING);
        return 0;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return 0;
    const int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr("127.0.0.1");
    local.sin_port = htons(static_cast<USHORT>(ServerHost.adminPort));
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(s, 4) != 0) {
        Logger::Instance()->Log(LOG_ERROR, "server: the administrator listener could not listen on port %d",
                                ServerHost.adminPort);
        closesocket(s);
        return 0;
    }
    AdminSocket = s;
    AdminPort = ServerHost.adminPort;
    AtomicSet(AdminStopAsked, 0);
    AdminThread = CreateThread(nullptr, 0, AdminListenerThread, nullptr, 0, nullptr);
    if (!AdminThread) {
        closesocket(AdminSocket);
        AdminSocket = INVALID_SOCKET;
        AdminPort = 0;
        return 0;
    }
    Logger::Instance()->Log(LOG_GAME, "server: the administrator listener is on 127.0.0.1:%d", AdminPort);
    return 1;
}

void StopAdminListener() {
    if (!AdminThread) return;
    AtomicSet(AdminStopAsked, 1);
    WaitForSingleObject(AdminThread, INFINITE);
    CloseHandle(AdminThread);
    AdminThread = nullptr;
    closesocket(AdminSocket);
    AdminSocket = INVALID_SOCKET;
    AdminPort = 0;
    AtomicSet(AdminStopAsked, 0);
}

int AdminListenerPort() {
    return AdminPort;
}
