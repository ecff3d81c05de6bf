// What the targets that draw share: a small headless software device, made the game's device
// for the life of the process with the pipeline set up for it, and the 4 x 4 white BMP their seed
// files name as a texture.
#pragma once

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"

#include <cstdint>
#include <cstdio>

namespace fuzz_support {

// A 64 x 64 device with depth; the Direct3D object lives as long as the process.
inline IDirect3DDevice9* MakeSmallDevice() {
    static IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* dev = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
    if (!dev) __builtin_trap();
    return dev;
}

// The small device made the game's, with depth testing, and the render pipeline set up to draw
// into it from a camera looking along +z.
inline void StartSmallDrawing() {
    lpD3DDevice = MakeSmallDevice();
    lpD3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    MainPipeline.AllocateBuffers(0);
    MainPipeline.UseAngleView();
    SetProjection(0.7139983f, 64, 64, 20.0f, 4000.0f);
}

inline void WriteWhiteBmp(const char* path) {
    uint8_t bmp[54 + 48] = {'B', 'M', 54 + 48, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40,
                            0,   0,   0,       4, 0, 0, 0, 4, 0, 0, 0,  1, 0, 24};
    for (int i = 54; i < 54 + 48; ++i)
        bmp[i] = 0xFF;
    FILE* f = std::fopen(path, "wb");
    if (!f) __builtin_trap();
    std::fwrite(bmp, 1, sizeof(bmp), f);
    std::fclose(f);
}

} // namespace fuzz_support
