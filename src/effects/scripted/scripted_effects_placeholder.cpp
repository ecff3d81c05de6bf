#include "effects/master/live_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/scripted/scripted_effects.h"

namespace {

constexpr int POWER_ENHANCE_KIND = 0x1100004;

} // namespace

int StartPowerEnhanceEffect(smUNIT* unit, int seconds) {
    if (RenewCharEffect(unit, POWER_ENHANCE_KIND, seconds * 70)) return 1;
    // PLACEHOLDER: waits for the tier-five skill-effect classes' power enhancement aura; a new
    // start is only noted.
    NoteSkillEffect("PowerEnhance", unit, seconds);
    return 1;
}
