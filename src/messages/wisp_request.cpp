/*
 * Packs a value with the target's and own ids and sends it on the area connection; without an own
 * unit, the sender id is 0.
 */
#include "messages/wisp_request.h"

#include "net/send_path.h"
#include "net/server_links.h"
#include "units/unit.h"

sSKILL_ON_UNIT MakeWispMessage(int value, uint32_t targetId, uint32_t ownId) {
    return MakeWisp(value, static_cast<int32_t>(targetId), static_cast<int32_t>(ownId));
}

int SendWispRequest(int value, uint32_t targetId) {
    smCONNECTION* link = GetAreaConnection();
    if (!link) return 0;
    const sSKILL_ON_UNIT m = MakeWispMessage(value, targetId, PlayerUnit ? PlayerUnit->serverId : 0);
    return LinkSend(link, &m, sizeof m, 1) ? 1 : 0;
}
