// The project's sample character and prop, read from the ASE sources in data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ase_fixture.h"
#include "engine/materials.h"

namespace {

using namespace ase_test;
namespace fs = std::filesystem;

const char* const kMotions[] = {"char\\sample\\hero_stand.ase", "char\\sample\\hero_walk.ase",
                                "char\\sample\\hero_run.ase", "char\\sample\\hero_attack.ase"};

class AseSampleTest : public AseTest {
  protected:
    void SetUp() override {
        AseTest::SetUp();
        for (const char* folder : {"char/sample", "object/sample"}) {
            fs::create_directories(game_.dir().file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game_.dir().file(folder), fs::copy_options::recursive);
        }
    }

    struct Counts {
        int meshes = 0, vertices = 0, faces = 0, uvs = 0, materials = 0;
    };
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
    EXPECT_EQ(skeleton->meshCount, 8);
    ASSERT_EQ(skeleton->animRangeCount, 4);
    // stand 40, walk 32, run 20 and attack 30 frames, 160 per frame.
    EXPECT_EQ(skeleton->animRanges[1].startFrame, 40 * 160);
    EXPECT_EQ(skeleton->lastFrame, (40 + 32 + 20 + 30) * 160);
    for (const char* bone : {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"})
        EXPECT_NE(skeleton->FindMesh(bone), nullptr) << bone;

    SetCurrentSkeleton(skeleton.get());
    std::unique_ptr<smMODEL> hero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    ASSERT_TRUE(hero);
    Counts c = CountsOf(*hero);
    EXPECT_EQ(c.meshes, 1); // the bones that came with the figure are dropped
    EXPECT_EQ(c.vertices, 7 * 8);
    EXPECT_EQ(c.faces, 7 * 12);
    EXPECT_EQ(c.uvs, 7 * 12);
    EXPECT_EQ(c.materials, 1);
    EXPECT_EQ(hero->skeleton, skeleton.get());
    EXPECT_EQ(hero->lastFrame, skeleton->lastFrame);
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

} // namespace
