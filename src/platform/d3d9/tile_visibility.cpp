// The visibility pass of a tile (tile_visibility.h), four pixels at a time.
#include "tile_visibility.h"

#include "coverage.h"
#include "visibility_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace d3d9sw {
namespace {

inline float LaneOf(__m128 v, int i) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[i];
}

// Whether every pixel of the box [x0, x1) x [y0, y1) has a diffuse alpha that comes out 255 as
// the pipeline converts it, or none has, or it must be seen pixel by pixel. Decided on the plane
// itself: the alpha (and 1/w) are affine in the pixel's position, so their extremes over the box
// lie at its corners, and the few roundings of each evaluation move it by at most 6 units of the
// last place of the sum of its terms' sizes.
VisibilityWalk::Alpha BoxAlpha(const Planes& pl, int x0, int y0, int x1, int y1) {
    const double a0 = LaneOf(pl.v[0][0], 3), ady = LaneOf(pl.v[0][2], 3), adx = LaneOf(pl.v[0][1], 3);
    const double q0 = pl.persp ? pl.q0 : 1.0, qdy = pl.persp ? pl.qdy : 0.0, qdx = pl.persp ? pl.qdx : 0.0;
    for (double v : {a0, ady, adx, q0, qdy, qdx})
        if (!std::isfinite(v)) return VisibilityWalk::PER_PIXEL;
    const double fx[2] = {double(x0) - pl.refx, double(x1 - 1) - pl.refx};
    const double fy[2] = {double(y0) - pl.refy, double(y1 - 1) - pl.refy};
    const double mx = std::max(std::fabs(fx[0]), std::fabs(fx[1])),
                 my = std::max(std::fabs(fy[0]), std::fabs(fy[1]));
    const double ulps = 6.0 * 0x1p-24, tiny = 1e-36;
    const double ea = ulps * (std::fabs(a0) + std::fabs(ady) * my + std::fabs(adx) * mx) + tiny;
    const double eq =
        pl.persp ? ulps * (std::fabs(q0) + std::fabs(qdy) * my + std::fabs(qdx) * mx) + tiny : 0.0;
    bool opaque = true, translucent = true;
    for (double x : fx)
        for (double y : fy) {
            const double a = a0 + ady * y + adx * x, q = q0 + qdy * y + qdx * x;
            // 1 / w a positive normal number, and a / q clearly above 254.5 (and far below 2^31) or
            // clearly below it, whatever the roundings.
            if (q - eq < 0x1p-100) return VisibilityWalk::PER_PIXEL;
            opaque = opaque && a - ea >= 254.6 * (q + eq) && a + ea <= 0x1p30 * (q - eq);
            translucent = translucent && a + ea <= 254.4 * (q - eq);
        }
    return opaque        ? VisibilityWalk::OPAQUE
           : translucent ? VisibilityWalk::NOT_KNOWN
                         : VisibilityWalk::PER_PIXEL;
}

// BoxAlpha, taken from the setup's finding where the record has one diffuse colour throughout
// (Planes::uniform): its alpha.
VisibilityWalk::Alpha DiffuseAlpha(const Planes& pl, int x0, int y0, int x1, int y1) {
    if (pl.uniform & UNIFORM_DIFFUSE)
        return pl.uniformColor[0] >> 24 == 255 ? VisibilityWalk::OPAQUE : VisibilityWalk::NOT_KNOWN;
    return BoxAlpha(pl, x0, y0, x1, y1);
}

// Columns [c0, c1) of a tile row as bits.
inline uint64_t Columns(int c0, int c1) {
    return (c1 - c0 == 64 ? ~uint64_t(0) : (uint64_t(1) << (c1 - c0)) - 1) << c0;
}

// The plane's least (or greatest) depth over the box [x0, x1) x [y0, y1), at a corner since the
// depth is affine in the pixel's position. The spans' roundings and those of the bound here move
// a value by less than 16 units of the last place of the sum of the sizes of its terms (z0,
// zdy * fy, zdx * fx): the bound is moved that much away from the depth, then clamped to [0, 1] as
// the spans clamp (which keeps the order). False where it is not a number or unbounded.
bool CornerDepth(const Planes& pl, int x0, int y0, int x1, int y1, bool least, float* bound) {
    const float y0z = pl.zdy * (float(y0) - pl.refy), y1z = pl.zdy * (float(y1 - 1) - pl.refy);
    const float x0z = pl.zdx * (float(x0) - pl.refx), x1z = pl.zdx * (float(x1 - 1) - pl.refx);
    const float size = std::fabs(pl.z0) + std::max(std::fabs(y0z), std::fabs(y1z)) +
                       std::max(std::fabs(x0z), std::fabs(x1z));
    const float margin = size * 0x1p-20f + 1e-37f;
    const float b = least ? pl.z0 + std::min(y0z, y1z) + std::min(x0z, x1z) - margin
                          : pl.z0 + std::max(y0z, y1z) + std::max(x0z, x1z) + margin;
    if (!(std::fabs(b) < 1e30f)) return false;
    *bound = std::min(1.0f, std::max(0.0f, b));
    return true;
}

// Elements [c0, c1) of a row set to v, a register at a time, four to a step (the compiler leaves
// the plain loop scalar at -O2).
inline void Fill(int16_t* row, int c0, int c1, int16_t v) {
    const __m128i vv = _mm_set1_epi16(v);
    int c = c0;
    for (; c + 32 <= c1; c += 32) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 8), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 16), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 24), vv);
    }
    for (; c + 8 <= c1; c += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), vv);
    for (; c < c1; c++)
        row[c] = v;
}
inline void Fill(float* row, int c0, int c1, float v) {
    const __m128 vv = _mm_set1_ps(v);
    int c = c0;
    for (; c + 16 <= c1; c += 16) {
        _mm_storeu_ps(row + c, vv);
        _mm_storeu_ps(row + c + 4, vv);
        _mm_storeu_ps(row + c + 8, vv);
        _mm_storeu_ps(row + c + 12, vv);
    }
    for (; c + 4 <= c1; c += 4)
        _mm_storeu_ps(row + c, vv);
    for (; c < c1; c++)
        row[c] = v;
}

} // namespace

bool WalkSpansSse2(const VisibilityWalk& w, const uint32_t* spans, int count) {
    return walk::WalkSpans(w, spans, count);
}
float NearestSse2(const float* z, int rows, int columns) {
    return walk::Nearest(z, rows, columns);
}
bool AllBelowSse2(const float* z, int row0, int row1, int c0, int c1, float nearest) {
    return walk::AllBelow(z, row0, row1, c0, c1, nearest);
}

// Whether a record tested less (or less-or-equal) fails its depth test at every pixel of the box
// [x0, x1) x [y0, y1) (inside the tile's depth surface): its depth there is never nearer than the
// farthest the pass holds. Walking it would find it idle throughout; this costs a register of
// depth read per group of pixels where the walk spends a dozen instructions.
bool TileVisibility::Behind(const PixelState& ps, const Planes& pl, int x0, int y0, int x1, int y1) const {
    if (!ps.zTest || (ps.zFunc != D3DCMP_LESSEQUAL && ps.zFunc != D3DCMP_LESS)) return false;
    const int r0 = y0 - ty0_, r1 = y1 - ty0_, c0 = x0 - tx0_, c1 = x1 - tx0_;
    if (r1 > depthRows_ || c1 > depthColumns_) return false;
    float bound;
    if (!CornerDepth(pl, x0, y0, x1, y1, true, &bound)) return false;
    const bool below = isa_ == AVX512 ? AllBelowAvx512(z_, r0, r1, c0, c1, bound)
                       : isa_ == AVX2 ? AllBelowAvx2(z_, r0, r1, c0, c1, bound)
                                      : AllBelowSse2(z_, r0, r1, c0, c1, bound);
    if (!below) return false;
    // A frozen pixel's depth is not known (asked last: few records come this far).
    return !Frozen(r0, r1, c0, c1);
}

// The converse of Behind: whether the record passes its depth test at every pixel of the box, its
// farthest depth there at or before the nearest the pass holds in the tile (found once for all the
// layers that come between depth writes).
bool TileVisibility::InFront(const PixelState& ps, const Planes& pl, int x0, int y0, int x1, int y1) const {
    if (!ps.zTest || (ps.zFunc != D3DCMP_LESSEQUAL && ps.zFunc != D3DCMP_LESS)) return false;
    const int r0 = y0 - ty0_, r1 = y1 - ty0_, c0 = x0 - tx0_, c1 = x1 - tx0_;
    if (r1 > depthRows_ || c1 > depthColumns_) return false;
    float bound;
    if (!CornerDepth(pl, x0, y0, x1, y1, false, &bound)) return false;
    if (!nearestKnown_) {
        nearest_ = isa_ == AVX512 ? NearestAvx512(z_, depthRows_, depthColumns_)
                   : isa_ == AVX2 ? NearestAvx2(z_, depthRows_, depthColumns_)
                                  : NearestSse2(z_, depthRows_, depthColumns_);
        nearestKnown_ = true;
    }
    // (False where the nearest is NaN.)
    if (!(ps.zFunc == D3DCMP_LESS ? bound < nearest_ : bound <= nearest_)) return false;
    return !Frozen(r0, r1, c0, c1);
}

// Whether a pixel of the tile's rows [r0, r1) and columns [c0, c1) is frozen.
bool TileVisibility::Frozen(int r0, int r1, int c0, int c1) const {
    if (!mayFreeze_) return false;
    uint64_t frozen = 0;
    for (int row = r0; row < r1; row++)
        frozen |= frozen_[row];
    return (frozen & Columns(c0, c1)) != 0;
}

// A record the pass does not follow (it writes no depth): where it tests the depth, the tile's
// depth stays known only if it passes everywhere (the sky's layers over the cleared depth).
void TileVisibility::NotFollowed(const PixelState& ps, const Planes* pl, int i, int x0, int y0, int x1,
                                 int y1) {
    if (!ps.zTest || ps.zFunc == D3DCMP_ALWAYS || !depthKnown_) return;
    if (pl && InFront(ps, *pl, x0, y0, x1, y1))
        walked_[size_t(i)].passes = true;
    else
        depthKnown_ = false;
}

void TileVisibility::Walk(const PixelState& ps, const Planes& pl, int i, int x0, int y0, int x1, int y1,
                          const RecHead& h) {
    // A record wholly behind what the pass holds does nothing here: it is left with no span, and
    // the depth it would have tested is no longer needed.
    if (Behind(ps, pl, x0, y0, x1, y1)) {
        walked_[size_t(i)] = Walked{spanCount_, spanCount_, true, false};
        return;
    }
    VisibilityWalk w;
    w.cover = ps.cover;
    w.zWrite = ps.zWrite;
    // Alpha matters to a fragment's covering and to the alpha test; where it is 255 only for an
    // opaque diffuse, the plane decides it for the whole box or for each pixel.
    const bool alphaMatters = ps.cover == COVER_IF_OPAQUE || ps.alphaTest;
    w.alpha = ps.alphaKnown == ALPHA_OPAQUE                              ? VisibilityWalk::OPAQUE
              : ps.alphaKnown == ALPHA_OPAQUE_IF_DIFFUSE && alphaMatters ? DiffuseAlpha(pl, x0, y0, x1, y1)
                                                                         : VisibilityWalk::NOT_KNOWN;
    // A record that can cover nothing here and writes no depth leaves nothing to follow.
    if (!w.zWrite &&
        (w.cover == COVER_NEVER || (w.cover == COVER_IF_OPAQUE && w.alpha == VisibilityWalk::NOT_KNOWN))) {
        NotFollowed(ps, &pl, i, x0, y0, x1, y1);
        return;
    }
    w.z0 = pl.z0;
    w.zdy = pl.zdy;
    w.zdx = pl.zdx;
    w.q0 = pl.q0;
    w.qdy = pl.qdy;
    w.qdx = pl.qdx;
    w.a0 = LaneOf(pl.v[0][0], 3);
    w.ady = LaneOf(pl.v[0][2], 3);
    w.adx = LaneOf(pl.v[0][1], 3);
    w.refx = pl.refx;
    w.refy = pl.refy;
    w.zFunc = ps.zFunc;
    w.zTest = ps.zTest;
    w.persp = pl.persp;
    w.alphaTest = ps.alphaTest;
    w.alphaTestPassesOpaque = ps.alphaTestPassesOpaque;
    w.last = int16_t(i + 1);
    w.tx0 = tx0_;
    w.ty0 = ty0_;
    w.depthRows = depthRows_;
    w.depthColumns = depthColumns_;
    w.allInside = allInside_;
    w.z = z_;
    w.before = before_;
    w.lastOf = last_;
    w.frozen = frozen_;
    // Only an alpha-tested depth writer freezes pixels.
    mayFreeze_ = mayFreeze_ || (w.alphaTest && w.zWrite);
    w.rowLast = rowLast_;
    // A record has at most a span per row (a triangle) or per column (a line) of the tile: room
    // for them is made once, and the walk writes them without a check each.
    const int begin = spanCount_;
    if (spans_.size() < size_t(begin + kTileSize)) {
        spans_.resize(std::max(spans_.size() * 2, size_t(begin + kTileSize)));
        spanIdle_.resize(spans_.size());
    }
    uint32_t* out = spans_.data() + begin;
    int n = 0;
    auto span = [&](int y, int a, int b) {
        out[n++] = uint32_t(y - ty0_) << 16 | uint32_t(a - tx0_) << 8 | uint32_t(b - tx0_);
    };
    if (h.kind == kRecTri)
        coverage::TriSpans(reinterpret_cast<const TriRec&>(h), x0, y0, x1, y1, span);
    else
        coverage::LineSpans(reinterpret_cast<const LineRec&>(h), x0, y0, x1, y1, span);
    const int end = begin + n;
    spanCount_ = end;
    w.idle = spanIdle_.data() + begin;
    const uint32_t* spans = spans_.data() + begin;
    const bool unknown = isa_ == AVX512 ? WalkSpansAvx512(w, spans, end - begin)
                         : isa_ == AVX2 ? WalkSpansAvx2(w, spans, end - begin)
                                        : WalkSpansSse2(w, spans, end - begin);
    walked_[size_t(i)] = Walked{begin, end, !unknown, false};
    if (w.zWrite) nearestKnown_ = false;
    if (unknown) depthKnown_ = false;
}

void TileVisibility::Clear(const ClearRec& r, int i, int x0, int y0, int x1, int y1) {
    const Target& t = *t_;
    // A depth clear of the whole tile leaves its nearest known (the sky's layers come next).
    if (r.flags & D3DCLEAR_ZBUFFER) {
        nearestKnown_ =
            x0 == tx0_ && y0 == ty0_ && x1 - tx0_ >= depthColumns_ && y1 - ty0_ >= depthRows_ && r.z == r.z;
        nearest_ = r.z;
    }
    const bool color = r.flags & D3DCLEAR_TARGET, clearsDepth = r.flags & D3DCLEAR_ZBUFFER;
    const int c0 = x0 - tx0_, c1 = x1 - tx0_;
    // Whole rows inside the depth surface (the frame's own clears): as the rows below do it, each
    // array filled over the rows at once. A colour-only clear needs no pixel frozen.
    if (c0 == 0 && c1 == kTileSize && t.depth && y1 <= t.dh && x1 <= t.dw) {
        const int row0 = y0 - ty0_, rows = y1 - y0;
        bool frozen = false;
        for (int row = row0; row < row0 + rows && mayFreeze_; row++)
            frozen = frozen || frozen_[row] != 0;
        if (clearsDepth || !frozen) {
            const size_t at = size_t(row0) * kTileSize, n = size_t(rows) * kTileSize;
            if (color) {
                Fill(last_ + at, 0, int(n), int16_t(i + 1));
                if (i > 0) std::memcpy(before_ + at, z_ + at, sizeof(float) * n);
                Fill(rowLast_ + row0, 0, rows, int16_t(i + 1));
            }
            if (clearsDepth) {
                Fill(z_ + at, 0, int(n), r.z);
                std::fill(frozen_ + row0, frozen_ + row0 + rows, uint64_t(0));
            }
            return;
        }
    }
    for (int y = y0; y < y1; y++) {
        const int row = y - ty0_;
        // Columns left of split lie inside the depth surface.
        const int split = t.depth && y < t.dh ? std::max(std::min(x1, t.dw) - tx0_, c0) : c0;
        const uint64_t depth = Columns(c0, split);
        float* zr = z_ + row * kTileSize;
        if (color) {
            // A frozen pixel's depth is not known: the clear covers it only when it sets the depth.
            const uint64_t cover = Columns(c0, c1) & (~frozen_[row] | (clearsDepth ? depth : 0));
            int16_t* lr = last_ + row * kTileSize;
            float* br = before_ + row * kTileSize;
            if (cover == Columns(c0, c1)) {
                Fill(lr, c0, c1, int16_t(i + 1));
                // The depth the first record meets is the tile's own: nothing to keep for it. Of
                // the others' only the columns with depth count.
                if (i > 0) std::memcpy(br + c0, zr + c0, sizeof(float) * size_t(split - c0));
            } else {
                for (int c = c0; c < c1; c++)
                    if (cover >> c & 1) {
                        lr[c] = int16_t(i + 1);
                        br[c] = zr[c];
                    }
            }
            if (cover) rowLast_[row] = int16_t(i + 1);
        }
        if (clearsDepth) {
            Fill(zr, c0, split, r.z);
            frozen_[row] &= ~depth;
        }
    }
}

void DepthTiles::Size(int width, int height) {
    across_ = (width + kTileSize - 1) >> kTileShift;
    down_ = (height + kTileSize - 1) >> kTileShift;
    tiles_.assign(size_t(across_) * size_t(down_), HeldDepth{});
}

void DepthTiles::WriteOut(HeldDepth& held, const Target& t, int tx, int ty) {
    const int x0 = tx << kTileShift, y0 = ty << kTileShift;
    for (int row = 0; row < held.rows; row++)
        std::memcpy(t.depth + size_t(y0 + row) * t.dpitch + x0, held.z.data() + row * kTileSize,
                    sizeof(float) * size_t(held.columns));
    held.rows = held.columns = 0;
}

TileVisibility::TileVisibility() : zArray_(PIXELS + PAD), z_(zArray_.data()) {}

bool TileVisibility::FirstClearsDepth(const Target& t, const uint8_t* arena, const uint32_t* recs, int count,
                                      int tx, int ty, const HeldDepth* held) {
    if (!t.depth || count == 0) return false;
    const int x0 = tx << kTileShift, y0 = ty << kTileShift;
    const int x1 = std::min({x0 + kTileSize, t.w, t.dw}), y1 = std::min({y0 + kTileSize, t.h, t.dh});
    const RecHead& first = *reinterpret_cast<const RecHead*>(arena + recs[0]);
    return first.kind == kRecClear && (reinterpret_cast<const ClearRec&>(first).flags & D3DCLEAR_ZBUFFER) &&
           first.bx0 <= x0 && first.by0 <= y0 && first.bx1 >= x1 && first.by1 >= y1 &&
           (!held || (held->rows <= y1 - y0 && held->columns <= x1 - x0));
}

void TileVisibility::FinishDepth() {
    if (!depthKept_) return;
    depthKept_ = false;
    const Target& t = *t_;
    // Past the caches: the records drawn from here on seldom read the depth, and a frame clears it
    // before it reads it again.
    for (int row = 0; row < depthRows_; row++) {
        float* dst = t.depth + size_t(ty0_ + row) * t.dpitch + tx0_;
        const float* src = z_ + row * kTileSize;
        int c = 0;
        if ((reinterpret_cast<uintptr_t>(dst) & 15) == 0)
            for (; c + 4 <= depthColumns_; c += 4)
                _mm_stream_ps(dst + c, _mm_load_ps(src + c));
        if (c < depthColumns_) std::memcpy(dst + c, src + c, sizeof(float) * size_t(depthColumns_ - c));
    }
    _mm_sfence();
}

bool TileVisibility::KeptDepthTarget(const Target& t, Target* out) const {
    if (!depthKept_) return false;
    *out = t;
    // The array's origin taken back to the target's: the routines add y * dpitch + x to it, which
    // lands inside the array for every pixel of the tile (an address, not a pointer into it, since
    // it may lie outside).
    out->depth = reinterpret_cast<float*>(reinterpret_cast<uintptr_t>(z_) -
                                          (uintptr_t(ty0_) * kTileSize + uintptr_t(tx0_)) * sizeof(float));
    out->dpitch = kTileSize;
    // The tile's part of the depth surface, as Run found it: the spans split where it ends as
    // they would on the surface.
    out->dw = tx0_ + depthColumns_;
    out->dh = ty0_ + depthRows_;
    return true;
}

void TileVisibility::HoldDepth(HeldDepth& held) {
    if (!depthKept_) return;
    depthKept_ = false;
    held.z.swap(zArray_);
    held.rows = depthRows_;
    held.columns = depthColumns_;
    // The tile held no array before (its first frame): the pass takes a new one.
    if (zArray_.empty()) zArray_.resize(PIXELS + PAD);
    z_ = zArray_.data();
}

void TileVisibility::MakeRoom(size_t records, size_t spans) {
    walked_.reserve(records);
    if (spans_.size() < spans) {
        spans_.resize(spans);
        spanIdle_.resize(spans);
    }
}

void VisibilitySlots::Prepare(int threads, size_t records) {
    while (slots_.size() < size_t(threads))
        slots_.push_back(std::make_unique<TileVisibility>());
    for (auto& v : slots_)
        if (v->RecordRoom() < records) v->MakeRoom(records, 0);
}

void VisibilitySlots::Even() {
    size_t records = 0, spans = 0;
    for (const auto& v : slots_) {
        records = std::max(records, v->RecordRoom());
        spans = std::max(spans, v->SpanRoom());
    }
    for (auto& v : slots_)
        v->MakeRoom(records, spans);
}

bool TileVisibility::Run(const Target& t, const PixelState* states, const uint8_t* arena,
                         const uint32_t* recs, int count, int tx, int ty) {
    t_ = &t;
    isa_ = UseAvx512() ? AVX512 : UseAvx2() ? AVX2 : SSE2;
    tx0_ = tx << kTileShift;
    ty0_ = ty << kTileShift;
    const int tx1 = std::min(tx0_ + kTileSize, t.w), ty1 = std::min(ty0_ + kTileSize, t.h);
    // The tile's part of the depth surface.
    const int dx1 = t.depth ? std::max(std::min(tx1, t.dw), tx0_) : tx0_;
    const int dy1 = t.depth ? std::max(std::min(ty1, t.dh), ty0_) : ty0_;
    depthColumns_ = dx1 - tx0_;
    depthRows_ = dy1 - ty0_;
    allInside_ = dx1 == tx1 && dy1 == ty1;
    // The pass follows the depth from what the tile holds, unless its first record sets the depth
    // of the whole tile (the frame's own clear, which comes first): the depth it meets is then never
    // read, and the tile's is not fetched.
    if (!FirstClearsDepth(t, arena, recs, count, tx, ty, nullptr))
        for (int y = ty0_; y < dy1; y++)
            if (dx1 > tx0_)
                std::memcpy(z_ + (y - ty0_) * kTileSize, t.depth + size_t(y) * t.dpitch + tx0_,
                            sizeof(float) * size_t(dx1 - tx0_));
    std::memset(last_, 0, sizeof last_);
    std::memset(rowLast_, 0, sizeof rowLast_);
    std::memset(frozen_, 0, sizeof frozen_);
    mayFreeze_ = false;
    walked_.assign(size_t(count), Walked{-1, -1, false, false});
    spanCount_ = 0;
    nearestKnown_ = false;
    // A record left with no span reads none: the list must have room for the pointer to it.
    if (spans_.empty()) {
        spans_.resize(kTileSize);
        spanIdle_.resize(kTileSize);
    }
    // Whether the pass knows the depth of every pixel after the walked records, and every record
    // among them whose test depends on the depth was walked with its outcome found.
    depthKnown_ = t.depth != nullptr;

    bool onlyClears = true; // no record but clears reached the tile so far
    for (int i = 0; i < count; i++) {
        const RecHead& h = *reinterpret_cast<const RecHead*>(arena + recs[i]);
        const int x0 = std::max(h.bx0, tx0_), y0 = std::max(h.by0, ty0_);
        const int x1 = std::min(h.bx1, tx1), y1 = std::min(h.by1, ty1);
        if (x0 >= x1 || y0 >= y1) continue;
        if (h.kind == kRecClear) {
            Clear(reinterpret_cast<const ClearRec&>(h), i, x0, y0, x1, y1);
            continue;
        }
        const PixelState& ps = states[h.state];
        const bool first = onlyClears;
        onlyClears = false;
        // Records that neither write depth nor replace pixels leave nothing for the pass to follow;
        // nor does the first drawn record when it writes no depth (the sky's first layer): all it
        // could hide are clears, cheaper filled than walked.
        if (!ps.zWrite && (ps.cover == COVER_NEVER || first)) {
            // One wholly behind what came before does nothing, whatever it would draw.
            const Planes* pl = h.kind == kRecTri    ? &reinterpret_cast<const TriRec&>(h).pl
                               : h.kind == kRecLine ? &reinterpret_cast<const LineRec&>(h).pl
                                                    : nullptr;
            if (!first && pl && Behind(ps, *pl, x0, y0, x1, y1))
                walked_[size_t(i)] = Walked{spanCount_, spanCount_, true, false};
            else
                NotFollowed(ps, pl, i, x0, y0, x1, y1);
            continue;
        }
        if (h.kind == kRecTri)
            Walk(ps, reinterpret_cast<const TriRec&>(h).pl, i, x0, y0, x1, y1, h);
        else if (h.kind == kRecLine)
            Walk(ps, reinterpret_cast<const LineRec&>(h).pl, i, x0, y0, x1, y1, h);
    }

    for (int row = 0; row < depthRows_ && depthKnown_ && mayFreeze_; row++)
        depthKnown_ = frozen_[row] == 0;
    // Where the depth is known throughout, the tile's depth is set to what the walked records
    // leave (FinishDepth, HoldDepth): they are then drawn without testing or writing it.
    depthKept_ = depthKnown_ && dx1 > tx0_ && dy1 > ty0_;
    // Something is hidden where a record other than the first covers a pixel.
    bool any = false;
    for (int16_t l : rowLast_)
        any = any || l > 1;
    if (!any) return false;
    // The raster starts each covered pixel at its covering fragment, from the depth it met there
    // (the tile's own where that is the first record).
    const __m128i one = _mm_set1_epi16(1);
    for (int row = 0; row < kTileSize; row++) {
        const int16_t* lr = last_ + row * kTileSize;
        // The first record each row of pixels is drawn from (0: some pixel from the start).
        if (tx1 - tx0_ == kTileSize) {
            __m128i first = _mm_set1_epi16(INT16_MAX);
            for (int c = 0; c < kTileSize; c += 8)
                first = _mm_min_epi16(first, _mm_load_si128(reinterpret_cast<const __m128i*>(lr + c)));
            first = _mm_min_epi16(first, _mm_srli_si128(first, 8));
            first = _mm_min_epi16(first, _mm_srli_si128(first, 4));
            first = _mm_min_epi16(first, _mm_srli_si128(first, 2));
            rowFirst_[row] = int16_t(_mm_extract_epi16(first, 0));
        } else {
            rowFirst_[row] = *std::min_element(lr, lr + (tx1 - tx0_));
        }
        const int y = ty0_ + row;
        if (depthKnown_ || y >= dy1 || rowLast_[row] < 2) continue;
        float* zrow = t.depth + size_t(y) * t.dpitch + tx0_;
        const float* br = before_ + row * kTileSize;
        // A row covered throughout (the ground's) takes the depths as they stand.
        if (rowFirst_[row] > 1) {
            std::memcpy(zrow, br, sizeof(float) * size_t(dx1 - tx0_));
            continue;
        }
        int c = 0;
        for (; c + 8 <= dx1 - tx0_; c += 8) {
            const __m128i covered =
                _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(lr + c)), one);
            const __m128i lo = _mm_unpacklo_epi16(covered, covered),
                          hi = _mm_unpackhi_epi16(covered, covered);
            _mm_storeu_ps(zrow + c, walk::Select(lo, _mm_loadu_ps(br + c), _mm_loadu_ps(zrow + c)));
            _mm_storeu_ps(zrow + c + 4,
                          walk::Select(hi, _mm_loadu_ps(br + c + 4), _mm_loadu_ps(zrow + c + 4)));
        }
        for (; c < dx1 - tx0_; c++)
            if (lr[c] > 1) zrow[c] = br[c];
    }
    return true;
}

} // namespace d3d9sw
