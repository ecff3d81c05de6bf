#include "app/shell_helpers.h"
#include "app/startup_checks.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ScopedGameDir;

class StartupChecksTest : public ::testing::Test {
  protected:
    ScopedGameDir game;
    void Folders(const std::string& a, const std::string& b, const std::string& c) {
        game.dir().write("image/dovarada/items/dropitem/" + a, std::string(10, 'x'));
        game.dir().write("field/zorodive/" + b, std::string(10, 'x'));
        game.dir().write("effect/sky/skyrain/" + c, std::string(10, 'x'));
    }
    int Check(std::string* path = nullptr) {
        char buf[600];
        plat::ForgetPathCache(); // the files were written behind the layer's back
        int r = FindModelFileMismatch(buf, sizeof(buf));
        if (path) *path = buf;
        return r;
    }
};

TEST(ModelFileSizeTableTest, HasEveryRowOnceWithTheKnownSizes) {
    std::set<std::string> names;
    for (const ModelFileSizeRow& row : ModelFileSizeTable) {
        std::string lower(row.name);
        for (char& ch : lower)
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(names.insert(lower).second) << row.name;
    }
    EXPECT_EQ(names.size(), 370u);
    EXPECT_STREQ(ModelFileSizeTable[0].name, "rainfog01.smd");
    EXPECT_EQ(ModelFileSizeTable[0].size, 7598u);
    EXPECT_STREQ(ModelFileSizeTable[1].name, "village-2.smd");
    EXPECT_EQ(ModelFileSizeTable[1].size, 0u) << "the home town's stage is the game folder's own";
    EXPECT_EQ(ModelFileSizeTable[2].size, 3518u);
    EXPECT_STREQ(ModelFileSizeTable[369].name, "itWT308.smd");
}

TEST_F(StartupChecksTest, FoldersWithOnlyUnknownModelFilesPass) {
    Folders("drop.smd", "field.smd", "rain.smd");
    EXPECT_EQ(Check(), 1);
}

TEST_F(StartupChecksTest, AFolderWithoutModelFilesFails) {
    Folders("drop.smd", "field.smd", "rain.txt");
    std::string path;
    EXPECT_EQ(Check(&path), -1);
    EXPECT_EQ(path, "Effect/Sky/SkyRain/");
}

TEST_F(StartupChecksTest, AChangedModelFileIsNamedWithItsFolder) {
    Folders("drop.smd", "field.smd", "rain.smd");
    game.dir().write("field/zorodive/RAINFOG01.SMD", std::string(7597, 'x'));
    std::string path;
    EXPECT_EQ(Check(&path), 0);
    EXPECT_EQ(strcasecmp(path.c_str(), "Field/Zorodive/rainfog01.smd"), 0) << path;
}

TEST_F(StartupChecksTest, AModelFileOfTheListedSizePasses) {
    Folders("drop.smd", "field.smd", "rain.smd");
    game.dir().write("effect/sky/skyrain/rainfog01.smd", std::string(7598, 'x'));
    game.dir().write("image/dovarada/items/dropitem/itBI116.smd", std::string(3518, 'x'));
    EXPECT_EQ(Check(), 1);
}

// Every row whose size the table knows fails one byte short or long and passes at its size, in
// whichever checked folder it lies and whatever the case of its name.
TEST_F(StartupChecksTest, EachKnownSizeFailsOneByteOffAndPassesExactly) {
    Folders("drop.smd", "field.smd", "rain.smd");
    int known = 0;
    for (const ModelFileSizeRow& row : ModelFileSizeTable) {
        if (row.size == 0) continue;
        ++known;
        SCOPED_TRACE(row.name);
        std::string upper(row.name);
        for (char& ch : upper)
            ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        const std::string file = "image/dovarada/items/dropitem/" + upper;
        for (int delta : {-1, 1}) {
            game.dir().write(file, std::string(row.size + delta, 'x'));
            EXPECT_EQ(Check(), 0) << delta;
        }
        game.dir().write(file, std::string(row.size, 'x'));
        EXPECT_EQ(Check(), 1);
        ASSERT_EQ(std::remove(game.dir().file(file).c_str()), 0);
    }
    EXPECT_GT(known, 0);
    // The sizes of the shipped files that the table must know.
    const ModelFileSizeRow telling[] = {
        {"rainfog01.smd", 7598}, {"itBI116.smd", 3518}, {"itWS308.smd", 389023}};
    for (const ModelFileSizeRow& want : telling) {
        unsigned size = 0;
        for (const ModelFileSizeRow& row : ModelFileSizeTable)
            if (strcmp(row.name, want.name) == 0) size = row.size;
        EXPECT_EQ(size, want.size) << want.name;
    }
}

TEST_F(StartupChecksTest, TheHomeTownStageOfTheGameFolderPassesWhateverItsSize) {
    Folders("drop.smd", "field.smd", "rain.smd");
    game.dir().write("field/zorodive/village-2.smd", std::string(12345, 'x'));
    EXPECT_EQ(Check(), 1);
}

TEST_F(StartupChecksTest, SampleGameFolderPasses) {
    ASSERT_EQ(chdir(GAME_DATA_DIR), 0);
    plat::ForgetPathCache();
    int result = Check();
    ASSERT_EQ(chdir(game.dir().path().c_str()), 0);
    plat::ForgetPathCache();
    EXPECT_EQ(result, 1);
}

// The start goes on with twelve copies in all and ends with the thirteenth.
TEST(CopyCountTest, TheThirteenthCopyEnds) {
    struct Case {
        int copies;
        bool ends;
    } cases[] = {{0, false}, {1, false}, {12, false}, {13, true}, {14, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTooManyCopies(c.copies), c.ends) << c.copies;
}

TEST(ModelCheckTextTest, NamesTheFolderAndFileAfterALineFeed) {
    EXPECT_EQ(ModelCheckFailureText("Field/Zorodive/rainfog01.smd"),
              "CHECK RESULT: HACK RANGER FOUND! OR HACK CHANGE FILE SMD FROM CLIENT \n"
              " FILE NAME: Field/Zorodive/rainfog01.smd");
    // A name too long for the box is cut to its 1024 characters.
    const std::string cut =
        ModelCheckFailureText((std::string("Field/Zorodive/") + std::string(2000, 'a')).c_str());
    EXPECT_EQ(cut.size(), 1024u);
    EXPECT_EQ(cut.compare(0, 13, "CHECK RESULT:"), 0);
}

// A second copy of this executable (a forked child runs the same file) is counted while it runs
// and no more once it has ended. Other copies (the suite's shards run side by side) may start or
// end meanwhile: a try whose count before and after differ is made again.
TEST(CopyCountTest, CountsEachRunningCopyOfItsOwnExecutable) {
    int before = 0, withCopy = 0, after = -1;
    for (int attempt = 0; attempt < 20 && before != after; ++attempt) {
        before = CountRunningCopies();
        int hold[2];
        ASSERT_EQ(pipe(hold), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) { // waits until the test closes the pipe
            close(hold[1]);
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(hold[0]);
        withCopy = CountRunningCopies();
        close(hold[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        after = CountRunningCopies();
    }
    ASSERT_EQ(before, after) << "other copies kept starting and ending";
    EXPECT_GE(after, 1);
    EXPECT_EQ(withCopy, after + 1);
}

TEST(ShellHelpersTest, CharByteLengthLooksAtTheHighBitOfTheFirstByte) {
    struct Case {
        const char* text;
        int length;
    } cases[] = {
        {"\x80x", 2},            // 0x80 already counts as a lead byte
        {"\xFFx", 2},            // and so does every high byte
        {"\xC3\xA9", 2},         // e acute
        {"\xE1\xBA\xA3x", 3},    // a with its hook above, one character of three bytes
        {"\xF0\x9F\x98\x80", 4}, // four bytes
        {"\xE1\xBA", 2},         // cut short: never past the terminator
        {"\x80", 1},
        {"\x7F", 1},
        {"", 1}, // the terminator
        {"a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCharByteLength(c.text), c.length) << static_cast<int>(c.text[0]);
}

// The system here reports the NT family: its font key is made, the other family's is not.
TEST(ShellHelpersTest, CreatesTheFontKeyOfTheSystemsFamily) {
    testing_support::ScopedGameDir game;
    CreateFontsRegistryKey();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0,
                            KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST(ShellHelpersTest, MovesTheCameraAlongAHeading) {
    InitSinCosTables();
    testing_support::ScopedValue keep(CameraPos);
    struct Case {
        int x, z, distance, heading;
        int wantX, wantZ;
    } cases[] = {
        {2000, 1000, 100, 0, 2000, 1100},           // cos 65536: whole distance along z
        {2000, 1000, 100, 1024, 2099, 1000},        // sin 65535 falls just short of the distance
        {2000, 1000, 100, 2048, 2000, 900},         // cos -65535 takes just under the distance off
        {2000, 1000, 100, 4096 + 1024, 2099, 1000}, // the heading is masked
        {100000, 200000, 10, 0, 100000, 200010},    // far from the origin
    };
    for (const Case& c : cases) {
        CameraPos.x = c.x;
        CameraPos.z = c.z;
        CameraPos.y = 7;
        MoveCameraAlongHeading(c.distance, c.heading);
        EXPECT_EQ(CameraPos.x, c.wantX) << c.heading;
        EXPECT_EQ(CameraPos.z, c.wantZ) << c.heading;
        EXPECT_EQ(CameraPos.y, 7);
    }
}

} // namespace
