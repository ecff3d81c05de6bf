#include "protocol/item_processing.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The four bytes at offset of a message, as they lie on the wire.
Bytes At(const Bytes& m, size_t offset) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
}

sCOMPOUND_MESSAGE Request() {
    sCOMPOUND_MESSAGE m = MakeMessage<sCOMPOUND_MESSAGE>(MSG_COMPOUND_REQUEST);
    m.amount = 1500000;
    sITEM* items[] = {&m.stone, &m.base, &m.booster, &m.charm};
    for (int i = 0; i < 4; ++i) {
        items[i]->itemCode = 0x03130500u + static_cast<uint32_t>(i);
        items[i]->info.serial = 0x11 * (i + 1);
        items[i]->info.checksum = 0x100 + i;
    }
    return m;
}

// The request: 3164 bytes, the fee at +8, then four 788-byte items (the stone to upgrade, the base
// stone, the additive, the special item), each with its code at +0 and the serial and checksum of
// its attribute block at +260 and +272.
TEST(CompoundLayoutTest, PacksTheRequestByteForByte) {
    const Bytes m = BytesOf(Request());
    ASSERT_EQ(m.size(), 3164u);
    struct Field {
        size_t offset;
        Bytes bytes;
    } fields[] = {
        {0, {0x5C, 0x0C, 0, 0}},          {4, {0x25, 0x51, 0x32, 0x50}}, {8, {0x60, 0xE3, 0x16, 0}},
        {12, {0x00, 0x05, 0x13, 0x03}},   {272, {0x11, 0, 0, 0}},        {284, {0x00, 0x01, 0, 0}},
        {800, {0x01, 0x05, 0x13, 0x03}},  {1060, {0x22, 0, 0, 0}},       {1072, {0x01, 0x01, 0, 0}},
        {1588, {0x02, 0x05, 0x13, 0x03}}, {1848, {0x33, 0, 0, 0}},       {1860, {0x02, 0x01, 0, 0}},
        {2376, {0x03, 0x05, 0x13, 0x03}}, {2636, {0x44, 0, 0, 0}},       {2648, {0x03, 0x01, 0, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(At(m, f.offset), f.bytes) << f.offset;
}

// The answer is the request sent back under the result code, with the result in place of the fee.
TEST(CompoundLayoutTest, TheAnswerIsTheRequestWithTheResultAtEight) {
    const Bytes request = BytesOf(Request());
    Bytes expected = request;
    const Bytes code = {0x26, 0x51, 0x32, 0x50}, result = {0x79, 0xFF, 0xFF, 0xFF}; // -135
    std::copy(code.begin(), code.end(), expected.begin() + 4);
    std::copy(result.begin(), result.end(), expected.begin() + 8);
    EXPECT_EQ(BytesOf(MakeCompoundResult(Request(), COMPOUND_STONES_DIFFER)), expected);
}

// The client reads any result below 0 as a failure: every refusal of the server is one, and only
// the failed roll uses up items.
TEST(CompoundLayoutTest, EveryResultTellsWhatTheServerTook) {
    struct Case {
        int32_t result;
        eCOMPOUND_OUTCOME outcome;
    } cases[] = {
        {COMPOUND_DONE, COMPOUND_SUCCEEDED},      {0, COMPOUND_SUCCEEDED},
        {COMPOUND_ROLL_FAILED, COMPOUND_FAILED},  {-1, COMPOUND_FAILED},
        {COMPOUND_WRONG_CHARM, COMPOUND_REFUSED}, {COMPOUND_NO_STONE, COMPOUND_REFUSED},
        {COMPOUND_NO_BASE, COMPOUND_REFUSED},     {COMPOUND_NO_BOOSTER, COMPOUND_REFUSED},
        {COMPOUND_NO_MONEY, COMPOUND_REFUSED},    {COMPOUND_STONES_DIFFER, COMPOUND_FEE_ONLY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompoundOutcomeOf(c.result), c.outcome) << c.result;
    for (int32_t refusal : {COMPOUND_WRONG_CHARM, COMPOUND_NO_STONE, COMPOUND_NO_BASE, COMPOUND_NO_BOOSTER,
                            COMPOUND_NO_MONEY, COMPOUND_STONES_DIFFER, COMPOUND_ROLL_FAILED})
        EXPECT_LT(refusal, 0) << refusal;
    EXPECT_GE(COMPOUND_DONE, 0);
}

} // namespace
