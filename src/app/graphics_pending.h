// PLACEHOLDER: the sky values the frame draw reads, until the sky lands (its header replaces
// this one).
#pragma once

#include <cstdint>

#include "app/game_camera.h"

extern int32_t AreaLightColor[3];
extern int32_t DarknessLevel;
int DrawSky(int x, int y, int z, int ax, int ay, int az);
