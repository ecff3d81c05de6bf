// The item tooltip from item records: its rows and colours, the set, the requirements against the
// player, the aging panel, the sockets and gems, the special lines of the item kinds, the time left,
// the lifetimes, and the drawing that measures the box.
#include "widget_fixture.h"

#include "effects/particle_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "interface/interface_states.h"
#include "base/shell_state.h"
#include "engine/draw_2d.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/stat_bonus.h"
#include "items/timed_item_list.h"
#include "support/guards.h"
#include "support/personal_shop_guard.h"
#include "units/unit.h"
#include "widgets/item_info_box.h"
#include "widgets/text.h"
#include "world/play_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Colours with the alpha in the top byte. VALUE is the plain value colour, BONUS stands for a
// value with its mixMask bit set, AGED for one raised by aging. MET and NOT_MET colour
// requirements, and the tests expect NOT_MET also for the gift mark and a slowed speed.
constexpr uint32_t WHITE = 0xFFFFFFFF, LABEL = 0xFFF5F0DA, VALUE = 0xFFF0D796, BONUS = 0xFF6EA5FA,
                   AGED = 0xFF77C8FE, MET = 0xFFFFB464, NOT_MET = 0xFFFF0000;
// A fixed server time: items are given a created time relative to it, so the expected countdown
// texts do not depend on when the tests run.
constexpr DWORD NOW = 1700000000;

// A record that is in use and has a code and a name but no attributes, so the rows a test sees
// come from the fields it sets itself.
sITEM Item(uint32_t code, const char* name = "Test Blade") {
    sITEM item = {};
    item.itemCode = code;
    item.inUse = 1;
    item.info.code = code;
    // Copies at most one byte less than the field; the record was zeroed, so the name stays
    // terminated however long it is.
    std::strncpy(item.info.name, name, sizeof item.info.name - 1);
    return item;
}

// A 24-bit bitmap file of one colour.
void WriteBmp(const std::string& path, int w, int h, uint32_t rgb) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 18 gives 54 bytes of pixels
    // and a stride of 56.
    const int stride = (w * 3 + 3) & ~3;
    // The pixels start after 54 bytes, the 14 of the file header and the 40 of the info header.
    const uint32_t pixels = static_cast<uint32_t>(stride * h), size = 54 + pixels;
    std::string bytes(size, '\0');
    // Writes the low byte first, as the format asks. The same order turns a colour written as
    // 0xRRGGBB into the blue, green, red sequence of a 24-bit pixel.
    auto put = [&bytes](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    // The positive height means rows are stored from the bottom up, which makes no difference to a
    // picture of one colour. The padding bytes stay zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(54 + static_cast<size_t>(y * stride + x * 3), rgb, 3);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on without
    // the picture.
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Works on the tooltip box that the hub itself owns, in a 640 x 480 world. A test fills it through
// Show and then reads its two columns of rows, or renders it and reads pixels. Guards cover the
// globals the box reads or writes: the bag, the hand, the shops, the clock and the shared tooltip
// record.
class ItemInfoBoxTest : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir gameDir;
    widget_test::RegistryGuard registry;
    widget_test::HubGuard hubGuard;
    ScopedBytes<sCHARACTER_BONUS> stats{CharacterBonus};
    ScopedBytes<sITEMINFO> shared{ItemInfoWindow::tooltipInfo};
    ScopedBytes<decltype(ItemInfoWindow::setLines)> setLines{ItemInfoWindow::setLines};
    ScopedBytes<decltype(ItemInfoWindow::priceValues)> prices{ItemInfoWindow::priceValues};
    ScopedBytes<decltype(InventoryWindow::page1)> page1{InventoryWindow::page1};
    ScopedBytes<decltype(EquipSlotTable)> equip{EquipSlotTable};
    ScopedBytes<decltype(PersonalShopWindow::prices)> shopPrices{PersonalShopWindow::prices};
    // Starts empty, so that lifetimes come from the fixed table unless a test adds an entry.
    ScopedValue<std::vector<sItemTime>> timedList{TimedItemList, std::vector<sItemTime>{}};
    ScopedBytes<sITEM> held{HeldItem};
    ScopedValue<int32_t> tooltipMode{ItemInfoWindow::tooltipMode, 0};
    ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> personalOpen{PersonalShopWindow::isOpen, 0};
    ScopedValue<int32_t> personalViewOpen{PersonalShopViewWindow::isOpen, 0};
    ScopedValue<smUNITINFO*> info{PlayerInfo};
    // The time and the tick it was taken at are set as a pair, so that practically no time counts
    // as passed since NOW.
    ScopedValue<DWORD> serverTime{ServerClockTime, NOW};
    ScopedValue<DWORD> serverTick{ServerClockTick, GameClock};
    smUNIT player{};
    std::unique_ptr<widget_test::WidgetWorld> world;
    // Borrowed from the hub, and valid from SetUp until TearDown destroys the world.
    UI::ItemInfoBox* box = nullptr;

    void SetUp() override {
        world = std::make_unique<widget_test::WidgetWorld>(640, 480);
        box = world->hub->itemInfoBox.get();
        ASSERT_TRUE(box);
        PlayerInfo = &player.smCharInfo;
        // No sets worn, no bonuses and no status flags, so a requirement is compared with the
        // plain stats unless a test sets some.
        CharacterBonus = {};
        HeldItem = {};
    }
    // The world goes here, while the registry and hub guards, being members, still exist.
    void TearDown() override { world.reset(); }

    // The left column in row order. Texts are taken as stored, with their trailing carriage
    // returns and spaces, so expected labels must match to the last character.
    std::vector<std::string> Lefts() const {
        std::vector<std::string> out;
        for (const auto& t : box->leftRows)
            out.push_back(t->text);
        return out;
    }
    // The first row whose left text is `label`, or -1.
    int RowOf(const std::string& label) const {
        // Some labels occur twice: "Tốc độ:  \r" stands for the attack speed and again for the
        // movement speed. The search then gives the upper row, so tests of the order compare the
        // whole column.
        for (size_t i = 0; i < box->leftRows.size(); ++i)
            if (box->leftRows[i]->text == label) return static_cast<int>(i);
        return -1;
    }
    std::string RightOf(const std::string& label) const {
        const int row = RowOf(label);
        return row < 0 ? "<none>" : box->rightRows[static_cast<size_t>(row)]->text;
    }
    uint32_t RightColourOf(const std::string& label) const {
        const int row = RowOf(label);
        // A missing row gives 0, which is none of the colours the tests expect of a row, so a
        // wrong label shows up as a wrong colour.
        return row < 0 ? 0 : box->rightRows[static_cast<size_t>(row)]->colour;
    }
    uint32_t LeftColourOf(const std::string& label) const {
        const int row = RowOf(label);
        return row < 0 ? 0 : box->leftRows[static_cast<size_t>(row)]->colour;
    }
    // Takes the item by value, so a test can change its record and show it again.
    void Show(sITEM item, int mode = 0, int slot = 0) {
        shown = item;
        // The box gets the address of a member rather than of the parameter, because mode 2 writes
        // the sale price into the record and the price test reads it afterwards.
        box->SetItem(&shown, mode, slot);
        // Rows are paired by their index alone. If the columns differed in length, the values
        // would stand beside the wrong labels.
        EXPECT_EQ(box->leftRows.size(), box->rightRows.size()) << "the columns keep the same length";
    }
    sITEM shown = {};
};

TEST_F(ItemInfoBoxTest, AnItemWithoutAttributesShowsOnlyItsName) {
    Show(Item(0x02010100, "Plain Shield"));
    // The spacer row is missing too: it appears only when something follows the name.
    EXPECT_EQ(Lefts(), std::vector<std::string>{"Plain Shield"});
    EXPECT_EQ(box->leftRows[0]->colour, 0xFFDEE7FFu);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.code, 0x02010100u) << "the shared record holds the item";
}

TEST_F(ItemInfoBoxTest, NameColoursFollowTheUniqueFlagAndTheCraftKind) {
    // Both fields count together: a unique item is green, but with craft kind 1 it gets a colour
    // of its own, while kinds 2 and 7 have theirs without the flag.
    struct Case {
        int32_t unique, kind;
        uint32_t colour;
    } cases[] = {
        {0, 0, 0xFFDEE7FF}, {1, 0, 0xFF80FF80}, {1, 1, 0xFF96FFFF}, {0, 2, 0xFFFFFA00}, {0, 7, 0xFF8432FE}};
    for (const Case& c : cases) {
        sITEM item = Item(0x01010100);
        item.info.unique = c.unique;
        item.info.specialKind = c.kind;
        Show(item);
        EXPECT_EQ(box->leftRows[0]->colour, c.colour) << c.unique << " " << c.kind;
        // The right cell of the name row takes the same colour, although the name stands on the
        // left.
        EXPECT_EQ(box->rightRows[0]->colour, c.colour);
    }
}

TEST_F(ItemInfoBoxTest, AttributeRowsShowTheirValuesInTheirColours) {
    // The cases pin the number formats: attack shows "0-9" when only the maximum is set, a whole
    // block rate drops its fraction, and 3.25 appears as 3.2. For colours, a set mixMask bit gives
    // BONUS, but on an aged sword AGED wins over it.
    struct Case {
        const char* name;
        // A plain function pointer; the lambdas capture nothing and so convert to it.
        void (*set)(sITEMINFO&);
        const char* label;
        const char* value;
        uint32_t colour;
    } cases[] = {
        {"attack", [](sITEMINFO& a) { a.attackMin = 5, a.attackMax = 9; }, "Sức đánh:  \r", "5-9", VALUE},
        {"attack with its bonus bit", [](sITEMINFO& a) { a.attackMax = 9, a.mixMask = 0x100; },
         "Sức đánh:  \r", "0-9", BONUS},
        {"aged critical of a sword",
         [](sITEMINFO& a) { a.critical = 7, a.specialKind = 2, a.agingLevel = 3; }, "Critical:  \r", "7%",
         AGED},
        {"aged critical with its bonus bit too",
         [](sITEMINFO& a) { a.critical = 7, a.mixMask = 0x20, a.specialKind = 2, a.agingLevel = 3; },
         "Critical:  \r", "7%", AGED},
        {"critical of a kind not aged", [](sITEMINFO& a) { a.critical = 7, a.code = 0x03010100; },
         "Critical:  \r", "7%", VALUE},
        {"block without fraction", [](sITEMINFO& a) { a.blockRate = 12.0f; }, "Khả năng đỡ:  \r", "12%",
         VALUE},
        {"block with fraction", [](sITEMINFO& a) { a.blockRate = 12.5f; }, "Khả năng đỡ:  \r", "12.5%",
         VALUE},
        {"absorb", [](sITEMINFO& a) { a.absorb = 3.25f; }, "Sức chịu đựng:  \r", "3.2", VALUE},
        {"durability", [](sITEMINFO& a) { a.durability = 40, a.maxDurability = 80; }, "Sự toàn vẹn:  \r",
         "40/80", VALUE},
        {"fire resistance", [](sITEMINFO& a) { a.resist[2] = 11, a.mixMask = 0x01; }, "Chống lửa:  \r", "11",
         BONUS},
        {"HP recovery", [](sITEMINFO& a) { a.lifeGain[0] = 3, a.lifeGain[1] = 6; }, "Phục hồi HP :  \r",
         "3-6", VALUE},
        {"added HP", [](sITEMINFO& a) { a.addLife = 25.0f; }, "Cộng thêm HP: \r", "25", VALUE},
        {"potion capacity", [](sITEMINFO& a) { a.potionStorage = 4; }, "Chứa Potion:  \r", "4", VALUE},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that the fields set by one case add no rows to the next.
        sITEM item = Item(0x01010100);
        c.set(item.info);
        Show(item);
        EXPECT_EQ(RightOf(c.label), c.value) << c.name;
        EXPECT_EQ(LeftColourOf(c.label), LABEL) << c.name;
        EXPECT_EQ(RightColourOf(c.label), c.colour) << c.name;
    }
}

// Every attribute and every specialisation value set at once: the rows come in the tooltip's order.
TEST_F(ItemInfoBoxTest, AttributeAndSpecialisationRowsComeInTheirOrder) {
    // Expected rows are compared as a whole list, because the order is the point here and because
    // two of the attribute labels appear twice.
    struct Case {
        const char* name;
        void (*set)(sITEMINFO&);
        std::vector<std::string> rows; // after the name and the spacer
    } cases[] = {
        {"attributes",
         [](sITEMINFO& a) {
             // A value of 1 is enough for a row; fields left at zero get none. Where a pair holds
             // a minimum and a maximum, one of the two suffices.
             a.attackMax = 1, a.attackSpeed = 1, a.range = 1, a.critical = 1, a.defence = 1,
             a.attackRating = 1;
             a.absorb = 1, a.blockRate = 1, a.moveSpeed = 1, a.durability = 1, a.manaGain[0] = 1;
             a.lifeGain[0] = 1, a.staminaGain[0] = 1;
             for (int16_t& r : a.resist)
                 r = 1;
             a.lifeRegen = 1, a.manaRegen = 1, a.staminaRegen = 1, a.addLife = 1, a.addMana = 1;
             a.addStamina = 1, a.potionStorage = 1;
         },
         {"Sức đánh:  \r",     "Tốc độ:  \r",       "Tầm xa:  \r",        "Critical:  \r",
          "Sức chống đỡ:  \r", "Tỷ lệ đánh:  \r",   "Sức chịu đựng:  \r", "Khả năng đỡ:  \r",
          "Tốc độ:  \r",       "Sự toàn vẹn:  \r",  "Phục hồi MP:  \r",   "Phục hồi HP :  \r",
          "Phục hồi STM:  \r", "Chống vật lý:  \r", "Nature Type:  \r",   "Chống lửa:  \r",
          "Chống băng:  \r",   "Chống sét:  \r",    "Chống độc: \r",      "Water Type:  \r",
          "Wind Type:  \r",    "Phục hồi HP:  \r",  "Phục hồi MP: \r",    "Phục hồi STM: \r",
          "Cộng thêm HP: \r",  "Cộng thêm MP:  \r", "Cộng thêm STM:  \r", "Chứa Potion:  \r"}},
        {"specialisation values without a job",
         [](sITEMINFO& a) {
             // Without a job in the record the specialisation rows still appear, in their own
             // order after the spacer.
             sITEM_SPEC& s = a.special;
             s.attackSpeed = 1, s.critical = 1, s.defence = 1, s.absorb = 1, s.blockRate = 1,
             s.magicMastery = 1;
             s.moveSpeed = 1;
             // The two arrays give two separate blocks of eight rows: resist the ones named after
             // the element alone, resistPerLevel the ones ending in ATK.
             for (int r = 0; r < 8; ++r)
                 s.resist[r] = 1, s.resistPerLevel[r] = 1;
             s.attack[1] = 1, s.attackRating = 1, s.range = 1, s.lifeAdd = 1, s.manaAdd = 1;
             s.lifeRegen = 1, s.manaRegen = 1, s.staminaRegen = 1;
         },
         {"Spec. ATK SPD:  \r",   "Spec. CRIT:  \r",      "Spec. DEF RTG:  \r",       "Spec. ABS RTG:  \r",
          "Spec. BLK RTG:  \r",   "Magic APT:  \r",       "Spec. SPD:  \r",           "Spec. Organic:  \r",
          "Spec. Nature:  \r",    "Spec. Flame:  \r",     "Spec. Frost:  \r",         "Spec. Lightning:  \r",
          "Spec. Poison:  \r",    "Spec. Water:  \r",     "Spec. Wind:  \r",          "Spec. ATK POW:  \r",
          "Spec. ATK RTG:  \r",   "Spec. RNG:  \r",       "Spec. Organic ATK:  \r",   "Spec. Nature ATK:  \r",
          "Spec. Flame ATK:  \r", "Spec. Frost ATK:  \r", "Spec. Lightning ATK:  \r", "Spec. Poison ATK:  \r",
          "Spec. Water ATK:  \r", "Spec. Wind ATK:  \r",  "Max HP Boost:  \r",        "Max MP Boost:  \r",
          "Phục hồi HP:  \r",     "Phục hồi MP:  \r",     "Phục hồi STM:  \r"}},
    };
    for (const Case& c : cases) {
        sITEM item = Item(0x01010100, "X");
        c.set(item.info);
        Show(item);
        std::vector<std::string> expected = {"X", " "};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(Lefts(), expected) << c.name;
    }
}

// Codes that begin with 0x0306 are the force orbs. The same value of 2.5 is hidden on one and
// shown on a shield.
TEST_F(ItemInfoBoxTest, RegenerationRowsAreLeftOutForForceOrbs) {
    sITEM item = Item(0x03060100);
    item.info.lifeRegen = 2.5f;
    Show(item);
    EXPECT_EQ(RowOf("Phục hồi HP:  \r"), -1);
    item = Item(0x02010100);
    item.info.lifeRegen = 2.5f;
    Show(item);
    // Besides the value, this proves the label is spelled as the box spells it; with a mistyped
    // label the check for a missing row would pass for the wrong reason.
    EXPECT_EQ(RightOf("Phục hồi HP:  \r"), "2.5");
}

// The item kind 7 and the status flag together lower the displayed speed by 2, from 6 to 4, and
// colour it like a requirement that is not met.
TEST_F(ItemInfoBoxTest, AHuntQuestItemSlowedByTheStatusShowsItsSpeedLowered) {
    sITEM item = Item(0x01010100);
    item.info.attackSpeed = 6;
    item.info.specialKind = 7;
    CharacterBonus.huntItemSlow = 1;
    Show(item);
    EXPECT_EQ(RightOf("Tốc độ:  \r"), "4");
    EXPECT_EQ(RightColourOf("Tốc độ:  \r"), NOT_MET);
}

TEST_F(ItemInfoBoxTest, AHuntMonsterIndexOutsideTheNamesNamesNoMonster) {
    // The names run from index 0 to 8. An index of 9, a negative one or a large one leaves just
    // the colon, and the row itself stays. Beside the name the count is what remains of the hunt:
    // 10 - 3 = 7, shown as "7/10".
    struct Case {
        int16_t monster;
        std::string first;
    } cases[] = {{0, std::string("Thạch nhân ") + ":"},
                 {8, std::string("Quái vật tại Nhà ngục cổ, tầng 1  ") + ":"},
                 {9, ":"},
                 {-3, ":"},
                 {30000, ":"}};
    for (const Case& c : cases) {
        sITEM item = Item(0x07010100);
        item.info.specialKind = 7;
        item.info.maturingState = c.monster;
        item.info.maturingCount = 3;
        item.info.maturingMax = 10;
        Show(item);
        EXPECT_NE(RowOf(c.first), -1) << c.monster;
        EXPECT_NE(RowOf("7/10"), -1) << c.monster;
    }
}

TEST_F(ItemInfoBoxTest, ASetIdInTheHighByteIsShownAndWrittenBackAsItsNumber) {
    sITEM item = Item(0x02020100);
    // Written in the high byte: 0x0300 stands for set 3 and 0x0200 for 2 pieces. The box reduces
    // both to plain numbers in the shared record, while a number already in the low byte, as in
    // the second half, is taken as it is.
    item.info.setId = 0x0300;
    item.info.setPieces = 0x0200;
    // Indexed by the reduced number, not by the raw 0x0300.
    CharacterBonus.setActive[3] = 1;
    Show(item);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.setId, 3);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.setPieces, 2);
    EXPECT_EQ(RightOf("SetItem:"), "[Wisdom of ancients]");
    EXPECT_EQ(RightColourOf("SetItem:"), 0xFF77CEFDu) << "the set is worn";
    EXPECT_EQ(RightOf("SetEffect: \r"), "Absorbtion + 2\r");
    // Entry 1 counts the effect rows of the set, two for set 3.
    EXPECT_EQ(ItemInfoWindow::setLines[1], 2);
    EXPECT_EQ(ItemInfoWindow::setLines[2], 1);

    // A plain set number this time, and a set that is not worn: the name turns grey.
    item.info.setId = 1;
    CharacterBonus.setActive[1] = 0;
    Show(item);
    EXPECT_EQ(RightColourOf("SetItem:"), 0xFF808080u);
    EXPECT_EQ(ItemInfoWindow::setLines[1], 0) << "set 1 counts no rows";
}

TEST_F(ItemInfoBoxTest, RequirementsAreColouredAgainstThePlayersEffectiveStats) {
    player.smCharInfo.level = 30;
    player.smCharInfo.strength = 40;
    player.smCharInfo.agility = 10;
    // The effective strength is 40 + 5 from the sockets + 2 from the two flags = 47, and the
    // effective agility 10 + 2 = 12. The level takes no bonus and stays 30.
    CharacterBonus.socketBonus[0] = 5;       // strength
    CharacterBonus.bonusFlags = 0x2 | 0x400; // each raises every stat by 1
    struct Case {
        int32_t level, strength, agility;
        // The first case asks for exactly the effective values and is met; the second asks for one
        // more of each and fails in all three, so both sides of the limit are covered.
        uint32_t levelColour, strengthColour, agilityColour;
    } cases[] = {{30, 47, 12, MET, MET, MET}, {31, 48, 13, NOT_MET, NOT_MET, NOT_MET}};
    for (const Case& c : cases) {
        sITEM item = Item(0x01010100);
        item.info.reqLevel = c.level;
        item.info.reqStrength = c.strength;
        item.info.reqAgility = c.agility;
        Show(item);
        EXPECT_EQ(LeftColourOf("Cần Level:  \r"), c.levelColour) << c.level;
        EXPECT_EQ(RightColourOf("Cần Strength:  \r"), c.strengthColour) << c.strength;
        EXPECT_EQ(RightColourOf("Cần Agility:  \r"), c.agilityColour) << c.agility;
    }
}

TEST_F(ItemInfoBoxTest, ForceOrbLevelsComeFromTheirTables) {
    // An orb's level text comes from its code, not from reqLevel. The colour does not follow the
    // text in every case: the test of all orb positions below shows which bound it uses.
    struct Case {
        uint32_t code;
        int playerLevel;
        const char* value;
        uint32_t colour;
    } cases[] = {
        {0x03060100, 10, "1-19", MET}, {0x03060400, 10, "1-49", MET}, {0x03062A00, 49, "50+", NOT_MET},
        {0x03062A00, 50, "50+", MET},  {0x03063000, 95, "90+", MET},  {0x03063300, 1, "1+", MET},
        {0x03065000, 99, "<none>", 0},
    };
    for (const Case& c : cases) {
        player.smCharInfo.level = c.playerLevel;
        sITEM item = Item(c.code);
        // Any requirement makes the row appear; the 1 itself is not what is displayed. The last
        // code lies in no orb table and gets no row even so.
        item.info.reqLevel = 1;
        Show(item);
        EXPECT_EQ(RightOf("Cần Level:  \r"), c.value) << std::hex << c.code;
        EXPECT_EQ(RightColourOf("Cần Level:  \r"), c.colour) << std::hex << c.code;
    }
}

// The ghost is the record that stands in the second hand for a two-hand weapon. For it the box
// shows the bag record that the first equip slot names.
TEST_F(ItemInfoBoxTest, ATwoHandWeaponsGhostShowsTheWeaponInTheFirstHand) {
    InventoryWindow::page1[4] = Item(0x01020300, "Great Axe");
    InventoryWindow::page1[4].slotMask = 6;
    // Counted from one, so 5 leads to page1[4].
    EquipSlotTable[0].itemIndex = 5;
    sITEM ghost = Item(0x01020300, "ghost");
    ghost.slotMask = 6;
    ghost.equipPos = 2;
    Show(ghost);
    EXPECT_EQ(box->leftRows[0]->text, "Great Axe");
    // The mark for two-hand weapons, taken from the mask of 6.
    EXPECT_EQ(box->weaponKindIcon, 2);
    // An index beyond the page must not be followed; the box then shows the record it was given.
    EquipSlotTable[0].itemIndex = 400; // out of the page: the item itself
    Show(ghost);
    EXPECT_EQ(box->leftRows[0]->text, "ghost");
}

TEST_F(ItemInfoBoxTest, TheWeaponMarkFollowsTheMaskThenTheKind) {
    // The mask gives 1 for one hand and 2 for two, and the item family is looked at afterwards and
    // overrules it: a family 0x0201 item with mask 4 gets mark 3, not 1. Families 0x0207 and
    // 0x0303 give 4 without a mask, and 0x0301 none at all.
    struct Case {
        uint32_t code;
        int32_t mask;
        int icon;
    } cases[] = {{0x01010100, 4, 1}, {0x01010100, 6, 2}, {0x02010100, 4, 3},
                 {0x02070100, 0, 4}, {0x03030100, 0, 4}, {0x03010100, 0, 0}};
    for (const Case& c : cases) {
        sITEM item = Item(c.code);
        item.slotMask = c.mask;
        Show(item);
        EXPECT_EQ(box->weaponKindIcon, c.icon) << std::hex << c.code;
    }
}

TEST_F(ItemInfoBoxTest, SocketsGetTheirTitlesGradesBonusesAndGemPictures) {
    // Each socket has three texts in a row, so socket 0 uses entries 0 to 2 and socket 1 entries 3
    // to 5: the colour title, the grade with the stat, and the extra bonus.
    sITEM item = Item(0x02010100);
    item.info.socketState[0] = 1;
    item.info.socketState[1] = 1;
    item.info.socketStat[0] = 1002; // yellow
    item.info.socketStone[0] = 0x03130500;
    // Two extra values in one socket share a single text, and the later one, index 2, is what
    // remains.
    item.info.socketExtra[0][0] = 10;
    item.info.socketExtra[0][2] = 4;
    item.info.socketStat[1] = 1005; // purple
    item.info.socketStone[1] = 0x03131300;
    Show(item);
    EXPECT_EQ(box->socketCount, 2);
    EXPECT_EQ(box->socketTexts[0]->text, "Yellow Socket");
    EXPECT_EQ(box->socketTexts[1]->text, "+10 of Spirit");
    EXPECT_EQ(box->socketTexts[2]->text, "Increase STM 4") << "a later bonus replaces an earlier one";
    // Three pictures belong to each socket colour. Yellow is the second colour, so its first
    // picture is 3, and a +10 gem moves one on to 4.
    EXPECT_EQ(box->gemImageIndex[0], 4);
    EXPECT_EQ(box->socketTexts[3]->text, "Purple Socket");
    EXPECT_EQ(box->socketTexts[4]->text, "+25 of Talent");
    // The +25 gems have pictures of their own, independent of the socket's colour.
    EXPECT_EQ(box->gemImageIndex[1], 18);

    // The next item's sockets start from nothing: an unknown type or gem shows no gem.
    item.info.socketStat[0] = 1009;
    item.info.socketStone[0] = 0x03130500;
    // Closes the second socket while its colour and gem stay in the record: they must no longer
    // count, and nothing of the earlier item may remain in its texts or picture.
    item.info.socketState[1] = 0;
    Show(item);
    EXPECT_EQ(box->socketCount, 1);
    EXPECT_EQ(box->gemImageIndex[0], -1);
    EXPECT_EQ(box->gemImageIndex[1], -1);
    EXPECT_EQ(box->socketTexts[0]->text, "") << "an unknown type has no title";
    EXPECT_EQ(box->socketTexts[3]->text, "");

    // A gem code outside the table (a low byte set) neither grades nor moves the picture.
    for (const uint32_t gem : {0x03130501u, 0x03131301u}) {
        // The colour is valid again, so its title, the stat text and its first picture, 3, appear.
        // Only the grade is left out, which is why the text starts with a space.
        item.info.socketStat[0] = 1002;
        item.info.socketStone[0] = gem;
        Show(item);
        EXPECT_EQ(box->gemImageIndex[0], 3) << std::hex << gem;
        EXPECT_EQ(box->socketTexts[1]->text, " of Spirit") << std::hex << gem;
    }
}

// Mode 1 shows the price to buy, mode 2 the price to sell, and either needs an open shop for it.
// The third argument is the bag slot, which mode 2 looks up among the personal shop's prices.
TEST_F(ItemInfoBoxTest, PricesAndMarksFollowTheModeAndTheOpenShops) {
    sITEM item = Item(0x02010100);
    item.info.price = 1500;
    item.info.originMark = 2;
    ShopWindow::isOpen = 1;
    Show(item, 1);
    EXPECT_EQ(RightOf("Giá:  \r "), "1,500 Gold");
    EXPECT_EQ(LeftColourOf("Gift Item\r"), NOT_MET);
    Show(item, 2, 7);
    // A shop pays a fifth of the worth (no durability counts as full).
    EXPECT_EQ(RightOf("Giá bán  \r"), "300 Gold");
    // The price is written into the record that was passed, the fixture's copy; the test's own
    // item keeps its old one.
    EXPECT_EQ(shown.salePrice, 300) << "mode 2 writes the sale price back";
    EXPECT_EQ(RowOf("Đang bán\r"), -1);
    // Any price above zero in the slot's entry marks the item as on sale.
    PersonalShopWindow::prices[7] = 99;
    Show(item, 2, 7);
    EXPECT_NE(RowOf("Đang bán\r"), -1);
    // A slot number past the price array has to be tested before it is used as an index.
    Show(item, 2, 1000);
    EXPECT_EQ(RowOf("Đang bán\r"), -1) << "a slot outside the shop's prices is not on sale";
    ShopWindow::isOpen = 0;
    Show(item, 1);
    EXPECT_EQ(RowOf("Giá:  \r "), -1);
}

// Hovering a registered item shows the carried item's information where the registration stands,
// with its asking price.
TEST_F(ItemInfoBoxTest, ARegisteredShopItemShowsItsCarriedItemAtItsPlaceWithItsPrice) {
    testing_support::PersonalShopGuard shops;
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int32_t> mouseX{FrameMouseX, 0};
    ScopedValue<int32_t> mouseY{FrameMouseY, 0};
    ScopedValue<HWND> chatEdit{ChatEdit, nullptr};
    sITEM carried = Item(0x02010100, "Harbour Blade");
    // Serial and checksum, together with the code, are the same in the registration below, so the
    // two records stand for one and the same item.
    carried.info.serial = 81;
    carried.info.checksum = 82;
    carried.pixelWidth = 44;
    carried.pixelHeight = 66;
    carried.x = 500; // its place in the bag
    carried.y = 400;
    InventoryWindow::page1[4] = carried;
    PersonalShopWindow::isOpen = 1;
    WindowSlideOffsets[8].offset = 384; // slid fully in
    sITEM& registered = PersonalShopWindow::items[0];
    registered.inUse = 1;
    // The registration carries no name, so the name found in the tooltip must come from the bag
    // record.
    registered.info.code = carried.info.code;
    registered.info.serial = 81;
    registered.info.checksum = 82;
    // Counts from one like the equip table: 5 is page1[4].
    registered.info.reserved68 = 5;     // bag slot 5
    registered.info.reserved204 = 1500; // asking price
    registered.pixelWidth = 44;
    registered.pixelHeight = 66;
    registered.x = 43;
    registered.y = 108;
    // Inside the registration, which covers 43 to 86 across and 108 to 173 down, and far from the
    // item's place in the bag.
    FrameMouseX = 60;
    FrameMouseY = 130;
    // The box is filled by the shop's own step here and not by Show, so the whole way from the
    // pointer to the tooltip is covered.
    PersonalShopMain();
    EXPECT_EQ(PersonalShopHoveredOwnItem, 1);
    EXPECT_EQ(std::string(box->item.info.name), "Harbour Blade") << "the carried item's information";
    EXPECT_EQ(box->item.x, 43) << "at the registration, not in the bag";
    EXPECT_EQ(box->item.y, 108);
    EXPECT_EQ(RightOf("The Price: \r"), "1,500 Gold");
    // The new position went into a copy. Written into the bag record it would move the item in the
    // bag.
    EXPECT_EQ(InventoryWindow::page1[4].x, 500) << "the bag item itself stays where it is";
}

TEST_F(ItemInfoBoxTest, HeaderLinesOfTheItemKinds) {
    // Here the lines need only be present, in any place; the order and the completeness of these
    // tables have their own test. For the kill time, 0 and 1 use the singular and 2 the plural.
    struct Case {
        const char* name;
        uint32_t code;
        void (*set)(sITEMINFO&);
        std::vector<std::string> expected; // left texts that must be present
    } cases[] = {
        {"a mix name",
         0x02010100,
         [](sITEMINFO& a) { a.specialKind = 1, a.agingLevel = 9; },
         {"Celesto Mix"}},
        {"a boss item", 0x03050500, [](sITEMINFO&) {}, {"Boss Item"}},
        {"a kill in one minute",
         0x07013200,
         [](sITEMINFO& a) { a.specialKind = 9, a.createdTime = 1; },
         {"King Fury Item", "Killed in 1 Minute"}},
        {"a kill in no minute", 0x07013200, [](sITEMINFO& a) { a.createdTime = 0; }, {"Killed in 0 Minute"}},
        {"a kill in two minutes",
         0x07013200,
         [](sITEMINFO& a) { a.specialKind = 10, a.createdTime = 2; },
         {"Lord Babel Item", "Killed in 2 Minutes"}},
        {"an event item", 0x080B0200, [](sITEMINFO&) {}, {"Điểm Skill", "sẽ được thiết lập lại.\r "}},
        {"an essence", 0x03081600, [](sITEMINFO&) {}, {"Tinh chất", "Kelvezu"}},
        {"a stat stone", 0x03130800, [](sITEMINFO& a) { a.socketExtra[0][1] = 6; }, {"Health", "MP"}},
        {"a first-table orb", 0x03060700, [](sITEMINFO&) {}, {"AddedATKPOWER: \r", "AddATKPOWER%: \r"}},
        {"a third-table orb", 0x03063400, [](sITEMINFO&) {}, {"AddATKPOWER%: \r", "Duration: \r"}},
        {"a return scroll", 0x06010200, [](sITEMINFO&) {}, {"Quay về Navisko\r"}},
        {"a premium item",
         0x080A0300,
         [](sITEMINFO&) {},
         {"Tăng tỉ lệ né đòn\r ", std::string("Thời gian:") + "60" + " giây\r"}},
        {"a premium potion",
         0x080A1900,
         [](sITEMINFO&) {},
         {"Tăng mana trong khoảng thờ gian nhất định\r", std::string("Thời gian:") + "10800" + " giây\r"}},
    };
    for (const Case& c : cases) {
        sITEM item = Item(c.code, "X");
        c.set(item.info);
        Show(item);
        // Several lines may be expected of one item, as a title and a name or a text broken into
        // two rows, and each is looked up by itself.
        for (const std::string& line : c.expected)
            EXPECT_NE(RowOf(line), -1) << c.name << ": " << line;
    }
    // The code lies one past the last essence, 0x03081E00 being the last. Comparing the full list
    // shows that not even the spacer is added.
    Show(Item(0x03081F00, "X"));
    EXPECT_EQ(Lefts(), std::vector<std::string>{"X"}) << "an essence outside the table adds nothing";
    Show(Item(0x080B0900, "X"));
    EXPECT_EQ(Lefts(), std::vector<std::string>{"X"}) << "an event code outside the table adds nothing";
}

// The values beside the kind's labels: force orbs by table and position, stat stones and their bonuses.
TEST_F(ItemInfoBoxTest, HeaderValuesOfOrbsAndStones) {
    constexpr uint32_t ORB_VALUE = 0xFFF0D796;
    // The right side of the header rows. A single-row lookup is enough, because these labels occur
    // once in an item's tooltip.
    struct Case {
        uint32_t code;
        const char* label;
        std::string value;
        uint32_t colour;
    } cases[] = {
        {0x03060100, "AddedATKPOWER: \r", "2", ORB_VALUE},
        {0x03060100, "Duration: \r", "500giây", ORB_VALUE},
        {0x03060700, "AddedATKPOWER: \r", "40", ORB_VALUE},
        {0x03060700, "AddATKPOWER%: \r", "10%", ORB_VALUE},
        {0x03060700, "Duration: \r", "1800giây", ORB_VALUE},
        {0x03060B00, "AddATKPOWER%: \r", "15%", ORB_VALUE},
        {0x03062E00, "AddedATKPOWER: \r", "100", ORB_VALUE}, // second table, position 9
        {0x03063000, "AddATKPOWER%: \r", "20%", ORB_VALUE},  // second table, position 11
        {0x03063000, "Duration: \r", "3600giây", ORB_VALUE},
        {0x03063500, "AddATKPOWER%: \r", "15%", ORB_VALUE}, // third table, position 2
        {0x03063500, "Duration: \r", "86400giây", ORB_VALUE},
        {0x03130800, "Health", " + 10 ", LABEL},
        {0x03130800, "MP", "+ 6", LABEL},
        {0x03131400, "Talent", " + 25 ", LABEL},
    };
    for (const Case& c : cases) {
        sITEM item = Item(c.code, "X");
        // The second extra value is the MP bonus of a stat stone, shown as "+ 6" in a row of its
        // own below the stone's stat.
        item.info.socketExtra[0][1] = 6;
        Show(item);
        EXPECT_EQ(RightOf(c.label), c.value) << std::hex << c.code << " " << c.label;
        EXPECT_EQ(LeftColourOf(c.label), LABEL) << std::hex << c.code << " " << c.label;
        EXPECT_EQ(RightColourOf(c.label), c.colour) << std::hex << c.code << " " << c.label;
    }
    // In the first orb table the percent row starts at position 6, code 0x03060700; a weaker orb
    // has no such row, not even one showing zero.
    Show(Item(0x03060100, "X"));
    EXPECT_EQ(RowOf("AddATKPOWER%: \r"), -1) << "the first positions add no percent row";
}

TEST_F(ItemInfoBoxTest, TheSummonScrollsMemberNameIsReadOnlyInsideTheNameField) {
    sITEM item = Item(0x06010500, "Summon");
    // The name field holds two strings one after the other. "Summon" takes six bytes and its
    // terminator, so the second starts at offset 7; the five bytes copied include the terminator
    // of "Ally".
    std::memcpy(item.info.name + 7, "Ally", 5);
    Show(item);
    EXPECT_NE(RowOf("Ally"), -1);
    EXPECT_EQ(LeftColourOf("Ally"), 0xFF6EA5FAu);

    // A name that fills the field: nothing after it belongs to the field.
    std::memset(item.info.name, 'N', sizeof item.info.name);
    // The bytes of this value read as "AAAA". If the box read on past a name without a terminator,
    // that text would turn up in a row.
    item.info.weight = 0x41414141;
    Show(item);
    EXPECT_EQ(box->leftRows[0]->text, std::string(32, 'N'));
    EXPECT_EQ(RowOf("AAAA"), -1);
    // A member name that runs to the field's end is cut there.
    std::memset(item.info.name, 0, sizeof item.info.name);
    // Two bytes, the letter and its terminator. The second name then fills the 30 bytes left of
    // the 32 and has no terminator of its own, so the field's size must end it.
    std::memcpy(item.info.name, "S", 2);
    std::memset(item.info.name + 2, 'M', 30);
    Show(item);
    EXPECT_NE(RowOf(std::string(30, 'M')), -1);
}

TEST_F(ItemInfoBoxTest, TimeLeftCountsDownAsAnUnsignedNumber) {
    // What is shown is the lifetime less the age, with hours that run on past a day. Seven days
    // less six leave 86400 seconds, 24:00:00; an item made an hour ahead has 86400 + 3600 = 90000
    // seconds, 25:00:00.
    struct Case {
        const char* name;
        uint32_t code;
        int64_t age; // seconds since the item was made
        const char* line;
    } cases[] = {
        {"a day left of a week", 0x02012F00, 6 * 86400, "Duration: \r: 24:00:00"},
        {"made in the future", 0x03013300, -3600, "Duration: \r: 25:00:00"},
        {"run out (the expiry test agrees)", 0x03013300, 90000, "Hết hạn"},
        // Five days in this table, five hours in the expiry test, which waits for the check word:
        // 68000 seconds past its end wrap to 2^32 - 68000.
        {"past its time before the expiry test says so", 0x01014300, 500000, "Duration: \r: 1193027:34:56"},
    };
    for (const Case& c : cases) {
        sITEM item = Item(c.code, "T");
        // Worked out in signed 64 bits, so that the negative age gives a time after NOW before the
        // value is narrowed to the unsigned field.
        item.info.createdTime = static_cast<uint32_t>(static_cast<int64_t>(NOW) - c.age);
        Show(item);
        EXPECT_NE(RowOf(c.line), -1) << c.name;
    }
}

TEST_F(ItemInfoBoxTest, LifetimesComeFromTheTimedListFirstThenTheTable) {
    // Samples of the lifetimes in use, from one hour to thirty days, and at the end a code without
    // one, for which the answer is 0.
    struct Case {
        int32_t code, seconds;
    } cases[] = {{0x01014300, 432000}, {0x03051900, 432000}, {0x02013000, 2592000}, {0x02014000, 1209600},
                 {0x03013000, 259200}, {0x03052D00, 3600},   {0x08016A00, 604800},  {0x02010100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetItemLifetime(c.code), c.seconds) << std::hex << c.code;
    // This code has 2592000 seconds in the fixed table, so an answer of 77 can only have come from
    // the list.
    AddTimedItemEntry(0x02013000, 77, 0, 0);
    EXPECT_EQ(GetItemLifetime(0x02013000), 77) << "the list wins over the table";
}

// Every code of the fixed lifetime table, by lifetime (five days also for the run 0x03050600 to
// 0x03051900), and codes beside them without one.
TEST_F(ItemInfoBoxTest, EveryCodeOfTheLifetimeTableHasItsLifetime) {
    // The expected table is written out in full here rather than computed, so a code that is lost
    // from the tested one or moved to another lifetime fails by its own number.
    struct Group {
        int32_t seconds;
        std::vector<uint32_t> codes;
    } groups[] = {
        {432000,
         {0x01014300, 0x01014400, 0x01014500, 0x01024300, 0x01024400, 0x01024500, 0x01034300, 0x01034400,
          0x01034500, 0x01044300, 0x01044400, 0x01044500, 0x01054300, 0x01054400, 0x01054500, 0x01064300,
          0x01064400, 0x01064500, 0x01074400, 0x01074500, 0x01074600, 0x01084300, 0x01084400, 0x01084500,
          0x02016200, 0x02016300, 0x02016400, 0x02056200, 0x02056300, 0x02056400}},
        {604800,
         {0x02012F00, 0x02013100, 0x02013300, 0x02013500, 0x02013700, 0x02013900, 0x02013B00, 0x02013D00,
          0x02022F00, 0x02052F00, 0x02053100, 0x02053300, 0x02053500, 0x02053700, 0x02053900, 0x02053B00,
          0x02053D00, 0x02065200, 0x02065400, 0x02066500, 0x02066700, 0x02066900, 0x02066B00, 0x02066D00,
          0x02066F00, 0x02075200, 0x02075400, 0x02076500, 0x02076700, 0x02076900, 0x02076B00, 0x02076D00,
          0x02076F00, 0x03013100, 0x03013400, 0x03013500, 0x03022F00, 0x03052C00, 0x03052F00, 0x03053000,
          0x03053100, 0x03053400, 0x03053500, 0x03053600, 0x03053700, 0x03053800, 0x08016600, 0x08016800,
          0x08016900, 0x08016A00}},
        {2592000,
         {0x02013000, 0x02013200, 0x02013400, 0x02013600, 0x02013800, 0x02013A00, 0x02013C00, 0x02013E00,
          0x02014600, 0x02014700, 0x02023000, 0x02053000, 0x02053200, 0x02053400, 0x02053600, 0x02053800,
          0x02053A00, 0x02053C00, 0x02053E00, 0x02054600, 0x02054700, 0x02064600, 0x02064700, 0x02065300,
          0x02065500, 0x02066600, 0x02066800, 0x02066A00, 0x02066C00, 0x02066E00, 0x02067000, 0x02074600,
          0x02074700, 0x02075300, 0x02075500, 0x02076600, 0x02076800, 0x02076A00, 0x02076C00, 0x02076E00,
          0x02077000, 0x03023000, 0x08013200}},
        {1209600,
         {0x02014000, 0x02054000, 0x03013600, 0x03013700, 0x03013800, 0x03013900, 0x03013A00, 0x03053200,
          0x03053300}},
        {86400, {0x02023100, 0x03013300, 0x03023100, 0x03052E00}},
        {3600, {0x02023200, 0x03013200, 0x03023200, 0x03052D00}},
        {259200, {0x03013000, 0x03052B00}},
    };
    // Adds the run of 20 codes to the first group, which therefore has to stay the five-day one.
    for (uint32_t code = 0x03050600; code <= 0x03051900; code += 0x100)
        groups[0].codes.push_back(code);
    size_t rows = 0;
    for (const Group& g : groups) {
        for (uint32_t code : g.codes)
            EXPECT_EQ(GetItemLifetime(static_cast<int32_t>(code)), g.seconds) << std::hex << code;
        rows += g.codes.size();
    }
    // Guards the test itself: a code dropped from the lists above would otherwise go unnoticed.
    // The total includes the 20 of the run.
    EXPECT_EQ(rows, 162u) << "the table as written out here";
    // Neighbours of listed codes, among them the two just outside the run, 0x03050500 and
    // 0x03051A00. They catch a range or a mask that takes in too much.
    for (uint32_t code : {0x03050500u, 0x03051A00u, 0x01074300u, 0x02013F00u, 0x08016700u, 0x03013B00u})
        EXPECT_EQ(GetItemLifetime(static_cast<int32_t>(code)), 0) << std::hex << code;
}

TEST_F(ItemInfoBoxTest, LineFeedsInTheLeftColumnMakeOneRowPerPiece) {
    // Both columns are emptied together, so the row counts below start from zero and the columns
    // start level.
    box->leftRows.clear();
    box->rightRows.clear();
    // The first argument picks the column, 0 for the left and 1 for the right. Splitting the text
    // into three rows also pads the right column with two empty ones, so that the next value lands
    // beside the last piece.
    box->AddText(0, "one\ntwo\nthree", WHITE, 0);
    box->AddText(1, "value", VALUE, 0);
    ASSERT_EQ(box->leftRows.size(), 3u);
    ASSERT_EQ(box->rightRows.size(), 3u);
    EXPECT_EQ(box->rightRows[0]->text, "");
    EXPECT_EQ(box->rightRows[2]->text, "value");
    box->AddText(1, "a\nb", VALUE, 0);
    EXPECT_EQ(box->rightRows.back()->text, "a\nb") << "the right column is not split";
    // Another column number than 0 or 1 adds nothing, hence still four rows on the right.
    box->AddText(2, "ignored", VALUE, 0);
    EXPECT_EQ(box->rightRows.size(), 4u);
    // With -1 in both places the last line is meant, counted by the left column. That is index 2
    // on both sides here, although the right column has a fourth row by now.
    box->SetLineColour(0xFF123456, -1, -1);
    EXPECT_EQ(box->leftRows[2]->colour, 0xFF123456u);
    EXPECT_EQ(box->rightRows[2]->colour, 0xFF123456u);
}

TEST_F(ItemInfoBoxTest, TheBoxIsMeasuredOnItsFirstDrawAndFramedFromTheNext) {
    // Mode 1 lets the box draw as a tooltip; with mode 0, as at the end of this test, it stays
    // hidden.
    ItemInfoWindow::tooltipMode = 1;
    sITEM item = Item(0x01010100, "Wide");
    item.x = 300;
    item.y = 200;
    item.info.socketState[0] = 1;
    item.info.socketStat[0] = 1001;
    item.info.specialKind = 2;
    // An aged item whose maximum is 0, so the bar's fill has no share to be worked out from.
    item.info.maturingMax = 0;
    Show(item);
    // Setting an item throws the old measurement away; -1 stands for not measured yet.
    EXPECT_EQ(box->boxWidth, -1);
    // Without any of its pictures the box still draws: a missing piece counts as 0 x 0.
    world->ClearScreen();
    // The first draw lays out the rows and finds the width; the frame, which needs the width,
    // comes with the next draw.
    box->Render(0, 0, 640, 480, 0, 0);
    EXPECT_EQ(box->boxWidth, UI::ItemInfoBox::MIN_WIDTH) << "a narrow box takes the least width";
    box->Render(0, 0, 640, 480, 0, 0);
    EXPECT_EQ(box->boxWidth, UI::ItemInfoBox::MIN_WIDTH);
    // A wide row widens it by the margin.
    box->AddRow(std::string(40, 'W'), WHITE, std::string(20, 'W'), WHITE);
    box->Render(0, 0, 640, 480, 0, 0);
    EXPECT_GT(box->boxWidth, UI::ItemInfoBox::MIN_WIDTH + 22);
    // A held item is drawn with the tooltip hidden; its masked background needs no effect.
    ItemInfoWindow::tooltipMode = 0;
    HeldItem = Item(0x01010100);
    HeldItem.pixelWidth = 44;
    HeldItem.pixelHeight = 66;
    box->Render(0, 0, 640, 480, 0, 0);
}

// The tooltip's pictures, each a plain colour, drawn in their places: the nine frame pieces around
// the rows, the weapon mark, the aging bar and its fill, a socket's backdrop, coloured frame and
// gem; and the held item centred on the pointer.
TEST_F(ItemInfoBoxTest, ThePicturesAreDrawnInTheirPlaces) {
    // Each picture gets a colour of its own, so a probed pixel tells not just that something was
    // drawn but which picture it was.
    struct Picture {
        const char* path;
        int w, h;
        uint32_t rgb;
    } pictures[] = {
        {"Image/DovArada/Items/ItemInfoBox/BoxTopLeft.tga", 8, 8, 0xC00000},
        {"Image/DovArada/Items/ItemInfoBox/BoxTopRight.tga", 8, 8, 0x00C000},
        {"Image/DovArada/Items/ItemInfoBox/BoxTopCenter.tga", 8, 8, 0x0000C0},
        {"Image/DovArada/Items/ItemInfoBox/BoxBottomLeft.tga", 8, 8, 0xC0C000},
        {"Image/DovArada/Items/ItemInfoBox/BoxBottomRight.tga", 8, 8, 0xC000C0},
        {"Image/DovArada/Items/ItemInfoBox/BoxBottomCenter.tga", 8, 8, 0x00C0C0},
        {"Image/DovArada/Items/ItemInfoBox/BoxLeft.tga", 8, 8, 0x804000},
        {"Image/DovArada/Items/ItemInfoBox/BoxRight.tga", 8, 8, 0x408000},
        {"Image/DovArada/Items/ItemInfoBox/BoxCenter.tga", 8, 8, 0x202060},
        {"Image/DovArada/Items/Weapon_Onehand.bmp", 18, 16, 0x800080},
        {"image/Dovarada/shopall/Aging/Bar.bmp", 130, 19, 0x606000},
        {"image/Dovarada/shopall/Aging/Bar_.bmp", 8, 4, 0x00FF00},
        {"image/Dovarada/Inven/InfoBox/socketbg.png", 27, 27, 0x0080FF},
        {"image/Dovarada/shopall/rsoket.bmp", 29, 29, 0xFF8000},
        {"image/Dovarada/Items/Event/itPR501.bmp", 22, 22, 0xFFFF00},
        {"Image/DovArada/Items/Weapon_Twohand.bmp", 18, 16, 0x008080},
        {"Image/DovArada/Items/Weapon_Knight.bmp", 18, 16, 0x808000},
        {"Image/DovArada/Items/Weapon_Wizard.bmp", 18, 16, 0x400080},
    };
    for (const Picture& p : pictures) {
        // The paths are relative, so the files land in the test's own game folder.
        std::filesystem::create_directories(std::filesystem::path(p.path).parent_path());
        // The .tga paths are written as PNG data like the .png one, so loading them depends on the
        // content and not on the ending.
        if (std::string(p.path).ends_with(".bmp"))
            WriteBmp(p.path, p.w, p.h, p.rgb);
        else
            world->WritePng(p.path, p.w, p.h, [&p](int, int) { return 0xFF000000u | p.rgb; });
    }
    // The box was set up before these files existed. The remembered paths and the cached images
    // have to go before Init, or it would find the earlier misses again.
    plat::ForgetPathCache();
    widget_test::EmptyImageCache();
    box->Init();

    ItemInfoWindow::tooltipMode = 1;
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    sITEM item = Item(0x01010100, "S");
    item.x = 300;
    item.y = 300;
    item.pixelWidth = 44;
    item.slotMask = 4; // one-hand weapon
    item.info.specialKind = 2;
    // Two of five steps, which the probes below check as a fill of 50 pixels.
    item.info.maturingCount = 2;
    item.info.maturingMax = 5; // a fill of 50 pixels
    item.info.socketState[0] = 1;
    item.info.socketStat[0] = 1001; // red
    item.info.socketStone[0] = 0x03130100;
    Show(item);
    // The width is needed for the right side of the frame, so this draw just measures; the screen
    // is then cleared and the probes read the second draw.
    box->Render(0, 0, 640, 480, 0, 0); // measures
    world->ClearScreen();
    box->Render(0, 0, 640, 480, 0, 0);

    const int n = static_cast<int>(box->leftRows.size());
    // The box is placed by the middle of the item: 300 + 44 / 2 - 90 = 232. Rows are 14 pixels
    // high, and the box ends one row above the item. The width is read from the box, as it depends
    // on the texts.
    const int x = 300 + 22 - 90, y = 300 - (n + 1) * 14, W = box->boxWidth;
    // The frame starts 10 pixels above the first row, and b is the line from which the socket
    // pictures are placed, 15 pixels above the end of the rows.
    const int top = y - 10, h = 12 + 20 + n * 14, b = y + n * 14 - 15;
    // Points where the wanted picture is not covered by another. The socket backdrop is read near
    // its lower right corner, since gem and coloured frame hide the rest, and the frame near its
    // upper left. The fill starts at x + 27, so 49 pixels on it is still there and 51 pixels on
    // the bare bar shows.
    const struct {
        const char* what;
        int px, py;
        uint32_t rgb;
    } probes[] = {
        {"top left", x + 1, top + 1, 0xC00000},
        {"top centre", x + 8 + 20, top + 1, 0x0000C0},
        {"top right", x + W - 2, top + 1, 0x00C000},
        {"left", x + 1, top + 8 + 20, 0x804000},
        {"centre", x + 10, y + 5, 0x202060},
        {"right", x + W - 2, top + 8 + 20, 0x408000},
        {"bottom left", x + 1, top + h - 2, 0xC0C000},
        {"bottom centre", x + 8 + 20, top + h - 2, 0x00C0C0},
        {"bottom right", x + W - 2, top + h - 2, 0xC000C0},
        {"beside the bottom right", x + W + 1, top + h - 2, 0x000000},
        {"weapon mark", x + W - 30 + 5, y + 5, 0x800080},
        {"aging bar", x + 25 + 3, y + 26 + 2, 0x606000},
        {"aging fill", x + 27 + 2, y + 33 + 1, 0x00FF00},
        {"aging fill's end", x + 27 + 49, y + 33 + 1, 0x00FF00},
        {"aging bar after the fill", x + 27 + 51, y + 33 + 1, 0x606000},
        {"socket backdrop", x + 17 + 25, b - 3 + 25, 0x0080FF},
        {"red socket frame", x + 10 + 2, b - 10 + 2, 0xFF8000},
        {"gem", x + 19 + 11, b + 11, 0xFFFF00},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(widget_test::Near(world->Pixel(p.px, p.py), p.rgb, 8))
            << p.what << ": " << std::hex << world->Pixel(p.px, p.py);

    // The other weapon marks, each in the mark's place.
    const struct {
        const char* what;
        uint32_t code;
        int mask;
        uint32_t rgb;
    } marks[] = {
        {"two-hand", 0x01020100, 6, 0x008080},
        {"knight", 0x02010100, 0, 0x808000},
        {"wizard", 0x02050100, 0, 0x400080},
    };
    for (const auto& m : marks) {
        sITEM marked = Item(m.code, "S");
        marked.x = 300;
        marked.y = 300;
        marked.pixelWidth = 44;
        marked.slotMask = m.mask;
        Show(marked);
        // Show has discarded the width, so each mark needs a measuring draw of its own before the
        // one that is probed.
        box->Render(0, 0, 640, 480, 0, 0);
        world->ClearScreen();
        box->Render(0, 0, 640, 480, 0, 0);
        // Counted again for each item, because the mark is placed from the top of the box and the
        // top depends on the number of rows.
        const int rows = static_cast<int>(box->leftRows.size());
        const int markX = 300 + 22 - 90 + box->boxWidth - 30, markY = 300 - (rows + 1) * 14;
        EXPECT_TRUE(widget_test::Near(world->Pixel(markX + 5, markY + 5), m.rgb, 8))
            << m.what << ": " << std::hex << world->Pixel(markX + 5, markY + 5);
    }

    // The held item, centred on the pointer (a picture without a loaded texture draws white).
    particle_test::ScopedImageMaterials images{16};
    // Takes the first image number, so that the held item's picture gets a later one.
    RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    // With the tooltip hidden, the held item is what remains to be drawn.
    ItemInfoWindow::tooltipMode = 0;
    HeldItem = Item(0x02010100);
    HeldItem.image = static_cast<uint32_t>(RegisterImage("held.bmp", nullptr, 0, 0, 0, 4));
    HeldItem.pixelWidth = 44;
    HeldItem.pixelHeight = 66;
    // These guards refer into the hub's mouse. As locals they end before TearDown destroys the
    // world.
    ScopedValue<int32_t> mouseX{world->hub->mouse->x, 100};
    ScopedValue<int32_t> mouseY{world->hub->mouse->y, 100};
    world->ClearScreen();
    box->Render(0, 0, 640, 480, 0, 0);
    // Half of 44 x 66 to the left of and above the pointer. The first count shows the area to be
    // filled completely; the second, one pixel wider on every side, finds no more, so the picture
    // has exactly that size and place.
    EXPECT_EQ(world->Count(100 - 22, 100 - 33, 44, 66, [](uint32_t p) { return p == 0xFFFFFF; }), 44 * 66);
    EXPECT_EQ(world->Count(100 - 23, 100 - 34, 46, 68, [](uint32_t p) { return p == 0xFFFFFF; }), 44 * 66);
}

// Every row of the header tables: mix names, boss marks, event texts (a row per line), essences,
// stat stones, the force orbs of the three tables and the scrolls; the rows come right after the
// name (and, but for a mix name, after the spacer).
TEST_F(ItemInfoBoxTest, EveryRowOfTheHeaderTables) {
    // Mix names and boss marks stand between the name and the spacer, the other kinds after the
    // spacer; beforeSpacer says which. The codes of the second orb table do not run on evenly:
    // 0x03061900 is followed by 0x03062A00, so a position cannot be had by subtracting the first
    // code.
    struct Case {
        const char* name;
        uint32_t code;
        int16_t mixKind; // with craft kind 1; 0 none
        bool beforeSpacer;
        std::vector<std::pair<std::string, std::string>> rows;
    } cases[] = {
        {"mix kind 6", 0x02010100, 6, true, {{"Transparo Mix", ""}}},
        {"mix kind 7", 0x02010100, 7, true, {{"Murky Mix", ""}}},
        {"mix kind 8", 0x02010100, 8, true, {{"Devine Mix", ""}}},
        {"mix kind 9", 0x02010100, 9, true, {{"Celesto Mix", ""}}},
        {"mix kind 10", 0x02010100, 10, true, {{"Mirage Mix", ""}}},
        {"mix kind 11", 0x02010100, 11, true, {{"Inferna Mix", ""}}},
        {"mix kind 12", 0x02010100, 12, true, {{"Enigma Mix", ""}}},
        {"mix kind 13", 0x02010100, 13, true, {{"Bellum Mix", ""}}},
        {"mix kind 14", 0x02010100, 14, true, {{"Oredo Mix", ""}}},
        {"boss 0x03050500", 0x03050500, 0, true, {{"Boss Item", ""}}},
        {"boss 0x03012E00", 0x03012E00, 0, true, {{"Boss Item", ""}}},
        {"boss 0x02023200", 0x02023200, 0, true, {{"Boss Item", ""}}},
        {"boss 0x02022E00", 0x02022E00, 0, true, {{"Boss Item", ""}}},
        {"boss 0x03013C00", 0x03013C00, 0, true, {{"Boss Item", ""}}},
        {"event 0x080B0100", 0x080B0100, 0, false, {{"Điểm Stats", ""}, {"sẽ được thiết lập lại.\r ", ""}}},
        {"event 0x080B0200", 0x080B0200, 0, false, {{"Điểm Skill", ""}, {"sẽ được thiết lập lại.\r ", ""}}},
        {"event 0x080B0300",
         0x080B0300,
         0,
         false,
         {{"Điểm Stats/Skill", ""}, {"sẽ được thiết lập lại.\r ", ""}}},
        {"event 0x080B0400", 0x080B0400, 0, false, {{"Hồi sinh tức thì ", ""}, {" hi bị chết\r ", ""}}},
        {"event 0x080B0500",
         0x080B0500,
         0,
         false,
         {{"Trở nên bất tử.", ""}, {"Sức tấn công giảm đi 1/2\r ", ""}}},
        {"event 0x080B0600",
         0x080B0600,
         0,
         false,
         {{"Tăng thêm 15% ", ""}, {"tỉ lệ ra đòn chí mạng.\r ", ""}}},
        {"event 0x080B0700", 0x080B0700, 0, false, {{"Tăng thêm 15% ", ""}, {"khả năng né đòn.\r ", ""}}},
        {"event 0x08111000",
         0x08111000,
         0,
         false,
         {{"Tăng thêm 8-15 Mana ", ""}, {"sử dụng trong aging.\r ", ""}}},
        {"event 0x08111100",
         0x08111100,
         0,
         false,
         {{"Tăng thêm 8-15 Máu ", ""}, {"sử dụng trong aging.\r ", ""}}},
        {"event 0x08113E00",
         0x08113E00,
         0,
         false,
         {{"Tăng thêm 1 sức đánh cho Weapon ", ""}, {"sử dụng trong aging.\r ", ""}}},
        {"event 0x08113F00",
         0x08113F00,
         0,
         false,
         {{"Tăng thêm 1% critical cho Weapon ", ""}, {"sử dụng trong aging.\r ", ""}}},
        {"essence 0", 0x03081400, 0, false, {{"Tinh chất", ""}, {"Babel", ""}}},
        {"essence 1", 0x03081500, 0, false, {{"Tinh chất", ""}, {"Valento", ""}}},
        {"essence 2", 0x03081600, 0, false, {{"Tinh chất", ""}, {"Kelvezu", ""}}},
        {"essence 3", 0x03081700, 0, false, {{"Tinh chất", ""}, {"Mokova", ""}}},
        {"essence 4", 0x03081800, 0, false, {{"Tinh chất", ""}, {"Fury", ""}}},
        {"essence 5", 0x03081900, 0, false, {{"Tinh chất", ""}, {"Devil Shy", ""}}},
        {"essence 6", 0x03081A00, 0, false, {{"Tinh chất", ""}, {"Tulla", ""}}},
        {"essence 7", 0x03081B00, 0, false, {{"Tinh chất", ""}, {"Draxos", ""}}},
        {"essence 8", 0x03081C00, 0, false, {{"Tinh chất", ""}, {"Greedy", ""}}},
        {"essence 9", 0x03081D00, 0, false, {{"Tinh chất", ""}, {"Yagditha", ""}}},
        {"essence 10", 0x03081E00, 0, false, {{"Tinh chất", ""}, {"Miranda", ""}}},
        {"stone 0", 0x03130100, 0, false, {{"Strenght", " + 5 "}}},
        {"stone 1", 0x03130200, 0, false, {{"Strenght", " + 10 "}}},
        {"stone 2", 0x03130300, 0, false, {{"Strenght", " + 15 "}}},
        {"stone 3", 0x03130400, 0, false, {{"Spirit", " + 5 "}}},
        {"stone 4", 0x03130500, 0, false, {{"Spirit", " + 10 "}}},
        {"stone 5", 0x03130600, 0, false, {{"Spirit", " + 15 "}}},
        {"stone 6", 0x03130700, 0, false, {{"Health", " + 5 "}}},
        {"stone 7", 0x03130800, 0, false, {{"Health", " + 10 "}}},
        {"stone 8", 0x03130900, 0, false, {{"Health", " + 15 "}}},
        {"stone 9", 0x03130A00, 0, false, {{"Agility", " + 5 "}}},
        {"stone 10", 0x03130B00, 0, false, {{"Agility", " + 10 "}}},
        {"stone 11", 0x03130C00, 0, false, {{"Agility", " + 15 "}}},
        {"stone 12", 0x03130D00, 0, false, {{"Talent", " + 5 "}}},
        {"stone 13", 0x03130E00, 0, false, {{"Talent", " + 10 "}}},
        {"stone 14", 0x03130F00, 0, false, {{"Talent", " + 15 "}}},
        {"stone +25 0", 0x03131000, 0, false, {{"Strenght", " + 25 "}}},
        {"stone +25 1", 0x03131100, 0, false, {{"Spirit", " + 25 "}}},
        {"stone +25 2", 0x03131200, 0, false, {{"Health", " + 25 "}}},
        {"stone +25 3", 0x03131300, 0, false, {{"Agility", " + 25 "}}},
        {"stone +25 4", 0x03131400, 0, false, {{"Talent", " + 25 "}}},
        {"first orb 0", 0x03060100, 0, false, {{"AddedATKPOWER: \r", "2"}, {"Duration: \r", "500giây"}}},
        {"first orb 1", 0x03060200, 0, false, {{"AddedATKPOWER: \r", "4"}, {"Duration: \r", "500giây"}}},
        {"first orb 2", 0x03060300, 0, false, {{"AddedATKPOWER: \r", "7"}, {"Duration: \r", "500giây"}}},
        {"first orb 3", 0x03060400, 0, false, {{"AddedATKPOWER: \r", "10"}, {"Duration: \r", "500giây"}}},
        {"first orb 4", 0x03060500, 0, false, {{"AddedATKPOWER: \r", "15"}, {"Duration: \r", "700giây"}}},
        {"first orb 5", 0x03060600, 0, false, {{"AddedATKPOWER: \r", "25"}, {"Duration: \r", "900giây"}}},
        {"first orb 6",
         0x03060700,
         0,
         false,
         {{"AddedATKPOWER: \r", "40"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "1800giây"}}},
        {"first orb 7",
         0x03060800,
         0,
         false,
         {{"AddedATKPOWER: \r", "60"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "2400giây"}}},
        {"first orb 8",
         0x03060900,
         0,
         false,
         {{"AddedATKPOWER: \r", "80"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "3600giây"}}},
        {"first orb 9",
         0x03060A00,
         0,
         false,
         {{"AddedATKPOWER: \r", "100"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "3600giây"}}},
        {"first orb 10",
         0x03060B00,
         0,
         false,
         {{"AddedATKPOWER: \r", "120"}, {"AddATKPOWER%: \r", "15%"}, {"Duration: \r", "3600giây"}}},
        {"first orb 11",
         0x03060C00,
         0,
         false,
         {{"AddedATKPOWER: \r", "140"}, {"AddATKPOWER%: \r", "20%"}, {"Duration: \r", "3600giây"}}},
        {"second orb 0", 0x03061500, 0, false, {{"AddedATKPOWER: \r", "2"}, {"Duration: \r", "500giây"}}},
        {"second orb 1", 0x03061600, 0, false, {{"AddedATKPOWER: \r", "4"}, {"Duration: \r", "500giây"}}},
        {"second orb 2", 0x03061700, 0, false, {{"AddedATKPOWER: \r", "7"}, {"Duration: \r", "500giây"}}},
        {"second orb 3", 0x03061800, 0, false, {{"AddedATKPOWER: \r", "10"}, {"Duration: \r", "500giây"}}},
        {"second orb 4", 0x03061900, 0, false, {{"AddedATKPOWER: \r", "15"}, {"Duration: \r", "700giây"}}},
        {"second orb 5", 0x03062A00, 0, false, {{"AddedATKPOWER: \r", "25"}, {"Duration: \r", "900giây"}}},
        {"second orb 6",
         0x03062B00,
         0,
         false,
         {{"AddedATKPOWER: \r", "40"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "1800giây"}}},
        {"second orb 7",
         0x03062C00,
         0,
         false,
         {{"AddedATKPOWER: \r", "60"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "2400giây"}}},
        {"second orb 8",
         0x03062D00,
         0,
         false,
         {{"AddedATKPOWER: \r", "80"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "3600giây"}}},
        {"second orb 9",
         0x03062E00,
         0,
         false,
         {{"AddedATKPOWER: \r", "100"}, {"AddATKPOWER%: \r", "10%"}, {"Duration: \r", "3600giây"}}},
        {"second orb 10",
         0x03062F00,
         0,
         false,
         {{"AddedATKPOWER: \r", "120"}, {"AddATKPOWER%: \r", "15%"}, {"Duration: \r", "3600giây"}}},
        {"second orb 11",
         0x03063000,
         0,
         false,
         {{"AddedATKPOWER: \r", "140"}, {"AddATKPOWER%: \r", "20%"}, {"Duration: \r", "3600giây"}}},
        {"third orb 0", 0x03063300, 0, false, {{"AddATKPOWER%: \r", "15%"}, {"Duration: \r", "3600giây"}}},
        {"third orb 1", 0x03063400, 0, false, {{"AddATKPOWER%: \r", "15%"}, {"Duration: \r", "10800giây"}}},
        {"third orb 2", 0x03063500, 0, false, {{"AddATKPOWER%: \r", "15%"}, {"Duration: \r", "86400giây"}}},
        {"relic scroll", 0x0A020F00, 0, false, {{"Cuộn đúc tạo Relic Item từ boss", ""}}},
        {"scroll 0x06010100", 0x06010100, 0, false, {{"Quay về Zorodive\r", ""}}},
        {"scroll 0x06010200", 0x06010200, 0, false, {{"Quay về Navisko\r", ""}}},
        {"scroll 0x06010400", 0x06010400, 0, false, {{"Quay về Pillai\r ", ""}}},
    };
    for (const Case& c : cases) {
        sITEM item = Item(c.code, "X");
        // The mix kind is stored in agingLevel and read as a mix only under craft kind 1.
        if (c.mixKind) item.info.specialKind = 1, item.info.agingLevel = c.mixKind;
        Show(item);
        // A local list of both columns, which hides the fixture's record of the same name from
        // here on.
        std::vector<std::pair<std::string, std::string>> shown;
        for (size_t i = 0; i < box->leftRows.size(); ++i)
            shown.emplace_back(box->leftRows[i]->text, box->rightRows[i]->text);
        std::vector<std::pair<std::string, std::string>> expected = {{"X", ""}};
        if (c.beforeSpacer) expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        // The spacer has a single blank in both columns, unlike the name row, whose right side is
        // empty.
        expected.emplace_back(" ", " ");
        if (!c.beforeSpacer) expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        // Rows of later steps (a boss item's time left) may follow.
        if (shown.size() > expected.size()) shown.resize(expected.size());
        EXPECT_EQ(shown, expected) << c.name;
    }
}

// Every set of the set table: its name and its effect rows, the first beside "SetEffect: ".
TEST_F(ItemInfoBoxTest, EverySetShowsItsNameAndEffects) {
    // The set numbers are given in the low byte here and no set is worn: name and effects are
    // listed all the same, and wearing changes the colour.
    struct Case {
        int16_t id;
        const char* name;
        std::vector<std::string> effects;
    } cases[] = {
        {1, "Force of ancients", {"STM + 400\r"}},
        {2, "Soul of ancients", {"HP Regen + 2\r", "MP Regen + 2\r", "STM Regen + 2\r"}},
        {3, "Wisdom of ancients", {"Absorbtion + 2\r", "BlockRate + 2\r"}},
        {4,
         "Honk",
         {"HP + 150\r", "HP Regen + 10\r", "MP Regen + 10\r", "STM Regen + 10\r", "Absorbtion + 10\r"}},
        {5,
         "Happy birthday",
         {"HP + 200\r", "HP Regen + 30\r", "MP Regen + 30\r", "STM Regen + 30\r", "Absorbtion + 20\r"}},
        {6, "Blood of Fire", {"HP + 500\r"}},
        {7, "Firelessness", {"Absorbtion + 3\r", "BlockRate + 3\r"}},
    };
    for (const Case& c : cases) {
        sITEM item = Item(0x02020100, "X");
        item.info.setId = c.id;
        Show(item);
        const int row = RowOf("SetItem:");
        ASSERT_NE(row, -1) << c.id;
        EXPECT_EQ(box->rightRows[static_cast<size_t>(row)]->text, "[" + std::string(c.name) + "]") << c.id;
        // The effects follow directly below the set's name. The label stands beside the first one
        // and the left side of the others is empty, so they are found by their index and not by a
        // label.
        for (size_t k = 0; k < c.effects.size(); ++k) {
            const size_t at = static_cast<size_t>(row) + 1 + k;
            ASSERT_LT(at, box->leftRows.size()) << c.id;
            EXPECT_EQ(box->leftRows[at]->text, k == 0 ? "SetEffect: \r" : "") << c.id;
            EXPECT_EQ(box->rightRows[at]->text, c.effects[k]) << c.id;
        }
        // One row for the name and one for each effect lead to the blank row that closes the
        // block; with set 3 it is the third after the name row.
        const size_t after = static_cast<size_t>(row) + 1 + c.effects.size();
        ASSERT_LT(after, box->leftRows.size());
        EXPECT_EQ(box->leftRows[after]->text, "") << c.id << ": a blank row ends the block";
        // Set 1 reports 0 although it does show one effect row; for the others the count is the
        // number of effects.
        EXPECT_EQ(ItemInfoWindow::setLines[1], c.id == 1 ? 0 : static_cast<int32_t>(c.effects.size()))
            << c.id;
    }
}

// Every gem code of the gem table in a socket of every colour: its grade and its picture.
TEST_F(ItemInfoBoxTest, EveryGemOfTheTableGradesItsSocketAndPicksItsPicture) {
    const char* const titles[5] = {"Red Socket", "Yellow Socket", "Green Socket", "Blue Socket",
                                   "Purple Socket"};
    const char* const suffixes[5] = {" of Strenght", " of Spirit", " of Health", " of Agility", " of Talent"};
    // The grades +5, +10 and +15 move 0, 1 or 2 pictures on from the first of the socket's colour,
    // while a +25 gem names its picture directly, 15 to 19.
    struct Gem {
        uint32_t code;
        const char* grade;
        int step;    // added to the colour's first picture
        int picture; // the picture itself, -1 when the step applies
    } gems[] = {
        {0x03130100, "+5", 0, -1},  {0x03130400, "+5", 0, -1},  {0x03130700, "+5", 0, -1},
        {0x03130A00, "+5", 0, -1},  {0x03130D00, "+5", 0, -1},  {0x03130200, "+10", 1, -1},
        {0x03130500, "+10", 1, -1}, {0x03130800, "+10", 1, -1}, {0x03130B00, "+10", 1, -1},
        {0x03130E00, "+10", 1, -1}, {0x03130300, "+15", 2, -1}, {0x03130600, "+15", 2, -1},
        {0x03130900, "+15", 2, -1}, {0x03130C00, "+15", 2, -1}, {0x03130F00, "+15", 2, -1},
        {0x03131000, "+25", 0, 15}, {0x03131100, "+25", 0, 16}, {0x03131200, "+25", 0, 17},
        {0x03131300, "+25", 0, 18}, {0x03131400, "+25", 0, 19},
    };
    for (int type = 0; type < 5; ++type) {
        for (const Gem& g : gems) {
            sITEM item = Item(0x02010100, "X");
            item.info.socketState[0] = 1;
            // The five colours are numbered from 1001, in the order of the titles above.
            item.info.socketStat[0] = 1001 + type;
            // Any gem may sit in a socket of any colour. The stat named in the text follows the
            // socket and not the gem: 0x03130100 in a yellow socket gives "+5 of Spirit".
            item.info.socketStone[0] = g.code;
            Show(item);
            EXPECT_EQ(box->socketTexts[0]->text, titles[type]) << std::hex << g.code;
            EXPECT_EQ(box->socketTexts[1]->text, std::string(g.grade) + suffixes[type]) << std::hex << g.code;
            // For example a +15 gem in a green socket, type 2: 3 x 2 + 2 = picture 8.
            EXPECT_EQ(box->gemImageIndex[0], g.picture >= 0 ? g.picture : 3 * type + g.step)
                << type << " " << std::hex << g.code;
        }
    }
}

// Every timed premium item and premium potion: its description, one row per line, after the spacer;
// the time is shown as its seconds, and position 16 names no target.
TEST_F(ItemInfoBoxTest, EveryPremiumItemShowsItsDescription) {
    // The item has no other attributes, so the full left column can be compared: name, spacer,
    // description. Two of the codes, 0x080A0400 and 0x080A0500, have no time line, and an empty
    // second line of a text still makes a row.
    struct Case {
        uint32_t code;
        std::vector<std::string> lines;
    } cases[] = {
        {0x080A0100,
         {"Bất tử trong một khoảng thời gian\r ", "Sức đánh giảm đi 1/2.\r ",
          std::string("Thời gian:") + "60" + " giây\r"}},
        {0x080A0200,
         {"Tỉ lệ đánh Critical\r ", "Tăng thêm 5%.\r ", std::string("Thời gian:") + "60" + " giây\r"}},
        {0x080A0300, {"Tăng tỉ lệ né đòn\r ", "tăng thêm.\r ", std::string("Thời gian:") + "60" + " giây\r"}},
        {0x080A0400, {"STM,HP,MP cho thành viên party\r ", "phục hồi đầy đủ.\r "}},
        {0x080A0500, {"Hồi sinh tức thì.\r ", "\r "}},
        {0x080A0600,
         {"Sức tấn công của toà tháp\r ", "giảm đi 50%\r ", std::string("Thời gian:") + "60" + " giây\r",
          "Thuộc tính Lửa\r"}},
        {0x080A0700,
         {"Sức tấn công của toà tháp\r ", "giảm đi 50%\r ", std::string("Thời gian:") + "60" + " giây\r",
          "Thuộc tính Băng\r"}},
        {0x080A0800,
         {"Sức tấn công của toà tháp\r ", "giảm đi 50%\r ", std::string("Thời gian:") + "60" + " giây\r",
          "Thuộc tính Điện\r"}},
        {0x080A0900,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Fighter\r"}},
        {0x080A0A00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Mechanician\r"}},
        {0x080A0B00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Pikeman\r"}},
        {0x080A0C00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Archer\r"}},
        {0x080A0D00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Knight\r"}},
        {0x080A0E00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Atalanta\r"}},
        {0x080A0F00,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Magician\r"}},
        {0x080A1000,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Priestess\r"}},
        {0x080A1100,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r"}},
        {0x080A1200,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Assassin\r"}},
        {0x080A1300,
         {"Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r ", "Cộng thêm.\r ",
          std::string("Thời gian:") + "60" + " giây\r", "Mục tiêu: Shaman\r"}},
        {0x080A1500,
         {"Tăng máu trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "3600" + " giây\r"}},
        {0x080A1600,
         {"Tăng máu trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "10800" + " giây\r"}},
        {0x080A1700,
         {"Tăng máu trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "86400" + " giây\r"}},
        {0x080A1800,
         {"Tăng mana trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "3600" + " giây\r"}},
        {0x080A1900,
         {"Tăng mana trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "10800" + " giây\r"}},
        {0x080A2A00,
         {"Tăng mana trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "86400" + " giây\r"}},
        {0x080A2B00,
         {"Tăng Stamina trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "3600" + " giây\r"}},
        {0x080A2C00,
         {"Tăng Stamina trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "10800" + " giây\r"}},
        {0x080A2D00,
         {"Tăng Stamina trong khoảng thờ gian nhất định\r", "15% được tăng\r",
          std::string("Thời gian:") + "86400" + " giây\r"}},
    };
    for (const Case& c : cases) {
        Show(Item(c.code, "X"));
        // The texts keep their carriage returns and trailing blanks; the box splits at line feeds
        // and leaves the rest of a line unchanged.
        std::vector<std::string> expected = {"X", " "};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Lefts(), expected) << std::hex << c.code;
    }
}

// Every position of the three orb tables: the level text from its own table, the colour against
// the first table's low bound at that position.
TEST_F(ItemInfoBoxTest, EveryForceOrbPositionShowsItsLevelRange) {
    struct Case {
        uint32_t code;
        const char* value;
        // The bound differs from the text in the upper part of the second table: 0x03062B00 says
        // "60+" but counts as met from level 50, the bound of position 6 in the first table.
        int colourBound; // the first table's low bound at the orb's position
    } cases[] = {
        {0x03060100, "1-19", 1}, {0x03060200, "1-29", 1}, {0x03060300, "1-39", 1}, {0x03060400, "1-49", 1},
        {0x03060500, "50+", 50}, {0x03060600, "50+", 50}, {0x03060700, "50+", 50}, {0x03060800, "50+", 50},
        {0x03060900, "50+", 50}, {0x03060A00, "50+", 50}, {0x03060B00, "50+", 50}, {0x03060C00, "50+", 50},
        {0x03061500, "1-19", 1}, {0x03061600, "1-29", 1}, {0x03061700, "1-39", 1}, {0x03061800, "1-49", 1},
        {0x03061900, "50+", 50}, {0x03062A00, "50+", 50}, {0x03062B00, "60+", 50}, {0x03062C00, "70+", 50},
        {0x03062D00, "80+", 50}, {0x03062E00, "80+", 50}, {0x03062F00, "90+", 50}, {0x03063000, "90+", 50},
        {0x03063300, "1+", 1},   {0x03063400, "1+", 1},   {0x03063500, "1+", 1},
    };
    for (const Case& c : cases) {
        sITEM item = Item(c.code);
        // Switches the requirement row on; the range shown comes from the orb tables.
        item.info.reqLevel = 1;
        player.smCharInfo.level = c.colourBound;
        Show(item);
        EXPECT_EQ(RightOf("Cần Level:  \r"), c.value) << std::hex << c.code;
        EXPECT_EQ(RightColourOf("Cần Level:  \r"), MET) << std::hex << c.code;
        // For a bound of 1 there is no level below to try, so the unmet colour is checked for the
        // bound of 50 alone.
        if (c.colourBound > 1) {
            player.smCharInfo.level = c.colourBound - 1;
            Show(item);
            EXPECT_EQ(RightColourOf("Cần Level:  \r"), NOT_MET) << std::hex << c.code;
        }
    }
}

// Every family of every aging list: an aged item of the family shows the value in the aging colour;
// a family outside the list keeps the value colour.
TEST_F(ItemInfoBoxTest, EveryFamilyOfTheAgingListsShowsItsAgedValue) {
    // A family is the upper half of an item code. Each attribute has a list of its own, and they
    // differ: the block rate ages for 0x0204 alone, attack for the 20 families from 0x0101 to
    // 0x0114.
    struct Case {
        const char* label;
        void (*set)(sITEMINFO&);
        std::vector<uint32_t> families;
    } cases[] = {
        {"Sức đánh:  \r",
         [](sITEMINFO& a) { a.attackMax = 5; },
         {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0109, 0x010A,
          0x010B, 0x010C, 0x010D, 0x010E, 0x010F, 0x0110, 0x0111, 0x0112, 0x0113, 0x0114}},
        {"Critical:  \r",
         [](sITEMINFO& a) { a.critical = 5; },
         {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x010A, 0x0109, 0x0108, 0x0201, 0x0205,
          0x0212, 0x0213, 0x0204, 0x010B}},
        {"Sức chống đỡ:  \r",
         [](sITEMINFO& a) { a.defence = 5; },
         {0x0303, 0x0201, 0x0205, 0x0212, 0x0213, 0x0202, 0x0203, 0x0302}},
        {"Tỷ lệ đánh:  \r",
         [](sITEMINFO& a) { a.attackRating = 5; },
         {0x0101, 0x0102, 0x0104, 0x0103, 0x0105, 0x0107, 0x010A, 0x0109, 0x010B, 0x0302}},
        {"Sức chịu đựng:  \r",
         [](sITEMINFO& a) { a.absorb = 5; },
         {0x0303, 0x0201, 0x0212, 0x0213, 0x0204, 0x0205, 0x0202, 0x0203}},
        {"Khả năng đỡ:  \r", [](sITEMINFO& a) { a.blockRate = 5; }, {0x0204}},
        {"Cộng thêm HP: \r",
         [](sITEMINFO& a) { a.addLife = 5; },
         {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0201, 0x0205, 0x0212, 0x0213,
          0x0204, 0x0109, 0x010A, 0x010B}},
        {"Cộng thêm MP:  \r",
         [](sITEMINFO& a) { a.addMana = 5; },
         {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0201, 0x0205, 0x0212, 0x0213,
          0x0204, 0x0109, 0x010A, 0x010B}},
        {"Sự toàn vẹn:  \r",
         [](sITEMINFO& a) { a.maxDurability = 5; },
         {0x0101, 0x0103, 0x0106, 0x0204, 0x0303, 0x0201, 0x0205, 0x0212, 0x0213, 0x0202, 0x0203, 0x0302}},
    };
    for (const Case& c : cases) {
        // Walks the codes 0x01 to 0x14 in the main groups 1 to 3, which are 60 families for each
        // attribute, listed or not. The numbers between the groups are skipped.
        for (uint32_t family = 0x0101; family <= 0x0314; ++family) {
            if ((family & 0xFF) == 0 || (family & 0xFF) > 0x14) continue;
            sITEM item = Item(family << 16 | 0x0100, "X");
            c.set(item.info);
            // Craft kind 2 with an aging level marks the item as aged; the family then decides
            // whether this attribute counts as raised by it.
            item.info.specialKind = 2;
            item.info.agingLevel = 1;
            Show(item);
            // Checks both directions: a family missing from the box's list and one too many in it
            // each give the wrong colour.
            const bool listed = std::find(c.families.begin(), c.families.end(), family) != c.families.end();
            EXPECT_EQ(RightColourOf(c.label), listed ? AGED : VALUE) << c.label << " " << std::hex << family;
        }
    }
}

// Where the box sits, read from its socket separator (0xFFA08269, drawn at the box's x + 15 and
// 30 pixels above the end of the rows): under the hovered item, held inside the screen's left and top
// edges, pushed in from the right edge by the last measured width, and lowered in mode 2.
TEST_F(ItemInfoBoxTest, TheBoxSitsAboveTheHoveredItemInsideTheScreen) {
    struct Case {
        const char* name;
        int mode, itemX, itemY;
        // Where the separator must start. At the left edge 20 + 22 - 90 = -48 becomes 0; near the
        // top 50 - 84 = -34 becomes 16; on the right 532 + 184 would pass 640, so the box moves to
        // 440. In mode 2 the shift is 480 - 12 - 600 = -132, which on this low screen moves the
        // box up.
        int lineX, lineY;
    } cases[] = {
        // 5 rows (name, spacer, three socket rows): y = item y - 6 x 14, the line at y + 70 - 30.
        {"above the item", 1, 300, 200, 300 + 22 - 90 + 15, 200 - 84 + 40},
        {"held at the left edge", 1, 20, 200, 0 + 15, 200 - 84 + 40},
        {"above the top edge", 1, 300, 50, 300 + 22 - 90 + 15, 16 + 40},
        {"pushed in from the right edge", 1, 600, 200, 640 - 184 - 16 + 15, 200 - 84 + 40},
        {"mode 2 lowers by the screen height less 600 and the socket room", 2, 300, 400, 300 + 22 - 90 + 15,
         400 - 84 + (480 - 12 - 600) + 40},
    };
    // The draw offsets would shift the box as well, so they are set to zero and the expected
    // places hold as written.
    ScopedValue<int32_t> offsetX{DrawOffsetX, 0};
    ScopedValue<int32_t> offsetY{DrawOffsetY, 0};
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    for (const Case& c : cases) {
        ItemInfoWindow::tooltipMode = c.mode;
        sITEM item = Item(0x02010100, "S");
        item.x = c.itemX;
        item.y = c.itemY;
        item.pixelWidth = 44;
        // An open socket without a colour or a gem: it brings its three rows and the separator but
        // no text or picture that could cover the line.
        item.info.socketState[0] = 1;
        Show(item);
        // Needed for the right edge in particular, since the push inward uses the width found by
        // the draw before.
        box->Render(0, 0, 640, 480, 0, 0); // measures (a narrow box: 184)
        world->ClearScreen();
        box->Render(0, 0, 640, 480, 0, 0);
        // Starts from the far corner, so the smallest x and y found are the line's upper left end.
        // If the line were missing, these values would remain and fail the checks.
        int left = 640, top = 480, count = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (world->Pixel(x, y) == 0xA08269) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    ++count;
                }
        EXPECT_EQ(left, c.lineX) << c.name;
        EXPECT_EQ(top, c.lineY) << c.name;
        // The number of pixels shows that the line is whole; its start alone would also fit a line
        // cut short.
        EXPECT_EQ(count, 150) << c.name;
    }
}

} // namespace
