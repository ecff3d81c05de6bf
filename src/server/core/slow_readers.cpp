#include "server/core/slow_readers.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"

namespace {

// The ring's count of refusals at the last look (main thread).
int32_t RefusalsSeen = 0;

} // namespace

bool CanTakeAnswers(smCONNECTION* connection) {
    return connection && AtomicGet(connection->pendingRefused) == 0 &&
           PendingRoomOf(connection) >= ANSWER_ROOM;
}

int CloseConnectionsThatLostMessages() {
    // A refusal counts its connection before the total: a total seen here has its connection's
    // count set already, and one counted after this look is found at the next.
    const int32_t refusals = AtomicGet(PendingRefusedTotal);
    if (refusals == RefusalsSeen) return 0;
    RefusalsSeen = refusals;
    int closed = 0;
    for (smCONNECTION& c : ConnectionSlots()) {
        if (AtomicGet(c.sock) == 0) continue;
        const int lost = AtomicGet(c.pendingRefused);
        rsPLAYINFO* p = c.lpPlayInfo;
        if (lost == 0 || !p || p->lpsmSock != &c || p->nLinkKind != LINK_KIND_CLIENT) continue;
        Logger::Instance()->Log(LOG_GAME,
                                "server: slot %d: ID( %s ) Name( %s ) closed: %d messages to %s could not be "
                                "sent (its client reads too slowly)",
                                PlayerSlotOf(p), p->szID, p->szName, lost, c.peerText);
        ClosePlayerConnection(&c);
        ++closed;
    }
    return closed;
}
