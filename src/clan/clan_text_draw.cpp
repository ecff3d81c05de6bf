/*
 * Draws multi-line UTF-8 text in the interface font for the clan windows. The public functions
 * differ in their colours and in the counter they hand to DrawLines, which cuts the text at line
 * feeds and draws each piece a row lower. A caret draw also advances that counter by one, so the
 * blink follows the number of draws and not the clock; plain and shadowed draws leave it alone.
 */
#include "clan/clan_text_draw.h"

#include "base/string_utils.h"
#include "clan/clan_text_helpers.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "win32.h"

#include <cstring>

int ClanTextBlink = 0;
int ClanTextRedBlink = 0;
int ClanTextGreenBlink = 0;
int ClanTextRgbBlink = 0;
int GuideTextBlink = 0;
int GuideTextLitBlink = 0;

namespace {

constexpr int LINE_LIMIT = 1023;
constexpr int CARET_CHAR_WIDTH = 6;

int CountChars(const char* text, int length) {
    int count = 0;
    for (const char* p = text; p < text + length; p += ClanCharLength(p, text + length))
        ++count;
    return count;
}

// Draws the lines; the caret after the last one when asked. The y below the last line, or the
// blink counter with the caret.
int DrawLines(const char* text, int x, int y, DWORD colour, DWORD shadow, DWORD caret, int kind, int& blink) {
    if (!text) text = "";
    ID3DXFont* font = InterfaceFonts[INTERFACE_FONT_NORMAL];
    const char* line = text;
    int lastLineChars = 0;
    for (;;) {
        const char* feed = std::strchr(line, '\n');
        const size_t length = feed ? static_cast<size_t>(feed - line) : std::strlen(line);
        // A line over 1023 bytes is cut at a character's end; the next one still starts after the
        // line feed.
        const int drawn = static_cast<int>(Utf8CutLength(line, length, LINE_LIMIT));
        if (kind == CLAN_TEXT_SHADOW) DrawFontText(font, x + 1, y + 1, line, drawn, shadow);
        DrawFontText(font, x, y, line, drawn, colour);
        // The caret steps a column per character: one UTF-8 sequence is one glyph, not its bytes.
        lastLineChars = CountChars(line, drawn);
        // Leaving before y moves keeps the caret on the last line's row.
        if (!feed) break;
        line = feed + 1;
        y += CLAN_TEXT_LINE_HEIGHT;
    }
    if (kind != CLAN_TEXT_CARET) return y + CLAN_TEXT_LINE_HEIGHT;
    // Counts 0 to 18 show the caret and 19 to 39 hide it; after three characters it stands at x +
    // 18.
    if (blink < CLAN_CARET_SHOWN) DrawFontText(font, x + CARET_CHAR_WIDTH * lastLineChars, y, "|", 1, caret);
    blink = (blink + 1) % CLAN_CARET_PERIOD;
    return blink;
}

constexpr DWORD WHITE = RGB(255, 255, 255);
constexpr DWORD GREY_SHADOW = RGB(100, 100, 100);

} // namespace

int DrawClanText(const char* text, int x, int y, int kind) {
    return DrawLines(text, x, y, RGB(230, 255, 240), GREY_SHADOW, WHITE, kind, ClanTextBlink);
}

void DrawClanTextRed(const char* text, int x, int y, int kind) {
    DrawLines(text, x, y, RGB(255, 0, 0), GREY_SHADOW, WHITE, kind, ClanTextRedBlink);
}

int DrawClanTextGreen(const char* text, int x, int y, int kind) {
    return DrawLines(text, x, y, RGB(0, 255, 0), GREY_SHADOW, WHITE, kind, ClanTextGreenBlink);
}

void DrawClanTextRGB(const char* text, int x, int y, int r, int g, int b, int kind) {
    // Each part keeps its low eight bits, so 256 turns into 0.
    const DWORD colour = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    DrawLines(text, x, y, colour, RGB(0, 0, 0), colour, kind, ClanTextRgbBlink);
}

int DrawGuideText(const char* text, int x, int y, int lit, int kind) {
    if (lit) return DrawLines(text, x, y, RGB(255, 200, 100), GREY_SHADOW, WHITE, kind, GuideTextLitBlink);
    return DrawLines(text, x, y, RGB(255, 240, 200), GREY_SHADOW, WHITE, kind, GuideTextBlink);
}
