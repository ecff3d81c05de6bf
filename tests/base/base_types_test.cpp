/*
 * Pins down integer rectangles, points, boxes and vectors, plus a float vector, with small tables
 * and literal results. The tests share no state, so each stands alone. Rectangles are written as
 * x, y, width and height, and containment of points leaves out the far edges. The distance tests
 * write coordinates as n << 8 because those methods drop the low 8 bits and answer in map units.
 */
#include "base/base_types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Base::Box;
using Base::Point;
using Base::Rect;
using Base::Vector3;
using Base::Vector4;

// An edge in common is no overlap: {-5, -5, 5, 50} ends at x = 0, where the other begins, while
// {-5, -5, 6, 6} reaches to 1 and overlaps by one unit.
TEST(RectTest, IntersectsOnlyWhenAreasOverlap) {
    struct Case {
        Rect a, b;
        bool intersects;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false}, // touching on the right edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, false}, // touching on the bottom edge
        {{0, 0, 10, 10}, {9, 9, 5, 5}, true},     {{0, 0, 10, 10}, {-5, -5, 6, 6}, true},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},                                            // inside
        {{0, 0, 10, 10}, {-5, -5, 5, 50}, false}, {{0, 0, 0, 0}, {0, 0, 10, 10}, false}, // empty rectangle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.b.x << "," << c.b.y;
        // Asked the other way round too, since the answer must not depend on which rectangle is
        // the receiver.
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects) << c.b.x << "," << c.b.y;
    }
}

// The offset is taken from the point before the comparison: (10, 5) less (1, 0) is (9, 5), inside,
// and (3, 3) less (5, 0) is (-2, 3), outside.
TEST(RectTest, ContainsPointsLessTheOffsetWithRightAndBottomEdgesExcluded) {
    const Rect r{0, 0, 10, 10};
    struct Case {
        Point p;
        int ox, oy;
        bool inside;
    } cases[] = {
        {{0, 0}, 0, 0, true},   {{9, 9}, 0, 0, true},     {{10, 5}, 0, 0, false}, {{5, 10}, 0, 0, false},
        {{-1, 5}, 0, 0, false}, {{15, 15}, 10, 10, true}, {{10, 5}, 1, 0, true},  {{3, 3}, 5, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p, c.ox, c.oy), c.inside)
            << c.p.x << "," << c.p.y << " less " << c.ox << "," << c.oy;
        // IsInside takes no offset, so it gets the point already shifted and must agree with
        // Contains.
        EXPECT_EQ((Point{c.p.x - c.ox, c.p.y - c.oy}.IsInside(r)), c.inside);
    }
}

TEST(RectTest, ContainsAnotherWhollyInsideWithEdgesAllowedToMeet) {
    const Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.Contains(Rect{0, 0, 10, 10}));
    EXPECT_TRUE(r.Contains(Rect{2, 3, 4, 5}));
    // Starts inside but ends at x = 5 + 6 = 11, one past the edge at 10.
    EXPECT_FALSE(r.Contains(Rect{5, 5, 6, 1}));
    EXPECT_FALSE(r.Contains(Rect{-1, 0, 2, 2}));
}

TEST(RectTest, AddsAndUnitesFieldWise) {
    Rect r{1, 2, 3, 4};
    // Width and height are added as well, so this does more than move the rectangle.
    r += Rect{10, 20, 30, 40};
    EXPECT_EQ(r, (Rect{11, 22, 33, 44}));
    // Positions add up, 1 + 5 and 2 + 5, while each size is the larger of the two: 30 over 10, 40
    // over 4.
    EXPECT_EQ((Rect{1, 2, 30, 4}.OffsetUnion(Rect{5, 5, 10, 40})), (Rect{6, 7, 30, 40}));
}

TEST(Vector3Test, AddsSubtractsAndShiftsArithmetically) {
    Vector3 a{256, -512, 1024};
    Vector3 b{1, 2, 3};
    EXPECT_EQ(a + b, (Vector3{257, -510, 1027}));
    EXPECT_EQ(a - b, (Vector3{255, -514, 1021}));
    EXPECT_EQ(a >> 8, (Vector3{1, -2, 4}));
    // Negative values round down: -3 >> 1 is -2, where dividing by 2 would give -1.
    EXPECT_EQ((Vector3{-1, -3, 5} >> 1), (Vector3{-1, -2, 2}));
    EXPECT_EQ(b << 8, (Vector3{256, 512, 768}));
    Vector3 c = a;
    c -= b;
    c += b;
    EXPECT_EQ(c, a);
    // Shifting down and back restores the value because each component is a multiple of 256; 257
    // would come back as 256.
    c >>= 8;
    EXPECT_NE(c, a);
    c <<= 8;
    EXPECT_EQ(c, a);
}

TEST(Vector3Test, LengthIsTruncatedAndNormalDividesByTheCrossProductLength) {
    EXPECT_EQ((Vector3{3, 4, 0}.Length()), 5);
    EXPECT_EQ((Vector3{1, 1, 1}.Length()), 1); // sqrt(3) truncated
    EXPECT_EQ((Vector3{0, 0, 0}.Length()), 0);
    // Sums beyond 32 bits wrap instead of producing a nonsense negative square root.
    EXPECT_GE((Vector3{50000, 50000, 0}.Length()), 0);
    // x axis cross y axis is the z axis.
    EXPECT_EQ((Vector3{16, 0, 0}.Normal(0, 16, 0)), (Vector3{0, 0, 1}));
    // The cross product is (0, 256, 0) with length 256, which leaves a unit vector. Swapping the
    // operands would turn the sign.
    EXPECT_EQ((Vector3{0, 0, 16}.Normal(16, 0, 0)), (Vector3{0, 1, 0}));
    // Parallel vectors: the zero product is divided by 1, not by 0.
    EXPECT_EQ((Vector3{2, 0, 0}.Normal(4, 0, 0)), (Vector3{0, 0, 0}));
}

TEST(Vector3Test, DistancesWorkInMapUnits) {
    Vector3 a{0, 0, 0};
    Vector3 b{3 << 8, 2 << 8, -4 << 8};
    EXPECT_EQ(a.ScaledDistanceSquared(b), 9 + 4 + 16);
    // Preset to a value no distance can have, so an output left unwritten is noticed.
    int dx = -1, dz = -1, dy = -1;
    EXPECT_EQ(a.GroundDistanceSquared(b, &dx, &dz), 9 + 16);
    EXPECT_EQ(dx, 3);
    // The differences come back without sign: b lies at x = 3 and z = -4, yet both outputs are
    // positive.
    EXPECT_EQ(dz, 4);
    EXPECT_EQ(a.DistanceSquared(b, &dx, &dz, &dy), 29);
    EXPECT_EQ(dy, 2);

    // The first two rows have a squared distance of 9 + 16 = 25, which is below 36 but not below
    // 25. A height of 80 is less than the range of 100, so the third row is refused by a separate
    // height limit.
    struct Case {
        Vector3 other;
        int range;
        bool height;
        bool within;
    } cases[] = {
        {{3 << 8, 0, 4 << 8}, 6, true, true},
        {{3 << 8, 0, 4 << 8}, 5, true, false}, // squared distance must be below range²
        {{0, 80 << 8, 0}, 100, true, false},   // too high with the height flag
        {{0, 80 << 8, 0}, 100, false, true},
        {{5000 << 8, 0, 0}, 100000, false, false}, // beyond 4096 on the ground
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.IsWithinRange(c.other, c.range, c.height), c.within) << c.range;
}

TEST(Vector4Test, ArithmeticDotAndNormalise) {
    Vector4 a{1, 2, 3, 4};
    EXPECT_FLOAT_EQ(a.Dot(Vector4{1, 1, 1, 1}), 10);
    Vector4 s = (a + a - a) * 2.0f;
    EXPECT_FLOAT_EQ(s.w, 8);
    s.Negate();
    EXPECT_FLOAT_EQ(s.x, -2);
    // The length covers w too: sqrt(9 + 16) is 5, giving 3/5 and 4/5. Without w, y would become 1.
    Vector4 n{0, 3, 0, 4};
    n.Normalize();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
    Vector4 zero{0, 0, 0, 0};
    zero.Normalize(); // left as it is, not filled with NaN
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_FALSE(std::isnan(zero.w));
}

// The extents differ per axis so that a mix-up shows: y = 20 is outside, though it would fit
// within the 30 of z.
TEST(BoxTest, ContainsHalfOpenOnEveryAxis) {
    const Box box{0, 0, 0, 10, 20, 30};
    EXPECT_TRUE(box.Contains(Vector3{0, 0, 0}));
    EXPECT_TRUE(box.Contains(Vector3{9, 19, 29}));
    EXPECT_FALSE(box.Contains(Vector3{10, 0, 0}));
    EXPECT_FALSE(box.Contains(Vector3{0, 20, 0}));
    EXPECT_FALSE(box.Contains(Vector3{0, 0, 30}));
    EXPECT_FALSE(box.Contains(Vector3{0, -1, 0}));
}

TEST(PointTest, ShiftsAndCompares) {
    EXPECT_EQ((Point{-8, 16} >> 2), (Point{-2, 4}));
    EXPECT_EQ((Point{1, 2} << 3), (Point{8, 16}));
}

} // namespace
