/*
 * Exercises the hub that owns the game's windows: its frame timing, the order in which it offers
 * input, its placement of windows after a resize and its drawing order. The fixture makes a new
 * hub for each test and publishes it in lpGameCore. Most order tests swap full-screen windows into
 * the hub's slots, each holding a probe that writes its name and the call into a shared log. The
 * test then calls the hub's mouse, keyboard or Render and compares the log with the expected
 * sequence.
 */
#include "widget_fixture.h"

#include "base/game_timer.h"
#include "base/process_globals.h"
#include "engine/dx/font_manager.h"
#include "support/guards.h"
#include "widgets/grand_fury.h"
#include "widgets/input_box.h"
#include "widgets/item_info_box.h"
#include "widgets/message_box.h"
#include "widgets/relic.h"
#include "widgets/title_box.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using widget_test::Probe;

// The probes write into log through a pointer, so the hub and the windows it holds are deleted in
// TearDown, before the fixture's members are destroyed.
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
        // The slot is taken by reference, so this replaces the window the hub itself holds. The
        // probe is returned for the test to set what it takes.
        slot = std::make_shared<UI::Window>(0, 0, 800, 600);
        // Keeps the window from taking input on its own account: the result is 1 only when a probe
        // takes the message.
        slot->opaque = 0;
        auto probe = std::make_shared<Probe>(&log, name, 0, 0, 800, 600);
        slot->AddElement(probe);
        return probe;
    }
};

TEST_F(GameCoreTest, WholeSecondsRunAsTicksAndTheRestCarriesOver) {
    // The accumulator is a global, so a remainder from an earlier test would shift the results.
    GameCoreTickAccumulator = 0.0;
    // The remainders run 2500 - 2000 = 500, then 1100 - 1000 = 100, then 999.5, which is just
    // short of a tick, then exactly 1000, which leaves 0. Halves are exact in binary, so no
    // rounding creeps in.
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
    // The tenth frame completes the 1000 ms, and the line loses one unit of life.
    hub->Update(100.0f);
    EXPECT_EQ(titles.lines.front().life, life - 1);
}

TEST_F(GameCoreTest, TheFirstFrameMeasuresFromTheEndOfInit) {
    GameCore fresh;
    // Time passes between construction and Init. A timer started by the constructor would show
    // 5016 ms at the end instead of 16.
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
    // Moves reach the main window before the side panel, while buttons below ask the side panel
    // first.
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
    // After the last case no probe takes anything, so each log shows every window that is asked:
    // the side panel and main window for the wheel, the main window alone for keys and characters.
    mouse.OnWheel(120);
    hub->keyboard->OnKey('K', 1);
    hub->keyboard->OnChar('k');
    EXPECT_EQ(log, (std::vector<std::string>{"about:wheel", "main:wheel", "main:key", "main:char"}));
}

TEST_F(GameCoreTest, AResizePlacesTheEventWindowsByTheBackBuffer) {
    // Without a device the hub falls back on WinSizeX and WinSizeY, which lets the test choose the
    // size.
    testing_support::ScopedValue<IDirect3DDevice9*> noDevice(lpD3DDevice,
                                                             nullptr); // the size comes from the window
    testing_support::ScopedValue<int> width(WinSizeX, 1024), height(WinSizeY, 768);
    hub->grandFury->window->mainWindow = std::make_shared<UI::Window>(20, 20, 365, 375);
    hub->grandFury->window->aboutWindow = std::make_shared<UI::Window>(0, 0, 320, 374);
    hub->relic->window->window = std::make_shared<UI::Window>(20, 20, 330, 341);
    hub->OnResize();
    // The boss and relic windows are centred on a quarter of the screen, (256, 192), then shifted.
    // The boss window lands at x = 256 - 182 + 30 = 104 and y = 192 - 187 + 78 = 83, with half
    // sizes cut to whole pixels. The side panel is centred on three quarters of the width, 768,
    // and shifted left to x = 578.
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
    // Compared with the count found at the start, not with 1, so other holders inside the hub do
    // not matter.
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
    // Put back before TearDown deletes the hub.
    lpGameCore = hub;
}

// The input box and the message box ahead of the event windows: each kind of input goes to its own
// windows in their order and stops at the first that takes it; moves reach all of them.
TEST_F(GameCoreTest, EachInputAsksItsWindowsInOrderUntilOneTakesIt) {
    auto input = Place(hub->inputBox->window, "input");
    auto box = Place(hub->messageBox->current, "box");
    auto about = Place(hub->grandFury->window->aboutWindow, "about");
    auto main = Place(hub->grandFury->window->mainWindow, "main");
    auto relic = Place(hub->relic->window->window, "relic");
    // The order has to match the Taker values below, since a probe's index is compared with them.
    // NONE is -1, so it matches no probe.
    const std::vector<std::shared_ptr<Probe>> probes = {input, box, about, main, relic};
    CMouse& mouse = *hub->mouse;
    CKeyboard& keyboard = *hub->keyboard;

    for (const auto& probe : probes)
        probe->takeButtons = probe->takeWheel = probe->takeChars = probe->takeKeys = 1;
    mouse.OnMove(30, 30);
    EXPECT_EQ(log,
              (std::vector<std::string>{"input:move", "box:move", "main:move", "about:move", "relic:move"}))
        << "a move reaches every window, though the input box takes everything else";

    enum Taker { NONE = -1, INPUT, BOX, ABOUT, MAIN, RELIC };
    // In two cases the willing window is one that is not asked: the message box for a character
    // and the relic window for the wheel. The result is then 0, and the log shows the windows that
    // were asked in vain.
    const struct {
        const char* what;
        Taker taker;
        int result;
        std::vector<std::string> asked;
    } cases[] = {
        {"key taken by the input box", INPUT, 1, {"input:key"}},
        {"key taken by the message box", BOX, 1, {"input:key", "box:key"}},
        {"key taken by the event window", MAIN, 1, {"input:key", "box:key", "main:key"}},
        {"key nobody takes", NONE, 0, {"input:key", "box:key", "main:key"}},
        {"character taken by the input box", INPUT, 1, {"input:char"}},
        {"character the message box would take", BOX, 0, {"input:char", "main:char"}},
        {"character taken by the event window", MAIN, 1, {"input:char", "main:char"}},
        {"wheel taken by the input box", INPUT, 1, {"input:wheel"}},
        {"wheel taken by the side panel", ABOUT, 1, {"input:wheel", "about:wheel"}},
        {"wheel the relic window would take", RELIC, 0, {"input:wheel", "about:wheel", "main:wheel"}},
        {"button taken by the message box", BOX, 1, {"input:button", "box:button"}},
        {"button taken by the relic window",
         RELIC,
         1,
         {"input:button", "box:button", "about:button", "main:button", "relic:button"}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < probes.size(); ++i) {
            const int takes = static_cast<int>(i) == c.taker ? 1 : 0;
            probes[i]->takeButtons = probes[i]->takeWheel = probes[i]->takeChars = probes[i]->takeKeys =
                takes;
        }
        log.clear();
        int result = -1;
        // The kind of input is read from the first expected entry, "input:key" giving "key", so
        // every case needs a non-empty list.
        const std::string kind = c.asked.front().substr(c.asked.front().find(':') + 1);
        if (kind == "key")
            result = keyboard.OnKey('K', 1);
        else if (kind == "char")
            result = keyboard.OnChar('k');
        else if (kind == "wheel")
            result = mouse.OnWheel(120);
        else
            result = mouse.OnButton(WM_LBUTTONDOWN);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(log, c.asked) << c.what;
    }
}

// The hub's windows are drawn in a fixed order: the input box, the boss event's window and side
// panel, the message box, the relic window last (on top).
TEST_F(GameCoreTest, RenderDrawsTheWindowsInTheirOrder) {
    // The windows are placed in a different order from the one they are drawn in, so the log
    // cannot come out right merely by following placement.
    auto input = Place(hub->inputBox->window, "input");
    auto box = Place(hub->messageBox->current, "box");
    auto about = Place(hub->grandFury->window->aboutWindow, "about");
    auto main = Place(hub->grandFury->window->mainWindow, "main");
    auto relic = Place(hub->relic->window->window, "relic");
    hub->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"input:render", "main:render", "about:render", "box:render",
                                             "relic:render"}));
    log.clear();
    // Hiding the windows themselves is enough: their probes are left visible and still must not be
    // drawn.
    for (const std::shared_ptr<UI::Window>& w :
         {hub->inputBox->window, hub->messageBox->current, hub->grandFury->window->aboutWindow,
          hub->grandFury->window->mainWindow, hub->relic->window->window})
        w->visible = 0;
    hub->Render();
    EXPECT_TRUE(log.empty()) << "hidden windows draw nothing";
}

} // namespace
