#include "effects/objects/particle_scripts.h"

// PLACEHOLDER: waits for the particle-script manager; no script starts.
int StartParticleScript(const char*, int, int, int, float) {
    return -1;
}
// PLACEHOLDER: waits for the particle-script manager.
void SetParticleScriptPos(int, float, float, float) {}
// PLACEHOLDER: waits for the particle-script manager.
void StopParticleEmit(int) {}
