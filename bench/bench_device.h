// What the engine benchmarks draw into: a headless software device of the given size, made the
// game's current device, and a checker texture in the texture list on material 0 of a set.
#pragma once

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

class BenchDevice {
  public:
    // With depth, a D24S8 depth buffer and depth testing on, as the 3D draws expect.
    BenchDevice(int width, int height, bool depth) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = UINT(width);
        pp.BackBufferHeight = UINT(height);
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = depth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
        lpD3DDevice = dev;
        if (depth) {
            dev->SetRenderState(D3DRS_ZENABLE, TRUE);
            dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        }
    }
    ~BenchDevice() {
        lpD3DDevice = nullptr;
        dev->Release();
        d3d->Release();
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
};

// A 64 x 64 checker of two colours (A8R8G8B8), registered under a name and set as the one layer
// of the set's first material.
class BenchChecker {
  public:
    BenchChecker(IDirect3DDevice9* dev, const char* name, uint32_t a, uint32_t b, smMTRL_SET& set) {
        dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT lr;
        texture->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = ((x ^ y) & 8) ? a : b;
        texture->UnlockRect(0);
        entry = TextureList.Add(name, nullptr);
        entry->texture = texture;
        smMTRL& m = set.materials[0];
        m.inUse = 1;
        m.textureCount = 1;
        m.textures[0] = TextureList.SlotOf(entry);
    }
    ~BenchChecker() {
        entry->texture = nullptr;
        TextureList.Release(entry);
        texture->Release();
    }
    BenchChecker(const BenchChecker&) = delete;
    BenchChecker& operator=(const BenchChecker&) = delete;

    IDirect3DTexture9* texture = nullptr;
    smTEXTURE_ENTRY* entry = nullptr;
};

// A scratch copy of folders of the sample game folder (paths relative to data/, "effect/sky"),
// made the current directory for the benchmark and removed with everything in it afterwards.
class BenchGameFolder {
  public:
    BenchGameFolder(const char* tag, std::initializer_list<const char*> folders) {
        std::string pattern = std::string("/tmp/bench_") + tag + "_XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        for (const char* f : folders) {
            const std::filesystem::path to = std::filesystem::path(path) / f;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy(std::filesystem::path(GAME_DATA_DIR) / f, to,
                                  std::filesystem::copy_options::recursive);
        }
        if (chdir(path.c_str()) != 0) std::abort();
    }
    ~BenchGameFolder() {
        if (chdir("/") == 0) std::filesystem::remove_all(path);
    }
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;

    std::string path;
};

// Writes the device's back buffer as a binary PPM picture (to look at what a benchmark times).
inline void WriteBackBufferPpm(IDirect3DDevice9* dev, const char* path) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* pixels = plat::D3D9BackBuffer(dev, &w, &h, &pitch);
    FILE* f = pixels ? std::fopen(path, "wb") : nullptr;
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[y * pitch + x];
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}
