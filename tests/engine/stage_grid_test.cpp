// Building a stage from faces: its arrays with their capacities, the grid of cell lists, normals,
// shading and baked lights.
#include "stage_fixture.h"

#include "engine/render_pipeline.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace stage_test {
namespace {

std::vector<int32_t> List(const smSTAGE& s, int xColumn, int zColumn) {
    const int32_t* l = s.CellList(xColumn, zColumn);
    if (!l) return {};
    return std::vector<int32_t>(l + 1, l + 1 + l[0]);
}

TEST(StageGridTest, ListsEachFaceInEveryCellItsBoundsTouchInFaceOrder) {
    auto s = NewStage();
    // Face 0 and 1: one quad inside cell (1, 1); faces 2 and 3: a quad over cells 1..2 x 3..5.
    Flat(*s, kCell + 100, kCell + 100, kCell + 2000, kCell + 2000, 0);
    Flat(*s, kCell + 10, 3 * kCell + 10, 3 * kCell - 10, 6 * kCell - 10, 0);
    s->BuildGrid();
    EXPECT_EQ(List(*s, 1, 1), (std::vector<int32_t>{0, 1}));
    for (int x = 1; x <= 2; ++x)
        for (int z = 3; z <= 5; ++z)
            EXPECT_EQ(List(*s, x, z), (std::vector<int32_t>{2, 3})) << x << "," << z;
    EXPECT_TRUE(List(*s, 3, 3).empty());
    EXPECT_TRUE(List(*s, 0, 0).empty());
    // Two lists of two entries and six of two: each list is a count word and its entries.
    EXPECT_EQ(s->cellBufferWords, 7 * 3);
}

TEST(StageGridTest, CellListsLieInTheBufferZColumnOuterXColumnInner) {
    auto s = NewStage();
    Flat(*s, 5 * kCell + 1, 2 * kCell + 1, 5 * kCell + 9, 2 * kCell + 9, 0); // cell (5, 2)
    Flat(*s, 2 * kCell + 1, 5 * kCell + 1, 2 * kCell + 9, 5 * kCell + 9, 0); // cell (2, 5)
    Flat(*s, 9 * kCell + 1, 2 * kCell + 1, 9 * kCell + 9, 2 * kCell + 9, 0); // cell (9, 2)
    s->BuildGrid();
    EXPECT_EQ(s->CellList(5, 2), s->cellBuffer);
    EXPECT_EQ(s->CellList(9, 2), s->cellBuffer + 3);
    EXPECT_EQ(s->CellList(2, 5), s->cellBuffer + 6);
}

TEST(StageGridTest, NegativeAndFarCoordinatesWrapIntoTheGrid) {
    auto s = NewStage();
    Flat(*s, -kCell + 10, -kCell + 10, -10, -10, 0); // column 255 on both axes
    s->BuildGrid();
    EXPECT_EQ(List(*s, 255, 255), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(s->CellList(255, 255), s->CellList(255 + 256, -1));
}

TEST(StageGridTest, AFaceWiderThanTheGridWrapsAndIsCutAtTheScratchLimit) {
    struct Case {
        const char* what;
        int columnsX, columnsZ; // cells the bounding box spans
        int listed;             // cells with a list
        int twice;              // cells the span reaches a second time
        bool cut;
    } cases[] = {
        // 300 x 1 cells: columns 256..299 wrap onto 0..43, which list the face twice.
        {"wider than the grid", 300, 1, 256, 44, false},
        // 300 x 20 = 6000 cells > 4096: x columns 0..203 whole and 16 cells of column 204.
        {"beyond the scratch", 300, 20, 4096, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScopedGameDir game;
        auto s = NewStage();
        const int y = 16 * kMap;
        const int a = s->AddVertex(0, y, 0), b = s->AddVertex((c.columnsX - 1) * kCell, y, 0),
                  d = s->AddVertex(0, y, c.columnsZ * kCell - 1);
        s->AddFace(a, b, d, 0);
        ASSERT_EQ(s->BuildGrid(), 1);
        int listed = 0, twice = 0;
        for (int x = 0; x < 256; ++x)
            for (int z = 0; z < 256; ++z)
                if (const int32_t* l = s->CellList(x, z)) {
                    ++listed;
                    if (l[0] == 2) ++twice;
                    for (int k = 1; k <= l[0]; ++k)
                        EXPECT_EQ(l[k], 0);
                }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(twice, c.twice);
        EXPECT_EQ(game.dir().read("error.log").find("cover more than 4096 cells") != std::string::npos,
                  c.cut);
        s->ready = 1;
        EXPECT_EQ(s->TopHeight(10 * kMap, 10 * kMap), y) << "a face listed twice is still found";
    }
}

TEST(StageGridTest, AppendsPastACapacityAreRefused) {
    testing_support::ScopedGameDir game;
    auto stage = NewStage(3, 1);
    smSTAGE& s = *stage;
    EXPECT_EQ(s.AddVertex(0, 0, 0), 0);
    EXPECT_EQ(s.AddVertex(1, 0, 0), 1);
    EXPECT_EQ(s.AddVertex(0, 0, 1), 2);
    EXPECT_EQ(s.AddVertex(9, 9, 9), -1);
    EXPECT_EQ(s.vertexCount, 3);
    EXPECT_EQ(s.AddFace(0, 1, 3, 0), -1) << "a vertex that was never added";
    EXPECT_EQ(s.AddFace(0, 1, 2, 0x10000), -1) << "a material past 16 bits";
    EXPECT_EQ(s.AddFace(0, 1, 2, 0), 0);
    EXPECT_EQ(s.AddFace(0, 1, 2, 0), -1);
    EXPECT_EQ(s.faceCount, 1);
    // Four texture links per face of capacity.
    for (int i = 0; i < STAGE_TEXLINKS_PER_FACE; ++i)
        EXPECT_EQ(s.AddTexLink(0, 0, 0, 0, 1, 0, 0, 1), i);
    EXPECT_EQ(s.AddTexLink(0, 0, 0, 0, 1, 0, 0, 1), -1);
    EXPECT_EQ(s.AddTexLink(5, 0, 0, 0, 1, 0, 0, 1), -1);
    EXPECT_EQ(s.texLinkCount, STAGE_TEXLINKS_PER_FACE);
    EXPECT_EQ(s.AllocLights(1), 1);
    EXPECT_EQ(s.AddLight(0, 0, 0, 0, 1, 2, 3, 4), 1);
    EXPECT_EQ(s.AddLight(0, 0, 0, 0, 1, 2, 3, 4), 0);
    EXPECT_EQ(s.SetFaceMaterial(1, 0), 0);
    EXPECT_EQ(s.SetVertexColour(3, 0, 0, 0, 0), 0);
    EXPECT_NE(game.dir().read("error.log").find("Stage vertex refused"), std::string::npos);
}

TEST(StageGridTest, TextureLinksChainAsLayersUpToNine) {
    auto stage = NewStage(3, 3); // room for 12 links
    smSTAGE& s = *stage;
    s.AddVertex(0, 0, 0);
    s.AddVertex(1, 0, 0);
    s.AddVertex(0, 0, 1);
    s.AddFace(0, 1, 2, 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(s.AddTexLink(0, uint32_t(i), float(i), 0, 0, 0, 0, 0), i);
    int layers = 0;
    for (const smPIPE_TEXLINK* t = s.faces[0].texLinks; t; t = t->next) {
        EXPECT_EQ(t->u[0], float(layers));
        ++layers;
    }
    EXPECT_EQ(layers, STAGE_FACE_TEXLINK_MAX);
}

TEST(StageGridTest, VertexBoundsAndColoursAsAdded) {
    auto s = NewStage();
    s->AddVertex(100, 5, -200);
    s->AddVertex(-50, 7, 300);
    s->AddVertex(10, 9, 10);
    EXPECT_EQ(s->minX, -50);
    EXPECT_EQ(s->maxX, 100);
    EXPECT_EQ(s->minZ, -200);
    EXPECT_EQ(s->maxZ, 300);
    s->SetVertexColour(1, 0x1FF, 0x102, 3, 0x3FE); // only the low bytes
    EXPECT_EQ(s->vertices[1].colour[2], 0xFF);
    EXPECT_EQ(s->vertices[1].colour[1], 2);
    EXPECT_EQ(s->vertices[1].colour[0], 3);
    EXPECT_EQ(s->vertices[1].colour[3], 0xFE);
}

TEST(StageGridTest, NormalsAreUnitTimes32767AndShadingFollowsTheLightDirection) {
    auto s = NewStage();
    // Winding (0,0), (x,0), (0,z): (B - A) x (C - A) points down for x and z positive.
    Flat(*s, 0, 0, 64 * kMap, 64 * kMap, 0);
    s->BuildNormalsAndShade(1);
    EXPECT_EQ(s->faces[0].nx, 0);
    EXPECT_EQ(s->faces[0].ny, -32767);
    EXPECT_EQ(s->faces[0].nz, 0);
    // k = ((lightDirY x -32767) >> 8) / 300 + 160 = (8388352 >> 8) / 300 + 160 = 269.
    const int k = ((-256 * -32767) >> 8) / 300 + 160;
    EXPECT_EQ(s->vertices[0].colour[2], (255 * k) >> 8);
    EXPECT_EQ(s->vertices[0].colour[3], 255);
}

TEST(StageGridTest, ShadingAveragesTheNormalsOfTheFacesAtAVertex) {
    auto s = NewStage();
    s->lightDirX = 0; // light along -y and +z only
    const int L = 64 * kMap;
    const int a = s->AddVertex(0, 0, 0), x = s->AddVertex(L, 0, 0), y = s->AddVertex(0, L, 0),
              z = s->AddVertex(0, 0, L), up = s->AddVertex(0, 0, 2 * L), unused = s->AddVertex(L, L, L);
    s->AddFace(a, x, z, 0);  // normal (0, -32767, 0)
    s->AddFace(a, y, z, 0);  // normal (32767, 0, 0)
    s->AddFace(up, x, z, 0); // (B - A) x (C - A) points up: normal (0, 32767, 0)
    for (int i = 0; i < s->vertexCount; ++i)
        s->SetVertexColour(i, 255, 255, 255, 7);
    s->BuildNormalsAndShade(1);
    EXPECT_EQ(s->faces[2].ny, 32767);
    // k = ((256 x -ny_avg) >> 8) / 300 + 160, the division truncating toward zero.
    const struct {
        int vertex, red, alpha;
    } cases[] = {
        {y, (255 * 160) >> 8, 255},                 // (32767, 0, 0): k 160
        {a, (255 * (16383 / 300 + 160)) >> 8, 255}, // average (16383, -16383, 0): k 214
        {up, (255 * (-109 + 160)) >> 8, 255},       // facing up: -32767 / 300 = -109, k 51
        {unused, 255, 7},                           // used by no face: untouched
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s->vertices[c.vertex].colour[2], c.red) << c.vertex;
        EXPECT_EQ(s->vertices[c.vertex].colour[3], c.alpha) << c.vertex;
    }
}

// A face of no area and a configured divisor of 0 leave defined values instead of dividing by zero.
TEST(StageGridTest, AFlatFaceAndADivisorOfZeroShadeWithTheOffsetAlone) {
    auto s = NewStage();
    s->shadeDivisor = 0;
    Flat(*s, 0, 0, 64 * kMap, 64 * kMap, 0);
    const int p = s->AddVertex(5 * kMap, 0, 5 * kMap);
    s->AddFace(p, p, p, 0);
    s->BuildNormalsAndShade(1);
    const smSTAGE_FACE& flat = s->faces[s->faceCount - 1];
    EXPECT_EQ(flat.nx, 0);
    EXPECT_EQ(flat.ny, 0);
    EXPECT_EQ(flat.nz, 0);
    for (int v : {0, p}) {
        EXPECT_EQ(s->vertices[v].colour[2], (255 * s->shadeOffset) >> 8) << v;
        EXPECT_EQ(s->vertices[v].colour[3], 255) << v;
    }
}

TEST(StageGridTest, TransparentMaterialsSetTheAlphaOfTheirVertices) {
    auto s = NewStage();
    GiveMaterials(*s, {1, 0});
    s->materials[1].transparency = 0.5f;
    Flat(*s, 0, 0, 1000, 1000, 0, 1);
    s->AddVertex(5000, 0, 5000); // used by no face
    s->BuildNormalsAndShade(0);
    EXPECT_EQ(s->vertices[0].colour[3], 255 - (int(0.5f * 255) & 255));
    EXPECT_EQ(s->vertices[4].colour[3], 255);
}

TEST(StageGridTest, AStaticLightBrightensOnlyVerticesInItsRange) {
    auto s = NewStage();
    s->AddVertex(0, 0, 0);
    s->AddVertex(10 * kMap, 0, 0);
    s->AddVertex(100 * kMap, 0, 0);
    for (int i = 0; i < 3; ++i)
        s->SetVertexColour(i, 100, 100, 100, 255);
    // range 80 map units: R = 80 x 72 >> 8 = 22 map units.
    s->AddStaticLight(0, 0, 0, 200, 100, 50, 80 * kMap);
    const int R2 = 22 * 22;
    const int f0 = 256 - (80 * kMap - 0) / R2, f1 = 256 - (80 * kMap - 10 * kMap) / R2;
    EXPECT_EQ(s->vertices[0].colour[2], 100 + ((f0 * 200) >> 8));
    EXPECT_EQ(s->vertices[0].colour[0], 100 + ((f0 * 50) >> 8));
    EXPECT_EQ(s->vertices[1].colour[1], 100 + ((f1 * 100) >> 8));
    EXPECT_EQ(s->vertices[2].colour[2], 100);
    // The range's low byte does not count against the distance, and the distance is the square
    // root truncated: a vertex at (1, 1, 0) map units is 1 away, f = 256 - (20480 - 256) / 484 = 215.
    s->AddVertex(kMap, kMap, 0);
    s->SetVertexColour(3, 100, 100, 100, 255);
    s->AddStaticLight(0, 0, 0, 255, 0, 0, 80 * kMap + 255);
    EXPECT_EQ(s->vertices[3].colour[2], 100 + ((215 * 255) >> 8));
    // Repeated lights saturate at 360.
    for (int i = 0; i < 5; ++i)
        s->AddStaticLight(0, 0, 0, 255, 255, 255, 80 * kMap);
    EXPECT_EQ(s->vertices[0].colour[2], 360);
}

TEST(StageGridTest, ReleaseEmptiesTheStage) {
    auto s = NewStage();
    GiveMaterials(*s, {1});
    Flat(*s, 0, 0, 1000, 1000, 0);
    Finish(*s);
    s->Release();
    EXPECT_EQ(s->ready, 0);
    EXPECT_EQ(s->faceCount, 0);
    EXPECT_EQ(s->materialSet, nullptr);
    EXPECT_EQ(s->CellList(0, 0), nullptr);
    EXPECT_EQ(s->TopHeight(10, 10), 0);
}

} // namespace
} // namespace stage_test
