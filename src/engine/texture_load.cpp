// The images of the texture list and the interface's images made into textures of the device, from
// the game's image files (their scrambled headers restored).
#include "engine/texture_list.h"

#include "base/logger.h"
#include "base/missing_files.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "win32.h"

#include <cstdio>
#include <vector>

namespace {

constexpr D3DCOLOR kListColorKey = 0xFFF0FFFF;
constexpr D3DCOLOR kImageColorKey = 0xFF000000;
// Mend: the whole file is read into memory, so a file of any size would be allocated blindly. No
// image the game uses comes near this; a larger file is refused before it is read.
constexpr long kMaxImageFile = 64L << 20;

// Reads a whole file: false when it cannot be opened (a file the folder lacks is noted); an empty
// buffer for an empty or oversized file.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = win_fopen(path, "rb");
    if (!f) {
        NoteMissingFile("Image", path);
        return false;
    }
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

int LoadEntryImage(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale) {
    std::vector<uint8_t> data;
    if (!entry || !ReadWholeFile(entry->name, &data)) return 1;
    if (data.empty()) return 0;

    int kind = GetImageKind(entry->name);
    if (kind == 2) entry->hasAlpha = 1;
    if (kind == 0 || kind == 1) entry->hasAlpha = 0;
    if (!RestoreByKind(kind, data)) return 1;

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
    }
    if (haveInfo) {
        entry->width = static_cast<int32_t>(info.Width);
        entry->height = static_cast<int32_t>(info.Height);
    }
    return 1;
}

// The texture list's entries are made here wherever this program has the device.
struct TextureLoaderRegistrar {
    TextureLoaderRegistrar() { TextureEntryLoader = LoadEntryImage; }
} TheTextureLoaderRegistrar;

} // namespace

IDirect3DTexture9* LoadImageTexture(const char* fileName) {
    std::vector<uint8_t> data;
    if (!fileName || !ReadWholeFile(fileName, &data)) return nullptr;
    if (data.empty() || !RestoreByKind(GetImageKind(fileName), data)) return nullptr;
    D3DXIMAGE_INFO info{};
    if (D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info) != D3D_OK)
        return nullptr;
    if (!lpD3DDevice) return nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(lpD3DDevice, data.data(), static_cast<UINT>(data.size()),
                                            info.Width, info.Height, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, kImageColorKey, nullptr, nullptr,
                                            &texture) != D3D_OK)
        return nullptr;
    LastImageWidth = static_cast<int>(info.Width);
    LastImageHeight = static_cast<int>(info.Height);
    return texture;
}
