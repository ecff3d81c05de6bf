// The clan windows' small text helpers: the note cut on a character's end, the web service's
// key-and-value replies read into bounded fields, the banish list split and the line files.
#include "clan/clan_text_helpers.h"

#include "support/clan_module_guard.h"
#include "support/temp_dir.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The limit is in bytes, but a cut may fall only between UTF-8 characters, so up to two bytes less
// than 79 are kept when a longer character crosses the limit.
TEST(ClanTextHelpersTest, ANoteIsCutToAtMost79BytesOnACharacter) {
    struct Case {
        const char* what;
        std::string note;
        size_t kept;
    };
    const std::string vietnamese = "Bang h\xE1\xBB\x99i c\xE1\xBB\xA7"
                                   "a ch\xC3\xBAng t\xC3\xB4i "; // 29 bytes
    // Three copies of the 29-byte text make 87 bytes, and byte 79 is the second byte of a two-byte
    // letter, so all 79 stay. One byte in front moves that letter's first byte to place 79 and
    // leaves 78. Seven in front put a three-byte letter on bytes 78 to 80 and leave 77.
    const Case cases[] = {
        {"79 bytes stay", std::string(79, 'a'), 79},
        {"80 single bytes", std::string(80, 'a'), 79},
        {"a two-byte character at the 79th byte", std::string(78, 'a') + "\xC3\xA9" + "bb", 78},
        {"a two-byte character ending at the 79th byte", std::string(77, 'a') + "\xC3\xA9" + "bb", 79},
        {"a three-byte character across the limit", std::string(77, 'a') + "\xE1\xBB\x99" + "b", 77},
        {"Vietnamese text", vietnamese + vietnamese + vietnamese, 79},
        {"Vietnamese text, a two-byte letter at the 79th byte", "x" + vietnamese + vietnamese + vietnamese,
         78},
        {"Vietnamese text, a three-byte letter from the 78th byte",
         std::string(7, 'x') + vietnamese + vietnamese + vietnamese, 77},
    };
    for (const Case& c : cases) {
        // The buffer is larger than the longest note here, 94 bytes, and starts zeroed, so the
        // copied bytes are followed by a terminator.
        char text[128] = {};
        std::memcpy(text, c.note.data(), c.note.size());
        CutClanNote(text);
        const size_t length = std::strlen(text);
        EXPECT_EQ(length, c.kept) << c.what;
        EXPECT_LE(length, 79u) << c.what;
        // Never a character split: the kept text is a prefix that ends where a character ends.
        EXPECT_EQ(std::string(text), c.note.substr(0, length)) << c.what;
        // Looks at the first byte that was dropped. UTF-8 continuation bytes have 10 as their top
        // bits; finding one here would mean the cut went through a character. For the 79-byte note
        // this reads the string's own terminator, which passes.
        EXPECT_NE(static_cast<unsigned char>(c.note[length]) & 0xC0, 0x80u) << c.what;
    }
}

// The result is -1 when the key is absent, 0 when its line ends before a word and 1 when a word
// was read. The destination changes only on 1. The end of the reply is not treated like the end of
// a line: it gives 1 and an empty word, so 1 does not promise any text.
TEST(ClanTextHelpersTest, ReplyValuesAreWordsOnTheKeysLine) {
    struct Case {
        const char* what;
        const char* key;
        const char* reply;
        int result;
        const char* value; // dest afterwards
    };
    const Case cases[] = {
        {"absent", "CMCnt=", "Code=1\r\nCName=Harbor\r\n", -1, "old"},
        {"a word after a space", "CMCnt=", "Code=1\r\nCMCnt= 12\r\n", 1, "12"},
        {"the line ends at once", "CMCnt=", "CMCnt=\r\nCName=Harbor\r\n", 0, "old"},
        {"only spaces before the line end", "CMCnt=", "CMCnt=   \nX", 0, "old"},
        {"the reply ends: an empty word", "CMCnt=", "CMCnt=", 1, ""},
        {"the reply ends after spaces", "CName=", "Code=1\r\nCName=  ", 1, ""},
        {"a word up to white space", "CName=", "CName=Harbor Watch\r\n", 1, "Harbor"},
        {"the first occurrence", "CMCnt=", "CMCnt=3\r\nCMCnt=4\r\n", 1, "3"},
    };
    for (const Case& c : cases) {
        // Set anew for each row, so "old" afterwards means that nothing was written.
        char dest[16] = "old";
        EXPECT_EQ(ReadClanReplyValue(c.key, c.reply, dest), c.result) << c.what;
        EXPECT_STREQ(dest, c.value) << c.what;
    }
}

TEST(ClanTextHelpersTest, AValueIsCutToTheDestinationsCapacity) {
    char dest[8];
    // The fill makes a write past the stated capacity visible. A capacity of 5 leaves room for
    // four characters and the terminator, so index 5 must still hold 'Z'.
    std::memset(dest, 'Z', sizeof dest);
    EXPECT_EQ(ReadClanReplyValue("CIMG=", "CIMG=1024000777\r\n", dest, 5), 1);
    EXPECT_STREQ(dest, "1024");
    EXPECT_EQ(dest[5], 'Z') << "nothing past the capacity";
    char small[4];
    // No capacity is passed: it is taken from the array, here 4. Three bytes fit beside the
    // terminator, but the second two-byte character would need a fourth, so only the first is
    // kept.
    EXPECT_EQ(ReadClanReplyValue("CName=", "CName=\xC3\xA9\xC3\xA9\r\n", small), 1);
    EXPECT_STREQ(small, "\xC3\xA9") << "cut on a character";
}

// Unlike ReadClanReplyValue, this reader keeps spaces, which a note needs. It shares the other's
// rules that a value is cut to the array, here 15 bytes and the terminator, and that a missing key
// gives -1 and leaves the destination alone.
TEST(ClanTextHelpersTest, AReplyLineRunsToTheCarriageReturn) {
    char note[16] = "old";
    EXPECT_EQ(ReadClanReplyLine("CNote=", "CNote=We keep  lights\r\nCName=X", note), 1);
    EXPECT_STREQ(note, "We keep  lights") << "spaces kept";
    const std::string longNote = "CNote=" + std::string(40, 'a') + "\r\n";
    EXPECT_EQ(ReadClanReplyLine("CNote=", longNote.c_str(), note), 1);
    EXPECT_EQ(std::string(note), std::string(sizeof note - 1, 'a'));
    std::strcpy(note, "old");
    EXPECT_EQ(ReadClanReplyLine("CNote=", "CName=Harbor\r\n", note), -1);
    EXPECT_STREQ(note, "old");
}

class ClanWebParamsTest : public ::testing::Test {
  protected:
    testing_support::ClanModuleGuard clan_;
};

// The first value starts after the first '=', and later ones are found by position. In the
// two-digit row the eight characters skipped are "&clwon11", so the '=' stays in front of "Maren".
// A list that breaks off inside a key still counts that pair, with an empty name, while text
// without any '=' gives 0.
TEST_F(ClanWebParamsTest, TheBanishListGivesAtMostFiveNamesEachCutToItsField) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        const char* names[CLAN_WEB_PARAM_COUNT];
    };
    const std::string longName(80, 'n');
    // One byte of each field is kept for the terminator.
    const std::string cut(CLAN_WEB_PARAM_SIZE - 1, 'n');
    const Case cases[] = {
        {"three", "clwon1=Corvin&clwon2=Maren&clwon3=Tavish", 3, {"Corvin", "Maren", "Tavish", "", ""}},
        {"one", "clwon1=Corvin", 1, {"Corvin", "", "", "", ""}},
        {"a value holding =", "clwon1=a=b&clwon2=c", 2, {"a=b", "c", "", "", ""}},
        // Every pair after the first is taken to begin with 8 characters, whatever its key.
        {"two-digit keys", "clwon10=Corvin&clwon11=Maren", 2, {"Corvin", "=Maren", "", "", ""}},
        {"six names", "clwon1=a&clwon2=b&clwon3=c&clwon4=d&clwon5=e&clwon6=f", 5, {"a", "b", "c", "d", "e"}},
        {"a long name", "clwon1=" + longName + "&clwon2=Maren", 2, {cut.c_str(), "Maren", "", "", ""}},
        {"ends inside a key", "clwon1=Corvin&clw", 2, {"Corvin", "", "", "", ""}},
        {"no =", "Corvin", 0, {"", "", "", "", ""}},
        {"empty", "", 0, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // The last entry gets an old value each round, so the rows with fewer than five names pass
        // only if unused entries are emptied.
        std::strcpy(ClanWebParams[4], "old");
        EXPECT_EQ(SplitClanWebParams(c.text.c_str()), c.count) << c.what;
        for (int i = 0; i < CLAN_WEB_PARAM_COUNT; ++i)
            EXPECT_STREQ(ClanWebParams[i], c.names[i]) << c.what << " " << i;
    }
}

class ClanTextLinesTest : public ::testing::Test {
  protected:
    testing_support::ClanModuleGuard clan_;
    testing_support::ScopedGameDir game;
};

// Lines may end in "\r\n" or a lone "\n", and blank ones take no place in the table. The first
// three entries are "first", "second" and the long line, so "line0" is at index 3 and "line96" at
// 99, the last place; the lines after it are dropped.
TEST_F(ClanTextLinesTest, LinesSkipEmptyOnesAndAreCutToTheTable) {
    // The 300 characters are longer than an entry. What is cut off is thrown away and does not
    // become a line of its own, as "line0" right after it shows.
    std::string file = "first\r\n\r\nsecond\n" + std::string(300, 'x') + "\r\n";
    for (int i = 0; i < 120; ++i)
        file += "line" + std::to_string(i) + "\r\n";
    game.dir().write("image/clanImage/Help/Help.msg", file);
    // The file was written directly through the test directory, so cached path lookups are dropped
    // before the reader looks for it.
    plat::ForgetPathCache();
    EXPECT_EQ(ReadClanTextLines("image\\clanImage\\Help\\Help.msg"), CLAN_TEXT_LINE_COUNT);
    EXPECT_STREQ(ClanTextLines[0], "first");
    EXPECT_STREQ(ClanTextLines[1], "second");
    EXPECT_EQ(std::string(ClanTextLines[2]), std::string(CLAN_TEXT_LINE_SIZE - 1, 'x'));
    EXPECT_STREQ(ClanTextLines[3], "line0");
    EXPECT_STREQ(ClanTextLines[99], "line96");

    game.dir().write("last.msg", "no line end");
    plat::ForgetPathCache();
    EXPECT_EQ(ReadClanTextLines("last.msg"), 1);
    EXPECT_STREQ(ClanTextLines[0], "no line end");
}

TEST_F(ClanTextLinesTest, AMissingFileGivesNoLinesAndIsCreatedEmpty) {
    game.dir().write("image/clanImage/Help/Help.msg", "first\r\n");
    plat::ForgetPathCache();
    // Fills the table first; otherwise the empty first entry checked below would prove nothing.
    ASSERT_EQ(ReadClanTextLines("image\\clanImage\\Help\\Help.msg"), 1);
    EXPECT_EQ(ReadClanTextLines("image\\clanImage\\Help\\clanuser_help.msg"), 0);
    EXPECT_EQ(ClanTextLineCount, 0);
    EXPECT_STREQ(ClanTextLines[0], "") << "the table of the last file is cleared";
    // The read itself creates the missing file, so asking for help text changes the disk. The
    // backslashes must have been taken as folder separators: the file is found under
    // image/clanImage/Help, and none exists with backslashes in its name.
    ASSERT_TRUE(game.dir().exists("image/clanImage/Help/clanuser_help.msg"));
    EXPECT_EQ(game.dir().read("image/clanImage/Help/clanuser_help.msg"), "");
    EXPECT_FALSE(game.dir().exists("image\\clanImage\\Help\\clanuser_help.msg"));
    // The file now exists but is empty, and the result is the same 0 as for a missing one.
    EXPECT_EQ(ReadClanTextLines("image\\clanImage\\Help\\clanuser_help.msg"), 0) << "read again";
}

} // namespace
