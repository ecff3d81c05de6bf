// The texture list: entries found by name, counted by use, created on a later batched pass.
#include "engine/texture_list.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

smTEXTURE TextureList;
int TextureQualityShift = 0;
int TextureFrame = 0;
int TextureFrameTotal = 0;
int LastImageWidth = 0;
int LastImageHeight = 0;
int TextureLoadingOn = 0;
int (*TextureLoadPump)() = nullptr;

// Any values work as long as the restore and the asset tools agree.
const uint8_t ImageHeaderOffsets[18] = {0,    0,    0x4B, 0x17, 0xA2, 0x33, 0x6E, 0x91, 0x0D,
                                        0xC8, 0x5F, 0x26, 0xB4, 0x79, 0xE3, 0x02, 0x8A, 0x41};

namespace {

constexpr int kBmpHeader = 14;
constexpr int kTgaHeader = 18;
constexpr D3DCOLOR kListColorKey = 0xFFF0FFFF;
constexpr D3DCOLOR kImageColorKey = 0xFF000000;
// No image the game uses comes near this; a larger file is refused before it is read.
constexpr long kMaxImageFile = 64L << 20;

// Reads a whole file: false when it cannot be opened; an empty buffer for an empty or oversized
// file.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    out->clear();
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0 && size <= kMaxImageFile && std::fseek(f, 0, SEEK_SET) == 0) {
            out->resize(static_cast<size_t>(size));
            if (std::fread(out->data(), 1, out->size(), f) != out->size()) out->clear();
        } else if (size > kMaxImageFile) {
            Logger::Instance()->Log(LOG_ERROR, "Image file too large (%ld bytes): %s", size, path);
        }
    }
    std::fclose(f);
    return true;
}

// Restores the header by the name's kind; false when the buffer is too short for it.
bool RestoreByKind(int kind, std::vector<uint8_t>& data) {
    int length = static_cast<int>(data.size());
    if (kind == 0) return RestoreBmpHeader(data.data(), length) == 1;
    if (kind == 2) return RestoreTgaHeader(data.data(), length) == 1;
    return true;
}

void ReleaseTexture(smTEXTURE_ENTRY& e) {
    if (e.texture) {
        e.texture->Release();
        e.texture = nullptr;
    }
}

} // namespace

smTEXTURE::smTEXTURE() {
    Init();
}

int smTEXTURE::Init() {
    std::memset(nameHash, 0, sizeof(nameHash));
    std::memset(entries, 0, sizeof(entries));
    if (!lockCreated) {
        InitializeCriticalSection(&lock);
        lockCreated = true;
    }
    return 1;
}

int smTEXTURE::ReleaseAll() {
    for (smTEXTURE_ENTRY& e : entries) {
        if (e.useCount > 0) {
            ReleaseTexture(e);
            e.useCount = 0;
        }
    }
    if (lockCreated) {
        DeleteCriticalSection(&lock);
        lockCreated = false;
    }
    return 1;
}

int smTEXTURE::Find(uint32_t hash, const char* name) {
    for (int i = 0; i < TEXTURE_LIST_MAX; ++i) {
        if (nameHash[i] == hash && entries[i].useCount != 0 && strcasecmp(entries[i].name, name) == 0)
            return i;
    }
    return -1;
}

smTEXTURE_ENTRY* smTEXTURE::Add(const char* name, const char* alphaName) {
    if (!name) return nullptr;
    uint32_t hash = GetNameHash(name);
    int found = Find(hash, name);
    if (found >= 0) {
        entries[found].useCount++;
        return &entries[found];
    }
    int slot = -1;
    for (int i = 0; i < TEXTURE_LIST_MAX; ++i) {
        if (entries[i].useCount == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return nullptr;

    smTEXTURE_ENTRY& e = entries[slot];
    ReleaseTexture(e);
    size_t length = std::strlen(name);
    if (length >= TEXTURE_NAME_MAX) {
        Logger::Instance()->Log(
            LOG_ERROR, "[smTEXTURE::Add] - [Buffer Overflow][Capacity: %d] - [required: %d] Buffer: (%s)",
            TEXTURE_NAME_MAX, static_cast<int>(length), name);
        return nullptr;
    }
    // An alpha name that does not fit is dropped with a line: loading never reads it.
    const char* alpha = alphaName ? alphaName : "";
    if (std::strlen(alpha) >= TEXTURE_NAME_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "[smTEXTURE::Add] alpha name too long, dropped: (%s)", alpha);
        alpha = "";
    }
    std::memcpy(e.name, name, length + 1);
    std::strcpy(e.alphaName, alpha);
    e.keepFullSize = 0;
    e.useCount = 1;
    nameHash[slot] = hash;
    return &e;
}

int smTEXTURE::Release(smTEXTURE_ENTRY* entry) {
    if (!entry || entry->useCount <= 0) return 0;
    if (--entry->useCount == 0) ReleaseTexture(*entry);
    return entry->useCount;
}

int smTEXTURE::LoadPending() {
    int loads = 0;
    for (smTEXTURE_ENTRY& e : entries) {
        if (e.useCount == 0 || e.texture) continue;
        LockTextureList();
        LoadTextureEntry(&e, 0, e.keepFullSize != 1);
        UnlockTextureList();
        if (++loads % 8 == 0 && TextureLoadPump) TextureLoadPump();
    }
    return 1;
}

int smTEXTURE::Reload() {
    for (smTEXTURE_ENTRY& e : entries)
        if (e.useCount > 0) ReleaseTexture(e);
    return LoadPending();
}

uint32_t smTEXTURE::SlotOf(const smTEXTURE_ENTRY* entry) const {
    if (!entry || entry < entries || entry >= entries + TEXTURE_LIST_MAX) return 0;
    return static_cast<uint32_t>(entry - entries) + 1;
}

smTEXTURE_ENTRY* smTEXTURE::EntryAt(uint32_t slot) {
    if (slot == 0 || slot > TEXTURE_LIST_MAX) return nullptr;
    return &entries[slot - 1];
}

int InitTextureList() {
    return TextureList.Init();
}

int CloseTextureList() {
    return TextureList.ReleaseAll();
}

int ReloadTextures() {
    return TextureList.Reload();
}

int LoadPendingTextures() {
    TextureList.LoadPending();
    // The material set's post-load hook has nothing to do.
    return 1;
}

void LockTextureList() {
    if (TextureList.lockCreated) EnterCriticalSection(&TextureList.lock);
}

void UnlockTextureList() {
    if (TextureList.lockCreated) LeaveCriticalSection(&TextureList.lock);
}

int GetImageKind(const char* fileName) {
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot) return -1;
    char ext[4] = {};
    std::strncpy(ext, dot + 1, 3);
    if (!strcasecmp(ext, "bmp")) return 0;
    if (!strcasecmp(ext, "jpg") || !strcasecmp(ext, "stg")) return 1;
    if (!strcasecmp(ext, "tga") || !strcasecmp(ext, "png") || !strcasecmp(ext, "sta")) return 2;
    return -1;
}

int RestoreBmpHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kBmpHeader) return 0;
    if (buffer[0] != 'B' || buffer[1] != 'M') {
        buffer[0] = 'B';
        buffer[1] = 'M';
        for (int i = 2; i < kBmpHeader; ++i)
            buffer[i] = static_cast<uint8_t>(buffer[i] - ImageHeaderOffsets[i]);
    }
    std::memset(buffer + 2, 0, 4); // the file-size field is not trusted
    return 1;
}

int RestoreTgaHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kTgaHeader) return 0;
    if (buffer[0] == 'G' && buffer[1] == '8') {
        buffer[0] = 0;
        buffer[1] = 0;
        for (int i = 2; i < kTgaHeader; ++i)
            buffer[i] = static_cast<uint8_t>(buffer[i] - ImageHeaderOffsets[i]);
    }
    return 1;
}

int ScrambleBmpHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kBmpHeader || buffer[0] != 'B' || buffer[1] != 'M') return 0;
    buffer[0] = 'S';
    buffer[1] = 'V';
    for (int i = 2; i < kBmpHeader; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] + ImageHeaderOffsets[i]);
    return 1;
}

int ScrambleTgaHeader(uint8_t* buffer, int length) {
    // Only a TGA whose first two bytes are 0 (no image id, no colour map) can be scrambled.
    if (!buffer || length < kTgaHeader || buffer[0] != 0 || buffer[1] != 0) return 0;
    buffer[0] = 'G';
    buffer[1] = '8';
    for (int i = 2; i < kTgaHeader; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] + ImageHeaderOffsets[i]);
    return 1;
}

void LogImageRefused(const char* fileName, const char* reason) {
    if (!reason || !*reason) reason = plat::ImageLastError();
    if (!reason || !*reason) reason = "the device refused the texture";
    Logger::Instance()->Log(LOG_ERROR, "Image refused: %s (%s)", fileName ? fileName : "", reason);
}

int LoadTextureEntry(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale) {
    std::vector<uint8_t> data;
    if (!entry || !ReadWholeFile(entry->name, &data)) return 1;
    if (data.empty()) {
        LogImageRefused(entry->name, "empty file");
        return 0;
    }

    int kind = GetImageKind(entry->name);
    if (kind == 2) entry->hasAlpha = 1;
    if (kind == 0 || kind == 1) entry->hasAlpha = 0;
    if (!RestoreByKind(kind, data)) {
        LogImageRefused(entry->name, "shorter than its header");
        return 1;
    }

    D3DXIMAGE_INFO info{};
    UINT width = D3DX_DEFAULT_NONPOW2, height = D3DX_DEFAULT_NONPOW2;
    bool haveInfo = false;
    if (allowScale && TextureQualityShift != 0) {
        if (D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info) != D3D_OK) {
            Logger::Instance()->Log(LOG_ERROR, "D3DXGetImageInfoFromFile Failed() [File: %s]", entry->name);
            return 0;
        }
        haveInfo = true;
        width = info.Width >> TextureQualityShift;
        height = info.Height >> TextureQualityShift;
        if (width == 0) width = 1;
        if (height == 0) height = 1;
    }

    D3DXIMAGE_INFO fileInfo{};
    IDirect3DTexture9* texture = nullptr;
    if (lpD3DDevice && D3DXCreateTextureFromFileInMemoryEx(
                           lpD3DDevice, data.data(), static_cast<UINT>(data.size()), width, height,
                           static_cast<UINT>(mipLevels), 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                           D3DX_DEFAULT, kListColorKey, &fileInfo, nullptr, &texture) == D3D_OK) {
        entry->texture = texture;
        haveInfo = true;
        info = fileInfo;
    } else if (lpD3DDevice) {
        LogImageRefused(entry->name);
    }
    if (haveInfo) {
        entry->width = static_cast<int32_t>(info.Width);
        entry->height = static_cast<int32_t>(info.Height);
    }
    return 1;
}

IDirect3DTexture9* LoadImageTexture(const char* fileName) {
    std::vector<uint8_t> data;
    if (!fileName || !ReadWholeFile(fileName, &data)) return nullptr;
    if (data.empty()) {
        LogImageRefused(fileName, "empty file");
        return nullptr;
    }
    if (!RestoreByKind(GetImageKind(fileName), data)) {
        LogImageRefused(fileName, "shorter than its header");
        return nullptr;
    }
    D3DXIMAGE_INFO info{};
    if (D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info) != D3D_OK) {
        LogImageRefused(fileName);
        return nullptr;
    }
    if (!lpD3DDevice) return nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(lpD3DDevice, data.data(), static_cast<UINT>(data.size()),
                                            info.Width, info.Height, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, kImageColorKey, nullptr, nullptr,
                                            &texture) != D3D_OK) {
        LogImageRefused(fileName);
        return nullptr;
    }
    LastImageWidth = static_cast<int>(info.Width);
    LastImageHeight = static_cast<int>(info.Height);
    return texture;
}

int SetTextureQuality(int quality) {
    TextureQualityShift = (quality >= 0 && quality <= 2) ? quality : 3;
    return 1;
}

void SetTextureLoadingOn(int on) {
    TextureLoadingOn = on;
}

int NextTextureFrame() {
    TextureFrame++;
    return TextureFrameTotal++;
}
