// The game server's world step with its unit table full: all 2,048 server units in use as
// monsters of four areas on the sample town's stage, a third wandering their ground, a third
// chasing and attacking a crowd of 48 player records, a third fighting each other; each step runs
// the area step of every area and the monster controller of every unit, as the server's world step
// does 70 times a second. Reported: milliseconds per world step. Run it on one core:
//   taskset -c 0 build/release/bench/bench_server_world
// The whole step is 14 ms; the monsters should leave most of it to the players (under 5 ms).
#include "engine/ase_stage.h"
#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "server/world/server_controllers.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/server_hooks.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMap = 256;
constexpr int kTownX = -1047, kTownZ = -16973; // the town square's centre, map units
constexpr int kAreas = 4;
constexpr int kPlayers = 48;
constexpr uint32_t kStepMs = 14;

enum : int { STAND = 1, WALK, RUN, ATTACK, DIE, EAT, HIT, SKILL, VANISH, IDLE, MOTION_COUNT };

// A monster's motions as its model information gives them: stand, walk and run loop.
std::unique_ptr<smMODELDEF> MonsterDef() {
    auto def = std::make_unique<smMODELDEF>();
    def->motionCount = MOTION_COUNT;
    const int states[MOTION_COUNT] = {0,
                                      MOTION_STATE_STAND,
                                      MOTION_STATE_WALK,
                                      MOTION_STATE_RUN,
                                      MOTION_STATE_ATTACK,
                                      MOTION_STATE_DIE,
                                      MOTION_STATE_EAT,
                                      MOTION_STATE_HIT,
                                      MOTION_STATE_SKILL,
                                      MOTION_STATE_WARP,
                                      MOTION_STATE_SOMETIMES};
    const int lengths[MOTION_COUNT] = {0, 40, 24, 16, 40, 40, 30, 16, 50, 30, 40};
    for (int i = 1; i < MOTION_COUNT; ++i) {
        def->motions[i].stateCode = states[i];
        def->motions[i].startFrame = i * 100;
        def->motions[i].endFrame = i * 100 + lengths[i];
        def->motions[i].repeat = i == STAND || i == WALK || i == RUN;
    }
    return def;
}

class World {
  public:
    World() {
        char pattern[] = "/tmp/bench_server_world_XXXXXX";
        dir_ = mkdtemp(pattern);
        fs::create_directories(fs::path(dir_) / "field/zorodive");
        fs::copy(fs::path(GAME_DATA_DIR) / "field/zorodive", fs::path(dir_) / "field/zorodive",
                 fs::copy_options::recursive);
        char previous[4096];
        const char* back = getcwd(previous, sizeof(previous));
        if (chdir(dir_.c_str()) != 0) std::abort();
        InitSinCosTables();
        stage_.reset(LoadAseStage("field\\zorodive\\village-2.ase", nullptr));
        if (back && chdir(back) != 0) std::abort();
        if (!stage_) std::abort();
        stage_->ready = 1;
        def_ = MonsterDef();
        model_ = std::make_unique<smMODEL>();

        units_.reset(new smUNIT[SERVER_UNIT_COUNT]);
        areas_.reset(new ServerArea[SERVER_AREA_COUNT]);
        players_.reset(new rsPLAYINFO[kPlayers]);
        ServerUnits = units_.get();
        AreaTable = areas_.get();
        PlayerTable = players_.get();
        PlayerCapacity = kPlayers;
        bServerMode = 1;
        for (int a = 0; a < SERVER_AREA_COUNT; ++a)
            ClearArea(&AreaTable[a]);
        for (int a = 0; a < kAreas; ++a) {
            fields_[a].FieldNumber = a;
            fields_[a].FieldType = FIELD_TYPE_FOREST;
            ServerArea& area = AreaTable[a];
            area.stage = stage_.get();
            area.field = &fields_[a];
            area.spawnSet.delayMask = 127;
            area.spawnSet.maxLive = AREA_UNIT_LIST_SIZE;
            area.spawnSet.perSpawn = 3;
            area.spawnPoints[0] = {1, kTownX, kTownZ};
        }
        // The crowd stands about the square, twelve players in each area.
        std::memset(static_cast<void*>(players_.get()), 0, sizeof(rsPLAYINFO) * kPlayers);
        for (int i = 0; i < kPlayers; ++i) {
            rsPLAYINFO& p = PlayerTable[i];
            p.lpsmSock = reinterpret_cast<smCONNECTION*>(&p); // present; the controllers send nothing here
            p.dwSerial = 1000 + i;
            p.nField = i % kAreas;
            Place(i * 97, 60 + (i % 5) * 30, &p.x, &p.z);
            p.y = Floor(p.x, p.z);
        }
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
            MakeMonster(i);
    }
    ~World() {
        ServerUnits = nullptr;
        AreaTable = nullptr;
        PlayerTable = nullptr;
        for (int a = 0; a < kAreas; ++a)
            areas_[a].stage = nullptr;
        fs::remove_all(dir_);
    }

    // One world step: the areas, then every unit in use.
    void Step() {
        GameClock += kStepMs;
        dwServerTick += kStepMs;
        for (int a = 0; a < SERVER_AREA_COUNT; ++a)
            if (AreaTable[a].stage) AreaMain(&AreaTable[a]);
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
            smUNIT& u = ServerUnits[i];
            if (!u.inUse) continue;
            pCurrentUnit = &u;
            u.Main();
        }
    }

  private:
    static void Place(int turn, int radius, int* x, int* z) {
        smRotatePoint(0, 0, radius * kMap, 0, turn & ANGLE_MASK, 0);
        *x = kTownX * kMap + TransformResult.x;
        *z = kTownZ * kMap + TransformResult.z;
    }
    int Floor(int x, int z) const {
        const int y = stage_->FindFloor(x, 200 * kMap, z, 400 * kMap);
        return y == STAGE_NO_HEIGHT ? 0 : y;
    }

    void MakeMonster(int i) {
        smUNIT& u = ServerUnits[i];
        u.Init();
        u.inUse = 1;
        u.primaryDef = def_.get();
        u.bodyModel = model_.get();
        u.controller = UNIT_CONTROL_SERVER_MONSTER;
        u.serverId = 100000 + i;
        u.ownStage = stage_.get();
        u.collisionRadius = 8 * kMap;
        u.height = 40 * kMap;
        u.spawnPoint = 0;
        smUNITINFO& c = u.smCharInfo;
        c.kind = UNIT_KIND_MONSTER;
        c.monsterCode = 0x1000 + (i % 16) * 0x10;
        c.level = 20;
        c.life = c.lifeMax = 30000; // outlasts the run
        c.attackMin = 1;
        c.attackMax = 2;
        c.attackRange = 40 * kMap;
        int x, z;
        Place(i * 53, 20 + (i % 13) * 20, &x, &z);
        u.SetPosition(x, Floor(x, z), z, 0, (i * 211) & ANGLE_MASK, 0);
        u.floorHeight = u.pY;
        u.wanderX = u.pX;
        u.wanderY = u.pY;
        u.wanderZ = u.pZ;
        u.wanderRadius2 = 150 * 150;
        u.SetMotionIndex(i % 2 ? WALK : STAND, 0);
        ServerArea* area = &AreaTable[i % kAreas];
        AddAreaMonster(area, &u);
        ++area->liveMonsters;
        switch (i % 3) {
        case 1:
            u.targetPlayer = &PlayerTable[(i / 3) % (kPlayers / kAreas) * kAreas + i % kAreas];
            break;
        case 2:
            u.targetUnit = &ServerUnits[(i + 24) % SERVER_UNIT_COUNT]; // another fighter of its area
            break;
        default:
            break;
        }
    }

    std::string dir_;
    std::unique_ptr<smSTAGE> stage_;
    std::unique_ptr<smMODELDEF> def_;
    std::unique_ptr<smMODEL> model_;
    std::unique_ptr<smUNIT[]> units_;
    std::unique_ptr<ServerArea[]> areas_;
    std::unique_ptr<rsPLAYINFO[]> players_;
    sFIELD fields_[kAreas]{};
};

void FullWorldStep(benchmark::State& state) {
    World world;
    // A second of play first: the monsters are spread over their motions and chases.
    for (int i = 0; i < 70; ++i)
        world.Step();
    int64_t steps = 0;
    for (auto _ : state) {
        world.Step();
        ++steps;
    }
    state.SetItemsProcessed(steps);
    // What the monsters were doing at the end: the step measured the work of each.
    int walking = 0, fighting = 0, standing = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        const smUNIT& u = ServerUnits[i];
        const int code = u.motion ? u.motion->stateCode : 0;
        walking += code == MOTION_STATE_WALK || code == MOTION_STATE_RUN;
        fighting += code == MOTION_STATE_ATTACK || code == MOTION_STATE_SKILL || code == MOTION_STATE_HIT;
        standing += code == MOTION_STATE_STAND || code == MOTION_STATE_SOMETIMES;
    }
    state.counters["walking"] = walking;
    state.counters["fighting"] = fighting;
    state.counters["standing"] = standing;
}
BENCHMARK(FullWorldStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
