/*
 * Loads widget pictures from disk into Direct3D textures and shares them by path. A load first
 * searches the cache; on a miss it reads the whole file, restores its header, makes the texture
 * and adds a record. Each successful load adds one count that the caller gives back through
 * ImageLoader::Release, and the last count frees the texture. The count is kept by hand, apart
 * from the shared pointers, because the cache itself holds a pointer to each record.
 */
#include "widgets/widget_device_objects.h"

#include "base/logger.h"
#include "base/missing_files.h"
#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/texture_list.h"
#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace UI {

std::vector<ImagePtr> ImageCache;

namespace {

// In characters, extension included: "a.bmp" has five and goes on to the lookup, ".bmp" has four
// and gives null without a log line.
constexpr int kShortestPath = 5;

// false when the file does not open (a file the folder lacks is noted) or cannot be read whole.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = win_fopen(path, "rb");
    if (!f) {
        NoteMissingFile("Image", path);
        return false;
    }
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        // ftell answers -1 on failure, so the size is checked before it becomes an unsigned
        // length. An empty file counts as read: zero bytes asked for, zero read.
        if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            out->resize(static_cast<size_t>(size));
            ok = std::fread(out->data(), 1, out->size(), f) == out->size();
        }
    }
    std::fclose(f);
    return ok;
}

// The scrambled-header forms of BMP and TGA are put right before decoding.
bool RestoreHeader(const char* path, std::vector<uint8_t>& data) {
    const std::string extension = GetFileExtension(path);
    const int length = static_cast<int>(data.size());
    if (extension == "bmp") return RestoreBmpHeader(data.data(), length) == 1;
    if (extension == "tga") return RestoreTgaHeader(data.data(), length) == 1;
    return true;
}

} // namespace

Image::~Image() {
    // ImageLoader::Release nulls the pointer after freeing the texture, so a record that outlives
    // its cache entry does not free it a second time here.
    if (texture) texture->Release();
}

ImagePtr ImageLoader::LoadPath(const char* path) {
    const size_t length = std::strlen(path);
    if (length < kShortestPath) return nullptr;
    if (length >= Image::kPathSize) {
        Logger::Instance()->Log(LOG_ERROR, "Widget image path too long (%zu characters)", length);
        return nullptr;
    }
    for (const ImagePtr& record : ImageCache) {
        // The match is exact: the same file under another spelling or letter case gets its own
        // record and texture.
        if (std::strcmp(record->path, path) == 0) {
            record->referenceCount++;
            return record;
        }
    }

    std::vector<uint8_t> data;
    if (!ReadFile(path, &data) || !RestoreHeader(path, data)) return nullptr;
    D3DXIMAGE_INFO info{};
    const UINT size = static_cast<UINT>(data.size());
    if (D3DXGetImageInfoFromFileInMemory(data.data(), size, &info) != D3D_OK) {
        Logger::Instance()->Log(LOG_ERROR, "Widget image cannot be read: %s", path);
        return nullptr;
    }
    // For a BMP, opaque black pixels become transparent; a key of 0 turns colour keying off, so
    // other formats keep their own alpha.
    const D3DCOLOR colourKey = info.ImageFileFormat == D3DXIFF_BMP ? 0xFF000000 : 0;
    IDirect3DTexture9* texture = nullptr;
    if (!lpD3DDevice ||
        D3DXCreateTextureFromFileInMemoryEx(lpD3DDevice, data.data(), size, info.Width, info.Height, 1, 0,
                                            info.Format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                            colourKey, nullptr, nullptr, &texture) != D3D_OK ||
        !texture) {
        // A file taken away while the game runs means its data folder is broken: stop here rather
        // than play on with pictures missing.
        if (!FileExists(path)) {
            const std::string text = FormatText("Could not find file %s\n", path);
            MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR);
            ExitProcess(0);
        }
        // The widget draws nothing there; the game goes on.
        Logger::Instance()->Log(LOG_ERROR, "Could not make a texture of %s", path);
        return nullptr;
    }

    // The record is made only once the texture exists, so a failed load leaves nothing in the
    // cache and the next call tries again.
    ImagePtr record = std::make_shared<Image>();
    record->index = static_cast<int32_t>(ImageCache.size());
    record->texture = texture;
    // The extra byte is the terminator; it fits because longer paths were turned away at the top.
    std::memcpy(record->path, path, length + 1);
    record->width = static_cast<int32_t>(info.Width);
    record->height = static_cast<int32_t>(info.Height);
    record->fileFormat = static_cast<int32_t>(info.ImageFileFormat);
    record->referenceCount = 1;
    ImageCache.push_back(record);
    return record;
}

std::pair<ImagePtr, ImagePtr> ImageLoader::LoadPair(const std::string& first, const std::string& second) {
    ImagePtr a = Load(first);
    return {a, Load(second)};
}

// With two loads the count is 2: the first release leaves 1 and the texture stays, the second
// frees it. Pass the caller's own pointer, not an element of ImageCache, since the erase would
// shift the elements under the reference.
void ImageLoader::Release(ImagePtr& image) {
    if (!image) return;
    // A record that left the cache already only counts down.
    if (image->referenceCount-- == 1) {
        auto it = std::find(ImageCache.begin(), ImageCache.end(), image);
        if (it != ImageCache.end()) {
            if (image->texture) {
                image->texture->Release();
                // Other holders may still point to this record; with a null texture their draws do
                // nothing.
                image->texture = nullptr;
            }
            ImageCache.erase(it);
        }
    }
    image.reset();
}

} // namespace UI
