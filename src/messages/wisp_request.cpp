#include "messages/wisp_request.h"

#include "net/send_path.h"
#include "net/server_links.h"
#include "units/unit.h"

sWISP_MESSAGE MakeWispMessage(int value, uint32_t targetId, uint32_t ownId) {
    return {static_cast<int32_t>(sizeof(sWISP_MESSAGE)),
            static_cast<int32_t>(MSG_WISP),
            WISP_SECONDS,
            value,
            static_cast<int32_t>(targetId),
            static_cast<int32_t>(ownId)};
}

int SendWispRequest(int value, uint32_t targetId) {
    smCONNECTION* link = GetAreaConnection();
    if (!link) return 0;
    const sWISP_MESSAGE m = MakeWispMessage(value, targetId, PlayerUnit ? PlayerUnit->serverId : 0);
    return LinkSend(link, &m, sizeof m, 1) ? 1 : 0;
}
