// The character stat recomputation: the sample record of every class, the worn items' rules
// (positions, two-handed pairs, checksums, caps and rounding), the skills that end themselves,
// the quest reward bits, the health booster across a level-up, and the reports it sends.
#include "items_fixture.h"

#include "base/process_globals.h"
#include "interface/char_status.h"
#include "interface/progress_services.h"
#include "interface/quest_progress.h"
#include "items/item_use.h"
#include "items/premium_item_times.h"
#include "items/stat_bonus.h"
#include "skills/running_skills.h"
#include "skills/skill_links_fixture.h"
#include "skills/skill_services.h"
#include "skills/timed_boosts.h"
#include "support/stat_recalc_guard.h"
#include "units/player_skill_state.h"

#include <functional>

namespace items_test {
namespace {

// The first two are item codes for worn weapons and the other three are skill codes for rows of
// the running list. The upper 16 bits of an item code are its family, which is what a skill's
// weapon kinds are compared with.
constexpr uint32_t BOW = 0x01030100;
constexpr uint32_t JAVELIN = 0x01080100;
constexpr uint32_t WINDY = 0x06020001;
constexpr uint32_t MAXIMIZE = 0x01020002;
constexpr uint32_t LIFE_BOOSTER = 0x09010007;

// The recomputation reads and writes global state, so everything it depends on is either guarded
// by a member here or reset in SetUp. Members are built before SetUp runs, so the zeroing happens
// while the guards are already in place.
class StatsTest : public ItemsTest {
  protected:
    testing_support::StatRecalcGuard stats;
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    ScopedBytes<decltype(PlayerSkillList)> learned{PlayerSkillList};
    ScopedBytes<decltype(TimedBoosts)> boosts{TimedBoosts};
    ScopedBytes<sPLAYER_SKILL_STATE> skillState{PlayerSkillState};
    // The clock is fixed at 1000, which makes end times in the tests plain comparisons: 5000 is
    // still ahead and 0 is past.
    ScopedValue<DWORD> clock{GameClock, 1000};
    ScopedValue<int32_t> questFlags{QuestRewardFlags2, 0};
    ScopedBytes<decltype(PlayerClassTitle)> title{PlayerClassTitle};

    void SetUp() override {
        // The base fixture must prepare the player and the inventory first; the lines below then
        // change its record.
        ItemsTest::SetUp();
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        std::memset(TimedBoosts, 0, sizeof TimedBoosts);
        std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
        QuestRewardFlags = 0;
        BuffStateValues = {};
        // The booster terms remember the level and the share of an earlier pass. Left over from
        // another test, they would make a booster look already applied.
        StatBoosterTerms = {};
        player.weightLimit = 0;
        player.potionCapacity = 0;
    }
    // The sample record as a class: its table values first, then the pass.
    void Recalc(int classCode) {
        // The class code has to be set before ApplyClassTable, which picks the row by it, and the
        // pass comes last because it works from the values that row supplied. A test that changes
        // a class value afterwards calls RecalcCharacterStats directly, since another Recalc would
        // load the table again.
        player.classCode = classCode;
        InventoryWindow::ApplyClassTable();
        InventoryWindow::RecalcCharacterStats(0);
    }
    // A worn item of the code at a position, its block changed and signed again.
    static sITEM& Wear(int slot, uint32_t code, int pos, const std::function<void(sITEMINFO&)>& change = {}) {
        // Changed and signed where it lies: gcc 12 at -O2 dropped the second signing of a local
        // copy just before the copy went to the page, leaving the first checksum behind.
        sITEM& at = Put(slot, Make(code, 3000 + slot), 600, 450, pos);
        if (change) change(at.info);
        // The checksum covers info, so it must be taken after the change. A stale one makes the
        // pass treat the item as failing its check and take it off. Fields of the item outside
        // info, such as weaponKind, can still be set through the returned reference without
        // signing again.
        at.info.checksum = GetItemChecksum(&at.info, at.info.serial);
        return at;
    }
    // Resets the row before filling it, so the elapsed steps start at 0 and no parameter survives
    // from an earlier use. The reference lets a test add the few fields its skill needs, such as
    // nParam2, before the next pass.
    static SkillRecord& Running(int row, uint32_t code, int level) {
        SkillRecord& r = RunningSkillList[row];
        r = {};
        r.dwCode = code;
        r.nInUse = 1;
        r.nLevel = level;
        r.nDurationSec = 100;
        return r;
    }
};

// The rows run one after another on the same player, so each also shows that the pass overwrites
// what the previous class left. The class masks found here are the ones the specialisation tests
// use: 0x2 for class 1 and 0x4 for class 4.
TEST_F(StatsTest, TheSampleRecordOfEveryClass) {
    // Level 50, every stat 100, nothing worn and no skill: what differs by class.
    struct Case {
        int classCode;
        int32_t classMask;
        int manaKind;
        int attackMin, attackMax, lifeMax, manaMax;
    } cases[] = {
        {1, 0x2, 3, 8, 9, 415, 250},      {2, 0x1, 2, 7, 8, 380, 315},     {3, 0x8, 3, 7, 8, 385, 250},
        {4, 0x4, 3, 8, 9, 415, 250},      {5, 0x20000, 2, 7, 8, 385, 315}, {6, 0x10000, 2, 8, 9, 415, 315},
        {7, 0x80000, 1, 7, 8, 335, 455},  {8, 0x40000, 1, 7, 8, 335, 455}, {9, 0x5, 3, 8, 9, 415, 250},
        {10, 0x50000, 1, 7, 8, 335, 455}, {11, 0x6, 3, 8, 9, 415, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classCode);
        Recalc(c.classCode);
        EXPECT_EQ(player.classMask, c.classMask);
        EXPECT_EQ(player.classValues[1], c.manaKind);
        EXPECT_STRNE(PlayerClassTitle, "");
        EXPECT_EQ(player.attackMin, c.attackMin);
        EXPECT_EQ(player.attackMax, c.attackMax);
        EXPECT_EQ(player.lifeMax, c.lifeMax);
        EXPECT_EQ(player.manaMax, c.manaMax);
        // The same for every class.
        EXPECT_EQ(player.attackRating, 555);
        EXPECT_EQ(player.hitPercent, 89);
        EXPECT_EQ(player.defence, 145);
        EXPECT_EQ(player.absorb, 12);
        EXPECT_EQ(player.critical, 0);
        EXPECT_EQ(player.staminaMax, 535);
        EXPECT_EQ(player.weightLimit, 560);
        EXPECT_EQ(player.moveSpeed, 3);
        EXPECT_EQ(player.sight, 180);
        EXPECT_EQ(player.potionCapacity, 2);
        // The comparison is byte for byte over the whole record, so a pass that changes a field of
        // player after making the copy fails here.
        EXPECT_EQ(std::memcmp(&SavedPlayerInfo, &player, sizeof player), 0) << "the saved copy follows";
    }
}

// A character of the second rank from level 40 gets 15 more life unless the rank quest runs.
TEST_F(StatsTest, TheRankQuestWhileItRunsWithholdsTheRankLifeBonus) {
    ScopedBytes<decltype(LevelQuests)> quests{LevelQuests};
    // The array starts at quest LEVEL_QUEST_FIRST, so the quest number is turned into an index by
    // subtracting it.
    QuestStateRecord& rank = LevelQuests[13 - LEVEL_QUEST_FIRST];
    struct Case {
        int32_t id, state;
        int lifeMax;
    } cases[] = {
        {0, 0, 415 + 15},  // no rank quest
        {13, 0, 415 + 15}, // taken but not started
        {13, 1, 415},
        {13, 3, 415},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.state);
        // The record is emptied first so that only the id and the state of the row decide. The id
        // alone does not withhold the bonus; quest 13 in state 0 still gives 430.
        rank = {};
        rank.id = c.id;
        rank.state = c.state;
        player.classTier = 2;
        Recalc(1);
        EXPECT_EQ(player.lifeMax, c.lifeMax);
    }
}

// A code or kind without a table row must not be used as an index or produce a made-up maximum.
// The odd starting values 1234 and 567 show that the fields were left alone, not recomputed to
// something similar.
TEST_F(StatsTest, AClassOrManaKindOutsideTheTablesLeavesTheMaximum) {
    player.lifeMax = 1234;
    player.manaMax = 567;
    player.classMask = 0x77;
    player.classValues[1] = 9;
    std::snprintf(PlayerClassTitle, sizeof PlayerClassTitle, "old");
    Recalc(12);
    EXPECT_EQ(player.lifeMax, 1234);
    EXPECT_EQ(player.manaMax, 567);
    EXPECT_EQ(player.classMask, 0x77) << "no row of the class: nothing copied";
    EXPECT_STREQ(PlayerClassTitle, "");

    Recalc(1);
    // This is set after Recalc and followed by the bare pass, because Recalc would put the table's
    // mana kind back. The 250 is the result of the pass just before.
    player.classValues[1] = 4;
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(player.lifeMax, 415);
    EXPECT_EQ(player.manaMax, 250) << "a mana kind outside the table keeps the last value";
}

// The comparison values without any item are critical 0, defence 145, absorb 12 and rating 555.
// Class 1 has the mask 0x2, so a specClass of 0x2 counts and 0x4 does not.
TEST_F(StatsTest, WornItemsCountOncePerPositionWithTheirCapsAndRounding) {
    struct Case {
        const char* what;
        std::function<void()> wear;
        int critical, defence, absorb, rating;
    } cases[] = {
        {"critical of item and specialisation 60 gives 50",
         [] {
             Wear(0, RING, 5, [](sITEMINFO& i) {
                 i.critical = 40;
                 i.specClass = 0x2;
                 i.special.critical = 20;
             });
         },
         50, 145, 12, 555},
        {"an absorption of 2.37 adds 2.3",
         [] {
             Wear(0, RING, 5, [](sITEMINFO& i) {
                 i.absorb = 2.37f;
                 i.defence = 20;
             });
         },
         0, 165, 14, 555},
        {"five absorbing items give a count bonus of 2",
         [] {
             // Each of the five items adds 1.0 and the count bonus adds 2, so 12 becomes 19. A
             // sixth item raises only the sum, giving 20.
             for (int pos = 4; pos <= 8; ++pos)
                 Wear(pos, RING, pos, [](sITEMINFO& i) { i.absorb = 1.0f; });
         },
         0, 145, 19, 555},
        {"six absorbing items give no more than a count bonus of 2",
         [] {
             for (int pos = 4; pos <= 9; ++pos)
                 Wear(pos, RING, pos, [](sITEMINFO& i) { i.absorb = 1.0f; });
         },
         0, 145, 20, 555},
        {"of two items at one position the first in slot order counts",
         [] {
             // Slot 3 comes before slot 9, so 10 counts and 7 is ignored. A sum would give 17.
             Wear(3, RING, 5, [](sITEMINFO& i) { i.critical = 10; });
             Wear(9, RING, 5, [](sITEMINFO& i) { i.critical = 7; });
         },
         10, 145, 12, 555},
        {"a two-handed weapon counts once: the left-hand copy adds nothing",
         [] {
             Wear(0, CLAW, 1, [](sITEMINFO& i) { i.attackRating = 100; });
             // The left-hand copy has serial 0, checksum 0 and the two-handed mask. It carries a
             // rating of 100 on purpose: if it counted, the result would be 755 instead of 655.
             sITEM copy = Make(CLAW, 0);
             copy.info.attackRating = 100;
             copy.info.checksum = 0;
             copy.slotMask = SLOT_TWO_HANDED;
             Put(1, copy, 740, 450, 2);
         },
         0, 145, 12, 655},
        {"a specialisation of another class adds nothing",
         [] {
             Wear(0, RING, 5, [](sITEMINFO& i) {
                 i.specClass = 0x4;
                 i.special.critical = 20;
             });
         },
         0, 145, 12, 555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The guard lives for one row, and the items must be worn after it is made. Without it the
        // rings of one row would still be worn in the next.
        testing_support::InventoryGuard each;
        c.wear();
        Recalc(1);
        EXPECT_EQ(player.critical, c.critical);
        EXPECT_EQ(player.defence, c.defence);
        EXPECT_EQ(player.absorb, c.absorb);
        EXPECT_EQ(player.attackRating, c.rating);
    }
}

TEST_F(StatsTest, AWeaponFailingItsChecksumIsTakenOffWithItsCopy) {
    // The rating is signed at 100 and then raised to 300, so the stored checksum no longer
    // matches. The pass drops the weapon before its rating counts, which is why 555 is expected
    // and not 655 or 855.
    sITEM& weapon = Wear(0, CLAW, 1, [](sITEMINFO& i) { i.attackRating = 100; });
    weapon.info.attackRating = 300; // changed after it was signed
    sITEM copy = Make(CLAW, 0);
    copy.info.checksum = 0;
    copy.slotMask = SLOT_TWO_HANDED;
    Put(1, copy, 740, 450, 2);
    Recalc(1);
    EXPECT_EQ(player.attackRating, 555);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    // Removing only the weapon would leave a copy with no original, so the page entry and the
    // equipment slot of both hands have to be empty. Positions count from 1 and the slot table
    // from 0: position 1 is entry 0.
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 0);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0);
    EXPECT_EQ(EquipSlotTable[1].itemIndex, 0);
}

// Ending at once does not clear the row. The pass sets the elapsed steps to the full duration, 100
// seconds at 70 steps each, which is 7000. In the same pass the skill already gives no rating
// colour and no attack range.
TEST_F(StatsTest, WindyNeedsAJavelinOrEndsAtOnce) {
    struct Case {
        uint32_t weapon;
        int elapsed, colour, range;
    } cases[] = {
        {JAVELIN, 0, 7, 30},
        {BOW, 100 * 70, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        testing_support::InventoryGuard each;
        Wear(0, c.weapon, 1);
        Running(0, WINDY, 3);
        Recalc(5);
        EXPECT_EQ(RunningSkillList[0].nElapsedSteps, c.elapsed);
        EXPECT_EQ(StatBonusDisplay.colours[COLOUR_RATING], c.colour);
        EXPECT_EQ(player.attackRange, c.range);
    }
}

TEST_F(StatsTest, ThreeQuestRewardBitsRaiseTheStatsButNotEveryTerm) {
    Recalc(3);
    // A copy is needed because player is overwritten by the next pass.
    const smUNITINFO before = player;
    QuestRewardFlags = 0x2 | 0x200 | 0x400;
    // The flags are read by the pass itself, so the class table need not be applied again. Each
    // set bit counts one point, and three points move life from 385 to 392, stamina from 535 to
    // 545 and the weight limit from 560 to 570.
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(CountBonusFlags(), 3);
    EXPECT_EQ(player.attackRating, before.attackRating) << "the rating takes no quest reward bit";
    EXPECT_EQ(player.defence, 145) << "the agility term of the defence neither";
    EXPECT_EQ(player.lifeMax, 392) << "health 103; the class's agility term stays 100";
    EXPECT_EQ(player.manaMax, before.manaMax) << "mana kind 3 reads the base spirit";
    EXPECT_EQ(player.staminaMax, 545);
    EXPECT_EQ(player.weightLimit, 570);
}

// The quests whose rewards last: their completion bits add to the attack, the life and the mana.
TEST_F(StatsTest, TheQuestRewardBitsGiveTheirLastingBonuses) {
    Recalc(3);
    const smUNITINFO before = player;
    const int32_t attackBefore[2] = {StatBonusDisplay.attackBonus[0], StatBonusDisplay.attackBonus[1]};
    // The last row combines 0x1, 0x4 and 0x80, and the bonuses add up: 10 + 20 + 40 = 70.
    const struct {
        int32_t bit;
        int attack, life, mana;
    } cases[] = {
        {0x1, 10, 0, 0},   {0x4, 20, 0, 0},   {0x80, 40, 0, 0},
        {0x40, 0, 300, 0}, {0x20, 0, 0, 300}, {0x85, 70, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        // The flags are replaced, not added to. The row after a life or mana bonus therefore also
        // checks that the 300 is gone again, so a bonus cannot pile up from pass to pass.
        QuestRewardFlags = c.bit;
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_EQ(StatBonusDisplay.attackBonus[0], attackBefore[0] + c.attack);
        EXPECT_EQ(StatBonusDisplay.attackBonus[1], attackBefore[1] + c.attack);
        EXPECT_EQ(player.lifeMax, before.lifeMax + c.life);
        EXPECT_EQ(player.manaMax, before.manaMax + c.mana);
    }
}

// The booster adds 15 % of the maximum, and the maximum it finds already holds its own earlier
// share. At level 50 that is 415 x 15 / 100 = 62. If the old share were not taken out on the
// level-up, the base would be 477 and the share 71.
TEST_F(StatsTest, ALevelUpUnderTheHealthBoosterTakesTheBoosterOutFirst) {
    Recalc(1);
    ASSERT_EQ(player.lifeMax, 415);
    TimedBoosts[BOOST_LIFE].amount = 1;
    Running(0, LIFE_BOOSTER, 1);
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(player.lifeMax, 415 + 62);
    // A repeated pass at the same level must not add a share on top of the share.
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(player.lifeMax, 415 + 62) << "the same level gives the same share";
    player.level = 51;
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(player.lifeMax, 417 + 62) << "15 % of 415, not of 477";
    EXPECT_EQ(StatBoosterTerms.life.level, 51);
    // The booster's row is still in the running list at this point; an amount of 0 is enough to
    // end its effect. The result is the plain maximum of level 51, so no part of the old share
    // stays behind.
    TimedBoosts[BOOST_LIFE].amount = 0;
    InventoryWindow::RecalcCharacterStats(0);
    EXPECT_EQ(player.lifeMax, 417) << "an ended booster adds nothing";
}

// The Mute pet gives the character the pet word 2: while it runs, and only with that word, the
// attack bonuses rise by a tenth.
TEST_F(StatsTest, TheAttackPetRaisesTheAttackBonusesByATenthWhileItRuns) {
    // The pet needs two separate values: its running time in the premium state and the word on the
    // player. The rows switch off one at a time, and either one missing leaves the 60 of God Bless
    // unchanged.
    ScopedBytes<sPREMIUM_STATE> premium{PremiumState};
    ScopedValue<int16_t> petWord{player.premiumAttack, 0};
    struct Case {
        int32_t petRuns; // the pet kind's value
        int16_t word;
        int bonus;
    } cases[] = {
        {30, 2, 66}, // God Bless 10 gives 60, and a tenth more
        {30, 1, 60}, // the other pets' word
        {0, 2, 60},  // the pet has ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.petRuns << " " << c.word);
        std::memset(static_cast<void*>(&PremiumState), 0, sizeof PremiumState);
        PremiumState.values[11][0] = c.petRuns;
        player.premiumAttack = c.word;
        Running(0, 0x05080003, 10);
        Recalc(1);
        EXPECT_EQ(StatBonusDisplay.attackBonus[0], c.bonus);
        EXPECT_EQ(StatBonusDisplay.attackBonus[1], c.bonus);
    }
}

// The mana booster and a crown running together each add their share of the maximum mana: the
// crown's share is kept apart from the booster's, so that the second of the two rows is not left
// at nothing by the first one's mark.
TEST_F(StatsTest, TheManaBoosterAndACrownEachAddTheirShare) {
    Recalc(7);
    const int mana = player.manaMax;
    // A share of 0 would make the sum below hold without any booster working, so the test stops
    // here in that case. With 455 mana the share is 68.
    ASSERT_GT(mana * 15 / 100, 0);
    struct Case {
        const char* what;
        bool boosterFirst;
    } cases[] = {{"the booster's row first", true}, {"the crown's row first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marks of the row before must be forgotten, or a share could be taken as already
        // added.
        StatBoosterTerms = {};
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        TimedBoosts[BOOST_MANA].amount = 1;
        Running(c.boosterFirst ? 0 : 1, 0x09010008, 1);
        Running(c.boosterFirst ? 1 : 0, 0x0F010001, 1);
        // The previous row left the maximum raised by both shares. Starting again from the plain
        // value keeps the shares equal in both orders: 455 + 2 x 68 = 591.
        player.manaMax = static_cast<int16_t>(mana);
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_EQ(player.manaMax, mana + 2 * (mana * 15 / 100));
    }
}

// The orb's term works on the attack of the pass before, so each row first makes a pass without
// the orb and checks the 8 and 9 the sums rely on. Divisions drop the fraction at every step: 17 /
// 2 is 8, 8 x 15 / 100 is 1, and the bonus for level 11 is 121.
TEST_F(StatsTest, AForceOrbAddsByItsFamilyAndLevel) {
    // The sample fighter without a weapon: attack 8..9 after the pass.
    struct Case {
        int series, level, bonus;
    } cases[] = {
        {1, 3, 7},    // the fixed addition alone below level 7
        {2, 7, 40},   // 40 + ((9 - 8) / 2 + 8) / 10
        {1, 11, 121}, // 120 + (9 + 8) / 2 x 15 / 100
        {2, 12, 141}, // 140 + (9 + 8) / 2 x 20 / 100
        {3, 7, 0},    // the magic force: ((9 - 8) / 2 + 8) / 15, no fixed addition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series * 100 + c.level);
        Recalc(1);
        ASSERT_EQ(player.attackMin, 8);
        ASSERT_EQ(player.attackMax, 9);
        // The family marker as the orb's use stores it.
        Running(0, 0x09010001, c.level).nParam2 = ForceOrbFamilyMarker(c.series);
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_EQ(StatBonusDisplay.attackBonus[0], c.bonus);
        EXPECT_EQ(StatBonusDisplay.attackBonus[1], c.bonus);
        // The orb is removed here so that the next row's first pass runs without it.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    }
}

// Two conditions must hold together for the colour 5: an end time beyond the clock of 1000 and the
// appearance 4097. The other rows each lack one and get 0. Colour 2 is expected in none of them,
// although the skill is running and its bonus of 24 is counted.
TEST_F(StatsTest, TheAttackColourFollowsTheMarksNotTheFirstPass) {
    // Berserker paints the attack colour 2 in the first pass; the marks decide it afterwards.
    struct Case {
        int32_t stateEnd, appearance;
        int colour;
    } cases[] = {
        {0, 4097, 0},
        {5000, 4097, 5},
        {5000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateEnd + c.appearance);
        Running(0, 0x02080002, 2);
        player.stateEndTime = c.stateEnd;
        player.appearanceMode = c.appearance;
        Recalc(1);
        EXPECT_EQ(StatBonusDisplay.colours[COLOUR_ATTACK], c.colour);
        EXPECT_EQ(StatBonusDisplay.attackBonus[0], 24) << "the bonus stays";
    }
}

// Class 1 keeps the skill with empty hands, so the weapon is demanded of class 2 only. Here the
// row loses its code when the skill ends, unlike Windy, whose row stays with its time used up.
TEST_F(StatsTest, PowerEnhancementEndsForAMechanicianWithoutAFittingWeapon) {
    struct Case {
        int classCode;
        uint32_t weapon; // 0 none
        bool runs;
    } cases[] = {
        {1, 0, true},
        {2, 0, false},
        {2, BOW, true},
        {2, JAVELIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classCode * 1000 + (c.weapon >> 16));
        testing_support::InventoryGuard each;
        if (c.weapon) Wear(0, c.weapon, 1);
        Running(0, 0x01100004, 5);
        Recalc(c.classCode);
        EXPECT_EQ(RunningSkillList[0].dwCode == 0x01100004, c.runs);
    }
}

// Each skill term by itself, as the sample fighter (level 50, every stat 100) gets it at level 4:
// what it adds to the value it changes, against the same pass without it. The weapon terms wear a
// bow (attack 100..200, rating 100) whose family the skill's first weapon kind names.
TEST_F(StatsTest, EachSkillTermAddsItsLevelsValue) {
    // The table names a value by enumerator so that one row can describe any result, whether it
    // sits in the display record or in the player. A new enumerator needs its own case in the
    // reader below; without one it would read as 0 and a row expecting no change would pass
    // unnoticed.
    enum Field {
        BONUS_LOW,
        BONUS_HIGH,
        ABSORB_BONUS,
        BLOCK_BONUS,
        UNDEAD_ABSORB,
        JAVELIN_LOW,
        JAVELIN_HIGH,
        RATING,
        DEFENCE,
        LIFE,
        MANA,
        STAMINA,
        LIFE_REGEN,
        MANA_REGEN,
        SPEED,
        CRITICAL,
        BLOCK,
        ATTACK_LOW,
        ATTACK_HIGH,
        RESIST_ORGANIC,
        RESIST_FIRE,
        RESIST_FROST,
        RESIST_POISON,
        RESIST_NATURE,
        ATTACK_SPEED,
    };
    // Everything is returned as double because the regeneration terms are fractions, such as 1.8,
    // while most other fields are whole numbers.
    const auto read = [this](Field f) -> double {
        const sSTAT_BONUS_DISPLAY& d = StatBonusDisplay;
        switch (f) {
        case BONUS_LOW:
            return d.attackBonus[0];
        case BONUS_HIGH:
            return d.attackBonus[1];
        case ABSORB_BONUS:
            return d.absorbBonus;
        case BLOCK_BONUS:
            return d.blockBonus;
        case UNDEAD_ABSORB:
            return d.undeadAbsorb;
        case JAVELIN_LOW:
            return d.fireJavelin[0];
        case JAVELIN_HIGH:
            return d.fireJavelin[1];
        case RATING:
            return player.attackRating;
        case DEFENCE:
            return player.defence;
        case LIFE:
            return player.lifeMax;
        case MANA:
            return player.manaMax;
        case STAMINA:
            return player.staminaMax;
        case LIFE_REGEN:
            return player.lifeRegen;
        case MANA_REGEN:
            return player.manaRegen;
        case SPEED:
            return player.moveSpeed;
        case CRITICAL:
            return player.critical;
        case BLOCK:
            return player.block;
        case ATTACK_LOW:
            return player.attackMin;
        case ATTACK_HIGH:
            return player.attackMax;
        case RESIST_ORGANIC:
            // The resistances are not in the enumeration's order: nature is index 1 and poison is
            // index 5.
            return player.resist[0];
        case RESIST_NATURE:
            return player.resist[1];
        case RESIST_FIRE:
            return player.resist[2];
        case RESIST_FROST:
            return player.resist[3];
        case RESIST_POISON:
            return player.resist[5];
        case ATTACK_SPEED:
            return player.attackSpeed;
        }
        return 0;
    };
    // Added values that depend on a result are written as the calculation itself, so the dropped
    // fraction is the same as in the pass: 25 x 145 / 100 is 36. A row expecting 0 checks that a
    // skill stays out of a field, as Zenith does with nature, or does not work with the worn
    // weapon.
    struct Case {
        const char* what;
        uint32_t code;
        bool learned, bow;
        int flag, stored, received; // the row's active flag, stored effect value, received value
        Field field;
        double added;
    } cases[] = {
        // Running, first pass.
        {"Extreme Shield", 0x01010001, false, false, 1, 7, 0, BLOCK_BONUS, 7},
        {"Physical Absorption", 0x01010003, false, false, 1, 9, 0, ABSORB_BONUS, 9},
        {"Completion", 0x01080002, false, false, 1, 0, 0, ABSORB_BONUS, 11},
        {"Berserker attack", 0x02080002, false, false, 1, 0, 0, BONUS_LOW, 32},
        {"Berserker absorption", 0x02080002, false, false, 1, 0, 0, ABSORB_BONUS, -8},
        {"Bloody Berserker attack", 0x02100004, false, false, 1, 0, 0, BONUS_HIGH, 200},
        {"Bloody Berserker absorption", 0x02100004, false, false, 1, 0, 0, ABSORB_BONUS, -11},
        {"Golden Falcon", 0x04040002, false, false, 1, 0, 0, LIFE_REGEN, 1.8},
        {"Force of Natural attack", 0x04080004, false, false, 1, 0, 0, BONUS_LOW, 50},
        {"Force of Natural rating", 0x04080004, false, false, 1, 0, 0, RATING, 50},
        {"Force of Natural at reduced strength", 0x04080004, false, false, 2, 0, 0, BONUS_HIGH, 25},
        {"Divine Shield", 0x05040002, false, false, 1, 0, 0, BLOCK_BONUS, 3},
        {"God Bless attack", 0x05080003, false, false, 1, 0, 0, BONUS_HIGH, 24},
        {"Triumph of Valhalla", 0x06040002, false, false, 1, 0, 40, BONUS_HIGH, 30},
        {"Talaria", 0x06100001, false, false, 1, 0, 0, SPEED, 2},
        {"Blessing Krishna defence", 0x07100004, false, false, 1, 0, 0, DEFENCE, 25 * 145 / 100},
        {"Blessing Krishna absorption", 0x07100004, false, false, 1, 0, 0, ABSORB_BONUS, 5},
        {"Spirit elemental", 0x08040003, false, false, 1, 0, 0, MANA_REGEN, 0.8},
        {"Rain Maker", 0x50040001, false, false, 1, 0, 0, ABSORB_BONUS, 8},
        {"Absorption of Glory", 0x09010004, false, false, 1, 0, 0, ABSORB_BONUS, 10},
        {"Atanasia", 0x09020001, false, false, 1, 0, 0, BONUS_HIGH, -(9 / 2)},
        {"Advent Migal", 0x50020004, false, false, 1, 0, 0, BONUS_LOW, 39},
        {"Zenith organic", 0x08010003, false, false, 1, 0, 0, RESIST_ORGANIC, 5},
        {"Zenith poison", 0x08010003, false, false, 1, 0, 0, RESIST_POISON, 5},
        {"Zenith leaves nature", 0x08010003, false, false, 1, 0, 0, RESIST_NATURE, 0},
        // Running, last pass.
        {"God Bless rating", 0x05080003, false, false, 1, 0, 0, RATING, 90},
        {"Holy Body", 0x05010002, false, false, 1, 0, 0, UNDEAD_ABSORB, 19 * 12 / 100},
        {"Scout Hawk", 0x04010001, false, false, 1, 0, 0, RATING, 40 * 555 / 100},
        {"Drastic Spirit defence", 0x05020004, false, false, 1, 0, 0, DEFENCE, 15 * 145 / 100},
        {"Drastic Spirit absorption", 0x05020004, false, false, 1, 0, 0, ABSORB_BONUS, 5},
        {"Regeneration Field mana", 0x07080002, false, false, 1, 0, 0, MANA_REGEN, 4.0},
        {"Regeneration Field life", 0x07080002, false, false, 1, 0, 0, LIFE_REGEN, 4.8},
        {"Power Siege", 0x09010005, false, false, 1, 0, 0, BONUS_HIGH, 9 * 15 / 100},
        {"Instant Bulkup", 0x20040001, false, false, 1, 0, 0, LIFE, 40},
        {"Creed mana", 0x50100001, false, false, 1, 0, 0, MANA, 250 * 16 / 100},
        {"Creed stamina", 0x50100001, false, false, 1, 0, 0, STAMINA, 535 * 16 / 100},
        // Learned: attributes and the second pass.
        {"Poison Attribute", 0x01010004, true, false, 1, 0, 0, RESIST_POISON, 30},
        {"Fire Attribute", 0x02010002, true, false, 1, 0, 0, RESIST_FIRE, 30},
        {"Ice Attribute", 0x03010002, true, false, 1, 0, 0, RESIST_FROST, 26},
        {"Mental Mastery", 0x08020001, true, false, 1, 0, 0, MANA, 250 * 14 / 100},
        {"Fire Javelin low", 0x06020004, true, false, 1, 0, 0, JAVELIN_LOW, 35},
        {"Fire Javelin high", 0x06020004, true, false, 1, 0, 0, JAVELIN_HIGH, 45},
        {"Boost Health", 0x02080004, true, false, 1, 0, 0, LIFE, 60},
        {"Physical Training", 0x05010003, true, false, 1, 0, 0, STAMINA, 535 * 14 / 100},
        {"Meditation", 0x07020001, true, false, 1, 0, 0, MANA_REGEN, 1.8},
        {"Inner Peace", 0x50010004, true, false, 1, 0, 0, MANA, 250 * 13 / 100},
        {"Stamina Mastery", 0x20020004, true, false, 1, 0, 0, STAMINA, 535 * 12 / 100},
        {"Defense Mastery", 0x20100001, true, false, 1, 0, 0, DEFENCE, 145 * 35 / 100},
        {"High Regeneration", 0x50100004, true, false, 1, 0, 0, LIFE, 415 * 14 / 100},
        // Running, on the bow (speed 100): the speed terms, the first weapon kind, the weapon's own high.
        {"Hyper Sonic", 0x01100002, false, true, 1, 0, 0, ATTACK_SPEED, 11},
        {"Swift Axe", 0x02040003, false, true, 1, 0, 0, ATTACK_SPEED, 8},
        {"Inpes", 0x10040003, false, true, 1, 0, 0, ATTACK_SPEED, 8},
        {"Advent Midranda", 0x50080003, false, true, 1, 0, 0, ATTACK_SPEED, 11},
        {"Automation wants a javelin or a wand", 0x01020003, false, true, 1, 9, 0, ATTACK_SPEED, 0},
        {"Maximize", 0x01020002, false, true, 1, 20, 0, BONUS_HIGH, 20 * 200 / 100},
        {"Concentration", 0x02040001, false, true, 1, 0, 0, RATING, 128},
        {"Steelers defence", 0x20080002, false, true, 1, 0, 0, DEFENCE, 23 * 145 / 100},
        {"Steelers absorption", 0x20080002, false, true, 1, 0, 0, ABSORB_BONUS, 11},
        // Learned weapon masteries on the bow.
        {"Critical Mastery", 0x03040003, true, true, 1, 0, 0, CRITICAL, 13},
        {"Weapon DEF Mastery without a shield", 0x03020003, true, true, 1, 0, 0, BLOCK, 8},
        {"Melee Mastery low", 0x02010001, true, true, 1, 0, 0, ATTACK_LOW, 18},
        {"Melee Mastery high", 0x02010001, true, true, 1, 0, 0, ATTACK_HIGH, 36},
        {"Sword Mastery", 0x05040001, true, true, 1, 0, 0, ATTACK_HIGH, 40},
        {"Shooting Mastery", 0x04010002, true, true, 1, 0, 0, ATTACK_LOW, 28},
        {"Dion's Eye", 0x04020001, true, true, 1, 0, 0, RATING, 40},
        {"Attack Mastery", 0x10020004, true, true, 1, 0, 0, RATING, 26},
        {"Stamina Mastery's rating", 0x20020004, true, true, 1, 0, 0, RATING, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::InventoryGuard each;
        // Both lists are cleared because a row may use either. A skill left from the row before
        // would be part of the starting value and could change the result of a percentage term.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        if (c.bow) {
            Wear(0, BOW, 1, [](sITEMINFO& info) {
                info.attackMin = 100;
                info.attackMax = 200;
                info.attackRating = 100;
                info.attackSpeed = 100;
                // A defence of 0 keeps the bow out of the defence total. The percentage terms then
                // still work from 145, as they do for the rows without a weapon.
                info.defence = 0;
            }).weaponKind = 1;
        }
        // Two passes are made because some terms read the result of the pass before. The first
        // removes what the previous row left in the player, and the second works from a settled
        // record, so the starting value is the one a further pass without the skill would give.
        Recalc(1);
        Recalc(1);
        const double before = read(c.field);
        // A learned skill and a running one are read from different lists, so the flag decides
        // where the row goes. It is filled only after the starting value has been read.
        SkillRecord& row = c.learned ? PlayerSkillList[1] : RunningSkillList[0];
        row = {};
        row.dwCode = c.code;
        // The active flag also carries strength: Force of Natural gives 50 at 1 and only 25 at 2.
        row.nInUse = c.flag;
        row.nLevel = 4;
        row.nDurationSec = 100;
        row.nEffectValue = c.stored;
        row.nParam2 = c.received;
        // The mask leaves just the bow's family, which lets the weapon terms of any skill accept
        // the bow without a table of real weapon kinds. Rows without a bow have no weapon for it
        // to match.
        row.Def.dwWeaponKinds[0] = BOW & 0xFFFF0000u;
        // Only the pass runs here, not the class table, so the skill row is the single difference
        // between the two readings.
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_NEAR(read(c.field) - before, c.added, 1e-4);
    }
}

// The running terms that need a worn item, a learned skill or a value the buff brought, each at
// level 4 on the sample fighter: what it adds against the same pass without it, reckoned from what
// the pass without it gave where the term reads a result.
TEST_F(StatsTest, EachWornOrReceivedSkillTermAddsItsLevelsValue) {
    // Holds the player's attack and rating from the pass without the skill, not the bonuses of the
    // display. Terms that take a percentage of an earlier result are computed from these.
    struct Before {
        double low, high, rating;
    };
    using Read = std::function<double()>;
    const Read bonusLow = [] { return StatBonusDisplay.attackBonus[0]; };
    const Read bonusHigh = [] { return StatBonusDisplay.attackBonus[1]; };
    const Read absorbBonus = [] { return StatBonusDisplay.absorbBonus; };
    const Read defence = [this] { return player.defence; };
    const Read rating = [this] { return player.attackRating; };
    // Wraps a plain number as a function that ignores the earlier values, so fixed and percentage
    // terms fit the same column.
    const auto fixed = [](double v) { return [v](const Before&) { return v; }; };
    // Returns a function to be run later, inside the row's own guard; wearing the armour while the
    // table is built would put every row's item on at once. The class mask is captured by value
    // because the parameter is gone by then. The special defence is 0, so a matching class adds
    // nothing beyond the 150.
    const auto armour = [](int32_t specClass) {
        return [specClass] {
            Wear(1, ARMOUR, 3, [specClass](sITEMINFO& info) {
                info.defence = 150;
                info.specClass = specClass;
                info.special.defence = 0;
            });
        };
    };
    const auto weapon = [](uint32_t code) {
        return [code] {
            Wear(0, code, 1, [](sITEMINFO& info) {
                info.attackMin = 100;
                info.attackMax = 200;
                info.attackRating = 100;
                info.attackSpeed = 100;
            });
        };
    };
    // Writes into the learned list, so it must run after that list has been cleared. The skill is
    // present in the starting value too, and its own absorption cancels out: only what Metal Armor
    // adds through it is measured, (4 + 7) x 1.2 x 0.5 = 6.6, cut to 6.
    const auto learnAbsorption = [] {
        SkillRecord& r = PlayerSkillList[1];
        r = {};
        r.dwCode = 0x01010003; // Physical Absorption
        r.nInUse = 1;
        r.nLevel = 4;
    };
    struct Case {
        const char* what;
        uint32_t code;
        std::function<void()> setup;
        // Halving comes from different fields. Hell of Valhalla divides by the active flag, so 2
        // turns 30 into 15, while Triumph of Valhalla and Power Enhancement look at the parameter
        // flag. Hell of Valhalla also needs a non-zero param, or it adds nothing.
        int flag, param, paramFlag, received; // the row's
        Read read;
        std::function<double(const Before&)> added;
    } cases[] = {
        // Metal Armor (T 20 at level 4) on a body armour of the fighter's class (mask 0x2).
        {"Metal Armor's defence", 0x01040001, armour(0x2), 1, 0, 0, 0, defence, fixed(20 * 150 / 100)},
        {"Metal Armor's absorption with Physical Absorption learned", 0x01040001,
         [&] {
             armour(0x2)();
             learnAbsorption();
         },
         1, 0, 0, 0, absorbBonus, fixed(static_cast<int>((4 + 7) * 1.2 * 0.5))},
        {"Metal Armor without Physical Absorption", 0x01040001, armour(0x2), 1, 0, 0, 0, absorbBonus,
         fixed(0)},
        {"Metal Armor on another class's armour", 0x01040001,
         [&] {
             armour(0x1)();
             learnAbsorption();
         },
         1, 0, 0, 0, absorbBonus, fixed(0)},
        {"Spark Shield with a shield", 0x01040004, [] { Wear(2, SHIELD, 2); }, 1, 0, 0, 0, defence,
         fixed(32)},
        {"Spark Shield without a shield", 0x01040004, [] {}, 1, 0, 0, 0, defence, fixed(0)},
        {"Hell of Valhalla", 0x06080001, [] {}, 1, 4, 0, 40, bonusHigh, fixed((20 + 40 / 4) / 1)},
        {"Hell of Valhalla at the flag 2", 0x06080001, [] {}, 2, 4, 0, 40, bonusHigh,
         fixed((20 + 40 / 4) / 2)},
        {"Hell of Valhalla without a level index", 0x06080001, [] {}, 1, 0, 0, 40, bonusHigh, fixed(0)},
        {"Triumph of Valhalla halved", 0x06040002, [] {}, 1, 0, 1, 40, bonusHigh, fixed((40 / 4 + 20) / 2)},
        {"Frost Javelin low", 0x06080003, weapon(JAVELIN), 1, 0, 0, 0, bonusLow, fixed(46)},
        {"Frost Javelin high", 0x06080003, weapon(JAVELIN), 1, 0, 0, 0, bonusHigh, fixed(62)},
        {"Frost Javelin on a bow", 0x06080003, weapon(BOW), 1, 0, 0, 0, bonusHigh, fixed(0)},
        // Amplified (T 60, U 45, W -11 at level 4) on a spear.
        {"Amplified attack low", 0x03100003, weapon(0x01050100), 1, 0, 0, 0, bonusLow,
         [](const Before& b) { return static_cast<int>(b.low) * 60 / 100; }},
        {"Amplified attack high", 0x03100003, weapon(0x01050100), 1, 0, 0, 0, bonusHigh,
         [](const Before& b) { return static_cast<int>(b.high) * 60 / 100; }},
        {"Amplified rating", 0x03100003, weapon(0x01050100), 1, 0, 0, 0, rating,
         [](const Before& b) { return 45 * static_cast<int>(b.rating) / 100; }},
        {"Amplified absorption", 0x03100003, weapon(0x01050100), 1, 0, 0, 0, absorbBonus, fixed(-11)},
        {"Amplified on a bow", 0x03100003, weapon(BOW), 1, 0, 0, 0, absorbBonus, fixed(0)},
        // Power Enhancement (T 16 at level 4) reads the previous pass's attack.
        {"Power Enhancement low", 0x01100004, weapon(BOW), 1, 0, 0, 0, bonusLow,
         [](const Before& b) { return static_cast<int>(b.low) * 16 / 100; }},
        {"Power Enhancement high", 0x01100004, weapon(BOW), 1, 0, 0, 0, bonusHigh,
         [](const Before& b) { return static_cast<int>(b.high) * 16 / 100; }},
        {"Power Enhancement at reduced strength", 0x01100004, weapon(BOW), 1, 0, 1, 0, bonusHigh,
         [](const Before& b) { return (16 / 2) * static_cast<int>(b.high) / 100; }},
        {"Power Enhancement at reduced strength leaves low", 0x01100004, weapon(BOW), 1, 0, 1, 0, bonusLow,
         fixed(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::InventoryGuard each;
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        // The setup has to come after both lists are cleared and before the two passes, so that
        // worn items and learned skills are already part of the starting value.
        c.setup();
        Recalc(1);
        Recalc(1);
        const double before = c.read();
        const Before was = {static_cast<double>(player.attackMin), static_cast<double>(player.attackMax),
                            static_cast<double>(player.attackRating)};
        // Running sets the active flag to 1, so the row's own flag must be written afterwards.
        SkillRecord& row = Running(0, c.code, 4);
        row.nInUse = c.flag;
        row.nParam = c.param;
        row.nParamFlag = c.paramFlag;
        row.nParam2 = c.received;
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_NEAR(c.read() - before, c.added(was), 1e-4);
    }
}

// The attack power with a weapon (attack 100..200) by its kind and the class's three selectors, for
// the sample fighter (strength, agility, talent and spirit 100): a later line replaces an earlier one.
TEST_F(StatsTest, TheWeaponsAttackFollowsItsKindAndTheClassSelectors) {
    struct Case {
        int weaponKind, strengthKind, agilityKind, spiritKind;
        int low, high;
    } cases[] = {
        {1, 1, 0, 0, 201, 362}, // (100 + 130) x 100 / 130 and x 200 / 130, (100 + 100) / 40
        {1, 2, 0, 0, 190, 341}, // divisor 150, (100 + 100) / 45
        {1, 3, 0, 0, 176, 313}, // divisor 190, (100 + 100) / 50
        {2, 1, 1, 0, 201, 362}, // agility: divisor 130, (strength + talent) / 40
        {2, 1, 2, 0, 176, 313}, // divisor 190, / 50
        {3, 1, 0, 1, 189, 340}, // spirit after strength: divisor 150, talent / 30
        {3, 1, 0, 2, 181, 324}, // divisor 170
        {3, 1, 0, 0, 201, 362}, // no spirit line: the strength line stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.weaponKind << " " << c.strengthKind << c.agilityKind << c.spiritKind);
        testing_support::InventoryGuard each;
        Wear(0, BOW, 1, [](sITEMINFO& info) {
            info.attackMin = 100;
            info.attackMax = 200;
        }).weaponKind = c.weaponKind;
        player.classCode = 1;
        // The steps of Recalc are written out here because the selectors have to be set between
        // the class table and the pass. Applying the table after them could replace them with the
        // class's own.
        InventoryWindow::ApplyClassTable();
        InventoryWindow::strengthKind = c.strengthKind;
        InventoryWindow::agilityKind = c.agilityKind;
        InventoryWindow::spiritKind = c.spiritKind;
        InventoryWindow::RecalcCharacterStats(0);
        EXPECT_EQ(player.attackMin, c.low);
        EXPECT_EQ(player.attackMax, c.high);
    }
}

// The reports go to the server on the area link: one each time a term is evaluated.
class StatReportsTest : public skills_test::SkillLinksTest {
  protected:
    testing_support::InventoryGuard inventory;
    testing_support::StatRecalcGuard stats;
};

// A report belongs to the evaluation of the term and not to the start of the skill, so two passes
// over an unchanged row give two messages. Sending only on a change would break this.
TEST_F(StatReportsTest, EachTermReportsEveryRecomputation) {
    // The running list holds Maximize once, as its use adds it.
    RunningSkillList[0] = {};
    RunningSkillList[0].dwCode = MAXIMIZE;
    RunningSkillList[0].nInUse = 1;
    RunningSkillList[0].nLevel = 4;
    // The count is compared with this starting value, so messages of the same kind that arrived
    // earlier do not matter.
    const int before = PeerCount(MSG_SKILL_CAST);
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcCharacterStats(0);
    // The messages must have reached the peer before they are counted, otherwise the number below
    // would depend on timing.
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_SKILL_CAST), before + 2);
    const net_test::PeerMessage cast = LastTaken(MSG_SKILL_CAST);
    // The word packs two bytes: 0x2B in the low one and the level 4 in the high one, 0x042B
    // together.
    EXPECT_EQ(cast.Word(12), 0x2B | 4 << 8) << "the level goes where the code would";
}

} // namespace
} // namespace items_test
