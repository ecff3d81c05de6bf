// Which pixels of a tile a triangle or a line covers, row by row. The visibility pass and the
// tile raster walk the same spans, so what one decides about a pixel holds for the other.
#pragma once

#include "texture_sampling.h"

#include <algorithm>
#include <cstdint>

namespace d3d9sw {
namespace coverage {

// Floor and ceiling of n / d for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
inline int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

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

// The carries are taken without branching: whether a row carries follows the edge's slope, which
// the processor cannot predict.
inline void WalkStep(EdgeWalk& w) {
    if (w.kind == 1) {
        w.bound += w.dq;
        w.rem -= w.dr;
        const int64_t carry = w.rem >> 63; // -1 when the remainder went below 0
        w.rem += w.div & carry;
        w.bound -= carry;
    } else if (w.kind == -1) {
        w.bound += w.dq;
        w.rem += w.dr;
        const int64_t carry = ~((w.rem - w.div) >> 63); // -1 when the remainder reached div
        w.rem -= w.div & carry;
        w.bound -= carry;
    } else {
        w.n += w.dn;
    }
}

// The rows of a triangle whose edges are sorted by kind: NL lower bounds, NR upper bounds, then
// NZ edges that take a row whole or not at all (any of them below 0 empties the row, whatever the
// others say). The loop is built for each mix, so that the edges stay in registers.
template <int NL, int NR, int NZ, class F>
inline void TriRows(EdgeWalk* w, int x0, int y0, int x1, int y1, F&& span) {
    for (int y = y0; y < y1; y++) {
        int64_t lo = x0, hi = int64_t(x1) - 1;
        bool empty = false;
        // Each remainder waits on the last row's: taken as a compare and a select, it does in three
        // steps what shifts and masks did in six.
        for (int e = 0; e < NL; e++) {
            lo = std::max(lo, w[e].bound);
            const int64_t rem = w[e].rem - w[e].dr;
            const bool carry = rem < 0;
            w[e].rem = carry ? rem + w[e].div : rem;
            w[e].bound += w[e].dq + carry;
        }
        for (int e = NL; e < NL + NR; e++) {
            hi = std::min(hi, w[e].bound);
            const int64_t rem = w[e].rem + w[e].dr;
            const bool carry = rem >= w[e].div;
            w[e].rem = carry ? rem - w[e].div : rem;
            w[e].bound += w[e].dq + carry;
        }
        for (int e = NL + NR; e < NL + NR + NZ; e++) {
            empty = empty || w[e].n < 0;
            w[e].n += w[e].dn;
        }
        if (!empty && lo <= hi) span(y, int(lo), int(hi) + 1);
    }
}

// Calls span(y, x0, x1) for the pixels [x0, x1) of each row of [y0, y1) the triangle covers,
// within columns [x0, x1).
template <class F> inline void TriSpans(const TriRec& r, int x0, int y0, int x1, int y1, F&& span) {
    // The edges sorted by kind as they are started (an edge's kind is the sign of its a).
    EdgeWalk sorted[3];
    int nl = 0, nr = 0;
    for (int e = 0; e < 3; e++)
        nl += r.a[e] > 0, nr += r.a[e] < 0;
    for (int e = 0, l = 0, u = nl, z = nl + nr; e < 3; e++)
        WalkStart(sorted[r.a[e] > 0 ? l++ : r.a[e] < 0 ? u++ : z++], r.a[e], r.b[e], r.c[e], y0);
    const int nz = 3 - nl - nr;
    switch (nl * 16 + nr * 4 + nz) {
    case 1 * 16 + 2 * 4 + 0:
        return TriRows<1, 2, 0>(sorted, x0, y0, x1, y1, span);
    case 2 * 16 + 1 * 4 + 0:
        return TriRows<2, 1, 0>(sorted, x0, y0, x1, y1, span);
    case 1 * 16 + 1 * 4 + 1:
        return TriRows<1, 1, 1>(sorted, x0, y0, x1, y1, span);
    default:
        break;
    }
    // Other mixes come only from degenerate triangles: walked edge by edge.
    EdgeWalk* w = sorted;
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
        if (lo <= hi) span(y, int(lo), int(hi) + 1);
    }
}

// The same for a line: one pixel per step along its major axis.
template <class F> inline void LineSpans(const LineRec& r, int x0, int y0, int x1, int y1, F&& span) {
    int mlo = r.xMajor ? x0 : y0, mhi = r.xMajor ? x1 : y1;
    int m0 = std::max(r.m0, mlo), m1 = std::min(r.m1, mhi);
    float major0 = r.xMajor ? r.x0 : r.y0, minor0 = r.xMajor ? r.y0 : r.x0;
    float dmaj = r.xMajor ? r.x1 - r.x0 : r.y1 - r.y0, dmin = r.xMajor ? r.y1 - r.y0 : r.x1 - r.x0;
    float slope = dmin / dmaj;
    for (int m = m0; m < m1; m++) {
        int n = FloorToInt(minor0 + (float(m) - major0) * slope + 0.5f);
        int px = r.xMajor ? m : n, py = r.xMajor ? n : m;
        if (px < x0 || px >= x1 || py < y0 || py >= y1) continue;
        span(py, px, px + 1);
    }
}

} // namespace coverage
} // namespace d3d9sw
