// The older skill-effect starters and their kind steps: every starter against the real table,
// the Multi Spark fan and its one burst, the hit burst's codes, the magic circles, the every-nth
// starters, the monster bolt's end, the spear sparks' frames and the models kept by file.
#include "live_effect_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/master/skill_effects.h"
#include "engine/fog_lights.h"
#include "engine/model.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace live_effect_test {
namespace {

namespace fs = std::filesystem;

// Base for the tests of the global SkillEffectRecords table. A starter fills slots, Updates moves
// the whole table on by steps, and the helpers count or find records afterwards. Many tests read
// slots by index, which holds only while the table was empty before the start; that is why they
// clear it between cases.
class OlderEffectStartersTest : public LiveEffectFixture {
  protected:
    ScopedImages images{1000};
    ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    // The two units share x and y and stand 50 map units apart along z, so a shot from one to the
    // other moves along a single axis.
    std::unique_ptr<smUNIT> caster = MakeUnit(2, 10 * kMap, 0, 10 * kMap);
    std::unique_ptr<smUNIT> target = MakeUnit(3, 10 * kMap, 0, 60 * kMap);

    void SetUp() override {
        LiveEffectFixture::SetUp();
        // The light table is global, so it is zeroed before each test and Lights counts only what
        // the test itself lit.
        std::memset(FadingLights, 0, sizeof FadingLights);
        // The current skeleton is global too. The test of the models kept by file expects it to be
        // null after a start, which means something only if it was null before.
        SetCurrentSkeleton(nullptr);
        // Both were drawn in the last frame: spirits end on an owner that is not shown.
        caster->drawnCount = target->drawnCount = 1;
    }
    void TearDown() override { SetCurrentSkeleton(nullptr); }
    // One step updates all records, not just those of one effect. A record made during a step is
    // part of the table from then on.
    static void Updates(int n) {
        for (int i = 0; i < n; ++i)
            UpdateSkillEffectRecords();
    }
    // The default of -1 means any kind. It can't be 0, because 0 is itself a kind: the plain glow
    // and the hidden skeleton record of Healing both carry it.
    static int InUse(int kind = -1) {
        int n = 0;
        for (const SkillEffectRecord& r : SkillEffectRecords)
            n += r.InUse && (kind == -1 || r.Kind == kind) ? 1 : 0;
        return n;
    }
    static int Lights() {
        int n = 0;
        for (const smFADELIGHT& l : FadingLights)
            n += l.active ? 1 : 0;
        return n;
    }
    // The record of the kind on the owner (the last such), or null.
    static SkillEffectRecord* Find(int kind, const smUNIT* owner) {
        SkillEffectRecord* found = nullptr;
        for (SkillEffectRecord& r : SkillEffectRecords)
            if (r.InUse && r.Kind == kind && r.Owner == owner) found = &r;
        return found;
    }
    // The kinds that the starters here, and the steps of their records, may put into the table. A
    // new kind must be added to the set, or the test that runs each starter to its end stops with
    // its number.
    static bool KnownKind(int kind) {
        static const std::set<int> kinds = {
            0,         1,         1001,      1003,      1004,      1010,      2000,      2002,      2003,
            2004,      2005,      2008,      2009,      10000,     10005,     10007,     10009,     10010,
            10014,     10015,     10017,     10019,     0x5010001, 0x5010002, 0x6010001, 0x6010004, 0x7010001,
            0x7010003, 0x8010001, 0x8010003, 0x8100001, 0x8100002, 0x8100004};
        return kinds.count(kind) > 0;
    }
};

// Each row starts from an empty table, checks the result and the number of records made at once,
// and then steps until the table is empty again. The kinds are checked at every step, so records
// that are made by other records are covered too.
TEST_F(OlderEffectStartersTest, EveryStarterRunsItsRecordsToTheirEnd) {
    const smVEC3 p{20 * kMap, 5 * kMap, 30 * kMap};
    smUNIT* c = caster.get();
    smUNIT* t = target.get();
    struct Case {
        const char* name;
        std::function<int()> start;
        // The records are counted straight after the call, before any step. Healing makes 2, one
        // for its hidden skeleton and one for the model; Healing sparks make 6 out of a count of
        // 3, because they come in pairs.
        int result, records;
    } cases[] = {
        {"Agony", [&] { return StartAgonyEffect(c); }, 1, 1},
        {"Silraphim", [&] { return StartSilraphimEffect(c); }, 1, 1},
        {"Vis Tenus", [&] { return StartVisTenusEffect(c); }, 1, 1},
        {"Healing", [&] { return StartHealingEffect(c); }, 1, 2},
        {"Holy Body", [&] { return StartHolyBodyEffect(c); }, 1, 202},
        {"Third Anima", [&] { return StartThirdAnimaEffect(c, 2); }, 1, 5},
        {"Zenith", [&] { return StartZenithEffect(c, 2); }, 1, 5},
        {"Multi Spark", [&] { return StartMultiSparkEffect(c, t, 3); }, 1, 3},
        {"Multi Spark without a target", [&] { return StartMultiSparkEffect(c, nullptr, 2); }, 1, 2},
        {"Sword Blast", [&] { return StartSwordBlastEffect(c, t); }, 1, 1},
        {"Bigger Spear", [&] { return StartBiggerSpearEffect(c, t); }, 1, 1},
        {"Bigger Spear without a target", [&] { return StartBiggerSpearEffect(c, nullptr); }, 1, 1},
        {"Soul Breaker (live effects only)", [&] { return StartSoulBreakerEffect(c); }, 1, 0},
        {"monster bolt", [&] { return StartMonsterBolt(c, t); }, 1, 1},
        {"monster light glow", [&] { return StartMonsterLightGlow(&p); }, 1, 1},
        {"monster spark trail (first call)", [&] { return StartMonsterSparkTrail(&p); }, 1, 0},
        {"Farina sparks", [&] { return StartFarinaSparks(&p); }, 1, 5},
        {"Shield Strike glow", [&] { return StartShieldStrikeGlow(&p); }, 1, 6},
        {"Farina hit burst", [&] { return StartSkillHitBurst(0x6010002, p.x, p.y, p.z); }, 1, 61},
        {"Bigger Spear hit burst", [&] { return StartSkillHitBurst(0x6010004, p.x, p.y, p.z); }, 1, 71},
        {"Multi Spark hit burst", [&] { return StartSkillHitBurst(0x7010003, p.x, p.y, p.z); }, 1, 66},
        {"hit beams", [&] { return StartHitBeams(&p, 5, 128, 4); }, 1, 4},
        {"hit sparks", [&] { return StartHitSparks(&p, 5, 1000, 4); }, 1, 4},
        {"light flash", [&] { return StartLightFlash(&p, 10000); }, 1, 1},
        {"Holy Body swirl", [&] { return StartHolyBodySwirl(&p, 5); }, 1, 200},
        {"Healing sparks", [&] { return StartHealingSparks(&p, 5, 3, 500, 50, 10); }, 1, 6},
        {"bolt puffs", [&] { return StartBoltPuffs(&p); }, 1, 2},
        {"bolt burst", [&] { return StartBoltBurst(&p); }, 1, 4},
        {"burst trail", [&] { return StartBurstTrail(&p); }, 1, 1},
        {"spark trail dot", [&] { return StartSparkTrailDot(&p); }, 1, 1},
        {"Agony ember", [&] { return StartAgonyEmber(&p); }, 1, 1},
        {"Vis Tenus ember", [&] { return StartVisTenusEmber(&p); }, 1, 1},
        {"Multi Spark trail", [&] { return StartMultiSparkTrail(&p); }, 1, 1},
        {"Shield Strike spark", [&] { return StartShieldStrikeSpark(&p); }, 1, 1},
        {"Silraphim sparks", [&] { return StartSilraphimSparks(&p); }, 1, 10},
        {"Sword Blast sparks", [&] { return StartSwordBlastSparks(&p); }, 1, 15},
        {"Bigger Spear sparks", [&] { return StartBiggerSpearSparks(&p); }, 1, 5},
        {"no Agony without a character", [] { return StartAgonyEffect(nullptr); }, 0, 0},
        {"no Silraphim without a character", [] { return StartSilraphimEffect(nullptr); }, 0, 0},
        {"no Vis Tenus without a character", [] { return StartVisTenusEffect(nullptr); }, 0, 0},
        {"no Healing without a character", [] { return StartHealingEffect(nullptr); }, 0, 0},
        {"no Holy Body without a character", [] { return StartHolyBodyEffect(nullptr); }, 0, 0},
        {"no Third Anima without a character", [] { return StartThirdAnimaEffect(nullptr, 3); }, 0, 0},
        {"no Zenith without a character", [] { return StartZenithEffect(nullptr, 3); }, 0, 0},
        {"no Multi Spark without a caster", [&] { return StartMultiSparkEffect(nullptr, t, 3); }, 0, 0},
        {"no Sword Blast without a caster", [&] { return StartSwordBlastEffect(nullptr, t); }, 0, 0},
        {"no Bigger Spear without a caster", [&] { return StartBiggerSpearEffect(nullptr, t); }, 0, 0},
        {"no Soul Breaker without a character", [] { return StartSoulBreakerEffect(nullptr); }, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearSkillEffectRecords();
        EXPECT_EQ(k.start(), k.result);
        EXPECT_EQ(InUse(), k.records);
        int most = 0;
        // Leaves as soon as the table is empty. The limit of 400 steps keeps a record that doesn't
        // end from hanging the test; the last check then reports it.
        for (int step = 0; step < 400 && InUse() > 0; ++step) {
            Updates(1);
            // The peak can lie well above the number made at the start, as flying records leave
            // trails and burst into more.
            most = std::max(most, InUse());
            for (const SkillEffectRecord& r : SkillEffectRecords)
                if (r.InUse) {
                    ASSERT_TRUE(KnownKind(r.Kind)) << r.Kind;
                }
        }
        // Strictly below the maximum, so after no step was the table full. In a full table a
        // starter would find no free slot and the counts would no longer tell what it makes.
        EXPECT_LT(most, SKILL_EFFECT_RECORD_MAX);
        EXPECT_EQ(InUse(), 0) << "everything ends within 400 steps";
    }
}

// The sparks take the first three slots in the order they were made, and each aims at its own
// point around the caster. One of them carries the mark that lets it burst.
TEST_F(OlderEffectStartersTest, MultiSparkFansItsSparksAndOnlyTheFirstBursts) {
    ASSERT_EQ(StartMultiSparkEffect(caster.get(), nullptr, 3), 1);
    // The sparks leave from 7000 above the caster's own point, so the offsets below are taken from
    // there.
    const smVEC3 at{caster->pX, caster->pY + 7000, caster->pZ};
    const SkillEffectRecord* r = SkillEffectRecords;
    EXPECT_EQ(r[0].Face.x - at.x, -2816);
    EXPECT_EQ(r[1].Face.x - at.x, 5888);
    EXPECT_EQ(r[2].Face.x - at.x, 0);
    EXPECT_EQ(r[2].Face.y - at.y, 6656) << "the last of an odd count goes up";
    // The first spark has Side 1 and the other two add up to 0. Together with the single burst
    // below this ties the burst to one spark of the fan.
    EXPECT_EQ(r[0].Side, 1);
    EXPECT_EQ(r[1].Side + r[2].Side, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r[i].Hidden, 1);
    // The records begin at frame 1, so 42 updates bring them to frame 43, one short of the burst.
    Updates(42); // frame 43
    EXPECT_EQ(InUse(RECORD_KIND_HIT_BEAM), 0);
    Updates(1); // frame 44
    // Thirty beams are one burst's worth. Had all three sparks burst, there would be ninety.
    EXPECT_EQ(InUse(RECORD_KIND_HIT_BEAM), 30) << "one burst";
    EXPECT_EQ(InUse(RECORD_KIND_HIT_SPARK), 35);
}

// Three codes: one that is listed, one that is not, and 0x6010001, which is a valid kind of record
// but no burst. The last shows that the two sets of numbers are not interchangeable.
TEST_F(OlderEffectStartersTest, AHitBurstOfAnUnlistedCodeMakesNothing) {
    const struct Case {
        int code, records, lights;
    } cases[] = {{0x6100004, 61, 1}, {0x1234567, 0, 0}, {0x6010001, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearSkillEffectRecords();
        // Clearing the records doesn't put out the lights, so these are zeroed for each code as
        // well. Otherwise the light of the first case would still be counted in the next two.
        std::memset(FadingLights, 0, sizeof FadingLights);
        StartSkillHitBurst(c.code, 0, 0, 0);
        EXPECT_EQ(InUse(), c.records);
        EXPECT_EQ(Lights(), c.lights);
    }
}

// A start that shows something puts three effects in the table: a model, a picture on the ground
// and a star. The rows name the three and their widths; a row with no model expects an empty
// table.
TEST_F(OlderEffectStartersTest, MagicCirclesAndSquaresByTypeAndSize) {
    const struct Case {
        const char* name;
        std::function<int()> start;
        // In the order of the table's first three slots. Null for the model means that the type
        // draws nothing, as with circle type 0. The large form of that same type does draw, and
        // with the same pictures as large type 1.
        const char *model, *ground, *star;
        int groundWidth, starWidth, spin;
    } cases[] = {
        {"large circle of type 0", [] { return StartMagicCircle(0, 0, 0, 0, 1); }, "MAAM2.ASE", "maam2.tga",
         "star05Q_03.bmp", 48000, 62000, 0},
        {"circle of type 0", [] { return StartMagicCircle(0, 0, 0, 0, 0); }, nullptr, nullptr, nullptr, 0, 0,
         0},
        {"circle of type 1", [] { return StartMagicCircle(0, 0, 0, 1, 0); }, "MAAM1.ASE", "mama.tga",
         "star05C_03.bmp", 15900, 18600, 0},
        {"large circle of type 1", [] { return StartMagicCircle(0, 0, 0, 1, 1); }, "MAAM2.ASE", "maam2.tga",
         "star05Q_03.bmp", 48000, 62000, 0},
        {"circle of type 2", [] { return StartMagicCircle(0, 0, 0, 2, 0); }, "MAAM2.ASE", "maam2.tga",
         "star05Q_03.bmp", 14400, 18600, 0},
        {"circle of type 3", [] { return StartMagicCircle(0, 0, 0, 3, 0); }, nullptr, nullptr, nullptr, 0, 0,
         0},
        {"circle of type 10", [] { return StartMagicCircle(0, 0, 0, 10, 0); }, "MAAM6.ASE", "ShamanMagic.tga",
         "star05Q_03.bmp", 14400, 18600, 100},
        {"square of type 0", [] { return StartMagicSquare(0, 0, 0, 0); }, nullptr, nullptr, nullptr, 0, 0, 0},
        {"square of type 1", [] { return StartMagicSquare(0, 0, 0, 1); }, "MAAM3.ASE",
         "warp_magicsquare01a.tga", "star05C_03.bmp", 15900, 18600, 0},
        {"square of type 2", [] { return StartMagicSquare(0, 0, 0, 2); }, "MAAM4.ASE", "vesper06_1.bmp",
         "star05Q_03.bmp", 14400, 18600, 0},
        {"square of type 10", [] { return StartMagicSquare(0, 0, 0, 10); }, nullptr, nullptr, nullptr, 0, 0,
         0},
        {"square of type 3", [] { return StartMagicSquare(0, 0, 0, 3); }, "MAAM5.ASE", "N_summon_01_1.bmp",
         "star05Q_03.bmp", 26500, 31000, 0},
        {"square of type 4", [] { return StartMagicSquare(0, 0, 0, 4); }, nullptr, nullptr, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the effects of the row before and empties their slots, so the next three land in
        // slots 0 to 2 again. The loop variable is a reference to the pointer; with a copy the
        // table would keep the deleted address.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        c.start();
        if (!c.model) {
            EXPECT_EQ(Count(), 0);
            continue;
        }
        // Stops here unless there are exactly three, because the next lines read the slots by
        // number without a check for null.
        ASSERT_EQ(Count(), 3);
        const cASSAEFFECT* model = LiveEffectTable[0];
        const cASSAEFFECT* ground = LiveEffectTable[1];
        const cASSAEFFECT* star = LiveEffectTable[2];
        EXPECT_STREQ(model->FileName, c.model);
        // The number of pictures times the steps each is shown, so the whole animation lasts 80
        // steps however it is divided. That is half the ground picture's life of 160.
        EXPECT_EQ(model->AniCount * model->AniDelay, 80);
        EXPECT_STREQ(ground->FileName, c.ground);
        EXPECT_EQ(ground->SizeW, c.groundWidth);
        // Only circle type 10 turns its ground picture, by 100; the other rows that draw expect 0.
        EXPECT_EQ(ground->SpinSpeed.y, c.spin);
        EXPECT_EQ(ground->Life, 160);
        EXPECT_EQ(ground->FaceMode, FACE_MODE_ORIENTED);
        EXPECT_STREQ(star->FileName, c.star);
        EXPECT_EQ(star->SizeW, c.starWidth);
        EXPECT_EQ(star->MaxAlpha, 120);
        EXPECT_EQ(ground->Pos.y, 1500);
    }
}

// Two starters keep a count of their calls and make their special record only at every 16th and
// every 9th. The call numbers expected here assume that both counts stand at 0 when the test
// begins.
TEST_F(OlderEffectStartersTest, EveryNthCallStartersAct) {
    const smVEC3 p{0, 0, 0};
    std::vector<int> trailCalls, glowCalls;
    for (int call = 1; call <= 40; ++call) {
        // No updates run in this loop, so records are only added. A higher count after the call
        // therefore means that this very call made one.
        const int before = InUse(RECORD_KIND_MONSTER_SPARK_TRAIL);
        StartMonsterSparkTrail(&p);
        if (InUse(RECORD_KIND_MONSTER_SPARK_TRAIL) > before) trailCalls.push_back(call);
        const int glowsBefore = InUse(RECORD_KIND_MONSTER_GLOW);
        StartMonsterLightGlow(&p);
        if (InUse(RECORD_KIND_MONSTER_GLOW) > glowsBefore) glowCalls.push_back(call);
    }
    EXPECT_EQ(trailCalls, (std::vector<int>{16, 32}));
    EXPECT_EQ(glowCalls, (std::vector<int>{9, 18, 27, 36}));
    // Kind 0 is asked for by its number; the default argument would also count the trails and the
    // 9th-call glows.
    EXPECT_EQ(InUse(0), 40) << "the plain glow at every call";
}

// Covers the two ways a bolt ends: without a target it bursts by its age, with one it bursts as
// soon as it has flown past. In both cases the bolt's record goes in the same step that makes the
// burst.
TEST_F(OlderEffectStartersTest, AMonsterBoltThatNeverPassesItsTargetBurstsAtFrame49) {
    ASSERT_EQ(StartMonsterBolt(caster.get(), nullptr), 1);
    SkillEffectRecord& bolt = SkillEffectRecords[0];
    EXPECT_EQ(bolt.Hidden, 1);
    EXPECT_EQ(bolt.Velocity.y, 600);
    int burstFrame = 0;
    for (int step = 0; step < 60 && !burstFrame; ++step) {
        // Worked out before the update, because the bolt's record is freed in the step that bursts
        // and its frame could not be relied on afterwards.
        const int frame = bolt.Frame + 1;
        Updates(1);
        if (InUse(RECORD_KIND_BOLT_BURST) > 0) burstFrame = frame;
    }
    EXPECT_EQ(burstFrame, 49);
    EXPECT_EQ(InUse(RECORD_KIND_MONSTER_BOLT), 0);

    ClearSkillEffectRecords();
    // Aimed at a target close by, it passes it in x and z at its seventh step.
    auto near = MakeUnit(4, caster->pX - 2000, 0, caster->pZ - 2000);
    StartMonsterBolt(caster.get(), near.get());
    // Six steps leave the bolt in flight and the seventh ends it. Checking both sides pins the
    // exact step, far ahead of frame 49.
    Updates(6);
    EXPECT_EQ(InUse(RECORD_KIND_MONSTER_BOLT), 1);
    Updates(1);
    EXPECT_EQ(InUse(RECORD_KIND_MONSTER_BOLT), 0);
    EXPECT_EQ(InUse(RECORD_KIND_BOLT_BURST), 4);
}

TEST_F(OlderEffectStartersTest, ARecordHasPassedItsTargetOnceBeyondItInBothXAndZ) {
    // The target stands at x = z = 0 here; the line is 1000 beyond it on the positive side,
    // whichever way the record moves.
    auto mark = MakeUnit(5, 0, 0, 0);
    // For each axis the line is at 1000. Moving up, a record is past it from 1000 on; moving down,
    // from 1000 or less. In the last row x is 1500 and rising, z is 200 and falling, so both are
    // past and the result is 1.
    const struct Case {
        const char* name;
        int x, z, vx, vz;
        int passed;
    } cases[] = {
        {"short of the line moving up", 999, 1000, 10, 10, 0},
        {"on the line moving up", 1000, 1000, 10, 10, 1},
        {"only x beyond", 1000, 999, 10, 10, 0},
        {"still above the line moving down", 1001, 1001, -10, -10, 0},
        {"on the line moving down", 1000, 1000, -10, -10, 1},
        {"x moving up, z moving down", 1500, 200, 10, -10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh zeroed record for every case. The test keeps what it found in the record itself,
        // so a reused one would carry the passes of an earlier case into the next.
        SkillEffectRecord r{};
        r.Target = mark.get();
        r.Pos = {c.x, 0, c.z};
        r.Velocity = {c.vx, 0, c.vz};
        EXPECT_EQ(HasPassedTarget(&r), c.passed);
    }
    // The counts stay: x passed at one step and z at a later one is a pass.
    SkillEffectRecord r{};
    r.Target = mark.get();
    r.Velocity = {10, 0, 10};
    r.Pos = {2000, 0, 0};
    EXPECT_EQ(HasPassedTarget(&r), 0);
    // Now x is back at 0 and no longer beyond the line, yet the result is 1: the pass in x was
    // noted in the call before and z adds the second.
    r.Pos = {0, 0, 2000};
    EXPECT_EQ(HasPassedTarget(&r), 1);
    // Both passes are already noted in this record, so the 0 can only come from the check for a
    // target.
    r.Target = nullptr;
    EXPECT_EQ(HasPassedTarget(&r), 0) << "no target";
}

TEST_F(OlderEffectStartersTest, BiggerSpearSparksShowTheSpearImagesInTurn) {
    // Gives the seven images the numbers 101 to 107, so the number on a face tells which image it
    // shows.
    for (int i = 0; i < 7; ++i)
        VigorSpearImages[i] = 101 + i;
    const smVEC3 p{0, 0, 0};
    StartBiggerSpearSparks(&p);
    SkillEffectRecord& r = SkillEffectRecords[0];
    EXPECT_EQ(r.Face.material, 101);
    std::vector<int> shown;
    for (int step = 0; step < 18; ++step) {
        Updates(1);
        // Samples the image after steps 1, 4, 7, 10, 13 and 16, once in every three, which gives
        // the six values compared below.
        if (step % 3 == 1) shown.push_back(r.Face.material); // the frames change at 3, 6, 9 ...
    }
    // The run begins at 101, is at 103 by the first sample, and starts over with 101 after the
    // seventh image. The last sample is there to check that wrap.
    EXPECT_EQ(shown, (std::vector<int>{103, 104, 105, 106, 107, 101}));
    // The images are global and the numbers made up, so they are set back to 0 before another test
    // can draw with them.
    std::memset(VigorSpearImages, 0, sizeof VigorSpearImages);
}

TEST_F(OlderEffectStartersTest, EachFaceStarterGivesItsRecordsTheirLook) {
    // This test writes over seven global image sets, and each is held by its own guard for the
    // length of the test.
    ScopedBytes<decltype(FarinaImages)> farina{FarinaImages};
    ScopedBytes<decltype(AgonyImages)> agony{AgonyImages};
    ScopedBytes<decltype(MultiSparkImages)> multi{MultiSparkImages};
    ScopedBytes<decltype(VigorSpearImages)> spear{VigorSpearImages};
    ScopedBytes<decltype(ShieldStrikeImages)> shield{ShieldStrikeImages};
    ScopedBytes<decltype(PublicLightImages)> light{PublicLightImages};
    ScopedBytes<decltype(MonParticleImages)> mon{MonParticleImages};
    // Every image of every set its own number, so that a record shows which one it took.
    auto number = [](int32_t* set, int n, int first) {
        for (int i = 0; i < n; ++i)
            set[i] = first + i;
    };
    // The hundreds name the set and the rest is the index in it: 703 is MonParticleImages[3] and
    // 208 is AgonyImages[8]. No set has more than 12 images, so the ranges can't overlap. The
    // image 5 in some rows is simply the number passed to the starter.
    number(FarinaImages, 9, 100);
    number(AgonyImages, 11, 200);
    number(MultiSparkImages, 9, 300);
    number(VigorSpearImages, 7, 400);
    number(ShieldStrikeImages, 11, 500);
    number(PublicLightImages, 5, 600);
    number(MonParticleImages, 12, 700);
    const smVEC3 p{20 * kMap, 5 * kMap, 30 * kMap};
    // Offsets from the life are negative in many rows, so -1 or the like could not serve as a mark
    // for none. The smallest integer can't be mistaken for a real offset.
    constexpr int NONE = INT32_MIN; // no fade-out or no shrink
    // Where the fade-out or the shrink starts: a fixed frame, or the life plus an offset where both
    // take the same random value.
    struct From {
        int frame;
        bool byLife;
    };
    const From none{NONE, false};
    auto at = [](int frame) { return From{frame, false}; };
    // For starters that draw a random life and count back from it. Hit sparks live 50 to 69 steps,
    // so an offset of -22 puts the start of their fade between frames 28 and 47.
    auto life = [](int offset) { return From{offset, true}; };
    const struct Row {
        const char* name;
        std::function<void()> start;
        // The Lo and Hi values are both included in the range. Where they are equal the starter
        // uses a fixed value, as with the light flash and its life of 50.
        int kind, records, image, sizeLo, sizeHi, lifeLo, lifeHi;
        From fade;
        int fadeStep;
        From shrink;
        int shrinkStep;
        // The ranges for the angles around x and y, followed by the opacity that the face begins
        // with. A range of 0 to 0 means that the face is not turned.
        int axLo, axHi, ayLo, ayHi, alpha;
    } rows[] = {
        {"hit sparks", [&] { StartHitSparks(&p, 5, 1000, 4); }, 1003, 4, 5, 1000, 1000, 50, 69, life(-22), 10,
         none, 0, 0, 0, 0, 0, 255},
        {"Holy Body swirl", [&] { StartHolyBodySwirl(&p, 5); }, 1010, 200, 5, 200, 1199, 25, 34, life(-22),
         10, none, 0, 0, 0, 0, 0, 255},
        {"light flash", [&] { StartLightFlash(&p, 10000); }, 1004, 1, 600, 20000, 20000, 50, 50, at(28), 10,
         none, 0, 0, 0, 0, 0, 255},
        {"bolt puffs", [&] { StartBoltPuffs(&p); }, 2005, 2, 703, 3000, 3000, 5, 7, at(1), 5, life(-5), 250,
         0, 4095, 0, 4095, 255},
        {"bolt burst", [&] { StartBoltBurst(&p); }, 2008, 4, 703, 5000, 5000, 40, 59, life(-30), 5, life(-10),
         125, 2047, 4093, 0, 4095, 255},
        {"burst trail (first call)",
         [&] {
             // The image depends on how many calls came before: the first call takes image 703,
             // the third 700. The count is set inside the lambda because each row runs five times,
             // and only then does each round see the same call.
             BurstTrailCalls = 0;
             StartBurstTrail(&p);
         },
         2009, 1, 703, 5000, 5000, 20, 27, at(1), 5, at(1), 100, 2047, 4093, 0, 4095, 255},
        {"burst trail (third call)",
         [&] {
             BurstTrailCalls = 2;
             StartBurstTrail(&p);
         },
         2009, 1, 700, 5000, 5000, 20, 27, at(1), 5, at(1), 100, 2047, 4093, 0, 4095, 255},
        {"monster spark trail (16th call)",
         [&] {
             // Fifteen calls are taken as done, so this one is the 16th and makes its record.
             // Without this line most rounds would make none.
             MonsterSparkTrailCalls = 15;
             StartMonsterSparkTrail(&p);
         },
         2002, 1, 700, 3000, 3000, 40, 59, life(-30), 5, life(-10), 50, 2047, 4093, 0, 4095, 255},
        {"spark trail dot", [&] { StartSparkTrailDot(&p); }, 2003, 1, 700, 3000, 3000, 25, 34, at(1), 5,
         at(1), 20, 2047, 4093, 0, 4095, 255},
        {"monster light glow", [&] { StartMonsterLightGlow(&p); }, 0, 1, 600, 10000, 10000, 4, 4, none, 0,
         none, 0, 0, 0, 0, 0, 150},
        {"monster light glow (9th call)",
         [&] {
             // Makes this call the 9th. It makes the plain glow of kind 0 as well, which the row
             // leaves out by asking for kind 2000.
             MonsterLightGlowCalls = 8;
             StartMonsterLightGlow(&p);
         },
         2000, 1, 601, 2500, 2500, 40, 59, life(-30), 5, life(-10), 100, 0, 4095, 0, 4095, 255},
        {"Agony ember", [&] { StartAgonyEmber(&p); }, 10005, 1, 208, 500, 1499, 100, 100, at(50), 5, none, 0,
         0, 0, 0, 0, 255},
        {"Vis Tenus ember", [&] { StartVisTenusEmber(&p); }, 10019, 1, 209, 500, 1499, 100, 100, at(50), 5,
         none, 0, 0, 0, 0, 0, 255},
        {"Farina sparks", [&] { StartFarinaSparks(&p); }, 10000, 5, 106, 500, 999, 30, 39, at(15), 5, none, 0,
         -1024, 1023, 0, 4095, 255},
        {"Healing sparks", [&] { StartHealingSparks(&p, 5, 3, 500, 50, 10); }, 10014, 6, 5, 200, 699, 50, 69,
         life(-22), 10, none, 0, 0, 0, 0, 0, 255},
        {"Multi Spark trail", [&] { StartMultiSparkTrail(&p); }, 10009, 1, 306, 1500, 2999, 10, 12, at(10),
         10, at(1), 150, -1024, 1023, 0, 4095, 80},
        {"Shield Strike spark", [&] { StartShieldStrikeSpark(&p); }, 10015, 1, 501, 300, 599, 20, 29, at(10),
         10, none, 0, 0, 4095, 0, 4095, 150},
        {"Silraphim sparks", [&] { StartSilraphimSparks(&p); }, 10017, 10, 503, 500, 1499, 20, 20, none, 0,
         none, 0, -1024, 1023, 0, 4095, 255},
        {"Sword Blast sparks", [&] { StartSwordBlastSparks(&p); }, 10010, 15, 108, 700, 1199, 5, 14, at(10),
         5, life(-20), 50, -1024, 1023, 0, 4095, 255},
        {"Bigger Spear sparks", [&] { StartBiggerSpearSparks(&p); }, 10007, 5, 400, 500, 999, 20, 29, at(10),
         5, none, 0, -1024, 1023, 0, 4095, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row a few times over, so the random parts land in more than one place.
        for (int round = 0; round < 5; ++round) {
            // The table is emptied in every round, or the records of the earlier rounds would be
            // counted again.
            ClearSkillEffectRecords();
            row.start();
            std::vector<const SkillEffectRecord*> made;
            // Only the row's own kind is gathered, since some starters make records of more than
            // one kind.
            for (const SkillEffectRecord& r : SkillEffectRecords)
                if (r.InUse && r.Kind == row.kind) made.push_back(&r);
            ASSERT_EQ(int(made.size()), row.records);
            for (const SkillEffectRecord* r : made) {
                EXPECT_EQ(r->Face.material, row.image);
                EXPECT_GE(r->Face.width, row.sizeLo);
                EXPECT_LE(r->Face.width, row.sizeHi);
                EXPECT_EQ(r->Face.height, r->Face.width);
                EXPECT_GE(r->Life, row.lifeLo);
                EXPECT_LE(r->Life, row.lifeHi);
                // A row without a fade expects the period to be 0; the start and step of the fade
                // are then left unchecked.
                if (row.fade.frame == NONE) {
                    EXPECT_EQ(r->FadeOutPeriod, 0);
                } else {
                    EXPECT_EQ(r->FadeOutPeriod, 1);
                    // The random life is read back from the record and the row's offset is added.
                    // A bolt burst with a life of 45 must fade from frame 15 and, by the check
                    // below, shrink from frame 35.
                    EXPECT_EQ(r->FadeOutFrom, row.fade.frame + (row.fade.byLife ? r->Life : 0));
                    EXPECT_EQ(r->FadeOutStep, row.fadeStep);
                }
                if (row.shrink.frame == NONE) {
                    EXPECT_EQ(r->ShrinkFrom, 0);
                } else {
                    // The result may lie below 0. Sword Blast sparks live 5 to 14 steps with an
                    // offset of -20, so their shrink is set to start between -15 and -6, before
                    // their first frame.
                    EXPECT_EQ(r->ShrinkFrom, row.shrink.frame + (row.shrink.byLife ? r->Life : 0));
                    EXPECT_EQ(r->SizeStep, row.shrinkStep);
                }
                EXPECT_GE(r->Angle.x, row.axLo);
                EXPECT_LE(r->Angle.x, row.axHi);
                EXPECT_GE(r->Angle.y, row.ayLo);
                EXPECT_LE(r->Angle.y, row.ayHi);
                EXPECT_EQ(r->Face.a, row.alpha);
            }
        }
    }
}

// Checks the frame at which each record starts. A record that begins at -3 reaches any given frame
// three updates later than one that begins at 0, so a group made in one call plays out one after
// another.
TEST_F(OlderEffectStartersTest, FaceStartersStaggerAndPairTheirRecords) {
    const smVEC3 p{20 * kMap, 5 * kMap, 30 * kMap};
    StartHitSparks(&p, 5, 1000, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The delay starts over after ten records: the tenth begins at -9, the eleventh at 0 and
        // the twelfth at -1. A large group is thus spread over ten steps and no more.
        EXPECT_EQ(SkillEffectRecords[i].Frame, -(i % 10));
    }
    ClearSkillEffectRecords();
    StartBoltBurst(&p);
    // The four records of the burst come in two pairs, and the first pair runs one step behind the
    // second.
    EXPECT_EQ(SkillEffectRecords[0].Frame, -1);
    EXPECT_EQ(SkillEffectRecords[1].Frame, -1);
    EXPECT_EQ(SkillEffectRecords[2].Frame, 0);
    EXPECT_EQ(SkillEffectRecords[3].Frame, 0);
    ClearSkillEffectRecords();
    StartSilraphimSparks(&p);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The ten sparks begin at frames 1, 0, -1 and so on down to -8, one step apart with no
        // repeat.
        EXPECT_EQ(SkillEffectRecords[i].Frame, 1 - i);
    }
    ClearSkillEffectRecords();
    StartHealingSparks(&p, 5, 3, 500, 50, 10);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Pair k takes the slots 2k and 2k + 1, so the first three pairs fill slots 0 to 5.
        const SkillEffectRecord& first = SkillEffectRecords[2 * k];
        const SkillEffectRecord& copy = SkillEffectRecords[2 * k + 1];
        // Compares all the bytes, so the second record has to be a full copy of the first. Random
        // values drawn anew for it would show up here.
        EXPECT_EQ(std::memcmp(&first, &copy, sizeof first), 0) << "the pair shares its random values";
        EXPECT_EQ(first.Frame, -k);
        EXPECT_EQ(first.Fall, 10);
        EXPECT_EQ(first.Face.r, 24);
        EXPECT_EQ(first.Face.g, 107);
        EXPECT_EQ(first.Face.b, 74);
    }
    ClearSkillEffectRecords();
    StartLightFlash(&p, 10000);
    const SkillEffectRecord& flash = SkillEffectRecords[0];
    // The flash grows from its first frame by 100 a step. Its five images at 10 steps each last 50
    // steps, which is exactly the life expected of it in the table above.
    EXPECT_EQ(flash.GrowFrom, 1);
    EXPECT_EQ(flash.SizeStep, 100);
    EXPECT_EQ(flash.AniImages, PublicLightImages);
    EXPECT_EQ(flash.AniCount, 5);
    EXPECT_EQ(flash.AniDelay, 10);
    EXPECT_EQ(flash.AniFrame, 10);
}

TEST_F(OlderEffectStartersTest, ThirdAnimaSpiritsCircleTheirOwnerAndEndWithTheirTime) {
    // The second argument is a time in seconds: 2 gives the life of 140 checked below, and 1 gives
    // 70 in the next test.
    ASSERT_EQ(StartThirdAnimaEffect(caster.get(), 2), 1);
    for (int i = 0; i < 5; ++i) {
        const SkillEffectRecord& r = SkillEffectRecords[i];
        EXPECT_EQ(r.Kind, RECORD_KIND_THIRD_ANIMA);
        // The spirits start 768 apart, at 768, 1536 and so on up to 3840. With 4096 to the turn
        // this leaves a gap of 1024 between the last and the first, so the ring is not quite even.
        EXPECT_EQ(r.Phase, 768 * (i + 1));
        EXPECT_EQ(r.Life, 140);
        EXPECT_EQ(r.QuadHalfW, 1000);
        EXPECT_NE(r.Model, nullptr);
    }
    // The owner moves before the first step, so the checks below pass only if the spirits take
    // their centre from the owner at each step and not from where they were started.
    caster->pX += 5000;
    Updates(1);
    const SkillEffectRecord& first = SkillEffectRecords[0];
    EXPECT_EQ(first.Pos.y, caster->pY + 7000);
    // The circle has a radius of 4096 around the owner. The tolerance of 2 covers the rounding to
    // whole coordinates.
    EXPECT_NEAR(std::hypot(first.Pos.x - caster->pX, first.Pos.z - caster->pZ), 4096.0, 2.0);
    // The phase is read after the step, as it moves on with each one. The mask brings negative
    // angles into 0 to 4095: a phase of 768 would give -2560, which becomes 1536.
    EXPECT_EQ(first.Angle.y, (-2 * first.Phase - 1024) & 4095);
    Updates(140);
    EXPECT_EQ(InUse(), 0);
}

TEST_F(OlderEffectStartersTest, ThirdAnimaMarksItsOwnerWhileItsSpiritsRun) {
    ASSERT_EQ(StartThirdAnimaEffect(caster.get(), 1), 1);
    EXPECT_EQ(caster->thirdAnimaMark, 1) << "a party member with spirits is not cast on again";
    // The life is 70 steps for one second. After 69 the spirits and the mark are still there, and
    // the 70th step must end them and clear the mark together.
    Updates(69);
    EXPECT_EQ(caster->thirdAnimaMark, 1);
    Updates(1);
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(caster->thirdAnimaMark, 0) << "cleared when the last spirit ends";
}

// Two characters have spirits at the same time and one of them casts Spirit Elemental. The test
// runs both ways round, so the caster's spirits are once the later and once the earlier in the
// table.
TEST_F(OlderEffectStartersTest, SpiritElementalEndsOnlyItsCastersThirdAnimaSpirits) {
    // The player's spirits come first in the table: another caster's Spirit Elemental leaves them.
    struct Case {
        const char* name;
        bool casterIsPlayer;
    } cases[] = {{"another character", false}, {"the player", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSkillEffectRecords();
        // SetUp marks only the caster and the target as drawn. Without the same for the player,
        // its spirits would end by themselves and the count of bystanders would be wrong.
        player->drawnCount = 1;
        // Ten seconds make a life of 700 steps, so spirits that are gone after the single step
        // below can't have run out of time.
        StartThirdAnimaEffect(player.get(), 10);
        StartThirdAnimaEffect(caster.get(), 10);
        ASSERT_EQ(InUse(RECORD_KIND_THIRD_ANIMA), 10);
        smUNIT* spiritCaster = c.casterIsPlayer ? player.get() : caster.get();
        smUNIT* bystander = c.casterIsPlayer ? caster.get() : player.get();
        StartSpiritElementalEffect(spiritCaster, 3);
        // The count is taken one step after the cast, by which time the caster's spirits have to
        // be gone.
        Updates(1);
        int casters = 0, bystanders = 0;
        for (const SkillEffectRecord& r : SkillEffectRecords) {
            if (!r.InUse || r.Kind != RECORD_KIND_THIRD_ANIMA) continue;
            // Counted by owner, because the kind alone can't tell the spirits of the two
            // characters apart.
            casters += r.Owner == spiritCaster ? 1 : 0;
            bystanders += r.Owner == bystander ? 1 : 0;
        }
        EXPECT_EQ(casters, 0);
        EXPECT_EQ(bystanders, 5);
        EXPECT_EQ(spiritCaster->thirdAnimaMark, 0);
        EXPECT_EQ(bystander->thirdAnimaMark, 1);
    }
    ClearSkillEffectRecords();
}

TEST_F(OlderEffectStartersTest, HealingRisesOnItsOwnerAndStaysPutWithoutOne) {
    StartHealingEffect(caster.get());
    // Slot 0 holds the hidden record of the skeleton, so the healing model itself is in slot 1.
    // The assertion below confirms it before the reference is used.
    SkillEffectRecord& healing = SkillEffectRecords[1];
    ASSERT_EQ(healing.Kind, RECORD_KIND_HEALING);
    Updates(1);
    for (const SkillEffectRecord& r : SkillEffectRecords)
        EXPECT_FALSE(r.InUse && r.Hidden) << "the skeleton's record ends at once";
    // The height is built from the owner's: 7000 above it, plus 220 after the first step.
    EXPECT_EQ(healing.Pos.y, caster->pY + 7000 + 220);
    EXPECT_EQ(healing.Phase, 281);
    EXPECT_GT(InUse(RECORD_KIND_HEALING_SPARK), 0);
    // A copy, because the reference goes on showing the record as the next step changes it.
    const smVEC3 was = healing.Pos;
    // Stands for an owner that is gone. The step must then leave the place alone instead of
    // reading the unit through a null pointer.
    healing.Owner = nullptr;
    Updates(1);
    EXPECT_EQ(healing.Pos.x, was.x);
    EXPECT_EQ(healing.Pos.y, was.y);
}

// Follows the addresses of the model and its skeleton through two starts and past the end of all
// the records. The same address each time means that the file was not loaded again.
TEST_F(OlderEffectStartersTest, ModelsAndTheirSkeletonAreLoadedOncePerFile) {
    // The sample files go to the same relative path in the test's game folder, so the starter can
    // load a real model from there.
    const fs::path to = game.dir().file("image/dovarada/effect/skilleffect/healing");
    fs::create_directories(to);
    fs::copy(fs::path(GAME_DATA_DIR) / "image/dovarada/effect/skilleffect/healing", to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    StartHealingEffect(caster.get());
    ASSERT_EQ(SkillEffectRecords[0].Hidden, 1);
    // The hidden record in slot 0 holds the skeleton and slot 1 the model that is drawn. Both
    // addresses are kept for the comparisons further down.
    smMODEL* skeleton = SkillEffectRecords[0].Model;
    smMODEL* model = SkillEffectRecords[1].Model;
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(model, nullptr);
    // Finding a mesh by its name shows that the file was really read and that the model is not
    // just an empty one.
    EXPECT_NE(model->FindMesh("leaf1"), nullptr);
    // The starter must leave no current skeleton behind, or whatever is loaded next could be tied
    // to the bones of this one.
    EXPECT_EQ(GetCurrentSkeleton(), nullptr);
    Updates(1);
    StartHealingEffect(target.get());
    const SkillEffectRecord* second = Find(RECORD_KIND_HEALING, target.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Model, model) << "the second start draws the same model";
    // Searched by owner, since slot numbers can't be relied on here: the first start's records are
    // partly still running. Kind 0 on the target is its hidden skeleton record.
    const SkillEffectRecord* bones = Find(0, target.get());
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->Model, skeleton);
    // Long enough for both starts and their sparks to end, which the check after the loop
    // confirms. Only then does the third start say anything about the models outliving their
    // records.
    for (int i = 0; i < 300; ++i)
        Updates(1);
    EXPECT_EQ(InUse(), 0);
    StartHealingEffect(caster.get());
    EXPECT_EQ(SkillEffectRecords[1].Model, model) << "kept after every record that drew it ended";
}

} // namespace
} // namespace live_effect_test
