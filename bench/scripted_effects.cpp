// Speed of the scripted effect models: 100 models of the sample's own scripts with particle
// elements, half placed over the ground ahead of the game camera (the Force of Nature and the
// costume wings), half carried by characters standing there (Force of Nature), stepped by the
// effect-type manager and drawn from the camera at 1024x768 through the pipeline and the
// software rasterizer to the finished back buffer. Per frame: the manager's step alone
// ("step_ms") and the step with the draw ("frame_ms"), at 2 and 1 rasterizer threads, after the
// models have run for two seconds so that their particles are out; with the median frame and the
// processor time of all the process's threads per frame ("cpu_ms"), which a loaded machine
// inflates less than the wall time; and the heap allocations of a frame's step and draw
// ("allocs_per_frame"), which a steady scene should not need. BM_ScriptedEffectBuild times
// one build of a sample script (the interpreter run, event preparation and first update).
#include "base/process_globals.h"
#include "d3d9.h"
#include "effects/scripted/effect_resource_cache.h"
#include "effects/scripted/effect_script_builder.h"
#include "effects/scripted/effect_types.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "platform/d3d9_record.h"
#include "units/unit.h"
#include "win32.h"

#include "allocation_count.h"
#include "bench_device.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMap = 256;
constexpr int kPlaced = 50, kCarried = 50;
const char* const kPlacedScripts[] = {"Effect\\NewEffect\\SkillSagittarionForceofNature.lua",
                                      "Effect\\NewEffect\\CostumeWingEffect.lua"};

using Clock = std::chrono::steady_clock;

class ScriptedScene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    BenchGameFolder folder{"scripted_effects", {"effect/neweffect"}};

    ScriptedScene() {
        plat::ForgetPathCache();
        InitSinCosTables();
        WinSizeX = kW;
        WinSizeY = kH;
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(1);
        MainPipeline.UseAngleView();
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
        stand.stateCode = MOTION_STATE_STAND;
        win_srand(4321);
        EffectTypeManager& m = *GetEffectTypeManager();
        // The camera 60 map units up, looking down over the 300 map units ahead.
        for (int i = 0; i < kPlaced; ++i) {
            auto* t = new HoEffectType_Default();
            t->Init(BuildEffectModel(kPlacedScripts[i % 2]), Spread(), 0, Depth(i * 37), 0, 0, 0);
            m.AddEffect(t);
        }
        for (int i = 0; i < kCarried; ++i) {
            units.push_back(std::make_unique<smUNIT>());
            smUNIT& u = *units.back();
            u.inUse = 1;
            u.ready = 1;
            u.motion = &stand;
            u.stageSlot = -1;
            u.drawnCount = 1;
            u.serverId = uint32_t(100 + i);
            u.pX = Spread();
            u.pZ = Depth(i * 53);
            auto* t = new HoEffectType_Attach_Avater();
            t->Init(&u, BuildEffectModel(kPlacedScripts[0]), 1e6f, 0);
            m.AddEffect(t);
        }
        for (int i = 0; i < 140; ++i)
            m.Main(1.0f / 70.0f);
    }
    ~ScriptedScene() {
        GetEffectTypeManager()->Clear();
        ReplaceEffectResourceCache(nullptr);
        CloseEffectScriptBuilder();
        MainPipeline.SetMaterials(nullptr);
        FreeImageMaterials();
    }

    static int Spread() { return (win_rand() % 240 - 120) * kMap; }
    static int Depth(int spread) { return (160 + spread % 300) * kMap; }

    void Frame(double* stepSeconds, double* frameSeconds, long* allocations) {
        IDirect3DDevice9* dev = device.dev;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060, 1.0f, 0);
        dev->BeginScene();
        const long before = g_allocations.load();
        const auto start = Clock::now();
        GetEffectTypeManager()->Main(1.0f / 70.0f);
        const auto stepped = Clock::now();
        GetEffectTypeManager()->Draw(0, kCameraY, 0, kPitch, 0, 0);
        *allocations += g_allocations.load() - before;
        dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch)); // waits for the tiles
        const auto done = Clock::now();
        *stepSeconds = std::chrono::duration<double>(stepped - start).count();
        *frameSeconds = std::chrono::duration<double>(done - start).count();
    }

    static constexpr int kPitch = 180;
    static constexpr int kCameraY = 60 * kMap;
    smMOTIONDEF stand;
    std::vector<std::unique_ptr<smUNIT>> units;
};

void BM_ScriptedEffectsFrame(benchmark::State& state) {
    plat::D3D9SetThreadCount(int(state.range(0)));
    ScriptedScene scene;
    double stepTotal = 0, frameTotal = 0;
    long frames = 0, allocations = 0;
    std::vector<double> wall, cpu;
    {
        // The first draws load the textures and size the batches: the frames measured are later.
        double step, frame;
        long first = 0;
        for (int i = 0; i < 10; ++i)
            scene.Frame(&step, &frame, &first);
    }
    for (auto _ : state) {
        double step = 0, frame = 0;
        const double c0 = ProcessCpuMs();
        scene.Frame(&step, &frame, &allocations);
        cpu.push_back(ProcessCpuMs() - c0);
        wall.push_back(frame * 1000.0);
        state.SetIterationTime(frame);
        stepTotal += step;
        frameTotal += frame;
        ++frames;
    }
    state.counters["step_ms"] = stepTotal * 1000.0 / double(frames);
    state.counters["frame_ms"] = frameTotal * 1000.0 / double(frames);
    state.counters["median_ms"] = Median(wall);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    state.counters["models"] = double(GetEffectTypeManager()->Count());
    plat::D3D9SetThreadCount(0);
}
BENCHMARK(BM_ScriptedEffectsFrame)
    ->Arg(2)
    ->Arg(1)
    ->ArgName("threads")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScriptedEffectBuild(benchmark::State& state) {
    BenchGameFolder folder{"scripted_build", {"effect/neweffect"}};
    plat::ForgetPathCache();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildEffectModel("Effect\\NewEffect\\SkillSagittarionForceofNature.lua"));
    CloseEffectScriptBuilder();
}
BENCHMARK(BM_ScriptedEffectBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
