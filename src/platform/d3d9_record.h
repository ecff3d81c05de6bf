// Test-facing controls of the software Direct3D device: reading the back buffer, recording the
// draws of a frame, failure injection for device loss and Reset, the adapter the Direct3D object
// reports, and the rasterizer's threads.
#pragma once

#include "d3d9.h"
#include "d3d9_shade.h"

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

// Rasterizer threads: 0 = one per core (default, or the GAME_RASTER_THREADS environment
// variable), 1 = everything on the calling thread. The pixels are the same at any count.
void D3D9SetThreadCount(int threads);
int D3D9ThreadCount();

// The rasterizer's AVX2 span routines, used where the processor has them (and the environment
// variable GAME_RASTER_AVX2 is not 0); false forces the SSE2 ones (for tests and debugging). The pixels are the same either way. Applies to states compiled
// after the call; returns whether AVX2 is now in use.
bool D3D9SetAvx2(bool allowed);

} // namespace plat
