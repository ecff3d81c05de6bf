/*
 * Checks how CSystem turns facts about the platform into the small numbers its callers use. The
 * mappings of versions and languages are static and take their input as arguments, so tables cover
 * systems other than the running one. The remaining queries are compared with what sysconf and
 * geteuid report, or with a relation between two of the object's own answers. OpenURL is called
 * only with addresses it must refuse, so no test opens a browser.
 */
#include "base/system_info.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

TEST(CSystemTest, MapsVersionsToTheCodesTheLoginRequestCarries) {
    // Versions 5.0 and 5.1 ignore the server flag, and at 5.2 only the R2 flag decides between 3
    // and 4. At 6.0 the server has the higher code of its pair, from 6.1 on the lower one.
    // Versions without an entry, such as 6.4 or 11.0, give 0.
    struct Case {
        unsigned major, minor;
        int server, serverR2;
        int code;
    } cases[] = {
        {5, 0, 0, 0, 1},   {5, 0, 1, 0, 1},   {5, 1, 0, 0, 2}, {5, 1, 1, 0, 2},  {5, 2, 0, 0, 3},
        {5, 2, 1, 1, 4},   {5, 2, 0, 1, 4},   {6, 0, 0, 0, 5}, {6, 0, 1, 0, 6},  {6, 1, 0, 0, 8},
        {6, 1, 1, 0, 7},   {6, 2, 0, 0, 10},  {6, 2, 1, 0, 9}, {6, 3, 0, 0, 12}, {6, 3, 1, 0, 11},
        {10, 0, 0, 0, 14}, {10, 0, 1, 0, 13}, {4, 0, 0, 0, 0}, {6, 4, 0, 0, 0},  {10, 1, 0, 0, 0},
        {11, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSystem::VersionCode(c.major, c.minor, c.server, c.serverR2), c.code)
            << c.major << "." << c.minor << (c.server ? " server" : " workstation");
}

TEST(CSystemTest, ThisSystemReportsTheCurrentWorkstationCode) {
    CSystem system;
    // 14 is the code of a 10.0 workstation in the table above.
    EXPECT_EQ(system.GetWindowsVersion(), 14);
    EXPECT_EQ(system.IsVistaOrLater(), 1);
}

TEST(CSystemTest, MapsLanguageIdsToLanguageCodes) {
    // The whole id decides, not only its primary language in the low ten bits: 0x0404 and 0x0C04
    // share those bits, yet give 0 and 2. Ids outside the mapping give 0.
    struct Case {
        LANGID id;
        int code;
    } cases[] = {
        {0x0412, 1}, {0x0004, 2}, {0x0C04, 2}, {0x1004, 2}, {0x1404, 2}, {0x7C04, 2}, {0x0404, 0},
        {0x0804, 0}, {0x0411, 3}, {0x041E, 4}, {0x042A, 5}, {0x0409, 0}, {0x0000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSystem::LanguageCode(c.id), c.code) << std::hex << c.id;
}

TEST(CSystemTest, ChoosesTheIdleSleepFromTheProcessorCount) {
    CSystem system;
    int processors = system.GetProcessorCount();
    ASSERT_GE(processors, 1);
    EXPECT_EQ(system.IsMultiProcessor(), processors > 1 ? 1 : 0);
    EXPECT_EQ(system.GetIdleSleepTime(), processors > 2 ? 50 : processors == 2 ? 100 : 250);
}

TEST(CSystemTest, ReportsMemoryInItsOwnUnit) {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    // For 8 GiB this unit gives 8388, where MiB would give 8192. That gap is just under the 5
    // percent tolerance applied below.
    unsigned long long expected =
        static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 1024000u;
    // Units of 1,024,000 bytes, not of 1 MiB; the platform may count a little less than the
    // kernel's page total.
    double reported = CSystem::GetTotalMemory();
    EXPECT_GT(reported, 0);
    EXPECT_NEAR(reported, static_cast<double>(expected), static_cast<double>(expected) * 0.05);
}

TEST(CSystemTest, IsElevatedAsTheTokenSays) {
    CSystem system;
    // The token of this system is the process's effective user.
    EXPECT_EQ(system.IsElevated(), geteuid() == 0 ? 1 : 0);
}

TEST(CSystemTest, RefusesAddressesThatDoNotStartWithHttp) {
    CSystem system;
    const std::string longFtp = "ftp://" + std::string(400, 'a');
    // The prefix is compared exactly and at the very start, so capitals and a leading blank are
    // refused. "htt" is shorter than the prefix and must not be read beyond its end.
    for (const char* url : {"ftp://example.org/file", "", "HTTP://example.org", " http://example.org",
                            "file:///etc/passwd", "htt", longFtp.c_str()})
        EXPECT_EQ(system.OpenURL(url), 0) << url;
    EXPECT_EQ(system.OpenURL(nullptr), 0);
    // The address is checked after formatting: the format string itself begins with a placeholder.
    EXPECT_EQ(system.OpenURLFormat("%s://%s", "ftp", std::string(400, 'b').c_str()), 0);
}

} // namespace
