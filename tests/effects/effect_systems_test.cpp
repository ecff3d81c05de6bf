// The effect systems' entry points: the load's order and what it discards, the step's and the
// frame's order, the effects switch and the texture quality, the animation store's limit over
// the listed files, the missing files logged once, and the sample game folder's effect data.
#include "billboard_fixture.h"

#include "base/settings.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_data_lists.h"
#include "effects/objects/effect_files.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "interface/interface_services.h"
#include "interface/party_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>

namespace effect_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>* TraceLog = nullptr;
void RecordStep(const char* step) {
    if (TraceLog) TraceLog->push_back(step);
}

// A physics object that writes "physics.main" into a log at each step.
class RecordingPhysics : public HoPhysicsObject {
  public:
    explicit RecordingPhysics(std::vector<std::string>* log) : log_(log) { live = 1; }
    ~RecordingPhysics() override { log_->push_back("physics.deleted"); }
    int Main() override {
        log_->push_back("physics.main");
        return 1;
    }

  private:
    std::vector<std::string>* log_;
};

class EffectSystemsTest : public BillboardFixture {
  protected:
    std::vector<std::string> log; // before the guards: the effects they delete write into it
    std::vector<std::string> trace;
    testing_support::ScopedValue<void (*)(const char*)> traceHook{EffectSystemsTrace, RecordStep};
    testing_support::ScopedValue<std::vector<std::string>*> traceLog{TraceLog, &trace};
    testing_support::ScopedValue<int32_t> effectsSwitch{SettingsWindow::Options[SET_EFFECTS].applied, 1};
    testing_support::ScopedValue<int32_t> quality{SettingsWindow::Options[SET_TEXTURE_QUALITY].applied, 0};
    testing_support::ScopedBytes<int32_t[2]> hitCount{HitCountImages};
    testing_support::ScopedBytes<sPARTY_PANEL> partyPanel{PartyPanel};
    testing_support::ScopedBytes<sPARTY_TAB_PAGE> partyTab{PartyTabPage};
    testing_support::OnExit clanInput{[on = IsClanChatInputOn()] { SetClanChatInputOn(on); }};
    particle_test::ScopedParticleScripts scripts;
    // The game's own room for the interface's images: a load of the whole sample's effect data
    // registers more than the billboards' small set holds.
    particle_test::ScopedImageMaterials gameImages{IMAGE_MATERIALS_MAX};
    testing_support::OnExit models{[] {
        // The models a load made go with the test.
        for (smMODEL*& m : EffectObjects.models) {
            delete m;
            m = nullptr;
        }
        delete EffectObjects.missileModel;
        EffectObjects.missileModel = nullptr;
    }};
    ScopedEffectState effects; // last: emptied first when the test ends

    std::vector<std::string> Traced(const std::function<void()>& run) {
        trace.clear();
        run();
        return trace;
    }
    // The lines of a log (the debug log unless named) naming a file.
    int LogLines(const std::string& file, const char* log = "debug.log") {
        if (!game.dir().exists(log)) return 0;
        std::istringstream in(game.dir().read(log));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(file) != std::string::npos;
        return n;
    }
    // Copies a folder of the sample game folder into the test's.
    void CopySample(const char* folder) {
        fs::create_directories(game.dir().file(folder));
        fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void WriteFlame() {
        game.dir().write("effect/etc/flame/flame1.bmp",
                         image_files::Bmp(4, 4, [](int, int) { return 0xFF8000u; }));
        game.dir().write("effect/etc/flame.ini",
                         "[IMAGE]\nName=Effect\\Etc\\Flame\\flame.bmp\nCount=1\n"
                         "[ANIMATION]\nDataFile=Flame.ini\nImageNum=0\nDelay=1\nBlendValue=255\n");
    }
};

TEST_F(EffectSystemsTest, AStepRunsEverySystemInItsOrderAndTheEffectMasterOnce) {
    EffectObjects.unsorted[0] = new RecordingEffect(&log, "effect");
    AddPhysicsObject(new RecordingPhysics(&log));
    const std::vector<std::string> order = {"types",  "master",    "objects", "physics",
                                            "screen", "particles", "sky",     "pets"};
    EXPECT_EQ(Traced([] { MainEffectSystems(); }), order);
    EXPECT_EQ(log, (std::vector<std::string>{"effect.main", "physics.main"}));
    const auto two = Traced([] {
        MainEffectSystems();
        MainEffectSystems();
    });
    EXPECT_EQ(std::count(two.begin(), two.end(), "master"), 2);
}

TEST_F(EffectSystemsTest, WithTheEffectsSwitchOffObjectsRunUnseenWhileScriptsAndPetsStillDraw) {
    game.dir().write("effect/particle/white.bmp", image_files::Bmp(4, 4, [](int, int) { return 0xFFFFFFu; }));
    MainParticleScripts.store.AddScript(
        particle_test::OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nEmitRate = 70\n"
                                   "Lifetime = 50\nInitial Size = 2")
            .c_str(),
        "glow");
    ASSERT_GE(StartParticleScript("glow", 0, 0, 50 * kMap, 0.0f), 0);
    auto* effect = new RecordingEffect(&log, "effect");
    EffectObjects.sorted[0] = effect;
    MainEffectSystems();
    MainEffectSystems();
    const struct {
        int on;
        std::vector<std::string> order;
        bool drawn;
    } cases[] = {{1, {"types", "objects", "particles", "pets"}, true},
                 {0, {"types", "particles", "pets"}, false}};
    for (const auto& c : cases) {
        SettingsWindow::Options[SET_EFFECTS].applied = c.on;
        log.clear();
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(Traced([] { DrawEffectSystems(0, 0, 0, 0, 0, 0); }), c.order);
        EXPECT_EQ(Calls(log, ".draw").size(), c.drawn ? 1u : 0u) << "switch " << c.on;
        EXPECT_EQ(Triangles(plat::D3D9Records(device.dev)), 2) << "the script's particle either way";
    }
    log.clear();
    MainEffectSystems();
    EXPECT_EQ(Calls(log, ".main"), std::vector<std::string>{"effect"}) << "stepped with the switch off";
}

TEST_F(EffectSystemsTest, TheLoadRunsInItsOrderAndLeavesNothingThatRanBefore) {
    EffectObjects.sorted[3] = new RecordingEffect(&log, "sorted");
    EffectObjects.unsorted[9] = new RecordingEffect(&log, "unsorted");
    EffectObjectGroup& group = EffectObjects.groups[FindFreeGroup()];
    group.Add(new RecordingEffect(&log, "member"), 20);
    group.Start();
    EffectObjects.groups[7].Add(new RecordingEffect(&log, "waiting"), 0);
    AddPhysicsObject(new RecordingPhysics(&log));
    game.dir().write("effect/particle/white.bmp", image_files::Bmp(4, 4, [](int, int) { return 0xFFFFFFu; }));
    MainParticleScripts.store.AddScript(
        particle_test::OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nLifetime = 50")
            .c_str(),
        "s");
    const int emitter = StartParticleScript("s", 0, 0, 0, 0.0f);
    ASSERT_GE(emitter, 0);
    MainParticleScripts.Update();

    const std::vector<std::string> order = {"images",  "animations", "screen",    "objects",
                                            "physics", "interface",  "particles", "sky"};
    EXPECT_EQ(Traced([] { EXPECT_EQ(LoadEffectData(), 1); }), order);
    EXPECT_EQ(Calls(log, ".deleted"),
              (std::vector<std::string>{"sorted", "unsorted", "member", "waiting", "physics"}));
    EXPECT_EQ(CountPhysicsObjects(), 0);
    EXPECT_FALSE(IsParticleScriptAlive(emitter));
    for (EffectObjectGroup& g : EffectObjects.groups)
        EXPECT_FALSE(g.active);
}

TEST_F(EffectSystemsTest, TheScreenEffectsDataLoadOnlyAtTheTwoHigherTextureQualities) {
    WriteFlame();
    for (int q : {0, 1, 2, 3}) {
        ScreenEffect.ResetPrimitive();
        SettingsWindow::Options[SET_TEXTURE_QUALITY].applied = q;
        const auto steps = Traced([] { LoadEffectData(); });
        const bool loaded = q <= 1;
        EXPECT_EQ(ScreenEffect.store.animationCount, loaded ? 1 : 0) << "quality " << q;
        EXPECT_EQ(ScreenEffect.store.FindImageSet("Flame.ini"), loaded ? 0 : -1) << "quality " << q;
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "screen"), loaded ? 1 : 0) << "quality " << q;
        plat::D3D9SetRecording(device.dev, true);
        ScreenEffect.Start(0, 350);
        DrawScreenEffect();
        EXPECT_EQ(plat::D3D9Records(device.dev).size(), loaded ? 1u : 0u) << "quality " << q;
    }
}

TEST_F(EffectSystemsTest, TheAnimationStoreTakesTheFirstHundredListedFilesThatLoad) {
    for (const char* file : EffectAnimationFiles) {
        std::string path = file;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        game.dir().write(path, "[ANIMATION]\nImageNum=0\nDelay=1\nBlendValue=1\n");
    }
    LoadEffectData();
    EXPECT_EQ(EffectImages.animationCount, EFFECT_ANIMATION_MAX);
    EXPECT_GE(EffectImages.FindAnimation("Meteo2.ini"), 0);
    for (const char* refused : {"RBlackHole.ini", "ParticleMeteo1_red.ini", "ParticleWitchLord1.ini",
                                "ParticleWitchLord2.ini", "Meteo4.ini"})
        EXPECT_EQ(EffectImages.FindAnimation(refused), -1) << refused;

    // A file that does not load takes no row: the ones after it move up.
    game.dir().write("Effect/AnimationData/Gas1.ini", "[ANIMATION]\nImageNum=0\n");
    LoadEffectData();
    EXPECT_EQ(EffectImages.FindAnimation("Gas1.ini"), -1);
    EXPECT_EQ(EffectImages.FindAnimation("RBlackHole.ini"), EFFECT_ANIMATION_MAX - 1);
    EXPECT_EQ(EffectImages.FindAnimation("ParticleMeteo1_red.ini"), -1);
}

TEST_F(EffectSystemsTest, AListedFileTheFolderLacksIsLoggedOnceForTheProcess) {
    ForgetReportedEffectFiles();
    const std::string unique =
        "Effect\\Nowhere\\" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ini";
    EXPECT_FALSE(NoteEffectFile(unique.c_str()));
    EXPECT_FALSE(NoteEffectFile(unique.c_str()));
    EXPECT_EQ(LogLines(unique), 1);
    EXPECT_TRUE(EffectFileReported(unique));
    // The error log has one line for all of them, naming the first.
    EXPECT_EQ(LogLines("Effect files are missing", "error.log"), 1);
    EXPECT_EQ(LogLines(unique, "error.log"), 1);

    testing::internal::CaptureStdout();
    LoadEffectData();
    const std::string echoed = testing::internal::GetCapturedStdout();
    // On the console the load's missing files are one line, their count; the file names each.
    EXPECT_EQ(echoed.find("Effect file missing"), std::string::npos) << echoed;
    const size_t counted = echoed.find("effect files missing from the game folder");
    EXPECT_NE(counted, std::string::npos) << echoed;
    EXPECT_EQ(echoed.find("effect files missing from the game folder", counted + 1), std::string::npos);
    // ("CriticalHit22.ini" of the animation list ends in the same name.)
    const int first = LogLines("ImageData\\Hit22.ini");
    EXPECT_LE(first, 1);
    EXPECT_TRUE(EffectFileReported("effect\\imagedata\\HIT22.ini"));
    LoadEffectData();
    EXPECT_EQ(LogLines("ImageData\\Hit22.ini"), first) << "not again at the next load";
    EXPECT_EQ(LogLines("Effect files are missing", "error.log"), 1) << "one line for all";
}

TEST_F(EffectSystemsTest, TheSampleGameFolderGivesTheEffectsTheirData) {
    CopySample("effect");
    LoadEffectData();
    for (const char* name : {"NormalHit1.ini", "CriticalHit1.ini", "Light1.ini", "dust1.ini", "Blood1.ini",
                             "ReturnParticle1.ini", "Return1.ini", "LevelUp.ini", "LevelUp1Left.ini",
                             "LevelUp1Right.ini", "LevelUpParticle1.ini", "LevelUpLight1.ini",
                             "CriticalHit21.ini", "CriticalHit22.ini", "Bandi1.ini"}) {
        const int a = EffectImages.FindAnimation(name);
        ASSERT_GE(a, 0) << name;
        EXPECT_GE(EffectImages.AnimationImage(a), 0) << name << " shows a loaded image set";
        HoPrimitiveBillboard b;
        EXPECT_EQ(b.StartSized(0, 0, 100 * kMap, 10, 10, name, EFFECT_PLAY_ONCE), 1) << name;
    }
    for (int i = 0; i < EFFECT_PARTICLE_TEXTURES; ++i) {
        const int texture = EffectObjects.particleTextures[i];
        ASSERT_GE(texture, 0) << "particle texture " << i;
        // The two dark ones darken what lies behind; the rest light it.
        EXPECT_EQ(ImageMaterials->materials[texture].blendType, i < 7 ? 4 : 3) << "particle texture " << i;
    }
    ASSERT_NE(EffectObjects.models[0], nullptr) << "the game-start model";
    EXPECT_EQ(EffectObjects.endFrames[0], 150);
    EXPECT_EQ(EffectObjects.models[0]->materials->materials[0].blendType, 4);
    ASSERT_NE(EffectObjects.models[1], nullptr) << "a class skill's model, the ground pike";
    EXPECT_EQ(EffectObjects.endFrames[1], 30);
    ASSERT_NE(EffectObjects.models[11], nullptr) << "a monster's model";
    EXPECT_EQ(EffectObjects.endFrames[11], 30);
    EXPECT_EQ(ScreenEffect.store.animationCount, 1);
    // The companion birds: each skeleton with the root bone the bird poses, each drawn model with
    // its last frame.
    const struct { int skeleton, drawn, endFrame; } birds[] = {{4, 5, 120}, {14, 15, 210}, {25, 26, 120}};
    for (const auto& b : birds) {
        ASSERT_NE(EffectObjects.models[b.skeleton], nullptr) << b.skeleton;
        EXPECT_NE(EffectObjects.models[b.skeleton]->FindMesh("Bip01"), nullptr) << b.skeleton;
        ASSERT_NE(EffectObjects.models[b.drawn], nullptr) << b.drawn;
        EXPECT_EQ(EffectObjects.endFrames[b.drawn], b.endFrame) << b.drawn;
    }
}

} // namespace
} // namespace effect_test
