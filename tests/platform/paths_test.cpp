#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedGameDir;

class PathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.dir().write("Effect/Sky/test16.txt", "sky");
        game.dir().write("image/Dovarada/Items/drop.bmp", "bmp");
        game.dir().write("savedata/Config.INI", "ini");
        game.dir().write("data/dotted", "d");
    }
    ScopedGameDir game;
};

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

TEST_F(PathTest, MissingComponentsKeepTheCallersSpelling) {
    EXPECT_EQ(plat::HostPath("SAVEDATA\\NewFolder\\Crash.Log"), "savedata/NewFolder/Crash.Log");
    EXPECT_EQ(plat::HostPath("UserData\\x"), "UserData/x");
}

TEST_F(PathTest, AbsolutePathsResolveToo) {
    std::string root = game.dir().path();
    EXPECT_EQ(plat::HostPath((root + "\\EFFECT\\sky\\TEST16.txt").c_str()), root + "/Effect/Sky/test16.txt");
}

TEST_F(PathTest, SeesFilesCreatedBehindItsBack) {
    EXPECT_EQ(plat::HostPath("savedata\\Later.dat"), "savedata/Later.dat");
    game.dir().write("savedata/later.DAT", "x"); // made outside the layer, after the folder was listed
    EXPECT_EQ(plat::HostPath("savedata\\Later.dat"), "savedata/later.DAT");
}

TEST_F(PathTest, CreatedNamesKeepTheirSpellingAndAreFoundLater) {
    ASSERT_TRUE(CreateDirectoryA("SaveData\\Crash", nullptr));
    EXPECT_TRUE(game.dir().exists("savedata/Crash"));
    FILE* f = win_fopen("savedata\\crash\\Report.TXT ", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(game.dir().exists("savedata/Crash/Report.TXT"));
    EXPECT_NE(GetFileAttributesA("SAVEDATA\\CRASH\\report.txt"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
