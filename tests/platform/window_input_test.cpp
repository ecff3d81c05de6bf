/*
 * Feeds hand-made SDL events to plat::TranslateSdlEvent and checks the window messages, key states
 * and composition strings that come out. The fixture's helpers build the events; a test then takes
 * the messages with Drain or PeekMessageA and compares their order, wParam and lParam. When
 * messages are taken matters as much as what is sent: repeats, moves and sizes merge while they
 * wait, and GetKeyState moves only as device input is taken, while GetAsyncKeyState is already
 * ahead. So a test that wants separate messages must drain between its events, and one that wants
 * merging must not.
 */
#include "window_fixture.h"

#include "imm.h"
#include "platform/display/sdl_events.h"

#include <SDL2/SDL_events.h>
#include <cstring>

using namespace window_test;

namespace {

// Each helper starts from a value-initialised event, so the fields it does not set, such as the
// window ID and the timestamp, reach the translator as 0.
class WindowInputTest : public WindowFixture {
  protected:
    // The scancode is the same for every key and keysym.mod stays 0. The virtual key must
    // therefore come from sym, and a combination such as Ctrl+V has to be built by sending the
    // modifier's own press first. The repeat flag is passed on as given; nothing here checks that
    // the key is down.
    void Key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_SCANCODE_A;
        plat::TranslateSdlEvent(e);
    }
    void Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // At most one byte less than the array is copied, so the zeroed last byte stays as the
        // terminator. A longer text would be cut there without notice, possibly inside a UTF-8
        // sequence.
        strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        plat::TranslateSdlEvent(e);
    }
    void Editing(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
        plat::TranslateSdlEvent(e);
    }
    // The event's clicks field stays 0, so a double click has to be worked out from time, place
    // and button and cannot come from SDL's own count.
    void Button(Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        plat::TranslateSdlEvent(e);
    }
    // For SDL_WINDOWEVENT_SIZE_CHANGED, a and b are the new width and height; the other events are
    // sent with both at 0.
    void Window(Uint8 event, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        plat::TranslateSdlEvent(e);
    }
};

TEST_F(WindowInputTest, KeysGetVirtualKeyCodesAndTheirLParamBits) {
    // Letters arrive as their upper-case code, and the right Shift and left Ctrl as the codes that
    // name no side. Keypad 7 is expected as VK_NUMPAD7 although the event reports no Num Lock. F10
    // is left out because it comes as a system key, which has a test of its own.
    struct Case {
        SDL_Keycode sym;
        WPARAM vk;
    } cases[] = {{SDLK_a, 'A'},
                 {SDLK_z, 'Z'},
                 {SDLK_5, '5'},
                 {SDLK_RETURN, VK_RETURN},
                 {SDLK_ESCAPE, VK_ESCAPE},
                 {SDLK_F1, VK_F1},
                 {SDLK_F12, VK_F12},
                 {SDLK_LEFT, VK_LEFT},
                 {SDLK_PAGEUP, VK_PRIOR},
                 {SDLK_KP_7, VK_NUMPAD7},
                 {SDLK_KP_PLUS, VK_ADD},
                 {SDLK_RSHIFT, VK_SHIFT},
                 {SDLK_LCTRL, VK_CONTROL},
                 {SDLK_INSERT, VK_INSERT},
                 {SDLK_SPACE, VK_SPACE}};
    for (const Case& c : cases) {
        Key(c.sym, true);
        Key(c.sym, false);
        auto msgs = Drain();
        // Return and Escape have a third message, the WM_CHAR made from their key-down, between
        // the press and the release. That is why the release is read with back() and not with
        // index 1.
        ASSERT_EQ(msgs.size(), c.vk == VK_RETURN || c.vk == VK_ESCAPE ? 3u : 2u) << c.vk;
        EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(msgs[0].wParam, c.vk);
        EXPECT_EQ(msgs[0].lParam & 0xFFFF, 1);    // repeat count
        EXPECT_EQ((msgs[0].lParam >> 30) & 3, 0); // was up, going down
        EXPECT_EQ(msgs.back().message, static_cast<UINT>(WM_KEYUP));
        // A release sets bit 30 (the key was down) and bit 31 (it is going up), so the two bits
        // together read 3. The cast to uint32_t makes bit 31 an ordinary bit, where a signed value
        // would bring copies of the sign into the shift.
        EXPECT_EQ((static_cast<uint32_t>(msgs.back().lParam) >> 30) & 3, 3u);
    }
}

// Auto-repeat sets the previous-state bit; repeats that come while the key's message still waits
// join it, so a slow program gets one message with a larger repeat count, not a backlog.
TEST_F(WindowInputTest, AutoRepeatSetsThePreviousStateBitAndJoinsAWaitingKeyDown) {
    Key(SDLK_w, true);
    // The first press is taken before the repeat is sent. Otherwise the repeat would join it, and
    // its previous-state bit could not be seen on a message of its own.
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ((msgs[0].lParam >> 30) & 1, 0);
    Key(SDLK_w, true, true);
    msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ((msgs[0].lParam >> 30) & 1, 1);
    EXPECT_EQ(msgs[0].lParam & 0xFFFF, 1);
    // No message is taken inside the loop, so the first repeat makes a message and the other 39
    // only raise the count in its low word, to 40.
    for (int i = 0; i < 40; ++i)
        Key(SDLK_w, true, true);
    msgs = Drain();
    ASSERT_EQ(Messages(msgs), std::vector<UINT>{WM_KEYDOWN});
    EXPECT_EQ(msgs[0].lParam & 0xFFFF, 40);
    // Something queued after it keeps the order: the repeat is a message of its own.
    Key(SDLK_w, true, true);
    PostMessageA(window, WM_USER, 0, 0);
    Key(SDLK_w, true, true);
    // 0x40000001 is bit 30, the previous state, with a repeat count of 1. The key-down behind
    // WM_USER is still waiting and is the last in the queue, so this one joins it: four inputs and
    // posts leave three messages.
    plat::InjectInput(window, WM_KEYDOWN, 'W', 0x40000001);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_KEYDOWN, WM_USER, WM_KEYDOWN}));
}

// Bit 15 is the "down" bit of both state calls. SHORT is signed, so a held key is a negative
// number, and the mask picks that one bit and leaves the toggle in bit 0 out.
bool Held(SHORT state) {
    return (state & 0x8000) != 0;
}

// Events that arrive together (a quick Ctrl+End) are seen one message at a time: GetKeyState
// moves as each message is taken, GetAsyncKeyState is the device's state all along.
TEST_F(WindowInputTest, KeyStateMovesAsMessagesAreTakenAndAsyncStateFollowsTheDevice) {
    Key(SDLK_LCTRL, true);
    Key(SDLK_END, true);
    Key(SDLK_END, false);
    Button(SDL_BUTTON_LEFT, true, 5, 5);
    Key(SDLK_LCTRL, false);
    EXPECT_FALSE(Held(GetKeyState(VK_CONTROL))); // nothing taken yet
    // The device has already released Ctrl, even though the message of its press has not been
    // taken yet.
    EXPECT_FALSE(Held(GetAsyncKeyState(VK_CONTROL)));
    EXPECT_TRUE(Held(GetAsyncKeyState(VK_LBUTTON)));
    // Each row holds the next message and the state expected right after taking it. The click
    // carries MK_CONTROL because Ctrl was down when the button was pressed, although the device
    // has let go of Ctrl by the time the message is read.
    struct Step {
        UINT message;
        WPARAM key;
        bool ctrl, end, left;
    } steps[] = {
        {WM_KEYDOWN, VK_CONTROL, true, false, false},
        {WM_KEYDOWN, VK_END, true, true, false},
        {WM_KEYUP, VK_END, true, false, false},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, true, false, true},
        {WM_KEYUP, VK_CONTROL, false, false, true},
    };
    for (const Step& st : steps) {
        MSG m;
        // The messages are taken one by one here because Drain would empty the queue in one go and
        // leave only the final state to look at.
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        ASSERT_EQ(m.message, st.message);
        EXPECT_EQ(m.wParam, st.key);
        EXPECT_EQ(Held(GetKeyState(VK_CONTROL)), st.ctrl) << m.message << " " << m.wParam;
        EXPECT_EQ(Held(GetKeyState(VK_END)), st.end) << m.message << " " << m.wParam;
        EXPECT_EQ(Held(GetKeyState(VK_LBUTTON)), st.left) << m.message << " " << m.wParam;
        EXPECT_FALSE(Held(GetAsyncKeyState(VK_CONTROL)));
        EXPECT_TRUE(Held(GetAsyncKeyState(VK_LBUTTON)));
        // GetKeyboardState fills one byte per virtual key, with "down" in bit 7 (0x80) and not in
        // bit 15. It has to agree with GetKeyState, not with the device.
        BYTE all[256];
        ASSERT_TRUE(GetKeyboardState(all));
        EXPECT_EQ((all[VK_CONTROL] & 0x80) != 0, st.ctrl);
    }
}

TEST_F(WindowInputTest, OnlyTakenDeviceInputMovesTheKeyState) {
    // Peeking without removing leaves it.
    plat::InjectInput(window, WM_KEYDOWN, VK_SHIFT, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(Held(GetKeyState(VK_SHIFT)));
    EXPECT_TRUE(Held(GetAsyncKeyState(VK_SHIFT)));
    Drain();
    EXPECT_TRUE(Held(GetKeyState(VK_SHIFT)));
    // A key message posted by code is not input.
    PostMessageA(window, WM_KEYUP, VK_SHIFT, 0);
    // Both posted messages claim the opposite of the real state, Shift up while it is held and Alt
    // down while it is not, so if either one counted as input a check below would fail.
    PostMessageA(window, WM_KEYDOWN, VK_MENU, 0);
    Drain();
    EXPECT_TRUE(Held(GetKeyState(VK_SHIFT)));
    EXPECT_FALSE(Held(GetKeyState(VK_MENU)));
    // The toggle bit flips with each press as it is taken.
    plat::InjectInput(window, WM_KEYUP, VK_SHIFT, 0);
    plat::InjectInput(window, WM_KEYDOWN, VK_CAPITAL, 0);
    plat::InjectInput(window, WM_KEYUP, VK_CAPITAL, 0);
    // Bit 0 is the toggle. The Caps Lock press is queued but not taken, so it still reads 0; after
    // Drain it reads 1, and the release that follows the press does not flip it back.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    Drain();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_FALSE(Held(GetKeyState(VK_SHIFT)));
    // A release still queued for a window that goes away is not lost.
    plat::InjectInput(window, WM_KEYDOWN, 'Q', 0);
    Drain();
    // The release is still waiting when its window is destroyed. If it were thrown away with the
    // window's other messages, Q would read as held with no message left to end it.
    plat::InjectInput(window, WM_KEYUP, 'Q', 0);
    DestroyWindow(window);
    EXPECT_FALSE(Held(GetKeyState('Q')));
}

// The character of Ctrl+V comes from the state of the V key-down, not from a Ctrl release that
// is already queued behind it.
TEST_F(WindowInputTest, TranslateReadsTheKeysAsOfTheMessage) {
    Key(SDLK_LCTRL, true);
    Key(SDLK_v, true);
    Key(SDLK_v, false);
    Key(SDLK_LCTRL, false);
    auto msgs = Drain();
    std::vector<UINT> expected{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP};
    ASSERT_EQ(Messages(msgs), expected);
    // Ctrl with a letter gives the letter's place in the alphabet: 'V' is 86, and 86 & 31 is 22.
    // All four key events were queued before the first was taken, so the device's own state
    // already had Ctrl up.
    EXPECT_EQ(msgs[2].wParam, 22u);
}

TEST_F(WindowInputTest, AltCombinationsAndF10AreSystemKeys) {
    Key(SDLK_LALT, true);
    Key(SDLK_F4, true);
    Key(SDLK_F4, false);
    Key(SDLK_LALT, false);
    Key(SDLK_F10, true);
    Key(SDLK_F10, false);
    auto msgs = Drain();
    // The press and release of Alt are system messages themselves. F10 is one without Alt, which
    // had been released before it.
    std::vector<UINT> expected{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP,
                               WM_SYSKEYUP,   WM_SYSKEYDOWN, WM_SYSKEYUP};
    EXPECT_EQ(Messages(msgs), expected);
    EXPECT_EQ(msgs[1].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ((msgs[1].lParam >> 29) & 1, 1); // Alt held
    EXPECT_EQ(msgs[4].wParam, static_cast<WPARAM>(VK_F10));
}

TEST_F(WindowInputTest, CtrlAltIsNotASystemKey) {
    Key(SDLK_LCTRL, true);
    Key(SDLK_LALT, true);
    Key(SDLK_a, true);
    auto msgs = Drain();
    // Ctrl takes Alt's system meaning away, as layouts that type with AltGr (Ctrl+Alt) need. Being
    // the last message also shows that no WM_CHAR followed, while Ctrl+A without Alt makes
    // character 1.
    EXPECT_EQ(msgs.back().message, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(WindowInputTest, TextBecomesOneCharacterPerUtf8Byte) {
    Text("a\xC3\x9F"); // a sharp s: no tone to move
    auto msgs = Drain();
    // Two typed characters are three bytes, one for 'a' and two for the sharp s, and each byte has
    // its own WM_CHAR.
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(msgs[1].wParam, 0xC3u); // lead byte first
    EXPECT_EQ(msgs[2].wParam, 0x9Fu);
}

TEST_F(WindowInputTest, TypedTonesArriveAsTheCodePageWritesThem) {
    // The tone mark leaves its letter and follows it as a combining mark, while a circumflex, horn
    // or stroke stays part of the letter. For example U+1EA5 (E1 BA A5) becomes U+00E2 (C3 A2) and
    // U+0301 (CC 81), so three typed bytes arrive as four.
    struct Case {
        const char* typed;
        const char* typedChars; // what the game receives
    } cases[] = {
        {"B\xC3\xA1n", "Ba\xCC\x81n"},              // a acute
        {"Th\xE1\xBB\x9Di", "Th\xC6\xA1\xCC\x80i"}, // o horn grave: the horn stays
        {"\xE1\xBA\xA5", "\xC3\xA2\xCC\x81"},       // a circumflex acute
        {"\xE1\xBB\xB5", "y\xCC\xA3"},              // y dot below
        {"Ba\xCC\x81n", "Ba\xCC\x81n"},             // already the code page's form
        {"\xC3\xA2\xC4\x91", "\xC3\xA2\xC4\x91"},   // circumflex and d stroke: no tone
        {"\xE6\xBC\xA2", "\xE6\xBC\xA2"},           // not a Latin letter
        {"a\xC3", "a\xC3"},                         // a cut sequence passes as it is
    };
    for (const Case& c : cases) {
        Text(c.typed);
        std::string received;
        for (const auto& m : Drain()) {
            ASSERT_EQ(m.message, static_cast<UINT>(WM_CHAR));
            // Each message holds a single byte, so the string is put together again before
            // comparing; a split tone shows up as extra messages, not as a larger wParam.
            received += static_cast<char>(m.wParam);
        }
        EXPECT_EQ(received, c.typedChars) << c.typed;
    }
}

TEST_F(WindowInputTest, TranslateMakesControlCharactersRightAfterTheKey) {
    // The last key of a list makes the character; a key before it is a modifier that must still be
    // down at that moment.
    struct Case {
        std::vector<SDL_Keycode> keys;
        WPARAM ch;
    } cases[] = {{{SDLK_RETURN}, 13}, {{SDLK_BACKSPACE}, 8},      {{SDLK_TAB}, 9},
                 {{SDLK_ESCAPE}, 27}, {{SDLK_LCTRL, SDLK_v}, 22}, {{SDLK_LCTRL, SDLK_a}, 1}};
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys)
            Key(k, true);
        // WM_USER is queued before the key-down has been taken, and the character exists only once
        // that key-down is translated. It therefore has to be put in front of messages that are
        // already waiting.
        PostMessageA(window, WM_USER, 0, 0);
        auto msgs = Drain();
        // ... keydown(s), WM_CHAR, WM_USER: the character comes before anything queued later.
        ASSERT_GE(msgs.size(), 3u);
        // Counting from the end works for both lengths: three messages for a single key, four when
        // Ctrl comes first.
        EXPECT_EQ(msgs[msgs.size() - 2].message, static_cast<UINT>(WM_CHAR));
        EXPECT_EQ(msgs[msgs.size() - 2].wParam, c.ch);
        EXPECT_EQ(msgs.back().message, static_cast<UINT>(WM_USER));
        // The keys are released and the queue emptied so that a held Ctrl does not reach the next
        // case, where it could change the character.
        for (SDL_Keycode k : c.keys)
            Key(k, false);
        Drain();
    }
    Key(SDLK_a, true); // a printable key makes no character: its text comes from the device
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_KEYDOWN}));
}

TEST_F(WindowInputTest, AltTextIsNotTyped) {
    Key(SDLK_LALT, true);
    // The Alt press is still in the queue when the text arrives, so GetKeyState would not show Alt
    // as held yet. The text must be dropped all the same, leaving only the key message.
    Text("x");
    auto msgs = Drain();
    EXPECT_EQ(Messages(msgs), (std::vector<UINT>{WM_SYSKEYDOWN}));
}

TEST_F(WindowInputTest, MouseButtonsCarryPositionAndFlags) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    plat::TranslateSdlEvent(motion);
    motion.motion.x = 30;
    plat::TranslateSdlEvent(motion); // merged with the previous move
    Button(SDL_BUTTON_RIGHT, true, 30, 20);
    Button(SDL_BUTTON_LEFT, true, 31, 20);
    Button(SDL_BUTTON_LEFT, false, 31, 20);
    Button(SDL_BUTTON_MIDDLE, true, 31, 20);
    auto msgs = Drain();
    std::vector<UINT> expected{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN};
    ASSERT_EQ(Messages(msgs), expected);
    EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), 20);
    // The flags describe the buttons after the event: a button's own flag is set in its press and
    // gone in its release. The right button is never released here, so MK_RBUTTON stays in all the
    // messages that follow.
    EXPECT_EQ(msgs[1].wParam, static_cast<WPARAM>(MK_RBUTTON));
    EXPECT_EQ(msgs[2].wParam, static_cast<WPARAM>(MK_RBUTTON | MK_LBUTTON));
    EXPECT_EQ(msgs[3].wParam, static_cast<WPARAM>(MK_RBUTTON));
    EXPECT_EQ(msgs[4].wParam, static_cast<WPARAM>(MK_RBUTTON | MK_MBUTTON));
    EXPECT_TRUE(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

TEST_F(WindowInputTest, DoubleClicksFollowTimeDistanceAndButton) {
    // The second press counts as a double click up to and including 500 ms, at a distance of 2 but
    // not 3, and only with the same button. The rows sit on both sides of each limit.
    struct Case {
        const char* name;
        DWORD gapMs;
        int dx;
        Uint8 second;
        UINT expected;
    } cases[] = {
        {"fast, same place", 300, 0, SDL_BUTTON_LEFT, WM_LBUTTONDBLCLK},
        {"at the time limit", 500, 2, SDL_BUTTON_LEFT, WM_LBUTTONDBLCLK},
        {"too slow", 501, 0, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
        {"moved too far", 100, 3, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
        {"other button", 100, 0, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // Ten seconds on the test clock keep the first press of this case from pairing with the
        // last press of the case before.
        plat::ClockAdvance(10000);
        Button(SDL_BUTTON_LEFT, true, 100, 100);
        Button(SDL_BUTTON_LEFT, false, 100, 100);
        plat::ClockAdvance(c.gapMs);
        Button(c.second, true, 100 + c.dx, 100);
        Button(c.second, false, 100 + c.dx, 100);
        auto msgs = Drain();
        ASSERT_EQ(msgs.size(), 4u) << c.name;
        // Messages 0 and 1 are the first press and release, so index 2 is the second press, the
        // one that may turn into a double click.
        EXPECT_EQ(msgs[2].message, c.expected) << c.name;
    }
    // A third fast press starts over.
    plat::ClockAdvance(10000);
    // The clock does not move between these presses. The second is used up by the double click, so
    // the third has no partner and is a plain press, not another double click.
    for (int i = 0; i < 3; ++i) {
        Button(SDL_BUTTON_LEFT, true, 5, 5);
        Button(SDL_BUTTON_LEFT, false, 5, 5);
    }
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                    WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowInputTest, ClassesWithoutDoubleClicksGetPlainPresses) {
    // The style stays 0, so the class lacks CS_DBLCLKS, and two presses on one spot with no time
    // between them must both come as WM_LBUTTONDOWN.
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "NoDouble";
    RegisterClassA(&wc);
    plat::WindowLayerReset();
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "NoDouble", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    Button(SDL_BUTTON_LEFT, true, 1, 1);
    Button(SDL_BUTTON_LEFT, false, 1, 1);
    Button(SDL_BUTTON_LEFT, true, 1, 1);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}));
}

TEST_F(WindowInputTest, WheelComesInUnitsOf120WithScreenCoordinates) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    plat::TranslateSdlEvent(e);
    e.wheel.y = -1;
    plat::TranslateSdlEvent(e);
    e.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so y = 1 has to come out as -120. The three
    // events are not added together: each keeps its own message.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    plat::TranslateSdlEvent(e);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[0].wParam), 240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[1].wParam), -120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[2].wParam), -120);
    // Wheel messages carry screen coordinates, unlike button messages, so the point is converted
    // before comparing. No motion was sent in this test, which leaves the pointer at 0, 0 of the
    // client area.
    POINT p{GET_X_LPARAM(msgs[0].lParam), GET_Y_LPARAM(msgs[0].lParam)};
    ScreenToClient(window, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST_F(WindowInputTest, WindowEventsBecomeSizeActivateFocusAndClose) {
    ShowWindow(window, SW_SHOWNORMAL);
    // Drops what showing the window sent to the procedure, so the record holds only what comes
    // after.
    seen.clear();
    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    // One WM_SIZE waits at a time, with the state the window has when it is taken.
    auto msgs = Drain();
    // The size change was the first event, but its WM_SIZE comes last and says SIZE_MINIMIZED,
    // because the window is minimised by the time it is taken. Losing and gaining focus each give
    // WM_ACTIVATE before the focus message.
    std::vector<UINT> expected{WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE};
    ASSERT_EQ(Messages(msgs), expected);
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(msgs[2].wParam, static_cast<WPARAM>(WA_ACTIVE));
    EXPECT_EQ(msgs[4].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // This event carries no size (both values are 0), so the 1024 by 768 checked below must have
    // been kept from the earlier change, through the time the window was minimised.
    Window(SDL_WINDOWEVENT_RESTORED);
    msgs = Drain();
    ASSERT_EQ(Messages(msgs), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(msgs[0].lParam), 1024);
    EXPECT_EQ(HIWORD(msgs[0].lParam), 768);
    RECT c;
    GetClientRect(window, &c);
    EXPECT_EQ(c.right, 1024);
    EXPECT_EQ(GetForegroundWindow(), window);
    Window(SDL_WINDOWEVENT_CLOSE);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(m.wParam, 0u); // the player's close box
    EXPECT_EQ(m.hwnd, window);
}

TEST_F(WindowInputTest, CompositionIsReportedAndItsResultGoesToTheEdit) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    HIMC imc = ImmGetContext(window);
    ASSERT_NE(imc, nullptr);
    Editing("\xE3\x81\x8B");
    auto msgs = Drain();
    ASSERT_EQ(Messages(msgs), (std::vector<UINT>{WM_IME_COMPOSITION}));
    EXPECT_EQ(msgs[0].lParam, GCS_COMPSTR);
    char buf[16] = {};
    // With no buffer the call returns the length in bytes, here 3 for one character, and counts no
    // terminator.
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, nullptr, 0), 3);
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, buf, sizeof(buf)), 3);
    // Text that ends a composition is reported as one WM_IME_COMPOSITION with GCS_RESULTSTR, not
    // as three WM_CHAR messages; otherwise an edit that takes the result would receive the text
    // twice.
    Text("\xE6\xBC\xA2");
    msgs = Drain();
    ASSERT_EQ(Messages(msgs), (std::vector<UINT>{WM_IME_COMPOSITION}));
    EXPECT_EQ(msgs[0].lParam, GCS_RESULTSTR);
    // The message holds only the flag, not the text. The result string must therefore outlast the
    // Drain above, since the edit asks for it only now.
    SendMessageA(edit, WM_IME_COMPOSITION, 0, GCS_RESULTSTR); // as the game forwards it
    char text[16];
    GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ(text, "\xE6\xBC\xA2");
}

TEST_F(WindowInputTest, ACompositionsTonesArriveAsTheCodePageWritesThem) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    HIMC imc = ImmGetContext(window);
    ASSERT_NE(imc, nullptr);
    Editing("\xE1\xBA\xA5"); // a circumflex acute, being composed
    Drain();
    char buf[16] = {};
    // Three composed bytes read back as four, since the tone is split off here as in typed text.
    // The returned length is what bounds the string built below.
    ASSERT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, buf, sizeof(buf)), 4);
    EXPECT_EQ(std::string(buf, 4), "\xC3\xA2\xCC\x81");
    // The finished result takes the same path as the composing text, so the edit ends up with the
    // split form too.
    Text("\xE1\xBA\xA5");
    Drain();
    SendMessageA(edit, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    char text[16];
    GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ(text, "\xC3\xA2\xCC\x81");
}

TEST_F(WindowInputTest, ImeContextsKeepOpenAndConversionStates) {
    HIMC a = ImmGetContext(window);
    ASSERT_TRUE(ImmSetOpenStatus(a, TRUE));
    EXPECT_TRUE(ImmGetOpenStatus(a));
    // The conversion mode and the sentence mode (1 here) are separate values and must come back
    // each in its own output.
    ASSERT_TRUE(ImmSetConversionStatus(a, IME_CMODE_NATIVE, 1));
    DWORD conv = 0, sent = 0;
    ImmGetConversionStatus(a, &conv, &sent);
    EXPECT_EQ(conv, static_cast<DWORD>(IME_CMODE_NATIVE));
    EXPECT_EQ(sent, 1u);
    // The handle's value stays in a after this, so a later call with it has to be refused instead
    // of reaching the old state.
    DestroyWindow(window);
    EXPECT_FALSE(ImmSetOpenStatus(a, TRUE)); // the window's context went with it
}

} // namespace
