/*
 * Checks device start and close, the projection and fog values, texture stage reset, and what a
 * frame drawn by smPlayD3D does to the camera, the player's light, the run flag and the low-life
 * overlay. Everything under test talks through globals, so a test fills them, calls one function
 * and reads them back. The fixture points PlayerUnit and PlayerInfo at its own unit. InitD3D moves
 * PlayerUnit to a pooled unit, so tests that close the device point it back at the fixture's unit
 * afterwards. Tests that draw frames call StartDevice first, while the potion and light strength
 * tests call their function directly and need no device.
 */
#include "app/graphics_start.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/camera_state.h"
#include "engine/device_fixture.h"
#include "engine/dx/graphics_device.h"
#include "engine/dx/post_process.h"
#include "engine/engine_math.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage_fixture.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "support/guards.h"
#include "units/unit_services.h"
#include "widgets/game_core.h"
#include "widgets/widget_device_objects.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// The globals set here point into the fixture object itself, so TearDown clears them before the
// base class takes the device down and before the members are destroyed.
class GraphicsStartTest : public device_test::DeviceFixture {
  protected:
    testing_support::ScopedManualClock clock_;
    smUNIT player{};
    // The motion the player has by default. Tests about death swap in a local motion and must
    // point the player back at this one before that local goes out of scope.
    smMOTIONDEF standing{64};
    sFIELD field{};

    void SetUp() override {
        DeviceFixture::SetUp();
        player = smUNIT{};
        player.motion = &standing;
        // A slot of -1 means the player stands on no stage; StandOnField changes it to 0.
        player.stageSlot = -1;
        // Stamina itself stays 0 from the reset above, so a test that sets none has a fully tired
        // player whose quarter mark is 25.
        player.smCharInfo.staminaMax = 100;
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
        PlayStagePair = {};
        field = {};
        // Darkness 0 keeps the player's light out of frames that are not about it, because at 0
        // neither a light nor a new range is set.
        DarknessLevel = 0;
        PlayerLightRange = 0;
        MainPipeline.farView = 0;
        lpTargetChar = nullptr;
        lpTargetItem = nullptr;
        LeftButtonHeld = 0;
    }
    void TearDown() override {
        PlayerUnit = nullptr;
        PlayerInfo = nullptr;
        PlayStagePair = {};
        MainPipeline.farView = 0;
        DeviceFixture::TearDown();
    }
    // Puts the fixture's single field record in slot 0 of the stage pair and the player on that
    // slot. The record is reused, so a second call changes type and number but keeps other values,
    // such as the camera limits, from before.
    void StandOnField(int type, int number) {
        field.FieldType = type;
        field.FieldNumber = number;
        PlayStagePair.field[0] = &field;
        player.stageSlot = 0;
    }
};

TEST_F(GraphicsStartTest, StartSetsTheProjectionCentreAndFocalPerScreenShape) {
    // The centre is half the height less 59: 600 / 2 - 59 = 241. The focal length is a third of
    // the height, cut to an integer, times four: 1024 / 3 = 341 and 341 * 4 = 1364, where
    // multiplying first would give 1365. At 1280 x 720 it is 960, so it follows the height and not
    // the width.
    const struct {
        int w, h, centreY, focal;
    } cases[] = {
        {800, 600, 241, 800}, {1024, 768, 325, 1024}, {1280, 1024, 453, 1364}, {1280, 720, 301, 960}};
    for (const auto& c : cases) {
        WinSizeX = c.w;
        WinSizeY = c.h;
        // The difference of two unsigned tick counts stays right even if the counter wraps between
        // them.
        const DWORD before = GetTickCount();
        ASSERT_EQ(InitD3D(nullptr) != 0, true) << c.w;
        EXPECT_GE(GetTickCount() - before, 3000u) << "the splash stays three seconds";
        EXPECT_EQ(ScreenCentreX, c.w / 2);
        EXPECT_EQ(ScreenCentreY, c.centreY);
        EXPECT_EQ(ScreenFocal, c.focal) << c.w << "x" << c.h;
        ASSERT_NE(lpD3DDevice, nullptr);
        ASSERT_NE(lpGameCore, nullptr);
        EXPECT_EQ(lpGameCore->ready, 1);
        EXPECT_NE(lpPostProcess, nullptr);
        EXPECT_NE(PlayerUnit, nullptr);
        EXPECT_NE(PlayerUnit, &player) << "the player comes from the unit pool";
        CloseD3d();
        EXPECT_EQ(lpD3DDevice, nullptr);
        // The start left PlayerUnit on a pooled unit. Putting the fixture's unit back gives the
        // next pass a known pointer, so the check that the start replaced it means something
        // again.
        PlayerUnit = &player;
    }
    // The last case was 1280 x 720, so its line must be in the log. The searched text stops before
    // the colour depth, which may be whatever the start chose.
    EXPECT_NE(gameDir.dir().read("debug.log").find("InitD3D() - WinSizeX(1280)   WinSizeY(720)   WinColBit("),
              std::string::npos);
}

// The close leaves nothing holding the device (the minimap effect the start loads included): a
// device still held is let go among the static destructors at the process's end, after the
// rasterizer they use is gone.
TEST_F(GraphicsStartTest, CloseLetsTheDeviceGo) {
    const std::string shader = "effect/scripts/shaders/ui/minimap.fx";
    // copy_file makes no parent directories and by default fails on an existing target, so a
    // placeholder is written first and the copy is told to replace it.
    gameDir.dir().write(shader, "");
    std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/" + shader, gameDir.dir().file(shader),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(InitD3D(nullptr), 0);
    ASSERT_NE(lpMinimapEffect, nullptr) << "the start loads the minimap effect";
    IDirect3DDevice9* device = lpD3DDevice;
    ASSERT_NE(device, nullptr);
    // The extra reference keeps the device object alive through the close, so the Release below
    // can report how many holders remain. 0 means the test's reference was the last one.
    device->AddRef();
    CloseD3d();
    PlayerUnit = &player;
    EXPECT_EQ(lpMinimapEffect, nullptr);
    EXPECT_EQ(device->Release(), 0u) << "something the start made still holds the device";
}

// With farView at 0 the call returns 0 and leaves the distance alone; with 1 it computes both the
// far distance and the fog start from EasedFogDistance.
TEST_F(GraphicsStartTest, ViewDistanceFollowsTheEasedFogDistanceOnlyInFarView) {
    FarViewDistance = 111;
    FogStart = 222;
    EasedFogDistance = 400;
    EXPECT_EQ(ApplyViewDistance(), 0);
    EXPECT_EQ(FarViewDistance, 111);
    MainPipeline.farView = 1;
    EXPECT_EQ(ApplyViewDistance(), 1);
    EXPECT_EQ(FarViewDistance, 2832);
    // The fog starts at the eased distance less a quarter of it, plus 1152: 400 - 100 + 1152 =
    // 1452.
    EXPECT_EQ(FogStart, 1452);
    // A distance below 4 shows that the quarter is an integer one: 3 / 4 is 0, so nothing is taken
    // off.
    EasedFogDistance = 3;
    ApplyViewDistance();
    EXPECT_EQ(FogStart, 1155); // 3 - 0 + 1152
}

TEST_F(GraphicsStartTest, TextureStagesAreResetToOneModulateStage) {
    ASSERT_TRUE(StartDevice());
    MainPipeline.colourOffsetR = 5;
    // Direct3D starts the stages after the first as disabled, so stage 3 is switched on here.
    // Without that, the disable check below could pass with no reset done.
    lpD3DDevice->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
    EXPECT_EQ(ResetTextureStages(), 1);
    DWORD v = 0;
    lpD3DDevice->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    lpD3DDevice->GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
    EXPECT_EQ(v, DWORD(D3DTA_CURRENT));
    lpD3DDevice->GetTextureStageState(3, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(MainPipeline.colourOffsetR, 0);
}

TEST_F(GraphicsStartTest, PlayerLightRangeFollowsTheFieldUnderThePlayer) {
    ASSERT_TRUE(StartDevice());
    // 12345 is written before each case, so finding it in the range column means the frame left
    // the range alone. The other ranges are multiples of 256: 66560 is 260 * 256, 102400 is 400 *
    // 256 and 768000 is 3000 * 256.
    const struct {
        int type, number, darkness, range;
    } cases[] = {
        {0, 0, 0, 12345},                     // darkness 0: nothing changes
        {FIELD_TYPE_TOWN, 1, 30, 66560},      // towns: the short range, no light
        {FIELD_TYPE_DUNGEON, 44, 30, 768000}, //
        {FIELD_TYPE_DUNGEON, 3, 30, 102400},  //
        {FIELD_TYPE_ARENA, 47, 30, 768000},   //
        {FIELD_TYPE_ARENA, 46, 30, 12345},    // no light, the range is kept
        {512, 9, 30, 66560},                  // any other field
        {-1, 0, 30, 66560},                   // on no stage
    };
    for (const auto& c : cases) {
        PlayerLightRange = 12345;
        DarknessLevel = c.darkness;
        // A negative type in the table stands for no stage at all. Both the field pointer and the
        // slot are cleared, since an earlier case has set them.
        if (c.type < 0) {
            PlayStagePair.field[0] = nullptr;
            player.stageSlot = -1;
        } else {
            StandOnField(c.type, c.number);
        }
        smPlayD3D(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(PlayerLightRange, c.range) << c.type << "/" << c.number;
    }
}

// The player's night light by the field under the player: its range, whether a light is pushed,
// its strength (red, green and blue alike) and its height above the player's feet.
TEST_F(GraphicsStartTest, ThePlayersNightLightHasTheStrengthAndHeightOfItsField) {
    // In dungeons and the lit arena the strength equals the darkness. On other fields and on no
    // stage an integer quarter is added: 40 gives 50, 7 gives 7 + 1 = 8, and 30 gives 30 + 7 = 37.
    // The heights are 32 * 256 and, for the arena, 1000 * 256.
    const struct {
        int type, number, darkness, range;
        bool light;
        int strength, height;
    } cases[] = {
        {0, 0, 0, 12345, false, 0, 0},                        // darkness 0: nothing
        {FIELD_TYPE_TOWN, 1, 40, 66560, false, 0, 0},         // towns: no light at any darkness
        {FIELD_TYPE_TOWN, 21, 200, 66560, false, 0, 0},       //
        {FIELD_TYPE_DUNGEON, 44, 40, 768000, true, 40, 8192}, //
        {FIELD_TYPE_DUNGEON, 48, 40, 768000, true, 40, 8192}, //
        {FIELD_TYPE_DUNGEON, 49, 40, 768000, true, 40, 8192}, //
        {FIELD_TYPE_DUNGEON, 3, 40, 102400, true, 40, 8192},  //
        {FIELD_TYPE_ARENA, 47, 40, 768000, true, 40, 256000}, //
        {FIELD_TYPE_ARENA, 46, 40, 12345, false, 0, 0},       // no light, the range is kept
        {512, 9, 40, 66560, true, 50, 8192},                  // any other field: L + L / 4
        {512, 9, 7, 66560, true, 8, 8192},                    // integer quarter
        {-1, 0, 30, 66560, true, 37, 8192},                   // on no stage
    };
    testing_support::ScopedValue<int32_t> count{MainPipeline.dynamicLightCount};
    // The three coordinates differ in size and sign, so a light built with swapped axes would fail
    // the checks below.
    player.pX = 1000 * 256;
    player.pY = 50 * 256;
    player.pZ = -300 * 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.number << " darkness " << c.darkness);
        PlayerLightRange = 12345;
        if (c.type < 0) {
            PlayStagePair.field[0] = nullptr;
            player.stageSlot = -1;
        } else {
            StandOnField(c.type, c.number);
        }
        // Emptying the list first means that a pushed light is at index 0 and that the count can
        // be compared with 0 or 1.
        MainPipeline.DropDynamicLights();
        // The darkness is passed as an argument here, so the DarknessLevel global stays 0 and no
        // frame has to be drawn.
        PushPlayerLight(c.darkness);
        EXPECT_EQ(PlayerLightRange, c.range);
        // This has to stop the test on failure, because the lines after it read entry 0 of the
        // light list.
        ASSERT_EQ(MainPipeline.dynamicLightCount, c.light ? 1 : 0);
        if (!c.light) continue;
        const smPIPE_LIGHT& l = MainPipeline.dynamicLights[0];
        EXPECT_EQ(l.x, player.pX);
        EXPECT_EQ(l.y, player.pY + c.height);
        EXPECT_EQ(l.z, player.pZ);
        EXPECT_EQ(l.r, c.strength);
        EXPECT_EQ(l.g, c.strength);
        EXPECT_EQ(l.b, c.strength);
        EXPECT_EQ(l.a, 0);
        EXPECT_EQ(l.range, c.range);
    }
    MainPipeline.DropDynamicLights();
}

TEST_F(GraphicsStartTest, SideViewCameraStaysInsideTheFieldLimits) {
    ASSERT_TRUE(StartDevice());
    StandOnField(FIELD_TYPE_ARENA, 46);
    // The height is used as it stands and gets 20480 added, giving 21480, while z and the two x
    // limits are multiplied by 256 before use.
    field.ArenaCamera[0] = 1000; // height
    field.ArenaCamera[1] = 50;   // z
    field.ArenaCamera[2] = 100;  // lowest x
    field.ArenaCamera[3] = 200;  // highest x
    // One player position left of the limits, one between them and one to the right. The camera
    // stops at 100 * 256, follows the player at 150 * 256 and stops at 200 * 256.
    const int playerX[] = {0, 150 * 256, 900 * 256};
    const int cameraX[] = {100 * 256, 150 * 256, 200 * 256};
    for (int i = 0; i < 3; ++i) {
        player.pX = playerX[i];
        smPlayD3D(playerX[i], 0, 0, 0, 0, 0);
        EXPECT_EQ(SideViewActive, 1);
        EXPECT_EQ(MainPipeline.viewX, cameraX[i]) << i;
        EXPECT_EQ(MainPipeline.viewY, 1000 + 20480);
        EXPECT_EQ(MainPipeline.viewZ, 50 * 256);
    }
    // Leaving the arena must end the side view in the very next frame, with no other call to
    // switch it off.
    StandOnField(512, 1);
    smPlayD3D(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(SideViewActive, 0);
}

// A camera under the highest surface of either stage is raised to that surface plus 2048. The view
// then adds 8192 in every case, so a camera already above both stages, at 50 * kMap, gets the 8192
// alone. Either stage pointer may be null.
TEST_F(GraphicsStartTest, ACameraBelowEitherStageIsLiftedAboveItsHighestSurface) {
    ASSERT_TRUE(StartDevice());
    using namespace stage_test;
    auto low = NewStage();
    Flat(*low, -64 * kMap, -64 * kMap, 64 * kMap, 64 * kMap, 10 * kMap);
    Finish(*low);
    auto high = NewStage();
    Flat(*high, -64 * kMap, -64 * kMap, 64 * kMap, 64 * kMap, 40 * kMap);
    Finish(*high);
    PlayerUnit = nullptr; // the view then keeps the given camera
    const struct {
        smSTAGE* first;
        smSTAGE* second;
        int y, expectedY;
    } cases[] = {
        {low.get(), nullptr, 0, 10 * kMap + 2048 + 8192},
        {low.get(), high.get(), 0, 40 * kMap + 2048 + 8192},
        {nullptr, high.get(), 20 * kMap, 40 * kMap + 2048 + 8192},
        {low.get(), high.get(), 50 * kMap, 50 * kMap + 8192},
    };
    for (const auto& c : cases) {
        PlayStagePair.stage[0] = c.first;
        PlayStagePair.stage[1] = c.second;
        // The target is carried from frame to frame, so it is zeroed to keep one case from
        // starting where the last one ended.
        EasedCameraTarget = {};
        smPlayD3D(0, c.y, 0, 0, 0, 0);
        EXPECT_EQ(EasedCameraTarget.y, c.expectedY) << c.y;
    }
    // The pair holds plain pointers to stages owned by this test's locals, so it is emptied before
    // they are destroyed.
    PlayStagePair = {};
}

TEST_F(GraphicsStartTest, RunFlagFollowsTheToggleUnlessTiredWhileBusy) {
    ASSERT_TRUE(StartDevice());
    // SetUp gives neither target nor held button, so the player is idle and even a stamina of 0
    // lets the toggle through.
    InterfaceMainBar::runFlag = 1;
    player.runFlag = 0;
    smPlayD3D(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(player.runFlag, 1) << "idle: the main bar's toggle";
    LeftButtonHeld = 1; // moving, and the stamina (0) is below a quarter
    smPlayD3D(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(player.runFlag, 0) << "no stamina while moving always walks";
    LeftButtonHeld = 0;
}

// The run flag by what the player does and how much stamina is left (maximum 100, a quarter 25):
// idle or fresh enough, the main bar's toggle (the keyboard control's flag in a side view); tired
// while moving or aiming, it stays, and no stamina at all walks.
TEST_F(GraphicsStartTest, RunFlagTableOfTargetButtonStaminaAndSideView) {
    testing_support::ScopedValue<int> toggle{InterfaceMainBar::runFlag};
    testing_support::ScopedValue<int> keyboard{KeyboardControlRun};
    ASSERT_TRUE(StartDevice());
    smUNIT target{};
    // The quarter itself counts as tired: 26 of 100 takes the toggle and 25 does not. Rows marked
    // unchanged start from both 1 and 0 where it matters, so that keeping the flag can be told
    // from setting it to a fixed value.
    const struct {
        const char* what;
        bool aiming, held, sideView;
        int stamina, before, after;
    } cases[] = {
        {"idle, no stamina: the toggle", false, false, false, 0, 0, 1},
        {"moving above a quarter: the toggle", false, true, false, 26, 0, 1},
        {"aiming above a quarter: the toggle", true, false, false, 26, 0, 1},
        {"moving at a quarter: unchanged (set)", false, true, false, 25, 1, 1},
        {"moving at a quarter: unchanged (clear)", false, true, false, 25, 0, 0},
        {"aiming with a little left: unchanged", true, false, false, 1, 1, 1},
        {"aiming with none left: walks", true, false, false, 0, 1, 0},
        {"side view, idle: the keyboard's flag", false, false, true, 100, 1, 0},
    };
    // The two sources hold opposite values, so the resulting flag shows which one was copied: 1
    // from the main bar, 0 from the keyboard control.
    InterfaceMainBar::runFlag = 1;
    KeyboardControlRun = 0;
    for (const auto& c : cases) {
        if (c.sideView) {
            StandOnField(FIELD_TYPE_ARENA, 46);
        } else {
            PlayStagePair.field[0] = nullptr;
            player.stageSlot = -1;
        }
        lpTargetChar = c.aiming ? &target : nullptr;
        LeftButtonHeld = c.held ? 1 : 0;
        player.smCharInfo.stamina = static_cast<int16_t>(c.stamina);
        player.runFlag = c.before;
        smPlayD3D(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(player.runFlag, c.after) << c.what;
    }
    // The target is a local of this test, so the global must let go of it before the test returns.
    lpTargetChar = nullptr;
    LeftButtonHeld = 0;
}

// The low-life overlay (the sample's red rim) covers the screen more strongly the lower the life
// is below half, and not at all at half or more, at no life, for a dead player or with the
// option off. The image goes with the device at the close.
TEST_F(GraphicsStartTest, LowLifeOverlayDeepensAsLifeFallsBelowHalf) {
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options{SettingsWindow::Options};
    const std::string image = "image/ui/hud/lowhpwarning.png";
    gameDir.dir().write(image, "");
    std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/" + image, gameDir.dir().file(image),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(StartDevice());
    smMOTIONDEF dying{MOTION_STATE_DIE};
    player.smCharInfo.lifeMax = 100;
    // Draws one frame with the given option, life and motion and returns the top-left pixel
    // shifted right by 16, which drops green and blue: 0x123456 gives 0x12. The standing motion is
    // put back so that no call depends on the one before.
    auto cornerRed = [&](int option, int life, bool dead) {
        SettingsWindow::Options[SET_HP_LOW_WARNING].applied = option;
        player.smCharInfo.life = static_cast<int16_t>(life);
        player.motion = dead ? &dying : &standing;
        smPlayD3D(0, 0, 0, 0, 0, 0);
        player.motion = &standing;
        return static_cast<int>(BackBufferPixel(0, 0) >> 16);
    };
    // The reference value: life is low but the option is off, so this is the corner with no
    // overlay. The later checks compare against it and not against a fixed colour.
    const int plain = cornerRed(0, 10, false);
    const int low = cornerRed(1, 10, false);
    const int lower = cornerRed(1, 1, false);
    const int quarter = cornerRed(1, 25, false);
    EXPECT_GT(quarter, plain) << "life at a quarter shows the rim";
    EXPECT_GT(low, quarter);
    EXPECT_GT(lower, low);
    EXPECT_EQ(cornerRed(1, 50, false), plain) << "half the life: alpha 0";
    EXPECT_EQ(cornerRed(1, 90, false), plain);
    EXPECT_EQ(cornerRed(1, 0, false), plain) << "no life: no overlay";
    EXPECT_EQ(cornerRed(1, 10, true), plain) << "the dying player: no overlay";
    EXPECT_EQ(cornerRed(0, 1, false), plain) << "option off";

    // Looks for the image by a part of its path, ignoring case, and skips empty cache entries.
    auto overlayCached = [] {
        for (const UI::ImagePtr& cached : UI::ImageCache)
            if (cached && strcasestr(cached->path, "lowhpwarning")) return true;
        return false;
    };
    // Without this check the one after the close would also pass if the image had never been
    // cached.
    ASSERT_TRUE(overlayCached());
    CloseD3d();
    PlayerUnit = &player;
    EXPECT_FALSE(overlayCached()) << "the overlay's texture outlives the device it was made on";
}

// Each potion key is pressed while its value is below the option's share of the maximum
// (integer), by a living player only.
TEST_F(GraphicsStartTest, AutomaticPotionsPressTheBeltKeysBelowTheirShares) {
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options{SettingsWindow::Options};
    smMOTIONDEF dying{MOTION_STATE_DIE};
    // The result is a bit set: 1 for life, 2 for stamina, 4 for mana, so 7 means all three. A key
    // counts when the value is strictly below option * maximum / 100 in integers: 50 % of 99 is
    // 49, so a life of 49 presses nothing, while 50 % of 100 is 50 and 49 does. An option of 0
    // gives a share of 0, which no value here is below.
    struct Case {
        const char* what;
        int hpBot, life, lifeMax, stmBot, stamina, mpBot, mana;
        bool dead;
        int keys;
    } cases[] = {
        {"life at 49 % with HPBot 50", 50, 49, 100, 0, 100, 0, 100, false, 1},
        {"life at 50 % with HPBot 50", 50, 50, 100, 0, 100, 0, 100, false, 0},
        {"the share is taken in integers", 50, 49, 99, 0, 100, 0, 100, false, 0},
        {"option 0 never presses", 0, 1, 100, 0, 0, 0, 0, false, 0},
        {"stamina below STMBot", 0, 100, 100, 30, 29, 0, 100, false, 2},
        {"mana below MPBot", 0, 100, 100, 0, 100, 70, 69, false, 4},
        {"all three in order", 50, 10, 100, 30, 10, 70, 10, false, 7},
        {"a dead player uses none", 50, 10, 100, 30, 10, 70, 10, true, 0},
    };
    for (const Case& c : cases) {
        SettingsWindow::Options[SET_HP_BOT].applied = c.hpBot;
        SettingsWindow::Options[SET_STM_BOT].applied = c.stmBot;
        SettingsWindow::Options[SET_MP_BOT].applied = c.mpBot;
        player.smCharInfo.life = static_cast<int16_t>(c.life);
        player.smCharInfo.lifeMax = static_cast<int16_t>(c.lifeMax);
        player.smCharInfo.stamina = static_cast<int16_t>(c.stamina);
        player.smCharInfo.staminaMax = 100;
        player.smCharInfo.mana = static_cast<int16_t>(c.mana);
        player.smCharInfo.manaMax = 100;
        // Death is told by the motion and not by the life value: the dead row still has a life of
        // 10 and would otherwise press all three keys.
        player.motion = c.dead ? &dying : &standing;
        EXPECT_EQ(AutomaticPotionKeys(), c.keys) << c.what;
    }
    // The dying motion is a local, so the player must not keep pointing at it after the test.
    player.motion = &standing;
}

} // namespace
