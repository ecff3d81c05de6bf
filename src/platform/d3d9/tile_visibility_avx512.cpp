// The visibility pass's walk built for AVX-512 (visibility_walk.h): sixteen pixels a group, the
// lanes kept in mask registers. No FMA: this file turns contraction off, since the AVX-512 target
// also enables FMA, and the depth and alpha must round as the spans round them.
#include "d3d9.h"
#include "tile_visibility.h"

#include <immintrin.h>

#include <algorithm>

// Everything included above is built for the baseline; only what follows is built for AVX-512.

#include "avx512_target_begin.h"

#define D3D9SW_ISA avx512
#define D3D9SW_AVX512 1
#include "visibility_walk.h"

namespace d3d9sw {
bool WalkSpansAvx512(const VisibilityWalk& w, const uint32_t* spans, int count) {
    return walk::WalkSpans(w, spans, count);
}
float NearestAvx512(const float* z, int rows, int columns) {
    return walk::Nearest(z, rows, columns);
}
bool AllBelowAvx512(const float* z, int row0, int row1, int c0, int c1, float nearest) {
    return walk::AllBelow(z, row0, row1, c0, c1, nearest);
}
} // namespace d3d9sw

#include "avx512_target_end.h"
