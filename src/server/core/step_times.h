// The server's own measure of its fixed step: how long each step took (a histogram fine enough
// for the 99th percentile), how many steps ran and how much backlog the loop dropped. The loop
// notes every step; the timer logs a summary line at the settings' interval, which load tests
// and operators read. Noting a step allocates nothing.
#pragma once

#include "win32.h"

#include <cstdint>

// Histogram buckets of 50 microseconds up to 51.2 ms; longer steps share the last bucket (their
// longest is kept apart).
constexpr int STEP_TIME_BUCKETS = 1024;
constexpr int64_t STEP_TIME_BUCKET_NS = 50000;
// A step over this is late: 70 steps must fit in a second.
constexpr int64_t STEP_BUDGET_NS = 1000000000LL / 70;

struct sSTEP_TIMES {
    // Since the start (the report lines carry them, so a reader can take any two lines' difference).
    uint64_t steps;
    uint64_t overBudget;   // steps longer than STEP_BUDGET_NS
    uint64_t backlogDrops; // loop calls that dropped their backlog at the cap
    uint64_t droppedSteps; // the steps those drops skipped
    // Since the last report.
    uint32_t buckets[STEP_TIME_BUCKETS];
    uint32_t intervalSteps;
    int64_t intervalLongestNs;
    int64_t intervalTotalNs;
};
extern sSTEP_TIMES ServerStepTimes;

// A clean slate (a new server run).
void ResetServerStepTimes();
// A monotonic time in nanoseconds for timing a step.
int64_t StepClockNs();
// One step ran for this long.
void NoteServerStep(int64_t ns);
// A loop call dropped this many due steps at the cap.
void NoteBacklogDropped(int64_t steps);
// The step time at or below which the given share (0..1) of the interval's steps ran, in
// nanoseconds (the upper edge of its bucket; the longest step when it falls in the last bucket);
// 0 when no step ran.
int64_t StepTimeQuantileNs(const sSTEP_TIMES& times, double share);
// Called by the timer: once every intervalMs (0: never) logs a "server steps:" line and starts a
// new interval. 1 when it logged.
int ReportServerStepTimes(DWORD now, DWORD intervalMs);
