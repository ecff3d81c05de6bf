/*
 * Checks the rules that handles of different kinds share: one CloseHandle ends any kind tried here
 * exactly once, and a call given the wrong kind fails without harming the handle. Each test makes
 * its own handles, so neither depends on the other.
 */
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

namespace {

DWORD WINAPI Quick(LPVOID) {
    return 0;
}

TEST(HandleTest, CloseHandleClosesEveryKindOnce) {
    testing_support::ScopedGameDir game;
    game.dir().write("a.txt", "a");
    WIN32_FIND_DATAA fd;
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    HANDLE handles[] = {
        CreateFileA("a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        FindFirstFileA("*.txt", &fd),
        CreateEventA(nullptr, TRUE, FALSE, nullptr),
        CreateThread(nullptr, 0, Quick, nullptr, 0, nullptr),
        token,
        CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0),
    };
    for (HANDLE h : handles) {
        // Failure has two marks: CreateFileA and FindFirstFileA return INVALID_HANDLE_VALUE, while
        // CreateEventA and CreateThread return null.
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(h));
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_TRUE(CloseHandle(GetCurrentThread())); // pseudo-handles need no closing
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(HandleTest, CallsRefuseHandlesOfAnotherKind) {
    HANDLE ev = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    char buf[4];
    // Starts non-zero so that the later check for 0 proves the refused read still wrote the count.
    DWORD n = 7;
    EXPECT_FALSE(ReadFile(ev, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    WIN32_FIND_DATAA fd;
    EXPECT_FALSE(FindNextFileA(ev, &fd));
    EXPECT_FALSE(FindClose(ev));
    // Created signalled, so a zero timeout succeeds at once.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0); // still open after the refused FindClose
    EXPECT_EQ(ResumeThread(ev), static_cast<DWORD>(-1));
    CloseHandle(ev);
}

} // namespace
