/*
 * Steps, places and draws the elements of scripted effect models. EffectModel hands placement,
 * time and draw calls to its elements and goes inactive once all of them have. A quad, streak or
 * mesh element runs one visual object through repeated cycles, while a particle system ages and
 * refills a fixed pool whose entries get their world position once, at spawn. Elements hold their
 * placement in worldPosition and worldAngles, so Place has to run before the step or draw that
 * should see a move. Textures and meshes are looked up by file name in the shared resource cache
 * at draw time.
 */
#include "effects/scripted/effect_model.h"

#include <algorithm>
#include <cmath>

#include "effects/objects/particle_sequences.h"
#include "effects/scripted/effect_draw.h"
#include "effects/scripted/effect_resource_cache.h"
#include "engine/engine_math.h"

namespace {

// Mesh frames run at 30 a second of 160 ticks each.
constexpr float kMeshTicksPerSecond = 4800.0f;

void Integrate(float* value, const float* rate, int n, float seconds) {
    for (int i = 0; i < n; ++i)
        value[i] += rate[i] * seconds;
}

void CopyVec(float* to, const float* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// The vector scaled to length one; a zero vector is divided by one.
ParticleVec3 Normalised(const float* v) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The self-comparison fails only for NaN, so a NaN length is also replaced by one and the
    // division leaves the components as they are.
    if (len == 0.0f || !(len == len)) len = 1.0f;
    return {v[0] / len, v[1] / len, v[2] / len};
}

} // namespace

bool HoEffectModelControllerInterface::EndCycle(HoEffectModelInterface& m) {
    m.cycleTime = 0.0f;
    m.eventCursor = -1;
    cyclesDone += 1.0f;
    if (loopCount > 0 && cyclesDone >= float(loopCount)) {
        active = 0;
        m.visible = 0;
        return false;
    }
    return true;
}

bool HoEffectModelControllerInterface::StepQuad(HoEffectModelInterface& m, EffectTextureAnimation& animation,
                                                float seconds, bool integrateSize) {
    if (!active) return false;
    // The delay is tested before elapsedTime advances. With a startDelay of 0.5 and steps of 0.25,
    // the first two steps only count time and the third, at 0.5, is the first to animate.
    if (m.elapsedTime >= m.startDelay) {
        Integrate(m.colour, m.colourRate, 4, seconds);
        // Only the textured quad grows by its size rate; a streak takes sizes from set events.
        if (integrateSize) Integrate(m.size, m.sizeRate, 3, seconds);
        CopyVec(m.position, worldPosition);
        m.cycleTime += seconds;
        // The cycle ends before the events are applied, so on a wrap they are applied with the
        // cycle time at zero and the cursor rewound.
        if (m.cycleLength <= m.cycleTime) EndCycle(m);
        ApplyEffectEvents(m, events);
        animation.Step(seconds);
    }
    m.elapsedTime += seconds;
    return true;
}

bool HoEffectTextureController::Main(float seconds) {
    return StepQuad(model, model.animation, seconds, true);
}

bool HoEffectTextureController::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                     int camAngleZ) {
    if (!model.visible) return false;
    // Copied again here because the owner may have called Place since the last step; without it
    // the quad would lag behind.
    CopyVec(model.position, worldPosition);
    return DrawEffectTextureModel(model, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

bool HoEffectBillboardAxialController::Main(float seconds) {
    return StepQuad(model, model.animation, seconds, false);
}

bool HoEffectBillboardAxialController::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                            int camAngleZ) {
    if (!model.visible) return false;
    CopyVec(model.position, worldPosition);
    const char* file = model.animation.Current();
    if (!file) return false;
    EffectQuad q;
    q.kind = EFFECT_QUAD_AXIAL;
    // Both ends are offsets from the element's position, so the streak moves with the model but
    // does not turn with worldAngles.
    for (int i = 0; i < 3; ++i) {
        q.centre[i] = model.position[i] + model.axisStart[i];
        q.end[i] = model.position[i] + model.axisEnd[i];
        q.size[i] = model.size[i];
    }
    for (int i = 0; i < 4; ++i)
        q.colour[i] = model.colour[i];
    q.texture = GetEffectResourceCache()->GetTexture(file);
    if (q.texture < 0) return false;
    return DrawEffectQuad(q, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// A mesh cycle ends on its frame count, not on cycleLength: a step of 0.1 seconds adds 480 ticks,
// which is three frames, and reaching frameLength rewinds to frame 0.
bool HoEffectMeshController::Main(float seconds) {
    if (!active) return false;
    HoEffectMeshModel& m = model;
    if (m.elapsedTime >= m.startDelay) {
        m.frameTicks += seconds * kMeshTicksPerSecond;
        m.cycleTime += seconds;
        Integrate(m.colour, m.colourRate, 4, seconds);
        if (m.frameTicks >= float(m.frameLength)) {
            m.frameTicks = 0.0f;
            EndCycle(m);
        }
        ApplyEffectEvents(m, events);
    }
    m.elapsedTime += seconds;
    return true;
}

bool HoEffectMeshController::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) {
    HoEffectMeshModel& m = model;
    if (m.elapsedTime < m.startDelay) return false;
    CopyVec(m.position, worldPosition);
    m.angles[0] = worldAngles[0];
    // The heading is mirrored and turned by half a circle, and the mask brings it back into
    // 0..4095: a world angle of 512 gives -2560, which becomes 1536. The other two angles pass
    // through unchanged.
    m.angles[1] = float((-EffectAngle(worldAngles[1]) - 2048) & 4095);
    m.angles[2] = worldAngles[2];
    if (!m.visible) return false;
    EffectMeshDraw d;
    d.model = GetEffectResourceCache()->GetMesh(m.meshFile.c_str(), m.skeletonFile.c_str());
    if (!d.model) return false;
    CopyVec(d.position, m.position);
    CopyVec(d.angles, m.angles);
    for (int i = 0; i < 4; ++i)
        d.colour[i] = m.colour[i];
    d.frame = EffectClampInt(m.frameTicks, EFFECT_WORLD_LIMIT);
    d.blendType = m.blendType;
    return DrawEffectMesh(d, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

int HoEffectParticleController::VisibleCount() const {
    int n = 0;
    for (const HoEffectTextureModel& e : pool)
        n += e.visible ? 1 : 0;
    return n;
}

// Works out how many particles this step emits, then ages the pool and fills free entries in a
// single pass. It returns true even when inactive, so callers must read active to learn that the
// system has ended.
bool HoEffectParticleController::Main(float seconds) {
    if (!active) return true;
    runTime += seconds;
    float wanted = emitRate * seconds;
    // Fractions of a particle are saved up in emitCarry and paid out one whole particle at a time.
    // With an emitRate of 2 and steps of 0.25, wanted is 0.5: two steps bring the carry to 1.0,
    // and the third takes it back, wants 1.5, emits one and saves 0.5.
    if (emitCarry >= 1.0f) {
        emitCarry -= 1.0f;
        wanted += 1.0f;
    }
    float n = std::trunc(wanted);
    if (!(n == n) || n < 0.0f) n = 0.0f;
    emittedCount += n;
    // With loops set, emission stops for good once the count reaches emitLoops times
    // particleCount, and the step that reaches it spawns nothing. The system stays active until
    // the last live particle has died, so that those still get stepped.
    if (emitLoops > 0 && emittedCount >= float(emitLoops) * particleCount) {
        if (liveCount == 0.0f) active = 0;
        n = 0.0f;
    }
    emitCarry += wanted - n;
    // A full system drops its saved fraction, so no backlog is paid out when particles die.
    if (liveCount >= particleCount) emitCarry = 0.0f;
    // The whole emission counts toward the loops; only the spawning stops at the pool's size
    // (which also keeps the number an int).
    int spawns = int(std::min(n, float(EFFECT_PARTICLE_POOL)));
    for (HoEffectTextureModel& e : pool) {
        if (e.visible) {
            Integrate(e.position, e.velocity, 3, seconds);
            Integrate(e.colour, e.colourRate, 4, seconds);
            e.cycleTime += seconds;
            e.elapsedTime += seconds;
            ApplyEffectEvents(e, events);
            if (e.elapsedTime >= e.cycleLength) {
                Free(e);
                liveCount -= 1.0f;
            }
        }
        // Not an else branch: an entry freed just above can be filled again in the same pass. A
        // new particle is first moved and aged on the next step, and spawns that find no free
        // entry are dropped.
        if (spawns > 0 && !e.visible) {
            Spawn(e);
            liveCount += 1.0f;
            --spawns;
            e.eventCursor = -1;
        }
    }
    return true;
}

void HoEffectParticleController::Free(HoEffectTextureModel& e) {
    // The names are moved out before Reset and back after it, otherwise the reset would throw away
    // the storage the next spawn reuses.
    std::vector<std::string> names = std::move(e.animation.files);
    e.Reset();
    e.animation.files = std::move(names);
}

// Expects an entry that is in its default state, since fields not set here, such as colourRate,
// keep what they had. The position stays local to the spawn volume until the last lines move it
// into the world.
void HoEffectParticleController::Spawn(HoEffectTextureModel& e) {
    e.visible = 1;
    if (spawn) spawn->RandomPoint(e.position);
    e.elapsedTime = 0.0f;
    e.cycleLength = RandomFloat(lifeLow, lifeHigh);
    const ParticleVec4 c = RandomVec4({colourLow[0], colourLow[1], colourLow[2], colourLow[3]},
                                      {colourHigh[0], colourHigh[1], colourHigh[2], colourHigh[3]});
    for (int i = 0; i < 4; ++i)
        e.colour[i] = c[size_t(i)];
    const ParticleVec3 s =
        RandomVec3({sizeLow[0], sizeLow[1], sizeLow[2]}, {sizeHigh[0], sizeHigh[1], sizeHigh[2]});
    CopyVec(e.size, s.data());
    // The entry's name keeps its room from the last spawn: no allocation once the pool has run.
    e.animation.files.resize(1);
    e.animation.files[0] = texture;
    const ParticleVec3 vLow = {velocityLow[0], velocityLow[1], velocityLow[2]};
    const ParticleVec3 vHigh = {velocityHigh[0], velocityHigh[1], velocityHigh[2]};
    if (velocityType == EFFECT_VELOCITY_RANDOM) {
        const ParticleVec3 v = RandomVec3(vLow, vHigh);
        CopyVec(e.velocity, v.data());
        if (particleType == EFFECT_PARTICLE_AXIAL) {
            e.quadType = EFFECT_QUAD_TYPE_AXIAL;
            // The axis is a second draw from the velocity range, independent of the velocity, so
            // the streak need not point along its motion.
            const ParticleVec3 a = RandomVec3(vLow, vHigh);
            CopyVec(e.axis, Normalised(a.data()).data());
        }
    } else {
        const ParticleVec3 r = RandomVec3(vLow, vHigh);
        // Must run while the position is still local, as it gives the direction away from the
        // volume's origin. Only the x component of the range serves as speed: a point at (3, 0, 4)
        // with r[0] of 10 gets the velocity (6, 0, 8). A negative speed moves inward and flips the
        // axis with it, and a point at the origin stays still.
        const ParticleVec3 dir = Normalised(e.position);
        for (int i = 0; i < 3; ++i)
            e.velocity[i] = dir[size_t(i)] * r[0];
        if (particleType == EFFECT_PARTICLE_AXIAL) {
            e.quadType = EFFECT_QUAD_TYPE_AXIAL;
            for (int i = 0; i < 3; ++i)
                e.axis[i] = r[0] < 0.0f ? -dir[size_t(i)] : dir[size_t(i)];
        }
    }
    // The emitter's offset turns with the model; spawn points and velocities do not.
    const double limit = double((1 << 17) - 1);
    // The rotation works on integers in 1/256 map units, and the limit cuts an offset component at
    // just under 512 map units.
    smRotatePoint(EffectClampInt(double(offset[0]) * 256.0, limit),
                  EffectClampInt(double(offset[1]) * 256.0, limit),
                  EffectClampInt(double(offset[2]) * 256.0, limit), EffectAngle(worldAngles[0]),
                  (EffectAngle(worldAngles[1]) + 2048) & 4095, EffectAngle(worldAngles[2]));
    const smVEC3 turned = TransformResult;
    // Place has already added the unturned offset to worldPosition, so it is taken off before the
    // turned one goes on. With the model at x 100 and an offset of 10, worldPosition is 110; a
    // turned.x of -2560 gives 110 - 10 - 10 = 90. Live particles do not follow later moves of the
    // model.
    e.position[0] += (worldPosition[0] - offset[0]) + float(turned.x) / 256.0f;
    e.position[1] += (worldPosition[1] - offset[1]) + float(turned.y) / 256.0f;
    e.position[2] += (worldPosition[2] - offset[2]) + float(turned.z) / 256.0f;
}

bool HoEffectParticleController::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                      int camAngleZ) {
    // The particles share their texture and blend: they go to the pipeline as one batch.
    quads_.clear();
    EffectQuad q;
    for (const HoEffectTextureModel& e : pool)
        if (e.visible && EffectTextureQuad(e, &q)) quads_.push_back(q);
    return DrawEffectQuads(quads_.data(), int(quads_.size()), camX, camY, camZ, camAngleX, camAngleY,
                           camAngleZ) > 0;
}

// Fills out only on success; a missing file name, an unknown quad type or a texture that failed to
// load leaves it untouched.
bool EffectTextureQuad(const HoEffectTextureModel& m, EffectQuad* out) {
    const char* file = m.animation.Current();
    if (!file) return false;
    EffectQuad q;
    switch (m.quadType) {
    case EFFECT_QUAD_TYPE_FACING:
        q.kind = EFFECT_QUAD_FACING;
        CopyVec(q.centre, m.position);
        break;
    case EFFECT_QUAD_TYPE_FLAT:
        q.kind = EFFECT_QUAD_FLAT;
        CopyVec(q.centre, m.position);
        break;
    case EFFECT_QUAD_TYPE_AXIAL:
        q.kind = EFFECT_QUAD_AXIAL;
        for (int i = 0; i < 3; ++i) {
            // The streak starts one axis length away from the position and size[1] scales its far
            // end: an axis of (0, 1, 0) with a size[1] of 8 runs from y + 1 to y + 8.
            q.centre[i] = m.position[i] + m.axis[i];
            q.end[i] = m.position[i] + m.axis[i] * m.size[1];
        }
        break;
    default:
        return false;
    }
    q.texture = GetEffectResourceCache()->GetTexture(file);
    if (q.texture < 0) return false;
    CopyVec(q.size, m.size);
    for (int i = 0; i < 4; ++i)
        q.colour[i] = m.colour[i];
    q.blendType = EFFECT_BLEND_LAMP;
    *out = q;
    return true;
}

bool DrawEffectTextureModel(const HoEffectTextureModel& m, int camX, int camY, int camZ, int camAngleX,
                            int camAngleY, int camAngleZ) {
    EffectQuad q;
    return EffectTextureQuad(m, &q) && DrawEffectQuad(q, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

std::unique_ptr<HoEffectModelControllerInterface> CreateEffectElement(int32_t kind) {
    switch (kind) {
    case EFFECT_KIND_MESH:
        return std::make_unique<HoEffectMeshController>();
    case EFFECT_KIND_TEXTURE:
        return std::make_unique<HoEffectTextureController>();
    case EFFECT_KIND_AXIAL:
        return std::make_unique<HoEffectBillboardAxialController>();
    case EFFECT_KIND_PARTICLE:
        return std::make_unique<HoEffectParticleController>();
    default:
        return nullptr;
    }
}

bool EffectModel::AddElement(std::unique_ptr<HoEffectModelControllerInterface> element) {
    if (!element) return false;
    elements.push_back(std::move(element));
    active = 1;
    return true;
}

// Has to be called again if events are added later, since AddEvent only appends.
void EffectModel::PrepareEvents() {
    for (auto& e : elements)
        PrepareEffectEvents(e->events);
}

bool EffectModel::Main(float seconds) {
    if (!active) return false;
    size_t inactive = 0;
    for (auto& e : elements) {
        if (e->active) e->Main(seconds);
        // Tested again after the step because Main itself may have ended the element. The step in
        // which the last one ends still returns true; the next returns false.
        if (!e->active) ++inactive;
    }
    if (inactive == elements.size()) active = 0;
    return true;
}

// Inactive elements are called too; each decides from its own visible flags whether anything is
// drawn.
void EffectModel::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) {
    for (auto& e : elements)
        e->Draw(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// Offsets are added without being turned by the angles; only the particle system turns its own, at
// spawn. Elements that have ended keep their old placement.
void EffectModel::Place(const float* at, const float* turn) {
    if (at) CopyVec(position, at);
    if (turn) CopyVec(angles, turn);
    for (auto& e : elements) {
        if (!e->active) continue;
        if (at)
            for (int i = 0; i < 3; ++i)
                e->worldPosition[i] = at[i] + e->offset[i];
        if (turn) CopyVec(e->worldAngles, turn);
    }
}
