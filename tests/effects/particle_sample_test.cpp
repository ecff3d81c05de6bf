// The sample particle scripts of the game folder: read by the effect-data load, each parses and
// has its texture, and started by name over the sample field they draw into the back buffer.
// With PARTICLE_SCREENSHOT set to a file name, the frame is also saved there as a PNG.
#include "../platform/d3d9_fixture.h"
#include "particle_fixture.h"

#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/ase_stage.h"
#include "engine/d3d_device.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "interface/interface_services.h"
#include "support/guards.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace particle_test {
namespace {

namespace fs = std::filesystem;

constexpr int kMap = 256;

const char* const kSampleScripts[] = {"Fire",
                                      "snow",
                                      "FireHit1",
                                      "MonsterHit1",
                                      "HulkHit1",
                                      "LizardCommanderHit",
                                      "FuryHit1",
                                      "FuryHit2",
                                      "HeadCutterHit1",
                                      "LightHit1",
                                      "Piercing1",
                                      "DefenseInfo",
                                      "BlockInfo",
                                      "EvadeInfo",
                                      "CriticalInfo",
                                      "TerrainFire",
                                      "FireBigHit1",
                                      "PressOfDeity1",
                                      "IronMonsterBombHit1",
                                      "FireCrackerAll",
                                      "FireCrackerHeart",
                                      "FireCrackerMoon",
                                      "FireCrackerStar",
                                      "FireCrackerNormal",
                                      "FireCrackerBombHeart",
                                      "FireCrackerBombMoon",
                                      "FireCrackerBombStar",
                                      "EnchantWeaponFire1",
                                      "EnchantWeaponFire2",
                                      "EnchantWeaponFire3",
                                      "EnchantWeaponIce",
                                      "EnchantWeaponLight",
                                      "EnchantWeaponJang",
                                      "Skill5_Mecanician_PowerEnhance1",
                                      "Skill5_Mecanician_PowerEnhance2",
                                      "Skill5_Meca_PowerEnhance_Start"};

// The sample's effect folders and field in a scratch game folder.
void CopySample(testing_support::TempDir& dir, const char* folder) {
    fs::create_directories(dir.file(folder));
    fs::copy(fs::path(GAME_DATA_DIR) / folder, dir.file(folder),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The particle script files of a folder of the sample.
int SampleScriptFiles(const char* folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(GAME_DATA_DIR) / folder))
        if (entry.path().extension() == ".part") ++n;
    return n;
}

class ParticleSampleTest : public ParticleFixture {
  protected:
    void SetUp() override {
        CopySample(game.dir(), "effect");
        CopySample(game.dir(), "game");
    }
    ScopedImageMaterials images{1000};
};

TEST_F(ParticleSampleTest, TheEffectDataLoadReadsEverySampleScriptAndTexture) {
    LoadParticleScripts();
    ParticleScriptStore& store = MainParticleScripts.store;
    // Every sample file is a listed script: the hand-written ones above and those of the class
    // skills' generator.
    const int files =
        SampleScriptFiles("effect/particle/script") + SampleScriptFiles("game/scripts/particles");
    EXPECT_GT(files, int(std::size(kSampleScripts)));
    EXPECT_EQ(store.scriptCount, files);
    EXPECT_EQ(store.textureCount, 11);
    for (const char* name : kSampleScripts)
        EXPECT_NE(store.FindScript(name), nullptr) << name;
    for (int i = 0; i < store.scriptCount; ++i) {
        const CompiledParticleScript& script = store.scripts[i];
        HoNewParticleEmitter e;
        EXPECT_TRUE(e.ParseScript(script)) << i;
        ASSERT_FALSE(e.sequences.empty()) << i;
        for (const auto& s : e.sequences)
            EXPECT_GE(s->texture, 0) << i << " " << s->name;
    }
    // (The listed scripts the sample lacks are named in the same log, once per process.)
    std::vector<std::string> messages;
    for (const std::string& line : TakeLog())
        if (line.find("Effect file missing") == std::string::npos) messages.push_back(line);
    EXPECT_TRUE(messages.empty()) << "the sample scripts parse without a message";

    // The widget layer's copies carry the same names: refused, the first loaded stays.
    for (const char* file :
         {"Effect\\scripts\\particles\\DefenseInfo.part", "Effect\\scripts\\particles\\BlockInfo.part",
          "Effect\\scripts\\particles\\EvadeInfo.part"}) {
        EXPECT_TRUE(store.LoadScriptFile(file));
    }
    EXPECT_EQ(store.scriptCount, files);
}

// The scripts a buff, a kept effect or a weapon state keeps on a character for its whole length
// emit for as long as they live: a single burst would show for a second of the buff.
TEST_F(ParticleSampleTest, ScriptsKeptOnACharacterKeepEmitting) {
    LoadParticleScripts();
    ParticleScriptStore& store = MainParticleScripts.store;
    for (const char* name :
         {"HolyValor", "DrasticSpirit", "Skill5_Knight_HolyBenedic", "Alas",
          "Skill3AtalantaTriumphOfValhalla", "Skill3PriestessVirtualLifeMember", "Skill5PikemanAmplified",
          "S5_Pr_BlessingKrishna", "EnchantWeaponFire1", "EnchantWeaponIce", "EnchantWeaponLight",
          "Skill5_Mecanician_PowerEnhance1", "Windy1", "Skill4FrostJavelin"}) {
        SCOPED_TRACE(name);
        const CompiledParticleScript* script = store.FindScript(name);
        ASSERT_NE(script, nullptr);
        HoNewParticleEmitter e;
        ASSERT_TRUE(e.ParseScript(*script));
        for (const auto& sequence : e.sequences)
            EXPECT_EQ(sequence->loops, -1) << sequence->name << ": a burst, not a lasting glow";
    }
}

TEST_F(ParticleSampleTest, TheWidgetLayersCopiesAreTheSameFiles) {
    for (const char* name : {"defenseinfo.part", "blockinfo.part", "evadeinfo.part"})
        EXPECT_EQ(game.dir().read(std::string("effect/scripts/particles/") + name),
                  game.dir().read(std::string("game/scripts/particles/") + name))
            << name;
}

// (The sample holds every script the load list names: the one asked for here is no script's.)
TEST_F(ParticleSampleTest, ScriptsTheSampleLacksStayMissingAndAreLoggedOnce) {
    LoadParticleScripts();
    TakeLog();
    EXPECT_GE(StartParticleScript("HulkHit2", 0, 0, 0, 0.0f), 0) << "a listed script the sample holds";
    TakeLog();
    EXPECT_EQ(StartParticleScript("HulkHit9", 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(StartParticleScript("HulkHit9", 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(TakeLog().size(), 1u);
    EXPECT_GE(StartParticleScript("Snow", 0, 0, 0, 0.0f), 0) << "the sky asks for it in capitals";
}

// --- Over the sample field ---

constexpr int kW = 480, kH = 360;

// The projection and screen globals a frame needs, put back afterwards.
class ScopedProjection {
  public:
    ScopedProjection(int w, int h)
        : cx_(ScreenCentreX), cy_(ScreenCentreY), sx_(ProjScaleX), sy_(ProjScaleY), ds_(ProjDepthScale),
          do_(ProjDepthOffset), hw_(ProjHalfWidth), hh_(ProjHalfHeight), guide_(GuideMapViewport) {
        ScreenCentreX = w / 2;
        ScreenCentreY = h / 2;
        SetProjection(0.7139983f, w, h, 20.0f, 4000.0f);
    }
    ~ScopedProjection() {
        ScreenCentreX = cx_;
        ScreenCentreY = cy_;
        ProjScaleX = sx_;
        ProjScaleY = sy_;
        ProjDepthScale = ds_;
        ProjDepthOffset = do_;
        ProjHalfWidth = hw_;
        ProjHalfHeight = hh_;
        GuideMapViewport = guide_;
    }

  private:
    int cx_, cy_;
    float sx_, sy_, ds_, do_;
    int32_t hw_, hh_;
    smGUIDE_VIEWPORT guide_;
};

class ParticleFieldTest : public ParticleFixture {
  protected:
    void SetUp() override {
        for (const char* folder : {"effect", "game", "field"})
            CopySample(game.dir(), folder);
        lpD3DDevice = device.dev;
        UseSmdFiles = 0;
        device.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
        smPIPELINE& p = MainPipeline;
        p.AllocateBuffers(0);
        p.viewRangeLevel = 0;
        p.UseAngleView();
        p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
        p.alphaTestRef = 60;
        p.staticLightingOn = 0;
        p.DropDynamicLights();
        p.DropStaticLights();
        GuideMapState = 0;
    }
    void TearDown() override {
        stage.reset();
        MainPipeline.SetMaterials(nullptr);
    }

    // The field from the south of the square, looking north and a little down.
    void DrawField() {
        device.Clear(0xFF6080B0);
        device.dev->BeginScene();
        stage->Draw(kCamX, kCamY, kCamZ, kPitch, 0, 0);
        device.dev->EndScene();
    }
    void DrawParticles() {
        device.dev->BeginScene();
        MainParticleScripts.Draw(kCamX, kCamY, kCamZ, kPitch, 0, 0);
        device.dev->EndScene();
    }
    void Seconds(float s) {
        for (int n = int(s * 70.0f + 0.5f); n > 0; --n)
            MainParticleScripts.Update();
    }

    // The town square lies where the field table puts the home town.
    static constexpr int kTownX = -1047 * kMap, kTownZ = -16973 * kMap;
    static constexpr int kCamX = kTownX, kCamY = 40 * kMap, kCamZ = kTownZ - 175 * kMap, kPitch = 100;
    static int StartInTown(const char* name, int x, int y, int z) {
        return StartParticleScript(name, kTownX + x, y, kTownZ + z, 0.0f);
    }
    testing_support::ScopedDeviceGlobals deviceGlobals; // put back after the device is gone
    testing_support::ScopedValue<int> keepSmd{UseSmdFiles};
    d3d9test::TestDevice device{kW, kH}; // made before the textures and released after them
    ScopedProjection projection{kW, kH};
    ScopedImageMaterials images{1000};
    std::unique_ptr<smSTAGE> stage;
};

TEST_F(ParticleFieldTest, SampleScriptsStartedByNameDrawOverTheField) {
    stage.reset(LoadAseStage("field\\zorodive\\village-2.ase", nullptr));
    ASSERT_TRUE(stage);
    stage->ready = 1;
    stage->materialSet->LoadTextures(0);
    LoadParticleScripts();

    DrawField();
    const std::vector<uint32_t> field = device.Pixels();

    // Two torches and the snow run for a while; the hits start shortly before the picture.
    ASSERT_GE(StartInTown("Fire", -30 * kMap, 8 * kMap, -80 * kMap), 0);
    ASSERT_GE(StartInTown("Fire", 30 * kMap, 8 * kMap, -80 * kMap), 0);
    ASSERT_GE(StartInTown("Snow", 0, 80 * kMap, -60 * kMap), 0);
    Seconds(2.5f);
    const int piercing = StartInTown("Piercing1", -8 * kMap, 18 * kMap, -100 * kMap);
    ASSERT_GE(piercing, 0);
    ASSERT_GE(StartInTown("DefenseInfo", 0, 30 * kMap, -90 * kMap), 0);
    Seconds(0.2f);
    ASSERT_GE(StartInTown("LightHit1", 22 * kMap, 14 * kMap, -100 * kMap), 0);
    ASSERT_GE(StartInTown("MonsterHit1", 0, kMap, -75 * kMap), 0);
    Seconds(0.1f);
    ASSERT_GE(StartInTown("FireHit1", 8 * kMap, 24 * kMap, -110 * kMap), 0);
    Seconds(0.1f);
    EXPECT_TRUE(IsParticleScriptAlive(piercing));

    DrawField();
    DrawParticles();
    const std::vector<uint32_t> frame = device.Pixels();
    if (const char* out = std::getenv("PARTICLE_SCREENSHOT")) {
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(D3DXSaveSurfaceToFileA(out, D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK);
        back->Release();
    }

    // The particles brighten the picture (the lamp blends add) and darken it only under the
    // scorch mark; the torches are warm, the snow is white.
    int brighter = 0, warm = 0, white = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const int r = int(frame[i] >> 16 & 255), g = int(frame[i] >> 8 & 255), b = int(frame[i] & 255);
        const int r0 = int(field[i] >> 16 & 255), g0 = int(field[i] >> 8 & 255), b0 = int(field[i] & 255);
        if (r + g + b > r0 + g0 + b0 + 30) ++brighter;
        if (r > r0 + 60 && r > b + 60) ++warm;
        if (r > 200 && g > 200 && b > 200 && r0 + g0 + b0 < 600) ++white;
    }
    EXPECT_GT(brighter, kW * kH / 50);
    EXPECT_GT(warm, 100);
    EXPECT_GT(white, 20);
}

} // namespace
} // namespace particle_test
