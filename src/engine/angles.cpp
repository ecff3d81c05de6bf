// Point rotation, heading and pitch approximations, the look-at camera and small geometric
// helpers.
#include "engine/engine_math.h"

#include <cmath>

// The shared output of the helpers below: smRotatePoint leaves a point here, smAnglesTo a pitch in
// x and a heading in y. The next such call overwrites it, so callers copy what they need at once.
smVEC3 TransformResult;

namespace {

inline int AbsInt(int v) {
    return v < 0 ? -v : v;
}

// The octant approximation shared by the heading helpers: the ratio of the shorter to the longer
// of two (|delta| + 1) values, scaled to 0..512.
struct Octant {
    int lo, hi, r;
    bool steep; // the second delta is the longer one
};

// Both deltas must be at least 1, since the longer is the divisor; callers add 1 for that reason.
// The angle is taken as linear in the ratio: 50 against 100 gives 256, or 22.5 degrees, where the
// true angle is about 26.6. The shorter delta must stay below 8388608 or the product with 256
// overflows.
inline Octant OctantOf(int da, int db) {
    Octant o;
    o.steep = db > da;
    o.lo = o.steep ? da : db;
    o.hi = o.steep ? db : da;
    o.r = (((o.lo * 256) / o.hi) * 512) >> 8;
    return o;
}

// Length along the longer axis corrected by the cosine of the octant angle.
inline int OctantLength(const Octant& o) {
    int c = CosTable[o.r] >> 8;
    // Keeps the division valid when the table entry is smaller than 256.
    if (c == 0) c = 1;
    return (o.hi * 256) / c;
}

} // namespace

// Turns about z, then x, then y; another order gives another point. The table values are cut to 13
// fraction bits, matching the shifts, so that the products fit 32 bits for offsets shorter than
// about 262144. Pass offsets, not world positions. A point straight along z turned by ay = 1024
// ends up along x.
void smRotatePoint(int x, int y, int z, int ax, int ay, int az) {
    ax &= ANGLE_MASK;
    ay &= ANGLE_MASK;
    az &= ANGLE_MASK;
    const int sX = SinTable32K[ax] >> 2, cX = CosTable32K[ax] >> 2;
    const int sY = SinTable32K[ay] >> 2, cY = CosTable32K[ay] >> 2;
    const int sZ = SinTable32K[az] >> 2, cZ = CosTable32K[az] >> 2;

    const int x1 = (x * cZ - y * sZ) >> 13;
    const int y1 = (x * sZ + y * cZ) >> 13;
    const int y2 = (y1 * cX - z * sX) >> 13;
    const int z1 = (y1 * sX + z * cX) >> 13;
    const int x2 = (x1 * cY + z1 * sY) >> 13;
    const int z2 = (z1 * cY - x1 * sY) >> 13;
    TransformResult.x = x2;
    TransformResult.y = y2;
    TransformResult.z = z2;
}

// Heading 0 looks along +z, 1024 along +x, 2048 along -z and 3072 along -x. The added 1 shows at
// short range: 100 straight along x gives 1020, not 1024. Equal points give 512. The result can be
// exactly 4096, so mask it before using it as a table index.
int smHeadingTo(int x1, int z1, int x2, int z2) {
    const int dx = AbsInt(x2 - x1) + 1;
    const int dz = AbsInt(z2 - z1) + 1;
    const bool a = x1 > x2;
    const bool b = z1 > z2;
    const Octant o = OctantOf(dx, dz);
    const int r = o.r;
    if (!o.steep) {
        if (!b) return a ? 3072 + r : 1024 - r;
        return a ? 3072 - r : 1024 + r;
    }
    if (!b) return a ? 4096 - r : r;
    return a ? 2048 + r : 2048 - r;
}

// A target below gives a pitch from 0 up to 1024, one level or above a pitch from 4096 down to
// 3072. A rise equal to the flat distance gives 3584. The level case can yield 4096 itself, which
// is why callers mask. TransformResult.z is left as it was.
void smAnglesTo(int x1, int y1, int z1, int x2, int y2, int z2) {
    const Octant o = OctantOf(AbsInt(x2 - x1) + 1, AbsInt(z2 - z1) + 1);
    TransformResult.y = smHeadingTo(x1, z1, x2, z2);

    const int d = OctantLength(o);
    const int dy = AbsInt(y2 - y1) + 1;
    const bool below = y1 > y2;
    const bool steep = dy > d;
    const int lo = steep ? d : dy;
    const int hi = steep ? dy : d;
    const int t = (((lo * 256) / hi) * 512) >> 8;
    int pitch;
    if (!below)
        pitch = steep ? 3072 + t : 4096 - t;
    else
        pitch = steep ? 1024 - t : t;
    TransformResult.x = pitch;
}

// The shortest signed turn, from -2047 to 2048, so an exact half turn comes out positive. From
// 4000 to 100 is -3900, corrected to 196. One full turn at most is corrected, so the inputs must
// lie less than about a turn and a half apart.
int AngleDelta(int from, int to) {
    int d = to - from;
    if (d > 2048) d -= 4096;
    if (d <= -2048) d += 4096;
    return d;
}

int smAnglesDeltaTo(const smVEC3& position, const smROT3& angles, int x, int y, int z) {
    smAnglesTo(position.x, position.y, position.z, x, y, z);
    const int pitch = TransformResult.x;
    const int heading = TransformResult.y;
    TransformResult.y = AngleDelta(angles.y, heading);
    TransformResult.x = AngleDelta(angles.x, pitch & ANGLE_MASK);
    return TransformResult.x;
}

int smSetLookAt(smLOOKAT* camera, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ) {
    camera->eye = {eyeX, eyeY, eyeZ};
    camera->target = {targetX, targetY, targetZ};

    const double dx = (double)(targetX - eyeX) / 256.0;
    // Negated so that a target below the eye gives a positive pitch, the same sense smAnglesTo
    // uses.
    const double dy = -(double)(targetY - eyeY) / 256.0;
    const double dz = (double)(targetZ - eyeZ) / 256.0;
    const double h = std::sqrt(dx * dx + dz * dz);
    const double len = std::sqrt(dy * dy + h * h);
    if (len == 0.0) {
        // No direction to look along: a level view down +z rather than a matrix of NaNs.
        Mat32KIdentity(camera->view);
        camera->pitch = 0;
        camera->heading = 0;
        return 1;
    }
    const float cosP = (float)(h / len);
    const float sinP = (float)(dy / len);
    float cosH = 0.0f, sinH = 1.0f;
    if (h != 0.0) {
        cosH = (float)(dz / h);
        sinH = (float)(dx / h);
    }

    smMATF pitchM, headingM, orient, view;
    MatFIdentity(pitchM);
    MatFRotXSinCos(pitchM, sinP, cosP);
    MatFIdentity(headingM);
    MatFRotYSinCos(headingM, sinH, cosH);
    MatFMultiply(orient, pitchM, headingM);
    // The inverse of the camera's own orientation turns world directions into view directions. It
    // is built from rotations alone, so the eye position is not in the matrix.
    MatFInverse(view, orient);
    Mat32KFromMatF(camera->view, view);

    smAnglesTo(eyeX, eyeY, eyeZ, targetX, targetY, targetZ);
    // These angles come from the octant approximation and can differ slightly from the exact
    // matrix above.
    camera->pitch = TransformResult.x & ANGLE_MASK;
    camera->heading = TransformResult.y & ANGLE_MASK;
    return 1;
}

// Swapping p1 and p2 flips the normal. Edge components up to 32767 keep the integer products in
// range. Points on one line have no normal: out is zeroed and 0 returned.
int smFaceNormal(const smVEC3& p0, const smVEC3& p1, const smVEC3& p2, smVEC3* out) {
    const int ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const int vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    const float nx = (float)(uy * vz - uz * vy);
    const float ny = (float)(uz * vx - ux * vz);
    const float nz = (float)(ux * vy - uy * vx);
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0.0f)) {
        *out = {0, 0, 0};
        return 0;
    }
    out->x = (int)((nx / len) * 32767.0f);
    out->y = (int)((ny / len) * 32767.0f);
    out->z = (int)((nz / len) * 32767.0f);
    return 1;
}

// 2048 gives 0.5; values outside 0 to 4096 are held at the ends.
float smDepthFromZ(int z) {
    float d = (float)z / 4096.0f;
    if (d < 0.0f) d = 0.0f;
    if (d > 1.0f) d = 1.0f;
    return d;
}

int VecDot(const smVEC3& a, const smVEC3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The normal is not brought to unit length, so the constant grows with the triangle and belongs
// with a normal of the same scale.
int smPlaneConstant(const smVEC3& p0, const smVEC3& p1, const smVEC3& p2) {
    const int ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const int vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    const smVEC3 n = {(uy * vz - uz * vy) >> 8, (uz * vx - ux * vz) >> 8, (ux * vy - uy * vx) >> 8};
    return VecDot(n, p1);
}

// The edge is outside: a difference equal to r on either axis returns 0.
int smInSquare(int x1, int y1, int x2, int y2, int r) {
    return (AbsInt(x2 - x1) < r && AbsInt(y2 - y1) < r) ? 1 : 0;
}

// First the flat length over x and z, then that length against the height, so the errors of both
// approximations add up.
int smApproxDistance(int x1, int y1, int z1, int x2, int y2, int z2) {
    const int flat = OctantLength(OctantOf(AbsInt(x2 - x1) + 1, AbsInt(z2 - z1) + 1));
    return OctantLength(OctantOf(flat, AbsInt(y2 - y1) + 1));
}
