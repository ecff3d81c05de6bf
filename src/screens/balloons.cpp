// The speech balloons, name plates and text balloons the game draws over characters and at screen
// points, on the skin of BalloonBox.
#include "screens/balloons.h"

#include "base/process_globals.h"
#include "engine/draw_2d.h"
#include "screens/screen_input.h"
#include "screens/start_boxes.h"
#include "screens/start_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

int BalloonFrameMode = 0; // 1: every speech balloon framed; 0: only those with a speaker name

constexpr int SPEAKER_SEARCH = 20;
constexpr int CLAN_MARK_FRAME_WIDTH = 25, CLAN_MARK_FRAME_HEIGHT = 24;
constexpr DWORD TITLE_COLOUR = RGB(234, 255, 0);
constexpr DWORD GOLD = RGB(255, 220, 100);
constexpr DWORD WHITE = RGB(255, 255, 255);

// The length of the speaker name (with its colon) in the first 20 characters, 0 when none.
int SpeakerNameLength(const char* text) {
    const int n = std::min<int>(int(std::strlen(text)), SPEAKER_SEARCH);
    for (int i = 0; i < n; ++i)
        if (text[i] == ':') return i + 1;
    return 0;
}

void AppendBlanks(char* out, int size, int count) {
    int n = int(std::strlen(out));
    while (count-- > 0 && n < size - 1)
        out[n++] = ' ';
    out[n] = 0;
}

// Where the first line's words start after the speaker's name. The layout keeps one blank per byte
// of the name, which is room enough in a font whose letters are as wide as a blank; in the
// proportional font the name is wider than its blanks and would be drawn over the words, so they
// start after the drawn name instead (the wrapping still counts the blanks).
int WordsAfterName(const char* line, const char* name, int* skip) {
    *skip = 0;
    while (line[*skip] == ' ')
        ++*skip;
    SIZE blanks{}, drawnName{}, blank{};
    MeasureDefaultFontText(line, *skip, &blanks);
    MeasureDefaultFontText(name, -1, &drawnName);
    MeasureDefaultFontText(" ", 1, &blank);
    return std::max<int>(blanks.cx, drawnName.cx + blank.cx);
}

void MeasureLines(StartNoticeBox& box, int count) {
    box.widest = box.tallest = 0;
    for (int i = 0; i < count; ++i) {
        SIZE s{};
        MeasureDefaultFontText(box.lines[i], -1, &s);
        if (!s.cy) s = {LONG(6 * std::strlen(box.lines[i])), 14}; // no font yet
        box.widest = std::max<int>(box.widest, s.cx);
        box.tallest = std::max<int>(box.tallest, s.cy);
    }
}

// The speech balloon of one frame set (A, B or G).
int DrawSpeechBalloon(int set, int x, int y, const char* text, int lineWidth, IDirect3DTexture9* mark,
                      const char* clanName, DWORD colour, int highlight, int markType, int titleType) {
    if (!text) return 0;
    StartNoticeBox& box = BalloonBox;
    char title[32];
    std::snprintf(title, sizeof title, "%s", GetClassTitle(titleType));
    const int nameLength = SpeakerNameLength(text);
    char layout[BALLOON_LINES * BALLOON_LINE_SIZE] = "";
    box.speakerName[0] = 0;
    if (nameLength) {
        std::snprintf(box.speakerName, sizeof box.speakerName, "%s%.*s", mark ? "    " : "", nameLength,
                      text);
        AppendBlanks(layout, sizeof layout, nameLength + (mark ? 3 : 0));
        std::snprintf(layout + std::strlen(layout), sizeof layout - std::strlen(layout), "%s",
                      text + nameLength);
    } else {
        // The title goes first on the first line, the text after it.
        AppendBlanks(layout, sizeof layout, (mark ? 3 : 0) + (title[0] ? int(std::strlen(title)) + 1 : 0));
        std::snprintf(layout + std::strlen(layout), sizeof layout - std::strlen(layout), "%s", text);
    }
    const int lines = box.WrapBalloonText(layout, 0);
    if (!lines) return 0;
    MeasureLines(box, lines);
    // Placed by the notice box's count of the laid-out text, framed around the lines as drawn.
    const int laidOut = TextColumns(layout, int(std::strlen(layout)));
    const int columns = lineWidth > 0 && lineWidth < laidOut ? lineWidth : laidOut;
    const int rows = NoticeRows(laidOut, lineWidth, nullptr);
    x -= (columns / 2) * 6 + 9;
    y -= rows * 16 + 20;
    if (x < 0 || y < 0 || x + 6 * columns + 18 >= WinSizeX || y + 16 * rows + 8 >= WinSizeY) return 0;

    const int framed = BalloonFrameMode == 1 || nameLength;
    box.DrawBalloonFrame(set, nameLength ? x : x - 2, y, box.widest + 18, 16 * lines + 8, framed,
                         nameLength ? 1 : 0, highlight);
    if (markType >= 1 && markType <= 3)
        DrawImageRect(box.images[SKIN_MARK + markType - 1], x + 3 * columns - 6, y - 30, 0, 0, 32, 32, 255);
    if (mark) {
        // A mark said without words stands in a small frame of its own.
        if (!nameLength && !text[0])
            box.DrawBalloonFrame(SKIN_FRAME_A, x, y, CLAN_MARK_FRAME_WIDTH, CLAN_MARK_FRAME_HEIGHT, 1, 0, 0);
        DrawImageTexture(mark, x + 4, y + 4, 16, 16);
        if (clanName && clanName[0]) {
            const int n = int(std::strlen(clanName));
            DrawImageRect(box.images[SKIN_CLAN_TAG], x + 3, y - 12, 0, 0, 16, 14, 255);
            float mx = float(x + 19);
            for (int i = 0; i <= n; ++i, mx += 5.5f)
                DrawImagePart(box.images[SKIN_CLAN_TAG + 1], mx, float(y - 12), 6, 14, 0, 0, 6, 14, 255);
            DrawImageRect(box.images[SKIN_CLAN_TAG + 2], int(mx), y - 12, 0, 0, 16, 14, 255);
            DrawDefaultFontText(x + 18, y - 9, clanName, RGB(0, 0, 0), 1);
            DrawDefaultFontText(x + 18, y - 10, clanName, RGB(230, 255, 160), 1);
        }
    }
    const int step = box.tallest ? box.tallest : 14;
    for (int i = 0; i < lines; ++i) {
        // Mend: the title and a speaker's name were both drawn at the first line's place, one over
        // the other, which left neither readable. The title stands where a speaker's name would:
        // with a name it is left out (the layout keeps its room only without a name).
        if (i == 0 && title[0] && !nameLength) {
            char shown[40];
            std::snprintf(shown, sizeof shown, "%s%s", mark ? "   " : "", title);
            DrawDefaultFontText(x + 9, y + 7, shown, TITLE_COLOUR, 0);
        }
        if (i == 0 && nameLength) {
            int skip = 0;
            const int shift = WordsAfterName(box.lines[0], box.speakerName, &skip);
            DrawDefaultFontText(x + 9 + shift, y + 7, box.lines[0] + skip, WHITE, 0);
            continue;
        }
        DrawDefaultFontText(x + 9, y + 7 + i * step, box.lines[i], nameLength ? WHITE : colour, 0);
    }
    if (nameLength) DrawDefaultFontText(x + 9, y + 7, box.speakerName, colour ? colour : GOLD, 0);
    return 1;
}

} // namespace

int DrawChatBalloon(int x, int y, const char* text, int lineWidth, IDirect3DTexture9* mark,
                    const char* clanName, DWORD colour, int highlight, int markType, int titleType) {
    return DrawSpeechBalloon(SKIN_FRAME_A, x, y, text, lineWidth, mark, clanName, colour, highlight, markType,
                             titleType);
}

int DrawChatBalloonB(int x, int y, const char* text, int lineWidth, IDirect3DTexture9* mark, DWORD colour,
                     int highlight) {
    return DrawSpeechBalloon(SKIN_FRAME_B, x, y, text, lineWidth, mark, "", colour, highlight, 0, 0);
}

int DrawNamePlate(int x, int y, const char* firstLine, const char* secondLine, DWORD firstColour,
                  DWORD secondColour, IDirect3DTexture9* mark, int highlight, int markType, int titleType) {
    StartNoticeBox& box = BalloonBox;
    firstLine = firstLine ? firstLine : "";
    secondLine = secondLine ? secondLine : "";
    char title[32] = "";
    if (titleType != -1) std::snprintf(title, sizeof title, "%s", GetClassTitle(titleType));
    char second[128] = "";
    AppendBlanks(second, sizeof second, title[0] ? int(std::strlen(title)) + 1 : 0);
    std::snprintf(second + std::strlen(second), sizeof second - std::strlen(second), "%s", secondLine);
    const int firstLength = int(std::strlen(firstLine)), secondLength = int(std::strlen(second));
    int w = std::max(firstLength + (mark ? 3 : 0), secondLength);
    w = std::min(w, BALLOON_LINE_SIZE);
    // A plate at the screen's edge is drawn in part: its pieces off the screen draw nothing.
    const int left = x - (w / 2) * 6 - 9, top = y - 52;
    box.DrawBalloonFrame(SKIN_FRAME_A, left, top, 6 * w + 18, 16 * 2 + 8, BalloonFrameMode == 1, 0,
                         highlight);
    if (markType >= 1 && markType <= 3)
        DrawImageRect(box.images[SKIN_MARK + markType - 1], left + 3 * w - 6, y - 82, 0, 0, 32, 32, 255);
    if (firstLength > 1) {
        const int fx = mark ? left + 27 : left + 3 * w - 3 * firstLength + 9;
        DrawDefaultFontText(fx, y - 45, firstLine, firstColour ? firstColour : WHITE, 0);
    }
    const int sx = left + 3 * w - 3 * secondLength + 9;
    if (title[0]) DrawDefaultFontText(sx, y - 29, title, TITLE_COLOUR, 0);
    DrawDefaultFontText(sx, y - 29, second, secondColour ? secondColour : WHITE, 0);
    if (mark) {
        const int shift = BalloonFrameMode ? 0 : 4;
        DrawImageTexture(mark, left + 3 + shift, top + (BalloonFrameMode ? 0 : 1), 16, 16);
    }
    return 1;
}

int DrawTextBalloon(int x, int y, const char* text, int lineWidth, int style) {
    return BalloonBox.DrawTextBox(x, y, text, lineWidth, 0, style);
}

int DrawPortraitBalloon(int x, int y, const char* text, int lineWidth, DWORD colour) {
    if (!text || !text[0]) return 0;
    const int* img = BalloonBox.images + SKIN_CLAN_BOX;
    const int bytes = int(std::strlen(text));
    const int n = TextColumns(text, bytes);
    int columns = 0;
    const int rows = NoticeRows(n, lineWidth, &columns);
    const int left = x - 6 * columns - 20, right = left + 11 + 6 * columns, bottom = y + 13 + 14 * rows;
    DrawImageRect(img[0], left, y, 0, 0, 11, 13, 255);
    DrawImagePart(img[1], float(left + 11), float(y), float(6 * columns), 13, 0, 0, 6, 13, 255);
    DrawImageRect(img[2], right, y, 0, 0, 11, 13, 255);
    DrawImagePart(img[3], float(left), float(y + 13), 11, float(14 * rows), 0, 0, 11, 14, 255);
    DrawImagePart(img[4], float(left + 11), float(y + 13), float(6 * columns), float(14 * rows), 0, 0, 6, 14,
                  255);
    DrawImagePart(img[5], float(right), float(y + 13), 11, float(14 * rows), 0, 0, 11, 14, 255);
    DrawImageRect(img[6], left, bottom, 0, 0, 11, 13, 255);
    DrawImagePart(img[7], float(left + 11), float(bottom), float(6 * columns), 13, 0, 0, 6, 13, 255);
    DrawImageRect(img[8], right, bottom, 0, 0, 11, 13, 255);
    int i = 0;
    for (int line = 0; i < bytes && line < rows + 1; ++line) {
        const int end = LineEndAtWidth(text, i, bytes, columns);
        DrawStartText(x + 11 - 6 * columns - 20, y + 13 + 14 * line, text + i, end - i, colour);
        i = end;
    }
    return 1;
}

int SetBalloonBoxMode(int on) {
    BalloonFrameMode = on ? 1 : 0;
    return 1;
}

int GetBalloonBoxMode() {
    return BalloonFrameMode;
}
