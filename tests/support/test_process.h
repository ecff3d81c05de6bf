// This test program run again as a process of its own, on one test only, for a scenario that needs
// two clients at once (each client is a process's globals): its output goes to a log file, the
// environment is the test process's less the runner's own choices (filter, shards, repeats,
// shuffles) plus the values given, and it ends when the object goes, whatever path the test took.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testing_support {

class TestProcess {
  public:
    // Runs the named test (a disabled one too) of this program.
    TestProcess(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                const std::string& log);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool running();
    std::string Log() const;
    // Sends the signal a system's stop sends (SIGTERM) while it runs.
    void Terminate();
    // Waits (bounded) for the end: the exit status, or -1 when it did not end.
    int Wait(std::chrono::milliseconds bound);

  private:
    std::string log_;
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace testing_support
