// Small terrain stages built from faces for the stage tests: flat and sloped quads, upright
// walls and material sets with chosen flags.
#pragma once

#include "engine/materials.h"
#include "engine/stage.h"

#include <initializer_list>
#include <memory>

namespace stage_test {

constexpr int kMap = 256;              // world units per map unit
constexpr int kCell = STAGE_CELL_SIZE; // 64 map units

inline std::unique_ptr<smSTAGE> NewStage(int vertices = 4096, int faces = 4096) {
    return std::make_unique<smSTAGE>(vertices, faces);
}

// Two faces over the rectangle [x0, x1] x [z0, z1] with a height at each corner.
inline void Quad(smSTAGE& s, int x0, int z0, int x1, int z1, int y00, int y10, int y01, int y11,
                 int material = 0) {
    const int a = s.AddVertex(x0, y00, z0), b = s.AddVertex(x1, y10, z0);
    const int c = s.AddVertex(x0, y01, z1), d = s.AddVertex(x1, y11, z1);
    s.AddFace(a, b, c, material);
    s.AddFace(b, d, c, material);
}

inline void Flat(smSTAGE& s, int x0, int z0, int x1, int z1, int y, int material = 0) {
    Quad(s, x0, z0, x1, z1, y, y, y, y, material);
}

// An upright quad in the plane z from x0 to x1 and from y0 up to y1.
inline void WallAcrossZ(smSTAGE& s, int x0, int x1, int z, int y0, int y1, int material = 0) {
    const int a = s.AddVertex(x0, y0, z), b = s.AddVertex(x1, y0, z);
    const int c = s.AddVertex(x0, y1, z), d = s.AddVertex(x1, y1, z);
    s.AddFace(a, b, c, material);
    s.AddFace(b, d, c, material);
}

// A material set owned by the stage: one material per flags word (the material's useFlags).
inline void GiveMaterials(smSTAGE& s, std::initializer_list<int32_t> useFlags) {
    auto* set = new smMTRL_SET(int(useFlags.size()));
    int i = 0;
    for (int32_t f : useFlags) {
        set->materials[i] = smMTRL{};
        set->materials[i].inUse = 1;
        set->materials[i].useFlags = f;
        ++i;
    }
    set->count = i;
    s.materialSet = set;
    s.materials = set->materials;
}

// Grid, normals (no shading) and ready, as the loaders leave a stage.
inline void Finish(smSTAGE& s) {
    s.BuildGrid();
    s.BuildNormalsAndShade(0);
    s.ready = 1;
}

} // namespace stage_test
