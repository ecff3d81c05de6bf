// An evaluated area record on the monsters of a running test server: resistances, class bonuses
// and absorption, the statuses, the push-backs, the cuts, the death and its killer, and the
// critical chance and siege scores.
#include "combat_fixture.h"

#include "gamedata/clan_code.h"
#include "server/combat/combat_rules.h"

namespace monster_damage_test {

using namespace combat_test;

// The serial the test player is created with. A score table kept by player names its row by this
// number, so the score test looks for it in table[0].
constexpr int kSerial = 7101;

// googletest builds a new fixture object for each test, so p is null until SetUp has run. The
// cases inside one test share a single player, though, and must set or put back the fields of it
// that they depend on.
class MonsterDamageTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        p = Player(cl, kSerial);
    }
    Client cl;
    rsPLAYINFO* p = nullptr;
};

// Each case sends one record at one monster of 1000 life and compares the life lost. Fire of 100
// against a resistance of 30 loses 30 percent and takes 70. A resistance of -200 counts only as
// -100, so the same fire doubles to 200 and does not triple to 300.
TEST_F(MonsterDamageTest, ElementsAndClassBonusesSetTheDamage) {
    struct Case {
        const char* what;
        // skillValue holds the skill in its low byte and the level from bit 8 up, so 0x300 | 60 is
        // skill 60 at level 3.
        int classCode, skillValue, kind, damage;
        // resistIndex is the slot of the monster's resist array that the case fills: 2 answers
        // fire, 3 ice, 4 lightning and 5 poison. The cases about class bonuses put a 0 into slot
        // 0, which changes nothing.
        int resistIndex, resist, race, absorb;
        int lifeLost;
    };
    // The race decides as much as the skill does. Class 2's skill 27 adds to the damage on a
    // mechanic but leaves 100 on a demon, while class 3's skill 60 at level 3 adds 15 percent on a
    // demon and takes 115.
    const Case cases[] = {
        {"fire against 30", 1, 0, 100, 100, 2, 30, 0, 0, 70},
        {"fire against -200 (as -100)", 1, 0, 100, 100, 2, -200, 0, 0, 200},
        {"a magician's halved fire", 7, 77, 100, 100, 2, 0, 0, 0, 50},
        {"lightning against 50", 1, 0, 101, 100, 4, 50, 0, 0, 50},
        {"ice against 10", 1, 0, 104, 100, 3, 10, 0, 0, 90},
        {"poison against 20", 1, 0, 106, 100, 5, 20, 0, 0, 80},
        {"plain ignores the resistances", 1, 0, 0, 100, 2, 50, 0, 0, 100},
        {"holy on undead with lightning 50", 1, 0, 103, 100, 4, 50, UNIT_SUBTYPE_UNDEAD, 0, 143},
        {"class 2 skill 27 on a mechanic with absorption 10", 2, 27, 0, 100, 0, 0, UNIT_SUBTYPE_MECHANIC, 10,
         135},
        {"class 2 skill 27 on a demon", 2, 27, 0, 100, 0, 0, UNIT_SUBTYPE_DEMON, 0, 100},
        {"class 3 skill 60 level 3 on a demon", 3, 0x300 | 60, 0, 100, 0, 0, UNIT_SUBTYPE_DEMON, 0, 115},
        {"class 5 skill 60 on undead", 5, 60, 0, 100, 0, 0, UNIT_SUBTYPE_UNDEAD, 0, 150},
        {"class 6 skill 26 on a raceless monster", 6, 26, 0, 100, 0, 0, 0, 0, 130},
        {"an absorption above 100 heals nothing", 1, 0, 0, 100, 0, 0, 0, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* m = Monster();
        m->smCharInfo.resist[c.resistIndex] = static_cast<int16_t>(c.resist);
        m->smCharInfo.unitSubtype = c.race;
        m->smCharInfo.absorb = c.absorb;
        p->CharInfo.classCode = c.classCode;
        AreaAttackRecord r = Record(c.kind, c.damage, {m});
        ApplyAreaAttackToMonsters(p, &r, kCombatField, c.skillValue, 0);
        EXPECT_EQ(1000 - m->smCharInfo.life, c.lifeLost);
        // The largest loss in the table is 200 of 1000, so no case kills, and a monster that
        // survives must not name a killer.
        EXPECT_EQ(m->killerPlayer, nullptr);
        // The monster leaves the area and gives up its use mark here, so it plays no part in the
        // cases that follow.
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

// The chance is a roll, so a case asks twenty equal monsters whether at least one took critical
// damage, not how many did. The message's value can pull the chance down: with -100 none is
// critical although the server's own value is 70.
TEST_F(MonsterDamageTest, ACriticalIsRolledAgainstTheMessagesCriticalValue) {
    // A fixed seed makes the rolls the same on each run, so the outcome over twenty monsters does
    // not change from run to run.
    testing_support::ScopedRandState rand(7);
    p->CharInfo.classCode = 1;
    struct Case {
        const char* what;
        int16_t serverCritical;
        int messageCritical;
        bool crits; // some of twenty monsters take the critical damage
    };
    const Case cases[] = {
        {"a message's critical below the server's", 70, -100, false},
        {"a message's critical at the server's", 70, 70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackValuesOf(p)->critical = c.serverCritical;
        std::vector<smUNIT*> monsters;
        // The record starts with no targets; the loop below appends each server id and raises
        // count with it, so the two stay in step.
        AreaAttackRecord r = Record(0, 100, {});
        r.radius = 200;
        for (int i = 0; i < 20; ++i) {
            smUNIT* m = Monster();
            monsters.push_back(m);
            r.targets[r.count++] = static_cast<int32_t>(m->serverId);
        }
        // No target was given when the record was made, so the centre is placed by hand, on the
        // first monster.
        r.x = monsters[0]->pX;
        r.y = monsters[0]->pY;
        r.z = monsters[0]->pZ;
        ApplyAreaAttackToMonsters(p, &r, kCombatField, 0x100 | 76, c.messageCritical);
        int crits = 0;
        for (smUNIT* m : monsters) {
            // A critical hit turns the 100 damage into 170 and leaves 830 life; a plain hit would
            // leave 900 and is not counted.
            crits += m->smCharInfo.life == 1000 - 170;
            RemoveAreaMonster(area, m);
            m->inUse = 0;
        }
        EXPECT_EQ(crits > 0, c.crits);
    }
    // The critical value goes back to 0, so the 70 of the last case does not stay behind in the
    // player's attack values.
    AttackValuesOf(p)->critical = 0;
}

// A monster is hit only if the record lists it, it lies within the radius and its kind marks it as
// a monster. The three others each fail one of these conditions and keep their 1000 life.
TEST_F(MonsterDamageTest, OnlyListedLivingMonstersInRangeOfANearCentreAreHit) {
    smUNIT* listed = Monster(0x100, 0, 0);
    smUNIT* unlisted = Monster(0x100, 5, 0);
    smUNIT* far = Monster(0x100, 400, 0);
    smUNIT* npc = Monster(0x100, 0, 5);
    npc->smCharInfo.kind = 0;
    // The two targets that must be skipped stand before the good one, so the test also shows that
    // a skipped target does not end the walk through the list.
    AreaAttackRecord r = Record(0, 100, {far, npc, listed});
    // The centre is set to the player's place at 0, 0. Positions hold 256 steps to a unit, hence
    // the factor on the ground height.
    r.x = r.z = 0;
    r.y = kCombatGround * 256;
    ApplyAreaAttackToMonsters(p, &r, kCombatField, 0, 0);
    EXPECT_EQ(listed->smCharInfo.life, 900);
    EXPECT_EQ(unlisted->smCharInfo.life, 1000);
    EXPECT_EQ(far->smCharInfo.life, 1000);
    EXPECT_EQ(npc->smCharInfo.life, 1000);
    // The monster that was hit becomes the player's focus; the skipped ones ahead of it in the
    // list do not.
    EXPECT_EQ(p->pFocus, listed);

    struct Case {
        const char* what;
        std::function<void()> set, reset;
        int area;
    };
    // These cases refuse the whole attack before any target is looked at, so the listed monster
    // stays at the 900 life the first hit left it. The distant player stands 1000 units off, well
    // past the 300 that IsPlayerNearPoint allows.
    const Case refused[] = {
        {"a centre far from the player", [&] { p->x = 1000 * 256; }, [&] { p->x = 0; }, kCombatField},
        {"a hidden player", [&] { p->bHidden = 1; }, [&] { p->bHidden = 0; }, kCombatField},
        {"an area number out of range", [] {}, [] {}, 64},
        {"an area without a stage", [] {}, [] {}, kCombatField + 2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        c.set();
        ApplyAreaAttackToMonsters(p, &r, c.area, 0, 0);
        // The state is put back before the next case; otherwise a later one could be refused for
        // an earlier case's reason and prove nothing.
        c.reset();
        EXPECT_EQ(listed->smCharInfo.life, 900);
    }
    // A hidden administrator of level 4 still hits.
    p->bHidden = 1;
    p->nAdminLevel = 4;
    ApplyAreaAttackToMonsters(p, &r, kCombatField, 0, 0);
    EXPECT_EQ(listed->smCharInfo.life, 800);
}

// A hit of 1200 on 1000 life kills, and the monster then names the player as its killer. The
// summon stands in the same list and takes the same record, yet keeps its full life because its
// summoner is the attacker.
TEST_F(MonsterDamageTest, AMonsterThatDiesNamesItsKillerAndTheOwnSummonIsSpared) {
    smUNIT* m = Monster();
    smUNIT* own = Monster(0x100, 3, 0);
    // The summon is marked by its subtype, its summon mark and its summoner together, and all
    // three are set before the attack.
    own->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    own->summonMark = 1;
    own->summoner = p;
    AreaAttackRecord r = Record(0, 1200, {m, own});
    ApplyAreaAttackToMonsters(p, &r, kCombatField, 0, 0);
    EXPECT_LT(m->smCharInfo.life, 1);
    EXPECT_EQ(m->killerPlayer, p);
    EXPECT_EQ(own->smCharInfo.life, 1000);
    // A damage far past the life's range does not wrap it into life.
    smUNIT* big = Monster(0x100, 0, 3);
    AreaAttackRecord huge = Record(0, 2000000000, {big});
    ApplyAreaAttackToMonsters(p, &huge, kCombatField, 0, 0);
    EXPECT_LT(big->smCharInfo.life, 1);
    EXPECT_EQ(big->killerPlayer, p);
}

// Two ways of moving a monster are told apart here. A flinch from skill 59 needs a stun rate above
// 0, and a rate of 1 is enough on rank 0. A push-away, kind 1, moves the monster even at rate 0.
// Listed bosses withstand both, even at a rate of 100.
TEST_F(MonsterDamageTest, PushesAndFlinchesFollowTheStunRateAndTheBossRules) {
    struct Case {
        const char* what;
        int classCode, skill, code, rank, stunRate, kind;
        bool moved;
    };
    const Case cases[] = {
        {"skill 59 on a rank-0 monster always flinches", 7, 59, 0x100, 0, 1, 0, true},
        {"skill 59 on a listed boss never does", 7, 59, 0x1680, 0, 100, 0, false},
        {"class 8 skill 59 on a rank-0 monster", 8, 59, 0x100, 0, 1, 0, true},
        {"no stun rate, no flinch", 7, 59, 0x100, 0, 0, 0, false},
        {"lightning that does not push", 1, 0, 0x100, 0, 100, 105, false},
        {"a push-away moves a monster", 1, 0, 0x100, 0, 0, 1, true},
        {"a push-away never moves a listed boss", 1, 0, 0x2357, 0, 100, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* m = Monster(c.code, 20, 0);
        // The rank is carried in displayMode.
        m->smCharInfo.displayMode = static_cast<int16_t>(c.rank);
        m->monsterInfo.stunRate = c.stunRate;
        p->CharInfo.classCode = c.classCode;
        // A push-away moves by its radius less the distance: 30 units here, on the ground.
        AreaAttackRecord r = Record(c.kind, 100, {m}, c.kind == 1 ? 50 : 200);
        // The position is kept before the attack, since movement is judged by comparing with it on
        // both ground axes.
        const int x = m->pX, z = m->pZ;
        ApplyAreaAttackToMonsters(p, &r, kCombatField, c.skill, 0);
        EXPECT_EQ(m->pX != x || m->pZ != z, c.moved);
        if (c.moved) {
            EXPECT_GT(m->pX, x); // away from the player at 0, 0
        }
        if (c.kind == 1 && c.moved) {
            // Only the push-away is checked for this state word; a flinch moves the monster too
            // but is not held to it.
            EXPECT_EQ(m->stateWord, 64);
        }
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

// Durations are counted in steps. A stun of 10 lasts 160 steps, and an organic resistance of 50
// halves it to 80. A freeze of level 5 lasts 10 seconds at 17 steps each, 170, and an ice
// resistance of 50 leaves 85.
TEST_F(MonsterDamageTest, StatusesLastByLevelResistanceAndKind) {
    struct Case {
        const char* what;
        int kind, damage, radius, skillValue, classCode;
        // organic goes into resistance slot 0 and shortens stuns; ice goes into slot 3 and
        // shortens freezes.
        int16_t organic, ice;
        int stun, slow, speed, freezeMark, secondSlow;
    };
    // Slow A at level 2 lasts 6 * 17 = 102 steps and takes 6 percent off a speed of 240: 1440 /
    // 100 is cut to 14, leaving 226. Slow B at level 10 lasts 12 * 17 = 204 steps and takes 26
    // off, leaving 214.
    const Case cases[] = {
        {"a stun of 10", 2, 10, 200, 0, 1, 0, 0, 160, 0, 0, 0, 0},
        {"a stun of 10 against organic 50", 8, 10, 200, 0, 1, 50, 0, 80, 0, 0, 0, 0},
        {"a freeze of level 5", 3, 0, 88, 0, 1, 0, 0, 0, 170, 0, 0, 0},
        {"a freeze of level 5 against ice 50", 3, 0, 88, 0, 1, 0, 50, 0, 85, 0, 0, 0},
        {"a freeze of no level's radius", 3, 0, 200, 0, 1, 0, 0, 0, 175, 0, 0, 0},
        {"the freeze of skill 74", 3, 0, 88, 74, 1, 0, 0, 0, 136, 200, 0, 0},
        {"a slow A of level 2", 7, 0, 200, 0x200, 1, 0, 0, 0, 102, 226, 102, 0},
        {"a slow B of level 10", 9, 0, 200, 0xA00, 1, 0, 0, 0, 204, 214, 0, 204},
        {"class 3 skill 93 level 1", 0, 0, 200, 0x100 | 93, 3, 0, 0, 0, 8, 216, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* m = Monster();
        m->smCharInfo.resist[0] = c.organic;
        m->smCharInfo.resist[3] = c.ice;
        p->CharInfo.classCode = c.classCode;
        AreaAttackRecord r = Record(c.kind, c.damage, {m}, c.radius);
        ApplyAreaAttackToMonsters(p, &r, kCombatField, c.skillValue, 0);
        EXPECT_EQ(m->serverStunSteps, c.stun);
        EXPECT_EQ(m->slowSteps, c.slow);
        EXPECT_EQ(m->slowSpeed, c.speed);
        // Slow A writes its duration here as well as in slowSteps, and slow B writes its own in
        // secondSlowMark; the other statuses must leave both at 0.
        EXPECT_EQ(m->freezeMark, c.freezeMark);
        EXPECT_EQ(m->secondSlowMark, c.secondSlow);
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

// The two taunts use separate slots: kind 10 fills slot 0 and kind 201 fills slot 1, so the second
// does not replace the first. The level comes from the skill value: level 3 of the first lasts 14
// seconds, level 1 of the second 16.
TEST_F(MonsterDamageTest, TauntsPoisonAndCurse) {
    smUNIT* m = Monster();
    smUNIT* boss = Monster(0x21D0, 5, 0);
    AreaAttackRecord taunt = Record(10, 0, {m, boss});
    ApplyAreaAttackToMonsters(p, &taunt, kCombatField, 0x300, 0);
    EXPECT_EQ(m->tauntPlayer[0], p);
    EXPECT_EQ(m->tauntEnd[0], dwServerTick + 14000);
    EXPECT_EQ(boss->tauntPlayer[0], nullptr);
    AreaAttackRecord second = Record(201, 0, {m});
    ApplyAreaAttackToMonsters(p, &second, kCombatField, 0x100, 0);
    EXPECT_EQ(m->tauntPlayer[1], p);
    EXPECT_EQ(m->tauntEnd[1], dwServerTick + 16000);

    // The class decides what a skill number means, so it is set before each status: class 4 with
    // skill 58 poisons, class 11 with skill 60 curses.
    p->CharInfo.classCode = 4;
    AreaAttackRecord plain = Record(0, 10, {m});
    ApplyAreaAttackToMonsters(p, &plain, kCombatField, 0x500 | 58, 0);
    EXPECT_EQ(m->poisonTime, 6 * 17);
    EXPECT_GE(m->poisonDamage, 25);
    EXPECT_LE(m->poisonDamage, 28);

    p->CharInfo.classCode = 11;
    ApplyAreaAttackToMonsters(p, &plain, kCombatField, 0x100 | 60, 0);
    // Level 1 of the curse keeps 7 percent of the attack: 100 becomes 7, and 120 becomes 8.4, cut
    // to 8. The old minimum of 100 is saved beside it.
    EXPECT_EQ(m->smCharInfo.attackMin, 7);
    EXPECT_EQ(m->smCharInfo.attackMax, 8);
    EXPECT_EQ(m->timedChange2Saved[0], 100);
    EXPECT_EQ(m->curseValues[0], -3);
    EXPECT_EQ(m->timedChange2End, dwServerTick + 15000);
    // A running curse is not laid again.
    ApplyAreaAttackToMonsters(p, &plain, kCombatField, 0x100 | 60, 0);
    // Laying the curse a second time would take 7 percent of 7 and leave 0, so an unchanged 7
    // shows the repeat was turned away.
    EXPECT_EQ(m->smCharInfo.attackMin, 7);
}

// The life cut of level 2 takes 13 percent, 130 of 1000, but spares the undead and a monster
// already down to 500. The undead cut of level 10 takes 52 percent and works only on the undead
// one, leaving 480.
TEST_F(MonsterDamageTest, LifeAndUndeadCuts) {
    smUNIT* full = Monster();
    smUNIT* half = Monster(0x100, 3, 0);
    half->smCharInfo.life = 500;
    smUNIT* undead = Monster(0x100, 0, 3);
    undead->smCharInfo.unitSubtype = UNIT_SUBTYPE_UNDEAD;
    AreaAttackRecord cut = Record(4, 2, {full, half, undead});
    ApplyAreaAttackToMonsters(p, &cut, kCombatField, 0, 0);
    EXPECT_EQ(full->smCharInfo.life, 870);
    EXPECT_EQ(half->smCharInfo.life, 500);
    EXPECT_EQ(undead->smCharInfo.life, 1000);
    std::vector<std::vector<BYTE>> got;
    ASSERT_EQ(CodesBeforeMark(cl, &got), std::vector<uint32_t>{MSG_HELD_NOTICE});
    // The notice tells the player the amount cut, 130, not the life that remains.
    EXPECT_EQ(Word(got[0], 12), 130u);
    // A level outside 1..10 cuts nothing.
    AreaAttackRecord none = Record(4, 11, {full});
    ApplyAreaAttackToMonsters(p, &none, kCombatField, 0, 0);
    EXPECT_EQ(full->smCharInfo.life, 870);

    // The undead cut: level 10 with a level-250 player always rolls under its chance.
    p->CharInfo.level = 250;
    AreaAttackRecord undeadCut = Record(6, 10, {undead, full});
    ApplyAreaAttackToMonsters(p, &undeadCut, kCombatField, 0, 0);
    EXPECT_EQ(undead->smCharInfo.life, 480);
    EXPECT_EQ(full->smCharInfo.life, 870);
    // The earlier messages are dropped so that got[0] is the reply to the second attack.
    got.clear();
    ASSERT_EQ(CodesBeforeMark(cl, &got), std::vector<uint32_t>{MSG_AREA_PLAYERS});
    EXPECT_EQ(got[0].size(), 68u);
    EXPECT_EQ(Word(got[0], 0), 68u);
    EXPECT_EQ(Word(got[0], 8), 60u);
    for (int at = 12; at < 28; at += 4)
        EXPECT_EQ(Word(got[0], at), 0u) << at;
    EXPECT_EQ(Word(got[0], 28), 8u);
    // One monster was cut, so the count is 1 and a single server id follows it; the other listed
    // monster is not undead and is not reported.
    EXPECT_EQ(Word(got[0], 32), 1u);
    EXPECT_EQ(Word(got[0], 36), undead->serverId);
    for (int at = 40; at < 68; at += 4)
        EXPECT_EQ(Word(got[0], at), 0u) << at;
}

// Every level of every per-level value the area rules read, each through the attack that reads it.
TEST_F(MonsterDamageTest, EachLevelGivesItsOwnValues) {
    const int taunt[10] = {8, 11, 14, 17, 20, 23, 26, 29, 32, 35};
    const int secondTaunt[10] = {16, 24, 32, 40, 48, 57, 66, 75, 84, 93};
    const int slowASeconds[10] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
    const int slowAPercent[10] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
    const int slowBSeconds[10] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const int slowBPercent[10] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const int freezeRadius[10] = {80, 82, 84, 86, 88, 90, 92, 94, 96, 98};
    const int freezeSeconds[10] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const int lifeCut[10] = {10, 13, 16, 19, 22, 25, 28, 31, 34, 37};
    const int undeadCut[10] = {20, 25, 30, 34, 38, 41, 44, 47, 50, 52};
    const int demonBonus[10] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    const double slow93Seconds[10] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};
    const int slow93Percent[10] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    const int poisonSeconds[10] = {5, 5, 5, 5, 6, 6, 6, 6, 7, 7};
    const int poison4[10][2] = {{17, 20}, {19, 22}, {21, 24}, {23, 26}, {25, 28},
                                {27, 30}, {29, 32}, {31, 34}, {33, 36}, {35, 38}};
    const int poison9[10][2] = {{43, 47}, {46, 51}, {49, 55}, {52, 59}, {55, 63},
                                {58, 67}, {61, 71}, {64, 75}, {67, 79}, {70, 83}};
    const int curseKept[10] = {7, 10, 13, 16, 19, 22, 25, 28, 31, 34};
    const int curseValue[10] = {-3, -4, -5, -6, -7, -8, -9, -10, -11, -12};
    p->CharInfo.level = 250; // the undead cut's chance is then above every roll
    for (int l = 0; l < 10; ++l) {
        SCOPED_TRACE(l + 1);
        // The level sits above the low byte, so level 10 is 0xA00 and a skill number can be joined
        // to it with a bitwise or.
        const int level = (l + 1) << 8;
        // Makes a new monster, hits it once and returns it after its release. Its fields are still
        // read then, so the checks on one result come before the next monster is made.
        const auto hit = [&](int classCode, int skillValue, int kind, int damage, int radius = 200) {
            smUNIT* m = Monster();
            p->CharInfo.classCode = classCode;
            AreaAttackRecord r = Record(kind, damage, {m}, radius);
            ApplyAreaAttackToMonsters(p, &r, kCombatField, skillValue, 0);
            RemoveAreaMonster(area, m);
            m->inUse = 0;
            return m;
        };
        smUNIT* m = hit(0, level, 10, 0);
        EXPECT_EQ(m->tauntEnd[0], dwServerTick + taunt[l] * 1000u);
        m = hit(0, level, 201, 0);
        EXPECT_EQ(m->tauntEnd[1], dwServerTick + secondTaunt[l] * 1000u);
        m = hit(0, level, 7, 0);
        EXPECT_EQ(m->slowSteps, slowASeconds[l] * 17);
        EXPECT_EQ(m->freezeMark, slowASeconds[l] * 17);
        EXPECT_EQ(m->slowSpeed, 240 - slowAPercent[l] * 240 / 100);
        m = hit(0, level, 9, 0);
        EXPECT_EQ(m->slowSteps, slowBSeconds[l] * 17);
        EXPECT_EQ(m->secondSlowMark, slowBSeconds[l] * 17);
        EXPECT_EQ(m->slowSpeed, 240 - slowBPercent[l] * 240 / 100);
        // A freeze finds its level by its radius, whatever the skill value says.
        m = hit(0, 0x100, 3, 0, freezeRadius[l]);
        EXPECT_EQ(m->slowSteps, freezeSeconds[l] * 17);
        // The cuts carry their level as the record's value.
        m = hit(0, 0, 4, l + 1);
        // The percentage is taken from the full 1000: level 1 cuts 10 percent and leaves 900,
        // level 10 cuts 37 percent and leaves 630.
        EXPECT_EQ(m->smCharInfo.life, 1000 - 1000 * lifeCut[l] / 100);
        smUNIT* u = Monster();
        u->smCharInfo.unitSubtype = UNIT_SUBTYPE_UNDEAD;
        AreaAttackRecord cut = Record(6, l + 1, {u});
        ApplyAreaAttackToMonsters(p, &cut, kCombatField, 0, 0);
        EXPECT_EQ(u->smCharInfo.life, 1000 - 1000 * undeadCut[l] / 100);
        RemoveAreaMonster(area, u);
        u->inUse = 0;
        smUNIT* demon = Monster();
        demon->smCharInfo.unitSubtype = UNIT_SUBTYPE_DEMON;
        p->CharInfo.classCode = 3;
        AreaAttackRecord plain = Record(0, 100, {demon});
        ApplyAreaAttackToMonsters(p, &plain, kCombatField, level | 60, 0);
        // The bonus is added to the damage, not to the cut in life: at level 1, 100 + 5 leaves
        // 895, and at level 10, 100 + 50 leaves 850.
        EXPECT_EQ(demon->smCharInfo.life, 1000 - (100 + 100 * demonBonus[l] / 100));
        RemoveAreaMonster(area, demon);
        demon->inUse = 0;
        m = hit(3, level | 93, 0, 0);
        // This slow counts 16 steps to the second where the others count 17, so the 1.5 seconds of
        // level 3 give 24 steps.
        const int x = static_cast<int>(slow93Seconds[l] * 16.0);
        EXPECT_EQ(m->slowSteps, x - x / 100);
        EXPECT_EQ(m->slowSpeed, 240 - slow93Percent[l] * 240 / 100);
        for (int classCode : {4, 9}) {
            // Each pair holds the lowest and highest poison damage of the level, both included.
            const int(&pair)[2] = classCode == 4 ? poison4[l] : poison9[l];
            bool low = false, high = false;
            // The damage is drawn anew for each hit, so up to sixty hits are made, stopping once
            // both ends of the range have been seen.
            for (int i = 0; i < 60 && !(low && high); ++i) {
                m = hit(classCode, level | (classCode == 4 ? 58 : 76), 0, 0);
                EXPECT_EQ(m->poisonTime, poisonSeconds[l] * 17) << classCode;
                ASSERT_GE(m->poisonDamage, pair[0]) << classCode;
                ASSERT_LE(m->poisonDamage, pair[1]) << classCode;
                low |= m->poisonDamage == pair[0];
                high |= m->poisonDamage == pair[1];
            }
            EXPECT_TRUE(low && high) << classCode; // both ends of the pair are drawn
        }
        m = hit(11, level | 60, 0, 0);
        EXPECT_EQ(m->smCharInfo.attackMin, 100 * curseKept[l] / 100);
        // Integer division drops the fraction: at level 10, 120 * 34 / 100 is 40.8 and becomes 40.
        EXPECT_EQ(m->smCharInfo.attackMax, 120 * curseKept[l] / 100);
        EXPECT_EQ(m->curseValues[0], curseValue[l]);
        EXPECT_EQ(m->timedChange2End, dwServerTick + 15000u);
    }
}

// The player stands 20 levels above the monster, which adds 5: a critical value of 10 gives 15. A
// value of 90 would give 95 but is held at 70.
TEST_F(MonsterDamageTest, CriticalChanceAndScores) {
    smUNIT* m = Monster();
    p->CharInfo.level = 62;
    m->smCharInfo.level = 42;
    EXPECT_EQ(GetMonsterCriticalChance(p, m, 10), 15);
    EXPECT_EQ(GetMonsterCriticalChance(p, m, 90), 70);
    // A reduction is a pair of end tick and amount. The first still runs and takes 4 off 15,
    // giving 11; the second ended a tick ago, so its 9 does not count and its end is cleared to 0.
    m->criticalReductions[0][0] = static_cast<int32_t>(dwServerTick + 1000);
    m->criticalReductions[0][1] = 4;
    m->criticalReductions[1][0] = static_cast<int32_t>(dwServerTick - 1);
    m->criticalReductions[1][1] = 9;
    EXPECT_EQ(GetMonsterCriticalChance(p, m, 0), 5); // no reductions read without a critical value
    EXPECT_EQ(GetMonsterCriticalChance(p, m, 10), 11);
    EXPECT_EQ(m->criticalReductions[1][0], 0);
    // A reduction counts only while now is before its end: one that ends now is over.
    m->criticalReductions[0][0] = static_cast<int32_t>(dwServerTick);
    EXPECT_EQ(GetMonsterCriticalChance(p, m, 10), 15);
    EXPECT_EQ(m->criticalReductions[0][0], 0);

    // Without a table there is nothing to record, and the result is 0.
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 50), 0);
    std::vector<int32_t> table(300, 0);
    m->siegeScores = table.data();
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 50), 1);
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 20), 1);
    EXPECT_EQ(table[0], kSerial);
    // Hits by the same player add up in one row: 50 + 20 is 70, and the third value counts the two
    // hits.
    EXPECT_EQ(table[1], 70);
    EXPECT_EQ(table[2], 2);
    // A clan table counts only a clan's member in the castle field.
    std::vector<int32_t> clans(300, 0);
    m->siegeScores = nullptr;
    m->clanDamageScores = clans.data();
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 50), 1);
    // The call still returns 1 for a player outside a clan, but no row is written, so the return
    // value does not prove that a score was kept.
    EXPECT_EQ(clans[0], 0);
    // The clan is set in two forms, normalized on the player and plain in the character data; the
    // table's row shows the plain one.
    p->nClanCode = NormalizeClanCode(123456789);
    p->CharInfo.clanCode = 123456789;
    p->nField = CASTLE_FIELD;
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 50), 1);
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 5), 1);
    EXPECT_EQ(clans[0], 123456789);
    EXPECT_EQ(clans[1], 55);
    EXPECT_EQ(clans[2], 2);
    // The player's own tally grows with the clan hits only, 50 + 5; the 70 of the first table is
    // not in it.
    EXPECT_EQ(AttackTallyOf(p)->siegeScore, 55);
    m->clanDamageScores = nullptr;
    // The crystal's siege table is kept by clans, as a clan table is.
    std::vector<int32_t> crystal(300, 0);
    m->smCharInfo.monsterCode = combat_rules::CRYSTAL_CODE;
    m->siegeScores = crystal.data();
    EXPECT_EQ(RecordMonsterDamageScore(p, m, 40), 1);
    EXPECT_EQ(crystal[0], 123456789);
    EXPECT_EQ(crystal[1], 40);
    // The 40 on the crystal joins the same tally: 55 + 40 is 95.
    EXPECT_EQ(AttackTallyOf(p)->siegeScore, 95);
    // The table is a local vector, so the monster's pointer to it is cleared before the vector
    // goes away.
    m->siegeScores = nullptr;
}

TEST_F(MonsterDamageTest, NearnessIsMeasuredInWholeUnits) {
    struct Case {
        int x, y, z;
        int near;
    };
    // The ground distance may be up to 300 and the height difference up to 100, both limits
    // included. On the diagonal, 212 * 212 * 2 is 89888, within 300 * 300 = 90000, while 213 gives
    // 90738 and is out.
    const Case cases[] = {{300, 0, 0, 1}, {301, 0, 0, 0},   {0, 100, 0, 1},
                          {0, 101, 0, 0}, {212, 0, 212, 1}, {213, 0, 213, 0}};
    p->x = p->y = p->z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y * 10 + c.z);
        EXPECT_EQ(IsPlayerNearPoint(c.x * 256, c.y * 256, c.z * 256, p), c.near);
    }
    smUNIT* m = Monster(0x100, 0, 0);
    m->pY = 0;
    // The last argument is the square of the range, here 50. A point at 30, 40 gives exactly 2500
    // and is in; 30, 41 gives 2581 and is out. The height has its own limit, which 101 units
    // exceed.
    EXPECT_EQ(IsUnitInRange(30 * 256, 0, 40 * 256, m, 2500), 1);
    EXPECT_EQ(IsUnitInRange(30 * 256, 0, 41 * 256, m, 2500), 0);
    EXPECT_EQ(IsUnitInRange(0, 101 * 256, 0, m, 2500), 0);
}

} // namespace monster_damage_test
