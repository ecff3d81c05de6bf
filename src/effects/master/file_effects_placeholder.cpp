#include "effects/master/file_effects.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's file effects and their carrier effects; the start
// is only noted.
int StartWeaponSpark(cASSAEFFECT*) {
    NoteSkillEffect("WeaponSpark", nullptr, 0);
    return 1;
}
