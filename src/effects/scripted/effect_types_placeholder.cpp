#include "effects/scripted/effect_types.h"

// PLACEHOLDER: waits for the scripted effect types and their manager; its lists stay empty, so
// there is nothing to step, draw or find.
EffectTypeManager* GetEffectTypeManager() {
    static EffectTypeManager manager;
    return &manager;
}
int EffectTypeManager::Main(float) {
    return 1;
}
int EffectTypeManager::Draw(int, int, int, int, int, int) {
    return 1;
}
int EffectTypeManager::IsActive(smUNIT*, int) {
    return 0;
}
int EffectTypeManager::RemoveEffect(int, smUNIT*) {
    return 1;
}
