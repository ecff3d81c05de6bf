// The controls drawn together through the hub into the back buffer: a panel with buttons, a radio
// pair, a scrolled list and an input field; the title lines and the banner; floating combat
// numbers; the question box; then the text-entry box. Set WIDGET_SNAPSHOT_DIR to keep the frames.
#include "hub_input_fixture.h"

#include "support/guards.h"
#include "units/unit.h"
#include "widgets/button.h"
#include "widgets/damage_info.h"
#include "widgets/group.h"
#include "widgets/input_box.h"
#include "widgets/input_field.h"
#include "widgets/list.h"
#include "widgets/message_box.h"
#include "widgets/grand_fury.h"
#include "widgets/text.h"
#include "widgets/title_box.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedValue;

constexpr uint32_t RIM = 0xC8A050;         // the panels' gold rim
constexpr uint32_t BANNER_GOLD = 0xDCB45A; // the banner frame's edge lines
constexpr uint32_t OWN_INK = 0xF03C28;     // the own character's numbers

// Holds a 640 by 480 scene for the tests: a hand-built panel in the hub's mainWindow slot and an
// own character the combat numbers can hang on. Tests reach the controls through panel and list,
// but send input and drawing through the hub.
class ControlsFrameTest : public widget_test::HubInputFixture {
  protected:
    ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    ScopedValue<uint32_t> lastSend{LastCombatInfoSendTick, 0u};
    // The banner globals are saved as the fixture is constructed and put back in TearDown, so a
    // banner shown by one test does not carry over into the next.
    const char* bannerText = TitleBannerText;
    uint32_t bannerEnd = TitleBannerEnd;
    smUNIT own;
    std::shared_ptr<UI::Window> panel;
    std::shared_ptr<UI::List> list;

    // googletest constructs the fixture before it calls SetUp, so the screen size is already in
    // place when the base SetUp runs.
    ControlsFrameTest() {
        screenWidth = 640;
        screenHeight = 480;
    }
    // The base SetUp has to come first, because the last step puts the panel into world->hub.
    void SetUp() override {
        HubInputFixture::SetUp();
        own.serverId = 5;
        // Left, top, right, bottom. A number hangs at the middle of the width less 20 and 64 above
        // the top, here x = 470 + 25 - 20 = 475 and y = 330 - 64 = 266, inside the area the first
        // test searches for ink.
        own.screenRect[0] = 470;
        own.screenRect[1] = 330;
        own.screenRect[2] = 520;
        own.screenRect[3] = 420;
        PlayerUnit = &own;
        BuildPanel();
        world->hub->grandFury->window->mainWindow = panel;
    }
    // The hub's mainWindow slot shares the panel, so resetting the pointer here drops only the
    // test's own hold. The panel is released and the callbacks are cleared while the hub still
    // stands, before the base TearDown.
    void TearDown() override {
        panel->Release();
        panel.reset();
        MessageBoxCallbacks.clear();
        InputBoxCallbacks.clear();
        TitleBannerText = bannerText;
        TitleBannerEnd = bannerEnd;
        HubInputFixture::TearDown();
    }

    // The rectangle is relative to whatever element the label is added to, and the height is fixed
    // at 18. The label has no parent until the caller adds it.
    std::shared_ptr<UI::Text> Label(const std::string& text, int x, int y, int w, uint32_t colour) {
        auto label = std::make_shared<UI::Text>(text, Base::Rect{x, y, w, 18}, 0, colour);
        return label;
    }
    // Positions in here are relative to the panel, which stands at (12, 12). That is why the tests
    // write their points as 12 + x, 12 + y, with the same offsets as below.
    void BuildPanel() {
        panel = std::make_shared<UI::Window>(12, 12, 180, 420);
        panel->fillColour = 0xE0182030;
        panel->AddElement(Label("Controls", 10, 8, 160, 0xFFFFE8A0));

        auto yes = std::make_shared<UI::Button>(2, 34, 88, 35);
        yes->SetImages("image\\UI\\messagebox\\btnyes.png", "image\\UI\\messagebox\\btnyes_.png");
        panel->AddElement(yes);
        auto no = std::make_shared<UI::Button>(90, 34, 88, 35);
        no->SetImages("image\\UI\\messagebox\\btnno.png", "image\\UI\\messagebox\\btnno_.png");
        // Set by hand, with no pointer over the button.
        no->hovered = 1;
        panel->AddElement(no);

        // Both radio buttons point at one group, which is what ties them together, and the group
        // is itself added to the panel as an element. The buttons get ids 20 and 21 and stand at x
        // = 2 and x = 90.
        auto group = std::make_shared<UI::Group>();
        for (int i = 0; i < 2; ++i) {
            auto radio = std::make_shared<UI::Button>(2 + 88 * i, 76, 88, 35);
            radio->SetID(20 + i);
            radio->SetImages(i ? "image\\UI\\messagebox\\btnpass.png" : "image\\UI\\messagebox\\btnroll.png",
                             i ? "image\\UI\\messagebox\\btnpass_.png"
                               : "image\\UI\\messagebox\\btnroll_.png");
            radio->toggle = 1;
            radio->group = group;
            panel->AddElement(radio);
        }
        panel->AddElement(group);

        list = std::make_shared<UI::List>(10, 124, 160, 150);
        list->backgroundColour = 0xFF0C1018;
        list->spacing = 2;
        const char* names[] = {"Amber blade", "Birch shield", "Copper ring", "Dusk cloak",
                               "Ember staff", "Frost bow",    "Glass orb",   "Hollow helm"};
        // Rows are made at (0, 0) and the list stacks them: row i starts 28 * i down, 26 of height
        // plus the spacing of 2. Even rows get 0x344058, the colour the frame test looks for in
        // the third row, i = 2.
        for (int i = 0; i < 8; ++i) {
            auto row = std::make_shared<UI::Window>(0, 0, 146, 26);
            row->fillColour = i % 2 ? 0xFF2A3448 : 0xFF344058;
            row->AddElement(Label(names[i], 8, 4, 130, 0xFFE0E0E0));
            list->AddRow(row);
        }
        auto bar = list->CreateScroll({150, 0, 10, 150}, "image\\UI\\messagebox\\autoclosebar.png",
                                      "image\\UI\\messagebox\\autoclosediv.png");
        bar->fillImage = UI::ImageLoader::Load("image\\UI\\messagebox\\autoclosebar_.png");
        bar->thumbWidth = 6;
        bar->thumbHeight = 16;
        // Eight rows take 8 * 26 + 7 * 2 = 222, which is 72 more than the list's 150. Value 40
        // moves them up by 28, as 72 * 40 / 100 = 28.8 loses its fraction.
        bar->SetValue(40);
        panel->AddElement(list);

        // A black backing with the same rectangle as the input field, added ahead of it.
        auto well = std::make_shared<UI::Window>(10, 290, 160, 26);
        well->fillColour = 0xFF000000;
        panel->AddElement(well);
        auto field = std::make_shared<UI::InputField>(10, 290, 160, 26);
        // The frame test finds the field again by this id, so it has to differ from the radio
        // buttons' 20 and 21.
        field->SetID(30);
        field->SetFont("Tahoma", 16, 0, 0, 0, 0xFFFFFFFF);
        field->SetGroup(std::make_shared<UI::Group>());
        field->focusable = 1;
        panel->AddElement(field);
    }
};

TEST_F(ControlsFrameTest, TheControlsDrawTogetherThroughTheHub) {
    // Pick the second radio button and type into the field, through the window procedure.
    Click(12 + 90 + 40, 12 + 76 + 17);
    // The point (112, 312) lies in the field, which covers x 22 to 182 and y 302 to 328 on the
    // screen.
    Click(12 + 100, 12 + 290 + 10);
    Click(12 + 100, 12 + 290 + 10);
    Type("Silver key");

    world->hub->titleBox->AddText("The east gate opens");
    world->hub->titleBox->AddText("A rare monster appeared");
    // Ten frames of 100 ms make one whole second, enough for the title lines to slide into place.
    // The banner is shown only afterwards.
    for (int i = 0; i < 10; ++i)
        world->hub->Update(100.0f);
    world->hub->titleBox->ShowBanner("Siege of the old fort", 5000);

    world->hub->damageInfo->SendInfo(COMBAT_DAMAGE, 1250);
    // A number lives 1000 ms and is at full strength halfway, so at 500 ms its pixels have the
    // pure ink colour that the count below compares exactly.
    plat::ClockAdvance(500);

    CMessageBox& question = *world->hub->messageBox;
    question.SetKind(CMessageBox::KIND_YES_NO);
    question.SetTitle("Are you sure?");
    question.SetText("Leave the arena and give up the reward?");
    question.Show();
    question.StartAutoClose(9);
    // The callback adds the combat numbers to this frame. The later frames of this test are drawn
    // without it.
    DrawFrame("controls_frame_1.png", [this] { world->hub->damageInfo->Render(); });

    // Read now because the click on the answer, further down, is placed from the same corner after
    // the frame is drawn.
    const int boxX = question.current->GetX(), boxY = question.current->GetY();
    EXPECT_EQ(world->Pixel(boxX + 1, boxY + 80), RIM) << "the question box's rim";
    EXPECT_GT(Count(0, 480 / 6 + 240, 640, 44, BANNER_GOLD), 100) << "the banner";
    EXPECT_GT(Count(450, 250, 120, 40, OWN_INK), 60) << "the damage number";
    // The point is 30 below the list's top, and with the scroll of 28 that is 58 down the rows.
    // The third row starts at 56, so this is 2 into it, above its label at 4, where only the fill
    // shows.
    EXPECT_EQ(world->Pixel(12 + 10 + 50, 12 + 124 + 28 + 2), 0x344058u) << "the third row, scrolled up by 28";
    auto typed = panel->GetElement<UI::InputField>(30);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, "Silver key");

    // Answer the question with a click, then ask for a number.
    const int yesX = boxX + 26 + 40, yesY = boxY + 116 + 17;
    Click(yesX, yesY);
    EXPECT_EQ(question.current->visible, 0);
    InputBox& entry = *world->hub->inputBox;
    entry.SetTitle("HOW MANY?");
    entry.SetText("Arrows to buy (1 to 500)");
    // The box starts with the number 1 in its field, and typed digits go behind it: "1" followed
    // by "25" gives the 125 expected below, inside the limits of 1 and 500.
    entry.SetNumeric(1, 500, 1);
    entry.Show();
    DrawFrame("controls_frame_2.png");
    const int entryX = entry.window->GetX(), entryY = entry.window->GetY();
    Click(entryX + 200, entryY + 100);
    Click(entryX + 200, entryY + 100);
    Type("25");
    DrawFrame("controls_frame_3.png");
    EXPECT_EQ(entry.GetNumber(), 125);
    EXPECT_TRUE(widget_test::Near(world->Pixel(entryX + 1, entryY + 80), RIM)) << "the entry box's rim";
}

TEST_F(ControlsFrameTest, AListRowTakesTheClickUnderThePointerAndTheWheelMovesTheBar) {
    std::vector<int> clicked;
    // Each handler captures its row's index by value and the log by reference, so the handlers may
    // only run while this test's clicked vector is alive.
    for (int i = 0; i < static_cast<int>(list->rows.size()); ++i) {
        auto row = std::dynamic_pointer_cast<UI::Window>(list->rows[i]);
        ASSERT_TRUE(row);
        row->clickEvent =
            UIEventRegistry::Register([&clicked, i](const UIEventArgs&) { clicked.push_back(i); });
    }
    // Rows of 26 with 2 between, 222 in all, in a list 150 high: at value 40 they are 28 up.
    ASSERT_EQ(list->GetScrollOffset(), 28);
    const int left = 12 + 10, top = 12 + 124;
    // With the rows 28 up, the second covers 0 to 26 below the list's top, the gap 26 to 28 and
    // the third 28 to 54. The last point, 5 above the top, would fall into the first row at 23 if
    // the list did not cut off what is scrolled out.
    const struct {
        const char* what;
        int y;
        std::vector<int> rows;
    } clicks[] = {
        {"the second row, at the list's top", top + 1, {1}},
        {"the third row", top + 2 * 28 - 28 + 10, {2}},
        {"between the second and third rows", top + 26, {}},
        {"the first row, scrolled out above the list", top - 5, {}},
    };
    for (const auto& c : clicks) {
        clicked.clear();
        Click(left + 60, c.y);
        EXPECT_EQ(clicked, c.rows) << c.what;
    }

    auto bar = list->scroll;
    const int thumb = bar->thumbY;
    // The hub's wheel call takes only the amount turned, so the pointer's place has to be known
    // from a move sent before it.
    Input(WM_MOUSEMOVE, 0, left + 60, top + 40);
    Input(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), left + 60, top + 40);
    EXPECT_EQ(bar->thumbY, thumb - 16) << "a wheel step moves the thumb up 16 though no row takes it";
    // The list ends 150 below its top, so 200 is outside it but still over the panel.
    Input(WM_MOUSEMOVE, 0, left + 60, top + 200);
    Input(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), left + 60, top + 200);
    EXPECT_EQ(bar->thumbY, thumb - 16) << "below the list the wheel leaves the bar alone";
}

TEST_F(ControlsFrameTest, APressOnAButtonInTheCaptionFiresItAndDragsThePanelNoFurtherThanTheCorner) {
    int fired = 0;
    // The button lies wholly inside the caption set below, x 120 to 160 and y 4 to 24 of 180 by
    // 30, so one press hits both.
    auto pin = std::make_shared<UI::Button>(120, 4, 40, 20);
    pin->eventId = UIEventRegistry::Register([&fired](const UIEventArgs&) { ++fired; });
    panel->AddElement(pin);
    panel->draggable = 1;
    panel->caption = {0, 0, 180, 30};

    pointer.MoveTo(12 + 130, 12 + 10);
    pointer.Press();
    EXPECT_EQ(fired, 1) << "the button in the caption clicks";
    EXPECT_EQ(panel->dragging, 1) << "and the press starts a drag";
    // The panel follows the pointer's travel since the press: 12 + 40 = 52 and 12 + 25 = 37.
    pointer.MoveTo(12 + 130 + 40, 12 + 10 + 25);
    EXPECT_EQ(panel->GetX(), 52);
    EXPECT_EQ(panel->GetY(), 37);
    // The pointer holds the panel at (130, 10), so following it freely would put the corner at 20
    // - 130 = -110 and 5 - 10 = -5. Both are held at 0.
    pointer.MoveTo(20, 5);
    EXPECT_EQ(panel->GetX(), 0) << "stopped at the left edge";
    EXPECT_EQ(panel->GetY(), 0) << "stopped at the top edge";
    pointer.Release();
    EXPECT_EQ(panel->dragging, 0);
    pointer.MoveTo(200, 200);
    EXPECT_EQ(panel->GetX(), 0) << "the release ended the drag";
    // Dragging changes the current position only; home keeps the rectangle the panel was made
    // with.
    EXPECT_EQ(panel->home, (Base::Rect{12, 12, 180, 420}));
    EXPECT_EQ(fired, 1);

    // The panel now stands at (0, 0), so screen and panel coordinates agree and y = 60 is past the
    // caption's height of 30.
    pointer.MoveTo(60, 60); // below the caption
    pointer.Press();
    EXPECT_EQ(panel->dragging, 0);
    pointer.Release();
}

TEST_F(ControlsFrameTest, AToggleTextLightsUnderThePointerAndAPressSelectsItInItsGroup) {
    constexpr uint32_t PLAIN = 0xFFE0E0E0, LIT = 0xFF40FF40;
    int clicks = 0, hovers = 0;
    auto group = std::make_shared<UI::Group>();
    auto ready = Label("Ready", 10, 330, 160, PLAIN);
    // The group records its chosen member by id, so the text needs one of its own for the
    // selectedId check.
    ready->SetID(40);
    ready->toggle = 1;
    ready->group = group;
    ready->hoverColour = LIT;
    ready->clickEvent = UIEventRegistry::Register([&clicks](const UIEventArgs&) { ++clicks; });
    ready->hoverEvent = UIEventRegistry::Register([&hovers](const UIEventArgs&) { ++hovers; });
    panel->AddElement(ready);
    panel->AddElement(group);
    const int x = 12 + 10, y = 12 + 330;
    // The text's pixels, antialiased edges included: light grey, or green well above red.
    const auto plain = [&] {
        return world->Count(x, y, 160, 18, [](uint32_t p) {
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
            return r > 120 && std::abs(r - g) < 12;
        });
    };
    // The two counts exclude each other. Full PLAIN has red and green both 224, so it is never 60
    // greener than red; full LIT has red 64 and green 255, which fails the red limit of 120. The
    // panel's dark fill passes neither.
    const auto lit = [&] {
        return world->Count(x, y, 160, 18, [](uint32_t p) {
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
            return g > 120 && g > r + 60;
        });
    };

    pointer.MoveTo(x + 100, y - 20);
    DrawFrame("toggle_text_plain.png");
    EXPECT_GT(plain(), 10);
    EXPECT_EQ(lit(), 0);

    // Two moves inside the text: the first enters it and fires the hover event, the second must
    // not fire it again.
    pointer.MoveTo(x + 10, y + 8);
    pointer.MoveTo(x + 12, y + 8);
    EXPECT_EQ(hovers, 1) << "once on entering";
    DrawFrame("toggle_text_lit.png");
    EXPECT_GT(lit(), 10) << "drawn in the hover colour";
    EXPECT_EQ(plain(), 0);

    pointer.Press();
    pointer.Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ready->selected, 1);
    EXPECT_EQ(group->selectedId, 40);
    // The click event fires again, but the selection is not switched off, although toggle is set.
    pointer.Press();
    pointer.Release();
    EXPECT_EQ(ready->selected, 1) << "a selected member of a group stays selected";
    EXPECT_EQ(clicks, 2);
}

} // namespace
