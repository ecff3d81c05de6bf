// The 2D primitives the older interface's windows share: the clipped image blit, the mouse
// cursor, text centring, thousands separators, the status window's field table and the small
// shared image sets (tooltip tiles, hit-count images).
#include "interface/interface_services.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"

#include <cstdio>
#include <cstring>

int32_t MouseCursorKind = 1;
int32_t CursorImages[CURSOR_KINDS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t TooltipTiles[TOOLTIP_TILE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t HitCountImages[2] = {-1, -1};

sSTATUS_FIELD StatusFieldLayout[STATUS_FIELD_ROWS] = {
    {75, 444, 160, 0, "Name"},           {75, 465, 160, 0, "Level"},      {75, 505, 128, 0, "Exp"},
    {75, 545, 160, 0, "Next_Exp"},       {75, 565, 160, 0, "Life"},       {391, 431, 482, 0, "Mana"},
    {391, 456, 482, 0, "Stamina"},       {391, 481, 482, 0, "Strength"},  {585, 435, 632, 0, "Spirit"},
    {585, 456, 632, 0, "Talent"},        {585, 475, 632, 0, "Dexterity"}, {585, 495, 632, 0, "Health"},
    {585, 515, 632, 0, "Bionic"},        {220, 459, 248, 0, "Poison"},    {289, 458, 315, 0, "Fire"},
    {220, 496, 248, 0, "Lighting"},      {289, 496, 315, 0, "Ice"},       {220, 533, 248, 0, "Attack_Rating"},
    {710, 456, 769, 0, "Attack_Damage"}, {710, 475, 769, 0, "Defence"},   {710, 496, 769, 0, "Speed"},
    {710, 516, 769, 0, "Absorption"},    {710, 535, 769, 0, "Point"},     {585, 534, 632, 0, ""},
};

namespace {

const char* const CursorFiles[CURSOR_KINDS] = {
    nullptr,
    "Image\\DovArada\\Cursor\\DefaultCursor.tga",
    "Image\\DovArada\\Cursor\\SellCursor.tga",
    "Image\\DovArada\\Cursor\\BuyCursor.tga",
    "Image\\DovArada\\Cursor\\RepairCursor.tga",
    nullptr,
    "Image\\DovArada\\Cursor\\Attack_Cursor.tga",
    "Image\\DovArada\\Cursor\\GetItem_Cursor1.tga",
    "Image\\DovArada\\Cursor\\GetItem_Cursor2.tga",
    "Image\\DovArada\\Cursor\\Talk_Cursor.tga",
};

constexpr int CURSOR_SIZE = 32;
constexpr int NO_DRAW_OFFSET = 777;
constexpr int TILE = 16;

int Register(const char* file) {
    return RegisterImage(file, nullptr, 0, 0, 0, 1);
}

} // namespace

int LoadCursorImages() {
    for (int kind = 0; kind < CURSOR_KINDS; ++kind)
        CursorImages[kind] = CursorFiles[kind] ? Register(CursorFiles[kind]) : -1;
    LoadPendingTextures();
    return 1;
}

int DrawMouseCursor() {
    const int kind = MouseCursorKind;
    if (kind < 0 || kind >= CURSOR_KINDS || !CursorFiles[kind]) return 0;
    // While the guide map is open the mouse position is the map's; the pointer stays where the
    // real mouse is.
    const int x = GuideMapState ? RawMouseX : MousePosX;
    const int y = GuideMapState ? RawMouseY : MousePosY;
    return DrawIndexedImage(CursorImages[kind], x, y, CURSOR_SIZE, CURSOR_SIZE, 255, 0);
}

int DrawClippedImage(int x, int y, IDirect3DTexture9* image, int srcLeft, int srcTop, int srcRight,
                     int srcBottom, int flag) {
    if (!image) return 0;
    if (flag != NO_DRAW_OFFSET) ApplyDrawOffset(&x, &y);
    if (x > WinSizeX || y > WinSizeY) return 0;
    if (srcRight + srcLeft <= 0 || srcTop + srcBottom <= 0) return 0;
    DrawTextureRect(image, x, y, x + srcRight - srcLeft, y + srcBottom - srcTop, srcLeft, srcTop, srcRight,
                    srcBottom, flag != 0);
    return 0;
}

int CenterTextX(int left, int right, const char* text) {
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    return left + (right - 6 * length - left) / 2;
}

int FormatNumberWithCommas(int value, char* out) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    int o = 0;
    for (int i = 0; i < length; ++i) {
        out[o++] = digits[i];
        // Mend: a minus sign is not a digit; a separator right after it wrote "-,100" for -100.
        const int after = length - 1 - i;
        if (after > 0 && after % 3 == 0 && digits[i] != '-') out[o++] = ',';
    }
    // Mend: the text is ended here. Several windows reuse one text buffer for their figures, or
    // never clear it, and a shorter figure kept the tail of the longer one before it.
    out[o] = 0;
    return 1;
}

int FindCharInString(const char* text, char c) {
    if (!text) return 0;
    for (int i = 0; text[i]; ++i)
        if (text[i] == c) return i + 1;
    return 0;
}

int ReleaseObject(IDirect3DTexture9** object) {
    if (!object || !*object) return 0;
    (*object)->Release();
    *object = nullptr;
    return 1;
}

int LoadTooltipTiles() {
    char file[64];
    for (int i = 0; i < TOOLTIP_TILE_COUNT; ++i) {
        std::snprintf(file, sizeof file, "Image\\DovArada\\Inter\\ToolTip\\Tip%d.tga", i + 1);
        TooltipTiles[i] = Register(file);
    }
    return 1;
}

int DrawTooltipBox(int x, int y, int columns, int rows, int alpha) {
    for (int r = 0; r < rows; ++r) {
        const int band = r == 0 ? 0 : (r == rows - 1 ? 2 : 1);
        for (int c = 0; c < columns; ++c) {
            const int column = c == 0 ? 0 : (c == columns - 1 ? 2 : 1);
            DrawIndexedImage(TooltipTiles[band * 3 + column], x + c * TILE, y + r * TILE, TILE, TILE,
                             static_cast<DWORD>(alpha), 0);
        }
    }
    return 1;
}

int LoadHitCountImages() {
    HitCountImages[0] = Register("Effect\\Etc\\HitBackBoard.tga");
    HitCountImages[1] = Register("Effect\\Etc\\HitCount.tga");
    return 1;
}
