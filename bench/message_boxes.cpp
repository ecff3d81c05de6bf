// The message and help boxes' own work: opening the sample help text (the file read, split,
// filled and counted, the frame built), and the message box object's logic step with a message
// shown and an amount box under the mouse, the way the master calls it 70 times a second.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "bench_device.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "gamedata/unit_info.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OpenSampleHelpText(benchmark::State& state) {
    BenchGameFolder folder("help_box", {"image/dovarada/help"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(HelpBoxWindow::OpenHelp());
        ClearHelpSlot(0);
    }
}
BENCHMARK(BM_OpenSampleHelpText);

void BM_OpenSampleTravelText(benchmark::State& state) {
    BenchGameFolder folder("help_box", {"image/dovarada/help"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(HelpBoxWindow::OpenTravelMaster());
        ClearHelpSlot(0);
    }
}
BENCHMARK(BM_OpenSampleTravelText);

void BM_MessageBoxStep(benchmark::State& state) {
    smUNITINFO player{};
    player.level = 40;
    player.money = 5000000;
    PlayerInfo = &player;
    ResetMessageBoxTables();
    MessageBoxWindow::OpenAmountBox(6);
    MousePosX = BOX_X + 56;
    MousePosY = BOX_Y + 100;
    for (auto _ : state) {
        if (!MessageRows[3].open) MessageBoxWindow::ShowMessage(3);
        MessageBoxWindow::Main();
        benchmark::DoNotOptimize(MessageBoxState.buttonHover);
    }
    ResetMessageBoxTables();
    PlayerInfo = nullptr;
}
BENCHMARK(BM_MessageBoxStep);

} // namespace

BENCHMARK_MAIN();
