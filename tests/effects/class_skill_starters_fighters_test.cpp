// The Fighter's, Mechanician's, Pikeman's and Archer's skill effects: a recast that cuts the
// running one, the Venom Spear's one delay for script and model, and the Vanish's faces.
#include "skill_class_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/tier3_auras.h"

#include <cstring>
#include <set>

namespace live_effect_test {
namespace {

class FighterStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Skill3MechanicianSparkShield", "Skill3PikeManVenomSpear", "Skill3FighterSwiftAxe"});
    }
};

TEST_F(FighterStartersTest, ARecastCutsTheRunningEffectTo280Steps) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*, int);
        int kind;
    } cases[] = {{"spark shield", StartSparkShieldCast, 0x1040004},
                 {"swift axe", StartSwiftAxeEffect, 0x2040003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(player.get(), 100);
        cASSAEFFECT* first = nullptr;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Kind == c.kind && e->Owner == player.get()) first = e;
        ASSERT_NE(first, nullptr);
        Steps(5);
        c.start(player.get(), 100);
        EXPECT_EQ(first->Life - first->Frame, 280);
        EXPECT_EQ(CountOwned(player.get(), c.kind), 2);
    }
}

TEST_F(FighterStartersTest, AVenomSpearHitDrawsOneDelayForItsScriptAndModel) {
    std::set<int> frames;
    for (int i = 0; i < 30; ++i) {
        ClearTable();
        StartVenomSpearHit(player.get());
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, "pk3_Venom24-2.ASE") == 0) frames.insert(e->Frame);
    }
    for (int f : frames)
        EXPECT_TRUE(f == 0 || f == -23 || f == -46) << f;
    EXPECT_EQ(StartVenomSpearHit(nullptr), 0);
}

TEST_F(FighterStartersTest, TheVanishFacesAppearOneAStep) {
    StartVanishEffect(player.get());
    EXPECT_EQ(CountOf<AssaSkill3Vanish>(), 1);
    std::vector<int> delays;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "flare.tga") == 0) {
            delays.push_back(-e->Frame);
            EXPECT_EQ(e->FaceMode, FACE_MODE_CAMERA);
            EXPECT_GE(e->SizeW, 1200);
            EXPECT_LE(e->SizeW, 1700);
        }
    ASSERT_EQ(delays.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(delays[size_t(i)], i);
}

TEST_F(FighterStartersTest, TheSparkShieldDischargeLinesReachTheTarget) {
    const smVEC3 from{0, 0, 0}, to{9000, 100, -4000};
    StartSparkShieldDischarge(&from, &to);
    int lines = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && e->FaceMode == FACE_MODE_LINE) {
            ++lines;
            EXPECT_EQ(e->LineDir.x, 9000);
            EXPECT_EQ(e->LineDir.z, -4000);
            EXPECT_EQ(e->Face.g, 255);
        }
    EXPECT_EQ(lines, 2);
}

} // namespace
} // namespace live_effect_test
