#include "effects/scripted/chain_lightning.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the scripted effect models' chain lightning; the start is only noted
// (with the first character and the count).
int StartCelestialChainLightning(smUNIT* const* units, int count) {
    if (!units || count < 2) return 0;
    NoteSkillEffect("CelestialChainLightning", units[0], count);
    return 1;
}
