// The comparisons of D3DCMPFUNC as the pixel pipeline makes them: scalar (the alpha test, the
// general pipeline's depth test) and on four, eight or sixteen pixels at once (the spans, the
// visibility pass), with the same NaN behaviour (every comparison fails but NOTEQUAL), and the
// depth clamp.
#pragma once

#include "texture_sampling.h"

namespace d3d9sw {
inline namespace D3D9SW_ISA {

// Depth (float) and alpha (int) comparisons of D3DCMPFUNC.
template <class T> inline bool Compare(int func, T a, T b) {
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return a < b;
    case D3DCMP_EQUAL:
        return a == b;
    case D3DCMP_LESSEQUAL:
        return a <= b;
    case D3DCMP_GREATER:
        return a > b;
    case D3DCMP_NOTEQUAL:
        return a != b;
    case D3DCMP_GREATEREQUAL:
        return a >= b;
    default:
        return true;
    }
}

// z < 0 ? 0 : (z > 1 ? 1 : z) on four lanes, NaN passing through as in the scalar form.
inline __m128 ClampDepth4(__m128 z) {
    return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), z));
}

// The depth comparison of four pixels as a lane mask (same NaN behaviour as Compare).
inline __m128 Compare4(int func, __m128 a, __m128 b) {
    switch (func) {
    case D3DCMP_NEVER:
        return _mm_setzero_ps();
    case D3DCMP_LESS:
        return _mm_cmplt_ps(a, b);
    case D3DCMP_EQUAL:
        return _mm_cmpeq_ps(a, b);
    case D3DCMP_LESSEQUAL:
        return _mm_cmple_ps(a, b);
    case D3DCMP_GREATER:
        return _mm_cmpgt_ps(a, b);
    case D3DCMP_NOTEQUAL:
        return _mm_cmpneq_ps(a, b);
    case D3DCMP_GREATEREQUAL:
        return _mm_cmpge_ps(a, b);
    default:
        return _mm_castsi128_ps(_mm_set1_epi32(-1));
    }
}

#ifdef D3D9SW_AVX2
inline __m256 ClampDepth8(__m256 z) {
    return _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), z));
}
// The predicates of the SSE comparisons Compare4 uses (NaN: false, except NOTEQUAL).
inline __m256 Compare8(int func, __m256 a, __m256 b) {
    switch (func) {
    case D3DCMP_NEVER:
        return _mm256_setzero_ps();
    case D3DCMP_LESS:
        return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
    case D3DCMP_EQUAL:
        return _mm256_cmp_ps(a, b, _CMP_EQ_OQ);
    case D3DCMP_LESSEQUAL:
        return _mm256_cmp_ps(a, b, _CMP_LE_OQ);
    case D3DCMP_GREATER:
        return _mm256_cmp_ps(a, b, _CMP_GT_OQ);
    case D3DCMP_NOTEQUAL:
        return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ);
    case D3DCMP_GREATEREQUAL:
        return _mm256_cmp_ps(a, b, _CMP_GE_OQ);
    default:
        return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}
#endif

#ifdef D3D9SW_AVX512
inline __m512 ClampDepth16(__m512 z) {
    return _mm512_min_ps(_mm512_set1_ps(1.0f), _mm512_max_ps(_mm512_setzero_ps(), z));
}
// Compare8's predicates on sixteen pixels, as a mask register.
inline __mmask16 Compare16(int func, __m512 a, __m512 b) {
    switch (func) {
    case D3DCMP_NEVER:
        return 0;
    case D3DCMP_LESS:
        return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ);
    case D3DCMP_EQUAL:
        return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ);
    case D3DCMP_LESSEQUAL:
        return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ);
    case D3DCMP_GREATER:
        return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ);
    case D3DCMP_NOTEQUAL:
        return _mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ);
    case D3DCMP_GREATEREQUAL:
        return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ);
    default:
        return 0xFFFF;
    }
}
#endif

} // namespace D3D9SW_ISA
} // namespace d3d9sw
