// Speed of the live effects at 1024x768: effects as the starters make them (Holy Reflection's faces
// and models, Grand Healing's ribbons, lines and models, orbiting stars, splash bursts, the target
// sparkle's closing ribbons, and skill-effect classes that carry a particle script on their
// owner) around the player and eight characters standing by him on the sample field, seen from
// the game camera; the starters fire again as their effects end, so the table holds about 500 (or
// the full 5000) at every frame. "Update" is one logic step of the table and of the particle
// scripts; "Frame" adds the effect master's draw, the scripts' draw and the rasterizer, on 1 or 2
// threads (the frame's clear is done before the timed part). The game steps 70 times a second:
// update plus draw fits when it stays under half of a frame (7 ms). The starters run outside the
// timed part; "allocs/step" counts the allocations of the timed steps (the only ones are the
// sparks the carriers make). "Queue" drops the draws at the device: the rasterizer's share is the
// difference.
#include "base/shell_state.h"
#include "d3d9.h"
#include "platform/d3d9_record.h"
#include "app/frame_loop.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/skill_effect.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/model_info.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/world_services.h"

#include "../allocation_count.h"
#include "../bench_device.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMap = 256;
constexpr int kStanders = 8;

smMOTIONDEF Standing{64}; // the characters stand: alive, for the end test of their auras

// An aura of the skill-effect family: a particle script riding on its owner while he is there,
// ending with the standard test.
class BenchAura : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int seconds) {
        SetOwner(owner);
        Pos = {owner->pX, owner->pY, owner->pZ};
        Life = seconds * 70 + SKILL_EFFECT_TAIL;
        Kind = 750;
        Script = StartParticleScript("Fire", Pos.x, Pos.y + 4000, Pos.z, 0.0f);
    }
    void Main() override {
        FollowPlayerRecord();
        if (Ending && Script == -1) return;
        FollowOwnerWithScript(Script, 4000);
        if (ScriptEnded()) return;
        OwnerEndTest();
    }
};

class Scene {
  public:
    BenchDevice device{kW, kH, true}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;
    BenchGameFolder folder{"live_effects", {"effect", "game", "image/dovarada/effect", "field/zorodive"}};

    Scene() {
        InitSinCosTables();
        WinSizeX = kW;
        WinSizeY = kH;
        ScreenCentreX = kW / 2;
        ScreenCentreY = kH / 2;
        SetProjection(0.7139983f, kW, kH, 20.0f, 4000.0f);
        SetFogAndClearColor(0, 0, 0);
        MainPipeline.AllocateBuffers(1);
        MainPipeline.UseAngleView();
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
        LoadParticleScripts();
        InitModelCaches();
        // The sample village as the game loads it: the player stands at its start point.
        stage = new smSTAGE();
        QueueStageLoad(stage, "field\\zorodive\\village-2.ase");
        PlayStagePair.stage[0] = stage;
        const int x = 2592 * kMap, z = -18566 * kMap;
        player = MakeUnit(1, x, stage->TopHeight(x, z), z);
        for (int i = 0; i < kStanders; ++i) {
            smVEC3 p = {x, 0, z};
            smRotatePoint(0, 0, 60 * kMap, 0, i * 512, 0);
            p.x += TransformResult.x;
            p.z += TransformResult.z;
            standers[i] = MakeUnit(100 + uint32_t(i), p.x, stage->TopHeight(p.x, p.z), p.z);
        }
        PlayerUnit = player.get();
        PlayerInfo = &player->smCharInfo;
        EffectMaster::Init(); // the spark images and the effect registry with its files
        LoadPendingTextures();
        // The game camera behind the player, looking down at him.
        camera = {x, player->pY + 90 * kMap, z - 260 * kMap};
        cameraAngle = {200, 0, 0};
    }
    ~Scene() {
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        ClearParticleScripts();
        MainParticleScripts.store.Reset();
        PlayStagePair.stage[0] = nullptr;
        delete stage;
        FreeModelCaches();
        PlayerUnit = nullptr;
        PlayerInfo = nullptr;
        MainPipeline.SetMaterials(nullptr);
        FreeImageMaterials();
    }

    static std::unique_ptr<smUNIT> MakeUnit(uint32_t id, int x, int y, int z) {
        auto u = std::make_unique<smUNIT>();
        u->inUse = u->ready = 1;
        u->serverId = id;
        u->pX = x;
        u->pY = y;
        u->pZ = z;
        u->height = 40 * kMap;
        u->stageSlot = -1;
        u->drawnCount = 1; // drawn in every frame: their effects are
        u->motion = &Standing;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 100;
        return u;
    }

    static int Live() {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            n += e != nullptr;
        return n;
    }

    // The starters fire in turn on the player and the characters by him until the table holds
    // `target` effects again.
    void TopUp(int target) {
        while (Live() < target) {
            smUNIT* unit =
                next % (kStanders + 1) == 0 ? player.get() : standers[next % (kStanders + 1) - 1].get();
            const smVEC3 at{unit->pX, unit->pY, unit->pZ};
            switch (next % 7) {
            case 0:
                StartHolyReflectionEffect(unit, 20);
                break;
            case 1:
                StartGrandHealingEffect(unit);
                break;
            case 2:
                StartOrbitStars(unit, 6, next % 4);
                break;
            case 3:
                StartSplashBurst(&at, 0, 0);
                break;
            case 4:
                StartTargetSparkleEffect(player.get(), unit);
                break;
            default: {
                auto* aura = new BenchAura();
                aura->Start(unit, 8);
                StoreClassEffect(FindFreeEffectSlot(), aura);
                break;
            }
            }
            ++next;
            if (Live() >= LIVE_EFFECT_MAX) break;
        }
    }

    void Update() {
        UpdateLiveEffects();
        MainParticleScripts.Update();
    }

    // The frame's clear, finished before the effects are timed: the game clears once a frame for
    // everything it draws.
    void Clear() {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050, 1.0f, 0);
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch));
    }

    void Draw() {
        dev->BeginScene();
        EffectMaster::Draw(camera.x, camera.y, camera.z, cameraAngle.x, cameraAngle.y, cameraAngle.z);
        MainParticleScripts.Draw(camera.x, camera.y, camera.z, cameraAngle.x, cameraAngle.y, cameraAngle.z);
        dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch)); // waits for the tiles
    }

    smSTAGE* stage = nullptr;
    std::unique_ptr<smUNIT> player;
    std::unique_ptr<smUNIT> standers[kStanders];
    smVEC3 camera{};
    smROT3 cameraAngle{};
    int next = 0;
};

// Into the steady state: the starters have fired and their delayed pieces show.
void Settle(Scene& scene, int target) {
    for (int i = 0; i < 200; ++i) {
        scene.TopUp(target);
        scene.Update();
    }
}

void BM_LiveEffectsUpdate(benchmark::State& state) {
    Scene scene;
    const int target = int(state.range(0));
    Settle(scene, target);
    long live = 0, steps = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.TopUp(target);
        live += Scene::Live();
        const long before = g_allocations.load();
        state.ResumeTiming();
        scene.Update();
        allocations += g_allocations.load() - before;
        ++steps;
    }
    state.counters["live"] = double(live) / double(steps);
    state.counters["allocs/step"] = double(allocations) / double(steps);
}
BENCHMARK(BM_LiveEffectsUpdate)
    ->Arg(500)
    ->Arg(LIVE_EFFECT_MAX)
    ->ArgName("effects")
    ->Unit(benchmark::kMillisecond);

void BM_LiveEffectsFrame(benchmark::State& state) {
    plat::D3D9SetThreadCount(int(state.range(1)));
    Scene scene;
    const int target = int(state.range(0));
    Settle(scene, target);
    long live = 0, frames = 0;
    double updateSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.TopUp(target);
        scene.Clear();
        live += Scene::Live();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.Update();
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene.Draw();
        ++frames;
    }
    state.counters["live"] = double(live) / double(frames);
    state.counters["update_ms"] = updateSeconds * 1000.0 / double(frames);
    plat::D3D9SetThreadCount(0);
}
BENCHMARK(BM_LiveEffectsFrame)
    ->ArgsProduct({{500, LIVE_EFFECT_MAX}, {1, 2}})
    ->ArgNames({"effects", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same frames with the device dropping the draws (it reports itself lost): the steps and the
// queueing, clipping and submission of the draws, without the rasterizer.
void BM_LiveEffectsQueue(benchmark::State& state) {
    Scene scene;
    const int target = int(state.range(0));
    Settle(scene, target);
    plat::D3D9SetCooperativeLevel(scene.dev, D3DERR_DEVICELOST);
    for (auto _ : state) {
        state.PauseTiming();
        scene.TopUp(target);
        state.ResumeTiming();
        scene.Update();
        scene.Draw();
    }
    plat::D3D9SetCooperativeLevel(scene.dev, D3D_OK);
}
BENCHMARK(BM_LiveEffectsQueue)
    ->Arg(500)
    ->Arg(LIVE_EFFECT_MAX)
    ->ArgName("effects")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
