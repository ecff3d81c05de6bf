/*
 * Emits, moves and draws particles held in a fixed array inside each emitter, where a negative age
 * marks a free record. A start call copies a set of preset numbers into the emitter, sets its
 * emission point and raises live. Each logic step then runs Step, which ages the existing
 * particles first and afterwards starts new ones from the emission rate. Once the emission time is
 * negative no more particles start, and live falls to 0 when none is left, which lets the effect
 * manager delete the emitter. Draw queues one billboard for each particle in use.
 */
#include "effects/objects/effect_particle_systems.h"

#include "d3d9.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/particle_script_store.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "win32.h"

#include <cmath>
#include <iterator>

namespace {

// Ages and rates of change are both converted with this figure, so they must share it: a lifetime
// of 0.7 seconds is 49 steps.
constexpr float STEPS_PER_SECOND = 70.0f;
constexpr float GRAVITY_UNIT = 9.8f;
constexpr float PI_APPROX = 3.14159f;
constexpr int DEST_RESERVED = 40000;
constexpr int DEST_SPIRAL_TURN = 15;
constexpr float DEST_SPEED = 850.0f;

// The tables fill these fields by position, so moving a field here shifts the numbers in their
// rows. Only StartByCode matches codes; DestPresetTable is indexed by type instead.
struct ParticlePreset {
    int32_t codes[3]; // 0 ends the list
    int32_t capacity;
    int32_t rate;
    float emissionTime;
    int32_t countdown;
    float lifetime, speed, spread;
    float sizeStart, sizeEnd;
    float alphaStart, alphaEnd;
    float colourStart[3], colourEnd[3];
};

// The continuous emitters of the shots and target effects; gravity is 0 throughout.
const ParticlePreset ParticlePresetTable[] = {
    {{6000, 29002, 29010}, 200, 700, 0.9f, 0, 0.1f, 200, 180, 12, 1, 200, 0, {255, 100, 50}, {255, 50, 50}},
    {{29016, 0, 0}, 200, 700, 0.9f, 0, 0.1f, 200, 180, 24, 12, 200, 0, {50, 100, 255}, {50, 50, 255}},
    {{60602, 0, 0}, 200, 700, 0.9f, 0, 0.1f, 200, 180, 40, 25, 200, 0, {50, 70, 255}, {50, 50, 255}},
    {{29012, 35102, 0},
     2,
     700,
     0.9f,
     0,
     0.005f,
     100,
     180,
     30,
     30,
     255,
     255,
     {255, 255, 255},
     {255, 255, 255}},
    {{35100, 35300, 0}, 200, 700, 0.9f, 0, 0.005f, 100, 180, 4, 0.5f, 200, 0, {230, 250, 250}, {0, 0, 0}},
    {{35301, 0, 0}, 200, 700, 0.9f, 0, 0.005f, 100, 180, 6, 0.5f, 200, 0, {230, 250, 250}, {0, 0, 0}},
    {{35101, 35202, 35203}, 200, 700, 0.9f, 0, 0.005f, 100, 180, 6, 2.5f, 200, 0, {230, 250, 250}, {0, 0, 0}},
    {{60730, 0, 0}, 200, 700, 0.9f, 0, 0.005f, 100, 180, 3, 1.5f, 200, 0, {230, 250, 250}, {0, 0, 0}},
    {{60601, 0, 0}, 200, 700, 0.9f, 0, 0.1f, 100, 180, 15, 15, 200, 0, {50, 70, 255}, {0, 0, 0}},
};

// The fliers to a target, by type.
const ParticlePreset DestPresetTable[] = {
    {{0, 0, 0}, 200, 70, 0.6f, 1, 0.4f, 150, 180, 10, 3, 100, 0, {255, 255, 255}, {255, 255, 255}},
    {{1, 0, 0}, 200, 35, 0.4f, 1, 0.6f, 150, 180, 12, 5, 150, 10, {60, 60, 60}, {0, 0, 0}},
    {{2, 0, 0}, 200, 140, 0.6f, 1, 0.6f, 50, 180, 8, 3, 100, 0, {255, 255, 255}, {255, 255, 255}},
};

float Limit(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// A draw of (rand() - rand()) / 32767: -1 .. 1, most often near 0.
float RandomSpan() {
    // Two statements fix the order of the draws; inside one expression C++ leaves the order of the
    // two calls open, and the sign of the result could differ.
    const int first = win_rand();
    const int second = win_rand();
    return float(first - second) / 32767.0f;
}

// Sets the emission settings only. Particles, emission points, texture and live stay as they are,
// so each start sets what it needs of those itself.
void ApplyPreset(HoParticleSystem& s, const ParticlePreset& p) {
    s.capacity = p.capacity;
    s.rate = p.rate;
    s.emissionTime = p.emissionTime;
    s.countdown = p.countdown;
    s.lifetime = p.lifetime;
    s.speed = p.speed;
    s.spread = p.spread;
    s.sizeStart = p.sizeStart;
    s.sizeEnd = p.sizeEnd;
    s.alphaStart = p.alphaStart;
    s.alphaEnd = p.alphaEnd;
    s.gravityStart = s.gravityEnd = 0.0f;
    for (int i = 0; i < 3; ++i) {
        s.colourStart[i] = p.colourStart[i];
        s.colourEnd[i] = p.colourEnd[i];
    }
}

} // namespace

HoParticleSystem::HoParticleSystem() {
    for (HoEffectParticle& p : particles) {
        p = HoEffectParticle{};
        // The zeroed record has age 0, which counts as in use, so it has to be marked free
        // explicitly.
        p.age = -1.0f;
    }
}

// The value is ignored, even a nonzero one. The negative time makes the next Step stop emitting,
// also for an emitter whose countdown is 0, while its particles live out their time. Stop, by
// contrast, clears live at once.
void HoParticleSystem::SetLive(int) {
    emissionTime = -1.0f;
}

// Moves only the emission point; the base position stays where the start put it. Each call
// replaces the previous segment, so with two calls in one step only the second move spreads the
// new particles.
void HoParticleSystem::SetPos(int x, int y, int z) {
    const int v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        previousPoint[i] = emissionPoint[i];
        emissionPoint[i] = float(v[i]);
    }
}

// Equal points give the first particles no path to spread along, and clearing carry keeps a
// fraction from an earlier run out of this one.
void HoParticleSystem::BeginEmission(int x, int y, int z) {
    const int v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        emissionPoint[i] = previousPoint[i] = float(v[i]);
    carry = 0.0f;
    stepCount = 0.0f;
}

int HoParticleSystem::StartByCode(int x, int y, int z, int textureIndex, int codeValue) {
    BeginEmission(x, y, z);
    // Called by its qualified name because the override moves the emission point and leaves the
    // base position alone.
    HoEffectObject::SetPos(x, y, z);
    for (int i = 0; i < 3; ++i)
        offset[i] = 0.0f;
    presetCode = codeValue;
    texture = textureIndex;
    for (const ParticlePreset& p : ParticlePresetTable) {
        for (int32_t c : p.codes) {
            // Zeros only pad the code lists, so code 0 matches no preset.
            if (c == 0 || c != codeValue) continue;
            ApplyPreset(*this, p);
            live = 1;
            return 1;
        }
    }
    return 1;
}

int HoParticleBow::StartBurst(int x, int y, int z, int red, int green, int blue, int alphaValue,
                              int textureIndex) {
    if (live) return 0;
    // The rate is an integer division, 70 / 4 = 17 particles per second. That is about 0.24 per
    // step, so the 0.2 seconds of emission yield three particles in all, on steps 5, 9 and 13.
    const ParticlePreset burst = {{0, 0, 0},
                                  PARTICLE_SYSTEM_PARTICLE_MAX,
                                  70 / 4,
                                  0.2f,
                                  1,
                                  0.7f,
                                  150,
                                  180,
                                  1,
                                  1,
                                  float(alphaValue),
                                  0,
                                  {float(red), float(green), float(blue)},
                                  {float(red / 2), float(green / 2), float(blue / 2)}};
    ApplyPreset(*this, burst);
    BeginEmission(x, y, z);
    texture = textureIndex;
    live = 1;
    return 1;
}

int HoParticleBow::StartShortBurst(int x, int y, int z, int red, int green, int blue, int alphaValue,
                                   int textureIndex) {
    if (live) return 0;
    // At 140 per second two particles start per step, and 0.04 seconds leaves two emitting steps,
    // so the burst is four particles. They fade to black as well as to alpha 0.
    const ParticlePreset burst = {{0, 0, 0},
                                  PARTICLE_SYSTEM_PARTICLE_MAX,
                                  140,
                                  0.04f,
                                  1,
                                  0.5f,
                                  100,
                                  180,
                                  6,
                                  4,
                                  float(alphaValue),
                                  0,
                                  {float(red), float(green), float(blue)},
                                  {0, 0, 0}};
    ApplyPreset(*this, burst);
    BeginEmission(x, y, z);
    texture = textureIndex;
    live = 1;
    return 1;
}

int HoParticleDest::Start(int x, int y, int z, int destX, int destY, int destZ, int textureIndex, int type) {
    BeginEmission(x, y, z);
    HoEffectObject::SetPos(x, y, z);
    for (int i = 0; i < 3; ++i)
        offset[i] = 0.0f;
    destination[0] = destX;
    destination[1] = destY;
    destination[2] = destZ;
    reserved = DEST_RESERVED;
    texture = textureIndex;
    spiral = type == 1;
    spiralAngle = 0;
    // The type is the row index, so it is checked before the table is read. A type outside the
    // table still returns 1, but live is not raised.
    if (type < 0 || type >= int(std::size(DestPresetTable))) return 1;
    ApplyPreset(*this, DestPresetTable[type]);
    live = 1;
    return 1;
}

void HoParticleSystem::StartParticle(HoEffectParticle& p) {
    p.age = 0.0f;
    // The lower limit also keeps steps at about 7 or more, so the divisions below never meet zero.
    // Presets with a lifetime of 0.005 therefore live 0.1 seconds.
    p.lifetime = Limit(lifetime, 0.1f, 10.0f);
    const float steps = STEPS_PER_SECOND * p.lifetime;
    for (int i = 0; i < 3; ++i) {
        p.colour[i] = Limit(colourStart[i], 0.0f, 255.0f);
        p.colourRate[i] = (colourEnd[i] - p.colour[i]) / steps;
    }
    p.alpha = Limit(alphaStart, 0.0f, 255.0f);
    p.alphaRate = (alphaEnd - p.alpha) / steps;
    // The rate starts from the limited size, so the end size is still the one aimed at: preset
    // 60602 asks for 40 to 25 and gets 20 growing to 25.
    p.size = Limit(sizeStart, 2.0f, 20.0f);
    p.sizeRate = (sizeEnd - p.size) / steps;
    p.gravity = Limit(gravityStart * GRAVITY_UNIT, -3.0f * GRAVITY_UNIT, 3.0f * GRAVITY_UNIT);
    p.gravityRate = (gravityEnd * GRAVITY_UNIT - p.gravity) / steps;
    // New particles spread along, and past both ends of, the way the emitter moved last step.
    for (int i = 0; i < 3; ++i) {
        const float r = RandomSpan();
        // With the previous point at 100 and the emission point at 140, r of -1 gives 60, 0 gives
        // 100 and 1 gives 140, so particles gather around the previous point.
        p.position[i] = previousPoint[i] + r * (emissionPoint[i] - previousPoint[i]);
        p.previous[i] = emissionPoint[i];
    }
    // a is the tilt from straight up and b the heading around the vertical axis. A spread of 180
    // allows every direction but favours upward ones, since small draws are the most frequent.
    const float a = spread * RandomSpan() * PI_APPROX / 180.0f;
    const float b = RandomSpan() * PI_APPROX * 2.0f;
    const float v = Limit(speed, 0.0f, 500.0f);
    p.velocity[0] = std::cos(b) * std::sin(a) * v;
    p.velocity[1] = std::cos(a) * v;
    p.velocity[2] = std::sin(b) * std::sin(a) * v;
    p.stepCount = 0.0f;
    p.owner = this;
}

bool HoParticleSystem::StepParticle(HoEffectParticle& p) {
    // With stepCount at 0, as StartParticle leaves it, k is 1 and the particle ages by 1/70
    // second.
    const float k = p.stepCount + 1.0f;
    p.stepCount = 0.0f;
    p.age += k / STEPS_PER_SECOND;
    if (p.lifetime <= p.age) {
        // Frees the record at once, so the emission later in the same Step can already reuse it.
        p.age = -1.0f;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        p.previous[i] = p.position[i];
        p.position[i] += p.velocity[i] * k;
    }
    p.velocity[1] -= p.gravity * GRAVITY_UNIT * k;
    for (int i = 0; i < 3; ++i)
        p.colour[i] += p.colourRate[i] * k;
    p.alpha += p.alphaRate * k;
    p.size += p.sizeRate * k;
    p.gravity += p.gravityRate * k;
    return true;
}

// Returns 1 only when the emission part was reached. Particles started here are first moved and
// counted in liveParticles on the next step.
int HoParticleSystem::Step(int count, bool runDown) {
    if (!live) return 0;
    if (count > PARTICLE_SYSTEM_PARTICLE_MAX) count = PARTICLE_SYSTEM_PARTICLE_MAX;
    stepCount += 1.0f;
    const float seconds = stepCount / STEPS_PER_SECOND;
    liveParticles = 0;
    for (int i = 0; i < count; ++i)
        if (particles[i].age >= 0.0f && StepParticle(particles[i])) ++liveParticles;
    if (runDown) emissionTime -= seconds;
    // A time of exactly 0 still emits. The system outlives its emission until no particle is left,
    // and pinning the time to -1 keeps it from emitting again.
    if (emissionTime < 0.0f) {
        if (liveParticles == 0) live = 0;
        emissionTime = -1.0f;
        return 0;
    }
    // The fraction is kept for later steps: at rate 35 each step is due 0.5, so one particle
    // starts every second step.
    const float due = seconds * float(rate) + carry;
    int n = ParticleTruncate(due);
    carry = due - float(n);
    if (due > 0.0f)
        for (int i = 0; i < count && n > 0; ++i)
            if (particles[i].age < 0.0f) {
                StartParticle(particles[i]);
                --n;
            }
    stepCount = 0.0f;
    return 1;
}

int HoParticleSystem::Main() {
    return Step(capacity, countdown != 0);
}

// Runs the emission time down whatever countdown says, so a burst always ends by itself.
int HoParticleBow::Main() {
    return Step(PARTICLE_SYSTEM_PARTICLE_MAX, true);
}

int HoParticleDest::Main() {
    if (!live) return 1;
    Step(capacity, countdown != 0);
    for (int i = 0; i < 3; ++i)
        previousPoint[i] = emissionPoint[i];
    if (!spiral) {
        for (int i = 0; i < 3; ++i)
            emissionPoint[i] = position[i] + offset[i];
    } else {
        // Only the emission point is turned around the base position, in the horizontal plane;
        // offset itself keeps flying straight. The mask brings the falling, negative angle back
        // into the range of the tables.
        spiralAngle -= DEST_SPIRAL_TURN;
        const int turn = spiralAngle & ANGLE_MASK;
        const float c = float(CosTable[turn]) / 65536.0f, s = float(SinTable[turn]) / 65536.0f;
        emissionPoint[0] = offset[0] * c - offset[2] * s + position[0];
        emissionPoint[2] = offset[2] * c + offset[0] * s + position[2];
    }
    // The emitter flies on toward the destination, and past it, at a fixed horizontal speed.
    double d[3], length = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Measured anew each step, so after an overshoot the direction turns back toward the
        // destination.
        d[i] = double(destination[i]) - (double(position[i]) + offset[i]);
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    // At the destination all differences are 0, so dividing by 1 leaves the offset unchanged.
    if (length == 0.0) length = 1.0;
    // Both points are equal when the next Step runs, so a flier's particles start at the emission
    // point itself and not along its way.
    for (int i = 0; i < 3; ++i)
        previousPoint[i] = emissionPoint[i];
    // The length includes the height difference but the height is never moved: with differences of
    // 300, 400 and 0 the length is 500 and x advances by 510 of the 850.
    offset[0] += float(d[0] / length * DEST_SPEED);
    offset[2] += float(d[2] / length * DEST_SPEED);
    return 1;
}

int HoParticleSystem::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live || capacity < 1) return 1;
    // Mend: a texture that failed to load (-1) or lies outside the material set draws nothing,
    // rather than marking a material outside the set two-sided.
    smMTRL* m = EffectMaterial(texture);
    if (!m) return 1;
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    p.SetMaterials(ImageMaterials);
    m->twoSided = 1;
    p.SetView(x, y, z, ax, ay, az);
    const int count = capacity < PARTICLE_SYSTEM_PARTICLE_MAX ? capacity : PARTICLE_SYSTEM_PARTICLE_MAX;
    for (int i = 0; i < count; ++i) {
        const HoEffectParticle& q = particles[i];
        if (q.age < 0.0f) continue;
        smBILLBOARD& bb = drawRecord;
        bb.x = ParticleTruncate(q.position[0]);
        bb.y = ParticleTruncate(q.position[1]);
        bb.z = ParticleTruncate(q.position[2]);
        // The size loses its fraction before scaling, so 2.9 becomes 512, and the unsigned product
        // wraps instead of overflowing a signed integer.
        bb.width = bb.height = int32_t(uint32_t(ParticleTruncate(q.size)) * 256u);
        bb.u0 = bb.v0 = 0.0f;
        bb.u1 = bb.v1 = 1.0f;
        bb.material = texture;
        bb.r = EffectColour(q.colour[0]);
        bb.g = EffectColour(q.colour[1]);
        bb.b = EffectColour(q.colour[2]);
        bb.a = EffectColour(q.alpha);
        p.QueueBillboard(&bb);
    }
    // With depth writes off, overlapping translucent billboards do not hide one another through
    // the depth buffer.
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p.SetClipMask(EFFECT_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return 1;
}
