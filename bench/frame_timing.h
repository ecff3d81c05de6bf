// What the frame benchmarks report beside the wall time: the processor time of every thread of the
// process (on a loaded machine it tells what a frame costs when its threads are not kept waiting)
// and the median of a run's frames.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

inline double ProcessCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
