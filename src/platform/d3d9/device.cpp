// The device object: swap surfaces, render targets, Clear, Present, loss and Reset, resource
// creation, and the test-facing controls.
#include "device.h"

#include "../display/present.h"
#include "win32_window.h"

#include <algorithm>
#include <cstring>

namespace d3d9sw {

// Runs a software Direct3D 9 device's life: its swap surfaces, render targets, clears, presents
// and resets, plus controls for tests. Clear adds records to the batch at cur_, and Flush later
// rasterizes them into the bound surfaces, so calls here that switch targets or read pixels flush
// first. Present either hands that batch to the workers and goes on recording in the other one, or
// flushes and shows the image at once. Defaults are filled in before the swap surfaces are made,
// because the sizes come from params. coopLevel gates Clear and Present until a Reset succeeds.
Device::Device(HWND win, const D3DPRESENT_PARAMETERS& pp) : window(win), params(pp) {
    link = std::make_shared<DeviceLink>(DeviceLink{this});
    FillDefaults();
    CreateSwapSurfaces();
    SetDefaultStates(st, params.BackBufferWidth, params.BackBufferHeight);
    ApplyDisplayMode();
}

// Teardown order matters: the presented frame is finished without being shown, and the pending
// records run while their textures and surfaces still exist. The link is cleared last, so
// resources released here still find the device through it, and those that outlive the device read
// null from then on.
Device::~Device() {
    DropCapture();
    if (!params.Windowed) plat::SetWindowFullscreen(window, false, 0, 0); // the desktop's mode is back
    FinishPresented(false);                                               // its window may be gone already
    Flush();
    SetDefaultStates(st, 1, 1); // releases the textures
    ReleaseSwapSurfaces();
    link->dev = nullptr;
}

// A full-screen device takes the display at its back buffer's size; a windowed one gives it back.
void Device::ApplyDisplayMode() {
    plat::SetWindowFullscreen(window, !params.Windowed, int(params.BackBufferWidth),
                              int(params.BackBufferHeight));
}

// The game always passes its sizes; a zero size takes 800 x 600 (the window layer is not asked,
// so the device stays usable without a window).
void Device::FillDefaults() {
    // Each field is replaced on its own: a width of 0 with a height of 720 gives 800 x 720.
    if (params.BackBufferWidth == 0) params.BackBufferWidth = 800;
    if (params.BackBufferHeight == 0) params.BackBufferHeight = 600;
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
}

ULONG Device::AddRef() {
    return ++refs_;
}

ULONG Device::Release() {
    // The count is kept in a local because the members are gone after the delete. refs_ starts at
    // 1, so the creator owns the first reference.
    ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

// Makes the back buffer and, when asked for, the depth surface, and binds both. Each then carries
// two references, the device's own and that of the binding, so binding another target later does
// not destroy the back buffer.
void Device::CreateSwapSurfaces() {
    backBuffer = new Surface(link, nullptr, params.BackBufferWidth, params.BackBufferHeight,
                             params.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // Opaque black, so the image is defined before the first Clear.
    backBuffer->pixels.assign(backBuffer->pixels.size(), 0xFF000000u);
    // The device's own surfaces are taken out of the count of live default-pool objects, so that
    // Reset reports those of the game.
    liveDefault_--;
    if (params.EnableAutoDepthStencil) {
        autoDepth = new Surface(link, nullptr, params.BackBufferWidth, params.BackBufferHeight,
                                params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        liveDefault_--;
    }
    renderTarget = backBuffer;
    renderTarget->AddRef();
    // Null when no automatic depth surface was asked for; the device then has no depth buffer
    // until one is set.
    depthSurface = autoDepth;
    if (depthSurface) depthSurface->AddRef();
}

// Undoes CreateSwapSurfaces: first the bindings, which may be surfaces of the game by now, then
// the device's own references.
void Device::ReleaseSwapSurfaces() {
    if (renderTarget) renderTarget->Release();
    if (depthSurface) depthSurface->Release();
    renderTarget = depthSurface = nullptr;
    if (backBuffer) {
        // Back into the count before the reference goes, to match the decrement at creation. If
        // the game still holds the back buffer, it stays counted and Reset logs it.
        liveDefault_++;
        backBuffer->Release();
    }
    if (autoDepth) {
        liveDefault_++;
        autoDepth->Release();
    }
    backBuffer = autoDepth = nullptr;
}

// Describes the bound surfaces by raw pointers, which hold no reference: they are good while the
// surfaces stay alive and keep their storage. Pitches are in pixels and equal the width, as rows
// have no padding. Without a depth surface the depth fields stay zero.
Target Device::CurrentTarget() const {
    Target t{};
    t.color = renderTarget->pixels.data();
    t.pitch = int(renderTarget->width);
    t.w = int(renderTarget->width);
    t.h = int(renderTarget->height);
    if (depthSurface) {
        t.depth = depthSurface->depth.data();
        t.dpitch = int(depthSurface->width);
        t.dw = int(depthSurface->width);
        t.dh = int(depthSurface->height);
        t.heldDepth = &depthSurface->heldDepth;
    }
    return t;
}

// A new render target resets the viewport and the scissor rectangle to its whole area, as Direct3D
// 9 does.
void Device::ResetTargetRects() {
    UINT w = renderTarget->width, h = renderTarget->height;
    st.viewport = D3DVIEWPORT9{0, 0, w, h, 0.0f, 1.0f};
    st.scissor = RECT{0, 0, LONG(w), LONG(h)};
    stateDirty_ = true;
}

HRESULT Device::TestCooperativeLevel() {
    return coopLevel;
}

// Arguments are checked before anything changes, so a refused call leaves the surfaces and params
// as they were. On success the surfaces are new, the states are the defaults and the scene is
// closed.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
    if (!pp) return D3DERR_INVALIDCALL;
    // Failures asked for by D3D9FailNextResets: with a count of 2, two calls return failResult and
    // the third goes on. A device that was fine turns to not reset, so Present reports it lost
    // until a Reset succeeds.
    if (failResets > 0) {
        failResets--;
        if (coopLevel == D3D_OK) coopLevel = D3DERR_DEVICENOTRESET;
        return failResult;
    }
    // An unknown format or a zero size passes, since FillDefaults replaces it below.
    if (pp->MultiSampleType != D3DMULTISAMPLE_NONE ||
        (pp->BackBufferFormat != D3DFMT_UNKNOWN && !IsColorFormat(pp->BackBufferFormat)) ||
        (pp->EnableAutoDepthStencil && !IsDepthFormat(pp->AutoDepthStencilFormat)) ||
        pp->BackBufferWidth > 16384 || pp->BackBufferHeight > 16384)
        return D3DERR_INVALIDCALL;
    // Pending records draw into the surfaces about to be released, so they run first.
    Flush();
    // Direct3D refuses a Reset while default-pool objects live; here it goes on and says so.
    if (liveDefault_ > 0) LogLine("Reset with %d default-pool object(s) still alive", liveDefault_);
    ReleaseSwapSurfaces();
    HWND keepWindow = window;
    params = *pp;
    // Without a window in the new parameters the device stays on its present one.
    window = params.hDeviceWindow ? params.hDeviceWindow : keepWindow;
    // When the device moves to another window, the old one must give up full screen here, as
    // ApplyDisplayMode deals with the new window.
    if (window != keepWindow) plat::SetWindowFullscreen(keepWindow, false, 0, 0);
    // Done before the parameters are copied back, so the caller sees the sizes and format really
    // used.
    FillDefaults();
    *pp = params;
    ApplyDisplayMode();
    CreateSwapSurfaces();
    SetDefaultStates(st, params.BackBufferWidth, params.BackBufferHeight);
    stateDirty_ = true;
    coopLevel = D3D_OK;
    inScene_ = false;
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene without an EndScene is refused. The start of a scene is
// also a chance to pick up a presented frame whose tiles are done.
HRESULT Device::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    PollPresented();
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// The source and destination rectangles and the dirty region are ignored: the whole back buffer is
// shown.
HRESULT Device::Present(const RECT*, const RECT*, HWND overrideWindow, const RGNDATA*) {
    if (coopLevel != D3D_OK) return D3DERR_DEVICELOST;
    HWND to = overrideWindow ? overrideWindow : window;
    // The frame presented before is finished first; when a worker showed it, it reaches the screen
    // from here while this frame's tiles are drawn.
    HWND later;
    const bool showLater = JoinPresented(true, &later);
    // With nothing recorded, or no workers to draw beside this thread, the frame is finished and
    // shown right here.
    const bool async = cur_->records && PoolHasWorkers();
    if (async) PresentAsync(to);
    if (showLater) plat::PresentChangedShownImage(later);
    if (!async) {
        Flush();
        // The back buffer is kept as it is: the last image stays readable until drawn over.
        plat::PresentFrame(to, backBuffer->pixels.data(), int(backBuffer->width), int(backBuffer->height),
                           int(backBuffer->width));
    }
    NotePresent();
    // An interval asked for (one, or the default of a full-screen swap chain) waits for the
    // screen's refresh, as a real swap chain would, instead of drawing frames nobody sees.
    if (params.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) pacer_.Wait();
    return D3D_OK;
}

// The frame's tiles are drawn while the game steps and records the next one into the other batch;
// it is shown when they are done, and anything that reads or writes a surface or a texture waits
// for that (Flush). The surfaces it draws into and shows are held meanwhile.
void Device::PresentAsync(HWND to) {
    Batch& b = *cur_;
    b.heldTarget = renderTarget;
    b.heldDepth = depthSurface;
    b.shown = backBuffer;
    b.showWindow = to;
    b.shownLater = false;
    // References are taken before the job starts, because the game may release or unbind these
    // surfaces while the workers still draw into them.
    renderTarget->AddRef();
    if (depthSurface) depthSurface->AddRef();
    backBuffer->AddRef();
    StartBatch(b);
    presented_ = &b;
    // The other batch is free to record into because Present joined the frame before this one
    // first.
    cur_ = cur_ == &batches_[0] ? &batches_[1] : &batches_[0];
    // The offset of the last clear points into the arena of the batch just handed on, so it must
    // not be used with the new one.
    lastClear_ = -1;
    // Pixel states are kept per batch, so the next draw has to compile its state again.
    stateDirty_ = true;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // There is one swap chain with one readable back buffer, whatever BackBufferCount says. The
    // caller gets a reference of its own to release.
    if (swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
    backBuffer->AddRef();
    *out = backBuffer;
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT fmt, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || !IsColorFormat(fmt)) return D3DERR_INVALIDCALL;
    // As in Direct3D 9, a render target must live in the default pool. It also gets a single
    // level, whatever number was asked for.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
    *out = new Texture(link, w, h, levels, usage, fmt, pool);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT fmt, D3DMULTISAMPLE_TYPE ms, DWORD, BOOL,
                                          IDirect3DSurface9** out, HANDLE*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || !IsDepthFormat(fmt) || ms != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    *out = new Surface(link, nullptr, w, h, fmt, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT fmt, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Created with usage 0, so SetRenderTarget refuses such a surface.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || !IsColorFormat(fmt)) return D3DERR_INVALIDCALL;
    *out = new Surface(link, nullptr, w, h, fmt, 0, pool);
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* src, IDirect3DSurface9* dst) {
    Surface* s = static_cast<Surface*>(src);
    Surface* d = static_cast<Surface*>(dst);
    // Empty pixels mark a depth surface. Sizes must match but formats need not, since colour
    // surfaces all keep 32-bit A8R8G8B8 words.
    if (!s || !d || s == d || s->pixels.empty() || d->pixels.empty() || s->width != d->width ||
        s->height != d->height)
        return D3DERR_INVALIDCALL;
    // Brings the source up to date with the draws still waiting in the batch.
    Flush();
    d->pixels = s->pixels;
    // The texture's remembered opacity no longer fits its new texels.
    if (d->container) d->container->PixelsChanged();
    // Formats without alpha must read as opaque: 0x00123456 becomes 0xFF123456.
    if (FormatHasNoAlpha(d->format))
        for (uint32_t& p : d->pixels)
            p |= 0xFF000000u;
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    Surface* s = static_cast<Surface*>(surface);
    // Null is refused, so a render target stays bound and other methods use it unchecked.
    if (index != 0 || !s || s->pixels.empty() || !(s->usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    // Records do not name their target; they run into the one bound at the flush, so they must run
    // before it changes.
    Flush();
    // Taken before the old one is released, so that setting the same surface again cannot drop its
    // last reference.
    s->AddRef();
    renderTarget->Release();
    renderTarget = s;
    ResetTargetRects();
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (index != 0) return D3DERR_NOTFOUND;
    renderTarget->AddRef();
    *out = renderTarget;
    return D3D_OK;
}

// Null unbinds the depth surface. As for the render target, pending records run first and the new
// reference is taken before the old one goes. Viewport and scissor stay as they are.
HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    Surface* s = static_cast<Surface*>(surface);
    if (s && s->depth.empty()) return D3DERR_INVALIDCALL;
    Flush();
    if (s) s->AddRef();
    if (depthSurface) depthSurface->Release();
    depthSurface = s;
    stateDirty_ = true; // the depth test depends on having a surface
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = depthSurface;
    if (!depthSurface) return D3DERR_NOTFOUND;
    depthSurface->AddRef();
    return D3D_OK;
}

// Records the clear instead of writing pixels. Each rectangle is cut to the viewport, the scissor
// when enabled, and the target: columns 0 to 800, a scissor of 100 to 300 and a rectangle of 200
// to 400 leave 200 to 300. Right and bottom edges are exclusive.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD) {
    if (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthSurface) return D3DERR_INVALIDCALL;
    // On a lost device a clear succeeds without effect.
    if (coopLevel != D3D_OK) return D3D_OK;
    // The capture keeps the caller's arguments, before clipping and clamping change them.
    if (capturing) {
        plat::D3D9FrameCall call{};
        call.kind = plat::D3D9FrameCall::kClear;
        call.flags = flags;
        call.color = color;
        call.z = z;
        if (rects) call.rects.assign(rects, rects + count);
        CaptureCall(std::move(call));
    }
    // The viewport, limited by the scissor rectangle when the test is on.
    int x0 = int(st.viewport.X), y0 = int(st.viewport.Y);
    int x1 = x0 + int(st.viewport.Width), y1 = y0 + int(st.viewport.Height);
    if (st.rs[D3DRS_SCISSORTESTENABLE]) {
        x0 = std::max(x0, int(st.scissor.left));
        y0 = std::max(y0, int(st.scissor.top));
        x1 = std::min(x1, int(st.scissor.right));
        y1 = std::min(y1, int(st.scissor.bottom));
    }
    x1 = std::min(x1, int(renderTarget->width));
    y1 = std::min(y1, int(renderTarget->height));
    if (flags & D3DCLEAR_TARGET && FormatHasNoAlpha(renderTarget->format)) color |= 0xFF000000u;
    z = std::clamp(z, 0.0f, 1.0f);
    // No rectangle list means one pass over the whole area; a list with a count of 0 clears
    // nothing.
    DWORD n = rects ? count : 1;
    for (DWORD i = 0; i < n; i++) {
        int rx0 = x0, ry0 = y0, rx1 = x1, ry1 = y1;
        if (rects) {
            rx0 = std::max(rx0, int(rects[i].x1));
            ry0 = std::max(ry0, int(rects[i].y1));
            rx1 = std::min(rx1, int(rects[i].x2));
            ry1 = std::min(ry1, int(rects[i].y2));
        }
        if (rx0 >= rx1 || ry0 >= ry1) continue;
        // A clear of the same rectangle right after another (the game clears the depth twice)
        // joins it: the tiles are written once.
        if (lastClear_ >= 0) {
            // The last clear is remembered as an offset because the arena is a vector, whose
            // storage can move when it grows.
            auto* last = reinterpret_cast<ClearRec*>(cur_->arena.data() + lastClear_);
            if (last->h.bx0 == rx0 && last->h.by0 == ry0 && last->h.bx1 == rx1 && last->h.by1 == ry1) {
                // Must come before the flags are merged, as it asks whether the earlier clear
                // lacked colour. A depth clear to 1 followed by a colour clear ends as one record
                // with both, and now covers its tiles.
                if ((flags & D3DCLEAR_TARGET) && !(last->flags & D3DCLEAR_TARGET)) MarkCover(last->h);
                if (flags & D3DCLEAR_TARGET) last->color = color;
                if (flags & D3DCLEAR_ZBUFFER) last->z = z;
                last->flags |= flags & DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
                continue;
            }
        }
        auto* rec = static_cast<ClearRec*>(Alloc(sizeof(ClearRec)));
        rec->h = RecHead{kRecClear, 0, rx0, ry0, rx1, ry1};
        rec->flags = flags & DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        rec->color = color;
        rec->z = z;
        // The bins hold offsets into the arena. A depth-only clear is not marked as covering,
        // since it leaves the colours below it visible.
        Bin(uint32_t(reinterpret_cast<uint8_t*>(rec) - cur_->arena.data()), rec->h,
            (flags & D3DCLEAR_TARGET) != 0);
        lastClear_ = reinterpret_cast<uint8_t*>(rec) - cur_->arena.data();
    }
    return D3D_OK;
}

} // namespace d3d9sw

namespace plat {

using d3d9sw::Device;

void D3D9SetRecording(IDirect3DDevice9* device, bool on) {
    auto* d = static_cast<Device*>(device);
    // Starting drops the earlier records; stopping keeps them for D3D9Records to return.
    d->recording = on;
    if (on) d->records.clear();
}

const std::vector<D3D9DrawRecord>& D3D9Records(IDirect3DDevice9* device) {
    return static_cast<Device*>(device)->records;
}

const uint32_t* D3D9BackBuffer(IDirect3DDevice9* device, int* width, int* height, int* pitch) {
    auto* d = static_cast<Device*>(device);
    // Pending draws run first, so the caller reads the finished image. The pointer belongs to the
    // back buffer, which Reset replaces, and the pitch is in pixels.
    d->Flush();
    if (width) *width = int(d->backBuffer->width);
    if (height) *height = int(d->backBuffer->height);
    if (pitch) *pitch = int(d->backBuffer->width);
    return d->backBuffer->pixels.data();
}

void D3D9SetCooperativeLevel(IDirect3DDevice9* device, HRESULT level) {
    // Any level but D3D_OK makes Clear do nothing and Present return D3DERR_DEVICELOST, until this
    // is set back or a Reset succeeds.
    static_cast<Device*>(device)->coopLevel = level;
}

void D3D9FailNextResets(IDirect3DDevice9* device, int count, HRESULT result) {
    auto* d = static_cast<Device*>(device);
    d->failResets = count;
    d->failResult = result;
}

} // namespace plat
