// Counting span routine calls by pixel-state signature (plat::D3D9CollectSpanStats).
#pragma once

#include "raster.h"

#include <atomic>
#include <string>

namespace d3d9sw {

extern std::atomic<bool> g_spanStats;

// The signature of a state: stages with their operations and arguments, specular, alpha test,
// blend factors, depth function and write.
std::string SignatureOf(const PixelState& ps);

// Adds pixels a span routine wrote (while the statistics are on, to the calling thread's count).
void CountWrites(uint64_t pixels);

// Runs fn over the spans and adds its pixels and cycles to the state's signature.
void RunSpansCounted(SpanFn fn, const PixelState& ps, const Planes& pl, const Target& t, const Span* spans,
                     int count, bool depth);

// Runs a span routine, counted while the statistics are on.
inline void RunSpans(SpanFn fn, const PixelState& ps, const Planes& pl, const Target& t, const Span* spans,
                     int count, bool depth) {
    if (g_spanStats.load(std::memory_order_relaxed))
        RunSpansCounted(fn, ps, pl, t, spans, count, depth);
    else
        fn(ps, pl, t, spans, count, depth);
}

} // namespace d3d9sw
