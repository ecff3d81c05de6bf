// The widget layer's holders of device objects: the hub's font list, the image cache and the image
// renderer with its one sprite and optional effect.
#pragma once

#include "d3d9.h"
#include "widgets/format_literal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DXFont;
namespace DX {
class Effect;
}

// The hub's font list; null before the hub exists.
DXFont* GetGameCoreFont();

namespace UI {

// One decoded image file, shared by every widget that names the same path. Holders keep it by
// shared pointer, so a record given back too often is never freed under another holder: its
// texture is gone and it draws nothing.
class Image {
  public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    static constexpr int kPathSize = 256;

    int32_t index = 0; // records in the cache when it was added (not renumbered)
    IDirect3DTexture9* texture = nullptr;
    char path[kPathSize] = {};
    int32_t width = 0, height = 0;
    int32_t fileFormat = 0; // D3DXIMAGE_FILEFORMAT: 0 = BMP
    int32_t referenceCount = 0;
};

using ImagePtr = std::shared_ptr<Image>;

// Every loaded image, in load order; a record leaves when its count reaches 0.
extern std::vector<ImagePtr> ImageCache;

class ImageLoader {
  public:
    virtual ~ImageLoader() = default;

    // The image at a path built from a format the compiler can see; none when the path is 4
    // characters or fewer, 256 or more, or the file cannot be read or decoded. A file that is
    // gone by the time its texture fails ends the game with a message box.
    template <class... Args>
    static ImagePtr Load(FormatLiteral<std::type_identity_t<Args>...> format, Args... args) {
        char path[kFormatSize];
        FormatInto<Args...>(path, sizeof path, format, args...);
        return LoadPath(path);
    }
    // The same for a path taken as it stands: the form for names that come from data.
    static ImagePtr Load(const std::string& path) { return LoadPath(path.c_str()); }
    static std::pair<ImagePtr, ImagePtr> LoadPair(const std::string& first, const std::string& second);
    // Gives one holder's share back; the last share releases the texture and leaves the cache. A
    // record no longer in the cache only counts down. The holder's pointer is cleared.
    static void Release(ImagePtr& image);

    static constexpr int kFormatSize = 1024;

  private:
    static ImagePtr LoadPath(const char* path);
};

class ImageRender {
  public:
    virtual ~ImageRender() = default;

    // Part of a cached image: the source is (cut x, cut y) .. (cut x + w, cut y + h) of the image,
    // not stretched; scaled about the top-left corner and turned (degrees) about the scaled
    // centre, then moved to (x, y).
    static void DrawImage(const ImagePtr& image, int x, int y, int w, int h, int cutX, int cutY,
                          D3DCOLOR colour, float scale, float rotation, DWORD spriteFlags);
    // A whole image stretched from (x, y) to at least its own size on each axis.
    static void Draw(const ImagePtr& image, int x, int y, int w, int h, D3DCOLOR colour);
    // Raw textures (render targets, textures made elsewhere); full screen scales the source to the
    // back buffer.
    static void DrawTexture(IDirect3DTexture9* texture, int x, int y, int w, int h, int cutX, int cutY,
                            D3DCOLOR colour, int fullScreen);
    static void DrawTextureScaled(IDirect3DTexture9* texture, int x, int y, int w, int h, int cutX, int cutY,
                                  D3DCOLOR colour, float scale, float rotation);

    // The effect every image is drawn through (one draw per pass); may be empty.
    static void SetEffect(std::shared_ptr<DX::Effect> effect);
    static std::shared_ptr<DX::Effect> GetEffect();
    static void OnLostDevice();
    static void OnResetDevice();
};

} // namespace UI
