// The effect-script host: scripts build models element by element through the 26 functions,
// with their argument rules, and what a failing, binary, runaway or misshapen script gives.
#include "platform/window/window_state.h"
#include "scripted_fixture.h"

#include <string>
#include <vector>

namespace scripted_test {
namespace {

// Feeds short Lua scripts to the effect-script builder and reads the finished model, the error log
// and the message boxes to see what each call did. A script opens a parent, opens elements inside
// it, calls setters and events on the element that is open, and closes each with End. One
// interpreter serves the builds, so globals carry over from script to script while the builder's
// current element must not. A failing script gives a null model; a call that does not apply to the
// open element is passed over and the script runs on.
class EffectScriptBuilderTest : public ScriptedFixture {};

// The message boxes the game shows, seen through a display that only answers them; the display
// the process had comes back when the test ends.
struct ShownBox {
    HWND owner;
    std::string text, caption;
};
// The display's handler captures nothing, so the boxes it records are kept at namespace scope.
std::vector<ShownBox> ShownBoxes;
class ScopedBoxDisplay {
  public:
    ScopedBoxDisplay() : kept_(plat::win::CurrentDisplayBackend()) {
        ShownBoxes.clear();
        // Reports the display as ready, so that message boxes are passed on to the handler below.
        backend_.ready = [] { return true; };
        backend_.messageBox = [](HWND owner, const char* text, const char* caption, UINT) {
            // The texts are copied into strings, as the pointers need not outlive the call.
            ShownBoxes.push_back({owner, text, caption});
        };
        // The backend is installed by address, so this object must stay in place while it is in
        // use; that is also why it cannot be copied.
        plat::win::SetDisplayBackend(&backend_);
    }
    ~ScopedBoxDisplay() {
        // The former display has to be back before backend_ is destroyed with this object.
        plat::win::SetDisplayBackend(kept_);
        ShownBoxes.clear();
    }
    ScopedBoxDisplay(const ScopedBoxDisplay&) = delete;
    ScopedBoxDisplay& operator=(const ScopedBoxDisplay&) = delete;

  private:
    plat::win::DisplayBackend backend_{};
    const plat::win::DisplayBackend* kept_;
};

// CreateMesh opens a texture element with a flat quad, not a mesh element, and Billboard opens the
// same kind with a quad that faces the viewer. An unknown kind opens nothing, and the script still
// gives its model.
TEST_F(EffectScriptBuilderTest, EachKindNameOpensItsElementInAnyCase) {
    const struct {
        const char* begin;
        int32_t kind;
        // -1 marks the kinds that have no quad type to compare.
        int32_t quadType;
    } cases[] = {
        {"Mesh", EFFECT_KIND_MESH, -1},
        {"CreateMesh", EFFECT_KIND_TEXTURE, EFFECT_QUAD_TYPE_FLAT},
        {"billboard", EFFECT_KIND_TEXTURE, EFFECT_QUAD_TYPE_FACING},
        {"BILLBOARD", EFFECT_KIND_TEXTURE, EFFECT_QUAD_TYPE_FACING},
        {"BillboardAxial", EFFECT_KIND_AXIAL, -1},
        {"particlesystem", EFFECT_KIND_PARTICLE, -1},
    };
    for (const auto& c : cases) {
        auto model = Build(std::string("Begin('Parent')\nBegin('") + c.begin + "', 7)\nEnd()\nEnd()\n");
        ASSERT_TRUE(model) << c.begin;
        ASSERT_EQ(model->elements.size(), 1u) << c.begin << ": a second argument opens nothing more";
        EXPECT_EQ(model->elements[0]->Kind(), c.kind) << c.begin;
        if (c.quadType >= 0) {
            const auto& t = Element<HoEffectTextureController>(*model, 0);
            EXPECT_EQ(t.model.quadType, c.quadType) << c.begin;
            EXPECT_EQ(t.model.visible, 1) << c.begin;
        }
    }
    auto unknown = Build("Begin('Parent')\nBegin('Sprite')\nEnd()\nEnd()\n");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->elements.empty());
}

// An event counts when it has exactly its number of arguments, five for a colour and four for a
// size, and when the open element accepts it. A particle system takes the fading size but not the
// plain one, and a mesh takes colours but no sizes. In each other case the call adds no event and
// the script does not fail.
TEST_F(EffectScriptBuilderTest, ArgumentCountsDecideWhetherACallActs) {
    const struct {
        const char* kind;
        const char* call;
        size_t events;
    } cases[] = {
        {"ParticleSystem", "EventColor(0.5, 255, 0, 0, 255)", 1},
        {"ParticleSystem", "EventColor(0.5, 255, 0, 0)", 0},
        {"ParticleSystem", "EventColor(0.5, 255, 0, 0, 255, 1)", 0},
        {"Billboard", "EventFadeColor(1, 1, 2, 3, 4)", 1},
        {"Billboard", "EventSize(0, 1, 2, 3)", 1},
        {"Billboard", "EventSize(0, 1, 2)", 0},
        {"ParticleSystem", "EventSize(0, 1, 2, 3)", 0},
        {"ParticleSystem", "EventFadeSize(0, 1, 2, 3)", 1},
        {"Mesh", "EventFadeSize(0, 1, 2, 3)", 0},
        {"Mesh", "EventColor(0, 1, 2, 3, 4)", 1},
    };
    for (const auto& c : cases) {
        auto model =
            Build(std::string("Begin('Parent')\nBegin('") + c.kind + "')\n" + c.call + "\nEnd()\nEnd()\n");
        ASSERT_TRUE(model) << c.call;
        EXPECT_EQ(model->elements.at(0)->events.size(), c.events) << c.kind << " " << c.call;
    }
}

// The same setter can mean different things by element. InitSize with four values gives a particle
// system low and high for width and then for height, while two values give a billboard its width
// and height. Calls on a kind that has no such value, like InitSize on the last mesh, leave it as
// it was.
TEST_F(EffectScriptBuilderTest, SettersFillTheElementsOfTheirKindsOnly) {
    auto model = Build(R"(
        Begin("Parent") InitPos(7, 8, 9)
        Begin("Billboard") InitColor(1, 2, 3, 4) InitSize(5, 6) InitLoop(3.9) InitEndTime(0.75)
            InitStartDelayTime(0.25) InitTextureName("Flash.bmp") InitPos(1, 2, 3) InitBlendType("shadow") End()
        Begin("Mesh") InitTextureName("x.bmp") InitMeshName("Ring.ase") InitMaxFrame(10.5) InitBlendType("Alpha") End()
        Begin("ParticleSystem") InitSize(1, 2, 3, 4) InitEndTime(0.5, 1.5) InitColor(9, 8, 7, 6)
            InitVelocity(-1, 1, -2, 2, -3, 3) InitParticleNum(12) InitEmitRate(70) InitLoop(2)
            InitParticleType("billboardaxial") InitVelocityType("CurPos") InitTextureName("Spark.tga")
            InitBlendType("Nothing") End()
        Begin("BillboardAxial") InitAxialPos(1, 2, 3, 4, 5, 6) InitSize(7, 8) End()
        Begin("ParticleSystem") InitSize(2, 3) InitEndTime(0.4) End()
        Begin("Mesh") InitMeshName("Body.ase", "Body.bip") InitColor(1, 2, 3, 4) InitSize(5, 6) End()
        End()
    )");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->elements.size(), 6u);
    // The same call inside an element sets that element's offset instead, which the billboard's
    // check below shows.
    EXPECT_EQ(model->position[0], 7.0f) << "InitPos right after \"Parent\" places the model";
    EXPECT_EQ(model->position[2], 9.0f);
    const auto& b = Element<HoEffectTextureController>(*model, 0);
    EXPECT_EQ(b.model.colour[2], 3.0f);
    EXPECT_EQ(b.model.size[0], 5.0f);
    EXPECT_EQ(b.model.size[1], 6.0f);
    EXPECT_EQ(b.loopCount, 3) << "an integer argument is truncated";
    EXPECT_EQ(b.model.cycleLength, 0.75f);
    EXPECT_EQ(b.model.startDelay, 0.25f);
    EXPECT_EQ(b.offset[2], 3.0f);
    EXPECT_EQ(b.model.blendType, 3);
    ASSERT_EQ(b.model.animation.files.size(), 1u);
    EXPECT_EQ(b.model.animation.files[0], "Effect\\NewEffect\\Flash.bmp");
    const auto& m = Element<HoEffectMeshController>(*model, 1);
    EXPECT_EQ(m.model.meshFile, "Effect\\NewEffect\\Ring.ase");
    // With one argument InitMeshName leaves the skeleton name empty; the second argument is what
    // fills it.
    EXPECT_EQ(m.model.skeletonFile, "");
    // A frame is 160 ticks, so 10.5 frames give 1680. The fraction counts here, unlike in
    // InitLoop.
    EXPECT_EQ(m.model.frameLength, 1680);
    EXPECT_EQ(m.model.blendType, 1);
    const auto& p = Element<HoEffectParticleController>(*model, 2);
    EXPECT_EQ(p.sizeLow[0], 1.0f);
    EXPECT_EQ(p.sizeHigh[0], 2.0f);
    EXPECT_EQ(p.sizeLow[1], 3.0f);
    EXPECT_EQ(p.sizeHigh[1], 4.0f);
    EXPECT_EQ(p.lifeLow, 0.5f);
    EXPECT_EQ(p.lifeHigh, 1.5f);
    // A particle system holds a range for each colour part, and InitColor gives both ends the same
    // value.
    EXPECT_EQ(p.colourLow[0], 9.0f);
    EXPECT_EQ(p.colourHigh[3], 6.0f);
    // The six velocity values are pairs, low then high, for X, Y and Z in turn.
    EXPECT_EQ(p.velocityLow[1], -2.0f);
    EXPECT_EQ(p.velocityHigh[2], 3.0f);
    EXPECT_EQ(p.particleCount, 12.0f);
    EXPECT_EQ(p.emitRate, 70.0f);
    EXPECT_EQ(p.emitLoops, 2);
    EXPECT_EQ(p.particleType, EFFECT_PARTICLE_AXIAL);
    EXPECT_EQ(p.velocityType, EFFECT_VELOCITY_FROM_POSITION);
    EXPECT_EQ(p.texture, "Effect\\NewEffect\\Spark.tga");
    EXPECT_EQ(p.blendType, 4) << "an unknown blend name changes nothing";
    const auto& a = Element<HoEffectBillboardAxialController>(*model, 3);
    // The first three values are the start of the axis and the last three its end.
    EXPECT_EQ(a.model.axisStart[0], 1.0f);
    EXPECT_EQ(a.model.axisEnd[2], 6.0f);
    EXPECT_EQ(a.model.size[0], 7.0f);
    const auto& p2 = Element<HoEffectParticleController>(*model, 4);
    const float low[3] = {2, 3, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p2.sizeLow[i], low[i]) << i << ": two sizes give (w, h, h) to both bounds";
        EXPECT_EQ(p2.sizeHigh[i], low[i]) << i;
    }
    EXPECT_EQ(p2.lifeLow, 0.4f);
    EXPECT_EQ(p2.lifeHigh, 0.4f);
    const auto& m2 = Element<HoEffectMeshController>(*model, 5);
    EXPECT_EQ(m2.model.meshFile, "Effect\\NewEffect\\Body.ase");
    EXPECT_EQ(m2.model.skeletonFile, "Effect\\NewEffect\\Body.bip");
    EXPECT_EQ(m2.model.visible, 1);
    EXPECT_EQ(m2.model.colour[3], 4.0f);
    // Compared with a freshly made mesh model, so the test does not depend on what the default
    // size is.
    EXPECT_EQ(m2.model.size[0], HoEffectMeshModel().size[0]) << "a mesh takes no InitSize";
}

// The number goes between the stem and the extension, counting from 1, and the name is split at
// its last dot, so a.b.png has the stem a.b. The extension is written in lower case, and the png
// name comes out as tga. A count of 0 gives no files, while a count of 100000 is not expanded: the
// name is kept as given with a frame count of 0.
TEST_F(EffectScriptBuilderTest, AnimatedTexturesAreNumberedFromTheStem) {
    const struct {
        const char* kind;
        const char* call;
        std::vector<std::string> files;
        int32_t frameCount;
    } cases[] = {
        {"Billboard",
         "InitAniTextureName('Flash.tga', 4, 0.1)",
         {"Flash1.tga", "Flash2.tga", "Flash3.tga", "Flash4.tga"},
         4},
        {"BillboardAxial",
         "InitAniTextureName('Fire.BMP', 3, 0.1)",
         {"Fire1.bmp", "Fire2.bmp", "Fire3.bmp"},
         3},
        {"Billboard", "InitAniTextureName('a.b.png', 1, 0.1)", {"a.b1.tga"}, 1},
        {"Billboard", "InitAniTextureName('Fire.bmp', 0, 0.1)", {}, 0},
        {"Billboard", "InitAniTextureName('Fire.bmp', 100000, 0.1)", {"Fire.bmp"}, 0},
    };
    for (const auto& c : cases) {
        auto model = Build(std::string("Begin('Parent') Begin('") + c.kind + "') " + c.call + " End() End()");
        ASSERT_TRUE(model) << c.call;
        // Billboard has nine letters, so index 9 is its closing zero, while in BillboardAxial it
        // is the A. That character is what picks the element type to look into.
        const EffectTextureAnimation& anim =
            c.kind[9] ? Element<HoEffectBillboardAxialController>(*model, 0).model.animation
                      : Element<HoEffectTextureController>(*model, 0).model.animation;
        std::vector<std::string> expected;
        for (const auto& f : c.files)
            expected.push_back("Effect\\NewEffect\\" + f);
        EXPECT_EQ(anim.files, expected) << c.call;
        EXPECT_EQ(anim.frameCount, c.frameCount) << c.call;
    }
    // A particle system has a single texture, so it takes the plain name and neither numbers nor
    // animates it.
    auto particles =
        Build("Begin('Parent') Begin('ParticleSystem') InitAniTextureName('P.bmp', 3, 1) End() End()");
    EXPECT_EQ(Element<HoEffectParticleController>(*particles, 0).texture, "Effect\\NewEffect\\P.bmp");
}

// Covers syntax and runtime errors, endless loops, runaway memory and library functions that are
// withheld. In the case with pcall the budget error is caught inside the loop, so the budget has
// to end the outer loop as well and not just the call that first ran out.
TEST_F(EffectScriptBuilderTest, FailingScriptsGiveNoModelAndLogOncePerName) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"Begin('Parent'", "Lua Syntax Error"},
        {"Begin('Parent') error('stop here')", "stop here"},
        {"\x1bLua\x54", "attempt to load a binary chunk"},
        {"Begin('Parent') while true do end", "instruction budget"},
        {"Begin('Parent') local function f() while true do end end while true do pcall(f) end",
         "instruction budget"},
        {"local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"load('return 1')()", "attempt to call a nil value"},
        {"loadfile('t.lua')()", "attempt to call a nil value"},
        {"dofile('t.lua')", "attempt to call a nil value"},
        // Finalizers run with the hooks off: the budget could not stop an endless one.
        {"setmetatable({}, {__gc = print})", "finalizers"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case needs a name of its own: errors are logged once per name, so a shared name
        // would leave the later cases without a line.
        const std::string name = "bad" + std::to_string(n++) + ".lua";
        const size_t before = ErrorLines().size();
        EXPECT_FALSE(Build(c.text, name)) << c.text;
        // The second attempt asks for the same script by its game path. It fails again, but adds
        // nothing to the log.
        EXPECT_FALSE(BuildEffectModel(("Effect\\NewEffect\\" + name).c_str())) << c.text;
        const auto lines = ErrorLines();
        ASSERT_EQ(lines.size(), before + 1) << c.text << ": one line for two attempts";
        EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(name), std::string::npos) << lines.back() << ": names its script";
    }
    // Metatables without finalizers are still the library's.
    EXPECT_TRUE(Build("local t = setmetatable({}, {__index = {n = 2}}) assert(getmetatable(t) and t.n == 2)"
                      " Begin('Parent') End()"));
    EXPECT_FALSE(BuildEffectModel("Effect\\NewEffect\\missing.lua"));
    // The interpreter goes on working after all of these.
    EXPECT_TRUE(Build("Begin('Parent') End()"));
}

// Boxes follow another rule than the log: a name that fails twice is logged once but shown twice.
// The cases can therefore share one script name and still expect a box for each attempt.
TEST_F(EffectScriptBuilderTest, EveryFailedBuildShowsItsOwnMessageBox) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Begin('Parent'", "box.lua:1:"},
        {"Begin('Parent') error('stop here')", "stop here"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, which empties the list, so the expected size equals the attempt
        // number.
        ScopedBoxDisplay display;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            EXPECT_FALSE(Build(c.text, "box.lua"));
            ASSERT_EQ(ShownBoxes.size(), size_t(attempt)) << c.shown << ": one box per attempt";
            const ShownBox& box = ShownBoxes.back();
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.caption, "File: Lua Syntax Error");
            EXPECT_NE(box.text.find(c.shown), std::string::npos) << box.text;
        }
    }
    // Created after the displays of the loop are gone, so what it saves and later restores is the
    // process's own display.
    ScopedBoxDisplay display;
    EXPECT_TRUE(Build("Begin('Parent') End()", "good.lua"));
    EXPECT_TRUE(ShownBoxes.empty());
    // A missing file fails as a broken one does: one box per attempt, naming the file.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(BuildEffectModel("Effect\\NewEffect\\absent.lua"));
        ASSERT_EQ(ShownBoxes.size(), size_t(attempt)) << "one box per attempt";
        EXPECT_EQ(ShownBoxes.back().owner, nullptr);
        EXPECT_EQ(ShownBoxes.back().caption, "File: Lua Syntax Error");
        EXPECT_NE(ShownBoxes.back().text.find("absent.lua"), std::string::npos) << ShownBoxes.back().text;
    }
}

// The first script sets shared to 3 after closing its parent. The second never sets it, yet loops
// that many times and opens three billboards.
TEST_F(EffectScriptBuilderTest, GlobalsLastFromOneScriptToTheNext) {
    ASSERT_TRUE(Build("Begin('Parent') End() shared = 3", "a.lua"));
    auto model = Build("Begin('Parent') for i = 1, shared do Begin('Billboard') End() end End()", "b.lua");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->elements.size(), 3u);
}

// Each run of the script drops two billboards that come before the parent and keeps the one inside
// it. Four are dropped over the two builds, and still one line is logged.
TEST_F(EffectScriptBuilderTest, ElementsWithoutAParentAreDroppedAndABuildWithoutOneIsNull) {
    const std::string script =
        "Begin('Billboard') End() Begin('Billboard') End() Begin('Parent') Begin('Billboard') End() End()";
    auto model = Build(script);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->elements.size(), 1u);
    EXPECT_TRUE(Build(script)) << "the effect starts again";
    int noted = 0;
    // Counted before none.lua is built, since that script has an element outside a parent too and
    // could add a line of its own.
    for (const auto& l : ErrorLines())
        noted += l.find("outside a \"Parent\"") != std::string::npos;
    EXPECT_EQ(noted, 1) << "once for the script, not at every start";
    EXPECT_FALSE(Build("Begin('Billboard') End()", "none.lua"));
    // An element left open when the script ends joins nothing, and the next build starts clean.
    auto open = Build("Begin('Parent') Begin('Billboard')", "open.lua");
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->elements.empty());
    // The builder outlives a single build, so a leftover kind or element here would receive the
    // next script's calls.
    EXPECT_EQ(GetEffectScriptBuilder()->CurrentKind(), EFFECT_KIND_NONE);
    EXPECT_EQ(GetEffectScriptBuilder()->CurrentElement(), nullptr);
}

// The answer does not depend on whether the call had an effect: EventColor with too few arguments
// and an unknown blend name still give back their last argument. The check runs inside the script,
// where a failed assert makes the build return null.
TEST_F(EffectScriptBuilderTest, EachFunctionAnswersItsLastArgument) {
    // A script reads what a call answers: the last argument it gave, or nothing without one.
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"Begin('Billboard', 7)", "7"},
        {"InitPos(1, 2, 3)", "3"},
        {"InitColor(9, 8, 7, 6)", "6"},
        {"InitSize(4, 5)", "5"},
        {"InitTextureName('a.bmp')", "'a.bmp'"},
        {"EventColor(1, 2, 3)", "3"},
        {"InitBlendType('NoSuchBlend')", "'NoSuchBlend'"},
        {"End()", "nil"},
    };
    for (const auto& c : cases) {
        // Two End calls close the case that opens a billboard. The other cases have one or two too
        // many, which does no harm.
        const std::string script = std::string("Begin('Parent') local got = ") + c.call +
                                   " assert(got == " + c.answer + ", tostring(got)) End() End()";
        EXPECT_TRUE(Build(script, "answer.lua")) << c.call;
    }
}

// The build's own update finds no elements, so the model is inactive before the first call to Main
// here.
TEST_F(EffectScriptBuilderTest, AnEmptyModelIsInactiveFromTheStart) {
    auto model = Build("Begin('Parent') End()");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->active, 0);
    EXPECT_FALSE(model->Main(1.0f / 70));
}

// The folder prefix has 17 characters, so 238 more make 255, which with the closing zero fill 256
// bytes. With 239 there is no room for the zero. The refusal leaves that billboard without a
// texture and is logged, but the script goes on and the model is built.
TEST_F(EffectScriptBuilderTest, NamesPastTheBufferAreRefused) {
    const std::string fits(238, 'a'), over(239, 'a');
    auto model = Build("Begin('Parent') Begin('Billboard') InitTextureName('" + fits +
                       "') End() Begin('Billboard') InitTextureName('" + over + "') End() End()");
    ASSERT_TRUE(model);
    EXPECT_EQ(Element<HoEffectTextureController>(*model, 0).model.animation.files.size(), 1u);
    EXPECT_TRUE(Element<HoEffectTextureController>(*model, 1).model.animation.files.empty());
    const auto lines = ErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("too long"), std::string::npos) << lines.back();
}

// The first spawn call of an element creates the volume, and later calls of other shapes keep that
// object and write their values into its fields by position. A value beyond the last field is
// dropped, and fields past the last value given keep what they had.
TEST_F(EffectScriptBuilderTest, SpawnVolumesTakeTheirShapeFromTheFirstCall) {
    auto model = Build(R"(Begin('Parent')
        Begin('ParticleSystem') InitSpawnBoundingDoughnut(20, 30, -1, 1) End()
        Begin('ParticleSystem') InitSpawnBoundingSphere(2, 3) InitSpawnBoundingBox(1, 2, 3, 4, 5, 6) End()
        Begin('ParticleSystem') InitSpawnBoundingBox(1, 2, 3, 4, 5, 6) InitSpawnBoundingDoughnut(7, 8, 9, 10)
            InitSpawnBoundingSphere(11, 12) End()
        Begin('ParticleSystem') InitSpawnBoundingSphere(2, 3) InitSpawnBoundingDoughnut(7, 8, 9, 10) End()
        End())");
    ASSERT_TRUE(model);
    // The cast gives null for any other shape, so the check after it is what proves which volume
    // was made.
    auto* d =
        dynamic_cast<HoEffectBoundingDoughnut*>(Element<HoEffectParticleController>(*model, 0).spawn.get());
    ASSERT_TRUE(d);
    // The call gives the radius range first and the jitter range second, while the fields hold the
    // jitter in 0 to 5 and the radius in 6 and 7.
    EXPECT_EQ(d->field[6], 20.0f);
    EXPECT_EQ(d->field[7], 30.0f);
    EXPECT_EQ(d->field[0], -1.0f);
    EXPECT_EQ(d->field[5], 1.0f);
    EXPECT_EQ(d->field[13], 8.0f) << "the angles keep their defaults";
    auto* s =
        dynamic_cast<HoEffectBoundingSphere*>(Element<HoEffectParticleController>(*model, 1).spawn.get());
    ASSERT_TRUE(s);
    // The sphere has eight fields and the box call gives six values, so the last two keep the
    // default of 4. The radius range of 2 to 3 set earlier is overwritten by 1 and 2.
    const float sphere[8] = {1, 2, 3, 4, 5, 6, 4, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s->field[i], sphere[i]) << i << ": the box's values by position, as many as fit";
    auto* b = dynamic_cast<HoEffectBoundingBox*>(Element<HoEffectParticleController>(*model, 2).spawn.get());
    ASSERT_TRUE(b);
    // The ring's jitter and radius ranges (eight fields) into a box that holds six.
    const float box[6] = {11, 12, 9, 10, 10, 10};
    // The ring first writes 9, 9, 9, 10, 10, 10 and its radius range finds no room. The sphere
    // call then replaces the first two values with 11 and 12.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b->range[i], box[i]) << i;
    auto* ringOnSphere =
        dynamic_cast<HoEffectBoundingSphere*>(Element<HoEffectParticleController>(*model, 3).spawn.get());
    ASSERT_TRUE(ringOnSphere);
    // Here the ring's eight values fit exactly, so its radius range of 7 to 8 lands in the
    // sphere's last two fields, which hold angles.
    const float ring[8] = {9, 9, 9, 10, 10, 10, 7, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ringOnSphere->field[i], ring[i]) << i << ": jitter low, jitter high, radius range";
}

} // namespace
} // namespace scripted_test
