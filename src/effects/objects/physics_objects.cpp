#include "effects/objects/physics_objects.h"

#include "effects/objects/particle_script_store.h"

#include <cmath>

namespace {

const float ZeroStep[3] = {0, 0, 0};

struct PhysicsTable {
    HoPhysicsObject* slots[PHYSICS_TABLE_MAX];
    int32_t added; // since the last clear
};
PhysicsTable PhysicsObjectTable;

} // namespace

const float* HoPhysicsObject::GetStep() const {
    return ZeroStep;
}

void HoPhysicsDest::Stop() {
    live = 0;
    speed = PHYSICS_DEFAULT_SPEED;
}

int HoPhysicsDest::Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int speedValue) {
    live = 1;
    kind = PHYSICS_KIND_DEST;
    current[0] = fromX;
    current[1] = fromY;
    current[2] = fromZ;
    destination[0] = toX;
    destination[1] = toY;
    destination[2] = toZ;
    speed = speedValue ? speedValue : PHYSICS_DEFAULT_SPEED;
    const double d[3] = {double(toX) - fromX, double(toY) - fromY, double(toZ) - fromZ};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Equal points have no direction: the object stands still and stops at its first step.
    for (int i = 0; i < 3; ++i)
        vector[i] = length > 0.0 ? float(d[i] / length * speed) : 0.0f;
    return 1;
}

int HoPhysicsDest::Main() {
    if (!live) return 0;
    const double d[3] = {double(destination[0]) - current[0], double(destination[1]) - current[1],
                         double(destination[2]) - current[2]};
    const float distance = float(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    if (float(speed) > distance) Stop();
    // The step that stops the flight still moves it once more, past the destination. The sum is
    // taken in double: a float would round positions beyond 2^24 world units to its own grid.
    for (int i = 0; i < 3; ++i)
        current[i] = ParticleTruncate(double(current[i]) + vector[i]);
    return 1;
}

void HoPhysicsParticle::Stop() {
    live = 0;
    for (int i = 0; i < 3; ++i)
        drift[i] = driftStep[i] = 0.0f;
}

int HoPhysicsParticle::Start(int x, int y, int z) {
    live = 1;
    kind = PHYSICS_KIND_PARTICLE;
    vector[0] = float(x);
    vector[1] = float(y);
    vector[2] = float(z);
    return 1;
}

int HoPhysicsParticle::SetDrift(int x, int y, int z) {
    const int value[3] = {x, y, z};
    // Before the steps are set there is nothing to spread the drift over: no drift.
    // Mend: the division is taken in 64 bits, as the lowest drift over -1 steps traps in 32.
    for (int i = 0; i < 3; ++i)
        driftStep[i] = stepsLeft ? float(int64_t(value[i]) / stepsLeft) : 0.0f;
    return 1;
}

int HoPhysicsParticle::Main() {
    if (!live) return 0;
    vector[1] += verticalSpeed;
    --stepsLeft;
    for (int i = 0; i < 3; ++i)
        drift[i] += driftStep[i];
    if (stepsLeft <= 0) Stop();
    return 1;
}

int AddPhysicsObject(HoPhysicsObject* object) {
    for (HoPhysicsObject*& slot : PhysicsObjectTable.slots) {
        if (slot) continue;
        slot = object;
        return PhysicsObjectTable.added++;
    }
    return -1;
}

int MainPhysicsObjects() {
    int n = PhysicsObjectTable.added;
    if (n > PHYSICS_TABLE_MAX) n = PHYSICS_TABLE_MAX;
    for (int i = 0; i < n; ++i) {
        HoPhysicsObject*& slot = PhysicsObjectTable.slots[i];
        if (!slot) continue;
        if (slot->GetLive() == 1) {
            slot->Main();
        } else {
            delete slot;
            slot = nullptr;
        }
    }
    return 1;
}

int ClearPhysicsObjects() {
    for (HoPhysicsObject*& slot : PhysicsObjectTable.slots) {
        delete slot;
        slot = nullptr;
    }
    PhysicsObjectTable.added = 0;
    return 1;
}

int CountPhysicsObjects() {
    int n = 0;
    for (HoPhysicsObject* slot : PhysicsObjectTable.slots)
        n += slot != nullptr;
    return n;
}
