// The level-up guide window and the guide pages it shares with the hint box.
#include "clan/level_up_guide.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_draw.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Shows a levelling guide in two modes: mode 0 lists the levels the player has reached, newest
// first, and mode 1 shows one level's text and picture. A click in Main turns a list row into a
// level, whose keys from the page table lead through an INI file to a text file and an image.
// Setting up a view runs in a fixed order: entry count or page first, then SetMode, then
// SetMenuLayout, which sizes the scroll bar from them. Main updates hover marks, scroll position
// and clicks, and Draw reads the same rectangles and first line. The page functions work on a page
// passed in, so another window can use them.
CGuideHelp ClanGuideWindow;

// Ascending, and parallel to the titles array: index i is entry i + 1 of the list. A level added
// here also needs a row in PAGE_ROWS and a matching count in SetEntryCount, otherwise clicks and
// titles no longer agree.
const int GuideLevels[GUIDE_LEVEL_COUNT] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 17,
                                            20, 22, 25, 30, 39, 40, 50, 55, 60, 65, 70, 75, 79, 80};

namespace {

// One row of the page table; a level with two rows has one per people (classes 1..4, then 5+).
struct PageRow {
    int level;
    int people; // 0 both, 1 classes 1..4, 2 classes 5 and above
    GuidePageKeys keys;
};

// Searched from the top, and the first row that fits wins. Each level in GuideLevels has a row for
// either people, so a click on a listed level finds its page.
const PageRow PAGE_ROWS[] = {
    {1, 1, {"CreateCha_Temscron", "Key0", "Guide1"}},
    {1, 2, {"CreateCha_Moraion", "Key1", "Guide2"}},
    {2, 0, {"Level_2", "Key2", "Guide3"}},
    {3, 0, {"Level_3", "Key3", "Guide4"}},
    {4, 0, {"Level_4", "Key4", "Guide5"}},
    {5, 0, {"Level_5", "Key5", "Guide6"}},
    {6, 0, {"Level_6", "Key6", "Guide7"}},
    {7, 0, {"Level_7", "Key24", "Guide26"}},
    {8, 0, {"Level_8", "Key7", "Guide8"}},
    {9, 0, {"Level_9", "Key25", "Guide27"}},
    {10, 1, {"Level_10_Temscron", "Key8", "Guide9"}},
    {10, 2, {"Level_10_Moraion", "Key9", "Guide10"}},
    {11, 0, {"Level_11", "Key11", "Guide11"}},
    {12, 0, {"Level_12", "Key10", "Guide11"}},
    {15, 0, {"Level_15", "Key11", "Guide12"}},
    {17, 0, {"Level_17", "Key12", "Guide13"}},
    {20, 1, {"Level_20_Temscron", "Key13", "Guide14"}},
    {20, 2, {"Level_20_Moraion", "Key24", "Guide15"}},
    {22, 0, {"Level_22", "Key14", "Guide16"}},
    {25, 0, {"Level_25", "Key15", "Guide17"}},
    {30, 0, {"Level_30", "Key16", "Guide18"}},
    {39, 0, {"Level_39", "Key26", "Guide26"}},
    {40, 0, {"Level_40", "Key17", "Guide19"}},
    {50, 0, {"Level_50", "Key18", "Guide20"}},
    {55, 0, {"Level_55", "Key19", "Guide21"}},
    {60, 0, {"Level_60", "Key20", "Guide22"}},
    {65, 0, {"Level_65", "Key21", "Guide23"}},
    {70, 0, {"Level_70", "Key22", "Guide24"}},
    {75, 0, {"Level_75", "Key28", "Guide24"}},
    {79, 0, {"Level_79", "Key79", "Guide79"}},
    {80, 0, {"Level_80", "Key23", "Guide25"}},
};

// A missing key yields this text rather than an empty string, so callers cannot detect it by
// testing for empty; used as a path, it is tried like any other file name.
constexpr char MISSING_VALUE[] = "Error";
// The longest page text read: a hundred full lines with their line ends.
constexpr long PAGE_TEXT_LIMIT = GUIDE_PAGE_LINES * (GUIDE_LINE_SIZE + 2);

// The guide's images, in the order of CGuideHelp::icons.
enum GuideIcon {
    ICON_HELP,
    ICON_HELP_DIM,
    ICON_HELP_LABEL,
    ICON_HELP_BACK,
    ICON_HINT_LABEL,
    ICON_ROW_LIT,
    ICON_ROW,
    ICON_BOX_LINE,
    ICON_THUMB,
    ICON_BAR,
    ICON_LIST_LABEL,
    ICON_COUNT
};
// Must stay in the order of GuideIcon, because LoadImages stores the handle of file i in icons[i].
const char* const ICON_FILES[ICON_COUNT] = {
    "image\\Dovarada\\Help\\help_icon01.tga",  "image\\Dovarada\\Help\\help_icon01_.tga",
    "image\\Dovarada\\Help\\help_icon01t.tga", "image\\Dovarada\\Help\\help_icon00.tga",
    "image\\Dovarada\\Help\\help_icon02t.tga", "image\\Dovarada\\Help\\help_icon02.tga",
    "image\\Dovarada\\Help\\help_icon02_.tga", "image\\Dovarada\\Help\\Box_Line.tga",
    "image\\Dovarada\\Help\\scl_icon.tga",     "image\\Dovarada\\Help\\scl_bar.tga",
    "image\\Dovarada\\Help\\help_Glist.tga",
};
constexpr char TOGGLE_ON[] = "image\\Dovarada\\Help\\G_help-On.bmp";
constexpr char TOGGLE_OFF[] = "image\\Dovarada\\Help\\G_help-Off.bmp";
constexpr char TITLE_TEXT[] = "G  U  I  D  E";

// Rectangles of the two layouts; a text or picture position has no area and is never hit.
constexpr int LIST_RECTS = 25;
constexpr int PAGE_RECTS = 16;
// Rows visible at once in the list. With 28 entries the last possible first row is 18.
constexpr int LIST_ROWS = 10;
constexpr int PAGE_ROWS_SHOWN = 13;
constexpr int ROW_FIRST_RECT = 12;
constexpr int ROW_DRAWN_WIDTH = 300;
// Click widths of the rows by position on screen, as set with the layout; Draw widens a row to
// ROW_DRAWN_WIDTH once it is shown.
constexpr int ROW_WIDTHS[LIST_ROWS] = {178, 102, 92, 56, 108, 72, 102, 56, 204, 216};
constexpr int THUMB_X = 598;
// How far the thumb moves below the top of the bar: from 75 to 321 in the list, from 125 to 371 on
// a page.
constexpr int THUMB_TRAVEL = 246;
constexpr int THUMB_STEP = 10;
constexpr int PAGE_BACK = 10;

// Main and Draw address these by index: 9 is the toggle, 10 the title position, 11 the scroll bar.
// The rows follow from index 12 and are computed in SetMenuLayout.
const ClanRect LIST_LAYOUT[12] = {
    {401, 365, 424, 377}, {392, 361, 440, 384}, {233, 24, 265, 56}, {216, 59, 280, 75},
    {340, 25, 404, 57},   {263, 24, 327, 56},   {513, 25, 545, 57}, {548, 25, 612, 57},
    {493, 359, 557, 375}, {557, 361, 621, 377}, {375, 34, -1, -1},  {602, 75, 610, 365},
};
// Indices 0 to 9 serve the same purpose as in the list, but from 10 on they differ: 10 and 11 lead
// back to the list, 12 is the title position, 14 the picture and 15 the scroll bar.
const ClanRect PAGE_LAYOUT[PAGE_RECTS] = {
    {401, 365, 424, 427}, {392, 361, 440, 384}, {233, 24, 265, 106},  {216, 59, 280, 125},
    {340, 25, 404, 107},  {263, 24, 327, 106},  {513, 25, 545, 107},  {548, 25, 612, 107},
    {493, 359, 557, 425}, {557, 361, 621, 427}, {234, 361, 258, 427}, {255, 359, 319, 441},
    {375, 34, -1, -1},    {0, 0, -1, -1},       {430, 220, -1, -1},   {602, 125, 610, 415},
};

// A copy into a fixed slot, cut where a character begins.
void CopyCut(char* out, size_t size, const char* text, size_t length) {
    // One byte is kept back for the terminating zero, so size must be at least 1.
    const size_t n = Utf8CutLength(text, length, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The value of a key of an INI file, "Error" when missing, at most GUIDE_VALUE_SIZE characters.
std::string ReadValue(const char* file, const char* section, const char* key) {
    char value[GUIDE_VALUE_SIZE + 1] = {};
    GetPrivateProfileStringA(section, key, MISSING_VALUE, value, sizeof value, file);
    return value;
}

// The whole text file, or empty when it cannot be read.
std::string ReadText(const char* path) {
    std::string text;
    FILE* file = win_fopen(path, "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    // The limit is tested before a block is appended, so the result may exceed it by less than one
    // buffer. Text beyond that is dropped.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           static_cast<long>(text.size()) < PAGE_TEXT_LIMIT)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Without player data this is 0, which SetEntryCount ignores, so the previous entry count stays.
int PlayerLevel() {
    return PlayerInfo ? PlayerInfo->level : 0;
}
int PlayerClass() {
    return PlayerInfo ? PlayerInfo->classCode : 0;
}

void DrawIcon(int image, int x, int y, int w, int h) {
    DrawTextureBox(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                   static_cast<float>(h), 0, 0, 255);
}

} // namespace

// Maps a level and class to INI keys. For level 10 and class 6, people is 2, so the first level 10
// row is skipped and Level_10_Moraion is returned. A level without a row, such as 13, gives false
// and leaves keys untouched. A null keys pointer is allowed for a mere test.
bool FindGuidePage(int level, int classCode, GuidePageKeys* keys) {
    const int people = classCode >= 5 ? 2 : 1;
    for (const PageRow& row : PAGE_ROWS) {
        if (row.level != level || (row.people && row.people != people)) continue;
        if (keys) *keys = row.keys;
        return true;
    }
    return false;
}

// Splits text into fixed-size lines at carriage returns, with or without a line feed behind them.
// For "a\r\nb\r\n" the lines "a" and "b" are kept and the count is 2. Null text gives an empty
// page. Lines past GUIDE_PAGE_LINES are dropped, and longer lines are cut by CopyCut.
void ParseGuidePage(GuidePage* page, const char* text) {
    std::memset(page->lines, 0, sizeof page->lines);
    page->lineCount = 0;
    if (!text) return;
    int line = 0;
    std::string current;
    auto keep = [&] {
        if (line < GUIDE_PAGE_LINES)
            CopyCut(page->lines[line], GUIDE_LINE_SIZE, current.data(), current.size());
    };
    for (const char* p = text; *p;) {
        if (*p != '\r') {
            current.push_back(*p++);
            continue;
        }
        // A carriage return as the last byte leaves the current line unflushed here; the keep
        // after the loop stores it.
        if (!*++p) break;
        keep();
        current.clear();
        ++line;
        if (*p == '\n') {
            // An empty line ends the page: "a\r\n\r\nb" stops here with a count of 1, and "b" is
            // not read.
            if (*++p == '\r') break;
        } else {
            // The byte after a lone carriage return starts the next line as text, even when it
            // is another carriage return.
            current.push_back(*p++);
        }
    }
    keep();
    // A line end before the end of the text starts no line of its own.
    page->lineCount = std::min(current.empty() ? line : line + 1, GUIDE_PAGE_LINES);
}

// Clearing the pointer makes a second call harmless and keeps Draw from using a released texture.
void ReleaseGuidePicture(GuidePage* page) {
    if (page->picture) page->picture->Release();
    page->picture = nullptr;
}

// Lines are cleared first, so a text that cannot be read leaves an empty page rather than the
// previous one's lines.
void LoadGuidePage(GuidePage* page, const char* section, const char* textKey, const char* pictureKey) {
    std::memset(page->lines, 0, sizeof page->lines);
    page->lineCount = 0;
    const std::string textPath = ReadValue(GUIDE_PAGE_FILE, section, textKey);
    const std::string picturePath = ReadValue(GUIDE_PAGE_FILE, section, pictureKey);
    if (textPath.empty() || picturePath.empty()) return;
    // The page owns one reference to its picture, so the old one is given up before the pointer is
    // overwritten.
    ReleaseGuidePicture(page);
    // The page file names files of the game folder only.
    if (IsPathInsideGameFolder(picturePath.c_str())) page->picture = LoadImageTexture(picturePath.c_str());
    if (IsPathInsideGameFolder(textPath.c_str())) ParseGuidePage(page, ReadText(textPath.c_str()).c_str());
}

// Sets how many entries of GuideLevels the level has unlocked. Up to 11 the levels are
// consecutive, so the count equals the level; above that the highest step reached decides. Level
// 23 meets the step from 22 and gives 16 entries, hence a maxFirstRow of 6.
int CGuideHelp::SetEntryCount(int level) {
    if (level < 1) return 1;
    static const struct {
        int from, count;
    } STEPS[] = {{80, 28}, {79, 27}, {75, 26}, {70, 25}, {65, 24}, {60, 23}, {55, 22}, {50, 21}, {40, 20},
                 {39, 19}, {30, 18}, {25, 17}, {22, 16}, {20, 15}, {17, 14}, {15, 13}, {12, 12}};
    entryCount = level;
    // The steps descend, so the first one reached is the highest and the search must stop there.
    for (const auto& step : STEPS)
        if (level >= step.from) {
            entryCount = step.count;
            break;
        }
    if (entryCount > LIST_ROWS) maxFirstRow = entryCount - LIST_ROWS;
    return 1;
}

// On failure it returns 0 before touching pageLevel or the page, so the two keep describing the
// same level.
int CGuideHelp::LoadLevelPage(int level, int classCode) {
    GuidePageKeys keys;
    if (!FindGuidePage(level, classCode, &keys)) return 0;
    pageLevel = level;
    return LoadPage(keys.section, keys.textKey, keys.pictureKey);
}

int CGuideHelp::LoadPage(const char* section, const char* textKey, const char* pictureKey) {
    LoadGuidePage(&page, section, textKey, pictureKey);
    return 1;
}

int CGuideHelp::ParsePage(const char* text) {
    ParseGuidePage(&page, text);
    return page.lineCount;
}

int CGuideHelp::LoadPicture(const char* path) {
    ReleaseGuidePicture(&page);
    if (IsPathInsideGameFolder(path)) page.picture = LoadImageTexture(path);
    return page.picture ? 1 : 0;
}

// Changes the mode alone. SetMenuLayout must follow, since the same rectangle index means
// different things in the two modes.
int CGuideHelp::SetMode(int newMode) {
    mode = newMode;
    return 1;
}

// Titles go by level number without a people suffix, so both peoples see the same title for levels
// 1, 10 and 20.
int CGuideHelp::LoadTitles() {
    for (int i = 0; i < GUIDE_LEVEL_COUNT; ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "Level_%d", GuideLevels[i]);
        const std::string title = ReadValue(GUIDE_TITLE_FILE, section, "Subj");
        CopyCut(titles[i], GUIDE_TITLE_SIZE, title.data(), title.size());
    }
    return 1;
}

int CGuideHelp::LoadImages() {
    for (int i = 0; i < ICON_COUNT; ++i)
        icons[i] = RegisterImage(ICON_FILES[i], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
    // Releases the toggle textures of an earlier call before their pointers are overwritten.
    Clear();
    toggleOn = LoadImageTexture(TOGGLE_ON);
    toggleOff = LoadImageTexture(TOGGLE_OFF);
    return 1;
}

int CGuideHelp::Clear() {
    for (IDirect3DTexture9** t : {&toggleOn, &toggleOff}) {
        if (*t) (*t)->Release();
        *t = nullptr;
    }
    return 1;
}

// Mode -1 stops Main and Draw even if visible is set again, until a mode is chosen. The scroll bar
// is switched off with the window.
int CGuideHelp::Close() {
    guideShown = 0;
    mode = -1;
    visible = 0;
    boxShown = 0;
    GuideScroll.Enable(0);
    return 1;
}

// Needs the entry count for the list (state 0) or the loaded page for any other state, because the
// scroll bar is sized from them. It also resets scrolling to the top.
int CGuideHelp::SetMenuLayout(int state) {
    if (state == 0) {
        hitCount = LIST_RECTS;
        for (int i = 0; i < LIST_RECTS; ++i)
            hitRects[i] = i < 12 ? LIST_LAYOUT[i] : ClanRect{0, 0, -1, -1};
        // Rows are 24 pixels high and touch each other: row 3 spans 163 to 187. The rectangles
        // after the tenth row keep a negative right edge and are not hit.
        for (int r = 0; r < LIST_ROWS; ++r)
            hitRects[ROW_FIRST_RECT + r] = {263, 91 + 24 * r, 263 + ROW_WIDTHS[r], 115 + 24 * r};
        GuideScroll.Setup(75, 331, entryCount, LIST_ROWS);
    } else {
        hitCount = PAGE_RECTS;
        for (int i = 0; i < PAGE_RECTS; ++i)
            hitRects[i] = PAGE_LAYOUT[i];
        if (page.lineCount > PAGE_ROWS_SHOWN)
            GuideScroll.Setup(125, 381, page.lineCount, PAGE_ROWS_SHOWN);
        else
            // Mend: a short page has no bar. The list's, still on, scrolled its lines away.
            GuideScroll.Enable(0);
    }
    thumbX = THUMB_X;
    // Read after Setup, which gives the bar its top for this layout.
    thumbY = GuideScroll.top;
    firstLine = 0;
    return 1;
}

int CGuideHelp::Main() {
    if (!visible || (mode != 0 && mode != 1)) return 1;
    const int h = HitTest();
    // Marks are rebuilt on each call, so a highlight goes out as soon as the pointer leaves.
    for (int& mark : hover)
        mark = -1;
    std::fill(std::begin(rowLit), std::end(rowLit), 0);
    if (h == 0 || h == 2 || h == 5) hover[h] = 1;
    // In the list rowLit is indexed by entry, not by screen row, so the scroll offset is added;
    // the clamp keeps the index inside the array.
    if (mode == 0 && h >= ROW_FIRST_RECT && h < ROW_FIRST_RECT + LIST_ROWS)
        rowLit[std::clamp(h - ROW_FIRST_RECT + firstLine, 0, 49)] = 1;
    // A page has no entry rows, so slot 10 of rowLit is reused for the back button. The fill above
    // keeps the two uses apart.
    if (mode == 1 && (h == 10 || h == 11)) rowLit[PAGE_BACK] = 1;

    if (GuideScroll.active) {
        // The wheel movement is cleared once used, otherwise the next call would scroll again.
        // Without an active bar it is left alone.
        if (wheelDelta) {
            thumbY = GuideScroll.Wheel(wheelDelta, thumbY);
            wheelDelta = 0;
        }
        const int top = GuideScroll.top;
        if (upHeld) thumbY = std::max(thumbY - THUMB_STEP, top);
        if (downHeld) thumbY = std::min(thumbY + THUMB_STEP, top + THUMB_TRAVEL);
        if (guideDrag) thumbY = std::clamp(MousePosY, top, top + THUMB_TRAVEL);
        // Taken from the thumb after the wheel, arrows and drag have all moved it. It is used as
        // an index, so it must not be negative.
        firstLine = std::max(GuideScroll.FirstLine(thumbY), 0);
    }
    if (!guideInput) return 1;
    // A click is consumed before it is examined, so it acts once even when it hits nothing.
    guideInput = 0;
    // A held arrow has already scrolled above; its press must not also act on what lies under the
    // pointer.
    if (upHeld || downHeld) return 1;
    if ((mode == 0 && h == 11) || (mode == 1 && h == 15)) {
        guideDrag = 1;
        return 1;
    }
    if (h == 0) return Close();
    if (h == 2 || h == 5) {
        Close();
        HelpBoxWindow::OpenHelp();
        return 1;
    }
    if (h == 9) {
        autoGuide = 1 - autoGuide;
        return 1;
    }
    if (mode == 0 && h >= ROW_FIRST_RECT && h < ROW_FIRST_RECT + LIST_ROWS) {
        // With 16 entries and no scrolling, row 2 gives index 13, level 17. Draw computes number
        // 14 for that row and shows titles[13], so both must count from the end alike.
        const int row = h - ROW_FIRST_RECT + firstLine;
        // Mend: a row below the last entry is drawn empty and names no level; its count indexed
        // before the table's first level.
        if (row >= entryCount) return 1;
        // The newest unlocked level is listed first.
        LoadLevelPage(GuideLevels[entryCount - row - 1], PlayerClass());
        SetMode(1);
        SetMenuLayout(1);
        return 1;
    }
    if (mode == 1 && (h == 6 || h == 7 || h == 10 || h == 11)) {
        visible = 1;
        // The count is taken anew because the player may have gained a level while reading; it has
        // to precede SetMenuLayout, which passes it to the scroll bar.
        SetEntryCount(PlayerLevel());
        SetMode(0);
        SetMenuLayout(0);
    }
    return 1;
}

int CGuideHelp::Draw() {
    if (!visible || (mode != 0 && mode != 1)) return 1;
    DrawPlateButton(0, 1, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
    DrawImage(images[CLAN_IMG_TITLE_PLATE], hitRects[4].left, hitRects[4].top, 152, 28);
    DrawIcon(icons[ICON_BOX_LINE], hitRects[3].left, hitRects[3].top, 403, 10);
    // The title position has a different index in each layout.
    const ClanRect& title = hitRects[mode == 0 ? 10 : 12];
    DrawGuideText(TITLE_TEXT, title.left, title.top, 0, CLAN_TEXT_PLAIN);
    DrawImage(autoGuide ? toggleOn : toggleOff, hitRects[9].left, hitRects[9].top, 36, 24);

    const bool scrolls = GuideScroll.active;
    if (mode == 0) {
        for (int k = 0; k < LIST_ROWS && firstLine + k < entryCount; ++k) {
            ClanRect& row = hitRects[ROW_FIRST_RECT + k];
            const int lit = rowLit[std::clamp(firstLine + k, 0, 49)];
            DrawIcon(icons[lit ? ICON_ROW_LIT : ICON_ROW], row.left, row.top, 24, 24);
            // This alters the rectangle used for hit testing too, so a shown row reacts across its
            // full drawn width.
            row.right = row.left + ROW_DRAWN_WIDTH;
            const int number = entryCount - firstLine - k;
            if (number >= 1 && number <= GUIDE_LEVEL_COUNT)
                DrawGuideText(titles[number - 1], row.left + 30, row.top + 5, lit, CLAN_TEXT_PLAIN);
        }
        if (entryCount > LIST_ROWS && scrolls) {
            DrawIcon(icons[ICON_BAR], hitRects[11].left, hitRects[11].top, 8, 256);
            DrawIcon(icons[ICON_THUMB], thumbX, thumbY, 16, 16);
        }
        return 1;
    }
    DrawIcon(icons[rowLit[PAGE_BACK] ? ICON_ROW_LIT : ICON_ROW], hitRects[10].left, hitRects[10].top, 24, 24);
    DrawIcon(icons[ICON_LIST_LABEL], hitRects[11].left, hitRects[11].top, 64, 32);
    // Pages of levels 9 and 39 are drawn without their picture, though LoadPage may have loaded
    // one.
    if (pageLevel != 9 && pageLevel != 39)
        DrawImage(page.picture, hitRects[14].left, hitRects[14].top, 128, 128);
    if (page.lineCount > PAGE_ROWS_SHOWN && scrolls) {
        DrawIcon(icons[ICON_BAR], hitRects[15].left, hitRects[15].top, 8, 256);
        DrawIcon(icons[ICON_THUMB], thumbX, thumbY, 16, 16);
    }
    // A page long enough to scroll starts its text 20 pixels further left. The 13 visible lines
    // stand 20 pixels apart, from 86 to 326.
    const int x = page.lineCount > PAGE_ROWS_SHOWN ? 224 : 244;
    for (int i = 0; i < PAGE_ROWS_SHOWN && firstLine + i < page.lineCount; ++i)
        DrawClanText(page.lines[firstLine + i], x, 86 + 20 * i, CLAN_TEXT_PLAIN);
    return 1;
}
