#include "world/stage_pair.h"

#include "units/unit_services.h"

// PLACEHOLDER: the stage pair waits for the game-start loaders; nothing is loaded.
sSTAGE_PAIR PlayStagePair = {};

sFIELD* GetUnitField(const smUNIT* unit) {
    if (!unit || unit->stageSlot < 0 || unit->stageSlot > 1) return nullptr;
    return PlayStagePair.field[unit->stageSlot];
}
