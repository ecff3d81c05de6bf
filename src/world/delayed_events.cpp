/*
 * Keeps a fixed table of events that wait for their time on the game clock. The two add calls put
 * an event into the first free row, and RunDelayedEvents carries out and frees the rows that have
 * come due. A kind of 0 marks a free row, so no event may use it. Events due in the same step run
 * in table order, not in order of their times.
 */
#include "world/delayed_events.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "effects/master/effect_master.h"
#include "effects/objects/effect_services.h"
#include "engine/fog_lights.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "widgets/damage_info.h"
#include "widgets/game_core.h"
#include "world/world_events.h"
#include "world/world_services.h"

sDELAYED_EVENT DelayedEventTable[DELAYED_EVENT_ROWS] = {};

namespace {

// Returns 0 and drops the event when all 16 rows are taken; no waiting event is pushed out.
int StoreDelayedEvent(int kind, DWORD time, int x, int y, int z, smUNIT* unit) {
    for (sDELAYED_EVENT& row : DelayedEventTable) {
        if (row.kind) continue;
        row = {kind, time, x, y, z, unit};
        return 1;
    }
    return 0;
}

bool IsUnitStillShown(const smUNIT* unit) {
    if (!unit || !unit->inUse) return false;
    if (unit == PlayerUnit) return true;
    // The row keeps only a pointer: a unit slot that was freed in the meantime is not shown.
    for (const smUNIT& other : OtherUnits)
        if (&other == unit) return true;
    return false;
}

void CarryOutDelayedEvent(const sDELAYED_EVENT& row) {
    switch (row.kind) {
    case DELAYED_HIT_EXPLOSION:
        StartSkillEffectObject(row.x, row.y, row.z, 0, 0, 0, DELAYED_HIT_EXPLOSION, 0);
        PlayEffectSound(8722, row.x, row.y, row.z, 0);
        StartFadingLight(row.x, row.y, row.z, 100, 0, 0, 0, 500, 10);
        break;
    case DELAYED_FIREWORK:
        // The unit may have gone while the event waited; the burst is then dropped without a
        // sound.
        if (!IsUnitStillShown(row.unit)) break;
        // A firework has no position of its own: x holds the pattern number, and the place comes
        // from the unit.
        StartFireCracker(row.unit, row.x);
        PlayCommonSound(RandomRange(23, 25), GetDistanceVolume(row.unit->pX, row.unit->pY, row.unit->pZ));
        break;
    case DELAYED_COMBAT_NOTICE:
        if (lpGameCore && lpGameCore->damageInfo) lpGameCore->damageInfo->SendInfo(3, 0);
        break;
    default:
        break;
    }
}

} // namespace

int AddDelayedCharEvent(int kind, DWORD time, int x, int y, int z, smUNIT* unit) {
    return StoreDelayedEvent(kind, time, x, y, z, unit);
}

int AddDelayedEvent(int kind, DWORD time, int x, int y, int z) {
    return StoreDelayedEvent(kind, time, x, y, z, nullptr);
}

int RunDelayedEvents() {
    for (sDELAYED_EVENT& row : DelayedEventTable) {
        // Due strictly before now: an event due this very millisecond waits for the next step.
        if (!row.kind || row.dueTime >= GameClock) continue;
        // The row is copied and freed before the event runs, so anything the event adds can take
        // the row and is not wiped afterwards.
        const sDELAYED_EVENT due = row;
        row = {};
        CarryOutDelayedEvent(due);
    }
    return 1;
}

// Waiting events are dropped without being carried out, and the unit pointers go with them.
int ClearDelayedEvents() {
    for (sDELAYED_EVENT& row : DelayedEventTable)
        row = {};
    return 1;
}
