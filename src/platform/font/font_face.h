// Fonts for the text the game draws: Windows face names mapped to the free fonts installed on
// the machine, sized with GDI's metrics, rendered by FreeType into cached coverage bitmaps.
//
// GDI metrics: a positive height is the cell height in pixels (ascent + descent), a negative one
// the em height; width 0 keeps the face's proportions, a positive width is the average character
// width the font is stretched or squeezed to; weight 600 and above is bold (the bold file of the
// family, or synthetic emboldening where there is none).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

struct FontDesc {
    std::string face; // Windows face name ("Tahoma", "Arial", ...); unknown names get the default
    int height = 0;   // > 0 cell height, < 0 em height, 0 a default of 16
    int width = 0;    // 0 natural, > 0 average character width
    int weight = 400; // FW_NORMAL 400, FW_BOLD 700
    bool italic = false;
};

// Where a face name leads: the font file and what has to be synthesised.
struct FontFileChoice {
    std::string path;
    bool syntheticBold = false;
    bool syntheticItalic = false;
};

// The installed file for a face (case-insensitive; faces registered by FontAddPrivateFile first,
// then the mapping table, then the default). False when not even the default is installed.
bool FontResolveFace(const std::string& face, bool bold, bool italic, FontFileChoice* out);

// Makes the family of a font file (a host path) available under its own name, as
// AddFontResourceEx does for the process. False when the file is not a font.
bool FontAddPrivateFile(const std::string& hostPath);

// One rendered glyph: coverage 0..255, width x height, drawn with its top-left corner at
// (pen x + left, baseline - top). The pen then moves right by advance.
struct GlyphBitmap {
    int left = 0, top = 0;
    int width = 0, height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct TextRun;

class Font {
  public:
    // Fonts are shared: the same description returns the same font (and its glyph cache).
    // Null when no font file is available.
    static std::shared_ptr<Font> Create(const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDesc& desc() const { return desc_; }
    int height() const { return ascent_ + descent_; } // the cell: one line of text
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int averageWidth() const { return avgWidth_; }
    const std::string& file() const { return file_; }

    // The glyph of a code point, rendered on first use and kept. Characters missing from the
    // face come from the default face, else the face's missing-glyph box. The reference stays
    // valid for the font's life. Thread-safe.
    const GlyphBitmap& Glyph(uint32_t codepoint);
    int Advance(uint32_t codepoint) { return Glyph(codepoint).advance; }
    // Renders a range of code points ahead of use.
    void Preload(uint32_t first, uint32_t last);
    // Whether the glyph of a code point has been rendered and kept already.
    bool HasGlyph(uint32_t codepoint);

    // Laid-out runs of text by (text, format, box size), so a string drawn every frame is laid
    // out once. Used by text_layout.cpp.
    std::shared_ptr<const TextRun> FindRun(const std::string& key);
    void KeepRun(const std::string& key, std::shared_ptr<const TextRun> run);

  private:
    Font() = default;
    bool Open(const FontDesc& desc);
    bool SizeFace(void* face);
    bool Render(void* face, uint32_t glyphIndex, GlyphBitmap* out);

    FontDesc desc_;
    std::string file_;
    void* face_ = nullptr; // FT_Face
    // FT_Faces of the default font and the Korean font, for the characters this face lacks;
    // opened on first need.
    void* fallbacks_[2] = {};
    bool fallbackTried_ = false;
    bool synthBold_ = false, synthItalic_ = false;
    long charWidth26_ = 0, charHeight26_ = 0; // FreeType character size, 26.6 points at 72 dpi
    int ascent_ = 0, descent_ = 0, avgWidth_ = 0;

    std::mutex mutex_;
    std::unordered_map<uint32_t, GlyphBitmap> glyphs_;
    std::unordered_map<std::string, std::shared_ptr<const TextRun>> runs_;
};

// Decodes one UTF-8 sequence at text[*pos] (of len bytes) and advances *pos past it. A malformed
// or cut sequence yields U+FFFD and consumes one byte, so the walk always moves forward.
uint32_t Utf8Next(const char* text, size_t len, size_t* pos);

} // namespace plat
