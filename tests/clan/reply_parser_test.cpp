/*
 * Runs tables of key=value replies straight through the reply parser, with no connection, to pin
 * down how ReadNumber gets a number and GetString a word. Two codes keep the failures apart:
 * WEB_KEY_MISSING when the key is not in the reply, WEB_NO_NUMBER when no number follows it.
 */
#include "clan/web/clan_web_client.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ReplyParserTest, ReadNumberReadsTheSignedNumberAfterTheKey) {
    const struct {
        const char* reply;
        int expected;
    } cases[] = {
        {"Code=1", 1},
        {"Code= 12", 12},
        {"Code=\r\n\t 7 trailing", 7},
        {"Code=-1", -1},
        {"Code=+4", 4},
        {"Code=letters", WEB_NO_NUMBER},
        {"Code=-", WEB_NO_NUMBER},
        {"Code=", WEB_NO_NUMBER},
        {"nothing here", WEB_KEY_MISSING},
        {"code=1", WEB_KEY_MISSING}, // the key is matched as written
        {"xCode=3 Code=9", 3},       // the first occurrence counts
        {"Code=99999999999999", 2147483647},
        {"Code=-99999999999999", -2147483647 - 1},
    };
    // The last two rows show that a number too large for an int stops at its limits instead of
    // wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(WebDBClient::ReadNumber("Code=", c.reply), c.expected) << c.reply;
    EXPECT_EQ(WebDBClient::ReadNumber("account=", "account=0"), 0);
    // A null key or reply counts as a missing key.
    EXPECT_EQ(WebDBClient::ReadNumber(nullptr, "Code=1"), WEB_KEY_MISSING);
    EXPECT_EQ(WebDBClient::ReadNumber("Code=", nullptr), WEB_KEY_MISSING);
}

TEST(ReplyParserTest, GetStringCopiesTheWordCutToItsDestination) {
    const struct {
        const char* reply;
        int size;
        int result;
        const char* word; // what out holds, starting from "old"
    } cases[] = {
        {"CIMG=1024000777\r\nCName=x", 32, WEB_NO_NUMBER, "1024000777"},
        {"CIMG=   spaced word", 32, WEB_NO_NUMBER, "spaced"},
        {"CIMG=1024000777", 5, WEB_NO_NUMBER, "1024"},
        {"CIMG=", 32, WEB_NO_NUMBER, "old"},       // nothing follows: unchanged
        {"CIMG=  \r\n", 32, WEB_NO_NUMBER, "old"}, // only white space follows
        {"CName=x", 32, WEB_KEY_MISSING, "old"},
    };
    for (const auto& c : cases) {
        // The largest size passed is 32, so byte 39 keeps its Z unless the size is ignored. Size 5
        // leaves four characters and the terminator: "1024".
        char out[40];
        std::memset(out, 'Z', sizeof out);
        std::strcpy(out, "old");
        EXPECT_EQ(ReplyParser::GetString("CIMG=", c.reply, out, c.size), c.result) << c.reply;
        EXPECT_STREQ(out, c.word) << c.reply;
        EXPECT_EQ(out[39], 'Z') << "wrote past the destination";
    }
}

} // namespace
