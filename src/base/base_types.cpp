/*
 * Works out lengths, distances, containment and overlap for the integer and float value types,
 * keeping no state between calls. The range test builds on the squared distance and the normal on
 * the length, so a change to either carries over. Point tests leave out the far edge, so
 * side-by-side areas don't both claim a point on their border.
 */
#include "base/base_types.h"

#include <cmath>
#include <cstdint>

namespace Base {

namespace {
int Abs(int v) {
    return v < 0 ? -v : v;
}
} // namespace

bool Point::IsInside(const Rect& rect) const {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

int Vector3::Length() const {
    // Summed unsigned so that a wrapped sum stays a number for the square root.
    uint32_t sum = static_cast<uint32_t>(x * x) + static_cast<uint32_t>(y * y) + static_cast<uint32_t>(z * z);
    return static_cast<int>(std::sqrt(static_cast<double>(sum)));
}

Vector3 Vector3::Normal(int ax, int ay, int az) const {
    Vector3 n{y * az - z * ay, z * ax - x * az, x * ay - y * ax};
    int length = n.Length();
    // Parallel or zero vectors give a zero product, which then comes back as zero instead of
    // dividing by zero.
    if (length == 0) length = 1;
    // Integer division drops the fraction: a product of (0, 7, 0) gives (0, 1, 0), but (3, 4, 0)
    // gives (0, 0, 0).
    return {n.x / length, n.y / length, n.z / length};
}

int Vector3::ScaledDistanceSquared(const Vector3& o) const {
    // The shift rounds down, so a difference of 255 becomes 0 but -1 stays -1.
    int dx = (x - o.x) >> 8, dy = (y - o.y) >> 8, dz = (z - o.z) >> 8;
    return dx * dx + dy * dy + dz * dz;
}

int Vector3::GroundDistanceSquared(const Vector3& o, int* absDx, int* absDz) const {
    int dx = (x - o.x) >> 8, dz = (z - o.z) >> 8;
    if (absDx) *absDx = Abs(dx);
    if (absDz) *absDz = Abs(dz);
    return dx * dx + dz * dz;
}

int Vector3::DistanceSquared(const Vector3& o, int* absDx, int* absDz, int* absDy) const {
    int dx = (x - o.x) >> 8, dy = (y - o.y) >> 8, dz = (z - o.z) >> 8;
    if (absDx) *absDx = Abs(dx);
    if (absDz) *absDz = Abs(dz);
    if (absDy) *absDy = Abs(dy);
    return dx * dx + dy * dy + dz * dz;
}

bool Vector3::IsWithinRange(const Vector3& o, int range, bool checkHeight) const {
    int dx, dz, dy;
    int distance = DistanceSquared(o, &dx, &dz, &dy);
    // The limits on each axis also guard against wrapped squares: a dx of 65536 squares to 0 in 32
    // bits and would pass the range test alone.
    return distance < range * range && dx < 4096 && dz < 4096 && dy < (checkHeight ? 70 : 4096);
}

void Vector4::Normalize() {
    // A sum that overflows to infinity makes the factor 0, which would wipe out the vector, so the
    // test below skips that too.
    float factor = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
    // Mend: a zero vector gives an infinite factor, which would fill every component with NaN;
    // such a vector is left as it is.
    if (factor == 0.0f || !std::isfinite(factor)) return;
    *this *= factor;
}

Rect Rect::OffsetUnion(const Rect& o) const {
    return {x + o.x, y + o.y, width > o.width ? width : o.width, height > o.height ? height : o.height};
}

bool Rect::Contains(const Rect& o) const {
    return o.x >= x && o.y >= y && o.x + o.width <= x + width && o.y + o.height <= y + height;
}

bool Rect::Contains(const Point& point, int offsetX, int offsetY) const {
    int px = point.x - offsetX, py = point.y - offsetY;
    return px >= x && px < x + width && py >= y && py < y + height;
}

bool Rect::Intersects(const Rect& o) const {
    // An empty rectangle strictly inside the other still intersects it, although it contains no
    // point.
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
}

bool Box::Contains(const Vector3& v) const {
    return v.x >= x && v.x < x + width && v.y >= y && v.y < y + height && v.z >= z && v.z < z + depth;
}

} // namespace Base
