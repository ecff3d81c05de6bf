#include "record_fixture.h"

namespace {

using namespace record_test;

int32_t Low(int64_t v) {
    return static_cast<int32_t>(static_cast<uint64_t>(v));
}
int32_t High(int64_t v) {
    return static_cast<int32_t>(static_cast<uint64_t>(v) >> 32);
}

TEST(LevelTableTest, LookupsByExperience) {
    EXPECT_EQ(GetLevelExp(0), 0);
    EXPECT_EQ(GetLevelExp(1), 1000);
    EXPECT_EQ(GetLevelExp(99), 38712241890LL);
    EXPECT_EQ(GetLevelExp(149), 12615209721918LL);
    EXPECT_EQ(GetLevelExp(150), 13129760135849LL);
    EXPECT_EQ(GetLevelExp(151), -1);
    EXPECT_EQ(GetLevelExp(-1), -1);
    EXPECT_EQ(GetLevelExp(152), -1);
    for (int row = 1; row <= 150; ++row)
        ASSERT_GT(LevelExpTable[row], LevelExpTable[row - 1]) << row;

    struct Case {
        int64_t exp;
        int level;
    } levels[] = {{0, 1},
                  {999, 1},
                  {1000, 2},
                  {2499, 2},
                  {2500, 3},
                  {LevelExpTable[99], 100},
                  {LevelExpTable[149], 150},
                  {LevelExpTable[150] - 1, 150},
                  {LevelExpTable[150], 0},
                  {-1, 0},
                  {INT64_MIN, 0}};
    for (const Case& c : levels)
        EXPECT_EQ(GetLevelFromExp(Low(c.exp), High(c.exp)), c.level) << c.exp;

    struct InLevel {
        int level;
        int64_t exp;
        bool inside;
    } ranges[] = {{1, 0, true},
                  {1, 1000, true},
                  {2, 1000, true},
                  {2, 999, false},
                  {150, LevelExpTable[150], true},
                  {151, LevelExpTable[150], false},
                  {0, 0, false},
                  {1, -1, false}};
    for (const InLevel& c : ranges)
        EXPECT_EQ(IsExpInLevel(c.level, Low(c.exp), High(c.exp)), c.inside) << c.level << " " << c.exp;
}

class ExperienceTest : public RecordFixture {
  protected:
    void SetExp(int64_t exp) { SetCharExp(&PlayerUnit->smCharInfo, Low(exp), High(exp)); }
    int64_t Exp() { return GetCharExp(&PlayerUnit->smCharInfo); }
};

TEST_F(ExperienceTest, TheTwoHalvesMakeOneValue) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    SetExp(0x123456789ALL);
    EXPECT_EQ(info.expLow, 0x3456789A);
    EXPECT_EQ(info.expHigh, 0x12);
    EXPECT_EQ(Exp(), 0x123456789ALL);
}

TEST_F(ExperienceTest, GrantsRaiseTheLevelByOneAtATime) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    struct Case {
        const char* what;
        int level, tier;
        int64_t exp, grant;
        int64_t expAfter;
        int levelAfter;
    } cases[] = {
        {"within the level", 5, 0, 9500, 100, 9600, 5},
        {"onto the next threshold", 5, 0, 9500, 7600, 17100, 6},
        {"two thresholds at once", 5, 0, 9500, 20500, 30000, 6},
        {"a tier-1 grant that would pass level 100", 99, 1, LevelExpTable[99] - 10, 20,
         LevelExpTable[99] - 10, 99},
        {"a tier-1 grant reaching exactly the threshold", 99, 1, LevelExpTable[99] - 10, 10,
         LevelExpTable[99], 100},
        {"tier 3 passes", 99, 3, LevelExpTable[99] - 10, 20, LevelExpTable[99] + 10, 100},
        {"at row 149 nothing is added but the level still rises", 149, 3, LevelExpTable[149], 5000,
         LevelExpTable[149], 150},
        {"level 150 with the last threshold reached becomes 151", 150, 3, LevelExpTable[148],
         LevelExpTable[150] - LevelExpTable[148], LevelExpTable[150], 151},
        {"level 151 stays", 151, 3, LevelExpTable[150], 1, LevelExpTable[150], 151},
        {"a negative grant", 5, 0, 9600, -100, 9500, 5},
    };
    for (const Case& c : cases) {
        info.level = c.level;
        info.classTier = c.tier;
        SetExp(c.exp);
        EXPECT_EQ(AddExperience(Low(c.grant), High(c.grant)), 1);
        EXPECT_EQ(Exp(), c.expAfter) << c.what;
        EXPECT_EQ(info.level, c.levelAfter) << c.what;
        if (c.levelAfter != c.level) {
            EXPECT_EQ(info.nextLevelExp, Low(LevelExpTable[c.levelAfter])) << c.what;
        }
    }
    // The next grant raises the level that the jump left behind.
    info.level = 6;
    info.classTier = 0;
    SetExp(30000);
    AddExperience(0, 0);
    EXPECT_EQ(info.level, 7);
    AddExperience(0, 0);
    EXPECT_EQ(info.level, 7);
}

TEST_F(ExperienceTest, TheFixedDeathPenaltyTakesOnePercent) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    const int64_t span11 = (LevelExpTable[11] - LevelExpTable[10]) / 100;
    struct Case {
        const char* what;
        int level;
        int64_t exp;
        int money;
        int64_t expAfter;
        int moneyAfter;
    } cases[] = {
        {"level 10 loses nothing", 10, LevelExpTable[9] + 5000, 199, LevelExpTable[9] + 5000, 199},
        {"level 11 loses a hundredth of its span", 11, LevelExpTable[10] + 50000, 199,
         LevelExpTable[10] + 50000 - span11, 198},
        {"but not below the level's start", 11, LevelExpTable[10] + 5, 100, LevelExpTable[10], 99},
        {"at the start nothing is taken", 11, LevelExpTable[10], 0, LevelExpTable[10], 0},
        {"negative money goes to 0", 11, LevelExpTable[10], -50, LevelExpTable[10], 0},
        {"a level beyond the table keeps its experience", 400, 12345, 1000, 12345, 990},
    };
    for (const Case& c : cases) {
        info.level = c.level;
        SetExp(c.exp);
        info.money = c.money;
        EXPECT_EQ(ApplyDeathPenalty(PlayerUnit), 1);
        EXPECT_EQ(Exp(), c.expAfter) << c.what;
        EXPECT_EQ(info.money, c.moneyAfter) << c.what;
    }
}

TEST_F(ExperienceTest, TheVariablePenaltyFollowsTheDivisor) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    sCHAR_STATE_WORDS words = {};
    CharStateWords = &words;
    const int64_t span = LevelExpTable[50] - LevelExpTable[49];
    struct Case {
        const char* what;
        int16_t stateWord1;
        int grade6, rewardFlags, level;
        int divisor;
        int grade5 = 0;   // an amulet in equipment position 5 as well, when not 0
        int32_t kind = 2; // the amulets' word at 468
    } cases[] = {
        {"plain", 0, 0, 0, 50, 33},
        {"state bit 0x4", 0x4, 0, 0, 50, 100},
        {"amulet of grade 8", 0, 8, 0, 50, 100},
        {"amulet of grade 6", 0, 6, 0, 50, 50},
        {"amulet of grade 5", 0, 5, 0, 50, 33},
        {"quest bit 0x10 from level 85", 0, 0, 0x10, 85, 50},
        {"quest bit 0x10 below 85", 0, 0, 0x10, 84, 33},
        {"amulet of grade 8 in position 5", 0, 0, 0, 50, 100, 8},
        {"the larger of the two amulets", 0, 6, 0, 50, 100, 8},
        {"a negative first amulet counts as 0", 0, 6, 0, 50, 50, -3},
        {"an amulet whose word at 468 is not 2", 0, 8, 0, 50, 33, 8, 1},
    };
    for (const Case& c : cases) {
        words.word[1] = c.stateWord1;
        QuestRewardFlags = c.rewardFlags;
        std::memset(EquipSlotTable, 0, sizeof(EquipSlotTable));
        std::memset(InventoryWindow::page1, 0, sizeof(InventoryWindow::page1));
        const struct {
            int grade, slot;
        } worn[] = {{c.grade5, 4}, {c.grade6, 5}}; // equipment positions 5 and 6
        for (const auto& w : worn) {
            if (!w.grade) continue;
            sITEM amulet = MakeItem(ITEM_CODE_PENALTY_AMULET, "Amulet", 5 + w.slot, 0);
            amulet.info.specialKind = c.kind;
            amulet.info.agingLevel = static_cast<int16_t>(w.grade);
            InventoryWindow::page1[w.slot + 5] = amulet;
            EquipSlotTable[w.slot].itemIndex = w.slot + 6;
        }
        info.level = c.level;
        EXPECT_EQ(GetDeathPenaltyDivisor(), c.divisor) << c.what;
    }
    // The experience and money taken with each divisor.
    QuestRewardFlags = 0;
    std::memset(EquipSlotTable, 0, sizeof(EquipSlotTable));
    std::memset(InventoryWindow::page1, 0, sizeof(InventoryWindow::page1));
    words.word[1] = 0;
    info.level = 50;
    SetExp(LevelExpTable[49] + span / 2);
    info.money = 199;
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), LevelExpTable[49] + span / 2 - span / 33);
    EXPECT_EQ(info.money, 193); // 199 / 33 = 6
    SetExp(LevelExpTable[49] + 10);
    EXPECT_TRUE(ApplyExpPenalty(PlayerUnit)); // cut back to the start of the level
    EXPECT_EQ(Exp(), LevelExpTable[49]);
    info.level = 10;
    SetExp(5000);
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), 5000);
}

TEST_F(ExperienceTest, AProtectionItemIsUsedUpAndTheCastleTakesNothing) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 50;
    InventoryWindow::page2[3] = MakeItem(ITEM_CODE_PENALTY_GUARD, "Guard", 77, 0);
    const int uses = PenaltyGuardUses;
    EXPECT_EQ(GetDeathPenaltyDivisor(), 0);
    EXPECT_EQ(PenaltyGuardUses, uses + 1);
    // The deletion is the inventory's; its placeholder leaves the item, so the count rises again.
    InventoryWindow::page2[3] = sITEM{};
    EXPECT_EQ(GetDeathPenaltyDivisor(), 33);

    sFIELD castle = {};
    castle.FieldType = FIELD_TYPE_CASTLE;
    castle.FieldNumber = 33;
    PlayStagePair.field[0] = &castle;
    PlayerUnit->stageSlot = 0;
    EXPECT_EQ(GetDeathPenaltyDivisor(), 0);
    const int64_t exp = LevelExpTable[49] + 1000;
    SetExp(exp);
    info.money = 500;
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), exp);
    EXPECT_EQ(info.money, 500);
}

TEST_F(ExperienceTest, WhetherThePlayerCanAffordThePenalty) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    sFIELD forest = {}, town = {};
    forest.FieldType = FIELD_TYPE_FOREST;
    town.FieldType = FIELD_TYPE_TOWN;
    PlayStagePair.field[0] = &forest;
    PlayStagePair.field[1] = &town;
    const int64_t span11 = (LevelExpTable[11] - LevelExpTable[10]) / 100;
    struct Case {
        int level, stageSlot;
        int64_t exp;
        bool affordable;
    } cases[] = {
        {5, 0, 0, true},  // low level in a forest field
        {5, 1, 0, false}, // low level in a town
        {5, -1, 0, true}, // on no stage
        {11, 1, LevelExpTable[10] + span11, true},
        {11, 1, LevelExpTable[10] + span11 - 1, false},
    };
    for (const Case& c : cases) {
        info.level = c.level;
        PlayerUnit->stageSlot = c.stageSlot;
        SetExp(c.exp);
        EXPECT_EQ(CanAffordExpPenalty(), c.affordable) << c.level << " " << c.stageSlot << " " << c.exp;
    }
}

} // namespace
