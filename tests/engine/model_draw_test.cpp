#include "pipeline_fixture.h"

#include <cmath>
#include <memory>

#include "base/process_globals.h"
#include "engine/model.h"

namespace pipeline_test {
namespace {

constexpr uint32_t kClear = 0xFF000020u;

// A flat quad facing the camera (model x right, z up) from (x0, z0) to (x1, z1) in whole units,
// its vertices moved by `bone` when given.
void Quad(smMESH& m, int x0, int z0, int x1, int z1, smMESH* bone = nullptr) {
    const int base = m.vertexCount;
    m.AddVertex(x0 * 256, 0, z0 * 256);
    m.AddVertex(x1 * 256, 0, z0 * 256);
    m.AddVertex(x0 * 256, 0, z1 * 256);
    m.AddVertex(x1 * 256, 0, z1 * 256);
    if (bone)
        for (int i = 0; i < 4; ++i)
            m.boneLinks[base + i] = bone;
    m.AddTexturedFace(base, base + 1, base + 2, 0, 0, 256, 0, 0, 256);
    m.AddTexturedFace(base + 1, base + 3, base + 2, 256, 0, 256, 256, 0, 256);
}

class ModelDrawTest : public PipelineFixture {
  protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        saved[0] = WinSizeX;
        saved[1] = WinSizeY;
        saved[2] = ScreenFocal;
        WinSizeX = WinSizeY = 64;
        ScreenFocal = 85; // the fixture's projection: 32 / tan(fov / 2)
        MeshWorldSpace = 0;
        Material(0, {Plain(0xFFFF0000)});
        set.materials[0].twoSided = 1;
    }
    void TearDown() override {
        WinSizeX = saved[0];
        WinSizeY = saved[1];
        ScreenFocal = saved[2];
        MeshWorldSpace = 0;
        PipelineFixture::TearDown();
    }
    int saved[3] = {};

    void Begin() {
        device.Clear(kClear);
        device.dev->BeginScene();
    }
    void End() { device.dev->EndScene(); }
    bool Lit(int x, int y) {
        const uint32_t p = device.Pixel(x, y);
        return ((p >> 16) & 255) > 100 && (p & 255) < 0x20 + 8;
    }
};

TEST_F(ModelDrawTest, SphereCullingAgainstTheViewAndItsDistance) {
    struct Case {
        int dx, dy, dz, radius;
        smROT3 view;
        int visible;
        const char* what;
    } cases[] = {
        {0, 0, 100, 5, {0, 0, 0}, 1, "straight ahead"},
        {0, 0, -100, 5, {0, 0, 0}, 0, "behind the viewer"},
        {0, 0, -10, 10, {0, 0, 0}, 0, "touching the viewer from behind"},
        {0, 0, -1, 500, {0, 0, 0}, 1, "around the viewer"},
        {0, 0, 2431, 100, {0, 0, 0}, 1, "just inside the view distance"},
        {0, 0, 2432, 100, {0, 0, 0}, 0, "at the view distance"},
        {0, 0, 9000, 3000, {0, 0, 0}, 0, "far beyond, however large"},
        {1000, 0, 100, 5, {0, 0, 0}, 0, "far to the right"},
        {60, 0, 100, 30, {0, 0, 0}, 1, "off screen but its radius reaches in"},
        {100, 0, 0, 5, {0, 1024, 0}, 1, "turned towards it"},
        {0, 0, 100, 5, {0, 1024, 0}, 0, "turned away from it"},
        {0, 0, 100, 5, {0, 2048, 0}, 0, "turned around"},
        {0, -100, 0, 5, {1024, 0, 0}, 1, "looking down at it"},
        {200000, 0, 100, 5, {0, 0, 0}, 0, "too far sideways to wrap into view"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSphereVisible(c.dx, c.dy, c.dz, c.radius, c.view), c.visible) << c.what;
    // The distance comes from the pipeline's view-range setting.
    FarViewDistance = 3000;
    EXPECT_EQ(IsSphereVisible(0, 0, 2500, 100, {0, 0, 0}), 1);
}

TEST_F(ModelDrawTest, AMeshIsCulledAroundItsOwnPosition) {
    smMESH m(4, 2);
    Quad(m, -5, -5, 5, 5);
    m.AnimateFrame(0, 0, 0, 0, nullptr);
    m.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    EXPECT_EQ(m.Render({0, 0, 0}, {0, 0, 0}), 1);
    EXPECT_EQ(m.Render({0, 0, 200 * kMap}, {0, 0, 0}), 0); // now behind the viewer
    EXPECT_EQ(m.RenderNoCull({0, 0, 200 * kMap}, {0, 0, 0}), 1);
    // The visibility test keeps the view sines it used: sin and cos of -A, x256.
    m.IsVisible({0, 0, 0}, {0, 1024, 0});
    EXPECT_EQ(m.viewSines[2], -256);
    EXPECT_EQ(m.viewSines[3], 0);
}

TEST_F(ModelDrawTest, ClearedNormalsStayZeroWhateverTheMatrices) {
    smMESH m(2, 1);
    m.AddVertex(256, 512, 768);
    m.AddVertex(-256, 0, 256);
    for (int i = 0; i < 2; ++i) {
        m.vertices[i].nx = m.vertices[i].x + 32767;
        m.vertices[i].ny = m.vertices[i].y;
        m.vertices[i].nz = m.vertices[i].z;
    }
    m.flags = MESH_FLAGS_SAVED; // normal points
    Mat256SetTranslation(m.nodeMatrix, 10, 20, 30);
    m.AnimateFrame(0, 100, 700, 50, nullptr);
    m.TransformVertices();
    EXPECT_NE(MeshVertexBuffer[0][3], 0); // the normal point moves with the vertex

    m.ClearNormals();
    EXPECT_EQ(m.flags & MESH_FLAG_NORMAL_POINTS, 0u);
    m.TransformVertices();
    for (int i = 0; i < 2; ++i)
        for (int k = 3; k < 6; ++k)
            EXPECT_EQ(MeshVertexBuffer[i][k], 0) << i << "," << k;
}

TEST_F(ModelDrawTest, VerticesAreWrittenInEngineAxes) {
    smMESH m(1, 1);
    m.AddVertex(1 * 256, 2 * 256, 3 * 256); // model: x, depth, up
    m.vertices[0].nx = 0;
    m.vertices[0].ny = 0;
    m.vertices[0].nz = 100; // a direction straight up
    m.flags = 0;
    Mat256SetTranslation(m.nodeMatrix, 10, 20, 30);
    m.AnimateFrame(0, 0, 0, 0, nullptr);
    m.TransformVertices();
    const int32_t want[6] = {11 * 256, 33 * 256, 22 * 256, 0, 100, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(MeshVertexBuffer[0][k], want[k]) << k;
}

TEST_F(ModelDrawTest, WorldSpaceMeshesAreViewedFromTheViewPositionItself) {
    smMODEL model;
    auto* m = new smMESH(4, 2);
    Quad(*m, -5, -5, 5, 5);
    Mat256SetTranslation(m->nodeMatrix, 0, 100, 0); // 100 units ahead, model axes
    m->nodeTranslation[1] = 100 * kMap;
    model.AddMesh(m);
    model.PlaceAtNodes();
    ASSERT_EQ(m->position.z, 100 * kMap);

    const smVEC3 eye{0, 0, 0};
    MeshWorldSpace = 1;
    Begin();
    EXPECT_EQ(model.Render(eye, {0, 0, 0}), 1);
    End();
    EXPECT_EQ(m->viewOffset.z, 0);
    EXPECT_EQ(MainPipeline.viewZ, 0);
    EXPECT_TRUE(Lit(32, 32));
    EXPECT_FALSE(Lit(32, 32 - 8)); // a 10-unit quad 100 units away spans about 9 pixels
    // Still culled around its position.
    EXPECT_EQ(model.Render({0, 0, 300 * kMap}, {0, 0, 0}), 0);

    MeshWorldSpace = 0;
    model.Render(eye, {0, 0, 0});
    EXPECT_EQ(m->viewOffset.z, -100 * kMap);
}

TEST_F(ModelDrawTest, ModelRenderedTwiceAtOneFrameAndAnglesIsAnimatedOnce) {
    smMODEL model;
    auto* m = new smMESH(4, 2);
    Quad(*m, -5, -5, 5, 5);
    model.AddMesh(m);
    model.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    model.currentFrame = 10;
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 1);
    m->worldMatrix.m[3][0] = 12345; // animation would reset it
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 1);
    EXPECT_EQ(m->worldMatrix.m[3][0], 12345);
    model.currentFrame = 11;
    model.Render({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(m->worldMatrix.m[3][0], 0);
    // A negative frame leaves the matrices of the previous draw.
    m->worldMatrix.m[3][0] = 12345;
    model.currentFrame = -1;
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 1);
    EXPECT_EQ(m->worldMatrix.m[3][0], 12345);
}

TEST_F(ModelDrawTest, RenderSelectedDrawsListedMeshesInListOrder) {
    smMODEL model;
    const char* names[] = {"Arm", "Leg", "Head"};
    for (const char* n : names) {
        auto* m = new smMESH(4, 2);
        Quad(*m, -5, -5, 5, 5);
        snprintf(m->name, sizeof(m->name), "%s", n);
        model.AddMesh(m);
    }
    model.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    const char* wanted[] = {"head", "ARM", "tail", nullptr};
    EXPECT_EQ(model.RenderSelected({0, 0, 0}, {0, 0, 0}, wanted, 4), 2);
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 3);
    // Without its own material set a model cannot be drawn unculled.
    EXPECT_EQ(model.RenderNoCull({0, 0, 0}, {0, 0, 0}), 0);
    EXPECT_EQ(model.Render({0, 0, 300 * kMap}, {0, 2048, 0}), 3); // past it, looking back
    EXPECT_EQ(model.Render({0, 0, 300 * kMap}, {0, 0, 0}), 0);
    model.Release();
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 0);
}

TEST_F(ModelDrawTest, OversizedMeshesAndBadFaceIndicesNeverReachPastTheVertexBuffer) {
    // One vertex more than MeshVertexBuffer holds: not drawn, nothing written.
    {
        auto big = std::make_unique<smMESH>(MESH_VERTEX_MAX + 1, 1);
        for (int i = 0; i <= MESH_VERTEX_MAX; ++i)
            big->AddVertex(i & 255, 0, 0);
        big->AddFace(0, 1, MESH_VERTEX_MAX);
        big->SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
        big->radius = 5;
        EXPECT_EQ(big->RenderNoCull({0, 0, 0}, {0, 0, 0}), 1);
        EXPECT_EQ(MainPipeline.vertexCount, 0);
        EXPECT_EQ(MainPipeline.faceCount, 0);
    }
    // A code-built face naming a vertex the mesh does not have: the batch drops that face only.
    smMESH m(4, 3);
    Quad(m, -5, -5, 5, 5);
    const int bad = m.AddFace(0, 1, 4);
    m.AddFaceUVFixed(bad, 0, 0, 0, 0, 0, 0, 0);
    m.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    m.AnimateFrame(0, 0, 0, 0, nullptr);
    MainPipeline.droppedFaces = 0;
    Begin();
    EXPECT_EQ(m.Render({0, 0, 0}, {0, 0, 0}), 1);
    End();
    EXPECT_EQ(MainPipeline.droppedFaces, 1);
    EXPECT_TRUE(Lit(32, 32));
    // Planar mapping reads MeshVertexBuffer by face index: the bad corner is left alone.
    smPIPE_TEXLINK* uv = m.faces[bad].uv;
    ASSERT_NE(uv, nullptr);
    uv->u[2] = 7.0f;
    m.ProjectLayerUV(1, 0, 0, 10);
    EXPECT_EQ(uv->u[2], 7.0f);
    EXPECT_FLOAT_EQ(uv->u[0], -0.25f); // corner 0 at x = -5 units: -(-64 / 256 + 0.5)
}

TEST_F(ModelDrawTest, MappedLayersSpanTheModelSphere) {
    smMODEL model;
    auto* m = new smMESH(3, 1);
    m->AddVertex(10 * 256, 0, 5 * 256);
    m->AddVertex(-4 * 256, 0, 0);
    m->AddVertex(0, 0, -20 * 256); // radius 20
    const int f = m->AddFace(0, 1, 2);
    m->AddFaceUV(f, 0, 0, 0, 0, 0, 0, 0);
    m->AddFaceUV(f, 0, 9, 9, 9, 9, 9, 9); // layer 1 of the face
    model.AddMesh(m);
    ASSERT_EQ(model.radius, 20);
    model.materials = new smMTRL_SET(2);
    smMTRL& mt = model.materials->materials[0];
    mt.inUse = 1;
    mt.layerForm[1] = 2; // the first mapped layer is layer 1
    mt.formSum = 2;
    model.materials->formCount = 1;
    model.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    EXPECT_EQ(model.Render({0, 0, 0}, {0, 0, 0}), 1);
    // q(t) = ((t * 256) div (512 * 20)) / 256; u = -(q(x) + 0.5), v = -(q(height) + 0.5).
    const smPIPE_TEXLINK& layer1 = m->uvs[1];
    EXPECT_FLOAT_EQ(layer1.u[0], -(64.0f / 256 + 0.5f));
    EXPECT_FLOAT_EQ(layer1.v[0], -(32.0f / 256 + 0.5f));
    EXPECT_FLOAT_EQ(layer1.u[1], -(-25.0f / 256 + 0.5f)); // truncated toward zero
    EXPECT_FLOAT_EQ(layer1.v[2], -(-128.0f / 256 + 0.5f));
    EXPECT_EQ(m->uvs[0].u[0], 0.0f); // layer 0 untouched
    // Modes beyond 4 are the pipeline's; a zero radius does not divide by zero.
    m->ProjectLayerUV(5, 0, 0, 20);
    EXPECT_EQ(m->uvs[0].u[0], 0.0f);
    m->ProjectLayerUV(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(m->uvs[0].u[0], -(5.0f + 0.5f));
}

// A skeleton of two bones (a root and an arm turning a quarter turn about the view axis between
// frames 0 and 1600) and a skinned mesh: a block on the root below the centre and a bar on the arm.
class SkinnedModel {
  public:
    SkinnedModel() {
        auto* root = new smMESH();
        auto* arm = new smMESH();
        snprintf(root->name, sizeof(root->name), "Root");
        snprintf(arm->name, sizeof(arm->name), "Arm");
        snprintf(arm->parentName, sizeof(arm->parentName), "root");
        const float s = std::sin(0.78539816f), c = std::cos(0.78539816f);
        arm->rotationKeys = new smROT_KEY[3]{{0, 0, 0, 0, 1}, {1600, 0, s, 0, c}, {3200, 0, 0, 0, 1}};
        arm->rotationKeyMatrices = new smMATF[3];
        MatFIdentity(arm->rotationKeyMatrices[0]);
        MatFFromQuat(arm->rotationKeyMatrices[1], &arm->rotationKeys[1].x);
        arm->rotationKeyMatrices[2] = arm->rotationKeyMatrices[1];
        arm->rotationKeyCount = 3;
        skeleton.AddMesh(root);
        skeleton.AddMesh(arm);
        skeleton.LinkParents();

        auto* skin = new smMESH();
        skin->Init(8, 4, 1);
        Quad(*skin, -4, -20, 4, -12, root);
        Quad(*skin, -4, 4, 4, 24, arm);
        model.AddMesh(skin);
        model.skeleton = &skeleton;
        // No material set of its own: it draws with the set current in the pipeline.
        model.SetPosition({0, 0, 100 * kMap}, {0, 0, 0});
    }
    smMODEL skeleton;
    smMODEL model;
};

class ModelDrawImageTest : public ModelDrawTest {};

TEST_F(ModelDrawImageTest, SkinnedModelFollowsItsBonesIntoTheBackBuffer) {
    SkinnedModel rig;
    // Arm up at frame 0, along the left at frame 1600; the root block stays below the centre.
    struct Pose {
        int frame;
        bool up, left, right;
    } poses[] = {{0, true, false, false}, {1600, false, true, false}};
    uint64_t sums[2];
    for (int i = 0; i < 2; ++i) {
        rig.model.currentFrame = poses[i].frame;
        Begin();
        EXPECT_EQ(rig.model.Render({0, 0, 0}, {0, 0, 0}), 1);
        End();
        EXPECT_EQ(rig.skeleton.cachedFrame, poses[i].frame);
        EXPECT_TRUE(Lit(32, 45)) << "root block, frame " << poses[i].frame;
        EXPECT_EQ(Lit(32, 20), poses[i].up) << "above, frame " << poses[i].frame;
        EXPECT_EQ(Lit(20, 32), poses[i].left) << "left, frame " << poses[i].frame;
        EXPECT_EQ(Lit(44, 32), poses[i].right) << "right, frame " << poses[i].frame;
        EXPECT_FALSE(Lit(0, 0));
        sums[i] = device.Checksum();
    }
    EXPECT_NE(sums[0], sums[1]);
    // A heading of a half turn swings the arm to the other side.
    rig.model.SetPosition({0, 0, 100 * kMap}, {0, 2048, 0});
    Begin();
    rig.model.Render({0, 0, 0}, {0, 0, 0});
    End();
    EXPECT_TRUE(Lit(44, 32));
    EXPECT_FALSE(Lit(20, 32));
}

TEST_F(ModelDrawImageTest, ABorrowedPoseMovesTheBonesOfTheSameName) {
    SkinnedModel rig, lender;
    smMODEL& pose = lender.skeleton; // its "Arm" turns at frame 1600
    rig.model.currentFrame = 0;
    pose.currentFrame = 1600;
    Begin();
    EXPECT_EQ(rig.model.RenderWithPose({0, 0, 0}, {0, 0, 0}, &pose), 1);
    End();
    EXPECT_TRUE(Lit(20, 32));
    EXPECT_FALSE(Lit(32, 20));
    const char* none[] = {"Tail"};
    EXPECT_EQ(rig.model.RenderSelectedWithPose({0, 0, 0}, {0, 0, 0}, none, 1, &pose), 0);
    // A pose model without a frame lends nothing: the skeleton keeps the matrices it has.
    pose.currentFrame = -1;
    rig.model.currentFrame = 10;
    EXPECT_EQ(rig.model.AnimateWithPose(10, &pose, nullptr), 0);
    EXPECT_EQ(rig.skeleton.cachedFrame, 0);
}

} // namespace
} // namespace pipeline_test
