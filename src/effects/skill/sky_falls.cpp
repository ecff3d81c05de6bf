#include "effects/skill/sky_falls.h"

#include "engine/camera_state.h"
#include "base/shell_state.h"
#include "effects/master/sky_particles.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "engine/stage.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <cmath>

namespace {

constexpr int SKY_FALL_LIFE = 2000;
constexpr float SKY_FALL_SPEED = 8.0f;
constexpr int SKY_SOUND_FALL = 20;
constexpr int SKY_SOUND_IMPACT = 21;
constexpr int SKY_SOUND_FULL = 400;
constexpr int SKY_OPENING_MODE = 1;

// Nothing plays in the opening mode.
void PlaySkySound(int sound, int volume) {
    if (GameMode == SKY_OPENING_MODE) return;
    // Mend: far from the player the volume formula runs to 0 and below; a negative volume handed
    // on as an unsigned level would play the far meteor loudly, and a 0 would restart the shared
    // slot silently, cutting a nearer meteor's sound. Those play nothing.
    if (volume <= 0) return;
    PlayCommonSound(sound, volume);
}

// The player's distance to a point in map units (1 when 0); -1 without a player.
float PlayerDistance(const smVEC3& p, bool horizontal) {
    if (!PlayerUnit) return -1.0f;
    const float dx = float(p.x - PlayerUnit->pX) / 256.0f, dz = float(p.z - PlayerUnit->pZ) / 256.0f;
    const float dy = horizontal ? 0.0f : float(p.y - PlayerUnit->pY) / 256.0f;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d == 0.0f ? 1.0f : d;
}

// The higher ground of the loaded stages under a point; false with no stage loaded.
bool SkyGround(int x, int z, int& ground) {
    bool found = false;
    for (smSTAGE* stage : PlayStagePair.stage) {
        if (!stage) continue;
        const int h = stage->TopHeight(x, z);
        if (!found || h > ground) ground = h;
        found = true;
    }
    return found;
}

void SkyParticleImpact(const smVEC3& p, int kind) {
    StartSkyParticleImpact(p, kind == SKY_KIND_PRESS_OF_DEITY ? SKY_KIND_PRESS_OF_DEITY : 0);
}

void ChaosKaraImpact(const smVEC3& p, int) {
    StartChaosKaraMeteoHit(p);
}

} // namespace

void StartChaosKaraMeteoHit(const smVEC3& point) {
    StartFadingLight(point.x, point.y, point.z, 100, 200, 255, 255, 250, 2);
    StartParticleScript("ChaosKaraMeteoHit", point.x, point.y, point.z, 0.0f);
    const float d = PlayerDistance(point, false);
    if (d < 0.0f) return;
    // Mend: past 500 map units the strength turns negative and would shake the camera the harder
    // the farther the impact; those shake nothing.
    const int strength = int((500.0f - d) / 15.0f);
    if (strength > 0) StartCameraShake(strength, 2);
}

// --- the shared fall ---

void AssaSkyParticle::StartFall(const smVEC3* from, const smVEC3* to, int startValue,
                                const char* immediateScript) {
    FallPos[0] = float(from->x);
    FallPos[1] = float(from->y);
    FallPos[2] = float(from->z);
    const float d[3] = {float(to->x - from->x) / 256.0f, float(to->y - from->y) / 256.0f,
                        float(to->z - from->z) / 256.0f};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Mend: a target at the start point would divide by zero and fly the script to NaN; it
    // hangs there instead and ends by its fuse or the ground under it.
    for (int i = 0; i < 3; ++i)
        FallVelocity[i] = l > 0.0f ? d[i] / l * SKY_FALL_SPEED : 0.0f;
    StartDelay = startValue;
    if (immediateScript) {
        Script =
            StartParticleScript(immediateScript, int(FallPos[0]), int(FallPos[1]), int(FallPos[2]), 0.0f);
        Started = 1;
    }
    Life = SKY_FALL_LIFE;
    Fuse = SKY_FALL_FUSE;
    const float h = PlayerDistance(*from, true);
    if (h >= 0.0f) PlaySkySound(SKY_SOUND_FALL, SKY_SOUND_FULL - int(h / 100.0f));
}

void AssaSkyParticle::StepFall(void (*impact)(const smVEC3& point, int value), int impactValue,
                               const char* delayedScript) {
    if (Script != -1) {
        for (int i = 0; i < 3; ++i)
            FallPos[i] += FallVelocity[i] * 256.0f;
        SetParticleScriptPos(Script, FallPos[0], FallPos[1], FallPos[2]);
        if (--Fuse < 1) {
            StopParticleEmit(Script);
            Script = -1;
            Frame = Life;
        }
        const smVEC3 p{int(FallPos[0]), int(FallPos[1]), int(FallPos[2])};
        int ground = 0;
        if (SkyGround(p.x, p.z, ground) && p.y < ground) {
            if (Script != -1) StopParticleEmit(Script);
            Frame = Life;
            Script = -1;
            impact(p, impactValue);
            const float d = PlayerDistance(p, false);
            if (d >= 0.0f) PlaySkySound(SKY_SOUND_IMPACT, SKY_SOUND_FULL - int(d / 10.0f));
        }
    }
    if (Started) return;
    if (--StartDelay > 0) return;
    Script = StartParticleScript(delayedScript, int(FallPos[0]), int(FallPos[1]), int(FallPos[2]), 0.0f);
    Started = 1;
}

// --- the falling fire and the Press of Deity ---

void AssaSkyParticle::Start(const smVEC3* from, const smVEC3* to, int startKind, int kindCode) {
    if (!from || !to) return;
    StartFall(from, to, startKind,
              startKind == 1   ? "TerrainFire"
              : startKind == 2 ? "ChaosKaraMeteo"
                               : nullptr);
    SkyKind = kindCode;
}

void AssaSkyParticle::Main() {
    StepFall(SkyParticleImpact, SkyKind,
             SkyKind == SKY_KIND_PRESS_OF_DEITY ? "PressOfDeity2" : "TerrainFire");
}

// --- the fire and ice meteors ---

void AssaSkyMeteoParticle::Start(const smVEC3* from, const smVEC3* to, int startDelay, int meteorType) {
    if (!from || !to) return;
    MeteorType = meteorType;
    static const char* const scripts[] = {"TerrainFire", "TerrainFireSmall", "IceWorm1", "IceWorm2"};
    StartFall(from, to, startDelay, meteorType >= 0 && meteorType <= 3 ? scripts[meteorType] : nullptr);
}

void AssaSkyMeteoParticle::Main() {
    StepFall(StartSkyMeteoImpact, MeteorType, "TerrainFire");
}

// --- the Chaos Kara meteor ---

void ZeltAssaChaosKaraMeteo::Start(const smVEC3* from, const smVEC3* to, int startFlag) {
    if (!from || !to) return;
    StartFall(from, to, startFlag, startFlag == 1 ? "ChaosKaraMeteo" : nullptr);
}

void ZeltAssaChaosKaraMeteo::Main() {
    StepFall(ChaosKaraImpact, 0, "ChaosKaraMeteo");
}
