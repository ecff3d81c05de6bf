// Speed of the effect objects: the manager full as a heavy fight makes it (500 sorted billboards
// of the sample's hit, critical-hit, blood and small-light animations at spread depths, 500
// unsorted sparks, and 100 groups of ten burst particles carried by their physics objects), all
// where the units of a fight stand, loaded by the game's own effect-data load from the sample
// folder and seen from the game camera over the sample field at 1024x768, the field drawn first
// as the frame's background. Per frame: the manager's step alone
// ("step_ms") and the step with the effects' draw through the pipeline and the software
// rasterizer to the finished back buffer ("frame_ms"), at 1 and 2 rasterizer threads. A frame
// fits the game's budget when the step stays under 1 ms and the step with the draw under 7 ms,
// half of a 70-per-second frame. "allocs/step" counts heap allocations of the steps: a step makes
// none. Groups whose particles have ended are made again between frames, outside the timing.
// BENCH_EFFECTS_DUMP=file.ppm writes the scene's picture, to look at what is timed.
// BM_EffectObjectsPart times each of the three parts alone and counts what its frame hands the
// device (draw calls, triangles, pixels and spans filled), to see where a frame's time goes.
#include "app/winmain.h"
#include "d3d9.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/physics_objects.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"
#include "units/model_cache.h"
#include "win32.h"
#include "world/world_services.h"

#include "allocation_count.h"
#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMap = 256;
constexpr int kGroups = 100;
constexpr int kBurst = 10;
const char* const kSortedAnimations[] = {"NormalHit1.ini", "CriticalHit1.ini", "Blood1.ini"};

using Clock = std::chrono::steady_clock;

// The three parts of the scene, to be filled alone or together.
constexpr int kSortedPart = 1, kUnsortedPart = 2, kGroupPart = 4;
constexpr int kAllParts = kSortedPart | kUnsortedPart | kGroupPart;

class EffectScene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    BenchGameFolder folder{"effect_objects", {"effect", "field/zorodive"}};

    explicit EffectScene(int partMask = kAllParts) : parts(partMask) {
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
        LoadEffectData();

        stage = new smSTAGE();
        QueueStageLoad(stage, "field\\zorodive\\village-2.ase");
        PlayStagePair.stage[0] = stage;
        centreX = 2592 * kMap;
        centreZ = -18566 * kMap;
        groundY = stage->TopHeight(centreX, centreZ);
        cx = centreX;
        cy = groundY + 60 * kMap;
        cz = centreZ - 160 * kMap;
        LoadPendingTextures();

        win_srand(1234);
        for (int i = 0; i < EFFECT_SLOT_MAX; ++i) {
            // Where the units of a fight stand in the game's view: hits, critical hits and blood
            // that grow as their keys give, and the small lights, spread over the field.
            // The random draws are the same whichever parts are filled.
            const int x = Spread(240), y = groundY + (5 + i % 30) * kMap, z = Depth(i * 37);
            const int sparkX = Spread(240), sparkY = groundY + (2 + i % 40) * kMap, sparkZ = Depth(i * 53);
            if (parts & kSortedPart) {
                auto* b = new HoPrimitiveBillboard();
                if (i % 4 == 3)
                    b->StartSized(x, y, z, 5, 5, "Light1.ini", EFFECT_PLAY_LOOP);
                else
                    b->Start(x, y, z, kSortedAnimations[i % 4], EFFECT_PLAY_LOOP, BILLBOARD_FACING);
                EffectObjects.sorted[i] = b;
            }
            if (parts & kUnsortedPart) {
                auto* spark = new HoPrimitiveBillboard();
                spark->StartSized(sparkX, sparkY, sparkZ, 3, 3, "LevelUpParticle1.ini", EFFECT_PLAY_LOOP);
                EffectObjects.unsorted[i] = spark;
            }
        }
        RefillGroups();
    }
    ~EffectScene() {
        EffectObjects.DeleteAll();
        PlayStagePair.stage[0] = nullptr;
        delete stage;
        MainPipeline.SetMaterials(nullptr);
    }

    // A random x across the view (world units) around the centre.
    int Spread(int halfWidth) const { return centreX + (win_rand() % (2 * halfWidth) - halfWidth) * kMap; }
    // A depth over the 300 map units ahead of the field's centre, where the world benchmark's
    // crowd stands (160 to 460 map units from the camera).
    int Depth(int spread) const { return centreZ + (spread % 300) * kMap; }

    // Groups of burst particles as the game's hit recipes throw them: thrown up and out from a
    // point, pulled down, orbiting by their drift, one started every step.
    void RefillGroups() {
        if (!(parts & kGroupPart)) return;
        int g = -1;
        while (Active() < kGroups && (g = FindFreeGroup()) >= 0) {
            EffectObjectGroup& group = EffectObjects.groups[g];
            const int x = Spread(200), y = groundY + 30 * kMap, z = Depth(win_rand());
            for (int k = 0; k < kBurst; ++k) {
                auto* b = new HoPrimitiveBillboard();
                b->StartLooped(x, y, z, "ReturnParticle1.ini", EFFECT_PLAY_LOOP);
                auto* p = new HoPhysicsParticle();
                const int a = win_rand() % 4096;
                p->Start(CosTable[a] * 70 / 65536, 200, SinTable[a] * 70 / 65536);
                p->verticalSpeed = -float(3 + win_rand() % 3);
                p->stepsLeft = 55 + win_rand() % 20;
                p->SetDrift(0, 1865, 0);
                b->AttachPhysics(p, 97);
                b->SetBillboardSize(8, 8);
                group.Add(b, k);
            }
            group.Start();
        }
    }
    static int Active() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    static int Live() {
        int n = 0;
        for (int i = 0; i < EFFECT_SLOT_MAX; ++i)
            n += (EffectObjects.sorted[i] != nullptr) + (EffectObjects.unsorted[i] != nullptr);
        for (const EffectObjectGroup& g : EffectObjects.groups)
            if (g.active)
                for (HoEffectObject* m : g.members)
                    n += m && m->live;
        return n;
    }

    // The field as the frame's background, finished before the effects are timed.
    void Background() {
        IDirect3DDevice9* dev = device.dev;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060, 1.0f, 0);
        dev->BeginScene();
        MainPipeline.SetMaterials(ImageMaterials);
        MainPipeline.BeginFrame();
        DrawStagePair(cx, cy, cz, kPitch, 0, 0);
        int w, h, pitch;
        plat::D3D9BackBuffer(dev, &w, &h, &pitch);
    }
    // The timed part: the step, then the effects' draw to the finished back buffer.
    void Effects(double* stepSeconds, double* frameSeconds, long* allocations) {
        const long before = g_allocations.load();
        const auto start = Clock::now();
        EffectObjects.Main();
        const auto stepped = Clock::now();
        *allocations += g_allocations.load() - before;
        EffectObjects.Draw(cx, cy, cz, kPitch, 0, 0);
        device.dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(device.dev, &w, &h, &pitch)); // waits for the tiles
        const auto done = Clock::now();
        *stepSeconds = std::chrono::duration<double>(stepped - start).count();
        *frameSeconds = std::chrono::duration<double>(done - start).count();
    }

    // What one frame of the effects hands the device: draw calls, triangles, and the pixels and
    // spans the rasterizer fills (counted outside the timing), after a second of frames, once the
    // billboards have grown to their keys' sizes and the groups' members have all started.
    struct Census {
        long draws = 0, triangles = 0;
        uint64_t pixels = 0, spans = 0;
    };
    Census Count() {
        double step, frame;
        long allocations = 0;
        for (int i = 0; i < 70; ++i) {
            RefillGroups();
            Background();
            Effects(&step, &frame, &allocations);
        }
        RefillGroups();
        Background();
        plat::D3D9SetRecording(device.dev, true);
        plat::D3D9CollectSpanStats(true);
        Effects(&step, &frame, &allocations);
        plat::D3D9CollectSpanStats(false);
        Census c;
        for (const auto& r : plat::D3D9Records(device.dev)) {
            ++c.draws;
            c.triangles += long(r.primitiveCount);
        }
        plat::D3D9SetRecording(device.dev, false);
        for (const auto& s : plat::D3D9TakeSpanStats()) {
            c.pixels += s.pixels;
            c.spans += s.spans;
        }
        return c;
    }

    static constexpr int kPitch = 180;
    int parts = kAllParts;
    smSTAGE* stage = nullptr;
    int centreX = 0, centreZ = 0, groundY = 0;
    int cx = 0, cy = 0, cz = 0;
};

void DumpFrame(EffectScene& s, const char* path) {
    double step, frame;
    long allocations = 0;
    for (int i = 0; i < 20; ++i) {
        s.Background();
        s.Effects(&step, &frame, &allocations);
    }
    WriteBackBufferPpm(s.device.dev, path);
}

// The timed frames of a benchmark: groups refilled and the field drawn outside the timing, then
// the step and the effects' draw; with dropDraws the device drops the draws (it reports itself
// lost), leaving the step and the effects' own drawing work, queueing, clipping and submission.
// Sets step_ms, frame_ms, effects (live effects per frame) and allocs/step.
void RunFrames(benchmark::State& state, EffectScene& scene, bool dropDraws) {
    double stepTotal = 0, frameTotal = 0;
    long allocations = 0, frames = 0, live = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.RefillGroups();
        live += EffectScene::Live();
        scene.Background();
        if (dropDraws) plat::D3D9SetCooperativeLevel(scene.device.dev, D3DERR_DEVICELOST);
        state.ResumeTiming();
        double step = 0, frame = 0;
        scene.Effects(&step, &frame, &allocations);
        state.SetIterationTime(frame);
        if (dropDraws) plat::D3D9SetCooperativeLevel(scene.device.dev, D3D_OK);
        stepTotal += step;
        frameTotal += frame;
        ++frames;
    }
    state.counters["step_ms"] = stepTotal * 1000.0 / double(frames);
    state.counters["frame_ms"] = frameTotal * 1000.0 / double(frames);
    state.counters["effects"] = double(live) / double(frames);
    state.counters["allocs/step"] = double(allocations) / double(frames);
}

void BM_EffectObjectsFrame(benchmark::State& state) {
    plat::D3D9SetThreadCount(int(state.range(0)));
    EffectScene scene;
    if (const char* path = std::getenv("BENCH_EFFECTS_DUMP")) DumpFrame(scene, path);
    RunFrames(state, scene, false);
    plat::D3D9SetThreadCount(0);
}
BENCHMARK(BM_EffectObjectsFrame)
    ->Arg(2)
    ->Arg(1)
    ->ArgName("threads")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same frames without the rasterizer.
void BM_EffectObjectsNoRaster(benchmark::State& state) {
    EffectScene scene;
    RunFrames(state, scene, true);
}
BENCHMARK(BM_EffectObjectsNoRaster)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each part of the scene alone (1 the sorted billboards, 2 the unsorted sparks, 4 the groups of
// burst particles; 7 all of them) on 2 rasterizer threads, with what its frame hands the device:
// draw calls, triangles, and the pixels and spans filled.
void BM_EffectObjectsPart(benchmark::State& state) {
    plat::D3D9SetThreadCount(2);
    EffectScene scene(int(state.range(0)));
    const EffectScene::Census census = scene.Count();
    RunFrames(state, scene, false);
    state.counters["draws"] = double(census.draws);
    state.counters["triangles"] = double(census.triangles);
    state.counters["pixels"] = double(census.pixels);
    state.counters["spans"] = double(census.spans);
    plat::D3D9SetThreadCount(0);
}
BENCHMARK(BM_EffectObjectsPart)
    ->Arg(kSortedPart)
    ->Arg(kUnsortedPart)
    ->Arg(kGroupPart)
    ->Arg(kAllParts)
    ->ArgName("part")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
