#include "app/graphics_pending.h"

// PLACEHOLDER: the sky's light values wait for the sky and weather.
int32_t AreaLightColor[3] = {};
int32_t DarknessLevel = 0;
// PLACEHOLDER: waits for the sky and weather; nothing is drawn.
int DrawSky(int, int, int, int, int, int) {
    return 0;
}
