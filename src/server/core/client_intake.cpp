#include "server/core/client_intake.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"

int nDroppedClientMessages = 0;

namespace {
// At most one line per this many dropped messages, so a flood does not flood the log.
constexpr int DROP_LOG_EVERY = 1024;
} // namespace

// PLACEHOLDER: waits for the server's message handling; every message is dropped, after the
// player's last-heard time is noted.
LRESULT HandleClientMessage(smRECV_RECORD* record) {
    if (!record) return 0;
    smCONNECTION* c = record->Connection();
    EnterCriticalSection(&csServerUpdate);
    if (c && c->lpPlayInfo && c->lpPlayInfo->lpsmSock == c) c->lpPlayInfo->dwLastRecv = dwServerTick;
    LeaveCriticalSection(&csServerUpdate);
    if (nDroppedClientMessages++ % DROP_LOG_EVERY == 0)
        Logger::Instance()->Log(LOG_GAME,
                                "server: client message 0x%08X (%d bytes) dropped; %d dropped so far",
                                record->code, record->size, nDroppedClientMessages);
    return 0;
}
