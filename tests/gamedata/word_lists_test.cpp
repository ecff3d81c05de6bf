/*
 * Checks how word lists are loaded, searched and used to censor text, either with replacements or
 * with stars, together with the field and delimiter helpers. A list is kept as text with one entry
 * per line: the first tab-separated field is the word and the second its replacement. Most tests
 * write a small file, load it into list 0 and then run the search or a censor function on it. The
 * lists are global, so the fixture empties them before each test.
 */
#include "gamedata/word_lists.h"

#include "support/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using testing_support::TempDir;

namespace {

class WordListsTest : public testing::Test {
  protected:
    void SetUp() override {
        // A zero first byte is enough to empty the text, which ends at its terminator. refused
        // must be reset because a refused list loads nothing, and checksum because the scrambled
        // loader adds to the old sum.
        for (WordList& list : WordLists) {
            list.text[0] = 0;
            list.refused = 0;
            list.checksum = 0;
        }
    }

    // Writes a list file and loads it plainly into the first list.
    void LoadFirst(const std::string& content) {
        dir.write("words.txt", content);
        // The loader reports on stderr; capturing it keeps that report out of the test output.
        testing::internal::CaptureStderr();
        LoadWordList(0, dir.file("words.txt").c_str());
        testing::internal::GetCapturedStderr();
    }

    // Runs CensorText on a copy of text with a buffer of `limit` bytes.
    std::string Censor(const std::string& text, int limit = 256) {
        std::string buffer = text;
        // Censoring can lengthen the text, as when "loop" becomes "loopy", so the buffer gets room
        // for the limit or the text, whichever is longer, plus the terminator.
        buffer.resize(std::max<size_t>(text.size(), (size_t)limit) + 1, '\0');
        char* result = CensorText(buffer.data(), limit);
        EXPECT_EQ(result, buffer.data());
        // Going through c_str ends the result at its terminator; returning buffer itself would
        // bring the zero padding along and break the comparisons.
        return buffer.c_str();
    }

    std::string Stars(const std::string& text, int limit = 256) {
        std::string buffer = text;
        buffer.resize(std::max<size_t>(text.size(), (size_t)limit) + 1, '\0');
        EXPECT_EQ(CensorTextStars(buffer.data(), limit), buffer.data());
        return buffer.c_str();
    }

    TempDir dir;
};

} // namespace

TEST_F(WordListsTest, LoadsNonEmptyLinesAndReportsTheirBytes) {
    dir.write("list.txt", "apple\tpear\n\nplum\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadWordList(0, dir.file("list.txt").c_str()), 0);
    std::string log = testing::internal::GetCapturedStderr();
    // The empty line is neither stored nor counted: 11 bytes for the first line and 5 for the last
    // make the 16 in the report.
    EXPECT_STREQ(WordLists[0].text, "apple\tpear\nplum\n");
    EXPECT_NE(log.find("* parsing [" + dir.file("list.txt") + "]. 16 bytes read\n"), std::string::npos)
        << log;
}

TEST_F(WordListsTest, ReloadingReplacesTheListWhileTheScrambledChecksumGrows) {
    dir.write("one.txt", "ab\n");
    dir.write("two.txt", "c\n");
    testing::internal::CaptureStderr();
    int first = LoadWordListScrambled(1, dir.file("one.txt").c_str());
    int second = LoadWordListScrambled(1, dir.file("one.txt").c_str());
    LoadWordList(1, dir.file("two.txt").c_str());
    testing::internal::GetCapturedStderr();
    // 97 + 98 + 10 = 205, line end included. The second load adds the same again, giving 410, and
    // the plain load after it replaces the text without touching the sum.
    EXPECT_EQ(first, 'a' + 'b' + '\n');
    EXPECT_EQ(second, 2 * first);
    EXPECT_EQ(GetWordListChecksum(1), second);
    EXPECT_STREQ(WordLists[1].text, "c\n");
    EXPECT_EQ(GetWordListChecksum(0), 0);
}

TEST_F(WordListsTest, ScrambledLoaderStoresMaskedBytesAndSumsThemSigned) {
    dir.write("list.txt", "\xE2\x82\xAC\n");
    testing::internal::CaptureStderr();
    int checksum = LoadWordListScrambled(0, dir.file("list.txt").c_str());
    testing::internal::GetCapturedStderr();
    // As signed bytes this is -30 - 126 - 84 + 10 = -230; summing them unsigned would give 538.
    EXPECT_EQ(checksum, (int8_t)0xE2 + (int8_t)0x82 + (int8_t)0xAC + '\n');
    EXPECT_NE(WordLists[0].text[0], '\xE2');
    // Two bytes masked with the same value have the same XOR as the originals, so the mask itself
    // need not be known here.
    EXPECT_EQ(WordLists[0].text[0] ^ WordLists[0].text[1], '\xE2' ^ '\x82');
}

TEST_F(WordListsTest, RefusesMissingFilesRefusedListsAndUnknownLists) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadWordList(0, dir.file("none.txt").c_str()), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("! can't open ["), std::string::npos);

    dir.write("list.txt", "word\n");
    WordLists[0].refused = 1;
    WordLists[0].checksum = 77;
    // A refused list gives 0 and not its stored sum of 77, and neither the sum nor the text
    // changes.
    EXPECT_EQ(LoadWordListScrambled(0, dir.file("list.txt").c_str()), 0);
    EXPECT_EQ(WordLists[0].checksum, 77);
    EXPECT_EQ(WordLists[0].text[0], 0);
    EXPECT_EQ(LoadWordList(2, dir.file("list.txt").c_str()), 0);
    EXPECT_EQ(LoadWordList(-1, dir.file("list.txt").c_str()), 0);
    EXPECT_EQ(ContainsListedWord(5, "word"), 0);
}

TEST_F(WordListsTest, StopsLoadingAtAFullBuffer) {
    std::string line(99, 'x');
    line += '\n';
    std::string content;
    for (int i = 0; i < 400; i++)
        content += line; // 40000 bytes
    dir.write("big.txt", content);
    testing::internal::CaptureStderr();
    LoadWordList(0, dir.file("big.txt").c_str());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("is too long, pass."), std::string::npos);
    size_t stored = strlen(WordLists[0].text);
    EXPECT_LT(stored, (size_t)WORD_LIST_SIZE);
    // Lines are 100 bytes long, so a remainder would mean that the last one was cut instead of
    // left out.
    EXPECT_EQ(stored % 100, 0u); // whole pieces only
    EXPECT_EQ(WordLists[0].text[WORD_LIST_SIZE - 1], 0);
}

TEST_F(WordListsTest, FindsListedWordsAtCharacterStarts) {
    // "가" is EA B0 80 in UTF-8; "\xB0\x80" starts inside it.
    LoadFirst("bad\n\xB0\x80\nz\n");
    // The second list entry consists of the last two bytes of "가". A search moving byte by byte
    // would find it in the third case; one moving by whole characters does not.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"this is bad", 1},
        {"\xEA\xB0\x80"
         "bad",
         1},
        {"\xEA\xB0\x80", 0},
        {"good", 0},
        {"ba", 0},
        {"quiz", 1}, // a one-byte word at the very end of the text
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsListedWord(0, c.text), c.expected) << c.text;
    EXPECT_EQ(ContainsListedWord(0, nullptr), 0);
    EXPECT_EQ(ContainsListedWord(1, "bad"), 0);
}

TEST_F(WordListsTest, LinesWithoutAWordMatchNothing) {
    // The first line has no field at all. Taken as an empty word, it would match any text.
    LoadFirst("\t\n\tonly\n");
    // "\tonly" has "only" as its first field once the leading tab is skipped.
    EXPECT_EQ(ContainsListedWord(0, "nothing here"), 0);
    EXPECT_EQ(ContainsListedWord(0, "only"), 1);
    // The blank is still there, which shows that nothing matched, since a censored text loses its
    // blanks.
    EXPECT_EQ(Censor("a b"), "a b");
}

TEST_F(WordListsTest, CensorsWithReplacements) {
    LoadFirst("darn\theck\nrude\t\tnice\textra\nloop\tloopy\nlong\t0123456789\n");
    // A replacement is used only if the whole text without blanks still fits the limit. "so long
    // now" would become 2 + 10 + 3 = 15 bytes, over 14, so the word is deleted instead. In the
    // last case deleting "darn" leaves "abcdefg", which is still over 4 and is cut.
    struct Case {
        const char* text;
        int limit;
        const char* expected;
    } cases[] = {
        {"all fine here", 256, "all fine here"}, // untouched, blanks kept
        {"oh darn it", 256, "ohheckit"},         // a censored text loses its blanks
        {"darn darn", 256, "heckheck"},
        {"be rude", 256, "benice"},      // empty fields between tabs are skipped
        {"loop", 256, "loopy"},          // a replacement holding the word ends
        {"so long", 12, "so0123456789"}, // 12 bytes: not longer than the limit
        {"so long", 11, "so"},           // longer: the word is deleted
        {"so long now", 14, "sonow"},    // would not fit: the word is deleted
        {"oh darn it", 0, "oh darn it"}, // limits out of range leave the text
        {"oh darn it", WORD_LIST_MAX_LIMIT + 1, "oh darn it"},
        {"oh darn it", 5, "ohit"},
        {"darn a b c d e f g", 4, "abcd"}, // cut at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.limit);
        EXPECT_EQ(Censor(c.text, c.limit), c.expected);
    }
}

TEST_F(WordListsTest, RefusesTheTextWhenAWordHasNoReplacement) {
    LoadFirst("mild\tsoft\nbanned\n");
    char refused[64] = "mild and banned words";
    EXPECT_EQ(CensorText(refused, sizeof refused), nullptr);
    // "mild" comes first and has a replacement, yet it is unchanged: a refusal leaves the caller's
    // text as it was.
    EXPECT_STREQ(refused, "mild and banned words");
    EXPECT_EQ(Censor("just mild"), "justsoft");
}

TEST_F(WordListsTest, CensorsWithStarsOnePerCharacter) {
    LoadFirst("bad\n\xEA\xB0\x80\xEA\xB0\x81\n");
    // Unlike CensorText, this keeps the blanks. The second list word is two characters in six
    // bytes and becomes two stars, and a limit of 5 cuts the seven-byte result.
    EXPECT_EQ(Stars("a bad day"), "a *** day");
    EXPECT_EQ(Stars("x\xEA\xB0\x80\xEA\xB0\x81y"), "x**y");
    EXPECT_EQ(Stars("bad bad", 5), "*** *");
    EXPECT_EQ(Stars("nothing"), "nothing");
}

TEST_F(WordListsTest, CensoringNeverCutsACharacter) {
    LoadFirst("x\ty\n");
    // "abx가" is too long for "x" -> "y", and "가" (3 bytes) does not fit after "ab" in 4 bytes.
    EXPECT_EQ(Censor("ab x \xEA\xB0\x80", 4), "ab");
    // With "y" the text would be 2 + 1 + 3 = 6 bytes, so "x" is deleted here too; the 5 bytes left
    // fit exactly.
    EXPECT_EQ(Censor("ab x \xEA\xB0\x80", 5), "ab\xEA\xB0\x80");
}

TEST_F(WordListsTest, RemovesOneByteDelimitersAndKeepsMultiByteCharacters) {
    char out[64];
    RemoveDelimiters(" a b\xEA\xB0\x80 c ", out, " ");
    EXPECT_STREQ(out, "ab\xEA\xB0\x80"
                      "c");
    // Delimiter bytes that are part of a multi-byte character are kept.
    RemoveDelimiters("\xEA\xB0\x80", out, "\xB0");
    EXPECT_STREQ(out, "\xEA\xB0\x80");
    // The last argument is a set of single bytes, not a sequence to look for.
    RemoveDelimiters("a,b;c", out, ",;");
    EXPECT_STREQ(out, "abc");
}

TEST_F(WordListsTest, ReadsFieldsIntoBoundedOutput) {
    char out[8];
    const char* line = "\t\tword\treplacement\tmore\nnext";
    // Delimiters before a field are skipped, and the returned position rests on the one after it,
    // so the result can be passed straight to the next call.
    const char* next = ReadField(line, '\t', out, sizeof(out));
    EXPECT_STREQ(out, "word");
    EXPECT_EQ(*next, '\t');
    next = ReadField(next, '\t', out, sizeof(out));
    EXPECT_STREQ(out, "replace"); // cut to the output, the position still at the field's end
    EXPECT_EQ(*next, '\t');
    next = ReadField(next, '\t', out, sizeof(out));
    EXPECT_STREQ(out, "more");
    // A line end also ends the field and is not passed over, so "next" is not read as part of this
    // line.
    EXPECT_EQ(*next, '\n');
    // Three characters of 3 bytes need 9, but only 7 fit beside the terminator. Two whole
    // characters are kept, and the position still moves to the end of the input.
    next = ReadField("\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80", '\t', out, sizeof(out));
    EXPECT_STREQ(out, "\xEA\xB0\x80\xEA\xB0\x80");
    EXPECT_EQ(*next, 0);
}
