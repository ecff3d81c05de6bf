// The Priestess's, Magician's, Shaman's and Martial Artist's skill effects: the Dark Wave's sides,
// the renewed Virtual Life, a dark-shot code that is not handled, and the falling sparks' targets.
#include "skill_class_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/older_effects.h"
#include "effects/master/skill_effect_records.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"

#include <cmath>
#include <functional>
#include <cstring>
#include <vector>

namespace live_effect_test {
namespace {

// Skill starters are called with units or points, and the tests then search the shared live-effect
// table for what was made, because a starter returns a number and not the effect. The first tests
// check directions, heights, kinds and lifetimes, and that a repeated or related skill renews or
// ends the right running effects. Two tables at the end run the starters with null and with
// standard input and count the live pieces. Table, scripts and records outlast a single call, so
// cases that count or search clear them first.
class CasterStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"DarkBolt", "DarkWave1", "DarkWave2", "MonsterNajanHit"});
    }
};

// Starts a dark shot and a Vigor Ball for the same hit count and holds both to the same rule: the
// first hit of the motion throws left, the second and third throw right.
TEST_F(CasterStartersTest, TheDarkWaveThrowsToTheLeftFirstThenToTheRight) {
    auto target = MakeUnit(9, 0, 0, 100 * kMap);
    Ready(target.get());
    player->angleY = 0;
    const struct Case {
        int hitCount;
        // A full turn is 4096, so 512 is 45 degrees; the negative one is to the left.
        int turn;
    } cases[] = {{1, -512}, {2, 512}, {3, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitCount);
        ClearTable();
        player->motionHitCount = c.hitCount;
        // For a handled code the return value is the slot in the live-effect table, which is used
        // as an index just below; hence the check that stops the test on a negative one.
        const int slot = StartShamanDarkShot(player.get(), target.get(), 0x50010002);
        ASSERT_GE(slot, 0);
        StartVigorBall(player.get(), target.get());
        const cAssaHomingBall* balls[2] = {dynamic_cast<const AssaSkillShamanDark*>(LiveEffectTable[slot]),
                                           nullptr};
        // The Vigor Ball is looked up by its type, as its starter's return value is not used here.
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* v = dynamic_cast<const AssaSkill3VigorBall*>(e)) balls[1] = v;
        for (const cAssaHomingBall* ball : balls) {
            ASSERT_NE(ball, nullptr);
            // Turns a point straight ahead by the expected angle and leaves it in the global
            // TransformResult, which the next rotation overwrites. The mask brings -512 to 3584,
            // the same direction within one turn.
            smRotatePoint(0, 0, 1000, 0, c.turn & 4095, 0);
            const float vx = ball->FlightVelocity[0], vz = ball->FlightVelocity[2];
            // The product is positive only if both have the same sign and neither is zero, so this
            // checks the side without fixing the speed.
            EXPECT_GT(vx * float(TransformResult.x), 0.0f) << "to the side of its turn";
            EXPECT_GT(vz * float(TransformResult.z), 0.0f);
            EXPECT_EQ(ball->FlightVelocity[1], 0.0f);
            // Only a range is fixed: a length of about 4 to 8 is 511 to 1024 after the factor of
            // 128. The y part is 0, so x and z give the whole length.
            const float length = std::sqrt(vx * vx + vz * vz) * 128.0f;
            EXPECT_GE(length, 511.0f);
            EXPECT_LE(length, 1024.0f);
            EXPECT_EQ(ball->FlightPos[1], float(player->pY + 5000)) << "thrown from 5000 up";
        }
    }
}

TEST_F(CasterStartersTest, AnUnhandledDarkShotCodeMakesNothingAndComesBack) {
    auto target = MakeUnit(9);
    for (int code : {0, 1234, 0x50010003}) {
        // The code itself comes back, so 1234 looks like a slot number. A result of 0 or more does
        // not prove that a shot was made, which is why the table is counted too.
        EXPECT_EQ(StartShamanDarkShot(player.get(), target.get(), code), code);
        EXPECT_EQ(Count(), 0);
    }
    // The table is not cleared between these codes, so the count after the loop must be three, one
    // shot for each.
    for (int code : {0x50010001, 0x50010002, 29015}) {
        EXPECT_GE(StartShamanDarkShot(player.get(), target.get(), code), 0) << code;
    }
    EXPECT_EQ(CountOf<AssaSkillShamanDark>(), 3);
}

TEST_F(CasterStartersTest, VirtualLifeOnAUnitThatShowsItOnlyRestartsIt) {
    StartVirtualLifeEffect(player.get(), 10);
    EXPECT_EQ(CountOf<AssaSkillVirtualLifeMember>(), 1);
    // Taken as a baseline, so that the check after the second call is about a change and not about
    // how many models the effect uses.
    const int models = CountFile("Pt3_VirtualLife20.ASE");
    cASSAEFFECT* member = nullptr;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<AssaSkillVirtualLifeMember*>(e)) member = e;
    // Moves the frame away from its start; without these steps the check for frame 0 would prove
    // nothing.
    Steps(30);
    StartVirtualLifeEffect(player.get(), 20);
    EXPECT_EQ(CountOf<AssaSkillVirtualLifeMember>(), 1);
    EXPECT_EQ(CountFile("Pt3_VirtualLife20.ASE"), models) << "no second model";
    EXPECT_EQ(member->Frame, 0);
    // The new 20 seconds replace the old 10 and are not added to them: 20 * 70 + 140 = 1540.
    EXPECT_EQ(member->Life, 20 * 70 + 140);
}

// The Virtual Life model waits 60 steps, then rides 1000 above the unit from its first moving step,
// playing 20 frames of 6 steps; the member effect runs the skill's time plus two seconds.
TEST_F(CasterStartersTest, VirtualLifeRidesItsModelAboveTheUnit) {
    // Three different coordinates, so a mixed-up axis shows in the position checks below.
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    EXPECT_EQ(StartVirtualLifeEffect(player.get(), 10), 1);
    const cASSAEFFECT* model = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "Pt3_VirtualLife20.ASE") == 0) model = e;
    ASSERT_NE(model, nullptr);
    // The wait is a negative frame: 60 steps until it reaches 0.
    EXPECT_EQ(model->Frame, -60);
    EXPECT_EQ(model->AniCount, 20);
    EXPECT_EQ(model->AniDelay, 6);
    EXPECT_EQ(uint32_t(model->MoveCode), 0xF000u);
    EXPECT_EQ(model->Owner, player.get());
    EXPECT_EQ(model->FollowLatched, 1);
    // The height above the unit is kept as an offset. Before the first step the position is still
    // the unit's own, y 2000 and not 3000.
    EXPECT_EQ((std::vector<int>{model->MoveDelta.x, model->MoveDelta.y, model->MoveDelta.z}),
              (std::vector<int>{0, 1000, 0}));
    EXPECT_EQ((std::vector<int>{model->Pos.x, model->Pos.y, model->Pos.z}),
              (std::vector<int>{1000, 2000, 3000}));
    const cASSAEFFECT* member = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<const AssaSkillVirtualLifeMember*>(e)) member = e;
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Kind, 0x7040004);
    EXPECT_EQ(member->Owner, player.get());
}

// A resurrection notice marks the unit for ten seconds (and the aura's two-second tail).
TEST_F(CasterStartersTest, TheResurrectionMarkLastsTenSeconds) {
    EXPECT_EQ(StartResurrectionPart(player.get()), 1);
    const cASSAEFFECT* mark = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<const AssaSkill3ResurrectionPart*>(e)) mark = e;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Owner, player.get());
    // 700 steps for ten seconds at 70 a step, and 140 for the tail: 840.
    EXPECT_EQ(mark->Life, 10 * 70 + 140);
}

// Spirit Elemental fades out the caster's running Spirit Elemental and Third Anima effects within
// 280 steps (a later one keeps its end); another character's are left running.
TEST_F(CasterStartersTest, SpiritElementalFadesOutTheCastersRunningEffects) {
    auto other = MakeUnit(7);
    // An effect at frame 10 of 5000 jumps to 4720, which leaves 280 steps. One at 4900 has 100
    // left and keeps its frame, as a jump to 4720 would lengthen it. The last row is the caster's
    // own effect of another kind and must not move.
    const struct Running {
        smUNIT* owner;
        int kind;
        int frame, life;
        int frameAfter;
    } running[] = {
        {player.get(), 0x8040003, 10, 5000, 5000 - 280}, {player.get(), 0x8100004, 10, 5000, 5000 - 280},
        {player.get(), 0x8100004, 4900, 5000, 4900}, // already ending sooner
        {other.get(), 0x8040003, 10, 5000, 10},          {other.get(), 0x8100004, 10, 5000, 10},
        {player.get(), 0x7040004, 10, 5000, 10},
    };
    std::vector<cASSAEFFECT*> effects;
    for (const Running& r : running) {
        cASSAEFFECT* e = Add(0, r.life);
        e->Owner = r.owner;
        e->Kind = r.kind;
        e->Frame = r.frame;
        effects.push_back(e);
    }
    // No step is taken between this call and the checks, so the frames read are exactly what the
    // starter left.
    EXPECT_EQ(StartSpiritElementalEffect(player.get(), 3), 1);
    for (size_t i = 0; i < effects.size(); ++i)
        EXPECT_EQ(effects[i]->Frame, running[i].frameAfter) << i;
    EXPECT_EQ(CountOf<AssaSkill3SpiritElemental>(), 1);
}

// Spirit Elemental ends the caster's Third Anima spirits, whether the caster is the player or a
// party member, and no one else's, even when another character's spirit holds the first record.
TEST_F(CasterStartersTest, SpiritElementalEndsOnlyTheCastersThirdAnimaSpirits) {
    auto member = MakeUnit(7), stranger = MakeUnit(8);
    Ready(member.get());
    // Spirits of an owner not drawn last frame end on their own: every owner here is shown.
    for (smUNIT* u : {player.get(), member.get(), stranger.get()})
        u->drawnCount = 1;
    const struct Record {
        smUNIT* owner;
        int kind;
    } records[] = {{stranger.get(), RECORD_KIND_THIRD_ANIMA}, {player.get(), RECORD_KIND_THIRD_ANIMA},
                   {member.get(), RECORD_KIND_THIRD_ANIMA},   {player.get(), RECORD_KIND_ZENITH},
                   {member.get(), RECORD_KIND_ZENITH},        {stranger.get(), RECORD_KIND_THIRD_ANIMA},
                   {member.get(), RECORD_KIND_THIRD_ANIMA}};
    for (smUNIT* caster : {player.get(), member.get()}) {
        SCOPED_TRACE(caster == player.get() ? "the player" : "a party member");
        // With the records empty, the entries fill them in order, so record i below belongs to
        // entry i of the list. Leftovers from the first caster would break that match.
        ClearSkillEffectRecords();
        for (const Record& r : records) {
            const int i = FindFreeSkillEffectRecord();
            const smVEC3 at{0, 0, 0};
            InitSkillEffectRecord(i, 1, nullptr, &at, 0);
            SkillEffectRecords[i].Face.material = 7;
            // Long enough that no record runs out during the two updates; one that ends was ended
            // by the skill.
            SkillEffectRecords[i].Life = 500;
            SkillEffectRecords[i].Kind = r.kind;
            SkillEffectRecords[i].Owner = r.owner;
        }
        UpdateSkillEffectRecords();
        StartSpiritElementalEffect(caster, 3);
        // The result is read after another update, so it does not matter whether the starter ends
        // a spirit at once or marks it for the next update.
        UpdateSkillEffectRecords();
        for (size_t i = 0; i < std::size(records); ++i) {
            // Both conditions count: the caster's Zenith record stays, and so do the Third Anima
            // spirits of the other two owners.
            const bool ends = records[i].owner == caster && records[i].kind == RECORD_KIND_THIRD_ANIMA;
            EXPECT_EQ(SkillEffectRecords[i].InUse, ends ? 0 : 1) << i;
        }
    }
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
    // The shot heads for the first unit of the list, at x 1000; the second stands at 0.
    EXPECT_EQ(shot->DestPos.x, 1000);
    // Without a list, or with a count of 0, nothing is started and 0 comes back.
    EXPECT_EQ(StartFallingSparkShot(nullptr, 2), 0);
    EXPECT_EQ(StartFallingSparkShot(list, 0), 0);
}

// Where each shot of these skills starts and what it carries: a wrong height, kind or divisor
// would still make one piece and pass the counting tables below.
TEST_F(CasterStartersTest, TheShotsStartWhereTheirSkillsPutThem) {
    AddScripts({"JudgementStart", "JudgementHit", "Skill3_MartialArtist_TigerCannon_Hit"});
    auto caster = MakeUnit(11, 1000, 2000, 3000);
    caster->angleY = 0;
    const smVEC3 a{1000, 2000, 3000}, b{9000, 2500, -4000};
    // Returns the match in the highest slot. The table is cleared before each case, so the shot
    // found belongs to the starter just called.
    auto last = [] {
        const cASSAPARTSHOT* shot = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) shot = s;
        return shot;
    };
    const struct Case {
        const char* name;
        std::function<void()> start;
        // The expected heights are absolute. The last column is how many of each Judgement script
        // must run: the judgement starter brings them for its own kind, but not when it is given
        // 120.
        int kind, fromY, toY, judgementScripts;
    } cases[] = {
        {"falling sparks",
         [&] {
             // The unit stands at 2000, so the sparks start at 102000 and aim at 7000, above the
             // unit and not at its feet.
             smUNIT* list[1] = {caster.get()};
             StartFallingSparkShot(list, 1);
         },
         120, 2000 + 100000, 2000 + 5000, 0},
        {"judgement", [&] { StartJudgementShot(&a, &b, 0x50080002); }, 0x50080002, 2000, 2500, 1},
        {"another kind by the judgement starter", [&] { StartJudgementShot(&a, &b, 120); }, 120, 2000, 2500,
         0},
        {"tiger cannon", [&] { StartTigerCannonShot(&a, &b); }, 210, 2000, 2500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearParticleScripts();
        c.start();
        const cASSAPARTSHOT* shot = last();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->ShotKind, c.kind);
        EXPECT_EQ(shot->Pos.y, c.fromY);
        EXPECT_EQ(shot->DestPos.y, c.toY);
        // Checked before any step, so both scripts must be running as soon as the shot is started.
        EXPECT_EQ(Running("JudgementStart"), c.judgementScripts);
        EXPECT_EQ(Running("JudgementHit"), c.judgementScripts);
        Steps(3);
    }
    ClearTable();
    ClearParticleScripts();
    // Started again on its own, because the loop above checks the Judgement scripts and not this
    // hit script, which also runs from the start.
    StartTigerCannonShot(&a, &b);
    EXPECT_EQ(Running("Skill3_MartialArtist_TigerCannon_Hit"), 1);

    // Prima Ignis, heading 0: 7680 ahead along z, 10000 up, a sixth of that lead per step.
    ClearTable();
    StartPrimaIgnisShot(caster.get());
    const AssaSkill3BombShotExplision* bomb = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* s = dynamic_cast<const AssaSkill3BombShotExplision*>(e)) bomb = s;
    ASSERT_NE(bomb, nullptr);
    // With heading 0 the whole lead goes into z: x stays at the caster's 1000 and the x velocity
    // is exactly 0, while z moves 7680 / 6 = 1280 per step.
    EXPECT_EQ(bomb->PiecePos[0], 1000.0f);
    EXPECT_EQ(bomb->PiecePos[1], 12000.0f);
    EXPECT_EQ(bomb->PiecePos[2], 3000.0f + 7680.0f);
    EXPECT_EQ(bomb->PieceVelocity[0], 0.0f);
    EXPECT_EQ(bomb->PieceVelocity[2], 1280.0f);

    // The table outlasts this test's caster, so nothing started from that unit is left in it.
    ClearTable();
}

} // namespace
} // namespace live_effect_test

namespace live_effect_test {
namespace {

// Every unit starter of these classes' skills, with no unit and with a standing one: no crash, and
// exactly the live pieces its table states (flares, lines, models, class effects; scripts and
// lights are elsewhere). A starter that tests its unit makes nothing without one.
TEST_F(CasterStartersTest, EveryUnitStarterTakesANullAndAStandardUnit) {
    auto target = MakeUnit(9, 0, 0, 50 * kMap);
    Ready(target.get());
    // The second unit for starters that take two. It is passed in the null call as well, so that
    // call tries a missing caster and not a missing target.
    smUNIT* other = target.get();
    const struct Case {
        const char* name;
        std::function<void(smUNIT*)> start;
        // The exact number of live pieces for a standing unit; -1 leaves the count unchecked.
        int pieces;
        // When false, the null call is still made but may leave pieces behind; it only has to
        // return.
        bool testsUnit;
    } cases[] = {
        {"swift axe", [](smUNIT* u) { StartSwiftAxeEffect(u, 3); }, 20 + 40 + 1, true},
        {"enchant light", [](smUNIT* u) { StartEnchantLightAura(u, 2.0f); }, 1, false},
        {"hit 60750", [](smUNIT* u) { StartHitEffect60750(u); }, 0, true},
        {"spark shield", [](smUNIT* u) { StartSparkShieldCast(u, 3); }, 4 + 1, true},
        {"vanish", [](smUNIT* u) { StartVanishEffect(u); }, 100 + 1, true},
        {"venom hit", [](smUNIT* u) { StartVenomSpearHit(u); }, 1, true},
        {"venom cast", [](smUNIT* u) { StartVenomSpearCast(u); }, 0, true},
        {"ray trail", [](smUNIT* u) { StartRayWeaponTrail(u, 2); }, 1, false},
        {"divine inhalation", [](smUNIT* u) { StartDivineInhalationEffect(u, 3.0f); }, 30 + 1, true},
        {"godly shield", [](smUNIT* u) { StartGodlyShieldEffect(u); }, 20 + 40, true},
        {"windy", [](smUNIT* u) { StartWindyAura(u, 3); }, 1, false},
        {"twist javelin 2", [&](smUNIT* u) { StartTwistJavelin2(u, other, 0.5f); }, 0, true},
        {"triumph", [](smUNIT* u) { StartTriumphOfValhallaEffect(u, 3); }, 1, false},
        {"triumph shot", [&](smUNIT* u) { StartTriumphOfValhallaShot(u, other, 3); }, 1, false},
        {"hell", [](smUNIT* u) { StartHellOfValhallaEffect(u, 3); }, 1, true},
        {"frost javelin", [](smUNIT* u) { StartFrostJavelinAura(u, 3.0f); }, -1, true},
        {"talaria", [](smUNIT* u) { StartTalariaEffect(u, 3.0f); }, 1, true},
        {"resurrection shot", [](smUNIT* u) { StartResurrectionShot(u); }, 1, false},
        {"resurrection part", [](smUNIT* u) { StartResurrectionPart(u); }, 1, false},
        {"vigor ball", [&](smUNIT* u) { StartVigorBall(u, other); }, 1, true},
        {"virtual life", [](smUNIT* u) { StartVirtualLifeEffect(u, 3); }, 2, true},
        {"spirit elemental", [](smUNIT* u) { StartSpiritElementalEffect(u, 3); }, 1, true},
        {"prima ignis", [](smUNIT* u) { StartPrimaIgnisShot(u); }, 1, true},
        {"dark bolt", [&](smUNIT* u) { StartShamanDarkShot(u, other, 0x50010001); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(nullptr);
        if (c.testsUnit) {
            EXPECT_EQ(Count(), 0);
        }
        // Pieces made without a unit are removed before any step is taken, so they are neither
        // counted nor moved.
        ClearTable();
        c.start(player.get());
        if (c.pieces >= 0) {
            EXPECT_EQ(Count(), c.pieces);
        }
        // Lets the new pieces run with a real unit; nothing is checked afterwards except that the
        // steps complete.
        Steps(3);
        ClearTable();
    }
}

// The starters given points: nothing without them (for those that test them: the shots started
// from the shot classes leave that to the class), the stated pieces with them.
TEST_F(CasterStartersTest, EveryPointStarterTakesNullAndStandardPoints) {
    const smVEC3 a{1000, 2000, 3000}, b{9000, 2500, -4000};
    // Stands exactly on the end point, so the starter that takes a list of units gets the same
    // destination as those that take points.
    auto target = MakeUnit(9, b.x, b.y, b.z);
    smUNIT* list[1] = {target.get()};
    using Start = std::function<int(const smVEC3*, const smVEC3*)>;
    // Must differ from the values the table expects of a call without points, which are 0 and -1.
    constexpr int kUntested = 99;
    const struct Case {
        const char* name;
        Start start;
        // Here -1 means the count is not checked; in the next column -1 is a real return value.
        int pieces;
        int withoutPoints; // what a call without points gives; kUntested: left to the class
    } cases[] = {
        {"discharge", [](auto f, auto t) { return StartSparkShieldDischarge(f, t); }, 2, 0},
        {"impulsion", [](auto f, auto) { return StartImpulsionHit(f); }, -1, -1},
        {"thunder roop shot", [](auto f, auto t) { return StartThunderRoopShot(f, t); }, 1, kUntested},
        {"thunder roop hit", [](auto f, auto) { return StartThunderRoopHit(f); }, 5, 0},
        {"saint blade 1", [](auto f, auto) { return StartSaintBladeHit1(f); }, 0, -1},
        {"saint blade 2", [](auto f, auto) { return StartSaintBladeHit2(f); }, 0, -1},
        {"twist javelin", [](auto f, auto t) { return StartTwistJavelinShot(f, t); }, 2, 0},
        {"storm javelin", [](auto f, auto t) { return StartStormJavelin(f, t); }, 1, kUntested},
        {"split javelin",
         [](auto f, auto t) {
             // This starter gets a pointer to a local copy of the end point, as the table's points
             // are const. A null end point is still passed on as null.
             smVEC3 to = t ? *t : smVEC3{};
             return StartSplitJavelin(f, t ? &to : nullptr, 3);
         },
         3, 0},
        {"falling sparks", [&](auto f, auto) { return StartFallingSparkShot(f ? list : nullptr, 1); }, 1, 0},
        {"divine lightning", [](auto f, auto) { return StartDivineLightningHit(f); }, 5, 0},
        {"judgement", [](auto f, auto t) { return StartJudgementShot(f, t, 0x50080002); }, 1, 0},
        {"tiger cannon", [](auto f, auto t) { return StartTigerCannonShot(f, t); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        // For the marked starters the null call is left out altogether, so no null point reaches
        // the shot classes.
        if (c.withoutPoints != kUntested) {
            EXPECT_EQ(c.start(nullptr, nullptr), c.withoutPoints);
            EXPECT_EQ(Count(), 0);
        }
        // The return value is ignored here: what the starters give back differs, and the number of
        // pieces in the table is the common measure.
        c.start(&a, &b);
        if (c.pieces >= 0) {
            EXPECT_EQ(Count(), c.pieces);
        }
        Steps(3);
        ClearTable();
    }
}

} // namespace
} // namespace live_effect_test
