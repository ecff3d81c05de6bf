// The Priestess's, Magician's, Shaman's and Martial Artist's skill effects: the Dark Wave's sides,
// the renewed Virtual Life, a dark-shot code that is not handled, and the falling sparks' targets.
#include "skill_class_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"

#include <cmath>
#include <functional>
#include <cstring>

namespace live_effect_test {
namespace {

class CasterStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"DarkBolt", "DarkWave1", "DarkWave2", "MonsterNajanHit"});
    }
};

TEST_F(CasterStartersTest, TheDarkWaveThrowsToTheLeftFirstThenToTheRight) {
    auto target = MakeUnit(9, 0, 0, 100 * kMap);
    Ready(target.get());
    player->angleY = 0;
    const struct Case {
        int hitCount;
        int turn;
    } cases[] = {{1, -512}, {2, 512}, {3, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitCount);
        ClearTable();
        player->motionHitCount = c.hitCount;
        const int slot = StartShamanDarkShot(player.get(), target.get(), 0x50010002);
        ASSERT_GE(slot, 0);
        const auto* dark = dynamic_cast<const AssaSkillShamanDark*>(LiveEffectTable[slot]);
        ASSERT_NE(dark, nullptr);
        smRotatePoint(0, 0, 1000, 0, c.turn & 4095, 0);
        const float vx = dark->FlightVelocity[0], vz = dark->FlightVelocity[2];
        EXPECT_GT(vx * float(TransformResult.x), 0.0f) << "to the side of its turn";
        EXPECT_GT(vz * float(TransformResult.z), 0.0f);
        const float length = std::sqrt(vx * vx + vz * vz) * 128.0f;
        EXPECT_GE(length, 511.0f);
        EXPECT_LE(length, 1024.0f);
    }
}

TEST_F(CasterStartersTest, AnUnhandledDarkShotCodeMakesNothingAndComesBack) {
    auto target = MakeUnit(9);
    for (int code : {0, 1234, 0x50010003}) {
        EXPECT_EQ(StartShamanDarkShot(player.get(), target.get(), code), code);
        EXPECT_EQ(Count(), 0);
    }
    for (int code : {0x50010001, 0x50010002, 29015}) {
        EXPECT_GE(StartShamanDarkShot(player.get(), target.get(), code), 0) << code;
    }
    EXPECT_EQ(CountOf<AssaSkillShamanDark>(), 3);
}

TEST_F(CasterStartersTest, VirtualLifeOnAUnitThatShowsItOnlyRestartsIt) {
    StartVirtualLifeEffect(player.get(), 10);
    EXPECT_EQ(CountOf<AssaSkillVirtualLifeMember>(), 1);
    const int models = CountFile("Pt3_VirtualLife20.ASE");
    cASSAEFFECT* member = nullptr;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<AssaSkillVirtualLifeMember*>(e)) member = e;
    Steps(30);
    StartVirtualLifeEffect(player.get(), 20);
    EXPECT_EQ(CountOf<AssaSkillVirtualLifeMember>(), 1);
    EXPECT_EQ(CountFile("Pt3_VirtualLife20.ASE"), models) << "no second model";
    EXPECT_EQ(member->Frame, 0);
    EXPECT_EQ(member->Life, 20 * 70 + 140);
}

TEST_F(CasterStartersTest, FallingSparksStrikeTheirListedTargets) {
    auto a = MakeUnit(11, 1000, 0, 0), b = MakeUnit(12);
    smUNIT* list[2] = {a.get(), b.get()};
    EXPECT_EQ(StartFallingSparkShot(list, 2), 1);
    const cASSAPARTSHOT* shot = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) shot = s;
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->HitTargetCount, 2);
    EXPECT_EQ(shot->DestPos.x, 1000);
    EXPECT_EQ(StartFallingSparkShot(nullptr, 2), 0);
    EXPECT_EQ(StartFallingSparkShot(list, 0), 0);
}

} // namespace
} // namespace live_effect_test

namespace live_effect_test {
namespace {

// Every unit starter of the class skills and the buffs, with no unit and with a standing one: no
// crash, and at most the pieces a starter makes.
TEST_F(CasterStartersTest, EveryUnitStarterTakesANullAndAStandardUnit) {
    auto target = MakeUnit(9, 0, 0, 50 * kMap);
    Ready(target.get());
    smUNIT* other = target.get();
    const std::vector<std::function<void(smUNIT*)>> starters = {
        [](smUNIT* u) { StartSwiftAxeEffect(u, 3); },
        [](smUNIT* u) { StartEnchantLightAura(u, 2.0f); },
        [](smUNIT* u) { StartHitEffect60750(u); },
        [](smUNIT* u) { StartSparkShieldCast(u, 3); },
        [](smUNIT* u) { StartVanishEffect(u); },
        [](smUNIT* u) { StartVenomSpearHit(u); },
        [](smUNIT* u) { StartVenomSpearCast(u); },
        [](smUNIT* u) { StartRayWeaponTrail(u, 2); },
        [](smUNIT* u) { StartDivineInhalationEffect(u, 3.0f); },
        [](smUNIT* u) { StartGodlyShieldEffect(u); },
        [](smUNIT* u) { StartWindyAura(u, 3); },
        [&](smUNIT* u) { StartTwistJavelin2(u, other, 0.5f); },
        [](smUNIT* u) { StartTriumphOfValhallaEffect(u, 3); },
        [&](smUNIT* u) { StartTriumphOfValhallaShot(u, other, 3); },
        [](smUNIT* u) { StartHellOfValhallaEffect(u, 3); },
        [](smUNIT* u) { StartFrostJavelinAura(u, 3.0f); },
        [](smUNIT* u) { StartTalariaEffect(u, 3.0f); },
        [](smUNIT* u) { StartResurrectionShot(u); },
        [](smUNIT* u) { StartResurrectionPart(u); },
        [&](smUNIT* u) { StartVigorBall(u, other); },
        [](smUNIT* u) { StartVirtualLifeEffect(u, 3); },
        [](smUNIT* u) { StartSpiritElementalEffect(u, 3); },
        [](smUNIT* u) { StartPrimaIgnisShot(u); },
        [&](smUNIT* u) { StartShamanDarkShot(u, other, 0x50010001); },
    };
    for (size_t i = 0; i < starters.size(); ++i) {
        SCOPED_TRACE(i);
        starters[i](nullptr);
        starters[i](player.get());
        EXPECT_LE(Count(), 200);
        Steps(3);
        ClearTable();
    }
}

} // namespace
} // namespace live_effect_test
