// The two tables the game server readies at its start that cost the most to make: the unit table
// (2,048 units of 23 KB each, readied from zero) and the area table (a stage for every field
// whose stage file the game folder holds, with its spawn points, characters and spawn settings;
// most fields of the sample folder have none), in a copy of the sample game folder.
//
// A server makes them once, in a new process, and most of their cost is memory written for the
// first time. So each iteration makes the table in a process of its own (forked from this one)
// and frees it as the shutdown does; the time reported is that process's processor time for the
// table, and page_faults the pages it had to be given meanwhile. In this process the allocator
// would hand back the memory of the iteration before, which a starting server never has. Run it
// on one quiet core:
//   taskset -c 0 build/release/bench/bench_server_start
// The tests run the server under AddressSanitizer, whose allocator gives every large block fresh
// memory (a stage looked for in vain costs there what it does not in the release build); to time
// that, build the benchmarks with the asan preset in a folder of their own:
//   cmake --preset asan -B build/asanbench -DGAME_BENCH=ON -DGAME_TESTS=OFF -DGAME_FUZZ=OFF
//   cmake --build build/asanbench -j3 --target bench_server_start
#include "engine/engine_math.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "win32.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The sample folder's fields and the server's files of them, copied once for every run.
class GameFolder {
  public:
    GameFolder() {
        char pattern[] = "/tmp/bench_server_start_XXXXXX";
        dir_ = mkdtemp(pattern);
        for (const char* folder : {"field", "gameserver"})
            fs::copy(fs::path(GAME_DATA_DIR) / folder, fs::path(dir_) / folder, fs::copy_options::recursive);
        if (!getcwd(previous_, sizeof previous_) || chdir(dir_.c_str()) != 0) std::abort();
        InitSinCosTables();
    }
    ~GameFolder() {
        if (chdir(previous_) != 0) std::abort();
        fs::remove_all(dir_);
    }

  private:
    std::string dir_;
    char previous_[4096] = {};
};

GameFolder& TheFolder() {
    static GameFolder folder;
    return folder;
}

struct Cost {
    double seconds = 0; // processor time
    long faults = 0;    // pages given
    int result = 0;
};

Cost Measure() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9, u.ru_minflt, 0};
}

// Runs work in a new process and gives what it cost there, with work's answer.
template <class Work> Cost InNewProcess(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        close(pipeEnds[0]);
        const Cost before = Measure();
        const int result = work();
        const Cost after = Measure();
        const Cost cost{after.seconds - before.seconds, after.faults - before.faults, result};
        const bool sent = write(pipeEnds[1], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    Cost cost;
    const bool got = read(pipeEnds[0], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return cost;
}

// Times work in a new process each iteration; its answer, if named, is reported too.
template <class Work> void Run(benchmark::State& state, Work work, const char* answer = nullptr) {
    long faults = 0;
    int result = 0;
    for (auto _ : state) {
        const Cost cost = InNewProcess(work);
        state.SetIterationTime(cost.seconds);
        faults += cost.faults;
        result = cost.result;
    }
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    if (answer) state.counters[answer] = result;
}

int MakeUnitTable() {
    if (SetPlayerCapacity(DEFAULT_PLAYER_CAPACITY) != 1 || !AllocServerMemory()) std::abort();
    InitServerUnits();
    FreeServerMemory();
    free(ServerUnits);
    ServerUnits = nullptr;
    return 0;
}

// Gives the number of stages the table held.
int MakeAreaTable() {
    AreaTable = static_cast<ServerArea*>(calloc(SERVER_AREA_COUNT, sizeof(ServerArea)));
    if (!AreaTable) std::abort();
    InitServerAreas();
    int loaded = 0;
    for (int i = SERVER_AREA_COUNT - 1; i >= 0; --i) {
        loaded += AreaTable[i].stage != nullptr;
        ReleaseArea(&AreaTable[i]);
    }
    free(AreaTable);
    AreaTable = nullptr;
    DefaultUnitStage = nullptr;
    return loaded;
}

void BM_UnitTable(benchmark::State& state) {
    Run(state, MakeUnitTable);
}
BENCHMARK(BM_UnitTable)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AreaTable(benchmark::State& state) {
    TheFolder();
    // The first start writes the binary copies of the stages; the timed ones read them, as a
    // server does in a folder where one has run before.
    InNewProcess(MakeAreaTable);
    Run(state, MakeAreaTable, "stages");
}
BENCHMARK(BM_AreaTable)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
