/*
 * Tests a camera track from both ends: scene texts are parsed into position and rotation keys, and
 * tracks filled by hand are played tick by tick. Loading a scene fits angles to the key matrices
 * and writes a binary cache, which later loads prefer while it is not older than the text. Advance
 * moves the current tick and derives position, angles and view matrix from the keys around it,
 * jumping instead of gliding inside a cut. Two groups of arithmetic tests pin down the matrix
 * helpers that the fitting relies on.
 */
#include "engine/camera_track.h"

#include "engine/engine_math.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A camera that glides 100 map units along x over 3000 ticks while it turns 45 degrees about the
// scene's up axis during the first 1600 ticks; the scene lasts 30 frames (4800 ticks).
const char* kSceneAse = "*3DSMAX_ASCIIEXPORT\t200\n"
                        "*SCENE {\n"
                        "\t*SCENE_FILENAME \"flight.max\"\n"
                        "\t*SCENE_FIRSTFRAME 0\n"
                        "\t*SCENE_LASTFRAME 30\n"
                        "}\n"
                        "*CAMERAOBJECT {\n"
                        "\t*NODE_NAME \"Camera01\"\n"
                        "\t*NODE_TM {\n"
                        "\t\t*TM_ROW0 1.0000 0.0000 0.0000\n"
                        "\t\t*TM_ROW1 0.0000 1.0000 0.0000\n"
                        "\t\t*TM_ROW2 0.0000 0.0000 1.0000\n"
                        "\t\t*TM_ROW3 10.0000 20.0000 30.0000\n"
                        "\t}\n"
                        "\t*TM_ANIMATION {\n"
                        "\t\t*CONTROL_POS_TRACK {\n"
                        "\t\t\t*CONTROL_POS_SAMPLE 0 10.0000 20.0000 30.0000\n"
                        "\t\t\t*CONTROL_POS_SAMPLE 3000 110.0000 20.0000 30.0000\n"
                        "\t\t}\n"
                        "\t\t*CONTROL_ROT_TRACK {\n"
                        "\t\t\t*CONTROL_ROT_SAMPLE 0 0.0000 0.0000 1.0000 0.0000\n"
                        "\t\t\t*CONTROL_ROT_SAMPLE 1600 0.0000 0.0000 1.0000 0.7854\n"
                        "\t\t}\n"
                        "\t}\n"
                        "}\n";

// Builds the rotation as y times x times z, with 4096 angle units to a turn. Matrix products
// depend on their order, so this one has to match the order the fitted angles are meant for;
// otherwise the rebuilt keys would not match.
smMAT32K FromAngles(int x, int y, int z) {
    smMAT32K rx, ry, rz, yx, out;
    Mat32KIdentity(rx);
    Mat32KRotX(rx, x);
    Mat32KIdentity(ry);
    Mat32KRotY(ry, y);
    Mat32KIdentity(rz);
    Mat32KRotZ(rz, z);
    Mat32KMultiply(yx, ry, rx);
    Mat32KMultiply(out, yx, rz);
    return out;
}

// A track built in memory: position keys (tick, x) along x and rotation keys with given headings,
// each key matrix the rotation of its angles.
void FillTrack(smCAMERA_TRACK& track, int endTick, std::initializer_list<std::pair<int, float>> positions,
               std::initializer_list<std::pair<int, int>> headings) {
    // Frees the previous keys before making new ones, so a test can refill the same track in a
    // loop. The track owns the arrays from here on, which is why they are made with new[].
    track.Release();
    track.Init();
    track.endTick = endTick;
    track.posKeyCount = static_cast<int>(positions.size());
    track.posKeys = new smCAMERA_POS_KEY[positions.size()];
    int i = 0;
    for (auto [tick, x] : positions)
        track.posKeys[i++] = {tick, x, 0.0f, 0.0f};
    track.rotKeyCount = static_cast<int>(headings.size());
    track.rotKeys = new smCAMERA_ROT_KEY[headings.size()];
    track.quatKeys = new smCAMERA_QUAT_KEY[headings.size()];
    track.keyMatrices = new smMAT32K[headings.size()];
    i = 0;
    for (auto [tick, heading] : headings) {
        track.rotKeys[i] = {tick, 0, heading, 0};
        // The relative turn is the identity, so headings come only from the angles and key
        // matrices.
        track.quatKeys[i] = {tick, 0, 0.0, 0.0, 0.0, 1.0};
        track.keyMatrices[i] = FromAngles(0, heading, 0);
        ++i;
    }
}

// Keeps zero bytes, because the length is passed explicitly; a plain C string would stop at the
// first one.
std::string Bytes(const void* data, size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

class CameraTrackTest : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir gameDir;
    smCAMERA_TRACK track;
    // The path cache outlives a single test, and each test has a game directory of its own, so
    // remembered lookups are dropped before the test starts.
    void SetUp() override {
        InitSinCosTables();
        plat::ForgetPathCache();
    }
    std::string ErrorLog() { return gameDir.dir().read("error.log"); }
};

TEST_F(CameraTrackTest, AddCutStoresTicksAndRefusesTheEleventh) {
    // Cuts are given in frames and stored in ticks of 160 to a frame: 10 becomes 1600 and 20
    // becomes 3200.
    EXPECT_EQ(track.AddCut(10, 20), 1);
    EXPECT_EQ(track.cutStart[0], 1600);
    EXPECT_EQ(track.cutEnd[0], 3200);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(track.AddCut(i, i + 1), 1);
    // All ten places are taken, so the call returns 0 and the count stays as it was.
    EXPECT_EQ(track.AddCut(50, 60), 0);
    EXPECT_EQ(track.cutCount, 10);
}

TEST_F(CameraTrackTest, AdvancePastTheEndReturnsZeroAndHoldsTheLastTick) {
    FillTrack(track, 4800, {{0, 0.0f}, {4800, 100.0f}}, {{0, 0}, {4800, 0}});
    ASSERT_EQ(track.Advance(2400), 1);
    const smVEC3 pose = track.position;
    // 2400 + 5000 passes the end at 4800. The tick is held at 4799, the last one inside the track,
    // and no new pose is worked out for it.
    EXPECT_EQ(track.Advance(5000), 0);
    EXPECT_EQ(track.currentTick, 4799);
    EXPECT_EQ(track.position.x, pose.x); // the pose is left as it was
}

TEST_F(CameraTrackTest, ReturnsTwoFromTick166000On) {
    FillTrack(track, 200000, {{0, 0.0f}, {200000, 0.0f}}, {{0, 0}, {200000, 0}});
    // One tick short of the limit still gives 1; the next tick reaches 166000 exactly and gives 2.
    // The track itself runs to 200000, so its end plays no part.
    EXPECT_EQ(track.Advance(165999), 1);
    EXPECT_EQ(track.Advance(1), 2);
    EXPECT_EQ(track.currentTick, 166000);
    // The value stays 2 on every later step and is not a single signal.
    EXPECT_EQ(track.Advance(100), 2);
}

TEST_F(CameraTrackTest, PositionGlidesInWholeMapUnitsAndJumpsInsideACut) {
    FillTrack(track, 9600, {{0, 0.0f}, {1600, 10.0f}, {3200, 110.0f}, {9600, 110.0f}}, {{0, 0}, {9600, 0}});
    // Tick 800 is half of the 1600-tick segment, so x is half of 10, or 5 map units.
    track.Advance(800); // halfway through the first segment
    EXPECT_EQ(track.position.x, 5 * 256);
    track.Advance(100); // 0.5625 x 10 = 5.625 map units: truncated to 5
    EXPECT_EQ(track.position.x, 5 * 256);

    // Setting the tick back by hand rewinds the track but keeps its keys. Refilling it is not
    // needed.
    track.currentTick = 0;
    track.AddCut(10, 20); // ticks 1600..3200 hold the second segment
    // Tick 1700 lies in the second segment, which runs from 10 to 110. Gliding would give about
    // 16; the cut goes straight to the key at the segment's end.
    track.Advance(1700);
    EXPECT_EQ(track.position.x, 110 * 256);
    // Still inside the cut at tick 2500, so the camera stands still at 110.
    track.Advance(800);
    EXPECT_EQ(track.position.x, 110 * 256);
    track.currentTick = 0;
    track.Advance(800); // the first segment is not inside the cut: it still glides
    EXPECT_EQ(track.position.x, 5 * 256);
}

TEST_F(CameraTrackTest, HeadingTurnsTheShortWayOnlyAcrossZero) {
    struct Case {
        int from, to, expected; // angle halfway
    } cases[] = {
        {4000, 0, (4000 + 48) & 4095}, // forward through 4096: delta 96
        {0, 4000, (0 - 48) & 4095},    // backward through 0: delta -96
        {4000, 100, 4000 - 1950},      // neither is 0: the long way, delta -3900
        {100, 300, 200},
        {0, 0, 0},
    };
    // Each track has two keys 3200 ticks apart, so advancing 1600 lands exactly halfway between
    // the headings.
    for (const Case& c : cases) {
        FillTrack(track, 3200, {{0, 0.0f}, {3200, 0.0f}}, {{0, c.from}, {3200, c.to}});
        track.Advance(1600);
        EXPECT_EQ(track.angles.y, c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(CameraTrackTest, CutRotationTakesTheNextKeyAndItsInverseMatrix) {
    FillTrack(track, 3200, {{0, 0.0f}, {3200, 0.0f}}, {{0, 0}, {1600, 512}, {3200, 1024}});
    // The cut covers ticks 0 to 1600, exactly the first segment, so its second key is taken at
    // once even though only 100 ticks have passed.
    track.AddCut(0, 10);
    track.Advance(100);
    EXPECT_EQ(track.angles.y, 512);
    smMAT32K expected;
    Mat32KInverse(expected, track.keyMatrices[1]);
    // A byte comparison is fair here because both sides come from the same integer inverse of the
    // same key matrix.
    EXPECT_EQ(0, std::memcmp(&expected, &track.viewMatrix, sizeof expected));
}

TEST_F(CameraTrackTest, GlidingViewIsTheInverseOfTheKeyTurnedBySlerpFromZero) {
    // Both keys have the same heading, so anything that differs from the key's plain inverse must
    // come from the slerp.
    FillTrack(track, 3200, {{0, 0.0f}, {3200, 0.0f}}, {{0, 512}, {3200, 512}});
    track.Advance(1600);
    // Slerp from the zero quaternion toward the identity by one half gives w = sin(pi / 4): the
    // matrix of that quaternion is not a pure rotation, and the view keeps it.
    float q[4];
    const float zero[4] = {0, 0, 0, 0}, identity[4] = {0, 0, 0, 1};
    QuatSlerp(&q[0], &q[1], &q[2], &q[3], zero, identity, 0.5f);
    smMATF f;
    MatFFromQuat(f, q);
    smMAT32K turn, absolute, expected;
    Mat32KFromMatFSwapYZ(&turn, &f);
    // The order matters: the key's matrix comes first and the partial turn is applied after it,
    // before the whole is inverted.
    Mat32KMultiply(absolute, track.keyMatrices[0], turn);
    Mat32KInverse(expected, absolute);
    EXPECT_EQ(0, std::memcmp(&expected, &track.viewMatrix, sizeof expected));
}

TEST_F(CameraTrackTest, LoadsTheSceneFitsAnglesAndWritesTheCache) {
    gameDir.dir().write("scene/flight.ase", kSceneAse);
    // The name differs from the file on disk in case and in the slash, and still has to be found.
    // The cache then takes its spelling from the name passed in, hence Flight.cam below.
    ASSERT_EQ(track.Load("Scene\\Flight.ase"), 1);
    EXPECT_EQ(track.endTick, 4800);
    // The last position sample (tick 3000) is repeated at the end of the scene.
    ASSERT_EQ(track.posKeyCount, 3);
    EXPECT_EQ(track.posKeys[2].tick, 4800);
    EXPECT_EQ(track.posKeys[2].x, 110.0f);
    EXPECT_EQ(track.posKeys[0].y, 30.0f); // the scene's z is the height
    EXPECT_EQ(track.posKeys[0].z, 20.0f);
    ASSERT_EQ(track.rotKeyCount, 3);
    EXPECT_EQ(track.rotKeys[2].tick, 4800);
    // A quaternion stores the cosine of half the angle, so 45 degrees gives cos(22.5), about
    // 0.924.
    EXPECT_NEAR(track.quatKeys[1].w, std::cos(0.7854 / 2), 1e-9);

    // Every fitted key rebuilds its matrix; the second key turned an eighth of a turn.
    for (int i = 0; i < track.rotKeyCount; ++i) {
        const smCAMERA_ROT_KEY& k = track.rotKeys[i];
        EXPECT_GE(k.x, 0);
        EXPECT_LT(k.x, 4096);
        smMAT32K rebuilt = FromAngles(k.x, k.y, k.z);
        // Angles are whole steps of 1/4096 turn, so a rebuilt matrix can't match exactly. The
        // weighted difference only has to stay small.
        EXPECT_LT(Mat32KDifference(&track.keyMatrices[i], &rebuilt), 2000) << i;
    }
    EXPECT_EQ(track.rotKeys[0].y, 0);
    // 45 degrees is an eighth of 4096, which is 512.
    EXPECT_EQ(track.rotKeys[1].y, 512);
    // The closing key repeats the last relative turn, so the camera turns on to the end.
    EXPECT_EQ(track.rotKeys[2].y, 1024);

    ASSERT_TRUE(gameDir.dir().exists("scene/Flight.cam"));
    // The cache is written under a temporary name ending in a tilde, and that name must be gone
    // once the save is complete.
    EXPECT_FALSE(gameDir.dir().exists("scene/Flight.cam~"));
    const std::string cache = gameDir.dir().read("scene/Flight.cam");
    // A header of 16 bytes, then 16 for each position key and 120 for each rotation key: 424 bytes
    // in all.
    EXPECT_EQ(cache.size(), 16u + 3 * 16 + 3 * 120);

    // A cache with the same write time as the text is current and read instead of it.
    namespace fs = std::filesystem;
    const fs::path ase = gameDir.dir().file("scene/flight.ase");
    const fs::file_time_type cacheTime = fs::last_write_time(gameDir.dir().file("scene/Flight.cam"));
    // The text is ruined so that a successful load can only come from the cache. Writing it also
    // renews its time, so the time is set back on the next line.
    gameDir.dir().write("scene/flight.ase", "not a scene any more");
    fs::last_write_time(ase, cacheTime);
    plat::ForgetPathCache();
    smCAMERA_TRACK again;
    ASSERT_EQ(again.Load("scene\\flight.ase"), 1);
    ASSERT_EQ(again.rotKeyCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, std::memcmp(&again.rotKeys[i], &track.rotKeys[i], sizeof(smCAMERA_ROT_KEY)));
        EXPECT_EQ(0, std::memcmp(&again.keyMatrices[i], &track.keyMatrices[i], sizeof(smMAT32K)));
    }
    // Equal keys should also play equally: both tracks make the same step and are then compared.
    EXPECT_EQ(again.Advance(1500), 1);
    EXPECT_EQ(track.Advance(1500), 1);
    EXPECT_EQ(again.position.x, track.position.x);
    EXPECT_EQ(0, std::memcmp(&again.viewMatrix, &track.viewMatrix, sizeof(smMAT32K)));

    // An older cache is not used: the text is read again (and is no scene now).
    fs::last_write_time(ase, cacheTime + std::chrono::seconds(10));
    plat::ForgetPathCache();
    smCAMERA_TRACK stale;
    EXPECT_EQ(stale.Load("scene\\flight.ase"), 0);
}

TEST_F(CameraTrackTest, SceneWithoutCameraOrLengthGivesZeroAndAnEmptyTrack) {
    struct Case {
        const char* text;
    } cases[] = {
        {"*SCENE {\n\t*SCENE_LASTFRAME 30\n}\n"},                                // no camera object
        {"*SCENE {\n\t*SCENE_LASTFRAME 0\n}\n*CAMERAOBJECT {\n}\n"},             // no length
        {"*SCENE {\n\t*SCENE_LASTFRAME 30\n}\n*CAMERAOBJECT {\n\t*NODE_TM {\n"}, // cut off inside
    };
    for (const Case& c : cases) {
        gameDir.dir().write("broken.ase", c.text);
        plat::ForgetPathCache();
        smCAMERA_TRACK t;
        EXPECT_EQ(t.Load("broken.ase"), 0) << c.text;
        EXPECT_EQ(t.endTick, 0);
        EXPECT_EQ(t.posKeys, nullptr);
        // A failed load must leave no cache behind, or the next load would accept an empty track
        // as current.
        EXPECT_FALSE(gameDir.dir().exists("broken.cam"));
    }
    EXPECT_EQ(track.Load("missing.ase"), 0);
}

// The base orientation of the camera node is taken out of every key: with a base turned a quarter
// about the scene's up axis and no turn of its own, the first key is that base's inverse with y
// and z swapped.
TEST_F(CameraTrackTest, TheNodeBaseIsTakenOutOfEveryKey) {
    std::string scene = kSceneAse;
    const std::string identity = "\t\t*TM_ROW0 1.0000 0.0000 0.0000\n"
                                 "\t\t*TM_ROW1 0.0000 1.0000 0.0000\n";
    const std::string quarter = "\t\t*TM_ROW0 0.0000 1.0000 0.0000\n"
                                "\t\t*TM_ROW1 -1.0000 0.0000 0.0000\n";
    scene.replace(scene.find(identity), identity.size(), quarter);
    gameDir.dir().write("turned.ase", scene);
    plat::ForgetPathCache();
    ASSERT_EQ(track.Load("turned.ase"), 1);
    // inverse rows (0, -1, 0), (1, 0, 0), (0, 0, 1); swapped: rows 0, 2, 1 with columns 0, 2, 1.
    const int expected[3][3] = {{0, 0, -32768}, {0, 32768, 0}, {32768, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(track.keyMatrices[0].m[r][c], expected[r][c], 1) << r << c;
}

// Each rotation sample turns on from the one before: a quarter about the scene's x then a quarter
// about its z is the product in that order, not the other.
TEST_F(CameraTrackTest, RelativeTurnsAccumulateInSampleOrder) {
    std::string scene = kSceneAse;
    const std::string samples = "\t\t\t*CONTROL_ROT_SAMPLE 0 0.0000 0.0000 1.0000 0.0000\n"
                                "\t\t\t*CONTROL_ROT_SAMPLE 1600 0.0000 0.0000 1.0000 0.7854\n";
    const std::string turns = "\t\t\t*CONTROL_ROT_SAMPLE 0 1.0000 0.0000 0.0000 1.5708\n"
                              "\t\t\t*CONTROL_ROT_SAMPLE 1600 0.0000 0.0000 1.0000 1.5708\n";
    // 1.5708 radians is a quarter turn. Two turns about different axes give different results when
    // swapped, which is what lets the test see the order.
    scene.replace(scene.find(samples), samples.size(), turns);
    gameDir.dir().write("turns.ase", scene);
    plat::ForgetPathCache();
    ASSERT_EQ(track.Load("turns.ase"), 1);
    ASSERT_EQ(track.rotKeyCount, 3);

    // Turns an axis and a quarter-turn angle into a matrix. The array holds the axis and angle at
    // first and is converted to a quaternion in place.
    auto turn = [](double x, double y, double z) {
        double q[4] = {x, y, z, 1.5708};
        QuatFromAxisAngleD(q);
        smMATD m;
        MatDFromQuat(m, q);
        return m;
    };
    const smMATD aboutX = turn(1, 0, 0), aboutZ = turn(0, 0, 1);
    // Takes the product from double to float to fixed point and swaps the axes, giving it the form
    // of a stored key.
    auto key = [](const smMATD& d) {
        smMATF f;
        MatFFromMatD(f, d);
        smMAT32K k;
        Mat32KFromMatFSwapYZ(&k, &f);
        return k;
    };
    smMATD inOrder, reversed;
    MatDMultiply(inOrder, aboutX, aboutZ);
    MatDMultiply(reversed, aboutZ, aboutX);
    const smMAT32K expected = key(inOrder), other = key(reversed);
    // Guards the test itself: if both orders gave nearly the same matrix, the comparison below
    // would prove nothing.
    ASSERT_GT(Mat32KDifference(&expected, &other), 100000) << "the two orders must differ";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(track.keyMatrices[1].m[r][c], expected.m[r][c], 1) << r << c;
}

TEST(CameraTrackMath, DifferenceWeighsEachEntryByItsPlace) {
    struct Case {
        int row, column, weight;
    } cases[] = {{0, 0, 1},   {1, 0, 100}, {2, 0, 200}, {0, 1, 300}, {1, 1, 400}, {2, 1, 500},
                 {0, 2, 600}, {1, 2, 700}, {2, 2, 800}, {3, 0, 0},   {0, 3, 0},   {3, 3, 0}};
    // The weight is 300 times the column plus 100 times the row, except that the first entry
    // counts 1 instead of 0. Row 2, column 1 gives 500, so a change of 7 there counts 3500. The
    // fourth row and column don't count.
    for (const Case& c : cases) {
        // Both signs must give the same positive result, so that opposite errors can't cancel out.
        for (int delta : {7, -7}) {
            smMAT32K a{}, b{};
            a.m[c.row][c.column] = delta;
            EXPECT_EQ(Mat32KDifference(&a, &b), 7 * c.weight) << c.row << c.column << delta;
        }
    }
}

TEST(CameraTrackMath, SwapYZTakesRowsAndColumnsZeroTwoOneTruncated) {
    smMATF f{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f.m[r][c] = float(r * 4 + c + 1) / 32.0f + 0.1f / 32768.0f; // 1024 (r*4+c+1) + 0.1
    // This entry becomes -(6144 + 0.1). Cutting toward zero gives -6144 where rounding down would
    // give -6145. After the swap it lands in row 2, column 2.
    f.m[1][1] = -f.m[1][1];
    smMAT32K out;
    Mat32KFromMatFSwapYZ(&out, &f);
    auto at = [](int r, int c) { return (r * 4 + c + 1) * 1024; };
    const int expected[4][4] = {{at(0, 0), at(0, 2), at(0, 1), 0},
                                {at(2, 0), at(2, 2), at(2, 1), 0},
                                {at(1, 0), at(1, 2), -at(1, 1), 0}, // toward zero, not -at - 1
                                {0, 0, 0, 32768}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.m[r][c], expected[r][c]) << r << c;
}

TEST_F(CameraTrackTest, NameTooLongForTheCacheNameLoadsWithoutACache) {
    const std::string stem(60, 'a');
    gameDir.dir().write("scene/" + stem + ".ase", kSceneAse);
    plat::ForgetPathCache();
    ASSERT_EQ(track.Load(("scene\\" + stem + ".ase").c_str()), 1);
    EXPECT_EQ(track.rotKeyCount, 3);
    // The cut cache name would have named some other file.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(gameDir.dir().file("scene"))) {
        (void)entry;
        ++files;
    }
    // Only the scene itself may be in the folder, so no cache was written under a shortened name.
    EXPECT_EQ(files, 1);
}

TEST_F(CameraTrackTest, SavedCacheReadsBackWhole) {
    // 1.5 and -2.25 are exact in binary, so they can be compared for equality after the round
    // trip.
    FillTrack(track, 4800, {{0, 1.5f}, {4800, -2.25f}}, {{0, 100}, {4800, 200}});
    // Four different values show that the components come back in their places, which an identity
    // turn would not reveal as well.
    track.quatKeys[1] = {4800, 0, 0.1, 0.2, 0.3, 0.9};
    ASSERT_EQ(track.SaveCamFile("track.cam"), 1);
    EXPECT_FALSE(gameDir.dir().exists("track.cam~"));
    smCAMERA_TRACK back;
    ASSERT_EQ(back.LoadCamFile("track.cam"), 1);
    EXPECT_EQ(back.endTick, 4800);
    ASSERT_EQ(back.posKeyCount, 2);
    EXPECT_EQ(back.posKeys[1].x, -2.25f);
    ASSERT_EQ(back.rotKeyCount, 2);
    EXPECT_EQ(back.rotKeys[1].y, 200);
    EXPECT_EQ(back.quatKeys[1].z, 0.3);
    EXPECT_EQ(0, std::memcmp(back.keyMatrices, track.keyMatrices, 2 * sizeof(smMAT32K)));

    // The folder does not exist, so the save has to report 0.
    EXPECT_EQ(track.SaveCamFile("no such folder\\track.cam"), 0);
}

TEST_F(CameraTrackTest, RefusesACacheWhoseCountsDoNotFitIt) {
    // The header holds four integers; the second is the end tick, and the last two are the
    // position and rotation key counts.
    auto header = [](int32_t np, int32_t nr) {
        const int32_t h[4] = {0, 4800, np, nr};
        return Bytes(h, sizeof h);
    };
    // Sizes match the file layout: 120 bytes for a rotation key and 16 for a position key.
    const std::string oneRotKey(120, '\0');
    const std::string onePosKey(16, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", std::string(12, '\0')},
        {"negative position count", header(-1, 0)},
        {"negative rotation count", header(0, -5)},
        {"count past the reader's capacity", header(0x10000000, 0) + onePosKey},
        {"rotation keys missing", header(1, 2) + onePosKey + oneRotKey},
        {"bytes beyond the keys", header(1, 0) + onePosKey + "x"},
    };
    for (const Case& c : cases) {
        gameDir.dir().write("bad.cam", c.bytes);
        plat::ForgetPathCache();
        track.AddCut(1, 2);
        // The track is given valid keys before each attempt, so null pointers afterwards show that
        // a refused file also releases what was there before.
        FillTrack(track, 100, {{0, 0.0f}, {100, 0.0f}}, {{0, 0}, {100, 0}});
        EXPECT_EQ(track.LoadCamFile("bad.cam"), 0) << c.what;
        EXPECT_EQ(track.posKeys, nullptr) << c.what;
        EXPECT_EQ(track.rotKeys, nullptr) << c.what;
        EXPECT_EQ(track.posKeyCount, 0) << c.what;
        EXPECT_EQ(track.rotKeyCount, 0) << c.what;
    }
    EXPECT_NE(ErrorLog().find("bad.cam"), std::string::npos);
    EXPECT_EQ(track.LoadCamFile("absent.cam"), 0);
}

TEST_F(CameraTrackTest, BadCacheIsRebuiltFromTheScene) {
    gameDir.dir().write("flight.ase", kSceneAse);
    // The file is only a header that claims 1000 keys of each kind, with none behind it.
    const int32_t lying[4] = {0, 4800, 1000, 1000};
    gameDir.dir().write("flight.cam", Bytes(lying, sizeof lying)); // newer than the text or the same
    plat::ForgetPathCache();
    ASSERT_EQ(track.Load("flight.ase"), 1);
    EXPECT_EQ(track.posKeyCount, 3);
    EXPECT_EQ(track.rotKeyCount, 3);
    EXPECT_NE(ErrorLog().find("flight.cam"), std::string::npos);
    // The bad cache is replaced as well as ignored: the file now has the full 424 bytes of a track
    // with three keys of each kind.
    EXPECT_EQ(gameDir.dir().read("flight.cam").size(), 16u + 3 * 16 + 3 * 120);
}

} // namespace
