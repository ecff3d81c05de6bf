// Where a new monster stands: at a spawn point of its area, or near the first of its group.
#include "server/world/server_world.h"

#include "engine/stage.h"
#include "server/core/server_core.h"
#include "units/unit.h"

namespace {

// Gives a unit its stage, position, home and spawn point index. ChooseSpawnPoint scans round the
// area's points from nextSpawnIndex and records its regular choice in lastSpawnPoint; the near
// placement copies that index, so a group's first member has to be placed before the others.
// Callers get 0 when no place fits, with the unit left unplaced.
constexpr int HOME_RANGE = 0x100000;
// In 1/256 units, so 24576 is 96 whole units from the centre.
constexpr int NEAR_OFFSET = 24 * 1024;
constexpr int NEAR_HEIGHT_TOLERANCE = 0x4000;
constexpr int NEAR_FLOOR_SPAN = 8192;

struct NearOffset {
    int dx, dz;
};
constexpr NearOffset NearOffsets[8] = {
    {0, -NEAR_OFFSET}, {NEAR_OFFSET, -NEAR_OFFSET}, {NEAR_OFFSET, 0},  {NEAR_OFFSET, NEAR_OFFSET},
    {0, NEAR_OFFSET},  {-NEAR_OFFSET, NEAR_OFFSET}, {-NEAR_OFFSET, 0}, {-NEAR_OFFSET, -NEAR_OFFSET}};

// The signed difference keeps the time test right when the millisecond clock wraps.
bool Eligible(const ServerArea* area, int i, uint32_t now) {
    return area->spawnPoints[i].value && area->playersNear[i] > 0 &&
           area->spawnPointCounts[i] < area->spawnSet.perSpawn &&
           static_cast<int32_t>(now - area->nextSpawnTime[i]) >= 0;
}

// A start of AREA_SPAWN_POINTS, which follows a choice of the last point, finds nothing here; the
// caller then scans again from 0.
int FirstFrom(const ServerArea* area, int from, int to, bool (*fits)(const ServerArea*, int, uint32_t),
              uint32_t now) {
    for (int i = from < 0 ? 0 : from; i < to && i < AREA_SPAWN_POINTS; ++i)
        if (fits(area, i, now)) return i;
    return -1;
}

bool UsedWithPlayers(const ServerArea* area, int i, uint32_t) {
    return area->spawnPoints[i].value && area->playersNear[i] > 0;
}
bool Used(const ServerArea* area, int i, uint32_t) {
    return area->spawnPoints[i].value != 0;
}

// Call it after the position is set, because the home is copied from it.
void SetHome(smUNIT* unit) {
    unit->wanderX = unit->pX;
    unit->wanderY = unit->pY;
    unit->wanderZ = unit->pZ;
    unit->wanderRadius2 = HOME_RANGE;
}

} // namespace

int ChooseSpawnPoint(ServerArea* area, smUNIT* unit) {
    if (!area || !unit) return 0;
    const uint32_t now = dwServerTick;
    int point = FirstFrom(area, area->nextSpawnIndex, AREA_SPAWN_POINTS, Eligible, now);
    if (point < 0) point = FirstFrom(area, 0, AREA_SPAWN_POINTS, Eligible, now);
    if (point >= 0) {
        area->nextSpawnIndex = point + 1;
        area->lastSpawnPoint = point;
    } else {
        // With no eligible point, only a creator that places the monster itself goes on: the delay
        // and the per-point limit are ignored, and as a last resort any used point will do.
        if (!area->spawnAnywhere) return 0;
        area->spawnAnywhere = 0;
        point = FirstFrom(area, area->nextSpawnIndex, AREA_SPAWN_POINTS, UsedWithPlayers, now);
        if (point < 0) point = FirstFrom(area, 0, area->nextSpawnIndex, UsedWithPlayers, now);
        if (point < 0) point = FirstFrom(area, 0, AREA_SPAWN_POINTS, Used, now);
        if (point < 0) return 0;
    }
    int x = area->spawnPoints[point].x, z = area->spawnPoints[point].z;
    if (RulesFixedSpawn.set) {
        x = RulesFixedSpawn.x;
        z = RulesFixedSpawn.z;
    }
    unit->Init();
    unit->ownStage = area->stage;
    unit->SetPosition(x * 256, 0, z * 256, 0, 0, 0);
    SetHome(unit);
    unit->spawnPoint = point;
    area->nextSpawnTime[point] = now + static_cast<uint32_t>(area->spawnSet.delayMs);
    return 1;
}

namespace {
int PlaceNear(ServerArea* area, smUNIT* unit, int x, int y, int z, bool reset) {
    if (!area || !unit || !area->stage) return 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Advancing before each try makes eight tries cover all eight offsets once, and the next
        // call goes on from there: a counter of 7 becomes 8, which picks entry 0.
        ++area->placementCounter;
        const NearOffset& o = NearOffsets[area->placementCounter & 7];
        const int floor = area->stage->FindFloor(x + o.dx, y, z + o.dz, NEAR_FLOOR_SPAN);
        if (floor == STAGE_NO_HEIGHT || floor - y >= NEAR_HEIGHT_TOLERANCE ||
            y - floor >= NEAR_HEIGHT_TOLERANCE)
            continue;
        if (reset) unit->Init();
        unit->ownStage = area->stage;
        unit->SetPosition(x + o.dx, floor, z + o.dz, 0, 0, 0);
        SetHome(unit);
        unit->spawnPoint = area->lastSpawnPoint;
        return 1;
    }
    return 0;
}
} // namespace

int PlaceNearUnit(ServerArea* area, smUNIT* unit, int x, int y, int z) {
    return PlaceNear(area, unit, x, y, z, true);
}

int PlaceNearPoint(ServerArea* area, smUNIT* unit, int x, int y, int z) {
    return PlaceNear(area, unit, x, y, z, false);
}
