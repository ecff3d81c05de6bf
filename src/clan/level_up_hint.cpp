// The level-up hint box: the blinking icon in the top-left corner and the box it opens.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/level_up_guide.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

LevelUpHint ClanLevelHint;
int pendingHint = 0;

namespace {

constexpr int HINT_LINES = 6;
constexpr DWORD BLINK_MS = 699;
constexpr int BOX_ALPHA = 250;
constexpr char MORE_TEXT[] = ">>more..";
// The link's hit width is that of its Korean caption ">>자세히보기..": 14 bytes of 12 pixels.
constexpr int MORE_WIDTH = 12 * 14;
constexpr DWORD TEXT_COLOUR = RGB(255, 240, 200);
constexpr DWORD TEXT_LIT = RGB(255, 200, 100);
constexpr DWORD TEXT_SHADOW = RGB(50, 50, 50);

// The nine box tiles sit at 2 to 10, the label at 11, which makes 12 images. The file list in
// LoadImages has to keep this order, since Images is filled from it by position.
enum HintImage { IMG_ICON_ON, IMG_ICON_OFF, IMG_TILE_1, IMG_LABEL = IMG_TILE_1 + 9, IMG_COUNT };
int Images[IMG_COUNT] = {};
const char* const CLOSE_BUTTON = "image\\clanImage\\MessageBox\\c.bmp";
const char* const CLOSE_BUTTON_LIT = "image\\clanImage\\MessageBox\\c1.bmp";

void Icon(int image, int x, int y, int w, int h) {
    DrawTextureBox(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                   static_cast<float>(h), 0, 0, 255);
}

// Tiles are numbered from 1, row by row: 1, 3, 7 and 9 are the corners, 2, 4, 6 and 8 the edges, 5
// the middle. Tile 1 is therefore entry 2 of Images and tile 9 entry 10.
void Tile(int k, int x, int y, int w, int h) {
    DrawIndexedImage(Images[IMG_TILE_1 + k - 1], x, y, w, h, BOX_ALPHA, 0);
}

void Text(const char* text, int x, int y, DWORD colour) {
    ID3DXFont* font = InterfaceFonts[INTERFACE_FONT_NORMAL];
    const int length = static_cast<int>(std::strlen(text));
    // The shadow goes first, one pixel right and down, so that the coloured text lies over it.
    DrawFontText(font, x + 1, y + 1, text, length, TEXT_SHADOW);
    DrawFontText(font, x, y, text, length, colour);
}

bool Inside(const LevelUpHint::Rect& r) {
    return MousePosX >= r.left && MousePosX <= r.right && MousePosY >= r.top && MousePosY <= r.bottom;
}

// The guide, opened on the page of the character's level when that level has one.
void OpenGuideOnLevel() {
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
    // Only the yes or no is wanted here, so no keys are taken. Without a page the guide window
    // stays untouched.
    if (!FindGuidePage(level, classCode, nullptr)) return;
    ClanGuideWindow.visible = 1;
    ClanGuideWindow.SetEntryCount(level);
    ClanGuideWindow.LoadLevelPage(level, classCode);
    ClanGuideWindow.SetMode(1);
    ClanGuideWindow.SetMenuLayout(1);
    guideShown = 1;
}

} // namespace

int LevelUpHint::SetPosition(int newX, int newY) {
    x = newX;
    y = newY;
    return 1;
}

// The result tells that the level has a page, not that its files could be read. State and
// rectangles stay as they were: the caller still has to set both, and the layout needs the new
// lineCount.
int LevelUpHint::LoadLevelPage(int level, int classCode) {
    GuidePageKeys keys;
    if (!FindGuidePage(level, classCode, &keys)) return 0;
    LoadPage(keys.section, keys.textKey, keys.pictureKey);
    return 1;
}

int LevelUpHint::LoadPage(const char* section, const char* textKey, const char* pictureKey) {
    LoadGuidePage(&page, section, textKey, pictureKey);
    lineCount = page.lineCount;
    more = 0;
    // The page keeps all its lines and only the shown count is cut. Nine lines give lineCount 6
    // and more 1, and Draw then puts five lines and the link in the box.
    if (lineCount > HINT_LINES) {
        more = 1;
        lineCount = HINT_LINES;
    }
    return 1;
}

int LevelUpHint::ParsePage(const char* text) {
    ParseGuidePage(&page, text);
    lineCount = page.lineCount;
    more = 0;
    if (lineCount > HINT_LINES) {
        more = 1;
        lineCount = HINT_LINES;
    }
    return lineCount;
}

int LevelUpHint::SetState(int newState) {
    state = newState;
    return 1;
}

int LevelUpHint::Close() {
    state = -1;
    boxShown = 0;
    return 1;
}

// Draw takes positions from these rectangles as well as Main its hits, so this has to run again
// after a change of state, lineCount or position. The icon is placed from x and y, the open box
// from boxX and boxY.
int LevelUpHint::SetMenuLayout(int open) {
    if (!open) {
        rectCount = 2;
        rects[0] = {x + 9, y + 12, x + 73, y + 76};
        rects[1] = {x + 49, y + 19, x + 113, y + 51};
        return 1;
    }
    // The top of the box's bottom edge: six lines at boxY 5 give 5 + 78 + 32 = 115, the height at
    // which DrawBox sets its lower tiles.
    const int b = boxY + 13 * lineCount + 32;
    rectCount = 6;
    rects[0] = {boxX + 70, b + 4, boxX + 70 + MORE_WIDTH, b + 16};
    rects[1] = {boxX + 388, b + 4, boxX + 420, b + 20};
    rects[2] = {boxX + 18, boxY + 18, boxX + 82, boxY + 82};
    rects[3] = {boxX + 70, boxY + 28, boxX + 70, boxY + 28};
    // This one has no extent and gives Draw the top-left corner of the picture: (434, 65) for six
    // lines.
    rects[4] = {boxX + 429, b - 50, boxX + 429, b - 50};
    rects[5] = {boxX, boxY, 2 * boxX + 420, boxY + b};
    return 1;
}

int LevelUpHint::Main() {
    // A pending hint replaces whatever the box shows, even an open page. It is laid out before the
    // mouse test below, so that this step already tests the new rectangles.
    if (pendingHint) {
        if (pendingHint == 1)
            LoadPage("Level_1_W", "Key29", "Guide25");
        else
            LoadPage("Level_1_D", "Key30", "Guide26");
        SetMenuLayout(1);
        state = 1;
        pendingHint = 0;
    }
    // A closed hint leaves before the click is taken, so guideInput2 keeps its value.
    if (state != 0 && state != 1) return 1;
    int h = -1;
    // The first match wins. The link (0) and the close button (1) lie inside the whole box (5), so
    // they must come before it.
    for (int i = 0; i < rectCount && h < 0; ++i)
        if (Inside(rects[i])) h = i;
    const bool click = guideInput2 != 0;
    guideInput2 = 0;

    if (state == 0) {
        // The clock is taken at the first step with the icon. Measured from 0, the difference
        // would normally pass the limit at once and the icon would flip without its first wait.
        if (!blinkStarted) {
            blinkStarted = 1;
            blinkTime = GameClock;
        }
        if (GameClock - blinkTime > BLINK_MS) {
            blink ^= 1;
            blinkTime = GameClock;
        }
        lit = -1;
        boxShown = h == 0 || h == 1 ? 1 : 0;
        if (click && (h == 0 || h == 1)) {
            boxShown = 1;
            state = 1;
            // The rectangles must change together with the state: the next step would otherwise
            // read the icon as the link and the label as the close button.
            SetMenuLayout(1);
        }
        return 1;
    }
    lit = h == 0 || h == 1 ? h : -1;
    boxShown = h == 0 || h == 1 || h == 5 ? 1 : 0;
    if (!click) return 1;
    if (h == 0) {
        state = -1;
        boxShown = 0;
        // The guide opens on the page of the character's present level, which need not be the page
        // of the hint, as with a first item. The hint is closed even if that level has no page.
        OpenGuideOnLevel();
    } else if (h == 1) {
        // Mend: the box flag goes down with the box. Nothing else clears it once the hint is
        // closed, and while it is up the game's help boxes refuse to open.
        state = -1;
        boxShown = 0;
    } else if (h == 5) {
        boxShown = 1;
    }
    return 1;
}

int LevelUpHint::Draw() {
    if (state == 0) {
        Icon(Images[blink ? IMG_ICON_ON : IMG_ICON_OFF], rects[0].left, rects[0].top, 64, 64);
        Icon(Images[IMG_LABEL], rects[1].left, rects[1].top, 64, 32);
        return 1;
    }
    if (state != 1) return 1;
    const int n = lineCount;
    DrawBox(boxX, boxY, cols, n);
    Icon(Images[IMG_ICON_ON], boxX + 18, boxY + 18, 64, 64);
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    if (level != 9 && level != 39 && page.picture)
        DrawClippedImage(rects[4].left, rects[4].top, page.picture, 0, 0, 64, 64, 1);
    // With more set, the last line gives way to the link. At boxY 5 the fifth line stands at y 93
    // and the link at 119; a sixth line would stand at 108, close above it.
    const int shown = more ? n - 1 : n;
    for (int i = 0; i < shown; ++i)
        Text(page.lines[i], boxX + 70, boxY + 28 + 15 * i, TEXT_COLOUR);
    // If the lit picture did not load, the plain one stays under the mouse. With neither, nothing
    // is drawn, but the rectangle still closes the box.
    IDirect3DTexture9* close = lit == 1 && closeButtonLit ? closeButtonLit : closeButton;
    if (close) DrawClippedImage(rects[1].left, rects[1].top, close, 0, 0, 32, 16, 1);
    if (more) Text(MORE_TEXT, rects[0].left, rects[0].top, lit == 0 ? TEXT_LIT : TEXT_COLOUR);
    return 1;
}

int LevelUpHint::DrawBox(int x, int y, int cols, int rows) {
    const int r = x + 16 * cols + 32;
    const int t = y + 32 + 13 * rows + y - 5;
    Tile(1, x, y, 32, 32);
    Tile(3, r, y, 32, 32);
    // Rows advance 13 pixels while their tiles are 16 high, so each covers the last 3 pixels of
    // the one before. The bottom edge is drawn after them and covers the overhang of the last row.
    for (int i = 0; i < rows; ++i) {
        const int rowY = y + 32 + 13 * i;
        Tile(4, x, rowY, 32, 16);
        Tile(6, r, rowY, 32, 16);
        for (int j = 0; j < cols; ++j)
            Tile(5, x + 32 + 16 * j, rowY, 16, 16);
    }
    Tile(7, x, t, 32, 32);
    Tile(9, r, t, 32, 32);
    for (int j = 0; j < cols; ++j) {
        Tile(2, x + 32 + 16 * j, y, 16, 32);
        Tile(8, x + 32 + 16 * j, t, 16, 32);
    }
    return 1;
}

int LevelUpHint::LoadImages() {
    static const char* const FILES[IMG_COUNT] = {
        "image\\Dovarada\\Help\\help_icon03.tga", "image\\Dovarada\\Help\\help_icon04.tga",
        "image\\Dovarada\\Help\\GH-Box01.tga",    "image\\Dovarada\\Help\\GH-Box02.tga",
        "image\\Dovarada\\Help\\GH-Box03.tga",    "image\\Dovarada\\Help\\GH-Box04.tga",
        "image\\Dovarada\\Help\\GH-Box05.tga",    "image\\Dovarada\\Help\\GH-Box06.tga",
        "image\\Dovarada\\Help\\GH-Box07.tga",    "image\\Dovarada\\Help\\GH-Box08.tga",
        "image\\Dovarada\\Help\\GH-Box09.tga",    "image\\Dovarada\\Help\\help_icon02t.tga",
    };
    for (int i = 0; i < IMG_COUNT; ++i)
        Images[i] = RegisterImage(FILES[i], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
    // Textures of an earlier call are released before the two pointers are overwritten, or their
    // references would be lost.
    Clear();
    closeButton = LoadImageTexture(CLOSE_BUTTON);
    closeButtonLit = LoadImageTexture(CLOSE_BUTTON_LIT);
    return 1;
}

// Releases the two close buttons only; the page's picture stays. The pointers are set to null, so
// a second call does nothing and Draw leaves the button out.
int LevelUpHint::Clear() {
    for (IDirect3DTexture9** t : {&closeButton, &closeButtonLit}) {
        if (*t) (*t)->Release();
        *t = nullptr;
    }
    return 1;
}

int LevelUpHint::OnFirstItem(uint32_t itemCode) {
    const uint32_t category = itemCode >> 24, kind = (itemCode >> 16) & 0xFF;
    // Item code 0x01050000 has category 1 and kind 5 and gives the weapon hint; 0x01090000 has
    // kind 9 and gives the other. A second item before the next step replaces the first one's
    // hint.
    pendingHint = category == 0x01 && kind >= 0x01 && kind <= 0x08 ? 1 : 2;
    return 1;
}
