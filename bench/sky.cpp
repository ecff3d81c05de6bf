// Speed of the sky: one frame of the sample's start sky (a textured dome and a cloud layer) and one
// in the middle of a cross-fade (two sets, four domes) drawn through the pipeline and rasterized
// at 1024x768. The sky covers the whole upper view every frame, so this is its cost per frame.
#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "platform/d3d9_record.h"

#include "bench_device.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 1024, kH = 768;

class SkyScene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;

    // The domes' binary copies are written beside them: work on a copy of the sample.
    BenchGameFolder folder{"sky", {"effect/sky"}};

    SkyScene() {
        InitSinCosTables();
        MainPipeline.AllocateBuffers(0);
        MainPipeline.UseAngleView();
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        SetFogAndClearColor(0, 0, 0);
        MainSky.Init();
        MainSky.LoadFile("Effect\\Sky\\test32.txt");
    }
    ~SkyScene() { MainSky.ReleaseSets(); }
    void Frame() {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        dev->BeginScene();
        DrawSkyAlways(0, 20 * 256, 0, -200, 700, 0);
        dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch)); // waits for the tiles
    }

    // The share of the back buffer the sky covered, to show the frames are real.
    double Covered() {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(dev, &w, &h, &pitch);
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += (p[y * pitch + x] & 0xFFFFFF) != 0;
        return double(n) / (double(w) * h);
    }
};

void BM_SkyFrame(benchmark::State& state) {
    SkyScene scene;
    for (auto _ : state)
        scene.Frame();
    state.counters["covered"] = scene.Covered();
}
BENCHMARK(BM_SkyFrame)->Unit(benchmark::kMillisecond);

void BM_SkyCrossFadeFrame(benchmark::State& state) {
    SkyScene scene;
    MainSky.SetSky(3, 9);
    for (int i = 0; i < 150; ++i)
        MainSky.Step();
    for (auto _ : state)
        scene.Frame();
    state.counters["covered"] = scene.Covered();
}
BENCHMARK(BM_SkyCrossFadeFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
