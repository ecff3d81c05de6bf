// Engine math: fixed-point vectors and matrices, the angle convention, the sine and cosine tables,
// point rotation, heading approximations, the look-at camera and the terrain view footprint.
//
// World coordinates are int32 with 8 fractional bits (256 world units = one map unit). Angles
// run 4096 steps per turn: heading 0 faces +z, 1024 faces +x; a positive pitch looks down.
// Matrices are row-major and points are row vectors multiplied from the left, so the
// translation sits in row 3 and A x B applies A first, then B.
#pragma once

#include <cstdint>

struct smVEC3 {
    int x, y, z;
};

// Pitch (about X), heading (about Y) and roll (about Z), each an angle of 0..4095.
struct smROT3 {
    int x, y, z;
};

struct smMAT256 { // one = 256
    int m[4][4];
};
struct smMAT32K { // one = 32768
    int m[4][4];
};
struct smMATF {
    float m[4][4];
};
struct smMATD {
    double m[4][4];
};

static_assert(sizeof(smVEC3) == 12 && sizeof(smROT3) == 12);
static_assert(sizeof(smMAT256) == 64 && sizeof(smMAT32K) == 64 && sizeof(smMATF) == 64);
static_assert(sizeof(smMATD) == 128);

constexpr int ANGLE_ONE_TURN = 4096;
constexpr int ANGLE_MASK = 4095;
inline int AngleWrap(int a) {
    return a & ANGLE_MASK;
}

// Invalid-argument code of the float matrix helpers (0 is success there).
constexpr int32_t MATH_E_INVALIDARG = (int32_t)0x80070057u;

// --- Sine and cosine tables: 4097 entries each, filled once at start, read-only afterwards ---
constexpr int SIN_TABLE_SIZE = 4097;
extern int SinTable[SIN_TABLE_SIZE];    // x 65536
extern int CosTable[SIN_TABLE_SIZE];    // x 65536
extern int SinTable32K[SIN_TABLE_SIZE]; // x 32768
extern int CosTable32K[SIN_TABLE_SIZE]; // x 32768
extern double SinTableD[SIN_TABLE_SIZE];
extern double CosTableD[SIN_TABLE_SIZE];
void InitSinCosTables();

// --- Matrices. The output comes first; products may write into one of their operands. ---
// Rotation setters write only their four rotation entries: start from an identity.
void Mat256Identity(smMAT256& m);
void Mat256Clear(smMAT256& m);
void Mat256RotX(smMAT256& m, int a);
void Mat256RotY(smMAT256& m, int a);
void Mat256RotZ(smMAT256& m, int a);
void Mat256RotXSinCos(smMAT256& m, int s, int c);
void Mat256RotYSinCos(smMAT256& m, int s, int c);
void Mat256RotZSinCos(smMAT256& m, int s, int c);
void Mat256SetTranslation(smMAT256& m, int x, int y, int z);
void Mat256Multiply(smMAT256& out, const smMAT256& a, const smMAT256& b);
void Mat256MultiplyRev(smMAT256& out, const smMAT256& a, const smMAT256& b); // out = b x a
int Mat256Inverse(smMAT256& out, const smMAT256& in);                        // 1, or 0 when not affine
void Mat256Shift(smMAT256& m, int n);
void Mat256FromQuat(smMAT256& out, const float* q); // q = x, y, z, w
void Mat256FromMatF(smMAT256& out, const smMATF& in);
void Mat256FromMatD(smMAT256& out, const smMATD& in);

void Mat32KIdentity(smMAT32K& m);
void Mat32KClear(smMAT32K& m);
void Mat32KRotX(smMAT32K& m, int a);
void Mat32KRotY(smMAT32K& m, int a);
void Mat32KRotZ(smMAT32K& m, int a);
void Mat32KSetTranslation(smMAT32K& m, int x, int y, int z);
void Mat32KMultiply(smMAT32K& out, const smMAT32K& a, const smMAT32K& b);
void Mat32KMultiplyRev(smMAT32K& out, const smMAT32K& a, const smMAT32K& b);
int Mat32KInverse(smMAT32K& out, const smMAT32K& in);
void Mat32KShift(smMAT32K& m, int n);
void Mat32KFromMatF(smMAT32K& out, const smMATF& in);

void MatFIdentity(smMATF& m);
void MatFClear(smMATF& m);
void MatFRotX(smMATF& m, int a);
void MatFRotY(smMATF& m, int a);
void MatFRotZ(smMATF& m, int a);
void MatFRotXSinCos(smMATF& m, float s, float c);
void MatFRotYSinCos(smMATF& m, float s, float c);
void MatFRotZSinCos(smMATF& m, float s, float c);
void MatFSetTranslation(smMATF& m, float x, float y, float z);
void MatFMultiply(smMATF& out, const smMATF& a, const smMATF& b);
int32_t MatFInverse(smMATF& out, const smMATF& in); // 0, or MATH_E_INVALIDARG when not affine
void MatFFromQuat(smMATF& out, const float* q);
void MatFToQuat(smMATF& m, float* x, float* y, float* z, float* w);
void MatFFromMat256(smMATF& out, const smMAT256& in);
void MatFFromMatD(smMATF& out, const smMATD& in);
int32_t MatFPerspective(smMATF& out, float fov, float aspect, float zNear, float zFar);

void MatDIdentity(smMATD& m);
void MatDClear(smMATD& m);
void MatDRotX(smMATD& m, int a);
void MatDRotY(smMATD& m, int a);
void MatDRotZ(smMATD& m, int a);
void MatDRotXSinCos(smMATD& m, double s, double c);
void MatDRotYSinCos(smMATD& m, double s, double c);
void MatDRotZSinCos(smMATD& m, double s, double c);
void MatDSetTranslation(smMATD& m, float x, float y, float z);
void MatDMultiply(smMATD& out, const smMATD& a, const smMATD& b);
void MatDFromQuat(smMATD& out, const double* q);
void MatDToQuat(smMATD& m, double* x, double* y, double* z, double* w);

// --- Quaternions: four slots x, y, z, w ---
// The slots hold an axis and, in the fourth, an angle in radians; rewritten as the rotation.
void QuatFromAxisAngleF(float* q);
void QuatFromAxisAngleD(double* q);
void QuatSlerp(float* outX, float* outY, float* outZ, float* outW, const float* q1, const float* q2, float t);

// --- Points and angles ---
// Written by smRotatePoint and smAnglesTo; read it right after the call.
extern smVEC3 TransformResult;

// Rotates by Z, then X, then Y (the row-vector product with RotZ x RotX x RotY). |x|, |y|, |z|
// must stay below 2^17.
void smRotatePoint(int x, int y, int z, int ax, int ay, int az);
// Heading from the first point to the second, 0..4096 (4096 means 0: mask before indexing).
int smHeadingTo(int x1, int z1, int x2, int z2);
// Pitch into TransformResult.x and heading into TransformResult.y (0..4096); z is left alone.
void smAnglesTo(int x1, int y1, int z1, int x2, int y2, int z2);
// The signed turn from one angle to another: -2047..2048 for inputs in 0..4095.
int AngleDelta(int from, int to);
int smAnglesDeltaTo(const smVEC3& position, const smROT3& angles, int x, int y, int z);

struct smLOOKAT {
    smVEC3 eye;
    smVEC3 target;
    smMAT32K view; // world to camera rotation
    int pitch;     // 0..4095
    int heading;   // 0..4095
};
// Fills the camera record and returns 1. An eye equal to the target has no direction: the view
// is then the identity (looking along +z, level) with pitch and heading 0.
int smSetLookAt(smLOOKAT* camera, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ);

// --- Small helpers ---
// Unit normal x 32767 (truncated). Edge components must stay below 32768. A degenerate triangle
// gives the zero vector and 0.
int smFaceNormal(const smVEC3& p0, const smVEC3& p1, const smVEC3& p2, smVEC3* out);
float smDepthFromZ(int z);
int VecDot(const smVEC3& a, const smVEC3& b);
int smPlaneConstant(const smVEC3& p0, const smVEC3& p1, const smVEC3& p2);
int smInSquare(int x1, int y1, int x2, int y2, int r);
int smApproxDistance(int x1, int y1, int z1, int x2, int y2, int z2);

// --- The part of the terrain grid in view (cells of 64 map units) ---
struct smVIEW_FOOTPRINT {
    // Inputs, map units and angles.
    int camX, camZ, camHeight;
    int pitch, yaw, roll;
    // Per corner: 0 and 1 are the near ones, 0 and 3 the right-hand ones.
    int cornerPitch[4];
    int cornerYaw[4];
    int range[4];
    int hit[4];
    int behind[4];
    int X[4];
    int Z[4];
    int order[4]; // corners sorted by Z
    // Outputs: rows firstRow..endRow-1, each bounded by left and right (indexed by row & 255).
    int firstRow, endRow;
    int left[256];
    int right[256];
};
extern smVIEW_FOOTPRINT ViewFootprint;
// Ray range of the corners in map units; the view-range setting moves it.
extern int FarViewDistance;

void SetViewCornerRanges();
void SetViewCornerAngles();
void ProjectViewCorner(int i);
int BuildViewFootprint(); // 1, or 0 when no corner ray reaches the ground
