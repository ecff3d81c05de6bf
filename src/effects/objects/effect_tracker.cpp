/*
 * Moves effects from one point to another and starts what follows when they arrive. The tracker
 * flies straight, at a velocity fixed in Start; each Main step measures the distance left, then
 * either ends with the impact for its code or drags a carried effect along and moves on.
 * HoNewEffectMove steers instead: each step it adds the direction to its target to its velocity,
 * pulls a particle script with it, and ends near the target or at a step limit. In both, the
 * effect code picks speeds, scripts and impacts from the tables here, and Start refuses an object
 * that is still live.
 */
#include "effects/objects/effect_tracker.h"

#include "effects/objects/effect_model.h"
#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "sound/game_sound.h"
#include "world/world_services.h"

#include <cmath>

namespace {

// Squared distances, which spare a square root on every step: 1000 map units counts as near and
// 800 as arrived.
constexpr int64_t NEAR_SQUARED = 1000000;
constexpr int64_t ARRIVED_SQUARED = 640000;
constexpr int CODE_SPEAR_SPARK = 0x1020004;
constexpr int CODE_SPIRIT_SPARK = 0x7100001;
constexpr int CODE_GROUND_SHOT = 6000;

// Map units per step. A code that is not listed gets 0, and Start then leaves the tracker without
// velocity.
int TrackerSpeed(int code) {
    switch (code) {
    case 6000:
        return 2000;
    case 29002:
    case 35202:
    case 60601:
    case 60602:
        return 1500;
    case 35100:
    case 35101:
    case 35203:
    case 35300:
    case 35301:
        return 1300;
    case 35102:
        return 1000;
    case 60730:
        return 400;
    case 35000:
        return 800;
    case CODE_SPEAR_SPARK:
    case CODE_SPIRIT_SPARK:
        return 1600;
    default:
        return 0;
    }
}

// These are the codes of TrackerSpeed without the two sparks. A new carrying code needs an entry
// in both, or it either stands still or drops the effect it was given.
bool CarriesEffect(int code) {
    switch (code) {
    case 6000:
    case 29002:
    case 35000:
    case 35100:
    case 35101:
    case 35102:
    case 35202:
    case 35203:
    case 35300:
    case 35301:
    case 60601:
    case 60602:
    case 60730:
        return true;
    default:
        return false;
    }
}

// The codes that arrive by nearness while they carry an effect.
bool ArrivesNear(int code) {
    return code != CODE_GROUND_SHOT && CarriesEffect(code);
}

// The impact at the arrival point: a monster hit effect (or, with a negative value, the effect
// object of that code).
void StartImpact(int code, int x, int y, int z) {
    // 35000 and 29002 have no case because Main starts their impacts itself.
    switch (code) {
    case 35100:
        StartMonsterHitEffect(x, y, z, 35200);
        break;
    case 35101:
    case 35202:
        StartMonsterHitEffect(x, y, z, 35201);
        break;
    case 35102:
        StartMonsterHitEffect(x, y, z, 35102);
        break;
    case 35300:
        StartMonsterHitEffect(x, y, z, 35400);
        break;
    case 35301:
        StartMonsterHitEffect(x, y, z, 35401);
        break;
    case 35203:
        StartMonsterHitEffect(x, y, z, 30000);
        break;
    case 60601:
        StartEffectObject(x, y, z, 60651, 1);
        break;
    case 60602:
        StartEffectObject(x, y, z, 60650, 1);
        break;
    case 60730:
        StartMonsterHitEffect(x, y, z, 60731);
        StartMonsterHitEffect(x, y, z, 60731);
        break;
    default:
        break;
    }
}

// The hit effect dropped along the way, or 0 for a code that leaves none.
int TrailHit(int code) {
    switch (code) {
    case 35101:
        return 29001;
    case 35202:
        return 29006;
    case 35203:
        return 29007;
    case 60730:
        return 60730;
    default:
        return 0;
    }
}

} // namespace

// Differences are cut to whole steps of 256 and the length to a whole number, so short vectors are
// not quite of unit length: a difference of (256, 256, 0) becomes (1, 1, 0) over length 1 and
// gives (1, 1, 0). Points less than 256 apart on each axis give zeros.
void MapUnitDirection(const int32_t from[3], const int32_t to[3], float out[3]) {
    int64_t d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = (int64_t(to[i]) - from[i]) / 256;
    const int64_t length = int64_t(std::sqrt(double(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
    for (int i = 0; i < 3; ++i)
        out[i] = length ? float(double(d[i]) / double(length)) : 0.0f;
}

// Keeps the fraction of the length, unlike MapUnitDirection: the same (256, 256, 0) gives about
// (0.71, 0.71, 0).
void MapUnitSteering(const int32_t from[3], const int32_t to[3], float out[3]) {
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = double((int64_t(to[i]) - from[i]) / 256);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0.0 ? float(d[i] / length) : 0.0f;
}

int HoEffectTracker::Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int effectCode,
                           HoEffectObject* carriedEffect, int parameter) {
    if (live) return 0;
    SetPos(fromX, fromY, fromZ);
    target[0] = toX;
    target[1] = toY;
    target[2] = toZ;
    SetPosOffset(0, 0, 0);
    live = 1;
    SetCode(effectCode);
    followUp = 1;
    const int speed = TrackerSpeed(effectCode);
    for (float& v : velocity)
        v = 0.0f;
    if (speed) {
        const double d[3] = {double(toX) - fromX, double(toY) - fromY, double(toZ) - fromZ};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Equal points: no direction, and the tracker arrives where it stands.
        if (length > 0.0)
            for (int i = 0; i < 3; ++i)
                velocity[i] = float(speed * d[i] / length);
        if (effectCode == CODE_SPEAR_SPARK || effectCode == CODE_SPIRIT_SPARK) followUp = parameter;
    }
    // A handle is kept rather than the pointer, since the carried effect can end first; each use
    // looks it up again and accepts null.
    carried = CarriesEffect(effectCode) && carriedEffect ? carriedEffect->Handle() : EffectHandle{};
    return 1;
}

void HoEffectTracker::StopCarried() {
    if (HoEffectObject* e = FindEffect(carried)) e->SetLive(0);
}

int HoEffectTracker::Main() {
    smVEC3 p{};
    GetCurrentPos(&p);
    // Widened to 64 bits before subtracting, because the squares of map distances soon outgrow 32
    // bits.
    const int64_t dx = int64_t(target[0]) - p.x, dy = int64_t(target[1]) - p.y, dz = int64_t(target[2]) - p.z;
    const int64_t d2 = dx * dx + dy * dy + dz * dz;
    const int c = GetCode();

    if (ArrivesNear(c) && carried.slot >= 0) {
        if (d2 < NEAR_SQUARED) {
            nearFlag = 1;
            // This code ends as soon as it is near, at 1000 units, without waiting for 800.
            if (c == 35000) {
                StopCarried();
                live = 0;
                StartMonsterHitEffect(p.x, p.y, p.z, 30000);
                return 1;
            }
        }
        // Passing near without arriving: it ends three steps after it first came near.
        if (nearFlag) ++nearCounter;
        if (d2 < ARRIVED_SQUARED || nearCounter > 3) {
            // Control runs on into the common ending below. StartImpact has no case for this code,
            // so no second impact follows.
            if (c == 29002) {
                StopCarried();
                live = 0;
                StartEffectObject(p.x, p.y, p.z, 3200, 1);
                PlayCommonSound(10, GetDistanceVolume(p.x, p.y, p.z));
            }
            // Start does not reset these two, so they are cleared here in case the object is
            // started again.
            nearCounter = nearFlag = 0;
            live = 0;
            StopCarried();
            StartImpact(c, p.x, p.y, p.z);
            return 1;
        }
    }

    // The sparks carry nothing and end at the near distance. The parameter given to Start is
    // passed on to the impact through followUp.
    if (c == CODE_SPEAR_SPARK || c == CODE_SPIRIT_SPARK) {
        const bool spear = c == CODE_SPEAR_SPARK;
        if (d2 < NEAR_SQUARED) {
            live = 0;
            StartEffectObject(p.x, p.y, p.z, spear ? 24001 : 24004, followUp);
            PlayEffectSound(8242, p.x, p.y, p.z, 0);
            return 1;
        }
        if (++sparkCounter % 3 == 0) StartFollowSparkEffect(p.x, p.y, p.z, spear ? 24000 : 24003, this);
    }

    if (const int trail = TrailHit(c)) {
        if (++trailCounter % 4 == 0) StartMonsterHitEffect(p.x, p.y, p.z, trail);
    } else if (c == 35102) {
        if (++ownTrailCounter % 4 == 0) StartMonsterHitEffect(p.x, p.y, p.z, 29005);
    }

    // The carried effect gets the position from before the move below, so it stays one step behind
    // the tracker.
    if (HoEffectObject* e = FindEffect(carried)) e->SetPos(p.x, p.y, p.z);

    if (c == CODE_GROUND_SHOT) {
        // The higher of the loaded stages' floors, below zero too; with no stage loaded, 0.
        const int ground = EffectGroundHeight(p.x, p.z, 0);
        // Tests the height the next step would reach, so the shot ends before it sinks: at height
        // 1500, falling 1600 a step over ground at 0, it would reach -100, and the impact is
        // placed at ground height.
        if (float(ground) > float(p.y) + velocity[1]) {
            live = 0;
            StopCarried();
            StartEffectObject(p.x, ground, p.z, 3200, 1);
            return 1;
        }
    }

    // Each step ends on whole units, so fractions of the velocity do not add up: 780.5 a step from
    // 0 gives 780, then 1560.
    for (int i = 0; i < 3; ++i)
        position[i] = float(ParticleTruncate(double(position[i]) + velocity[i]));
    return 1;
}

// ---- Moving shots ----

namespace {

struct ScriptShot {
    int code;
    const char* script;
    const char* impact;
    int light[3];
    int strength;
};
const ScriptShot ScriptShots[] = {
    {60710, "ZeltMummy", "ZeltMummyHit", {200, 44, 21}, 150},
    {70000, "SerqbusShot1", "SerqbusHit1", {100, 100, 255}, 150},
    {70001, "SerqbusShot2", "SerqbusHit2", {255, 50, 50}, 150},
    {70002, "SerqbusShot3", "SerqbusHit3", {108, 8, 136}, 200},
};
const ScriptShot* FindScriptShot(int code) {
    for (const ScriptShot& s : ScriptShots)
        if (s.code == code) return &s;
    return nullptr;
}

// The moves that carry two scripts and end near their target.
struct Move {
    int code;
    // The kept script is held in scripts[0], follows the move and is stopped at its end. The other
    // is started once and its handle dropped, so this class neither moves nor stops it; null means
    // there is none.
    const char* kept;
    const char* other;
};
const Move Moves[] = {
    {35634, "StygianlordParticle1", "StygianlordParticle3"},
    {60680, "IceColdEyeSkill1", "StygianlordParticle3"},
    {60681, "RedEyeHit2", "RedEyeHit4"},
    {60750, "Skill5_Mecanician_LandMining", nullptr},
};
const Move* FindMove(int code) {
    for (const Move& m : Moves)
        if (m.code == code) return &m;
    return nullptr;
}

} // namespace

void HoNewEffectMove::Launch(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int effectCode,
                             int firstFrame) {
    target[0] = toX;
    target[1] = toY;
    target[2] = toZ;
    SetPos(fromX, fromY, fromZ);
    // Main adds the distance travelled to the offset, while the position stays at the launch
    // point, so the offset has to start from zero.
    SetPosOffset(0, 0, 0);
    live = 1;
    SetCode(effectCode);
    frame = firstFrame;
}

int HoNewEffectMove::StartShot(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int effectCode) {
    if (live) return 0;
    Launch(fromX, fromY, fromZ, toX, toY, toZ, effectCode, 159);
    const int32_t from[3] = {fromX, fromY, fromZ};
    float u[3];
    MapUnitDirection(from, target, u);
    // A script shot starts its script here; a move starts its scripts in its first Main step.
    // Velocities count in units of 256, so 9 is 2304 map units a step. A code in neither table
    // still goes live, but without script or steering.
    if (const ScriptShot* s = FindScriptShot(effectCode)) {
        scripts[0] = StartParticleScript(s->script, fromX, fromY, fromZ, 0.0f);
        for (int i = 0; i < 3; ++i)
            velocity[i] = 9.0f * u[i];
    } else if (FindMove(effectCode)) {
        for (int i = 0; i < 3; ++i)
            velocity[i] = 5.0f * u[i];
    }
    return 1;
}

int HoNewEffectMove::Main() {
    if (!live) return 1;
    if (ModelStep()) return 1;
    const int c = GetCode();
    const ScriptShot* shot = FindScriptShot(c);
    const Move* move = FindMove(c);
    if (shot || move) {
        // stepCounter rises at the end of each full step, so this runs once, on the first.
        if (move && stepCounter == 0) {
            smVEC3 p{};
            GetCurrentPos(&p);
            scripts[0] = StartParticleScript(move->kept, p.x, p.y, p.z, 0.0f);
            if (move->other) StartParticleScript(move->other, p.x, p.y, p.z, 0.0f);
        }
        smVEC3 p{};
        GetCurrentPos(&p);
        const int32_t at[3] = {p.x, p.y, p.z};
        float u[3];
        MapUnitSteering(at, target, u);
        int64_t d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = (int64_t(target[i]) - at[i]) / 256;
        const double distance = std::sqrt(double(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        // The distance is in units of 256, so a shot ends within 2560 map units of its target and
        // a move within 5120.
        if (distance < (shot ? 10.0 : 20.0)) {
            StopParticleEmit(scripts[0]);
            scripts[0] = -1;
            if (shot) {
                StartParticleScript(shot->impact, p.x, p.y, p.z, 0.0f);
                StartFadingLight(target[0], target[1], target[2], shot->light[0], shot->light[1],
                                 shot->light[2], 255, shot->strength, 2);
            }
            live = 0;
            return 1;
        }
        // Each step adds 1 towards the target and, close in, scales the result down. Heading
        // straight in, a shot's speed goes from 20 to 21 * 0.75 = 15.75 and tends towards 3, a
        // move's towards 4, both small beside the end distances of 10 and 20.
        const double damping = shot ? 100.0 : 150.0;
        const float factor = shot ? 0.75f : 0.8f;
        for (int i = 0; i < 3; ++i) {
            velocity[i] += u[i];
            if (distance < damping) velocity[i] *= factor;
            offset[i] += velocity[i] * 256.0f;
        }
        // Read again because the offset has just changed; the script would otherwise lag a step
        // behind. It is held 256 map units lower than the effect.
        GetCurrentPos(&p);
        SetParticleScriptPos(scripts[0], float(p.x), float(p.y - 256), float(p.z));
    }
    // The step limit holds for every code and ends the effect without impact script or light.
    if (++stepCounter >= MOVE_SHOT_STEPS) {
        StopParticleEmit(scripts[0]);
        scripts[0] = -1;
        live = 0;
    }
    return 1;
}

int HoNewEffectMove::Draw(int x, int y, int z, int ax, int ay, int az) {
    // Without a model nothing is drawn here; the particle scripts are drawn elsewhere.
    if (!live || !model) return 1;
    smVEC3 at{};
    GetCurrentPos(&at);
    DrawEffectModel(model, frame, at, angles, colour, x, y, z, ax, ay, az);
    return 1;
}
