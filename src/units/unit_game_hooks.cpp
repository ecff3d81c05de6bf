/*
 * Forwards a unit's requests through one shared table of function pointers, with a fixed fallback
 * for a null entry, so callers need no check of their own.
 */
#include "units/unit_game_hooks.h"

#include "units/unit.h"

// Constant-initialized to null before any dynamic initializer runs, so the client's start-up code
// can fill it whatever the link order.
sUNIT_GAME_HOOKS UnitGameHooks = {};

int UnitClanMarkSlot(int clanCode) {
    return UnitGameHooks.clanMarkSlot ? UnitGameHooks.clanMarkSlot(clanCode) : -1;
}

void UnitAskInfo(smUNIT* unit) {
    if (UnitGameHooks.askUnitInfo) UnitGameHooks.askUnitInfo(unit);
}

void UnitAskShopSign(smUNIT* unit, int32_t titleHash) {
    if (UnitGameHooks.askShopSign) UnitGameHooks.askShopSign(unit, titleHash);
}

void UnitPetTarget(smUNIT* owner, int second, int kind, int32_t targetId) {
    if (UnitGameHooks.petTarget) UnitGameHooks.petTarget(owner, second, kind, targetId);
}

// Zeroed first because the client's hook returns without writing it when no pet is out.
int UnitOwnPet(int second, int32_t* lastTarget) {
    *lastTarget = 0;
    return UnitGameHooks.ownPet ? UnitGameHooks.ownPet(second, lastTarget) : 0;
}

void UnitArmourModel(smUNIT* unit, int row) {
    if (UnitGameHooks.armourModel) UnitGameHooks.armourModel(unit, row);
}

void UnitApplyPendingAttack(smUNIT* unit, int immediate) {
    // Without a hook only the code is cleared; the rest of the pending record keeps its old
    // contents.
    if (UnitGameHooks.pendingAttack)
        UnitGameHooks.pendingAttack(unit, immediate);
    else
        unit->pendingAttack.head.code = 0;
}
