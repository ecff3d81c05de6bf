// Hits of one player on another on a running test server: the area record turned into hits, where
// players may fight, the protections, reductions and evasions, the single-target reduction with
// its class divisor, and the relay and count of records.
#include "combat_fixture.h"

#include "messages/skill_requests.h"
#include "protocol/attack_messages.h"
#include "server/combat/skill_evaluation.h"
#include "messages/unit_world_messages.h"
#include "protocol/skill_cast_word.h"
#include "server/rules/castle_siege.h"
#include "server/rules/skill_effects.h"

namespace player_damage_test {

using namespace combat_test;

// The tests put two connected players in a field, call the combat functions directly and read what
// the target's client received. Area records, single-target records and plain damage enter by
// different functions but end in the same kind of message, which Hits turns into a list of
// numbers. Field, position, class, level, resistances and running effects are set straight on the
// players, so a case that changes them must clear or restore them before the next. Hits reads up
// to a marker, so an empty list proves that nothing was sent.
constexpr int kAttacker = 7201, kTarget = 7202;

// The attacker is a with client ca, the target t with client ct. Both pointers go into the
// server's player table.
class PlayerDamageTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        a = Player(ca, kAttacker, 0, 0);
        t = Player(ct, kTarget, 20, 0);
        // With the switch set, ordinary hits go through; the tests about refusals clear it
        // themselves.
        ServerSettings.pvpSwitch = 1;
    }

    // The hits the target's client got before a marker: their damage words, or -1 for an evasion.
    std::vector<int> Hits(std::vector<std::vector<BYTE>>* messages = nullptr) {
        // Both lists run in step: got[i] is the message whose code is codes[i], and its damage
        // stands at byte 36. Any code other than MSG_DELAYED_EVENT is read as a hit, so messages
        // from a cast must be read off before a hit is measured.
        std::vector<std::vector<BYTE>> got;
        const std::vector<uint32_t> codes = CodesBeforeMark(ct, &got);
        std::vector<int> hits;
        for (size_t i = 0; i < codes.size(); ++i)
            hits.push_back(codes[i] == MSG_DELAYED_EVENT ? -1 : static_cast<int>(Word(got[i], 36)));
        // The caller's list is replaced, not extended, so it can be used again for the next hit.
        if (messages) *messages = got;
        return hits;
    }

    // The centre is where the target stands at the time of the call. A test that moves the target
    // afterwards leaves the centre behind, which is how the reach is measured.
    AreaAttackRecord ToTarget(int kind, int damage) {
        AreaAttackRecord r = {};
        r.effectKind = kind;
        r.damage = damage;
        r.radius = 200;
        r.x = t->x;
        r.y = t->y;
        r.z = t->z;
        r.count = 1;
        r.targets[0] = kTarget;
        return r;
    }

    // The player learned the skill of its class at that level and casts it on itself.
    static void CastOwn(rsPLAYINFO* p, int number, int level) {
        // The code depends on the class, so the caller must set classCode first.
        const uint32_t code = GetCastSkillCode(p->CharInfo.classCode, number);
        const int row = GetSkillRow(p->CharInfo.classCode, code);
        // Row 0 means that the class has no such skill. The assertion leaves only this function,
        // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(row, 0) << number;
        // The level is written straight into the record, so the server finds the skill learned at
        // the level that the cast word claims.
        p->RecordState.skillLevels[row] = static_cast<uint8_t>(level);
        sSKILL_USE m = MakeSkillUse(MSG_SKILL_CAST, 0, SkillCastWord(number, level), 0, 0);
        ASSERT_EQ(HandleSkillCast(p, &m), 1) << number;
    }

    Client ca, ct;
    rsPLAYINFO* a = nullptr;
    rsPLAYINFO* t = nullptr;
};

TEST_F(PlayerDamageTest, AreaRecordsBecomeHitsOfAFifth) {
    struct Case {
        const char* what;
        int kind, damage, resistIndex, resist;
        // Area damage is divided by five and then lowered by the resistance: fire 500 gives 100,
        // and 20 % off leaves 80. A slow with damage 0 still sends 1, because its status has to
        // arrive.
        int want; // -2: nothing sent
    };
    const Case cases[] = {
        {"fire 500 against 20", 100, 500, 2, 20, 80},
        {"lightning 500", 101, 500, 4, 0, 100},
        {"ice that the resistance cancels", 104, 500, 3, 100, -2},
        {"a slow sends 1", 7, 0, 0, 0, 1},
        {"a stun sends 1", 2, 5, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(t->CharInfo.resist, 0, sizeof t->CharInfo.resist);
        t->CharInfo.resist[c.resistIndex] = static_cast<int16_t>(c.resist);
        AreaAttackRecord r = ToTarget(c.kind, c.damage);
        // The result is 1 even for the ice that is cancelled, so it does not tell whether anybody
        // was hit; only the target's messages do.
        EXPECT_EQ(ApplyAreaAttackToPlayers(a, &r, kCombatField, 0, 0), 1);
        std::vector<std::vector<BYTE>> got;
        const std::vector<int> hits = Hits(&got);
        if (c.want == -2) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        // Fatal, because the checks below read got[0].
        ASSERT_EQ(hits, std::vector<int>{c.want});
        const std::vector<BYTE>& m = got[0];
        EXPECT_EQ(Word(m, 4), MSG_UNIT_HIT);
        EXPECT_EQ(Word(m, 8), static_cast<uint32_t>(kAttacker));
        EXPECT_EQ(Word(m, 12), static_cast<uint32_t>(kTarget));
        EXPECT_EQ(Word(m, 28), 0x80u);
        // The first check value is made from the damage and the target's position, the second from
        // the finished message. A change to any field it covers must come before the check is
        // written.
        EXPECT_EQ(Word(m, 40), MakeUnitHitCheck(c.want, t->x, t->y, t->z));
        EXPECT_EQ(Word(m, 48), MakeAttackResultCheck(m.data()));
    }
    // A target of another field is no target.
    t->nField = kCombatField + 1;
    // The record still lists the target by id and is centred on it, so only the field keeps it
    // from being hit.
    AreaAttackRecord r = ToTarget(0, 500);
    ApplyAreaAttackToPlayers(a, &r, kCombatField, 0, 0);
    EXPECT_TRUE(Hits().empty());
    t->nField = kCombatField;
}

// Mend: the listed players were hit wherever they stood in the field. A listed player is hit only
// within the reach of the attack's centre that holds for monsters: its radius and 60 units across,
// 100 units up or down.
TEST_F(PlayerDamageTest, AListedPlayerBeyondTheAttacksReachIsNoTarget) {
    struct Case {
        const char* what;
        // The reach across is 200 + 60 = 260 units, measured as a circle. At 183 and 183 the
        // squares add up to 66978, under 260 squared, which is 67600; at 184 and 184 they make
        // 67712 and the target is out. Height is checked on its own.
        int dx, dy, dz; // whole units from the centre
        bool hit;
    };
    const Case cases[] = {
        {"at the centre", 0, 0, 0, true},
        {"at the edge of the reach", 260, 0, 0, true},
        {"a unit beyond it", 261, 0, 0, false},
        {"diagonally within it", 183, 0, 183, true},
        {"diagonally beyond it", 184, 0, 184, false},
        {"100 units up", 0, 100, 0, true},
        {"101 units up", 0, 101, 0, false},
        {"across the field", 900, 0, 900, false},
    };
    const int x = t->x, y = t->y, z = t->z;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target goes back to its starting place first, so that the centre is the same in each
        // case and offsets do not add up.
        t->x = x;
        t->y = y;
        t->z = z;
        AreaAttackRecord r = ToTarget(101, 500); // centred where the target stands; radius 200
        t->x = x + c.dx * 256;
        t->y = y + c.dy * 256;
        t->z = z + c.dz * 256;
        EXPECT_EQ(ApplyAreaAttackToPlayers(a, &r, kCombatField, 0, 0), 1);
        // A hit shows as 100, a fifth of 500; a player out of reach gets no message at all, not a
        // hit of 0.
        EXPECT_EQ(Hits(), c.hit ? std::vector<int>{100} : std::vector<int>{});
    }
    t->x = x;
    t->y = y;
    t->z = z;
}

// Mend: an area attack on players looked at the first 64 slots only. On a table of 128, a target in
// a later slot is hit as one in the first.
class WidePlayerTableTest : public PlayerDamageTest {
  protected:
    // Set in the constructor because the test framework runs it before SetUp, where the base
    // fixture starts up.
    WidePlayerTableTest() { capacity = 128; }
};

TEST_F(WidePlayerTableTest, AnAreaAttackReachesATargetInAnySlot) {
    // 63 is the last of the first 64 slots, 64 the first one after them, and 127 the last of the
    // table.
    for (int slot : {63, 64, 100, 127}) {
        SCOPED_TRACE(slot);
        // The player lives at another address after the move, so t must be taken anew; the old
        // pointer would name the slot it left.
        t = MoveToSlot(ct, slot);
        ASSERT_NE(t, nullptr);
        AreaAttackRecord r = ToTarget(101, 500);
        EXPECT_EQ(ApplyAreaAttackToPlayers(a, &r, kCombatField, 0, 0), 1);
        EXPECT_EQ(Hits(), std::vector<int>{100});
    }
}

// The critical of an area skill on players is rolled against the critical value of the message, as
// on monsters: a client that claims less than the server allows gets no more.
TEST_F(PlayerDamageTest, AnAreaCriticalOnPlayersIsRolledAgainstTheMessagesCriticalValue) {
    // The roll returns its upper bound, so the damage before a critical is the skill's maximum and
    // only two results are possible.
    ScopedValue<SkillRollFn> roll(SkillRoll, [](int, int b) { return b; });
    a->CharInfo.classCode = 1;
    const uint32_t code = GetCastSkillCode(1, 76);
    a->RecordState.skillLevels[GetSkillRow(1, code)] = 1;
    PlayerAttackValues* server = AttackValuesOf(a);
    server->attackMin = 100;
    server->attackMax = 150;
    server->critical = 70;
    // Both values follow the server's order of whole-number steps: a critical takes 170 % first
    // and a fifth after. A maximum of 200 would give 40 and 68.
    const int plain = skill_eval::ValuesOf(1, 76, 0).pairMax / 5;
    const int critical = skill_eval::ValuesOf(1, 76, 0).pairMax * 170 / 100 / 5;
    // If both came out equal, the loop below could not tell a critical from a plain hit.
    ASSERT_NE(plain, critical);
    struct Case {
        const char* what;
        int16_t messageCritical;
        bool crits; // some of twenty attacks hit with the critical damage
    };
    const Case cases[] = {
        {"a message's critical below the server's", -100, false},
        {"a message's critical at the server's", 70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded anew for each case, so both start from the same random numbers and only the
        // message's critical value differs.
        testing_support::ScopedRandState rand(7);
        int crits = 0;
        for (int i = 0; i < 20; ++i) {
            sAREA_ATTACK m = MakeAreaAttack();
            // The size covers the one target filled in, not the whole target array.
            m.head.size = AreaAttackSize(1);
            m.attackMin = 100;
            m.attackMax = 150;
            m.critical = c.messageCritical;
            // The low byte is the skill number and the next one the level: skill 76 at level 1 is
            // 332.
            m.attackCode = 76 | (1 << 8);
            m.x = t->x;
            m.y = t->y;
            m.z = t->z;
            m.count = 1;
            m.targets[0] = kTarget;
            ASSERT_EQ(HandleAreaAttack(a, reinterpret_cast<uint8_t*>(&m)), 1);
            const std::vector<int> hits = Hits();
            ASSERT_EQ(hits.size(), 1u);
            // Only the two computed values may appear; any other means that the damage did not
            // come from the skill's maximum.
            EXPECT_TRUE(hits[0] == plain || hits[0] == critical) << hits[0];
            crits += hits[0] == critical;
        }
        EXPECT_EQ(crits > 0, c.crits) << crits;
    }
}

TEST_F(PlayerDamageTest, AreaStatusesCarryTheirSkillAndStrength) {
    // A class bonus would change the damage, and the expected numbers are plain fifths.
    a->CharInfo.classCode = 0; // no class bonus
    struct Case {
        const char* what;
        // A freeze is matched by its radius: 84 belongs to a level of skill 42 and gives strength
        // 8, while 200 fits no level and gives 10. For the stuns an organic resistance of 30 shows
        // in the strength, which is 7, while damage 100 still becomes 20.
        int kind, skillValue, radius, damage, organic;
        int wantDamage, wantStatus, wantStrength;
    };
    const Case cases[] = {
        {"a freeze of the level whose radius it has", 3, 42 | (1 << 8), 84, 500, 0, 100, -42, 8},
        {"a freeze of skill 74", 3, 74 | (1 << 8), 98, 500, 0, 100, -74, 8},
        {"a freeze of no level's radius", 3, 42 | (1 << 8), 200, 500, 0, 100, -42, 10},
        {"slow A at level 3", 7, 76 | (3 << 8), 200, 0, 0, 1, -76, 8},
        {"slow B at level 3", 9, 28 | (3 << 8), 200, 0, 0, 1, -28, 5},
        {"a stun kept to 70 %", 2, 44 | (1 << 8), 200, 10, 30, 1, -44, 7},
        {"a stun with damage", 5, 26 | (1 << 8), 200, 100, 30, 20, -26, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(t->CharInfo.resist, 0, sizeof t->CharInfo.resist);
        t->CharInfo.resist[0] = static_cast<int16_t>(c.organic);
        AreaAttackRecord r = ToTarget(c.kind, c.damage);
        r.radius = c.radius;
        EXPECT_EQ(ApplyAreaAttackToPlayers(a, &r, kCombatField, c.skillValue, 0), 1);
        std::vector<std::vector<BYTE>> got;
        ASSERT_EQ(Hits(&got), std::vector<int>{c.wantDamage});
        // One word holds both values: the low half is the skill number made negative, read back as
        // a signed 16-bit value, and the high half is the strength.
        EXPECT_EQ(static_cast<int16_t>(Word(got[0], 44) & 0xFFFF), c.wantStatus);
        EXPECT_EQ(static_cast<int>(Word(got[0], 44) >> 16), c.wantStrength);
    }
    // Holy light: half again on the undead, then their lightning resistance by a tenth.
    std::memset(t->CharInfo.resist, 0, sizeof t->CharInfo.resist);
    t->CharInfo.unitSubtype = UNIT_SUBTYPE_UNDEAD;
    t->CharInfo.resist[4] = 50;
    // 100 grows to 150, a resistance of 50 counts as 5 %, and a fifth of the remaining 143 is 28,
    // with the rest dropped.
    AreaAttackRecord r = ToTarget(103, 100);
    ApplyAreaAttackToPlayers(a, &r, kCombatField, 0, 0);
    EXPECT_EQ(Hits(), std::vector<int>{28}); // 150 less 5 % is 143
    t->CharInfo.unitSubtype = 0;
}

TEST_F(PlayerDamageTest, WhereTwoPlayersMayFight) {
    FieldTable[kCombatField].FieldType = FIELD_TYPE_CASTLE;
    struct Case {
        const char* what;
        // A pvpField of -1 names no field, so no player stands in the fighting field. In that
        // field the target's height no longer matters, but an attacker above the line is still
        // refused. Event mode 2 stops ordinary players outside the fighting field; administrator
        // level 1 passes the event, and level 3 passes even without the switch and above the line.
        int pvpSwitch, pvpServer, pvpField, eventMode, adminLevel;
        int attackerZ, targetZ; // whole units
        bool sent;
    };
    const Case cases[] = {
        {"the switch set", 1, 0, -1, 0, 0, -30000, -20000, true},
        {"a target above the castle line", 0, 0, -1, 0, 0, -30000, -20000, false},
        {"a target above the line, the attacker in the fighting field", 0, 0, kCombatField, 0, 0, -30000,
         -20000, true},
        {"an attacker above the line", 0, 0, kCombatField, 0, 0, -20000, -30000, false},
        {"both below the line", 0, 0, -1, 0, 0, -30000, -30000, true},
        {"an event for administrators", 1, 0, -1, 2, 0, -30000, -30000, false},
        {"a fighting server without the switch", 0, 1, kCombatField, 0, 0, -30000, -30000, false},
        {"an administrator of level 3", 0, 1, -1, 2, 3, -20000, -20000, true},
        {"a fighting server's event, a player", 1, 1, -1, 2, 0, -30000, -30000, false},
        {"a fighting server's event, an administrator of level 1", 1, 1, -1, 2, 1, -30000, -30000, true},
        {"an event for administrators, one of level 1", 1, 0, -1, 2, 1, -30000, -30000, true},
        {"an event for administrators, a player in the fighting field", 1, 0, kCombatField, 2, 0, -30000,
         -30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerSettings.pvpSwitch = c.pvpSwitch;
        ServerSettings.pvpServer = c.pvpServer;
        ServerSettings.pvpField = c.pvpField;
        ServerSettings.pvpEventMode = c.eventMode;
        a->nAdminLevel = c.adminLevel;
        // Heights are given in whole units and stored 256 to a unit; the castle line lies between
        // the two heights used, -30000 and -20000.
        a->z = c.attackerZ * 256;
        t->z = c.targetZ * 256;
        ApplyPlayerDamage(a, t, 10, 0x80, 0, 0);
        // Only the number of messages matters here: a refused hit must send nothing, not a hit of
        // 0.
        EXPECT_EQ(Hits().size(), c.sent ? 1u : 0u);
    }
    a->nAdminLevel = 0;
}

TEST_F(PlayerDamageTest, ProtectionsReductionsAndEvasions) {
    PlayerCombatValues& v = *CombatValuesOf(t);
    // A running effect stores the tick at which it ends, so a value ahead of dwServerTick is
    // active and dwServerTick - 1 has passed.
    const uint32_t later = dwServerTick + 100000;
    struct Case {
        const char* what;
        std::function<void()> set;
        int damage;
        std::vector<int> want;
    };
    // An effect takes two neighbouring entries, the end tick and then its value: 16 and 17 hold a
    // flat amount, so 50 less 20 is 30, and 60 leaves nothing to send. 38 and 39 hold a percent:
    // 30 % off gives 35. Other pairs hold a table index; 57 with index 0 raises the hit to 52. At
    // 71 only the low half of the value is the chance, so 0x10000 means 0 and never evades.
    const Case cases[] = {
        {"no effect", [] {}, 50, {50}},
        {"full protection",
         [&] {
             // The three values are the end tick, the item's code and a chance. The code decides
             // what the item does; full protection needs no chance and lets no message out.
             v.itemProtection = {later, 0x080B0500, 0};
         },
         50,
         {}},
        {"castle protection outside the castle",
         [&] {
             // The same entry blocks the hit further down, where the target stands in
             // CASTLE_FIELD. Here the field is another one, so the full 50 arrives.
             v.itemProtection = {later, 0x080A0100, 0};
         },
         50,
         {50}},
        {"an evasion scroll that always works",
         [&] {
             // A chance of 100 works each time, so the case needs no fixed random state. An
             // evasion is still sent, as a delayed event, while a full protection sends nothing.
             v.itemProtection = {later, 0x080B0700, 100};
         },
         50,
         {-1}},
        {"a passed protection",
         [&] {
             v.itemProtection = {dwServerTick - 1, 0x080B0500, 0};
         },
         50,
         {50}},
        {"a flat reduction",
         [&] { v.effects[16] = static_cast<int32_t>(later), v.effects[17] = 20; },
         50,
         {30}},
        {"a flat reduction past the damage",
         [&] { v.effects[16] = static_cast<int32_t>(later), v.effects[17] = 60; },
         50,
         {}},
        {"a passed reduction",
         [&] { v.effects[16] = static_cast<int32_t>(dwServerTick - 1), v.effects[17] = 60; },
         50,
         {50}},
        {"a percent reduction",
         [&] { v.effects[38] = static_cast<int32_t>(later), v.effects[39] = 30; },
         50,
         {35}},
        {"a level table reduction",
         [&] { v.effects[82] = static_cast<int32_t>(later), v.effects[83] = 9; },
         50,
         {40}},
        {"a growing table",
         [&] { v.effects[57] = static_cast<int32_t>(later), v.effects[58] = 0; },
         50,
         {52}},
        {"a resistance table",
         [&] { v.effects[67] = static_cast<int32_t>(later), v.effects[68] = 9; },
         50,
         {40}},
        {"an evasion that always works",
         [&] { v.effects[95] = static_cast<int32_t>(later), v.effects[96] = 100; },
         50,
         {-1}},
        {"a chance in the low half only",
         [&] { v.effects[71] = static_cast<int32_t>(later), v.effects[72] = 0x10000; },
         50,
         {50}},
        {"castle protection in the castle",
         [&] {
             t->nField = CASTLE_FIELD;
             v.itemProtection = {later, 0x080A0100, 0};
         },
         50,
         {}},
        {"a castle evasion scroll in the castle",
         [&] {
             t->nField = CASTLE_FIELD;
             v.itemProtection = {later, 0x080A0300, 100};
         },
         50,
         {-1}},
    };
    // Kept because the castle cases move the target to CASTLE_FIELD, and the cases after them must
    // not run there.
    const int field = t->nField;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->nField = field;
        v.itemProtection = {};
        std::memset(v.effects, 0, sizeof v.effects);
        // Runs after everything is cleared, so the case's own effect is the only one active; two
        // together would add up.
        c.set();
        ApplyPlayerDamage(a, t, c.damage, 0x80, 0, 0);
        EXPECT_EQ(Hits(), c.want);
    }
    t->nField = field;
    EXPECT_EQ(v.effects[16], 0); // the passed one was cleared when read
    // The evasion names its kind and the attacker.
    std::memset(v.effects, 0, sizeof v.effects);
    // For a scroll, the kind in the evasion message is the item's code itself, at byte 8, with the
    // attacker's id at byte 16.
    v.itemProtection = {later, 0x080B0700, 100};
    ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
    std::vector<std::vector<BYTE>> got;
    ASSERT_EQ(Hits(&got), std::vector<int>{-1});
    EXPECT_EQ(Word(got[0], 8), 0x080B0700u);
    EXPECT_EQ(Word(got[0], 16), static_cast<uint32_t>(kAttacker));
    // The scroll still running would evade the next hit, which has to arrive with its damage.
    v.itemProtection = {};
    // The damage stone of the attacker's castle scroll raises hits on its class.
    t->CharInfo.classCode = 4;
    // The second value is the class the stone works on and the third the percent. The target is
    // set to class 4, so 50 grows by half to 75.
    CombatValuesOf(a)->castleScroll = {later, 4, 50};
    ApplyPlayerDamage(a, t, 50, 0x80, -43, 7);
    ASSERT_EQ(Hits(&got), std::vector<int>{75});
    // The status and strength passed to the call are packed into one word: 7 in the high half, and
    // -43 as 0xFFD5 in the low half.
    EXPECT_EQ(Word(got[0], 44), (7u << 16) | 0xFFD5u);
}

// The entries a cast leaves hold its level index (0..9): the tables are read with it as it is.
TEST_F(PlayerDamageTest, CastProtectionsActAtTheLevelTheyWereCastAt) {
    struct Case {
        const char* what;
        // Levels run from 1 to 10 here, while the entry holds 0 to 9. Level 1 must therefore read
        // the first value of a table and level 10 the last, never one past it.
        int classCode, skill, level, want; // of a hit of 50
    };
    // Level 1 of the flat table takes 2, so 50 becomes 48, and level 10 takes 10. A growing table
    // raises the hit instead: 52 at level 1, 70 at level 10. The resistance table works in
    // percent: 2 % of 50 is 1 and leaves 49, 20 % leaves 40.
    const Case cases[] = {
        {"a flat table at level 1", 8, 93, 1, 48},       {"a flat table at level 10", 8, 93, 10, 40},
        {"a growing table at level 1", 1, 75, 1, 52},    {"a growing table at level 10", 1, 75, 10, 70},
        {"a second growing table", 1, 93, 1, 55},        {"a third flat table at level 10", 6, 45, 10, 34},
        {"a resistance table at level 1", 6, 75, 1, 49}, {"a resistance table at level 10", 6, 75, 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The protection of the case before would still be running and would lower this hit too.
        std::memset(CombatValuesOf(t)->effects, 0, sizeof CombatValuesOf(t)->effects);
        t->CharInfo.classCode = c.classCode;
        ASSERT_NO_FATAL_FAILURE(CastOwn(t, c.skill, c.level));
        // Left unread, these messages would come out of Hits as damage words.
        CodesBeforeMark(ct); // what the cast told its client
        ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
        EXPECT_EQ(Hits(), std::vector<int>{c.want});
    }
    // An attacker's running frost effect of level 1 slows the target of an ice hit to 240 - 7 %.
    std::memset(CombatValuesOf(t)->effects, 0, sizeof CombatValuesOf(t)->effects);
    // The class is set before the cast, because CastOwn looks up the skill code by it.
    a->CharInfo.classCode = 5;
    ASSERT_NO_FATAL_FAILURE(CastOwn(a, 76, 1));
    CodesBeforeMark(ct);
    TargetAttackRecord r = {};
    r.damage = 100;
    // The 4 in the high half marks the hit as ice; without it the frost effect would have nothing
    // to act on.
    r.hitFlags = 4u << 16;
    ApplySinglePlayerDamage(a, t, &r);
    std::vector<std::vector<BYTE>> got;
    ASSERT_EQ(Hits(&got).size(), 1u);
    // 7 % of 240 is 16 in whole numbers, so 224 is left. It travels in the high half, with the
    // skill number -76 below it.
    EXPECT_EQ(Word(got[0], 44), (224u << 16) | static_cast<uint16_t>(-76));
}

// Every level of the tables by which a protection lowers a hit of 50, and the slow that an
// attacker's frost effect gives an ice hit, read at the level index its entry holds.
TEST_F(PlayerDamageTest, EachLevelOfTheProtectionTablesLowersTheHit) {
    PlayerCombatValues& v = *CombatValuesOf(t);
    const int32_t later = static_cast<int32_t>(dwServerTick + 100000);
    // The expected values are written out here, so a changed entry in the server's tables fails at
    // its own level. A positive value lowers the hit, a negative one raises it.
    const int tableA[10] = {2, 2, 2, 5, 5, 5, 8, 8, 8, 10};
    const int tableB[10] = {-2, -4, -6, -8, -10, -12, -14, -16, -18, -20};
    const int tableC[10] = {-5, -7, -9, -11, -13, -15, -17, -19, -21, -23};
    const int tableE[10] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    const int tableF[10] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16};
    const int tableH[10] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Row {
        int entry;
        const int* table;
        bool resistance; // the value lowers the hit by a percent, as a resistance does
    };
    // Entries 89 and 91 are separate effects that share the same ten values, so both are walked
    // through.
    const Row rows[] = {{82, tableA, false}, {57, tableB, false}, {89, tableC, false},
                        {91, tableC, false}, {67, tableE, true},  {65, tableF, false}};
    for (const Row& row : rows) {
        for (int level = 0; level < 10; ++level) {
            // The trace joins entry and level in one number: entry 82 at level index 3 shows as
            // 8203.
            SCOPED_TRACE(row.entry * 100 + level);
            std::memset(v.effects, 0, sizeof v.effects);
            v.effects[row.entry] = later;
            v.effects[row.entry + 1] = level;
            ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
            // Entry 82 at index 3 takes 5 and gives 45. Entry 67 at index 4 takes 10 % of 50,
            // which gives 45 too. Entry 57 at index 9 subtracts -20 and gives 70.
            const int want = row.resistance ? 50 - row.table[level] * 50 / 100 : 50 - row.table[level];
            EXPECT_EQ(Hits(), std::vector<int>{want});
        }
    }
    // The protections belong to the target and the frost to the attacker; clearing the first keeps
    // the last table row out of the slow.
    std::memset(v.effects, 0, sizeof v.effects);
    PlayerCombatValues& frost = *CombatValuesOf(a);
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        frost.effects[73] = later;
        frost.effects[74] = level;
        TargetAttackRecord r = {};
        r.damage = 100;
        r.hitFlags = 4u << 16;
        ApplySinglePlayerDamage(a, t, &r);
        std::vector<std::vector<BYTE>> got;
        ASSERT_EQ(Hits(&got).size(), 1u);
        // Index 3 holds 10 %, so the slow is 240 - 24 = 216. The cast to 16 bits keeps the sign of
        // -76 from spilling into the high half.
        EXPECT_EQ(Word(got[0], 44), (static_cast<uint32_t>(240 - tableH[level] * 240 / 100) << 16) |
                                        static_cast<uint16_t>(-76));
    }
    // The frost effect sits on the attacker, which the clearing of v.effects does not reach.
    frost.effects[73] = frost.effects[74] = 0;
}

TEST_F(PlayerDamageTest, EffectsMarkTheHitAndNameTheirEvasion) {
    PlayerCombatValues& v = *CombatValuesOf(t);
    const int32_t later = static_cast<int32_t>(dwServerTick + 100000);
    // Entry 18 leaves the damage at 50 and puts its value 3 into the high half of the flags. Entry
    // 40 takes 20 %, so 40 arrives, and the high half is 10, as much as the hit lost. The 0x80
    // given by the caller stays in both.
    struct Flagged {
        int entry, value, damage;
        uint32_t flags;
    };
    for (const Flagged& c : {Flagged{18, 3, 50, 0x30080}, Flagged{40, 20, 40, 0xA0080}}) {
        SCOPED_TRACE(c.entry);
        std::memset(v.effects, 0, sizeof v.effects);
        v.effects[c.entry] = later;
        v.effects[c.entry + 1] = c.value;
        ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
        std::vector<std::vector<BYTE>> got;
        ASSERT_EQ(Hits(&got), std::vector<int>{c.damage});
        EXPECT_EQ(Word(got[0], 28), c.flags);
    }
    // Each evasion names its own kind; the level tables give chances of 29 and 14 at the top level.
    testing_support::ScopedRandState seeded(777);
    // The value is a table index for 61, 78 and 80. Entry 71 holds the chance itself in the low
    // half: 0x10064 is 100 there, with a 1 above it.
    struct Evading {
        int entry, value;
        uint32_t kind;
    };
    for (const Evading& c :
         {Evading{61, 9, 76}, Evading{71, 0x10064, 74}, Evading{78, 9, 77}, Evading{80, 9, 92}}) {
        SCOPED_TRACE(c.entry);
        std::memset(v.effects, 0, sizeof v.effects);
        v.effects[c.entry] = later;
        v.effects[c.entry + 1] = c.value;
        int evaded = 0;
        // Stops at the first evasion. With a chance of 14 %, a hundred tries without one come up
        // less than once in a million, and the fixed seed repeats the same run.
        for (int i = 0; i < 100 && !evaded; ++i) {
            ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
            std::vector<std::vector<BYTE>> got;
            const std::vector<int> hits = Hits(&got);
            ASSERT_EQ(hits.size(), 1u);
            // An ordinary hit has other fields at these offsets, so only evasions are checked.
            if (hits[0] != -1) continue;
            ++evaded;
            EXPECT_EQ(Word(got[0], 8), c.kind);
            EXPECT_EQ(Word(got[0], 16), static_cast<uint32_t>(kAttacker));
        }
        EXPECT_EQ(evaded, 1);
    }
}

TEST_F(PlayerDamageTest, TheAttackResultFormOnceTheMarksTimeHasCome) {
    PlayerCombatValues& v = *CombatValuesOf(t);
    // Mark and time outlive the loop in the target's values, so guards put the old ones back.
    ScopedValue<int32_t> mark{v.attackResultMark, 0};
    ScopedValue<uint32_t> time{v.attackResultTime, 0};
    struct Case {
        const char* what;
        int mode, mark;
        // Signed, so a case can lie in the past. Cast to unsigned and added, -1000 wraps round to
        // the tick 1000 before now. With 0 the time is exactly now and already counts as come.
        int32_t after; // the mark's time from now
        uint32_t code;
    };
    const Case cases[] = {
        {"switch, mark and time come", 1, 1, 0, MSG_ATTACK_RESULT},
        {"the time still ahead", 1, 1, 1000, MSG_UNIT_HIT},
        {"no mark", 1, 0, -1000, MSG_UNIT_HIT},
        {"the server's switch clear", 0, 1, -1000, MSG_UNIT_HIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switch, mark and time must all agree; each of the later cases fails just one of them and
        // gets the ordinary form.
        bAttackResultMode = c.mode;
        v.attackResultMark = c.mark;
        v.attackResultTime = dwServerTick + static_cast<uint32_t>(c.after);
        ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
        std::vector<std::vector<BYTE>> got;
        ASSERT_EQ(Hits(&got), std::vector<int>{50});
        // Both forms keep the damage and the check at the same offsets, so only the code tells
        // them apart.
        EXPECT_EQ(Word(got[0], 4), c.code);
        EXPECT_EQ(Word(got[0], 48), MakeAttackResultCheck(got[0].data()));
    }
}

TEST_F(PlayerDamageTest, EvasionScrollsWorkAboutAsOftenAsTheirValue) {
    testing_support::ScopedRandState seeded(12345);
    // A chance of 15 in 100 gives about 60 evasions in 400 tries. The limits below are 32 and 88,
    // nearly four standard deviations to either side.
    CombatValuesOf(t)->itemProtection = {dwServerTick + 100000, 0x080B0700, 15};
    constexpr int kTries = 400;
    int evaded = 0;
    // Each hit is read before the next is sent, so every try is counted on its own.
    for (int i = 0; i < kTries; ++i) {
        ApplyPlayerDamage(a, t, 50, 0x80, 0, 0);
        for (int h : Hits())
            evaded += h == -1;
    }
    EXPECT_GT(evaded, kTries * 8 / 100);
    EXPECT_LT(evaded, kTries * 22 / 100);
}

TEST_F(PlayerDamageTest, SingleTargetHitsAreDividedAndLowered) {
    struct Case {
        const char* what;
        // Damage is divided by 5, or by the divisor column when a class 2 attacker hits another
        // class: 100 becomes 25 with 4, but 20 against its own class. Ten levels below the target
        // lower 20 to 18. Fire against a resistance of 50 halves 20 to 10.
        int attackerClass, targetClass, attackerLevel, targetLevel, divisor, damage;
        uint32_t flags;
        int want;
    };
    const Case cases[] = {
        {"a level 20 on a level 60: 1 becomes 0 and is sent", 1, 1, 20, 60, 5, 1, 0, 0},
        {"the default divisor", 1, 1, 50, 50, 5, 100, 0, 20},
        {"a level below lowers it", 1, 1, 40, 50, 5, 100, 0, 18},
        {"the class divisor", 2, 1, 50, 50, 4, 100, 0, 25},
        {"the class divisor, same class", 2, 2, 50, 50, 4, 100, 0, 20},
        {"a class divisor of 0 is taken as 5", 5, 1, 50, 50, 0, 100, 0, 20},
        {"fire against 50", 1, 1, 50, 50, 5, 100, 3u << 16, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->CharInfo.classCode = c.attackerClass;
        t->CharInfo.classCode = c.targetClass;
        a->CharInfo.level = c.attackerLevel;
        t->CharInfo.level = c.targetLevel;
        // Set for each case, yet only the one whose flags mark fire is lowered by it: the flags
        // choose which resistance counts.
        t->CharInfo.resist[2] = 50;
        ServerSettings.pvpClassDivisor = c.divisor;
        TargetAttackRecord r = {};
        r.damage = c.damage;
        r.hitFlags = c.flags;
        ApplySinglePlayerDamage(a, t, &r);
        // A 1 divided by 5 becomes 0 and is still sent, unlike an area hit that a resistance
        // cancels.
        EXPECT_EQ(Hits(), std::vector<int>{c.want});
    }
    // Without the switch, outside the castle and the fighting field, an ordinary player is refused.
    ServerSettings.pvpSwitch = 0;
    TargetAttackRecord r = {};
    r.damage = 100;
    // A refusal returns 0 and the target's client hears nothing.
    EXPECT_EQ(ApplySinglePlayerDamage(a, t, &r), 0);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(PlayerDamageTest, SiegeHitsScoreForTheAttackersClan) {
    // The siege state is shared by the whole server, so guards restore it after the test.
    ScopedValue<int32_t> table{CastleSiege.scoreTable, SIEGE_TABLE_NONE};
    ScopedValue<int32_t> owner{CastleSiege.ownerClan, 0};
    ScopedValue<int16_t> score{AttackTallyOf(a)->siegeScore, 0};
    // The rows of one table are watched, the one that SIEGE_TABLE_OWN selects for scoring.
    SiegeScoreEntry* rows = SiegeScoreTable(SIEGE_TABLE_OWN);
    a->nField = CASTLE_FIELD;
    a->CharInfo.absorb = 5;
    struct Case {
        const char* what;
        int32_t table, owner, attackerClan, targetClan;
        // A hit of 55 is worth 5 points, and one of 3, below the absorption of 5, still 1. A
        // clanless target scores only for the clan that owns the castle. Where nothing scores, the
        // result is 0 as well.
        int damage, result, points; // points: A's siege score and its clan's row after the hit
    };
    const Case cases[] = {
        {"the state's table", SIEGE_TABLE_OWN, 0, 100, 200, 55, 1, 5},
        {"a hit below the absorption scores 1", SIEGE_TABLE_OWN, 0, 100, 200, 3, 1, 1},
        {"no table while no crystal stands", SIEGE_TABLE_NONE, 0, 100, 200, 55, 0, 0},
        {"the attacker's own clan", SIEGE_TABLE_OWN, 0, 100, 100, 55, 0, 0},
        {"a clanless target", SIEGE_TABLE_OWN, 0, 100, 0, 55, 0, 0},
        {"a clanless target of the castle's owner", SIEGE_TABLE_OWN, 100, 100, 0, 55, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the table empty the attacker's clan takes the first row, which is why only rows[0]
        // is read below.
        std::memset(rows, 0, SIEGE_TABLE_BYTES);
        AttackTallyOf(a)->siegeScore = 0;
        CastleSiege.scoreTable = c.table;
        CastleSiege.ownerClan = c.owner;
        // The clan is kept in two places, on the player and in its character data; both are set so
        // that they agree.
        a->nClanCode = a->CharInfo.clanCode = c.attackerClan;
        t->nClanCode = t->CharInfo.clanCode = c.targetClan;
        EXPECT_EQ(RecordPlayerDamageScore(a, t, c.damage), c.result);
        EXPECT_EQ(AttackTallyOf(a)->siegeScore, c.points);
        // A hit that does not score must not claim a row for the clan either.
        EXPECT_EQ(rows[0].clanCode, c.points ? c.attackerClan : 0);
        EXPECT_EQ(rows[0].damage, c.points);
    }
    // No guard covers the table itself, so the last case's points are wiped by hand.
    std::memset(rows, 0, SIEGE_TABLE_BYTES);
}

TEST_F(PlayerDamageTest, RelayAndCount) {
    // Both stand at level 30, high enough for the relay; the cases below show that 20 is too low
    // for either of them.
    a->CharInfo.level = 30;
    t->CharInfo.level = 30;
    AreaAttackRecord r = ToTarget(0, 44);
    EXPECT_EQ(CountAndRelayAttackRecord(a, &r), 1);
    std::vector<std::vector<BYTE>> got;
    // The relay passes the damage on as it is, 44, not divided by five as for an area attack. Its
    // flag word is 1 instead of 0x80.
    ASSERT_EQ(Hits(&got), std::vector<int>{44});
    EXPECT_EQ(Word(got[0], 28), 1u);
    EXPECT_EQ(AttackTallyOf(a)->attackCount, 1);
    EXPECT_EQ(AttackTallyOf(a)->attackDamage, 44);
    EXPECT_EQ(CombatValuesOf(t)->hitCount, 1);
    struct Case {
        const char* what;
        // Each case breaks one condition and then mends it, so that a refusal has a single cause.
        std::function<void()> set, reset;
    };
    const Case refused[] = {
        {"a stun record", [&] { r.effectKind = 2; }, [&] { r.effectKind = 0; }},
        {"a low attacker", [&] { a->CharInfo.level = 20; }, [&] { a->CharInfo.level = 30; }},
        {"a low target", [&] { t->CharInfo.level = 20; }, [&] { t->CharInfo.level = 30; }},
        {"no switch", [] { ServerSettings.pvpSwitch = 0; }, [] { ServerSettings.pvpSwitch = 1; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        c.set();
        // The relay alone is called here and it does not count, so attackCount stays at 1 through
        // all the refused cases.
        RelayAttackRecordToPlayers(a, &r);
        c.reset();
        EXPECT_TRUE(Hits().empty());
    }
    a->bHidden = 1;
    // A hidden attacker gets 0 as the result, but the record is counted all the same, which takes
    // attackCount to 2.
    EXPECT_EQ(CountAttackRecord(a, &r), 0);
    EXPECT_EQ(AttackTallyOf(a)->attackCount, 2);
    // With both players at level 30, a critical value of 80 gives a chance of 70, so the value is
    // not passed through as it is.
    EXPECT_EQ(GetPlayerCriticalChance(a, t, 80), 70);
}

} // namespace player_damage_test
