/*
 * Checks how a Window draws, routes input and gives up its children, by calling it directly and
 * then looking at screen pixels, event counts and the calls recorded by probe children. The probes
 * write "name:call" entries into one shared log, so a single comparison proves both who was
 * reached and in what order. Entries pile up until a test clears them, so a later comparison must
 * clear first or expect the earlier ones too. Input tests set the hub's one mouse object and pass
 * its address on, so position and kind last until the next placement.
 */
#include "widget_fixture.h"

#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using UI::Window;
using widget_test::Probe;

// Pixels are compared with these masked by 0xFFFFFF, because the expected values carry no alpha
// byte: 0xFFC00000 should read back as 0xC00000.
constexpr uint32_t kRed = 0xFFC00000, kBlue = 0xFF0000C0;

class WindowTest : public widget_test::WidgetFixture {
  protected:
    // Probes are given this vector's address and write to it long after construction; as a fixture
    // member it outlives the windows and children local to a test body.
    std::vector<std::string> log;
    CMouse& Mouse() { return *hub->mouse; }
    // The pointer placed without offering the move to anyone.
    CMouse& At(int x, int y, int kind) {
        Mouse().x = x;
        Mouse().y = y;
        Mouse().kind = kind;
        return Mouse();
    }
};

TEST_F(WindowTest, DrawsAtTheParentOriginWithinTheClip) {
    Window window(10, 10, 40, 30);
    window.fillColour = kRed;
    // The corner lands on 5 + 10 = 15 on both axes. Width 40 fits the 100 offered, so columns 15
    // to 54 are lit; height 30 is cut to the 20 offered, so rows 15 to 34 are.
    window.RenderContainer(5, 5, 100, 20, 0, 0, -1, -1);
    EXPECT_EQ(Pixel(15, 15), kRed & 0xFFFFFF);
    EXPECT_EQ(Pixel(54, 34), kRed & 0xFFFFFF);
    EXPECT_EQ(Pixel(55, 20), 0u) << "width";
    EXPECT_EQ(Pixel(20, 35), 0u) << "height limited by the clip";
    EXPECT_EQ(Pixel(14, 20), 0u);

    // Without this wipe the red from the first drawing would still be counted as lit.
    ClearScreen();
    window.RenderContainer(5, 5, 0, 20, 0, 0, -1, -1);
    EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0) << "no room, nothing drawn";
}

TEST_F(WindowTest, ChildrenDrawFirstToLastAndTakeTheCutOnlyWhenTheyUseIt) {
    Window window(10, 10, 100, 80);
    auto under = std::make_shared<Window>(0, 0, 30, 30);
    under->fillColour = kRed;
    auto over = std::make_shared<Window>(10, 10, 30, 30);
    over->fillColour = kBlue;
    auto withCut = std::make_shared<Probe>(&log, "cut");
    auto withoutCut = std::make_shared<Probe>(&log, "nocut");
    withoutCut->usesCut = 0;
    auto top = std::make_shared<Probe>(&log, "overlay");
    window.AddElement(under);
    window.AddElement(over);
    window.AddElement(withCut);
    window.AddElement(withoutCut);
    window.overlay = top;

    // The corner becomes (12, 13), and the children's room is the smaller of window size and clip
    // on each axis: min(100, 60) = 60 wide, min(80, 200) = 80 high. The cut (4, 5) is handed on,
    // or replaced by zeros for a child that does not use it.
    window.RenderContainer(2, 3, 60, 200, 4, 5, -1, -1);
    EXPECT_EQ(Pixel(22, 23), kBlue & 0xFFFFFF) << "the later child lies on top";
    EXPECT_EQ(Pixel(15, 16), kRed & 0xFFFFFF);
    EXPECT_EQ(withCut->render, (Probe::Call{12, 13, 60, 80, 4, 5}));
    EXPECT_EQ(withoutCut->render, (Probe::Call{12, 13, 60, 80, 0, 0}));
    EXPECT_EQ(top->render, (Probe::Call{12, 13, 60, 80, 4, 5}));
    EXPECT_EQ(log, (std::vector<std::string>{"cut:render", "nocut:render", "overlay:render"}));
}

TEST_F(WindowTest, TheBackgroundKeepsItsOwnSizeAndShowsFromTheCut) {
    // Green is ten times the column number, so a pixel's colour tells which image column was drawn
    // there.
    WritePng("bg.png", 20, 10, [](int x, int) { return 0xFF000000u | uint32_t(x * 10) << 8; });
    Window window(0, 0, 60, 40);
    window.background = UI::ImageLoader::Load("bg.png");
    ASSERT_TRUE(window.background);
    window.RenderContainer(10, 10, 160, 120, 5, 0, -1, -1);
    // With a cut of 5, image column 5 falls on x 10 and the last one, 19, on x 24 with green 190.
    // The ten rows end at y 19, although the window is 40 high.
    EXPECT_TRUE(widget_test::Near(Pixel(10, 12), uint32_t(50) << 8)) << "column 5 at the window's corner";
    EXPECT_TRUE(widget_test::Near(Pixel(24, 12), uint32_t(190) << 8));
    EXPECT_EQ(Pixel(30, 12), 0u) << "a smaller image is not stretched";
    EXPECT_EQ(Pixel(12, 20), 0u);
}

TEST_F(WindowTest, InputGoesFromTheLastChildToTheFirstUntilOneTakesIt) {
    Window window(0, 0, 100, 100);
    // An opaque window could take the press itself, which would spoil the 0 expected when neither
    // child takes it.
    window.opaque = 0;
    auto first = std::make_shared<Probe>(&log, "first");
    auto second = std::make_shared<Probe>(&log, "second");
    window.AddElement(first);
    window.AddElement(second);
    const struct {
        int firstTakes, secondTakes;
        int result;
        std::vector<std::string> asked;
    } cases[] = {
        {0, 1, 1, {"second:button"}},
        {1, 0, 1, {"second:button", "first:button"}},
        {0, 0, 0, {"second:button", "first:button"}},
    };
    for (const auto& c : cases) {
        first->takeButtons = first->takeWheel = first->takeChars = c.firstTakes;
        second->takeButtons = second->takeWheel = second->takeChars = c.secondTakes;
        log.clear();
        EXPECT_EQ(window.OnMouseButton(&At(5, 5, 1), 0, 0, 160, 120, 0, 0), c.result);
        EXPECT_EQ(log, c.asked);
        log.clear();
        EXPECT_EQ(window.OnMouseWheel(&At(5, 5, 8), 0, 0, 160, 120, 0, 0), c.result);
        EXPECT_EQ(window.OnChar(hub->keyboard), c.result);
    }
    // Keys reach every child; the window reports them taken when any child took one.
    first->takeKeys = 1;
    log.clear();
    EXPECT_EQ(window.OnKey(hub->keyboard), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"second:key", "first:key"}));
    // Moves reach every child too.
    log.clear();
    window.OnMouseMove(&At(5, 5, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"second:move", "first:move"}));
}

TEST_F(WindowTest, AnOpaqueWindowUnderThePointerTakesClicksOnItsBackground) {
    const struct {
        int opaque;
        int pointerX;
        int taken;
    } cases[] = {{1, 50, 1}, {0, 50, 0}, {1, 150, 0}};
    for (const auto& c : cases) {
        // A new window for each case keeps hover state from carrying over. It covers x 20 to 119,
        // so 50 is inside and 150 outside.
        Window window(20, 20, 100, 60);
        window.opaque = c.opaque;
        window.OnMouseMove(&At(c.pointerX, 40, 0), 0, 0, 160, 120, 0, 0);
        EXPECT_EQ(window.OnMouseButton(&At(c.pointerX, 40, 1), 0, 0, 160, 120, 0, 0), c.taken)
            << c.opaque << " at " << c.pointerX;
    }
}

TEST_F(WindowTest, ClickAndHoverEventsFireOnTheirOwnConditions) {
    int clicks = 0, hovers = 0;
    Window window(20, 20, 40, 30);
    window.clickEvent = UIEventRegistry::Register([&](const UIEventArgs&) { ++clicks; });
    window.hoverEvent = UIEventRegistry::Register([&](const UIEventArgs&) { ++hovers; });
    const struct {
        int x, y, kind;
        int clicks;
    } presses[] = {{20, 20, 1, 1}, {59, 49, 1, 1}, {60, 30, 1, 0},
                   {30, 50, 1, 0}, {30, 30, 2, 0}, {30, 30, 3, 0}};
    // The window covers x 20 to 59 and y 20 to 49, so x 60 and y 50 are already outside. No move
    // comes before these presses: the press position and kind alone must decide.
    for (const auto& p : presses) {
        clicks = 0;
        window.OnMouseButton(&At(p.x, p.y, p.kind), 0, 0, 160, 120, 0, 0);
        EXPECT_EQ(clicks, p.clicks) << p.x << "," << p.y << " kind " << p.kind;
    }
    window.clickKind = 3;
    clicks = 0;
    window.OnMouseButton(&At(30, 30, 3), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(clicks, 1) << "the click kind decides";

    // The hover event fires on each crossing of the border, in or out, and not on moves that stay
    // on one side: entering at (25, 25) gives 1, leaving at (70, 70) gives 2, returning gives 3.
    const int path[][2] = {{5, 5}, {25, 25}, {30, 30}, {35, 35}, {70, 70}, {80, 80}, {30, 30}};
    const int expected[] = {0, 1, 1, 1, 2, 2, 3};
    for (size_t i = 0; i < std::size(path); ++i) {
        window.OnMouseMove(&At(path[i][0], path[i][1], 0), 0, 0, 160, 120, 0, 0);
        EXPECT_EQ(hovers, expected[i]) << "move " << i;
    }
    EXPECT_EQ(window.IsHovered(), 1);
    window.visible = 0;
    EXPECT_EQ(window.IsHovered(), 0);
}

TEST_F(WindowTest, TheCaptionDragsTheWindowButNeverPastTheScreenCorner) {
    Window window(50, 40, 60, 50);
    window.draggable = 1;
    // The caption is relative to the window's corner, so here it covers screen x 50 to 109 and y
    // 40 to 51.
    window.caption = {0, 0, 60, 12};
    auto inCaption = std::make_shared<Probe>(&log, "button", 40, 2, 10, 8);
    inCaption->takeButtons = 1;
    window.AddElement(inCaption);

    // The press lies 5 pixels right of and below the corner, and the drag keeps that offset: the
    // pointer at (75, 60) puts the window at (70, 55).
    EXPECT_EQ(window.OnMouseButton(&At(55, 45, 1), 0, 0, 160, 120, 0, 0), 1);
    EXPECT_EQ(window.dragging, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"button:button"})) << "a child in the caption still gets it";
    window.OnMouseMove(&At(75, 60, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(window.GetX(), 70);
    EXPECT_EQ(window.GetY(), 55);
    // The kept offset would give (-3, -4); each coordinate is held at 0 instead.
    window.OnMouseMove(&At(2, 1, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(window.GetX(), 0);
    EXPECT_EQ(window.GetY(), 0);
    EXPECT_EQ(window.home, (Base::Rect{50, 40, 60, 50})) << "dragging leaves the home rectangle";

    // Kind 2 ends the drag, so the next move must leave the window where it is.
    window.OnMouseButton(&At(2, 1, 2), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(window.dragging, 0);
    window.OnMouseMove(&At(90, 90, 2), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(window.GetX(), 0);

    // Below the caption a press does not start a drag.
    inCaption->takeButtons = 0;
    EXPECT_EQ(window.OnMouseButton(&At(10, 30, 1), 0, 0, 160, 120, 0, 0), 0);
    EXPECT_EQ(window.dragging, 0);
}

TEST_F(WindowTest, AHiddenWindowNeitherDrawsNorPassesAnythingOn) {
    Window window(0, 0, 100, 100);
    window.fillColour = kRed;
    auto child = std::make_shared<Probe>(&log, "child");
    // The child would take whatever it is offered, so the zeros below can only mean that it was
    // not asked.
    child->takeButtons = child->takeKeys = child->takeChars = child->takeWheel = 1;
    window.AddElement(child);
    window.visible = 0;
    window.RenderContainer(0, 0, 160, 120, 0, 0, -1, -1);
    window.Update(16.0f);
    window.OnMouseMove(&At(5, 5, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(window.OnMouseButton(&At(5, 5, 1), 0, 0, 160, 120, 0, 0), 0);
    EXPECT_EQ(window.OnMouseWheel(&At(5, 5, 8), 0, 0, 160, 120, 0, 0), 0);
    EXPECT_EQ(window.OnKey(hub->keyboard), 0);
    EXPECT_EQ(window.OnChar(hub->keyboard), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0);
}

TEST_F(WindowTest, RemovingAndReleasingGiveBackWhatTheChildrenHold) {
    WritePng("bg.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    Window window(0, 0, 10, 10);
    // The image goes straight into the window with no copy kept by the test; otherwise the cache
    // could not be expected to be empty after Release.
    window.background = UI::ImageLoader::Load("bg.png");
    auto a = std::make_shared<Probe>(&log, "a");
    auto b = std::make_shared<Probe>(&log, "b");
    window.AddElement(a);
    window.AddElement(b);
    EXPECT_EQ(window.RemoveElement(a), 1);
    // A repeated removal finds nothing, returns 0 and does not release the child a second time.
    EXPECT_EQ(window.RemoveElement(a), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:release"}));
    window.Release();
    EXPECT_EQ(log, (std::vector<std::string>{"a:release", "b:release"}));
    EXPECT_TRUE(window.children.empty());
    EXPECT_FALSE(window.background);
    EXPECT_TRUE(UI::ImageCache.empty());
}

TEST_F(WindowTest, AHandlerMayClearTheWindowThatOffersItsClick) {
    auto window = std::make_shared<Window>(0, 0, 100, 100);
    for (int i = 0; i < 4; ++i)
        window->AddElement(std::make_shared<Probe>(&log, "p" + std::to_string(i)));
    // The handler empties the child list while OnMouseButton is still running, so that call must
    // not rely on positions or counts taken before the event. Capturing the pointer by reference
    // adds no further owner of the window.
    window->clickEvent = UIEventRegistry::Register([&](const UIEventArgs&) { window->Release(); });
    EXPECT_EQ(window->OnMouseButton(&At(5, 5, 1), 0, 0, 160, 120, 0, 0), 0);
    EXPECT_TRUE(window->children.empty());
}

} // namespace
