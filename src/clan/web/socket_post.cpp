// The clan web client's socket transport: a raw request over TCP to the image host, read back
// until the host closes the connection.
#include "clan/web/clan_web_client.h"
#include "win32.h"
#include "winsock.h"

#include <cstring>

namespace {

constexpr int READ_PIECE = 100;
// An answer is whole only when more than this arrived before the close (a mark image is longer).
constexpr int WHOLE_ANSWER_MORE_THAN = 3125;
constexpr DWORD ANSWER_LIMIT_MS = 10000;
constexpr DWORD LOOKUP_LIMIT_MS = 10000;

bool Readable(SOCKET s, DWORD ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    TIMEVAL wait;
    wait.tv_sec = static_cast<long>(ms / 1000);
    wait.tv_usec = static_cast<long>(ms % 1000) * 1000;
    return select(0, &set, nullptr, nullptr, &wait) > 0;
}

bool Connect(SOCKET s, const char* host, int port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<USHORT>(port));
    address.sin_addr.s_addr = inet_addr(host);
    if (address.sin_addr.s_addr == INADDR_NONE) {
        hostent* found = plat::GetHostByNameWithin(host, LOOKUP_LIMIT_MS);
        if (!found || !found->h_addr || found->h_length != 4) return false;
        std::memcpy(&address.sin_addr, found->h_addr, 4);
    }
    return connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Reads the answer until the host closes the connection; the count handed back is what the reply
// holds.
int ReadAnswer(SOCKET s, int answerTimeout, char* reply, int replySize, int* replyLength) {
    if (!Readable(s, static_cast<DWORD>(answerTimeout > 0 ? answerTimeout : 0) * 1000)) return WEB_NO_ANSWER;
    const DWORD start = GetTickCount();
    int received = 0;
    long long arrived = 0;
    for (;;) {
        char piece[READ_PIECE];
        const int n = recv(s, piece, sizeof piece, 0);
        if (n == 0) {
            // A close after a short answer is an incomplete answer at once, rather than a read of
            // the closed socket spun until the ten seconds are over.
            if (arrived <= WHOLE_ANSWER_MORE_THAN) return WEB_INCOMPLETE;
            *replyLength = received;
            return WEB_FETCHED;
        }
        if (n < 0) return WEB_NO_ANSWER;
        arrived += n;
        const int room = replySize - 1 - received;
        const int kept = n < room ? n : room;
        if (kept > 0) {
            std::memcpy(reply + received, piece, static_cast<size_t>(kept));
            received += kept;
            reply[received] = 0;
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed > ANSWER_LIMIT_MS) return WEB_INCOMPLETE;
        // A host that stops sending without closing would hold the read for ever.
        if (!Readable(s, ANSWER_LIMIT_MS - elapsed + 1)) return WEB_INCOMPLETE;
    }
}

} // namespace

int WebDBClient::SocketPost(const char* text, char* reply, int replySize, int* replyLength) {
    if (replyLength) *replyLength = 0;
    if (!text || !reply || replySize < 1 || !replyLength) return WEB_CANNOT_CONNECT;
    reply[0] = 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return WEB_NO_SOCKET_LAYER;
    if (data.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
        return WEB_SOCKET_VERSION;
    }
    int result = WEB_CANNOT_CONNECT;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s != INVALID_SOCKET) {
        if (Connect(s, imageHost, imagePort)) {
            const int length = static_cast<int>(std::strlen(text)) + 1;
            result = send(s, text, length, 0) == length
                         ? ReadAnswer(s, answerTimeout, reply, replySize, replyLength)
                         : WEB_NO_ANSWER;
        }
        closesocket(s);
    }
    WSACleanup();
    return result;
}
