// Runs arbitrary bytes as an effect script, then steps the model it built and draws it through
// the pipeline into a small software device. Binary chunks must be refused, endless loops stopped
// by the instruction budget and runaway memory by the interpreter's limit.
#include "effects/scripted/effect_model.h"
#include "effects/scripted/effect_resource_cache.h"
#include "effects/scripted/effect_script_builder.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "support/scratch_folder.h"
#include "support/small_device.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitSinCosTables();
        fuzz_support::EnterScratchFolder("effect_script");
        std::filesystem::create_directories("effect/neweffect");
        fuzz_support::WriteWhiteBmp("effect/neweffect/glow.bmp");
        fuzz_support::StartSmallDrawing();
        return true;
    }();
    (void)ready;
    static int runs = 0;
    if (++runs % 1000 == 0) std::remove("error.log"); // the refusals of earlier inputs

    // A small set and cache of their own per input: the textures a script names go with it.
    delete ImageMaterials;
    ImageMaterials = new smMTRL_SET(64);
    ImageMaterialArray = ImageMaterials->materials;
    ReplaceEffectResourceCache(nullptr);

    EffectScriptBuilder& builder = *GetEffectScriptBuilder();
    std::unique_ptr<EffectModel> model =
        builder.BuildText(reinterpret_cast<const char*>(data), size, "input");
    if (size > 0 && data[0] == 0x1B && model) __builtin_trap(); // a binary chunk ran
    if (builder.CurrentElement() || builder.CurrentModel()) __builtin_trap();
    if (model) {
        const float at[3] = {0.0f, 0.0f, 60.0f}, turn[3] = {0.0f, 1024.0f, 0.0f};
        for (int step = 0; step < 40; ++step) {
            model->Place(at, turn);
            model->Main(1.0f / 70.0f);
            if (step % 10 == 9) model->Draw(0, 0, 0, 100, 30, 0);
        }
        for (const auto& e : model->elements)
            if (e->Kind() == EFFECT_KIND_PARTICLE &&
                static_cast<HoEffectParticleController&>(*e).VisibleCount() > EFFECT_PARTICLE_POOL)
                __builtin_trap();
    }
    model.reset();
    // Scripts keep their globals for the next one: a fresh interpreter per input keeps each run
    // what its input alone makes it, so that a finding replays from that input.
    CloseEffectScriptBuilder();
    ReplaceEffectResourceCache(nullptr);
    FreeImageMaterials();
    MainPipeline.SetMaterials(nullptr);
    return 0;
}
