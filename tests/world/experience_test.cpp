/*
 * Checks the level table, the lookups that turn experience into a level, and what grants and
 * deaths do to the player's experience and money. Experience is a 64-bit value that the functions
 * take as two 32-bit halves, so Low and High split every value on the way in. The table tests need
 * no player; the others set level, experience and money on the fixture's player, call one function
 * and read the same fields back. Level n runs from row n - 1 of the table to row n, and most of
 * the expected values are derived from those rows.
 */
#include "record_fixture.h"

#include "world/player_hooks.h"

#include <iterator>

namespace {

using namespace record_test;

// Keeps the lower 32 bits, so the result can be negative although the value is not: 3311177982,
// row 84, gives -983789314.
int32_t Low(int64_t v) {
    return static_cast<int32_t>(static_cast<uint64_t>(v));
}
// The shift is done on the unsigned value. For -1 both halves come out as -1, which is how
// negative experience reaches the lookups.
int32_t High(int64_t v) {
    return static_cast<int32_t>(static_cast<uint64_t>(v) >> 32);
}

// Where each level begins, as the game's progress is fixed; the last row ends level 150.
const int64_t LevelStarts[] = {
    0LL,
    1000LL,
    2500LL,
    5000LL,
    9500LL,
    17100LL,
    29925LL,
    51471LL,
    87500LL,
    140001LL,
    212801LL,
    306434LL,
    416750LL,
    537608LL,
    672010LL,
    833293LL,
    1024950LL,
    1250439LL,
    1515533LL,
    1824702LL,
    2182343LL,
    2592624LL,
    3059296LL,
    3591614LL,
    4195005LL,
    4874596LL,
    5635033LL,
    6480288LL,
    7413449LL,
    8443919LL,
    9575404LL,
    10820207LL,
    12194373LL,
    13706475LL,
    15378665LL,
    17224105LL,
    19273774LL,
    21548079LL,
    24069204LL,
    26861232LL,
    29950274LL,
    33364605LL,
    37134805LL,
    41293904LL,
    45836233LL,
    50878219LL,
    56474823LL,
    62687054LL,
    69582630LL,
    77236719LL,
    85809995LL,
    95334904LL,
    105917079LL,
    117673875LL,
    130735675LL,
    145312702LL,
    161515069LL,
    179523999LL,
    199540925LL,
    221789738LL,
    246630189LL,
    274252770LL,
    304969080LL,
    339125617LL,
    377107687LL,
    419532302LL,
    466729685LL,
    519236775LL,
    577650912LL,
    642636640LL,
    715254581LL,
    796078348LL,
    886035202LL,
    986157179LL,
    1097592941LL,
    1222169740LL,
    1360886005LL,
    1515346567LL,
    1687338402LL,
    1878851311LL,
    2104313468LL,
    2356831084LL,
    2639650815LL,
    2956408912LL,
    3311177982LL,
    3708519340LL,
    4153541661LL,
    4651966660LL,
    5210202659LL,
    6252243191LL,
    7502691829LL,
    9003230195LL,
    10803876234LL,
    12964651481LL,
    15557581778LL,
    18669098134LL,
    22402917760LL,
    26883501313LL,
    32260201575LL,
    38712241890LL,
    46454690268LL,
    55745628322LL,
    66894753987LL,
    80273704784LL,
    96328445741LL,
    115594134890LL,
    138712961868LL,
    166455554241LL,
    199746665090LL,
    239695998108LL,
    287635197729LL,
    345162237275LL,
    414194684730LL,
    497033621676LL,
    596440346012LL,
    715728415214LL,
    858874098257LL,
    1030648917908LL,
    1236778701490LL,
    1484134441788LL,
    1737674075189LL,
    1997552199778LL,
    2263927277483LL,
    2536961732130LL,
    2816822048143LL,
    3103678872056LL,
    3397707116568LL,
    3699086067192LL,
    4007999491581LL,
    4324635751581LL,
    4649187918081LL,
    4981853888742LL,
    5322836508671LL,
    5672343694098LL,
    6030588559160LL,
    6397789545849LL,
    6774170557205LL,
    7163720330501LL,
    7555396393901LL,
    7960717576459LL,
    8376171788580LL,
    8802012356004LL,
    9238863196174LL,
    9685897683765LL,
    10144481398569LL,
    10614529706243LL,
    11096329221609LL,
    11590173724859LL,
    12100659307987LL,
    12615209721918LL,
    13129760135849LL,
};

TEST(LevelTableTest, EveryRowAndTheClosingRow) {
    // 151 rows serve 150 levels: the start of each and the end of the last.
    ASSERT_EQ(std::size(LevelStarts), 151u);
    for (int row = 0; row < 151; ++row)
        EXPECT_EQ(GetLevelExp(row), LevelStarts[row]) << row;
    // The row after the last threshold holds -1 and closes the table.
    EXPECT_EQ(LevelExpTable[151], -1);
    // Each level's range, as the lookups see it.
    for (int level = 1; level <= 150; ++level) {
        // Level 2, for example, goes from 1000 to 2499, and 2500 already belongs to level 3.
        const int64_t start = LevelStarts[level - 1], end = LevelStarts[level];
        EXPECT_EQ(GetLevelFromExp(Low(start), High(start)), level) << level;
        EXPECT_EQ(GetLevelFromExp(Low(end - 1), High(end - 1)), level) << level;
        // The range check includes the upper threshold while the lookup does not: 1000 is still
        // inside level 1 here but is looked up as level 2.
        EXPECT_TRUE(IsExpInLevel(level, Low(end), High(end))) << level;
    }
}

TEST(LevelTableTest, LookupsByExperience) {
    EXPECT_EQ(GetLevelExp(0), 0);
    EXPECT_EQ(GetLevelExp(1), 1000);
    EXPECT_EQ(GetLevelExp(99), 38712241890LL);
    EXPECT_EQ(GetLevelExp(149), 12615209721918LL);
    EXPECT_EQ(GetLevelExp(150), 13129760135849LL);
    // The closing row and indices outside the table give the same -1.
    EXPECT_EQ(GetLevelExp(151), -1);
    EXPECT_EQ(GetLevelExp(-1), -1);
    EXPECT_EQ(GetLevelExp(152), -1);
    for (int row = 1; row <= 150; ++row)
        ASSERT_GT(LevelExpTable[row], LevelExpTable[row - 1]) << row;

    // Experience at or above the last threshold, and negative experience, belongs to no level and
    // gives 0.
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
    // Goes through both halves, so every test that uses it also relies on their being joined
    // correctly.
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

// A grant lifts the level by one at most: 9500 + 20500 = 30000 passes both 17100 and 29925, yet
// level 5 becomes 6. In tier 1 a grant that would go beyond row 99 is refused whole, while one
// landing exactly on it counts. From row 149 on nothing is added, but the threshold is still
// compared, so the level can rise.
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
        // The return value is 1 even when the grant was refused.
        EXPECT_EQ(AddExperience(Low(c.grant), High(c.grant)), 1);
        EXPECT_EQ(Exp(), c.expAfter) << c.what;
        EXPECT_EQ(info.level, c.levelAfter) << c.what;
        if (c.levelAfter != c.level) {
            // Only the low half of the next threshold is stored. For level 151 that is the closing
            // row, so -1.
            EXPECT_EQ(info.nextLevelExp, Low(LevelExpTable[c.levelAfter])) << c.what;
        }
    }
    // The next grant raises the level that the jump left behind.
    info.level = 6;
    info.classTier = 0;
    // At level 6 the next threshold is 29925, so a grant of 0 is enough to reach level 7. The one
    // after that is 51471, and the second call changes nothing.
    SetExp(30000);
    AddExperience(0, 0);
    EXPECT_EQ(info.level, 7);
    AddExperience(0, 0);
    EXPECT_EQ(info.level, 7);
}

TEST_F(ExperienceTest, TheFixedDeathPenaltyTakesOnePercent) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    // Level 11 spans 306434 - 212801 = 93633, so a hundredth is 936 after the fraction is dropped.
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
    // Money is divided in whole numbers too: 199 loses 1 and 1000 loses 10. Up to level 10 neither
    // money nor experience is touched.
    for (const Case& c : cases) {
        info.level = c.level;
        SetExp(c.exp);
        info.money = c.money;
        EXPECT_EQ(ApplyDeathPenalty(PlayerUnit), 1);
        EXPECT_EQ(Exp(), c.expAfter) << c.what;
        EXPECT_EQ(info.money, c.moneyAfter) << c.what;
    }
}

// The divisor is the part of the level's span that is lost, so a larger one is milder: 33 takes
// about 3 percent, 100 takes 1. Grade 8 gives 100, grade 6 gives 50 and grade 5 leaves the 33.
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
        // Both tables are emptied for each case, or an amulet of the case before would still
        // count.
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
            // The index stored is one above the place in page1, as 0 means an empty position: slot
            // 4 uses page1[9] and stores 10.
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
    // The span is 85809995 - 77236719 = 8573276, so half of it leaves room for the full loss of
    // 8573276 / 33 = 259796.
    SetExp(LevelExpTable[49] + span / 2);
    info.money = 199;
    // False reports an ordinary loss; true is kept for experience cut back to the level's start.
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), LevelExpTable[49] + span / 2 - span / 33);
    EXPECT_EQ(info.money, 193); // 199 / 33 = 6
    // Only 10 above the start, far less than the loss of 259796.
    SetExp(LevelExpTable[49] + 10);
    EXPECT_TRUE(ApplyExpPenalty(PlayerUnit)); // cut back to the start of the level
    EXPECT_EQ(Exp(), LevelExpTable[49]);
    info.level = 10;
    SetExp(5000);
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), 5000);
}

// Asking for the divisor is not a plain query: it uses up a guard item if there is one. A divisor
// of 0 means that nothing is taken.
TEST_F(ExperienceTest, AProtectionItemIsUsedUpAndTheCastleTakesNothing) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 50;
    InventoryWindow::page2[3] = MakeItem(ITEM_CODE_PENALTY_GUARD, "Guard", 77, 0);
    globals.Keep(PlayerHooks);
    // Static, so the hook's lambda can reach them without capturing anything. They are reset by
    // hand because statics outlive the test.
    static uint32_t reportedCode;
    static int32_t reportedSerial;
    reportedCode = 0;
    reportedSerial = 0;
    PlayerHooks.itemUsed = [](const sITEMINFO* item) {
        reportedCode = item->code;
        reportedSerial = item->serial;
    };
    const int uses = PenaltyGuardUses;
    EXPECT_EQ(GetDeathPenaltyDivisor(), 0);
    EXPECT_EQ(PenaltyGuardUses, uses + 1);
    // The guard is used up: the server is told and the inventory no longer holds it.
    EXPECT_EQ(reportedCode, ITEM_CODE_PENALTY_GUARD);
    EXPECT_EQ(reportedSerial, 77);
    EXPECT_FALSE(InventoryWindow::page2[3].inUse);
    // With the guard gone the same call gives the plain divisor, and the use count stays as it is.
    EXPECT_EQ(GetDeathPenaltyDivisor(), 33);
    EXPECT_EQ(PenaltyGuardUses, uses + 1);

    sFIELD castle = {};
    castle.FieldType = FIELD_TYPE_CASTLE;
    castle.FieldNumber = 33;
    PlayStagePair.field[0] = &castle;
    // Picks entry 0 of the stage pair, the castle.
    PlayerUnit->stageSlot = 0;
    EXPECT_EQ(GetDeathPenaltyDivisor(), 0);
    const int64_t exp = LevelExpTable[49] + 1000;
    SetExp(exp);
    info.money = 500;
    // The divisor is 0 here, so the penalty has to stop before it divides by it.
    EXPECT_FALSE(ApplyExpPenalty(PlayerUnit));
    EXPECT_EQ(Exp(), exp);
    EXPECT_EQ(info.money, 500);
}

// From level 11 the player needs a hundredth of the level's span above its start, 936 at level 11,
// and one point less is refused. At level 5 the field decides instead: a forest or no stage is
// accepted, a town is not.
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
        {151, 1, LevelExpTable[150], true}, // the closing row makes its span negative
        {152, 1, LevelExpTable[150], false},
    };
    for (const Case& c : cases) {
        info.level = c.level;
        // Chooses the forest with 0 and the town with 1; -1 selects neither.
        PlayerUnit->stageSlot = c.stageSlot;
        SetExp(c.exp);
        EXPECT_EQ(CanAffordExpPenalty(), c.affordable) << c.level << " " << c.stageSlot << " " << c.exp;
    }
}

} // namespace
