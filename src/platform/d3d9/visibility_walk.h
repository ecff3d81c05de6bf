// The visibility pass's walk of a record's spans, written once over a register of pixels: four
// on SSE2 (tile_visibility.cpp), eight on AVX2 (tile_visibility_avx2.cpp), sixteen on AVX-512
// (tile_visibility_avx512.cpp). Each lane runs the arithmetic of the pixel pipeline, so all give
// what the spans will.
//
// A lane mask is VM (from integer lanes) or FM (from float comparisons): registers of all-ones or
// zero lanes on SSE2 and AVX2, mask registers on AVX-512.
#pragma once

#include "compare_ops.h"
#include "tile_visibility.h"

#include <algorithm>
#include <type_traits>

namespace d3d9sw {
inline namespace D3D9SW_ISA {
namespace walk {

#ifdef D3D9SW_AVX512
constexpr int WIDTH = 16;
using VF = __m512;
using VI = __m512i;
using VM = __mmask16;
using FM = __mmask16;
D3D9SW_INLINE VF SetF(float v) {
    return _mm512_set1_ps(v);
}
D3D9SW_INLINE VI SetI(int v) {
    return _mm512_set1_epi32(v);
}
D3D9SW_INLINE VF RampF() {
    return _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
D3D9SW_INLINE VI RampI() {
    return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
D3D9SW_INLINE VM AllLanes() {
    return VM(0xFFFF);
}
D3D9SW_INLINE VM NoLanes() {
    return VM(0);
}
D3D9SW_INLINE FM NoLanesF() {
    return FM(0);
}
// The lanes whose bit is set in `bits`.
D3D9SW_INLINE VM LanesOf(int bits) {
    return VM(bits);
}
D3D9SW_INLINE VF Add(VF a, VF b) {
    return _mm512_add_ps(a, b);
}
D3D9SW_INLINE VF Mul(VF a, VF b) {
    return _mm512_mul_ps(a, b);
}
D3D9SW_INLINE VF Div(VF a, VF b) {
    return _mm512_div_ps(a, b);
}
D3D9SW_INLINE VM And(VM a, VM b) {
    return VM(a & b);
}
D3D9SW_INLINE VM AndNot(VM a, VM b) { // ~a & b
    return VM(~a & b);
}
D3D9SW_INLINE VM Or(VM a, VM b) {
    return VM(a | b);
}
D3D9SW_INLINE VM Greater(VI a, VI b) {
    return _mm512_cmpgt_epi32_mask(a, b);
}
D3D9SW_INLINE VM Mask(FM m) {
    return m;
}
D3D9SW_INLINE FM AtLeast(VF a, VF b) {
    return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ);
}
D3D9SW_INLINE VF Max(VF a, VF b) {
    return _mm512_max_ps(a, b);
}
D3D9SW_INLINE VF Min(VF a, VF b) {
    return _mm512_min_ps(a, b);
}
D3D9SW_INLINE FM Unordered(VF a, VF b) {
    return _mm512_cmp_ps_mask(a, b, _CMP_UNORD_Q);
}
D3D9SW_INLINE FM AtMost(VF a, VF b) {
    return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ);
}
D3D9SW_INLINE FM Above(VF a, VF b) {
    return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ);
}
D3D9SW_INLINE FM AndF(FM a, FM b) {
    return FM(a & b);
}
D3D9SW_INLINE FM OrF(FM a, FM b) {
    return FM(a | b);
}
D3D9SW_INLINE VI ToInt(VF a) {
    return _mm512_cvtps_epi32(a);
}
D3D9SW_INLINE VF Load(const float* p) {
    return _mm512_loadu_ps(p);
}
D3D9SW_INLINE void Store(float* p, VF v) {
    _mm512_storeu_ps(p, v);
}
// v in the lanes of mask; what p holds stays in the others.
D3D9SW_INLINE void StoreWhere(float* p, VM mask, VF v) {
    _mm512_mask_storeu_ps(p, mask, v);
}
D3D9SW_INLINE int Bits(VM m) {
    return int(m);
}
D3D9SW_INLINE VF ClampDepth(VF z) {
    return ClampDepth16(z);
}
D3D9SW_INLINE FM DepthPasses(int func, VF z, VF old) {
    return Compare16(func, z, old);
}
// v where mask, else what p holds (16-bit values).
D3D9SW_INLINE void StoreWhere(int16_t* p, VM mask, int16_t v) {
    _mm256_mask_storeu_epi16(p, mask, _mm256_set1_epi16(v));
}
// v in each of a register's lanes (16-bit values).
D3D9SW_INLINE void StoreAll(int16_t* p, int16_t v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_set1_epi16(v));
}
#elif defined(D3D9SW_AVX2)
constexpr int WIDTH = 8;
using VF = __m256;
using VI = __m256i;
using VM = VI;
using FM = VF;
D3D9SW_INLINE VF SetF(float v) {
    return _mm256_set1_ps(v);
}
D3D9SW_INLINE VI SetI(int v) {
    return _mm256_set1_epi32(v);
}
D3D9SW_INLINE VF RampF() {
    return _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
}
D3D9SW_INLINE VI RampI() {
    return _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
}
D3D9SW_INLINE VI LaneBits() {
    return _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
}
D3D9SW_INLINE VF Add(VF a, VF b) {
    return _mm256_add_ps(a, b);
}
D3D9SW_INLINE VF Mul(VF a, VF b) {
    return _mm256_mul_ps(a, b);
}
D3D9SW_INLINE VF Div(VF a, VF b) {
    return _mm256_div_ps(a, b);
}
D3D9SW_INLINE VI And(VI a, VI b) {
    return _mm256_and_si256(a, b);
}
D3D9SW_INLINE VI AndNot(VI a, VI b) { // ~a & b
    return _mm256_andnot_si256(a, b);
}
D3D9SW_INLINE VI Or(VI a, VI b) {
    return _mm256_or_si256(a, b);
}
D3D9SW_INLINE VI Greater(VI a, VI b) {
    return _mm256_cmpgt_epi32(a, b);
}
D3D9SW_INLINE VI Equal(VI a, VI b) {
    return _mm256_cmpeq_epi32(a, b);
}
D3D9SW_INLINE VI Mask(VF m) {
    return _mm256_castps_si256(m);
}
D3D9SW_INLINE VF MaskF(VI m) {
    return _mm256_castsi256_ps(m);
}
D3D9SW_INLINE VF AtLeast(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_GE_OQ);
}
D3D9SW_INLINE VF Max(VF a, VF b) {
    return _mm256_max_ps(a, b);
}
D3D9SW_INLINE VF Min(VF a, VF b) {
    return _mm256_min_ps(a, b);
}
D3D9SW_INLINE VF Unordered(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_UNORD_Q);
}
D3D9SW_INLINE VF AtMost(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_LE_OQ);
}
D3D9SW_INLINE VF Above(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_GT_OQ);
}
D3D9SW_INLINE VF AndF(VF a, VF b) {
    return _mm256_and_ps(a, b);
}
D3D9SW_INLINE VF OrF(VF a, VF b) {
    return _mm256_or_ps(a, b);
}
D3D9SW_INLINE VI ToInt(VF a) {
    return _mm256_cvtps_epi32(a);
}
D3D9SW_INLINE VF Load(const float* p) {
    return _mm256_loadu_ps(p);
}
D3D9SW_INLINE void Store(float* p, VF v) {
    _mm256_storeu_ps(p, v);
}
D3D9SW_INLINE int Bits(VI m) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(m));
}
D3D9SW_INLINE VF ClampDepth(VF z) {
    return ClampDepth8(z);
}
D3D9SW_INLINE VF DepthPasses(int func, VF z, VF old) {
    return Compare8(func, z, old);
}
// v where mask, else what p holds (16-bit values).
D3D9SW_INLINE void StoreWhere(int16_t* p, VI mask, int16_t v) {
    const __m128i m = _mm_packs_epi32(_mm256_castsi256_si128(mask), _mm256_extracti128_si256(mask, 1));
    __m128i* q = reinterpret_cast<__m128i*>(p);
    _mm_storeu_si128(q, _mm_blendv_epi8(_mm_loadu_si128(q), _mm_set1_epi16(v), m));
}
// v in each of a register's lanes (16-bit values).
D3D9SW_INLINE void StoreAll(int16_t* p, int16_t v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi16(v));
}
#else
constexpr int WIDTH = 4;
using VF = __m128;
using VI = __m128i;
using VM = VI;
using FM = VF;
D3D9SW_INLINE VF SetF(float v) {
    return _mm_set1_ps(v);
}
D3D9SW_INLINE VI SetI(int v) {
    return _mm_set1_epi32(v);
}
D3D9SW_INLINE VF RampF() {
    return _mm_set_ps(3, 2, 1, 0);
}
D3D9SW_INLINE VI RampI() {
    return _mm_set_epi32(3, 2, 1, 0);
}
D3D9SW_INLINE VI LaneBits() {
    return _mm_set_epi32(8, 4, 2, 1);
}
D3D9SW_INLINE VF Add(VF a, VF b) {
    return _mm_add_ps(a, b);
}
D3D9SW_INLINE VF Mul(VF a, VF b) {
    return _mm_mul_ps(a, b);
}
D3D9SW_INLINE VF Div(VF a, VF b) {
    return _mm_div_ps(a, b);
}
D3D9SW_INLINE VI And(VI a, VI b) {
    return _mm_and_si128(a, b);
}
D3D9SW_INLINE VI AndNot(VI a, VI b) { // ~a & b
    return _mm_andnot_si128(a, b);
}
D3D9SW_INLINE VI Or(VI a, VI b) {
    return _mm_or_si128(a, b);
}
D3D9SW_INLINE VI Greater(VI a, VI b) {
    return _mm_cmpgt_epi32(a, b);
}
D3D9SW_INLINE VI Equal(VI a, VI b) {
    return _mm_cmpeq_epi32(a, b);
}
D3D9SW_INLINE VI Mask(VF m) {
    return _mm_castps_si128(m);
}
D3D9SW_INLINE VF MaskF(VI m) {
    return _mm_castsi128_ps(m);
}
D3D9SW_INLINE VF AtLeast(VF a, VF b) {
    return _mm_cmpge_ps(a, b);
}
D3D9SW_INLINE VF Max(VF a, VF b) {
    return _mm_max_ps(a, b);
}
D3D9SW_INLINE VF Min(VF a, VF b) {
    return _mm_min_ps(a, b);
}
D3D9SW_INLINE VF Unordered(VF a, VF b) {
    return _mm_cmpunord_ps(a, b);
}
D3D9SW_INLINE VF AtMost(VF a, VF b) {
    return _mm_cmple_ps(a, b);
}
D3D9SW_INLINE VF Above(VF a, VF b) {
    return _mm_cmpgt_ps(a, b);
}
D3D9SW_INLINE VF AndF(VF a, VF b) {
    return _mm_and_ps(a, b);
}
D3D9SW_INLINE VF OrF(VF a, VF b) {
    return _mm_or_ps(a, b);
}
D3D9SW_INLINE VI ToInt(VF a) {
    return _mm_cvtps_epi32(a);
}
D3D9SW_INLINE VF Load(const float* p) {
    return _mm_loadu_ps(p);
}
D3D9SW_INLINE void Store(float* p, VF v) {
    _mm_storeu_ps(p, v);
}
D3D9SW_INLINE int Bits(VI m) {
    return _mm_movemask_ps(_mm_castsi128_ps(m));
}
D3D9SW_INLINE VF ClampDepth(VF z) {
    return ClampDepth4(z);
}
D3D9SW_INLINE VF DepthPasses(int func, VF z, VF old) {
    return Compare4(func, z, old);
}
D3D9SW_INLINE void StoreWhere(int16_t* p, VI mask, int16_t v) {
    const __m128i m = _mm_packs_epi32(mask, mask);
    __m128i* q = reinterpret_cast<__m128i*>(p);
    const __m128i old = _mm_loadl_epi64(q);
    _mm_storel_epi64(q, _mm_or_si128(_mm_and_si128(m, _mm_set1_epi16(v)), _mm_andnot_si128(m, old)));
}
D3D9SW_INLINE void StoreAll(int16_t* p, int16_t v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_set1_epi16(v));
}
#endif

#ifndef D3D9SW_AVX512
D3D9SW_INLINE VM AllLanes() {
    return SetI(-1);
}
D3D9SW_INLINE VM NoLanes() {
    return SetI(0);
}
D3D9SW_INLINE FM NoLanesF() {
    return SetF(0.0f);
}
D3D9SW_INLINE VM LanesOf(int bits) {
    return Equal(And(SetI(bits), LaneBits()), LaneBits());
}
#endif

// a where mask (whole lanes), else b.
D3D9SW_INLINE VF Select(VM mask, VF a, VF b) {
#ifdef D3D9SW_AVX512
    return _mm512_mask_blend_ps(mask, b, a);
#elif defined(D3D9SW_AVX2)
    return _mm256_blendv_ps(b, a, MaskF(mask));
#else
    return OrF(AndF(MaskF(mask), a), _mm_andnot_ps(MaskF(mask), b));
#endif
}

#ifndef D3D9SW_AVX512
// v in the lanes of mask; what p holds stays in the others.
D3D9SW_INLINE void StoreWhere(float* p, VM mask, VF v) {
    Store(p, Select(mask, v, Load(p)));
}
#endif
// The same where p holds old.
D3D9SW_INLINE void StoreOver(float* p, VM mask, VF v, VF old) {
#ifdef D3D9SW_AVX512
    (void)old;
    StoreWhere(p, mask, v);
#else
    Store(p, Select(mask, v, old));
#endif
}

// Whether each lane's alpha comes out 255 as the pipeline converts it: rounded to nearest (254.5
// goes to 254), an invalid or out-of-range value to the most negative integer, hence 0.
D3D9SW_INLINE VM Converts255(VF a) {
    return Greater(ToInt(a), SetI(254));
}

// The same for a / q as the pipeline takes it, a * (1 / q) rounded twice, in the lanes of `lanes`.
// The quotient is decided without dividing where it is clearly above 254.5 (and far below 2^31)
// or clearly below: with q a positive normal number, two roundings move it by less than 2^-22
// of itself.
D3D9SW_INLINE VM OpaqueOver(VF a, VF q, VM lanes) {
    const FM normal = Above(q, SetF(0x1p-100f));
    const FM above = AndF(AtLeast(a, Mul(q, SetF(254.6f))), AtMost(a, Mul(q, SetF(0x1p30f))));
    const FM below = AtMost(a, Mul(q, SetF(254.4f)));
    const VM sure = Mask(AndF(normal, above));
    const VM decided = Mask(AndF(normal, OrF(above, below)));
    if (Bits(AndNot(decided, lanes)) == 0) return sure;
    return Converts255(Mul(a, Div(SetF(1.0f), q)));
}

// Simple: the record is opaque throughout, tested less-or-equal and has no alpha test (the
// terrain, most models, the sky's first layer): the walk is built for it with those and whether it
// writes depth (ZWrite) known.
// Returns whether the depth test's outcome was left unknown at some pixel the record reaches in
// the depth surface (one left as it stands when the record came).
// AllInside: every span lies inside the depth surface (the tile does, as far as it lies in the
// target), so no span is asked where the surface ends.
template <bool Simple, bool ZWrite = false, bool AllInside = false>
inline bool WalkSpansOf(const VisibilityWalk& record, const uint32_t* spans, int count) {
    // A copy of its own: the depth written through the arrays cannot change it, so the compiler
    // keeps its values in registers from span to span.
    const VisibilityWalk w = record;
    const bool zTest = Simple || w.zTest, zWrite = Simple ? ZWrite : w.zWrite,
               alphaTest = !Simple && w.alphaTest;
    const int zFunc = Simple ? int(D3DCMP_LESSEQUAL) : w.zFunc;
    const VisibilityWalk::Alpha alpha = Simple ? VisibilityWalk::OPAQUE : w.alpha;
    const Cover recordCover = Simple ? COVER_ALWAYS : w.cover;
    const VF zdx = SetF(w.zdx), qdx = SetF(w.qdx), adx = SetF(w.adx), step = SetF(float(WIDTH));
    const VI lanes = RampI();
    const VM all = AllLanes();
    const VM opaqueAlways = alpha == VisibilityWalk::OPAQUE ? all : NoLanes();
    uint64_t unknown = 0;
    for (int sp = 0; sp < count; sp++) {
        const int row = int(spans[sp] >> 16), c0 = int(spans[sp] >> 8 & 0xFF), n = int(spans[sp] & 0xFF) - c0;
        const int depthN = AllInside           ? n
                           : row < w.depthRows ? std::max(std::min(n, w.depthColumns - c0), 0)
                                               : 0;
        // The row's values as the spans evaluate them; fx steps by whole pixels from the span's
        // first (exact: a triangle's reference is a pixel corner, and a line's spans are one pixel
        // long).
        const float fy = float(w.ty0 + row) - w.refy;
        const VF rowZ = SetF(w.z0 + w.zdy * fy), rowQ = SetF(w.q0 + w.qdy * fy),
                 rowA = SetF(w.a0 + w.ady * fy);
        VF fx = Add(SetF(float(w.tx0 + c0) - w.refx), RampF());
        float* z = w.z + row * kTileSize + c0;
        float* before = w.before + row * kTileSize + c0;
        int16_t* last = w.lastOf + row * kTileSize + c0;
        const uint64_t frozen = w.frozen[row] >> c0;
        if (frozen && depthN > 0)
            unknown |= frozen & (depthN == 64 ? ~uint64_t(0) : (uint64_t(1) << depthN) - 1);
        uint64_t freeze = 0, idle = 0;
        bool covered = false;
        // Spans wholly inside the depth surface (nearly all) are walked with that known.
        auto groups = [&](auto inside) __attribute__((always_inline)) {
            constexpr bool Inside = decltype(inside)::value;
            for (int k = 0; k < n; k += WIDTH, fx = Add(fx, step)) {
                VM pass = Greater(SetI(n - k), lanes);
                if (frozen) pass = AndNot(LanesOf(int(frozen >> k) & ((1 << WIDTH) - 1)), pass);
                const VM depth = Inside ? all : Greater(SetI(depthN - k), lanes);
                const VF zold = Load(z + k);
                const VF zc = ClampDepth(Add(rowZ, Mul(zdx, fx)));
                // Lanes outside the depth surface pass; those that fail do nothing at all.
                if (zTest) {
                    const VM known = pass;
                    const VM passes = Mask(DepthPasses(zFunc, zc, zold));
                    pass = And(pass, Inside ? passes : Or(AndNot(depth, all), passes));
                    idle |= uint64_t(Bits(AndNot(pass, known))) << k;
                }
                const int passBits = Bits(pass);
                if (!passBits) continue;
                // A whole register covered and inside the depth surface (the most of an opaque
                // record's) is stored without blending in what it leaves.
                if (Simple && Inside && passBits == (1 << WIDTH) - 1) {
                    StoreAll(last + k, w.last);
                    Store(before + k, zold);
                    covered = true;
                    if (zWrite) Store(z + k, zc);
                    continue;
                }
                VM opaque = opaqueAlways;
                if (alpha == VisibilityWalk::PER_PIXEL) {
                    const VF a = Add(rowA, Mul(adx, fx));
                    opaque = w.persp ? OpaqueOver(a, Add(rowQ, Mul(qdx, fx)), pass) : Converts255(a);
                }
                if (alphaTest) {
                    // Whether a translucent fragment writes depth turns on its texels: the pixel is left
                    // as it stands from here on.
                    if (zWrite)
                        freeze |= uint64_t(Bits(AndNot(opaque, Inside ? pass : And(pass, depth)))) << k;
                    // Opaque fragments the test turns away do nothing either.
                    if (!w.alphaTestPassesOpaque) idle |= uint64_t(Bits(And(pass, opaque))) << k;
                    pass = w.alphaTestPassesOpaque ? And(pass, opaque) : NoLanes();
                }
                const VM cover = recordCover == COVER_ALWAYS      ? pass
                                 : recordCover == COVER_IF_OPAQUE ? And(pass, opaque)
                                                                  : NoLanes();
                if (Bits(cover)) {
                    StoreWhere(last + k, cover, w.last);
                    StoreWhere(before + k, Inside ? cover : And(cover, depth), zold);
                    covered = true;
                }
                if (zWrite) StoreOver(z + k, Inside ? pass : And(pass, depth), zc, zold);
            }
        };
        if (AllInside || depthN == n)
            groups(std::true_type{});
        else
            groups(std::false_type{});
        w.frozen[row] |= freeze << c0;
        w.idle[sp] = idle;
        if (covered) w.rowLast[row] = w.last;
    }
    return zTest && unknown != 0;
}

// Whether every depth in rows [row0, row1), columns [c0, c1) of the pass's depth (kTileSize a
// row) lies below `nearest`. Reads whole registers from c0 on, so it may look at pixels past c1
// (of the row, or of the next one, or of the padding after the last): a larger set only makes
// the answer "no" more often. A NaN depth is passed over (the register read is the first operand
// of the maximum, which then keeps the second): every depth test against it fails anyway.
inline bool AllBelow(const float* z, int row0, int row1, int c0, int c1, float nearest) {
    const VF bound = SetF(nearest);
    VF farthest = SetF(-1.0f);
    for (int row = row0; row < row1; row++) {
        const float* zr = z + row * kTileSize + c0;
        for (int k = 0; k < c1 - c0; k += WIDTH)
            farthest = Max(Load(zr + k), farthest);
        // Most records that are not hidden show it in their first rows.
        if (Bits(Mask(AtLeast(farthest, bound)))) return false;
    }
    return true;
}

// The nearest depth in rows [0, rows), columns [0, columns) of the pass's depth; NaN if any is
// NaN.
inline float Nearest(const float* z, int rows, int columns) {
    const VI lanes = RampI();
    VF nearest = SetF(__builtin_huge_valf());
    FM unordered = NoLanesF();
    for (int row = 0; row < rows; row++) {
        const float* zr = z + row * kTileSize;
        for (int k = 0; k < columns; k += WIDTH) {
            const VF zk =
                Select(Greater(SetI(columns - k), lanes), Load(zr + k), SetF(__builtin_huge_valf()));
            nearest = Min(nearest, zk);
            unordered = OrF(unordered, Unordered(zk, zk));
        }
    }
    if (Bits(Mask(unordered))) return __builtin_nanf("");
    alignas(64) float f[WIDTH];
    Store(f, nearest);
    return *std::min_element(f, f + WIDTH);
}

inline bool WalkSpans(const VisibilityWalk& w, const uint32_t* spans, int count) {
    if (w.zTest && w.zFunc == D3DCMP_LESSEQUAL && !w.alphaTest && w.alpha == VisibilityWalk::OPAQUE &&
        w.cover != COVER_NEVER)
        return w.allInside ? (w.zWrite ? WalkSpansOf<true, true, true>(w, spans, count)
                                       : WalkSpansOf<true, false, true>(w, spans, count))
                           : (w.zWrite ? WalkSpansOf<true, true>(w, spans, count)
                                       : WalkSpansOf<true, false>(w, spans, count));
    return WalkSpansOf<false>(w, spans, count);
}

} // namespace walk
} // namespace D3D9SW_ISA
} // namespace d3d9sw
