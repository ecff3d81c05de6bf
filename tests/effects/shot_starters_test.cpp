// The shot starters: the water column by level, the ring of Galaxy Coup that moves the caller's
// point, the lightning strike's spark lines, the bomb's pieces and the beams round a bone.
#include "skill_class_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/shot_starters.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace live_effect_test {
namespace {

// Calls each starter directly and reads back what it left in global state: effects in
// LiveEffectTable, emitters in MainParticleScripts and lights in FadingLights. Nothing is stepped,
// so the checks see the effects just as they were built. Because that state is shared, a test that
// starts several cases in a loop empties the effect table before each start, and the lights as
// well where it counts them. A second fixture runs some of the starters with no scripts loaded, to
// show that their lights and effects do not depend on them.
class ShotStartersTest : public SkillClassFixture {
  protected:
    // The base SetUp must come first, since it clears the lights and readies the player. A starter
    // that asks for a script name not registered gets no emitter, so the emitter checks below rest
    // on this list.
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"LightStart1", "LightHit1", "Skill3ArcherBombShotHit1", "Skill3ArcherBombShotHit2"});
    }
    // Returns the first effect in slot order with exactly this file name, or null when none is
    // live, so the caller has to check before reading it.
    static const cASSAEFFECT* Carried(const char* file) {
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, file) == 0) return e;
        return nullptr;
    }
};

TEST_F(ShotStartersTest, TheWaterColumnIsChosenByLevel) {
    const smVEC3 from{0, 0, 0}, to{100 * kMap, 0, 0};
    // The levels sit at the edges of the ranges: 3 and 4 part the first two models, 9 and 10 the
    // last two, and 0 and 11 lie just outside the levels that build anything.
    const struct Case {
        int level;
        const char* model; // null: nothing is built
    } cases[] = {{3, "ColumnOfWaterLV_123.ASE"},
                 {4, "ColumnOfWaterLV_456.ASE"},
                 {9, "ColumnOfWaterLV_789.ASE"},
                 {10, "ColumnOfWaterLV_10.ASE"},
                 {0, nullptr},
                 {11, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ClearTable();
        EXPECT_EQ(StartColumnOfWaterShot(&from, &to, c.level), c.model ? 1 : 0);
        EXPECT_EQ(CountOf<cASSAPARTSHOT>(), c.model ? 1 : 0);
        if (!c.model) {
            // This counts effects of every class, so a refused level must not leave a column
            // behind without its shot.
            EXPECT_EQ(Count(), 0);
            continue;
        }
        const cASSAEFFECT* column = Carried(c.model);
        if (!column) continue; // the model is not in the sample folder: the shot flies alone
        EXPECT_EQ(column->MoveCode, int32_t(MOVE_SPIN));
        EXPECT_EQ(column->SpinSpeed.y, -50);
    }
}

TEST_F(ShotStartersTest, GalaxyCoupTurnsItsRingAndMovesTheCallersPoint) {
    smVEC3 point{1000, 0, 2000};
    // The starter needs no unit here. It gets the address of the point because it writes the
    // summed offsets of its ring back into it.
    EXPECT_EQ(StartGalaxyCoupEffect(nullptr, &point, 4), 1);
    EXPECT_EQ(CountOf<AssaSkill5GalaxyCoup>(), 4);
    // (0, 1280, 0) turned about z by 0, 1024, 2048 and 3072 sums to nothing but rounding.
    smVEC3 expect{1000, 0, 2000};
    // The expected point is summed with the same integer rotation instead of being written down,
    // so its rounding matches exactly. smRotatePoint leaves its answer in the global
    // TransformResult, which must be read before the next turn overwrites it.
    for (int k = 0; k < 4; ++k) {
        smRotatePoint(0, 1280, 0, 0, 0, k * 1024);
        expect.x += TransformResult.x;
        expect.y += TransformResult.y;
        expect.z += TransformResult.z;
    }
    EXPECT_EQ(point.x, expect.x);
    EXPECT_EQ(point.y, expect.y);
    EXPECT_EQ(point.z, expect.z);
    // These bounds do not lean on the sum above. Opposite turns cancel, 1280 against -1280, so a
    // ring that did not close would miss them by far more than 4.
    EXPECT_NEAR(point.x, 1000, 4);
    EXPECT_NEAR(point.y, 0, 4);

    ClearTable();
    // A count of zero or less is refused before anything is stored, and the caller's point keeps
    // its value.
    smVEC3 still{5, 6, 7};
    EXPECT_EQ(StartGalaxyCoupEffect(nullptr, &still, 0), 0);
    EXPECT_EQ(StartGalaxyCoupEffect(nullptr, &still, -3), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(still.x, 5);
}

TEST_F(ShotStartersTest, TheLightningStrikesSparkLinesPointAtTheTargetWhateverTheDistance) {
    // A very short and a very long strike show that LineDir is the plain difference of the two
    // points, neither scaled nor capped: for a distance d it is (d, -d / 2).
    for (int distance : {kMap, 5000 * kMap}) {
        SCOPED_TRACE(distance);
        ClearTable();
        // ClearTable deletes effects only. Without this the light of the first strike would still
        // be running and the second round would find two.
        ClearFadingLights();
        const smVEC3 from{100, 200, 300}, to{100 + distance, 200 - distance / 2, 300};
        EXPECT_EQ(StartLightningStrike(&from, &to), 1);
        int lines = 0;
        for (const cASSAEFFECT* e : LiveEffectTable) {
            if (!e || std::strcmp(e->FileName, "spark01_01.bmp") != 0) continue;
            ++lines;
            EXPECT_EQ(e->FaceMode, FACE_MODE_LINE);
            EXPECT_EQ(e->LineDir.x, distance);
            EXPECT_EQ(e->LineDir.y, -distance / 2);
            EXPECT_EQ(e->Pos.x, from.x);
            EXPECT_EQ(e->SizeW, 5000);
            EXPECT_EQ(e->AniDelay, 3);
            EXPECT_EQ(e->Life, 100);
            EXPECT_EQ((std::array<int, 4>{e->Face.r, e->Face.g, e->Face.b, e->Face.a}),
                      (std::array<int, 4>{255, 255, 255, 255}));
        }
        // The unloaded-scripts test counts two live effects for this same starter, so these two
        // lines are all that it stores.
        EXPECT_EQ(lines, 2);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        // The light belongs to the target end, while the lines start at the other end, from.
        EXPECT_EQ(lights[0].x, to.x);
        EXPECT_EQ(lights[0].strength, 150);
    }
    // Emitters are not reset between the two distances, so one start script per strike adds up to
    // 2.
    EXPECT_EQ(Running("LightStart1"), 2);
}

TEST_F(ShotStartersTest, EachShotStarterFliesItsKindBetweenItsPoints) {
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    const smVEC3 a{100, 200, 300}, b{40 * kMap, 500, -20 * kMap};
    // The falling spark takes no points. It drops from 100000 above the unit to 5000 above it,
    // here from y 102000 to y 7000.
    const smVEC3 high{1000, 2000 + 100000, 3000}, low{1000, 2000 + 5000, 3000};
    const struct Case {
        const char* name;
        // The starters take different arguments, so each case wraps its own call to give the loop
        // one form to run.
        std::function<int()> start;
        int kind;
        smVEC3 from, to;
    } cases[] = {
        {"fire", [&] { return StartFireShot(&a, &b); }, 140, a, b},
        {"ice", [&] { return StartIceShot(&a, &b); }, 150, a, b},
        {"dead lay", [&] { return StartDeadLayShot(&a, &b); }, 100, a, b},
        {"fire javelin", [&] { return StartFireJavelinShot(&a, &b); }, 0x6020004, a, b},
        {"falling spark", [&] { return StartFallingSpark(player.get()); }, 120, high, low},
        {"water column", [&] { return StartColumnOfWaterShot(&a, &b, 5); }, 130, a, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        EXPECT_EQ(c.start(), 1);
        const cASSAPARTSHOT* shot = nullptr;
        // Other effects may be stored beside the shot, as the water column's spinning model can
        // be, so the cast picks out the shots and the check inside fails if there is a second one.
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) {
                EXPECT_EQ(shot, nullptr) << "one shot";
                shot = s;
            }
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->ShotKind, c.kind);
        EXPECT_EQ(shot->Pos.x, c.from.x);
        EXPECT_EQ(shot->Pos.y, c.from.y);
        EXPECT_EQ(shot->Pos.z, c.from.z);
        EXPECT_EQ(shot->DestPos.x, c.to.x);
        EXPECT_EQ(shot->DestPos.y, c.to.y);
        EXPECT_EQ(shot->DestPos.z, c.to.z);
    }
}

TEST_F(ShotStartersTest, FourBeamsFallRoundTheBladeBoneInTheirOrder) {
    player->pX = 10000;
    player->pY = 2000;
    player->pZ = 30000;
    // The bone stands 1024 across and 512 ahead of the unit, which faces the model's own way.
    smMESH* bone = new smMESH();
    std::strcpy(bone->name, "bip01 s01");
    Mat256Identity(bone->nodeMatrix);
    // Row 3 of the matrix holds the bone's offset. The model's second axis is the one pointing
    // ahead, so 1024 goes to world x and 512 to world z, giving the x 11024 and z 30512 used
    // below.
    bone->nodeMatrix.m[3][0] = 1024;
    bone->nodeMatrix.m[3][1] = 512;
    body.AddMesh(bone);
    EXPECT_EQ(StartBoneBeamRain(player.get()), 1);
    // The beams are gathered in slot order, and the checks below tie that order to the direction
    // of each beam.
    std::vector<const cASSAPARTSHOT*> beams;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) beams.push_back(s);
    ASSERT_EQ(beams.size(), 4u);
    const int x = 10000 + 1024, z = 30000 + 512;
    // Each beam ends 5000 above the unit's own y and 20000 out from the bone, first along z to
    // either side and then along x. The first one ends at z 10512 and the last at x -8976.
    const smVEC3 ends[4] = {
        {x, 7000, z - 20000}, {x, 7000, z + 20000}, {x + 20000, 7000, z}, {x - 20000, 7000, z}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(beams[i]->ShotKind, 170);
        EXPECT_EQ(beams[i]->Pos.x, x);
        // All four share one starting point, 50000 above the unit and straight over the bone.
        EXPECT_EQ(beams[i]->Pos.y, 2000 + 50000);
        EXPECT_EQ(beams[i]->Pos.z, z);
        EXPECT_EQ(beams[i]->DestPos.x, ends[i].x);
        EXPECT_EQ(beams[i]->DestPos.y, ends[i].y);
        EXPECT_EQ(beams[i]->DestPos.z, ends[i].z);
    }
}

TEST_F(ShotStartersTest, TheBombExplodesInThreePiecesThatRiseAndFall) {
    const smVEC3 at{0, 0, 0};
    EXPECT_EQ(StartBombShotExplosion(&at), 1);
    int pieces = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* p = dynamic_cast<const AssaSkill3BombShotExplision*>(e)) {
            ++pieces;
            EXPECT_EQ(p->Life, 800) << "the class's hit start";
            // Script is an emitter index, and ScriptName gives an empty string for a negative one,
            // so a piece that failed to get its emitter is caught here too.
            EXPECT_EQ(ScriptName(p->Script), "Skill3ArcherBombShotHit2");
            // The pieces are random, so only the inclusive ends of each range are checked: 2400
            // whole values across, and 500 each for the upward velocity and the vertical drift.
            // Velocity y is always positive and drift y always negative, which makes a piece rise
            // and then fall.
            EXPECT_GE(p->PieceVelocity[0], -1200.0f);
            EXPECT_LE(p->PieceVelocity[0], 1199.0f);
            EXPECT_GE(p->PieceVelocity[1], 800.0f);
            EXPECT_LE(p->PieceVelocity[1], 1299.0f);
            EXPECT_GE(p->PieceDrift[1], -670.0f);
            EXPECT_LE(p->PieceDrift[1], -171.0f);
            EXPECT_EQ(p->PieceDrift[0], 0.0f);
        }
    EXPECT_EQ(pieces, 3);
    // One emitter of this script serves the whole blast, unlike the other script, which each piece
    // runs for itself.
    EXPECT_EQ(Running("Skill3ArcherBombShotHit1"), 1);
    EXPECT_EQ(Lights().size(), 1u);
}

TEST_F(ShotStartersTest, ShotsWithoutTheirUnitOrBoneBuildNothing) {
    // Without a body model there is no bone to find. The model stays away for the rest of the
    // test.
    player->bodyModel = nullptr;
    EXPECT_EQ(StartBoneBeamRain(player.get()), 0);
    EXPECT_EQ(StartBoneBeamRain(nullptr), 0);
    EXPECT_EQ(StartFallingSpark(nullptr), 0);
    EXPECT_EQ(StartPiercingIceShot(nullptr, nullptr), 0);
    EXPECT_EQ(Count(), 0);
    // The spark needs only the unit's position, so it still starts without a body model. It comes
    // after the check for an empty table, which covers the four refusals together.
    EXPECT_EQ(StartFallingSpark(player.get()), 1);
    EXPECT_EQ(CountOf<cASSAPARTSHOT>(), 1);
}

TEST_F(ShotStartersTest, PiercingIceLeavesStillOnTheFirstHitFrameAndSidewaysLater) {
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    // The turns named in the rows fit 512 added to the heading: 512 becomes 1024, a quarter of
    // 4096, 1536 becomes 2048 and 3584 becomes 4096. A length of 640 then gives 640 * 25 / 256 =
    // 62.5 across or 640 * 2 / 256 = 5 along z.
    const struct Case {
        int hitCount;
        int heading;
        float speedX; // |x| of the velocity
        float z;
    } cases[] = {
        {1, 512, 0.0f, 0.0f},   // the first hit frame: no velocity whatever the heading
        {2, 512, 62.5f, 0.0f},  // turned a quarter: 640 across, x 25 / 256
        {2, 1536, 0.0f, -5.0f}, // turned a half: 640 back, z 2 / 256
        {3, 3584, 0.0f, 5.0f},  // turned a whole turn: 640 ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hitCount << " at " << c.heading);
        ClearTable();
        // The starter reads the hit count and the heading from the unit, so both must be set
        // before the call.
        player->motionHitCount = c.hitCount;
        player->angleY = c.heading;
        EXPECT_EQ(StartPiercingIceShot(player.get(), nullptr), 1);
        const AssaSkill5PiercingIce* ice = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* p = dynamic_cast<const AssaSkill5PiercingIce*>(e)) ice = p;
        ASSERT_NE(ice, nullptr);
        // Only the size of the sideways speed is pinned, not its sign. The tolerances leave room
        // for rounding in the turned point: about 5 units across and 6 along z.
        EXPECT_NEAR(std::fabs(ice->FlightVelocity[0]), c.speedX, 0.5f);
        EXPECT_EQ(ice->FlightVelocity[1], 0.0f);
        EXPECT_NEAR(ice->FlightVelocity[2], c.z, 0.05f);
        EXPECT_EQ(ice->FlightPos[1], float(player->pY + 5000));
        EXPECT_EQ(ice->Frame, 0) << "no delay";
    }
}

// A starter whose scripts are not loaded still shows its lights and effects: the emitters it
// asks for are simply not made.
class UnloadedScriptsTest : public SkillClassFixture {};

TEST_F(UnloadedScriptsTest, LightsAndEffectsAppearWithoutTheirScripts) {
    const smVEC3 from{0, 0, 0}, to{30 * kMap, 0, 0};
    player->bodyModel = nullptr; // the divine burst then gathers over the unit
    // The effect counts match the other tests: two spark lines, three bomb pieces and a single
    // shot. No AddScripts call is made in this fixture, so the expected number of emitters is zero
    // throughout.
    const struct Case {
        const char* name;
        std::function<int()> start;
        size_t lights;
        int effects;
    } cases[] = {
        {"lightning strike", [&] { return StartLightningStrike(&from, &to); }, 1, 2},
        {"bomb explosion", [&] { return StartBombShotExplosion(&to); }, 1, 3},
        {"dead lay", [&] { return StartDeadLayShot(&from, &to); }, 0, 1},
        {"divine inhalation", [&] { return StartDivineInhalationBurst(player.get(), 10); }, 1, 30 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearFadingLights();
        // Emitters are global and outlive ClearTable, so they are reset to make the count below
        // belong to this starter alone.
        MainParticleScripts.ResetEmitters();
        EXPECT_EQ(c.start(), 1);
        EXPECT_EQ(Lights().size(), c.lights);
        EXPECT_EQ(Count(), c.effects);
        int running = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            running += e.alive ? 1 : 0;
        EXPECT_EQ(running, 0);
    }
}

// The lights of the strike and of the bomb: colour, strength and fade by starter, at the place hit.
TEST_F(ShotStartersTest, TheStrikeAndTheBombLightThePlaceHit) {
    // The two points differ on every axis, so a light placed at the wrong end or with its axes
    // swapped cannot pass.
    const smVEC3 from{100, 200, 300}, to{9000, 400, -7000};
    const struct Case {
        const char* name;
        std::function<int()> start;
        std::array<int, 4> colour;
        int strength, fadeStep;
    } cases[] = {
        {"lightning strike", [&] { return StartLightningStrike(&from, &to); }, {255, 255, 255, 255}, 150, 2},
        {"bomb explosion", [&] { return StartBombShotExplosion(&to); }, {255, 150, 50, 255}, 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearFadingLights();
        EXPECT_EQ(c.start(), 1);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ((std::array<int, 3>{lights[0].x, lights[0].y, lights[0].z}),
                  (std::array<int, 3>{to.x, to.y, to.z}));
        EXPECT_EQ((std::array<int, 4>{lights[0].r, lights[0].g, lights[0].b, lights[0].a}), c.colour);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].fadeStep, c.fadeStep);
    }
}

// The dead ray's two scripts stand at its two ends.
TEST_F(ShotStartersTest, TheDeadRaysScriptsStandAtItsEnds) {
    const smVEC3 from{100, 200, 300}, to{9000, 400, -7000};
    // SetUp does not register these two names, and without them the shot would start no emitters
    // to look for.
    AddScripts({"DeadLayStart1", "DeadLayHit1"});
    MainParticleScripts.ResetEmitters();
    StartDeadLayShot(&from, &to);
    const struct Case {
        const char* script;
        smVEC3 at;
    } cases[] = {{"DeadLayStart1", from}, {"DeadLayHit1", to}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        int found = 0;
        for (size_t i = 0; i < MainParticleScripts.emitters.size(); ++i) {
            // A slot that is no longer alive is passed over before its name is compared, so only
            // running emitters count.
            if (!MainParticleScripts.emitters[i].alive || ScriptName(int(i)) != c.script) continue;
            ++found;
            // Emitters keep their position as a float in units of 256. Such a division is exact
            // for these values, 9000 / 256 = 35.15625, so whole numbers can be compared without a
            // tolerance.
            EXPECT_EQ(ScriptPos(int(i)).x, c.at.x);
            EXPECT_EQ(ScriptPos(int(i)).z, c.at.z);
        }
        EXPECT_EQ(found, 1);
    }
}

} // namespace
} // namespace live_effect_test
