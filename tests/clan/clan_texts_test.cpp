// The clan texts: the file's entries found by key (the shorter of two keys that begin alike must
// come first), continuation lines, the placement of a text in the message area, a file cut
// short, texts whose conversions the windows do not pass, and the sample file the game ships.
#include "clan_module_fixture.h"

#include "support/temp_dir.h"
#include "win32_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

// The entry as ReadClanTextEntry gives it from exactly these bytes ("" and -1 when missing).
std::pair<int, std::string> Entry(const char* key, const std::string& file) {
    // Copying into a vector also drops the terminator that std::string keeps after its last byte,
    // so the reader gets only the length passed to it and can't lean on a zero behind the data.
    std::vector<char> bytes(file.begin(), file.end()); // exact size: a read past the end is caught
    // The filler makes a missing key visible: the "missing" case expects it back unchanged along
    // with -1, so a failed lookup must not write to the caller's buffer.
    char text[CLAN_TEXT_SIZE] = "untouched";
    const int result = ReadClanTextEntry(text, key, bytes.data(), bytes.size());
    return {result, text};
}

class ClanTextsTest : public ClanModuleFixture {};

// A key matches as a prefix of the name after the star, and the first match in file order wins.
// That is why szMsg1 finds "Long" when szMsg15 stands before it.
TEST_F(ClanTextsTest, EntriesAreFoundByTheirFirstKeyThatBeginsSo) {
    struct Case {
        const char* what;
        const char* key;
        std::string file;
        int result;
        std::string text;
    };
    // The two bytes after a key are passed over whatever they are, then a further line feed as
    // well. With "\r\n\nText" that leaves "Text"; with a lone line feed the X is lost as the
    // second byte. A backslash at a line's end turns the line end into a line feed in the text.
    const Case cases[] = {
        {"a plain entry", "szMsg4", "*szMsg4\r\nType a name.\r\n*szMsg5\r\nNext\r\n", 1, "Type a name."},
        {"the shorter key first", "szMsg1", "*szMsg1\r\nShort\r\n*szMsg15\r\nLong\r\n", 1, "Short"},
        {"the longer key finds its own", "szMsg15", "*szMsg1\r\nShort\r\n*szMsg15\r\nLong\r\n", 1, "Long"},
        {"the longer key first traps the shorter", "szMsg1", "*szMsg15\r\nLong\r\n*szMsg1\r\nShort\r\n", 1,
         "Long"},
        {"a key twice: the first", "szJoin", "*szJoin\r\nOne\r\n*szJoin\r\nTwo\r\n", 1, "One"},
        {"missing", "szNoName", "*szJoin\r\nOne\r\n", -1, "untouched"},
        {"continued lines", "szMsg2", "*szMsg2\r\nFirst\\\r\nSecond\\\r\nThird\r\n*x", 1,
         "First\nSecond\nThird"},
        {"a line feed after the key's line end", "szMsg2", "*szMsg2\r\n\nText\r\n", 1, "Text"},
        {"lines ended by a line feed alone", "szMsg2", "*szMsg2\nXText\n", 1, "Text"},
        {"an empty text", "szMsg2", "*szMsg2\r\n\r\n*szMsg3\r\nX\r\n", 1, ""},
    };
    for (const Case& c : cases) {
        const auto [result, text] = Entry(c.key, c.file);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

// A key that is found counts as success even when nothing follows it, so each case expects 1 and
// whatever text could be read.
TEST_F(ClanTextsTest, AFileCutShortEndsTheTextAtItsEnd) {
    struct Case {
        const char* what;
        const char* key;
        std::string file;
        std::string text;
    };
    // The backslash yields its line feed even when the line end after it is partial or absent. A
    // character left incomplete by the file's end is kept as it stands.
    const Case cases[] = {
        {"the key is the last thing", "szLoading", "*szLoading", ""},
        {"one byte after the key", "szLoading", "*szLoading\r", ""},
        {"no line end after the text", "szLoading", "*szLoading\r\nAsking", "Asking"},
        {"a backslash at the end", "szLoading", "*szLoading\r\nAsking\\", "Asking\n"},
        {"a backslash and half a line end", "szLoading", "*szLoading\r\nAsking\\\r", "Asking\n"},
        {"a text cut in a character", "szLoading", "*szLoading\r\nCa\xC3", "Ca\xC3"},
    };
    for (const Case& c : cases) {
        const auto [result, text] = Entry(c.key, c.file);
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(ClanTextsTest, ALongTextIsCutTo1023BytesOnACharacter) {
    // The 1022 letters and the two-byte character make 1024 bytes, one more than fits beside the
    // terminator. Keeping only the character's first byte would leave broken UTF-8, so the whole
    // character goes and 1022 letters remain.
    std::string file = "*szLoading\r\n" + std::string(1022, 'a') + "\xC3\xA9" + "tail\r\n";
    EXPECT_EQ(Entry("szLoading", file).second, std::string(1022, 'a'));
    // With single-byte letters there is no character to split, so the text fills the buffer up to
    // its terminator.
    file = "*szLoading\r\n" + std::string(2000, 'b') + "\r\n";
    EXPECT_EQ(Entry("szLoading", file).second, std::string(CLAN_TEXT_SIZE - 1, 'b'));
}

TEST_F(ClanTextsTest, ATextIsCentredByItsLongestLineAndRaisedByItsLines) {
    struct Case {
        const char* text;
        int x, y;
    };
    // x is 130 less 3 for each character of the longest line: 20 characters give 130 - 60 = 70. y
    // starts at 80 and rises by 20 for each further line, but no higher than 40, so three lines
    // and five share the same y.
    const Case cases[] = {
        {"12345678901234567890", 70, 80},
        {"", 130, 80},
        {"short\nthe longer line", 130 - 3 * 15, 60},
        {"a\nb\nc", 127, 40},
        {"a\nb\nc\nd\ne", 127, 40},
        {"d\xE1\xBB\x99i h\xC3\xACnh", 130 - 3 * 8, 80}, // eight characters, twelve bytes
    };
    for (const Case& c : cases) {
        ClanText record{};
        std::snprintf(record.text, sizeof record.text, "%s", c.text);
        LayoutClanText(record);
        EXPECT_EQ(record.x, c.x) << c.text;
        EXPECT_EQ(record.y, c.y) << c.text;
    }
    int lines = 0;
    // The line feed at the end opens a third, empty line, which counts towards the lines but not
    // the width.
    EXPECT_EQ(MeasureClanText("ab\ncdef\n", &lines), 4);
    EXPECT_EQ(lines, 3);
}

TEST_F(ClanTextsTest, ConversionsMustBeTheOnesTheWindowsPass) {
    struct Case {
        const char* text;
        const char* conversions;
        bool fits;
    };
    // A text may use fewer conversions than are passed, since printf ignores surplus arguments,
    // but those it uses must match in order. Width and precision are allowed and %i counts as d. A
    // star is refused because it would take an argument of its own, and %ld because it expects
    // another argument size.
    const Case cases[] = {
        {"no conversion", "", true}, {"100%% sure", "", true},
        {"%s joined", "s", true},    {"%s and %s", "ss", true},
        {"only %s", "ss", true},     {"%s, %s and %s", "ss", false},
        {"%n", "s", false},          {"%d gold", "s", false},
        {"%s gold", "d", false},     {"%5d gold and %-10.3s", "ds", true},
        {"%*d", "d", false},         {"%ld", "d", false},
        {"%i days", "d", true},      {"%x", "d", false},
        {"ends in %", "s", false},   {"a stray %", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClanTextFitsConversions(c.text, c.conversions), c.fits) << c.text << " / " << c.conversions;
}

class ClanTextFileTest : public ClanTextsTest {
  protected:
    // The scoped directory stands in for the game's own, so the loader reads the text file written
    // here and its error.log can be checked afterwards.
    testing_support::ScopedGameDir game;
    void WriteTexts(const std::string& bytes) {
        game.dir().write("image/clanImage/Help/clanText.msg", bytes);
        // A path looked up before the write may be remembered, so the cache is dropped for the
        // next load to find the new file.
        plat::ForgetPathCache();
    }
};

TEST_F(ClanTextFileTest, AMissingFileChangesNoRecord) {
    // Recognisable values are put in first, so a load that cleared or placed records before
    // finding the file absent would show.
    std::snprintf(ClanTexts[CLAN_TEXT_LOADING].text, CLAN_TEXT_SIZE, "%s", "kept");
    ClanTexts[CLAN_TEXT_LOADING].x = 5;
    EXPECT_EQ(LoadClanTexts(), -1);
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_LOADING].text, "kept");
    EXPECT_EQ(ClanTexts[CLAN_TEXT_LOADING].x, 5);
}

TEST_F(ClanTextFileTest, TextsWithOtherConversionsAreEmptiedAndLogged) {
    std::memset(ClanTexts, 0, sizeof ClanTexts);
    WriteTexts("*szMsg2\r\nIt costs %n gold.\r\n"
               "*szMsg5\r\nCall it %s, %s?\r\n"
               "*szJoin\r\n%s invites you.\r\n"
               "*szLoading\r\nAsking %s\r\n"
               "*szMoneyErrorMsg\r\nYou need %d gold.\r\n"
               "*szMsg3\r\nName\r\n");
    // Refused texts and missing keys don't fail the load; the result is still 1 once the file has
    // been read.
    EXPECT_EQ(LoadClanTexts(), 1);
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_MSG2].text, "") << "%n";
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_MSG5].text, "") << "an extra %s";
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_LOADING].text, "") << "a text the windows fill with nothing";
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_JOIN].text, "%s invites you.") << "fewer than passed is fine";
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_MONEY_ERROR_MSG].text, "You need %d gold.");
    // Placement measures the unfilled format, where %d counts as two characters: 17 in all, so x
    // is 130 - 51 = 79.
    EXPECT_EQ(ClanTexts[CLAN_TEXT_MONEY_ERROR_MSG].x, 130 - 3 * 17);
    EXPECT_EQ(ClanTexts[CLAN_TEXT_MONEY_ERROR_MSG].y, 80);
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_MSG3].text, "Name");
    EXPECT_EQ(ClanTexts[CLAN_TEXT_MSG3].x, 0) << "not placed";
    // An empty text has width 0, which leaves x at the full 130.
    EXPECT_EQ(ClanTexts[CLAN_TEXT_MSG1].x, 130) << "a missing key's empty record is placed";
    const std::string errors = game.dir().read("error.log");
    EXPECT_NE(errors.find("szMsg2"), std::string::npos);
    EXPECT_NE(errors.find("szMsg5"), std::string::npos);
    EXPECT_EQ(errors.find("szJoin"), std::string::npos);
}

TEST_F(ClanTextFileTest, TheSampleFileHasEveryKeyWithTheRightConversions) {
    // Binary mode keeps the carriage returns, so the loader gets the sample's bytes exactly as
    // stored.
    std::ifstream in(std::string(GAME_DATA_DIR) + "/image/clanimage/help/clantext.msg", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();
    WriteTexts(bytes.str());
    std::memset(ClanTexts, 0, sizeof ClanTexts);
    EXPECT_EQ(LoadClanTexts(), 1);
    // One index serves both tables, so ClanTextKeys and ClanTexts must stay in the same order.
    for (int i = 0; i < CLAN_TEXT_KEY_COUNT; ++i) {
        const ClanTextKeyInfo& key = ClanTextKeys[i];
        const char* text = ClanTexts[i].text;
        EXPECT_NE(text[0], 0) << key.key;
        // The windows' formats are all there: every conversion they pass is used.
        EXPECT_TRUE(ClanTextFitsConversions(text, key.conversions)) << key.key;
        // The fit check accepts fewer conversions than are passed, so they are counted here too.
        // Each step skips the percent sign and the byte after it; a "%%" would therefore count as
        // one conversion and break the equality.
        size_t used = 0;
        for (const char* p = std::strchr(text, '%'); p; p = std::strchr(p + 2, '%'))
            ++used;
        EXPECT_EQ(used, std::strlen(key.conversions)) << key.key;
        EXPECT_EQ(std::strchr(text, '\r'), nullptr) << key.key;
    }
    // A refused text is logged, so the absence of a log confirms that the loader accepted the
    // whole sample.
    EXPECT_FALSE(game.dir().exists("error.log"));
}

} // namespace
