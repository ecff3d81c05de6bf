// D3DX matrix and vector helpers (row vectors: v' = v x M) and the matrix stack.
#include "com_object.h"
#include "d3dx9.h"

#include <cmath>
#include <atomic>
#include <vector>

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43,
                       float m44) {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

// The left operand acts first: with row vectors, v x (A * B) equals (v x A) x B, so a chain of
// products reads in the order its steps happen.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &o);
    return r;
}

// Elements are compared exactly, with no tolerance. A NaN in either matrix makes the result false,
// while 0.0 and -0.0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& o) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j]) return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Because it relies on the exact operator==, a matrix that should cancel to identity but carries
// rounding error, such as 0.9999999 on the diagonal, gives false.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    return *m == id;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // The product is built in a local and copied out at the end, so out may be the same matrix as
    // a or b. Writing into out directly would overwrite elements still to be read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // A local again, so that a matrix can be transposed onto itself.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Gauss-Jordan elimination with partial pivoting, in double precision.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Each row holds the source matrix in columns 0 to 3 and the identity in columns 4 to 7. The
    // row operations that turn the left half into the identity turn the right half into the
    // inverse.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m->m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    double det = 1.0;
    for (int c = 0; c < 4; ++c) {
        // Of the rows not yet used, the one with the largest absolute value in column c becomes
        // the pivot row, which limits rounding error and avoids dividing by a zero that a row swap
        // can remove.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        // No usable pivot is left in this column, so the matrix is singular: the determinant is
        // reported as 0, null is returned and out keeps its old contents. Only an exact zero
        // counts, so a nearly singular matrix still gets an inverse, with very large elements.
        if (a[p][c] == 0.0) {
            if (determinant) *determinant = 0.0f;
            return nullptr;
        }
        if (p != c) {
            for (int j = 0; j < 8; ++j)
                std::swap(a[p][j], a[c][j]);
            // Swapping two rows flips the sign of the determinant.
            det = -det;
        }
        // The determinant is the product of the pivots, so each must be taken before its row is
        // scaled to 1. A diagonal matrix of 2, 4, 5, 1 gives 2, 8, 40, 40.
        det *= a[c][c];
        double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= inv;
        // Column c is cleared above the pivot as well as below it, so no back substitution is
        // needed once the four columns are done.
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    // The determinant is optional; out is written only from here on, and from the working copy, so
    // it may be the same matrix as m.
    if (determinant) *determinant = float(det);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = float(a[i][j + 4]);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    // With row vectors the offset sits in the fourth row, where it is multiplied by the implied w
    // of 1.
    out->_41 = x, out->_42 = y, out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) picks out the second row, (0, c,
// s), and becomes (0, 0, 1). The angle is in radians, as for the other rotations.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A positive angle turns +Z towards +X: at 90 degrees (0, 0, 1) picks out the third row, (s, 0,
// c), and becomes (1, 0, 0). This is why the signs of s are the other way round from the X and Z
// rotations.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A positive angle turns +X towards +Y, which looks clockwise on a screen whose y axis points
// down.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Scaling comes first, then rotation, then translation, each step multiplied on the right of r. A
// null scaling or translation skips that step, and a null centre means the origin.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCenter, float rotation,
                                       const D3DXVECTOR2* translation) {
    D3DXMATRIX r, t;
    D3DXMatrixIdentity(&r);
    if (scaling) {
        D3DXVECTOR2 sc = scalingCenter ? *scalingCenter : D3DXVECTOR2(0, 0);
        // The scaling centre is moved to the origin and back at the end, so it stays fixed. With
        // centre (10, 10) and scale 2, the point (12, 10) goes to (2, 0), then (4, 0), then (14,
        // 10).
        D3DXMatrixTranslation(&t, -sc.x, -sc.y, 0);
        r *= t;
        // Turning back by scalingRotation, scaling, and turning forward again stretches along axes
        // tilted by that angle. With an angle of 0 the two turns cancel.
        D3DXMatrixRotationZ(&t, -scalingRotation);
        r *= t;
        D3DXMatrixScaling(&t, scaling->x, scaling->y, 1);
        r *= t;
        D3DXMatrixRotationZ(&t, scalingRotation);
        r *= t;
        D3DXMatrixTranslation(&t, sc.x, sc.y, 0);
        r *= t;
    }
    // At angle 0 the moves to the centre and back would cancel, so the whole step can be left out.
    if (rotation != 0.0f) {
        D3DXVECTOR2 rc = rotationCenter ? *rotationCenter : D3DXVECTOR2(0, 0);
        // The same move to the origin and back, now around the rotation centre, which is applied
        // to points that are already scaled.
        D3DXMatrixTranslation(&t, -rc.x, -rc.y, 0);
        r *= t;
        D3DXMatrixRotationZ(&t, rotation);
        r *= t;
        D3DXMatrixTranslation(&t, rc.x, rc.y, 0);
        r *= t;
    }
    if (translation) {
        D3DXMatrixTranslation(&t, translation->x, translation->y, 0);
        r *= t;
    }
    *out = r;
    return out;
}

// The vector is taken as (x, y, 0, 1), so the third row of the matrix plays no part.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    float x = v->x * m->_11 + v->y * m->_21 + m->_41;
    float y = v->x * m->_12 + v->y * m->_22 + m->_42;
    float w = v->x * m->_14 + v->y * m->_24 + m->_44;
    // Divides by w to come back from homogeneous coordinates. A w of 0 gives the zero vector
    // instead of infinities, and an affine matrix has w = 1, which leaves x and y as they are.
    float inv = w != 0.0f ? 1.0f / w : 0.0f;
    *out = D3DXVECTOR2(x * inv, y * inv);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    // The inputs are read into locals before out is assigned, so a vector can be transformed in
    // place.
    float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    float inv = w != 0.0f ? 1.0f / w : 0.0f;
    *out = D3DXVECTOR3(x * inv, y * inv, z * inv);
    return out;
}

float D3DXVec2Length(const D3DXVECTOR2* v) {
    return std::sqrt(v->x * v->x + v->y * v->y);
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping
// them gives (0, 0, -1). The result is complete before it is assigned, so out may be a or b.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    // A vector of length 0 has no direction and comes back as zero, which avoids dividing by 0.
    float len = D3DXVec2Length(v);
    *out = len > 0.0f ? *v * (1.0f / len) : D3DXVECTOR2(0, 0);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    float len = D3DXVec3Length(v);
    *out = len > 0.0f ? *v * (1.0f / len) : D3DXVECTOR3(0, 0, 0);
    return out;
}

namespace {

// The stack keeps at least its base matrix.
class MatrixStack final : public plat::ComObject<ID3DXMatrixStack> {
  public:
    MatrixStack() {
        // One identity matrix is there from the start. The other methods call stack_.back()
        // without a check, which holds because Pop refuses to remove the last entry.
        stack_.resize(1);
        D3DXMatrixIdentity(&stack_[0]);
    }
    HRESULT Pop() override {
        if (stack_.size() <= 1) return D3DERR_INVALIDCALL;
        stack_.pop_back();
        return D3D_OK;
    }
    HRESULT Push() override {
        // The new top starts as a copy of the old one, so later changes build on the parent's
        // transform and the matching Pop undoes them.
        D3DXMATRIX top = stack_.back();
        stack_.push_back(top);
        return D3D_OK;
    }
    HRESULT LoadIdentity() override {
        D3DXMatrixIdentity(&stack_.back());
        return D3D_OK;
    }
    HRESULT LoadMatrix(const D3DXMATRIX* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        stack_.back() = *m;
        return D3D_OK;
    }
    // Multiplies on the right, so m takes effect after what the top already does, in the outer
    // coordinate system. If the top scales by 2 and m moves by 5, x = 1 becomes 7.
    HRESULT MultMatrix(const D3DXMATRIX* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        stack_.back() = stack_.back() * *m;
        return D3D_OK;
    }
    // Multiplies on the left, so m takes effect before the top, in the object's own coordinates.
    // If the top scales by 2 and m moves by 5, x = 1 becomes 12.
    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        stack_.back() = *m * stack_.back();
        return D3D_OK;
    }
    HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) override {
        if (!axis) return D3DERR_INVALIDCALL;
        D3DXVECTOR3 n;
        // The formula below needs a unit axis; normalizing here lets callers pass one of another
        // length.
        D3DXVec3Normalize(&n, axis);
        const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
        // Rotation about n for row vectors (the transpose of the column-vector form).
        D3DXMATRIX r(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                     t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                     t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, 0, 0, 0, 1);
        // For the axis (0, 0, 1) the matrix comes out the same as D3DXMatrixRotationZ. It joins
        // the top on the right, like Scale and Translate.
        return MultMatrix(&r);
    }
    HRESULT Scale(float x, float y, float z) override {
        D3DXMATRIX m;
        // The matrix helpers return their out pointer, here the address of the local m, so the
        // call can be nested and the argument is not null.
        return MultMatrix(D3DXMatrixScaling(&m, x, y, z));
    }
    HRESULT Translate(float x, float y, float z) override {
        D3DXMATRIX m;
        return MultMatrix(D3DXMatrixTranslation(&m, x, y, z));
    }
    HRESULT TranslateLocal(float x, float y, float z) override {
        D3DXMATRIX m;
        return MultMatrixLocal(D3DXMatrixTranslation(&m, x, y, z));
    }
    // The pointer leads into the vector's storage: it shows later changes to the top, but a Push
    // may move the storage and a Pop ends the entry's life, so fetch it again after either.
    D3DXMATRIX* GetTop() override { return &stack_.back(); }

  private:
    ~MatrixStack() = default;
    std::vector<D3DXMATRIX> stack_;
};

} // namespace

// The flags argument is ignored.
HRESULT D3DXCreateMatrixStack(DWORD, LPD3DXMATRIXSTACK* stack) {
    if (!stack) return D3DERR_INVALIDCALL;
    *stack = new MatrixStack();
    return D3D_OK;
}
