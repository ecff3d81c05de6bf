// Texture sampling and 8-bit colour arithmetic on SSE2 registers. A colour is four 16-bit lanes
// (B, G, R, A as in memory, 0..255) in the low half of an __m128i; the high half is scratch.
#pragma once

#include "d3d9.h"
#include "raster.h"

#include <immintrin.h>

// Every inline routine here lives in a namespace named for the instruction set it is compiled
// for, so the AVX2 copies (span_fast_avx2.cpp) never stand in for the SSE2 ones at link time.
#ifndef D3D9SW_ISA
#define D3D9SW_ISA sse2
#endif

namespace d3d9sw {
inline namespace D3D9SW_ISA {

#define D3D9SW_INLINE inline __attribute__((always_inline))

D3D9SW_INLINE __m128i Unpack(uint32_t c) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), _mm_setzero_si128());
}
D3D9SW_INLINE uint32_t Pack(__m128i v) {
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

// a * b / 255 for 0..255 lanes, exact at 0 and 255.
D3D9SW_INLINE __m128i Mul(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(255)), 8);
}
D3D9SW_INLINE __m128i Clamp255(__m128i v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}
D3D9SW_INLINE __m128i Inv(__m128i v) {
    return _mm_sub_epi16(_mm_set1_epi16(255), v);
}
D3D9SW_INLINE __m128i BroadcastAlpha(__m128i v) {
    return _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
}
D3D9SW_INLINE __m128i AlphaMask() {
    return _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);
}
// Colour lanes from c, alpha lane from a.
D3D9SW_INLINE __m128i MergeAlpha(__m128i c, __m128i a) {
    __m128i m = AlphaMask();
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, c));
}
// Float lanes (0..255 scale) to colour lanes, rounded and clamped.
D3D9SW_INLINE __m128i FromFloat(__m128 f) {
    __m128i i = _mm_cvtps_epi32(f);
    return Clamp255(_mm_packs_epi32(i, i));
}

// Floor of a float to int without undefined behaviour on huge or invalid values.
D3D9SW_INLINE int FloorToInt(float f) {
    f = f < -1.0e9f ? -1.0e9f : (f > 1.0e9f ? 1.0e9f : f);
    int i = _mm_cvtt_ss2si(_mm_set_ss(f));
    return i - (f < float(i));
}

D3D9SW_INLINE int Address(int i, int size, bool pow2, int mode) {
    switch (mode) {
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER:
    case D3DTADDRESS_MIRRORONCE:
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    case D3DTADDRESS_MIRROR: {
        int p = size * 2;
        int r = i % p;
        if (r < 0) r += p;
        return r >= size ? p - 1 - r : r;
    }
    default:
        if (pow2) return i & (size - 1);
        int r = i % size;
        return r < 0 ? r + size : r;
    }
}

// Point sampling takes the texel a coordinate falls in after snapping it to a 256th of a texel, as
// the hardware's fixed-point texel addressing does. Without the snap a 2D picture drawn at its own
// size, whose pixel centres fall exactly on texel edges, picks the texel before now and then from
// the interpolation's rounding: rows and columns of a picture doubled or dropped.
constexpr float kTexelSnap = 1.0f / 512.0f;

D3D9SW_INLINE __m128i SamplePoint(const TexLevel& L, float u, float v, int addrU, int addrV) {
    int x = Address(FloorToInt(u * float(L.w) + kTexelSnap), L.w, L.pow2w, addrU);
    int y = Address(FloorToInt(v * float(L.h) + kTexelSnap), L.h, L.pow2h, addrV);
    return Unpack(L.px[y * L.pitch + x]);
}

// Bilinear blend of four texels with 8-bit weights fx, fy (0..255 toward x1, y1).
// top and bot hold the left texel in the low lanes and the right one in the high lanes.
D3D9SW_INLINE __m128i BilinearRows(__m128i top, __m128i bot, int fx, int fy) {
    __m128i wy1 = _mm_set1_epi16(short(fy));
    __m128i wy0 = _mm_sub_epi16(_mm_set1_epi16(256), wy1);
    __m128i col = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wy0), _mm_mullo_epi16(bot, wy1)), 8);
    // Low lanes weigh the left texel by 256 - fx, high lanes the right one by fx.
    __m128i fxv = _mm_set1_epi16(short(fx));
    __m128i wx = _mm_add_epi16(_mm_xor_si128(fxv, _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1)),
                               _mm_set_epi16(0, 0, 0, 0, 257, 257, 257, 257));
    __m128i m = _mm_mullo_epi16(col, wx);
    return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
}

D3D9SW_INLINE __m128i Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, int fx, int fy) {
    __m128i z = _mm_setzero_si128();
    __m128i top =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t10))), z);
    __m128i bot =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t01)), _mm_cvtsi32_si128(int(t11))), z);
    return BilinearRows(top, bot, fx, fy);
}

// Bilinear at texel-space position (su, sv) in 1/256 texel, already shifted by half a texel.
D3D9SW_INLINE __m128i SampleLinearFixed(const TexLevel& L, int su, int sv, int addrU, int addrV) {
    int x0, x1, y0, y1;
    if (addrU == D3DTADDRESS_WRAP && L.pow2w) {
        x0 = (su >> 8) & (L.w - 1);
        x1 = (x0 + 1) & (L.w - 1);
    } else {
        x0 = Address(su >> 8, L.w, L.pow2w, addrU);
        x1 = Address((su >> 8) + 1, L.w, L.pow2w, addrU);
    }
    if (addrV == D3DTADDRESS_WRAP && L.pow2h) {
        y0 = (sv >> 8) & (L.h - 1);
        y1 = (y0 + 1) & (L.h - 1);
    } else {
        y0 = Address(sv >> 8, L.h, L.pow2h, addrV);
        y1 = Address((sv >> 8) + 1, L.h, L.pow2h, addrV);
    }
    const uint32_t* r0 = L.px + y0 * L.pitch;
    const uint32_t* r1 = L.px + y1 * L.pitch;
    if (x1 == x0 + 1) {
        // Neighbours in memory: one load per row.
        __m128i z = _mm_setzero_si128();
        return BilinearRows(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x0)), z),
                            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x0)), z),
                            su & 255, sv & 255);
    }
    return Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], su & 255, sv & 255);
}

// Bilinear with texel centres at (i + 0.5) / size.
D3D9SW_INLINE __m128i SampleLinear(const TexLevel& L, float u, float v, int addrU, int addrV) {
    int su = FloorToInt(u * float(L.w * 256) - 128.0f);
    int sv = FloorToInt(v * float(L.h * 256) - 128.0f);
    return SampleLinearFixed(L, su, sv, addrU, addrV);
}

D3D9SW_INLINE __m128i Sample(const TexLevel& L, float u, float v, bool linear, int addrU, int addrV) {
    return linear ? SampleLinear(L, u, v, addrU, addrV) : SamplePoint(L, u, v, addrU, addrV);
}

// Four pixels at once. Addressing a quad needs WRAP on a power-of-two size or CLAMP (BORDER
// and MIRRORONCE clamp too); other modes go one pixel at a time.
D3D9SW_INLINE bool QuadAddressable(const TexLevel& L, int addrU, int addrV) {
    auto ok = [](int mode, bool pow2) {
        return (mode == D3DTADDRESS_WRAP && pow2) || mode == D3DTADDRESS_CLAMP ||
               mode == D3DTADDRESS_BORDER || mode == D3DTADDRESS_MIRRORONCE;
    };
    return ok(addrU, L.pow2w) && ok(addrV, L.pow2h);
}

D3D9SW_INLINE __m128i MulLo32(__m128i a, __m128i b) {
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Texel indices i and i + 1 of four lanes, wrapped or clamped to [0, size).
D3D9SW_INLINE void QuadIndex(__m128i i, int size, bool wrap, __m128i& i0, __m128i& i1) {
    __m128i one = _mm_set1_epi32(1);
    if (wrap) {
        __m128i m = _mm_set1_epi32(size - 1);
        i0 = _mm_and_si128(i, m);
        i1 = _mm_and_si128(_mm_add_epi32(i0, one), m);
        return;
    }
    __m128i top = _mm_set1_epi32(size - 1);
    auto clamp = [&](__m128i v) {
        v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v); // max(v, 0)
        __m128i d = _mm_sub_epi32(v, top);
        return _mm_add_epi32(top, _mm_and_si128(d, _mm_srai_epi32(d, 31))); // min(v, top)
    };
    i0 = clamp(i);
    i1 = clamp(_mm_add_epi32(i, one));
}

// Weights of four lanes spread over the channels: lo = pixels 0, 1; hi = pixels 2, 3.
D3D9SW_INLINE void QuadWeights(__m128i f, __m128i& lo, __m128i& hi) {
    __m128i w = _mm_packs_epi32(f, f);
    w = _mm_unpacklo_epi16(w, w);
    lo = _mm_unpacklo_epi32(w, w);
    hi = _mm_unpackhi_epi32(w, w);
}

// (a * (256 - w) + b * w) >> 8 for a, b in 0..255 and w in 0..255, written as
// a + floor((b - a) * w / 256): one signed high multiply of 2 (b - a) by 128 w instead of two
// products. The same value as BilinearRows computes.
D3D9SW_INLINE __m128i Lerp16(__m128i a, __m128i b, __m128i w) {
    __m128i d = _mm_sub_epi16(b, a);
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_add_epi16(d, d), _mm_slli_epi16(w, 7)));
}

// Bilinear for four pixels at (su, sv) in 1/256 texel (as SampleLinearFixed, same arithmetic).
// Returns the colours of pixels 0, 1 in lo and 2, 3 in hi.
D3D9SW_INLINE void SampleLinearQuad(const TexLevel& L, __m128i su, __m128i sv, int addrU, int addrV,
                                    __m128i& lo, __m128i& hi) {
    __m128i x0, x1, y0, y1;
    QuadIndex(_mm_srai_epi32(su, 8), L.w, addrU == D3DTADDRESS_WRAP, x0, x1);
    QuadIndex(_mm_srai_epi32(sv, 8), L.h, addrV == D3DTADDRESS_WRAP, y0, y1);
    __m128i pitch = _mm_set1_epi32(L.pitch);
#ifdef D3D9SW_AVX2
    __m128i r0 = _mm_mullo_epi32(y0, pitch), r1 = _mm_mullo_epi32(y1, pitch);
#else
    __m128i r0 = MulLo32(y0, pitch), r1 = MulLo32(y1, pitch);
#endif
#ifdef D3D9SW_AVX2
    const int* px = reinterpret_cast<const int*>(L.px);
    __m128i t00 = _mm_i32gather_epi32(px, _mm_add_epi32(r0, x0), 4);
    __m128i t10 = _mm_i32gather_epi32(px, _mm_add_epi32(r0, x1), 4);
    __m128i t01 = _mm_i32gather_epi32(px, _mm_add_epi32(r1, x0), 4);
    __m128i t11 = _mm_i32gather_epi32(px, _mm_add_epi32(r1, x1), 4);
#else
    alignas(16) int o[4][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(o[0]), _mm_add_epi32(r0, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[1]), _mm_add_epi32(r0, x1));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[2]), _mm_add_epi32(r1, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[3]), _mm_add_epi32(r1, x1));
    const uint32_t* px = L.px;
    auto gather = [px](const int* k) {
        return _mm_set_epi32(int(px[k[3]]), int(px[k[2]]), int(px[k[1]]), int(px[k[0]]));
    };
    __m128i t00 = gather(o[0]), t10 = gather(o[1]), t01 = gather(o[2]), t11 = gather(o[3]);
#endif
    __m128i m = _mm_set1_epi32(255);
    __m128i fxlo, fxhi, fylo, fyhi;
    QuadWeights(_mm_and_si128(su, m), fxlo, fxhi);
    QuadWeights(_mm_and_si128(sv, m), fylo, fyhi);
    __m128i z = _mm_setzero_si128();
    __m128i c0lo = Lerp16(_mm_unpacklo_epi8(t00, z), _mm_unpacklo_epi8(t01, z), fylo);
    __m128i c1lo = Lerp16(_mm_unpacklo_epi8(t10, z), _mm_unpacklo_epi8(t11, z), fylo);
    __m128i c0hi = Lerp16(_mm_unpackhi_epi8(t00, z), _mm_unpackhi_epi8(t01, z), fyhi);
    __m128i c1hi = Lerp16(_mm_unpackhi_epi8(t10, z), _mm_unpackhi_epi8(t11, z), fyhi);
    lo = Lerp16(c0lo, c1lo, fxlo);
    hi = Lerp16(c0hi, c1hi, fxhi);
}

#ifdef D3D9SW_AVX2
// Eight pixels in two registers of 16-bit channels. Like every 256-bit unpack, lo holds pixels
// 0, 1 | 4, 5 and hi pixels 2, 3 | 6, 7; packing lo with hi restores the order.

D3D9SW_INLINE __m256i Mul8(__m256i a, __m256i b) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(255)), 8);
}
D3D9SW_INLINE __m256i Clamp255x8(__m256i v) {
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}
// Lerp16 with the weight given as 128 w (as Weights8 gives it).
D3D9SW_INLINE __m256i Lerp16x8(__m256i a, __m256i b, __m256i w128) {
    __m256i d = _mm256_sub_epi16(b, a);
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w128));
}

// Eight 32-bit words to channels, in the lo / hi order above.
D3D9SW_INLINE void Unpack8(__m256i t, __m256i& lo, __m256i& hi) {
    lo = _mm256_unpacklo_epi8(t, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi8(t, _mm256_setzero_si256());
}

// Eight 0..255 weights, times 128 as Lerp16x8 takes them, spread over the channels of their pixels
// (multiplied once, then the low word of each pixel copied into its four words).
D3D9SW_INLINE void Weights8(__m256i f, __m256i& lo, __m256i& hi) {
    const __m256i w = _mm256_slli_epi32(f, 7);
    const __m256i pixels01 = _mm256_set_epi64x(0x0504050405040504ll, 0x0100010001000100ll,
                                               0x0504050405040504ll, 0x0100010001000100ll);
    const __m256i pixels23 = _mm256_set_epi64x(0x0D0C0D0C0D0C0D0Cll, 0x0908090809080908ll,
                                               0x0D0C0D0C0D0C0D0Cll, 0x0908090809080908ll);
    lo = _mm256_shuffle_epi8(w, pixels01);
    hi = _mm256_shuffle_epi8(w, pixels23);
}

D3D9SW_INLINE void Index8(__m256i i, int size, bool wrap, __m256i& i0, __m256i& i1) {
    __m256i one = _mm256_set1_epi32(1);
    if (wrap) {
        __m256i m = _mm256_set1_epi32(size - 1);
        i0 = _mm256_and_si256(i, m);
        i1 = _mm256_and_si256(_mm256_add_epi32(i0, one), m);
        return;
    }
    __m256i lo = _mm256_setzero_si256(), top = _mm256_set1_epi32(size - 1);
    i0 = _mm256_min_epi32(_mm256_max_epi32(i, lo), top);
    i1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(i, one), lo), top);
}

// SamplePoint for eight pixels at texture coordinates (u, v), same arithmetic: FloorToInt's clamp
// to +-1e9 keeps NaN as it is, which max(lo, x) then min(hi, x) do too.
D3D9SW_INLINE __m256i FloorToInt8(__m256 f) {
    f = _mm256_min_ps(_mm256_set1_ps(1.0e9f), _mm256_max_ps(_mm256_set1_ps(-1.0e9f), f));
    // Rounded down in one instruction: exact below 2^31, and NaN converts as it does unrounded.
    return _mm256_cvttps_epi32(_mm256_round_ps(f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
D3D9SW_INLINE void SamplePoint8(const TexLevel& L, __m256 u, __m256 v, int addrU, int addrV, __m256i& lo,
                                __m256i& hi, int pitchShift = -1) {
    __m256i x, y, unused;
    const __m256 snap = _mm256_set1_ps(kTexelSnap);
    Index8(FloorToInt8(_mm256_add_ps(_mm256_mul_ps(u, _mm256_set1_ps(float(L.w))), snap)), L.w,
           addrU == D3DTADDRESS_WRAP, x, unused);
    Index8(FloorToInt8(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(float(L.h))), snap)), L.h,
           addrV == D3DTADDRESS_WRAP, y, unused);
    const __m256i row = pitchShift >= 0 ? _mm256_sll_epi32(y, _mm_cvtsi32_si128(pitchShift))
                                        : _mm256_mullo_epi32(y, _mm256_set1_epi32(L.pitch));
    __m256i at = _mm256_add_epi32(row, x);
    Unpack8(_mm256_i32gather_epi32(reinterpret_cast<const int*>(L.px), at, 4), lo, hi);
}

// The four texels of eight pixels' bilinear fetch as gathered, with the positions they were
// gathered for (whose low bytes weigh them): GatherLinear8 then FilterLinear8 is SampleLinear8, split
// so that a span can start the next group's gathers before it works on this group's texels.
struct LinearTexels8 {
    __m256i t00, t10, t01, t11, su, sv;
};

D3D9SW_INLINE LinearTexels8 GatherLinear8(const TexLevel& L, __m256i su, __m256i sv, int addrU, int addrV,
                                          int pitchShift = -1) {
    __m256i x0, x1, y0, y1;
    Index8(_mm256_srai_epi32(su, 8), L.w, addrU == D3DTADDRESS_WRAP, x0, x1);
    Index8(_mm256_srai_epi32(sv, 8), L.h, addrV == D3DTADDRESS_WRAP, y0, y1);
    __m256i r0, r1;
    if (pitchShift >= 0) {
        const __m128i shift = _mm_cvtsi32_si128(pitchShift);
        r0 = _mm256_sll_epi32(y0, shift);
        r1 = _mm256_sll_epi32(y1, shift);
    } else {
        const __m256i pitch = _mm256_set1_epi32(L.pitch);
        r0 = _mm256_mullo_epi32(y0, pitch);
        r1 = _mm256_mullo_epi32(y1, pitch);
    }
    const int* px = reinterpret_cast<const int*>(L.px);
    return LinearTexels8{_mm256_i32gather_epi32(px, _mm256_add_epi32(r0, x0), 4),
                         _mm256_i32gather_epi32(px, _mm256_add_epi32(r0, x1), 4),
                         _mm256_i32gather_epi32(px, _mm256_add_epi32(r1, x0), 4),
                         _mm256_i32gather_epi32(px, _mm256_add_epi32(r1, x1), 4),
                         su,
                         sv};
}

D3D9SW_INLINE void FilterLinear8(const LinearTexels8& t, __m256i& lo, __m256i& hi) {
    __m256i t00l, t00h, t10l, t10h, t01l, t01h, t11l, t11h;
    Unpack8(t.t00, t00l, t00h);
    Unpack8(t.t10, t10l, t10h);
    Unpack8(t.t01, t01l, t01h);
    Unpack8(t.t11, t11l, t11h);
    __m256i m = _mm256_set1_epi32(255);
    __m256i fxl, fxh, fyl, fyh;
    Weights8(_mm256_and_si256(t.su, m), fxl, fxh);
    Weights8(_mm256_and_si256(t.sv, m), fyl, fyh);
    lo = Lerp16x8(Lerp16x8(t00l, t01l, fyl), Lerp16x8(t10l, t11l, fyl), fxl);
    hi = Lerp16x8(Lerp16x8(t00h, t01h, fyh), Lerp16x8(t10h, t11h, fyh), fxh);
}

// SampleLinearQuad for eight pixels (same arithmetic), in the lo / hi order above. pitchShift:
// the level's pitch as a shift when it is a power of two (-1: multiply).
D3D9SW_INLINE void SampleLinear8(const TexLevel& L, __m256i su, __m256i sv, int addrU, int addrV, __m256i& lo,
                                 __m256i& hi, int pitchShift = -1) {
    FilterLinear8(GatherLinear8(L, su, sv, addrU, addrV, pitchShift), lo, hi);
}
#endif

} // namespace D3D9SW_ISA
} // namespace d3d9sw
