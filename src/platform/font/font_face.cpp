/*
 * Turns a face name, size and style into a shared font and serves its glyphs as coverage bitmaps.
 * Font::Create looks in a process-wide cache, and on a miss Open picks a file through
 * FontResolveFace, opens it and works out the metrics; Glyph then renders each character once
 * through Render and keeps it. One global lock guards the font lists and the opening and closing
 * of faces, while each font's own lock guards its glyphs and runs. Glyph takes the font's lock
 * first and the global one inside it, so code holding the global lock must not call Glyph.
 */
#include "font/font_face.h"

#include "font/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

namespace plat {

namespace {

// Windows faces the game names, and the installed free fonts that stand in for them. Tahoma is
// a narrow humanist sans: DejaVu Sans Condensed is close in width and shape; Arial and Frutiger
// take Noto Sans. Files: regular, bold, italic, bold italic (empty: synthesise from regular).
struct FaceMapping {
    const char* face;
    // Indexed by style bits: 1 for bold, 2 for italic, so bold italic is 3.
    const char* files[4];
};
const FaceMapping kFaceTable[] = {
    {"Tahoma",
     {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf",
      "DejaVuSansCondensed-BoldOblique.ttf"}},
    {"Arial",
     {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}},
    {"Noto Sans",
     {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}},
    {"Frutiger LT 55 Roman",
     {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}},
    {"Frutiger",
     {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}},
    {"Verdana",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"Courier New",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"}},
};
// Unknown faces, and characters a face lacks.
const FaceMapping kDefaultFace = {
    "", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}};

// The game's own texts are partly Korean, which the Latin faces above lack.
const char* const kKoreanFaceFile = "NanumGothic.ttf";

// Searched in this order; when both hold a file of the same name, the path found first is kept.
const char* const kFontDirs[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

bool SameFace(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(tolower((unsigned char)c));
    return s;
}

// Process-wide font state, alive until the process ends.
struct FontSystem {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool scanned = false;
    std::map<std::string, std::string> installed;    // file name -> path
    std::map<std::string, std::string> privateFaces; // lower-case family -> path
    // Keyed by lower-case face, height, width, bold and italic. Nothing is erased from it, so a
    // font that Create has returned lives as long as the process.
    std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<Font>> fonts;

    // The library stays null if FreeType cannot start; FontAddPrivateFile and Font::Open test for
    // that.
    FontSystem() { FT_Init_FreeType(&library); }
    // Runs once, on the first Find, so font files installed later are not noticed. The caller must
    // hold the mutex.
    void Scan() {
        if (scanned) return;
        scanned = true;
        namespace fs = std::filesystem;
        for (const char* dir : kFontDirs) {
            // The error_code forms are used so that a missing or unreadable folder ends its own
            // walk instead of throwing.
            std::error_code ec;
            for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file(ec))
                    installed.emplace(it->path().filename().string(), it->path().string());
            }
        }
    }
    // Matches the bare file name exactly, including case, and returns an empty string when it is
    // not installed. The caller must hold the mutex.
    std::string Find(const char* fileName) {
        Scan();
        auto it = installed.find(fileName);
        return it == installed.end() ? std::string() : it->second;
    }
};

// Never destroyed: a font object the game still holds at exit (a static of its own, destroyed
// after this one) would otherwise close its face after the library it belongs to is gone, and
// find this state's lock destroyed. The process's end reclaims it.
FontSystem& System() {
    static FontSystem& system = *new FontSystem;
    return system;
}

// Picks the style's file from a mapping, or the regular file with the missing style synthesised.
bool ChooseFrom(FontSystem& sys, const FaceMapping& m, bool bold, bool italic, FontFileChoice* out) {
    // Bold adds 1 and italic adds 2, matching the order of the files array.
    int style = (bold ? 1 : 0) + (italic ? 2 : 0);
    std::string path = sys.Find(m.files[style]);
    if (!path.empty()) {
        *out = {path, false, false};
        return true;
    }
    // Try the nearest installed style, synthesising what it lacks.
    const int tries[3] = {bold && italic ? 1 : 0, bold && italic ? 2 : 0, 0};
    for (int t : tries) {
        path = sys.Find(m.files[t]);
        if (!path.empty()) {
            *out = {path, bold && !(t & 1), italic && !(t & 2)};
            return true;
        }
    }
    return false;
}

} // namespace

// Takes the global lock, which is not recursive, so callers must not hold it. A table face with
// none of its files installed falls through to the default face.
bool FontResolveFace(const std::string& face, bool bold, bool italic, FontFileChoice* out) {
    FontSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    // A private family has a single file, so bold and italic are both left to synthesis.
    auto priv = sys.privateFaces.find(Lower(face));
    if (priv != sys.privateFaces.end()) {
        *out = {priv->second, bold, italic};
        return true;
    }
    for (const FaceMapping& m : kFaceTable)
        if (SameFace(face, m.face) && ChooseFrom(sys, m, bold, italic, out)) return true;
    return ChooseFrom(sys, kDefaultFace, bold, italic, out);
}

// The face is opened only to read its family name; the path is what gets stored, so the file must
// still be there when a font is created from it. Registering a family again replaces its path.
// Register before the first Font::Create for that name, because fonts already cached under it are
// returned without resolving the face again.
bool FontAddPrivateFile(const std::string& hostPath) {
    FontSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    if (!sys.library) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(sys.library, hostPath.c_str(), 0, &face) != 0) return false;
    bool ok = face->family_name && *face->family_name;
    if (ok) sys.privateFaces[Lower(face->family_name)] = hostPath;
    FT_Done_Face(face);
    return ok;
}

// The caller must ensure *pos < len, as the first byte is read before any length check. The bytes
// E2 82 AC decode as 0x02, then 0x82, then 0x20AC, the euro sign.
uint32_t Utf8Next(const char* text, size_t len, size_t* pos) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = *pos;
    uint32_t c = s[i];
    if (c < 0x80) {
        *pos = i + 1;
        return c;
    }
    int extra;
    uint32_t min;
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed
    // U+10FFFF, so they fall to the error branch.
    if (c >= 0xC2 && c <= 0xDF)
        extra = 1, min = 0x80, c &= 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        extra = 2, min = 0x800, c &= 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        extra = 3, min = 0x10000, c &= 0x07;
    else {
        *pos = i + 1;
        return 0xFFFD;
    }
    // The sequence needs extra + 1 bytes: with 2 bytes left and extra 2, it is cut short.
    if (len - i <= size_t(extra)) {
        *pos = i + 1;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        uint32_t b = s[i + k];
        if ((b & 0xC0) != 0x80) {
            *pos = i + 1;
            return 0xFFFD;
        }
        c = c << 6 | (b & 0x3F);
    }
    // Rejects overlong forms such as E0 80 80, which decodes to 0 where three bytes must give at
    // least 0x800, as well as surrogates and values past the Unicode range.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *pos = i + 1;
        return 0xFFFD;
    }
    *pos = i + size_t(extra) + 1;
    return c;
}

std::shared_ptr<Font> Font::Create(const FontDesc& desc) {
    const bool bold = desc.weight >= 600;
    // Weight enters the key only as bold or not, so weights 600 and 700 share one font, whose
    // desc() is that of whichever was created first.
    auto key = std::make_tuple(Lower(desc.face), desc.height, desc.width, bold, desc.italic);
    FontSystem& sys = System();
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto it = sys.fonts.find(key);
        if (it != sys.fonts.end()) return it->second;
    }
    // Opened without the global lock, because Open and the destructor take it themselves. Being
    // declared before the second lock, a duplicate that lost the race is destroyed only after that
    // lock is released.
    std::shared_ptr<Font> font(new Font());
    if (!font->Open(desc)) return nullptr;
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto [it, inserted] = sys.fonts.emplace(key, font);
    return it->second; // another thread may have made it meanwhile: share that one
}

// Closing a face changes the library's own list of faces, hence the global lock.
Font::~Font() {
    FontSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    if (face_) FT_Done_Face(FT_Face(face_));
    for (void* fallback : fallbacks_)
        if (fallback) FT_Done_Face(FT_Face(fallback));
}

bool Font::Open(const FontDesc& desc) {
    desc_ = desc;
    FontFileChoice choice;
    if (!FontResolveFace(desc.face, desc.weight >= 600, desc.italic, &choice)) return false;
    file_ = choice.path;
    synthBold_ = choice.syntheticBold;
    synthItalic_ = choice.syntheticItalic;

    FontSystem& sys = System();
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        if (!sys.library || FT_New_Face(sys.library, file_.c_str(), 0, &face) != 0) return false;
    }
    // Stored before the checks below, so that the destructor closes the face when a later step
    // returns false.
    face_ = face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;

    // GDI sizes a TrueType font by its Windows ascent and descent: the cell height is their sum.
    const double upem = face->units_per_EM;
    // FreeType's descender is normally negative, below the baseline, while the Windows descent is
    // positive.
    double winAscent = face->ascender, winDescent = -face->descender;
    double avgUnits = 0;
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0)
            winAscent = os2->usWinAscent, winDescent = os2->usWinDescent;
        avgUnits = os2->xAvgCharWidth;
    }
    // Keeps the divisions below from dividing by zero when the font gives no usable heights.
    if (winAscent + winDescent <= 0) winAscent = upem * 0.8, winDescent = upem * 0.2;
    int cell;
    double emPx;
    // With upem 2000, ascent 1900 and descent 500, height 20 gives an em of 20 * 2000 / 2400 =
    // 16.67 pixels, ascent 16 and descent 4. Height -12 gives an em of 12 and a cell of 14.4,
    // rounded to 14, with ascent 11 and descent 3.
    if (desc.height > 0) {
        cell = desc.height;
        emPx = cell * upem / (winAscent + winDescent);
    } else {
        emPx = desc.height < 0 ? -double(desc.height) : 16.0 * upem / (winAscent + winDescent);
        cell = int(std::lround(emPx * (winAscent + winDescent) / upem));
    }
    ascent_ = int(std::lround(winAscent * emPx / upem));
    // Taken as the remainder and not rounded by itself, so ascent and descent add up to the cell
    // height.
    descent_ = std::max(0, cell - ascent_);

    // At 72 dpi a point is a pixel, so the size is in 64ths of a pixel.
    charHeight26_ = std::lround(emPx * 64);
    charWidth26_ = charHeight26_;
    if (FT_Set_Char_Size(face, charWidth26_, charHeight26_, 72, 72) != 0) return false;
    double naturalAvg = avgUnits * emPx / upem;
    // The face must already be sized at this point, since Render loads the glyph at the current
    // size.
    if (naturalAvg <= 0) { // no OS/2 table: measure a lower-case x
        GlyphBitmap x;
        FT_UInt idx = FT_Get_Char_Index(face, 'x');
        naturalAvg = idx && Render(face, idx, &x) ? x.advance : emPx / 2;
    }
    if (desc.width > 0 && naturalAvg > 0) {
        // Stretch horizontally so the average character is exactly the asked width.
        charWidth26_ = std::lround(charHeight26_ * desc.width / naturalAvg);
        // Never narrower than one pixel per em.
        if (charWidth26_ < 64) charWidth26_ = 64;
        if (FT_Set_Char_Size(face, charWidth26_, charHeight26_, 72, 72) != 0) return false;
        avgWidth_ = desc.width;
    } else {
        avgWidth_ = std::max(1, int(std::lround(naturalAvg)));
    }
    return true;
}

// Gives a fallback face the same character size as the main face, so borrowed glyphs match it in
// scale.
bool Font::SizeFace(void* face) {
    return FT_Set_Char_Size(FT_Face(face), charWidth26_, charHeight26_, 72, 72) == 0;
}

// Loads, styles and rasterises one glyph, then copies it out, because the face's single glyph slot
// is overwritten by the next load. Glyph calls it under the font's lock; Open calls it before the
// font is shared.
bool Font::Render(void* facePtr, uint32_t glyphIndex, GlyphBitmap* out) {
    FT_Face face = FT_Face(facePtr);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // Slanting and emboldening work on the outline, so they must come before FT_Render_Glyph.
    if (synthItalic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (synthBold_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap* bm = &slot->bitmap;
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    if (bm->pixel_mode != FT_PIXEL_MODE_GRAY) {
        FontSystem& sys = System();
        if (FT_Bitmap_Convert(sys.library, bm, &converted, 1) != 0) return false;
        // Converted mono bitmaps hold 0/1: widen to full coverage.
        for (unsigned i = 0; i < converted.rows * unsigned(std::abs(converted.pitch)); ++i)
            if (converted.buffer[i]) converted.buffer[i] = 255;
        bm = &converted;
    }
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->width = int(bm->width);
    out->height = int(bm->rows);
    // Rounds 64ths to whole pixels: 467 becomes 7 and 480, exactly 7.5, becomes 8.
    out->advance = int((slot->advance.x + 32) >> 6);
    out->coverage.resize(size_t(out->width) * out->height);
    for (int y = 0; y < out->height; ++y) {
        // A negative pitch means the rows are stored bottom first, so they are read in reverse.
        // Only width bytes are copied, which drops any row padding.
        const unsigned char* row = bm->pitch >= 0 ? bm->buffer + size_t(y) * bm->pitch
                                                  : bm->buffer + size_t(out->height - 1 - y) * -bm->pitch;
        memcpy(out->coverage.data() + size_t(y) * out->width, row, size_t(out->width));
    }
    if (bm == &converted) FT_Bitmap_Done(System().library, &converted);
    return true;
}

const GlyphBitmap& Font::Glyph(uint32_t cp) {
    std::lock_guard<std::mutex> lock(mutex_);
    // References into an unordered_map survive rehashing, and glyphs_ is not erased from, so a
    // returned glyph keeps its address.
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    GlyphBitmap g;
    if (cp >= 0x20 && cp != 0x7F) {
        FT_Face face = FT_Face(face_);
        FT_UInt idx = FT_Get_Char_Index(face, cp);
        // Index 0 is the missing-glyph box. It is what gets rendered below if no fallback has the
        // character either.
        if (idx == 0) {
            if (!fallbackTried_) {
                // Set before trying, so a fallback that fails to open is not looked for again on
                // every missing character.
                fallbackTried_ = true;
                FontSystem& sys = System();
                std::string paths[2];
                FontFileChoice choice;
                // Called outside the block below because it takes the global lock itself.
                if (FontResolveFace("", false, false, &choice)) paths[0] = choice.path;
                {
                    std::lock_guard<std::mutex> sysLock(sys.mutex);
                    paths[1] = sys.Find(kKoreanFaceFile);
                }
                for (int i = 0; i < 2; ++i) {
                    // The font's own file is skipped, as it has just been found to lack the
                    // character.
                    if (paths[i].empty() || paths[i] == file_) continue;
                    FT_Face fb = nullptr;
                    {
                        std::lock_guard<std::mutex> sysLock(sys.mutex);
                        if (FT_New_Face(sys.library, paths[i].c_str(), 0, &fb) != 0) continue;
                    }
                    if (!SizeFace(fb)) {
                        std::lock_guard<std::mutex> sysLock(sys.mutex);
                        FT_Done_Face(fb);
                        continue;
                    }
                    fallbacks_[i] = fb;
                }
            }
            for (void* fallback : fallbacks_) {
                const FT_UInt fbIdx = fallback ? FT_Get_Char_Index(FT_Face(fallback), cp) : 0;
                if (fbIdx) {
                    face = FT_Face(fallback), idx = fbIdx;
                    break;
                }
            }
        }
        // A failed render is kept as an empty glyph with no advance, so it is not attempted again.
        if (!Render(face, idx, &g)) g = GlyphBitmap{};
    }
    // Control characters take no room and draw nothing.
    return glyphs_.emplace(cp, std::move(g)).first->second;
}

void Font::Preload(uint32_t first, uint32_t last) {
    // The upper bound also ends the loop for a last of 0xFFFFFFFF, where cp <= last alone would
    // wrap around.
    for (uint32_t cp = first; cp <= last && cp <= 0x10FFFF; ++cp)
        Glyph(cp);
}

bool Font::HasGlyph(uint32_t codepoint) {
    std::lock_guard<std::mutex> lock(mutex_);
    return glyphs_.count(codepoint) != 0;
}

std::shared_ptr<const TextRun> Font::FindRun(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = runs_.find(key);
    return it == runs_.end() ? nullptr : it->second;
}

// Dropping runs here does not disturb callers still drawing one, because they share ownership
// through the pointer FindRun gave them.
void Font::KeepRun(const std::string& key, std::shared_ptr<const TextRun> run) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Chat and changing numbers make new strings all the time: start over rather than grow.
    if (runs_.size() >= 1024) runs_.clear();
    runs_[key] = std::move(run);
}

} // namespace plat
