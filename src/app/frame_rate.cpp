/*
 * Times drawn frames and logs one report for each run of N frames. StartFrameRateLog builds a new
 * meter from GAME_FRAME_RATE, and NoteFrameDrawn then hands it the performance counter and the
 * processor clock, both in milliseconds, for every frame drawn. Note gathers the lengths between
 * calls until a run is full; only then does it return true, and Last holds the figures that go to
 * the log.
 */
#include "app/frame_rate.h"

#include "base/logger.h"
#include "win32.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

bool FrameRateMeter::Note(double ms, double processorMs) {
    if (frames_ < 1) return false;
    // The first call only sets the starting point, so the first run takes N + 1 calls; later runs
    // start at the last frame of the one before and take N.
    if (!started_) {
        started_ = true;
        previousMs_ = firstMs_ = ms;
        firstProcessorMs_ = processorMs;
        lengths_.clear();
        return false;
    }
    lengths_.push_back(ms - previousMs_);
    previousMs_ = ms;
    if (int(lengths_.size()) < frames_) return false;
    std::vector<double> sorted = lengths_;
    std::sort(sorted.begin(), sorted.end());
    last_.frames = frames_;
    const double totalMs = ms - firstMs_;
    last_.perSecond = totalMs > 0 ? 1000.0 * frames_ / totalMs : 0.0;
    last_.medianMs = sorted[sorted.size() / 2];
    last_.slowestMs = sorted.back();
    // Nearest rank: the smallest length that at least 99 % of the frames do not exceed.
    last_.p99Ms = sorted[(sorted.size() * 99 + 99) / 100 - 1];
    last_.processorMs = (processorMs - firstProcessorMs_) / frames_;
    firstMs_ = ms;
    firstProcessorMs_ = processorMs;
    lengths_.clear();
    return true;
}

namespace {

FrameRateMeter GameViewMeter;

double CounterMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        f.QuadPart = 0;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 1.0;
    }();
    LARGE_INTEGER now;
    now.QuadPart = 0;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

} // namespace

void StartFrameRateLog() {
    const char* env = std::getenv("GAME_FRAME_RATE");
    const int frames = env ? std::atoi(env) : 0;
    // An unset, non-numeric or out-of-range value gives a meter of 0 frames, which ignores every
    // call.
    GameViewMeter = FrameRateMeter(frames >= 1 && frames <= 1000000 ? frames : 0);
}

void NoteFrameDrawn() {
    const double processorMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    if (!GameViewMeter.Note(CounterMs(), processorMs)) return;
    const FrameRateMeter::Report& r = GameViewMeter.Last();
    Logger::Instance()->Log(
        LOG_GAME,
        "Frame rate over %d frames: %.1f a second, median %.2f ms, p99 %.2f ms, slowest %.2f ms, "
        "processor %.2f ms a frame",
        r.frames, r.perSecond, r.medianMs, r.p99Ms, r.slowestMs, r.processorMs);
}
