/*
 * Loads a glyph table from an INI description and draws text from a page image with it. Loading
 * fills the table that lookups search; the measuring and drawing passes both step through the text
 * with the same lookup and advance, so centring agrees with what is drawn. The measured width is
 * cached until the text is replaced.
 */
#include "widgets/bitmap_font.h"

#include "base/ini_files.h"
#include "base/logger.h"
#include "base/string_utils.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace UI {

BitmapFont::BitmapFont(int x, int y, int width, int height) : Element(x, y, width, height) {}

void BitmapFont::LoadDescription(const char* path) {
    IniFiles ini(path);
    lineHeight = ini.ReadInt("Font", "LineHeight");
    glyphCount = ini.ReadInt("Font", "Count");
    baseY = ini.ReadInt("Font", "BaseY");
    // The loop bound is a clamped copy; glyphCount keeps the number read from the file, even when
    // it is out of range.
    int count = glyphCount;
    if (count < 0 || count > kMaxGlyphs) {
        Logger::Instance()->Log(LOG_ERROR, "Bitmap font %s: glyph count %d outside 0..%d", path, count,
                                kMaxGlyphs);
        count = count < 0 ? 0 : kMaxGlyphs;
    }
    for (int i = 0; i < count; ++i) {
        const std::string section = FormatText("Letter%d", i);
        BitmapGlyph glyph;
        glyph.ID = ini.ReadInt(section.c_str(), "ID");
        glyph.X = ini.ReadInt(section.c_str(), "X");
        glyph.Y = ini.ReadInt(section.c_str(), "Y");
        glyph.WidthSource = ini.ReadInt(section.c_str(), "WidthSource");
        glyph.HeightSource = ini.ReadInt(section.c_str(), "HeightSource");
        glyph.PaddingY = ini.ReadInt(section.c_str(), "PaddingY");
        glyph.PaddingX = ini.ReadInt(section.c_str(), "PaddingX");
        glyphs.push_back(glyph);
    }
}

const BitmapGlyph* BitmapFont::GetGlyph(char character) const {
    // Going through signed char makes bytes from 0x80 up negative on every platform, so 0xE9
    // matches ID -23, not 233.
    const int32_t code = static_cast<signed char>(character);
    for (const BitmapGlyph& glyph : glyphs)
        if (glyph.ID == code) return &glyph;
    // An unmatched character borrows the first loaded glyph; null means the table is empty.
    return glyphs.empty() ? nullptr : &glyphs.front();
}

int BitmapFont::GetAdvance(const BitmapGlyph& glyph) const {
    // A zero-width glyph advances by its padding alone, without scaling.
    if (glyph.WidthSource == 0) return glyph.PaddingX;
    // Mend: the values come from a file; in int arithmetic extreme ones overflow, which has no
    // defined result. Wide arithmetic, and the product held to the int range before truncation.
    const int64_t width = glyph.WidthSource;
    // Any difference between padding and width, either way, shortens the step: width 10 with
    // padding 8 or 12 gives 8, or 12 at scale 1.5.
    const double advance = double(width - std::llabs(int64_t(glyph.PaddingX) - width)) * double(scale);
    // The negated test also catches NaN, which would otherwise reach the cast.
    if (!(advance > -2147483648.0)) return INT32_MIN;
    if (!(advance < 2147483647.0)) return INT32_MAX;
    return static_cast<int>(advance);
}

int BitmapFont::GetTextWidth() {
    if (textWidth == -1 && !text.empty()) {
        int sum = 0;
        for (char c : text) {
            const BitmapGlyph* glyph = GetGlyph(c);
            if (glyph) sum += GetAdvance(*glyph);
        }
        textWidth = sum;
    }
    return textWidth;
}

void BitmapFont::SetText(const std::string& value) {
    text = value;
    // -1 marks the width as unmeasured, so the next GetTextWidth call sums the advances again.
    textWidth = -1;
}

void BitmapFont::Render(int parentX, int parentY, int, int, int, int) {
    int left = parentX + GetX();
    if (centred == 1) left = parentX + GetX() + (GetWidth() >> 1) - (GetTextWidth() >> 1);
    if (!pageImage) return;
    int advance = 0;
    for (char c : text) {
        // An empty table has no glyph to stand in for a missing one: nothing is drawn.
        const BitmapGlyph* glyph = GetGlyph(c);
        if (!glyph) continue;
        ImageRender::DrawImage(pageImage, left + advance, parentY + GetY() + glyph->PaddingY - baseY,
                               glyph->WidthSource, glyph->HeightSource, glyph->X, glyph->Y, colour, scale,
                               0.0f, 16);
        advance += GetAdvance(*glyph);
    }
}

} // namespace UI
