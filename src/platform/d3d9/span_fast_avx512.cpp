// The lean span (one stage modulating a wrapped power-of-two texture, blending off or
// SRCALPHA/INVSRCALPHA; SpanFast's Lean) built for AVX-512: sixteen pixels a group, the tail of a
// span and the hidden pixels left out by mask registers. Each lane runs the arithmetic of the AVX2
// lean span in the same order (no FMA: this file turns contraction off, since the AVX-512 target
// also enables FMA; the same conversions and division; SampleLinear8's integer bilinear), so the
// bytes do not depend on the instruction set. Lanes 8..15 of a group are the AVX2 span's next
// group: their x is found as (x0 - refx + (i + 8)) + lane, as that group finds it.
#include "d3d9.h"
#include "raster.h"

#include <immintrin.h>

// Everything included above is built for the baseline; only what follows is built for AVX-512.

#include "avx512_target_begin.h"

#define D3D9SW_ISA avx512
#define D3D9SW_AVX2 1
#define D3D9SW_SPAN_HELPERS_ONLY 1
#include "span_fast.h"

namespace d3d9sw {
namespace avx2 {
SpanFn ComposedSpan(int stages, int blend, bool specular, bool shade, bool persp); // span_fast_avx2.cpp
} // namespace avx2

inline namespace avx512 {
namespace {

// Sixteen pixels in two registers of 16-bit channels: as every 512-bit unpack does it, lo holds
// pixels 0, 1 | 4, 5 | 8, 9 | 12, 13 and hi the others; packing lo with hi restores the order.
inline void Unpack16(__m512i t, __m512i& lo, __m512i& hi) {
    lo = _mm512_unpacklo_epi8(t, _mm512_setzero_si512());
    hi = _mm512_unpackhi_epi8(t, _mm512_setzero_si512());
}
// Mul8 on sixteen pixels.
inline __m512i Mul16(__m512i a, __m512i b) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, b), _mm512_set1_epi16(255)), 8);
}
// Lerp16x8 on sixteen pixels.
inline __m512i Lerp16x16(__m512i a, __m512i b, __m512i w128) {
    const __m512i d = _mm512_sub_epi16(b, a);
    return _mm512_add_epi16(a, _mm512_mulhi_epi16(_mm512_add_epi16(d, d), w128));
}
// Weights8: the weights times 128, each pixel's copied into its four channels.
inline void Weights16(__m512i f, __m512i& lo, __m512i& hi) {
    const __m512i w = _mm512_slli_epi32(f, 7);
    const __m512i pixels01 =
        _mm512_broadcast_i32x4(_mm_set_epi64x(0x0504050405040504ll, 0x0100010001000100ll));
    const __m512i pixels23 =
        _mm512_broadcast_i32x4(_mm_set_epi64x(0x0D0C0D0C0D0C0D0Cll, 0x0908090809080908ll));
    lo = _mm512_shuffle_epi8(w, pixels01);
    hi = _mm512_shuffle_epi8(w, pixels23);
}
// FloorToInt8: the clamp to +-1e9 (NaN kept), then one conversion rounding down (exact in range;
// NaN converts to the same integer as truncation gives it).
inline __m512i FloorToInt16(__m512 f) {
    f = _mm512_min_ps(_mm512_set1_ps(1.0e9f), _mm512_max_ps(_mm512_set1_ps(-1.0e9f), f));
    return _mm512_cvt_roundps_epi32(f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
// FromFloat8 on sixteen pixels.
inline void FromFloat16(__m512 b, __m512 g, __m512 r, __m512 a, __m512i& lo, __m512i& hi) {
    __m512i bg = _mm512_packus_epi32(_mm512_cvtps_epi32(b), _mm512_cvtps_epi32(g));
    __m512i ra = _mm512_packus_epi32(_mm512_cvtps_epi32(r), _mm512_cvtps_epi32(a));
    const __m512i top = _mm512_set1_epi16(255);
    bg = _mm512_min_epu16(bg, top);
    ra = _mm512_min_epu16(ra, top);
    const __m512i br = _mm512_unpacklo_epi16(bg, ra);
    const __m512i ga = _mm512_unpackhi_epi16(bg, ra);
    lo = _mm512_unpacklo_epi16(br, ga);
    hi = _mm512_unpackhi_epi16(br, ga);
}
// BlendSA8 on sixteen pixels.
inline __m512i BlendSA16(__m512i src, __m512i dst) {
    const __m512i alphaWords =
        _mm512_broadcast_i32x4(_mm_set_epi64x(0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll));
    const __m512i a = _mm512_shuffle_epi8(src, alphaWords);
    const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return _mm512_add_epi16(Mul16(src, a), Mul16(dst, inv));
}

// The texels at and after each lane's index (at + 1 must lie in the same row): the left ones in
// left, the right ones in right.
inline void Pairs(const int* px, __m512i at, __m512i& left, __m512i& right) {
    const __m512i a = _mm512_i32gather_epi64(_mm512_castsi512_si256(at), px, 4);
    const __m512i b = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(at, 1), px, 4);
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    left = _mm512_permutex2var_epi32(a, even, b);
    right = _mm512_permutex2var_epi32(a, _mm512_add_epi32(even, _mm512_set1_epi32(1)), b);
}

// An attribute along a row: row + d * fx.
struct Lane16 {
    __m512 row, d;
    __m512 At(__m512 fx) const { return _mm512_add_ps(row, _mm512_mul_ps(d, fx)); }
};

template <bool Persp, bool BlendSA, int Lean>
void LeanSpan16(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                bool depth) {
    const TexLevel L = ps.stage[0].tex->levels[pl.level[0]];
    const int pitchShift = __builtin_ctz(unsigned(L.pitch));
    const bool zTest = depth && ps.zTest && !t.depthPasses, zWrite = depth && ps.zWrite && !t.depthWritten;
    const bool counting = g_spanStats.load(std::memory_order_relaxed);
    uint64_t written = 0;
    const __m128 dcol = pl.v[0][1];
    const bool flat = !Persp && _mm_movemask_ps(_mm_cmpneq_ps(dcol, _mm_setzero_ps())) == 0;
    const int cs = ps.stage[0].coordSet, vec = kVecTex + (cs >> 1), k = (cs & 1) * 2;
    // The row values side by side (depth, q, the colour's four channels, u, v): one multiply and
    // one add a span, the same operations lane by lane as each value's own.
    alignas(16) float cb0[4], cdx[4], cdy[4], tb0[4], tdx[4], tdy[4];
    _mm_store_ps(cb0, pl.v[0][0]);
    _mm_store_ps(cdx, pl.v[0][1]);
    _mm_store_ps(cdy, pl.v[0][2]);
    _mm_store_ps(tb0, pl.v[vec][0]);
    _mm_store_ps(tdx, pl.v[vec][1]);
    _mm_store_ps(tdy, pl.v[vec][2]);
    const __m256 base = _mm256_setr_ps(pl.z0, pl.q0, cb0[0], cb0[1], cb0[2], cb0[3], tb0[k], tb0[k + 1]);
    const __m256 dy = _mm256_setr_ps(pl.zdy, pl.qdy, cdy[0], cdy[1], cdy[2], cdy[3], tdy[k], tdy[k + 1]);
    const __m512 zdx = _mm512_set1_ps(pl.zdx), qdx = _mm512_set1_ps(pl.qdx), one = _mm512_set1_ps(1.0f);
    const __m512 dcb = _mm512_set1_ps(cdx[0]), dcg = _mm512_set1_ps(cdx[1]), dcr = _mm512_set1_ps(cdx[2]),
                 dca = _mm512_set1_ps(cdx[3]), du = _mm512_set1_ps(tdx[k]), dv = _mm512_set1_ps(tdx[k + 1]);
    const __m512 ramp = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m512 halves = _mm512_setr_ps(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m512 scaleU = _mm512_set1_ps(float(L.w * 256)), scaleV = _mm512_set1_ps(float(L.h * 256));
    const __m512 sizeU = _mm512_set1_ps(float(L.w)), sizeV = _mm512_set1_ps(float(L.h));
    const __m512i maskU = _mm512_set1_epi32(L.w - 1), maskV = _mm512_set1_epi32(L.h - 1);
    const __m512i onei = _mm512_set1_epi32(1), byte = _mm512_set1_epi32(255);
    const __m512i orv = _mm512_set1_epi32(int(ps.alphaOr));
    const __m128i shift = _mm_cvtsi32_si128(pitchShift);
    const int* const px = reinterpret_cast<const int*>(L.px);

    // The groups of one span, built for whether depth is tested and written.
    auto run = [&](int n, const float* r, float fx0, uint32_t* cp, float* zp, auto testsDepth,
                   auto writesDepth) __attribute__((always_inline)) {
        constexpr bool zt = decltype(testsDepth)::value, zw = decltype(writesDepth)::value;
        const __m512 z = _mm512_set1_ps(r[0]), q = _mm512_set1_ps(r[1]);
        const Lane16 cb{_mm512_set1_ps(r[2]), dcb}, cg{_mm512_set1_ps(r[3]), dcg};
        const Lane16 cr{_mm512_set1_ps(r[4]), dcr}, ca{_mm512_set1_ps(r[5]), dca};
        const Lane16 tu{_mm512_set1_ps(r[6]), du}, tv{_mm512_set1_ps(r[7]), dv};
        __m512i flat16 = _mm512_setzero_si512();
        if (flat) {
            // FromFloat of the row's colour, as the AVX2 span takes it.
            const __m128i c = FromFloat(_mm_loadu_ps(r + 2));
            flat16 = _mm512_broadcastq_epi64(c);
        }
        const __m512 x0 = _mm512_set1_ps(fx0);
        // Bilinear: each group's 1/q and texels are fetched one group ahead, so that the gathers'
        // latency passes under the previous group's arithmetic.
        struct Fetched {
            __m512i t00, t10, t01, t11, su, sv;
            __m512 w;
        };
        auto fetch = [&](int i) __attribute__((always_inline)) {
            Fetched f;
            // i and i + 8 as floats (exact), then the lanes: as the AVX2 span's two groups find x.
            const __m512 fx =
                _mm512_add_ps(_mm512_add_ps(x0, _mm512_add_ps(_mm512_set1_ps(float(i)), halves)), ramp);
            f.w = Persp ? _mm512_div_ps(one, _mm512_add_ps(q, _mm512_mul_ps(qdx, fx))) : one;
            auto persp = [&](__m512 v) __attribute__((always_inline)) {
                return Persp ? _mm512_mul_ps(v, f.w) : v;
            };
            const __m512 u = persp(tu.At(fx)), v = persp(tv.At(fx));
            const __m512 h = _mm512_set1_ps(128.0f);
            f.su = FloorToInt16(_mm512_sub_ps(_mm512_mul_ps(u, scaleU), h));
            f.sv = FloorToInt16(_mm512_sub_ps(_mm512_mul_ps(v, scaleV), h));
            const __m512i x0i = _mm512_and_si512(_mm512_srai_epi32(f.su, 8), maskU);
            const __m512i x1i = _mm512_and_si512(_mm512_add_epi32(x0i, onei), maskU);
            const __m512i y0i = _mm512_and_si512(_mm512_srai_epi32(f.sv, 8), maskV);
            const __m512i y1i = _mm512_and_si512(_mm512_add_epi32(y0i, onei), maskV);
            const __m512i r0 = _mm512_sll_epi32(y0i, shift), r1 = _mm512_sll_epi32(y1i, shift);
            const __m512i at0 = _mm512_add_epi32(r0, x0i), at1 = _mm512_add_epi32(r1, x0i);
            if (_mm512_cmpeq_epi32_mask(x0i, maskU) == 0) {
                // No lane wraps to the row's first texel: each row's two texels are neighbours
                // in memory, fetched as one 64-bit element (half the elements to gather).
                Pairs(px, at0, f.t00, f.t10);
                Pairs(px, at1, f.t01, f.t11);
            } else {
                f.t00 = _mm512_i32gather_epi32(at0, px, 4);
                f.t10 = _mm512_i32gather_epi32(_mm512_add_epi32(r0, x1i), px, 4);
                f.t01 = _mm512_i32gather_epi32(at1, px, 4);
                f.t11 = _mm512_i32gather_epi32(_mm512_add_epi32(r1, x1i), px, 4);
            }
            return f;
        };
        constexpr bool ahead = Lean == LEAN_LINEAR;
        [[maybe_unused]] Fetched next{};
        if constexpr (ahead)
            if (n > 0) next = fetch(0);
        __m512 at = halves; // i and i + 8 as floats (exact)
        for (int i = 0; i < n; i += 16, at = _mm512_add_ps(at, _mm512_set1_ps(16.0f))) {
            [[maybe_unused]] Fetched cur{};
            if constexpr (ahead) {
                cur = next;
                if (i + 16 < n) next = fetch(i + 16);
            }
            const int left = n - i;
            __mmask16 pass = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
            const __m512 fx = _mm512_add_ps(_mm512_add_ps(x0, at), ramp);
            __m512 zc = _mm512_setzero_ps();
            if (zt || zw)
                zc = _mm512_min_ps(
                    one, _mm512_max_ps(_mm512_setzero_ps(), _mm512_add_ps(z, _mm512_mul_ps(zdx, fx))));
            if (zt) {
                pass = _mm512_mask_cmp_ps_mask(pass, zc, _mm512_maskz_loadu_ps(pass, zp + i), _CMP_LE_OQ);
                if (!pass) continue; // the whole group is hidden
            }
            const __m512 w = ahead   ? cur.w
                             : Persp ? _mm512_div_ps(one, _mm512_add_ps(q, _mm512_mul_ps(qdx, fx)))
                                     : one;
            auto persp = [&](__m512 v) __attribute__((always_inline)) {
                return Persp ? _mm512_mul_ps(v, w) : v;
            };
            __m512i lo = flat16, hi = flat16;
            if (!flat)
                FromFloat16(persp(cb.At(fx)), persp(cg.At(fx)), persp(cr.At(fx)), persp(ca.At(fx)), lo, hi);
            [[maybe_unused]] const __m512 u = persp(tu.At(fx)), v = persp(tv.At(fx));
            __m512i tlo, thi;
            if constexpr (Lean == LEAN_LINEAR) {
                const __m512i su = cur.su, sv = cur.sv;
                const __m512i t00 = cur.t00, t10 = cur.t10, t01 = cur.t01, t11 = cur.t11;
                __m512i t00l, t00h, t10l, t10h, t01l, t01h, t11l, t11h;
                Unpack16(t00, t00l, t00h);
                Unpack16(t10, t10l, t10h);
                Unpack16(t01, t01l, t01h);
                Unpack16(t11, t11l, t11h);
                __m512i fxl, fxh, fyl, fyh;
                Weights16(_mm512_and_si512(su, byte), fxl, fxh);
                Weights16(_mm512_and_si512(sv, byte), fyl, fyh);
                tlo = Lerp16x16(Lerp16x16(t00l, t01l, fyl), Lerp16x16(t10l, t11l, fyl), fxl);
                thi = Lerp16x16(Lerp16x16(t00h, t01h, fyh), Lerp16x16(t10h, t11h, fyh), fxh);
            } else {
                const __m512 snap = _mm512_set1_ps(kTexelSnap);
                const __m512i xi =
                    _mm512_and_si512(FloorToInt16(_mm512_add_ps(_mm512_mul_ps(u, sizeU), snap)), maskU);
                const __m512i yi =
                    _mm512_and_si512(FloorToInt16(_mm512_add_ps(_mm512_mul_ps(v, sizeV), snap)), maskV);
                Unpack16(_mm512_i32gather_epi32(_mm512_add_epi32(_mm512_sll_epi32(yi, shift), xi), px, 4),
                         tlo, thi);
            }
            lo = Mul16(tlo, lo);
            hi = Mul16(thi, hi);
            __m512i old = _mm512_setzero_si512();
            if (BlendSA) {
                // At alpha 255 the blend gives the source itself (Mul is exact at 0 and 255): groups
                // opaque throughout skip it.
                const __m512i alpha = _mm512_set1_epi64(int64_t(0x00FF000000000000ll));
                const bool opaque =
                    _mm512_cmpneq_epi64_mask(_mm512_and_si512(_mm512_and_si512(lo, hi), alpha), alpha) == 0;
                if (!opaque) {
                    old = _mm512_maskz_loadu_epi32(pass, cp + i);
                    __m512i dlo, dhi;
                    Unpack16(old, dlo, dhi);
                    lo = BlendSA16(lo, dlo);
                    hi = BlendSA16(hi, dhi);
                }
            }
            _mm512_mask_storeu_epi32(cp + i, pass, _mm512_or_si512(_mm512_packus_epi16(lo, hi), orv));
            if (zw) _mm512_mask_storeu_ps(zp + i, pass, zc);
            if (counting) written += unsigned(__builtin_popcount(pass));
        }
    };

    for (int sp = 0; sp < count; sp++) {
        const int y = spans[sp].y, x0 = spans[sp].x0, n = spans[sp].x1 - x0;
        const float fy = float(y) - pl.refy;
        alignas(32) float r[8];
        _mm256_store_ps(r, _mm256_add_ps(base, _mm256_mul_ps(dy, _mm256_set1_ps(fy))));
        const float fx0 = float(x0) - pl.refx;
        uint32_t* cp = t.color + size_t(y) * t.pitch + x0;
        float* zp = depth ? t.depth + size_t(y) * t.dpitch + x0 : nullptr;
        using T = std::true_type;
        using F = std::false_type;
        if (zTest && zWrite)
            run(n, r, fx0, cp, zp, T{}, T{});
        else if (zTest)
            run(n, r, fx0, cp, zp, T{}, F{});
        else if (zWrite)
            run(n, r, fx0, cp, zp, F{}, T{});
        else
            run(n, r, fx0, cp, zp, F{}, F{});
    }
    if (counting) CountWrites(written);
}

// A one-stage modulating state's span: the lean build where the record's texture level suits it
// (LeanState), else the AVX2 routine the state would have had.
template <bool Persp, bool BlendSA>
void Span16(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
            bool depth) {
    const bool specular = ps.specular && !SpecularIsZero(pl);
    if (!specular) {
        switch (LeanState(ps, pl)) {
        case LEAN_LINEAR:
            LeanSpan16<Persp, BlendSA, LEAN_LINEAR>(ps, pl, t, spans, count, depth);
            return;
        case LEAN_POINT:
            LeanSpan16<Persp, BlendSA, LEAN_POINT>(ps, pl, t, spans, count, depth);
            return;
        default:
            break;
        }
    }
    avx2::ComposedSpan(1, BlendSA ? 1 : 0, ps.specular, false, Persp)(ps, pl, t, spans, count, depth);
}

} // namespace

// The span for a one-stage state whose stage modulates its texture with the diffuse colour, with
// no effect pass, blending off or SRCALPHA/INVSRCALPHA.
SpanFn LeanSpan(bool blendSA, bool persp) {
    static const SpanFn table[2][2] = {{&Span16<false, false>, &Span16<true, false>},
                                       {&Span16<false, true>, &Span16<true, true>}};
    return table[blendSA][persp];
}

} // namespace avx512
} // namespace d3d9sw

#include "avx512_target_end.h"
