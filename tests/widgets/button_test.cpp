// Buttons, radio groups, image boxes and dropdown menus, driven by input posted to the game window
// (the hub hands it to a test window) or called directly, and drawn into the back buffer.
#include "hub_input_fixture.h"

#include "widgets/button.h"
#include "widgets/dropdown_menu.h"
#include "widgets/group.h"
#include "widgets/image_box.h"
#include "widgets/relic.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using UI::Button;
using widget_test::Probe;

// Colours without alpha, as Pixel returns them. The pictures add 0xFF000000 to be opaque.
constexpr uint32_t NORMAL = 0xC00000, HOVER = 0x00C000, DISABLED = 0x0000C0;

// A full-screen test window in the relic window's slot, which the hub offers buttons and moves.
class ButtonTest : public widget_test::HubInputFixture {
  protected:
    std::shared_ptr<UI::Window> window;
    std::vector<std::string> log;
    // Counts the events of every button made by AddButton, so tests set it back to 0 before the
    // step they measure.
    int fired = 0;

    // The base runs first because it provides the world used on the next lines. Placing the window
    // in the hub's slot is what lets posted input and drawn frames reach the elements added to it.
    void SetUp() override {
        HubInputFixture::SetUp();
        world->WritePng("n.png", 30, 20, [](int, int) { return 0xFF000000u | NORMAL; });
        world->WritePng("h.png", 30, 20, [](int, int) { return 0xFF000000u | HOVER; });
        world->WritePng("d.png", 30, 20, [](int, int) { return 0xFF000000u | DISABLED; });
        window = std::make_shared<UI::Window>(0, 0, screenWidth, screenHeight);
        window->opaque = 0;
        world->hub->relic->window->window = window;
    }
    // Goes in the reverse order of SetUp: the window is released before the base takes its world
    // down.
    void TearDown() override {
        window->Release();
        window.reset();
        HubInputFixture::TearDown();
    }
    // The button has the same 30 x 20 size as its pictures. Give different ids to buttons that
    // share a group, because the group remembers its choice by id.
    std::shared_ptr<Button> AddButton(int x, int y, int id = 1) {
        auto button = std::make_shared<Button>(x, y, 30, 20);
        button->SetID(id);
        button->SetImages("n.png", "h.png");
        button->disabledImage = UI::ImageLoader::Load("d.png");
        button->eventId = UIEventRegistry::Register([this](const UIEventArgs&) { ++fired; });
        window->AddElement(button);
        return button;
    }
    // Draws a whole frame before reading the pixel. This is not a plain read: drawing also clears
    // the hover of a disabled button, fires a held repeat button and updates radio buttons.
    uint32_t Shown(int x, int y) {
        DrawFrame("button.png");
        return world->Pixel(x, y);
    }
};

// The button covers x 100 to 130 and y 100 to 120 with both far edges included, so (130, 120)
// fires while x 131 does not.
TEST_F(ButtonTest, FiresOnALeftPressInsideItsRectangle) {
    auto button = AddButton(100, 100);
    const struct {
        const char* what;
        UINT message;
        int x, y;
        int fires;
    } cases[] = {
        {"left press inside", WM_LBUTTONDOWN, 110, 110, 1},
        {"press on the right and bottom edges", WM_LBUTTONDOWN, 130, 120, 1},
        {"left release inside", WM_LBUTTONUP, 110, 110, 0},
        {"right press inside", WM_RBUTTONDOWN, 110, 110, 0},
        {"left press just outside", WM_LBUTTONDOWN, 131, 110, 0},
        {"left press above", WM_LBUTTONDOWN, 110, 99, 0},
    };
    for (const auto& c : cases) {
        if (c.message == WM_LBUTTONUP) {
            // Pressed beside the button and let go over it.
            pointer.MoveTo(300, 300);
            pointer.Press();
            pointer.MoveTo(c.x, c.y);
            // Reset after the press and the move, so that the release alone is counted.
            fired = 0;
            pointer.Release();
        } else {
            pointer.MoveTo(c.x, c.y);
            fired = 0;
            c.message == WM_RBUTTONDOWN ? pointer.RightPress() : pointer.Press();
        }
        EXPECT_EQ(fired, c.fires) << c.what;
        // Lets go of whatever this case pressed, so that the next one starts with no mouse button
        // down.
        if (c.message == WM_RBUTTONDOWN) pointer.RightRelease();
        if (c.message == WM_LBUTTONDOWN) pointer.Release();
    }
}

TEST_F(ButtonTest, AButtonWithoutAnEventLetsTheClickFallThrough) {
    // The probe fills the window and was added before the button. The button is offered the press
    // first, and the probe logs it only when the button does not take it.
    auto below = std::make_shared<Probe>(&log, "below", 0, 0, screenWidth, screenHeight);
    below->takeButtons = 1;
    window->AddElement(below);
    auto button = AddButton(100, 100);
    // The list is built once, before the loop, so its second entry still holds the registered id
    // after the first round has set the button's id to 0.
    for (int eventId : {0, button->eventId}) {
        button->eventId = eventId;
        fired = 0;
        pointer.MoveTo(110, 110);
        // Cleared after the move, so that the log can hold nothing but the press.
        log.clear();
        pointer.Press();
        const bool fallsThrough = eventId == 0;
        EXPECT_EQ(log, fallsThrough ? std::vector<std::string>{"below:button"} : std::vector<std::string>{})
            << "event id " << eventId;
        EXPECT_EQ(fired, fallsThrough ? 0 : 1);
        pointer.Release();
    }
}

TEST_F(ButtonTest, ShowsTheHoverPictureUnderThePointerAndTheDisabledOneWhenDisabled) {
    auto button = AddButton(100, 100);
    EXPECT_EQ(Shown(115, 110), NORMAL);
    Input(WM_MOUSEMOVE, 0, 115, 110);
    EXPECT_EQ(button->hovered, 1);
    EXPECT_EQ(Shown(115, 110), HOVER);
    Input(WM_MOUSEMOVE, 0, 200, 200);
    EXPECT_EQ(Shown(115, 110), NORMAL) << "leaving clears the hover";

    // The hover is set before disabling, so there is one to drop. It is the draw inside Shown that
    // clears it, and so the hovered check must follow that call.
    Input(WM_MOUSEMOVE, 0, 115, 110);
    button->disabled = 1;
    EXPECT_EQ(Shown(115, 110), DISABLED);
    EXPECT_EQ(button->hovered, 0) << "a disabled button drops its hover when drawn";
    pointer.MoveTo(116, 111);
    pointer.Press();
    EXPECT_EQ(button->hovered, 0);
    EXPECT_EQ(fired, 0) << "no clicks while disabled";
    pointer.Release();
}

TEST_F(ButtonTest, AToggleWithoutAGroupFlipsOnEachClick) {
    auto button = AddButton(100, 100);
    button->toggle = 1;
    for (int expected : {1, 0, 1}) {
        Click(110, 110);
        // The selected state uses the hover picture, so the pointer is moved away first. Otherwise
        // a hover could pass for a selection.
        Input(WM_MOUSEMOVE, 0, 300, 300);
        EXPECT_EQ(button->selected, expected);
        EXPECT_EQ(Shown(110, 110), expected ? HOVER : NORMAL);
    }
    // Switching off fires as well as switching on.
    EXPECT_EQ(fired, 3);
}

// The group holds the selected id, and each button compares itself with it when drawn. Between a
// click and the next frame, the button selected before still has selected == 1, so code that needs
// the current choice should read group->selectedId.
TEST_F(ButtonTest, ToggleButtonsInAGroupActAsRadioButtons) {
    auto group = std::make_shared<UI::Group>();
    auto first = AddButton(100, 100, 11);
    auto second = AddButton(200, 100, 12);
    for (auto& b : {first, second}) {
        b->toggle = 1;
        b->group = group;
    }
    Click(110, 110);
    Input(WM_MOUSEMOVE, 0, 300, 300);
    EXPECT_EQ(group->selectedId, 11);
    Click(110, 110);
    EXPECT_EQ(first->selected, 1) << "clicking the selected member keeps it selected";

    Click(210, 110);
    Input(WM_MOUSEMOVE, 0, 300, 300);
    EXPECT_EQ(group->selectedId, 12);
    EXPECT_EQ(first->selected, 1) << "the first learns of it when it is drawn";
    DrawFrame("radio.png");
    EXPECT_EQ(first->selected, 0);
    EXPECT_EQ(world->Pixel(110, 110), NORMAL);
    EXPECT_EQ(world->Pixel(210, 110), HOVER);
}

// The press fires once and sets held, then each drawn frame fires once more: 1 + 3 = 4. A release
// clears held even when the pointer has left the button, which is what ends the repeating.
TEST_F(ButtonTest, ARepeatButtonFiresEveryFrameWhileHeldUntilAReleaseAnywhere) {
    auto button = AddButton(100, 100);
    button->repeat = 1;
    pointer.MoveTo(110, 110);
    pointer.Press();
    EXPECT_EQ(fired, 1) << "the press";
    EXPECT_EQ(button->held, 1);
    for (int frame = 0; frame < 3; ++frame)
        DrawFrame("repeat.png");
    EXPECT_EQ(fired, 4) << "one per drawn frame";
    pointer.MoveTo(300, 300);
    pointer.Release();
    EXPECT_EQ(button->held, 0) << "released outside the button";
    DrawFrame("repeat.png");
    EXPECT_EQ(fired, 4);
}

// The room left is the clip size less the button's position. A clip height of 25 leaves 25 - 10 =
// 15 rows and one of 10 leaves none, so nothing is drawn. A height of 11 leaves one row, and there
// the button is drawn at its full 20 rows instead.
TEST_F(ButtonTest, IsCutToTheClipButNeverToOnePixelOrLess) {
    Button button(10, 10, 30, 20);
    button.normalImage = UI::ImageLoader::Load("n.png");
    const struct {
        int clipWidth, clipHeight;
        int rows, columns;
    } cases[] = {
        {200, 200, 20, 30}, {200, 25, 15, 30},
        {25, 200, 20, 15},  {200, 11, 20, 30}, // 1 pixel left: full height
        {200, 10, 0, 0},    {10, 200, 0, 0},
    };
    for (const auto& c : cases) {
        world->ClearScreen();
        button.Render(0, 0, c.clipWidth, c.clipHeight, 0, 0);
        // Rows are counted down x = 15 and columns along y = 12. Both lines run through even the
        // smallest visible part, so a count of 0 means nothing was drawn.
        int rows = 0, columns = 0;
        for (int y = 0; y < 60; ++y)
            rows += world->Pixel(15, y) == NORMAL;
        for (int x = 0; x < 60; ++x)
            columns += world->Pixel(x, 12) == NORMAL;
        EXPECT_EQ(rows, c.rows) << c.clipWidth << " x " << c.clipHeight;
        EXPECT_EQ(columns, c.columns) << c.clipWidth << " x " << c.clipHeight;
    }
    UI::ImageLoader::Release(button.normalImage);
}

TEST_F(ButtonTest, TheHitRectangleLeavesOutTheCutAndTakesBothFarEdges) {
    // A container that hides 5 x 4 pixels at the top left of its children (a scrolled list) hands
    // them its cut; a 30 x 20 button and image box at (10, 10) under the parent origin (100, 100),
    // with a clip of 35 x 100 that leaves the button its whole width.
    Button button(10, 10, 30, 20);
    button.eventId = UIEventRegistry::Register([this](const UIEventArgs&) { ++fired; });
    UI::ImageBox box(10, 10, 30, 20);
    // The button's corner is at 100 + 10 = 110 both ways. The cut moves the first live pixel to
    // (115, 114), while the far edges stay at 110 + 30 = 140 and 110 + 20 = 130.
    const struct {
        int x, y;
        int inside;
    } cases[] = {
        {115, 114, 1}, {114, 114, 0}, {115, 113, 0}, // the cut strip is deaf
        {140, 130, 1}, {141, 130, 0}, {140, 131, 0}, // the far edges are inside
    };
    CMouse* mouse = world->hub->mouse;
    for (const auto& c : cases) {
        mouse->x = c.x;
        mouse->y = c.y;
        // The same mouse object serves both calls: kind 0 for the move, then kind 1 for the press
        // that should fire.
        mouse->kind = 0;
        button.OnMouseMove(mouse, 100, 100, 35, 100, 5, 4);
        box.OnMouseMove(mouse, 100, 100, 35, 100, 5, 4);
        EXPECT_EQ(button.hovered, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(box.hovered, c.inside) << c.x << "," << c.y;
        fired = 0;
        mouse->kind = 1;
        EXPECT_EQ(button.OnMouseButton(mouse, 100, 100, 35, 100, 5, 4), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(fired, c.inside) << c.x << "," << c.y;
    }
    // A clip narrower than the button narrows the hit rectangle to the clip's width (measured
    // from the button, not from the parent's origin).
    mouse->x = 131;
    mouse->y = 120;
    button.OnMouseMove(mouse, 100, 100, 20, 100, 0, 0);
    EXPECT_EQ(button.hovered, 0);
    // 110 + 20 = 130 is the last column inside. Measured from the parent's origin the edge would
    // be at 120, and this point would miss.
    mouse->x = 130;
    button.OnMouseMove(mouse, 100, 100, 20, 100, 0, 0);
    EXPECT_EQ(button.hovered, 1);
}

TEST_F(ButtonTest, ImageBoxSwitchesBetweenItsTwoPicturesAndGivesThemBack) {
    UI::ImageBox box(50, 50, 30, 20);
    UI::ImagePtr first = UI::ImageLoader::Load("n.png");
    UI::ImagePtr second = UI::ImageLoader::Load("h.png");
    box.SetImages(first, second);
    // The steps run in order on one box, each starting from the picture the previous one left. The
    // last toggle leaves the first picture showing, which the scaled drawing below relies on.
    const struct {
        const char* step;
        void (*act)(UI::ImageBox&);
        uint32_t shown;
    } steps[] = {
        {"set", [](UI::ImageBox&) {}, NORMAL},
        {"select the second", [](UI::ImageBox& b) { b.Select(1); }, HOVER},
        {"select another flag", [](UI::ImageBox& b) { b.Select(0); }, NORMAL},
        {"toggle", [](UI::ImageBox& b) { b.Toggle(); }, HOVER},
        {"toggle back", [](UI::ImageBox& b) { b.Toggle(); }, NORMAL},
    };
    for (const auto& s : steps) {
        s.act(box);
        world->ClearScreen();
        box.Render(0, 0, screenWidth, screenHeight, 0, 0);
        EXPECT_EQ(world->Pixel(60, 60), s.shown) << s.step;
    }
    world->hub->mouse->x = 79;
    world->hub->mouse->y = 69;
    box.OnMouseMove(world->hub->mouse, 0, 0, screenWidth, screenHeight, 0, 0);
    EXPECT_EQ(box.hovered, 1);
    EXPECT_EQ(box.OnMouseButton(world->hub->mouse, 0, 0, screenWidth, screenHeight, 0, 0), 0)
        << "an image box takes no clicks";

    // At scale 2 the picture is 60 x 40 and reaches (109, 89). The pixel at (105, 85) is lit
    // although the clip is just 20 x 20, so the clip does not cut a scaled picture.
    box.scale = 2.0f;
    world->ClearScreen();
    box.Render(0, 0, 20, 20, 0, 0);
    EXPECT_EQ(world->Pixel(50 + 55, 50 + 35), NORMAL) << "a scaled picture keeps its whole size";

    // Counted while both pictures are still held. The test drops its own references first, leaving
    // the box as the last holder, so its Release must take both entries out of the cache.
    const size_t cached = UI::ImageCache.size();
    first.reset();
    second.reset();
    box.Release();
    EXPECT_EQ(UI::ImageCache.size(), cached - 2) << "both pictures given back once";
}

// Adds a menu of three items to the button window. The items have an event that does nothing, and
// the choice is reported through the menu's own event.
class DropdownMenuTest : public ButtonTest {
  protected:
    std::shared_ptr<UI::DropdownMenu> menu;
    int chosen = -1;

    void SetUp() override {
        ButtonTest::SetUp();
        menu = std::make_shared<UI::DropdownMenu>(100, 100, 60, 20);
        menu->SetID(7);
        menu->SetImages("n.png", "n.png", "n.png", "n.png");
        // The id is copied inside the handler because the menu sets clickedItemId back to -1 once
        // the click is handled.
        menu->itemEventId =
            UIEventRegistry::Register([this](const UIEventArgs&) { chosen = menu->clickedItemId; });
        const int pick = UIEventRegistry::Register([](const UIEventArgs&) {});
        for (const char* label : {"one", "two", "three"}) {
            // All items are made at y 0. AddItem stacks them and numbers them from 1.
            auto item =
                std::make_shared<UI::Text>(std::string(label), Base::Rect{0, 0, 60, 20}, 0, 0xFFFFFFFF);
            item->clickEvent = pick;
            menu->AddItem(item);
        }
        window->AddElement(menu);
    }
    // Frames until the menu stops animating (bounded).
    int Settle() {
        // The animation moves one step per drawn frame. The limit of 100 turns a menu that never
        // settles into a wrong count instead of an endless loop.
        int frames = 0;
        while (menu->animating && frames < 100) {
            DrawFrame("menu.png");
            ++frames;
        }
        return frames;
    }
};

TEST_F(DropdownMenuTest, ItemsStackBelowEachOtherWithTheirIds) {
    ASSERT_EQ(menu->items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->items[i]->GetY(), 20 * i);
        EXPECT_EQ(menu->items[i]->GetID(), i + 1);
        EXPECT_EQ(menu->items[i]->horizontalAlign, 1);
    }
    EXPECT_EQ(menu->totalHeight, 60);
    // Removal goes by id and not by index. It takes one item's 20 pixels off the height, and an
    // unknown id changes nothing.
    menu->RemoveItem(2);
    EXPECT_EQ(menu->totalHeight, 40);
    EXPECT_EQ(menu->items.size(), 2u);
    menu->RemoveItem(9);
    EXPECT_EQ(menu->items.size(), 2u);
}

// Opening starts one menu width to the left, at -60. The first frame gives -55, and twelve more
// end at 5, because an offset of exactly 0 does not count as past it. Those 13 frames add 0.05 of
// alpha each, hence 0.65, so a slid menu is open without being opaque.
TEST_F(DropdownMenuTest, SlidesInFromTheLeftAndOutAgain) {
    menu->style = UI::DropdownMenu::STYLE_SLIDE;
    EXPECT_EQ(menu->visible, 0) << "made hidden";
    menu->OpenMenu();
    EXPECT_EQ(menu->slideX, -60);
    DrawFrame("menu.png");
    EXPECT_EQ(menu->slideX, -55);
    // Five pixels a frame until the offset is past 0; the alpha rises only while it slides.
    EXPECT_EQ(Settle(), 12);
    EXPECT_EQ(menu->slideX, 5);
    EXPECT_NEAR(menu->alpha, 0.65f, 1e-4f);
    EXPECT_EQ(menu->IsOpen(), 1);
    // The background colour, read from the same frame at a spot the menu does not reach. With the
    // offset of 5 the menu starts at x 105, between the two pixels compared with it.
    const uint32_t empty = world->Pixel(300, 300);
    EXPECT_EQ(world->Pixel(104, 110), empty);
    EXPECT_NE(world->Pixel(106, 110), empty) << "the frame is drawn at the menu, five pixels on";

    menu->CloseMenu();
    // Thirteen steps of 5 lead from 5 to exactly -60, which is not yet below it, so a fourteenth
    // is needed.
    EXPECT_EQ(Settle(), 14) << "from 5 until below -60";
    EXPECT_EQ(menu->visible, 0);
}

TEST_F(DropdownMenuTest, AFadingMenuIsOpenOnceOpaqueAndHidesOnceTransparent) {
    EXPECT_NE(menu->style, UI::DropdownMenu::STYLE_SLIDE);
    menu->OpenMenu();
    // Twenty frames at 0.05 each take the alpha from 0 to 1, and closing takes as many back.
    EXPECT_EQ(Settle(), 20);
    EXPECT_EQ(menu->slideX, 0) << "a fading menu does not move";
    EXPECT_EQ(menu->IsOpen(), 1);
    EXPECT_EQ(world->Pixel(110, 110), NORMAL);

    Click(300, 300);
    EXPECT_EQ(menu->closing, 1) << "a click beside an open menu closes it";
    EXPECT_EQ(Settle(), 20);
    EXPECT_EQ(menu->visible, 0);
    DrawFrame("menu.png");
    EXPECT_EQ(world->Pixel(110, 110), world->Pixel(300, 300)) << "hidden";
}

TEST_F(DropdownMenuTest, TheFramePiecesAreCutToTheMenusHeightAndTheBottomSitsUnderTheLastItem) {
    constexpr uint32_t TOP = 0xC00000, MIDDLE = 0x00C000, BOTTOM = 0x0000C0;
    const struct {
        const char* name;
        uint32_t colour;
    } pieces[] = {{"top.png", TOP}, {"middle.png", MIDDLE}, {"bottom.png", BOTTOM}};
    // Each piece is 30 high, taller than the 20-pixel menu. Uncut, the top piece would reach y 129
    // and cover the pixel checked at 125.
    for (const auto& piece : pieces) {
        const uint32_t colour = piece.colour;
        world->WritePng(piece.name, 60, 30, [colour](int, int) { return 0xFF000000u | colour; });
    }
    menu->SetImages("top.png", "middle.png", "bottom.png", "n.png");
    menu->OpenMenu();
    Settle();
    // The menu is 20 high at y 100 with three 20-pixel items: top 100..119, bottom from
    // 100 + 60 - 20 + 7 = 147, the middle between them.
    EXPECT_EQ(world->Pixel(103, 110), TOP);
    EXPECT_EQ(world->Pixel(103, 125), MIDDLE) << "the top piece is cut to the menu's height";
    EXPECT_EQ(world->Pixel(103, 140), MIDDLE);
    EXPECT_EQ(world->Pixel(103, 150), BOTTOM);
}

TEST_F(DropdownMenuTest, AClickedItemFiresTheMenuEventWithItsIdAndClosesIt) {
    menu->OpenMenu();
    Settle();
    // The items start at the menu's y of 100 and are 20 high, so y 130 lies in the second one, 120
    // to 139, whose id is 2.
    Click(130, 130);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(menu->clickedItemId, -1);
    EXPECT_EQ(menu->closing, 1);

    // A click beside the items closes an open menu and is taken.
    menu->OpenMenu();
    Settle();
    world->hub->mouse->x = 300;
    world->hub->mouse->y = 300;
    world->hub->mouse->kind = 1;
    EXPECT_EQ(menu->OnMouseButton(world->hub->mouse, 0, 0, screenWidth, screenHeight, 0, 0), 1);
    EXPECT_EQ(menu->closing, 1);
    // The closing has to run to its end first, since the menu is hidden only when the animation is
    // over.
    Settle();
    EXPECT_EQ(menu->OnMouseButton(world->hub->mouse, 0, 0, screenWidth, screenHeight, 0, 0), 0)
        << "a hidden menu takes nothing";
}

TEST_F(DropdownMenuTest, ItsButtonOpensAndClosesItAndAnotherMenuOfTheGroupClosesIt) {
    // The button spans y 70 to 90, above the menu at 100, so these clicks cannot land on an item.
    // With a dropdownMenu set, a click works the menu and the button's own event stays silent.
    auto button = AddButton(100, 70);
    button->dropdownMenu = menu;
    Click(110, 80);
    EXPECT_EQ(menu->visible, 1);
    EXPECT_EQ(fired, 0) << "the button only opens its menu";
    Settle();
    Click(110, 80);
    EXPECT_EQ(menu->closing, 1);
    Settle();

    auto group = std::make_shared<UI::Group>();
    auto other = std::make_shared<UI::DropdownMenu>(200, 100, 60, 20);
    other->SetID(8);
    // Both menus share one group and have different ids, 7 and 8, which keeps them apart in it.
    menu->group = other->group = group;
    menu->OpenMenu();
    Settle();
    other->OpenMenu();
    // Opening the other menu does not close this one at once. Like a radio button, it learns of
    // the change in its own Update. The second menu is not in the window, so no frame would update
    // it and both are called by hand.
    menu->Update(0.0f);
    other->Update(0.0f);
    EXPECT_EQ(menu->closing, 1);
    EXPECT_EQ(other->opening, 1);
}

} // namespace
