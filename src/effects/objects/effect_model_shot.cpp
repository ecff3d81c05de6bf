/*
 * Flies an animated model from a point toward a target, one step per Main call, and starts sounds
 * and further effects where it arrives. ModelFlyer looks up the model, lets Start turn the code
 * into speed, target and trail, then sets endFrame. Main advances the frame, rotates the forward
 * speed into the global TransformResult and calls Fly, which copies that result at once, moves the
 * shot and tests for arrival. flightState decides whether Main loops the model or plays it out.
 * Draw renders the model, the billboard and the ribbon made from the points StepTrail stored.
 */
#include "effects/objects/effect_model_shot.h"

#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_script_store.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "sound/game_sound.h"
#include "win32_sys.h"
#include "world/world_services.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SHOT_CODE_WEB = 35000;
// The two ring codes are also what the rain codes hand to StartTargetEffectObject when they drop,
// so they must stay in step with the last branch of Fly.
constexpr int SHOT_CODE_ARROW_RING = 40000;
constexpr int SHOT_CODE_TRAP_RING = 41000;
constexpr int SHOT_CODE_BOMB = 0x1010002;
constexpr int SHOT_CODE_BOMBER = 60752;
constexpr int SHOT_CODE_PIKE = 0x3020001;
constexpr int SHOT_CODE_WIND_ARROW = 0x4010003;
constexpr int SHOT_CODE_PERFECT_AIM = 0x4010004;
constexpr int SHOT_CODE_ARROW_RAIN = 0x4020003;
constexpr int SHOT_CODE_FIERCE_WIND = 0x4020004;
constexpr int SHOT_CODE_TRAP_RAIN = 0x4100004;

// Distances to the target, in the same units as positions. The aim distance of the rains is larger
// than their drop distance, so a rain turns downward for the steps between 35000 and 30000 before
// it lets go.
constexpr int SHOT_ARRIVE_NEAR = 10000;
constexpr int SHOT_ARC_NEAR = 20000;
constexpr int SHOT_RAIN_AIM = 35000;
constexpr int SHOT_RAIN_DROP = 30000;
constexpr float SHOT_TRAIL_BLEND = 120.0f;
constexpr int SHOT_TRAIL_HALF_WIDTH = 15;

// Works in double because the square of a coordinate difference of 50000 is already 2500000000,
// more than a 32-bit int holds.
double ShotDistance(const smVEC3& a, const int32_t b[3]) {
    const double dx = double(b[0]) - a.x, dy = double(b[1]) - a.y, dz = double(b[2]) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Codes that fly straight with the step vector and arrive by their own rule.
bool ShotFliesStraight(int code) {
    switch (code) {
    case SHOT_CODE_WEB:
    case SHOT_CODE_PIKE:
    case SHOT_CODE_WIND_ARROW:
    case SHOT_CODE_PERFECT_AIM:
    case SHOT_CODE_ARROW_RAIN:
    case SHOT_CODE_FIERCE_WIND:
    case SHOT_CODE_TRAP_RAIN:
        return true;
    default:
        return false;
    }
}

} // namespace

int EffectGroundHeight(int x, int z, int fallback) {
    bool found = false;
    int top = fallback;
    for (smSTAGE* stage : PlayStagePair.stage) {
        if (!stage) continue;
        const int h = stage->TopHeight(x, z);
        // The first loaded stage replaces the fallback instead of competing with it, so lower
        // ground is still reported: a fallback of 500 and a single stage top of -300 give -300.
        top = found ? std::max(top, h) : h;
        found = true;
    }
    return top;
}

int HoEffectPatDest::Start(int x, int y, int z, int tx, int ty, int tz, smMODEL* m, int effectCode,
                           int value) {
    if (!m || live) return 0;
    Reset();
    model = m;
    SetPosOffset(0, 0, 0);
    live = 1;
    // The same frame Main goes back to when a flying model nears its end, so the first pass and
    // the later loops show the same stretch.
    frame = EFFECT_MODEL_FRAME - 1;
    m->currentFrame = frame;
    SetPos(x, y, z);
    colour = 0;
    target[0] = tx;
    target[1] = ty;
    target[2] = tz;
    SetCode(effectCode);
    followUp = value;
    flightState = MODEL_SHOT_FLYING;
    forwardSpeed = 3072;
    frameStep = 40;
    verticalSpeed = 0.0f;
    // The trail is cleared before the switch below, because StartTrail turns it on there and
    // leaves trailOn alone when the animation is not found.
    trailOn = 0;
    trailCount = 0;
    trailAnimation = -1;
    // smAnglesTo leaves its answer in TransformResult, which later calls overwrite, so the angles
    // are copied out straight away.
    smAnglesTo(x, y, z, tx, ty, tz);
    flightAngles[0] = TransformResult.x & ANGLE_MASK;
    flightAngles[1] = TransformResult.y & ANGLE_MASK;
    flightAngles[2] = 0;
    angleX = flightAngles[0];
    // The model's heading runs opposite to the flight angle and is offset by 2048. Fly repeats
    // this formula when a rain turns, and the two must agree.
    heading = (-flightAngles[1] - 2048) & ANGLE_MASK;
    angleZ = 0;

    if (effectCode == SHOT_CODE_ARROW_RAIN || effectCode == SHOT_CODE_TRAP_RAIN) {
        // The flight angles were already taken from the given point, so the raise changes only the
        // distance tests and the later dive, not the first direction.
        target[1] += 60000;
        forwardSpeed = 2048;
    }
    switch (effectCode) {
    case SHOT_CODE_WEB: {
        forwardSpeed = 1024;
        // Moves the arrival point 7168 further along the ground line. With dx 3000 and dz 4000 the
        // line is 5000 long, so 4300 and 5734 are added. As a web arrives within 10000 of that
        // point, a level shot stops about 2832 short of the given target. A zero ground distance
        // is skipped to avoid dividing by zero.
        const double dx = double(tx) - x, dz = double(tz) - z;
        const double flat = std::sqrt(dx * dx + dz * dz);
        if (flat > 0.0) {
            target[0] += int(7168.0 * dx / flat);
            target[2] += int(7168.0 * dz / flat);
        }
        frameStep = 20;
        break;
    }
    case SHOT_CODE_ARROW_RING:
    case SHOT_CODE_TRAP_RING:
        forwardSpeed = 4608;
        StartTrail(effectCode == SHOT_CODE_ARROW_RING ? "Blur1.ini" : "CircleTrap.ini");
        break;
    case SHOT_CODE_BOMB:
    case SHOT_CODE_BOMBER: {
        forwardSpeed = 1024;
        const smVEC3 from{x, y, z};
        // The upward start of the arc: a far throw of 30000 or more gets twice the lift. Fly then
        // bends this speed toward the target's height at each step.
        verticalSpeed = ShotDistance(from, target) >= 30000.0 ? 800.0f : 400.0f;
        break;
    }
    case SHOT_CODE_PIKE:
        forwardSpeed = 2048;
        colour = -110;
        break;
    case SHOT_CODE_WIND_ARROW:
        forwardSpeed = 2304;
        break;
    case SHOT_CODE_PERFECT_AIM:
        forwardSpeed = 2304;
        // Places the billboard one flight step ahead of the shot and 200 higher for its start;
        // from then on Main sets it to the shot's own position at each step. The size is set only
        // when the billboard did start.
        smRotatePoint(0, 0, 2304, flightAngles[0], flightAngles[1], flightAngles[2]);
        if (billboard.Start(x + TransformResult.x, y + TransformResult.y + 200, z + TransformResult.z,
                            "SkillPerfectAim1.ini", EFFECT_PLAY_LOOP, 18))
            billboard.SetBillboardSize(10.0f, 400.0f);
        break;
    case SHOT_CODE_ARROW_RAIN:
        forwardSpeed = 2048;
        StartTrail("Blur1.ini");
        break;
    case SHOT_CODE_TRAP_RAIN:
        forwardSpeed = 2048;
        StartTrail("CircleTrap.ini");
        break;
    case SHOT_CODE_FIERCE_WIND:
        forwardSpeed = 3072;
        break;
    default:
        break;
    }
    return 1;
}

// Resets the point list and the key counters, so a new ribbon never joins up with old points. The
// blend mode is set on the material of the animation's image, and trailOn is raised last, once
// everything DrawTrail reads is in place.
int HoEffectPatDest::StartTrail(const char* animationName) {
    const int anim = EffectImages.FindAnimation(animationName);
    if (anim < 0) return -1;
    trailAnimation = anim;
    trailCount = 0;
    trailBlend = int32_t(SHOT_TRAIL_BLEND);
    trailKey = trailKeySteps = 0;
    trailHalfWidth = SHOT_TRAIL_HALF_WIDTH;
    if (const EffectAnimation* a = EffectImages.Animation(anim))
        SetEffectBlendMode(EffectMaterial(EffectImages.AnimationImage(anim)), a->blendType);
    trailOn = 1;
    return 1;
}

// Covers only the codes that end with a sound and one effect. The rains, the fierce wind and the
// ring arrows start theirs in Fly, and the web's hit waits for Main to finish the model. Only the
// two bombs pass followUp on from here; the arrows pass 1.
void HoEffectPatDest::ArrivalEffect(const smVEC3& at) {
    switch (GetCode()) {
    case SHOT_CODE_BOMBER:
        PlayEffectSound(4129, at.x, at.y, at.z, 0);
        StartEffectObject(at.x, at.y + 1000, at.z, 60752, followUp);
        break;
    case SHOT_CODE_BOMB:
        PlayEffectSound(4129, at.x, at.y, at.z, 0);
        StartEffectObject(at.x, at.y + 1000, at.z, 3000, followUp);
        break;
    case SHOT_CODE_WIND_ARROW:
        PlayEffectSound(4866, at.x, at.y, at.z, 0);
        StartEffectObject(at.x, at.y, at.z, 200, 1);
        break;
    case SHOT_CODE_PERFECT_AIM:
        PlayEffectSound(4865, at.x, at.y, at.z, 0);
        StartEffectObject(at.x, at.y, at.z, 200, 1);
        break;
    default:
        break;
    }
}

bool HoEffectPatDest::Fly(smVEC3& at) {
    const int c = GetCode();
    // Copied first because smAnglesTo, called further down for the rains, writes to the same
    // global.
    const int step[3] = {TransformResult.x, TransformResult.y, TransformResult.z};
    const bool flying = flightState == MODEL_SHOT_FLYING;
    // An arrival ends the flight: what it starts is started once, and the model plays out in
    // place. Mend: left flying, a straight shot repeated its arrival every step it stayed near
    // the target and flew on past it; a fierce-wind shot then looped its model and never ended.
    auto arrive = [&](int endOffset) {
        // A non-negative offset jumps the model close to its end, so only the fade is left. For a
        // web the frame lands 41 before the end and Main adds 2 per step, which takes 21 steps.
        // With -1 the frame is kept and the model plays on from where it was.
        if (endOffset >= 0) frame = endFrame * EFFECT_MODEL_FRAME - endOffset;
        billboard.SetLive(0);
        flightState = MODEL_SHOT_ARRIVED;
        ArrivalEffect(at);
    };

    if (ShotFliesStraight(c)) {
        for (int i = 0; i < 3; ++i)
            offset[i] += float(step[i]);
        GetCurrentPos(&at);
        // An arrived shot whose frame is still below Main's limit is moved by the lines above, but
        // must not reach the arrival tests again.
        if (!flying) return true;
        const double d = ShotDistance(at, target);
        switch (c) {
        case SHOT_CODE_WEB:
            if (d < SHOT_ARRIVE_NEAR) arrive(41);
            break;
        case SHOT_CODE_PIKE:
            if (d < SHOT_ARRIVE_NEAR) arrive(201);
            break;
        case SHOT_CODE_WIND_ARROW:
        case SHOT_CODE_PERFECT_AIM:
            if (d < SHOT_ARRIVE_NEAR)
                arrive(frameStep + 1);
            else
                StartBowEffect(at.x, at.y, at.z, 100, 100, 100, 150, 2520);
            break;
        case SHOT_CODE_FIERCE_WIND:
            // Started at every flying step, before the distance test, so the step of arrival
            // leaves this effect as well as the final one.
            StartSkillEffectObject(at.x, at.y, at.z, flightAngles[0], flightAngles[1], flightAngles[2], 50001,
                                   0);
            if (d < SHOT_ARRIVE_NEAR) {
                arrive(-1);
                StartSkillEffectObject(at.x, at.y, at.z, flightAngles[0], flightAngles[1], flightAngles[2],
                                       0x2020001, 0);
            }
            break;
        default: // the rains: they dive onto the ground halfway to the target
            if (d < SHOT_RAIN_AIM) {
                // Aims at a point 40000 below the raised target, which is 20000 above the height
                // first given. The new angles take effect in the next Main call, since this step's
                // vector is already spent.
                smAnglesTo(at.x, at.y, at.z, target[0], target[1] - 40000, target[2]);
                flightAngles[0] = TransformResult.x & ANGLE_MASK;
                flightAngles[1] = TransformResult.y & ANGLE_MASK;
                angleX = flightAngles[0];
                heading = (-flightAngles[1] - 2048) & ANGLE_MASK;
            }
            if (d < SHOT_RAIN_DROP) {
                arrive(-1);
                StartEffectObject(at.x, at.y, at.z, 35401, 1);
                // The ring shot is sent to the ground point halfway between here and the target:
                // from x 10000 to a target x of 30000 it aims at 20000. It also inherits followUp.
                const int toX = (at.x + target[0]) / 2, toZ = (at.z + target[2]) / 2;
                StartTargetEffectObject(
                    at.x, at.y, at.z, toX, at.y - 40000, toZ,
                    c == SHOT_CODE_ARROW_RAIN ? SHOT_CODE_ARROW_RING : SHOT_CODE_TRAP_RING, followUp);
            }
            break;
        }
        return true;
    }

    if (c == SHOT_CODE_BOMBER || c == SHOT_CODE_BOMB) {
        const double dy = double(target[1]) - at.y;
        const double d = ShotDistance(at, target);
        // Pulls the vertical speed toward the target's height by its share of the remaining
        // distance. At 6000 above the target and 12000 away that is -0.5 * 120 = -60 for the step;
        // within 10000 the pull is halved. The test keeps a zero distance from dividing.
        if (d > 0.0) verticalSpeed += float(dy / d * (d > SHOT_ARRIVE_NEAR ? 120.0 : 60.0));
        // Only a fast upward speed is cut back, 5000 becoming 3750; downward speed has no such
        // limit.
        if (verticalSpeed >= 5000.0f) verticalSpeed *= 0.75f;
        offset[0] += float(step[0]);
        offset[1] += verticalSpeed;
        offset[2] += float(step[2]);
        GetCurrentPos(&at);
        StartEffectObject(at.x + effect_recipes::Roll(-1000, 999), at.y + effect_recipes::Roll(-1000, 999),
                          at.z + effect_recipes::Roll(-1000, 999), 4000, 1);
        angleX = (angleX + 128) & ANGLE_MASK;
        const double left = ShotDistance(at, target);
        if (left < SHOT_ARC_NEAR) {
            const int ground = EffectGroundHeight(at.x, at.z, at.y);
            // Bursts when the ground is less than 4000 below, or the target is within 3000.
            // Without a loaded stage the ground height equals the shot's own height, so the bomb
            // bursts as soon as it comes within 20000.
            if (ground > at.y - 4000 || left < 3000) {
                billboard.SetLive(0);
                flightState = MODEL_SHOT_ARRIVED;
                Reset();
                ArrivalEffect(at);
                // The bomb has no play-out, so false makes Main return before it touches the
                // billboard or the trail of a shot that was just reset.
                return false;
            }
        }
        return true;
    }

    // The ring arrows: they fly until they strike the ground.
    for (int i = 0; i < 3; ++i)
        offset[i] += float(step[i]);
    GetCurrentPos(&at);
    if (flying && EffectGroundHeight(at.x, at.z, at.y) > at.y - 4000) {
        billboard.SetLive(0);
        // Multiplied out, this is endFrame * 160 - frameStep * 5 - 1, the same form as the limit
        // in Main where the fade begins.
        frame = (endFrame * 32 - frameStep) * 5 - 1;
        flightState = MODEL_SHOT_ARRIVED;
        if (c == SHOT_CODE_ARROW_RING) StartEffectObject(at.x, at.y, at.z, 53000, 1);
        if (c == SHOT_CODE_TRAP_RING) StartEffectObject(at.x, at.y, at.z, 42000, 1);
    }
    return true;
}

int HoEffectPatDest::Main() {
    if (!live) return 1;
    smVEC3 at{};
    GetCurrentPos(&at);
    if (frame > endFrame * EFFECT_MODEL_FRAME - 1) {
        billboard.SetLive(0);
        Reset();
        // The position was read before Reset, so the web's hit effect appears where the model
        // finished. Code 30000 leads to the Web recipe among the monster hits.
        if (GetCode() == SHOT_CODE_WEB) StartMonsterHitEffect(at.x, at.y, at.z, 30000);
        return 1;
    }
    // The last five frame steps are the fade: with a frameStep of 40 it starts 201 before the end,
    // and from there the frame moves by 4 and colour drops by 2 per step. A flying shot is sent
    // back to the start on reaching the limit.
    const int limit = endFrame * EFFECT_MODEL_FRAME - frameStep * 5 - 1;
    if (frame > limit) {
        colour -= 2;
        frame += frameStep / 10;
    } else {
        frame += frameStep;
        if (frame >= limit && flightState == MODEL_SHOT_FLYING) frame = EFFECT_MODEL_FRAME - 1;
    }
    // Arrived, the model plays out where it stopped.
    if (frame >= limit && flightState != MODEL_SHOT_FLYING) return 1;
    // Fly takes its step from the global result of this call, so nothing that rotates or measures
    // angles may come between them.
    smRotatePoint(0, 0, forwardSpeed, flightAngles[0], flightAngles[1], flightAngles[2]);
    if (!Fly(at)) return 1;
    billboard.SetPos(at.x, at.y, at.z);
    billboard.Main();
    StepTrail(at);
    return 1;
}

void HoEffectPatDest::StepTrail(const smVEC3& at) {
    if (!trailOn) return;
    const int n = std::min(trailCount + 1, MODEL_SHOT_TRAIL_MAX);
    // Shifts from the oldest end so that no point is overwritten before it is copied. At fifteen
    // points the oldest drops off.
    for (int i = n - 1; i > 0; --i)
        for (int k = 0; k < 3; ++k)
            trail[i][k] = trail[i - 1][k];
    trail[0][0] = at.x;
    trail[0][1] = at.y;
    trail[0][2] = at.z;
    trailCount = n;
    // The band's keys loop past the first; the trail keeps its own blend.
    const EffectAnimation* a = EffectImages.Animation(trailAnimation);
    if (!a || trailKey >= a->KeyCount()) return;
    if (++trailKeySteps >= EffectKeyDelay(*a->Key(trailKey))) {
        trailKeySteps = 0;
        // With five keys the order is 0, 1, 2, 3 and then 1, 2, 3 again, so the last key is not
        // shown. A single key stays at 0 through the min.
        trailKey = trailKey + 1 >= a->KeyCount() - 1 ? std::min(1, a->KeyCount() - 1) : trailKey + 1;
    }
}

void HoEffectPatDest::DrawTrail(int x, int y, int z, int ax, int ay, int az) {
    const EffectAnimation* a = EffectImages.Animation(trailAnimation);
    const int image = EffectImages.AnimationImage(trailAnimation);
    smMTRL* m = EffectMaterial(image);
    // A ribbon needs two points to make one segment, so nothing is drawn on the first step after
    // the start.
    if (!a || a->keys.empty() || !m || trailCount < 2) return;
    m->twoSided = 1;
    smPIPELINE& p = MainPipeline;
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    ImageMaterials->SetFrameMode(m, a->Key(trailKey)->image);
    p.SetView(x, y, z, ax, ay, az);
    const uint32_t stamp = uint32_t(frameStamp);
    const double w = double(trailHalfWidth) * 20.0;
    const int segments = trailCount - 1;
    for (int i = 0; i < segments; ++i) {
        double n[3];
        double length = 0.0;
        for (int k = 0; k < 3; ++k) {
            n[k] = double(trail[i][k]) + trail[i + 1][k];
            length += n[k] * n[k];
        }
        length = std::sqrt(length);
        for (double& v : n)
            v = length > 0.0 ? v / length : 0.0;
        // inner i, outer i, inner i+1, outer i+1
        for (int corner = 0; corner < 4; ++corner) {
            const int32_t* pt = trail[i + corner / 2];
            const double side = corner % 2 ? w : -w;
            // Each segment has four vertices and two faces of its own, so fifteen points fill 14 *
            // 4 = 56 vertices and 28 faces, exactly the size of the member arrays. Raising the
            // trail length grows both through the same constant.
            smSTAGE_VERTEX& v = trailVertices[i * 4 + corner];
            v = smSTAGE_VERTEX{};
            v.drawStamp = stamp + 1;
            v.x = ParticleTruncate(pt[0] + n[0] * side);
            v.y = ParticleTruncate(pt[1] + n[1] * side);
            v.z = ParticleTruncate(pt[2] + n[2] * side);
            v.colour[0] = v.colour[1] = v.colour[2] = 255;
            v.colour[3] = int16_t(std::clamp(trailBlend, 0, 255));
        }
        // The texture runs along the ribbon from the newest point. With fifteen points the last
        // edge is at 14/15, as the divisor is the point count and not the segment count.
        const float u0 = float(i) / float(trailCount), u1 = float(i + 1) / float(trailCount);
        const uint16_t base = uint16_t(i * 4);
        const uint16_t corners[2][3] = {{base, uint16_t(base + 1), uint16_t(base + 2)},
                                        {uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)}};
        const float us[2][3] = {{u0, u0, u1}, {u1, u0, u1}};
        const float vs[2][3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}};
        for (int f = 0; f < 2; ++f) {
            smPIPE_TEXLINK& uv = trailUvs[i * 2 + f];
            uv = smPIPE_TEXLINK{{us[f][0], us[f][1], us[f][2]}, {vs[f][0], vs[f][1], vs[f][2]}, 0, nullptr};
            smSTAGE_FACE& face = trailFaces[i * 2 + f];
            face = smSTAGE_FACE{};
            face.drawStamp = stamp + 1;
            for (int k = 0; k < 3; ++k)
                face.v[k] = corners[f][k];
            face.material = uint16_t(image);
            // The face keeps a pointer into trailUvs, a member array, so the coordinates outlive
            // this loop and are still there when the pipeline flushes.
            face.texLinks = &uv;
        }
    }
    p.BeginFrameEx(trailVertices, int32_t(stamp));
    for (int f = 0; f < segments * 2; ++f)
        p.QueueStageFace(&trailFaces[f]);
    p.SetClipMask(60);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    ++frameStamp;
}

int HoEffectPatDest::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live) return 1;
    HoEffectPat::Draw(x, y, z, ax, ay, az);
    billboard.Draw(x, y, z, ax, ay, az);
    if (trailOn && trailAnimation >= 0) DrawTrail(x, y, z, ax, ay, az);
    return 1;
}

HoEffectPatDest* ModelFlyer(int x, int y, int z, int tx, int ty, int tz, const char* dataFile, int code,
                            int value) {
    const int slot = FindEffectModelSlot(dataFile);
    smMODEL* m = slot >= 0 ? EffectObjects.models[slot] : nullptr;
    if (!m) effect_recipes::NoteMissingAnimation(dataFile);
    auto* shot = new HoEffectPatDest();
    shot->Start(x, y, z, tx, ty, tz, m, code, value);
    // Start does not set endFrame, so it has to be filled in here, before the first Main call
    // measures the frame against it.
    shot->endFrame = slot >= 0 ? EffectObjects.endFrames[slot] : 0;
    return shot;
}
