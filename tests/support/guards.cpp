/*
 * Copies process-wide state when a guard is built and writes it back when the guard is destroyed.
 * The device and config guards hold their copy in a heap-allocated Saved, while the thread count
 * and refresh period fit in one member. SavedBytes copies raw memory into a buffer drawn from a
 * pool shared under one mutex, and returns that buffer after restoring. Guards on the same state
 * must end in reverse order of construction, or an older value is overwritten by a newer one.
 */
#include "support/guards.h"

#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "platform/d3d9_record.h"
#include "platform/display/present.h"
#include "win32_window.h"

#include <memory>
#include <mutex>
#include <vector>

namespace testing_support {

// The member initializers take the snapshot, so `new Saved` is the whole save step. Interface
// pointers are copied without AddRef.
struct ScopedDeviceGlobals::Saved {
    IDirect3D9* d3d = lpD3D;
    IDirect3DDevice9* device = lpD3DDevice;
    D3DPRESENT_PARAMETERS presentParameters = d3dpp;
    D3DDISPLAYMODE displayMode = d3ddm;
    D3DCAPS9 caps = d3dCaps;
    int windowed = bWindowed;
    int screenWidth = ScreenWidth;
    int screenHeight = ScreenHeight;
    ID3DXLine* line = lpD3DLine;
    DXPostProcess* postProcess = lpPostProcess;
    ID3DXFont* font = TextFont;
    ID3DXFont* fontBold = TextFontBold;
};

ScopedDeviceGlobals::ScopedDeviceGlobals() : saved_(new Saved) {}

// A global added to Saved needs its own line here too, or it is saved but not restored.
ScopedDeviceGlobals::~ScopedDeviceGlobals() {
    lpD3D = saved_->d3d;
    lpD3DDevice = saved_->device;
    d3dpp = saved_->presentParameters;
    d3ddm = saved_->displayMode;
    d3dCaps = saved_->caps;
    bWindowed = saved_->windowed;
    ScreenWidth = saved_->screenWidth;
    ScreenHeight = saved_->screenHeight;
    lpD3DLine = saved_->line;
    lpPostProcess = saved_->postProcess;
    TextFont = saved_->font;
    TextFontBold = saved_->fontBold;
    delete saved_;
}

namespace {

// The buffers of the copies that were put back, for the next copies (by size, smallest first
// taken). The process keeps them: the same tables are guarded test after test.
struct FreeBuffer {
    size_t capacity;
    std::unique_ptr<unsigned char[]> bytes;
};
std::mutex FreeBuffersLock;
std::vector<FreeBuffer>& FreeBuffers() {
    // Allocated once and not deleted, so the pool outlives static destruction.
    static auto* buffers = new std::vector<FreeBuffer>();
    return *buffers;
}

// Best fit: with free buffers of 100, 400 and 200 bytes, a request for 150 gets the 200 one, and
// *capacity reports 200 so that it goes back under its real size.
unsigned char* TakeBuffer(size_t size, size_t* capacity) {
    std::lock_guard<std::mutex> lock(FreeBuffersLock);
    std::vector<FreeBuffer>& free = FreeBuffers();
    auto best = free.end();
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->capacity >= size && (best == free.end() || it->capacity < best->capacity)) best = it;
    if (best == free.end()) {
        *capacity = size;
        return new unsigned char[size ? size : 1];
    }
    *capacity = best->capacity;
    // Ownership must leave the entry before erase destroys it, or the returned pointer would
    // dangle.
    unsigned char* bytes = best->bytes.release();
    free.erase(best);
    return bytes;
}

void GiveBackBuffer(unsigned char* bytes, size_t capacity) {
    std::lock_guard<std::mutex> lock(FreeBuffersLock);
    FreeBuffers().push_back({capacity, std::unique_ptr<unsigned char[]>(bytes)});
}

} // namespace

SavedBytes::SavedBytes(void* at, size_t size) : at_(at), size_(size), capacity_(0), copy_(nullptr) {
    copy_ = TakeBuffer(size, &capacity_);
    std::memcpy(copy_, at, size);
}

SavedBytes::SavedBytes(SavedBytes&& other) noexcept
    : at_(other.at_), size_(other.size_), capacity_(other.capacity_), copy_(other.copy_) {
    // A null copy_ makes the moved-from destructor do nothing. Otherwise a growing vector of these
    // would restore the region early and give one buffer back twice.
    other.copy_ = nullptr;
}

SavedBytes::~SavedBytes() {
    if (!copy_) return;
    std::memcpy(at_, copy_, size_);
    GiveBackBuffer(copy_, capacity_);
}

struct ScopedConfig::Saved {
    smCONFIG config = smConfig;
};

ScopedConfig::ScopedConfig() : saved_(new Saved) {}

ScopedConfig::~ScopedConfig() {
    smConfig = saved_->config;
    delete saved_;
}

ScopedRasterThreads::ScopedRasterThreads() : threads_(plat::D3D9ThreadSetting()) {}

// The initializer reads the old setting before the body changes it.
ScopedRasterThreads::ScopedRasterThreads(int threads) : threads_(plat::D3D9ThreadSetting()) {
    plat::D3D9SetThreadCount(threads);
}

ScopedRasterThreads::~ScopedRasterThreads() {
    plat::D3D9SetThreadCount(threads_);
}

ScopedRefreshPeriod::ScopedRefreshPeriod(double ms) : ms_(plat::RefreshPeriodMs()) {
    plat::SetRefreshPeriodMs(ms);
}

ScopedRefreshPeriod::~ScopedRefreshPeriod() {
    plat::SetRefreshPeriodMs(ms_);
}

ScopedWindowLayer::ScopedWindowLayer() {
    plat::WindowLayerReset();
}

ScopedWindowLayer::~ScopedWindowLayer() {
    plat::WindowLayerReset();
}

} // namespace testing_support
