#include "effects/scripted/effect_types.h"

// PLACEHOLDER: waits for the scripted effect types and their manager; its lists stay empty.
EffectTypeManager* GetEffectTypeManager() {
    static EffectTypeManager manager;
    return &manager;
}
int EffectTypeManager::IsActive(smUNIT*, int) {
    return 0;
}
