// The software device, its resources and its state.
#pragma once

#include "d3d9.h"
#include "../d3d9_record.h"
#include "../display/present.h"
#include "raster.h"
#include "tile_visibility.h"

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace d3d9sw {

class Device;
class Texture;

// Resources outlive their device when the game releases it first; the link then reads null.
struct DeviceLink {
    Device* dev;
};
using DeviceLinkPtr = std::shared_ptr<DeviceLink>;

bool IsDepthFormat(D3DFORMAT f);
bool IsColorFormat(D3DFORMAT f);
bool FormatHasNoAlpha(D3DFORMAT f);
int FormatBytes(D3DFORMAT f);
void LogLine(const char* fmt, ...);

// A 2D image: colour surfaces keep A8R8G8B8 words (formats of 16 or 24 bits are converted at
// lock and unlock), depth surfaces keep floats.
class Surface final : public IDirect3DSurface9 {
  public:
    Surface(const DeviceLinkPtr& link, Texture* container, UINT w, UINT h, D3DFORMAT fmt, DWORD usage,
            D3DPOOL pool);
    Device* device() const { return link->dev; }
    ~Surface() override;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    DeviceLinkPtr link;
    Texture* container; // level of a texture: references go to the texture
    UINT width, height;
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    AlignedVector<uint32_t> pixels; // colour
    AlignedVector<float> depth;     // depth formats
    DepthTiles heldDepth;           // of a depth surface
    std::vector<uint8_t> staging;   // lock buffer of formats other than 32-bit
    bool locked = false;
    RECT lockRect{};
    DWORD lockFlags = 0;

  private:
    std::atomic<ULONG> refs_{1};
};

class Texture final : public IDirect3DTexture9 {
  public:
    Texture(const DeviceLinkPtr& link, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT fmt, D3DPOOL pool);
    Device* device() const { return link->dev; }
    ~Texture() override;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    // Whether every texel of every level has alpha 255, checked when first asked after the pixels
    // changed. A render target with alpha is never taken as opaque: the raster writes it.
    bool Opaque();
    void PixelsChanged() { opacity_ = OPACITY_UNCHECKED; }

    DeviceLinkPtr link;
    DWORD usage;
    D3DPOOL pool;
    std::vector<Surface*> levels;
    std::vector<TexLevel> samplerLevels;
    TexImage image{};

  private:
    enum Opacity { OPACITY_UNCHECKED, OPACITY_OPAQUE, OPACITY_TRANSLUCENT };
    std::atomic<ULONG> refs_{1};
    Opacity opacity_ = OPACITY_UNCHECKED;
};

// The records of a batch of draws into one target and what they hold, kept until its tiles are
// done: the frame a Present hands on keeps its batch while the next frame is recorded in another.
struct Batch {
    std::vector<PixelState> states;
    std::vector<Texture*> heldTextures; // referenced by the records
    std::vector<uint8_t> arena;
    size_t arenaUsed = 0;
    size_t records = 0;
    // Triangles waiting for setup, in blocks that are never moved and are kept from frame to frame
    // (growing the frame memory is slow; the first frames pay for it).
    std::vector<std::unique_ptr<SetupBlock>> setupBlocks;
    size_t setupBlocksUsed = 0;
    std::vector<std::vector<uint32_t>> bins;
    std::vector<int> tileCover; // per tile, the position of its last record that may cover pixels
    int tilesX = 0, tilesY = 0;
    // What the raster reads while it runs.
    std::vector<int> liveTiles;
    // What each tile of the grid took to draw the last time (processor cycles), for handing out the
    // dearest tiles first: a frame's tiles cost much alike from one frame to the next, and a dear
    // tile taken last leaves the other threads idle while it is drawn. Kept for the grid of
    // costTilesX by costTilesY tiles.
    std::vector<uint32_t> tileCost;
    int costTilesX = 0, costTilesY = 0;
    Target target{};
    bool skipHidden = false;
    VisibilitySlots* visibility = nullptr; // the device's
    uint64_t job = 0;                      // the pool's ticket
    std::atomic<int64_t> spentNs{0};       // what the job's items took, on all threads
    // A presented frame: the surfaces it draws into and shows, held until it is done, and where it
    // is shown then. Its image is kept when done and handed to the window by the thread that
    // presented it, after the join (shownLater).
    Surface* heldTarget = nullptr;
    Surface* heldDepth = nullptr;
    Surface* shown = nullptr;
    HWND showWindow = nullptr;
    bool shownLater = false;
    std::atomic<bool> unshown{false}; // the device goes away: the frame is not shown
};

// Every state of the device in one struct; Reset and creation return it to the defaults.
struct DeviceState {
    DWORD rs[D3D9_RENDERSTATE_COUNT];
    DWORD tss[kMaxStages][D3D9_STAGESTATE_COUNT];
    DWORD samp[kMaxStages][D3D9_SAMPLERSTATE_COUNT];
    Texture* texture[kMaxStages];
    DWORD fvf;
    D3DVIEWPORT9 viewport;
    RECT scissor;
    plat::D3D9Shade shade; // the bound effect pass
};
void SetDefaultStates(DeviceState& s, UINT width, UINT height);

class Device final : public IDirect3DDevice9 {
  public:
    Device(HWND window, const D3DPRESENT_PARAMETERS& pp);
    ~Device() override;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;

    // The effect pass's colour function for the draws that follow (fn null: none).
    void SetShade(const plat::D3D9Shade& shade) {
        st.shade = shade;
        stateDirty_ = true;
    }

    // Finishes the frame a Present handed on and runs every binned record into the current target
    // and depth surface: what any read or write of a surface or texture goes through first.
    void Flush();

    // Resource bookkeeping (default-pool objects alive when Reset is called are logged).
    void ResourceCreated(D3DPOOL pool) {
        if (pool == D3DPOOL_DEFAULT) liveDefault_++;
    }
    void ResourceDestroyed(D3DPOOL pool) {
        if (pool == D3DPOOL_DEFAULT) liveDefault_--;
    }

    DeviceLinkPtr link;
    HWND window;
    D3DPRESENT_PARAMETERS params;
    plat::RefreshPacer pacer_;
    // What the last presented frame's tiles took on all threads (ms), which the next one is spread
    // by when presents are paced; 0 before the first.
    double lastFrameMs_ = 0;
    DeviceState st{};
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    Surface* renderTarget = nullptr;
    Surface* depthSurface = nullptr;
    HRESULT coopLevel = D3D_OK;
    int failResets = 0;
    HRESULT failResult = D3DERR_DEVICELOST;
    bool recording = false;
    std::vector<plat::D3D9DrawRecord> records;

    // Frame capture (frame_capture.cpp): the calls since D3D9StartCapture, with the full states
    // and the objects they use held.
    struct Captured {
        plat::D3D9FrameCall call;
        DWORD rs[D3D9_RENDERSTATE_COUNT];
        DWORD tss[kMaxStages][D3D9_STAGESTATE_COUNT];
        DWORD samp[kMaxStages][D3D9_SAMPLERSTATE_COUNT];
        Texture* texture[kMaxStages];
        Surface* target;
    };
    bool capturing = false;
    std::vector<Captured> captured;
    void CaptureCall(plat::D3D9FrameCall&& call);
    void DropCapture();
    // Counts presents and saves the frames GAME_RECORD_FRAMES asks for.
    void NotePresent();

  private:
    void FillDefaults();
    void ApplyDisplayMode();
    void CreateSwapSurfaces();
    void ReleaseSwapSurfaces();
    void ResetTargetRects();
    Target CurrentTarget() const;
    // Starts the setup and raster of a batch's records on the worker pool, then the showing of the
    // frame when it is a presented one (b.shown set).
    void StartBatch(Batch& b);
    // Empties a batch whose tiles are done, letting go of what its draws held.
    void EndBatch(Batch& b);
    // The frame a Present handed on: finished (joining the raster), or finished if done already.
    // Either way a finished one is shown (unless the device is going away) and its batch emptied.
    void FinishPresented(bool show = true);
    // FinishPresented but for handing a frame a worker showed to the screen: true when that is
    // still to be done, for window *later.
    bool JoinPresented(bool show, HWND* later);
    // Hands the batch being recorded on as a presented frame (to be shown in window `to`).
    void PresentAsync(HWND to);
    void PollPresented();
    bool CompileState();
    void* Alloc(int bytes);
    __m128* AllocSetup(int vectors);
    // Adds a record to the bins of the tiles its box touches; covers: it may replace pixels whole.
    void Bin(uint32_t offset, const RecHead& h, bool covers);
    // A binned record that came to cover pixels (a clear joined by a colour clear).
    void MarkCover(const RecHead& h);
    void Fetch(const uint8_t* p, Vtx& out) const;
    void SetupTriangle(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2);
    void SetupLine(const uint8_t* p0, const uint8_t* p1, bool last);
    void Record(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride, UINT vertices);

    std::atomic<ULONG> refs_{1};
    int liveDefault_ = 0;
    unsigned presents_ = 0;
    bool inScene_ = false;

    // Frame bins: the batch being recorded, and the frame a Present handed on while its tiles are
    // being drawn (null when none), with the surface and window to show it in.
    Batch batches_[2];
    Batch* cur_ = &batches_[0];
    VisibilitySlots visibility_; // of both batches: one job of the device runs at a time
    Batch* presented_ = nullptr;
    bool stateDirty_ = true;
    ptrdiff_t lastClear_ = -1; // the last record when it is a clear, else -1

    // Vertex layout of the current draw.
    int offDiffuse_ = -1, offSpecular_ = -1, texOff_[kMaxStages] = {}, texSets_ = 0, vertexSize_ = 16;
    int nvec_ = 1;
    int texVecs_ = 0;  // texture coordinate pairs in the records
    int specVec_ = -1; // specular vector of the records (-1: not stored)
};

// The worker pool (worker_pool.cpp). A job is a list of tasks of `count` items each, run in order;
// it starts at once on the pool's workers, and the thread that joins it takes items too.
struct PoolTask {
    int count;
    void (*fn)(void* ctx, int index);
    void* ctx;
};
// helpers: the most workers that take the job's items (0: all of them; the thread that joins it
// takes items as well). spentNs, when given, gets the time the job's items took on all threads
// (nanoseconds), whole once the job is done. Returns the job's ticket.
uint64_t StartTasks(const PoolTask* tasks, int count, int helpers = 0,
                    std::atomic<int64_t>* spentNs = nullptr);
// The workers for a frame paced to a screen refresh of periodMs when the frame before took
// lastFrameMs on all threads: enough that it would be drawn in half a period, at least one; 0 (all
// of them) unpaced or with nothing measured yet.
int HelpersForPacedFrame(double lastFrameMs, double periodMs);
bool TasksDone(uint64_t ticket);
void FinishTasks(uint64_t ticket);
// Whether a started job runs beside the thread that started it (else it ran at once).
bool PoolHasWorkers();
// The threads a job runs on, and the slot of the calling thread among them: 0 for the thread that
// starts or joins a job (one at a time), 1 and up for the workers.
int PoolThreads();
int PoolThreadSlot();
// One task, joined at once.
void RunTiles(int count, void (*fn)(void* ctx, int index), void* ctx);

} // namespace d3d9sw
