// 2D drawing in screen pixels: textured quads, interface images by index, colour and gradient
// boxes, texture rectangles, text; and the interface layout offset for drawing and for the mouse.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct ID3DXFont;

// The screen-space vertex of the quad helpers (position, 1/w, diffuse, specular, u, v).
struct D2D_VERTEX {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
static_assert(sizeof(D2D_VERTEX) == 32);
constexpr DWORD D2D_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

extern int32_t DrawOffsetFlags;
extern int32_t DrawOffsetX;
extern int32_t DrawOffsetY;
extern uint8_t bQuadLinearFilter;
extern D3DCOLOR DefaultTextColor;

void DrawTexturedQuad(IDirect3DTexture9* texture, const D2D_VERTEX* vertices, bool alphaBlend);
void DrawColorBox(D3DCOLOR color, int x, int y, int w, int h);
int DrawIndexedImage(int image, int x, int y, int w, int h, DWORD color, int brightness);
// A texture drawn whole into the rectangle (w x h at x, y), blended by its alpha, with the
// draw offset applied as DrawIndexedImage applies it.
void DrawImageTexture(IDirect3DTexture9* texture, int x, int y, int w, int h);
int DrawIndexedImageF(int image, float x, float y, float w, float h, DWORD color, int brightness);
void DrawIndexedImagePart(int image, float x, float y, float w, float h, float texWidth, float texHeight,
                          float left, float top, float right, float bottom, int alpha);
void DrawIndexedImagePartInt(int image, int x, int y, int w, int h, float texWidth, float texHeight,
                             float left, float top, float right, float bottom, int alpha);
void DrawIndexedImagePartColor(int image, float x, float y, float w, float h, float texWidth, float texHeight,
                               float left, float top, float right, float bottom, D3DCOLOR color);
void DrawTextureRect(IDirect3DTexture9* texture, int left, int top, int right, int bottom, int srcLeft,
                     int srcTop, int srcRight, int srcBottom, bool alphaBlend);
void DrawGradientBox(int x, int y, int w, int h, D3DCOLOR top, D3DCOLOR bottom);
void DrawLineBox(int x, int y, int w, int h, D3DCOLOR color);
void ApplyDrawOffset(int* x, int* y);
// Moves a screen point into the 800 x 600 interface layout (mode not 0) or puts the saved point
// back (mode 0).
void MapMouseToInterface(int* x, int* y, int mode);
// The same move of a point without saving it (mode not 0): for a point of a step that does not run
// with the shared mouse point moved.
void MovePointIntoInterfaceLayout(int* x, int* y, int mode);
// What the mapping asks of the game above the engine, set where the game keeps it: 1 while an
// item rides on the mouse (items/inventory_window.cpp), 1 while the warp gate window is open
// (interface/warp_gate_window.cpp). Unset, neither is.
extern int (*MouseHoldsItem)();
extern int (*WarpGateWindowShown)();
int DrawFontText(ID3DXFont* font, int x, int y, const char* text, int length, DWORD color);
bool MeasureFontText(ID3DXFont* font, const char* text, SIZE* size);
int DrawDefaultFontText(int x, int y, const char* text, DWORD color, int fontSelector);
int MeasureDefaultFontText(const char* text, int length, SIZE* size);
void SetDefaultTextColor(DWORD color);

// The Direct3D texture of an interface image, or null.
IDirect3DTexture9* GetImageTexture(int image);
