#include "protocol/socket_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The four bytes at offset of a message, as they lie on the wire.
Bytes SocketBytesAt(const Bytes& m, size_t offset) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
}

void NameSlot(sITEM& slot, uint32_t code, int32_t serial) {
    slot.itemCode = code;
    slot.info.serial = serial;
    slot.info.checksum = serial + 0x100;
}

// A rune window's request: the worked item, a rune in the first and third slot, a tool.
std::unique_ptr<sSOCKET_MESSAGE> SocketRequest() {
    sITEM main{}, tool{};
    sITEM stones[SOCKET_STONES] = {};
    NameSlot(main, 0x01020300, 0x11);
    NameSlot(stones[0], 0x03130100, 0x22);
    NameSlot(stones[2], 0x03130200, 0x33);
    NameSlot(tool, 0x080C5500, 0x44);
    return std::make_unique<sSOCKET_MESSAGE>(MakeSocketRequest(main, stones, tool, RUNE_WINDOW_KIND));
}

// The request: 5528 bytes, seven 788-byte items from +8 (the worked item, five stone slots, the
// tool), each with its code at +0 and the serial and checksum of its block at +260 and +272; an
// empty slot all zero; the window last.
TEST(SocketLayoutTest, PacksTheRequestByteForByte) {
    const Bytes m = BytesOf(*SocketRequest());
    ASSERT_EQ(m.size(), 5528u);
    struct Field {
        size_t offset;
        Bytes bytes;
    } fields[] = {
        {0, {0x98, 0x15, 0, 0}},          {4, {0x25, 0, 0x47, 0x48}}, {8, {0x00, 0x03, 0x02, 0x01}},
        {268, {0x11, 0, 0, 0}},           {280, {0x11, 0x01, 0, 0}},  {796, {0x00, 0x01, 0x13, 0x03}},
        {1056, {0x22, 0, 0, 0}},          {1068, {0x22, 0x01, 0, 0}}, {1584, {0, 0, 0, 0}},
        {2372, {0x00, 0x02, 0x13, 0x03}}, {2632, {0x33, 0, 0, 0}},    {4736, {0x00, 0x55, 0x0C, 0x08}},
        {4996, {0x44, 0, 0, 0}},          {5008, {0x44, 0x01, 0, 0}}, {5524, {15, 0, 0, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(SocketBytesAt(m, f.offset), f.bytes) << f.offset;
    EXPECT_EQ(Bytes(m.begin() + 1584, m.begin() + 2372), Bytes(788, 0)) << "the empty second slot";
}

// The answer is the request sent back under the result code, the result in place of the window.
TEST(SocketLayoutTest, TheAnswerIsTheRequestWithTheResultLast) {
    const Bytes request = BytesOf(*SocketRequest());
    Bytes expected = request;
    const Bytes code = {0x26, 0, 0x47, 0x48}, result = {0x99, 0xFF, 0xFF, 0xFF}; // -103
    std::copy(code.begin(), code.end(), expected.begin() + 4);
    std::copy(result.begin(), result.end(), expected.begin() + 5524);
    EXPECT_EQ(
        BytesOf(*std::make_unique<sSOCKET_MESSAGE>(MakeSocketResult(*SocketRequest(), SOCKET_NO_STONE))),
        expected);
}

} // namespace
