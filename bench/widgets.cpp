// The widget layer's frame work at 800x600: a window like the event windows (frame image,
// bitmap-font title, labels with shadow, outline and name prefix, a wrapped block) drawn through
// GameCore::Render, the wrap layout of a chat-length line, and a fight frame: the own character's
// damage numbers rising over it with title lines, drawn as the older interface's pass draws them.
// The argument of the frame benchmarks is the rasterizer thread count (0 = one per core).
#include "bench_device.h"
#include "platform/d3d9_record.h"
#include "units/unit.h"
#include "widgets/bitmap_font.h"
#include "widgets/damage_info.h"
#include "widgets/game_core.h"
#include "widgets/relic.h"
#include "widgets/text.h"
#include "widgets/title_box.h"
#include "widgets/window.h"
#include "win32_time.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kW = 800, kH = 600;

std::string Data(const char* relative) {
    return std::string(GAME_DATA_DIR) + "/" + relative;
}

std::shared_ptr<UI::Text> Label(const char* text, int y, uint32_t colour) {
    return std::make_shared<UI::Text>(std::string(text), Base::Rect{20, y, 320, 20}, 0, colour);
}

struct Hub {
    Hub() {
        d3dpp.BackBufferWidth = kW;
        d3dpp.BackBufferHeight = kH;
        ScreenWidth = kW;
        ScreenHeight = kH;
        lpGameCore = new GameCore();
        lpGameCore->Init();
    }
    ~Hub() {
        delete lpGameCore;
        lpGameCore = nullptr;
    }
};

void BM_WidgetWindowFrame(benchmark::State& state) {
    plat::D3D9SetThreadCount(int(state.range(0)));
    BenchDevice device(kW, kH, false);
    Hub hub;
    auto window = std::make_shared<UI::Window>(200, 100, 365, 375);
    window->background = UI::ImageLoader::Load(Data("image/ui/window/window.png"));
    auto title = std::make_shared<UI::BitmapFont>(0, 8, 365, 16);
    title->LoadDescription(Data("game/fonts/messagebox.dat").c_str());
    title->pageImage = UI::ImageLoader::Load(Data("game/fonts/messagebox.png"));
    title->centred = 1;
    title->SetText("Event Window");
    window->AddElement(title);
    auto shadowed = Label("Countdown: 00:14:59", 44, 0xFFFFFFFF);
    shadowed->shadow = 1;
    window->AddElement(shadowed);
    auto outlined = Label("Next boss: the river warden", 72, 0xFFFFE080);
    outlined->outlineColour = 0xFF802000;
    window->AddElement(outlined);
    auto named = Label("", 100, 0xFFFFFFFF);
    named->nameMode = 1;
    named->SetText(std::string("Mira: the gate opens at dusk"));
    window->AddElement(named);
    auto wrapped = std::make_shared<UI::Text>(20, 130, 320, 120);
    wrapped->multiLine = 1;
    wrapped->wrapWidth = 300;
    wrapped->SetText(std::string("Defeat the warden before the countdown ends to earn a relic shard; "
                                 "those who fall return to the town square."));
    window->AddElement(wrapped);
    lpGameCore->relic->window->window = window;
    for (auto _ : state) {
        device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device.dev->BeginScene();
        lpGameCore->Render();
        device.dev->EndScene();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(device.dev, &w, &h, &pitch));
    }
    window->Release();
    lpGameCore->relic->window->window.reset();
}
BENCHMARK(BM_WidgetWindowFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_TextWrapLayout(benchmark::State& state) {
    BenchDevice device(kW, kH, false);
    Hub hub;
    UI::Text text(0, 0, 300, 200);
    text.wrapWidth = 200;
    const std::string line = "Traveller: has anyone seen the ferryman's lantern near the old mill tonight?";
    for (auto _ : state) {
        text.SetText(line);
        benchmark::DoNotOptimize(text.text.size());
    }
}
BENCHMARK(BM_TextWrapLayout)->Unit(benchmark::kMicrosecond);

// A frame of a fight at 60 frames a second: the own character is hit every fourth frame, so about
// fifteen numbers are in flight, each fading and rising for its second, under two title lines.
// The clock is advanced by hand so that every run sees the same frames.
void BM_CombatNumbersFrame(benchmark::State& state) {
    plat::D3D9SetThreadCount(int(state.range(0)));
    // The hub loads its fonts and pictures by the game's relative paths: run in the sample folder.
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(GAME_DATA_DIR);
    plat::ClockSetManual(true);
    {
        BenchDevice device(kW, kH, false);
        Hub hub;
        smUNIT own{};
        own.serverId = 7;
        own.screenRect[0] = 370;
        own.screenRect[1] = 260;
        own.screenRect[2] = 430;
        own.screenRect[3] = 380;
        smUNIT* const before = PlayerUnit;
        PlayerUnit = &own;
        lpGameCore->titleBox->AddText("The east gate opens");
        lpGameCore->titleBox->AddText("A rare monster appeared");
        int frame = 0;
        for (auto _ : state) {
            if (frame++ % 4 == 0) lpGameCore->damageInfo->SendInfo(COMBAT_DAMAGE, 100 + frame % 900);
            plat::ClockAdvance(16);
            lpGameCore->titleBox->Animate(16.0f);
            device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device.dev->BeginScene();
            lpGameCore->damageInfo->Render();
            lpGameCore->Render();
            device.dev->EndScene();
            int w, h, pitch;
            benchmark::DoNotOptimize(plat::D3D9BackBuffer(device.dev, &w, &h, &pitch));
        }
        int shown = 0;
        for (int i = 0; i < CDamageInfoController::MAX_ENTRIES; ++i)
            shown += lpGameCore->damageInfo->entries[i].active;
        state.counters["numbers_shown"] = shown;
        PlayerUnit = before;
    }
    plat::ClockSetManual(false);
    std::filesystem::current_path(home);
}
BENCHMARK(BM_CombatNumbersFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
