#include <gtest/gtest.h>

#include <memory>

#include "engine/model.h"

namespace {

smMESH* NamedMesh(const char* name, const char* parent = "") {
    auto* m = new smMESH(4, 2);
    snprintf(m->name, sizeof(m->name), "%s", name);
    snprintf(m->parentName, sizeof(m->parentName), "%s", parent);
    return m;
}

TEST(ModelCoreTest, FindMeshIgnoresCaseAndReturnsTheFirstOfEqualNames) {
    smMODEL model;
    smMESH* first = NamedMesh("Bip01 Head");
    model.AddMesh(first);
    model.AddMesh(NamedMesh("bip01 head"));
    EXPECT_EQ(model.FindMesh("BIP01 HEAD"), first);
    EXPECT_EQ(model.FindMesh("Bip01 Hand"), nullptr);
}

TEST(ModelCoreTest, RefusesThe129thMeshAndStaysUnchanged) {
    smMODEL model;
    for (int i = 0; i < MODEL_MESH_MAX; ++i)
        ASSERT_EQ(model.AddMesh(NamedMesh("m")), 1);
    std::unique_ptr<smMESH> extra(NamedMesh("extra"));
    extra->AddVertex(100000, 0, 0);
    EXPECT_EQ(model.AddMesh(extra.get()), 0);
    EXPECT_EQ(model.meshCount, MODEL_MESH_MAX);
    EXPECT_EQ(model.horizontalExtent, 0);
}

TEST(ModelCoreTest, AddedMeshesRaiseTheLastFrameTheExtentsAndTheRadius) {
    // A mesh's last frame is its last position key's, else its last rotation key's, else 0.
    const struct {
        int positionLast, rotationLast; // -1: no keys of that kind
        int x, y, z;                    // one vertex
        int lastFrame, horizontal, vertical, radius, distance2;
    } cases[] = {
        {30, 50, 5 << 8, 7 << 8, 3 << 8, 30, 7 << 8, 3 << 8, 9, 83},
        {-1, 40, 9 << 8, 2 << 8, 4 << 8, 40, 9 << 8, 4 << 8, 10, 101},
        {-1, -1, 1 << 8, 1 << 8, 12 << 8, 40, 9 << 8, 12 << 8, 12, 146},
        {10, -1, 2 << 8, 2 << 8, 2 << 8, 40, 9 << 8, 12 << 8, 12, 146},
    };
    smMODEL model;
    for (const auto& c : cases) {
        smMESH* m = new smMESH(1, 1);
        m->AddVertex(c.x, c.y, c.z);
        if (c.positionLast >= 0) {
            m->positionKeys = new smPOS_KEY[2]{{0, 0, 0, 0}, {c.positionLast, 0, 0, 0}};
            m->positionKeyCount = 2;
        }
        if (c.rotationLast >= 0) {
            m->rotationKeys = new smROT_KEY[2]{{0, 0, 0, 0, 1}, {c.rotationLast, 0, 0, 0, 1}};
            m->rotationKeyCount = 2;
        }
        ASSERT_EQ(model.AddMesh(m), 1);
        EXPECT_EQ(model.lastFrame, c.lastFrame) << model.meshCount;
        EXPECT_EQ(model.horizontalExtent, c.horizontal) << model.meshCount;
        EXPECT_EQ(model.verticalExtent, c.vertical) << model.meshCount;
        EXPECT_EQ(model.radius, c.radius) << model.meshCount;
        EXPECT_EQ(model.maxDistance2, c.distance2) << model.meshCount;
    }
}

TEST(ModelCoreTest, DrawOrderListsParentsBeforeChildrenAndOrphansAsRoots) {
    smMODEL model;
    model.AddMesh(NamedMesh("hand", "arm"));    // 0
    model.AddMesh(NamedMesh("arm", "body"));    // 1
    model.AddMesh(NamedMesh("body"));           // 2
    model.AddMesh(NamedMesh("lost", "none"));   // 3: parent not in the model
    model.AddMesh(NamedMesh("loopA", "loopB")); // 4, 5: a cycle no root reaches
    model.AddMesh(NamedMesh("loopB", "loopA"));
    model.LinkParents();
    EXPECT_EQ(model.meshes[0]->parent, model.meshes[1]);
    EXPECT_EQ(model.meshes[3]->parent, nullptr);
    const uint8_t expected[] = {2, 3, 1, 0, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.drawOrder[i], expected[i]) << i;
}

TEST(ModelCoreTest, VerticesWidenExtentsAndSetTheRadiusAtCapacity) {
    smMESH mesh(2, 1);
    mesh.AddVertex(3 * 256, -4 * 256, 0);
    EXPECT_EQ(mesh.radius, 0);
    mesh.AddVertex(0, 0, -12 * 256);
    EXPECT_EQ(mesh.extentX, 3 * 256);
    EXPECT_EQ(mesh.extentY, 4 * 256);
    EXPECT_EQ(mesh.extentZ, 12 * 256);
    EXPECT_EQ(mesh.maxDistance2, 144);
    EXPECT_EQ(mesh.radius, 12);
    EXPECT_EQ(mesh.AddVertex(1, 1, 1), -1); // full
}

TEST(ModelCoreTest, FaceUvRecordsChainInLayerOrder) {
    smMESH mesh(3, 1);
    for (int i = 0; i < 3; ++i)
        mesh.AddVertex(i, 0, 0);
    int face = mesh.AddFace(0, 1, 2);
    EXPECT_EQ(mesh.AddFaceUV(face, 7, 0, 0, 1, 0, 1, 1), 0);
    EXPECT_EQ(mesh.AddFaceUVFixed(face, 9, 256, 0, 0, 0, 0, 128), 1);
    ASSERT_NE(mesh.faces[0].uv, nullptr);
    EXPECT_EQ(mesh.faces[0].uv->slot, 7u);
    ASSERT_NE(mesh.faces[0].uv->next, nullptr);
    EXPECT_EQ(mesh.faces[0].uv->next->slot, 9u);
    EXPECT_FLOAT_EQ(mesh.faces[0].uv->next->u[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.faces[0].uv->next->v[2], 0.5f);
    EXPECT_EQ(mesh.AddFaceUV(face, 1, 0, 0, 0, 0, 0, 0), -1); // two records per face
    EXPECT_EQ(mesh.AddFaceUV(5, 1, 0, 0, 0, 0, 0, 0), -1);    // no such face
}

TEST(ModelCoreTest, ClearNormalsZeroesEveryNormalAndTheNormalPointFlag) {
    smMESH mesh(2, 1);
    mesh.AddVertex(1, 2, 3);
    mesh.AddVertex(4, 5, 6);
    mesh.vertices[0].nx = 99;
    mesh.vertices[1].nz = -5;
    mesh.flags = MESH_FLAGS_SAVED;
    mesh.ClearNormals();
    EXPECT_EQ(mesh.vertices[0].nx, 0);
    EXPECT_EQ(mesh.vertices[1].nz, 0);
    EXPECT_EQ(mesh.flags & MESH_FLAG_NORMAL_POINTS, 0u);
}

TEST(ModelCoreTest, PlaceAtNodesSwapsTheNodeTranslationIntoEngineAxes) {
    smMODEL model;
    smMESH* m = NamedMesh("a");
    m->nodeTranslation[0] = 1;
    m->nodeTranslation[1] = 2;
    m->nodeTranslation[2] = 3;
    model.AddMesh(m);
    model.PlaceAtNodes();
    EXPECT_EQ(model.position.y, 3);
    EXPECT_EQ(m->position.z, 2);
}

} // namespace
