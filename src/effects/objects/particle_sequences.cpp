// Particles and event sequences: random ranges, the recycling pool, how each event class changes
// a particle, and a sequence's emission, ageing and death per logic step.
#include "effects/objects/particle_sequences.h"

#include <algorithm>
#include <cmath>

#include "effects/objects/particle_emitters.h"
#include "engine/engine_math.h"
#include "win32.h"

namespace {

// The attribute a one-value event sets and the rate a fade gives it.
struct Attribute {
    float* value;
    float* rate;
};

// The pointers lead into p itself, so a write through them changes that particle. Kinds that set
// no single float, such as PEV_COLOR or PEV_EVENT_TIMER, get a null pair, which Apply takes as
// nothing to do.
Attribute AttributeOf(HoNewParticle& p, int32_t kind) {
    switch (kind) {
    case PEV_SIZE:
        return {&p.size, &p.sizeRate};
    case PEV_SIZE_EXT:
        return {&p.sizeExt, &p.sizeExtRate};
    case PEV_RED_COLOR:
        return {&p.colour[0], &p.colourRate[0]};
    case PEV_GREEN_COLOR:
        return {&p.colour[1], &p.colourRate[1]};
    case PEV_BLUE_COLOR:
        return {&p.colour[2], &p.colourRate[2]};
    case PEV_ALPHA:
        return {&p.colour[3], &p.colourRate[3]};
    case PEV_VELOCITY_X:
        return {&p.velocity[0], &p.acceleration[0]};
    case PEV_VELOCITY_Y:
        return {&p.velocity[1], &p.acceleration[1]};
    case PEV_VELOCITY_Z:
        return {&p.velocity[2], &p.acceleration[2]};
    case PEV_PART_ANGLE_X:
        return {&p.partAngle[0], &p.partAngleRate[0]};
    case PEV_PART_ANGLE_Y:
        return {&p.partAngle[1], &p.partAngleRate[1]};
    case PEV_PART_ANGLE_Z:
        return {&p.partAngle[2], &p.partAngleRate[2]};
    case PEV_LOCAL_ANGLE_X:
        return {&p.localAngle[0], &p.localAngleRate[0]};
    case PEV_LOCAL_ANGLE_Y:
        return {&p.localAngle[1], &p.localAngleRate[1]};
    case PEV_LOCAL_ANGLE_Z:
        return {&p.localAngle[2], &p.localAngleRate[2]};
    default:
        return {nullptr, nullptr};
    }
}

struct VectorAttribute {
    ParticleVec3* value;
    ParticleVec3* rate;
};

VectorAttribute VectorAttributeOf(HoNewParticle& p, int32_t kind) {
    switch (kind) {
    case PEV_VELOCITY:
        return {&p.velocity, &p.acceleration};
    case PEV_PART_ANGLE:
        return {&p.partAngle, &p.partAngleRate};
    case PEV_LOCAL_ANGLE:
        return {&p.localAngle, &p.localAngleRate};
    default:
        return {nullptr, nullptr};
    }
}

// The time a fade has to reach its target; an interval of 0 counts as one second.
float FadeSpan(const HoNewParticleEvent& from, const HoNewParticleEvent& to) {
    // A linked fade stands later in the sorted list, so equal times are the usual edge case here:
    // they would make the rate a division by zero.
    const float d = to.time - from.time;
    return d == 0.0f ? 1.0f : d;
}

ParticleVec3 Vec3(const float* v) {
    return {v[0], v[1], v[2]};
}

ParticleVec4 Vec4(const float* v) {
    return {v[0], v[1], v[2], v[3]};
}

// Event times compare as "never due" when they are not a number, so the sort stays ordered.
float SortKey(float t) {
    return std::isnan(t) ? INFINITY : t;
}

} // namespace

// --- Random ranges ---

float RandomFloat(float a, float b) {
    // Equal ends return without calling win_rand, so a constant range leaves the random sequence
    // where it was.
    if (a == b) return a;
    // The draw 0..32767 is scaled to 0..1 with both ends reachable. A range of 10 to 4 has width 6
    // and so gives 10..16, not 4..10.
    return a + float(win_rand()) / 32767.0f * std::fabs(b - a);
}

int RandomInt(int a, int b) {
    if (a == b) return a;
    // The + 1 makes both ends reachable: 3 to 5 has a span of 3 and gives 3, 4 or 5. The 64-bit
    // arithmetic keeps the difference of two far-apart ints from overflowing. As win_rand has 15
    // bits, offsets above 32767 do not come up.
    const int64_t span = std::llabs(int64_t(b) - int64_t(a)) + 1;
    return int(uint32_t(int64_t(a) + int64_t(win_rand()) % span));
}

// Each component is drawn independently, in index order, and a component whose ends are equal uses
// up no random number.
ParticleVec3 RandomVec3(const ParticleVec3& minimum, const ParticleVec3& maximum) {
    ParticleVec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = RandomFloat(minimum[i], maximum[i]);
    return out;
}

ParticleVec4 RandomVec4(const ParticleVec4& minimum, const ParticleVec4& maximum) {
    ParticleVec4 out;
    for (int i = 0; i < 4; ++i)
        out[i] = RandomFloat(minimum[i], maximum[i]);
    return out;
}

bool AnyAngle(const ParticleVec3& angles) {
    return angles[0] != 0.0f || angles[1] != 0.0f || angles[2] != 0.0f;
}

ParticleVec3 RotateParticlePoint(const ParticleVec3& point, const ParticleVec3& angles) {
    smMAT256 x, y, z, xy, m;
    Mat256Identity(x);
    Mat256Identity(y);
    Mat256Identity(z);
    // The fraction is dropped before the mask wraps the angle into one turn, so a negative angle
    // works too: -1024 becomes 3072.
    Mat256RotX(x, ParticleTruncate(angles[0]) & ANGLE_MASK);
    Mat256RotY(y, ParticleTruncate(angles[1]) & ANGLE_MASK);
    Mat256RotZ(z, ParticleTruncate(angles[2]) & ANGLE_MASK);
    // The point is multiplied as a row vector from the left, so the leftmost matrix acts first.
    // Swapping the factors would change the result whenever more than one angle is set.
    Mat256Multiply(xy, x, y);
    Mat256Multiply(m, xy, z);
    ParticleVec3 out;
    for (int j = 0; j < 3; ++j)
        out[j] = (point[0] * float(m.m[0][j]) + point[1] * float(m.m[1][j]) + point[2] * float(m.m[2][j])) /
                 256.0f;
    return out;
}

// --- Trails and particles ---

void ParticleTrail::DropOldest() {
    if (count == 0) return;
    // The storage is a ring: only the start index moves, no point is copied. With 64 points of
    // capacity, a first of 63 goes on to 0.
    first = (first + 1) % capacity;
    --count;
}

void ParticleTrail::Append(const ParticleVec3& p) {
    // Particles of a pool without trail storage have capacity 0 and null points; leaving here
    // avoids the modulo by zero and the write below.
    if (capacity <= 0) return;
    if (count == capacity) DropOldest();
    // The free place follows the newest point: first 60 and count 10 in a ring of 64 write to
    // index 6.
    points[(first + count) % capacity] = p;
    ++count;
}

// The age decides death, the event clock decides which events are due. They are kept apart because
// an event timer may set the clock back without making the particle younger. A particle that dies
// here is neither moved nor given a trail point.
bool HoNewParticle::Step(float dt, int particleType) {
    age += dt;
    eventClock += dt;
    if (lifetime <= age) return false;

    if (particleType == PARTICLE_TYPE_FOUR) {
        if (sizeExt > 0.0f) {
            // The trail records the place before this step's movement, already turned by the local
            // angle of this moment, so later turns do not bend older points.
            const ParticleVec3 p = RotateParticlePoint(position, localAngle);
            // The size-ext is the wanted number of points, approached by one point a step: 3.5
            // grows the trail until it holds 4. From then on each new point replaces the oldest,
            // and the length stays.
            if (sizeExt > float(trail.count)) {
                trail.Append(p);
            } else if (trail.count > 0) {
                trail.DropOldest();
                trail.Append(p);
            }
        } else if (trail.count == 1) {
            // Without a size-ext, a trail of one point grows to two and then keeps the two latest
            // positions, unrotated.
            trail.Append(position);
        } else if (trail.count == 2) {
            trail.DropOldest();
            trail.Append(position);
        }
    }

    for (int i = 0; i < 3; ++i) {
        // The position uses the velocity from before this step's acceleration: velocity 2,
        // acceleration 4 and dt 0.5 move it by 1 and leave the velocity at 4. Reordering these
        // lines would change every path.
        position[i] += velocity[i] * dt;
        velocity[i] += acceleration[i] * dt;
        partAngle[i] += partAngleRate[i] * dt;
        localAngle[i] += localAngleRate[i] * dt;
    }
    for (int i = 0; i < 4; ++i)
        colour[i] += colourRate[i] * dt;
    size += sizeRate * dt;
    sizeExt += sizeExtRate * dt;
    return true;
}

// --- The pool ---

HoRecyclingArrayDyn::HoRecyclingArrayDyn(int cap, int trailPoints) : capacity(cap > 0 ? cap : 0) {
    particles = std::make_unique<HoNewParticle[]>(size_t(capacity));
    // make_unique zeroes the array, so every slot starts free.
    used = std::make_unique<uint8_t[]>(size_t(capacity));
    if (trailPoints > 0 && capacity > 0) {
        // One block serves all trails, cut into equal runs: with 64 points each, slot 2 starts at
        // point 128. The particles point into it, so it has to live as long as they do.
        trailStore_ = std::make_unique<ParticleVec3[]>(size_t(capacity) * size_t(trailPoints));
        for (int i = 0; i < capacity; ++i) {
            particles[i].trail.points = &trailStore_[size_t(i) * size_t(trailPoints)];
            particles[i].trail.capacity = trailPoints;
        }
    }
}

HoNewParticle* HoRecyclingArrayDyn::New() {
    if (capacity - usedCount <= 0) {
        // Mend: the debug output is a log file here, and a full pool is met again at every step
        // while it stays full: reported at each call, a lasting aura would append 70 lines a
        // second to the file without end. It is reported once per pool.
        if (!fullReported_) ParticleScriptMessage("CRecyclingArrayDyn::New: too many objects!");
        fullReported_ = true;
        return nullptr;
    }
    // The search begins at the slot handed out last and wraps at the end. The step count bounds it
    // to one round even if no flag is clear.
    int slot = lastSlot;
    for (int steps = 0; steps < capacity && used[slot]; ++steps)
        slot = slot + 1 < capacity ? slot + 1 : 0;
    // Reached only when usedCount and the flags disagree, since a full pool has already returned
    // above.
    if (used[slot]) {
        ParticleScriptMessage("TArrqyElement::New(): internal logic error.");
        return nullptr;
    }
    HoNewParticle& p = particles[slot];
    // Copying the prototype would replace the slot's storage pointer and capacity with the
    // prototype's, so they are saved first and put back after.
    const ParticleTrail storage = p.trail;
    p = prototype;
    p.trail = storage;
    p.trail.Clear();
    used[slot] = 1;
    ++usedCount;
    lastSlot = slot;
    return &p;
}

void HoRecyclingArrayDyn::Free(int slot) {
    // A second Free of the same slot must not lower usedCount again, or New would look for room
    // that is not there.
    if (slot < 0 || slot >= capacity || !used[slot]) return;
    used[slot] = 0;
    --usedCount;
}

void HoRecyclingArrayDyn::Clear() {
    for (int i = 0; i < capacity; ++i)
        used[i] = 0;
    usedCount = 0;
    lastSlot = 0;
}

// --- Events ---

void HoParticleRangeEvent::Apply(HoNewParticle& p) const {
    // The lookup uses classKind because kind may have been set to PEV_DISABLED.
    const Attribute a = AttributeOf(p, classKind);
    if (!a.value) return;
    // A fade event does not set the value: the particle has been drifting towards it since the
    // previous event of its kind, and a jump here would break the smooth change.
    if (!fade) *a.value = RandomFloat(value.min, value.max);
    if (nextFade) {
        // The cast holds because PrepareEvents links only events of equal kind. The target is
        // drawn afresh for each particle. Size 10 at time 1 with a fade to 30 at time 3 gives a
        // rate of (30 - 10) / 2 = 10 per second.
        const auto* to = static_cast<const HoParticleRangeEvent*>(nextFade);
        *a.rate = (RandomFloat(to->value.min, to->value.max) - *a.value) / FadeSpan(*this, *to);
    }
}

void HoParticleVectorEvent::Apply(HoNewParticle& p) const {
    const VectorAttribute a = VectorAttributeOf(p, classKind);
    if (!a.value) return;
    if (!fade) *a.value = RandomVec3(Vec3(value.min), Vec3(value.max));
    if (nextFade) {
        const auto* to = static_cast<const HoParticleVectorEvent*>(nextFade);
        const ParticleVec3 target = RandomVec3(Vec3(to->value.min), Vec3(to->value.max));
        const float span = FadeSpan(*this, *to);
        for (int i = 0; i < 3; ++i)
            (*a.rate)[i] = (target[i] - (*a.value)[i]) / span;
    }
}

void HoNewParticleEvent_Color::Apply(HoNewParticle& p) const {
    if (!fade) p.colour = RandomVec4(Vec4(value.min), Vec4(value.max));
    if (nextFade) {
        const auto* to = static_cast<const HoNewParticleEvent_Color*>(nextFade);
        const ParticleVec4 target = RandomVec4(Vec4(to->value.min), Vec4(to->value.max));
        const float span = FadeSpan(*this, *to);
        for (int i = 0; i < 4; ++i)
            p.colourRate[i] = (target[i] - p.colour[i]) / span;
    }
}

void HoNewParticleEvent_EventTimer::Apply(HoNewParticle& p) const {
    // Only the event clock moves, not the age. ApplyDueEvents compares the clock before and after
    // this call to notice the jump.
    p.eventClock = RandomFloat(value.min, value.max);
}

void HoNewParticleEvent_Velocity::Apply(HoNewParticle& p) const {
    if (!fade) {
        const ParticleVec3 drawn = RandomVec3(Vec3(value.min), Vec3(value.max));
        if (mode == PLAIN) {
            p.velocity = drawn;
        } else {
            // In the radial modes the first component alone is the speed; the other two are drawn
            // but not used.
            const float speed = mode == OUTWARD ? drawn[0] : -drawn[0];
            const float len = std::sqrt(p.position[0] * p.position[0] + p.position[1] * p.position[1] +
                                        p.position[2] * p.position[2]);
            if (len > 0.0f) {
                // Dividing by the length leaves only the direction: position (3, 0, 4) with speed
                // 10 gives velocity (6, 0, 8).
                for (int i = 0; i < 3; ++i)
                    p.velocity[i] = p.position[i] / len * speed;
            } else {
                // A particle born at its origin has no direction away from it: it goes up.
                p.velocity = {0.0f, speed, 0.0f};
            }
        }
    }
    if (nextFade) {
        const auto* to = static_cast<const HoNewParticleEvent_Velocity*>(nextFade);
        const ParticleVec3 target = RandomVec3(Vec3(to->value.min), Vec3(to->value.max));
        const float span = FadeSpan(*this, *to);
        for (int i = 0; i < 3; ++i)
            p.acceleration[i] = (target[i] - p.velocity[i]) / span;
    }
}

// --- The sequence ---

void HoNewParticleEventSequence::Reset() {
    events.clear();
    pool.reset();
    drawRecord = smBILLBOARD{};
    lifetime = ParticleRange{};
    emitRate = ParticleRange{};
    // Update limits the emission only for loops above 0, so -1 emits without end.
    loops = -1;
    spawnDirection = ParticleVecRange{};
    emitRadius = ParticleVecRange{};
    gravity = ParticleVecRange{};
    textureName.clear();
    rotation = {0, 0, 0};
    delay = 0.0f;
    elapsed = 0.0f;
    particleCapacity = 100;
    blendType = 4;
    emitted = 0;
    name.clear();
    emissionCarry = 0.0f;
    texture = -1;
    alive = 1;
    particleType = PARTICLE_TYPE_ONE;
    dead = 0;
    cut = 0;
    walkCapReported_ = false;
}

// Must run before particles are emitted, as emission and the event walk both rely on the time
// order. The times are drawn once for the sequence, so all its particles share them.
void HoNewParticleEventSequence::PrepareEvents() {
    for (auto& e : events)
        e->time = RandomFloat(e->timeRange.min, e->timeRange.max);
    // The stable sort keeps events of equal time in their listed order, which decides which one
    // has the last word on an attribute.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return SortKey(a->time) < SortKey(b->time); });
    for (size_t i = 0; i < events.size(); ++i) {
        // The nearest later fade of the same kind wins: SIZE at 0 with fades at 1 and 2 links the
        // first to the second and the second to the third. The links stay valid through sorting
        // because the vector moves owning pointers, not the events.
        events[i]->nextFade = nullptr;
        for (size_t j = i + 1; j < events.size(); ++j)
            if (events[j]->kind == events[i]->kind && events[j]->fade) {
                events[i]->nextFade = events[j].get();
                break;
            }
    }
}

void HoNewParticleEventSequence::CreateArrays() {
    // Only the ribbon type pays for trail storage; for the others Append does nothing.
    pool = std::make_unique<HoRecyclingArrayDyn>(particleCapacity,
                                                 particleType == PARTICLE_TYPE_FOUR ? PARTICLE_TRAIL_MAX : 0);
    texture = textureName.empty() ? -1 : MainParticleScripts.store.LoadTexture(textureName.c_str());
    for (auto& e : events)
        e->OnArraysCreated();
}

void HoNewParticleEventSequence::FreeArrays() {
    // Without a pool, Update returns early and EmitParticle reports false.
    pool.reset();
    for (auto& e : events)
        e->OnArraysFreed();
}

bool HoNewParticleEventSequence::EmitParticle(const ParticleVec3& emitterPosition) {
    HoNewParticle* p = pool ? pool->New() : nullptr;
    if (!p) return false;
    p->trail.Clear();
    p->lifetime = RandomFloat(lifetime.min, lifetime.max);
    p->position = RandomVec3(Vec3(emitRadius.min), Vec3(emitRadius.max));
    if (particleType == PARTICLE_TYPE_FOUR) p->trail.Append(p->position);
    // Position is relative to this origin, so a particle stays where it was born in the world
    // unless Update moves the origin along.
    p->origin = emitterPosition;
    size_t i = 0;
    // Events at exactly time 0 shape the particle at birth, before it is first stepped. The index
    // of the first one left over is where ApplyDueEvents takes up the walk.
    for (; i < events.size() && events[i]->time == 0.0f; ++i)
        events[i]->Apply(*p);
    p->nextEvent = int32_t(i);
    ++emitted;
    return true;
}

void HoNewParticleEventSequence::ApplyDueEvents(HoNewParticle& p) {
    const size_t n = events.size();
    size_t i = size_t(p.nextEvent);
    // Event timers can send the clock back and forth between each other without end: the walk
    // of one particle in one step is bounded.
    size_t budget = n * PARTICLE_EVENT_WALK_FACTOR;
    while (i < n && p.eventClock >= events[i]->time) {
        if (budget-- == 0) {
            if (!walkCapReported_)
                ParticleScriptMessage(
                    "Particle sequence \"%s\": event timers loop within one step; the walk is cut",
                    name.c_str());
            walkCapReported_ = true;
            break;
        }
        HoNewParticleEvent& e = *events[i];
        if (e.kind == PEV_DISABLED) {
            ++i;
            continue;
        }
        const float clock = p.eventClock;
        e.Apply(p);
        if (p.eventClock != clock) {
            // After a clock jump the walk restarts at the first event not earlier than the new
            // clock. With events at 0, 1 and 2, a timer at 2 that sets the clock to 0.5 leads back
            // to the event at 1, which then applies again once due.
            i = 0;
            while (i < n && events[i]->time < p.eventClock)
                ++i;
            continue;
        }
        ++i;
    }
    p.nextEvent = int32_t(i);
}

void HoNewParticleEventSequence::Update(float dt, const ParticleVec3& emitterPosition, bool stopEmitting,
                                        bool follow) {
    // The comparison is strict, so even with a delay of 0 the first call only adds its time and
    // emits nothing.
    if (!(elapsed > delay)) {
        elapsed += dt;
        return;
    }
    if (!pool) return;

    HoRecyclingArrayDyn& p = *pool;
    for (int slot = 0; slot < p.capacity; ++slot) {
        if (!p.IsUsed(slot)) continue;
        HoNewParticle& particle = p.At(slot);
        if (cut) {
            // Each live particle gets 3 seconds to go whatever its age: a lifetime of 10 puts the
            // age at 7. The event clock moves to 3 as well, so events up to that time fall due.
            particle.age = particle.lifetime - 3.0f;
            particle.eventClock = 3.0f;
            // A timer still ahead could send the clock back and replay events during the last
            // seconds. The events belong to the sequence, so disabling one here holds for all its
            // particles.
            for (size_t i = size_t(particle.nextEvent); i < events.size(); ++i)
                if (events[i]->classKind == PEV_EVENT_TIMER && events[i]->kind != PEV_DISABLED) {
                    events[i]->OnArraysCreated();
                    events[i]->kind = PEV_DISABLED;
                }
        }
        if (follow) particle.origin = emitterPosition;
        if (particle.Step(dt, particleType)) {
            // Gravity is drawn anew for each particle and step. It is added after the movement, so
            // it shifts the position from the next step on, and an event due now can still
            // override the velocity.
            const ParticleVec3 g = RandomVec3(Vec3(gravity.min), Vec3(gravity.max));
            for (int i = 0; i < 3; ++i)
                particle.velocity[i] += g[i] * dt;
            ApplyDueEvents(particle);
        } else {
            // Deaths are handled before emission, so a slot freed here can be filled again in this
            // same step.
            p.Free(slot);
            ++dead;
        }
    }
    cut = 0;

    const float due = RandomFloat(emitRate.min, emitRate.max) * dt;
    // The fraction is carried over so that low rates still emit: 25 a second at dt 0.1 is 2.5 a
    // step, giving 2 with 0.5 carried. The carry reaches 1.0 in the second step, which is not
    // above 1, and 1.5 in the third, which emits 3 and keeps 0.5.
    int64_t n = ParticleTruncate(due);
    emissionCarry += due - float(n);
    if (emissionCarry > 1.0f) {
        const int32_t whole = ParticleTruncate(emissionCarry);
        n += whole;
        emissionCarry -= float(whole);
    }

    if (loops > 0) {
        // The budget covers the sequence's whole run: 2 loops of 100 particles allow 200. With 195
        // emitted and 10 due, 5 still come out. The 64-bit product keeps large script numbers from
        // overflowing.
        const int64_t budget = int64_t(loops) * int64_t(particleCapacity);
        if (int64_t(emitted) + n > budget) {
            n = budget - emitted;
            if (n <= 0) {
                n = 0;
                // Emitted minus dead is the number still living, so the sequence ends only after
                // its last particle has gone.
                if (emitted - dead <= 0) alive = 0;
            }
        }
    }

    if (stopEmitting) {
        if (emitted - dead <= 0) alive = 0;
    } else {
        // Only particles that found a slot count as emitted, so those dropped by a full pool do
        // not use up the loop budget.
        for (int64_t k = 0; k < n; ++k)
            if (!EmitParticle(emitterPosition)) break; // a full pool drops the rest of the step's
    }
    elapsed += dt;
}
