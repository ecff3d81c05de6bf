// Monsters and non-player characters made by a running test server: groups at a spawn point, a
// monster by name, a player's summon, the weakening flags and an area's non-player characters.
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;

constexpr int kField = 7;
constexpr int kGround = 10; // map units

// Each test gets a started server and one area with wide flat ground. Row fills the monster tables
// and SpawnPoint opens a place for creation. Tests then call the server's own creation functions
// and check three views that must agree: the unit returned, the area's counts and list, and the
// number of units in use. A refused creation is checked in the same way, since it must not leave a
// unit taken.
class CreationTest : public ServerTest {
  protected:
    void SetUp() override {
        // A fatal failure inside Start returns only from Start. The macro makes SetUp stop as
        // well, before it touches the area table.
        ASSERT_NO_FATAL_FAILURE(Start());
        AreaTable[kField].stage = TiledGround(0, 0, kGround, 1000, 1000, 0, 128);
        AreaTable[kField].spawnSet.perSpawn = 3;
        area = &AreaTable[kField];
    }

    // A monster row with its information record.
    smUNITINFO* Row(const char* name, int code, int life = 100) {
        // One index serves both tables, so the record of the nth row made in a test is
        // MonsterInfos[n], counted from 0. The pointer returned is the table's own row: a test
        // that sets a level through it changes what creation reads.
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = code;
        // Life is held in 16 bits. The largest value used here, 20000, fits; an argument above
        // 32767 would not survive the cast.
        MonsterRows[i].life = MonsterRows[i].lifeMax = static_cast<int16_t>(life);
        MonsterRows[i].attackMin = 100;
        MonsterRows[i].attackMax = 200;
        MonsterRows[i].defence = 50;
        MonsterInfos[i].skillAttack[0] = 40;
        MonsterInfos[i].skillAttack[1] = 60;
        // Differs from row to row (900, 901 and so on), so a unit's code tells which record it was
        // made from.
        MonsterInfos[i].distinctionCode = 900 + i;
        return &MonsterRows[i];
    }

    // Takes the first free point, so the first call in a test fills index 0, which the tests then
    // reset by number. If every point is taken, nothing is added.
    void SpawnPoint(ServerArea* a, int x, int z) {
        for (int i = 0; i < AREA_SPAWN_POINTS; ++i)
            if (!a->spawnPoints[i].value) {
                // A nonzero value marks the point as used. The coordinates are whole map units,
                // while a unit's position counts 256 to each: a point at x 22091 gives pX 5655296.
                a->spawnPoints[i] = {1, x, z};
                // A point with no player near is passed over by ordinary creation, so the helper
                // counts one. The test of creation by name sets it back to 0.
                a->playersNear[i] = 1;
                return;
            }
    }

    // Counts over the whole server table, whatever the area or kind, so a unit left behind by a
    // failed creation shows up here too.
    int UnitsInUse() const {
        int n = 0;
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
            n += ServerUnits[i].inUse ? 1 : 0;
        return n;
    }

    ScopedWorldData data;
    // Initialised before SetUp runs, so the first Row of every test has index 0.
    ScopedValue<int> rows{nMonsterRows, 0};
    ServerArea* area = nullptr;
};

TEST_F(CreationTest, AGroupIsMadeAtASpawnPointAndAroundItsFirstMonster) {
    SpawnPoint(area, 0, 0);
    smUNITINFO* row = Row("Thorn Beetle", 100);
    // Compared as a difference, because the counter is global and need not start at 0.
    const int before = nMonstersCreated;
    smUNIT* last = CreateMonsterGroup(area, row, 3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(area->liveMonsters, 3);
    EXPECT_EQ(area->spawnPointCounts[0], 3);
    EXPECT_EQ(nMonstersCreated, before + 3);
    EXPECT_EQ(UnitsInUse(), 3);
    // The call returns the last monster of the group; the first has to be taken from the area's
    // list.
    smUNIT* first = area->monsters[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pX, 0);
    EXPECT_EQ(first->pZ, 0);
    EXPECT_GT(first->pY, 0) << "on the ground at the point";
    EXPECT_EQ(first->controller, 5);
    EXPECT_EQ(first->moveMode, 2);
    EXPECT_EQ(first->idleLife, 256);
    EXPECT_EQ(first->distinctCode, MonsterInfos[0].distinctionCode);
    EXPECT_STREQ(first->smCharInfo.szName, "Thorn Beetle");
    EXPECT_NE(first->serverId, last->serverId);
    EXPECT_EQ(last->serverArea, area);
    EXPECT_EQ(std::abs(last->pX - first->pX) + std::abs(last->pZ - first->pZ) > 0, true);
    EXPECT_EQ(last->wanderRadius2, 0x190000);
}

// A null result does not mean that nothing was made. The group stops at the placement that fails,
// and the monsters placed before it stay in use, listed and counted.
TEST_F(CreationTest, AGroupWhoseSecondPlacementFailsKeepsItsFirstMonster) {
    // Ground only 64 units around the point: the places near the first monster lie off it.
    ReleaseArea(area);
    area->stage = TiledGround(0, 0, kGround);
    SpawnPoint(area, 0, 0);
    EXPECT_EQ(CreateMonsterGroup(area, Row("Mire Crawler", 100), 3), nullptr);
    EXPECT_EQ(UnitsInUse(), 1);
    EXPECT_EQ(area->liveMonsters, 1);
    ASSERT_NE(area->monsters[0], nullptr);
    EXPECT_EQ(area->monsters[0]->inUse, 1);
}

TEST_F(CreationTest, NoSpawnPointNoMonster) {
    EXPECT_EQ(CreateMonsterGroup(area, Row("Mire Crawler", 100), 1), nullptr);
    EXPECT_EQ(UnitsInUse(), 0);
    EXPECT_EQ(area->liveMonsters, 0);
}

TEST_F(CreationTest, AMonsterByNameStandsExactlyWhereAskedAndBelongsToItsOwner) {
    SpawnPoint(area, 40, 40);
    area->playersNear[0] = 0; // only the spawn-anywhere rule takes it
    Row("Mire Crawler", 100);
    EXPECT_EQ(SpawnMonsterByName("Nobody", 10 * 256, kGround * 256, 10 * 256, nullptr), nullptr);
    EXPECT_EQ(SpawnMonsterByName("mire crawler", 10 * 256, kGround * 256, 10 * 256, nullptr), nullptr)
        << "names are compared with their case";
    EXPECT_EQ(SpawnMonsterByName("Mire Crawler", 5000 * 256, 0, 0, nullptr), nullptr) << "no area there";
    // All three refusals, for an unknown name, a name in the wrong case and a place outside every
    // area, leave no unit taken.
    EXPECT_EQ(UnitsInUse(), 0);

    Client cl = Join();
    rsPLAYINFO* owner = PlayerOf(cl);
    owner->dwSerial = 4321;
    std::strcpy(owner->CharInfo.szName, "Aria");
    // A fixed clock makes the expiry exact: 1000 + 240000 = 241000.
    dwServerTick = 1000;
    // The height is 7 above the ground and the place is away from the spawn point at 40, 40. The
    // checks thus show that the position asked for is kept, neither dropped to the ground nor left
    // at the point.
    smUNIT* u = SpawnMonsterByName("Mire Crawler", 10 * 256, kGround * 256 + 7, 12 * 256, owner);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->pX, 10 * 256);
    EXPECT_EQ(u->pY, kGround * 256 + 7);
    EXPECT_EQ(u->pZ, 12 * 256);
    EXPECT_EQ(u->wanderRadius2, 0);
    EXPECT_EQ(u->moveMode, 0);
    EXPECT_EQ(u->summoner, owner);
    EXPECT_EQ(u->summonerSerial, 4321);
    EXPECT_EQ(u->summonExpiry, 1000u + 240000u);
    EXPECT_EQ(u->smCharInfo.unitSubtype, UNIT_SUBTYPE_SUMMONED);
    // The owner's name is read at a raw byte offset in the unit information. Moving or resizing a
    // field before it breaks this check.
    EXPECT_STREQ(reinterpret_cast<const char*>(&u->smCharInfo) + 97, "Aria");
    EXPECT_EQ(area->spawnAnywhere, 0) << "used up by the creation";
}

// At level 100 the row's numbers grow by 60 %: life 1000 to 1600, attack 100 and 200 to 160 and
// 320, skill attack 40 to 64. A life of 20000 would become 32000 and is held at 30000.
TEST_F(CreationTest, APlayersSummonReplacesTheLastAndGrowsWithTheLevel) {
    ServerArea* summonArea = &AreaTable[32];
    summonArea->stage = TiledGround(22091, 9673, kGround);
    SpawnPoint(summonArea, 22091, 9673);
    // Two rows share one code, so the code alone does not settle which is summoned. The second has
    // ten times the life, and the level and life checks below both show that it was the one taken.
    Row("Level 118", 4880)->level = 118;
    Row("Level 119", 4880, 1000)->level = 119;
    Row("Spirit", 8224, 20000);
    Client cl = Join();
    rsPLAYINFO* p = PlayerOf(cl);
    p->dwSerial = 99;
    p->CharInfo.level = 100;
    p->CharInfo.classCode = 2;

    smUNIT* first = SummonPlayerMonster(p, 40, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->smCharInfo.level, 119);
    EXPECT_EQ(first->smCharInfo.life, 1600) << "level 100: 60 % more life";
    EXPECT_EQ(first->smCharInfo.lifeMax, 1600);
    EXPECT_EQ(first->smCharInfo.attackMin, 160);
    EXPECT_EQ(first->smCharInfo.attackMax, 320);
    EXPECT_EQ(first->monsterInfo.skillAttack[0], 64);
    EXPECT_EQ(first->monsterInfo.potionCount, 3);
    EXPECT_EQ(first->pX, 5655296);
    EXPECT_EQ(first->pZ, 2476288);
    EXPECT_EQ(first->summoner, p);
    EXPECT_EQ(summonArea->liveMonsters, 1);

    // The earlier summon is removed by this call, so first must not be used as that summon from
    // here on.
    smUNIT* second = SummonPlayerMonster(p, 16, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->smCharInfo.monsterCode, 8224);
    EXPECT_EQ(second->smCharInfo.life, 30000) << "capped";
    EXPECT_EQ(UnitsInUse(), 1) << "the first summon went";
    EXPECT_EQ(summonArea->liveMonsters, 1);
    // The old summon goes even though no new one can be made: the call returns null and no unit is
    // left in use.
    EXPECT_EQ(SummonPlayerMonster(p, 12345, 0), nullptr) << "no row";
    EXPECT_EQ(UnitsInUse(), 0);
}

TEST_F(CreationTest, AUnitTakenAgainKeepsNothingOfItsLastOwner) {
    ServerArea* summonArea = &AreaTable[32];
    summonArea->stage = TiledGround(22091, 9673, kGround);
    SpawnPoint(summonArea, 22091, 9673);
    summonArea->spawnSet.perSpawn = 3;
    smUNITINFO* row = Row("Spirit", 8224);
    Client cl = Join();
    rsPLAYINFO* p = PlayerOf(cl);
    p->dwSerial = 99;
    smUNIT* summon = SummonPlayerMonster(p, 16, 0);
    ASSERT_NE(summon, nullptr);
    // The summon is let go behind the player's back, without a new summon, so its table entry can
    // be given to someone else.
    summon->ReleaseModels();
    RemoveAreaMonster(summonArea, summon);
    // Lets the point create again at once instead of waiting for its next time.
    summonArea->nextSpawnTime[0] = 0;
    smUNIT* plain = CreateMonsterGroup(summonArea, row, 1);
    // Fatal on purpose: the checks below mean something only if the same table entry was reused.
    ASSERT_EQ(plain, summon) << "the same unit, taken again";
    EXPECT_EQ(plain->summoner, nullptr);
    // A new summon removes the player's previous one. That entry now holds a plain monster, which
    // must be left alone.
    ASSERT_NE(SummonPlayerMonster(p, 16, 0), nullptr);
    EXPECT_EQ(plain->inUse, 1) << "not the player's summon any more";
}

// The first flag leaves 75 % of attack and skill attack, the second 50 %, the third 80 % of
// defence. With all set, attack 100 goes to 75 and then to 37, the half being dropped; 200 goes to
// 150 and 75, skill 40 to 30 and 15, defence 50 to 40.
TEST_F(CreationTest, WeakeningLowersAttackThenDefenceInOrder) {
    const struct {
        int a, b, c;
        int attackMin, attackMax, skillMin, defence;
    } cases[] = {
        {0, 0, 0, 100, 200, 40, 50}, {1, 0, 0, 75, 150, 30, 50}, {0, 1, 0, 50, 100, 20, 50},
        {0, 0, 1, 100, 200, 40, 40}, {1, 1, 1, 37, 75, 15, 40},
    };
    SpawnPoint(area, 0, 0);
    smUNITINFO* row = Row("Mire Crawler", 100);
    for (const auto& c : cases) {
        bWeakenA = c.a;
        bWeakenB = c.b;
        bWeakenC = c.c;
        area->nextSpawnTime[0] = 0;
        // Monsters of earlier cases are not removed, so the point's count is cleared to keep it
        // from filling up over the five cases.
        area->spawnPointCounts[0] = 0;
        smUNIT* u = CreateMonsterGroup(area, row, 1);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->smCharInfo.attackMin, c.attackMin) << c.a << c.b << c.c;
        EXPECT_EQ(u->smCharInfo.attackMax, c.attackMax) << c.a << c.b << c.c;
        EXPECT_EQ(u->monsterInfo.skillAttack[0], c.skillMin) << c.a << c.b << c.c;
        EXPECT_EQ(u->smCharInfo.defence, c.defence) << c.a << c.b << c.c;
        // Weakening must touch only the unit's copy. A changed row would make every later case
        // start from lowered numbers.
        EXPECT_EQ(row->attackMin, 100) << "the row stays";
    }
}

TEST_F(CreationTest, PotionKeepersKeepEveryPotionAndMarkedCodesAreMarked) {
    SpawnPoint(area, 0, 0);
    smUNITINFO* keeper = Row("King Fury", 1);
    MonsterInfos[0].potionCount = 4;
    // With a rate of 0 a roll keeps no potion, so any potions left show that this monster did not
    // roll.
    MonsterInfos[0].potionRate = 0;
    smUNIT* u = CreateMonsterGroup(area, keeper, 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->monsterInfo.potionCount, 4);
    // The kept count is also copied into the unit's use counters, of which one array entry is
    // checked.
    EXPECT_EQ(u->potionUses, 4);
    EXPECT_EQ(u->potionUses16[3], 4);
    smUNITINFO* plain = Row("Plain", 5568);
    MonsterInfos[1].potionCount = 4;
    MonsterInfos[1].potionRate = 0;
    area->nextSpawnTime[0] = 0;
    u = CreateMonsterGroup(area, plain, 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->monsterInfo.potionCount, 0) << "a chance of 0 keeps none";
    EXPECT_EQ(u->monsterMarker, 1);
}

// Every keeper code keeps its potions in both units of a group of two (the second unit rolls);
// the marker is 1 on a first unit of 5568 only and 2 on a further unit of 5568 or 20496.
TEST_F(CreationTest, KeeperCodesAndMarkersFollowTheUnitsPlaceInTheGroup) {
    // 9048 and 5569 lie right beside listed codes and expect nothing, so a test for a range of
    // codes instead of exact ones would fail here.
    const struct {
        int code;
        int firstPotions, firstMarker, lastMarker;
    } cases[] = {
        {5760, 4, 0, 0}, {6192, 4, 0, 0},  {6320, 4, 0, 0}, {8656, 4, 0, 0}, {8800, 4, 0, 0},
        {8967, 4, 0, 0}, {9031, 4, 0, 0},  {9039, 4, 0, 0}, {9047, 4, 0, 0}, {9048, 0, 0, 0},
        {5568, 0, 1, 2}, {20496, 0, 0, 2}, {5569, 0, 0, 0},
    };
    SpawnPoint(area, 0, 0);
    for (const auto& c : cases) {
        // Read before Row raises the counter, so it is the index of the record about to be filled.
        const int i = nMonsterRows;
        smUNITINFO* row = Row("Plain", c.code);
        MonsterInfos[i].potionCount = 4;
        MonsterInfos[i].potionRate = 0;
        area->nextSpawnTime[0] = 0;
        area->spawnPointCounts[0] = 0;
        smUNIT* last = CreateMonsterGroup(area, row, 2);
        ASSERT_NE(last, nullptr) << c.code;
        smUNIT* first = nullptr;
        // Only the last unit is returned, so the first is found as the other one in use. This
        // needs exactly two units in use, which the removal at the end of each case ensures.
        for (int k = 0; k < SERVER_UNIT_COUNT; ++k)
            if (ServerUnits[k].inUse && &ServerUnits[k] != last) first = &ServerUnits[k];
        ASSERT_NE(first, nullptr) << c.code;
        EXPECT_EQ(first->monsterInfo.potionCount, c.firstPotions) << c.code;
        EXPECT_EQ(first->potionUses, c.firstPotions) << c.code;
        EXPECT_EQ(last->monsterInfo.potionCount, 0) << c.code << ": a further unit rolls";
        EXPECT_EQ(first->monsterMarker, c.firstMarker) << c.code;
        EXPECT_EQ(last->monsterMarker, c.lastMarker) << c.code;
        for (smUNIT* u : {first, last}) {
            u->ReleaseModels();
            RemoveAreaMonster(area, u);
        }
    }
}

// Adds records for non-player characters. A record carries the character's place, fallback name
// and the path of an optional definition file; after creation its id is the serial by which the
// unit is found.
class NpcTest : public CreationTest {
  protected:
    TransUnitInfo Record(int x, int z, const char* definition = "") {
        TransUnitInfo r;
        // Clears everything, so a field not set below is 0.
        std::memset(&r, 0, sizeof r);
        r.head.size = sizeof r;
        r.head.code = 0x48470020;
        r.smCharInfo.kind = UNIT_KIND_NPC;
        std::snprintf(r.smCharInfo.szName, sizeof r.smCharInfo.szName, "Record Name");
        // The field for the head model carries the definition file's path here; by default it is
        // empty.
        std::snprintf(r.smCharInfo.headModelFile, sizeof r.smCharInfo.headModelFile, "%s", definition);
        // No two records of a test share a key. A second record refused at the same spot is
        // therefore refused for its place.
        r.id = ++key;
        r.x = x * 256;
        r.y = kGround * 256;
        r.z = z * 256;
        return r;
    }
    int key = 0;
};

TEST_F(NpcTest, AnNpcIsMadeOncePerSpotAndTakesANewSerial) {
    TransUnitInfo r = Record(5, 5);
    ASSERT_EQ(CreateAreaNpc(area, &r), 1);
    smUNIT* u = FindServerUnitBySerial(r.id);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->controller, 12);
    EXPECT_EQ(u->serverArea, area);
    EXPECT_EQ(u->wanderRadius2, 0x10000);
    EXPECT_STREQ(u->smCharInfo.szName, "Record Name");
    TransUnitInfo again = Record(5, 5);
    EXPECT_EQ(CreateAreaNpc(area, &again), 0);
    EXPECT_EQ(UnitsInUse(), 1);
}

// The client opens a quest dialog by the event code of the unit information it is sent: the NPC's
// file gives it.
TEST_F(NpcTest, TheEventCodeOfTheFileGoesIntoTheUnitInformation) {
    // Files are written with lower-case names and forward slashes, while records name them with
    // backslashes and capitals, so the lookup has to bridge both. The second file has no event
    // code line, which must give 0.
    game.dir().write("gameserver/npc/reeve.npc", "*이름\t\"Hedda\"\n*이벤트코드\t1014\n");
    game.dir().write("gameserver/npc/plain.npc", "*이름\t\"Oswin\"\n");
    const struct {
        const char* path;
        int16_t code;
    } cases[] = {{"GameServer\\npc\\reeve.npc", 1014}, {"GameServer\\npc\\plain.npc", 0}};
    int x = 0;
    for (const auto& c : cases) {
        // Each case moves on by two map units, because a spot takes only one character.
        TransUnitInfo r = Record(x += 2, 0, c.path);
        ASSERT_EQ(CreateAreaNpc(area, &r), 1) << c.path;
        const smUNIT* u = FindServerUnitBySerial(r.id);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->smCharInfo.npcEventCode, c.code) << c.path;
    }
}

TEST_F(NpcTest, ADefinitionFileIsReadOnlyInsideTheGameFolder) {
    game.dir().write("gameserver/npc/herb.npc", "*이름\t\"Maren\"\n*잡화판매\tPL101\n*이동범위\t2.0\n");
    const struct {
        const char* path;
        bool read;
    } cases[] = {
        {"GameServer\\npc\\herb.npc", true},
        {"..\\herb.npc", false},
        {"GameServer\\..\\x.npc", false},
        {"\\herb.npc", false},
        {"/tmp/herb.npc", false},
        {"C:\\herb.npc", false},
    };
    int x = 0;
    for (const auto& c : cases) {
        TransUnitInfo r = Record(x += 2, 0, c.path);
        // A path that is refused does not stop the creation: the character is made all the same
        // and keeps the name from its record.
        ASSERT_EQ(CreateAreaNpc(area, &r), 1) << c.path;
        smUNIT* u = FindServerUnitBySerial(r.id);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->smCharInfo.szName, c.read ? "Maren" : "Record Name") << c.path;
        if (c.read) {
            EXPECT_EQ(u->shopCounts[2], 1);
            // The file's range of 2.0 is 512 in 256ths; shifted down it is 2, and its square is 4.
            EXPECT_EQ(u->wanderRadius2, (512 >> 8) * (512 >> 8));
        }
    }
}

TEST_F(NpcTest, AreaNpcsAreListedByKeyAndStored) {
    std::snprintf(area->npcFilePath, sizeof area->npcFilePath, "GameServer\\Field\\t.spc");
    // Writing any file creates the folder, so that the area's list has somewhere to be stored.
    game.dir().write("gameserver/field/keep", "");
    TransUnitInfo r = Record(1, 1);
    ASSERT_EQ(AddAreaNpc(area, &r), 1);
    EXPECT_EQ(nNpcVariant, -1);
    EXPECT_EQ(AddAreaNpc(area, &area->npcRecords[0]), 0) << "its key is listed";
    // The file has a fixed size and holds the whole table, though only one entry is used.
    EXPECT_EQ(game.dir().read("gameserver/field/t.spc").size(), size_t(AREA_NPC_FILE_SIZE));
    // Kept in a local because the removal below clears the entry.
    const int32_t serial = area->npcRecords[0].id;
    ASSERT_NE(FindServerUnitBySerial(serial), nullptr);
    // Searching for null gives the first free entry, here the one after the character just added.
    EXPECT_EQ(FindAreaNpc(area, nullptr), &area->npcRecords[1]);
    ASSERT_EQ(RemoveAreaNpc(area, &area->npcRecords[0]), 1);
    EXPECT_EQ(FindServerUnitBySerial(serial), nullptr);
    EXPECT_EQ(area->npcRecords[0].head.code, 0u);
    EXPECT_EQ(RemoveAreaNpc(area, &area->npcRecords[0]), 0);
    // Any nonzero code marks an entry as used, which fills the table without making units.
    for (TransUnitInfo& e : area->npcRecords)
        e.head.code = 1;
    TransUnitInfo full = Record(3, 3);
    EXPECT_EQ(AddAreaNpc(area, &full), 0) << "all 100 used";
}

TEST_F(NpcTest, ADayBoundNpcAppearsOnlyOnItsDays) {
    game.dir().write("gameserver/npc/day.npc", "*이름\t\"Day\"\n*출현간격\t1 3\n"); // day 1 of every 3
    // The day is divided by 3 and the remainder must be 1: 4 and 1 match, 5 leaves 2 and 3 leaves
    // 0. Day -1 cannot match by remainder and is a case of its own, in which the character
    // appears.
    const struct {
        int day;
        int made;
    } cases[] = {{-1, 1}, {4, 1}, {1, 1}, {5, 0}, {3, 0}};
    int x = 0;
    for (const auto& c : cases) {
        nAreaDayValue = c.day;
        TransUnitInfo r = Record(x += 2, 9, "GameServer\\npc\\day.npc");
        // Characters of earlier cases stay, so only the change in the count tells whether this one
        // was made.
        const int before = UnitsInUse();
        EXPECT_EQ(CreateAreaNpc(area, &r), c.made) << c.day;
        EXPECT_EQ(UnitsInUse(), before + c.made) << c.day;
    }
}

} // namespace
