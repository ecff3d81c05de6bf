/*
 * Checks the system information calls against what the host reports through its own interfaces,
 * such as the scheduler affinity, sysconf and the process ids, and against fixed values where the
 * answer does not depend on the machine. Many outputs start with a value the call should not
 * return, so a call that succeeds without writing is noticed. The other cases cover records whose
 * size field is wrong, short buffers, unknown handles, process exit and the process list.
 */
#include "win32.h"
#include "support/guards.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sched.h>
#include <unistd.h>

namespace {

// The process's processors are those the kernel lets it run on, within the system's; only the
// calling process is known.
TEST(SystemInfoTest, TheProcessAffinityIsTheProcessorsItMayRunOn) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    int bits = 0;
    // Each round clears the lowest set bit, so the rounds count the processors: 1011 becomes 1010,
    // 1000, then 0, which makes 3.
    for (DWORD_PTR m = process; m; m &= m - 1)
        ++bits;
    EXPECT_EQ(bits, CPU_COUNT(&set));
    EXPECT_NE(process, DWORD_PTR{0});
    // No bit may be set for the process that the system mask lacks.
    EXPECT_EQ(process & ~system, DWORD_PTR{0});
    EXPECT_FALSE(GetProcessAffinityMask(reinterpret_cast<HANDLE>(0x1234), &process, &system));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
}

TEST(SystemInfoTest, ReportsProcessorsAndAFixedWindowsVersion) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_GT(si.dwPageSize, 0u);

    OSVERSIONINFOEXA ex{};
    // The size field tells the call which of the two record layouts it was given, as both arrive
    // through the same pointer type.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    // The plain record is filled without touching anything past its end.
    struct {
        OSVERSIONINFOA info;
        BYTE guard[8];
    } plain;
    std::memset(&plain, 0xAB, sizeof plain);
    // Set after the fill, which would otherwise overwrite it.
    plain.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    ASSERT_TRUE(GetVersionExA(&plain.info));
    EXPECT_EQ(plain.info.dwMajorVersion, 10u);
    EXPECT_EQ(plain.guard[0], 0xAB);

    OSVERSIONINFOA wrong{};
    // Matches neither record layout, so the call must refuse it.
    wrong.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&wrong));
}

TEST(SystemInfoTest, ReportsMemory) {
    MEMORYSTATUSEX ms{};
    EXPECT_FALSE(GlobalMemoryStatusEx(&ms)); // dwLength not set
    ms.dwLength = sizeof ms;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
    EXPECT_GT(ms.ullTotalPhys, 0u);
    EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
}

TEST(SystemInfoTest, MapsTheLocaleToALanguageId) {
    struct Case {
        const char* lang;
        LANGID id;
    } cases[] = {
        {"ko_KR.UTF-8", 0x0412}, {"zh_CN.UTF-8", 0x0804}, {"zh_TW", 0x0404},       {"ja_JP.UTF-8", 0x0411},
        {"th_TH", 0x041E},       {"vi_VN", 0x042A},       {"en_US.UTF-8", 0x0409}, {"C", 0x0409},
        {"pt_BR", 0x0416},       {"xx_YY", 0x0409},
    };
    // All three variables are cleared first, so the language of the machine running the test
    // cannot decide the result.
    testing_support::ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
        lang("LANG", nullptr);
    // The table also covers names without an encoding suffix, and both "C" and an unknown
    // language, which fall back to 0x0409.
    for (const Case& c : cases) {
        lang.Set(c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.lang;
    }
    all.Set("ja_JP"); // overrides LANG
    EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
    all.Set(nullptr);
    lang.Set(nullptr);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
}

TEST(SystemInfoTest, ElevationFollowsTheEffectiveUser) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // 99 is neither of the two expected answers, so the comparison below fails if the field is
    // left alone.
    TOKEN_ELEVATION elevation{99};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size));
    EXPECT_EQ(size, sizeof elevation);
    EXPECT_EQ(elevation.TokenIsElevated, geteuid() == 0 ? 1u : 0u);
    // Two bytes cannot hold the record, so the call must fail.
    EXPECT_FALSE(GetTokenInformation(token, TokenElevation, &elevation, 2, &size));
    EXPECT_TRUE(CloseHandle(token));
}

TEST(SystemInfoTest, NamesAndSerialAreStableAndFitTheBuffer) {
    char name[32];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(std::strlen(name), size);
    char tiny[4];
    // The size goes in as the capacity and comes back as the length without the terminator. Four
    // bytes therefore leave room for at most three characters, and a longer name is cut to a
    // prefix instead of failing.
    size = sizeof tiny;
    ASSERT_TRUE(GetComputerNameA(tiny, &size));
    EXPECT_LE(size, 3u);
    EXPECT_EQ(std::strncmp(tiny, name, size), 0);

    // Different start values, so the two cannot be equal unless the calls write a serial.
    DWORD a = 1, b = 2;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &a, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &b, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(a, b);
}

TEST(SystemInfoTest, ModulesAreNeverLoaded) {
    EXPECT_EQ(LoadLibraryA("Game.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("kernel32"), "GetSystemFirmwareTable"), nullptr);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(SystemInfoDeathTest, ExitProcessEndsWithTheCode) {
    // The exit runs in a child process, so the test program itself survives and can check the
    // code.
    EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(TerminateProcess(GetCurrentProcess(), 4), ::testing::ExitedWithCode(4), "");
    EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(uintptr_t{0x1234}), 0));
}

} // namespace

namespace {

TEST(ProcessSnapshotTest, ListsThisProcessUnderItsExecutableName) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // The caller must fill in the record's size before the first call.
    entry.dwSize = sizeof entry;
    bool found = false;
    int count = 0;
    for (BOOL ok = Process32First(snap, &entry); ok; ok = Process32Next(snap, &entry)) {
        ++count;
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            found = true;
            // Ties the test to the name of the built executable: renaming that program means
            // changing this string.
            EXPECT_STREQ(entry.szExeFile, "test_platform");
            EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(getppid()));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_GT(count, 0);
    // The walk ends with a false return both at the end of the list and on an error, and this code
    // tells them apart. It is read before the handle is closed, since a later call could replace
    // it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(CloseHandle(snap));
}

} // namespace
