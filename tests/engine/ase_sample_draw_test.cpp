// The sample hero drawn through the pipeline: skinned over its merged skeleton, it stands in
// front of the camera and its legs move when it walks.
#include "pipeline_fixture.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "base/process_globals.h"
#include "engine/model.h"
#include "support/temp_dir.h"

namespace pipeline_test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kClear = 0xFF000020u;

class AseSampleDrawTest : public PipelineFixture {
  protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        saved[0] = WinSizeX;
        saved[1] = WinSizeY;
        saved[2] = ScreenFocal;
        saved[3] = UseSmdFiles;
        WinSizeX = WinSizeY = 64;
        ScreenFocal = 85;
        UseSmdFiles = 0;
        Material(0, {Plain(0xFFFF0000)});
        set.materials[0].twoSided = 1;
        fs::create_directories(game.dir().file("char/sample"));
        fs::copy(fs::path(GAME_DATA_DIR) / "char/sample", game.dir().file("char/sample"),
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        WinSizeX = saved[0];
        WinSizeY = saved[1];
        ScreenFocal = saved[2];
        UseSmdFiles = saved[3];
        SetCurrentSkeleton(nullptr);
        PipelineFixture::TearDown();
    }

    // The lit pixels of one draw of the model at a frame.
    std::vector<bool> Draw(smMODEL& model, int frame) {
        model.currentFrame = frame;
        device.Clear(kClear);
        device.dev->BeginScene();
        model.Render({0, 0, 0}, {0, 0, 0});
        device.dev->EndScene();
        std::vector<bool> lit(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t p = device.Pixel(x, y);
                lit[y * 64 + x] = ((p >> 16) & 255) > 100 && (p & 255) < 0x20 + 8;
            }
        return lit;
    }

    testing_support::ScopedGameDir game;
    int saved[4] = {};
};

int Count(const std::vector<bool>& lit) {
    int n = 0;
    for (bool b : lit)
        n += b;
    return n;
}

TEST_F(AseSampleDrawTest, TheHeroStandsAndWalksInFrontOfTheCamera) {
    const char* motions[] = {"char\\sample\\hero_stand.ase", "char\\sample\\hero_walk.ase",
                             "char\\sample\\hero_run.ase", "char\\sample\\hero_attack.ase"};
    std::unique_ptr<smMODEL> skeleton(BuildMotionModel("char\\sample\\hero_motion.ase", motions, 4, 1));
    ASSERT_TRUE(skeleton);
    SetCurrentSkeleton(skeleton.get());
    std::unique_ptr<smMODEL> hero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    ASSERT_TRUE(hero);
    // Drawn in the bench's plain red material.
    delete hero->materials;
    hero->materials = nullptr;
    hero->SetPosition({0, -19 * kMap, 90 * kMap}, {0, 0, 0});

    std::vector<bool> standing = Draw(*hero, skeleton->animRanges[0].startFrame + 160);
    int area = Count(standing);
    // About 14 by 36 pixels of figure, less the gaps between the limbs.
    EXPECT_GT(area, 200);
    EXPECT_LT(area, 700);
    EXPECT_TRUE(standing[32 * 64 + 32]); // the body at the centre
    EXPECT_TRUE(standing[17 * 64 + 32]); // the head above it
    EXPECT_FALSE(standing[32 * 64 + 5]); // nothing far to the side
    EXPECT_FALSE(standing[5 * 64 + 32]); // nor above the head

    std::vector<bool> walking = Draw(*hero, skeleton->animRanges[1].startFrame + 8 * 160);
    EXPECT_TRUE(walking[32 * 64 + 32]);
    int changed = 0;
    for (size_t i = 0; i < walking.size(); ++i)
        changed += walking[i] != standing[i];
    EXPECT_GT(changed, 10); // the legs and arms swing
}

} // namespace
} // namespace pipeline_test
