/*
 * Checks that plat::HostPath and the Win32-style file calls find files by Windows spelling on a
 * case-sensitive disk. A fixture fills a scratch game folder with mixed-case names, and the
 * relative paths in the tests resolve against that folder. Files written through game.dir() or
 * removed with std::filesystem bypass the layer under test, while win_fopen, DeleteFileA and the
 * directory calls go through it. Several tests rely on that difference, looking a name up first
 * and then changing the disk, so their order of steps matters.
 */
#include "support/temp_dir.h"
#include "win32.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// Google Test builds a new fixture for each test, and game is constructed before SetUp writes into
// it.
class PathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The exact case of these four paths is what the tests expect back, so respelling one here
        // breaks their tables.
        game.dir().write("Effect/Sky/test16.txt", "sky");
        game.dir().write("image/Dovarada/Items/drop.bmp", "bmp");
        game.dir().write("savedata/Config.INI", "ini");
        game.dir().write("data/dotted", "d");
    }
    ScopedGameDir game;
};

// Trailing blanks and dots are dropped as a run, so "Dotted. ." finds "dotted"; a leading ".\" and
// a closing slash vanish from the result too.
TEST_F(PathTest, ResolvesEachComponentIgnoringCase) {
    struct Case {
        const char* windows;
        const char* host;
    } cases[] = {
        {"effect\\SKY\\Test16.TXT", "Effect/Sky/test16.txt"},
        {"Effect\\Sky\\test16.txt ", "Effect/Sky/test16.txt"}, // trailing blank
        {"Image\\DovArada\\items\\DROP.bmp", "image/Dovarada/Items/drop.bmp"},
        {"image/Dovarada/Items/", "image/Dovarada/Items"},
        {".\\SaveData\\config.ini", "savedata/Config.INI"},
        {"data\\dotted.", "data/dotted"}, // trailing dot
        {"DATA\\Dotted. .", "data/dotted"},
        {"savedata\\..\\savedata\\config.ini", "savedata/Config.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::HostPath(c.windows), c.host) << c.windows;
}

TEST_F(PathTest, DotsAndRootsResolveAsWindowsHasThem) {
    const std::string root = game.dir().path();
    // The scratch folder's own name lets a path climb out with ".." and come back in. In
    // "savedata\..\..\leaf", the first ".." cancels savedata and the second has nothing left to
    // cancel, so it stays at the front of the result. Above "/" there is nothing to climb to, and
    // ".." is dropped.
    const std::string leaf = root.substr(root.find_last_of('/') + 1);
    struct Case {
        std::string windows;
        std::string host;
    } cases[] = {
        {".", "."},
        {"savedata\\..", "."},
        {"savedata\\..\\..\\" + leaf + "\\EFFECT\\sky", "../" + leaf + "/Effect/Sky"},
        {"..\\" + leaf + "\\SaveData", "../" + leaf + "/savedata"},
        {"\\", "/"},
        {"/..", "/"},
        {"\\..\\" + root.substr(1) + "\\DATA", root + "/data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::HostPath(c.windows.c_str()), c.host) << c.windows;
}

// A case-sensitive disk can hold names that Windows takes for one: the caller's own spelling is
// taken when it is there, else the same one each time (the smallest).
TEST_F(PathTest, NamesThatDifferOnlyInCaseOnDisk) {
    game.dir().write("data/twin.txt", "a");
    game.dir().write("data/Twin.txt", "b");
    // "tWIN.txt" matches none of the three exactly and gets TWIN.TXT, because capitals sort before
    // small letters in ASCII.
    game.dir().write("data/TWIN.TXT", "c");
    struct Case {
        const char* windows;
        const char* host;
    } cases[] = {
        {"data\\twin.txt", "data/twin.txt"},   {"data\\Twin.txt", "data/Twin.txt"},
        {"data\\TWIN.TXT", "data/TWIN.TXT"},   {"data\\tWIN.txt", "data/TWIN.TXT"},
        {"data\\twin.txt. ", "data/twin.txt"}, {"DATA\\Twin.txt", "data/Twin.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::HostPath(c.windows), c.host) << c.windows;
}

// Resolution goes component by component: SAVEDATA exists and takes its disk spelling, while the
// parts after it are kept as asked, with only the separators changed.
TEST_F(PathTest, MissingComponentsKeepTheCallersSpelling) {
    EXPECT_EQ(plat::HostPath("SAVEDATA\\NewFolder\\Crash.Log"), "savedata/NewFolder/Crash.Log");
    EXPECT_EQ(plat::HostPath("UserData\\x"), "UserData/x");
}

TEST_F(PathTest, AbsolutePathsResolveToo) {
    std::string root = game.dir().path();
    EXPECT_EQ(plat::HostPath((root + "\\EFFECT\\sky\\TEST16.txt").c_str()), root + "/Effect/Sky/test16.txt");
}

TEST_F(PathTest, SeesFilesCreatedBehindItsBack) {
    // This miss must come before the write, so that an outdated answer would show up in the second
    // lookup.
    EXPECT_EQ(plat::HostPath("savedata\\Later.dat"), "savedata/Later.dat");
    game.dir().write("savedata/later.DAT", "x"); // made outside the layer, after the folder was listed
    EXPECT_EQ(plat::HostPath("savedata\\Later.dat"), "savedata/later.DAT");
}

// A folder whose listing is old enough to be trusted still shows a file made in it afterwards.
TEST_F(PathTest, SeesFilesCreatedInAFolderListedLongAgo) {
    // Access and modification times are both set to 2001. This has to precede the first lookup, so
    // that the folder already looks old when it is searched; the later write then moves its
    // modification time forward.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, game.dir().file("savedata").c_str(), longAgo, 0), 0);
    EXPECT_EQ(GetFileAttributesA("savedata\\Fresh.dat"), INVALID_FILE_ATTRIBUTES);
    game.dir().write("savedata/FRESH.dat", "x");
    EXPECT_EQ(plat::HostPath("savedata\\Fresh.dat"), "savedata/FRESH.dat");
    EXPECT_NE(GetFileAttributesA("savedata\\fresh.DAT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathTest, MissesFilesRemovedAfterTheyWereFound) {
    game.dir().write("savedata/Old.dat", "x");
    game.dir().write("savedata/Gone.dat", "x");
    // Both names are found once before removal, so the checks below concern names the layer has
    // already resolved.
    ASSERT_NE(GetFileAttributesA("savedata\\old.dat"), INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(GetFileAttributesA("savedata\\gone.DAT"), INVALID_FILE_ATTRIBUTES);

    std::filesystem::remove(game.dir().file("savedata/Old.dat")); // behind the layer's back
    EXPECT_EQ(GetFileAttributesA("savedata\\old.dat"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win_fopen("SAVEDATA\\OLD.dat", "rb"), nullptr);

    ASSERT_TRUE(DeleteFileA("SaveData\\GONE.dat"));
    EXPECT_EQ(GetFileAttributesA("savedata\\gone.dat"), INVALID_FILE_ATTRIBUTES);
    // The new spelling differs from the deleted Gone.dat, so an answer remembered from before the
    // deletion would fail the next check.
    game.dir().write("savedata/GONE.DAT", "again"); // made again outside, spelled otherwise
    EXPECT_EQ(plat::HostPath("savedata\\gone.dat"), "savedata/GONE.DAT");

    ASSERT_TRUE(CreateDirectoryA("savedata\\Shots", nullptr));
    ASSERT_NE(GetFileAttributesA("savedata\\shots"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(RemoveDirectoryA("SAVEDATA\\SHOTS"));
    EXPECT_EQ(GetFileAttributesA("savedata\\shots"), INVALID_FILE_ATTRIBUTES);
    // With Shots gone, the result carries the caller's "shots" rather than the removed folder's
    // capital.
    EXPECT_EQ(plat::HostPath("savedata\\shots\\a.bmp"), "savedata/shots/a.bmp");
}

// The sound and network threads resolve paths while the game thread writes and removes its files.
TEST_F(PathTest, ThreadsResolveWhileOthersCreateAndRemoveFiles) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kRounds; ++i) {
                // Thread and round numbers make each file name unique, so threads share the
                // savedata folder but never a file, and a failure can't come from two threads
                // using one name.
                const std::string made =
                    "savedata\\Shot" + std::to_string(t) + "_" + std::to_string(i) + ".Bmp";
                const std::string asked =
                    "SAVEDATA\\shot" + std::to_string(t) + "_" + std::to_string(i) + ".BMP";
                FILE* f = win_fopen(made.c_str(), "wb");
                if (!f) {
                    ++wrong;
                    // Without an open file there is nothing to close, look up or delete, so the
                    // round counts as one error.
                    continue;
                }
                fclose(f);
                if (GetFileAttributesA(asked.c_str()) == INVALID_FILE_ATTRIBUTES) ++wrong;
                if (plat::HostPath("Effect\\SKY\\Test16.TXT") != "Effect/Sky/test16.txt") ++wrong;
                if (!DeleteFileA(asked.c_str())) ++wrong;
                if (GetFileAttributesA(made.c_str()) != INVALID_FILE_ATTRIBUTES) ++wrong;
            }
        });
    // Joining first makes the count final and keeps wrong alive for the threads that hold a
    // reference to it.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(PathTest, CreatedNamesKeepTheirSpellingAndAreFoundLater) {
    ASSERT_TRUE(CreateDirectoryA("SaveData\\Crash", nullptr));
    EXPECT_TRUE(game.dir().exists("savedata/Crash"));
    // The existing folder keeps its disk spelling Crash although asked for as "crash", while the
    // new file takes the caller's spelling minus the trailing blank.
    FILE* f = win_fopen("savedata\\crash\\Report.TXT ", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(game.dir().exists("savedata/Crash/Report.TXT"));
    EXPECT_NE(GetFileAttributesA("SAVEDATA\\CRASH\\report.txt"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
