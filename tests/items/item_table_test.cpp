// The item definition table: its rows kind by kind, the code and short-code lookups, the
// equipment positions an item fits, and the three prices of an item.
#include "items_fixture.h"

#include "items/item_def_rows.h"
#include "items/timed_item_list.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace items_test {
namespace {

// Pins the item definition table's contents and then the functions that read it. The first tests
// walk ItemDefTable by index, so the position of a row is under test as well as its fields; the
// later ones reach rows through the code and short-code lookups, which stop at the first match.
// The row total 1589 is written down as the count of filled rows, as the sum of the kinds and as
// the index of the first empty row, so a table that grows needs these changed together. The price
// tests build their own records, and the last one also needs a weapon in the bag.
TEST(ItemTableTest, TheFilledRowsComeFirstAndTheRestAreEmpty) {
    int filled = 0;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i) {
        const sITEM& row = ItemDefTable[i];
        if (i < ITEM_DEF_ROWS) {
            EXPECT_NE(row.shortCode[0], 0) << i;
            // A code is built from a family in its upper 16 bits, a number in the next byte and a
            // zero low byte: 0x01010100 is number 1 of family 0x01010000.
            EXPECT_EQ(row.itemCode & 0xFF, 0u) << i;
            EXPECT_GT(row.pixelWidth, 0) << row.shortCode;
            // Sizes are whole bag cells of 22 pixels, so a width of 44 covers two cells.
            EXPECT_EQ(row.pixelWidth % 22, 0) << row.shortCode;
            EXPECT_EQ(row.pixelHeight % 22, 0) << row.shortCode;
            // A name that filled its array would leave no place for the terminator; strlen would
            // then run on past the field and give at least its size.
            EXPECT_LT(std::strlen(row.displayName), sizeof row.displayName) << row.shortCode;
            ++filled;
        } else {
            EXPECT_EQ(row.itemCode, 0u) << i;
            EXPECT_EQ(row.shortCode[0], 0) << i;
        }
    }
    EXPECT_EQ(filled, 1589);
}

// Rows per kind, in the order the kinds stand in the table.
TEST(ItemTableTest, EachKindHasItsRowsInTableOrder) {
    const struct {
        // Only the upper half of the code, compared below under the mask 0xFFFF0000.
        uint32_t family;
        int rows;
    } kinds[] = {
        {0x01010000, 36}, {0x01020000, 35}, {0x01030000, 37}, {0x01040000, 40}, {0x01050000, 36},
        {0x01060000, 37}, {0x01070000, 39}, {0x01080000, 36}, {0x01090000, 36}, {0x010A0000, 36},
        {0x010B0000, 36}, {0x03010000, 47}, {0x03020000, 33}, {0x030A0000, 3},  {0x03030000, 25},
        {0x03040000, 28}, {0x02350000, 31}, {0x03060000, 31}, {0x02010000, 64}, {0x02050000, 64},
        {0x02120000, 3},  {0x02130000, 3},  {0x02020000, 44}, {0x02030000, 30}, {0x02040000, 28},
        {0x03050000, 57}, {0x04010000, 5},  {0x04020000, 5},  {0x04030000, 5},  {0x06010000, 5},
        {0x07010000, 17}, {0x08010000, 38}, {0x080E0000, 60}, {0x08300000, 7},  {0x08020000, 36},
        {0x080D0000, 9},  {0x08030000, 6},  {0x09010000, 1},  {0x09020000, 2},  {0x08040000, 8},
        {0x08060000, 9},  {0x08090000, 7},  {0x05020000, 3},  {0x080A0000, 39}, {0x080B0000, 93},
        {0x080C0000, 59}, {0x080F0000, 2},  {0x08110000, 13}, {0x08070000, 8},  {0x08080000, 4},
        {0x03070000, 5},  {0x03080000, 19}, {0x03090000, 14}, {0x03100000, 14}, {0x03110000, 14},
        {0x03130000, 19}, {0x0A010000, 12}, {0x0A030000, 3},  {0x0A020000, 12}, {0x0A040000, 3},
        {0x02060000, 24}, {0x02070000, 24}, {0x02100000, 44}, {0x02110000, 44}, {0x05010000, 2},
    };
    // Runs on across the kinds without a reset: the first kind takes rows 0 to 35 and the second
    // starts at row 36. The families are not in ascending order (0x030A0000 stands before
    // 0x03030000), so sorting this list would break the walk.
    int row = 0;
    for (const auto& kind : kinds) {
        // Stops at the first mismatch, because one wrong count shifts every row after it and would
        // report them all.
        for (int n = 0; n < kind.rows; ++n, ++row)
            ASSERT_EQ(ItemDefTable[row].itemCode & 0xFFFF0000u, kind.family) << "row " << row;
    }
    EXPECT_EQ(row, 1589);
}

// Codes and short codes are counted apart because they repeat independently: the three rows of
// WS252 carry three different codes, none of which is among the repeated codes.
TEST(ItemTableTest, RepeatedCodesAndShortCodesAreTheListedOnes) {
    std::map<uint32_t, int> codes;
    std::map<std::string, int> shortCodes;
    for (int i = 0; i < ITEM_DEF_ROWS; ++i) {
        ++codes[ItemDefTable[i].itemCode];
        ++shortCodes[ItemDefTable[i].shortCode];
    }
    std::set<uint32_t> twiceCodes;
    for (const auto& [code, n] : codes) {
        // A code standing three times would slip past the n == 2 test below, so this line is what
        // reports it.
        EXPECT_LE(n, 2) << std::hex << code;
        if (n == 2) twiceCodes.insert(code);
    }
    EXPECT_EQ(twiceCodes, (std::set<uint32_t>{0x01094600, 0x02022E00, 0x03053800}));
    std::map<std::string, int> repeated;
    for (const auto& [code, n] : shortCodes)
        if (n > 1) repeated[code] = n;
    EXPECT_EQ(repeated, (std::map<std::string, int>{{"DB130", 2}, {"OR240", 2}, {"WS252", 3}}));
}

// Where a code stands twice, both lookups must settle on the lower index; otherwise the row a
// caller gets would depend on which function it asked.
TEST(ItemTableTest, LookupsTakeTheFirstRow) {
    const int first = FindItemTableIndex(0x01094600);
    ASSERT_GE(first, 0);
    int second = -1;
    // Scans by hand, since the lookups cannot reach the second row. It also proves that the code
    // really repeats, without which the first-row check would mean nothing.
    for (int i = first + 1; i < ITEM_DEF_COUNT && second < 0; ++i)
        if (ItemDefTable[i].itemCode == 0x01094600) second = i;
    EXPECT_GT(second, first) << "the code stands twice";
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0x01094600), &ItemDefTable[first]);
    EXPECT_EQ(FindItemTableIndex(0x01010100), 0);
    // The kind list has no family 0x0A0B0000, so this code is a true miss: the index lookup
    // answers -1 and the pointer lookup null.
    EXPECT_EQ(FindItemTableIndex(0x0A0B0C00), -1);
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0x0A0B0C00), nullptr);
    // Code 0 is the first empty row's, not "none".
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0), &ItemDefTable[1589]);

    struct Case {
        const char* text;
        // The expected index, or -2 for a short code that must be found but whose index is not
        // pinned, or -1 for one that must not be found.
        int row;
        uint32_t code;
    } cases[] = {{"WA101", 0, 0x01010100},
                 {"wa101", 0, 0x01010100},
                 {"Ws252", -2, 0x01074400},
                 {"db130", -2, 0x02022E00},
                 {"GG102", 1588, 0x05010200},
                 {"PZ100", -2, 0x08060000},
                 {"XX999", -1, 0},
                 {"", -1, 0}};
    for (const Case& c : cases) {
        uint32_t code = 0;
        // The search ignores case: "wa101" gives the same row and code as "WA101".
        const int row = FindItemDefByShortCode(c.text, &code);
        if (c.row == -1) {
            EXPECT_EQ(row, -1) << c.text;
            continue;
        }
        if (c.row >= 0) {
            EXPECT_EQ(row, c.row) << c.text;
        }
        EXPECT_EQ(code, c.code) << c.text;
        // Goes back from the code to the row. This holds for WS252 and DB130 too, as the first row
        // of each short code is also the first row of its code.
        EXPECT_EQ(FindItemTableIndex(code), row) << c.text << " is the first row of its code";
    }
    // A null text is a miss, and the code pointer may be null as well.
    EXPECT_EQ(FindItemDefByShortCode(nullptr, nullptr), -1);
}

// The codes follow the short codes: two digits up to 25, then 16 more.
TEST(ItemTableTest, CodesOfShortCodes) {
    // The last two digits give the number byte: WA125 gives 25 = 0x19, while WA127 gives 27 + 16 =
    // 43 = 0x2B and CA166 gives 66 + 16 = 82 = 0x52. The first digit can choose another family, as
    // CA131 and CA601 show. OR301 stands outside the rule with number 0x1A.
    struct Case {
        const char* shortCode;
        uint32_t code;
    } cases[] = {
        {"WA125", 0x01011900}, {"WA127", 0x01012B00}, {"WA151", 0x01014300}, {"WS201", 0x01070100},
        {"OR301", 0x03041A00}, {"CA131", 0x02062F00}, {"CA166", 0x02065200}, {"CA601", 0x02110100},
        {"OE103", 0x030A0300}, {"PR501", 0x03130100}, {"GG101", 0x05010100},
    };
    for (const Case& c : cases) {
        uint32_t code = 0;
        EXPECT_GE(FindItemDefByShortCode(c.shortCode, &code), 0) << c.shortCode;
        EXPECT_EQ(code, c.code) << c.shortCode;
    }
    // The three rows of WS252 stand for three swords.
    std::vector<uint32_t> ws252;
    // Reads the table directly because the short-code lookup would give only the first of the
    // three. The vector keeps table order, so the order of the rows is pinned too; the first
    // follows the rule above, 52 + 16 = 68 = 0x44.
    for (int i = 0; i < ITEM_DEF_ROWS; ++i)
        if (!std::strcmp(ItemDefTable[i].shortCode, "WS252")) ws252.push_back(ItemDefTable[i].itemCode);
    EXPECT_EQ(ws252, (std::vector<uint32_t>{0x01074400, 0x01074500, 0x01074600}));
}

// Codes the game's rules name whose short code the kind lacks take a row that says its number.
TEST(ItemTableTest, CodesNamedByTheRulesHaveRows) {
    const uint32_t named[] = {
        0x08011000,                                                 // removed by the server's order
        0x03013500, 0x03013700, 0x03013800, 0x03013900, 0x03013A00, // amulets of the class lists
        0x080B3300, 0x080C4900, 0x080C4D00, 0x080C4E00, 0x080C5700, 0x080C5F00, // premium items
        0x01021900, 0x06010600,                                                 // a claw, a return scroll
    };
    for (uint32_t code : named)
        EXPECT_GE(FindItemTableIndex(code), 0) << std::hex << code;
}

TEST(ItemTableTest, RowsByKindCarryTheirFolderSlotAndModel) {
    struct Case {
        uint32_t code;
        const char* folder;
        // slotMask is a set of bits, so 6 is 2 and 4 together and 196608 is 65536 + 131072.
        // modelSlot holds at most one of them: two weapons with the same mask 6 have model slots 2
        // and 4.
        int slotMask, modelSlot, weaponKind;
        const char* model;
    } cases[] = {
        {0x01010100, "Weapon", 4, 4, 1, "wa101"},
        {0x01060100, "Weapon", 6, 2, 2, "ws101"},
        {0x01040100, "Weapon", 6, 4, 3, "wm101"},
        {0x02010100, "Defense", 8, 8, 0, "da101"},
        {0x02350100, "Accessory", 256, 0, 0, "os101"},
        {0x03130100, "Event", 1, 0, 0, "pr501"},
        {0x04020100, "Potion", 8192, 0, 0, "pl101"},
        {0x030A0100, "Accessory", 196608, 0, 0, "oe101"},
        {0x02100100, "Defense", 16384, 16384, 0, "ca501"},
        {0x05010100, "Gold", 0, 0, 0, "gg101"},
        {0x05010200, "Exp", 0, 0, 0, "gg102"},
        {0x08030100, "Wing", 1, 0, 0, "qw101"},
    };
    for (const Case& c : cases) {
        const sITEM* row = ItemInfoWindow::FindItemDef(c.code);
        // Asserted, not expected, since the checks after it read through the pointer.
        ASSERT_NE(row, nullptr) << std::hex << c.code;
        EXPECT_STREQ(row->imageFolder, c.folder) << row->shortCode;
        EXPECT_EQ(row->slotMask, c.slotMask) << row->shortCode;
        EXPECT_EQ(row->modelSlot, c.modelSlot) << row->shortCode;
        EXPECT_EQ(row->weaponKind, c.weaponKind) << row->shortCode;
        // The model name is the short code in lower case: WA101 has the model wa101.
        EXPECT_STREQ(row->modelName, c.model);
        EXPECT_GE(row->soundKind, 1) << row->shortCode;
        EXPECT_LE(row->soundKind, 19) << row->shortCode;
    }
    EXPECT_STREQ(ItemInfoWindow::FindItemDef(0x01011900)->displayName, "Tovrelin Axe");
    EXPECT_STREQ(ItemInfoWindow::FindItemDef(0x01021800)->displayName, "Tovrelin Claw");
    // The puzzle pouch is the one row of number 0, and bigger than its pieces.
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0x08060000)->pixelWidth, 44);
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0x08060100)->pixelWidth, 22);
}

TEST(ItemTableTest, TimedItemsHaveRowsNamedByTheirDays) {
    const struct {
        uint32_t code;
        const char* days;
    } cases[] = {{0x02062F00, "(1일)"}, {0x02063500, "(7일)"}, {0x02073300, "(7일)"},
                 {0x02110500, "(1일)"}, {0x030A0200, "(7일)"}, {0x030A0300, "(30일)"}};
    for (const auto& c : cases) {
        const sITEM* row = ItemInfoWindow::FindItemDef(c.code);
        ASSERT_NE(row, nullptr) << std::hex << c.code;
        const std::string name = row->displayName, days = c.days;
        // Compares the last bytes of the name with the suffix. A name shorter than the suffix
        // would make the start position wrap round and substr throw, which fails the test too.
        EXPECT_EQ(name.substr(name.size() - days.size()), days) << name;
    }
}

// The sample item files of the game server name rows of the table, by the same names.
TEST(ItemTableTest, TheSampleItemFilesAgreeWithTheTable) {
    const std::filesystem::path folder = std::filesystem::path(GAME_DATA_DIR) / "gameserver" / "openitem";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        // Declared inside the loop so that a file lacking one of the two lines cannot inherit the
        // value of the file before it.
        std::string line, name, code;
        while (std::getline(in, line)) {
            // rfind with position 0 can match only at the start of the line, so a key further
            // along is ignored.
            if (line.rfind("*이름", 0) == 0) {
                const size_t open = line.find('"'), close = line.rfind('"');
                name = line.substr(open + 1, close - open - 1);
            } else if (line.rfind("*코드", 0) == 0) {
                // Takes everything from the first character that is no blank to the line's end, so
                // trailing blanks would become part of the code and the lookup would miss.
                code = line.substr(line.find_first_not_of(" \t", std::strlen("*코드")));
            }
        }
        SCOPED_TRACE(entry.path().filename().string());
        const int row = FindItemDefByShortCode(code.c_str(), nullptr);
        ASSERT_GE(row, 0) << code;
        EXPECT_EQ(name, ItemDefTable[row].displayName);
        ++files;
    }
    // Without a minimum, a folder holding no text files would pass with nothing compared.
    EXPECT_GE(files, 3);
}

TEST(ItemTableTest, AnItemFitsThePositionsItsSlotMaskShares) {
    // Gives the positions whose classMask shares at least one bit with the item's slotMask.
    // Positions count from 1 and EquipSlotTable from 0, hence the pos - 1. The code must have a
    // row, as the result is read without a null check.
    auto fits = [](uint32_t code) {
        std::vector<int> positions;
        const int mask = ItemInfoWindow::FindItemDef(code)->slotMask;
        for (int pos = 1; pos <= EQUIP_SLOT_COUNT; ++pos)
            if (EquipSlotTable[pos - 1].classMask & mask) positions.push_back(pos);
        return positions;
    };
    EXPECT_EQ(fits(EARRING), (std::vector<int>{15, 16}));
    EXPECT_EQ(fits(RING), (std::vector<int>{5, 6}));
    EXPECT_EQ(fits(CLAW), (std::vector<int>{1, 2}));
    EXPECT_EQ(fits(AXE), (std::vector<int>{1}));
    EXPECT_EQ(fits(LIFE_POTION), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(fits(0x02100100), (std::vector<int>{14}));
    EXPECT_EQ(fits(RUNE), (std::vector<int>{}));
}

TEST(ItemTableTest, PricesByDurability) {
    struct Case {
        // The worth is the price's share by durability plus a quarter of what is left: 999 at 1 of
        // 3 gives 333 + 666 x 0.25 = 499.5, cut to 499.
        int price, durability, maximum;
        // The expected shop price is a fifth of the worth and the repair an eighth of price minus
        // worth, both cut toward zero: 625 gives 125 and (1000 - 625) / 8 = 46. Durability above
        // the maximum lifts the worth over the price, so the repair turns negative.
        int worth, shopPays, repair;
    } cases[] = {
        {1000, 100, 100, 1000, 200, 0},      // whole: worth the price
        {1000, 50, 100, 625, 125, 46},       // 500 + 500 x 0.25
        {1000, 0, 100, 257, 51, 92},         // no durability counts as 1 of 100
        {1000, 100, 0, 75250, 15050, -9281}, // no maximum counts as 1
        {999, 1, 3, 499, 99, 62},
        {0, 10, 20, 0, 0, 0},
        {2000000000, 32000, 1, 2147483520, 429496704, -18435440}, // held to what an int holds
    };
    for (const Case& c : cases) {
        sITEM item = {};
        item.info.price = c.price;
        item.info.durability = static_cast<int16_t>(c.durability);
        item.info.maxDurability = static_cast<int16_t>(c.maximum);
        // Filled with -1 so that a price the call left unwritten would show.
        int32_t prices[3] = {-1, -1, -1};
        EXPECT_EQ(CalcItemPrice(&item, prices), 1);
        EXPECT_EQ(prices[0], c.worth) << c.price << " " << c.durability << "/" << c.maximum;
        EXPECT_EQ(prices[1], c.shopPays) << c.price << " " << c.durability << "/" << c.maximum;
        EXPECT_EQ(prices[2], c.repair) << c.price << " " << c.durability << "/" << c.maximum;
    }
    int32_t prices[3] = {1, 2, 3};
    EXPECT_EQ(CalcItemPrice(nullptr, prices), 0);
    // The three are joined by OR, so one comparison proves that a null item still clears every
    // price.
    EXPECT_EQ(prices[0] | prices[1] | prices[2], 0);
}

class WornPriceTest : public ItemsTest {};

// The left-hand copy of a two-handed weapon is priced by the weapon in the right hand.
TEST_F(WornPriceTest, AWornTwoHandedWeaponIsPricedByItsRightHandRecord) {
    sITEM weapon = Make(CLAW, 5);
    weapon.info.price = 800;
    Put(0, weapon, 585, 456, 1);
    // Carries no price of its own, so the 800 expected below can come only from the weapon put at
    // position 1.
    sITEM copy = {};
    copy.slotMask = 6;
    copy.equipPos = 2;
    copy.inUse = 1;
    copy.info.code = CLAW;
    int32_t prices[3] = {};
    CalcItemPrice(&copy, prices);
    EXPECT_EQ(prices[0], 800);
}

} // namespace
} // namespace items_test
