// The socket table behind winsock.h, in plain types so that the POSIX side and the Windows-shaped
// side never see each other's declarations. Socket values are table slots + 1; every call sets
// the per-thread Winsock error on failure. Addresses are the 16 bytes of an IPv4 sockaddr_in
// (family little-endian, port and address in network order), which both sides lay out alike.
#pragma once

#include <cstdint>

namespace plat::net {

// A game server serves up to 4096 players, each on its own socket, beside its links.
constexpr int kMaxSockets = 8192;
constexpr int kAddressSize = 16;

void SetError(int wsaError);
int GetError();

int Startup(uint16_t version, uint16_t* granted); // 0 or a Winsock error code
int Cleanup();

uint32_t Open(int family, int type, int protocol); // 0 on failure
int Close(uint32_t s);
int Shutdown(uint32_t s, int how);
int Connect(uint32_t s, const void* address, int length);
int Bind(uint32_t s, const void* address, int length);
int Listen(uint32_t s, int backlog);
uint32_t Accept(uint32_t s, void* address, int* length); // 0 on failure
int Send(uint32_t s, const char* buffer, int length, int flags);
int Recv(uint32_t s, char* buffer, int length, int flags);
int Ioctl(uint32_t s, uint32_t command, uint32_t* argument);
int SetOption(uint32_t s, int level, int name, const char* value, int length);
int GetOption(uint32_t s, int level, int name, char* value, int* length);
int SocketName(uint32_t s, void* address, int* length, bool peer);
int AsyncSelect(uint32_t s, void* window, unsigned message, long events);

// One entry per (socket, set) pair; ready[i] is set for those that are ready.
struct SelectItem {
    uint32_t socket;
    int set; // 0 read, 1 write, 2 except
    bool ready;
};
int Select(SelectItem* items, int count, long timeoutMs); // ready count, 0 on timeout, -1 on error

int HostName(char* name, int length);
// Fills up to maxAddresses IPv4 addresses (network order) and the canonical name; the count, or
// -1 with the error set. "" lists the local addresses.
int LookupHost(const char* name, char* canonical, int canonicalSize, uint32_t* addresses, int maxAddresses);
// The same, giving up after timeoutMs of real time (-1 with WSAETIMEDOUT); the lookup left behind
// ends on its own thread.
int LookupHostWithin(const char* name, char* canonical, int canonicalSize, uint32_t* addresses,
                     int maxAddresses, long timeoutMs);
uint32_t ParseAddress(const char* text); // network order; 0xFFFFFFFF when malformed

} // namespace plat::net
