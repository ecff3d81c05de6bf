// The built server program run on a game folder for the tests that drive it whole: started with
// the settings file given, its console into a log file, and stopped (SIGTERM, then SIGKILL if it
// will not end) when the object goes, whatever path the test took.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace testing_support {

class ServerProcess {
  public:
    // Starts build/<preset>/server on the folder with the settings file; the console is appended
    // to the log file. The environment is the test process's.
    ServerProcess(const std::string& folder, const std::string& settings, const std::string& log);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return pid_ > 0; }
    std::string Log() const;
    // Waits until this start's part of the log (the file keeps the earlier starts') holds the text,
    // the program ended or the bound passed.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds bound);
    bool Logged(const std::string& text) const;
    // SIGTERM, then waits (bounded) for the end: the exit status, or -1 when it did not end.
    int Stop(std::chrono::milliseconds bound);
    // SIGKILL, as a crash or a power cut ends it: nothing of its shutdown runs. Waits for the end.
    void Kill();

  private:
    bool Alive();
    std::string log_;
    size_t from_; // where this start's part of the log begins
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace testing_support
