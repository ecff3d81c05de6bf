// ShellExecuteA: opens web addresses in the desktop's browser and starts programs that live in
// the game folder. Nothing goes through a shell: the target and its arguments are an argument
// vector. A started program is never waited for; the opener of a web address is, briefly, so that
// one that could not open the page is reported as a failure.
#include "win32_file.h"
#include "win32_sys.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Documented ShellExecute results (values up to 32 are failures).
const intptr_t kFileNotFound = 2;
const intptr_t kPathNotFound = 3;
const intptr_t kAccessDenied = 5;
const intptr_t kOutOfMemory = 8;
const intptr_t kNoAssociation = 31;
const intptr_t kStarted = 42;

HINSTANCE Result(intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// An executable named `name` on PATH, or empty.
std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t colon = dirs.find(':', pos);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(pos, colon - pos);
        pos = colon + 1;
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Splits a Windows command line into arguments: blanks separate, double quotes group.
std::vector<std::string> SplitArguments(const char* params) {
    std::vector<std::string> args;
    if (!params) return args;
    std::string current;
    bool quoted = false, any = false;
    for (const char* p = params; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += *p;
            any = true;
        }
    }
    if (any) args.push_back(current);
    return args;
}

// Starts argv[0] detached (double fork, so no child is left to reap) in `dir` when given.
// A close-on-exec pipe tells whether the exec itself worked; the program is never waited for.
bool Spawn(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (devnull >= 0) close(devnull);
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        close(report[0]);
        if (fork() != 0) _exit(0);
        setsid();
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
        }
        if (dir.empty() || chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
        char failed = 1;
        ssize_t ignored = write(report[1], &failed, 1);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    if (devnull >= 0) close(devnull);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        char failed;
        ssize_t n;
        while ((n = read(report[0], &failed, 1)) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
    }
    close(report[0]);
    return started;
}

// How long a web address's opener is waited for: an opener that finds no browser says so at once,
// one that found it may keep running as long as the browser does.
constexpr int OPENER_ANSWER_MS = 3000;
std::atomic<int> OpenerAnswerMs{OPENER_ANSWER_MS};

// Runs the desktop's opener on a web address, detached, and waits up to OPENER_ANSWER_MS for it to
// end: its exit status (0 opened), 127 when it could not be started, or 0 when it still runs then
// (it handed the address to a browser that has not returned). A grandchild waits for the opener and
// reports its status through a close-on-exec pipe, so nothing is left for this process to reap.
int RunOpener(const std::string& opener, const char* address) {
    std::vector<std::string> args{opener, address};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        if (devnull >= 0) close(devnull);
        return 127;
    }
    pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        close(status[0]);
        if (fork() != 0) _exit(0);
        setsid();
        pid_t opened = fork();
        if (opened == 0) {
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        int code = 127;
        if (opened > 0) {
            int st = 0;
            while (waitpid(opened, &st, 0) < 0 && errno == EINTR) {
            }
            code = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        }
        const char byte = static_cast<char>(code);
        ssize_t ignored = write(status[1], &byte, 1);
        (void)ignored;
        _exit(0);
    }
    close(status[1]);
    if (devnull >= 0) close(devnull);
    int code = 127;
    if (child > 0) {
        int st = 0;
        while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
        }
        pollfd p{status[0], POLLIN, 0};
        int ready;
        while ((ready = poll(&p, 1, OpenerAnswerMs.load())) < 0 && errno == EINTR) {
        }
        char byte = 0;
        ssize_t n = 0;
        if (ready > 0)
            while ((n = read(status[0], &byte, 1)) < 0 && errno == EINTR) {
            }
        code = ready == 0 ? 0 : n == 1 ? static_cast<unsigned char>(byte) : 127;
    }
    close(status[0]);
    return code;
}

bool IsWebAddress(const char* file) {
    if (!StartsWithIgnoringCase(file, "http://") && !StartsWithIgnoringCase(file, "https://")) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(file); *p; ++p)
        if (*p <= 0x20 || *p == 0x7F) return false; // no blanks or control characters in an address
    return true;
}

// The host path of a program inside the current game folder, or empty when it lies elsewhere.
std::string ProgramInGameFolder(const char* file) {
    std::string text = file;
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text[0] == '/' || text.find(':') != std::string::npos) return {};
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t slash = text.find('/', pos);
        if (slash == std::string::npos) slash = text.size();
        if (text.compare(pos, slash - pos, "..") == 0) return {};
        pos = slash + 1;
    }
    std::string host = plat::HostPath(file);
    char real[PATH_MAX], cwd[PATH_MAX];
    if (!realpath(host.c_str(), real) || !getcwd(cwd, sizeof cwd)) return {};
    std::string root = std::string(cwd) + "/";
    if (std::strncmp(real, root.c_str(), root.size()) != 0) return {}; // a link out of the folder
    return real;
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT) {
    if (!file || !*file) return Result(kFileNotFound);
    if (verb && *verb && _stricmp(verb, "open") != 0) {
        std::fprintf(stderr, "platform: ShellExecute verb \"%s\" refused\n", verb);
        return Result(kNoAssociation);
    }
    if (IsWebAddress(file)) {
        std::string opener = FindOnPath("xdg-open");
        if (opener.empty()) {
            std::fprintf(stderr, "platform: no URL opener (xdg-open) to open %s\n", file);
            return Result(kNoAssociation);
        }
        const int code = RunOpener(opener, file);
        if (code != 0) {
            // The opener's failure is the caller's to report: the page was not opened.
            std::fprintf(stderr, "platform: %s could not open %s (status %d)\n", opener.c_str(), file, code);
            return Result(code == 127 ? kFileNotFound : kNoAssociation);
        }
        return Result(kStarted);
    }
    if (StartsWithIgnoringCase(file, "http") || std::strstr(file, "://") ||
        StartsWithIgnoringCase(file, "mailto:")) {
        std::fprintf(stderr,
                     "platform: ShellExecute of \"%s\" refused (only http and https addresses open)\n", file);
        return Result(kNoAssociation);
    }
    std::string program = ProgramInGameFolder(file);
    if (program.empty()) {
        std::fprintf(stderr,
                     "platform: ShellExecute of \"%s\" refused (not a program inside the game folder)\n",
                     file);
        return Result(kAccessDenied);
    }
    struct stat st;
    if (stat(program.c_str(), &st) != 0) return Result(kFileNotFound);
    if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "platform: ShellExecute of \"%s\" refused (not an executable file)\n", file);
        return Result(kAccessDenied);
    }
    std::string workDir;
    if (dir && *dir) {
        workDir = plat::HostPath(dir);
        if (stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Result(kPathNotFound);
    }
    std::vector<std::string> args{program};
    for (std::string& a : SplitArguments(params))
        args.push_back(std::move(a));
    if (!Spawn(args, workDir)) return Result(kOutOfMemory);
    return Result(kStarted);
}

void plat::SetOpenerAnswerMs(int ms) {
    OpenerAnswerMs.store(ms > 0 ? ms : OPENER_ANSWER_MS);
}
