// The part of the terrain grid that the camera sees: four corner rays are dropped onto the
// ground, the quadrilateral they span is widened a little and scanned into per-row column bounds.
#include "engine/engine_math.h"

smVIEW_FOOTPRINT ViewFootprint;

namespace {

const int CornerPitchOffset[4] = {523, 523, -501, -501};
const int CornerYawOffset[4] = {523, -501, -501, 523};
// The first corner's pitch offset plus a quarter turn: past it the near corners swap sides.
constexpr int FlippedPitchStart = 523 + 1024;

inline int Sin(int a) {
    return SinTable[a & ANGLE_MASK];
}
inline int Cos(int a) {
    return CosTable[a & ANGLE_MASK];
}

// Scans the edges from the top corner round in one direction into bounds[], until the edge that
// ends at the bottom corner.
void ScanSide(smVIEW_FOOTPRINT& f, int direction, int* bounds) {
    const int bottom = f.order[3];
    int c = f.order[0];
    for (int edges = 0; edges < 4; ++edges) {
        const int n = (c + direction) & 3;
        const int dz = f.Z[n] - f.Z[c];
        const int slope = dz != 0 ? ((f.X[n] - f.X[c]) << 16) / dz : 0;
        int x = f.X[c] << 16;
        for (int r = f.Z[c]; r < f.Z[n]; ++r) {
            bounds[r & 255] = x >> 16;
            x += slope;
        }
        if (n == bottom) break;
        c = n;
    }
}

} // namespace

void SetViewCornerRanges() {
    for (int& r : ViewFootprint.range)
        r = FarViewDistance;
}

void SetViewCornerAngles() {
    smVIEW_FOOTPRINT& f = ViewFootprint;
    for (int i = 0; i < 4; ++i) {
        int p = (f.pitch + CornerPitchOffset[i]) & ANGLE_MASK;
        if (p > 2048) p = 0;
        f.cornerPitch[i] = p;
        f.cornerYaw[i] = (f.yaw + CornerYawOffset[i]) & ANGLE_MASK;
    }
    if (f.pitch > 2048) f.pitch = 0;
}

void ProjectViewCorner(int i) {
    smVIEW_FOOTPRINT& f = ViewFootprint;
    const int sP = Sin(f.cornerPitch[i]), cP = Cos(f.cornerPitch[i]);
    const int sY = Sin(f.cornerYaw[i]), cY = Cos(f.cornerYaw[i]);
    const int L = f.range[i];
    const int H = f.camHeight;
    f.behind[i] = 0;
    const int t = sP != 0 ? (H * 65536) / sP : -1;
    int d;
    if (t >= 0 && t <= L) {
        f.hit[i] = 1;
        d = (t * cP) >> 16;
        if (d < 0) f.behind[i] = 1;
    } else {
        // The ray ends in the air: carry its end down to the ground along the view's own pitch.
        f.hit[i] = 0;
        const int h1 = H - ((L * sP) >> 16);
        const int d0 = (L * cP) >> 16;
        const int cosPitch = Cos(f.pitch);
        const int k = cosPitch != 0 ? (h1 * 65536) / cosPitch : 65536;
        d = d0 - ((Sin(f.pitch) * k) >> 16);
    }
    f.X[i] = (((d * sY) >> 16) + f.camX) >> 6;
    f.Z[i] = (((d * cY) >> 16) + f.camZ) >> 6;
}

int BuildViewFootprint() {
    smVIEW_FOOTPRINT& f = ViewFootprint;
    int hits = 0;
    for (int i = 0; i < 4; ++i) {
        ProjectViewCorner(i);
        f.order[i] = i;
        hits += f.hit[i];
    }
    if (hits == 0) return 0;

    // Two neighbouring corners that fell behind the camera have crossed over: swap them back.
    int behindCount = 0, firstBehind = -1;
    for (int i = 0; i < 4; ++i)
        if (f.behind[i]) {
            if (firstBehind < 0) firstBehind = i;
            ++behindCount;
        }
    if (behindCount == 2) {
        int a = firstBehind, b = -1;
        if (f.behind[(a + 1) & 3])
            b = (a + 1) & 3;
        else if (a == 0 && f.behind[3])
            b = 3;
        if (b >= 0) {
            const int x = f.X[a], z = f.Z[a];
            f.X[a] = f.X[b];
            f.Z[a] = f.Z[b];
            f.X[b] = x;
            f.Z[b] = z;
        }
    }

    // Widen sideways by 5 map units.
    const int s5 = (5 * Sin(f.yaw)) >> 16, c5 = (5 * Cos(f.yaw)) >> 16;
    const bool flipped = f.pitch >= FlippedPitchStart && f.pitch < 2048;
    const int sideA = flipped ? -1 : 1; // corners 0 and 3
    for (int i = 0; i < 4; ++i) {
        const int side = (i == 0 || i == 3) ? sideA : -sideA;
        f.X[i] += side * c5;
        f.Z[i] -= side * s5;
    }

    // Lengthen: near corners back, far corners forward.
    const int a = (f.yaw + 1024) & ANGLE_MASK;
    const int s5l = (5 * Sin(a)) >> 16, c5l = (5 * Cos(a)) >> 16;
    for (int i = 0; i < 4; ++i) {
        const int side = i < 2 ? 1 : -1;
        f.X[i] += side * c5l;
        f.Z[i] -= side * s5l;
    }

    for (int p = 0; p < 4; ++p)
        for (int q = p + 1; q < 4; ++q)
            if (f.Z[f.order[p]] > f.Z[f.order[q]]) {
                const int o = f.order[p];
                f.order[p] = f.order[q];
                f.order[q] = o;
            }
    f.firstRow = f.Z[f.order[0]];
    f.endRow = f.Z[f.order[3]];

    const int top = f.order[0];
    const int direction = f.X[(top + 1) & 3] < f.X[(top - 1) & 3] ? 1 : -1;
    ScanSide(f, direction, f.left);
    ScanSide(f, -direction, f.right);
    return 1;
}
