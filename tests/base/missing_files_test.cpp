#include "base/missing_files.h"

#include "base/logger.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::ScopedGameDir;

class MissingFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::ForgetPathCache();
        ForgetMissingFiles();
    }
    void TearDown() override {
        ForgetMissingFiles();
        plat::ForgetPathCache();
    }
    ScopedGameDir game;
};

// A file is named once in the debug log (only there: not echoed), however often and in whatever
// case or slash it is asked for; a picture and a sound of one name are two files.
TEST_F(MissingFilesTest, EachFileIsNamedOnceInTheDebugLogWhateverTheSpelling) {
    const struct {
        const char* kind;
        const char* path;
        bool logs;
    } cases[] = {
        {"Image", "Image\\SinImage\\Shop\\Buy.bmp", true},
        {"Image", "image/sinimage/shop/BUY.BMP", false},
        {"Image", "Image\\SinImage\\Shop\\Buy.bmp", false},
        {"Sound", "Image\\SinImage\\Shop\\Buy.bmp", true},
        {"Sound", "wav\\Effects\\step01.wav", true},
        {"Image", "", false},
        {"Image", nullptr, false},
        {nullptr, "wav\\Effects\\step02.wav", false},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
        EXPECT_EQ(NoteMissingFile(c.kind, c.path), c.logs)
            << (c.kind ? c.kind : "-") << " " << (c.path ? c.path : "(none)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the lines are the file's alone";
    EXPECT_EQ(CountMissingFiles(), 3);
    EXPECT_TRUE(MissingFileNoted("Image", "IMAGE/sinimage/SHOP/buy.bmp"));
    EXPECT_FALSE(MissingFileNoted("Sound", "wav\\Effects\\step02.wav"));
    Logger::Instance()->Close();
    EXPECT_EQ(game.dir().read("debug.log"),
              "Image file missing, not loaded: Image\\SinImage\\Shop\\Buy.bmp\r\n"
              "Sound file missing, not loaded: Image\\SinImage\\Shop\\Buy.bmp\r\n"
              "Sound file missing, not loaded: wav\\Effects\\step01.wav\r\n");
}

// Forgotten, a file is named again (a new process's first asking).
TEST_F(MissingFilesTest, AForgottenFileIsNamedAgain) {
    ASSERT_TRUE(NoteMissingFile("Sound", "wav\\bgm\\town.bgm"));
    ASSERT_FALSE(NoteMissingFile("Sound", "wav\\bgm\\town.bgm"));
    ForgetMissingFiles();
    EXPECT_EQ(CountMissingFiles(), 0);
    EXPECT_TRUE(NoteMissingFile("Sound", "wav\\bgm\\town.bgm"));
}

} // namespace
