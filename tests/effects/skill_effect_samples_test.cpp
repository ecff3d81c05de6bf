// The sample folder's skill-effect models and textures: found by the names the classes ask for,
// with the bones they read, and enough for each model class to start with its model.
#include "skill_class_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/trails.h"
#include "engine/model.h"
#include "engine/texture_list.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

namespace fs = std::filesystem;

// Copies the sample effect folder into the fixture's game directory, so the skill-effect classes
// run on real models and textures. The copy has to be done before InitLiveEffects and before a
// test asks for a resource; the tests then store effects in the live table and move them on with
// Steps. The current skeleton is global state, so it is cleared on both sides of a test.
class SkillEffectSampleTest : public SkillClassFixture {
  protected:
    ScopedImages images{1000};
    ScopedValue<int> smd{UseSmdFiles, 0};

    void SetUp() override {
        SkillClassFixture::SetUp();
        SetCurrentSkeleton(nullptr);
        fs::create_directories(game.dir().file("effect"));
        // overwrite_existing lets the sample file replace one of the same name that is already
        // there; without it the copy would throw.
        fs::copy(fs::path(GAME_DATA_DIR) / "effect", game.dir().file("effect"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        InitLiveEffects();
    }
    // The locals of the test body are gone by now, so a skeleton left current would be a dangling
    // pointer for the next test.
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
        // The cast is unchecked, so the table may hold only names that load as models. A missing
        // model stops the test, since FindMesh would be called through null; a missing bone is
        // reported and the loop goes on.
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
    // Sampled after one step, so that the script has already been placed from the bones. Against
    // the bare start position the later comparison could pass without any sweep.
    const smVEC3 flameAt = flame->Pos, early = ScriptPos(flame->FlameScripts[0]);
    Steps(20);
    EXPECT_EQ(flame->Pos.z, flameAt.z);
    EXPECT_NE(ScriptPos(flame->FlameScripts[0]).z, early.z);
    // The eight effects stored above are still live after 21 steps; the angel's delay of 65 has
    // not even run out.
    EXPECT_EQ(Count(), 8);
}

// With its model the sword marks itself with the kind its starters guard: a cast of the other
// element leaves the running sword at most 280 steps.
TEST_F(SkillEffectSampleTest, ASecondDancingSwordEndsTheFirst) {
    StartDancingSwordFire(player.get(), 30, 5);
    StartDancingSwordIce(player.get(), 30, 5);
    std::vector<const AssaSkill3DancingSword*> swords;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* s = dynamic_cast<const AssaSkill3DancingSword*>(e)) swords.push_back(s);
    ASSERT_EQ(swords.size(), 2u);
    EXPECT_EQ(swords[0]->ElementKind, 0);
    // Life - Frame is the number of steps left. The second sword has to keep more than the limit,
    // which shows that a starter does not shorten the sword it has just made. The indices rely on
    // the table holding the older sword first.
    EXPECT_LE(swords[0]->Life - swords[0]->Frame, EFFECT_SHORTEN_DEFAULT);
    EXPECT_EQ(swords[1]->ElementKind, 1);
    EXPECT_GT(swords[1]->Life - swords[1]->Frame, EFFECT_SHORTEN_DEFAULT);
}

// The angel waits its delay unseen, fades in over five steps, and once its animation nears its end
// stops the second script and fades out; it ends when that script has died.
TEST_F(SkillEffectSampleTest, TheResurrectionAngelFadesInAfterItsDelayAndEndsWithItsSecondScript) {
    AddScripts({"Skill3PriestessResurrection1", "Skill3PriestessResurrection2"});
    auto* angel = Store(new AssaSkill3ResurrectionShot());
    angel->Start(player.get(), 65);
    ASSERT_EQ(angel->Life, 5000);
    const int script2 = angel->Script2;
    ASSERT_NE(script2, -1);
    Steps(65);
    EXPECT_EQ(angel->Fade, -255);
    EXPECT_EQ(angel->AnimFrame, 0);
    // After 65 steps neither fade nor animation has moved. From step 66 the fade rises by 51 a
    // step, reaches -255 + 5 * 51 = 0 at step 70 and is held there at step 71.
    std::vector<int> fades;
    for (int step = 66; step <= 71; ++step) {
        Steps(1);
        fades.push_back(angel->Fade);
    }
    EXPECT_EQ(fades, (std::vector<int>{-204, -153, -102, -51, 0, 0}));
    // Six steps since the delay at 60 frames each give 360. At that rate the frame before step 264
    // is 198 * 60 = 11880, still under 11910, and before step 265 it is 199 * 60 = 11940, the
    // first one past it.
    EXPECT_EQ(angel->AnimFrame, 360);
    // The ending begins once the frame before the step passes 14310 - 2400: at 11940, step 265.
    Steps(264 - 71);
    EXPECT_EQ(angel->Ending, 0);
    EXPECT_EQ(angel->Fade, 0);
    Steps(1);
    EXPECT_EQ(angel->Ending, 1);
    EXPECT_EQ(angel->Fade, -8);
    EXPECT_EQ(Emitter(script2).stopEmitting, 1);
    Steps(1);
    EXPECT_EQ(angel->Fade, -16);
    // The script is killed by hand while the fade is only at -16, so it is the script's death that
    // ends the effect and not the fade running out. The angel is not read after this step; the
    // check counts effects of its class instead.
    MainParticleScripts.emitters[size_t(script2)].alive = 0;
    Steps(1);
    EXPECT_EQ(CountOf<AssaSkill3ResurrectionShot>(), 0) << "ends in the step its second script has died";
}

TEST_F(SkillEffectSampleTest, TheShellsAndTheTierFiveJavelinAreThere) {
    for (const char* resource : {"stm01.ASE", "stm02.ASE", "stm03.ASE", "At5_GalaxyCoup.ASE"})
        EXPECT_NE(GetEffectResource(resource, 4), nullptr) << resource;
    EXPECT_NE(GetEffectResource("molybam.ASE", 1), nullptr);
    const smVEC3 from{0, 0, 0}, to{0, 0, 100 * kMap};
    for (int type = 0; type <= 3; ++type) {
        auto* shot = Store(new AssaShelltomShot());
        shot->Start(&from, &to, type);
        EXPECT_NE(shot->ShotModel, nullptr) << type;
    }
    auto* coup = Store(new AssaSkill5GalaxyCoup());
    coup->Start(&from, &to, 0);
    EXPECT_NE(coup->JavelinModel, nullptr);
}

TEST_F(SkillEffectSampleTest, TheSampleHeroCarriesTheBonesTheTierFiveAndValhallaEffectsFollow) {
    static const char* const motions[] = {"char\\sample\\hero_stand.ase", "char\\sample\\hero_walk.ase",
                                          "char\\sample\\hero_run.ase", "char\\sample\\hero_attack.ase"};
    fs::create_directories(game.dir().file("char/sample"));
    fs::copy(fs::path(GAME_DATA_DIR) / "char/sample", game.dir().file("char/sample"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The 4 is the length of motions and has to change with it. Declared before hero, the skeleton
    // is also destroyed after it.
    std::unique_ptr<smMODEL> skeleton(BuildMotionModel("char\\sample\\hero_motion.ase", motions, 4, 1));
    ASSERT_TRUE(skeleton);
    // The skeleton is current only while hero.ase loads, so the hero is built against it and later
    // loads are not.
    SetCurrentSkeleton(skeleton.get());
    std::unique_ptr<smMODEL> hero(LoadAseModel("char\\sample\\hero.ase", nullptr));
    SetCurrentSkeleton(nullptr);
    ASSERT_TRUE(hero);
    player->bodyModel = hero.get();
    AddScripts({"Skill5_Mecanician_PowerEnhance1", "Skill5_Mecanician_PowerEnhance2",
                "Skill5KnightHolyBenedicHand1", "Skill5KnightHolyBenedicHand2",
                "Skill3AtalantaTriumphOfValhalla"});
    auto* power = Store(new AssaSkill5PowerEnhance());
    power->Start(player.get(), 10);
    auto* hand = Store(new AssaSkill5HolyBenedicLHand());
    hand->Start(player.get(), 10);
    auto* hell = Store(new AssaSkillTriumphOfValhallaPart());
    hell->StartHell(player.get(), 10);
    ASSERT_NE(power->TraceBone, nullptr);
    ASSERT_NE(hand->TraceBone, nullptr);
    ASSERT_NE(hell->TraceBone, nullptr);
    ASSERT_NE(hell->TraceBone2, nullptr);
    Steps(1);
    // The weapon bone sits in the right hand, well away from the left hand and off the raised start.
    const smVEC3 weapon = ScriptPos(power->Script), left = ScriptPos(hand->Script);
    EXPECT_NE(weapon.y, 10000);
    EXPECT_GT(std::abs(weapon.x - left.x) + std::abs(weapon.z - left.z), 256);
    EXPECT_NE(ScriptPos(hell->Script).y, ScriptPos(hell->Script2).y) << "hand and forearm";
    // Hell of Valhalla holds its first script on the right hand and its second on the forearm; the
    // thrown Triumph aims at the right hand of its target.
    const struct Bone {
        const char* name;
        smMESH* held;
        int script;
    } bones[] = {{"Bip01 R Hand", hell->TraceBone, hell->Script},
                 {"Bip01 R Forearm", hell->TraceBone2, hell->Script2}};
    for (const Bone& b : bones) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.held, FindEffectBone(hero.get(), b.name));
        smVEC3 at{};
        ASSERT_TRUE(GetSkillBonePoint(player.get(), FindEffectBone(hero.get(), b.name), &at));
        // The emitter holds its position as scaled-down floats, so reading it back in raw units
        // may be off by one.
        EXPECT_NEAR(ScriptPos(b.script).x, at.x, 1);
        EXPECT_NEAR(ScriptPos(b.script).y, at.y, 1);
        EXPECT_NEAR(ScriptPos(b.script).z, at.z, 1);
    }
    // The thrower is a separate unit, so finding the hero's bone in the shot proves that it was
    // taken from the target and not from the one who throws.
    auto thrower = MakeUnit(9, 0, 0, 100 * kMap);
    auto* shot = Store(new AssaSkillTriumphOfValhallaShot());
    shot->Start(thrower.get(), player.get(), nullptr, 10);
    EXPECT_EQ(shot->TraceBone, FindEffectBone(hero.get(), "Bip01 R Hand"));
    // The hero, its skeleton and the thrower die with this body, while the player and the live
    // table outlast it. The player gets the fixture's model back and the table is set up afresh
    // first, so neither carries pointers to them into teardown.
    player->bodyModel = &body;
    InitLiveEffects();
}

} // namespace
} // namespace live_effect_test
