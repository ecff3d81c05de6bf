// Fonts and DrawText-style layout on the installed free fonts. Exact pixel widths depend on the
// font build, so the layout tests assert properties: lines hold whole words, widths grow with
// the text, centring is symmetric.
#include "platform/font/font_face.h"
#include "platform/font/glyph_atlas.h"
#include "platform/font/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

std::shared_ptr<Font> MakeFont(const char* face, int height, int width = 0, int weight = 400,
                               bool italic = false) {
    FontDesc d;
    d.face = face;
    d.height = height;
    d.width = width;
    d.weight = weight;
    d.italic = italic;
    return Font::Create(d);
}

// With the calc flag added nothing is drawn, so a null buffer of size 0 will do. The width comes
// back through the rectangle, which starts out empty.
int MeasureWidth(Font& font, const std::string& text, uint32_t format = kDtSingleLine) {
    RECT r{0, 0, 0, 0};
    TextDraw(font, text.c_str(), -1, &r, format | kDtCalcRect, 0xFFFFFFFF, nullptr, 0, 0, 0);
    return r.right - r.left;
}

// Lines refer to the source text by byte offset and count, so the same string that was laid out
// must be passed here.
std::vector<std::string> LineTexts(const TextRun& run, const std::string& text) {
    std::vector<std::string> out;
    for (const TextLine& l : run.lines)
        out.push_back(text.substr(size_t(l.firstByte), size_t(l.byteCount)));
    return out;
}

// Splits on blanks and drops empty pieces, so several blanks in a row do not yield an empty word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

} // namespace

TEST(FontFaceTest, MapsTheGameFacesToInstalledFonts) {
    // The table shows three routes: a known name in any case, a name that starts with a known
    // family, and the default face for unknown or empty names. It depends on the DejaVu and Noto
    // files being installed.
    struct {
        const char* face;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"Tahoma", false, false, "DejaVuSansCondensed.ttf"},
        {"tahoma", true, false, "DejaVuSansCondensed-Bold.ttf"},
        {"Arial", false, true, "NotoSans-Italic.ttf"},
        {"Noto Sans", false, false, "NotoSans-Regular.ttf"},
        {"Frutiger LT 55 Roman", false, false, "NotoSans-Regular.ttf"},
        {"Frutiger", true, true, "NotoSans-BoldItalic.ttf"},
        {"No Such Face", false, false, "DejaVuSans.ttf"},
        {"", false, false, "DejaVuSans.ttf"},
    };
    for (const auto& c : cases) {
        FontFileChoice choice;
        ASSERT_TRUE(FontResolveFace(c.face, c.bold, c.italic, &choice)) << c.face;
        // Compares the part after the last slash, so the folder the fonts are installed in does
        // not matter.
        EXPECT_EQ(choice.path.substr(choice.path.rfind('/') + 1), c.file) << c.face;
        // Each style here has a file of its own, so none may be thickened or slanted artificially.
        EXPECT_FALSE(choice.syntheticBold || choice.syntheticItalic) << c.face;
    }
}

TEST(FontFaceTest, RegisteredFontFilesAnswerToTheirFamilyName) {
    FontFileChoice noto;
    ASSERT_TRUE(FontResolveFace("Noto Sans", false, false, &noto));
    ASSERT_TRUE(FontAddPrivateFile(noto.path));
    FontFileChoice byFamily;
    // The registered file answers to its family name in another case, and for bold as well,
    // although it holds the regular weight.
    ASSERT_TRUE(FontResolveFace("noto sans", true, false, &byFamily));
    EXPECT_EQ(byFamily.path, noto.path);
    EXPECT_TRUE(byFamily.syntheticBold); // one file registered: the bold is synthesised
    EXPECT_FALSE(FontAddPrivateFile("/nonexistent/font.ttf"));
}

TEST(FontMetricsTest, APositiveHeightIsTheCellHeight) {
    for (const char* face : {"Tahoma", "Arial", "Noto Sans", "Frutiger LT 55 Roman", "Unknown"}) {
        for (int h : {14, 15, 16, 18, 24}) {
            auto font = MakeFont(face, h);
            ASSERT_TRUE(font) << face;
            EXPECT_EQ(font->height(), h) << face << " " << h;
            EXPECT_GT(font->ascent(), font->descent());
            // Capitals and descenders fit in the cell.
            const GlyphBitmap& H = font->Glyph('H');
            const GlyphBitmap& g = font->Glyph('g');
            // The top of a glyph is counted upward from the baseline, so it may not exceed the
            // ascent.
            EXPECT_LE(H.top, font->ascent()) << face << " " << h;
            // Height minus top gives the rows below the baseline: a bitmap 12 rows high with a top
            // of 9 reaches 3 rows down. One row more than the descent is allowed for rounding.
            EXPECT_LE(g.height - g.top, font->descent() + 1) << face << " " << h;
        }
    }
}

TEST(FontMetricsTest, CharactersTheFaceLacksComeFromTheFallbackFaces) {
    // Hangul (the game's own texts) and a Greek letter (in the default face, not in every face)
    // are drawn as themselves, not as the missing-character box a private-use character gets.
    for (const char* face : {"Tahoma", "Arial", "Unknown"}) {
        auto font = MakeFont(face, 16);
        ASSERT_TRUE(font) << face;
        // Taken as a copy, so the box picture stays at hand while further glyphs are fetched from
        // the same font.
        const std::vector<uint8_t> missing = font->Glyph(0xE000).coverage;
        for (uint32_t cp : {0xB3C4u, 0xC6B0u, 0xBBF8u, 0x3A9u}) {
            const GlyphBitmap& glyph = font->Glyph(cp);
            EXPECT_GT(glyph.advance, 0) << face << " U+" << std::hex << cp;
            // An advance alone would not prove anything, since the missing-character box has one
            // too; the pictures must differ.
            EXPECT_NE(glyph.coverage, missing) << face << " U+" << std::hex << cp;
        }
    }
}

TEST(FontMetricsTest, AGivenWidthIsTheAverageCharacterWidth) {
    auto natural = MakeFont("Tahoma", 16);
    auto narrow = MakeFont("Tahoma", 16, 5);
    auto seven = MakeFont("Tahoma", 16, 7);
    auto wide = MakeFont("Tahoma", 16, 12);
    ASSERT_TRUE(natural && narrow && seven && wide);
    // The asked width is met exactly as the font's average, while the real letters measured below
    // just come near it: 26 of them may take 5 to 9 pixels each, about 130 to 234 in all.
    EXPECT_EQ(seven->averageWidth(), 7);
    EXPECT_EQ(seven->height(), 16); // stretching keeps the height
    const std::string sample = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_LT(MeasureWidth(*narrow, sample), MeasureWidth(*seven, sample));
    EXPECT_LT(MeasureWidth(*seven, sample), MeasureWidth(*wide, sample));
    // Lower-case letters average close to the asked width.
    EXPECT_NEAR(MeasureWidth(*seven, sample) / 26.0, 7.0, 2.0);
}

TEST(FontMetricsTest, BoldAndItalicUseTheirOwnFaces) {
    auto regular = MakeFont("Arial", 16);
    auto bold = MakeFont("Arial", 16, 0, 700);
    auto italic = MakeFont("Arial", 16, 0, 400, true);
    ASSERT_TRUE(regular && bold && italic);
    // Different files show that a real bold and a real italic face were picked.
    EXPECT_NE(regular->file(), bold->file());
    EXPECT_NE(regular->file(), italic->file());
    EXPECT_GT(MeasureWidth(*bold, "Bold text"), MeasureWidth(*regular, "Bold text"));
    // Compares addresses while the first font is still held, so equality means that one object
    // serves both requests.
    EXPECT_EQ(MakeFont("Arial", 16, 0, 700).get(), bold.get()); // the same description is shared
}

TEST(Utf8Test, OneSequenceIsOneCharacter) {
    // The first row has sequences of 1, 2, 3 and 4 bytes. In a broken sequence each bad byte gives
    // one U+FFFD and decoding resumes at the next byte, so the "x" after a lone lead byte survives
    // and the three bytes of a surrogate give three marks.
    struct {
        const char* text;
        std::vector<uint32_t> cps;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"\xE1\xBB\x87t", {0x1EC7, 't'}},           // Vietnamese
        {"\x80x", {0xFFFD, 'x'}},                   // stray continuation byte
        {"\xC3x", {0xFFFD, 'x'}},                   // lead byte without its continuation
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong form
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // surrogate
        {"\xE2\x82", {0xFFFD, 0xFFFD}},             // cut at the end of the text
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> got;
        size_t len = strlen(c.text);
        // Utf8Next moves the position itself, hence no step in the loop head. It has to advance on
        // bad bytes as well, or this loop would not end.
        for (size_t p = 0; p < len;)
            got.push_back(Utf8Next(c.text, len, &p));
        EXPECT_EQ(got, c.cps) << c.text;
    }
}

TEST(TextLayoutTest, ALetterAndTheMarksThatComposeWithItAreOneGlyph) {
    auto font = MakeFont("Tahoma", 14);
    ASSERT_TRUE(font);
    // In the last row the strings are split before "a" because a hex escape takes in all hex
    // digits that follow, and "a" is one. Joined up, the escape would swallow the letter.
    struct Case {
        const char* separate; // tone marks as characters of their own
        const char* composed;
        size_t glyphs;
    } cases[] = {
        {"th\xC3\xAA\xCC\x89", "th\xE1\xBB\x83", 3}, // thể: ê + hook above
        {"kh\xC3\xB4ng", "kh\xC3\xB4ng", 5},         // nothing to compose
        {"\xCC\x81x", "\xCC\x81x", 2},               // a mark with no letter
        {"\xC4\x90i\xCC\xA3"
         "a",
         "\xC4\x90\xE1\xBB\x8B"
         "a",
         3}, // Địa
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composed);
        auto separate = TextLayout(*font, c.separate, -1, 0, 0, kDtSingleLine);
        auto composed = TextLayout(*font, c.composed, -1, 0, 0, kDtSingleLine);
        // Equal widths show that the mark was merged with its letter: "ê" plus U+0309 must take
        // the same room as the single character U+1EC3.
        EXPECT_EQ(separate->width, composed->width);
        EXPECT_EQ(separate->glyphs.size(), composed->glyphs.size());
        // Blank glyphs are not placed: count the characters through the widths instead.
        EXPECT_LE(separate->glyphs.size(), c.glyphs);
    }
}

TEST(TextLayoutTest, MeasuresBlanksAndGrowsWithTheText) {
    auto font = MakeFont("Tahoma", 14);
    ASSERT_TRUE(font);
    // The game measures a blank as the difference between " _" and "_".
    const int blank = MeasureWidth(*font, " _") - MeasureWidth(*font, "_");
    EXPECT_EQ(blank, font->Advance(' '));
    EXPECT_GT(blank, 0);
    // A blank at the end counts toward the width, unlike one dropped at a line break.
    EXPECT_EQ(MeasureWidth(*font, "abc "), MeasureWidth(*font, "abc") + blank);

    const std::string text = "The quick brown fox";
    int previous = 0;
    for (size_t n = 1; n <= text.size(); ++n) {
        int w = MeasureWidth(*font, text.substr(0, n));
        // Adding a character may leave the width as it was but must not shrink it.
        EXPECT_GE(w, previous) << n;
        previous = w;
    }
    RECT r{10, 20, 10, 20};
    // Measuring keeps the left and top corner and moves the other two edges: the bottom becomes 20
    // + 14 = 34.
    EXPECT_EQ(TextDraw(*font, "Hello", -1, &r, kDtCalcRect, 0, nullptr, 0, 0, 0), 14);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 34);
    EXPECT_GT(r.right, 10);
    // count limits the text; -1 runs to the terminating NUL.
    RECT cut{0, 0, 0, 0};
    TextDraw(*font, "Hello", 3, &cut, kDtCalcRect, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(cut.right, MeasureWidth(*font, "Hel"));
    RECT empty{0, 0, 50, 50};
    // Empty text has no lines and so a height of 0, not the height of one line.
    EXPECT_EQ(TextDraw(*font, "", -1, &empty, kDtCalcRect, 0, nullptr, 0, 0, 0), 0);
}

TEST(TextLayoutTest, WordBreakKeepsWordsWholeAndLinesInsideTheBox) {
    auto font = MakeFont("Tahoma", 14);
    ASSERT_TRUE(font);
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps on running far away";
    // Several widths move the breaks to different words, so the rules are not met by luck of one
    // layout.
    for (int boxWidth : {60, 90, 130, 200}) {
        SCOPED_TRACE(boxWidth);
        auto run = TextLayout(*font, text.c_str(), -1, boxWidth, 0, kDtWordBreak);
        auto lines = LineTexts(*run, text);
        ASSERT_GT(lines.size(), 1u);
        std::vector<std::string> words;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            // Breaks fall on blanks, which are dropped at the break.
            EXPECT_NE(l.front(), ' ') << l;
            EXPECT_NE(l.back(), ' ') << l;
            auto lw = Words(l);
            words.insert(words.end(), lw.begin(), lw.end());
            // A single word may be wider than the box, so the width limit applies to lines of two
            // words or more.
            if (lw.size() > 1) {
                EXPECT_LE(run->lines[i].width, boxWidth) << l;
            }
            // A line is as full as it can be: the next word would not have fitted.
            if (i + 1 < lines.size()) {
                // Puts the next line's first word back onto this line and measures the result,
                // which must overflow; otherwise the break came too early.
                EXPECT_GT(MeasureWidth(*font, l + " " + Words(lines[i + 1]).front()), boxWidth) << l;
            }
        }
        EXPECT_EQ(words, Words(text)); // every word once, in order, none split
        // Lines are stacked without extra spacing, each as high as the font's cell.
        EXPECT_EQ(run->textHeight, int(lines.size()) * 14);
        RECT r{0, 0, boxWidth, 0};
        EXPECT_EQ(TextDraw(*font, text.c_str(), -1, &r, kDtWordBreak | kDtCalcRect, 0, nullptr, 0, 0, 0),
                  run->textHeight);
        EXPECT_LE(r.right, boxWidth);
    }
}

TEST(TextLayoutTest, AWordWiderThanTheBoxStandsAloneUnsplit) {
    auto font = MakeFont("Tahoma", 14);
    const std::string text = "a Supercalifragilisticexpialidocious b";
    auto run = TextLayout(*font, text.c_str(), -1, 40, 0, kDtWordBreak);
    // The long word neither shares a line with its neighbours nor is cut, so the run reports a
    // width beyond the 40 asked for.
    EXPECT_EQ(LineTexts(*run, text),
              (std::vector<std::string>{"a", "Supercalifragilisticexpialidocious", "b"}));
    EXPECT_GT(run->width, 40);
}

TEST(TextLayoutTest, LineBreaksEndLinesUnlessSingleLine) {
    auto font = MakeFont("Tahoma", 14);
    const std::string text = "one\ntwo\r\nthree\n";
    auto multi = TextLayout(*font, text.c_str(), -1, 100, 100, kDtLeft);
    // "\r\n" counts as one break, and the break at the very end does not open a fourth, empty
    // line.
    EXPECT_EQ(LineTexts(*multi, text), (std::vector<std::string>{"one", "two", "three"}));
    // Three lines of 14 pixels.
    EXPECT_EQ(multi->result, 42);
    auto single = TextLayout(*font, text.c_str(), -1, 100, 100, kDtSingleLine);
    EXPECT_EQ(single->lines.size(), 1u);
    // In single-line mode the line break characters take up no width.
    EXPECT_EQ(single->width, MeasureWidth(*font, "onetwothree"));
}

TEST(TextLayoutTest, AlignsHorizontallyAndVertically) {
    auto font = MakeFont("Noto Sans", 16);
    // The odd height leaves 61 - 16 = 45 rows to share, which cannot be halved evenly. That is why
    // the gaps may differ by one pixel.
    const int boxW = 201, boxH = 61;
    for (const char* text : {"Centre", "Centred text", "x"}) {
        auto centre = TextLayout(*font, text, -1, boxW, boxH, kDtCenter | kDtVCenter | kDtSingleLine);
        const TextLine& l = centre->lines[0];
        int leftGap = l.x, rightGap = boxW - (l.x + l.width);
        EXPECT_LE(std::abs(leftGap - rightGap), 1) << text;
        int topGap = l.y, bottomGap = boxH - (l.y + 16);
        EXPECT_LE(std::abs(topGap - bottomGap), 1) << text;
        EXPECT_EQ(centre->result, l.y + 16); // offset from the top to the text's bottom

        auto right = TextLayout(*font, text, -1, boxW, boxH, kDtRight | kDtBottom | kDtSingleLine);
        EXPECT_EQ(right->lines[0].x + right->lines[0].width, boxW);
        // Bottom alignment puts all 45 free rows above the line.
        EXPECT_EQ(right->lines[0].y, boxH - 16);
    }
    // The vertical flags need DT_SINGLELINE.
    auto multi = TextLayout(*font, "a\nb", -1, boxW, boxH, kDtVCenter | kDtBottom);
    // With several lines allowed, both flags are ignored and the text starts at the top. The
    // result is then just two lines of 16.
    EXPECT_EQ(multi->lines[0].y, 0);
    EXPECT_EQ(multi->result, 32);
    // A trailing blank shifts right-aligned text left by one blank.
    auto plain = TextLayout(*font, "abc", -1, boxW, 0, kDtRight);
    auto blank = TextLayout(*font, "abc ", -1, boxW, 0, kDtRight);
    EXPECT_EQ(plain->lines[0].x - blank->lines[0].x, font->Advance(' '));
}

TEST(TextLayoutTest, ExpandsTabsToEightAverageWidths) {
    auto font = MakeFont("Tahoma", 14);
    // A tab moves on to the next multiple of this distance rather than adding a fixed width. So
    // "a" and one tab end at one stop, and a second tab ends at two.
    const int stop = 8 * font->averageWidth();
    EXPECT_EQ(MeasureWidth(*font, "a\t", kDtExpandTabs | kDtSingleLine), stop);
    EXPECT_EQ(MeasureWidth(*font, "a\t\t", kDtExpandTabs | kDtSingleLine), 2 * stop);
    EXPECT_EQ(MeasureWidth(*font, "a\tb", kDtExpandTabs | kDtSingleLine), stop + font->Advance('b'));
    // Without the expand flag a tab must not reach out to the stop.
    EXPECT_LT(MeasureWidth(*font, "a\t", kDtSingleLine), stop);
}

TEST(TextLayoutTest, RunsAreCachedByTextAndBox) {
    auto font = MakeFont("Tahoma", 14);
    auto a = TextLayout(*font, "cached words", -1, 100, 20, kDtCenter);
    auto b = TextLayout(*font, "cached words", -1, 100, 20, kDtCenter);
    auto c = TextLayout(*font, "cached words", -1, 120, 20, kDtCenter);
    // Same text and same box give the same run object, so a caller must not alter a run it was
    // given.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    // The 20 extra pixels of box move the centred line, so the box width has to be part of the
    // cache key.
    EXPECT_NE(a->lines[0].x, c->lines[0].x);
}

TEST(TextDrawTest, BlendsInsideTheBoxOnly) {
    auto font = MakeFont("Tahoma", 16);
    const int W = 80, H = 30;
    std::vector<uint32_t> buf(W * H, 0xFF000000);
    RECT box{10, 5, 40, 25}; // narrower than the text: it is clipped at the right
    int h = TextDraw(*font, "WWWWWWWW", -1, &box, kDtLeft, 0xFFFFFFFF, buf.data(), W, H, W);
    // The result is the height of the text, 16, not the 20 rows of the box.
    EXPECT_EQ(h, 16);
    int lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p = buf[size_t(y) * W + x];
            bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (!inside) {
                EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
            }
            if (p != 0xFF000000u) {
                ++lit;
                // Blending changes the colour but leaves the buffer's alpha opaque.
                EXPECT_EQ(p >> 24, 0xFFu);
                EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF); // white on black stays grey
            }
        }
    // Without a minimum of lit pixels, a call that draws nothing would pass the checks above.
    EXPECT_GT(lit, 20);

    // DT_NOCLIP lets the same text run past the box; a half-transparent colour blends halfway.
    std::vector<uint32_t> free(W * H, 0xFF000000);
    TextDraw(*font, "WWWWWWWW", -1, &box, kDtNoClip, 0x80FF0000, free.data(), W, H, W);
    int outside = 0;
    uint32_t maxRed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = box.right; x < W; ++x)
            if (free[size_t(y) * W + x] != 0xFF000000u) ++outside;
    for (uint32_t p : free) {
        maxRed = std::max(maxRed, p >> 16 & 0xFF);
        // Red text must not touch green or blue, which are the low 16 bits.
        EXPECT_EQ(p & 0xFFFF, 0u);
    }
    EXPECT_GT(outside, 0);
    // A fully covered pixel takes the colour's alpha of 0x80, so red comes to 255 * 128 / 255 =
    // 128 on black. The tolerance of 2 is for rounding.
    EXPECT_NEAR(int(maxRed), 128, 2);

    // Nothing is drawn with DT_CALCRECT, and a box off the buffer writes nothing.
    std::vector<uint32_t> none(W * H, 0);
    RECT off{-500, -500, -400, -480};
    TextDraw(*font, "text", -1, &off, kDtLeft, 0xFFFFFFFF, none.data(), W, H, W);
    RECT calc{0, 0, 80, 30};
    TextDraw(*font, "text", -1, &calc, kDtCalcRect, 0xFFFFFFFF, none.data(), W, H, W);
    // Checks both calls at once: the box off the buffer and the measuring call wrote to the same
    // pixels.
    for (uint32_t p : none)
        EXPECT_EQ(p, 0u);
}

TEST(GlyphAtlasTest, QuadsReproduceTheDirectDrawing) {
    // Drawing the atlas quads texel by texel (white x colour, alpha = coverage) must give the
    // same pixels as drawing the run directly, clipping included.
    auto font = MakeFont("Tahoma", 16);
    GlyphAtlas atlas(32); // small pages, so the text spreads over several
    const int W = 120, H = 40;
    const std::string text = "Atlas quads: jumpy QW 0123456789";
    auto run = TextLayout(*font, text.c_str(), -1, 200, 0, kDtLeft);
    // Begins right of and below the run's origin at 2, 3 and ends before the right edge, so the
    // clip cuts glyphs on several sides.
    RECT clip{5, 8, 100, 20};
    std::vector<GlyphQuad> quads;
    atlas.Quads(*run, 2, 3, &clip, &quads);
    // Makes sure the small pages really overflowed, as otherwise quads on later pages would go
    // untested.
    EXPECT_GT(atlas.pageCount(), 1);

    std::vector<uint32_t> direct(W * H, 0xFF000000), viaAtlas(W * H, 0xFF000000);
    TextRunDraw(*run, 2, 3, 0xFFFFFFFF, direct.data(), W, H, W, &clip);
    for (const GlyphQuad& q : quads) {
        // Clipping is done in the quads themselves, so whoever draws them needs no clip rectangle.
        // A quad cut at the left or top must also move its source position in the page, which the
        // pixel comparison would reveal.
        EXPECT_GE(q.x, clip.left);
        EXPECT_LE(q.x + q.w, clip.right);
        EXPECT_GE(q.y, clip.top);
        EXPECT_LE(q.y + q.h, clip.bottom);
        // Asserted rather than expected, since the loop below indexes the page with these values
        // and would read outside it.
        ASSERT_LE(q.u + q.w, atlas.pageSize());
        ASSERT_LE(q.v + q.h, atlas.pageSize());
        const uint32_t* page = atlas.pagePixels(q.page);
        for (int j = 0; j < q.h; ++j)
            for (int i = 0; i < q.w; ++i) {
                uint32_t a = page[size_t(q.v + j) * atlas.pageSize() + q.u + i] >> 24;
                // Texels without coverage change nothing and are skipped.
                if (!a) continue;
                uint32_t& d = viaAtlas[size_t(q.y + j) * W + q.x + i];
                // Blends white over the old value; adding 127 before dividing rounds to the
                // nearest. With coverage 128 on black this is (32640 + 127) / 255 = 128. One
                // channel is enough because all three are equal here.
                uint32_t g = (255 * a + (d & 0xFF) * (255 - a) + 127) / 255;
                d = 0xFF000000u | g << 16 | g << 8 | g;
            }
    }
    // No tolerance is given, so the rounding in TextRunDraw and in the formula above must agree
    // exactly.
    EXPECT_EQ(viaAtlas, direct);

    // Each glyph is packed once: drawing again adds nothing to the pages.
    uint32_t version = atlas.pageVersion(0);
    int pages = atlas.pageCount();
    // A different origin and no clip ask for the whole run this time, yet page 0 must stay as it
    // is and no page may be added.
    atlas.Quads(*run, 0, 0, nullptr, &quads);
    EXPECT_EQ(atlas.pageVersion(0), version);
    EXPECT_EQ(atlas.pageCount(), pages);
}
