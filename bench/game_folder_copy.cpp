// The copy of a built game folder that each end-to-end scenario makes twice (its client's and its
// server's): a tree shaped like the game folder's (folders four deep, small files), and the
// sample data the game folder is built from (its names and depths), each copied with the files'
// times kept and removed again.
#include "support/game_folder_copy.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Tree {
    std::string root;
    Tree() {
        char pattern[] = "/tmp/benchcopy-XXXXXX";
        root = mkdtemp(pattern);
        const std::string block(4096, 'x');
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b) {
                const std::string dir =
                    root + "/game/image" + std::to_string(a) + "/set" + std::to_string(b) + "/items";
                fs::create_directories(dir);
                for (int i = 0; i < 40; ++i)
                    if (FILE* f = std::fopen((dir + "/item" + std::to_string(i) + ".bmp").c_str(), "wb")) {
                        std::fwrite(block.data(), 1, block.size(), f);
                        std::fclose(f);
                    }
            }
    }
    ~Tree() { fs::remove_all(root); }
};

void BM_CopyGameFolder(benchmark::State& state) {
    static Tree tree;
    const std::string to = tree.root + "/copy";
    for (auto _ : state) {
        testing_support::CopyGameFolder(tree.root + "/game", to);
        fs::remove_all(to);
    }
    state.SetItemsProcessed(state.iterations() * 6 * 6 * 40);
}
BENCHMARK(BM_CopyGameFolder)->Unit(benchmark::kMillisecond);

void BM_CopySampleData(benchmark::State& state) {
    char pattern[] = "/tmp/benchdata-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string to = root + "/data";
    long files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(GAME_DATA_DIR))
        files += entry.is_regular_file();
    for (auto _ : state) {
        testing_support::CopyGameFolder(GAME_DATA_DIR, to);
        fs::remove_all(to);
    }
    fs::remove_all(root);
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_CopySampleData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
