// A per-pixel colour function the software device applies to what it draws, standing in for the
// pixel shader of an effect pass. Draws without one keep the device's fixed-function speed.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;

namespace plat {

constexpr int kD3D9ShadeParams = 8;

// Takes the colour the texture stages produced (A8R8G8B8) and returns the shaded one; runs on the
// rasterizer's worker threads, so it must only read params.
using D3D9ShadeFn = uint32_t (*)(uint32_t argb, const float* params);

// Plain data (value-initialise it: D3D9Shade s{}).
struct D3D9Shade {
    D3D9ShadeFn fn;
    float params[kD3D9ShadeParams];
};

// Binds (a copy of) shade for the draws that follow; null goes back to the fixed-function
// pipeline. A device Reset unbinds it. Draws already made keep the shade they were made with.
void D3D9SetShade(IDirect3DDevice9* device, const D3D9Shade* shade);

} // namespace plat
