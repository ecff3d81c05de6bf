// The fatal-signal handler that stands in for minidumps: a text report of the signal and the
// backtrace, written without touching the heap, then the end of the process.
#include "dbghelp.h"
#include "win32_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kMaxFrames = 64;
const size_t kPathSize = 1024;

// Everything the handler reads is fixed before a crash can happen.
char g_reportPath[kPathSize];
char g_tempPath[kPathSize + 8];
char g_reportDir[kPathSize];
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::once_flag g_installOnce;
std::atomic<long> g_crashingThread{0};
alignas(16) char g_altStack[64 * 1024];
void* g_frames[kMaxFrames];

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// A fixed buffer that text and numbers are appended to; excess is dropped.
struct Line {
    char text[256];
    size_t length = 0;
    void Add(const char* s) {
        while (*s && length < sizeof text)
            text[length++] = *s++;
    }
    void AddDecimal(unsigned long value) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        while (n && length < sizeof text)
            text[length++] = digits[--n];
    }
    void AddHex(uintptr_t value) {
        Add("0x");
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
            if (length < sizeof text) text[length++] = "0123456789abcdef"[(value >> shift) & 15];
    }
};

void WriteAll(int fd, const char* data, size_t length) {
    while (length) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteReport(int fd, const Line& header, int frames) {
    WriteAll(fd, header.text, header.length);
    backtrace_symbols_fd(g_frames, frames, fd);
}

// The report into its file (through a temporary name, owner-only) and onto standard error.
void WriteReportFiles(const Line& header, int frames) {
    bool written = false;
    if (g_reportPath[0]) {
        unlink(g_tempPath);
        int fd = open(g_tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);
            WriteReport(fd, header, frames);
            fsync(fd);
            close(fd);
            written = rename(g_tempPath, g_reportPath) == 0;
        }
    }
    WriteReport(STDERR_FILENO, header, frames);
    if (written) {
        Line where;
        where.Add("report written to ");
        where.Add(g_reportPath);
        where.Add("\n");
        WriteAll(STDERR_FILENO, where.text, where.length);
    }
}

// The report's folders, made now, before any crash: the handler itself only writes the file.
// The parents are ordinary folders of the game folder; the last one is the owner's alone.
void MakeReportFolders() {
    if (!g_reportDir[0]) return;
    char path[kPathSize];
    std::memcpy(path, g_reportDir, std::strlen(g_reportDir) + 1);
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        mkdir(path, 0755);
        *p = '/';
    }
    mkdir(path, 0700);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    long self = static_cast<long>(syscall(SYS_gettid));
    long expected = 0;
    if (!g_crashingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) _exit(128 + sig); // the report itself failed
        for (;;)
            pause(); // another thread is writing the report and will end the process
    }
    int frames = backtrace(g_frames, kMaxFrames);

    Line header;
    header.Add("Crash report\nsignal: ");
    header.AddDecimal(static_cast<unsigned long>(sig));
    header.Add(" (");
    header.Add(SignalName(sig));
    header.Add(")\ncode: ");
    header.AddDecimal(info ? static_cast<unsigned long>(info->si_code) : 0);
    if (info && info->si_code > 0 && sig != SIGABRT) { // a fault, not a signal sent by a process
        header.Add("\naddress: ");
        header.AddHex(reinterpret_cast<uintptr_t>(info->si_addr));
    }
    header.Add("\nprocess: ");
    header.AddDecimal(static_cast<unsigned long>(getpid()));
    header.Add("\nthread: ");
    header.AddDecimal(static_cast<unsigned long>(self));
    header.Add("\nbacktrace:\n");

    WriteReportFiles(header, frames);
    _exit(128 + sig);
}

void InstallHandler() {
    // backtrace loads its unwinder on first use, which allocates: do that now, not in a crash.
    void* prime[2];
    backtrace(prime, 2);
    // An alternate stack lets a stack overflow still be reported (on the installing thread).
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alt{};
        alt.ss_sp = g_altStack;
        alt.ss_size = sizeof g_altStack;
        sigaltstack(&alt, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    std::call_once(g_installOnce, InstallHandler);
    return g_filter.exchange(filter);
}

namespace plat {

void WriteCrashReportNow(DWORD exceptionCode, const void* address) {
    int frames = backtrace(g_frames, kMaxFrames);
    Line header;
    header.Add("Crash report\nexception: ");
    header.AddHex(exceptionCode);
    header.Add("\naddress: ");
    header.AddHex(reinterpret_cast<uintptr_t>(address));
    header.Add("\nprocess: ");
    header.AddDecimal(static_cast<unsigned long>(getpid()));
    header.Add("\nbacktrace:\n");
    WriteReportFiles(header, frames);
}

void SetCrashReportPath(const char* path) {
    g_reportPath[0] = '\0'; // off while the texts change
    if (!path || !*path) return;
    size_t n = std::strlen(path);
    if (n >= kPathSize) return;
    char text[kPathSize];
    for (size_t i = 0; i <= n; ++i)
        text[i] = path[i] == '\\' ? '/' : path[i];
    std::memcpy(g_reportDir, text, n + 1);
    char* slash = std::strrchr(g_reportDir, '/');
    if (slash)
        *slash = '\0';
    else
        g_reportDir[0] = '\0';
    std::memcpy(g_tempPath, text, n);
    std::memcpy(g_tempPath + n, ".tmp", 5);
    MakeReportFolders();
    std::memcpy(g_reportPath, text, n + 1);
}

} // namespace plat

BOOL MiniDumpWriteDump(HANDLE, DWORD, HANDLE file, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION exception,
                       PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION) {
    std::string text = "Crash report\n";
    if (exception && exception->ExceptionPointers && exception->ExceptionPointers->ExceptionRecord) {
        const EXCEPTION_RECORD* record = exception->ExceptionPointers->ExceptionRecord;
        char line[96];
        std::snprintf(line, sizeof line, "exception: 0x%08X at %p\n", record->ExceptionCode,
                      record->ExceptionAddress);
        text += line;
    }
    text += "backtrace:\n";
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    char** names = backtrace_symbols(frames, count);
    for (int i = 0; i < count; ++i) {
        text += names ? names[i] : "?";
        text += '\n';
    }
    std::free(names);
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}
