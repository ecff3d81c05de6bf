/*
 * Checks the global memory calls and the clipboard built on them, first with the clipboard's own
 * store and then with a pair of backend functions. Text goes in as a locked and filled block
 * handed to SetClipboardData, and comes back by open, get, lock, copy and close. The clipboard is
 * shared by the whole process, so each clipboard test leaves it empty for whatever runs next.
 */
#include "win32.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The block is 100 bytes and strcpy checks nothing, so the text and its terminator must fit. The
// caller owns the block until SetClipboardData takes it.
HGLOBAL TextBlock(const char* text) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 100);
    char* p = static_cast<char*>(GlobalLock(mem));
    std::strcpy(p, text);
    GlobalUnlock(mem);
    return mem;
}

// The text is copied out before the clipboard closes. A failed open gives "<closed>", which
// differs from an empty clipboard's "".
std::string ClipboardText() {
    if (!OpenClipboard(nullptr)) return "<closed>";
    std::string out;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        out = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

TEST(GlobalMemoryTest, LocksSizesAndFrees) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), 100u);
    char* p = static_cast<char*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 0);
    // FALSE means here that the lock count fell to zero. The zero last error tells this from a
    // failure.
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(GlobalFree(mem), nullptr);
    int notABlock = 0;
    EXPECT_EQ(GlobalLock(&notABlock), nullptr);
    // GlobalFree gives null on success and the handle back on failure.
    EXPECT_EQ(GlobalFree(&notABlock), static_cast<HGLOBAL>(&notABlock));
}

TEST(ClipboardTest, HoldsUtf8TextAndOwnsTheBlock) {
    EXPECT_EQ(ClipboardText(), "");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL mem = TextBlock("안녕 hello");
    EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem); // the clipboard frees it later, not the caller
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(ClipboardText(), "안녕 hello");

    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardData(CF_TEXT, TextBlock("second")); // replaces and frees the first block
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open
}

std::string g_desktop;
char* DesktopGet() {
    return g_desktop.empty() ? nullptr : strdup(g_desktop.c_str());
}
void DesktopSet(const char* text) {
    g_desktop = text;
}

TEST(ClipboardTest, UsesTheBackendWhenOneIsSet) {
    plat::SetClipboardBackend(DesktopGet, DesktopSet);
    g_desktop = "from desktop";
    EXPECT_EQ(ClipboardText(), "from desktop");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE first = GetClipboardData(CF_TEXT);
    EXPECT_EQ(GetClipboardData(CF_TEXT), first); // stays valid while the clipboard is open
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(first)), "from desktop");
    GlobalUnlock(first);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_EQ(g_desktop, "");
    SetClipboardData(CF_TEXT, TextBlock("to desktop"));
    CloseClipboard();
    EXPECT_EQ(g_desktop, "to desktop");
    // With the backend gone, the clipboard's own store is emptied too.
    plat::SetClipboardBackend(nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

} // namespace
