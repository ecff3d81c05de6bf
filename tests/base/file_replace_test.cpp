/*
 * Checks that a file is either replaced whole or left as it was, with the new contents going to a
 * temporary that is then renamed over the target. Each test has its own game folder and lists it
 * afterwards to find leftovers. A hook called just before the rename lets a test see the
 * temporary's path or cut the write short.
 */
#include "base/file_replace.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// Names in the folder besides the files a test put there (a temporary left behind shows here).
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty one. The order of
    // names is whatever readdir yields, so callers compare counts or a single name.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Clears the hook even when a failed ASSERT leaves the test early, so it cannot reach later tests.
// It sets null rather than the previous hook, so guards must not be nested.
class HookGuard {
  public:
    explicit HookGuard(file_replace::BeforeRenameHook hook) { file_replace::SetBeforeRenameHook(hook); }
    ~HookGuard() { file_replace::SetBeforeRenameHook(nullptr); }
};

class FileReplaceTest : public ::testing::Test {
  protected:
    // The folder differs from test to test, so paths remembered from an earlier one must not carry
    // over.
    void SetUp() override { plat::ForgetPathCache(); }
    void TearDown() override { plat::ForgetPathCache(); }
    ScopedGameDir game;
};

TEST_F(FileReplaceTest, WritesANewFileAndReplacesAnOldOneWhole) {
    game.dir().write("Data/rec.dat", "old contents that are longer");
    plat::ForgetPathCache();
    ASSERT_TRUE(WriteFileReplacing("Data\\rec.dat", "new", 3));
    EXPECT_EQ(game.dir().read("Data/rec.dat"), "new");
    // The length decides, not the zero byte in the middle: all 7 bytes must arrive, where strlen
    // would stop at 3.
    ASSERT_TRUE(WriteFileReplacing("Data\\fresh.dat", "abc\0def", 7));
    EXPECT_EQ(game.dir().read("Data/fresh.dat"), std::string("abc\0def", 7));
    // Null data is accepted with length 0 and still creates the file; with length 1 it is refused.
    ASSERT_TRUE(WriteFileReplacing("Data\\empty.dat", nullptr, 0));
    EXPECT_TRUE(game.dir().exists("Data/empty.dat"));
    EXPECT_EQ(Entries(game.dir().file("Data")).size(), 3u);
}

TEST_F(FileReplaceTest, AWriteCutBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
    game.dir().write("Data/rec.dat", "old");
    plat::ForgetPathCache();
    // Returning false stops the write before the rename, so the call fails and must remove its own
    // temporary.
    HookGuard cut([](const char*) { return false; });
    EXPECT_FALSE(WriteFileReplacing("Data\\rec.dat", "new contents", 12));
    EXPECT_EQ(game.dir().read("Data/rec.dat"), "old");
    EXPECT_EQ(Entries(game.dir().file("Data")), std::vector<std::string>{"rec.dat"});
}

// The start of a program removes what a write cut by a crash left: the temporaries by their names.
TEST_F(FileReplaceTest, TheTemporariesAreKnownByTheirNames) {
    // Static, so that the lambda can write to it without a capture.
    static std::string seen;
    HookGuard look([](const char* temp) {
        seen = temp;
        return true;
    });
    ASSERT_TRUE(WriteFileReplacing("rec.dat", "x", 1));
    const size_t slash = seen.find_last_of("\\/");
    EXPECT_TRUE(IsReplacingTemporaryName(seen.substr(slash == std::string::npos ? 0 : slash + 1).c_str()))
        << seen;
    // A match needs a non-empty stem, two parts of digits only and a lower-case .tmp.
    // "Hero.dat.42.tmp" fails because "dat" stands where the first number belongs.
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {"Hero.dat.4242.0.tmp", true},
        {"a.1.22.tmp", true},
        {"Hero.dat", false},
        {"Hero.tmp", false},
        {"Hero.dat.42.tmp", false},
        {".4242.0.tmp", false},
        {"Hero.dat.42x.0.tmp", false},
        {"Hero.dat.4242..tmp", false},
        {"Hero.dat.4242.0.TMP", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReplacingTemporaryName(c.name), c.temporary) << c.name;
    EXPECT_FALSE(IsReplacingTemporaryName(nullptr));
}

TEST_F(FileReplaceTest, RefusesWhatCannotBeWritten) {
    EXPECT_FALSE(WriteFileReplacing("NoSuchFolder\\rec.dat", "x", 1));
    EXPECT_FALSE(WriteFileReplacing("", "x", 1));
    EXPECT_FALSE(WriteFileReplacing(nullptr, "x", 1));
    EXPECT_FALSE(WriteFileReplacing("rec.dat", nullptr, 1));
    // The refused calls create nothing, neither the absent folder nor a stray temporary.
    EXPECT_TRUE(Entries(game.dir().path()).empty());
}

} // namespace
