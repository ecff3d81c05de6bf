// The specialised span routines against the general pixel pipeline: each case is drawn by the
// general pipeline, by the SSE2 spans and by the AVX2 spans (where the processor has AVX2), and all
// three must give the same bytes.
#include "d3d9_fixture.h"
#include "platform/d3d9_shade.h"

#include <gtest/gtest.h>

#include <vector>

using namespace d3d9test;

namespace {

struct SpanCase {
    const char* name;
    int stages;       // stages that modulate their texture with the colour so far
    bool blend;       // SRCALPHA / INVSRCALPHA, else none
    bool perspective; // 1/w varies over each triangle
    bool linear;      // bilinear, else point
    DWORD address;    // both stages, both axes
    int texSize;      // square textures; not a power of two takes the pixel-by-pixel route
    DWORD zFunc;
    bool zWrite;
    bool flatColor;      // one diffuse colour on every vertex (the 2D sprite case)
    bool shaded = false; // an effect pass's shade bound
};

const SpanCase kCases[] = {
    {"UntexturedOpaque", 0, false, false, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, true, false},
    {"UntexturedBlendedPerspective", 0, true, true, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESS, true, false},
    {"OneStageBilinearOpaque", 1, false, false, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, true, false},
    {"OneStageBilinearBlendedPerspective", 1, true, true, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, false,
     false},
    {"OneStageSpriteFlatColour", 1, true, false, true, D3DTADDRESS_CLAMP, 32, D3DCMP_ALWAYS, false, true},
    {"OneStageClampPerspective", 1, false, true, true, D3DTADDRESS_CLAMP, 16, D3DCMP_GREATER, true, false},
    {"OneStagePointSampled", 1, true, true, false, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, true, false},
    {"OneStageMirrorAddressing", 1, false, true, true, D3DTADDRESS_MIRROR, 32, D3DCMP_LESSEQUAL, true, false},
    {"OneStageWrapOnOddSize", 1, true, false, true, D3DTADDRESS_WRAP, 24, D3DCMP_LESSEQUAL, true, false},
    {"TwoStagesBilinearBlended", 2, true, false, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, true, false},
    {"TwoStagesPerspectiveNotEqual", 2, true, true, true, D3DTADDRESS_WRAP, 64, D3DCMP_NOTEQUAL, true, false},
    {"TwoStagesOpaqueLessDepth", 2, false, true, true, D3DTADDRESS_CLAMP, 32, D3DCMP_LESS, true, false},
    {"TwoStagesGreaterEqualNoDepthWrite", 2, false, false, true, D3DTADDRESS_WRAP, 32, D3DCMP_GREATEREQUAL,
     false, false},
    {"ShadedOneStageBilinearOpaque", 1, false, false, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESSEQUAL, true, false,
     true},
    {"ShadedOneStageBlendedPerspective", 1, true, true, true, D3DTADDRESS_WRAP, 32, D3DCMP_LESS, true, false,
     true},
    {"ShadedSpriteFlatColour", 1, true, false, true, D3DTADDRESS_CLAMP, 32, D3DCMP_ALWAYS, false, true, true},
    {"ShadedPointSampled", 1, false, true, false, D3DTADDRESS_CLAMP, 16, D3DCMP_GREATER, true, false, true},
    {"ShadedWrapOnOddSize", 1, true, false, true, D3DTADDRESS_WRAP, 24, D3DCMP_LESSEQUAL, true, false, true},
};

// A shade that mixes the channels and rewrites alpha, so a shade applied in the wrong place (or
// to the wrong pixel of a group) changes both the colour and the blend.
uint32_t MixShade(uint32_t argb, const float* params) {
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    const uint32_t lum = uint32_t(float(r) * params[0] + float(g) * params[1] + float(b) * params[2]);
    const uint32_t na = (a * 3 + lum) / 4;
    return na << 24 | (b ^ 0x5A) << 16 | (lum > 255 ? 255 : lum) << 8 | r;
}

enum class Path { General, Sse2, Avx2 };

struct V2 {
    float x, y, z, rhw;
    D3DCOLOR c, s;
    float u0, v0, u1, v1;
};

// Draws the case's triangles (spans of every length and alignment, over several tiles, crossing
// each other in depth) and returns the frame.
std::vector<uint32_t> DrawCase(const SpanCase& c, Path path) {
    plat::D3D9SetAvx2(path == Path::Avx2);
    TestDevice t(150, 110);
    std::vector<uint32_t> a(size_t(c.texSize) * c.texSize), b(a.size());
    for (size_t i = 0; i < a.size(); i++) {
        a[i] = 0x40000000u * uint32_t(i % 4) | uint32_t(i * 2654435761u >> 8);
        b[i] = 0x80000000u | uint32_t(i * 40503u);
    }
    IDirect3DTexture9* ta = t.Texture(c.texSize, c.texSize, a);
    IDirect3DTexture9* tb = t.Texture(c.texSize, c.texSize, b);
    IDirect3DDevice9* d = t.dev;
    plat::D3D9Shade shade{};
    shade.fn = &MixShade;
    shade.params[0] = 0.3f;
    shade.params[1] = 0.59f;
    shade.params[2] = 0.11f;
    plat::D3D9SetShade(d, c.shaded ? &shade : nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
    // Specular on (with a zero specular colour) is drawn by the general pipeline only.
    d->SetRenderState(D3DRS_SPECULARENABLE, path == Path::General);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, c.zFunc);
    d->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTexture(0, c.stages > 0 ? ta : nullptr);
    d->SetTexture(1, c.stages > 1 ? tb : nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, c.stages > 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, c.stages > 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, c.stages > 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    const DWORD filter = c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    for (DWORD s = 0; s < 2; s++) {
        d->SetSamplerState(s, D3DSAMP_MAGFILTER, filter);
        d->SetSamplerState(s, D3DSAMP_MINFILTER, filter);
        d->SetSamplerState(s, D3DSAMP_ADDRESSU, c.address);
        d->SetSamplerState(s, D3DSAMP_ADDRESSV, c.address);
    }
    // Depth cleared to the middle, so every comparison passes for some triangles and not others.
    EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 0.5f, 0), D3D_OK);
    uint32_t seed = 777;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 80; i++) {
        // Small and large triangles; depth partly outside [0, 1] to exercise the clamp.
        float size = i % 4 == 0 ? 90.0f : 14.0f;
        float cx = rnd(-10, 160), cy = rnd(-10, 120);
        D3DCOLOR flat = 0x30000000u * uint32_t(1 + i % 5) | (seed & 0xFFFFFF);
        V2 v[3];
        for (V2& p : v) {
            D3DCOLOR col = c.flatColor ? flat : (uint32_t(rnd(0, 255)) << 24) | (seed & 0xFFFFFF);
            p = {cx + rnd(-size, size),
                 cy + rnd(-size, size),
                 rnd(-0.2f, 1.2f),
                 c.perspective ? rnd(0.2f, 1.0f) : 1.0f,
                 col,
                 0,
                 rnd(-1.5f, 2.5f),
                 rnd(-1.5f, 2.5f),
                 rnd(-1.0f, 2.0f),
                 rnd(-1.0f, 2.0f)};
        }
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V2)), D3D_OK);
    }
    std::vector<uint32_t> px = t.Pixels();
    plat::D3D9SetShade(d, nullptr);
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    ta->Release();
    tb->Release();
    return px;
}

class D3D9SpanTest : public testing::TestWithParam<SpanCase> {
  protected:
    void TearDown() override { plat::D3D9SetAvx2(true); }
};

TEST_P(D3D9SpanTest, SpecialisedSpansDrawWhatTheGeneralPipelineDraws) {
    const SpanCase& c = GetParam();
    std::vector<uint32_t> general = DrawCase(c, Path::General);
    EXPECT_TRUE(DrawCase(c, Path::Sse2) == general) << "SSE2";
    if (!plat::D3D9SetAvx2(true)) GTEST_SKIP() << "no AVX2 on this processor";
    EXPECT_TRUE(DrawCase(c, Path::Avx2) == general) << "AVX2";
    // The case drew something over the cleared frame.
    int drawn = 0;
    for (uint32_t p : general)
        drawn += p != 0xFF203040u;
    EXPECT_GT(drawn, 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9SpanTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SpanCase>& i) { return std::string(i.param.name); });

} // namespace
