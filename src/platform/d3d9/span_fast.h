// The specialised spans, compiled once per instruction set: tile_raster.cpp builds them for SSE2,
// span_fast_avx2.cpp for AVX2 (VEX encoding and hardware gathers). Both run the same arithmetic in
// the same order, so they write the same bytes; ChooseSpans picks one at run time.
#pragma once

#include "compare_ops.h"
#include "span_stats.h"
#include "stage_ops.h"

#include <algorithm>
#include <type_traits>

namespace d3d9sw {
inline namespace D3D9SW_ISA {
namespace {

// Floor of four floats to ints, as FloorToInt takes each: clamped to +-1e9 first (NaN kept, as
// max(lo, x) then min(hi, x) keep it), so that huge coordinates find the texel the general
// pipeline finds rather than the conversion's overflow value.
inline __m128i FloorVec(__m128 f) {
    f = _mm_min_ps(_mm_set1_ps(1.0e9f), _mm_max_ps(_mm_set1_ps(-1.0e9f), f));
    __m128i t = _mm_cvttps_epi32(f);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(t))));
}

// Lane j of v in all four lanes.
template <int J> inline __m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(J, J, J, J));
}

// Colours of four pixels from their channels (four lanes each), rounded and clamped as FromFloat
// does: pixels 0, 1 in lo and 2, 3 in hi.
inline void FromFloat4(__m128 b, __m128 g, __m128 r, __m128 a, __m128i& lo, __m128i& hi) {
    __m128i bg = _mm_packs_epi32(_mm_cvtps_epi32(b), _mm_cvtps_epi32(g));
    __m128i ra = _mm_packs_epi32(_mm_cvtps_epi32(r), _mm_cvtps_epi32(a));
    __m128i br = _mm_unpacklo_epi16(bg, ra); // b0 r0 b1 r1 b2 r2 b3 r3
    __m128i ga = _mm_unpackhi_epi16(bg, ra); // g0 a0 g1 a1 ...
    lo = Clamp255(_mm_unpacklo_epi16(br, ga));
    hi = Clamp255(_mm_unpackhi_epi16(br, ga));
}

// An attribute along a row, one channel in four lanes: value = row + d * fx.
struct Lane4 {
    __m128 row, d;
    __m128 At(__m128 fx) const { return _mm_add_ps(row, _mm_mul_ps(d, fx)); }
};
template <int J> inline Lane4 MakeLane(__m128 row, __m128 d) {
    return Lane4{Splat<J>(row), Splat<J>(d)};
}

#ifdef D3D9SW_AVX2
inline __m256i FloorVec8(__m256 f) {
    __m256i t = _mm256_cvttps_epi32(f);
    return _mm256_add_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_cvtepi32_ps(t), _CMP_LT_OQ)));
}
// FromFloat4 for eight pixels, in the lo / hi order of SampleLinear8.
// Packing with unsigned saturation takes negatives to 0, so an unsigned minimum finishes the clamp
// (the same values as a signed pack clamped to 0..255).
inline void FromFloat8(__m256 b, __m256 g, __m256 r, __m256 a, __m256i& lo, __m256i& hi) {
    __m256i bg = _mm256_packus_epi32(_mm256_cvtps_epi32(b), _mm256_cvtps_epi32(g));
    __m256i ra = _mm256_packus_epi32(_mm256_cvtps_epi32(r), _mm256_cvtps_epi32(a));
    const __m256i top = _mm256_set1_epi16(255);
    bg = _mm256_min_epu16(bg, top);
    ra = _mm256_min_epu16(ra, top);
    __m256i br = _mm256_unpacklo_epi16(bg, ra);
    __m256i ga = _mm256_unpackhi_epi16(bg, ra);
    lo = _mm256_unpacklo_epi16(br, ga);
    hi = _mm256_unpackhi_epi16(br, ga);
}
// src * srcAlpha + dst * (255 - srcAlpha), as blendOut. blendOut's clamp to 255 never acts: with
// every channel at most 255 the two products add up to at most 255 (Mul8(255, a) +
// Mul8(255, 255 - a) is 255 for every a), so it is left out here.
inline __m256i BlendSA8(__m256i src, __m256i dst) {
    // The alpha word of each pixel (bytes 6, 7 and 14, 15 of each 128-bit half) in its four words.
    const __m256i alphaWords = _mm256_set_epi64x(0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll,
                                                 0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll);
    __m256i a = _mm256_shuffle_epi8(src, alphaWords);
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(Mul8(src, a), Mul8(dst, inv));
}
struct Lane8 {
    __m256 row, d;
    __m256 At(__m256 fx) const { return _mm256_add_ps(row, _mm256_mul_ps(d, fx)); }
};
// Lane j of an attribute's plane (base, d/dx, d/dy as Planes keeps them), each in all eight lanes.
struct Plane8 {
    __m256 base, dy, dx;
    Lane8 Row(__m256 fy) const { return Lane8{_mm256_add_ps(base, _mm256_mul_ps(dy, fy)), dx}; }
};
inline Plane8 PlaneOf(const __m128* v, int j) {
    alignas(16) float b[4], dx[4], dy[4];
    _mm_store_ps(b, v[0]);
    _mm_store_ps(dx, v[1]);
    _mm_store_ps(dy, v[2]);
    return Plane8{_mm256_set1_ps(b[j]), _mm256_set1_ps(dy[j]), _mm256_set1_ps(dx[j])};
}

inline __m256i White8() {
    return _mm256_set1_epi16(255);
}
// The alpha channel of every pixel (as AlphaMask in 16-bit lanes).
inline __m256i AlphaMask8() {
    return _mm256_set1_epi64x(int64_t(0xFFFF000000000000ull));
}

// The alpha comparison of eight pixels (alpha in the low byte of each 32-bit lane) as a lane mask.
inline __m256i CompareAlpha8(int func, __m256i a, __m256i ref) {
    const __m256i ones = _mm256_set1_epi32(-1);
    switch (func) {
    case D3DCMP_NEVER:
        return _mm256_setzero_si256();
    case D3DCMP_LESS:
        return _mm256_cmpgt_epi32(ref, a);
    case D3DCMP_EQUAL:
        return _mm256_cmpeq_epi32(a, ref);
    case D3DCMP_LESSEQUAL:
        return _mm256_xor_si256(_mm256_cmpgt_epi32(a, ref), ones);
    case D3DCMP_GREATER:
        return _mm256_cmpgt_epi32(a, ref);
    case D3DCMP_NOTEQUAL:
        return _mm256_xor_si256(_mm256_cmpeq_epi32(a, ref), ones);
    case D3DCMP_GREATEREQUAL:
        return _mm256_xor_si256(_mm256_cmpgt_epi32(ref, a), ones);
    default:
        return ones;
    }
}
#endif

enum LeanKind { LEAN_OFF, LEAN_LINEAR, LEAN_POINT };
// The blends the AVX-512 lean spans take: off, SRCALPHA / INVSRCALPHA, and two the login screen
// draws a good share of its pixels with, otherwise left to the composed spans' any-factor blend:
// SRCALPHA / ONE (the additive particles) and ZERO / INVSRCCOLOR (darkening).
enum LeanBlend { LEAN_BLEND_OFF, LEAN_BLEND_SA, LEAN_BLEND_ADD, LEAN_BLEND_DARKEN };
// The lean blend of a state's blend, or -1 where the lean spans have none.
inline int LeanBlendOf(const PixelState& ps) {
    if (!ps.blend) return LEAN_BLEND_OFF;
    if (ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_INVSRCALPHA) return LEAN_BLEND_SA;
    if (ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_ONE) return LEAN_BLEND_ADD;
    if (ps.srcBlend == D3DBLEND_ZERO && ps.dstBlend == D3DBLEND_INVSRCCOLOR) return LEAN_BLEND_DARKEN;
    return -1;
}
// Whether a one-stage state suits a lean build of the AVX2 spans (SpanFast's Lean), and which.
inline LeanKind LeanState(const PixelState& ps, const Planes& pl) {
    const StageCfg& sc = ps.stage[0];
    if (ps.genericStages || ps.alphaTest || (ps.zTest && ps.zFunc != D3DCMP_LESSEQUAL) ||
        ps.writeMask != 0xFFFFFFFFu || !sc.usesTexture || !sc.tex || sc.coordSet == 0xFF ||
        sc.addrU != D3DTADDRESS_WRAP || sc.addrV != D3DTADDRESS_WRAP)
        return LEAN_OFF;
    const TexLevel& L = sc.tex->levels[pl.level[0]];
    if (!L.pow2w || !L.pow2h || L.pitch <= 0 || (L.pitch & (L.pitch - 1)) != 0) return LEAN_OFF;
    return pl.filter[0] == D3DTEXF_LINEAR ? LEAN_LINEAR : LEAN_POINT;
}

// The specialised spans. The common draws take up to two stages that each modulate their texture
// with the colour so far (colour and alpha), blending off or SRCALPHA/INVSRCALPHA; on AVX2 the
// same routine also composes what the game draws beyond that: any stage operations and arguments
// (ps.genericStages, evaluated per group of eight), the specular add (Specular), the alpha test, and
// any blend factors (Blend 2). Same arithmetic as SpanGeneric; where the stages allow it, pixels
// go through in groups (four on SSE2, eight on AVX2), interpolated one channel per register so
// that 1/q, the depth and alpha tests and the writes are one instruction for the group. What is
// left of a span goes pixel by pixel, and spans whose textures the groups cannot address go to the
// general pipeline when the state needs more than the common draws. With Shade, the effect pass's
// shade function takes the stage result of each pixel, as in the general pipeline.
// Blend: 0 off, 1 SRCALPHA/INVSRCALPHA, 2 the state's factors.
// Lean (AVX2): the state is one stage wrapping a texture of power-of-two sizes and pitch, with no
// alpha test, every channel written and the depth (if tested) compared less-or-equal (LeanState):
// the routine is built with that and the filter (LEAN_LINEAR, LEAN_POINT) known.
template <bool Persp, int NS, int Blend, bool Specular = false, bool Shade = false, int Lean = LEAN_OFF>
void SpanFast(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
              bool depth) {
    constexpr bool BlendSA = Blend == 1;
    if constexpr (Specular) {
        // A record whose vertices add no specular colour (the sky, unlit models) adds zeros: the
        // span without the add gives the same bytes.
        const int vec = pl.nvec - 1;
        const __m128 zero = _mm_setzero_ps();
        if (_mm_movemask_ps(
                _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(pl.v[vec][0], zero), _mm_cmpneq_ps(pl.v[vec][1], zero)),
                          _mm_cmpneq_ps(pl.v[vec][2], zero))) == 0) {
            SpanFast<Persp, NS, Blend, false, Shade>(ps, pl, t, spans, count, depth);
            return;
        }
    }
#ifdef D3D9SW_AVX2
    if constexpr (!Lean && NS == 1 && Blend != 2 && !Shade) {
        switch (LeanState(ps, pl)) {
        case LEAN_LINEAR:
            SpanFast<Persp, NS, Blend, Specular, Shade, LEAN_LINEAR>(ps, pl, t, spans, count, depth);
            return;
        case LEAN_POINT:
            SpanFast<Persp, NS, Blend, Specular, Shade, LEAN_POINT>(ps, pl, t, spans, count, depth);
            return;
        default:
            break;
        }
    }
#endif
    // Local copies: the colour writes below could alias the state as far as the compiler knows.
    TexLevel L[2] = {};
    bool linear[2] = {false, false};
    int addrU[2] = {0, 0}, addrV[2] = {0, 0};
    alignas(16) float scale[4] = {0, 0, 0, 0};
    [[maybe_unused]] const bool generic = !Lean && ps.genericStages;
    // Per stage: 0 keeps the texture input, 1 samples, 2 reads the first texel, 3 reads white.
    int texMode[2] = {0, 0};
    // Groups of pixels at a time: quad-addressable stages (bilinear ones only on SSE2), no alpha test
    // on SSE2.
    bool quads = true;
    for (int s = 0; s < NS; s++) {
        const StageCfg& sc = ps.stage[s];
        texMode[s] = Lean ? 1 : !sc.usesTexture ? 0 : !sc.tex ? 3 : sc.coordSet == 0xFF ? 2 : 1;
        if (!Lean && !sc.tex) continue;
        L[s] = sc.tex->levels[pl.level[s]];
        linear[s] = Lean ? Lean == LEAN_LINEAR : pl.filter[s] == D3DTEXF_LINEAR;
        addrU[s] = Lean ? int(D3DTADDRESS_WRAP) : sc.addrU;
        addrV[s] = Lean ? int(D3DTADDRESS_WRAP) : sc.addrV;
        scale[2 * s] = float(L[s].w * 256);
        scale[2 * s + 1] = float(L[s].h * 256);
        if (texMode[s] != 1) continue;
#ifdef D3D9SW_AVX2
        quads = quads && QuadAddressable(L[s], addrU[s], addrV[s]);
#else
        quads = quads && linear[s] && QuadAddressable(L[s], addrU[s], addrV[s]);
#endif
    }
#ifdef D3D9SW_AVX2
    // Past the common draws the pixel-by-pixel path does not go: the general pipeline takes them.
    if (!quads && (generic || Specular || Blend == 2)) {
        ps.generalSpan[Persp](ps, pl, t, spans, count, depth);
        return;
    }
#endif
    const __m128 scalev = _mm_load_ps(scale);
    const __m128 half = _mm_set1_ps(128.0f);
    const bool zTest = depth && ps.zTest && !t.depthPasses, zWrite = depth && ps.zWrite && !t.depthWritten;
    // Pixels written, for the statistics.
    const bool counting = g_spanStats.load(std::memory_order_relaxed);
    uint64_t written = 0;
    const bool alphaTest = !Lean && ps.alphaTest;
#ifndef D3D9SW_AVX2
    quads = quads && !alphaTest;
#endif
    const int zFunc = Lean ? int(D3DCMP_LESSEQUAL) : ps.zFunc, alphaFunc = ps.alphaFunc,
              alphaRef = ps.alphaRef;
    const uint32_t writeMask = ps.writeMask, alphaOr = ps.alphaOr;
    const __m128i white = _mm_set1_epi16(255);
    const float qdx = pl.qdx, zdx = pl.zdx, refx = pl.refx;
    const plat::D3D9ShadeFn shadeFn = ps.shade.fn;
    const float* const shadeParams = ps.shade.params;
    const __m128 dcol = pl.v[0][1];
    const __m128 dtc = NS > 0 ? pl.v[kVecTex][1] : _mm_setzero_ps();
    // Sprites and most 2D quads have one colour along a row: convert it once per row.
    const bool flat = !Persp && _mm_movemask_ps(_mm_cmpneq_ps(dcol, _mm_setzero_ps())) == 0;
    const bool lessEqual = zFunc == D3DCMP_LESSEQUAL;
    float rowQ, rowZ, fx0;
    [[maybe_unused]] float rowFy;
    // Pixels from the span's start that may be read and written back whole (at least the span).
    [[maybe_unused]] int room = 0, zroom = 0;
    __m128 rowCol, rowTc = _mm_setzero_ps();
    __m128i flatColor;
    uint32_t* cp;
    float* zp;

    // Interpolation, depth test and texture positions of pixel i of the span.
    struct Front {
        bool zpass;
        float zc;
        __m128i color;
        alignas(16) int si[4];
        alignas(16) float uv[4];
    };
    auto front = [&](int i, Front& f) __attribute__((always_inline)) {
        const float fx = fx0 + float(i);
        const float z = rowZ + zdx * fx;
        f.zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
        f.zpass = !zTest || (lessEqual ? f.zc <= zp[i] : Compare(zFunc, f.zc, zp[i]));
        if (!f.zpass && !alphaTest) return;
        const __m128 fxv = _mm_set1_ps(fx);
        __m128 wv = _mm_set1_ps(Persp ? 1.0f / (rowQ + qdx * fx) : 1.0f);
        if (flat) {
            f.color = flatColor;
        } else {
            __m128 col = _mm_add_ps(rowCol, _mm_mul_ps(dcol, fxv));
            f.color = FromFloat(Persp ? _mm_mul_ps(col, wv) : col);
        }
        if (NS > 0) {
            __m128 tc = _mm_add_ps(rowTc, _mm_mul_ps(dtc, fxv));
            __m128 tcw = Persp ? _mm_mul_ps(tc, wv) : tc;
            _mm_store_si128(reinterpret_cast<__m128i*>(f.si),
                            FloorVec(_mm_sub_ps(_mm_mul_ps(tcw, scalev), half)));
            if (!linear[0] || (NS > 1 && !linear[1])) _mm_store_ps(f.uv, tcw);
        }
    };
    auto blendOut = [&](__m128i src, __m128i dst) __attribute__((always_inline)) {
        if (!BlendSA) return src;
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_min_epi16(_mm_add_epi16(Mul(src, a), Mul(dst, Inv(a))), white);
    };

#ifdef D3D9SW_AVX2
    // Eight pixels at a time, a channel per register; the last group of a span is masked (masked
    // loads never fault), so spans need no pixel-by-pixel tail.
    const __m256 zdx8 = _mm256_set1_ps(zdx), qdx8 = _mm256_set1_ps(qdx), one8 = _mm256_set1_ps(1.0f);
    const __m256 ramp8 = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i lanes8 = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i orv8 = _mm256_set1_epi32(int(alphaOr)), wmv8 = _mm256_set1_epi32(int(writeMask));
    const __m256i alphaRef8 = _mm256_set1_epi32(alphaRef);
    const int srcBlend = ps.srcBlend, dstBlend = ps.dstBlend;
    Px8 tfactor8, texConst[2];
    Unpack8(_mm256_set1_epi32(int(ps.tfactor)), tfactor8.lo, tfactor8.hi);
    for (int s = 0; s < NS; s++) {
        const uint32_t c = texMode[s] == 2 ? L[s].px[0] : 0xFFFFFFFFu;
        Unpack8(_mm256_set1_epi32(int(c)), texConst[s].lo, texConst[s].hi);
    }
    // The channels the groups interpolate, each as its plane in three registers (taken apart once
    // a call, not once a span): a row's value is base + d/dy * fy, as in the rest of the pipeline.
    // Lean: each stage's pitch as a shift.
    int pitchShift[2] = {0, 0};
    if (Lean)
        for (int s = 0; s < NS; s++)
            pitchShift[s] = __builtin_ctz(unsigned(L[s].pitch));
    const Plane8 pcb = PlaneOf(pl.v[0], 0), pcg = PlaneOf(pl.v[0], 1);
    const Plane8 pcr = PlaneOf(pl.v[0], 2), pca = PlaneOf(pl.v[0], 3);
    // Texture coordinates of each stage's own set, and the specular colour (the last vector).
    Plane8 ptu[2] = {}, ptv[2] = {};
    for (int s = 0; s < NS; s++) {
        if (texMode[s] != 1) continue;
        const int cs = ps.stage[s].coordSet, vec = kVecTex + (cs >> 1);
        ptu[s] = PlaneOf(pl.v[vec], (cs & 1) * 2);
        ptv[s] = PlaneOf(pl.v[vec], (cs & 1) * 2 + 1);
    }
    Plane8 psb{}, psg{}, psr{}, psa{};
    if (Specular) {
        const int vec = pl.nvec - 1;
        psb = PlaneOf(pl.v[vec], 0);
        psg = PlaneOf(pl.v[vec], 1);
        psr = PlaneOf(pl.v[vec], 2);
        psa = PlaneOf(pl.v[vec], 3);
    }
    // Lean: the row values a span needs (depth, q, the four colour channels, the stage's u and v)
    // side by side, so that a span finds them with one multiply and one add (the same operations,
    // lane by lane, as each value's own), not one plane at a time with its registers saved around.
    [[maybe_unused]] __m256 leanBase = _mm256_setzero_ps(), leanDy = _mm256_setzero_ps();
    if constexpr (Lean) {
        const int cs = ps.stage[0].coordSet, vec = kVecTex + (cs >> 1), k = (cs & 1) * 2;
        alignas(16) float cb0[4], cdy[4], tb0[4], tdy[4];
        _mm_store_ps(cb0, pl.v[0][0]);
        _mm_store_ps(cdy, pl.v[0][2]);
        _mm_store_ps(tb0, pl.v[vec][0]);
        _mm_store_ps(tdy, pl.v[vec][2]);
        leanBase = _mm256_setr_ps(pl.z0, pl.q0, cb0[0], cb0[1], cb0[2], cb0[3], tb0[k], tb0[k + 1]);
        leanDy = _mm256_setr_ps(pl.zdy, pl.qdy, cdy[0], cdy[1], cdy[2], cdy[3], tdy[k], tdy[k + 1]);
    }
    // testsDepth, writesDepth: zTest and zWrite, given as constants where the routine is built for
    // them (Lean), so that the groups carry no test of them.
    auto quadRun = [&](int n, auto testsDepth, auto writesDepth) __attribute__((always_inline)) {
        const bool zTestG = testsDepth, zWriteG = writesDepth;
        const __m256 fy8 = _mm256_set1_ps(rowFy);
        __m256 z8, q8;
        Lane8 cb, cg, cr, ca;
        Lane8 tcu[2] = {}, tcv[2] = {};
        if constexpr (Lean) {
            alignas(32) float r[8];
            _mm256_store_ps(r, _mm256_add_ps(leanBase, _mm256_mul_ps(leanDy, fy8)));
            z8 = _mm256_broadcast_ss(&r[0]);
            q8 = _mm256_broadcast_ss(&r[1]);
            cb = Lane8{_mm256_broadcast_ss(&r[2]), pcb.dx};
            cg = Lane8{_mm256_broadcast_ss(&r[3]), pcg.dx};
            cr = Lane8{_mm256_broadcast_ss(&r[4]), pcr.dx};
            ca = Lane8{_mm256_broadcast_ss(&r[5]), pca.dx};
            tcu[0] = Lane8{_mm256_broadcast_ss(&r[6]), ptu[0].dx};
            tcv[0] = Lane8{_mm256_broadcast_ss(&r[7]), ptv[0].dx};
        } else {
            z8 = _mm256_set1_ps(rowZ);
            q8 = _mm256_set1_ps(rowQ);
            cb = pcb.Row(fy8);
            cg = pcg.Row(fy8);
            cr = pcr.Row(fy8);
            ca = pca.Row(fy8);
            for (int s = 0; s < NS; s++) {
                if (texMode[s] != 1) continue;
                tcu[s] = ptu[s].Row(fy8);
                tcv[s] = ptv[s].Row(fy8);
            }
        }
        Lane8 sb{}, sg{}, sr{}, sa{};
        if (Specular) {
            sb = psb.Row(fy8);
            sg = psg.Row(fy8);
            sr = psr.Row(fy8);
            sa = psa.Row(fy8);
        }
        const __m256i flat8 = _mm256_broadcastq_epi64(flatColor);
        // Lean bilinear: each group's texels are gathered one group ahead, so that the gathers'
        // latency passes under the previous group's arithmetic (the scheduler cannot reach that far
        // ahead itself). A group's 1/q comes with its texels.
        constexpr bool ahead = Lean == LEAN_LINEAR;
        struct Ahead {
            LinearTexels8 texels;
            __m256 w;
        };
        auto fetchAhead = [&](int i) __attribute__((always_inline)) {
            const __m256 fx = _mm256_add_ps(_mm256_set1_ps(fx0 + float(i)), ramp8);
            const __m256 w = Persp ? _mm256_div_ps(one8, _mm256_add_ps(q8, _mm256_mul_ps(qdx8, fx))) : one8;
            auto persp = [&](__m256 v) __attribute__((always_inline)) {
                return Persp ? _mm256_mul_ps(v, w) : v;
            };
            const __m256 u = persp(tcu[0].At(fx)), v = persp(tcv[0].At(fx));
            const __m256 h = _mm256_set1_ps(128.0f);
            return Ahead{
                GatherLinear8(L[0], FloorToInt8(_mm256_sub_ps(_mm256_mul_ps(u, _mm256_set1_ps(scale[0])), h)),
                              FloorToInt8(_mm256_sub_ps(_mm256_mul_ps(v, _mm256_set1_ps(scale[1])), h)),
                              addrU[0], addrV[0], pitchShift[0]),
                w};
        };
        [[maybe_unused]] Ahead next{};
        if constexpr (ahead)
            if (n > 0) next = fetchAhead(0);
        for (int i = 0; i < n; i += 8) {
            [[maybe_unused]] Ahead cur{};
            if constexpr (ahead) {
                cur = next;
                if (i + 8 < n) next = fetchAhead(i + 8);
            }
            const __m256 fx = _mm256_add_ps(_mm256_set1_ps(fx0 + float(i)), ramp8);
            __m256i pass = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes8); // inside the span
            // Depth only where it is tested or written: a tile whose depth the visibility pass
            // decided needs neither.
            const __m256 zc = zTestG || zWriteG ? ClampDepth8(_mm256_add_ps(z8, _mm256_mul_ps(zdx8, fx)))
                                                : _mm256_setzero_ps();
            if (zTestG) {
                const __m256 zold =
                    zroom - i >= 8 ? _mm256_loadu_ps(zp + i) : _mm256_maskload_ps(zp + i, pass);
                pass = _mm256_and_si256(pass, _mm256_castps_si256(Compare8(zFunc, zc, zold)));
                if (_mm256_testz_si256(pass, pass)) continue; // the whole group is hidden
            }
            const __m256 w = ahead   ? cur.w
                             : Persp ? _mm256_div_ps(one8, _mm256_add_ps(q8, _mm256_mul_ps(qdx8, fx)))
                                     : one8;
            auto persp = [&](__m256 v) __attribute__((always_inline)) {
                return Persp ? _mm256_mul_ps(v, w) : v;
            };
            __m256i lo = flat8, hi = flat8;
            if (!flat)
                FromFloat8(persp(cb.At(fx)), persp(cg.At(fx)), persp(cr.At(fx)), persp(ca.At(fx)), lo, hi);
            auto sample = [&](int s, __m256i& tlo, __m256i& thi) __attribute__((always_inline)) {
                if constexpr (ahead) {
                    FilterLinear8(cur.texels, tlo, thi);
                    return;
                }
                const __m256 u = persp(tcu[s].At(fx)), v = persp(tcv[s].At(fx));
                if (Lean ? Lean == LEAN_LINEAR : linear[s]) {
                    const __m256 h = _mm256_set1_ps(128.0f);
                    SampleLinear8(
                        L[s], FloorToInt8(_mm256_sub_ps(_mm256_mul_ps(u, _mm256_set1_ps(scale[2 * s])), h)),
                        FloorToInt8(_mm256_sub_ps(_mm256_mul_ps(v, _mm256_set1_ps(scale[2 * s + 1])), h)),
                        addrU[s], addrV[s], tlo, thi, Lean ? pitchShift[s] : -1);
                } else {
                    SamplePoint8(L[s], u, v, addrU[s], addrV[s], tlo, thi, Lean ? pitchShift[s] : -1);
                }
            };
            // Only the stages can read the specular alpha; the add leaves it out. Lean spans have no
            // stage operations, so their specular alpha is taken as 0 (adding 0 to the alpha).
            Px8 specularPx{_mm256_setzero_si256(), _mm256_setzero_si256()};
            if (Specular)
                FromFloat8(persp(sb.At(fx)), persp(sg.At(fx)), persp(sr.At(fx)),
                           Lean ? _mm256_setzero_ps() : persp(sa.At(fx)), specularPx.lo, specularPx.hi);
            if (!generic) {
                for (int s = 0; s < NS; s++) {
                    __m256i tlo, thi;
                    sample(s, tlo, thi);
                    lo = Mul8(tlo, lo);
                    hi = Mul8(thi, hi);
                }
            } else {
                StageInputs8 in;
                in.diffuse = in.current = Px8{lo, hi};
                in.specular = specularPx;
                in.tex = Px8{White8(), White8()};
                in.tfactor = tfactor8;
                for (int s = 0; s < NS; s++) {
                    const StageCfg& sc = ps.stage[s];
                    if (texMode[s] == 1)
                        sample(s, in.tex.lo, in.tex.hi);
                    else if (texMode[s] >= 2)
                        in.tex = texConst[s];
                    const Px8 c = Op(sc.colorOp, StageArg(sc.colorArg1, in), StageArg(sc.colorArg2, in));
                    const Px8 a = sc.alphaOp == D3DTOP_DISABLE ? in.current
                                                               : Op(sc.alphaOp, StageArg(sc.alphaArg1, in),
                                                                    StageArg(sc.alphaArg2, in));
                    in.current = Px8{_mm256_blendv_epi8(c.lo, a.lo, AlphaMask8()),
                                     _mm256_blendv_epi8(c.hi, a.hi, AlphaMask8())};
                }
                lo = in.current.lo;
                hi = in.current.hi;
            }
            if (Shade) {
                // Hidden and outside lanes are shaded too (the function is pure) and dropped below.
                alignas(32) uint32_t px[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(px), _mm256_packus_epi16(lo, hi));
                for (uint32_t& p : px)
                    p = shadeFn(p, shadeParams);
                Unpack8(_mm256_load_si256(reinterpret_cast<const __m256i*>(px)), lo, hi);
            }
            if (Specular) {
                const __m256i rgb = _mm256_andnot_si256(AlphaMask8(), White8());
                if (!Lean) {
                    specularPx.lo = _mm256_and_si256(specularPx.lo, rgb);
                    specularPx.hi = _mm256_and_si256(specularPx.hi, rgb);
                }
                lo = _mm256_min_epi16(_mm256_add_epi16(lo, specularPx.lo), White8());
                hi = _mm256_min_epi16(_mm256_add_epi16(hi, specularPx.hi), White8());
            }
            if (alphaTest) {
                const __m256i a = _mm256_srli_epi32(_mm256_packus_epi16(lo, hi), 24);
                pass = _mm256_and_si256(pass, CompareAlpha8(alphaFunc, a, alphaRef8));
                if (_mm256_testz_si256(pass, pass)) continue;
            }
            // Masked stores are slow on some processors (microcoded): whole groups store plainly,
            // the outside lanes given back what they held, where the thread owns them (short spans
            // inside a tile); a group at the tile's edge stores lane by lane.
            const bool whole = room - i >= 8;
            const __m256i old = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp + i))
                                      : _mm256_maskload_epi32(reinterpret_cast<const int*>(cp + i), pass);
            // SRCALPHA / INVSRCALPHA at alpha 255 gives the source itself (Mul is exact at 0 and
            // 255): groups that are opaque throughout (the sky's first layer, most of the terrain)
            // skip the blend.
            const bool opaque = BlendSA && _mm256_testc_si256(_mm256_and_si256(lo, hi),
                                                              _mm256_set1_epi64x(0x00FF000000000000ll));
            if (Blend != 0 && !opaque) {
                __m256i dlo, dhi;
                Unpack8(old, dlo, dhi);
                lo = BlendSA ? BlendSA8(lo, dlo) : BlendColors(srcBlend, dstBlend, lo, dlo);
                hi = BlendSA ? BlendSA8(hi, dhi) : BlendColors(srcBlend, dstBlend, hi, dhi);
            }
            __m256i out = _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv8);
            if (!Lean) out = _mm256_or_si256(_mm256_and_si256(out, wmv8), _mm256_andnot_si256(wmv8, old));
            if (counting)
                written += unsigned(__builtin_popcount(_mm256_movemask_ps(_mm256_castsi256_ps(pass))));
            const unsigned live = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
            if (whole) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp + i), _mm256_blendv_epi8(old, out, pass));
            } else {
                alignas(32) uint32_t o[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(o), out);
                for (unsigned m = live; m; m &= m - 1)
                    cp[i + __builtin_ctz(m)] = o[__builtin_ctz(m)];
            }
            if (zWriteG) {
                if (zroom - i >= 8) {
                    _mm256_storeu_ps(
                        zp + i, _mm256_blendv_ps(_mm256_loadu_ps(zp + i), zc, _mm256_castsi256_ps(pass)));
                } else {
                    alignas(32) float zo[8];
                    _mm256_store_ps(zo, zc);
                    for (unsigned m = live; m; m &= m - 1)
                        zp[i + __builtin_ctz(m)] = zo[__builtin_ctz(m)];
                }
            }
        }
        return n;
    };
#else
    // Four pixels at a time, a channel per register.
    const __m128 zdx4 = _mm_set1_ps(zdx), qdx4 = _mm_set1_ps(qdx), one4 = _mm_set1_ps(1.0f);
    const __m128 step4 = _mm_set1_ps(4.0f), ramp = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128i orv = _mm_set1_epi32(int(alphaOr)), wmv = _mm_set1_epi32(int(writeMask));
    const __m128i zero = _mm_setzero_si128();
    auto quadRun = [&](int n, bool, bool) __attribute__((always_inline)) {
        const __m128 z4 = _mm_set1_ps(rowZ), q4 = _mm_set1_ps(rowQ);
        const Lane4 cb = MakeLane<0>(rowCol, dcol), cg = MakeLane<1>(rowCol, dcol);
        const Lane4 cr = MakeLane<2>(rowCol, dcol), ca = MakeLane<3>(rowCol, dcol);
        const Lane4 tu0 = MakeLane<0>(rowTc, dtc), tv0 = MakeLane<1>(rowTc, dtc);
        const Lane4 tu1 = MakeLane<2>(rowTc, dtc), tv1 = MakeLane<3>(rowTc, dtc);
        const Lane4 tcs[4] = {tu0, tv0, tu1, tv1};
        const __m128i flat2 = _mm_unpacklo_epi64(flatColor, flatColor);
        __m128 fx = _mm_add_ps(_mm_set1_ps(fx0), ramp);
        int i = 0;
        for (; i + 4 <= n; i += 4, fx = _mm_add_ps(fx, step4)) {
            const __m128 zc = ClampDepth4(_mm_add_ps(z4, _mm_mul_ps(zdx4, fx)));
            __m128 pass = _mm_castsi128_ps(_mm_set1_epi32(-1));
            if (zTest) {
                pass = lessEqual ? _mm_cmple_ps(zc, _mm_loadu_ps(zp + i))
                                 : Compare4(zFunc, zc, _mm_loadu_ps(zp + i));
                if (_mm_movemask_ps(pass) == 0) continue; // the whole quad is hidden
            }
            const __m128 w = Persp ? _mm_div_ps(one4, _mm_add_ps(q4, _mm_mul_ps(qdx4, fx))) : one4;
            auto persp = [&](__m128 v) __attribute__((always_inline)) {
                return Persp ? _mm_mul_ps(v, w) : v;
            };
            __m128i lo = flat2, hi = flat2;
            if (!flat)
                FromFloat4(persp(cb.At(fx)), persp(cg.At(fx)), persp(cr.At(fx)), persp(ca.At(fx)), lo, hi);
            for (int s = 0; s < NS; s++) {
                __m128 u = _mm_sub_ps(_mm_mul_ps(persp(tcs[2 * s].At(fx)), _mm_set1_ps(scale[2 * s])), half);
                __m128 v =
                    _mm_sub_ps(_mm_mul_ps(persp(tcs[2 * s + 1].At(fx)), _mm_set1_ps(scale[2 * s + 1])), half);
                __m128i tlo, thi;
                SampleLinearQuad(L[s], FloorVec(u), FloorVec(v), addrU[s], addrV[s], tlo, thi);
                lo = Mul(tlo, lo);
                hi = Mul(thi, hi);
            }
            if (Shade) {
                alignas(16) uint32_t px[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(px), _mm_packus_epi16(lo, hi));
                for (uint32_t& p : px)
                    p = shadeFn(p, shadeParams);
                const __m128i shaded = _mm_load_si128(reinterpret_cast<const __m128i*>(px));
                lo = _mm_unpacklo_epi8(shaded, zero);
                hi = _mm_unpackhi_epi8(shaded, zero);
            }
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp + i));
            lo = blendOut(lo, _mm_unpacklo_epi8(old, zero));
            hi = blendOut(hi, _mm_unpackhi_epi8(old, zero));
            __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), orv);
            out = _mm_or_si128(_mm_and_si128(out, wmv), _mm_andnot_si128(wmv, old));
            const __m128i keep = _mm_castps_si128(pass);
            out = _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, old));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cp + i), out);
            if (counting) written += unsigned(__builtin_popcount(_mm_movemask_ps(pass)));
            if (zWrite) {
                const __m128 oldz = _mm_loadu_ps(zp + i);
                _mm_storeu_ps(zp + i, _mm_or_ps(_mm_and_ps(pass, zc), _mm_andnot_ps(pass, oldz)));
            }
        }
        return i;
    };

#endif

    for (int sp = 0; sp < count; sp++) {
        const int y = spans[sp].y, x0 = spans[sp].x0, x1 = spans[sp].x1;
        const float fy = float(y) - pl.refy;
        rowFy = fy;
        fx0 = float(x0) - refx;
        rowQ = pl.q0 + pl.qdy * fy;
        rowZ = pl.z0 + pl.zdy * fy;
        const __m128 fyv = _mm_set1_ps(fy);
        rowCol = _mm_add_ps(pl.v[0][0], _mm_mul_ps(pl.v[0][2], fyv));
        if (NS > 0) rowTc = _mm_add_ps(pl.v[kVecTex][0], _mm_mul_ps(pl.v[kVecTex][2], fyv));
        flatColor = FromFloat(rowCol);
        cp = t.color + size_t(y) * t.pitch + x0;
        zp = depth ? t.depth + size_t(y) * t.dpitch + x0 : nullptr;
        const int n = x1 - x0;
        room = std::max(n, t.rowEnd - x0);
        zroom = depth ? std::max(n, std::min(t.rowEnd, t.dw) - x0) : n;
#ifdef D3D9SW_AVX2
        if constexpr (Lean) {
            // The groups take the whole span (Lean levels are always quad-addressable).
            using T = std::true_type;
            using F = std::false_type;
            if (zTest && zWrite)
                quadRun(n, T{}, T{});
            else if (zTest)
                quadRun(n, T{}, F{});
            else if (zWrite)
                quadRun(n, F{}, T{});
            else
                quadRun(n, F{}, F{});
            continue;
        }
#endif
        int i = quads ? quadRun(n, zTest, zWrite) : 0;
        for (; i < n; i++) {
            Front f;
            front(i, f);
            if (!f.zpass && !alphaTest) continue;
            __m128i src = f.color;
            for (int s = 0; s < NS; s++) {
                __m128i tx = linear[s]
                                 ? SampleLinearFixed(L[s], f.si[2 * s], f.si[2 * s + 1], addrU[s], addrV[s])
                                 : SamplePoint(L[s], f.uv[2 * s], f.uv[2 * s + 1], addrU[s], addrV[s]);
                src = Mul(tx, src);
            }
            if (Shade) src = Unpack(shadeFn(Pack(src), shadeParams));
            if (alphaTest && !Compare<int>(alphaFunc, _mm_extract_epi16(src, 3), alphaRef)) continue;
            if (!f.zpass) continue;
            if (zWrite) zp[i] = f.zc;
            uint32_t old = cp[i];
            uint32_t out = Pack(blendOut(src, Unpack(old))) | alphaOr;
            cp[i] = (out & writeMask) | (old & ~writeMask);
            written++;
        }
    }
    if (counting) CountWrites(written);
}

} // namespace

// span_fast_avx512.cpp takes the helpers above alone (D3D9SW_SPAN_HELPERS_ONLY), not these spans.
#ifndef D3D9SW_SPAN_HELPERS_ONLY

// The specialised span for the given stage count, SRCALPHA/INVSRCALPHA blending (else none) and
// perspective. Defined once per instruction set: only tile_raster.cpp (SSE2) and
// span_fast_avx2.cpp (AVX2) include this header.
SpanFn FastSpan(int stages, bool blendSA, bool persp) {
    static const SpanFn table[3][2][2] = {
        {{&SpanFast<false, 0, 0>, &SpanFast<true, 0, 0>}, {&SpanFast<false, 0, 1>, &SpanFast<true, 0, 1>}},
        {{&SpanFast<false, 1, 0>, &SpanFast<true, 1, 0>}, {&SpanFast<false, 1, 1>, &SpanFast<true, 1, 1>}},
        {{&SpanFast<false, 2, 0>, &SpanFast<true, 2, 0>}, {&SpanFast<false, 2, 1>, &SpanFast<true, 2, 1>}},
    };
    return table[stages][blendSA][persp];
}

// The one-stage span with the effect pass's shade applied to the stage result.
SpanFn ShadedFastSpan(bool blendSA, bool persp) {
    static const SpanFn table[2][2] = {
        {&SpanFast<false, 1, 0, false, true>, &SpanFast<true, 1, 0, false, true>},
        {&SpanFast<false, 1, 1, false, true>, &SpanFast<true, 1, 1, false, true>},
    };
    return table[blendSA][persp];
}

#ifdef D3D9SW_AVX2
// The composed spans (AVX2): up to two stages of any operations, blend 0 off, 1 SRCALPHA /
// INVSRCALPHA, 2 any factors, with or without the specular add, under an effect pass's shade or
// not; alpha test, depth function and write are read per span.
template <int NS, int Blend, bool Specular, bool Shade> constexpr SpanFn Pick(bool persp) {
    return persp ? &SpanFast<true, NS, Blend, Specular, Shade> : &SpanFast<false, NS, Blend, Specular, Shade>;
}
template <int NS, int Blend, bool Specular> SpanFn PickShade(bool shade, bool persp) {
    return shade ? Pick<NS, Blend, Specular, true>(persp) : Pick<NS, Blend, Specular, false>(persp);
}
template <int NS, int Blend> SpanFn PickSpecular(bool specular, bool shade, bool persp) {
    return specular ? PickShade<NS, Blend, true>(shade, persp) : PickShade<NS, Blend, false>(shade, persp);
}
template <int NS> SpanFn PickBlend(int blend, bool specular, bool shade, bool persp) {
    switch (blend) {
    case 0:
        return PickSpecular<NS, 0>(specular, shade, persp);
    case 1:
        return PickSpecular<NS, 1>(specular, shade, persp);
    default:
        return PickSpecular<NS, 2>(specular, shade, persp);
    }
}
SpanFn ComposedSpan(int stages, int blend, bool specular, bool shade, bool persp) {
    switch (stages) {
    case 0:
        return PickBlend<0>(blend, specular, shade, persp);
    case 1:
        return PickBlend<1>(blend, specular, shade, persp);
    default:
        return PickBlend<2>(blend, specular, shade, persp);
    }
}
#endif
#endif // D3D9SW_SPAN_HELPERS_ONLY
} // namespace D3D9SW_ISA
} // namespace d3d9sw
