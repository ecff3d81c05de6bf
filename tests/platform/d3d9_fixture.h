// A small headless Direct3D device and helpers for drawing pre-transformed quads in tests.
#pragma once

#include "d3d9.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace d3d9test {

// Puts the rasterizer's switches back when a test ends: the span routines, AVX2, AVX-512, the leaving out of
// unseen work, the short spans, the statistics and the thread count.
class ScopedRasterSwitches {
  public:
    ScopedRasterSwitches() = default;
    ~ScopedRasterSwitches() {
        plat::D3D9SetFastSpans(true);
        plat::D3D9SetAvx2(true);
        plat::D3D9SetAvx512(true);
        plat::D3D9SetSkipUnseen(true);
        plat::D3D9SetShortSpans(-1);
        plat::D3D9CollectSpanStats(false);
    }
    ScopedRasterSwitches(const ScopedRasterSwitches&) = delete;
    ScopedRasterSwitches& operator=(const ScopedRasterSwitches&) = delete;

  private:
    testing_support::ScopedRasterThreads threads_;
};

// FNV-1a over the bytes of an image's words.
inline uint64_t Fnv1a(const std::vector<uint32_t>& pixels) {
    uint64_t hsh = 1469598103934665603ull;
    for (uint32_t v : pixels)
        for (int i = 0; i < 4; i++) {
            hsh ^= (v >> (8 * i)) & 0xFF;
            hsh *= 1099511628211ull;
        }
    return hsh;
}

// The 2D quad vertex (0x1C4): position, 1/w, diffuse, specular, one coordinate set.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
static_assert(sizeof(Vertex) == 32);

class TestDevice {
  public:
    explicit TestDevice(UINT w = 64, UINT h = 64, bool depth = true, D3DFORMAT fmt = D3DFMT_X8R8G8B8) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = fmt;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = depth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        params = pp;
        HRESULT hr =
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
        EXPECT_EQ(hr, D3D_OK);
        // Tests draw 2D unless they say otherwise.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetFVF(kFvf);
        // Alpha from texture and diffuse, as the 2D helpers set it (the default takes the texture's).
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    ~TestDevice() {
        if (dev) dev->Release();
        if (d3d) d3d->Release();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    uint32_t Pixel(int x, int y) {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(dev, &w, &h, &pitch);
        return p[y * pitch + x];
    }
    std::vector<uint32_t> Pixels() {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(dev, &w, &h, &pitch);
        std::vector<uint32_t> out;
        for (int y = 0; y < h; y++)
            out.insert(out.end(), p + y * pitch, p + y * pitch + w);
        return out;
    }
    // FNV-1a over the back buffer.
    uint64_t Checksum() { return Fnv1a(Pixels()); }
    int CountPixels(uint32_t value) {
        int n = 0;
        for (uint32_t v : Pixels())
            n += v == value;
        return n;
    }

    // An axis-aligned quad from (x0, y0) to (x1, y1) as a strip, texture 0..1 unless given.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1, D3DCOLOR specular = 0) {
        Vertex v[4] = {{x0, y0, z, 1, c, specular, u0, v0},
                       {x1, y0, z, 1, c, specular, u1, v0},
                       {x0, y1, z, 1, c, specular, u0, v1},
                       {x1, y1, z, 1, c, specular, u1, v1}};
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    }
    // A quad covering exactly the pixels [x0, x1) x [y0, y1) (the -0.5 shift of the 2D helpers).
    void PixelQuad(int x0, int y0, int x1, int y1, D3DCOLOR c, float z = 0.5f) {
        Quad(float(x0) - 0.5f, float(y0) - 0.5f, float(x1) - 0.5f, float(y1) - 0.5f, c, z);
    }

    IDirect3DTexture9* Texture(int w, int h, const std::vector<uint32_t>& texels,
                               D3DFORMAT fmt = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(UINT(w), UINT(h), 1, 0, fmt, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = texels[size_t(y) * w + x];
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }

    void Clear(D3DCOLOR c) {
        EXPECT_EQ(dev->Clear(0, nullptr,
                             D3DCLEAR_TARGET | (params.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0), c,
                             1.0f, 0),
                  D3D_OK);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

} // namespace d3d9test
