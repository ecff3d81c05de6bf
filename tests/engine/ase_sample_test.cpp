// The project's sample character and prop, read from the ASE sources in data/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ase_fixture.h"
#include "engine/materials.h"

namespace {

using namespace ase_test;
namespace fs = std::filesystem;

// The order counts: the merged skeleton's ranges follow this list, so animRanges[1] is the walk.
// The names use backslashes, as the engine's own paths do, while the tests check the files on disk
// with forward slashes.
const char* const kMotions[] = {"char\\sample\\hero_stand.ase", "char\\sample\\hero_walk.ase",
                                "char\\sample\\hero_run.ase", "char\\sample\\hero_attack.ase"};

// Gives each test its own copy of the sample folders inside the temporary game directory, so that
// binary files written there and texts deleted there leave the source data alone.
class AseSampleTest : public AseTest {
  protected:
    void SetUp() override {
        AseTest::SetUp();
        for (const char* folder : {"char/sample", "object/sample"}) {
            // The target has to exist first: a recursive copy into an existing directory adds the
            // contents of the source folder to it.
            fs::create_directories(game_.dir().file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game_.dir().file(folder), fs::copy_options::recursive);
        }
    }

    struct Counts {
        int meshes = 0, vertices = 0, faces = 0, uvs = 0, materials = 0;
    };
    // Adds up the sizes of all meshes so that two models can be compared as wholes. A model
    // without a material set reports -1 materials, which keeps it apart from a set that holds 0.
    static Counts CountsOf(const smMODEL& m) {
        Counts c;
        c.meshes = m.meshCount;
        for (int i = 0; i < m.meshCount; ++i) {
            c.vertices += m.meshes[i]->vertexCount;
            c.faces += m.meshes[i]->faceCount;
            c.uvs += m.meshes[i]->uvCount;
        }
        c.materials = m.materials ? m.materials->count : -1;
        return c;
    }
};

TEST_F(AseSampleTest, TheHeroMergesItsMotionsAndLoadsSkinnedOverThem) {
    std::unique_ptr<smMODEL> skeleton(BuildMotionModel("char\\sample\\hero_motion.ase", kMotions, 4, 1));
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->meshCount, 14);
    // Asserted, not just expected, because the next line indexes the ranges. The walk starts at 40
    // * 160 = 6400, right where the stand ends.
    ASSERT_EQ(skeleton->animRangeCount, 4);
    // stand 40, walk 32, run 20 and attack 30 frames, 160 per frame.
    EXPECT_EQ(skeleton->animRanges[1].startFrame, 40 * 160);
    EXPECT_EQ(skeleton->lastFrame, (40 + 32 + 20 + 30) * 160);
    for (const char* bone : {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head", "Bip01 R Forearm",
                             "Bip01 L Hand", "Bip weapon01", "Bip-shield"})
        EXPECT_NE(skeleton->FindMesh(bone), nullptr) << bone;

    // The hero binds to whichever skeleton is current during its load, so it is set just before
    // and cleared just after. The skeleton is declared before the hero and therefore destroyed
    // after it, which keeps the raw pointer in hero->skeleton valid.
    SetCurrentSkeleton(skeleton.get());
    std::unique_ptr<smMODEL> hero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    ASSERT_TRUE(hero);
    Counts c = CountsOf(*hero);
    EXPECT_EQ(c.meshes, 1); // the bones that came with the figure are dropped
    // Eleven boxes: pelvis, spine, head, both upper arms, forearms, hands and thighs.
    EXPECT_EQ(c.vertices, 11 * 8);
    // A box has six sides of two triangles, so 11 boxes give 132 faces, with one texture
    // coordinate entry for each face.
    EXPECT_EQ(c.faces, 11 * 12);
    EXPECT_EQ(c.uvs, 11 * 12);
    EXPECT_EQ(c.materials, 1);
    EXPECT_EQ(hero->skeleton, skeleton.get());
    const smMESH& body = *hero->meshes[0];
    ASSERT_NE(body.boneLinks, nullptr);
    for (int v = 0; v < body.vertexCount; ++v)
        EXPECT_NE(body.boneLinks[v], nullptr) << v;
    EXPECT_EQ(hero->materials->materials[0].textureCount, 1);
}

TEST_F(AseSampleTest, TheCrateLoadsWithItsTexturedMaterial) {
    std::unique_ptr<smMODEL> crate(LoadAseModel("object\\sample\\crate.ase", nullptr));
    ASSERT_TRUE(crate);
    Counts c = CountsOf(*crate);
    EXPECT_EQ(c.meshes, 1);
    EXPECT_EQ(c.vertices, 8);
    EXPECT_EQ(c.faces, 12);
    EXPECT_EQ(c.materials, 1);
    EXPECT_EQ(crate->materials->materials[0].textureCount, 1);
    EXPECT_GT(crate->radius, 0);
}

TEST_F(AseSampleTest, TheBinaryFormsHoldWhatTheTextHeld) {
    std::unique_ptr<smMODEL> skeleton(BuildMotionModel("char\\sample\\hero_motion.ase", kMotions, 4, 1));
    ASSERT_TRUE(skeleton);
    SetCurrentSkeleton(skeleton.get());
    // This hero, read from the text, is the reference that the binary form is compared with
    // further down.
    std::unique_ptr<smMODEL> hero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    std::unique_ptr<smMODEL> crate(LoadAseModel("object\\sample\\crate.ase", nullptr));
    ASSERT_TRUE(hero && crate);
    ASSERT_TRUE(game_.dir().exists("char/sample/hero_motion.smb"));
    ASSERT_TRUE(game_.dir().exists("char/sample/hero.smd"));
    ASSERT_TRUE(game_.dir().exists("object/sample/crate.smd"));

    // Without the text, only the binary files can answer.
    for (const char* text : {"char/sample/hero.ase", "object/sample/crate.ase"})
        fs::remove(game_.dir().file(text));
    UseSmdFiles = 1;
    std::unique_ptr<smMODEL> stored(LoadSmdSkeleton("char\\sample\\hero_motion.smb"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->meshCount, skeleton->meshCount);
    EXPECT_EQ(stored->animRangeCount, 4);
    EXPECT_EQ(stored->lastFrame, skeleton->lastFrame);
    EXPECT_EQ(stored->FindMesh("Bip01 Head")->rotationKeyCount,
              skeleton->FindMesh("Bip01 Head")->rotationKeyCount);

    SetCurrentSkeleton(stored.get());
    std::unique_ptr<smMODEL> storedHero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    std::unique_ptr<smMODEL> storedCrate(LoadAseModel("object\\sample\\crate.ase", nullptr));
    ASSERT_TRUE(storedHero && storedCrate);
    for (auto [a, b] : {std::pair{hero.get(), storedHero.get()}, std::pair{crate.get(), storedCrate.get()}}) {
        Counts x = CountsOf(*a), y = CountsOf(*b);
        EXPECT_EQ(x.meshes, y.meshes);
        EXPECT_EQ(x.vertices, y.vertices);
        EXPECT_EQ(x.faces, y.faces);
        EXPECT_EQ(x.uvs, y.uvs);
        EXPECT_EQ(x.materials, y.materials);
    }
    const smMESH& body = *storedHero->meshes[0];
    ASSERT_NE(body.boneLinks, nullptr);
    // The two skeletons are separate objects, so their bone pointers can't be equal. The bone is
    // matched by name, and the link must point into the stored skeleton.
    EXPECT_EQ(body.boneLinks[0], stored->FindMesh(hero->meshes[0]->boneLinks[0]->name));
}

TEST_F(AseSampleTest, TheMergedMotionsMoveTheBonesAroundTheirRestPlaces) {
    std::unique_ptr<smMODEL> skeleton(BuildMotionModel("char\\sample\\hero_motion.ase", kMotions, 4, 1));
    ASSERT_TRUE(skeleton);
    const smMESH* head = skeleton->FindMesh("Bip01 Head");
    const smMESH* thigh = skeleton->FindMesh("Bip01 L Thigh");
    ASSERT_TRUE(head && thigh);
    // Walk: frames 40..72; a quarter and three quarters of the stride swing the leg both ways.
    int walk = skeleton->animRanges[1].startFrame;
    // The walk starts at tick 6400 and lasts 32 frames, so frame 8 is a quarter and frame 24 three
    // quarters of it.
    skeleton->AnimateFrame(walk + 8 * 160, 0, 0, 0, nullptr);
    // Copied out now, because the next AnimateFrame overwrites the world matrices.
    int forward = thigh->worldMatrix.m[2][1];
    EXPECT_NEAR(head->worldMatrix.m[3][2], 34 * 256, 2 * 256);
    EXPECT_NEAR(thigh->worldMatrix.m[3][2], 19 * 256, 2 * 256);
    skeleton->AnimateFrame(walk + 24 * 160, 0, 0, 0, nullptr);
    int back = thigh->worldMatrix.m[2][1];
    EXPECT_GT(std::abs(forward - back), 64); // more than a quarter turn's sine apart
    // Opposite signs make the product negative. It is taken in 64 bits because two fixed-point
    // values could overflow an int.
    EXPECT_LT((int64_t)forward * back, 0);
    // Every motion keeps the head above the hips.
    for (int k = 0; k < 4; ++k) {
        const smANIM_RANGE& r = skeleton->animRanges[k];
        // Steps of 320 ticks test every second frame, and endFrame itself is left out.
        for (int f = r.startFrame; f < r.endFrame; f += 320) {
            skeleton->AnimateFrame(f, 0, 0, 0, nullptr);
            EXPECT_GT(head->worldMatrix.m[3][2], thigh->worldMatrix.m[3][2] + 10 * 256) << k << " " << f;
        }
    }
}

} // namespace
