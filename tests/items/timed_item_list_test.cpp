// The timed-item list as the interface start fills it, and its lookups.
#include "items_fixture.h"

#include "items/timed_item_list.h"

#include <initializer_list>
#include <iterator>

namespace items_test {
namespace {

// Checks the global TimedItemList and the lookups that read it. The first three tests let
// ItemInfoWindow::Init fill the list, then compare its size, its rows in order and the answers of
// the lookups with fixed tables. The last one clears the list and adds its own entries with
// AddTimedItemEntry, to reach a case the start never makes: two entries with one code. The list
// outlives a test, so each test first brings it into the state it needs.
class TimedItemListTest : public ItemsTest {};

TEST_F(TimedItemListTest, TheInterfaceStartFillsTheTwentyOneEntriesAnew) {
    AddTimedItemEntry(0x01010100, 5, 0, 0); // what an earlier start or a test left
    ItemInfoWindow::Init();
    // One entry was added before Init, so a size of 22 here would mean that Init appends to the
    // list instead of replacing it.
    ASSERT_EQ(TimedItemList.size(), 21u);
    EXPECT_EQ(TimedItemList.front().code, 0x02062F00);
    EXPECT_EQ(TimedItemList.back().code, 0x030A0300);
    ItemInfoWindow::Init();
    EXPECT_EQ(TimedItemList.size(), 21u) << "filled anew, not appended";
    for (const sItemTime& entry : TimedItemList) {
        // Entries keep their code signed while the item table is searched by unsigned code. An
        // entry without a row would put a time limit on an item that cannot be found.
        const sITEM* row = ItemInfoWindow::FindItemDef(static_cast<uint32_t>(entry.code));
        EXPECT_NE(row, nullptr) << std::hex << entry.code << " has a row";
        // One, seven or thirty days: 24 * 3600 is 86400, seven times that is 604800 and thirty
        // times is 2592000.
        EXPECT_TRUE(entry.seconds == 86400 || entry.seconds == 604800 || entry.seconds == 2592000);
    }
}

// The whole list in its order, as the start fills it.
TEST_F(TimedItemListTest, TheStartFillsTheListRowByRow) {
    struct Row {
        int32_t code, seconds, gender, robe;
    } rows[] = {
        {0x02062F00, 86400, 0, 0},  {0x02063100, 86400, 1, 0},  {0x02063300, 604800, 0, 0},
        {0x02063500, 604800, 1, 0}, {0x02063B00, 604800, 0, 0}, {0x02063D00, 604800, 1, 0},
        {0x02073000, 86400, 0, 1},  {0x02073200, 86400, 1, 1},  {0x02073300, 604800, 0, 1},
        {0x02073500, 604800, 1, 1}, {0x02073B00, 604800, 0, 1}, {0x02073D00, 604800, 1, 1},
        {0x02100100, 86400, 0, 0},  {0x02100200, 86400, 1, 0},  {0x02110100, 86400, 0, 0},
        {0x02110200, 86400, 1, 0},  {0x02110300, 86400, 0, 1},  {0x02110500, 86400, 1, 1},
        {0x030A0100, 86400, 0, 0},  {0x030A0200, 604800, 0, 0}, {0x030A0300, 2592000, 0, 0},
    };
    ItemInfoWindow::Init();
    // This has to stop the test on a mismatch, because the loop indexes the list by the table's
    // size and would read past the end of a shorter one.
    ASSERT_EQ(TimedItemList.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TimedItemList[i].code, rows[i].code);
        EXPECT_EQ(TimedItemList[i].seconds, rows[i].seconds);
        EXPECT_EQ(TimedItemList[i].genderFlag, rows[i].gender);
        EXPECT_EQ(TimedItemList[i].robeFlag, rows[i].robe);
    }
}

TEST_F(TimedItemListTest, Lookups) {
    ItemInfoWindow::Init();
    struct Case {
        int32_t code;
        int32_t seconds;
        bool limited;
        int gender, robe; // the flags the entry has, -1 without one
    } cases[] = {
        {0x030A0300, 2592000, true, 0, 0}, {0x01010100, 0, false, -1, -1},   {0x02063100, 86400, true, 1, 0},
        {0x02110300, 86400, true, 0, 1},   {0x02073D00, 604800, true, 1, 1}, {0, 0, false, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetItemTimeLimit(c.code), c.seconds) << std::hex << c.code;
        EXPECT_EQ(IsTimeLimitedItem(c.code), c.limited) << std::hex << c.code;
        // An expected flag of -1 equals neither 0 nor 1, so a code without an entry must answer
        // false to both values, not just to one.
        for (int flag : {0, 1}) {
            EXPECT_EQ(IsTimedItemOfGender(c.code, flag), c.gender == flag)
                << std::hex << c.code << " " << flag;
            EXPECT_EQ(IsTimedItemOfKind(c.code, flag), c.robe == flag) << std::hex << c.code << " " << flag;
        }
    }
    // The flags are compared as bytes.
    EXPECT_TRUE(IsTimedItemOfGender(0x02063100, 0x101));
    // The low byte of 0x100 is 0 and the entry's robe flag is 1, so there is no match; 0x101 above
    // reduces to 1 and does match.
    EXPECT_FALSE(IsTimedItemOfKind(0x02110300, 0x100));
}

// The time limit is the first entry's; a flag holds when any entry of the code has it.
TEST_F(TimedItemListTest, TheFirstEntryOfACodeGivesTheLimitAndAnyEntryItsFlags) {
    TimedItemList.clear();
    AddTimedItemEntry(0x02100100, 100, 1, 0);
    AddTimedItemEntry(0x02100100, 200, 0, 1);
    EXPECT_EQ(GetItemTimeLimit(0x02100100), 100);
    // The two entries hold gender 1 and 0 and robe 0 and 1, so each value asked for is present in
    // exactly one of them.
    for (int flag : {0, 1}) {
        EXPECT_TRUE(IsTimedItemOfGender(0x02100100, flag)) << flag;
        EXPECT_TRUE(IsTimedItemOfKind(0x02100100, flag)) << flag;
    }
    // The code is listed twice, but neither entry has gender 2: finding the code is not enough,
    // the value has to match.
    EXPECT_FALSE(IsTimedItemOfGender(0x02100100, 2));
    TimedItemList.clear();
    EXPECT_FALSE(IsTimeLimitedItem(0x02100100));
    EXPECT_EQ(GetItemTimeLimit(0x02100100), 0);
}

} // namespace
} // namespace items_test
