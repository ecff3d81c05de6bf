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
#include "support/small_device.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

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
        fuzz_support::WriteWhiteBmp("effect/particle/glow.bmp");
        fuzz_support::StartSmallDrawing();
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
