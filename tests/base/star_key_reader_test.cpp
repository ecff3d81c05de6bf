/*
 * Checks the star-key reader on two levels: free functions that cut tokens, quoted values and
 * numbers out of one line, and StarFileReader, which steps through a file and moves on into files
 * it links to. Each token call returns the position where it stopped, and the next call starts
 * there, so the tests check the stopping points as well as the copied text. ReadKeys drives the
 * reader in a loop for the link tests and records each key and link in the order met. The file
 * tests write their input into a temporary game folder before calling Open.
 */
#include "base/star_key_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

TEST(StarKeyReaderTest, TokensEndAtBlanksAndLineEnds) {
    char token[STAR_LINE_SIZE];
    const char* line = " \t*KEY  value\tnext\r\n";
    const char* p = ReadStarToken(token, line);
    EXPECT_STREQ(token, "*KEY");
    p = ReadStarToken(token, p);
    EXPECT_STREQ(token, "value");
    p = ReadStarToken(token, p);
    EXPECT_STREQ(token, "next");
    // The position rests on the line end and not behind it. A further call therefore gives an
    // empty token and the same position, which lets a caller loop until the token is empty.
    EXPECT_EQ(*p, '\r');
    const char* again = ReadStarToken(token, p);
    EXPECT_STREQ(token, "");
    EXPECT_EQ(again, p);
}

TEST(StarKeyReaderTest, QuotedValuesKeepBlanks) {
    char v[STAR_LINE_SIZE];
    const char* p = ReadStarValue(v, " \"Old Tree\" Sapling\r\n", true);
    EXPECT_STREQ(v, "Old Tree");
    p = ReadStarValue(v, p, true);
    EXPECT_STREQ(v, "Sapling");

    // Without quotes allowed the quote is part of the token.
    ReadStarValue(v, " \"Old Tree\"", false);
    EXPECT_STREQ(v, "\"Old");

    // A missing closing quote takes the rest of the line and nothing follows.
    p = ReadStarValue(v, " \"Lone Wolf more\r\n", true);
    EXPECT_STREQ(v, "Lone Wolf more");
    ReadStarValue(v, p, true);
    EXPECT_STREQ(v, "");
}

TEST(StarKeyReaderTest, NumbersAndTextCopies) {
    EXPECT_EQ(StarToInt(""), 0);
    EXPECT_EQ(StarToInt("abc"), 0);
    EXPECT_EQ(StarToInt("-42"), -42);
    // Eleven digits do not fit an int; the result is held at INT_MAX and does not wrap.
    EXPECT_EQ(StarToInt("99999999999"), INT_MAX);
    EXPECT_DOUBLE_EQ(StarToFloat("10.5"), 10.5);
    // 10.5 * 256 is 2688. A fraction is cut toward zero, so -1.99 gives -1 where rounding down
    // would give -2. Results outside int are held at its ends and NaN becomes 0, because a plain
    // cast of such values is undefined in C++.
    EXPECT_EQ(StarToFixed(10.5, 256.0), 2688);
    EXPECT_EQ(StarToFixed(-1.99, 1.0), -1);
    EXPECT_EQ(StarToFixed(1e300, 256.0), INT_MAX);
    EXPECT_EQ(StarToFixed(StarToFloat("-inf"), 256.0), INT_MIN);
    EXPECT_EQ(StarToFixed(StarToFloat("nan"), 256.0), 0);

    char field[8];
    // Eight bytes hold seven characters and the terminator.
    StarCopyText(field, sizeof(field), "abcdefghij");
    EXPECT_STREQ(field, "abcdefg");
    // "ab" then a three-byte sequence that would be split at byte 7: it is dropped whole.
    StarCopyText(field, sizeof(field), "abcde\xEB\xAA\xA8");
    EXPECT_STREQ(field, "abcde");
}

TEST(StarKeyReaderTest, DelayMaskIsHeldToTheWord) {
    struct Case {
        // In the middle range n gives n low bits: 3 gives 7 and 7 gives 127. Zero and negative
        // counts give 1, and from 31 on the result stays at the top bit alone, since a shift by 32
        // or more is undefined for a 32-bit int.
        int n, mask;
    } cases[] = {{7, 127},      {0, 1},        {3, 7},          {30, (1 << 30) - 1},
                 {31, INT_MIN}, {32, INT_MIN}, {1000, INT_MIN}, {-4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StarDelayMask(c.n), c.mask) << c.n;
}

std::vector<std::string> ReadKeys(StarFileReader& in) {
    std::vector<std::string> keys;
    while (in.NextLine()) {
        if (std::string(in.key) == "*LINK") {
            char name[STAR_LINE_SIZE];
            ReadStarValue(name, in.pos, true);
            // The link is recorded before it is followed, so a refused or missing target still
            // shows as the last entry.
            keys.push_back(std::string("->") + name);
            if (!in.Link(name)) break;
            continue;
        }
        // A line without a key is read but not listed.
        if (in.key[0]) keys.push_back(in.key);
    }
    return keys;
}

TEST(StarKeyReaderTest, LinkLinesContinueInTheFirstFilesFolder) {
    ScopedGameDir game;
    game.dir().write("defs/first.txt", "*A 1\r\n*LINK \"second.txt\"\r\n*NOT_READ\r\n");
    game.dir().write("defs/second.txt", "*B 2\r\n*C 3\r\n");
    StarFileReader in;
    // The name is opened with a backslash and other capitals than on disk. The link names only
    // "second.txt", which is found because it is looked up in defs, the folder of the first file.
    ASSERT_EQ(in.Open("Defs\\First.txt"), 1);
    EXPECT_EQ(ReadKeys(in), (std::vector<std::string>{"*A", "->second.txt", "*B", "*C"}));
}

TEST(StarKeyReaderTest, RefusesALinkLoopBetweenTwoFiles) {
    ScopedGameDir game;
    game.dir().write("a.txt", "*A\r\n*LINK b.txt\r\n");
    // The link back differs from the opened name in capitals only. A comparison by exact spelling
    // would miss the loop and list "*A" a second time.
    game.dir().write("b.txt", "*B\r\n*LINK A.TXT\r\n");
    StarFileReader in;
    ASSERT_EQ(in.Open("a.txt"), 1);
    EXPECT_EQ(ReadKeys(in), (std::vector<std::string>{"*A", "->b.txt", "*B", "->A.TXT"}));
    EXPECT_EQ(in.NextLine(), nullptr);
}

// A long chain of different files is no loop: it is followed to its end (the missing 41st file).
TEST(StarKeyReaderTest, FollowsALongChainOfLinksToItsEnd) {
    ScopedGameDir game;
    // Files f0 to f39 give one key and one link each, so 40 * 2 = 80 entries.
    for (int i = 0; i < 40; ++i)
        game.dir().write("f" + std::to_string(i) + ".txt",
                         "*F" + std::to_string(i) + "\r\n*LINK f" + std::to_string(i + 1) + ".txt\r\n");
    StarFileReader in;
    ASSERT_EQ(in.Open("f0.txt"), 1);
    const std::vector<std::string> keys = ReadKeys(in);
    ASSERT_EQ((int)keys.size(), 80);
    EXPECT_EQ(keys[78], "*F39");
    EXPECT_EQ(keys[79], "->f40.txt");
}

TEST(StarKeyReaderTest, RefusesAFileThatLinksToItself) {
    ScopedGameDir game;
    game.dir().write("self.txt", "*A\r\n*LINK self.txt\r\n*NOT_READ\r\n");
    StarFileReader in;
    ASSERT_EQ(in.Open("self.txt"), 1);
    EXPECT_EQ(ReadKeys(in), (std::vector<std::string>{"*A", "->self.txt"}));
}

TEST(StarKeyReaderTest, LinkToAMissingFileEndsTheReading) {
    ScopedGameDir game;
    game.dir().write("a.txt", "*A\r\n*LINK gone.txt\r\n*NOT_READ\r\n");
    StarFileReader in;
    ASSERT_EQ(in.Open("a.txt"), 1);
    EXPECT_EQ(ReadKeys(in), (std::vector<std::string>{"*A", "->gone.txt"}));
}

TEST(StarKeyReaderTest, LongLinesComeInPieces) {
    ScopedGameDir game;
    game.dir().write("long.txt", "*K " + std::string(300, 'x') + "\n*NEXT\n");
    // The first piece holds "*K " and 251 of the 300 x's, 254 characters together. The other 49
    // come as a line of their own, whose first token is then taken for a key.
    StarFileReader in(254);
    ASSERT_EQ(in.Open("long.txt"), 1);
    ASSERT_NE(in.NextLine(), nullptr);
    EXPECT_EQ(std::string(in.line).size(), 254u);
    ASSERT_NE(in.NextLine(), nullptr); // the rest of the long line
    EXPECT_EQ(in.key[0], 'x');
    ASSERT_NE(in.NextLine(), nullptr);
    EXPECT_STREQ(in.key, "*NEXT");
    EXPECT_EQ(in.NextLine(), nullptr);
}

} // namespace
