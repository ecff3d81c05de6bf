// A frame whose first call is a clear: the tiles start from what that clear sets where it sets
// it, and from the depth the frame before left everywhere else. Each frame is drawn with hidden
// fragments left out and with nothing left out; the bytes must agree.
#include "d3d9_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d3d9test;

namespace tile_first_clear {
namespace {

// Three tiles across and down, the last column and row of them partial.
constexpr UINT kWidth = 160, kHeight = 144;

struct FirstClear {
    const char* name;
    DWORD flags;
    bool whole; // of the whole target, or of a box inside the first tile
    float z = 0.6f;
};

const FirstClear kFirstClears[] = {
    {"ColourAndDepthOfTheWholeTarget", D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, true},
    {"ColourOfTheWholeTarget", D3DCLEAR_TARGET, true},
    {"DepthOfTheWholeTarget", D3DCLEAR_ZBUFFER, true},
    {"ColourAndDepthOfABox", D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, false},
    {"DepthOfABox", D3DCLEAR_ZBUFFER, false},
    {"ColourOfABox", D3DCLEAR_TARGET, false},
};

// An untextured draw over the whole target whose depth runs from 0.3 at the top left corner to
// 0.9 at the bottom right: each tile is left a depth of its own.
void DrawSloped(TestDevice& t, D3DCOLOR c) {
    const float w = float(kWidth), h = float(kHeight), k = 0.6f / (w + h);
    Vertex v[4] = {{-0.5f, -0.5f, 0.3f, 1, c, 0, 0, 0},
                   {w - 0.5f, -0.5f, 0.3f + w * k, 1, c, 0, 1, 0},
                   {-0.5f, h - 0.5f, 0.3f + h * k, 1, c, 0, 0, 1},
                   {w - 0.5f, h - 0.5f, 0.9f, 1, c, 0, 1, 1}};
    EXPECT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
}

void OpaqueStates(IDirect3DDevice9* d) {
    d->SetTexture(0, nullptr);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// Two frames: the first leaves a sloped depth under an opaque draw over everything that neither
// tests nor writes it; the second starts with the clear under test, then a layer over everything
// that writes no depth and two opaque draws over parts of the target that test the depth (the
// second hides much of the first and of the layer).
std::vector<uint32_t> DrawFrames(const FirstClear& c, bool skip, int threads) {
    plat::D3D9SetSkipUnseen(skip);
    plat::D3D9SetThreadCount(threads);
    TestDevice t(kWidth, kHeight);
    t.Clear(0xFF203040);
    OpaqueStates(t.dev);
    DrawSloped(t, 0xFF405060);
    t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    t.Quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF607080, 0.1f);
    t.Pixels();

    const D3DRECT box{5, 7, 45, 50};
    EXPECT_EQ(t.dev->Clear(c.whole ? 0 : 1, c.whole ? nullptr : &box, c.flags, 0xFF102030, c.z, 0), D3D_OK);
    t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    t.Quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF80FF80, 0.5f);
    OpaqueStates(t.dev);
    t.Quad(20.5f, 18.5f, 140.5f, 120.5f, 0xFFFF8080, 0.55f);
    t.Quad(30.5f, 25.5f, 100.5f, 90.5f, 0xFF8080FF, 0.5f);
    return t.Pixels();
}

class D3D9TileFirstClearTest : public testing::TestWithParam<FirstClear> {};

TEST_P(D3D9TileFirstClearTest, StartsFromWhatTheClearSetsAndTheDepthBeforeElsewhere) {
    ScopedRasterSwitches guard;
    const FirstClear& c = GetParam();
    const std::vector<uint32_t> all = DrawFrames(c, false, 1);
    for (const bool avx2 : {true, false}) {
        if (plat::D3D9SetAvx2(avx2) != avx2) continue;
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << threads << (avx2 ? " AVX2" : " SSE2"));
            EXPECT_TRUE(DrawFrames(c, true, threads) == all);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9TileFirstClearTest, testing::ValuesIn(kFirstClears),
                         [](const testing::TestParamInfo<FirstClear>& i) {
                             return std::string(i.param.name);
                         });

// The same second frame after two: one over the whole target, then one drawn into a texture
// smaller than the depth surface (its tiles end inside the surface's). The second frame starts
// from the depth the smaller one left in its part, and from the first one's around it.
std::vector<uint32_t> DrawFramesThroughSmallerTarget(const FirstClear& c, bool skip, int threads) {
    plat::D3D9SetSkipUnseen(skip);
    plat::D3D9SetThreadCount(threads);
    TestDevice t(kWidth, kHeight);
    t.Clear(0xFF203040);
    OpaqueStates(t.dev);
    DrawSloped(t, 0xFF405060);
    t.Pixels();
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(t.dev->CreateTexture(100, 70, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex,
                                   nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* small = nullptr;
    t.dev->GetRenderTarget(0, &back);
    tex->GetSurfaceLevel(0, &small);
    t.dev->SetRenderTarget(0, small);
    EXPECT_EQ(t.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.8f, 0), D3D_OK);
    t.Quad(10.5f, 5.5f, 90.5f, 60.5f, 0xFF60A080, 0.2f);
    t.dev->SetRenderTarget(0, back);

    const D3DRECT box{5, 7, 45, 50};
    EXPECT_EQ(t.dev->Clear(c.whole ? 0 : 1, c.whole ? nullptr : &box, c.flags, 0xFF102030, c.z, 0), D3D_OK);
    OpaqueStates(t.dev);
    t.Quad(20.5f, 18.5f, 140.5f, 120.5f, 0xFFFF8080, 0.55f);
    t.Quad(30.5f, 25.5f, 100.5f, 90.5f, 0xFF8080FF, 0.5f);
    std::vector<uint32_t> px = t.Pixels();
    small->Release();
    back->Release();
    tex->Release();
    return px;
}

class D3D9TileSmallerTargetTest : public testing::TestWithParam<FirstClear> {};

TEST_P(D3D9TileSmallerTargetTest, StartsFromTheDepthASmallerTargetLeft) {
    ScopedRasterSwitches guard;
    const FirstClear& c = GetParam();
    const std::vector<uint32_t> all = DrawFramesThroughSmallerTarget(c, false, 1);
    for (const bool avx2 : {true, false}) {
        if (plat::D3D9SetAvx2(avx2) != avx2) continue;
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << threads << (avx2 ? " AVX2" : " SSE2"));
            EXPECT_TRUE(DrawFramesThroughSmallerTarget(c, true, threads) == all);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9TileSmallerTargetTest, testing::ValuesIn(kFirstClears),
                         [](const testing::TestParamInfo<FirstClear>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace tile_first_clear
