/*
 * Checks the small parsing and file-name helpers used around text models and their binary
 * counterparts. ReadToken and ReadQuotedText copy into an array and return the position where the
 * next read starts, so a line is taken apart by feeding that position back in. The name helpers
 * replace an extension or cut off the folder within fixed buffers. FindCurrentCacheFile combines
 * names with file times to decide whether a binary file may stand in for its source, and its
 * fixture gives files chosen ages and clears the path cache whenever the folder changes.
 */
#include "base/text_helpers.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads words until an empty one comes back, which is how ReadToken reports the end of the line.
// No size is passed, because the array type of the destination carries it.
std::vector<std::string> Tokens(const char* line) {
    std::vector<std::string> tokens;
    char word[64];
    const char* p = line;
    for (;;) {
        p = ReadToken(word, p);
        if (!word[0]) break;
        tokens.push_back(word);
    }
    return tokens;
}

TEST(ReadTokenTest, SkipsBlanksAndColonsAndStopsOnTheEndingCharacter) {
    const char* text = "  : word:rest";
    char word[64];
    const char* end = ReadToken(word, text);
    EXPECT_STREQ(word, "word");
    // Two blanks, a colon and another blank are skipped, and the word fills offsets 4 to 7. The
    // colon at 8 is left in place for the next call, which skips it as a leading character.
    EXPECT_EQ(end, text + 8);
    EXPECT_EQ(*end, ':');
    end = ReadToken(word, end);
    EXPECT_STREQ(word, "rest");
    EXPECT_EQ(*end, '\0');
}

TEST(ReadTokenTest, SplitsLinesIntoWords) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"*MESH_FACE    0:    A:    0 B:    1 C:    2\r\n",
         {"*MESH_FACE", "0", "A", "0", "B", "1", "C", "2"}},
        {"\t*SCENE_LASTFRAME\t100\n", {"*SCENE_LASTFRAME", "100"}},
        {"", {}},
        {"   \t::  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

TEST(ReadTokenTest, CutsAWordLongerThanTheDestinationAndSkipsItsRest) {
    char small[4];
    memset(small, 0, sizeof(small));
    const char* text = "abcdefg next";
    const char* end = ReadToken(small, text);
    EXPECT_STREQ(small, "abc");
    // The unread letters of the long word are skipped as well. If the position stayed behind the
    // three copied ones, the next call would return "def" as a word of its own.
    EXPECT_EQ(end, text + 7);
    ReadToken(small, end);
    EXPECT_STREQ(small, "nex");

    char* mutableLine = strdup("one two");
    char word[8];
    // Given a writable line, the function returns a writable pointer into that line, so the caller
    // still owns the memory and frees it through the original pointer.
    char* rest = ReadToken(word, mutableLine);
    EXPECT_STREQ(word, "one");
    EXPECT_EQ(rest, mutableLine + 3);
    free(mutableLine);
}

TEST(ReadQuotedTextTest, CopiesBetweenQuotesOrToTheLineEnd) {
    // The position returned is one behind the closing quote, or one behind the \r or \n that ended
    // an open text. At the end of the string it stays on the terminator: the fourth line has 19
    // characters and gives 19. A line without a quote gives an empty text and is used up.
    struct Case {
        const char* line;
        const char* text;
        size_t advance; // from the start of the line to the returned position
    } cases[] = {
        {"*BITMAP \"maps\\wall.bmp\" x", "maps\\wall.bmp", 23},
        {"*BITMAP \"open ended\n", "open ended", 20},
        {"*BITMAP \"open ended\r\n", "open ended", 20},
        {"*BITMAP \"to the end", "to the end", 19},
        {"no quote here", "", 13},
        {"\"\"", "", 2},
    };
    for (const Case& c : cases) {
        char text[64];
        const char* end = ReadQuotedText(text, c.line);
        EXPECT_STREQ(text, c.text) << c.line;
        EXPECT_EQ(static_cast<size_t>(end - c.line), c.advance) << c.line;
    }
    char small[5];
    const char* line = "\"abcdefgh\" next";
    const char* end = ReadQuotedText(small, line);
    EXPECT_STREQ(small, "abcd");
    // The destination holds only four letters, but the reading still goes on to the closing quote
    // at offset 9.
    EXPECT_EQ(end, line + 10);
}

TEST(FileNameHelpersTest, ReplacesTheExtensionAfterTheLastDot) {
    const std::string longName = std::string(70, 'n') + ".ase";
    // The result holds at most 63 characters. With 61 letters, the dot and one letter of the new
    // extension just fit; with 70 letters no part of an extension is left.
    struct Case {
        std::string name;
        const char* extension;
        std::string result;
    } cases[] = {
        {"field\\stage.ase", "smd", "field\\stage.smd"},
        {"model.", "smd", "model.smd"},
        {"model", "smd", "model.smd"},
        {"dir.v2\\model", "smd", "dir.smd"}, // the dot of a folder is the one replaced
        {longName, "smd", std::string(63, 'n')},
        {std::string(61, 'n') + ".a", "smd", std::string(61, 'n') + ".s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ReplaceFileExt(c.name.c_str(), c.extension)), c.result) << c.name;
}

TEST(FileNameHelpersTest, TakesTheDirectoryUpToTheLastBackslash) {
    struct Case {
        // The folder keeps its closing backslash, so a file name can be appended directly. A name
        // without a folder gives an empty text.
        std::string name;
        std::string directory;
    } cases[] = {
        {"field\\forest\\stage.ase", "field\\forest\\"},
        {"stage.ase", ""},
        {"field\\", "field\\"},
        {std::string(100, 'd') + "\\" + std::string(100, 'f'), std::string(100, 'd') + "\\"},
        {std::string(200, 'd') + "\\x", ""}, // the backslash lies beyond what the buffer holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(GetFileDirectory(c.name.c_str())), c.directory);
        // The result is the shared AseTextureDir buffer itself, so the next call overwrites it and
        // a caller who needs the folder longer must copy it.
        EXPECT_EQ(GetFileDirectory(c.name.c_str()), AseTextureDir);
    }
}

// Gives each test its own game folder and an empty path cache, and clears the cache again
// afterwards so that the next test does not get answers about a folder that is gone.
class FindCurrentCacheFileTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::ForgetPathCache(); }
    void TearDown() override { plat::ForgetPathCache(); }
    // Sets the file's time back by the given number of seconds, so which file is newer does not
    // depend on how fast the test runs. The cache is cleared after the write because an earlier
    // lookup may have found the file missing or in an older state.
    void Write(const std::string& name, const std::string& bytes, int ageSeconds) {
        game.dir().write(name, bytes);
        auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds);
        std::filesystem::last_write_time(game.dir().file(name), when);
        plat::ForgetPathCache();
    }
    testing_support::ScopedGameDir game;
};

TEST_F(FindCurrentCacheFileTest, UsesTheBinaryFileOnlyWhenItIsNotOlderThanItsSource) {
    uint32_t size = 0;
    EXPECT_EQ(FindCurrentCacheFile("model.ase", "smd", &size), nullptr); // nothing there

    Write("model.smd", "12345", 100);
    // A binary file without a source counts as current, so a game folder that holds only binary
    // files works.
    const char* found = FindCurrentCacheFile("model.ase", "smd", &size); // source missing
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "model.smd");
    EXPECT_EQ(size, 5u);

    Write("model.ase", "text", 50); // newer than the binary file
    // The source is 50 seconds old and the binary file 100, so the binary file was built from an
    // earlier source. The size pointer may be null.
    EXPECT_EQ(FindCurrentCacheFile("model.ase", "smd", nullptr), nullptr);

    Write("model.smd", "1234567", 10); // rebuilt
    size = 0;
    EXPECT_STREQ(FindCurrentCacheFile("model.ase", "smd", &size), "model.smd");
    EXPECT_EQ(size, 7u);

    Write("model.smd", "1234567", 50); // the same time counts as fresh
    EXPECT_STREQ(FindCurrentCacheFile("model.ase", "smd", nullptr), "model.smd");
}

TEST_F(FindCurrentCacheFileTest, WithoutAnExtensionTestsTheSourceItself) {
    const char* source = "Field\\Stage.SMD";
    EXPECT_EQ(FindCurrentCacheFile(source, nullptr, nullptr), nullptr);
    Write("field/stage.smd", "abc", 0);
    uint32_t size = 0;
    // With no extension there is nothing to build or compare, and the caller's own pointer comes
    // back, not a copy. The name matches the file despite its capitals and backslash.
    EXPECT_EQ(FindCurrentCacheFile(source, nullptr, &size), source);
    EXPECT_EQ(size, 3u);
}

TEST_F(FindCurrentCacheFileTest, RefusesANameThatWouldBeCutToAnotherFile) {
    // With the new extension the name has 65 characters, and its first 63 end in ".s". A file of
    // exactly that name exists here, so the check fails if the cut name is looked up.
    std::string source = std::string(61, 'n') + ".ase";
    Write(std::string(61, 'n') + ".s", "x", 0); // what the name cut to 63 characters would be
    EXPECT_EQ(FindCurrentCacheFile(source.c_str(), "smd", nullptr), nullptr);
}

} // namespace
