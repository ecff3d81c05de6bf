// The notice that an item came out of the open warehouse into the inventory: both golds, the
// item's name and keys, the page it came from and where the player stands.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "items/item_services.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t MSG_WAREHOUSE_TAKE_NOTICE = 0x484700FC;

struct sWAREHOUSE_TAKE_NOTICE {
    int32_t size;
    uint32_t code;
    int32_t playerGold;
    int32_t warehouseGold;
    char name[128];
    uint32_t itemCode;
    int32_t serial;
    int32_t checksum;
    int32_t page; // the shown page + 1
    int32_t field;
};
static_assert(sizeof(sWAREHOUSE_TAKE_NOTICE) == 164);
static_assert(offsetof(sWAREHOUSE_TAKE_NOTICE, itemCode) == 144);
static_assert(offsetof(sWAREHOUSE_TAKE_NOTICE, field) == 160);

} // namespace

int SendWarehouseTakeNotice(const sITEM* item) {
    if (!item || !lpConnData) return 0;
    sWAREHOUSE_TAKE_NOTICE notice = {};
    notice.size = sizeof notice;
    notice.code = MSG_WAREHOUSE_TAKE_NOTICE;
    notice.playerGold = PlayerInfo ? PlayerInfo->money : 0;
    notice.warehouseGold = GetWarehouseGold();
    // The name field of the item is shorter than the notice's; it is copied bounded and ended.
    const size_t length = strnlen(item->info.name, sizeof item->info.name);
    std::memcpy(notice.name, item->info.name, length);
    notice.itemCode = item->info.code;
    notice.serial = item->info.serial;
    notice.checksum = item->info.checksum;
    notice.page = WarehouseWindow::page + 1;
    notice.field = GetPlayerFieldNumber();
    return LinkSend(lpConnData, &notice, sizeof notice, 1);
}
