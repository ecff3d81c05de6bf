// The single-target evaluation of a player's skills and the attacker's running effects: each row
// with the rolls at either end, the refusals, the side effects on the target and the order in which
// the running effects end.
#include "server/skill_evaluation_fixture.h"

#include "protocol/attack_messages.h"
#include "protocol/combat_relays.h"
#include "protocol/skill_cast_word.h"
#include "server/combat/combat.h"
#include "server/combat/combat_rules.h"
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
        // The message as the client builds it.
        sATTACK m = MakeAttack();
        m.target = 5001;
        m.attackMin = static_cast<int16_t>(a.aMin);
        m.attackMax = static_cast<int16_t>(a.aMax);
        m.damage[0] = static_cast<int16_t>(a.mMin);
        m.damage[1] = static_cast<int16_t>(a.mMax);
        m.critical = static_cast<int16_t>(a.critical);
        m.classStat = static_cast<int16_t>(a.stat);
        m.skill = a.skill;
        m.clock = a.clock;
        m.skillMode = static_cast<int16_t>(a.hitNumber);
        m.weaponCode = a.weapon;
        std::memcpy(message, &m, sizeof m);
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
    for (int32_t code : {0x5010, 0x5020, 0x5021, 0x5022, 0x5023, 0x5030}) {
        smUNIT* castle = Monster(0, 1000, 1000);
        castle->smCharInfo.monsterCode = code;
        ASSERT_EQ(Evaluate({Skill(93, 1)}, castle), 1);
        EXPECT_EQ(castle->smCharInfo.life, 1000) << std::hex << code;
    }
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
    // Run out: a monster with a skill attack loses its share of that too, kept for its return.
    dwServerTick = NOW + 10001;
    smUNIT* caster = Monster(0, 1000, 1000);
    caster->monsterInfo.skillAttack[0] = 50;
    caster->monsterInfo.skillAttack[1] = 80;
    ASSERT_EQ(Evaluate({Skill(91, 2)}, caster), 1);
    EXPECT_EQ(E()[45], 1);
    EXPECT_EQ(caster->smCharInfo.life, 850);
    EXPECT_EQ(caster->timedChangeEnd, NOW + 10001 + 15000);
    EXPECT_EQ(caster->monsterInfo.skillAttack[0], 50 - 50 * 13 / 100);
    EXPECT_EQ(caster->monsterInfo.skillAttack[1], 80 - 80 * 13 / 100);
    EXPECT_EQ(caster->timedChangeSaved[3], 50 * 13 / 100);
    EXPECT_EQ(caster->timedChangeSaved[4], 80 * 13 / 100);
    // A monster whose life is below the cut is left at 0 and the weakening ends at once.
    dwServerTick = NOW + 30000;
    smUNIT* weak = Monster(0, 50, 1000);
    ASSERT_EQ(Evaluate({Skill(91, 1)}, weak), 1);
    EXPECT_EQ(weak->smCharInfo.life, 0);
    EXPECT_EQ(weak->smCharInfo.lifeMax, 900);
    EXPECT_EQ(E()[44], 0);
    EXPECT_EQ(E()[45], 0);
}

// Every level of the per-level values the single-target rules keep, each through the rule that
// reads it: the level an effect entry stores (1..10), or for the Magician's enchantment its index.
TEST_F(SingleSkillTest, EachLevelGivesItsOwnValues) {
    const int pikeRaise[10] = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const int sparkPairs[10][2] = {{30, 40}, {40, 50},  {50, 60},   {60, 70},   {70, 80},
                                   {80, 90}, {90, 100}, {100, 110}, {110, 120}, {120, 130}};
    const int icePairs[10][2] = {{20, 26}, {23, 30}, {26, 34}, {29, 38}, {32, 42},
                                 {35, 46}, {38, 50}, {41, 54}, {44, 58}, {48, 62}};
    const int firePairs[10][2] = {{20, 26}, {22, 29}, {24, 32}, {26, 35}, {28, 38},
                                  {30, 41}, {32, 44}, {34, 47}, {36, 50}, {38, 53}};
    const int spacing[10] = {5, 5, 5, 5, 4, 4, 4, 4, 3, 3};
    const int weakenSeconds[10] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
    const int weakenLife[10] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
    const int weakenAttack[10] = {10, 13, 16, 19, 22, 25, 28, 31, 34, 37};
    const int stealth[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const int rage[10] = {20, 24, 28, 32, 36, 40, 44, 48, 52, 56};
    const int fury[10] = {110, 140, 170, 200, 230, 260, 290, 320, 350, 380};
    const int javelinIce[10][2] = {{40, 50}, {42, 54}, {44, 58}, {46, 62}, {48, 66},
                                   {50, 70}, {52, 74}, {54, 78}, {56, 82}, {58, 86}};
    const int live = static_cast<int>(NOW + 5000);
    for (int l = 0; l < 10; ++l) {
        SCOPED_TRACE(l + 1);
        for (int end = 0; end < 2; ++end) {
            ScopedValue roll(SkillRoll, end ? &RollHigh : &RollLow);
            const int high = end;
            // The pairs an effect entry's level picks.
            struct PairRow {
                int classCode, number, entry;
                const int (*pairs)[2];
            };
            const int p77[2] = {80 + 10 * l, 120 + 10 * l}, p92[2] = {170 + 20 * l, 210 + 20 * l};
            for (const PairRow& r :
                 {PairRow{2, 76, 55, sparkPairs}, PairRow{8, 77, 78, nullptr}, PairRow{8, 92, 80, nullptr}}) {
                SCOPED_TRACE(r.classCode * 100 + r.number);
                Be(r.classCode);
                Learn(r.number);
                E()[r.entry] = live;
                E()[r.entry + 1] = l; // the level index, as the cast stores it
                ASSERT_EQ(Evaluate({Skill(r.number, 1)}), 1);
                const int want = r.pairs ? r.pairs[l][high] : r.number == 77 ? p77[high] : p92[high];
                EXPECT_EQ(record.damage, want);
            }
            // The Magician's enchantment: ice or fire at the index it holds, and the spacing.
            for (int fire = 0; fire < 2; ++fire) {
                Be(7);
                Learn(61);
                E()[48] = live;
                E()[49] = (l << 16) | fire;
                ASSERT_EQ(Evaluate({Skill(61, 1), 100, 150, 0, 0, 20, 0, 0, 0, 10000}), 1) << fire;
                EXPECT_EQ(record.damage, (fire ? firePairs : icePairs)[l][high]) << fire;
                EXPECT_EQ(E()[50], spacing[l] * 900 + 10000) << fire;
            }
            // The attacker's running effects on a plain attack, from D 100.
            struct EffectRow {
                int classCode, entry;
                int32_t value;
                int weapon;
                int want;
            };
            // Each entry holds the level index its cast stores.
            const EffectRow effects[] = {
                {4, 57, l, 0, 100 + rage[l]},
                {4, 89, l, 0, 100 + fury[l]},
                {4, 51, l, 0, 100 + stealth[l]},
                {9, 97, l, 0, 100 + stealth[l]},
                {5, 73, l, 0x01080000, 100 + javelinIce[l][high]},
                // The raise of A 100..150, then D rolled from it.
                {4, 91, l, 0, high ? 150 + 150 * pikeRaise[l] / 100 : 100 + 100 * pikeRaise[l] / 100},
            };
            for (const EffectRow& r : effects) {
                SCOPED_TRACE(r.entry);
                Be(r.classCode);
                E()[r.entry] = live;
                E()[r.entry + 1] = r.value;
                ASSERT_EQ(Effects({0, 100, 150, 0, 0, 20, 0, r.weapon}), 1);
                EXPECT_EQ(record.damage, r.want);
            }
        }
        // The weakening: its seconds, the life it cuts and the attack it cuts.
        Be(7);
        Learn(91);
        smUNIT* m = Monster(0, 1000, 1000);
        m->smCharInfo.attackMin = 100;
        m->smCharInfo.attackMax = 200;
        ASSERT_EQ(Evaluate({Skill(91, l + 1)}, m), 1);
        EXPECT_EQ(E()[44], static_cast<int32_t>(NOW + weakenSeconds[l] * 1000));
        EXPECT_EQ(m->timedChangeEnd, NOW + weakenSeconds[l] * 1000u);
        EXPECT_EQ(m->smCharInfo.lifeMax, 1000 - 1000 * weakenLife[l] / 100);
        EXPECT_EQ(m->smCharInfo.attackMin, 100 - 100 * weakenAttack[l] / 100);
        EXPECT_EQ(m->smCharInfo.attackMax, 200 - 200 * weakenAttack[l] / 100);
    }
}

// The Priestess's party heal at every level: its pair, its level and its range go to the other
// members of the party, at both ends of the roll; the attack itself does nothing.
TEST_F(SingleSkillTest, PartyHealAtEveryLevel) {
    Be(8);
    Learn(44);
    Client other;
    rsPLAYINFO* member = EnterAt(&other, 901, 10, 0);
    ASSERT_NE(member, nullptr);
    player->pPartyLeader = member->pPartyLeader = player;
    player->PartyMembers[0] = player;
    player->PartyMembers[1] = member;
    for (int l = 0; l < 10; ++l) {
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE(l * 10 + end);
            ScopedValue roll(SkillRoll, end ? &RollHigh : &RollLow);
            // M 10..20 and S 48 of a level 80 character.
            EXPECT_EQ(Evaluate({Skill(44, l + 1), 100, 150, 10, 20, 20, 48}), 0);
            const int want = end ? 20 + 50 + 10 * l + 80 / 3 + 48 / 6 : 10 + 40 + 10 * l + 80 / 3 + 48 / 8;
            std::vector<std::vector<BYTE>> heals;
            for (std::vector<BYTE>& m : Drain(other))
                if (static_cast<uint32_t>(WordOf(m, 4)) == MSG_RECOVERY_3) heals.push_back(std::move(m));
            ASSERT_EQ(heals.size(), 1u);
            EXPECT_EQ(WordOf(heals[0], 8), want);
            EXPECT_EQ(WordOf(heals[0], 12), l + 1);
            EXPECT_EQ(WordOf(heals[0], 16), 300 + 10 * l);
            EXPECT_EQ(WordOf(heals[0], 20), player->dwSerial);
        }
    }
    player->pPartyLeader = member->pPartyLeader = nullptr;
    player->PartyMembers[0] = player->PartyMembers[1] = nullptr;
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
    E()[52] = 2; // level 3, as its cast leaves it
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

// The rows that raise D by T[L] % with their extras, at level 1 from D 100, C 20 and hit flags
// 0x10007: the low word 2 keeps the element bits, a race bonus only against its race.
TEST_F(SingleSkillTest, RaiseRowsAddTheirExtras) {
    constexpr int NO_TARGET = -1;
    struct Row {
        int classCode, number, race;
        int d, c; // expected, from T and T2 of the row
        uint32_t flags;
    };
    const auto v = [](int c, int n) { return ValuesOf(c, n, 0); };
    const auto raised = [](int d, int q) { return d + d * q / 100; };
    const auto f126 = v(1, 26), f161 = v(1, 61), f174 = v(1, 74), a390 = v(3, 90), k460 = v(4, 60),
               a543 = v(5, 43), a593 = v(5, 93), n628 = v(6, 28), n692 = v(6, 92), s1143 = v(11, 43),
               s1161 = v(11, 61), s1176 = v(11, 76), s1129 = v(11, 29);
    const Row rows[] = {
        {1, 26, NO_TARGET, 100 + f126.t, 20, 0x10002},
        {1, 61, UNIT_SUBTYPE_DEMON, raised(100 + f161.t, f161.t2), 20, 0x10007},
        {1, 61, UNIT_SUBTYPE_UNDEAD, 100 + f161.t, 20, 0x10007},
        {1, 74, UNIT_SUBTYPE_DEMON, raised(100 + f174.t, 30), 20 + f174.t2, 0x10002},
        {1, 74, 0, 100 + f174.t, 20 + f174.t2, 0x10002},
        {3, 90, NO_TARGET, 100 + a390.t, 20, 0x10007},
        {4, 60, NO_TARGET, 100 + k460.t, 20, 0x10007},
        {5, 43, UNIT_SUBTYPE_DEMON, raised(100 + a543.t, 30), 20, 0x10007},
        {5, 93, NO_TARGET, 100 + a593.t, raised(20, a593.t2), 0x10007},
        {6, 28, NO_TARGET, 100 + n628.t, 20 + n628.t2, 0x10007},
        {6, 92, UNIT_SUBTYPE_UNDEAD, raised(100 + n692.t, n692.t2), 20, 0x10007},
        {11, 29, NO_TARGET, 100 + s1129.t, 20, 0x10007},
        {11, 43, 0, raised(100 + s1143.t, 30), raised(20, s1143.t2), 0x10007},
        {11, 43, NO_TARGET, 100 + s1143.t, raised(20, s1143.t2), 0x10007},
        {11, 61, UNIT_SUBTYPE_DEMON, raised(100 + s1161.t, 30), 20, 0x10007},
        {11, 76, NO_TARGET, 100 + s1176.t, raised(20, s1176.t2), 0x10007},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.classCode << "/" << r.number << " race " << r.race);
        Be(r.classCode, 80);
        Learn(r.number);
        smUNIT* target = r.race == NO_TARGET ? nullptr : Monster(r.race);
        Fill({Skill(r.number, 1)}, 100);
        record.hitFlags = 0x10007;
        ASSERT_EQ(EvaluateSkillAttack(player, target, &record, message), 1);
        EXPECT_EQ(record.damage, r.d);
        EXPECT_EQ(C(), r.c);
        EXPECT_EQ(record.hitFlags, r.flags);
    }
}

// The rows with rules of their own that read the player's running entries, the target's race, the
// hit number or the count word, from D 100, C 20, hit flags 0x10007, A 100..150, level 80.
TEST_F(SingleSkillTest, OwnRowsReadTheirEntriesAndRace) {
    constexpr int NO_TARGET = -1;
    struct Entry {
        int at;
        int32_t value;
    };
    struct Row {
        const char* what;
        int classCode, number, race;
        Attack attack;
        std::vector<Entry> entries;
        int result;
        int lowD, highD, c;
        uint32_t flags;
        uint32_t highFlags = 0; // when the high roll shows in the flags
    };
    const int live = static_cast<int>(NOW + 5000);
    const auto v = [](int c, int n) { return ValuesOf(c, n, 0); };
    const auto f142 = v(1, 42), k475 = v(4, 75), a545 = v(5, 45), a358 = v(3, 58), p926 = v(9, 26),
               s1126 = v(11, 26), p858 = v(8, 58);
    const Row rows[] = {
        {"Priestess 58 with A above M",
         8,
         58,
         0,
         {Skill(58, 1), 100, 150, 50, 80},
         {},
         1,
         p858.pairMin + 40 + 50,
         p858.pairMax + 40 + 2 * 80,
         0,
         0x10007},
        {"Priestess 58 with A.min not above M.min",
         8,
         58,
         0,
         {Skill(58, 1), 100, 150, 100, 80},
         {},
         0,
         100,
         100,
         20,
         0x10007},
        {"Priestess 58 without a target",
         8,
         58,
         NO_TARGET,
         {Skill(58, 1), 100, 150, 50, 80},
         {},
         0,
         100,
         100,
         20,
         0x10007},
        {"Mechanician 61: entry 31 high word is the low end",
         2,
         61,
         UNIT_SUBTYPE_MECHANIC,
         {Skill(61, 1)},
         {{30, live}, {31, (40 << 16) | 60}},
         1,
         60,
         90,
         0,
         0x50007},
        {"Mechanician 61 without a target",
         2,
         61,
         NO_TARGET,
         {Skill(61, 1)},
         {{30, live}, {31, (40 << 16) | 60}},
         0,
         100,
         100,
         20,
         0x10007},
        {"Mechanician 76 at the level entry 56 holds",
         2,
         76,
         UNIT_SUBTYPE_MECHANIC,
         {Skill(76, 1)},
         {{55, live}, {56, 2}}, // level 3
         1,
         65,
         78,
         0,
         0x50007},
        {"Mechanician 76 not running", 2, 76, 0, {Skill(76, 1)}, {}, 0, 100, 100, 20, 0x10007},
        {"Archer 42 with entry 63's high word added",
         3,
         42,
         NO_TARGET,
         {Skill(42, 1)},
         {{32, live}, {33, (90 << 16) | 70}, {63, live}, {64, (5 << 16) | 3}},
         1,
         75,
         95,
         0,
         0x10007},
        {"Archer 58 on the first shot",
         3,
         58,
         NO_TARGET,
         {Skill(58, 1, 0)},
         {},
         1,
         100 + a358.pairMin,
         100 + a358.pairMax,
         0,
         0x10007 | 0x30000 | (static_cast<uint32_t>(a358.pairMin) << 20),
         0x10007 | 0x30000 | (static_cast<uint32_t>(a358.pairMax) << 20)},
        {"Archer 58 on a later shot", 3, 58, NO_TARGET, {Skill(58, 1, 1)}, {}, 1, 100, 100, 20, 0x10007},
        {"Fighter 42 second hit",
         1,
         42,
         NO_TARGET,
         {Skill(42, 1), 100, 150, 0, 0, 20, 0, 0, 2},
         {},
         1,
         100 + f142.t,
         100 + f142.t,
         0,
         0x10002},
        {"Fighter 42 first hit",
         1,
         42,
         NO_TARGET,
         {Skill(42, 1), 100, 150, 0, 0, 20, 0, 0, 1},
         {},
         1,
         100 + f142.t,
         100 + f142.t,
         20,
         0x10007},
        {"Pikeman 75 with +44 set",
         4,
         75,
         NO_TARGET,
         {Skill(75, 1), 100, 150, 1},
         {},
         1,
         100 + k475.t,
         100 + k475.t,
         20,
         0x10007},
        {"Pikeman 75 with +44 zero",
         4,
         75,
         NO_TARGET,
         {Skill(75, 1)},
         {},
         1,
         100 + k475.t2,
         100 + k475.t2,
         20,
         0x10007},
        {"Atalanta 45 on a mutant",
         5,
         45,
         UNIT_SUBTYPE_MUTANT,
         {Skill(45, 1)},
         {},
         1,
         100 + a545.pairMin + a545.pairMin * 50 / 100 + 80 / 3,
         100 + a545.pairMax + a545.pairMax * 50 / 100 + 80 / 3,
         20,
         0x10007 | 0x30000 | static_cast<uint32_t>(a545.pairMin + a545.pairMin * 50 / 100) << 20,
         0x10007 | 0x30000 | static_cast<uint32_t>(a545.pairMax + a545.pairMax * 50 / 100) << 20},
        {"Priestess 77 at the level entry 79 holds",
         8,
         77,
         NO_TARGET,
         {Skill(77, 1)},
         {{78, live}, {79, 1}}, // level 2
         1,
         90,
         130,
         0,
         0x10007},
        {"Priestess 92 at the level entry 81 holds",
         8,
         92,
         NO_TARGET,
         {Skill(92, 1)},
         {{80, live}, {81, 1}}, // level 2
         1,
         190,
         230,
         0,
         0x10007},
        {"Class 9 skill 26 without a target",
         9,
         26,
         NO_TARGET,
         {Skill(26, 1)},
         {},
         0,
         100 + p926.pairMin,
         100 + p926.pairMax,
         20,
         0x10007},
        {"Class 9 skill 26 on a mutant",
         9,
         26,
         UNIT_SUBTYPE_MUTANT,
         {Skill(26, 1)},
         {},
         1,
         (100 + p926.pairMin) * 130 / 100,
         (100 + p926.pairMax) * 130 / 100,
         20,
         0},
        {"Class 11 skill 26 on a mechanic",
         11,
         26,
         UNIT_SUBTYPE_MECHANIC,
         {Skill(26, 1)},
         {},
         1,
         (100 + s1126.pairMin) * 130 / 100,
         (100 + s1126.pairMax) * 130 / 100,
         20,
         0},
        {"Class 11 skill 26 on a demon",
         11,
         26,
         UNIT_SUBTYPE_DEMON,
         {Skill(26, 1)},
         {},
         1,
         100 + s1126.pairMin,
         100 + s1126.pairMax,
         20,
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(r.classCode, 80);
            Learn(r.number);
            for (const Entry& e : r.entries)
                E()[e.at] = e.value;
            smUNIT* target = r.race == NO_TARGET ? nullptr : Monster(r.race);
            Fill(r.attack, 100);
            record.hitFlags = 0x10007;
            ASSERT_EQ(EvaluateSkillAttack(player, target, &record, message), r.result);
            EXPECT_EQ(record.damage, high ? r.highD : r.lowD) << high;
            EXPECT_EQ(C(), r.c);
            EXPECT_EQ(record.hitFlags, high && r.highFlags ? r.highFlags : r.flags) << high;
        }
    }
}

// The lightning of the Mechanician's skill 61 is shown to the players near: its caster, the skill
// and the target.
TEST_F(SingleSkillTest, MechanicianLightningIsShownNear) {
    Be(2);
    Learn(61);
    E()[30] = static_cast<int32_t>(NOW + 5000);
    E()[31] = (40 << 16) | 60;
    smUNIT* m = Monster();
    Drain(client);
    ASSERT_EQ(Evaluate({Skill(61, 1)}, m), 1);
    const auto got = Got(0x50320A20);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(WordOf(got[0], 8), player->dwSerial);
    EXPECT_EQ(WordOf(got[0], 12), 61);
    EXPECT_EQ(WordOf(got[0], 16), m->smCharInfo.serial);
    EXPECT_EQ(WordOf(got[0], 20), 0);
    // Not running: the entry is cleared with its value and nothing is shown.
    E()[30] = static_cast<int32_t>(NOW - 1);
    EXPECT_EQ(Evaluate({Skill(61, 1)}, m), 0);
    EXPECT_EQ(E()[31], 0);
    EXPECT_TRUE(Got(0x50320A20).empty());
}

// The attacker's running effects one at a time, from D 100, C 20 and a plain attack of an
// ordinary player (so the guarded steps run).
TEST_F(SingleSkillTest, AttackersEffectsAddTheirBonus) {
    struct Entry {
        int at;
        int32_t value;
    };
    struct Row {
        const char* what;
        std::vector<Entry> entries;
        int skill, weapon;
        int d, c;
        uint32_t flags;
    };
    const int live = static_cast<int>(NOW + 5000);
    // The entries that name a level hold its index 0..9, as the cast stores it.
    const Row rows[] = {
        {"Fighter rage at level 3", {{57, live}, {58, 2}}, 0, 0, 128, 20, 0},
        {"Fighter fury at level 2", {{89, live}, {90, 1}}, 0, 0, 240, 20, 0},
        {"class 10 skill 45", {{99, live}, {100, 17}}, 0, 0, 117, 20, 0},
        {"Archer 76: low word of entry 64", {{63, live}, {64, (5 << 16) | 3}}, Skill(27, 1), 0, 103, 20, 0},
        {"Archer 76 not on skill 42", {{63, live}, {64, (5 << 16) | 3}}, Skill(42, 1), 0, 100, 20, 0},
        {"Knight party skill", {{22, live}, {23, 15}}, 0, 0, 115, 20, 0},
        {"Knight 76", {{69, live}, {70, 9}}, 0, 0, 109, 20, 0},
        {"Atalanta 76 ice with a javelin",
         {{73, live}, {74, 1}}, // level 2
         0,
         0x01080000,
         142,
         20,
         0x40000 | (42 << 20)},
        {"Atalanta 76 with another weapon", {{73, live}, {74, 1}}, 0, 0x01070000, 100, 20, 0},
        {"entry 184 holding 161", {{184, 161}, {185, live}, {186, 25}}, 0, 0, 125, 20, 0},
        {"entry 184 holding another code", {{184, 160}, {185, live}, {186, 25}}, 0, 0, 100, 20, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScopedValue roll(SkillRoll, &RollLow);
        Be(4);
        for (const Entry& e : r.entries)
            E()[e.at] = e.value;
        EXPECT_EQ(Effects({r.skill, 100, 150, 0, 0, 20, 0, r.weapon}, 100), 1);
        EXPECT_EQ(record.damage, r.d);
        EXPECT_EQ(C(), r.c);
        EXPECT_EQ(record.hitFlags, r.flags);
    }
    // Reached its end: entries 184 and 185 cleared, nothing added.
    Be(4);
    E()[184] = 161;
    E()[185] = static_cast<int32_t>(NOW);
    E()[186] = 25;
    EXPECT_EQ(Effects({0}, 100), 1);
    EXPECT_EQ(record.damage, 100);
    EXPECT_EQ(E()[184], 0);
    EXPECT_EQ(E()[185], 0);
}

// The protection marks that raise the critical, and the two that count only in field 33.
TEST_F(SingleSkillTest, ItemProtectionMarksByCodeAndField) {
    struct Row {
        int32_t code;
        int field;
        int d, c;
    };
    const Row rows[] = {
        {0x080B0600, 0, 100, 25}, {0x080A0100, 0, 100, 20},  {0x080A0100, 33, 20, 20},
        {0x080A0200, 0, 100, 20}, {0x080A0200, 33, 100, 25},
    };
    Be(1);
    PlayerTimedMark& mark = CombatValuesOf(player)->itemProtection;
    const int32_t field = player->nField;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.code << std::dec << " field " << r.field);
        mark = {NOW + 1000, r.code, 5};
        player->nField = r.field;
        EXPECT_EQ(Effects({Skill(45, 1)}, 100), 1);
        EXPECT_EQ(record.damage, r.d);
        EXPECT_EQ(C(), r.c);
    }
    player->nField = field;
    mark = {};
}

// A tamed undead becomes the player's creature: its master and mark, its owner's name, its race,
// its targets dropped, and the effect shown near for T3 seconds.
TEST_F(SingleSkillTest, TamedUndeadBecomesThePlayersCreature) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(6);
    Learn(59);
    // The creature's seconds stand on the skill's third line.
    const auto t = ValuesOf(6, 59, 0, {0, 0, 3, 0, 0, 0});
    ASSERT_GT(t.t, 0);
    ASSERT_GT(t.t3, 0);
    smUNIT* m = Monster(UNIT_SUBTYPE_UNDEAD, 800, 1000);
    m->summonMark = 2;
    m->targetWords[0] = m->targetWords[1] = 7;
    m->monsterRules[4] = 9;
    Drain(client);
    EXPECT_EQ(Evaluate({Skill(59, 1)}, m), 0);
    EXPECT_EQ(m->summonMark, 3);
    EXPECT_EQ(m->smCharInfo.unitSubtype, UNIT_SUBTYPE_SUMMONED);
    EXPECT_EQ(m->targetWords[0], 0);
    EXPECT_EQ(m->targetWords[1], 0);
    EXPECT_EQ(m->monsterRules[4], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&m->smCharInfo) + 97, player->CharInfo.szName);
    const auto got = Got(0x4847005C);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(WordOf(got[0], 8), m->smCharInfo.serial);
    EXPECT_EQ(WordOf(got[0], 12), 288);
    EXPECT_EQ(WordOf(got[0], 16), t.t3);
    EXPECT_EQ(WordOf(got[0], 20), 0);
}

// The Priestess's heal goes to the unit or player the message names when the powers it claims
// are within the server's; claimed beyond them, nothing is healed.
TEST_F(SingleSkillTest, PriestessHealWithinTheServersPower) {
    ScopedValue roll(SkillRoll, &RollHigh);
    Be(8, 80, 100, 150);
    Learn(26);
    const auto t = ValuesOf(8, 26, 0);
    struct Row {
        int mMin, mMax;
        bool healed;
    };
    for (const Row& r : {Row{100, 150, true}, Row{101, 150, false}, Row{100, 151, false}}) {
        SCOPED_TRACE(testing::Message() << r.mMin << ".." << r.mMax);
        Drain(client);
        Fill({Skill(26, 1), 100, 150, r.mMin, r.mMax, 20, 40}, 100);
        Put32(message, 16, player->dwSerial);
        EXPECT_EQ(EvaluateSkillAttack(player, nullptr, &record, message), 0);
        const auto got = Got(0x484700D2);
        ASSERT_EQ(got.size(), r.healed ? 1u : 0u);
        if (!r.healed) continue;
        EXPECT_EQ(WordOf(got[0], 8), 0);
        EXPECT_EQ(WordOf(got[0], 12), t.pairMax + 40 / 2 + 150);
        EXPECT_EQ(WordOf(got[0], 16), player->dwSerial);
        EXPECT_EQ(WordOf(got[0], 20), player->dwSerial);
    }
}

// A boost whose end is now is over: it adds nothing and is cleared.
TEST_F(SingleSkillTest, BoostEndingNowAddsNothing) {
    ScopedValue roll(SkillRoll, &RollLow);
    Be(7);
    Learn(92);
    for (int entry : {42, 46}) {
        SCOPED_TRACE(entry);
        E()[entry] = static_cast<int32_t>(NOW);
        E()[entry + 1] = 100;
        ASSERT_EQ(Evaluate({Skill(92, 1)}), 1);
        const int b1 = ValuesOf(7, 92, 0).pairMin;
        EXPECT_EQ(record.damage, 100 + b1 + b1 * 10 / 100);
        EXPECT_EQ(E()[entry], 0);
        EXPECT_EQ(E()[entry + 1], 0);
    }
}

// The rows that show their hit on the target relay it through the player's link: the target the
// message names, the level index, the class and the skill (class 10: a skill code); none without a
// target.
TEST_F(SingleSkillTest, SkillOnTargetIsRelayed) {
    struct Row {
        int classCode, number;
        int32_t shown;
    };
    const Row rows[] = {{1, 91, 91}, {3, 90, 90}, {10, 43, 0x50020002}, {10, 60, 0x50040003}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.classCode << "/" << r.number);
        Be(r.classCode);
        Learn(r.number);
        Drain(client);
        ASSERT_EQ(Evaluate({Skill(r.number, 3)}), 1);
        EXPECT_TRUE(Got(0x50320120).empty());
        smUNIT* target = Monster();
        ASSERT_EQ(Evaluate({Skill(r.number, 3)}, target), 1);
        // The target is this server's: the Soul Manacle's hold is put on it here, as it is relayed.
        const bool held = r.classCode == 10 && r.number == 43;
        EXPECT_EQ(target->serverStunSteps,
                  held ? SoulManacleSeconds[2] * combat_rules::MONSTER_STEPS_PER_SECOND : 0);
        const auto got = Got(0x50320120);
        ASSERT_EQ(got.size(), 1u);
        constexpr int at = 8; // the relayed message inside its wrapper
        EXPECT_EQ(WordOf(got[0], at + 4), static_cast<int32_t>(0x484700C1));
        EXPECT_EQ(WordOf(got[0], at + 8), 5001);
        EXPECT_EQ(WordOf(got[0], at + 12), 2);
        EXPECT_EQ(WordOf(got[0], at + 16), r.classCode);
        EXPECT_EQ(WordOf(got[0], at + 20), r.shown);
    }
}

// The hold of a skill on its target: only the Shaman's Soul Manacle, on a living monster, for the
// seconds of its level index; a longer hold it is under already is kept.
TEST_F(SingleSkillTest, TheSoulManacleHoldsALivingMonsterForItsSeconds) {
    const int steps = combat_rules::MONSTER_STEPS_PER_SECOND;
    struct Case {
        const char* what;
        int32_t classCode, skill, level;
        int life, heldBefore;
        int applied, heldAfter;
    } cases[] = {
        {"the lowest level", 10, SKILL_CODE_SOUL_MANACLE, 0, 100, 0, 1, 1 * steps},
        {"the highest level", 10, SKILL_CODE_SOUL_MANACLE, 9, 100, 0, 1, 5 * steps},
        {"a longer hold kept", 10, SKILL_CODE_SOUL_MANACLE, 0, 100, 9 * steps, 1, 9 * steps},
        {"a level index past the table", 10, SKILL_CODE_SOUL_MANACLE, 10, 100, 0, 0, 0},
        {"a negative level index", 10, SKILL_CODE_SOUL_MANACLE, -1, 100, 0, 0, 0},
        {"the Haunt adds nothing", 10, SKILL_CODE_HAUNT, 5, 100, 0, 0, 0},
        {"another class", 3, SKILL_CODE_SOUL_MANACLE, 5, 100, 0, 0, 0},
        {"a dead monster", 10, SKILL_CODE_SOUL_MANACLE, 5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* target = Monster(0, c.life);
        target->serverStunSteps = c.heldBefore;
        EXPECT_EQ(ApplySkillOnTarget(
                      target, MakeSkillOnTarget(target->smCharInfo.serial, c.level, c.classCode, c.skill)),
                  c.applied);
        EXPECT_EQ(target->serverStunSteps, c.heldAfter);
    }
    EXPECT_EQ(ApplySkillOnTarget(nullptr, MakeSkillOnTarget(0, 0, 10, SKILL_CODE_SOUL_MANACLE)), 0);
}

// The guarded steps that raise the attack power before rolling it, on a plain attack from A
// 100..150 and M 50..80: each with its weapon, or with another weapon that leaves it out.
TEST_F(SingleSkillTest, GuardedStepsRaiseThePowerByWeapon) {
    struct Entry {
        int at;
        int32_t value;
    };
    struct Row {
        const char* what;
        int classCode;
        std::vector<Entry> entries;
        int weapon;
        bool high;
        int d, aMin, aMax;
    };
    const int live = static_cast<int>(NOW + 5000);
    const Row rows[] = {
        {"class 2 skill 44 with its weapon", 4, {{12, live}, {13, 50}}, 0x01060000, false, 125, 125, 185},
        {"class 2 skill 44 with another weapon", 4, {{12, live}, {13, 50}}, 0x01050000, false, 100, 100, 150},
        {"class 5 skill 59: low word of entry 37",
         4,
         {{36, live}, {37, (9 << 16) | 20}},
         0,
         true,
         170,
         100,
         150},
        {"class 5 skill 74: high word of entry 72",
         4,
         {{71, live}, {72, (30 << 16) | 5}},
         0,
         true,
         180,
         100,
         150},
        {"party skill of class 2, A.max by half", 2, {{86, live}, {87, 20}}, 0x01010000, true, 165, 100, 165},
        {"party skill of class 2, both",
         2,
         {{86, live}, {87, 20}, {88, 1}},
         0x01080000,
         false,
         120,
         120,
         180},
        {"party skill with the class 2 weapon it leaves out",
         2,
         {{86, live}, {87, 20}},
         0x01040000,
         true,
         100,
         100,
         150},
        {"party skill on another class, any weapon",
         4,
         {{86, live}, {87, 20}},
         0x01040000,
         true,
         165,
         100,
         165},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScopedValue roll(SkillRoll, r.high ? &RollHigh : &RollLow);
        Be(r.classCode);
        for (const Entry& e : r.entries)
            E()[e.at] = e.value;
        EXPECT_EQ(Effects({0, 100, 150, 50, 80, 20, 0, r.weapon}, 100), 1);
        EXPECT_EQ(record.damage, r.d);
        EXPECT_EQ(Get16(message, 40), r.aMin);
        EXPECT_EQ(Get16(message, 42), r.aMax);
    }
}

// The running effects read their per-level values at the level the cast stored: each effect cast
// through the server's own handler, then a plain attack (or the skill that feeds on it), with the
// rolls at either end. D starts at 100, A 100..150.
TEST_F(SingleSkillTest, EffectsReadTheLevelTheirCastStored) {
    struct Row {
        const char* what;
        int classCode, number, level;
        int attackSkill; // 0: a plain attack through the attacker's effects
        int weapon;
        int lowD, highD;
    };
    const Row rows[] = {
        {"rage at level 1 adds 20", 1, 75, 1, 0, 0, 120, 120},
        {"rage at level 10 adds 56", 1, 75, 10, 0, 0, 156, 156},
        {"fury at level 2 adds 140", 1, 93, 2, 0, 0, 240, 240},
        {"class 4 stealth at level 3 adds 30 %", 4, 59, 3, 0, 0, 130, 130},
        {"class 9 stealth at level 1 adds 10 %", 9, 61, 1, 0, 0, 110, 110},
        {"power raise at level 1 is 30 %", 4, 92, 1, 0, 0, 130, 195},
        {"ice arrows at level 1 add 40..50", 5, 76, 1, 0, 0x01080000, 140, 150},
        {"spark at level 1 is 30..40", 2, 76, 1, 76, 0, 30, 40},
        {"priest 77 at level 1 is 80..120", 8, 77, 1, 77, 0, 80, 120},
        {"priest 92 at level 1 is 170..210", 8, 92, 1, 92, 0, 170, 210},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const bool high : {false, true}) {
            ScopedValue roll(SkillRoll, high ? &RollHigh : &RollLow);
            Be(r.classCode);
            Learn(r.number, r.level);
            sSKILL_USE cast = MakeSkillUse(MSG_SKILL_CAST, 0, SkillCastWord(r.number, r.level), 0, 0);
            ASSERT_EQ(HandleSkillCast(player, &cast), 1);
            Drain(client);
            const Attack attack{
                r.attackSkill ? Skill(r.attackSkill, r.level) : 0, 100, 150, 50, 80, 20, 0, r.weapon};
            if (r.attackSkill)
                EXPECT_EQ(Evaluate(attack), 1);
            else
                EXPECT_EQ(Effects(attack), 1);
            EXPECT_EQ(record.damage, high ? r.highD : r.lowD);
        }
    }
}

} // namespace single_skill_rules_test
