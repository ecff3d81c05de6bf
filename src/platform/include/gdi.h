// The GDI stand-in: the device contexts, bitmaps and fonts the game uses outside Direct3D (the
// start-up splash, the loading lamp, a font made and deleted with a scene). A window's device
// context draws into the window's shown image (display/present.h). Bitmap "resources" are image files in
// the game folder, found by resource name. Thread-safe: the lamp thread blits while the main
// thread loads.
#pragma once

#include "win32_types.h"

#define SRCCOPY 0x00CC0020u
#define FR_PRIVATE 0x10
#define TRANSPARENT 1
#define OPAQUE 2
#define CLR_INVALID 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)

// Font creation values (the same as d3dx9.h's).
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define VIETNAMESE_CHARSET 163
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0
#define FF_SWISS 0x20

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// The window's context. Release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory context; a bitmap selected into it is the source (or target) of BitBlt.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap or font into a context; returns what was selected before (a memory context
// starts with none: the result is then a stand-in "default bitmap" handle). Null on error.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap or font; stock objects are accepted and kept. A bitmap still selected into
// a context stays alive until that context lets it go.
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
#define GetObject GetObjectA

// The game's bitmap resources, loaded from image files (BMP, TGA, PNG or JPEG by content):
//   "IDB_LOADING_JAPAN"  image\loading\splash.png   (500 x 300 start-up splash)
//   "IDB_LOADIMG"        image\loading\lamp.png     (74 x 40: two lamp frames of 74 x 20)
//   "IDB_LOADINGLAMP"    image\loading\lamp_glow.png
// Other names, numeric resource ids and missing or unreadable files give null (GetLastError:
// ERROR_FILE_NOT_FOUND for a missing file, ERROR_INVALID_DATA for one the image reader refused,
// plat::ImageLastError of d3dx9.h saying why).
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
#define LoadBitmap LoadBitmapA

// Only SRCCOPY: copies a block of the source context's bitmap into the destination (a window
// context: its shown image; a memory context: its bitmap), clipped to both.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

// A font description; nothing draws with it here.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define CreateFont CreateFontA

// Makes a font file (a game path) available to fonts made afterwards; returns the number of
// faces added (0 on failure).
int AddFontResourceExA(LPCSTR file, DWORD flags, PVOID reserved);
#define AddFontResourceEx AddFontResourceExA
