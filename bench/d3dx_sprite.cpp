// A full-screen sprite at 1024x768 as the post-process draws its target: plain, and through the
// "Dead" effect pass (the device's shaded path). The argument is the rasterizer thread count
// (0 = one per core).
#include "platform/d3d9_record.h"
#include "d3dx9.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Two benchmarks time the drawing of a texture as large as the back buffer, one of them inside an
// effect pass. Each builds a Scene for its thread count ahead of the loop, so device and texture
// set-up stay untimed, then calls Frame once per iteration and labels the result.
constexpr int kW = 1024, kH = 768;

struct Scene {
    explicit Scene(int threads) {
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
        dev->CreateTexture(kW, kH, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &target, nullptr);
        D3DLOCKED_RECT lr;
        target->LockRect(0, &lr, nullptr, 0);
        // A fixed seed gives the same texels on every run. The arithmetic wraps at 32 bits and the
        // OR forces the top byte: the first step makes 0x3D20BDBA, stored as 0xFF20BDBA.
        uint32_t s = 7;
        for (int p = 0; p < kW * kH; p++) {
            s = s * 1664525u + 1013904223u;
            static_cast<uint32_t*>(lr.pBits)[p] = s | 0xFF000000u;
        }
        target->UnlockRect(0);
        D3DXCreateSprite(dev, &sprite);
        dir = std::filesystem::temp_directory_path() / "bench_d3dx_sprite";
        std::filesystem::create_directories(dir);
        std::string fx = (dir / "postprocess.fx").string();
        // Leaves an empty file, there only so that the effect loader has a path to open.
        if (FILE* f = fopen(fx.c_str(), "wb")) fclose(f);
        D3DXCreateEffectFromFileA(dev, fx.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr);
        effect->SetTechnique("Dead");
        effect->SetFloat("DeadIntensity", 0.5f);
    }
    // Releases run in reverse order of creation, so the device outlives what was made from it. The
    // thread count outlives the Scene, hence the reset to 0.
    ~Scene() {
        effect->Release();
        sprite->Release();
        target->Release();
        dev->Release();
        d3d->Release();
        std::filesystem::remove_all(dir);
        plat::D3D9SetThreadCount(0);
    }
    void Frame(bool shaded) {
        UINT passes = 0;
        // The effect's Begin and End enclose the sprite's, and the pass encloses only the Draw.
        if (shaded) effect->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE);
        sprite->Begin(0);
        if (shaded) effect->BeginPass(0);
        sprite->Draw(target, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        if (shaded) effect->EndPass();
        sprite->End();
        if (shaded) effect->End();
        int w, h, pitch;
        // Reading the back buffer waits for the rasterizer, which keeps its work inside the timed
        // iteration.
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch));
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DTexture9* target = nullptr;
    ID3DXSprite* sprite = nullptr;
    ID3DXEffect* effect = nullptr;
    std::filesystem::path dir;
};

void Label(benchmark::State& state) {
    int n = int(state.range(0));
    // An argument of 0 is shown as the core count, so 0 on eight cores reads "8 threads".
    state.SetLabel(std::to_string(n ? n : int(std::thread::hardware_concurrency())) + " threads");
}

void BM_SpriteFullScreen(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        scene.Frame(false);
    Label(state);
}
BENCHMARK(BM_SpriteFullScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SpriteFullScreenDead(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        scene.Frame(true);
    Label(state);
}
BENCHMARK(BM_SpriteFullScreenDead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
