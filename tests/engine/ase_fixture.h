// Small ASE texts for the importer tests, written into a scoped game folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_math.h"
#include "engine/model.h"
#include "support/temp_dir.h"

namespace ase_test {

// A "*MATERIAL" block with one diffuse bitmap (none when empty) and the given extra lines.
inline std::string Material(int index, const std::string& name, const std::string& bitmap,
                            const std::string& extra = "") {
    std::string s = "\t*MATERIAL " + std::to_string(index) + " {\n\t\t*MATERIAL_NAME \"" + name + "\"\n";
    if (!bitmap.empty())
        s += "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"map\"\n\t\t\t*BITMAP \"c:\\art\\" + bitmap +
             "\"\n\t\t\t*UVW_U_OFFSET 0.0\n\t\t\t*UVW_V_OFFSET 0.0\n\t\t\t*UVW_U_TILING 1.0\n"
             "\t\t\t*UVW_V_TILING 1.0\n\t\t\t*UVW_ANGLE 0.0\n\t\t}\n";
    return s + extra + "\t}\n";
}

// A material list of the given materials.
inline std::string MaterialList(int count, const std::string& materials) {
    return "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " + std::to_string(count) + "\n" + materials + "}\n";
}

// One object: a triangle (three vertices, one face, three texture vertices) unless other mesh
// lines are given.
struct Object {
    std::string name = "box";
    std::string parent;
    std::string mesh = "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n"
                       "\t\t*MESH_VERTEX_LIST {\n"
                       "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n"
                       "\t\t\t*MESH_VERTEX 1\t1.0\t0.0\t0.0\n"
                       "\t\t\t*MESH_VERTEX 2\t0.0\t1.0\t0.0\n"
                       "\t\t}\n"
                       "\t\t*MESH_FACE_LIST {\n"
                       "\t\t\t*MESH_FACE 0:    A:    0 B:    1 C:    2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 "
                       "\t*MESH_MTLID 0\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n"
                       "\t\t\t*MESH_TVERT 0\t0.25\t0.75\t0.0\n"
                       "\t\t\t*MESH_TVERT 1\t1.0\t0.0\t0.0\n"
                       "\t\t\t*MESH_TVERT 2\t0.0\t1.0\t0.0\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0\t0\t1\t2\n\t\t}\n";
    std::string animation; // lines inside *TM_ANIMATION
    std::string extra;     // lines after the mesh (physique, material reference)
    std::string pos = "0.0 0.0 0.0";

    std::string Text() const {
        std::string s = "*GEOMOBJECT {\n\t*NODE_NAME \"" + name + "\"\n";
        if (!parent.empty()) s += "\t*NODE_PARENT \"" + parent + "\"\n";
        s += "\t*NODE_TM {\n\t\t*NODE_NAME \"" + name +
             "\"\n\t\t*TM_ROW0 1.0 0.0 0.0\n\t\t*TM_ROW1 0.0 1.0 0.0\n\t\t*TM_ROW2 0.0 0.0 1.0\n"
             "\t\t*TM_ROW3 " +
             pos + "\n\t\t*TM_POS " + pos +
             "\n\t\t*TM_ROTAXIS 0.0 0.0 0.0\n\t\t*TM_ROTANGLE 0.0\n\t\t*TM_SCALE 1.0 1.0 1.0\n\t}\n";
        s += "\t*MESH {\n" + mesh + "\t}\n";
        if (!animation.empty()) s += "\t*TM_ANIMATION {\n" + animation + "\t}\n";
        return s + extra + "}\n";
    }
};

inline std::string Scene(int lastFrame) {
    return "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME " +
           std::to_string(lastFrame) + "\n\t*SCENE_TICKSPERFRAME 160\n}\n";
}

// Every test starts from the process defaults: no skeleton bound, text always parsed.
class AseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitSinCosTables();
        SetCurrentSkeleton(nullptr);
        savedUseSmd_ = UseSmdFiles;
        UseSmdFiles = 0;
    }
    void TearDown() override {
        SetCurrentSkeleton(nullptr);
        UseSmdFiles = savedUseSmd_;
    }

    void Write(const std::string& name, const std::string& text) { game_.dir().write(name, text); }
    std::string ErrorLog() { return game_.dir().read("error.log"); }

    testing_support::ScopedGameDir game_;
    int savedUseSmd_ = 1;
};

} // namespace ase_test
