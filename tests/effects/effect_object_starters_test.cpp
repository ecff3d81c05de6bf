// The public effect starters: what each returns whatever its creator placed, the one argument
// check, the codes the water starter takes and the screen effect's restart.
#include "recipe_fixture.h"

#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

namespace effect_test {
namespace {

// Calls the free starter functions, then reads the global state they fill: the slots and groups of
// EffectObjects, the emitters of MainParticleScripts, and ScreenEffect. A starter can return 1
// with nothing placed, so the return value and the tables are checked separately. Tests that read
// slot 0 or expect a count from Placed() need empty tables beforehand, so the order of the calls
// within a test matters.
class EffectObjectStartersTest : public RecipeFixture {
  protected:
    // An active group counts once, whatever it holds, and so does each filled slot; 0 means that
    // no slot or group is in use.
    static int Placed() {
        int n = 0;
        for (int i = 0; i < EFFECT_SLOT_MAX; ++i)
            n += (EffectObjects.sorted[i] != nullptr) + (EffectObjects.unsorted[i] != nullptr);
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
};

TEST_F(EffectObjectStartersTest, StartersReturnOneWhetherOrNotAnythingWasPlaced) {
    EXPECT_EQ(StartEffectObject(0, 0, 0, 12345, 1), 1);
    EXPECT_EQ(Placed(), 0);
    // With every group marked active, code 100 finds no free one and the starter still returns 1.
    // The flags are cleared before the next start, so the count of 1 that follows belongs to that
    // start alone; anything left by the refused one would raise it.
    for (EffectObjectGroup& g : EffectObjects.groups)
        g.active = 1;
    EXPECT_EQ(StartEffectObject(0, 0, 0, 100, 1), 1) << "no free group";
    for (EffectObjectGroup& g : EffectObjects.groups)
        g.active = 0;
    EXPECT_EQ(StartEffectObject(0, 0, 0, 100, 1), 1);
    EXPECT_EQ(Placed(), 1);
    EXPECT_EQ(StartDustEffect(0, 0, 0, 20, 20, 1101), 1);
    EXPECT_EQ(StartBowEffect(0, 0, 0, 255, 255, 255, 255, 1500), 1);
    // The cast gives null for an empty slot as well as for another type. The bow can sit in slot 0
    // only because no earlier start in this test has kept an unsorted slot.
    EXPECT_NE(dynamic_cast<HoParticleBow*>(EffectObjects.unsorted[0]), nullptr);
    EXPECT_EQ(StartBillboardEffect(0, 0, 0, "NotInTheSample.ini"), 1);
    EXPECT_EQ(StartSkillEffectObject(0, 0, 0, 0, 0, 0, 6500, 0), 1);
    EXPECT_EQ(StartTargetEffectObject(0, 0, 0, 1, 1, 1, 60752, 1), 1);
    EXPECT_EQ(StartShotEffectObject(0, 0, 0, 1, 1, 1, 35100), 1);
    EXPECT_EQ(StartShotEffectObjectEx(0, 0, 0, 1, 1, 1, 0, 0, 0, 35633), 1);
    EXPECT_EQ(StartMonsterHitEffect(0, 0, 0, 35200), 1);
    EXPECT_EQ(StartMonsterSkillEffect(0, 0, 0, 0, 0, 0, 35411), 1);
    EXPECT_EQ(StartStunEffect(0, 0, 0, 55000, 1), 1);
    EXPECT_EQ(StartChrMoveEffect(nullptr, 60700, 1), 1);
    EXPECT_EQ(StartFollowSparkEffect(0, 0, 0, 20002, nullptr), 1);
}

TEST_F(EffectObjectStartersTest, TheCharacterStarterChecksItsCharacter) {
    EXPECT_EQ(StartCharEffectObject(0, 0, 0, 0, 0, 0, nullptr, 20000, 1), 0);
    smUNIT unit;
    // An unknown code with a real character returns 1 and places nothing, so the 0 above comes
    // from the null character and not from the code.
    EXPECT_EQ(StartCharEffectObject(0, 0, 0, 0, 0, 0, &unit, 12345, 1), 1);
    EXPECT_EQ(Placed(), 0);
}

TEST_F(EffectObjectStartersTest, OnlyCode60000StartsTheWaterSplash) {
    Script("Water");
    // The refused code goes first: the list must still be empty here for the single emitter below
    // to be the work of 60000.
    EXPECT_EQ(StartWaterEffect(256, 512, 768, 60001), 1);
    EXPECT_TRUE(MainParticleScripts.emitters.empty());
    EXPECT_EQ(StartWaterEffect(256, 512, 768, 60000), 1);
    ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
    // Emitter positions are kept at 1/256 of the starter's units, so 768 is stored as about 3.
    EXPECT_NEAR(MainParticleScripts.emitters[0].position[2] * 256.0f, 768.0f, 1.0f);
}

TEST_F(EffectObjectStartersTest, ASecondScreenEffectRestartsTheFallAtItsOwnPosition) {
    game.dir().write("effect/etc/flame/flame1.bmp",
                     image_files::Bmp(4, 4, [](int, int) { return 0xFF8000u; }));
    game.dir().write("effect/etc/flame.ini",
                     "[IMAGE]\nName=Effect\\Etc\\Flame\\flame.bmp\nCount=1\n"
                     "[ANIMATION]\nDataFile=Flame.ini\nImageNum=0\nDelay=1\nBlendValue=255\n");
    ScreenEffect.store.AddImageSet("Effect\\Etc\\Flame.ini");
    ScreenEffect.store.AddAnimation("Effect\\Etc\\Flame.ini");
    EXPECT_EQ(StartScreenEffect(0, 350), 1);
    // Eight steps move the fall past its first stage. The assertion after them makes the later
    // fallStage of 0 proof of a restart, not of a fall that had never begun.
    for (int i = 0; i < 8; ++i)
        ScreenEffect.Main();
    ASSERT_GT(ScreenEffect.fallStage, 0);
    EXPECT_EQ(StartScreenEffect(20, 400), 1);
    EXPECT_FLOAT_EQ(ScreenEffect.position[0], 20.0f);
    EXPECT_FLOAT_EQ(ScreenEffect.position[1], 400.0f);
    EXPECT_EQ(ScreenEffect.fallStage, 0);
    EXPECT_EQ(ScreenEffect.fallSpeed, -25);
    EXPECT_EQ(ScreenEffect.live, 1);
}

TEST_F(EffectObjectStartersTest, TheBillboardStartersPlaceTheirQuadAtTheGivenPointAndSize) {
    LoadAnimation("Dust1", "ImageNum=0\nDelay=1000\nBlendValue=255\n");
    LoadAnimation("Spark", "ImageNum=0\nDelay=1000\nBlendValue=255\n");
    const struct {
        const char* what;
        int (*start)();
        bool sorted;
        float sizeX, sizeY;
    } cases[] = {
        {"dust", [] { return StartDustEffect(256, 512, 768, 30, 40, 1100); }, true, 30.0f, 40.0f},
        {"billboard", [] { return StartBillboardEffect(256, 512, 768, "Spark.ini"); }, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Emptying the tables makes slot 0 belong to the current case.
        EffectObjects.DeleteAll();
        EXPECT_EQ(c.start(), 1) << c.what;
        HoEffectObject* placed = c.sorted ? EffectObjects.sorted[0] : EffectObjects.unsorted[0];
        const auto* b = dynamic_cast<const HoPrimitiveBillboard*>(placed);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_FLOAT_EQ(b->position[0], 256.0f) << c.what;
        EXPECT_FLOAT_EQ(b->position[1], 512.0f) << c.what;
        EXPECT_FLOAT_EQ(b->position[2], 768.0f) << c.what;
        // A size of 0 in the table means that the case makes no claim about the quad's size.
        if (c.sizeX > 0.0f) {
            EXPECT_FLOAT_EQ(b->sizeX, c.sizeX) << c.what;
            EXPECT_FLOAT_EQ(b->sizeY, c.sizeY) << c.what;
        }
    }
}

} // namespace
} // namespace effect_test
