/*
 * Pins the wire layout of the smelting, manufacture and reset requests, the bonus answer and the
 * manufacture list that is sent in parts. Each test fills a message, flattens it with BytesOf and
 * reads words back at literal offsets through WordAt, so a field that moves or changes size fails
 * here. The list test also joins the parts again and compares the result with the original bytes.
 */
#include "protocol/item_processing_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace item_processing_messages_test {

using net_test::Bytes;
using net_test::BytesOf;

// Copying the bytes avoids reading an int32_t through a misaligned or wrongly typed pointer. The
// offset isn't checked, so offset + 4 must stay within m.
int32_t WordAt(const Bytes& m, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// The three requests as the windows fill them: the header, the result word at +12, the item made at
// +16 (the reset's at +20), then each window's keys, number, fee and predicted code.
TEST(ItemProcessingMessagesLayoutTest, TheRequestsPlaceEveryWord) {
    sSMELTING_REQUEST s = MakeMessage<sSMELTING_REQUEST>(MSG_SMELTING_REQUEST);
    s.result = 1;
    s.item.info.code = 0x03090300;
    s.codes[0] = 0x03080300;
    s.codes[4] = 0x02350800;
    s.serials[4] = 0x55;
    s.checksums[0] = 0x66;
    s.number = 7;
    s.fee = 25000;
    const Bytes sm = BytesOf(s);
    ASSERT_EQ(sm.size(), 884u);
    const Bytes smHead = {0x74, 3, 0, 0, 1, 0x50, 0x32, 0x50, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Bytes(sm.begin(), sm.begin() + 16), smHead);
    // The item starts at +16, its info block lies 256 bytes into it and the code 24 bytes into
    // that block, which gives 296.
    EXPECT_EQ(static_cast<uint32_t>(WordAt(sm, 16 + 256 + 24)), 0x03090300u); // the made block's code
    // Codes, serials and checksums are three arrays of five words from +804, +824 and +844, so
    // serials[4] is at 824 + 4 * 4 = 840.
    EXPECT_EQ(static_cast<uint32_t>(WordAt(sm, 804)), 0x03080300u);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(sm, 820)), 0x02350800u);
    EXPECT_EQ(WordAt(sm, 840), 0x55);
    EXPECT_EQ(WordAt(sm, 844), 0x66);
    EXPECT_EQ(WordAt(sm, 864), 7);
    EXPECT_EQ(WordAt(sm, 868), 25000);
    EXPECT_EQ(Bytes(sm.begin() + 872, sm.end()), Bytes(12, 0));

    sMANUFACTURE_REQUEST m = MakeMessage<sMANUFACTURE_REQUEST>(MSG_MANUFACTURE_REQUEST);
    m.codes[3] = 0x03100500;
    m.serials[3] = 0x12;
    m.checksums[3] = 0x34;
    m.number = 8;
    m.fee = 10000;
    m.expectedCode = 0x01011000;
    const Bytes mm = BytesOf(m);
    ASSERT_EQ(mm.size(), 876u);
    EXPECT_EQ(WordAt(mm, 0), 876);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(mm, 4)), 0x50326001u);
    // With four slots instead of five, the serials start at +820 and the checksums at +836, so the
    // number comes at 836 + 16 = 852.
    EXPECT_EQ(static_cast<uint32_t>(WordAt(mm, 816)), 0x03100500u);
    EXPECT_EQ(WordAt(mm, 832), 0x12);
    EXPECT_EQ(WordAt(mm, 848), 0x34);
    EXPECT_EQ(WordAt(mm, 852), 8);
    EXPECT_EQ(WordAt(mm, 856), 10000);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(mm, 872)), 0x01011000u);

    sITEM_RESET_REQUEST r = MakeMessage<sITEM_RESET_REQUEST>(MSG_ITEM_RESET_REQUEST);
    r.result = 1;
    r.number = 9;
    r.item.itemCode = 0x01010100;
    r.stoneCode = 0x080B6900;
    r.stoneSerial = 0x21;
    r.stoneChecksum = 0x43;
    const Bytes rm = BytesOf(r);
    ASSERT_EQ(rm.size(), 820u);
    const Bytes rmHead = {0x34, 3, 0, 0, 6, 0x60, 0x32, 0x50, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(Bytes(rm.begin(), rm.begin() + 24), rmHead);
    // The number at +16 pushes the item to +20; its 788 bytes end at 808, where the stone's words
    // begin.
    EXPECT_EQ(static_cast<uint32_t>(WordAt(rm, 808)), 0x080B6900u);
    EXPECT_EQ(WordAt(rm, 812), 0x21);
    EXPECT_EQ(WordAt(rm, 816), 0x43);
}

// The bonus answer: the result at +12, the bonus code at +296 and the text from +300, cut to fit
// and ended by a zero.
TEST(ItemProcessingMessagesLayoutTest, TheBonusAnswerCarriesCodeAndText) {
    const Bytes b = BytesOf(MakeManufactureBonus(1, 0x080E5C00, "Sức mạnh"));
    ASSERT_EQ(b.size(), 556u);
    EXPECT_EQ(WordAt(b, 0), 556);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(b, 4)), 0x5032600Bu);
    EXPECT_EQ(WordAt(b, 12), 1);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(b, 296)), 0x080E5C00u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 300), "Sức mạnh");
    const std::string longText(400, 'x');
    const Bytes cut = BytesOf(MakeManufactureBonus(1, 0, longText.c_str()));
    // The text field runs from +300 to +555, so 400 characters are cut to 255, the last at +554
    // and the zero at +555.
    EXPECT_EQ(cut.back(), 0);
    EXPECT_EQ(cut[554], 'x');
}

// The list in parts: part 0 the first 7936 bytes, part 1 the 1372 left; each message as long as its
// header and its data; an index out of the parts makes nothing.
TEST(ItemProcessingMessagesLayoutTest, TheListGoesInTwoPartsThatPutItBackTogether) {
    static sMANUFACTURE_LIST list{};
    list.codes[0] = 0x01011000;
    list.weights[0] = 70;
    list.prices[0] = 30000;
    std::strcpy(list.names[0], "Rìu");
    list.codes[210] = 0x080E5B00;
    std::strcpy(list.names[210], "Last");
    static sMANUFACTURE_LIST_PART part;
    const Bytes whole = BytesOf(list);
    // The 0xEE filling makes a byte that no part covers differ from the mostly zero list.
    Bytes joined(MANUFACTURE_LIST_BYTES, 0xEE);
    const int lengths[] = {7936, 1372};
    for (int i = 0; i < 2; ++i) {
        const int size = MakeManufactureListPart(list, i, &part);
        ASSERT_EQ(size, 20 + lengths[i]);
        // The same struct serves both parts, so just the returned size is taken: 7956 bytes for
        // part 0, 1392 for part 1.
        const Bytes m(reinterpret_cast<const uint8_t*>(&part),
                      reinterpret_cast<const uint8_t*>(&part) + size);
        EXPECT_EQ(WordAt(m, 0), size);
        EXPECT_EQ(static_cast<uint32_t>(WordAt(m, 4)), 0x50326002u);
        EXPECT_EQ(WordAt(m, 8), i);
        EXPECT_EQ(WordAt(m, 12), 2);
        EXPECT_EQ(WordAt(m, 16), lengths[i]);
        std::copy(m.begin() + 20, m.end(), joined.begin() + i * 7936);
    }
    EXPECT_EQ(joined, whole);
    // Each array has 211 entries, so the weights start at 24 + 211 * 4 = 868. The name at index
    // 210 is the last, at 9276, and travels in part 1.
    EXPECT_EQ(WordAt(whole, 24), 0x01011000);
    EXPECT_EQ(WordAt(whole, 868), 70);
    EXPECT_EQ(WordAt(whole, 1712), 30000);
    EXPECT_STREQ(reinterpret_cast<const char*>(whole.data() + 2556), "Rìu");
    EXPECT_STREQ(reinterpret_cast<const char*>(whole.data() + 2556 + 210 * 32), "Last");
    EXPECT_EQ(MakeManufactureListPart(list, 2, &part), 0);
    EXPECT_EQ(MakeManufactureListPart(list, -1, &part), 0);
}

} // namespace item_processing_messages_test
