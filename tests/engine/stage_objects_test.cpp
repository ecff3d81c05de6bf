// The animated models placed on a stage: their grid chains, the frame each one advances to when
// drawn, the full set, and loading a placed model from ASE text.
#include "pipeline_fixture.h"

#include "engine/model.h"
#include "engine/stage_objects.h"
#include "support/temp_dir.h"
#include "win32.h"
#include "support/guards.h"

#include <memory>
#include <string>

namespace {

constexpr int kCell = 1 << STAGE_PROP_CELL_SHIFT;

// A model without meshes whose animation ends at the given frame.
smMODEL* Animated(int lastFrame, int currentFrame) {
    auto* m = new smMODEL();
    m->lastFrame = lastFrame;
    m->currentFrame = currentFrame;
    return m;
}

// A tiny rigid prop: one triangle whose node stands at (x, y, z) in the text's axes.
std::string PropText(const char* pos) {
    return std::string("*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_LASTFRAME 0\n}\n"
                       "*GEOMOBJECT {\n\t*NODE_NAME \"post\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"post\"\n"
                       "\t\t*TM_ROW0 1.0 0.0 0.0\n\t\t*TM_ROW1 0.0 1.0 0.0\n\t\t*TM_ROW2 0.0 0.0 1.0\n"
                       "\t\t*TM_ROW3 ") +
           pos + "\n\t\t*TM_POS " + pos +
           "\n\t\t*TM_SCALE 1.0 1.0 1.0\n\t}\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n"
           "\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX "
           "1\t1.0\t0.0\t0.0\n"
           "\t\t\t*MESH_VERTEX 2\t0.0\t0.0\t1.0\n\t\t}\n\t\t*MESH_FACE_LIST {\n"
           "\t\t\t*MESH_FACE 0:    A:    0 B:    1 C:    2 AB: 1 BC: 1 CA: 0\t*MESH_MTLID 0\n\t\t}\n\t}\n}\n";
}

class StagePropsTest : public pipeline_test::PipelineFixture {
  protected:
    testing_support::ScopedManualClock clock_;
    void SetUp() override {
        PipelineFixture::SetUp();
        SetCurrentSkeleton(nullptr);
        props = std::make_unique<smSTAGE_PROPS>();
    }
    void TearDown() override {
        props.reset();
        SetCurrentSkeleton(nullptr);
        PipelineFixture::TearDown();
    }
    // A footprint of exactly one cell, as the stage's draw leaves it.
    static void ViewOnly(int xColumn, int zColumn) {
        smVIEW_FOOTPRINT& vf = ViewFootprint;
        vf.firstRow = zColumn;
        vf.endRow = zColumn + 1;
        vf.left[zColumn & 255] = xColumn;
        vf.right[zColumn & 255] = xColumn + 1;
    }
    std::unique_ptr<smSTAGE_PROPS> props;
};

TEST_F(StagePropsTest, AModelWrapsBackPastItsLastFrame) {
    struct Case {
        int last, start, ms, expected;
    } cases[] = {
        {100, 80, 60, 160},      // 200: the excess 100 is not below the last frame: restart at 160
        {1600, 1580, 20, 180},   // 1620: the excess 20 is below 160: continue at 180
        {1600, 1000, 100, 1200}, // inside the animation: no wrap
        {1600, 1500, 200, 300},  // 1900: the excess 300 is kept as it is
        {0, 0, 5, 160},          // a model without animation stays at the first frame
    };
    for (const Case& c : cases) {
        props = std::make_unique<smSTAGE_PROPS>();
        smMODEL* m = Animated(c.last, c.start);
        ASSERT_EQ(props->AddModelAt(m, 3 * kCell, 0, 7 * kCell, 0, 0, 0), 1);
        plat::ClockAdvance(c.ms);
        ViewOnly(3, 7);
        EXPECT_EQ(props->Draw(0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(m->currentFrame, c.expected)
            << "last " << c.last << " from " << c.start << " after " << c.ms;
        EXPECT_EQ(props->props[0].lastTick, GetTickCount());
    }
}

TEST_F(StagePropsTest, AModelBoundToASkeletonWrapsAtTheSkeletonsLastFrame) {
    smMODEL* m = Animated(5000, 80);
    ASSERT_EQ(props->AddModelAt(m, 0, 0, 0, 0, 0, 0), 1);
    props->props[0].skeleton = Animated(100, 0); // owned by the set from now on
    plat::ClockAdvance(60);
    ViewOnly(0, 0);
    props->Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(m->currentFrame, 160);
}

TEST_F(StagePropsTest, AModelOutOfViewKeepsItsTickAndJumpsAheadWhenSeenAgain) {
    smMODEL* m = Animated(16000, 160);
    ASSERT_EQ(props->AddModelAt(m, 10 * kCell, 0, 10 * kCell, 0, 0, 0), 1);
    const uint32_t added = props->props[0].lastTick;
    plat::ClockAdvance(1000);
    ViewOnly(11, 10);
    props->Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(props->props[0].lastTick, added);
    EXPECT_EQ(m->currentFrame, 160);
    plat::ClockAdvance(500);
    ViewOnly(10, 10);
    props->Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(m->currentFrame, 160 + 2 * 1500);
}

TEST_F(StagePropsTest, ModelsOfOneCellAreChainedInOrderAndEachDrawnOnce) {
    smMODEL* a = Animated(16000, 160);
    smMODEL* b = Animated(16000, 160);
    smMODEL* far = Animated(16000, 160);
    ASSERT_EQ(props->AddModelAt(a, 5 * kCell + 10, 0, 6 * kCell + 20, 0, 0, 0), 1);
    ASSERT_EQ(props->AddModelAt(far, 50 * kCell, 0, 6 * kCell, 0, 0, 0), 1);
    ASSERT_EQ(props->AddModelAt(b, 5 * kCell + 9000, 0, 6 * kCell + 100, 0, 0, 0), 1);
    EXPECT_EQ(props->cells[(5 << 8) | 6], &props->props[0]);
    EXPECT_EQ(props->props[0].next, &props->props[2]);
    EXPECT_EQ(props->props[2].next, nullptr);
    EXPECT_EQ(props->cells[(50 << 8) | 6], &props->props[1]);
    // Coordinates a whole grid apart share a cell.
    EXPECT_EQ(props->AddModelAt(Animated(0, 0), 5 * kCell + 256 * kCell, 0, 6 * kCell - 256 * kCell, 0, 0, 0),
              1);
    EXPECT_EQ(props->props[2].next, &props->props[3]);

    plat::ClockAdvance(10);
    ViewOnly(5, 6);
    const uint32_t stamp = props->drawStamp;
    props->Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(props->drawStamp, stamp + 1);
    EXPECT_EQ(props->props[0].drawStamp, stamp);
    EXPECT_EQ(props->props[2].drawStamp, stamp);
    EXPECT_NE(props->props[1].drawStamp, stamp);
    EXPECT_EQ(a->currentFrame, 180);
    EXPECT_EQ(b->currentFrame, 180);
    EXPECT_EQ(far->currentFrame, 160);
}

TEST_F(StagePropsTest, DrawAllShowsEveryModelAtTheGivenFrameWhateverTheView) {
    smMODEL* near = Animated(16000, 0);
    smMODEL* far = Animated(16000, 0);
    ASSERT_EQ(props->AddModelAt(near, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(props->AddModelAt(far, 200 * kCell, 0, 100 * kCell, 0, 0, 0), 1);
    ViewOnly(0, 0);
    EXPECT_EQ(props->DrawAll(1, 2, 3, 4, 5, 6, 4321), 1);
    EXPECT_EQ(near->currentFrame, 4321);
    EXPECT_EQ(far->currentFrame, 4321);
    EXPECT_EQ(props->props[1].drawStamp, props->drawStamp - 1);
    EXPECT_EQ(props->cameraX, 1);
    EXPECT_EQ(props->cameraAngleZ, 6);
}

TEST_F(StagePropsTest, DrawVisibleFindsTheCellsInViewItself) {
    // A camera 400 map units up in the middle of cell (100, 100), looking down along +z.
    const int camX = 100 * kCell + kCell / 2, camZ = 100 * kCell + kCell / 2, camY = 400 * 256;
    smMODEL* ahead = Animated(16000, 160);
    smMODEL* behind = Animated(16000, 160);
    ASSERT_EQ(props->AddModelAt(ahead, camX, 0, camZ + 3 * kCell, 0, 0, 0), 1);
    ASSERT_EQ(props->AddModelAt(behind, camX, 0, camZ - 6 * kCell, 0, 0, 0), 1);
    ViewFootprint.firstRow = ViewFootprint.endRow = 0; // whatever an earlier draw left
    plat::ClockAdvance(10);
    EXPECT_EQ(props->DrawVisible(camX, camY, camZ, 512, 0, 0), 1);
    EXPECT_EQ(ahead->currentFrame, 180);
    EXPECT_EQ(behind->currentFrame, 160);
    EXPECT_EQ(props->cameraY, camY);
}

TEST_F(StagePropsTest, AFullSetRefusesFurtherModels) {
    for (int i = 0; i < STAGE_PROP_MAX; ++i)
        ASSERT_EQ(props->AddModelAt(Animated(0, 0), i * 4096, 0, i * 1024, 0, 0, 0), 1);
    EXPECT_EQ(props->count, STAGE_PROP_MAX);
    std::unique_ptr<smMODEL> extra(Animated(0, 0));
    EXPECT_EQ(props->AddModelAt(extra.get(), 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(props->AddModel(extra.get()), 0);
    EXPECT_EQ(props->AddProp("missing.ase", nullptr), 0);
    EXPECT_EQ(props->count, STAGE_PROP_MAX);
    props->Release();
    EXPECT_EQ(props->count, 0);
    EXPECT_EQ(props->cells[0], nullptr);
}

TEST_F(StagePropsTest, ReleaseForgetsTheSkeletonItFrees) {
    ASSERT_EQ(props->AddModelAt(Animated(0, 0), 0, 0, 0, 0, 0, 0), 1);
    props->props[0].skeleton = Animated(100, 0);
    SetCurrentSkeleton(props->props[0].skeleton);
    props->Release();
    EXPECT_EQ(GetCurrentSkeleton(), nullptr);
}

class StagePropFileTest : public StagePropsTest {
  protected:
    void SetUp() override {
        StagePropsTest::SetUp();
        savedUseSmd = UseSmdFiles;
        UseSmdFiles = 0;
    }
    void TearDown() override {
        UseSmdFiles = savedUseSmd;
        StagePropsTest::TearDown();
    }
    testing_support::ScopedGameDir game;
    int savedUseSmd = 1;
};

TEST_F(StagePropFileTest, APropStandsAtItsFirstMeshsNodeInTheGrid) {
    game.dir().write("post.ase", PropText("40.0 100.0 3.0"));
    ASSERT_EQ(props->AddProp("post.ase", nullptr), 1);
    ASSERT_EQ(props->count, 1);
    const smSTAGE_PROP& p = props->props[0];
    ASSERT_NE(p.model, nullptr);
    EXPECT_EQ(p.skeleton, nullptr);
    // The text's (x, y, z) is the engine's (x, z, y).
    EXPECT_EQ(p.x, 40 * 256);
    EXPECT_EQ(p.y, 3 * 256);
    EXPECT_EQ(p.z, 100 * 256);
    EXPECT_EQ(props->cells[((40 * 256 >> 14) << 8) | (100 * 256 >> 14)], &props->props[0]);
    // Not drawn yet, so the next draw shows it.
    EXPECT_NE(p.drawStamp, props->drawStamp);
}

TEST_F(StagePropFileTest, AMissingModelOrSkeletonAddsNothing) {
    game.dir().write("post.ase", PropText("0.0 0.0 0.0"));
    game.dir().write("bones.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    EXPECT_EQ(props->AddProp("missing.ase", nullptr), 0);
    EXPECT_EQ(props->AddProp("post.ase", "missing_bones.ase"), 0);
    // The skeleton loads but its model does not: the skeleton is freed and no longer current.
    EXPECT_EQ(props->AddProp("missing.ase", "bones.ase"), 0);
    EXPECT_EQ(GetCurrentSkeleton(), nullptr);
    EXPECT_EQ(props->count, 0);
}

} // namespace
