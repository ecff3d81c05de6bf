// Speed of a whole play frame of the sample field with 200 units on screen (sample class-1
// characters with their face, half of them in the sample plate armour, holding the sample sword
// and shield, a quarter of them swinging with their trails; and crawlers) at 1024x768: the stage pair, the
// world drawing with its hover picking, the units' bodies and weapons, and the software device's rasterizing,
// at 1 and 2 rasterizer threads. "WorldFrameNoRaster" drops the draws at the device (it reports the device
// lost), so the difference is the rasterizer's share.
#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/model_info.h"
#include "items/item_services.h"
#include "platform/d3d9_record.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "win32.h"
#include "world/play_models.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;
constexpr int kUnits = 200;
constexpr int kSword = 0x01070100, kShield = 0x02040100;
constexpr char kBody[] = "char\\tmABCD\\b001.ini";
constexpr char kArmourBody[] = "char\\tmABCD\\b002.ini";
constexpr char kHead[] = "char\\tmABCD\\tmh-b01.inf";

class Scene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest

    Scene() {
        dir = fs::temp_directory_path() / ("bench_world_" + std::to_string(getpid()));
        for (const char* folder :
             {"char/tmabcd", "char/monster/mirecrawler", "image/dovarada/items/dropitem", "field/zorodive"}) {
            fs::create_directories(dir / folder);
            fs::copy(fs::path(GAME_DATA_DIR) / folder, dir / folder, fs::copy_options::recursive);
        }
        fs::copy(fs::path(GAME_DATA_DIR) / "image/bshadow.bmp", dir / "image/bshadow.bmp");
        fs::current_path(dir);
        plat::ForgetPathCache();
        InitSinCosTables();
        WinSizeX = kW;
        WinSizeY = kH;
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(1);
        MainPipeline.UseAngleView();
        InitModelCaches();
        auto def = std::make_unique<smMODELDEF>();
        for (const char* text : {kBody, kArmourBody, kHead})
            MakeModelInfoCache(text, def.get());
        MakeModelInfoCache("char\\monster\\mirecrawler\\mirecrawler.inf", def.get());
        FillItem(3, kSword, "ws201", 6);
        FillItem(6, kShield, "ds101", 2);
        // The shadow quads and preloaded models the game start makes, so the shadow pass draws.
        LoadPlayModels();

        // The sample village as the game loads it, the crowd at its start point.
        stage = new smSTAGE();
        QueueStageLoad(stage, "field\\zorodive\\village-2.ase");
        PlayStagePair.stage[0] = stage;
        centreX = 2592 * 256;
        centreZ = -18566 * 256;
        groundY = stage->TopHeight(centreX, centreZ);
        // A crowd on a grid in front of the camera: heroes with sword and shield, and crawlers.
        for (int i = 0; i < kUnits; ++i) {
            smUNIT& u = OtherUnits[i];
            const bool hero = i % 2 == 0;
            const int position[3] = {centreX + (i % 20 - 10) * 24 * 256, groundY,
                                     centreZ + (i / 20) * 30 * 256};
            const int angles[3] = {0, (i * 400) & 4095, 0};
            u.smCharInfo.classCode = 1;
            if (hero)
                LoadUnitModel(&u, i % 4 == 0 ? kArmourBody : kBody, kHead, position, angles);
            else
                LoadUnitModel(&u, "char\\monster\\mirecrawler\\mirecrawler.inf", nullptr, position, angles);
            u.smCharInfo.kind = hero ? UNIT_KIND_PLAYER : UNIT_KIND_MONSTER;
            u.smCharInfo.life = u.smCharInfo.lifeMax = 100;
            if (hero) {
                u.SetWeaponModel(kSword, 1);
                u.SetWeaponModel(kShield, 2);
            }
            u.SetMotion(!hero ? MOTION_WALK : i % 8 == 2 ? MOTION_ATTACK : MOTION_RUN);
            u.stageSlot = 0;
            u.floorHeight = groundY; // where the step would have put it: the shadow lies on it
            u.inUse = 1;
        }
        LoadPendingTextures();
    }
    ~Scene() {
        for (smUNIT& u : OtherUnits)
            u.ReleaseModels();
        PlayStagePair.stage[0] = nullptr;
        delete stage;
        FreePlayModels();
        FreeModelCaches();
        MainPipeline.SetMaterials(nullptr);
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }

    static void FillItem(int row, int code, const char* model, int slotMask) {
        sITEM& it = ItemDefTable[row];
        it = sITEM{};
        it.itemCode = uint32_t(code);
        it.slotMask = slotMask;
        std::strncpy(it.modelName, model, sizeof(it.modelName) - 1);
    }

    // One frame: the units step their animation, then the world, the stage pair and the passes.
    int Frame() {
        for (int i = 0; i < kUnits; ++i) {
            smUNIT& u = OtherUnits[i];
            if (u.motion) {
                const int first = u.motion->startFrame * UNIT_TICKS_PER_FRAME;
                const int last = u.motion->endFrame * UNIT_TICKS_PER_FRAME;
                u.frame = last > first ? first + (u.frame - first + 80) % (last - first) : first;
            }
        }
        IDirect3DDevice9* dev = device.dev;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060, 1.0f, 0);
        dev->BeginScene();
        MainPipeline.BeginFrame();
        const int cx = centreX, cy = groundY + 60 * 256, cz = centreZ - 160 * 256;
        MainPipeline.staticLightingOn = 1;
        DrawWorld(cx, cy, cz, 180, 0, 0);
        MainPipeline.staticLightingOn = 0;
        DrawStagePair(cx, cy, cz, 180, 0, 0);
        DrawCharTranslucentPasses();
        DrawCharShadows(cx, cy, cz, 180, 0, 0);
        DrawCharGlows(cx, cy, cz, 180, 0, 0);
        dev->EndScene();
        int w, h, pitch;
        plat::D3D9BackBuffer(dev, &w, &h, &pitch); // waits for the rasterizer
        int drawn = 0;
        for (int i = 0; i < kUnits; ++i)
            drawn += OtherUnits[i].drawnCount > 0;
        return drawn;
    }

    fs::path dir;
    smSTAGE* stage = nullptr;
    int centreX = 0, centreZ = 0, groundY = 0;
};

// BENCH_WORLD_DUMP=file.ppm writes the scene's picture, to look at what is timed.
void DumpFrame(Scene& s, const char* path) {
    // A few frames in, so the swings are under way and leave their trails.
    for (int i = 0; i < 12; ++i)
        s.Frame();
    WriteBackBufferPpm(s.device.dev, path);
}

Scene& TheScene() {
    static Scene scene;
    static const bool dumped = [] {
        if (const char* path = std::getenv("BENCH_WORLD_DUMP")) DumpFrame(scene, path);
        return true;
    }();
    (void)dumped;
    return scene;
}

void WorldFrame(benchmark::State& state) {
    Scene& s = TheScene();
    plat::D3D9SetThreadCount(int(state.range(0)));
    int drawn = 0;
    for (auto _ : state)
        drawn = s.Frame();
    state.counters["units_drawn"] = drawn;
    state.counters["stage_faces"] = s.stage ? s.stage->faceCount : 0;
}
BENCHMARK(WorldFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void WorldFrameNoRaster(benchmark::State& state) {
    Scene& s = TheScene();
    plat::D3D9SetCooperativeLevel(s.device.dev, D3DERR_DEVICELOST); // draws are dropped
    int drawn = 0;
    for (auto _ : state)
        drawn = s.Frame();
    plat::D3D9SetCooperativeLevel(s.device.dev, D3D_OK);
    state.counters["units_drawn"] = drawn;
}
BENCHMARK(WorldFrameNoRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
