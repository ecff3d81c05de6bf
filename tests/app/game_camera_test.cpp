#include "shell_fixture.h"

#include "app/game_camera.h"
#include "app/shell_services.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/stage_fixture.h"
#include "interface/interface_states.h"
#include "support/guards.h"
#include "units/combat.h"
#include "units/unit_services.h"
#include "world/world_services.h"

#include <cstring>
#include <vector>

namespace {

// Puts every camera value back to what the process starts with.
void ResetCamera() {
    CameraYaw = 0;
    CameraPitch = CameraPitchDrawn = 48;
    CameraDistance = 100;
    CameraDistanceDrawn = 40;
    CameraPitchGoal = 48;
    CameraZoomGoal = 0;
    CameraYawMomentum = 0;
    CameraAutoFollow = 0;
    CameraOutsideCount = 0;
    CameraPos = {};
    CameraEdgeCount = 0;
    CameraShake = {};
    CameraShakeEnabled = 1;
    CameraModeSeen = 1;
    CameraModeChangeUntil = 0;
    EasedCameraPoint = EasedCameraTarget = {};
    EasedFogDistance = 0;
}

class GameCameraTest : public shell_test::ShellFixture {
  protected:
    // Every camera value the steps change, and the inputs the tests set, as they were before.
    testing_support::ScopedValue<int> keepYaw{CameraYaw}, keepPitch{CameraPitch},
        keepPitchDrawn{CameraPitchDrawn};
    testing_support::ScopedValue<int> keepDistance{CameraDistance}, keepDistanceDrawn{CameraDistanceDrawn};
    testing_support::ScopedValue<int> keepPitchGoal{CameraPitchGoal}, keepZoomGoal{CameraZoomGoal};
    testing_support::ScopedValue<int> keepMomentum{CameraYawMomentum}, keepFollow{CameraAutoFollow};
    testing_support::ScopedValue<int> keepOutside{CameraOutsideCount}, keepEdge{CameraEdgeCount};
    testing_support::ScopedBytes<sCAMERA_POS> keepPos{CameraPos};
    testing_support::ScopedBytes<sCAMERA_SHAKE> keepShake{CameraShake};
    testing_support::ScopedValue<int> keepShakeEnabled{CameraShakeEnabled}, keepModeSeen{CameraModeSeen};
    testing_support::ScopedValue<DWORD> keepModeChange{CameraModeChangeUntil};
    testing_support::ScopedBytes<smVEC3> keepEasedPoint{EasedCameraPoint}, keepEasedTarget{EasedCameraTarget};
    testing_support::ScopedValue<int> keepFog{EasedFogDistance};
    testing_support::ScopedValue<int32_t> keepZoomRange{SettingsWindow::Options[SET_ZOOM_RANGE].applied};
    testing_support::ScopedValue<int32_t> keepRatio{SettingsWindow::Options[SET_RATIO].applied};
    testing_support::ScopedValue<int> keepInverted{CameraInverted};
    testing_support::ScopedValue<int32_t> keepBarMode{InterfaceMainBar::cameraMode};
    testing_support::ScopedValue<int> keepSideView{SideViewActive};
    testing_support::ScopedValue<sPLAY_STAGE_PAIR> keepStages{PlayStagePair};
    // The game start and the tests point these at the test's unit: after, they are what they were.
    testing_support::ScopedValue<smUNIT*> keepPlayerUnit{PlayerUnit};
    testing_support::ScopedValue<smUNITINFO*> keepPlayerInfo{PlayerInfo};
    smUNIT player{};
    smMOTIONDEF motion{64};
    smVEC3 startPoint{}; // where the game start stood the player

    void SetUp() override {
        ShellFixture::SetUp();
        InitSinCosTables();
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        player = smUNIT{};
        player.motion = &motion;
        player.pX = 1000 * 256;
        player.pY = 20 * 256;
        player.pZ = 3000 * 256;
        PlayerUnit = &player;
        SettingsWindow::Options[SET_ZOOM_RANGE].applied = 0;
        SettingsWindow::Options[SET_RATIO].applied = 0;
        CameraInverted = 0;
        InterfaceMainBar::cameraMode = 1;
        SideViewActive = 0;
        MainPipeline.farView = 0;
        ResetCamera();
        ASSERT_EQ(SetGameMode(2), 1);
        // The game start fixes the camera until the character record brings the saved mode: the
        // tests start from the automatic one.
        InterfaceMainBar::cameraMode = 1;
        // The game start stood the player at the start point and moved it into the unit pool: the
        // tests place their own.
        PlayerUnit = &player;
        startPoint = {player.pX, player.pY, player.pZ};
        player.motion = &motion;
        player.pX = 1000 * 256;
        player.pY = 20 * 256;
        player.pZ = 3000 * 256;
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 250));
    }
    void TearDown() override {
        ShellFixture::TearDown();
        PlayerUnit = nullptr;
        PlayStagePair = {};
        InterfaceMainBar::cameraMode = 1;
        SideViewActive = 0;
        CameraInverted = 0;
        SettingsWindow::Options[SET_ZOOM_RANGE].applied = 0;
        SettingsWindow::Options[SET_RATIO].applied = 0;
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        ResetCamera();
    }
    // Frames of 5 ms: a draw each, a logic step every third.
    void ShortFrames(int n) {
        for (int i = 0; i < n; ++i)
            Frame(5);
    }
};

TEST_F(GameCameraTest, HoldingUpZoomsInTo34AndStops) {
    Press(VK_UP);
    Frame(1000); // 70 steps
    EXPECT_EQ(CameraDistance, 34);
    EXPECT_EQ(CameraAutoFollow, 0);
    Release(VK_UP);
    Frame(1000);
    EXPECT_EQ(CameraDistance, 34);
}

TEST_F(GameCameraTest, HoldingDownStopsAtTheRangeLimit) {
    const int limits[4] = {440, 500, 550, 600};
    for (int range = 0; range < 4; ++range) {
        SettingsWindow::Options[SET_ZOOM_RANGE].applied = range;
        CameraDistance = 100;
        CameraZoomGoal = 300;
        Press(VK_DOWN);
        Frame(2000); // 140 steps of 8
        Release(VK_DOWN);
        EXPECT_EQ(CameraDistance, limits[range]) << range;
        EXPECT_EQ(CameraZoomGoal, 0) << range;
        EXPECT_EQ(GetCameraMaxDistance(), limits[range]);
    }
}

TEST_F(GameCameraTest, ArrowKeysTurnSixteenPerStepAndInvertedReverses) {
    struct Case {
        int key, inverted, yaw;
    } cases[] = {
        {VK_RIGHT, 0, -160},
        {VK_LEFT, 0, 160},
        {VK_RIGHT, 1, 160},
        {VK_LEFT, 1, -160},
    };
    for (const Case& c : cases) {
        CameraYaw = 0;
        CameraInverted = c.inverted;
        Press(c.key);
        Steps(10);
        Release(c.key);
        EXPECT_EQ(CameraYaw, c.yaw) << c.key << " inverted " << c.inverted;
        EXPECT_EQ(CameraAutoFollow, 0);
    }
}

TEST_F(GameCameraTest, CtrlArrowsAndPageKeysTiltWithinTheLimits) {
    Steps(1); // the start pitch goal is reached
    Press(VK_CONTROL);
    Press(VK_DOWN);
    Steps(10);
    EXPECT_EQ(CameraPitch, 48 + 160);
    EXPECT_EQ(CameraDistance, 100); // Ctrl tilts instead of zooming
    Steps(100);
    EXPECT_EQ(CameraPitch, 976);
    Release(VK_DOWN);
    Press(VK_UP);
    Steps(5);
    EXPECT_EQ(CameraPitch, 976 - 80);
    Release(VK_UP);
    Release(VK_CONTROL);

    Press(VK_NEXT);
    Steps(100);
    EXPECT_EQ(CameraPitch, 48);
    Release(VK_NEXT);
    Press(VK_PRIOR);
    Steps(3);
    EXPECT_EQ(CameraPitch, 96);
    Release(VK_PRIOR);
}

TEST_F(GameCameraTest, SideViewFrameLeavesTheArrowKeysToThePlayer) {
    testing_support::ScopedValue<sKEYBOARD_CONTROL> keys{KeyboardControl, sKEYBOARD_CONTROL{}};
    testing_support::ScopedValue<int> run{KeyboardControlRun, 0};
    InterfaceMainBar::cameraMode = 0; // a camera that does not follow the player's turn
    SideViewActive = 1;
    Press(VK_LEFT);
    Press(VK_UP);
    Steps(10);
    EXPECT_EQ(CameraYaw, 0);
    EXPECT_EQ(CameraDistance, 100);
    EXPECT_EQ(player.angleY, 3584) << "the player turned up and left";
    EXPECT_EQ(player.movingFlag, 1);
}

TEST_F(GameCameraTest, MouseAtTheEdgeTurnsThenSlowsToAStop) {
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(3, 250));
    Steps(256);
    EXPECT_EQ(CameraYaw, -16 * 256);
    Steps(256); // count -256..-1: the turn falls from 16 to 0
    EXPECT_EQ(CameraYaw, -16 * 256 - 1936);
    EXPECT_EQ(MousePosX, 8); // pushed off the edge when the count runs out
    EXPECT_EQ(CameraEdgeCount, 0);

    CameraYaw = 0;
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(795, 250));
    Steps(3);
    EXPECT_EQ(CameraYaw, 48);
    EXPECT_EQ(CameraEdgeCount, 509);
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 250));
    Steps(1);
    EXPECT_EQ(CameraEdgeCount, 0);
    EXPECT_EQ(CameraYaw, 48);

    InterfaceMainBar::cameraMode = 0;
    CameraModeSeen = 0;
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(3, 250));
    Steps(2);
    EXPECT_EQ(CameraYaw, 16);
    InterfaceMainBar::cameraMode = 2; // the fixed camera does not turn at the edge
    Steps(10);
    EXPECT_EQ(CameraYaw, 512);
}

TEST_F(GameCameraTest, ZoomGoalMovesTwelvePerStepAndLandsExactly) {
    Steps(1);
    CameraZoomGoal = 200;
    Steps(8);
    EXPECT_EQ(CameraDistance, 196);
    EXPECT_EQ(CameraDistanceDrawn, 196); // a hundred a step allowed: it keeps up
    Steps(1);
    EXPECT_EQ(CameraDistance, 200);
    EXPECT_EQ(CameraZoomGoal, 0);

    CameraZoomGoal = 150;
    Steps(5);
    EXPECT_EQ(CameraDistance, 150);
    EXPECT_EQ(CameraZoomGoal, 0);
}

TEST_F(GameCameraTest, YawMomentumSpinsOutAndThenFollowingResumes) {
    Steps(1);
    CameraAutoFollow = 0;
    CameraYawMomentum = 256;
    Steps(1);
    EXPECT_EQ(CameraYaw, 16);
    EXPECT_EQ(CameraYawMomentum, 240);
    EXPECT_EQ(CameraAutoFollow, 0);
    Steps(200);
    // Below 16 the shift gives nothing and the rest is dropped.
    EXPECT_EQ(CameraYaw, 241);
    EXPECT_EQ(CameraYawMomentum, 0);
    EXPECT_EQ(CameraAutoFollow, 1);

    CameraYaw = 0;
    CameraYawMomentum = -40;
    Steps(1);
    EXPECT_EQ(CameraYaw, -3);
    Steps(100);
    EXPECT_EQ(CameraYaw, -40);
    EXPECT_EQ(CameraYawMomentum, 0);
}

TEST_F(GameCameraTest, FirstStepReachesTheStartPitchGoalAndFollows) {
    EXPECT_EQ(CameraAutoFollow, 0);
    Steps(1);
    EXPECT_EQ(CameraAutoFollow, 1);
    EXPECT_EQ(CameraPitchGoal, CAMERA_NO_PITCH_GOAL);
}

TEST_F(GameCameraTest, FastWheelTurnsAddUpInThePitchGoal) {
    Steps(1);
    Input(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(CameraPitchGoal, 48 + 120);
    EXPECT_EQ(CameraAutoFollow, 0);
    Input(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(CameraPitchGoal, 48 + 240);
    Steps(29);
    EXPECT_EQ(CameraPitch, 48 + 232);
    EXPECT_EQ(CameraAutoFollow, 0);
    Steps(1);
    EXPECT_EQ(CameraPitch, 48 + 240);
    EXPECT_EQ(CameraAutoFollow, 1);
    EXPECT_EQ(CameraPitchGoal, CAMERA_NO_PITCH_GOAL);

    // A goal beyond the limit is dropped by the clamp.
    Input(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-480)));
    Steps(60);
    EXPECT_EQ(CameraPitch, 48);
    EXPECT_EQ(CameraPitchGoal, CAMERA_NO_PITCH_GOAL);
}

TEST_F(GameCameraTest, DrawnValuesEaseByEightOrByAHundredWhileZooming) {
    Steps(1);
    EXPECT_EQ(CameraDistanceDrawn, 48);
    CameraPitch = 100;
    Steps(3);
    EXPECT_EQ(CameraPitchDrawn, 72);
    Steps(10);
    EXPECT_EQ(CameraPitchDrawn, 100);
    CameraDistanceDrawn = 100;
    CameraZoomGoal = 400;
    Steps(1);
    EXPECT_EQ(CameraDistance, 112);
    EXPECT_EQ(CameraDistanceDrawn, 112); // a hundred allowed, never past the target
}

TEST_F(GameCameraTest, FixedModeTurnsToHeading512AndPinsPitchAndDistance) {
    struct Case {
        int ratio, distance;
    } cases[] = {{0, 440}, {1, 440}, {2, 600}, {3, 600}};
    for (const Case& c : cases) {
        ResetCamera();
        SettingsWindow::Options[SET_RATIO].applied = c.ratio;
        InterfaceMainBar::cameraMode = 2;
        CameraYaw = 1000;
        const DWORD clock = GameClock;
        Frame(15); // a step, then the draw
        EXPECT_EQ(CameraModeSeen, 2);
        EXPECT_EQ(CameraYaw, 512);
        EXPECT_EQ(CameraModeChangeUntil, clock + 600);
        EXPECT_EQ(CameraDistance, c.distance);
        EXPECT_EQ(CameraDistanceDrawn, c.distance);
        EXPECT_EQ(CameraPitch, 384);
        EXPECT_EQ(CameraPitchDrawn, 384);
        InterfaceMainBar::cameraMode = 1;
    }
    // A change while the first is still held keeps its time.
    const DWORD until = CameraModeChangeUntil;
    Frame(15);
    EXPECT_EQ(CameraModeSeen, 1);
    EXPECT_EQ(CameraModeChangeUntil, until);
}

TEST_F(GameCameraTest, AutomaticModeTurnsBehindAMovingPlayer) {
    struct Case {
        int yaw, heading, moving, expected;
    } cases[] = {
        {0, 1000, 1, 15},   // |d| 1000: turns by 1000 / 64
        {0, 300, 1, 4},     // at least 4
        {0, 200, 1, 0},     // too small a difference
        {0, 1300, 1, 0},    // walking toward the camera
        {0, 3796, 1, 4092}, // the other way round, kept in 0..4095
        {0, 1000, 0, 0},    // standing still
        {0, 256, 1, 0},     // the bounds themselves do not turn
        {0, 257, 1, 4},     {0, 1203, 1, 18}, {0, 1204, 1, 0},
    };
    for (const Case& c : cases) {
        Steps(1); // the start goal switches following on
        CameraYaw = c.yaw;
        player.angleY = c.heading;
        player.movingFlag = c.moving;
        CameraAutoFollow = 1;
        Steps(1);
        EXPECT_EQ(CameraYaw, c.expected) << c.heading;
    }
    InterfaceMainBar::cameraMode = 0;
    CameraYaw = 0;
    player.angleY = 1000;
    player.movingFlag = 1;
    CameraAutoFollow = 1;
    Steps(1);
    EXPECT_EQ(CameraYaw, 0); // the manual camera never follows
}

TEST_F(GameCameraTest, ShakeAlternatesAndShrinksUntilBelowOne) {
    EXPECT_EQ(StartCameraShake(50, 1), 1);
    std::vector<int> swings;
    for (int i = 0; i < 60 && CameraShake.active; ++i) {
        const int before = CameraShake.amplitude;
        ShortFrames(1);
        if (CameraShake.amplitude != before) swings.push_back(CameraShake.amplitude);
    }
    const std::vector<int> expected = {-40, 32, -25, 20, -16, 12, -9, 7, -5, 4, -3, 2, -1, 0};
    EXPECT_EQ(swings, expected);
    EXPECT_EQ(CameraShake.active, 0);
    EXPECT_EQ(CameraShake.counter, 0);

    // Longer periods swing every period + 1 frames and shrink by 0.9 below 40.
    StartCameraShake(30, 2);
    const int drawn = CameraDistanceDrawn;
    GameCamera camera;
    ComputeFrameCamera(&camera);
    ComputeFrameCamera(&camera);
    EXPECT_EQ(CameraShake.amplitude, 30);
    EXPECT_EQ(CameraDistanceDrawn, drawn);
    ComputeFrameCamera(&camera);
    EXPECT_EQ(CameraShake.amplitude, -27);
    EXPECT_EQ(CameraDistanceDrawn, drawn - 27);
}

TEST_F(GameCameraTest, DisabledShakeIsClearedOnTheNextFrame) {
    CameraShakeEnabled = 0;
    const int drawn = CameraDistanceDrawn;
    StartCameraShake(50, 1);
    GameCamera camera;
    for (int i = 0; i < 3; ++i)
        ComputeFrameCamera(&camera);
    EXPECT_EQ(CameraShake.active, 0);
    EXPECT_EQ(CameraShake.amplitude, 0);
    EXPECT_EQ(CameraDistanceDrawn, drawn);
}

TEST_F(GameCameraTest, CameraFollowsThePlayerWhileTheOffsetHolds) {
    GameCamera camera;
    ComputeFrameCamera(&camera);
    smRotatePoint(0, 0, -40 * 256, 48, 0, 0);
    const smVEC3 offset = TransformResult;
    EXPECT_EQ(camera.x, player.pX + offset.x);
    EXPECT_EQ(camera.y, player.pY + offset.y);
    EXPECT_EQ(camera.z, player.pZ + offset.z);
    EXPECT_EQ(camera.angleX, 48);
    EXPECT_EQ(camera.angleY, 0);
    EXPECT_EQ(camera.angleZ, 0);
    EXPECT_GT(offset.y, 0); // above and behind
    EXPECT_LT(offset.z, 0);

    // Someone moved the camera point (MoveCameraAlongHeading): the same offset keeps that.
    CameraPos.x += 77;
    player.pX += 5000;
    ComputeFrameCamera(&camera);
    EXPECT_EQ(camera.x, player.pX + offset.x + 77);

    CameraYaw = 1024;
    ComputeFrameCamera(&camera);
    smRotatePoint(0, 0, -40 * 256, 48, 1024, 0);
    EXPECT_EQ(camera.x, player.pX + TransformResult.x);
    EXPECT_EQ(camera.angleY, 1024);
}

TEST_F(GameCameraTest, CameraOverNoStageIsPulledUpAndIn) {
    CameraDistance = CameraDistanceDrawn = 400;
    CameraPitch = CameraPitchDrawn = 200;
    CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
    Frame(5); // a draw: no loaded stage lies under the camera
    EXPECT_EQ(CameraOutsideCount, 64);
    Steps(10);
    EXPECT_EQ(CameraOutsideCount, 54);
    EXPECT_EQ(CameraPitchDrawn, 280);
    EXPECT_EQ(CameraDistanceDrawn, 320);
    Steps(54);
    EXPECT_EQ(CameraOutsideCount, 0);
    EXPECT_EQ(CameraPitchDrawn, 504); // the last step from below 500
    EXPECT_EQ(CameraDistanceDrawn, 248);
    EXPECT_EQ(CameraPitch, 200); // the targets are untouched
    EXPECT_EQ(CameraDistance, 400);
    Steps(1); // back to easing toward the targets
    EXPECT_EQ(CameraPitchDrawn, 496);
    EXPECT_EQ(CameraDistanceDrawn, 256);
}

TEST_F(GameCameraTest, TargetPointOverEitherLoadedStageKeepsTheCameraWhereItIs) {
    using namespace stage_test;
    // Ground from 200 map units behind the player to 500 in front of it, in the second slot.
    auto ground = NewStage();
    GiveMaterials(*ground, {STAGE_MTRL_SOLID});
    Flat(*ground, 900 * kMap, 2800 * kMap, 1100 * kMap, 3500 * kMap, 0);
    Finish(*ground);
    PlayStagePair.stage[1] = ground.get();
    CameraPitchGoal = CAMERA_NO_PITCH_GOAL;

    CameraDistance = 100;
    Frame(5);
    EXPECT_EQ(CameraOutsideCount, 0);

    CameraDistance = 440; // the target point now lies past the ground's edge
    Frame(5);
    EXPECT_EQ(CameraOutsideCount, 64);
    CameraYaw = 2048; // turned round, the point is over the ground again
    Frame(5);
    EXPECT_EQ(CameraOutsideCount, 0);
}

TEST_F(GameCameraTest, EasedPointMovesAtMostItsStepAndNeverPasses) {
    struct Case {
        smVEC3 from, to, expected;
    } cases[] = {
        {{0, 0, 0}, {10000, 10000, -10000}, {2048, 2048, -2048}},
        {{0, 0, 0}, {100, -5000, 300}, {100, -1024, 300}}, // down by 1024 at most
        {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
        {{0, 3000, 0}, {-2047, 2500, 2049}, {-2047, 2500, 2048}},
    };
    for (const Case& c : cases) {
        EasedCameraPoint = c.from;
        EasedCameraTarget = c.to;
        EXPECT_EQ(EaseCameraPoint(), 1);
        EXPECT_EQ(EasedCameraPoint.x, c.expected.x);
        EXPECT_EQ(EasedCameraPoint.y, c.expected.y);
        EXPECT_EQ(EasedCameraPoint.z, c.expected.z);
    }
}

TEST_F(GameCameraTest, GameStartPutsTheEasedPointAtThePlayer) {
    EXPECT_EQ(EasedCameraPoint.x, startPoint.x);
    EXPECT_EQ(EasedCameraPoint.y, startPoint.y);
    EXPECT_EQ(EasedCameraTarget.z, startPoint.z);
}

TEST_F(GameCameraTest, FogDistanceEasesFourPerStepOrJumpsWithTheKeypad) {
    MainPipeline.viewRangeLevel = 10;
    Steps(5);
    EXPECT_EQ(EasedFogDistance, 20);
    MainPipeline.farView = 1;
    Press(VK_ADD); // level 11 applied at once
    EXPECT_EQ(MainPipeline.viewRangeLevel, 11);
    EXPECT_EQ(EasedFogDistance, 11 * 64);
    Release(VK_ADD);
    MainPipeline.viewRangeLevel = 1;
    Steps(2);
    EXPECT_EQ(EasedFogDistance, 11 * 64 - 8);
    MainPipeline.farView = 0;
}

TEST_F(GameCameraTest, OpeningModeClearsTheModeChangeTimeAndTheShake) {
    CameraModeChangeUntil = GameClock + 600;
    StartCameraShake(20, 3);
    SetGameMode(1);
    EXPECT_EQ(CameraModeChangeUntil, 0u);
    EXPECT_EQ(CameraShake.active, 0);
}

} // namespace
