// The specialised spans built for AVX2: the same source as the SSE2 ones, taking eight pixels a
// group in 256-bit registers and fetching texels with hardware gathers. No FMA: a fused
// multiply-add rounds once where the SSE2 routines round twice, and the bytes must not depend on
// the instruction set.
#include "d3d9.h"
#include "raster.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

// Everything included above is built for the baseline; only what follows is built for AVX2.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define D3D9SW_ISA avx2
#define D3D9SW_AVX2 1
#include "span_fast.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
