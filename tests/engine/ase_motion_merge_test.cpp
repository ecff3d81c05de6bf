/*
 * Merges several ASE motion files into one skeleton with BuildMotionModel and checks the resulting
 * key tables. The files are laid end to end on one time line, so a file becomes a frame range, and
 * a bone holds its keys in one array with a slice per range. Bones are matched by name across
 * files, and the merged model is the union of them. The last argument is 0 for the head merge,
 * which drops bones, and 1 in the other tests. A failed merge returns null, and no skeleton stays
 * current afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ase_fixture.h"

namespace {

using namespace ase_test;

class AseMotionMergeTest : public AseTest {};

// Frames are in ticks, 160 to a scene frame, and count from the start of the file they are written
// to. A track meant to fill Scene(n) therefore ends at n * 160.
std::string RotKeys(const std::vector<int>& frames) {
    std::string s = "\t\t*CONTROL_ROT_TRACK {\n";
    for (int f : frames)
        s += "\t\t\t*CONTROL_ROT_SAMPLE " + std::to_string(f) + "\t0.0\t0.0\t1.0\t0.1\n";
    return s + "\t\t}\n";
}

std::string PosKeys(const std::vector<int>& frames) {
    std::string s = "\t\t*CONTROL_POS_TRACK {\n";
    for (int f : frames)
        s += "\t\t\t*CONTROL_POS_SAMPLE " + std::to_string(f) + "\t1.0\t2.0\t3.0\n";
    return s + "\t\t}\n";
}

std::string Bone(const std::string& name, const std::string& parent, const std::string& animation) {
    Object o;
    o.name = name;
    o.parent = parent;
    o.animation = animation;
    return o.Text();
}

// The walk covers ticks 0 to 1600 and the hit, five frames long, is moved to 1600 to 2400. The
// three bones cover the cases of keys in both files, in the first only and in the second only.
TEST_F(AseMotionMergeTest, EachFileBecomesAFrameRangeOfEveryBone) {
    // "walk": 10 frames, both bones animated; "hit": 5 frames, the arm has no keys there.
    Write("walk.ase", Scene(10) + Bone("Bip01", "", RotKeys({0, 800, 1600}) + PosKeys({0, 1600})) +
                          Bone("Bip01 Arm", "Bip01", RotKeys({0, 1600})));
    Write("hit.ase", Scene(5) + Bone("Bip01", "", RotKeys({0, 400, 800})) + Bone("Bip01 Arm", "Bip01", "") +
                         Bone("Bip01 Tail", "Bip01", PosKeys({0, 800})));
    const char* files[] = {"walk.ase", "hit.ase"};
    std::unique_ptr<smMODEL> merged(BuildMotionModel("motion.ase", files, 2, 1));
    ASSERT_TRUE(merged);
    EXPECT_EQ(CurrentSkeleton, nullptr); // the per-file skeletons are gone

    ASSERT_EQ(merged->animRangeCount, 2);
    EXPECT_EQ(merged->animRanges[0].startFrame, 0);
    EXPECT_EQ(merged->animRanges[0].endFrame, 1600);
    EXPECT_EQ(merged->animRanges[1].startFrame, 1600);
    EXPECT_EQ(merged->animRanges[1].endFrame, 2400);
    EXPECT_EQ(merged->lastFrame, 2400);
    ASSERT_EQ(merged->meshCount, 3);

    const smMESH* root = merged->FindMesh("Bip01");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->keyRangeCount, 2);
    // Three keys from each file. Key 2 closes the walk and key 3 opens the hit, both at tick 1600,
    // so a lookup has to go by the range's slice and not by the frame alone.
    EXPECT_EQ(root->rotationKeyCount, 6);
    EXPECT_EQ(root->rotationRanges[0].firstKey, 0);
    EXPECT_EQ(root->rotationRanges[0].keyCount, 3);
    EXPECT_EQ(root->rotationRanges[1].firstKey, 3);
    EXPECT_EQ(root->rotationRanges[1].keyCount, 3);
    EXPECT_EQ(root->rotationRanges[1].startFrame, 1600);
    EXPECT_EQ(root->rotationRanges[1].endFrame, 2400);
    // Keys of the second file move by the start of its range.
    EXPECT_EQ(root->rotationKeys[4].frame, 1600 + 400);
    EXPECT_EQ(root->positionKeyCount, 2);
    // The hit has no position track for this bone, so the range exists but is empty; the two keys
    // counted above both come from the walk.
    EXPECT_EQ(root->positionRanges[1].keyCount, 0);

    const smMESH* arm = merged->FindMesh("Bip01 Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->rotationRanges[1].keyCount, 0);
    // The parent link must lead to the bone inside the merged model, because the skeletons of the
    // single files no longer exist.
    EXPECT_EQ(arm->parent, root);

    // A bone only the second file has: its first range is empty and marked unused.
    const smMESH* tail = merged->FindMesh("Bip01 Tail");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->positionRanges[0].keyCount, 0);
    EXPECT_EQ(tail->positionRanges[0].firstKey, -1);
    EXPECT_EQ(tail->positionRanges[0].startFrame, 0);
    EXPECT_EQ(tail->positionRanges[1].firstKey, 0);
    // The tail's keys start at index 0, since its empty first range takes no space, but their
    // frames are still moved by the length of the walk.
    EXPECT_EQ(tail->positionKeys[1].frame, 1600 + 800);
}

// The root stays for its keys and the head for its name, although the head has none and its parent
// is not in the file. The spine has no keys and goes.
TEST_F(AseMotionMergeTest, AHeadMergeKeepsTheAnimatedBonesAndTheHead) {
    Write("face.ase", Scene(4) + Bone("Bip01", "", RotKeys({0, 640})) + Bone("Bip01 Head", "Bip01 Neck", "") +
                          Bone("Bip01 Spine", "Bip01", ""));
    const char* files[] = {"face.ase"};
    std::unique_ptr<smMODEL> merged(BuildMotionModel("face_motion.ase", files, 1, 0));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->meshCount, 2);
    EXPECT_NE(merged->FindMesh("Head"), nullptr);
    EXPECT_EQ(merged->FindMesh("Bip01 Spine"), nullptr);
}

// The first file loads and the second does not. The merge gives up as a whole instead of returning
// the walk alone, and the log names the file that failed.
TEST_F(AseMotionMergeTest, FailsWhenAFileCannotBeLoaded) {
    Write("walk.ase", Scene(1) + Bone("Bip01", "", RotKeys({0, 160})));
    const char* files[] = {"walk.ase", "missing.ase"};
    EXPECT_EQ(BuildMotionModel("motion.ase", files, 2, 1), nullptr);
    EXPECT_EQ(CurrentSkeleton, nullptr);
    EXPECT_NE(ErrorLog().find("missing.ase"), std::string::npos);
}

// Tries both sides of the limit: 33 files and 0 files give null, while 32 succeed. Repeating one
// file is allowed and yields a range each time, so 32 one-frame walks end at tick 5120.
TEST_F(AseMotionMergeTest, RefusesMoreFilesThanTheRangeTables) {
    Write("walk.ase", Scene(1) + Bone("Bip01", "", RotKeys({0, 160})));
    std::vector<const char*> files(33, "walk.ase");
    EXPECT_EQ(BuildMotionModel("motion.ase", files.data(), 33, 1), nullptr);
    EXPECT_EQ(BuildMotionModel("motion.ase", files.data(), 0, 1), nullptr);
    std::unique_ptr<smMODEL> full(BuildMotionModel("motion.ase", files.data(), 32, 1));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->animRangeCount, 32);
    EXPECT_EQ(full->lastFrame, 32 * 160);
}

// The second Bip01 has its own track but adds neither a mesh nor keys: the count stays at the
// first one's three. Appending both would give the bone two slices for one file.
TEST_F(AseMotionMergeTest, ABoneRepeatedInOneFileFeedsOneRange) {
    Write("twice.ase",
          Scene(2) + Bone("Bip01", "", RotKeys({0, 160, 320})) + Bone("Bip01", "", RotKeys({0})));
    const char* files[] = {"twice.ase"};
    std::unique_ptr<smMODEL> merged(BuildMotionModel("motion.ase", files, 1, 1));
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->meshCount, 1);
    EXPECT_EQ(merged->meshes[0]->rotationKeyCount, 3);
}

} // namespace
