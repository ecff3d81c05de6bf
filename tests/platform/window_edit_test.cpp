/*
 * Drives an EDIT child of the fixture's window through messages and reads back its text, selection
 * and clipboard results. Type sends one WM_CHAR for each byte, while Press sends a key message
 * with Shift or Ctrl already down; Text and Selection then show the outcome. Limits and selection
 * offsets count bytes, so the two-byte character \xC3\xA9 moves an offset by 2, and the tests
 * check that it is never split.
 */
#include "window_fixture.h"

#include <cstring>
#include <string>

using namespace window_test;

namespace {

class WindowEditTest : public WindowFixture {
  protected:
    void SetUp() override {
        // The base makes the window that the edit needs as its parent, so it goes first.
        WindowFixture::SetUp();
        edit = CreateWindowExA(0, "EDIT", "", 0x40801004, 10, 400, 500, 40, window,
                               reinterpret_cast<HMENU>(101), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    // The clipboard is process-wide: what a test copied does not stay for the next.
    void TearDown() override {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        WindowFixture::TearDown();
    }
    std::string Text() {
        char buf[512];
        GetWindowTextA(edit, buf, sizeof(buf));
        return buf;
    }
    void Type(const std::string& s) {
        // The bytes are taken as unsigned: a signed 0xC3 would be widened into a huge WPARAM
        // instead of 195.
        for (unsigned char c : s)
            SendMessageA(edit, WM_CHAR, c, 1);
    }
    // The modifiers are taken from the queue first, as the key that follows them would be.
    void Press(int vk, bool shift = false, bool ctrl = false) {
        if (shift) plat::InjectInput(window, WM_KEYDOWN, VK_SHIFT, 0);
        if (ctrl) plat::InjectInput(window, WM_KEYDOWN, VK_CONTROL, 0);
        Drain();
        SendMessageA(edit, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        // The releases are drained too, or the next Press would still find the modifier down.
        if (shift) plat::InjectInput(window, WM_KEYUP, VK_SHIFT, 0);
        if (ctrl) plat::InjectInput(window, WM_KEYUP, VK_CONTROL, 0);
        Drain();
    }
    // EM_GETSEL answers twice, through the pointers and packed into the result. Both must agree,
    // which works for offsets that fit in 16 bits.
    std::pair<DWORD, DWORD> Selection() {
        DWORD a = 99, b = 99;
        LRESULT r = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(LOWORD(r), a);
        EXPECT_EQ(HIWORD(r), b);
        return {a, b};
    }
    HWND edit = nullptr;
};

TEST_F(WindowEditTest, TypingStopsAtTheLimitButSetTextDoesNot) {
    SendMessageA(edit, EM_LIMITTEXT, 78, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 78);
    Type(std::string(80, 'x'));
    EXPECT_EQ(Text().size(), 78u);
    std::string longer(100, 'y');
    SetWindowTextA(edit, longer.c_str());
    EXPECT_EQ(Text(), longer);
    EXPECT_EQ(GetWindowTextLengthA(edit), 100);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 0})); // the caret goes to the start
}

TEST_F(WindowEditTest, ACharacterThatDoesNotFitIsRefusedWhole) {
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    Type("ab\xC3\xA9"); // 4 bytes: fits
    EXPECT_EQ(Text(), "ab\xC3\xA9");
    SetWindowTextA(edit, "abc");
    SendMessageA(edit, EM_SETSEL, 3, 3);
    Type("\xC3\xA9"); // would need 5 bytes
    EXPECT_EQ(Text(), "abc");
    // Nothing of the refused character stays behind: 3 + 1 = 4 bytes still fit.
    Type("d");
    EXPECT_EQ(Text(), "abcd");
}

TEST_F(WindowEditTest, SelectionReplaceCaretAndBackspaceWorkOnWholeCharacters) {
    SetWindowTextA(edit, "h\xC3\xA9llo");
    SendMessageA(edit, EM_SETSEL, 6, 6);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{6, 6}));
    SendMessageA(edit, EM_SETSEL, 0, -1); // everything
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 6}));
    Type("hi");
    EXPECT_EQ(Text(), "hi");
    SetWindowTextA(edit, "a\xC3\xA9");
    SendMessageA(edit, EM_SETSEL, 3, 3);
    // Backspace at offset 3 takes both bytes of the character and leaves 1.
    SendMessageA(edit, WM_CHAR, 8, 0);
    EXPECT_EQ(Text(), "a");
    SendMessageA(edit, EM_SETSEL, 2, 2); // beyond the end: clamped
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{1, 1}));
}

TEST_F(WindowEditTest, ATabIsTypedIntoTheTextAndOtherControlCharactersAreNot) {
    Type("ab");
    for (WPARAM c : {WPARAM(1), WPARAM(13), WPARAM(27), WPARAM(0x7F)})
        SendMessageA(edit, WM_CHAR, c, 1);
    SendMessageA(edit, WM_CHAR, 2, 1);
    EXPECT_EQ(Text(), "ab"); // Ctrl+A selected everything; the rest inserted nothing
    // Drops the selection left by Ctrl+A; otherwise the tab would replace "ab".
    SendMessageA(edit, EM_SETSEL, 2, 2);
    // The Tab key as the keyboard delivers it: a key message that TranslateMessage turns into one.
    MSG m{edit, WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {}};
    ASSERT_TRUE(TranslateMessage(&m));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    DispatchMessageA(&m);
    Type("c");
    EXPECT_EQ(Text(), "ab\tc");
}

// With Shift the anchor stays at 4 while the caret goes to 3 and then 2. Delete removes a
// selection if there is one, otherwise the character after the caret.
TEST_F(WindowEditTest, ArrowsHomeEndAndShiftSelect) {
    SetWindowTextA(edit, "abcd");
    Press(VK_END);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{4, 4}));
    Press(VK_LEFT, true);
    Press(VK_LEFT, true);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{2, 4}));
    Press(VK_DELETE);
    EXPECT_EQ(Text(), "ab");
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), "b");
    Press(VK_RIGHT);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{1, 1}));
}

TEST_F(WindowEditTest, CopyCutAndPasteGoThroughTheClipboard) {
    SetWindowTextA(edit, "hello world");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    SendMessageA(edit, WM_CHAR, 3, 0); // Ctrl+C
    SendMessageA(edit, EM_SETSEL, 11, 11);
    SendMessageA(edit, WM_CHAR, 22, 0); // Ctrl+V
    EXPECT_EQ(Text(), "hello worldhello");
    // Offsets 0 to 6 take in the space, so the cut leaves "worldhello" and the paste brings "hello
    // " back whole.
    SendMessageA(edit, EM_SETSEL, 0, 6);
    Press(VK_DELETE, true); // Shift+Delete cuts
    EXPECT_EQ(Text(), "worldhello");
    SendMessageA(edit, EM_SETSEL, 0, 0);
    Press(VK_INSERT, true); // Shift+Insert pastes
    EXPECT_EQ(Text(), "hello worldhello");
}

// After "12" the next character would need 4 bytes of the 3 allowed. The paste ends there: the x
// behind it would fit but is not taken.
TEST_F(WindowEditTest, PasteStopsAtTheLimitOnACharacterBoundary) {
    OpenClipboard(window);
    EmptyClipboard();
    const char clip[] = "12\xC3\xA9xyz";
    // The size includes the closing zero, which marks the end of CF_TEXT data. Once
    // SetClipboardData has taken the block, it belongs to the clipboard and is not freed here.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(clip));
    memcpy(GlobalLock(mem), clip, sizeof(clip));
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    SendMessageA(edit, WM_CHAR, 22, 0);
    EXPECT_EQ(Text(), "12");
}

TEST_F(WindowEditTest, GetWindowTextCopiesAtMostSizeMinusOneWithoutCuttingACharacter) {
    SetWindowTextA(edit, "ab\xC3\xA9");
    char buf[4];
    // Four bytes leave room for three and the closing zero; the third would be half a character,
    // so 2 are copied.
    EXPECT_EQ(GetWindowTextA(edit, buf, 4), 2);
    EXPECT_STREQ(buf, "ab");
    char one[1];
    EXPECT_EQ(GetWindowTextA(edit, one, 1), 0);
    EXPECT_EQ(one[0], 0);
}

TEST_F(WindowEditTest, ReadOnlyEditTakesNoTyping) {
    HWND pane = CreateWindowExA(0, "EDIT", "log", WS_CHILD | ES_READONLY | ES_MULTILINE, 0, 0, 10, 10, window,
                                nullptr, nullptr, nullptr);
    SendMessageA(pane, WM_CHAR, 'x', 0);
    char buf[8];
    GetWindowTextA(pane, buf, sizeof(buf));
    EXPECT_STREQ(buf, "log");
}

} // namespace
