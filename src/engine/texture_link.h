// A face's texture coordinates for one material layer: the three corners' u and v, and the next
// layer's record. Models and stages keep them; the render pipeline reads them when it draws.
#pragma once

#include <cstdint>

struct smPIPE_TEXLINK {
    float u[3];
    float v[3];
    uint32_t slot;
    smPIPE_TEXLINK* next;
};
