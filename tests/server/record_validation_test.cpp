// The rules a saved record is judged by.
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/record/record_validation.h"
#include "server/rules/player_combat_values.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The player and record structs are allocated with calloc and so must be released with free, not
// delete.
struct RulesFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

TEST(RecordValidationTest, SkillPointsFitTheLevelAndQuests) {
    struct Case {
        int level;
        // The points spent on skills 1 to 12 and on skills 13 to 20, which are judged by separate
        // limits. The cases fit one upper point at level 60 and one more for every two levels
        // after it: 26 at level 110. The two flag bits add 5, which makes 31.
        int classSum, upperSum;
        int flagsB;
        bool fits;
    } cases[] = {
        {9, 1, 0, 0, false},           {10, 1, 0, 0, true},
        {10, 2, 0, 0, false},          {11, 1, 0, 0, true},
        {11, 2, 0, 0, false},          {59, 0, 1, 0, false},
        {60, 0, 1, 0, true},           {60, 0, 2, 0, false},
        {110, 0, 31, 0x1010000, true}, {110, 0, 32, 0x1010000, false},
        {110, 0, 26, 0, true},         {110, 0, 27, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.classSum << "/" << c.upperSum);
        uint8_t levels[21] = {};
        // Spreads the sum over the skills at no more than 10 each, since a single skill above 10
        // is refused for itself. A sum of 31 becomes 10, 10, 10 and 1.
        for (int i = 1, left = c.classSum; i <= 12; ++i, left -= std::min(left, 10))
            levels[i] = static_cast<uint8_t>(std::min(left, 10));
        for (int i = 13, left = c.upperSum; i <= 20; ++i, left -= std::min(left, 10))
            levels[i] = static_cast<uint8_t>(std::min(left, 10));
        levels[0] = 9; // the basic attack is not counted
        int sums = -1;
        EXPECT_EQ(rsCheckSkillPoints(c.level, levels, &sums, 0, c.flagsB), c.fits ? 1 : 0);
        // Both sums come back in one integer, the upper one in the high 16 bits, and they are
        // filled in for a refused record too.
        EXPECT_EQ(sums, (c.upperSum << 16) + c.classSum);
    }
    uint8_t tooHigh[21] = {};
    // A total of 11 is well within what level 150 allows, so this is refused for the single skill
    // above 10. Passing null for the sums is allowed.
    tooHigh[20] = 11;
    EXPECT_EQ(rsCheckSkillPoints(150, tooHigh, nullptr, 0, 0), 0);
}

TEST(RecordValidationTest, PackedItemsMustAddUpExactly) {
    auto record = std::unique_ptr<sCHAR_RECORD, RulesFreeDeleter>(
        static_cast<sCHAR_RECORD*>(std::calloc(1, sizeof(sCHAR_RECORD))));
    struct Case {
        int count, packed;
        // Every entry starts with its own length, which counts the four bytes of the length word
        // itself. Entries of 100 and 50 must therefore give a packed size of exactly 150; one byte
        // less or more is refused.
        std::vector<int32_t> lengths;
        bool fits;
    } cases[] = {
        {2, 150, {100, 50}, true},
        {2, 149, {100, 50}, false},
        {2, 151, {100, 50}, false},
        {0, 0, {}, true},
        {1, 100, {-4}, false},
        {1, 2, {2}, false},
        {2, 100, {100, 0}, false},
        {1, 200000, {100}, false},
        // Entries that do not move the walk on: only a length word, or nothing at all, under a
        // count that would otherwise be walked in full.
        {2, 8, {4, 4}, false},
        {INT32_MAX, 4, {0}, false},
    };
    for (const Case& c : cases) {
        // Clears the lengths left by the case before, so that a walk going too far finds zeros and
        // not an old entry.
        std::memset(record->items, 0, 1024);
        record->itemCount = c.count;
        record->packedBytes = c.packed;
        int at = 0;
        for (int32_t length : c.lengths) {
            std::memcpy(record->items + at, &length, sizeof length);
            // A zero or negative length does not move the writing position on, just as it would
            // not move a reader on. Such an entry has to be refused at once, or a count of
            // INT32_MAX would be walked on one spot.
            at += length > 0 ? length : 0;
        }
        EXPECT_EQ(rsCheckPackedItems(record.get()), c.fits ? 1 : 0) << c.count << " " << c.packed;
    }
}

// Calls the rules directly on a player and a record in zeroed memory, without parts or cache. Each
// test sets the few fields its rule reads, and the guards restore the settings, tick, clock and
// field count that the tests change.
class RecordRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.reset(static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO))));
        record.reset(static_cast<sCHAR_RECORD*>(std::calloc(1, sizeof(sCHAR_RECORD))));
        record->game.field = -1;
    }
    // The reports of the rules are written to the event log of the game folder.
    testing_support::ScopedGameDir game;
    ScopedBytes<sRECORD_SETTINGS> settings{RecordSettings};
    ScopedValue<DWORD> tick{dwServerTick};
    ScopedValue<int32_t> clock{dwServerClock};
    ScopedValue<int> fieldCount{FieldCount};
    std::unique_ptr<rsPLAYINFO, RulesFreeDeleter> player;
    std::unique_ptr<sCHAR_RECORD, RulesFreeDeleter> record;
};

TEST_F(RecordRulesTest, AGainWithinTheGrantedExperienceIsNeverSuspicious) {
    struct Settings {
        // Whatever the settings, even a cap of 1, a gain that is covered by the granted experience
        // must pass.
        int rate, cap, allowance;
    } settingsCases[] = {{0, 0, 0}, {100, 0, 0}, {0, 50, 1000}, {0, 1, 0}};
    for (const Settings& s : settingsCases) {
        RecordSettings.expRates[0] = s.rate;
        RecordSettings.expCap = s.cap;
        // Level 35 falls in bracket 3 of the allowance table, one bracket for every ten levels.
        RecordSettings.expAllowance[3] = s.allowance;
        for (int64_t gain : {int64_t{0}, int64_t{500}, int64_t{1000}}) {
            std::memset(&player->RecordState, 0, sizeof player->RecordState);
            // Starts above 0 to show that a clean save wipes the count of earlier suspicious ones.
            player->RecordState.nSuspiciousSaves = 3;
            // The gain is the record's experience less this base. What was granted is the sum over
            // the slots, here 600 + 400 = 1000, so the largest gain tested is covered exactly.
            player->RecordState.nExpBase = 5000;
            player->RecordState.nExpGranted[0] = 600;
            player->RecordState.nExpGranted[7] = 400;
            record->info.level = 35;
            SetRecordExp(record.get(), 5000 + gain);
            EXPECT_EQ(rsCheckExpGain(player.get(), record.get()), 0);
            EXPECT_EQ(player->RecordState.nSuspiciousSaves, 0);
            EXPECT_EQ(GetRecordExp(record.get()), 5000 + gain);
        }
    }
}

TEST_F(RecordRulesTest, AGainBeyondTheThresholdIsCountedAndCappedWhenTheCapIsSet) {
    struct Case {
        int cap;
        int64_t gain;
        bool suspicious;
        int64_t kept;
    } cases[] = {
        {0, 1000, false, 1000},   // allowance 2000: threshold 1000
        {0, 2301, true, 2301},    // granted 300: an excess of 2001 over 1000
        {50, 2301, true, 330},    // capped to granted + granted / 10
        {200, 2301, false, 2301}, // threshold 4000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        RecordSettings.expCap = c.cap;
        RecordSettings.expAllowance[2] = 2000;
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->RecordState.nExpGranted[1] = 300;
        // More than ten seconds after the last check, noted as 0 here, because a suspicious save
        // within that time would not be counted.
        dwServerTick = 20000;
        record->info.level = 29;
        SetRecordExp(record.get(), c.gain);
        EXPECT_EQ(rsCheckExpGain(player.get(), record.get()), c.suspicious ? 1 : 0);
        EXPECT_EQ(player->RecordState.nSuspiciousSaves, c.suspicious ? 1 : 0);
        // The check writes into the record itself: with the cap at 50 the gain of 2301 is cut to
        // 300 + 30 = 330. Without a cap the gain is reported but left in place.
        EXPECT_EQ(GetRecordExp(record.get()), c.kept);
    }
    // The skip flag lets one save through unweighed.
    player->RecordState.bSkipExpCheck = 1;
    EXPECT_EQ(rsCheckExpGain(player.get(), record.get()), 0);
    // The flag is used up by the save it lets through, so the next one is weighed again.
    EXPECT_EQ(player->RecordState.bSkipExpCheck, 0);
}

// Granted 300 and a table allowance of 2000 at level 29; the gain is weighed against the last of the
// four rates that is set, the fifth rate adding to it, or against half the granted experience.
TEST_F(RecordRulesTest, TheRatesReplaceTheAllowanceInTurnAndTheFifthAddsToIt) {
    struct Case {
        const char* what;
        // The allowance of 2000 gives 1000 by itself. A fifth rate of 100 adds 1150 and one of 50
        // adds 575, for 2150 and 1575. The excess of a 2301 gain is 2301 - 300 = 2001, which lies
        // between the two.
        int rates[5];
        int allowance;
        int64_t gain;
        DWORD tick; // the last check was noted at 10000
        // Being suspicious and being counted are separate: at tick 20000, exactly 10 seconds after
        // the last check, the save is still reported but the counter stays.
        bool suspicious, counted;
    } cases[] = {
        {"second rate: threshold 2301", {0, 200, 0, 0, 0}, 2000, 2301, 30000, false, false},
        {"the fourth replaces the first", {200, 0, 0, 10, 0}, 2000, 2301, 30000, true, true},
        {"fifth adds: threshold 2150", {0, 0, 0, 0, 100}, 2000, 2301, 30000, false, false},
        {"fifth adds: threshold 1575", {0, 0, 0, 0, 50}, 2000, 2301, 30000, true, true},
        {"an excess of half the granted", {0, 0, 0, 0, 0}, 0, 450, 30000, false, false},
        {"an excess beyond half the granted", {0, 0, 0, 0, 0}, 0, 451, 30000, true, true},
        {"within 10 s of the last check", {0, 0, 0, 0, 0}, 0, 451, 20000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(RecordSettings.expRates, c.rates, sizeof c.rates);
        RecordSettings.expCap = 0;
        RecordSettings.expAllowance[2] = c.allowance;
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->RecordState.nExpGranted[1] = 300;
        player->RecordState.dwExpCheckTime = 10000;
        dwServerTick = c.tick;
        record->info.level = 29;
        SetRecordExp(record.get(), c.gain);
        EXPECT_EQ(rsCheckExpGain(player.get(), record.get()), c.suspicious ? 1 : 0);
        EXPECT_EQ(player->RecordState.nSuspiciousSaves, c.counted ? 1 : 0);
        // The whole gain is noted, not just the part above the granted experience.
        EXPECT_EQ(player->RecordState.dwSuspiciousExp, c.suspicious ? static_cast<int32_t>(c.gain) : 0);
        EXPECT_EQ(GetRecordExp(record.get()), c.gain);
    }
}

TEST_F(RecordRulesTest, TheAllowanceTableIsBoundedByItsLastBracket) {
    RecordSettings.expAllowance[0] = 7;
    RecordSettings.expAllowance[EXP_ALLOWANCE_BRACKETS - 1] = 99;
    EXPECT_EQ(GetExpAllowance(-5), 7);
    EXPECT_EQ(GetExpAllowance(9), 7);
    // The last level of the last bracket. Levels below 0 use the first bracket and those past the
    // table use the last, so no level reads outside it.
    EXPECT_EQ(GetExpAllowance(EXP_ALLOWANCE_BRACKETS * 10 - 1), 99);
    EXPECT_EQ(GetExpAllowance(100000), 99);
}

TEST_F(RecordRulesTest, ACharacterWithoutLifeWakesInItsHomeTownAtHalfLife) {
    struct Case {
        int classCode;
        int field;
    } cases[] = {{2, 3}, {0, 3}, {9, 3}, {11, 3}, {5, 21}, {10, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classCode);
        record->info.classCode = c.classCode;
        record->info.life = 0;
        record->info.lifeMax = 30000; // the client's word: half the server's is taken
        // Half of 301 in whole numbers is 150; half of the record's 30000 would be 15000.
        AttackValuesOf(player.get())->lifeMax = 301;
        // The case before has moved the record to a town, so the field is put back to show that
        // this case sets it.
        record->game.field = -1;
        rsApplyWakeFixups(player.get(), record.get());
        EXPECT_EQ(record->info.life, 150);
        EXPECT_EQ(record->game.field, c.field);
        EXPECT_EQ(record->game.x, c.field == 3 ? 0xB6500 : 0x7B600);
        EXPECT_EQ(record->game.z, c.field == 3 ? -0x441F00 : 0x1212300);
    }
    // With life left and no minimum level in the way, neither the life nor the field may change.
    record->info.life = 40;
    record->game.field = 7;
    rsApplyWakeFixups(player.get(), record.get());
    EXPECT_EQ(record->info.life, 40);
    EXPECT_EQ(record->game.field, 7);
}

TEST_F(RecordRulesTest, ACharacterBelowItsFieldsLevelWakesInTown) {
    ScopedBytes<decltype(FieldTable)> fields{FieldTable};
    // Fields 6 and 7 have to lie within the count to be looked up, so it is set to 8. The guards
    // restore both the table and the count.
    FieldCount = 8;
    FieldTable[7].MinLevel = 50;
    FieldTable[6].MinLevel = 1000; // no minimum
    struct Case {
        // Level 49 is one short of field 7's minimum of 50 and is moved; 50 is enough. The player
        // with admin level 3 stays although level 10 is far too low.
        int field, level, admin;
        bool moved;
    } cases[] = {{7, 49, 0, true}, {7, 50, 0, false}, {7, 10, 3, false}, {6, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        record->info.classCode = 2;
        record->info.level = c.level;
        record->info.life = 80;
        record->info.lifeMax = 9000;
        AttackValuesOf(player.get())->lifeMax = 100;
        record->game.field = c.field;
        player->nAdminLevel = c.admin;
        player->RecordState.dwPenaltyTime = 0;
        dwServerTick = 1000;
        rsApplyWakeFixups(player.get(), record.get());
        EXPECT_EQ(record->game.field, c.moved ? 3 : c.field);
        // A moved character gets half the server's maximum, 100 / 2 = 50, although it still had 80
        // life.
        EXPECT_EQ(record->info.life, c.moved ? 50 : 80);
        // The penalty runs until 5000 ms after the current tick: 1000 + 5000 = 6000.
        EXPECT_EQ(player->RecordState.dwPenaltyTime, c.moved ? 6000u : 0u);
    }
}

TEST(RecordConversionTest, ASingleGroupSpecialisationIsConverted) {
    struct Case {
        // The value is read in groups of four bits. With one group in use, 4 becomes 3 and 8
        // becomes 4 within that group. Two bits in one group (0xC), two groups in use (0x44) and a
        // 2 stay as they are.
        uint32_t in, out;
    } cases[] = {{0x4, 0x3},
                 {0x8, 0x4},
                 {0x80, 0x40},
                 {0x40000000, 0x30000000},
                 {0x80000000, 0x40000000},
                 {0xC, 0xC},
                 {0x44, 0x44},
                 {0x2, 0x2},
                 {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ConvertSpecializationValue(c.in), c.out) << std::hex << c.in;
}

TEST(RecordConversionTest, ExpiredItemsOfAnOlderRecordLoseTheirSocketFieldsAndAreRepacked) {
    // With the clock at 1000 the first item, dated 500, has expired and the second, dated 2000,
    // has not.
    ScopedValue<int32_t> clock{dwServerClock, 1000};
    auto record = std::unique_ptr<sCHAR_RECORD, RulesFreeDeleter>(
        static_cast<sCHAR_RECORD*>(std::calloc(1, sizeof(sCHAR_RECORD))));
    sRECORD_ITEM items[2] = {};
    items[0].info.code = 0x01010100;
    items[0].info.createdTime = 500; // before now
    items[0].info.socketState[0] = 3;
    items[0].info.setId = 4;
    items[1].info.code = 0x01020100;
    items[1].info.createdTime = 2000;
    items[1].info.setId = 5;
    int at = 0;
    for (const sRECORD_ITEM& item : items)
        at += EncodeRLE(&item, record->items + at, sizeof item);
    // Count, packed length and record size have to agree before the conversion, which unpacks the
    // items by them.
    record->itemCount = 2;
    record->packedBytes = at;
    record->size = CHAR_RECORD_ITEMS_OFFSET + at;
    ASSERT_EQ(ConvertItemSpecialization(record.get(), nullptr, "Hero"), 1);
    EXPECT_EQ(rsCheckPackedItems(record.get()), 1);
    // Repacking can change the encoded length of the items, so the packed length and the record
    // size must both follow it.
    EXPECT_EQ(record->size, CHAR_RECORD_ITEMS_OFFSET + record->packedBytes);
    sRECORD_ITEM back[2] = {};
    int offset = 0;
    for (sRECORD_ITEM& item : back) {
        const int used =
            DecodeRLELimit(record->items + offset, record->packedBytes - offset, &item, sizeof item);
        // The number of bytes used moves the offset to the next item; a result of 0 or less would
        // leave the loop reading the same place.
        ASSERT_GT(used, 0);
        offset += used;
    }
    EXPECT_EQ(back[0].info.socketState[0], 0);
    EXPECT_EQ(back[0].info.setId, 0);
    EXPECT_EQ(back[1].info.setId, 5);

    record->itemCount = 201;
    // A count of 201 or below 0 is refused before any item is converted; the null player is
    // accepted, as the successful call above shows.
    EXPECT_EQ(ConvertItemSpecialization(record.get(), nullptr, "Hero"), 0);
    record->itemCount = 2;
    EXPECT_EQ(ConvertItemSpecializationMask(record.get()), 0); // fewer than five items
    record->itemCount = -1;
    EXPECT_EQ(ConvertItemSpecialization(record.get(), nullptr, "Hero"), 0);
}

TEST(RecordConversionTest, NoNameIsStoppedByTheRecordHook) {
    // The hook answers 0 for an ordinary name and for an empty one, which means that the record
    // goes on.
    EXPECT_EQ(StubRecordCheck("Hero"), 0);
    EXPECT_EQ(StubRecordCheck(""), 0);
}

} // namespace
