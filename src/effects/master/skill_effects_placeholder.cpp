#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's skill effects: each start is only noted.
sSKILL_EFFECT_LOG SkillEffectLog = {};

void NoteSkillEffect(const char* name, smUNIT* unit, int value) {
    if (SkillEffectLog.count >= SKILL_EFFECT_LOG_SIZE) return;
    SkillEffectLog.calls[SkillEffectLog.count++] = {name, unit, value};
}

int StartHolyValorMember(smUNIT* unit, int seconds) {
    NoteSkillEffect("HolyValorMember", unit, seconds);
    return 1;
}
int StartHolyBenedicShot(smUNIT* unit) {
    NoteSkillEffect("HolyBenedicShot", unit, 0);
    return 1;
}
int StartHolyBenedicEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("HolyBenedic", unit, seconds);
    return 1;
}
int StartExtinctionEffect(smUNIT* unit) {
    NoteSkillEffect("Extinction", unit, 0);
    return 1;
}
int StartHellOfValhallaEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("HellOfValhalla", unit, seconds);
    return 1;
}
int StartTriumphOfValhallaEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("TriumphOfValhalla", unit, seconds);
    return 1;
}
int StartVirtualLifeEffect(smUNIT* unit, int seconds) {
    NoteSkillEffect("VirtualLife", unit, seconds);
    return 1;
}
int StartLightBeamEffect(int, int, int, int, int, int) {
    NoteSkillEffect("LightBeam", nullptr, 0);
    return 1;
}
