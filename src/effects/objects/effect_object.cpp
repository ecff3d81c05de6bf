#include "effects/objects/effect_object.h"

#include "effects/objects/particle_script_store.h"
#include "engine/engine_math.h"

namespace {

// Plain data, so that it is usable before and after every constructor and destructor of the
// process (the screen effect is a global object).
struct HandleEntry {
    HoEffectObject* object;
    uint32_t generation;
};
HandleEntry HandleTable[EFFECT_HANDLE_MAX];
int HandlesInUse = 0;
int HandleCursor = 0;

} // namespace

HoEffectObject::~HoEffectObject() {
    if (handleSlot_ < 0) return;
    HandleEntry& e = HandleTable[handleSlot_];
    e.object = nullptr;
    ++e.generation;
    --HandlesInUse;
}

int HoEffectObject::Draw(int, int, int, int, int, int) {
    return 1;
}

void HoEffectObject::SetPos(int x, int y, int z) {
    position[0] = float(x);
    position[1] = float(y);
    position[2] = float(z);
}

void HoEffectObject::GetPos(float* out) {
    out[0] = position[0];
    out[1] = position[1];
    out[2] = position[2];
}

void HoEffectObject::SetPosOffset(int x, int y, int z) {
    offset[0] = float(x);
    offset[1] = float(y);
    offset[2] = float(z);
}

void HoEffectObject::GetCurrentPos(smVEC3* out) {
    out->x = ParticleTruncate(double(position[0]) + offset[0]);
    out->y = ParticleTruncate(double(position[1]) + offset[1]);
    out->z = ParticleTruncate(double(position[2]) + offset[2]);
}

EffectHandle HoEffectObject::Handle() {
    if (handleSlot_ < 0) {
        if (HandlesInUse >= EFFECT_HANDLE_MAX) return {};
        // The cursor walks on from the last slot taken, so a freed slot is reused late and a
        // search rarely looks at more than a few entries.
        while (HandleTable[HandleCursor].object)
            HandleCursor = (HandleCursor + 1) % EFFECT_HANDLE_MAX;
        handleSlot_ = HandleCursor;
        HandleTable[handleSlot_].object = this;
        ++HandlesInUse;
    }
    return {handleSlot_, HandleTable[handleSlot_].generation};
}

HoEffectObject* FindEffect(EffectHandle handle) {
    if (handle.slot < 0 || handle.slot >= EFFECT_HANDLE_MAX) return nullptr;
    const HandleEntry& e = HandleTable[handle.slot];
    return e.generation == handle.generation ? e.object : nullptr;
}

int CountEffectHandles() {
    return HandlesInUse;
}
