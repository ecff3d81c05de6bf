// Speed of unit movement on the sample game's home town: a crowd of units walking one logic step
// each over the town square, the hills around it and the plain, with the town's and the linked
// forest's stages in the stage pair, as the unit step moves them. Items are unit steps.
#include "engine/ase_stage.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMap = 256;
constexpr int kTownX = -1047, kTownZ = -16973; // the town square's centre, map units
constexpr int kWalkStep = 250 * 180 / 256;     // the walk speed outside towns, per logic step

// The sample fields loaded from a copy of the game folder's field files.
class Sample {
  public:
    Sample() {
        char pattern[] = "/tmp/bench_unit_move_XXXXXX";
        dir = mkdtemp(pattern);
        for (const char* folder : {"field/zorodive", "field/forest"}) {
            fs::create_directories(fs::path(dir) / folder);
            fs::copy(fs::path(GAME_DATA_DIR) / folder, fs::path(dir) / folder, fs::copy_options::recursive);
        }
        char previous[4096];
        const char* back = getcwd(previous, sizeof(previous));
        if (chdir(dir.c_str()) != 0) std::abort();
        InitSinCosTables();
        town.reset(LoadAseStage("field\\zorodive\\village-2.ase", nullptr));
        forest.reset(LoadAseStage("field\\forest\\fore-1.ase", nullptr));
        if (back && chdir(back) != 0) std::abort();
        if (!town || !forest) std::abort();
        town->ready = forest->ready = 1;
        fields[0].FieldType = FIELD_TYPE_TOWN;
        fields[1].FieldType = FIELD_TYPE_FOREST;
    }
    ~Sample() { fs::remove_all(dir); }

    std::string dir;
    std::unique_ptr<smSTAGE> town, forest;
    sFIELD fields[2]{};
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

void CrowdWalk(benchmark::State& state) {
    Sample& s = TheSample();
    PlayStagePair = {};
    PlayStagePair.stage[0] = s.town.get();
    PlayStagePair.stage[1] = s.forest.get();
    PlayStagePair.field[0] = &s.fields[0];
    PlayStagePair.field[1] = &s.fields[1];
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<smUNIT>> crowd;
    // Rings around the square's centre, each unit walking outward: over the stone, up the hills
    // and onto the plain; a unit that stands still turns a quarter.
    for (int i = 0; i < count; ++i) {
        auto u = std::make_unique<smUNIT>();
        u->collisionRadius = 8 * kMap;
        u->height = 40 * kMap;
        u->smCharInfo.level = 1;
        const int heading = (i * 4096 / count) & ANGLE_MASK;
        smRotatePoint(0, 0, (40 + (i % 7) * 20) * kMap, 0, heading, 0);
        u->SetPosition(kTownX * kMap + TransformResult.x, 0, kTownZ * kMap + TransformResult.z, 0, heading,
                       0);
        u->stageSlot = 0;
        crowd.push_back(std::move(u));
    }
    int64_t steps = 0;
    for (auto _ : state) {
        for (auto& u : crowd) {
            const int x = u->pX, z = u->pZ;
            u->Move(kWalkStep);
            if (u->pX == x && u->pZ == z) u->angleY = (u->angleY + 1024) & ANGLE_MASK;
        }
        steps += count;
    }
    state.SetItemsProcessed(steps);
    PlayStagePair = {};
}
BENCHMARK(CrowdWalk)->Arg(64)->Arg(256);

} // namespace

BENCHMARK_MAIN();
