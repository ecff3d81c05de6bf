/*
 * Checks the engine's table-driven integer maths and its float counterparts: headings, rotations,
 * matrix products and inverses, quaternions, look-at views and the patch of ground a camera sees.
 * A full turn is 4096 angle units, and the integer matrices hold 1 as 256 or as 32768. The sine
 * and cosine tables have to be filled before the table-based functions run, which the base fixture
 * does. Some functions return nothing useful directly: smAnglesTo and smRotatePoint leave their
 * result in the global TransformResult, and the footprint steps pass work to each other through
 * the global ViewFootprint. Tests therefore read or copy those globals before the next call
 * overwrites them.
 */
#include "engine/engine_math.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The tables are built once per suite, not per test. ViewFootprintTest inherits the static
// SetUpTestSuite, so its suite builds them again. The guard is a member, and GoogleTest makes a
// new fixture object for each test, so it is constructed afresh around every test that may write
// TransformResult.
class EngineMathTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }
    testing_support::ScopedBytes<smVEC3> transformResultGuard_{TransformResult};
};

smMAT256 Identity256() {
    smMAT256 m;
    Mat256Identity(m);
    return m;
}

TEST_F(EngineMathTest, TablesHoldTheReferenceEntries) {
    struct Case {
        const int* table;
        const char* name;
        int index;
        int expected;
    } cases[] = {
        {SinTable, "Sin", 1024, 65535},    {CosTable, "Cos", 1024, 0},
        {SinTable, "Sin", 512, 46340},     {CosTable, "Cos", 512, 46340},
        {CosTable, "Cos", 2048, -65535},   {SinTable, "Sin", 2048, 0},
        {SinTable, "Sin", 3072, -65535},   {CosTable, "Cos", 4096, 65535},
        {CosTable, "Cos", 0, 65536},       {SinTable32K, "Sin32K", 1024, 32767},
        {CosTable32K, "Cos32K", 0, 32768}, {CosTable, "Cos", 1, 65535},
        {SinTable, "Sin", 1, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.index], c.expected) << c.name << "[" << c.index << "]";
    // The double tables are only checked to be close to one, since the integer cap at 65535 is a
    // matter of the integer tables.
    EXPECT_NEAR(SinTableD[1024], 1.0, 1e-12);
    EXPECT_GT(CosTableD[0], 0.99999999);
}

// The lone 65536 matters after a shift by 8: 65536 >> 8 is 256, an exact one, while 65535 >> 8 is
// 255. Only angle 0 therefore gives an exact identity rotation, and the loop runs to 4096
// inclusive to cover the closing entry too.
TEST_F(EngineMathTest, IntegerTablesNeverReachOneExceptCosineZero) {
    for (int i = 0; i <= 4096; ++i) {
        EXPECT_LE(std::abs(SinTable[i]), 65535) << i;
        if (i != 0) {
            EXPECT_LE(std::abs(CosTable[i]), 65535) << i;
        }
    }
}

// Heading 0 looks along +z, 1024 along +x, 2048 along -z and 3072 along -x. The expected values
// fit deltas of absolute difference plus one, which also keeps equal points from dividing by zero.
// From 0,0 to 0,10 the deltas are 1 and 11: 256 / 11 = 23, doubled 46. Deltas 11 and 6 give 6 *
// 256 / 11 = 139, doubled 278. Doubling after the division is why these results are even.
TEST_F(EngineMathTest, HeadingApproximatesByOctant) {
    struct Case {
        int x1, z1, x2, z2, expected;
    } cases[] = {
        {0, 0, 0, 0, 512},
        {0, 0, 0, 10, 46},
        {0, 0, 10, 0, 978},
        {0, 0, 100, 100, 512},
        {0, 0, 1000, 0, 1024},
        {0, 0, 0, -1000, 2048},
        {0, 0, -1000, 0, 3072},
        // x1 > x2 and dz more than 256 times dx: 4096, which users mask to 0.
        {1, 0, 0, 100000, 4096},
        // Every flag combination with the same octant ratio: deltas 11 and 6 give r = 278.
        {0, 0, 10, 5, 1024 - 278},
        {10, 0, 0, 5, 3072 + 278},
        {0, 0, 10, -5, 1024 + 278},
        {10, 0, 0, -5, 3072 - 278},
        {0, 0, 5, 10, 278},
        {5, 0, 0, 10, 4096 - 278},
        {0, 0, 5, -10, 2048 - 278},
        {5, 0, 0, -10, 2048 + 278},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smHeadingTo(c.x1, c.z1, c.x2, c.z2), c.expected)
            << c.x1 << "," << c.z1 << " -> " << c.x2 << "," << c.z2;
}

TEST_F(EngineMathTest, AnglesToGivesPitchDownForATargetBelowAndLeavesZ) {
    // The 777 is a marker: only x and y may be written, so z has to come back unchanged.
    TransformResult = {0, 0, 777};
    smAnglesTo(0, 1000, 0, 0, 0, 100000);
    EXPECT_EQ(TransformResult.y, smHeadingTo(0, 0, 0, 100000));
    EXPECT_GT(TransformResult.x, 0);
    EXPECT_LT(TransformResult.x, 64); // a shallow downward look
    EXPECT_EQ(TransformResult.z, 777);

    smAnglesTo(0, 0, 0, 0, 100000, 1000); // nearly straight up
    // Pitch grows downward from 0, so upward looks lie in the upper half of the turn and 3072 is
    // straight up. Deltas of 1001 and 100001 give a ratio of only a few units past it.
    EXPECT_GT(TransformResult.x, 3072);
    EXPECT_LT(TransformResult.x, 3200);
}

// Each row lands in a different octant of pitch. Shallow looks are counted from 0 or back from
// 4096, steep ones from 1024 or 3072. Both heights reach the same ratio by dividing the smaller
// length by the larger: 501 * 256 / 1001 = 128 and 1001 * 256 / 2001 = 128, doubled to 256.
TEST_F(EngineMathTest, AnglesToPitchByHeightAndSteepness) {
    // A target 1000 ahead: heading ratio 0, cosine 256, horizontal length d = 1001. Heights of 500
    // (dy 501 < d) and 2000 (dy 2001 > d) both give the ratio t = 256.
    struct Case {
        int y2, expected;
    } cases[] = {
        {-500, 256},         // below, shallow
        {500, 4096 - 256},   // above, shallow
        {-2000, 1024 - 256}, // below, steep
        {2000, 3072 + 256},  // above, steep
    };
    for (const Case& c : cases) {
        smAnglesTo(0, 0, 0, 0, c.y2, 1000);
        EXPECT_EQ(TransformResult.x, c.expected) << "target height " << c.y2;
        EXPECT_EQ(TransformResult.y, 0) << "target height " << c.y2;
    }
}

// The result lies in -2047..2048, and an exact half turn stays positive. From 4000 to 100 the
// plain difference is -3900, and adding a turn of 4096 gives 196.
TEST_F(EngineMathTest, AngleDeltaTakesTheShortWay) {
    struct Case {
        int from, to, expected;
    } cases[] = {{0, 2048, 2048}, {0, 2049, -2047}, {4000, 100, 196}, {100, 4000, -196}, {10, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AngleDelta(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST_F(EngineMathTest, RotationSettersUseTheTablesAsGiven) {
    smMAT256 m = Identity256();
    Mat256RotX(m, 0);
    EXPECT_EQ(m.m[1][1], 256);
    EXPECT_EQ(m.m[2][2], 256);
    Mat256RotX(m, 1024);
    // 65535 >> 8 is 255. The opposite entry is -255 and not -256, so the sine is shifted first and
    // negated afterwards; shifting -65535 would round down to -256.
    EXPECT_EQ(m.m[1][2], 255);
    EXPECT_EQ(m.m[2][1], -255);
    Mat256RotX(m, 2048);
    // Here the table entry itself is negative, and -65535 >> 8 rounds toward minus infinity to
    // -256. A half turn is thus exact while a quarter turn is one short.
    EXPECT_EQ(m.m[1][1], -256);
    EXPECT_EQ(m.m[2][2], -256);
    // Only the four rotation entries change.
    EXPECT_EQ(m.m[0][0], 256);
    EXPECT_EQ(m.m[3][3], 256);
    EXPECT_EQ(m.m[0][1], 0);
}

TEST_F(EngineMathTest, RotationSettersReadEntry4096AsGivenAndFoldAnglesOutsideTheTable) {
    // Mend: the view's setters are given negated angles; outside 0..4096 the angle is masked
    // rather than read before or past the tables.
    struct Case {
        int angle, sameAs;
    } cases[] = {{-1024, 3072}, {-1, 4095}, {5120, 1024}, {8192 + 512, 512}};
    // The same folding is checked for both integer formats: -1 & 4095 is 4095, 5120 & 4095 is 1024
    // and 8704 & 4095 is 512.
    for (const Case& c : cases) {
        smMAT256 a = Identity256(), b = Identity256();
        Mat256RotX(a, c.angle);
        Mat256RotX(b, c.sameAs);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << c.angle;
        smMAT32K a32, b32;
        Mat32KIdentity(a32);
        Mat32KIdentity(b32);
        Mat32KRotY(a32, c.angle);
        Mat32KRotY(b32, c.sameAs);
        EXPECT_EQ(std::memcmp(&a32, &b32, sizeof(a32)), 0) << c.angle;
    }
    // 4096 is inside the tables: its cosine is 65535, not the 65536 of angle 0.
    smMAT256 m = Identity256();
    // Masking this angle as well would read entry 0 and give 256, so the result of 255 shows that
    // 4096 is looked up directly.
    Mat256RotX(m, 4096);
    EXPECT_EQ(m.m[1][1], 255);
    Mat256RotX(m, 0);
    EXPECT_EQ(m.m[1][1], 256);
}

// The output may be the same object as an operand, which needs the product to be finished before
// it overwrites its input. Other tests here depend on this when they chain products as m = m x r.
TEST_F(EngineMathTest, MultiplyIntoAnOperandMatchesASeparateOutput) {
    smMAT256 a = Identity256(), b = Identity256();
    Mat256RotY(a, 300);
    Mat256SetTranslation(a, 10, -20, 30);
    Mat256RotX(b, 700);
    Mat256RotZ(b, 1500);
    smMAT256 separate;
    Mat256Multiply(separate, a, b);
    // The output shares storage with the left operand here, and with the right operand in the 32K
    // half below, since each would go wrong in a different way.
    smMAT256 inPlace = a;
    Mat256Multiply(inPlace, inPlace, b);
    EXPECT_EQ(std::memcmp(&separate, &inPlace, sizeof(separate)), 0);

    smMAT32K a32, b32, sep32, in32;
    Mat32KIdentity(a32);
    Mat32KIdentity(b32);
    Mat32KRotY(a32, 300);
    Mat32KRotX(b32, 700);
    Mat32KMultiply(sep32, a32, b32);
    in32 = b32;
    Mat32KMultiply(in32, a32, in32);
    EXPECT_EQ(std::memcmp(&sep32, &in32, sizeof(sep32)), 0);
}

TEST_F(EngineMathTest, ProductTermsAreShiftedOneByOne) {
    // Each negative term rounds toward minus infinity on its own: (-1 >> 8) + (-1 >> 8) = -2,
    // where shifting the sum would give -1.
    smMAT256 a, b, out;
    // Starting from zero matrices leaves just two terms in out.m[0][0]: a[0][0] * b[0][0] and
    // a[0][1] * b[1][0], both -1.
    Mat256Clear(a);
    Mat256Clear(b);
    a.m[0][0] = -1;
    a.m[0][1] = -1;
    b.m[0][0] = 1;
    b.m[1][0] = 1;
    Mat256Multiply(out, a, b);
    EXPECT_EQ(out.m[0][0], -2); // (-1 >> 8) + (-1 >> 8), not (-2) >> 8 = -1
}

// An input passes when its last column is within one unit of 0, 0, 0, 256. So 255 and 257 are
// accepted, while 254 and 258, or a stray 2 in the column, are refused with 0.
TEST_F(EngineMathTest, InverseAcceptsNearlyAffineOnly) {
    struct Case {
        int m33;
        int m03;
        int expected;
    } cases[] = {{256, 0, 1}, {257, 0, 1}, {255, 1, 1}, {258, 0, 0}, {254, 0, 0}, {256, 2, 0}};
    for (const Case& c : cases) {
        smMAT256 in = Identity256();
        in.m[3][3] = c.m33;
        in.m[0][3] = c.m03;
        smMAT256 out;
        // The output is filled with a recognisable pattern and copied, so a write on the refused
        // path shows up. Callers may rely on the old contents surviving a refusal.
        std::memset(&out, 0x5A, sizeof(out));
        smMAT256 before = out;
        EXPECT_EQ(Mat256Inverse(out, in), c.expected) << "m33 " << c.m33 << " m03 " << c.m03;
        if (!c.expected) {
            EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0) << "output touched";
        }
    }
}

// The product with the inverse is compared with a tolerance because the matrices keep few
// fractional bits, and a quarter turn holds 255 where an exact rotation has 256.
TEST_F(EngineMathTest, InverseUndoesRotationAndTranslation) {
    smMAT256 m = Identity256(), rx = Identity256();
    Mat256RotY(m, 1024);
    Mat256RotX(rx, 2048);
    Mat256Multiply(m, m, rx);
    // The translation is set after the product. Set before it, the multiplication by rx would turn
    // it along with the axes.
    Mat256SetTranslation(m, 40, -8, 100);
    smMAT256 inv, product;
    ASSERT_EQ(Mat256Inverse(inv, m), 1);
    Mat256Multiply(product, m, inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 256 : 0, 4) << i << "," << j;

    smMAT32K k, kinv, kprod;
    Mat32KIdentity(k);
    Mat32KRotZ(k, 700);
    // Row 3 holds the translation. 5 << 15 is 163840, which is five in the scale where 32768 is
    // one.
    k.m[3][0] = 5 << 15;
    ASSERT_EQ(Mat32KInverse(kinv, k), 1);
    Mat32KMultiply(kprod, k, kinv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(kprod.m[i][j], i == j ? 32768 : 0, 8) << i << "," << j;
}

// The last column is valid, so this matrix passes the affine check although its 3x3 part has
// determinant 0. The call still returns 1: the return value tells nothing about a singular
// rotation, and a caller who cares has to look at the zero entries.
TEST_F(EngineMathTest, SingularInverseGivesAZeroRotation) {
    smMAT256 m;
    Mat256Clear(m);
    m.m[3][3] = 256;
    smMAT256 out;
    ASSERT_EQ(Mat256Inverse(out, m), 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out.m[i][j], 0);
}

// Success is 0 here, the opposite of the integer inverses, which return 1. Testing the result as a
// truth value in the same way for both kinds would read one of them backwards.
TEST_F(EngineMathTest, FloatInverseReportsInvalidArgument) {
    smMATF m, out;
    MatFIdentity(m);
    MatFRotY(m, 600);
    MatFSetTranslation(m, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(MatFInverse(out, m), 0);
    smMATF product;
    MatFMultiply(product, m, out);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // An error of 0.01 in the corner is already too far from affine for the float version.
    m.m[3][3] = 1.01f;
    EXPECT_EQ(MatFInverse(out, m), MATH_E_INVALIDARG);
}

TEST_F(EngineMathTest, RotatePointMatchesTheMatrixProductOrder) {
    smRotatePoint(1000, 0, 0, 0, 1024, 0); // a quarter heading turns +x to -z
    EXPECT_NEAR(TransformResult.x, 0, 1);
    EXPECT_NEAR(TransformResult.z, -1000, 1);
    smRotatePoint(0, 0, 1000, 1024, 0, 0); // a quarter pitch turns +z down
    EXPECT_NEAR(TransformResult.y, -1000, 1);

    // Z, then X, then Y, as RotZ x RotX x RotY applied to a row vector.
    smMATF rz, rx, ry, m;
    MatFIdentity(rz);
    MatFIdentity(rx);
    MatFIdentity(ry);
    MatFRotZ(rz, 300);
    MatFRotX(rx, 900);
    MatFRotY(ry, 2500);
    // With row vectors the left factor acts first, so rz x rx x ry turns about Z, then X, then Y.
    // The second product writes into its own left operand.
    MatFMultiply(m, rz, rx);
    MatFMultiply(m, m, ry);
    const float p[3] = {5000, -3000, 12000};
    // The angles are passed in the order X, Y, Z, which is not the order in which they are
    // applied: 900 belongs to rx, 2500 to ry and 300 to rz.
    smRotatePoint(5000, -3000, 12000, 900, 2500, 300);
    const int got[3] = {TransformResult.x, TransformResult.y, TransformResult.z};
    for (int j = 0; j < 3; ++j) {
        // Row vector times matrix: each output component sums down one column. The tolerance of 4
        // leaves room for the integer result's rounding against the float product.
        const float want = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j];
        EXPECT_NEAR(got[j], want, 4.0f) << j;
    }
}

TEST_F(EngineMathTest, QuaternionMatricesAgree) {
    // The input is an axis followed by an angle in radians, converted in place. A quaternion
    // stores the half angle, so 90 degrees gives the sine and cosine of 45 degrees, both about
    // 0.7071.
    float q[4] = {0.0f, 1.0f, 0.0f, (float)(M_PI / 2)};
    QuatFromAxisAngleF(q);
    EXPECT_NEAR(q[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-6f);
    smMATF f;
    MatFFromQuat(f, q);
    smMAT256 i;
    Mat256FromQuat(i, q);
    // The float matrix is scaled by 256 to compare it with the integer one, and two units of
    // difference are allowed for rounding.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(i.m[r][c], f.m[r][c] * 256.0f, 2.0f) << r << "," << c;
    EXPECT_EQ(i.m[3][3], 256);
}

// q1 is no rotation and q2 is 90 degrees about y. Halfway lies 45 degrees, whose half angle is pi
// / 8, hence y = sin(pi / 8), about 0.383.
TEST_F(EngineMathTest, SlerpEndsAndBranches) {
    const float q1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float q2[4] = {0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
    float x, y, z, w;
    QuatSlerp(&x, &y, &z, &w, q1, q2, 0.0f);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    QuatSlerp(&x, &y, &z, &w, q1, q2, 0.5f);
    EXPECT_NEAR(y, std::sin(M_PI / 8), 1e-5);
    EXPECT_NEAR(w, std::cos(M_PI / 8), 1e-5);

    const float negQ2[4] = {-q2[0], -q2[1], -q2[2], -q2[3]};
    // The dot product is -0.7071, so the first input is negated to take the shorter arc. At t = 0
    // the result is q2, which has the opposite sign of the input but stands for the same rotation.
    QuatSlerp(&x, &y, &z, &w, negQ2, q1, 0.0f); // negative dot: -q1 at t = 0
    EXPECT_NEAR(y, q2[1], 1e-6);
    EXPECT_NEAR(w, q2[3], 1e-6);

    // Between equal quaternions the angle is 0, and the spherical weights would divide by its
    // sine; the linear branch avoids that.
    QuatSlerp(&x, &y, &z, &w, q2, q2, 0.25f); // identical: the linear branch
    EXPECT_NEAR(y, q2[1], 1e-6);
}

TEST_F(EngineMathTest, LookAtStoresAnglesAndAViewThatUndoesTheOrientation) {
    smLOOKAT cam;
    // The eye is 25600 up and the target 25600 ahead on the ground, so drop and distance are equal
    // and the pitch is an eighth of a turn, 512.
    EXPECT_EQ(smSetLookAt(&cam, 0, 256 * 100, 0, 0, 0, 256 * 100), 1);
    EXPECT_EQ(cam.heading, 0);
    EXPECT_EQ(cam.pitch, 512); // 45 degrees down
    // The camera's forward axis maps onto +z of the view.
    const float f[3] = {0.0f, -(float)std::sqrt(0.5), (float)std::sqrt(0.5)};
    float viewZ = 0.0f;
    for (int k = 0; k < 3; ++k)
        viewZ += f[k] * cam.view.m[k][2] / 32768.0f;
    EXPECT_NEAR(viewZ, 1.0f, 1e-3f);
}

// Looking straight down leaves no horizontal direction from which to take a heading, so the
// expected view pins the choice that is made. The entries are compared exactly because -32768 is a
// whole -1 in this format.
TEST_F(EngineMathTest, LookAtStraightDownUsesHeadingSineOne) {
    smLOOKAT cam;
    smSetLookAt(&cam, 0, 1000, 0, 0, 0, 0);
    // World down becomes the camera's forward axis; with heading sine 1 and cosine 0 the camera's
    // right-hand axis is world -z.
    EXPECT_EQ(cam.view.m[1][0], 0);
    EXPECT_EQ(cam.view.m[1][1], 0);
    EXPECT_EQ(cam.view.m[1][2], -32768);
    EXPECT_EQ(cam.view.m[2][0], -32768);
    EXPECT_EQ(cam.pitch, 1024);
}

// A direction of zero length cannot be normalised. The call still succeeds, falls back to the
// identity view with both angles 0, and stores the eye and target it was given.
TEST_F(EngineMathTest, LookAtWithTheEyeOnTheTargetGivesTheIdentityView) {
    smLOOKAT cam;
    EXPECT_EQ(smSetLookAt(&cam, 500, 600, 700, 500, 600, 700), 1);
    smMAT32K identity;
    Mat32KIdentity(identity);
    EXPECT_EQ(std::memcmp(&cam.view, &identity, sizeof(identity)), 0);
    EXPECT_EQ(cam.pitch, 0);
    EXPECT_EQ(cam.heading, 0);
    EXPECT_EQ(cam.eye.x, 500);
    EXPECT_EQ(cam.target.z, 700);
}

TEST_F(EngineMathTest, FaceNormalIsScaledToShortRange) {
    smVEC3 n;
    // The edges from the first point are (0, 0, 256) and (256, 0, 0), whose cross product is (0,
    // 65536, 0). It is scaled to length 32767 and points up, so the order of the corners decides
    // which side the normal faces.
    EXPECT_EQ(smFaceNormal({0, 0, 0}, {0, 0, 256}, {256, 0, 0}, &n), 1);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 32767);
    EXPECT_EQ(n.z, 0);
    // Two equal corners span no area. The result is 0 and the normal, still 32767 in y from the
    // call above, has to be cleared; the OR is zero only if all three components are.
    EXPECT_EQ(smFaceNormal({1, 2, 3}, {1, 2, 3}, {4, 5, 6}, &n), 0);
    EXPECT_EQ(n.x | n.y | n.z, 0);
}

TEST_F(EngineMathTest, SmallHelpers) {
    // 2048 maps to 0.5, and inputs outside the range are clamped to 0 and 1.
    EXPECT_FLOAT_EQ(smDepthFromZ(2048), 0.5f);
    EXPECT_FLOAT_EQ(smDepthFromZ(-5), 0.0f);
    EXPECT_FLOAT_EQ(smDepthFromZ(9000), 1.0f);
    // The size is an exclusive limit on each axis: a distance of 9 is inside a square of 10, and
    // 10 is outside.
    EXPECT_EQ(smInSquare(0, 0, 9, -9, 10), 1);
    EXPECT_EQ(smInSquare(0, 0, 10, 0, 10), 0);
    EXPECT_EQ(VecDot({1, 2, 3}, {4, 5, 6}), 32);
    EXPECT_NEAR(smApproxDistance(0, 0, 0, 3000, 0, 4000), 5000, 200);
    smMATF p;
    // A near and far plane only 0.005 apart are refused, since the depth terms divide by their
    // difference.
    EXPECT_EQ(MatFPerspective(p, (float)(M_PI / 2), 1.0f, 1.0f, 1.005f), MATH_E_INVALIDARG);
    EXPECT_EQ(MatFPerspective(p, (float)(M_PI / 2), 1.0f, 1.0f, 101.0f), 0);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    // m32 = -near * far / (far - near), formed in that order.
    const float n = 0.3f, f = 7.7f;
    ASSERT_EQ(MatFPerspective(p, 1.0f, 1.0f, n, f), 0);
    // The comparison is exact on purpose. Computing -n * (f / (f - n)) instead could differ in the
    // last bit.
    EXPECT_EQ(p.m[3][2], -n * f / (f - n));
    EXPECT_EQ(p.m[2][2], f / (f - n));
}

// The guards are members, so they are constructed before SetUp runs and see ViewFootprint before
// it is zeroed. The far distance is pinned to 2432 because the expected rows and corners in these
// tests were worked out for one fixed value.
class ViewFootprintTest : public EngineMathTest {
  protected:
    void SetUp() override { std::memset(&ViewFootprint, 0, sizeof(ViewFootprint)); }
    testing_support::ScopedBytes<smVIEW_FOOTPRINT> footprintGuard_{ViewFootprint};
    testing_support::ScopedValue<int> farGuard_{FarViewDistance, 2432};
    // Fills in the camera and then runs the three steps in the order they depend on: ranges,
    // corner angles, footprint. Returns what BuildViewFootprint gives, 0 when no ground is in
    // view.
    int Build(int camX, int camZ, int height, int pitch, int yaw) {
        ViewFootprint.camX = camX;
        ViewFootprint.camZ = camZ;
        ViewFootprint.camHeight = height;
        ViewFootprint.pitch = pitch;
        ViewFootprint.yaw = yaw;
        SetViewCornerRanges();
        SetViewCornerAngles();
        return BuildViewFootprint();
    }
};

TEST_F(ViewFootprintTest, LengtheningMovesNearCornersBackAndFarCornersForwardAtYawZero) {
    ViewFootprint.camX = 8192;
    ViewFootprint.camZ = 8192;
    ViewFootprint.camHeight = 800;
    ViewFootprint.pitch = 600;
    ViewFootprint.yaw = 0;
    SetViewCornerRanges();
    SetViewCornerAngles();
    // Build is not used here because the raw corners are needed. ProjectViewCorner fills one
    // corner, and BuildViewFootprint later overwrites the same arrays with the widened ones, so
    // the values are copied in between.
    int rawZ[4];
    for (int i = 0; i < 4; ++i) {
        ProjectViewCorner(i);
        rawZ[i] = ViewFootprint.Z[i];
    }
    ASSERT_EQ(BuildViewFootprint(), 1);
    // Yaw 0: sideways widening moves only X, lengthening moves Z by 4 cells.
    EXPECT_EQ(ViewFootprint.Z[0], rawZ[0] - 4);
    EXPECT_EQ(ViewFootprint.Z[1], rawZ[1] - 4);
    EXPECT_EQ(ViewFootprint.Z[2], rawZ[2] + 4);
    EXPECT_EQ(ViewFootprint.Z[3], rawZ[3] + 4);
    EXPECT_LT(ViewFootprint.firstRow, ViewFootprint.endRow);
    // Every row in view has bounds around the camera's column (128 cells).
    for (int r = ViewFootprint.firstRow; r < ViewFootprint.endRow; ++r) {
        const int lo = std::min(ViewFootprint.left[r & 255], ViewFootprint.right[r & 255]);
        const int hi = std::max(ViewFootprint.left[r & 255], ViewFootprint.right[r & 255]);
        EXPECT_LE(lo, 128 + 6) << r;
        EXPECT_GE(hi, 128 - 6) << r;
    }
}

// The behind flags follow from the corner pitches, which lie 523 above the camera's for corner 0
// and 501 below it for corner 2. Pitch 600 gives 1123, past straight down at 1024, so the near
// pair is behind. Pitch 1546 gives 1045 for the far pair, while the near value of 2069 exceeds a
// half turn and becomes level, so it is not behind.
TEST_F(ViewFootprintTest, CornersWidenSidewaysAndSwapBackWhenBehind) {
    // Yaw 0: widening moves X by 5 cells (corners 0 and 3 one way, 1 and 2 the other, the other
    // way round from pitch 1547 up to a half turn), lengthening moves Z by 4. A pair of
    // neighbouring corners whose rays land behind the camera is exchanged back first.
    struct Case {
        int pitch;
        int behind[4];
        int from[4]; // the raw corner each final corner comes from
        int side03;  // X move of corners 0 and 3
    } cases[] = {
        {300, {0, 0, 0, 0}, {0, 1, 2, 3}, 5},  // near rays ahead, far rays in the air
        {600, {1, 1, 0, 0}, {1, 0, 2, 3}, 5},  // near rays past straight down
        {1546, {0, 0, 1, 1}, {0, 1, 3, 2}, 5}, // far rays past straight down
        {1547, {0, 0, 1, 1}, {0, 1, 3, 2}, -5}, {1600, {0, 0, 1, 1}, {0, 1, 3, 2}, -5},
        {2047, {0, 0, 1, 1}, {0, 1, 3, 2}, -5},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so the global is cleared again here.
        std::memset(&ViewFootprint, 0, sizeof(ViewFootprint));
        ViewFootprint.camX = 8192;
        ViewFootprint.camZ = 8192;
        ViewFootprint.camHeight = 800;
        ViewFootprint.pitch = c.pitch;
        ViewFootprint.yaw = 0;
        SetViewCornerRanges();
        SetViewCornerAngles();
        int rawX[4], rawZ[4];
        for (int i = 0; i < 4; ++i) {
            ProjectViewCorner(i);
            rawX[i] = ViewFootprint.X[i];
            rawZ[i] = ViewFootprint.Z[i];
            EXPECT_EQ(ViewFootprint.behind[i], c.behind[i]) << "pitch " << c.pitch << " corner " << i;
        }
        ASSERT_EQ(BuildViewFootprint(), 1) << c.pitch;
        const int sideX[4] = {c.side03, -c.side03, -c.side03, c.side03};
        const int lengthZ[4] = {-4, -4, 4, 4};
        for (int i = 0; i < 4; ++i) {
            // The final corner is traced back through from[] to the raw corner it came from, and
            // only then is the sideways move added. This separates a wrong exchange from a wrong
            // widening.
            EXPECT_EQ(ViewFootprint.X[i], rawX[c.from[i]] + sideX[i])
                << "pitch " << c.pitch << " corner " << i;
            EXPECT_EQ(ViewFootprint.Z[i], rawZ[c.from[i]] + lengthZ[i])
                << "pitch " << c.pitch << " corner " << i;
        }
    }
}

TEST_F(ViewFootprintTest, RowBoundsFollowTheEdgesFromTheTopCornerRoundBothWays) {
    // Expected rows from a model of the footprint written apart from this code: a turned view,
    // a view of another camera and yaw, and one whose near corners swap sides.
    struct Case {
        int camX, camZ, height, pitch, yaw, firstRow, endRow;
        std::vector<int> left, right;
    } cases[] = {
        {8192,
         8192,
         800,
         900,
         300,
         113,
         150,
         {131, 129, 127, 125, 123, 121, 119, 117, 115, 113, 112, 112, 112, 112, 113, 113, 113, 114, 114,
          114, 115, 115, 115, 116, 116, 116, 117, 117, 117, 118, 118, 118, 119, 119, 119, 120, 120},
         {131, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 140, 141, 142, 143, 144, 145, 146, 147,
          148, 149, 150, 151, 149, 147, 145, 143, 141, 139, 137, 135, 133, 131, 129, 127, 125, 123}},
        {5000,
         9000,
         500,
         700,
         2900,
         112,
         156,
         {63, 62, 62, 62, 61, 61, 61, 60, 60, 60, 60, 59, 59, 59, 58, 58, 58, 57, 57, 57, 57, 56,
          56, 56, 55, 55, 55, 55, 54, 54, 54, 53, 53, 53, 52, 52, 52, 52, 51, 51, 51, 50, 50, 50},
         {63, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
          84, 85, 86, 85, 85, 84, 84, 84, 83, 83, 82, 82, 82, 81, 81, 81, 76, 72, 67, 63, 58, 54}},
        {8192,
         8192,
         800,
         1600,
         1500,
         86,
         130,
         {129, 129, 129, 129, 129, 129, 129, 129, 130, 130, 130, 130, 130, 130, 130,
          130, 131, 131, 131, 131, 131, 131, 131, 131, 132, 132, 132, 132, 132, 132,
          132, 132, 133, 133, 133, 133, 127, 132, 137, 142, 147, 152, 157, 162},
         {129, 129, 130, 131, 132, 133, 134, 135, 136, 136, 137, 138, 139, 140, 141,
          142, 143, 144, 144, 145, 146, 147, 148, 149, 150, 151, 152, 152, 153, 154,
          155, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 165, 166, 167}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
        // Clearing first means that no row bound left by the previous case can pass for one of
        // this case.
        std::memset(&ViewFootprint, 0, sizeof(ViewFootprint));
        ASSERT_EQ(Build(c.camX, c.camZ, c.height, c.pitch, c.yaw), 1);
        EXPECT_EQ(ViewFootprint.firstRow, c.firstRow);
        EXPECT_EQ(ViewFootprint.endRow, c.endRow);
        // The loop below indexes the expected columns by r - firstRow, so the list has to cover
        // the whole span: rows 113 to 150 need 37 entries.
        ASSERT_EQ(int(c.left.size()), c.endRow - c.firstRow);
        for (int r = c.firstRow; r < c.endRow; ++r) {
            EXPECT_EQ(ViewFootprint.left[r & 255], c.left[r - c.firstRow]) << "row " << r;
            EXPECT_EQ(ViewFootprint.right[r & 255], c.right[r - c.firstRow]) << "row " << r;
        }
    }
}

TEST_F(ViewFootprintTest, LookingUpSeesNoGround) {
    EXPECT_EQ(Build(8192, 8192, 800, 3500, 0), 0);
}

// Corner pitches beyond 2048 are replaced by 0. The yaw offset wraps: 100 - 501 = -401, masked to
// 3695. The camera's own pitch is treated alike, so SetViewCornerAngles can change its input: 2000
// stays, but 3000 is 0 afterwards.
TEST_F(ViewFootprintTest, CornerAnglesAboveAHalfTurnBecomeLevel) {
    ViewFootprint.pitch = 2000;
    ViewFootprint.yaw = 100;
    SetViewCornerAngles();
    EXPECT_EQ(ViewFootprint.cornerPitch[0], 0); // 2523 > 2048
    EXPECT_EQ(ViewFootprint.cornerPitch[2], 1499);
    EXPECT_EQ(ViewFootprint.cornerYaw[1], (100 - 501) & 4095);
    EXPECT_EQ(ViewFootprint.pitch, 2000);
    ViewFootprint.pitch = 3000;
    SetViewCornerAngles();
    EXPECT_EQ(ViewFootprint.pitch, 0);
}

// Each sine-cosine helper writes its four entries (sine 3, cosine 5) and leaves the other twelve.
TEST_F(EngineMathTest, SineCosineRotationsWriteTheirFourEntries) {
    // One entry that the helper must write; the 3 and 5 in the values stand for the sine and
    // cosine passed in, with the sign the rotation gives them.
    struct Entry {
        int row, column;
        double value;
    };
    struct Case {
        const char* name;
        void (*setF)(smMATF&, float, float);
        void (*setD)(smMATD&, double, double);
        Entry entries[4];
    } cases[] = {
        {"X", MatFRotXSinCos, MatDRotXSinCos, {{1, 1, 5}, {1, 2, 3}, {2, 1, -3}, {2, 2, 5}}},
        {"Y", MatFRotYSinCos, MatDRotYSinCos, {{0, 0, 5}, {0, 2, -3}, {2, 0, 3}, {2, 2, 5}}},
        {"Z", MatFRotZSinCos, MatDRotZSinCos, {{0, 0, 5}, {0, 1, 3}, {1, 0, -3}, {1, 1, 5}}},
    };
    for (const Case& c : cases) {
        double expected[4][4];
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                expected[r][k] = 100 + r * 4 + k; // untouched entries keep these
        for (const Entry& e : c.entries)
            expected[e.row][e.column] = e.value;
        // Both matrices start with 100 to 115, all different and none equal to 3, -3 or 5, so a
        // write to a wrong entry cannot go unnoticed.
        smMATF f;
        smMATD d;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                f.m[r][k] = float(d.m[r][k] = 100 + r * 4 + k);
        c.setF(f, 3.0f, 5.0f);
        c.setD(d, 3.0, 5.0);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(f.m[r][k], float(expected[r][k])) << c.name << " float [" << r << "][" << k << "]";
                EXPECT_EQ(d.m[r][k], expected[r][k]) << c.name << " double [" << r << "][" << k << "]";
            }
    }
}

} // namespace
