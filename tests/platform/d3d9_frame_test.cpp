// Frame capture, the frame file and its replay; the game's recorded frames (bench/frames) drawn
// by the general pipeline and by the specialised spans at several thread counts.
#include "d3d9_fixture.h"
#include "platform/d3d9/device.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The sanitizers' allocation hooks (absent from a build without them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

using namespace d3d9test;

namespace {

std::vector<uint32_t> Checker(int size, uint32_t a, uint32_t b) {
    std::vector<uint32_t> px(size_t(size) * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            px[size_t(y) * size + x] = ((x ^ y) & 2) ? a : b;
    return px;
}

// A small frame: a render-target pass that the back buffer then samples, blended and specular
// draws, a clear of a rectangle and a scissored draw.
void DrawSampleFrame(TestDevice& t, IDirect3DTexture9* tex, IDirect3DTexture9* target) {
    IDirect3DDevice9* d = t.dev;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* rt = nullptr;
    d->GetRenderTarget(0, &back);
    target->GetSurfaceLevel(0, &rt);
    d->SetRenderTarget(0, rt);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    d->SetTexture(0, tex);
    t.Quad(2, 2, 30, 30, 0xFFFFFFFF);
    d->SetRenderTarget(0, back);
    t.Clear(0xFF000000);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetTexture(0, target);
    t.Quad(-0.5f, -0.5f, 40, 40, 0xC0FFFFFF, 0.6f);
    d->SetTexture(0, tex);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    t.Quad(10, 10, 60, 50, 0x80FF8040, 0.4f, 0, 0, 3, 2, 0x00202020);
    const D3DRECT r{40, 40, 50, 50};
    d->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    const RECT sc{0, 0, 32, 64};
    d->SetScissorRect(&sc);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    t.Quad(0, 30, 64, 64, 0xFF4080FF, 0.2f);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    d->SetTexture(0, nullptr);
    rt->Release();
    back->Release();
}

struct FrameFixture {
    TestDevice t{64, 64};
    IDirect3DTexture9* tex = nullptr;
    IDirect3DTexture9* target = nullptr;
    FrameFixture() {
        tex = t.Texture(8, 8, Checker(8, 0xFFFF0000, 0x8000FF00));
        t.dev->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                             nullptr);
    }
    ~FrameFixture() {
        tex->Release();
        target->Release();
    }
};

plat::D3D9Frame CaptureSample(FrameFixture& f) {
    plat::D3D9StartCapture(f.t.dev);
    DrawSampleFrame(f.t, f.tex, f.target);
    plat::D3D9Frame frame;
    EXPECT_TRUE(plat::D3D9FinishCapture(f.t.dev, &frame));
    return frame;
}

std::vector<uint32_t> Replay(const plat::D3D9Frame& frame) {
    TestDevice t(frame.width, frame.height, frame.depth);
    plat::D3D9FrameReplay replay(t.dev, frame);
    replay.Run();
    return t.Pixels();
}

TEST(D3D9FrameTest, ReplayOfASavedCaptureDrawsTheCapturedFrame) {
    FrameFixture f;
    plat::D3D9Frame frame = CaptureSample(f);
    const std::vector<uint32_t> drawn = f.t.Pixels();
    EXPECT_EQ(Fnv1a(drawn), 0xb6058fec751e6b12ull)
        << std::hex << "0x" << Fnv1a(drawn); // the image it always gave
    EXPECT_EQ(frame.textures.size(), 2u);    // the texture and the render target, once each
    plat::D3D9Frame loaded;
    const std::vector<uint8_t> bytes = plat::D3D9SaveFrame(frame);
    ASSERT_TRUE(plat::D3D9LoadFrame(bytes.data(), bytes.size(), &loaded));
    EXPECT_EQ(loaded.calls.size(), frame.calls.size());
    EXPECT_TRUE(Replay(loaded) == drawn);
    // A second run of the same replay starts from the frame's states, not from where the first ended.
    TestDevice t(loaded.width, loaded.height, loaded.depth);
    plat::D3D9FrameReplay replay(t.dev, loaded);
    replay.Run();
    replay.Run();
    EXPECT_TRUE(t.Pixels() == drawn);
}

TEST(D3D9FrameTest, CaptureKeepsOnlyTheCallsSinceItStarted) {
    FrameFixture f;
    f.t.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    plat::D3D9Frame frame = CaptureSample(f);
    EXPECT_EQ(frame.calls.front().kind, plat::D3D9FrameCall::kClear);
    EXPECT_EQ(frame.calls.front().target, 0); // the render-target pass comes first
    plat::D3D9Frame none;
    EXPECT_FALSE(plat::D3D9FinishCapture(f.t.dev, &none)) << "the capture ended with the first frame";
}

// Damaged files: each case breaks a saved frame in one way, and loading must refuse it.
struct Damage {
    const char* name;
    void (*frame)(plat::D3D9Frame&);      // before saving
    void (*bytes)(std::vector<uint8_t>&); // after saving
};

const Damage kDamages[] = {
    {"TruncatedFile", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
    {"EmptyFile", nullptr, [](std::vector<uint8_t>& b) { b.clear(); }},
    {"WrongMagic", nullptr, [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
    {"UnknownVersion", nullptr, [](std::vector<uint8_t>& b) { b[4] = 9; }},
    {"OversizedPayload", nullptr, [](std::vector<uint8_t>& b) { b[11] = 0x7F; }},
    {"CorruptCompression", nullptr, [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x55; }},
    {"TextureIndexOutOfRange", [](plat::D3D9Frame& f) { f.calls.back().texture[0] = 7; }, nullptr},
    {"TargetThatIsNotARenderTarget", [](plat::D3D9Frame& f) { f.calls.front().target = 1; }, nullptr},
    {"MoreVerticesThanStored",
     [](plat::D3D9Frame& f) {
         for (auto& c : f.calls)
             if (c.kind == plat::D3D9FrameCall::kDraw) c.primitiveCount = 1000;
     },
     nullptr},
    {"StateOutsideItsTable",
     [](plat::D3D9Frame& f) {
         f.calls[1].states.push_back({0, 0, 300, 1});
     },
     nullptr},
    {"ZeroSizedFrame", [](plat::D3D9Frame& f) { f.width = 0; }, nullptr},
    {"HugeTexture", [](plat::D3D9Frame& f) { f.textures[0].width = 100000; }, nullptr},
};

class D3D9FrameDamageTest : public testing::TestWithParam<Damage> {};

TEST_P(D3D9FrameDamageTest, LoadRefusesTheFile) {
    FrameFixture f;
    plat::D3D9Frame frame = CaptureSample(f);
    if (GetParam().frame) GetParam().frame(frame);
    std::vector<uint8_t> bytes = plat::D3D9SaveFrame(frame);
    if (GetParam().bytes) GetParam().bytes(bytes);
    plat::D3D9Frame loaded;
    loaded.width = 5;
    EXPECT_FALSE(plat::D3D9LoadFrame(bytes.data(), bytes.size(), &loaded));
    EXPECT_EQ(loaded.width, 0u) << "a refused file leaves an empty frame";
    EXPECT_TRUE(loaded.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, D3D9FrameDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

// The game's recorded frames: the general pipeline at one thread is the reference; the SSE2 and
// AVX2 spans at one and three threads must give the same bytes, and on AVX2 the general pipeline
// must draw less than 5% of the pixels.
std::vector<std::string> RecordedFrames() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(GAME_SOURCE_DIR) + "/bench/frames", ec))
        if (e.path().extension() == ".gframe") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Drawn {
    std::vector<uint32_t> pixels;
    double generalShare;
};

// The span builds: SSE2, AVX2 and (where the processor runs them) AVX-512.
enum class Isa { Sse2, Avx2, Avx512 };

// Whether the processor runs the build (and the switches now ask for it).
bool UseIsa(Isa isa) {
    const bool avx2 = isa != Isa::Sse2, avx512 = isa == Isa::Avx512;
    return plat::D3D9SetAvx2(avx2) == avx2 && plat::D3D9SetAvx512(avx512) == avx512;
}

Drawn ReplayOn(const plat::D3D9Frame& frame, bool fast, Isa isa, int threads) {
    plat::D3D9SetFastSpans(fast);
    UseIsa(isa);
    plat::D3D9SetThreadCount(threads);
    plat::D3D9CollectSpanStats(true);
    Drawn d{Replay(frame), 0.0};
    plat::D3D9CollectSpanStats(false);
    uint64_t all = 0, general = 0;
    for (const auto& s : plat::D3D9TakeSpanStats()) {
        all += s.pixels;
        if (s.general) general += s.pixels;
    }
    d.generalShare = all ? double(general) / double(all) : 0.0;
    return d;
}

// The images the recorded frames gave before the rasterizer learnt to leave out hidden and
// invisible work: any change to how a frame is drawn must keep every byte.
struct FrameChecksum {
    const char* name;
    uint64_t checksum;
};
const FrameChecksum kRecordedChecksums[] = {
    {"field_ground_1024x768", 0x22d84c323007ed30ull}, {"field_ground_800x600", 0xbade868721e08043ull},
    {"field_over_1024x768", 0x9554270c5842c2aull},    {"field_over_800x600", 0xdbdb0d775d06b524ull},
    {"field_usual_1024x768", 0x80b7fef17d280941ull},  {"field_usual_800x600", 0x6aa92abca8cbf1a3ull},
    {"opening_1024x768", 0xe627d79ccc86487ull},       {"opening_800x600", 0xb390e9ae6b88e4c8ull},
};

// The stored checksum of a recorded frame's file, or null for a recording not stored yet.
const FrameChecksum* StoredChecksum(const std::string& path) {
    const std::string name = std::filesystem::path(path).stem().string();
    for (const FrameChecksum& c : kRecordedChecksums)
        if (name == c.name) return &c;
    return nullptr;
}

TEST(D3D9RecordedFrameTest, EveryFrameKeepsTheImageItWasRecordedWith) {
    ScopedRasterSwitches guard;
    const std::vector<std::string> files = RecordedFrames();
    ASSERT_FALSE(files.empty()) << "no recorded frames in bench/frames";
    for (const std::string& path : files) {
        const std::string name = std::filesystem::path(path).stem().string();
        SCOPED_TRACE(name);
        plat::D3D9Frame frame;
        ASSERT_TRUE(plat::D3D9ReadFrameFile(path.c_str(), &frame));
        const FrameChecksum* want = StoredChecksum(path);
        for (const Isa isa : {Isa::Avx512, Isa::Avx2, Isa::Sse2}) {
            if (!UseIsa(isa)) continue; // not on this processor
            SCOPED_TRACE(int(isa));
            const uint64_t got = Fnv1a(ReplayOn(frame, true, isa, 2).pixels);
            if (!want) {
                ADD_FAILURE() << "no checksum for a new recording: {\"" << name << "\", 0x" << std::hex << got
                              << "ull},";
                break;
            }
            EXPECT_EQ(got, want->checksum) << std::hex << "0x" << got;
        }
    }
}

// A device that draws the same frame again hands its tiles to the threads in another order (the
// dearest of the last frame first): every replay must keep the recorded image.
TEST(D3D9RecordedFrameTest, FramesDrawnAgainOnOneDeviceKeepTheirImage) {
    ScopedRasterSwitches guard;
    const std::vector<std::string> files = RecordedFrames();
    ASSERT_FALSE(files.empty()) << "no recorded frames in bench/frames";
    for (const std::string& path : files) {
        const FrameChecksum* want = StoredChecksum(path);
        if (!want) continue; // a new recording is reported by the test above
        SCOPED_TRACE(want->name);
        plat::D3D9Frame frame;
        ASSERT_TRUE(plat::D3D9ReadFrameFile(path.c_str(), &frame));
        plat::D3D9SetThreadCount(3);
        TestDevice t(frame.width, frame.height, frame.depth);
        plat::D3D9FrameReplay replay(t.dev, frame);
        for (int run = 0; run < 3; run++) {
            // Left-over bytes of the last replay would hide a tile that is not drawn again.
            IDirect3DSurface9* back = nullptr;
            ASSERT_EQ(t.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
            D3DLOCKED_RECT lr;
            ASSERT_EQ(back->LockRect(&lr, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < frame.height; y++)
                std::memset(static_cast<uint8_t*>(lr.pBits) + size_t(y) * size_t(lr.Pitch), 0x5A,
                            frame.width * 4);
            back->UnlockRect();
            back->Release();
            replay.Run();
            const uint64_t got = Fnv1a(t.Pixels());
            EXPECT_EQ(got, want->checksum) << "replay " << run << std::hex << " 0x" << got;
        }
    }
}

// Heap allocations of the test's thread and of the raster's threads while counting is on (the
// hooks stay installed; they count nothing once the test is over).
std::atomic<bool> HeapCounting{false};
std::atomic<long> HeapAllocations{0};
std::thread::id HeapCountedThread;

void CountHeapAllocation(const volatile void*, size_t) {
    if (HeapCounting.load(std::memory_order_acquire) &&
        (std::this_thread::get_id() == HeapCountedThread || d3d9sw::PoolThreadSlot() > 0))
        HeapAllocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreHeapFree(const volatile void*) {}

class ScopedHeapCount {
  public:
    ScopedHeapCount() {
        HeapCountedThread = std::this_thread::get_id();
        HeapAllocations.store(0);
        HeapCounting.store(true, std::memory_order_release);
    }
    ~ScopedHeapCount() { HeapCounting.store(false); }
    ScopedHeapCount(const ScopedHeapCount&) = delete;
    ScopedHeapCount& operator=(const ScopedHeapCount&) = delete;
    long Allocations() const { return HeapAllocations.load(); }
};

// A frame drawn again takes nothing from the heap, whichever raster thread draws which tile: the
// device keeps its frame memory, and after its first frames every thread has room for the largest
// tile any of them drew.
TEST(D3D9RecordedFrameTest, AFrameDrawnAgainTakesNothingFromTheHeap) {
    static const bool hooked =
        __sanitizer_install_malloc_and_free_hooks &&
        __sanitizer_install_malloc_and_free_hooks(&CountHeapAllocation, &IgnoreHeapFree);
    if (!hooked) GTEST_SKIP() << "no allocation hooks in this build";
    ScopedRasterSwitches guard;
    const std::vector<std::string> files = RecordedFrames();
    ASSERT_FALSE(files.empty()) << "no recorded frames in bench/frames";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        plat::D3D9Frame frame;
        ASSERT_TRUE(plat::D3D9ReadFrameFile(path.c_str(), &frame));
        plat::D3D9SetThreadCount(3);
        TestDevice t(frame.width, frame.height, frame.depth);
        plat::D3D9FrameReplay replay(t.dev, frame);
        int w, h, pitch;
        replay.Run();
        ASSERT_NE(plat::D3D9BackBuffer(t.dev, &w, &h, &pitch), nullptr);
        // The tiles go to the threads in another order from the second frame on (the dearest first).
        for (int run = 0; run < 4; run++) {
            ScopedHeapCount count;
            replay.Run();
            plat::D3D9BackBuffer(t.dev, &w, &h, &pitch);
            EXPECT_EQ(count.Allocations(), 0) << "replay " << run;
        }
    }
}

TEST(D3D9RecordedFrameTest, EveryPathAndThreadCountDrawsTheGeneralPipelinesBytes) {
    ScopedRasterSwitches guard;
    const std::vector<std::string> files = RecordedFrames();
    ASSERT_FALSE(files.empty()) << "no recorded frames in bench/frames";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        plat::D3D9Frame frame;
        ASSERT_TRUE(plat::D3D9ReadFrameFile(path.c_str(), &frame));
        const Drawn general = ReplayOn(frame, false, Isa::Sse2, 1);
        EXPECT_TRUE(ReplayOn(frame, true, Isa::Sse2, 3).pixels == general.pixels) << "SSE2";
        for (const Isa isa : {Isa::Avx2, Isa::Avx512}) {
            if (!UseIsa(isa)) continue; // not on this processor
            const char* build = isa == Isa::Avx2 ? "AVX2" : "AVX-512";
            for (int threads : {1, 3}) {
                const Drawn wide = ReplayOn(frame, true, isa, threads);
                EXPECT_TRUE(wide.pixels == general.pixels) << build << " at " << threads << " threads";
                EXPECT_LT(wide.generalShare, 0.05);
            }
        }
    }
}

} // namespace
