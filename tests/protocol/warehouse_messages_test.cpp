#include "protocol/warehouse_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

int32_t WarehouseWordAt(const Bytes& m, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// The opening signal: six words, the code and zeros.
TEST(WarehouseLayoutTest, TheOpeningSignalIsSixWords) {
    const Bytes expected = {24, 0, 0, 0, 0x48, 0, 0x47, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeWarehouseOpen()), expected);
}

// The message's header: the sum at +8, the version (16 bits) at +12, the two check words at +16
// and +20, the packed length at +44.
TEST(WarehouseLayoutTest, TheHeaderPlacesEveryWord) {
    sWAREHOUSE_HEADER h = MakeMessage<sWAREHOUSE_HEADER>(MSG_WAREHOUSE_DATA);
    h.head.size = 300;
    h.dwChkSum = 0x01020304;
    h.version = 5;
    h.moneyCheck = 0x11;
    h.goldCheck = 0x22;
    h.packedLength = 12;
    const Bytes m = BytesOf(h);
    const Bytes expected = {0x2C, 1, 0, 0, 0x47, 0, 0x47, 0x48, 4, 3, 2, 1, 5,  0, 0, 0,
                            0x11, 0, 0, 0, 0x22, 0, 0,    0,    0, 0, 0, 0, 0,  0, 0, 0,
                            0,    0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(m, expected);
}

// The parts: the index, the count, the chunk's length and the sender's gold, the chunk from +56,
// the size counting the 200-byte trailer; one chunk of 7936 bytes each, the count by the rule
// (5000 bytes: one part of count 0; 7936: one of count 1; 7937: two of count 2).
TEST(WarehouseLayoutTest, TheMessageIsCutIntoPartsByItsLength) {
    struct Case {
        int length;
        int parts, count, lastChunk;
    } cases[] = {{5000, 1, 0, 5000}, {7936, 1, 1, 7936}, {7937, 2, 2, 1}, {15872, 2, 2, 7936}};
    for (const Case& c : cases) {
        std::vector<uint8_t> message(static_cast<size_t>(c.length));
        for (size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<uint8_t>(i * 7);
        auto part = std::make_unique<sWAREHOUSE_PART>();
        int n = 0;
        for (int size; (size = BuildWarehousePart(message.data(), c.length, n, 900, part.get())) > 0; ++n) {
            const Bytes m = BytesOf(*part);
            const int chunk = n == c.parts - 1 ? c.lastChunk : WAREHOUSE_PART_CHUNK;
            EXPECT_EQ(size, chunk + 256) << c.length;
            EXPECT_EQ(WarehouseWordAt(m, 0), size);
            EXPECT_EQ(static_cast<uint32_t>(WarehouseWordAt(m, 4)), 0x48470047u);
            EXPECT_EQ(WarehouseWordAt(m, 8), n);
            EXPECT_EQ(WarehouseWordAt(m, 12), c.count) << c.length;
            EXPECT_EQ(WarehouseWordAt(m, 16), chunk);
            EXPECT_EQ(WarehouseWordAt(m, 20), 900);
            EXPECT_EQ(Bytes(m.begin() + 24, m.begin() + 56), Bytes(32, 0));
            EXPECT_TRUE(std::equal(m.begin() + 56, m.begin() + 56 + chunk,
                                   message.begin() + n * WAREHOUSE_PART_CHUNK));
            EXPECT_EQ(Bytes(m.begin() + 56 + chunk, m.begin() + size), Bytes(200, 0));
        }
        EXPECT_EQ(n, c.parts) << c.length;
    }
}

} // namespace
