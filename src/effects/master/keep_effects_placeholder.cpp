#include "effects/master/keep_effects.h"

// PLACEHOLDER: waits for the effect master's kept effects; nothing is shown.
int StartKeepSkillEffect(const char*, smUNIT*, int, uint32_t) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's kept effects; there is none to shorten.
int ShortenCharEffect(smUNIT*, uint32_t, int) {
    return 0;
}
