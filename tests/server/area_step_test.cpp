// The area step of a running test server with a seeded sequence: which monster a spawn draws,
// where spawning needs players, the special spawns, the night-only fields, the timed changes and
// the ground items that run out.
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace area_step_test {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;

// Puts one area into a known state, seeds the random sequence, runs AreaMain one step at a time
// and checks the monsters, counts and flags that the step leaves. The fixture fills the shared
// global tables (areas, fields, monster rows) and gives the area one spawn point with a player
// counted near it; Row adds a monster to the tables and Actor makes it drawable. Tests of random
// choices repeat the step's own win_rand calls from a seed, then seed again before the step, so
// they depend on the order in which the step draws. A few tests call helpers of the step directly.
// Tests that run several rounds clear the monsters between them.
constexpr int kStepField = 9;
// Unit positions are in 256ths of a map unit, so this height is passed on as kStepGround * 256
// where a position is wanted.
constexpr int kStepGround = 10; // map units

class AreaStepTest : public ServerTest {
  protected:
    void SetUp() override {
        // A fatal failure in Start leaves SetUp here, before the tables are touched, and the test
        // body is then skipped.
        ASSERT_NO_FATAL_FAILURE(Start());
        area = &AreaTable[kStepField];
        area->stage = TiledGround(0, 0, kStepGround, 1000, 1000, 0, 128);
        area->field = &FieldTable[kStepField];
        FieldTable[kStepField].FieldNumber = kStepField;
        FieldTable[kStepField].FieldType = 0;
        FieldTable[kStepField].NightSpawnOnly = 0;
        sSPAWN_SET& set = area->spawnSet;
        // Both limits lie well above what the tests make, forty monsters at the most, so they hold
        // nothing back unless a case changes them.
        set.perSpawn = 100;
        set.maxLive = 100;
        set.delayMask = 0; // every step may spawn
        // A step acts on nightfall or daybreak when this flag differs from bNight. Starting them
        // equal keeps the first step from seeing a change.
        area->nightFlag = bNight;
        // The first value is nonzero for a point in use; the other two are x and z in whole map
        // units.
        area->spawnPoints[0] = {1, 0, 0};
        // A point without a player near it spawns nothing. The count is set by hand because most
        // tests have no joined client.
        area->playersNear[0] = 1;
    }

    // Appends a monster to MonsterRows and to MonsterInfos at the same index, so the two stay
    // parallel. The returned pointer goes straight into the table, and its offset from MonsterRows
    // gives the index of the matching info.
    smUNITINFO* Row(const char* name, int code, int level = 1) {
        const int i = nMonsterRows++;
        // Rows are reused when a test lowers nMonsterRows, so whatever an earlier monster left
        // there, such as its displayMode or sizeScale, has to be cleared first.
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = code;
        MonsterRows[i].level = level;
        MonsterRows[i].life = MonsterRows[i].lifeMax = 100;
        MonsterRows[i].attackMin = 10;
        MonsterRows[i].attackMax = 20;
        // The smallest and the largest group size. With both at 1 a spawn makes exactly one
        // monster; tests that need to see the group size set both to 3.
        MonsterInfos[i].group[0] = MonsterInfos[i].group[1] = 1;
        return &MonsterRows[i];
    }

    // Each actor's range starts at the sum of the weights before it, so the order of the calls
    // fixes the ranges. Weights 1, 3 and 6 give starts 0, 1 and 4 and a total of 10.
    void Actor(smUNITINFO* row, int weight) {
        sSPAWN_SET& set = area->spawnSet;
        sSPAWN_ACTOR& a = set.actors[set.actorCount++];
        a.unitInfo = row;
        a.weight = weight;
        a.cumulativeWeight = set.totalWeight;
        set.totalWeight += weight;
    }

    // The monsters of the area's list, in list order.
    std::vector<smUNIT*> Monsters() const {
        std::vector<smUNIT*> out;
        // The list may hold null entries, so monsterCount is only the bound of the scan and the
        // result can be shorter.
        for (int i = 0; i < area->monsterCount; ++i)
            if (area->monsters[i]) out.push_back(area->monsters[i]);
        return out;
    }

    // Monsters returns its own vector, so removing units from the area's list does not disturb the
    // loop. The live count is lowered here for each unit, which lets the next round start from the
    // same count.
    void ClearMonsters() {
        for (smUNIT* u : Monsters()) {
            u->ReleaseModels();
            RemoveAreaMonster(area, u);
            --area->liveMonsters;
        }
    }

    ScopedWorldData data;
    // Row numbers start at 0 in each test, which is why tests may name the first row's info as
    // MonsterInfos[0].
    ScopedValue<int> rows{nMonsterRows, 0};
    ScopedValue<int> hourly{bHourlyEvent, 0};
    ScopedBytes<SpecialSpawnSettings> chances{SpecialSpawnChances};
    ServerArea* area = nullptr;
};

TEST_F(AreaStepTest, TheDrawTakesTheActorWhoseWeightRangeHoldsIt) {
    // Ranges: [0, 1) the beetle, [1, 4) the wolf, [4, 10) the golem.
    smUNITINFO* rows[3] = {Row("Beetle", 100), Row("Wolf", 200), Row("Golem", 300)};
    Actor(rows[0], 1);
    Actor(rows[1], 3);
    Actor(rows[2], 6);
    int seen[3] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        win_srand(seed);
        // The actor draw is the first number the step takes, and 10 is the total weight. A new
        // draw placed before it in the step would break this prediction.
        const int c = win_rand() % 10;
        // The borders belong to the upper range: 0 is the beetle, 1 to 3 the wolf and 4 to 9 the
        // golem.
        const int expected = c < 1 ? 0 : c < 4 ? 1 : 2;
        ++seen[expected];
        // The prediction used up a number, so the seed is set again for the step to draw the same
        // one.
        win_srand(seed);
        ASSERT_EQ(AreaMain(area), 1);
        const std::vector<smUNIT*> made = Monsters();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->smCharInfo.monsterCode, rows[expected]->monsterCode) << "draw " << c;
        ClearMonsters();
    }
    // The seeds reach every actor, so each range was tested.
    for (int n : seen)
        EXPECT_GT(n, 0);
}

// Starts each case from a state that spawns and changes one condition, so a missing monster can be
// put down to that condition. The first case shows that the starting state does spawn.
TEST_F(AreaStepTest, SpawningWaitsForItsConditions) {
    Actor(Row("Beetle", 100), 5);
    struct Case {
        const char* what;
        void (*set)(ServerArea*);
        bool spawns;
    };
    const Case cases[] = {
        {"everything in place", [](ServerArea*) {}, true},
        {"no player near the point", [](ServerArea* a) { a->playersNear[0] = 0; }, false},
        {"the area is full", [](ServerArea* a) { a->liveMonsters = a->spawnSet.maxLive; }, false},
        {"not a spawn step", [](ServerArea* a) { a->spawnSet.delayMask = 0xFFFF; }, false},
        {"no monster rows", [](ServerArea*) { nMonsterRows = 0; }, false},
        {"the actors weigh nothing",
         [](ServerArea* a) {
             // The total is kept apart from the weights, so both must be zeroed to agree. A total
             // of 0 leaves no range to draw from.
             a->spawnSet.totalWeight = 0;
             a->spawnSet.actors[0].weight = 0;
         },
         false},
        {"the point waits for its delay", [](ServerArea* a) { a->nextSpawnTime[0] = dwServerTick + 1000; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the whole area back at the end of the case, including its monster list, live count
        // and spawn times, so the next case starts afresh.
        ScopedBytes<ServerArea> keep{*area};
        // The row count lies outside the area and needs its own restore after the case that sets
        // it to 0.
        ScopedValue<int> keepRows{nMonsterRows};
        c.set(area);
        // Read after the change, because the full-area case raises the live count itself. Only the
        // difference across the step counts.
        const int live = area->liveMonsters;
        AreaMain(area);
        EXPECT_EQ(area->liveMonsters - live, c.spawns ? 1 : 0);
        // The models are released while the list still names the units; restoring the area's bytes
        // then drops the list.
        for (smUNIT* u : Monsters())
            u->ReleaseModels();
    }
}

TEST_F(AreaStepTest, PlayersNearASpawnPointAreCountedEvery512Steps) {
    Client cl = Join();
    rsPLAYINFO* p = PlayerOf(cl);
    ASSERT_NE(p, nullptr);
    p->dwSerial = 77;
    p->bInGame = 1;
    area->spawnPoints[1] = {1, 1000, 0};    // exactly at the edge of sqrt(0x11FFFF)
    // Distances are compared as squares: from x 0, 1000 * 1000 = 1000000 is within 0x11FFFF, which
    // is 1179647, while 1100 * 1100 = 1210000 is not.
    area->spawnPoints[2] = {1, 1100, 0};    // beyond it
    area->spawnPoints[3] = {1, 5000, 5000}; // far
    struct Case {
        int x, z; // map units
        int counts[4];
    };
    // At x 1200 the first point is out of reach (1440000), while the second and third are 200 and
    // 100 away and count the player.
    const Case cases[] = {{0, 0, {1, 1, 0, 0}}, {1200, 0, {0, 1, 1, 0}}, {-2000, 0, {0, 0, 0, 0}}};
    area->spawnSet.actorCount = 0; // only the counting here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The player's position is in 256ths of a map unit, whereas the spawn points are in whole
        // ones.
        p->x = c.x * 256;
        p->z = c.z * 256;
        // The step raises the counter before testing it, so 127 becomes 128, the phase in which
        // players are counted.
        area->stepCounter = 127;
        AreaMain(area);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(area->playersNear[i], c.counts[i]) << i;
    }
    // A character chosen but not yet in the game counts nowhere.
    p->bInGame = 0;
    // Right on the first point, so only the cleared bInGame can keep the count at 0.
    p->x = p->z = 0;
    area->stepCounter = 127;
    AreaMain(area);
    EXPECT_EQ(area->playersNear[0], 0);
    p->bInGame = 1;
    // Other phases leave the counts alone.
    p->x = 5000 * 256;
    p->z = 5000 * 256;
    // This step runs as 129. The player now stands on the fourth point, so a count made here would
    // show as 1.
    area->stepCounter = 128;
    AreaMain(area);
    EXPECT_EQ(area->playersNear[3], 0);
}

TEST_F(AreaStepTest, AnAdministratorIsShownTheSpawnPointsNearHim) {
    Client admin = Join(), plain = Join();
    // The welcome messages are read off first, so that the next message read is one this test
    // caused.
    ASSERT_FALSE(ReadWelcome(admin.s).empty());
    ASSERT_FALSE(ReadWelcome(plain.s).empty());
    rsPLAYINFO* a = PlayerOf(admin);
    rsPLAYINFO* p = PlayerOf(plain);
    a->dwSerial = 81;
    a->nAdminLevel = 2;
    p->dwSerial = 82;
    p->nAdminLevel = 1;
    // Seventeen points near both of them: the list stops at sixteen.
    for (int i = 0; i < 17; ++i)
        area->spawnPoints[i] = {100 + i, 10 * i, -5 * i};
    // The return value is the number of points sent: 0 at administrator level 1, 16 at level 2.
    ASSERT_EQ(ShowSpawnPointsToAdmin(area, p), 0);
    ASSERT_EQ(ShowSpawnPointsToAdmin(area, a), 16);
    // The plain player is sent nothing: the administrator's list is what each reads first.
    for (const Client* cl : {&admin, &plain}) {
        // A message of 24 bytes, its size in the first word and its code in the second. It follows
        // anything already sent on the same connection, so a client that reads it first was sent
        // nothing before.
        const int32_t marker[6] = {24, 0x48470001, 1, 2, 3, 4};
        ASSERT_EQ(PlayerOf(*cl)->lpsmSock->Transmit(marker, sizeof marker, 1), 1);
    }
    // Reads four bytes at any offset, copying them to avoid an unaligned access. Past the end it
    // gives 0 instead of reading outside the message, so a short message fails a comparison.
    auto word = [](const std::vector<BYTE>& m, size_t at) {
        int32_t v = 0;
        if (at + 4 <= m.size()) std::memcpy(&v, m.data() + at, 4);
        return v;
    };
    const std::vector<BYTE> list = Next(admin);
    // A head of 16 bytes and 96 for each point: 16 + 96 * 16 = 1552.
    ASSERT_EQ(list.size(), 16u + 96u * 16);
    EXPECT_EQ(word(list, 0), 16 + 96 * 16);
    EXPECT_EQ(static_cast<uint32_t>(word(list, 4)), 0x48470050u);
    EXPECT_EQ(word(list, 8), 1);
    EXPECT_EQ(word(list, 12), 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const size_t e = 16 + 96 * static_cast<size_t>(i);
        EXPECT_EQ(word(list, e), 100 + i);
        EXPECT_EQ(word(list, e + 4), 0);
        EXPECT_EQ(word(list, e + 8), 0); // no item
        // Positions go out in 256ths of a map unit: the point with i 3 lies at x 30 and is sent as
        // 7680.
        EXPECT_EQ(word(list, e + 12), 10 * i * 256);
        EXPECT_EQ(word(list, e + 16), 0);
        EXPECT_EQ(word(list, e + 20), -5 * i * 256);
        EXPECT_EQ(list[e + 24], 0); // no name
    }
    EXPECT_EQ(word(Next(admin), 4), 0x48470001);
    EXPECT_EQ(word(Next(plain), 4), 0x48470001);
}

TEST_F(AreaStepTest, TheSpecialSpawnsReplaceTheDrawAndSpawnOne) {
    smUNITINFO* normal = Row("Beetle", 100);
    // A normal group of three tells the ordinary draw from a special spawn, which makes one.
    MonsterInfos[0].group[0] = MonsterInfos[0].group[1] = 3;
    // Has the knight's code but the wrong level and stands before it, so a search by code alone
    // would take this row.
    Row("Young Knight", 8208, 30);
    smUNITINFO* knight = Row("Knight", 8208, 60);
    Row("Eye", 6656, 5);
    Row("Eye", 6656, 7);
    smUNITINFO* rare = Row("Rare", 20784);
    Actor(normal, 5);
    struct Case {
        const char* what;
        int chance; // index into the fixed chances, -1 none
        int value;  // the chance set
        unsigned seed;
        const smUNITINFO* taken;
        size_t group;
    };
    const Case cases[] = {
        {"all off: the normal draw and its group", -1, 0, 3, normal, 3},
        {"a sure chance takes the level-60 knight", 0, 1000, 3, knight, 1},
        {"a chance that does not fire", 0, 0, 3, normal, 3},
        {"the nine-thousandth chance is in ten-thousandths", 8, 10000, 3, rare, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the chance of the case before, so at most one can fire.
        SpecialSpawnChances = {};
        if (c.chance >= 0) SpecialSpawnChances.chance[c.chance] = c.value;
        win_srand(c.seed);
        AreaMain(area);
        const std::vector<smUNIT*> made = Monsters();
        ASSERT_EQ(made.size(), c.group);
        for (smUNIT* u : made)
            EXPECT_STREQ(u->smCharInfo.szName, c.taken->szName);
        ClearMonsters();
    }
    // The fourth chance takes the k-th eye by a draw made before its test.
    SpecialSpawnChances = {};
    SpecialSpawnChances.chance[3] = 1000;
    for (unsigned seed = 1; seed < 20; ++seed) {
        win_srand(seed);
        win_rand(); // the actor draw
        win_rand(); // the group size
        // Third in the sequence, after the actor and the group size. It ranges over 0 to 3
        // although only two eyes exist, so 1, 2 and 3 all end at the last one.
        const int k = win_rand() % 4;
        win_srand(seed);
        AreaMain(area);
        const std::vector<smUNIT*> made = Monsters();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->smCharInfo.monsterCode, 6656);
        // Two eyes: k 0 the first, any other the last.
        EXPECT_EQ(made[0]->smCharInfo.level, k == 0 ? 5 : 7) << k;
        ClearMonsters();
    }
}

// Each fixed chance, sure to fire, takes the first row that passes its own test; a row of the same
// code that fails the test (listed first) is passed over.
TEST_F(AreaStepTest, EachFixedChanceTakesItsOwnRow) {
    smUNITINFO* normal = Row("Beetle", 100);
    Actor(normal, 5);
    struct Case {
        int chance;
        int value; // sure to fire
        int code;
        int level;      // of the row to take
        int decoyLevel; // of a row of the same code before it that must not be taken, 0 none
        int16_t rank;   // 16-bit value at +384 of the row to take
        int16_t size;   // 16-bit value at +386 of the row to take
    };
    const Case cases[] = {
        {0, 1000, 8208, 60, 59, 0, 0}, {1, 1000, 8624, 60, 61, 0, 0}, {2, 1000, 8640, 60, 1, 0, 0},
        {4, 1000, 8210, 3, 0, 0, 0},   {5, 1000, 5008, 4, 0, 300, 0}, {6, 1000, 4112, 60, 20, 0, 0},
        {7, 1000, 4608, 10, 0, 0, 5},  {8, 10000, 20784, 2, 0, 0, 0}, {9, 1000, 8560, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chance " << c.chance + 1);
        // Keeps only the beetle, the row the actor points to, and lets the rows of the case before
        // be overwritten.
        nMonsterRows = 1;
        if (c.decoyLevel) Row("Decoy", c.code, c.decoyLevel);
        // Equal to the wanted row in code and level, so only the value 299 against 300 rules it
        // out.
        if (c.rank) Row("Decoy", c.code, c.level)->displayMode = 299;
        // Two decoys for the size case: this one has the right size at level 9, the next the right
        // level with size 0. Only a test of both values passes them over.
        if (c.size) Row("Decoy", c.code, 9)->sizeScale = c.size;
        if (c.size) Row("Decoy", c.code, c.level)->sizeScale = 0;
        smUNITINFO* wanted = Row("Wanted", c.code, c.level);
        wanted->displayMode = c.rank;
        wanted->sizeScale = c.size;
        SpecialSpawnChances = {};
        SpecialSpawnChances.chance[c.chance] = c.value;
        win_srand(3);
        AreaMain(area);
        const std::vector<smUNIT*> made = Monsters();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_STREQ(made[0]->smCharInfo.szName, "Wanted");
        ClearMonsters();
    }
}

// The special spawn: in a forest the first special row of the forest monster, elsewhere any special
// row; a group of one either way, even when the forest has no such row and the draw stays.
TEST_F(AreaStepTest, TheSpecialSpawnTakesTheForestMonsterInAForestAndAnySpecialRowElsewhere) {
    smUNITINFO* normal = Row("Beetle", 100);
    MonsterInfos[0].group[0] = MonsterInfos[0].group[1] = 3;
    smUNITINFO* other = Row("Wisp", 5000);
    smUNITINFO* forestFirst = Row("Old Oak", 4112);
    smUNITINFO* forestSecond = Row("Young Oak", 4112);
    Actor(normal, 5);
    ScopedValue<int> specialCount{nSpecialSpawnRows, 0};
    // Saves the field type without changing it; the cases set it below.
    ScopedValue<int32_t> fieldType{FieldTable[kStepField].FieldType};
    struct Case {
        const char* what;
        int32_t type;
        std::vector<smUNITINFO*> special;
        std::vector<const smUNITINFO*> allowed; // the rows the spawn may take
    };
    const Case cases[] = {
        {"a forest takes its first forest row",
         FIELD_TYPE_FOREST,
         {other, forestFirst, forestSecond},
         {forestFirst}},
        {"a forest without one keeps the draw", FIELD_TYPE_FOREST, {other}, {normal}},
        {"elsewhere any special row",
         0,
         {other, forestFirst, forestSecond},
         {other, forestFirst, forestSecond}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldTable[kStepField].FieldType = c.type;
        nSpecialSpawnRows = static_cast<int>(c.special.size());
        for (size_t i = 0; i < c.special.size(); ++i)
            SpecialSpawnRows[i] = c.special[i];
        SpecialSpawnChances = {};
        SpecialSpawnChances.special = 1000;
        // Several seeds vary the pick among the special rows, and each result must lie in the
        // allowed set.
        for (unsigned seed = 1; seed < 6; ++seed) {
            win_srand(seed);
            AreaMain(area);
            const std::vector<smUNIT*> made = Monsters();
            ASSERT_EQ(made.size(), 1u);
            EXPECT_TRUE(std::any_of(c.allowed.begin(), c.allowed.end(), [&](const smUNITINFO* r) {
                return std::strcmp(r->szName, made[0]->smCharInfo.szName) == 0;
            })) << made[0]->smCharInfo.szName;
            ClearMonsters();
        }
    }
}

TEST_F(AreaStepTest, TheBossOverrideTakesItsRowAloneWhileItRuns) {
    smUNITINFO* normal = Row("Beetle", 100);
    MonsterInfos[0].group[0] = MonsterInfos[0].group[1] = 3;
    smUNITINFO* boss = Row("Warlord", 900);
    Actor(normal, 5);
    struct Case {
        const char* what;
        int endsIn; // ms from now
        int chance; // thousandths
        bool row;
        const smUNITINFO* taken;
        size_t group;
    };
    const Case cases[] = {
        {"a sure chance while it runs", 1000, 1000, true, boss, 1},
        {"over", -1, 1000, true, normal, 3},
        {"no chance", 1000, 0, true, normal, 3},
        {"no row", 1000, 1000, false, normal, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For -1 the cast gives the largest 32-bit value, and the unsigned sum wraps round to one
        // tick before now, so the override has already ended.
        area->bossOverrideEnd = dwServerTick + static_cast<uint32_t>(c.endsIn);
        area->bossOverrideChance = c.chance;
        area->bossOverrideRow = c.row ? boss : nullptr;
        AreaMain(area);
        const std::vector<smUNIT*> made = Monsters();
        ASSERT_EQ(made.size(), c.group);
        for (smUNIT* u : made)
            EXPECT_STREQ(u->smCharInfo.szName, c.taken->szName);
        ClearMonsters();
    }
    // Leaves no pointer to a monster row in the area once the test is done.
    area->bossOverrideRow = nullptr;
}

TEST_F(AreaStepTest, TheHourlyEventTurnsSomeOfOneMonsterIntoAnother) {
    smUNITINFO* from = Row("Piglet", 4224);
    smUNITINFO* other = Row("Beetle", 100);
    smUNITINFO* to = Row("Hog", 4400);
    Row("Second Hog", 4400);
    int replaced = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        win_srand(seed);
        // The limit is included, so 0 to 30 fire: 31 values of 100.
        const bool fires = win_rand() % 100 <= 30;
        replaced += fires;
        win_srand(seed);
        // The replacement is the first row with the new code, never the second hog. It happens
        // although the fixture sets bHourlyEvent to 0, so the function itself does not check that
        // switch.
        EXPECT_EQ(ReplaceOnHourlyEvent(from, area), fires ? to : from);
        win_srand(seed);
        EXPECT_EQ(ReplaceOnHourlyEvent(other, area), other);
    }
    // Both bounds together show that the seeds gave some replacements and some refusals.
    EXPECT_GT(replaced, 0);
    EXPECT_LT(replaced, 30);
    // Forty of them in the area already: no more.
    Actor(to, 1);
    // One monster a step, since the hog is the only actor and its group size is 1.
    for (int i = 0; i < 40; ++i)
        AreaMain(area);
    ASSERT_EQ(Monsters().size(), 40u);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        win_srand(seed);
        EXPECT_EQ(ReplaceOnHourlyEvent(from, area), from);
    }
    ClearMonsters();
}

TEST_F(AreaStepTest, ANightOnlyFieldSpawnsOnlyAtNightAndItsMonstersDieAtDaybreak) {
    FieldTable[kStepField].NightSpawnOnly = 1;
    Actor(Row("Ghoul", 100), 5);
    bNight = 0;
    // Equal to bNight, so this step sees plain day and not a daybreak.
    area->nightFlag = 0;
    AreaMain(area);
    EXPECT_TRUE(Monsters().empty());

    bNight = 1;
    // The step that notices nightfall already spawns, so two steps make two monsters.
    AreaMain(area);
    AreaMain(area);
    const std::vector<smUNIT*> night = Monsters();
    ASSERT_EQ(night.size(), 2u);
    EXPECT_EQ(area->nightFlag, 1);

    bNight = 0;
    area->spawnSet.delayMask = 0xFFFF; // no new spawns: only the daybreak
    AreaMain(area);
    EXPECT_EQ(area->nightFlag, 0);
    // Goes through the pointers taken at night, because the daybreak sets the life of these units
    // to 0 and the test need not rely on the list.
    for (smUNIT* u : night)
        EXPECT_EQ(u->smCharInfo.life, 0);
}

TEST_F(AreaStepTest, AtNightfallTheNonPlayerCharactersBecomeNightMonsters) {
    FieldTable[kStepField].NightSpawnOnly = 1;
    pNightMonster = Row("Zombie", 4000);
    TransUnitInfo record = {};
    record.head.code = 1;
    record.smCharInfo.kind = UNIT_KIND_NPC;
    std::snprintf(record.smCharInfo.szName, sizeof record.smCharInfo.szName, "Guard");
    ASSERT_EQ(CreateAreaNpc(area, &record), 1);
    // The record started zeroed; creating the character fills in its id, which is the serial to
    // look it up by.
    smUNIT* npc = FindServerUnitBySerial(record.id);
    ASSERT_NE(npc, nullptr);
    bNight = 1;
    area->nightFlag = 0;
    AreaMain(area);
    EXPECT_EQ(npc->smCharInfo.kind, UNIT_KIND_MONSTER);
    EXPECT_STREQ(npc->smCharInfo.szName, "Zombie");
    EXPECT_EQ(npc->smCharInfo.serial, record.id); // keeps its serial
    EXPECT_EQ(npc->idleLife, 256);
    // The character is changed in place: the list still holds one unit, and it is the same one.
    const std::vector<smUNIT*> listed = Monsters();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], npc);
}

TEST_F(AreaStepTest, Field3RunsTheRulesSpawnsAtEveryTurn) {
    area->field = &FieldTable[3];
    FieldTable[3].FieldNumber = 3;
    FieldTable[3].NightSpawnOnly = 0;
    area->nightFlag = 0;
    area->spawnSet.actorCount = 0; // only the rule's monsters here
    smUNITINFO* walker = Row("Walker", 100);
    // The two tables are parallel, so the row's offset in MonsterRows is the index of its info.
    MonsterInfos[walker - MonsterRows].spawnRule = 100;
    MonsterInfos[walker - MonsterRows].ruleArea = kStepField;
    // Night brings the rule's monsters, once per turn; day takes them away.
    for (int night : {1, 0}) {
        SCOPED_TRACE(night);
        bNight = night;
        AreaMain(area);
        // The flag now equals bNight, so the rule does not run again. A second run at night would
        // show as two monsters.
        AreaMain(area); // no change: no call
        EXPECT_EQ(Monsters().size(), night ? 1u : 0u);
    }
}

TEST_F(AreaStepTest, TimedChangesOfMonstersWearOffOnSpawnSteps) {
    Actor(Row("Beetle", 100), 5);
    AreaMain(area);
    ASSERT_EQ(Monsters().size(), 1u);
    smUNIT* m = Monsters()[0];
    // Stops new monsters from joining the list; the pass over timed changes still runs.
    area->spawnSet.actorCount = 0;
    m->smCharInfo.life = 40;
    m->smCharInfo.lifeMax = 60;
    m->monsterInfo.skillAttack[0] = 5;
    m->monsterInfo.skillAttack[1] = 7;
    // Added when the change ends: 40 to life and lifeMax, 3 and 4 to the attack, 5 and 6 to the
    // skill attack. That gives life 40 + 40 = 80, lifeMax 60 + 40 = 100 and skill attack 5 + 5 =
    // 10 and 7 + 6 = 13.
    const int32_t saved[5] = {40, 3, 4, 5, 6};
    std::memcpy(m->timedChangeSaved, saved, sizeof saved);
    m->timedChangeEnd = dwServerTick + 100;
    m->timedChange2End = dwServerTick + 100;
    // Unlike the first change, these values replace the attack and are not added to it.
    m->timedChange2Saved[0] = 70;
    m->timedChange2Saved[1] = 90;
    AreaMain(area); // not yet ended
    EXPECT_EQ(m->smCharInfo.life, 40);
    EXPECT_EQ(m->smCharInfo.attackMin, 10);
    // One tick past both ends, which were set 100 ahead.
    dwServerTick += 101;
    // A step passes when its counter has no bit in common with the mask, so with 1 only even steps
    // do. The counter goes to 1 on the next step and to 2 on the one after.
    area->spawnSet.delayMask = 1;
    area->stepCounter = 0; // the next step is odd: no pass
    AreaMain(area);
    EXPECT_EQ(m->smCharInfo.life, 40);
    AreaMain(area);
    EXPECT_EQ(m->smCharInfo.life, 80);
    EXPECT_EQ(m->smCharInfo.lifeMax, 100);
    // The second change sets the attack back after the first added to it.
    EXPECT_EQ(m->smCharInfo.attackMin, 70);
    EXPECT_EQ(m->smCharInfo.attackMax, 90);
    EXPECT_EQ(m->monsterInfo.skillAttack[0], 10);
    EXPECT_EQ(m->monsterInfo.skillAttack[1], 13);
    // An end of 0 marks the change as finished, so its values are not added a second time.
    EXPECT_EQ(m->timedChangeEnd, 0u);
    EXPECT_EQ(m->timedChange2End, 0u);
}

TEST_F(AreaStepTest, GroundItemsRunOutSilently) {
    const ItemHolder h = HolderOf(0x01010100);
    GroundItemSlot* slot = AddGroundItem(area, &h, 0, kStepGround, 0, 0);
    ASSERT_NE(slot, nullptr);
    slot->expiryTime = dwServerTick + 5;
    AreaMain(area);
    EXPECT_EQ(slot->inUse, 1);
    // Moves the clock one tick past the item's expiry.
    dwServerTick += 6;
    AreaMain(area);
    EXPECT_EQ(slot->inUse, 0);
}

TEST_F(AreaStepTest, APlacementNearAUnitTurnsThroughTheEightOffsets) {
    const int offsets[8][2] = {{0, -24}, {24, -24}, {24, 0},  {24, 24},
                               {0, 24},  {-24, 24}, {-24, 0}, {-24, -24}};
    smUNIT* unit = FindFreeServerUnit();
    ASSERT_NE(unit, nullptr);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // The counter is raised before it picks an offset, so k - 1 leads to entry k, and -1 to
        // the first.
        area->placementCounter = k - 1;
        ASSERT_EQ(PlaceNearUnit(area, unit, 0, kStepGround * 256, 0), 1);
        // The table counts in steps of 1024, which is 4 map units in 256ths, so 24 stands for 96
        // map units.
        EXPECT_EQ(unit->pX, offsets[k][0] * 1024);
        EXPECT_EQ(unit->pZ, offsets[k][1] * 1024);
        EXPECT_EQ(unit->wanderRadius2, 0x100000);
    }
    // Gives the unit back to the pool it was taken from.
    unit->inUse = 0;
}

TEST_F(AreaStepTest, TheSpawnScanStartsBelowTheHighestUsedPoint) {
    area->spawnPoints[0] = {};
    // The only point in use, at index 6. The start may be any index from 0 to 6, including the
    // unused points below it.
    area->spawnPoints[6] = {1, 10, 10};
    for (unsigned seed = 1; seed < 30; ++seed) {
        win_srand(seed);
        PickRandomSpawnStart(area);
        EXPECT_GE(area->nextSpawnIndex, 0);
        EXPECT_LT(area->nextSpawnIndex, 7);
    }
    area->spawnPoints[6] = {};
    // With no point in use there is no range to draw from, and the start is 0.
    PickRandomSpawnStart(area);
    EXPECT_EQ(area->nextSpawnIndex, 0);
}

} // namespace area_step_test
