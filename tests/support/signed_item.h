// An item of the table's row for the code (a bare item when the table has none), carrying a count
// and a serial, with the checksum the client checks.
#pragma once

#include "items/item_services.h"
#include "world/item_serial.h"

#include <cstdint>

namespace testing_support {

inline sITEM MakeSignedItem(uint32_t code, int32_t serial, int count = 0) {
    const int row = FindItemTableIndex(code);
    sITEM item = row >= 0 ? ItemDefTable[row] : sITEM{};
    item.info = sITEMINFO{};
    item.info.code = code;
    item.info.count = count;
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.inUse = 1;
    return item;
}

} // namespace testing_support
