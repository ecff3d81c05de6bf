// Draws that provably change no pixel are dropped whole, and only those: each case gives the bytes
// it gives when every draw is drawn.
#include "d3d9_fixture.h"
#include "platform/d3d9_shade.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d3d9test;

namespace {

uint32_t HalfShade(uint32_t argb, const float*) {
    return (argb >> 1) & 0x7F7F7F7Fu;
}

// The states of the draw under test, over a background drawn with the specular add (so its pixels
// are told apart from the draw's).
struct EffectCase {
    const char* name;
    bool dropped;
    D3DCOLOR corners[3]; // the diffuse colour of the draw's first three corners (the fourth: [2])
    void (*states)(IDirect3DDevice9* d);
};

void SourceAlphaBlend(IDirect3DDevice9* d) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

const EffectCase kEffectCases[] = {
    {"BlendedAtAVertexAlphaOfZero", true, {0x00FF0000, 0x0000FF00, 0x000000FF}, &SourceAlphaBlend},
    {"AdditiveAtAVertexAlphaOfZero",
     true,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
     }},
    {"SourceWeighedByZero",
     true,
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
     [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
     }},
    {"TextureFactorAlphaOfZero",
     true,
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00FFFFFF);
     }},
    {"AlphaTestedAwayWithDepthWrites",
     true,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         d->SetRenderState(D3DRS_ALPHAREF, 0);
     }},
    {"ColourAndDepthWritesOff",
     true,
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
     [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_COLORWRITEENABLE, 0); }},
    // Kept.
    {"OneCornerNotClear", false, {0x00FF0000, 0x0100FF00, 0x000000FF}, &SourceAlphaBlend},
    {"ZeroAlphaWritesDepth",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
     }},
    {"ColourWritesOffDepthOn",
     false,
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
     [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
     }},
    {"AlphaTestPassingZero",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
         d->SetRenderState(D3DRS_ALPHAREF, 0);
     }},
    {"ComplementedAlpha",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
     }},
    // At alpha 0 the source weighs nothing, but the destination is weighed by 0 too: it turns black.
    {"SourceAlphaOverADestinationWeighedByZero",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
     }},
    {"DestinationColourFactor",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
     }},
    {"UnderAnEffectPass",
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     [](IDirect3DDevice9* d) {
         SourceAlphaBlend(d);
         plat::D3D9Shade shade{};
         shade.fn = &HalfShade;
         plat::D3D9SetShade(d, &shade);
     }},
    {"StencilTestOn",
     false,
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
     [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
         d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
     }},
};

struct EffectDrawn {
    std::vector<uint32_t> pixels;
    uint64_t drawPixels = 0; // shaded for the draw under test
};

EffectDrawn DrawEffectCase(const EffectCase& c, bool skip) {
    plat::D3D9SetSkipUnseen(skip);
    TestDevice t(48, 40);
    IDirect3DDevice9* d = t.dev;
    std::vector<uint32_t> texels(8 * 8);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint32_t(i * 2654435761u);
    IDirect3DTexture9* tex = t.Texture(8, 8, texels);
    t.Clear(0xFF203040);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetTexture(0, tex);
    // The background writes depth at 0.6 over its left half.
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    t.Quad(-0.5f, -0.5f, 24.5f, 39.5f, 0xFF808080, 0.6f, 0, 0, 1, 1, 0x00203040);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    c.states(d);
    plat::D3D9CollectSpanStats(true);
    Vertex v[4] = {{-0.5f, -0.5f, 0.4f, 1, c.corners[0], 0, 0, 0},
                   {47.5f, -0.5f, 0.4f, 1, c.corners[1], 0, 2, 0},
                   {-0.5f, 39.5f, 0.4f, 1, c.corners[2], 0, 0, 2},
                   {47.5f, 39.5f, 0.4f, 1, c.corners[2], 0, 2, 2}};
    EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    plat::D3D9SetShade(d, nullptr);
    // Something drawn after it (translucent: hiding nothing) shows the depth it left.
    SourceAlphaBlend(d);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    t.Quad(10.5f, 10.5f, 40.5f, 30.5f, 0x80C0C0C0, 0.5f, 0, 0, 1, 1, 0x00101010);
    EffectDrawn out;
    out.pixels = t.Pixels();
    plat::D3D9CollectSpanStats(false);
    for (const auto& st : plat::D3D9TakeSpanStats())
        if (st.signature.find("+specular") == std::string::npos) out.drawPixels += st.pixels;
    d->SetTexture(0, nullptr);
    tex->Release();
    return out;
}

class D3D9DrawEffectsTest : public testing::TestWithParam<EffectCase> {};

TEST_P(D3D9DrawEffectsTest, DropsOnlyDrawsThatChangeNoPixel) {
    ScopedRasterSwitches guard;
    const EffectCase& c = GetParam();
    const EffectDrawn all = DrawEffectCase(c, false);
    const EffectDrawn skipped = DrawEffectCase(c, true);
    EXPECT_TRUE(skipped.pixels == all.pixels);
    EXPECT_GT(all.drawPixels, 0u);
    if (c.dropped)
        EXPECT_EQ(skipped.drawPixels, 0u);
    else
        EXPECT_EQ(skipped.drawPixels, all.drawPixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9DrawEffectsTest, testing::ValuesIn(kEffectCases),
                         [](const testing::TestParamInfo<EffectCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
