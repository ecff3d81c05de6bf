// The kept effects started by name and kind: one per kind and unit, renewed when it arrives again.
#include "skill_class_fixture.h"

#include "effects/master/keep_effects.h"
#include "effects/skill/char_auras.h"

namespace live_effect_test {
namespace {

// Checks that StartKeepSkillEffect holds one effect per pair of unit and kind in LiveEffectTable.
// A first start makes the effect and its script; the same pair arriving again finds that effect
// and resets its frame and lifetime. The tests tell effects apart by class, Owner and Kind, and
// run updates through Steps.
class KeepEffectsTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Alas", "MigalMember"});
    }
    static int Keeps(const smUNIT* unit, int kind) {
        return Count([&](const cASSAEFFECT& e) {
            return dynamic_cast<const CKeepSkillEffect*>(&e) && e.Owner == unit && e.Kind == kind;
        });
    }
    static cASSAEFFECT* Keep(const smUNIT* unit, int kind) {
        // dynamic_cast on an empty slot gives null, so no separate check is needed. The unit may
        // be null, to look for an effect without an owner.
        for (cASSAEFFECT* e : LiveEffectTable)
            if (dynamic_cast<CKeepSkillEffect*>(e) && e->Owner == unit && e->Kind == kind) return e;
        return nullptr;
    }
};

TEST_F(KeepEffectsTest, AKeptEffectArrivingAgainRestartsItsLifetime) {
    EXPECT_EQ(StartKeepSkillEffect("Alas", player.get(), 10, 0x10020002), 1);
    cASSAEFFECT* kept = Keep(player.get(), 0x10020002);
    ASSERT_NE(kept, nullptr);
    // That is 840, so the effect outlives the 100 updates below and the pointer stays good.
    EXPECT_EQ(kept->Life, 10 * 70 + 140) << "a fresh one lives s x 70 + 140";
    EXPECT_EQ(Running("Alas"), 1) << "the named script is kept on the unit";
    Steps(100);
    EXPECT_EQ(StartKeepSkillEffect("Alas", player.get(), 20, 0x10020002), 1);
    EXPECT_EQ(Keeps(player.get(), 0x10020002), 1) << "no second one";
    EXPECT_EQ(kept->Frame, 0);
    // Life is set to 1540, not added to what was left, and counts from frame 0 again.
    EXPECT_EQ(kept->Life, 20 * 70 + 140);
    EXPECT_EQ(Running("Alas"), 1) << "a renewal starts no second script";
}

TEST_F(KeepEffectsTest, EachKindAndUnitKeepsItsOwn) {
    auto other = MakeUnit(7, 5000, 0, 0);
    Ready(other.get());
    StartKeepSkillEffect("Alas", player.get(), 10, 0x10020002);
    StartKeepSkillEffect("MigalMember", player.get(), 10, 0x50020004);
    StartKeepSkillEffect("Alas", other.get(), 10, 0x10020002);
    EXPECT_EQ(Keeps(player.get(), 0x10020002), 1);
    EXPECT_EQ(Keeps(player.get(), 0x50020004), 1);
    EXPECT_EQ(Keeps(other.get(), 0x10020002), 1);
    // A start without a unit still returns 1, so the result does not tell whether the effect will
    // last.
    EXPECT_EQ(StartKeepSkillEffect("Alas", nullptr, 10, 0x10020002), 1);
    Steps(1);
    EXPECT_EQ(Keep(nullptr, 0x10020002), nullptr) << "a null unit's effect ends on its first update";
}

} // namespace
} // namespace live_effect_test
