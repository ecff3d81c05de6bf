// The glows the units' event messages put on a unit.
#include "skill_class_fixture.h"

#include "effects/master/file_effects.h"
#include "effects/objects/effect_services.h"

namespace live_effect_test {
namespace {

class UnitEventEffectsTest : public SkillClassFixture {};

TEST_F(UnitEventEffectsTest, UnitEventsPutAGlowOnTheUnit) {
    EXPECT_EQ(StartUnitEventEffectA(player.get(), 2), 1);
    EXPECT_EQ(StartUnitEventEffectB(player.get()), 1);
    EXPECT_EQ(CountOwned(player.get(), EFFECT_CHAR_GLOW), 2);
    EXPECT_EQ(StartUnitEventEffectA(nullptr, 2), 0);
    EXPECT_EQ(StartUnitEventEffectB(nullptr), 0);
}

} // namespace
} // namespace live_effect_test
