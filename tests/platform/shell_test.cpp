/*
 * Checks which targets ShellExecuteA starts and how it passes arguments on, using small shell
 * scripts as the programs. A script put in PATH as xdg-open, or placed in the game folder, writes
 * its arguments to a marker file. The tests then wait for that file, because the started program
 * runs in a process of its own.
 */
#include "support/temp_dir.h"
#include "win32.h"
#include "support/guards.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using testing_support::ScopedGameDir;

// ShellExecuteA reports success as a value above 32; smaller ones are error codes.
bool Started(HINSTANCE h) {
    return reinterpret_cast<intptr_t>(h) > 32;
}

// Polls for a file another process writes.
std::string WaitForFile(const testing_support::TempDir& dir, const std::string& name) {
    for (int i = 0; i < 1000; ++i) { // up to 10 s on a loaded machine
        std::string text = dir.read(name);
        // The script ends its output with a line break, so text without one is not taken as
        // complete. On a timeout the result is empty and the caller's comparison fails.
        if (!text.empty() && text.back() == '\n') return text;
        Sleep(10);
    }
    return {};
}

void WriteScript(const testing_support::TempDir& dir, const std::string& name, const std::string& marker) {
    // Puts each argument in brackets, so that splits between them show. The output goes to a
    // ".part" file that is renamed at the end, so the marker appears under its own name only when
    // finished.
    dir.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + dir.file(marker) +
                        ".part\"\necho >> \"" + dir.file(marker) + ".part\"\nmv \"" + dir.file(marker) +
                        ".part\" \"" + dir.file(marker) + "\"\n");
    chmod(dir.file(name).c_str(), 0755);
}

TEST(ShellTest, OpensWebAddressesWithTheOpenerAsOneArgument) {
    ScopedGameDir game;
    testing_support::TempDir bin;
    WriteScript(bin, "xdg-open", "opened.txt");
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The script's folder comes first and wins the search; the old PATH stays behind it because
    // the script needs mv.
    testing_support::ScopedEnv path("PATH", (bin.path() + ":" + oldPath).c_str());
    // The ';', ${IFS} and quotes would take effect if a shell parsed the address. It must arrive
    // unchanged as one argument, and no file "pwned" may appear.
    HINSTANCE r = ShellExecuteA(nullptr, "open", "https://example.org/?a=1;touch${IFS}pwned&b='x'", nullptr,
                                nullptr, SW_SHOWNORMAL);
    EXPECT_TRUE(Started(r));
    EXPECT_EQ(WaitForFile(bin, "opened.txt"), "[https://example.org/?a=1;touch${IFS}pwned&b='x']\n");
    EXPECT_FALSE(game.dir().exists("pwned"));

    path.Set(game.dir().path().c_str()); // no opener anywhere
    EXPECT_FALSE(
        Started(ShellExecuteA(nullptr, "open", "http://example.org", nullptr, nullptr, SW_SHOWNORMAL)));
}

// The opener's own answer is the result: one that found no browser (xdg-open's status 3) or that
// failed otherwise did not open the page.
TEST(ShellTest, AWebAddressIsOpenedOnlyWhenTheOpenerSucceeds) {
    ScopedGameDir game;
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    const struct {
        int status;
        bool opened;
    } cases[] = {{0, true}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        testing_support::TempDir bin;
        bin.write("xdg-open", "#!/bin/sh\nexit " + std::to_string(c.status) + "\n");
        chmod(bin.file("xdg-open").c_str(), 0755);
        testing_support::ScopedEnv path("PATH", (bin.path() + ":" + oldPath).c_str());
        EXPECT_EQ(Started(ShellExecuteA(nullptr, "open", "http://127.0.0.1:9/new_account.html", nullptr,
                                        nullptr, SW_SHOWNORMAL)),
                  c.opened)
            << "status " << c.status;
    }
}

TEST(ShellTest, RefusesEverythingElseOutsideTheGameFolder) {
    ScopedGameDir game;
    // Covers other schemes, absolute paths, paths that climb out of the folder, a missing program
    // and an address with a blank in it.
    const char* refused[] = {"ftp://example.org/x", "file:///etc/passwd", "mailto:a@b",
                             "/bin/true",           "..\\x.sh",           "sub\\..\\..\\x.sh",
                             "C:\\Windows\\x.exe",  "missing.exe",        "http://a b"};
    for (const char* file : refused)
        EXPECT_FALSE(Started(ShellExecuteA(nullptr, nullptr, file, nullptr, nullptr, SW_SHOW))) << file;
    game.dir().write("notes.txt", "not a program");
    // The file exists inside the folder, so being found there is not enough to be started.
    EXPECT_FALSE(Started(ShellExecuteA(nullptr, "open", "notes.txt", nullptr, nullptr, SW_SHOW)));
    EXPECT_FALSE(Started(ShellExecuteA(nullptr, "print", "http://example.org", nullptr, nullptr, SW_SHOW)));
}

TEST(ShellTest, StartsAProgramOfTheGameFolderWithAnArgumentVector) {
    ScopedGameDir game;
    WriteScript(game.dir(), "Launcher.sh", "ran.txt");
    // The name matches despite its letter case. Quotes group two words into one argument, while
    // $HOME and ';' stay as typed.
    HINSTANCE r =
        ShellExecuteA(nullptr, "open", "launcher.SH", "first \"two words\" $HOME;x", nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(Started(r));
    EXPECT_EQ(WaitForFile(game.dir(), "ran.txt"), "[first][two words][$HOME;x]\n");
}

} // namespace
