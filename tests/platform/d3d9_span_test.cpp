// The specialised span routines against the general pixel pipeline: each case is drawn by the
// general pipeline, by the SSE2 spans and by the AVX2 spans (where the processor has AVX2), and all
// three must give the same bytes.
#include "d3d9_fixture.h"
#include "platform/d3d9_shade.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace d3d9test;

namespace {

// The states of a case, beyond what every case draws with (two textured stages at most, the
// second reading coordinate set 1, depth test on).
struct StateCase {
    int stages = 1; // stages before the first disabled one
    DWORD colorOp[2] = {D3DTOP_MODULATE, D3DTOP_MODULATE};
    DWORD colorArg1[2] = {D3DTA_TEXTURE, D3DTA_TEXTURE};
    DWORD colorArg2[2] = {D3DTA_DIFFUSE, D3DTA_CURRENT};
    DWORD alphaOp[2] = {D3DTOP_MODULATE, D3DTOP_MODULATE};
    DWORD alphaArg1[2] = {D3DTA_TEXTURE, D3DTA_TEXTURE};
    DWORD alphaArg2[2] = {D3DTA_DIFFUSE, D3DTA_CURRENT};
    DWORD coordIndex[2] = {0, 1};
    bool texture[2] = {true, true}; // a texture bound on the stage
    DWORD tfactor = 0x80C04020;
    bool blend = false;
    DWORD srcBlend = D3DBLEND_SRCALPHA, dstBlend = D3DBLEND_INVSRCALPHA;
    bool specular = false; // specular add, with a specular colour on every vertex
    bool alphaTest = false;
    DWORD alphaFunc = D3DCMP_GREATER, alphaRef = 0x60;
    bool perspective = false; // 1/w varies over each triangle
    bool linear = true;       // bilinear, else point
    DWORD address = D3DTADDRESS_WRAP;
    int texSize = 32; // square; not a power of two leaves the groups
    DWORD zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;
    bool flatColor = false; // one diffuse (and specular) colour on every vertex (the 2D sprite case)
    bool shaded = false;    // an effect pass's shade bound
};

struct NamedCase {
    const char* name;
    void (*set)(StateCase&);
};

StateCase Make(const NamedCase& n) {
    StateCase c;
    n.set(c);
    return c;
}

// The common draws: stages that modulate their own texture with the colour so far.
const NamedCase kCommonCases[] = {
    {"UntexturedOpaque", [](StateCase& c) { c.stages = 0; }},
    {"UntexturedBlendedPerspective",
     [](StateCase& c) { c.stages = 0, c.blend = true, c.perspective = true, c.zFunc = D3DCMP_LESS; }},
    {"OneStageBilinearOpaque", [](StateCase&) {}},
    {"OneStageBilinearBlendedPerspective",
     [](StateCase& c) { c.blend = c.perspective = true, c.zWrite = false; }},
    {"OneStageSpriteFlatColour",
     [](StateCase& c) {
         c.blend = c.flatColor = true, c.address = D3DTADDRESS_CLAMP, c.zFunc = D3DCMP_ALWAYS,
         c.zWrite = false;
     }},
    {"OneStageClampPerspective",
     [](StateCase& c) {
         c.perspective = true, c.address = D3DTADDRESS_CLAMP, c.texSize = 16, c.zFunc = D3DCMP_GREATER;
     }},
    {"OneStagePointSampled", [](StateCase& c) { c.blend = c.perspective = true, c.linear = false; }},
    {"OneStageMirrorAddressing", [](StateCase& c) { c.perspective = true, c.address = D3DTADDRESS_MIRROR; }},
    {"OneStageWrapOnOddSize", [](StateCase& c) { c.blend = true, c.texSize = 24; }},
    {"OneStageAlphaTested", [](StateCase& c) { c.alphaTest = c.perspective = true; }},
    {"TwoStagesBilinearBlended", [](StateCase& c) { c.stages = 2, c.blend = true; }},
    {"TwoStagesPerspectiveNotEqual",
     [](StateCase& c) {
         c.stages = 2, c.blend = c.perspective = true, c.texSize = 64, c.zFunc = D3DCMP_NOTEQUAL;
     }},
    {"TwoStagesOpaqueLessDepth",
     [](StateCase& c) {
         c.stages = 2, c.perspective = true, c.address = D3DTADDRESS_CLAMP, c.zFunc = D3DCMP_LESS;
     }},
    {"TwoStagesGreaterEqualNoDepthWrite",
     [](StateCase& c) { c.stages = 2, c.zFunc = D3DCMP_GREATEREQUAL, c.zWrite = false; }},
    {"ShadedOneStageBilinearOpaque", [](StateCase& c) { c.shaded = true; }},
    {"ShadedOneStageBlendedPerspective",
     [](StateCase& c) { c.shaded = c.blend = c.perspective = true, c.zFunc = D3DCMP_LESS; }},
    {"ShadedSpriteFlatColour",
     [](StateCase& c) {
         c.shaded = c.blend = c.flatColor = true, c.address = D3DTADDRESS_CLAMP, c.zFunc = D3DCMP_ALWAYS,
         c.zWrite = false;
     }},
    {"ShadedPointSampled",
     [](StateCase& c) {
         c.shaded = c.perspective = true, c.linear = false, c.address = D3DTADDRESS_CLAMP, c.texSize = 16,
         c.zFunc = D3DCMP_GREATER;
     }},
    {"ShadedWrapOnOddSize", [](StateCase& c) { c.shaded = c.blend = true, c.texSize = 24; }},
};

// What the game draws beyond them, composed from per-stage operations and per-feature parts.
const NamedCase kComposedCases[] = {
    // Specular add, as the game's lit models and terrain draw.
    {"SpecularBlendedPerspective", [](StateCase& c) { c.specular = c.blend = c.perspective = true; }},
    {"SpecularBlendedDepthWrite", [](StateCase& c) { c.specular = c.blend = true, c.zWrite = true; }},
    {"SpecularTwoStagesOpaque", [](StateCase& c) { c.specular = true, c.stages = 2; }},
    {"SpecularUntextured", [](StateCase& c) { c.specular = true, c.stages = 0; }},
    {"SpecularShaded", [](StateCase& c) { c.specular = c.shaded = c.perspective = true; }},
    {"SpecularOnMirroredTexture",
     [](StateCase& c) { c.specular = c.perspective = true, c.address = D3DTADDRESS_MIRROR; }},
    // Alpha test under every comparison, with blending and depth.
    {"AlphaTestLess", [](StateCase& c) { c.alphaTest = true, c.alphaFunc = D3DCMP_LESS; }},
    {"AlphaTestEqualOpaque",
     [](StateCase& c) {
         // The triangles' flat alphas step by 0x30: one in five passes.
         c.alphaTest = c.flatColor = true, c.alphaOp[0] = D3DTOP_SELECTARG2, c.alphaFunc = D3DCMP_EQUAL;
         c.alphaRef = 0x60;
     }},
    {"AlphaTestLessEqualSpecular",
     [](StateCase& c) { c.alphaTest = c.specular = true, c.alphaFunc = D3DCMP_LESSEQUAL; }},
    {"AlphaTestNotEqualPerspective",
     [](StateCase& c) { c.alphaTest = c.perspective = true, c.alphaFunc = D3DCMP_NOTEQUAL, c.alphaRef = 0; }},
    {"AlphaTestGreaterEqualNoDepthWrite",
     [](StateCase& c) { c.alphaTest = true, c.alphaFunc = D3DCMP_GREATEREQUAL, c.zWrite = false; }},
    {"AlphaTestNeverAndAlways",
     [](StateCase& c) { c.alphaTest = true, c.stages = 2, c.alphaFunc = D3DCMP_ALWAYS; }},
    // Blending at alpha 255 throughout, and with opaque and translucent pixels mixed in a group.
    {"BlendedOpaque",
     [](StateCase& c) {
         c.blend = c.perspective = true, c.alphaOp[0] = D3DTOP_SELECTARG1, c.alphaArg1[0] = D3DTA_TFACTOR;
         c.tfactor = 0xFF102030;
     }},
    {"BlendedPartlyOpaque", [](StateCase& c) { c.blend = true, c.alphaOp[0] = D3DTOP_ADD; }},
    // Blend factors beyond SRCALPHA / INVSRCALPHA.
    {"BlendAdditive",
     [](StateCase& c) { c.blend = true, c.srcBlend = D3DBLEND_SRCALPHA, c.dstBlend = D3DBLEND_ONE; }},
    // The particles' glow: additive in perspective over what the depth keeps, adding a specular
    // colour on the way (the lean spans' additive build on AVX-512).
    {"BlendAdditivePerspectiveSpecular",
     [](StateCase& c) {
         c.blend = c.perspective = c.specular = true, c.srcBlend = D3DBLEND_SRCALPHA,
         c.dstBlend = D3DBLEND_ONE;
         c.zWrite = false;
     }},
    {"BlendOneOne", [](StateCase& c) { c.blend = true, c.srcBlend = c.dstBlend = D3DBLEND_ONE; }},
    {"BlendMultiply",
     [](StateCase& c) { c.blend = true, c.srcBlend = D3DBLEND_ZERO, c.dstBlend = D3DBLEND_SRCCOLOR; }},
    {"BlendDarkenPerspective",
     [](StateCase& c) {
         c.blend = c.perspective = true, c.srcBlend = D3DBLEND_ZERO, c.dstBlend = D3DBLEND_INVSRCCOLOR;
     }},
    {"BlendDestColour",
     [](StateCase& c) {
         c.blend = c.perspective = true, c.srcBlend = D3DBLEND_DESTCOLOR, c.dstBlend = D3DBLEND_INVDESTCOLOR;
     }},
    {"BlendDestAlpha",
     [](StateCase& c) {
         c.blend = true, c.srcBlend = D3DBLEND_DESTALPHA, c.dstBlend = D3DBLEND_INVDESTALPHA;
     }},
    {"BlendInverseSourceColour",
     [](StateCase& c) { c.blend = true, c.srcBlend = D3DBLEND_INVSRCCOLOR, c.dstBlend = D3DBLEND_SRCALPHA; }},
    // Stage operations and arguments.
    {"StageSelectTexture", [](StateCase& c) { c.colorOp[0] = c.alphaOp[0] = D3DTOP_SELECTARG1; }},
    {"StageSelectDiffuse",
     [](StateCase& c) { c.colorOp[0] = D3DTOP_SELECTARG2, c.alphaOp[0] = D3DTOP_SELECTARG1; }},
    {"StageModulate2x", [](StateCase& c) { c.colorOp[0] = D3DTOP_MODULATE2X, c.blend = true; }},
    {"StageModulate4x", [](StateCase& c) { c.colorOp[0] = D3DTOP_MODULATE4X, c.perspective = true; }},
    {"StageAdd", [](StateCase& c) { c.colorOp[0] = D3DTOP_ADD, c.alphaOp[0] = D3DTOP_ADD; }},
    {"StageAddSigned", [](StateCase& c) { c.colorOp[0] = D3DTOP_ADDSIGNED; }},
    {"StageAddSigned2x", [](StateCase& c) { c.colorOp[0] = D3DTOP_ADDSIGNED2X, c.specular = true; }},
    {"StageSubtract", [](StateCase& c) { c.colorOp[0] = D3DTOP_SUBTRACT, c.alphaOp[0] = D3DTOP_SUBTRACT; }},
    {"StageAlphaDisabled", [](StateCase& c) { c.alphaOp[0] = D3DTOP_DISABLE, c.blend = true; }},
    {"StageTextureFactor",
     [](StateCase& c) {
         c.colorArg2[0] = D3DTA_TFACTOR, c.alphaOp[0] = D3DTOP_SELECTARG2, c.alphaArg2[0] = D3DTA_TFACTOR;
     }},
    {"StageComplementAndAlphaReplicate",
     [](StateCase& c) {
         c.colorArg1[0] = D3DTA_TEXTURE | D3DTA_COMPLEMENT,
         c.colorArg2[0] = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
     }},
    {"StageReadsSpecular", [](StateCase& c) { c.specular = true, c.colorArg2[0] = D3DTA_SPECULAR; }},
    {"StageWithoutTexture", [](StateCase& c) { c.texture[0] = false, c.colorOp[0] = D3DTOP_ADD; }},
    {"StageWithoutCoordinates", [](StateCase& c) { c.coordIndex[0] = 5; }},
    {"StagePointSampledAdd",
     [](StateCase& c) { c.linear = false, c.colorOp[0] = D3DTOP_ADD, c.perspective = true; }},
    {"StageOnOddSizeFallsBack", [](StateCase& c) { c.colorOp[0] = D3DTOP_ADD, c.texSize = 24; }},
    {"SecondStageAddsDetail",
     [](StateCase& c) { c.stages = 2, c.colorOp[1] = D3DTOP_ADDSIGNED, c.alphaOp[1] = D3DTOP_SELECTARG2; }},
    {"SecondStageSharesCoordinates", [](StateCase& c) { c.stages = 2, c.coordIndex[1] = 0, c.blend = true; }},
    {"SecondStageUntexturedTextureFactor",
     [](StateCase& c) {
         c.stages = 2, c.texture[1] = false, c.colorArg1[1] = D3DTA_TFACTOR, c.colorOp[1] = D3DTOP_MODULATE2X;
     }},
    // The game's most common state: one stage, specular, blended, depth test with and without write.
    {"GameTerrainState",
     [](StateCase& c) {
         c.colorArg2[0] = c.alphaArg2[0] = D3DTA_CURRENT, c.specular = c.blend = c.perspective = true;
     }},
    {"GameTerrainStateNoDepthWrite",
     [](StateCase& c) {
         c.colorArg2[0] = c.alphaArg2[0] = D3DTA_CURRENT, c.specular = c.blend = c.perspective = true;
         c.zWrite = false;
     }},
    // The lean spans' other builds: point sampled with the specular add, one colour along each row
    // (no perspective), and the specular add without blending.
    {"SpecularPointSampledBlended",
     [](StateCase& c) { c.specular = c.blend = c.perspective = true, c.linear = false; }},
    {"FlatColourWrappedBlended", [](StateCase& c) { c.flatColor = c.blend = true; }},
    {"FlatColourSpecularPointSampled",
     [](StateCase& c) { c.flatColor = c.specular = true, c.linear = false, c.zWrite = false; }},
    {"SpecularOpaquePerspective", [](StateCase& c) { c.specular = c.perspective = true; }},
    // One colour at a triangle's corners, in perspective: the colour comes out the same at every
    // pixel, and the lean spans take it without converting it.
    {"FlatColourPerspective", [](StateCase& c) { c.flatColor = c.perspective = c.blend = true; }},
    {"FlatColourSpecularPerspective",
     [](StateCase& c) { c.flatColor = c.specular = c.perspective = true, c.zWrite = false; }},
};

// A shade that mixes the channels and rewrites alpha, so a shade applied in the wrong place (or
// to the wrong pixel of a group) changes both the colour and the blend.
uint32_t MixShade(uint32_t argb, const float* params) {
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    const uint32_t lum = uint32_t(float(r) * params[0] + float(g) * params[1] + float(b) * params[2]);
    const uint32_t na = (a * 3 + lum) / 4;
    return na << 24 | (b ^ 0x5A) << 16 | (lum > 255 ? 255 : lum) << 8 | r;
}

enum class Path { General, Sse2, Avx2, Avx512 };

// Sets the rasterizer's path for a draw and puts the switches back when it ends.
class PathGuard {
  public:
    explicit PathGuard(Path p) {
        plat::D3D9SetFastSpans(p != Path::General);
        plat::D3D9SetAvx2(p == Path::Avx2 || p == Path::Avx512);
        plat::D3D9SetAvx512(p == Path::Avx512);
    }
    ~PathGuard() {
        plat::D3D9SetFastSpans(true);
        plat::D3D9SetAvx2(true);
        plat::D3D9SetAvx512(true);
    }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;
};

struct V2 {
    float x, y, z, rhw;
    D3DCOLOR c, s;
    float u0, v0, u1, v1;
};

struct Drawn {
    std::vector<uint32_t> pixels;
    uint64_t generalPixels; // pixels of states the general pipeline drew
};

// Draws the case's triangles (spans of every length and alignment, over several tiles, crossing
// each other in depth) and returns the frame.
Drawn DrawCase(const StateCase& c, Path path) {
    PathGuard guard(path);
    TestDevice t(150, 110);
    std::vector<uint32_t> a(size_t(c.texSize) * c.texSize), b(a.size());
    for (size_t i = 0; i < a.size(); i++) {
        a[i] = 0x40000000u * uint32_t(i % 4) | uint32_t(i * 2654435761u >> 8);
        b[i] = 0x80000000u | uint32_t(i * 40503u);
    }
    IDirect3DTexture9* tex[2] = {t.Texture(c.texSize, c.texSize, a), t.Texture(c.texSize, c.texSize, b)};
    IDirect3DDevice9* d = t.dev;
    plat::D3D9Shade shade{};
    shade.fn = &MixShade;
    shade.params[0] = 0.3f;
    shade.params[1] = 0.59f;
    shade.params[2] = 0.11f;
    plat::D3D9SetShade(d, c.shaded ? &shade : nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
    d->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, c.zFunc);
    d->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    d->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
    d->SetRenderState(D3DRS_DESTBLEND, c.dstBlend);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
    d->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
    d->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, c.tfactor);
    const DWORD filter = c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    for (DWORD s = 0; s < 2; s++) {
        const bool on = int(s) < c.stages;
        d->SetTexture(s, on && c.texture[s] ? tex[s] : nullptr);
        d->SetTextureStageState(s, D3DTSS_COLOROP, on ? c.colorOp[s] : D3DTOP_DISABLE);
        d->SetTextureStageState(s, D3DTSS_COLORARG1, c.colorArg1[s]);
        d->SetTextureStageState(s, D3DTSS_COLORARG2, c.colorArg2[s]);
        d->SetTextureStageState(s, D3DTSS_ALPHAOP, on ? c.alphaOp[s] : D3DTOP_DISABLE);
        d->SetTextureStageState(s, D3DTSS_ALPHAARG1, c.alphaArg1[s]);
        d->SetTextureStageState(s, D3DTSS_ALPHAARG2, c.alphaArg2[s]);
        d->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, c.coordIndex[s]);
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
    plat::D3D9CollectSpanStats(true);
    for (int i = 0; i < 80; i++) {
        // Small and large triangles; depth partly outside [0, 1] to exercise the clamp.
        float size = i % 4 == 0 ? 90.0f : 14.0f;
        float cx = rnd(-10, 160), cy = rnd(-10, 120);
        D3DCOLOR flat = 0x30000000u * uint32_t(1 + i % 5) | (seed & 0xFFFFFF);
        const D3DCOLOR flatSpecular = seed * 2654435761u >> 8;
        V2 v[3];
        for (V2& p : v) {
            D3DCOLOR col = c.flatColor ? flat : (uint32_t(rnd(0, 255)) << 24) | (seed & 0xFFFFFF);
            D3DCOLOR specular = !c.specular   ? 0
                                : c.flatColor ? flatSpecular
                                              : (uint32_t(rnd(0, 255)) << 24) | (seed * 2654435761u >> 8);
            p = {cx + rnd(-size, size),
                 cy + rnd(-size, size),
                 rnd(-0.2f, 1.2f),
                 c.perspective ? rnd(0.2f, 1.0f) : 1.0f,
                 col,
                 specular,
                 rnd(-1.5f, 2.5f),
                 rnd(-1.5f, 2.5f),
                 rnd(-1.0f, 2.0f),
                 rnd(-1.0f, 2.0f)};
        }
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V2)), D3D_OK);
    }
    Drawn out{t.Pixels(), 0};
    plat::D3D9CollectSpanStats(false);
    for (const auto& s : plat::D3D9TakeSpanStats())
        if (s.general) out.generalPixels += s.pixels;
    plat::D3D9SetShade(d, nullptr);
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    tex[0]->Release();
    tex[1]->Release();
    return out;
}

// The image each case gave before the rasterizer learnt to leave out hidden and invisible work.
struct CaseChecksum {
    const char* name;
    uint64_t checksum;
};
const CaseChecksum kCaseChecksums[] = {
    {"UntexturedOpaque", 0x599389da5da60d90ull},
    {"UntexturedBlendedPerspective", 0x8c580d61bdb3006aull},
    {"OneStageBilinearOpaque", 0x9e7d68d384a2198full},
    {"OneStageBilinearBlendedPerspective", 0x7c90575c4c3d8a62ull},
    {"OneStageSpriteFlatColour", 0x53a69ec7b6c62edull},
    {"OneStageClampPerspective", 0xf70aa25d5893ceceull},
    {"OneStagePointSampled", 0x677646aef2be3ec8ull},
    {"OneStageMirrorAddressing", 0x2001d32524ca59b5ull},
    {"OneStageWrapOnOddSize", 0xd6bef243a2125a3eull},
    {"OneStageAlphaTested", 0xd0d6797162a2dd8dull},
    {"TwoStagesBilinearBlended", 0x8300663e2a06635cull},
    {"TwoStagesPerspectiveNotEqual", 0xa09b4dc6028f44afull},
    {"TwoStagesOpaqueLessDepth", 0x9bc1f035fadc1342ull},
    {"TwoStagesGreaterEqualNoDepthWrite", 0x7287c519a058fbbfull},
    {"ShadedOneStageBilinearOpaque", 0xff75e9df8bb0a761ull},
    {"ShadedOneStageBlendedPerspective", 0xcc600e9e27b9e4daull},
    {"ShadedSpriteFlatColour", 0x7f1ecc2adf3097beull},
    {"ShadedPointSampled", 0xc21fd69ac6ed5a19ull},
    {"ShadedWrapOnOddSize", 0x70043287899220ceull},
    {"SpecularBlendedPerspective", 0x2b29269e8be7481bull},
    {"SpecularBlendedDepthWrite", 0xda19266bb90974ecull},
    {"SpecularTwoStagesOpaque", 0x688f56ffa139a80cull},
    {"SpecularUntextured", 0xc8b464ee706f3c92ull},
    {"SpecularShaded", 0xcbde0959a8333e38ull},
    {"SpecularOnMirroredTexture", 0x5385d64c1f75908eull},
    {"AlphaTestLess", 0xdf885d84cda1f4aaull},
    {"AlphaTestEqualOpaque", 0x710edb1c4f97f52full},
    {"AlphaTestLessEqualSpecular", 0x34786ef20624fa0ull},
    {"AlphaTestNotEqualPerspective", 0x2d488276b3579ac1ull},
    {"AlphaTestGreaterEqualNoDepthWrite", 0xdea7778c931870b1ull},
    {"AlphaTestNeverAndAlways", 0xdbad39011e0dadefull},
    {"BlendedOpaque", 0x2d488276b3579ac1ull},
    {"BlendedPartlyOpaque", 0x357b12ef3e56362dull},
    {"BlendAdditive", 0x92fbcf2d225a369cull},
    {"BlendAdditivePerspectiveSpecular", 0x7d28f834d1f7f26aull},
    {"BlendOneOne", 0xddafaef5dd6fd3a4ull},
    {"BlendMultiply", 0x2bdd883228b98140ull},
    {"BlendDarkenPerspective", 0xdc1a994574bfa453ull},
    {"BlendDestColour", 0xa277a7218bcaadb0ull},
    {"BlendDestAlpha", 0x9e7d68d384a2198full},
    {"BlendInverseSourceColour", 0xe34b2324d4c1a8ecull},
    {"StageSelectTexture", 0x7cc139bdb9765a9bull},
    {"StageSelectDiffuse", 0x599389da5da60d90ull},
    {"StageModulate2x", 0x5cd4046f3cf22084ull},
    {"StageModulate4x", 0xf870a9d0916bf428ull},
    {"StageAdd", 0x4a3729c5ca45a8e6ull},
    {"StageAddSigned", 0x9ef8deb132be14a6ull},
    {"StageAddSigned2x", 0xe1ee5c4759084611ull},
    {"StageSubtract", 0x6595917c21cf1c3cull},
    {"StageAlphaDisabled", 0x6cc71fef7b08b2caull},
    {"StageTextureFactor", 0x9a70f1858f5a56e3ull},
    {"StageComplementAndAlphaReplicate", 0x3275d2d4fd1fd00dull},
    {"StageReadsSpecular", 0x86802f8f118c0728ull},
    {"StageWithoutTexture", 0x8a43dcccef623753ull},
    {"StageWithoutCoordinates", 0x329e291fa17b57a3ull},
    {"StagePointSampledAdd", 0x7abdce9f2d0e9908ull},
    {"StageOnOddSizeFallsBack", 0x7616d323c88d2d3ull},
    {"SecondStageAddsDetail", 0x341555b9aca36a53ull},
    {"SecondStageSharesCoordinates", 0x550fc174c1783560ull},
    {"SecondStageUntexturedTextureFactor", 0xee98e159eac6f33ull},
    {"GameTerrainState", 0x2b29269e8be7481bull},
    {"GameTerrainStateNoDepthWrite", 0xbc777623a80ca29full},
    {"SpecularPointSampledBlended", 0x4144415b9d837826ull},
    {"FlatColourWrappedBlended", 0xbd5899e59244c72bull},
    {"FlatColourSpecularPointSampled", 0x7dac12d05addb454ull},
    {"SpecularOpaquePerspective", 0x399e4cc4bd22c8dbull},
    {"FlatColourPerspective", 0x591009b3774c4728ull},
    {"FlatColourSpecularPerspective", 0x70b6e34b1d3e608dull},
};

// Every case drawn by the general pipeline, the SSE2 spans and the AVX2 spans gives the same bytes,
// the bytes it always gave; sse2Specialised says whether the SSE2 spans draw all of it (else the
// general pipeline may take a part).
void ExpectSameAsGeneral(const char* name, const StateCase& c, bool sse2Specialised) {
    const Drawn general = DrawCase(c, Path::General);
    const CaseChecksum* want = nullptr;
    for (const CaseChecksum& k : kCaseChecksums)
        if (std::string(name) == k.name) want = &k;
    const uint64_t got = Fnv1a(general.pixels);
    if (!want)
        ADD_FAILURE() << "no checksum for a new case: {\"" << name << "\", 0x" << std::hex << got << "ull},";
    else
        EXPECT_EQ(got, want->checksum) << std::hex << "0x" << got;
    const Drawn sse2 = DrawCase(c, Path::Sse2);
    EXPECT_TRUE(sse2.pixels == general.pixels) << "SSE2";
    if (sse2Specialised) {
        EXPECT_EQ(sse2.generalPixels, 0u) << "SSE2 took the general pipeline";
    }
    // The case drew something over the cleared frame.
    int drawn = 0;
    for (uint32_t p : general.pixels)
        drawn += p != 0xFF203040u;
    EXPECT_GT(drawn, 1000);
    if (!plat::D3D9SetAvx2(true)) GTEST_SKIP() << "no AVX2 on this processor";
    const Drawn avx2 = DrawCase(c, Path::Avx2);
    EXPECT_TRUE(avx2.pixels == general.pixels) << "AVX2";
    EXPECT_EQ(avx2.generalPixels, 0u) << "AVX2 took the general pipeline";
    if (!plat::D3D9SetAvx512(true)) return; // no AVX-512 on this processor (the rest ran)
    const Drawn avx512 = DrawCase(c, Path::Avx512);
    EXPECT_TRUE(avx512.pixels == general.pixels) << "AVX-512";
    EXPECT_EQ(avx512.generalPixels, 0u) << "AVX-512 took the general pipeline";
}

class D3D9SpanTest : public testing::TestWithParam<NamedCase> {};
class D3D9ComposedSpanTest : public testing::TestWithParam<NamedCase> {};

TEST_P(D3D9SpanTest, SpecialisedSpansDrawWhatTheGeneralPipelineDraws) {
    ExpectSameAsGeneral(GetParam().name, Make(GetParam()), true);
}

TEST_P(D3D9ComposedSpanTest, ComposedSpansDrawWhatTheGeneralPipelineDraws) {
    ExpectSameAsGeneral(GetParam().name, Make(GetParam()), false);
}

std::string CaseName(const testing::TestParamInfo<NamedCase>& i) {
    return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9SpanTest, testing::ValuesIn(kCommonCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, D3D9ComposedSpanTest, testing::ValuesIn(kComposedCases), CaseName);

} // namespace

namespace {

// Many small triangles about the tiles' shared columns (64, 128), the depth surface's right edge
// (130) and the frame's (150), drawn as the particles draw: additive with source alpha, point
// sampled, depth tested, with and without depth writes; blended onto the frame (destBlend
// INVSRCALPHA) they take the lean spans.
std::vector<uint32_t> DrawEdgeParticles(Path path, int threads, bool zWrite, D3DBLEND destBlend) {
    PathGuard guard(path);
    testing_support::ScopedRasterThreads raster(threads);
    TestDevice t(150, 110);
    IDirect3DDevice9* d = t.dev;
    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(
        d->CreateDepthStencilSurface(130, 100, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
        D3D_OK);
    d->SetDepthStencilSurface(depth);
    std::vector<uint32_t> texels(16 * 16);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint32_t(i * 2654435761u);
    IDirect3DTexture9* tex = t.Texture(16, 16, texels);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, destBlend);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 0.6f, 0), D3D_OK);
    uint32_t seed = 4242;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    const float edges[] = {64.0f, 128.0f, 130.0f, 150.0f};
    for (int i = 0; i < 400; i++) {
        const float cx = edges[i % 4] + rnd(-9.0f, 9.0f), cy = rnd(-4.0f, 114.0f), size = rnd(1.5f, 7.0f);
        V2 v[3];
        for (V2& p : v)
            p = {cx + rnd(-size, size),
                 cy + rnd(-size, size),
                 rnd(0.0f, 1.0f),
                 1.0f,
                 (uint32_t(rnd(0, 255)) << 24) | (seed & 0xFFFFFF),
                 0,
                 rnd(0.0f, 1.0f),
                 rnd(0.0f, 1.0f),
                 0.0f,
                 0.0f};
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V2)), D3D_OK);
    }
    std::vector<uint32_t> out = t.Pixels();
    d->SetTexture(0, nullptr);
    d->SetDepthStencilSurface(nullptr);
    depth->Release();
    tex->Release();
    return out;
}

// The specialised spans write whole groups of pixels past a short span where the drawing thread
// owns them: up to its tile's edge, and for depth up to the depth surface's. Whatever the threads,
// the pixels outside the spans keep what they held.
TEST(D3D9SpanEdgeTest, ShortSpansAboutTileAndSurfaceEdgesDrawWhatTheGeneralPipelineDraws) {
    for (const D3DBLEND destBlend : {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA})
        for (const bool zWrite : {false, true}) {
            SCOPED_TRACE(zWrite ? "depth written" : "depth kept");
            SCOPED_TRACE(destBlend == D3DBLEND_ONE ? "added" : "blended");
            const std::vector<uint32_t> general = DrawEdgeParticles(Path::General, 1, zWrite, destBlend);
            int drawn = 0;
            for (uint32_t p : general)
                drawn += p != 0xFF102030u;
            EXPECT_GT(drawn, 1000);
            EXPECT_TRUE(DrawEdgeParticles(Path::Sse2, 4, zWrite, destBlend) == general) << "SSE2";
            if (!plat::D3D9SetAvx2(true)) GTEST_SKIP() << "no AVX2 on this processor";
            const bool avx512 = plat::D3D9SetAvx512(true);
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(threads);
                EXPECT_TRUE(DrawEdgeParticles(Path::Avx2, threads, zWrite, destBlend) == general) << "AVX2";
                if (avx512) {
                    // Short spans as the device sends them, and with none taken for short.
                    ScopedRasterSwitches switches;
                    for (const int shortSpans : {-1, 0}) {
                        plat::D3D9SetShortSpans(shortSpans);
                        EXPECT_TRUE(DrawEdgeParticles(Path::Avx512, threads, zWrite, destBlend) == general)
                            << "AVX-512, short spans " << shortSpans;
                    }
                }
            }
        }
}

} // namespace

namespace {

// A bilinear fetch of eight pixels where some lanes' right or lower texel wraps or is clamped:
// small textures (so that many groups straddle an edge), addressed by WRAP and CLAMP, magnified and
// minified, on the game's terrain state (one stage, specular, blended; WRAP on a power-of-two size
// takes the lean spans).
struct EdgeFetchCase {
    const char* name;
    int w, h;
    DWORD address;
    float uvSpan; // texture coordinates over the frame's width: under 1 magnifies, over 1 minifies
};

const EdgeFetchCase kEdgeFetchCases[] = {
    {"Wrap4x4Magnified", 4, 4, D3DTADDRESS_WRAP, 1.7f},
    {"Wrap4x4Minified", 4, 4, D3DTADDRESS_WRAP, 61.0f},
    {"Wrap2x8Magnified", 2, 8, D3DTADDRESS_WRAP, 2.3f},
    {"Wrap8x2Minified", 8, 2, D3DTADDRESS_WRAP, 23.0f},
    {"Wrap1x1", 1, 1, D3DTADDRESS_WRAP, 5.0f},
    {"Clamp4x4Magnified", 4, 4, D3DTADDRESS_CLAMP, 1.7f},
    {"Clamp4x4Minified", 4, 4, D3DTADDRESS_CLAMP, 61.0f},
    {"Clamp8x2Magnified", 8, 2, D3DTADDRESS_CLAMP, 2.3f},
    {"Clamp2x8Minified", 2, 8, D3DTADDRESS_CLAMP, 23.0f},
};

// specular: the vertices' specular colour; 0 adds nothing, and the sixteen-pixel lean span (which
// leaves a record that adds a specular colour to the AVX2 span) takes the draw.
std::vector<uint32_t> DrawEdgeFetch(const EdgeFetchCase& c, D3DCOLOR specular, Path path) {
    PathGuard guard(path);
    TestDevice t(150, 110);
    IDirect3DDevice9* d = t.dev;
    std::vector<uint32_t> texels(size_t(c.w) * c.h);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = (0x30u + 0x40u * uint32_t(i % 4)) << 24 | uint32_t(i * 2654435761u >> 8);
    IDirect3DTexture9* tex = t.Texture(c.w, c.h, texels);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0), D3D_OK);
    // Quads over the whole frame, one over the other, in perspective, whose coordinates start on
    // both sides of 0 (so that the clamped ones reach both edges) and are turned against the rows.
    const float s = c.uvSpan;
    const float starts[][2] = {{-0.5f, -0.3f}, {0.13f, 0.71f}, {-s * 0.5f, 0.05f}};
    for (int k = 0; k < 3; k++) {
        const float u = starts[k][0], v = starts[k][1];
        const float rhw[4] = {1.0f, 0.35f, 0.8f, 0.25f};
        const D3DCOLOR col = 0xC0FFFFFFu - 0x10203040u * uint32_t(k);
        V2 q[4] = {{-0.5f, -0.5f, 0.9f - 0.2f * float(k), rhw[k % 4], col, specular, u, v, 0, 0},
                   {149.5f, -0.5f, 0.9f - 0.2f * float(k), rhw[(k + 1) % 4], col, specular, u + s,
                    v + 0.3f * s, 0, 0},
                   {-0.5f, 109.5f, 0.9f - 0.2f * float(k), rhw[(k + 2) % 4], col, specular, u - 0.2f * s,
                    v + 0.8f * s, 0, 0},
                   {149.5f, 109.5f, 0.9f - 0.2f * float(k), rhw[(k + 3) % 4], col, specular, u + 0.8f * s,
                    v + 1.1f * s, 0, 0}};
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V2)), D3D_OK);
    }
    std::vector<uint32_t> out = t.Pixels();
    d->SetTexture(0, nullptr);
    tex->Release();
    return out;
}

class D3D9SpanEdgeFetchTest : public testing::TestWithParam<EdgeFetchCase> {};

TEST_P(D3D9SpanEdgeFetchTest, BilinearLanesAtTextureEdgesDrawWhatTheGeneralPipelineDraws) {
    const EdgeFetchCase& c = GetParam();
    for (const D3DCOLOR specular : {D3DCOLOR(0x00102030), D3DCOLOR(0)}) {
        SCOPED_TRACE(specular ? "specular added" : "no specular");
        const std::vector<uint32_t> general = DrawEdgeFetch(c, specular, Path::General);
        int drawn = 0;
        for (uint32_t p : general)
            drawn += p != 0xFF203040u;
        EXPECT_GT(drawn, 10000);
        EXPECT_TRUE(DrawEdgeFetch(c, specular, Path::Sse2) == general) << "SSE2";
        if (!plat::D3D9SetAvx2(true)) GTEST_SKIP() << "no AVX2 on this processor";
        EXPECT_TRUE(DrawEdgeFetch(c, specular, Path::Avx2) == general) << "AVX2";
        if (plat::D3D9SetAvx512(true)) {
            EXPECT_TRUE(DrawEdgeFetch(c, specular, Path::Avx512) == general) << "AVX-512";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9SpanEdgeFetchTest, testing::ValuesIn(kEdgeFetchCases),
                         [](const testing::TestParamInfo<EdgeFetchCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace

namespace {

// Texture coordinates and 1/w the lean spans must survive: coordinates huge, infinite or NaN, and
// 1/w reaching 0 or turning negative inside a triangle (perspective division by 0 or by a negative
// q), on textures of one and two texels a side. Every texel address such a lane computes must stay
// in the level (the fetch is wrapped, whatever the coordinate) and every path must give the bytes
// the general pipeline gives.
// The corners' texture coordinates and 1/w of a quad.
struct Corners {
    float u[4], v[4], rhw[4];
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const Corners kHuge = {{-3e30f, 3e30f, 1e20f, -1e9f}, {2e9f, -2e9f, 4e30f, 7.5f}, {1, 1, 1, 1}};
const Corners kInfinite = {{kInf, -kInf, 0.5f, 0.25f}, {0.1f, kInf, -kInf, 0.9f}, {1, 1, 1, 1}};
const Corners kSomeNaN = {{kNaN, 0.5f, 0.25f, 1.5f}, {0.3f, kNaN, 0.6f, 0.2f}, {1, 1, 1, 1}};
const Corners kAllNaN = {{kNaN, kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN, kNaN}, {1, 1, 1, 1}};
const Corners kRhwThroughZero = {
    {0.2f, 5.0f, -3.0f, 9.0f}, {0.7f, -2.0f, 4.0f, 1.0f}, {1.0f, -1.0f, 0.5f, -0.25f}};
const Corners kRhwZeroAtCorners = {
    {0.2f, 5.0f, -3.0f, 9.0f}, {0.7f, -2.0f, 4.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.5f}};
const Corners kRhwNegative = {
    {0.2f, 5.0f, -3.0f, 9.0f}, {0.7f, -2.0f, 4.0f, 1.0f}, {-1.0f, -0.3f, -2.0f, -0.7f}};
const Corners kRhwTiny = {
    {1e25f, -1e25f, 3.0f, 1e-3f}, {-1e25f, 2.0f, 1e25f, 5.0f}, {1e-30f, 1.0f, 1e-38f, 0.5f}};

struct ExtremeCase {
    const char* name;
    int w, h;
    bool linear, blend;
    const Corners* corners;
    DWORD address;          // MIRROR leaves the groups for the pixel-by-pixel path
    bool oneColour = false; // one diffuse colour at every corner of a quad
};

const ExtremeCase kExtremeCases[] = {
    {"HugeCoordinates", 16, 16, true, false, &kHuge, D3DTADDRESS_WRAP},
    {"HugeCoordinatesPoint", 2, 2, false, true, &kHuge, D3DTADDRESS_WRAP},
    {"HugeCoordinatesMirror", 8, 8, true, false, &kHuge, D3DTADDRESS_MIRROR},
    {"InfiniteCoordinates", 8, 2, true, true, &kInfinite, D3DTADDRESS_WRAP},
    {"NaNCoordinates", 2, 8, true, false, &kSomeNaN, D3DTADDRESS_WRAP},
    {"NaNCoordinatesPoint", 4, 4, false, false, &kAllNaN, D3DTADDRESS_WRAP},
    {"NaNCoordinatesMirrorPoint", 4, 4, false, true, &kSomeNaN, D3DTADDRESS_MIRROR},
    {"OneTexelRhwThroughZero", 1, 1, true, true, &kRhwThroughZero, D3DTADDRESS_WRAP},
    {"TwoTexelsRhwZeroAtCorners", 2, 2, true, false, &kRhwZeroAtCorners, D3DTADDRESS_WRAP},
    {"RhwNegativeThroughout", 4, 2, true, true, &kRhwNegative, D3DTADDRESS_WRAP},
    {"RhwTinyHugeCoordinates", 64, 64, true, true, &kRhwTiny, D3DTADDRESS_WRAP},
    {"RhwThroughZeroPoint", 2, 1, false, true, &kRhwThroughZero, D3DTADDRESS_WRAP},
    // One colour throughout, where 1/w crosses 0 or comes near it: the colour does not come out
    // the same at every pixel there.
    {"OneColourRhwThroughZero", 2, 2, true, true, &kRhwThroughZero, D3DTADDRESS_WRAP, true},
    {"OneColourRhwZeroAtCorners", 2, 2, true, true, &kRhwZeroAtCorners, D3DTADDRESS_WRAP, true},
    {"OneColourRhwNegative", 4, 2, true, true, &kRhwNegative, D3DTADDRESS_WRAP, true},
    {"OneColourRhwTiny", 64, 64, true, true, &kRhwTiny, D3DTADDRESS_WRAP, true},
};

std::vector<uint32_t> DrawExtreme(const ExtremeCase& c, Path path) {
    PathGuard guard(path);
    TestDevice t(150, 110);
    IDirect3DDevice9* d = t.dev;
    std::vector<uint32_t> texels(size_t(c.w) * c.h);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = (0x50u + 0x30u * uint32_t(i % 4)) << 24 | uint32_t((i + 1) * 2654435761u >> 8);
    IDirect3DTexture9* tex = t.Texture(c.w, c.h, texels);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    const DWORD filter = c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0), D3D_OK);
    // A quad over the frame, and a smaller one inside it (spans starting off the groups' columns),
    // its depth sloping so that part of it is hidden by the first.
    const float rects[][4] = {{-0.5f, -0.5f, 149.5f, 109.5f}, {13.3f, 7.7f, 131.1f, 97.2f}};
    for (int k = 0; k < 2; k++) {
        const float* r = rects[k];
        const float z[4] = {0.6f, 0.3f - 0.2f * float(k), 0.9f, 0.4f + 0.3f * float(k)};
        const float xs[4] = {r[0], r[2], r[0], r[2]}, ys[4] = {r[1], r[1], r[3], r[3]};
        V2 q[4];
        for (int i = 0; i < 4; i++)
            q[i] = {xs[i],
                    ys[i],
                    z[i],
                    c.corners->rhw[i],
                    0xC0A08060u + 0x01020304u * uint32_t(c.oneColour ? k : i + k),
                    0,
                    c.corners->u[i],
                    c.corners->v[i],
                    0,
                    0};
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V2)), D3D_OK);
    }
    std::vector<uint32_t> out = t.Pixels();
    d->SetTexture(0, nullptr);
    tex->Release();
    return out;
}

class D3D9SpanExtremeTest : public testing::TestWithParam<ExtremeCase> {};

TEST_P(D3D9SpanExtremeTest, ExtremeCoordinatesDrawWhatTheGeneralPipelineDraws) {
    const ExtremeCase& c = GetParam();
    const std::vector<uint32_t> general = DrawExtreme(c, Path::General);
    int drawn = 0;
    for (uint32_t p : general)
        drawn += p != 0xFF203040u;
    EXPECT_GT(drawn, 1000);
    EXPECT_TRUE(DrawExtreme(c, Path::Sse2) == general) << "SSE2";
    if (!plat::D3D9SetAvx2(true)) GTEST_SKIP() << "no AVX2 on this processor";
    EXPECT_TRUE(DrawExtreme(c, Path::Avx2) == general) << "AVX2";
    if (plat::D3D9SetAvx512(true)) {
        EXPECT_TRUE(DrawExtreme(c, Path::Avx512) == general) << "AVX-512";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9SpanExtremeTest, testing::ValuesIn(kExtremeCases),
                         [](const testing::TestParamInfo<ExtremeCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
