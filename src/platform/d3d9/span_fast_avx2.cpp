// The specialised spans built for AVX2: the same source as the SSE2 ones, with VEX encoding and
// hardware gathers for the texel fetches. No FMA: a fused multiply-add rounds once where the SSE2
// routines round twice, and the bytes must not depend on the instruction set.
#include "../d3d9.h"
#include "raster.h"

#include <algorithm>
#include <cstring>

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
