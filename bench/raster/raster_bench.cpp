// Speed of the software Direct3D device at 1024x768: full-screen fill, a textured scene and
// sprites, each at a given rasterizer thread count (the argument).
#include "d3d9.h"
#include "platform/d3d9_record.h"
#include "platform/d3d9_shade.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <ctime>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

// The members follow the order that kFvf2 implies, and the draw passes sizeof(Vertex) as the
// stride; adding or moving a member means changing the format with it.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1;
};
// XYZRHW marks positions as already transformed: x and y are screen pixels and rhw is the
// reciprocal w used for perspective.
constexpr DWORD kFvf2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

struct Vertex1 {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
constexpr DWORD kFvf1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// A linear congruential generator modulo 2^32. The low eight bits, which repeat soonest in such a
// generator, are dropped, leaving a 24-bit result. Callers seed it with constants, so each run
// draws the same picture.
uint32_t Next(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}
// Maps 16 random bits onto lo to hi with both ends reachable: 0 gives lo and 65535 gives hi.
float Rnd(uint32_t& s, float lo, float hi) {
    return lo + (hi - lo) * float(Next(s) & 0xFFFF) / 65535.0f;
}

// Owns a device, its two textures and the rasterizer's thread count for the length of one
// benchmark function.
class Bench {
  public:
    explicit Bench(int threads) {
        // The thread count is not tied to a device, so it is set before the device is made and put
        // back to 0 in the destructor.
        plat::D3D9SetThreadCount(threads);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kW;
        pp.BackBufferHeight = kH;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        uint32_t s = 7;
        for (int i = 0; i < 2; i++) {
            dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex[i], nullptr);
            D3DLOCKED_RECT lr;
            tex[i]->LockRect(0, &lr, nullptr, 0);
            for (int p = 0; p < 256 * 256; p++)
                static_cast<uint32_t*>(lr.pBits)[p] = Next(s) | 0x80000000u;
            tex[i]->UnlockRect(0);
        }
    }
    ~Bench() {
        // The stages are unbound first because a bound texture is still referenced by the device;
        // then the textures go, then the device, then the interface that made it.
        dev->SetTexture(0, nullptr);
        dev->SetTexture(1, nullptr);
        for (auto* t : tex)
            t->Release();
        dev->Release();
        d3d->Release();
        plat::D3D9SetThreadCount(0);
    }
    // Asking for the back buffer waits until the raster work is done. Without this call a timed
    // pass could end with pixels still pending.
    void Finish() {
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch));
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DTexture9* tex[2] = {};
};

// Processor time of the calling thread alone; work done by the rasterizer's other threads is not
// in it.
double ThreadCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

int ThreadsArg(const benchmark::State& state) {
    // An argument of 0 becomes the core count, so Arg(0) on an eight-core machine runs with 8
    // threads.
    int n = int(state.range(0));
    return n == 0 ? int(std::thread::hardware_concurrency()) : n;
}

void SetLabel(benchmark::State& state) {
    state.SetLabel(std::to_string(ThreadsArg(state)) + " threads of " +
                   std::to_string(std::thread::hardware_concurrency()) + " cores");
}

// Four full-screen layers: two bilinear stages, alpha blending, depth test.
void BM_Fill(benchmark::State& state) {
    Bench b(ThreadsArg(state));
    IDirect3DDevice9* d = b.dev;
    d->SetFVF(kFvf2);
    d->SetTexture(0, b.tex[0]);
    d->SetTexture(1, b.tex[1]);
    for (int s = 0; s < 2; s++) {
        d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    // Stage 1 reads the second coordinate pair, u1 and v1; the fill thus samples two textures at
    // different places.
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // The source alpha is diffuse 0xC0 times two texels of 0x80, about 0.75 x 0.5 x 0.5 = 0.19, so
    // each layer lets the ones beneath show through.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    auto layer = [&](float z, float shift) {
        // Direct3D 9 puts pixel centres on whole coordinates, so edges at -0.5 and 1023.5 cover
        // columns 0 to 1023 exactly.
        float x0 = -0.5f, y0 = -0.5f, x1 = kW - 0.5f, y1 = kH - 0.5f;
        // The first texture repeats 4 times across and 3 times down, 1024 by 768 texels, or one
        // per pixel. The second repeats 3 by 4, so it is magnified across and minified down.
        Vertex v[4] = {{x0, y0, z, 1, 0xC0FFFFFF, 0, shift, 0, 0, shift},
                       {x1, y0, z, 1, 0xC0FFFFFF, 0, shift + 4, 0, 3, shift},
                       {x0, y1, z, 1, 0xC0FFFFFF, 0, shift, 3, 0, shift + 4},
                       {x1, y1, z, 1, 0xC0FFFFFF, 0, shift + 4, 3, 3, shift + 4}};
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    };
    for (auto _ : state) {
        // The depth clear is needed on each pass: against the 0.6 left by the last layer, the next
        // pass's first layer at 0.9 would fail the depth test.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // Depths run 0.9, 0.8, 0.7, 0.6, back to front, so every layer passes LESSEQUAL and all
        // four are fully shaded and blended.
        for (int i = 0; i < 4; i++)
            layer(0.9f - 0.1f * float(i), 0.13f * float(i));
        b.Finish();
    }
    // One pass is 4 x 1024 x 768 = 3,145,728 pixels, and the rate divides the total by the
    // measured time.
    state.counters["Mpix/s"] =
        benchmark::Counter(4.0 * kW * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    SetLabel(state);
}

// The same number of pixels moved by memcpy, for scale.
void BM_FillMemcpy(benchmark::State& state) {
    std::vector<uint32_t> src(size_t(kW) * kH, 0x12345678), dst(size_t(kW) * kH);
    for (auto _ : state) {
        for (int i = 0; i < 4; i++) {
            std::memcpy(dst.data(), src.data(), dst.size() * 4);
            // Tells the compiler that memory may be read here, so it cannot drop the repeated
            // copies.
            benchmark::ClobberMemory();
        }
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(4.0 * kW * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// 20,000 textured, depth-tested right triangles with legs of `leg` pixels, a third of them blended,
// drawn in batches of 100 with the state changes an engine makes between materials.
void Scene(benchmark::State& state, int threads, float leg) {
    Bench b(threads);
    IDirect3DDevice9* d = b.dev;
    d->SetFVF(kFvf1);
    d->SetTexture(0, b.tex[0]);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    constexpr int kTris = 20000, kBatch = 100;
    std::vector<Vertex1> verts(kTris * 3);
    uint32_t s = 99;
    const float texels = leg / 256.0f; // about one texel a pixel
    for (int i = 0; i < kTris; i++) {
        // The ranges stop a leg and a pixel short of the edges, so no triangle leaves the screen:
        // with a leg of 15.5, x ends at 1007.5 and the right corner at 1023.
        float x = Rnd(s, 0, kW - leg - 1), y = Rnd(s, 0, kH - leg - 1), z = Rnd(s, 0.05f, 0.95f);
        // The corners get q, 0.9q and 1.1q as rhw, so texture coordinates need perspective
        // correction rather than plain linear steps.
        float q = Rnd(s, 0.5f, 1.0f), u = Rnd(s, 0, 1), v = Rnd(s, 0, 1);
        D3DCOLOR c = 0x90000000u | (Next(s) & 0xFFFFFF);
        verts[3 * i + 0] = {x, y, z, q, c, 0, u, v};
        verts[3 * i + 1] = {x + leg, y, z, q * 0.9f, c, 0, u + texels, v};
        verts[3 * i + 2] = {x, y + leg, z, q * 1.1f, c, 0, u, v + texels};
    }
    auto submit = [&] {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (int batch = 0; batch < kTris / kBatch; batch++) {
            // Batches 2, 5, 8 up to 197 are blended, 66 of the 200. They test depth but do not
            // write it, so they never hide what is drawn later.
            bool blended = batch % 3 == 2;
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, blended);
            d->SetRenderState(D3DRS_ZWRITEENABLE, !blended);
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kBatch, &verts[size_t(batch) * kBatch * 3],
                               sizeof(Vertex1));
        }
    };
    // The first frame grows the device's frame memory; a game pays that once, not every frame.
    submit();
    // Waits for the warm-up frame, so none of its raster work falls into the first timed pass.
    b.Finish();
    double rasterMs = 0, submitMs = 0, submitCpuMs = 0;
    for (auto _ : state) {
        auto s0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuMs();
        submit();
        auto t0 = std::chrono::steady_clock::now();
        submitMs += std::chrono::duration<double, std::milli>(t0 - s0).count();
        // The clock t0 is read before this line and serves as both the end of submission and the
        // start of the raster wait, so the two wall times leave no gap.
        submitCpuMs += ThreadCpuMs() - c0;
        b.Finish();
        // This is the time the caller spends waiting in Finish; raster work already done during
        // submit would count under submission.
        rasterMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // Submission and setup run on the calling thread; the raster runs on the pool.
    // (and its processor time, which the machine's other load does not inflate).
    state.counters["submit_ms"] = submitMs / double(state.iterations());
    state.counters["submit_cpu_ms"] = submitCpuMs / double(state.iterations());
    state.counters["raster_ms"] = rasterMs / double(state.iterations());
}

// The dense scene: triangles of about 120 pixels (legs of 15.5).
void BM_Scene(benchmark::State& state) {
    // Half of 15.5 x 15.5 is about 120 pixels.
    Scene(state, ThreadsArg(state), 15.5f);
    SetLabel(state);
}

// The dense scene at one thread by triangle size (the first argument, a leg in pixels) and span
// routines (the second): 0 AVX2 throughout (AVX-512 for the lean states where the processor has it),
// 1 SSE2 throughout, 2 the device's choice by span length.
void BM_SceneBySize(benchmark::State& state) {
    const int spans = int(state.range(1));
    // The switches apply to the whole process and must be set before Scene builds its device and
    // draws. Choice 0 gives AVX2 with short spans 0, choice 1 turns AVX2 off, and choice 2 gives
    // AVX2 with short spans -1.
    plat::D3D9SetAvx2(spans != 1);
    plat::D3D9SetShortSpans(spans == 2 ? -1 : 0);
    // A size argument of 4 becomes a leg of 3.5 pixels, a triangle of about 6 pixels.
    Scene(state, 1, float(state.range(0)) - 0.5f);
    // Put back to the settings of choice 2, so the benchmarks that run afterwards are not measured
    // with this run's switches.
    plat::D3D9SetAvx2(true);
    plat::D3D9SetShortSpans(-1);
    // The widest spans take the lean states on AVX-512 where the processor has it.
    const char* wide = plat::D3D9SetAvx512(true) ? "AVX2 and AVX-512" : "AVX2";
    // Indexed by the second argument, so the order must match the 0, 1, 2 given at registration.
    const char* kNames[] = {wide, "SSE2", "chosen"};
    state.SetLabel(std::string(kNames[spans]) + " spans, legs of " + std::to_string(state.range(0) - 0.5) +
                   " pixels");
}

// 2,000 alpha-blended 32x32 screen quads, one draw each.
// A post-process style shade: grey by luminance, scaled.
uint32_t GreyShade(uint32_t argb, const float* params) {
    // The weights add up to 1, so white scaled by 0.9 gives 229.5, which is cut to 229. Only the
    // top is clamped, so params[0] must not be negative.
    const float l =
        (float(argb >> 16 & 0xFF) * 0.3f + float(argb >> 8 & 0xFF) * 0.59f + float(argb & 0xFF) * 0.11f) *
        params[0];
    const uint32_t g = l > 255.0f ? 255u : uint32_t(l);
    // Alpha passes through unchanged, which keeps the blending the same with and without the
    // shade.
    return (argb & 0xFF000000u) | g << 16 | g << 8 | g;
}

// 2000 blended 32x32 sprites; with shaded, under an effect pass's shade.
void Sprites(benchmark::State& state, bool shaded) {
    Bench b(ThreadsArg(state));
    IDirect3DDevice9* d = b.dev;
    plat::D3D9Shade shade{};
    shade.fn = &GreyShade;
    shade.params[0] = 0.9f;
    if (shaded) plat::D3D9SetShade(d, &shade);
    d->SetFVF(kFvf1);
    d->SetTexture(0, b.tex[1]);
    // With no depth test each sprite is drawn in full over the earlier ones, and the frame's clear
    // can leave the depth buffer alone.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // An x and a y for each of the 2,000 sprites, drawn once, so every frame has the same layout.
    std::vector<float> pos(4000);
    uint32_t s = 5;
    for (float& p : pos)
        p = float(Next(s) % 1000);
    auto frame = [&] {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int i = 0; i < 2000; i++) {
            // The remainder keeps sprites wholly on screen: x runs from 0 to 991 and y from 0 to
            // 735, so a stored y of 900 lands on 164. The half pixel lines the edges up with pixel
            // borders.
            float x = float(int(pos[2 * i]) % (kW - 32)) - 0.5f,
                  y = float(int(pos[2 * i + 1]) % (kH - 32)) - 0.5f;
            // 0.125 of a 256-texel texture is 32 texels, one for each pixel of the sprite.
            Vertex1 v[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                            {x + 32, y, 0, 1, 0xFFFFFFFF, 0, 0.125f, 0},
                            {x, y + 32, 0, 1, 0xFFFFFFFF, 0, 0, 0.125f},
                            {x + 32, y + 32, 0, 1, 0xFFFFFFFF, 0, 0.125f, 0.125f}};
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex1));
        }
        b.Finish();
    };
    frame(); // grows the frame memory
    for (auto _ : state)
        frame();
    // Detached here because shade is a local declared after b, so it is gone before b releases the
    // device.
    plat::D3D9SetShade(d, nullptr);
    SetLabel(state);
}

void BM_Sprites(benchmark::State& state) {
    Sprites(state, false);
}
void BM_ShadedSprites(benchmark::State& state) {
    Sprites(state, true);
}

// Argument: rasterizer threads (0 = one per core).
BENCHMARK(BM_Fill)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without UseRealTime the rate goes by processor time, which suits a copy made on the calling
// thread.
BENCHMARK(BM_FillMemcpy)->Unit(benchmark::kMillisecond);
// Wall time is needed here: the default clock counts only the calling thread and would miss the
// work of the pool.
BENCHMARK(BM_Scene)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Eight sizes by three span choices make 24 runs.
BENCHMARK(BM_SceneBySize)
    ->ArgsProduct({{4, 6, 8, 12, 16, 24, 32, 48}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Sprites)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadedSprites)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
