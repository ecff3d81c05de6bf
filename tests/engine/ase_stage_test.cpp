// The ASE stage import: a tiny stage text read into faces, materials, texture coordinates,
// vertex colours and lights; refused texts; the binary stage file standing in for the text; and
// the sample field loaded from both forms, queried and drawn.
#include "pipeline_fixture.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ase_import.h"
#include "engine/ase_stage.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "support/temp_dir.h"

namespace {

// World coordinates are fixed point with 256 steps to a map unit, so 64 map units are 16384.
constexpr int kMap = 256;

// --- Small stage texts ---

std::string Map(const char* bitmap) {
    // Zero offsets, unit tilings and a zero angle keep the mapping simple enough for expected
    // coordinates to be worked out by hand.
    return std::string("\t\t\t*MAP_DIFFUSE {\n\t\t\t\t*MAP_NAME \"m\"\n\t\t\t\t*BITMAP \"c:\\art\\") +
           bitmap +
           "\"\n\t\t\t\t*UVW_U_OFFSET 0.0\n\t\t\t\t*UVW_V_OFFSET 0.0\n\t\t\t\t*UVW_U_TILING 1.0\n"
           "\t\t\t\t*UVW_V_TILING 1.0\n\t\t\t\t*UVW_ANGLE 0.0\n\t\t\t}\n";
}

// Material 0: a multi-material of two textured sub-materials; material 1: plain textured.
std::string MaterialList() {
    // The first material has sub-materials 0 and 1 only, so a face id of 2 is the first one out of
    // range. In the same way the list ends at material 1.
    return "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"ground\"\n"
           "\t\t*NUMSUBMTLS 2\n\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"grass\"\n" +
           Map("grass.bmp") + "\t\t}\n\t\t*SUBMATERIAL 1 {\n\t\t\t*MATERIAL_NAME \"stone\"\n" +
           Map("stone.bmp") + "\t\t}\n\t}\n\t*MATERIAL 1 {\n\t\t*MATERIAL_NAME \"wall\"\n" + Map("wall.bmp") +
           "\t}\n}\n";
}

// One object; `mesh` holds its mesh lines.
std::string Object(const std::string& mesh, int materialRef = 0, const char* name = "ground") {
    // The material reference comes after the mesh, so a reader meets the face ids before it learns
    // which material they select from.
    return std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name + "\"\n\t*MESH {\n" + mesh +
           "\t}\n\t*MATERIAL_REF " + std::to_string(materialRef) + "\n}\n";
}

// A square of two faces, 64 map units a side at the given height (text z), face 0 of sub-material
// 0 and face 1 of sub-material 1; texture vertex 0 is (0.25, 0.25).
struct Square {
    // These are the counts the text states. Mesh() writes four vertices and two faces whatever
    // they say, so lowering one makes the text overrun its own count.
    int vertexCount = 4, faceCount = 2;
    // Indices are kept as text so that a test can print any value in their place, such as the
    // wrong index 7 or a corner of -1.
    std::string vertexIndex[4] = {"0", "1", "2", "3"};
    std::string faceCorner = "3";
    // Sub-material id of face 1; face 0 keeps id 0.
    int mtlId1 = 1;
    int tvertCount = 4;
    std::string tfaceCorner = "3";
    // Raw text appended at the end of the mesh, where tests put vertex colour blocks. When empty,
    // the mesh has no vertex colours.
    std::string colours;
    double height = 10.0;

    // Writes the mesh block from the fields above. The corners run round the square: face 0 is 0,
    // 1, 2 and face 1 is 0, 2 and faceCorner, normally 3, so the faces share the diagonal from
    // vertex 0 to vertex 2.
    std::string Mesh() const {
        const double h = height;
        char v[512];
        // Only the vertex lines go through the fixed buffer. Even a height of 1e9 keeps each line
        // near 40 characters, so four of them fit well within 512.
        std::snprintf(v, sizeof(v),
                      "\t\t\t*MESH_VERTEX %s\t0.0\t0.0\t%.1f\n\t\t\t*MESH_VERTEX %s\t64.0\t0.0\t%.1f\n"
                      "\t\t\t*MESH_VERTEX %s\t64.0\t64.0\t%.1f\n\t\t\t*MESH_VERTEX %s\t0.0\t64.0\t%.1f\n",
                      vertexIndex[0].c_str(), h, vertexIndex[1].c_str(), h, vertexIndex[2].c_str(), h,
                      vertexIndex[3].c_str(), h);
        return "\t\t*MESH_NUMVERTEX " + std::to_string(vertexCount) + "\n\t\t*MESH_NUMFACES " +
               std::to_string(faceCount) + "\n\t\t*MESH_VERTEX_LIST {\n" + v +
               "\t\t}\n\t\t*MESH_FACE_LIST {\n"
               "\t\t\t*MESH_FACE 0:    A:    0 B:    1 C:    2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 "
               "\t*MESH_MTLID 0\n"
               "\t\t\t*MESH_FACE 1:    A:    0 B:    2 C:    " +
               faceCorner + " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID " + std::to_string(mtlId1) +
               "\n\t\t}\n\t\t*MESH_NUMTVERTEX " + std::to_string(tvertCount) +
               "\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0\t0.25\t0.25\t0.0\n\t\t\t*MESH_TVERT "
               "1\t1.0\t0.0\t0.0\n"
               "\t\t\t*MESH_TVERT 2\t1.0\t1.0\t0.0\n\t\t\t*MESH_TVERT 3\t0.0\t1.0\t0.0\n\t\t}\n"
               "\t\t*MESH_NUMTVFACES 2\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE "
               "0\t0\t1\t2\n\t\t\t*MESH_TFACE 1\t0\t2\t" +
               tfaceCorner + "\n\t\t}\n" + colours;
    }
};

// The position is given in text axes, with z as the height. By default the light hangs over the
// middle of the square, at height 20 where the square lies at 10.
std::string Light(const char* name, const char* colour, const char* intensity,
                  const char* pos = "32.0 32.0 20.0", const char* range = "10.0") {
    return std::string("*LIGHTOBJECT {\n\t*NODE_NAME \"") + name + "\"\n\t*NODE_TM {\n\t\t*TM_POS " + pos +
           "\n\t}\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_COLOR " + colour + "\n\t\t*LIGHT_INTENS " + intensity +
           "\n\t\t*LIGHT_MAPRANGE " + range + "\n\t}\n}\n";
}

// Runs each test in its own game directory and puts the two global cache switches back afterwards.
// Both start at 0, so a load parses the text and writes no binary file unless a test turns one of
// them on.
class AseStageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitSinCosTables();
        savedUseSmd = UseSmdFiles;
        savedForce = ForceStageSmdWrite;
        UseSmdFiles = 0;
        ForceStageSmdWrite = 0;
    }
    void TearDown() override {
        UseSmdFiles = savedUseSmd;
        ForceStageSmdWrite = savedForce;
    }
    // Writes the text into the game directory and loads it by name. A refused text gives an empty
    // pointer, which the refusal tests rely on; otherwise the stage is marked ready here, on the
    // caller's side.
    std::unique_ptr<smSTAGE> Load(const std::string& text, const char* name = "tiny.ase") {
        game.dir().write(name, text);
        smSTAGE* s = LoadAseStage(name, nullptr);
        if (s) s->ready = 1;
        return std::unique_ptr<smSTAGE>(s);
    }
    std::string ErrorLog() { return game.dir().read("error.log"); }

    testing_support::ScopedGameDir game;
    int savedUseSmd = 1, savedForce = 0;
};

TEST_F(AseStageTest, ATinyStageGivesItsFacesMaterialsAndHeights) {
    Square sq;
    // A second object without faces is counted but not read.
    const std::string empty = "\t\t*MESH_NUMVERTEX 1\n\t\t*MESH_NUMFACES 0\n\t\t*MESH_VERTEX_LIST {\n"
                              "\t\t\t*MESH_VERTEX 0\t5.0\t5.0\t5.0\n\t\t}\n";
    // The faceless helper comes first on purpose: if its vertex were read, it would take index 0
    // and shift every vertex of the square.
    auto s = Load(MaterialList() + Object(empty, 1, "helper") + Object(sq.Mesh()));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->vertexCount, 4);
    ASSERT_EQ(s->faceCount, 2);
    // Text (x, y, z) becomes (x, z, y) in world units.
    EXPECT_EQ(s->vertices[2].x, 64 * kMap);
    EXPECT_EQ(s->vertices[2].y, 10 * kMap);
    EXPECT_EQ(s->vertices[2].z, 64 * kMap);
    EXPECT_EQ(s->minX, 0);
    EXPECT_EQ(s->maxZ, 64 * kMap);
    // Faces take the sub-materials of their ids, in engine materials of their own.
    ASSERT_TRUE(s->materialSet);
    // AseMaterialTable is shared state that the load fills. Entry 0 is the multi-material, its
    // firstSubMaterial is an index into the same table, and materialIndex leads from there to the
    // engine material.
    const int grass = AseMaterialTable[AseMaterialTable[0].firstSubMaterial].materialIndex;
    const int stone = AseMaterialTable[AseMaterialTable[0].firstSubMaterial + 1].materialIndex;
    EXPECT_NE(grass, stone);
    EXPECT_EQ(s->faces[0].material, grass);
    EXPECT_EQ(s->faces[1].material, stone);
    EXPECT_EQ(s->materials[grass].inUse, 2); // made, and used by one face
    // One layer per face; (0.25, 0.25) with angle 0, offsets 0 and tilings 1 maps to (0.25, -0.25).
    ASSERT_NE(s->faces[0].texLinks, nullptr);
    EXPECT_EQ(s->faces[0].texLinks->next, nullptr);
    EXPECT_FLOAT_EQ(s->faces[0].texLinks->u[0], 0.25f);
    EXPECT_FLOAT_EQ(s->faces[0].texLinks->v[0], -0.25f);
    // Corner 2 of face 0 uses texture vertex 2, (1, 1), so its v is the negated 1.
    EXPECT_FLOAT_EQ(s->faces[0].texLinks->v[2], -1.0f);
    EXPECT_EQ(s->faces[0].texLinks->slot, s->materials[grass].textures[0]);
    // The swap of axes turns the text's counter-clockwise floors into the engine's floors, whose
    // normals point down the y axis; then the heights of the square, edges included.
    EXPECT_EQ(s->faces[0].ny, -32767);
    EXPECT_EQ(s->TopHeight(32 * kMap, 32 * kMap), 10 * kMap);
    EXPECT_EQ(s->TopHeight(64 * kMap, 64 * kMap), 10 * kMap);
    // Asked from height 50, FindFloor answers with the floor's own height of 10, not with the
    // distance of 40 down to it.
    EXPECT_EQ(s->FindFloor(10 * kMap, 50 * kMap, 50 * kMap, 100 * kMap), 10 * kMap);
    // The faces must also be entered in the cell grid, here in the cell at the origin.
    EXPECT_NE(s->CellList(0, 0), nullptr);
}

TEST_F(AseStageTest, AnObjectWithoutTextureVerticesDrawsWithMaterialZeroAndZeroCoordinates) {
    // The face names id 1 and the object refers to material 1, so a result of 0 can only be the
    // fallback. With no texture face list there is nothing to give the face a material or
    // coordinates.
    const std::string mesh = "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n"
                             "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 1\t10.0\t0.0\t0.0\n"
                             "\t\t\t*MESH_VERTEX 2\t0.0\t10.0\t0.0\n\t\t}\n\t\t*MESH_FACE_LIST {\n"
                             "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_MTLID 1\n\t\t}\n";
    auto s = Load(MaterialList() + Object(mesh, 1));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->faceCount, 1);
    EXPECT_EQ(s->faces[0].material, 0);
    ASSERT_NE(s->faces[0].texLinks, nullptr);
    EXPECT_EQ(s->faces[0].texLinks->slot, 0u);
    EXPECT_EQ(s->faces[0].texLinks->u[1], 0.0f);
    EXPECT_EQ(s->faces[0].texLinks->v[2], 0.0f);
}

// The first pass sizes the stage by every count the objects state; only objects stating both
// counts non-zero are read. An object without a face count adds nothing for it.
TEST_F(AseStageTest, ObjectsWithoutVerticesOrFacesAreCountedButNotRead) {
    const std::string noFaces = "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 0\n\t\t*MESH_VERTEX_LIST {\n"
                                "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 1\t10.0\t0.0\t0.0\n"
                                "\t\t\t*MESH_VERTEX 2\t0.0\t10.0\t0.0\n\t\t}\n";
    // This object never states a face count. It follows the square, so a count of 2 carried over
    // from there would show up as a face capacity of 4.
    const std::string unstatedFaces = "\t\t*MESH_NUMVERTEX 5\n";
    auto s = Load(MaterialList() + Object(noFaces, 1, "flat") + Object(Square().Mesh()) +
                  Object(unstatedFaces, 1, "loose"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->vertexCount, 4);
    EXPECT_EQ(s->faceCount, 2);
    // Capacity counts the skipped objects too, 12 vertices in all, while vertexCount covers only
    // the 4 that were read.
    EXPECT_EQ(s->vertexCapacity, 4 + 3 + 5);
    EXPECT_EQ(s->faceCapacity, 2);
}

TEST_F(AseStageTest, AnEmptyMaterialListGivesAStageWithoutAMaterialSet) {
    // Faces would name material 0 of a set that has none.
    Square sq;
    // An empty list is not an error. Face 1 asks for sub-material 1 and still ends up with 0, and
    // heights work because they depend on geometry alone.
    auto s = Load("*MATERIAL_LIST {\n}\n" + Object(sq.Mesh()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->materialSet, nullptr);
    EXPECT_EQ(s->materials, nullptr);
    EXPECT_EQ(s->faces[1].material, 0);
    EXPECT_EQ(s->TopHeight(32 * kMap, 32 * kMap), 10 * kMap);
}

TEST_F(AseStageTest, VertexColoursAreBlendedTowardWhiteByOneSample) {
    Square sq;
    // Two colours, black and red: every corner of face 0 takes black and every corner of face 1
    // red. Vertices 0 and 2 lie on both faces, so they mix the two.
    sq.colours =
        "\t\t*MESH_NUMCVERTEX 2\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t0.0\t0.0\t0.0\n"
        "\t\t\t*MESH_VERTCOL 1\t1.0\t0.0\t0.0\n\t\t}\n\t\t*MESH_NUMCVFACES 2\n\t\t*MESH_CFACELIST {\n"
        "\t\t\t*MESH_CFACE 0\t0\t0\t0\n\t\t\t*MESH_CFACE 1\t1\t1\t1\n\t\t}\n";
    auto s = Load(MaterialList() + Object(sq.Mesh()));
    ASSERT_TRUE(s);
    // Vertex 1 (face 0 only): (1 + 0) / 2. Vertex 3 (face 1 only): red (1 + 1) / 2, others 1/2.
    // Vertex 0 (both faces): (1 + 0 + 1) / 3 red. Shading then scales them all alike.
    auto rgb = [&](int v) {
        // Colours are stored blue first, so the indices are reversed to give red, green, blue.
        return std::vector<int>{s->vertices[v].colour[2], s->vertices[v].colour[1], s->vertices[v].colour[0]};
    };
    const std::vector<int> v1 = rgb(1), v3 = rgb(3), v0 = rgb(0);
    // Only comparisons are made, since shading changes the actual values. Black blended with white
    // is grey, so the channels of vertex 1 stay equal.
    EXPECT_EQ(v1[0], v1[1]);
    EXPECT_GT(v3[0], v3[1]);
    // Both are one half before shading; the margin of 1 allows for rounding.
    EXPECT_NEAR(v3[1], v1[1], 1);
    EXPECT_GT(v0[0], v0[1]);
    // Two thirds red at vertex 0 against full red at vertex 3.
    EXPECT_LT(v0[0], v3[0]);
}

// The colours the object reader sets, before any shading: each vertex averages its corners'
// colours with one white sample.
TEST_F(AseStageTest, TheObjectReaderSetsTheBlendedColoursExactly) {
    Square sq;
    sq.colours =
        "\t\t*MESH_NUMCVERTEX 2\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t0.0\t0.0\t0.0\n"
        "\t\t\t*MESH_VERTCOL 1\t1.0\t0.0\t0.0\n\t\t}\n\t\t*MESH_NUMCVFACES 2\n\t\t*MESH_CFACELIST {\n"
        "\t\t\t*MESH_CFACE 0\t0\t0\t0\n\t\t\t*MESH_CFACE 1\t1\t1\t1\n\t\t}\n";
    // The object is read directly instead of through LoadAseStage, so no shading or light pass
    // touches the colours and exact values can be expected.
    game.dir().write("object.ase", Object(sq.Mesh()));
    FILE* file = std::fopen(game.dir().file("object.ase").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[ASE_LINE_MAX];
    // ReadAseStageObject expects the opening line to have been consumed already. Without this read
    // it would start on the wrong line.
    ASSERT_TRUE(AseReadLine(file, line)); // "*GEOMOBJECT {", read by the caller
    smSTAGE stage;
    // The capacity matches the 4 vertices and 2 faces of the square, since the first pass that
    // normally sizes the stage is not run here.
    stage.Init(4, 2);
    // Success is reported by handing back the same file pointer.
    EXPECT_EQ(ReadAseStageObject(file, &stage), file);
    std::fclose(file);
    ASSERT_EQ(stage.vertexCount, 4);
    // Face 0 (0, 1, 2) takes black, face 1 (0, 2, 3) red; colours are stored b, g, r, a.
    const struct {
        int vertex, r, g, b;
    } rows[] = {
        {0, 170, 85, 85},   // both faces: red (1 + 0 + 1) / 3, green (1 + 0 + 0) / 3
        {1, 127, 127, 127}, // face 0 only: (1 + 0) / 2
        {2, 170, 85, 85},   // both faces
        {3, 255, 127, 127}, // face 1 only: red (1 + 1) / 2
    };
    for (const auto& row : rows) {
        const int16_t* c = stage.vertices[row.vertex].colour;
        EXPECT_EQ(c[2], row.r) << row.vertex;
        EXPECT_EQ(c[1], row.g) << row.vertex;
        EXPECT_EQ(c[0], row.b) << row.vertex;
        EXPECT_EQ(c[3], 255) << row.vertex;
    }
}

TEST_F(AseStageTest, KeptAndBakedLightsFollowTheirNames) {
    Square sq;
    // The same square without lights is the baseline. Everything but the lights is equal, so a
    // difference in vertex colour comes from the baked lamp.
    auto plain = Load(MaterialList() + Object(sq.Mesh()), "plain.ase");
    auto lit = Load(MaterialList() + Object(sq.Mesh()) + Light("dynamic:torch", "1.0 1.0 1.0", "0.1") +
                        Light("lamp", "1.0 0.5 0.25", "1.0") + Light("night:glow", "0.5 0.5 0.5", "0.0") +
                        Light("obj:lens:flare", "1.0 1.0 1.0", "2.0"),
                    "lit.ase");
    ASSERT_TRUE(plain && lit);
    // Four lights go in and three are kept, in text order. The lamp, whose name has no special
    // prefix, leaves no gap between the torch and the glow.
    ASSERT_EQ(lit->lightCount, 3);
    const smSTAGE_LIGHT& torch = lit->lights[0];
    EXPECT_EQ(torch.flags, ASE_LIGHT_DYNAMIC);
    // Intensity 0.1 is 25, raised to 64: 255 * 64 >> 8.
    EXPECT_EQ(torch.r, 63);
    EXPECT_EQ(torch.b, 63);
    EXPECT_EQ(torch.x, 32 * kMap);
    // The light's position swaps axes just as vertices do: the text's z of 20 becomes the engine's
    // y.
    EXPECT_EQ(torch.y, 20 * kMap);
    // A range of 10 map units comes to 10 * 256 * 0.25 * 256 = 163840.
    EXPECT_EQ(torch.range, int(10.0 * 256 * 0.25 * 256));
    // An intensity of 0 leaves the colour unscaled.
    EXPECT_EQ(lit->lights[1].flags, ASE_LIGHT_NIGHT);
    // Half of 255 is 127.5, truncated to 127.
    EXPECT_EQ(lit->lights[1].r, 127);
    EXPECT_EQ(lit->lights[2].flags, ASE_LIGHT_OBJECT | ASE_LIGHT_LENS);
    // Intensity 2.0 becomes 512, and 255 * 512 >> 8 = 510. Colours of kept lights may therefore
    // exceed 255 and are not clamped. The name carries two prefixes, and both flags are set.
    EXPECT_EQ(lit->lights[2].g, 510);
    // The plain lamp is baked: the vertices near it are brighter, redder than blue, and it is not kept.
    EXPECT_GT(lit->vertices[0].colour[2], plain->vertices[0].colour[2]);
    // The lamp's colour is 1.0, 0.5, 0.25, so it has to add more red than blue. Comparing the
    // gains cancels out the shading both stages share.
    EXPECT_GT(lit->vertices[0].colour[2] - plain->vertices[0].colour[2],
              lit->vertices[0].colour[0] - plain->vertices[0].colour[0]);
    EXPECT_EQ(plain->lightCount, 0);
    // With no light to keep, the array is null, so lightCount has to be checked before lights is
    // indexed.
    EXPECT_EQ(plain->lights, nullptr);
}

TEST_F(AseStageTest, IndexMismatchesAreLoggedAndTheLinesUsed) {
    Square sq;
    // The third vertex line now claims index 7. Its place in the list decides where it goes, so it
    // still becomes vertex 2 and the faces that use it are unharmed.
    sq.vertexIndex[2] = "7";
    auto s = Load(MaterialList() + Object(sq.Mesh()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->vertexCount, 4);
    EXPECT_EQ(s->vertices[2].x, 64 * kMap);
    // The text has to match the engine's message letter for letter, including its spelling.
    EXPECT_NE(ErrorLog().find("Vetex Counter Error (ReadAse)"), std::string::npos);
}

// Every count and index of the text is checked against the table it indexes.
TEST_F(AseStageTest, RefusesCountsAndIndicesOutsideTheirTables) {
    // One way of damaging a good square, together with the message the log must then contain.
    struct Case {
        const char* what;
        Square square;
        int materialRef;
        const char* logged;
    };
    std::vector<Case> cases;
    // Starts from a fresh, valid square and lets the caller change one thing, so a refusal can be
    // traced to that change alone.
    auto add = [&](const char* what, auto change, int materialRef = 0,
                   const char* logged = "ASE stage refused") {
        Case c{what, Square{}, materialRef, logged};
        change(c.square);
        cases.push_back(c);
    };
    // Four vertex lines follow a stated count of 3, so the last one would be written past the
    // table.
    add("more vertices than stated", [](Square& q) { q.vertexCount = 3; });
    add("a face past the stated faces", [](Square& q) { q.faceCount = 1; });
    add("a face corner past the vertices", [](Square& q) { q.faceCorner = "4"; });
    add("a negative face corner", [](Square& q) { q.faceCorner = "-1"; });
    // The material has sub-materials 0 and 1, so 2 is the first id past the end.
    add("a material id past the sub-materials", [](Square& q) { q.mtlId1 = 2; });
    add(
        "a material reference past the list", [](Square&) {}, 9);
    add("more texture vertices than stated", [](Square& q) { q.tvertCount = 3; });
    add("a texture face corner past the texture vertices", [](Square& q) { q.tfaceCorner = "4"; });
    // A 16-bit index reaches 65535 at most, so 70000 vertices could not all be addressed.
    add("a vertex count past 16-bit indices", [](Square& q) { q.vertexCount = 70000; });
    // One colour is stated, so index 0 is valid and the 1 in the middle corner is the first out of
    // range. All three corners need checking, not just the first.
    add("a colour face corner past the colours", [](Square& q) {
        q.colours =
            "\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t1.0\t1.0\t1.0\n\t\t}\n"
            "\t\t*MESH_NUMCVFACES 1\n\t\t*MESH_CFACELIST {\n\t\t\t*MESH_CFACE 0\t0\t1\t0\n\t\t}\n";
    });
    // The square states 2 faces, and 3 colour faces would run past them. The count alone is enough
    // to refuse the text; no list follows.
    add("more colour faces than faces",
        [](Square& q) { q.colours = "\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_NUMCVFACES 3\n"; });
    add("more colour vertices than stated", [](Square& q) {
        q.colours = "\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t1.0\t1.0\t1.0\n"
                    "\t\t\t*MESH_VERTCOL 1\t1.0\t1.0\t1.0\n\t\t}\n";
    });
    // Corner index 4 is valid while the count is 5, but the count then drops to 1. Checking each
    // index only against the count in force when it is read would miss this.
    add("a shorter colour list stated after the colour faces", [](Square& q) {
        q.colours = "\t\t*MESH_NUMCVERTEX 5\n\t\t*MESH_NUMCVFACES 1\n\t\t*MESH_CFACELIST {\n"
                    "\t\t\t*MESH_CFACE 0\t4\t4\t4\n\t\t}\n\t\t*MESH_NUMCVERTEX 1\n";
    });
    // 1e9 * 256 is far beyond the range of a 32-bit coordinate.
    add("a vertex too far to be fixed point", [](Square& q) { q.height = 1e9; });
    for (const Case& c : cases) {
        // The log is emptied for each case, or the message of an earlier refusal would satisfy the
        // check.
        game.dir().write("error.log", "");
        auto s = Load(MaterialList() + Object(c.square.Mesh(), c.materialRef));
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.what;
    }
}

TEST_F(AseStageTest, RefusesTextsPastTheObjectAndLightLimitsOrEndingInsideABlock) {
    Square sq;
    std::string objects;
    // The bound is inclusive, so this makes one object more than the limit. The objects are empty,
    // so it is their number that is refused and not their contents.
    for (int i = 0; i <= ASE_STAGE_OBJECT_MAX; ++i)
        objects += "*GEOMOBJECT {\n}\n";
    EXPECT_FALSE(Load(MaterialList() + objects, "objects.ase"));
    std::string lights;
    for (int i = 0; i <= ASE_STAGE_LIGHT_MAX; ++i)
        lights += Light("lamp", "1.0 1.0 1.0", "1.0");
    EXPECT_FALSE(Load(MaterialList() + Object(sq.Mesh()) + lights, "lights.ase"));
    const std::string whole = MaterialList() + Object(sq.Mesh());
    // The last 20 characters hold the material reference and the object's closing brace, so the
    // text ends while the object is still open.
    EXPECT_FALSE(Load(whole.substr(0, whole.size() - 20), "cut.ase"));
    // Sixty characters reach just into the light's position line, inside its transform block.
    EXPECT_FALSE(
        Load(MaterialList() + Object(sq.Mesh()) + Light("lamp", "1 1 1", "1").substr(0, 60), "cutlight.ase"));
    // Two hundred characters end in the bitmap line of the first sub-material, with several blocks
    // still open.
    EXPECT_FALSE(Load(MaterialList().substr(0, 200), "cutlist.ase"));
    EXPECT_FALSE(LoadAseStage("missing.ase", nullptr));
    EXPECT_NE(ErrorLog().find("ASE stage refused"), std::string::npos);
}

TEST_F(AseStageTest, ARefusedTextLeavesAGivenStageUnreadyAndEmpty) {
    Square sq;
    sq.faceCorner = "9";
    game.dir().write("bad.ase", MaterialList() + Object(sq.Mesh()));
    smSTAGE given;
    // Set beforehand so that the check below shows the refusal clearing it, rather than a value
    // that was never set.
    given.ready = 1;
    // The result is null and not the given stage. The stage remains the caller's and is still
    // usable as an empty one; here it lives on the stack.
    EXPECT_EQ(LoadAseStage("bad.ase", &given), nullptr);
    EXPECT_EQ(given.ready, 0);
    EXPECT_EQ(given.faceCount, 0);
    EXPECT_EQ(given.materialSet, nullptr);
}

TEST_F(AseStageTest, ACurrentBinaryFileStandsInForTheText) {
    Square sq;
    const std::string text = MaterialList() + Object(sq.Mesh());
    game.dir().write("cached.ase", text);
    // With the cache on, the first load finds no binary file, parses the text and writes
    // cached.smd beside it.
    UseSmdFiles = 1;
    std::unique_ptr<smSTAGE> first(LoadAseStage("cached.ase", nullptr));
    ASSERT_TRUE(first);
    ASSERT_TRUE(game.dir().exists("cached.smd"));
    // The text becomes unreadable but stays older than its binary file: the binary file is read.
    game.dir().write("cached.ase", "garbage");
    // Rewriting the text gave it a new time. Unless it is set back, the binary file would count as
    // out of date and the garbage would be parsed.
    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime(game.dir().file("cached.ase").c_str(), &old), 0);
    smSTAGE given;
    // When a stage is passed in, it is filled and the same pointer is returned, so there is
    // nothing to delete.
    ASSERT_EQ(LoadAseStage("cached.ase", &given), &given);
    EXPECT_EQ(given.faceCount, 2);
    EXPECT_EQ(given.faces[1].material, first->faces[1].material);
    ASSERT_NE(given.props, nullptr);

    // With the cache off and stage writing forced, the text is parsed and the file rewritten.
    UseSmdFiles = 0;
    ForceStageSmdWrite = 1;
    // The garbage is replaced by a good text, since this load has to parse it.
    game.dir().write("cached.ase", MaterialList() + Object(sq.Mesh() + "", 0));
    // Removed first, so that finding the file afterwards proves this load wrote it.
    std::filesystem::remove(game.dir().file("cached.smd"));
    std::unique_ptr<smSTAGE> again(LoadAseStage("cached.ase", nullptr));
    ASSERT_TRUE(again);
    EXPECT_TRUE(game.dir().exists("cached.smd"));
    // Without either switch nothing is written.
    ForceStageSmdWrite = 0;
    std::filesystem::remove(game.dir().file("cached.smd"));
    std::unique_ptr<smSTAGE> plain(LoadAseStage("cached.ase", nullptr));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(game.dir().exists("cached.smd"));
}

TEST_F(AseStageTest, LoadSmdStageFreesAStageItMadeWhenTheFileIsBad) {
    // The file holds nothing but its opening text, so reading has to fail after the stage has been
    // made. Null leaves the caller nothing to delete, which is why the loader must free that stage
    // itself.
    game.dir().write("bad.smd", "SMD Stage data Ver 0.71");
    EXPECT_EQ(LoadSmdStage("bad.smd", nullptr), nullptr);
    EXPECT_EQ(LoadSmdStage("missing.smd", nullptr), nullptr);
}

// --- The sample field ---

// The home town's stage; its town square is centred on (kTownX, kTownZ), map units.
const char kSampleStage[] = "field\\zorodive\\village-2.ase";
// Scaled by 256, the larger one is about -4.3 million, well within an int.
constexpr int kTownX = -1047, kTownZ = -16973;

// Works on a copy of the sample field. Reading the cache is off but writing it is forced, so each
// load parses the text and also leaves the .smd that the binary load needs.
class SampleStageTest : public pipeline_test::PipelineFixture {
  protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        savedUseSmd = UseSmdFiles;
        savedForce = ForceStageSmdWrite;
        UseSmdFiles = 0;
        ForceStageSmdWrite = 1;
        SetCurrentSkeleton(nullptr);
        namespace fs = std::filesystem;
        fs::create_directories(game.dir().file("field/zorodive"));
        fs::copy(fs::path(GAME_DATA_DIR) / "field/zorodive", game.dir().file("field/zorodive"),
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        UseSmdFiles = savedUseSmd;
        ForceStageSmdWrite = savedForce;
        // Undone in the reverse order of SetUp, with the base fixture last.
        SetCurrentSkeleton(nullptr);
        PipelineFixture::TearDown();
    }
    std::unique_ptr<smSTAGE> FromText() {
        std::unique_ptr<smSTAGE> s(LoadAseStage(kSampleStage, nullptr));
        if (s) s->ready = 1;
        return s;
    }
    // Counts pixels that are not black. The alpha byte is masked off, because the tests clear to
    // opaque black and such a pixel would otherwise count as drawn.
    int Drawn() {
        int n = 0;
        for (uint32_t p : device.Pixels())
            if ((p & 0xFFFFFF) != 0) ++n;
        return n;
    }
    testing_support::ScopedGameDir game;
    int savedUseSmd = 1, savedForce = 0;
};

TEST_F(SampleStageTest, LoadsFromTextAndFromItsBinaryFormWithEqualAnswers) {
    // The text has to be loaded first: that load writes the binary file opened below.
    auto text = FromText();
    ASSERT_TRUE(text);
    EXPECT_GT(text->faceCount, 500);
    EXPECT_EQ(text->lightCount, 2);
    ASSERT_TRUE(game.dir().exists("field/zorodive/village-2.smd"));
    std::unique_ptr<smSTAGE> binary(LoadSmdStage("field\\zorodive\\village-2.smd", nullptr));
    ASSERT_TRUE(binary);
    binary->ready = 1;
    ASSERT_EQ(binary->faceCount, text->faceCount);

    // The town square is flat at 0, the hills rise around it.
    const int tx = kTownX * kMap, tz = kTownZ * kMap;
    EXPECT_EQ(text->TopHeight(tx, tz), 0);
    EXPECT_GT(text->TopHeight(tx + 300 * kMap, tz + 300 * kMap), 20 * kMap);
    // Steps of 37 and 41 units give 28 by 25, or 700 points, spread unevenly so that they don't
    // keep landing on the same lines of the mesh.
    for (int x = -500; x <= 500; x += 37)
        for (int z = -500; z <= 500; z += 41) {
            EXPECT_EQ(binary->TopHeight(tx + x * kMap, tz + z * kMap),
                      text->TopHeight(tx + x * kMap, tz + z * kMap))
                << x << "," << z;
            // The search starts at height 200 and reaches 400 down, so it covers the square at 0.
            EXPECT_EQ(binary->FindFloor(tx + x * kMap, 200 * kMap, tz + z * kMap, 400 * kMap),
                      text->FindFloor(tx + x * kMap, 200 * kMap, tz + z * kMap, 400 * kMap));
        }

    // The wall across the square (x 40..120, z 60..68) stops a walk north into it; the open
    // square does not.
    const smVEC3 before{tx + 80 * kMap, 0, tz + 20 * kMap};
    const smROT3 north{0, 0, 0};
    for (smSTAGE* s : {text.get(), binary.get()}) {
        smVEC3 to{};
        EXPECT_EQ(s->CheckMove(&before, &north, 10 * kMap, 8 * kMap, 32 * kMap, 0, &to), 1);
        // From z 54 the same step would end at 64, inside the wall, so the move is refused.
        const smVEC3 atWall{tx + 80 * kMap, 0, tz + 54 * kMap};
        EXPECT_EQ(s->CheckMove(&atWall, &north, 10 * kMap, 8 * kMap, 32 * kMap, 0, &to), 0);
        // At x -80 the wall, which begins at x 40, is out of the way. The step goes through in
        // full, from z 40 to 50.
        const smVEC3 open{tx - 80 * kMap, 0, tz + 40 * kMap};
        EXPECT_EQ(s->CheckMove(&open, &north, 10 * kMap, 8 * kMap, 32 * kMap, 0, &to), 1);
        EXPECT_EQ(to.z, tz + 50 * kMap);
    }
    smVEC3 t1{}, t2{};
    const smVEC3 slope{tx + 300 * kMap, 60 * kMap, tz};
    // Angles count 4096 to a turn, so 1024 is a quarter turn, from facing along z to facing along
    // x.
    const smROT3 east{0, 1024, 0};
    // No fixed result is expected on the hillside, only that both forms agree on whether the move
    // succeeds and on the height it ends at.
    EXPECT_EQ(binary->CheckMove(&slope, &east, 12 * kMap, 8 * kMap, 32 * kMap, 1, &t1),
              text->CheckMove(&slope, &east, 12 * kMap, 8 * kMap, 32 * kMap, 1, &t2));
    EXPECT_EQ(t1.y, t2.y);
}

TEST_F(SampleStageTest, DrawsWithItsPropsIntoTheBackBuffer) {
    auto s = FromText();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->materialSet);
    s->materialSet->LoadTextures(0);
    // A camera in the south of the square looking north and down.
    const int x = (kTownX - 40) * kMap, y = 120 * kMap, z = (kTownZ - 150) * kMap, pitch = 200, yaw = 0;
    // The back buffer starts out opaque black, so Drawn counts only what the stage put there.
    device.Clear(0xFF000000);
    ASSERT_EQ(s->Draw(x, y, z, pitch, yaw, 0), 1);
    // Kept as the picture without props; the second drawing uses the same camera, so a different
    // checksum means the props changed the image.
    const uint64_t ground = device.Checksum();
    // At least 2048 pixels have to be covered.
    EXPECT_GT(Drawn(), 64 * 64 / 2);

    ASSERT_EQ(s->props->AddProp("field\\zorodive\\greenhollow_mill.ase", nullptr), 1);
    ASSERT_EQ(s->props->AddProp("field\\zorodive\\greenhollow_well.ase", nullptr), 1);
    // Without a second clear, pixels of the first picture could remain and blur the comparison.
    device.Clear(0xFF000000);
    s->DrawWithProps(x, y, z, pitch, yaw, 0);
    EXPECT_NE(device.Checksum(), ground);
    // The counter has moved on by one since the props were stamped, so a stamp one behind it means
    // the prop was drawn in the latest pass. A prop that was culled would keep an older stamp.
    EXPECT_EQ(s->props->props[0].drawStamp + 1, s->props->drawStamp);
    EXPECT_EQ(s->props->props[1].drawStamp + 1, s->props->drawStamp);
}

} // namespace
