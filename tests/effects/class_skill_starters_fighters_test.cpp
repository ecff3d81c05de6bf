// The Fighter's, Mechanician's, Pikeman's and Archer's skill effects: a recast that cuts the
// running one, the Venom Spear's one delay for script and model, and the Vanish's faces.
#include "skill_class_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/trails.h"
#include "effects/skill/tier3_auras.h"
#include "effects/objects/particle_emitters.h"
#include "engine/fog_lights.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace live_effect_test {
namespace {

// Starts Fighter, Mechanician, Pikeman and Archer effects on the fixture's player or at fixed
// points, then reads back what they left behind. The results sit in shared state: LiveEffectTable
// for models, lines and faces, MainParticleScripts for script emitters, and the fading lights.
// Tests that start several effects empty what they count between rounds, or an earlier round's
// objects would be counted again. Two conventions carry most of the checks: a second is 70 steps,
// and a negative Frame is a delay still to run, so -Frame is the wait in steps.
class FighterStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        // Scripts that tests below start by name; a test that needs others adds them itself before
        // its first start.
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
    // Both effects share one recast rule, so they run through the same steps and differ just in
    // start function and Kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(player.get(), 100);
        cASSAEFFECT* first = nullptr;
        // The table was just cleared, so a single match is expected here. The pointer is kept
        // because after the recast two effects share this owner and Kind, and a new search could
        // not tell old from new.
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Kind == c.kind && e->Owner == player.get()) first = e;
        ASSERT_NE(first, nullptr);
        Steps(5);
        c.start(player.get(), 100);
        // Measures the steps left, not Life itself, so the check holds whether the recast shortens
        // Life or moves Frame forward.
        EXPECT_EQ(first->Life - first->Frame, 280);
        // The old effect is not removed at the recast: it runs out its 280 steps beside the new
        // one.
        EXPECT_EQ(CountOwned(player.get(), c.kind), 2);
    }
}

TEST_F(FighterStartersTest, AVenomSpearHitDrawsOneDelayForItsScriptAndModel) {
    // The delay is drawn at random, so 30 hits are sampled and their start frames pooled. The
    // check is that no other value turns up, not that all three do.
    std::set<int> frames;
    for (int i = 0; i < 30; ++i) {
        ClearTable();
        StartVenomSpearHit(player.get());
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, "pk3_Venom24-2.ASE") == 0) frames.insert(e->Frame);
    }
    // Frames are whole steps, so a fractional delay is cut: 0.33 s would be 23.1 steps and give
    // -23, 0.66 s would be 46.2 and give -46.
    for (int f : frames)
        EXPECT_TRUE(f == 0 || f == -23 || f == -46) << f;
    // A null unit must be refused with 0 rather than read for its position.
    EXPECT_EQ(StartVenomSpearHit(nullptr), 0);
}

TEST_F(FighterStartersTest, AVenomSpearHitHidesItsModelForItsScriptsDelay) {
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        ClearTable();
        // The emitters are not reset between rounds, so a script from an earlier hit may still be
        // alive. Noting the live slots first lets the search after the hit pick out the one it
        // started.
        std::set<size_t> before;
        for (size_t k = 0; k < MainParticleScripts.emitters.size(); ++k)
            if (MainParticleScripts.emitters[k].alive) before.insert(k);
        StartVenomSpearHit(player.get());
        const HoNewParticleEmitter* script = nullptr;
        for (size_t k = 0; k < MainParticleScripts.emitters.size(); ++k) {
            const HoNewParticleEmitter& e = MainParticleScripts.emitters[k];
            if (e.alive && !before.count(k) && e.systemName == "Skill3PikeManVenomSpear") script = &e;
        }
        ASSERT_NE(script, nullptr);
        const cASSAEFFECT* model = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, "pk3_Venom24-2.ASE") == 0) model = e;
        ASSERT_NE(model, nullptr);
        // Script and model must use the same draw. The script keeps its delay in seconds and the
        // model in steps, so the seconds are multiplied by 70 and truncated before they are
        // compared; two separate draws would differ in some of the 12 rounds.
        EXPECT_EQ(-model->Frame, int(script->startDelay * 70.0f));
        EXPECT_EQ(model->AniCount, 24);
        EXPECT_EQ(model->AniDelay, 3);
    }
}

TEST_F(FighterStartersTest, TheSparkShieldLinesRiseFromAheadOfTheMechanician) {
    // Three different coordinates and a quarter turn (1024 of 4096) make a swapped axis or an
    // ignored heading show up.
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    player->angleY = 1024;
    StartSparkShieldCast(player.get(), 3);
    // Works out the expected point, 2560 ahead along the heading. smRotatePoint leaves its answer
    // in the global TransformResult, so this comes after the start, which may use the same global,
    // and is read straight away.
    smRotatePoint(0, 0, 2560, 0, 1024, 0);
    // The height is a fixed 8000 above the feet, here 10000; just x and z depend on the heading.
    const smVEC3 p{1000 + TransformResult.x, 2000 + 8000, 3000 + TransformResult.z};
    // Life and direction are gathered as one key in a set, so the comparison does not depend on
    // the order of the lines in the table, yet still ties each Life to its own direction.
    std::set<std::vector<int>> lines;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "spark01_01.bmp") == 0) {
            EXPECT_EQ(e->Pos.x, p.x);
            EXPECT_EQ(e->Pos.y, p.y);
            EXPECT_EQ(e->Pos.z, p.z);
            EXPECT_EQ(e->FaceMode, FACE_MODE_LINE);
            EXPECT_EQ(e->SizeW, 5000);
            EXPECT_EQ(e->Face.a, 200);
            EXPECT_EQ(e->Face.r, 150);
            lines.insert({e->Life, e->LineDir.x, e->LineDir.y, e->LineDir.z});
        }
    const std::set<std::vector<int>> want = {{90, 30000, 80000, 30000},
                                             {100, 22000, 75000, 22000},
                                             {80, -30000, 80000, -30000},
                                             {85, -22000, 75000, -22000}};
    EXPECT_EQ(lines, want);
    // The light stays at the Mechanician's feet, not at the point ahead.
    const auto lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].x, 1000);
    EXPECT_EQ(lights[0].z, 3000);
    EXPECT_EQ(lights[0].g, 255);
    EXPECT_EQ(lights[0].strength, 150);
    EXPECT_EQ(lights[0].fadeStep, 3);
}

TEST_F(FighterStartersTest, TheSwiftAxeGathersTwentyFarStreaksThenScattersFortyNear) {
    // With the unit at the origin a streak's Pos is its own offset, so the radius below needs no
    // subtraction beyond the height of the centre.
    player->pX = player->pY = player->pZ = 0;
    StartSwiftAxeEffect(player.get(), 3);
    const struct Set {
        int life, delayAdd, radiusMin, radiusMax;
        // The two groups use the same texture and are told apart by Life: 80 for the gathering
        // streaks, 200 for the scattering ones.
        size_t count;
    } sets[] = {{80, 0, 19000, 20000, 20}, {200, 15, 5000, 7000, 40}};
    for (const Set& set : sets) {
        SCOPED_TRACE(set.life);
        std::vector<const cASSAEFFECT*> streaks;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, "flare.tga") == 0 && e->Life == set.life) streaks.push_back(e);
        ASSERT_EQ(streaks.size(), set.count);
        for (size_t i = 0; i < streaks.size(); ++i) {
            const cASSAEFFECT* e = streaks[i];
            // Two streaks start on each step, so the delay is half the index. The 20 far ones wait
            // 0 to 9 steps and the 40 near ones 15 to 34, which has the scatter begin after the
            // last far streak has started. This relies on table order being creation order.
            EXPECT_EQ(-e->Frame, int(i) / 2 + set.delayAdd);
            EXPECT_EQ(e->FaceMode, FACE_MODE_LINE);
            EXPECT_EQ(e->Face.r, 50);
            EXPECT_EQ(e->Face.g, 80);
            EXPECT_EQ(e->Face.b, 255);
            // Distance from a centre 8000 above the feet, in all three axes, so the streaks lie in
            // a spherical shell and not on a flat ring. The products are taken as double because
            // squares of about 20000 summed over three axes come close to the int limit.
            const double r =
                std::sqrt(double(e->Pos.x) * e->Pos.x + double(e->Pos.y - 8000) * (e->Pos.y - 8000) +
                          double(e->Pos.z) * e->Pos.z);
            // Pos holds whole numbers, and rounding three coordinates can move the length by a
            // unit or two; hence the margin of 3.
            EXPECT_GE(r, set.radiusMin - 3);
            EXPECT_LE(r, set.radiusMax + 3);
        }
    }
}

TEST_F(FighterStartersTest, TheVanishFacesAppearOneAStep) {
    StartVanishEffect(player.get());
    EXPECT_EQ(CountOf<AssaSkill3Vanish>(), 1);
    std::vector<int> delays;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "flare.tga") == 0) {
            // Delays are kept in table order, and the loop at the end expects the entry at index i
            // to wait i steps: the first face shows at once, the last after 99.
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
    // Starting from the origin makes the expected LineDir, target minus start, equal to the target
    // itself. The height is left unchecked.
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

TEST_F(FighterStartersTest, TheLightEnchantAuraCutsTheLastOneToThreeSteps) {
    // 1.995 s is 139.65 steps: truncated.
    StartEnchantLightAura(player.get(), 1.995f);
    cASSAEFFECT* first = nullptr;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == 500 && e->Owner == player.get()) first = e;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Life, 139);
    StartEnchantLightAura(player.get(), 2.0f);
    // This aura leaves its predecessor 3 steps, not the 280 of the casts above, so the old one is
    // almost gone when the new one shows. It still counts as owned until those steps have run.
    EXPECT_EQ(first->Life - first->Frame, 3);
    EXPECT_EQ(CountOwned(player.get(), 500), 2);
}

TEST_F(FighterStartersTest, PointHitsShowTheirScriptAndLight) {
    AddScripts({"Skill4ImpulsionHit1", "Skill5ArcherThubderRoopShot2"});
    const struct Case {
        const char* name;
        int (*start)(const smVEC3*);
        const char* script;
        int red, green, blue, alpha, strength, fadeStep;
        int sparks;
        // Tells how to read the return value: true means an emitter number that ScriptName can
        // resolve, false a plain 1 for success.
        bool givesEmitter;
    } cases[] = {
        {"impulsion", StartImpulsionHit, "Skill4ImpulsionHit1", 0, 100, 50, 0, 250, 5, 0, true},
        {"thunder roop", StartThunderRoopHit, "Skill5ArcherThubderRoopShot2", 255, 255, 255, 255, 100, 2, 5,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        // Lights and emitters live outside the effect table, so they are emptied separately;
        // otherwise the second case would find the first one's light and fail the count of one.
        ClearFadingLights();
        MainParticleScripts.ResetEmitters();
        const smVEC3 at{100, 200, 300};
        const int result = c.start(&at);
        ASSERT_EQ(Running(c.script), 1);
        if (c.givesEmitter) {
            EXPECT_EQ(ScriptName(result), c.script);
        } else {
            EXPECT_EQ(result, 1);
        }
        const auto lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].x, 100);
        EXPECT_EQ(lights[0].r, c.red);
        EXPECT_EQ(lights[0].g, c.green);
        EXPECT_EQ(lights[0].b, c.blue);
        EXPECT_EQ(lights[0].a, c.alpha);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].fadeStep, c.fadeStep);
        int sparks = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (dynamic_cast<const cASSAPARTSPARK*>(e)) {
                ++sparks;
                // A Frame from 0 to 20 means that no spark waits: some start partway through their
                // life, which spreads their ends.
                EXPECT_GE(e->Frame, 0);
                EXPECT_LE(e->Frame, 20);
            }
        EXPECT_EQ(sparks, c.sparks);
    }
}

TEST_F(FighterStartersTest, TheVenomSpearCastRisesAheadOfThePikemanASecondLate) {
    AddScripts({"Skill3PikeManVenomSpear1"});
    player->pX = 1000;
    player->pY = 500;
    player->pZ = 2000;
    // The pitch is set but left out of the expected point below, so a cast that tilted its offset
    // with the unit would miss.
    player->angleX = 300;
    for (const int heading : {0, 1000}) {
        SCOPED_TRACE(heading);
        MainParticleScripts.ResetEmitters();
        player->angleY = heading;
        const int emitter = StartVenomSpearCast(player.get());
        ASSERT_EQ(ScriptName(emitter), "Skill3PikeManVenomSpear1");
        // 6400 ahead along the heading alone. Heading 1000 is close to a quarter turn but not on
        // it, so both x and z get a share.
        smRotatePoint(0, 0, 6400, 0, heading, 0);
        const smVEC3 at = ScriptPos(emitter);
        // Script positions are kept as floats in another scale, so the way back to whole map units
        // is allowed one unit of error.
        EXPECT_NEAR(at.x, 1000 + TransformResult.x, 1);
        EXPECT_NEAR(at.z, 2000 + TransformResult.z, 1);
        EXPECT_NEAR(at.y, 1500, 1);
        EXPECT_FLOAT_EQ(Emitter(emitter).startDelay, 1.0f);
    }
}

TEST_F(FighterStartersTest, TheRayTrailFollowsTheWeaponForItsSeconds) {
    StartRayWeaponTrail(player.get(), 2);
    const AssaSkillWeaponMotionBlur* trail = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* t = dynamic_cast<const AssaSkillWeaponMotionBlur*>(e)) trail = t;
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Owner, player.get());
    // Two seconds at 70 steps each.
    EXPECT_EQ(trail->Duration, 140);
}

} // namespace
} // namespace live_effect_test
