// The area attack handler on a running test server: the replay guard, the message's values and
// names made the server's, the target list's bound, the force orbs, the draining effects and what
// only administrators are told.
#include "combat_fixture.h"

#include "messages/attack_messages.h"
#include "server/combat/skill_evaluation.h"
#include "server/rules/skill_effects.h"

namespace area_attack_test {

using namespace combat_test;

// The serial given to the player in each test. The server must put it into the records whatever
// attacker the message names, so a foreign attacker is written as kSerial + 1.
constexpr int kSerial = 7001;

// Builds and reads raw area attack messages by byte offset. A test starts from Message, overwrites
// single fields with Put or Put16, hands the bytes to HandleAreaAttack or FillAreaAttackRecords,
// and then checks the records, the player's attack values, or the fields the server wrote back
// into the same buffer.
class AreaAttackTest : public CombatTest {
  protected:
    // An area attack message as the client builds it.
    static std::vector<uint8_t> Message(int skillValue, std::initializer_list<int32_t> targets = {}) {
        // The buffer has the full maximum size, zeroed, however few targets are listed, because
        // the handler receives only a pointer and tests write target slots past the listed ones.
        std::vector<uint8_t> m(AREA_ATTACK_MAX_SIZE, 0);
        // The size word counts only the listed targets: header, four bytes for each target, and
        // tail. A test that later changes the count at offset 92 leaves this word as it was.
        Put(m, 0, AREA_ATTACK_HEADER + 4 * static_cast<int>(targets.size()) + AREA_ATTACK_TAIL);
        Put(m, 4, static_cast<int32_t>(MSG_AREA_ATTACK));
        Put(m, 48, skillValue);
        Put(m, 92, static_cast<int32_t>(targets.size()));
        int at = 96;
        for (int32_t t : targets) {
            Put(m, at, t);
            at += 4;
        }
        return m;
    }
    // Copies four bytes without a bounds check, so the caller must keep at + 4 within the buffer.
    // memcpy avoids any alignment demand on the offset.
    static void Put(std::vector<uint8_t>& m, int at, int32_t v) { std::memcpy(m.data() + at, &v, 4); }
    // For the two-byte fields, which lie side by side from offset 36 to 44: a four-byte Put there
    // would overwrite the neighbour as well.
    static void Put16(std::vector<uint8_t>& m, int at, int16_t v) { std::memcpy(m.data() + at, &v, 2); }
    static int Get16(const std::vector<uint8_t>& m, int at) {
        int16_t v;
        std::memcpy(&v, m.data() + at, 2);
        return v;
    }
};

TEST_F(AreaAttackTest, AMagiciansGuardedSkillIsTakenOnlyWithARisingCounterAndStamp) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    p->CharInfo.classCode = 7;
    // Gives the player level 1 in the row of class 7's skill 43, the skill that the messages below
    // name in their low byte.
    p->RecordState.skillLevels[GetSkillRow(7, GetCastSkillCode(7, 43))] = 1;
    PlayerAttackValues* a = AttackValuesOf(p);
    // The starting mark is counter 10 with stamp 1000. The first three rows below each fail to
    // exceed one of the two.
    a->guardedCounter = 10;
    a->guardedStamp = 1000;
    struct Case {
        const char* what;
        int32_t counter;
        uint32_t stamp;
        bool taken; // the message passes the guard and becomes its new mark
    };
    // The rows depend on their order, since an accepted row moves the mark for those after it: row
    // four moves it to 11 and 1001, which is why row five, the same pair again, is refused.
    const Case cases[] = {
        {"the same counter", 10, 2000, false},
        {"a lower counter", 9, 2000, false},
        {"a higher counter with the same stamp", 11, 1000, false},
        {"both higher", 11, 1001, true},
        {"the accepted one again", 11, 1001, false},
        {"a stamp past the signed range", 12, 0x80000000u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mark is read afresh for each row, because a refused message must leave it where the
        // rows before had brought it, not at the starting 10 and 1000.
        const int32_t counterBefore = a->guardedCounter;
        const uint32_t stampBefore = a->guardedStamp;
        std::vector<uint8_t> m = Message(0x100 | 43);
        // The cast keeps the bit pattern. Read as signed, 0x80000000 would be negative and so
        // below 1001; the last row is taken only if stamps are compared unsigned.
        Put(m, 52, static_cast<int32_t>(c.stamp));
        Put(m, 56, c.counter);
        const int result = HandleAreaAttack(p, m.data());
        if (c.taken) {
            EXPECT_EQ(a->guardedCounter, c.counter);
            EXPECT_EQ(a->guardedStamp, c.stamp);
        } else {
            // A refused message ends the handler with 0 and moves neither half of the mark. For a
            // taken one only the mark is checked, not the result.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(a->guardedCounter, counterBefore);
            EXPECT_EQ(a->guardedStamp, stampBefore);
        }
    }
    EXPECT_EQ(a->guardedCounter, 12);
    EXPECT_EQ(a->guardedStamp, 0x80000000u);
    // Another class is not guarded: its message neither waits for nor moves the mark.
    p->CharInfo.classCode = 1;
    // Counter 13 and stamp 0x80000001 both exceed the mark, so for class 7 this message would move
    // it. That it stays at 12 shows the class decides.
    std::vector<uint8_t> m = Message(0x100 | 43);
    Put(m, 52, static_cast<int32_t>(0x80000001u));
    Put(m, 56, 13);
    HandleAreaAttack(p, m.data());
    EXPECT_EQ(a->guardedCounter, 12);
    EXPECT_EQ(a->guardedStamp, 0x80000000u);
    // A player who is told nothing hears nothing of it.
    EXPECT_TRUE(CodesBeforeMark(cl).empty());
}

TEST_F(AreaAttackTest, TheMessageIsFilledWithTheServersValuesAndNames) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial, 0, 0);
    PlayerAttackValues* a = AttackValuesOf(p);
    // The server's own values are the ceiling for the message: attack 100 to 150 and critical 12.
    a->attackMin = 100;
    a->attackMax = 150;
    a->critical = 12;
    smUNIT* own = Monster();
    // The same serial in another area is no target.
    ServerArea* other = &AreaTable[kCombatField + 1];
    // This unit is set up by hand rather than by Monster(), since it has to stand in the
    // neighbouring area and carry a known serial.
    smUNIT* elsewhere = FindFreeServerUnit();
    elsewhere->Init();
    elsewhere->inUse = 1;
    elsewhere->serverId = 99999;
    elsewhere->smCharInfo.kind = UNIT_KIND_MONSTER;
    other->stage = world_test::TiledGround(0, 0, kCombatGround);
    AddAreaMonster(other, elsewhere);

    struct Case {
        const char* what;
        int16_t min, max, critical, powerA, powerB;
        int wantMin, wantMax, wantCritical, wantA, wantB;
    };
    // One value over the ceiling resets minimum, maximum and critical together: in the second row
    // 50 and 60 are below 150, yet critical 90 exceeds 12, so 100, 150 and 12 are written back.
    // The two powers are judged on their own, so 10 and 10 stay there, while 5000 and 6000 become
    // 100 and 150.
    const Case cases[] = {
        {"inflated", 5000, 6000, 12, 5000, 6000, 100, 150, 12, 100, 150},
        {"an inflated critical alone", 50, 60, 90, 10, 10, 100, 150, 12, 10, 10},
        {"within the server's", 90, 140, 5, 20, 30, 90, 140, 5, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> m = Message(0);
        Put16(m, 36, c.min);
        Put16(m, 38, c.max);
        Put16(m, 44, c.critical);
        Put16(m, 40, c.powerA);
        Put16(m, 42, c.powerB);
        Put(m, 8, kSerial + 1);         // another attacker
        Put16(m, 68, kCombatField + 1); // another field
        Put(m, 88, static_cast<int32_t>(own->serverId));
        TargetAttackRecord target;
        AreaAttackRecord record;
        // The target is found although the message names the neighbouring field, so the search
        // goes by the player's own field, which is also written back at offset 68.
        EXPECT_EQ(FillAreaAttackRecords(p, m.data(), &target, &record), own);
        EXPECT_EQ(Get16(m, 36), c.wantMin);
        EXPECT_EQ(Get16(m, 38), c.wantMax);
        EXPECT_EQ(Get16(m, 44), c.wantCritical);
        EXPECT_EQ(Get16(m, 40), c.wantA);
        EXPECT_EQ(Get16(m, 42), c.wantB);
        int32_t attacker;
        std::memcpy(&attacker, m.data() + 8, 4);
        EXPECT_EQ(attacker, kSerial);
        EXPECT_EQ(Get16(m, 68), kCombatField);
        EXPECT_EQ(target.attackerSerial, kSerial);
        // The test writes no range or radius anywhere, so 4096 and 200 are supplied by the filling
        // itself.
        EXPECT_EQ(target.range, 4096);
        EXPECT_EQ(record.attackerSerial, kSerial);
        EXPECT_EQ(record.radius, 200);
    }
    std::vector<uint8_t> m = Message(0);
    Put16(m, 68, kCombatField + 1);
    // Field and serial in the message agree with each other here, and a unit with that serial does
    // stand there. It must still not be found, because the player is elsewhere.
    Put(m, 88, 99999);
    TargetAttackRecord target;
    AreaAttackRecord record;
    EXPECT_EQ(FillAreaAttackRecords(p, m.data(), &target, &record), nullptr);
    // Without a main target the single-target record names no attacker.
    EXPECT_EQ(target.attackerSerial, 0);
    // The neighbouring area belongs to the global table, so it is released here and not left for
    // later tests.
    ReleaseArea(other);
}

TEST_F(AreaAttackTest, OnlyOneToFortyOneTargetsAreCopied) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    struct Case {
        int count;
        int want;
    };
    // 41 is the last count accepted. 42 and -1 are not cut down to the limit: the whole list is
    // dropped and the record's count becomes 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{41, 41}, Case{42, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> m = Message(0);
        // Only the count word changes; the size word still describes an empty list. The number
        // copied therefore follows the count.
        Put(m, 92, c.count);
        // All 41 slots are filled in each case, with 500 to 540, so a wrongly accepted count would
        // copy visible serials.
        for (int i = 0; i < 41; ++i)
            Put(m, 96 + 4 * i, 500 + i);
        TargetAttackRecord target;
        AreaAttackRecord record;
        FillAreaAttackRecords(p, m.data(), &target, &record);
        EXPECT_EQ(record.count, c.want);
        if (c.want) {
            // The last copied entry is enough to show the list went over in full and in place: for
            // 41 targets, entry 40 holds 540.
            EXPECT_EQ(record.targets[c.want - 1], 500 + c.want - 1);
        }
    }
}

TEST_F(AreaAttackTest, ForceOrbsAddTheirBonusByAttackAndStep) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    p->CharInfo.classCode = 1;
    PlayerAttackValues* a = AttackValuesOf(p);
    struct Case {
        const char* what;
        int32_t code;
        int bonus, skillValue, classCode, min, max;
        bool area; // the range orb rule, else the single-target one
        int result, damage;
    };
    // The average of 200 and 300 is 250. Orb 0x03063000 adds 20 percent of it, 50, plus the bonus
    // 30, which makes 80. The step rows fit a factor on that sum: 80 x 1.5 = 120 and 80 x 0.8 =
    // 64. Orb 0x03062B00 gives 25 + 30 = 55, and 55 x 1.5 = 82.5 is cut to 82. With an average of
    // 3050 the share falls away and only the 30 remains.
    const Case cases[] = {
        {"a range orb, no step", 0x03063000, 30, 0, 1, 200, 300, true, 1, 80},
        {"a range orb, step 13", 0x03063000, 30, 0x10D, 1, 200, 300, true, 1, 120},
        {"a range orb, step 3", 0x03063000, 30, 0x103, 1, 200, 300, true, 1, 64},
        {"a range orb, whole-step code", 0x03062B00, 30, 0x150, 1, 200, 300, true, 1, 82},
        {"an excluded skill", 0x03063000, 30, 58, 3, 200, 300, true, 0, 0},
        {"an excluded skill of any class", 0x03063000, 30, 193, 4, 200, 300, true, 0, 0},
        {"an average out of range", 0x03063000, 30, 0, 1, 3000, 3100, true, 1, 30},
        {"a single-target orb kind", 0x03060700, 30, 0, 1, 200, 300, true, 0, 0},
        {"a single-target orb", 0x03060C00, 30, 0, 1, 200, 300, false, 1, 80},
        {"a range orb on a single target", 0x03063000, 30, 0, 1, 200, 300, false, 0, 0},
        {"the single rule's excluded skill", 0x03060C00, 30, 45, 1, 200, 300, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->orbCode = c.code;
        // Orb times run on dwServerTick, whereas the draining effects below run on dwServerClock.
        // Setting the wrong one would leave the effect ended or endless.
        a->orbEnd = dwServerTick + 10000;
        a->orbBonus = c.bonus;
        p->CharInfo.classCode = c.classCode;
        // Both records start at zero, so the damage read afterwards is the orb's addition alone,
        // and 0 when the rule refuses.
        AreaAttackRecord record = {};
        TargetAttackRecord target = {};
        const int result = c.area ? AddRangeForceOrbBonus(p, nullptr, &record, c.skillValue, c.min, c.max)
                                  : AddForceOrbBonus(p, nullptr, &target, c.skillValue, c.min, c.max);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(c.area ? record.damage : target.damage, c.damage);
    }
    // An orb whose time passed is cleared and adds nothing.
    a->orbCode = 0x03063000;
    a->orbBonus = 30;
    // One tick in the past. The call must then clear code, end and bonus together, so that no half
    // of the orb stays behind.
    a->orbEnd = dwServerTick - 1;
    AreaAttackRecord record = {};
    EXPECT_EQ(AddRangeForceOrbBonus(p, nullptr, &record, 0, 200, 300), 0);
    EXPECT_EQ(record.damage, 0);
    EXPECT_EQ(a->orbCode, 0);
    EXPECT_EQ(a->orbEnd, 0u);
    EXPECT_EQ(a->orbBonus, 0);
}

TEST_F(AreaAttackTest, DrainingEffectsGiveBackLifeAndMana) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    smUNIT* m = Monster();
    p->CharInfo.classCode = 1;
    p->CharInfo.strength = 50;
    p->CharInfo.spirit = 50;
    // The clock is fixed so that the end times set below stay exactly 600 ahead, and one can later
    // be made equal to it.
    ScopedValue clock(dwServerClock, 100000);
    PlayerAttackValues* a = AttackValuesOf(p);
    struct Case {
        const char* what;
        // A pointer to member, so that each row can switch on its own effect through a->*c.end.
        int32_t PlayerAttackValues::*end;
        uint32_t code;
        int amount;
    };
    // The figures come from 3 hits and power 100: the attribute 50 plus a tenth of the power gives
    // 60, which is divided by 20, 15 or 13 to get b. For the first and third, a is 3/10 + 1 = 1.3.
    // The first sum is 12.7, cut to 12.
    const Case cases[] = {
        // a = 1.3, b = 3.0: trunc(1.3 x 3.0 x 3 + 1).
        {"vampiric cuspid", &PlayerAttackValues::vampiricEnd, MSG_RECOVERY_4, 12},
        // a = 3/7 + 1, b = 60/15 = 4: trunc(1.4286 x 4 x 3 + 1) = 18.
        {"vampiric cuspid EX", &PlayerAttackValues::vampiricExEnd, MSG_RECOVERY_5, 18},
        // a = 1.3, b = 60/13: exactly 19, but in single precision the sum falls just short of it.
        {"mana recharging", &PlayerAttackValues::manaRechargeEnd, MSG_RECOVERY_6, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->*c.end = dwServerClock + 600;
        ApplyVampiricEffects(p, m, 3, 100, 10);
        std::vector<std::vector<BYTE>> got;
        // Exactly one code may arrive, so an effect that also set off another would fail here.
        ASSERT_EQ(CodesBeforeMark(cl, &got), std::vector<uint32_t>{c.code});
        EXPECT_EQ(static_cast<int32_t>(Word(got[0], 12)), c.amount);
        EXPECT_EQ(static_cast<int32_t>(Word(got[0], 20)), kSerial);
        // The effect is ended by hand, otherwise the next row would have two running and receive
        // two codes.
        a->*c.end = 0;
    }
    struct Quiet {
        const char* what;
        int skill;
        std::function<void()> set;
    };
    // The effect stays on through all the quiet cases, so that silence comes from the case's
    // condition and not from a missing effect.
    a->vampiricEnd = dwServerClock + 600;
    const Quiet quiet[] = {
        {"an excluded skill", 44, [] {}},
        {"the castle field", 10, [&] { p->nField = CASTLE_FIELD; }},
        {"a summoned creature", 10, [&] { m->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED; }},
        {"a target of kind 0", 10, [&] { m->smCharInfo.kind = 0; }},
    };
    for (const Quiet& q : quiet) {
        SCOPED_TRACE(q.what);
        // Each case alone: the others' conditions are undone first.
        p->nField = kCombatField;
        m->smCharInfo.unitSubtype = 0;
        m->smCharInfo.kind = UNIT_KIND_MONSTER;
        q.set();
        ApplyVampiricEffects(p, m, 3, 100, q.skill);
        EXPECT_TRUE(CodesBeforeMark(cl).empty());
    }
    // The last quiet case left the target's kind at 0. Everything is put back first, so the
    // missing target alone explains the silence that follows.
    p->nField = kCombatField;
    m->smCharInfo.unitSubtype = 0;
    m->smCharInfo.kind = UNIT_KIND_MONSTER;
    ApplyVampiricEffects(p, nullptr, 3, 100, 10);
    EXPECT_TRUE(CodesBeforeMark(cl).empty());
    // An effect whose time has come is cleared.
    a->vampiricEnd = dwServerClock;
    ApplyVampiricEffects(p, m, 3, 100, 10);
    EXPECT_EQ(a->vampiricEnd, 0);
    EXPECT_TRUE(CodesBeforeMark(cl).empty());
}

// Every pair of skill number and class that the two orb rules and the draining effects leave out
// (class 0: any class); the same skill of a class the rule does not name keeps its bonus or heal.
struct LeftOut {
    int skill, classCode;
};
// Pairs for AddRangeForceOrbBonus. It shares several pairs with the single-target table but not
// all: skill 45 of class 1, for instance, is left out only there.
const LeftOut RangeOrbLeftOut[] = {{42, 3}, {58, 3}, {61, 2}, {61, 7}, {77, 8},  {92, 8},
                                   {44, 5}, {44, 4}, {75, 5}, {91, 5}, {192, 0}, {193, 0}};
const LeftOut SingleOrbLeftOut[] = {{45, 1}, {61, 2}, {61, 7}, {42, 3}, {77, 8}, {192, 0}, {193, 0}};
const LeftOut DrainLeftOut[] = {{44, 1},  {44, 10}, {77, 2},  {75, 2},  {60, 8},  {90, 3},
                                {92, 1},  {92, 5},  {74, 3},  {74, 7},  {74, 10}, {76, 7},
                                {28, 10}, {27, 10}, {42, 10}, {43, 10}, {192, 0}, {193, 0}};

// Finds the lowest class from 1 to 10 that the table does not name for a skill, for use as the
// counter-example. For skill 44 in the range table, which names 4 and 5, it gives 1. Rows with
// class 0 match none of these classes, so callers must skip them, or they would get 1 for a skill
// barred to everyone.
template <size_t N> int ClassNotLeftOut(const LeftOut (&rows)[N], int skill) {
    for (int classCode = 1; classCode <= 10; ++classCode) {
        bool named = false;
        for (const LeftOut& r : rows)
            named = named || (r.skill == skill && r.classCode == classCode);
        if (!named) return classCode;
    }
    // Reached only if a skill were barred to all ten classes by name; no skill in the three tables
    // is.
    return 0;
}

TEST_F(AreaAttackTest, EveryPairTheOrbsAndTheDrainsLeaveOutGetsNothing) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    smUNIT* m = Monster();
    p->CharInfo.strength = 50;
    ScopedValue clock(dwServerClock, 100000);
    PlayerAttackValues* a = AttackValuesOf(p);
    // Sets up class and orb completely on each call, so calls do not depend on each other, and
    // folds a refusal into 0, so that one number tells whether a bonus was given.
    const auto rangeBonus = [&](int skill, int classCode) {
        p->CharInfo.classCode = classCode;
        a->orbCode = 0x03063000;
        a->orbEnd = dwServerTick + 10000;
        a->orbBonus = 30;
        AreaAttackRecord record = {};
        return AddRangeForceOrbBonus(p, nullptr, &record, skill, 200, 300) ? record.damage : 0;
    };
    const auto singleBonus = [&](int skill, int classCode) {
        p->CharInfo.classCode = classCode;
        a->orbCode = 0x03060C00;
        a->orbEnd = dwServerTick + 10000;
        a->orbBonus = 30;
        TargetAttackRecord record = {};
        return AddForceOrbBonus(p, nullptr, &record, skill, 200, 300) ? record.damage : 0;
    };
    for (const LeftOut& r : RangeOrbLeftOut) {
        SCOPED_TRACE(testing::Message() << "range orb, skill " << r.skill << " class " << r.classCode);
        // Rows for any class are tried with 9, a class that none of the three tables names, so
        // only the row for all classes can be what refuses it.
        EXPECT_EQ(rangeBonus(r.skill, r.classCode ? r.classCode : 9), 0);
        // The counter-check: the same skill with an unnamed class must still gain, which proves
        // that the pair is barred and not the skill or the orb.
        if (r.classCode) EXPECT_GT(rangeBonus(r.skill, ClassNotLeftOut(RangeOrbLeftOut, r.skill)), 0);
    }
    for (const LeftOut& r : SingleOrbLeftOut) {
        SCOPED_TRACE(testing::Message() << "single orb, skill " << r.skill << " class " << r.classCode);
        EXPECT_EQ(singleBonus(r.skill, r.classCode ? r.classCode : 9), 0);
        if (r.classCode) EXPECT_GT(singleBonus(r.skill, ClassNotLeftOut(SingleOrbLeftOut, r.skill)), 0);
    }
    // Set once for the whole loop: the clock is fixed, so the effect does not run out between
    // rows.
    a->vampiricEnd = dwServerClock + 600;
    for (const LeftOut& r : DrainLeftOut) {
        SCOPED_TRACE(testing::Message() << "drain, skill " << r.skill << " class " << r.classCode);
        p->CharInfo.classCode = r.classCode ? r.classCode : 9;
        ApplyVampiricEffects(p, m, 3, 100, r.skill);
        EXPECT_TRUE(CodesBeforeMark(cl).empty());
        // A skill barred to any class has no class left for the counter-check.
        if (!r.classCode) continue;
        p->CharInfo.classCode = ClassNotLeftOut(DrainLeftOut, r.skill);
        ApplyVampiricEffects(p, m, 3, 100, r.skill);
        EXPECT_EQ(CodesBeforeMark(cl), std::vector<uint32_t>{MSG_RECOVERY_4});
    }
}

// Each orb of the two percentage tables adds its share of the average attack (250 here).
TEST_F(AreaAttackTest, EachOrbAddsItsShareOfTheAverageAttack) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    p->CharInfo.classCode = 1;
    PlayerAttackValues* a = AttackValuesOf(p);
    struct Case {
        int32_t code;
        bool area;
        int damage;
    };
    // The shares of 250 are 10 percent = 25, 15 percent = 37.5 cut to 37, and 20 percent = 50. The
    // codes 0x03063100 and 0x03060D00 carry no share and add 0.
    const Case cases[] = {
        {0x03062B00, true, 25},  {0x03062C00, true, 25},  {0x03062D00, true, 25},  {0x03062E00, true, 25},
        {0x03062F00, true, 37},  {0x03063300, true, 37},  {0x03063400, true, 37},  {0x03063500, true, 37},
        {0x03063000, true, 50},  {0x03063100, true, 0},   {0x03060700, false, 25}, {0x03060800, false, 25},
        {0x03060900, false, 25}, {0x03060A00, false, 25}, {0x03060B00, false, 37}, {0x03060C00, false, 50},
        {0x03060D00, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        a->orbCode = c.code;
        a->orbEnd = dwServerTick + 10000;
        // No fixed bonus, so the damage is the percentage share alone.
        a->orbBonus = 0;
        AreaAttackRecord area = {};
        TargetAttackRecord target = {};
        if (c.area)
            AddRangeForceOrbBonus(p, nullptr, &area, 0, 200, 300);
        else
            AddForceOrbBonus(p, nullptr, &target, 0, 200, 300);
        EXPECT_EQ(c.area ? area.damage : target.damage, c.damage);
    }
}

// Goes through the whole handler rather than calling ApplyVampiricEffects directly, because the
// hit count under test is worked out by the handler.
TEST_F(AreaAttackTest, TheDrainCountsTheMainTargetAmongTheHits) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    smUNIT* main = Monster();
    smUNIT* a = Monster();
    smUNIT* b = Monster();
    p->CharInfo.classCode = 1;
    p->CharInfo.strength = 50;
    p->nAdminLevel = 1; // told the total, not the trace lines
    ScopedValue clock(dwServerClock, 100000);
    AttackValuesOf(p)->vampiricEnd = dwServerClock + 600;
    // A stealth that ran out ends the evaluation with the records as the handler filled them:
    // no damage, the two further targets and the main one.
    skill_eval::EffectsOf(p)[skill_eval::STEALTH_ENTRY_4] = static_cast<int32_t>(skill_eval::Now() - 1);
    // Two targets go in the list and the main one only at offset 88, so a count of 3 can come only
    // from adding the main target to the list.
    std::vector<uint8_t> m =
        Message(0x100 | 10, {static_cast<int32_t>(a->serverId), static_cast<int32_t>(b->serverId)});
    Put(m, 88, static_cast<int32_t>(main->serverId));
    EXPECT_EQ(HandleAreaAttack(p, m.data()), 1);
    std::vector<std::vector<BYTE>> got;
    // The heal reaches the client before the total, and got follows that order: entry 0 is the
    // heal and entry 1 the total.
    ASSERT_EQ(CodesBeforeMark(cl, &got), (std::vector<uint32_t>{MSG_RECOVERY_4, MSG_CLIENT_FLAG}));
    // h = 3, power 0: trunc(1.3 x 2.5 x 3 + 1) = 10 (7 with the main target left out).
    EXPECT_EQ(static_cast<int32_t>(Word(got[0], 12)), 10);
    EXPECT_EQ(static_cast<int32_t>(Word(got[1], 12)), 0);
}

TEST_F(AreaAttackTest, AnAdministratorAboveLevelOneIsToldWhatTheDrainGave) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    smUNIT* m = Monster();
    p->CharInfo.classCode = 1;
    p->CharInfo.strength = 50;
    p->nAdminLevel = 2; // below the level of the other trace lines
    ScopedValue clock(dwServerClock, 100000);
    AttackValuesOf(p)->vampiricEnd = dwServerClock + 600;
    ApplyVampiricEffects(p, m, 3, 100, 10);
    std::vector<std::vector<BYTE>> got;
    // The notice follows the heal. At level 1, as in the test before, the same effect sends no
    // such notice.
    ASSERT_EQ(CodesBeforeMark(cl, &got), (std::vector<uint32_t>{MSG_RECOVERY_4, MSG_NOTICE_TEXT}));
    // The text starts at byte 16 of the message. The 12 in brackets is the amount healed: 1.3 x
    // 3.0 x 3 + 1 = 12.7, cut.
    EXPECT_STREQ(reinterpret_cast<const char*>(got[1].data() + 16),
                 "VAMPRIC_CUSPID [12] Stength(50) HitMonsters(3) Power(100) <3^1> Time(10)");
}

TEST_F(AreaAttackTest, PlayerDamageIsAllowedBySwitchCastleOrPvpField) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    // The table below overwrites these three global settings, so they are held as scoped values.
    ScopedValue pvpSwitch(ServerSettings.pvpSwitch);
    ScopedValue pvpServer(ServerSettings.pvpServer);
    ScopedValue pvpField(ServerSettings.pvpField);
    struct Case {
        const char* what;
        int32_t pvpSwitch, pvpServer, pvpField, field;
        int allowed;
    };
    // A configured field of -1 matches no field used here. The castle counts only outside
    // pvp-server mode: in the last row the mode is on, another field is configured and the switch
    // is off, so the castle is refused.
    const Case cases[] = {
        {"an ordinary field", 0, 0, -1, kCombatField, 0},
        {"the switch", 1, 1, -1, kCombatField, 1},
        {"the castle field", 0, 0, -1, CASTLE_FIELD, 1},
        {"the configured field", 0, 0, kCombatField, kCombatField, 1},
        {"the castle in pvp-server mode", 0, 1, kCombatField, CASTLE_FIELD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerSettings.pvpSwitch = c.pvpSwitch;
        ServerSettings.pvpServer = c.pvpServer;
        ServerSettings.pvpField = c.pvpField;
        p->nField = c.field;
        EXPECT_EQ(IsPlayerDamageAllowed(p), c.allowed);
    }
    p->nField = kCombatField;
}

TEST_F(AreaAttackTest, OnlyAdministratorsAreToldTotalsAndTraces) {
    Client cl;
    rsPLAYINFO* p = Player(cl, kSerial);
    PlayerAttackValues* a = AttackValuesOf(p);
    struct Case {
        int adminLevel;
        bool trace;
    };
    // Levels 2 and 3 mark the border: traces begin at 3, although the drain notice is already sent
    // at 2.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.adminLevel);
        p->nAdminLevel = c.adminLevel;
        EXPECT_EQ(SendAdminTrace(p, "> a line"), c.trace ? 1 : 0);
        // The orb is set again for each level, so that the bonus is given in each case and only
        // the telling differs.
        a->orbCode = 0x03063000;
        a->orbEnd = dwServerTick + 10000;
        a->orbBonus = 30;
        AreaAttackRecord record = {};
        AddRangeForceOrbBonus(p, nullptr, &record, 0, 200, 300);
        std::vector<std::vector<BYTE>> got;
        const std::vector<uint32_t> codes = CodesBeforeMark(cl, &got);
        if (!c.trace) {
            EXPECT_TRUE(codes.empty());
            continue;
        }
        // The first notice is the line sent directly, the second comes from the orb rule itself.
        ASSERT_EQ(codes, (std::vector<uint32_t>{MSG_NOTICE_TEXT, MSG_NOTICE_TEXT}));
        EXPECT_STREQ(reinterpret_cast<const char*>(got[0].data() + 16), "> a line");
        // The size word is the text length plus 32: 8 + 32 = 40 for this line.
        EXPECT_EQ(Word(got[0], 0), std::strlen("> a line") + 32);
        EXPECT_STREQ(reinterpret_cast<const char*>(got[1].data() + 16),
                     "> Attack ( RangeForceOrb + 80 ) (80)");
    }
    // A trace is the text a 256-byte buffer holds, 255 bytes, counted whole in the size word.
    p->nAdminLevel = 3;
    // Longer than the buffer, so the text has to be cut rather than sent whole or refused.
    const std::string longLine(300, 'x');
    EXPECT_EQ(SendAdminTrace(p, longLine.c_str()), 1);
    std::vector<std::vector<BYTE>> got;
    ASSERT_EQ(CodesBeforeMark(cl, &got), std::vector<uint32_t>{MSG_NOTICE_TEXT});
    // The comparison reads up to the terminating zero, so it also shows that the cut text is ended
    // after its 255th byte.
    EXPECT_EQ(reinterpret_cast<const char*>(got[0].data() + 16), longLine.substr(0, 255));
    EXPECT_EQ(Word(got[0], 0), 255u + 32u);
    // The bytes received must equal the size word, 287, or the client would lose its place in the
    // stream.
    EXPECT_EQ(got[0].size(), 255u + 32u);
    // An ordinary player's area attack brings it no total.
    p->nAdminLevel = 0;
    std::vector<uint8_t> m = Message(0);
    HandleAreaAttack(p, m.data());
    EXPECT_TRUE(CodesBeforeMark(cl).empty());
}

} // namespace area_attack_test
