// Peer connections: a connection to another client, bound to a unit of the other-units table.
// Nothing in the client makes them: the window messages that would ask for one (WM_USER+12 and
// WM_USER+13) can only come from this process, which never sends them.
#include "net/server_links.h"

#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "net/connection_hooks.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"

#include <cstdint>

namespace {

DWORD WINAPI ConnectPeerThread(LPVOID parameter) {
    return static_cast<DWORD>(ConnectPeer(static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter))));
}

DWORD WINAPI CloseConnectionThread(LPVOID parameter) {
    auto* c = static_cast<smCONNECTION*>(parameter);
    return c ? static_cast<DWORD>(c->Close()) : 0;
}

int StartShortThread(LPTHREAD_START_ROUTINE body, LPVOID parameter) {
    HANDLE h = CreateThread(nullptr, 0, body, parameter, 0, nullptr);
    if (!h) return 0;
    CloseHandle(h);
    return 1;
}

} // namespace

int ConnectPeer(DWORD address) {
    if (!LinkPeerSlotFree()) return 0;
    smCONNECTION* c = ConnectServer(AddressToText(address), DataLinkPort);
    if (!c) return 0;
    return AttachPeerConnection(c);
}

int StartConnectPeerThread(DWORD address) {
    return StartShortThread(ConnectPeerThread, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(address)));
}

int StartCloseConnectionThread(smCONNECTION* connection) {
    return StartShortThread(CloseConnectionThread, connection);
}
