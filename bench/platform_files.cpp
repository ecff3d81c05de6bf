// What every game file access pays in the platform layer: resolving a mixed-case Windows path
// against a cached folder tree (and listing a folder again when a name is missing from a folder
// that just changed), and opening a text-mode stream and reading it line by line.
#include "win32.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct GameFolder {
    std::string root;
    GameFolder() {
        char pattern[] = "/tmp/benchpaths-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/image/dovarada/items");
        for (int i = 0; i < 200; ++i)
            std::fclose(
                std::fopen((root + "/image/dovarada/items/item" + std::to_string(i) + ".bmp").c_str(), "w"));
        // A model folder the game is writing its caches into: its change time (here put in the
        // future) is too recent for a listing to be trusted, so every miss lists it again.
        std::filesystem::create_directories(root + "/char/tmabcd");
        for (int i = 0; i < 130; ++i)
            std::fclose(std::fopen((root + "/char/tmabcd/tmh-b" + std::to_string(i) + ".inf").c_str(), "w"));
        timespec future[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
        utimensat(AT_FDCWD, (root + "/char/tmabcd").c_str(), future, 0);
        FILE* f = std::fopen((root + "/table.txt").c_str(), "w");
        for (int i = 0; i < 2000; ++i)
            std::fprintf(f, "*item %d\t\"name %d\"\t%d\r\n", i, i, i * 7);
        std::fclose(f);
        chdir(root.c_str());
    }
    ~GameFolder() { std::filesystem::remove_all(root); }
};

GameFolder& Folder() {
    static GameFolder folder;
    return folder;
}

void BM_HostPathMixedCase(benchmark::State& state) {
    Folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::HostPath("Image\\DovArada\\Items\\ITEM123.bmp"));
}
BENCHMARK(BM_HostPathMixedCase);

void BM_HostPathMissingFile(benchmark::State& state) {
    Folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::HostPath("image\\dovarada\\items\\absent.bmp"));
}
BENCHMARK(BM_HostPathMissingFile);

void BM_HostPathMissInChangingFolder(benchmark::State& state) {
    Folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::HostPath("char\\tmABCD\\TmhmE-18t.inf"));
}
BENCHMARK(BM_HostPathMissInChangingFolder);

void BM_TextModeReadLines(benchmark::State& state) {
    Folder();
    char line[256];
    for (auto _ : state) {
        FILE* f = win_fopen("Table.TXT", "rt");
        int lines = 0;
        while (std::fgets(line, sizeof line, f))
            ++lines;
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_TextModeReadLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
