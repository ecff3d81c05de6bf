/*
 * Checks the conversions between UTF-8 and UTF-16, with UTF-8 also standing as the process's ANSI
 * code page, and the byte and string helpers that depend on it. The two helpers convert whole
 * strings by asking for the size first and filling a buffer of that size second. The tests then
 * cover counted and terminated input, short buffers, malformed bytes, lead bytes and case folding.
 */
#include "win32.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The source length is passed, so no terminator is counted in n, and the second call must write
// exactly as much as the first announced.
std::u16string ToWide(const std::string& s) {
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n), n);
    return out;
}

std::string ToUtf8(const std::u16string& w) {
    int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                                  nullptr),
              n);
    return out;
}

TEST(CodePageTest, RoundTripsUtf8ThroughUtf16) {
    const char* texts[] = {"plain", "한국어 텍스트", "中文", "ไทย", "Tiếng Việt", "emoji 😀 end", ""};
    for (const char* t : texts) {
        if (!*t) continue;
        EXPECT_EQ(ToUtf8(ToWide(t)), t);
    }
    // U+1F600 lies above the 16-bit range. Less 0x10000 it is 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(ToWide("😀"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST(CodePageTest, MinusOneCountsTheTerminatorAndZeroQueriesTheSize) {
    WCHAR w[260];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 260), 4);
    EXPECT_EQ(w[3], 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3), 0); // no room for the terminator
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 260), 0);

    char out[8];
    // Two syllables of three bytes and the terminator make 7. A buffer of 5 would end inside the
    // second syllable, so the call fails.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"가나", -1, nullptr, 0, nullptr, nullptr), 7);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"가나", -1, out, 5, nullptr, nullptr),
              0); // never cut a sequence
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"가나", -1, out, 8, nullptr, nullptr), 7);
    EXPECT_STREQ(out, "가나");
}

TEST(CodePageTest, ReplacesInvalidInputUnlessAskedToFail) {
    // A literal is split after \xFF because the b behind it would be read as one more hex digit.
    struct Case {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xE4\xB8"
         "x",
         u"\uFFFDx"},                            // a cut sequence is one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToWide(c.bytes), c.wide);
    WCHAR w[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, w, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    BOOL used = FALSE;
    char out[8];
    // A surrogate without its partner becomes the three bytes of U+FFFD. With the a and the
    // terminator that makes 5, and the used flag reports the replacement.
    const WCHAR lone[] = {u'a', 0xD800, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, out, 8, nullptr, &used), 5);
    EXPECT_TRUE(used);
    EXPECT_STREQ(out, "a\xEF\xBF\xBD");
}

// 0xC1 could only start an overlong form and 0xF5 would pass U+10FFFF, so neither leads. Bytes
// that lead nothing have length 1, which lets a scan move on.
TEST(CodePageTest, LeadBytesAndSequenceLengths) {
    struct Case {
        BYTE b;
        BOOL lead;
        int length;
    } cases[] = {{'A', FALSE, 1}, {0x80, FALSE, 1}, {0xC1, FALSE, 1}, {0xC2, TRUE, 2}, {0xDF, TRUE, 2},
                 {0xE0, TRUE, 3}, {0xEF, TRUE, 3},  {0xF0, TRUE, 4},  {0xF4, TRUE, 4}, {0xF5, FALSE, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsDBCSLeadByte(c.b), c.lead) << int(c.b);
        EXPECT_EQ(IsDBCSLeadByteEx(CP_ACP, c.b), c.lead);
        EXPECT_EQ(plat::Utf8SequenceLength(c.b), c.length);
    }
}

TEST(CodePageTest, CaseInsensitiveCompareFoldsAsciiOnly) {
    EXPECT_EQ(_stricmp("Image\\DovArada", "image\\dovarada"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_GT(_stricmp("b", "A"), 0);
    // The underscore is 0x5F, below a at 0x61 but above A at 0x41, so folding to upper case would
    // turn the order round.
    EXPECT_LT(_stricmp("_", "a"), 0); // folds to lower case, as the runtime does
    // The limit of 11 ends both names after .ini, before the -x.
    EXPECT_EQ(_strnicmp("LUNCHER.ini", "luncher.INI-x", 11), 0);
    EXPECT_NE(_stricmp("É", "é"), 0);
    char s[] = "MiXeD.Ini";
    EXPECT_STREQ(_strlwr(s), "mixed.ini");
    EXPECT_STREQ(_strupr(s), "MIXED.INI");
}

} // namespace
