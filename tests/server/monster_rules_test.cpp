// The rules a server-run monster calls, on a running test server with real clients: the boss's
// crowd table, summons at the group limit, the hit messages and what cancels them, the area
// attack's lists, and a player's aura.
#include "net/message_codes.h"
#include "net/protocol.h"
#include "messages/unit_world_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "server/world/server_controllers.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/monster_rules.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace monster_rules_test {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;

// Used as the index into both AreaTable and FieldTable and as the players' nField, so monsters and
// players are in the same place.
constexpr int kRulesField = 11;
// Positions are stored as map units times 256, so this height becomes 2,560 in a unit or player.
constexpr int kRulesGround = 10; // map units

// Runs a server with one flat test area. The helpers put monsters and players into it by writing
// their state directly, so a test controls every value a rule reads.
class MonsterRulesTest : public ServerTest {
  protected:
    void SetUp() override {
        // A failed ASSERT inside Start returns only from Start; the wrapper ends this setup too,
        // before it touches the tables.
        ASSERT_NO_FATAL_FAILURE(Start(capacity));
        area = &AreaTable[kRulesField];
        area->stage = TiledGround(0, 0, kRulesGround, 1000, 1000, 0, 128);
        area->field = &FieldTable[kRulesField];
        FieldTable[kRulesField].FieldNumber = kRulesField;
    }

    void TearDown() override {
        // Players that only count were given a connection that is none of the table's.
        for (rsPLAYINFO* p : counted)
            p->lpsmSock = nullptr;
        ServerTest::TearDown();
    }

    // Adds a monster that can be summoned by its code. The character row and the info row share
    // one index and must be filled together. Plain attack is 30 to 40 and skill attack 50 to 60,
    // so a test can tell which of the two was changed.
    smUNITINFO* Row(const char* name, int code) {
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = code;
        MonsterRows[i].life = MonsterRows[i].lifeMax = 100;
        MonsterRows[i].attackMin = 30;
        MonsterRows[i].attackMax = 40;
        MonsterInfos[i].skillAttack[0] = 50;
        MonsterInfos[i].skillAttack[1] = 60;
        return &MonsterRows[i];
    }

    // A monster of the area at (x, z) map units.
    smUNIT* Monster(int code, int x = 0, int z = 0) {
        // Finds a free slot and marks it used before anything else can ask for one. The caller may
        // change any value afterwards, since the monster acts only when a test calls a rule or
        // Main.
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        // No spawn point, so the monster belongs to no group until a test gives it one.
        u->spawnPoint = -1;
        u->pX = x * 256;
        u->pY = kRulesGround * 256;
        u->pZ = z * 256;
        u->serverId = NewObjectSerial();
        u->smCharInfo.kind = UNIT_KIND_MONSTER;
        u->smCharInfo.monsterCode = code;
        // The level of 42 and the attack rating of 300 come back in the hit message, where a test
        // looks for exactly these numbers.
        u->smCharInfo.level = 42;
        u->smCharInfo.attackRating = 300;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 1000;
        u->smCharInfo.attackMin = 100;
        u->smCharInfo.attackMax = 120;
        // The skill range of 200 to 220 does not overlap the plain one of 100 to 120, so the
        // damage alone shows which attack was used.
        u->monsterInfo.skillAttack[0] = 200;
        u->monsterInfo.skillAttack[1] = 220;
        // Puts the monster on the area's list, where the searches for neighbours, masters and clan
        // units can find it.
        AddAreaMonster(area, u);
        return u;
    }

    // A connected player in the area's field at (x, z) map units, its welcome read.
    rsPLAYINFO* Player(Client& cl, int serial, int x = 0, int z = 0) {
        // The welcome is read here so that the next message a test reads is one its own rule
        // caused.
        cl = Join();
        EXPECT_FALSE(ReadWelcome(cl.s).empty());
        rsPLAYINFO* p = PlayerOf(cl);
        Place(p, serial, x, z);
        return p;
    }

    // Writes the serial, field and position straight into the player. It needs no connection, so
    // it also serves players that exist only to be counted.
    static void Place(rsPLAYINFO* p, int serial, int x, int z) {
        p->dwSerial = serial;
        p->nField = kRulesField;
        p->x = x * 256;
        p->y = kRulesGround * 256;
        p->z = z * 256;
    }

    // A marker sent last: what the client reads before it came before it.
    void Mark(rsPLAYINFO* p) {
        // Laid out like any other message, with its 24 bytes of size first and then the code. When
        // a rule should send nothing, reading this first proves it, without waiting for a message
        // that never comes.
        const int32_t marker[6] = {24, 0x48470001, 1, 2, 3, 4};
        ASSERT_EQ(p->lpsmSock->Transmit(marker, sizeof marker, 1), 1);
    }
    static bool IsMark(const std::vector<BYTE>& m) { return m.size() == 24 && Word(m, 4) == 0x48470001u; }

    // Copies four bytes out, as the buffer need not be aligned. The message must reach at least
    // four bytes past the offset, so tests check the size first where it may vary.
    static uint32_t Word(const std::vector<BYTE>& m, int at) {
        uint32_t v = 0;
        std::memcpy(&v, m.data() + at, 4);
        return v;
    }
    static int Half(const std::vector<BYTE>& m, int at) {
        int16_t v = 0;
        std::memcpy(&v, m.data() + at, 2);
        return v;
    }

    // The player table's size the server starts with.
    int capacity = DEFAULT_PLAYER_CAPACITY;
    ScopedWorldData data;
    // The monster table starts empty, so the first Row of a test is row 0.
    ScopedValue<int> rows{nMonsterRows, 0};
    // Hits go out in the plain form unless a test switches the attack-result form on.
    ScopedValue<int> resultMode{bAttackResultMode, 0};
    ServerArea* area = nullptr;
    std::vector<rsPLAYINFO*> counted;
};

TEST_F(MonsterRulesTest, TheCrowdBossValueFollowsThePlayersNearIt) {
    smUNIT* boss = Monster(0x1600);
    // Being connected means having a non-null pointer, so any address will do. It must not be
    // followed, and it has to be removed again before the server shuts down.
    smCONNECTION* someone = reinterpret_cast<smCONNECTION*>(&counted); // counted, never used
    struct Case {
        int players;
        int low; // life below a fifth
        int value;
    };
    // Up to 6 players give 1,800. The value then climbs to 2,800 at 15 and stays there, by 100 a
    // player except for 150 at the 9th and 10th. Low life adds 500, or 550 at exactly 8 players:
    // 2,000 becomes 2,550.
    const Case cases[] = {{0, 0, 1800},  {6, 0, 1800},  {7, 0, 1900},  {15, 0, 2800}, {16, 0, 2800},
                          {6, 1, 2300},  {7, 1, 2400},  {16, 1, 3300}, {8, 0, 2000},  {8, 1, 2550},
                          {9, 0, 2150},  {9, 1, 2650},  {10, 0, 2300}, {10, 1, 2800}, {11, 0, 2400},
                          {11, 1, 2900}, {12, 0, 2500}, {12, 1, 3000}, {13, 0, 2600}, {13, 1, 3100},
                          {14, 0, 2700}, {14, 1, 3200}, {15, 1, 3300}, {0, 1, 2300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        // Players of the case before are disconnected first; otherwise a smaller crowd after a
        // larger one would still be counted at its old size.
        for (rsPLAYINFO* p : counted)
            p->lpsmSock = nullptr;
        counted.clear();
        for (int i = 0; i < c.players; ++i) {
            rsPLAYINFO* p = &PlayerTable[i];
            Place(p, 100 + i, 200, 0); // within 260
            p->lpsmSock = someone;
            counted.push_back(p);
        }
        // A fifth of the full 1,000 is 200. At exactly 200 the boss does not yet count as low; at
        // 199 it does.
        boss->smCharInfo.life = c.low ? 199 : 200;
        EXPECT_EQ(GetBossCrowdValue(boss), c.value);
    }
    // Players too far, too high or in another field are not the crowd: four of seven count.
    for (size_t i = 7; i < counted.size(); ++i)
        counted[i]->lpsmSock = nullptr;
    for (int i = 0; i < 7; ++i) {
        rsPLAYINFO* p = counted[i];
        if (i == 0) p->x = 260 * 256;
        if (i == 1) p->y += 60 * 256;
        if (i == 2) p->nField = kRulesField + 1;
    }
    boss->smCharInfo.life = 1000;
    EXPECT_EQ(GetBossCrowdValue(boss), 1800);
    // Another monster code has no crowd value at all, which is told by 0 and not by the lowest
    // value.
    EXPECT_EQ(GetBossCrowdValue(Monster(0x1601)), 0);
}

// Mend: the crowd and a monster's area attack looked at the first 64 slots only. On a table of 128,
// players in the later slots count for the crowd and are hit as those in the first.
class WideMonsterRulesTest : public MonsterRulesTest {
  protected:
    // The constructor runs before SetUp, so the server already starts with the larger table.
    WideMonsterRulesTest() { capacity = 128; }
};

TEST_F(WideMonsterRulesTest, TheCrowdCountsPlayersInAnySlot) {
    smUNIT* boss = Monster(0x1600);
    smCONNECTION* someone = reinterpret_cast<smCONNECTION*>(&counted); // counted, never used
    struct Case {
        int first, players;
        int value;
    };
    // The blocks lie in the first slots, across the boundary at 64, just behind it, and up to the
    // last slot, 127. Only the number of players may matter: 7 give 1,900 and 8 give 2,000
    // wherever they are.
    const Case cases[] = {{0, 7, 1900}, {60, 7, 1900}, {64, 7, 1900}, {120, 8, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        for (rsPLAYINFO* p : counted)
            p->lpsmSock = nullptr;
        counted.clear();
        for (int i = c.first; i < c.first + c.players; ++i) {
            rsPLAYINFO* p = &PlayerTable[i];
            Place(p, 100 + i, 200, 0); // within 260
            p->lpsmSock = someone;
            counted.push_back(p);
        }
        EXPECT_EQ(GetBossCrowdValue(boss), c.value);
    }
}

TEST_F(WideMonsterRulesTest, TheAreaAttackHitsPlayersInAnySlot) {
    smUNIT* m = Monster(0x1600);
    Client target, near;
    // The target stands at 0 and the other player 50 away, inside the reach of 100 used below.
    rsPLAYINFO* t = Player(target, 600, 0, 0);
    Player(near, 601, 50, 0);
    for (int slot : {64, 100, 127}) {
        SCOPED_TRACE(slot);
        // The same connected player is moved, so one client reads the messages of every round
        // while its slot changes.
        ASSERT_NE(MoveToSlot(near, slot), nullptr);
        // The last argument scales the damage in 256ths, so 256 leaves it whole where 128 halves
        // it.
        ASSERT_EQ(MonsterAreaAttack(m, t, 100, 256), 1);
        EXPECT_EQ(Word(Next(near), 4), MSG_UNIT_HIT);
        EXPECT_EQ(Word(Next(near), 4), MSG_SIEGE_DATA) << "told who was hit";
        // The target's first message is the list and not a hit: the area attack leaves the blow on
        // the target itself to the ordinary attack.
        EXPECT_EQ(Word(Next(target), 4), MSG_SIEGE_DATA);
    }
}

TEST_F(MonsterRulesTest, ASummonAtTheGroupLimitMakesNothing) {
    Row("Imp", 0x15B0);
    area->spawnPoints[0] = {1, 0, 0};
    smUNIT* summoner = Monster(0x15C0);
    // Spawn point 0 makes the summoner part of a group, and the group's count is what the limit is
    // held against.
    summoner->spawnPoint = 0;
    area->spawnPointCounts[0] = 4;
    // Four are alive and four are allowed, so the limit itself is already full.
    EXPECT_EQ(SummonMonster(summoner, 0x15B0, summoner->pX, summoner->pY, summoner->pZ, 4), nullptr);
    // With a limit of 5 there is room, so the null comes from the code that has no row.
    EXPECT_EQ(SummonMonster(summoner, 0x9999, summoner->pX, summoner->pY, summoner->pZ, 5),
              nullptr); // no row
    const int live = area->liveMonsters;
    // The fifth place is free, so this one is made. It joins the summoner's group and area, and
    // both counts rise by one.
    smUNIT* imp = SummonMonster(summoner, 0x15B0, summoner->pX, summoner->pY, summoner->pZ, 5);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(area->spawnPointCounts[0], 5);
    EXPECT_EQ(GetSpawnGroupCount(imp), 5);
    EXPECT_EQ(imp->serverArea, area);
    EXPECT_EQ(area->liveMonsters, live + 1);
    EXPECT_STREQ(imp->smCharInfo.szName, "Imp");
    EXPECT_EQ(imp->smCharInfo.serial, static_cast<int32_t>(imp->serverId));
    // 0x100000 is 1,024 squared: the radius is kept as a square.
    EXPECT_EQ(imp->wanderRadius2, 0x100000);
    // The summon before took the last place, so the same call with the same limit now fails.
    EXPECT_EQ(SummonMonster(summoner, 0x15B0, summoner->pX, summoner->pY, summoner->pZ, 5), nullptr);
    // A unit that belongs to no group reports -1, which keeps it apart from a group with a count
    // of 0.
    smUNIT lone;
    lone.Init();
    EXPECT_EQ(GetSpawnGroupCount(&lone), -1);
}

TEST_F(MonsterRulesTest, TheHitMessageCarriesTheMonsterThePlayerAndBothCheckWords) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 501, 30, 40);
    smUNIT* m = Monster(0x1234);
    struct Case {
        const char* what;
        int32_t code;
        bool skill;
        // An ordinary monster sends its attack rating in the upper half and its level in the
        // lower, here 300 and 42. The tower has the same level and rating but sends a fixed word.
        uint32_t word44; // +44 and +46 together
        int low, high;
    };
    const Case cases[] = {
        {"a skill hit", 0x1234, true, (300u << 16) | 42u, 200, 220},
        {"a plain hit", 0x1234, false, (300u << 16) | 42u, 100, 120},
        {"a tower", 0x5021, true, 0x0003FF4F, 200, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The one monster changes its code between cases, so the differences in the message come
        // from the code and the kind of attack alone.
        m->smCharInfo.monsterCode = c.code;
        // Read before the attack, as the counter runs on across the cases and only its rise by one
        // is checked.
        const int hits = CombatValuesOf(p)->hitCount;
        ASSERT_NE(c.skill ? SendMonsterAttack(m, p) : SendTransAttack(m, p), 0);
        const std::vector<BYTE> b = Next(cl);
        ASSERT_EQ(b.size(), 52u);
        EXPECT_EQ(Word(b, 0), 52u);
        EXPECT_EQ(Word(b, 4), MSG_UNIT_HIT);
        EXPECT_EQ(Word(b, 8), m->serverId);
        EXPECT_EQ(Word(b, 12), 501u);
        // The message carries the player's position in stored units: 30 map units are 7,680.
        EXPECT_EQ(Word(b, 16), 30u * 256);
        EXPECT_EQ(Word(b, 20), static_cast<uint32_t>(kRulesGround * 256));
        EXPECT_EQ(Word(b, 24), 40u * 256);
        EXPECT_EQ(Word(b, 28), 128u);
        EXPECT_EQ(Word(b, 32), 8192u);
        const int damage = static_cast<int>(Word(b, 36));
        EXPECT_GE(damage, c.low);
        EXPECT_LE(damage, c.high);
        // Made from the damage and the player's position, so it can be worked out again only from
        // the damage actually sent.
        EXPECT_EQ(Word(b, 40), MakeUnitHitCheck(damage, p->x, p->y, p->z));
        EXPECT_EQ(Word(b, 44), c.word44);
        // The client takes an attack result only when +48 checks out.
        EXPECT_EQ(Word(b, 48), MakeAttackResultCheck(b.data()));
        EXPECT_EQ(CombatValuesOf(p)->hitCount, hits + 1);
    }
    // The attack-result form for a player marked for it, once its time has come.
    bAttackResultMode = 1;
    CombatValuesOf(p)->attackResultMark = 1;
    // The current tick counts as reached, so the very next hit takes the other form.
    CombatValuesOf(p)->attackResultTime = dwServerTick;
    ASSERT_NE(SendMonsterAttack(m, p), 0);
    const std::vector<BYTE> result = Next(cl);
    EXPECT_EQ(Word(result, 4), MSG_ATTACK_RESULT);
    EXPECT_EQ(Word(result, 48), MakeAttackResultCheck(result.data()));
}

TEST_F(MonsterRulesTest, WhatCancelsOrChangesAMonstersHit) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 502);
    smUNIT* m = Monster(0x1234);
    // A reference to the player's own values, so the assignment in the loop clears what the attack
    // reads and not a copy.
    PlayerCombatValues& v = *CombatValuesOf(p);
    // Many effects come in pairs: one index holds the tick at which the effect ends, the next its
    // strength. This tick is far enough ahead for them to be running when the monster strikes.
    const uint32_t later = dwServerTick + 10000;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and are handed all they change.
        void (*set)(rsPLAYINFO*, smUNIT*, uint32_t later);
        bool sent;
        int low, high;      // the damage
        // The upper half of the word at byte 28.
        uint32_t highFlags; // the reflected share, where known exactly
    };
    const Case cases[] = {
        {"the castle's clan is not attacked by its tower",
         [](rsPLAYINFO* p, smUNIT* m, uint32_t) {
             m->castleClanCode = 77;
             p->nClanCode = 77;
         },
         false, 0, 0, 0},
        {"another clan is",
         [](rsPLAYINFO* p, smUNIT* m, uint32_t) {
             m->castleClanCode = 77;
             p->nClanCode = 78;
         },
         true, 200, 220, 0},
        {"a flat reduction above the damage cancels the hit",
         [](rsPLAYINFO* p, smUNIT*, uint32_t later) {
             CombatValuesOf(p)->effects[16] = static_cast<int32_t>(later);
             // One more than the highest possible roll of 220, so no hit of this monster can get
             // through.
             CombatValuesOf(p)->effects[17] = 221;
         },
         false, 0, 0, 0},
        {"a flat reduction lowers it",
         [](rsPLAYINFO* p, smUNIT*, uint32_t later) {
             CombatValuesOf(p)->effects[82] = static_cast<int32_t>(later);
             // A reduction of 150 turns 200 to 220 into 50 to 70, so the hit is still sent.
             CombatValuesOf(p)->effects[83] = 150;
         },
         true, 50, 70, 0},
        {"a passed reduction is cleared and does nothing",
         [](rsPLAYINFO* p, smUNIT*, uint32_t) {
             // Cleared when read: the test below sees it gone.
             CombatValuesOf(p)->effects[28] = static_cast<int32_t>(dwServerTick - 1);
             // The 1,000 would cancel any hit if it still counted. The full 200 to 220 shows that
             // an effect whose tick has passed is ignored.
             CombatValuesOf(p)->effects[29] = 1000;
         },
         true, 200, 220, 0},
        {"the protection item keeps every monster off",
         [](rsPLAYINFO* p, smUNIT*, uint32_t later) {
             CombatValuesOf(p)->itemProtection = {later, 0x080B0500, 0};
         },
         false, 0, 0, 0},
        {"the halving mark halves this monster's hits",
         [](rsPLAYINFO* p, smUNIT* m, uint32_t later) {
             // The mark names a monster code, here this monster's own. Half of 200 to 220 is 100
             // to 110.
             CombatValuesOf(p)->monsterHalving = {later, m->smCharInfo.monsterCode, 0};
         },
         true, 100, 110, 0},
        {"a reflection takes its share out",
         [](rsPLAYINFO* p, smUNIT* m, uint32_t later) {
             // Both ends are set to 200 to make the roll exact: a share of 25 percent takes 50 out
             // of the hit, and 150 is left.
             m->monsterInfo.skillAttack[0] = m->monsterInfo.skillAttack[1] = 200;
             CombatValuesOf(p)->effects[40] = static_cast<int32_t>(later);
             CombatValuesOf(p)->effects[41] = 25;
         },
         true, 150, 150, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the effects of the case before and sets the hit counter to 0, which is why a
        // cancelled hit can be checked against 0.
        v = {};
        p->nClanCode = 0;
        m->castleClanCode = 0;
        m->monsterInfo.skillAttack[0] = 200;
        m->monsterInfo.skillAttack[1] = 220;
        c.set(p, m, later);
        const int sent = SendMonsterAttack(m, p);
        // Sent after every attack, so a cancelled hit shows as the mark arriving first, and a sent
        // one as a single message before it.
        Mark(p);
        const std::vector<BYTE> b = Next(cl);
        if (!c.sent) {
            EXPECT_EQ(sent, 0);
            EXPECT_TRUE(IsMark(b));
            EXPECT_EQ(v.hitCount, 0);
            continue;
        }
        EXPECT_NE(sent, 0);
        ASSERT_EQ(b.size(), 52u);
        EXPECT_GE(static_cast<int>(Word(b, 36)), c.low);
        EXPECT_LE(static_cast<int>(Word(b, 36)), c.high);
        EXPECT_EQ(Word(b, 28) >> 16, c.highFlags);
        EXPECT_TRUE(IsMark(Next(cl)));
    }
}

TEST_F(MonsterRulesTest, TheAreaAttackHitsAtMost16AroundTheTargetButNeverTheTarget) {
    smUNIT* m = Monster(0x1600);
    // Numbers 0 to 17 stand in reach of the attack, number 18 at 300 does not. Serials follow the
    // index, so the list can be checked by arithmetic.
    std::vector<Client> cls(19);
    std::vector<rsPLAYINFO*> ps;
    // The target at 0, seventeen around it within 100, one out of reach but in sight.
    for (int i = 0; i < 18; ++i)
        ps.push_back(Player(cls[i], 600 + i, i == 0 ? 0 : 50, i));
    ps.push_back(Player(cls[18], 700, 300, 0));
    const int attackMin = m->smCharInfo.attackMin, attackMax = m->smCharInfo.attackMax;
    // A reach of 100 map units at half power, as 128 is half of 256.
    ASSERT_EQ(MonsterAreaAttack(m, ps[0], 100, 128), 1);
    // The halving is for this attack alone; the monster's own attack values must be as they were
    // afterwards.
    EXPECT_EQ(m->smCharInfo.attackMin, attackMin);
    EXPECT_EQ(m->smCharInfo.attackMax, attackMax);
    for (size_t i = 0; i < ps.size(); ++i) {
        SCOPED_TRACE(i);
        // The limit of 16 includes the target, so fifteen others are hit. Numbers 16 and 17 stand
        // in reach but come too late.
        const bool hit = i >= 1 && i <= 15;
        if (hit) {
            // A player that was hit reads its own blow first and the list second, so the hit has
            // to be taken off before the list is read.
            const std::vector<BYTE> b = Next(cls[i]);
            ASSERT_EQ(Word(b, 4), MSG_UNIT_HIT);
            EXPECT_GE(static_cast<int>(Word(b, 36)), attackMin / 2);
            EXPECT_LE(static_cast<int>(Word(b, 36)), attackMax / 2);
        }
        // Everyone in sight is told who was hit: the target first, then fifteen more.
        const std::vector<BYTE> list = Next(cls[i]);
        // The whole siege data block, which is what the client keeps (a mend: the ids alone made
        // a message shorter than the block, which the client dropped).
        sSIEGE_DATA data;
        ASSERT_TRUE(ReadMessage(list.data(), static_cast<int>(list.size()), &data));
        ASSERT_EQ(data.head.code, MSG_SIEGE_DATA);
        EXPECT_EQ(data.head.size, SIEGE_DATA_SIZE);
        EXPECT_EQ(list.size(), static_cast<size_t>(SIEGE_DATA_SIZE));
        EXPECT_EQ(static_cast<uint32_t>(data.unitId), m->serverId);
        EXPECT_EQ(data.count, 16);
        EXPECT_EQ(data.ids[0], 600);
        for (int k = 1; k < 16; ++k)
            EXPECT_EQ(data.ids[k], 600 + k);
        // The places behind the last counted id must be zero and not left with old contents.
        EXPECT_EQ(data.ids[16], 0);
    }
    // A monster outside any area has no players around it to search, and the call reports 0.
    m->serverArea = nullptr;
    EXPECT_EQ(MonsterAreaAttack(m, ps[0], 100, 128), 0);
}

TEST_F(MonsterRulesTest, TheBigBossStrikesAroundItsTargetSometimesAtHalfPower) {
    smMODELDEF def;
    // A minimal set of motions: number 1 is the attack. It is enough for Main to run a strike
    // without model files.
    def.motionCount = 2;
    def.motions[1].stateCode = MOTION_STATE_ATTACK;
    def.motions[1].startFrame = 100;
    def.motions[1].endFrame = 200;
    smMODEL model;
    smUNIT* boss = Monster(0x1600);
    // The unit only borrows these local objects, so the pointers have to be taken back before the
    // test ends.
    boss->primaryDef = &def;
    boss->bodyModel = &model;
    boss->ownStage = area->stage;
    boss->controller = UNIT_CONTROL_SERVER_MONSTER;
    boss->wanderRadius2 = 0;
    Client targetClient, nearClient;
    rsPLAYINFO* target = Player(targetClient, 801, 20, 0);
    // Placed 40 from the target, so a strike around the target reaches this player while the blow
    // itself does not.
    Player(nearClient, 802, 60, 0); // 40 from the target
    ScopedValue<uint32_t> alive{BossAliveTime};
    testing_support::ScopedRandState seeded{4711};
    constexpr int kTries = 100;
    int strikes = 0;
    for (int i = 0; i < kTries; ++i) {
        // Main moves the motion on and may drop the target, so each try sets both again and starts
        // at the same step.
        boss->SetMotionIndex(1, 0);
        boss->motionStepCounter = 80; // the big boss's hit step
        boss->targetPlayer = target;
        ASSERT_EQ(boss->Main(), 1);
        Mark(target);
        // The target always reads up to its mark. A list before the mark means that the strike
        // around it happened in this try.
        for (std::vector<BYTE> m = Next(targetClient); !IsMark(m); m = Next(targetClient)) {
            if (Word(m, 4) == MSG_UNIT_HIT) continue; // the blow itself
            ASSERT_EQ(Word(m, 4), MSG_SIEGE_DATA);
            ++strikes;
        }
        // The second client is emptied in every round as well, so hits do not pile up and each is
        // checked in the try that made it.
        Mark(PlayerOf(nearClient));
        for (std::vector<BYTE> m = Next(nearClient); !IsMark(m); m = Next(nearClient)) {
            if (Word(m, 4) != MSG_UNIT_HIT) continue;
            // Half of 100..120.
            EXPECT_GE(static_cast<int>(Word(m, 36)), 50);
            EXPECT_LE(static_cast<int>(Word(m, 36)), 60);
        }
    }
    // Three times in five.
    EXPECT_GT(strikes, kTries * 2 / 5);
    EXPECT_LT(strikes, kTries * 4 / 5);
    // The unit belongs to the server's table and outlives def and model. The motion goes with
    // them, as it was chosen from def.
    boss->primaryDef = nullptr;
    boss->bodyModel = nullptr;
    boss->motion = nullptr;
}

TEST_F(MonsterRulesTest, ARunningAuraHurtsAnUndeadAttacker) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 503);
    smUNIT* m = Monster(0x1234);
    PlayerCombatValues& v = *CombatValuesOf(p);
    // A fixed attack of 200 makes the damage exact: the aura's 50 percent is 100, and an
    // absorption of 10 leaves 90.
    m->smCharInfo.attackMin = m->smCharInfo.attackMax = 200;
    struct Case {
        const char* what;
        int subtype;
        int auraOn;
        int absorb;
        int life; // after
        bool told;
    };
    const Case cases[] = {
        {"an undead takes half its attack", UNIT_SUBTYPE_UNDEAD, 1, 0, 900, true},
        {"less its absorption", UNIT_SUBTYPE_UNDEAD, 1, 10, 910, true},
        {"others are not hurt", UNIT_SUBTYPE_DEMON, 1, 0, 1000, false},
        {"no aura", UNIT_SUBTYPE_UNDEAD, 0, 0, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v = {};
        // The effect holds the tick at which the aura ends; 0 means that no aura runs.
        v.effects[24] = c.auraOn ? static_cast<int32_t>(dwServerTick + 1000) : 0;
        v.effects[25] = 50;
        m->smCharInfo.life = 1000;
        m->smCharInfo.unitSubtype = c.subtype;
        m->smCharInfo.absorb = c.absorb;
        EXPECT_EQ(ApplyPlayerAuraDamage(p, m), 1);
        EXPECT_EQ(m->smCharInfo.life, c.life);
        Mark(p);
        const std::vector<BYTE> b = Next(cl);
        if (!c.told) {
            EXPECT_TRUE(IsMark(b));
            continue;
        }
        EXPECT_EQ(Word(b, 4), MSG_SKILL_CAST_B);
        // The message reports the life actually lost, after the absorption: 90 in the second case.
        EXPECT_EQ(static_cast<int>(Word(b, 8)), 1000 - c.life);
        EXPECT_EQ(Word(b, 12), 43u);
        EXPECT_TRUE(IsMark(Next(cl)));
    }
    // A lethal aura gives the player the kill.
    v.effects[24] = static_cast<int32_t>(dwServerTick + 1000);
    m->smCharInfo.unitSubtype = UNIT_SUBTYPE_UNDEAD;
    m->smCharInfo.absorb = 0;
    // The strength of 50 percent is still set from the last case, so the damage of 100 exceeds
    // this life.
    m->smCharInfo.life = 50;
    ApplyPlayerAuraDamage(p, m);
    EXPECT_LT(m->smCharInfo.life, 1);
    EXPECT_EQ(m->killerPlayer, p);
}

TEST_F(MonsterRulesTest, NeighboursMastersAndStunsAreFoundInTheArea) {
    smUNIT* a = Monster(0x1340, 0, 0);
    // This monster and the next two stand nearer than the one to be found, and each is ruled out
    // by a single reason: no life, not a summon target, or too high.
    smUNIT* nearDead = Monster(0x1000, 10, 0);
    nearDead->smCharInfo.life = 0;
    smUNIT* untouchable = Monster(0x1000, 20, 0);
    untouchable->noSummonTarget = 1;
    smUNIT* high = Monster(0x1000, 30, 0);
    high->pY += 80 * 256;
    smUNIT* near = Monster(0x1000, 150, 0);
    smUNIT* far = Monster(0x1000, 250, 0);
    // The monster at 150 is the nearest that qualifies within 200.
    EXPECT_EQ(FindMonsterNear(a, 200), near);
    // The reach is exclusive: a monster at exactly 150 is not found with a reach of 150.
    EXPECT_EQ(FindMonsterNear(a, 150), nullptr);
    near->serverStunSteps = far->serverStunSteps = high->serverStunSteps = 9;
    // Of the three stunned monsters only the one at 150 is freed. One is beyond the reach, and the
    // other is 80 above.
    ClearNearbyStun(a, 200);
    EXPECT_EQ(near->serverStunSteps, 0);
    EXPECT_EQ(far->serverStunSteps, 9);
    EXPECT_EQ(high->serverStunSteps, 9);
    a->serverStunSteps = 9;
    // The monster at 150 lacks the code that has this power, so its call changes nothing although
    // the other is in reach.
    ClearNearbyStun(near, 200); // only one monster frees the others
    EXPECT_EQ(a->serverStunSteps, 9);
    EXPECT_EQ(FindUnitByMaster(a), nullptr);
    far->masterUnit = a;
    EXPECT_EQ(FindUnitByMaster(a), far);
    // Only compared as a pointer, so the player behind it need not be connected.
    rsPLAYINFO* owner = &PlayerTable[3];
    a->ownerPlayer = owner;
    // Once the master has an owner, a unit that merely names it as master is no longer enough;
    // both must have the same owner.
    EXPECT_EQ(FindUnitByMaster(a), nullptr);
    far->ownerPlayer = owner;
    EXPECT_EQ(FindUnitByMaster(a), far);
}

TEST_F(MonsterRulesTest, AMultiBarBossCallsTwoEscortsOnEverySecondBar) {
    // The escorts are made from the monster table, so their code needs a row.
    Row("Guard", 0x1670);
    smMODELDEF def;
    def.motionCount = 2;
    def.motions[1].stateCode = MOTION_STATE_STAND;
    def.motions[1].startFrame = 100;
    def.motions[1].endFrame = 110;
    // The standing motion repeats, so the boss stays in it through the several calls of Main.
    def.motions[1].repeat = 1;
    smMODEL model;
    smUNIT* boss = Monster(0x1830);
    boss->primaryDef = &def;
    boss->bodyModel = &model;
    boss->ownStage = area->stage;
    boss->controller = UNIT_CONTROL_SERVER_MONSTER;
    boss->wanderRadius2 = 0;
    boss->SetMotionIndex(1, 0);
    boss->lifeBars = 4;
    // The area already holds the boss, so escorts are counted as the rise above this number.
    const int before = area->liveMonsters;
    struct Case {
        int bars;    // after the bar is used
        int escorts; // made in all
    };
    // The numbers of escorts are totals. Using the first bar brings none, the second two, the
    // third none and the fourth two more, so they come whenever an even number of bars is left.
    const Case cases[] = {{3, 0}, {2, 2}, {1, 2}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        // Low life makes Main use up a bar and fill the life to its maximum again. It is set anew
        // for each round, as the refill undid it.
        boss->smCharInfo.life = 100; // below 11 % of 1000
        ASSERT_EQ(boss->Main(), 1);
        EXPECT_EQ(boss->lifeBars, c.bars);
        EXPECT_EQ(boss->smCharInfo.life, 1000);
        EXPECT_EQ(area->liveMonsters - before, c.escorts);
    }
    // No bars left: the life runs down.
    boss->smCharInfo.life = 100;
    boss->Main();
    // Without a bar there is no refill, so the low life stays as it was.
    EXPECT_EQ(boss->smCharInfo.life, 100);
    for (int i = 0; i < area->monsterCount; ++i)
        if (smUNIT* u = area->monsters[i]; u && u != boss) {
            // Everything in the area but the boss must be an escort, standing within 100 map units
            // of it on each axis.
            EXPECT_EQ(u->smCharInfo.monsterCode, 0x1670);
            EXPECT_LE(std::abs(u->pX - boss->pX), 100 * 256);
            EXPECT_LE(std::abs(u->pZ - boss->pZ), 100 * 256);
        }
    boss->primaryDef = nullptr;
    boss->bodyModel = nullptr;
    boss->motion = nullptr;
}

TEST_F(MonsterRulesTest, AnExplodingMonsterHurtsItsNeighboursAndSettlesTheKill) {
    Client cl;
    rsPLAYINFO* owner = Player(cl, 504);
    // The attack is a fixed 100 and each victim absorbs 10, so 90 is lost: 1,000 becomes 910,
    // while 50 ends at 0 and not below.
    struct Case {
        const char* what;
        int ownerKind; // 0 none, 1 the summoner, 2 another player
        int victimLife, victimClan, victimX, victimHeight;
        int lifeAfter;
        bool ownerGetsKill, monsterDies, targetCleared;
    };
    const Case cases[] = {
        {"a survivor loses the damage less its absorption", 0, 1000, 0, 50, 0, 910, false, false, false},
        {"beyond the skill range nothing", 0, 1000, 0, 130, 0, 1000, false, false, false},
        {"too high nothing", 0, 1000, 0, 50, 80, 1000, false, false, false},
        {"the monster's own clan nothing", 0, 1000, 9, 50, 0, 1000, false, false, false},
        {"a kill without an owner clears the target", 0, 50, 0, 50, 0, 0, false, false, true},
        {"the summoner gets the kill", 1, 50, 0, 50, 0, 0, true, false, false},
        {"another owner loses the monster", 2, 50, 0, 50, 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pair for each case; both are removed at the end so that later explosions do not
        // reach them.
        smUNIT* m = Monster(0x1234);
        m->monsterInfo.skillAttack[0] = m->monsterInfo.skillAttack[1] = 100;
        // The reach of 120 lies between the victims at 50 and the one at 130.
        m->monsterInfo.skillArea = 120;
        m->smCharInfo.clanCode = 9;
        m->ownerPlayer = c.ownerKind ? owner : nullptr;
        // The summoner is kept apart from the owner, so the third kind has an owner that did not
        // summon the monster.
        m->summoner = c.ownerKind == 1 ? owner : nullptr;
        m->targetPlayer = owner;
        smUNIT* v = Monster(0x1000, c.victimX, 0);
        v->pY += c.victimHeight * 256;
        v->smCharInfo.life = static_cast<int16_t>(c.victimLife);
        v->smCharInfo.absorb = 10;
        v->smCharInfo.clanCode = c.victimClan;
        v->monsterInfo.experience = 400;
        // The unit reset leaves these to the unit's creator; the slot may have held a victim.
        v->killerPlayer = nullptr;
        v->killerUnit = nullptr;
        EXPECT_EQ(MonsterExplode(m), 0);
        EXPECT_EQ(v->smCharInfo.life, c.lifeAfter);
        EXPECT_EQ(v->killerPlayer, c.ownerGetsKill ? owner : nullptr);
        EXPECT_EQ(v->killerUnit, c.ownerGetsKill ? m : nullptr);
        // A kill passed on to the summoner gives half the victim's experience, 200 of 400; in the
        // other cases the value is untouched.
        EXPECT_EQ(v->monsterInfo.experience, c.ownerGetsKill ? 200 : 400);
        // Only a kill under an owner that is not the summoner costs the monster its own life.
        EXPECT_EQ(m->smCharInfo.life, c.monsterDies ? 0 : 1000);
        EXPECT_EQ(m->targetPlayer, c.targetCleared ? nullptr : owner);
        // Both leave the area's list before their slots are marked free, so the list does not keep
        // a unit whose slot may be given out again.
        RemoveAreaMonster(area, v);
        RemoveAreaMonster(area, m);
        v->inUse = m->inUse = 0;
    }
}

TEST_F(MonsterRulesTest, AClansUnitsNearItsPlayerHealByTheFirstThree) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 505);
    p->nClanCode = 7;
    p->CharInfo.level = 40; // 10 shared by three: 3 each
    struct Unit {
        int clan, x, life;
        int after;
    };
    // The order matters: units are taken as they were added to the area, and the search stops
    // after three of the clan. The dead one uses up a place, so the last one gets nothing.
    const Unit units[] = {
        {8, 0, 100, 100},    // another clan
        {7, 1811, 100, 100}, // beyond 1810
        {7, 10, 100, 103},   // first
        {7, 1810, 0, 0},     // second, dead: counted, not healed
        {7, 20, 199, 200},   // third, up to the maximum
        {7, 30, 100, 100},   // a fourth is not taken
    };
    std::vector<smUNIT*> us;
    for (const Unit& u : units) {
        smUNIT* m = Monster(0x1000, u.x, 0);
        m->smCharInfo.clanCode = u.clan;
        // The low maximum makes the limit visible: 199 plus 3 would be 202, but the unit ends at
        // 200.
        m->smCharInfo.lifeMax = 200;
        m->smCharInfo.life = static_cast<int16_t>(u.life);
        us.push_back(m);
    }
    HealClanUnits(p);
    for (size_t i = 0; i < us.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(us[i]->smCharInfo.life, units[i].after);
    }
}

// The heal is a quarter of the player's level shared by the units taken, and never below 1.
TEST_F(MonsterRulesTest, AClansHealIsAQuarterOfTheLevelSharedAndAtLeastOne) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 506);
    p->nClanCode = 9;
    const struct {
        // Both divisions drop the fraction: level 47 gives 11, and shared by two that is 5. Level
        // 4 gives 1, which shared by three would be 0 and is raised to 1.
        int level, units, heal;
    } cases[] = {{4, 3, 1}, {2, 1, 1}, {12, 3, 1}, {40, 1, 10}, {40, 3, 3}, {47, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.units << " units");
        p->CharInfo.level = c.level;
        std::vector<smUNIT*> us;
        for (int i = 0; i < c.units; ++i) {
            smUNIT* m = Monster(0x1000, 10 * i, 0);
            m->smCharInfo.clanCode = 9;
            m->smCharInfo.lifeMax = 500;
            m->smCharInfo.life = 100;
            us.push_back(m);
        }
        HealClanUnits(p);
        for (smUNIT* m : us) {
            EXPECT_EQ(m->smCharInfo.life, 100 + c.heal);
            // The units stay in the area, so they have to leave the clan or they would take up
            // places in the next case.
            m->smCharInfo.clanCode = 0; // out of the next case
        }
    }
}

TEST_F(MonsterRulesTest, TheOwnerIsToldTheMonstersEventValuesOrTheKindAndId) {
    Client cl;
    rsPLAYINFO* p = Player(cl, 506);
    smUNIT* m = Monster(0x1234);
    m->eventValues[0] = 11;
    m->eventValues[1] = 22;
    struct Case {
        int kind, value;
        uint32_t at8, at12;
    };
    // Kind 5 sends the monster's two event values and ignores the value passed in. The other kinds
    // tried send that value followed by the kind.
    const Case cases[] = {{5, 0, 11, 22}, {16, 777, 777, 16}, {40, 778, 778, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(SendMonsterEventToOwner(p, m, c.kind, c.value), 1);
        const std::vector<BYTE> b = Next(cl);
        ASSERT_EQ(b.size(), 24u);
        EXPECT_EQ(Word(b, 4), MSG_QUEST_EVENT);
        EXPECT_EQ(Word(b, 8), c.at8);
        EXPECT_EQ(Word(b, 12), c.at12);
        EXPECT_EQ(Word(b, 16), 0u);
        EXPECT_EQ(Word(b, 20), 0u);
    }
    // A player without a connection cannot be told, which the call reports by 0.
    rsPLAYINFO unconnected{};
    EXPECT_EQ(SendMonsterEventToOwner(&unconnected, m, 16, 1), 0);
}

TEST_F(MonsterRulesTest, TheServersWeakeningsScaleASummonOneAfterTheOther) {
    Row("Imp", 0x15B0); // attack 30..40, skill 50..60
    // A number that 5 does not divide, so the rounding shows: four fifths of 101 are 80.8, and the
    // rating becomes 80.
    MonsterRows[0].attackRating = 101;
    smUNIT* summoner = Monster(0x15C0);
    ScopedValue<int> a{bWeakenA}, b{bWeakenB}, cflag{bWeakenC};
    struct Case {
        int a, b, c;
        int attackMin, attackMax, skillMin, skillMax, rating;
    };
    // The first takes attack and skill to three quarters, the second to half, dropping fractions:
    // 30 becomes 22, or 15, or with both 22 and then 11. The third lowers only the attack rating.
    const Case cases[] = {
        {0, 0, 0, 30, 40, 50, 60, 101}, {1, 0, 0, 22, 30, 37, 45, 101}, {0, 1, 0, 15, 20, 25, 30, 101},
        {1, 1, 0, 11, 15, 18, 22, 101}, {0, 0, 1, 30, 40, 50, 60, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b << c.c);
        bWeakenA = c.a;
        bWeakenB = c.b;
        bWeakenC = c.c;
        // The summon is made after the flags are set, because the scaling is applied to the new
        // unit. The high limit keeps the group count out of the way.
        smUNIT* imp = SummonMonster(summoner, 0x15B0, summoner->pX, summoner->pY, summoner->pZ, 1000);
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(imp->smCharInfo.attackMin, c.attackMin);
        EXPECT_EQ(imp->smCharInfo.attackMax, c.attackMax);
        EXPECT_EQ(imp->monsterInfo.skillAttack[0], c.skillMin);
        EXPECT_EQ(imp->monsterInfo.skillAttack[1], c.skillMax);
        EXPECT_EQ(imp->smCharInfo.attackRating, c.rating);
    }
}

} // namespace monster_rules_test
