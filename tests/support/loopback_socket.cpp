/*
 * Builds byte messages and moves them over plain TCP sockets. A message begins with two 4-byte
 * words, its size and its code, and the size counts the whole message, which is how ReadFramed
 * finds the end of one in a stream. Reads wait in short select steps, so a silent peer ends them
 * at the deadline; sends have no such bound.
 */
#include "support/loopback_socket.h"

#include "net/protocol.h"

#include <chrono>
#include <cstring>

namespace net_test {

// The size word keeps the size as given, even below 8: Message(3, code) is 8 bytes that claim 3,
// which ReadFramed turns down. Body bytes are fill plus their offset, modulo 256, so fill 250
// starts the body with 2.
std::vector<BYTE> Message(int size, uint32_t code, BYTE fill) {
    std::vector<BYTE> m(static_cast<size_t>(size < 8 ? 8 : size), fill);
    memcpy(m.data(), &size, 4);
    memcpy(m.data() + 4, &code, 4);
    for (size_t i = 8; i < m.size(); ++i)
        m[i] = static_cast<BYTE>(fill + i);
    return m;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

SOCKET OpenLoopbackListener(int port, int* boundPort, const char* host) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr(host);
    at.sin_port = htons(static_cast<USHORT>(port));
    int length = sizeof at;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 128) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    if (boundPort) *boundPort = ntohs(at.sin_port);
    return s;
}

bool SendAllBytes(SOCKET s, const BYTE* bytes, size_t length) {
    size_t at = 0;
    while (at < length) {
        // A send may take only part: if 6 of 10 bytes go, the next starts at offset 6 with 4 left.
        const int n = send(s, reinterpret_cast<const char*>(bytes + at), static_cast<int>(length - at), 0);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Waits up to a tenth of a second for the socket to have something to read (or its end).
bool Readable(SOCKET s) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    TIMEVAL tv{0, 100000};
    // A closed stream counts as readable too; the recv that follows returns 0.
    return select(0, &readable, nullptr, nullptr, &tv) > 0;
}

} // namespace

std::vector<BYTE> ReadBytes(SOCKET s, size_t length, int timeoutMs) {
    std::vector<BYTE> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < length && std::chrono::steady_clock::now() < deadline) {
        if (!Readable(s)) continue;
        char buffer[16384];
        // Asks for no more than is missing, so the next message's bytes stay in the socket.
        const size_t want = length - out.size() < sizeof buffer ? length - out.size() : sizeof buffer;
        const int n = recv(s, buffer, static_cast<int>(want), 0);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

std::vector<BYTE> ReadFramed(SOCKET s, int timeoutMs) {
    std::vector<BYTE> head = ReadBytes(s, 4, timeoutMs);
    if (head.size() < 4) return {};
    int32_t size;
    memcpy(&size, head.data(), 4);
    // Checked before the subtraction below, where a size under 4 would turn into a huge length.
    if (size < 8 || size > kMaxMessageSize) return {};
    std::vector<BYTE> rest = ReadBytes(s, static_cast<size_t>(size - 4), timeoutMs);
    if (rest.size() != static_cast<size_t>(size - 4)) return {};
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

bool SeesEndOfStream(SOCKET s) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(testing_support::kExpectedWithinMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Readable(s)) continue;
        char buffer[256];
        // Data still pending is read and discarded first; a failed recv also counts as the end.
        if (recv(s, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
}

} // namespace net_test
