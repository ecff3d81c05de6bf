// The processor time of a login's password hash at each cost the server can be set to: a new
// account's hash made, an account's hash checked, and an old cost's hash checked and made again (its
// first login after the default changed). A hash worker does one at a time, so the logins a second a
// core can take are 1 / the time a hash; the memory a hash takes is the cost's own (shown in its
// label). The CPU column is the figure the machine's load bends least.
#include "server/accounts/account_book.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

struct NamedCost {
    const char* name;
    sACCOUNT_HASH_COST cost;
};

NamedCost CostOf(int which) {
    switch (which) {
    case 0:
        return {"standard", DefaultAccountHashCost()};
    case 1:
        return {"interactive", InteractiveAccountHashCost()};
    default:
        return {"least", LeastAccountHashCost()};
    }
}

void Label(benchmark::State& state, const NamedCost& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %llu passes, %zu MiB", c.name, c.cost.operations,
                  c.cost.memory >> 20);
    state.SetLabel(text);
}

sLOGIN_HASH_JOB Job(const sACCOUNT_HASH_COST& cost, int create) {
    sLOGIN_HASH_JOB job{};
    std::snprintf(job.id, sizeof job.id, "player");
    std::snprintf(job.password, sizeof job.password, "a typed password");
    job.cost = cost;
    job.create = create;
    return job;
}

// A new account's hash.
void BM_MakeHash(benchmark::State& state) {
    const NamedCost c = CostOf(static_cast<int>(state.range(0)));
    Label(state, c);
    for (auto _ : state) {
        sLOGIN_HASH_JOB job = Job(c.cost, 1);
        RunLoginHash(&job);
        if (!job.hashed) state.SkipWithError("no hash made");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeHash)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A login of an account hashed at the same cost as the server's.
void BM_CheckHash(benchmark::State& state) {
    const NamedCost c = CostOf(static_cast<int>(state.range(0)));
    Label(state, c);
    sLOGIN_HASH_JOB made = Job(c.cost, 1);
    RunLoginHash(&made);
    for (auto _ : state) {
        sLOGIN_HASH_JOB job = Job(c.cost, 0);
        std::memcpy(job.hash, made.hash, sizeof job.hash);
        RunLoginHash(&job);
        if (!job.hashed || job.rehashed) state.SkipWithError("not checked as it should be");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckHash)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first login of an account hashed at the interactive cost on a server of the standard one: the
// check at the old cost and the new hash.
void BM_CheckOldAndHashAgain(benchmark::State& state) {
    sLOGIN_HASH_JOB made = Job(InteractiveAccountHashCost(), 1);
    RunLoginHash(&made);
    for (auto _ : state) {
        sLOGIN_HASH_JOB job = Job(DefaultAccountHashCost(), 0);
        std::memcpy(job.hash, made.hash, sizeof job.hash);
        RunLoginHash(&job);
        if (!job.hashed || !job.rehashed) state.SkipWithError("not made again");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckOldAndHashAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
