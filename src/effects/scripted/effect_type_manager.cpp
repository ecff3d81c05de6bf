/*
 * Keeps the running effect types in three lists of owned objects and steps and draws them through
 * one manager, created on first use. A type handed over belongs to its list slot from then on. It
 * ends by clearing its alive flag: drawing skips it at once, and the next step deletes it and
 * leaves an empty slot for a later type.
 */
#include <memory>

#include "d3d9.h"
#include "effects/scripted/effect_types.h"
#include "engine/d3d_device.h"

namespace {

std::unique_ptr<EffectTypeManager> TheEffectTypeManager;

void Store(EffectTypeManager::List& list, HoEffectTypeInterface* type) {
    if (!type) return;
    // Filling an emptied slot keeps the list from growing with every effect. During a step, a type
    // put in a slot already passed waits for the next step, while an appended one is still reached
    // in this one.
    for (auto& slot : list)
        if (!slot) {
            slot.reset(type);
            return;
        }
    list.emplace_back(type);
}

HoEffectTypeInterface* Find(EffectTypeManager::List& list, int code, const smUNIT* owner) {
    for (auto& slot : list)
        if (slot && slot->code == code && slot->owner == owner) return slot.get();
    return nullptr;
}

int Remove(EffectTypeManager::List& list, int code, const smUNIT* owner) {
    for (auto& slot : list)
        if (slot && slot->code == code && slot->owner == owner) {
            // The slot is emptied, not erased, so the indices Step walks by stay valid.
            slot.reset();
            break;
        }
    return 1;
}

void Step(EffectTypeManager::List& list, float seconds) {
    // A type may add others while it steps (a shield's shots): the list is walked by index.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        if (!list[i]->alive) {
            list[i].reset();
            continue;
        }
        list[i]->Main(seconds);
    }
}

void DrawList(EffectTypeManager::List& list, int x, int y, int z, int ax, int ay, int az) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->alive) list[i]->Draw(x, y, z, ax, ay, az);
}

} // namespace

EffectTypeManager::EffectTypeManager() = default;
EffectTypeManager::~EffectTypeManager() = default;

void EffectTypeManager::AddSummon(HoEffectTypeInterface* type) {
    Store(summons, type);
}
void EffectTypeManager::AddEffect(HoEffectTypeInterface* type) {
    Store(placed, type);
}
void EffectTypeManager::AddTimedEffect(HoEffectTypeInterface* type) {
    Store(timed, type);
}

int EffectTypeManager::RemoveSummon(int code, smUNIT* owner) {
    return Remove(summons, code, owner);
}
int EffectTypeManager::RemoveEffect(int code, smUNIT* owner) {
    return Remove(placed, code, owner);
}

bool EffectTypeManager::ExtendTimedEffect(int code, smUNIT* owner, float seconds) {
    HoEffectTypeInterface* t = Find(timed, code, owner);
    if (!t) return false;
    // Time already run is untouched: 4 seconds into a duration of 10, adding 5 leaves 11 to go.
    t->duration += seconds;
    return true;
}

int EffectTypeManager::IsActive(smUNIT* owner, int code) {
    return Find(placed, code, owner) || Find(summons, code, owner) || Find(timed, code, owner) ? 1 : 0;
}

int EffectTypeManager::Main(float seconds) {
    Step(summons, seconds);
    Step(placed, seconds);
    Step(timed, seconds);
    return 1;
}

int EffectTypeManager::Draw(int x, int y, int z, int ax, int ay, int az) {
    DrawList(summons, x, y, z, ax, ay, az);
    // Without depth writes, the placed and timed types do not hide one another by drawing order.
    // The state must be back on for whatever is drawn next.
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawList(placed, x, y, z, ax, ay, az);
    DrawList(timed, x, y, z, ax, ay, az);
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return 1;
}

int EffectTypeManager::Count() const {
    int n = 0;
    for (const List* l : {&summons, &placed, &timed})
        for (const auto& slot : *l)
            n += slot ? 1 : 0;
    return n;
}

void EffectTypeManager::Clear() {
    summons.clear();
    placed.clear();
    timed.clear();
}

EffectTypeManager* GetEffectTypeManager() {
    if (!TheEffectTypeManager) TheEffectTypeManager = std::make_unique<EffectTypeManager>();
    return TheEffectTypeManager.get();
}

std::unique_ptr<EffectTypeManager> ReplaceEffectTypeManager(std::unique_ptr<EffectTypeManager> manager) {
    // The caller now owns the former manager. Passing null leaves none, so the next
    // GetEffectTypeManager call creates a new one.
    std::swap(manager, TheEffectTypeManager);
    return manager;
}
