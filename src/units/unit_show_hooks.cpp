/*
 * Passes each request to show something on a unit to the matching pointer in one shared table, and
 * drops it without a trace when that pointer is null.
 */
#include "units/unit_show_hooks.h"

// Constant-initialised to null before any dynamic initialiser runs, so the start-up code that
// fills the table cannot be overwritten, whatever the link order.
sUNIT_SHOW_HOOKS UnitShowHooks = {};

void UnitShowKeptEffect(smUNIT* unit, uint32_t code, int32_t value) {
    // The value goes through unchecked because its meaning depends on the code: 0 ends code 45 but
    // still starts code 43.
    if (UnitShowHooks.keptEffect) UnitShowHooks.keptEffect(unit, code, value);
}

void UnitShowWeaponGlow(smUNIT* unit, int grade, int extra) {
    if (UnitShowHooks.weaponGlow) UnitShowHooks.weaponGlow(unit, grade, extra);
}

void UnitShowElementAura(smUNIT* unit, int element, int seconds) {
    if (UnitShowHooks.elementAura) UnitShowHooks.elementAura(unit, element, seconds);
}

void UnitShowOrbitStars(smUNIT* unit, int seconds, int style) {
    if (UnitShowHooks.orbitStars) UnitShowHooks.orbitStars(unit, seconds, style);
}

void UnitShowMeritStar(smUNIT* unit, int shown) {
    // A shown of 0 must be forwarded too, since it ends the star.
    if (UnitShowHooks.meritStar) UnitShowHooks.meritStar(unit, shown);
}

void UnitShowWeaponEffect(smUNIT* unit, int kind) {
    if (UnitShowHooks.weaponEffect) UnitShowHooks.weaponEffect(unit, kind);
}

void UnitShowChange(smUNIT* unit) {
    if (UnitShowHooks.changeShown) UnitShowHooks.changeShown(unit);
}

void UnitShowLevelUp(smUNIT* unit) {
    if (UnitShowHooks.levelUp) UnitShowHooks.levelUp(unit);
}

void UnitShowAppearanceReset(smUNIT* unit) {
    if (UnitShowHooks.appearanceReset) UnitShowHooks.appearanceReset(unit);
}

void UnitShowMonsterArrived(smUNIT* unit) {
    if (UnitShowHooks.monsterArrived) UnitShowHooks.monsterArrived(unit);
}
