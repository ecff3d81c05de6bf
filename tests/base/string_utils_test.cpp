/*
 * Pins down the helpers for text, numbers, dates, file names, random values and the clipboard,
 * largely with tables of inputs and expected results run through one loop. Buffers filled with 'Z'
 * show whether a function writes past the size it was given, and sizes just around the needed
 * length show how it cuts. Some helpers depend on state outside their arguments, such as the
 * random sequence, the clipboard and the path cache, so those tests set or clear it first. Text is
 * UTF-8, and cuts are expected to fall between characters, never inside one.
 */
#include "base/string_utils.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

TEST(GetArgumentTest, FindsBlankSeparatedAndQuotedArguments) {
    const std::string long400 = "cmd " + std::string(400, 'w');
    // The position is the offset of the argument's first character, or of its opening quote: in
    // the first text Alice starts at 7 and the quote stands at 13. Zero means not found, which is
    // unambiguous because the command word at offset 0 is no argument. The position also tells an
    // empty quoted argument (4) from a missing one (0).
    struct Case {
        const char* text;
        int index;
        int position;
        const char* argument;
    } cases[] = {
        {"/party Alice \"good morning\"", 1, 7, "Alice"},
        {"/party Alice \"good morning\"", 2, 13, "good morning"},
        {"/party Alice \"good morning\"", 3, 0, ""},
        {"/party Alice \"good morning\" Bob", 3, 28, "Bob"},
        {"cmd  a   b", 1, 5, "a"}, // runs of blanks separate once
        {"cmd  a   b", 2, 9, "b"},
        {"cmd a", 0, 0, ""}, // the command word is not an argument
        {"cmd", 1, 0, ""},
        {"cmd ", 1, 0, ""}, // a trailing blank starts nothing
        {"", 1, 0, ""},
        {"cmd \"open ended", 1, 4, "open ended"},
        {"cmd \"\" x", 1, 4, ""},
        {long400.c_str(), 1, 4, nullptr}, // checked below: cut to the buffer
    };
    for (const Case& c : cases) {
        char output[ARGUMENT_SIZE + 8];
        memset(output, 'Z', sizeof(output));
        // The buffer starts as an empty string, so the rows that expect "" hold whether a miss
        // writes an empty text or leaves the output alone.
        output[0] = '\0';
        EXPECT_EQ(GetArgument(c.text, c.index, output), c.position) << c.text << " #" << c.index;
        if (c.argument) {
            EXPECT_STREQ(output, c.argument) << c.text << " #" << c.index;
        }
        // The output may be null when only the position is wanted.
        EXPECT_EQ(GetArgument(c.text, c.index, nullptr), c.position);
        for (size_t i = ARGUMENT_SIZE; i < sizeof(output); ++i)
            ASSERT_EQ(output[i], 'Z') << "written past the buffer";
    }
    char output[ARGUMENT_SIZE];
    GetArgument(long400.c_str(), 1, output);
    // The 400 letters are cut to leave room for the terminator.
    EXPECT_EQ(std::string(output), std::string(ARGUMENT_SIZE - 1, 'w'));
    EXPECT_EQ(GetArgument(nullptr, 1, output), 0);
}

TEST(FormatTest, GroupsThousandsWithinTheGivenSize) {
    // The size includes the terminator. "1,234,567" has 9 characters, so 10 bytes hold it and 9
    // bring the error text, itself cut to 8 characters. INT64_MIN needs 26 characters and the
    // terminator, so 26 bytes are one too few; it is also the value that cannot be negated within
    // int64_t.
    struct Case {
        int64_t value;
        size_t size;
        const char* text;
    } cases[] = {
        {1234567, 20, "1,234,567"},
        {1234567, 10, "1,234,567"},
        {1234567, 9, "ERROR BU"}, // the error text itself is cut to the buffer
        {-1234, 20, "-1,234"},
        {-1234, 7, "-1,234"},
        {-1234, 6, "ERROR"},
        {999, 20, "999"},
        {-999, 20, "-999"},
        {0, 20, "0"},
        {1000, 20, "1,000"},
        {100000, 20, "100,000"},
        {INT64_MAX, 32, "9,223,372,036,854,775,807"},
        {INT64_MIN, 32, "-9,223,372,036,854,775,808"},
        {INT64_MIN, 26, "ERROR BUFFER LENGTH"},
        {5, 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[48];
        memset(buffer, 'Z', sizeof(buffer));
        FormatInt64Commas(c.value, buffer, c.size);
        EXPECT_STREQ(buffer, c.text) << c.value << " in " << c.size;
        for (size_t i = c.size; i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written past the buffer";
    }
    char untouched[4] = {'Z', 'Z', 'Z', 'Z'};
    // With size 0 not even a terminator may be written.
    FormatInt64Commas(12, untouched, 0);
    EXPECT_EQ(untouched[0], 'Z');

    EXPECT_STREQ(FormatNumberCommas(0), "0");
    EXPECT_STREQ(FormatNumberCommas(1000), "1,000");
    EXPECT_STREQ(FormatNumberCommas(-999), "-999");
}

TEST(FormatTest, WritesDurationsInWords) {
    // Parts that are zero are left out, a part of 1 takes the singular, and "and" joins the last
    // two: 3725 is 3600 + 2 * 60 + 5. Hours are the largest unit and are not folded into days, so
    // INT64_MAX needs a 64-bit hour count. Zero and negative durations give an empty text.
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {3725, "1 hour, 2 minutes and 5 seconds"},
        {3660, "1 hour and 1 minute"},
        {61, "1 minute and 1 second"},
        {3605, "1 hour and 5 seconds"},
        {7322, "2 hours, 2 minutes and 2 seconds"},
        {7200, "2 hours"},
        {60, "1 minute"},
        {1, "1 second"},
        {0, ""},
        {-5, ""},
        {INT64_MAX, "2562047788015215 hours, 30 minutes and 7 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(FormatTest, FormatsIntoTheStaticBufferAndCutsAt4095) {
    EXPECT_STREQ(FormatText("Letter%d %s", 3, "x"), "Letter3 x");
    EXPECT_EQ(strlen(FormatText("%s", std::string(6000, 'a').c_str())), 4095u);
    std::string wide;
    for (int i = 0; i < 3000; ++i)
        wide += "\xC3\xA9";
    // The 3000 characters take two bytes each. The limit of 4095 is odd and would split the 2048th
    // character, so the text ends after 2047 of them, at 4094 bytes.
    EXPECT_EQ(strlen(FormatText("%s", wide.c_str())), 4094u); // never inside a character
}

// FormatInto takes a va_list, which a test cannot build in place; this wrapper turns its variable
// arguments into one. The value returned is the length written after any cut, unlike vsnprintf,
// which returns the length it would have needed.
int FormatIntoBuffer(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatInto(buffer, size, format, args);
    va_end(args);
    return n;
}

TEST(FormatTest, FormatsIntoACallersBufferAndCutsBetweenCharacters) {
    // The text is 1 + 2 + 3 + 1 = 7 bytes long. Size 7 leaves 6 bytes for text and loses only the
    // "!". Size 6 leaves 5, which would split the three-byte euro sign, so the cut falls back to
    // 3. Size 3 leaves 2, too few for "a" with the two-byte character after it.
    struct Case {
        size_t size;
        int length;
        const char* text;
    } cases[] = {{16, 7, "a\xC3\xA9\xE2\x82\xAC!"},
                 {8, 7, "a\xC3\xA9\xE2\x82\xAC!"},
                 {7, 6, "a\xC3\xA9\xE2\x82\xAC"},
                 {6, 3, "a\xC3\xA9"},
                 {3, 1, "a"},
                 {1, 0, ""}};
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_EQ(FormatIntoBuffer(buffer, c.size, "%s%s", "a\xC3\xA9", "\xE2\x82\xAC!"), c.length) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
}

TEST(FileNameTest, TakesTheLowerCaseExtensionAfterTheLastDot) {
    // Blanks and line ends behind the name are dropped before the extension is taken. A dot counts
    // only after the last separator, and both slash and backslash are separators.
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {
        {"Image.PNG ", "png"}, {"dir.old\\file", ""}, {"dir.old/file", ""},   {"archive.tar.gz", "gz"},
        {"noext", ""},         {"file.", ""},         {"x.Tga\t\r\n", "tga"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileExtension(c.name), c.extension) << c.name;
}

TEST(FileNameTest, ChangesAndReplacesExtensions) {
    // A name without an extension gets one appended, and only the last dot counts. In the cut row,
    // size 8 holds the seven characters "model.s" and the terminator.
    struct Case {
        const char* name;
        const char* extension;
        size_t size;
        const char* changed;
    } cases[] = {
        {"model.ase", "smd", 64, "model.smd"},
        {"model", "smd", 64, "model.smd"},
        {"a.b.c", "x", 64, "a.b.x"},
        {"model.ase", "smd", 8, "model.s"}, // cut to the output
    };
    for (const Case& c : cases) {
        char output[80];
        memset(output, 'Z', sizeof(output));
        ChangeFileExtension(c.name, c.extension, output, c.size);
        EXPECT_STREQ(output, c.changed);
        // The first byte behind the given size must keep its marker; the 80-byte buffer leaves
        // room for it behind the largest size, 64.
        EXPECT_EQ(output[c.size], 'Z');
    }
    EXPECT_EQ(ReplaceExtension("a.txt", "bin"), "a.bin");
    // Unlike ChangeFileExtension, this function adds nothing: a name with no dot, or with nothing
    // after its dot, comes back unchanged.
    EXPECT_EQ(ReplaceExtension("a", "bin"), "a");
    EXPECT_EQ(ReplaceExtension("a.", "bin"), "a.");
    EXPECT_TRUE(IsNullText(""));
    // Only the capital spelling counts as the null text, besides the empty string.
    EXPECT_TRUE(IsNullText("NULL"));
    EXPECT_FALSE(IsNullText("null"));
    EXPECT_FALSE(IsNullText("x"));
}

TEST(FileNameTest, TestsAndMeasuresFilesThroughTheGameFolder) {
    testing_support::ScopedGameDir game;
    game.dir().write("data/file.bin", "0123456789");
    // Lookups go through a path cache. Clearing it here keeps answers from an earlier game folder
    // out of this test, and clearing it at the end keeps this folder's answers out of later ones.
    plat::ForgetPathCache();
    EXPECT_TRUE(FileExists("Data\\File.BIN"));
    EXPECT_EQ(GetFileLength("data\\file.bin"), 10);
    EXPECT_FALSE(FileExists("data\\missing.bin"));
    // A missing file has length 0, so the length alone does not tell it from an empty file.
    EXPECT_EQ(GetFileLength("data\\missing.bin"), 0);
    plat::ForgetPathCache();
}

TEST(SearchTest, FindsThePatternInOnePass) {
    // The search never steps back in the text. For "aab" in "aaab" the first two a's match, the
    // third meets the expected b and drops the progress, and the final b cannot begin a match, so
    // nothing is found.
    struct Case {
        const char* text;
        const char* pattern;
        bool found;
        bool foundIgnoringCase;
    } cases[] = {
        {"xxabcx", "abc", true, true}, {"abc", "abc", true, true}, // the pattern ends with the text
        {"aab", "ab", false, false}, // the mismatching 'a' does not start a new match
        {"aaab", "aab", false, false}, {"xab", "ab", true, true},      {"abc", "abcd", false, false},
        {"abc", "abd", false, false},  {"xxABcx", "abC", false, true}, {"AB", "ab", false, true},
        {"abc", "", false, false}, // an empty pattern is found only in an empty text
        {"", "", true, true},          {"", "a", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsText(c.text, c.pattern), c.found) << c.pattern << " in " << c.text;
        EXPECT_EQ(ContainsTextIgnoreCase(c.text, c.pattern), c.foundIgnoringCase)
            << c.pattern << " in " << c.text;
    }
}

TEST(DateTest, SumsMonthTimesItsLengthWithDayAndTime) {
    // The result is (month * length of that month + day) * 86400 plus the time of day, so 29
    // February 2024 counts 2 * 29 + 29 = 87 days. It is no time since an epoch: the year matters
    // only through the length of February. In the last row 2097120 days are 181191168000 seconds,
    // which wrap to 802541568.
    struct Case {
        WORD year, month, day, hour, minute, second;
        uint32_t seconds;
    } cases[] = {
        {2024, 1, 1, 0, 0, 0, (1u * 31 + 1) * 86400},
        {2024, 2, 29, 12, 34, 56, (2u * 29 + 29) * 86400 + 12 * 3600 + 34 * 60 + 56},
        {2023, 2, 28, 0, 0, 0, (2u * 28 + 28) * 86400},
        {1900, 2, 1, 0, 0, 1, (2u * 28 + 1) * 86400 + 1},
        {2023, 4, 30, 23, 59, 59, (4u * 30 + 30) * 86400 + 86399},
        {2023, 12, 31, 0, 0, 0, (12u * 31 + 31) * 86400},
        {2023, 0, 0, 0, 0, 0, 0},
        {2023, 13, 1, 1, 0, 0, (13u * 31 + 1) * 86400 + 3600}, // a month outside 1 to 12 has 31 days
        // The sum is unsigned 32-bit and wraps.
        {2023, 65535, 65535, 0, 0, 0, static_cast<uint32_t>((65535ull * 31 + 65535) * 86400)},
    };
    for (const Case& c : cases) {
        // SYSTEMTIME holds the weekday between month and day. The 3 in that place and the 999
        // milliseconds are there to show that neither enters the sum.
        SYSTEMTIME t{c.year, c.month, 3, c.day, c.hour, c.minute, c.second, 999};
        EXPECT_EQ(DateToSeconds(&t), c.seconds) << c.year << "-" << c.month << "-" << c.day;
    }
    // A null date gives 0, the same value as the row whose fields after the year are zero.
    EXPECT_EQ(DateToSeconds(nullptr), 0u);
}

TEST(DateTest, KnowsMonthLengthsAndWeekdays) {
    // 1900 is divisible by 100 but not by 400 and so is no leap year, while 2000 is one. Months
    // outside 1 to 12 count 31 days, which DateToSeconds relies on in its month 13 row.
    struct Case {
        int month, year, days;
    } cases[] = {{2, 2000, 29}, {2, 1900, 28},  {2, 2024, 29}, {2, 2023, 28},  {4, 2023, 30}, {6, 2023, 30},
                 {9, 2023, 30}, {11, 2023, 30}, {1, 2023, 31}, {12, 2023, 31}, {0, 2023, 31}, {13, 2023, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    EXPECT_STREQ(GetWeekdayName(0), "Sunday");
    EXPECT_STREQ(GetWeekdayName(6), "Saturday");
    // An index outside 0 to 6 gives an empty text, not null, so the result can be printed
    // unchecked.
    EXPECT_STREQ(GetWeekdayName(7), "");
    EXPECT_STREQ(GetWeekdayName(-1), "");
}

TEST(DateTest, FormatsTheLocalDateAndTime) {
    char buffer[DATE_TIME_SIZE];
    FormatDateTime(buffer);
    // Two groups of eight characters and a blank make 17. Only the length and separators are
    // compared, because the digits change with the clock.
    ASSERT_EQ(strlen(buffer), 17u);
    EXPECT_EQ(buffer[2], '/');
    EXPECT_EQ(buffer[5], '/');
    EXPECT_EQ(buffer[8], ' ');
    EXPECT_EQ(buffer[11], ':');
    EXPECT_EQ(buffer[14], ':');
}

TEST(RandomTest, StaysInItsRangesAndDrawsNothingForAnEmptyOne) {
    // A fixed seed makes the sequence known: its first value is 41. Had one of the three calls
    // with equal bounds drawn a number, win_rand would already return the second value.
    win_srand(1);
    EXPECT_EQ(Base::RandomInt(5, 5), 5);
    EXPECT_EQ(Base::RandomDouble(2.5, 2.5), 2.5);
    EXPECT_EQ(Base::RandomUInt(9, 9), 9u);
    EXPECT_EQ(win_rand(), 41); // still the first value of the sequence
    for (int i = 0; i < 2000; ++i) {
        // The integer functions exclude the upper bound, so 3 to 10 gives 9 at most. The checks of
        // the floating-point functions allow the bound itself.
        int n = Base::RandomInt(3, 10);
        EXPECT_TRUE(n >= 3 && n <= 9) << n;
        short s = Base::RandomShort(-4, 4);
        EXPECT_TRUE(s >= -4 && s <= 3) << s;
        double d = Base::RandomDouble(-1.0, 1.0);
        EXPECT_TRUE(d >= -1.0 && d <= 1.0) << d;
        float f = Base::RandomFloat(10.0f, 20.0f);
        EXPECT_TRUE(f >= 10.0f && f <= 20.0f) << f;
        // The upper bound is beyond INT_MAX, so a range computed in signed int would fail here.
        uint32_t u = Base::RandomUInt(100000, 4000000000u);
        EXPECT_TRUE(u >= 100000 && u < 4000000000u) << u;
    }
}

TEST(ClipboardTest, RoundTripsTextCutTo99Bytes) {
    std::string accents;
    // Sixty two-byte characters make 120 bytes. The limit of 99 falls inside the fiftieth, so 49
    // whole characters, 98 bytes, remain.
    for (int i = 0; i < 60; ++i)
        accents += "\xC3\xA9";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"hello", "hello"},
        {"", ""},
        {std::string(150, 'c'), std::string(99, 'c')},
        {accents, accents.substr(0, 98)}, // never inside a character
    };
    for (const Case& c : cases) {
        // Setting replaces what the previous row left. The empty row comes after "hello" and shows
        // that an empty text clears the old one.
        SetClipboardText(c.text.c_str());
        EXPECT_EQ(GetClipboardText(), c.expected);
    }
}

TEST(TextTest, ComparesFoldsTrimsAndSplits) {
    // The comparison ends at the terminator or after count characters, whichever comes first, so a
    // count of 10 is fine for "ab". "[" and "{" differ by the same bit as a capital and a small
    // letter, yet are no letters and must stay different.
    struct Case {
        const char* a;
        const char* b;
        size_t count;
        bool equal;
    } cases[] = {
        {"Hello", "hELLO", 5, true}, {"ab", "ab", 10, true}, {"ab", "abc", 10, false},
        {"abc", "abd", 2, true},     {"[", "{", 1, false},   {"", "", 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualsIgnoreCaseN(c.a, c.b, c.count), c.equal) << c.a << " / " << c.b;

    std::string s = " \t a b \r\n";
    EXPECT_EQ(TrimString(s), "a b");
    s = "  x ";
    EXPECT_EQ(TrimLeft(s), "x ");
    // The trim functions change the string they are given. TrimLeft has already removed the
    // leading blanks from s, otherwise this result would still carry them.
    EXPECT_EQ(TrimRight(s), "x");

    // An empty field between two separators is kept, but nothing is added after a trailing
    // separator, and an empty text gives no fields at all.
    EXPECT_EQ(SplitString("a,b,,c,", ','), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitString("line\nnext", '\n'), (std::vector<std::string>{"line", "next"}));
    EXPECT_TRUE(SplitString("", ',').empty());

    // The functions write into the text itself, so it must be an array and not a string literal.
    char text[] = "MiXeD";
    EXPECT_STREQ(ToLowerInPlace(text), "mixed");
    EXPECT_STREQ(ToUpperInPlace(text), "MIXED");
    EXPECT_EQ(ToLowerCopy("AbC"), "abc");
    char copy[8];
    ToLowerCopyTo("XyZ", copy);
    EXPECT_STREQ(copy, "xyz");
    EXPECT_EQ(StrNLength("abcdef", 4), 4u);
    EXPECT_EQ(StrNLength("ab", 4), 2u);
    EXPECT_EQ(MinInt(-3, 2), -3);
    EXPECT_EQ(MaxInt(-3, 2), 2);
}

TEST(TextTest, ReadsUtf8Characters) {
    // The characters start at bytes 0, 1, 3 and 6, and the text ends at 10. Indexes are byte
    // offsets: 2 lies inside the second character and therefore gives nothing.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e acute, euro, a face
    struct Case {
        size_t index;
        std::string character;
    } cases[] = {{0, "a"}, {1, "\xC3\xA9"}, {2, ""}, {3, "\xE2\x82\xAC"}, {6, "\xF0\x9F\x98\x80"},
                 {10, ""}, {99, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetUtf8Char(text, c.index), c.character) << c.index;
        int bytes = -1;
        const char* at =
            GetUtf8CharAt(text.c_str(), static_cast<int>(text.size()), static_cast<int>(c.index), &bytes);
        if (c.character.empty()) {
            EXPECT_EQ(at, nullptr) << c.index;
        } else {
            ASSERT_NE(at, nullptr) << c.index;
            // Reading from the returned pointer yields just one character although the source text
            // goes on, so the pointer leads to a terminated copy and not into the text.
            EXPECT_EQ(std::string(at), c.character);
            EXPECT_EQ(bytes, static_cast<int>(c.character.size()));
        }
    }
    EXPECT_EQ(GetUtf8Char(text.substr(0, 5), 3), ""); // the euro sign is cut short
    // The byte count is optional. A size of 5 ends the text inside the euro sign, and in the next
    // check a zero byte within the size counts as no character.
    EXPECT_EQ(GetUtf8CharAt(text.c_str(), 5, 3, nullptr), nullptr);
    EXPECT_EQ(GetUtf8CharAt("a\0b", 3, 1, nullptr), nullptr);
    EXPECT_EQ(WideToUtf8(u"\u00e9t\u00e9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(WideToUtf8(u""), "");
}

TEST(TextTest, CutsUtf8TextBetweenCharacters) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e acute, euro, a face
    // The cut is the largest character boundary not above the maximum. With 5, the euro sign would
    // need bytes 3 to 5 whole, which takes 6, so the cut is 3. A maximum beyond the text gives the
    // text's own length.
    struct Case {
        size_t maximum, cut;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}, {99, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CutLength(text.c_str(), text.size(), c.maximum), c.cut) << c.maximum;
}

TEST(TextTest, TellsTheLengthOfAWellFormedUtf8Sequence) {
    // Zero stands for every refused sequence and for a plain ASCII byte too, so a caller has to
    // handle plain bytes before reading 0 as an error. The length comes from the lead byte, but
    // the following bytes must also rule out overlong forms, surrogates and values above U+10FFFF.
    struct Case {
        std::string bytes;
        int length;
    } cases[] = {
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"a", 0},                // a plain byte is no sequence
        {"\xC3", 0},             // cut short
        {"\xE2\x82", 0},         // cut short
        {"\xC0\xAF", 0},         // an overlong slash
        {"\xE0\x80\xAF", 0},     // overlong in three bytes
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // past the last code point
        {"\xC3\x41", 0},         // a plain byte where a continuation belongs
        {"\x80", 0},             // a lone continuation
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // The end pointer is what stops the reading of a sequence that is cut short.
        EXPECT_EQ(Utf8SequenceLength(p, p + c.bytes.size()), c.length) << c.bytes.size();
    }
}

TEST(TextTest, DropsACharacterLeftIncompleteAtTheEnd) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // This function gets a length that may already split a character and takes the started one
    // off: 5 bytes end with two of the euro sign's three, so 3 remain.
    struct Case {
        size_t length, complete;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CompleteLength(text.c_str(), c.length), c.complete) << c.length;
    // A byte that starts no character is kept: only a sequence known to be short is dropped.
    EXPECT_EQ(Utf8CompleteLength("ab\xFF", 3), 3u);
}

TEST(EaseTest, RunsFromStartToStartPlusChange) {
    // The arguments are time, start, change and duration. Halfway through, 10 + 20 / 2 = 20 is
    // reached. A steady motion would be at 15 after a quarter of the time, and the eased one must
    // still be below that.
    EXPECT_FLOAT_EQ(EaseInOutCirc(0, 10, 20, 2), 10);
    EXPECT_FLOAT_EQ(EaseInOutCirc(1, 10, 20, 2), 20);
    EXPECT_FLOAT_EQ(EaseInOutCirc(2, 10, 20, 2), 30);
    EXPECT_LT(EaseInOutCirc(0.5f, 10, 20, 2), 15); // slow start
}

} // namespace
