// The clan windows' text drawing: a text line by line in the interface font, 16 pixels apart,
// plain, with a shadow, or with a blinking caret after its last line. Each member keeps its own
// blink counter.
#pragma once

constexpr int CLAN_TEXT_PLAIN = 0;
constexpr int CLAN_TEXT_CARET = 1;  // a caret after the last line, blinking
constexpr int CLAN_TEXT_SHADOW = 2; // each line first one pixel right and down in the shadow colour
constexpr int CLAN_TEXT_LINE_HEIGHT = 16;
// A blink period of steps, the caret shown in its first part.
constexpr int CLAN_CARET_PERIOD = 40;
constexpr int CLAN_CARET_SHOWN = 19;

// The blink counters of DrawClanText, DrawClanTextRed, DrawClanTextGreen and DrawClanTextRGB: 0
// to CLAN_CARET_PERIOD - 1, a count for each text drawn with the caret.
extern int ClanTextBlink;
extern int ClanTextRedBlink;
extern int ClanTextGreenBlink;
extern int ClanTextRgbBlink;
extern int GuideTextBlink;
extern int GuideTextLitBlink;

// The y below the last line; with the caret, the blink counter.
int DrawClanText(const char* text, int x, int y, int kind);
void DrawClanTextRed(const char* text, int x, int y, int kind);
int DrawClanTextGreen(const char* text, int x, int y, int kind);
// In the given colour, the caret too, over a black shadow.
void DrawClanTextRGB(const char* text, int x, int y, int r, int g, int b, int kind);
// The level-up guide's title and list rows: pale yellow, or orange for the lit row.
int DrawGuideText(const char* text, int x, int y, int lit, int kind);
