// The third class quest's reward weapon: the offer by class, the weapon's five days, the level
// steps it grows by, and the class quests' items left behind.

#include "box_fixture.h"

#include "interface/quest_progress.h"
#include "world/item_serial.h"
#include "support/guards.h"
#include "world/play_rules.h"

#include <cstring>
#include <string>

namespace interface_test {
namespace {

// The server clock stands still at this value and each item's age is counted back from it, so the
// expiry cases do not depend on when the tests run.
constexpr DWORD NOW = 2000000;

class QuestRewardWeaponTest : public BoxFixture {
  protected:
    testing_support::ScopedValue<DWORD> serverTime{ServerClockTime, NOW};
    testing_support::ScopedValue<DWORD> serverTick{ServerClockTick, static_cast<DWORD>(GameClock)};
    void SetUp() override {
        BoxFixture::SetUp();
        // Kept before it is cleared, so that what is saved is the value from before the test.
        saved.Keep(QuestRewardWeapon);
        QuestRewardWeapon = {};
        Player(60, 1000, 2);
    }
    // Takes the first free slot of page one and wipes it, so nothing of an earlier item shows
    // through. The reference is to the slot itself: a test can go on changing the item in place.
    // By default the item is made at NOW, which gives it no age. With no slot free, the first one
    // comes back unchanged.
    static sITEM& Carry(uint32_t code, int specialKind = 0, uint32_t made = NOW) {
        for (sITEM& item : InventoryWindow::page1) {
            if (item.inUse) continue;
            item = {};
            item.inUse = 1;
            item.itemCode = item.info.code = code;
            item.info.specialKind = specialKind;
            item.info.createdTime = made;
            return item;
        }
        return InventoryWindow::page1[0];
    }
};

// Classes 10 and 7 share a name and a second item but differ in the weapon. The names are compared
// exactly, so the space after "Ghost" counts.
TEST_F(QuestRewardWeaponTest, AnExpiredWeaponGivesWayToTheClassesOffer) {
    struct Case {
        int classCode;
        const char* name;
        uint32_t weapon, second;
    } cases[] = {{1, "Demon Hunter", 0x01010800, 0x03050200},
                 {3, "Mist", 0x01060A00, 0x03050300},
                 {10, "Ghost ", 0x01090900, 0x03050400},
                 {7, "Ghost ", 0x01040900, 0x03050400}};
    for (const Case& c : cases) {
        testing_support::QuestStateGuard each;
        QuestRewardWeapon = {};
        info.classCode = c.classCode;
        // The fourth value is the quest's state: 5 before the check, 6 once the new offer is made.
        QuestChangeJob3 = {4, 0, 0, 5, 0, 0, 0, 0};
        // One past the lifetime, the smallest age that expires. The weapon and the second item are
        // the same in all four cases, so they must go whatever the player's class.
        Carry(0x01010800, 7, NOW - QUEST_WEAPON_LIFETIME - 1);
        Carry(0x03050300);
        HeldItem = {};
        HeldItem.inUse = 1;
        // The held item has a special kind but a zero code, so it cannot be found by a weapon
        // code.
        HeldItem.info.specialKind = 7;
        CheckChangeJob3Reward();
        EXPECT_EQ(InventoryWindow::CountItems(0x01010800, 0), 0) << c.classCode;
        EXPECT_EQ(InventoryWindow::CountItems(0x03050300, 0), 0) << c.classCode;
        EXPECT_EQ(HeldItem.inUse, 0) << "the held reward goes too";
        EXPECT_EQ(QuestChangeJob3.state, 6) << c.classCode;
        EXPECT_EQ(std::string(QuestRewardWeapon.name), c.name);
        EXPECT_EQ(QuestRewardWeapon.weaponCode, c.weapon) << c.classCode;
        EXPECT_EQ(QuestRewardWeapon.secondCode, c.second) << c.classCode;
        EXPECT_EQ(QuestRewardWeapon.shown, 1);
    }
}

// An expired weapon worn in the hand is taken off as unequipping does: the hand is free after.
TEST_F(QuestRewardWeaponTest, AnExpiredWornWeaponLeavesItsHandFree) {
    saved.Keep(EquipSlotTable);
    QuestChangeJob3 = {4, 0, 0, 5, 0, 0, 0, 0};
    sITEM& weapon = Carry(0x01010800, 7, NOW - QUEST_WEAPON_LIFETIME - 1);
    weapon.equipPos = 1;
    weapon.info.serial = 5;
    // Worked out last, since it is taken over the item's info and serial: a later change to either
    // could leave it out of step.
    weapon.info.checksum = GetItemChecksum(&weapon.info, weapon.info.serial); // a genuine weapon
    // The table counts slots from 1, as 0 stands for an empty hand: a weapon in slot 0 is entered
    // as 1.
    EquipSlotTable[0].itemIndex = static_cast<int>(&weapon - InventoryWindow::page1) + 1;
    CheckChangeJob3Reward();
    EXPECT_EQ(InventoryWindow::CountItems(0x01010800, 0), 0);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0);
}

// An age of exactly the lifetime still counts as within it; with the expired case one further on,
// this pins the limit from both sides. The state stays 5 and no offer is shown.
TEST_F(QuestRewardWeaponTest, AWeaponWithinItsFiveDaysStays) {
    QuestChangeJob3 = {4, 0, 0, 5, 0, 0, 0, 0};
    Carry(0x01010800, 7, NOW - QUEST_WEAPON_LIFETIME);
    CheckChangeJob3Reward();
    EXPECT_EQ(InventoryWindow::CountItems(0x01010800, 0), 1);
    EXPECT_EQ(QuestChangeJob3.state, 5);
    EXPECT_EQ(QuestRewardWeapon.shown, 0);
}

TEST_F(QuestRewardWeaponTest, TheWeaponGrowsAfterThreeLevels) {
    // The seventh value, 57, is the level growth is counted from: 59 is two levels on and 60 is
    // three. Growing moves it to 60, so the next three levels count from there.
    QuestChangeJob3 = {4, 0, 0, 7, 0, 0, 57, 0};
    Carry(0x01010800, 7);
    info.level = 59;
    CheckChangeJob3Reward();
    EXPECT_EQ(QuestRewardWeapon.growNeeded, 0) << "two levels are not enough";
    info.level = 60;
    CheckChangeJob3Reward();
    EXPECT_EQ(QuestRewardWeapon.growNeeded, 1);
    EXPECT_EQ(QuestChangeJob3.timerUsed, 60);
}

// The first item outlasts only tier 0. The second also stays at tier 1, and at tier 2 for as long
// as the third quest runs.
TEST_F(QuestRewardWeaponTest, LeftOverClassQuestItemsGo) {
    struct Case {
        int tier;
        bool questRuns;
        int firstItems, thirdItems;
    } cases[] = {{0, false, 1, 1}, {1, false, 0, 1}, {2, true, 0, 1}, {2, false, 0, 0}};
    for (const Case& c : cases) {
        // Each case needs a bag without the items of the one before: the first case leaves both
        // behind, and they would add to the second one's counts.
        testing_support::QuestStateGuard each;
        info.classTier = c.tier;
        if (c.questRuns) QuestChangeJob3 = {4, 0, 0, 1, 0, 0, 0, 0};
        Carry(0x07010300);
        Carry(0x07010600);
        CheckChangeJob3Reward();
        EXPECT_EQ(InventoryWindow::CountItems(0x07010300, 0), c.firstItems) << "tier " << c.tier;
        EXPECT_EQ(InventoryWindow::CountItems(0x07010600, 0), c.thirdItems) << "tier " << c.tier;
    }
}

// The counter picks the stage and moves on by one for the weapons when grow is 0. With grow at 1
// the same stage gives the same required level, 9760, but the counter stays at 2. The second item,
// 0x03050200, keeps its counter even with grow at 0.
TEST_F(QuestRewardWeaponTest, GrowthStagesTakeTheirRequiredLevel) {
    struct Case {
        uint32_t code;
        int counter, grow;
        int reqLevel, counterAfter;
    } cases[] = {
        {0x01010800, 0, 0, 9944, 1}, {0x01010800, 3, 0, 10028, 4}, {0x01060A00, 1, 0, 10068, 2},
        {0x01040900, 2, 0, 9760, 3}, {0x01040900, 2, 1, 9760, 2},  {0x03050200, 2, 0, 9996, 2},
    };
    for (const Case& c : cases) {
        sITEMINFO item = {};
        item.code = c.code;
        item.maturingState = static_cast<int16_t>(c.counter);
        item.attackMin = 10;
        item.attackMax = 20;
        EXPECT_EQ(GrowQuestWeapon(&item, c.grow), 1);
        EXPECT_EQ(item.reqLevel, c.reqLevel) << std::hex << c.code << std::dec << " at " << c.counter;
        EXPECT_EQ(item.maturingState, c.counterAfter) << std::hex << c.code;
        const bool magicStep = c.code == 0x01040900 && !c.grow;
        EXPECT_EQ(item.attackSpeed, magicStep ? 278912 : 0);
        if (magicStep) {
            // The gain is 1 or 2, so 10 to 20 becomes 11 to 21 or 12 to 22.
            EXPECT_GE(item.attackMin, 11);
            EXPECT_LE(item.attackMin, 12);
            EXPECT_EQ(item.attackMax - item.attackMin, 10) << "both ends gain the same";
        }
    }
    // Counter 3 is the last that grows and leaves 4 behind; at 4 the call returns 0 and the
    // required level is not touched.
    sITEMINFO tooOld = {};
    tooOld.code = 0x01010800;
    tooOld.maturingState = 4;
    EXPECT_EQ(GrowQuestWeapon(&tooOld, 0), 0) << "past its last stage";
    EXPECT_EQ(tooOld.reqLevel, 0);
    EXPECT_EQ(GrowQuestWeapon(nullptr, 0), 0);
}

} // namespace
} // namespace interface_test
