// The sample field entered through the stand-in start field (it takes the place of the character
// screen's choice: the test holds only while that stand-in does) and drawn by the game frame with
// its sky, from the game camera.
#include "app/frame_loop.h"
#include "app/game_camera.h"
#include "app/graphics_start.h"
#include "app/winmain.h"
#include "app/wnd_proc.h"
#include "engine/device_fixture.h"
#include "engine/ase_stage.h"
#include "engine/projection.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "units/unit_services.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

class StartFieldTest : public device_test::DeviceFixture {
  protected:
    smUNIT player{};
    // Entering the game builds the field table: it is put back when the test ends.
    std::unique_ptr<sFIELD[]> savedFields{new sFIELD[FIELD_TABLE_SIZE]};
    int savedFieldCount = FieldCount;

    void SetUp() override {
        DeviceFixture::SetUp();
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

TEST_F(StartFieldTest, StandInStartFieldStandsThePlayerOnTheSampleGroundAndDrawsUnderItsSky) {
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
    // second; the player at the town's start point nearest the origin.
    ASSERT_NE(PlayStagePair.stage[0], nullptr);
    EXPECT_EQ(PlayStagePair.field[0], &FieldTable[3]);
    EXPECT_EQ(PlayStagePair.stage[0]->props->count, FieldTable[3].ObjectCount);
    ASSERT_NE(PlayStagePair.stage[1], nullptr);
    EXPECT_EQ(PlayStagePair.field[1], &FieldTable[2]);
    EXPECT_STREQ(PlayStagePair.fileName[1], "field\\forest\\fore-1.ase");
    EXPECT_EQ(player.stageSlot, 0);
    EXPECT_EQ(player.pX, -1047 * 256);
    EXPECT_EQ(player.pZ, -16973 * 256);
    EXPECT_EQ(player.pY, -512) << "the town square is flat at height 0; a unit stands 2 units into it";
    ResetSky();
    StartCameraEasingAtPlayer(); // as the game start does: the camera comes from the player

    const std::vector<uint32_t> withGround = Frame();
    smSTAGE* stage = PlayStagePair.stage[0];
    PlayStagePair.stage[0] = nullptr; // the same frame without the ground
    Frame();
    PlayStagePair.stage[0] = stage;
    EXPECT_GT(LowerHalfChanges(withGround), 320 * 120 / 2) << "the ground covers most of the lower half";
}

} // namespace
