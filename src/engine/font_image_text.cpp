// The bitmap number font: a glyph page and its glyph and digit tables, drawn as textured quads.
#include "engine/font_image_text.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

sFONT_IMAGE_GLYPH FontImageGlyphs[FONT_IMAGE_GLYPHS];
sFONT_IMAGE_GLYPH FontImageDigits[FONT_IMAGE_DIGITS];
int32_t FontImagePage = -1;

namespace {

constexpr int GLYPH_BYTES = FONT_IMAGE_GLYPHS * static_cast<int>(sizeof(sFONT_IMAGE_GLYPH));
constexpr int DIGIT_BYTES = FONT_IMAGE_DIGITS * static_cast<int>(sizeof(sFONT_IMAGE_GLYPH));
static_assert(GLYPH_BYTES == 3024 && DIGIT_BYTES == 240);
constexpr int SPACE_ADVANCE = 16;

// Mend: the pen was the float truncated to int, and a width from the file can put it past what an
// int holds (a conversion with no defined result); such a pen is held at a billion pixels.
int ToPen(float x, int fallback) {
    if (!(x == x)) return fallback; // not a number
    if (x > 1.0e9f) return 1000000000;
    if (x < -1.0e9f) return -1000000000;
    return static_cast<int>(x);
}

void ClearTables() {
    std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
    std::memset(FontImageDigits, 0, sizeof FontImageDigits);
}

} // namespace

int ReadFontImageTables(const uint8_t* data, int size) {
    ClearTables();
    if (!data || size < GLYPH_BYTES + DIGIT_BYTES) return 0;
    std::memcpy(FontImageGlyphs, data, GLYPH_BYTES);
    std::memcpy(FontImageDigits, data + GLYPH_BYTES, DIGIT_BYTES);
    return 1;
}

int WriteFontImageTables(const char* path) {
    if (!path) return 0;
    char temp[512];
    if (std::snprintf(temp, sizeof temp, "%s.tmp", path) >= static_cast<int>(sizeof temp)) return 0;
    FILE* file = win_fopen(temp, "wb");
    if (!file) return 0;
    const bool written = std::fwrite(FontImageGlyphs, 1, GLYPH_BYTES, file) == GLYPH_BYTES &&
                         std::fwrite(FontImageDigits, 1, DIGIT_BYTES, file) == DIGIT_BYTES;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        win_remove(temp);
        return 0;
    }
    return win_rename(temp, path) == 0 ? 1 : 0;
}

int LoadFontImage() {
    FontImagePage = RegisterImage("image\\Zezovuro\\FontImage.tga", nullptr, 0, 0, 0, 1);
    LoadPendingTextures();
    ClearTables();
    FILE* file = win_fopen("image\\Zezovuro\\FontImagePos.dat", "rb");
    if (!file) return 1;
    uint8_t data[GLYPH_BYTES + DIGIT_BYTES];
    const size_t got = std::fread(data, 1, sizeof data, file);
    std::fclose(file);
    ReadFontImageTables(data, static_cast<int>(got));
    return 1;
}

int DrawFontImageGlyph(const sFONT_IMAGE_GLYPH* glyph, float x, float y, uint32_t colour, float scale) {
    const float w = static_cast<float>(glyph->width) * scale;
    if (lpD3DDevice) {
        const float h = static_cast<float>(FONT_IMAGE_HEIGHT) * scale;
        const float left = x - 0.5f, top = y - 0.5f;
        const D2D_VERTEX v[4] = {
            {left, top, 0.0f, 1.0f, colour, 0, glyph->uLeft, glyph->vTop},
            {left, top + h, 0.0f, 1.0f, colour, 0, glyph->uLeft, glyph->vBottom},
            {left + w, top, 0.0f, 1.0f, colour, 0, glyph->uRight, glyph->vTop},
            {left + w, top + h, 0.0f, 1.0f, colour, 0, glyph->uRight, glyph->vBottom},
        };
        DrawTexturedQuad(GetImageTexture(FontImagePage), v, true);
    }
    return ToPen(x + w, static_cast<int>(x));
}

int DrawFontImageText(const char* text, int x, int y, uint32_t colour, float scale) {
    int pen = x;
    if (!text) return pen;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const sFONT_IMAGE_GLYPH* glyph = *p < FONT_IMAGE_GLYPHS ? &FontImageGlyphs[*p] : nullptr;
        if (glyph && glyph->present)
            pen = DrawFontImageGlyph(glyph, static_cast<float>(pen), static_cast<float>(y), colour, scale);
        else if (*p == ' ')
            pen += static_cast<int>(SPACE_ADVANCE * scale);
    }
    return pen;
}

int DrawFontImageDigit(int digit, int x, int y, uint32_t colour, float scale) {
    // Mend: only a digit above 9 was refused, and a negative one read before the digit table; it is
    // refused the same way.
    if (digit < 0 || digit >= FONT_IMAGE_DIGITS || FontImageDigits[digit].present < 1) return 0;
    return DrawFontImageGlyph(&FontImageDigits[digit], static_cast<float>(x), static_cast<float>(y), colour,
                              scale);
}
