#include "net/trade_requests.h"

#include "base/process_globals.h"
#include "net/request_senders.h"
#include "units/unit.h"

int SendShopViewRequest(smUNIT* unit) {
    if (!unit) return 0;
    const int ownId = PlayerUnit ? static_cast<int>(PlayerUnit->serverId) : 0;
    return SendAreaCommand(MSG_PSHOP_VIEW, 0, static_cast<int>(unit->serverId), ownId, 0);
}
