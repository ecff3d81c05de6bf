// Speed of the play loop's step (GamePlayMain) on the sample game's home town, with the town's and
// the linked forest's stages in the stage pair: the player (the sample hero) walks to a monster
// and attacks it while a crowd of monsters stands around the square (with no crowd the player
// stands). Items are play steps; the crowd's size is the argument; "strikes" counts the walks that
// ended in an attack, per step.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/ase_stage.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMap = 256;
constexpr int kTownX = -1047, kTownZ = -16973; // the town square's centre, map units
constexpr char kHero[] = "char\\sample\\hero.inf";
constexpr char kCrawler[] = "char\\monster\\mirecrawler\\mirecrawler.inf";
constexpr DWORD kStepMs = 1000 / PLAY_STEPS_PER_SECOND;

// A copy of the sample game folder's fields and characters, the two stages loaded from it; the
// process works in the copy while the benchmark runs.
class Sample {
  public:
    Sample() {
        char pattern[] = "/tmp/bench_play_step_XXXXXX";
        dir = mkdtemp(pattern);
        for (const char* folder :
             {"field/zorodive", "field/forest", "char/sample", "char/monster/mirecrawler"}) {
            fs::create_directories(fs::path(dir) / folder);
            fs::copy(fs::path(GAME_DATA_DIR) / folder, fs::path(dir) / folder, fs::copy_options::recursive);
        }
        if (chdir(dir.c_str()) != 0) std::abort();
        InitSinCosTables();
        InitModelCaches();
        smMODELDEF def{};
        if (!MakeModelInfoCache(kHero, &def) || !MakeModelInfoCache(kCrawler, &def)) std::abort();
        town.reset(LoadAseStage("field\\zorodive\\village-2.ase", nullptr));
        forest.reset(LoadAseStage("field\\forest\\fore-1.ase", nullptr));
        if (!town || !forest) std::abort();
        town->ready = forest->ready = 1;
        fields[0].FieldType = FIELD_TYPE_FOREST; // outside a town the player attacks
        fields[0].FieldNumber = 1;
        fields[1].FieldType = FIELD_TYPE_FOREST;
        fields[1].FieldNumber = 2;
    }
    ~Sample() {
        FreeModelCaches();
        fs::remove_all(dir);
    }

    std::string dir;
    std::unique_ptr<smSTAGE> town, forest;
    sFIELD fields[2]{};
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

void PlaceUnit(smUNIT* unit, int x, int z, int heading) {
    unit->SetPosition((kTownX + x) * kMap, 0, (kTownZ + z) * kMap, 0, heading, 0);
    unit->stageSlot = 0;
    unit->Move(0); // onto the ground
}

void PlayStep(benchmark::State& state) {
    Sample& s = TheSample();
    GameMode = 2;
    PlayStagePair = {};
    PlayStagePair.stage[0] = s.town.get();
    PlayStagePair.stage[1] = s.forest.get();
    PlayStagePair.field[0] = &s.fields[0];
    PlayStagePair.field[1] = &s.fields[1];
    GameClock = 1000000;

    auto player = std::make_unique<smUNIT>();
    player->smCharInfo.classCode = 1;
    if (!LoadUnitModel(player.get(), kHero, nullptr, nullptr, nullptr)) std::abort();
    player->smCharInfo.kind = UNIT_KIND_PLAYER;
    player->smCharInfo.life = player->smCharInfo.lifeMax = 1000;
    player->smCharInfo.level = 10;
    player->serverId = 1;
    player->runFlag = 1;
    player->inUse = 1;
    player->controller = UNIT_CONTROL_LOCAL;
    player->SetMotion(MOTION_STAND);
    PlayerUnit = player.get();

    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        smUNIT& unit = OtherUnits[i];
        if (!LoadUnitModel(&unit, kCrawler, nullptr, nullptr, nullptr)) std::abort();
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.life = unit.smCharInfo.lifeMax = 500;
        unit.serverId = 1000 + i;
        unit.inUse = 1;
        unit.controller = UNIT_CONTROL_NETWORK; // played from the (empty) stream: they stand
        unit.SetMotion(MOTION_STAND);
        const int heading = (i * 4096 / count) & ANGLE_MASK;
        smRotatePoint(0, 0, (60 + (i % 5) * 30) * kMap, 0, heading, 0);
        PlaceUnit(&unit, TransformResult.x / kMap, TransformResult.z / kMap, heading);
    }

    int64_t steps = 0, attacks = 0;
    for (auto _ : state) {
        // The player walks to the first monster from the square's centre and strikes it, then
        // starts over: the approach, the reach test and the attack all run in the timed steps.
        if (count && !bTargetAction) {
            PlaceUnit(player.get(), 0, 0, 0);
            player->SetMotion(MOTION_STAND);
            lpTargetChar = &OtherUnits[0];
            bTargetAction = 1;
        }
        for (int i = 0; i < count; ++i)
            OtherUnits[i].lastUpdateTime = GameClock;
        GamePlayMain();
        if (player->actionTarget) {
            ++attacks;
            player->actionTarget = nullptr;
        }
        GameClock += kStepMs;
        ++steps;
    }
    state.SetItemsProcessed(steps);
    // How often the walk ended in a strike: the approach really ran.
    state.counters["strikes"] = benchmark::Counter(double(attacks), benchmark::Counter::kAvgIterations);

    ClearPlayerTarget();
    for (int i = 0; i < count; ++i) {
        OtherUnits[i].ReleaseModels();
        OtherUnits[i].Init();
    }
    player->ReleaseModels();
    PlayerUnit = nullptr;
    PlayStagePair = {};
}
BENCHMARK(PlayStep)->Arg(0)->Arg(64)->Arg(256);

} // namespace

BENCHMARK_MAIN();
