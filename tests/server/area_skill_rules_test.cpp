// The area evaluation of a player's skills: which skills a character may use at all, the stealth
// an attack ends, the target limits, and the records each row fills with the rolls at either end.
#include "server/skill_evaluation_fixture.h"

#include "protocol/attack_messages.h"
#include "world/monster_rules.h"

#include <functional>

namespace area_skill_rules_test {

using namespace skill_evaluation_test;
using skill_eval::ValuesOf;

// The area message's words the evaluation reads.
struct AreaMessage {
    int skill;
    int aMin = 100, aMax = 150;
    int mMin = 0, mMax = 0;
    int critical = 10, stat = 0;
    int count = 0;
};

class AreaSkillTest : public SkillEvaluationTest {
  protected:
    // mainDamage: what the handler put in the main target's record before the evaluation.
    int Evaluate(const AreaMessage& am, smUNIT* mainTarget = nullptr, int mainDamage = 0) {
        // The message as the client builds it.
        sAREA_ATTACK m = MakeAreaAttack();
        m.attackMin = static_cast<int16_t>(am.aMin);
        m.attackMax = static_cast<int16_t>(am.aMax);
        m.valueA = static_cast<int16_t>(am.mMin);
        m.valueB = static_cast<int16_t>(am.mMax);
        m.critical = static_cast<int16_t>(am.critical);
        m.classStat = static_cast<int16_t>(am.stat);
        m.attackCode = am.skill;
        std::memcpy(message, &m, sizeof m);
        target = TargetAttackRecord{};
        target.damage = mainDamage;
        area = AreaAttackRecord{};
        area.radius = 200;
        area.count = am.count;
        for (int i = 0; i < am.count && i < AREA_ATTACK_TARGETS; ++i)
            area.targets[i] = 7000 + i;
        return EvaluateAreaSkill(player, mainTarget, &target, &area, message);
    }

    uint8_t message[AREA_ATTACK_MAX_SIZE] = {};
    TargetAttackRecord target{};
    AreaAttackRecord area{};
};

int Skill(int number, int level, int weaponKind = 0) {
    return number | (level << 8) | (weaponKind << 12);
}

TEST_F(AreaSkillTest, LevelBitsOutsideOneToTenAreRefused) {
    Be(1);
    Learn(44);
    for (int level : {0, 11, 12, 13, 14, 15})
        EXPECT_EQ(Evaluate({Skill(44, level)}), 0) << level;
    for (int level : {1, 10})
        EXPECT_EQ(Evaluate({Skill(44, level)}), 1) << level;
}

TEST_F(AreaSkillTest, CharacterLevelByTheNumbersStep) {
    struct Case {
        int classCode, number, level, learned, expected;
    } cases[] = {
        // A mended rule: a skill's tier (the number's high bits) picks its band where that asks
        // less than the low bits' band (10 to 13 in every skill's number: 39 or 59 of every skill).
        {2, 27, 8, 10, 0},  {2, 27, 9, 10, 1},  {1, 29, 9, 10, 1},  // the first tier needs 9
        {2, 42, 18, 10, 0}, {2, 42, 19, 10, 1}, {1, 45, 18, 10, 0}, // the second 19
        {1, 45, 19, 10, 1}, {1, 44, 30, 10, 1},                     // (low bits 13 asked 59)
        {2, 58, 38, 10, 0}, {2, 58, 39, 10, 1},                     // the third 39
        {1, 76, 38, 10, 0}, {1, 76, 39, 10, 1},                     // later tiers: the low bits' 39
        {1, 77, 58, 10, 0}, {1, 77, 59, 10, 1},                     // or 59
        {4, 58, 1, 10, 1},                                          // classes 4 and 7 pass the level rule
        {7, 90, 1, 10, 1},  {5, 26, 1, 10, 1},                      // so do numbers 26 and 43
        {4, 43, 1, 10, 1},  {1, 44, 80, 0, 0},                      // but only a learned skill
        {4, 58, 80, 0, 0},
    };
    for (const Case& c : cases) {
        Be(c.classCode, c.level);
        if (c.learned) Learn(c.number, c.learned);
        EXPECT_EQ(HasSkillLevelFor(player, c.number), c.expected)
            << c.classCode << "/" << c.number << " at " << c.level;
    }
    Be(3, 1);
    EXPECT_EQ(HasSkillLevelFor(player, 192), 1);
    EXPECT_EQ(HasSkillLevelFor(player, 193), 1);
    EXPECT_EQ(HasSkillLevelFor(nullptr, 44), 0);
}

// A second-tier skill (number 42, low bits 10) below its band is refused and from it taken (the
// mended band: the low bits asked level 39).
TEST_F(AreaSkillTest, ASecondTierSkillAtLevelEighteenIsRefusedAtNineteenTaken) {
    Be(2, 18);
    Learn(42);
    EXPECT_EQ(Evaluate({Skill(42, 1)}), 0);
    Be(2, 19);
    Learn(42);
    EXPECT_EQ(Evaluate({Skill(42, 1)}), 1);
}

TEST_F(AreaSkillTest, SkillMustBeLearnedAtTheNamedLevel) {
    Be(1);
    EXPECT_EQ(Evaluate({Skill(44, 1)}), 0); // not learned
    Learn(44, 3);
    EXPECT_EQ(Evaluate({Skill(44, 4)}), 0);
    EXPECT_EQ(Evaluate({Skill(44, 3)}), 1);
    EXPECT_EQ(Evaluate({Skill(44, 1)}), 1);
}

TEST_F(AreaSkillTest, TargetListLongerThanTheRowAllowsIsRefused) {
    Be(1);
    Learn(76);
    const int limit = ValuesOf(1, 76, 0).count;
    ASSERT_EQ(limit, 5); // its count line at level 1
    EXPECT_EQ(Evaluate({Skill(76, 1), 100, 150, 0, 0, 10, 0, limit + 1}), 1);
    EXPECT_EQ(Evaluate({Skill(76, 1), 100, 150, 0, 0, 10, 0, limit + 2}), 0);
    EXPECT_EQ(Evaluate({Skill(76, 1), 100, 150, 0, 0, 10, 0, AREA_ATTACK_TARGETS + 1}), 0);
}

// Mend: a count outside what the message can list is refused even by a row without a limit.
TEST_F(AreaSkillTest, TargetCountOutsideTheListIsRefusedByEveryRow) {
    struct Case {
        int count;
        int result;
    } cases[] = {{-1, 0}, {0, 1}, {AREA_ATTACK_TARGETS, 1}, {AREA_ATTACK_TARGETS + 1, 0}};
    for (const Case& c : cases) {
        Be(1);
        Learn(44);
        AreaMessage am{Skill(44, 1)};
        am.count = c.count;
        EXPECT_EQ(Evaluate(am), c.result) << c.count;
    }
}

TEST_F(AreaSkillTest, StealthEndsBeforeTheSkill) {
    struct Case {
        int classCode, entry, skillNumber;
    } cases[] = {{4, 51, 59}, {9, 97, 61}};
    for (const Case& c : cases) {
        Be(c.classCode);
        Learn(c.classCode == 4 ? 43 : 44);
        E()[c.entry] = static_cast<int32_t>(NOW + 5000);
        E()[c.entry + 1] = 3;
        // Even a refused skill (level bits 11) would not come this far; a learned one does.
        EXPECT_EQ(Evaluate({Skill(c.classCode == 4 ? 43 : 44, 1)}), 1);
        EXPECT_EQ(E()[c.entry], 0);
        EXPECT_EQ(E()[c.entry + 1], 0);
        const auto got = Got(MSG_SKILL_CAST_B);
        ASSERT_EQ(got.size(), 1u) << c.classCode;
        EXPECT_EQ(WordOf(got[0], 0), 24);
        EXPECT_EQ(WordOf(got[0], 8), 0);
        EXPECT_EQ(WordOf(got[0], 12), c.skillNumber);
    }
}

TEST_F(AreaSkillTest, StealthAlreadyRunOutEndsTheEvaluationEmpty) {
    Be(4);
    // Not learned: the evaluation would refuse it, but it ends before.
    E()[51] = static_cast<int32_t>(NOW - 1);
    EXPECT_EQ(Evaluate({Skill(43, 1)}), 1);
    EXPECT_EQ(E()[51], 0);
    EXPECT_EQ(area.damage, 0);
    EXPECT_EQ(target.damage, 0);
    EXPECT_TRUE(Got(MSG_SKILL_CAST_B).empty());
}

TEST_F(AreaSkillTest, FurtherPowerAndStatAreLimitedToTheServers) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(7, 80, 100, 150);
    Learn(59);
    // Power as claimed would be refused (below M); M is cut to the server's 100..150 first.
    AreaMessage am{Skill(59, 1), 100, 150, 5000, 6000, 10, 30000};
    ASSERT_EQ(Evaluate(am), 1);
    EXPECT_EQ(skill_eval::Get16(message, 40), 100);
    EXPECT_EQ(skill_eval::Get16(message, 42), 150);
    EXPECT_EQ(skill_eval::Get16(message, 46), 120);
    const auto t = ValuesOf(7, 59, 0);
    EXPECT_EQ(area.damage, t.pairMax + 150 + 120 / 3 + 80 / 2);
    // A power below M stays refused for the row that needs it.
    EXPECT_EQ(Evaluate({Skill(59, 1), 10, 20, 50, 60, 10, 0}), 0);
}

// Each row with the rolls at the bottom and at the top of their ranges.
TEST_F(AreaSkillTest, RowsFillTheRecords) {
    struct Case {
        int classCode, number, level;
        int kind, radius; // -2: the skill's area at the level
        int lowArea, highArea, lowMain, highMain;
        uint32_t flags;
    };
    const auto t = [](int cls, int number, int level) { return ValuesOf(cls, number, level - 1); };
    // A = 100..150, level 80, S and M 0.
    const auto f176 = t(1, 76, 1);
    const auto f145 = t(1, 45, 2);
    const auto m227 = t(2, 27, 3);
    const auto s1144 = t(11, 44, 4);
    const auto m245 = t(2, 45, 1);
    const Case cases[] = {
        {1, 76, 1, 0, -2, f176.pairMin, f176.pairMax, 100 + 100 * f176.t / 100, 150 + 150 * f176.t / 100, 0},
        {1, 45, 2, 100, 70, (100 + 100 * f145.t / 100) / 2, (150 + 150 * f145.t / 100) / 2, 0, 0, 0x30000},
        {2, 27, 3, 0, -2, m227.pairMin / 2, m227.pairMax / 2, m227.pairMin / 2, m227.pairMax / 2, 0},
        {2, 45, 1, 101, -2, m245.pairMin + 16, m245.pairMax + 16, 0, 0, 0},
        {3, 61, 1, 0, -1, 130, 195, 0, 0, 0}, // damage 30 % at level 1
        {5, 44, 7, 4, 200, 7, 7, 0, 0, 0},
        {8, 60, 10, 6, 200, 10, 10, 0, 0, 0},
        {11, 44, 4, 0, 200, 100 * s1144.t / 100, 150 * s1144.t / 100, 0, 0, 0},
        {7, 76, 1, 7, 200, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(c.classCode, 80);
            Learn(c.number);
            ASSERT_EQ(Evaluate({Skill(c.number, c.level)}), 1) << c.classCode << "/" << c.number;
            const auto v = t(c.classCode, c.number, c.level);
            const int radius = c.radius == -2 ? v.area : c.radius == -1 ? v.area + 340 : c.radius;
            EXPECT_EQ(area.effectKind, c.kind) << c.classCode << "/" << c.number;
            EXPECT_EQ(area.radius, radius) << c.classCode << "/" << c.number;
            EXPECT_EQ(area.damage, high ? c.highArea : c.lowArea) << c.classCode << "/" << c.number << high;
            EXPECT_EQ(target.damage, high ? c.highMain : c.lowMain) << c.classCode << "/" << c.number << high;
            EXPECT_EQ(target.hitFlags, c.flags) << c.classCode << "/" << c.number;
        }
    }
}

TEST_F(AreaSkillTest, ArcherRadiusGrowsFromItsArea) {
    Be(3);
    Learn(61);
    ASSERT_EQ(Evaluate({Skill(61, 1)}), 1);
    EXPECT_EQ(area.radius, ValuesOf(3, 61, 0).area + 340);
}

TEST_F(AreaSkillTest, MagicianFireShareAndBoost) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(7, 40);
    Learn(29);
    const auto v = ValuesOf(7, 29, 3); // level index 3: the ladder adds Lv
    E()[42] = static_cast<int32_t>(NOW + 1000);
    E()[43] = 50;
    E()[46] = static_cast<int32_t>(NOW - 1); // run out: cleared, adds nothing
    E()[47] = 100;
    ASSERT_EQ(Evaluate({Skill(29, 4), 100, 150, 0, 0, 10, 60}), 1);
    const int d = v.pairMin + v.pairMin * 50 / 100 + 40 + 60 / 6;
    EXPECT_EQ(target.damage, d);
    EXPECT_EQ(area.damage, d * 70 / 100);
    EXPECT_EQ(area.effectKind, 100);
    EXPECT_EQ(target.hitFlags, 0x30000u);
    EXPECT_EQ(E()[46], 0);
    EXPECT_EQ(E()[47], 0);
}

TEST_F(AreaSkillTest, KnightsMainTargetAmongTheListedGetsNothingExtra) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(4);
    Learn(44);
    smUNIT* m = Monster();
    m->smCharInfo.serial = 7001;
    ASSERT_EQ(Evaluate({Skill(44, 1), 100, 150, 0, 0, 10, 0, 3}, m), 1);
    EXPECT_EQ(target.damage, 0);
}

// The Martial artist's curse falls on the main target too, as the monster rules lay it on the
// listed ones: only when none runs and the target's organic resistance leaves it a share.
TEST_F(AreaSkillTest, TheCurseFallsOnTheMainTarget) {
    struct Case {
        const char* what;
        int organic;
        bool running;
        bool cursed;
    };
    const Case cases[] = {
        {"no resistance", 0, false, true},
        {"full resistance", 100, false, false},
        {"a curse already running", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Be(11);
        Learn(60);
        smUNIT* m = Monster();
        m->smCharInfo.resist[combat_rules::RESIST_ORGANIC] = static_cast<int16_t>(c.organic);
        m->smCharInfo.attackMin = 200;
        m->smCharInfo.attackMax = 300;
        if (c.running) m->timedChange2End = NOW + 1000;
        ASSERT_EQ(Evaluate({Skill(60, 3)}, m), 1);
        EXPECT_EQ(target.damage, 0);
        EXPECT_EQ(m->smCharInfo.attackMin, c.cursed ? 200 * 13 / 100 : 200);
        EXPECT_EQ(m->smCharInfo.attackMax, c.cursed ? 300 * 13 / 100 : 300);
        if (c.cursed) {
            EXPECT_EQ(m->timedChange2End, NOW + 15000u);
            EXPECT_EQ(m->curseValues[0], -5);
        }
    }
}

TEST_F(AreaSkillTest, PoisonCloudUsesHalfTheLimitedFurtherPower) {
    struct Case {
        int classCode, number;
    } cases[] = {{4, 58}, {9, 76}};
    for (const Case& c : cases) {
        ScopedValue roll(SkillRoll, &RollHigh);
        Be(c.classCode, 80, 100, 150);
        Learn(c.number);
        const int limit = ValuesOf(c.classCode, c.number, 0).count;
        ASSERT_GT(limit, 0);
        ASSERT_EQ(Evaluate({Skill(c.number, 1), 100, 150, 400, 900, 10, 0, limit}), 1);
        EXPECT_EQ(area.effectKind, 106);
        EXPECT_EQ(area.damage, 150 / 2);
        EXPECT_EQ(target.hitFlags, 0x60000u);
        EXPECT_EQ(Evaluate({Skill(c.number, 1), 100, 150, 400, 900, 10, 0, limit + 1}), 0);
    }
}

// The magic rows roll from the damage pair of the skill's magic line (Divine Lightning 14..22 at
// level 1), not from a value line.
TEST_F(AreaSkillTest, MagicRowsRollFromTheMagicLinesPair) {
    const auto v = ValuesOf(8, 42, 0);
    EXPECT_EQ(v.pairMin, 14);
    EXPECT_EQ(v.pairMax, 22);
    EXPECT_EQ(v.count, 3);
    for (bool high : {false, true}) {
        ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
        Be(8, 80, 100, 150);
        Learn(42);
        ASSERT_EQ(Evaluate({Skill(42, 1), 100, 150, 20, 30, 10, 60, 3}), 1);
        EXPECT_EQ(area.effectKind, 103);
        EXPECT_EQ(area.damage, high ? 22 + 60 / 3 + 40 + 30 : 14 + 60 / 6 + 40 + 20) << high;
    }
}

// Rows whose skill shows other lines before the one the row reads: each takes its own line, at
// the numbers the skill's table holds for the level. A = 100..150, level 80, S and M 0.
TEST_F(AreaSkillTest, RowsReadTheLinesTheyName) {
    struct Case {
        const char* what;
        int classCode, number, level, weaponKind;
        bool enchanted; // the Magician's entry 26
        int count;
        int kind, radius;
        int lowArea, highArea, lowMain, highMain;
        uint32_t flags;
    };
    const Case cases[] = {
        // Adding attacking rate 70 % at level 3, not the range 20 before it.
        {"Phoenix Shot", 3, 75, 3, 0, false, 0, 0, 200, 170, 255, 0, 0, 0},
        // Range 34 (+340) and damage 35 % at level 2.
        {"Perforation", 3, 61, 2, 0, false, 0, 0, 374, 135, 202, 0, 0, 0},
        // Damage 26 % at level 2, not the weapon size 38: A' = 126..189, then + 5 % a level.
        {"Expansion", 4, 44, 2, 0, false, 0, 0, 180, 138, 207, 0, 0, 0},
        // The maximum damage 5 it adds at level 1 (shown as 5 to 5 + strength / 5), not the
        // attack rating 60.
        {"Great Smash", 2, 42, 1, 0, false, 0, 0, 70, 52, 77, 52, 77, 0},
        // The lightning pair 10..30 at level 1, not the fire pair 15..25.
        {"Elemental Shot", 3, 58, 1, 1, false, 0, 105, 75, 10, 30, 100, 150, 0x50000},
        // The lightning pair 3..12 at level 1, not the fire pair 5..10.
        {"Enchant Weapon", 7, 43, 1, 0, true, 0, 105, 50, 3, 12, 0, 0, 0},
        // Range 115 a leap times 4 monsters at level 4; damage 56..77 + Lv / 2.
        {"Chain Lightning", 8, 76, 4, 0, false, 4, 101, 460, 96, 117, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(c.classCode, 80);
            Learn(c.number);
            if (c.enchanted) E()[26] = static_cast<int32_t>(NOW + 5000);
            AreaMessage am{Skill(c.number, c.level, c.weaponKind)};
            am.count = c.count;
            ASSERT_EQ(Evaluate(am), 1);
            EXPECT_EQ(area.effectKind, c.kind);
            EXPECT_EQ(area.radius, c.radius);
            EXPECT_EQ(area.damage, high ? c.highArea : c.lowArea) << high;
            EXPECT_EQ(target.damage, high ? c.highMain : c.lowMain) << high;
            EXPECT_EQ(target.hitFlags, c.flags);
        }
    }
    // The leaps are the row's limit: one more monster listed is refused.
    Be(8, 80);
    Learn(76);
    AreaMessage am{Skill(76, 4)};
    am.count = 5;
    EXPECT_EQ(Evaluate(am), 0);
}

// Mend: Final Spear has no count line, so its limit would read 0 and refuse every use: it takes as
// many targets as the message may list, which is what its client selects around the player.
TEST_F(AreaSkillTest, FinalSpearListingItsTargetsIsEvaluated) {
    for (int count : {1, 6, AREA_ATTACK_TARGETS}) {
        ScopedValue roll(SkillRoll, &RollHigh);
        Be(4, 80);
        Learn(91);
        AreaMessage am{Skill(91, 2)};
        am.count = count;
        ASSERT_EQ(Evaluate(am), 1) << count;
        EXPECT_EQ(area.effectKind, 0) << count; // the record's own kind stays
        EXPECT_EQ(area.radius, 0) << count;
        EXPECT_EQ(area.damage, 68) << count; // the pair 46..68 at level 2
        EXPECT_EQ(target.damage, 150) << count;
    }
    Be(4, 80);
    Learn(91);
    AreaMessage am{Skill(91, 2)};
    am.count = AREA_ATTACK_TARGETS + 1;
    EXPECT_EQ(Evaluate(am), 0);
}

// The Pikeman's arrow rain strikes the listed monsters itself: a main target among them takes no
// second hit from its own record, one outside the list keeps the damage the handler gave it.
TEST_F(AreaSkillTest, ArrowRainSparesAListedMainTarget) {
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        ScopedValue roll(SkillRoll, &RollHigh);
        Be(4, 80);
        Learn(44);
        smUNIT* m = Monster();
        m->smCharInfo.serial = listed ? 7002 : 6999;
        AreaMessage am{Skill(44, 1)};
        am.count = 3;
        ASSERT_EQ(Evaluate(am, m, 120), 1);
        EXPECT_EQ(area.effectKind, 0);
        EXPECT_EQ(area.radius, 180);
        EXPECT_EQ(target.damage, listed ? 0 : 120);
    }
}

TEST_F(AreaSkillTest, PairOutsideTheTableIsRefused) {
    Be(1);
    Learn(26);
    EXPECT_EQ(Evaluate({Skill(26, 1)}), 0);
}

// Every pair of the table with the kind and radius it gives (the skill's area at the level, the
// handler's 200 kept, or a fixed one), at level 1 with one listed target.
TEST_F(AreaSkillTest, EveryPairGivesItsKindAndRadius) {
    enum { RAREA = -2, RKEEP = -3, RAREA_340 = -4, RAREA_COUNT = -5 };
    struct Case {
        int classCode, number, kind, radius; // kind -1: the record's own stays
    };
    const Case cases[] = {
        {1, 44, 2, RAREA},   {1, 45, 100, 70},
        {1, 76, 0, RAREA},   {1, 92, 0, RAREA},
        {2, 27, 0, RAREA},   {2, 42, 0, 70},
        {2, 45, 101, RAREA}, {2, 74, 101, RAREA},
        {2, 75, 201, RAREA}, {2, 90, 0, RAREA},
        {3, 43, 0, RAREA},   {3, 58, 105, 75},
        {3, 60, 100, RKEEP}, {3, 61, 0, RAREA_340},
        {3, 75, 0, RKEEP},   {3, 92, 0, RAREA},
        {3, 93, 0, RAREA},   {4, 26, 1, RAREA},
        {4, 42, 3, RAREA},   {4, 43, 0, RKEEP},
        {4, 44, 0, 180},     {4, 58, 106, RKEEP},
        {4, 91, -1, 0},      {5, 26, 5, RKEEP},
        {5, 44, 4, RKEEP},   {5, 60, 101, 100},
        {5, 61, 0, 340},     {5, 75, 0, RAREA},
        {5, 91, 0, RAREA},   {6, 26, 0, RKEEP},
        {6, 43, 0, RAREA},   {6, 44, 0, RKEEP},
        {6, 74, 0, RAREA},   {6, 91, 0, RAREA},
        {7, 29, 100, RAREA}, {7, 42, 104, RAREA},
        {7, 43, 105, 50},    {7, 59, 0, RAREA},
        {7, 75, 100, RKEEP}, {7, 76, 7, RKEEP},
        {7, 77, 100, RAREA}, {7, 90, 0, RKEEP},
        {8, 42, 103, RKEEP}, {8, 60, 6, RKEEP},
        {8, 74, 3, RKEEP},   {8, 76, 101, RAREA_COUNT},
        {8, 90, 0, RAREA},   {9, 44, 8, RAREA},
        {9, 59, 0, 70},      {9, 76, 106, RKEEP},
        {9, 90, 0, RAREA},   {10, 27, 0, RAREA},
        {10, 28, 9, RKEEP},  {10, 42, 0, RAREA},
        {10, 44, 10, RAREA}, {10, 59, 0, RAREA},
        {10, 77, 0, RAREA},  {10, 91, 0, RAREA},
        {11, 44, 0, RKEEP},  {11, 60, 0, RAREA},
        {11, 92, 0, RAREA},
    };
    ScopedValue roll(SkillRoll, &RollLow);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << "/" << c.number);
        Be(c.classCode, 80);
        Learn(c.number);
        if (c.classCode == 7 && c.number == 43) E()[26] = static_cast<int32_t>(NOW + 1000);
        AreaMessage am{Skill(c.number, 1, c.classCode == 3 && c.number == 58 ? 1 : 0)};
        am.count = 1;
        ASSERT_EQ(Evaluate(am), 1);
        const auto v = ValuesOf(c.classCode, c.number, 0);
        const int radius = c.radius == RAREA         ? v.area
                           : c.radius == RKEEP       ? 200
                           : c.radius == RAREA_340   ? v.area + 340
                           : c.radius == RAREA_COUNT ? v.area * v.count
                                                     : c.radius;
        EXPECT_EQ(area.effectKind, c.kind < 0 ? 0 : c.kind);
        EXPECT_EQ(area.radius, radius);
    }
}

// The magician's skill 59 asks for an attack power of at least the further power; skill 75,
// which rolls like it, does not.
TEST_F(AreaSkillTest, OnlySkillFiftyNineAsksForPowerAboveTheFurther) {
    for (int number : {59, 75}) {
        Be(7, 80, 100, 150);
        Learn(number);
        EXPECT_EQ(Evaluate({Skill(number, 1), 50, 60, 80, 90}), number == 75 ? 1 : 0) << number;
    }
}

// The value rows at both ends of their rolls, written from the table's formulas. A = 100..150,
// Lv 80, S 60, M 20..30, no boost running.
TEST_F(AreaSkillTest, ValueRowsAtBothEnds) {
    struct Case {
        int classCode, number, level;
        std::function<int(const skill_eval::SkillLevelValues&, bool high)> want;
    };
    constexpr int S = 60, Lv = 80, Mn = 20, Mx = 30;
    const Case cases[] = {
        {5, 26, 1, [](auto v, bool h) { return h ? v.pairMax + Lv / 5 : v.pairMin; }},
        {6, 26, 1, [](auto v, bool h) { return h ? v.pairMax + Lv / 2 : v.pairMin; }},
        {7, 42, 10, [](auto, bool h) { return (Lv + (h ? S : S / 2)) * 70 / 100; }},
        {7, 59, 1,
         [](auto v, bool h) {
             return h ? v.pairMax + Mx + S / 3 + Lv / 2 : v.pairMin + Mn + S / 6 + Lv / 2;
         }},
        {7, 77, 10,
         [](auto v, bool h) {
             return h ? v.pairMax + Lv / 2 + 4 * Mx + S / 3 : v.pairMin + Lv / 2 + 4 * Mn + S / 6;
         }},
        {7, 90, 10,
         [](auto v, bool h) { return h ? v.pairMax + 5 * Mx + S + Lv : v.pairMin + 5 * Mn + S / 2 + Lv; }},
        {8, 74, 1,
         [](auto v, bool h) { return h ? v.pairMax + S / 3 + Lv / 2 : v.pairMin + S / 6 + Lv / 2; }},
        {8, 76, 10,
         [](auto v, bool h) {
             return h ? v.pairMax + S + Lv / 2 + 3 * Mx : v.pairMin + S / 2 + Lv / 2 + 3 * Mn;
         }},
        {8, 90, 4,
         [](auto v, bool h) {
             return h ? v.pairMax + S + Lv / 2 + 3 * Mx : v.pairMin + S / 2 + Lv / 2 + 3 * Mn;
         }},
        {9, 90, 1,
         [](auto v, bool h) {
             const int r = h ? v.pairMax : v.pairMin;
             return r + r * v.t / 100 + (h ? 150 : 100);
         }},
        {10, 42, 1,
         [](auto v, bool h) { return h ? v.pairMax + Lv / 2 + S / 4 : v.pairMin + Lv / 2 + S / 5; }},
        {10, 59, 10,
         [](auto v, bool h) {
             return h ? v.pairMin + S / 3 + Lv / 2 + 4 * Mx : v.pairMin + S / 6 + Lv / 2 + 4 * Mn;
         }},
        {10, 77, 1,
         [](auto v, bool h) { return h ? v.pairMax + S / 2 + Lv + Mx : v.pairMin + S / 3 + Lv + Mn; }},
        {10, 91, 3,
         [](auto v, bool h) { return h ? v.pairMax + S + Lv + 3 * Mx : v.pairMin + S / 2 + Lv + 3 * Mn; }},
        {11, 92, 1, [](auto v, bool h) { return (h ? v.pairMax : v.pairMin) * v.t / 100 + (h ? 150 : 100); }},
    };
    for (const Case& c : cases) {
        for (bool high : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.classCode << "/" << c.number << (high ? " high" : " low"));
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(c.classCode, Lv, 100, 150);
            Learn(c.number);
            AreaMessage am{Skill(c.number, c.level), 100, 150, Mn, Mx, 10, S};
            am.count = 1;
            ASSERT_EQ(Evaluate(am), 1);
            EXPECT_EQ(area.damage, c.want(ValuesOf(c.classCode, c.number, c.level - 1), high));
        }
    }
}

} // namespace area_skill_rules_test
