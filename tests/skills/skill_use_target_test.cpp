// Skills used on a reached target: the refusals and the fallback to the plain attack, the attacks
// each kind of row sends (single, area, box, the most targets), the raised rating, the reaches,
// Raving's repeated hits through the unit's step, the javelins' rolls, the party skills aimed at
// another player, the hit frames and the weapon tint.
#include "skills/skill_use_fixture.h"

#include "base/random_range.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "interface/interface_states.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "units/own_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace skills_test {
namespace {

constexpr uint32_t RAVING = 0x02010003;
// Tries of a use whose rolls must all hit (each hits at most 95 times in 100).
constexpr int kAttempts = 20;

// Every test here goes through UseTargetSkill or one of its neighbours. The return value is the
// contract: 1 means the step is handled and no plain attack follows, 0 means the caller goes on to
// the plain attack.
class TargetUseTest : public SkillUseTest {
  public:
    // The level is written after the base set-up, so 60 is the value the tests start with.
    void SetUp() override {
        SkillUseTest::SetUp();
        Info().level = 60;
    }
    // Marks the whole list as usable before learning the one skill, so a test that wants an
    // uncharged skill must clear bUsable after this call. A later call sets the flags again.
    SkillRecord& Ready(int classCode, uint32_t code, int level) {
        SetClass(classCode);
        for (SkillRecord& r : PlayerSkillList)
            r.bUsable = 1;
        // The level comes first because WearFor is handed the finished record.
        SkillRecord& record = Skill(code, level);
        WearFor(record);
        return record;
    }
    // The record on the right button (or the left), asked its reach as the play logic does, used.
    int UseOn(SkillRecord& record, smUNIT& target, bool left = false) {
        // With the right button under test, the left one holds the first entry of the list, so a
        // fallback meant for the left button can't be set off by the tested record.
        SelectedLeftSkill = left ? &record : &PlayerSkillList[0];
        SelectedRightSkill = left ? nullptr : &record;
        // The reach has to be asked before the use, because the use judges distance by the reach
        // kept from this call. With a default of 60 map units, a target at 30 is inside and one at
        // 90 is outside.
        Reach(record, 60 * kMap, target.smCharInfo.kind);
        return UseTargetSkill(&record, &target);
    }
};

// With no skill there is nothing to carry into the plain attack, so a word left from an earlier
// skill must be wiped or the attack would be sent as that skill.
TEST_F(TargetUseTest, WithoutASkillThePlainAttackFollowsWithAClearWord) {
    smUNIT& monster = Monster(1, 501, 30);
    // The shift binds tighter than the or: the event sits in the low byte and the level starts at
    // bit 8. Here 26 | 3 << 8 is 26 + 768 = 794.
    player_->motionEvent = 26 | 3 << 8;
    EXPECT_EQ(UseTargetSkill(nullptr, &monster), 0);
    EXPECT_EQ(player_->motionEvent, 0);
}

// Skill and target stay the same for both uses. The flag alone turns the 0 without cost into a 1
// with cost.
TEST_F(TargetUseTest, AnotherPlayerIsAttackedOnlyByThePartySkillsOrInAttackMode) {
    SkillRecord& impact = Ready(CLASS_FIGHTER, 0x02010004, 3);
    smUNIT& other = Member(1, 601, 30);
    EXPECT_EQ(UseOn(impact, other), 0);
    EXPECT_EQ(GetPlayerMana(), 500);
    // Attack mode lifts the refusal of another player as a target; the mana check below shows that
    // the skill itself now ran.
    bForceAttack = 1;
    EXPECT_EQ(UseOn(impact, other), 1);
    EXPECT_LT(GetPlayerMana(), 500);
}

// Three refusals are told apart by return value and motion: uncharged on either button, out of
// reach on the left, and a handler that says no.
TEST_F(TargetUseTest, ARefusedSkillFallsBackToThePlainAttackOnTheLeftButtonOnly) {
    smUNIT& monster = Monster(1, 501, 30);
    SkillRecord& impact = Ready(CLASS_FIGHTER, 0x02010004, 3);
    // Cleared after Ready, which has just set the flag on the whole list.
    impact.bUsable = 0; // not charged
    EXPECT_EQ(UseOn(impact, monster), 1) << "the right button does nothing";
    EXPECT_EQ(State(), MOTION_STAND);
    // The same record and the same refusal as above; the button alone decides between 1 and 0.
    EXPECT_EQ(UseOn(impact, monster, true), 0) << "the left button attacks";
    EXPECT_EQ(State(), MOTION_ATTACK);
    // The fallback above left the player attacking. Without this the next check for standing would
    // fail whatever the use did.
    player_->SetMotionIndex(STAND, 0);
    // The monster stands at 90 map units against a kept reach of 60. The fallback is then withheld
    // as well, so the answer is 1 even on the left button.
    EXPECT_EQ(UseOn(impact, Monster(2, 502, 90), true), 1) << "out of the kept reach: nothing";
    EXPECT_EQ(State(), MOTION_STAND);

    // A handler that refuses: the same fallback.
    ClearSkillState();
    // Ready makes the skill usable, so the usability test passes and the refusal has to come from
    // the handler's look at the weapon.
    SkillRecord& smash = Ready(CLASS_MECHANICIAN, 0x01020001, 2);
    // Put in after Ready, so that WearFor has already run and can't replace the bow.
    InventoryWindow::page1[0].itemCode = 0x01060100; // a bow: Great Smash refuses it
    EXPECT_EQ(UseOn(smash, monster, true), 0);
    // A handler's refusal comes before the payment, and the word stays empty so that the plain
    // attack goes out as a plain one.
    EXPECT_EQ(GetPlayerMana(), 500);
    EXPECT_EQ(player_->motionEvent, 0);
}

// Uses each skill until its roll hits, then compares the one new message with the player's word.
// The checks inside the loop hold for a hit and for a miss alike.
TEST_F(TargetUseTest, SingleAttacksCarryTheWordAndTheRaisedRatingIsPutBack) {
    struct Case {
        int classCode;
        uint32_t code;
        // The expected word is the event with the level above it: Impact at level 3 gives 27 + 768
        // = 795.
        int level, word;
        int motion;
    };
    const Case cases[] = {
        {CLASS_FIGHTER, 0x02010004, 3, 27 | 3 << 8, MOTION_SKILL},     // Impact, rating + 60
        {CLASS_MECHANICIAN, 0x01040002, 2, 59 | 2 << 8, MOTION_SKILL}, // Grand Smash
        {CLASS_ATALANTA, 0x06020002, 4, 43 | 4 << 8, MOTION_ATTACK},   // Twist Javelin, + 46 %
        {CLASS_KNIGHT, 0x05040004, 5, 60 | 5 << 8, MOTION_SKILL},      // Grand Cross
        {CLASS_ARCHER, 0x04010004, 10, 28 | 10 << 8, MOTION_ATTACK},   // Perfect Aim
        {CLASS_PIKEMAN, 0x03010004, 6, 28 | 6 << 8, MOTION_SKILL},     // Jumping Crash
    };
    // Attacks() grows over the whole test, so a row is judged by what was added beyond this count.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // The roll misses now and then (at most 95 in 100 hit): used again until it hits.
        size_t now = seen;
        // The loop ends as soon as the count moves past seen. A miss sends nothing and leaves the
        // count alone, which leads to another try.
        for (int attempt = 0; attempt < kAttempts && now == seen; ++attempt) {
            // A fresh start for each try: the previous one has spent mana, changed the motion and
            // may have left -1 in attackResult.
            ClearSkillState();
            SetStats(500, 500, 500);
            player_->SetMotionIndex(STAND, 0);
            player_->attackResult = 0;
            SkillRecord& record = Ready(c.classCode, c.code, c.level);
            smUNIT& monster = Monster(1, 501, 30);
            EXPECT_EQ(UseOn(record, monster), 1);
            // The raise may last for the roll alone. Impact rolls with 200 + 60 = 260 and must
            // leave 200 behind, also after a miss, or repeated uses would pile the bonus up.
            EXPECT_EQ(Info().attackRating, 200) << "put back after the message";
            EXPECT_EQ(State(), c.motion);
            EXPECT_EQ(player_->motionEvent, c.word);
            now = Attacks().size();
            // On a miss the motion and word are set all the same; the -1 is what tells the running
            // attack to stop.
            if (now == seen) {
                EXPECT_EQ(player_->attackResult, -1) << "a missed roll stops the attack";
            }
        }
        const std::vector<AttackTaken> attacks = Attacks();
        // Fails when one use sent two messages, and also when all the tries missed.
        ASSERT_EQ(attacks.size(), seen + 1);
        EXPECT_EQ(attacks.back().target, 501);
        EXPECT_EQ(attacks.back().word, c.word);
        seen = attacks.size();
    }
}

// Checks what these rows leave on the player (word, chosen motion, repeat speed, cost) and not the
// messages, so no retry for missed rolls is needed.
TEST_F(TargetUseTest, MotionRowsTakeTheirEventAndSpeedAndSomeFallBackAfterwards) {
    struct Case {
        int classCode;
        uint32_t code;
        int level, event, speed;
    };
    // Rows with speed 0 expect the value the loop writes beforehand. The others must replace it,
    // either with a fixed number or with what the shared speed functions return.
    const Case cases[] = {
        {CLASS_MECHANICIAN, 0x01100003, 2, 92, 70},
        {CLASS_FIGHTER, 0x02100001, 3, 90, GetSkillMotionSpeedBonus(6, 1)},
        {CLASS_PIKEMAN, 0x03100004, 1, 93, GetSkillMotionSpeed(6)},
        {CLASS_ARCHER, 0x04100002, 4, 91, 120},
        {CLASS_KNIGHT, 0x05100002, 5, 91, 80},
        {CLASS_PRIESTESS, 0x07080003, 2, 76, 0},
        {CLASS_PRIESTESS, 0x07100001, 6, 90, 80},
        {CLASS_MAGICIAN, 0x08100003, 7, 92, 90},
        {CLASS_PIKEMAN, 0x03100002, 2, 91, GetSkillMotionSpeed(6)},
        {CLASS_ARCHER, 0x04020003, 3, 43, 120},
        {CLASS_ARCHER, 0x04100003, 2, 92, 100},
        {CLASS_ARCHER, 0x04100004, 5, 93, GetSkillMotionSpeedBonus(6, 1)},
        {CLASS_PRIESTESS, 0x07080001, 3, 74, 0},
        {CLASS_PRIESTESS, 0x07100002, 4, 91, 80},
        {CLASS_MAGICIAN, 0x08080004, 2, 77, 0},
        {CLASS_MAGICIAN, 0x08100001, 1, 90, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        SetStats(500, 500, 500);
        player_->SetMotionIndex(STAND, 0);
        // Zeroed for each row, or the speed of the row before could satisfy a row that sets none.
        player_->motionRepeatSpeed = 0;
        SkillRecord& record = Ready(c.classCode, c.code, c.level);
        // On the left button: a row that falls back afterwards finds the player in its motion, so
        // no attack can start and the step is done either way.
        EXPECT_EQ(UseOn(record, Monster(1, 501, 30), true), 1);
        EXPECT_EQ(player_->motionEvent, c.event | c.level << 8);
        EXPECT_EQ(MotionChosenFor(), c.event);
        EXPECT_EQ(player_->motionRepeatSpeed, c.speed);
        // Checks that something was paid, not how much.
        EXPECT_LT(GetPlayerMana(), 500);
    }
}

// Puts units just inside and just outside the edges of each shape and compares the ids in the area
// message. A changed radius or box size shows up as a wrong set.
TEST_F(TargetUseTest, AreaBoxAndMostTargetRowsListTheUnitsTheirShapeHolds) {
    // Monsters along the line to the target (east) and beside it.
    struct Place {
        // Places are in map units with the player at the origin; the target stands at 30, 0 in
        // every row.
        uint32_t id;
        int x, z;
    };
    struct Case {
        const char* name;
        int classCode;
        uint32_t code;
        int level;
        std::vector<Place> others;
        // A set, because the order in which the units are listed is not part of what is checked.
        std::set<int32_t> listed;
        int32_t primary; // 0 none; the target's id when it is the main target
        bool fromTarget; // the message's centre is the target's position, else the player's
    };
    // Edges are tested one unit either way. A radius of 72 round the target at 30 reaches 102, so
    // 101 is in and 103 is out. Tornado's radius is 30 + 8 = 38 round the player, so 37 is in and
    // 39 is out. The Sword Blast box takes 39 to the side but not 41, so its 40 counts from the
    // middle line, and -20 behind the player is out.
    const Case cases[] = {
        {"Brandish: 72 around the target",
         CLASS_KNIGHT,
         0x05020002,
         2,
         {{602, 30 + 71, 0}, {603, 30, 71}, {604, 30 + 73, 0}},
         {501, 602, 603},
         0,
         true},
        {"Sword Blast: the box ahead, 40 wide, 134 long",
         CLASS_KNIGHT,
         0x05010001,
         2,
         {{602, 133, 0}, {603, 60, 39}, {604, 135, 0}, {605, 60, 41}, {606, -20, 0}},
         {501, 602, 603},
         501,
         false},
        {"Lightning javelin: 100 around the target",
         CLASS_ATALANTA,
         0x06040003,
         1,
         {{602, 129, 0}, {603, 131, 0}},
         {501, 602},
         501,
         true},
        {"Tornado: the target's distance + 8 around the player",
         CLASS_PIKEMAN,
         0x03020002,
         1,
         {{602, 0, 37}, {603, 0, -39}},
         {501, 602},
         0,
         false},
        {"Frame Wave: the box 60 wide, 340 long",
         CLASS_MAGICIAN,
         0x08080002,
         1,
         {{602, 339, 0}, {603, 341, 0}},
         {501, 602},
         0,
         false},
        {"Fire Ball: 70 around the target",
         CLASS_MAGICIAN,
         0x08010004,
         1,
         {{602, 99, 0}, {603, 101, 0}},
         {501, 602},
         501,
         true},
        {"X Rage: 105 around the target",
         CLASS_ATALANTA,
         0x06080002,
         2,
         {{602, 134, 0}, {603, 136, 0}},
         {501, 602},
         0,
         true},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSkillState();
        // Targets held from the row before are let go before their units are overwritten below.
        ReleaseAttackTargets();
        player_->SetMotionIndex(STAND, 0);
        // Rows use different numbers of monsters, up to slot 6. Without the wipe, leftovers of a
        // longer row would stand inside the next row's shape.
        for (int slot = 1; slot < 8; ++slot)
            OtherUnits[slot] = smUNIT{};
        SkillRecord& record = Ready(c.classCode, c.code, c.level);
        smUNIT& monster = Monster(1, 501, 30);
        // The box shapes lie ahead of the player, so the heading decides what they hold. It is
        // worked out from scaled positions, while Monster takes plain map units.
        player_->angleY = smHeadingTo(0, 0, 30 * kMap, 0); // facing the target
        // Slot 1 belongs to the target; the bystanders follow it.
        int slot = 2;
        for (const Place& p : c.others)
            Monster(slot++, p.id, p.x, p.z);
        ASSERT_EQ(UseOn(record, monster), 1);
        const std::vector<AreaTaken> areas = Areas();
        // One use sends one area message, however many units it lists.
        ASSERT_EQ(areas.size(), seen + 1);
        const AreaTaken& a = areas.back();
        EXPECT_EQ(a.ids, c.listed);
        EXPECT_EQ(a.primary, c.primary);
        // The target stands at x = 30 and the player at 0, so x alone tells which of them is the
        // centre.
        EXPECT_EQ(a.x, c.fromTarget ? 30 * kMap : 0);
        // Compares the event part alone; the level and variant bits of the two words may differ.
        EXPECT_EQ(EventCodeOf(a.word), EventCodeOf(player_->motionEvent));
        seen = areas.size();
    }
}

// Offers more monsters in range than the level allows and checks the bounds of the list, not its
// exact size.
TEST_F(TargetUseTest, TheMostTargetRowsStopAtTheirLevelsCount) {
    SkillRecord& cyclone = Ready(CLASS_FIGHTER, 0x02080003, 1); // Cyclone Strike: 5 within 100
    smUNIT& monster = Monster(1, 501, 30);
    // Eight monsters at x = -50 with z from 0 to 35. The farthest is about 61 units from the
    // player, so all lie within 100 and the count, not the distance, is what limits the list.
    for (int i = 0; i < 8; ++i)
        Monster(2 + i, 700 + i, -50, i * 5).smCharInfo.level = 1;
    ASSERT_EQ(UseOn(cyclone, monster), 1);
    const std::vector<AreaTaken> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].primary, 501);
    // The main target is listed besides the picked ones, which is why the upper bound is 5 + 1 =
    // 6.
    EXPECT_EQ(areas[0].ids.count(501), 1u) << "the target is added to the list";
    EXPECT_LE(areas[0].ids.size(), 6u) << "at most five picked, and the target";
    EXPECT_GE(areas[0].ids.size(), 2u);
}

// GetSkillRange has two results: the returned reach, where 0 means that the default applies, and
// the copy in KeptSkillReach that a later use is judged by.
TEST_F(TargetUseTest, TheReachOfSkillsIsKeptWithTheDefaultAndTheKind) {
    // Reaches count 256 to a map unit. Some are fixed: Sword Blast at level 3 is 88 * 256 = 22528,
    // which beats 20000 but yields to 25000. Others add to the default: Expansion at level 2 gives
    // 20000 + 2736 = 22736.
    const struct {
        uint32_t code;
        int level, range, reach;
    } cases[] = {
        {0x03020002, 1, 12800, 50 * 256}, // Tornado, not below the default
        {0x03020002, 1, 12801, 0},        //   below it: the default
        {0x05010001, 3, 20000, 88 * 256}, // Sword Blast
        {0x05010001, 3, 25000, 0},
        {0x01010002, 10, 12800, 3 * 256 * 72},           // Mechanic Bomb
        {0x03020004, 2, 20000, 20000 + 7200 * 38 / 100}, // Expansion
        {0x04100001, 1, 12800, 12800 + 300 * 256},       // Evade Shot
        {0x08020003, 0, 12800, 140 * 256},               // Enchant Weapon, at level 0 too
        {0x05040003, 0, 12800, 120 * 256},               // Holy Incantation
        {0x08010004, 0, 12800, 0},                       // Fire Ball needs its level
        {0x08010004, 5, 12800, (163 + 12) * 256},
        {0x06100004, 2, 12800, 12800 + 25 * 256}, // Snippy Fear
        {0x02010003, 10, 12800, 0},               // Raving: the default
    };
    for (const auto& c : cases) {
        // A copy of the template, so that writing the level leaves the shared table as it was for
        // other tests.
        SkillRecord record = *FindSkillTemplate(c.code);
        record.nLevel = c.level;
        EXPECT_EQ(GetSkillRange(&record, c.range, 1), c.reach)
            << std::hex << c.code << std::dec << " " << c.level;
        // The default and the kind are kept even in the rows that return 0.
        EXPECT_EQ(KeptSkillReach.range, c.range);
        EXPECT_EQ(KeptSkillReach.kind, 1);
    }
    // Level 3 with a very long default: the return value would be the default's, so the kept field
    // is checked instead.
    SkillRecord tornado = *FindSkillTemplate(0x03020002);
    tornado.nLevel = 3;
    GetSkillRange(&tornado, 99999, 0);
    // At level 3 the skill's own reach is 56 * 256 = 14336, far below 99999, and is still
    // remembered.
    EXPECT_EQ(KeptSkillReach.extended, 56 * 256) << "kept even when the default is longer";
    EXPECT_EQ(KeptSkillReach.kind, 0);
}

// The rows of skills used on the player alone: on a target the step is handled and nothing starts,
// no word, no motion, no message and no cost.
TEST_F(TargetUseTest, SelfSkillRowsHandleTheStepAndDoNothing) {
    // One class with several codes, since the expectation is the same for all of them.
    struct Case {
        int classCode;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {CLASS_MECHANICIAN,
         {0x01010001, 0x01010003, 0x01020002, 0x01020003, 0x01080002, 0x01080003, 0x01080004, 0x01100001,
          0x01100002, 0x01100004}},
        {CLASS_FIGHTER, {0x02020003, 0x02080002, 0x02100004}},
        {CLASS_PIKEMAN, {0x03010001, 0x03020001, 0x03080003, 0x03100003}},
        {CLASS_ARCHER, {0x04010001, 0x04020002, 0x04080001, 0x04080004}},
        {CLASS_KNIGHT, {0x05010002, 0x05020001, 0x05020004, 0x05040002, 0x05080002, 0x05080003}},
        {CLASS_ATALANTA, {0x06020001, 0x06080001, 0x06080003, 0x06100003}},
        {CLASS_PRIESTESS,
         {0x07020002, 0x07020003, 0x07020004, 0x07040002, 0x07040003, 0x07080002, 0x07080004, 0x07100003,
          0x07100004}},
        {CLASS_MAGICIAN,
         {0x08010001, 0x08010003, 0x08040001, 0x08040002, 0x08040003, 0x08040004, 0x08080001, 0x08080003}},
        {CLASS_ASSASSIN,
         {0x10010003, 0x10020002, 0x10020003, 0x10020004, 0x10040003, 0x10040004, 0x10080002, 0x10080003,
          0x10100001}},
        {CLASS_MARTIAL_ARTIST, {0x20040001, 0x20080002, 0x20100004}},
        {CLASS_SHAMAN,
         {0x50010003, 0x50020003, 0x50020004, 0x50040001, 0x50040002, 0x50080001, 0x50080003, 0x50080004,
          0x50100001}},
    };
    for (const Case& c : cases) {
        for (uint32_t code : c.codes) {
            // Both buttons matter: on the left a 0 would start a plain attack, so these rows must
            // answer 1 there too.
            for (bool left : {false, true}) {
                SCOPED_TRACE(testing::Message() << std::hex << code << (left ? " left" : " right"));
                ClearSkillState();
                SetStats(500, 500, 500);
                player_->SetMotionIndex(STAND, 0);
                // Cleared so that the check for 0 below shows this use wrote no speed.
                player_->motionRepeatSpeed = 0;
                SkillRecord& record = Ready(c.classCode, code, 4);
                EXPECT_EQ(UseOn(record, Monster(1, 501, 30), left), 1);
                EXPECT_EQ(player_->motionEvent, 0);
                EXPECT_EQ(State(), MOTION_STAND);
                EXPECT_EQ(player_->motionRepeatSpeed, 0);
                EXPECT_EQ(GetPlayerMana(), 500);
            }
        }
    }
    // Checked once at the end: both lists gather over the whole test, so a message from any row or
    // button would show here.
    EXPECT_TRUE(Attacks().empty());
    EXPECT_TRUE(Areas().empty());
}

// The Assassin's, Martial artist's and Shaman's attacks that end in the common tail: the word with
// the level, the skill motion chosen for the event, speed 70 and the cost taken.
TEST_F(TargetUseTest, ClassFunctionTailsTakeTheirEventTheSkillMotionAndSpeedSeventy) {
    struct Case {
        int classCode;
        uint32_t code;
        int event;
    };
    // In this table the event follows from the code. The second byte gives the base (01: 26, 02:
    // 42, 04: 58, 08: 74, 10: 90), and the last byte minus 1 is added, so 0x20040003 gives 58 + 2
    // = 60. This is no general rule: Impact, 0x02010004, has 27 and not 29.
    const Case cases[] = {
        {CLASS_ASSASSIN, 0x10010001, 26},       {CLASS_ASSASSIN, 0x10010002, 27},
        {CLASS_ASSASSIN, 0x10010004, 29},       {CLASS_ASSASSIN, 0x10020001, 42},
        {CLASS_ASSASSIN, 0x10080001, 74},       {CLASS_ASSASSIN, 0x10100002, 91},
        {CLASS_ASSASSIN, 0x10100004, 93},       {CLASS_MARTIAL_ARTIST, 0x20010001, 26},
        {CLASS_MARTIAL_ARTIST, 0x20010003, 28}, {CLASS_MARTIAL_ARTIST, 0x20010004, 29},
        {CLASS_MARTIAL_ARTIST, 0x20020003, 44}, {CLASS_MARTIAL_ARTIST, 0x20040002, 59},
        {CLASS_MARTIAL_ARTIST, 0x20040003, 60}, {CLASS_MARTIAL_ARTIST, 0x20080001, 74},
        {CLASS_MARTIAL_ARTIST, 0x20080003, 76}, {CLASS_MARTIAL_ARTIST, 0x20080004, 77},
        {CLASS_MARTIAL_ARTIST, 0x20100003, 92}, {CLASS_SHAMAN, 0x50010001, 26},
        {CLASS_SHAMAN, 0x50010002, 27},         {CLASS_SHAMAN, 0x50020001, 42},
        {CLASS_SHAMAN, 0x50020002, 43},         {CLASS_SHAMAN, 0x50040003, 60},
        {CLASS_SHAMAN, 0x50040004, 61},         {CLASS_SHAMAN, 0x50080002, 75},
        {CLASS_SHAMAN, 0x50100002, 91},         {CLASS_SHAMAN, 0x50100003, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        SetStats(500, 500, 500);
        player_->SetMotionIndex(STAND, 0);
        // Starts from 0, so the 70 below must come from this use.
        player_->motionRepeatSpeed = 0;
        SkillRecord& record = Ready(c.classCode, c.code, 3);
        EXPECT_EQ(UseOn(record, Monster(1, 501, 30)), 1) << "on the right button the step is handled";
        EXPECT_EQ(player_->motionEvent, c.event | 3 << 8);
        EXPECT_EQ(MotionChosenFor(), c.event);
        EXPECT_EQ(player_->motionRepeatSpeed, 70);
        EXPECT_LT(GetPlayerMana(), 500);
    }
}

// Every skill with a reach of its own, unlearned, at its first and at its last level, against a
// default of 20000 (and the two that give way to a longer default, against a shorter one too).
TEST_F(TargetUseTest, EverySkillsReachByLevelAgainstTheDefault) {
    // Unlearned skills give 0, except those whose fixed reach ignores the level, such as
    // 0x08020003 with 140 * 256 = 35840. A fixed reach can also be shorter than the default:
    // 0x10010004 at level 1 gives 12800 against 20000. Added reaches move with the default:
    // 0x04100001 gives 20000 + 76800 = 96800.
    const struct {
        uint32_t code;
        int level, range, reach;
    } cases[] = {
        {0x01010002, 0, 20000, 0},
        {0x01010002, 1, 20000, 38400},
        {0x01010002, 10, 20000, 55296},
        {0x01020004, 0, 20000, 0},
        {0x01020004, 1, 20000, 35840},
        {0x01020004, 10, 20000, 35840},
        {0x08020003, 0, 20000, 35840},
        {0x08020003, 1, 20000, 35840},
        {0x08020003, 10, 20000, 35840},
        {0x02100002, 0, 20000, 0},
        {0x02100002, 1, 20000, 48640},
        {0x02100002, 10, 20000, 48640},
        {0x03020002, 0, 20000, 0},
        {0x03020002, 1, 20000, 0},
        {0x03020002, 10, 20000, 0},
        {0x03020002, 1, 12800, 12800},
        {0x03020004, 0, 20000, 0},
        {0x03020004, 1, 20000, 22160},
        {0x03020004, 10, 20000, 27344},
        {0x04040004, 0, 20000, 0},
        {0x04040004, 1, 20000, 27680},
        {0x04040004, 10, 20000, 36896},
        {0x04080003, 0, 20000, 0},
        {0x04080003, 1, 20000, 22560},
        {0x04080003, 10, 20000, 34080},
        {0x04100001, 0, 20000, 0},
        {0x04100001, 1, 20000, 96800},
        {0x04100001, 10, 20000, 96800},
        {0x04100002, 0, 20000, 0},
        {0x04100002, 1, 20000, 25120},
        {0x04100002, 10, 20000, 36640},
        {0x05010001, 0, 20000, 0},
        {0x05010001, 1, 20000, 20480},
        {0x05010001, 10, 20000, 29696},
        {0x05010001, 1, 12800, 20480},
        {0x05040003, 0, 20000, 30720},
        {0x05040003, 1, 20000, 30720},
        {0x05040003, 10, 20000, 30720},
        {0x06010001, 0, 20000, 28160},
        {0x06010001, 1, 20000, 28160},
        {0x06010001, 10, 20000, 28160},
        {0x06040004, 0, 20000, 0},
        {0x06040004, 1, 20000, 22560},
        {0x06040004, 10, 20000, 34080},
        {0x06100001, 0, 20000, 0},
        {0x06100001, 1, 20000, 51200},
        {0x06100001, 10, 20000, 51200},
        {0x08010002, 0, 20000, 0},
        {0x08010002, 1, 20000, 51200},
        {0x08010002, 10, 20000, 51200},
        {0x06040002, 0, 20000, 51200},
        {0x06040002, 1, 20000, 51200},
        {0x06040002, 10, 20000, 51200},
        {0x07040004, 0, 20000, 51200},
        {0x07040004, 1, 20000, 51200},
        {0x07040004, 10, 20000, 51200},
        {0x06100004, 0, 20000, 0},
        {0x06100004, 1, 20000, 25120},
        {0x06100004, 10, 20000, 36640},
        {0x07010002, 0, 20000, 43520},
        {0x07010002, 1, 20000, 43520},
        {0x07010002, 10, 20000, 43520},
        {0x07010003, 0, 20000, 53760},
        {0x07010003, 1, 20000, 53760},
        {0x07010003, 10, 20000, 53760},
        {0x07010004, 0, 20000, 40960},
        {0x07010004, 1, 20000, 40960},
        {0x07010004, 10, 20000, 40960},
        {0x07020002, 0, 20000, 40960},
        {0x07020002, 1, 20000, 40960},
        {0x07020002, 10, 20000, 40960},
        {0x07040001, 0, 20000, 58880},
        {0x07040001, 1, 20000, 58880},
        {0x07040001, 10, 20000, 58880},
        {0x07100002, 0, 20000, 58880},
        {0x07100002, 1, 20000, 58880},
        {0x07100002, 10, 20000, 58880},
        {0x08010004, 0, 20000, 0},
        {0x08010004, 1, 20000, 41728},
        {0x08010004, 10, 20000, 48640},
        {0x08020002, 0, 20000, 0},
        {0x08020002, 1, 20000, 43520},
        {0x08020002, 10, 20000, 52736},
        {0x08020004, 0, 20000, 0},
        {0x08020004, 1, 20000, 47360},
        {0x08020004, 10, 20000, 58880},
        {0x10010001, 0, 20000, 0},
        {0x10010001, 1, 20000, 25600},
        {0x10010001, 10, 20000, 25600},
        {0x10010004, 0, 20000, 0},
        {0x10010004, 1, 20000, 12800},
        {0x10010004, 10, 20000, 19712},
        {0x50010001, 0, 20000, 0},
        {0x50010001, 1, 20000, 46080},
        {0x50010001, 10, 20000, 46080},
        {0x07010001, 0, 20000, 46080},
        {0x07010001, 1, 20000, 46080},
        {0x07010001, 10, 20000, 46080},
        {0x50010002, 0, 20000, 0},
        {0x50010002, 1, 20000, 41728},
        {0x50010002, 10, 20000, 48640},
        {0x50020001, 0, 20000, 0},
        {0x50020001, 1, 20000, 47360},
        {0x50020001, 10, 20000, 58880},
        {0x50040004, 0, 20000, 0},
        {0x50040004, 1, 20000, 38400},
        {0x50040004, 10, 20000, 38400},
        {0x50100002, 0, 20000, 0},
        {0x50100002, 1, 20000, 38400},
        {0x50100002, 10, 20000, 38400},
        {0x50080002, 0, 20000, 0},
        {0x50080002, 1, 20000, 47360},
        {0x50080002, 10, 20000, 58880},
        // A level past the tables: only a learned level counts, but a per-level table has no entry.
        {0x01020004, 11, 20000, 35840},
        {0x01010002, 11, 20000, 0},
    };
    for (const auto& c : cases) {
        // An otherwise empty record: the reach may depend on the code and the level, but on no
        // other field.
        SkillRecord record{};
        record.dwCode = c.code;
        record.nLevel = c.level;
        EXPECT_EQ(GetSkillRange(&record, c.range, 0), c.reach)
            << std::hex << c.code << std::dec << " level " << c.level << " default " << c.range;
    }
}

// Raving's motion played through the own character's step: every restart sends its next hit.
class RavingTest : public TargetUseTest {
  public:
    // Prepares the player so that Main() can run its motion: a model to play, local control so
    // that the own character's step is taken, and an empty step state.
    void SetUp() override {
        TargetUseTest::SetUp();
        player_->bodyModel = &model_;
        player_->controller = UNIT_CONTROL_LOCAL;
        OwnStep = {};
    }
    void TearDown() override {
        // model_ is a member of this derived fixture and is destroyed before the inherited
        // members, so the player must not keep a pointer to it.
        player_->bodyModel = nullptr;
        TargetUseTest::TearDown();
    }
    // Steps the player until it stands again.
    void PlayOut() {
        // The limit keeps a motion that never ends from hanging the run; the check below then
        // reports it.
        for (int i = 0; i < 2000 && State() != MOTION_STAND; ++i)
            player_->Main();
        EXPECT_EQ(State(), MOTION_STAND);
    }
    smMODEL model_;
    // Constructed with the fixture, so it takes OwnStep before SetUp overwrites it.
    testing_support::ScopedBytes<sOWN_STEP_STATE> ownStep_{OwnStep};
};

// Checks the hits per level, the speed that goes with them and the life lost. The first hit goes
// out in the use itself, the others from the restarts of the motion in Main().
TEST_F(RavingTest, RavingHitsByItsLevelAndEachHitDrainsItsShareOfLife) {
    // With 1000 life one per mille is one point, so level 10 loses 4 * 37 = 148 to its hits.
    const struct { int level, hits, perMille; } cases[] = {{1, 2, 10}, {2, 2, 13}, {4, 3, 19}, {10, 4, 37}};
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Each hit rolls (at most 95 in 100 hit): the motion is played again until all of them hit.
        size_t sent = 0;
        // A try counts only when all its hits landed, because the life expected below assumes the
        // full number of drains.
        for (int attempt = 0; attempt < kAttempts && sent != static_cast<size_t>(c.hits); ++attempt) {
            ClearSkillState();
            player_->SetMotionIndex(STAND, 0);
            SkillRecord& raving = Ready(CLASS_FIGHTER, RAVING, c.level);
            // Life goes back to 1000 for each try, so the last check sees the losses of the final
            // try alone.
            SetStats(1000, 500, 500);
            smUNIT& monster = Monster(1, 501, 30);
            // Enough life to outlast the repeats; a target that dies early ends them and would
            // spoil the count.
            monster.smCharInfo.life = monster.smCharInfo.lifeMax = 30000;
            ASSERT_EQ(UseOn(raving, monster), 1);
            EXPECT_EQ(State(), MOTION_ATTACK);
            EXPECT_EQ(player_->motionEvent, 26 | c.level << 8);
            EXPECT_EQ(player_->motionRepeatCount, c.hits);
            // Two hits give 110, three 120 and four 130; in these rows the lower limit of 100
            // doesn't come into play.
            EXPECT_EQ(player_->motionRepeatSpeed, std::max(100, c.hits * 10 + 90));
            EXPECT_EQ(PlayerSkillState.holdCounter, 150);
            // The use gets its target as an argument, but the later hits find theirs through
            // actionTarget. It must be set before the motion is stepped.
            player_->actionTarget = &monster;
            PlayOut();
            const std::vector<AttackTaken> attacks = Attacks();
            // Counts the first hit from the use together with those from the played motion.
            sent = attacks.size() - seen;
            EXPECT_LE(sent, static_cast<size_t>(c.hits));
            for (size_t i = seen; i < attacks.size(); ++i)
                EXPECT_EQ(attacks[i].word, 26 | c.level << 8);
            seen = attacks.size();
        }
        ASSERT_EQ(sent, static_cast<size_t>(c.hits));
        // Paid once for the use, apart from the drain of each hit.
        const int cost = RavingLifeCost(c.level, 1000);
        EXPECT_EQ(GetPlayerLife(), 1000 - cost - c.hits * c.perMille)
            << "the use's cost and each hit's drain";
    }
}

// Covers two limits: the drain stops at 1 life, and the repeats send nothing once the target is
// dead.
TEST_F(RavingTest, RavingNeverTakesTheLastPointOfLifeAndStopsOnADeadTarget) {
    size_t sent = 0;
    for (int attempt = 0; attempt < kAttempts && sent == 0; ++attempt) {
        ClearSkillState();
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& raving = Ready(CLASS_FIGHTER, RAVING, 10);
        SetStats(1000, 500, 500);
        // Lowered after SetStats, so that the amounts still come from 1000 life while just 40 are
        // left.
        Info().life = 40;
        smUNIT& monster = Monster(1, 501, 30);
        monster.smCharInfo.life = monster.smCharInfo.lifeMax = 30000;
        ASSERT_EQ(UseOn(raving, monster), 1);
        sent = Attacks().size();
        // The first hit missed, so neither the drain nor the repeats can be checked; try again.
        if (!sent) continue;
        // The use leaves 3 points. The full drain would make that -34, so the limit is what keeps
        // the player alive.
        EXPECT_EQ(GetPlayerLife(), 1) << "40 - 37 for the use, then the first hit's 37 stops at 1";
        player_->actionTarget = &monster;
        // Killed between the hits: from here on the restarts must neither send a message nor drain
        // any life.
        monster.smCharInfo.life = 0; // dead before the second hit
        PlayOut();
        EXPECT_EQ(Attacks().size(), 1u);
        EXPECT_EQ(GetPlayerLife(), 1);
    }
    // Fails when all the tries missed, in which case the checks inside the loop never ran.
    EXPECT_EQ(sent, 1u);
}

// The rolls are steered by the seed: one seed makes all three javelins miss, another makes two of
// them hit, so no retries are needed.
TEST_F(TargetUseTest, SplitJavelinsThatAllMissSendNothingAndStopTheAttack) {
    SkillRecord& split = Ready(CLASS_ATALANTA, 0x06040001, 5);
    smUNIT& monster = Monster(1, 501, 30);
    // Level, defence and rating are pushed far against the player to make misses common, though a
    // hit must stay possible for the second seed.
    monster.smCharInfo.level = 100;
    monster.smCharInfo.defence = 100000;
    Info().attackRating = 0;
    // Computed after the rating is set, because the call passes nothing but the monster's numbers.
    const int chance = CalcHitRate(monster.smCharInfo.level, monster.smCharInfo.defence);
    // Seeds whose next three rolls all miss, and whose rolls hit twice.
    auto rolls = [&](unsigned seed) {
        // Draws the way the use is expected to: three rolls of 0 to 99 right after seeding. If the
        // use took another random number before its rolls, the seeds found here would no longer
        // fit.
        win_srand(seed);
        int hits = 0;
        for (int i = 0; i < 3; ++i)
            hits += RandomRange(0, 99) < chance;
        return hits;
    };
    // 0 stands for not found, which is why the search starts at seed 1. It stops once both seeds
    // are known.
    unsigned missing = 0, twice = 0;
    for (unsigned seed = 1; seed < 1000 && (!missing || !twice); ++seed) {
        const int hits = rolls(seed);
        if (!hits && !missing) missing = seed;
        if (hits == 2 && !twice) twice = seed;
    }
    ASSERT_TRUE(missing && twice) << "chance " << chance;

    // Seeded again right before the use, as the search has moved the generator on.
    win_srand(missing);
    EXPECT_EQ(UseOn(split, monster), 1);
    EXPECT_EQ(player_->attackResult, -1);
    EXPECT_TRUE(Attacks().empty());
    // The rating is put back after a complete miss too.
    EXPECT_EQ(Info().attackRating, 0);

    // Clears the -1 and the motion of the missed throw before the second one.
    player_->SetMotionIndex(STAND, 0);
    player_->attackResult = 0;
    win_srand(twice);
    EXPECT_EQ(UseOn(split, monster), 1);
    const std::vector<AttackTaken> attacks = Attacks();
    // Two hits travel in one message. The word is 58 + 5 * 256 + 2 * 4096 = 9530.
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].word, 58 | 5 << 8 | 2 << 12) << "the hits ride in the variant bits";
    EXPECT_EQ(attacks[0].value1, 2) << "and in the first value";
    EXPECT_EQ(MotionChosenFor(), 58);
}

// Three uses: on a monster that can't be held, on one that can, and while a hold is already
// marked. The middle one alone may cost mana or set the word.
TEST_F(TargetUseTest, VisTenusTakesNoHoldAndNoCostOfTheMonstersItCannotHold) {
    SkillRecord& vis = Ready(CLASS_MAGICIAN, 0x08100002, 3);
    smUNIT& immune = Monster(1, 501, 30);
    // This code is what sets the monster apart from the second one; the skill, the player and the
    // distance are the same.
    immune.smCharInfo.monsterCode = 8624;
    EXPECT_EQ(UseOn(vis, immune), 1);
    EXPECT_EQ(GetPlayerMana(), 500);
    EXPECT_EQ(player_->motionEvent, 0);

    smUNIT& monster = Monster(2, 502, 30);
    EXPECT_EQ(UseOn(vis, monster), 1);
    // The exact cost, built from the same functions as in the game, so the discounts count as
    // well.
    EXPECT_EQ(GetPlayerMana(), 500 - DiscountedManaCost(SkillManaCost(&vis), CurrentSkillDiscounts()));
    EXPECT_EQ(player_->motionEvent, 91 | 3 << 8);

    player_->SetMotionIndex(STAND, 0);
    // Set by hand, so the last check doesn't depend on whether the use above left a mark.
    PlayerSkillState.visTenusMark = 1;
    const int mana = GetPlayerMana();
    EXPECT_EQ(UseOn(vis, monster), 1);
    EXPECT_EQ(GetPlayerMana(), mana) << "a held mark: nothing";
}

// On the left button an accepted use and a refused one both return 0. The word tells them apart:
// filled, the plain attack carries the skill; empty, it is just an attack.
TEST_F(TargetUseTest, AShamansAttackOnTheLeftButtonLeavesItsWordToThePlainAttack) {
    SkillRecord& bolt = Ready(CLASS_SHAMAN, 0x50010001, 4);
    smUNIT& monster = Monster(1, 501, 30);
    EXPECT_EQ(UseOn(bolt, monster, true), 0);
    // 26 + 4 * 256 = 1050 stays on the player for the attack that follows.
    EXPECT_EQ(player_->motionEvent, 26 | 4 << 8);
    EXPECT_EQ(MotionChosenFor(), 26);
    EXPECT_LT(GetPlayerMana(), 500);

    // On the right button the skill is all there is.
    player_->SetMotionIndex(STAND, 0);
    EXPECT_EQ(UseOn(bolt, monster), 1);
    EXPECT_EQ(player_->motionEvent, 26 | 4 << 8);

    // Refused on the left: the plain attack with an empty word.
    player_->SetMotionIndex(STAND, 0);
    // The second number is the mana. At 0 the skill is refused before its word is written.
    SetStats(500, 0, 500);
    EXPECT_EQ(UseOn(bolt, monster, true), 0);
    EXPECT_EQ(player_->motionEvent, 0);
    EXPECT_EQ(State(), MOTION_ATTACK);
}

// Casts the skills on a member, then shows that a marked member and a monster are both handled
// without a message.
TEST_F(TargetUseTest, PartySkillsAimedAtAnotherPlayerTellTheServerWhoItIs) {
    smUNIT& member = Member(1, 601, 30);
    const struct {
        int classCode;
        uint32_t code;
        int level;
        // After the first number come the level, the member's id and an extra value, which is
        // Spirit elemental's level for Third Anima and 0 for the others.
        CastTaken cast;
    } cases[] = {
        {CLASS_ATALANTA, 0x06100001, 3, {90, 3, 601, 0}},          // Talaria
        {CLASS_PRIESTESS, SKILL_VIRTUAL_LIFE, 2, {61, 2, 601, 0}}, //
        {CLASS_MAGICIAN, SKILL_THIRD_ANIMA, 4, {93, 4, 601, 6}},   // with Spirit elemental's level
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& record = Ready(c.classCode, c.code, c.level);
        // Third Anima's message carries the level of this second skill, so it has to be learned
        // before the use.
        if (c.code == SKILL_THIRD_ANIMA) Skill(SKILL_SPIRIT_ELEMENTAL, 6);
        EXPECT_EQ(UseOn(record, member), 1);
        // The record remembers whom it was cast on.
        EXPECT_EQ(record.dwTargetId, 601);
        const std::vector<CastTaken> casts = Casts();
        ASSERT_EQ(casts.size(), seen + 1);
        EXPECT_EQ(casts.back(), c.cast);
        seen = casts.size();

        // Not on a monster, and not twice on the same member.
        player_->SetMotionIndex(STAND, 0);
        // Third Anima is marked by a field of the unit, the others by an effect. The field is
        // cleared at the end of the row because the same member serves all of them.
        if (c.code == SKILL_THIRD_ANIMA)
            member.thirdAnimaMark = 1;
        else
            MarkEffect(&member, c.code);
        // The answer is still 1 for a member who has the effect: handled, but nothing is sent.
        EXPECT_EQ(UseOn(record, member), 1);
        EXPECT_EQ(UseOn(record, Monster(2, 502, 30)), 1);
        EXPECT_EQ(Casts().size(), seen);
        member.thirdAnimaMark = 0;
    }
}

// Healing goes out as an ordinary attack message, so it is checked as one. There is no retry loop
// because no roll can miss.
TEST_F(TargetUseTest, HealingAPartyMemberIsAnAttackWithoutTheRollAndHolyMindSendsItsOwnMessage) {
    smUNIT& member = Member(1, 601, 30);
    SkillRecord& healing = Ready(CLASS_PRIESTESS, 0x07010001, 3);
    // Worn after Ready, so that this wand's numbers are the ones the message takes.
    sITEM& wand = Wear(1, 0x01040100);
    wand.info.attackMin = 5;
    wand.info.attackMax = 9;
    EXPECT_EQ(UseOn(healing, member), 1);
    const std::vector<AttackTaken> attacks = Attacks();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].target, 601);
    EXPECT_EQ(attacks[0].word, 26 | 3 << 8);
    // The two values are the wand's lowest and highest attack, unchanged.
    EXPECT_EQ(attacks[0].value1, 5);
    EXPECT_EQ(attacks[0].value2, 9);

    player_->SetMotionIndex(STAND, 0);
    // Skill alone is enough here: Ready has already set the class and marked the list usable.
    SkillRecord& mind = Skill(0x07010004, 4);
    smUNIT& monster = Monster(2, 502, 30);
    EXPECT_EQ(UseOn(mind, monster), 1);
    constexpr uint32_t HOLY_MIND = 0x484700D3;
    ASSERT_TRUE(PeerTook(HOLY_MIND));
    const net_test::PeerMessage m = LastTaken(HOLY_MIND);
    // The size is checked first, so that the words read below lie within the message.
    ASSERT_EQ(m.bytes.size(), 24u);
    EXPECT_EQ(m.Word(8), 15);
    // At level 4 this comes to 32. The two words after it name the target and then the sender.
    EXPECT_EQ(m.Word(12), 23 + 3 * 3);
    EXPECT_EQ(m.Word(16), 502);
    EXPECT_EQ(m.Word(20), static_cast<int32_t>(kOwnId));
}

// bOutOfReach is raised only when the handler itself gives up on a distant target, so the two
// refusals below must leave different marks.
TEST_F(TargetUseTest, ExpansionOutOfReachOnTheLeftButtonMarksThePlayLogic) {
    SkillRecord& expansion = Ready(CLASS_PIKEMAN, 0x03020004, 2);
    Info().mana = 0;
    SelectedLeftSkill = &expansion;
    // Asked directly and not through UseOn, which would keep a reach based on 60 map units. The
    // monster at 200 lies beyond it.
    GetSkillRange(&expansion, 40 * kMap, UNIT_KIND_MONSTER);
    smUNIT& far = Monster(1, 501, 200);
    // The usability test refuses first (no mana): that path is the plain fallback, not the mark.
    EXPECT_EQ(UseTargetSkill(&expansion, &far), 1);
    EXPECT_EQ(bOutOfReach, 0);
    // Full mana gets past the usability test, and no stamina makes the handler refuse. The return
    // value stays 1, so the flag is the one difference.
    SetStats(500, 500, 0); // the usability test passes; the handler wants stamina
    EXPECT_EQ(UseTargetSkill(&expansion, &far), 1);
    EXPECT_EQ(bOutOfReach, 1);
}

// The speed grows by 18 a level from 60: level 4 gives 72 + 60 = 132.
TEST_F(TargetUseTest, ChargingSkillsHoldTheChargeAndTheirSpeedRisesWithTheLevel) {
    SkillRecord& phoenix = Ready(CLASS_ARCHER, 0x04080003, 4);
    smUNIT& monster = Monster(1, 501, 30);
    EXPECT_EQ(UseOn(phoenix, monster), 1);
    EXPECT_EQ(SkillChargeHeld, 1);
    EXPECT_EQ(player_->motionEvent, 75 | 4 << 8);
    EXPECT_EQ(player_->motionRepeatSpeed, 2 * 9 * 4 + 60);
}

// Calls the hit frame directly, without stepping a motion, so what is sent depends on the class,
// the word and the target set up here.
TEST_F(TargetUseTest, TheHitFramesOfRepeatedMotionsSendTheirHits) {
    struct Case {
        const char* name;
        int classCode, word;
        bool alive;
        int attacks, areas;
        // The loop writes 7 beforehand, so 7 means that the frame left the field alone, 0 that a
        // rolled hit was sent, and -1 that the roll missed.
        int attackResult;
        int life; // of the player afterwards, from 1000
    };
    // The same event means different things by class: 26 drains for a Fighter and does nothing for
    // a Knight. Level and variant matter too: 26 without level bits sends nothing, and bit 12
    // turns Elemental Shot from one arrow into an area.
    const Case cases[] = {
        {"Raving, draining 22 per mille", CLASS_FIGHTER, 26 | 5 << 8, true, 1, 0, 0, 978},
        {"Raving on a dead target", CLASS_FIGHTER, 26 | 5 << 8, false, 0, 0, 7, 1000},
        {"Raving without a level", CLASS_FIGHTER, 26, true, 0, 0, 7, 1000},
        {"Avalanche", CLASS_ARCHER, 44 | 2 << 8, true, 1, 0, 0, 1000},
        {"Elemental Shot, one arrow", CLASS_ARCHER, 58 | 2 << 8, true, 1, 0, 0, 1000},
        {"Elemental Shot, the burst", CLASS_ARCHER, 58 | 2 << 8 | 1 << 12, true, 0, 1, 7, 1000},
        {"Bomb shot", CLASS_ARCHER, 60 | 2 << 8, false, 0, 1, 7, 1000},
        {"Critical Hit", CLASS_PIKEMAN, 27 | 2 << 8, true, 1, 0, 0, 1000},
        {"Storm javelin", CLASS_ATALANTA, 61 | 2 << 8, true, 0, 1, 7, 1000},
        {"an event without hits", CLASS_KNIGHT, 26 | 2 << 8, true, 0, 0, 7, 1000},
    };
    size_t attacks = 0, areas = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rolled hit that misses stops the attack: the frame is played again until it hits.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            SetClass(c.classCode);
            SetStats(1000, 500, 500);
            smUNIT& monster = Monster(1, 501, 30);
            // A second unit in range, so that an attack on one target and one on an area have the
            // same surroundings.
            Monster(2, 502, 50); // within every area and box from the player or the target
            monster.smCharInfo.life = c.alive ? 100 : 0;
            player_->actionTarget = &monster;
            player_->angleY = smHeadingTo(0, 0, 30 * kMap, 0);
            // A count the frame can be seen to cut short.
            player_->motionRepeatCount = 3;
            player_->attackResult = 7;
            EXPECT_EQ(PlayerSkillHitFrame(c.word, player_.get()), 1);
            const size_t sent = Attacks().size() - attacks;
            // Brought up to date before a miss leads to another try, so the next difference starts
            // from the right count.
            attacks = Attacks().size();
            // Rows that expect a rolled attack are the ones tried again; area rows and silent rows
            // are judged at the first frame.
            if (c.attacks && !sent) {
                EXPECT_EQ(player_->attackResult, -1);
                continue;
            }
            EXPECT_EQ(sent, static_cast<size_t>(c.attacks));
            EXPECT_EQ(player_->attackResult, c.attackResult);
            // The condition groups as (alive or areas) ? 3 : 0. A dead target ends the repeats of
            // Raving, but Bomb shot goes on because its area doesn't need a living target.
            EXPECT_EQ(player_->motionRepeatCount, c.alive || c.areas ? 3 : 0);
            EXPECT_EQ(Areas().size() - areas, static_cast<size_t>(c.areas));
            areas = Areas().size();
            EXPECT_EQ(GetPlayerLife(), c.life);
            break;
        }
    }
}

// The class and the event choose the tint. The return value is separate from it: Pikeman's 60
// changes the glow and still returns 0.
TEST_F(TargetUseTest, SomeFighterAndPikemanEventsTintTheWeaponGlow) {
    const struct {
        int classCode, word;
        int result;
        int tint[3];
    } cases[] = {
        {CLASS_FIGHTER, 26 | 3 << 8, 1, {256, -64, -64}},
        {CLASS_FIGHTER, 27, 1, {256, 256, -64}},
        {CLASS_FIGHTER, 42, 1, {256, -64, 256}},
        {CLASS_FIGHTER, 43, 1, {-64, 256, 128}},
        {CLASS_PIKEMAN, 27, 1, {256, -64, 256}},
        {CLASS_PIKEMAN, 60, 0, {256, -64, -64}},
        {CLASS_FIGHTER, 44, 0, {0, 0, 0}},
        {CLASS_PIKEMAN, 26, 0, {0, 0, 0}},
        {CLASS_KNIGHT, 26, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Written straight to the class field, since the tint needs no learned skill or worn
        // weapon.
        Info().classCode = c.classCode;
        // Starts from 10 and not from 0 to show that the tint is added to what is there: 10 - 64 =
        // -54, with no stop at 0.
        WeaponGlowTint[0] = WeaponGlowTint[1] = WeaponGlowTint[2] = 10;
        EXPECT_EQ(ApplySkillWeaponTint(c.word), c.result) << c.classCode << " " << c.word;
        EXPECT_EQ(WeaponGlowTint[0], 10 + c.tint[0]);
        EXPECT_EQ(WeaponGlowTint[1], 10 + c.tint[1]);
        EXPECT_EQ(WeaponGlowTint[2], 10 + c.tint[2]);
    }
}

} // namespace
} // namespace skills_test
