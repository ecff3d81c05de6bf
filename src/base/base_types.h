// Small value types of the base layer: integer points and world vectors, float vectors,
// rectangles and boxes. Integer arithmetic wraps at 32 bits and shifts of signed values are
// arithmetic, as everywhere in the game code.
#pragma once

namespace Base {

struct Rect;

struct Point {
    int x, y;

    Point operator>>(int n) const { return {x >> n, y >> n}; }
    Point operator<<(int n) const { return {x << n, y << n}; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    // x in [rect x, rect x + width) and y in [rect y, rect y + height).
    bool IsInside(const Rect& rect) const;
};

// World coordinates with 8 fractional bits (256 per map unit).
struct Vector3 {
    int x, y, z;

    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3 operator>>(int n) const { return {x >> n, y >> n, z >> n}; }
    Vector3 operator<<(int n) const { return {x << n, y << n, z << n}; }
    Vector3& operator>>=(int n) {
        x >>= n;
        y >>= n;
        z >>= n;
        return *this;
    }
    Vector3& operator<<=(int n) {
        x <<= n;
        y <<= n;
        z <<= n;
        return *this;
    }

    // sqrt(x² + y² + z²) truncated, with the squares summed in 32 bits.
    int Length() const;
    // The cross product with (ax, ay, az), each component divided by the product's length.
    Vector3 Normal(int ax, int ay, int az) const;

    // The distances below work on the differences to the other vector shifted down to map units
    // (dx, dy, dz); the squares are summed in 32 bits.
    // dx² + dy² + dz²
    int ScaledDistanceSquared(const Vector3& o) const;
    // dx² + dz², with |dx| and |dz| when asked
    int GroundDistanceSquared(const Vector3& o, int* absDx = nullptr, int* absDz = nullptr) const;
    // dx² + dy² + dz², with |dx|, |dz| and |dy| when asked
    int DistanceSquared(const Vector3& o, int* absDx = nullptr, int* absDz = nullptr,
                        int* absDy = nullptr) const;
    // Squared distance below range², |dx| and |dz| below 4096 and |dy| below 70 with the height
    // flag (below 4096 without it).
    bool IsWithinRange(const Vector3& o, int range, bool checkHeight) const;
};

struct Vector4 {
    float x, y, z, w;

    Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    Vector4& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    void Negate() {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    float Dot(const Vector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Scales to unit length; a zero vector is left as it is.
    void Normalize();
};

struct Rect {
    int x, y, width, height;

    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    Rect& operator+=(const Rect& o) {
        x += o.x;
        y += o.y;
        width += o.width;
        height += o.height;
        return *this;
    }
    // x and y added; width and height the larger of the two.
    Rect OffsetUnion(const Rect& o) const;
    // The other lies wholly inside this one (edges may coincide).
    bool Contains(const Rect& o) const;
    // The point less the offset lies in [x, x + width) and [y, y + height).
    bool Contains(const Point& point, int offsetX = 0, int offsetY = 0) const;
    // Rectangles that only touch do not intersect.
    bool Intersects(const Rect& o) const;
};

struct Box {
    int x, y, z, width, height, depth;

    // Each coordinate in [box coordinate, box coordinate + extent).
    bool Contains(const Vector3& v) const;
};

} // namespace Base
