// What a unit's messages show on the screen: the effects the stream's status sub-records, a
// level-up, a changed or reset appearance and a monster's arrival start. The client's effect code
// answers them (units/unit_show_effects.cpp sets the hooks); the server draws nothing and leaves
// them unset, so the unit's values change and nothing is shown.
#pragma once

#include <cstdint>

struct smUNIT;

struct sUNIT_SHOW_HOOKS {
    // A kept effect the stream names by code: started, renewed or (value not above its end) ended.
    void (*keptEffect)(smUNIT* unit, uint32_t code, int32_t value);
    // The glow of a held weapon whose grade is above 0; extra is the glow record's third word.
    void (*weaponGlow)(smUNIT* unit, int grade, int extra);
    // The aura of a weapon-enchant state (element 3 fire, 4 ice, 5 light) that arrived.
    void (*elementAura)(smUNIT* unit, int element, int seconds);
    void (*orbitStars)(smUNIT* unit, int seconds, int style); // stun (0) or ability (1..3) stars
    void (*meritStar)(smUNIT* unit, int shown);
    void (*weaponEffect)(smUNIT* unit, int kind);
    void (*changeShown)(smUNIT* unit);     // a monster whose information changed
    void (*levelUp)(smUNIT* unit);         // a player seen to gain a level
    void (*appearanceReset)(smUNIT* unit); // a lower appearance serial than the one known
    void (*monsterArrived)(smUNIT* unit);  // a monster's information applied: its lasting auras
};
extern sUNIT_SHOW_HOOKS UnitShowHooks;

void UnitShowKeptEffect(smUNIT* unit, uint32_t code, int32_t value);
void UnitShowWeaponGlow(smUNIT* unit, int grade, int extra);
void UnitShowElementAura(smUNIT* unit, int element, int seconds);
void UnitShowOrbitStars(smUNIT* unit, int seconds, int style);
void UnitShowMeritStar(smUNIT* unit, int shown);
void UnitShowWeaponEffect(smUNIT* unit, int kind);
void UnitShowChange(smUNIT* unit);
void UnitShowLevelUp(smUNIT* unit);
void UnitShowAppearanceReset(smUNIT* unit);
void UnitShowMonsterArrived(smUNIT* unit);
