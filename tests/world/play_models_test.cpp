// The flat models of the units' shadows and footprints: their corners, faces and texture
// coordinates, and the size classes they are kept under.
#include "engine/materials.h"
#include "engine/model.h"
#include "world/play_models.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test leaves models in the shared PlayModels table, so TearDown frees them first and only
// then lets the world fixture come down.
class PlayModelsTest : public world_test::WorldFixture {
  protected:
    void TearDown() override {
        FreePlayModels();
        WorldFixture::TearDown();
    }
};

TEST_F(PlayModelsTest, AQuadHasFourCornersAndTwoFacesOverTheWholeImage) {
    smMODEL* quad = BuildShadowQuad(1, 4352, 3584);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(PlayModels.shadow[1], quad);
    ASSERT_EQ(quad->meshCount, 1);
    const smMESH& mesh = *quad->meshes[0];
    ASSERT_EQ(mesh.vertexCount, 4);
    // The sizes passed in are half sizes: 4352 gives corners at -4352 and 4352. The order is x
    // first, then y, and the faces below index into it.
    const int corners[4][2] = {{-4352, -3584}, {4352, -3584}, {-4352, 3584}, {4352, 3584}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.vertices[i].x, corners[i][0]) << i;
        EXPECT_EQ(mesh.vertices[i].y, corners[i][1]) << i;
        EXPECT_EQ(mesh.vertices[i].z, 0) << i;
    }
    ASSERT_EQ(mesh.faceCount, 2);
    // The two triangles share the edge between corners 1 and 2, and both turn the same way, so the
    // quad has one front side.
    const int faces[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) {
            const int v = mesh.faces[f].v[k];
            EXPECT_EQ(v, faces[f][k]);
            ASSERT_NE(mesh.faces[f].uv, nullptr);
            // Each corner shows the image's corner on its side.
            EXPECT_FLOAT_EQ(mesh.faces[f].uv->u[k], mesh.vertices[v].x < 0 ? 0.0f : 1.0f);
        }
    }
    ASSERT_NE(quad->materials, nullptr);
    EXPECT_EQ(quad->materials->count, 1);
}

TEST_F(PlayModelsTest, TheLargeShadowsAreNineCornerGrids) {
    smMODEL* grid = BuildShadowGrid(3, 9728, 7680);
    ASSERT_NE(grid, nullptr);
    const smMESH& mesh = *grid->meshes[0];
    ASSERT_EQ(mesh.vertexCount, 9);
    ASSERT_EQ(mesh.faceCount, 8);
    // In a three by three grid, vertex 4 is the middle and vertex 8 the last corner. The four
    // cells of two triangles each make the 8 faces.
    EXPECT_EQ(mesh.vertices[4].x, 0);
    EXPECT_EQ(mesh.vertices[4].y, 0);
    EXPECT_EQ(mesh.vertices[8].x, 9728);
    EXPECT_EQ(mesh.vertices[8].y, 7680);
    for (int f = 0; f < 8; ++f) {
        ASSERT_NE(mesh.faces[f].uv, nullptr);
        for (int k = 0; k < 3; ++k) {
            // The centre shows the image's centre, the edges its edges.
            const float expected = (mesh.vertices[mesh.faces[f].v[k]].x / 9728 + 1) * 0.5f;
            // An x of -9728, 0 or 9728 gives 0, 0.5 or 1.
            EXPECT_FLOAT_EQ(mesh.faces[f].uv->u[k], expected) << "face " << f << " corner " << k;
        }
    }
}

TEST_F(PlayModelsTest, OnlyTheKnownSizeClassesAndFeetAreBuilt) {
    // The indices tried lie just outside the valid range, -1 below it and the class or model count
    // above it.
    EXPECT_EQ(BuildShadowQuad(-1, 10, 10), nullptr);
    EXPECT_EQ(BuildShadowGrid(SHADOW_CLASSES, 10, 10), nullptr);
    EXPECT_EQ(BuildFootprintQuad(FOOTPRINT_MODELS, 10, 10), nullptr);
    smMODEL* first = BuildFootprintQuad(0, 1536, 1536);
    smMODEL* again = BuildFootprintQuad(0, 1536, 1536);
    EXPECT_EQ(PlayModels.footprint[0], again) << "a rebuild replaces the model it had";
    (void)first;
    FreePlayModels();
    // Freeing also clears the slot. TearDown frees once more after this, so the call has to work
    // on an emptied table.
    EXPECT_EQ(PlayModels.footprint[0], nullptr);
}

} // namespace
