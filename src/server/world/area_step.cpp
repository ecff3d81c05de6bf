// The area step: what each area does once per world step, above all the spawning of monster groups
// at the spawn points players stand near, and the turn between day and night.
#include "server/world/server_world.h"

#include "base/random_range.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "protocol/world_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/rules/server_rules.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"

#include <cstdlib>
#include <cstring>

// While this is nonzero, Spawn passes the drawn row through ReplaceOnHourlyEvent; RunClockEvents
// sets it back to 0 on every call.
int bHourlyEvent = 0;
// A chance of 0 or less turns its spawn off. The general one is out of 1000; chance[k] is out of
// the range of FixedSpawns[k].
SpecialSpawnSettings SpecialSpawnChances = {};

namespace {

// The masks are a power of two less one, so a bitwise and with the step counter gives its place in
// a cycle: 15 comes round every 16 steps, 511 every 512.
constexpr int NOTICE_PERIOD_MASK = 15;
constexpr int SLOW_PHASE_MASK = 511;
// The two slow jobs sit at different places of the 512-step cycle, so that they never fall on the
// same step of an area.
constexpr int COUNT_PLAYERS_PHASE = 128;
constexpr int GROUND_VIEW_PHASE = 192;
constexpr int CASTLE_FIELD = 33;
constexpr int RULE_NIGHT_FIELD = 3;
constexpr int NIGHT_IDLE_LIFE = 256;

// The hourly event turns some of one monster into another while the area holds few of them.
constexpr int32_t HOURLY_FROM_CODE = 4224, HOURLY_TO_CODE = 4400;
constexpr int HOURLY_PERCENT = 30;
constexpr int HOURLY_LIMIT = 40;

// Spawn points count players within this horizontal distance (map units).
constexpr int64_t SPAWN_NEAR_RANGE2 = 0x11FFFF;
constexpr int SPAWN_NEAR_AXIS = 4095;
constexpr int ADMIN_SPAWN_LIST_MAX = 16;
constexpr int ADMIN_LIST_KIND = 1;

// The fixed monsters of the special spawns: code, level (0 any), and a further test.
constexpr int32_t SPECIAL_FOREST_CODE = 4112;
enum SpecialTest { ANY, LEVEL_60, RANK_300, SIZED_LEVEL_10 };
struct FixedSpawn {
    int32_t code;
    SpecialTest test;
    int range; // the chance is out of this
};
// The order matters: entry k is paired with SpecialSpawnChances.chance[k], and NTH_ROW_CHANCE
// points at the entry of code 6656 by its index.
constexpr FixedSpawn FixedSpawns[SPECIAL_SPAWN_CHANCES] = {
    {8208, LEVEL_60, 1000}, {8624, LEVEL_60, 1000}, {8640, LEVEL_60, 1000}, {6656, ANY, 1000},
    {8210, ANY, 1000},      {5008, RANK_300, 1000}, {4112, LEVEL_60, 1000}, {4608, SIZED_LEVEL_10, 1000},
    {20784, ANY, 10000},    {8560, ANY, 1000}};
constexpr int NTH_ROW_CHANCE = 3; // the fourth chance takes the k-th of its rows
constexpr int NTH_ROW_DRAW = 4;

bool Passes(const smUNITINFO& row, const FixedSpawn& spawn) {
    if (row.monsterCode != spawn.code) return false;
    switch (spawn.test) {
    case LEVEL_60:
        return row.level == 60;
    case RANK_300:
        return row.displayMode == 300;
    case SIZED_LEVEL_10:
        return row.level >= 10 && row.sizeScale != 0;
    default:
        return true;
    }
}

// Counts matches from zero and keeps the last one seen, so too large an nth gives the last match
// instead of nothing: with two matching rows, nth 3 returns the second. Null only when no row
// passes.
const smUNITINFO* FixedRow(const FixedSpawn& spawn, int nth) {
    const smUNITINFO* found = nullptr;
    for (int i = 0; i < nMonsterRows; ++i) {
        if (!Passes(MonsterRows[i], spawn)) continue;
        found = &MonsterRows[i];
        if (nth-- <= 0) break;
    }
    return found;
}

// MonsterInfos runs parallel to MonsterRows, so a row is looked up by its address first. A row
// held outside that table goes through its monsterInfo value instead. Callers test the result for
// null.
const sMONSTER_INFO* RowInfoOf(const smUNITINFO* row) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (&MonsterRows[i] == row) return &MonsterInfos[i];
    return GetMonsterInfo(row->monsterInfo);
}

// Without a field the result is -1, which matches none of the field numbers AreaMain and
// ChangeDayOrNight test for.
int FieldNumberOf(const ServerArea* area) {
    return area->field ? area->field->FieldNumber : -1;
}

bool NightOnly(const ServerArea* area) {
    return area->field && area->field->NightSpawnOnly;
}

// Life, attack and skill attack lowered for a time come back when that time has passed.
void RestoreTimedChanges() {
    // This walks the whole unit table, not one area's units, so the steps of several areas repeat
    // it. Zeroing the end tick makes sure that a change is undone once only.
    if (!ServerUnits) return;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse || u.smCharInfo.kind != UNIT_KIND_MONSTER) continue;
        smUNITINFO& c = u.smCharInfo;
        if (u.timedChangeEnd > 0 && TickBefore(u.timedChangeEnd, dwServerTick)) {
            const int32_t* s = u.timedChangeSaved;
            // The first kind of change saved differences, which are added back, so whatever else
            // happened to the values meanwhile is kept.
            c.life = static_cast<int16_t>(c.life + s[0]);
            c.lifeMax = static_cast<int16_t>(c.lifeMax + s[0]);
            c.attackMin += s[1];
            c.attackMax += s[2];
            u.monsterInfo.skillAttack[0] = static_cast<int16_t>(u.monsterInfo.skillAttack[0] + s[3]);
            u.monsterInfo.skillAttack[1] = static_cast<int16_t>(u.monsterInfo.skillAttack[1] + s[4]);
            std::memset(u.timedChangeSaved, 0, sizeof u.timedChangeSaved);
            u.timedChangeEnd = 0;
        }
        if (u.timedChange2End > 0 && TickBefore(u.timedChange2End, dwServerTick)) {
            // The second kind saved whole values, so they are assigned, not added.
            c.attackMin = u.timedChange2Saved[0];
            c.attackMax = u.timedChange2Saved[1];
            u.timedChange2Saved[0] = u.timedChange2Saved[1] = 0;
            u.timedChange2End = 0;
        }
    }
}

// The actor whose weight range holds a draw below the total weight.
const smUNITINFO* DrawActor(const sSPAWN_SET& set) {
    // The total weight must be above zero, or the remainder divides by zero; Spawn checks this
    // before calling.
    const int c = win_rand() % set.totalWeight;
    const int count = set.actorCount < SPAWN_ACTORS_MAX ? set.actorCount : SPAWN_ACTORS_MAX;
    // cumulativeWeight is where an actor's range starts, so the actor before the first one
    // starting above the draw is taken. Starts 0, 10, 40 with total 100: a draw of 25 stops at 40
    // and takes the second actor; a draw of 70 stops nowhere and keeps the last.
    int chosen = count - 1;
    for (int i = 0; i < count; ++i)
        if (set.actors[i].cumulativeWeight > c) {
            chosen = i > 0 ? i - 1 : 0;
            break;
        }
    return set.actors[chosen].unitInfo;
}

// Each chance that hits replaces the row chosen so far, so the last hit with a row wins. A hit
// also cuts the group to a single monster, even when no matching row was found and the old row
// stays.
const smUNITINFO* SpecialSpawn(const ServerArea* area, const smUNITINFO* row, int* group) {
    const SpecialSpawnSettings& s = SpecialSpawnChances;
    if (s.special > 0 && win_rand() % 1000 < s.special && nSpecialSpawnRows > 0) {
        const smUNITINFO* special = nullptr;
        if (area->field && area->field->FieldType == FIELD_TYPE_FOREST) {
            // A forest field accepts only the row of SPECIAL_FOREST_CODE from the list; other
            // fields draw evenly among the rows.
            for (int i = 0; i < nSpecialSpawnRows && i < SPECIAL_SPAWN_ROWS_MAX && !special; ++i)
                if (SpecialSpawnRows[i] && SpecialSpawnRows[i]->monsterCode == SPECIAL_FOREST_CODE)
                    special = SpecialSpawnRows[i];
        } else {
            const int count =
                nSpecialSpawnRows < SPECIAL_SPAWN_ROWS_MAX ? nSpecialSpawnRows : SPECIAL_SPAWN_ROWS_MAX;
            special = SpecialSpawnRows[win_rand() % count];
        }
        if (special) row = special;
        *group = 1;
    }
    for (int k = 0; k < SPECIAL_SPAWN_CHANCES; ++k) {
        if (s.chance[k] <= 0) continue;
        const int nth = k == NTH_ROW_CHANCE ? win_rand() % NTH_ROW_DRAW : 0;
        // With a chance of 5 and a range of 1000, draws 0 to 4 pass: one half of a percent.
        if (win_rand() % FixedSpawns[k].range >= s.chance[k]) continue;
        if (const smUNITINFO* fixed = FixedRow(FixedSpawns[k], nth)) row = fixed;
        *group = 1;
    }
    return row;
}

void Spawn(ServerArea* area) {
    const sSPAWN_SET& set = area->spawnSet;
    // A spawn is tried only on steps where the masked counter is zero: a delayMask of 63 gives one
    // try in 64 steps, a mask of 0 one on every step. Areas that spawn by night only stay out by
    // day.
    if (nMonsterRows <= 0 || area->liveMonsters >= set.maxLive || (area->stepCounter & set.delayMask) != 0 ||
        (NightOnly(area) && !bNight) || set.actorCount <= 0)
        return;
    // Actors that all weigh nothing leave nothing to draw from.
    if (set.totalWeight <= 0) return;
    const smUNITINFO* row = DrawActor(set);
    if (!row) return;
    if (bHourlyEvent) row = ReplaceOnHourlyEvent(row, area);
    int group = 1;
    if (const sMONSTER_INFO* info = RowInfoOf(row)) {
        // The group size is read after the hourly replacement, so it belongs to the monster that
        // will really come. A size below 1 becomes 1.
        group = RandomRange(info->group[0], info->group[1]);
        if (group < 1) group = 1;
    }
    // Until bossOverrideEnd the area's own boss row may take the place of the drawn one, with a
    // chance out of 1000. SpecialSpawn runs later and can still replace it.
    if (TickBefore(dwServerTick, area->bossOverrideEnd) && area->bossOverrideChance > 0 &&
        area->bossOverrideRow && win_rand() % 1000 < area->bossOverrideChance) {
        row = area->bossOverrideRow;
        group = 1;
    }
    row = SpecialSpawn(area, row, &group);
    // The live count was compared with maxLive before the group size was known, and the group is
    // not trimmed to the room left here.
    CreateMonsterGroup(area, row, group);
}

void ExpireGroundItems(ServerArea* area) {
    for (GroundItemSlot& s : area->groundItems)
        if (s.inUse && TickBefore(s.expiryTime, dwServerTick)) s.inUse = 0;
}

// At nightfall the field's non-player characters turn into night monsters.
void TurnNpcsIntoMonsters(ServerArea* area) {
    if (!pNightMonster || !ServerUnits) return;
    const sMONSTER_INFO* info = RowInfoOf(pNightMonster);
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        // Only characters of this area with a placementKind of zero are turned; the others stay as
        // they are through the night.
        if (!u.inUse || u.serverArea != area || u.smCharInfo.kind != UNIT_KIND_NPC || u.placementKind)
            continue;
        // The copy below overwrites the whole character record, so the serial is saved and put
        // back to let the unit keep its identity.
        const int32_t serial = u.smCharInfo.serial;
        u.ReleaseModels();
        std::memcpy(&u.smCharInfo, pNightMonster, sizeof u.smCharInfo);
        u.smCharInfo.serial = serial;
        if (info)
            std::memcpy(&u.monsterInfo, info, sizeof u.monsterInfo);
        else
            std::memset(&u.monsterInfo, 0, sizeof u.monsterInfo);
        // The name may fill modelFile without a closing zero, so it is copied into a buffer one
        // byte longer and terminated there.
        char model[sizeof u.smCharInfo.modelFile + 1];
        std::memcpy(model, u.smCharInfo.modelFile, sizeof u.smCharInfo.modelFile);
        model[sizeof u.smCharInfo.modelFile] = '\0';
        u.LoadModelAsync(model);
        // The unit came from no spawn point, hence -1. It is counted as a live monster, so it
        // takes up room under the maxLive limit in Spawn.
        u.spawnPoint = -1;
        ++area->liveMonsters;
        AddAreaMonster(area, &u);
        u.idleLife = NIGHT_IDLE_LIFE;
        u.SetMotion(MOTION_STATE_STAND);
    }
}

// At daybreak the night's monsters die and the day's characters come back.
void EndNight(ServerArea* area) {
    // This kills every monster listed for the area, those from spawn points as well as the turned
    // characters.
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (smUNIT* u = area->monsters[i]) {
            u->smCharInfo.life = 0;
            u->SetMotion(MOTION_STATE_DIE);
        }
    nAreaDayValue = win_rand();
    // The characters were turned in place, so they have to be made anew from their records. A
    // record with a zero code is empty.
    for (TransUnitInfo& record : area->npcRecords)
        if (record.head.code) CreateAreaNpc(area, &record);
}

void ChangeDayOrNight(ServerArea* area) {
    // nightFlag holds the state this area last handled, so the work below runs once for each
    // change and not on every step.
    if (bNight == area->nightFlag) return;
    if (NightOnly(area)) {
        if (bNight)
            TurnNpcsIntoMonsters(area);
        else
            EndNight(area);
    }
    if (FieldNumberOf(area) == RULE_NIGHT_FIELD) RunRuleNightSpawns(area, bNight);
    area->nightFlag = bNight;
}

} // namespace

// The counter moves first because the periodic jobs test it. RestoreTimedChanges shares the spawn
// delay mask, so lowered values come back only on those steps, some time after their end tick.
int AreaMain(ServerArea* area) {
    if (!area) return 1;
    ++area->stepCounter;
    if ((area->stepCounter & area->spawnSet.delayMask) == 0) RestoreTimedChanges();
    if ((area->stepCounter & NOTICE_PERIOD_MASK) == 0) EndTimedEffects();
    Spawn(area);
    const int phase = area->stepCounter & SLOW_PHASE_MASK;
    if (phase == COUNT_PLAYERS_PHASE) CountPlayersNearSpawnPoints(area);
    if (phase == GROUND_VIEW_PHASE) SendGroundItemListsOfArea(area);
    ExpireGroundItems(area);
    if (FieldNumberOf(area) == CASTLE_FIELD) UpdateCastleSiege();
    AreaEventStep(area);
    ChangeDayOrNight(area);
    return 1;
}

// The row comes back unchanged when it is another monster, when the draw fails, when the area
// already lists HOURLY_LIMIT of the replacement, or when the table has no row for it. It is null
// only if null was passed in.
const smUNITINFO* ReplaceOnHourlyEvent(const smUNITINFO* row, ServerArea* area) {
    if (!row || !area || row->monsterCode != HOURLY_FROM_CODE || win_rand() % 100 > HOURLY_PERCENT)
        return row;
    int present = 0;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (area->monsters[i] && area->monsters[i]->smCharInfo.monsterCode == HOURLY_TO_CODE) ++present;
    if (present >= HOURLY_LIMIT) return row;
    for (int i = 0; i < nMonsterRows; ++i)
        if (MonsterRows[i].monsterCode == HOURLY_TO_CODE) return &MonsterRows[i];
    return row;
}

// Returns 0 and leaves the destination untouched when there is nothing to copy.
int CopyRandomMonsterRow(smUNITINFO* destination) {
    if (!destination || nMonsterRows <= 0) return 0;
    std::memcpy(destination, &MonsterRows[win_rand() % nMonsterRows], sizeof *destination);
    return 1;
}

int PickRandomSpawnStart(ServerArea* area) {
    if (!area) return 1;
    // One past the last used point, and at least 1 so that the remainder is defined. With points 0
    // and 4 used it is 5, so the draw can also land on an unused point between them.
    int highest = 1;
    for (int i = 0; i < AREA_SPAWN_POINTS; ++i)
        if (area->spawnPoints[i].value) highest = i + 1;
    area->nextSpawnIndex = win_rand() % highest;
    return 1;
}

int CountPlayersNearSpawnPoints(ServerArea* area) {
    if (!area) return 0;
    // The counts are built from nothing each time; without a player table they stay zero.
    std::memset(area->playersNear, 0, sizeof area->playersNear);
    if (!PlayerTable) return 1;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        // In the game: a character chosen but still loading has no place in the world yet.
        if (p.lpsmSock && p.dwSerial && p.bInGame) ShowSpawnPointsToAdmin(area, &p);
    }
    return 1;
}

// Besides the list for administrators, this does the counting for every player: playersNear is
// raised before the administrator test.
int ShowSpawnPointsToAdmin(ServerArea* area, rsPLAYINFO* player) {
    if (!area || !player) return 0;
    const bool admin = player->nAdminLevel >= 2;
    // An administrator sees the spawn points as ground items: the point's value in place of the
    // in-use word, at the point's x and z.
    sGROUND_ITEMS list = MakeGroundItems(ADMIN_LIST_KIND);
    int listed = 0;
    // Player positions are in 1/256 of a map unit and spawn points in whole units, so one is
    // shifted down here and the other multiplied by 256 for the message.
    const int px = player->x >> 8, pz = player->z >> 8;
    for (int i = 0; i < AREA_SPAWN_POINTS; ++i) {
        const AreaSpawnPoint& point = area->spawnPoints[i];
        if (!point.value) continue;
        // The squares are taken in 64 bits so that far points cannot overflow. A point 1086 units
        // away along one axis gives 1179396 and counts; at 1087 it gives 1181569 and does not.
        const int64_t dx = point.x - px, dz = point.z - pz;
        if (dx * dx + dz * dz > SPAWN_NEAR_RANGE2 || dx > SPAWN_NEAR_AXIS || dx < -SPAWN_NEAR_AXIS ||
            dz > SPAWN_NEAR_AXIS || dz < -SPAWN_NEAR_AXIS)
            continue;
        ++area->playersNear[i];
        if (!admin) continue;
        sGROUND_ITEM_ROW entry{};
        entry.inUse = point.value;
        entry.x = point.x * 256;
        entry.z = point.z * 256;
        AddGroundItemRow(&list, entry);
        if (++listed >= ADMIN_SPAWN_LIST_MAX) break;
    }
    if (admin && listed > 0 && player->lpsmSock) player->lpsmSock->Send(&list, list.head.size, 1);
    return listed;
}

// Only addresses are compared and the pointer is never read through. An address inside a record,
// not at its start, gives 0.
int IsAreaRecord(const void* pointer) {
    if (!AreaTable || !pointer) return 0;
    for (int i = 0; i < SERVER_AREA_COUNT; ++i)
        if (pointer == &AreaTable[i]) return 1;
    return 0;
}

// Returns 0 to 7 and then 0 again. The counter is shared by all callers.
int NextCycle8() {
    static int counter = 0;
    const int value = counter;
    counter = (counter + 1) & 7;
    return value;
}
