#include "effects/objects/effect_services.h"

#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/sky.h"
#include "units/pet_managers.h"

// PLACEHOLDER: waits for the effect image sets, animations, effect objects and physics objects;
// loads the particle scripts with their textures and the sky.
int LoadEffectData() {
    LoadParticleScripts();
    InitSky();
    return 1;
}
// PLACEHOLDER: waits for the scripted effects, the effect objects, the physics objects and the
// screen effect; steps the particle scripts, the sky and the pets.
int MainEffectSystems() {
    MainParticleScripts.Update();
    UpdateSkyAndAreaLight();
    MainLowLevelPets();
    MainPcBangPets();
    return 1;
}
// PLACEHOLDER: waits for the effect objects; nothing starts.
int StartEffectObject(int, int, int, int, int) {
    return 0;
}

// PLACEHOLDER: waits for the scripted effects and the effect objects; draws the particle scripts
// and the pets.
int DrawEffectSystems(int x, int y, int z, int ax, int ay, int az) {
    MainParticleScripts.Draw(x, y, z, ax, ay, az);
    DrawLowLevelPets(x, y, z, ax, ay, az);
    DrawPcBangPets(x, y, z, ax, ay, az);
    return 1;
}

// PLACEHOLDER: waits for the effect objects; no dust is shown.
int StartDustEffect(int, int, int, int, int, int) {
    return 1;
}

// PLACEHOLDER: waits for the 2D screen effect; nothing is shown.
int StartScreenEffect(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the skill effect objects; nothing is shown.
int StartSkillEffectObject(int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectA(smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectB(smUNIT*) {
    return 0;
}

void SplitBase20Number(int value, int digits[4]) {
    if (value < 0) value = 0;
    for (int i = 3; i >= 0; --i) {
        digits[i] = value % 20;
        value /= 20;
    }
}
// PLACEHOLDER: waits for the travelling effect objects; nothing is shown.
int StartShotEffectObject(int, int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the monster hit effects; nothing is shown.
int StartMonsterHitEffect(int, int, int, int) {
    return 0;
}
