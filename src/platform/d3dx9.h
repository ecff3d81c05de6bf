// The D3DX stand-in over the software Direct3D device: images from memory into textures, surface
// saving, and fonts. Only what the game calls is declared; values are the documented ones.
#pragma once

#include "d3d9.h"

// --- Results ---
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

// --- Size, level and filter arguments ---
#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)
#define D3DX_FILTER_NONE 1
#define D3DX_FILTER_POINT 2
#define D3DX_FILTER_LINEAR 3
#define D3DX_FILTER_TRIANGLE 4
#define D3DX_FILTER_BOX 5

// --- Image files ---
enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format; // what the file holds: R8G8B8 for 24-bit files, A8R8G8B8 / X8R8G8B8 for 32-bit
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};
static_assert(sizeof(D3DXIMAGE_INFO) == 28);

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// BMP (any header; a zeroed size field is fine), TGA, PNG and JPEG. D3DXERR_INVALIDDATA for
// anything else, truncated or malformed.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info);

// Width/Height 0, D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE take the file's size, never
// rounded to a power of two; other sizes are box-filtered to. MipLevels 0 or D3DX_DEFAULT give a
// full chain, D3DX_FROM_FILE one level. Format D3DFMT_UNKNOWN / D3DFMT_FROM_FILE (or a format the
// device cannot hold) picks A8R8G8B8 when the file has alpha or a colour key is given, else
// X8R8G8B8; a format without alpha is widened to its alpha twin when a colour key is given. The
// colour key (0 = none) is compared with the decoded ARGB, alpha included, before scaling: a match
// becomes 0x00000000. Filters are always box filters.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE9* texture);
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                          LPDIRECT3DTEXTURE9* texture);

// PNG or JPEG of a surface (or of rect of it) at a Windows path; the file is replaced. Surfaces
// with alpha give an RGBA PNG.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format, LPDIRECT3DSURFACE9 surface,
                               const PALETTEENTRY* palette, const RECT* rect);
#define D3DXSaveSurfaceToFile D3DXSaveSurfaceToFileA

// --- Fonts ---
// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

// Font creation values (the GDI ones).
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define VIETNAMESE_CHARSET 163
#define OUT_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

struct D3DXFONT_DESCA {
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    CHAR FaceName[32];
};

struct ID3DXSprite;
typedef ID3DXSprite* LPD3DXSPRITE;

// Text drawn as textured quads through the device, so the scissor rectangle and the render
// target apply as to any draw; the device states it sets are restored after each DrawTextA.
// Metrics as GDI's: a positive height is the cell height, width 0 keeps the face's proportions,
// weight 700 is bold. Charset and quality are accepted and ignored; the text
// is UTF-8, one sequence per character.
struct ID3DXFont : IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT GetDescA(D3DXFONT_DESCA* desc) = 0;
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadTextA(LPCSTR text, INT count) = 0;
    // count -1: up to the NUL. The sprite must be null (text is drawn on its own). Returns the
    // text height (with DT_VCENTER/DT_BOTTOM the offset from rect's top to the text's bottom),
    // 0 when nothing could be laid out. DT_CALCRECT sets rect's right and bottom and draws nothing.
    virtual INT DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT count, LPRECT rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCSTR faceName, LPD3DXFONT* font);
#define D3DXCreateFont D3DXCreateFontA
