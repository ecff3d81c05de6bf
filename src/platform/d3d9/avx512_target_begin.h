// Builds what follows (up to avx512_target_end.h) for AVX-512 F, BW, VL and DQ. No FMA: the
// AVX-512 target also enables fused multiply-adds, which round once where the other builds round
// twice, and the bytes must not depend on the instruction set; contraction is turned off.
// Included after every header the file builds for the baseline, once per file (no include guard).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq"))),             \
                             apply_to = function)
#pragma clang fp contract(off)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl,avx512dq")
#pragma GCC optimize("fp-contract=off")
// gcc 12 takes the intrinsics' "undefined" starting registers for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
