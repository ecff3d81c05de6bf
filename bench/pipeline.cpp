// Speed of the software render pipeline: a batch of 20,000 triangles with two lights and fog
// through transform, clipping, shading and submission to the software device at 1024x768.
// "Pipeline" drops the draws at the device (it reports the device lost), so the figure is the
// pipeline's own; "Frame" rasterizes too, and the two times give the pipeline's share of a frame.
#include "base/process_globals.h"
#include "base/settings.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"

#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kGrid = 100; // cells per side: 2 x 100 x 100 = 20,000 triangles
constexpr int kCell = 20 * 256;

class Scene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;

    Scene() {
        InitSinCosTables();

        // A ground grid in front of and around the camera: the near rows cross the near and side
        // planes, the far rows lie in the fog.
        for (int r = 0; r <= kGrid; ++r)
            for (int c = 0; c <= kGrid; ++c) {
                const int x = (c - kGrid / 2) * kCell, z = r * kCell - 5 * 256,
                          y = -40 * 256 + ((r * 7 + c * 13) & 15) * 64;
                const int32_t v[6] = {x, y, z, x, y + 256, z - 32};
                meshVertices.insert(meshVertices.end(), v, v + 6);
            }
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c) {
                const uint16_t a = uint16_t(r * (kGrid + 1) + c), b = uint16_t(a + 1),
                               d = uint16_t(a + kGrid + 1), e = uint16_t(d + 1);
                const uint16_t f[6] = {a, d, b, b, d, e};
                meshFaces.insert(meshFaces.end(), f, f + 6);
            }
        uv.resize(meshFaces.size() / 3);
        for (size_t i = 0; i < uv.size(); ++i)
            uv[i] = smPIPE_TEXLINK{{0, 0, 1}, {0, 1, 0}, 0, nullptr};

        SettingsWindow::Options[SET_DYNAMIC_LIGHTS].applied = 1;
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(0);
    }
    ~Scene() {}

    // One batch; the result is the number of vertices submitted.
    int Batch() {
        smPIPELINE& p = MainPipeline;
        p.SetMaterials(&set);
        p.BeginFrame();
        p.SetView(0, 0, 0, 40, 0, 0);
        p.DropDynamicLights();
        p.PushLight(-200 * 256, -30 * 256, 400 * 256, 200, 120, 60, 0, 300 * 256);
        p.PushLight(300 * 256, -30 * 256, 800 * 256, 60, 120, 200, 0, 400 * 256);
        const int vertices = int(meshVertices.size() / 6);
        for (int i = 0; i < vertices; ++i)
            p.QueueVertex(&meshVertices[size_t(i) * 6], 0x80000000u);
        const int faces = int(meshFaces.size() / 3);
        for (int i = 0; i < faces; ++i)
            p.QueueFace(&meshFaces[size_t(i) * 3], 0, &uv[size_t(i)]);
        p.ClipAndSort();
        p.ShadeVertices(1);
        return p.Flush();
    }

    smMTRL_SET set{1};
    BenchChecker checker{dev, "bench_pipeline.bmp", 0xFFC08040, 0xFF4080C0, set};
    std::vector<int32_t> meshVertices;
    std::vector<uint16_t> meshFaces;
    std::vector<smPIPE_TEXLINK> uv;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Pipeline(benchmark::State& state) {
    Scene& s = TheScene();
    plat::D3D9SetCooperativeLevel(s.dev, D3DERR_DEVICELOST); // draws are dropped
    int64_t queued = 0, submitted = 0;
    for (auto _ : state) {
        submitted += s.Batch();
        queued += MainPipeline.vertexCount;
    }
    plat::D3D9SetCooperativeLevel(s.dev, D3D_OK);
    state.counters["queued_vertices_per_s"] = benchmark::Counter(double(queued), benchmark::Counter::kIsRate);
    state.counters["submitted_vertices_per_s"] =
        benchmark::Counter(double(submitted), benchmark::Counter::kIsRate);
    state.counters["faces_after_clip"] = double(MainPipeline.faceCount);
}
BENCHMARK(Pipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void Frame(benchmark::State& state) {
    Scene& s = TheScene();
    int64_t submitted = 0;
    for (auto _ : state) {
        s.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        s.dev->BeginScene();
        submitted += s.Batch();
        s.dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(s.dev, &w, &h, &pitch)); // waits for the tiles
    }
    state.counters["submitted_vertices_per_s"] =
        benchmark::Counter(double(submitted), benchmark::Counter::kIsRate);
}
BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
