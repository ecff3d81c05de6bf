// The visibility pass's walk built for AVX2 (visibility_walk.h): eight pixels a group. No FMA:
// the depth and alpha must round as the spans round them.
#include "d3d9.h"
#include "tile_visibility.h"

#include <immintrin.h>

#include <algorithm>

// Everything included above is built for the baseline; only what follows is built for AVX2.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define D3D9SW_ISA avx2
#define D3D9SW_AVX2 1
#include "visibility_walk.h"

namespace d3d9sw {
bool WalkSpansAvx2(const VisibilityWalk& w, const uint32_t* spans, int count) {
    return walk::WalkSpans(w, spans, count);
}
float NearestAvx2(const float* z, int rows, int columns) {
    return walk::Nearest(z, rows, columns);
}
bool AllBelowAvx2(const float* z, int row0, int row1, int c0, int c1, float nearest) {
    return walk::AllBelow(z, row0, row1, c0, c1, nearest);
}
} // namespace d3d9sw

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
