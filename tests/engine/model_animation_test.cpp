#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "support/guards.h"

namespace {

constexpr float kHalf = 0.70710678f; // sin and cos of 45 degrees

class ModelAnimationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    // Rotation keys about the model's y axis: each key turns `steps[i]` quarter turns further.
    static void SetRotationKeys(smMESH& m, const std::vector<int>& frames, const std::vector<int>& quarters) {
        const int n = int(frames.size());
        delete[] m.rotationKeys;
        delete[] m.rotationKeyMatrices;
        m.rotationKeys = new smROT_KEY[n];
        m.rotationKeyMatrices = new smMATF[n];
        m.rotationKeyCount = n;
        smMATF acc;
        MatFIdentity(acc);
        for (int i = 0; i < n; ++i) {
            const float half = float(quarters[i]) * 0.78539816f; // half the turn angle
            m.rotationKeys[i] = {frames[i], 0.0f, std::sin(half), 0.0f, std::cos(half)};
            smMATF step;
            MatFFromQuat(step, &m.rotationKeys[i].x);
            MatFMultiply(acc, step, acc);
            m.rotationKeyMatrices[i] = acc;
        }
    }
    static void SetPositionKeys(smMESH& m, const std::vector<smPOS_KEY>& keys) {
        delete[] m.positionKeys;
        m.positionKeys = new smPOS_KEY[keys.size()];
        for (size_t i = 0; i < keys.size(); ++i)
            m.positionKeys[i] = keys[i];
        m.positionKeyCount = int(keys.size());
    }
    static void SetScaleKeys(smMESH& m, const std::vector<smSCALE_KEY>& keys) {
        delete[] m.scaleKeys;
        m.scaleKeys = new smSCALE_KEY[keys.size()];
        for (size_t i = 0; i < keys.size(); ++i)
            m.scaleKeys[i] = keys[i];
        m.scaleKeyCount = int(keys.size());
    }

    // (1 - s^2) I + s^2 R(q) for the quarter turn about y, times the previous key matrix.
    static smMATF Eased(float t, const smMATF& previous) {
        const float s = std::sin(t * 1.5707963f);
        const float q[4] = {0.0f, kHalf * s, 0.0f, kHalf * s};
        smMATF step, out;
        MatFFromQuat(step, q);
        MatFMultiply(out, step, previous);
        return out;
    }
    static smMATF Rest(const smMAT256& m) {
        smMATF f;
        MatFFromMat256(f, m);
        return f;
    }

    static void ExpectRotation(const smMATF& got, const smMATF& want, const char* what) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5f) << what << " [" << i << "][" << j << "]";
    }
};

TEST_F(ModelAnimationTest, RotationAtBetweenAndAfterPlainKeys) {
    smMESH m;
    SetRotationKeys(m, {0, 160, 320}, {0, 1, 1});
    Mat256Identity(m.baseRotation);
    Mat256RotX(m.baseRotation, 1024); // a rest rotation unlike any key
    m.nodeTranslation[0] = 3 * 256;
    const smMATF* keys = m.rotationKeyMatrices;
    struct Case {
        int frame;
        smMATF want;
        const char* what;
    } cases[] = {
        {0, keys[0], "first key"},
        {160, keys[1], "exactly at a key"},
        {80, Eased(0.5f, keys[0]), "halfway, eased"},
        {200, Eased(0.25f, keys[1]), "a quarter into the second step"},
        {320, Rest(m.baseRotation), "at the last key: rest rotation"},
        {5000, Rest(m.baseRotation), "long after the last key"},
    };
    for (const Case& c : cases) {
        m.AnimateFrame(c.frame, 0, 0, 0, nullptr);
        ExpectRotation(m.animatedMatrix, c.want, c.what);
        EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][0], 3.0f) << c.what; // no position keys: node translation
    }
}

TEST_F(ModelAnimationTest, HalfwayBetweenKeysEasesWithTheSquaredSine) {
    smMESH m;
    SetRotationKeys(m, {0, 160, 320}, {0, 1, 0});
    m.AnimateFrame(80, 0, 0, 0, nullptr);
    // sin^2(pi/4) = 1/2 of the quarter turn's matrix entries: cos term 1/2, sin term 1/2.
    EXPECT_NEAR(m.animatedMatrix.m[0][0], 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(m.animatedMatrix.m[0][2]), 0.5f, 1e-5f);
    EXPECT_NEAR(m.animatedMatrix.m[1][1], 1.0f, 1e-5f);
}

TEST_F(ModelAnimationTest, BeforeTheFirstKeyTheRotationStaysIdentity) {
    smMESH m;
    SetRotationKeys(m, {100, 200}, {1, 1});
    Mat256RotX(m.baseRotation, 1024);
    m.AnimateFrame(50, 0, 0, 0, nullptr);
    smMATF id;
    MatFIdentity(id);
    ExpectRotation(m.animatedMatrix, id, "before first key");
}

TEST_F(ModelAnimationTest, PositionAndScaleInterpolate) {
    smMESH m;
    SetPositionKeys(m, {{0, 0.0f, 0.0f, 0.0f}, {160, 10.0f, 20.0f, 30.0f}, {320, 0.0f, 0.0f, 0.0f}});
    SetScaleKeys(m, {{0, 256, 256, 256}, {160, 512, 256, 128}, {320, 256, 256, 256}});
    m.nodeTranslation[1] = 7 * 256;
    m.AnimateFrame(40, 0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][0], 2.5f);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][2], 7.5f);
    m.AnimateFrame(80, 0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[0][0], 1.5f); // 256 + (256 * 128 >> 8)
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[2][2], 0.75f); // 256 + (-128 * 128 >> 8)
    // After the last key: no scale, node translation.
    m.AnimateFrame(320, 0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][1], 7.0f);
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][0], 0.0f);
}

TEST_F(ModelAnimationTest, MotionWindowHoldsTheRotationAtTheEarlierKey) {
    smMESH m;
    SetRotationKeys(m, {0, 160, 320}, {0, 1, 1});
    const int inside[2] = {0, 100};  // the motion ends before key 1
    const int reaches[2] = {0, 200}; // the motion reaches key 1
    m.AnimateFrame(80, 0, 0, 0, inside);
    ExpectRotation(m.animatedMatrix, m.rotationKeyMatrices[0], "held");
    m.AnimateFrame(80, 0, 0, 0, reaches);
    ExpectRotation(m.animatedMatrix, Eased(0.5f, m.rotationKeyMatrices[0]), "eased");
    m.AnimateFrame(200, 0, 0, 0, inside); // key 2 lies past the window too
    ExpectRotation(m.animatedMatrix, m.rotationKeyMatrices[1], "held at key 1");
}

// A bone of a merged skeleton: file 0 covers frames 0..480 with keys ending at 160, file 1
// (480..960) has none of this bone's keys, file 2 (960..1440) has a single key.
TEST_F(ModelAnimationTest, KeyRangesFallBackWithoutReadingPastTheirKeys) {
    smMESH m;
    SetRotationKeys(m, {0, 160, 1000}, {0, 1, 1});
    Mat256RotX(m.baseRotation, 1024);
    Mat256Identity(m.nodeMatrix);
    m.nodeMatrix.m[3][2] = 9 * 256;
    m.keyRangeCount = 3;
    for (int k = 0; k < 3; ++k) {
        m.rotationRanges[k] = {480 * k, 480 * (k + 1), -1, 0};
        m.positionRanges[k] = m.scaleRanges[k] = {480 * k, 480 * (k + 1), -1, 0};
    }
    m.rotationRanges[0].firstKey = 0;
    m.rotationRanges[0].keyCount = 2;
    m.rotationRanges[2].firstKey = 2;
    m.rotationRanges[2].keyCount = 1;
    EXPECT_EQ(m.FindRotationRange(100), 0);
    EXPECT_EQ(m.FindRotationRange(600), -1);
    EXPECT_EQ(m.FindRotationRange(1200), 2);
    EXPECT_EQ(m.FindRotationRange(1440), -1);

    m.AnimateFrame(80, 0, 0, 0, nullptr);
    ExpectRotation(m.animatedMatrix, Eased(0.5f, m.rotationKeyMatrices[0]), "inside file 0");
    // Past the range's last key: its next key would be file 2's. The rest rotation holds instead.
    m.AnimateFrame(300, 0, 0, 0, nullptr);
    ExpectRotation(m.animatedMatrix, Rest(m.baseRotation), "past the last key of file 0");
    // A range of one key (at the very end of the array) has no next key either.
    m.AnimateFrame(1200, 0, 0, 0, nullptr);
    ExpectRotation(m.animatedMatrix, Rest(m.baseRotation), "single key of file 2");
    // File 1 has no key of this bone at all: the rest pose, node matrix included.
    m.AnimateFrame(600, 0, 0, 0, nullptr);
    ExpectRotation(m.animatedMatrix, Rest(m.nodeMatrix), "absent from file 1");
    EXPECT_FLOAT_EQ(m.animatedMatrix.m[3][2], 9.0f);
}

TEST_F(ModelAnimationTest, RangesPointingOutsideTheKeysAreIgnored) {
    smMESH m;
    SetRotationKeys(m, {0, 160}, {0, 1});
    m.keyRangeCount = 1;
    m.rotationRanges[0] = {0, 480, 1, 5}; // five keys from index 1 of two
    EXPECT_EQ(m.FindRotationRange(100), -1);
    m.keyRangeCount = 1000; // more ranges than the tables hold
    m.rotationRanges[0] = {0, 480, 0, 2};
    EXPECT_EQ(m.FindRotationRange(100), 0);
    EXPECT_EQ(m.AnimateFrame(100, 0, 0, 0, nullptr), 1);
}

TEST_F(ModelAnimationTest, ChildRestPoseComposesBackToItsNodeMatrix) {
    smMODEL model;
    auto* parent = new smMESH();
    auto* child = new smMESH();
    snprintf(parent->name, sizeof(parent->name), "body");
    snprintf(child->name, sizeof(child->name), "arm");
    snprintf(child->parentName, sizeof(child->parentName), "body");
    Mat256RotZ(parent->nodeMatrix, 1024);
    Mat256SetTranslation(parent->nodeMatrix, 5, 0, 0);
    Mat256Inverse(parent->inverseNodeMatrix, parent->nodeMatrix);
    Mat256SetTranslation(child->nodeMatrix, 5, 4, 0);
    model.AddMesh(child); // added first: the draw order must still animate the parent first
    model.AddMesh(parent);
    model.LinkParents();
    model.AnimateFrame(0, 0, 0, 0, nullptr);
    smMATF want;
    MatFFromMat256(want, child->nodeMatrix);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(child->animatedMatrix.m[i][j], want.m[i][j], 0.02f) << i << "," << j;
}

TEST_F(ModelAnimationTest, ZeroAnglesGiveTheAnimatedMatrixTimes256) {
    smMESH m;
    SetRotationKeys(m, {0, 160, 320}, {0, 1, 1});
    SetPositionKeys(m, {{0, 1.0f, 2.0f, 3.0f}, {320, 1.0f, 2.0f, 3.0f}});
    m.AnimateFrame(100, 0, 0, 0, nullptr);
    smMAT256 want;
    Mat256FromMatF(want, m.animatedMatrix);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(m.worldMatrix.m[i][j], want.m[i][j]) << i << "," << j;
            EXPECT_EQ(m.angleRotation.m[i][j], i == j ? 256 : 0);
        }
    EXPECT_EQ(m.worldMatrix.m[3][2], 3 * 256);
}

TEST_F(ModelAnimationTest, APureHeadingTurnsAboutTheVerticalAxis) {
    smMESH m(1, 1);
    m.AddVertex(10 * 256, 0, 5 * 256); // model axes: x, depth, up
    for (int heading : {0, 512, 1024, 2048, 3000}) {
        m.AnimateFrame(0, 0, heading, 0, nullptr);
        m.TransformVertices();
        const int32_t* e = MeshVertexBuffer[0]; // engine axes: x, up, depth
        EXPECT_EQ(e[1], 5 * 256) << heading;    // the height never changes
        const double r = std::hypot(double(e[0]), double(e[2]));
        EXPECT_NEAR(r, 10 * 256, 16) << heading;
    }
    m.AnimateFrame(0, 0, 1024, 0, nullptr);
    m.TransformVertices();
    // A quarter turn takes the point off the x axis onto the depth axis (table sines are x255).
    EXPECT_NEAR(MeshVertexBuffer[0][0], 0, 16);
    EXPECT_NEAR(std::abs(MeshVertexBuffer[0][2]), 10 * 256, 16);
}

TEST_F(ModelAnimationTest, RotationOrderSwitchChoosesTheProduct) {
    smMESH m;
    const int ax = 300, ay = 700, az = 150;
    smMAT256 rx, rz, ry, a, b;
    Mat256Identity(rx);
    Mat256Identity(rz);
    Mat256Identity(ry);
    Mat256RotX(rx, ax);
    Mat256RotZ(rz, ay);
    Mat256RotY(ry, az);
    Mat256Multiply(a, ry, rx);
    Mat256Multiply(a, a, rz); // switch off: RY x RX x RZ
    Mat256Multiply(b, rz, rx);
    Mat256Multiply(b, b, ry); // switch on: RZ x RX x RY
    for (int order : {0, 1}) {
        testing_support::ScopedValue rotation(MainPipeline.rotationOrder, int32_t(order));
        m.AnimateFrame(0, ax, ay, az, nullptr);
        const smMAT256& want = order ? b : a;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(m.angleRotation.m[i][j], want.m[i][j]) << order;
                EXPECT_EQ(m.worldMatrix.m[i][j], want.m[i][j]) << order; // animated is the identity
            }
    }
}

TEST_F(ModelAnimationTest, ModelCacheSkipsRepeatedFrameAndAngles) {
    smMODEL model;
    auto* m = new smMESH();
    SetRotationKeys(*m, {0, 160, 320}, {0, 1, 1});
    model.AddMesh(m);
    model.AnimateFrame(80, 0, 10, 0, nullptr);
    m->animatedMatrix.m[3][0] = 99.0f; // a mark that another animation would overwrite
    model.AnimateFrame(80, 0, 10, 0, nullptr);
    EXPECT_EQ(m->animatedMatrix.m[3][0], 99.0f);
    model.AnimateFrame(80, 0, 11, 0, nullptr);
    EXPECT_EQ(m->animatedMatrix.m[3][0], 0.0f);
    m->animatedMatrix.m[3][0] = 99.0f;
    model.AnimateFrame(81, 0, 11, 0, nullptr);
    EXPECT_EQ(m->animatedMatrix.m[3][0], 0.0f);
}

TEST_F(ModelAnimationTest, AnimateForDrawSkipsNegativeFramesAndCopiesBoneMatrices) {
    smMODEL skeleton;
    auto* hand = new smMESH();
    snprintf(hand->name, sizeof(hand->name), "hand");
    Mat256SetTranslation(hand->nodeMatrix, 4, 5, 6);
    skeleton.AddMesh(hand);
    smMODEL weapon;
    auto* blade = new smMESH(3, 1);
    weapon.AddMesh(blade);
    weapon.AttachToBone(&skeleton, hand);
    weapon.angles = {0, 0, 0};
    EXPECT_EQ(weapon.AnimateForDraw(-1, nullptr), 0);
    EXPECT_EQ(skeleton.cachedFrame, -1);
    EXPECT_EQ(weapon.AnimateForDraw(10, nullptr), 1);
    EXPECT_EQ(skeleton.cachedFrame, 10); // the cache sits in the skeleton
    EXPECT_EQ(blade->worldMatrix.m[3][0], 4 * 256);
    EXPECT_EQ(blade->worldMatrix.m[3][2], 6 * 256);
}

TEST_F(ModelAnimationTest, PoseModelLendsItsLocalPoseByName) {
    smMODEL skeleton;
    auto* head = new smMESH();
    auto* foot = new smMESH();
    snprintf(head->name, sizeof(head->name), "Head");
    snprintf(foot->name, sizeof(foot->name), "Foot");
    Mat256SetTranslation(foot->nodeMatrix, 1, 2, 3);
    skeleton.AddMesh(head);
    skeleton.AddMesh(foot);
    smMODEL body;
    body.skeleton = &skeleton;

    smMODEL pose;
    auto* poseHead = new smMESH();
    snprintf(poseHead->name, sizeof(poseHead->name), "HEAD");
    Mat256SetTranslation(poseHead->nodeMatrix, 50, 50, 50); // ignored: a local pose rests at identity
    SetRotationKeys(*poseHead, {0, 160, 320}, {0, 1, 1});
    pose.AddMesh(poseHead);

    pose.currentFrame = -1;
    EXPECT_EQ(body.AnimateWithPose(0, &pose, nullptr), 0);
    pose.currentFrame = 160;
    EXPECT_EQ(body.AnimateWithPose(0, &pose, nullptr), 1);
    ExpectRotation(head->animatedMatrix, poseHead->rotationKeyMatrices[1], "borrowed");
    EXPECT_FLOAT_EQ(foot->animatedMatrix.m[3][2], 3.0f); // not in the pose model: its own animation

    // Without keys at the frame, the local pose is the identity rather than the node matrix.
    smMODEL still;
    auto* s = new smMESH();
    Mat256SetTranslation(s->nodeMatrix, 50, 50, 50);
    still.AddMesh(s);
    still.AnimateLocalPose(0);
    EXPECT_EQ(s->animatedMatrix.m[3][0], 0.0f);
    EXPECT_EQ(s->animatedMatrix.m[0][0], 1.0f);
}

} // namespace
