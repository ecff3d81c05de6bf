/*
 * Checks what the crash reporter leaves behind when the process dies. Tests that crash or install
 * a reporter fork a child, build the Mini_Dump there and let the child end, while the parent
 * judges the exit status and the report on disk. This keeps the registered instance out of the
 * test process, which the test of the filter without an instance relies on. Path building and
 * registration are also tried in a child, with the result passed back as its exit code. The filter
 * without an instance and the dump callback are called directly in the test process.
 */
#include "app/crash_dump.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::ScopedGameDir;

namespace {

// Runs body in a child process: its exit status, or -signal when a signal killed it.
int RunInChild(const std::function<void()>& body) {
    pid_t child = fork();
    if (child == 0) {
        body();
        // _exit skips the destructors and exit handlers the child inherited from the test runner.
        // A body that returns normally counts as status 0.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A crash handler that exits by itself after SIGSEGV gives 139 (128 + 11); a child killed by
    // the signal gives -11, so the two can't be confused.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A real access violation that no sanitizer reports first: a write to a read-only page.
void WriteToReadOnlyPage() {
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

std::string ModuleFileName() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so one byte was held back for it. A failed call returns -1 and
    // leaves an empty path.
    path[n > 0 ? n : 0] = '\0';
    std::string text = path;
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole text is returned.
    return text.substr(text.rfind('/') + 1);
}

TEST(CrashDumpTest, CrashingChildLeavesAnOwnerOnlyReportAndExitsNonZero) {
    ScopedGameDir game;
    game.dir().write("savedata/.keep", "");
    struct Case {
        const char* name;
        int sig;
        std::function<void()> crash;
    } cases[] = {
        {"SIGSEGV", SIGSEGV, WriteToReadOnlyPage}, {"SIGABRT", SIGABRT, [] { std::abort(); }},
        {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }}, {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
        {"SIGILL", SIGILL, [] { raise(SIGILL); }},
    };
    const std::string report = "savedata/crash/" + ModuleFileName() + ".dmp";
    for (const Case& c : cases) {
        // An older report of the same name, readable by everyone, is replaced.
        if (game.dir().exists(report)) chmod(game.dir().file(report).c_str(), 0644);
        int status = RunInChild([&] {
            Mini_Dump writer;
            c.crash();
        });
        EXPECT_EQ(status, 128 + c.sig) << c.name;
        std::string text = game.dir().read(report);
        EXPECT_NE(text.find("signal: " + std::to_string(c.sig) + " (" + c.name + ")"), std::string::npos)
            << c.name << "\n"
            << text;
        EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << c.name;
        EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 6) << c.name << ": frames listed";
        struct stat st;
        ASSERT_EQ(stat(game.dir().file(report).c_str(), &st), 0) << c.name;
        // The 0644 set before the crash must not survive. From the second case on, this also
        // proves that an existing report's mode isn't inherited.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
        EXPECT_FALSE(game.dir().exists(report + ".tmp")) << c.name;
    }
}

TEST(CrashDumpTest, CrashInAFreshGameFolderLeavesItsReport) {
    ScopedGameDir game; // no savedata folder
    int status = RunInChild([] {
        Mini_Dump writer; // makes savedata/crash when installed
        WriteToReadOnlyPage();
    });
    EXPECT_EQ(status, 128 + SIGSEGV);
    const std::string report = "savedata/crash/" + ModuleFileName() + ".dmp";
    EXPECT_NE(game.dir().read(report).find("signal: 11 (SIGSEGV)"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(game.dir().file("savedata/crash").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CrashDumpTest, FirstInstanceRegistersAndLaterOnesChangeNothing) {
    ScopedGameDir game;
    int status = RunInChild([] {
        Mini_Dump first;
        Mini_Dump second;
        // Expectations failing in the child would not reach the parent's results, so the checks
        // are gathered in one flag.
        bool ok = RegisteredMiniDump == &first;
        // The call returns the filter that was installed before it, and removes it; that matters
        // only to this child.
        ok = ok && SetUnhandledExceptionFilter(nullptr) == CrashFilter;
        ok = ok && std::string(first.dumpPath) == "savedata\\crash\\" + ModuleFileName() + ".dmp";
        ok = ok && second.dumpPath[0] == '\0';
        _exit(ok ? 0 : 1);
    });
    EXPECT_EQ(status, 0);
}

TEST(CrashDumpTest, CaughtExceptionIsReportedAndEndsTheProcessNonZero) {
    ScopedGameDir game;
    game.dir().write("savedata/.keep", "");
    // An older dump of the same name is replaced whole.
    game.dir().write("savedata/crash/" + ModuleFileName() + ".dmp", std::string(20000, 'x'));
    int status = RunInChild([] {
        Mini_Dump writer;
        EXCEPTION_RECORD record = {};
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        EXCEPTION_POINTERS pointers = {&record, nullptr};
        // If the filter returned, the child would end with 0, so the status below shows that the
        // filter itself ended the process.
        CrashFilter(&pointers);
    });
    // Only the low eight bits of an exit code reach the parent, so this holds only for a code from
    // 0 to 255.
    EXPECT_EQ(status, static_cast<int>(CRASH_EXIT_CODE));
    std::string text = game.dir().read("savedata/crash/" + ModuleFileName() + ".dmp");
    EXPECT_EQ(text.rfind("Crash report\n", 0), 0u) << text;
    EXPECT_NE(text.find("exception: 0xC0000005"), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << text;
    // A report shorter than the 20000 old bytes, written over them without truncation, would leave
    // a long run of x at its end.
    EXPECT_EQ(text.find(std::string(64, 'x')), std::string::npos) << "the older dump was not replaced";
}

TEST(CrashDumpTest, FilterWithoutAnInstanceMakesTheFolderAndContinuesTheSearch) {
    ScopedGameDir game;
    game.dir().write("savedata/.keep", "");
    ASSERT_EQ(RegisteredMiniDump, nullptr);
    EXPECT_EQ(CrashFilter(nullptr), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_TRUE(IsDirectory("savedata\\crash"));
    EXPECT_FALSE(IsDirectory("savedata\\.keep"));
}

// The path is the folder, the module's name and ".dmp"; a name too long for the path is cut so
// that the path still ends in ".dmp" within its buffer.
TEST(CrashDumpTest, DumpPathKeepsItsFolderAndEndingForAnyModuleName) {
    ScopedGameDir game;
    int status = RunInChild([] {
        Mini_Dump writer;
        bool ok = true;
        for (size_t length : {size_t(10), size_t(200), size_t(259)}) {
            std::string name(length, 'a');
            std::snprintf(writer.moduleFileName, sizeof writer.moduleFileName, "%s", name.c_str());
            writer.MakeDumpPath();
            const std::string path = writer.dumpPath;
            ok = ok && path.rfind("savedata\\crash\\a", 0) == 0;
            ok = ok && path.size() >= 4 && path.compare(path.size() - 4, 4, ".dmp") == 0;
            ok = ok && path.size() < sizeof writer.dumpPath;
            // The folder takes 15 characters and the ending 4, so a 200-character name makes a
            // path of 219 that must come out whole. Only the 259-character name may be cut.
            ok = ok && (length > 200 || path == "savedata\\crash\\" + name + ".dmp");
        }
        _exit(ok ? 0 : 1);
    });
    EXPECT_EQ(status, 0);
}

TEST(CrashDumpTest, DumpCallbackAsksForNoMemoryAndStopsCancelChecksAfterward) {
    testing_support::ScopedValue<int> asked{MiniDumpMemoryAsked, 0};
    MINIDUMP_CALLBACK_INPUT input = {};
    MINIDUMP_CALLBACK_OUTPUT output = {};
    EXPECT_FALSE(MiniDumpCallback(nullptr, nullptr, &output));
    EXPECT_FALSE(MiniDumpCallback(nullptr, &input, nullptr));
    for (ULONG type :
         {ModuleCallback, ThreadCallback, ThreadExCallback, IncludeThreadCallback, IncludeModuleCallback}) {
        input.CallbackType = type;
        EXPECT_TRUE(MiniDumpCallback(nullptr, &input, &output)) << type;
    }
    // Cancel is asked before and after the memory request because the answer depends on
    // MiniDumpMemoryAsked: checks go on while it is 0 and stop once the memory callback has set it
    // to 1.
    input.CallbackType = CancelCallback;
    EXPECT_TRUE(MiniDumpCallback(nullptr, &input, &output));
    EXPECT_TRUE(output.CheckCancel);
    EXPECT_FALSE(output.Cancel);
    input.CallbackType = MemoryCallback;
    EXPECT_FALSE(MiniDumpCallback(nullptr, &input, &output));
    EXPECT_EQ(MiniDumpMemoryAsked, 1);
    input.CallbackType = CancelCallback;
    EXPECT_TRUE(MiniDumpCallback(nullptr, &input, &output));
    EXPECT_FALSE(output.CheckCancel);
    input.CallbackType = 7;
    EXPECT_FALSE(MiniDumpCallback(nullptr, &input, &output));
}

} // namespace
