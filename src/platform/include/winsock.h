// TCP sockets of the Windows stand-in: the Winsock calls, structures and values the game uses,
// at their Windows shapes, over POSIX sockets. Socket values are small non-zero numbers that fit
// 32 bits (never an fd). WSAAsyncSelect notifications are posted to the window by one poll
// thread: FD_READ once per arrival (re-armed by the next recv), FD_WRITE after connect or accept
// and after a send that would block, FD_ACCEPT re-armed by accept, FD_CLOSE once.
#pragma once

#include "win32_types.h"

// The C library declares its own fd_set, FD_* macros and select in every translation unit;
// the Windows ones take their place from here on.
#include <sys/select.h>
#include <sys/time.h>

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#ifndef AF_INET
#define AF_INET 2
#endif
#ifndef PF_INET
#define PF_INET AF_INET
#endif
#ifndef SOCK_STREAM
#define SOCK_STREAM 1
#endif
#ifndef IPPROTO_TCP
#define IPPROTO_TCP 6
#endif
#ifndef TCP_NODELAY
#define TCP_NODELAY 0x0001
#endif
#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_NONE ((ULONG)0xffffffff)
#define SOMAXCONN 0x7fffffff

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_LINGER 0x0080
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#ifdef MSG_OOB
#undef MSG_OOB
#undef MSG_PEEK
#endif
#define MSG_OOB 0x1
#define MSG_PEEK 0x2

#ifdef FIONREAD
#undef FIONREAD
#undef FIONBIO
#endif
#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

// WSAAsyncSelect events: lParam = WSAMAKESELECTREPLY(event, error).
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSAMAKESELECTREPLY(event, error) ((LPARAM)(DWORD)MAKELONG(event, error))
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Error codes (WSAGetLastError).
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr
typedef in_addr IN_ADDR;

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    short sin_family;
    USHORT sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
typedef sockaddr SOCKADDR;
typedef sockaddr* LPSOCKADDR;
typedef sockaddr_in SOCKADDR_IN;
typedef sockaddr_in* LPSOCKADDR_IN;
static_assert(sizeof(in_addr) == 4 && sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef hostent HOSTENT;
typedef hostent* LPHOSTENT;
typedef hostent* PHOSTENT;

struct linger {
    USHORT l_onoff;
    USHORT l_linger;
};

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSADATA* LPWSADATA;

// The Windows fd_set: a count and up to 64 socket values.
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
#define FD_SETSIZE 64
#define fd_set WIN_fd_set
struct WIN_fd_set {
    UINT fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
int __WSAFDIsSet(SOCKET s, fd_set* set);
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_ISSET(s, set) __WSAFDIsSet((SOCKET)(s), (fd_set*)(set))
#define FD_SET(s, set)                                                                                       \
    do {                                                                                                     \
        fd_set* fds_ = (fd_set*)(set);                                                                       \
        UINT i_ = 0;                                                                                         \
        while (i_ < fds_->fd_count && fds_->fd_array[i_] != (SOCKET)(s))                                     \
            ++i_;                                                                                            \
        if (i_ == fds_->fd_count && fds_->fd_count < FD_SETSIZE) fds_->fd_array[fds_->fd_count++] = (s);     \
    } while (0)
#define FD_CLR(s, set)                                                                                       \
    do {                                                                                                     \
        fd_set* fds_ = (fd_set*)(set);                                                                       \
        for (UINT i_ = 0; i_ < fds_->fd_count; ++i_)                                                         \
            if (fds_->fd_array[i_] == (SOCKET)(s)) {                                                         \
                fds_->fd_array[i_] = fds_->fd_array[--fds_->fd_count];                                       \
                break;                                                                                       \
            }                                                                                                \
    } while (0)
typedef struct timeval TIMEVAL;

// --- Start-up and errors ---
// Versions 1.1 to 2.2 are served (the requested one is reported back); others WSAVERNOTSUPPORTED.
int WSAStartup(WORD version, LPWSADATA data);
// The last matching cleanup closes every socket still open.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// --- Sockets ---
SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int bind(SOCKET s, const sockaddr* name, int nameLength);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* addressLength);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags); // 0 bytes asked gives 0
int ioctlsocket(SOCKET s, long command, ULONG* argument);
int ioctlsocket(SOCKET s, long command, unsigned long* argument);
// SO_RCVBUF and SO_SNDBUF never make a buffer smaller than the system's own (a fixed small
// buffer turns off the kernel's tuning and stalls loopback links); a larger size is applied.
int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength);
int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength);
int getsockname(SOCKET s, sockaddr* name, int* nameLength);
int getpeername(SOCKET s, sockaddr* name, int* nameLength);
// nfds is ignored; a null timeout waits for ever.
int select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const TIMEVAL* timeout);
// Makes the socket non-blocking and posts (window, message, socket, event | error << 16) for the
// selected events; events 0 cancels the notifications.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events);

// --- Names and addresses ---
int gethostname(char* name, int nameLength);
// "" gives the local host's IPv4 addresses (interfaces other than loopback first). The record is
// per thread and valid until the thread's next call.
hostent* gethostbyname(const char* name);
ULONG inet_addr(const char* text); // INADDR_NONE for malformed text
char* inet_ntoa(in_addr address);  // per-thread buffer

namespace plat {
// gethostbyname that gives up after timeoutMs: null with WSAETIMEDOUT when the resolver has not
// answered by then (it ends on its own later). The same per-thread record.
hostent* GetHostByNameWithin(const char* name, DWORD timeoutMs);
} // namespace plat

inline USHORT htons(USHORT v) {
    return static_cast<USHORT>((v >> 8) | (v << 8));
}
inline USHORT ntohs(USHORT v) {
    return htons(v);
}
inline ULONG htonl(ULONG v) {
    return __builtin_bswap32(v);
}
inline ULONG ntohl(ULONG v) {
    return __builtin_bswap32(v);
}
