// The monster attack bursts: side hits mirrored about the facing, the Stone Golem's stamp behind
// and its hit far ahead, the bomb pieces' throws, the fury models' late start and the flying
// blade's script.
#include "monster_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/skill/tier3_shots.h"
#include "effects/starters/monster_starters.h"

#include <cstdlib>

namespace live_effect_test {
namespace {

// Starts the monster attack bursts on the fixture's units, or at a bare point, and reads back what
// they leave behind: running scripts looked up by name, models by file, and bomb pieces by type.
// Expected places are worked out with smRotatePoint, or written out where the heading is 0. Angles
// run 4096 to a full turn, so 1024 is a quarter and results are wrapped with & 4095. Effects and
// scripts live in shared lists that outlast a single start, so a test that starts several bursts
// empties them first wherever it counts one burst alone.
class MonsterAttacksTest : public MonsterFixture {
  protected:
    void SetUp() override {
        // AddScripts belongs to the fixture, so the fixture's own setup has to run before names
        // are added.
        MonsterFixture::SetUp();
        AddScripts({"BlueMountainHit1", "IronMonsterMountainHit1", "StoneGolemHit1", "IronMonsterBombHit1",
                    "IronMonsterBombHit2", "MonsterIron1", "FuryHit1", "FuryHit2", "Piercing1",
                    "IceValentoPiercing", "IronMonsterDeadZoneDead"});
    }
};

TEST_F(MonsterAttacksTest, SideHitsAreMirroredAboutTheFacing) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* script;
    } cases[] = {{"blue mountain", StartBlueMountainSideHits, "BlueMountainHit1"},
                 {"mountain", StartMountainSideHits, "IronMonsterMountainHit1"}};
    // Heading 0 alone would also pass for a starter that ignored the heading; 700 puts the facing
    // off both axes.
    for (const int heading : {0, 700}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The count of two below must come from this start alone, not from the previous case
            // or heading.
            ClearParticleScripts();
            monster->angleY = heading;
            EXPECT_EQ(c.start(monster.get()), 1);
            const auto hits = Scripts(c.script);
            ASSERT_EQ(hits.size(), 2u);
            const smVEC3 a = At(hits[0]), b = At(hits[1]);
            EXPECT_EQ(a.y, 1000);
            // Both 33280 from the monster, turned 170 either way: their midpoint lies on the facing.
            smRotatePoint(0, 0, 33280, 0, heading, 0);
            // Copied because TransformResult is a shared result that the next smRotatePoint call
            // overwrites.
            const smVEC3 ahead = TransformResult;
            // Cross product of the hits' midpoint with the facing, zero when the two are in line.
            // The positions are used without subtracting the monster's own, so this needs the
            // monster at the origin. The lengths multiply to at most 33280 squared, about 1.1
            // billion, which fits an int.
            const int cross = ((a.x + b.x) / 2) * ahead.z - ((a.z + b.z) / 2) * ahead.x;
            // Dividing by the length of the facing vector turns the cross product into the
            // midpoint's distance from the facing line. Under 8 units leaves room for integer
            // rounding.
            EXPECT_LT(std::abs(cross) / 33280, 8);
            // The sign of the cross product tells the side. A turn of 170 puts a hit about 8580
            // units off the line, far beyond rounding. Two hits both lying on the facing would
            // satisfy the midpoint check but not this one.
            EXPECT_NE(a.x * ahead.z - a.z * ahead.x > 0, b.x * ahead.z - b.z * ahead.x > 0)
                << "one each side";
        }
    }
}

TEST_F(MonsterAttacksTest, TheStoneGolemStampsBehindAndHitsFarAhead) {
    // X and Z differ and are not zero, so a swapped axis or an offset taken from the world origin
    // shows up.
    monster->pX = 1000;
    monster->pZ = 2000;
    EXPECT_EQ(StartStoneGolemAttack(monster.get()), 1);
    const auto models = Files("m_StoneGolem.ASE");
    ASSERT_EQ(models.size(), 1u);
    // The monster faces along +z here, so behind is a smaller z: 2000 - 12800 = -10800. The hit
    // below goes the other way, to 19920.
    EXPECT_EQ(models[0]->Pos.z, 2000 - 12800);
    EXPECT_EQ(models[0]->NoFadeIn, 1);
    EXPECT_EQ(models[0]->AniCount, 30);
    // Models take the negated heading less half a turn: for heading 0, (0 - 2048) & 4095 = 2048.
    EXPECT_EQ(models[0]->Angle.y, 2048);
    const auto hits = Scripts("StoneGolemHit1");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(At(hits[0]).z, 2000 + 17920);
    EXPECT_EQ(At(hits[0]).x, 1000);
    EXPECT_EQ(At(hits[0]).y, 1500);
}

TEST_F(MonsterAttacksTest, BombPiecesAreThrownWithinTheirRanges) {
    // The throws vary from piece to piece, so twenty bursts of three pieces give sixty samples to
    // hold against the ranges. The table is deliberately not cleared between rounds.
    for (int round = 0; round < 20; ++round)
        StartIronBombHit(0, 0, 0);
    const auto pieces = All<AssaSkill3BombShotExplision>();
    ASSERT_EQ(pieces.size(), 60u);
    for (const AssaSkill3BombShotExplision* p : pieces) {
        // Both ends are included: 2400 whole values sideways, and 500 each for the upward throw
        // and the downward drift.
        EXPECT_GE(p->PieceVelocity[0], -1200.0f);
        EXPECT_LE(p->PieceVelocity[0], 1199.0f);
        EXPECT_GE(p->PieceVelocity[1], 900.0f);
        EXPECT_LE(p->PieceVelocity[1], 1399.0f);
        EXPECT_GE(p->PieceDrift[1], -670.0f);
        EXPECT_LE(p->PieceDrift[1], -171.0f);
        EXPECT_EQ(p->PieceDrift[0], 0.0f);
        EXPECT_EQ(p->Life, 200);
    }
    // One light for each burst, not one for each piece.
    EXPECT_EQ(Lights().size(), 20u);
    // The sixty pieces are of the same type as the pair, so they must go before the pair is
    // counted.
    ClearTable();
    StartIronBombPair(monster.get());
    const auto pair = All<AssaSkill3BombShotExplision>();
    ASSERT_EQ(pair.size(), 2u);
    for (const AssaSkill3BombShotExplision* p : pair) {
        EXPECT_FLOAT_EQ(p->PieceVelocity[2], 512.0f) << "7680 / 15 along the heading";
        EXPECT_FLOAT_EQ(p->PieceVelocity[1], 0.0f);
        EXPECT_FLOAT_EQ(p->PiecePos[1], 10000.0f);
    }
    // Opposite x values mean mirrored only because the monster stands at x 0 and faces along z;
    // the 1.0 allows for rounding in the rotation.
    EXPECT_NEAR(pair[0]->PiecePos[0], -pair[1]->PiecePos[0], 1.0f) << "one each side";
    EXPECT_EQ(Scripts("MonsterIron1").size(), 2u);
    ClearTable();
    StartIronBomb(monster.get());
    ASSERT_EQ(All<AssaSkill3BombShotExplision>().size(), 1u);
    EXPECT_FLOAT_EQ(All<AssaSkill3BombShotExplision>()[0]->PieceVelocity[2], 960.0f) << "7680 x 0.125";
}

TEST_F(MonsterAttacksTest, TheFuryHeadHitTakesTheHeadingOfItsAngles) {
    int point[3] = {0, 3000, 0}, angles[3] = {0, 1024, 0};
    EXPECT_EQ(StartFuryHitEffect(point, angles), 1);
    const auto heads = Files("m_furyhead.ASE");
    ASSERT_EQ(heads.size(), 2u);
    // A negative frame holds a model back, so the second head, at -8, starts later than the first
    // at -2.
    EXPECT_EQ(heads[0]->Frame, -2);
    EXPECT_EQ(heads[0]->AniDelay, 3);
    EXPECT_EQ(heads[1]->Frame, -8);
    EXPECT_EQ(heads[1]->AniDelay, 4);
    // The heading comes from the angles passed in, as there is no unit here: -1024 - 2048 = -3072,
    // which wraps to 1024.
    EXPECT_EQ(heads[0]->Angle.y, (-1024 - 2048) & 4095);
    EXPECT_EQ(Files("m_fury-jin.ASE").size(), 1u);
    ASSERT_EQ(Scripts("FuryHit2").size(), 1u);
    // The upper script is raised 2500 above the given point: 3000 + 2500.
    EXPECT_EQ(At(Scripts("FuryHit2")[0]).y, 5500);
    EXPECT_EQ(StartFuryHitEffect(nullptr, angles), 0);
}

TEST_F(MonsterAttacksTest, APiercingScriptRidesItsBladeAlongTheOwnersFacing) {
    player->angleY = 0;
    const smVEC3 at{0, 0, 0};
    // The player is passed as owner because the attached script takes its direction from the
    // owner's heading.
    cASSAEFFECT* blade = MakeFileEffect(30, "Piercing.ASE", player.get(), &at, 0);
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(AttachPiercingScript(blade), 1);
    // Attaching changes the existing file effect in place: it gets a new kind, a velocity move and
    // the script as its material.
    EXPECT_EQ(blade->Kind, EFFECT_THRUST_SCRIPT);
    EXPECT_EQ(blade->MoveCode, int32_t(MOVE_VELOCITY));
    EXPECT_EQ(ScriptName(blade->Face.material), "Piercing1");
    // The owner's heading less half a turn, negated: the blade flies along the facing.
    EXPECT_EQ(blade->Velocity.z, 16384 / 20);
    EXPECT_EQ(blade->Velocity.y, 0);
    // Attaching again to the same blade replaces the velocity instead of adding to it: 34768 / 20
    // = 1738 in whole numbers, where a sum with the earlier 819 would give 2557.
    EXPECT_EQ(AttachIceValentoPiercingScript(blade), 1);
    EXPECT_EQ(blade->Velocity.z, 34768 / 20);
    EXPECT_EQ(AttachPiercingScript(nullptr), 0);
}

TEST_F(MonsterAttacksTest, ADeathScriptStaysWhereTheMonsterDied) {
    monster->pY = 500;
    StartDeadZoneDeath(monster.get());
    // Moved after the start and then stepped, so a script that followed the monster would be found
    // at x 10000 instead of 0.
    monster->pX += 10000;
    Steps(5);
    ASSERT_EQ(Scripts("IronMonsterDeadZoneDead").size(), 1u);
    EXPECT_EQ(At(Scripts("IronMonsterDeadZoneDead")[0]).x, 0);
    // The monster's height of 500 plus a raise of 15000.
    EXPECT_EQ(At(Scripts("IronMonsterDeadZoneDead")[0]).y, 15500);
}

// Each unit starter's script where the table puts it: ahead along the heading (tilted by angle X
// where it says so) or turned from the side, raised, and facing the heading when it says so.
TEST_F(MonsterAttacksTest, EachAttackScriptStandsWhereItsRowPutsIt) {
    AddScripts({"IronMonsterMorgon", "MorgoniaSkill1", "EvilMaple", "EvilPlant", "CaveMummy",
                "IronMonsterOmuHit1", "TarantulikaHit", "IronMonsterHyperDead", "FuryHit1_b", "FuryHit2_b",
                "FuryHit1_g", "FuryHit2_g"});
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* script;
        int x, z; // the offset turned by the heading (and angle X when tilted)
        int turn; // added to the heading for that offset
        bool tilted;
        int up;
        bool faces; // turned by (0, heading, 0)
    } cases[] = {
        {"morgon", StartMorgonAttack, "IronMonsterMorgon", 0, 7680, 0, true, 0, false},
        {"morgonia skill", StartMorgoniaSkill, "MorgoniaSkill1", 0, 7680, 0, true, 0, false},
        {"fury", StartFuryHit, "FuryHit1", 0, 0, 0, false, 0, false},
        {"fury upper", StartFuryHit, "FuryHit2", 0, 0, 0, false, 2500, false},
        {"fury blue", StartFuryHitB, "FuryHit1_b", 0, 0, 0, false, 0, false},
        {"fury blue upper", StartFuryHitB, "FuryHit2_b", 0, 0, 0, false, 2500, false},
        {"fury green", StartFuryHitG, "FuryHit1_g", 0, 0, 0, false, 0, false},
        {"fury green upper", StartFuryHitG, "FuryHit2_g", 0, 0, 0, false, 2500, false},
        {"evil maple", StartEvilMapleAttack, "EvilMaple", 0, 6400, 0, false, 8000, false},
        {"evil plant", StartEvilPlantAttack, "EvilPlant", 0, 6400, 0, false, 8000, false},
        {"nature splash", StartNatureSplashAttack, "EvilMaple", 0, 6400, 0, false, 8000, false},
        {"cave mummy", StartCaveMummyAttack, "CaveMummy", 0, 12800, 0, true, 4880, false},
        {"blue mountain", StartBlueMountainHit, "BlueMountainHit1", 0, 25600, 0, false, 2000, false},
        {"mountain", StartMountainHit, "IronMonsterMountainHit1", 0, 25600, 0, false, 2000, false},
        {"omu", StartOmuHit, "IronMonsterOmuHit1", 0, 7680, 0, false, 7000, true},
        {"tarantulika", StartTarantulikaHit, "TarantulikaHit", 11520, 0, -1024, false, 7000, true},
        {"hyper death", StartHyperDeath, "IronMonsterHyperDead", 0, 0, 0, false, 10000, false},
    };
    monster->pX = 1000;
    monster->pY = 500;
    monster->pZ = 2000;
    // A tilt that is not zero separates the tilted rows from the others: it shortens a reach of
    // 7680 to about 6880 on the ground.
    monster->angleX = 300;
    for (const int heading : {0, 1000}) {
        monster->angleY = heading;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << heading);
            // Rows share starters and scripts, as evil maple and nature splash both run EvilMaple,
            // so leftovers would break the count of one.
            ClearTable();
            ClearParticleScripts();
            EXPECT_EQ(c.start(monster.get()), 1);
            const auto scripts = Scripts(c.script);
            ASSERT_EQ(scripts.size(), 1u);
            // At heading 0 the tarantulika row turns its sideways offset by (0 - 1024) & 4095 =
            // 3072, which swings it round to the front.
            smRotatePoint(c.x, 0, c.z, c.tilted ? 300 : 0, (heading + c.turn) & 4095, 0);
            const smVEC3 at = At(scripts[0]);
            EXPECT_NEAR(at.x, 1000 + TransformResult.x, 1);
            EXPECT_NEAR(at.z, 2000 + TransformResult.z, 1);
            // TransformResult.y is left out on purpose: a tilted offset changes the reach on the
            // ground but adds nothing to the height.
            EXPECT_NEAR(at.y, 500 + c.up, 1) << "the height is the unit's, raised";
            EXPECT_FLOAT_EQ(scripts[0]->rotation[1], c.faces ? float(heading) : 0.0f);
            EXPECT_EQ(c.start(nullptr), 0);
        }
    }
}

// Each model of the bursts: where it stands over the monster, its frames and the way it lies.
TEST_F(MonsterAttacksTest, EachAttackModelPlaysOverTheMonster) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* model;
        // Up is added to the monster's height; the rest are compared with AniCount, AniDelay,
        // Frame and Angle.x in that order. An angleX of 1024 tips the model a quarter turn.
        int up, frames, frameSteps, frame, angleX;
    } cases[] = {
        {"fury", StartFuryHit, "m_fury-jin.ASE", 0, 30, 4, -2, 0},
        {"fury blue", StartFuryHitB, "m_fury-jin_b.ASE", 0, 30, 4, -2, 0},
        {"fury green", StartFuryHitG, "m_fury-jin_g.ASE", 0, 30, 4, -2, 0},
        {"evil maple", StartEvilMapleAttack, "m_EvilMaple.ASE", 8000, 30, 3, 0, 1024},
        {"evil plant", StartEvilPlantAttack, "m_EvilPlant.ASE", 8000, 30, 3, 0, 1024},
        {"evil plant glow", StartEvilPlantAttack, "m_EvilPlant2.ASE", 8000, 30, 3, 0, 1024},
        {"nature splash", StartNatureSplashAttack, "NatureSplash.ASE", 8000, 30, 3, 0, 1024},
        {"cave mummy", StartCaveMummyAttack, "m_CaveMummy.ASE", 10000, 30, 1, 0, 0},
        {"cave mummy upper", StartCaveMummyAttack, "m_CaveMummy1.ASE", 12000, 30, 2, 0, 0},
    };
    monster->pX = 1000;
    monster->pY = 500;
    monster->pZ = 2000;
    monster->angleY = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        EXPECT_EQ(c.start(monster.get()), 1);
        const auto models = Files(c.model);
        ASSERT_EQ(models.size(), 1u);
        const cASSAEFFECT* m = models[0];
        EXPECT_EQ(m->Pos.x, 1000);
        EXPECT_EQ(m->Pos.y, 500 + c.up);
        EXPECT_EQ(m->Pos.z, 2000);
        EXPECT_EQ(m->AniCount, c.frames);
        EXPECT_EQ(m->AniDelay, c.frameSteps);
        EXPECT_EQ(m->Frame, c.frame);
        EXPECT_EQ(m->Angle.x, c.angleX);
        // -700 - 2048 = -2748, which wraps to 1348.
        EXPECT_EQ(m->Angle.y, (-700 - 2048) & 4095);
        // The model holds no pointer to the monster; its place was set when it started.
        EXPECT_EQ(m->Owner, nullptr);
    }
}

} // namespace
} // namespace live_effect_test
