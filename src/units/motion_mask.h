// The motion-mask overlay: its image and two strips of quads over the unit square, their
// texture v stepping by 1/32 and by 1/16.
#pragma once

#include <cstdint>

constexpr int MOTION_MASK_FINE_QUADS = 32;
constexpr int MOTION_MASK_COARSE_QUADS = 16;

struct smMOTION_MASK_VERTEX {
    float x, y; // 0..1 across the overlay
    float u, v;
};

// A strip of quads stacked along y; quad q has the vertices 2q..2q+3 and the indices 6q..6q+5.
struct smMOTION_MASK_STRIP {
    int32_t quadCount;
    smMOTION_MASK_VERTEX vertices[(MOTION_MASK_FINE_QUADS + 1) * 2];
    uint16_t indices[MOTION_MASK_FINE_QUADS * 6];
};

struct smMOTION_MASK {
    int32_t image; // index of the registered image, -1 none
    smMOTION_MASK_STRIP fine;
    smMOTION_MASK_STRIP coarse;
};
extern smMOTION_MASK MotionMask;

int InitMotionMask();
