#include "engine/render_effects.h"

// PLACEHOLDER: waits for the render effects.
void LoadRenderEffects() {}
