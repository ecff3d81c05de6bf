// The step-time counters and their report line.
#include "server/core/step_times.h"

#include "base/logger.h"
#include "net/send_path.h"

#include <cstring>

// Each step's duration is counted into a histogram of fixed-width buckets, along with totals since
// the last reset and figures for the current interval. The report reads quantiles from the
// histogram, logs both sets, then clears only the interval's part. The first report call after a
// reset merely starts the clock.
sSTEP_TIMES ServerStepTimes = {};

namespace {

DWORD LastReport = 0;
// A separate flag, since 0 is a valid clock value for LastReport.
bool ReportClockSet = false;

double Ms(int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

} // namespace

void ResetServerStepTimes() {
    std::memset(&ServerStepTimes, 0, sizeof ServerStepTimes);
    ReportClockSet = false;
}

int64_t StepClockNs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart) * 100; // 100-ns counts
}

void NoteServerStep(int64_t ns) {
    sSTEP_TIMES& t = ServerStepTimes;
    if (ns < 0) ns = 0;
    const int64_t bucket = ns / STEP_TIME_BUCKET_NS;
    // The last bucket is open-ended: it takes every step too long for the others.
    ++t.buckets[bucket < STEP_TIME_BUCKETS ? bucket : STEP_TIME_BUCKETS - 1];
    ++t.steps;
    ++t.intervalSteps;
    t.overBudget += ns > STEP_BUDGET_NS;
    t.intervalTotalNs += ns;
    if (ns > t.intervalLongestNs) t.intervalLongestNs = ns;
}

void NoteBacklogDropped(int64_t steps) {
    ++ServerStepTimes.backlogDrops;
    // The guard keeps a negative count from wrapping to a huge unsigned one; the drop itself is
    // counted either way.
    if (steps > 0) ServerStepTimes.droppedSteps += static_cast<uint64_t>(steps);
}

int64_t StepTimeQuantileNs(const sSTEP_TIMES& times, double share) {
    if (!times.intervalSteps) return 0;
    if (share < 0) share = 0;
    if (share > 1) share = 1;
    // The smallest bucket edge with at least that share of the steps at or below it.
    uint64_t need = static_cast<uint64_t>(share * times.intervalSteps + 0.999999);
    if (need < 1) need = 1;
    uint64_t seen = 0;
    for (int b = 0; b < STEP_TIME_BUCKETS - 1; ++b) {
        seen += times.buckets[b];
        if (seen >= need) {
            const int64_t edge = (b + 1) * STEP_TIME_BUCKET_NS;
            // A bucket's upper edge can lie beyond every measured step, so the longest one caps
            // it.
            return edge < times.intervalLongestNs ? edge : times.intervalLongestNs;
        }
    }
    // The open-ended last bucket has no upper edge to give.
    return times.intervalLongestNs;
}

int ReportServerStepTimes(DWORD now, DWORD intervalMs) {
    if (!intervalMs) return 0;
    if (!ReportClockSet) {
        LastReport = now;
        ReportClockSet = true;
        return 0;
    }
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    const DWORD elapsed = now - LastReport;
    if (elapsed < intervalMs) return 0;
    LastReport = now;
    sSTEP_TIMES& t = ServerStepTimes;
    const double mean = t.intervalSteps ? Ms(t.intervalTotalNs) / t.intervalSteps : 0;
    Logger::Instance()->Log(
        LOG_GAME,
        "server steps: %llu run, %llu over %.1f ms, backlog dropped %llu times (%llu steps);"
        " last %.1f s: %u steps, mean %.3f ms, p50 %.2f ms, p99 %.2f ms, longest %.2f ms",
        static_cast<unsigned long long>(t.steps), static_cast<unsigned long long>(t.overBudget),
        Ms(STEP_BUDGET_NS), static_cast<unsigned long long>(t.backlogDrops),
        static_cast<unsigned long long>(t.droppedSteps), elapsed / 1000.0, t.intervalSteps, mean,
        Ms(StepTimeQuantileNs(t, 0.5)), Ms(StepTimeQuantileNs(t, 0.99)), Ms(t.intervalLongestNs));
    // What left the sockets, totals since the start like the steps: the calls a message tell how
    // well a step's messages to one connection leave together.
    Logger::Instance()->Log(LOG_GAME, "server sends: %llu messages, %llu send calls, %llu bytes",
                            static_cast<unsigned long long>(SendCounters.messages.load()),
                            static_cast<unsigned long long>(SendCounters.calls.load()),
                            static_cast<unsigned long long>(SendCounters.bytes.load()));
    // The buckets and intervalSteps must be cleared together, because the quantile measures one
    // against the other.
    std::memset(t.buckets, 0, sizeof t.buckets);
    t.intervalSteps = 0;
    t.intervalLongestNs = 0;
    t.intervalTotalNs = 0;
    return 1;
}
