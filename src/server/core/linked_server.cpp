// The link this server keeps to one other game server: four connections to its address, a hello
// when one comes up, a keep-alive on every 32nd pass and the waiting kill log.
#include "server/core/player_table.h"

#include "base/process_globals.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/server_rules.h"

#include <cstring>

LinkedServerState LinkedServer;

namespace {

int32_t LinkStopRequested = 0;

bool QuitAsked() {
    return AtomicGet(QuitRequested) != 0 || AtomicGet(LinkStopRequested) != 0;
}

void SendLinkCommand(smCONNECTION* c, int kind) {
    int32_t m[LINK_COMMAND_SIZE / 4] = {};
    m[0] = LINK_COMMAND_SIZE;
    m[1] = static_cast<int32_t>(MSG_LINK_COMMAND);
    m[2] = kind;
    m[3] = ServerSettings.serverNumber;
    c->Transmit(m, LINK_COMMAND_SIZE, 1);
}

bool HoldsLink(const smCONNECTION* c) {
    return c && AtomicGet(const_cast<smCONNECTION*>(c)->sock) != 0 &&
           c->peerAddr.sin_addr.s_addr == LinkedServer.address;
}

} // namespace

int LinkedServerPass() {
    if (!LinkedServer.addressText[0]) return 1;
    EnterServerUpdate();
    for (int i = 0; i < LINK_SLOT_COUNT; ++i) {
        if (HoldsLink(LinkedServer.slots[i])) continue;
        LeaveServerUpdate();
        smCONNECTION* fresh = ConnectServerFromTop(LinkedServer.addressText, LINK_PORT);
        if (QuitAsked()) {
            if (fresh) ClosePlayerConnection(fresh);
            return 0;
        }
        if (fresh) OnPlayerConnected(fresh);
        EnterServerUpdate();
        if (fresh && AtomicGet(fresh->sock) != 0) {
            ++LinkedServer.linksMade;
            if (smCONNECTION* old = LinkedServer.slots[i]) ClosePlayerConnection(old);
            LinkedServer.slots[i] = fresh;
            if (fresh->lpPlayInfo) fresh->lpPlayInfo->nLinkKind = LINK_KIND_SERVER;
            SendLinkCommand(fresh, LINK_HELLO);
        }
    }
    if (++LinkedServer.passes % LINK_KEEP_ALIVE_PASSES == 0) {
        const DWORD now = GetTickCount();
        for (smCONNECTION*& c : LinkedServer.slots) {
            if (!c) continue;
            if (now - AtomicGet(c->lastKeepAlive) > LINK_KEEP_ALIVE_LIMIT_MS) {
                smCONNECTION* dropped = c;
                c = nullptr;
                ++LinkedServer.linksDropped;
                ClosePlayerConnection(dropped);
            } else {
                SendLinkCommand(c, LINK_KEEP_ALIVE);
            }
        }
    }
    for (int i = 0; i < LINK_KILL_LOG_SENDS; ++i) {
        smCONNECTION* c = PickLinkedConnection();
        if (!c || SendKillLog(c) == 0) break;
        LinkedServer.startIndex = (LinkedServer.startIndex + 1) % LINK_SLOT_COUNT;
    }
    LeaveServerUpdate();
    return 1;
}

DWORD WINAPI LinkedServerThread(LPVOID) {
    while (!QuitAsked()) {
        Sleep(LINK_PASS_SLEEP_MS);
        if (QuitAsked() || !LinkedServerPass()) break;
    }
    return 0;
}

void StopLinkedServerThread() {
    AtomicSet(LinkStopRequested, 1);
}
