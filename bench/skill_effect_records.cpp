// Speed of the older skill-effect records' step: the player and eight characters beside him show
// Healing, Holy Body, Silraphim, Third Anima, a Bigger Spear flight and monster bolts with their
// sparks and bursts, started again as they end, so the table holds several hundred records at
// every step. "allocs/step" counts the allocations of the timed steps: only new quads allocate
// (the beams of a spear's hit burst); a record's quad is rebuilt in place. The game steps 70 times
// a second.
#include "effects/master/effect_resources.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/master/skill_effects.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "units/unit.h"
#include "win32.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

struct Scene {
    std::unique_ptr<smUNIT[]> units{new smUNIT[9]()};
    int step = 0;

    Scene() {
        InitSinCosTables();
        win_srand(1234);
        for (int i = 0; i < 9; ++i) {
            smUNIT& u = units[i];
            u.inUse = 1;
            u.pX = (i % 3) * 40 * 256;
            u.pZ = (i / 3) * 40 * 256;
        }
        ClearSkillEffectRecords();
        LoadSkillEffectImages();
        LoadPublicEffectImages();
    }
    ~Scene() { ClearSkillEffectRecords(); }
    // Starts what the characters show, by turns, so each effect runs again as it ends.
    void Start() {
        smUNIT* u = &units[step % 9];
        switch (step % 140) {
        case 0:
            StartHealingEffect(u);
            break;
        case 20:
            StartHolyBodyEffect(u);
            break;
        case 40:
            StartSilraphimEffect(u);
            break;
        case 60:
            StartThirdAnimaEffect(u, 2);
            break;
        case 80:
            StartBiggerSpearEffect(u, &units[(step + 4) % 9]);
            break;
        case 100:
        case 120:
            StartMonsterBolt(u, &units[(step + 2) % 9]);
            break;
        default:
            break;
        }
        ++step;
    }
};

int Records() {
    int n = 0;
    for (const SkillEffectRecord& r : SkillEffectRecords)
        n += r.InUse ? 1 : 0;
    return n;
}

void BM_RecordStep(benchmark::State& state) {
    smMTRL_SET images(2000);
    smMTRL_SET* savedImages = ImageMaterials;
    ImageMaterials = &images;
    {
        Scene scene;
        for (int i = 0; i < 700; ++i) {
            scene.Start();
            UpdateSkillEffectRecords();
        }
        long records = 0, steps = 0, allocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            scene.Start();
            const long before = g_allocations.load();
            state.ResumeTiming();
            UpdateSkillEffectRecords();
            state.PauseTiming();
            allocations += g_allocations.load() - before;
            records += Records();
            ++steps;
            state.ResumeTiming();
        }
        state.counters["records"] = steps ? double(records) / double(steps) : 0.0;
        state.counters["allocs/step"] = steps ? double(allocations) / double(steps) : 0.0;
    }
    FreeEffectResourceCache();
    ImageMaterials = savedImages;
}
BENCHMARK(BM_RecordStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
