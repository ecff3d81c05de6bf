// A test window with texts and images, drawn and driven through the real hub: the window procedure
// feeds the mouse object, the hub offers the events to its windows, and GameCore::Render draws them
// into the back buffer. Set WIDGET_SNAPSHOT_DIR to keep the frames as PNG files.
#include "hub_input_fixture.h"

#include "widgets/bitmap_font.h"
#include "widgets/relic.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UI::Text;
using UI::Window;

// Large enough for the 365 x 375 window placed at (30, 12), whose far edges fall at 395 and 387.
constexpr int kScreenW = 440, kScreenH = 400;
constexpr uint32_t kRim = 0xC8A050;      // the frame's gold rim
constexpr uint32_t kTitleInk = 0xFFE8A0; // the box-title font's ink

std::string DataPath(const char* relative) {
    return std::string(GAME_DATA_DIR) + "/" + relative;
}

class HubFrameTest : public widget_test::HubInputFixture {
  protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<Text> button;
    int clicks = 0;

    void SetUp() override {
        screenWidth = kScreenW;
        screenHeight = kScreenH;
        HubInputFixture::SetUp();
        Build();
        // The hub's relic slot takes the test window, so the hub draws it and offers it events
        // along its ordinary path. This has to follow the base SetUp, which makes the world and
        // its hub.
        world->hub->relic->window->window = window;
    }
    // The window is released while the world still stands, because the base TearDown destroys the
    // world. The check covers a SetUp that stopped before Build made the window.
    void TearDown() override {
        if (window) window->Release();
        window.reset();
        button.reset();
        HubInputFixture::TearDown();
    }

    // Element positions count from the window's corner: the button at (220, 140) shows at (250,
    // 152) on the screen, and the test adds 30 and 12 to its coordinates for that reason.
    void Build() {
        window = std::make_shared<Window>(30, 12, 365, 375);
        window->background = UI::ImageLoader::Load(DataPath("image/ui/window/window.png"));
        window->draggable = 1;
        // The strip a drag can start from, in window coordinates. The later press at screen (100,
        // 20) is (70, 8) here, inside its 30 rows.
        window->caption = {0, 0, 365, 30};

        auto title = std::make_shared<UI::BitmapFont>(0, 8, 365, 16);
        title->SetID(1);
        title->LoadDescription(DataPath("game/fonts/messagebox.dat").c_str());
        title->pageImage = UI::ImageLoader::Load(DataPath("game/fonts/messagebox.png"));
        title->centred = 1;
        title->SetText("Widget Test Window");
        window->AddElement(title);

        auto shadowed = std::make_shared<Text>(std::string("A label with a drop shadow"),
                                               Base::Rect{20, 44, 320, 20}, 1, 0xFFFFFFFF);
        shadowed->shadow = 1;
        shadowed->shadowOffset = 2;
        window->AddElement(shadowed);

        auto outlined = std::make_shared<Text>(std::string("An outlined label"), Base::Rect{20, 72, 320, 20},
                                               1, 0xFFFFE080);
        outlined->outlineColour = 0xFF802000;
        window->AddElement(outlined);

        auto named = std::make_shared<Text>(20, 100, 320, 40);
        named->nameMode = 1;
        named->nameColour = 0xFF80C0FF;
        named->SetText(std::string("Mira: meet me by the east gate"));
        window->AddElement(named);

        auto wrapped = std::make_shared<Text>(20, 126, 150, 80);
        wrapped->multiLine = 1;
        wrapped->wrapWidth = 140;
        wrapped->colour = 0xFFD0D0D0;
        wrapped->SetText(std::string("This long line is broken into pieces at a set pixel width."));
        window->AddElement(wrapped);

        button =
            std::make_shared<Text>(std::string("[ Click me ]"), Base::Rect{220, 140, 110, 20}, 1, 0xFFFFFFFF);
        button->SetID(6);
        button->hoverColour = 0xFFFFFF00;
        // The handler writes to the fixture's counter through the captured pointer, so it must not
        // be called once the fixture is gone.
        button->clickEvent = UIEventRegistry::Register([this](const UIEventArgs&) { ++clicks; });
        window->AddElement(button);

        // A window serving as an element of another. The page inside it is given the picture's own
        // size, 224 x 96, and ends at row 122 of the 130 available.
        auto inner = std::make_shared<Window>(20, 230, 325, 130);
        inner->fillColour = 0xA0203050;
        auto page = std::make_shared<Window>(10, 26, 224, 96);
        page->background = UI::ImageLoader::Load(DataPath("game/fonts/messagebox.png"));
        inner->AddElement(page);
        inner->AddElement(std::make_shared<Text>(std::string("An inner window holding the glyph page:"),
                                                 Base::Rect{10, 6, 300, 20}, 0, 0xFFA0E0A0));
        window->AddElement(inner);
    }
};

// The steps build on one another: the pointer's place, the hover state and the click count carry
// over, so reordering them changes what the later checks mean.
TEST_F(HubFrameTest, ATestWindowDrawsAndTakesInputThroughTheHub) {
    DrawFrame("hub_frame_1.png");
    EXPECT_EQ(world->Pixel(30 + 1, 12 + 100), kRim) << "the frame's rim at the window's left edge";
    // This is the colour DrawFrame clears to, and column 29 is the last one before the window's
    // edge at 30.
    EXPECT_EQ(world->Pixel(29, 100), 0x101418u) << "nothing left of the window";
    EXPECT_GT(Count(30, 12 + 8, 365, 16, kTitleInk), 100) << "the bitmap-font title";
    const int buttonLit = world->Count(30 + 220, 12 + 140, 110, 20, [](uint32_t p) { return p == 0xFFFFFF; });
    EXPECT_GT(buttonLit, 20) << "the clickable label in white";

    // Hovering turns the label yellow; a click reaches it through the window procedure and the hub.
    pointer.MoveTo(30 + 240, 12 + 148);
    // The pointer stands at (20, 8) within the 110 x 20 label.
    EXPECT_EQ(button->hovered, 1);
    DrawFrame("hub_frame_2.png");
    // The move changes the state, but the new colour reaches the back buffer only with another
    // draw.
    EXPECT_GT(Count(30 + 220, 12 + 140, 110, 20, 0xFFFF00), 20);
    pointer.Press();
    pointer.Release();
    EXPECT_EQ(clicks, 1);

    // Dragged by its caption.
    pointer.MoveTo(100, 20);
    pointer.Press();
    EXPECT_EQ(window->dragging, 1);
    pointer.MoveTo(60, 10);
    pointer.Release();
    EXPECT_EQ(window->dragging, 0);
    // The pointer went from (100, 20) to (60, 10), a shift of -40 and -10. The window would land
    // at x = 30 - 40 = -10 and is held at 0, while y = 12 - 10 = 2 stands.
    EXPECT_EQ(window->GetX(), 0);
    EXPECT_EQ(window->GetY(), 2);
    DrawFrame("hub_frame_3.png");
    EXPECT_EQ(world->Pixel(1, 2 + 100), kRim) << "drawn where it was dragged";
    EXPECT_EQ(clicks, 1) << "the caption press is no click on the label";
}

} // namespace
