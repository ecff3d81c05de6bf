// The text-entry box through the hub: numeric and text entry typed into its field, OK and Cancel
// by posted clicks, the handler that reads the answer before the box resets, its place on the
// screen and the pictures drawn over it.
#include "hub_input_fixture.h"

#include "box_tree_describe.h"

#include "widgets/button.h"
#include "widgets/grand_fury.h"
#include "widgets/input_box.h"
#include "widgets/input_field.h"
#include "widgets/message_box.h"
#include "widgets/relic.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

class InputBoxTest : public widget_test::HubInputFixture {
  protected:
    // Borrowed from the hub and not freed here; it must not be used after the base TearDown has
    // destroyed the world.
    InputBox* box = nullptr;
    // What the handler read while it ran. The box resets its result and field right after the
    // call, so the values have to be copied at that moment.
    struct Seen {
        int result;
        int number;
        std::string text;
    };
    std::vector<Seen> seen;

    void SetUp() override {
        HubInputFixture::SetUp();
        box = world->hub->inputBox;
    }
    // Handlers capture the fixture or a test's locals, and a test may end with the box still open.
    // They are dropped before the world is taken down.
    void TearDown() override {
        InputBoxCallbacks.clear();
        HubInputFixture::TearDown();
    }
    // Opens the box with a handler that records the answer. The frame is needed even by tests that
    // look at no pixels, because ClickAt works from the window position and that is set while
    // drawing.
    void Open() {
        box->SetTitle("Gold to drop");
        box->SetText("How much gold do you drop?");
        box->SetCallback([this](const UIEventArgs&) {
            seen.push_back({box->result, box->GetNumber(), box->GetText()});
        });
        box->Show();
        DrawFrame("input_box.png"); // placed when drawn
    }
    // A click at a point of the box.
    void ClickAt(int x, int y) { Click(box->window->GetX() + x, box->window->GetY() + y); }
    // The offset (40, 17) is about the middle of an 88 x 35 button. Button positions count from
    // the box's corner, so OK at (32, 113) is pressed at (72, 130).
    void PressButton(int id) {
        auto button = box->window->GetElement<UI::Button>(id);
        ASSERT_TRUE(button);
        ClickAt(button->GetX() + 40, button->GetY() + 17);
    }
    // Two clicks on the field's right part: the first gives it the focus, the second puts the caret
    // behind the text.
    void FocusFieldAtTheEnd() {
        // The field starts at (12, 92) in the box and is 216 x 30, so this point lies near its
        // right end, past a short text.
        ClickAt(12 + 200, 92 + 8);
        ClickAt(12 + 200, 92 + 8);
    }
};

TEST_F(InputBoxTest, ANumberTypedIsReadByTheHandlerThenTheFieldResets) {
    // The arguments are the minimum, the maximum and whether a click may give the field the focus.
    box->SetNumeric(1, 100, 1);
    Open();
    auto field = box->GetField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text, "1") << "the field starts at the minimum";
    FocusFieldAtTheEnd();
    EXPECT_EQ(field->focused, 1);
    Type("5");
    // The digit goes behind the 1 already there, which is why the caret was first put at the end.
    EXPECT_EQ(field->text, "15");
    Type("0");
    // The field would read 150, and the limit turns it into 100 as the key is typed, not at OK.
    EXPECT_EQ(field->text, "100") << "limited to the maximum";
    Type("x");
    EXPECT_EQ(field->text, "100");

    PressButton(InputBox::BUTTON_OK);
    ASSERT_EQ(seen.size(), 1u);
    // The handler saw the answer 1 and the number 100, while the checks below find the box already
    // reset: the handler runs before the reset.
    EXPECT_EQ(seen[0].result, 1);
    EXPECT_EQ(seen[0].number, 100);
    EXPECT_EQ(box->window->visible, 0);
    EXPECT_EQ(field->numeric, 0) << "reset to a text field";
    EXPECT_EQ(field->text, "0");
    EXPECT_EQ(box->result, 0);
    EXPECT_TRUE(InputBoxCallbacks.empty());
}

// Without a SetNumeric call the field accepts letters. Cancel still runs the handler before the
// reset, so a handler has to look at the result before it uses the text.
TEST_F(InputBoxTest, CancelAnswersZeroWithTheTypedTextStillThere) {
    Open();
    box->SetInputText("");
    FocusFieldAtTheEnd();
    Type("Mira");
    PressButton(InputBox::BUTTON_CANCEL);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].result, 0);
    EXPECT_EQ(seen[0].text, "Mira");
    EXPECT_EQ(world->hub->mouse->capturedByUI, 0) << "released at the click's release";
}

TEST_F(InputBoxTest, AHandlerThatSetsANewHandlerOutlivesItsOwnCall) {
    std::vector<std::string> heard;
    // At 64 characters the text is too long for a string's usual inline storage, so it lives on
    // the heap and goes away with the handler's captures.
    const std::string tag(64, 'q'); // held by the handler, freed with it
    Open();
    // Replaces the stored handler while that handler is running. The box has to keep the running
    // one alive until it returns, or the captured values read on the next line would already be
    // destroyed.
    box->SetCallback([this, tag, &heard](const UIEventArgs&) {
        box->SetCallback([](const UIEventArgs&) {});
        heard.push_back(tag); // the handler's own state, read after it set the new one
    });
    PressButton(InputBox::BUTTON_OK);
    // A single entry shows that the click ran the handler once.
    EXPECT_EQ(heard, std::vector<std::string>{tag});
    EXPECT_TRUE(InputBoxCallbacks.empty()) << "the close forgets the handler set meanwhile";
    EXPECT_EQ(box->window->visible, 0);
}

TEST_F(InputBoxTest, ShowingAShownBoxTakesThePointerAgainAndClearsTheResult) {
    Open();
    // The result and the capture are changed by hand while the window stays visible, so Show has
    // to restore both even for a box that is already open.
    box->result = 1;
    world->hub->mouse->capturedByUI = 0;
    box->Show();
    EXPECT_EQ(box->result, 0);
    EXPECT_EQ(world->hub->mouse->capturedByUI, 1);
    EXPECT_EQ(box->window->visible, 1);
}

TEST_F(InputBoxTest, AClosedBoxTakesNoInput) {
    // The middle of the 440 x 400 screen, where an open box would lie, so a refusal comes from its
    // being closed and not from the pointer missing it.
    world->hub->mouse->x = 220;
    world->hub->mouse->y = 200;
    EXPECT_EQ(box->OnMouseButton(world->hub->mouse), 0);
    EXPECT_EQ(box->OnMouseWheel(world->hub->mouse), 0);
    EXPECT_EQ(world->hub->keyboard->OnChar('a'), 0);
    Open();
    // Characters are taken once the field has the focus, so opening the box alone is not the whole
    // condition tested here.
    FocusFieldAtTheEnd();
    EXPECT_EQ(world->hub->keyboard->OnChar('a'), 1);
    EXPECT_EQ(world->hub->keyboard->OnKey(VK_LEFT, 1), 1);
}

// The x position is half the screen's width less 120 and y half its height less 89: 1024 x 768
// gives 512 - 120 = 392 and 384 - 89 = 295. The box is not shown here, so drawing places a hidden
// box too.
TEST_F(InputBoxTest, SitsInTheMiddleOfTheScreen) {
    const struct {
        int width, height, x, y;
    } screens[] = {{1024, 768, 392, 295}, {800, 600, 280, 211}, {440, 400, 100, 111}};
    for (const auto& s : screens) {
        ScreenWidth = s.width;
        ScreenHeight = s.height;
        box->Render();
        EXPECT_EQ(box->window->GetX(), s.x) << s.width;
        EXPECT_EQ(box->window->GetY(), s.y) << s.width;
    }
}

TEST_F(InputBoxTest, ExtraPicturesAreDrawnOverTheBoxUntilItCloses) {
    // A single opaque colour lets the test count the picture's pixels: 16 x 16 gives 256 if it is
    // drawn unscaled with nothing over it.
    world->WritePng("coin.png", 16, 16, [](int, int) { return 0xFF20E0E0u; });
    Open();
    box->AddImage(UI::ImageLoader::Load("coin.png"), 200, 20, 16, 16);
    DrawFrame("input_box_coin.png");
    // Kept before the close, so the later frame is searched at the same screen place.
    const int x = box->window->GetX() + 200, y = box->window->GetY() + 20;
    EXPECT_EQ(Count(x, y, 16, 16, 0x20E0E0), 256);
    box->Close();
    EXPECT_TRUE(box->extraImages.empty());
    DrawFrame("input_box_closed.png");
    EXPECT_EQ(Count(x, y, 16, 16, 0x20E0E0), 0);
}

// The box is not opened here, yet the picture is drawn: added pictures do not wait for the window
// to be visible. The frame also sets the window's position, so the position is read afterwards.
TEST_F(InputBoxTest, PicturesAddedBeforeTheBoxOpensAreDrawnAtItsPlace) {
    world->WritePng("coin.png", 16, 16, [](int, int) { return 0xFF20E0E0u; });
    box->AddImage(UI::ImageLoader::Load("coin.png"), 200, 20, 16, 16);
    DrawFrame("input_box_picture_first.png");
    EXPECT_EQ(Count(box->window->GetX() + 200, box->window->GetY() + 20, 16, 16, 0x20E0E0), 256);
}

TEST_F(InputBoxTest, ANumberFieldWithoutClickFocusIgnoresClicks) {
    const struct { int clickFocus, focused; } rows[] = {{0, 0}, {1, 1}};
    for (const auto& row : rows) {
        // Set again in each round, because the Cancel that ends a round closes the box and resets
        // the field to text.
        box->SetNumeric(1, 100, row.clickFocus);
        Open();
        FocusFieldAtTheEnd();
        EXPECT_EQ(box->GetField()->focused, row.focused) << row.clickFocus;
        PressButton(InputBox::BUTTON_CANCEL);
    }
}

TEST_F(InputBoxTest, TakesKeysBeforeTheMessageBoxWhichNeverSeesCharacters) {
    CMessageBox& question = *world->hub->messageBox;
    int answered = 0;
    question.SetKind(CMessageBox::KIND_YES_NO);
    // The handler refers to a local counter, so it is cleared at the end of the test; the
    // fixture's TearDown clears only the input box's handlers.
    question.SetCallback([&](const UIEventArgs&) { ++answered; });
    question.Show();
    EXPECT_EQ(world->hub->keyboard->OnChar('a'), 0) << "the message box is not offered characters";

    Open();
    FocusFieldAtTheEnd();
    // One Enter stroke is split between two boxes. The field takes the press and gives up its
    // focus, so the release finds no focused field and goes on to the message box, which answers
    // to it.
    KeyDown(VK_RETURN);
    EXPECT_EQ(box->GetField()->focused, 0) << "the field took the key";
    EXPECT_EQ(answered, 0) << "so the message box never saw it";
    KeyUp(VK_RETURN);
    EXPECT_EQ(answered, 1) << "with the field unfocused the release goes on, and a release answers too";
    MessageBoxCallbacks.clear();
}

TEST_F(InputBoxTest, MovesReachEveryWindowBehindTheBoxButWhatTheBoxTakesGoesNoFurther) {
    std::vector<std::string> log;
    // Full-screen windows behind the box: the boss-event window and the relic window.
    const auto behind = [&](std::shared_ptr<UI::Window>& slot, const char* name) {
        // The new window replaces the one in the hub's slot, and its probe covers the whole
        // screen, so an event that gets past the box leaves an entry in the log.
        slot = std::make_shared<UI::Window>(0, 0, screenWidth, screenHeight);
        slot->opaque = 0;
        slot->AddElement(std::make_shared<widget_test::Probe>(&log, name, 0, 0, screenWidth, screenHeight));
    };
    behind(world->hub->grandFury->window->mainWindow, "boss");
    behind(world->hub->relic->window->window, "relic");
    Open();
    FocusFieldAtTheEnd();

    log.clear();
    pointer.MoveTo(box->window->GetX() + 30, box->window->GetY() + 30);
    // The order of the entries is the order in which the hub asks the windows, the boss-event
    // window first.
    EXPECT_EQ(log, (std::vector<std::string>{"boss:move", "relic:move"})) << "the box does not keep moves";

    log.clear();
    pointer.Press();
    pointer.Release();
    EXPECT_EQ(log, std::vector<std::string>{}) << "a press and a release on the box are taken there";

    // The focused field takes Enter; with the focus gone the boss-event window is asked.
    log.clear();
    KeyDown(VK_RETURN);
    EXPECT_EQ(box->GetField()->focused, 0);
    EXPECT_EQ(log, std::vector<std::string>{}) << "the key the field took";
    // The release is sent to finish the stroke and its entries are cleared, so the last check sees
    // the second press alone.
    KeyUp(VK_RETURN);
    log.clear();
    KeyDown(VK_RETURN);
    // The relic window gets no entry: the boss-event window keeps the key.
    EXPECT_EQ(log, std::vector<std::string>{"boss:key"});
}

TEST_F(InputBoxTest, TheHubDrawsTheMessageBoxOverTheInputBoxAndTheRelicWindowLast) {
    std::vector<std::string> log;
    const auto probeIn = [&](UI::Window& window, const char* name) {
        window.AddElement(std::make_shared<widget_test::Probe>(&log, name, 0, 0, 10, 10));
    };
    world->hub->grandFury->window->mainWindow = std::make_shared<UI::Window>(0, 0, 100, 100);
    world->hub->relic->window->window = std::make_shared<UI::Window>(0, 0, 100, 100);
    CMessageBox& question = *world->hub->messageBox;
    question.SetKind(CMessageBox::KIND_YES_NO);
    question.Show();
    Open();
    probeIn(*box->window, "input");
    probeIn(*world->hub->grandFury->window->mainWindow, "boss");
    probeIn(*question.current, "message");
    probeIn(*world->hub->relic->window->window, "relic");
    // Opening the box has already drawn a frame, so the log is emptied to hold the next one alone.
    log.clear();
    DrawFrame("hub_order.png");
    // A later entry is drawn over an earlier one, so this is the stacking order from bottom to
    // top.
    EXPECT_EQ(log,
              (std::vector<std::string>{"input:render", "boss:render", "message:render", "relic:render"}));
}

TEST_F(InputBoxTest, TheWindowHoldsItsTablesChildrenInOrderAndStartsHidden) {
    UI::Window& w = *box->window;
    EXPECT_EQ(w.GetWidth(), InputBox::WIDTH);
    EXPECT_EQ(w.GetHeight(), InputBox::HEIGHT);
    EXPECT_EQ(w.visible, 0);
    EXPECT_EQ(widget_test::PicturePath(w.background), "game\\images\\UI\\messagebox\\background_normal.png");
    // Positions count from the box's corner, and the order is that of the window's child list. The
    // focus group comes last, which the check on the field's group relies on.
    const std::vector<std::string> children = {
        "button id 1 at 32,113 88x35 game\\images\\UI\\messagebox\\btnok.png "
        "game\\images\\UI\\messagebox\\btnok_.png disabled -",
        "button id 2 at 121,113 88x35 game\\images\\UI\\messagebox\\btncancel.png "
        "game\\images\\UI\\messagebox\\btncancel_.png disabled -",
        "bitmap font id 4 at 0,16 241x0 page game\\fonts\\messagebox.png centred 1",
        "text id 5 at 12,45 216x50 Tahoma 16 colour FFF5F5F5 align 1/0 multi 1 break 1 shadow 0 FFFFFFFF",
        "image id -1 at 12,108 216x1 game\\images\\UI\\box\\line_big.png",
        "field id 6 at 12,92 216x30 Tahoma 16 colour FFFFFFFF align 1/0 focusable 1 wheel 1 max 128 group 1",
        "group",
    };
    EXPECT_EQ(widget_test::DescribeChildren(w), children);
    auto field = box->GetField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->group, w.children.back()) << "the field's focus group is the window's group";

    // The title is taken as it stands (the question box's is put in capitals), and measured anew.
    auto title = w.GetElement<UI::BitmapFont>(InputBox::TITLE);
    ASSERT_TRUE(title);
    // A made-up width that SetTitle has to replace with -1, the mark that the width is not yet
    // measured; an old width would centre the new title wrongly.
    title->textWidth = 99;
    box->SetTitle("Gold to drop");
    EXPECT_EQ(title->text, "Gold to drop");
    EXPECT_EQ(title->textWidth, -1);
    auto prompt = w.GetElement<UI::Text>(InputBox::PROMPT);
    ASSERT_TRUE(prompt);
    box->SetText("How much?");
    EXPECT_EQ(prompt->text, "How much?");
}

} // namespace
