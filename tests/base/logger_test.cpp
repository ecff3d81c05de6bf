#include "base/logger.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(LoggerTest, TwoProcessesSharingAFolderKeepTheirLinesWhole) {
    // Long lines (near the 1023-byte limit) make a torn write likely if a line took two writes.
    const int kLines = 300;
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
        children[who] = fork();
        if (children[who] == 0) {
            std::freopen("/dev/null", "w", stdout); // the echo is not what is tested
            const std::string body(1000, who == 0 ? 'a' : 'b');
            for (int i = 0; i < kLines; ++i)
                Logger::Instance()->Log(LOG_ERROR, "%d %04d %s", who, i, body.c_str());
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream log(game.dir().read("error.log"));
    std::string line;
    int seen[2] = {0, 0};
    while (std::getline(log, line)) {
        ASSERT_EQ(line.size(), 1008u) << "a torn line: " << line.substr(0, 40);
        const int who = line[0] - '0';
        ASSERT_TRUE(who == 0 || who == 1);
        EXPECT_EQ(line.substr(7, 1000), std::string(1000, who == 0 ? 'a' : 'b'));
        EXPECT_EQ(line.back(), '\r');
        ++seen[who];
    }
    EXPECT_EQ(seen[0], kLines);
    EXPECT_EQ(seen[1], kLines);
}

} // namespace
