// The notice that an item came out of the open warehouse into the inventory: both golds, the
// item's name and keys, the page it came from and where the player stands.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "items/item_services.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/warehouse_notes.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>

int SendWarehouseTakeNotice(const sITEM* item) {
    if (!item || !lpConnData) return 0;
    const sWAREHOUSE_ITEM_NOTE notice = MakeWareHouseItemNote(
        MSG_WAREHOUSE_TAKE_NOTICE, PlayerInfo ? PlayerInfo->money : 0, GetWarehouseGold(), item->info,
        WarehouseWindow::page + 1, GetPlayerFieldNumber());
    return LinkSend(lpConnData, &notice, sizeof notice, 1);
}
