// The sample effect scripts of the game folder build into the models they describe, and their
// textures and meshes load.
#include "scripted_fixture.h"

#include "engine/materials.h"
#include "engine/model.h"

#include <filesystem>

namespace scripted_test {
namespace {

// Runs the sample scripts through the real build, update and draw path, so a sample that no longer
// parses, changes its elements or fails to load a resource is noticed. The set-up copies the
// sample folder into the test's own game folder, and the test then builds each script by its game
// path, compares the kinds of its elements in order and draws it for a while. The error log is
// read once at the end and so covers the samples and the ring mesh together.
class EffectSamplesTest : public ScriptedFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first; the copy then goes into the game folder that the fixture
        // provides.
        ScriptedFixture::SetUp();
        // A recursive copy creates its target folder but not a missing parent, so the parent is
        // made beforehand.
        std::filesystem::create_directories(game.dir().file("effect"));
        std::filesystem::copy(std::string(testing_support::DataDir()) + "/effect/neweffect",
                              game.dir().file("effect/neweffect"), std::filesystem::copy_options::recursive);
    }
};

// The kinds are listed in the order in which the script opens its elements, so a reordered sample
// fails as well as one with an element more or less.
TEST_F(EffectSamplesTest, EverySampleBuildsItsElementsAndDraws) {
    const struct {
        const char* name;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"FlashSample.lua", {EFFECT_KIND_TEXTURE}},
        {"BurstSample.lua", {EFFECT_KIND_PARTICLE}},
        {"MeshSample.lua", {EFFECT_KIND_MESH, EFFECT_KIND_TEXTURE}},
        {"CostumeWingEffect.lua", {EFFECT_KIND_PARTICLE}},
        {"CostumeWingRedEffect.lua", {EFFECT_KIND_PARTICLE}},
        {"CostumeWingBlueEffect.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillSagittarionForceofNature.lua", {EFFECT_KIND_PARTICLE, EFFECT_KIND_AXIAL}},
        {"SkillWarriorBetserker.lua", {EFFECT_KIND_PARTICLE}},
        {"Skill5_Fighter_BloodyBerserker.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillFrostJavelin.lua", {EFFECT_KIND_TEXTURE}},
        {"SkillValhallaFrostJavellin1.lua", {EFFECT_KIND_TEXTURE}},
        {"Incu_summSkill.lua", {EFFECT_KIND_TEXTURE}},
        {"Skill5_Mecanician_HyperSonic.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillCelestialGlacialSpike.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillLancelotAssassinEye.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillLancelotChargingStrike1.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillMetalionCompulsion1.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillMetalionMetalGolem.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillSagittarionForceofNature2.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillSaintNightSwordOfustice.lua", {EFFECT_KIND_TEXTURE}},
        {"SkillValhallaHallofVahalla.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillValhallaHit1.lua", {EFFECT_KIND_TEXTURE}},
        {"SkillValhallaXRage.lua", {EFFECT_KIND_PARTICLE}},
        {"SkillWarriorDestroyerHit.lua", {EFFECT_KIND_PARTICLE}},
    };
    for (const auto& c : cases) {
        auto model = BuildEffectModel((std::string("Effect\\NewEffect\\") + c.name).c_str());
        ASSERT_TRUE(model) << c.name;
        std::vector<int32_t> kinds;
        for (const auto& e : model->elements)
            kinds.push_back(e->Kind());
        EXPECT_EQ(kinds, c.kinds) << c.name;
        const float at[3] = {0, -20, 150};
        // Triangles are summed over 30 steps, about 0.43 s, because an emitter may have nothing to
        // show in its first updates. One drawn triangle in that time is enough.
        int drawn = 0;
        for (int step = 0; step < 30; ++step) {
            // Placed before each update, at a point 150 ahead and 20 down, with no turn given.
            model->Place(at, nullptr);
            model->Main(1.0f / 70.0f);
            drawn += DrawTriangles(*model);
        }
        EXPECT_GT(drawn, 0) << c.name;
    }
    // The ring carries its own image: a mesh without a material would draw with whatever
    // material the pipeline used last.
    smMODEL* ring = GetEffectResourceCache()->GetMesh("Effect\\NewEffect\\Res\\Object\\Ring.ase", "");
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->materials, nullptr);
    ASSERT_GE(ring->materials->count, 1);
    EXPECT_EQ(ring->materials->materials[0].textureCount, 1);
    // A texture count of one says that the material names an image; the nonzero handle says that
    // the image was loaded.
    EXPECT_NE(ring->materials->materials[0].textures[0], 0u);
    // The message after the check is evaluated on failure alone, so front is not called on an
    // empty list.
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
}

} // namespace
} // namespace scripted_test
