// Test-facing controls of the software Direct3D device: reading the back buffer, recording the
// draws of a frame, failure injection for device loss and Reset, the adapter the Direct3D object
// reports, and the rasterizer's threads.
#pragma once

#include "d3d9.h"
#include "d3d9_shade.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// One DrawPrimitiveUP call as the device saw it, with the states in force.
struct D3D9DrawRecord {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    DWORD fvf;
    UINT stride;
    std::vector<BYTE> vertices; // the caller's vertex bytes
    DWORD renderState[D3D9_RENDERSTATE_COUNT];
    DWORD stageState[8][D3D9_STAGESTATE_COUNT];
    DWORD samplerState[8][D3D9_SAMPLERSTATE_COUNT];
    IDirect3DBaseTexture9* texture[8]; // not referenced: compare, don't use
    IDirect3DSurface9* renderTarget;   // not referenced
    RECT scissor;
    D3D9Shade shade; // the effect pass bound (fn null: none)
};

// Starts (clearing earlier records) or stops keeping a record of every draw.
void D3D9SetRecording(IDirect3DDevice9* device, bool on);
const std::vector<D3D9DrawRecord>& D3D9Records(IDirect3DDevice9* device);

// Finishes pending drawing and returns the back buffer (A8R8G8B8 rows, pitch in pixels). After
// Present it holds the presented image until the next frame draws over it.
const uint32_t* D3D9BackBuffer(IDirect3DDevice9* device, int* width, int* height, int* pitch);

// Device loss: TestCooperativeLevel returns `level` (D3D_OK, D3DERR_DEVICELOST or
// D3DERR_DEVICENOTRESET) until a Reset succeeds; while it is not D3D_OK, Present returns
// D3DERR_DEVICELOST and draws are dropped.
void D3D9SetCooperativeLevel(IDirect3DDevice9* device, HRESULT level);
// The next `count` Reset calls fail with `result` and leave the device lost.
void D3D9FailNextResets(IDirect3DDevice9* device, int count, HRESULT result = D3DERR_DEVICELOST);

// What the Direct3D object reports of its adapter: capabilities, the formats its checks pass and
// the multisample types they take, and the result of CreateDevice. The default is the software
// device's own; tests of the device layer set others (through ScopedD3D9Adapter).
struct D3D9MultiSampleSupport {
    D3DFORMAT format; // a back-buffer or depth-stencil format
    D3DMULTISAMPLE_TYPE type;
    DWORD qualityLevels;
};
struct D3D9AdapterProfile {
    D3DCAPS9 caps;                                    // GetDeviceCaps (DeviceType is the one asked for)
    std::vector<D3DFORMAT> backBufferFormats;         // CheckDeviceType passes these
    std::vector<D3DFORMAT> depthFormats;              // CheckDeviceFormat passes these as depth-stencil
    std::vector<D3D9MultiSampleSupport> multiSamples; // besides NONE, which every format takes
    HRESULT createDevice;                             // D3D_OK, or what CreateDevice fails with
};
D3D9AdapterProfile D3D9DefaultAdapter();
const D3D9AdapterProfile& D3D9Adapter();
void D3D9SetAdapter(const D3D9AdapterProfile& profile);

// Sets an adapter profile for its life and puts the earlier one back.
class ScopedD3D9Adapter {
  public:
    explicit ScopedD3D9Adapter(const D3D9AdapterProfile& profile) : saved_(D3D9Adapter()) {
        D3D9SetAdapter(profile);
    }
    ~ScopedD3D9Adapter() { D3D9SetAdapter(saved_); }
    ScopedD3D9Adapter(const ScopedD3D9Adapter&) = delete;
    ScopedD3D9Adapter& operator=(const ScopedD3D9Adapter&) = delete;

  private:
    D3D9AdapterProfile saved_;
};

// Rasterizer threads: 0 = one per core the process may run on (default, or the GAME_RASTER_THREADS
// environment variable), 1 = everything on the calling thread. The pixels are the same at any count.
void D3D9SetThreadCount(int threads);
int D3D9ThreadCount();   // the threads in use
int D3D9ThreadSetting(); // what D3D9SetThreadCount last asked for (0 at start)

// The rasterizer's AVX2 span routines, used where the processor has them (and the environment
// variable GAME_RASTER_AVX2 is not 0); false forces the SSE2 ones (for tests and debugging). The pixels are
// the same either way. Applies to states compiled after the call; returns whether AVX2 is now in use.
bool D3D9SetAvx2(bool allowed);
// Where AVX2 is in use and the processor has AVX-512 (F, BW, VL, DQ; the environment variable
// GAME_RASTER_AVX512 not 0), the commonest draws (one modulating stage on a wrapped power-of-two
// texture) take sixteen pixels a group; false keeps them on the AVX2 routines. The pixels are the
// same either way. Applies to states compiled after the call; returns whether AVX-512 is now in use.
bool D3D9SetAvx512(bool allowed);
// Where AVX2 is in use, the spans of a draw that average fewer than `pixels` pixels (-1: the
// device's own choice, 0: none) take the SSE2 routine where the state has one: a short span leaves
// most of an eight-pixel group empty. The pixels are the same either way.
void D3D9SetShortSpans(int pixels);
// false draws every state through the general pixel pipeline (the reference the specialised
// spans are checked against); applies to states compiled after the call.
void D3D9SetFastSpans(bool allowed);
// false shades every fragment of every draw, also those a later opaque draw of the frame covers
// and the draws that change no pixel (the reference the skipping is checked against); applies to
// draws made after the call. The pixels are the same either way.
void D3D9SetSkipUnseen(bool allowed);

// Frame capture: every Clear and DrawPrimitiveUP between two Presents, with the states, targets
// and texture images they use, kept apart from the device so that the frame can be saved to a
// file and replayed on another device (the game-frame benchmark, the identity tests).

// One state change before a call: group 0 render state, 1 stage state, 2 sampler state.
struct D3D9FrameState {
    uint8_t group, stage;
    uint16_t index;
    uint32_t value;
};

// A texture as captured: its A8R8G8B8 words, every level, at the moment the frame was presented.
struct D3D9FrameTexture {
    UINT width, height;
    DWORD usage; // D3DUSAGE_RENDERTARGET: also a target of the frame
    std::vector<std::vector<uint32_t>> levels;
};

struct D3D9FrameCall {
    enum Kind : uint32_t { kDraw = 0, kClear = 1 };
    uint32_t kind;
    int target; // texture drawn into (level 0), -1: the back buffer
    bool depth; // the depth surface of the back buffer is set
    D3DVIEWPORT9 viewport;
    RECT scissor;
    std::vector<D3D9FrameState> states; // changes since the previous call (all states on the first)
    // Draws.
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    DWORD fvf;
    UINT stride;
    int texture[8]; // -1: none
    std::vector<BYTE> vertices;
    // Clears.
    DWORD flags;
    D3DCOLOR color;
    float z;
    std::vector<D3DRECT> rects;
};

struct D3D9Frame {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool depth = false; // the back buffer has a depth surface
    std::vector<D3D9FrameTexture> textures;
    std::vector<D3D9FrameCall> calls;
};

// Starts capturing the calls (dropping an unfinished capture); draws with an effect pass's shade
// bound are captured without it.
void D3D9StartCapture(IDirect3DDevice9* device);
// Ends the capture and builds the frame; false when nothing was captured.
bool D3D9FinishCapture(IDirect3DDevice9* device, D3D9Frame* frame);

// The frame file: "GFRM", version, then the frame compressed with zlib. Load refuses a file
// that is truncated, oversized or refers to what it does not hold.
std::vector<uint8_t> D3D9SaveFrame(const D3D9Frame& frame);
bool D3D9LoadFrame(const uint8_t* data, size_t size, D3D9Frame* frame);
bool D3D9WriteFrameFile(const D3D9Frame& frame, const char* path);
bool D3D9ReadFrameFile(const char* path, D3D9Frame* frame);

// Replays a frame into a device of the frame's size (and depth): creates its textures once, then
// each Run issues every call as the game did. The device must outlive the replay.
class D3D9FrameReplay {
  public:
    D3D9FrameReplay(IDirect3DDevice9* device, const D3D9Frame& frame);
    ~D3D9FrameReplay();
    D3D9FrameReplay(const D3D9FrameReplay&) = delete;
    D3D9FrameReplay& operator=(const D3D9FrameReplay&) = delete;
    void Run();

  private:
    IDirect3DDevice9* device_;
    const D3D9Frame& frame_;
    std::vector<IDirect3DTexture9*> textures_;
    std::vector<IDirect3DSurface9*> targets_; // level 0 of each texture
    IDirect3DSurface9* back_ = nullptr;
    IDirect3DSurface9* depth_ = nullptr;
};

// Span statistics: while on, every span routine call is counted (pixels shaded, pixels written,
// processor cycles) under the pixel-state signature of its draw. For the frame histogram of the
// game-frame benchmark; collect at one rasterizer thread for times that add up.
struct D3D9SpanStat {
    std::string signature;
    bool general;    // drawn by the general pipeline
    uint64_t pixels; // handed to the span routines: shaded
    // Those that passed the depth and alpha tests and were written (pixels over written is the
    // shading spent on pixels that came to nothing).
    uint64_t written;
    uint64_t spans, cycles;
};
void D3D9CollectSpanStats(bool on);
std::vector<D3D9SpanStat> D3D9TakeSpanStats();

} // namespace plat
