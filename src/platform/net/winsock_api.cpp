// The Winsock calls at their Windows shapes, over the socket table of socket_core.cpp.
#include "winsock.h"

#include "socket_core.h"

#include <cstdio>
#include <cstring>

namespace net = plat::net;

namespace {

// Table values run from 1 to 8192, so 0 can stand for a socket that cannot exist. The range test
// comes before the narrowing cast, since a larger value could otherwise wrap onto a live slot:
// 8192 passes, 8193 gives 0.
uint32_t Value(SOCKET s) {
    return s == INVALID_SOCKET || s > static_cast<SOCKET>(net::kMaxSockets) ? 0u : static_cast<uint32_t>(s);
}

// Open and Accept report failure as 0, which callers of the Windows-shaped API expect to see as
// INVALID_SOCKET.
SOCKET ToSocket(uint32_t v) {
    return v ? static_cast<SOCKET>(v) : INVALID_SOCKET;
}

// The record gethostbyname gives back: one per thread, valid until that thread's next call.
struct HostRecord {
    static constexpr int kMax = 16;
    hostent entry;
    char name[256];
    char* aliases[1];
    // One slot more than there are addresses, so a full list still ends in a null pointer.
    char* list[kMax + 1];
    ULONG addresses[kMax];
};
thread_local HostRecord t_host;
thread_local char t_dotted[16];

} // namespace

int WSAStartup(WORD version, LPWSADATA data) {
    uint16_t granted = 0;
    int r = net::Startup(version, &granted);
    // The record is optional and is filled on failure too; wVersion then shows 2.2 instead of a
    // granted version.
    if (data) {
        memset(data, 0, sizeof *data);
        data->wVersion = r == 0 ? granted : 0x0202;
        data->wHighVersion = 0x0202;
        data->iMaxSockets = static_cast<USHORT>(net::kMaxSockets);
        snprintf(data->szDescription, sizeof data->szDescription, "POSIX sockets");
        snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    }
    return r;
}

int WSACleanup() {
    return net::Cleanup() == 0 ? 0 : SOCKET_ERROR;
}
int WSAGetLastError() {
    return net::GetError();
}
void WSASetLastError(int error) {
    net::SetError(error);
}

SOCKET socket(int af, int type, int protocol) {
    return ToSocket(net::Open(af, type, protocol));
}

int closesocket(SOCKET s) {
    // Tested here before the table is asked; the neighbouring calls pass a 0 on and leave the
    // error to the table.
    if (!Value(s)) {
        net::SetError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    return net::Close(Value(s));
}

int shutdown(SOCKET s, int how) {
    return net::Shutdown(Value(s), how);
}
int connect(SOCKET s, const sockaddr* name, int nameLength) {
    return net::Connect(Value(s), name, nameLength);
}
int bind(SOCKET s, const sockaddr* name, int nameLength) {
    return net::Bind(Value(s), name, nameLength);
}
int listen(SOCKET s, int backlog) {
    return net::Listen(Value(s), backlog);
}

SOCKET accept(SOCKET s, sockaddr* address, int* addressLength) {
    return ToSocket(net::Accept(Value(s), address, addressLength));
}

int send(SOCKET s, const char* buffer, int length, int flags) {
    return net::Send(Value(s), buffer, length, flags);
}
int recv(SOCKET s, char* buffer, int length, int flags) {
    return net::Recv(Value(s), buffer, length, flags);
}

int ioctlsocket(SOCKET s, long command, ULONG* argument) {
    return net::Ioctl(Value(s), static_cast<uint32_t>(command), argument);
}

// For callers whose unsigned long may be 64 bits wide. The table works on 32 bits, so the value
// goes through a local, and the caller's variable is replaced only on success.
int ioctlsocket(SOCKET s, long command, unsigned long* argument) {
    if (!argument) return net::Ioctl(Value(s), static_cast<uint32_t>(command), nullptr);
    uint32_t v = static_cast<uint32_t>(*argument);
    int r = net::Ioctl(Value(s), static_cast<uint32_t>(command), &v);
    if (r == 0) *argument = v;
    return r;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength) {
    return net::SetOption(Value(s), level, name, value, valueLength);
}

int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength) {
    return net::GetOption(Value(s), level, name, value, valueLength);
}

int getsockname(SOCKET s, sockaddr* name, int* nameLength) {
    return net::SocketName(Value(s), name, nameLength, false);
}

int getpeername(SOCKET s, sockaddr* name, int* nameLength) {
    return net::SocketName(Value(s), name, nameLength, true);
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events) {
    return net::AsyncSelect(Value(s), window, message, events);
}

int __WSAFDIsSet(SOCKET s, fd_set* set) {
    if (!set) return 0;
    // The second bound keeps the scan inside the array even when fd_count is larger than the
    // array.
    for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

// Flattens the three sets into one item list, waits on it, then cuts each set down to its ready
// sockets. The first parameter is ignored. On an error return the caller's sets are unchanged.
int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const TIMEVAL* timeout) {
    net::SelectItem items[3 * FD_SETSIZE];
    int count = 0;
    fd_set* sets[3] = {readSet, writeSet, exceptSet};
    for (int k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        // This limit is what keeps items, sized for three full sets, from overflowing.
        if (sets[k]->fd_count > FD_SETSIZE) {
            net::SetError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        for (UINT i = 0; i < sets[k]->fd_count; ++i) {
            uint32_t v = Value(sets[k]->fd_array[i]);
            if (!v) {
                net::SetError(WSAENOTSOCK);
                return SOCKET_ERROR;
            }
            items[count++] = net::SelectItem{v, k, false};
        }
    }
    // A null timeout goes on as -1, which keeps it apart from a zero timeout, passed as 0.
    long ms = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
            net::SetError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        // Microseconds round up, so a wait of 1 us becomes 1 ms and not a mere poll; 2 s and 1500
        // us give 2002 ms. The sum is made in 64 bits and then capped at 0x7fffffff.
        long long total = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        ms = total > 0x7fffffff ? 0x7fffffff : static_cast<long>(total);
    }
    int r = net::Select(items, count, ms);
    if (r < 0) return SOCKET_ERROR;
    // Each set keeps only its ready sockets.
    int at = 0;
    // Walks the sets in the order that built items. The index at moves on for unready sockets too,
    // or results would land on the wrong entries. Compacting in place works because kept never
    // passes i: of A, B, C with B and C ready, B and C remain and the count is 2.
    for (int k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        UINT kept = 0;
        for (UINT i = 0; i < sets[k]->fd_count; ++i, ++at)
            if (items[at].ready) sets[k]->fd_array[kept++] = sets[k]->fd_array[i];
        sets[k]->fd_count = kept;
    }
    return r;
}

int gethostname(char* name, int nameLength) {
    return net::HostName(name, nameLength);
}

namespace {

// Completes this thread's record around the addresses found; the lookup has already written the
// name into it. n must not exceed kMax: with 16 addresses the closing null takes list[16], the
// last slot. A negative n means the lookup failed and gives null.
hostent* FillHostRecord(int n, const uint32_t* found) {
    HostRecord& h = t_host;
    if (n < 0) return nullptr;
    for (int i = 0; i < n; ++i) {
        h.addresses[i] = found[i];
        // Each list entry points at the raw four bytes in network order, inside the thread's own
        // record, so nothing is allocated or freed.
        h.list[i] = reinterpret_cast<char*>(&h.addresses[i]);
    }
    h.list[n] = nullptr;
    h.aliases[0] = nullptr;
    h.entry.h_name = h.name;
    h.entry.h_aliases = h.aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.list;
    return &h.entry;
}

} // namespace

// The lookup runs before FillHostRecord is entered, so found is filled by the time it is read.
hostent* gethostbyname(const char* name) {
    uint32_t found[HostRecord::kMax];
    return FillHostRecord(net::LookupHost(name, t_host.name, sizeof t_host.name, found, HostRecord::kMax),
                          found);
}

hostent* plat::GetHostByNameWithin(const char* name, DWORD timeoutMs) {
    uint32_t found[HostRecord::kMax];
    // Capped so that the value cannot turn negative where long has 32 bits. INFINITE therefore
    // becomes a finite wait of about 24 days.
    long ms = timeoutMs > 0x7fffffffu ? 0x7fffffffL : static_cast<long>(timeoutMs);
    return FillHostRecord(
        net::LookupHostWithin(name, t_host.name, sizeof t_host.name, found, HostRecord::kMax, ms), found);
}

ULONG inet_addr(const char* text) {
    return net::ParseAddress(text);
}

char* inet_ntoa(in_addr address) {
    // The bytes lie in memory in network order, so they print first to last without swapping.
    const auto& b = address.S_un.S_un_b;
    snprintf(t_dotted, sizeof t_dotted, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
    return t_dotted;
}
