#include "effects/master/keep_effects.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's kept effects; the start is only noted.
int StartKeepSkillEffect(const char* name, smUNIT* unit, int seconds, uint32_t) {
    NoteSkillEffect(name, unit, seconds);
    return 1;
}
