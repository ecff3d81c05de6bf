#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's skill effects: each start is only noted.
sSKILL_EFFECT_LOG SkillEffectLog = {};

void NoteSkillEffect(const char* name, smUNIT* unit, int value) {
    if (SkillEffectLog.count >= SKILL_EFFECT_LOG_SIZE) return;
    SkillEffectLog.calls[SkillEffectLog.count++] = {name, unit, value};
}
