#include "protocol/craft_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes CraftBytesAt(const Bytes& m, size_t offset) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
}

// The record: 980 bytes; the kind at +8, the result at +12, the item from +16 (its attribute
// block's serial at +276), the twelve codes from +804, their serials from +852 and checksums from
// +900, then the step, the price and the placement at +948, +952, +956.
TEST(CraftRecordLayoutTest, PlacesEveryField) {
    sITEM_PROCESS_RECORD r;
    std::memset(&r, 0, sizeof r);
    r.size = ITEM_PROCESS_RECORD_SIZE;
    r.code = MSG_ITEM_PROCESS;
    r.kind = 2;
    r.result = 1;
    r.item.info.serial = 0x33;
    r.codes[0] = 0x03130100;
    r.codes[11] = 0x03130200;
    r.serials[1] = 0x44;
    r.checksums[11] = 0x55;
    r.step = 3;
    r.price = 50000;
    r.placement = 7;
    const Bytes m = BytesOf(r);
    ASSERT_EQ(m.size(), 980u);
    struct Field {
        size_t offset;
        Bytes bytes;
    } fields[] = {
        {0, {0xD4, 3, 0, 0}},   {4, {2, 2, 0x32, 0x50}}, {8, {2, 0, 0, 0}},         {12, {1, 0, 0, 0}},
        {276, {0x33, 0, 0, 0}}, {804, {0, 1, 0x13, 3}},  {848, {0, 2, 0x13, 3}},    {856, {0x44, 0, 0, 0}},
        {944, {0x55, 0, 0, 0}}, {948, {3, 0, 0, 0}},     {952, {0x50, 0xC3, 0, 0}}, {956, {7, 0, 0, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(CraftBytesAt(m, f.offset), f.bytes) << f.offset;
}

} // namespace
