// The process-wide texture list: one entry per image file, shared by use count, loaded in batches;
// and the image-file helpers (header restore, image kinds, one-off image textures).
#pragma once

#include <cstdint>

#include "win32.h"

struct IDirect3DTexture9;

constexpr int TEXTURE_LIST_MAX = 5000;
constexpr int TEXTURE_NAME_MAX = 64;

struct smTEXTURE_ENTRY {
    char name[TEXTURE_NAME_MAX];
    char alphaName[TEXTURE_NAME_MAX];
    IDirect3DTexture9* texture;
    int32_t width, height;
    int32_t useCount;
    int32_t hasAlpha;
    int32_t keepFullSize;
};

class smTEXTURE {
  public:
    smTEXTURE();
    int Init();
    int ReleaseAll();
    smTEXTURE_ENTRY* Add(const char* name, const char* alphaName);
    int Find(uint32_t hash, const char* name);
    int Release(smTEXTURE_ENTRY* entry);
    int LoadPending();
    int Reload();

    // The 32-bit slot a record stores for an entry (index + 1, 0 for none), and back.
    uint32_t SlotOf(const smTEXTURE_ENTRY* entry) const;
    smTEXTURE_ENTRY* EntryAt(uint32_t slot);

    uint32_t nameHash[TEXTURE_LIST_MAX];
    smTEXTURE_ENTRY entries[TEXTURE_LIST_MAX];
    CRITICAL_SECTION lock;
    bool lockCreated = false;
};

extern smTEXTURE TextureList;
extern int TextureQualityShift;
extern int TextureFrame;
extern int TextureFrameTotal;
extern int LastImageWidth;
extern int LastImageHeight;
// Set when game start switches texture loading on; loads happen either way.
extern int TextureLoadingOn;
// Keeps the window's messages flowing while a long load runs (after every 8 textures): the
// loading pump of the world above the engine, which sets this (world/loading_lamp.cpp). Unset,
// a load pumps nothing.
extern int (*TextureLoadPump)();

int InitTextureList();
int CloseTextureList();
int LoadPendingTextures();
int ReloadTextures();
// Makes the entry's texture through the loader the client's device sets (texture_load.cpp); 1, and
// nothing made, where none is set (the server). The loader gives 0 for a file it refused.
int LoadTextureEntry(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale);
extern int (*TextureEntryLoader)(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale);
// The client's: an interface image made into a texture of the device (texture_load.cpp).
IDirect3DTexture9* LoadImageTexture(const char* fileName);
int SetTextureQuality(int quality);
void SetTextureLoadingOn(int on);
int NextTextureFrame();
int GetImageKind(const char* fileName);
int RestoreBmpHeader(uint8_t* buffer, int length);
int RestoreTgaHeader(uint8_t* buffer, int length);
void LockTextureList();
void UnlockTextureList();

// The per-position offsets of the scrambled image headers (positions 2 to 17), shared with the
// tools that scramble the assets.
extern const uint8_t ImageHeaderOffsets[18];
// The reverse of the restores, for the asset tools.
int ScrambleBmpHeader(uint8_t* buffer, int length);
int ScrambleTgaHeader(uint8_t* buffer, int length);
