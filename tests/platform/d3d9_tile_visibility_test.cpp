// Fragments a later draw covers whole are left out: every scene gives the bytes it gives with
// nothing left out, and what is left out is what the states allow.
#include "d3d9_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d3d9test;

namespace {

// What a scene draws with: an opaque and a translucent texture.
struct CoverScene {
    TestDevice& t;
    IDirect3DTexture9* opaque;
    IDirect3DTexture9* translucent;
};

// The layer drawn first in every scene, as the sky is: blended over the whole target without
// writing depth. It alone adds the specular colour, so its pixels can be counted.
void DrawUnderLayer(CoverScene& s) {
    IDirect3DDevice9* d = s.t.dev;
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    d->SetTexture(0, s.opaque);
    s.t.Quad(-0.5f, -0.5f, 95.5f, 79.5f, 0x80FFFFFF, 0.9f, 0, 0, 1, 1, 0x00102030);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
}

bool IsUnderLayer(const plat::D3D9SpanStat& st) {
    return st.signature.find("+specular") != std::string::npos;
}

// The states the draws under test start from: opaque, depth-tested and depth-writing.
void OpaqueStates(IDirect3DDevice9* d) {
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void BlendedStates(IDirect3DDevice9* d) {
    OpaqueStates(d);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Two triangles over most of the target, 1/w varying across them (perspective), one diffuse
// colour at every corner.
void DrawCover(CoverScene& s, D3DCOLOR c, float z = 0.5f, IDirect3DTexture9* tex = nullptr) {
    s.t.dev->SetTexture(0, tex ? tex : s.opaque);
    Vertex v[4] = {{3.2f, 2.7f, z, 1.0f, c, 0, 0, 0},
                   {90.4f, 5.1f, z, 0.5f, c, 0, 2, 0},
                   {1.5f, 76.6f, z, 0.8f, c, 0, 0, 2},
                   {93.1f, 74.2f, z, 0.3f, c, 0, 2, 2}};
    EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
}

// A depth writer whose alpha test passes only the texture's opaque texels: where it stands,
// the depth a later draw meets turns on each texel.
void DrawAlphaTestedDepthWriter(CoverScene& s) {
    BlendedStates(s.t.dev);
    s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    s.t.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    s.t.dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
    s.t.dev->SetTexture(0, s.translucent);
    s.t.Quad(20.5f, 10.5f, 70.5f, 60.5f, 0xFFFFFFFF, 0.3f);
    s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// An opaque draw over the whole target at depth 0.5.
void DrawFullCover(CoverScene& s) {
    OpaqueStates(s.t.dev);
    s.t.dev->SetTexture(0, s.opaque);
    s.t.Quad(-0.5f, -0.5f, 95.5f, 79.5f, 0xFF8090A0, 0.5f);
}

// An untextured draw over the whole target whose depth rises from 0.49 at the top left corner to
// 0.99 at the bottom right: in front of DrawFullCover at a few pixels of that corner alone.
void DrawSloped(CoverScene& s, D3DCOLOR c) {
    s.t.dev->SetTexture(0, nullptr);
    const float k = 0.5f / 176.0f;
    Vertex v[4] = {{-0.5f, -0.5f, 0.49f, 1, c, 0, 0, 0},
                   {95.5f, -0.5f, 0.49f + 96 * k, 1, c, 0, 1, 0},
                   {-0.5f, 79.5f, 0.49f + 80 * k, 1, c, 0, 0, 1},
                   {95.5f, 79.5f, 0.49f + 176 * k, 1, c, 0, 1, 1}};
    EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
}

enum class Hides { Yes, No, Some };

struct CoverCase {
    const char* name;
    Hides hidesUnder; // whether pixels of the first layer are left out
    void (*draw)(CoverScene&);
};

const CoverCase kCoverCases[] = {
    {"OpaqueDrawCovers", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0);
     }},
    // One triangle, opaque by its texture and vertex alpha, whose slanted edge lies past the
    // target: each of its spans fills a tile's row (64 or 32 pixels), whole registers alone, whose
    // stores alone mark what it covers.
    {"CoverOfWholeRegistersOnly", Hides::Yes,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         Vertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                        {400.0f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 4, 0},
                        {-0.5f, 400.0f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 4}};
         EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
     }},
    {"DepthWritesOffStillCover", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawCover(s, 0xFF8090A0);
     }},
    {"BlendAtFullAlphaCovers", Hides::Yes,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         DrawCover(s, 0xFFFFFFFF);
     }},
    {"BlendAtVertexAlphaBelowFullKeeps", Hides::No,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         DrawCover(s, 0xFEFFFFFF);
     }},
    {"BlendOfATranslucentTextureKeeps", Hides::No,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         DrawCover(s, 0xFFFFFFFF, 0.5f, s.translucent);
     }},
    {"BlendAfterAnOpaqueDraw", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.6f);
         BlendedStates(s.t.dev);
         DrawCover(s, 0x80FF0000, 0.5f, s.translucent);
     }},
    {"AdditiveBlendKeeps", Hides::No,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         DrawCover(s, 0xFFFFFFFF);
     }},
    {"AlphaTestThatMayFailKeeps", Hides::No,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         s.t.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         s.t.dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
         DrawCover(s, 0xFFFFFFFF, 0.5f, s.translucent);
         s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
     }},
    {"AlphaTestPassingOpaqueFragmentsCovers", Hides::Yes,
     [](CoverScene& s) {
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         s.t.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         s.t.dev->SetRenderState(D3DRS_ALPHAREF, 0);
         DrawCover(s, 0xFFFFFFFF);
         s.t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
     }},
    {"AlphaTestedDepthWriterThenACoverBehindIt", Hides::Some,
     [](CoverScene& s) {
         DrawAlphaTestedDepthWriter(s);
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.5f);
     }},
    // The later draw reaches pixels whose depth turns on the alpha-tested texels and pixels
    // whose depth is known: it is drawn without its depth test at none of them.
    {"DrawAcrossAnAlphaTestedDepthWriterAndBehindIt", Hides::Some,
     [](CoverScene& s) {
         DrawAlphaTestedDepthWriter(s);
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(40.5f, 30.5f, 90.5f, 75.5f, 0xFFFFFFFF, 0.5f);
         s.t.Quad(5.5f, 5.5f, 50.5f, 50.5f, 0xFF8090A0, 0.4f);
     }},
    // A draw the pass leaves unwalked (translucent, writing no depth) tests the depth between
    // covers: the depth it meets is that of its own time, not what the covers leave.
    {"UnwalkedDepthTestBetweenDepthWriters", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.6f);
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawCover(s, 0xFFFFFFFF, 0.5f, s.translucent);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         s.t.dev->SetTexture(0, s.translucent);
         s.t.Quad(10.5f, 10.5f, 60.5f, 50.5f, 0xFFFFFFFF, 0.45f);
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(40.5f, 30.5f, 80.5f, 70.5f, 0xFFFFFFFF, 0.4f);
     }},
    // A clear of the depth among the covers, a translucent depth writer after it, and a
    // translucent draw after the last cover that tests the depth they leave.
    {"DepthClearAmongCoversThenADrawTestingTheirDepth", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.3f);
         const D3DRECT r{0, 0, 64, 64};
         EXPECT_EQ(s.t.dev->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
         BlendedStates(s.t.dev);
         DrawCover(s, 0xC0FFFFFF, 0.35f, s.translucent);
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(20.5f, 20.5f, 90.5f, 75.5f, 0xFFFFFFFF, 0.2f);
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawCover(s, 0xFFFFFFFF, 0.4f, s.translucent);
     }},
    // Past the last cover: a clear of part of the depth, then a translucent draw behind the cover
    // that shows only where that clear reached.
    {"DepthClearPastTheCoversThenADrawTestingIt", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.5f);
         const D3DRECT r{8, 8, 56, 40};
         EXPECT_EQ(s.t.dev->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawCover(s, 0xFFFFFFFF, 0.6f, s.translucent);
     }},
    // Past the last cover a translucent draw writes the depth; after the target is read, a draw
    // between that depth and the cover's shows only outside it.
    {"DepthWrittenPastTheCoversTestedAfterARead", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.5f);
         BlendedStates(s.t.dev);
         s.t.dev->SetTexture(0, s.translucent);
         s.t.Quad(10.5f, 10.5f, 60.5f, 50.5f, 0xFFFFFFFF, 0.4f);
         s.t.Pixels();
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(30.5f, 20.5f, 90.5f, 70.5f, 0xFF40C080, 0.45f);
     }},
    {"DepthFunctionGreaterCoversWhereItPasses", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         DrawCover(s, 0xFF8090A0, 0.2f); // passes nowhere: the depth is cleared to 1
         DrawCover(s, 0xFF80A090, 1.5f); // clamped to 1: passes nowhere either
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
         DrawCover(s, 0xFF90A080, 1.0f); // passes everywhere
     }},
    {"CoverTestsTheDepthOfWhatItHides", Hides::Yes,
     [](CoverScene& s) {
         // A translucent draw writes depth; the opaque one over it passes only against that depth.
         BlendedStates(s.t.dev);
         DrawCover(s, 0x80FFFFFF, 0.3f, s.translucent);
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         DrawCover(s, 0xFF8090A0, 0.5f);
     }},
    // A draw whose depth rises across the target from just in front of the cover at its top left
    // corner: it shows at a few pixels of the first tile and is behind everywhere else.
    {"SlopedDrawInFrontOfTheCoverOnlyAtOneCorner", Hides::Yes,
     [](CoverScene& s) {
         DrawFullCover(s);
         DrawSloped(s, 0xFFFF0000);
         // Behind the cover in every tile but for a line into the first.
         Vertex line[2] = {{10.0f, 2.0f, 0.45f, 1, 0xFF00FF00, 0, 0, 0},
                           {90.0f, 70.0f, 0.9f, 1, 0xFF00FF00, 0, 1, 1}};
         EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(Vertex)), D3D_OK);
     }},
    // The same drawn blended, writing no depth: the pass follows neither draw, but leaves them out
    // where they are behind.
    {"TranslucentSlopedDrawsInFrontOfTheCoverOnlyAtOneCorner", Hides::Yes,
     [](CoverScene& s) {
         DrawFullCover(s);
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawSloped(s, 0x80FF0000);
         s.t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         DrawSloped(s, 0xFF004000);
     }},
    // Layers writing no depth, tested less-or-equal against a cleared depth of 0.8: in front of
    // it but for the bottom right corner, where the depth rises to 0.81. Where a tile's layers
    // pass everywhere its depth stays known and they are drawn untested; where they do not, they
    // keep their test.
    {"LayersTestingTheClearedDepthBehindItAtOneCorner", Hides::Yes,
     [](CoverScene& s) {
         EXPECT_EQ(s.t.dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.8f, 0), D3D_OK);
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         s.t.dev->SetTexture(0, nullptr);
         const float k = 0.31f / 176.0f;
         for (const D3DCOLOR c : {0x80FF0000u, 0xFF004000u}) {
             Vertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, c, 0, 0, 0},
                            {95.5f, -0.5f, 0.5f + 96 * k, 1, c, 0, 1, 0},
                            {-0.5f, 79.5f, 0.5f + 80 * k, 1, c, 0, 0, 1},
                            {95.5f, 79.5f, 0.5f + 176 * k, 1, c, 0, 1, 1}};
             EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
             s.t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE); // the second one adds
         }
         // A cover over all but the target's edges, where the layers show.
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.6f);
         // Blended after the cover, testing the depth the pass left.
         BlendedStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawCover(s, 0x80FFFFFF, 0.55f, s.translucent);
     }},
    // At the cover's own depth a draw tested less-or-equal passes everywhere, one tested less
    // nowhere.
    {"DrawAtTheCoversDepth", Hides::Yes,
     [](CoverScene& s) {
         DrawFullCover(s);
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
         s.t.Quad(10.5f, 10.5f, 80.5f, 70.5f, 0xFF80A090, 0.5f);
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
         s.t.Quad(20.5f, 5.5f, 70.5f, 75.5f, 0xFF90A080, 0.5f);
     }},
    // A depth writer whose colour a cover without a depth test hides: its depth still turns away
    // the draw behind it that comes after.
    {"HiddenDepthWriterStillSetsTheDepth", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(20.5f, 10.5f, 70.5f, 60.5f, 0xFF80A090, 0.3f);
         s.t.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
         DrawCover(s, 0xFF8090A0, 0.6f);
         s.t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
         s.t.Quad(10.5f, 5.5f, 80.5f, 70.5f, 0xFF90A080, 0.5f);
     }},
    {"DepthFunctionGreaterThatFailsKeeps", Hides::No,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         DrawCover(s, 0xFF8090A0, 0.2f);
     }},
    {"StencilTestKeeps", Hides::No,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
         DrawCover(s, 0xFF8090A0);
         s.t.dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
     }},
    {"ColourChannelsMaskedKeep", Hides::No,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         s.t.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
         DrawCover(s, 0xFF8090A0);
         s.t.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
     }},
    {"ColourClearCovers", Hides::Yes,
     [](CoverScene& s) {
         const D3DRECT r{10, 10, 80, 70};
         EXPECT_EQ(s.t.dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(30.5f, 20.5f, 60.5f, 50.5f, 0xFFFFFFFF, 0.5f);
     }},
    // Clears of the whole target, after an alpha-tested depth writer left pixels whose depth
    // turns on its texels: a colour clear covers all but those, one that sets the depth too all.
    {"WholeColourClearAfterAnAlphaTestedDepthWriter", Hides::Some,
     [](CoverScene& s) {
         DrawAlphaTestedDepthWriter(s);
         EXPECT_EQ(s.t.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
         OpaqueStates(s.t.dev);
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(30.5f, 20.5f, 60.5f, 50.5f, 0xFFFFFFFF, 0.5f);
     }},
    {"WholeClearOfColourAndDepthAfterAnAlphaTestedDepthWriter", Hides::Yes,
     [](CoverScene& s) {
         DrawAlphaTestedDepthWriter(s);
         EXPECT_EQ(s.t.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 0.6f, 0),
                   D3D_OK);
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.7f); // behind the cleared depth: fails everywhere
         s.t.dev->SetTexture(0, s.opaque);
         s.t.Quad(30.5f, 20.5f, 60.5f, 50.5f, 0xFFFFFFFF, 0.5f);
     }},
    {"LinesWritingDepthBeforeACover", Hides::Yes,
     [](CoverScene& s) {
         OpaqueStates(s.t.dev);
         Vertex line[4] = {{2.0f, 3.0f, 0.3f, 1, 0xFFFF0000, 0, 0, 0},
                           {90.0f, 60.0f, 0.3f, 1, 0xFFFF0000, 0, 1, 1},
                           {5.0f, 70.0f, 0.3f, 1, 0xFF00FF00, 0, 0, 0},
                           {80.0f, 8.0f, 0.7f, 1, 0xFF00FF00, 0, 1, 1}};
         EXPECT_EQ(s.t.dev->DrawPrimitiveUP(D3DPT_LINELIST, 2, line, sizeof(Vertex)), D3D_OK);
         DrawCover(s, 0xFF8090A0, 0.5f);
     }},
    {"DepthSurfaceSmallerThanTheTarget", Hides::Some,
     [](CoverScene& s) {
         IDirect3DSurface9* small = nullptr;
         EXPECT_EQ(s.t.dev->CreateDepthStencilSurface(50, 40, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                      &small, nullptr),
                   D3D_OK);
         IDirect3DSurface9* keep = nullptr;
         s.t.dev->GetDepthStencilSurface(&keep);
         s.t.dev->SetDepthStencilSurface(small);
         EXPECT_EQ(s.t.dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
         DrawUnderLayer(s);
         OpaqueStates(s.t.dev);
         DrawCover(s, 0xFF8090A0, 0.5f);
         DrawCover(s, 0xFF80A090, 0.7f); // hidden in the depth surface, shown outside it
         s.t.dev->SetDepthStencilSurface(keep);
         keep->Release();
         small->Release();
     }},
    {"RenderTargetReadBack", Hides::Some,
     [](CoverScene& s) {
         IDirect3DDevice9* d = s.t.dev;
         IDirect3DTexture9* target = nullptr;
         EXPECT_EQ(d->CreateTexture(96, 80, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &target, nullptr),
                   D3D_OK);
         IDirect3DSurface9 *back = nullptr, *rt = nullptr;
         d->GetRenderTarget(0, &back);
         target->GetSurfaceLevel(0, &rt);
         d->SetRenderTarget(0, rt);
         EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40302010, 1.0f, 0), D3D_OK);
         DrawUnderLayer(s);
         OpaqueStates(d);
         DrawCover(s, 0xC08090A0, 0.5f); // opaque over the layer; its alpha lands in the target
         d->SetRenderTarget(0, back);
         BlendedStates(d);
         d->SetRenderState(D3DRS_ZENABLE, FALSE);
         d->SetTexture(0, target);
         s.t.Quad(-0.5f, -0.5f, 95.5f, 79.5f, 0xFFFFFFFF);
         d->SetTexture(0, nullptr);
         rt->Release();
         back->Release();
         target->Release();
     }},
};

struct CoverDrawn {
    std::vector<uint32_t> pixels;
    uint64_t under = 0, shaded = 0;
};

CoverDrawn DrawCoverCase(const CoverCase& c, bool skip, int threads) {
    plat::D3D9SetSkipUnseen(skip);
    plat::D3D9SetThreadCount(threads);
    TestDevice t(96, 80);
    std::vector<uint32_t> opaque(16 * 16), translucent(16 * 16);
    for (size_t i = 0; i < opaque.size(); i++) {
        opaque[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        translucent[i] = uint32_t(i * 40503u) << 24 | uint32_t(i * 2246822519u >> 8);
    }
    CoverScene s{t, t.Texture(16, 16, opaque), t.Texture(16, 16, translucent)};
    t.Clear(0xFF203040);
    plat::D3D9CollectSpanStats(true);
    DrawUnderLayer(s);
    c.draw(s);
    CoverDrawn out;
    out.pixels = t.Pixels();
    plat::D3D9CollectSpanStats(false);
    for (const auto& st : plat::D3D9TakeSpanStats()) {
        out.shaded += st.pixels;
        if (IsUnderLayer(st)) out.under += st.pixels;
    }
    t.dev->SetTexture(0, nullptr);
    s.opaque->Release();
    s.translucent->Release();
    return out;
}

class D3D9TileVisibilityTest : public testing::TestWithParam<CoverCase> {};

TEST_P(D3D9TileVisibilityTest, LeavesOutOnlyWhatIsCoveredAndDrawsTheSameBytes) {
    ScopedRasterSwitches guard;
    const CoverCase& c = GetParam();
    const CoverDrawn all = DrawCoverCase(c, false, 1);
    ASSERT_GT(all.under, 0u);
    // Every build of the pass and of the spans the processor runs: AVX-512, AVX2 and SSE2.
    const struct {
        const char* name;
        bool avx2, avx512;
    } builds[] = {{" AVX-512", true, true}, {" AVX2", true, false}, {" SSE2", false, false}};
    for (const auto& build : builds) {
        if (plat::D3D9SetAvx2(build.avx2) != build.avx2) continue;
        if (plat::D3D9SetAvx512(build.avx512) != build.avx512) continue;
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << threads << build.name);
            const CoverDrawn skipped = DrawCoverCase(c, true, threads);
            EXPECT_TRUE(skipped.pixels == all.pixels);
            switch (c.hidesUnder) {
            case Hides::Yes:
                EXPECT_LT(skipped.under, all.under / 2);
                break;
            case Hides::Some:
                EXPECT_LT(skipped.under, all.under);
                EXPECT_GT(skipped.under, 0u);
                break;
            case Hides::No:
                EXPECT_EQ(skipped.under, all.under);
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9TileVisibilityTest, testing::ValuesIn(kCoverCases),
                         [](const testing::TestParamInfo<CoverCase>& i) {
                             return std::string(i.param.name);
                         });

// Whether a texture is opaque is found again after its texels change: a texture made translucent
// no longer covers what is under it.
std::vector<uint32_t> DrawTextureChangedBetweenFrames(bool skip) {
    plat::D3D9SetSkipUnseen(skip);
    TestDevice t(96, 80);
    IDirect3DTexture9* tex = t.Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    CoverScene s{t, tex, tex};
    auto frame = [&] {
        t.Clear(0xFF203040);
        DrawUnderLayer(s);
        BlendedStates(t.dev);
        DrawCover(s, 0xFFFFFFFF, 0.5f, tex);
    };
    frame();
    t.Pixels();
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(lr.pBits)[0] = 0x20FF0000;
    EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
    frame();
    std::vector<uint32_t> px = t.Pixels();
    t.dev->SetTexture(0, nullptr);
    tex->Release();
    return px;
}

TEST(D3D9TileVisibilityOpacityTest, ATextureMadeTranslucentNoLongerCovers) {
    ScopedRasterSwitches guard;
    EXPECT_TRUE(DrawTextureChangedBetweenFrames(true) == DrawTextureChangedBetweenFrames(false));
}

} // namespace
