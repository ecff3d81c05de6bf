// Speed of the clan-mark lookups of a crowded step: 300 characters of different clans looked up
// in a full cache of 500 marks, as the unit step and the name plates ask for them. Each iteration
// is one step's lookups; items are lookups.
#include "clan/clan_mark_cache.h"
#include "clan/clan_mark_record.h"
#include "clan/clan_services.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 300;

uint32_t MarkNumber(int i) {
    return 1024000000u + static_cast<uint32_t>(i) * 7u + 1u;
}

// A full cache of ready marks, as after a long session in a crowded town.
void FillCache() {
    ClanMarks.Reset();
    for (int i = 0; i < CLAN_INFO_COUNT; ++i) {
        ClanInfoEntry& entry = ClanInfo[i];
        const std::string text = std::to_string(MarkNumber(i));
        FillClanMarkRecord(&entry.record, text.c_str(), "Clan", "A clan's note");
        entry.markValue = MarkNumber(i);
        entry.suffixValue = ClanMarkSuffixValue(text.c_str());
        entry.state = CLAN_MARK_READY;
        entry.lastUse = static_cast<uint32_t>(i);
    }
}

void BM_CrowdedStepLookups(benchmark::State& state) {
    FillCache();
    // The crowd's clans spread over the whole cache, the last ones at slots past 256.
    std::vector<int> codes;
    for (int i = 0; i < kCharacters; ++i)
        codes.push_back(static_cast<int>(MarkNumber((i * 167) % CLAN_INFO_COUNT)));
    for (auto _ : state) {
        int found = 0;
        for (int code : codes)
            found += GetClanMarkSlot(code) >= 0;
        benchmark::DoNotOptimize(found);
        if (found != kCharacters) state.SkipWithError("a cached mark was missed");
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    ClanMarks.Reset();
}
BENCHMARK(BM_CrowdedStepLookups)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
