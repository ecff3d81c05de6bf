// A stage file read from arbitrary bytes: the reader must refuse it or give a stage whose every
// cell list, face, vertex and texture link stays inside its arrays, so that queries on it run
// clean.
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::EnterScratchFolder("stage_file");
        InitSinCosTables();
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("stage.smd", data, size);
    auto stage = std::make_unique<smSTAGE>();
    if (!stage->LoadFile("stage.smd")) {
        if (stage->faceCount || stage->vertexCount || stage->cellBuffer) __builtin_trap();
        return 0;
    }
    smSTAGE& s = *stage;
    for (int c = 0; c < STAGE_CELL_COUNT; ++c) {
        const int32_t* list = s.cells[c];
        if (!list) continue;
        if (list < s.cellBuffer || list + list[0] >= s.cellBuffer + s.cellBufferWords) __builtin_trap();
        for (int k = 1; k <= list[0]; ++k)
            if (list[k] < 0 || list[k] >= s.faceCount) __builtin_trap();
    }
    for (int i = 0; i < s.faceCount; ++i) {
        int layers = 0;
        for (const smPIPE_TEXLINK* t = s.faces[i].texLinks; t; t = t->next)
            if (t < s.texLinks || t >= s.texLinks + s.texLinkCount || ++layers > s.texLinkCount)
                __builtin_trap();
    }
    s.ready = 1;
    const int x = s.minX + ((s.maxX - s.minX) >> 1), z = s.minZ + ((s.maxZ - s.minZ) >> 1);
    const int y = s.TopHeightAny(x, z);
    s.FindFloor(x, y, z, 512);
    s.GetFloorGap(x, y, z, 64);
    const smVEC3 p{x, y, z};
    const smROT3 a{0, 1024, 0};
    smVEC3 d;
    s.CheckMove(&p, &a, 1024, 2048, 8192, 0, &d);
    return 0;
}
