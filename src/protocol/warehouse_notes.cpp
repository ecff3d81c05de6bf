/*
 * Builds the notes on the warehouse window, each started by MakeMessage with its code and returned
 * by value. The arguments go in as given, with no range check, so the caller must keep to the
 * codes, page numbering and 0 or 1 flags that the header states.
 */
#include "protocol/warehouse_notes.h"

#include <algorithm>
#include <cstring>

sWAREHOUSE_ITEM_NOTE MakeWareHouseItemNote(uint32_t code, int32_t playerGold, int32_t wareHouseGold,
                                           const sITEMINFO& item, int32_t page, int32_t field) {
    sWAREHOUSE_ITEM_NOTE note = MakeMessage<sWAREHOUSE_ITEM_NOTE>(code);
    note.playerGold = playerGold;
    note.wareHouseGold = wareHouseGold;
    // The bound is the smaller of the record's name field and 127, so strnlen stays inside the
    // record even when the name has no ending zero, and the copy leaves the note's last byte
    // alone.
    const size_t room = std::min(sizeof item.name, sizeof note.name - 1);
    std::memcpy(note.name, item.name, strnlen(item.name, room));
    note.itemCode = item.code;
    note.serial = item.serial;
    note.checksum = item.checksum;
    note.page = page;
    note.field = field;
    return note;
}

sWAREHOUSE_STATE MakeWareHouseState(int32_t field, int32_t open, int32_t playerGold) {
    sWAREHOUSE_STATE state = MakeMessage<sWAREHOUSE_STATE>(MSG_WAREHOUSE_STATE);
    state.field = field;
    state.open = open;
    state.playerGold = playerGold;
    return state;
}

sWAREHOUSE_GOLD MakeWareHouseGold(int32_t amount, int32_t field, int32_t deposit) {
    sWAREHOUSE_GOLD gold = MakeMessage<sWAREHOUSE_GOLD>(MSG_WAREHOUSE_GOLD);
    gold.amount = amount;
    gold.field = field;
    gold.deposit = deposit;
    return gold;
}
