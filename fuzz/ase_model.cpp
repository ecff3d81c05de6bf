// ASE text read as a model, as a skinned model over a small skeleton, and as a head skeleton:
// every read must refuse or succeed without touching memory outside its tables, and give back
// every texture use with the model.
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>

namespace {

smMODEL* MakeSkeleton() {
    smMODEL* skeleton = new smMODEL();
    for (const char* name : {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"}) {
        smMESH* bone = new smMESH();
        snprintf(bone->name, sizeof(bone->name), "%s", name);
        skeleton->AddMesh(bone);
    }
    return skeleton;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static smMODEL* skeleton = [] {
        fuzz_support::EnterScratchFolder("ase_model");
        InitSinCosTables();
        UseSmdFiles = 0;
        return MakeSkeleton();
    }();
    fuzz_support::WriteScratchFile("m.ase", data, size);

    SetCurrentSkeleton(nullptr);
    delete LoadAseModel("m.ase", nullptr);
    SetCurrentSkeleton(skeleton);
    delete LoadAseModel("m.ase", nullptr);
    SetCurrentSkeleton(nullptr);
    delete LoadAseHeadSkeleton("m.ase");
    SetCurrentSkeleton(nullptr);

    for (const smTEXTURE_ENTRY& e : TextureList.entries)
        if (e.useCount != 0) __builtin_trap();
    return 0;
}
