// The unit record: the information block's layout, the reset of a reused unit, the release of
// its models and the unit table.
#include "unit_fixture.h"

#include "../engine/stage_fixture.h"
#include "units/drop_item.h"

#include <cstddef>

namespace {

using namespace unit_test;

// The information block travels whole in messages and records: the offsets the unit code reads.
static_assert(sizeof(smUNITINFO) == 464);
// These checks run in the compiler, so a field that is moved, widened or dropped stops the build
// before any test starts.
static_assert(offsetof(smUNITINFO, szName) == 0 && offsetof(smUNITINFO, modelFile) == 32);
static_assert(offsetof(smUNITINFO, headModelFile) == 96 && offsetof(smUNITINFO, appearanceCode) == 156);
static_assert(offsetof(smUNITINFO, clanCode) == 164 && offsetof(smUNITINFO, kind) == 168);
static_assert(offsetof(smUNITINFO, appearanceMode) == 172 && offsetof(smUNITINFO, monsterCode) == 176);
static_assert(offsetof(smUNITINFO, classCode) == 180 && offsetof(smUNITINFO, level) == 184);
static_assert(offsetof(smUNITINFO, attackRating) == 212 && offsetof(smUNITINFO, moveSpeed) == 248);
// The two weights lie two bytes apart, so widening weight to four bytes would push weightLimit off
// 258.
static_assert(offsetof(smUNITINFO, weight) == 256 && offsetof(smUNITINFO, weightLimit) == 258);
static_assert(offsetof(smUNITINFO, life) == 292 && offsetof(smUNITINFO, staminaMax) == 302);
static_assert(offsetof(smUNITINFO, expLow) == 316 && offsetof(smUNITINFO, money) == 324);
static_assert(offsetof(smUNITINFO, unitSubtype) == 332 && offsetof(smUNITINFO, questCode) == 336);
// infoRevision has exactly one byte before appearanceSerial begins at 341.
static_assert(offsetof(smUNITINFO, infoRevision) == 340 && offsetof(smUNITINFO, appearanceSerial) == 341);
static_assert(offsetof(smUNITINFO, classTier) == 372 && offsetof(smUNITINFO, arenaValue) == 380);
static_assert(offsetof(smUNITINFO, displayMode) == 384 && offsetof(smUNITINFO, sizeScale) == 386);
// expLow sits at 316 and expHigh at 388, so the two cannot be read as one 64-bit value.
static_assert(offsetof(smUNITINFO, expHigh) == 388 && offsetof(smUNITINFO, recordMark) == 460);
static_assert(sizeof(smUNIT_RING_RECORD) == 36);

class UnitRecordTest : public UnitFixture {};

TEST_F(UnitRecordTest, InitResetsAReusedUnitToItsDefaults) {
    smUNIT unit;
    // Every byte gets a value that no default uses: an int field reads 0x5A5A5A5A, so one that
    // Init skips fails its row below.
    std::memset(static_cast<void*>(&unit), 0x5A, sizeof(unit));
    // No model lives at this address. The test only compares the pointer, so Init must neither
    // follow nor release it.
    smMODEL* body = reinterpret_cast<smMODEL*>(0x1000);
    unit.bodyModel = body;
    unit.headModel = body;
    unit.smCharInfo.level = 33;
    // Set before Init, which stamps both update fields from the clock. 123456 does not fit in 16
    // bits, so a lastUpdateWord cut to that width would read 57920 and fail.
    GameClock = 123456;
    unit.Init();

    // int64_t holds the -1 defaults as well as unsigned fields without changing their value.
    struct Case {
        const char* field;
        int64_t value, expected;
    };
    // The rows copy the fields as they stand here, so the table has to be built after Init.
    const Case cases[] = {
        {"ready", unit.ready, 0},
        {"inUse", unit.inUse, 0},
        {"loading", unit.loading, 0},
        {"equipmentChanged", unit.equipmentChanged, 1},
        {"stageSlot", unit.stageSlot, -1},
        {"armourRow", unit.armourRow, -1},
        {"leftRow", unit.leftRow, -1},
        {"rightRow", unit.rightRow, -1},
        {"ringEventCode", unit.ringEventCode, -1},
        {"clanMarkSlot", unit.clanMarkSlot, -1},
        {"clanFlag", unit.clanFlag, 0},
        {"frameSpeed", unit.frameSpeed, 80},
        {"walkSpeed", unit.walkSpeed, 250},
        {"attackSpeedFactor", unit.attackSpeedFactor, 256},
        {"streamDetail0", unit.streamDetail[0], 8},
        {"streamDetail1", unit.streamDetail[1], 0},
        {"streamDetail2", unit.streamDetail[2], 350},
        {"defInUse", unit.defInUse, UNIT_DEF_PRIMARY},
        {"lastUpdateTime", unit.lastUpdateTime, 123456},
        {"lastUpdateWord", unit.lastUpdateWord, 123456},
        {"pX", unit.pX, 0},
        {"angleY", unit.angleY, 0},
        {"drawnPlaced", unit.drawnPlaced, 0}, // a reused record was drawn elsewhere
        {"movingFlag", unit.movingFlag, 0},
        {"weaponCode", unit.weaponCode, 0},
        {"twoHanded", unit.twoHanded, 0},
        {"frame", unit.frame, 0},
        {"ringIndex", unit.ringIndex, 0},
        {"ringWriteIndex", unit.ringWriteIndex, 0},
        {"savedKind", unit.savedKind, 0},
        {"sameClan", unit.sameClan, 0},
        {"kind", unit.smCharInfo.kind, 0},
        {"life", unit.smCharInfo.life, 100},
        {"lifeMax", unit.smCharInfo.lifeMax, 100},
        // What Init leaves alone.
        {"level", unit.smCharInfo.level, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    for (const smUNIT_HAND* hand : {&unit.leftHand, &unit.rightHand}) {
        EXPECT_EQ(hand->entry, nullptr);
        EXPECT_EQ(hand->model, nullptr);
        EXPECT_EQ(hand->itemCode, 0);
    }
    // Init clears the entry pointers without giving the entries back. A unit that still holds
    // models therefore needs ReleaseModels first, or its holds are lost.
    EXPECT_EQ(unit.bodyEntry, nullptr);
    EXPECT_EQ(unit.primaryDef, nullptr);
    EXPECT_EQ(unit.motion, nullptr);
    EXPECT_EQ(unit.actionTarget, nullptr);
    // Init releases nothing and keeps the model pointers.
    EXPECT_EQ(unit.bodyModel, body);
    EXPECT_EQ(unit.headModel, body);
}

TEST_F(UnitRecordTest, InitTakesTheUnitStageSettingWhenThereIsOne) {
    smUNIT unit;
    EXPECT_EQ(unit.ownStage, nullptr);
    auto stage = stage_test::NewStage(16, 16);
    // The setting and ownStage only borrow the stage; the local smart pointer owns it.
    DefaultUnitStage = stage.get();
    unit.Init();
    EXPECT_EQ(unit.ownStage, stage.get());
    // Clearing the setting prepares the second Init and also leaves no global pointer to a stage
    // that dies with this test.
    DefaultUnitStage = nullptr;
    unit.Init(); // no setting: the unit keeps what it had
    EXPECT_EQ(unit.ownStage, stage.get());
}

TEST_F(UnitRecordTest, ReleaseModelsHandsEveryEntryBackAndLeavesTheTable) {
    auto unit = MakeUnit(kHero);
    ASSERT_TRUE(unit);
    // The entry pointers are saved now because ReleaseModels nulls the unit's own, and the entries
    // are looked at again after the flush.
    ModelCacheEntry* body = unit->bodyEntry;
    ASSERT_NE(body, nullptr);
    ModelCacheEntry* skeleton = body->skeletonLink;
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(unit->SetWeaponModel(kSword, 1), 1);
    ModelCacheEntry* sword = unit->rightHand.entry;
    ASSERT_NE(sword, nullptr);
    // Set by hand so that the zero after the release is a real change.
    unit->inUse = 1;

    unit->ReleaseModels();
    EXPECT_EQ(unit->inUse, 0);
    EXPECT_EQ(unit->bodyEntry, nullptr);
    EXPECT_EQ(unit->rightHand.entry, nullptr);
    EXPECT_EQ(unit->bodyModel, nullptr);
    EXPECT_EQ(unit->rightHand.model, nullptr);
    EXPECT_EQ(unit->primaryDef, nullptr);
    EXPECT_EQ(unit->motion, nullptr);
    // Those were the only holders: once the release ring lets go, the models, their skeleton and
    // the weapon are gone.
    FlushModelReleaseQueue();
    // The saved pointers can still be read because a release empties the entry's fields and leaves
    // the entry itself in place.
    EXPECT_EQ(body->model, nullptr);
    EXPECT_EQ(body->modelDef, nullptr);
    EXPECT_EQ(skeleton->model, nullptr);
    EXPECT_EQ(sword->model, nullptr);
}

TEST_F(UnitRecordTest, FreeSlotsAreThoseWithoutTheLoadedModelFlag) {
    // The test overwrites the whole shared table, so it goes through Keep first.
    Keep(OtherUnits);
    for (smUNIT& u : OtherUnits)
        u.inUse = 1;
    // A full table gives null, which callers have to expect.
    EXPECT_EQ(FindFreeUnitSlot(), nullptr);
    OtherUnits[700].inUse = 0;
    OtherUnits[700].serverId = 55; // an id left behind does not make the slot taken
    OtherUnits[900].inUse = 0;
    // Slots 700 and 900 are both free, and the lower index wins.
    EXPECT_EQ(FindFreeUnitSlot(), &OtherUnits[700]);
}

TEST_F(UnitRecordTest, SetMoveFlagOnlyStops) {
    smUNIT unit;
    // A nonzero flag changes nothing: 0 stays 0, and with flag 5 a 1 stays 1 instead of becoming
    // 5. Only flag 0 has an effect, clearing the field.
    const struct { int before, flag, after; } cases[] = {{1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 5, 1}};
    for (const auto& c : cases) {
        unit.movingFlag = c.before;
        unit.SetMoveFlag(c.flag);
        EXPECT_EQ(unit.movingFlag, c.after) << c.before << " " << c.flag;
    }
}

TEST_F(UnitRecordTest, SetPositionStandsTheUnitTwoUnitsIntoTheGround) {
    smUNIT unit;
    unit.SetPosition(1000, 5000, -300, 10, 2000, 30);
    EXPECT_EQ(unit.pX, 1000);
    // A nonzero height is taken as given and lowered by two units of 256: 5000 - 512 = 4488.
    EXPECT_EQ(unit.pY, 5000 - 512);
    EXPECT_EQ(unit.pZ, -300);
    // The floor height gets the same lowered value as pY, not the 5000 passed in.
    EXPECT_EQ(unit.floorHeight, 5000 - 512);
    EXPECT_EQ(unit.angleX, 10);
    EXPECT_EQ(unit.angleY, 2000);
    EXPECT_EQ(unit.angleZ, 30);

    // Height 0: the higher of the loaded stages.
    auto low = stage_test::NewStage(), high = stage_test::NewStage();
    stage_test::GiveMaterials(*low, {STAGE_MTRL_SOLID});
    stage_test::GiveMaterials(*high, {STAGE_MTRL_SOLID});
    // Both floors span the origin, where the unit is placed, and differ only in height, 1024
    // against 4096.
    stage_test::Flat(*low, -8192, -8192, 8192, 8192, 1024);
    stage_test::Flat(*high, -8192, -8192, 8192, 8192, 4096);
    stage_test::Finish(*low);
    stage_test::Finish(*high);
    PlayStagePair.stage[0] = low.get();
    PlayStagePair.stage[1] = high.get();
    unit.SetPosition(0, 0, 0, 0, 0, 0);
    // 4096 - 512 = 3584; the lower floor would have given 512.
    EXPECT_EQ(unit.pY, 4096 - 512);
    // The unit's own stage comes first.
    unit.ownStage = low.get();
    unit.SetPosition(0, 0, 0, 0, 0, 0);
    // The unit's own stage is deliberately the lower one, so 512 shows that it overrides the
    // higher-floor rule.
    EXPECT_EQ(unit.pY, 1024 - 512);
}

TEST_F(UnitRecordTest, ClassBitsCoverTheElevenClassesOnly) {
    // Class n from 1 to 11 has bit n - 1, so class 4 gives 0x8 and class 11 gives 0x400. Codes 0,
    // 12 and -1 lie just outside the range or below zero and must give no bit at all.
    const struct {
        int classCode, bit;
    } cases[] = {{0, 0},    {1, 0x1},  {2, 0x2},   {3, 0x4},    {4, 0x8},    {5, 0x10}, {6, 0x20},
                 {7, 0x40}, {8, 0x80}, {9, 0x100}, {10, 0x200}, {11, 0x400}, {12, 0},   {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetClassBit(c.classCode), c.bit) << c.classCode;
}

} // namespace
