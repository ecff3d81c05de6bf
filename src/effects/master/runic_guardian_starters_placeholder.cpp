#include "effects/master/runic_guardian_starters.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the monster effect starters; each chain is only noted (with its count).
void StartRunicGuardianLightChain(smUNIT* const* units, int count) {
    NoteSkillEffect("RunicGuardianLightChain", units && count > 0 ? units[0] : nullptr, count);
}
// PLACEHOLDER: waits for the monster effect starters; each fan is only noted (with its kind).
int StartRunicGuardianBossShots(smUNIT* boss, int kind) {
    NoteSkillEffect("RunicGuardianBossShots", boss, kind);
    return -1;
}
// PLACEHOLDER: waits for the monster effect starters; each strike is only noted (with its x).
void StartRunicGuardianSkillHit(const smVEC3& point) {
    NoteSkillEffect("RunicGuardianSkillHit", nullptr, point.x);
}
