/*
 * Draws small scenes through a Direct3D 9 device and compares the pixels read back with colours
 * worked out on the CPU, written as constants or taken from a second rendering. A test builds its
 * own TestDevice, sets render, stage or sampler state, draws, then reads pixels, so device state
 * does not pass from one test to the next. Thread count and span selection are set by free
 * functions outside any device, so the tests that change them first declare a guard object.
 * Parameterised tests repeat the same formula on the CPU and allow a small difference per channel,
 * while coverage, depth and path tests demand exact equality.
 */
#include "d3d9_fixture.h"
#include "support/guards.h"

#include <cmath>
#include <cstdlib>

using d3d9test::TestDevice;
using d3d9test::Vertex;

namespace {

// Channel 0 is the lowest byte, so for an A8R8G8B8 value the order is blue, green, red, alpha:
// Channel(0x80FF4020, 2) is 0xFF. The result is a signed int so that callers can subtract two
// channels without wrapping.
int Channel(uint32_t c, int i) {
    return int((c >> (8 * i)) & 0xFF);
}

// Channel-wise comparison allowing the rounding of 8-bit arithmetic.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol = 1) {
    // The channels must be compared one by one. 0x0100 and 0x00FF differ by 1 as whole numbers,
    // yet by 255 in blue.
    for (int i = 0; i < 4; i++)
        if (std::abs(Channel(got, i) - Channel(want, i)) > tol)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
    return ::testing::AssertionSuccess();
}

// Saturates each channel before packing, as the expected values may leave 0..255. A subtract of 16
// - 144 arrives as -128 and becomes 0; without the clamp its sign bits would overwrite the
// channels above it.
uint32_t MakeColor(const int* ch) { // ch = {b, g, r, a}
    uint32_t c = 0;
    for (int i = 0; i < 4; i++)
        c |= uint32_t(std::min(255, std::max(0, ch[i]))) << (8 * i);
    return c;
}

// With both factors at ONE a draw adds its colour to what is there, which turns a pixel into a
// counter of how often it was covered.
void Additive(TestDevice& t) {
    t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    t.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

} // namespace

TEST(D3D9RasterTest, PixelAlignedQuadCoversExactlyItsPixels) {
    TestDevice t;
    t.Clear(0xFF000000);
    t.PixelQuad(10, 12, 20, 17, 0xFFFFFFFF);
    // Right and bottom edges are exclusive: (20 - 10) * (17 - 12) = 50. The probes below check the
    // first and last covered pixels and their neighbours just outside.
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 50);
    EXPECT_EQ(t.Pixel(10, 12), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(19, 16), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(20, 16), 0xFF000000u);
    EXPECT_EQ(t.Pixel(19, 17), 0xFF000000u);
    EXPECT_EQ(t.Pixel(9, 12), 0xFF000000u);
}

// Draws with a colour of one unit per channel under additive blending. One cover turns 0xFF000000
// into 0xFF010101, with alpha saturated at 0xFF; a shared edge drawn twice would show 0xFF020202,
// and a gap would stay black.
TEST(D3D9RasterTest, TrianglesSharingEdgesTouchEveryPixelOnce) {
    TestDevice t;
    t.Clear(0xFF000000);
    Additive(t);
    // A fan of ten triangles around an off-centre point with sub-pixel corners, then a strip.
    const float cx = 30.37f, cy = 29.81f;
    // One centre plus eleven ring corners, the last repeating the first, gives the ten triangles.
    Vertex fan[12];
    fan[0] = {cx, cy, 0.5f, 1, 0x01010101, 0, 0, 0};
    for (int i = 0; i <= 10; i++) {
        float a = float(i) * 6.2831853f / 10.0f;
        float r = 20.0f + float(i % 3) * 1.37f;
        // For i = 10 the formula above would give 20 + 1 * 1.37 = 21.37, since 10 % 3 is 1, and
        // the ring would not meet its first corner at radius 20.
        if (i == 10) r = 20.0f; // close the ring on the first corner
        fan[i + 1] = {cx + r * std::cos(a), cy + r * std::sin(a), 0.5f, 1, 0x01010101, 0, 0, 0};
    }
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 10, fan, sizeof(Vertex)), D3D_OK);
    int ones = 0;
    for (uint32_t p : t.Pixels()) {
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF010101u) << std::hex << p; // never twice
        // The ring's polygon covers about 1324 pixels with these radii, so the bound of 1200
        // checked below leaves room for edge pixels but not for a missing triangle.
        ones += p == 0xFF010101u;
    }
    // The ring's area is about pi r^2 with r a little over 20; the count has no holes inside.
    EXPECT_GT(ones, 1200);
    for (int y = 18; y < 42; y++)
        for (int x = 18; x < 42; x++) {
            // The ring's nearest edge lies about 19 pixels from the centre, between the two
            // corners of radius 20, so a circle of 17 is inside the fan and must be fully covered.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 17.0f * 17.0f) {
                ASSERT_EQ(t.Pixel(x, y), 0xFF010101u);
            }
        }

    // Two triangles of a skewed quad along a steep diagonal.
    t.Clear(0xFF000000);
    // The strip forms triangles 0-1-2 and 1-2-3, which share the edge from (60.2, 5.7) to (1.6,
    // 61.9).
    Vertex q[4] = {{3.3f, 2.1f, 0.5f, 1, 0x01010101, 0, 0, 0},
                   {60.2f, 5.7f, 0.5f, 1, 0x01010101, 0, 0, 0},
                   {1.6f, 61.9f, 0.5f, 1, 0x01010101, 0, 0, 0},
                   {58.8f, 59.4f, 0.5f, 1, 0x01010101, 0, 0, 0}};
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(Vertex)), D3D_OK);
    for (uint32_t p : t.Pixels())
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF010101u);
    // The check above finds double hits; this one finds gaps. The box lies well inside the quad
    // and is crossed by the shared diagonal.
    for (int y = 10; y < 55; y++)
        for (int x = 10; x < 55; x++)
            ASSERT_EQ(t.Pixel(x, y), 0xFF010101u) << x << "," << y;
}

// The fourth vertex field is 1/w. At a fraction s of the width, u = 0.25s / (1 - 0.75s), which
// reaches 0.5 at s = 0.8, or x = 0.8 * 64 - 0.5 = 50.7. Texels therefore change from black to
// white between pixels 50 and 51.
TEST(D3D9RasterTest, InterpolatesTextureCoordinatesWithPerspective) {
    TestDevice t;
    t.Clear(0xFF000000);
    IDirect3DTexture9* tex = t.Texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    t.dev->SetTexture(0, tex);
    // Left edge at w = 1, right edge at w = 4: u = 0.5 lands at 80% of the width, not the middle.
    Vertex v[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0, 0},
                   {63.5f, -0.5f, 0.5f, 0.25f, 0xFFFFFFFF, 0, 1, 0},
                   {-0.5f, 63.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0, 1},
                   {63.5f, 63.5f, 0.5f, 0.25f, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    // This pixel tells the two methods apart: plain linear interpolation would give u = 40.5 / 64
    // = 0.63 here and so the white texel.
    EXPECT_EQ(t.Pixel(40, 10), 0xFF000000u);
    EXPECT_EQ(t.Pixel(49, 30), 0xFF000000u);
    EXPECT_EQ(t.Pixel(53, 30), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(62, 50), 0xFFFFFFFFu);
    tex->Release();
}

// A pair of D3DBLEND factors, one for the source colour and one for the destination.
struct BlendCase {
    DWORD src, dst;
};

class D3D9BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(D3D9BlendTest, CombinesSourceAndDestinationFactors) {
    const BlendCase c = GetParam();
    // The target needs a stored alpha channel, or the DESTALPHA factors would have no value from
    // the clear to read.
    TestDevice t(16, 16, false, D3DFMT_A8R8G8B8);
    // The eight channel values all differ, so mixing up two channels or the two colours tends to
    // show in the result.
    const uint32_t dst = 0x60A05020, src = 0x90308040;
    t.dev->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
    t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    t.dev->SetRenderState(D3DRS_SRCBLEND, c.src);
    t.dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
    t.PixelQuad(0, 0, 16, 16, src);
    // Returns the factor for one channel as 0..1. Colour factors depend on ch, while alpha factors
    // read channel 3 whatever ch is. For ch = 3 the colour factors come out as the alpha value, as
    // Direct3D defines them.
    auto factor = [&](DWORD f, int ch) -> double {
        double s = Channel(src, ch) / 255.0, d = Channel(dst, ch) / 255.0;
        double sa = Channel(src, 3) / 255.0, da = Channel(dst, 3) / 255.0;
        switch (f) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_ONE:
            return 1;
        case D3DBLEND_SRCCOLOR:
            return s;
        case D3DBLEND_INVSRCCOLOR:
            return 1 - s;
        case D3DBLEND_SRCALPHA:
            return sa;
        case D3DBLEND_INVSRCALPHA:
            return 1 - sa;
        case D3DBLEND_DESTALPHA:
            return da;
        case D3DBLEND_INVDESTALPHA:
            return 1 - da;
        case D3DBLEND_DESTCOLOR:
            return d;
        // Any factor without a case above lands here, so a new factor in the parameter list needs
        // its own case first.
        default:
            return 1 - d; // INVDESTCOLOR
        }
    };
    int want[4];
    // Rounds once, after the sum. For SRCALPHA with INVSRCALPHA, blue is 64 * 144/255 + 32 *
    // 111/255 = 50.07, so 50. A renderer that rounds each product can differ by one, which Near
    // accepts.
    for (int ch = 0; ch < 4; ch++)
        want[ch] =
            int(std::lround(Channel(src, ch) * factor(c.src, ch) + Channel(dst, ch) * factor(c.dst, ch)));
    EXPECT_TRUE(Near(t.Pixel(7, 7), MakeColor(want)));
}

// ZERO with SRCCOLOR and DESTCOLOR with ZERO both amount to source times destination, reached once
// through the destination factor and once through the source factor; blue gives 64 * 32 / 255 = 8
// both times.
INSTANTIATE_TEST_SUITE_P(Pairs, D3D9BlendTest,
                         ::testing::Values(BlendCase{D3DBLEND_ONE, D3DBLEND_ZERO},
                                           BlendCase{D3DBLEND_ONE, D3DBLEND_ONE},
                                           BlendCase{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                           BlendCase{D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                                           BlendCase{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                                           BlendCase{D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                           BlendCase{D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                                           BlendCase{D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                                           BlendCase{D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                                           BlendCase{D3DBLEND_INVDESTCOLOR, D3DBLEND_DESTALPHA},
                                           BlendCase{D3DBLEND_INVDESTALPHA, D3DBLEND_ONE}));

// Pairs a texture stage operation with its CPU counterpart. fn takes channels in 0..255 and may
// return values outside that range, because MakeColor clamps them. It is a plain function pointer,
// so the lambdas given to it cannot capture.
struct StageCase {
    DWORD op;
    int (*fn)(int a, int b);
};

class D3D9StageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(D3D9StageTest, AppliesTheOperationToTextureAndDiffuse) {
    const StageCase c = GetParam();
    TestDevice t(8, 8, false, D3DFMT_A8R8G8B8);
    const uint32_t texel = 0xC0A06010, diffuse = 0x70508090;
    // With a single texel the quad's texture coordinates do not matter, which leaves the stage
    // operation as the thing under test.
    IDirect3DTexture9* tex = t.Texture(1, 1, {texel});
    t.dev->SetTexture(0, tex);
    t.dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    t.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha stays on MODULATE whatever the colour operation is, which shows that the two are
    // evaluated apart: 192 * 112 / 255 rounds to 84 in each case.
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    t.PixelQuad(0, 0, 8, 8, diffuse);
    int want[4];
    for (int ch = 0; ch < 3; ch++)
        want[ch] = c.fn(Channel(texel, ch), Channel(diffuse, ch));
    want[3] = int(std::lround(Channel(texel, 3) * Channel(diffuse, 3) / 255.0));
    EXPECT_TRUE(Near(t.Pixel(3, 3), MakeColor(want)));
    tex->Release();
}

// The signed operations subtract one half, which is 127.5 in 8-bit terms, while these lambdas use
// 128. For ADDSIGNED2X the gap doubles to 1: blue gives 2 * (16 + 144 - 128) = 64 against an exact
// 65, just inside the tolerance of Near.
INSTANTIATE_TEST_SUITE_P(
    Operations, D3D9StageTest,
    ::testing::Values(
        StageCase{D3DTOP_SELECTARG1, [](int a, int) { return a; }},
        StageCase{D3DTOP_SELECTARG2, [](int, int b) { return b; }},
        StageCase{D3DTOP_MODULATE, [](int a, int b) { return int(std::lround(a * b / 255.0)); }},
        StageCase{D3DTOP_MODULATE2X, [](int a, int b) { return int(std::lround(2 * a * b / 255.0)); }},
        StageCase{D3DTOP_MODULATE4X, [](int a, int b) { return int(std::lround(4 * a * b / 255.0)); }},
        StageCase{D3DTOP_ADD, [](int a, int b) { return a + b; }},
        StageCase{D3DTOP_ADDSIGNED, [](int a, int b) { return a + b - 128; }},
        StageCase{D3DTOP_ADDSIGNED2X, [](int a, int b) { return 2 * (a + b - 128); }},
        StageCase{D3DTOP_SUBTRACT, [](int a, int b) { return a - b; }}));

// Multiplying by white leaves the diffuse colour as it was, so the quad's own value is expected
// exactly. A missing texture read as black or transparent would bring channels to zero.
TEST(D3D9RasterTest, StageWithoutTextureReadsOpaqueWhite) {
    TestDevice t(8, 8, false, D3DFMT_A8R8G8B8);
    t.dev->SetTexture(0, nullptr);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    t.PixelQuad(0, 0, 8, 8, 0x80402010);
    EXPECT_EQ(t.Pixel(4, 4), 0x80402010u);
}

TEST(D3D9RasterTest, ChainsStagesWithTextureFactorAndSpecular) {
    TestDevice t(8, 8, false, D3DFMT_A8R8G8B8);
    // Outline layout: colour = TFACTOR * CURRENT; then stage 1 adds a texture; specular on top.
    IDirect3DTexture9* tex = t.Texture(1, 1, {0xFF101010});
    t.dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
    t.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    t.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    // At stage 0 there is no earlier result, so CURRENT means the diffuse colour.
    t.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Passes the diffuse alpha of 0x80 through both stages, so the alpha of the texture factor and
    // of the texture has no effect.
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    t.dev->SetTexture(1, tex);
    t.dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    t.dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t.dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    t.dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    t.dev->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    // Specular is added after the last stage and to the colour channels alone: its alpha of 0xFF
    // leaves the 0x80 unchanged.
    t.dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    t.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0x80FF4020, 0.5f, 0, 0, 1, 1, 0xFF000008);
    // b: 0x20*0x80/255 = 16, +16, +8 = 40; g: 0x40 -> 32 + 16 = 48; r: 0xFF -> 128 + 16 = 144; alpha stays.
    EXPECT_TRUE(Near(t.Pixel(2, 2), 0x80903028));
    // Specular off: no add; the stage cascade ends at the first disabled stage.
    t.dev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Disabling the colour operation ends the cascade even though stage 1 still has its texture
    // and alpha operation set. What remains is stage 0: 0x80, 0x20 and 0x10 for red, green and
    // blue.
    t.dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    t.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0x80FF4020, 0.5f, 0, 0, 1, 1, 0xFF000008);
    EXPECT_TRUE(Near(t.Pixel(2, 2), 0x80802010));
    tex->Release();
}

TEST(D3D9RasterTest, AlphaTestDropsPixelsBelowTheReference) {
    TestDevice t(8, 8);
    t.Clear(0xFF000000);
    t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    t.dev->SetRenderState(D3DRS_ALPHAREF, 60);
    // GREATEREQUAL lets the reference itself pass, so alpha 59 and 60 sit on either side of the
    // limit.
    t.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Depth testing is on so that the later blue quad can reveal which of the first two quads
    // stored a depth.
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.PixelQuad(0, 0, 4, 8, 0x3BFF0000, 0.2f); // alpha 59
    t.PixelQuad(4, 0, 8, 8, 0x3C00FF00, 0.2f); // alpha 60
    EXPECT_EQ(t.Pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(t.Pixel(5, 1), 0xFF00FF00u);
    // The dropped pixels wrote no depth: a farther quad still shows there.
    t.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // At 0.5 this quad is behind the green one at 0.2 and loses there. On the left it wins because
    // the rejected red pixels left the cleared depth in place.
    t.PixelQuad(0, 0, 8, 8, 0xFF0000FF, 0.5f);
    EXPECT_EQ(t.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(t.Pixel(5, 1), 0xFF00FF00u);
}

// The steps build on each other: each draw is judged against the depth left by those before it, so
// moving one changes what the later checks mean.
TEST(D3D9RasterTest, DepthTestAndWriteFollowTheirStates) {
    TestDevice t(8, 8);
    t.Clear(0xFF000000);
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.PixelQuad(0, 0, 8, 8, 0xFFFF0000, 0.3f);
    t.PixelQuad(0, 0, 8, 8, 0xFF0000FF, 0.6f); // behind
    EXPECT_EQ(t.Pixel(3, 3), 0xFFFF0000u);
    t.PixelQuad(0, 0, 8, 8, 0xFF00FF00, 0.3f); // LESSEQUAL passes at equal depth
    EXPECT_EQ(t.Pixel(3, 3), 0xFF00FF00u);
    t.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    t.PixelQuad(0, 0, 8, 8, 0xFFFFFFFF, 0.1f); // drawn, depth kept at 0.3
    // Passes because the stored depth is still 0.3. Had the white quad written its 0.1, this one
    // at 0.2 would have been rejected.
    t.PixelQuad(0, 0, 8, 8, 0xFF0000FF, 0.2f);
    EXPECT_EQ(t.Pixel(3, 3), 0xFF0000FFu);
    t.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    t.PixelQuad(0, 0, 8, 8, 0xFF123456, 0.9f);
    EXPECT_EQ(t.Pixel(3, 3), 0xFF123456u);
    // Without a depth surface nothing is depth-tested, whatever ZENABLE says.
    IDirect3DSurface9* depth = nullptr;
    // The call adds a reference, which keeps the surface alive while it is detached below and is
    // given back by the Release at the end.
    ASSERT_EQ(t.dev->GetDepthStencilSurface(&depth), D3D_OK);
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Being rejected here shows that depth testing is active again, so the next draw, at the same
    // depth, can pass only because the surface was detached.
    t.PixelQuad(0, 0, 8, 8, 0xFF000001, 0.95f);
    EXPECT_EQ(t.Pixel(3, 3), 0xFF123456u);
    ASSERT_EQ(t.dev->SetDepthStencilSurface(nullptr), D3D_OK);
    t.PixelQuad(0, 0, 8, 8, 0xFF000002, 0.95f);
    EXPECT_EQ(t.Pixel(3, 3), 0xFF000002u);
    t.dev->SetDepthStencilSurface(depth);
    depth->Release();
}

// Follows colour and depth clears that partly replace each other, and checks that dropping or
// merging them would not alter the outcome. The quads serve as probes, since their depth shows
// which clear value is in force.
TEST(D3D9RasterTest, ClearsInARowLeaveWhatTheLastOfEachSets) {
    TestDevice t(8, 8);
    IDirect3DDevice9* d = t.dev;
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 0.2f, 0);
    // Without D3DCLEAR_TARGET the colour argument is ignored; this replaces the depth of 0.2 by
    // 0.6 and leaves the red alone.
    d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.6f, 0);
    t.PixelQuad(0, 0, 8, 8, 0xFF00FF00, 0.5f); // behind the first depth, in front of the second
    EXPECT_EQ(t.Pixel(3, 3), 0xFF00FF00u);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.4f, 0);
    t.PixelQuad(0, 0, 8, 8, 0xFF00FF00, 0.5f); // hidden by the second depth
    EXPECT_EQ(t.Pixel(3, 3), 0xFFFFFFFFu);
    // A draw between two clears keeps them apart; so do different rectangles.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    t.PixelQuad(0, 0, 4, 8, 0xFFFF0000, 0.1f);
    // This clear has to take effect after the red quad. If it were merged with the clear before
    // that draw, the quad's depth of 0.1 would remain and hide the green quad at 0.9.
    d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const D3DRECT right{4, 0, 8, 8};
    d->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(t.Pixel(1, 3), 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(6, 3), 0xFF0000FFu);
    t.PixelQuad(0, 0, 8, 8, 0xFF00FF00, 0.9f); // the depth was cleared after the red draw
    EXPECT_EQ(t.Pixel(1, 3), 0xFF00FF00u);
}

// Covers both windings under each cull mode, with a new device for each case so that no pixels
// remain from the one before. D3DCULL_CW removes clockwise triangles and D3DCULL_CCW the others,
// as seen on a screen with y pointing down.
TEST(D3D9RasterTest, CullModeRemovesTheMatchingWinding) {
    struct Case {
        DWORD cull;
        bool clockwise, drawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true}, {D3DCULL_CW, true, false},
                 {D3DCULL_CW, false, true},  {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false}};
    for (const Case& c : cases) {
        TestDevice t(16, 16);
        t.Clear(0xFF000000);
        t.dev->SetRenderState(D3DRS_CULLMODE, c.cull);
        // On screen (y down): (0,0) -> (15,0) -> (0,15) runs clockwise.
        Vertex a{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, b{15, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
            d{0, 15, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
        // Swapping the last two corners reverses the winding and leaves the covered area the same.
        Vertex v[3] = {a, c.clockwise ? b : d, c.clockwise ? d : b};
        ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
        EXPECT_EQ(t.Pixel(3, 3) == 0xFFFFFFFFu, c.drawn) << c.cull << " " << c.clockwise;
    }
}

TEST(D3D9RasterTest, ScissorLimitsDrawingAndClear) {
    TestDevice t(32, 32);
    t.Clear(0xFF000000);
    // Right and bottom are exclusive: 20 - 4 = 16 columns and 10 - 6 = 4 rows.
    RECT r{4, 6, 20, 10};
    t.dev->SetScissorRect(&r);
    t.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    t.PixelQuad(0, 0, 32, 32, 0xFFFFFFFF);
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 16 * 4);
    EXPECT_EQ(t.Pixel(4, 6), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(3, 6), 0xFF000000u);
    // A clear without rectangles still obeys the scissor while the test is enabled, so the same 64
    // pixels change and the rest keep their colour.
    t.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(t.CountPixels(0xFF00FF00), 16 * 4);
    t.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    t.PixelQuad(0, 0, 32, 32, 0xFF0000FF);
    EXPECT_EQ(t.CountPixels(0xFF0000FF), 32 * 32);
}

// Red and alpha come from the quad (0xBB, 0xAA), green and blue from the clear (0x33, 0x44). The
// format has alpha so that its mask bit can be observed.
TEST(D3D9RasterTest, ColorWriteEnableMasksChannels) {
    TestDevice t(8, 8, false, D3DFMT_A8R8G8B8);
    t.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0);
    t.dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    t.PixelQuad(0, 0, 8, 8, 0xAABBCCDD);
    EXPECT_EQ(t.Pixel(1, 1), 0xAABB3344u);
}

TEST(D3D9RasterTest, RenderTargetSwitchDrawsIntoTheTextureAndResetsRectangles) {
    TestDevice t(64, 64);
    t.Clear(0xFF000000);
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(t.dev->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt,
                                   nullptr),
              D3D_OK);
    IDirect3DSurface9 *surf = nullptr, *saved = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &surf), D3D_OK);
    ASSERT_EQ(t.dev->GetRenderTarget(0, &saved), D3D_OK);
    // A scissor of 2x2 is set before the switch, so that reading back 32x16 proves that
    // SetRenderTarget replaced it.
    RECT small{0, 0, 2, 2};
    t.dev->SetScissorRect(&small);
    ASSERT_EQ(t.dev->SetRenderTarget(0, surf), D3D_OK);
    D3DVIEWPORT9 vp;
    t.dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
    RECT sc;
    t.dev->GetScissorRect(&sc);
    EXPECT_EQ(sc.right, 32);
    EXPECT_EQ(sc.bottom, 16);
    t.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    t.PixelQuad(0, 0, 16, 16, 0xFFFF0000);
    // The back buffer has to be bound again before the texture is sampled, as a texture cannot be
    // read while it is the render target.
    ASSERT_EQ(t.dev->SetRenderTarget(0, saved), D3D_OK);
    // Draw the target onto the back buffer, one texel per pixel.
    t.dev->SetTexture(0, rt);
    // Pixel centres lie on whole coordinates, so shifting the corners by half a pixel puts each
    // centre on the centre of its texel.
    t.Quad(-0.5f, -0.5f, 31.5f, 15.5f, 0xFFFFFFFF);
    EXPECT_EQ(t.Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(20, 3), 0xFF0000FFu);
    EXPECT_EQ(t.Pixel(40, 3), 0xFF000000u);
    t.dev->SetTexture(0, nullptr);
    surf->Release();
    saved->Release();
    rt->Release();
}

// The device's depth surface matches its 16x16 back buffer, while the target is 32x32. Inside the
// overlap the nearer red quad must win; to the right of it and below it there is no depth to
// compare with, so the later green quad shows.
TEST(D3D9RasterTest, DepthPassesOutsideASmallerDepthSurface) {
    TestDevice t(16, 16);
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(t.dev->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt,
                                   nullptr),
              D3D_OK);
    IDirect3DSurface9 *surf = nullptr, *saved = nullptr;
    rt->GetSurfaceLevel(0, &surf);
    t.dev->GetRenderTarget(0, &saved);
    t.dev->SetRenderTarget(0, surf);
    t.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.PixelQuad(0, 0, 32, 32, 0xFFFF0000, 0.2f);
    t.PixelQuad(0, 0, 32, 32, 0xFF00FF00, 0.5f); // hidden where depth exists only
    D3DLOCKED_RECT lr;
    ASSERT_EQ(surf->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and a row may be longer than its pixels, hence the division by 4 in place
    // of the width. The pointer holds only until UnlockRect.
    auto at = [&](int x, int y) { return static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x]; };
    EXPECT_EQ(at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(at(20, 5), 0xFF00FF00u);
    EXPECT_EQ(at(5, 20), 0xFF00FF00u);
    surf->UnlockRect();
    t.dev->SetRenderTarget(0, saved);
    surf->Release();
    saved->Release();
    rt->Release();
}

// One sampling position with the address mode and filter to use and the colour expected from a
// two-texel texture.
struct SampleCase {
    DWORD address, filter;
    float u;
    uint32_t want;
};

class D3D9SamplerTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(D3D9SamplerTest, AddressesAndFiltersTexels) {
    const SampleCase c = GetParam();
    TestDevice t(4, 4);
    // The black texel covers u from 0 to 0.5 with its centre at 0.25; the white one has its centre
    // at 0.75.
    IDirect3DTexture9* tex = t.Texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    t.dev->SetTexture(0, tex);
    t.dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    t.dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    // Both filters get the same value, so the result does not depend on which of them the device
    // picks for this quad.
    t.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    t.dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    // Opposite corners share one coordinate, so every pixel samples the same spot. With a height
    // of one texel, v = 0.5 is that texel's centre and adds no blending.
    t.Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF, 0.5f, c.u, 0.5f, c.u, 0.5f);
    EXPECT_TRUE(Near(t.Pixel(1, 1), c.want, 2)) << c.address << " " << c.filter << " " << c.u;
    tex->Release();
}

// The linear weight comes from u * 2 - 0.5. For u = 0.375 that is 0.25, a quarter of white or
// 0x40. At u = 0 it is -0.5, halfway to the left neighbour: wrapping takes the white texel and
// gives 0x80, clamping repeats the black one.
INSTANTIATE_TEST_SUITE_P(Modes, D3D9SamplerTest,
                         ::testing::Values(SampleCase{D3DTADDRESS_WRAP, D3DTEXF_POINT, 0.25f, 0xFF000000},
                                           SampleCase{D3DTADDRESS_WRAP, D3DTEXF_POINT, 0.75f, 0xFFFFFFFF},
                                           SampleCase{D3DTADDRESS_WRAP, D3DTEXF_POINT, 1.25f, 0xFF000000},
                                           SampleCase{D3DTADDRESS_WRAP, D3DTEXF_POINT, -0.25f, 0xFFFFFFFF},
                                           SampleCase{D3DTADDRESS_CLAMP, D3DTEXF_POINT, 1.25f, 0xFFFFFFFF},
                                           SampleCase{D3DTADDRESS_CLAMP, D3DTEXF_POINT, -0.25f, 0xFF000000},
                                           SampleCase{D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0.5f, 0xFF808080},
                                           SampleCase{D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0.0f, 0xFF808080},
                                           SampleCase{D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 0.0f, 0xFF000000},
                                           SampleCase{D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 1.0f, 0xFFFFFFFF},
                                           SampleCase{D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 0.375f,
                                                      0xFF404040}));

// A picture drawn point-sampled at its own size from whole-pixel corners, as the 2D helpers draw
// the interface's pictures: each pixel's centre falls on a texel's edge, and each pixel shows its
// own texel, in every path (odd sizes included), never its neighbour's.
TEST(D3D9RasterTest, APictureAtItsOwnSizeShowsEachTexelOnce) {
    d3d9test::ScopedRasterSwitches switches;
    // Most widths are not multiples of 16 pixels, so wide vector code has a remainder to handle:
    // 149 = 9 * 16 + 5.
    const struct { int w, h; } sizes[] = {{149, 11}, {37, 5}, {64, 32}, {13, 13}, {200, 3}};
    const struct {
        const char* name;
        bool fastSpans, avx2, avx512;
    } paths[] = {{"general", false, false, false},
                 {"SSE2 spans", true, false, false},
                 {"AVX2 spans", true, true, false},
                 {"AVX-512 spans", true, true, true}};
    for (const auto& path : paths) {
        plat::D3D9SetFastSpans(path.fastSpans);
        // The setter comes first in the condition so that it also runs when the path wants the
        // feature off; with the operands swapped it would be skipped then. A false return matters
        // only when the feature was asked for.
        if (!plat::D3D9SetAvx2(path.avx2) && path.avx2) continue;       // no AVX2 on this processor
        if (!plat::D3D9SetAvx512(path.avx512) && path.avx512) continue; // nor AVX-512
        for (const auto& size : sizes) {
            TestDevice t(256, 64);
            std::vector<uint32_t> texels(size_t(size.w) * size.h);
            // The multiplier makes adjacent texels differ, so a fetch from the next texel shows
            // up: texel 0 is 0xFF000000 and texel 1 is 0xFF9E3779.
            for (size_t i = 0; i < texels.size(); ++i)
                texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
            IDirect3DTexture9* tex = t.Texture(size.w, size.h, texels);
            t.Clear(0xFF000000);
            t.dev->SetTexture(0, tex);
            t.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            t.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            // Pixel 3 + x gets u = x / w, exactly on the left edge of texel x. Fractions such as x
            // / 149 are not exact in binary, so a slight rounding downwards would already select
            // texel x - 1.
            t.Quad(3, 2, float(3 + size.w), float(2 + size.h), 0xFFFFFFFF);
            int wrong = 0;
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x)
                    wrong += t.Pixel(3 + x, 2 + y) != texels[size_t(y) * size.w + x];
            EXPECT_EQ(wrong, 0) << path.name << " " << size.w << "x" << size.h;
            tex->Release();
        }
    }
}

TEST(D3D9RasterTest, LineStripLeavesOutItsLastPixelWhenAsked) {
    TestDevice t(32, 8);
    t.Clear(0xFF000000);
    // The layout must match the FVF set below: four floats of position, then the colour.
    struct LV {
        float x, y, z, rhw;
        D3DCOLOR c;
    } v[3] = {{2, 3, 0.5f, 1, 0xFFFFFFFF}, {12, 3, 0.5f, 1, 0xFFFFFFFF}, {12, 7, 0.5f, 1, 0xFFFFFFFF}};
    t.dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    t.dev->SetRenderState(D3DRS_LASTPIXEL, FALSE);
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, v, sizeof(LV)), D3D_OK);
    // The segments cover 11 and 5 pixels with both ends counted. Each leaves out its last one,
    // which makes 10 and 4.
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 10 + 4);
    EXPECT_EQ(t.Pixel(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(12, 3), 0xFFFFFFFFu); // the joint, drawn by the second segment
    EXPECT_EQ(t.Pixel(12, 7), 0xFF000000u);
    t.Clear(0xFF000000);
    t.dev->SetRenderState(D3DRS_LASTPIXEL, TRUE);
    // One line of a list reads just the first two vertices, and with LASTPIXEL on both ends are
    // drawn: x from 2 to 12 is 11 pixels.
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(LV)), D3D_OK);
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 11);
}

namespace {
// A busy frame: many overlapping textured, blended and depth-tested triangles over several tiles.
void DrawBusyFrame(TestDevice& t, IDirect3DTexture9* tex) {
    t.Clear(0xFF102030);
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.dev->SetTexture(0, tex);
    t.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    t.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // A fixed seed makes the sequence, and so the picture, the same in each run. The unsigned
    // arithmetic wraps by definition.
    unsigned seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 400; i++) {
        // One triangle in three is blended, starting with the first. Blended results depend on
        // drawing order, so a renderer that splits the work must still keep that order.
        t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 3 == 0);
        t.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        Vertex v[3];
        for (Vertex& p : v) {
            float q = rnd(0.2f, 1.0f);
            // Braced lists are evaluated from left to right, so the random numbers are drawn in a
            // defined order. Adding, removing or moving a call changes the frame and with it the
            // hash stored in the thread count test. The ranges reach 20 pixels past a 256x192
            // target to involve clipping.
            p = {rnd(-20, 276), rnd(-20, 212), rnd(0, 1), q, 0x80FFFFFF | (seed & 0xFFFFFF), 0,
                 rnd(-1, 2),    rnd(-1, 2)};
        }
        t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex));
    }
}
} // namespace

// Vertices millions of pixels away are clipped before snapping; what stays on screen is still
// bounded by the triangle's true edges, set up on the calling thread or the pool alike.
TEST(D3D9RasterTest, TriangleReachingFarOffScreenKeepsItsEdges) {
    TestDevice t;
    t.Clear(0xFF000000);
    // Below the diagonal of the target; the far corner sits 5 million pixels out.
    Vertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                   {63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                   {-5.0e6f, 5.0e6f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
    int wrong = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            if (x != y) wrong += (t.Pixel(x, y) == 0xFFFFFFFFu) != (y > x);
    EXPECT_EQ(wrong, 0);
}

TEST(D3D9RasterTest, SameFrameGivesTheSameBytesAtAnyThreadCount) {
    std::vector<uint32_t> texels(64 * 64);
    for (int i = 0; i < 64 * 64; i++)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    // Declared before the loop because the thread count is not part of a device and would
    // otherwise outlast this test.
    testing_support::ScopedRasterThreads keepThreads;
    std::vector<uint32_t> reference;
    for (int threads : {1, 3, 8}) {
        plat::D3D9SetThreadCount(threads);
        TestDevice t(256, 192);
        IDirect3DTexture9* tex = t.Texture(64, 64, texels);
        DrawBusyFrame(t, tex);
        std::vector<uint32_t> px = t.Pixels();
        // The single-threaded image becomes the reference. It is also held to a fixed hash, as
        // comparing thread counts alone would miss a change that affects all of them alike.
        // Altering DrawBusyFrame, the texels or the rounding changes that hash.
        if (reference.empty()) {
            reference = px;
            // The image this frame always gave.
            EXPECT_EQ(d3d9test::Fnv1a(px), 0xf39a4934a476fd12ull) << std::hex << "0x" << d3d9test::Fnv1a(px);
        } else
            EXPECT_TRUE(px == reference) << threads << " threads";
        t.dev->SetTexture(0, nullptr);
        tex->Release();
    }
}

// Puts the specialised spans back on when a test that turned them off ends.
struct FastSpansGuard {
    FastSpansGuard() = default;
    // Runs on an early return from a failed ASSERT too. It sets true and does not remember an
    // earlier value.
    ~FastSpansGuard() { plat::D3D9SetFastSpans(true); }
    // A copy would run the destructor a second time and could switch the spans on while a test
    // still needs them off.
    FastSpansGuard(const FastSpansGuard&) = delete;
    FastSpansGuard& operator=(const FastSpansGuard&) = delete;
};

TEST(D3D9RasterTest, SpecialisedPathsDrawWhatTheGeneralPathDraws) {
    FastSpansGuard guard;
    std::vector<uint32_t> a(32 * 32), b(32 * 32);
    // The top byte cycles through 0x00, 0x40, 0x80 and 0xC0, so the blended draws meet transparent
    // and partly opaque texels. The second texture is opaque.
    for (int i = 0; i < 32 * 32; i++)
        a[i] = 0x40000000u * uint32_t(i % 4) | uint32_t(i * 2654435761u >> 8);
    for (int i = 0; i < 32 * 32; i++)
        b[i] = 0xFF000000u | uint32_t(i * 40503u);
    std::vector<uint32_t> frames[2];
    // The first pass draws with the specialised spans, the second without. Everything else is the
    // same, so a difference between the frames comes from the path taken.
    for (int generic = 0; generic < 2; generic++) {
        TestDevice t(128, 96);
        IDirect3DTexture9* ta = t.Texture(32, 32, a);
        IDirect3DTexture9* tb = t.Texture(32, 32, b);
        // The members follow the order the FVF prescribes: position, diffuse, specular, then two
        // coordinate sets. The stride passed to the draw is the size of this struct.
        struct V2 {
            float x, y, z, rhw;
            D3DCOLOR c, s;
            float u0, v0, u1, v1;
        };
        t.dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
        plat::D3D9SetFastSpans(!generic);
        t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
        t.Clear(0xFF203040);
        // Zero, one and two textures, each unblended and blended, give six triangles that are
        // compared as one frame.
        for (int stages = 0; stages <= 2; stages++) {
            for (int blend = 0; blend < 2; blend++) {
                t.dev->SetTexture(0, stages > 0 ? ta : nullptr);
                t.dev->SetTexture(1, stages > 1 ? tb : nullptr);
                t.dev->SetTextureStageState(0, D3DTSS_COLOROP, stages > 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
                t.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
                t.dev->SetTextureStageState(1, D3DTSS_COLOROP, stages > 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
                t.dev->SetTextureStageState(1, D3DTSS_ALPHAOP, stages > 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
                t.dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                for (int s = 0; s < 2; s++) {
                    t.dev->SetSamplerState(s, D3DSAMP_MAGFILTER, blend ? D3DTEXF_LINEAR : D3DTEXF_POINT);
                    t.dev->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                    t.dev->SetSamplerState(s, D3DSAMP_ADDRESSU, s ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
                }
                t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
                t.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
                // Offsets run from 0 to 72, so the triangles overlap and later ones are
                // depth-tested and blended over earlier ones. The last reaches x = 132.1, past the
                // right edge of the 128-pixel target.
                float o = float(stages * 30 + blend * 12);
                V2 v[3] = {{o + 1.3f, 2.7f, 0.7f, 1.0f, 0xC0FF8040, 0, -0.3f, 0.1f, 0.2f, 0.9f},
                           {o + 60.1f, 10.2f, 0.2f, 0.3f, 0x80408020, 0, 1.7f, 0.4f, 1.1f, -0.4f},
                           {o + 12.8f, 90.6f, 0.5f, 0.6f, 0xFF2060FF, 0, 0.5f, 2.2f, -0.6f, 0.3f}};
                ASSERT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V2)), D3D_OK);
            }
        }
        frames[generic] = t.Pixels();
        t.dev->SetTexture(0, nullptr);
        t.dev->SetTexture(1, nullptr);
        ta->Release();
        tb->Release();
    }
    EXPECT_TRUE(frames[0] == frames[1]);
    // Two empty frames would also be equal, so this pixel at (30, 40) proves that something was
    // drawn.
    EXPECT_NE(frames[0][40 * 128 + 30], 0xFF203040u);
}

TEST(D3D9RasterTest, PicksTheMipLevelOfTheFootprint) {
    TestDevice t(32, 32);
    IDirect3DTexture9* tex = nullptr;
    // Zero levels asks for the full chain: 16, 8, 4, 2 and 1 texels wide, five levels to match the
    // five colours.
    ASSERT_EQ(t.dev->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    const uint32_t colors[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    for (UINT level = 0; level < tex->GetLevelCount(); level++) {
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(level, &d);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(level, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < d.Height; y++)
            for (UINT x = 0; x < d.Width; x++)
                static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = colors[level];
        tex->UnlockRect(level);
    }
    t.dev->SetTexture(0, tex);
    t.dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    t.Clear(0xFF000000);
    t.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF); // one texel per pixel: level 0
    // Sixteen texels over four pixels is a ratio of 4, and log2(4) = 2 selects the level that is
    // itself 4x4.
    t.Quad(15.5f, -0.5f, 19.5f, 3.5f, 0xFFFFFFFF);  // four texels per pixel: level 2
    EXPECT_EQ(t.Pixel(5, 5), colors[0]);
    EXPECT_EQ(t.Pixel(17, 1), colors[2]);
    // Without a mip filter the first level is sampled whatever the footprint.
    t.dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Has the same footprint as the level 2 quad but covers pixels not drawn before, so the colour
    // found there comes from this draw.
    t.Quad(15.5f, 15.5f, 19.5f, 19.5f, 0xFFFFFFFF);
    EXPECT_EQ(t.Pixel(17, 17), colors[0]);
    t.dev->SetTexture(0, nullptr);
    tex->Release();
}
