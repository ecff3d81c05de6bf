/*
 * Checks how a server name, a file kind and a mark number become a path below savedata\clanDATA,
 * and which inputs are refused. Tables of inputs go through ClanDataPath, while
 * SplitClanMarkNumber is called directly for the longest number that still splits. A refusal is a
 * false return together with an empty string, so buffers are filled beforehand where the emptying
 * is checked. Nothing here opens a file; the text of the path is what gets compared.
 */
#include "clan/web/clan_data_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClanDataPathsTest, MarkNumbersOfNineAndTenDigitsNameTheirFiles) {
    // Nine digits split after the first: 123456789 gives 1 and 456789, so the 2 and the 3 name
    // nothing. The kind alone picks the ending. For the folder kind the number is not judged, so
    // null and plain text both pass.
    const struct {
        const char* number;
        ClanDataFile kind;
        const char* path;
    } cases[] = {
        {"123456789", CLAN_DATA_MARK, "savedata\\clanDATA\\Harbor\\1_456789.cl"},
        {"123456789", CLAN_DATA_MARK_16, "savedata\\clanDATA\\Harbor\\1_456789_16.cl"},
        {"123456789", CLAN_DATA_RECORD, "savedata\\clanDATA\\Harbor\\1_456789.rep"},
        // Ten digits: the first two, then the last six (the third and fourth name nothing).
        {"1024000777", CLAN_DATA_MARK, "savedata\\clanDATA\\Harbor\\10_000777.cl"},
        {"1024000777", CLAN_DATA_MARK_16, "savedata\\clanDATA\\Harbor\\10_000777_16.cl"},
        {"1024000777", CLAN_DATA_RECORD, "savedata\\clanDATA\\Harbor\\10_000777.rep"},
        {nullptr, CLAN_DATA_FOLDER, "savedata\\clanDATA\\Harbor"},
        {"garbage", CLAN_DATA_FOLDER, "savedata\\clanDATA\\Harbor"},
    };
    for (const auto& c : cases) {
        char path[CLAN_DATA_PATH_SIZE];
        ASSERT_TRUE(ClanDataPath(path, sizeof path, "Harbor", c.kind, c.number)) << c.path;
        EXPECT_STREQ(path, c.path);
    }
}

// Nine digits keep the first and the digits from the fourth; every other length the first two and
// the digits from the fifth (none when there is no fifth).
TEST(ClanDataPathsTest, EveryLengthOfDigitsNamesItsFiles) {
    const std::string digits = "123456789012";
    // Entry length - 1 belongs to that length. Eight digits give 12_5678, nine jump to 1_456789,
    // and ten return to 12_567890.
    const char* const names[] = {"1_",     "12_",     "12_",      "12_",       "12_5",       "12_56",
                                 "12_567", "12_5678", "1_456789", "12_567890", "12_5678901", "12_56789012"};
    for (size_t length = 1; length <= digits.size(); ++length) {
        const std::string number = digits.substr(0, length);
        char path[CLAN_DATA_PATH_SIZE];
        ASSERT_TRUE(ClanDataPath(path, sizeof path, "Harbor", CLAN_DATA_MARK_16, number.c_str())) << number;
        EXPECT_EQ(std::string(path),
                  std::string("savedata\\clanDATA\\Harbor\\") + names[length - 1] + "_16.cl")
            << number;
    }
    // The rest starts at the fifth digit, so its buffer must hold the limit less four digits and
    // the terminator.
    const std::string longest(CLAN_MARK_NUMBER_LIMIT, '3');
    char prefix[CLAN_MARK_PREFIX_SIZE], rest[CLAN_MARK_REST_SIZE];
    ASSERT_TRUE(SplitClanMarkNumber(longest.c_str(), prefix, rest));
    EXPECT_EQ(std::string(rest), longest.substr(4));
}

TEST(ClanDataPathsTest, HostileNumbersAndServerNamesNameNoFile) {
    const std::string tooLong(CLAN_MARK_NUMBER_LIMIT + 1, '1');
    const char* const numbers[] = {"",           "12345678a",  "..\\..\\x1", "1234/6789",     "-12345678",
                                   "1234 56789", "12345678\n", "7:",         tooLong.c_str(), nullptr};
    for (const char* number : numbers) {
        // The old text must be gone after a refusal, so a caller that ignores the result is left
        // without a stale path.
        char path[CLAN_DATA_PATH_SIZE] = "untouched";
        EXPECT_FALSE(ClanDataPath(path, sizeof path, "Harbor", CLAN_DATA_MARK, number))
            << (number ? number : "null");
        EXPECT_STREQ(path, "");
    }
    // A server name has to be a single folder name: empty, dot, dot-dot, separators, a colon and
    // control characters including DEL are refused.
    const char* const servers[] = {"",   ".",         "..",     "a/b",     "a\\b",
                                   "c:", "tab\there", "bell\a", "del\x7f", nullptr};
    for (const char* server : servers) {
        char path[CLAN_DATA_PATH_SIZE] = "untouched";
        EXPECT_FALSE(ClanDataPath(path, sizeof path, server, CLAN_DATA_FOLDER, nullptr))
            << (server ? server : "null");
        // A valid number does not make up for a bad server name.
        EXPECT_FALSE(ClanDataPath(path, sizeof path, server, CLAN_DATA_MARK, "1024000777"));
        EXPECT_STREQ(path, "");
    }
    // Names that merely look odd are still folders.
    char path[CLAN_DATA_PATH_SIZE];
    EXPECT_TRUE(ClanDataPath(path, sizeof path, "...", CLAN_DATA_FOLDER, nullptr));
    // The accented letters are bytes above 0x7F, which are negative where char is signed; a test
    // for control characters must not catch them.
    EXPECT_TRUE(ClanDataPath(path, sizeof path, "Máy chủ 1", CLAN_DATA_FOLDER, nullptr));
}

TEST(ClanDataPathsTest, APathThatDoesNotFitIsNone) {
    const std::string longServer(200, 'S');
    char path[CLAN_DATA_PATH_SIZE] = "untouched";
    EXPECT_FALSE(ClanDataPath(path, sizeof path, longServer.c_str(), CLAN_DATA_FOLDER, nullptr));
    EXPECT_STREQ(path, "");
    // The full path has 37 characters and needs 38 bytes. It is refused instead of cut, since a
    // cut path would name something else.
    char small[20];
    EXPECT_FALSE(ClanDataPath(small, sizeof small, "Harbor", CLAN_DATA_MARK, "1024000777"));
}

} // namespace
