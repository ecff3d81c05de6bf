// Tile raster: coverage of triangles and lines inside one tile, and the pixel pipeline
// (stages, specular, alpha test, depth, blend, write mask).
#include "coverage.h"
#include "span_fast.h"
#include "span_stats.h"
#include "tile_visibility.h"

#include <algorithm>
#include <atomic>
#include <cpuid.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace d3d9sw {
namespace avx2 {
SpanFn FastSpan(int stages, bool blendSA, bool persp); // span_fast_avx2.cpp
SpanFn ShadedFastSpan(bool blendSA, bool persp);
SpanFn ComposedSpan(int stages, int blend, bool specular, bool shade, bool persp);
} // namespace avx2
namespace avx512 {
SpanFn LeanSpan(bool blendSA, bool persp); // span_fast_avx512.cpp
} // namespace avx512

namespace {

// plat::D3D9SetAvx2: false keeps the SSE2 routines on a processor with AVX2.
std::atomic<bool> g_avx2Allowed{true};
// plat::D3D9SetAvx512: false keeps the AVX2 lean spans on a processor with AVX-512.
std::atomic<bool> g_avx512Allowed{true};
// plat::D3D9SetShortSpans: spans averaging fewer pixels take the SSE2 routines (-1: the device's
// own measure, SHORT_SPAN_PIXELS).
constexpr int SHORT_SPAN_PIXELS = 16;
std::atomic<int> ShortSpans{-1};
// plat::D3D9SetFastSpans: false draws everything through the general pipeline (the reference of
// the identity tests).
std::atomic<bool> g_fastSpans{true};

// The general pipeline: every state read per pixel. Depth says whether this span lies inside the
// depth surface; returns the pixels written.
template <bool Persp>
int SpanGenericRow(const PixelState& ps, const Planes& pl, const Target& t, int y, int x0, int x1,
                   bool depth) {
    int written = 0;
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
    const bool zTest = depth && ps.zTest && !t.depthPasses, zWrite = depth && ps.zWrite && !t.depthWritten;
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
            written++;
        }
    }
    return written;
}

template <bool Persp>
void SpanGeneric(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                 bool depth) {
    uint64_t written = 0;
    for (int i = 0; i < count; i++)
        written += SpanGenericRow<Persp>(ps, pl, t, spans[i].y, spans[i].x0, spans[i].x1, depth);
    if (g_spanStats.load(std::memory_order_relaxed)) CountWrites(written);
}

} // namespace

bool SpecularIsZero(const Planes& pl) {
    const __m128 zero = _mm_setzero_ps();
    const int vec = pl.nvec - 1;
    return _mm_movemask_ps(
               _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(pl.v[vec][0], zero), _mm_cmpneq_ps(pl.v[vec][1], zero)),
                         _mm_cmpneq_ps(pl.v[vec][2], zero))) == 0;
}

namespace {

// The routine for a record's short spans: the SSE2 one where the state has one, unless the AVX2
// one is built lean for the record (SpanFast's Lean), which is the faster at every span length on
// the game's frames (where AVX-512 is in use, the lean spans take two spans a group, eight pixels
// of each, and are the faster for short spans too).
SpanFn ShortSpanFor(const PixelState& ps, const Planes& pl) {
    const SpanFn fn =
        ps.specular && !SpecularIsZero(pl) ? ps.shortSpan[pl.persp] : ps.shortUnlitSpan[pl.persp];
    const bool leanBlend =
        !ps.blend || (ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_INVSRCALPHA);
    if (!ps.general && ps.stageCount == 1 && !ps.shade.fn && leanBlend && LeanState(ps, pl) != LEAN_OFF)
        return ps.span[pl.persp];
    // The SSE2 spans take an alpha-tested state pixel by pixel: the AVX2 one is the faster then, at
    // any length (the interface's text, three pixels a span).
    if (!ps.general && ps.alphaTest) return ps.span[pl.persp];
    return fn;
}

// Spans of one record in one tile, split where the depth surface ends (it may be smaller than
// the target); each list goes to the span routine in one call.
class SpanBatch {
  public:
    SpanBatch(const PixelState& ps, const Planes& pl, const Target& t) : ps_(ps), pl_(pl), t_(t) {}
    ~SpanBatch() { Flush(); }
    // Inline: called for every span drawn. A span inside the depth surface (nearly all) takes
    // the first test alone; a full list goes out of line.
    __attribute__((always_inline)) void Add(int y, int x0, int x1) {
        if (t_.depth && y < t_.dh && x1 <= t_.dw) {
            Push(depth_, nd_, pd_, y, x0, x1, true);
            return;
        }
        AddSplit(y, x0, x1);
    }
    void Flush() {
        if (nd_) Run(depth_, nd_, pd_, true);
        if (np_) Run(plain_, np_, pp_, false);
        nd_ = np_ = 0;
        pd_ = pp_ = 0;
    }

  private:
    __attribute__((noinline)) void AddSplit(int y, int x0, int x1) {
        if (t_.depth && y < t_.dh) {
            int split = std::min(x1, t_.dw);
            if (x0 < split) Push(depth_, nd_, pd_, y, x0, split, true);
            if (split > x0) x0 = split;
        }
        if (x0 < x1) Push(plain_, np_, pp_, y, x0, x1, false);
    }
    __attribute__((always_inline)) void Push(Span* list, int& n, int& pixels, int y, int x0, int x1,
                                             bool depth) {
        if (__builtin_expect(n == kTileSize, 0)) RunFull(list, n, pixels, depth);
        list[n++] = Span{y, x0, x1};
        pixels += x1 - x0;
    }
    __attribute__((noinline)) void RunFull(Span* list, int& n, int& pixels, bool depth) {
        Run(list, n, pixels, depth);
        n = pixels = 0;
    }
    // Short spans leave most of an AVX2 group empty: they go to the SSE2 routine where the state
    // has one.
    void Run(const Span* list, int n, int pixels, bool depth) {
        const SpanFn fn = pixels < n * shortPixels_ ? ShortSpanFor(ps_, pl_) : ps_.span[pl_.persp];
        RunSpans(fn, ps_, pl_, t_, list, n, depth);
    }
    const PixelState& ps_;
    const Planes& pl_;
    const Target& t_;
    const int shortPixels_ = ShortSpanPixels();
    Span depth_[kTileSize], plain_[kTileSize];
    int nd_ = 0, np_ = 0;
    int pd_ = 0, pp_ = 0; // pixels in the lists
};

// n words of value v from p, four at a time (the compiler leaves the plain loop scalar at -O2).
inline void Fill32(uint32_t* p, int n, uint32_t v) {
    const __m128i vv = _mm_set1_epi32(int(v));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), vv);
    for (; i < n; i++)
        p[i] = v;
}

// Pixels [x0, x1) of row y, as a clear sets them; the depth only where the visibility pass has not
// set it already (Target::depthWritten).
void ClearSpan(const ClearRec& r, const Target& t, int y, int x0, int x1) {
    uint32_t zbits;
    std::memcpy(&zbits, &r.z, 4);
    if (r.flags & D3DCLEAR_TARGET) Fill32(t.color + size_t(y) * t.pitch + x0, x1 - x0, r.color);
    if ((r.flags & D3DCLEAR_ZBUFFER) && t.depth && !t.depthWritten && y < t.dh) {
        int e = std::min(x1, t.dw);
        if (x0 < e) Fill32(reinterpret_cast<uint32_t*>(t.depth + size_t(y) * t.dpitch + x0), e - x0, zbits);
    }
}

// Calls f(y, a, b) for each run of the pixels [x0, x1) of row y that hidden (bit = x - tile x)
// leaves live.
template <class F> inline void LiveRuns(uint64_t hidden, int tx0, int y, int x0, int x1, F&& f) {
    const int n = x1 - x0;
    uint64_t h = hidden >> (x0 - tx0);
    if (n < 64) h &= (uint64_t(1) << n) - 1;
    if (!h) {
        f(y, x0, x1);
        return;
    }
    int x = 0;
    while (x < n) {
        const uint64_t rest = h >> x;
        if (rest & 1) {
            x += ~rest ? __builtin_ctzll(~rest) : 64;
            continue;
        }
        const int run = std::min(rest ? __builtin_ctzll(rest) : 64, n - x);
        f(y, x0 + x, x0 + x + run);
        x += run;
    }
}

// A visibility pass of the calling thread's own, where the device made none for it (the pool's
// threads grew since its frame started).
TileVisibility& ThreadVisibility() {
    thread_local std::unique_ptr<TileVisibility> vis;
    if (!vis) vis = std::make_unique<TileVisibility>();
    return *vis;
}

} // namespace

int ShortSpanPixels() {
    const int n = ShortSpans.load(std::memory_order_relaxed);
    return n < 0 ? SHORT_SPAN_PIXELS : n;
}

bool UseAvx2() {
    static const bool has = [] {
        const char* env = std::getenv("GAME_RASTER_AVX2");
        return __builtin_cpu_supports("avx2") && !(env && std::strcmp(env, "0") == 0);
    }();
    return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

namespace {
// AVX-512 F, BW, VL and DQ, with the operating system saving the mask and 512-bit registers
// (XCR0: SSE, AVX, opmask, ZMM0-15 upper halves, ZMM16-31).
bool HasAvx512() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 0xE6) != 0xE6) return false;
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}
} // namespace

// Whether the lean spans and the visibility walk take sixteen pixels a group: AVX-512 on the
// processor, AVX2 in use and the switches (plat::D3D9SetAvx512, the environment variable
// GAME_RASTER_AVX512=0) allowing it.
bool UseAvx512() {
    static const bool has = [] {
        const char* env = std::getenv("GAME_RASTER_AVX512");
        return HasAvx512() && !(env && std::strcmp(env, "0") == 0);
    }();
    return has && g_avx512Allowed.load(std::memory_order_relaxed) && UseAvx2();
}

void RasterTile(const Target& t, const PixelState* states, const uint8_t* arena, const uint32_t* recs,
                int count, int visibleFrom, int tx, int ty, TileVisibility* pass) {
    const int tx0 = tx << kTileShift, ty0 = ty << kTileShift;
    const int tx1 = std::min(tx0 + kTileSize, t.w), ty1 = std::min(ty0 + kTileSize, t.h);
    // The tile's rows are this thread's alone: the spans may write whole groups up to its edge.
    Target own = t;
    own.rowEnd = tx1;
    Target decided = own, final = own;
    decided.depthPasses = final.depthPasses = final.depthWritten = true;
    // The depth surface may lack the tile's depth, held apart by the last frame's visibility pass:
    // it is written out first, unless the tile's first record clears all of it (the pass then
    // follows the depth from that clear, and what the tile held is lost under it).
    HeldDepth* held = t.heldDepth ? t.heldDepth->At(tx, ty) : nullptr;
    if (held && held->rows) {
        if (visibleFrom > 1 && TileVisibility::FirstClearsDepth(t, arena, recs, count, tx, ty, held))
            held->rows = held->columns = 0;
        else
            DepthTiles::WriteOut(*held, t, tx, ty);
    }
    TileVisibility* vis = nullptr;
    bool hides = false, depthFinal = false;
    if (visibleFrom > 1) {
        vis = pass ? pass : &ThreadVisibility();
        hides = vis->Run(t, states, arena, recs, visibleFrom, tx, ty);
        depthFinal = vis->DepthFinal();
    }
    // The pass takes the array the tile holds when the tile is done, to follow the next tile's depth
    // in: it was last written a frame ago, and is fetched meanwhile, a few lines a record (all at
    // once, the fetches would wait on each other).
    const float* nextArray = depthFinal && held && !held->z.empty() ? held->z.data() : nullptr;
    constexpr int ARRAY_LINES = kTileSize * kTileSize / 16, LINES_A_RECORD = 16;
    int fetchedLines = 0;
    for (int i = 0; i < count; i++) {
        if (nextArray)
            for (int k = 0; k < LINES_A_RECORD && fetchedLines < ARRAY_LINES; k++, fetchedLines++)
                __builtin_prefetch(nextArray + fetchedLines * 16, 1);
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
        const bool walked = vis && i < visibleFrom, hiding = hides && walked;
        if (hiding && vis->HiddenWhole(y0 - ty0, y1 - ty0, i)) continue;
        // Spans go to the record's routine, less what the visibility pass found hidden.
        auto draw = [&](auto&& add) {
            return [&](int y, int a, int b) {
                if (hiding)
                    LiveRuns(vis->Hidden(y - ty0, a - tx0, b - tx0, i), tx0, y, a, b, add);
                else
                    add(y, a, b);
            };
        };
        // A record the visibility pass walked is drawn from the spans it found, less the pixels
        // where it was found to do nothing.
        int walkedCount = 0;
        const uint64_t* idle = nullptr;
        bool depthPasses = false;
        const uint32_t* walkedSpans = walked ? vis->Spans(i, &walkedCount, &idle, &depthPasses) : nullptr;
        auto replay = [&](auto&& add) {
            for (int k = 0; k < walkedCount; k++) {
                const int row = int(walkedSpans[k] >> 16), c0 = int(walkedSpans[k] >> 8 & 0xFF),
                          c1 = int(walkedSpans[k] & 0xFF);
                uint64_t off = idle[k] << c0;
                if (hiding) off |= vis->Hidden(row, c0, c1, i);
                LiveRuns(off, tx0, ty0 + row, tx0 + c0, tx0 + c1, add);
            }
        };
        // A triangle's or a line's spans, walked here or by the pass, go to its span routine.
        auto shade = [&](const Planes& pl, auto&& walk) {
            const Target& target = !walkedSpans
                                       ? (walked && depthFinal && vis->PassesUnwalked(i) ? final : own)
                                   : depthFinal  ? final
                                   : depthPasses ? decided
                                                 : own;
            // A record that reads or writes the depth meets the pass's there: in the pass's own
            // array while the pass keeps it, else on the surface once the pass wrote it there.
            const PixelState& ps = states[h.state];
            Target kept;
            const bool meetsDepth =
                depthFinal && ((ps.zTest && !target.depthPasses) || (ps.zWrite && !target.depthWritten));
            const bool inArray = meetsDepth && vis->KeptDepthTarget(target, &kept);
            if (meetsDepth && !inArray) vis->FinishDepth();
            SpanBatch batch(ps, pl, inArray ? kept : target);
            auto add = [&](int y, int a, int b) { batch.Add(y, a, b); };
            if (walkedSpans)
                replay(add);
            else
                walk(draw(add));
        };
        switch (h.kind) {
        case kRecTri: {
            const auto& r = reinterpret_cast<const TriRec&>(h);
            shade(r.pl, [&](auto&& span) { coverage::TriSpans(r, x0, y0, x1, y1, span); });
            break;
        }
        case kRecLine: {
            const auto& r = reinterpret_cast<const LineRec&>(h);
            shade(r.pl, [&](auto&& span) { coverage::LineSpans(r, x0, y0, x1, y1, span); });
            break;
        }
        case kRecClear: {
            const auto& r = reinterpret_cast<const ClearRec&>(h);
            const Target& surface = walked && depthFinal ? final : t;
            // A depth clear past the walked records clears the pass's array while the pass keeps it.
            Target kept;
            const bool meetsDepth = depthFinal && (r.flags & D3DCLEAR_ZBUFFER) && !surface.depthWritten;
            const bool inArray = meetsDepth && vis->KeptDepthTarget(surface, &kept);
            if (meetsDepth && !inArray) vis->FinishDepth();
            const Target& ct = inArray ? kept : surface;
            auto clear = [&](int y, int a, int b) { ClearSpan(r, ct, y, a, b); };
            auto span = draw(clear);
            for (int y = y0; y < y1; y++)
                span(y, x0, x1);
            break;
        }
        }
    }
    if (depthFinal) {
        if (held)
            vis->HoldDepth(*held);
        else
            vis->FinishDepth();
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
    ps.span[0] = ps.shortSpan[0] = ps.shortUnlitSpan[0] = ps.generalSpan[0] = &SpanGeneric<false>;
    ps.span[1] = ps.shortSpan[1] = ps.shortUnlitSpan[1] = ps.generalSpan[1] = &SpanGeneric<true>;
    ps.general = true;
    ps.genericStages = false;
    ps.uniformColours = false;
    if (ps.stageCount > 2 || !g_fastSpans.load(std::memory_order_relaxed)) return;
    const bool shaded = ps.shade.fn != nullptr;
    bool modulate = true;
    for (int s = 0; s < ps.stageCount; s++)
        modulate = modulate && IsModulateStage(ps.stage[s], s);
    const bool sa = ps.blend && ps.srcBlend == D3DBLEND_SRCALPHA && ps.dstBlend == D3DBLEND_INVSRCALPHA;
    // The SSE2 routines take the common draws without the specular add; a record whose vertices
    // add none draws the same with it (shortUnlitSpan).
    const bool unlit = modulate && (!ps.blend || sa) && (!shaded || ps.stageCount == 1);
    const bool sse2 = unlit && !ps.specular;
    for (int persp = 0; persp < 2; persp++) {
        const SpanFn fast =
            shaded ? sse2::ShadedFastSpan(sa, persp) : sse2::FastSpan(ps.stageCount, sa, persp);
        if (sse2) ps.span[persp] = ps.shortSpan[persp] = fast;
        if (unlit) ps.shortUnlitSpan[persp] = fast;
    }
    ps.general = !sse2;
    if (UseAvx2()) {
        ps.general = false;
        ps.genericStages = !modulate;
        const int blend = !ps.blend ? 0 : sa ? 1 : 2;
        for (int persp = 0; persp < 2; persp++) {
            ps.span[persp] = avx2::ComposedSpan(ps.stageCount, blend, ps.specular, shaded, persp);
            if (!sse2) ps.shortSpan[persp] = ps.span[persp];
            if (!unlit) ps.shortUnlitSpan[persp] = ps.span[persp];
        }
        // One modulating stage, no effect pass, blend off or SRCALPHA/INVSRCALPHA: the records
        // whose texture level suits the lean spans take them sixteen pixels a group (eight of each
        // of two spans), their one colour as it is where the setup finds one.
        if (UseAvx512() && ps.stageCount == 1 && modulate && !shaded && blend != 2) {
            for (int persp = 0; persp < 2; persp++)
                ps.span[persp] = avx512::LeanSpan(sa, persp);
            ps.uniformColours = true;
        }
    }
}

} // namespace d3d9sw

namespace plat {
void D3D9SetFastSpans(bool allowed) {
    d3d9sw::g_fastSpans.store(allowed);
}

void D3D9SetShortSpans(int pixels) {
    d3d9sw::ShortSpans.store(pixels);
}

bool D3D9SetAvx2(bool allowed) {
    d3d9sw::g_avx2Allowed.store(allowed);
    return d3d9sw::UseAvx2();
}

bool D3D9SetAvx512(bool allowed) {
    d3d9sw::g_avx512Allowed.store(allowed);
    return d3d9sw::UseAvx512();
}
} // namespace plat
