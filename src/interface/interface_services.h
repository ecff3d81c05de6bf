// Services of the older in-game interface that the application shell and the other subsystems
// call: the master's entry points, the 2D drawing helpers the windows share, and the guide map,
// arena overlay and party window draws.
#pragma once

#include <cstdint>

#include "engine/font_image_text.h"
#include "engine/render_pipeline.h"

struct IDirect3DTexture9;

extern int ZezovuroDataLoaded;

// The interface master: every window's resources at game start, the per-step dispatch, the
// frame's draw in its fixed order (the mouse cursor last) and the shutdown.
int InitInterface();
int CloseInterface();
int MainInterface();
// The key pass and the timed player-state work of one step; the frame loop calls it alone while
// the guide map is open.
int RunInterfaceFrame();
int DrawInterface();

// ---- Drawing helpers ----

// The cursor drawn at the mouse: 0 none, 1 default, 2 sell, 3 buy, 4 repair, 6 attack, 7 and 8
// pick up, 9 talk; set by the play logic and the item windows.
extern int32_t MouseCursorKind;
constexpr int CURSOR_KINDS = 10;
// The registered image of each cursor kind (0 none).
extern int32_t CursorImages[CURSOR_KINDS];
int LoadCursorImages();
int DrawMouseCursor();
// Draws the source rectangle (srcLeft, srcTop)-(srcRight, srcBottom) of the image at (x, y),
// unscaled; flag 777 takes (x, y) as screen coordinates (no draw offset), and a non-zero flag
// blends. Returns 0.
int DrawClippedImage(int x, int y, IDirect3DTexture9* image, int srcLeft, int srcTop, int srcRight,
                     int srcBottom, int flag);
// left + (right - 6 x length(text) - left) / 2.
int CenterTextX(int left, int right, const char* text);
// The value with a comma before every group of three digits; writes no terminator; 1.
int FormatNumberWithCommas(int value, char* out);
// The 1-based position of the first c in text, 0 when absent.
int FindCharInString(const char* text, char c);
// Releases a texture reference and clears it: 1, or 0 when it was null.
int ReleaseObject(IDirect3DTexture9** object);

// One row of the character status window's field table.
struct sSTATUS_FIELD {
    int32_t left, top, right, bottom;
    char label[64];
};
constexpr int STATUS_FIELD_ROWS = 30;
extern sSTATUS_FIELD StatusFieldLayout[STATUS_FIELD_ROWS];

// The nine 16-pixel tooltip tiles: corners, edges and centre, row by row (registered images).
constexpr int TOOLTIP_TILE_COUNT = 9;
extern int32_t TooltipTiles[TOOLTIP_TILE_COUNT];
int LoadTooltipTiles();
// A box of columns x rows tooltip tiles at (x, y), after the draw offset.
int DrawTooltipBox(int x, int y, int columns, int rows, int alpha);
// The two images of the hit-count display.
extern int32_t HitCountImages[2];
int LoadHitCountImages();

// ---- The guide map, the arena overlay, the party window ----

int DrawGuideMap();
int InitGuideMap();
int MainGuideMap();
int DrawZezovuroAnims();
int MainZezovuroAnims();
int ReleaseZezovuroData();
// The party window's two draws of a frame (the panel, then what lies over the other windows).
int DrawPartyWindow();
int DrawPartyWindowTop();
int ClearPartyWindow();
// The party window's step and its animation object's step, once per logic step.
int StepPartyWindow();
// 1 while the new-quest notice (raised at level-up) is shown.
int IsQuestNoticeShown();
int DismissQuestNotice();
