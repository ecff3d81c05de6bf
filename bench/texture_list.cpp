// Texture-list lookups: a material load asks for names that are mostly already in a full list,
// so the figure is the cost of one Add (hash plus a scan of 5000 slots) that finds its entry,
// and of one that misses (the whole scan).
#include "engine/texture_list.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void FillList() {
    TextureList.ReleaseAll();
    TextureList.Init();
    char name[64];
    for (int i = 0; i < TEXTURE_LIST_MAX - 1; ++i) {
        std::snprintf(name, sizeof name, "field\\stage%02d\\texture_%04d.bmp", i % 40, i);
        TextureList.Add(name, nullptr);
    }
}

void FindHit(benchmark::State& state) {
    FillList();
    char name[64];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "FIELD\\Stage%02d\\texture_%04d.bmp", i % 40, i);
        smTEXTURE_ENTRY* e = TextureList.Add(name, nullptr);
        benchmark::DoNotOptimize(e);
        TextureList.Release(e);
        i = (i + 997) % (TEXTURE_LIST_MAX - 1);
    }
}
BENCHMARK(FindHit);

void FindMiss(benchmark::State& state) {
    FillList();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextureList.Find(0x12345678u, "image\\missing.bmp"));
}
BENCHMARK(FindMiss);

} // namespace

BENCHMARK_MAIN();
