// ID3DXSprite on the software device: texels land one to one on pixels, source rectangles,
// colour modulation, blending on and off, transforms, drawing at Flush/End, and the device states
// it borrows put back at End.
#include "d3d9_fixture.h"
#include "d3dx9.h"

#include <gtest/gtest.h>

namespace {

using d3d9test::TestDevice;

// The three colour channels differ and none is zero, so a blend over this colour has a different
// expected value in each channel.
constexpr uint32_t kBackground = 0xFF102030;

// A w x h texture whose texel (x, y) is opaque with red = 16 x + 1, green = 16 y + 1.
IDirect3DTexture9* Ramp(TestDevice& t, int w, int h) {
    // Texels are laid out row by row, as Texture takes them. Texel (3, 2) is red 49, green 33. The
    // channels fit in a byte up to x or y = 15, which gives 241; a larger ramp would spill into
    // the neighbouring channel.
    std::vector<uint32_t> texels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels.push_back(0xFF000000u | uint32_t(16 * x + 1) << 16 | uint32_t(16 * y + 1) << 8);
    return t.Texture(w, h, texels);
}

IDirect3DTexture9* Solid(TestDevice& t, int w, int h, uint32_t c) {
    // The width is widened before the multiplication, so the texel count is computed in size_t and
    // not in int.
    return t.Texture(w, h, std::vector<uint32_t>(size_t(w) * h, c));
}

// The destructor body releases the sprite before the device member is destroyed. It tests for null
// because a failed creation is only an EXPECT in the constructor, and the fixture is still torn
// down afterwards.
struct D3DXSpriteTest : ::testing::Test {
    D3DXSpriteTest() : t(48, 48) {
        EXPECT_EQ(D3DXCreateSprite(t.dev, &sprite), D3D_OK);
        t.Clear(kBackground);
    }
    ~D3DXSpriteTest() override {
        if (sprite) sprite->Release();
    }
    // Makes a complete Begin, Draw, End round, so the quad is already on the target when this
    // returns and the caller can read pixels at once.
    void DrawOne(IDirect3DTexture9* tex, const RECT* src, float x, float y, D3DCOLOR c, DWORD flags) {
        D3DXVECTOR3 pos(x, y, 0);
        ASSERT_EQ(sprite->Begin(flags), D3D_OK);
        ASSERT_EQ(sprite->Draw(tex, src, nullptr, &pos, c), D3D_OK);
        ASSERT_EQ(sprite->End(), D3D_OK);
    }
    // The pixels of colour c form exactly the rectangle [x0, x1) x [y0, y1).
    void ExpectBlock(uint32_t c, int x0, int y0, int x1, int y1) {
        // Comparing the two conditions checks both ways: a missing pixel inside and a stray one
        // outside each fail. It works only for a flat colour that differs from the background.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                EXPECT_EQ(t.Pixel(x, y) == c, inside) << x << "," << y;
            }
    }
    TestDevice t;
    ID3DXSprite* sprite = nullptr;
};

TEST_F(D3DXSpriteTest, PutsEachTexelOnOnePixelAtThePosition) {
    IDirect3DTexture9* tex = Ramp(t, 4, 3);
    DrawOne(tex, nullptr, 10, 20, 0xFFFFFFFF, 0);
    // Linear filtering at texel centres: the texel itself, up to the device's rounding.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t p = t.Pixel(10 + x, 20 + y);
            EXPECT_NEAR(int(p >> 16 & 0xFF), 16 * x + 1, 1) << x << "," << y;
            EXPECT_NEAR(int(p >> 8 & 0xFF), 16 * y + 1, 1) << x << "," << y;
            // Alpha and blue are the same in every texel, so filtering cannot change them and they
            // are compared exactly. The three pixels checked after the loop lie just left of,
            // right of and below the 4 x 3 block.
            EXPECT_EQ(p & 0xFF0000FFu, 0xFF000000u);
        }
    EXPECT_EQ(t.Pixel(9, 20), kBackground);
    EXPECT_EQ(t.Pixel(14, 20), kBackground);
    EXPECT_EQ(t.Pixel(10, 23), kBackground);
    tex->Release();
}

TEST_F(D3DXSpriteTest, DrawsOnlyTheSourceRectangleMinusTheCentre) {
    IDirect3DTexture9* tex = Ramp(t, 4, 4);
    // The right and bottom edges are exclusive, so this selects 2 x 2 texels. The centre is
    // subtracted from the position: (6, 6) - (1, 1) puts the first of them at pixel (5, 5).
    RECT src{1, 2, 3, 4};
    D3DXVECTOR3 centre(1, 1, 0), pos(6, 6, 0);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    ASSERT_EQ(sprite->Draw(tex, &src, &centre, &pos, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    // Texel (1 + i, 2 + j) at pixel (5 + i, 5 + j).
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            uint32_t p = t.Pixel(5 + i, 5 + j);
            EXPECT_NEAR(int(p >> 16 & 0xFF), 16 * (1 + i) + 1, 1) << i << "," << j;
            EXPECT_NEAR(int(p >> 8 & 0xFF), 16 * (2 + j) + 1, 1) << i << "," << j;
        }
    EXPECT_EQ(t.Pixel(7, 5), kBackground);
    EXPECT_EQ(t.Pixel(5, 7), kBackground);
    EXPECT_EQ(t.Pixel(4, 5), kBackground);
    tex->Release();
}

TEST_F(D3DXSpriteTest, ColourModulatesAndAlphaBlendsOnlyWhenAsked) {
    // Zero is only a marker that sends a case to the per-channel check with tolerance; none of the
    // cases expects a real pixel of that value.
    constexpr uint32_t kHalfWhite = 0; // white at alpha 0x80 over the background
    struct Case {
        uint32_t texel, colour;
        DWORD flags;
        uint32_t want;
    } cases[] = {
        {0xFFFFFFFF, 0xFF00FF00, 0, 0xFF00FF00},                      // colour tints white
        {0xFF808080, 0xFFFF0000, 0, 0xFF800000},                      // texel x colour
        {0x80FF0000, 0xFFFFFFFF, 0, 0xFFFF0000},                      // no blending: overwrites
        {0x80FFFFFF, 0xFFFFFFFF, D3DXSPRITE_ALPHABLEND, kHalfWhite},  // half over the background
        {0xFFFFFFFF, 0x80FFFFFF, D3DXSPRITE_ALPHABLEND, kHalfWhite},  // alpha from the colour too
        {0x00FFFFFF, 0xFFFFFFFF, D3DXSPRITE_ALPHABLEND, kBackground}, // alpha 0: alpha test drops it
    };
    for (const Case& c : cases) {
        t.Clear(kBackground);
        IDirect3DTexture9* tex = Solid(t, 2, 2, c.texel);
        DrawOne(tex, nullptr, 4, 4, c.colour, c.flags);
        uint32_t got = t.Pixel(5, 5);
        if (c.want == kHalfWhite) {
            // 0x80 / 255 of white over (0x10, 0x20, 0x30).
            EXPECT_NEAR(int(got >> 16 & 0xFF), 0x88, 1) << std::hex << c.texel;
            // With 128 / 255 of white, red is 128 + 16 * 127 / 255, about 136 or 0x88. Green and
            // blue add about 16 and 24 to 128 in the same way, giving 0x90 and 0x98.
            EXPECT_NEAR(int(got >> 8 & 0xFF), 0x90, 1);
            EXPECT_NEAR(int(got & 0xFF), 0x98, 1);
        } else {
            EXPECT_EQ(got, c.want) << std::hex << c.texel << " " << c.colour;
        }
        tex->Release();
    }
}

TEST_F(D3DXSpriteTest, TransformScalesAndMovesTheQuad) {
    IDirect3DTexture9* tex = Solid(t, 3, 2, 0xFF00FF00);
    D3DXMATRIX m;
    // The 3 x 2 texture grows to 6 x 6 and then moves by (5, 6), so it covers columns 5 to 10 and
    // rows 6 to 11. Had the move been scaled too, the block would start at (10, 18).
    D3DXVECTOR2 scale(2, 3), move(5, 6);
    D3DXMatrixTransformation2D(&m, nullptr, 0, &scale, nullptr, 0, &move);
    ASSERT_EQ(sprite->SetTransform(&m), D3D_OK);
    D3DXMATRIX back;
    ASSERT_EQ(sprite->GetTransform(&back), D3D_OK);
    // The transform must come back exactly as it was set, so the matrices are compared without a
    // tolerance.
    EXPECT_TRUE(back == m);
    DrawOne(tex, nullptr, 0, 0, 0xFFFFFFFF, 0);
    ExpectBlock(0xFF00FF00, 5, 6, 11, 12);
    tex->Release();
}

TEST_F(D3DXSpriteTest, RotatesAboutTheGivenCentre) {
    // A 4 x 2 bar turned a quarter about its own centre (2, 1) stands 2 x 4 about the same centre.
    IDirect3DTexture9* tex = Solid(t, 4, 2, 0xFFFF00FF);
    D3DXMATRIX m;
    // The turn leaves the centre at (2, 1) and the move takes it to (22, 21). A bar 2 wide and 4
    // high around that point covers columns 21 to 22 and rows 19 to 22.
    D3DXVECTOR2 centre(2, 1), move(20, 20);
    D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, &centre, D3DX_PI / 2, &move);
    sprite->SetTransform(&m);
    DrawOne(tex, nullptr, 0, 0, 0xFFFFFFFF, 0);
    ExpectBlock(0xFFFF00FF, 21, 19, 23, 23);
    tex->Release();
}

TEST_F(D3DXSpriteTest, QuadsWaitForFlushOrEnd) {
    IDirect3DTexture9* red = Solid(t, 2, 2, 0xFFFF0000);
    IDirect3DTexture9* blue = Solid(t, 2, 2, 0xFF0000FF);
    D3DXVECTOR3 a(0, 0, 0), b(10, 0, 0);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    ASSERT_EQ(sprite->Draw(red, nullptr, nullptr, &a, 0xFFFFFFFF), D3D_OK);
    // Draw only queues the quad, so the target still shows the background until Flush.
    EXPECT_EQ(t.Pixel(0, 0), kBackground);
    ASSERT_EQ(sprite->Flush(), D3D_OK); // an inner End of a nested begin
    EXPECT_EQ(t.Pixel(0, 0), 0xFFFF0000u);
    // Flush leaves the sprite begun, so more quads can be queued without another Begin.
    ASSERT_EQ(sprite->Draw(blue, nullptr, nullptr, &b, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->Draw(red, nullptr, nullptr, &b, 0x80FFFFFF), D3D_OK); // drawn after blue, over it
    EXPECT_EQ(t.Pixel(10, 0), kBackground);
    ASSERT_EQ(sprite->End(), D3D_OK);
    uint32_t over = t.Pixel(10, 0);
    // The half-transparent red quad was queued last and lies over blue: red is 128 and blue is 255
    // * 127 / 255 = 127. In the opposite order the opaque blue would hide the red completely.
    EXPECT_NEAR(int(over >> 16 & 0xFF), 0x80, 1);
    EXPECT_NEAR(int(over & 0xFF), 0x7F, 1);
    EXPECT_EQ(t.Pixel(0, 0), 0xFFFF0000u);
    red->Release();
    blue->Release();
}

TEST_F(D3DXSpriteTest, RefusesCallsOutOfOrder) {
    IDirect3DTexture9* tex = Solid(t, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(sprite->Draw(tex, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Flush(), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
    ASSERT_EQ(sprite->Begin(0), D3D_OK);
    // The refused second Begin must not disturb the first, which is still open: the End below
    // succeeds.
    EXPECT_EQ(sprite->Begin(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3D_OK);
    // None of the refused calls may have drawn or queued anything, so all 2304 pixels keep the
    // background colour.
    EXPECT_EQ(t.CountPixels(kBackground), 48 * 48);
    tex->Release();
}

TEST_F(D3DXSpriteTest, BorrowsTheDeviceStatesOnlyBetweenBeginAndEnd) {
    IDirect3DDevice9* d = t.dev;
    IDirect3DTexture9* mine = Solid(t, 2, 2, 0xFFFFFFFF);
    // Each value set here, apart from the alpha test switch, differs from what the checks inside
    // Begin and End expect. That contrast lets the second round of checks tell a restored state
    // from one the sprite left behind. A state added to this test needs such a pair as well.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 77);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetTexture(0, mine);
    d->SetFVF(d3d9test::kFvf);
    auto state = [&](D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        d->GetRenderState(s, &v);
        return v;
    };
    auto stage = [&](DWORD st, D3DTEXTURESTAGESTATETYPE s) {
        DWORD v = 0;
        d->GetTextureStageState(st, s, &v);
        return v;
    };
    auto sampler = [&](D3DSAMPLERSTATETYPE s) {
        DWORD v = 0;
        d->GetSamplerState(0, s, &v);
        return v;
    };

    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    EXPECT_EQ(state(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(state(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(state(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
    // A reference of 0 with GREATER drops just the pixels whose alpha is 0.
    EXPECT_EQ(state(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATER));
    EXPECT_EQ(state(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(stage(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(stage(0, D3DTSS_ALPHAARG2), DWORD(D3DTA_DIFFUSE));
    // Disabling stage 1 ends the texture cascade there, so the MODULATE the caller had set cannot
    // affect the sprite.
    EXPECT_EQ(stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(sampler(D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    // A second texture makes the sprite change the binding of stage 0. Without it, finding the
    // first texture bound at the end would prove nothing.
    IDirect3DTexture9* other = Solid(t, 2, 2, 0xFF00FF00);
    sprite->Draw(other, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    ASSERT_EQ(sprite->End(), D3D_OK);

    EXPECT_EQ(state(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(state(D3DRS_ALPHATESTENABLE), DWORD(TRUE));
    EXPECT_EQ(state(D3DRS_ALPHAREF), 77u);
    EXPECT_EQ(state(D3DRS_LIGHTING), DWORD(TRUE));
    EXPECT_EQ(stage(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG2));
    EXPECT_EQ(stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(sampler(D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
    IDirect3DBaseTexture9* bound = nullptr;
    d->GetTexture(0, &bound);
    EXPECT_EQ(bound, mine);
    // GetTexture adds a reference to what it returns, which must be released apart from the one
    // the test holds on its own texture.
    if (bound) bound->Release();
    DWORD fvf = 0;
    d->GetFVF(&fvf);
    EXPECT_EQ(fvf, d3d9test::kFvf);
    // The quad was drawn with its own texture at the origin, even though End has already put the
    // caller's texture and states back.
    EXPECT_EQ(t.Pixel(0, 0), 0xFF00FF00u);
    other->Release();
    mine->Release();
}

} // namespace
