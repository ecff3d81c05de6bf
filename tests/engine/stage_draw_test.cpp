// Drawing a stage through the pipeline into the test device's back buffer, and the queueing of
// stage faces and vertices.
#include "pipeline_fixture.h"
#include "stage_fixture.h"

#include "engine/stage_objects.h"
#include "support/temp_dir.h"

namespace stage_test {
namespace {

// Builds small stages in memory, draws them from a chosen camera position and angle, and judges
// the result by pixel counts, checksums and counters. A stage is filled with quads, closed with
// Finish, and only then drawn or queued. The later tests bypass Draw and drive MainPipeline
// directly: they begin a frame and queue single faces or vertices. MainPipeline is global, so a
// test that changes its mask relies on TearDown to put it back. Angles run 4096 to the turn, so a
// pitch of 512 is 45 degrees.
constexpr uint32_t kGreen = 0xFF00FF00;

class StageDrawTest : public pipeline_test::PipelineFixture {
  protected:
    // The camera 400 map units above a floor at 1500 map units, as the view footprint assumes.
    static constexpr int kFloorY = 1500 * kMap, kCameraY = 1900 * kMap;
    // Near the middle of the floor in x but only a few rows in from its low z side, so a camera at
    // yaw 0, facing +z, has most of the floor ahead of it.
    static constexpr int kCamX = 128 * kCell + 8192, kCamZ = 100 * kCell + 8192;

    void SetUp() override {
        PipelineFixture::SetUp();
        Material(0, {Plain(kGreen)});
        Material(1, {Plain(kGreen)});
        s = NewStage(20000, 20000);
    }
    void TearDown() override {
        // The wall test sets this mask to 0 on the global pipeline; without this line, tests run
        // after it would queue wall faces.
        MainPipeline.skipFaceFlags = sMATS_WALL;
        PipelineFixture::TearDown();
    }
    // A floor of one quad per cell, x columns 112..143, z columns 96..139.
    void Floor(int material = 0) {
        for (int cx = 112; cx < 144; ++cx)
            for (int cz = 96; cz < 140; ++cz)
                Flat(*s, cx * kCell, cz * kCell, (cx + 1) * kCell, (cz + 1) * kCell, kFloorY, material);
        Finish(*s);
    }
    // Counts pixels with some red, green or blue. Alpha is masked off, so a buffer cleared to
    // 0xFF000000 counts as 0; without that clear, pixels left by an earlier draw would be counted
    // too.
    int Drawn() {
        int n = 0;
        for (uint32_t p : device.Pixels())
            if ((p & 0xFFFFFF) != 0) ++n;
        return n;
    }
    std::unique_ptr<smSTAGE> s;
};

TEST_F(StageDrawTest, TheFloorInViewIsDrawnIntoTheBackBuffer) {
    Floor();
    device.Clear(0xFF000000);
    EXPECT_EQ(s->Draw(kCamX, kCameraY, kCamZ, 512, 0, 0), 1);
    EXPECT_EQ(s->drawCounter, 1u);
    const int drawn = Drawn();
    EXPECT_GT(drawn, 64 * 64 / 4);
    // Looking down at 45 degrees the bottom row shows the floor, green under the shading and fog.
    const uint32_t bottom = device.Pixel(32, 60);
    EXPECT_NE(bottom & 0x00FF00, 0u);
    // 0xFF00FF picks out red and blue: shading and fog may darken the green but must add neither.
    EXPECT_EQ(bottom & 0xFF00FF, 0u);
}

TEST_F(StageDrawTest, AStageReadBackFromItsFileDrawsTheSamePixels) {
    testing_support::ScopedGameDir game;
    for (int cx = 112; cx < 144; ++cx)
        for (int cz = 96; cz < 140; ++cz) {
            // Gives neighbouring quads different heights, from 0 to 3000 in steps of 300: for cx
            // 112 and cz 96, (784 + 288) % 11 is 5, so the quad starts 1500 above the floor level.
            const int y = kFloorY + ((cx * 7 + cz * 3) % 11) * 300;
            Quad(*s, cx * kCell, cz * kCell, (cx + 1) * kCell, (cz + 1) * kCell, y, y + 900, y - 600, y,
                 (cx + cz) & 1);
        }
    for (int i = 0; i < s->vertexCount; ++i)
        s->SetVertexColour(i, 255, 128 + (i & 127), 255 - (i & 63), 255);
    Finish(*s);
    ASSERT_EQ(s->SaveFile("floor.smd"), 1);
    // SaveFile leaves ready at 0 and Draw refuses an unready stage, so the flag is set again; the
    // loaded copy below needs the same.
    s->ready = 1;
    auto back = NewStage(0, 0);
    ASSERT_EQ(back->LoadFile("floor.smd"), 1);
    back->ready = 1;
    device.Clear(0xFF000000);
    ASSERT_EQ(s->Draw(kCamX, kCameraY, kCamZ, 400, 300, 0), 1);
    const uint64_t original = device.Checksum();
    const int drawn = Drawn();
    device.Clear(0xFF000000);
    ASSERT_EQ(back->Draw(kCamX, kCameraY, kCamZ, 400, 300, 0), 1);
    EXPECT_EQ(device.Checksum(), original);
    // Two blank frames would also have equal checksums, so this count proves that there was a
    // picture to compare.
    EXPECT_GT(drawn, 64 * 64 / 4);
}

TEST_F(StageDrawTest, WithTheFloorBehindTheCameraNothingIsDrawn) {
    Floor();
    device.Clear(0xFF000000);
    // Facing away (-z) from the edge of the floor.
    EXPECT_EQ(s->Draw(kCamX, kCameraY, 92 * kCell, 512, 2048, 0), 1);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(StageDrawTest, AFarStageIsNotDrawnYetItsCounterAdvances) {
    Floor();
    device.Clear(0xFF000000);
    // One unit past the margin. Draw returns 0 here but counts the call, whereas the unready stage
    // below returns 0 without counting.
    const int far = s->maxX + 491520 + 1;
    EXPECT_EQ(s->Draw(far, kCameraY, kCamZ, 512, 0, 0), 0);
    EXPECT_EQ(s->drawCounter, 1u);
    EXPECT_EQ(Drawn(), 0);
    s->ready = 0;
    EXPECT_EQ(s->Draw(kCamX, kCameraY, kCamZ, 512, 0, 0), 0);
    EXPECT_EQ(s->drawCounter, 1u) << "an unready stage changes nothing";
}

TEST_F(StageDrawTest, EachSideOfTheBoundsHasItsMarginAndDrawAloneSkipsAStageReachingTooFar) {
    Floor();
    // The margin is inclusive: a camera exactly 491520 outside a bound still draws, and one unit
    // more does not.
    const int m = 491520;
    const struct {
        const char* name;
        int x, z, drawn;
    } margins[] = {
        {"west", s->minX - m - 1, kCamZ, 0},  {"west edge", s->minX - m, kCamZ, 1},
        {"east", s->maxX + m + 1, kCamZ, 0},  {"east edge", s->maxX + m, kCamZ, 1},
        {"south", kCamX, s->minZ - m - 1, 0}, {"south edge", kCamX, s->minZ - m, 1},
        {"north", kCamX, s->maxZ + m + 1, 0}, {"north edge", kCamX, s->maxZ + m, 1},
    };
    for (const auto& c : margins) {
        const uint32_t before = s->drawCounter;
        EXPECT_EQ(s->Draw(c.x, kCameraY, c.z, 512, 0, 0), c.drawn) << c.name;
        EXPECT_EQ(s->drawCounter, before + 1) << c.name;
    }
    // One more quad 330 cells east: the camera over the floor is then more than 5,242,880 world
    // units short of the stage's east side. Draw skips it; the draws with props do not.
    Flat(*s, kCamX + 330 * kCell, kCamZ, kCamX + 331 * kCell, kCamZ + kCell, kFloorY);
    Finish(*s);
    ASSERT_LT(kCamX, s->maxX - 5242880);
    EXPECT_EQ(s->Draw(kCamX, kCameraY, kCamZ, 512, 0, 0), 0);
    // DrawWithProps returns 0 even when it draws, as the next test shows, so a changed stamp on
    // the props serves as the sign that the stage was drawn.
    const uint32_t stamp = s->props->drawStamp;
    device.Clear(0xFF000000);
    s->DrawWithProps(kCamX, kCameraY, kCamZ, 512, 0, 0);
    EXPECT_NE(s->props->drawStamp, stamp) << "the stage was drawn";
    EXPECT_GT(Drawn(), 0);
}

TEST_F(StageDrawTest, PropsAreDrawnOnlyAfterTheStage) {
    Floor();
    EXPECT_EQ(s->DrawWithProps(kCamX, kCameraY, kCamZ, 512, 0, 0), 0);
    EXPECT_EQ(s->props->drawStamp, 1u);
    EXPECT_EQ(s->DrawWithProps(s->maxX + 491521, kCameraY, kCamZ, 512, 0, 0), 0);
    EXPECT_EQ(s->props->drawStamp, 1u);
}

TEST_F(StageDrawTest, AFaceIsQueuedOncePerStampAndSharedVerticesOnce) {
    Flat(*s, 0, 0, 2 * kCell, 2 * kCell, 0); // listed in four cells
    Finish(*s);
    smPIPELINE& p = MainPipeline;
    p.SetView(kCell, 20 * kMap, -30 * kMap, 256, 0, 0);
    p.BeginFrameEx(s->vertices, 7);
    smPIPE_FACE* f0 = p.QueueStageFace(&s->faces[0]);
    ASSERT_NE(f0, nullptr);
    // A walk over the cells would meet this face several times. The first call left stamp 7 on it,
    // so the second returns null and adds nothing.
    EXPECT_EQ(p.QueueStageFace(&s->faces[0]), nullptr);
    ASSERT_NE(p.QueueStageFace(&s->faces[1]), nullptr);
    EXPECT_EQ(p.faceCount, 2);
    EXPECT_EQ(p.vertexCount, 4) << "two corners are shared";
    EXPECT_EQ(f0->v[0]->source, &s->vertices[0]);
    EXPECT_EQ(f0->uv, s->faces[0].texLinks);
    EXPECT_EQ(s->vertices[1].transformed, f0->v[1]);
    p.BeginFrameEx(s->vertices, 8);
    EXPECT_NE(p.QueueStageFace(&s->faces[0]), nullptr) << "a new stamp queues it again";
}

TEST_F(StageDrawTest, WallFacesAreHiddenByTheDefaultMask) {
    set.materials[1].nameFlags = sMATS_WALL;
    Flat(*s, 0, 0, kCell, kCell, 0, 1);
    Finish(*s);
    smPIPELINE& p = MainPipeline;
    p.BeginFrameEx(s->vertices, 1);
    EXPECT_EQ(p.QueueStageFace(&s->faces[0]), nullptr);
    // The mask takes effect before any corner is transformed, so a hidden face uses no vertex
    // slots.
    EXPECT_EQ(p.vertexCount, 0);
    // Stamped before the mask is looked at: a hidden face is not looked at again in this draw.
    EXPECT_EQ(s->faces[0].drawStamp, 1u);
    p.skipFaceFlags = 0;
    EXPECT_EQ(p.QueueStageFace(&s->faces[0]), nullptr);
    p.BeginFrameEx(s->vertices, 2);
    EXPECT_NE(p.QueueStageFace(&s->faces[0]), nullptr);
}

TEST_F(StageDrawTest, WindAndWaterMoveTheVertexBeforeTheTransform) {
    smPIPELINE& p = MainPipeline;
    p.SetView(0, 0, 0, 0, 0, 0);
    smSTAGE_VERTEX v{};
    v.x = 1000;
    v.y = 0;
    v.z = 50000;
    // Sends the vertex through a new frame at the given time. It captures v by reference, so later
    // changes to v alter what it transforms.
    auto at = [&](const smMTRL* m, uint32_t time) {
        p.BeginFrame();
        p.frameTime = time;
        smPIPE_VERTEX* q = p.TransformStageVertex(&v, m);
        return std::make_pair(q->x, q->z);
    };
    smMTRL still{};
    const auto rest = at(&still, 0);
    smMTRL water{};
    water.effectKind = 0x200;
    const auto w0 = at(&water, 1234);
    EXPECT_EQ(w0, at(&water, 1234 + 8192)) << "the water period is 8192 ms";
    EXPECT_NE(w0, at(&water, 1234 + 2048));
    EXPECT_NE(w0, rest);
    smMTRL wind{};
    wind.effectKind = 0x40; // z -= w >> 3
    const uint32_t T = 1024 + 40;
    // T is 1064, so bit 1024 is set and the swing runs forward: 1064 >> 2 is 266, AND 255 gives
    // 10, and table entry 266 is read.
    const int w = CosTable[((T >> 2) & 255) + 256];
    EXPECT_EQ(at(&wind, T).first, rest.first);
    EXPECT_NE(at(&wind, T).second, rest.second);
    smSTAGE_VERTEX moved = v;
    moved.z -= w >> 3;
    // Applies the wind's shift by hand: a still material at the shifted z must give the same point
    // as the wind material at the original z, which is why z goes back to 50000 before the
    // comparison.
    v = moved;
    const auto expected = at(&still, T);
    v.z = 50000;
    EXPECT_EQ(at(&wind, T), expected);
    wind.nameFlags = sMATS_BLINK_COLOR;
    EXPECT_EQ(at(&wind, T), rest) << "a blinking material has no wind";
}

// Each wind mode moves one axis by its share of the swing; the swing runs backward while frame
// time bit 1024 is clear. The mode is the whole of effectKind AND 0x7FF.
TEST_F(StageDrawTest, EachWindModeMovesItsOwnAxisByItsShare) {
    smPIPELINE& p = MainPipeline;
    p.SetView(0, 0, 0, 0, 0, 0);
    const int clear = CosTable[256 + 245]; // T = 40: a = 255 - 10
    const int set = CosTable[256 + 10];    // T = 1064: a = 10
    // The masked bits are compared as one number: 0x820 leaves 0x20 and acts as wind_z1, while
    // 0x220 equals no single mode and moves nothing.
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t time;
        int dx, dz;
    } cases[] = {
        {"wind_z1:", 0x20, 40, 0, -(clear >> 5)},
        {"wind_z2:", 0x40, 40, 0, -(clear >> 3)},
        {"wind_x1:", 0x80, 1064, -(set >> 5), 0},
        {"wind_x2:", 0x100, 1064, -(set >> 3), 0},
        // x: (1234 + 8 x 1000) >> 1 AND 4095 = 521; z: (1234 + 8 x 50000) >> 1 AND 4095 = 4009.
        {"water:", 0x200, 1234, SinTable[521] >> 4, SinTable[4009] >> 4},
        {"bits above 0x7FF", 0x820, 40, 0, -(clear >> 5)},
        {"two modes at once", 0x220, 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smSTAGE_VERTEX v{};
        v.x = 1000;
        v.z = 50000;
        smMTRL m{};
        m.effectKind = c.kind;
        p.BeginFrame();
        p.frameTime = c.time;
        // Copied by value, since the reference vertex is queued in a new frame that may use the
        // same slot.
        const smPIPE_VERTEX moved = *p.TransformStageVertex(&v, &m);
        smSTAGE_VERTEX expected = v;
        expected.x += c.dx;
        expected.z += c.dz;
        const smMTRL still{};
        p.BeginFrame();
        const smPIPE_VERTEX* reference = p.TransformStageVertex(&expected, &still);
        EXPECT_EQ(moved.x, reference->x);
        EXPECT_EQ(moved.y, reference->y);
        EXPECT_EQ(moved.z, reference->z);
    }
}

// A stage vertex is flagged by the queueing rule: a point on the near plane counts as outside.
TEST_F(StageDrawTest, AStageVertexOnTheNearPlaneIsOutside) {
    smPIPELINE& p = MainPipeline;
    p.SetView(0, 0, 0, 0, 0, 0);
    const smMTRL still{};
    struct Case {
        int z;
        bool near;
    } cases[] = {{PIPE_NEAR_Z - 1, true}, {PIPE_NEAR_Z, true}, {PIPE_NEAR_Z + 1, false}};
    for (const Case& c : cases) {
        smSTAGE_VERTEX v{};
        v.z = c.z;
        p.BeginFrame();
        const smPIPE_VERTEX* q = p.TransformStageVertex(&v, &still);
        // With a zero view the depth equals the source z, so the cases land on the near plane and
        // one unit to either side.
        ASSERT_EQ(q->z, c.z);
        EXPECT_EQ((q->clipFlags & PIPE_CLIP_NEAR) != 0, c.near) << c.z;
    }
}

TEST_F(StageDrawTest, AFullPipelineDropsStageFacesInsteadOfOverrunning) {
    Flat(*s, 0, 0, kCell, kCell, 0);
    Finish(*s);
    smPIPELINE& p = MainPipeline;
    p.BeginFrameEx(s->vertices, 3);
    // Leaves one free slot: the first corner takes it and the next finds none, so the face is
    // refused although the count ends at the capacity.
    p.vertexCount = p.vertexCapacity - 1;
    EXPECT_EQ(p.QueueStageFace(&s->faces[0]), nullptr);
    EXPECT_GT(p.droppedVertices, 0);
    EXPECT_EQ(p.vertexCount, p.vertexCapacity);
}

} // namespace
} // namespace stage_test
