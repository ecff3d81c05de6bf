// Replays the game's own recorded frames (bench/frames/*.gframe) at 1, 2 and 4 rasterizer
// threads: the time of a whole frame as the game submits it, from the first call to the finished
// back buffer, and what the frame shades: the pixels the span routines take (shaded) and those of
// them written (passing the depth and alpha tests), so that shaded over written is the shading
// spent on pixels that come to nothing. The time is also split into the submission (the calls,
// on the calling thread alone) and the flush (set-up and tiles on the pool). Shaded and written
// pixels come from one more replay after the timed ones, with the span statistics on (the timed
// replays run with them off, as the game does). `bench_game_frame --histogram` prints, per frame, the
// share of pixels and of span time by pixel-state signature (one thread) instead of timing;
// `--general` draws everything through the general pixel pipeline, `--all` shades every fragment
// (nothing hidden or invisible left out), `--short-spans=N` sends spans averaging fewer than N
// pixels to the SSE2 routines (0: none), `--avx2` keeps the AVX2 spans on a processor with AVX-512
// and `--sse2` takes the SSE2 ones throughout, for comparison. `allocations` is the heap
// allocations a timed frame makes (the device keeps its frame memory from frame to frame: it
// should be 0).
#include "d3d9.h"
#include "platform/d3d9_record.h"

#include "../allocation_count.h"
#include "../frame_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LoadedFrame {
    std::string name;
    plat::D3D9Frame frame;
};

std::vector<std::unique_ptr<LoadedFrame>>& Frames() {
    static std::vector<std::unique_ptr<LoadedFrame>> frames;
    return frames;
}

void LoadFrames(const std::string& dir) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".gframe") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        auto f = std::make_unique<LoadedFrame>();
        f->name = p.stem().string();
        if (plat::D3D9ReadFrameFile(p.string().c_str(), &f->frame))
            Frames().push_back(std::move(f));
        else
            std::fprintf(stderr, "bench_game_frame: cannot read %s\n", p.string().c_str());
    }
}

// A headless device of the frame's size with the frame's textures.
class ReplayDevice {
  public:
    explicit ReplayDevice(const plat::D3D9Frame& f) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = f.width;
        pp.BackBufferHeight = f.height;
        pp.BackBufferFormat = f.format;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = f.depth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
        replay = std::make_unique<plat::D3D9FrameReplay>(dev, f);
    }
    ~ReplayDevice() {
        replay.reset();
        dev->Release();
        d3d->Release();
    }
    void Frame() {
        replay->Run();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch));
    }
    // The same, timing its two phases: the calls (decoding, binning; the calling thread alone)
    // and the flush that the back buffer's read waits for (set-up and tiles on the pool).
    void Frame(double* submitMs, double* flushMs) {
        const auto t0 = std::chrono::steady_clock::now();
        replay->Run();
        const auto t1 = std::chrono::steady_clock::now();
        int w, h, pitch;
        benchmark::DoNotOptimize(plat::D3D9BackBuffer(dev, &w, &h, &pitch));
        const auto t2 = std::chrono::steady_clock::now();
        *submitMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        *flushMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    std::unique_ptr<plat::D3D9FrameReplay> replay;
};

// What one replay of the frame shades: the pixels the span routines take (shaded), those of them
// that pass the depth and alpha tests and are written, and the share of the shaded ones the
// general pipeline took.
struct Shading {
    uint64_t shaded = 0, written = 0, general = 0;
};

Shading CountShading(ReplayDevice& r) {
    plat::D3D9CollectSpanStats(true);
    r.Frame();
    plat::D3D9CollectSpanStats(false);
    Shading s;
    for (const auto& st : plat::D3D9TakeSpanStats()) {
        s.shaded += st.pixels;
        s.written += st.written;
        if (st.general) s.general += st.pixels;
    }
    return s;
}

// The processors the run may use (taskset narrows them) of the machine's, and the load average
// over the last minute: a figure is only read beside both.
std::string MachineNote() {
    cpu_set_t set;
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    double load[1] = {0.0};
    char text[96];
    std::snprintf(text, sizeof text, "%d of %u cores, load %.1f", usable, std::thread::hardware_concurrency(),
                  getloadavg(load, 1) == 1 ? load[0] : -1.0);
    return text;
}

void BM_GameFrame(benchmark::State& state, const LoadedFrame* f) {
    const int threads = int(state.range(0));
    plat::D3D9SetThreadCount(threads);
    {
        ReplayDevice r(f->frame);
        // The first replay grows the device's frame memory; the game pays that once.
        r.Frame();
        // Wall time, and the processor time of every thread of the process: on a loaded machine
        // the second tells what the frame costs when its threads are not kept waiting.
        // The submission runs on the calling thread alone and the flush on the pool: their split
        // tells the frame's serial part from the part the threads share.
        std::vector<double> ms, cpu, submit, flush;
        ms.reserve(state.max_iterations);
        cpu.reserve(state.max_iterations);
        submit.reserve(state.max_iterations);
        flush.reserve(state.max_iterations);
        const long allocations = g_allocations.load();
        for (auto _ : state) {
            const double c0 = ProcessCpuMs();
            double s, f;
            r.Frame(&s, &f);
            ms.push_back(s + f);
            submit.push_back(s);
            flush.push_back(f);
            cpu.push_back(ProcessCpuMs() - c0);
        }
        state.counters["allocations"] =
            double(g_allocations.load() - allocations) / double(std::max<int64_t>(state.iterations(), 1));
        state.counters["median_ms"] = Median(ms);
        state.counters["submit_ms"] = Median(submit);
        state.counters["flush_ms"] = Median(flush);
        state.counters["cpu_ms"] = Median(cpu);
        const Shading s = CountShading(r);
        state.counters["shaded"] = double(s.shaded);
        state.counters["written"] = double(s.written);
        state.counters["shaded_per_written"] = s.written ? double(s.shaded) / double(s.written) : 0.0;
        state.counters["general_%"] = s.shaded ? 100.0 * double(s.general) / double(s.shaded) : 0.0;
        state.SetLabel(std::to_string(f->frame.width) + "x" + std::to_string(f->frame.height) + ", " +
                       std::to_string(threads) + " threads on " + MachineNote());
    }
    plat::D3D9SetThreadCount(0);
}

void PrintHistogram(const LoadedFrame& f) {
    plat::D3D9SetThreadCount(1);
    ReplayDevice r(f.frame);
    r.Frame();
    plat::D3D9CollectSpanStats(true);
    constexpr int kReplays = 5;
    for (int i = 0; i < kReplays; i++)
        r.Frame();
    plat::D3D9CollectSpanStats(false);
    auto stats = plat::D3D9TakeSpanStats();
    uint64_t pixels = 0, written = 0, cycles = 0;
    for (const auto& s : stats) {
        pixels += s.pixels;
        written += s.written;
        cycles += s.cycles;
    }
    std::sort(stats.begin(), stats.end(), [](const auto& a, const auto& b) { return a.pixels > b.pixels; });
    std::printf("\n%s (%ux%u): %.0f pixels a frame shaded, %.0f written\n", f.name.c_str(), f.frame.width,
                f.frame.height, double(pixels) / kReplays, double(written) / kReplays);
    std::printf("%7s %8s %7s %9s %8s %-8s %s\n", "pixels", "written", "time", "cyc/pix", "pix/span", "path",
                "signature");
    for (const auto& s : stats)
        std::printf("%6.2f%% %7.2f%% %6.2f%% %9.1f %8.1f %-8s %s\n",
                    100.0 * double(s.pixels) / double(pixels ? pixels : 1),
                    100.0 * double(s.written) / double(s.pixels ? s.pixels : 1),
                    100.0 * double(s.cycles) / double(cycles ? cycles : 1),
                    s.pixels ? double(s.cycles) / double(s.pixels) : 0.0,
                    s.spans ? double(s.pixels) / double(s.spans) : 0.0, s.general ? "general" : "fast",
                    s.signature.c_str());
    plat::D3D9SetThreadCount(0);
}

// The replayed image as a binary PPM (to look at a recording).
void DumpImage(const LoadedFrame& f, const std::string& dir) {
    ReplayDevice r(f.frame);
    r.Frame();
    int w, h, pitch;
    const uint32_t* px = plat::D3D9BackBuffer(r.dev, &w, &h, &pitch);
    std::string path = dir + "/" + f.name + ".ppm";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t c = px[y * pitch + x];
            const unsigned char rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
}

// The calls of a frame, one a line.
void PrintCalls(const LoadedFrame& f) {
    std::printf("\n%s (%ux%u), %zu textures:\n", f.name.c_str(), f.frame.width, f.frame.height,
                f.frame.textures.size());
    for (size_t i = 0; i < f.frame.textures.size(); i++)
        std::printf("texture %zu: %ux%u, %zu levels\n", i, f.frame.textures[i].width,
                    f.frame.textures[i].height, f.frame.textures[i].levels.size());
    for (const auto& c : f.frame.calls) {
        if (c.kind == plat::D3D9FrameCall::kClear) {
            std::printf("clear flags %lx colour %08lx z %g target %d\n", (unsigned long)c.flags,
                        (unsigned long)c.color, double(c.z), c.target);
            continue;
        }
        std::printf("draw type %d count %u fvf %lx stride %u target %d tex %d %d, %zu state changes\n",
                    int(c.type), c.primitiveCount, (unsigned long)c.fvf, c.stride, c.target, c.texture[0],
                    c.texture[1], c.states.size());
        float v[4];
        std::memcpy(v, c.vertices.data(), 16);
        std::printf("  first vertex %g %g %g %g, viewport %lu %lu %lu %lu\n", double(v[0]), double(v[1]),
                    double(v[2]), double(v[3]), (unsigned long)c.viewport.X, (unsigned long)c.viewport.Y,
                    (unsigned long)c.viewport.Width, (unsigned long)c.viewport.Height);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = GAME_FRAMES_DIR;
    bool histogram = false, list = false;
    std::string dump;
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--histogram") == 0)
            histogram = true;
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strcmp(argv[i], "--general") == 0)
            plat::D3D9SetFastSpans(false); // everything through the general pipeline, to compare
        else if (std::strcmp(argv[i], "--all") == 0)
            plat::D3D9SetSkipUnseen(false); // every fragment shaded, to compare
        else if (std::strcmp(argv[i], "--avx2") == 0)
            plat::D3D9SetAvx512(false); // the AVX2 spans where the processor has AVX-512, to compare
        else if (std::strcmp(argv[i], "--sse2") == 0)
            plat::D3D9SetAvx2(false); // the SSE2 spans throughout, to compare
        else if (std::strncmp(argv[i], "--short-spans=", 14) == 0)
            plat::D3D9SetShortSpans(std::atoi(argv[i] + 14)); // spans averaging fewer pixels take SSE2
        else if (std::strncmp(argv[i], "--dump=", 7) == 0)
            dump = argv[i] + 7;
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            dir = argv[i] + 9;
        else
            args.push_back(argv[i]);
    }
    LoadFrames(dir);
    if (Frames().empty()) {
        std::fprintf(stderr, "bench_game_frame: no frames in %s\n", dir.c_str());
        return 1;
    }
    if (!dump.empty()) {
        for (const auto& f : Frames())
            DumpImage(*f, dump);
        return 0;
    }
    if (list) {
        for (const auto& f : Frames())
            PrintCalls(*f);
        return 0;
    }
    if (histogram) {
        for (const auto& f : Frames())
            PrintHistogram(*f);
        return 0;
    }
    for (const auto& f : Frames())
        benchmark::RegisterBenchmark(("BM_GameFrame/" + f->name).c_str(), BM_GameFrame, f.get())
            ->Arg(1)
            ->Arg(2)
            ->Arg(4)
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
