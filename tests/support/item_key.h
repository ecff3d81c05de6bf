// An item's identity as records, warehouses and answers carry it: the same three words name the
// same item, wherever it went.
#pragma once

#include "gamedata/item_info.h"

#include <cstdint>
#include <tuple>

namespace testing_support {

struct Key {
    uint32_t code;
    int32_t serial, checksum;
    bool operator<(const Key& o) const {
        return std::tie(code, serial, checksum) < std::tie(o.code, o.serial, o.checksum);
    }
    bool operator==(const Key& o) const = default;
};
inline Key KeyOf(const sITEMINFO& info) {
    return {info.code, info.serial, info.checksum};
}

} // namespace testing_support
