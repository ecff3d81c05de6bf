// Speed of the scripted particles: the sample scripts running in the manager at the game's 70 steps
// a second (particles stepped per second), and frames of N live particles stepped once and drawn
// through the pipeline and the software device at 1024x768, with the rasterizer on 1 or 2
// threads. A frame fits the game when step and draw together take less than 1000/70 ms.
// "allocs/step" counts the heap allocations of the steps: the particle pools are made at a
// script's start, so a step makes none. "Queue" is the frame without the rasterizer.
#include "base/process_globals.h"
#include "d3d9.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "platform/d3d9_record.h"

#include "../allocation_count.h"
#include "../bench_device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMap = 256;

// A cloud of camera-facing glows like the sample's fire and flashes: each emitter keeps 1000
// particles alive, fading and drifting, spread over the view 150 to 350 map units ahead.
const char kCloud[] = R"(ParticleSystem "cloud" 1 {
    EventSequence "glow" {
        SourceBlendMode = BLEND_LAMP
        ParticleType = TYPE_ONE
        Texture = "glow.bmp"
        NumParticles = 1000
        EmitRate = 70000
        Lifetime = 1000
        EmitRadius = XYZ(Random(-150, 150), Random(-60, 60), Random(-100, 100))
        Gravity = XYZ(0, Random(-1, 1), 0)
        Initial Size = Random(3, 6)
        Initial Color = RGBA(255, Random(120, 220), 80, 200)
        Fade So At 30 Color = RGBA(255, 60, 20, 120)
        Initial Velocity = XYZ(Random(-2, 2), Random(-2, 2), Random(-2, 2))
    }
})";

class ParticleScene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;

    BenchGameFolder folder{"particles", {"effect", "game"}}; // the sample's scripts and textures

    ParticleScene() {
        InitSinCosTables();
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        SetFogAndClearColor(0, 0, 0);
        MainPipeline.AllocateBuffers(0);
        MainPipeline.UseAngleView();
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
        LoadParticleScripts();
        MainParticleScripts.store.AddScript(kCloud, "cloud");
    }
    ~ParticleScene() {
        ClearParticleScripts();
        MainParticleScripts.store.Reset();
        MainPipeline.SetMaterials(nullptr);
        FreeImageMaterials();
    }

    // Live particles of every running emitter.
    static long Live() {
        long n = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.IsAlive())
                for (const auto& s : e.sequences)
                    if (s->pool) n += s->pool->usedCount;
        return n;
    }

    void Frame() {
        const long before = g_allocations.load();
        const auto start = std::chrono::steady_clock::now();
        MainParticleScripts.Update();
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stepAllocations += g_allocations.load() - before;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        dev->BeginScene();
        MainParticleScripts.Draw(0, 20 * kMap, 0, 60, 0, 0);
        dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch)); // waits for the tiles
    }

    double stepSeconds = 0; // of the frames' steps
    long stepAllocations = 0;
};

// The game's own scene: two torches, the snow, and a hit, a sparkle, a thrust and a combat word
// started in turn every 10 steps, as a fight beside a camp fire in the snow would.
void BM_SampleScriptsStep(benchmark::State& state) {
    ParticleScene scene;
    const char* hits[] = {"FireHit1", "MonsterHit1", "LightHit1", "Piercing1", "DefenseInfo"};
    StartParticleScript("Fire", -30 * kMap, 0, 80 * kMap, 0.0f);
    StartParticleScript("Fire", 30 * kMap, 0, 80 * kMap, 0.0f);
    StartParticleScript("snow", 0, 100 * kMap, 100 * kMap, 0.0f);
    int step = 0;
    auto hit = [&]() {
        if (step % 10 == 0)
            StartParticleScript(hits[(step / 10) % 5], (step % 40 - 20) * kMap, 0, 90 * kMap, 0.0f);
        ++step;
    };
    for (int i = 0; i < 700; ++i) { // into the steady state
        hit();
        MainParticleScripts.Update();
    }
    long stepped = 0, allocations = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hit(); // a start allocates its emitter's sequences and pools: not part of the step
        const long live = ParticleScene::Live();
        const long before = g_allocations.load();
        state.ResumeTiming();
        MainParticleScripts.Update();
        allocations += g_allocations.load() - before;
        stepped += live;
        ++steps;
    }
    state.SetItemsProcessed(stepped);
    state.counters["live"] = double(stepped) / double(steps);
    state.counters["allocs/step"] = double(allocations) / double(steps);
}
BENCHMARK(BM_SampleScriptsStep);

// A step and a frame of N live particles (1000 per emitter) on 1 or 2 rasterizer threads.
void BM_ParticleFrame(benchmark::State& state) {
    const int threads = int(state.range(1));
    plat::D3D9SetThreadCount(threads);
    ParticleScene scene;
    for (long n = 0; n < state.range(0); n += 1000)
        StartParticleScript("cloud", 0, 20 * kMap, 250 * kMap, 0.0f);
    for (int i = 0; i < 3; ++i) // the pools fill
        MainParticleScripts.Update();
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    state.counters["live"] = double(ParticleScene::Live());
    state.counters["step_ms"] = scene.stepSeconds * 1000.0 / double(frames);
    state.counters["allocs/step"] = double(scene.stepAllocations) / double(frames);
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(frames);
    plat::D3D9SetThreadCount(0);
}
BENCHMARK(BM_ParticleFrame)
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000, 32000}, {1, 2}})
    ->ArgNames({"particles", "threads"})
    ->Unit(benchmark::kMillisecond);

// The same frames with the device dropping the draws (it reports itself lost): the step and the
// pipeline's queueing, clipping and submission alone, without the rasterizer.
void BM_ParticleQueue(benchmark::State& state) {
    ParticleScene scene;
    for (long n = 0; n < state.range(0); n += 1000)
        StartParticleScript("cloud", 0, 20 * kMap, 250 * kMap, 0.0f);
    for (int i = 0; i < 3; ++i)
        MainParticleScripts.Update();
    plat::D3D9SetCooperativeLevel(scene.dev, D3DERR_DEVICELOST);
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    plat::D3D9SetCooperativeLevel(scene.dev, D3D_OK);
    state.SetItemsProcessed(long(state.range(0)) * frames);
    state.counters["step_ms"] = scene.stepSeconds * 1000.0 / double(frames);
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(frames);
}
BENCHMARK(BM_ParticleQueue)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(32000)
    ->ArgName("particles")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
