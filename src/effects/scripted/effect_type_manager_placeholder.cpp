#include "effects/scripted/effect_type_manager.h"

// PLACEHOLDER: waits for the scripted effect types; there are none to step or draw.
int EffectTypeManager::Main(float) {
    return 1;
}
int EffectTypeManager::Draw(int, int, int, int, int, int) {
    return 1;
}
EffectTypeManager* GetEffectTypeManager() {
    static EffectTypeManager manager;
    return &manager;
}
