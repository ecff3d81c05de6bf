#include "effects/objects/effect_object_manager.h"

#include "d3d9.h"
#include "effects/objects/effect_object.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/render_pipeline.h"

#include <algorithm>

EffectObjectManager EffectObjects;

namespace {

struct DepthEntry {
    int32_t slot;
    int32_t depth;
};
// The per-frame depth list of the sorted effects.
DepthEntry DepthList[EFFECT_SLOT_MAX];

// Steps the live effects of an array and deletes those that are not live afterwards; an effect
// that is not live when its turn comes is deleted without a step.
void StepSlots(HoEffectObject* (&slots)[EFFECT_SLOT_MAX]) {
    for (HoEffectObject*& slot : slots) {
        if (!slot) continue;
        if (slot->live) slot->Main();
        if (!slot->live) {
            delete slot;
            slot = nullptr;
        }
    }
}

void DeleteSlots(HoEffectObject* (&slots)[EFFECT_SLOT_MAX]) {
    for (HoEffectObject*& slot : slots) {
        delete slot;
        slot = nullptr;
    }
}

template <size_t N> int FirstFree(HoEffectObject* (&slots)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!slots[i]) return int(i);
    return -1;
}

void SetDrawStates(bool effects) {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d) return;
    d->SetRenderState(D3DRS_SPECULARENABLE, effects ? FALSE : TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, effects ? FALSE : TRUE);
    d->SetRenderState(D3DRS_CULLMODE, effects ? D3DCULL_NONE : D3DCULL_CW);
}

} // namespace

bool EffectObjectGroup::Add(HoEffectObject* effect, int delay) {
    if (!effect) return false;
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i) {
        if (members[i]) continue;
        members[i] = effect;
        delays[i] = delay;
        return true;
    }
    return false;
}

void EffectObjectGroup::Clear() {
    active = 0;
    counter = 0;
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i) {
        if (!members[i]) continue;
        delete members[i];
        members[i] = nullptr;
        delays[i] = -1;
    }
}

void EffectObjectGroup::Main() {
    ++counter;
    int liveMembers = 0;
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i) {
        HoEffectObject* m = members[i];
        if (!m || !m->live) continue;
        ++liveMembers;
        if (delays[i] < counter) m->Main();
    }
    if (liveMembers == 0) Clear();
}

EffectObjectManager::~EffectObjectManager() {
    // Mend: the models are left to the process's end instead of released here: releasing their
    // materials hands their textures back to the texture list, another global whose destruction
    // may come first at exit, and would then write into a destroyed object.
    DeleteAll();
}

void EffectObjectManager::DeleteAll() {
    DeleteSlots(sorted);
    DeleteSlots(unsorted);
    // A group that was filled but never started holds effects too.
    for (EffectObjectGroup& g : groups)
        g.Clear();
}

int EffectObjectManager::Main() {
    StepSlots(unsorted);
    StepSlots(sorted);
    for (EffectObjectGroup& g : groups)
        if (g.active) g.Main();
    return 1;
}

int EffectObjectManager::Draw(int x, int y, int z, int ax, int ay, int az) {
    SetDrawStates(true);

    // The depths come from the camera the effects are drawn from.
    MainPipeline.SetView(x, y, z, ax, ay, az);
    int count = 0;
    for (int i = 0; i < EFFECT_SLOT_MAX; ++i) {
        HoEffectObject* e = sorted[i];
        if (!e || !e->live) continue;
        smVEC3 p;
        e->GetCurrentPos(&p);
        DepthList[count++] = {i, MainPipeline.ViewDepth(p.x, p.y, p.z)};
    }
    // Far to near; equal depths keep slot order (the list is built in slot order).
    std::sort(DepthList, DepthList + count, [](const DepthEntry& a, const DepthEntry& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.slot < b.slot;
    });
    for (int n = 0; n < count; ++n) {
        HoEffectObject* e = sorted[DepthList[n].slot];
        if (e && e->live) e->Draw(x, y, z, ax, ay, az);
    }

    for (HoEffectObject* e : unsorted)
        if (e && e->live) e->Draw(x, y, z, ax, ay, az);

    for (EffectObjectGroup& g : groups) {
        if (!g.active) continue;
        for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
            if (g.members[i] && g.delays[i] < g.counter) g.members[i]->Draw(x, y, z, ax, ay, az);
    }

    SetDrawStates(false);
    return 1;
}

int FindFreeSortedSlot() {
    return FirstFree(EffectObjects.sorted);
}

int FindFreeUnsortedSlot() {
    return FirstFree(EffectObjects.unsorted);
}

int FindFreeGroup() {
    for (int i = 0; i < EFFECT_GROUP_MAX; ++i) {
        EffectObjectGroup& g = EffectObjects.groups[i];
        if (g.active) continue;
        g.Clear();
        return i;
    }
    return -1;
}
