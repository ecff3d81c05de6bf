#include "effects/master/effect_master.h"

#include "d3d9.h"
#include "effects/master/effect_particles.h"
#include "effects/master/live_effects.h"
#include "effects/master/older_effects.h"
#include "engine/d3d_device.h"

int EffectMaster::Init() {
    // The engine's return, line, particle and circle images and its test model are drawn by
    // nothing: only the sparks are loaded.
    LoadSparkImages();
    LoadInterfaceEffectImages();
    ResetSkillEffectRecords();
    LoadSkillEffectImages();
    LoadPublicEffectImages();
    InitLiveEffects();
    return 1;
}

int EffectMaster::Main() {
    UpdateEffectParticles();
    UpdateInterfaceParticles();
    StepProcessAnimation();
    UpdateSkillEffectRecords();
    UpdateLiveEffects();
    return 1;
}

int EffectMaster::Draw(int x, int y, int z, int ax, int ay, int az) {
    smVEC3 cameraPos{x, y, z};
    smROT3 cameraAngle{ax, ay, az};
    IDirect3DDevice9* d = lpD3DDevice;
    if (d) d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawLiveEffects(&cameraPos, &cameraAngle);
    // Each particle face turns depth writes on for its draw: what follows the first one is drawn
    // with them on.
    DrawEffectParticles(&cameraPos, &cameraAngle);
    DrawSkillEffectRecords(&cameraPos, &cameraAngle);
    if (d) d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return 1;
}

int EffectMaster::Close() {
    return 1;
}

int EffectMaster::DrawText() {
    return 1;
}

int EffectMaster::Proc() {
    return 1;
}

int EffectMaster::LButtonDown(int, int) {
    return 1;
}

int EffectMaster::LButtonUp(int, int) {
    return 1;
}

int EffectMaster::RButtonDown(int, int) {
    return 1;
}

int EffectMaster::RButtonUp(int, int) {
    return 1;
}
