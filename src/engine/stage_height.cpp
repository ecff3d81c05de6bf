// Terrain queries: the height of the ground under a point, floors and ceilings near a height, the
// tilt of a sloped floor, segment tests against solid faces and the move check. Every query
// reads only the faces listed in the grid cells around its point, in 32-bit integer arithmetic.
#include <cstdint>
#include <cstdlib>

#include "engine/materials.h"
#include "engine/stage.h"

// Answers questions about the ground by gathering nearby faces and testing them one at a time.
// Window queries call CollectFaces, which fills the shared StageFaceList, and then measure faces
// with FaceHeight or test them with SegmentsHitFace. The top-height lookups and CheckSegmentCells
// read the cell lists directly. The list and the stage's queryStamp are shared state that the next
// collection overwrites, so a query must be done with its faces before another starts. Positions
// are in 1/256 map units, and STAGE_NO_HEIGHT means no surface was found.
smSTAGE_FACE* StageFaceList[STAGE_COLLECT_MAX];
int StageFaceCount = 0;
// Counts faces dropped because the list was full. CollectFaces adds to it and does not reset it,
// so it covers many queries.
int StageFaceOverflow = 0;
int StageStepLimit = STAGE_STEP_LIMIT;
// Left by CheckMove as soon as an attempt has found a floor, even if that attempt is then refused.
int StageMoveUpperHeight = STAGE_NO_HEIGHT;
// May be null, in which case a sliding move is not checked against other characters.
int (*CharStandsNear)(int x, int y, int z) = nullptr;

namespace {

// The window queries look at the point's cell and the cells before it along x and z.
constexpr int kWindowOffset = 16384;
constexpr int kWindowSize = 32768;
constexpr int kMoveWindowSize = 49152; // the point's cell and one cell each way
// Half the height band of a collection beyond the query's own span (the whole grid).
constexpr int kBand = 4194304;
// Ten map units above the query height divide floors from ceilings. A surface less than that above
// y can be a floor, one more than that above can be a ceiling, and one exactly there is neither.
constexpr int kFloorLimit = 2560;
// Probe lines of the move check run 12 map units above the feet and that far past the goal.
constexpr int kProbeLift = 3072;
// Angles run 4,096 to a full turn, so 768 is 67.5 degrees.
constexpr int kTurn = 768;

// A face without a material (the stage has no material set) counts as solid, opaque ground.
inline int32_t UseFlags(const smSTAGE& s, const smSTAGE_FACE* f) {
    // The capacity test also covers a material number past the set, which gets the same solid
    // default and is not used as an index.
    if (!s.materialSet || !s.materials || f->material >= s.materialSet->capacity) return STAGE_MTRL_SOLID;
    return s.materials[f->material].useFlags;
}
inline float Transparency(const smSTAGE& s, const smSTAGE_FACE* f) {
    if (!s.materialSet || !s.materials || f->material >= s.materialSet->capacity) return 0.0f;
    return s.materials[f->material].transparency;
}
inline bool Solid(const smSTAGE& s, const smSTAGE_FACE* f) {
    return UseFlags(s, f) & STAGE_MTRL_SOLID;
}

// Wraps around the 256-cell grid: a coordinate of -1 shifts to -1 and the mask makes it 255, so
// negative positions still index the table.
inline int Column(int coordinate) {
    return (coordinate >> STAGE_CELL_SHIFT) & 255;
}

inline smVEC3 Point(const smSTAGE_VERTEX& v) {
    return smVEC3{v.x, v.y, v.z};
}

// Shifts as unsigned because shifting a negative int is not defined in older C++. -3 becomes -768;
// values too large for 24 bits wrap.
inline int Shl8(int v) {
    return int(uint32_t(v) << 8);
}

// Truncating division.
// Mend: the one quotient that overflows (the most negative value by -1) wraps, as the rest of
// the arithmetic does, instead of stopping the process. Only a damaged stage gets there.
inline int Div(int a, int b) {
    // The caller must rule out b = 0. The result is cut toward zero, so -7 / 2 gives -3.
    return b == -1 ? int(0u - uint32_t(a)) : a / b;
}

} // namespace

// Sorts the corners by z, finds where the line at z enters and leaves the triangle, and
// interpolates the height between these two points. Returns STAGE_NO_HEIGHT when (x, z) lies
// outside the triangle seen from above; points on the border count as inside.
int smSTAGE::FaceHeight(const smSTAGE_FACE* face, int x, int z) const {
    const smSTAGE_VERTEX* P[3] = {&vertices[face->v[0]], &vertices[face->v[1]], &vertices[face->v[2]]};
    int l = 0;
    if (P[1]->z < P[l]->z) l = 1;
    if (P[2]->z < P[l]->z) l = 2;
    // h starts on a corner other than l and the loop skips l, so the three indices stay distinct
    // even when corners share the same z.
    int h = l == 1 ? 2 : 1;
    for (int k = 0; k < 3; ++k)
        if (k != l && P[k]->z > P[h]->z) h = k;
    int m = 0;
    while (m == l || m == h)
        ++m;
    const smSTAGE_VERTEX &L = *P[l], &H = *P[h], &M = *P[m];
    if (z < L.z || z > H.z) return STAGE_NO_HEIGHT;
    // Both ends of the span at z lie within the triangle's own x range, so a point outside that
    // range is outside the span: most faces of a cell end here, before any division.
    if ((x < L.x && x < H.x && x < M.x) || (x > L.x && x > H.x && x > M.x)) return STAGE_NO_HEIGHT;

    const int dLH = H.z - L.z;
    // Slopes carry 8 fractional bits. An edge that moves 500 in x over 1000 in z has slope 128,
    // and 250 along z gives 250 * 128 >> 8 = 125. An edge with no extent in z gets slope 0 instead
    // of a division by zero.
    const int sLH = dLH ? Div(Shl8(H.x - L.x), dLH) : 0;
    int xA = L.x + (((z - L.z) * sLH) >> 8), xB;
    // A z equal to the middle corner's takes the upper edge, whose start is that corner. This also
    // handles a triangle with a flat low side, where the low-to-middle edge has no extent.
    const bool lower = z < M.z; // on the low-to-middle edge, else on the middle-to-high edge
    if (lower) {
        const int dLM = M.z - L.z;
        xB = L.x + (((z - L.z) * (dLM ? Div(Shl8(M.x - L.x), dLM) : 0)) >> 8);
    } else {
        const int dMH = H.z - M.z;
        xB = M.x + (((z - M.z) * (dMH ? Div(Shl8(H.x - M.x), dMH) : 0)) >> 8);
    }
    if (x < (xA < xB ? xA : xB) || x > (xA < xB ? xB : xA)) return STAGE_NO_HEIGHT;

    // Heights are computed after the x test, so a miss costs no divisions for y.
    int yA = L.y + (((z - L.z) * (dLH ? Div(Shl8(H.y - L.y), dLH) : 0)) >> 8), yB;
    if (lower) {
        const int dLM = M.z - L.z;
        yB = L.y + (((z - L.z) * (dLM ? Div(Shl8(M.y - L.y), dLM) : 0)) >> 8);
    } else {
        const int dMH = H.z - M.z;
        yB = M.y + (((z - M.z) * (dMH ? Div(Shl8(H.y - M.y), dMH) : 0)) >> 8);
    }
    // Puts the left end first, which keeps the divisor below positive. The heights must be swapped
    // along with the x values.
    if (xA > xB) {
        int t = xA;
        xA = xB;
        xB = t;
        t = yA;
        yA = yB;
        yB = t;
    }
    // At a corner the span has no width and the division below would be by zero.
    if (xA == xB) return yA;
    // With heights 100 and 300 at x = 0 and 400, the slope is 200 * 256 / 400 = 128, and x = 100
    // gives 100 + (100 * 128 >> 8) = 150.
    return yA + ((Div(Shl8(yB - yA), xB - xA) * (x - xA)) >> 8);
}

// The dot product of the face normal with the vector from the first corner to p: positive on the
// side the stored normal points to. Both factors lose 4 bits to keep the products small, so a
// point very close to the plane can come out as 0.
int smSTAGE::PlaneSide(const smSTAGE_FACE* face, const smVEC3* p) const {
    const smSTAGE_VERTEX& A = vertices[face->v[0]];
    return ((p->z - A.z) >> 4) * (face->nz >> 4) + ((p->y - A.y) >> 4) * (face->ny >> 4) +
           ((p->x - A.x) >> 4) * (face->nx >> 4);
}

// Gives the side of the plane through P, Q and R on which S lies, as the sign of (Q - P) x (R - P)
// dotted with S - P. With P at the origin, Q = (640, 0, 0), R = (0, 0, 640) and S = (0, 640, 0)
// the result is -250; swapping Q and R makes it 250. Callers depend on that order.
int smTriangleSide(const smVEC3* P, const smVEC3* Q, const smVEC3* R, const smVEC3* S) {
    // Mend: the products of faces beyond a hundred map units outgrow 32 bits, and a wrapped
    // product put the point on the wrong side (a long wall let units through): they are taken in
    // 64 bits with the same scaling, and the result, which only its sign matters for, is held to
    // the int range.
    const int64_t ax = (Q->x - P->x) >> 6, ay = (Q->y - P->y) >> 6, az = (Q->z - P->z) >> 6;
    const int64_t bx = (R->x - P->x) >> 6, by = (R->y - P->y) >> 6, bz = (R->z - P->z) >> 6;
    const int64_t cx = (ay * bz - az * by) >> 2;
    const int64_t cy = (az * bx - ax * bz) >> 2;
    const int64_t cz = (ax * by - ay * bx) >> 2;
    const int64_t side = cx * ((S->x - P->x) >> 6) + cy * ((S->y - P->y) >> 6) + cz * ((S->z - P->z) >> 6);
    return side > INT32_MAX ? INT32_MAX : side < INT32_MIN ? INT32_MIN : static_cast<int>(side);
}

// Fills StageFaceList with the faces of the window's cells that have a corner strictly between
// yLow and yHigh, and returns how many. Materials are not looked at, so callers filter for solid
// faces themselves.
int smSTAGE::CollectFaces(int x0, int z0, int width, int depth, int yHigh, int yLow) {
    StageFaceCount = 0;
    // A face listed in several cells is taken once: the first meeting stamps it, later ones see
    // the stamp and move on.
    const uint32_t s = ++queryStamp;
    const int cx0 = Column(x0), cz0 = Column(z0);
    // Whole cells are counted, so the window starts at the cell holding (x0, z0) and covers two
    // columns for 32768 or three for 49152.
    const int nx = width >> STAGE_CELL_SHIFT, nz = depth >> STAGE_CELL_SHIFT;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const int32_t* list = cells[(((cx0 + i) & 255) << 8) | ((cz0 + j) & 255)];
            if (!list) continue;
            for (int k = 1; k <= list[0]; ++k) {
                smSTAGE_FACE* f = &faces[list[k]];
                if (f->queryStamp == s) continue;
                // Stamped before the height test, so a face rejected by the band is not tested
                // again in the next cell.
                f->queryStamp = s;
                const int ya = vertices[f->v[0]].y, yb = vertices[f->v[1]].y, yc = vertices[f->v[2]].y;
                if (!((yLow < ya && ya < yHigh) || (yLow < yb && yb < yHigh) || (yLow < yc && yc < yHigh)))
                    continue;
                // A full list leaves the rest of the window unread rather than writing past it.
                if (StageFaceCount >= STAGE_COLLECT_MAX) {
                    ++StageFaceOverflow;
                    continue;
                }
                StageFaceList[StageFaceCount++] = f;
            }
        }
    }
    // Leaves the stage on a stamp that none of the faces just visited carries.
    ++queryStamp;
    return StageFaceCount;
}

namespace {

// The highest face of the point's cell over the point, of the solid faces only or of all.
int CellTopHeight(smSTAGE& s, int x, int z, bool solidOnly) {
    // An unready stage gives 0, not STAGE_NO_HEIGHT, so the result alone does not tell it from
    // ground at height 0.
    if (!s.ready) return 0;
    const int32_t* list = s.cells[(Column(x) << 8) | Column(z)];
    if (!list) return STAGE_EMPTY_CELL;
    // The start value is also the answer when the cell has faces but none over the point.
    int r = STAGE_EMPTY_CELL;
    for (int k = 1; k <= list[0]; ++k) {
        const smSTAGE_FACE* f = &s.faces[list[k]];
        if (solidOnly && !Solid(s, f)) continue;
        const int h = s.FaceHeight(f, x, z);
        if (h != STAGE_NO_HEIGHT && h > r) r = h;
    }
    ++s.queryStamp;
    return r;
}

} // namespace

// Reads the one cell under the point and leaves StageFaceList alone, so it can be called while a
// collection is in use.
int smSTAGE::TopHeight(int x, int z) {
    return CellTopHeight(*this, x, z, true);
}

int smSTAGE::TopHeightAny(int x, int z) {
    return CellTopHeight(*this, x, z, false);
}

// Returns the highest solid surface less than 2560 above y, however far below it may lie. With y =
// 1000 and surfaces at 500, 3000 and 4000 the answer is 3000, since 4000 is 3000 above. span
// widens the band of the collection and does not limit the result.
int smSTAGE::FindFloor(int x, int y, int z, int span) {
    if (!ready) return STAGE_NO_HEIGHT;
    if (!CollectFaces(x - kWindowOffset, z - kWindowOffset, kWindowSize, kWindowSize, y + span + kBand,
                      y - span - kBand))
        return STAGE_NO_HEIGHT;
    int best = STAGE_NO_HEIGHT;
    for (int i = 0; i < StageFaceCount; ++i) {
        const smSTAGE_FACE* f = StageFaceList[i];
        if (!Solid(*this, f)) continue;
        const int h = FaceHeight(f, x, z);
        if (h != STAGE_NO_HEIGHT && h - y < kFloorLimit && h > best) best = h;
    }
    return best;
}

// Works like FindFloor but takes faces that are both solid and marked for tilt. On success it
// moves the point onto the floor and sets the x and z angles; on failure it returns 0 with both
// arguments unchanged.
int smSTAGE::GetFloorTilt(smVEC3* point, smROT3* angles, int span) {
    if (!ready) return 0;
    const int x = point->x, y = point->y, z = point->z;
    if (!CollectFaces(x - kWindowOffset, z - kWindowOffset, kWindowSize, kWindowSize, y + span + kBand,
                      y - span - kBand))
        return 0;
    int best = STAGE_NO_HEIGHT;
    const smSTAGE_FACE* found = nullptr;
    for (int i = 0; i < StageFaceCount; ++i) {
        const smSTAGE_FACE* f = StageFaceList[i];
        const int32_t flags = UseFlags(*this, f);
        if ((flags & (STAGE_MTRL_SOLID | STAGE_MTRL_TILT)) != (STAGE_MTRL_SOLID | STAGE_MTRL_TILT)) continue;
        const int h = FaceHeight(f, x, z);
        if (h != STAGE_NO_HEIGHT && h - y < kFloorLimit && h > best) {
            best = h;
            found = f;
        }
    }
    if (!found) return 0;
    // Places the point one map unit above the surface.
    point->y = best + 256;
    // The normal's z and y parts give the x angle, its x and y parts the z angle. angles->y is
    // left as it was.
    angles->x = smHeadingTo(0, -1024, found->nz, found->ny);
    angles->z = smHeadingTo(0, -1024, found->nx, found->ny);
    return 1;
}

// Returns the distance from y to the nearest solid surface, above or below, or 0 when one is
// within the tolerance. With y = 1000 and a surface at 950 the gap is 50; a tolerance of 64 turns
// it into 0.
int smSTAGE::GetFloorGap(int x, int y, int z, int tolerance) {
    if (!ready) return STAGE_NO_HEIGHT;
    if (!CollectFaces(x - kWindowOffset, z - kWindowOffset, kWindowSize, kWindowSize, y + kBand, y - kBand))
        return STAGE_NO_HEIGHT;
    int best = STAGE_NO_HEIGHT;
    bool any = false;
    for (int i = 0; i < StageFaceCount; ++i) {
        const smSTAGE_FACE* f = StageFaceList[i];
        if (!Solid(*this, f)) continue;
        const int h = FaceHeight(f, x, z);
        if (h == STAGE_NO_HEIGHT) continue;
        int g = h - y;
        // Negated as unsigned, so the most negative int wraps instead of overflowing.
        if (g < 0) g = int(0u - uint32_t(g));
        if (g <= tolerance) return 0;
        // any lets the first surface in regardless of best, whose start value is a marker and not
        // a distance.
        if (!any || g < best) best = g;
        any = true;
    }
    return any ? best : STAGE_NO_HEIGHT;
}

// The condition and the result use different surfaces. Some solid surface must lie strictly
// between y and y + d, but the highest one over the point is returned: with y = 0, d = 1000 and
// surfaces at 500 and 5000, the answer is 5000. With none between the result is 0, and with no
// faces collected it is STAGE_NO_HEIGHT.
int smSTAGE::GetFloorIfBetween(int x, int y, int z, int d) {
    if (!ready) return STAGE_NO_HEIGHT;
    if (!CollectFaces(x - kWindowOffset, z - kWindowOffset, kWindowSize, kWindowSize, y + d + kBand,
                      y - d - kBand))
        return STAGE_NO_HEIGHT;
    int best = STAGE_NO_HEIGHT, between = 0;
    for (int i = 0; i < StageFaceCount; ++i) {
        const smSTAGE_FACE* f = StageFaceList[i];
        if (!Solid(*this, f)) continue;
        const int h = FaceHeight(f, x, z);
        if (h == STAGE_NO_HEIGHT) continue;
        if (h > best) best = h;
        if (y < h && h < y + d) ++between;
    }
    return between ? best : 0;
}

// Returns the lowest solid surface more than 2560 above y, or STAGE_NO_HEIGHT when there is none.
int smSTAGE::GetCeiling(int x, int y, int z, int span) {
    if (!ready) return STAGE_NO_HEIGHT;
    if (!CollectFaces(x - kWindowOffset, z - kWindowOffset, kWindowSize, kWindowSize, y + span + kBand,
                      y - span - kBand))
        return STAGE_NO_HEIGHT;
    int best = STAGE_NO_HEIGHT;
    bool any = false;
    for (int i = 0; i < StageFaceCount; ++i) {
        const smSTAGE_FACE* f = StageFaceList[i];
        if (!Solid(*this, f)) continue;
        const int h = FaceHeight(f, x, z);
        if (h == STAGE_NO_HEIGHT || h - y <= kFloorLimit) continue;
        if (!any || h < best) best = h;
        any = true;
    }
    return best;
}

// segments holds six ints for each segment, the start point and then the end point. Returns 1 at
// the first one that hits.
int smSTAGE::SegmentsHitFace(const smSTAGE_FACE* face, const int* segments, int count) const {
    const smVEC3 A = Point(vertices[face->v[0]]), B = Point(vertices[face->v[1]]),
                 C = Point(vertices[face->v[2]]);
    int yMin = A.y, yMax = A.y;
    if (B.y < yMin) yMin = B.y;
    if (B.y > yMax) yMax = B.y;
    if (C.y < yMin) yMin = C.y;
    if (C.y > yMax) yMax = C.y;
    for (int i = 0; i < count; ++i) {
        const int* s = segments + i * 6;
        const smVEC3 start{s[0], s[1], s[2]}, end{s[3], s[4], s[5]};
        const bool startOutside = start.y < yMin || start.y > yMax;
        const bool endOutside = end.y < yMin || end.y > yMax;
        // A cheap test before the plane maths: at least one end must lie within the face's own
        // height range, limits included.
        if (startOutside && endOutside) continue;
        const int u = PlaneSide(face, &start), v = PlaneSide(face, &end);
        // The ends must lie on different sides. An end exactly on the plane counts as behind, so a
        // segment that starts in front and just touches the plane still qualifies.
        if (!((u > 0 && v <= 0) || (v > 0 && u <= 0))) continue;
        smVEC3 D;
        // D runs along the segment toward the front of the face, whichever end is in front. The
        // sign tests below depend on that direction. The factor 256 keeps short segments from
        // vanishing in the >> 6 of smTriangleSide: a length of 10 becomes 2560, then 40.
        if (u <= 0)
            D = {(end.x - start.x) * 256, (end.y - start.y) * 256, (end.z - start.z) * 256};
        else
            D = {(start.x - end.x) * 256, (start.y - end.y) * 256, (start.z - end.z) * 256};
        const smVEC3 AD{A.x + D.x, A.y + D.y, A.z + D.z}, BD{B.x + D.x, B.y + D.y, B.z + D.z},
            CD{C.x + D.x, C.y + D.y, C.z + D.z};
        // Each call tests a plane through one edge and parallel to the segment. Being on the inner
        // side of all three means the segment's line passes through the triangle; 0 counts, so a
        // hit on an edge is a hit.
        if (smTriangleSide(&A, &B, &AD, &start) <= 0 && smTriangleSide(&B, &C, &BD, &start) <= 0 &&
            smTriangleSide(&C, &A, &CD, &start) <= 0)
            return 1;
    }
    return 0;
}

// The same method as SegmentsHitFace, but the side comes from the corners and not from a stored
// normal. The edge tests are strict, so a line that passes exactly through an edge is a miss.
int smSegmentHitsTriangle(const smVEC3* P0, const smVEC3* P1, const smVEC3* P2, const smVEC3* A,
                          const smVEC3* B) {
    const int u = smTriangleSide(P0, P1, P2, A), v = smTriangleSide(P0, P1, P2, B);
    if (!((u > 0 && v <= 0) || (v > 0 && u <= 0))) return 0;
    smVEC3 D;
    if (u <= 0)
        D = {(B->x - A->x) * 16, (B->y - A->y) * 16, (B->z - A->z) * 16};
    else
        D = {(A->x - B->x) * 16, (A->y - B->y) * 16, (A->z - B->z) * 16};
    const smVEC3 D0{P0->x + D.x, P0->y + D.y, P0->z + D.z}, D1{P1->x + D.x, P1->y + D.y, P1->z + D.z},
        D2{P2->x + D.x, P2->y + D.y, P2->z + D.z};
    return smTriangleSide(P0, P1, &D0, A) < 0 && smTriangleSide(P1, P2, &D1, A) < 0 &&
           smTriangleSide(P2, P0, &D2, A) < 0;
}

// Ignores the height of p: R lies straight below the start of the edge, so each test plane is
// vertical. The corner order matters. For (0, 0, 0), (640, 0, 0), (0, 0, 640) a point at x = z =
// 160 gives 1; with the last two corners swapped it gives 0. Points on an edge give 0.
int smPointOverTriangle(const smSTAGE_VERTEX* a, const smSTAGE_VERTEX* b, const smSTAGE_VERTEX* c,
                        const smVEC3* p) {
    const smSTAGE_VERTEX* e[3][2] = {{a, b}, {b, c}, {c, a}};
    for (auto& edge : e) {
        const smVEC3 P = Point(*edge[0]), Q = Point(*edge[1]), R{edge[0]->x, edge[0]->y - 8192, edge[0]->z};
        if (smTriangleSide(&P, &Q, &R, p) >= 0) return 0;
    }
    return 1;
}

// Returns where the segment meets the plane in eighths of its length from a, 0 to 8, or -1 when
// both ends lie on the same side.
int smSegmentPlanePoint(const smVEC3* planePoint, const smVEC3* normal, const smVEC3* a, const smVEC3* b) {
    const int px = planePoint->x / 32, py = planePoint->y / 32, pz = planePoint->z / 32;
    const int64_t da = int64_t(a->x / 32 - px) * normal->x + int64_t(a->y / 32 - py) * normal->y +
                       int64_t(a->z / 32 - pz) * normal->z;
    const int64_t db = int64_t(b->x / 32 - px) * normal->x + int64_t(b->y / 32 - py) * normal->y +
                       int64_t(b->z / 32 - pz) * normal->z;
    if ((da > 0 && db > 0) || (da < 0 && db < 0)) return -1;
    if (da == db) return 0; // the segment lies in the plane
    // da and db are not on the same side here, so the quotient stays within 0 and 8. With da = 300
    // and db = -100 it is 2400 / 400 = 6, three quarters of the way to b.
    return int(da * 8 / (da - db));
}

// Tests the endless plane of the face, not its edges, so a crossing far outside the triangle
// counts as well.
int smSTAGE::SegmentCrossesPlane(const smSTAGE_FACE* face, const smVEC3* a, const smVEC3* b) const {
    const smVEC3 A = Point(vertices[face->v[0]]);
    const smVEC3 n{face->nx, face->ny, face->nz};
    return smSegmentPlanePoint(&A, &n, a, b) >= 0;
}

// Returns 1 for a hit, the reverse of CheckSegment. It looks at the cells of the two ends and not
// at cells between them, so it suits short segments. When both ends share a cell, the stamps make
// the second pass skip each face.
int smSTAGE::CheckSegmentCells(const smVEC3* start, const smVEC3* end) {
    const uint32_t s = ++queryStamp;
    const int32_t* lists[2] = {cells[(Column(end->x) << 8) | Column(end->z)],
                               cells[(Column(start->x) << 8) | Column(start->z)]};
    for (const int32_t* list : lists) {
        if (!list) continue;
        for (int k = 1; k <= list[0]; ++k) {
            smSTAGE_FACE* f = &faces[list[k]];
            if (f->queryStamp == s) continue;
            f->queryStamp = s;
            if (!Solid(*this, f)) continue;
            const smVEC3 A = Point(vertices[f->v[0]]), B = Point(vertices[f->v[1]]),
                         C = Point(vertices[f->v[2]]);
            if (smSegmentHitsTriangle(&A, &B, &C, start, end)) return 1;
        }
    }
    return 0;
}

// Writes four segments, 24 ints: forward lines at knee and upper height, then two bars across
// their far ends. With d = 1024, w = 4096 and h = 8192 the lines reach 4096 ahead, the upper ones
// sit at 6144 and the bars run 1024 to each side.
void smBuildMoveProbes(const smVEC3* P, const smROT3* angles, int d, int w, int h, smVEC3* destination,
                       int* segments) {
    const int q = w >> 2, e = d + kProbeLift, t = h - (h >> 2);
    auto at = [&](int a, int b, int c, int* out) {
        // The result arrives in the global TransformResult, so it must be copied out before the
        // next rotation.
        smRotatePoint(a, b, c, angles->x, angles->y, angles->z);
        out[0] = P->x + TransformResult.x;
        out[1] = P->y + TransformResult.y;
        out[2] = P->z + TransformResult.z;
    };
    int dest[3];
    at(0, 0, d, dest);
    *destination = smVEC3{dest[0], dest[1], dest[2]};
    at(0, kProbeLift, 0, segments + 0);
    at(0, kProbeLift, e, segments + 3);
    at(0, t, 0, segments + 6);
    at(0, t, e, segments + 9);
    at(-q, kProbeLift, e, segments + 12);
    at(q, kProbeLift, e, segments + 15);
    at(-q, t, e, segments + 18);
    at(q, t, e, segments + 21);
}

// Tries straight ahead, then a turn to either side at half the distance. Returns 1, 2 or 3 for the
// attempt that worked and writes its end point with the floor height as y; returns 0 and leaves
// destination alone when none did.
int smSTAGE::CheckMove(const smVEC3* position, const smROT3* angles, int distance, int width, int height,
                       int sliding, smVEC3* destination) {
    if (!ready) return 0;
    const smVEC3 P = *position;
    // Mend: the cells after the point's too. With the point's cell and the cells before it only, a
    // step across a cell line onto a face that begins at that line (a ground grid laid on the
    // cells) found no floor there and stood as a wall: the unit ran on the spot.
    if (!CollectFaces(P.x - kWindowOffset, P.z - kWindowOffset, kMoveWindowSize, kMoveWindowSize,
                      P.y + height + kBand, P.y - height - kBand))
        return 0;
    // The mask keeps a turned yaw within one full turn: 100 - 768 = -668 becomes 3428.
    const int yaws[3] = {angles->y, (angles->y - kTurn) & 4095, (angles->y + kTurn) & 4095};
    int d = distance;
    for (int k = 0; k < 3; ++k) {
        // Halved once, before the second attempt, so both turned attempts use the same shorter
        // step.
        if (k == 1) d >>= 1;
        const smROT3 A{angles->x, yaws[k], angles->z};
        smVEC3 D;
        int segments[24];
        smBuildMoveProbes(&P, &A, d, width, height, &D, segments);

        int F = STAGE_NO_HEIGHT, U = STAGE_NO_HEIGHT;
        for (int i = 0; i < StageFaceCount; ++i) {
            const smSTAGE_FACE* f = StageFaceList[i];
            const int32_t flags = UseFlags(*this, f);
            if (flags & STAGE_MTRL_SOLID) {
                const int h = FaceHeight(f, D.x, D.z);
                // Limits how far up a step may go, not how far down: a floor well below the goal
                // is accepted.
                if (h != STAGE_NO_HEIGHT && h - D.y < StageStepLimit && h > F) F = h;
            } else if (Transparency(*this, f) > 0.1f || (flags & STAGE_MTRL_UPPER)) {
                const int h = FaceHeight(f, D.x, D.z);
                // Needs no test for STAGE_NO_HEIGHT, because U starts at that value and an equal
                // height does not replace it.
                if (h > U) U = h;
            }
        }
        if (F == STAGE_NO_HEIGHT) continue;
        StageMoveUpperHeight = U;
        const int head = F + (height >> 1);
        // Refuses a spot where the upper surface lies 10 to 15 map units above the middle of the
        // body. With F = 1000 and height 8192, head is 5096 and U from 7657 to 8935 is refused.
        if (U != STAGE_NO_HEIGHT && head + 2560 < U && U < head + 3840) continue;

        bool blocked = false;
        for (int i = 0; i < StageFaceCount && !blocked; ++i) {
            const smSTAGE_FACE* f = StageFaceList[i];
            if (Solid(*this, f) && SegmentsHitFace(f, segments, 4)) blocked = true;
        }
        if (blocked) continue;

        if (sliding) {
            // A sliding move accepts just the turned attempts, so its result is 2, 3 or 0.
            if (k == 0) continue;
            if (CharStandsNear && CharStandsNear(D.x, F, D.z)) continue;
        }
        *destination = smVEC3{D.x, F, D.z};
        return k + 1;
    }
    return 0;
}

// Moves the point by the full distance even when a solid face is in the way; the result tells
// whether the path was clear (1) or hit (0). If the collection finds no faces, it returns 1 with
// the point unchanged.
int smSTAGE::StepAlong(smVEC3* point, const smROT3* angles, int distance) {
    if (!ready) return 0;
    const smVEC3 P = *point;
    if (!CollectFaces(P.x - kWindowOffset, P.z - kWindowOffset, kWindowSize, kWindowSize, P.y + 16384,
                      P.y - 16384))
        return 1;
    smRotatePoint(0, 0, distance, angles->x, angles->y, angles->z);
    const smVEC3 D{P.x + TransformResult.x, P.y + TransformResult.y, P.z + TransformResult.z};
    const int segment[6] = {P.x, P.y, P.z, D.x, D.y, D.z};
    int hit = 0;
    for (int i = 0; i < StageFaceCount && !hit; ++i)
        if (Solid(*this, StageFaceList[i]) && SegmentsHitFace(StageFaceList[i], segment, 1)) hit = 1;
    *point = D;
    return hit ? 0 : 1;
}

// Returns 1 when no collected solid face is hit, 0 for a hit or an unready stage. Faces come from
// the window around the start and within 128 map units of its height, so the far part of a long
// segment is not tested against faces listed elsewhere.
int smSTAGE::CheckSegment(int sx, int sy, int sz, int ex, int ey, int ez) {
    if (!ready) return 0;
    if (!CollectFaces(sx - kWindowOffset, sz - kWindowOffset, kWindowSize, kWindowSize, sy + 32768,
                      sy - 32768))
        return 1;
    const int segment[6] = {sx, sy, sz, ex, ey, ez};
    for (int i = 0; i < StageFaceCount; ++i)
        if (Solid(*this, StageFaceList[i]) && SegmentsHitFace(StageFaceList[i], segment, 1)) return 0;
    return 1;
}
