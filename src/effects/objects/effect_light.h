// An effect that is only a light: in its first step it lights the place where it stands (a
// fading dynamic light) and ends; it draws nothing. Groups use it to light a moment of a recipe.
#pragma once

#include "effects/objects/effect_object.h"

#include <cstdint>

class HoEffectLight : public HoEffectObject {
  public:
    int Main() override;
    // Refused (0) while live; the last value is not used by a light.
    int Start(int x, int y, int z, int r, int g, int b, int alpha, int strength, int fadeStep,
              float unused = 0.0f);

    int32_t colour[4] = {0, 0, 0, 0}; // r, g, b, alpha
    int32_t strength = 0;
    int32_t fadeStep = 0;
};
