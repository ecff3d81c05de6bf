// The use handlers: every class row bound to the shape its skill belongs to, and what each shape
// takes, adds, stops and refuses.
#include "skills/skill_use_fixture.h"

#include "items/stat_bonus.h"
#include "skills/skill_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace skills_test {
namespace {

// The members of each shape as the skills' documentation lists them.
const std::map<SkillUseHandler, std::vector<uint32_t>>& ShapeMembers() {
    // The map is built on the first call and shared by reference afterwards. Several tests below
    // walk its lists, so adding a code here also puts it through the duration or recompute checks
    // of its shape. A code goes under one handler only, and a change in the number of codes means
    // changing both 220s in the binding test.
    static const std::map<SkillUseHandler, std::vector<uint32_t>> members = {
        {UsePlainSkill,
         {0x01040002, 0x01080001, 0x01100001, 0x01100003, 0x02040002, 0x02040004, 0x02080001, 0x02080003,
          0x02100001, 0x02100002, 0x02100003, 0x03040001, 0x03040004, 0x03080001, 0x03080002, 0x03080004,
          0x03100001, 0x03100002, 0x03100004, 0x04040001, 0x04040003, 0x04040004, 0x04080003, 0x04080004,
          0x04100001, 0x04100002, 0x04100003, 0x04100004, 0x05010001, 0x05010004, 0x05020002, 0x05020003,
          0x05040003, 0x05040004, 0x05080004, 0x05080001, 0x05100001, 0x05100002, 0x05100003, 0x06010001,
          0x06010002, 0x06010004, 0x06020002, 0x06020003, 0x06020004, 0x06040001, 0x06040003, 0x06040004,
          0x06080001, 0x06080002, 0x06080004, 0x06100002, 0x06100004, 0x07010001, 0x07010002, 0x07010003,
          0x07010004, 0x07020002, 0x07020004, 0x07040001, 0x07040002, 0x07040003, 0x07040004, 0x07080001,
          0x07080002, 0x07080003, 0x07100001, 0x07100002, 0x08010002, 0x08010004, 0x08020002, 0x08020003,
          0x08020004, 0x08040002, 0x08080002, 0x08080004, 0x08100001, 0x08100003, 0x10010001, 0x10010002,
          0x10010004, 0x10020001, 0x10020003, 0x10040001, 0x10040002, 0x10080001, 0x10080003, 0x10080004,
          0x10100001, 0x10100002, 0x10100003, 0x10100004, 0x20010001, 0x20010003, 0x20010004, 0x20020002,
          0x20020003, 0x20040002, 0x20040003, 0x20040004, 0x20080001, 0x20080003, 0x20080004, 0x20100002,
          0x20100003, 0x50010001, 0x50010002, 0x50020001, 0x50020003, 0x50040001, 0x50040002, 0x50040003,
          0x50040004, 0x50080002, 0x50080004, 0x50100001, 0x50100002, 0x50100003}},
        {UsePassiveRecalcSkill,
         {0x01010004, 0x02010001, 0x02010002, 0x03010002, 0x03020003, 0x04010002, 0x04020001}},
        {UsePassiveSkill,
         {0x01040003, 0x02080004, 0x03040003, 0x04080002, 0x05010003, 0x05040001, 0x06010003, 0x07020001,
          0x08020001, 0x08100002, 0x10010003, 0x10020004, 0x10080002, 0x20010002, 0x20020004, 0x20100001,
          0x50010004, 0x50100004}},
        {UseTimedSkill,
         {0x01040001, 0x01040004, 0x01080002, 0x01080003, 0x01100002, 0x01100004, 0x02040001, 0x02040003,
          0x02080002, 0x02100004, 0x03040002, 0x03080003, 0x03100003, 0x04040002, 0x05010002, 0x05020001,
          0x05020004, 0x05040002, 0x05080002, 0x05080003, 0x06020001, 0x06080003, 0x07020003, 0x07080004,
          0x08010003, 0x08040001, 0x08040003, 0x08040004, 0x10020002, 0x10040003, 0x10040004, 0x20020001,
          0x20040001, 0x20080002, 0x20100004, 0x50020004, 0x50080003}},
        {UseSummonSkill, {0x01080004, 0x08080001, 0x04080001, 0x06100003, 0x50080001}},
        {UseDurationSkill,
         {0x05100004, 0x07100003, 0x07100004, 0x06100001, 0x08100004, 0x08080003, 0x50010003, 0x50020002}},
        {UseSelfTestingSkill,
         {0x01010001, 0x01010002, 0x01010003, 0x01020001, 0x01020002, 0x01020003, 0x01020004,
          0x02010003, 0x02010004, 0x02020001, 0x02020002, 0x02020003, 0x02020004, 0x03010001,
          0x03010003, 0x03010004, 0x03020001, 0x03020002, 0x03020004, 0x04010001, 0x04010003,
          0x04010004, 0x04020002, 0x04020003, 0x04020004}},
        {UseAgony, {0x08010001}},
        {UseTriumphOfValhalla, {0x06040002}},
    };
    return members;
}

// Turns the shape lists into a map from code to handler, then walks the definition table against
// it. The two counts work together: the first counts list entries, the second the distinct codes
// met in the table. Since a table code missing from the lists stops the test, 220 on both sides
// means lists and table hold the same codes.
TEST(SkillUseHandlersBinding, EveryClassRowNamesTheShapeItsSkillBelongsToAndNoOtherRowNamesOne) {
    std::map<uint32_t, SkillUseHandler> shapeOf;
    size_t listed = 0;
    for (const auto& [handler, codes] : ShapeMembers())
        for (uint32_t code : codes) {
            // A failed emplace keeps the handler stored first, so a code listed twice is reported
            // here and still has one shape to compare below.
            EXPECT_TRUE(shapeOf.emplace(code, handler).second) << std::hex << code << " is in two shapes";
            ++listed;
        }
    EXPECT_EQ(listed, 220u);
    std::set<uint32_t> bound;
    for (int row = 0; row < SKILL_TABLE_ROWS; ++row) {
        const SkillDefinition& def = SkillDefinitionTable[row];
        if (row >= CLASS_SKILL_ROWS) {
            // Rows from CLASS_SKILL_ROWS on must carry no shape at all. They skip the lookup,
            // which would otherwise fail on codes that the lists do not hold.
            EXPECT_EQ(def.nUseShape, SKILL_USE_NONE) << "row " << row;
            continue;
        }
        const auto shape = shapeOf.find(def.dwCode);
        // This has to stop the test rather than just record a failure, because the next check
        // reads through the iterator.
        ASSERT_NE(shape, shapeOf.end()) << std::hex << def.dwCode << " belongs to no shape";
        EXPECT_EQ(SkillUseHandlerOf(def.nUseShape), shape->second) << std::hex << def.dwCode;
        // A set, so a code that stood in two rows would count once and could not make up for a
        // listed code that has no row.
        bound.insert(def.dwCode);
    }
    EXPECT_EQ(bound.size(), 220u) << "every listed skill has a row";
}

// Runs a skill's handler directly on a row of the player's list, without the activation step in
// front of it. That lets a test set up states the activation would turn away, such as too little
// mana for a plain skill. The scoped members put the self-cast flag and the random state back
// after each test.
class HandlerTest : public SkillTest {
  public:
    // The record of the player's list at a level, made current, its handler run.
    int Use(SkillRecord& record) {
        // Handlers take no argument and find their skill through lpCurrentSkill, so it must point
        // at the record before the handler runs.
        lpCurrentSkill = &record;
        // Handlers answer 1 for a use and 0 for a refusal. The -1 for a record without a handler
        // matches neither, so a missing binding cannot pass as a refusal.
        return SkillUseHandlerOf(record.Def.nUseShape) ? RunShapeHandler(record) : -1;
    }
    // Learns the row again on each call and returns a reference into the list itself, so changes
    // made by the handler show through it. The search starts at row 1. An unknown code records a
    // failure without stopping the test, and row 0 is handed back so that the caller still has a
    // valid reference.
    SkillRecord& Row(uint32_t code, int level) {
        for (int row = 1; row < PLAYER_SKILL_ROWS; ++row)
            if (PlayerSkillList[row].dwCode == code) return Learn(row, level);
        ADD_FAILURE() << std::hex << code;
        return PlayerSkillList[0];
    }
    // FindRunningSkill answers the slot number plus one, with 0 for not running: an answer of 1
    // means RunningSkillList[0]. The pointer leads into the live list, so look the skill up again
    // after a use that may have ended or added a copy.
    const SkillRecord* RunningOf(uint32_t code) {
        const int slot = SkillWindow::FindRunningSkill(code);
        return slot ? &RunningSkillList[slot - 1] : nullptr;
    }
    // Weapon kinds with the low half left at zero. The tests OR in 0x100 or 0x200 to get the item
    // code for Wear, whose first argument is the hand: 1 for the weapon, 2 for a shield.
    static constexpr uint32_t AXE = 0x01010000, CLAW = 0x01020000, BOW = 0x01060000, SHIELD = 0x02040000;
    testing_support::ScopedValue<int32_t> triumph_{TriumphSelfCast, 0};
    // A fixed seed makes the random effect values below come out the same on every run.
    testing_support::ScopedRandState rand_{7u};
};

// Uses the skill twice because one use cannot show everything. With 5 mana the first shows that a
// shortage does not refuse the skill and that mana stops at 0. With 500 mana the second shows the
// exact amount taken.
TEST_F(HandlerTest, APlainSkillPaysItsLevelsCostWithoutTestingManaStaminaOrWeapon) {
    SetClass(6);                             // Knight
    SkillRecord& blast = Row(0x05010001, 3); // Sword Blast
    // Any value other than 0 would do: it makes the restart of the charge visible after the use.
    blast.nChargePeriod = 17;
    SetStats(500, 5, 500); // too little mana: the activation tested it already
    const int stamina = GetPlayerStamina();
    EXPECT_EQ(Use(blast), 1);
    EXPECT_EQ(GetPlayerMana(), 0) << "the cost clamps at 0";
    EXPECT_EQ(GetPlayerStamina(), stamina - SkillStaminaCost(&blast));
    EXPECT_EQ(blast.nChargePeriod, 0);
    EXPECT_EQ(blast.nUseCount, 1);

    SetStats(500, 500, 500);
    EXPECT_EQ(Use(blast), 1);
    // Mana tables are indexed by level minus one, so level 3 pays entry 2.
    EXPECT_EQ(GetPlayerMana(), 500 - blast.Def.lpManaTable[2]);
}

// Checks the duration in two places: on the player's own record, which each of these skills fills
// in, and on the running copy, which only the timed and summon shapes make. Metal Armor at level
// 10 gives 120 + 20 x 9 = 300 seconds, while the summon has 360 at level 4, off that formula.
TEST_F(HandlerTest, TimedAndDurationSkillsTakeTheDurationOfTheirLevel) {
    struct Case {
        int classCode;
        uint32_t code;
        int level, seconds;
        bool running; // a running copy is made
    };
    const Case cases[] = {
        {2, SKILL_METAL_ARMOR, 10, 300, true}, {6, 0x05020001, 10, 240, true}, // Holy Valor
        {2, SKILL_COMPLETION, 10, 93, true},   {2, SKILL_COMPLETION, 3, 32, true},
        {6, 0x05020001, 1, 60, true},          {7, 0x08080003, 10, 22, false}, // Destruction
        {10, 0x50010003, 10, 12, false},       {10, 0x50020002, 5, 3, false},  // Soul Manacle
        {6, 0x05100004, 10, 300, false},       {2, 0x01080004, 4, 360, true},  // Metal Glolem
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " level " << c.level);
        // Each case starts with no running skills, so a copy found afterwards was made by this
        // use.
        ClearSkillState();
        SetClass(c.classCode);
        SkillRecord& record = Row(c.code, c.level);
        EXPECT_EQ(Use(record), 1);
        EXPECT_EQ(record.nDurationSec, c.seconds);
        const SkillRecord* running = RunningOf(c.code);
        ASSERT_EQ(running != nullptr, c.running);
        if (running) {
            EXPECT_EQ(running->nDurationSec, c.seconds);
            EXPECT_EQ(running->nLevel, c.level);
        }
    }
}

// Covers each code of the two shapes at both ends of the level range. Codes missing from the
// special table must give 120 seconds at level 1 and 300 at level 10. The special functions are
// only asked for those two levels: the one for Completion answers 93 for anything above level 1,
// although level 3 lasts 32 seconds in the test before.
TEST_F(HandlerTest, EveryTimedAndDurationSkillReadsItsOwnDurationColumn) {
    // The class whose list holds a code, by the code's group.
    const std::map<uint32_t, int> classOfGroup = {{0x01, 2}, {0x02, 1},  {0x03, 4}, {0x04, 3},
                                                  {0x05, 6}, {0x06, 5},  {0x07, 8}, {0x08, 7},
                                                  {0x10, 9}, {0x20, 11}, {0x50, 10}};
    // The columns that are not 120 + 20 x (level - 1).
    const std::map<uint32_t, std::function<int(int)>> special = {
        {0x05020001, [](int l) { return 60 + 20 * (l - 1); }}, // Holy Valor
        {0x01080002, [](int l) { return l == 1 ? 16 : 93; }},  // Completion
        {0x08080003, [](int l) { return 2 + 2 * l; }},         // Destruction
        {0x50010003, [](int l) { return 2 + l; }},             // Curse Lazy
        {0x50020002, [](int l) { return (l + 1) / 2; }},       // Soul Manacle
    };
    for (SkillUseHandler shape : {UseTimedSkill, UseDurationSkill})
        for (uint32_t code : ShapeMembers().at(shape))
            for (int level : {1, 10}) {
                SCOPED_TRACE(testing::Message() << std::hex << code << std::dec << " level " << level);
                ClearSkillState();
                // The top byte of a code is its group: 0x05020001 gives 0x05, held by class 6. A
                // group missing from the map makes at() throw, which fails the test instead of
                // trying the wrong class.
                SetClass(classOfGroup.at(code >> 24));
                SkillRecord& record = Row(code, level);
                EXPECT_EQ(Use(record), 1);
                const auto s = special.find(code);
                EXPECT_EQ(record.nDurationSec,
                          s != special.end() ? s->second(level) : 120 + 20 * (level - 1));
            }
}

// Detects the recompute by its trace: it leaves SavedPlayerInfo equal to the player's current
// info. The test spoils that copy before each use and compares it afterwards. A new member of
// these shapes is expected to recompute unless its code is added to the exception list.
TEST_F(HandlerTest, OnlyTheMembersThatRecomputeTheStatsDoAndMuspellPaysBeforeItsCopy) {
    const std::map<uint32_t, int> classOfGroup = {{0x01, 2}, {0x02, 1},  {0x03, 4}, {0x04, 3},
                                                  {0x05, 6}, {0x06, 5},  {0x07, 8}, {0x08, 7},
                                                  {0x10, 9}, {0x20, 11}, {0x50, 10}};
    // The members that leave the derived stats alone; every other member of these shapes
    // recomputes them.
    const std::set<uint32_t> noRecompute = {
        0x03040002, 0x05010002, 0x05020001, 0x05080002, 0x07020003, 0x07080004, 0x08040001, // timed
        0x10020002, 0x10040003, 0x10040004, 0x20020001,                                     //
        0x08080001,                                                                         // Fire Element
        0x05100004, 0x07100003, 0x07100004, 0x08100004, 0x08080003, 0x50010003, 0x50020002, // duration only
    };
    const SkillUseHandler shapes[] = {UsePassiveRecalcSkill, UsePassiveSkill, UseTimedSkill, UseSummonSkill,
                                      UseDurationSkill};
    for (SkillUseHandler shape : shapes)
        for (uint32_t code : ShapeMembers().at(shape)) {
            SCOPED_TRACE(testing::Message() << std::hex << code);
            ClearSkillState();
            SetClass(classOfGroup.at(code >> 24));
            Wear(1, AXE | 0x100); // the recompute ends Power Enhancement in bare hands
            SkillRecord& record = Row(code, 2);
            // A marker that the cost resets to 0. The value the running copy holds then tells
            // whether the copy was made before or after the payment.
            record.nChargePeriod = 9;
            // Passive skills are left out by their shape, so none of their codes stand in the
            // exception list. Among the duration-only skills just 0x06100001 is expected to
            // recompute.
            const bool recompute = shape != UsePassiveSkill && noRecompute.count(code) == 0;
            // Has to come after the class, weapon and row are set up, so that whatever those steps
            // leave in the saved info is overwritten and a match can only come from the use.
            std::memset(static_cast<void*>(&SavedPlayerInfo), 0xA5, sizeof SavedPlayerInfo);
            EXPECT_EQ(Use(record), 1);
            const bool recomputed = std::memcmp(&SavedPlayerInfo, &Info(), sizeof SavedPlayerInfo) == 0;
            EXPECT_EQ(recomputed, recompute);
            // Passive and duration-only skills make no running copy, so there is no snapshot to
            // look at.
            if (shape != UseTimedSkill && shape != UseSummonSkill) continue;
            const SkillRecord* running = RunningOf(code);
            ASSERT_NE(running, nullptr);
            // The copy is a snapshot: it shows the charge restart only when the cost came first.
            EXPECT_EQ(running->nChargePeriod, code == 0x07080004 ? 0 : 9);
        }
}

// Each case puts the rival in the running list first, then uses the skill and expects the rival
// gone. Only the directions in the table are checked: the two mutual pairs have a row each way,
// the others a single row.
TEST_F(HandlerTest, TimedSkillsThatStopTheirRivalsEndThem) {
    struct Case {
        int classCode;
        uint32_t code, rival;
    } cases[] = {
        {2, 0x01040001, 0x01020002}, // Metal Armor ends Maximize
        {2, 0x01040004, 0x01010001}, // Spark Shield ends Extreme Shield
        {1, 0x02040001, 0x02040003}, // Concentration and Swift Axe end each other
        {1, 0x02040003, 0x02040001}, //
        {3, 0x04040002, 0x04010001}, // Golden Falcon ends Scout Hawk
        {6, 0x05040002, 0x05080002}, // Divine Shield and Godly Shield end each other
        {6, 0x05080002, 0x05040002}, //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        SetClass(c.classCode);
        Wear(1, AXE | 0x100);
        Running(c.rival, 100);
        EXPECT_EQ(Use(Row(c.code, 2)), 1);
        EXPECT_EQ(RunningOf(c.rival), nullptr);
    }
}

// Holy Valor is tried beside two skills that do have rivals of their own, so a stop rule applied
// too widely would show here. All three must be running at the end.
TEST_F(HandlerTest, BerserkerEndsBloodyBerserkerWhileHolyValorLeavesEveryOtherSkillAlone) {
    SetClass(1);
    Running(0x02100004, 100, 2);
    EXPECT_EQ(Use(Row(0x02080002, 3)), 1);
    EXPECT_EQ(RunningOf(0x02100004), nullptr);
    ASSERT_NE(RunningOf(0x02080002), nullptr);

    SetClass(6);
    Running(0x05010002, 100); // Holy Body, Drastic Spirit's twin
    Running(0x05040002, 100); // Divine Shield
    EXPECT_EQ(Use(Row(0x05020001, 2)), 1);
    EXPECT_NE(RunningOf(0x05010002), nullptr);
    EXPECT_NE(RunningOf(0x05040002), nullptr);
    EXPECT_NE(RunningOf(0x05020001), nullptr);
}

// Ending the twin and making a copy are separate steps. Third Anima does the first without the
// second, so it stops Spirit elemental but never shows in the running list itself.
TEST_F(HandlerTest, EachTwinEndsTheOtherAndOnlyTheTimedOneRunsItself) {
    struct Case {
        int classCode;
        uint32_t code, twin;
        bool runs; // the use makes its own running copy
    } cases[] = {
        {1, 0x02100004, 0x02080002, true},                     // Bloody Berserker ends Berserker
        {6, 0x05010002, 0x05020004, true},                     // Holy Body ends Drastic Spirit
        {6, 0x05020004, 0x05010002, true},                     // and the other way
        {7, SKILL_SPIRIT_ELEMENTAL, SKILL_THIRD_ANIMA, true},  // Spirit elemental ends Third Anima
        {7, SKILL_THIRD_ANIMA, SKILL_SPIRIT_ELEMENTAL, false}, // Third Anima: only the duration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        SetClass(c.classCode);
        Running(c.twin, 100, 2);
        SkillRecord& record = Row(c.code, 4);
        EXPECT_EQ(Use(record), 1);
        // Level 4 gives 120 + 20 x 3 = 180 seconds, also for Third Anima, whose duration stands on
        // its record alone.
        EXPECT_EQ(record.nDurationSec, 180);
        EXPECT_EQ(RunningOf(c.twin), nullptr);
        EXPECT_EQ(RunningOf(c.code) != nullptr, c.runs);
    }
}

// These skills test their own conditions, and all tests must come before the first change. Each
// case breaks one condition and then compares the stats, the whole record and the whole running
// list, so a cost taken or a rival stopped ahead of a refusal would be caught.
TEST_F(HandlerTest, SelfTestingSkillsRefuseBeforeAnythingChanges) {
    struct Case {
        const char* name;
        int classCode;
        uint32_t code;
        std::function<void(HandlerTest&)> arrange;
    };
    const Case cases[] = {
        {"Maximize while its copy runs", 2, 0x01020002, [](HandlerTest& t) { t.Running(0x01020002, 100); }},
        {"Great Smash with a bow", 2, 0x01020001, [](HandlerTest& t) { t.Wear(1, BOW | 0x100); }},
        {"Great Smash bare-handed", 2, 0x01020001, [](HandlerTest&) {}},
        {"Extreme Shield without a shield", 2, 0x01010001, [](HandlerTest& t) { t.Wear(1, CLAW | 0x100); }},
        {"Extreme Shield with the shield in the weapon hand", 2, 0x01010001,
         [](HandlerTest& t) { t.Wear(1, SHIELD | 0x100); }},
        {"Automation short of mana", 2, 0x01020003,
         [](HandlerTest& t) {
             // The right weapon is worn so that the 10 mana is the only reason left to refuse. The
             // stamina case below does the same with an axe.
             t.Wear(1, BOW | 0x100);
             t.SetStats(500, 10, 500);
         }},
        {"Raving short of stamina", 1, 0x02010003,
         [](HandlerTest& t) {
             t.Wear(1, AXE | 0x100);
             t.SetStats(500, 500, 1);
         }},
        {"Scout Hawk without its charge", 3, 0x04010001,
         [](HandlerTest& t) { t.Row(0x04010001, 2).bUsable = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSkillState();
        SetClass(c.classCode);
        SetStats(500, 500, 500);
        SkillRecord& record = Row(c.code, 2);
        record.nChargePeriod = 9;
        // Runs after the record is learned, since learning it again would undo a cleared bUsable.
        // The snapshots follow it, so what the arrangement itself changes does not count as a
        // change by the handler.
        c.arrange(*this);
        const SkillRecord before = record;
        const int mana = GetPlayerMana(), stamina = GetPlayerStamina(), life = GetPlayerLife();
        const std::vector<uint8_t> running(reinterpret_cast<uint8_t*>(RunningSkillList),
                                           reinterpret_cast<uint8_t*>(RunningSkillList) +
                                               sizeof RunningSkillList);
        EXPECT_EQ(Use(record), 0);
        EXPECT_EQ(GetPlayerMana(), mana);
        EXPECT_EQ(GetPlayerStamina(), stamina);
        EXPECT_EQ(GetPlayerLife(), life);
        EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0) << "the record is untouched";
        EXPECT_EQ(std::memcmp(running.data(), RunningSkillList, sizeof RunningSkillList), 0);
    }
}

// Repeats each use 40 times and collects the effect values of the copies. Fixed values must come
// out alone: Maximize at level 10 gives 10 + 5 x 10 = 60, and Automation steps from 1 to 2 between
// levels 5 and 6. Random values must stay inside the listed set. A line of -1 means that no status
// colour is checked.
TEST_F(HandlerTest, TheSelfTestingSkillsCopiesCarryTheirEffectValueAndColourTheStatusLines) {
    struct Case {
        uint32_t code;
        int level;
        std::set<int> values;
        int line, colour;
    };
    const Case cases[] = {
        {0x01010001, 4, {5}, -1, 0},                          // Extreme Shield: level + 1
        {0x01020002, 10, {60}, STATUS_COLOUR_DAMAGE, 2},      // Maximize: 10 + 5 x level
        {0x01020003, 5, {1}, STATUS_COLOUR_DAMAGE, 2},        // Automation
        {0x01020003, 6, {2}, STATUS_COLOUR_DAMAGE, 2},        //
        {0x01010003, 1, {3, 4}, STATUS_COLOUR_ABSORPTION, 3}, // Physical Absorption, at random
        {0x01010003, 10, {7, 8, 9, 10, 11, 12, 13}, STATUS_COLOUR_ABSORPTION, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " level " << c.level);
        std::set<int> seen;
        for (int use = 0; use < 40; ++use) {
            // Needed on each round, not just each case: Maximize refuses while its own copy still
            // runs, so the second use would answer 0.
            ClearSkillState();
            SetClass(2);
            SetStats(500, 500, 500);
            Wear(1, 0x01060100); // a bow for Automation
            // Bow and shield are worn together so that one setup meets the weapon conditions of
            // all the skills in the table.
            Wear(2, SHIELD | 0x100);
            SkillRecord& record = Row(c.code, c.level);
            ASSERT_EQ(Use(record), 1);
            const SkillRecord* running = RunningOf(c.code);
            ASSERT_NE(running, nullptr);
            EXPECT_EQ(running->nDurationSec, 120 + 20 * (c.level - 1));
            seen.insert(running->nEffectValue);
            if (c.line >= 0) {
                EXPECT_EQ(StatusValueColour[c.line], c.colour);
            }
        }
        for (int v : seen)
            EXPECT_EQ(c.values.count(v), 1u) << v;
        // Only the two-value set is required to come up in full. The seven values at level 10 are
        // checked as limits, because 40 draws could miss one of them.
        if (c.values.size() == 2) {
            EXPECT_EQ(seen, c.values) << "both values come up in 40 uses";
        }
    }
}

// A use that finds no free slot still succeeds and is paid for; only the copy and its effect value
// are dropped. The second half shows the order: the rival is stopped before a slot is looked for,
// so its slot is free in time for the new copy.
TEST_F(HandlerTest, AFullRunningListTakesTheCostWithoutACopyUnlessARivalLeavesASlot) {
    SetClass(2);
    SetStats(500, 500, 500);
    FillRunningList();
    const std::vector<uint8_t> full(reinterpret_cast<uint8_t*>(RunningSkillList),
                                    reinterpret_cast<uint8_t*>(RunningSkillList) + sizeof RunningSkillList);
    SkillRecord& maximize = Row(0x01020002, 3);
    maximize.nChargePeriod = 9;
    EXPECT_EQ(Use(maximize), 1) << "the use goes ahead";
    EXPECT_EQ(GetPlayerMana(), 500 - nSkillManaCost) << "and is paid";
    // Without this, a cost of 0 would satisfy the mana check above and prove no payment.
    EXPECT_GT(nSkillManaCost, 0);
    EXPECT_EQ(maximize.nChargePeriod, 0);
    EXPECT_EQ(maximize.nUseCount, 1);
    EXPECT_EQ(RunningOf(0x01020002), nullptr) << "no copy";
    EXPECT_EQ(std::memcmp(full.data(), RunningSkillList, sizeof RunningSkillList), 0)
        << "and no effect value written anywhere";

    // Physical Absorption in the full list is Maximize's rival: it stops and leaves its slot.
    SetStats(500, 500, 500);
    // Written straight into the list because there is no free slot to add the rival to. Clearing
    // the entry first removes what the filler left in it.
    RunningSkillList[7] = {};
    RunningSkillList[7].nInUse = 1;
    RunningSkillList[7].dwCode = 0x01010003;
    // Maximize can be used again at once because the first use left no copy that would refuse it.
    EXPECT_EQ(Use(maximize), 1);
    EXPECT_EQ(RunningOf(0x01010003), nullptr);
    ASSERT_NE(RunningOf(0x01020002), nullptr);
    // Level 3 gives 10 + 5 x 3 = 25.
    EXPECT_EQ(RunningOf(0x01020002)->nEffectValue, 25);
    EXPECT_LT(GetPlayerMana(), 500);
}

TEST_F(HandlerTest, RavingTradesAShareOfLifeAndRefusesWhenLifeIsShort) {
    EXPECT_EQ(RavingDrainPerMille(1), 10);
    // The width of the arithmetic matters: 1.3f lies slightly below 1.3, so a product kept in
    // double would be 12.9999995 and truncate to 12. Rounding to float first gives 13.
    EXPECT_EQ(RavingDrainPerMille(2), 13) << "single precision: 10 x 1.3f truncates to 13";
    EXPECT_EQ(RavingDrainPerMille(10), 37);
    // Levels outside 1 to 10 drain nothing instead of reading past the table's range.
    EXPECT_EQ(RavingDrainPerMille(0), 0);
    EXPECT_EQ(RavingDrainPerMille(11), 0);
    EXPECT_EQ(RavingLifeCost(10, 1000), 37);
    // 999 x 13 / 1000 is 12.987, and the fraction is dropped.
    EXPECT_EQ(RavingLifeCost(2, 999), 12);

    SetClass(1);
    Wear(1, AXE | 0x200);
    SetStats(1000, 500, 500);
    SkillRecord& raving = Row(0x02010003, 10);
    // The cost is 37 with 37 life and with 500 life alike, so it is a share of the 1000 given to
    // SetStats and not of the life left. These values sit on the limit: 37 is accepted, 36
    // refused.
    Info().life = 37;
    EXPECT_EQ(Use(raving), 1) << "a cost equal to the life is allowed";
    EXPECT_EQ(GetPlayerLife(), 1) << "and leaves the last point (mended: 0 life would stand without a death)";
    Info().life = 36;
    EXPECT_EQ(Use(raving), 0);
    EXPECT_EQ(GetPlayerLife(), 36);
    Info().life = 500;
    EXPECT_EQ(Use(raving), 1);
    EXPECT_EQ(GetPlayerLife(), 463);
}

// At level 5 the trade is 200 life for 160 mana, a fifth of each maximum. The maxima differ so
// that a share taken from the wrong one would show.
TEST_F(HandlerTest, AgonyConvertsLifeToManaOnlyWhileLifeLasts) {
    SetClass(7);
    SkillRecord& agony = Row(0x08010001, 5);
    Info().lifeMax = 1000;
    Info().manaMax = 800;
    Info().life = 300;
    Info().mana = 100;
    const int cost = agony.Def.lpManaTable[4];
    EXPECT_EQ(Use(agony), 1);
    EXPECT_EQ(GetPlayerLife(), 100);
    EXPECT_EQ(GetPlayerMana(), 100 - cost + 160);

    // Exactly the amount to be traded: converting would leave 0 life, so the conversion needs more
    // than 200. Skipping it is not a refusal, and the handler still answers 1.
    Info().life = 200;
    Info().mana = 100;
    EXPECT_EQ(Use(agony), 1);
    EXPECT_EQ(GetPlayerLife(), 200) << "nothing converted";
    EXPECT_EQ(GetPlayerMana(), 100 - cost) << "the cost is still taken";
}

// Sets all modes to 1 beforehand, so the test sees both that the summon's own entry returns to 0
// and that the other kinds keep theirs.
TEST_F(HandlerTest, ASummonSetsItsAttackModeBackToTheFirst) {
    struct Case {
        int classCode;
        uint32_t code;
        int mode;
    };
    for (const Case& c : {Case{2, 0x01080004, 0}, Case{7, 0x08080001, 1}, Case{3, 0x04080001, 2},
                          Case{5, 0x06100003, 3}, Case{10, 0x50080001, 4}}) {
        ClearSkillState();
        SetClass(c.classCode);
        for (int32_t& mode : SummonAttackMode)
            mode = 1;
        EXPECT_EQ(Use(Row(c.code, 2)), 1);
        for (int i = 0; i < SUMMON_KINDS; ++i)
            EXPECT_EQ(SummonAttackMode[i], i == c.mode ? 0 : 1) << std::hex << c.code;
        ASSERT_NE(RunningOf(c.code), nullptr);
        // The same 360 seconds as at level 4 in the duration test; the common formula would give
        // 140 at level 2.
        EXPECT_EQ(RunningOf(c.code)->nDurationSec, 360);
    }
}

// The use with a target goes first, while the flag is still 0 from the fixture. In the other order
// the flag would already be 1 when the targeted use is checked.
TEST_F(HandlerTest, TriumphOfValhallaNotesAUseWithoutATarget) {
    SetClass(5);
    SkillRecord& triumph = Row(SKILL_TRIUMPH_OF_VALHALLA, 2);
    triumph.dwTargetId = 77;
    EXPECT_EQ(Use(triumph), 1);
    EXPECT_EQ(TriumphSelfCast, 0);
    triumph.dwTargetId = 0;
    EXPECT_EQ(Use(triumph), 1);
    EXPECT_EQ(TriumphSelfCast, 1);
}

// The two birds replace each other in turn: the hawk started by the first use is the rival that
// the second has to end. Their durations follow different rules, 4 + 3 = 7 seconds for the hawk at
// level 3 and 120 + 20 x 9 = 300 for Falcon at level 10.
TEST_F(HandlerTest, ScoutHawkAndFalconEndTheirRivalBirds) {
    SetClass(3);
    Running(0x04020002, 100); // Falcon
    SkillRecord& hawk = Row(0x04010001, 3);
    EXPECT_EQ(Use(hawk), 1);
    EXPECT_EQ(RunningOf(0x04020002), nullptr);
    ASSERT_NE(RunningOf(0x04010001), nullptr);
    EXPECT_EQ(RunningOf(0x04010001)->nDurationSec, 7) << "4 + level";

    SkillRecord& falcon = Row(0x04020002, 10);
    EXPECT_EQ(Use(falcon), 1);
    EXPECT_EQ(RunningOf(0x04010001), nullptr);
    ASSERT_NE(RunningOf(0x04020002), nullptr);
    EXPECT_EQ(RunningOf(0x04020002)->nDurationSec, 300);
    EXPECT_EQ(RunningOf(0x04020002)->nChargePeriod, 0) << "the copy is made after the charge restarts";
}

// Uses the fixture with the scripted peer, since the message has to be read back from the other
// end of the link.
TEST_F(SkillUseTest, ExtremeShieldTellsTheServerAfterItsCopyIsMade) {
    Skill(0x01010001, 4);
    Wear(2, 0x02040100);
    // The handler is called by name here, not through Use, so the current skill must be set by
    // hand.
    lpCurrentSkill = &Skill(0x01010001, 4);
    EXPECT_EQ(UseSelfTestingSkill(), 1);
    ASSERT_NE(SkillWindow::FindRunningSkill(0x01010001), 0);
    // Casts flushes the link before reading, so the message has arrived by now. It splits one word
    // into event and level: 26 in the low byte and 4 above it is 0x41A. Comparing the whole list
    // also rules out a second cast message.
    EXPECT_EQ(Casts(), (std::vector<CastTaken>{{26, 4, 0, 0}}));
}

} // namespace
} // namespace skills_test
