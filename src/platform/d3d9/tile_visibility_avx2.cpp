// The visibility pass's walk of a span built for AVX2: the SSE2 walk's arithmetic, eight pixels a
// group. No FMA: the depth and alpha must round as the spans round them.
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

namespace d3d9sw {
namespace {

// The predicates of the SSE comparisons the pipeline makes (NaN fails all but NOTEQUAL).
inline __m256 DepthPasses8(int func, __m256 z, __m256 old) {
    switch (func) {
    case D3DCMP_NEVER:
        return _mm256_setzero_ps();
    case D3DCMP_LESS:
        return _mm256_cmp_ps(z, old, _CMP_LT_OQ);
    case D3DCMP_EQUAL:
        return _mm256_cmp_ps(z, old, _CMP_EQ_OQ);
    case D3DCMP_LESSEQUAL:
        return _mm256_cmp_ps(z, old, _CMP_LE_OQ);
    case D3DCMP_GREATER:
        return _mm256_cmp_ps(z, old, _CMP_GT_OQ);
    case D3DCMP_NOTEQUAL:
        return _mm256_cmp_ps(z, old, _CMP_NEQ_UQ);
    case D3DCMP_GREATEREQUAL:
        return _mm256_cmp_ps(z, old, _CMP_GE_OQ);
    default:
        return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}

inline int Bits(__m256i mask) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask));
}

inline __m256i Converts255(__m256 a) {
    return _mm256_cmpgt_epi32(_mm256_cvtps_epi32(a), _mm256_set1_epi32(254));
}

// As OpaqueOver of the SSE2 walk.
inline __m256i OpaqueOver(__m256 a, __m256 q, __m256i lanes) {
    const __m256 normal = _mm256_cmp_ps(q, _mm256_set1_ps(0x1p-100f), _CMP_GT_OQ);
    const __m256 above =
        _mm256_and_ps(_mm256_cmp_ps(a, _mm256_mul_ps(q, _mm256_set1_ps(254.6f)), _CMP_GE_OQ),
                      _mm256_cmp_ps(a, _mm256_mul_ps(q, _mm256_set1_ps(0x1p30f)), _CMP_LE_OQ));
    const __m256 below = _mm256_cmp_ps(a, _mm256_mul_ps(q, _mm256_set1_ps(254.4f)), _CMP_LE_OQ);
    const __m256i sure = _mm256_castps_si256(_mm256_and_ps(normal, above));
    const __m256i decided = _mm256_castps_si256(_mm256_and_ps(normal, _mm256_or_ps(above, below)));
    if (Bits(_mm256_andnot_si256(decided, lanes)) == 0) return sure;
    return Converts255(_mm256_mul_ps(a, _mm256_div_ps(_mm256_set1_ps(1.0f), q)));
}

} // namespace

void WalkSpansAvx2(const VisibilityWalk& w, const uint32_t* spans, int count) {
    const __m256 zdx = _mm256_set1_ps(w.zdx), qdx = _mm256_set1_ps(w.qdx), adx = _mm256_set1_ps(w.adx);
    const __m256 one = _mm256_set1_ps(1.0f), eight = _mm256_set1_ps(8.0f);
    const __m256 ramp = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i bitOf = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
    const __m256i all = _mm256_set1_epi32(-1);
    const __m128i lastOf = _mm_set1_epi16(w.last);
    const __m256i opaqueAlways = w.alpha == VisibilityWalk::OPAQUE ? all : _mm256_setzero_si256();
    for (int sp = 0; sp < count; sp++) {
        const int row = int(spans[sp] >> 16), c0 = int(spans[sp] >> 8 & 0xFF), n = int(spans[sp] & 0xFF) - c0;
        const int depthN = row < w.depthRows ? std::max(std::min(n, w.depthColumns - c0), 0) : 0;
        const float fy = float(w.ty0 + row) - w.refy;
        const __m256 rowZ = _mm256_set1_ps(w.z0 + w.zdy * fy), rowQ = _mm256_set1_ps(w.q0 + w.qdy * fy);
        const __m256 rowA = _mm256_set1_ps(w.a0 + w.ady * fy);
        __m256 fx = _mm256_add_ps(_mm256_set1_ps(float(w.tx0 + c0) - w.refx), ramp);
        float* z = w.z + row * kTileSize + c0;
        float* before = w.before + row * kTileSize + c0;
        int16_t* last = w.lastOf + row * kTileSize + c0;
        const uint64_t frozen = w.frozen[row] >> c0;
        uint64_t freeze = 0;
        bool covered = false;
        for (int k = 0; k < n; k += 8, fx = _mm256_add_ps(fx, eight)) {
            __m256i pass = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lanes);
            if (frozen)
                pass = _mm256_andnot_si256(
                    _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(frozen >> k) & 255), bitOf),
                                       bitOf),
                    pass);
            const __m256i depth = _mm256_cmpgt_epi32(_mm256_set1_epi32(depthN - k), lanes);
            const __m256 zold = _mm256_loadu_ps(z + k);
            const __m256 zc = _mm256_min_ps(
                one, _mm256_max_ps(_mm256_setzero_ps(), _mm256_add_ps(rowZ, _mm256_mul_ps(zdx, fx))));
            if (w.zTest)
                pass = _mm256_and_si256(
                    pass, _mm256_or_si256(_mm256_xor_si256(depth, all),
                                          _mm256_castps_si256(DepthPasses8(w.zFunc, zc, zold))));
            if (!Bits(pass)) continue;
            __m256i opaque = opaqueAlways;
            if (w.alpha == VisibilityWalk::PER_PIXEL) {
                const __m256 a = _mm256_add_ps(rowA, _mm256_mul_ps(adx, fx));
                opaque = w.persp ? OpaqueOver(a, _mm256_add_ps(rowQ, _mm256_mul_ps(qdx, fx)), pass)
                                 : Converts255(a);
            }
            if (w.alphaTest) {
                if (w.zWrite)
                    freeze |= uint64_t(Bits(_mm256_andnot_si256(opaque, _mm256_and_si256(pass, depth)))) << k;
                pass = w.alphaTestPassesOpaque ? _mm256_and_si256(pass, opaque) : _mm256_setzero_si256();
            }
            const __m256i cover = w.cover == COVER_ALWAYS      ? pass
                                  : w.cover == COVER_IF_OPAQUE ? _mm256_and_si256(pass, opaque)
                                                               : _mm256_setzero_si256();
            if (Bits(cover)) {
                const __m128i cover16 =
                    _mm_packs_epi32(_mm256_castsi256_si128(cover), _mm256_extracti128_si256(cover, 1));
                __m128i* lr = reinterpret_cast<__m128i*>(last + k);
                _mm_storeu_si128(lr, _mm_blendv_epi8(_mm_loadu_si128(lr), lastOf, cover16));
                const __m256 coverDepth = _mm256_castsi256_ps(_mm256_and_si256(cover, depth));
                _mm256_storeu_ps(before + k, _mm256_blendv_ps(_mm256_loadu_ps(before + k), zold, coverDepth));
                covered = true;
            }
            if (w.zWrite)
                _mm256_storeu_ps(
                    z + k, _mm256_blendv_ps(zold, zc, _mm256_castsi256_ps(_mm256_and_si256(pass, depth))));
        }
        w.frozen[row] |= freeze << c0;
        if (covered) w.rowLast[row] = w.last;
    }
}

} // namespace d3d9sw

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
