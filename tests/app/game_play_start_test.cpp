// The game start on the sample field: the start field in the stage pair, the player at its start
// point with its defaults, the frame drawn under the sky; and the close.
#include "app/game_camera.h"
#include "engine/camera_state.h"
#include "app/graphics_start.h"
#include "app/shell_services.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_windows.h"
#include "effects/master/effect_particles.h"
#include "effects/master/live_effects.h"
#include "engine/ase_stage.h"
#include "engine/device_fixture.h"
#include "engine/engine_config.h"
#include "engine/model.h"
#include "engine/projection.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "engine/texture_list.h"
#include "gamedata/item_info.h"
#include "interface/interface_states.h"
#include "protocol/progress_messages.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/guards.h"
#include "support/hand_over_guard.h"
#include "units/drop_item.h"
#include "units/unit_services.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/play_models.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The camera the start field is drawn from: as a fresh process has it, whatever frames earlier
// tests drew, and put back afterwards.
struct CameraAtProcessStart {
    testing_support::ScopedValue<int> yaw{CameraYaw}, pitch{CameraPitch}, pitchDrawn{CameraPitchDrawn},
        distance{CameraDistance}, distanceDrawn{CameraDistanceDrawn}, pitchGoal{CameraPitchGoal},
        zoomGoal{CameraZoomGoal}, momentum{CameraYawMomentum}, follow{CameraAutoFollow},
        outside{CameraOutsideCount}, edge{CameraEdgeCount}, shakeOn{CameraShakeEnabled},
        modeSeen{CameraModeSeen};
    testing_support::ScopedBytes<sCAMERA_POS> pos{CameraPos};
    testing_support::ScopedBytes<sCAMERA_SHAKE> shake{CameraShake};
    testing_support::ScopedValue<DWORD> modeChange{CameraModeChangeUntil};
    testing_support::ScopedBytes<smVEC3> point{EasedCameraPoint}, target{EasedCameraTarget};
    CameraAtProcessStart() {
        CameraYaw = 0;
        CameraPitch = CameraPitchDrawn = CameraPitchGoal = 48;
        CameraDistance = 100;
        CameraDistanceDrawn = 40;
        CameraZoomGoal = CameraYawMomentum = CameraAutoFollow = CameraOutsideCount = CameraEdgeCount = 0;
        CameraShakeEnabled = CameraModeSeen = 1;
        CameraPos = sCAMERA_POS{};
        CameraShake = sCAMERA_SHAKE{};
        CameraModeChangeUntil = 0;
        EasedCameraPoint = EasedCameraTarget = smVEC3{};
    }
};

class StartFieldTest : public device_test::DeviceFixture {
  protected:
    smUNIT player{};
    // Entering the game builds the field table: it is put back when the test ends.
    std::unique_ptr<sFIELD[]> savedFields{new sFIELD[FIELD_TABLE_SIZE]};
    int savedFieldCount = FieldCount;
    // The start writes the start point into the configuration and the play state's timers.
    smCONFIG savedConfig = smConfig;
    DWORD savedAutoSave = dwAutoSaveTime;
    DWORD savedSaveSent = dwSaveSentTime;
    // The start sets the main bar's switches and clears the castle record.
    testing_support::ScopedValue<int32_t> savedCamera{InterfaceMainBar::cameraMode};
    testing_support::ScopedValue<int32_t> savedMinimap{InterfaceMainBar::minimapShown};
    testing_support::ScopedValue<int32_t> savedRun{InterfaceMainBar::runFlag};
    testing_support::ScopedBytes<CastleSiegeStatus> savedCastle{SiegeWindow::castle};
    testing_support::ScopedBytes<CastleSiegeStatus> savedPrevious{SiegeWindow::previous};
    CameraAtProcessStart camera;
    // The start reads the character selection handed over: none, unless a test hands one.
    testing_support::HandOverGuard handOver;

    void SetUp() override {
        DeviceFixture::SetUp();
        // The field's load makes the textures of every picture registered so far that its folder
        // holds: a list of its own, emptied again at the end, lets none of them outlive the device.
        CloseTextureList();
        InitTextureList();
        InitSinCosTables();
        // The field, its sky, and the model folders the field-table set-up checks.
        for (const char* folder : {"field/zorodive", "field/forest", "effect/sky", "image/dovarada"}) {
            std::filesystem::create_directories(gameDir.dir().file(folder));
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        std::memcpy(static_cast<void*>(savedFields.get()), FieldTable, sizeof(FieldTable));
        player = smUNIT{};
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo; // an earlier game's pooled player may be gone
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
    }
    void TearDown() override {
        CloseStagePair();
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        MainPipeline.SetMaterials(nullptr);
        PlayerUnit = nullptr;
        PlayerInfo = nullptr;
        std::memcpy(static_cast<void*>(FieldTable), savedFields.get(), sizeof(FieldTable));
        FieldCount = savedFieldCount;
        smConfig = savedConfig;
        dwAutoSaveTime = savedAutoSave;
        dwSaveSentTime = savedSaveSent;
        CloseTextureList();
        InitTextureList();
        DeviceFixture::TearDown();
    }
    // The lower half's pixels that differ from the given frame.
    int LowerHalfChanges(const std::vector<uint32_t>& before) {
        int w, h, pitch, n = 0;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        for (int y = h / 2; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += p[y * pitch + x] != before[size_t(y) * w + x];
        return n;
    }
    std::vector<uint32_t> Frame() {
        GameCamera camera{};
        ComputeFrameCamera(&camera);
        smPlayD3D(camera.x, camera.y, camera.z, camera.angleX & 4095, camera.angleY & 4095,
                  camera.angleZ & 4095);
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = p[y * pitch + x];
        return pixels;
    }
};

TEST_F(StartFieldTest, TheStartFieldStandsThePlayerOnTheSampleGroundAndDrawsUnderItsSky) {
    ASSERT_TRUE(StartDevice(320, 240));
    // What the opening mode's entry prepares for every later 3D draw.
    SetProjection(0.7139983f, 320, 240, 20.0f, 4000.0f);
    MainPipeline.AllocateBuffers(0);
    ScreenCentreX = 160;
    ScreenCentreY = 120;
    ASSERT_EQ(InitSky(), 1);
    // The field's binary stage, as the build's converter leaves it beside the text (the field
    // table's set-up checks that the folder holds binary models).
    delete LoadAseStage("field\\zorodive\\village-2.ase", nullptr);
    ASSERT_TRUE(gameDir.dir().exists("field/zorodive/village-2.smd"));
    ASSERT_EQ(InitStartField(), 1);
    // The home town in the first slot with its placed models, the forest it links to in the
    // second; the start point is the town's nearest the origin.
    ASSERT_NE(PlayStagePair.stage[0], nullptr);
    EXPECT_EQ(PlayStagePair.field[0], &FieldTable[3]);
    EXPECT_EQ(PlayStagePair.stage[0]->props->count, FieldTable[3].ObjectCount);
    ASSERT_NE(PlayStagePair.stage[1], nullptr);
    EXPECT_EQ(PlayStagePair.field[1], &FieldTable[2]);
    EXPECT_STREQ(PlayStagePair.fileName[0], "field\\zorodive\\village-2.ase");
    EXPECT_STREQ(PlayStagePair.fileName[1], "field\\forest\\fore-1.ase");
    EXPECT_EQ(smConfig.startX, -1047 * 256);
    EXPECT_EQ(smConfig.startZ, -16973 * 256);
    EXPECT_EQ(MainPipeline.colourOffsetR | MainPipeline.colourOffsetG | MainPipeline.colourOffsetB |
                  MainPipeline.colourOffsetA,
              0);

    SiegeWindow::castle.state = 1;
    // A recovery still waiting when the last game ended is not given in this one.
    const sRECOVERY stale = MakeRecovery(MSG_RECOVERY_2, 0, 100, 0, 0);
    SetPendingRecovery(&stale);
    ASSERT_EQ(InitGamePlay(), 1);
    EXPECT_EQ(SiegeWindow::castle.state, 0) << "no castle state carries into a new game";
    EXPECT_EQ(InterfaceMainBar::cameraMode, 2);
    EXPECT_EQ(InterfaceMainBar::runFlag, 1);
    ASSERT_NE(EventCounterRecord, nullptr);
    // The shadows of the four size classes and the two footprints are built for the drawing.
    for (int i = 0; i < SHADOW_CLASSES; ++i) {
        ASSERT_NE(PlayModels.shadow[i], nullptr) << i;
        EXPECT_EQ(PlayModels.shadow[i]->meshes[0]->vertexCount, i < 2 ? 4 : 9) << i;
    }
    EXPECT_EQ(PlayModels.shadow[1]->meshes[0]->vertices[3].x, 4352);
    EXPECT_EQ(PlayModels.shadow[1]->meshes[0]->vertices[3].y, 3584);
    ASSERT_NE(PlayModels.footprint[1], nullptr);
    EXPECT_EQ(player.stageSlot, 0);
    EXPECT_EQ(player.pX, -1047 * 256);
    EXPECT_EQ(player.pZ, -16973 * 256);
    EXPECT_EQ(player.pY, -512) << "the town square is flat at height 0; a unit stands 2 units into it";
    // Defaults until the character record comes: never the computer's name.
    EXPECT_STREQ(player.smCharInfo.szName, "Player");
    EXPECT_EQ(player.smCharInfo.kind, UNIT_KIND_PLAYER);
    EXPECT_EQ(player.smCharInfo.life, 1000);
    const smUNITINFO& info = player.smCharInfo;
    const struct {
        const char* what;
        int value, expected;
    } defaults[] = {
        {"level", info.level, 1},
        {"attack low", info.attackMin, 5},
        {"attack high", info.attackMax, 10},
        {"shadow class (the value at 172)", info.appearanceMode, 1},
        {"the value at 212", info.attackRating, 100},
        {"the value at 320", info.nextLevelExp, 1000},
        {"life of", info.lifeMax, 1000},
        {"run flag", player.runFlag, 1},
        {"forced attack", bForceAttack, 0},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(d.value, d.expected) << d.what;
    player.smCharInfo.life = 500;
    const sRECOVERY fresh = MakeRecovery(MSG_RECOVERY_2, 0, 5, 0, 0);
    SetPendingRecovery(&fresh);
    ApplyPendingRecovery();
    EXPECT_EQ(player.smCharInfo.life, 505) << "only the recovery of this game is given";
    player.smCharInfo.life = 1000;
    EXPECT_EQ(dwAutoSaveTime, GameClock + 600000);
    EXPECT_EQ(dwSaveSentTime, 0u);
    ResetSky();
    StartCameraEasingAtPlayer(); // as the game start does: the camera comes from the player

    const std::vector<uint32_t> withGround = Frame();
    smSTAGE* stage = PlayStagePair.stage[0];
    PlayStagePair.stage[0] = nullptr; // the same frame without the ground
    Frame();
    PlayStagePair.stage[0] = stage;
    EXPECT_GT(LowerHalfChanges(withGround), 320 * 120 / 2) << "the ground covers most of the lower half";

    // A drop lying on the ground holds a model of the caches the close frees.
    testing_support::ScopedBytes<decltype(DropItems)> drops{DropItems};
    DropItems[0].inUse = DropItems[0].ready = 1;
    DropItems[0].itemCode = ITEM_CODE_GOLD;
    DropItems[0].model = PlayModels.shadow[0];

    // A running effect holds a material index of the set the shell frees after the close.
    const int slot = FindFreeEffectSlot();
    ASSERT_GE(slot, 0);
    ASSERT_NE(StoreLiveEffect(slot, new cASSAEFFECT()), nullptr);
    LiveEffectTable[slot]->Face.material = 1;
    testing_support::ScopedBytes<decltype(EffectParticle)> particles{EffectParticle};
    EffectParticle[0].InUse = 1;

    // The close order empties the pair and frees what the start loaded.
    EXPECT_EQ(CloseGamePlay(), 1);
    EXPECT_EQ(LiveEffectTable[slot], nullptr) << "no effect outlives the play";
    EXPECT_EQ(EffectParticle[0].InUse, 0);
    EXPECT_EQ(DropItems[0].inUse, 0) << "no ground item outlives the play";
    EXPECT_EQ(DropItems[0].model, nullptr);
    EXPECT_EQ(DropItems[0].itemCode, 0u);
    EXPECT_EQ(EventCounterRecord, nullptr) << "the next game start makes a new one";
    EXPECT_EQ(PlayModels.shadow[0], nullptr);
    EXPECT_EQ(CloseSky(), 1);
    EXPECT_EQ(CloseStagePair(), 1);
    EXPECT_EQ(PlayStagePair.stage[0], nullptr);
    EXPECT_EQ(PlayStagePair.stage[1], nullptr);
    EXPECT_STREQ(PlayStagePair.fileName[0], "");
    EXPECT_EQ(player.stageSlot, -1);

    // A field loaded beside a partner that is in no slot any more takes the first slot: the
    // stage is kept where the drawing and the close find it.
    smSTAGE* forest = LoadFieldStage(&FieldTable[2], &FieldTable[3]);
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(PlayStagePair.stage[0], forest);
    EXPECT_EQ(PlayStagePair.field[0], &FieldTable[2]);
    EXPECT_STREQ(PlayStagePair.fileName[0], "field\\forest\\fore-1.ase");
    EXPECT_EQ(LoadFieldStage(&FieldTable[2], nullptr), forest) << "a loaded field is not loaded again";
    EXPECT_EQ(CloseStagePair(), 1);
    EXPECT_EQ(PlayStagePair.stage[0], nullptr);
}

TEST_F(StartFieldTest, ASavedFieldThisClientDoesNotKnowStartsInTheHomeTown) {
    ASSERT_TRUE(StartDevice(320, 240));
    delete LoadAseStage("field\\zorodive\\village-2.ase", nullptr);
    // Character selection hands over the chosen character with a field number no table holds.
    HandOverStartField = 300;
    HandOverStartX = 5 * 256;
    HandOverStartZ = 7 * 256;
    EXPECT_EQ(InitStartField(), 1);
    EXPECT_EQ(PlayStagePair.field[0], &FieldTable[3]);
    EXPECT_EQ(smConfig.startX, -1047 * 256);
}

// A character made just now is in no list the server sent: the game start takes it from the
// hand-over, and the server's answer to the start needs its class.
TEST_F(StartFieldTest, TheHandedOverCharacterGivesThePlayerItsModelClassAndNewStats) {
    ASSERT_TRUE(StartDevice(320, 240));
    std::filesystem::create_directories(gameDir.dir().file("char/tmabcd"));
    std::filesystem::copy(std::string(GAME_DATA_DIR) + "/char/tmabcd", gameDir.dir().file("char/tmabcd"),
                          std::filesystem::copy_options::recursive);
    HandOverJob = 1;
    // The sample folder's models have no current cache, which asks the game to quit.
    testing_support::ScopedValue<int> quit{QuitRequested};
    std::snprintf(HandOverBodyFile, sizeof HandOverBodyFile, "char\\tmABCD\\b001.ini");
    HandOverHeadFile[0] = 0;
    const int made[6] = {1, 28, 6, 21, 17, 27};
    struct Case {
        const char* what;
        bool isNew;
    } cases[] = {{"a new character takes its table's stats", true},
                 {"a listed character waits for its record's", false}};
    for (const Case& c : cases) {
        player = smUNIT{};
        std::memcpy(HandOverNewValues, made, sizeof made);
        if (!c.isNew) std::memset(HandOverNewValues, 0, sizeof HandOverNewValues);
        ASSERT_EQ(InitGamePlay(), 1) << c.what;
        const smUNITINFO& info = player.smCharInfo;
        EXPECT_EQ(info.classCode, 1) << c.what;
        EXPECT_NE(player.bodyEntry, nullptr) << c.what << ": the body model is loaded";
        const int stats[5] = {info.strength, info.spirit, info.talent, info.agility, info.health};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(stats[i], c.isNew ? made[i + 1] : 0) << c.what << ", stat " << i;
        EXPECT_EQ(CloseGamePlay(), 1);
    }
}

} // namespace
