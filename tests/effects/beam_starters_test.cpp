// The beams the server's events and the area skills start, the unit-event glows and the Saint
// Blade's cast.
#include "skill_class_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/master/path_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/skill/part_shots.h"

#include <functional>

namespace live_effect_test {
namespace {

// Gives the tests a way to reach the shot that a starter has left in the live effect table, since
// the starters return only a count.
class BeamStartersTest : public SkillClassFixture {
  protected:
    // Scans the whole table and keeps the last part shot it meets, so the result stands for "the"
    // shot only when the table was cleared before the start. Null when there is none.
    static const cASSAPARTSHOT* OnlyShot() {
        const cASSAPARTSHOT* shot = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) shot = s;
        return shot;
    }
};

TEST_F(BeamStartersTest, BeamsRunBetweenTheirEnds) {
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    const struct Case {
        const char* name;
        // Held as a function so that the starter runs inside the loop, after the table is cleared,
        // and not while the cases are being built.
        std::function<int()> start;
        int kind;
        smVEC3 to;
    } cases[] = {
        {"sky beam", [&] { return StartSkyBeamEffect(player.get()); }, SHOT_LIGHT_ORB, {1000, 2000, 3000}},
        {"long sky beam",
         [&] { return StartSkyBeamEffectLong(player.get()); },
         SHOT_LIGHT_ORB,
         {1000, 2000, 3000}},
        {"light beam",
         [] { return StartLightBeamEffect(0, 0, 0, 500, 600, 700); },
         SHOT_LIGHT_ORB,
         {500, 600, 700}},
        {"path", [] { return StartPathEffect(0, 0, 0, 800, 900, 1000, 1, 2); }, SHOT_RAY, {800, 900, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        EXPECT_EQ(c.start(), 1);
        const cASSAPARTSHOT* shot = OnlyShot();
        // Stops the test here, because the checks below read through the pointer.
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->ShotKind, c.kind);
        EXPECT_EQ(shot->DestPos.x, c.to.x);
        EXPECT_EQ(shot->DestPos.z, c.to.z);
    }
    // Emptied first, so that the count of zero below shows that a null unit adds nothing.
    ClearTable();
    EXPECT_EQ(StartSkyBeamEffect(nullptr), 0);
    EXPECT_EQ(StartSkyBeamEffectLong(nullptr), 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(BeamStartersTest, UnitEventsPutAGlowOnTheUnit) {
    EXPECT_EQ(StartUnitEventEffectA(player.get(), 2), 1);
    EXPECT_EQ(StartUnitEventEffectB(player.get()), 1);
    // The table is not cleared between the two starts, so this is one glow from each event.
    EXPECT_EQ(CountOwned(player.get(), EFFECT_CHAR_GLOW), 2);
    EXPECT_EQ(StartUnitEventEffectA(nullptr, 2), 0);
    EXPECT_EQ(StartUnitEventEffectB(nullptr), 0);
}

TEST_F(BeamStartersTest, TheSaintBladeCastRingsTheUnitWithStars) {
    EXPECT_EQ(StartSaintBladeCast(player.get()), 1);
    EXPECT_EQ(CountFile("Star.tga"), 8);
    // The two files are counted as a sum: the test asks for two effects in all and leaves open how
    // they divide.
    EXPECT_EQ(CountFile("Bubble1.bmp") + CountFile("devine_nature_cross.tga"), 2);
    EXPECT_EQ(StartSaintBladeCast(nullptr), 0);
}

} // namespace
} // namespace live_effect_test
