#include "shell_fixture.h"
#include "world/play_state.h"

#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "screens/start_boxes.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/guards.h"
#include "support/hand_over_guard.h"

#include <cctype>
#include <cstring>
#include <string>

using namespace shell_test;

namespace {

class FrameLoopTest : public ShellFixture {};

TEST_F(FrameLoopTest, StepLengthIsTestedInDoubleAndTakenAsFloat) {
    EXPECT_DOUBLE_EQ(kStepTestMs, 14.285714285714286);
    EXPECT_DOUBLE_EQ(kStepTakeMs, 14.285714149475098);
}

TEST_F(FrameLoopTest, AccumulatorRunsWholeStepsAndKeepsTheRest) {
    struct Case {
        ULONGLONG elapsed;
        int steps;
    } cases[] = {{5, 0}, {14, 0}, {15, 1}, {29, 2}, {1000, 70}, {3000, 210}};
    for (const Case& c : cases) {
        StepAccumulatorMs = 0;
        FrameElapsedMs();
        plat::ClockAdvance(c.elapsed);
        StepAndRender();
        EXPECT_NEAR(StepAccumulatorMs, static_cast<double>(c.elapsed) - c.steps * kStepTakeMs, 1e-6)
            << c.elapsed;
        EXPECT_LT(StepAccumulatorMs, kStepTestMs);
    }
}

// The login screen's message timer counts one per logic step: a stall of a second runs all
// seventy steps in the next frame.
TEST_F(FrameLoopTest, LoginAStallOfOneSecondRunsSeventyStepsInTheNextFrame) {
    SetGameMode(1);
    ASSERT_EQ(StartScreenState, 1);
    lpOpeningScreen->errorMessage = 9;
    FrameElapsedMs();
    plat::ClockAdvance(985); // 68 steps
    StepAndRender();
    EXPECT_EQ(lpOpeningScreen->errorSteps, 68);
    plat::ClockAdvance(15); // together 70 steps
    StepAndRender();
    EXPECT_EQ(lpOpeningScreen->errorSteps, 70);
}

TEST_F(FrameLoopTest, CappedFrameStepsAndDrawsOnlyWhenTheCapHasPassed) {
    SetGameMode(1);
    FrameCapMs = 150;
    Frame(10);
    const DWORD firstDraw = LastDrawTick;
    EXPECT_EQ(firstDraw, GetTickCount());
    StepAccumulatorMs = 0;
    FrameElapsedMs();
    // 100 ms after the draw: the steps run, nothing is drawn, and the frame comes straight back
    // to the message loop (the only yield is the background sleep).
    Frame(100);
    EXPECT_EQ(LastDrawTick, firstDraw);
    EXPECT_LT(StepAccumulatorMs, kStepTestMs);
    EXPECT_EQ(GetTickCount(), firstDraw + 100);
    Frame(49);
    EXPECT_EQ(LastDrawTick, firstDraw);
    Frame(1);
    EXPECT_EQ(LastDrawTick, firstDraw + 150);
}

TEST_F(FrameLoopTest, CapAboveOneSecondOrZeroDoesNotCap) {
    for (int cap : {0, 1001}) {
        FrameCapMs = cap;
        Frame(5);
        EXPECT_EQ(LastDrawTick, GetTickCount()) << cap;
        Frame(5);
        EXPECT_EQ(LastDrawTick, GetTickCount()) << cap;
    }
}

TEST_F(FrameLoopTest, CapKeepsWorkingWhenTheTickCountWraps) {
    FrameCapMs = 150;
    plat::ClockSetMs(0xFFFFFF00ull);
    FrameElapsedMs();
    Frame(0);
    EXPECT_EQ(LastDrawTick, 0xFFFFFF00u);
    Frame(100);
    EXPECT_EQ(LastDrawTick, 0xFFFFFF00u);
    Frame(200); // the tick count wrapped; 300 ms since the last draw
    EXPECT_EQ(LastDrawTick, GetTickCount());
    EXPECT_LT(GetTickCount(), 0x100u);
}

TEST_F(FrameLoopTest, BackgroundFrameSleepsAndDropsTheRightButton) {
    BackgroundSleepMs = 50;
    RightButtonHeld = 1;
    DWORD before = GetTickCount();
    RunFrame(); // foreground: no sleep
    EXPECT_EQ(GetTickCount(), before);
    EXPECT_EQ(RightButtonHeld, 1);
    HWND other = CreateWindowExA(0, MainWindowClassName, "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    RunFrame();
    EXPECT_EQ(GetTickCount(), before + 50); // the driven clock's sleep advances it
    EXPECT_EQ(RightButtonHeld, 0);
}

// Runs through the login and character screens as their players finish them: the login done
// and its fade-out black, then the chosen character's loading picture faded in.
TEST_F(FrameLoopTest, ModesSwitchFromNoneToOpeningToGameAndBack) {
    testing_support::ScopedValue<int> rows{CharListCount, 1};
    testing_support::HandOverGuard handOver; // the character name among it
    ASSERT_EQ(SetGameMode(1), 1);
    EXPECT_EQ(GameMode, 1);
    EXPECT_NE(lpOpeningScreen, nullptr);
    EXPECT_NE(lpCharSelectScreen, nullptr);
    EXPECT_EQ(StartScreenDrawPending, 1);
    EXPECT_EQ(StartScreenReady, 0);
    EXPECT_EQ(ScreenCentreX, 400);
    EXPECT_EQ(ScreenCentreY, 300);

    // Login, then character selection asks to enter the game: the switch waits for one more drawn
    // frame (without the cursor), then happens at the next step.
    lpOpeningScreen->loggedIn = 1;
    lpOpeningScreen->blackReached = lpOpeningScreen->fadeDirection = 1;
    RunModeStep();
    ASSERT_EQ(StartScreenState, 2);
    CharSelectScreen& select = *lpCharSelectScreen;
    select.selected = 0;
    select.confirmMode = 2;
    select.page = select.targetPage = 6;
    select.blackReached = select.fadeDirection = 0;
    RunModeStep();
    ASSERT_EQ(StartScreenReady, 1);
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(StartScreenDrawPending, 1);
    for (int i = 0; i < 10; ++i)
        RunModeStep();
    EXPECT_EQ(GameMode, 1); // nothing drawn yet
    DrawStartScreens();
    EXPECT_EQ(StartScreenDrawPending, 0);
    SetWindowTextA(ChatEdit, "left over");
    plat::ClockAdvance(1234);
    RunModeStep();

    // Leaving the opening released its screens; entering the game ran the start list.
    EXPECT_EQ(GameMode, 2);
    EXPECT_EQ(StartScreenState, 0);
    EXPECT_EQ(lpOpeningScreen, nullptr);
    EXPECT_EQ(lpCharSelectScreen, nullptr);
    EXPECT_EQ(GameClock, GetTickCount());
    EXPECT_EQ(AttackLockSteps, 700) << "ten seconds without attacks after the arrival";
    EXPECT_EQ(SendMessageA(ChatEdit, EM_GETLIMITTEXT, 0, 0), 78);
    EXPECT_EQ(GetWindowTextLengthA(ChatEdit), 0);
    EXPECT_EQ(ActiveChatEdit, nullptr);
    EXPECT_EQ(MainPipeline.clipFactorY, 683);
    EXPECT_EQ(ScreenFocal, 800);
    EXPECT_FLOAT_EQ(UiScaleX, 1.0f);

    // Game steps stamp the game clock.
    Frame(20);
    EXPECT_EQ(GameClock, GetTickCount());

    ASSERT_EQ(SetGameMode(0), 1);
    EXPECT_EQ(GameMode, 0);
    DWORD clock = GameClock;
    Frame(100); // mode 0 drains the accumulator and does nothing
    EXPECT_EQ(GameClock, clock);
    EXPECT_LT(StepAccumulatorMs, kStepTestMs);
}

// The game's speech balloons and name plates are drawn from the skin in the game's own image set:
// the start screens' set is freed when the game starts, and the numbers it gave then name other
// pictures of the game (the balloons showed without their fill or left edge).
TEST_F(FrameLoopTest, EnteringTheGameRegistersTheBalloonSkinInTheGamesImages) {
    testing_support::ScopedBytes<decltype(BalloonBox.images)> keepSkin{BalloonBox.images};
    ASSERT_EQ(SetGameMode(1), 1);
    ASSERT_EQ(SetGameMode(2), 1);
    const struct {
        int role;
        const char* file;
    } pieces[] = {
        {SKIN_FRAME_A + 3, "chatbox\\messagebox003.tga"}, {SKIN_FRAME_A + 4, "chatbox\\messagebox004.tga"},
        {SKIN_FRAME_A + 9, "chatbox\\messagebox009.tga"}, {SKIN_FRAME_B, "chatbox\\bmessagebox000.tga"},
        {SKIN_CLAN_TAG, "clanbox\\clannamebox01.tga"},    {SKIN_MARK + 2, "bellabox\\bella_03.tga"},
    };
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.file);
        const int image = BalloonBox.images[piece.role];
        ASSERT_TRUE(ImageMaterials && image >= 0 && image < ImageMaterials->count) << image;
        const smTEXTURE_ENTRY* entry = ImageMaterialArray[image].Texture(0);
        ASSERT_NE(entry, nullptr);
        std::string name = entry->name;
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const std::string file = piece.file;
        EXPECT_TRUE(name.size() >= file.size() &&
                    name.compare(name.size() - file.size(), file.size(), file) == 0)
            << name;
    }
    ASSERT_EQ(SetGameMode(0), 1);
}

TEST_F(FrameLoopTest, SwitchingToTheActiveModeRunsLeaveAndEnterAgain) {
    SetGameMode(1);
    OpeningScreen* first = lpOpeningScreen;
    SetGameMode(1);
    EXPECT_NE(lpOpeningScreen, nullptr);
    EXPECT_EQ(StartScreenDrawPending, 1);
    (void)first; // released by the leave list and made anew by the enter list
}

TEST_F(FrameLoopTest, CreatingTheStartScreensClearsBothLoginTexts) {
    struct TextsGuard {
        std::string account{LoginAccount, sizeof LoginAccount};
        ~TextsGuard() { std::memcpy(LoginAccount, account.data(), sizeof LoginAccount); }
    } guard;
    std::memset(LoginAccount, 'a', sizeof LoginAccount);
    CreateStartScreens();
    EXPECT_EQ(std::string(LoginAccount, sizeof LoginAccount), std::string(sizeof LoginAccount, '\0'));
    ASSERT_NE(lpOpeningScreen, nullptr);
    EXPECT_EQ(std::string(lpOpeningScreen->password, sizeof lpOpeningScreen->password),
              std::string(sizeof lpOpeningScreen->password, '\0'));
}

TEST_F(FrameLoopTest, MissingScreenObjectsMakeOpeningStepsAndDrawsDoNothing) {
    GameMode = 1;
    EXPECT_EQ(MainStartScreens(), 0);
    EXPECT_EQ(DrawStartScreens(), 0);
}

TEST_F(FrameLoopTest, FarViewOffLeavesTheFogDistanceWhenEnteringTheGame) {
    testing_support::ScopedValue farView(MainPipeline.farView, 0), viewRange(MainPipeline.viewRangeLevel, 5);
    testing_support::ScopedValue farDistance(FarViewDistance), fogStart(FogStart);
    SetGameMode(2);
    EXPECT_EQ(MainPipeline.viewRangeLevel, 5);
    MainPipeline.farView = 1;
    SetGameMode(2);
    EXPECT_EQ(MainPipeline.viewRangeLevel, 22);
    EXPECT_EQ(FarViewDistance, 3840);
    EXPECT_EQ(FogStart, 2240);
}

} // namespace
