// The running list: records in and out, the adders, names, exclusion groups, twins and lookups.
#include "skills/skill_links_fixture.h"

#include "skills/skill_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace skills_test {
namespace {

// Puts records into RunningSkillList and checks what goes in, what is refused or replaced, and
// what other state follows. TemplateOf builds the input: a copy of the template row with
// definition, level and seconds filled in, so a test may change it and leave the tables alone; the
// code must be in both tables, since both answers are dereferenced at once. FindRunningSkill and
// AddRunningCopy answer slot + 1, or 0 for none, so a caller takes 1 off to index the list. The
// tests on the links fixture also read what the server is told.
SkillRecord TemplateOf(uint32_t code, int level = 1, int seconds = 100) {
    SkillRecord r = *FindSkillTemplate(code);
    r.Def = *FindSkillDefinition(code);
    r.nLevel = level;
    r.nDurationSec = seconds;
    return r;
}

TEST_F(SkillTest, ARecordEntersTheFirstFreeSlotNamedAndWithoutItsIcon) {
    // Takes slot 0, so the new record has to go to slot 1.
    RunningSkillList[0].nInUse = 1;
    RunningSkillList[0].dwCode = 0x0f000001;
    SkillRecord maximize = TemplateOf(0x01020002, 4, 120);
    // A wrong name on purpose: the adder names the record anew from its code.
    std::strcpy(maximize.Def.szName, "stale");
    maximize.hBuffIcon = 9;
    maximize.nEffectValue = 35;
    EXPECT_EQ(AddRunningSkill(&maximize), 1);
    const SkillRecord& r = RunningSkillList[1];
    EXPECT_EQ(r.nInUse, 1);
    EXPECT_EQ(r.dwCode, 0x01020002u);
    EXPECT_EQ(r.nLevel, 4);
    EXPECT_EQ(r.nDurationSec, 120);
    EXPECT_EQ(r.nEffectValue, 35);
    EXPECT_STREQ(r.Def.szName, "Maximize");
    EXPECT_EQ(r.hBuffIcon, 0) << "a class skill takes the template's icon later";
    // The item and special rows keep the icon they came with.
    SkillRecord booster = TemplateOf(SKILL_MANA_BOOSTER);
    booster.hBuffIcon = 7;
    EXPECT_EQ(AddRunningSkill(&booster), 1);
    EXPECT_EQ(RunningSkillList[2].hBuffIcon, 7);
    EXPECT_STREQ(RunningSkillList[2].Def.szName, "BOOSTER OF MANA");
}

// Each add first removes the other skill and then looks for a slot, so Completion takes the slot
// Energy Shield left and the lookup answers 1.
TEST_F(SkillTest, EnergyShieldAndCompletionClearEachOther) {
    const SkillRecord energy = TemplateOf(SKILL_ENERGY_SHIELD);
    const SkillRecord completion = TemplateOf(SKILL_COMPLETION);
    ASSERT_EQ(AddRunningSkill(&energy), 1);
    ASSERT_EQ(AddRunningSkill(&completion), 1);
    EXPECT_EQ(SkillWindow::IsSkillRunning(SKILL_ENERGY_SHIELD), 0u);
    EXPECT_EQ(SkillWindow::FindRunningSkill(SKILL_COMPLETION), 1);
    ASSERT_EQ(AddRunningSkill(&energy), 1);
    EXPECT_EQ(SkillWindow::IsSkillRunning(SKILL_COMPLETION), 0u);
}

// A full list drops the whole-record and by-code adds silently (answering 1, with no boost that
// would hang on the dropped record); only the copy says it found no slot.
TEST_F(SkillTest, AFullListDropsTheRecordSilently) {
    FillRunningList();
    // Codes by slot, to show at the end that no add has pushed a record out or moved one.
    std::vector<uint32_t> before;
    for (const SkillRecord& r : RunningSkillList)
        before.push_back(r.dwCode);
    const SkillRecord maximize = TemplateOf(0x01020002);
    EXPECT_EQ(AddRunningSkill(&maximize), 1);
    EXPECT_EQ(AddRunningCopy(&maximize, 100), 0);
    // Filled with 0xA5, so it can equal PlayerInfo afterwards only if the add went on to recompute
    // the stats and saved them.
    std::memset(static_cast<void*>(&SavedPlayerInfo), 0xA5, sizeof SavedPlayerInfo);
    EXPECT_EQ(SkillWindow::AddRunningSkill(100, 1, SKILL_THIRD_ANIMA), 1);
    EXPECT_EQ(std::memcmp(&SavedPlayerInfo, PlayerInfo, sizeof SavedPlayerInfo), 0)
        << "recomputed all the same";
    EXPECT_EQ(TimedBoosts[BOOST_SKILL_MANA].amount, 0) << "no boost without its record";
    for (int i = 0; i < RUNNING_SKILL_SLOTS; ++i)
        EXPECT_EQ(RunningSkillList[i].dwCode, before[i]) << "slot " << i;
}

// The per-skill adders drop their record on a full list silently: the stats are recomputed all the
// same and the answer is 1; nothing that hangs on the record starts.
TEST_F(SkillTest, ThePerSkillAddersDropTheirRecordOnAFullListAndStillRecompute) {
    struct Adder {
        const char* what;
        std::function<int()> add;
    };
    // The lambdas hide the different arguments, so each adder runs through the same checks. Those
    // with a received flag get 1 here.
    const Adder adders[] = {
        {"Enchant Weapon", [] { return SkillWindow::AddEnchantWeapon(100, 1); }},
        {"Hard Training", [] { return SkillWindow::AddHardTraining(100, 1); }},
        {"Talaria", [] { return SkillWindow::AddTalaria(100, 1); }},
        {"Advent Migal", [] { return AddAdventMigal(100, 1); }},
        {"Advent Midranda", [] { return AddAdventMidranda(100, 1); }},
        {"Virtual life", [] { return SkillWindow::AddVirtualLife(100, 1); }},
        {"Triumph of Valhalla", [] { return SkillWindow::AddTriumphOfValhalla(1, 0); }},
        {"Force of Natural", [] { return SkillWindow::AddForceOfNature(100, 1, 1); }},
        {"Hell of Vahalla", [] { return SkillWindow::AddHellOfValhalla(100, 1, 0, 0, 1); }},
        {"Regeneration Field", [] { return SkillWindow::AddRegenerationField(100, 1, 1); }},
    };
    for (const Adder& a : adders) {
        SCOPED_TRACE(a.what);
        FillRunningList();
        const int32_t triumph[2] = {TriumphDisplayFlags[0], TriumphDisplayFlags[1]};
        // Spoilt again for each adder; otherwise the match left by the one before would pass for a
        // recomputation.
        std::memset(static_cast<void*>(&SavedPlayerInfo), 0xA5, sizeof SavedPlayerInfo);
        EXPECT_EQ(a.add(), 1);
        EXPECT_EQ(std::memcmp(&SavedPlayerInfo, PlayerInfo, sizeof SavedPlayerInfo), 0) << "recomputed";
        for (const SkillRecord& r : RunningSkillList)
            EXPECT_EQ(r.dwCode & 0xffffff00, 0x0f000100u) << "nothing replaced";
        EXPECT_EQ(TimedBoosts[BOOST_VIRTUAL_LIFE].amount, 0);
        EXPECT_EQ(TriumphDisplayFlags[0], triumph[0]);
        EXPECT_EQ(TriumphDisplayFlags[1], triumph[1]);
    }
}

TEST_F(SkillTest, ACopyTakesItsDurationAndTellsItsSlot) {
    RunningSkillList[0].nInUse = 1;
    const SkillRecord shield = TemplateOf(0x01010001, 3, 999);
    // Slot 1 answers 2. The 160 replaces the 999 seconds of the record handed in, and a second
    // copy of the same code goes to slot 2 and answers 3.
    EXPECT_EQ(AddRunningCopy(&shield, 160), 2);
    EXPECT_EQ(RunningSkillList[1].nDurationSec, 160);
    EXPECT_EQ(AddRunningCopy(&shield, 160), 3) << "no duplicate test";
}

TEST_F(SkillTest, TheAddersRefuseARunningCodeAndFillTheirRecord) {
    struct Adder {
        const char* what;
        uint32_t code;
        std::function<int()> add;
    };
    const Adder adders[] = {
        {"by code", 0x05020001, [] { return SkillWindow::AddRunningSkill(80, 2, 0x05020001); }},
        {"Enchant Weapon", 0x08020003, [] { return SkillWindow::AddEnchantWeapon(80, 2); }},
        {"Hard Training", SKILL_HARD_TRAINING, [] { return SkillWindow::AddHardTraining(80, 2); }},
        {"Talaria", 0x06100001, [] { return SkillWindow::AddTalaria(80, 2); }},
        {"Advent Migal", 0x50020004, [] { return AddAdventMigal(80, 2); }},
        {"Advent Midranda", 0x50080003, [] { return AddAdventMidranda(80, 2); }},
        {"Virtual life", SKILL_VIRTUAL_LIFE, [] { return SkillWindow::AddVirtualLife(80, 2); }},
    };
    for (const Adder& a : adders) {
        SCOPED_TRACE(a.what);
        // Empty again, so each adder's record lands in slot 0 and its lookup answers 1.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        EXPECT_EQ(a.add(), 1);
        const int slot = SkillWindow::FindRunningSkill(a.code);
        ASSERT_EQ(slot, 1);
        const SkillRecord& r = RunningSkillList[0];
        EXPECT_EQ(r.nInUse, 1);
        EXPECT_EQ(r.nDurationSec, 80);
        EXPECT_EQ(r.nLevel, 2);
        EXPECT_EQ(r.nElapsedSteps, 0);
        EXPECT_STREQ(r.Def.szName, FindSkillDefinition(a.code)->szName);
        EXPECT_EQ(SkillWindow::GetRunningSkillLevel(a.code), 2);
        // The same call once more: a code that runs already is refused before a slot is taken, so
        // the list stays as it was.
        EXPECT_EQ(a.add(), 0) << "runs already";
        EXPECT_EQ(SkillWindow::FindRunningSkill(a.code), 1);
        EXPECT_EQ(RunningSkillList[1].nInUse, 0);
    }
}

TEST_F(SkillTest, TheManaAndLifeBoostsStartWithTheirSkills) {
    SetStats(1000, 800, 300);
    ASSERT_EQ(SkillWindow::AddRunningSkill(200, 4, SKILL_THIRD_ANIMA), 1);
    const TimedStatBoost& mana = TimedBoosts[BOOST_SKILL_MANA];
    EXPECT_EQ(mana.percent, GetSkillValue(SKILL_THIRD_ANIMA, ROLE_MANA_BOOST, 4));
    EXPECT_EQ(mana.percent, 20) << "5, 10, .. 50 by level";
    // 20 percent of the 800 mana set above, so 160.
    EXPECT_EQ(mana.amount, 20 * 800 / 100);
    EXPECT_EQ(mana.durationSec, 200);
    // Level 10 of Rain Maker gives the same 20 percent as level 4 of Third Anima, so only the
    // duration, 60 for 200, shows that the shared boost was set anew.
    ASSERT_EQ(SkillWindow::AddRunningSkill(60, 10, SKILL_RAIN_MAKER), 1);
    EXPECT_EQ(mana.percent, 20) << "Rain Maker: 2, 4, .. 20";
    EXPECT_EQ(mana.durationSec, 60);
    // The adds above recomputed the maximum life from the record's stats.
    const int lifeMax = Info().lifeMax;
    ASSERT_EQ(SkillWindow::AddVirtualLife(150, 10), 1);
    const TimedStatBoost& life = TimedBoosts[BOOST_VIRTUAL_LIFE];
    EXPECT_EQ(life.percent, 30) << "12, 14, .. 30 by level";
    // Whole-number division after the product: 30 percent of 505 would give 151.
    EXPECT_EQ(life.amount, 30 * lifeMax / 100);
    EXPECT_EQ(life.durationSec, 150);
}

TEST_F(SkillTest, TriumphOfValhallaTakesItsDurationByLevelAndYieldsToHell) {
    ASSERT_EQ(SkillWindow::AddTriumphOfValhalla(3, 77), 1);
    const SkillRecord& r = RunningSkillList[SkillWindow::FindRunningSkill(SKILL_TRIUMPH_OF_VALHALLA) - 1];
    // The duration comes from the level alone, 160 at level 3, as the adder is given no seconds;
    // the 77 goes into nParam2 unchanged.
    EXPECT_EQ(r.nDurationSec, 160);
    EXPECT_EQ(r.nParam2, 77);
    EXPECT_EQ(TriumphDisplayFlags[0], 1);
    EXPECT_EQ(TriumphDisplayFlags[1], 1);
    // Triumph has to go first, so that the next refusals can come only from Hell of Vahalla and
    // not from Triumph running already.
    SkillWindow::RemoveRunningSkill(SKILL_TRIUMPH_OF_VALHALLA);
    ASSERT_EQ(SkillWindow::AddHellOfValhalla(200, 2, 5, 6, 0), 1);
    EXPECT_EQ(SkillWindow::AddTriumphOfValhalla(3, 77), 0);
    // Hell refuses level 0 as well; below, with Hell gone, the same call is accepted.
    EXPECT_EQ(SkillWindow::AddTriumphOfValhalla(0, 77), 0);
    SkillWindow::RemoveRunningSkill(SKILL_HELL_OF_VAHALLA);
    ASSERT_EQ(SkillWindow::AddTriumphOfValhalla(0, 77), 1);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(SKILL_TRIUMPH_OF_VALHALLA) - 1].nDurationSec, 0)
        << "a level outside the column gives no duration";
}

TEST_F(SkillTest, AReceivedPartyBuffYieldsToTheOwnCastButNotTheOtherWay) {
    for (uint32_t code : {SKILL_FORCE_OF_NATURAL, SKILL_HELL_OF_VAHALLA}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        auto add = [code](int seconds, int received) {
            return code == SKILL_FORCE_OF_NATURAL
                       ? SkillWindow::AddForceOfNature(seconds, 3, received)
                       : SkillWindow::AddHellOfValhalla(seconds, 3, 11, 22, received);
        };
        ASSERT_EQ(add(100, 1), 1);
        // 2 marks a received record and 1 an own one, so the list itself tells the two apart.
        EXPECT_EQ(RunningSkillList[0].nInUse, 2);
        EXPECT_EQ(add(100, 1), 0) << "a second received one";
        ASSERT_EQ(add(200, 0), 1) << "the own cast replaces it";
        const SkillRecord& own = RunningSkillList[SkillWindow::FindRunningSkill(code) - 1];
        EXPECT_EQ(own.nInUse, 1);
        EXPECT_EQ(own.nDurationSec, 200);
        if (code == SKILL_HELL_OF_VAHALLA) {
            EXPECT_EQ(own.nParam, 11);
            EXPECT_EQ(own.nParam2, 22);
        }
        EXPECT_EQ(add(300, 1), 0) << "a received one does not replace the own";
        EXPECT_EQ(add(300, 0), 0);
        // Counts the records in use with this code: the replaced one must be gone, not left beside
        // the own.
        int count = 0;
        for (const SkillRecord& r : RunningSkillList)
            count += r.nInUse && r.dwCode == code;
        EXPECT_EQ(count, 1);
    }
}

TEST_F(SkillTest, ALongerRegenerationFieldLengthensTheRunningOne) {
    ASSERT_EQ(SkillWindow::AddRegenerationField(60, 2, 1), 1);
    SkillRecord& r = RunningSkillList[0];
    EXPECT_EQ(r.nInUse, 2);
    // Given an age and an alpha so that a restart would show: both must outlive the lengthening.
    r.nElapsedSteps = 500;
    r.nBuffAlpha = 200;
    EXPECT_EQ(SkillWindow::AddRegenerationField(50, 3, 0), 0) << "shorter: refused";
    EXPECT_EQ(r.nDurationSec, 60);
    // Only the duration changes. With 500 steps gone the record had 60 x 70 - 500 = 3700 steps to
    // go and now has 90 x 70 - 500 = 5800; the level stays 2, though the call gave 3, and no
    // second record is made.
    EXPECT_EQ(SkillWindow::AddRegenerationField(90, 3, 0), 1);
    EXPECT_EQ(r.nDurationSec, 90);
    EXPECT_EQ(r.nElapsedSteps, 500);
    EXPECT_EQ(r.nBuffAlpha, 200) << "its icon does not restart";
    EXPECT_EQ(r.nLevel, 2);
    EXPECT_EQ(RunningSkillList[1].nInUse, 0);
}

TEST_F(SkillTest, TheLookupsAnswerForRunningCodesOnly) {
    Running(0x01020002, 100, 7);
    const SkillRecord absent = TemplateOf(0x01020003);
    const SkillRecord present = TemplateOf(0x01020002);
    // The answers differ in kind: the level, the code, or slot + 1 when the skill runs, and 0 when
    // it does not. IsSkillNotRunning takes a record and turns the answer round.
    EXPECT_EQ(SkillWindow::GetRunningSkillLevel(0x01020002), 7);
    EXPECT_EQ(SkillWindow::GetRunningSkillLevel(0x01020003), 0);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x01020002), 0x01020002u);
    EXPECT_EQ(CheckRunningSkill(0x01020003), 0u);
    EXPECT_EQ(SkillWindow::FindRunningSkill(0x01020002), 1);
    EXPECT_EQ(IsSkillNotRunning(&absent), 1);
    EXPECT_EQ(IsSkillNotRunning(&present), 0);
    EXPECT_TRUE(IsContinuousSkillOn(0x01020002));
    EXPECT_EQ(IsExclusiveSkillBlocked(0x01020002), 0) << "Maximize is not in the exclusive table";
    Running(0x01040001, 100);
    EXPECT_EQ(IsExclusiveSkillBlocked(0x01040001), 1);
    EXPECT_EQ(IsExclusiveSkillBlocked(0x01040004), 0);
    // A stopped record (its slot free) is found by nothing even though its code stays.
    RunningSkillList[0].nInUse = 0;
    EXPECT_EQ(SkillWindow::GetRunningSkillLevel(0x01020002), 0);
    // The answer is 0 though the record was there and is removed, so it cannot tell whether
    // something was found; the next two lines look at the list instead.
    EXPECT_EQ(SkillWindow::RemoveRunningSkill(0x01040001), 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(0x01040001), 0);
    EXPECT_EQ(RunningSkillList[1].dwCode, 0u) << "removed whole";
}

TEST_F(SkillTest, HardTrainingRaisesTheThreeStatsByItsPercent) {
    EXPECT_EQ(HardTrainingStrength(200), 200);
    Running(SKILL_HARD_TRAINING, 100, 1);
    // 3 percent at level 1: 200 + 6.
    EXPECT_EQ(HardTrainingStrength(200), 206);
    EXPECT_EQ(HardTrainingAgility(33), 33) << "33 + 0.99, truncated";
    SkillWindow::RemoveRunningSkill(SKILL_HARD_TRAINING);
    Running(SKILL_HARD_TRAINING, 100, 10);
    // 12 percent at level 10: 250 + 30. For -10 that makes -11.2, cut towards zero to -11.
    EXPECT_EQ(HardTrainingSpirit(250), 280);
    EXPECT_EQ(HardTrainingAgility(-10), -11);
}

TEST_F(SkillTest, ForceOrbsAreNamedFromTheirLevelAndFamily) {
    struct Case {
        int level, family;
        const char* name;
    };
    // The level picks the name and the family the prefix: none for 0, "Magic " for 1000 and 2000.
    // A level without a name, such as 13, leaves that part empty and only " Orb" remains. The
    // spaces, leading or double, are part of the text compared.
    const Case cases[] = {{1, 0, "Lucidy Orb"},  {3, 0, " Fadeo Orb"},          {9, 0, "Celesto  Orb"},
                          {12, 0, "Enigma Orb"}, {2, 2000, "Magic Sereno Orb"}, {1, 1000, "Magic Force Orb"},
                          {13, 0, " Orb"}};
    for (const Case& c : cases) {
        SkillRecord orb = {};
        orb.dwCode = SKILL_FORCE_ORB;
        orb.nLevel = c.level;
        orb.nParam2 = c.family;
        EXPECT_EQ(SkillWindow::SetRunningSkillText(&orb), 1);
        EXPECT_STREQ(orb.Def.szName, c.name) << c.level << " " << c.family;
    }
    SkillRecord unknown = {};
    unknown.dwCode = 0x09010020;
    EXPECT_EQ(SkillWindow::SetRunningSkillText(&unknown), 0);
}

class RunningSkillLinksTest : public SkillLinksTest {};

TEST_F(RunningSkillLinksTest, ANewGroupMemberStopsTheOthersAndTellsTheServer) {
    struct Case {
        uint32_t added;
        std::vector<uint32_t> running;
        std::vector<uint32_t> stopped;
    };
    // What stops depends on the added code and is no whole family: 0x01010001 survives 0x01020002
    // but not 0x01040004, and 0x05020001 stops neither of its two neighbours.
    const Case cases[] = {
        {0x01020002, {0x01010003, 0x01020003, 0x01040001, 0x01010001}, {0x01010003, 0x01020003, 0x01040001}},
        {0x01040004, {0x01010001, 0x01020002}, {0x01010001}},
        {0x02040003, {0x02040001}, {0x02040001}},
        {0x04040002, {0x04020002, 0x04010001}, {0x04020002, 0x04010001}},
        {0x05080002, {0x05040002, 0x05020001}, {0x05040002}},
        {0x09020005, {0x09020004, 0x09020006}, {0x09020004, 0x09020006}},
        {0x09040003, {0x09040001, 0x09040008, 0x09040009}, {0x09040001, 0x09040008}},
        {0x05020001, {0x05010002, 0x05020004}, {}},
    };
    // A javelin: every weapon term of the stat recomputation holds, so it reports nothing here.
    Wear(1, 0x01080100);
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.added);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        for (uint32_t code : c.running) {
            SkillRecord& r = Running(code, 100, 4);
            r.nElapsedSteps = 70;
            r.nBuffAlpha = 90;
            r.hBuffIcon = 3;
        }
        Running(c.added, 100, 2);
        // A copy, not a reference, since the call rewrites the list the record lies in.
        const SkillRecord added = RunningSkillList[SkillWindow::FindRunningSkill(c.added) - 1];
        EXPECT_EQ(StopConflictingSkills(&added), 1);
        // Pairs of number and level in slot order; for these skills the number told is the code
        // itself.
        std::vector<std::pair<int, int>> expected;
        for (uint32_t code : c.stopped) {
            EXPECT_EQ(SkillWindow::IsSkillRunning(code), 0u) << std::hex << code;
            expected.emplace_back(static_cast<int>(code), 4);
        }
        for (uint32_t code : c.running)
            if (std::find(c.stopped.begin(), c.stopped.end(), code) == c.stopped.end()) {
                EXPECT_EQ(SkillWindow::IsSkillRunning(code), code) << std::hex << code;
            }
        EXPECT_EQ(SkillWindow::IsSkillRunning(c.added), c.added);
        // A stopped slot is free but may keep its code; its duration, age, icon and alpha must be
        // 0, so that nothing of them is left in the slot. The or is 0 only when all four are.
        for (const SkillRecord& r : RunningSkillList)
            if (!r.nInUse && r.dwCode) {
                EXPECT_EQ(r.nDurationSec | r.nElapsedSteps | r.hBuffIcon | r.nBuffAlpha, 0)
                    << std::hex << r.dwCode;
            }
        // Only this case's stretch of the log is read, as the messages of earlier cases stay in
        // it.
        EXPECT_EQ(Ended(told, told + static_cast<int>(expected.size())), expected);
        told += static_cast<int>(expected.size());
    }
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_ITEM_EFFECT), told);
}

TEST_F(RunningSkillLinksTest, TwinsReplaceEachOtherWithTheirNumbers) {
    struct Case {
        uint32_t added, twin;
        int number;
    };
    // The number goes with the skill that is stopped, not the one added: 0x02100004 and Third
    // Anima both tell 93, 0x02080002 tells 75, and the first pair tells the code itself.
    const Case cases[] = {
        {0x05010002, 0x05020004, 0x05020004}, {0x05020004, 0x05010002, 0x05010002},
        {0x02100004, 0x02080002, 75},         {0x02080002, 0x02100004, 93},
        {SKILL_THIRD_ANIMA, 0x08040003, 60},  {0x08040003, SKILL_THIRD_ANIMA, 93},
    };
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.added);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        Running(c.twin, 100, 6);
        // The added skill has no record in the list at this point; the twin must stop without it.
        const SkillRecord added = TemplateOf(c.added);
        EXPECT_EQ(ReplaceTwinSkill(&added), 1);
        EXPECT_EQ(SkillWindow::IsSkillRunning(c.twin), 0u);
        EXPECT_EQ(Ended(told, told + 1), (std::vector<std::pair<int, int>>{{c.number, 6}}));
        ++told;
    }
    // Third Anima stopped by Spirit elemental takes its mana boost along.
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    Running(SKILL_THIRD_ANIMA, 100, 3);
    // The boost must run first, or the 0 below would show nothing.
    ASSERT_NE(TimedBoosts[BOOST_SKILL_MANA].amount, 0);
    const SkillRecord elemental = TemplateOf(0x08040003);
    ReplaceTwinSkill(&elemental);
    EXPECT_EQ(TimedBoosts[BOOST_SKILL_MANA].amount, 0);
    ++told;
    // Holy Valor has no twin: nothing stops, nothing is told.
    Running(0x05010002, 100, 2);
    const SkillRecord valor = TemplateOf(0x05020001);
    ReplaceTwinSkill(&valor);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x05010002), 0x05010002u);
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_ITEM_EFFECT), told);
}

} // namespace
} // namespace skills_test
