/*
 * Forks and executes the server with its console going to a log file, then follows the child
 * through that file and through waitpid. pid_ stays above 0 until Stop, Kill or Alive has reaped
 * the child; the one that does sets it to -1 and leaves the result in status_, which Stop returns
 * from then on. Log searches begin at from_, the size the log had before the launch.
 */
#include "support/server_process.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

using namespace std::chrono_literals;

namespace {
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

ServerProcess::ServerProcess(const std::string& folder, const std::string& settings, const std::string& log)
    : log_(log), from_(ReadWhole(log).size()) {
    const std::string program = std::string(GAME_BUILD_DIR) + "/server";
    std::vector<std::string> args = {program, folder, "--settings", settings};
    // The pointers lead into the strings of args, so args must not change between here and execve;
    // the null entry ends the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test process that ends on any path (a crash among them) takes the server with it:
        // SIGTERM, which saves and ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would send no signal; the changed parent id
        // reveals that case.
        if (::getppid() != parent) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    // Exit codes and signal results are never negative, so a value below 0 means the child
    // outlived the 30 seconds.
    if (Stop(30s) < 0) Kill();
}

std::string ServerProcess::Log() const {
    return ReadWhole(log_);
}

bool ServerProcess::WaitForLog(const std::string& text, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (Logged(text)) return true;
        if (!Alive()) break;
        std::this_thread::sleep_for(10ms);
    }
    // One more look catches text written between the last read and the child's end or the bound.
    return Logged(text);
}

bool ServerProcess::Logged(const std::string& text) const {
    const std::string log = Log();
    return log.size() > from_ && log.find(text, from_) != std::string::npos;
}

int ServerProcess::Stop(std::chrono::milliseconds bound) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // An exit with code 3 gives 3; death by SIGTERM (15) gives 128 + 15 = 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(10ms);
    }
    // pid_ is kept here, so a later Stop or Kill still reaches the child.
    return -1;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = 128 + SIGKILL;
}

bool ServerProcess::Alive() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ > 0;
}

} // namespace testing_support
