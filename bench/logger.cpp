// Lines per second through the game's logger: the start-up milestones and the refusals of a bad
// game folder are hundreds of lines, and a hostile server can make every message cost one. The
// echo goes to /dev/null so that the figure is the file's, not the terminal's; the report goes to
// the standard error stream.
#include "base/logger.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

struct LogFolder {
    std::string root;
    LogFolder() {
        char pattern[] = "/tmp/benchlog-XXXXXX";
        root = mkdtemp(pattern);
        chdir(root.c_str());
        std::freopen("/dev/null", "w", stdout);
    }
    ~LogFolder() { std::filesystem::remove_all(root); }
};

LogFolder& Folder() {
    static LogFolder folder;
    return folder;
}

// A refusal as a bad model folder logs it: a path and a reason.
void BM_LogErrorLine(benchmark::State& state) {
    Folder();
    for (auto _ : state)
        Logger::Instance()->Log(LOG_ERROR, "Model information cannot be opened: %s (%s)",
                                "char\\monster\\mire_crawler\\crawler.inf", "no such file");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogErrorLine);

// A server-given name of bytes that are not UTF-8: every byte is escaped.
void BM_LogEscapedName(benchmark::State& state) {
    Folder();
    const std::string name(32, '\xFF');
    for (auto _ : state)
        Logger::Instance()->Log(LOG_GAME, "Unit name: %s", name.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEscapedName);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
