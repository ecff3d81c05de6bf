// The input field: typing, the numeric mode and its int32 bound, the clipboard through the
// platform, undo, selection by keys and by mouse, focus through a group, the wheel, key bindings
// and its drawing.
#include "widget_fixture.h"

#include "base/string_utils.h"
#include "engine/dx/font_manager.h"
#include "widgets/group.h"
#include "widgets/input_field.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <optional>

#include <climits>
#include <string>

namespace {

using UI::InputField;

// The Windows virtual-key code of Ctrl, used as an index into the keyboard's key table.
constexpr int CONTROL_KEY = 17;

// The clipboard's text put back after the test.
class ClipboardGuard {
  public:
    // The text is read on construction, so a test has to declare the guard before its first
    // SetClipboardText. The destructor also runs when an assertion leaves the test early.
    ClipboardGuard() : saved_(GetClipboardText()) {}
    ~ClipboardGuard() { SetClipboardText(saved_.c_str()); }
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;

  private:
    std::string saved_;
};

// Calls the field's handlers directly, with no window messages in between. The field covers x 10
// to 129 and y 10 to 33, and the pixel positions in the tests are worked out from that.
class InputFieldTest : public widget_test::WidgetFixture {
  protected:
    CKeyboard keys;
    std::shared_ptr<UI::Group> group = std::make_shared<UI::Group>();
    InputField field{10, 10, 120, 24};

    void SetUp() override {
        // The base comes first because Pointer and Width work through the hub it provides.
        WidgetFixture::SetUp();
        // The group tests compare this ID with the group's selectedId.
        field.SetID(3);
        field.SetFont("Tahoma", 16, 0, 0, 0, 0xFFFFFFFF);
        // Focus is set by hand, so the typing tests need neither a click nor a group.
        field.focused = 1;
    }
    // Each byte as a character event.
    void Type(const std::string& text) {
        for (char c : text) {
            // Set for each byte because Key leaves a key kind in the same keyboard object. A
            // two-byte UTF-8 letter arrives as two separate events.
            keys.kind = CKeyboard::kKindChar;
            keys.character = c;
            field.OnChar(&keys);
        }
    }
    // Returns the handler's answer, 1 when the key was taken. The key table is left alone, so no
    // modifier counts as held unless the caller set it.
    int Key(int code, int kind = CKeyboard::kKindKeyDown) {
        keys.kind = kind;
        keys.keyCode = code;
        return field.OnKey(&keys);
    }
    // Ctrl held with a letter, and the character that combination types.
    void Control(char letter) {
        // The letter must be upper case: it indexes the key table, and its distance from 'A' gives
        // the control character, so 'A' types 1, 'V' 22 and 'Z' 26. Both entries are set before
        // the character is sent and cleared afterwards, or later typing would still look like a
        // shortcut.
        keys.keyTable[CONTROL_KEY] = 1;
        keys.keyTable[static_cast<unsigned char>(letter)] = 1;
        Type(std::string(1, static_cast<char>(letter - 'A' + 1)));
        keys.keyTable[static_cast<unsigned char>(letter)] = 0;
        keys.keyTable[CONTROL_KEY] = 0;
    }
    // Changes the hub's own mouse and returns it, so position and kind stay in place after the
    // call. Kind 1 is a left press, 2 its release.
    CMouse& Pointer(int x, int y, int kind) {
        hub->mouse->x = x;
        hub->mouse->y = y;
        hub->mouse->kind = kind;
        return *hub->mouse;
    }
    // Measures with the field's own font, so expected positions follow the real glyph widths and
    // not fixed numbers.
    int Width(const std::string& text) {
        return hub->font->GetTextWidth(field.font, text.data(), static_cast<int>(text.size()));
    }
};

// The zero is replaced only when the digit lands behind it: 7 after "0" would read "07" and
// becomes "7", while 7 before it gives "70". A value over the range is clamped, so 759 becomes 100
// and the caret moves to 3, the end of the new text.
TEST_F(InputFieldTest, NumericEntryFollowsTheTypedDigitsWithinTheRange) {
    const struct {
        const char* what;
        const char* start;
        int caret;
        const char* typed;
        const char* text;
        int caretAfter;
    } cases[] = {
        {"0 with the caret behind it", "0", 1, "7", "7", 1},
        {"0 with the caret before it", "0", 0, "7", "70", 1},
        {"75 and 9 is more than the maximum", "75", 2, "9", "100", 3},
        {"a letter", "12", 2, "a", "12", 2},
        {"0 typed after 0", "0", 1, "0", "0", 1},
        {"0 typed into an empty field", "", 0, "0", "0", 1},
        {"digits after a number", "4", 1, "2", "42", 2},
    };
    for (const auto& c : cases) {
        // The range is set before the text, and the caret last, so that each row starts from
        // exactly the state it names.
        field.SetNumeric(1, 0, 100);
        field.SetText(c.start);
        field.caret = c.caret;
        Type(c.typed);
        EXPECT_EQ(field.text, c.text) << c.what;
        EXPECT_EQ(field.caret, c.caretAfter) << c.what << ": the caret stays inside the text";
    }
    field.SetText("");
    EXPECT_EQ(field.GetText(), "0") << "an empty numeric field reads 0";
    // The first argument turns the numeric mode off here, yet the text is still rewritten to the
    // minimum that was passed.
    field.SetNumeric(0, 0, 0);
    EXPECT_EQ(field.text, "0") << "the text becomes the minimum";
}

TEST_F(InputFieldTest, ANumericFieldNeverHoldsMoreThanAnInt32) {
    ClipboardGuard clipboard;
    field.SetNumeric(1, 0, INT_MAX);
    field.SetText("");
    Type("2147483647");
    EXPECT_EQ(field.text, "2147483647");
    // 21474836470 does not fit an int32. The digit is dropped and the text stays as it was.
    Type("0");
    EXPECT_EQ(field.text, "2147483647") << "an eleventh digit";

    // A paste is taken whole or refused whole, unlike typing, which clamps. 2147483648 is one more
    // than INT_MAX and leaves the field empty, and "12a4" is not reduced to its digits. Length
    // counts as well as value: ten characters with leading zeros are kept as they are, eleven are
    // refused though they also mean 1.
    const struct {
        const char* pasted;
        const char* text;
    } pastes[] = {
        {"2147483647", "2147483647"}, {"2147483648", ""},  {"99999999999", ""}, {"12a4", ""},
        {"0000000001", "0000000001"}, {"00000000001", ""},
    };
    for (const auto& p : pastes) {
        // Emptied each round, since a paste goes into the existing text and the row before may
        // have left ten digits.
        field.SetText("");
        field.caret = 0;
        SetClipboardText(p.pasted);
        Control('V');
        EXPECT_EQ(field.text, p.text) << p.pasted;
    }
    // Out-of-range numbers stop at the nearer int32 bound instead of wrapping. Leading spaces are
    // skipped, reading ends at the first character that is no digit, and text that starts with a
    // letter gives 0.
    EXPECT_EQ(InputField::ReadNumber("99999999999"), INT_MAX);
    EXPECT_EQ(InputField::ReadNumber("-99999999999"), INT_MIN);
    EXPECT_EQ(InputField::ReadNumber("  42abc"), 42);
    EXPECT_EQ(InputField::ReadNumber("x42"), 0);
}

TEST_F(InputFieldTest, PastesGoThroughThePlatformClipboardAndAreCutToTheRoomLeft) {
    ClipboardGuard clipboard;
    field.maxLength = 8;
    // Three of the eight characters are used, so five of "linebreak" still fit.
    Type("abc");
    SetClipboardText("line\r\nbreak");
    Control('V');
    EXPECT_EQ(field.text, "abclineb") << "line ends dropped, cut to the room left";
    EXPECT_EQ(field.caret, 8);
    Control('V');
    EXPECT_EQ(field.text, "abclineb") << "a full field takes nothing";

    field.Clear();
    // Each of the four letters takes two bytes in UTF-8. A limit of 3 lets in three letters, which
    // are six bytes; a limit counted in bytes would have split the second one.
    field.maxLength = 3;
    SetClipboardText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    Control('V');
    EXPECT_EQ(field.text, "\xC3\xA9\xC3\xA9\xC3\xA9") << "characters, not bytes, and none cut in half";
}

TEST_F(InputFieldTest, CtrlASelectsAllAndCtrlCCopiesTheSelection) {
    ClipboardGuard clipboard;
    Type("hello");
    Control('A');
    // The anchor counts characters from 1 and the selection is a signed length, so anchor 1 with
    // length 5 covers all of "hello". The caret counts the gaps between characters from 0.
    EXPECT_EQ(field.anchor, 1);
    EXPECT_EQ(field.selection, 5);
    EXPECT_EQ(field.caret, 0);
    Control('C');
    EXPECT_EQ(GetClipboardText(), "hello");
    EXPECT_EQ(field.selection, 0);

    // Copying dropped the selection, so it has to be made again before the backspace.
    Control('A');
    Type("\b");
    EXPECT_EQ(field.text, "") << "backspace erases the selection";

    // A selection made backwards ends at its anchor.
    field.SetText("abcdef");
    // Length -2 from anchor 5 covers characters 4 and 5, the anchor's own included. After the copy
    // the caret stands at 3, in front of the "d".
    field.anchor = 5;
    field.selection = -2;
    field.caret = 5;
    Control('C');
    EXPECT_EQ(GetClipboardText(), "de");
    EXPECT_EQ(field.caret, 3);
}

TEST_F(InputFieldTest, BackspaceDeleteAndTheCaretKeys) {
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "cd" would become part of the \xA9.
    Type("ab\xC3\xA9"
         "cd");
    EXPECT_EQ(field.GetCharacterCount(), 5);
    EXPECT_EQ(field.caret, 5) << "a character typed as two bytes is one character";
    // The rows run in order on one field, each starting from the text and caret the last one left.
    // The keys are Windows virtual-key codes. The backspace at caret 3 removes both bytes of the
    // accented letter and moves the caret by one.
    const struct {
        const char* what;
        int key; // 0: a backspace character
        const char* text;
        int caret;
    } steps[] = {
        {"left", 37,
         "ab\xC3\xA9"
         "cd",
         4},
        {"left", 37,
         "ab\xC3\xA9"
         "cd",
         3},
        {"backspace", 0, "abcd", 2},
        {"delete at the caret", 46, "abd", 2},
        {"end", 35, "abd", 3},
        {"right at the end", 39, "abd", 3},
        {"home", 36, "abd", 0},
        {"delete at the start does nothing", 46, "abd", 0},
        {"backspace at the start", 0, "abd", 0},
        {"page down", 34, "abd", 3},
    };
    for (const auto& s : steps) {
        // A key is reported as taken even when it changes nothing, such as right at the end of the
        // text.
        if (s.key)
            EXPECT_EQ(Key(s.key), 1) << s.what;
        else
            Type("\b");
        EXPECT_EQ(field.text, s.text) << s.what;
        EXPECT_EQ(field.caret, s.caret) << s.what;
    }
}

TEST_F(InputFieldTest, UndoTakesBackTheLastInsertionsOneByOne) {
    // Each typed character is its own undo step, so two characters need two undos.
    Type("x");
    Type("y");
    Control('Z');
    EXPECT_EQ(field.text, "x");
    Control('Z');
    EXPECT_EQ(field.text, "");
    Control('Z');
    EXPECT_EQ(field.text, "") << "nothing left to undo";
    EXPECT_EQ(field.caret, 0);

    ClipboardGuard clipboard;
    Type("ab");
    // Line ends are dropped from a paste, so this one inserts nothing. If it were recorded as a
    // step, the undo below would use it up and leave "ab".
    SetClipboardText("\r\n");
    Control('V');
    Control('Z');
    EXPECT_EQ(field.text, "a") << "a paste of nothing leaves no step that blocks the undo";
}

TEST_F(InputFieldTest, ControlCharactersAndTheFilterKeepJunkOut) {
    // Escape, 0x02, delete and tab are dropped one at a time, and the letters on both sides of
    // them still go in.
    Type(std::string("a\x1b\x02\x7f\tb", 6));
    EXPECT_EQ(field.text, "ab");
    field.Clear();
    // With the filter on, a character has to appear in the allowed list. The dash is skipped and
    // the typing after it goes on.
    field.filter = 1;
    field.allowed = "0123456789abcdef";
    Type("cafe-babe");
    EXPECT_EQ(field.text, "cafebabe");
}

TEST_F(InputFieldTest, ReturnEndsTheFocusAndKeysAreTakenOnlyWhileFocused) {
    Type("ok");
    // Return is itself taken and clears the focus. From then on both handlers answer 0 and leave
    // the text alone.
    EXPECT_EQ(Key(13), 1);
    EXPECT_EQ(field.focused, 0);
    keys.kind = CKeyboard::kKindChar;
    keys.character = 'x';
    EXPECT_EQ(field.OnChar(&keys), 0);
    EXPECT_EQ(Key(37), 0);
    EXPECT_EQ(field.text, "ok");
}

TEST_F(InputFieldTest, BoundKeysFireTheirEvents) {
    int fired = 0;
    // Both bindings sit on the same key and add different amounts, so the total tells which ran: 1
    // for the first alone, 11 for both.
    field.keyBindings.push_back({113, UIEventRegistry::Register([&](const UIEventArgs&) { ++fired; })});
    field.keyBindings.push_back({113, UIEventRegistry::Register([&](const UIEventArgs&) { fired += 10; })});
    EXPECT_EQ(Key(113), 1);
    EXPECT_EQ(fired, 1) << "the first binding only";
    EXPECT_EQ(Key(113, CKeyboard::kKindKeyUp), 1);
    EXPECT_EQ(fired, 1) << "key-ups fire nothing";
}

TEST_F(InputFieldTest, AClickFocusesThroughTheGroupAndPlacesTheCaret) {
    field.focused = 0;
    field.focusable = 1;
    field.SetGroup(group);
    field.SetText("abcd");
    const int left = 10 + 2; // the text starts 2 pixels in
    // One pixel into the "c", the third letter.
    const int third = left + Width("ab") + 1;
    // The numbers after the mouse are the parent's position and size, then the cut in x and y.
    // This first click selects the field's ID in the group and gives it the focus.
    EXPECT_EQ(field.OnMouseButton(&Pointer(third, 15, 1), 0, 0, 160, 120, 0, 0), 1);
    EXPECT_EQ(group->selectedId, 3);
    EXPECT_EQ(field.focused, 1);
    EXPECT_EQ(field.OnMouseButton(&Pointer(third, 15, 1), 0, 0, 160, 120, 0, 0), 1);
    EXPECT_EQ(field.caret, 2) << "the second click places the caret";
    // The anchor is the clicked character counted from 1, while the caret stands at 2, in front of
    // it.
    EXPECT_EQ(field.anchor, 3);
    EXPECT_EQ(field.selecting, 1);

    // Dragging right selects from the anchor on; left, the characters before it.
    field.OnMouseMove(&Pointer(third + Width("cd") + 5, 15, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(field.selection, 2);
    // Left of the text the drag stops at the first character: from anchor 3, -3 reaches back to
    // character 1.
    field.OnMouseMove(&Pointer(left - 1, 15, 1), 0, 0, 160, 120, 0, 0);
    EXPECT_EQ(field.selection, -3);
    EXPECT_EQ(field.OnMouseButton(&Pointer(third, 15, 2), 0, 0, 160, 120, 0, 0), 0);
    EXPECT_EQ(field.selecting, 0) << "the release ends the drag";

    // The field ends at x 130, so 200 misses it.
    EXPECT_EQ(field.OnMouseButton(&Pointer(200, 15, 1), 0, 0, 160, 120, 0, 0), 0) << "outside";
    field.readOnly = 1;
    EXPECT_EQ(field.OnMouseButton(&Pointer(third, 15, 1), 0, 0, 160, 120, 0, 0), 0);
}

TEST_F(InputFieldTest, WithoutAGroupAClickTogglesTheFocusAndNoCaretIsDrawn) {
    field.focused = 0;
    field.focusable = 1;
    // Three clicks leave the field focused, so the missing caret below is not due to a missing
    // focus.
    for (int expected : {1, 0, 1}) {
        field.OnMouseButton(&Pointer(20, 15, 1), 0, 0, 160, 120, 0, 0);
        EXPECT_EQ(field.focused, expected);
    }
    {
        testing_support::ScopedManualClock clock;
        ClearScreen();
        field.Render(0, 0, 160, 120, 0, 0);
        // The screen is not cleared between the two renders, so a caret drawn in either one would
        // be counted.
        plat::ClockAdvance(200);
        field.Render(0, 0, 160, 120, 0, 0);
    }
    EXPECT_EQ(CountLit(0, 0, 160, 120), 0) << "an empty field without a group shows no caret";
}

TEST_F(InputFieldTest, TheCaretBlinksAtTheEndOfTheTextAndTheSelectionIsShaded) {
    // Time moves only through ClockAdvance while this clock exists. The optional lets the test end
    // it before the last part.
    std::optional<testing_support::ScopedManualClock> clock(std::in_place);
    field.SetGroup(group);
    // Has to match the field's ID, because Render takes the focus away when the group has another
    // field selected.
    group->selectedId = 3;
    Type("wide");
    field.Render(0, 0, 160, 120, 0, 0); // the first phase change: no caret this frame
    const int caretX = 10 + Width("wide");
    const auto litNearCaret = [&] {
        ClearScreen();
        field.Render(0, 0, 160, 120, 0, 0);
        return CountLit(caretX - 2, 10, 8, 24);
    };
    const int shown = litNearCaret();
    EXPECT_EQ(CountLit(caretX + 8, 10, 40, 24), 0) << "nothing after the caret";
    plat::ClockAdvance(field.blinkPeriod + 1);
    const int hidden = litNearCaret();
    // Both counts include the end of the last letter, so the difference comes from the caret
    // alone.
    EXPECT_GT(shown, hidden + 5) << "the caret stroke behind the last letter, gone in the next phase";

    ClearScreen();
    field.Render(0, 0, 160, 120, 0, 0);
    // The clock has not moved since the hidden phase, so this count holds no caret and the growth
    // below comes from the shade.
    const int plain = CountLit(10, 10, 120, 24);
    Control('A');
    ClearScreen();
    field.Render(0, 0, 160, 120, 0, 0);
    EXPECT_GT(CountLit(10, 10, 120, 24), plain + 100) << "the shade covers the selection";
    EXPECT_EQ(CountLit(10 + 2 + Width("wide") + 1, 12, 20, 14), 0) << "and ends with it";
    clock.reset();

    group->selectedId = 4;
    field.Render(0, 0, 160, 120, 0, 0);
    EXPECT_EQ(field.focused, 0) << "another field of the group took the focus";
}

TEST_F(InputFieldTest, TheBackgroundShowsFromTheCutUnderTheText) {
    // 200 pixels wide, more than the field's 120, with the colour changing at column 60, so a
    // pixel tells which part of the picture was drawn there.
    WritePng("field.png", 200, 40, [](int x, int) { return x < 60 ? 0xFF2040A0u : 0xFFA04020u; });
    field.background = UI::ImageLoader::Load("field.png");
    ASSERT_TRUE(field.background);
    const struct {
        int cutX;
        uint32_t atLeft;
    } cases[] = {{0, 0x2040A0}, {60, 0xA04020}};
    for (const auto& c : cases) {
        ClearScreen();
        // With a cut of 60, the pixel at x 71 shows picture column 61, already the second colour,
        // and x 69 stays black.
        field.Render(0, 0, 160, 120, c.cutX, 0);
        // The picture starts behind the cut strip, from the cut's column of the picture.
        EXPECT_EQ(Pixel(10 + c.cutX + 1, 30), c.atLeft) << "cut " << c.cutX;
        EXPECT_EQ(Pixel(10 + c.cutX - 1, 30), 0u) << "cut " << c.cutX;
    }
    ClearScreen();
    field.Render(0, 0, 160, 120, 0, 0);
    EXPECT_EQ(Pixel(10 + 120 - 1, 30), 0xA04020u) << "the field's own width";
    EXPECT_EQ(Pixel(10 + 120, 30), 0u) << "not the picture's";
    ClearScreen();
    // A parent 100 wide leaves 90 for a field at x 10, so the last column drawn is 99.
    field.Render(0, 0, 100, 120, 0, 0);
    EXPECT_EQ(Pixel(10 + 90 - 1, 30), 0xA04020u);
    EXPECT_EQ(Pixel(10 + 90, 30), 0u) << "nor past what the parent leaves";
    UI::ImageLoader::Release(field.background);
}

TEST_F(InputFieldTest, ACentredFieldKeepsItsCaretAndClicksOnTheCentredText) {
    // The input box's field is centred: the caret follows the text, not the field's left edge.
    std::optional<testing_support::ScopedManualClock> clock(std::in_place);
    field.horizontalAlign = 1;
    field.SetGroup(group);
    group->selectedId = 3;
    field.focusable = 1;
    Type("ab");
    // Half of the unused width goes on each side: a text 20 pixels wide would start at 60.
    const int textLeft = 10 + (120 - Width("ab")) / 2;
    const int textRight = textLeft + Width("ab");
    field.Render(0, 0, 160, 120, 0, 0); // the phase change: no caret this frame
    ClearScreen();
    field.Render(0, 0, 160, 120, 0, 0);
    EXPECT_EQ(CountLit(10, 10, textLeft - 10 - 1, 24), 0) << "nothing left of the centred text";
    const int withCaret = CountLit(textRight - 2, 10, 8, 24);
    plat::ClockAdvance(field.blinkPeriod + 1);
    ClearScreen();
    field.Render(0, 0, 160, 120, 0, 0);
    EXPECT_GT(withCaret, CountLit(textRight - 2, 10, 8, 24) + 5) << "the caret stands behind the text";
    clock.reset();

    // The field already has the focus and the group's selection, so this first click places the
    // caret at once.
    EXPECT_EQ(field.OnMouseButton(&Pointer(textLeft + 1, 15, 1), 0, 0, 160, 120, 0, 0), 1);
    EXPECT_EQ(field.caret, 0) << "a click on the first letter puts the caret before it";
    EXPECT_EQ(field.anchor, 1);
}

TEST_F(InputFieldTest, TheWheelStepsANumericValueWithinItsRange) {
    field.SetNumeric(1, 5, 100);
    field.wheelEnabled = 1;
    // The result is clamped to the range: 98 + 3 gives 100, and 10 - 9 gives the minimum 5. The
    // last row starts at INT_MAX, where one more step would overflow a plain int addition.
    const struct {
        const char* start;
        int steps;
        const char* text;
    } cases[] = {{"98", 3, "100"}, {"10", -9, "5"}, {"50", 1, "51"}, {"2147483647", 1, "100"}};
    for (const auto& c : cases) {
        field.SetText(c.start);
        hub->mouse->wheelSteps = static_cast<int16_t>(c.steps);
        EXPECT_EQ(field.OnMouseWheel(hub->mouse, 0, 0, 160, 120, 0, 0), 1);
        EXPECT_EQ(field.text, c.text) << c.start << " + " << c.steps;
    }
    field.wheelEnabled = 0;
    EXPECT_EQ(field.OnMouseWheel(hub->mouse, 0, 0, 160, 120, 0, 0), 0);
}

} // namespace
