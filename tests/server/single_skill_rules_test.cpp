// The single-target evaluation of a player's skills and the attacker's running effects: each row
// with the rolls at either end, the refusals, the side effects on the target and the order in which
// the running effects end.
#include "server/skill_evaluation_fixture.h"

#include "protocol/attack_messages.h"
#include "world/monster_rules.h"

namespace single_skill_rules_test {

using namespace skill_evaluation_test;
using skill_eval::Get16;
using skill_eval::Put16;
using skill_eval::Put32;
using skill_eval::ValuesOf;

struct Attack {
    int skill;
    int aMin = 100, aMax = 150;
    int mMin = 0, mMax = 0;
    int critical = 20, stat = 0;
    int weapon = 0;
    int hitNumber = 0;
    int clock = 0;
};

int Skill(int number, int level, int n = 0) {
    return number | (level << 8) | (n << 12);
}

class SingleSkillTest : public SkillEvaluationTest {
  protected:
    void Fill(const Attack& a, int damage) {
        std::memset(message, 0, sizeof message);
        Put32(message, 16, 5001);
        Put16(message, 40, a.aMin);
        Put16(message, 42, a.aMax);
        Put16(message, 44, a.mMin);
        Put16(message, 46, a.mMax);
        Put16(message, 48, a.critical);
        Put16(message, 50, a.stat);
        Put32(message, 52, a.skill);
        Put32(message, 56, a.clock);
        Put16(message, 64, a.hitNumber);
        Put32(message, 68, a.weapon);
        record = TargetAttackRecord{};
        record.damage = damage;
    }
    int Evaluate(const Attack& a, smUNIT* target = nullptr, int damage = 100) {
        Fill(a, damage);
        return EvaluateSkillAttack(player, target, &record, message);
    }
    int Effects(const Attack& a, int damage = 100) {
        Fill(a, damage);
        return ApplyAttackerEffects(player, nullptr, &record, message);
    }
    int C() const { return Get16(message, 48); }

    uint8_t message[ATTACK_SIZE] = {};
    TargetAttackRecord record{};
};

TEST_F(SingleSkillTest, LevelBitsZeroRefusesBeforeAnyRaise) {
    Be(4);
    Learn(28);
    E()[91] = static_cast<int32_t>(NOW + 5000);
    E()[92] = 10;
    EXPECT_EQ(Evaluate({Skill(28, 0)}), 0);
    EXPECT_EQ(Get16(message, 40), 100);
    EXPECT_EQ(record.damage, 100);
    for (int level : {11, 15})
        EXPECT_EQ(Evaluate({Skill(28, level)}), 0);
}

TEST_F(SingleSkillTest, UnlearnedOrBelowTheNamedLevelIsRefused) {
    Be(1);
    EXPECT_EQ(Evaluate({Skill(45, 1)}), 0);
    Learn(45, 2);
    EXPECT_EQ(Evaluate({Skill(45, 3)}), 0);
    EXPECT_EQ(Evaluate({Skill(45, 2)}), 1);
}

// Rows with the rolls at the bottom and the top: D starts at 100, A 100..150, level 80.
TEST_F(SingleSkillTest, RowsFillTheRecord) {
    struct Row {
        int classCode, number, level, race;
        Attack attack;
        int lowD, highD, expectedC;
        uint32_t flags;
        int result = 1;
    };
    const auto v = [](int c, int n, int l) { return ValuesOf(c, n, l - 1); };
    const auto f145 = v(1, 45, 1), f143 = v(1, 43, 2), m274 = v(2, 74, 3), k427 = v(4, 27, 1),
               a528 = v(5, 28, 4);
    const auto p827 = v(8, 27, 10);
    const Row rows[] = {
        {1, 45, 1, 0, {Skill(45, 1)}, 100 + f145.t, 100 + f145.t, 20, 0x30000},
        {1,
         43,
         2,
         UNIT_SUBTYPE_DEMON,
         {Skill(43, 2)},
         (100 + f143.t) + (100 + f143.t) * 40 / 100,
         (100 + f143.t) + (100 + f143.t) * 40 / 100,
         20 + 20 * f143.t2 / 100,
         0},
        {2,
         74,
         3,
         UNIT_SUBTYPE_MECHANIC,
         {Skill(74, 3)},
         m274.pairMin + m274.pairMin * 30 / 100,
         m274.pairMax + m274.pairMax * 30 / 100,
         0,
         0},
        {3, 44, 1, 0, {Skill(44, 1)}, 120, 120, 10, 0}, // damage 20 % at level 1
        {4, 27, 1, 0, {Skill(27, 1)}, 100, 100, 20 + k427.t, 0},
        {5, 28, 4, 0, {Skill(28, 4)}, 100 + a528.pairMin + 40, 100 + a528.pairMax + 40, 20, 0},
        // Against an undead target at level index 9, M (30, 60), S 48: twice the roll.
        {8,
         27,
         10,
         UNIT_SUBTYPE_UNDEAD,
         {Skill(27, 10), 100, 150, 30, 60, 20, 48},
         2 * (p827.pairMin + 6 + 5 * 30),
         2 * (p827.pairMax + 8 + 5 * 60),
         0,
         0},
        // The attacks of no class skill.
        {3, 192, 1, 0, {Skill(192, 1)}, 40, 76, 0, 0x30000},
        {3, 192, 2, 0, {Skill(192, 2)}, 40, 76, 0, 0x40000},
        {3, 192, 3, 0, {Skill(192, 3)}, 65, 146, 0, 0},
        {3, 192, 4, 0, {Skill(192, 4)}, 40, 156, 0, 0},
        {3, 192, 5, 0, {Skill(192, 5)}, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        for (bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(r.classCode, 80);
            if (r.number < 192) Learn(r.number);
            smUNIT* target = Monster(r.race);
            ASSERT_EQ(Evaluate(r.attack, target), r.result) << r.classCode << "/" << r.number;
            EXPECT_EQ(record.damage, high ? r.highD : r.lowD)
                << r.classCode << "/" << r.number << " " << high;
            EXPECT_EQ(C(), r.expectedC) << r.classCode << "/" << r.number;
            EXPECT_EQ(record.hitFlags, r.flags) << r.classCode << "/" << r.number;
        }
    }
}

// Rows whose skill shows other lines before the one the row reads: each takes its own line, at
// the numbers the skill's table holds for the level. D starts at 100, A 100..150, level 80.
TEST_F(SingleSkillTest, RowsReadTheLinesTheyName) {
    constexpr int NO_TARGET = -1;
    struct Row {
        const char* what;
        int classCode, number, level, race;
        int mMin, mMax;
        int lowD, highD;
    };
    const Row rows[] = {
        // Damage percents behind an attack rating, speed or range line.
        {"Impact: 20 % at level 2, not the rating 40", 1, 27, 2, NO_TARGET, 0, 0, 120, 120},
        {"Avenging Crash: 30 %, not the rating 5", 1, 59, 1, NO_TARGET, 0, 0, 130, 130},
        {"Grand Smash: 10 %, not the rating 60", 2, 59, 1, NO_TARGET, 0, 0, 110, 110},
        {"Rolling Smash: 60 %, not the rating 30", 2, 92, 1, NO_TARGET, 0, 0, 160, 160},
        {"Wind Arrow: 10 %, not the speed 2", 3, 27, 1, NO_TARGET, 0, 0, 110, 110},
        {"Perfect Aim: 6 + Lv / 10, not the rating 26", 3, 28, 1, NO_TARGET, 0, 0, 114, 114},
        {"Avalanche: 20 %, not the speed 1", 3, 44, 1, NO_TARGET, 0, 0, 120, 120},
        {"Phoenix Shot: 50 %, not the range 10", 3, 75, 1, NO_TARGET, 0, 0, 150, 150},
        {"Thunder Roop: 40 %, not the range 20", 3, 91, 1, NO_TARGET, 0, 0, 140, 140},
        {"Jumping Crash: 20 %, not the rating 10", 4, 28, 1, NO_TARGET, 0, 0, 120, 120},
        // 40 %, then the undead damage 30 % rather than the rating 35 %.
        {"Grand Cross on undead", 6, 60, 1, UNIT_SUBTYPE_UNDEAD, 0, 0, 182, 182},
        // The boosted pair raised by its own percent column, 10 % at level 1: 80..110 and 70..100.
        {"Prima Ignis", 7, 92, 1, NO_TARGET, 0, 0, 100 + 88, 100 + 121},
        {"Piercing Ice", 8, 91, 1, 0, 0, 0, 100 + 77, 100 + 110},
        {"Ghosty Nail: M 50..60 raised 10 %", 10, 92, 1, NO_TARGET, 50, 60, 50 + 5 + 80, 60 + 6 + 110},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(r.classCode, 80);
            Learn(r.number);
            smUNIT* target = r.race == NO_TARGET ? nullptr : Monster(r.race);
            ASSERT_EQ(Evaluate({Skill(r.number, r.level), 100, 150, r.mMin, r.mMax}, target), 1);
            EXPECT_EQ(record.damage, high ? r.highD : r.lowD) << high;
        }
    }
}

// Assassin Eye runs for its duration line (14 s at level 3) and takes off the monster's critical
// its own line (5 at level 3), not the critical it adds.
TEST_F(SingleSkillTest, AssassinEyeRunsForItsDuration) {
    Be(4);
    Learn(74);
    smUNIT* m = Monster();
    EXPECT_EQ(Evaluate({Skill(74, 3)}, m), 0);
    EXPECT_EQ(E()[59], static_cast<int32_t>(NOW + 14000));
    EXPECT_EQ(E()[60], 2);
    EXPECT_EQ(m->criticalReductions[0][0], static_cast<int32_t>(NOW + 14000));
    EXPECT_EQ(m->criticalReductions[0][1], 5);
}

TEST_F(SingleSkillTest, MagicianBoltGrowsByThirdsOfM) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(7);
    Learn(27);
    const auto at = [&](int level) {
        EXPECT_EQ(Evaluate({Skill(27, level), 100, 150, 10, 20}), 1);
        return record.damage - ValuesOf(7, 27, level - 1).pairMin;
    };
    EXPECT_EQ(at(3), 10);
    EXPECT_EQ(at(5), 6);
    EXPECT_EQ(record.hitFlags, 0x30000u);
}

TEST_F(SingleSkillTest, FurtherPowerAndStatAreLimitedToTheServers) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(8, 80, 100, 150);
    Learn(27);
    smUNIT* target = Monster();
    ASSERT_EQ(Evaluate({Skill(27, 1), 100, 150, 5000, 6000, 20, 30000}, target), 1);
    EXPECT_EQ(Get16(message, 44), 100);
    EXPECT_EQ(Get16(message, 46), 150);
    EXPECT_EQ(Get16(message, 50), 120);
    EXPECT_EQ(record.damage, ValuesOf(8, 27, 0).pairMax + 120 / 6 + 2 * 150);
}

TEST_F(SingleSkillTest, HitCountAboveTheLimitIsRefused) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(5);
    Learn(58);
    const auto t = ValuesOf(5, 58, 0);
    EXPECT_EQ(Evaluate({Skill(58, 1), 100, 150, t.t + 1}), 0);
    EXPECT_EQ(Evaluate({Skill(58, 1), 100, 150, 0}), 1);
    EXPECT_EQ(record.damage, 0);
    EXPECT_EQ(Evaluate({Skill(58, 1), 100, 150, 2}), 1);
    EXPECT_EQ(record.damage, 2 * (150 + 150 * t.t2 / 100));
    EXPECT_EQ(C(), 0);
}

// Multi Spark multiplies its roll by the sparks the client counts, at most the 2 it throws at
// level 1, from its damage pair 8..15.
TEST_F(SingleSkillTest, SparkCountIsAtMostTheSkillsMaximum) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(8);
    Learn(28);
    for (int n : {1, 2, 15}) {
        ASSERT_EQ(Evaluate({Skill(28, 1, n), 100, 150, 0, 0}), 1);
        EXPECT_EQ(record.damage, (n < 2 ? n : 2) * 8) << n;
    }
}

TEST_F(SingleSkillTest, FighterCriticalLevelIsAtMostTheLearnedOne) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(1);
    Learn(59);
    Learn(43, 2);
    ASSERT_EQ(Evaluate({Skill(59, 1), 100, 150, 9}), 1);
    EXPECT_EQ(C(), 20 + ValuesOf(1, 43, 1).t2 / 2);
}

TEST_F(SingleSkillTest, GuidePetAttackAtMostOnceASecond) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(3, 80);
    EXPECT_EQ(Evaluate({Skill(193, 1)}), 0); // no guide pet
    E()[156] = 1;
    EXPECT_EQ(Evaluate({Skill(193, 1)}), 1);
    EXPECT_EQ(record.damage, 41);
    dwServerTick = NOW + 999;
    EXPECT_EQ(Evaluate({Skill(193, 1)}), 0);
    dwServerTick = NOW + 1000;
    EXPECT_EQ(Evaluate({Skill(193, 1)}), 1);
}

TEST_F(SingleSkillTest, TamingOnlyTakesUndead) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(6);
    Learn(59);
    smUNIT* wild = Monster(0, 800, 1000);
    EXPECT_EQ(Evaluate({Skill(59, 1)}, wild), 0);
    EXPECT_EQ(wild->summoner, nullptr);
    EXPECT_EQ(wild->smCharInfo.life, 800);
    smUNIT* undead = Monster(UNIT_SUBTYPE_UNDEAD, 800, 1000);
    EXPECT_EQ(Evaluate({Skill(59, 1)}, undead), 0);
    const auto t = ValuesOf(6, 59, 0);
    if (t.t > 0) {
        EXPECT_EQ(undead->summoner, player);
        EXPECT_EQ(undead->summonerSerial, player->dwSerial);
        EXPECT_EQ(undead->smCharInfo.unitSubtype, UNIT_SUBTYPE_SUMMONED);
        EXPECT_EQ(undead->smCharInfo.life, 800 * t.t2 / 100);
        EXPECT_EQ(undead->smCharInfo.lifeMax, 800 * t.t2 / 100);
    }
}

TEST_F(SingleSkillTest, LifeCutTakesAShareAboveHalfLife) {
    Be(4);
    Learn(93);
    const auto t = ValuesOf(4, 93, 0);
    ASSERT_GT(t.t2, 0);
    smUNIT* half = Monster(0, 500, 1000);
    ASSERT_EQ(Evaluate({Skill(93, 1)}, half), 1);
    EXPECT_EQ(half->smCharInfo.life, 500);
    smUNIT* full = Monster(0, 1000, 1000);
    full->smCharInfo.resist[0] = 50;
    ASSERT_EQ(Evaluate({Skill(93, 1)}, full), 1);
    const int cut = (t.t2 - t.t2 * 50 / 100) * 1000 / 100;
    EXPECT_EQ(full->smCharInfo.life, 1000 - cut);
    const auto got = Got(0x50320B00);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(WordOf(got[0], 12), cut);
    smUNIT* undead = Monster(UNIT_SUBTYPE_UNDEAD, 1000, 1000);
    ASSERT_EQ(Evaluate({Skill(93, 1)}, undead), 1);
    EXPECT_EQ(undead->smCharInfo.life, 1000);
}

TEST_F(SingleSkillTest, WeakeningCutsLifeAndAttackOnce) {
    Be(7);
    Learn(91);
    smUNIT* m = Monster(0, 1000, 1000);
    m->smCharInfo.attackMin = 100;
    m->smCharInfo.attackMax = 200;
    ASSERT_EQ(Evaluate({Skill(91, 1)}, m), 1);
    EXPECT_EQ(E()[44], static_cast<int32_t>(NOW + 10000));
    EXPECT_EQ(m->smCharInfo.lifeMax, 900);
    EXPECT_EQ(m->smCharInfo.life, 900);
    EXPECT_EQ(m->smCharInfo.attackMin, 90);
    EXPECT_EQ(m->smCharInfo.attackMax, 180);
    EXPECT_EQ(m->timedChangeSaved[0], 100);
    // While it runs, another changes nothing.
    ASSERT_EQ(Evaluate({Skill(91, 1)}, m), 1);
    EXPECT_EQ(m->smCharInfo.life, 900);
}

TEST_F(SingleSkillTest, ElementAttackIsSpacedInClientStamps) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(7);
    Learn(61);
    EXPECT_EQ(Evaluate({Skill(61, 1), 100, 150, 30, 60}), 0); // no enchantment running
    E()[48] = static_cast<int32_t>(NOW + 60000);
    E()[49] = (2 << 16) | 1; // fire at level index 2
    ASSERT_EQ(Evaluate({Skill(61, 1), 100, 150, 30, 60, 20, 80, 0, 0, 10000}), 1);
    EXPECT_EQ(record.damage, 30 / 3 + 24 + 80 / 8);
    EXPECT_EQ(record.hitFlags, 0x30000u);
    EXPECT_EQ(E()[50], 5 * 900 + 10000);
    EXPECT_EQ(Evaluate({Skill(61, 1), 100, 150, 30, 60, 20, 80, 0, 0, 12000}), 0);
    EXPECT_EQ(Evaluate({Skill(61, 1), 100, 150, 30, 60, 20, 80, 0, 0, 13500}), 1);
}

TEST_F(SingleSkillTest, RunOutEntryEndsTheAttackersEffects) {
    Be(4);
    player->nAdminLevel = 1;
    E()[14] = static_cast<int32_t>(NOW - 1);
    E()[15] = 50;
    E()[51] = static_cast<int32_t>(NOW + 5000);
    E()[52] = 5;
    EXPECT_EQ(Effects({Skill(28, 1)}), 1);
    EXPECT_EQ(E()[14], 0);
    EXPECT_EQ(E()[15], 0);
    EXPECT_EQ(record.damage, 100);
    EXPECT_NE(E()[51], 0); // the stealth runs on
    EXPECT_TRUE(Got(MSG_SKILL_CAST_B).empty());
}

TEST_F(SingleSkillTest, PlayersSkillAttackSkipsGuardedStepsButEndsStealth) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(4);
    E()[14] = static_cast<int32_t>(NOW + 5000); // guarded: not for a player's skill attack
    E()[15] = 50;
    E()[51] = static_cast<int32_t>(NOW + 5000);
    E()[52] = 3;
    EXPECT_EQ(Effects({Skill(28, 1), 100, 150, 50, 80}), 1);
    EXPECT_EQ(Get16(message, 42), 150);
    EXPECT_EQ(record.damage, 130);
    EXPECT_EQ(E()[51], 0);
    const auto got = Got(MSG_SKILL_CAST_B);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(WordOf(got[0], 12), 59);
    // A plain attack takes the guarded step: A.max raised by half of its distance to M.max.
    E()[51] = 0;
    EXPECT_EQ(Effects({0, 100, 150, 50, 80}), 1);
    EXPECT_EQ(Get16(message, 42), 150 + 50 * (150 - 80) / 100);
    EXPECT_EQ(record.damage, 185);
}

TEST_F(SingleSkillTest, ItemProtectionDividesTheDamage) {
    Be(1);
    PlayerTimedMark& mark = CombatValuesOf(player)->itemProtection;
    mark = {NOW + 1000, 0x080B0500, 5};
    EXPECT_EQ(Effects({Skill(45, 1)}, 100), 1);
    EXPECT_EQ(record.damage, 20);
    mark = {NOW - 1, 0x080B0500, 5};
    EXPECT_EQ(Effects({Skill(45, 1)}, 100), 1);
    EXPECT_EQ(record.damage, 100);
    EXPECT_EQ(mark.code, 0);
    mark = {NOW + 1000, 0x080B0500, 0};
    EXPECT_EQ(Effects({Skill(45, 1)}, 100), 1);
    EXPECT_EQ(record.damage, 100);
    mark = {};
}

} // namespace single_skill_rules_test
