#include "base/logger.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::ScopedGameDir;

class LoggerTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::ForgetPathCache(); }
    void TearDown() override { plat::ForgetPathCache(); }
    ScopedGameDir game;
};

TEST_F(LoggerTest, EachKindGoesToItsFileWithItsEchoPrefix) {
    struct Case {
        int kind;
        const char* file;
        const char* prefix;
    } cases[] = {
        {LOG_ERROR, "error.log", "ERROR: "},
        {LOG_GAME, "game.log", "GAME: "},
        {LOG_DEBUG, "debug.log", "DEBUG: "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(c.kind, "CreateD3D() success");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.prefix) + "CreateD3D() success\n");
        // Text mode: the line ends as a carriage return and line feed on disk.
        EXPECT_EQ(game.dir().read(c.file), "CreateD3D() success\r\n") << c.file;
    }
}

TEST_F(LoggerTest, OtherKindsAreDropped) {
    for (int kind : {0, 3, 5, 8, -1}) {
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(kind, "nothing %d", kind);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << kind;
    }
    for (const char* file : {"error.log", "game.log", "debug.log"})
        EXPECT_FALSE(game.dir().exists(file));
}

TEST_F(LoggerTest, AppendsLinesInCallOrderAfterEarlierContent) {
    game.dir().write("error.log", "earlier\r\n");
    plat::ForgetPathCache();
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_ERROR, "Cannot open StageFile(%s)", "field\\one.smd");
    Logger::Instance()->Log(LOG_ERROR, "Wrong StageFile Header (%s)", "two.smd");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.dir().read("error.log"),
              "earlier\r\nCannot open StageFile(field\\one.smd)\r\nWrong StageFile Header (two.smd)\r\n");
}

TEST_F(LoggerTest, WritesALongArgumentWholeAndCutsWhatExceedsTheBuffer) {
    const std::string longName(500, 'n');
    const std::string tooLong(3000, 'x');
    // Two-byte characters placed so that the 1023-byte limit falls inside one of them.
    std::string wide;
    for (int i = 0; i < 600; ++i)
        wide += "\xC3\xA9";
    struct Case {
        const std::string& argument;
        std::string expected;
    } cases[] = {
        {longName, "File: " + longName},
        {tooLong, ("File: " + tooLong).substr(0, 1023)},
        {wide, ("File: " + wide).substr(0, 1022)}, // the cut character is dropped whole
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(LOG_DEBUG, "File: %s", c.argument.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "DEBUG: " + c.expected + "\n");
        EXPECT_EQ(game.dir().read("debug.log"), c.expected + "\r\n");
        game.dir().write("debug.log", "");
    }
}

TEST_F(LoggerTest, FormatsNumbersWithTheRuntimeRules) {
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_GAME, "InitD3D() - WinSizeX(%d)   WinSizeY(%d)   WinColBit(%d) %.2f", 800,
                            600, 32, 1.5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.dir().read("game.log"),
              "InitD3D() - WinSizeX(800)   WinSizeY(600)   WinColBit(32) 1.50\r\n");
}

TEST_F(LoggerTest, ALineThatCannotBeWrittenIsStillEchoed) {
    game.dir().write("error.log/blocker", ""); // a folder where the file should be
    plat::ForgetPathCache();
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_ERROR, "lost line");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: lost line\n");
}

} // namespace
