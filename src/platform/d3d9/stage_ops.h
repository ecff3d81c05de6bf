// The texture-stage operations, arguments and blend factors, written once over a register of
// 16-bit colour channels: one pixel in an __m128i (the general pipeline) or four in an __m256i
// (the composed AVX2 spans, two registers for eight pixels). Same lane arithmetic at every width,
// so the spans write the general pipeline's bytes.
#pragma once

#include "texture_sampling.h"

namespace d3d9sw {
// Computes texture-stage and blend arithmetic on 16-bit lanes holding 0..255. Thin overloads give
// the SSE2 and AVX2 intrinsics common names, and the templates Op, BlendFactor and BlendColors are
// written once on top of them. For a stage, StageArg picks and modifies an input and Op combines
// two such arguments; BlendColors then weighs a source against a destination. Intermediate results
// may leave 0..255, but each operation brings them back before returning, since the next multiply
// relies on that range.
inline namespace D3D9SW_ISA {

// V appears only in the return type, so callers must name it, as in Splat16<V>(255). The general
// template has no body; a new register width needs its own specialisation.
template <class V> V Splat16(short v);
template <> D3D9SW_INLINE __m128i Splat16<__m128i>(short v) {
    return _mm_set1_epi16(v);
}
// The comparison is signed, so it caps correctly only while lanes stay below 32768; the largest
// value passed here is 255 * 4 = 1020.
D3D9SW_INLINE __m128i Min16(__m128i a, __m128i b) {
    return _mm_min_epi16(a, b);
}
D3D9SW_INLINE __m128i Add16(__m128i a, __m128i b) {
    return _mm_add_epi16(a, b);
}
D3D9SW_INLINE __m128i Sub16(__m128i a, __m128i b) {
    return _mm_sub_epi16(a, b);
}
// Unsigned saturation stops at 0 instead of wrapping: 50 - 80 gives 0.
D3D9SW_INLINE __m128i SubSat16(__m128i a, __m128i b) {
    return _mm_subs_epu16(a, b);
}
template <int N> D3D9SW_INLINE __m128i Shl16(__m128i a) {
    return _mm_slli_epi16(a, N);
}

#ifdef D3D9SW_AVX2
template <> D3D9SW_INLINE __m256i Splat16<__m256i>(short v) {
    return _mm256_set1_epi16(v);
}
D3D9SW_INLINE __m256i Min16(__m256i a, __m256i b) {
    return _mm256_min_epi16(a, b);
}
D3D9SW_INLINE __m256i Add16(__m256i a, __m256i b) {
    return _mm256_add_epi16(a, b);
}
D3D9SW_INLINE __m256i Sub16(__m256i a, __m256i b) {
    return _mm256_sub_epi16(a, b);
}
D3D9SW_INLINE __m256i SubSat16(__m256i a, __m256i b) {
    return _mm256_subs_epu16(a, b);
}
template <int N> D3D9SW_INLINE __m256i Shl16(__m256i a) {
    return _mm256_slli_epi16(a, N);
}
// Forwards to Mul8 under the name the templates call, so both widths share one rounding: (a * b +
// 255) >> 8.
D3D9SW_INLINE __m256i Mul(__m256i a, __m256i b) {
    return Mul8(a, b);
}
D3D9SW_INLINE __m256i Clamp255(__m256i v) {
    return Clamp255x8(v);
}
D3D9SW_INLINE __m256i Inv(__m256i v) {
    return _mm256_sub_epi16(_mm256_set1_epi16(255), v);
}
D3D9SW_INLINE __m256i BroadcastAlpha(__m256i v) {
    // Both halves of each 128-bit lane are shuffled because each holds a pixel; the __m128i
    // version handles just the low one.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
}

// Eight pixels of colour in the lo / hi channel order of Unpack8.
struct Px8 {
    __m256i lo, hi;
};
D3D9SW_INLINE Px8 Inv(const Px8& v) {
    return Px8{Inv(v.lo), Inv(v.hi)};
}
D3D9SW_INLINE Px8 BroadcastAlpha(const Px8& v) {
    return Px8{BroadcastAlpha(v.lo), BroadcastAlpha(v.hi)};
}
#endif

// The inputs of the texture stages, for one pixel and for eight.
struct StageInputs {
    __m128i diffuse, specular, tex, current, tfactor;
};
#ifdef D3D9SW_AVX2
struct StageInputs8 {
    Px8 diffuse, specular, tex, current, tfactor;
};
#endif

// The return type follows In: __m128i for StageInputs, Px8 for StageInputs8. An unknown selector
// reads current.
template <class In> D3D9SW_INLINE auto StageArg(DWORD sel, const In& in) {
    auto v = in.current;
    switch (sel & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = in.diffuse;
        break;
    case D3DTA_TEXTURE:
        v = in.tex;
        break;
    case D3DTA_TFACTOR:
        v = in.tfactor;
        break;
    case D3DTA_SPECULAR:
        v = in.specular;
        break;
    default: // D3DTA_CURRENT
        v = in.current;
        break;
    }
    // Complement and alpha replicate can both be set. Inversion works lane by lane, so either
    // order gives 255 - alpha in every channel.
    if (sel & D3DTA_COMPLEMENT) v = Inv(v);
    if (sel & D3DTA_ALPHAREPLICATE) v = BroadcastAlpha(v);
    return v;
}

template <class V> D3D9SW_INLINE V Op(int op, V a, V b) {
    const V white = Splat16<V>(255);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a;
    case D3DTOP_SELECTARG2:
        return b;
    case D3DTOP_MODULATE2X:
        // The product is rounded to 8 bits before the shift, so low bits are not recovered: 100 *
        // 100 gives 40, then 80 here and 160 for MODULATE4X.
        return Min16(Shl16<1>(Mul(a, b)), white);
    case D3DTOP_MODULATE4X:
        return Min16(Shl16<2>(Mul(a, b)), white);
    case D3DTOP_ADD:
        return Min16(Add16(a, b), white);
    case D3DTOP_ADDSIGNED:
        // The difference can be negative, so this needs a clamp at both ends: 40 + 60 - 128 = -28
        // becomes 0.
        return Clamp255(Sub16(Add16(a, b), Splat16<V>(128)));
    case D3DTOP_ADDSIGNED2X:
        // Doubles before clamping; the range -256..764 still fits a signed lane. 100 + 90 - 128 =
        // 62 gives 124.
        return Clamp255(Shl16<1>(Sub16(Add16(a, b), Splat16<V>(128))));
    case D3DTOP_SUBTRACT:
        return SubSat16(a, b);
    default:
        // Every code without a case lands here, D3DTOP_DISABLE included.
        return Mul(a, b); // MODULATE
    }
}

// Returns a weight per channel where 255 stands for one, which Mul passes through exactly. Alpha
// factors copy the pixel's alpha to all its channels.
template <class V> D3D9SW_INLINE V BlendFactor(int f, V src, V dst) {
    switch (f) {
    case D3DBLEND_ZERO:
        return Splat16<V>(0);
    case D3DBLEND_SRCCOLOR:
        return src;
    case D3DBLEND_INVSRCCOLOR:
        return Inv(src);
    case D3DBLEND_SRCALPHA:
        return BroadcastAlpha(src);
    case D3DBLEND_INVSRCALPHA:
        return Inv(BroadcastAlpha(src));
    case D3DBLEND_DESTALPHA:
        return BroadcastAlpha(dst);
    case D3DBLEND_INVDESTALPHA:
        return Inv(BroadcastAlpha(dst));
    case D3DBLEND_DESTCOLOR:
        return dst;
    case D3DBLEND_INVDESTCOLOR:
        return Inv(dst);
    default:
        return Splat16<V>(255); // ONE
    }
}

// src * factor(src) + dst * factor(dst), saturated.
template <class V> D3D9SW_INLINE V BlendColors(int srcBlend, int dstBlend, V src, V dst) {
    // With SRCALPHA and INVSRCALPHA, source 200, alpha 128 and destination 100 give 100 + 50 =
    // 150. The sum reaches at most 510 before the cap.
    return Min16(Add16(Mul(src, BlendFactor(srcBlend, src, dst)), Mul(dst, BlendFactor(dstBlend, src, dst))),
                 Splat16<V>(255));
}

#ifdef D3D9SW_AVX2
// Chosen over the template for Px8 arguments; the inner calls then use the template with __m256i.
D3D9SW_INLINE Px8 Op(int op, const Px8& a, const Px8& b) {
    return Px8{Op(op, a.lo, b.lo), Op(op, a.hi, b.hi)};
}
#endif

} // namespace D3D9SW_ISA
} // namespace d3d9sw
