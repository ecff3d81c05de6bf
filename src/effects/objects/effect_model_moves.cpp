// The moving shots that fly a model or a missile: the shadow shots posed by their model's root,
// the linked shot launched from a bone of its playing model, and the two missiles that end in a
// bomb burst.
#include "effects/master/effect_master.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_tracker.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "units/unit.h"
#include "win32_sys.h"

#include <cmath>

namespace {

constexpr int MOVE_CODE_SHADOW = 35639;
constexpr int MOVE_CODE_MYSTERY = 29014;
constexpr int MOVE_CODE_LINKED = 35633;
constexpr int MOVE_CODE_MISSILE = 35630;
constexpr int MOVE_CODE_SEEKER = 35631;
constexpr int MOVE_SHADOW_WAIT_FRAME = 1600;

// The length of the difference in whole map units.
double MoveMapDistance(const int32_t from[3], const int32_t to[3]) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        // The subtraction is done in 64 bits so that far-apart points cannot overflow. Each axis
        // drops its fraction: a difference of 300 counts as 1 unit, 200 as 0.
        const double d = double((int64_t(to[i]) - from[i]) / 256);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Pitch and the stored heading (the model faces the other way) toward the point.
void MoveFaceToward(const int32_t from[3], int toX, int toY, int toZ, int32_t angles[3]) {
    // smAnglesTo leaves its answer in the global TransformResult, which has to be read before
    // another call overwrites it.
    smAnglesTo(from[0], from[1], from[2], toX, toY, toZ);
    angles[0] = TransformResult.x & ANGLE_MASK;
    angles[1] = (-TransformResult.y - 2048) & ANGLE_MASK;
    angles[2] = 0;
}

} // namespace

// Poses the bone chain at the current frame and adds the bone's origin to the start point. It
// reads bone, frame, angles and target, so all of them must be set before the call.
void HoNewEffectMove::TakeLaunchPoint(const int32_t from[3]) {
    // Without the bone the launch point and the distance stay 0.
    if (!AnimateBoneChain(bone, frame, angles[0], angles[1], 0)) return;
    int32_t p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    for (int i = 0; i < 3; ++i)
        launch[i] = from[i] + p[i];
    startDistance = float(MoveMapDistance(launch, target));
}

// Launches the shot, then adds what its code needs: facing, particle scripts, and a launch bone or
// a first velocity. A code outside the switch is still launched and gives 1.
int HoNewEffectMove::StartModelShot(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, smMODEL* m,
                                    int effectCode) {
    if (live || !m) return 0;
    Launch(fromX, fromY, fromZ, toX, toY, toZ, effectCode, 159);
    model = m;
    const int32_t from[3] = {fromX, fromY, fromZ};
    switch (effectCode) {
    case MOVE_CODE_SHADOW:
    case MOVE_CODE_MYSTERY: {
        MoveFaceToward(from, toX, toY, toZ, angles);
        bone = m->FindMesh("root");
        TakeLaunchPoint(from);
        m->currentFrame = 159;
        const bool shadow = effectCode == MOVE_CODE_SHADOW;
        scripts[0] =
            StartParticleScript(shadow ? "ShadowParticle1" : "DMysteryParticle1", fromX, fromY, fromZ, 0.0f);
        scripts[1] =
            StartParticleScript(shadow ? "ShadowParticle2" : "DMysteryParticle2", fromX, fromY, fromZ, 0.0f);
        break;
    }
    case MOVE_CODE_MISSILE: {
        MoveFaceToward(from, toX, toY, toZ, angles);
        scripts[0] = StartParticleScript("DMachineParticle1", fromX, fromY, fromZ, 0.0f);
        float u[3];
        MapUnitDirection(from, target, u);
        // Velocity is in map units per step, so the missile starts at 10 units a step along the
        // straight line to its target.
        for (int i = 0; i < 3; ++i)
            velocity[i] = 10.0f * u[i];
        break;
    }
    case MOVE_CODE_SEEKER: {
        scripts[0] = StartParticleScript("DMachineParticle1", fromX, fromY, fromZ, 0.0f);
        // A slow rise with a little drift before it turns on its target.
        velocity[0] = float(win_rand() % 4 - 2);
        velocity[1] = 6.0f;
        velocity[2] = float(win_rand() % 4 - 2);
        // The model faces along its first velocity, not toward the target; the factor 256 turns
        // map units into position units.
        MoveFaceToward(from, fromX + int(velocity[0] * 256), fromY + int(velocity[1] * 256),
                       fromZ + int(velocity[2] * 256), angles);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Unlike StartModelShot this accepts a null model: the bone is then null too, and the shot flies
// without a launch offset.
int HoNewEffectMove::StartLinked(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, smMODEL* m,
                                 int effectCode) {
    if (live) return 0;
    Launch(fromX, fromY, fromZ, toX, toY, toZ, effectCode, 160);
    model = m;
    const int32_t from[3] = {fromX, fromY, fromZ};
    MoveFaceToward(from, toX, toY, toZ, angles);
    bone = m ? m->FindMesh("Object13") : nullptr;
    TakeLaunchPoint(from);
    if (m) m->currentFrame = 160;
    return 1;
}

// Moves the shot by one step and returns true for the four codes it handles; false leaves the step
// to the caller, as for MOVE_CODE_MYSTERY.
bool HoNewEffectMove::ModelStep() {
    const int c = GetCode();
    if (c != MOVE_CODE_SHADOW && c != MOVE_CODE_LINKED && c != MOVE_CODE_MISSILE && c != MOVE_CODE_SEEKER)
        return false;
    // Ends the shot and stops only the script in slot 0; the shadow's arrival stops slot 1 itself
    // before calling this.
    auto end = [this]() {
        StopParticleEmit(scripts[0]);
        scripts[0] = -1;
        live = 0;
    };
    smVEC3 p{};
    GetCurrentPos(&p);
    int32_t at[3] = {p.x, p.y, p.z};

    // The shadow holds its place while its model plays: from frame 159, ten steps of 160 reach
    // 1759, and the flight begins on the eleventh.
    if (c == MOVE_CODE_SHADOW && frame < MOVE_SHADOW_WAIT_FRAME) {
        frame += 160;
    } else if (c == MOVE_CODE_LINKED) {
        if (!scriptsStarted) {
            scriptsStarted = 1;
            scripts[0] = StartParticleScript("StygianlordParticle2", launch[0], launch[1], launch[2], 0.0f);
        }
        if (phase == 0) {
            frame += 120;
            // Stays zero when the bone cannot be posed, so the shot's own position is used.
            int32_t b[3] = {0, 0, 0};
            if (AnimateBoneChain(bone, frame, angles[0], angles[1], 0)) BoneSpacePoint(bone, 0, 0, 0, b);
            for (int i = 0; i < 3; ++i)
                launch[i] = at[i] + b[i];
            // The bone carries the shot along; only its height steers, by what is left of the way.
            // Mend: the distance left, not the start distance less it: that difference is 0 at the
            // start, so the shot would end its flight on its first step unless the bone moved 15
            // units.
            const double left = MoveMapDistance(launch, target);
            // Adds the vertical share of the remaining way: a target 60 units higher at a distance
            // of 100 adds 0.6. The test keeps a shot exactly on its target from dividing by zero.
            if (left > 0.0) velocity[1] += float(double((int64_t(target[1]) - launch[1]) / 256) / left);
            if (left < 100.0) velocity[1] *= 0.75f;
            // Changes the base position only, so launch shows the new height from the next step
            // on.
            offset[1] += velocity[1] * 256.0f;
            SetParticleScriptPos(scripts[0], float(launch[0]), float(launch[1]), float(launch[2]));
            if (left < 15.0) {
                StopParticleEmit(scripts[0]);
                scripts[0] = -1;
                StartParticleScript("StygianlordHit1", launch[0], launch[1], launch[2], 0.0f);
                // After the hit the object stays live to fade its model, 5 per step, until
                // countdown runs out.
                phase = 1;
            }
        } else {
            colour -= 5;
            if (--countdown < 1) end();
        }
    } else {
        float u[3];
        // Steering adds a pull toward the target to the velocity instead of replacing it, so the
        // shot curves. Both the pull and d are taken from the position before this step's move.
        MapUnitSteering(at, target, u);
        const double d = MoveMapDistance(at, target);
        for (int i = 0; i < 3; ++i)
            velocity[i] += u[i];
        if (c == MOVE_CODE_SEEKER) {
            const double speed =
                std::sqrt(double(velocity[0]) * velocity[0] + double(velocity[1]) * velocity[1] +
                          double(velocity[2]) * velocity[2]);
            // Limits the seeker's speed by braking: 10 units a step becomes 8.
            if (speed > 9.0)
                for (float& v : velocity)
                    v *= 0.8f;
        }
        const double damping = c == MOVE_CODE_SEEKER ? 84.0 : 100.0;
        const float factor = c == MOVE_CODE_SHADOW ? 0.85f : (c == MOVE_CODE_MISSILE ? 0.8f : 0.75f);
        // Close in, the pull and the damping balance at a low speed, which keeps the shot from
        // racing past or circling its target. For the missile that is 4 units a step, since (4 +
        // 1) * 0.8 = 4, well inside its hit distance of 10.
        if (d < damping)
            for (float& v : velocity)
                v *= factor;
        for (int i = 0; i < 3; ++i)
            offset[i] += velocity[i] * 256.0f;
        GetCurrentPos(&p);
        const int32_t now[3] = {p.x, p.y, p.z};
        // The angles come from the old and the new position, so the model points along the path it
        // really flew; the position must be read again after the offset changes.
        smAnglesTo(at[0], at[1], at[2], now[0], now[1], now[2]);
        angles[0] = TransformResult.x & ANGLE_MASK;
        const int turn = TransformResult.y & ANGLE_MASK;
        // Folds the turn into -2048 to 2047 before adding half a turn, which keeps the heading
        // within 0 to 4095: 3072 becomes -1024, then 1024.
        angles[1] = 2048 + (turn >= 2048 ? turn - 4096 : turn);
        angles[2] = 0;
        if (c == MOVE_CODE_SHADOW) {
            MoveParticleScript(scripts[0], float(now[0]), float(now[1]), float(now[2]));
            SetParticleScriptPos(scripts[1], float(now[0]), float(now[1]), float(now[2]));
            // The distance is the one before the move, so the hit comes on the step after the shot
            // gets within 10 units. The light stands at the target, the particles at the shot.
            if (d < 10.0) {
                StartFadingLight(target[0], target[1], target[2], 255, 100, 50, 255, 250, 2);
                StartParticleScript("DMachineParticle2", now[0], now[1], now[2], 0.0f);
                StartParticleScript("ShadowMagic1", now[0], now[1], now[2], 0.0f);
                StopParticleEmit(scripts[1]);
                scripts[1] = -1;
                end();
            }
        } else {
            const float behind = c == MOVE_CODE_MISSILE ? 4.0f : 3.0f;
            // The trail is placed several steps behind the model: a missile at 10 units a step has
            // it 40 units back.
            SetParticleScriptPos(scripts[0], float(now[0]) - velocity[0] * 256.0f * behind,
                                 float(now[1]) - velocity[1] * 256.0f * behind,
                                 float(now[2]) - velocity[2] * 256.0f * behind);
            if (c == MOVE_CODE_MISSILE && d < 10.0) {
                StartIronBombHit(target[0], target[1], target[2]);
                end();
            } else if (c == MOVE_CODE_SEEKER && d < 15.0) {
                StartBombShotExplosion(target[0], target[1], target[2]);
                end();
            }
        }
    }
    // A shot that has not arrived within the step limit ends here without a hit effect. Waiting
    // and fading steps count too.
    if (live && ++stepCounter >= MOVE_SHOT_STEPS) end();
    return true;
}
