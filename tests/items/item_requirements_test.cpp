// Whether the player may use an item: time, level and stats with the socket and relic bonuses,
// the class rules of costumes, armour and robes, and the force orbs' level ranges.
#include "items_fixture.h"

#include "base/process_globals.h"
#include "items/timed_item_list.h"
#include "items/stat_bonus.h"
#include "world/play_rules.h"

namespace items_test {
namespace {

class RequirementsTest : public ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        ItemInfoWindow::Init(); // the timed-item list the class rules read
    }
    int Unusable(sITEM item) {
        InventoryWindow::CheckItemRequirements(&item);
        EXPECT_EQ(CanUseItemNow(&item), item.info.cannotUse ? 0 : 1) << std::hex << item.info.code;
        return item.info.cannotUse;
    }
};

TEST_F(RequirementsTest, LevelAndStatsWithTheSocketAndRelicBonuses) {
    sITEM axe = Make(AXE, 1);
    axe.info.reqLevel = 50;
    axe.info.reqStrength = 100;
    EXPECT_EQ(Unusable(axe), 0) << "exactly enough";
    axe.info.reqLevel = 51;
    EXPECT_EQ(Unusable(axe), 1);
    axe.info.reqLevel = 1;
    axe.info.reqStrength = 102;
    EXPECT_EQ(Unusable(axe), 1);
    CharacterBonus.socketBonus[0] = 1; // strength
    RelicMask = 0x200;                 // one relic that raises every stat
    EXPECT_EQ(Unusable(axe), 0);
    RelicMask = 0x1; // a relic of something else
    EXPECT_EQ(Unusable(axe), 1);
    struct Case {
        int32_t sITEMINFO::*requirement;
        int bonusIndex; // strength, health, talent, spirit, agility
    } cases[] = {{&sITEMINFO::reqSpirit, 3},
                 {&sITEMINFO::reqTalent, 2},
                 {&sITEMINFO::reqAgility, 4},
                 {&sITEMINFO::reqHealth, 1}};
    for (const Case& c : cases) {
        sITEM item = Make(RING, 2);
        item.info.*c.requirement = 103;
        RelicMask = 0x2 | 0x400;
        std::memset(CharacterBonus.socketBonus, 0, sizeof CharacterBonus.socketBonus);
        EXPECT_EQ(Unusable(item), 1) << c.bonusIndex;
        CharacterBonus.socketBonus[c.bonusIndex] = 1;
        EXPECT_EQ(Unusable(item), 0) << c.bonusIndex;
    }
}

TEST_F(RequirementsTest, ClassRulesOfCostumesArmourAndRobes) {
    struct Case {
        uint32_t code;
        int classCode;
        int unusable;
    } cases[] = {
        {ARMOUR, 1, 0},
        {ARMOUR, 7, 1},
        {ROBE, 7, 0},
        {ROBE, 1, 1},
        {ORB, 8, 0},
        {ORB, 2, 1},
        {SHIELD, 10, 0},
        // costumes by sex: list A is the male list, list B the female one
        {0x02013000, 2, 0},
        {0x02013000, 3, 1},
        {0x02013100, 3, 0},
        {0x02013100, 2, 1},
        {0x02106600, 5, 1},
        {0x02106700, 6, 1},
        // timed items by their gender and robe flags
        {0x02062F00, 1, 0},
        {0x02062F00, 3, 1},
        {0x02063100, 5, 0},
        {0x02063100, 4, 1},
        {0x02110300, 7, 0},
        {0x02110300, 1, 1},
        {0x02100100, 8, 1},
        {EARRING, 10, 1},
        {EARRING, 2, 0},
    };
    for (const Case& c : cases) {
        player.classCode = c.classCode;
        EXPECT_EQ(Unusable(Make(c.code, 1)), c.unusable)
            << std::hex << c.code << std::dec << " class " << c.classCode;
    }
    // The ring of levels 1 to 120.
    const sITEM ring = Make(0x03053000, 1);
    player.classCode = 1;
    player.level = 120;
    EXPECT_EQ(Unusable(ring), 0);
    player.level = 121;
    EXPECT_EQ(Unusable(ring), 1);
}

TEST_F(RequirementsTest, ForceOrbsHaveLevelRanges) {
    struct Case {
        uint32_t code;
        int level;
        int usable;
    } cases[] = {
        {0x03060100, 19, 1}, {0x03060100, 20, 0},  {0x03060400, 49, 1},  {0x03060500, 49, 0},
        {0x03060500, 50, 1}, {0x03060C00, 200, 1}, {0x03060C00, 201, 0}, {0x03060D00, 19, 1},
        {0x03060D00, 20, 0}, {0x03061500, 19, 1},  {0x03061900, 50, 1},  {0x03062B00, 59, 0},
        {0x03062B00, 60, 1}, {0x03063000, 89, 0},  {0x03063100, 1, 1},   {0x03060F00, 1, 1}, // no range
    };
    for (const Case& c : cases) {
        player.level = c.level;
        sITEM orb = Make(c.code, 1);
        orb.info.reqLevel = 0;
        EXPECT_EQ(CanUseItemNow(&orb), c.usable) << std::hex << c.code << std::dec << " at " << c.level;
        testing_support::InventoryGuard each;
        Put(0, orb, 23, 436);
        CheckAllRequirements();
        EXPECT_EQ(InventoryWindow::page1[0].info.cannotUse, c.usable ? 0 : 1) << std::hex << c.code;
    }
}

TEST_F(RequirementsTest, AnItemWhoseTimeRanOutCannotBeUsed) {
    testing_support::ScopedValue<DWORD> serverTime{ServerClockTime, 1700000000};
    testing_support::ScopedValue<DWORD> serverTick{ServerClockTick, static_cast<DWORD>(GameClock)};
    sITEM earring = Make(EARRING, 1);
    earring.info.createdTime = 1700000000 - 86400 + 100;
    EXPECT_EQ(Unusable(earring), 0);
    earring.info.createdTime = 1700000000 - 86400 - 100;
    EXPECT_EQ(Unusable(earring), 1);
}

} // namespace
} // namespace items_test
