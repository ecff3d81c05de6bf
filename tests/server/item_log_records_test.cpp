/*
 * Builds item log records into a byte buffer and reads them back at fixed offsets, then checks
 * when the log calls report 1 (logged) or 0 (nothing logged). Each test gets two players linked to
 * their own connections, and bLogAllItems set to 0 so that the filter rules decide. The builders
 * return a record's size, or 0 when they refuse, and the log calls are judged by their return
 * value alone. The filters are tested first by themselves and then through the calls that apply
 * them.
 */
#include "server/log/item_log_records.h"

#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using testing_support::ScopedValue;

// Copies the bytes instead of casting the pointer, so no alignment is assumed. There is no bounds
// check: the offset must leave four bytes in the buffer.
int32_t Word(const std::vector<uint8_t>& r, int offset) {
    int32_t v;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}
// Stops at the first zero byte or at the field's size, so a field filled to its last byte without
// a terminator is still read without running into the next one.
std::string Text(const std::vector<uint8_t>& r, int offset, int size) {
    return std::string(reinterpret_cast<const char*>(r.data() + offset),
                       strnlen(reinterpret_cast<const char*>(r.data() + offset), size));
}

// Two players, each on a connection of its own address.
class ItemLogTest : public ::testing::Test {
  protected:
    ItemLogTest() {
        MakePlayer(*a, *ca, "acct_a", "Alpha", "10.1.2.3", 0x0302010A);
        MakePlayer(*b, *cb, "acct_b", "Bravo", "10.4.5.6", 0x0605040A);
    }
    static void MakePlayer(rsPLAYINFO& p, smCONNECTION& c, const char* id, const char* name, const char* text,
                           uint32_t address) {
        std::snprintf(p.szID, sizeof p.szID, "%s", id);
        std::snprintf(p.szName, sizeof p.szName, "%s", name);
        std::snprintf(c.peerText, sizeof c.peerText, "%s", text);
        c.peerAddr.sin_addr.s_addr = address;
        p.lpsmSock = &c;
    }
    std::unique_ptr<rsPLAYINFO> a = std::make_unique<rsPLAYINFO>(), b = std::make_unique<rsPLAYINFO>();
    std::unique_ptr<smCONNECTION> ca = std::make_unique<smCONNECTION>(),
                                  cb = std::make_unique<smCONNECTION>();
    ScopedValue<int> logAll{bLogAllItems, 0};
};

TEST_F(ItemLogTest, RecordsHaveTheirSizesAndFields) {
    std::vector<uint8_t> r(1024);
    const rsITEM_KEY items[3] = {{0x01010100, 11, 12}, {0x02020200, 21, 22}, {0x03030300, 31, 32}};

    // Entries start at byte 72 and take 12 bytes each (code, serial, checksum), so one item gives
    // 84 and two give 96.
    ASSERT_EQ(BuildItemEventRecord(a.get(), items, 1, 7, r.data()), 84);
    EXPECT_EQ(Word(r, 0), 84);
    EXPECT_EQ(Text(r, 4, 32), "acct_a");
    EXPECT_EQ(Text(r, 36, 24), "Alpha");
    EXPECT_EQ(static_cast<uint32_t>(Word(r, 60)), 0x0302010Au);
    EXPECT_EQ(Word(r, 64), 7);
    EXPECT_EQ(Word(r, 68), 1);
    EXPECT_EQ(Word(r, 72), 0x01010100);
    EXPECT_EQ(Word(r, 76), 11);
    EXPECT_EQ(Word(r, 80), 12);
    EXPECT_EQ(BuildItemEventRecord(a.get(), items, 2, 7, r.data()), 96);

    // The second player's id, name and address sit between the kind and the amount, which moves
    // the first entry to byte 136. One item gives 148, three give 172.
    ASSERT_EQ(BuildExchangeRecord(a.get(), b.get(), items, 1, 500, r.data()), 148);
    EXPECT_EQ(Text(r, 4, 32), "acct_a");
    EXPECT_EQ(Word(r, 64), ITEM_LOG_EXCHANGE_KIND);
    EXPECT_EQ(Text(r, 68, 32), "acct_b");
    EXPECT_EQ(Text(r, 100, 24), "Bravo");
    EXPECT_EQ(static_cast<uint32_t>(Word(r, 124)), 0x0605040Au);
    EXPECT_EQ(Word(r, 128), 500);
    EXPECT_EQ(Word(r, 132), 1);
    EXPECT_EQ(Word(r, 136), 0x01010100);
    EXPECT_EQ(BuildExchangeRecord(a.get(), b.get(), items, 3, 0, r.data()), 136 + 36);

    // The text field has 16 bytes, so 15 characters and the terminator fit and the rest is cut.
    ASSERT_EQ(BuildPlayerEventRecord(a.get(), 99, 1, 2, 3, "a text longer than fifteen", 21, r.data()), 100);
    EXPECT_EQ(Word(r, 64), 21);
    EXPECT_EQ(Word(r, 68), 1);
    EXPECT_EQ(Text(r, 72, 16), "a text longer t");
    EXPECT_EQ(Word(r, 88), 99);
    EXPECT_EQ(Word(r, 92), 2);
    EXPECT_EQ(Word(r, 96), 3);

    // The address is 16 bytes of text here, not a 4-byte word, so the kind moves from byte 64 to
    // 76.
    ASSERT_EQ(BuildPricedItemRecord(a.get(), 0x03050100, 44, 900, 5, r.data()), 124);
    EXPECT_EQ(Text(r, 60, 16), "10.1.2.3");
    EXPECT_EQ(Word(r, 76), 5);
    EXPECT_EQ(Word(r, 112), 0x03050100);
    EXPECT_EQ(Word(r, 116), 44);
    EXPECT_EQ(Word(r, 120), 900);
}

TEST_F(ItemLogTest, NothingIsBuiltOrLoggedWithoutAConnection) {
    std::vector<uint8_t> r(1024);
    const rsITEM_KEY item{0x01010100, 1, 2};
    // Only the second player loses the connection, so the exchange calls show that one missing
    // side is enough to refuse.
    b->lpsmSock = nullptr;
    EXPECT_EQ(BuildItemEventRecord(b.get(), &item, 1, 0, r.data()), 0);
    EXPECT_EQ(BuildExchangeRecord(a.get(), b.get(), &item, 1, 0, r.data()), 0);
    EXPECT_EQ(LogItemEvent(b.get(), 0x01010100, 1, 2, 0), 0);
    EXPECT_EQ(LogExchange(a.get(), b.get(), &item, 10), 0);
    EXPECT_EQ(LogPlayerEvent(b.get(), 1, 0, 0, 0, "", 0), 0);
    // The array holds a single key, so the count has to be refused before the entries are read.
    EXPECT_EQ(BuildItemEventRecord(a.get(), &item, ITEM_LOG_MAX_ENTRIES + 1, 0, r.data()), 0);
    // The same call as for the other player succeeds here, which ties the earlier 0 to the missing
    // connection.
    EXPECT_EQ(LogItemEvent(a.get(), 0x01010100, 1, 2, 0), 1);
}

TEST_F(ItemLogTest, ListsLogOnlyTheItemsThatHaveACode) {
    int32_t codes[ITEM_LOG_LIST_ITEMS] = {}, serials[ITEM_LOG_LIST_ITEMS] = {},
            sums[ITEM_LOG_LIST_ITEMS] = {};
    EXPECT_EQ(LogItemList(a.get(), codes, serials, sums, 3), 0);
    EXPECT_EQ(LogFourItems(a.get(), codes, serials, sums, 3), 0);
    EXPECT_EQ(LogFiveItems(a.get(), codes, serials, sums, 3), 0);
    ItemLogCraft craft{};
    EXPECT_EQ(LogCraftItems(a.get(), &craft, 3), 0);
    // One code anywhere in the list is enough, even with a serial and checksum of 0.
    codes[11] = 0x01010100;
    EXPECT_EQ(LogItemList(a.get(), codes, serials, sums, 3), 1);
    craft.extraCode[2] = 0x01010100; // not in use: still nothing
    EXPECT_EQ(LogCraftItems(a.get(), &craft, 3), 0);
    craft.extraInUse[2] = 1;
    EXPECT_EQ(LogCraftItems(a.get(), &craft, 3), 1);
    ItemLogTradeOffer offer{};
    offer.code[4] = 0x01010100;
    EXPECT_EQ(LogTradeItems(a.get(), b.get(), &offer), 1);
}

TEST_F(ItemLogTest, FiltersKeepTheRareItemsAndLargeGold) {
    // The last two columns are the results expected of filter A and filter B. The low 16 bits of a
    // code are compared with the limits: 0x04FF is 1279 and fails where 0x0500, 1280, passes;
    // 0x06FF is 1791 and fails where 0x0700, 1792, passes. 0x04010700 shows that reaching 1792 is
    // not enough in every category.
    struct Case {
        uint32_t code;
        int32_t amount;
        int a, b;
    } cases[] = {
        {ITEM_LOG_GOLD_CODE, 9999, 0, 0},
        {ITEM_LOG_GOLD_CODE, 10000, 1, 1},
        {0x03050000, 0, 1, 1}, // always
        {0x08010100, 0, 1, 0}, // always under A only
        {0x080A0100, 0, 1, 0},
        {0x080C0100, 0, 1, 0},
        {0x080F0100, 0, 1, 0},
        {0x080B0100, 0, 1, 1},
        {0x0A020100, 0, 1, 1},
        {0x05020100, 0, 0, 0}, // beyond the logged codes
        {0x0400FFFF, 0, 1, 1}, // the last logged code
        {0x04010700, 0, 0, 0},
        {0x05010200, 20000, 0, 0}, // gold's category, another code: no amount rule
        {0x023504FF, 0, 0, 0},     // low family, below 1280
        {0x02350500, 0, 1, 1},     // low family from 1280
        {0x030604FF, 0, 0, 0},
        {0x030606FF, 0, 1, 1},
        {0x010106FF, 0, 0, 0}, // other families below 1792
        {0x01010700, 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PassesItemLogFilterA(c.code, c.amount), c.a) << std::hex << c.code;
        EXPECT_EQ(PassesItemLogFilterB(c.code, c.amount), c.b) << std::hex << c.code;
    }
    // The switch overrides both filters, even for a single gold piece and a code beyond the logged
    // range.
    ScopedValue<int> all{bLogAllItems, 1};
    EXPECT_EQ(PassesItemLogFilterA(ITEM_LOG_GOLD_CODE, 1), 1);
    EXPECT_EQ(PassesItemLogFilterB(0x05020100, 0), 1);
}

// Every always-logged category, at an index no other rule would log; filter B leaves four of them
// to the index rules.
TEST_F(ItemLogTest, EachAlwaysLoggedCategoryPassesItsFilters) {
    struct Case {
        uint32_t category;
        int b;
    } cases[] = {
        {0x03050000, 1}, {0x03070000, 1}, {0x03080000, 1}, {0x03090000, 1}, {0x03100000, 1}, {0x03110000, 1},
        {0x08010000, 0}, {0x08020000, 1}, {0x08030000, 1}, {0x08040000, 1}, {0x08060000, 1}, {0x08070000, 1},
        {0x080A0000, 0}, {0x080B0000, 1}, {0x080C0000, 0}, {0x080F0000, 0}, {0x0A010000, 1}, {0x0A020000, 1},
    };
    for (const Case& c : cases) {
        // Index 0x0100 is 256, under both the 1280 and the 1792 limit, so a pass can only come
        // from the category.
        const uint32_t code = c.category | 0x0100;
        EXPECT_EQ(PassesItemLogFilterA(code, 0), 1) << std::hex << code;
        EXPECT_EQ(PassesItemLogFilterB(code, 0), c.b) << std::hex << code;
    }
    // Their neighbours are not always logged.
    for (uint32_t code : {0x03060100u, 0x03120100u, 0x08050100u, 0x08080100u, 0x0A030100u})
        EXPECT_EQ(PassesItemLogFilterA(code, 0), 0) << std::hex << code;
}

TEST_F(ItemLogTest, FilteredEventsAreLoggedOnlyWhenTheyPass) {
    EXPECT_EQ(LogItemEventFiltered(a.get(), static_cast<int32_t>(ITEM_LOG_GOLD_CODE), 9999, 0, 1), 0);
    EXPECT_EQ(LogItemEventFiltered(a.get(), static_cast<int32_t>(ITEM_LOG_GOLD_CODE), 10000, 0, 1), 1);
    // This code passes filter A but not filter B, so the 0 shows that priced items go by filter B.
    EXPECT_EQ(LogPricedItem(a.get(), 0x08010100, 0, 5, 1), 0);
    EXPECT_EQ(LogPricedItem(a.get(), 0x08020100, 0, 5, 1), 1);
}

} // namespace
