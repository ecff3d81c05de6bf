// The widget layer's frame work at 800x600: a window like the event windows (frame image,
// bitmap-font title, labels with shadow, outline and name prefix, a wrapped block) drawn through
// GameCore::Render, and the wrap layout of a chat-length line. The argument of the frame
// benchmark is the rasterizer thread count (0 = one per core).
#include "bench_device.h"
#include "platform/d3d9_record.h"
#include "widgets/bitmap_font.h"
#include "widgets/game_core.h"
#include "widgets/relic.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
