/*
 * Checks how MainPipeline cuts queued triangles at the clip planes and files what is left by
 * material. A test queues view-space vertices and faces, sets a clip mask where it needs one, runs
 * ClipAndSort and reads back the face, vertex, material list and draw order arrays. A face that is
 * cut stays in the face array with its dropped flag set, and its replacements are queued behind
 * it, so results are mostly read through Survivors. Tests that loop over cases call BeginFrame
 * before queuing, because counts and indices are expected to start from an empty batch.
 */
#include "pipeline_fixture.h"

namespace pipeline_test {
namespace {

class PipelineClipTest : public PipelineFixture {
  protected:
    // Material 0 is defined after the base set-up, so a test can queue triangles with index 0
    // without preparing a material of its own.
    void SetUp() override {
        PipelineFixture::SetUp();
        Material(0, {Plain(0xFFFFFFFF)});
    }
    // Returns pointers into the pipeline's own face array, in queue order. They must be read
    // before the next BeginFrame, after which the same entries are filled again.
    std::vector<smPIPE_FACE*> Survivors() {
        std::vector<smPIPE_FACE*> out;
        for (int i = 0; i < MainPipeline.faceCount; ++i)
            if (!(MainPipeline.faces[i].flags & PIPE_FACE_DROPPED)) out.push_back(&MainPipeline.faces[i]);
        return out;
    }
};

TEST_F(PipelineClipTest, TwoCornersBeyondTheNearPlaneLeaveOneFaceOnThePlane) {
    // Corner 0 at z 8192 inside; corners 1 and 2 at z 0 outside: the crossings are halfway.
    ViewTriangle({{0, 0, 8192}, {2000, 0, 0}, {0, 2000, 0}}, 0);
    MainPipeline.SetClipMask(PIPE_CLIP_NEAR);
    MainPipeline.ClipAndSort();
    auto faces = Survivors();
    ASSERT_EQ(faces.size(), 1u);
    const smPIPE_FACE* f = faces[0];
    // The near plane is at z 4096, so the crossing is (8192 - 4096) / 8192 = 1/2 of the way, which
    // takes x from 0 to 1000 and the texture coordinate from 0 to 0.5.
    EXPECT_EQ(f->v[1]->z, 4096);
    EXPECT_EQ(f->v[2]->z, 4096);
    EXPECT_EQ(f->v[1]->x, 1000);
    EXPECT_EQ(f->v[2]->y, 1000);
    EXPECT_EQ(f->v[1]->clipFlags & PIPE_CLIP_NEAR, 0u);
    EXPECT_FLOAT_EQ(f->uv->u[1], 0.5f);
    EXPECT_FLOAT_EQ(f->uv->v[2], 0.5f);
    EXPECT_EQ(f->uv->next, nullptr);
    EXPECT_EQ(MainPipeline.materialLists[0].faceCount, 1);
}

// The crossing is a third of the way: the factor is truncated to 682/2048 and positions and colours
// step by it with arithmetic shifts (999, not 1000; -67 for a falling colour), while the new normal
// tip keeps the outside corner's offset from its position.
TEST_F(PipelineClipTest, ACrossingStepsPositionColourAndTipByTheTruncatedFactor) {
    const int16_t inside[4] = {0, 100, 200, 255};
    const int16_t outside[4] = {300, -100, 200, 0};
    smPIPE_VERTEX* a = MainPipeline.QueueViewVertex(0, 0, 8192, inside, 0, 0, 0);
    // The tip is the position plus (5, 6, 7), so the expected normal values below show that this
    // offset is carried over unchanged and not interpolated.
    smPIPE_VERTEX* b = MainPipeline.QueueViewVertex(3000, 0, -4096, outside, 3005, 6, -4089);
    smPIPE_VERTEX* c = MainPipeline.QueueViewVertex(0, 3000, -4096, outside, 0, 0, 0);
    MainPipeline.QueueViewFace(a, b, c, 0, nullptr);
    MainPipeline.SetClipMask(PIPE_CLIP_NEAR);
    MainPipeline.ClipAndSort();
    auto faces = Survivors();
    ASSERT_EQ(faces.size(), 1u);
    const smPIPE_VERTEX* A = faces[0]->v[1];
    // 3000 * 682 = 2046000, and shifted right by 11 this gives 999.
    EXPECT_EQ(A->x, 999);
    EXPECT_EQ(A->y, 0);
    // Stepping z by the truncated factor would give 8192 - 6 * 682 = 4100, so this exact value
    // requires z to be placed on the plane itself.
    EXPECT_EQ(A->z, 4096);
    EXPECT_EQ(A->colour[0], 99);
    // The step is -200 * 682 = -136400, which the arithmetic shift by 11 rounds down to -67,
    // leaving 100 - 67 = 33. The last channel likewise falls by 85, from 255 to 170.
    EXPECT_EQ(A->colour[1], 33);
    EXPECT_EQ(A->colour[2], 200);
    EXPECT_EQ(A->colour[3], 170);
    EXPECT_EQ(A->nx, 999 + 5);
    EXPECT_EQ(A->ny, 6);
    EXPECT_EQ(A->nz, 4096 + 7);
}

TEST_F(PipelineClipTest, OneCornerBeyondSplitsIntoTwoFacesWithInterpolatedLayers) {
    ViewTriangle({{0, 0, 8192}, {2000, 0, 0}, {0, 2000, 8192}}, 0, 2.0f);
    MainPipeline.SetClipMask(PIPE_CLIP_NEAR);
    MainPipeline.ClipAndSort();
    auto faces = Survivors();
    ASSERT_EQ(faces.size(), 2u);
    // F1 = (i, A, k), F2 = (A, B, k) with A on 0->1 and B on 2->1, both halfway.
    EXPECT_EQ(faces[0]->v[0]->z, 8192);
    EXPECT_EQ(faces[0]->v[1]->z, 4096);
    EXPECT_EQ(faces[1]->v[1]->z, 4096);
    EXPECT_EQ(faces[1]->v[1]->x, 1000);
    EXPECT_EQ(faces[1]->v[1]->y, 1000);
    // With the scale of 2.0, corner 1 has u 2 and corner 2 has v 2, so the halfway corners read 1.
    EXPECT_FLOAT_EQ(faces[0]->uv->u[1], 1.0f);
    EXPECT_FLOAT_EQ(faces[1]->uv->u[1], 1.0f);
    EXPECT_FLOAT_EQ(faces[1]->uv->v[1], 1.0f);
}

TEST_F(PipelineClipTest, EverySidePlaneCutsAtItsOwnBoundary) {
    struct Case {
        uint32_t plane;
        int outside[3]; // one corner beyond the plane; the others on the axis at z 20000
    } cases[] = {
        {PIPE_CLIP_LEFT, {-30000, 0, 20000}}, {PIPE_CLIP_RIGHT, {30000, 0, 20000}},
        {PIPE_CLIP_TOP, {0, 40000, 20000}},   {PIPE_CLIP_BOTTOM, {0, -40000, 20000}},
        {PIPE_CLIP_NEAR, {0, 0, 1000}},
    };
    for (const Case& c : cases) {
        MainPipeline.BeginFrame();
        ViewTriangle({{0, 0, 20000}, {c.outside[0], c.outside[1], c.outside[2]}, {0, 0, 30000}}, 0);
        MainPipeline.SetClipMask(63);
        MainPipeline.ClipAndSort();
        auto faces = Survivors();
        ASSERT_EQ(faces.size(), 2u) << c.plane;
        for (const smPIPE_FACE* f : faces)
            for (const smPIPE_VERTEX* v : f->v) {
                EXPECT_EQ(v->clipFlags & c.plane, 0u) << c.plane;
                EXPECT_NE(v->clipFlags & PIPE_VERTEX_USED, 0u);
            }
        // The new corner A lies on the plane.
        const smPIPE_VERTEX* a = faces[0]->v[1];
        // The side planes are checked by exact equality between z and x or y. For the left plane
        // the crossing is a third of the way, so the truncated factor gives x = -9991 while both
        // ends have z 20000; z must therefore be derived from x, as 19982, for the corner to lie
        // on the plane.
        switch (c.plane) {
        case PIPE_CLIP_LEFT:
            EXPECT_EQ(a->z, -(a->x) * 2);
            break;
        case PIPE_CLIP_RIGHT:
            EXPECT_EQ(a->z, a->x * 2);
            break;
        case PIPE_CLIP_TOP:
            EXPECT_EQ(a->z, (683 * a->y) >> 8);
            break;
        case PIPE_CLIP_BOTTOM:
            // The negation comes before the shift, and the order matters because a right shift
            // rounds a negative value down, so negating afterwards could differ by one.
            EXPECT_EQ(a->z, (-(683 * a->y)) >> 8);
            break;
        default:
            EXPECT_EQ(a->z, 4096);
            break;
        }
    }
}

TEST_F(PipelineClipTest, AFaceWhollyBeyondAPlaneIsDroppedAndItsVerticesUnused) {
    ViewTriangle({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}}, 0);
    MainPipeline.ClipAndSort();
    EXPECT_TRUE(Survivors().empty());
    // A rejected face is only flagged: it still counts in the queue, but it marks no vertex as
    // used and puts no material in the draw order.
    EXPECT_EQ(MainPipeline.faceCount, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MainPipeline.vertices[i].clipFlags & PIPE_VERTEX_USED, 0u);
    EXPECT_EQ(MainPipeline.frontCount, 0);
}

TEST_F(PipelineClipTest, MaskSixtyKeepsAFaceStraddlingTheNearPlaneWhole) {
    smPIPE_FACE* f = ViewTriangle({{0, 0, 8192}, {100, 0, 1000}, {0, 100, 1000}}, 0);
    // 60 is the 63 of the side plane test without its two lowest bits, and under it the near plane
    // no longer cuts.
    MainPipeline.SetClipMask(60);
    MainPipeline.ClipAndSort();
    auto faces = Survivors();
    ASSERT_EQ(faces.size(), 1u);
    // Comparing pointers shows that the queued face itself survived, not a replacement covering
    // the same area.
    EXPECT_EQ(faces[0], f);
}

TEST_F(PipelineClipTest, FarPlaneCutsOnlyAlphaFileMaterialsAndOnlyWithoutFarView) {
    Material(1, {Plain(0xFFFFFFFF)}, {1}, "pipetest_alpha.bmp");
    // Only corner 1 lies beyond the far plane, so a cut leaves two faces. The mask is 0 in each
    // case, so this cut does not depend on the mask.
    const int tri[3][3] = {{0, 0, 400000}, {1000, 0, 420000}, {0, 1000, 400000}};
    struct Case {
        int farView, level, material;
        size_t survivors;
        // The last two cases differ only in the range level: with far view on, level 5 keeps the
        // face whole, while level 1 still cuts it.
        bool clipped;
    } cases[] = {{0, 0, 0, 1, false}, {0, 0, 1, 2, true}, {1, 5, 1, 1, false}, {1, 1, 1, 2, true}};
    for (const Case& c : cases) {
        MainPipeline.farView = c.farView;
        MainPipeline.viewRangeLevel = c.level;
        MainPipeline.BeginFrame();
        ViewTriangle(tri, c.material);
        MainPipeline.SetClipMask(0);
        MainPipeline.ClipAndSort();
        EXPECT_EQ(Survivors().size(), c.survivors) << c.farView << c.level << c.material;
        EXPECT_EQ((MainPipeline.faces[0].flags & PIPE_FACE_DROPPED) != 0, c.clipped);
    }
    MainPipeline.farView = 0;
}

// The depth plane splits instead of clipping: the parts on both sides are kept. No queue sets its
// flag, so the corners beyond are flagged by hand.
TEST_F(PipelineClipTest, TheDepthPlaneSplitsAFaceIntoThreeKeepingBothSides) {
    const int Z = PIPE_DEPTH_Z;
    struct Case {
        const char* what;
        int p[3][3];
        bool beyond[3];
        int faces;   // faces queued by the split
        int onPlane; // corners of the new faces lying on the plane
    } cases[] = {
        {"one corner beyond",
         {{0, 0, Z / 2}, {2000, 0, Z + Z / 2}, {0, 2000, Z / 2}},
         {false, true, false},
         3,
         5},
        {"two corners beyond",
         {{0, 0, Z / 2}, {2000, 0, Z + Z / 2}, {0, 2000, Z + Z / 2}},
         {false, true, true},
         3,
         5},
        {"all corners beyond", {{0, 0, 2 * Z}, {2000, 0, 2 * Z}, {0, 2000, 2 * Z}}, {true, true, true}, 0, 0},
        {"no corner beyond",
         {{0, 0, Z / 2}, {2000, 0, Z / 2}, {0, 2000, Z / 2}},
         {false, false, false},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.BeginFrame();
        smPIPE_FACE* f = ViewTriangle(c.p, 0, 2.0f);
        // The flags are added after queuing and before the split, which is called directly here so
        // that no other clipping or sorting changes the face count.
        for (int k = 0; k < 3; ++k)
            if (c.beyond[k]) f->v[k]->clipFlags |= PIPE_CLIP_DEPTH;
        MainPipeline.ClipFaceDepth(f);
        ASSERT_EQ(MainPipeline.faceCount, 1 + c.faces);
        // Mend: a face that does not reach the plane is kept, not dropped with no replacement.
        EXPECT_EQ((f->flags & PIPE_FACE_DROPPED) != 0, c.faces > 0);
        int onPlane = 0;
        for (int n = 1; n <= c.faces; ++n) {
            const smPIPE_FACE* g = &MainPipeline.faces[n];
            ASSERT_NE(g->uv, nullptr);
            for (int k = 0; k < 3; ++k) {
                // The layer maps x and y to u and v by 1/1000 across the face; each corner of
                // the parts keeps that.
                EXPECT_FLOAT_EQ(g->uv->u[k], g->v[k]->x / 1000.0f) << n << " " << k;
                EXPECT_FLOAT_EQ(g->uv->v[k], g->v[k]->y / 1000.0f) << n << " " << k;
                if (g->v[k]->z == Z) ++onPlane;
            }
        }
        EXPECT_EQ(onPlane, c.onPlane);
    }
}

TEST_F(PipelineClipTest, LayersBeyondTheEighthAreNotCarried) {
    smPIPE_FACE* f = ViewTriangle({{0, 0, 8192}, {2000, 0, 0}, {0, 2000, 0}}, 0);
    // The triangle already has one layer from ViewTriangle, so these eight make nine, and the
    // clipped face may carry only the first eight.
    for (int i = 0; i < 8; ++i)
        MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0);
    MainPipeline.SetClipMask(PIPE_CLIP_NEAR);
    MainPipeline.ClipAndSort();
    auto faces = Survivors();
    ASSERT_EQ(faces.size(), 1u);
    int n = 0;
    for (smPIPE_TEXLINK* t = faces[0]->uv; t; t = t->next)
        ++n;
    EXPECT_EQ(n, 8);
}

TEST_F(PipelineClipTest, TranslucentMaterialsFillTheDrawOrderFromTheBack) {
    Material(1, {Plain(0xFFFFFFFF)});
    Material(2, {Plain(0xFFFFFFFF)});
    set.materials[2].hasOpacityMap = 1;
    Material(3, {Plain(0xFFFFFFFF)});
    set.materials[3].transparency = 0.5f;
    // Materials take their slots in order of first use: 1 then 0 from the front, 2 then 3 from
    // slot 15 downwards. The second face of material 1 joins its existing list without taking
    // another slot, and backIndex ends on the next free slot, 13.
    for (int m : {2, 1, 3, 0, 1})
        ViewTriangle({{0, 0, 10000}, {100, 0, 10000}, {0, 100, 10000}}, m);
    MainPipeline.ClipAndSort();
    EXPECT_EQ(MainPipeline.frontCount, 2);
    EXPECT_EQ(MainPipeline.drawOrder[0], 1);
    EXPECT_EQ(MainPipeline.drawOrder[1], 0);
    EXPECT_EQ(MainPipeline.drawOrder[15], 2);
    EXPECT_EQ(MainPipeline.drawOrder[14], 3);
    EXPECT_EQ(MainPipeline.backIndex, 13);
    EXPECT_EQ(MainPipeline.materialLists[1].faceCount, 2);
}

TEST_F(PipelineClipTest, AMaterialIndexOutsideTheSetIsNotChained) {
    ViewTriangle({{0, 0, 10000}, {100, 0, 10000}, {0, 100, 10000}}, 99);
    MainPipeline.ClipAndSort();
    EXPECT_TRUE(Survivors().empty());
    EXPECT_EQ(MainPipeline.droppedFaces, 1);
    // Nor marked when asked directly: an effect may carry an index of an earlier, larger set.
    for (int index : {-1, 99, PIPE_MATERIAL_MAX + 5}) {
        EXPECT_EQ(MainPipeline.MarkMaterialUsed(index), 0) << index;
        EXPECT_EQ(MainPipeline.usedListCount, 0) << index;
    }
    MainPipeline.SetMaterials(nullptr);
    // Index 0 is valid in the fixture's set, so the refusal here comes from having no set at all;
    // the same call succeeds once the set is back.
    EXPECT_EQ(MainPipeline.MarkMaterialUsed(0), 0) << "no set in force";
    MainPipeline.SetMaterials(&set);
    EXPECT_EQ(MainPipeline.MarkMaterialUsed(0), 1);
    EXPECT_EQ(MainPipeline.usedListCount, 1);
}

TEST_F(PipelineClipTest, ClippingIntoFullQueuesDropsTheReplacementsWithoutWritingPastThem) {
    const int16_t c[4] = {0, 0, 0, 255};
    ViewTriangle({{0, 0, 8192}, {2000, 0, 0}, {0, 2000, 0}}, 0);
    // The triangle's three vertices are already queued, so this fills the array exactly and leaves
    // no room for the two corners the cut needs. The original face is dropped all the same, and
    // nothing survives.
    while (MainPipeline.vertexCount < PIPE_VERTEX_MAX)
        MainPipeline.QueueViewVertex(0, 0, 10000, c, 0, 0, 0);
    MainPipeline.SetClipMask(PIPE_CLIP_NEAR);
    MainPipeline.ClipAndSort();
    EXPECT_TRUE(Survivors().empty());
    EXPECT_EQ(MainPipeline.vertexCount, PIPE_VERTEX_MAX);
    EXPECT_GT(MainPipeline.droppedVertices, 0);
}

TEST_F(PipelineClipTest, ANewBatchEmptiesEveryListThePreviousOneFilledWhateverSetIsInForce) {
    smMTRL_SET large(200);
    large.materials[150].inUse = 1;
    MainPipeline.SetMaterials(&large);
    MainPipeline.BeginFrame();
    ViewTriangle({{0, 0, 10000}, {100, 0, 10000}, {0, 100, 10000}}, 150);
    MainPipeline.ClipAndSort();
    ASSERT_EQ(MainPipeline.materialLists[150].faceCount, 1);
    // A batch over a smaller set in between, then the large set again.
    MainPipeline.SetMaterials(&set);
    MainPipeline.BeginFrame();
    // List 150 must be emptied even though the set now in force is not the one that filled it.
    // Otherwise its old count and first face would show up again when the large set returns.
    EXPECT_EQ(MainPipeline.materialLists[150].faceCount, 0);
    EXPECT_EQ(MainPipeline.materialLists[150].used, 0);
    MainPipeline.SetMaterials(&large);
    MainPipeline.BeginFrame();
    ViewTriangle({{0, 0, 10000}, {100, 0, 10000}, {0, 100, 10000}}, 150);
    MainPipeline.ClipAndSort();
    EXPECT_EQ(MainPipeline.materialLists[150].faceCount, 1);
    EXPECT_EQ(MainPipeline.materialLists[150].first, &MainPipeline.faces[0]);
    // The large set is local to this test, so the fixture's set is put back in force before the
    // local one is destroyed.
    MainPipeline.SetMaterials(&set);
}

} // namespace
} // namespace pipeline_test
