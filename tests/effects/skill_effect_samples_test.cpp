// The sample folder's skill-effect models and textures: found by the names the classes ask for,
// with the bones they read, and enough for each model class to start with its model.
#include "skill_class_fixture.h"

#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/trails.h"
#include "engine/model.h"
#include "engine/texture_list.h"

#include <filesystem>
#include <string>

namespace live_effect_test {
namespace {

namespace fs = std::filesystem;

class SkillEffectSampleTest : public SkillClassFixture {
  protected:
    ScopedImages images{1000};
    ScopedValue<int> smd{UseSmdFiles, 0};

    void SetUp() override {
        SkillClassFixture::SetUp();
        SetCurrentSkeleton(nullptr);
        fs::create_directories(game.dir().file("effect"));
        fs::copy(fs::path(GAME_DATA_DIR) / "effect", game.dir().file("effect"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        InitLiveEffects();
    }
    void TearDown() override { SetCurrentSkeleton(nullptr); }
};

TEST_F(SkillEffectSampleTest, EveryModelAndBoneTheClassesReadIsThere) {
    const struct Case {
        const char* resource;
        std::vector<const char*> bones;
    } cases[] = {
        {"Mg3_EnergyS20.ASE", {}},
        {"Mc3_MetalA60.ASE", {}},
        {"At3_SplitJavelin40.ASE", {}},
        {"At3_StormJ.ASE", {}},
        {"Mg3_spiritE60.ASE", {}},
        {"b_Mg3_spiritE60.ASE", {"Bip01"}},
        {"Nt3_FlameB36.ASE", {"B01", "B02", "B03", "B04", "B05", "B06", "B07"}},
        {"mg3_danceSd40_110_125.ASE", {"bip 02", "bip 03", "bip 04", "bip 05"}},
        {"Pt3_Resurrection60.ASE", {}},
        {"b_Pt3_Resurrection60.ASE", {"Bip01 Head"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        auto* model = static_cast<smMODEL*>(GetEffectResource(c.resource, 4));
        ASSERT_NE(model, nullptr);
        for (const char* bone : c.bones)
            EXPECT_NE(model->FindMesh(bone), nullptr) << bone;
    }
    for (const char* image : {"ft3_boneCrash.bmp", "shield1.bmp", "light3_01.bmp", "light3_04.bmp"})
        EXPECT_GT(GetEffectImage(image, 4), 0) << image;
}

TEST_F(SkillEffectSampleTest, TheModelClassesStartWithTheSampleModels) {
    AddScripts(
        {"Skill3KnightFlameBrandish", "Skill3MagicianSpiritElemental", "Skill3MagicianSpiritElementalExt1"});
    auto* flame = Store(new AssaSkill3FlameBrandish());
    flame->Start(player.get());
    EXPECT_EQ(flame->Life, 5000);
    auto* sword = Store(new AssaSkill3DancingSword());
    sword->Start(player.get(), 0, 10, 9);
    EXPECT_NE(sword->SwordBones[3], nullptr);
    auto* spirit = Store(new AssaSkill3SpiritElemental());
    spirit->Start(player.get(), 10);
    EXPECT_EQ(spirit->Life, 850);
    auto* shield = Store(new AssaSkill3EnergyShield());
    shield->Start(player.get(), 10);
    EXPECT_NE(shield->ShieldModel, nullptr);
    auto* armour = Store(new AssaSkill3MetalArmor());
    armour->Start(player.get(), 10);
    EXPECT_NE(armour->ArmorModel, nullptr);
    auto* angel = Store(new AssaSkill3ResurrectionShot());
    angel->Start(player.get(), 65);
    EXPECT_EQ(angel->Life, 5000);
    const smVEC3 from{0, 0, 0}, to{0, 0, 100 * kMap};
    auto* split = Store(new AssaSkill3SplitJavelin());
    split->Start(&from, &to, 10);
    EXPECT_NE(split->JavelinModel, nullptr);
    auto* trail = Store(new AssaSkillWeaponMotionBlur());
    trail->Start(player.get(), 100);
    EXPECT_GT(TrailStrip.faces[0].material, 0);
    // The flame's bones sweep forward: its scripts move as it burns, the flame itself stays.
    Steps(1);
    const smVEC3 flameAt = flame->Pos, early = ScriptPos(flame->FlameScripts[0]);
    Steps(20);
    EXPECT_EQ(flame->Pos.z, flameAt.z);
    EXPECT_NE(ScriptPos(flame->FlameScripts[0]).z, early.z);
    EXPECT_EQ(Count(), 8);
}

} // namespace
} // namespace live_effect_test
