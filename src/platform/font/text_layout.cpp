#include "font/text_layout.h"

#include "font/compose.h"
#include "font/font_face.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace plat {

namespace {

struct Char {
    uint32_t cp;
    int byte, len;
};

struct Range {
    size_t begin, end; // indices into the decoded characters
};

bool IsBlank(uint32_t cp) {
    return cp == ' ' || cp == '\t';
}

// Scripts written without blanks between words: a line may break on either side of each of
// their characters (ideographs, kana, Hangul syllables, full-width forms).
bool BreaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

class Layouter {
  public:
    Layouter(Font& font, uint32_t format, int boxWidth)
        : font_(font), format_(format), boxWidth_(boxWidth), tabStop_(8 * std::max(1, font.averageWidth())) {}

    // Advance of a character whose pen stands x pixels into its line.
    int Advance(uint32_t cp, int x) const {
        if (cp == '\t') {
            if (format_ & kDtExpandTabs) return (x / tabStop_ + 1) * tabStop_ - x;
            return font_.Advance(' ');
        }
        if (cp == '\n' || cp == '\r') return 0; // single-line text: the break takes no room
        return font_.Advance(cp);
    }
    int Measure(const std::vector<Char>& chars, size_t begin, size_t end, int x) const {
        for (size_t i = begin; i < end; ++i)
            x += Advance(chars[i].cp, x);
        return x;
    }

    // Greedy word wrap of one hard line: words go on the line while they fit; a word that does
    // not fit starts the next line, and the blanks before it are dropped. A line always takes at
    // least one word, so a word is never split.
    void Wrap(const std::vector<Char>& chars, size_t begin, size_t end, std::vector<Range>* lines) const {
        size_t lineStart = begin;
        bool lineHasWord = false;
        int x = 0;
        size_t k = begin;
        size_t blankStart = begin;
        while (k < end) {
            blankStart = k;
            while (k < end && IsBlank(chars[k].cp))
                ++k;
            if (k == end) break; // trailing blanks stay on the last line
            size_t wordStart = k;
            if (BreaksAnywhere(chars[k].cp)) {
                ++k;
            } else {
                while (k < end && !IsBlank(chars[k].cp) && !BreaksAnywhere(chars[k].cp))
                    ++k;
            }
            int withWord = Measure(chars, wordStart, k, Measure(chars, blankStart, wordStart, x));
            if (lineHasWord && withWord > boxWidth_) {
                lines->push_back({lineStart, blankStart});
                lineStart = wordStart;
                x = Measure(chars, wordStart, k, 0);
            } else {
                x = withWord;
            }
            lineHasWord = true;
        }
        lines->push_back({lineStart, end});
    }

  private:
    Font& font_;
    uint32_t format_;
    int boxWidth_;
    int tabStop_;
};

std::string RunKey(const char* text, size_t len, int boxWidth, int boxHeight, uint32_t format) {
    std::string key(12 + len, '\0');
    memcpy(key.data(), &format, 4);
    memcpy(key.data() + 4, &boxWidth, 4);
    memcpy(key.data() + 8, &boxHeight, 4);
    if (len) memcpy(key.data() + 12, text, len);
    return key;
}

} // namespace

std::shared_ptr<const TextRun> TextLayout(Font& font, const char* text, int count, int boxWidth,
                                          int boxHeight, uint32_t format) {
    // DT_CALCRECT does not change where things go; keep one cached run for both.
    format &= ~uint32_t(kDtCalcRect | kDtNoClip);
    const bool single = (format & kDtSingleLine) != 0;
    const bool wrap = (format & kDtWordBreak) && !single;
    // Only the flags that change the layout key the cache, so the box height matters only when
    // it places the text.
    if (!(single && (format & (kDtVCenter | kDtBottom)))) boxHeight = 0;
    if (!wrap && !(format & (kDtCenter | kDtRight))) boxWidth = 0;

    size_t len = 0;
    if (text) len = count < 0 ? strlen(text) : strnlen(text, size_t(count));
    const std::string key = RunKey(text, len, boxWidth, boxHeight, format);
    if (auto cached = font.FindRun(key)) return cached;

    std::vector<Char> chars;
    chars.reserve(len);
    for (size_t p = 0; p < len;) {
        size_t start = p;
        uint32_t cp = Utf8Next(text, len, &p);
        // A letter and the combining marks after it that compose with it are one glyph: texts
        // keep their tone marks as characters of their own, and a face draws the composed letter
        // where a mark on its own would stand beside the letter.
        if (!chars.empty()) {
            if (const char32_t composed = ComposePair(chars.back().cp, cp)) {
                chars.back().cp = composed;
                chars.back().len += int(p - start);
                continue;
            }
        }
        chars.push_back({cp, int(start), int(p - start)});
    }

    Layouter layouter(font, format, boxWidth);
    std::vector<Range> lines;
    for (size_t i = 0, n = chars.size(); i < n;) {
        size_t end = i;
        if (single)
            end = n;
        else
            while (end < n && chars[end].cp != '\n' && chars[end].cp != '\r')
                ++end;
        if (wrap)
            layouter.Wrap(chars, i, end, &lines);
        else
            lines.push_back({i, end});
        if (end == n) break;
        i = end + (chars[end].cp == '\r' && end + 1 < n && chars[end + 1].cp == '\n' ? 2 : 1);
        // A final line break does not open another line.
    }

    auto run = std::make_shared<TextRun>();
    const int lineHeight = font.height();
    run->textHeight = int(lines.size()) * lineHeight;
    if (single && !lines.empty()) {
        if (format & kDtBottom)
            run->textTop = boxHeight - run->textHeight;
        else if (format & kDtVCenter)
            run->textTop = (boxHeight - run->textHeight) / 2;
    }
    run->result = run->textHeight == 0 ? 0 : run->textTop + run->textHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        const Range& r = lines[li];
        const int width = layouter.Measure(chars, r.begin, r.end, 0);
        int x = 0;
        if (format & kDtCenter)
            x = (boxWidth - width) / 2;
        else if (format & kDtRight)
            x = boxWidth - width;
        const int y = run->textTop + int(li) * lineHeight;
        const int firstByte = r.begin < chars.size() ? chars[r.begin].byte : int(len);
        const int endByte = r.end < chars.size() ? chars[r.end].byte : int(len);
        run->lines.push_back({x, y, width, firstByte, endByte - firstByte});
        run->width = std::max(run->width, width);

        int pen = 0;
        for (size_t i = r.begin; i < r.end; ++i) {
            const uint32_t cp = chars[i].cp;
            const int advance = layouter.Advance(cp, pen);
            if (cp != '\t' && cp != '\n' && cp != '\r') {
                const GlyphBitmap& g = font.Glyph(cp);
                if (g.width > 0 && g.height > 0)
                    run->glyphs.push_back({x + pen + g.left, y + font.ascent() - g.top, &g});
            }
            pen += advance;
        }
    }
    font.KeepRun(key, run);
    return run;
}

void TextRunDraw(const TextRun& run, int originX, int originY, uint32_t argb, uint32_t* pixels, int width,
                 int height, int pitch, const RECT* clip) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    int cl = 0, ct = 0, cr = width, cb = height;
    if (clip) {
        cl = std::max<int>(cl, clip->left), ct = std::max<int>(ct, clip->top);
        cr = std::min<int>(cr, clip->right), cb = std::min<int>(cb, clip->bottom);
    }
    if (cl >= cr || ct >= cb) return;
    const uint32_t ca = argb >> 24, cr8 = argb >> 16 & 0xFF, cg8 = argb >> 8 & 0xFF, cb8 = argb & 0xFF;
    if (ca == 0) return;
    for (const PlacedGlyph& pg : run.glyphs) {
        const GlyphBitmap& g = *pg.glyph;
        const int gx = originX + pg.x, gy = originY + pg.y;
        const int x0 = std::max(cl, gx), x1 = std::min(cr, gx + g.width);
        const int y0 = std::max(ct, gy), y1 = std::min(cb, gy + g.height);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* cov = g.coverage.data() + size_t(y - gy) * g.width - gx;
            uint32_t* dst = pixels + size_t(y) * pitch;
            for (int x = x0; x < x1; ++x) {
                const uint32_t a = (cov[x] * ca + 127) / 255;
                if (a == 0) continue;
                if (a == 255) {
                    dst[x] = 0xFF000000u | (argb & 0xFFFFFF);
                    continue;
                }
                const uint32_t d = dst[x], inv = 255 - a;
                const uint32_t r = (cr8 * a + (d >> 16 & 0xFF) * inv + 127) / 255;
                const uint32_t gg = (cg8 * a + (d >> 8 & 0xFF) * inv + 127) / 255;
                const uint32_t b = (cb8 * a + (d & 0xFF) * inv + 127) / 255;
                const uint32_t da = a + ((d >> 24) * inv + 127) / 255;
                dst[x] = da << 24 | r << 16 | gg << 8 | b;
            }
        }
    }
}

int TextDraw(Font& font, const char* text, int count, RECT* rect, uint32_t format, uint32_t argb,
             uint32_t* pixels, int width, int height, int pitch) {
    if (!rect) return 0;
    const int boxWidth = rect->right - rect->left, boxHeight = rect->bottom - rect->top;
    std::shared_ptr<const TextRun> run = TextLayout(font, text, count, boxWidth, boxHeight, format);
    if (format & kDtCalcRect) {
        rect->right = rect->left + run->width;
        rect->bottom = rect->top + run->textHeight;
        return run->textHeight;
    }
    TextRunDraw(*run, rect->left, rect->top, argb, pixels, width, height, pitch,
                (format & kDtNoClip) ? nullptr : rect);
    return run->result;
}

} // namespace plat
