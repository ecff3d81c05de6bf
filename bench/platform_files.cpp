// What every game file access pays in the platform layer: resolving a mixed-case Windows path
// against a cached folder tree, and opening a text-mode stream and reading it line by line.
#include "win32.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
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
