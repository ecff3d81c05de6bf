// ASE text read as a terrain stage: every read must refuse or give a stage whose faces, texture
// links and cell lists stay inside its arrays, and give back every texture use with the stage.
#include "engine/ase_stage.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::EnterScratchFolder("ase_stage");
        InitSinCosTables();
        UseSmdFiles = 0;
        ForceStageSmdWrite = 0;
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("s.ase", data, size);
    smSTAGE* stage = LoadAseStage("s.ase", nullptr);
    if (stage) {
        smSTAGE& s = *stage;
        for (int i = 0; i < s.faceCount; ++i) {
            const smSTAGE_FACE& f = s.faces[i];
            for (uint16_t v : f.v)
                if (v >= s.vertexCount) __builtin_trap();
            if (s.materialSet && f.material >= s.materialSet->count) __builtin_trap();
            for (const smPIPE_TEXLINK* t = f.texLinks; t; t = t->next)
                if (t < s.texLinks || t >= s.texLinks + s.texLinkCount) __builtin_trap();
        }
        for (int c = 0; c < STAGE_CELL_COUNT; ++c) {
            const int32_t* list = s.cells[c];
            if (!list) continue;
            for (int k = 1; k <= list[0]; ++k)
                if (list[k] < 0 || list[k] >= s.faceCount) __builtin_trap();
        }
        s.ready = 1;
        s.TopHeight(0, 0);
        delete stage;
    }
    for (const smTEXTURE_ENTRY& e : TextureList.entries)
        if (e.useCount != 0) __builtin_trap();
    return 0;
}
