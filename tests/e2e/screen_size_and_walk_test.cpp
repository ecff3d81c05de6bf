// A new character against the project's own server, played as a tester played him: the settings
// window opened with F10, 1024x768 ticked and saved; at that size the window's Cancel and the bag's
// hatchet clicked where they are drawn (neither walks the player); after a quit and a new start at
// the saved size, the window shows 1024x768 ticked, a Save there keeps the size, and the window and
// the bag still answer where they are drawn. And
// the walks: the left button held on the ground and let go stops the player where he is; a double
// click sends him on by himself until the town's ground ends, where he stops and stands on it.
#include "play_against_server_fixture.h"

#include "app/wnd_proc.h"
#include "engine/stage.h"
#include "world/stage_pair.h"

#include <cstring>

namespace e2e {

class ScreenSizeAndWalkTest : public PlayAgainstServerTest {
  protected:
    static constexpr POINT kRewardYes{195, 347};
    static constexpr uint32_t kHatchetFamily = 0x01010000u;

    // The settings panel's origin at the current size.
    static POINT Panel() { return {WinSizeX / 2 - 280, (WinSizeY - 600) / 2 + 50}; }
    static POINT InPanel(int x, int y) { return {Panel().x + x, Panel().y + y}; }
    void ClickAt(POINT p) { Click(p.x, p.y); }

    // The welcome gifts the entry offers (the hatchet, then the purse) claimed with the reward
    // box's Yes.
    void ClaimTheGifts() {
        const sREWARD_OFFER& offer = MessageBoxState.reward;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 20s)) << "no gift was offered\n"
                                                                       << ServerLogs();
        ClickAt(kRewardYes);
        ASSERT_TRUE(FramesUntil([] { return Carried(kHatchetFamily) != nullptr; }, 20s))
            << "the gift hatchet never came\n"
            << ServerLogs();
        if (FramesUntil([&] { return offer.open != 0; }, 10s)) {
            const int before = PlayerUnit->smCharInfo.money;
            ClickAt(kRewardYes);
            ASSERT_TRUE(FramesUntil([&] { return PlayerUnit->smCharInfo.money > before; }, 20s));
        }
        Frames(10);
    }

    // The window opened with F10, as a player opens it, on its video tab.
    void OpenSettings() {
        if (!SettingsWindow::IsOpen) Key(VK_F10);
        ASSERT_TRUE(SettingsWindow::IsOpen);
        if (SettingsWindow::CurrentTab != 0) ClickAt(InPanel(9 + 60, 45 + 16));
        ASSERT_EQ(SettingsWindow::CurrentTab, 0);
        Frames(2);
    }

    // Cancel clicked where the window draws it: the window closes and the player stays where he is.
    void CancelWhereItIsDrawn(const std::string& frame) {
        smUNIT* own = PlayerUnit;
        ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; }, 10s));
        KeepFrame(frame);
        const int x = own->pX, z = own->pZ;
        ClickAt(InPanel(27 + 40, 402 + 10));
        Frames(30);
        EXPECT_FALSE(SettingsWindow::IsOpen) << "Cancel at its drawn place did not close the window";
        EXPECT_EQ(own->pX, x) << "the click went through the window and walked the player";
        EXPECT_EQ(own->pZ, z) << "the click went through the window and walked the player";
        EXPECT_EQ(own->movingFlag, 0);
    }

    // The bag opened with V; the hatchet clicked where the bag draws it (anchored to the bottom
    // edge) comes onto the pointer, and clicked down again there it goes back into the bag.
    void HatchetAnswersWhereTheBagDrawsIt(const std::string& frame) {
        if (!InventoryWindow::isOpen) Key('V');
        ASSERT_TRUE(FramesUntil([] { return InventoryWindow::isOpen != 0; }));
        Frames(40); // the bag slides in
        sITEM* hatchet = Carried(kHatchetFamily);
        ASSERT_NE(hatchet, nullptr);
        const int lift = WinSizeY - 600; // the bag's drawn place follows the bottom edge
        const POINT at{hatchet->x + hatchet->pixelWidth / 2, hatchet->y + lift + hatchet->pixelHeight / 2};
        KeepFrame(frame);
        const int x = PlayerUnit->pX, z = PlayerUnit->pZ;
        ClickAt(at);
        EXPECT_EQ(HeldItem.inUse, 1) << "the hatchet drawn at " << at.x << ", " << at.y
                                     << " did not come onto the pointer";
        EXPECT_EQ(Carried(kHatchetFamily), nullptr);
        ClickAt(at);
        EXPECT_EQ(HeldItem.inUse, 0);
        EXPECT_NE(Carried(kHatchetFamily), nullptr) << "the hatchet did not go back into the bag";
        EXPECT_EQ(PlayerUnit->pX, x) << "a click on the bag walked the player";
        EXPECT_EQ(PlayerUnit->pZ, z) << "a click on the bag walked the player";
        Key('V');
        ASSERT_TRUE(FramesUntil([] { return InventoryWindow::isOpen == 0; }));
    }

    // The player stands on ground of the stage of his field.
    static bool OnHisFieldsGround() {
        smUNIT* own = PlayerUnit;
        const sFIELD* field = GetUnitField(own);
        for (int i = 0; i < 2; ++i)
            if (PlayStagePair.field[i] == field && PlayStagePair.stage[i] &&
                PlayStagePair.stage[i]->TopHeight(own->pX, own->pZ) != STAGE_EMPTY_CELL)
                return true;
        return false;
    }
};

TEST_F(ScreenSizeAndWalkTest, At1024x768TheWindowsAnswerWhereTheyAreDrawnBeforeAndAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(ClaimTheGifts());

    // 1024x768 ticked and saved in the window, at 800 x 600.
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    ClickAt(InPanel(303 + 7, 171 + 7));
    ASSERT_EQ(SettingsWindow::Edited(SET_RESOLUTION), 1);
    ClickAt(InPanel(27 + 40, 376 + 10)); // Save
    ASSERT_TRUE(FramesUntil([] { return WinSizeX == 1024 && WinSizeY == 768; }, 10s))
        << "the screen is " << WinSizeX << " x " << WinSizeY;
    Frames(5);
    ASSERT_TRUE(SettingsWindow::IsOpen) << "the window stays open after Save";
    ASSERT_NO_FATAL_FAILURE(CancelWhereItIsDrawn("settings_1024.png"));
    ASSERT_NO_FATAL_FAILURE(HatchetAnswersWhereTheBagDrawsIt("bag_1024.png"));

    // A new start of the client at the size its settings file now holds.
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    FreshClientState();
    // A new process starts with the settings record zero-filled, then loads the file.
    std::memset(SettingsWindow::Options, 0, sizeof SettingsWindow::Options);
    SettingsWindow::LoadGameIni();
    ASSERT_EQ(smConfig.screenWidth, 1024);
    ASSERT_EQ(smConfig.screenHeight, 768);
    ApplyClientSize(1, smConfig.screenWidth, smConfig.screenHeight);
    ASSERT_EQ(SetGameMode(1), 1);
    ASSERT_NO_FATAL_FAILURE(LogIn("relogin_"));
    ASSERT_NO_FATAL_FAILURE(SelectCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("relogin_", 3));
    ASSERT_EQ(WinSizeX, 1024);

    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    EXPECT_EQ(SettingsWindow::Edited(SET_RESOLUTION), 1) << "the window does not show 1024x768 ticked";
    // A Save for another option (the music volume) where the window draws Save keeps the size.
    SettingsWindow::Options[SET_MUSIC_VOLUME].edited = 2;
    ClickAt(InPanel(27 + 40, 376 + 10));
    ASSERT_EQ(SettingsWindow::Applied(SET_MUSIC_VOLUME), 2) << "Save at its drawn place did not save";
    Frames(10);
    EXPECT_EQ(WinSizeX, 1024) << "a Save for the music volume changed the screen size";
    EXPECT_EQ(WinSizeY, 768);
    ASSERT_NO_FATAL_FAILURE(CancelWhereItIsDrawn("relogin_settings_1024.png"));
    ASSERT_NO_FATAL_FAILURE(HatchetAnswersWhereTheBagDrawsIt("relogin_bag_1024.png"));
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

TEST_F(ScreenSizeAndWalkTest, AWalkLetGoStopsAndADoubleClicksWalkStopsWhereTheTownEnds) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(ClaimTheGifts());
    smUNIT* own = PlayerUnit;

    // Held on the ground for a second, then let go: he stops, and stays.
    POINT at{400, 200};
    ASSERT_TRUE(PointAtTheGround(at, 0)) << MonstersShown();
    const int fromX = own->pX, fromZ = own->pZ;
    plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(
        FramesUntil([&] { return std::abs(own->pX - fromX) + std::abs(own->pZ - fromZ) > 32 * 256; }, 20s))
        << "the held button did not walk the player; " << MonstersShown();
    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; }, 2s))
        << "the walk goes on after the release";
    Frames(5);
    const int stoppedX = own->pX, stoppedZ = own->pZ;
    Frames(60);
    EXPECT_EQ(own->pX, stoppedX) << "he walks on after the release";
    EXPECT_EQ(own->pZ, stoppedZ) << "he walks on after the release";
    KeepFrame("let_go.png");

    // A double click on the ground far toward the town's west: he goes on by himself, and stops
    // where the ground ends (or something stands in his way), standing on his field's ground.
    at = PointerToward((own->pX >> 8) - 100000, own->pZ >> 8);
    ASSERT_TRUE(PointAtTheGround(at, 0)) << MonstersShown();
    const int startX = own->pX, startZ = own->pZ;
    plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    plat::InjectInput(MainWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(FramesUntil([&] { return own->forcedMove == 1 && own->movingFlag == 1; }, 2s));
    ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; }, 120s))
        << "the double click's walk never ended: he stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8);
    EXPECT_EQ(own->forcedMove, 0);
    EXPECT_GT(std::abs(own->pX - startX) + std::abs(own->pZ - startZ), 32 * 256) << "he did not walk";
    EXPECT_TRUE(OnHisFieldsGround()) << "he stands off his field at " << (own->pX >> 8) << ", "
                                     << (own->pZ >> 8);
    const int endX = own->pX, endZ = own->pZ;
    Frames(60);
    EXPECT_EQ(own->pX, endX);
    EXPECT_EQ(own->pZ, endZ);
    KeepFrame("walk_end.png");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

} // namespace e2e
