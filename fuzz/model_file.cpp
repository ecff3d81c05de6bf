// A binary model file read from arbitrary bytes, whole and by object name, with a skeleton current
// so bone names are bound: the reader must refuse or read, never touch memory outside its lists,
// and whatever it reads must index only inside itself.
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The keys read are summed into here, so the reads are not optimised away.
volatile int64_t KeySum;

smMODEL* BuildSkeleton() {
    smMODEL* s = new smMODEL();
    for (const char* bone : {"Hip", "Spine"}) {
        smMESH* m = new smMESH();
        std::strncpy(m->name, bone, sizeof(m->name) - 1);
        s->AddMesh(m);
    }
    return s;
}

bool InsideUvList(const smMESH& m, const smPIPE_TEXLINK* link) {
    return !link || (link >= m.uvs && link < m.uvs + m.uvCount);
}

void CheckModel(const smMODEL& model, const smMODEL* skeleton) {
    if (model.meshCount < 0 || model.meshCount > MODEL_MESH_MAX) __builtin_trap();
    for (int i = 0; i < model.meshCount; ++i) {
        const smMESH& m = *model.meshes[i];
        if (m.vertexCount < 0 || m.vertexCount > MESH_VERTEX_MAX || m.keyRangeCount > MESH_KEY_RANGE_MAX)
            __builtin_trap();
        for (int f = 0; f < m.faceCount; ++f) {
            for (int k = 0; k < 3; ++k)
                if (m.faces[f].v[k] >= m.vertexCount) __builtin_trap();
            if (model.materials && m.faces[f].material >= model.materials->count) __builtin_trap();
            // Every chain ends within as many links as there are records.
            int links = 0;
            for (const smPIPE_TEXLINK* t = m.faces[f].uv; t; t = t->next) {
                if (!InsideUvList(m, t) || ++links > m.uvCount) __builtin_trap();
            }
        }
        for (int u = 0; u < m.uvCount; ++u)
            if (!InsideUvList(m, m.uvs[u].next)) __builtin_trap();
        if (m.boneLinks)
            for (int v = 0; v < m.vertexCount; ++v)
                if (m.boneLinks[v] && m.boneLinks[v] != skeleton->meshes[0] &&
                    m.boneLinks[v] != skeleton->meshes[1])
                    __builtin_trap();
        // Read every key the ranges in use name, so a range outside its keys is caught.
        int64_t sum = 0;
        for (int r = 0; r < m.keyRangeCount; ++r) {
            const smKEY_RANGE &kr = m.rotationRanges[r], &kp = m.positionRanges[r], &ks = m.scaleRanges[r];
            for (int j = 0; j < kr.keyCount; ++j)
                sum += m.rotationKeys[kr.firstKey + j].frame +
                       (m.rotationKeyMatrices[kr.firstKey + j].m[3][3] != 0);
            for (int j = 0; j < kp.keyCount; ++j)
                sum += m.positionKeys[kp.firstKey + j].frame;
            for (int j = 0; j < ks.keyCount; ++j)
                sum += m.scaleKeys[ks.firstKey + j].frame;
        }
        KeySum = sum;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static smMODEL* skeleton = [] {
        fuzz_support::EnterScratchFolder("model_file");
        return BuildSkeleton();
    }();
    fuzz_support::WriteScratchFile("model.smd", data, size);
    SetCurrentSkeleton(skeleton);
    if (smMODEL* model = LoadSmdModel("model.smd", nullptr)) {
        CheckModel(*model, skeleton);
        delete model;
    }
    if (smMODEL* one = LoadSmdModel("model.smd", "mesh1")) {
        CheckModel(*one, skeleton);
        delete one;
    }
    SetCurrentSkeleton(nullptr);
    // Every texture use a read took is given back with its model.
    for (const smTEXTURE_ENTRY& e : TextureList.entries)
        if (e.useCount != 0) __builtin_trap();
    return 0;
}
