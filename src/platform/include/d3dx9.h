// The D3DX stand-in over the software Direct3D device: images from memory into textures, surface
// saving, fonts, sprites, lines, the matrix stack and the game's effects. Only what the game calls is
// declared; values are the documented ones.
#pragma once

#include "d3d9.h"
#include "d3dx9_math.h"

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

// --- Sprites ---
#define D3DXSPRITE_DONOTSAVESTATE 0x1
#define D3DXSPRITE_ALPHABLEND 0x10

// Textured quads in screen pixels, queued by Draw and drawn at Flush or End, so states (and an
// effect pass) set after Begin apply to them. Begin saves the device states it changes and End
// puts them back. While begun: no culling, lighting or fog; stage 0 = texture x diffuse (colour
// and alpha), stage 1 off; clamped addressing, linear filtering; with D3DXSPRITE_ALPHABLEND
// SRCALPHA/INVSRCALPHA blending and alpha test "> 0", else neither. Depth states are left alone.
struct ID3DXSprite : IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    // Applies to the Draw calls that follow.
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    // srcRect null: the whole texture. The quad spans the source rectangle's size with its
    // corner at position - center (both optional, zero), then goes through the transform; texel
    // (i, j) of the rectangle lands on pixel (i, j) under an identity transform. color modulates
    // the texel.
    virtual HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* srcRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite);

// --- Lines ---
// Screen-space polylines drawn as quads: width spans +-w/2 across each segment, ends are square
// and stop at the end points, so a vertical segment (x + w/2, y)-(x + w/2, y + h) of width w fills
// exactly the w x h box at (x, y). Antialiasing and GL-style lines are accepted and ignored.
struct ID3DXLine : IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT Begin() = 0;
    // Outside Begin/End it begins and ends by itself.
    virtual HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR color) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT SetWidth(float width) = 0;
    virtual float GetWidth() = 0;
    virtual HRESULT SetAntialias(BOOL antialias) = 0;
    virtual BOOL GetAntialias() = 0;
    virtual HRESULT SetGLLines(BOOL glLines) = 0;
    virtual BOOL GetGLLines() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXLine* LPD3DXLINE;

HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 device, LPD3DXLINE* line);

// --- Matrix stack ---
// Starts with one identity matrix; the last one cannot be popped.
struct ID3DXMatrixStack : IUnknown {
    virtual HRESULT Pop() = 0;
    virtual HRESULT Push() = 0; // duplicates the top
    virtual HRESULT LoadIdentity() = 0;
    virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
    virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;      // top = top x m
    virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0; // top = m x top
    virtual HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) = 0;
    virtual HRESULT Scale(float x, float y, float z) = 0;     // top = top x S
    virtual HRESULT Translate(float x, float y, float z) = 0; // top = top x T
    virtual HRESULT TranslateLocal(float x, float y, float z) = 0;
    virtual D3DXMATRIX* GetTop() = 0;
};
typedef ID3DXMatrixStack* LPD3DXMATRIXSTACK;

HRESULT D3DXCreateMatrixStack(DWORD flags, LPD3DXMATRIXSTACK* stack);

// --- Buffers ---
struct ID3DXBuffer : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer);

// --- Effects ---
// No shader code runs: each of the game's effect files is a built-in routine chosen by the
// file's name (the file must exist; its text is not read) and the technique. Every technique has
// one pass. A pass begun with BeginPass stays bound, shading every draw the device makes, until
// the next BeginPass or End; parameters set during a pass reach it at CommitChanges.
typedef LPCSTR D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;
struct D3DXMACRO;
struct ID3DXInclude;
struct ID3DXEffectPool;
typedef ID3DXInclude* LPD3DXINCLUDE;
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

#define D3DXFX_DONOTSAVESTATE 0x1
#define D3DXFX_DONOTSAVESHADERSTATE 0x2
#define D3DXFX_DONOTSAVESAMPLERSTATE 0x4

// Handles are names: a parameter or technique name passed as a D3DXHANDLE works, and the handles
// the effect returns are its own copies of the names.
struct ID3DXEffect : IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, float* value) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* values, UINT count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* values, UINT count) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, LPDIRECT3DBASETEXTURE9 texture) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXEffect* LPD3DXEFFECT;

// The built-in effects, by file name (any folder, any letter case):
//   postprocess.fx  techniques "Dead" (default), "Poison", "ControlColor"; floats "Time" and
//                   "DeadIntensity" (0..1: how far "Dead" turns the picture grey), float4 "Color"
//                   (the "ControlColor" multiplier, white by default)
//   minimap.fx      one technique, "Minimap": the image as drawn
//   infobox.fx      technique "Mask": texture x sprite colour, as drawn
// A missing file, or a file or technique not among these, fails like a compile error:
// D3DXERR_INVALIDDATA (E_FAIL for a missing file) with the message in *errors.
HRESULT D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, const D3DXMACRO* defines,
                                  LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool,
                                  LPD3DXEFFECT* effect, LPD3DXBUFFER* errors);
#define D3DXCreateEffectFromFile D3DXCreateEffectFromFileA

namespace plat {
// Why the calling thread's last image read (D3DXGetImageInfoFromFileInMemory,
// D3DXCreateTextureFromFileInMemoryEx) refused its file, in a few words; empty after a success.
const char* ImageLastError();
} // namespace plat
