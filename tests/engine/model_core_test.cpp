/*
 * Checks the geometry and hierarchy side of smMESH and smMODEL: name lookup, mesh capacity, parent
 * links and draw order, bounds, face UV chains, normals and vertex transforms. The tests build
 * tiny meshes in code, so the expected numbers can be worked out by hand; vertex coordinates are
 * fixed point with 256 to the unit. Meshes given to a model are heap allocated and not freed here
 * once AddMesh accepts them, while meshes used alone live on the stack. The skinning test writes
 * to the global MeshVertexBuffer and puts its contents back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/model.h"

namespace {

// Returns an owning raw pointer: the caller passes it to a model or frees it. There is room for 4
// vertices but none is added, so such a mesh leaves a model's extents at 0. snprintf cuts an
// overlong name and still terminates it.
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
    // A refused mesh stays with the caller, so the unique_ptr has to free it; the accepted ones
    // above are released to the model.
    std::unique_ptr<smMESH> extra(NamedMesh("extra"));
    // This vertex would show up in horizontalExtent if AddMesh merged the bounds before checking
    // for room.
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
    // One model takes all four meshes, so the expected columns are running maxima: the last mesh
    // ends at frame 10, yet lastFrame stays 40.
    smMODEL model;
    for (const auto& c : cases) {
        smMESH* m = new smMESH(1, 1);
        // The only vertex fills the mesh, which sets its radius before AddMesh reads it. For the
        // first case 25 + 49 + 9 = 83, whose root is cut to 9.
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
    model.AddMesh(NamedMesh("self", "SELF")); // 6: names itself
    model.LinkParents();
    EXPECT_EQ(model.meshes[0]->parent, model.meshes[1]);
    EXPECT_EQ(model.meshes[3]->parent, nullptr);
    EXPECT_EQ(model.meshes[6]->parent, nullptr);
    // Roots come first in index order (2, 3, 6), then arm and hand below body. The cycle 4, 5 is
    // appended at the end, so each mesh still appears exactly once.
    const uint8_t expected[] = {2, 3, 6, 1, 0, 4, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(model.drawOrder[i], expected[i]) << i;
}

TEST(ModelCoreTest, VerticesWidenExtentsAndSetTheRadiusAtCapacity) {
    smMESH mesh(2, 1);
    mesh.AddVertex(3 * 256, -4 * 256, 0);
    // The radius stays 0 until the last free vertex slot is filled; a mesh with fewer vertices
    // than its capacity has none from AddVertex.
    EXPECT_EQ(mesh.radius, 0);
    mesh.AddVertex(0, 0, -12 * 256);
    EXPECT_EQ(mesh.extentX, 3 * 256);
    EXPECT_EQ(mesh.extentY, 4 * 256);
    EXPECT_EQ(mesh.extentZ, 12 * 256);
    // The farthest single vertex counts, not the corner of the extents: max(9 + 16, 144) = 144.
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
    // Fixed-point UVs are divided by 256, so 256 reads back as 1.0 and 128 as 0.5.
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
    // Each vertex gets a different nonzero component, so clearing just the first vertex or just
    // one axis would fail.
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
    // Index 2 of the node translation is the height and becomes y, while index 1 becomes z: (1, 2,
    // 3) is placed with y = 3 and z = 2.
    EXPECT_EQ(model.position.y, 3);
    EXPECT_EQ(m->position.z, 2);
}

// Normal points are the average of the unit normals of the faces a vertex is in (x 32767,
// integer division) plus the vertex; a face without area adds nothing and is not counted.
TEST(ModelCoreTest, ComputeNormalsAveragesFaceNormalsIntoNormalPoints) {
    smMESH m(5, 3);
    m.AddVertex(0, 0, 0);
    m.AddVertex(256, 0, 0);
    m.AddVertex(0, 256, 0);
    m.AddVertex(0, 0, 256);
    m.AddVertex(512, 512, 512); // in no face
    // Winding decides the sign: the edges +x and +y give +z here, and +z and +x give +y for the
    // next face.
    m.AddFace(0, 1, 2);         // normal +z
    m.AddFace(0, 3, 1);         // normal +y
    m.AddFace(0, 1, 1);         // no area
    m.ComputeNormals();
    // Vertex 0 has two counted faces: 32767 / 2 = 16383 in y and z. Counting the face without area
    // would give 32767 / 3 = 10922. The last vertex is in no face and stays 0 instead of taking
    // its own position.
    const int32_t expected[5][3] = {
        {0, 16383, 16383}, {256, 16383, 16383}, {0, 256, 32767}, {0, 32767, 256}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m.vertices[i].nx, expected[i][0]) << i;
        EXPECT_EQ(m.vertices[i].ny, expected[i][1]) << i;
        EXPECT_EQ(m.vertices[i].nz, expected[i][2]) << i;
    }
}

// A skinned vertex moves with its bone's world matrix; one whose bone the skeleton lacked moves
// with the mesh's own. Entries are written x, z, y.
TEST(ModelCoreTest, SkinnedVerticesTakeTheirBonesMatrixOrTheMeshsWithoutABone) {
    struct BufferGuard { // the shared transform buffer is restored for the tests after this one
        // Must cover every entry the test transforms, two here; more vertices need a larger array.
        int32_t saved[2][6];
        BufferGuard() { std::memcpy(saved, MeshVertexBuffer, sizeof(saved)); }
        ~BufferGuard() { std::memcpy(MeshVertexBuffer, saved, sizeof(saved)); }
    } guard;
    // Declared before m so that it outlives the pointer m keeps in boneLinks.
    smMESH bone(1, 1);
    bone.worldMatrix.m[3][0] = 1000;
    bone.worldMatrix.m[3][1] = 2000;
    bone.worldMatrix.m[3][2] = 3000;
    smMESH m;
    m.Init(2, 1, 1);
    m.AddVertex(256, 0, 0);
    m.AddVertex(256, 0, 0);
    // Only vertex 0 gets a bone. It lands at 256 + 1000 = 1256 in x, while vertex 1 falls back to
    // the mesh's matrix and lands at 256 + 10 = 266.
    m.boneLinks[0] = &bone;
    m.worldMatrix.m[3][0] = 10;
    m.worldMatrix.m[3][1] = 20;
    m.worldMatrix.m[3][2] = 30;
    m.TransformVertices();
    const int32_t expected[2][3] = {{1256, 3000, 2000}, {266, 30, 20}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(MeshVertexBuffer[i][k], expected[i][k]) << i << "," << k;
}

} // namespace
