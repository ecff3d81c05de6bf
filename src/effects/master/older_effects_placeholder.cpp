#include "effects/master/older_effects.h"

// PLACEHOLDER: waits for the crafting windows' interface effects; no image is loaded, nothing
// moves.
int LoadInterfaceEffectImages() {
    return 1;
}
int UpdateInterfaceParticles() {
    return 1;
}
int StepProcessAnimation() {
    return 1;
}
// PLACEHOLDER: waits for the older skill-effect records and their starters; there are no
// records and no image sets.
int ResetSkillEffectRecords() {
    return 1;
}
int LoadSkillEffectImages() {
    return 1;
}
int LoadPublicEffectImages() {
    return 1;
}
int UpdateSkillEffectRecords() {
    return 1;
}
int DrawSkillEffectRecords(const smVEC3*, const smROT3*) {
    return 1;
}
