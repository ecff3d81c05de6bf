/*
 * Checks the FindFirstFileA, FindNextFileA and FindClose search on a folder whose names differ in
 * case, extension and kind. A helper walks a search to its end and returns the names, so the
 * pattern tests compare whole lists, order included. The other tests call FindFirstFileA directly
 * for its errors and for the size and time it fills in.
 */
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// An empty list means the search did not start. The first call already delivers an entry, so the
// loop stores before it asks for the next. Folders get a "/" to tell them from files.
std::vector<std::string> List(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(fd.cFileName);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.back() += "/";
    } while (FindNextFileA(h, &fd));
    // Has to come before FindClose, which may change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

class FindFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Wav/b.wav", "Wav/A.WAV", "Wav/c.Wav", "Wav/_under.wav", "Wav/notes.txt",
                                 "Wav/readme", "Wav/Sub/x.wav", "Wav/a1.wavx"})
            game.dir().write(name, "x");
    }
    ScopedGameDir game;
};

TEST_F(FindFilesTest, MatchesPatternsIgnoringCaseInAStableOrder) {
    using V = std::vector<std::string>;
    // The order fits names compared in upper case: "_" sorts after "Z" but before "a", so
    // comparing in lower case would put "_under.wav" first. The longer extension "wavx" does not
    // match.
    EXPECT_EQ(List("wav\\*.wav"), (V{"A.WAV", "b.wav", "c.Wav", "_under.wav"}));
    // "*.*" stands for everything, including "readme", which has no dot, and the two dot folders.
    EXPECT_EQ(List("WAV\\*.*"), (V{"./", "../", "A.WAV", "a1.wavx", "b.wav", "c.Wav", "notes.txt", "readme",
                                   "Sub/", "_under.wav"}));
    EXPECT_EQ(List("Wav/?.wav"), (V{"A.WAV", "b.wav", "c.Wav"}));
    EXPECT_EQ(List("wav\\*.wav*"), (V{"A.WAV", "a1.wavx", "b.wav", "c.Wav", "_under.wav"}));
    EXPECT_EQ(List("wav\\README"), (V{"readme"}));
    EXPECT_EQ(List("wav\\sub\\*.wav"), (V{"x.wav"}));
}

TEST_F(FindFilesTest, ReportsMissingEntriesAndFolders) {
    WIN32_FIND_DATAA fd;
    EXPECT_EQ(FindFirstFileA("wav\\*.smd", &fd), INVALID_HANDLE_VALUE);
    // The folder exists but nothing in it matches; a missing folder gives the path error instead.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("nowhere\\*.*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FindFilesTest, FillsSizeAndTimes) {
    game.dir().write("Wav/long.dat", std::string(1234, 'z'));
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA("wav\\LONG.dat", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 1234u);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
    HANDLE file = CreateFileA("wav\\long.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME written;
    GetFileTime(file, nullptr, nullptr, &written);
    // Both calls must convert the host's time alike, down to the last tick, since programs compare
    // the two.
    EXPECT_EQ(CompareFileTime(&written, &fd.ftLastWriteTime), 0);
    CloseHandle(file);
    FindClose(h);
}

} // namespace
