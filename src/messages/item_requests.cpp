#include "messages/item_requests.h"

#include "protocol/combat_relays.h"
#include "base/process_globals.h"
#include "gamedata/item_info.h"
#include "gamedata/unit_info.h"
#include "items/inventory_reports.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/connection_table.h"
#include "messages/item_throw.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>

int32_t ItemSubmitPending = 0;
uint32_t ItemCheckTime = 0;

namespace {

sITEM_MESSAGE ItemMessage(uint32_t code, const sITEMINFO& info, int32_t a, int32_t b, int32_t c) {
    return MakeItemMessage(code, info, a, b, c);
}

int Send(smCONNECTION* link, const void* message, int size) {
    return LinkSend(link, message, size, 1);
}

// The own stage's field is one of the room fields.
bool InRoomField() {
    if (!PlayerUnit || PlayerUnit->stageSlot < 0 || PlayerUnit->stageSlot > 1) return false;
    const sFIELD* field = PlayStagePair.field[PlayerUnit->stageSlot];
    return field && field->FieldType == FIELD_TYPE_ROOM;
}

} // namespace

int SendItemToServer(const sITEMINFO* info) {
    if (!info || ItemSubmitPending) return 0;
    const sITEM_MESSAGE m = ItemMessage(MSG_ITEM_SUBMIT, *info, 0, 0, 0);
    if (!Send(lpConnData, &m, sizeof m)) return 0;
    ItemSubmitPending = 1;
    return 1;
}

int SendItemToUserServer(const sITEMINFO* info) {
    if (!info) return 0;
    if (static_cast<uint32_t>(GameClock) < ItemCheckTime + ITEM_CHECK_INTERVAL) return 0;
    const sITEM_MESSAGE m = ItemMessage(MSG_ITEM_CHECK, *info, 0, 0, 0);
    if (lpConnUser) Send(lpConnUser, &m, sizeof m);
    ItemCheckTime = static_cast<uint32_t>(GameClock);
    return 1;
}

int SendShopSell(const sITEMINFO* info, int count) {
    if (!info) return 0;
    const int32_t gold = PlayerUnit ? PlayerUnit->smCharInfo.money : 0;
    const sSHOP_SELL m = MakeShopSell(*info, count, gold);
    return Send(lpConnData, &m, sizeof m);
}

int SendItemDrop(const sITEMINFO* info) {
    if (!info) return 0;
    const int32_t x = PlayerUnit ? PlayerUnit->pX : 0, y = PlayerUnit ? PlayerUnit->pY : 0,
                  z = PlayerUnit ? PlayerUnit->pZ : 0;
    sITEM_MESSAGE m = ItemMessage(MSG_ITEM_DROP, *info, x, y, z);
    // A second text after the name's terminator: the item names a destination. A name of 31 bytes
    // leaves that byte just past the name's field, still inside the record. Mend: a name that fills
    // its field has no terminator, and the search for one ran on through the record; such a name
    // has no second text.
    const size_t length = strnlen(info->name, sizeof info->name);
    const auto* record = reinterpret_cast<const char*>(info);
    const bool secondText = length < sizeof info->name && record[offsetof(sITEMINFO, name) + length + 1] != 0;
    if (!secondText) return Send(lpConnData, &m, sizeof m);
    m.head.code = MSG_ITEM_DROP_MAIN;
    if (InRoomField()) return 0;
    return Send(lpConnMain ? lpConnMain : lpConnData, &m, sizeof m);
}

int SendItemUsed(const sITEMINFO* info) {
    if (!info) return 0;
    const sITEM_USED m = MakeItemUsed(*info);
    return Send(lpConnData, &m, sizeof m);
}

int SendItemFlag(uint32_t skillCode, int state) {
    const sRUNNING_SKILL_TOGGLE m = MakeRunningSkillToggle(skillCode, state);
    Send(GetAreaConnection(), &m, sizeof m);
    return 1;
}

int SendItemText(const char* text) {
    sITEM_TEXT m;
    // A text the message cannot hold is not cut into another one.
    if (!MakeItemText(text, &m)) return 0;
    return Send(GetAreaConnection(), &m, sizeof m);
}

int SendBoxSelection(int kind, int length, const void* data) {
    sBOX_SELECTION m;
    if (!MakeBoxSelection(kind, length, data, &m)) return 0;
    Send(lpConnData, &m, sizeof m);
    return 1;
}

int SendEquippedItem(int slot, uint32_t code) {
    if (slot < 1 || slot > EQUIP_SLOT_COUNT) return 0;
    const int index = EquipSlotTable[slot - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return 0;
    const sITEM& item = InventoryWindow::page1[index - 1];
    if (!item.inUse || item.info.code != code) return 0;
    return SendItemToServer(&item.info);
}

namespace {

// The inventory's pages report a placed item through this.
[[maybe_unused]] const bool ItemCheckHookSet = [] {
    InventoryReportHooks.itemToUserServer = SendItemToUserServer;
    return true;
}();

} // namespace
