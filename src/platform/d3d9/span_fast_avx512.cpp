// The lean span (one stage modulating a wrapped power-of-two texture, blending off or
// SRCALPHA/INVSRCALPHA, with or without the specular add; SpanFast's Lean) built for AVX-512:
// sixteen pixels a group, eight of one span and eight of the next, the tails and the hidden pixels
// left out by mask registers. Each lane runs the arithmetic of the AVX2 lean span's group of eight
// in the same order (no FMA: this file turns contraction off, since the AVX-512 target also enables
// FMA; the same conversions and division; SampleLinear8's integer bilinear), so the bytes do not
// depend on the instruction set.
#include "d3d9.h"
#include "raster.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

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
// SRCALPHA / ONE (the particles' glow) on sixteen pixels, as BlendColors takes it: src * srcAlpha +
// dst * 255, clamped to 255. Mul8(d, 255) is d for every d in 0..255, so the destination is added
// as it is.
inline __m512i BlendAdd16(__m512i src, __m512i dst) {
    const __m512i alphaWords =
        _mm512_broadcast_i32x4(_mm_set_epi64x(0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll));
    const __m512i a = _mm512_shuffle_epi8(src, alphaWords);
    return _mm512_min_epi16(_mm512_add_epi16(Mul16(src, a), dst), _mm512_set1_epi16(255));
}
// ZERO / INVSRCCOLOR (the darkening decals) on sixteen pixels, as BlendColors takes it: src * 0
// (Mul8(s, 0) is 0) plus dst * (255 - src), which never passes 255.
inline __m512i BlendDarken16(__m512i src, __m512i dst) {
    return Mul16(dst, _mm512_sub_epi16(_mm512_set1_epi16(255), src));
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

// Eight values in both halves of a register.
inline __m512 Twice(__m256 v) {
    return _mm512_insertf32x8(_mm512_castps256_ps512(v), v, 1);
}
// Value j of each half in all eight lanes of that half.
inline __m512 HalfLanes(__m512 v, int j) {
    return _mm512_permutexvar_ps(
        _mm512_setr_epi32(j, j, j, j, j, j, j, j, j + 8, j + 8, j + 8, j + 8, j + 8, j + 8, j + 8, j + 8), v);
}
// Lanes 8..15 of a 512-bit access at p - 8 fall on p[0..7]: the upper half of a pair takes its
// span's pixels with the whole register's mask, as the lower half does. Splitting the mask into two
// 8-bit ones instead had the compiler send it through memory, a store-forwarding stall on every
// group. Masked-off lanes are neither read nor written and never fault, so the eight words before p
// (outside the buffer for a first row) are never touched.
template <class T> inline T* EightBefore(T* p) {
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) - 8 * sizeof(T));
}
constexpr __mmask16 LOW_HALF = 0x00FF, HIGH_HALF = 0xFF00;
// Eight words from a in lanes 0..7 and eight from b in lanes 8..15, those of the lanes of m (the
// others 0; nothing is read for them).
inline __m512i LoadHalves(const uint32_t* a, const uint32_t* b, __mmask16 m) {
    return _mm512_mask_loadu_epi32(_mm512_maskz_loadu_epi32(m & LOW_HALF, a), m & HIGH_HALF, EightBefore(b));
}
inline __m512 LoadHalves(const float* a, const float* b, __mmask16 m) {
    return _mm512_mask_loadu_ps(_mm512_maskz_loadu_ps(m & LOW_HALF, a), m & HIGH_HALF, EightBefore(b));
}
// v's lanes 0..7 to a and 8..15 to b, those of the lanes of m.
inline void StoreHalves(uint32_t* a, uint32_t* b, __mmask16 m, __m512i v) {
    _mm512_mask_storeu_epi32(a, m & LOW_HALF, v);
    _mm512_mask_storeu_epi32(EightBefore(b), m & HIGH_HALF, v);
}
inline void StoreHalves(float* a, float* b, __mmask16 m, __m512 v) {
    _mm512_mask_storeu_ps(a, m & LOW_HALF, v);
    _mm512_mask_storeu_ps(EightBefore(b), m & HIGH_HALF, v);
}

// Eight pixels of a span in lanes 0..7 and eight of the next span's in lanes 8..15: the short
// spans of the game's terrain and models (about twenty pixels) fill their lanes as the AVX2 span's
// groups of eight do, in half as many groups, and a row's set-up is made once for two spans. Each
// lane runs the AVX2 lean span's arithmetic in the same order, the specular add too (Specular: the
// record adds a specular colour, whose alpha is taken as 0 as the AVX2 lean span takes it). The
// spans of one call never share a pixel, and every load and store is masked to the span's own
// pixels, so the two halves of a group never see each other's writes.
// Blend: a LeanBlend.
template <bool Persp, int Blend, int Lean, bool Specular>
void PairSpan16(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                bool depth) {
    if (count <= 0) return;
    const TexLevel L = ps.stage[0].tex->levels[pl.level[0]];
    const int pitchShift = __builtin_ctz(unsigned(L.pitch));
    const bool zTest = depth && ps.zTest && !t.depthPasses, zWrite = depth && ps.zWrite && !t.depthWritten;
    const bool counting = g_spanStats.load(std::memory_order_relaxed);
    uint64_t written = 0;
    // The diffuse colour taken as it is: one colour throughout the record (Planes::uniform), or one
    // along each row (no perspective, no change across).
    const bool uniform = pl.uniform & UNIFORM_DIFFUSE;
    const bool flat =
        uniform || (!Persp && _mm_movemask_ps(_mm_cmpneq_ps(pl.v[0][1], _mm_setzero_ps())) == 0);
    __m512i uniformLo, uniformHi, specularLo = _mm512_setzero_si512(), specularHi = _mm512_setzero_si512();
    Unpack16(_mm512_set1_epi32(int(pl.uniformColor[0])), uniformLo, uniformHi);
    const bool uniformSpecular = Specular && (pl.uniform & UNIFORM_SPECULAR);
    if (uniformSpecular) Unpack16(_mm512_set1_epi32(int(pl.uniformColor[1])), specularLo, specularHi);
    const int cs = ps.stage[0].coordSet, vec = kVecTex + (cs >> 1), k = (cs & 1) * 2, specular = pl.nvec - 1;
    alignas(16) float cb0[4], cdx[4], cdy[4], tb0[4], tdx[4], tdy[4], sb0[4], sdx[4], sdy0[4];
    _mm_store_ps(cb0, pl.v[0][0]);
    _mm_store_ps(cdx, pl.v[0][1]);
    _mm_store_ps(cdy, pl.v[0][2]);
    _mm_store_ps(tb0, pl.v[vec][0]);
    _mm_store_ps(tdx, pl.v[vec][1]);
    _mm_store_ps(tdy, pl.v[vec][2]);
    _mm_store_ps(sb0, pl.v[specular][0]);
    _mm_store_ps(sdx, pl.v[specular][1]);
    _mm_store_ps(sdy0, pl.v[specular][2]);
    // A row's values (depth, q, the colour's four channels, u, v; the specular colour's three in a
    // register of their own), each half of a register for one of the two spans: one multiply and
    // one add a pair of rows, the same operations lane by lane as each value's own.
    const __m512 base =
        Twice(_mm256_setr_ps(pl.z0, pl.q0, cb0[0], cb0[1], cb0[2], cb0[3], tb0[k], tb0[k + 1]));
    const __m512 dy =
        Twice(_mm256_setr_ps(pl.zdy, pl.qdy, cdy[0], cdy[1], cdy[2], cdy[3], tdy[k], tdy[k + 1]));
    const __m512 sbase = Twice(_mm256_setr_ps(sb0[0], sb0[1], sb0[2], 0, 0, 0, 0, 0));
    const __m512 sdy = Twice(_mm256_setr_ps(sdy0[0], sdy0[1], sdy0[2], 0, 0, 0, 0, 0));
    const __m512 zdx = _mm512_set1_ps(pl.zdx), qdx = _mm512_set1_ps(pl.qdx), one = _mm512_set1_ps(1.0f);
    const __m512 dcb = _mm512_set1_ps(cdx[0]), dcg = _mm512_set1_ps(cdx[1]), dcr = _mm512_set1_ps(cdx[2]),
                 dca = _mm512_set1_ps(cdx[3]), du = _mm512_set1_ps(tdx[k]), dv = _mm512_set1_ps(tdx[k + 1]);
    const __m512 dsb = _mm512_set1_ps(sdx[0]), dsg = _mm512_set1_ps(sdx[1]), dsr = _mm512_set1_ps(sdx[2]);
    const __m512 ramp = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m512 scaleU = _mm512_set1_ps(float(L.w * 256)), scaleV = _mm512_set1_ps(float(L.h * 256));
    const __m512 sizeU = _mm512_set1_ps(float(L.w)), sizeV = _mm512_set1_ps(float(L.h));
    const __m512i maskU = _mm512_set1_epi32(L.w - 1), maskV = _mm512_set1_epi32(L.h - 1);
    const __m512i onei = _mm512_set1_epi32(1), byte = _mm512_set1_epi32(255);
    const __m512i orv = _mm512_set1_epi32(int(ps.alphaOr));
    const __m128i shift = _mm_cvtsi32_si128(pitchShift);
    const int* const px = reinterpret_cast<const int*>(L.px);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);

    // Two spans: their pixels from their starts (colour c and depth z of lanes 0..7 and 8..15),
    // lengths, row values and first x.
    struct Pair {
        uint32_t *c0, *c1;
        float *z0, *z1;
        int n0, n1;
        __m512i n; // the lengths, each in the lanes of its half
        __m512 r, sr, x0;
    };
    // A last span alone takes lanes 0..7; lanes 8..15 point at it too, with no pixel.
    auto pairAt = [&](int sp) __attribute__((always_inline)) {
        const Span& a = spans[sp];
        const bool two = sp + 1 < count;
        const Span& b = two ? spans[sp + 1] : a;
        Pair p;
        p.n0 = a.x1 - a.x0;
        p.n1 = two ? b.x1 - b.x0 : 0;
        p.n = _mm512_mask_mov_epi32(_mm512_set1_epi32(p.n0), 0xFF00, _mm512_set1_epi32(p.n1));
        p.c0 = t.color + size_t(a.y) * t.pitch + a.x0;
        p.c1 = t.color + size_t(b.y) * t.pitch + b.x0;
        p.z0 = depth ? t.depth + size_t(a.y) * t.dpitch + a.x0 : nullptr;
        p.z1 = depth ? t.depth + size_t(b.y) * t.dpitch + b.x0 : nullptr;
        const __m512 fy = _mm512_mask_mov_ps(_mm512_set1_ps(float(a.y) - pl.refy), 0xFF00,
                                             _mm512_set1_ps(float(b.y) - pl.refy));
        p.r = _mm512_add_ps(base, _mm512_mul_ps(dy, fy));
        p.sr = Specular ? _mm512_add_ps(sbase, _mm512_mul_ps(sdy, fy)) : _mm512_setzero_ps();
        p.x0 = _mm512_mask_mov_ps(_mm512_set1_ps(float(a.x0) - pl.refx), 0xFF00,
                                  _mm512_set1_ps(float(b.x0) - pl.refx));
        return p;
    };
    // x0 + i, then the lanes: as the AVX2 span's group at i finds x.
    auto xOf = [&](__m512 x0, int i) __attribute__((always_inline)) {
        return _mm512_add_ps(_mm512_add_ps(x0, _mm512_set1_ps(float(i))), ramp);
    };

    // A level at most 32 texels wide (a power of two) holds a row in two registers, from which one
    // permute picks sixteen texels by column (wrapped columns already lie within the row): where
    // a group's live lanes read one row (or one row a half), the row is loaded whole instead of
    // gathered. A magnified level (the sky's layers, the ground's tiles) has that for most groups,
    // and the gathers took nearly a third of the span's time.
    const bool narrow = L.w <= 32;
    const __mmask16 rowMask = L.w >= 16 ? 0xFFFF : __mmask16((1u << L.w) - 1);
    const __m512i halfFirst = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    // The row at `at` (never read past its end).
    auto row = [&](const int* at, __m512i& lo, __m512i& hi) __attribute__((always_inline)) {
        lo = _mm512_maskz_loadu_epi32(rowMask, at);
        hi = L.w > 16 ? _mm512_loadu_si512(at + 16) : lo;
    };
    // Each group's 1/q and texels are fetched one group ahead (the next pair's first group during a
    // pair's last), so that the gathers' latency passes under the arithmetic.
    struct Fetched {
        __m512i t00, t10, t01, t11, su, sv;
        __m512 w, fx;
    };
    // The texels at columns x0i and x1i of the rows at top and bottom, for the bilinear fetch.
    auto picks = [&](const int* top, const int* bottom, __m512i x0i, __m512i x1i, Fetched& f)
        __attribute__((always_inline)) {
        __m512i lo, hi;
        row(top, lo, hi);
        f.t00 = _mm512_permutex2var_epi32(lo, x0i, hi);
        f.t10 = _mm512_permutex2var_epi32(lo, x1i, hi);
        row(bottom, lo, hi);
        f.t01 = _mm512_permutex2var_epi32(lo, x0i, hi);
        f.t11 = _mm512_permutex2var_epi32(lo, x1i, hi);
    };
    // The lanes of a group at i that hold pixels of their spans.
    auto liveAt = [&](const Pair& p, int i) __attribute__((always_inline)) {
        return _mm512_cmplt_epi32_mask(_mm512_add_epi32(lanes, _mm512_set1_epi32(i)), p.n);
    };
    auto fetch = [&](const Pair& p, int i) __attribute__((always_inline)) {
        Fetched f;
        const __m512 fx = f.fx = xOf(p.x0, i);
        f.w = Persp ? _mm512_div_ps(one, _mm512_add_ps(HalfLanes(p.r, 1), _mm512_mul_ps(qdx, fx))) : one;
        auto persp = [&](__m512 v) __attribute__((always_inline)) {
            return Persp ? _mm512_mul_ps(v, f.w) : v;
        };
        const __m512 u = persp(Lane16{HalfLanes(p.r, 6), du}.At(fx)),
                     v = persp(Lane16{HalfLanes(p.r, 7), dv}.At(fx));
        if constexpr (Lean == LEAN_POINT) {
            const __m512 snap = _mm512_set1_ps(kTexelSnap);
            const __m512i xi =
                _mm512_and_si512(FloorToInt16(_mm512_add_ps(_mm512_mul_ps(u, sizeU), snap)), maskU);
            const __m512i yi =
                _mm512_and_si512(FloorToInt16(_mm512_add_ps(_mm512_mul_ps(v, sizeV), snap)), maskV);
            const __m512i r = _mm512_sll_epi32(yi, shift);
            // One row for the live lanes, or one a half: picked, not gathered (narrow).
            if (narrow) {
                const __mmask16 live = liveAt(p, i);
                __m512i lo, hi;
                if (_mm512_mask_cmpneq_epi32_mask(live, r,
                                                  _mm512_permutexvar_epi32(_mm512_setzero_si512(), r)) == 0) {
                    row(px + _mm_cvtsi128_si32(_mm512_castsi512_si128(r)), lo, hi);
                    f.t00 = _mm512_permutex2var_epi32(lo, xi, hi);
                    return f;
                }
                if (_mm512_mask_cmpneq_epi32_mask(live, r, _mm512_permutexvar_epi32(halfFirst, r)) == 0) {
                    row(px + _mm_cvtsi128_si32(_mm512_castsi512_si128(r)), lo, hi);
                    const __m512i a = _mm512_permutex2var_epi32(lo, xi, hi);
                    row(px + _mm_cvtsi128_si32(_mm512_extracti32x4_epi32(r, 2)), lo, hi);
                    f.t00 = _mm512_mask_blend_epi32(HIGH_HALF, a, _mm512_permutex2var_epi32(lo, xi, hi));
                    return f;
                }
            }
            f.t00 = _mm512_i32gather_epi32(_mm512_add_epi32(r, xi), px, 4);
            return f;
        }
        const __m512 h = _mm512_set1_ps(128.0f);
        f.su = FloorToInt16(_mm512_sub_ps(_mm512_mul_ps(u, scaleU), h));
        f.sv = FloorToInt16(_mm512_sub_ps(_mm512_mul_ps(v, scaleV), h));
        const __m512i x0i = _mm512_and_si512(_mm512_srai_epi32(f.su, 8), maskU);
        const __m512i x1i = _mm512_and_si512(_mm512_add_epi32(x0i, onei), maskU);
        const __m512i y0i = _mm512_and_si512(_mm512_srai_epi32(f.sv, 8), maskV);
        const __m512i y1i = _mm512_and_si512(_mm512_add_epi32(y0i, onei), maskV);
        const __m512i r0 = _mm512_sll_epi32(y0i, shift), r1 = _mm512_sll_epi32(y1i, shift);
        // The rows picked from where the live lanes read one top row (then one bottom row), or
        // one a half (narrow).
        if (narrow) {
            const __mmask16 live = liveAt(p, i);
            const __m512i first = _mm512_permutexvar_epi32(_mm512_setzero_si512(), r0);
            if (_mm512_mask_cmpneq_epi32_mask(live, r0, first) == 0) {
                const int row0 = _mm_cvtsi128_si32(_mm512_castsi512_si128(r0));
                const int row1 = _mm_cvtsi128_si32(_mm512_castsi512_si128(r1));
                picks(px + row0, px + row1, x0i, x1i, f);
                return f;
            }
            // Live lanes on the first lane's top row and the one below it (a minified level, a
            // span crossing a row): three rows, the lanes on the lower top row (down) taking the
            // two lower ones.
            const int top = _mm_cvtsi128_si32(_mm512_castsi512_si128(y0i));
            const __m512i d = _mm512_and_si512(_mm512_sub_epi32(y0i, _mm512_set1_epi32(top)), maskV);
            const __mmask16 down = _mm512_mask_cmpeq_epi32_mask(live, d, onei);
            if (_mm512_mask_cmpneq_epi32_mask(live & ~down, d, _mm512_setzero_si512()) == 0) {
                auto rowAt = [&](int y) { return px + ((y & (L.h - 1)) << pitchShift); };
                __m512i lo, hi;
                row(rowAt(top), lo, hi);
                const __m512i a0 = _mm512_permutex2var_epi32(lo, x0i, hi),
                              a1 = _mm512_permutex2var_epi32(lo, x1i, hi);
                row(rowAt(top + 1), lo, hi);
                const __m512i b0 = _mm512_permutex2var_epi32(lo, x0i, hi),
                              b1 = _mm512_permutex2var_epi32(lo, x1i, hi);
                row(rowAt(top + 2), lo, hi);
                f.t00 = _mm512_mask_blend_epi32(down, a0, b0);
                f.t10 = _mm512_mask_blend_epi32(down, a1, b1);
                f.t01 = _mm512_mask_blend_epi32(down, b0, _mm512_permutex2var_epi32(lo, x0i, hi));
                f.t11 = _mm512_mask_blend_epi32(down, b1, _mm512_permutex2var_epi32(lo, x1i, hi));
                return f;
            }
            const __m512i halves = _mm512_permutexvar_epi32(halfFirst, r0);
            if (_mm512_mask_cmpneq_epi32_mask(live, r0, halves) == 0) {
                Fetched b;
                picks(px + _mm_cvtsi128_si32(_mm512_castsi512_si128(r0)),
                      px + _mm_cvtsi128_si32(_mm512_castsi512_si128(r1)), x0i, x1i, f);
                picks(px + _mm_cvtsi128_si32(_mm512_extracti32x4_epi32(r0, 2)),
                      px + _mm_cvtsi128_si32(_mm512_extracti32x4_epi32(r1, 2)), x0i, x1i, b);
                f.t00 = _mm512_mask_blend_epi32(HIGH_HALF, f.t00, b.t00);
                f.t10 = _mm512_mask_blend_epi32(HIGH_HALF, f.t10, b.t10);
                f.t01 = _mm512_mask_blend_epi32(HIGH_HALF, f.t01, b.t01);
                f.t11 = _mm512_mask_blend_epi32(HIGH_HALF, f.t11, b.t11);
                return f;
            }
        }
        const __m512i at0 = _mm512_add_epi32(r0, x0i), at1 = _mm512_add_epi32(r1, x0i);
        if (_mm512_cmpeq_epi32_mask(x0i, maskU) == 0) {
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
    // Every pair's groups, built for whether depth is tested and written.
    auto run = [&](auto testsDepth, auto writesDepth) __attribute__((always_inline)) {
        constexpr bool zt = decltype(testsDepth)::value, zw = decltype(writesDepth)::value;
        Pair p = pairAt(0), following{};
        Fetched next = fetch(p, 0);
        for (int sp = 0; sp < count; sp += 2) {
            const bool more = sp + 2 < count;
            // Only the rows' values the groups read.
            const __m512 z = zt || zw ? HalfLanes(p.r, 0) : _mm512_setzero_ps();
            Lane16 cb{}, cg{}, cr{}, ca{};
            if (!flat) {
                cb = Lane16{HalfLanes(p.r, 2), dcb};
                cg = Lane16{HalfLanes(p.r, 3), dcg};
                cr = Lane16{HalfLanes(p.r, 4), dcr};
                ca = Lane16{HalfLanes(p.r, 5), dca};
            }
            Lane16 sb{}, sg{}, srd{};
            if (Specular && !uniformSpecular) {
                sb = Lane16{HalfLanes(p.sr, 0), dsb};
                sg = Lane16{HalfLanes(p.sr, 1), dsg};
                srd = Lane16{HalfLanes(p.sr, 2), dsr};
            }
            __m512i flat16 = uniformLo;
            if (flat && !uniform) {
                // FromFloat of each row's colour, as the AVX2 span takes it.
                alignas(64) float rows[16];
                _mm512_store_ps(rows, p.r);
                flat16 = _mm512_inserti64x4(
                    _mm512_castsi256_si512(_mm256_broadcastq_epi64(FromFloat(_mm_loadu_ps(rows + 2)))),
                    _mm256_broadcastq_epi64(FromFloat(_mm_loadu_ps(rows + 10))), 1);
            }
            // At least one group, so that the next pair's first fetch is made.
            const int n = std::max(std::max(p.n0, p.n1), 1);
            for (int i = 0; i < n; i += 8) {
                const Fetched cur = next;
                if (i + 8 < n) {
                    next = fetch(p, i + 8);
                } else if (more) {
                    following = pairAt(sp + 2);
                    next = fetch(following, 0);
                }
                __mmask16 pass = _mm512_cmplt_epi32_mask(_mm512_add_epi32(lanes, _mm512_set1_epi32(i)), p.n);
                const __m512 fx = cur.fx;
                __m512 zc = _mm512_setzero_ps();
                if (zt || zw)
                    zc = _mm512_min_ps(
                        one, _mm512_max_ps(_mm512_setzero_ps(), _mm512_add_ps(z, _mm512_mul_ps(zdx, fx))));
                if (zt) {
                    pass =
                        _mm512_mask_cmp_ps_mask(pass, zc, LoadHalves(p.z0 + i, p.z1 + i, pass), _CMP_LE_OQ);
                    if (!pass) continue; // the whole group is hidden
                }
                const __m512 w = cur.w;
                auto persp = [&](__m512 v) __attribute__((always_inline)) {
                    return Persp ? _mm512_mul_ps(v, w) : v;
                };
                __m512i lo = flat16, hi = uniform ? uniformHi : flat16;
                if (!flat)
                    FromFloat16(persp(cb.At(fx)), persp(cg.At(fx)), persp(cr.At(fx)), persp(ca.At(fx)), lo,
                                hi);
                __m512i slo = specularLo, shi = specularHi;
                if (Specular && !uniformSpecular)
                    FromFloat16(persp(sb.At(fx)), persp(sg.At(fx)), persp(srd.At(fx)), _mm512_setzero_ps(),
                                slo, shi);
                __m512i tlo, thi;
                if constexpr (Lean == LEAN_LINEAR) {
                    __m512i t00l, t00h, t10l, t10h, t01l, t01h, t11l, t11h;
                    Unpack16(cur.t00, t00l, t00h);
                    Unpack16(cur.t10, t10l, t10h);
                    Unpack16(cur.t01, t01l, t01h);
                    Unpack16(cur.t11, t11l, t11h);
                    __m512i fxl, fxh, fyl, fyh;
                    Weights16(_mm512_and_si512(cur.su, byte), fxl, fxh);
                    Weights16(_mm512_and_si512(cur.sv, byte), fyl, fyh);
                    tlo = Lerp16x16(Lerp16x16(t00l, t01l, fyl), Lerp16x16(t10l, t11l, fyl), fxl);
                    thi = Lerp16x16(Lerp16x16(t00h, t01h, fyh), Lerp16x16(t10h, t11h, fyh), fxh);
                } else {
                    Unpack16(cur.t00, tlo, thi);
                }
                lo = Mul16(tlo, lo);
                hi = Mul16(thi, hi);
                if constexpr (Specular) {
                    const __m512i top = _mm512_set1_epi16(255);
                    lo = _mm512_min_epi16(_mm512_add_epi16(lo, slo), top);
                    hi = _mm512_min_epi16(_mm512_add_epi16(hi, shi), top);
                }
                if constexpr (Blend == LEAN_BLEND_ADD || Blend == LEAN_BLEND_DARKEN) {
                    __m512i dlo, dhi;
                    Unpack16(LoadHalves(p.c0 + i, p.c1 + i, pass), dlo, dhi);
                    lo = Blend == LEAN_BLEND_ADD ? BlendAdd16(lo, dlo) : BlendDarken16(lo, dlo);
                    hi = Blend == LEAN_BLEND_ADD ? BlendAdd16(hi, dhi) : BlendDarken16(hi, dhi);
                }
                if constexpr (Blend == LEAN_BLEND_SA) {
                    // At alpha 255 the blend gives the source itself (Mul is exact at 0 and 255):
                    // groups opaque throughout skip it.
                    const __m512i alpha = _mm512_set1_epi64(int64_t(0x00FF000000000000ll));
                    const bool opaque = _mm512_cmpneq_epi64_mask(
                                            _mm512_and_si512(_mm512_and_si512(lo, hi), alpha), alpha) == 0;
                    if (!opaque) {
                        __m512i dlo, dhi;
                        Unpack16(LoadHalves(p.c0 + i, p.c1 + i, pass), dlo, dhi);
                        lo = BlendSA16(lo, dlo);
                        hi = BlendSA16(hi, dhi);
                    }
                }
                StoreHalves(p.c0 + i, p.c1 + i, pass, _mm512_or_si512(_mm512_packus_epi16(lo, hi), orv));
                if (zw) StoreHalves(p.z0 + i, p.z1 + i, pass, zc);
                if (counting) written += unsigned(__builtin_popcount(pass));
            }
            if (more) p = following;
        }
    };
    using T = std::true_type;
    using F = std::false_type;
    if (zTest && zWrite)
        run(T{}, T{});
    else if (zTest)
        run(T{}, F{});
    else if (zWrite)
        run(F{}, T{});
    else
        run(F{}, F{});
    if (counting) CountWrites(written);
}

// A one-stage modulating state's span: the lean build where the record's texture level suits it
// (LeanState), else the AVX2 routine the state would have had.
template <bool Persp, int Blend>
void Span16(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
            bool depth) {
    const bool specular = ps.specular && !SpecularIsZero(pl);
    switch (LeanState(ps, pl)) {
    case LEAN_LINEAR:
        if (specular)
            PairSpan16<Persp, Blend, LEAN_LINEAR, true>(ps, pl, t, spans, count, depth);
        else
            PairSpan16<Persp, Blend, LEAN_LINEAR, false>(ps, pl, t, spans, count, depth);
        return;
    case LEAN_POINT:
        if (specular)
            PairSpan16<Persp, Blend, LEAN_POINT, true>(ps, pl, t, spans, count, depth);
        else
            PairSpan16<Persp, Blend, LEAN_POINT, false>(ps, pl, t, spans, count, depth);
        return;
    default:
        break;
    }
    // The composed span's blend: 0 off, 1 SRCALPHA / INVSRCALPHA, 2 the state's own factors.
    const int composed = Blend == LEAN_BLEND_OFF ? 0 : Blend == LEAN_BLEND_SA ? 1 : 2;
    avx2::ComposedSpan(1, composed, ps.specular, false, Persp)(ps, pl, t, spans, count, depth);
}

} // namespace

// The span for a one-stage state whose stage modulates its texture with the diffuse colour, with
// no effect pass, blending as blend (LeanBlend) says.
SpanFn LeanSpan(int blend, bool persp) {
    static const SpanFn table[4][2] = {{&Span16<false, LEAN_BLEND_OFF>, &Span16<true, LEAN_BLEND_OFF>},
                                       {&Span16<false, LEAN_BLEND_SA>, &Span16<true, LEAN_BLEND_SA>},
                                       {&Span16<false, LEAN_BLEND_ADD>, &Span16<true, LEAN_BLEND_ADD>},
                                       {&Span16<false, LEAN_BLEND_DARKEN>, &Span16<true, LEAN_BLEND_DARKEN>}};
    return table[blend][persp];
}

} // namespace avx512
} // namespace d3d9sw

#include "avx512_target_end.h"
