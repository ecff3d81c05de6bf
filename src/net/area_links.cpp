#include "net/area_links.h"

#include "base/process_globals.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"
#include "net/net_atomic.h"
#include "net/send_path.h"

#include <cstdio>
#include <cstring>

sAREA_CONN_TABLE AreaConnTable;
BYTE AreaServerTable[AREA_SERVER_TABLE_SIZE];
int AreaServerPort = DEFAULT_AREA_SERVER_PORT;

namespace {

HANDLE g_areaThread = nullptr;
HANDLE g_areaStop = nullptr;

constexpr DWORD kPassGapMs = 1000;

DWORD AddressOf(const smCONNECTION* c) {
    return c ? c->peerAddr.sin_addr.s_addr : 0;
}

// The dotted text of an address (AddressToText shares one buffer with the main thread).
void DottedText(DWORD address, char out[16]) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&address);
    std::snprintf(out, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

} // namespace

int StoreAreaServerTable(const void* message) {
    if (!message) return 0;
    int32_t size;
    std::memcpy(&size, message, 4);
    if (size < 8 || size > kMaxMessageSize) return 0;
    // Only the first 388 bytes fit; the rest of a longer message is not kept.
    const int kept = size < AREA_SERVER_TABLE_SIZE ? size : AREA_SERVER_TABLE_SIZE;
    EnterCriticalSection(&FrameLock);
    std::memset(AreaServerTable, 0, sizeof AreaServerTable);
    std::memcpy(AreaServerTable, message, static_cast<size_t>(kept));
    LeaveCriticalSection(&FrameLock);
    return 1;
}

DWORD GetAreaServerAddress(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= AREA_SERVER_MAX) return 0;
    DWORD address;
    std::memcpy(&address, AreaServerTable + AREA_SERVER_ADDRESS_OFFSET + 4 * areaIndex, 4);
    return address;
}

int StartAreaServerThread(const void* message) {
    if (!StoreAreaServerTable(message)) return 0;
    AreaConnTable.areaMode = 1;
    if (!g_areaThread) {
        g_areaStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        g_areaThread = CreateThread(nullptr, 0, AreaServerThread, nullptr, 0, nullptr);
    }
    return 1;
}

int StopAreaServerThread() {
    if (!g_areaThread) return 0;
    SetEvent(g_areaStop);
    WaitForSingleObject(g_areaThread, 5000);
    CloseHandle(g_areaThread);
    CloseHandle(g_areaStop);
    g_areaThread = g_areaStop = nullptr;
    return 1;
}

DWORD WINAPI AreaServerThread(LPVOID) {
    int n = 0;
    // A pass a second (real time, also under a driven game clock) until the quit.
    while (WaitForSingleObject(g_areaStop, kPassGapMs) == WAIT_TIMEOUT) {
        if (AtomicGet(QuitRequested)) break;
        const int ran = AreaServerPass(n);
        if (ran < 0) break;
        if (ran > 0) ++n;
    }
    return 0;
}

namespace {

// Clears a link from both the area links and the field-slot entries. Frame lock held.
void Unlink(smCONNECTION* c) {
    for (smCONNECTION*& link : AreaConnTable.link)
        if (link == c) link = nullptr;
    for (smCONNECTION*& cur : AreaConnTable.current)
        if (cur == c) cur = nullptr;
}

} // namespace

int AreaServerPass(int n) {
    // Dropped links are closed after the frame lock is left: a closing connection's receive thread
    // may be handing a message to the main thread, which may be waiting for the lock.
    smCONNECTION* dropped[2] = {};
    EnterCriticalSection(&FrameLock);
    // The area of each field slot; an empty slot takes the other's.
    int area[2] = {};
    bool present[2] = {};
    for (int i = 0; i < 2; ++i) {
        int kind = 0;
        present[i] = LinkStageField(i, &area[i], &kind) != 0;
    }
    if (!present[0]) area[0] = area[1], present[0] = present[1];
    if (!present[1]) area[1] = area[0], present[1] = present[0];
    if (!present[0] || LinkPlayerStageSlot() < 0) {
        LeaveCriticalSection(&FrameLock);
        return 0;
    }
    AreaConnTable.passCount = n;
    const int s = n & 1;
    const DWORD wanted = GetAreaServerAddress(area[s]);
    const DWORD other = GetAreaServerAddress(area[1 - s]);
    AreaConnTable.wantedAddress = wanted;
    for (int i = 0; i < 2; ++i) {
        smCONNECTION* c = AreaConnTable.link[i];
        const DWORD at = AddressOf(c);
        if (c && at != wanted && at != other) {
            Unlink(c);
            dropped[i] = c;
        }
    }
    const bool haveWanted =
        AddressOf(AreaConnTable.link[0]) == wanted || AddressOf(AreaConnTable.link[1]) == wanted;
    LeaveCriticalSection(&FrameLock);
    for (smCONNECTION* c : dropped)
        if (c) c->Close();
    AreaConnTable.progress = 1;

    // An empty table entry names no server (a connect to address 0 would reach this machine).
    if (wanted != 0 && !haveWanted) {
        AreaConnTable.connectAttempts++;
        char host[16];
        DottedText(wanted, host);
        smCONNECTION* c = ConnectServerFromTop(host, AreaServerPort);
        if (AtomicGet(QuitRequested)) return -1;
        if (c) {
            smCONNECTION* replaced = nullptr;
            EnterCriticalSection(&FrameLock);
            smCONNECTION* previous = AreaConnTable.link[s];
            AreaConnTable.link[s] = c;
            SendAreaCharInfo(c);
            LinkClientReadyOn(c);
            if (previous) {
                if (!AreaConnTable.link[1 - s]) {
                    AreaConnTable.link[1 - s] = previous;
                } else {
                    Unlink(previous);
                    replaced = previous;
                }
            }
            LeaveCriticalSection(&FrameLock);
            if (replaced) replaced->Close();
        }
    }
    AreaConnTable.progress = 2;

    EnterCriticalSection(&FrameLock);
    if (wanted != 0 && wanted == other) {
        smCONNECTION* shared = AddressOf(AreaConnTable.link[0]) == wanted   ? AreaConnTable.link[0]
                               : AddressOf(AreaConnTable.link[1]) == wanted ? AreaConnTable.link[1]
                                                                            : nullptr;
        AreaConnTable.current[0] = AreaConnTable.current[1] = shared;
    } else {
        AreaConnTable.current[0] = AreaConnTable.link[0];
        AreaConnTable.current[1] = AreaConnTable.link[1];
    }
    for (int i = 0; i < 2; ++i)
        AreaConnTable.linkAddress[i] = AddressOf(AreaConnTable.link[i]);
    LeaveCriticalSection(&FrameLock);
    AreaConnTable.progress = 3;
    return 1;
}

int SendAreaCharInfo(smCONNECTION* connection) {
    if (!connection) return 0;
    sCHAR_INFO message;
    if (!LinkBuildCharInfo(&message)) return 0;
    LinkSendFixedKey(connection, &message, sizeof message, 1);
    return 1;
}
