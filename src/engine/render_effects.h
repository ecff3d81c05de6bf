// Render effects: blink colour and unit outline textures.
#pragma once

void LoadRenderEffects();
