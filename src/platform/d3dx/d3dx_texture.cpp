// Images from memory into device textures, and surfaces into PNG/JPEG files: thin glue between
// the image codecs (image/) and the device.
#include "d3dx9.h"
#include "image/image_encode.h"
#include "image/image_ops.h"

#include <cstring>

namespace {

// The X formats have the same bit layout but their top bits carry no alpha, so they count as
// opaque.
bool HasAlpha(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_A4R4G4B4;
}

// The texture format: the caller's when the device holds it, widened to carry alpha when a colour
// key has to make pixels transparent; otherwise chosen from the file.
D3DFORMAT ChooseFormat(D3DFORMAT asked, const plat::TextureImage& image, D3DCOLOR colorKey) {
    switch (asked) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A4R4G4B4:
        return asked;
    case D3DFMT_X8R8G8B8:
        // Pixels that match the colour key become fully transparent, which an X format could not
        // show.
        return colorKey ? D3DFMT_A8R8G8B8 : asked;
    case D3DFMT_X4R4G4B4:
        return colorKey ? D3DFMT_A4R4G4B4 : asked;
    default:
        return D3DFORMAT(image.format); // unknown, from file, or one the device lacks
    }
}

// ARGB rows into a locked level of a 32-bit or 4444 texture.
void WriteLevel(const plat::Image& img, D3DFORMAT format, const D3DLOCKED_RECT& lr) {
    for (int y = 0; y < img.height; ++y) {
        // Source rows are packed tightly, while the locked rows are Pitch bytes apart, which can
        // be more than the pixels take. Each row is therefore placed separately.
        const uint32_t* src = img.pixels.data() + size_t(y) * img.width;
        uint8_t* row = static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch;
        if (format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4) {
            for (int x = 0; x < img.width; ++x) {
                uint32_t c = src[x];
                // Keeps the upper four bits of each 8-bit channel: 0xFF8040C0 becomes 0xF84C.
                uint16_t v = uint16_t((c >> 28 & 0xF) << 12 | (c >> 20 & 0xF) << 8 | (c >> 12 & 0xF) << 4 |
                                      (c >> 4 & 0xF));
                memcpy(row + 2 * x, &v, 2);
            }
        } else {
            // The 32-bit formats share the layout of the decoded pixels, so whole rows can be
            // copied.
            memcpy(row, src, size_t(img.width) * 4);
        }
    }
}

// Describes the source image and not the texture made from it: MipLevels is 1 even when the
// texture gets a full chain.
void FillInfo(const plat::ImageInfo& in, D3DXIMAGE_INFO* out) {
    out->Width = in.width;
    out->Height = in.height;
    out->Depth = 1;
    out->MipLevels = 1;
    out->Format = D3DFORMAT(in.format);
    out->ResourceType = D3DRTYPE_TEXTURE;
    out->ImageFileFormat = D3DXIMAGE_FILEFORMAT(in.fileFormat);
}

} // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
    if (!data || !info) return D3DERR_INVALIDCALL;
    plat::ImageInfo in;
    // The caller's info is filled only after the header has been understood; on failure it is left
    // untouched.
    if (!plat::ImageGetInfo(data, size, &in)) return D3DXERR_INVALIDDATA;
    FillInfo(in, info);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD /*filter*/, DWORD /*mipFilter*/,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* /*palette*/, LPDIRECT3DTEXTURE9* texture) {
    if (!device || !data || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    plat::TextureImage image;
    // Decoding, colour key, scaling and the mip chain are settled in this call, so what remains is
    // to create a texture of matching shape and copy the levels. The filter and palette arguments
    // are not used.
    if (!plat::ImageLoadTexture(data, size, width, height, mipLevels, colorKey, &image))
        return D3DXERR_INVALIDDATA;
    const D3DFORMAT fmt = ChooseFormat(format, image, colorKey);

    IDirect3DTexture9* tex = nullptr;
    // The size and level count come from the decoded image, since the arguments may hold
    // placeholders such as D3DX_DEFAULT.
    HRESULT hr = device->CreateTexture(UINT(image.levels[0].width), UINT(image.levels[0].height),
                                       UINT(image.levels.size()), usage, fmt, pool, &tex, nullptr);
    if (FAILED(hr)) return hr;
    const UINT levels = tex->GetLevelCount();
    // Bounded by both counts, so neither a missing texture level nor a missing image level is
    // touched.
    for (UINT i = 0; i < levels && i < image.levels.size(); ++i) {
        D3DLOCKED_RECT lr;
        hr = tex->LockRect(i, &lr, nullptr, 0);
        if (FAILED(hr)) {
            // The half-filled texture is dropped, and the caller's pointer stays null as set at
            // the top.
            tex->Release();
            return hr;
        }
        WriteLevel(image.levels[i], fmt, lr);
        tex->UnlockRect(i);
    }
    // Optional, and reached only once the texture is complete.
    if (srcInfo) FillInfo(image.info, srcInfo);
    *texture = tex;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                          LPDIRECT3DTEXTURE9* texture) {
    // The file's own size, a full mip chain, a format chosen from the file, the managed pool and
    // no colour key.
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, nullptr, nullptr, texture);
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format, LPDIRECT3DSURFACE9 surface,
                               const PALETTEENTRY* /*palette*/, const RECT* rect) {
    if (!path || !surface || (format != D3DXIFF_PNG && format != D3DXIFF_JPG)) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    RECT full{0, 0, LONG(desc.Width), LONG(desc.Height)};
    const RECT r = rect ? *rect : full;
    // The rectangle must lie inside the surface and hold at least one pixel. The buffer size and
    // the loops below depend on a positive w and h.
    if (r.left < 0 || r.top < 0 || r.right > full.right || r.bottom > full.bottom || r.left >= r.right ||
        r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    const int w = r.right - r.left, h = r.bottom - r.top;

    D3DLOCKED_RECT lr;
    // Locking only r makes pBits point at its top-left pixel, so the loops below count from 0 and
    // not from r.left and r.top.
    hr = surface->LockRect(&lr, &r, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    // Into plain ARGB whatever the surface holds.
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch;
        uint32_t* dst = pixels.data() + size_t(y) * w;
        switch (desc.Format) {
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            for (int x = 0; x < w; ++x) {
                uint16_t v;
                memcpy(&v, row + 2 * x, 2);
                // Multiplying a 4-bit value by 0x11 repeats its digit, so 0 stays 0 and 0xF
                // becomes the full 0xFF. The pixel 0xF84C becomes 0xFF8844CC.
                dst[x] = uint32_t(v >> 12 & 0xF) * 0x11u << 24 | uint32_t(v >> 8 & 0xF) * 0x11u << 16 |
                         uint32_t(v >> 4 & 0xF) * 0x11u << 8 | uint32_t(v & 0xF) * 0x11u;
            }
            break;
        // The three bytes lie in memory as blue, green, red. Alpha is set to 0xFF because the
        // format has none.
        case D3DFMT_R8G8B8:
            for (int x = 0; x < w; ++x)
                dst[x] =
                    0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
            break;
        default:
            memcpy(dst, row, size_t(w) * 4);
            break;
        }
    }
    // The pixels are now in a buffer of their own, so the surface need not stay locked while the
    // file is encoded and written.
    surface->UnlockRect();
    const uint32_t fileFormat = format == D3DXIFF_PNG ? plat::kImageFilePng : plat::kImageFileJpg;
    // The stride is w, in pixels, because the copy has no padding between rows. The last argument
    // tells the encoder whether the top byte is real alpha.
    if (!plat::ImageSaveFile(path, fileFormat, pixels.data(), w, h, w, HasAlpha(desc.Format))) return E_FAIL;
    return D3D_OK;
}
