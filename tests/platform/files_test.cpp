/*
 * Checks the Windows file calls against real files in a temporary game folder, comparing what the
 * calls report with the bytes found on disk. Streams from win_fopen are tested for line end
 * translation in text mode and for leaving bytes alone in binary mode. Handles from CreateFileA
 * are tested for dispositions, seeking, error codes and a simulated full disk. The remaining tests
 * cover whole-file operations, the module path and debug output. Names are often asked for in
 * another case than the one on disk, because lookups must ignore case.
 */
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <cstring>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// Reads in pieces until fread returns 0 and appends by count, so zero bytes and text longer than
// 256 bytes come through whole.
std::string ReadAll(FILE* f) {
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

TEST(TextModeTest, WritesLineEndsAsCrLfAndReadsThemBack) {
    ScopedGameDir game;
    FILE* f = win_fopen("Log.txt", "w");
    ASSERT_NE(f, nullptr);
    fputs("one\ntwo\n", f);
    fprintf(f, "%d\n", 3);
    fclose(f);
    // No mode letter was given beyond "w", so this also shows that text mode is the default.
    EXPECT_EQ(game.dir().read("Log.txt"), "one\r\ntwo\r\n3\r\n");

    f = win_fopen("LOG.TXT", "rt");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    // The line read has 4 characters but takes 5 bytes on disk, and the second line ends at 5 + 5
    // = 10.
    EXPECT_EQ(ftell(f), 5); // true file offset, past the "\r\n"
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(ftell(f), 10);
    fseek(f, 5, SEEK_SET); // back to an offset ftell gave
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(ftell(f), 10);
    EXPECT_EQ(ReadAll(f), "3\n");
    fclose(f);
}

TEST(TextModeTest, KeepsLoneCarriageReturnsAndDoublesTheCrBeforeNewline) {
    ScopedGameDir game;
    game.dir().write("a.txt", "x\ry\r\n\r\rz\r");
    FILE* f = win_fopen("a.txt", "r");
    // Just the "\r" directly before "\n" is dropped: of the three in "\r\n\r\r" the first goes and
    // the other two stay, as does the one at the end of the file.
    EXPECT_EQ(ReadAll(f), "x\ry\n\r\rz\r");
    fclose(f);

    // "\r\n" written in text mode becomes "\r\r\n" on disk.
    f = win_fopen("b.txt", "wt");
    fputs("a\r\n", f);
    fclose(f);
    EXPECT_EQ(game.dir().read("b.txt"), "a\r\r\n");
}

TEST(TextModeTest, CrLfSplitAcrossTheReadBufferStillJoins) {
    ScopedGameDir game;
    // With 4095 letters the "\r" is byte 4096 and the "\n" byte 4097, so a reader that takes 4096
    // bytes at a time sees them in different fills and must hold the "\r" back until it knows what
    // follows.
    std::string text(4095, 'a');
    text += "\r\nb";
    game.dir().write("big.txt", text);
    FILE* f = win_fopen("big.txt", "rt");
    std::string got = ReadAll(f);
    fclose(f);
    EXPECT_EQ(got, std::string(4095, 'a') + "\nb");
}

TEST(TextModeTest, AppendAndUpdateModes) {
    ScopedGameDir game;
    game.dir().write("log.txt", "old\r\n");
    FILE* f = win_fopen("log.txt", "a+t");
    ASSERT_NE(f, nullptr);
    fputs("new\n", f);
    // C requires a seek or flush between writing and reading on one stream. Append mode still put
    // the new text at the end, whatever the position was.
    fseek(f, 0, SEEK_SET);
    EXPECT_EQ(ReadAll(f), "old\nnew\n");
    fclose(f);
    EXPECT_EQ(game.dir().read("log.txt"), "old\r\nnew\r\n");

    f = win_fopen("log.txt", "r+t");
    char word[8] = {};
    // Four characters after translation are five bytes on disk. The zeroed array of 8 leaves a
    // terminator behind them.
    ASSERT_EQ(fread(word, 1, 4, f), 4u);
    EXPECT_STREQ(word, "old\n");
    // A seek that moves nothing is still needed when a stream turns from reading to writing. It
    // must also settle on disk offset 5, behind the "\r\n", or "NEW" would land on the wrong bytes
    // or miss text already buffered.
    fseek(f, 0, SEEK_CUR);
    fputs("NEW", f);
    fclose(f);
    EXPECT_EQ(game.dir().read("log.txt"), "old\r\nNEW\r\n");
}

TEST(BinaryModeTest, LeavesBytesAlone) {
    ScopedGameDir game;
    FILE* f = win_fopen("Data.bin", "wb");
    fwrite("a\nb\r\n", 1, 5, f);
    fclose(f);
    EXPECT_EQ(game.dir().read("Data.bin"), "a\nb\r\n");
    f = win_fopen("data.BIN", "rb");
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), 5);
    fclose(f);
    EXPECT_EQ(win_fopen("missing.bin", "rb"), nullptr);
    // An unknown mode letter is refused with null, like a missing file.
    EXPECT_EQ(win_fopen("x", "q"), nullptr);
}

TEST(FileHandleTest, DispositionsFollowWindows) {
    ScopedGameDir game;
    game.dir().write("marks.dat", "0123456789");
    // A row says whether the file is there beforehand, then what the open must return, report and
    // leave behind. Where opening fails there is no content to compare, so the last field is null.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* after; // file content after writing "ab" at the start
    } cases[] = {
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "ab23456789"}, // the longer old tail stays
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, "ab"},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "ab"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, "ab"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "ab23456789"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, nullptr},
        {CREATE_NEW, false, true, ERROR_SUCCESS, "ab"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        // Deleting ignores case, so one name removes both "marks.dat" and "MARKS.dat". The loop
        // runs until nothing matches, because a file left over would turn a "does not exist" row
        // into an "exists" one.
        while (DeleteFileA("marks.dat")) {
        } // whichever spelling the previous case left
        if (c.exists) game.dir().write("marks.dat", "0123456789");
        HANDLE h = CreateFileA("MARKS.dat", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The delete loop ended on a failed call, so a row that expects ERROR_SUCCESS also shows
        // that a plain successful open clears the last error.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD written = 0;
        EXPECT_EQ(WriteFile(h, "ab", 2, &written, nullptr), 1);
        EXPECT_EQ(written, 2u);
        CloseHandle(h);
        // An existing file keeps the spelling it has on disk, while a new one takes the spelling
        // given to CreateFileA. Two bytes written over "0123456789" without truncation leave
        // "ab23456789".
        EXPECT_EQ(game.dir().read(c.exists ? "marks.dat" : "MARKS.dat"), c.after);
    }
    EXPECT_EQ(CreateFileA("nofolder\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A missing folder is reported differently from a missing file in a folder that exists.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileHandleTest, ReadsSeeksAndAppends) {
    ScopedGameDir game;
    game.dir().write("game.log", "line1\r\n");
    HANDLE h = CreateFileA("Game.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // OPEN_ALWAYS starts at the beginning, so appending takes this seek. It returns the new
    // position, 7, the length of "line1\r\n".
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 7u);
    DWORD n = 0;
    WriteFile(h, "line2\r\n", 7, &n, nullptr);
    EXPECT_EQ(GetFileSize(h, nullptr), 14u);
    CloseHandle(h);

    h = CreateFileA("game.log", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buf[32] = {};
    BOOL sum = ReadFile(h, buf, 5, &n, nullptr) + ReadFile(h, buf + 5, 100, &n, nullptr);
    EXPECT_EQ(sum, 2); // callers add the results up
    // The file has 14 bytes and the first read took 5, so asking for 100 yields the remaining 9.
    // The count is that of the last call, not a total.
    EXPECT_EQ(n, 9u);
    EXPECT_STREQ(buf, "line1\r\nline2\r\n");
    // Reading at the end is a success with a count of 0, so callers must look at the count to
    // notice it.
    EXPECT_TRUE(ReadFile(h, buf, 10, &n, nullptr));
    EXPECT_EQ(n, 0u); // end of file
    // From position 14 this would lead to -86. The failure value is all one bits, which is why the
    // error code is checked as well.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    FILETIME written, now;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    GetSystemTimeAsFileTime(&now);
    // The disk keeps finer time than the system clock reports, so allow for the rounding.
    auto ticks = [](const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts units of 100 nanoseconds, 10000000 to the second, so the limit is 10 seconds
    // in either direction.
    EXPECT_LT(std::llabs(ticks(now) - ticks(written)), 10LL * 10000000);
    CloseHandle(h);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The process tests' full disk: while the switch file names a folder, what is written under it
// takes no bytes; elsewhere, and once the switch is gone, writes go through.
TEST(FileHandleTest, TheFullDiskSwitchFailsWritesUnderItsFolderOnly) {
    ScopedGameDir game;
    testing_support::TempDir control;
    // Creates the folder as well, which canonical below needs, as it fails on a path that does not
    // exist.
    game.dir().write("Data/keep", "");
    const std::string full = std::filesystem::canonical(game.dir().file("Data")).string();
    // The variable keeps the same path throughout while the file comes, goes and changes its text
    // between cases, so an answer remembered from an earlier case would fail a later one. The file
    // lives in a folder of its own, outside the game folder.
    testing_support::ScopedEnv env("GAME_FULL_DISK_SWITCH", control.file("switch").c_str());
    // The rows probe the edges of the folder match: the text may end in a line end or a slash,
    // subfolders count as inside, and "Data2" must not match merely because it begins with "Data".
    // Empty text matches nothing.
    struct Case {
        const char* what;
        bool switched;
        std::string switchText;
        const char* path;
        bool written;
    } cases[] = {
        {"no switch", false, "", "Data\\a.dat", true},
        {"under the folder", true, full + "\n", "Data\\a.dat", false},
        {"deeper under it", true, full, "Data\\sub\\b.dat", false},
        {"beside it", true, full, "Other\\a.dat", true},
        {"a longer name beside it", true, full, "Data2\\a.dat", true},
        {"the folder with a slash", true, full + "/", "Data\\a.dat", false},
        {"an empty switch", true, "", "Data\\a.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.switched)
            control.write("switch", c.switchText);
        else
            std::filesystem::remove(control.file("switch"));
        CreateDirectoryA("Data\\sub", nullptr);
        CreateDirectoryA("Other", nullptr);
        CreateDirectoryA("Data2", nullptr);
        HANDLE h =
            CreateFileA(c.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Opening succeeds even on the full disk; it is the write that has to fail, with a count
        // of 0.
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        EXPECT_EQ(WriteFile(h, "abc", 3, &n, nullptr) != 0, c.written);
        EXPECT_EQ(n, c.written ? 3u : 0u);
        if (!c.written) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        }
        CloseHandle(h);
    }
}

TEST(FileOpsTest, CopiesMovesDeletesAndMakesFolders) {
    ScopedGameDir game;
    game.dir().write("SaveData/Char.dat", "hero");
    // "SaveData" exists, and a folder differing in case alone counts as the same one.
    EXPECT_FALSE(CreateDirectoryA("savedata", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileAttributesA("SAVEDATA") & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("savedata\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(CopyFileA("savedata\\char.dat", "savedata\\Backup.dat", TRUE));
    EXPECT_EQ(game.dir().read("SaveData/Backup.dat"), "hero");
    // The last argument, TRUE, forbids overwriting. The target is found although its case differs,
    // and with FALSE below the existing file is rewritten under its old spelling.
    EXPECT_FALSE(CopyFileA("savedata\\char.dat", "savedata\\backup.DAT", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    game.dir().write("SaveData/Char.dat", "hero2");
    EXPECT_TRUE(CopyFileA("savedata\\char.dat", "savedata\\backup.DAT", FALSE));
    EXPECT_EQ(game.dir().read("SaveData/Backup.dat"), "hero2");

    // Unlike a copy with FALSE, a move does not replace an existing target.
    EXPECT_FALSE(MoveFileA("savedata\\char.dat", "savedata\\backup.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA("savedata\\char.dat", "savedata\\Moved.dat"));
    EXPECT_EQ(game.dir().read("SaveData/Moved.dat"), "hero2");
    // Source and target find the same file when case is ignored, so the check for an existing
    // target must let this one through.
    EXPECT_TRUE(MoveFileA("savedata\\moved.dat", "savedata\\MOVED.Dat")); // a change of case only
    EXPECT_EQ(game.dir().read("SaveData/MOVED.Dat"), "hero2");
    EXPECT_TRUE(DeleteFileA("SAVEDATA\\moved.DAT"));
    EXPECT_FALSE(game.dir().exists("SaveData/Moved.dat"));
    EXPECT_FALSE(DeleteFileA("savedata\\moved.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileOpsTest, ModuleFileNameUsesBackslashes) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    // The returned length leaves out the terminating zero when the path fits.
    EXPECT_EQ(std::strlen(path), n);
    EXPECT_EQ(std::strchr(path, '/'), nullptr);
    const char* name = std::strrchr(path, '\\');
    ASSERT_NE(name, nullptr);
    // This is the name of the test executable, so renaming that program breaks the check.
    EXPECT_STREQ(name + 1, "test_platform");

    char small[5];
    // A path that does not fit is cut to 4 characters and a zero, and the return value is the
    // buffer size, 5, rather than the length.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(std::strlen(small), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace

// Debug output reaches the sink a program set, one line each without its line end, and goes back
// to the standard error stream once the sink is taken away.
TEST(DebugOutputTest, GoesToTheSinkWithoutLineEndsThenBackToStandardError) {
    // Static, so that the lambda below can reach it without a capture. It outlives the test body,
    // hence the clear, which matters when the test is repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    // Takes the sink away however the body ends, so that later tests do not write into this list.
    struct Reset {
        ~Reset() { plat::SetDebugSink(nullptr); }
    } reset;
    plat::SetDebugSink([](const char* text) { lines.emplace_back(text); });
    OutputDebugStringA("sound: first\n");
    OutputDebugStringA("second\r\n");
    OutputDebugStringA("third");
    // A null text must be ignored without adding an empty line; the list below still has three
    // entries.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"sound: first", "second", "third"}));

    plat::SetDebugSink(nullptr);
    testing::internal::CaptureStderr();
    OutputDebugStringA("to stderr\n");
    // On the standard error stream the line end is kept, unlike in the sink.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_EQ(lines.size(), 3u);
}
