/*
 * Finds a unit's field by its stage slot, 0 or 1, else null.
 */
#include "world/field_record.h"

#include "units/unit_services.h"
#include "world/world_services.h"

sFIELD* GetUnitField(const smUNIT* unit) {
    if (!unit || unit->stageSlot < 0 || unit->stageSlot > 1) return nullptr;
    return PlayStagePair.field[unit->stageSlot];
}
