// ID3DXFont on the software device: text drawn as quads must give the pixels of the direct
// layout-and-blend path, inside the rectangle only, and leave the device's states as it found them.
#include "d3d9_fixture.h"
#include "d3dx9.h"
#include "platform/font/font_face.h"
#include "platform/font/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The caller owns the reference returned and has to release it. On failure the pointer stays null,
// which the tests assert against.
ID3DXFont* MakeFont(IDirect3DDevice9* dev, const char* face, int height, UINT width = 0,
                    UINT weight = FW_NORMAL) {
    ID3DXFont* f = nullptr;
    EXPECT_EQ(D3DXCreateFontA(dev, height, width, weight, 1, FALSE, VIETNAMESE_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, VARIABLE_PITCH, face, &f),
              D3D_OK);
    return f;
}

} // namespace

TEST(D3DXFontTest, MeasuresLikeTheLayoutItDraws) {
    d3d9test::TestDevice t;
    ID3DXFont* font = MakeFont(t.dev, "Tahoma", 14);
    ASSERT_TRUE(font);
    D3DXFONT_DESCA desc;
    ASSERT_EQ(font->GetDescA(&desc), D3D_OK);
    EXPECT_STREQ(desc.FaceName, "Tahoma");
    EXPECT_EQ(desc.Height, 14);
    EXPECT_EQ(font->PreloadCharacters(32, 127), D3D_OK);

    RECT under{0, 0, 0, 0}, blankUnder{0, 0, 0, 0};
    // The empty rectangle is an output here: DT_CALCRECT writes the measured size into it, and the
    // return value is the height of one line.
    EXPECT_EQ(font->DrawTextA(nullptr, "_", -1, &under, DT_CALCRECT, 0xFFFFFFFF), 14);
    EXPECT_EQ(font->DrawTextA(nullptr, " _", -1, &blankUnder, DT_CALCRECT, 0xFFFFFFFF), 14);
    EXPECT_GT(blankUnder.right - under.right, 0);                     // the game's way of measuring a blank
    // Accepts opaque black and zero alike, which together must account for the whole 64 by 64
    // target.
    EXPECT_EQ(t.CountPixels(0xFF000000) + t.CountPixels(0), 64 * 64); // measuring draws nothing

    RECT wrapped{0, 0, 60, 0};
    // Wrapping takes its limit, 60, from the rectangle passed in. The height starts at 0 and grows
    // to the text's, so the bottom equals the returned value.
    int h = font->DrawTextA(nullptr, "one two three four five", -1, &wrapped, DT_WORDBREAK | DT_CALCRECT, 0);
    EXPECT_GT(h, 14);
    EXPECT_EQ(wrapped.bottom, h);
    EXPECT_LE(wrapped.right, 60);
    font->Release();
}

TEST(D3DXFontTest, DrawsTheSamePixelsAsTheDirectPath) {
    d3d9test::TestDevice t(96, 40);
    ID3DXFont* font = MakeFont(t.dev, "Arial", 16, 0, FW_BOLD);
    ASSERT_TRUE(font);
    t.Clear(0xFF000000);
    RECT box{4, 6, 70, 30}; // cuts the text on the right
    const char* text = "Quads WWW jumpy";
    EXPECT_EQ(font->DrawTextA(nullptr, text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE, 0xFFFFFFFF),
              (24 - 16) / 2 + 16);
    std::vector<uint32_t> got = t.Pixels();

    plat::FontDesc d;
    d.face = "Arial";
    d.height = 16;
    d.weight = FW_BOLD;
    auto direct = plat::Font::Create(d);
    std::vector<uint32_t> want(96 * 40, 0xFF000000);
    // TextDraw takes a pointer it may write through, so it gets a copy, and the loop below keeps
    // testing against the box as set.
    RECT box2 = box;
    plat::TextDraw(*direct, text, -1, &box2, DT_LEFT | DT_VCENTER | DT_SINGLELINE, 0xFFFFFFFF, want.data(),
                   96, 40, 96);

    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 96; ++x) {
            uint32_t g = got[size_t(y) * 96 + x], w = want[size_t(y) * 96 + x];
            // Right and bottom are exclusive, as usual for a RECT.
            bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (!inside) {
                EXPECT_EQ(g & 0xFFFFFF, 0u) << x << "," << y;
            }
            // The same pixels must be lit on both paths, while their brightness may differ by 2
            // levels for rounding. White on black has equal channels, so comparing the lowest byte
            // is enough.
            EXPECT_EQ((g & 0xFFFFFF) != 0, (w & 0xFFFFFF) != 0) << x << "," << y;
            EXPECT_LE(std::abs(int(g & 0xFF) - int(w & 0xFF)), 2) << x << "," << y;
            lit += (g & 0xFFFFFF) != 0;
        }
    // Guards against two blank pictures, which would pass the comparison.
    EXPECT_GT(lit, 50);
    font->Release();
}

TEST(D3DXFontTest, LeavesTheDeviceStatesAsItFoundThem) {
    d3d9test::TestDevice t;
    ID3DXFont* font = MakeFont(t.dev, "Tahoma", 14);
    IDirect3DTexture9* tex = t.Texture(1, 1, {0xFFFFFFFF});
    t.dev->SetTexture(0, tex);
    t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Cull mode, filter and colour operation are set away from the Direct3D 9 defaults, so a font
    // that restored defaults rather than the former values would be caught.
    t.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    t.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    t.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    RECT r{0, 0, 64, 20};
    EXPECT_EQ(font->DrawTextA(nullptr, "state", -1, &r, DT_LEFT, 0xFFFF0000), 14);
    DWORD v;
    t.dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    t.dev->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CW));
    t.dev->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
    t.dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_SELECTARG1));
    t.dev->GetFVF(&v);
    EXPECT_EQ(v, d3d9test::kFvf);
    IDirect3DBaseTexture9* bound = nullptr;
    t.dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex);
    // GetTexture adds a reference, which has to be given back apart from the one the test holds on
    // the texture.
    if (bound) bound->Release();
    t.dev->SetTexture(0, nullptr);
    tex->Release();
    uint32_t brightest = 0;
    for (uint32_t p : t.Pixels()) {
        // The low 16 bits are green and blue, which red text must leave at zero.
        EXPECT_EQ(p & 0xFFFF, 0u); // red text on black
        brightest = std::max(brightest, p >> 16 & 0xFF);
    }
    EXPECT_GT(brightest, 200u);

    // The font holds the device while it lives.
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(font->GetDevice(&dev), D3D_OK);
    EXPECT_EQ(dev, t.dev);
    // GetDevice adds a reference too, so this one is returned before the font is released.
    dev->Release();
    EXPECT_EQ(font->OnLostDevice(), D3D_OK);
    EXPECT_EQ(font->OnResetDevice(), D3D_OK);
    // A count of 0 shows that drawing and the lost and reset calls left no reference to the font
    // behind.
    EXPECT_EQ(font->Release(), 0u);
}
