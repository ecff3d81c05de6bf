// The older interface's work at 800x600 over the sample images: one logic step of the master
// (latches, every window's update, the slides) and one drawn frame of it (the main bar with its
// gauges and buttons, with and without the system menu, and the settings window over it), and the
// same with the skill panel open over a Fighter's list, 20 running buffs and a hovered skill whose
// description is rebuilt every step. The argument of the frame benchmarks is the rasterizer
// thread count (0 = one per core).
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "bench_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "platform/d3d9_record.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "skills/skill_tables.h"
#include "skills/skill_window.h"
#include "units/unit.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 800, kH = 600;

// The game's entry into game mode as far as the interface goes: the image set, the windows'
// images and a player with partly filled gauges.
class GameInterface {
  public:
    explicit GameInterface(IDirect3DDevice9*, bool skills = false)
        : folder("interface", {"image/dovarada", "image/settings", "image/zezovuro"}) {
        WinSizeX = ScreenWidth = kW;
        WinSizeY = ScreenHeight = kH;
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
        smUNITINFO& p = player.smCharInfo;
        p.level = 12;
        p.life = 75, p.lifeMax = 100;
        p.mana = 30, p.manaMax = 120;
        p.stamina = 60, p.staminaMax = 60;
        p.classCode = 1; // a Fighter
        p.classTier = skills ? 4 : 0;
        CreateImageMaterials();
        InitInterface();
        if (skills) OpenSkillPanel();
        SetTextureLoadingOn(1);
        LoadPendingTextures();
        MousePosX = 400;
        MousePosY = 300;
    }
    ~GameInterface() {
        CloseInterface();
        SkillWindow::ReleaseImages();
        SkillWindow::bOpen = 0;
        WindowSlideOffsets[3].offset = 0;
        for (SkillRecord& r : RunningSkillList)
            r = SkillRecord{};
        FreeImageMaterials();
        MainBarState = sMAIN_BAR_STATE{};
        SettingsWindow::IsOpen = false;
        PlayerUnit = nullptr;
        PlayerInfo = nullptr;
    }
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

  private:
    // The panel slid in, every row learned, and 20 running skills that carry a buff icon.
    void OpenSkillPanel() {
        SkillWindow::bOpen = 1;
        WindowSlideOffsets[3].offset = 256;
        for (int row = 1; row < PLAYER_SKILL_ROWS; ++row)
            PlayerSkillList[row].nLevel = row % 10 + 1;
        int running = 0;
        for (const SkillRecord& t : SkillTemplateTable)
            if (t.szBuffIcon[0] && running < RUNNING_SKILL_SLOTS && t.dwCode != SKILL_CODE_NORMAL_ATTACK &&
                SkillWindow::AddRunningSkill(300, 1 + running % 10, t.dwCode))
                ++running;
    }
    BenchGameFolder folder;
    smUNIT player{};
};

// The mouse on the first skill's icon, so the step builds its description.
void HoverFirstSkill() {
    MousePosX = SkillRowBoxes[1].icon[0] + 20;
    MousePosY = SkillRowBoxes[1].icon[1] + 20;
}

void DrawFrames(benchmark::State& state, bool systemMenu, bool settings, bool skills = false) {
    plat::D3D9SetThreadCount(int(state.range(0)));
    BenchDevice device(kW, kH, false);
    GameInterface game(device.dev, skills);
    if (skills) {
        HoverFirstSkill();
        for (int i = 0; i < 300; ++i) // the buffs slide and fade into place
            MainInterface();
    }
    MainBarState.systemMenuShown = systemMenu;
    SettingsWindow::IsOpen = settings;
    for (auto _ : state) {
        device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF304050, 1.0f, 0);
        device.dev->BeginScene();
        DrawInterface();
        device.dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(device.dev, &w, &h, &pitch));
    }
    plat::D3D9SetThreadCount(0);
}

void BM_InterfaceFrameMainBar(benchmark::State& state) {
    DrawFrames(state, false, false);
}
void BM_InterfaceFrameSystemMenu(benchmark::State& state) {
    DrawFrames(state, true, false);
}
void BM_InterfaceFrameSettings(benchmark::State& state) {
    DrawFrames(state, false, true);
}
void BM_InterfaceFrameSkillWindow(benchmark::State& state) {
    DrawFrames(state, false, false, true);
}

// A logic step with the mouse moving over the bar's buttons, so the hover texts are rebuilt.
void BM_InterfaceStep(benchmark::State& state) {
    BenchDevice device(kW, kH, false);
    GameInterface game(device.dev);
    int step = 0;
    for (auto _ : state) {
        MousePosX = 560 + (step++ % 240);
        MousePosY = 570;
        MainInterface();
    }
}

BENCHMARK(BM_InterfaceFrameMainBar)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterfaceFrameSystemMenu)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterfaceFrameSettings)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterfaceStep)->Unit(benchmark::kMicrosecond);

// The same step with the skill panel open, 20 buffs running and a skill hovered.
void BM_InterfaceStepSkillWindow(benchmark::State& state) {
    BenchDevice device(kW, kH, false);
    GameInterface game(device.dev, true);
    HoverFirstSkill();
    for (auto _ : state)
        MainInterface();
}

BENCHMARK(BM_InterfaceFrameSkillWindow)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterfaceStepSkillWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
