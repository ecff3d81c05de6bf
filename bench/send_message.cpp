// Cross-thread SendMessage while the window's thread steps, as the server program's loop does:
// a step of busy work, then every waiting message, then a wait for the next. Worker threads (the
// socket layer's send and receive workers) each send one message after another and time how
// long each took to be answered.
//   senders     threads sending at once (1; 30 like the server's send workers)
//   step_us     the length of each of the 70 steps a second (0: the window's thread only waits
//               and answers)
// Counters: sends a second over all senders; the mean and 99th-percentile answer time in
// microseconds. Pin it to two cores to see the server's case:
//   taskset -c 0,1 build/release/bench/bench_send_message
#include "win32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStepPeriod = std::chrono::microseconds(1000000 / 70);

constexpr UINT WM_BENCH_NOTICE = WM_USER + 10;

std::atomic<long long> g_answered{0};

LRESULT CALLBACK BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_BENCH_NOTICE) {
        g_answered.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = BenchWindowProc;
        wc.lpszClassName = "SendMessageBenchWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "SendMessageBenchWindow", "", 0, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                           nullptr);
}

void BusyFor(std::chrono::microseconds length) {
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
    }
}

void BM_SendWhileStepping(benchmark::State& state) {
    const int senders = static_cast<int>(state.range(0));
    const auto step = std::chrono::microseconds(state.range(1));
    constexpr int kSendsEach = 400;
    HWND window = MakeWindow();
    std::vector<int64_t> latencies;
    long long sends = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::atomic<int> running{senders};
        std::vector<std::vector<int64_t>> taken(static_cast<size_t>(senders));
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int s = 0; s < senders; ++s)
            threads.emplace_back([&, s] {
                auto& mine = taken[static_cast<size_t>(s)];
                mine.reserve(kSendsEach);
                for (int i = 0; i < kSendsEach; ++i) {
                    const auto before = Clock::now();
                    SendMessageA(window, WM_BENCH_NOTICE, static_cast<WPARAM>(i), 0);
                    mine.push_back(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count());
                }
                running.fetch_sub(1);
            });
        // The window's thread, as the server's loop: answers what waits, runs the step when one is
        // due (70 a second), waits for more.
        MSG m;
        auto nextStep = Clock::now();
        while (running.load() > 0) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            if (step.count() > 0 && Clock::now() >= nextStep) {
                BusyFor(step);
                nextStep += kStepPeriod;
            }
            WaitMessage();
        }
        for (std::thread& t : threads)
            t.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& v : taken)
            latencies.insert(latencies.end(), v.begin(), v.end());
        sends += static_cast<long long>(senders) * kSendsEach;
    }
    DestroyWindow(window);
    std::sort(latencies.begin(), latencies.end());
    double mean = 0;
    for (int64_t v : latencies)
        mean += static_cast<double>(v);
    mean = latencies.empty() ? 0 : mean / static_cast<double>(latencies.size());
    const int64_t p99 = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
    state.counters["answered"] = static_cast<double>(g_answered.exchange(0));
    state.counters["sends/s"] = seconds > 0 ? static_cast<double>(sends) / seconds : 0;
    state.counters["mean_us"] = mean / 1000.0;
    state.counters["p99_us"] = static_cast<double>(p99) / 1000.0;
}

BENCHMARK(BM_SendWhileStepping)
    ->ArgNames({"senders", "step_us"})
    ->Args({1, 0})
    ->Args({30, 0})
    ->Args({1, 2000})
    ->Args({30, 2000})
    ->Args({30, 8000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
