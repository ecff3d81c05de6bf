// 2D drawing helpers over the device, and the interface layout offset.
#include "engine/draw_2d.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "win32.h"

#include <cstring>

// Bit 1 lets ApplyDrawOffset move x and bit 2 lets it move y; with neither set the offsets have no
// effect.
int32_t DrawOffsetFlags = 0;
int32_t DrawOffsetX = 0;
int32_t DrawOffsetY = 0;
// 0 draws quads with point sampling, which keeps unscaled images sharp; any other value uses
// linear filtering.
uint8_t bQuadLinearFilter = 0;
D3DCOLOR DefaultTextColor = 0xFFFFFFFF;
// This hook and the next are filled from outside. While one is null, the mouse mapping takes its
// answer as no.
int (*MouseHoldsItem)() = nullptr;
int (*WarpGateWindowShown)() = nullptr;

namespace {

// The mouse position before the last mapping, kept so that mode 0 of MapMouseToInterface can give
// it back.
int SavedMouseX = 0;
int SavedMouseY = 0;

// The corners go top left, bottom left, top right, bottom right, the order a triangle strip needs.
// With x 10 and w 20 the x values are 10, 10, 30, 30. Positions are screen pixels with depth 0 and
// w 1, so the device does not transform them.
void SetQuad(D2D_VERTEX* v, float x, float y, float w, float h, D3DCOLOR color, D3DCOLOR specular, float u0,
             float v0, float u1, float v1) {
    const float xs[4] = {x, x, x + w, x + w}, ys[4] = {y, y + h, y, y + h};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
    for (int i = 0; i < 4; ++i)
        v[i] = {xs[i], ys[i], 0.0f, 1.0f, color, specular, us[i], vs[i]};
}

// Only the low byte counts: 256 turns fully transparent and -1 fully opaque.
D3DCOLOR AlphaOverWhite(int alpha) {
    return D3DCOLOR_ARGB(alpha & 0xFF, 255, 255, 255);
}

// 0x00BBGGRR, each component scaled by 255/256 and rounded.
D3DCOLOR ScaledTextColor(DWORD bgr) {
    // 255 gives 254.004 + 0.5, cut to 254, and 128 gives 127.5 + 0.5 = 128, so white text comes
    // out as 254 in each channel. The lowest byte becomes red.
    auto c = [](DWORD v) { return static_cast<int>(static_cast<double>(v & 0xFF) / 256.0 * 255.0 + 0.5); };
    return D3DCOLOR_ARGB(255, c(bgr), c(bgr >> 8), c(bgr >> 16));
}

// Gives null without a device or when creation fails; the caller's slot then stays empty and the
// next draw tries again.
ID3DXFont* CreateDefaultFont(int weight) {
    ID3DXFont* font = nullptr;
    if (!lpD3DDevice) return nullptr;
    D3DXCreateFontA(lpD3DDevice, 15, 0, static_cast<UINT>(weight), 1, FALSE, VIETNAMESE_CHARSET,
                    OUT_DEFAULT_PRECIS, CLEARTYPE_NATURAL_QUALITY, DEFAULT_PITCH, "Tahoma", &font);
    return font;
}

} // namespace

// Null for an index outside the set or an image without a texture. DrawTexturedQuad accepts null
// and then binds no texture.
IDirect3DTexture9* GetImageTexture(int image) {
    if (!ImageMaterials || image < 0 || image >= ImageMaterials->count) return nullptr;
    smTEXTURE_ENTRY* e = ImageMaterialArray[image].Texture(0);
    return e ? e->texture : nullptr;
}

// The quads of this file, apart from the gradient box, reach the device here. It needs four
// vertices in strip order. After drawing, alpha test, culling and filtering return to the base
// states, while blending, depth writing, the texture and the vertex format stay as set.
void DrawTexturedQuad(IDirect3DTexture9* texture, const D2D_VERTEX* vertices, bool alphaBlend) {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d) return;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The base states reject alpha below 60, which would cut the faint parts out of a fading
    // image.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (alphaBlend) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    DWORD filter = bQuadLinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    // Clears all eight stages so that no texture from earlier drawing stays bound beside this one.
    for (DWORD i = 0; i < 8; ++i)
        d->SetTexture(i, nullptr);
    d->SetTexture(0, texture);
    d->SetFVF(D2D_VERTEX_FVF);
    // Four strip vertices make two triangles. The call reads the array directly, so a stack array
    // is enough, but it leaves stream 0 unset: code that draws from a vertex buffer must set its
    // stream again.
    HRESULT hr = d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(D2D_VERTEX));
    if (hr != D3D_OK) {
        Logger::Instance()->Log(LOG_ERROR, "Error: %s error description: %s\n", DXGetErrorString9A(hr),
                                DXGetErrorDescription9A(hr));
        return;
    }
    if (!bQuadLinearFilter) {
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
}

// With flags 1 and offsets 100 and 50, the point (10, 10) becomes (110, 10). Apply it once per
// drawing; a second pass would shift the point twice.
void ApplyDrawOffset(int* x, int* y) {
    if (DrawOffsetX == 0 && DrawOffsetY == 0) return;
    if (DrawOffsetFlags & 1) *x += DrawOffsetX;
    if (DrawOffsetFlags & 2) *y += DrawOffsetY;
}

// No texture is bound, so the box takes its look from the vertex color, and the alpha in it sets
// how much shows through.
void DrawColorBox(D3DCOLOR color, int x, int y, int w, int h) {
    ApplyDrawOffset(&x, &y);
    D2D_VERTEX v[4];
    SetQuad(v, float(x), float(y), float(w), float(h), color, 0, 0, 0, 1, 1);
    DrawTexturedQuad(nullptr, v, true);
}

// Adds the layout offset and then hands over. DrawIndexedImageF adds none, so callers that go
// there directly must pass final positions.
int DrawIndexedImage(int image, int x, int y, int w, int h, DWORD color, int brightness) {
    ApplyDrawOffset(&x, &y);
    return DrawIndexedImageF(image, float(x), float(y), float(w), float(h), color, brightness);
}

// Stretches the whole texture over the rectangle. If its size cannot be read, w and h stand in as
// the source, which keeps DrawTextureRect from refusing an empty one; it then uses the full 0 to 1
// range.
void DrawImageTexture(IDirect3DTexture9* texture, int x, int y, int w, int h) {
    if (!texture) return;
    ApplyDrawOffset(&x, &y);
    D3DSURFACE_DESC desc{};
    const bool sized = texture->GetLevelDesc(0, &desc) == D3D_OK && desc.Width && desc.Height;
    DrawTextureRect(texture, x, y, x + w, y + h, 0, 0, sized ? int(desc.Width) : w,
                    sized ? int(desc.Height) : h, true);
}

// 1 when the quad was handed on, 0 when the index or the position ruled it out.
int DrawIndexedImageF(int image, float x, float y, float w, float h, DWORD color, int brightness) {
    // Mend: an index outside the image set (a refused registration gives -1) would read past the
    // set; it draws nothing.
    if (!ImageMaterials || image < 0 || image >= ImageMaterials->count) return 0;
    // A rectangle that only touches the window edge counts as outside: x + w = 0 draws nothing.
    if (x >= float(WinSizeX) || y >= float(WinSizeY) || x + w <= 0 || y + h <= 0) return 0;
    // Small values are an alpha over white, so 128 becomes 0x80FFFFFF; from 256 up the value is
    // taken as a complete ARGB color.
    D3DCOLOR diffuse = color < 256 ? AlphaOverWhite(static_cast<int>(color)) : color;
    // Goes into the specular color, which the device adds after texturing: 0 leaves the image as
    // it is and 255 turns it white. Only the low byte is used, and specular must be enabled for it
    // to show.
    int b = brightness & 0xFF;
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    D2D_VERTEX v[4];
    SetQuad(v, x, y, w, h, diffuse, D3DCOLOR_ARGB(0, b, b, b), 0, 0, 1, 1);
    DrawTexturedQuad(GetImageTexture(image), v, true);
    return 1;
}

// The source edges are in texels and right and bottom are inclusive, hence the + 1: with texWidth
// 256, left 0 and right 127, u runs from 0 to 0.5. The size comes from the caller and not from the
// texture, so the edges only have to fit that size.
void DrawIndexedImagePartColor(int image, float x, float y, float w, float h, float texWidth, float texHeight,
                               float left, float top, float right, float bottom, D3DCOLOR color) {
    // Mend: a texture size of 0 would divide by zero into texture coordinates the device cannot
    // sample, and an index outside the image set would read past it: both draw nothing.
    if (texWidth <= 0 || texHeight <= 0) return;
    if (!ImageMaterials || image < 0 || image >= ImageMaterials->count) return;
    D2D_VERTEX v[4];
    SetQuad(v, x, y, w, h, color, 0, left / texWidth, top / texHeight, (right + 1) / texWidth,
            (bottom + 1) / texHeight);
    DrawTexturedQuad(GetImageTexture(image), v, true);
}

void DrawIndexedImagePart(int image, float x, float y, float w, float h, float texWidth, float texHeight,
                          float left, float top, float right, float bottom, int alpha) {
    DrawIndexedImagePartColor(image, x, y, w, h, texWidth, texHeight, left, top, right, bottom,
                              AlphaOverWhite(alpha));
}

// Converts whole-pixel positions and adds no layout offset, unlike DrawIndexedImage.
void DrawIndexedImagePartInt(int image, int x, int y, int w, int h, float texWidth, float texHeight,
                             float left, float top, float right, float bottom, int alpha) {
    DrawIndexedImagePart(image, float(x), float(y), float(w), float(h), texWidth, texHeight, left, top, right,
                         bottom, alpha);
}

// Both rectangles are given by their edges, with right and bottom exclusive, unlike the inclusive
// edges of DrawIndexedImagePart.
void DrawTextureRect(IDirect3DTexture9* texture, int left, int top, int right, int bottom, int srcLeft,
                     int srcTop, int srcRight, int srcBottom, bool alphaBlend) {
    // Empty or reversed rectangles and targets wholly off the screen are dropped before the device
    // is touched.
    if (right <= left || bottom <= top || right < 0 || bottom < 0 || left >= ScreenWidth ||
        top >= ScreenHeight || srcRight <= srcLeft || srcBottom <= srcTop)
        return;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK && desc.Width && desc.Height) {
        float W = float(desc.Width), H = float(desc.Height);
        // Direct3D 9 puts pixel centers on whole coordinates but texel centers on halves; the half
        // texel lines them up. With a width of 64 and source 0 to 32, u runs from 0.0078 to
        // 0.5078.
        u0 = (float(srcLeft) + 0.5f) / W;
        u1 = u0 + float(srcRight - srcLeft) / W;
        v0 = (float(srcTop) + 0.5f) / H;
        v1 = v0 + float(srcBottom - srcTop) / H;
    }
    const D3DCOLOR white = 0xFFFFFFFF;
    // The strip runs top left, top right, bottom left, bottom right, so it winds the other way
    // from SetQuad's; DrawTexturedQuad turns culling off, so both show.
    D2D_VERTEX v[4] = {
        {float(left), float(top), 0, 1, white, 0, u0, v0},
        {float(right), float(top), 0, 1, white, 0, u1, v0},
        {float(left), float(bottom), 0, 1, white, 0, u0, v1},
        {float(right), float(bottom), 0, 1, white, 0, u1, v1},
    };
    DrawTexturedQuad(texture, v, alphaBlend);
}

// Has its own device path instead of SetQuad, which gives all corners one color: here the upper
// two take top, the lower two bottom, and the device blends between them. The layout offset is not
// added.
void DrawGradientBox(int x, int y, int w, int h, D3DCOLOR top, D3DCOLOR bottom) {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d) return;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // 0xF enables writing of red, green, blue and alpha.
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTexture(0, nullptr);
    D2D_VERTEX v[4] = {
        {float(x), float(y), 0, 1, top, 0, 0, 0},
        {float(x + w), float(y), 0, 1, top, 0, 0, 0},
        {float(x), float(y + h), 0, 1, bottom, 0, 0, 0},
        {float(x + w), float(y + h), 0, 1, bottom, 0, 0, 0},
    };
    // The texture coordinates ride along in the stride but are not read.
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(D2D_VERTEX));
}

// Draws one vertical line as thick as the box is wide. A line spreads to both sides of its path,
// so the path runs through the middle: x 10 and w 4 put it at 12, covering 10 to 14.
void DrawLineBox(int x, int y, int w, int h, D3DCOLOR color) {
    if (!lpD3DLine) return;
    lpD3DLine->SetWidth(float(w));
    lpD3DLine->SetAntialias(FALSE);
    lpD3DLine->SetGLLines(TRUE);
    D3DXVECTOR2 points[2] = {{float(x) + float(w) / 2, float(y)}, {float(x) + float(w) / 2, float(y + h)}};
    lpD3DLine->Begin();
    lpD3DLine->Draw(points, 2, color);
    lpD3DLine->End();
}

// Used in pairs: a nonzero mode saves the point and maps it, mode 0 gives the saved point back.
// There is one saved point, so mapping twice before restoring loses the first.
void MapMouseToInterface(int* x, int* y, int mode) {
    if (mode == 0) {
        *x = SavedMouseX;
        *y = SavedMouseY;
        return;
    }
    SavedMouseX = *x;
    SavedMouseY = *y;
    MovePointIntoInterfaceLayout(x, y, mode);
}

// Maps a window point into the 800 x 600 layout whose right and bottom parts sit at the window's
// edges. At 1024 x 768 the surplus is 224 and 168, so (900, 500) becomes (676, 332) and (300, 740)
// becomes (300, 572). Windows up to 800 wide are left alone.
void MovePointIntoInterfaceLayout(int* x, int* y, int mode) {
    int ox = WinSizeX - 800, oy = WinSizeY - 600;
    if (ox <= 0) return;
    // While the warp gate window is shown, mode 1 skips this branch, but the point can still be
    // mapped by the lower one.
    if (*x >= 600 && *y <= WinSizeY - 180 && !(WarpGateWindowShown && WarpGateWindowShown() && mode == 1)) {
        if (MouseHoldsItem && MouseHoldsItem()) {
            *x = 0;
        } else {
            *x -= ox;
            *y -= oy;
            // At 1024 wide, x 700 would become 476, left of the area this branch serves, so x goes
            // to 0 instead.
            if (*x < 600) *x = 0;
        }
    } else if (*y > 400) {
        *y -= oy;
        // At 768 high, y 560 would become 392, above the bottom area, so it goes to 0.
        if (*y < 420) *y = 0;
    }
}

// The color is 0x00BBGGRR. 1 when the text was handed to the font, 0 without a font or text. A
// length of -1 means up to the terminating zero.
int DrawFontText(ID3DXFont* font, int x, int y, const char* text, int length, DWORD color) {
    // Mend: a font not made yet (or no text) would be called through a null pointer.
    if (!font || !text) return 0;
    ApplyDrawOffset(&x, &y);
    RECT r{x, y, x + ScreenWidth, y + ScreenHeight};
    font->DrawTextA(nullptr, text, length, &r, DT_NOCLIP, ScaledTextColor(color));
    return 1;
}

// Without a font the size is 0 by 0 and the result false, so the caller can tell that from an
// empty text.
bool MeasureFontText(ID3DXFont* font, const char* text, SIZE* size) {
    if (!font) {
        size->cx = size->cy = 0;
        return false;
    }
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only fits the rectangle to the text and draws nothing, so the color has no
    // effect.
    font->DrawTextA(nullptr, text, -1, &r, DT_CALCRECT, 0xFF000000);
    size->cx = r.right - r.left;
    // One pixel more than MeasureDefaultFontText reports: a height of 15 is given as 16.
    size->cy = r.bottom - r.top + 1;
    return true;
}

// Swaps 0x00BBGGRR into ARGB at full opacity: 0x000000FF, red, becomes 0xFFFF0000. The components
// are not scaled as in ScaledTextColor.
void SetDefaultTextColor(DWORD color) {
    DefaultTextColor = D3DCOLOR_ARGB(255, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Selector 0 is the regular font and 1 the bold one; others draw nothing, though the default color
// still changes. The result is 1 in every case, so it does not tell whether text appeared.
int DrawDefaultFontText(int x, int y, const char* text, DWORD color, int fontSelector) {
    SetDefaultTextColor(color);
    ApplyDrawOffset(&x, &y);
    RECT r{x, y, x + ScreenWidth, y + ScreenHeight};
    ID3DXFont** slot = fontSelector == 0 ? &TextFont : fontSelector == 1 ? &TextFontBold : nullptr;
    if (!slot) return 1;
    if (!*slot) {
        // Made on first use; the text appears from the next call.
        *slot = CreateDefaultFont(fontSelector ? 700 : 400);
        return 1;
    }
    // Without DT_NOCLIP the text is cut at the rectangle, which is one screen in size from the
    // start point.
    if (text) (*slot)->DrawTextA(nullptr, text, -1, &r, 0, DefaultTextColor);
    return 1;
}

// Measures with the regular font only, so bold text can come out wider than reported. Until that
// font exists the size is 0 by 0, and the result is still 1.
int MeasureDefaultFontText(const char* text, int length, SIZE* size) {
    size->cx = size->cy = 0;
    if (TextFont && text) {
        RECT r{0, 0, 0, 0};
        TextFont->DrawTextA(nullptr, text, length, &r, DT_CALCRECT, DefaultTextColor);
        size->cx = r.right - r.left;
        size->cy = r.bottom - r.top;
    }
    return 1;
}
