// The Knight's and Atalanta's skill effects: the renewals of Hell of Valhalla and Talaria, the
// restart of Triumph of Valhalla, the Split Javelin's aims and the hand point's fallback.
#include "../engine/image_files.h"
#include "skill_class_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"

#include <functional>

namespace live_effect_test {
namespace {

class KnightStartersTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        game.dir().write("effect/assaeffect/Shield1.bmp", image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
    static cASSAEFFECT* Owned(const smUNIT* unit, int kind) {
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Owner == unit && e->Kind == kind) return e;
        return nullptr;
    }
};

TEST_F(KnightStartersTest, HellOfValhallaAndTalariaRenewWhileTriumphRestarts) {
    const struct Case {
        const char* name;
        std::function<void(int)> start;
        int kind;
        bool renews;
    } cases[] = {
        {"hell", [&](int s) { StartHellOfValhallaEffect(player.get(), s); }, 0x6080001, true},
        {"talaria", [&](int s) { StartTalariaEffect(player.get(), float(s)); }, 0x6100001, true},
        {"triumph", [&](int s) { StartTriumphOfValhallaEffect(player.get(), s); }, 0x6040002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(30);
        cASSAEFFECT* first = Owned(player.get(), c.kind);
        ASSERT_NE(first, nullptr);
        Steps(40);
        c.start(20);
        if (c.renews) {
            EXPECT_EQ(CountOwned(player.get(), c.kind), 1);
            EXPECT_EQ(first->Frame, 0);
            EXPECT_EQ(first->Life, 20 * 70);
        } else {
            EXPECT_EQ(CountOwned(player.get(), c.kind), 2);
            EXPECT_EQ(first->Life - first->Frame, 280);
        }
    }
}

TEST_F(KnightStartersTest, SplitJavelinsAimRoundTheTargetAndTheLastAtIt) {
    const smVEC3 from{0, 0, 0};
    smVEC3 to{0, 0, 100 * kMap};
    StartSplitJavelin(&from, &to, 4);
    std::vector<const AssaSkill3SplitJavelin*> javelins;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* j = dynamic_cast<const AssaSkill3SplitJavelin*>(e)) javelins.push_back(j);
    ASSERT_EQ(javelins.size(), 4u);
    EXPECT_NEAR(to.x, 0, 4) << "a full turn's offsets add up to about nothing";
    EXPECT_NEAR(to.y, 0, 4);
    EXPECT_EQ(to.z, 100 * kMap);
    smVEC3 aim{0, 0, 100 * kMap};
    for (int k = 0; k < 4; ++k) {
        smRotatePoint(0, 1280, 0, 0, 0, k * 1024);
        aim.x += TransformResult.x;
        aim.y += TransformResult.y;
        EXPECT_EQ(javelins[size_t(k)]->DestPos.x, aim.x) << k;
    }
    ClearTable();
    for (int count : {0, -2})
        EXPECT_EQ(StartSplitJavelin(&from, &to, count), 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(KnightStartersTest, TheDivineInhalationFallsBackAboveAUnitWithoutTheHand) {
    player->pY = 500;
    StartDivineInhalationEffect(player.get(), 7.9f); // the model has no such bone
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].y, 500 + 10000);
    EXPECT_EQ(CountOf<AssaSkill3DivineInhalation>(), 1);
}

TEST_F(KnightStartersTest, ATriumphShotGivesItsSlot) {
    auto member = MakeUnit(8, 0, 0, 100 * kMap);
    Ready(member.get());
    const int slot = StartTriumphOfValhallaShot(player.get(), member.get(), 30);
    ASSERT_GE(slot, 0);
    EXPECT_NE(dynamic_cast<AssaSkillTriumphOfValhallaShot*>(LiveEffectTable[slot]), nullptr);
    FillTable();
    EXPECT_EQ(StartTriumphOfValhallaShot(player.get(), member.get(), 30), -1);
}

} // namespace
} // namespace live_effect_test
