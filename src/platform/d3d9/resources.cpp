// Textures and surfaces. Colour is kept as A8R8G8B8 words whatever the format, so the sampler and
// the raster read one layout; 16- and 24-bit formats are converted when locked and unlocked, and
// formats without alpha store alpha 255.
#include "device.h"

#include <algorithm>
#include <cstring>

namespace d3d9sw {

// Depth formats get floats set to 1.0, the far end; other formats get colour words, with alpha 255
// from the start where the format has none. Texture::Opaque relies on that alpha.
Surface::Surface(const DeviceLinkPtr& l, Texture* tex, UINT w, UINT h, D3DFORMAT fmt, DWORD use, D3DPOOL p)
    : link(l), container(tex), width(w), height(h), format(fmt), usage(use), pool(p) {
    if (IsDepthFormat(fmt)) {
        depth.assign(size_t(w) * h, 1.0f);
        heldDepth.Size(int(w), int(h));
    } else
        pixels.assign(size_t(w) * h, FormatHasNoAlpha(fmt) ? 0xFF000000u : 0u);
    // Only a surface of its own is reported to the device. A texture reports itself once for all
    // its levels, and the destructor keeps the same split.
    if (!container && device()) device()->ResourceCreated(pool);
}

Surface::~Surface() {
    if (!container && device()) device()->ResourceDestroyed(pool);
}

ULONG Surface::AddRef() {
    // A level has no life of its own: references to it count on the texture, so holding one level
    // keeps the whole texture alive.
    if (container) return container->AddRef();
    return ++refs_;
}

ULONG Surface::Release() {
    if (container) return container->Release();
    ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Surface::GetDevice(IDirect3DDevice9** ppDevice) {
    if (!ppDevice || !device()) return D3DERR_INVALIDCALL;
    device()->AddRef();
    *ppDevice = device();
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = format;
    d->Type = D3DRTYPE_SURFACE;
    d->Usage = usage;
    d->Pool = pool;
    d->MultiSampleType = D3DMULTISAMPLE_NONE;
    d->MultiSampleQuality = 0;
    d->Width = width;
    d->Height = height;
    return D3D_OK;
}

// Hands out memory for one rectangle; a second lock before UnlockRect is refused. Four-byte
// formats give a pointer straight into pixels, narrower ones a converted copy in staging that
// UnlockRect converts back.
HRESULT Surface::LockRect(D3DLOCKED_RECT* out, const RECT* r, DWORD flags) {
    if (!out || locked || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
    RECT full{0, 0, LONG(width), LONG(height)};
    RECT rc = r ? *r : full;
    if (rc.left < 0 || rc.top < 0 || rc.right > LONG(width) || rc.bottom > LONG(height) ||
        rc.left >= rc.right || rc.top >= rc.bottom)
        return D3DERR_INVALIDCALL;
    // Pending draws may read this surface as a texture or write it as a target.
    if (device()) device()->Flush();
    locked = true;
    lockRect = rc;
    lockFlags = flags;
    int bpp = FormatBytes(format);
    if (bpp == 4) {
        out->Pitch = INT(width * 4);
        // Points at the first pixel of the rectangle: left 2, top 3 in a surface 64 wide is word 3
        // * 64 + 2 = 194.
        out->pBits = pixels.data() + size_t(rc.top) * width + rc.left;
        return D3D_OK;
    }
    // Converted formats: the staging buffer holds the whole surface at its own pitch.
    int pitch = int(width) * bpp;
    staging.resize(size_t(pitch) * height);
    for (LONG y = rc.top; y < rc.bottom; y++) {
        const uint32_t* src = pixels.data() + size_t(y) * width;
        uint8_t* dst = staging.data() + size_t(y) * pitch;
        for (LONG x = rc.left; x < rc.right; x++) {
            uint32_t c = src[x];
            if (bpp == 2) {
                // Keeps the upper four bits of each channel: 0x80FF1234 becomes 0x8F13.
                uint16_t v = uint16_t(((c >> 28) & 0xF) << 12 | ((c >> 20) & 0xF) << 8 |
                                      ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF));
                std::memcpy(dst + x * 2, &v, 2);
            } else {
                dst[x * 3 + 0] = uint8_t(c);
                dst[x * 3 + 1] = uint8_t(c >> 8);
                dst[x * 3 + 2] = uint8_t(c >> 16);
            }
        }
    }
    out->Pitch = pitch;
    out->pBits = staging.data() + size_t(rc.top) * pitch + size_t(rc.left) * bpp;
    return D3D_OK;
}

// Brings what the caller wrote back to the A8R8G8B8 form, within the locked rectangle only, since
// the rest of staging may be stale.
HRESULT Surface::UnlockRect() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    // A read-only lock ends here, so the texture is not marked as changed and anything written to
    // staging is dropped.
    if (lockFlags & D3DLOCK_READONLY) return D3D_OK;
    if (container) container->PixelsChanged();
    const RECT& rc = lockRect;
    int bpp = FormatBytes(format);
    bool noAlpha = FormatHasNoAlpha(format);
    if (bpp == 4) {
        // The caller wrote straight into pixels and may have left any alpha, so 255 is put back.
        if (noAlpha)
            for (LONG y = rc.top; y < rc.bottom; y++) {
                uint32_t* row = pixels.data() + size_t(y) * width;
                for (LONG x = rc.left; x < rc.right; x++)
                    row[x] |= 0xFF000000u;
            }
        return D3D_OK;
    }
    int pitch = int(width) * bpp;
    for (LONG y = rc.top; y < rc.bottom; y++) {
        uint32_t* dst = pixels.data() + size_t(y) * width;
        const uint8_t* src = staging.data() + size_t(y) * pitch;
        for (LONG x = rc.left; x < rc.right; x++) {
            uint32_t c;
            if (bpp == 2) {
                uint16_t v;
                std::memcpy(&v, src + x * 2, 2);
                // Four bits become eight by repeating them (0xF -> 0xFF).
                c = uint32_t((v >> 12) & 0xF) * 0x11u << 24 | uint32_t((v >> 8) & 0xF) * 0x11u << 16 |
                    uint32_t((v >> 4) & 0xF) * 0x11u << 8 | uint32_t(v & 0xF) * 0x11u;
            } else {
                c = uint32_t(src[x * 3]) | uint32_t(src[x * 3 + 1]) << 8 | uint32_t(src[x * 3 + 2]) << 16;
            }
            if (noAlpha) c |= 0xFF000000u;
            dst[x] = c;
        }
    }
    return D3D_OK;
}

// Counts the levels down to 1x1, with the shorter side staying at 1 once it gets there: 64x16 has
// 7 levels.
static UINT FullChain(UINT w, UINT h) {
    UINT n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        n++;
    }
    return n;
}

Texture::Texture(const DeviceLinkPtr& l, UINT w, UINT h, UINT count, DWORD use, D3DFORMAT fmt, D3DPOOL p)
    : link(l), usage(use), pool(p) {
    UINT chain = FullChain(w, h);
    // 0 asks for the full chain, and a count beyond it is cut to it.
    if (count == 0 || count > chain) count = chain;
    for (UINT i = 0; i < count; i++) {
        levels.push_back(new Surface(l, this, w, h, fmt, use, p));
        TexLevel tl;
        // Points into the surface's own storage, so the pixels of a level must never be
        // reallocated while the texture lives.
        tl.px = levels.back()->pixels.data();
        tl.w = int(w);
        tl.h = int(h);
        tl.pitch = int(w);
        // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is
        // 32.
        tl.pow2w = (w & (w - 1)) == 0;
        tl.pow2h = (h & (h - 1)) == 0;
        samplerLevels.push_back(tl);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // Taken only after the loop, because push_back may move the array while it grows.
    image.levels = samplerLevels.data();
    image.levelCount = int(samplerLevels.size());
    if (device()) device()->ResourceCreated(pool);
}

Texture::~Texture() {
    // Deleted directly: Release on a level would go to this texture's own count.
    for (Surface* s : levels)
        delete s;
    if (device()) device()->ResourceDestroyed(pool);
}

bool Texture::Opaque() {
    const D3DFORMAT fmt = levels[0]->format;
    if (FormatHasNoAlpha(fmt)) return true; // every write forces alpha 255
    // Drawing can change a render target's alpha without a lock, so no scan result is kept for it.
    if (usage & D3DUSAGE_RENDERTARGET) return false;
    if (opacity_ == OPACITY_UNCHECKED) {
        // ANDing all texels of all levels keeps 0xFF only if every alpha is 255; a single 0x80
        // brings it down to 0x80 or less. The scan runs once and its result is kept in opacity_.
        uint32_t all = 0xFF000000u;
        for (const Surface* s : levels)
            for (uint32_t p : s->pixels)
                all &= p;
        opacity_ = all == 0xFF000000u ? OPACITY_OPAQUE : OPACITY_TRANSLUCENT;
    }
    return opacity_ == OPACITY_OPAQUE;
}

ULONG Texture::AddRef() {
    return ++refs_;
}

ULONG Texture::Release() {
    ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Texture::GetDevice(IDirect3DDevice9** ppDevice) {
    if (!ppDevice || !device()) return D3DERR_INVALIDCALL;
    device()->AddRef();
    *ppDevice = device();
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* d) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    HRESULT hr = levels[level]->GetDesc(d);
    if (hr == D3D_OK) d->Type = D3DRTYPE_SURFACE;
    return hr;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // The caller's reference to the level is one on the texture, which Surface::Release gives
    // back.
    AddRef();
    *out = levels[level];
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* r, DWORD flags) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->LockRect(out, r, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
}

} // namespace d3d9sw
