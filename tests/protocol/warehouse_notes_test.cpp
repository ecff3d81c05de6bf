#include "protocol/warehouse_notes.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes NoteWords(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.begin(), b.size());
    return b;
}

// The item notes: 164 bytes, both golds at +8 and +12, the name from +16 in a field of 128 (zero
// after it), the item's code, serial and checksum at +144, the page counted from 1 at +156 and the
// field at +160; the put log and the take notice differ only in their code.
TEST(WareHouseNotesLayoutTest, AnItemNotePlacesEveryField) {
    sITEMINFO item{};
    item.code = 0x01010200;
    item.serial = 0x11223344;
    item.checksum = -5;
    std::memcpy(item.name, "Hatchet", 8);
    for (uint32_t code : {MSG_WAREHOUSE_PUT_LOG, MSG_WAREHOUSE_TAKE_NOTICE}) {
        const Bytes note = BytesOf(MakeWareHouseItemNote(code, 1200, 300, item, 2, 3));
        ASSERT_EQ(note.size(), 164u);
        Bytes expected(164, 0);
        const Bytes head = NoteWords({164, static_cast<int32_t>(code), 1200, 300});
        std::copy(head.begin(), head.end(), expected.begin());
        std::memcpy(expected.data() + 16, "Hatchet", 7);
        const Bytes tail = NoteWords({0x01010200, 0x11223344, -5, 2, 3});
        std::copy(tail.begin(), tail.end(), expected.begin() + 144);
        EXPECT_EQ(note, expected) << std::hex << code;
    }
}

// A name that fills its own 32 bytes is copied whole and stays ended in the note.
TEST(WareHouseNotesLayoutTest, ANameWithoutItsEndStaysWithinItsField) {
    sITEMINFO item{};
    std::memset(item.name, 'x', sizeof item.name);
    const sWAREHOUSE_ITEM_NOTE note = MakeWareHouseItemNote(MSG_WAREHOUSE_PUT_LOG, 0, 0, item, 1, 0);
    EXPECT_EQ(strnlen(note.name, sizeof note.name), sizeof item.name);
    EXPECT_EQ(note.itemCode, 0u) << "the code after the name is the item's, untouched by the name";
}

// The state: {field at +8, open at +12, carried gold at +16}; the gold: {amount at +8, field at
// +12, 1 deposit or 0 withdrawal at +16}.
TEST(WareHouseNotesLayoutTest, TheStateAndTheGoldPlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeWareHouseState(3, 1, 4500)), NoteWords({24, 0x48470109, 3, 1, 4500, 0}));
    EXPECT_EQ(BytesOf(MakeWareHouseState(21, 0, 0)), NoteWords({24, 0x48470109, 21, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeWareHouseGold(2500, 3, 1)), NoteWords({24, 0x484700D5, 2500, 3, 1, 0}));
    EXPECT_EQ(BytesOf(MakeWareHouseGold(500, 3, 0)), NoteWords({24, 0x484700D5, 500, 3, 0, 0}));
}

} // namespace
