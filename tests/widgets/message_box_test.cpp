// The question box through the hub: its three kinds, answers by button (posted clicks) and by
// Enter and Escape (posted keys), the answer handler, the countdown on the manual clock, the dice
// box's Roll and Pass and its auto-close bar.
#include "hub_input_fixture.h"

#include "box_tree_describe.h"

#include "widgets/bitmap_font.h"
#include "widgets/button.h"
#include "widgets/message_box.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using widget_test::Probe;

// Shares one hub-owned message box between the tests. Ask opens it and records each answer,
// PressButton and the key helpers of the base fixture answer it, and CountdownLine reads back the
// line that the hub's Update calls rewrite.
class MessageBoxTest : public widget_test::HubInputFixture {
  protected:
    CMessageBox* box = nullptr;
    std::vector<int> answers; // the answer each handler call read

    // The base set-up comes first because box is taken from world->hub, which has to exist by
    // then. The box is only borrowed from the hub and is never deleted here.
    void SetUp() override {
        HubInputFixture::SetUp();
        box = world->hub->messageBox;
        // This global outlives a test, so each test starts it from zero instead of whatever the
        // test before left in it.
        GameCoreTickAccumulator = 0.0;
    }
    // The handler list is global, while the handlers in it capture the fixture or a test's local
    // variables. It is emptied so that no later test can call into objects that are gone.
    void TearDown() override {
        MessageBoxCallbacks.clear();
        HubInputFixture::TearDown();
    }
    // The kind has to be set first: it chooses box->current, and the title and text calls do
    // nothing while there is no current window. The position may be read only after the frame is
    // drawn.
    void Ask(int kind) {
        box->SetKind(kind);
        box->SetTitle("Are you sure?");
        box->SetText("Leave the arena now?");
        // The answer is copied during the call because box->answer can change later: in the dice
        // test it becomes 0 when the countdown ends, although Roll had answered 1.
        box->SetCallback([this](const UIEventArgs&) { answers.push_back(box->answer); });
        box->Show();
        DrawFrame("message_box.png"); // the box centres itself when drawn
    }
    // A press on the centre of a button of the current window (a button clicks on the press).
    void PressButton(int id) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        auto button = box->current->GetElement<UI::Button>(id);
        ASSERT_TRUE(button);
        // A button's position is relative to its window, so both are added. The offsets 40 and 17
        // fall close to the middle of an 88 x 35 button.
        const int x = box->current->GetX() + button->GetX() + 40,
                  y = box->current->GetY() + button->GetY() + 17;
        // The pointer has to be over the button before the press, as the press is what clicks. It
        // stays pressed until ReleaseButton is called.
        pointer.MoveTo(x, y);
        pointer.Press();
    }
    void ReleaseButton() { pointer.Release(); }
    // A missing line and an invisible one both give "(hidden)". Only the line's own flag is looked
    // at, not the window's, so the text can still be read after the box has closed.
    std::string CountdownLine() {
        auto line = box->current->GetElement<UI::Text>(CMessageBox::COUNTDOWN);
        return line && line->visible ? line->text : "(hidden)";
    }
};

// The Yes/No and OK/Cancel kinds share normalWindow and differ only in their button pictures.
// Yes/No therefore comes a second time after OK/Cancel, to show that the pictures are put back and
// not just left at their first state.
TEST_F(MessageBoxTest, EachKindChoosesItsWindowAndButtonPictures) {
    const struct {
        int kind;
        bool dice;
        const char* first;
        const char* second;
    } cases[] = {
        {CMessageBox::KIND_YES_NO, false, "btnyes.png", "btnno.png"},
        {CMessageBox::KIND_OK_CANCEL, false, "btnok.png", "btncancel.png"},
        {CMessageBox::KIND_YES_NO, false, "btnyes.png", "btnno.png"},
        {CMessageBox::KIND_DICE, true, "btnroll.png", "btnpass.png"},
    };
    for (const auto& c : cases) {
        box->SetKind(c.kind);
        EXPECT_EQ(box->kind, c.kind);
        ASSERT_EQ(box->current, c.dice ? box->diceWindow : box->normalWindow) << c.kind;
        auto first = box->current->GetElement<UI::Button>(CMessageBox::BUTTON_FIRST);
        auto second = box->current->GetElement<UI::Button>(CMessageBox::BUTTON_SECOND);
        ASSERT_TRUE(first && first->normalImage && second && second->normalImage) << c.kind;
        // The stored path includes a folder, so the file name is searched for inside it instead of
        // being compared with the whole path.
        EXPECT_NE(std::strstr(first->normalImage->path, c.first), nullptr) << first->normalImage->path;
        EXPECT_NE(std::strstr(second->normalImage->path, c.second), nullptr) << second->normalImage->path;
    }
    // 9 is none of the kinds in the table. The number is stored all the same, while the current
    // window stays the dice window chosen by the last row.
    box->SetKind(9);
    EXPECT_EQ(box->kind, 9);
    EXPECT_EQ(box->current, box->diceWindow) << "another kind changes nothing else";
}

// Until SetKind is called box->current is null, so each of these calls has to return without
// touching a window, taking the pointer or starting the countdown.
TEST_F(MessageBoxTest, BeforeAnyKindTheBoxDoesNothing) {
    box->SetText("x");
    box->SetTitle("x");
    box->StartAutoClose(5);
    box->Show();
    EXPECT_FALSE(box->current);
    EXPECT_EQ(world->hub->mouse->capturedByUI, 0);
    EXPECT_EQ(box->countdownRunning, 0);
    // 13 is the code of Enter. The result 0 means the key was not taken and stays free for others.
    EXPECT_EQ(world->hub->keyboard->OnKey(13, 1), 0);
    // The point 220,200 is where a shown box has its centre, so a box that was wrongly open would
    // lie under this click.
    world->hub->mouse->x = 220;
    world->hub->mouse->y = 200;
    EXPECT_EQ(box->OnMouseButton(world->hub->mouse), 0);
}

TEST_F(MessageBoxTest, ShowsTheTitleInCapitalsAndTakesThePointerOnce) {
    Ask(CMessageBox::KIND_YES_NO);
    auto title = box->current->GetElement<UI::BitmapFont>(CMessageBox::TITLE);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "ARE YOU SURE?");
    const int x = box->current->GetX(), y = box->current->GetY();
    // The box is centred on 220,200. Half of its 230 width is 115 and half of its 161 height,
    // rounded down, is 80, which puts the corner at 105,120.
    EXPECT_EQ(x, 220 - 115);
    EXPECT_EQ(y, 200 - 80);
    EXPECT_GT(Count(x, y + 16, 230, 16, 0xFFE8A0), 50) << "the title drawn in the box-title font";
    EXPECT_EQ(world->hub->mouse->capturedByUI, 1);

    // The flag is cleared by hand while the box is still visible, so that a second capture by Show
    // would be seen as a change back to 1.
    world->hub->mouse->capturedByUI = 0;
    box->Show();
    EXPECT_EQ(world->hub->mouse->capturedByUI, 0) << "showing a shown box takes nothing again";
}

// The press alone runs the handler, hides the window and empties the handler list. The pointer is
// merely marked for release at that moment, and the button's release then drops the hold. Each
// round opens the box again, so the hold must also be taken anew.
TEST_F(MessageBoxTest, AButtonAnswersOnceAndClosesTheBox) {
    const struct {
        int kind, button, answer;
    } cases[] = {
        {CMessageBox::KIND_YES_NO, CMessageBox::BUTTON_FIRST, 1},
        {CMessageBox::KIND_YES_NO, CMessageBox::BUTTON_SECOND, 0},
        {CMessageBox::KIND_OK_CANCEL, CMessageBox::BUTTON_FIRST, 1},
        {CMessageBox::KIND_OK_CANCEL, CMessageBox::BUTTON_SECOND, 0},
    };
    for (const auto& c : cases) {
        answers.clear();
        Ask(c.kind);
        EXPECT_EQ(world->hub->mouse->capturedByUI, 1);
        PressButton(c.button);
        // Comparing the whole vector checks the value and the number of calls together: a handler
        // that ran twice would give two entries and fail.
        EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.kind << "/" << c.button;
        EXPECT_EQ(box->current->visible, 0);
        EXPECT_TRUE(MessageBoxCallbacks.empty());
        EXPECT_EQ(world->hub->mouse->releasePending, 1) << "the pointer is let go at the next button";
        ReleaseButton();
        EXPECT_EQ(world->hub->mouse->capturedByUI, 0);
    }
}

TEST_F(MessageBoxTest, ANewHandlerReplacesTheOldOne) {
    int first = 0, second = 0;
    box->SetKind(CMessageBox::KIND_YES_NO);
    box->SetCallback([&](const UIEventArgs&) { ++first; });
    // SetCallback replaces and does not add: with both handlers kept, the one Enter below would
    // raise first to 1 as well.
    box->SetCallback([&](const UIEventArgs&) { ++second; });
    box->Show();
    KeyDown(VK_RETURN);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MessageBoxTest, AHandlerThatSetsANewHandlerOutlivesItsOwnCall) {
    std::vector<std::string> heard;
    // 64 characters are more than the usual std::string keeps inside the object, so the text lies
    // on the heap. Reading it after the handler was destroyed would touch freed memory.
    const std::string tag(64, 'q'); // held by the handler, freed with it
    Ask(CMessageBox::KIND_YES_NO);
    // The tag is captured by value so that its lifetime is the handler's own. Capturing it by
    // reference would read the test's variable and prove nothing.
    box->SetCallback([this, tag, &heard](const UIEventArgs&) {
        // Replaces the handler that is running at this moment. The box has to keep the running one
        // alive until it returns, or the next line would read a destroyed capture.
        box->SetCallback([](const UIEventArgs&) {});
        heard.push_back(tag); // the handler's own state, read after it set the new one
    });
    PressButton(CMessageBox::BUTTON_FIRST);
    ReleaseButton();
    EXPECT_EQ(heard, std::vector<std::string>{tag});
    // The handler set during the call is dropped too, so it does not wait for the next question.
    EXPECT_TRUE(MessageBoxCallbacks.empty()) << "the answer empties the list after its handler";
}

TEST_F(MessageBoxTest, EnterAndEscapeAnswerOnTheirPressAndTheReleaseFindsTheBoxClosed) {
    const struct {
        WPARAM key;
        int answer;
    } cases[] = {{VK_RETURN, 1}, {VK_ESCAPE, 0}};
    for (const auto& c : cases) {
        answers.clear();
        Ask(CMessageBox::KIND_YES_NO);
        KeyDown(c.key);
        EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.key;
        EXPECT_EQ(box->current->visible, 0);
        // The second argument 0 stands for a release, where 1 is a press. OnKey is called directly
        // here because its return value tells whether the key was taken.
        EXPECT_EQ(world->hub->keyboard->OnKey(static_cast<unsigned>(c.key), 0), 0)
            << "the release is offered to a hidden window and not taken";
        EXPECT_EQ(answers.size(), 1u);
    }
}

// The counterpart of the test above: here the press comes while the box is still hidden, so the
// release is the first key event a visible box gets, and it must answer exactly once.
TEST_F(MessageBoxTest, AReleaseOfEnterOrEscapeAnswersAVisibleBoxToo) {
    const struct {
        WPARAM key;
        int answer;
    } cases[] = {{VK_RETURN, 1}, {VK_ESCAPE, 0}};
    for (const auto& c : cases) {
        answers.clear();
        box->SetKind(CMessageBox::KIND_YES_NO);
        // The handler is set before the key goes down, so the empty list after Show proves that
        // the press on the hidden box gave no answer.
        box->SetCallback([this](const UIEventArgs&) { answers.push_back(box->answer); });
        KeyDown(c.key); // held while the box opens
        box->Show();
        EXPECT_TRUE(answers.empty());
        KeyUp(c.key);
        EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.key;
        EXPECT_EQ(box->current->visible, 0) << c.key;
        EXPECT_EQ(world->hub->mouse->releasePending, 1) << c.key;
        // No mouse button is used in this test to complete the release, so the flag is cleared by
        // hand. Otherwise the second round would pass on the mark left by the first.
        world->hub->mouse->releasePending = 0;
    }
}

// Runs each way of answering against a box with an added text and a running countdown, and expects
// the same state afterwards. A new way of closing belongs in this table, so that it cannot skip
// part of the clean-up.
TEST_F(MessageBoxTest, EveryAnswerClosesTheSameWay) {
    const struct {
        const char* what;
        std::function<void()> answer;
    } ways[] = {
        {"Yes", [this] { PressButton(CMessageBox::BUTTON_FIRST); }},
        {"No", [this] { PressButton(CMessageBox::BUTTON_SECOND); }},
        {"Enter", [this] { KeyDown(VK_RETURN); }},
        {"Escape", [this] { KeyDown(VK_ESCAPE); }},
        {"the countdown",
         [this] {
             // Nine seconds against a countdown of eight: the eighth step closes the box, and the
             // ninth must find it closed and change nothing.
             for (int i = 0; i < 9; ++i)
                 world->hub->Update(1000.0f);
         }},
    };
    for (const auto& w : ways) {
        Ask(CMessageBox::KIND_YES_NO);
        // Counted after Ask and before AddText, so it is the window's permanent set of children,
        // which has to be back after the answer.
        const size_t children = box->current->children.size();
        box->AddText("Entry fee: 300 gold", {20, 60, 190, 20}, 1, 0xFFFFD080);
        box->StartAutoClose(8);
        EXPECT_EQ(box->current->children.size(), children + 1);
        w.answer();
        EXPECT_EQ(box->current->visible, 0) << w.what;
        EXPECT_EQ(box->countdownRunning, 0) << w.what << ": the countdown stops";
        EXPECT_EQ(box->secondsLeft, 0) << w.what;
        EXPECT_EQ(box->current->children.size(), children) << w.what << ": the added text is taken out";
        EXPECT_TRUE(box->addedTexts.empty()) << w.what;
        EXPECT_EQ(world->hub->mouse->releasePending, 1) << w.what;
        // Reset by hand so that each row has to set the mark itself.
        world->hub->mouse->releasePending = 0;
    }
}

TEST_F(MessageBoxTest, TheCountdownCountsDownOncePerSecondAndAnswersNo) {
    Ask(CMessageBox::KIND_YES_NO);
    box->StartAutoClose(5);
    EXPECT_EQ(CountdownLine(), "Sẽ tự động đóng trong 5 giây");
    for (int shown : {4, 3, 2, 1}) {
        // The two steps of 600 and 400 ms make one second only together, so the box has to carry
        // the part of a second over. If it dropped the 600 ms, the line would stay at 5 in the
        // first round.
        world->hub->Update(600.0f);
        world->hub->Update(400.0f);
        EXPECT_EQ(CountdownLine(), "Sẽ tự động đóng trong " + std::to_string(shown) + " giây");
        EXPECT_EQ(box->current->visible, 1);
    }
    EXPECT_TRUE(answers.empty());
    // The fifth second takes the count from 1 to 0. The line is rewritten to 0, the window is
    // hidden, and the handler reads answer 0, the same as for No.
    world->hub->Update(1000.0f);
    EXPECT_EQ(CountdownLine(), "Sẽ tự động đóng trong 0 giây");
    EXPECT_EQ(box->current->visible, 0);
    EXPECT_EQ(answers, std::vector<int>{0});

    box->SetKind(CMessageBox::KIND_OK_CANCEL);
    EXPECT_EQ(CountdownLine(), "(hidden)") << "a new kind hides the old line";
}

TEST_F(MessageBoxTest, AKindChosenWhileTheCountdownRunsKeepsItsLineHidden) {
    Ask(CMessageBox::KIND_YES_NO);
    box->StartAutoClose(5);
    // Choosing a kind hides the countdown line but does not stop the countdown: the next second
    // still takes secondsLeft from 5 to 4. The step may rewrite the line's text but must leave its
    // visible flag alone.
    box->SetKind(CMessageBox::KIND_OK_CANCEL);
    EXPECT_EQ(CountdownLine(), "(hidden)");
    world->hub->Update(1000.0f);
    EXPECT_EQ(CountdownLine(), "(hidden)") << "the step rewrites the line without showing it";
    EXPECT_EQ(box->secondsLeft, 4) << "the countdown itself runs on";
}

// Adds a way to measure the auto-close bar, which is checked by the pixels it leaves on the
// screen.
class DiceBoxTest : public MessageBoxTest {
  protected:
    // Pixels of the bar's fill colour on one of its rows (the fill is an orange ramp over blue 40).
    int FillWidth() {
        // A fresh frame is drawn on each call, so the count belongs to the clock's present time
        // and not to an earlier frame.
        DrawFrame("dice_box.png");
        const int x = box->current->GetX() + 123, y = box->current->GetY() + 90;
        return world->Count(x, y, 80, 1, [](uint32_t p) {
            return (p & 0xFF) == 40 && (p >> 16 & 0xFF) >= 160 && (p >> 8 & 0xFF) >= 50;
        });
    }
};

// Roll and Pass call the handler at once but leave the window open with both buttons disabled, and
// only the countdown hides it. The handler is used up by the first answer, so the closing must not
// report a second one.
TEST_F(DiceBoxTest, TakesNoKeysAndWaitsForItsCountdownAfterRollOrPass) {
    const struct {
        int button, answer;
    } cases[] = {{CMessageBox::BUTTON_FIRST, 1}, {CMessageBox::BUTTON_SECOND, 0}};
    for (const auto& c : cases) {
        answers.clear();
        Ask(CMessageBox::KIND_DICE);
        box->StartAutoClose(3);
        std::vector<std::string> log;
        auto probe = std::make_shared<Probe>(&log, "probe");
        // The probe would log and take a key that was offered to it, so an empty log together with
        // the result 0 shows that the dice window was passed over altogether.
        probe->takeKeys = 1;
        box->current->AddElement(probe);
        EXPECT_EQ(world->hub->keyboard->OnKey(VK_RETURN, 1), 0);
        EXPECT_EQ(world->hub->keyboard->OnKey(VK_ESCAPE, 1), 0);
        EXPECT_TRUE(log.empty()) << "keys do not even reach the dice window";
        // Taken out before the next round, as the same dice window is used again and would keep
        // the extra child.
        box->current->RemoveElement(probe);

        PressButton(c.button);
        ReleaseButton();
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        EXPECT_EQ(box->current->visible, 1) << "the box stays up";
        for (int id : {CMessageBox::BUTTON_FIRST, CMessageBox::BUTTON_SECOND})
            EXPECT_EQ(box->current->GetElement<UI::Button>(id)->disabled, 1);
        PressButton(CMessageBox::BUTTON_FIRST);
        EXPECT_EQ(answers.size(), 1u) << "disabled buttons take no clicks";

        for (int i = 0; i < 3; ++i)
            world->hub->Update(1000.0f);
        EXPECT_EQ(box->current->visible, 0);
        // The countdown's end sets answer to 0 even after Roll had set it to 1. Code that needs
        // the player's choice has to read it inside the handler.
        EXPECT_EQ(box->answer, 0);
        EXPECT_EQ(answers.size(), 1u) << "the countdown's end finds no handler";
    }
    // Ask in the loop depends on this as well: without it the second round would find its button
    // still disabled by the first.
    box->SetKind(CMessageBox::KIND_DICE);
    EXPECT_EQ(box->current->GetElement<UI::Button>(CMessageBox::BUTTON_FIRST)->disabled, 0)
        << "choosing the kind again enables the buttons";
}

// The bar is full at 15000 ms whatever the countdown's length, so 20 seconds still give 15000. The
// lower end is held at 0: 5 seconds with 5400 ms gone would be -400. The fill is 50 pixels wide
// when full, so 7500 ms give 50 * 7500 / 15000 = 25.
TEST_F(DiceBoxTest, TheAutoCloseBarShowsTheTimeLeftWithinAFullBar) {
    Ask(CMessageBox::KIND_DICE);
    EXPECT_EQ(box->GetBarRemainingMs(), 0) << "no countdown started";
    EXPECT_EQ(FillWidth(), 0);
    const struct {
        const char* what;
        int seconds;
        int advanceMs;
        int remaining, fill;
    } cases[] = {
        {"a full bar", 15, 0, 15000, 50},
        {"longer than a full bar", 20, 0, 15000, 50},
        {"half", 15, 7500, 7500, 25},
        {"the deadline passed before the next step", 5, 5400, 0, 0},
    };
    for (const auto& c : cases) {
        box->StartAutoClose(c.seconds);
        // Only the clock moves and no hub Update follows, so the bar must get its value from the
        // clock and not from the whole seconds counted by the steps.
        plat::ClockAdvance(c.advanceMs);
        EXPECT_EQ(box->GetBarRemainingMs(), c.remaining) << c.what;
        EXPECT_NEAR(FillWidth(), c.fill, 4) << c.what;
    }
}

TEST_F(DiceBoxTest, TheDividerStandsAtTheFillsEndWithAnAlphaFromTheMillisecondsLeft) {
    Ask(CMessageBox::KIND_DICE);
    // The text and the background are removed so that no bright pixel other than the divider's is
    // found by the scan below.
    box->SetText("");
    box->current->background.reset();
    // A clear bar and fill of 100 pixels, and a white divider of 8 x 12.
    world->WritePng("clear.png", 100, 10, [](int, int) { return 0x00000000u; });
    world->WritePng("divider.png", 8, 12, [](int, int) { return 0xFFFFFFFFu; });
    box->barImage = UI::ImageLoader::Load("clear.png");
    box->fillImage = UI::ImageLoader::Load("clear.png");
    box->dividerImage = UI::ImageLoader::Load("divider.png");
    ASSERT_TRUE(box->barImage && box->fillImage && box->dividerImage);
    // Of 15000 ms, 7500 are left in the first row: the fill is 100 * 7500 / 15000 = 50 and the
    // alpha 190 + 25 = 215. In the second 12001 are left, for a fill of 80 and an alpha of 190 +
    // 41 = 231. The remainder keeps the alpha between 190 and 254.
    const struct {
        int advanceMs, fill, alpha;
    } cases[] = {{7500, 50, 190 + 7500 % 65}, {3000 - 1, 80, 190 + 12001 % 65}};
    for (const auto& c : cases) {
        box->StartAutoClose(15);
        // StartAutoClose makes this line visible, and its light grey letters would fall inside the
        // scanned area, so it is hidden again before each frame.
        box->current->GetElement<UI::Text>(CMessageBox::COUNTDOWN)->visible = 0;
        plat::ClockAdvance(c.advanceMs);
        DrawFrame("dice_box_divider.png");
        const int x = box->current->GetX(), y = box->current->GetY();
        // The limits start outside the screen, so if no divider is drawn they stay there and the
        // position checks fail.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, reddest = 0;
        for (int j = y + 60; j < y + 110; ++j)
            for (int i = x + 100; i < x + 260; ++i) {
                const int red = int(world->Pixel(i, j) >> 16 & 0xFF);
                // The cleared screen has a red of 16, and white at the lowest alpha of 190 gives
                // about 194, so 120 separates the two clearly.
                if (red < 120) continue;
                minX = std::min(minX, i), maxX = std::max(maxX, i);
                minY = std::min(minY, j), maxY = std::max(maxY, j);
                reddest = std::max(reddest, red);
            }
        // At the fill's end less a quarter of its width, a quarter of its height above the bar.
        EXPECT_EQ(minX, x + 122 + c.fill - 2) << c.advanceMs;
        EXPECT_EQ(maxX, minX + 7) << c.advanceMs;
        EXPECT_EQ(minY, y + 86 - 3) << c.advanceMs;
        EXPECT_EQ(maxY, minY + 11) << c.advanceMs;
        // White at that alpha over the cleared screen's red of 0x10.
        EXPECT_NEAR(reddest, 16 + 239 * c.alpha / 255, 2) << c.advanceMs;
    }
}

// Both windows exist before any kind is chosen, and they use the same ids 5 to 9 for the same
// roles, which lets the box work on either through current. The lists are compared whole, so a
// child added, removed or moved has to be changed here too.
TEST_F(MessageBoxTest, BothWindowsHoldTheirTablesChildrenInOrder) {
    const struct {
        const char* what;
        // A plain pointer for reading only; the box's own pointer keeps the window alive.
        UI::Window* window;
        int id, width, height;
        const char* background;
        std::vector<std::string> children;
    } windows[] = {
        {"normal",
         box->normalWindow.get(),
         0,
         230,
         161,
         "image\\UI\\messagebox\\background_normal.png",
         {"button id 5 at 26,116 88x35 image\\UI\\messagebox\\btnyes.png image\\UI\\messagebox\\btnyes_.png "
          "disabled -",
          "button id 6 at 115,116 88x35 image\\UI\\messagebox\\btnno.png image\\UI\\messagebox\\btnno_.png "
          "disabled -",
          "text id 8 at 35,50 160x44 Noto Sans 16 colour FFE4DAD4 align 1/0 multi 1 break 1 shadow 1 "
          "64000000",
          "text id 9 at 10,95 210x60 Tahoma 14 colour FFB4B4B4 align 1/0 multi 0 break 0 shadow 0 FFFFFFFF",
          "bitmap font id 7 at 12,16 207x0 page game\\fonts\\messagebox.png centred 1"}},
        {"dice",
         box->diceWindow.get(),
         1,
         295,
         161,
         "image\\UI\\messagebox\\background_diceroll.png",
         {"image id -1 at 128,12 39x30 image\\diceroll\\icon.png",
          "button id 5 at 109,116 88x35 image\\UI\\messagebox\\btnroll.png "
          "image\\UI\\messagebox\\btnroll_.png disabled image\\UI\\messagebox\\btnroll.png",
          "button id 6 at 198,116 88x35 image\\UI\\messagebox\\btnpass.png "
          "image\\UI\\messagebox\\btnpass_.png disabled image\\UI\\messagebox\\btnpass.png",
          "text id 8 at 118,45 160x44 Tahoma 16 colour FFE4DAD4 align 1/0 multi 1 break 1 shadow 1 64000000",
          "text id 9 at 112,100 170x60 Tahoma 14 colour FFB4B4B4 align 1/0 multi 0 break 0 shadow 0 FFFFFFFF",
          "bitmap font id 7 at 176,22 207x0 page game\\fonts\\messagebox.png centred 0"}},
    };
    for (const auto& w : windows) {
        ASSERT_TRUE(w.window) << w.what;
        EXPECT_EQ(w.window->GetID(), w.id) << w.what;
        EXPECT_EQ(w.window->GetWidth(), w.width) << w.what;
        EXPECT_EQ(w.window->GetHeight(), w.height) << w.what;
        EXPECT_EQ(widget_test::PicturePath(w.window->background), w.background) << w.what;
        EXPECT_EQ(w.window->visible, 0) << w.what;
        EXPECT_EQ(widget_test::DescribeChildren(*w.window), w.children) << w.what;
    }
    EXPECT_EQ(widget_test::PicturePath(box->barImage), "image\\UI\\messagebox\\autoclosebar.png");
    EXPECT_EQ(widget_test::PicturePath(box->fillImage), "image\\UI\\messagebox\\autoclosebar_.png");
    EXPECT_EQ(widget_test::PicturePath(box->dividerImage), "image\\UI\\messagebox\\autoclosediv.png");
}

} // namespace
