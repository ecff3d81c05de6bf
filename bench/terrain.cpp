// Speed of the terrain stage: height queries and move checks per second on a synthetic field
// (rolling hills, a flat square, a long wall), and the time to queue, clip, shade and submit the
// faces in view from a game-like camera to the software device at 1024x768. "StageDraw" drops
// the draws at the device (it reports the device lost), so its figure is the stage's and the
// pipeline's own; "StageFrame" rasterizes too.
#include "base/process_globals.h"
#include "base/settings.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"

#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMap = 256;
constexpr int kSide = 200;         // vertices per side: 39,601 quads, 79,202 faces
constexpr int kStep = 20 * kMap;   // 20 map units between vertices: a field 3,980 map units wide
constexpr int kBase = 1500 * kMap; // ground level
constexpr int kPoints = 4096;

int GroundY(int i, int j) {
    // A flat square in the middle, rolling hills around it.
    if (i > 80 && i < 120 && j > 80 && j < 120) return kBase;
    const double h = 60.0 * std::sin(i * 0.11) * std::cos(j * 0.07) + 25.0 * std::sin((i + 2 * j) * 0.23);
    return kBase + int(h * kMap);
}

class Field {
  public:
    Field() {
        InitSinCosTables();
        stage = std::make_unique<smSTAGE>(kSide * kSide + 512, 2 * (kSide - 1) * (kSide - 1) + 512);
        smSTAGE& s = *stage;
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j)
                s.AddVertex(i * kStep, GroundY(i, j), j * kStep);
        for (int i = 0; i + 1 < kSide; ++i)
            for (int j = 0; j + 1 < kSide; ++j) {
                const int a = i * kSide + j, b = a + kSide, c = a + 1, d = b + 1;
                s.AddTexLink(s.AddFace(a, b, c, 0), 0, 0, 0, 1, 0, 0, 1);
                s.AddTexLink(s.AddFace(b, d, c, 0), 0, 1, 0, 1, 1, 0, 1);
            }
        // A wall of 40 panels along the flat square's north edge, 30 map units high.
        for (int k = 0; k < 40; ++k) {
            const int x0 = (80 + k) * kStep, x1 = x0 + kStep, z = 120 * kStep;
            const int a = s.AddVertex(x0, kBase, z), b = s.AddVertex(x1, kBase, z);
            const int c = s.AddVertex(x0, kBase + 30 * kMap, z), d = s.AddVertex(x1, kBase + 30 * kMap, z);
            s.AddTexLink(s.AddFace(a, b, c, 0), 0, 0, 0, 1, 0, 0, 1);
            s.AddTexLink(s.AddFace(b, d, c, 0), 0, 1, 0, 1, 1, 0, 1);
        }
        s.BuildGrid();
        s.BuildNormalsAndShade(1);
        s.ready = 1;

        // Query points spread over the field, from a fixed linear-congruential sequence.
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t((kSide - 1) * kStep));
        };
        for (int n = 0; n < kPoints; ++n) {
            const int x = next(), z = next();
            points.push_back(smVEC3{x, s.FindFloor(x, kBase + 200 * kMap, z, 256 * kMap), z});
            yaws.push_back(next() & 4095);
        }
    }

    std::unique_ptr<smSTAGE> stage;
    std::vector<smVEC3> points;
    std::vector<int> yaws;
};

Field& TheField() {
    static Field field;
    return field;
}

void TopHeight(benchmark::State& state) {
    smSTAGE& s = *TheField().stage;
    const std::vector<smVEC3>& p = TheField().points;
    size_t n = 0;
    for (auto _ : state) {
        const smVEC3& q = p[n++ & (kPoints - 1)];
        benchmark::DoNotOptimize(s.TopHeight(q.x, q.z));
    }
    state.counters["queries_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(TopHeight);

void FindFloor(benchmark::State& state) {
    smSTAGE& s = *TheField().stage;
    const std::vector<smVEC3>& p = TheField().points;
    size_t n = 0;
    for (auto _ : state) {
        const smVEC3& q = p[n++ & (kPoints - 1)];
        benchmark::DoNotOptimize(s.FindFloor(q.x, q.y, q.z, 0));
    }
    state.counters["queries_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(FindFloor);

void CheckMove(benchmark::State& state) {
    Field& f = TheField();
    smSTAGE& s = *f.stage;
    size_t n = 0;
    int64_t moved = 0;
    for (auto _ : state) {
        const size_t k = n++ & (kPoints - 1);
        const smROT3 a{0, f.yaws[k], 0};
        smVEC3 d;
        // A walking step of a man-sized unit.
        moved += s.CheckMove(&f.points[k], &a, 4 * kMap, 16 * kMap, 40 * kMap, 0, &d) != 0;
    }
    state.counters["checks_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["share_moved"] = n ? double(moved) / double(n) : 0.0;
}
BENCHMARK(CheckMove);

class View {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;

    View() {
        set.count = 1;

        SettingsWindow::Options[SET_DYNAMIC_LIGHTS].applied = 1;
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        FogStart = 1152;
        FarViewDistance = 2432;
        MainPipeline.AllocateBuffers(0);
        MainPipeline.UseAngleView();
    }
    ~View() { MainPipeline.SetMaterials(nullptr); }

    // A third-person camera 400 map units above the hills at the field's south-west, looking
    // north-east and down about 20 degrees.
    int Draw() {
        MainPipeline.SetMaterials(&set);
        return TheField().stage->Draw(60 * kStep, kBase + 400 * kMap, 40 * kStep, 230, 512, 0);
    }

    smMTRL_SET set{1};
    BenchChecker checker{dev, "bench_terrain.bmp", 0xFF60A040, 0xFF80C060, set};
};

View& TheView() {
    static View view;
    return view;
}

void StageDraw(benchmark::State& state) {
    View& v = TheView();
    plat::D3D9SetCooperativeLevel(v.dev, D3DERR_DEVICELOST); // draws are dropped
    for (auto _ : state)
        benchmark::DoNotOptimize(v.Draw());
    plat::D3D9SetCooperativeLevel(v.dev, D3D_OK);
    state.counters["stage_vertices"] = double(MainPipeline.vertexCount);
    state.counters["faces_after_clip"] = double(MainPipeline.faceCount);
}
BENCHMARK(StageDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void StageFrame(benchmark::State& state) {
    View& v = TheView();
    for (auto _ : state) {
        v.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        v.dev->BeginScene();
        benchmark::DoNotOptimize(v.Draw());
        v.dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(v.dev, &w, &h, &pitch)); // waits for the tiles
    }
    state.counters["faces_after_clip"] = double(MainPipeline.faceCount);
}
BENCHMARK(StageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
