// The file-effect starters and their per-kind updates: the pieces each makes, the carriers that
// spawn further pieces, the effects that close in on a weapon or a caster, and the refusals.
#include "live_effect_fixture.h"

#include "effects/objects/effect_services.h"
#include "engine/model.h"
#include "world/field_record.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace live_effect_test {
namespace {

// Drives the effect starters against the shared LiveEffectTable and reads the outcome back from
// it, by count, by kind, by file name or by slot. A test calls a starter, may run whole frames
// through Steps, then checks the fields of the pieces left in the table. Pieces from one case
// would be counted in the next, so tests that loop over cases empty the table between them.
// Pointers taken from the table are only borrowed: they go stale as soon as a step or a clean-up
// deletes the piece.
class FileEffectsTest : public LiveEffectFixture {
  protected:
    ScopedScripts scripts;

    // Counts by kind alone, whoever owns the piece, so it also finds pieces made at a bare point
    // with no owner.
    static int CountKind(int kind) {
        return Count([&](const cASSAEFFECT& e) { return e.Kind == kind; });
    }
    // Scans from slot 0 up, so among several pieces of one file it gives the one in the lowest
    // slot. In an empty table that is the first one the starter made. The name must match in case
    // as well, and a missing file gives null, which callers have to check before they read a field
    // if the test is to fail instead of crash.
    static cASSAEFFECT* FirstFile(const char* file) {
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, file) == 0) return e;
        return nullptr;
    }
    // A script of one short-lived sequence stored under the name.
    static void Script(const char* name) {
        const std::string text = "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 2\n"
                                 " EmitRate = 10\n Lifetime = 1\n }\n}\n";
        // Has to run before the starter that uses the name, because the thrust test expects a live
        // emitter as soon as its starter returns.
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    // A weapon bone 12 units up and 3 units aside of the unit at rest, facing as the model does.
    static void GiveWeaponBone(smUNIT* unit) {
        // The skeleton comes from a plain new and the unit holds only a raw pointer to it, so each
        // test that calls this deletes skeletonModel and clears the pointer at its end.
        auto* skeleton = new smMODEL();
        auto* bone = new smMESH();
        std::strcpy(bone->name, "Bip weapon01");
        Mat256Identity(bone->nodeMatrix);
        Mat256SetTranslation(bone->nodeMatrix, 3, 0, 12);
        skeleton->AddMesh(bone);
        unit->skeletonModel = skeleton;
        // The same mesh is reachable in two ways, through the skeleton and as the right hand's
        // bone. The tests look up its position through the hand.
        unit->rightHand.bone = bone;
        unit->rightHand.extents[0] = 2048;
        // Angles run to 4096 for a full turn, so 2048 is half a turn.
        unit->angleY = 2048;
    }
};

// Of the 78 pieces, 50 are flw.ase and 20 are star05M_02.bmp, which leaves 8 for the rest, among
// them the mn.ASE model and the hidden carrier named Bone.
TEST_F(FileEffectsTest, HolyReflectionMakesItsSeventyEightPiecesAndACarrierOfSparks) {
    EXPECT_EQ(StartHolyReflectionEffect(player.get(), 10), 1);
    EXPECT_EQ(Count(), 78);
    EXPECT_EQ(CountOwned(player.get(), SKILL_HOLY_REFLECTION), 78);
    EXPECT_EQ(CountFile("flw.ase"), 50);
    EXPECT_EQ(CountFile("star05M_02.bmp"), 20);
    ASSERT_NE(FirstFile("mn.ASE"), nullptr);
    EXPECT_EQ(FirstFile("mn.ASE")->Life, 700);
    EXPECT_EQ(FirstFile("Bone")->Hidden, 1);
    // In a town too: Holy Reflection is the one kind that stays there.
    sFIELD town{};
    town.FieldType = FIELD_TYPE_TOWN;
    // The player's stageSlot of 0 selects this entry, which puts him on the town field for the
    // steps that follow.
    PlayStagePair.field[0] = &town;
    player->stageSlot = 0;
    Steps(2);
    EXPECT_EQ(CountFile("star01M_04.bmp"), 2) << "the carrier makes a spark every step";
    // The owned count stays at 78 after two sparks have been added, so the sparks are not counted
    // under this owner and kind, and none of the first pieces has ended.
    EXPECT_EQ(CountOwned(player.get(), SKILL_HOLY_REFLECTION), 78);
    EXPECT_EQ(StartHolyReflectionEffect(nullptr, 10), 0);
}

TEST_F(FileEffectsTest, TheSplashBurstsMakeTheirPiecesByVariant) {
    const smVEC3 at{0, 0, 0};
    const struct {
        const char* name;
        std::function<int()> start;
        // The two counts differ where some pieces have another kind: in a full burst 75 pieces
        // less 69 splash pieces leaves the 6 flares without one.
        int pieces, splashPieces;
    } cases[] = {
        // The second six flares of the full bursts carry no kind of their own.
        {"variant 0", [&] { return StartSplashBurst(&at, 0, 0); }, 75, 69},
        {"variant 1", [&] { return StartSplashBurst(&at, 0, 1); }, 3, 3},
        {"variant 2", [&] { return StartSplashBurst(&at, 0, 2); }, 1, 1},
        {"blue", [&] { return StartBlueSplashBurst(&at, 0); }, 75, 69},
        {"small", [&] { return StartSmallSplashBurst(&at, 0); }, 41, 41},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.start(), 1) << c.name;
        EXPECT_EQ(CountKind(EFFECT_SPLASH), c.splashPieces) << c.name;
        EXPECT_EQ(Count(), c.pieces) << c.name;
        // The loop variable is a reference to the slot itself, so setting it to null empties the
        // table entry. With a copy, the table would keep pointers to deleted pieces and the next
        // count would read freed memory.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
    // The rings of the orange burst lie flat; a delay postpones its pieces.
    StartSplashBurst(&at, -7, 1);
    EXPECT_EQ(FirstFile("water2.tga")->FaceMode, FACE_MODE_ORIENTED);
    // The delay is passed as a negative number and becomes the piece's starting Frame, so this one
    // begins seven steps short of frame 0.
    EXPECT_EQ(FirstFile("Light01.tga")->Frame, -7);
}

// Finds pieces by slot instead of by file name, since both flare groups use flare.tga. That works
// only while the table is empty before each case and the starter fills it from slot 0 in a fixed
// order. Making the pieces in another order breaks the slot numbers below, even if the effect
// looks the same.
TEST_F(FileEffectsTest, TheSplashFlaresAndSpraysTakeTheirGroupsSettings) {
    const smVEC3 at{0, 0, 0};
    struct Flare {
        // Slot of the group's first flare; the rest of the group follows without a gap. In the
        // full burst the groups take slots 0 to 5 and 6 to 11, in the small one 0 to 3 and 4 to 7.
        int firstSlot;
        int kind, noFadeIn, pull, opt1, roll, square, frame;
    };
    struct Case {
        const char* name;
        std::function<void()> start;
        int flares; // per group
        Flare first, second;
        // Three other pieces lie between the second flare group and the sprays: slots 12 to 14 in
        // the full bursts, 8 to 10 in the small one.
        int sprayStart; // the slot of the first spray
        bool sprayRoll;
    } cases[] = {
        {"full",
         [&] { StartSplashBurst(&at, 0, 0); },
         6,
         {0, EFFECT_SPLASH, 1, 1, 1, 1, 0, 0},
         {6, 0, 0, 1, 1, 0, 1, 0},
         15,
         false},
        {"blue",
         [&] { StartBlueSplashBurst(&at, 0); },
         6,
         {0, EFFECT_SPLASH, 1, 1, 1, 1, 0, 0},
         {6, 0, 0, 1, 1, 0, 1, 0},
         15,
         false},
        {"small",
         [&] { StartSmallSplashBurst(&at, 0); },
         4,
         {0, EFFECT_SPLASH, 1, 1, 1, 1, 0, 0},
         {4, EFFECT_SPLASH, 1, 1, 1, 1, 1, 0},
         11,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        for (const Flare* g : {&c.first, &c.second}) {
            for (int i = 0; i < c.flares; ++i) {
                const cASSAEFFECT* e = LiveEffectTable[g->firstSlot + i];
                ASSERT_NE(e, nullptr);
                EXPECT_STREQ(e->FileName, "flare.tga");
                EXPECT_EQ(e->Kind, g->kind);
                EXPECT_EQ(e->NoFadeIn, g->noFadeIn);
                EXPECT_EQ(e->PullToCamera, g->pull);
                EXPECT_EQ(e->KindOpt1, g->opt1);
                // Each flare of a group starts five frames later than the one before: in a group
                // of six, Frame runs 0, -5, -10 and so on to -25. Both groups start again from 0.
                EXPECT_EQ(e->Frame, -5 * i);
                if (g->square)
                    EXPECT_EQ(e->SizeH, 0) << "the face takes its width as its height";
                else
                    EXPECT_TRUE(e->SizeH >= 500 && e->SizeH <= 1200) << e->SizeH;
            }
            // One flare may have a roll of 0 even in a group that is meant to be turned, so the
            // group is judged as a whole: at least one turned flare where roll is set, none where
            // it is not.
            int turned = 0;
            for (int i = 0; i < c.flares; ++i)
                turned += LiveEffectTable[g->firstSlot + i]->Roll != 0;
            if (g->roll)
                EXPECT_GT(turned, 0);
            else
                EXPECT_EQ(turned, 0);
        }
        int sprays = 0, turned = 0;
        // Runs to the first empty slot, so everything from sprayStart on must be a spray. For the
        // full burst that is slots 15 to 74, 60 pieces; for the small one 11 to 40, 30 pieces.
        for (int i = c.sprayStart; i < LIVE_EFFECT_MAX && LiveEffectTable[i]; ++i) {
            ++sprays;
            EXPECT_EQ(LiveEffectTable[i]->MoveCode, int32_t(MOVE_DRIFT));
            turned += LiveEffectTable[i]->Roll != 0;
        }
        EXPECT_GT(sprays, 0);
        if (c.sprayRoll)
            EXPECT_GT(turned, 0);
        else
            EXPECT_EQ(turned, 0);
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

// Follows the call counter that the starter and the glow share. The 70th call makes the pair and
// sets the counter back to 0; after that the glow itself calls the starter as it ages and so
// counts towards the next ring. The 69 empty calls hold only if the counter is 0 when the test
// begins.
TEST_F(FileEffectsTest, TheGroundRingComesOnEverySeventiethCallAndItsGlowCallsItAgain) {
    for (int i = 1; i < 70; ++i)
        StartGroundRingAura(player.get());
    EXPECT_EQ(Count(), 0);
    StartGroundRingAura(player.get());
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(CountKind(EFFECT_GROUND_RING), 1);
    EXPECT_EQ(CountKind(EFFECT_GROUND_RING_GLOW), 1);
    EXPECT_EQ(GroundRingAuraCalls, 0);
    Steps(1);
    EXPECT_EQ(GroundRingAuraCalls, 1) << "at the glow's first step";
    Steps(99);
    EXPECT_EQ(GroundRingAuraCalls, 2) << "and at its 100th";
    const cASSAEFFECT* ring = FirstFile("m_ratoo2.tga");
    // The ring starts 24000 wide and gains 100 a step, so the 1 + 99 steps taken so far bring it
    // to 34000.
    EXPECT_EQ(ring->SizeW, 24000 + 100 * 100);
    EXPECT_EQ(ring->Angle.y, 1024) << "held flat while it rides";
}

// The step counts add up through the test: 9, 10, 36, 37 and at last 39. Each check just before a
// change shows that the pieces do not come a step early.
TEST_F(FileEffectsTest, WindysCarrierMakesTheRibbonsAtStep10AndTheGlowLineAtStep37) {
    EXPECT_EQ(StartWindyStarBurst(player.get()), 1);
    EXPECT_EQ(CountKind(SKILL_WINDY), 1);
    EXPECT_EQ(CountKind(EFFECT_CHAR_GLOW), 1);
    Steps(9);
    EXPECT_EQ(CountFile("fire11_02.bmp"), 0);
    Steps(1);
    EXPECT_EQ(CountFile("fire11_02.bmp"), 3);
    EXPECT_EQ(CountFile("star01Y_04.bmp"), 3);
    EXPECT_EQ(CountFile("star05G_02.bmp"), 30);
    Steps(26);
    EXPECT_EQ(CountKind(EFFECT_WEAPON_GLOW_LINE), 0);
    Steps(1);
    EXPECT_EQ(CountKind(EFFECT_WEAPON_GLOW_LINE), 20);
    const cASSAEFFECT* line = FirstFile("star05Y_03.bmp");
    EXPECT_EQ(line->MaxAlpha, 50);
    // Brings the total to 39 steps. The glow line was made during step 37 and already moved in it,
    // so it has taken three steps by now: 3 * 0.025 = 0.075.
    Steps(2);
    // Made above the carrier's slot, the glow took its first step with it.
    EXPECT_FLOAT_EQ(line->Phase, 0.075f) << "the glow slides 0.025 of the weapon a step";
}

// The four types differ in their file, and each adds its own twelve stars to the same player,
// which makes 48. Types 4 and -1 lie just outside the range on either side and must leave the
// table as it was.
TEST_F(FileEffectsTest, OrbitStarsAreThreeRingsOfFourByTypeAndNothingForOtherTypes) {
    const char* files[4] = {"Star.tga", "Star_B.tga", "Star_C.tga", "Star_P.tga"};
    player->height = 6000;
    for (int type = 0; type < 4; ++type) {
        EXPECT_EQ(StartOrbitStars(player.get(), 3, type), 1);
        EXPECT_EQ(CountFile(files[type]), 12) << type;
        const cASSAEFFECT* star = FirstFile(files[type]);
        EXPECT_EQ(star->Life, 3 * 85);
        // The stars ride 2000 above the character's height: 6000 + 2000.
        EXPECT_EQ(star->HeightOffset, 8000);
        EXPECT_EQ(star->MoveCode, 0xF00F);
        EXPECT_EQ(star->OrbitSpeed, 48);
        EXPECT_EQ(star->OrbitRadius.z, 2048);
        EXPECT_EQ(star->Kind, EFFECT_ORBIT_STARS);
    }
    EXPECT_EQ(Count(), 48);
    EXPECT_EQ(StartOrbitStars(player.get(), 3, 4), 0);
    EXPECT_EQ(StartOrbitStars(player.get(), 3, -1), 0);
    EXPECT_EQ(Count(), 48);
    // The stars circle their character where he goes.
    player->pX = 100000;
    Steps(1);
    const cASSAEFFECT* star = FirstFile("Star.tga");
    // The distance along one axis can be no more than the orbit radius of 2048; the extra 1 allows
    // for rounding.
    EXPECT_NEAR(star->Pos.x, 100000, 2048 + 1);
}

// A set is recognised by its owner and its type together. Only when both match is the life of the
// shown stars extended; otherwise twelve new ones are made.
TEST_F(FileEffectsTest, AFurtherStunKeepsTheStarsShownLongerInsteadOfAddingASet) {
    auto other = MakeUnit(7);
    StartOrbitStars(player.get(), 3, 0);
    EXPECT_EQ(CountOwned(player.get(), EFFECT_ORBIT_STARS), 12);
    Steps(10);
    // The same stars again: each of the twelve lives 80 steps more per second, none is added.
    EXPECT_EQ(StartOrbitStars(player.get(), 2, 0), 1);
    EXPECT_EQ(CountOwned(player.get(), EFFECT_ORBIT_STARS), 12);
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e) {
            // The first stun gives 85 steps a second and the further one adds 80 a second: 255 +
            // 160 = 415.
            EXPECT_EQ(e->Life, 3 * 85 + 2 * 80);
            // Frame still shows the ten steps already taken, so the stars go on from where they
            // were and do not start again.
            EXPECT_EQ(e->Frame, 10);
        }
    // Stars of another type, or on another character, are sets of their own.
    const struct {
        smUNIT* unit;
        int type;
        int owned;
    } others[] = {{player.get(), 1, 24}, {other.get(), 0, 12}};
    // The first row adds type 1 to the player's twelve stars of type 0, which makes 24. The second
    // puts type 0 on the other unit, which has none yet, so it holds 12.
    for (const auto& row : others) {
        StartOrbitStars(row.unit, 3, row.type);
        EXPECT_EQ(CountOwned(row.unit, EFFECT_ORBIT_STARS), row.owned) << row.type;
    }
    EXPECT_EQ(FirstFile("Star_B.tga")->Life, 3 * 85);
}

// Life is a 32-bit signed number and has to stop at INT32_MAX. A product or sum that wrapped round
// would come out negative, and the stars would be gone at the first step.
TEST_F(FileEffectsTest, AStunOfAnyLengthGivesTheStarsALifeTheyCanHold) {
    // Large enough to overflow at both rates: 30678337 seconds times 85 is about 2.6 billion and
    // times 80 about 2.45 billion, while INT32_MAX is about 2.15 billion.
    const int seconds = INT32_MAX / 70;
    StartOrbitStars(player.get(), seconds, 0);
    ASSERT_EQ(CountOwned(player.get(), EFFECT_ORBIT_STARS), 12);
    EXPECT_EQ(FirstFile("Star.tga")->Life, INT32_MAX);
    // The second stun adds to a life that is already at the limit, so the sum must be held there
    // as well as the product.
    StartOrbitStars(player.get(), seconds, 0);
    EXPECT_EQ(FirstFile("Star.tga")->Life, INT32_MAX);
    Steps(1);
    EXPECT_EQ(CountOwned(player.get(), EFFECT_ORBIT_STARS), 12);
}

// The ribbons belong to the target, but their StartPos, the point they fly to, is the caster's
// place. Both units are therefore needed, and with either one missing the starter returns 0 before
// it makes a piece.
TEST_F(FileEffectsTest, TheTargetSparkleSendsItsRibbonsFromTheTargetToTheCaster) {
    auto target = MakeUnit(7, 10 * kMap, 0, 0);
    EXPECT_EQ(StartTargetSparkleEffect(player.get(), nullptr), 0);
    EXPECT_EQ(Count(), 0);
    // Mended: without a caster the ribbons would have no point to fly to.
    EXPECT_EQ(StartTargetSparkleEffect(nullptr, target.get()), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(StartTargetSparkleEffect(player.get(), target.get()), 1);
    EXPECT_EQ(CountKind(SKILL_SOUL_SUCKER), 6);
    const cASSAEFFECT* ribbon = FirstFile("fire01_02.bmp");
    ASSERT_EQ(ribbon->Owner, target.get());
    EXPECT_EQ(ribbon->StartPos.x, 0);
    const double before = std::abs(ribbon->Pos.x - ribbon->StartPos.x);
    Steps(40);
    // Measured as the distance left to the caster, which must fall below a quarter of what it was
    // within 40 steps.
    EXPECT_LT(std::abs(ribbon->Pos.x - ribbon->StartPos.x), before / 4);
}

// The second argument is an age that is taken off the life. At 0 the star lives at least 31 steps;
// at 40 the life is already used up, so the pieces are made but go at the first step.
TEST_F(FileEffectsTest, ATwistSplashOfAnOldCallerLivesNoStep) {
    const smVEC3 at{0, 0, 0};
    StartStarTwistSplash(&at, 0);
    EXPECT_EQ(Count(), 2);
    const cASSAEFFECT* star = FirstFile("star05B_03.bmp");
    EXPECT_GE(star->Life, 31);
    EXPECT_EQ(star->SizeStepW, 600);
    Steps(1);
    // One step of SizeStepW on a starting width of 4000: 4000 + 600.
    EXPECT_EQ(star->SizeW, 4600);
    for (cASSAEFFECT*& e : LiveEffectTable) {
        delete e;
        e = nullptr;
    }
    StartStarTwistSplash(&at, 40);
    EXPECT_EQ(Count(), 2);
    EXPECT_LE(FirstFile("twist.bmp")->Life, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

// Each row runs a glow through its whole life, 1 + (life - 2) + 1 steps, so the table is empty
// again for the next row without a clean-up. Type 6, past the coloured types, gets the same white
// as type 0.
TEST_F(FileEffectsTest, ACharacterGlowHoldsItsAlphaAndFadesOverItsLast150Steps) {
    struct Case {
        int type, life;
        int r, g, b;
    } cases[] = {{0, 300, 255, 255, 255}, {1, 300, 255, 180, 120}, {2, 300, 100, 150, 255},
                 {3, 300, 100, 255, 100}, {4, 300, 255, 100, 230}, {5, 100, 255, 100, 100},
                 {6, 300, 255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StartCharGlow(player.get(), c.type, c.life);
        cASSAEFFECT* glow = FirstFile("flare.tga");
        EXPECT_EQ(glow->Face.r, c.r);
        EXPECT_EQ(glow->Face.g, c.g);
        EXPECT_EQ(glow->Face.b, c.b);
        Steps(1);
        // A glow of 300 steps is still at its full alpha of 150. One of 100 steps is inside the
        // fading stretch from the start and has already lost 1.
        EXPECT_EQ(glow->Face.a, c.life > 150 ? 150 : 149);
        Steps(c.life - 2);
        // One step before the end. The long glow has lost 1 in each of 150 steps and stands at 0;
        // the short one had only 99 steps to fade and stands at 150 - 99 = 51, so it vanishes
        // while still visible.
        EXPECT_EQ(glow->Face.a, c.life > 150 ? 0 : 51);
        Steps(1);
        EXPECT_EQ(Count(), 0);
    }
}

TEST_F(FileEffectsTest, AThrustCarriesItsScriptAndStopsItsTrail11StepsBeforeItsEnd) {
    Script("Piercing1");
    GiveWeaponBone(player.get());
    EXPECT_EQ(StartPiercingThrust(player.get()), 1);
    cASSAEFFECT* thrust = FirstFile("Piercing.ASE");
    ASSERT_NE(thrust, nullptr);
    EXPECT_EQ(thrust->Kind, EFFECT_THRUST_SCRIPT);
    EXPECT_EQ(thrust->NoFadeIn, 1);
    // For this kind Face.material holds the number of the particle emitter the thrust carries. It
    // is used below as an index, so it must not be negative: cast to size_t, -1 would become a
    // huge number.
    const int emitter = thrust->Face.material;
    ASSERT_GE(emitter, 0);
    EXPECT_TRUE(IsParticleScriptAlive(emitter));
    EXPECT_NE(thrust->Velocity.z, 0) << "it flies off ahead";
    Steps(18);
    EXPECT_EQ(CountFile("twist.bmp"), 18);
    Steps(1);
    EXPECT_EQ(CountFile("twist.bmp"), 18 - 0) << "from step 19 of 30 no more trail";
    // The emitter is told to stop in the same step in which the trail ends.
    EXPECT_TRUE(MainParticleScripts.emitters[size_t(emitter)].stopEmitting);
    delete player->skeletonModel;
    player->skeletonModel = nullptr;
}

// The ribbon moves by the remaining distance divided by HomingSteps. As it ages the divisor
// shrinks, so each step covers a larger share of what is left, until the ribbon lands on the bone.
TEST_F(FileEffectsTest, ASoulBreakerRibbonClosesInOnTheWeaponBoneFasterAsItAges) {
    GiveWeaponBone(player.get());
    const smVEC3 far{50000, 0, 0};
    const int slot = CreateFileEffect(200, "fire11_08.bmp", player.get(), &far, 0, 0);
    cASSAEFFECT* e = LiveEffectTable[slot];
    e->Kind = SKILL_SOUL_BREAKER;
    e->KindOpt4 = 1;
    e->HomingSteps = 80;
    smVEC3 bone{};
    Steps(1);
    ASSERT_TRUE(GetCharBonePos(player.get(), player->rightHand.bone, &bone));
    EXPECT_EQ(e->StartPos.x, bone.x);
    // The first step covers an 80th of the distance; if the bone were at x 0, that would be 625 of
    // the 50000.
    EXPECT_EQ(e->Pos.x, 50000 + (bone.x - 50000) / 80);
    EXPECT_EQ(e->HomingSteps, 80);
    int steps = 1;
    // The limit of 100 steps ends the loop if the divisor stops falling, and stays below the
    // ribbon's life of 200, so e is not deleted while it is being read.
    while (e->HomingSteps > 1 && steps < 100) {
        Steps(1);
        ++steps;
    }
    EXPECT_LT(steps, 40);
    Steps(1);
    EXPECT_EQ(e->Pos.x, bone.x) << "snapped onto the bone";
    delete player->skeletonModel;
    player->skeletonModel = nullptr;
}

// One step of the per-kind updates on a face of no owner (no weapon to follow, no carrier).
TEST_F(FileEffectsTest, EachKindsUpdateChangesItsFieldsInOneStep) {
    // A row's set changes only what its case needs on top of the common values given in the loop
    // below, and expect reads the piece after the updates. Numbers that a row does not set itself,
    // such as a width of 1000 or a Gravity of 40, come from that loop.
    struct Row {
        const char* name;
        int kind;
        std::function<void(cASSAEFFECT&)> set;
        std::function<void(const cASSAEFFECT&)> expect;
    } rows[] = {
        {"Holy Reflection, falling and turning", SKILL_HOLY_REFLECTION,
         [](cASSAEFFECT& e) {
             e.KindOpt1 = 1;
             e.KindOpt2 = 1;
             e.Frame = 8;
             // Two angles start just below the full turn of 4096 and one near 0, so that the same
             // turn of 10 shows both with and without wrapping: 4090 + 10 gives 4, and 5 + 10
             // gives 15.
             e.Angle = {4090, 4090, 5};
         },
         [](const cASSAEFFECT& e) {
             // Gravity drops by 2 first and is then added to the height: 40 - 2 = 38, and 1000 +
             // 38 = 1038.
             EXPECT_EQ(e.Gravity, 38);
             EXPECT_EQ(e.Pos.y, 1038);
             EXPECT_EQ(e.OrbitRadius.z, 102);
             EXPECT_EQ(e.Angle.x, 4);
             EXPECT_EQ(e.Angle.y, 4);
             EXPECT_EQ(e.Angle.z, 15);
             EXPECT_EQ(e.SizeW, 1000) << "the first switch wins";
         }},
        {"Holy Reflection, flare growing", SKILL_HOLY_REFLECTION,
         [](cASSAEFFECT& e) {
             e.KindOpt2 = 1;
             // Frame 9 still adds 400 to the width, while frame 10 in the next row takes 400 away,
             // so the two rows pin the exact frame at which the change comes.
             e.Frame = 9;
         },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 1400);
             EXPECT_EQ(e.Pos.y, 1000);
         }},
        {"Holy Reflection, flare shrinking", SKILL_HOLY_REFLECTION,
         [](cASSAEFFECT& e) {
             e.KindOpt2 = 1;
             e.Frame = 10;
         },
         [](const cASSAEFFECT& e) { EXPECT_EQ(e.SizeW, 600); }},
        {"Holy Reflection, model held", SKILL_HOLY_REFLECTION, [](cASSAEFFECT& e) { e.KindOpt2 = 2; },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Gravity, 40);
             EXPECT_EQ(e.Pos.y, 1000);
         }},
        {"Holy Reflection, plain fall", SKILL_HOLY_REFLECTION, [](cASSAEFFECT&) {},
         [](const cASSAEFFECT& e) { EXPECT_EQ(e.Pos.y, 1038); }},
        {"Grand Healing faces along its orbit", SKILL_GRAND_HEALING,
         [](cASSAEFFECT& e) { e.OrbitAngle = 2000; },
         [](const cASSAEFFECT& e) { EXPECT_EQ(e.Angle.y, 3120); }},
        {"Soul Breaker hit drifts away", SKILL_SOUL_BREAKER_HIT,
         [](cASSAEFFECT& e) {
             e.KindOpt4 = 1;
             e.HomingSteps = 80;
             e.Frame = 8;
             e.StartPos = {5000, 1000, 0};
         },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.HomingSteps, 78);
             EXPECT_EQ(e.MoveDelta.x, 5000);
             // The piece moves against MoveDelta: the point lies 5000 ahead on x, and it steps 100
             // back.
             EXPECT_EQ(e.Pos.x, -100);
         }},
        // Mended: with no divisor the closing step would divide by zero; the effect stays put.
        {"Soul Sucker without a divisor stays", SKILL_SOUL_SUCKER,
         [](cASSAEFFECT& e) {
             e.HomingSteps = 0;
             e.Frame = 8;
             e.StartPos = {5000, 1000, 0};
         },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.HomingSteps, 0);
             EXPECT_EQ(e.Pos.x, 0);
         }},
        {"Soul Sucker closes in", SKILL_SOUL_SUCKER,
         [](cASSAEFFECT& e) {
             e.HomingSteps = 80;
             e.Frame = 8;
             // The divisor falls from 80 to 78 before it is used. 7800 is chosen to divide evenly
             // by 78, which gives the step of 100.
             e.StartPos = {7800, 1000, 0};
         },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.HomingSteps, 78);
             EXPECT_EQ(e.Pos.x, 100);
         }},
        {"splash with every switch", EFFECT_SPLASH,
         [](cASSAEFFECT& e) {
             e.KindOpt1 = e.KindOpt2 = e.KindOpt3 = e.KindOpt4 = 1;
             e.Frame = 10;
         },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Roll, 3);
             // Frame 10 is in the shrinking part of the pulse, hence the -400. The pulse changes
             // only the width; the other two amounts go to width and height alike, which end at
             // 800 and 700.
             EXPECT_EQ(e.SizeW, 1000 - 400 + 150 + 50);
             EXPECT_EQ(e.SizeH, 500 + 150 + 50);
             EXPECT_EQ(e.Pos.y, 1038);
         }},
        {"splash pulse still growing", EFFECT_SPLASH,
         [](cASSAEFFECT& e) {
             e.KindOpt1 = 1;
             e.Frame = 9;
         },
         [](const cASSAEFFECT& e) { EXPECT_EQ(e.SizeW, 1400); }},
        {"ground ring on an even step", EFFECT_GROUND_RING, [](cASSAEFFECT& e) { e.Frame = 4; },
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 1100);
             EXPECT_EQ(e.SizeH, 600);
             // The ring loses 1 of alpha on even frames only, as the odd row after this one shows,
             // so it fades by 1 every two steps.
             EXPECT_EQ(e.Face.a, 199);
         }},
        {"ground ring on an odd step", EFFECT_GROUND_RING, [](cASSAEFFECT& e) { e.Frame = 5; },
         [](const cASSAEFFECT& e) { EXPECT_EQ(e.Face.a, 200); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const smVEC3 at{0, 1000, 0};
        const int slot = CreateFileEffect(100, "flare.tga", nullptr, &at, 0, 0);
        ASSERT_GE(slot, 0);
        cASSAEFFECT& e = *LiveEffectTable[slot];
        e.Kind = row.kind;
        e.SizeW = 1000;
        e.SizeH = 500;
        e.Gravity = 40;
        e.OrbitRadius.z = 100;
        e.Face.a = 200;
        e.Frame = 1;
        row.set(e);
        // Calls the two updates directly instead of going through Steps, so that the checked
        // values come from them alone and Frame is still the one the row set.
        UpdateEffectBySkill(&e);
        UpdateEffectByCode(&e);
        row.expect(e);
        // Empties the table for the next row; the reference e must not be used after this.
        InitLiveEffects();
    }
}

TEST_F(FileEffectsTest, TheOtherStartersMakeTheirPieces) {
    auto target = MakeUnit(7, 5000, 0, 5000);
    const struct {
        const char* name;
        std::function<int()> start;
        // Pieces in the table, not a sign of success: the cyan light returns 1 as the others do
        // but puts nothing in the table.
        int pieces;
    } cases[] = {
        {"flare cross",
         [] {
             const smVEC3 at{};
             return StartFlareCross(&at);
         },
         3},
        {"Grand Healing", [&] { return StartGrandHealingEffect(player.get()); }, 18},
        {"Grand Healing cast", [&] { return StartGrandHealingCast(player.get()); }, 32},
        {"Holy Reflection hit", [&] { return StartHolyReflectionHit(player.get()); }, 8},
        {"Piercing", [&] { return StartPiercingEffect(player.get()); }, 8},
        {"martial ring", [&] { return StartMartialRingEffect(player.get()); }, 20},
        {"cross ribbons", [&] { return StartCrossRibbonEffect(player.get()); }, 36},
        {"Soul Breaker", [&] { return StartSoulBreakerStrike(player.get(), target.get()); }, 95},
        {"Soul Breaker hit", [&] { return StartSoulBreakerHit(player.get()); }, 44},
        {"Brandish", [&] { return StartBrandishHit(player.get()); }, 152},
        {"rush elbow", [&] { return StartRushElbowHit(player.get()); }, 1},
        {"spinning rise",
         [] {
             const smVEC3 at{};
             return StartSpinningRise(&at, "s.bmp", 4, 100);
         },
         4},
        {"orbit ribbons",
         [] {
             const smVEC3 at{};
             return StartOrbitRibbons(&at, "s.bmp", 2, 10, 3, 100);
         },
         42},
        {"cyan light", [&] { return StartCyanCharLight(player.get()); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.start(), 1) << c.name;
        EXPECT_EQ(Count(), c.pieces) << c.name;
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
    EXPECT_EQ(StartWeaponSpark(nullptr), 0);
    EXPECT_EQ(CountKind(SKILL_GRAND_HEALING), 0);
    StartGrandHealingEffect(player.get());
    // Only 4 of the 18 Grand Healing pieces carry the skill's own kind, so only those get its
    // per-kind update.
    EXPECT_EQ(CountKind(SKILL_GRAND_HEALING), 4);
}

// The fixed settings of one named piece of each starter (the first piece made from that file).
TEST_F(FileEffectsTest, EachStartersPiecesTakeTheirSettings) {
    auto target = MakeUnit(7, 5000, 0, 5000);
    player->height = 6000;
    // The two heights differ so that an offset taken from the wrong unit shows up in the rows that
    // involve both.
    target->height = 4000;
    const struct {
        const char* name;
        std::function<void()> start;
        const char* file;
        std::function<void(const cASSAEFFECT&)> expect;
    } rows[] = {
        {"glow of type 3", [&] { StartCharGlow(player.get(), 3, 90); }, "flare.tga",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 90);
             EXPECT_EQ(e.HeightOffset, 6000);
             EXPECT_EQ(e.SizeW, 10000);
             EXPECT_EQ(e.Face.r, 100);
             EXPECT_EQ(e.Face.g, 255);
             EXPECT_EQ(e.Face.b, 100);
             EXPECT_EQ(e.MoveCode, MOVE_STICK_TO_OWNER);
             EXPECT_EQ(e.MaxAlpha, 150);
             EXPECT_EQ(e.PullToCamera, 1);
         }},
        {"Windy's glow", [&] { StartWindyStarBurst(player.get()); }, "flare.tga",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 200);
             // Blue 120 belongs to glow type 1, so Windy uses that colour, here with a life of
             // 200.
             EXPECT_EQ(e.Face.b, 120);
         }},
        {"Holy Reflection hit stars", [&] { StartHolyReflectionHit(player.get()); }, "star01M_04.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 100);
             EXPECT_EQ(e.HeightOffset, 7000);
             EXPECT_EQ(e.MoveCode, 0xF0);
             EXPECT_EQ(e.Velocity.y, -10);
         }},
        {"Holy Reflection flares", [&] { StartHolyReflectionEffect(player.get(), 2); }, "flare.tga",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 70);
             EXPECT_EQ(e.HeightOffset, 12500);
             // A sixth of a full turn, rounded down: 4096 / 6 = 682.
             EXPECT_EQ(e.Roll, 682);
             EXPECT_EQ(e.Face.r, 255);
             EXPECT_EQ(e.Face.g, 150);
             EXPECT_EQ(e.Face.b, 255);
             EXPECT_EQ(e.KindOpt2, 1);
             EXPECT_EQ(e.Frame, -90);
         }},
        {"Piercing's turning stars", [&] { StartPiercingEffect(player.get()); }, "star05B_03.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 200);
             EXPECT_EQ(e.HeightOffset, 3500);
             EXPECT_EQ(e.SizeW, 4000);
             EXPECT_EQ(e.MoveCode, MOVE_TURN_AROUND_CENTRE);
             EXPECT_EQ(e.OrbitSpeed, 100);
             EXPECT_EQ(e.Velocity.z, 512);
             EXPECT_EQ(e.Kind, SKILL_PIERCING);
         }},
        {"martial ring", [&] { StartMartialRingEffect(player.get()); }, "star06B_04.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 100);
             EXPECT_EQ(e.HeightOffset, -1000);
             EXPECT_EQ(e.FaceMode, FACE_MODE_LINE);
             EXPECT_EQ(e.LineDir.y, 20000);
             EXPECT_EQ(e.SizeW, 500);
             EXPECT_EQ(e.Velocity.y, -1000);
             EXPECT_EQ(e.OrbitRadius.z, 3584);
             EXPECT_EQ(e.OrbitSpeed, 25);
         }},
        {"cross ribbon", [&] { StartCrossRibbonEffect(player.get()); }, "Bubble1.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 100);
             EXPECT_EQ(e.HeightOffset, 3500);
             EXPECT_EQ(e.FaceMode, FACE_MODE_RIBBON);
             EXPECT_EQ(e.SizeW, 1500);
             EXPECT_EQ(e.MoveCode, 0xF0F0);
             EXPECT_EQ(e.HomingSteps, 80);
             EXPECT_EQ(e.KindOpt4, 1);
             EXPECT_EQ(e.OrbitRadius.z, 0x4000);
             EXPECT_EQ(e.Kind, SKILL_WINDY);
         }},
        {"cross ribbon's companion", [&] { StartCrossRibbonEffect(player.get()); }, "devine_nature_cross.tga",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 5000);
             EXPECT_EQ(e.HomingSteps, 80);
             EXPECT_EQ(e.Kind, SKILL_WINDY);
         }},
        {"Soul Breaker ribbon", [&] { StartSoulBreakerStrike(player.get(), target.get()); }, "fire11_08.bmp",
         [&](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 80);
             EXPECT_EQ(e.HeightOffset, 16000);
             // The start point lies at the same height above the player as HeightOffset puts the
             // ribbon.
             EXPECT_EQ(e.StartPos.y, player->pY + 16000);
             EXPECT_EQ(e.Kind, SKILL_SOUL_BREAKER);
         }},
        {"Soul Breaker forward star", [&] { StartSoulBreakerStrike(player.get(), target.get()); },
         "star03B_07.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 30);
             EXPECT_EQ(e.HeightOffset, 10000);
             EXPECT_EQ(e.SizeW, 3000);
             EXPECT_EQ(e.MoveCode, int32_t(MOVE_DRIFT));
             EXPECT_EQ(e.Velocity.z, 1536);
             EXPECT_EQ(e.Frame, -70);
         }},
        {"Soul Breaker on the target", [&] { StartSoulBreakerStrike(player.get(), target.get()); },
         "NT23-Piecing.ASE",
         [&](const cASSAEFFECT& e) {
             // The caster starts the strike, but this piece belongs to the target and so appears
             // on him.
             EXPECT_EQ(e.Owner, target.get());
             EXPECT_EQ(e.HeightOffset, 3000);
             EXPECT_EQ(e.AniCount, 20);
             EXPECT_EQ(e.AniDelay, 2);
         }},
        {"Soul Breaker hit companion", [&] { StartSoulBreakerHit(player.get()); }, "star01B_04.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 4000);
             EXPECT_EQ(e.HeightOffset, 6000);
             EXPECT_EQ(e.Kind, SKILL_SOUL_BREAKER_HIT);
         }},
        {"Grand Healing cast stars", [&] { StartGrandHealingCast(player.get()); }, "star04Y_01.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 200);
             EXPECT_EQ(e.HeightOffset, 7000);
             EXPECT_EQ(e.SizeW, 1000);
             EXPECT_EQ(e.AniMode, 1);
             EXPECT_EQ(e.MoveCode, 0xF0);
         }},
        {"Grand Healing ground ring", [&] { StartGrandHealingEffect(player.get()); }, "ground_ring.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 140);
             EXPECT_EQ(e.HeightOffset, 900);
             EXPECT_EQ(e.SizeW, 6000);
             EXPECT_EQ(e.FaceMode, FACE_MODE_ORIENTED);
             EXPECT_EQ(e.SpinSpeed.y, 30);
         }},
        {"Grand Healing model", [&] { StartGrandHealingEffect(player.get()); }, "GreatHealing.ASE",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 70);
             EXPECT_EQ(e.HeightOffset, 4000);
             EXPECT_EQ(e.AniCount, 32);
             EXPECT_EQ(e.OrbitSpeed, -50) << "the first wave turns the negative way";
         }},
        {"Grand Healing ribbon", [&] { StartGrandHealingEffect(player.get()); }, "fire01_02.bmp",
         [](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 600);
             EXPECT_EQ(e.OrbitRadius.z, 1536);
             EXPECT_EQ(e.OrbitSpeed, -100);
         }},
        {"sparkle on the target", [&] { StartTargetSparkleEffect(player.get(), target.get()); },
         "etc01_01.bmp",
         [&](const cASSAEFFECT& e) {
             EXPECT_EQ(e.Life, 150);
             EXPECT_EQ(e.HeightOffset, 5000);
             EXPECT_EQ(e.SizeW, 5000);
             EXPECT_EQ(e.SizeH, 10000);
             EXPECT_EQ(e.AniDelay, 15);
             EXPECT_EQ(e.Velocity.y, 100);
         }},
        {"sparkle's companion", [&] { StartTargetSparkleEffect(player.get(), target.get()); },
         "star02Y_03.bmp",
         [&](const cASSAEFFECT& e) {
             EXPECT_EQ(e.SizeW, 10000);
             // StartPos is the point the companion flies to, so it is measured from the caster's
             // height and not the target's.
             EXPECT_EQ(e.StartPos.y, player->pY + 3500);
             EXPECT_EQ(e.Kind, SKILL_SOUL_SUCKER);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.start();
        const cASSAEFFECT* e = FirstFile(row.file);
        ASSERT_NE(e, nullptr);
        row.expect(*e);
        for (cASSAEFFECT*& slot : LiveEffectTable) {
            delete slot;
            slot = nullptr;
        }
    }
}

// With no free slot every creation fails, yet the starters still return 1. They must check the
// slot before they write a piece's settings, since -1 would index in front of the table.
TEST_F(FileEffectsTest, AFullTableSkipsEveryPieceWithItsSettings) {
    FillTable();
    EXPECT_EQ(StartHolyReflectionEffect(player.get(), 10), 1);
    const smVEC3 at{};
    EXPECT_EQ(StartSplashBurst(&at, 0, 0), 1);
    EXPECT_EQ(LastEffectSlot, -1);
    // Also shows that no setting landed on one of the effects that were already filling the table.
    EXPECT_EQ(CountKind(SKILL_HOLY_REFLECTION), 0);
}

} // namespace
} // namespace live_effect_test
