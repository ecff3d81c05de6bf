#include "effects/scripted/scripted_effects.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the scripted effects; nothing is shown.
int StartFrostJavelinEffect(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the scripted effects; the start is only noted.
int StartPowerEnhanceEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("PowerEnhance", unit, seconds);
    return 1;
}
// PLACEHOLDER: waits for the scripted effects; the start is only noted.
int StartForceOfNatureEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("ForceOfNature", unit, seconds);
    return 1;
}
// PLACEHOLDER: waits for the scripted effects; the wing is only noted (0 for a removal).
int SetCostumeWingEffect(smUNIT* unit, int code) {
    NoteSkillEffect("CostumeWing", unit, code);
    return 1;
}
