#include "widget_fixture.h"

#include "base/game_timer.h"
#include "base/process_globals.h"
#include "engine/dx/font_manager.h"
#include "support/guards.h"
#include "widgets/grand_fury.h"
#include "widgets/item_info_box.h"
#include "widgets/relic.h"
#include "widgets/title_box.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using widget_test::Probe;

class GameCoreTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_;
    widget_test::HubGuard guard;
    widget_test::RegistryGuard registry;
    GameCore* hub = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        hub = new GameCore();
        lpGameCore = hub;
        hub->Init();
    }
    void TearDown() override { delete hub; }
    // A full-screen window holding one probe, in the boss-event window's main slot, its side
    // panel's, or the relic window.
    std::shared_ptr<Probe> Place(std::shared_ptr<UI::Window>& slot, const char* name) {
        slot = std::make_shared<UI::Window>(0, 0, 800, 600);
        slot->opaque = 0;
        auto probe = std::make_shared<Probe>(&log, name, 0, 0, 800, 600);
        slot->AddElement(probe);
        return probe;
    }
};

TEST_F(GameCoreTest, WholeSecondsRunAsTicksAndTheRestCarriesOver) {
    GameCoreTickAccumulator = 0.0;
    const struct {
        float frame;
        double left;
    } frames[] = {{2500.0f, 500.0}, {600.0f, 100.0}, {899.5f, 999.5}, {0.5f, 0.0}, {16.0f, 16.0}};
    for (const auto& f : frames) {
        hub->Update(f.frame);
        EXPECT_DOUBLE_EQ(GameCoreTickAccumulator, f.left) << "after a frame of " << f.frame;
    }
}

TEST_F(GameCoreTest, EveryFrameSlidesTheTitleLinesAndOnlyWholeSecondsAgeThem) {
    GameCoreTickAccumulator = 0.0;
    TitleBox& titles = *hub->titleBox;
    titles.AddText("News");
    const int life = titles.lines.front().life;
    for (int frame = 0; frame < 9; ++frame)
        hub->Update(100.0f);
    EXPECT_EQ(titles.lines.front().y, TitleBox::TEXT_Y) << "slid in by the frames' own time";
    EXPECT_EQ(titles.lines.front().life, life) << "900 ms is no whole second";
    hub->Update(100.0f);
    EXPECT_EQ(titles.lines.front().life, life - 1);
}

TEST_F(GameCoreTest, TheFirstFrameMeasuresFromTheEndOfInit) {
    GameCore fresh;
    plat::ClockAdvance(5000);
    fresh.Init();
    EXPECT_EQ(fresh.ready, 1);
    ASSERT_NE(fresh.frameTimer, nullptr);
    EXPECT_EQ(fresh.frameTimer, static_cast<CTimer*>(fresh.gameTimer));
    plat::ClockAdvance(16);
    EXPECT_NEAR(fresh.frameTimer->GetElapsedTime(), 16.0, 0.5);
}

TEST_F(GameCoreTest, ButtonsGoToTheFirstWindowThatTakesThemMovesToAll) {
    auto about = Place(hub->grandFury->window->aboutWindow, "about");
    auto main = Place(hub->grandFury->window->mainWindow, "main");
    auto relic = Place(hub->relic->window->window, "relic");
    CMouse& mouse = *hub->mouse;
    mouse.OnMove(30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"main:move", "about:move", "relic:move"}));

    const struct {
        int aboutTakes, mainTakes, relicTakes;
        int result;
        std::vector<std::string> asked;
    } cases[] = {
        {1, 1, 1, 1, {"about:button"}},
        {0, 1, 1, 1, {"about:button", "main:button"}},
        {0, 0, 1, 1, {"about:button", "main:button", "relic:button"}},
        {0, 0, 0, 0, {"about:button", "main:button", "relic:button"}},
    };
    for (const auto& c : cases) {
        about->takeButtons = c.aboutTakes;
        main->takeButtons = c.mainTakes;
        relic->takeButtons = c.relicTakes;
        log.clear();
        EXPECT_EQ(mouse.OnButton(WM_LBUTTONDOWN), c.result);
        EXPECT_EQ(log, c.asked);
    }

    // Any other button message is offered too, as kind -1.
    log.clear();
    EXPECT_EQ(mouse.OnButton(WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(about->seenKind, -1);
    EXPECT_EQ(log, (std::vector<std::string>{"about:button", "main:button", "relic:button"}));

    // The relic window is never asked for the wheel, keys or characters.
    log.clear();
    mouse.OnWheel(120);
    hub->keyboard->OnKey('K', 1);
    hub->keyboard->OnChar('k');
    EXPECT_EQ(log, (std::vector<std::string>{"about:wheel", "main:wheel", "main:key", "main:char"}));
}

TEST_F(GameCoreTest, AResizePlacesTheEventWindowsByTheBackBuffer) {
    testing_support::ScopedValue<IDirect3DDevice9*> noDevice(lpD3DDevice,
                                                             nullptr); // the size comes from the window
    testing_support::ScopedValue<int> width(WinSizeX, 1024), height(WinSizeY, 768);
    hub->grandFury->window->mainWindow = std::make_shared<UI::Window>(20, 20, 365, 375);
    hub->grandFury->window->aboutWindow = std::make_shared<UI::Window>(0, 0, 320, 374);
    hub->relic->window->window = std::make_shared<UI::Window>(20, 20, 330, 341);
    hub->OnResize();
    const struct {
        const char* what;
        std::shared_ptr<UI::Window> window;
        int x, y;
    } cases[] = {
        {"boss window", hub->grandFury->window->mainWindow, 256 - 182 + 30, 192 - 187 + 78},
        {"side panel", hub->grandFury->window->aboutWindow, 256 + 512 - 160 - 30, 192 - 187 + 78},
        {"relic window", hub->relic->window->window, 256 - 165 + 30, 192 - 170 + 70},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.window->GetX(), c.x) << c.what;
        EXPECT_EQ(c.window->GetY(), c.y) << c.what;
    }
}

TEST_F(GameCoreTest, SharesTheItemBoxAndLendsItsFontList) {
    const long before = hub->itemInfoBox.use_count();
    {
        std::shared_ptr<UI::ItemInfoBox> held = hub->GetItemInfoBox();
        EXPECT_EQ(held, hub->itemInfoBox);
        EXPECT_EQ(hub->itemInfoBox.use_count(), before + 1);
    }
    EXPECT_EQ(hub->itemInfoBox.use_count(), before);
    EXPECT_EQ(GetGameCoreFont(), hub->font);
    lpGameCore = nullptr;
    EXPECT_EQ(GetGameCoreFont(), nullptr);
    lpGameCore = hub;
}

} // namespace
