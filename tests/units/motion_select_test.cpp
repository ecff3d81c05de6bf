// Motion selection over the sample hero's definition: place, class, weapon and skill filters,
// the fallback to unfiltered candidates, and making a motion current.
#include "unit_fixture.h"

#include "../engine/stage_fixture.h"
#include "world/field_record.h"

#include <set>

namespace {

using namespace unit_test;

// Skill event codes of the sample's skill motions: "Raving" (a Fighter row) and "ExtremeShield"
// (a Mechanician row) both carry 0x1A; "Impact" (Fighter) 0x1B.
constexpr int kEvent1A = 0x1A;
constexpr int kEvent1B = 0x1B;

class MotionSelectTest : public UnitFixture {
  protected:
    std::unique_ptr<smSTAGE> stage = stage_test::NewStage(16, 16);
    sFIELD field{};

    void StandOn(int fieldType) {
        field.FieldType = fieldType;
        PlayStagePair.stage[0] = stage.get();
        PlayStagePair.field[0] = &field;
    }

    // The motions SetMotion picks over many calls (it picks at random among equals).
    static std::set<int> Picks(smUNIT& unit, int state, int* result = nullptr) {
        std::set<int> picks;
        for (int i = 0; i < 64; ++i) {
            const int r = unit.SetMotion(state);
            if (result) *result = r;
            if (unit.motion) picks.insert(unit.motionIndex);
        }
        return picks;
    }

    // The sample's motions of a state whose event frame (first) is the given one.
    static int MotionWithEvent(const smMODELDEF* def, int state, int eventFrame) {
        for (int i : MotionsOf(def, state))
            if (def->motions[i].eventFrame[0] == eventFrame * 160) return i;
        return -1;
    }
};

TEST_F(MotionSelectTest, AttacksFollowTheWeaponInHandAndThePlace) {
    auto unit = MakeUnit(kHero, 1);
    ASSERT_TRUE(unit);
    const smMODELDEF* def = unit->primaryDef;
    const int armed = MotionWithEvent(def, MOTION_STATE_ATTACK, 15);  // sword or axe, in fields
    const int bare = MotionWithEvent(def, MOTION_STATE_ATTACK, 12);   // bare hands, anywhere
    const int archer = MotionWithEvent(def, MOTION_STATE_ATTACK, 10); // bow, archers, in fields
    ASSERT_GE(armed, 0);
    ASSERT_GE(bare, 0);
    ASSERT_GE(archer, 0);
    // A weapon whose definition row has the low byte's all-ones value must not read as bare hands.
    constexpr int kRowFFWeapon = 0x01080100;
    FillItemRow(255, kRowFFWeapon, "wm101", 6);

    const struct {
        const char* name;
        int classCode, weapon, fieldType; // fieldType 0: no stage
        std::set<int> picks;
        int result;
    } cases[] = {
        {"sword in a field", 1, kSword, 512, {armed}, 2},
        {"axe in a field", 1, kAxe, 512, {armed}, 2},
        {"bare hands in a field", 1, 0, 512, {bare}, 2},
        // Listed by no motion: every candidate stays, and the weapon filter kept none.
        {"weapon of row 255 in a field", 1, kRowFFWeapon, 512, {armed, bare}, 0},
        // A town treats every weapon as bare hands.
        {"sword in a town", 1, kSword, FIELD_TYPE_TOWN, {bare}, 1},
        // The archer's motion is for archers and atalantas only.
        {"bow, fighter", 1, kBow, 512, {armed, bare}, 0},
        {"bow, archer", 3, kBow, 512, {archer}, 3},
        {"bow, atalanta", 5, kBow, 512, {archer}, 3},
        // Without a stage (and outside the opening) a unit counts as anywhere.
        {"sword, no stage", 1, kSword, 0, {armed}, 2},
        // Class 0 fits every class mask.
        {"bow, no class", 0, kBow, 512, {archer}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit->smCharInfo.classCode = c.classCode;
        unit->weaponCode = c.weapon;
        if (c.fieldType)
            StandOn(c.fieldType);
        else
            PlayStagePair = {};
        unit->stageSlot = c.fieldType ? 0 : -1;
        int result = -1;
        EXPECT_EQ(Picks(*unit, MOTION_STATE_ATTACK, &result), c.picks);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(MotionSelectTest, PlaceMasksPickTheTownOrTheFieldMotion) {
    auto unit = MakeUnit(kHero, 1);
    ASSERT_TRUE(unit);
    const std::vector<int> eats = MotionsOf(unit->primaryDef, MOTION_STATE_EAT);
    ASSERT_EQ(eats.size(), 2u);
    const int town = eats[0], fieldEat = eats[1];
    const struct {
        const char* name;
        int gameMode, fieldType;
        std::set<int> picks;
    } cases[] = {
        {"town", 2, FIELD_TYPE_TOWN, {town}},
        {"field", 2, 512, {fieldEat}},
        {"no stage in the game", 2, 0, {town, fieldEat}},
        {"no stage in the opening", 1, 0, {town}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameMode = c.gameMode;
        if (c.fieldType) StandOn(c.fieldType);
        unit->stageSlot = c.fieldType ? 0 : -1;
        EXPECT_EQ(Picks(*unit, MOTION_STATE_EAT), c.picks);
    }
}

TEST_F(MotionSelectTest, SkillMotionsNeedTheEventInTheUnitsOwnClassRows) {
    auto unit = MakeUnit(kHero, 1);
    ASSERT_TRUE(unit);
    const std::vector<int> skills = MotionsOf(unit->primaryDef, MOTION_STATE_SKILL);
    ASSERT_EQ(skills.size(), 2u);
    const int fighter = skills[0], mechanician = skills[1];
    const struct {
        const char* name;
        int classCode, event;
        std::set<int> picks;
    } cases[] = {
        {"fighter, 1A", 1, kEvent1A, {fighter}},
        {"fighter, 1A with a level and a variant", 1, kEvent1A | 3 << 8 | 1 << 12, {fighter}},
        {"fighter, 1B", 1, kEvent1B, {fighter}},
        {"mechanician, 1A", 2, kEvent1A, {mechanician}},
        {"mechanician, 1B", 2, kEvent1B, {}},
        {"archer, 1A", 3, kEvent1A, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit->smCharInfo.classCode = c.classCode;
        unit->SetMotion(MOTION_STATE_STAND);
        const smMOTIONDEF* standing = unit->motion;
        unit->motionEvent = c.event;
        const int result = unit->SetMotion(MOTION_STATE_SKILL);
        if (c.picks.empty()) {
            // Nothing fits: the current motion stays.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(unit->motion, standing);
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(c.picks.count(unit->motionIndex), 1u);
        // SetMotionIndex clears the event; the chosen skill keeps it.
        EXPECT_EQ(unit->motionEvent, c.event);
    }
}

TEST_F(MotionSelectTest, ClassMasksAndMissingStates) {
    auto unit = MakeUnit(kHero, 2);
    ASSERT_TRUE(unit);
    unit->SetMotion(MOTION_STATE_WALK);
    const smMOTIONDEF* walking = unit->motion;
    ASSERT_NE(walking, nullptr);
    // The cheer is a Fighter's; the hero has no motion of being hit at all.
    for (int state : {MOTION_STATE_CHEER, MOTION_STATE_HIT}) {
        EXPECT_EQ(unit->SetMotion(state), 0) << state;
        EXPECT_EQ(unit->motion, walking) << state;
    }
    unit->smCharInfo.classCode = 1;
    EXPECT_EQ(unit->SetMotion(MOTION_STATE_CHEER), 1);
    EXPECT_EQ(unit->motion->stateCode, MOTION_STATE_CHEER);
    EXPECT_EQ(unit->CountMotions(MOTION_STATE_ATTACK), 3);
    EXPECT_EQ(unit->CountMotions(MOTION_STATE_HIT), 0);
}

TEST_F(MotionSelectTest, OnlyTheFirst32CandidatesCount) {
    auto def = std::make_unique<smMODELDEF>();
    ClearModelDef(def.get());
    for (int i = 0; i < 40; ++i) {
        smMOTIONDEF& m = def->motions[def->motionCount++];
        m.stateCode = MOTION_STATE_ATTACK;
        m.startFrame = i;
        m.endFrame = i + 1;
    }
    smUNIT unit;
    unit.primaryDef = def.get();
    std::set<int> picks;
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(unit.SetMotion(MOTION_STATE_ATTACK), 32);
        picks.insert(unit.motionIndex);
    }
    EXPECT_EQ(*picks.begin(), MODEL_RESERVED_SLOTS);
    EXPECT_LE(*picks.rbegin(), MODEL_RESERVED_SLOTS + 31);
    EXPECT_GT(picks.size(), 16u);
}

TEST_F(MotionSelectTest, AShamanTakesItsMotionsAsInTown) {
    auto def = std::make_unique<smMODELDEF>();
    ClearModelDef(def.get());
    auto add = [&](int place, int weaponRow, int count) {
        smMOTIONDEF& m = def->motions[def->motionCount++];
        m.stateCode = MOTION_STATE_ATTACK;
        m.placeMask = place;
        m.weaponCount = count;
        m.weapons[0] = (uint16_t)weaponRow;
    };
    add(0, kSwordRow, 1);        // the sword's motion: the first fit turns the scan to town
    add(1, MOTION_NO_WEAPON, 1); // a town motion for bare hands
    add(2, kSwordRow, 1);        // a field motion for the sword
    smUNIT unit;
    unit.primaryDef = def.get();
    unit.weaponCode = kSword;
    StandOn(512);
    unit.stageSlot = 0;
    unit.smCharInfo.classCode = 10;
    const std::set<int> shaman = Picks(unit, MOTION_STATE_ATTACK);
    EXPECT_EQ(shaman, std::set<int>{11}); // only the bare-hands town motion survives
    unit.smCharInfo.classCode = 1;
    EXPECT_EQ(Picks(unit, MOTION_STATE_ATTACK), (std::set<int>{10, 12}));
}

TEST_F(MotionSelectTest, AHeadWithItsOwnSkeletonSuppliesWhatTheBodyLacks) {
    smUNIT unit;
    unit.smCharInfo.classCode = 1;
    ASSERT_EQ(LoadUnitModel(&unit, kHero, kCrawler, nullptr, nullptr), 1);
    ASSERT_EQ(unit.hasSecondary, 1);
    // The hero has no motion of being hit; the crawler head has.
    unit.SetMotion(MOTION_STATE_HIT);
    EXPECT_EQ(unit.secondaryActive, 1);
    EXPECT_EQ(unit.defInUse, UNIT_DEF_SECONDARY);
    ASSERT_NE(unit.motion, nullptr);
    EXPECT_EQ(unit.motion, &unit.secondaryDef->motions[unit.motionIndex]);
    EXPECT_EQ(unit.motion->stateCode, MOTION_STATE_HIT);
    // Standing comes from the body again.
    unit.SetMotion(MOTION_STATE_STAND);
    EXPECT_EQ(unit.secondaryActive, 0);
    EXPECT_EQ(unit.defInUse, UNIT_DEF_PRIMARY);
    EXPECT_EQ(unit.motion, &unit.primaryDef->motions[unit.motionIndex]);
    unit.ReleaseModels();

    // A head without a skeleton of its own never supplies motions.
    ASSERT_EQ(LoadUnitModel(&unit, kHero, kCrate, nullptr, nullptr), 1);
    unit.SetMotion(MOTION_STATE_STAND);
    const smMOTIONDEF* standing = unit.motion;
    EXPECT_EQ(unit.SetMotion(MOTION_STATE_HIT), 0);
    EXPECT_EQ(unit.motion, standing);
    unit.ReleaseModels();
}

TEST_F(MotionSelectTest, SetMotionIndexStartsTheMotionAtItsFirstFrame) {
    auto unit = MakeUnit(kHero, 1);
    ASSERT_TRUE(unit);
    const int run = MotionsOf(unit->primaryDef, MOTION_STATE_RUN)[0];
    unit->motionEvent = 99;
    unit->motionStepCounter = 7;
    unit->motionRepeatCount = 3;
    unit->motionHitCount = 2;
    unit->motionWork[2] = 5;
    EXPECT_EQ(unit->SetMotionIndex(run, 0), 1);
    EXPECT_EQ(unit->motionIndex, run);
    EXPECT_EQ(unit->frame, 72 * 160);
    EXPECT_EQ(unit->motionStartTick, 72 * 160);
    EXPECT_EQ(unit->motionEndTick, 92 * 160);
    EXPECT_EQ(unit->motionEvent, 0);
    EXPECT_EQ(unit->motionStepCounter, 0);
    EXPECT_EQ(unit->motionRepeatCount, 0);
    EXPECT_EQ(unit->motionHitCount, 0);
    EXPECT_EQ(unit->motionWork[2], 0);
    // An index outside the definition (it may come from a received record) changes nothing.
    for (int bad : {-1, unit->primaryDef->motionCount, 5000}) {
        EXPECT_EQ(unit->SetMotionIndex(bad, 0), 0) << bad;
        EXPECT_EQ(unit->motionIndex, run);
    }
}

TEST_F(MotionSelectTest, SkillRowsBelongToClassesByRange) {
    smUNIT unit;
    const struct {
        int row, classCode, result;
    } cases[] = {
        {1, 2, 1},   {20, 2, 1},  {21, 2, 0},   {21, 1, 1},   {81, 6, 1},   {102, 6, 1},
        {103, 5, 1}, {162, 7, 1}, {203, 11, 1}, {222, 11, 1}, {223, 11, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        unit.smCharInfo.classCode = c.classCode;
        EXPECT_EQ(unit.IsSkillRowOfClass(c.row), c.result) << c.row << " " << c.classCode;
    }
    // Every range: its first and last rows are the class's, and no other class has any row of it.
    const struct {
        int first, last, classCode;
    } ranges[] = {
        {1, 20, 2},    {21, 40, 1},   {41, 60, 4},   {61, 80, 3},    {81, 102, 6},   {103, 122, 5},
        {123, 142, 8}, {143, 162, 7}, {163, 182, 9}, {183, 202, 10}, {203, 222, 11},
    };
    for (const auto& r : ranges)
        for (int classCode = 0; classCode <= 12; ++classCode) {
            unit.smCharInfo.classCode = classCode;
            const int owns = classCode == r.classCode;
            for (int row = r.first; row <= r.last; ++row)
                EXPECT_EQ(unit.IsSkillRowOfClass(row), owns) << row << " " << classCode;
        }
    for (int classCode = 0; classCode <= 12; ++classCode) {
        unit.smCharInfo.classCode = classCode;
        for (int row : {0, 223, 227})
            EXPECT_EQ(unit.IsSkillRowOfClass(row), 0) << row << " " << classCode;
    }
}

} // namespace
