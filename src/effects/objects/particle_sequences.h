// Particles, the events that change them over their life, the recycling pool they live in and
// the event sequence that emits, steps and draws one stream of them; with the random-range draws
// the particle scripts and the scripted effects share.
//
// Units: seconds; positions and sizes in map units (256 world units) as floats; angles in 4096
// steps per turn as floats; colours 0..255 per component as floats.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/objects/particle_script_store.h"
#include "engine/render_pipeline.h"

using ParticleVec3 = std::array<float, 3>;
using ParticleVec4 = std::array<float, 4>; // red, green, blue, alpha for colours

// Draws over the runtime's 15-bit rand. A range given high to low yields values from the first
// end upward, by the width of the range.
float RandomFloat(float a, float b);
int RandomInt(int a, int b);
ParticleVec3 RandomVec3(const ParticleVec3& minimum, const ParticleVec3& maximum);
ParticleVec4 RandomVec4(const ParticleVec4& minimum, const ParticleVec4& maximum);

// Particle types (PARTICLETYPE): how a particle is drawn.
enum : int32_t {
    PARTICLE_TYPE_ONE = 0,   // camera-facing quad
    PARTICLE_TYPE_TWO = 1,   // flat quad in the world
    PARTICLE_TYPE_THREE = 2, // streak along the particle's rotated Y axis
    PARTICLE_TYPE_FOUR = 3,  // ribbon through the trail of past positions
};

// Mend: a trail grows by a point a step while the size-ext (a script's value, which a fade can
// grow without end) is above its length, so a long-lived particle's trail had no bound. A TYPE_FOUR
// particle keeps at most this many points, the oldest dropped first, in storage the pool allocates
// once.
constexpr int PARTICLE_TRAIL_MAX = 64;
// Mend: NUMPARTICLES is a script's number, and every start allocates its pools at once: a script
// asking for millions of particles (or many large sequences) would take the memory of the whole
// game at each start. A pool holds at most the first, all the pools of one start the second.
constexpr int PARTICLE_POOL_MAX = 10000;
constexpr int PARTICLE_EMITTER_PARTICLES_MAX = 20000;
// Steps of the sequence block's event walk allowed per particle and step, per event of the list.
constexpr int PARTICLE_EVENT_WALK_FACTOR = 4;

// Positions relative to the particle's origin, oldest first, in storage the pool owns.
struct ParticleTrail {
    ParticleVec3* points = nullptr;
    int32_t capacity = 0;
    int32_t first = 0;
    int32_t count = 0;

    void Clear() { first = count = 0; }
    const ParticleVec3& At(int i) const { return points[(first + i) % capacity]; }
    void DropOldest();
    // Appends; a full trail drops its oldest point first.
    void Append(const ParticleVec3& p);
};

class HoNewParticle {
  public:
    // Advances one step; false when the particle dies in it.
    bool Step(float dt, int particleType);

    int32_t nextEvent = 0; // index of the first event not yet applied
    float size = 1.0f, sizeRate = 0.0f;
    float sizeExt = 0.0f, sizeExtRate = 0.0f;
    float lifetime = 1.0f;
    float age = 0.0f;
    float eventClock = 0.0f;
    ParticleVec4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
    ParticleVec4 colourRate = {0, 0, 0, 0};
    ParticleVec3 origin = {0, 0, 0};
    ParticleVec3 position = {0, 0, 0};
    ParticleVec3 partAngle = {0, 0, 0}, partAngleRate = {0, 0, 0};
    ParticleVec3 localAngle = {0, 0, 0}, localAngleRate = {0, 0, 0};
    ParticleVec3 velocity = {0, 0, 0}, acceleration = {0, 0, 0};
    ParticleTrail trail;
};

// A fixed pool of particles: emission and death only flip flags.
class HoRecyclingArrayDyn {
  public:
    // trailPoints: points of trail storage per particle (0 for types without a trail).
    HoRecyclingArrayDyn(int capacity, int trailPoints);
    virtual ~HoRecyclingArrayDyn() = default;
    HoRecyclingArrayDyn(const HoRecyclingArrayDyn&) = delete;
    HoRecyclingArrayDyn& operator=(const HoRecyclingArrayDyn&) = delete;

    // A free slot's particle set to the prototype, or null when the pool is full.
    HoNewParticle* New();
    void Free(int slot);
    // Every slot free, the rotating search back at slot 0.
    void Clear();
    bool IsUsed(int slot) const { return used[slot] != 0; }
    HoNewParticle& At(int slot) { return particles[slot]; }

    int32_t capacity;
    int32_t usedCount = 0;
    std::unique_ptr<HoNewParticle[]> particles;
    std::unique_ptr<uint8_t[]> used;
    int32_t lastSlot = 0;
    HoNewParticle prototype;

  private:
    std::unique_ptr<ParticleVec3[]> trailStore_;
    bool fullReported_ = false;
};

// Event classes, one nonzero kind each; 0 marks an event a cut disabled.
enum ParticleEventKind : int32_t {
    PEV_DISABLED = 0,
    PEV_SIZE,
    PEV_SIZE_EXT,
    PEV_EVENT_TIMER,
    PEV_COLOR,
    PEV_RED_COLOR,
    PEV_GREEN_COLOR,
    PEV_BLUE_COLOR,
    PEV_ALPHA,
    PEV_VELOCITY,
    PEV_VELOCITY_X,
    PEV_VELOCITY_Y,
    PEV_VELOCITY_Z,
    PEV_PART_ANGLE,
    PEV_PART_ANGLE_X,
    PEV_PART_ANGLE_Y,
    PEV_PART_ANGLE_Z,
    PEV_LOCAL_ANGLE,
    PEV_LOCAL_ANGLE_X,
    PEV_LOCAL_ANGLE_Y,
    PEV_LOCAL_ANGLE_Z,
    PEV_KIND_COUNT
};

class HoNewParticleEvent {
  public:
    explicit HoNewParticleEvent(int32_t eventKind) : kind(eventKind), classKind(eventKind) {}
    virtual ~HoNewParticleEvent() = default;
    virtual void OnArraysFreed() {}
    virtual void OnArraysCreated() {}
    virtual bool CanFade() const { return true; }
    // Reads the event word's check, "=" and the value; false leaves the reader at the token it
    // could not accept.
    virtual bool Parse(ParticleScriptReader& reader) = 0;
    virtual void Apply(HoNewParticle& particle) const = 0;

    HoNewParticleEvent* nextFade = nullptr;
    ParticleRange timeRange;
    float time = 0.0f;
    uint8_t fade = 0;
    int32_t kind;
    const int32_t classKind; // the kind of the class, kept when a cut disables the event

  protected:
    // The word check shared by the classes: the upper-cased token must not sort before the
    // class's name over the name's length.
    bool ParseWordAndEquals(ParticleScriptReader& reader) const;
};

// Events of one value range: size, size-ext, one colour component, one velocity or angle axis.
class HoParticleRangeEvent : public HoNewParticleEvent {
  public:
    using HoNewParticleEvent::HoNewParticleEvent;
    bool Parse(ParticleScriptReader& reader) override;
    void Apply(HoNewParticle& particle) const override;
    ParticleRange value;
};

// Events of a vector range: velocity and the two angle triples.
class HoParticleVectorEvent : public HoNewParticleEvent {
  public:
    using HoNewParticleEvent::HoNewParticleEvent;
    bool Parse(ParticleScriptReader& reader) override;
    void Apply(HoNewParticle& particle) const override;
    ParticleVecRange value;
};

class HoNewParticleEvent_Color final : public HoNewParticleEvent {
  public:
    HoNewParticleEvent_Color() : HoNewParticleEvent(PEV_COLOR) {}
    bool Parse(ParticleScriptReader& reader) override;
    void Apply(HoNewParticle& particle) const override;
    ParticleColourRange value;
};

class HoNewParticleEvent_EventTimer final : public HoParticleRangeEvent {
  public:
    HoNewParticleEvent_EventTimer() : HoParticleRangeEvent(PEV_EVENT_TIMER) {}
    bool CanFade() const override { return false; }
    void Apply(HoNewParticle& particle) const override;
};

class HoNewParticleEvent_Velocity final : public HoParticleVectorEvent {
  public:
    enum : int32_t { PLAIN = 0, OUTWARD = 1, INWARD = 2 };
    HoNewParticleEvent_Velocity() : HoParticleVectorEvent(PEV_VELOCITY) {}
    bool Parse(ParticleScriptReader& reader) override;
    void Apply(HoNewParticle& particle) const override;
    int32_t mode = PLAIN;
};

#define HO_PARTICLE_EVENT_CLASS(Name, Base, Kind)                                                            \
    class Name final : public Base {                                                                         \
      public:                                                                                                \
        Name() : Base(Kind) {}                                                                               \
    }
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_Size, HoParticleRangeEvent, PEV_SIZE);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_SizeExt, HoParticleRangeEvent, PEV_SIZE_EXT);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_RedColor, HoParticleRangeEvent, PEV_RED_COLOR);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_GreenColor, HoParticleRangeEvent, PEV_GREEN_COLOR);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_BlueColor, HoParticleRangeEvent, PEV_BLUE_COLOR);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_Alpha, HoParticleRangeEvent, PEV_ALPHA);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_VelocityX, HoParticleRangeEvent, PEV_VELOCITY_X);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_VelocityY, HoParticleRangeEvent, PEV_VELOCITY_Y);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_VelocityZ, HoParticleRangeEvent, PEV_VELOCITY_Z);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_PartAngle, HoParticleVectorEvent, PEV_PART_ANGLE);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_PartAngleX, HoParticleRangeEvent, PEV_PART_ANGLE_X);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_PartAngleY, HoParticleRangeEvent, PEV_PART_ANGLE_Y);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_PartAngleZ, HoParticleRangeEvent, PEV_PART_ANGLE_Z);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_LocalAngle, HoParticleVectorEvent, PEV_LOCAL_ANGLE);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_LocalAngleX, HoParticleRangeEvent, PEV_LOCAL_ANGLE_X);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_LocalAngleY, HoParticleRangeEvent, PEV_LOCAL_ANGLE_Y);
HO_PARTICLE_EVENT_CLASS(HoNewParticleEvent_LocalAngleZ, HoParticleRangeEvent, PEV_LOCAL_ANGLE_Z);
#undef HO_PARTICLE_EVENT_CLASS

// The event class an event word names (searched in the word, longest names first), or null.
std::unique_ptr<HoNewParticleEvent> CreateParticleEvent(const std::string& word);
// The upper-case name of an event kind ("SIZE", "REDCOLOR", ...).
const char* ParticleEventName(int32_t kind);

class HoNewParticleEventSequence {
  public:
    HoNewParticleEventSequence() = default;
    virtual ~HoNewParticleEventSequence() = default;
    HoNewParticleEventSequence(const HoNewParticleEventSequence&) = delete;
    HoNewParticleEventSequence& operator=(const HoNewParticleEventSequence&) = delete;

    // Deletes the events and the pool and sets every default.
    void Reset();
    // Draws every event's time, sorts the events by it and links each to its next fade event.
    void PrepareEvents();
    // The pool and the texture, once the whole script has parsed.
    void CreateArrays();
    void FreeArrays();
    void Update(float dt, const ParticleVec3& emitterPosition, bool stopEmitting, bool follow);
    // False when the pool is full.
    bool EmitParticle(const ParticleVec3& emitterPosition);
    void ApplyDueEvents(HoNewParticle& particle);
    // The live particles through the render pipeline (camera in world units and 4096 per turn).
    void Draw(int x, int y, int z, int ax, int ay, int az);

    std::vector<std::unique_ptr<HoNewParticleEvent>> events;
    smBILLBOARD drawRecord{};
    ParticleRange lifetime;
    ParticleRange emitRate;
    int32_t loops = -1;
    ParticleVecRange spawnDirection;
    ParticleVecRange emitRadius;
    ParticleVecRange gravity;
    std::string textureName;
    ParticleVec3 rotation = {0, 0, 0};
    float delay = 0.0f;
    float elapsed = 0.0f;
    int32_t particleCapacity = 100;
    int32_t blendType = 4; // lamp, as the particle textures are registered
    int32_t emitted = 0;
    std::string name;
    float emissionCarry = 0.0f;
    std::unique_ptr<HoRecyclingArrayDyn> pool;
    int32_t texture = -1;
    uint8_t alive = 1;
    int32_t particleType = PARTICLE_TYPE_ONE;
    int32_t dead = 0;
    uint8_t cut = 0;

  private:
    void QueueParticle(HoNewParticle& particle);
    bool walkCapReported_ = false;
};

// The rotation about X, then Y, then Z of the angles (truncated, taken modulo 4096) in the
// engine's 256 fixed point, applied to a point.
ParticleVec3 RotateParticlePoint(const ParticleVec3& point, const ParticleVec3& angles);
bool AnyAngle(const ParticleVec3& angles);
