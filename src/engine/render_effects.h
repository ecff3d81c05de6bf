// Render effects (a shine texture added over a model), the blink colour of "BLINK_COLOR:"
// materials and the unit outline's helpers.
#pragma once

#include <cstdint>

struct smTEXTURE_ENTRY;
struct smPIPE_VERTEX;

constexpr int RENDER_EFFECT_SLOTS = 10;

extern smTEXTURE_ENTRY* RenderEffectSlots[RENDER_EFFECT_SLOTS];
extern smTEXTURE_ENTRY* SelectedRenderEffect; // null: no effect in force
extern int32_t RenderEffectTexForm;

void LoadRenderEffects();
void SelectRenderEffect(int index, int form);
// The blink colour (blue, green, red, alpha) at the current GameClock.
void BlinkColor(int16_t* out, float r, float g, float b, int shift);
// The vertex's colours with the blink colour added: 0 (nothing written) when the vertex is lost
// in the fog.
int AddBlinkColor(const smPIPE_VERTEX* v, const int16_t* blink, uint8_t* diffuse, uint8_t* specular);
