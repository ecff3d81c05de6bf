// Tile raster: coverage of triangles and lines inside one tile, and the pixel pipeline
// (stages, specular, alpha test, depth, blend, write mask).
#include "texture_sampling.h"

#include <algorithm>
#include <cstring>

namespace d3d9sw {
namespace {

// Depth (float) and alpha (int) comparisons of D3DCMPFUNC.
template <class T>
inline bool Compare(int func, T a, T b) {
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

struct Inputs {
    __m128i diffuse, specular, tex, current, tfactor;
};

inline __m128i Arg(DWORD sel, const Inputs& in) {
    __m128i v;
    switch (sel & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = in.diffuse;
        break;
    case D3DTA_CURRENT:
        v = in.current;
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
    default:
        v = in.current;
        break;
    }
    if (sel & D3DTA_COMPLEMENT) v = Inv(v);
    if (sel & D3DTA_ALPHAREPLICATE) v = BroadcastAlpha(v);
    return v;
}

inline __m128i Op(int op, __m128i a, __m128i b) {
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a;
    case D3DTOP_SELECTARG2:
        return b;
    case D3DTOP_MODULATE2X:
        return _mm_min_epi16(_mm_slli_epi16(Mul(a, b), 1), _mm_set1_epi16(255));
    case D3DTOP_MODULATE4X:
        return _mm_min_epi16(_mm_slli_epi16(Mul(a, b), 2), _mm_set1_epi16(255));
    case D3DTOP_ADD:
        return _mm_min_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(255));
    case D3DTOP_ADDSIGNED:
        return Clamp255(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(128)));
    case D3DTOP_ADDSIGNED2X:
        return Clamp255(_mm_slli_epi16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(128)), 1));
    case D3DTOP_SUBTRACT:
        return _mm_subs_epu16(a, b);
    default:
        return Mul(a, b); // MODULATE
    }
}

inline __m128i BlendFactor(int f, __m128i src, __m128i dst) {
    switch (f) {
    case D3DBLEND_ZERO:
        return _mm_setzero_si128();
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
        return _mm_set1_epi16(255); // ONE
    }
}

// The general pipeline: every state read per pixel. Depth says whether this span lies inside the
// depth surface.
template <bool Persp>
void SpanGenericRow(const PixelState& ps, const Planes& pl, const Target& t, int y, int x0, int x1,
                    bool depth) {
    const float fx = float(x0) - pl.refx, fy = float(y) - pl.refy;
    float q = pl.q0 + pl.qdx * fx + pl.qdy * fy;
    float z = pl.z0 + pl.zdx * fx + pl.zdy * fy;
    const int nvec = pl.nvec;
    __m128 vv[kMaxVec], dv[kMaxVec];
    for (int i = 0; i < nvec; i++) {
        vv[i] = _mm_add_ps(pl.v[i][0], _mm_add_ps(_mm_mul_ps(pl.v[i][1], _mm_set1_ps(fx)),
                                                  _mm_mul_ps(pl.v[i][2], _mm_set1_ps(fy))));
        dv[i] = pl.v[i][1];
    }
    uint32_t* cp = t.color + size_t(y) * t.pitch + x0;
    float* zp = depth ? t.depth + size_t(y) * t.dpitch + x0 : nullptr;
    const bool zTest = depth && ps.zTest, zWrite = depth && ps.zWrite;
    Inputs in;
    in.tex = _mm_set1_epi16(255);
    in.tfactor = Unpack(ps.tfactor);
    in.specular = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi16(255);
    const __m128i rgbMask = _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1);

    for (int x = x0; x < x1; x++, cp++, q += pl.qdx, z += pl.zdx) {
        float zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
        bool zpass = !zTest || Compare(ps.zFunc, zc, zp[x - x0]);
        if (!zpass && !ps.alphaTest) goto next;
        {
            float w = Persp ? 1.0f / q : 1.0f;
            __m128 wv = _mm_set1_ps(w);
            in.diffuse = FromFloat(Persp ? _mm_mul_ps(vv[0], wv) : vv[0]);
            if (ps.specular) in.specular = FromFloat(Persp ? _mm_mul_ps(vv[1], wv) : vv[1]);
            in.current = in.diffuse;
            for (int s = 0; s < ps.stageCount; s++) {
                const StageCfg& sc = ps.stage[s];
                if (sc.usesTexture) {
                    if (sc.tex && sc.coordSet != 0xFF) {
                        __m128 tc = vv[2 + (sc.coordSet >> 1)];
                        if (Persp) tc = _mm_mul_ps(tc, wv);
                        alignas(16) float f[4];
                        _mm_store_ps(f, tc);
                        const float* uvp = f + (sc.coordSet & 1) * 2;
                        const TexLevel& L = sc.tex->levels[pl.level[s]];
                        in.tex =
                            Sample(L, uvp[0], uvp[1], pl.filter[s] == D3DTEXF_LINEAR, sc.addrU, sc.addrV);
                    } else if (sc.tex) {
                        in.tex = Unpack(sc.tex->levels[pl.level[s]].px[0]);
                    } else {
                        in.tex = white;
                    }
                }
                __m128i c = Op(sc.colorOp, Arg(sc.colorArg1, in), Arg(sc.colorArg2, in));
                __m128i a = sc.alphaOp == D3DTOP_DISABLE
                                ? in.current
                                : Op(sc.alphaOp, Arg(sc.alphaArg1, in), Arg(sc.alphaArg2, in));
                in.current = MergeAlpha(c, a);
            }
            __m128i src = in.current;
            if (ps.shade.fn) src = Unpack(ps.shade.fn(Pack(src), ps.shade.params));
            if (ps.specular)
                src = _mm_min_epi16(_mm_add_epi16(src, _mm_and_si128(in.specular, rgbMask)), white);
            if (ps.alphaTest && !Compare<int>(ps.alphaFunc, _mm_extract_epi16(src, 3), ps.alphaRef)) goto next;
            if (!zpass) goto next;
            if (zWrite) zp[x - x0] = zc;
            uint32_t old = *cp;
            uint32_t out;
            if (ps.blend) {
                __m128i dst = Unpack(old);
                __m128i r = _mm_add_epi16(Mul(src, BlendFactor(ps.srcBlend, src, dst)),
                                          Mul(dst, BlendFactor(ps.dstBlend, src, dst)));
                out = Pack(_mm_min_epi16(r, white));
            } else {
                out = Pack(src);
            }
            out |= ps.alphaOr;
            *cp = (out & ps.writeMask) | (old & ~ps.writeMask);
        }
    next:
        for (int i = 0; i < nvec; i++)
            vv[i] = _mm_add_ps(vv[i], dv[i]);
    }
}

template <bool Persp>
void SpanGeneric(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                 bool depth) {
    for (int i = 0; i < count; i++)
        SpanGenericRow<Persp>(ps, pl, t, spans[i].y, spans[i].x0, spans[i].x1, depth);
}

// Floor of four floats (in range) to ints.
inline __m128i FloorVec(__m128 f) {
    __m128i t = _mm_cvttps_epi32(f);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(t))));
}

// The common draws: up to two stages that each modulate their texture with the colour so far
// (colour and alpha), blending off or SRCALPHA/INVSRCALPHA; Shade: an effect pass's function
// after the stages. Same arithmetic as SpanGeneric.
template <bool Persp, int NS, bool BlendSA, bool Shade = false>
void SpanFast(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
              bool depth) {
    // Local copies: the colour writes below could alias the state as far as the compiler knows.
    TexLevel L[2] = {};
    bool linear[2] = {false, false};
    int addrU[2] = {0, 0}, addrV[2] = {0, 0};
    alignas(16) float scale[4] = {0, 0, 0, 0};
    bool quads = true; // four pixels at a time: bilinear, quad-addressable stages, no alpha test
    const plat::D3D9Shade shade = ps.shade;
    // Two unpacked pixels through the shade.
    auto shadeTwo = [&shade](__m128i v) __attribute__((always_inline)) {
        __m128i packed = _mm_packus_epi16(v, v);
        uint32_t a = shade.fn(uint32_t(_mm_cvtsi128_si32(packed)), shade.params);
        uint32_t b = shade.fn(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4))), shade.params);
        return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(b), int(a)), _mm_setzero_si128());
    };
    for (int s = 0; s < NS; s++) {
        L[s] = ps.stage[s].tex->levels[pl.level[s]];
        linear[s] = pl.filter[s] == D3DTEXF_LINEAR;
        addrU[s] = ps.stage[s].addrU;
        addrV[s] = ps.stage[s].addrV;
        scale[2 * s] = float(L[s].w * 256);
        scale[2 * s + 1] = float(L[s].h * 256);
        quads = quads && linear[s] && QuadAddressable(L[s], addrU[s], addrV[s]);
    }
    const __m128 scalev = _mm_load_ps(scale);
    const __m128 half = _mm_set1_ps(128.0f);
    const bool zTest = depth && ps.zTest, zWrite = depth && ps.zWrite;
    const bool alphaTest = ps.alphaTest;
    quads = quads && !alphaTest;
    const int zFunc = ps.zFunc, alphaFunc = ps.alphaFunc, alphaRef = ps.alphaRef;
    const uint32_t writeMask = ps.writeMask, alphaOr = ps.alphaOr;
    const __m128i white = _mm_set1_epi16(255);
    const float qdx = pl.qdx, zdx = pl.zdx;
    const __m128 dcol = pl.v[0][1];
    const __m128 dtc = NS > 0 ? pl.v[2][1] : _mm_setzero_ps();
    // Sprites and most 2D quads have one colour along a row: convert it once per row.
    const bool flat = !Persp && _mm_movemask_ps(_mm_cmpneq_ps(dcol, _mm_setzero_ps())) == 0;
    const bool lessEqual = zFunc == D3DCMP_LESSEQUAL;
    float q, z;
    __m128 col, tc = _mm_setzero_ps();
    __m128i flatColor;
    uint32_t* cp;
    float* zp;

    // Interpolation, depth test and texture positions of one pixel; steps to the next.
    struct Front {
        bool zpass;
        float zc;
        __m128i color;
        alignas(16) int si[4];
        alignas(16) float uv[4];
    };
    auto front = [&](int i, Front& f) __attribute__((always_inline)) {
        f.zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
        f.zpass = !zTest || (lessEqual ? f.zc <= zp[i] : Compare(zFunc, f.zc, zp[i]));
        if (f.zpass || alphaTest) {
            __m128 wv = _mm_set1_ps(Persp ? 1.0f / q : 1.0f);
            f.color = flat ? flatColor : FromFloat(Persp ? _mm_mul_ps(col, wv) : col);
            if (NS > 0) {
                __m128 tcw = Persp ? _mm_mul_ps(tc, wv) : tc;
                _mm_store_si128(reinterpret_cast<__m128i*>(f.si),
                                FloorVec(_mm_sub_ps(_mm_mul_ps(tcw, scalev), half)));
                if (!linear[0] || (NS > 1 && !linear[1])) _mm_store_ps(f.uv, tcw);
            }
        } else {
            // Hidden: still a defined input for the four-pixel path, whose result is dropped.
            f.color = _mm_setzero_si128();
            _mm_store_si128(reinterpret_cast<__m128i*>(f.si), _mm_setzero_si128());
        }
        q += qdx;
        z += zdx;
        col = _mm_add_ps(col, dcol);
        tc = _mm_add_ps(tc, dtc);
    };
    auto blendOut = [&](__m128i src, __m128i dst) __attribute__((always_inline)) {
        if (!BlendSA) return src;
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_min_epi16(_mm_add_epi16(Mul(src, a), Mul(dst, Inv(a))), white);
    };

    for (int sp = 0; sp < count; sp++) {
        const int y = spans[sp].y, x0 = spans[sp].x0, x1 = spans[sp].x1;
        const float fx = float(x0) - pl.refx, fy = float(y) - pl.refy;
        q = pl.q0 + pl.qdx * fx + pl.qdy * fy;
        z = pl.z0 + pl.zdx * fx + pl.zdy * fy;
        const __m128 fxv = _mm_set1_ps(fx), fyv = _mm_set1_ps(fy);
        col = _mm_add_ps(pl.v[0][0], _mm_add_ps(_mm_mul_ps(pl.v[0][1], fxv), _mm_mul_ps(pl.v[0][2], fyv)));
        if (NS > 0)
            tc = _mm_add_ps(pl.v[2][0], _mm_add_ps(_mm_mul_ps(pl.v[2][1], fxv), _mm_mul_ps(pl.v[2][2], fyv)));
        flatColor = FromFloat(col);
        cp = t.color + size_t(y) * t.pitch + x0;
        zp = depth ? t.depth + size_t(y) * t.dpitch + x0 : nullptr;
        const int n = x1 - x0;
        int i = 0;
        if (quads) {
            const __m128i orv = _mm_set1_epi32(int(alphaOr)), wmv = _mm_set1_epi32(int(writeMask));
            const __m128i zero = _mm_setzero_si128();
            for (; i + 4 <= n; i += 4) {
                Front f[4];
                for (int k = 0; k < 4; k++)
                    front(i + k, f[k]);
                if (!(f[0].zpass | f[1].zpass | f[2].zpass | f[3].zpass)) continue;
                __m128i lo = _mm_unpacklo_epi64(f[0].color, f[1].color);
                __m128i hi = _mm_unpacklo_epi64(f[2].color, f[3].color);
                if (NS > 0) {
                    __m128 r0 = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(f[0].si)));
                    __m128 r1 = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(f[1].si)));
                    __m128 r2 = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(f[2].si)));
                    __m128 r3 = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(f[3].si)));
                    _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // r0 = u of stage 0 for the four pixels, r1 = v, ...
                    __m128i lane[4] = {_mm_castps_si128(r0), _mm_castps_si128(r1), _mm_castps_si128(r2),
                                       _mm_castps_si128(r3)};
                    for (int s = 0; s < NS; s++) {
                        __m128i tlo, thi;
                        SampleLinearQuad(L[s], lane[2 * s], lane[2 * s + 1], addrU[s], addrV[s], tlo, thi);
                        lo = Mul(tlo, lo);
                        hi = Mul(thi, hi);
                    }
                }
                if (Shade) {
                    lo = shadeTwo(lo);
                    hi = shadeTwo(hi);
                }
                __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp + i));
                lo = blendOut(lo, _mm_unpacklo_epi8(old, zero));
                hi = blendOut(hi, _mm_unpackhi_epi8(old, zero));
                __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), orv);
                out = _mm_or_si128(_mm_and_si128(out, wmv), _mm_andnot_si128(wmv, old));
                __m128i keep =
                    _mm_set_epi32(-int(f[3].zpass), -int(f[2].zpass), -int(f[1].zpass), -int(f[0].zpass));
                out = _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, old));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cp + i), out);
                if (zWrite)
                    for (int k = 0; k < 4; k++)
                        if (f[k].zpass) zp[i + k] = f[k].zc;
            }
        }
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
            if (Shade) src = Unpack(shade.fn(Pack(src), shade.params));
            if (alphaTest && !Compare<int>(alphaFunc, _mm_extract_epi16(src, 3), alphaRef)) continue;
            if (!f.zpass) continue;
            if (zWrite) zp[i] = f.zc;
            uint32_t old = cp[i];
            uint32_t out = Pack(blendOut(src, Unpack(old))) | alphaOr;
            cp[i] = (out & writeMask) | (old & ~writeMask);
        }
    }
}

// Floor and ceiling of n / d for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
inline int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

// Spans of one record in one tile, split where the depth surface ends (it may be smaller than
// the target); each list goes to the span routine in one call.
class SpanBatch {
  public:
    SpanBatch(const PixelState& ps, const Planes& pl, const Target& t) : ps_(ps), pl_(pl), t_(t) {}
    ~SpanBatch() { Flush(); }
    void Add(int y, int x0, int x1) {
        if (t_.depth && y < t_.dh) {
            int split = std::min(x1, t_.dw);
            if (x0 < split) Push(depth_, nd_, y, x0, split, true);
            if (split > x0) x0 = split;
        }
        if (x0 < x1) Push(plain_, np_, y, x0, x1, false);
    }
    void Flush() {
        SpanFn fn = ps_.span[pl_.persp];
        if (nd_) fn(ps_, pl_, t_, depth_, nd_, true);
        if (np_) fn(ps_, pl_, t_, plain_, np_, false);
        nd_ = np_ = 0;
    }

  private:
    void Push(Span* list, int& n, int y, int x0, int x1, bool depth) {
        if (n == kTileSize) {
            SpanFn fn = ps_.span[pl_.persp];
            fn(ps_, pl_, t_, list, n, depth);
            n = 0;
        }
        list[n++] = Span{y, x0, x1};
    }
    const PixelState& ps_;
    const Planes& pl_;
    const Target& t_;
    Span depth_[kTileSize], plain_[kTileSize];
    int nd_ = 0, np_ = 0;
};

// Per edge, the covered x range of each row is a bound that moves by a constant rational step from
// row to row; it is tracked as quotient and remainder, so only the first row divides.
struct EdgeWalk {
    int kind;       // 1: lower bound, -1: upper bound, 0: all or nothing
    int64_t bound;  // lo = ceil(m / s) or hi = floor(n / t)
    int64_t rem;    // remainder in [0, s) or [0, t)
    int64_t div;    // s or t (> 0)
    int64_t dq, dr; // step of quotient and remainder per row
    int64_t n, dn;  // kind 0: the edge value and its step
};

inline void WalkStart(EdgeWalk& w, int64_t a, int64_t b, int64_t c, int y) {
    constexpr int64_t one = int64_t(1) << kSubBits;
    int64_t s = a * one, n = b * (int64_t(y) * one) + c, dn = b * one;
    if (s > 0) {
        // x >= ceil(m / s) with m = -n; m = bound * s - rem.
        w.kind = 1;
        w.div = s;
        w.bound = CeilDiv(-n, s);
        w.rem = w.bound * s + n;
        w.dq = FloorDiv(-dn, s);
        w.dr = -dn - w.dq * s;
    } else if (s < 0) {
        // x <= floor(n / t); n = bound * t + rem.
        w.kind = -1;
        w.div = -s;
        w.bound = FloorDiv(n, w.div);
        w.rem = n - w.bound * w.div;
        w.dq = FloorDiv(dn, w.div);
        w.dr = dn - w.dq * w.div;
    } else {
        w.kind = 0;
        w.n = n;
        w.dn = dn;
    }
}

inline void WalkStep(EdgeWalk& w) {
    if (w.kind == 1) {
        w.bound += w.dq;
        w.rem -= w.dr;
        if (w.rem < 0) {
            w.rem += w.div;
            w.bound++;
        }
    } else if (w.kind == -1) {
        w.bound += w.dq;
        w.rem += w.dr;
        if (w.rem >= w.div) {
            w.rem -= w.div;
            w.bound++;
        }
    } else {
        w.n += w.dn;
    }
}

void RasterTri(const PixelState& ps, const TriRec& r, const Target& t, int x0, int y0, int x1, int y1) {
    EdgeWalk w[3];
    for (int e = 0; e < 3; e++)
        WalkStart(w[e], r.a[e], r.b[e], r.c[e], y0);
    SpanBatch batch(ps, r.pl, t);
    for (int y = y0; y < y1; y++) {
        int64_t lo = x0, hi = int64_t(x1) - 1;
        for (int e = 0; e < 3; e++) {
            if (w[e].kind == 1)
                lo = std::max(lo, w[e].bound);
            else if (w[e].kind == -1)
                hi = std::min(hi, w[e].bound);
            else if (w[e].n < 0)
                hi = lo - 1;
            WalkStep(w[e]);
        }
        if (lo <= hi) batch.Add(y, int(lo), int(hi) + 1);
    }
}

void RasterLine(const PixelState& ps, const LineRec& r, const Target& t, int x0, int y0, int x1, int y1) {
    int mlo = r.xMajor ? x0 : y0, mhi = r.xMajor ? x1 : y1;
    int m0 = std::max(r.m0, mlo), m1 = std::min(r.m1, mhi);
    float major0 = r.xMajor ? r.x0 : r.y0, minor0 = r.xMajor ? r.y0 : r.x0;
    float dmaj = r.xMajor ? r.x1 - r.x0 : r.y1 - r.y0, dmin = r.xMajor ? r.y1 - r.y0 : r.x1 - r.x0;
    float slope = dmin / dmaj;
    SpanBatch batch(ps, r.pl, t);
    for (int m = m0; m < m1; m++) {
        int n = FloorToInt(minor0 + (float(m) - major0) * slope + 0.5f);
        int px = r.xMajor ? m : n, py = r.xMajor ? n : m;
        if (px < x0 || px >= x1 || py < y0 || py >= y1) continue;
        batch.Add(py, px, px + 1);
    }
}

void RunClear(const ClearRec& r, const Target& t, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++) {
        if (r.flags & D3DCLEAR_TARGET) std::fill_n(t.color + size_t(y) * t.pitch + x0, x1 - x0, r.color);
        if ((r.flags & D3DCLEAR_ZBUFFER) && t.depth && y < t.dh) {
            int e = std::min(x1, t.dw);
            if (x0 < e) std::fill_n(t.depth + size_t(y) * t.dpitch + x0, e - x0, r.z);
        }
    }
}

} // namespace

void RasterTile(const Target& t, const PixelState* states, const uint8_t* arena, const uint32_t* recs,
                int count, int tx, int ty) {
    const int tx0 = tx << kTileShift, ty0 = ty << kTileShift;
    const int tx1 = std::min(tx0 + kTileSize, t.w), ty1 = std::min(ty0 + kTileSize, t.h);
    for (int i = 0; i < count; i++) {
        const RecHead& h = *reinterpret_cast<const RecHead*>(arena + recs[i]);
        int x0 = std::max(h.bx0, tx0), y0 = std::max(h.by0, ty0);
        int x1 = std::min(h.bx1, tx1), y1 = std::min(h.by1, ty1);
        if (x0 >= x1 || y0 >= y1) continue;
        switch (h.kind) {
        case kRecTri:
            RasterTri(states[h.state], reinterpret_cast<const TriRec&>(h), t, x0, y0, x1, y1);
            break;
        case kRecLine:
            RasterLine(states[h.state], reinterpret_cast<const LineRec&>(h), t, x0, y0, x1, y1);
            break;
        case kRecClear:
            RunClear(reinterpret_cast<const ClearRec&>(h), t, x0, y0, x1, y1);
            break;
        }
    }
}

namespace {

// Whether stage s modulates its own texture (coordinate set s) with the colour so far.
bool IsModulateStage(const StageCfg& sc, int s) {
    auto pair = [s](uint8_t a, uint8_t b) {
        auto prev = [s](uint8_t x) { return x == D3DTA_CURRENT || (s == 0 && x == D3DTA_DIFFUSE); };
        return (a == D3DTA_TEXTURE && prev(b)) || (b == D3DTA_TEXTURE && prev(a));
    };
    return sc.tex && sc.coordSet == s && sc.colorOp == D3DTOP_MODULATE && sc.alphaOp == D3DTOP_MODULATE &&
           pair(sc.colorArg1, sc.colorArg2) && pair(sc.alphaArg1, sc.alphaArg2);
}

template <int NS, bool BlendSA> void SetFast(PixelState& ps) {
    ps.span[0] = &SpanFast<false, NS, BlendSA>;
    ps.span[1] = &SpanFast<true, NS, BlendSA>;
}

} // namespace

static void ChooseFixedSpans(PixelState& ps) {
    ps.span[0] = &SpanGeneric<false>;
    ps.span[1] = &SpanGeneric<true>;
    if (ps.specular || ps.stageCount > 2) return;
    for (int s = 0; s < ps.stageCount; s++)
        if (!IsModulateStage(ps.stage[s], s)) return;
    bool sa = ps.blend && ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_INVSRCALPHA;
    if (ps.blend && !sa) return;
    switch (ps.stageCount * 2 + sa) {
    case 0:
        SetFast<0, false>(ps);
        break;
    case 1:
        SetFast<0, true>(ps);
        break;
    case 2:
        SetFast<1, false>(ps);
        break;
    case 3:
        SetFast<1, true>(ps);
        break;
    case 4:
        SetFast<2, false>(ps);
        break;
    case 5:
        SetFast<2, true>(ps);
        break;
    }
}

// Under an effect pass the one-texture fast spans shade as well; other draws take the general
// pipeline, which shades every pixel.
void ChooseSpans(PixelState& ps) {
    ChooseFixedSpans(ps);
    if (!ps.shade.fn) return;
    if (ps.span[0] == &SpanFast<false, 1, false>) {
        ps.span[0] = &SpanFast<false, 1, false, true>;
        ps.span[1] = &SpanFast<true, 1, false, true>;
    } else if (ps.span[0] == &SpanFast<false, 1, true>) {
        ps.span[0] = &SpanFast<false, 1, true, true>;
        ps.span[1] = &SpanFast<true, 1, true, true>;
    } else {
        ps.span[0] = &SpanGeneric<false>;
        ps.span[1] = &SpanGeneric<true>;
    }
}

} // namespace d3d9sw
