// The four matrix families (fixed point one = 256 and one = 32768, float, double), the affine
// inverse and the quaternion conversions.
//
// Fixed-point products are 32-bit and each term is shifted on its own before it is summed: the
// engine's stored data and the pipeline's results depend on that exact rounding.
#include "engine/engine_math.h"

#include <cmath>
#include <cstring>

namespace {

// The rotation setters take the angle as given (index 4096 differs from 0).
// Mend: an angle outside 0..4096 read past the tables' ends; it is folded back by the angle mask.
inline int TableIndex(int a) {
    // The cast turns a negative angle into a huge unsigned value, so one comparison catches both
    // ends. For example, -1 becomes 4294967295 and goes to the mask, while 4096 passes through
    // unchanged.
    return (unsigned)a <= 4096u ? a : (a & ANGLE_MASK);
}

template <typename T> void SetIdentity(T (&m)[4][4], T one) {
    // m is a reference to the whole array, so sizeof covers all 16 entries. With a plain pointer
    // parameter it would clear only the size of a pointer.
    std::memset(m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = one;
}

// Writes just the four entries of the turning plane, so the caller must start from an identity
// matrix, as ApplyAngles does. Vectors are rows here (translation sits in row 3), which is why +s
// stands above the diagonal.
template <typename T> void SetRotX(T (&m)[4][4], T s, T c) {
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
}

// The signs are mirrored against the X and Z setters: -s stands above the diagonal and +s below
// it, which keeps the three axes turning in the same sense.
template <typename T> void SetRotY(T (&m)[4][4], T s, T c) {
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

template <typename T> void SetRotZ(T (&m)[4][4], T s, T c) {
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

// Forms a times b, so with row vectors a acts first and b second. Each 32-bit product must stay
// below 2^31: in the 32768 form, an entry of 1.0 (32768) times one of 2.0 (65536) already exceeds
// it.
template <int S> void MultiplyFixed(int (&out)[4][4], const int (&a)[4][4], const int (&b)[4][4]) {
    // The result is built in a local array so that out may be the same matrix as a or b;
    // ApplyAngles multiplies rot into itself this way. Shifting each term separately loses
    // fractions: with S = 8, two terms of 255 give 0 + 0, where shifting their sum of 510 would
    // give 1.
    int t[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i][j] = ((a[i][0] * b[0][j]) >> S) + ((a[i][1] * b[1][j]) >> S) + ((a[i][2] * b[2][j]) >> S) +
                      ((a[i][3] * b[3][j]) >> S);
    std::memcpy(out, t, sizeof(t));
}

template <typename T> void MultiplyFloat(T (&out)[4][4], const T (&a)[4][4], const T (&b)[4][4]) {
    T t[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The terms are added one statement at a time from left to right. Floating-point
            // addition depends on its order, so regrouping them can change the last bits of the
            // result.
            T sum = a[i][0] * b[0][j];
            sum += a[i][1] * b[1][j];
            sum += a[i][2] * b[2][j];
            sum += a[i][3] * b[3][j];
            t[i][j] = sum;
        }
    std::memcpy(out, t, sizeof(t));
}

inline int AbsInt(int v) {
    return v < 0 ? -v : v;
}

// Affine inverse in fixed point: adjugate of the 3x3 block scaled by a reciprocal of the
// determinant, translation carried through. recipNumerator is 65536 for the 256 form and 2^30
// for the 32K form, so that r holds 1 / det in the matrix's own unit.
template <int S> int InverseFixed(int (&out)[4][4], const int (&m)[4][4], int one, int recipNumerator) {
    // Only affine matrices are accepted: the last column must be 0, 0, 0, one, give or take a
    // single fixed-point step. Otherwise 0 is returned and out keeps its old contents.
    if (AbsInt(m[3][3] - one) > 1 || AbsInt(m[0][3]) > 1 || AbsInt(m[1][3]) > 1 || AbsInt(m[2][3]) > 1)
        return 0;

    // 2x2 minors of the upper block, minor[i][j] leaves out row i and column j.
    int minor[3][3];
    // Here the two products are subtracted first and shifted once, unlike the per-term shift in
    // MultiplyFixed. The minors carry no cofactor sign yet; it is applied when t is filled.
    minor[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) >> S;
    minor[0][1] = (m[1][0] * m[2][2] - m[1][2] * m[2][0]) >> S;
    minor[0][2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) >> S;
    minor[1][0] = (m[0][1] * m[2][2] - m[0][2] * m[2][1]) >> S;
    minor[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) >> S;
    minor[1][2] = (m[0][0] * m[2][1] - m[0][1] * m[2][0]) >> S;
    minor[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) >> S;
    minor[2][1] = (m[0][0] * m[1][2] - m[0][2] * m[1][0]) >> S;
    minor[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) >> S;

    // The minus on the middle term is the cofactor sign of row 0. In the 256 form a determinant of
    // 2.0 is 512, and r becomes 65536 / 512 = 128, which is 0.5.
    int det = (m[0][0] * minor[0][0] - m[0][1] * minor[0][1] + m[0][2] * minor[0][2]) >> S;
    // A singular block gives a zero rotation part rather than a division by zero.
    const int r = det != 0 ? recipNumerator / det : 0;

    int t[4][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The swapped indices [j][i] transpose the minors, and the odd (i + j) test below adds
            // the checkerboard signs; together they make the adjugate.
            const int v = (r * minor[j][i]) >> S;
            t[i][j] = ((i + j) & 1) ? -v : v;
        }
    t[0][3] = t[1][3] = t[2][3] = 0;
    t[3][3] = one;
    // The new translation is the old one run through the inverted block and negated, so it must
    // come after the 3x3 part of t is complete. With an identity block, a translation of 512
    // becomes -512. A singular block leaves this row zero as well, and the function still returns
    // 1.
    for (int j = 0; j < 3; ++j)
        t[3][j] = -((m[3][0] * t[0][j] + m[3][1] * t[1][j] + m[3][2] * t[2][j]) >> S);
    std::memcpy(out, t, sizeof(t));
    return 1;
}

// Expects a unit quaternion; another length adds scale to the block. For x = y = 0, z = sin(h), w
// = cos(h), entry [0][1] is -sin(2h), the opposite sign to SetRotZ for the angle 2h.
template <typename T> void FromQuat(T (&m)[4][4], T x, T y, T z, T w) {
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
    m[0][3] = m[1][3] = m[2][3] = 0;
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 1;
}

template <typename T> void ToQuat(T (&m)[4][4], T* x, T* y, T* z, T* w) {
    const T trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        // For a rotation with m[3][3] = 1, trace + 1 equals 4w², so half the root is w. The
        // identity gives sqrt(3 + 1) / 2 = 1 and a divisor of 4.
        const T qw = (T)std::sqrt(trace + m[3][3]) / 2;
        const T d = 4 * qw;
        *w = qw;
        *x = (m[1][2] - m[2][1]) / d;
        *y = (m[2][0] - m[0][2]) / d;
        *z = (m[0][1] - m[1][0]) / d;
    }
    // The matrix is an in-out argument: it is rebuilt from the four output values, so a caller
    // that still needs the one it passed in must copy it first.
    FromQuat(m, *x, *y, *z, *w);
}

} // namespace

// ---------------------------------------------------------------- one = 256

void Mat256Identity(smMAT256& m) {
    SetIdentity(m.m, 256);
}
void Mat256Clear(smMAT256& m) {
    std::memset(m.m, 0, sizeof(m.m));
}
void Mat256RotX(smMAT256& m, int a) {
    a = TableIndex(a);
    // The tables hold 65536 for one, and the shift by 8 brings them to this family's 256. At index
    // 1024 the sine is 65535, which becomes 255, so a quarter turn falls one step short of a full
    // 256.
    SetRotX(m.m, SinTable[a] >> 8, CosTable[a] >> 8);
}
void Mat256RotY(smMAT256& m, int a) {
    a = TableIndex(a);
    SetRotY(m.m, SinTable[a] >> 8, CosTable[a] >> 8);
}
void Mat256RotZ(smMAT256& m, int a) {
    a = TableIndex(a);
    SetRotZ(m.m, SinTable[a] >> 8, CosTable[a] >> 8);
}
// s and c must already be scaled to 256; no table lookup or shift happens here.
void Mat256RotXSinCos(smMAT256& m, int s, int c) {
    SetRotX(m.m, s, c);
}
void Mat256RotYSinCos(smMAT256& m, int s, int c) {
    SetRotY(m.m, s, c);
}
void Mat256RotZSinCos(smMAT256& m, int s, int c) {
    SetRotZ(m.m, s, c);
}
void Mat256SetTranslation(smMAT256& m, int x, int y, int z) {
    // Takes whole units and stores them in 256ths, so 3 becomes 768. The rotation block is left
    // alone.
    m.m[3][0] = x << 8;
    m.m[3][1] = y << 8;
    m.m[3][2] = z << 8;
}
void Mat256Multiply(smMAT256& out, const smMAT256& a, const smMAT256& b) {
    MultiplyFixed<8>(out.m, a.m, b.m);
}
void Mat256MultiplyRev(smMAT256& out, const smMAT256& a, const smMAT256& b) {
    // Swapping the operands makes b act before a.
    MultiplyFixed<8>(out.m, b.m, a.m);
}
int Mat256Inverse(smMAT256& out, const smMAT256& in) {
    return InverseFixed<8>(out.m, in.m, 256, 65536);
}
void Mat256Shift(smMAT256& m, int n) {
    // Shifts all 16 entries, including translation and m[3][3]. Negative values round down, so -1
    // stays -1 however far it is shifted.
    for (auto& row : m.m)
        for (int& v : row)
            v >>= n;
}
void Mat256FromQuat(smMAT256& out, const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Each product is cut to 256ths towards zero before it is doubled and summed, so the results
    // can differ from building a float matrix and converting that. With all four components 0.5,
    // each product is 64, giving m[0][0] = 256 - 128 - 128 = 0 and m[1][0] = 128 + 128 = 256.
    auto T = [](float p) { return (int)(p * 256.0f); };
    const int xx = T(x * x), yy = T(y * y), zz = T(z * z);
    const int xy = T(x * y), xz = T(x * z), yz = T(y * z);
    const int xw = T(x * w), yw = T(y * w), zw = T(z * w);
    int(&m)[4][4] = out.m;
    m[0][0] = 256 - 2 * zz - 2 * yy;
    m[1][1] = 256 - 2 * zz - 2 * xx;
    m[2][2] = 256 - 2 * yy - 2 * xx;
    m[0][1] = 2 * xy - 2 * zw;
    m[1][0] = 2 * xy + 2 * zw;
    m[0][2] = 2 * yw + 2 * xz;
    m[2][0] = 2 * xz - 2 * yw;
    m[1][2] = 2 * yz - 2 * xw;
    m[2][1] = 2 * yz + 2 * xw;
    m[0][3] = m[1][3] = m[2][3] = 0;
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 256;
}
void Mat256FromMatF(smMAT256& out, const smMATF& in) {
    // The cast drops the fraction towards zero, unlike the right shifts elsewhere, which round
    // down: 0.999 becomes 255 and -0.999 becomes -255.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (int)(in.m[i][j] * 256.0f);
}
void Mat256FromMatD(smMAT256& out, const smMATD& in) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (int)(in.m[i][j] * 256.0);
}

// ---------------------------------------------------------------- one = 32768

void Mat32KIdentity(smMAT32K& m) {
    SetIdentity(m.m, 32768);
}
void Mat32KClear(smMAT32K& m) {
    std::memset(m.m, 0, sizeof(m.m));
}
void Mat32KRotX(smMAT32K& m, int a) {
    a = TableIndex(a);
    // This family's tables already hold 32768 for one, so no shift is needed; the sine at index
    // 1024 is 32767.
    SetRotX(m.m, SinTable32K[a], CosTable32K[a]);
}
void Mat32KRotY(smMAT32K& m, int a) {
    a = TableIndex(a);
    SetRotY(m.m, SinTable32K[a], CosTable32K[a]);
}
void Mat32KRotZ(smMAT32K& m, int a) {
    a = TableIndex(a);
    SetRotZ(m.m, SinTable32K[a], CosTable32K[a]);
}
void Mat32KSetTranslation(smMAT32K& m, int x, int y, int z) {
    // An input of 256 becomes 32768, this family's one, so the arguments count in 256ths of a
    // unit, whereas Mat256SetTranslation takes whole units.
    m.m[3][0] = x << 7;
    m.m[3][1] = y << 7;
    m.m[3][2] = z << 7;
}
void Mat32KMultiply(smMAT32K& out, const smMAT32K& a, const smMAT32K& b) {
    MultiplyFixed<15>(out.m, a.m, b.m);
}
void Mat32KMultiplyRev(smMAT32K& out, const smMAT32K& a, const smMAT32K& b) {
    MultiplyFixed<15>(out.m, b.m, a.m);
}
int Mat32KInverse(smMAT32K& out, const smMAT32K& in) {
    // 2^30 / 32768 = 32768, so a determinant of one gives a reciprocal of one.
    return InverseFixed<15>(out.m, in.m, 32768, 1 << 30);
}
void Mat32KShift(smMAT32K& m, int n) {
    for (auto& row : m.m)
        for (int& v : row)
            v >>= n;
}
void Mat32KFromMatF(smMAT32K& out, const smMATF& in) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (int)(in.m[i][j] * 32768.0f);
}

// ---------------------------------------------------------------- float

void MatFIdentity(smMATF& m) {
    SetIdentity(m.m, 1.0f);
}
void MatFClear(smMATF& m) {
    std::memset(m.m, 0, sizeof(m.m));
}
void MatFRotX(smMATF& m, int a) {
    a = TableIndex(a);
    // Narrowed from the double tables, not from the integer ones, so the truncation of the
    // fixed-point families does not enter.
    SetRotX(m.m, (float)SinTableD[a], (float)CosTableD[a]);
}
void MatFRotY(smMATF& m, int a) {
    a = TableIndex(a);
    SetRotY(m.m, (float)SinTableD[a], (float)CosTableD[a]);
}
void MatFRotZ(smMATF& m, int a) {
    a = TableIndex(a);
    SetRotZ(m.m, (float)SinTableD[a], (float)CosTableD[a]);
}
void MatFRotXSinCos(smMATF& m, float s, float c) {
    SetRotX(m.m, s, c);
}
void MatFRotYSinCos(smMATF& m, float s, float c) {
    SetRotY(m.m, s, c);
}
void MatFRotZSinCos(smMATF& m, float s, float c) {
    SetRotZ(m.m, s, c);
}
void MatFSetTranslation(smMATF& m, float x, float y, float z) {
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
}
void MatFMultiply(smMATF& out, const smMATF& a, const smMATF& b) {
    MultiplyFloat(out.m, a.m, b.m);
}

// The same adjugate method as InverseFixed, but with the opposite return convention: 0 means
// success here, while the fixed-point versions return 1. A matrix whose last column is off by more
// than 0.001 is refused before out is written.
int32_t MatFInverse(smMATF& out, const smMATF& in) {
    const float(&m)[4][4] = in.m;
    const float tol = 0.001f;
    if (std::fabs(m[3][3] - 1.0f) > tol || std::fabs(m[0][3]) > tol || std::fabs(m[1][3]) > tol ||
        std::fabs(m[2][3]) > tol)
        return MATH_E_INVALIDARG;

    float minor[3][3];
    minor[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    minor[0][1] = m[1][0] * m[2][2] - m[1][2] * m[2][0];
    minor[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    minor[1][0] = m[0][1] * m[2][2] - m[0][2] * m[2][1];
    minor[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    minor[1][2] = m[0][0] * m[2][1] - m[0][1] * m[2][0];
    minor[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    minor[2][1] = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    minor[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float det = m[0][0] * minor[0][0] - m[0][1] * minor[0][1] + m[0][2] * minor[0][2];
    // Only an exact zero determinant takes the zero path; the rotation and translation then come
    // out as zero and the call still returns 0.
    const float r = det != 0.0f ? 1.0f / det : 0.0f;

    float t[4][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float v = r * minor[j][i];
            t[i][j] = ((i + j) & 1) ? -v : v;
        }
    t[0][3] = t[1][3] = t[2][3] = 0.0f;
    t[3][3] = 1.0f;
    for (int j = 0; j < 3; ++j)
        t[3][j] = -(m[3][0] * t[0][j] + m[3][1] * t[1][j] + m[3][2] * t[2][j]);
    std::memcpy(out.m, t, sizeof(t));
    return 0;
}

void MatFFromQuat(smMATF& out, const float* q) {
    FromQuat(out.m, q[0], q[1], q[2], q[3]);
}
void MatFToQuat(smMATF& m, float* x, float* y, float* z, float* w) {
    ToQuat(m.m, x, y, z, w);
}
void MatFFromMat256(smMATF& out, const smMAT256& in) {
    // Scaling by 1/256, a power of two, adds no rounding of its own; precision is lost only where
    // an integer needs more than float's 24 significant bits.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (float)in.m[i][j] * (1.0f / 256.0f);
}
void MatFFromMatD(smMATF& out, const smMATD& in) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (float)in.m[i][j];
}

// fov is the full angle in radians, and aspect multiplies the x scale, so it acts as height over
// width. Depth maps to 0 at zNear and 1 at zFar after the divide by w, which is the input z. With
// planes 1 and 5, m[2][2] = 1.25 and m[3][2] = -1.25, so z = 5 gives (6.25 - 1.25) / 5 = 1.
int32_t MatFPerspective(smMATF& out, float fov, float aspect, float zNear, float zFar) {
    const float half = fov * 0.5f;
    const float s = std::sin(half);
    // Both values are divisors below, so near-equal planes or a tiny half-angle sine are refused,
    // leaving out untouched.
    if (std::fabs(zFar - zNear) < 0.01f || std::fabs(s) < 0.01f) return MATH_E_INVALIDARG;
    const float cot = std::cos(half) / s;
    MatFClear(out);
    out.m[0][0] = aspect * cot;
    out.m[1][1] = cot;
    out.m[2][2] = zFar / (zFar - zNear);
    out.m[2][3] = 1.0f;
    out.m[3][2] = -zNear * zFar / (zFar - zNear);
    return 0;
}

// ---------------------------------------------------------------- double

void MatDIdentity(smMATD& m) {
    SetIdentity(m.m, 1.0);
}
void MatDClear(smMATD& m) {
    std::memset(m.m, 0, sizeof(m.m));
}
void MatDRotX(smMATD& m, int a) {
    a = TableIndex(a);
    SetRotX(m.m, SinTableD[a], CosTableD[a]);
}
void MatDRotY(smMATD& m, int a) {
    a = TableIndex(a);
    SetRotY(m.m, SinTableD[a], CosTableD[a]);
}
void MatDRotZ(smMATD& m, int a) {
    a = TableIndex(a);
    SetRotZ(m.m, SinTableD[a], CosTableD[a]);
}
void MatDRotXSinCos(smMATD& m, double s, double c) {
    SetRotX(m.m, s, c);
}
void MatDRotYSinCos(smMATD& m, double s, double c) {
    SetRotY(m.m, s, c);
}
void MatDRotZSinCos(smMATD& m, double s, double c) {
    SetRotZ(m.m, s, c);
}
// The arguments are float even in the double family, so the translation carries single precision
// only.
void MatDSetTranslation(smMATD& m, float x, float y, float z) {
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
}
void MatDMultiply(smMATD& out, const smMATD& a, const smMATD& b) {
    MultiplyFloat(out.m, a.m, b.m);
}
void MatDFromQuat(smMATD& out, const double* q) {
    FromQuat(out.m, q[0], q[1], q[2], q[3]);
}
void MatDToQuat(smMATD& m, double* x, double* y, double* z, double* w) {
    ToQuat(m.m, x, y, z, w);
}

// ---------------------------------------------------------------- quaternions

void QuatFromAxisAngleF(float* q) {
    // Converts in place: q holds an axis and an angle in radians on entry and x, y, z, w on
    // return. The half angle must be read before q[3] is overwritten, and the axis must have unit
    // length for a unit result.
    const double h = q[3] / 2.0;
    const double s = std::sin(h);
    q[0] = (float)(q[0] * s);
    q[1] = (float)(q[1] * s);
    q[2] = (float)(q[2] * s);
    q[3] = (float)std::cos(h);
}

void QuatFromAxisAngleD(double* q) {
    const double h = q[3] / 2.0;
    const double s = std::sin(h);
    q[0] *= s;
    q[1] *= s;
    q[2] *= s;
    q[3] = std::cos(h);
}

void QuatSlerp(float* outX, float* outY, float* outZ, float* outW, const float* q1, const float* q2,
               float t) {
    // Working on copies lets the sign flip below leave the caller's inputs alone, and the outputs
    // may overlap them.
    float a[4] = {q1[0], q1[1], q1[2], q1[3]};
    float b[4] = {q2[0], q2[1], q2[2], q2[3]};
    float cosom = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q describe the same rotation, so a negative dot product is turned positive by
    // negating the first one, which picks the shorter arc. At t = 0 the result is then -q1.
    if (cosom < 0.0f) {
        cosom = -cosom;
        for (float& v : a)
            v = -v;
    }
    float s0, s1;
    if (1.0f + cosom > 0.05f) {
        // For a dot product above 0.95 (about 18 degrees apart) the weights are linear, because
        // sinom nears zero there and the division would lose accuracy. The result is not
        // renormalised, so it falls slightly short of unit length between the ends.
        if (1.0f - cosom < 0.05f) {
            s0 = 1.0f - t;
            s1 = t;
        } else {
            // At a dot product of 0 and t = 0.5, omega is pi/2 and both weights are sin(pi/4) =
            // 0.7071, which keeps unit length.
            const float omega = (float)std::acos((double)cosom);
            const float sinom = std::sin(omega);
            s0 = std::sin((1.0f - t) * omega) / sinom;
            s1 = std::sin(t * omega) / sinom;
        }
    } else {
        // Nearly opposite: interpolate towards a perpendicular quaternion instead.
        b[0] = -a[1];
        b[1] = a[0];
        b[2] = -a[3];
        b[3] = a[2];
        const float pi = (float)M_PI;
        s0 = std::sin((0.5f - t) * pi);
        s1 = std::sin(t * pi);
    }
    *outX = s0 * a[0] + s1 * b[0];
    *outY = s0 * a[1] + s1 * b[1];
    *outZ = s0 * a[2] + s1 * b[2];
    *outW = s0 * a[3] + s1 * b[3];
}
