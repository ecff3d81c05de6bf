// Boss waves at their fixed points, the monsters of the night rule, the summoned event monsters, a
// linked server's requests and the marks of event monsters, on a running test server.
#include "event_fixture.h"

#include "base/random_range.h"
#include "gamedata/motion_states.h"
#include "net/message_codes.h"
#include "server/players/server_messages.h"
#include "server/rules/server_rules.h"
#include "world/monster_rules.h"

#include <cstdlib>
#include <ctime>

namespace event_spawns_test {

using namespace event_test;

// The suite adds nothing to EventWorldTest; it only gives these tests a name of their own to run
// and report under.
class EventSpawnsTest : public EventWorldTest {};

// The local time of today at the hour and minute, on a driven clock.
void DriveLocalClock(int hour, int minute) {
    // Only the time of day is replaced: the date stays today's, so the tests of an hour hold on
    // whatever day they run.
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    // A value of -1 lets mktime work out whether summer time holds at that moment. The flag taken
    // from the present time could be wrong for the new hour and move the result by an hour.
    t.tm_isdst = -1;
    plat::ClockSetMs(0);
    plat::ClockSetEpoch(std::mktime(&t));
}

TEST_F(EventSpawnsTest, TheHourBossHasItsPointOnlyInItsHour) {
    testing_support::ScopedManualClock clock;
    ServerArea* area = FieldArea(46, 0, 0);
    smUNITINFO* boss = Row("Hour Boss", 0x2307);
    struct Case {
        int hour, minute;
        int answer;
    };
    // The cases stand on both sides of each edge: 20:59 has no point, 21:00 and 21:59 have it,
    // 22:00 has none again. The hour takes in its first minute and ends before the next hour
    // begins.
    for (const Case& c : {Case{20, 59, 0}, Case{21, 0, 1}, Case{21, 59, 1}, Case{22, 0, 0}}) {
        // The trace reads like a clock: 21 * 100 + 59 shows as 2159.
        SCOPED_TRACE(c.hour * 100 + c.minute);
        DriveLocalClock(c.hour, c.minute);
        // A new zeroed point for each case, so that a flag or place written for an earlier hour
        // cannot answer for a later one.
        FixedSpawnPosition point{};
        EXPECT_EQ(GetBossSpawnPoint(area, boss, &point), c.answer);
        EXPECT_EQ(point.set, c.answer);
        if (c.answer) {
            EXPECT_EQ(point.x, -11999);
            EXPECT_EQ(point.z, -55559);
        }
    }
}

// Every boss of a fixed point, in its field; the hour boss asked in its hour.
TEST_F(EventSpawnsTest, EachFixedPointBossGetsItsPointInItsField) {
    testing_support::ScopedManualClock clock;
    // The table below holds 0x2307, which has its point only from 21:00 to 21:59. Half past nine
    // lets it pass through the same loop as the bosses that do not depend on the hour.
    DriveLocalClock(21, 30);
    struct Case {
        int code, field, x, z;
    };
    // Each row is the boss code, its field, then x and z in whole map units. The boss 0x2357 is
    // left to the next test, because a roll decides between its two places.
    const Case cases[] = {
        {0x1680, 31, 34042, 36709},   {0x1830, 36, 33023, 52608},  {0x18B0, 38, -12057, 13225},
        {0x1310, 42, -872, -45168},   {0x21D0, 43, 3443, -43199},  {0x2260, 44, 27786, -38644},
        {0x2307, 46, -11999, -55559}, {0x2347, 48, 12736, -54227}, {0x234F, 21, 2249, 76096},
    };
    // Field 1 appears in no row of the table, so it serves as the wrong field for every boss
    // there.
    ServerArea* elsewhere = FieldArea(1, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ServerArea* area = FieldArea(c.field, 0, 0);
        smUNITINFO* boss = Row("Point Boss", c.code);
        FixedSpawnPosition point{};
        ASSERT_EQ(GetBossSpawnPoint(area, boss, &point), 1);
        EXPECT_EQ(point.set, 1);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.z, c.z);
        // In another field the boss has no point.
        FixedSpawnPosition none{};
        EXPECT_EQ(GetBossSpawnPoint(elsewhere, boss, &none), 0);
        EXPECT_EQ(none.set, 0);
    }
}

TEST_F(EventSpawnsTest, BossPointsBelongToTheirBossAndField) {
    ServerArea* f42 = FieldArea(42, 0, 0);
    ServerArea* f49 = FieldArea(49, 0, 0);
    smUNITINFO* fury = Row("Fury", 0x1310);
    smUNITINFO* twoPoints = Row("Two Points", 0x2357);
    FixedSpawnPosition point{};
    ASSERT_EQ(GetBossSpawnPoint(f42, fury, &point), 1);
    EXPECT_EQ(point.x, -872);
    EXPECT_EQ(point.z, -45168);
    // The same boss in another field, and another boss in its field, have none.
    FixedSpawnPosition none{};
    EXPECT_EQ(GetBossSpawnPoint(f49, fury, &none), 0);
    EXPECT_EQ(GetBossSpawnPoint(f42, twoPoints, &none), 0);
    EXPECT_EQ(none.set, 0);
    // The two-point boss takes either point.
    bool seen[2] = {};
    // Twenty seeds are tried so that rolls of both halves turn up; the check after the loop fails
    // if one of the two points was never chosen.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // The roll is foretold: seed, draw the same RandomRange(1, 100) that the spawn code draws,
        // then compare. A roll of 51 must give -26272, 7584 and a roll of 50 must give -19644,
        // 7413. This holds only while that roll is the first number GetBossSpawnPoint takes from
        // the generator.
        win_srand(seed);
        const bool high = RandomRange(1, 100) > 50; // the first point for a roll above 50
        // The draw above used up the first number of the sequence. Seeding again makes
        // GetBossSpawnPoint see that same number and not the second.
        win_srand(seed);
        ASSERT_EQ(GetBossSpawnPoint(f49, twoPoints, &point), 1);
        if (point.x == -26272 && point.z == 7584) {
            seen[0] = true;
            EXPECT_TRUE(high) << seed;
        } else if (point.x == -19644 && point.z == 7413) {
            seen[1] = true;
            EXPECT_FALSE(high) << seed;
        } else {
            ADD_FAILURE() << point.x << ", " << point.z;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(EventSpawnsTest, ABossWaveComesAtTheBossPointWithItsEscorts) {
    // Ground at the boss's point, where the escorts find their places; the spawn point elsewhere.
    ServerArea* area = FieldArea(42, -872, -45168, 128);
    // The spawn point at 100, 100 lies far from the boss's own point at -872, -45168, so the
    // position checks below can tell which of the two the wave used.
    area->spawnPoints[0] = {1, 100, 100};
    sSPAWN_BOSS request{};
    request.boss = Row("Fury", 0x1310);
    request.minion = Row("Fury Guard", 0x1311);
    request.minionCount = 3;
    // Like the regular spawn, a wave comes only while players are near a point of the area.
    area->playersNear[0] = 0;
    // The answer -3 also stands for a wave that finds no free unit, as a later test shows, so the
    // caller cannot tell the two apart by the number alone.
    EXPECT_EQ(SpawnBossWave(area, &request), -3);
    EXPECT_TRUE(Monsters(area).empty());
    // RulesFixedSpawn is global and has to be clear even after a wave that failed; a point left
    // set there could be taken up by a spawn that has nothing to do with this boss.
    EXPECT_EQ(RulesFixedSpawn.set, 0);
    area->playersNear[0] = 1;
    // The same request is used again after its failure, so a refused wave must not use it up or
    // change what it asks for.
    ASSERT_EQ(SpawnBossWave(area, &request), 0);
    EXPECT_EQ(request.boss->spawnFlag, 1) << "the row keeps that the wave found its fixed point";
    const std::vector<smUNIT*> made = Monsters(area);
    // One boss and three escorts. The boss is made first and so stands first in the area's list,
    // which the checks below rely on.
    ASSERT_EQ(made.size(), 4u);
    smUNIT* boss = made[0];
    EXPECT_EQ(boss->smCharInfo.monsterCode, 0x1310);
    // Unit positions count 256 steps to a map unit, while the table of points holds whole units:
    // -872 becomes -223232.
    EXPECT_EQ(boss->pX, -872 * 256);
    EXPECT_EQ(boss->pZ, -45168 * 256);
    // The boss wanders around its own fixed point, not around the area's spawn point.
    EXPECT_EQ(boss->wanderX, boss->pX);
    EXPECT_EQ(boss->wanderZ, boss->pZ);
    ASSERT_NE(boss->siegeScores, nullptr);
    const auto* scores = static_cast<const SiegeScoreEntry*>(boss->siegeScores);
    // The three fields are joined with a bitwise or, which gives 0 only when each of them is 0. A
    // new boss must start with an empty score table, or hits from an earlier fight would count in
    // this one.
    for (int i = 0; i < BOSS_SCORE_ENTRIES; ++i)
        EXPECT_EQ(scores[i].clanCode | scores[i].damage | scores[i].value, 0) << i;
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(made[i]->smCharInfo.monsterCode, 0x1311);
    // The fixed point serves this wave only.
    EXPECT_EQ(RulesFixedSpawn.set, 0);
    // spawnAnywhere belongs to the area and outlives the wave, so the wave has to leave it at 0
    // for the regular spawns that follow.
    EXPECT_EQ(area->spawnAnywhere, 0);

    // A boss with no fixed point in the field comes at a spawn point, and its row says so.
    request.boss = Row("Wanderer", 0x7777);
    // The flag is set to 1 beforehand, so the 0 expected below proves that the wave writes the
    // flag in both cases and does not merely leave it alone.
    request.boss->spawnFlag = 1;
    // minionCount is still 3 from the first request; a null escort row has to be accepted whatever
    // the count says.
    request.minion = nullptr;
    ASSERT_EQ(SpawnBossWave(area, &request), 0);
    EXPECT_EQ(request.boss->spawnFlag, 0);
    EXPECT_EQ(area->nextSpawnIndex, 0) << "the regular spawn starts again at the point the wave took";
}

TEST_F(EventSpawnsTest, ABossEntryOfTheSpawnSettingsFileComesWithItsEscorts) {
    ServerArea* area = FieldArea(43, 3443, -43199, 128);
    // The rows must exist before the file is loaded and carry exactly the names quoted in it,
    // since the loader is handed MonsterRows to find the boss and the escort in.
    Row("Shy Devil", 0x21D0);
    Row("Shy Imp", 0x21D1);
    // The file is written under a lower case path with forward slashes and loaded below with
    // capitals and backslashes, so the load also depends on the path being matched without regard
    // to either.
    game.dir().write("gameserver/field/boss.ase.spm",
                     "*MAX_ACTOR_POS\t10\r\n*BOSS_ACTOR \"Shy Devil\" \"Shy Imp\" 2 3 15\r\n");
    // The file was written just now. Paths remembered from before that could still say it is
    // missing, so they are dropped between the writing and the loading.
    plat::ForgetPathCache();
    sSPAWN_SET set{};
    ASSERT_EQ(LoadMonsterSpawnFile("GameServer\\Field\\boss.ase.spm", &set, MonsterRows, nMonsterRows), 1);
    ASSERT_EQ(set.bossCount, 1);
    // The entry goes to SpawnBossWave just as the loader filled it. The 2 after the names is the
    // number of escorts, which makes three units with the boss.
    ASSERT_EQ(SpawnBossWave(area, &set.bosses[0]), 0);
    const std::vector<smUNIT*> made = Monsters(area);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_STREQ(made[0]->smCharInfo.szName, "Shy Devil");
    EXPECT_EQ(made[0]->pX, 3443 * 256);
    EXPECT_EQ(made[0]->pZ, -43199 * 256);
    EXPECT_STREQ(made[1]->smCharInfo.szName, "Shy Imp");
    EXPECT_STREQ(made[2]->smCharInfo.szName, "Shy Imp");
}

TEST_F(EventSpawnsTest, ABossWaveThatCannotComeSaysWhy) {
    ServerArea* area = FieldArea(31, 0, 0);
    sSPAWN_BOSS request{};
    request.boss = Row("Knight", 0x1680);
    // A null area, a null request and a request without a boss row share the answer -1, and all
    // three are turned down before anything is made.
    EXPECT_EQ(SpawnBossWave(nullptr, &request), -1);
    EXPECT_EQ(SpawnBossWave(area, nullptr), -1);
    sSPAWN_BOSS empty{};
    EXPECT_EQ(SpawnBossWave(area, &empty), -1);
    // An area without a spawn point.
    area->spawnPoints[0] = {};
    EXPECT_EQ(SpawnBossWave(area, &request), -99);
    EXPECT_EQ(RulesFixedSpawn.set, 0);
    // No free unit to make it with.
    area->spawnPoints[0] = {1, 0, 0};
    std::vector<smUNIT*> taken;
    while (smUNIT* u = FindFreeServerUnit()) {
        // Marking the unit as used is what moves the loop on: FindFreeServerUnit would otherwise
        // offer the same unit again and the loop would never end.
        u->inUse = 1;
        taken.push_back(u);
    }
    EXPECT_EQ(SpawnBossWave(area, &request), -3);
    EXPECT_EQ(RulesFixedSpawn.set, 0);
    // The units are given back by hand, since nothing else in this test undoes the marks. They go
    // back before the area is read, so the last check sees only what the failed wave may have
    // left.
    for (smUNIT* u : taken)
        u->inUse = 0;
    EXPECT_TRUE(Monsters(area).empty());
}

TEST_F(EventSpawnsTest, TheBigBossWaitsForItsCoolDownAndStunsItsArea) {
    ServerArea* area = FieldArea(27, 0, 0);
    area->spawnAnywhere = 1;
    smUNIT* bystander = CreateMonsterGroup(area, Row("Bystander", 0x1000), 1);
    ASSERT_NE(bystander, nullptr);
    sSPAWN_BOSS request{};
    request.boss = Row("Big Boss", BIG_BOSS_CODE);
    // The cool-down ends 1000 ticks from now, so the wave is refused with -2. The refusal must
    // come before the stun: the bystander's steps are checked to be still 0.
    BossCoolDownTime = dwServerTick + 1000;
    EXPECT_EQ(SpawnBossWave(area, &request), -2);
    EXPECT_EQ(bystander->serverStunSteps, 0);
    // A time equal to the present tick is enough; the wait is over when the tick reaches it, not
    // one tick later.
    BossCoolDownTime = dwServerTick;
    ASSERT_EQ(SpawnBossWave(area, &request), 0);
    EXPECT_EQ(BossWaveField, 27);
    EXPECT_EQ(bystander->serverStunSteps, 128);
    // The bystander was made first and the request names no escorts, so the boss is the last unit
    // in the list.
    smUNIT* boss = Monsters(area).back();
    EXPECT_EQ(boss->smCharInfo.monsterCode, BIG_BOSS_CODE);
    // The expected place is 50172, 13193 in whole units. The area's own spawn points play no part
    // in it.
    EXPECT_EQ(boss->pX, 50172 * 256);
    EXPECT_EQ(boss->pZ, 13193 * 256);
}

TEST_F(EventSpawnsTest, NightRuleMonstersComeAtNightAndLeaveByDay) {
    constexpr int kField = 3;
    ServerArea* area = FieldArea(kField, 0, 0);
    Row("Night Walker", 0x1060, SPAWN_RULE_NIGHT, kField);
    // The second row shares the field but has another rule. It shows that the night spawn picks
    // rows by their rule and not by the field alone.
    Row("Day Walker", 0x1070, 7, kField);
    TransUnitInfo& record = area->npcRecords[0];
    // The record is one of the area's own, so it is cleared whole before the few fields that
    // matter here are filled in.
    std::memset(&record, 0, sizeof record);
    record.head.code = 1;
    record.smCharInfo.monsterCode = 4576;
    record.x = 256;
    record.z = 256;
    // The second argument is 1 for night and 0 for day. Night makes one unit, since just one row
    // of this field has the night rule.
    ASSERT_EQ(RunRuleNightSpawns(area, 1), 1);
    std::vector<smUNIT*> made = Monsters(area);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(made[0]->smCharInfo.szName, "Night Walker");
    EXPECT_EQ(made[0]->monsterInfo.spawnRule, SPAWN_RULE_NIGHT);
    // The count is taken just before the day begins, so the check measures only what the change to
    // day takes away.
    const int live = area->liveMonsters;
    ASSERT_EQ(RunRuleNightSpawns(area, 0), 1);
    EXPECT_TRUE(Monsters(area).empty());
    EXPECT_EQ(area->liveMonsters, live - 1);
    // The day's character came back.
    int npcs = 0;
    // The returned character is not in the list that Monsters gives, which was found empty above,
    // so the whole unit table is searched for its code.
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (ServerUnits[i].inUse && ServerUnits[i].smCharInfo.monsterCode == 4576) ++npcs;
    EXPECT_EQ(npcs, 1);
}

TEST_F(EventSpawnsTest, ANightRuleUnitIsMadeAgainOnlyWhileItsRespawnIsOn) {
    constexpr int kField = 3;
    ServerArea* area = FieldArea(kField, 0, 0);
    Row("Night Walker", 0x1060, SPAWN_RULE_NIGHT, kField);
    Row("Other Walker", 0x1061, SPAWN_RULE_NIGHT, kField);
    SpawnRuleMonsters(SPAWN_RULE_NIGHT);
    ASSERT_EQ(Monsters(area).size(), 2u);
    // The unit is not really killed here; it stays in the list. That is why a successful respawn
    // below raises the count from 2 to 3.
    smUNIT* dead = Monsters(area)[1];
    bNightRuleRespawn = 0;
    EXPECT_EQ(RespawnRuleMonster(area, dead), 0);
    EXPECT_EQ(Monsters(area).size(), 2u);
    bNightRuleRespawn = 1;
    EXPECT_EQ(RespawnRuleMonster(area, dead), 1);
    const std::vector<smUNIT*> made = Monsters(area);
    ASSERT_EQ(made.size(), 3u);
    // The second row's unit was passed in and the second row's name came back. The new unit
    // follows the row of the dead one, not simply the first row with the night rule.
    EXPECT_STREQ(made[2]->smCharInfo.szName, "Other Walker");
    // A unit of no rule is not made again.
    smUNIT plain{};
    EXPECT_EQ(RespawnRuleMonster(area, &plain), 0);
    // Other rules go on whatever the switch.
    bNightRuleRespawn = 0;
    // The rule is changed on the unit itself, and the answer changes with it while the switch
    // stays off. The decision reads the rule from the unit's own monsterInfo.
    dead->monsterInfo.spawnRule = 7;
    EXPECT_EQ(RespawnRuleMonster(area, dead), 1);
}

TEST_F(EventSpawnsTest, ASummonedGroupStandsAroundThePlaceAndIsAnnounced) {
    ServerArea* area = FieldArea(5, 0, 0, 128);
    (void)area;
    // The group is found by name, so a monster row with the name of the table's first entry has to
    // exist before the summon.
    Row(EventSummonTable[0].name, 0x2000);
    Client c;
    rsPLAYINFO* p = Player(&c, 31, 5, 0, 0);
    ASSERT_NE(p, nullptr);
    // The order is x, y, z, each in steps of 256 to a map unit: the place is 10, 12, -20.
    const SpawnPosition at{10 * 256, 12 * 256, -20 * 256};
    ASSERT_EQ(SummonNamedGroup(p, at, 0), 1);
    const std::vector<smUNIT*> made = Monsters(area);
    ASSERT_EQ(made.size(), static_cast<size_t>(EventSummonTable[0].count));
    for (const smUNIT* u : made) {
        // Each unit may stand up to 64 map units from the place on either axis, with the lower
        // edge included and the upper one not. For x = 10 that means from -54 up to but not
        // including 74. The height is taken over unchanged.
        EXPECT_GE(u->pX, at.x - 64 * 256);
        EXPECT_LT(u->pX, at.x + 64 * 256);
        EXPECT_GE(u->pZ, at.z - 64 * 256);
        EXPECT_LT(u->pZ, at.z + 64 * 256);
        EXPECT_EQ(u->pY, at.y);
        EXPECT_EQ(u->wanderRadius2, 0);
    }
    // One effect message goes out for each unit made. In the first of them the words at bytes 8
    // and 20 are the x and z of the first unit, so the messages follow the order of the list.
    const auto effects = Sent(c, MSG_EFFECT_AT);
    ASSERT_EQ(effects.size(), made.size());
    EXPECT_EQ(Word(effects[0], 8), made[0]->pX);
    EXPECT_EQ(Word(effects[0], 12), 256);
    EXPECT_EQ(Word(effects[0], 20), made[0]->pZ);
}

TEST_F(EventSpawnsTest, CastleEventMonstersComeOnlyNearTheCastlePoints) {
    ServerArea* area = FieldArea(CASTLE_EVENT_FIELD, 34560, -25785, 160);
    // Kind 4 takes its monster from the fifth table entry, while other kinds draw from the first
    // three. All four names need a row, or the lookup by name would find nothing to make.
    Row(CastleEventTable[4].secondName, 0x5300);
    for (int i = 0; i < 3; ++i)
        Row(CastleEventTable[i].secondName, 0x5310 + i);
    Client c;
    rsPLAYINFO* p = Player(&c, 32, CASTLE_EVENT_FIELD, 34560, -25785);
    ASSERT_NE(p, nullptr);
    // Far from every point: nothing.
    EXPECT_EQ(SpawnCastleEventMonsters(p, SpawnPosition{20000 * 256, 0, -20000 * 256}, 4), 1);
    EXPECT_TRUE(Monsters(area).empty());
    // Exactly 300 units west of the first point (every other point lies further): nothing; a unit
    // closer, its six.
    EXPECT_EQ(SpawnCastleEventMonsters(p, SpawnPosition{(34560 - 300) * 256, 0, -25785 * 256}, 4), 1);
    EXPECT_TRUE(Monsters(area).empty());
    EXPECT_EQ(SpawnCastleEventMonsters(p, SpawnPosition{(34560 - 299) * 256, 0, -25785 * 256}, 4), 1);
    EXPECT_EQ(Monsters(area).size(), 6u);
    // The area is emptied again so that the next case counts from zero; six units left standing
    // would hide whether the other field really made none.
    for (smUNIT* u : Monsters(area)) {
        u->ReleaseModels();
        RemoveAreaMonster(area, u);
    }
    // Another field: nothing.
    p->nField = 32;
    EXPECT_EQ(SpawnCastleEventMonsters(p, SpawnPosition{34560 * 256, 0, -25785 * 256}, 4), 1);
    EXPECT_TRUE(Monsters(area).empty());
    // Near the first point only (the next lie 467 units away): its six.
    p->nField = CASTLE_EVENT_FIELD;
    // The offset of 100 and 200 gives a distance of about 224 units, inside the limit of 300. The
    // place differs from the point on each axis, so the checks can tell which one the units were
    // given.
    const SpawnPosition near{(34560 + 100) * 256, 7 * 256, (-25785 + 200) * 256};
    EXPECT_EQ(SpawnCastleEventMonsters(p, near, 4), 1);
    const std::vector<smUNIT*> made = Monsters(area);
    ASSERT_EQ(made.size(), 6u);
    for (const smUNIT* u : made) {
        EXPECT_STREQ(u->smCharInfo.szName, CastleEventTable[4].secondName);
        // The units gather at the castle point and not at the place asked for; only their height
        // comes from the request.
        EXPECT_EQ(u->wanderX, 34560 * 256);
        EXPECT_EQ(u->wanderZ, -25785 * 256);
        EXPECT_EQ(u->wanderRadius2, 0x100000);
        EXPECT_EQ(u->pY, near.y);
        EXPECT_LE(std::abs(u->pX - 34560 * 256), 64 * 256);
    }
    // Other kinds draw one of the first three rows, ten of it.
    for (smUNIT* u : made) {
        u->ReleaseModels();
        RemoveAreaMonster(area, u);
    }
    EXPECT_EQ(SpawnCastleEventMonsters(p, near, 1), 1);
    // Which of the three rows is drawn is left to chance, so only the number is checked and not
    // the name.
    EXPECT_EQ(Monsters(area).size(), 10u);
}

TEST_F(EventSpawnsTest, ALinkedServersRequestFindsItsRowAndAsksTheHook) {
    FieldArea(8, 0, 0);
    Row("Linked", 0x3000, 12);
    // The hook captures nothing, so it can hand its findings back only through statics. Statics
    // outlive the test body, and calls is therefore set to 0 by hand for a repeated run.
    static LinkedSpawn asked;
    static int calls;
    calls = 0;
    LinkedSpawnHook = [](const LinkedSpawn& s) {
        asked = s;
        ++calls;
        return 1;
    };
    Client c;
    rsPLAYINFO* p = Player(&c, 33, 8, 0, 0);
    ASSERT_NE(p, nullptr);
    // In order: the group, the monster code, the value, the player's id, x, y, z, the area index,
    // the placement kind and the item code. The group has to match the 12 given to the row above.
    LinkedSpawnRequest r{12, 0x3000, 55, 33, 1 * 256, 2 * 256, 3 * 256, 8, 2, 0};
    // Another group or code: not found.
    LinkedSpawnRequest other = r;
    other.group = 13;
    EXPECT_EQ(SpawnForLinkedServer(&other), 0);
    other = r;
    other.monsterCode = 0x3001;
    EXPECT_EQ(SpawnForLinkedServer(&other), 0);
    EXPECT_EQ(SpawnForLinkedServer(nullptr), 0);
    // A player the server does not know: done, nothing asked.
    other = r;
    other.playerId = 999;
    // The answer 1 means that the row was found, not that anything was made; only a missing row or
    // a null request gives 0.
    EXPECT_EQ(SpawnForLinkedServer(&other), 1);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(SpawnForLinkedServer(&r), 1);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(asked.row->monsterCode, 0x3000);
    EXPECT_EQ(asked.player, p);
    // The area handed to the hook comes from the index in the request, here 8.
    EXPECT_EQ(asked.area, &AreaTable[8]);
    EXPECT_EQ(asked.value, 55);
    EXPECT_EQ(asked.placementKind, 2);
    EXPECT_EQ(asked.z, 3 * 256);
    // The hook as the server has it makes nothing.
    LinkedSpawnHook = defaultHook;
    EXPECT_EQ(SpawnForLinkedServer(&r), 1);
    EXPECT_TRUE(Monsters(&AreaTable[8]).empty());
}

TEST_F(EventSpawnsTest, ALinkedServersItemRequestLaysTheItemInItsArea) {
    ServerArea* area = FieldArea(8, 0, 0);
    Row("Linked", 0x3000, 12);
    sDEF_ITEMINFO& def = ItemDefs[0];
    std::memset(&def, 0, sizeof def);
    def.item.code = 0x04010100;
    std::snprintf(def.item.name, sizeof def.item.name, "Red Tonic");
    // With the count at 1, the entry filled in above is the only item definition that can be
    // found.
    nItemDefs = 1;
    static int calls;
    calls = 0;
    LinkedSpawnHook = [](const LinkedSpawn&) {
        ++calls;
        return 1;
    };
    // The area is captured by pointer, so each call counts the slots as they are at that moment.
    const auto onGround = [area] {
        int n = 0;
        for (const GroundItemSlot& s : area->groundItems)
            n += s.inUse;
        return n;
    };
    // No player needed: the item lies where the request says.
    LinkedSpawnRequest r{12, 0x3000, 0, 999, 0, kGround * 256, 0, 8, LINKED_PLACEMENT_ITEM, 0x04010100};
    EXPECT_EQ(SpawnForLinkedServer(&r), 1);
    EXPECT_EQ(onGround(), 1);
    EXPECT_EQ(calls, 0);
    // An area index of no area lays nothing.
    r.areaIndex = 64;
    EXPECT_EQ(SpawnForLinkedServer(&r), 1);
    EXPECT_EQ(onGround(), 1);
    // A code not above 0x0400FFFF is no item to lay: the monster is prepared for its player.
    Client c;
    // This request takes the monster path, which needs its player. Without player 35 the hook
    // would not be called and calls would stay at 0.
    ASSERT_NE(Player(&c, 35, 8, 0, 0), nullptr);
    r = {12, 0x3000, 0, 35, 0, kGround * 256, 0, 8, LINKED_PLACEMENT_ITEM, 0x0400FFFF};
    EXPECT_EQ(SpawnForLinkedServer(&r), 1);
    EXPECT_EQ(onGround(), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(EventSpawnsTest, ReleasingARuleTakesItsUnitsOffTheirAreas) {
    constexpr int kField = 3;
    ServerArea* area = FieldArea(kField, 0, 0);
    // The order of the two rows matters: the calls below reach them as MonsterRows[0] and
    // MonsterRows[1].
    Row("Ruled", 0x1060, 9, kField);
    Row("Free", 0x1070);
    SpawnRuleMonsters(9); // only the night rule spawns this way
    EXPECT_TRUE(Monsters(area).empty());
    area->spawnAnywhere = 1;
    smUNIT* ruled = CreateMonsterGroup(area, &MonsterRows[0], 1);
    // The flag is set anew before each group, because a spawn may leave it at 0, as the boss wave
    // does.
    area->spawnAnywhere = 1;
    smUNIT* dying = CreateMonsterGroup(area, &MonsterRows[0], 1);
    area->spawnAnywhere = 1;
    smUNIT* unruled = CreateMonsterGroup(area, &MonsterRows[1], 1);
    area->spawnAnywhere = 1;
    smUNIT* unlisted = CreateMonsterGroup(area, &MonsterRows[0], 1);
    ASSERT_TRUE(ruled && dying && unruled && unlisted);
    // Counted in its area but not in its list, as a monster made while the list was full.
    RemoveAreaMonster(area, unlisted);
    // A unit with no life left still carries its rule, so the release has to take it as well and
    // not only the living ones.
    dying->smCharInfo.life = 0;
    // The count is read after the unlisted unit has left the list, so the drop of 3 below is the
    // work of ReleaseRuleMonsters alone: the ruled, the dying and the unlisted unit.
    const int live = area->liveMonsters;
    EXPECT_EQ(ReleaseRuleMonsters(9), 3);
    const std::vector<smUNIT*> left = Monsters(area);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], unruled);
    EXPECT_EQ(area->liveMonsters, live - 3) << "the unlisted one counted too";
    EXPECT_EQ(dying->inUse, 0);
}

TEST_F(EventSpawnsTest, AMarkedEventMonsterIsToldToThePlayerThroughTheAreaLink) {
    FieldArea(5, 0, 0);
    Client c;
    rsPLAYINFO* p = Player(&c, 34, 5, 0, 0);
    ASSERT_NE(p, nullptr);
    smUNIT castle{}, plain{};
    std::snprintf(castle.smCharInfo.szName, sizeof castle.smCharInfo.szName, "%s", CastleEventTable[4].name);
    // Three different values, so that a mark with its coordinates in the wrong order cannot pass.
    castle.pX = 1;
    castle.pY = 2;
    castle.pZ = 3;
    std::snprintf(plain.smCharInfo.szName, sizeof plain.smCharInfo.szName, "Nobody");
    // Both calls answer 1, also for the unit that has no mark. What differs is the message: only
    // the castle monster causes one.
    EXPECT_EQ(SendMonsterMark(p, &plain), 1);
    EXPECT_EQ(SendMonsterMark(p, &castle), 1);
    const auto relays = Sent(c, MSG_RELAY_AREA);
    ASSERT_EQ(relays.size(), 1u);
    // The carried mark: z, x, y and the row's mark.
    const std::vector<BYTE>& m = relays[0];
    bool found = false;
    // The mark travels inside the relay message, so it is searched for in steps of four bytes from
    // byte 8, by its size word followed by its code word. The bound keeps the whole mark within
    // the message. From the place found, the coordinates begin 8 bytes on.
    for (size_t at = 8; at + MONSTER_MARK_SIZE <= m.size(); at += 4)
        if (Word(m, at) == MONSTER_MARK_SIZE && static_cast<uint32_t>(Word(m, at + 4)) == MSG_MONSTER_MARK) {
            EXPECT_EQ(Word(m, at + 8), 3);
            EXPECT_EQ(Word(m, at + 12), 1);
            EXPECT_EQ(Word(m, at + 16), 2);
            EXPECT_EQ(Word(m, at + 20), 101);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(EventSpawnsTest, AUnitResetAsAMonsterKeepsItsIdAndPlace) {
    ServerArea* area = FieldArea(5, 0, 0);
    area->spawnAnywhere = 1;
    smUNIT* u = CreateMonsterGroup(area, Row("Before", 0x1000), 1);
    ASSERT_NE(u, nullptr);
    // The serial and the place are noted before the reset, since the reset works on the same unit
    // and the old values could not be read afterwards.
    const int32_t serial = u->smCharInfo.serial;
    const int x = u->pX, z = u->pZ;
    // The life is lowered first, so that a reset that forgot to refill it would show.
    u->smCharInfo.life = 3;
    smUNITINFO* after = Row("After", 0x1100);
    // Life and maximum differ on purpose: the 80 expected below shows that the unit is filled to
    // the row's maximum and does not take over its present life of 50.
    after->life = 50;
    after->lifeMax = 80;
    sMONSTER_INFO extra{};
    extra.experience = 1234;
    ASSERT_EQ(ResetUnitAsMonster(u, after, &extra), 1);
    EXPECT_STREQ(u->smCharInfo.szName, "After");
    EXPECT_EQ(u->smCharInfo.serial, serial);
    EXPECT_EQ(u->pX, x);
    EXPECT_EQ(u->pZ, z);
    EXPECT_EQ(u->wanderX, x);
    EXPECT_EQ(u->wanderRadius2, 0x384000);
    EXPECT_EQ(u->smCharInfo.life, 80);
    EXPECT_EQ(u->monsterInfo.experience, 1234);
}

TEST_F(EventSpawnsTest, AUnitResetAsAMonsterRollsItsDropsButIsNotWeakened) {
    ServerArea* area = FieldArea(5, 0, 0);
    area->spawnAnywhere = 1;
    smUNIT* u = CreateMonsterGroup(area, Row("Before", 0x1000), 1);
    ASSERT_NE(u, nullptr);
    smUNITINFO* after = Row("After", 0x1100);
    after->attackMin = 40;
    after->attackMax = 60;
    after->defence = 100;
    // All three weakening switches are on, and the attack, defence and skill values must still
    // come through as the row and the extra data give them. The guards put the old switch values
    // back when the test ends.
    ScopedValue<int> weakA{bWeakenA, 1}, weakB{bWeakenB, 1}, weakC{bWeakenC, 1};
    struct Case {
        int rate, count;
        int low, high; // the rolled count lies in [low, high]
    };
    // At a rate of 100 a count of 4 gives between 1 and 4, so at least one potion is sure. A rate
    // of 0 or a count of 0 gives none.
    for (const Case& c : {Case{100, 4, 1, 4}, Case{0, 4, 0, 0}, Case{100, 0, 0, 0}}) {
        SCOPED_TRACE(c.rate * 100 + c.count);
        sMONSTER_INFO extra{};
        extra.skillAttack[0] = 20;
        extra.skillAttack[1] = 30;
        extra.potionRate = c.rate;
        extra.potionCount = c.count;
        // The same unit is reset in each round. The second and third cases expect 0, so a count
        // left over from the round before would be caught.
        ASSERT_EQ(ResetUnitAsMonster(u, after, &extra), 1);
        EXPECT_GE(u->monsterInfo.potionCount, c.low);
        EXPECT_LE(u->monsterInfo.potionCount, c.high);
        EXPECT_EQ(u->smCharInfo.attackMin, 40);
        EXPECT_EQ(u->smCharInfo.attackMax, 60);
        EXPECT_EQ(u->smCharInfo.defence, 100);
        EXPECT_EQ(u->monsterInfo.skillAttack[0], 20);
        EXPECT_EQ(u->monsterInfo.skillAttack[1], 30);
    }
}

TEST_F(EventSpawnsTest, OnlyAFileDirectlyInTheMonsterModelFolderCounts) {
    // The deeper file really exists on the disk, so its answer of 0 below is due to the folder it
    // lies in and not to a missing file.
    game.dir().write("char/tmABCD/model.ini", "x");
    game.dir().write("char/tmABCD/deeper/model.ini", "x");
    plat::ForgetPathCache();
    struct Case {
        const char* path;
        int answer;
    };
    // The second case differs from the first only in its letter case and must count too. A path in
    // the right folder whose file does not exist does not count.
    for (const Case& c : {Case{"char\\tmABCD\\model.ini", 1}, Case{"CHAR\\TMabcd\\model.ini", 1},
                          Case{"char\\tmABCD\\missing.ini", 0}, Case{"char\\tmABCD\\deeper\\model.ini", 0},
                          Case{"model.ini", 0}, Case{"char\\tmABCDE\\model.ini", 0}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsInMonsterModelFolder(c.path), c.answer);
    }
    EXPECT_EQ(IsInMonsterModelFolder(nullptr), 0);
}

} // namespace event_spawns_test
