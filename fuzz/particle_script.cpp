// Reads arbitrary bytes as a ".part" file into the particle-script store, starts the stored
// script, steps it and draws it through the pipeline into a small software device. The pools'
// bookkeeping must hold whatever the script asked for.
#include "d3d9.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// A 4 x 4 white BMP, the texture the seed scripts name.
void WriteTexture(const char* path) {
    uint8_t bmp[54 + 48] = {'B', 'M', 54 + 48, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40,
                            0,   0,   0,       4, 0, 0, 0, 4, 0, 0, 0,  1, 0, 24};
    for (int i = 54; i < 54 + 48; ++i)
        bmp[i] = 0xFF;
    FILE* f = std::fopen(path, "wb");
    if (!f) __builtin_trap();
    std::fwrite(bmp, 1, sizeof(bmp), f);
    std::fclose(f);
}

// The device lives as long as the process (the Direct3D object with it).
IDirect3DDevice9* MakeDevice() {
    static IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* dev = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
    if (!dev) __builtin_trap();
    return dev;
}

void CheckPools() {
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        for (const auto& s : e.sequences) {
            if (!s->pool) continue;
            const HoRecyclingArrayDyn& p = *s->pool;
            int used = 0;
            for (int i = 0; i < p.capacity; ++i)
                if (p.IsUsed(i)) {
                    ++used;
                    const ParticleTrail& t = const_cast<HoRecyclingArrayDyn&>(p).At(i).trail;
                    if (t.count < 0 || t.count > t.capacity) __builtin_trap();
                }
            if (used != p.usedCount || used > p.capacity || p.capacity > PARTICLE_POOL_MAX) __builtin_trap();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitSinCosTables();
        fuzz_support::EnterScratchFolder("particle_script");
        std::filesystem::create_directories("effect/particle");
        WriteTexture("effect/particle/glow.bmp");
        lpD3DDevice = MakeDevice();
        lpD3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
        MainPipeline.AllocateBuffers(0);
        MainPipeline.UseAngleView();
        SetProjection(0.7139983f, 64, 64, 20.0f, 4000.0f);
        return true;
    }();
    (void)ready;
    static int runs = 0;
    if (++runs % 1000 == 0) std::remove("debug.log"); // the parse messages of earlier inputs

    fuzz_support::WriteScratchFile("input.part", data, size);
    // A small set of its own per input: the textures a script names come and go with it.
    delete ImageMaterials;
    ImageMaterials = new smMTRL_SET(64);
    ImageMaterialArray = ImageMaterials->materials;
    ClearParticleScripts();
    MainParticleScripts.store.Reset();
    if (!MainParticleScripts.store.LoadScriptFile("input.part")) __builtin_trap();
    MainParticleScripts.store.LoadTexture("GLOW.BMP");

    const int a = StartParticleScript("input", 0, 0, 40 * 256, 0.0f);
    const int b = StartParticleScript("INPUT", 256, -256, 30 * 256, 0.05f);
    if (a != 0 || b != 1) __builtin_trap();
    AttachParticleScript(b, 0, 1024, 200);
    for (int step = 0; step < 24; ++step) {
        MainParticleScripts.Update();
        if (step == 8) MoveParticleScript(a, 512.0f, 0.0f, 40.0f * 256);
        if (step == 16) StopParticleScript(a);
        if (step % 8 == 7) MainParticleScripts.Draw(0, 0, 0, 100, 30, 0);
    }
    CheckPools();
    ClearParticleScripts();
    FreeImageMaterials();
    MainPipeline.SetMaterials(nullptr);
    return 0;
}
