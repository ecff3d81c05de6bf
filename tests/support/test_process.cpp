/*
 * Runs one test of the current test binary in a child process, with extra environment variables
 * and its console in a log file. running() is the polling step: it reaps an ended child, sets pid_
 * to -1 and stores the result in status_. Terminate and Wait go through it, and the destructor
 * asks with SIGTERM before it resorts to SIGKILL.
 */
#include "support/test_process.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {

using namespace std::chrono_literals;

TestProcess::TestProcess(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& log)
    : log_(log) {
    char self[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    // The last flag lets the filter name a test marked DISABLED_, which ordinary runs skip.
    std::vector<std::string> args = {self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
    // The runner's choices were made for this process's tests, not the one run here.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0) vars.emplace_back(*e);
    for (const auto& [name, value] : env)
        vars.push_back(name + "=" + value);
    // Filled only once args and vars are complete, because a growing vector may move its strings
    // and leave these pointers stale.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The scenario's process ending on any path takes this one with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers a parent that ended before prctl was in force, when no death signal would follow.
        if (::getppid() != parent) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        // O_TRUNC empties the file, so Log() shows this run alone.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

TestProcess::~TestProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (Wait(10s) >= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool TestProcess::running() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // An exit code passes through unchanged; a crash by SIGSEGV (11) gives 128 + 11 = 139.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ > 0;
}

void TestProcess::Terminate() {
    // Asking running() first reaps a child that has ended, so no signal goes to a process id that
    // is no longer its own.
    if (running()) ::kill(pid_, SIGTERM);
}

std::string TestProcess::Log() const {
    std::ifstream in(log_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int TestProcess::Wait(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    // Checked afresh, so a child that ends during the last sleep still yields its status instead
    // of -1.
    return running() ? -1 : status_;
}

} // namespace testing_support
