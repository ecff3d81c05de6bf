// What the object layer reads from the Direct3D device layer, until that layer exists.
#pragma once

#include <cstdint>

#include "engine/device_placeholder.h"

extern int ScreenWidth;
extern int ScreenHeight;

int RestoreBmpHeader(uint8_t* buffer, int length);
int RestoreTgaHeader(uint8_t* buffer, int length);
