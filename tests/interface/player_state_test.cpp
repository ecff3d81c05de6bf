// The player-state helpers: clamped setters, gold with and without the castle tax, the hit, block
// and monster-hit chances, the one-shot latches, regeneration and the potion use.
#include "interface_fixture.h"

#include "clan/clan_windows.h"
#include "gamedata/motion_states.h"
#include "items/inventory_window.h"
#include "support/guards.h"
#include "win32.h"

#include <memory>

namespace interface_test {
namespace {

using testing_support::ScopedValue;

// Adds a unit with one motion to the interface fixture, for the tests whose rates depend on what
// the player is doing.
class PlayerStateTest : public InterfaceFixture {
  protected:
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();
    smMOTIONDEF motion{};

    // The player's unit in a motion of that state.
    void InMotion(int state) {
        // The one motion is changed in place on each call, and PlayerUnit points into this
        // fixture, so the pointer is good only while the test runs.
        motion.stateCode = state;
        unit->motion = &motion;
        PlayerUnit = unit.get();
    }
};

// Runs the setters past both ends of their range: below zero gives 0, above the maximum gives the
// maximum, so 500 mana becomes 80.
TEST_F(PlayerStateTest, SettersKeepValuesWithinZeroAndTheMaximum) {
    SetVitals(50, 100, 40, 80, 30, 60);
    struct Case {
        void (*set)(int);
        int (*get)();
        int value, expected;
    } cases[] = {
        {SetPlayerLife, GetPlayerLife, -5, 0},      {SetPlayerLife, GetPlayerLife, 101, 100},
        {SetPlayerLife, GetPlayerLife, 77, 77},     {SetPlayerMana, GetPlayerMana, -1, 0},
        {SetPlayerMana, GetPlayerMana, 500, 80},    {SetPlayerStamina, GetPlayerStamina, 61, 60},
        {SetPlayerStamina, GetPlayerStamina, 0, 0},
    };
    for (const Case& c : cases) {
        c.set(c.value);
        EXPECT_EQ(c.get(), c.expected) << c.value;
    }
    // Without a player the getter gives 0 and the setter has to return without writing; getting
    // past the last call is the check.
    PlayerInfo = nullptr;
    EXPECT_EQ(GetPlayerLife(), 0) << "no player, nothing to read";
    SetPlayerLife(5);
}

// The whole price, tax included, is compared with the gold before anything is taken, so a refused
// purchase leaves the gold untouched and unreported.
TEST_F(PlayerStateTest, SpendingChecksTheGoldFirstAndAddsTheCastleTax) {
    // At 10 percent a price of 300 costs 330 with the tax, which leaves 670 of 1000. Without the
    // tax flag the percentage plays no part.
    ScopedValue<int32_t> tax(CastleTax::percent, 10);
    // A negative amount is refused, while an amount of 0 succeeds and is reported. In the last
    // case 2,200,000,000 would pass the 32-bit limit of 2,147,483,647, so it is refused instead of
    // wrapping to a negative price.
    struct Case {
        int gold, amount, withTax, result, goldAfter;
    } cases[] = {
        {1000, 300, 0, 1, 700},
        {1000, 300, 1, 1, 670},
        {1000, 1000, 0, 1, 0},
        {1000, 1000, 1, 0, 1000}, // 1100 with the tax: refused, nothing taken
        {1100, 1000, 1, 1, 0},    // the gold just covers price and tax
        {1099, 1000, 1, 0, 1099}, // one short
        {1000, 1001, 0, 0, 1000},
        {1000, -5, 0, 0, 1000},
        {1000, 0, 1, 1, 1000},
        {2000000000, 2000000000, 1, 0, 2000000000}, // the tax would not fit in 32 bits
    };
    for (const Case& c : cases) {
        info.money = c.gold;
        NetPlaceholderLog.moneyStates = 0;
        EXPECT_EQ(SpendMoney(c.amount, c.withTax), c.result) << c.amount;
        EXPECT_EQ(info.money, c.goldAfter) << c.amount;
        EXPECT_EQ(NetPlaceholderLog.moneyStates, c.result) << "the gold is reported after a change only";
    }
}

// Each of the three calls sends one report: 500 - 120 = 380, then 400, then 500 again.
TEST_F(PlayerStateTest, TakingAndAddingGoldReportIt) {
    info.money = 500;
    NetPlaceholderLog.moneyStates = 0;
    EXPECT_EQ(TakeMoney(-120), 1);
    EXPECT_EQ(info.money, 380) << "a negative amount is taken as its size";
    EXPECT_EQ(AddMoney(20), 1);
    EXPECT_EQ(AddMoneyBox(100), 1);
    EXPECT_EQ(info.money, 500);
    EXPECT_EQ(NetPlaceholderLog.moneyStates, 3);
}

// The difference d is 1.4 times rating minus defence, so 110 against 100 gives 14. The chance
// found for d then moves by 0.28 for each level between attacker and target, loses its fraction
// and is held between 30 and 95.
TEST_F(PlayerStateTest, HitChanceFollowsTheTableAndTheLevelTerm) {
    struct Case {
        int attackerLevel, rating, targetLevel, defence, expected;
    } cases[] = {
        {10, 100, 10, 100, 69},  // d = 0: the row ending at 0
        {10, 100, 20, 100, 66},  // ten levels up: 69 - 2.8, truncated
        {20, 100, 10, 100, 71},  // ten levels down: 69 + 2.8
        {10, 0, 10, 200, 50},    // d = -280 is below -190
        {10, 1600, 10, 100, 95}, // d = 2100: the row from 2000 to 2500
        {10, 1602, 10, 100, 95}, // d above 2100
        {10, 110, 10, 100, 71},  // d = 14: (10, 70) to (20, 71)
        {1, 0, 200, 200, 30},    // far below: held at 30
        {200, 5000, 1, 0, 95},   // far above: held at 95
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcUnitHitRate(c.attackerLevel, c.rating, c.targetLevel, c.defence), c.expected)
            << c.rating << " vs " << c.defence;
    // CalcHitRate takes the attacker's level and rating from the player, so equal values give the
    // same 69 as the first case.
    info.level = 10;
    info.attackRating = 100;
    EXPECT_EQ(CalcHitRate(10, 100), 69) << "the player as the attacker";
}

// Here d is twice rating minus defence: 107 against 100 gives 14. The last chance found is kept
// between calls, so these checks depend on running in this order.
TEST_F(PlayerStateTest, MonsterHitChanceScansWithoutEdgesAndFallsBackToTheLastChance) {
    info.level = 30;
    info.defence = 100;
    EXPECT_EQ(CalcMonsterHitRate(30, 107), 71) << "d = 14: the row from 10 to 20";
    // A span matches strictly between its two edges. A d of 0 is the end of one span and the start
    // of the next, so neither takes it.
    EXPECT_EQ(CalcMonsterHitRate(30, 100), 71) << "d = 0 lies on an edge: the previous chance again";
    EXPECT_EQ(CalcMonsterHitRate(30, 5000), 71) << "beyond the table: the previous chance again";
    // Each level the monster is below the player takes half a point: 20 levels take 10 from 71.
    EXPECT_EQ(CalcMonsterHitRate(10, 107), 61) << "20 levels below the player: 71 - 10";
}

// Every span of the hit-chance table, by the monster's rule (no bound on the difference): a
// difference inside the span from row i to row i + 1 gives row i + 1's chance.
TEST_F(PlayerStateTest, EverySpanOfTheHitTableGivesItsChance) {
    // The chance for a span stands in the row that ends it. The loop starts at row 1, so the first
    // row, { 1, 1 }, is no edge of a tested span.
    const int rows[47][2] = {
        {1, 1},     {-380, 50}, {-360, 51}, {-340, 52}, {-320, 53}, {-300, 54}, {-280, 55}, {-260, 56},
        {-240, 57}, {-220, 58}, {-200, 59}, {-180, 60}, {-160, 61}, {-140, 62}, {-120, 63}, {-100, 64},
        {-80, 65},  {-60, 66},  {-40, 67},  {-20, 68},  {0, 69},    {10, 70},   {20, 71},   {30, 72},
        {40, 73},   {50, 74},   {60, 75},   {70, 76},   {80, 77},   {90, 78},   {100, 79},  {110, 80},
        {120, 81},  {150, 82},  {190, 83},  {240, 84},  {300, 85},  {370, 86},  {450, 87},  {540, 88},
        {640, 89},  {750, 90},  {950, 91},  {1300, 92}, {1600, 93}, {2000, 94}, {2500, 95},
    };
    // Player and monster share level 40 so that no level term is added, and a defence of 0 leaves
    // d as twice the rating.
    info.level = 40;
    info.defence = 0;
    for (int i = 1; i + 1 < 47; ++i) {
        // The difference is twice the rating: an even number strictly inside the span.
        const int inside = (rows[i][0] + rows[i + 1][0]) / 4;
        // Rounding in the division could land on an edge, which would give the previous chance
        // instead, so both sides are checked first. For the span 10 to 20 the rating is 7 and d is
        // 14.
        ASSERT_GT(2 * inside, rows[i][0]);
        ASSERT_LT(2 * inside, rows[i + 1][0]);
        EXPECT_EQ(CalcMonsterHitRate(40, inside), rows[i + 1][1]) << "d = " << 2 * inside;
    }
}

// A level of difference is worth a quarter point. Ten levels above gives 20 + 2.5, cut to 22;
// forty below gives 20 - 10.
TEST_F(PlayerStateTest, BlockChanceAddsTheLevelTermToTheBlockRate) {
    info.level = 50;
    info.block = 20;
    EXPECT_EQ(CalcBlockRate(40), 22);
    EXPECT_EQ(CalcBlockRate(90), 10);
}

// A latch closes on the first query that sees the press and opens again only when a refresh finds
// the key up.
TEST_F(PlayerStateTest, LatchesFireOncePerPress) {
    Key('A', true);
    EXPECT_EQ(KeyPressedOnce('A'), 1);
    EXPECT_EQ(KeyPressedOnce('A'), 0);
    RefreshKeyLatches();
    EXPECT_EQ(KeyPressedOnce('A'), 0) << "still held";
    // The refresh has to run while the key is up. Without it the second press would look like the
    // first one still being held.
    Key('A', false);
    RefreshKeyLatches();
    Key('A', true);
    EXPECT_EQ(KeyPressedOnce('A'), 1);
    // Codes below 0 and from 255 up are refused, so they cannot index outside the latches.
    for (int vk : {-1, 255, 1000})
        EXPECT_EQ(KeyPressedOnce(vk), 0) << vk;

    // Index 1 stands for the right button. Index 2 has no button and gives 0.
    RightButtonHeld = 1;
    EXPECT_EQ(MouseButtonPressedOnce(1), 1);
    EXPECT_EQ(MouseButtonPressedOnce(1), 0);
    EXPECT_EQ(MouseButtonPressedOnce(0), 0);
    EXPECT_EQ(MouseButtonPressedOnce(2), 0);
    RightButtonHeld = 0;
    RefreshButtonLatches();
    RightButtonHeld = 1;
    EXPECT_EQ(MouseButtonPressedOnce(1), 1);
}

TEST_F(PlayerStateTest, ReleasesAreQueuedForTheNextStep) {
    QueueLeftButtonUp();
    EXPECT_EQ(PendingButtonUp, INPUT_LEFT_UP);
    // The second release replaces the first; the two are not combined.
    QueueRightButtonUp();
    EXPECT_EQ(PendingButtonUp, INPUT_RIGHT_UP);
}

// Rates are per second and a tick applies a 17th of them, so this one adds 0.5 a tick. The
// accumulator reaches a whole point on every second tick, and that point moves to life.
TEST_F(PlayerStateTest, HalfAPointATickRaisesLifeEverySecondTick) {
    SetVitals(10, 100, 0, 0, 0, 0);
    RegenState.life = 0.5f * 17.0f;
    std::vector<int> life;
    for (int tick = 0; tick < 6; ++tick) {
        ApplyRegeneration();
        life.push_back(GetPlayerLife());
    }
    EXPECT_EQ(life, (std::vector<int>{10, 11, 11, 12, 12, 13}));
    // Whole points leave the accumulator when they are paid out, so less than one may remain.
    EXPECT_LT(RegenState.lifeAccumulator, 1.0f);
}

TEST_F(PlayerStateTest, TheRunningDrainLowersStaminaAndRegenerationStopsAtTheMaximum) {
    SetVitals(100, 100, 50, 50, 40, 60);
    // The drain is 2.5 a tick. The first tick takes 2 and keeps 0.5; the second has 3.0 and takes
    // 3, so stamina goes 40, 38, 35.
    RegenState.drain = 2.5f * 17.0f;
    // One point a tick, but mana is already at its maximum of 50 and must stay there.
    RegenState.mana = 17.0f;
    ApplyRegeneration();
    EXPECT_EQ(GetPlayerStamina(), 38);
    EXPECT_EQ(GetPlayerMana(), 50);
    ApplyRegeneration();
    EXPECT_EQ(GetPlayerStamina(), 35) << "the halves gathered make a third point";
}

TEST_F(PlayerStateTest, RatesFollowTheMotion) {
    info.level = 14;
    info.classValues[1] = 2; // regeneration type 2: 3.3
    info.staminaRegen = 0.5f;
    info.strength = 100;
    info.health = 80;
    info.spirit = 50;
    info.weight = 1000;
    info.weightLimit = 1500;
    // Standing gives 5.8 stamina and walking 60 % of that. The division 2000 / 2050 is one of
    // whole numbers and gives 0, so the running drain expected here is 0.4.
    struct Case {
        int motion;
        float stamina, drain;
        bool alive;
    } cases[] = {
        {MOTION_STATE_STAND, 2 + 3.3f + 0.5f, 0, true},
        {MOTION_STATE_WALK, (2 + 3.3f + 0.5f) * 0.6f, 0, true},
        {MOTION_STATE_RUN, 0, 2000 / 2050 + 0.4f, true},
        {MOTION_STATE_DIE, 0, 0, false},
    };
    for (const Case& c : cases) {
        InMotion(c.motion);
        UpdateRegenRates();
        EXPECT_FLOAT_EQ(RegenState.stamina, c.stamina) << c.motion;
        EXPECT_FLOAT_EQ(RegenState.drain, c.drain) << c.motion;
        if (c.alive) {
            // Life comes to 144 / 180 / 1.5, about 0.53, and mana to 114 / 115. Neither depends on
            // whether the player stands, walks or runs.
            EXPECT_FLOAT_EQ(RegenState.life, ((100 * 0.5f + 14 + 80) / 180.0f) / 1.5f) << c.motion;
            EXPECT_FLOAT_EQ(RegenState.mana, (50 * 1.2f + 14 + 80 * 0.5f) / 115.0f) << c.motion;
        } else {
            // The living motions ran before this one and left rates above zero, so death has to
            // clear them and not merely skip the update.
            EXPECT_EQ(RegenState.life, 0.0f);
            EXPECT_EQ(RegenState.mana, 0.0f);
        }
    }
}

// With level and bonus at 0 the stamina rate is the bare constant. Types 2 and 3 have their own;
// the others tried here, 0 and 4 included, share 3.8 with type 1.
TEST_F(PlayerStateTest, TheStandingStaminaConstantFollowsTheRegenerationType) {
    info.level = 0;
    info.staminaRegen = 0.0f;
    InMotion(MOTION_STATE_STAND);
    struct Case {
        int type;
        float k;
    } const cases[] = {{0, 3.8f}, {1, 3.8f}, {2, 3.3f}, {3, 2.9f}, {4, 3.8f}};
    for (const Case& c : cases) {
        info.classValues[1] = c.type;
        UpdateRegenRates();
        EXPECT_FLOAT_EQ(RegenState.stamina, c.k) << c.type;
    }
}

TEST_F(PlayerStateTest, ACarryLimitSummingToNothingDoesNotDivide) {
    // The load is divided by the weight limit plus 500 plus half the strength, which made 2050 in
    // the test of the motions. These values bring that sum to 0, so the load part is left out.
    info.strength = 0;
    info.weightLimit = -500;
    InMotion(MOTION_STATE_RUN);
    UpdateRegenRates();
    EXPECT_FLOAT_EQ(RegenState.drain, 0.4f);
}

// Two clocks run in the frame step: every 70th step works out the rates and every 4th applies
// them. Step 70 is not a multiple of 4, so the first gain comes at step 72.
TEST_F(PlayerStateTest, TheStepRecomputesRatesEachSecondAndRegeneratesEveryFourthStep) {
    SetVitals(10, 1000, 0, 0, 0, 0);
    info.level = 1;
    info.lifeRegen = 120.0f; // 80 a second, 4.7 a tick
    InMotion(MOTION_STATE_STAND);
    for (int step = 1; step < 70; ++step)
        RunInterfaceFrame();
    EXPECT_EQ(GetPlayerLife(), 10) << "no rate before the first second";
    RunInterfaceFrame(); // step 70: the first second's rates
    EXPECT_GT(RegenState.life, 0.0f);
    RunInterfaceFrame();
    EXPECT_EQ(GetPlayerLife(), 10);
    RunInterfaceFrame(); // step 72, a fourth step
    // Ticks before step 70 added a rate of 0, so the accumulator starts empty and life rises by
    // the whole part of a single tick.
    EXPECT_EQ(GetPlayerLife(), 10 + static_cast<int>(RegenState.life / 17.0f));
}

// Bonuses and rates are sent as whole numbers with the fraction cut off, so 3.9 goes out as 3.
// Both groups run life, stamina, mana and are each followed by a 0.
TEST_F(PlayerStateTest, TheRegenerationReportCarriesBonusesAndRates) {
    info.lifeRegen = 2.7f;
    info.staminaRegen = 1.2f;
    info.manaRegen = 3.9f;
    RegenState.life = 4.5f;
    RegenState.stamina = 6.8f;
    RegenState.mana = 1.1f;
    const sREGEN_RATES m = BuildRegenRatesMessage();
    const int32_t expected[10] = {40, static_cast<int32_t>(MSG_REGEN_RATES), 2, 1, 3, 0, 4, 6, 1, 0};
    // Compares raw bytes, so the order and width of the fields count too. The leading 40 is the
    // size of ten 32-bit values.
    EXPECT_EQ(std::memcmp(&m, expected, sizeof expected), 0);
}

struct PotionCase {
    const char* what;
    uint32_t code;
    int count;
    int16_t range[2];
    int useUp; // what the inventory's use-up gives
    int result, lifeAfter, manaAfter, staminaAfter, countAfter, inUseAfter;
};

// The item's code decides what happens: 1, 2 and 3 raise life, mana or stamina, 4 raises all
// three, 6 and 7 raise none but still use the item, and 0 means it was not used.
TEST_F(PlayerStateTest, PotionsRecoverTheirRollAndAreUsedUp) {
    testing_support::ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    // A range of {25, 25} takes life from 10 to 35, and {9, 3} counts as 9. Using the last of a
    // stack clears inUse and leaves count at 1, while the food cases end with a count of 0
    // whatever it was before.
    const PotionCase cases[] = {
        {"life potion of one value", 0x04020100, 3, {25, 25}, 0, 1, 35, 10, 10, 2, 1},
        {"mana potion of one value", 0x04010100, 1, {7, 7}, 0, 2, 10, 17, 10, 1, 0},
        {"stamina potion of one value", 0x04030100, 2, {4, 4}, 0, 3, 10, 10, 14, 1, 1},
        {"an upside-down range gives its minimum", 0x04020200, 2, {9, 3}, 0, 1, 19, 10, 10, 1, 1},
        {"a food item eaten by the inventory", 0x08010100, 5, {6, 6}, 0, 4, 16, 16, 16, 0, 0},
        {"an item of use 6", 0x08010700, 2, {0, 0}, 0, 6, 10, 10, 10, 1, 1},
        {"an item of use 7", 0x08013200, 1, {0, 0}, 0, 7, 10, 10, 10, 1, 0},
        {"the last food code", 0x08013A00, 2, {6, 6}, 0, 4, 16, 16, 16, 0, 0},
        {"use 6 by its own code", 0x08015200, 2, {0, 0}, 0, 6, 10, 10, 10, 1, 1},
        {"use 6 at the end of the second span", 0x08016A00, 2, {0, 0}, 0, 6, 10, 10, 10, 1, 1},
        {"past the second span", 0x08016B00, 2, {0, 0}, 0, 0, 10, 10, 10, 2, 1},
        {"past the first span", 0x08010A00, 2, {0, 0}, 0, 0, 10, 10, 10, 2, 1},
        {"before the first span", 0x08010400, 2, {0, 0}, 0, 0, 10, 10, 10, 2, 1},
        {"an item of no use", 0x01010100, 1, {0, 0}, 0, 0, 10, 10, 10, 1, 1},
    };
    for (const PotionCase& c : cases) {
        SetVitals(10, 100, 10, 100, 10, 100);
        sUSING_ITEM item{};
        item.inUse = 1;
        item.code = c.code;
        item.count = c.count;
        // All three ranges get the same values, so a potion that raised the wrong vital, or more
        // than one, would show.
        for (int16_t* r : {item.lifeRange, item.manaRange, item.staminaRange}) {
            r[0] = c.range[0];
            r[1] = c.range[1];
        }
        item.beltSlot = -1;
        PlayerUsingItem = &item;
        EXPECT_EQ(UsePotion(), c.result) << c.what;
        EXPECT_EQ(GetPlayerLife(), c.lifeAfter) << c.what;
        EXPECT_EQ(GetPlayerMana(), c.manaAfter) << c.what;
        EXPECT_EQ(GetPlayerStamina(), c.staminaAfter) << c.what;
        EXPECT_EQ(item.count, c.countAfter) << c.what;
        EXPECT_EQ(item.inUse, c.inUseAfter) << c.what;
        EXPECT_EQ(PlayerUsingItem, c.result ? nullptr : &item) << "a used item is forgotten";
        // The item lives for one round of the loop, so the global must not keep pointing to it
        // after a refused case.
        PlayerUsingItem = nullptr;
    }
}

TEST_F(PlayerStateTest, ARangedPotionRollsWithinItsRange) {
    // The generator's state is kept and put back at the end, so the fixed seed, which makes the
    // rolls repeatable, does not leak into other tests.
    const unsigned seed = plat::RandState();
    win_srand(7);
    for (int i = 0; i < 50; ++i) {
        const int v = RollPotion(10, 20);
        EXPECT_GE(v, 10);
        // The upper bound is never rolled: 10 to 20 gives 10 to 19.
        EXPECT_LT(v, 20);
    }
    win_srand(seed);
}

TEST_F(PlayerStateTest, TheItemOnTheMouseIsNotUsed) {
    // The same code as the life potion above, with pieces left. The 1 after the -1 marks it as
    // held on the mouse, and that alone makes the use fail.
    sUSING_ITEM item{1, 0x04020100, 2, {5, 5}, {0, 0}, {0, 0}, -1, 1, 0};
    PlayerUsingItem = &item;
    SetVitals(10, 100, 0, 0, 0, 0);
    EXPECT_EQ(UsePotion(), 0);
    EXPECT_EQ(GetPlayerLife(), 10);
}

} // namespace
} // namespace interface_test
