// Tile raster: coverage of triangles and lines inside one tile, and the pixel pipeline
// (stages, specular, alpha test, depth, blend, write mask).
#include "span_fast.h"
#include "span_stats.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace d3d9sw {
namespace avx2 {
SpanFn FastSpan(int stages, bool blendSA, bool persp); // span_fast_avx2.cpp
SpanFn ShadedFastSpan(bool blendSA, bool persp);
SpanFn ComposedSpan(int stages, int blend, bool specular, bool shade, bool persp);
} // namespace avx2

namespace {

// Whether the processor runs AVX2 and the debugging switches (plat::D3D9SetAvx2, the
// environment variable GAME_RASTER_AVX2=0) allow it.
std::atomic<bool> g_avx2Allowed{true};
// plat::D3D9SetFastSpans: false draws everything through the general pipeline (the reference of
// the identity tests).
std::atomic<bool> g_fastSpans{true};
bool UseAvx2() {
    static const bool has = [] {
        const char* env = std::getenv("GAME_RASTER_AVX2");
        return __builtin_cpu_supports("avx2") && !(env && std::strcmp(env, "0") == 0);
    }();
    return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

// The general pipeline: every state read per pixel. Depth says whether this span lies inside the
// depth surface.
template <bool Persp>
void SpanGenericRow(const PixelState& ps, const Planes& pl, const Target& t, int y, int x0, int x1,
                    bool depth) {
    // Every path evaluates an attribute at a pixel as (base + d/dy * fy) + d/dx * fx, never by
    // stepping: the specialised spans, which take four or eight pixels at once, then give the same
    // bits as this one.
    const float fy = float(y) - pl.refy;
    const float rowQ = pl.q0 + pl.qdy * fy, rowZ = pl.z0 + pl.zdy * fy;
    const int nvec = pl.nvec;
    __m128 row[kMaxVec], vv[kMaxVec];
    for (int i = 0; i < nvec; i++)
        row[i] = _mm_add_ps(pl.v[i][0], _mm_mul_ps(pl.v[i][2], _mm_set1_ps(fy)));
    uint32_t* cp = t.color + size_t(y) * t.pitch + x0;
    float* zp = depth ? t.depth + size_t(y) * t.dpitch + x0 : nullptr;
    const bool zTest = depth && ps.zTest, zWrite = depth && ps.zWrite;
    StageInputs in;
    in.tex = _mm_set1_epi16(255);
    in.tfactor = Unpack(ps.tfactor);
    in.specular = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi16(255);
    const __m128i rgbMask = _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1);

    for (int x = x0; x < x1; x++, cp++) {
        const float fx = float(x) - pl.refx;
        const float z = rowZ + pl.zdx * fx;
        float zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
        bool zpass = !zTest || Compare(ps.zFunc, zc, zp[x - x0]);
        if (!zpass && !ps.alphaTest) continue;
        {
            for (int i = 0; i < nvec; i++)
                vv[i] = _mm_add_ps(row[i], _mm_mul_ps(pl.v[i][1], _mm_set1_ps(fx)));
            float w = Persp ? 1.0f / (rowQ + pl.qdx * fx) : 1.0f;
            __m128 wv = _mm_set1_ps(w);
            in.diffuse = FromFloat(Persp ? _mm_mul_ps(vv[0], wv) : vv[0]);
            if (ps.specular) in.specular = FromFloat(Persp ? _mm_mul_ps(vv[nvec - 1], wv) : vv[nvec - 1]);
            in.current = in.diffuse;
            for (int s = 0; s < ps.stageCount; s++) {
                const StageCfg& sc = ps.stage[s];
                if (sc.usesTexture) {
                    if (sc.tex && sc.coordSet != 0xFF) {
                        __m128 tc = vv[kVecTex + (sc.coordSet >> 1)];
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
                __m128i c = Op(sc.colorOp, StageArg(sc.colorArg1, in), StageArg(sc.colorArg2, in));
                __m128i a = sc.alphaOp == D3DTOP_DISABLE
                                ? in.current
                                : Op(sc.alphaOp, StageArg(sc.alphaArg1, in), StageArg(sc.alphaArg2, in));
                in.current = MergeAlpha(c, a);
            }
            __m128i src = in.current;
            if (ps.shade.fn) src = Unpack(ps.shade.fn(Pack(src), ps.shade.params));
            if (ps.specular)
                src = _mm_min_epi16(_mm_add_epi16(src, _mm_and_si128(in.specular, rgbMask)), white);
            if (ps.alphaTest && !Compare<int>(ps.alphaFunc, _mm_extract_epi16(src, 3), ps.alphaRef)) continue;
            if (!zpass) continue;
            if (zWrite) zp[x - x0] = zc;
            uint32_t old = *cp;
            uint32_t out;
            if (ps.blend) {
                __m128i dst = Unpack(old);
                out = Pack(BlendColors(ps.srcBlend, ps.dstBlend, src, dst));
            } else {
                out = Pack(src);
            }
            out |= ps.alphaOr;
            *cp = (out & ps.writeMask) | (old & ~ps.writeMask);
        }
    }
}

template <bool Persp>
void SpanGeneric(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                 bool depth) {
    for (int i = 0; i < count; i++)
        SpanGenericRow<Persp>(ps, pl, t, spans[i].y, spans[i].x0, spans[i].x1, depth);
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
        if (nd_) RunSpans(fn, ps_, pl_, t_, depth_, nd_, true);
        if (np_) RunSpans(fn, ps_, pl_, t_, plain_, np_, false);
        nd_ = np_ = 0;
    }

  private:
    void Push(Span* list, int& n, int y, int x0, int x1, bool depth) {
        if (n == kTileSize) {
            RunSpans(ps_.span[pl_.persp], ps_, pl_, t_, list, n, depth);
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

// n words of value v from p, four at a time (the compiler leaves the plain loop scalar at -O2).
inline void Fill32(uint32_t* p, int n, uint32_t v) {
    const __m128i vv = _mm_set1_epi32(int(v));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), vv);
    for (; i < n; i++)
        p[i] = v;
}

void RunClear(const ClearRec& r, const Target& t, int x0, int y0, int x1, int y1) {
    uint32_t zbits;
    std::memcpy(&zbits, &r.z, 4);
    for (int y = y0; y < y1; y++) {
        if (r.flags & D3DCLEAR_TARGET) Fill32(t.color + size_t(y) * t.pitch + x0, x1 - x0, r.color);
        if ((r.flags & D3DCLEAR_ZBUFFER) && t.depth && y < t.dh) {
            int e = std::min(x1, t.dw);
            if (x0 < e)
                Fill32(reinterpret_cast<uint32_t*>(t.depth + size_t(y) * t.dpitch + x0), e - x0, zbits);
        }
    }
}

} // namespace

void RasterTile(const Target& t, const PixelState* states, const uint8_t* arena, const uint32_t* recs,
                int count, int tx, int ty) {
    const int tx0 = tx << kTileShift, ty0 = ty << kTileShift;
    const int tx1 = std::min(tx0 + kTileSize, t.w), ty1 = std::min(ty0 + kTileSize, t.h);
    for (int i = 0; i < count; i++) {
        // A frame's records outgrow the caches and a tile visits them out of order: fetch the
        // next ones' headers and edges while this one is drawn.
        if (i + 2 < count) {
            const uint8_t* ahead = arena + recs[i + 2];
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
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

} // namespace

// Up to two stages: on AVX2 every such state has a composed span (stage operations, specular,
// alpha test, blend factors, depth); on SSE2 only the common draws do, and under an effect pass
// only the one-stage ones (the post-process sprites). The rest take the general pipeline.
void ChooseSpans(PixelState& ps) {
    ps.span[0] = ps.generalSpan[0] = &SpanGeneric<false>;
    ps.span[1] = ps.generalSpan[1] = &SpanGeneric<true>;
    ps.general = true;
    ps.genericStages = false;
    if (ps.stageCount > 2 || !g_fastSpans.load(std::memory_order_relaxed)) return;
    const bool shaded = ps.shade.fn != nullptr;
    bool modulate = true;
    for (int s = 0; s < ps.stageCount; s++)
        modulate = modulate && IsModulateStage(ps.stage[s], s);
    const bool sa = ps.blend && ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_INVSRCALPHA;
    if (UseAvx2()) {
        ps.general = false;
        ps.genericStages = !modulate;
        const int blend = !ps.blend ? 0 : sa ? 1 : 2;
        for (int persp = 0; persp < 2; persp++)
            ps.span[persp] = avx2::ComposedSpan(ps.stageCount, blend, ps.specular, shaded, persp);
        return;
    }
    if (ps.specular || !modulate || (ps.blend && !sa) || (shaded && ps.stageCount != 1)) return;
    ps.general = false;
    for (int persp = 0; persp < 2; persp++)
        ps.span[persp] = shaded ? sse2::ShadedFastSpan(sa, persp) : sse2::FastSpan(ps.stageCount, sa, persp);
}

} // namespace d3d9sw

namespace plat {
void D3D9SetFastSpans(bool allowed) {
    d3d9sw::g_fastSpans.store(allowed);
}

bool D3D9SetAvx2(bool allowed) {
    d3d9sw::g_avx2Allowed.store(allowed);
    return d3d9sw::UseAvx2();
}
} // namespace plat
