/*
 * Checks how ShadeVertices turns a view-space vertex into a screen vertex: it adds the lights to
 * the colour, packs that into diffuse and specular bytes, blends in fog when asked and projects
 * the point. Most tests push lights, queue vertices through the Vertex helper, call ShadeVertices
 * and read the vertex back through its pointer. Lights, fog range, projection and guide map state
 * are globals, so a test sets what it needs first. PackVertexColor, FogBlend and ProjectVertex are
 * also called directly.
 */
#include "pipeline_fixture.h"

namespace pipeline_test {
namespace {

class PipelineShadeTest : public PipelineFixture {
  protected:
    // A used view-space vertex of the given colour.
    smPIPE_VERTEX* Vertex(int x, int y, int z, int16_t grey = 0) {
        const int16_t c[4] = {grey, grey, grey, 0};
        smPIPE_VERTEX* v = MainPipeline.QueueViewVertex(x, y, z, c, 0, 0, 0);
        // These tests call ShadeVertices without ClipAndSort before it, so the helper sets the
        // flag itself.
        v->clipFlags |= PIPE_VERTEX_USED;
        return v;
    }
};

// Distances are squared in map units: the range 64 gives 4096. The factor k is (4096 - d2) / 16,
// so it is 256, the full colour, at the centre and 0 at the edge. Light colours arrive red first
// and are stored blue first.
TEST_F(PipelineShadeTest, ALightAddsItsFullColourAtItsCentreAndNothingAtItsRange) {
    const int range = 64 * kMap;
    MainPipeline.PushLight(0, 0, 100000, 100, 50, 25, 10, range);
    smPIPE_VERTEX* centre = Vertex(0, 0, 100000);
    smPIPE_VERTEX* edge = Vertex(range, 0, 100000);
    smPIPE_VERTEX* inside = Vertex(32 * kMap, 0, 100000);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(centre->colour[2], 100);
    EXPECT_EQ(centre->colour[1], 50);
    EXPECT_EQ(centre->colour[0], 25);
    EXPECT_EQ(centre->colour[3], 10);
    EXPECT_EQ(edge->colour[2], 0);
    // d2 = 1024 of 4096: k = 3072 / 16 = 192, red += 100 x 192 >> 8.
    EXPECT_EQ(inside->colour[2], 75);
}

// Under 16 map units the squared range is below 256: the falloff divides by 1, not by 0.
TEST_F(PipelineShadeTest, ASmallLightStillLightsItsCentre) {
    MainPipeline.PushLight(0, 0, 100000, 100, 0, 0, 0, 4 * kMap);
    smPIPE_VERTEX* v = Vertex(0, 0, 100000);
    MainPipeline.ShadeVertices(0);
    // range squared 16, k = 16: red += 100 x 16 >> 8.
    EXPECT_EQ(v->colour[2], 6);
}

// 10 + 400 + 400 = 810 is held at 540. Packing then gives diffuse 255, and 540 - 256 = 284 is held
// at 255 in specular.
TEST_F(PipelineShadeTest, LightsStopAtTheCapOf540AndPackIntoSpecular) {
    MainPipeline.PushLight(0, 0, 100000, 400, 400, 400, 0, 16384);
    MainPipeline.PushLight(0, 0, 100000, 400, 400, 400, 0, 16384);
    smPIPE_VERTEX* v = Vertex(0, 0, 100000, 10);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[2], 540);
    EXPECT_EQ(v->diffuse[2], 255);
    EXPECT_EQ(v->specular[2], 255);
}

TEST_F(PipelineShadeTest, StaticLightsNeedTheSwitchAndDynamicOnesTheSetting) {
    // The first argument picks the list: 8 goes to the static lights, 0 to the dynamic ones.
    MainPipeline.AddLight(8, 0, 0, 100000, 100, 0, 0, 0, 16384);
    smPIPE_VERTEX* v = Vertex(0, 0, 100000);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[2], 0);
    MainPipeline.staticLightingOn = 1;
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[2], 100);

    MainPipeline.DropStaticLights();
    EXPECT_EQ(MainPipeline.staticLightingOn, 0);
    // This light is green because red still holds the 100 added by the earlier ShadeVertices call;
    // shading adds to the stored colour and does not start over.
    MainPipeline.AddLight(0, 0, 0, 100000, 0, 100, 0, 0, 16384);
    SettingsWindow::Options[SET_DYNAMIC_LIGHTS].applied = 0;
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[1], 0);
}

TEST_F(PipelineShadeTest, VerticesFarInTheFogSkipTheLights) {
    const int z = (FogStart + 384) * kMap;
    MainPipeline.PushLight(0, 0, z, 100, 0, 0, 0, 16384);
    smPIPE_VERTEX* v = Vertex(0, 0, z);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[2], 0);
}

// Red, green and blue stop at 540; alpha has no cap and keeps growing.
TEST_F(PipelineShadeTest, AlphaIsNotCappedWhereTheColoursAre) {
    MainPipeline.PushLight(0, 0, 100000, 400, 0, 0, 400, 16384);
    MainPipeline.PushLight(0, 0, 100000, 400, 0, 0, 400, 16384);
    smPIPE_VERTEX* v = Vertex(0, 0, 100000);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->colour[2], 540);
    EXPECT_EQ(v->colour[3], 800);
}

// Both lists stop lighting exactly at the fog start plus 384 map units, and light just before it.
TEST_F(PipelineShadeTest, EachListLightsUpToTheFogMarginAndNotFromIt) {
    struct Case {
        const char* what;
        bool statics;
        int depth; // map units
        int16_t red;
    } cases[] = {
        {"static, one unit before the margin", true, FogStart + 383, 100},
        {"static, at the margin", true, FogStart + 384, 0},
        {"dynamic, one unit before the margin", false, FogStart + 383, 100},
        {"dynamic, at the margin", false, FogStart + 384, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.DropStaticLights();
        MainPipeline.DropDynamicLights();
        MainPipeline.BeginFrame();
        const int z = c.depth * kMap;
        if (c.statics) {
            MainPipeline.AddLight(8, 0, 0, z, 100, 0, 0, 0, 16384);
            // Has to come after DropStaticLights, which also turns the switch off.
            MainPipeline.staticLightingOn = 1;
        } else {
            MainPipeline.PushLight(0, 0, z, 100, 0, 0, 0, 16384);
        }
        smPIPE_VERTEX* v = Vertex(0, 0, z);
        MainPipeline.ShadeVertices(0);
        EXPECT_EQ(v->colour[2], c.red);
    }
}

TEST_F(PipelineShadeTest, PackingSplitsNegativeInRangeAndOverbright) {
    // Specular takes what exceeds 256, not 255, so 255 and 256 pack alike and 300 gives 44.
    // Negative values become 0 in both parts.
    struct Case {
        int16_t in;
        uint8_t diffuse, specular;
    } cases[] = {{-5, 0, 0},    {0, 0, 0},      {200, 200, 0},  {255, 255, 0},
                 {256, 255, 0}, {300, 255, 44}, {540, 255, 255}};
    for (const Case& c : cases) {
        smPIPE_VERTEX v{};
        v.colour[0] = c.in;
        PackVertexColor(&v);
        EXPECT_EQ(v.diffuse[0], c.diffuse) << c.in;
        EXPECT_EQ(v.specular[0], c.specular) << c.in;
    }
    // A negative colour offset pulls a vertex below zero.
    MainPipeline.colourOffsetR = -300;
    smPIPE_VERTEX* v = Vertex(0, 0, 100000, 200);
    MainPipeline.ShadeVertices(0);
    EXPECT_EQ(v->diffuse[2], 0);
    EXPECT_EQ(v->specular[2], 0);
    EXPECT_EQ(v->diffuse[1], 200);
}

// The fog factor grows with depth beyond FogStart and is held at 255. Even far out the diffuse is
// therefore not quite 0: 200 x 255 >> 8 = 199, which leaves 1.
TEST_F(PipelineShadeTest, FogModeOneHalvesTheDiffuse255MapUnitsBeyondTheFogStart) {
    smPIPE_VERTEX* near = Vertex(0, 0, FogStart * kMap, 200);
    smPIPE_VERTEX* fogged = Vertex(0, 0, (FogStart + 255) * kMap, 200);
    smPIPE_VERTEX* gone = Vertex(0, 0, (FogStart + 600) * kMap, 200);
    MainPipeline.ShadeVertices(1);
    EXPECT_EQ(near->diffuse[0], 200);
    // f = 255 x 128 >> 8 = 127: 200 - (200 x 127 >> 8) = 101.
    EXPECT_EQ(fogged->diffuse[0], 101);
    EXPECT_EQ(gone->diffuse[0], 200 - (200 * 255 >> 8));
    // The overbright part moves toward the fog colour: red, green, blue 16, 32, 48 (each >> 8),
    // alpha toward 0, by arithmetic shifts.
    SetFogAndClearColor(0x1000, 0x2000, 0x3000);
    smPIPE_VERTEX* bright = Vertex(0, 0, (FogStart + 255) * kMap, 300);
    // The helper queues alpha 0, so an overbright alpha has to be set by hand.
    bright->colour[3] = 300;
    MainPipeline.ShadeVertices(1);
    EXPECT_EQ(bright->specular[2], 30); // 44 + (-28 x 127 >> 8)
    EXPECT_EQ(bright->specular[1], 38); // 44 + (-12 x 127 >> 8)
    EXPECT_EQ(bright->specular[0], 45); // 44 + (4 x 127 >> 8)
    EXPECT_EQ(bright->specular[3], 22); // 44 + (-44 x 127 >> 8)
    smPIPE_VERTEX v{};
    EXPECT_FALSE(FogBlend(&v, 255, 0, 0, 0, 0));
    EXPECT_TRUE(FogBlend(&v, 256, 0, 0, 0, 0));
}

// The depth counts in map units, so rhw is 1 / 1000. With the near plane at 20 and the far one at
// 4000, sz runs from 0 to 1, and a point at 1000 already gets about 0.985.
TEST_F(PipelineShadeTest, ProjectionPutsTheViewAxisOnTheScreenCentre) {
    smPIPE_VERTEX* v = Vertex(0, 0, 1000 * kMap);
    ScreenCentreX = 30;
    ScreenCentreY = 20;
    MainPipeline.ShadeVertices(0);
    EXPECT_FLOAT_EQ(v->sx, 30.0f);
    EXPECT_FLOAT_EQ(v->sy, 20.0f);
    EXPECT_FLOAT_EQ(v->rhw, 1.0f / 1000.0f);
    EXPECT_NEAR(v->sz, (4000.0f / 3980.0f) * (1.0f - 20.0f / 1000.0f), 1e-6);
}

// While the guide map is open the projected point is clamped to the screen and squeezed into
// the map's picture box (ScreenCentre is not applied); the box follows the screen's ratio.
TEST_F(PipelineShadeTest, TheGuideMapSqueezesTheViewIntoItsPictureBox) {
    // Saves the projection globals before the cases overwrite them and restores them on leaving
    // the test, even after a failed check.
    struct ProjectionGuard {
        float scaleX = ProjScaleX, scaleY = ProjScaleY, depthScale = ProjDepthScale,
              depthOffset = ProjDepthOffset;
        int halfW = ProjHalfWidth, halfH = ProjHalfHeight, guide = GuideMapState;
        int centreX = ScreenCentreX, centreY = ScreenCentreY;
        smGUIDE_VIEWPORT viewport = GuideMapViewport;
        ~ProjectionGuard() {
            ScreenCentreX = centreX;
            ScreenCentreY = centreY;
            ProjScaleX = scaleX;
            ProjScaleY = scaleY;
            ProjDepthScale = depthScale;
            ProjDepthOffset = depthOffset;
            ProjHalfWidth = halfW;
            ProjHalfHeight = halfH;
            GuideMapState = guide;
            GuideMapViewport = viewport;
        }
    } guard;
    const int far = 1000 * kMap;
    struct Case {
        const char* what;
        int width, height, guide;
        int x, y; // view position at depth `far`
        float sx, sy;
    } cases[] = {
        // 4:3, box 320 x 240 at (30, 337): divisors 2.5.
        {"4:3 centre", 800, 600, 1, 0, 0, 400.0f / 2.5f + 30.0f, 300.0f / 2.5f + 337.0f},
        {"4:3 far left and up clamp to the corner", 800, 600, 1, -10 * far, 10 * far, 30.0f, 337.0f},
        {"4:3 far right and down clamp to the other corner", 800, 600, 1, 10 * far, -10 * far,
         800.0f / 2.5f + 30.0f, 600.0f / 2.5f + 337.0f},
        // 16:9, box 768 x 428 at (72, 608).
        {"16:9 centre", 1920, 1080, 1, 0, 0, 960.0f / 2.5f + 72.0f, 540.0f / (1080.0f / 428.0f) + 608.0f},
        {"closed: the screen centre", 800, 600, 0, 0, 0, 123.0f, 45.0f},
        // x scale = y scale / (4/3): 1 / tan(0.357) = 2.68110, 2.01083.
        {"closed: off the axis by each axis' scale", 800, 600, 0, far, far, 927.331f, -759.331f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetProjection(0.7139983f, c.width, c.height, 20.0f, 4000.0f);
        GuideMapState = c.guide;
        // Chosen unlike any middle of the screen, so a result shows whether the centre was used.
        // Open, the 4:3 middle is 400 / 2.5 + 30 = 190. Closed, a point at x = y = z gives 123 +
        // 2.01083 x 400 = 927.33 and 45 - 2.68110 x 300 = -759.33: y is flipped and nothing is
        // clamped to the screen.
        ScreenCentreX = 123;
        ScreenCentreY = 45;
        smPIPE_VERTEX v{};
        v.x = c.x;
        v.y = c.y;
        v.z = far;
        ProjectVertex(&v);
        EXPECT_NEAR(v.sx, c.sx, 1e-3);
        EXPECT_NEAR(v.sy, c.sy, 1e-3);
    }
}

// A refused light returns 0 and leaves the count at the maximum, so callers can go on with the
// lights already stored.
TEST_F(PipelineShadeTest, TheSixtyFifthLightOfAListIsRefused) {
    for (int i = 0; i < PIPE_LIGHT_MAX; ++i)
        EXPECT_EQ(MainPipeline.PushLight(0, 0, 0, 1, 1, 1, 1, 256), 1);
    EXPECT_EQ(MainPipeline.PushLight(0, 0, 0, 1, 1, 1, 1, 256), 0);
    EXPECT_EQ(MainPipeline.dynamicLightCount, PIPE_LIGHT_MAX);
}

TEST_F(PipelineShadeTest, WideScreenAndFogRanges) {
    // A ratio of 1440 / 960 = 1.5 does not count as wide, 1920 / 1080 = 1.78 does.
    EXPECT_FALSE(IsWideScreen(1440, 960));
    EXPECT_TRUE(IsWideScreen(1920, 1080));
    MainPipeline.farView = 1;
    struct Case {
        int level, far, fog;
    } cases[] = {{22, 3840, 2240}, {1, 2496, 1216}};
    for (const Case& c : cases) {
        MainPipeline.viewRangeLevel = c.level;
        MainPipeline.UpdateFogRange();
        EXPECT_EQ(FarViewDistance, c.far);
        EXPECT_EQ(FogStart, c.fog);
    }
    // With farView off, level 10 gives the same ranges as level 1 with it on, so the level has no
    // effect here. The fog begins 2496 - 1216 = 1280 before the far distance, against 3840 - 2240
    // = 1600 at level 22.
    MainPipeline.farView = 0;
    MainPipeline.viewRangeLevel = 10;
    MainPipeline.UpdateFogRange();
    EXPECT_EQ(FarViewDistance, 2496);
    EXPECT_EQ(FogStart, 1216);
}

} // namespace
} // namespace pipeline_test
