/*
 * Checks a shared logger that formats a message, echoes it to standard output with a prefix for
 * its kind, and appends it to that kind's file in the current or a chosen folder. Tests capture
 * the echo and read the files back, comparing both with the expected text. Lines may also be held
 * in memory and written later by a flush, a close, an ordinary line or a full buffer, without
 * losing their place in the order. The logger outlives the single tests, so a test that changes
 * its folder must set it back.
 */
#include "base/logger.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ScopedGameDir;

// The temporary folder is a member, so it exists before SetUp and outlasts TearDown; the path
// cache is dropped at both ends to keep lookups from one test's folder out of the next.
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
        // The prefix belongs to the echo alone, since the file's name already tells the kind.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.prefix) + "CreateD3D() success\n");
        // Text mode: the line ends as a carriage return and line feed on disk.
        EXPECT_EQ(game.dir().read(c.file), "CreateD3D() success\r\n") << c.file;
    }
}

// Each call opens its file, appends and closes it: no log file stays open between calls.
TEST_F(LoggerTest, NoFileStaysOpenBetweenCalls) {
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_ERROR, "one");
    Logger::Instance()->Log(LOG_GAME, "two");
    Logger::Instance()->LogHeld(LOG_DEBUG, "three");
    // The held debug line has to be written out here, because the loop below needs all three files
    // to exist.
    Logger::Instance()->FlushHeld();
    testing::internal::GetCapturedStdout();
    for (const char* file : {"error.log", "game.log", "debug.log"}) {
        // Resolves links so that the path can be compared with the targets under /proc/self/fd.
        // This overload throws if the file is missing, so an absent log cannot pass unnoticed.
        const std::filesystem::path log = std::filesystem::canonical(game.dir().file(file));
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            // A descriptor may be gone by the time its link is read. With an error code the call
            // then returns an empty path, which differs from the log's, instead of throwing.
            std::error_code error;
            EXPECT_NE(std::filesystem::read_symlink(fd.path(), error), log) << file << " is held open";
        }
    }
}

TEST_F(LoggerTest, OtherKindsAreDropped) {
    for (int kind : {0, 3, 5, 8, -1}) {
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(kind, "nothing %d", kind);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << kind;
    }
    // An unknown kind must not even create an empty file.
    for (const char* file : {"error.log", "game.log", "debug.log"})
        EXPECT_FALSE(game.dir().exists(file));
}

TEST_F(LoggerTest, AppendsLinesInCallOrderAfterEarlierContent) {
    // The earlier text ends with its own line break, so the result shows that logging adds to the
    // file and neither truncates it nor inserts anything between.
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
    // The argument is a reference, so the strings above must outlive this table. "File: " takes 6
    // of the 1023 bytes: the 500-character name fits whole, and 1017 of the 3000 characters
    // remain. Of the two-byte characters 508 fit, giving 6 + 1016 = 1022 bytes, and the single
    // byte left over is not filled with half a character.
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
        // Empties the file so that the next row's comparison sees its own line and not the rows
        // before it.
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
    // Creating a file below error.log makes error.log itself a folder, so opening it for appending
    // fails. The echo therefore must not depend on the file write succeeding.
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
        // Both children inherit the same current folder, so their appends compete for one
        // error.log.
        children[who] = fork();
        if (children[who] == 0) {
            std::freopen("/dev/null", "w", stdout); // the echo is not what is tested
            const std::string body(1000, who == 0 ? 'a' : 'b');
            for (int i = 0; i < kLines; ++i)
                Logger::Instance()->Log(LOG_ERROR, "%d %04d %s", who, i, body.c_str());
            // Ends the child here, without exit handlers and without going on into the parent's
            // checks, which would otherwise run once in each process.
            _exit(0);
        }
    }
    // The file is read only after both writers have ended; a child that crashed stops the test
    // here instead of showing up later as missing lines.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream log(game.dir().read("error.log"));
    std::string line;
    int seen[2] = {0, 0};
    while (std::getline(log, line)) {
        // One digit, a space, four digits, a space and 1000 letters make 1007 characters; the
        // carriage return makes 1008, as getline removes just the line feed. The text stays below
        // the 1023-byte cut, so another length means mixed or split writes.
        ASSERT_EQ(line.size(), 1008u) << "a torn line: " << line.substr(0, 40);
        const int who = line[0] - '0';
        ASSERT_TRUE(who == 0 || who == 1);
        // The body starts at index 7, after the writer's digit, the line number and two spaces.
        // Lines of the two writers may alternate in any order, so content is checked per line and
        // the order is not.
        EXPECT_EQ(line.substr(7, 1000), std::string(1000, who == 0 ? 'a' : 'b'));
        EXPECT_EQ(line.back(), '\r');
        ++seen[who];
    }
    // Whole lines alone would not reveal a lost one, so the totals are compared too.
    EXPECT_EQ(seen[0], kLines);
    EXPECT_EQ(seen[1], kLines);
}

TEST_F(LoggerTest, OutsideTextIsWrittenAsOneLineOfValidUtf8) {
    // Control characters and bytes that form no valid UTF-8 become a backslash, x and two capital
    // hex digits, one group per byte; valid multi-byte characters pass unchanged. A bad sequence
    // is escaped in full, so the overlong slash gives two groups and the surrogate three. Some
    // arguments are split into adjacent literals because a hex escape takes all hex digits that
    // follow: joined, the 1B and the letter d would be read as one escape.
    struct Case {
        const char* name;
        std::string argument;
        std::string expected;
    } cases[] = {
        {"bytes that are not UTF-8", "\xFF\xFF\xFF", "\\xFF\\xFF\\xFF"},
        {"a line break forging a line", "x\nERROR: forged", "x\\x0AERROR: forged"},
        {"carriage return, tab, escape, delete",
         "a\rb\tc\x1B"
         "d\x7F",
         "a\\x0Db\\x09c\\x1Bd\\x7F"},
        {"Vietnamese and Korean pass", "Vi\xE1\xBB\x87t \xED\x95\x9C", "Vi\xE1\xBB\x87t \xED\x95\x9C"},
        {"a four-byte character passes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a sequence cut at the end", "ok\xE2\x82", "ok\\xE2\\x82"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
    };
    for (const Case& c : cases) {
        game.dir().write("game.log", "");
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(LOG_GAME, "Model information cannot be opened: %s", c.argument.c_str());
        const std::string line = "Model information cannot be opened: " + c.expected;
        // The echo carries the escaped text as well, so an argument with a line break cannot start
        // a second line on the console either.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "GAME: " + line + "\n") << c.name;
        EXPECT_EQ(game.dir().read("game.log"), line + "\r\n") << c.name;
    }
}

TEST_F(LoggerTest, AWholeBufferOfEscapedBytesStaysOneLine) {
    // The limit applies before escaping, so the finished line may hold 1023 * 4 = 4092 characters
    // and must not be cut a second time.
    const std::string bytes(1100, '\xFF'); // cut to 1023 by the format buffer, each byte grows to four
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_ERROR, "%s", bytes.c_str());
    testing::internal::GetCapturedStdout();
    std::string expected;
    for (int i = 0; i < 1023; ++i)
        expected += "\\xFF";
    EXPECT_EQ(game.dir().read("error.log"), expected + "\r\n");
}

TEST_F(LoggerTest, TheOpenFileFollowsTheFolderAndARemovedFileComesBack) {
    testing::internal::CaptureStdout();
    Logger::Instance()->Log(LOG_GAME, "first");
    {
        // While this object lives, relative names lead to its folder; when it goes, they lead to
        // the first folder again, and "third" must follow "first" there.
        ScopedGameDir other; // another game folder: its own game.log
        Logger::Instance()->Log(LOG_GAME, "second");
        EXPECT_EQ(other.dir().read("game.log"), "second\r\n");
    }
    Logger::Instance()->Log(LOG_GAME, "third");
    EXPECT_EQ(game.dir().read("game.log"), "first\r\nthird\r\n");
    ASSERT_EQ(std::remove(game.dir().file("game.log").c_str()), 0);
    // With the file removed, the next line has to create a new one; writing through a handle to
    // the old file would lose it.
    Logger::Instance()->Log(LOG_GAME, "fourth");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.dir().read("game.log"), "fourth\r\n");
}

// A program that shares the game folder with another (the server beside a client) writes its
// files in a folder of its own; lines held before the change go where they were headed.
TEST_F(LoggerTest, TheFilesFollowTheFolderSet) {
    // Restores the default folder even when an assertion leaves the test early; otherwise later
    // tests would log to a folder that is no longer there.
    struct FolderGuard {
        ~FolderGuard() { Logger::Instance()->SetFolder(nullptr); }
    } guard;
    ASSERT_TRUE(CreateDirectoryA("LogFile", nullptr));
    testing::internal::CaptureStdout();
    Logger::Instance()->LogHeld(LOG_GAME, "held before");
    // The line held above belongs to the folder in force when it was logged, so it must reach the
    // old game.log and not the one in LogFile.
    Logger::Instance()->SetFolder("LogFile");
    Logger::Instance()->Log(LOG_GAME, "in the folder");
    Logger::Instance()->Log(LOG_ERROR, "an error there");
    Logger::Instance()->SetFolder(nullptr);
    Logger::Instance()->Log(LOG_GAME, "back");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GAME: held before\nGAME: in the folder\nERROR: an error there\nGAME: back\n");
    EXPECT_EQ(game.dir().read("game.log"), "held before\r\nback\r\n");
    EXPECT_EQ(game.dir().read("LogFile/game.log"), "in the folder\r\n");
    EXPECT_EQ(game.dir().read("LogFile/error.log"), "an error there\r\n");
    // The error was logged while the folder was set, so a file here would mean that just one kind
    // had followed the change.
    EXPECT_FALSE(game.dir().exists("error.log"));
}

TEST_F(LoggerTest, ALineForTheFileOnlyIsNotEchoed) {
    testing::internal::CaptureStdout();
    Logger::Instance()->LogToFile(LOG_DEBUG, "Effect file missing, not loaded: %s", "a.ini");
    Logger::Instance()->Log(LOG_DEBUG, "%d missing", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DEBUG: 1 missing\n");
    // The line left out of the echo still stands before the later one, so both ways of logging
    // share one order in the file.
    EXPECT_EQ(game.dir().read("debug.log"), "Effect file missing, not loaded: a.ini\r\n1 missing\r\n");
}

TEST_F(LoggerTest, HeldLinesWaitAndKeepTheirPlaceAmongTheOthers) {
    struct Case {
        const char* name;
        // A plain function pointer is enough: the lambdas capture nothing, as they reach the
        // logger through Instance().
        void (*release)(); // what writes the held lines
        std::string echoTail;
        std::string gameLog;
    } cases[] = {
        {"flush", [] { Logger::Instance()->FlushHeld(); }, "", ""},
        {"next line", [] { Logger::Instance()->Log(LOG_GAME, "after"); }, "GAME: after\n", "after\r\n"},
        {"close", [] { Logger::Instance()->Close(); }, "", ""},
    };
    for (const Case& c : cases) {
        ScopedGameDir dir; // a folder of its own per case
        testing::internal::CaptureStdout();
        Logger::Instance()->Log(LOG_ERROR, "before");
        Logger::Instance()->LogHeld(LOG_ERROR, "held %d", 1);
        Logger::Instance()->LogHeld(LOG_DEBUG, "held %s", "debug");
        Logger::Instance()->LogHeld(LOG_ERROR, "held %d", 2);
        // An unknown kind is dropped on this path too, and so is missing from the echo compared
        // below.
        Logger::Instance()->LogHeld(3, "not a kind");
        EXPECT_EQ(dir.dir().read("error.log"), "before\r\n") << c.name;
        EXPECT_FALSE(dir.dir().exists("debug.log")) << c.name;
        // Until this call nothing held is on disk. Releasing writes the lines of all kinds, so
        // even a game line brings out the held error and debug lines, and its own text comes last.
        c.release();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: before\nERROR: held 1\nDEBUG: held debug\nERROR: held 2\n" + c.echoTail)
            << c.name;
        EXPECT_EQ(dir.dir().read("error.log"), "before\r\nheld 1\r\nheld 2\r\n") << c.name;
        EXPECT_EQ(dir.dir().read("debug.log"), "held debug\r\n") << c.name;
        // Two of the three ways of releasing write no game line, so game.log is compared in the
        // remaining case alone.
        if (!c.gameLog.empty()) {
            EXPECT_EQ(dir.dir().read("game.log"), c.gameLog) << c.name;
        }
    }
}

TEST_F(LoggerTest, HeldLinesAreWrittenOnceTheyFillTheirRoom) {
    const std::string text(1000, 'h');
    testing::internal::CaptureStdout();
    int held = 0;
    while (!game.dir().exists("error.log")) {
        // Stops a loop that would not end if held lines were never written. A line takes at least
        // one byte, so the room must be full long before this many.
        ASSERT_LT(held, Logger::HELD_SIZE) << "held lines were never written";
        Logger::Instance()->LogHeld(LOG_ERROR, "%s", text.c_str());
        ++held;
    }
    testing::internal::GetCapturedStdout();
    // Written as soon as the echo of what was held reached the room, every line whole.
    EXPECT_EQ(held, (Logger::HELD_SIZE + 1007) / 1008);
    std::string expected;
    for (int i = 0; i < held; ++i)
        expected += text + "\r\n";
    // The line that filled the room is written along with those before it, so nothing is left
    // waiting.
    EXPECT_EQ(game.dir().read("error.log"), expected);
}

} // namespace
