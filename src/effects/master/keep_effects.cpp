#include "effects/master/keep_effects.h"

#include "effects/master/effect_starters.h"
#include "effects/skill/char_auras.h"

// A kept effect arriving again restarts the running one rather than stacking a second.
int StartKeepSkillEffect(const char* name, smUNIT* unit, int seconds, uint32_t code) {
    if (RenewCharEffect(unit, int(code), seconds * STEPS_PER_SECOND + RENEW_MARGIN)) return 1;
    StartClassEffect<CKeepSkillEffect>(name, unit, seconds, int(code));
    return 1;
}
