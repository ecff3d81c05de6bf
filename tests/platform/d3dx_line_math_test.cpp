// ID3DXLine boxes and lines in exact pixels, the matrix stack's order, and the 2D transformation
// against matrices worked out by hand.
#include "d3d9_fixture.h"
#include "d3dx9.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using d3d9test::TestDevice;

constexpr uint32_t kBackground = 0xFF000000;

TEST(D3DXLineTest, OneWideSegmentFillsExactlyTheBox) {
    TestDevice t(64, 64);
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(t.dev, &line), D3D_OK);
    struct Box {
        // Odd and even widths, a width of one and a height of one are covered. The boxes 150 wide
        // and 20 x 20 run past the 64 x 64 target and check clipping.
        int x, y, w, h;
    } boxes[] = {{3, 4, 5, 7},   {10, 2, 1, 9},    {0, 0, 8, 1},
                 {20, 30, 6, 6}, {40, 10, 150, 1}, {50, 50, 20, 20}};
    for (const Box& b : boxes) {
        t.Clear(kBackground);
        // The way the game draws a filled box with the line object.
        ASSERT_EQ(line->SetWidth(float(b.w)), D3D_OK);
        ASSERT_EQ(line->SetAntialias(FALSE), D3D_OK);
        ASSERT_EQ(line->SetGLLines(TRUE), D3D_OK);
        // The box is one vertical segment as thick as the box is wide. The halving is integer
        // division: box {3, 4, 5, 7} gives a segment from (5, 4) to (5, 11) with width 5, which
        // must fill columns 3 to 7 and rows 4 to 10. With an even width the segment lies on the
        // box's middle edge: {0, 0, 8, 1} is drawn at x = 4 and fills columns 0 to 7.
        D3DXVECTOR2 seg[2] = {{float(b.x + b.w / 2), float(b.y)}, {float(b.x + b.w / 2), float(b.y + b.h)}};
        ASSERT_EQ(line->Begin(), D3D_OK);
        ASSERT_EQ(line->Draw(seg, 2, 0xFFA08269), D3D_OK);
        ASSERT_EQ(line->End(), D3D_OK);
        // Pixels are counted and compared once per box, so a wrong box gives one or two failures
        // instead of one for each pixel.
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool in = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                bool lit = t.Pixel(x, y) == 0xFFA08269u;
                inside += in && lit;
                outside += !in && lit;
            }
        // Only the part on the target can be counted. For {40, 10, 150, 1} that is min(190, 64) -
        // 40 = 24 columns of one row, and for the last box 14 x 14 = 196 pixels.
        int visibleW = std::min(b.x + b.w, 64) - b.x, visibleH = std::min(b.y + b.h, 64) - b.y;
        EXPECT_EQ(inside, visibleW * visibleH) << b.x << "," << b.y << " " << b.w << "x" << b.h;
        EXPECT_EQ(outside, 0) << b.x << "," << b.y << " " << b.w << "x" << b.h;
    }
    line->Release();
}

TEST(D3DXLineTest, DrawsAPolylineWithoutBeginAndLeavesStatesAlone) {
    TestDevice t(32, 32);
    t.Clear(kBackground);
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(t.dev, &line), D3D_OK);
    EXPECT_EQ(line->GetWidth(), 1.0f);
    // Draw is called here without Begin and has to set up and put back device states by itself.
    // These two are read again after it.
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // An L: right along row 5, then down column 12.
    D3DXVECTOR2 pts[3] = {{2, 5}, {12, 5}, {12, 15}};
    ASSERT_EQ(line->Draw(pts, 3, 0xFFFFFFFF), D3D_OK);
    // Segments include their start and leave out their end: the first lights columns 2 to 11, and
    // the second stops before row 15. The corner (12, 5) is not checked on its own.
    for (int x = 2; x < 12; ++x)
        EXPECT_EQ(t.Pixel(x, 5), 0xFFFFFFFFu) << x;
    EXPECT_EQ(t.Pixel(1, 5), kBackground);
    EXPECT_EQ(t.Pixel(5, 4), kBackground);
    EXPECT_EQ(t.Pixel(5, 6), kBackground);
    for (int y = 6; y < 15; ++y)
        EXPECT_EQ(t.Pixel(12, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(t.Pixel(12, 15), kBackground);
    DWORD z = 0, cull = 0;
    t.dev->GetRenderState(D3DRS_ZENABLE, &z);
    t.dev->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(z, DWORD(TRUE));
    EXPECT_EQ(cull, DWORD(D3DCULL_CW));
    // One point makes no segment, End has no Begin to match, and a width cannot be negative; each
    // is refused.
    EXPECT_EQ(line->Draw(pts, 1, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->SetWidth(-1.0f), D3DERR_INVALIDCALL);
    line->Release();
}

// The tolerance is absolute, which suits the small entries compared in these tests; much larger
// ones would exceed float precision at 1e-5.
void ExpectMatrixNear(const D3DXMATRIX& got, const D3DXMATRIX& want) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5f) << i << "," << j;
}

// Transforms the point as the row vector (x, y, 0, 1), so the translation in the matrix's fourth
// row applies and the leftmost factor of a product acts first.
D3DXVECTOR2 Apply(const D3DXMATRIX& m, float x, float y) {
    D3DXVECTOR2 v(x, y), out;
    D3DXVec2TransformCoord(&out, &v, &m);
    return out;
}

TEST(D3DXMatrixStackTest, MultipliesOnTheRightAndPopsBack) {
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    EXPECT_EQ(stack->Pop(), D3DERR_INVALIDCALL); // the base stays
    D3DXMATRIX t, s;
    D3DXMatrixTranslation(&t, 10, 0, 0);
    D3DXMatrixScaling(&s, 2, 2, 1);
    ASSERT_EQ(stack->MultMatrix(&t), D3D_OK);
    // Push copies the top, so the scale below is multiplied onto the translation, and Pop brings
    // the plain translation back.
    ASSERT_EQ(stack->Push(), D3D_OK);
    ASSERT_EQ(stack->MultMatrix(&s), D3D_OK); // top = T x S: move first, then scale
    // (1 + 10) * 2 = 22. The opposite order would give 1 * 2 + 10 = 12, which is what
    // MultMatrixLocal must produce further down.
    D3DXVECTOR2 p = Apply(*stack->GetTop(), 1, 0);
    EXPECT_FLOAT_EQ(p.x, 22.0f);
    ExpectMatrixNear(*stack->GetTop(), t * s);
    ASSERT_EQ(stack->Pop(), D3D_OK);
    ExpectMatrixNear(*stack->GetTop(), t);
    ASSERT_EQ(stack->MultMatrixLocal(&s), D3D_OK); // top = S x T: scale first, then move
    EXPECT_FLOAT_EQ(Apply(*stack->GetTop(), 1, 0).x, 12.0f);
    ASSERT_EQ(stack->LoadIdentity(), D3D_OK);
    // Translate and Scale also multiply on the right: y goes 0 + 2, then times 3, to 6. Multiplied
    // on the left, the scale would leave it at 2.
    ASSERT_EQ(stack->Translate(1, 2, 3), D3D_OK);
    ASSERT_EQ(stack->Scale(3, 3, 3), D3D_OK);
    EXPECT_FLOAT_EQ(Apply(*stack->GetTop(), 0, 0).y, 6.0f);
    stack->Release();
}

TEST(D3DXMathTest, Transformation2DMatchesHandWorkedMatrices) {
    D3DXMATRIX m;
    const D3DXVECTOR2 scale(2, 3);
    D3DXMatrixTransformation2D(&m, nullptr, 0, &scale, nullptr, 0, nullptr);
    ExpectMatrixNear(m, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // Rotation by a about (cx, cy): [c s; -s c] with the centre moved back.
    const float a = 0.3f, c = std::cos(a), s = std::sin(a), cx = 4, cy = 5;
    const D3DXVECTOR2 centre(cx, cy);
    D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, &centre, a, nullptr);
    // The fourth row is what keeps the centre in place: for x, 4c - 5s from the rotation plus 4 -
    // 4c + 5s from the row gives 4 again.
    ExpectMatrixNear(
        m, D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, cx - cx * c + cy * s, cy - cx * s - cy * c, 0, 1));

    // Scale about (1, 1), turn a quarter about (4, 5), move by (10, 20): (2, 2) -> (3, 4) -> (5, 4)
    // -> (15, 24).
    const D3DXVECTOR2 scaleCentre(1, 1), move(10, 20);
    D3DXMatrixTransformation2D(&m, &scaleCentre, 0, &scale, &centre, D3DX_PI / 2, &move);
    // The turn takes the offset of (3, 4) from (4, 5), which is (-1, -1), to (1, -1), hence (5, 4)
    // before the move.
    D3DXVECTOR2 p = Apply(m, 2, 2);
    EXPECT_NEAR(p.x, 15.0f, 1e-4f);
    EXPECT_NEAR(p.y, 24.0f, 1e-4f);

    // A scaling rotation of a quarter makes an x scale act along y.
    const D3DXVECTOR2 stretchX(2, 1);
    D3DXMatrixTransformation2D(&m, nullptr, D3DX_PI / 2, &stretchX, nullptr, 0, nullptr);
    // The doubling now falls on y, so (1, 1) becomes (1, 2); without the scaling rotation it would
    // be (2, 1).
    p = Apply(m, 1, 1);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

TEST(D3DXMathTest, InverseUndoesAndSingularIsRefused) {
    D3DXMATRIX a, b, inv, id;
    D3DXMatrixRotationZ(&a, 0.7f);
    D3DXMatrixTranslation(&b, 3, -2, 5);
    a *= b;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &a), nullptr);
    // A rotation and a translation both keep volume, so their product has determinant 1.
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    ExpectMatrixNear(a * inv, *D3DXMatrixIdentity(&id));
    D3DXMATRIX flat;
    // A zero scale along y flattens space and makes the determinant 0, so there is no inverse and
    // the call returns null. The output matrix is not read after that.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &flat), nullptr);
}

} // namespace
