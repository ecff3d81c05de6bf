// The firework sequence: the split of a number into four rows (and the numbers that have none),
// the table's rows, and one firework's rocket, burst and bomb.
#include "monster_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_tracker.h"
#include "effects/starters/fireworks.h"
#include "base/random_range.h"
#include "support/guards.h"

#include <cstdint>
#include <cstdlib>

namespace live_effect_test {
namespace {

// Checks the firework code from the number down to what appears. A number splits into four base-20
// digits, a digit picks a row of FireCrackerTable, and StartFireCracker turns a unit and a row
// into a burst script, an optional bomb script and a rising rocket. The scripts land in
// MainParticleScripts and the rocket with its trail in EffectObjects, two global stores the tests
// read back. One test also depends on the shared random state, which it seeds and rewinds.
TEST(SplitBase20NumberTest, PacksTheFourDigitsMostSignificantFirst) {
    const struct Case {
        int32_t n;
        // One digit per byte, the most significant on top: 8864 = 1 x 8000 + 2 x 400 + 3 x 20 + 4
        // packs to 0x01020304. Four digits end at 159999, so 160000 and negative numbers give
        // BASE20_INVALID.
        uint32_t split;
    } cases[] = {{0, 0x00000000u},           {19, 0x00000013u},    {20, 0x00000100u},
                 {8000, 0x01000000u},        {8864, 0x01020304u},  {159999, 0x13131313u},
                 {160000, BASE20_INVALID},   {-1, BASE20_INVALID}, {INT32_MIN, BASE20_INVALID},
                 {INT32_MAX, BASE20_INVALID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(SplitBase20Number(c.n), c.split);
    }
    EXPECT_EQ(PackFourBytes(1, 2, 3, 4), 0x01020304u);
    EXPECT_EQ(Base20Digit(0x01020304u, 0), 1);
    EXPECT_EQ(Base20Digit(0x01020304u, 3), 4);
}

TEST(SplitBase20NumberTest, EveryDigitOfAValidNumberIsARow) {
    // 7 shares no factor with 20, so the sampled numbers run through all twenty last digits
    // without testing the whole range.
    for (int32_t n = 0; n <= BASE20_MAX; n += 7) {
        const uint32_t split = SplitBase20Number(n);
        int back = 0;
        for (int i = 0; i < 4; ++i) {
            ASSERT_LT(Base20Digit(split, i), FIRECRACKER_ROWS) << n;
            // Rebuilds the number from the leading digit down: the digits 1, 2, 3, 4 give 1, 22,
            // 443 and then 8864.
            back = back * 20 + Base20Digit(split, i);
        }
        ASSERT_EQ(back, n);
    }
}

TEST(FireCrackerTableTest, RowIIsBurstIDivFourAndBombIModFour) {
    for (int i = 0; i < FIRECRACKER_ROWS; ++i) {
        // Row 6 has burst 6 / 4 = 1 and bomb 6 % 4 = 2, the heart burst with the star bomb. Bomb
        // kind 3 is the row without a bomb.
        EXPECT_EQ(FireCrackerTable[i].burstKind, i / 4);
        EXPECT_EQ(FireCrackerTable[i].bombKind, i % 4);
    }
}

class FireworksTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"FireCrackerAll", "FireCrackerHeart", "FireCrackerMoon", "FireCrackerStar",
                    "FireCrackerNormal", "FireCrackerBombHeart", "FireCrackerBombMoon",
                    "FireCrackerBombStar"});
    }
    // Counts active groups of whatever kind, so it means rockets just as long as nothing else has
    // filled EffectObjects.
    static int Rockets() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
};

TEST_F(FireworksTest, ARowShowsItsRocketBurstAndBomb) {
    const struct Case {
        int row;
        const char* burst;
        const char* bomb;
    } cases[] = {
        {0, "FireCrackerAll", "FireCrackerBombHeart"},     {1, "FireCrackerAll", "FireCrackerBombMoon"},
        {2, "FireCrackerAll", "FireCrackerBombStar"},      {3, "FireCrackerAll", nullptr},
        {4, "FireCrackerHeart", "FireCrackerBombHeart"},   {5, "FireCrackerHeart", "FireCrackerBombMoon"},
        {6, "FireCrackerHeart", "FireCrackerBombStar"},    {7, "FireCrackerHeart", nullptr},
        {8, "FireCrackerMoon", "FireCrackerBombHeart"},    {9, "FireCrackerMoon", "FireCrackerBombMoon"},
        {10, "FireCrackerMoon", "FireCrackerBombStar"},    {11, "FireCrackerMoon", nullptr},
        {12, "FireCrackerStar", "FireCrackerBombHeart"},   {13, "FireCrackerStar", "FireCrackerBombMoon"},
        {14, "FireCrackerStar", "FireCrackerBombStar"},    {15, "FireCrackerStar", nullptr},
        {16, "FireCrackerNormal", "FireCrackerBombHeart"}, {17, "FireCrackerNormal", "FireCrackerBombMoon"},
        {18, "FireCrackerNormal", "FireCrackerBombStar"},  {19, "FireCrackerNormal", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ClearParticleScripts();
        EXPECT_EQ(StartFireCracker(monster.get(), c.row), 1);
        // The rocket is kept in EffectObjects and adds nothing here, so a row without a bomb
        // leaves one emitter.
        ASSERT_EQ(MainParticleScripts.emitters.size(), c.bomb ? 2u : 1u);
        const auto burst = Scripts(c.burst);
        ASSERT_EQ(burst.size(), 1u);
        EXPECT_FLOAT_EQ(burst[0]->startDelay, 1.0f);
        const smVEC3 at = At(burst[0]);
        // 11520..14080 over the character, then 25600 higher; up to 5120 to either side.
        EXPECT_GE(at.y, 11520 + 25600 - 1);
        // The height is (ry + 50) x 256 with ry from -5 to 5, so 45 x 256 = 11520 up to 55 x 256 =
        // 14080; the side limit is 20 x 256 = 5120. No unit position is added, so the bounds suit
        // a monster at the origin.
        EXPECT_LE(at.y, 14080 + 25600 + 1);
        EXPECT_LE(std::abs(at.x), 5121);
        EXPECT_LE(std::abs(at.z), 5121);
        if (c.bomb) {
            ASSERT_EQ(Scripts(c.bomb).size(), 1u);
            EXPECT_EQ(At(Scripts(c.bomb)[0]).y, at.y);
        }
    }
    EXPECT_GT(Rockets(), 0) << "the rising rocket";
}

TEST_F(FireworksTest, TheRocketRisesStraightUpTrailingSparks) {
    ASSERT_EQ(StartFireCracker(monster.get(), 3), 1);
    const HoEffectTracker* rocket = nullptr;
    const HoParticleSystem* trail = nullptr;
    for (const EffectObjectGroup& g : EffectObjects.groups)
        for (HoEffectObject* m : g.members) {
            if (auto* t = dynamic_cast<HoEffectTracker*>(m); t && t->code == 60730) rocket = t;
            if (auto* p = dynamic_cast<HoParticleSystem*>(m); p && p->presetCode == 60730) trail = p;
        }
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(trail, nullptr) << "the rocket carries its spark trail";
    const float startY = rocket->position[1];
    for (int i = 0; i < 20; ++i)
        EffectObjects.Main();
    EXPECT_GT(rocket->position[1], startY) << "it rises";
    EXPECT_EQ(rocket->velocity[0], 0.0f);
    EXPECT_EQ(rocket->velocity[2], 0.0f);
    EXPECT_EQ(rocket->target[1] - int(startY), 25600) << "to the burst point";
    EXPECT_GT(trail->liveParticles, 0);
}

TEST_F(FireworksTest, TheRocketStartsFromTheThreeDrawsInTheirOrder) {
    monster->pX = 1000;
    monster->pY = 2000;
    monster->pZ = 3000;
    for (const unsigned seed : {1u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        ClearParticleScripts();
        EffectObjects.DeleteAll();
        testing_support::ScopedRandState rand(seed);
        // Makes the three draws the starter will make, x then y then z; a further draw ahead of
        // them or another order in StartFireCracker would shift the expected point.
        const int rx = RandomRange(-20, 20);
        const int ry = RandomRange(-5, 5);
        const int rz = RandomRange(-20, 20);
        // Rewinds the generator so StartFireCracker gets the numbers just drawn.
        win_srand(seed);
        ASSERT_EQ(StartFireCracker(monster.get(), 3), 1);
        // With rx = -20 and ry = 0 the start is x = 1000 - 5120 = -4120 and y = 2000 + 12800 =
        // 14800, and the burst stands at y = 40400.
        const smVEC3 from{1000 + rx * 256, 2000 + (ry + 50) * 256, 3000 + rz * 256};
        const auto burst = Scripts("FireCrackerAll");
        ASSERT_EQ(burst.size(), 1u);
        const smVEC3 at = At(burst[0]);
        EXPECT_EQ(at.x, from.x);
        EXPECT_EQ(at.y, from.y + 25600);
        EXPECT_EQ(at.z, from.z);
        const HoEffectTracker* rocket = nullptr;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            for (HoEffectObject* m : g.members)
                if (auto* t = dynamic_cast<HoEffectTracker*>(m); t && t->code == 60730) rocket = t;
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(int(rocket->position[0]), from.x);
        EXPECT_EQ(int(rocket->position[1]), from.y);
        EXPECT_EQ(int(rocket->position[2]), from.z);
    }
}

TEST_F(FireworksTest, NothingShowsWhileTheBlockingEffectRunsOnTheCharacter) {
    cASSAEFFECT* blocker = MakeFileEffect(100, "Bone", monster.get(), nullptr, 0);
    ASSERT_NE(blocker, nullptr);
    blocker->Kind = 1411;
    StartFireCracker(monster.get(), 0);
    EXPECT_TRUE(MainParticleScripts.emitters.empty());
    EXPECT_EQ(Rockets(), 0);
    // Changing the kind of the same effect leaves all else equal, so the kind 1411 is shown to be
    // what blocks.
    blocker->Kind = 1412;
    StartFireCracker(monster.get(), 0);
    EXPECT_EQ(Scripts("FireCrackerAll").size(), 1u) << "another effect does not block";
}

TEST_F(FireworksTest, RowsOutsideTheTableAndMissingUnitsShowNothing) {
    // The rows are 0 to 19, so 20 is the first past the end; 255 is the largest value a packed
    // byte can hold.
    for (const int row : {20, 255, -1})
        EXPECT_EQ(StartFireCracker(monster.get(), row), 0);
    EXPECT_EQ(StartFireCracker(nullptr, 0), 0);
    EXPECT_TRUE(MainParticleScripts.emitters.empty());
    EXPECT_EQ(Rockets(), 0);
}

} // namespace
} // namespace live_effect_test
