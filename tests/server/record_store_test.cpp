// A client's record taken in parts by the server: the part rules, every refusal, the cache and the
// record files.
#include "base/file_replace.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/item_grants.h"
#include "server/rules/player_combat_values.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/char_compute.h"
#include "world/char_record.h"
#include "world/field_record.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The player and the cache come from calloc, so they must go back through free; the default
// deleter of unique_ptr would call delete on memory that new never gave out.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A record of the given size that passes every check for a player of that name and level.
std::vector<uint8_t> MakeRecord(int size, const char* name, int level, int classCode = 2) {
    // The buffer has the full CHAR_RECORD_SIZE whatever size is asked for, so code that reads the
    // whole struct stays inside it. The size field alone makes a record short.
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->size = size;
    r->code = MSG_RECORD_DATA;
    std::memcpy(r->header, CHAR_RECORD_HEADER, sizeof r->header);
    std::snprintf(r->info.szName, sizeof r->info.szName, "%s", name);
    r->info.level = level;
    r->info.classCode = classCode;
    r->info.strength = r->info.spirit = r->info.talent = r->info.agility = r->info.health = 10;
    r->info.life = 100;
    r->info.lifeMax = 200;
    r->game.version = RECORD_GAME_VERSION;
    // -1 is no index into the field table, so no field's minimum level comes into play for a plain
    // record.
    r->game.field = -1;
    // Bytes through the whole record, so that a part in the wrong place shows.
    for (int i = CHAR_RECORD_ITEMS_OFFSET; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    // The pattern repeats after 256 bytes, but a part's 8160 bytes are no multiple of that: a byte
    // one part further on differs by 32 (8160 * 7 modulo 256), so swapped parts cannot compare
    // equal. The item count and packed length keep the zeros of the fill, which the packed item
    // check accepts as no items in no bytes.
    return bytes;
}

// A view, not a copy: writing through it changes the vector's bytes, so a test must spoil a record
// before PartsOf cuts it. The pointer is good while the vector lives and is not resized.
sCHAR_RECORD* AsRecord(std::vector<uint8_t>& bytes) {
    return reinterpret_cast<sCHAR_RECORD*>(bytes.data());
}

// Asks for part 0, 1, 2 and so on until BuildRecordPart reports that there is none. The record's
// size field ends the loop, not the vector's length: size 5000 gives one part although the vector
// is far longer. The parts hold copies of the bytes.
std::vector<sRECORD_PART> PartsOf(const std::vector<uint8_t>& record) {
    std::vector<sRECORD_PART> parts;
    sRECORD_PART part;
    for (int i = 0; BuildRecordPart(reinterpret_cast<const sCHAR_RECORD*>(record.data()), i, &part); ++i)
        parts.push_back(part);
    return parts;
}

// Plays the client against the receiving code. Records are cut by PartsOf and handed over part by
// part; the bytes gather in the player's transfer buffer, and the last part has them checked and
// put into the cache. The player is zeroed memory with just the fields set that the receiver
// needs, and the guard members put the changed globals back after each test.
class RecordStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.reset(static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO))));
        // The fixture owns the cache and the player merely points at it, so a test may set that
        // pointer to null without losing the memory.
        cache.reset(static_cast<uint8_t*>(std::calloc(1, PLAYER_RECORD_BUFFER_SIZE)));
        std::strcpy(player->szID, "acct1");
        std::strcpy(player->szName, "Hero");
        player->lpRecordDataBuff = cache.get();
        // -1 means that no amount of money is marked; the zero left by calloc would count as a
        // mark of 0. rsMergeDropList puts the same -1 back once it has used a mark.
        player->nMoneyMark = -1;
        // Fixed values for the clock and the tick, so that the save time stamped into a stored
        // record can be compared exactly.
        dwServerClock = 1700000000;
        dwServerTick = 5000;
    }
    // The transfer buffer hangs on the player, and FreeDeleter releases only the player struct
    // itself, so the buffer is freed here while the player still exists. For a test that never
    // made one, free of null does nothing.
    void TearDown() override { std::free(player->TransRecordData); }

    // Sends every part; the last result.
    int Send(const std::vector<uint8_t>& record) {
        // Each part overwrites the result of the one before, so an early refusal shows only
        // through what the last part returns. Tests that care about a single part use SendPart.
        int result = 0;
        for (const sRECORD_PART& part : PartsOf(record))
            result =
                RecvRecordDataFromClient(GetTransRecordData(player.get()), &part, part.size, player.get());
        return result;
    }
    // messageSize is the byte count the receiver is told, and -1 takes the part's own size field.
    // Passing another number lets a test claim a message shorter or longer than the part says.
    int SendPart(const sRECORD_PART& part, int messageSize = -1) {
        return RecvRecordDataFromClient(GetTransRecordData(player.get()), &part,
                                        messageSize < 0 ? part.size : messageSize, player.get());
    }
    sTRANS_RECORD_DATA* Trans() { return GetTransRecordData(player.get()); }
    // The size field is the first four bytes of a record, so 0 here means that nothing is cached.
    // Tests zero just these bytes to empty the cache.
    int CachedSize() {
        int32_t size;
        std::memcpy(&size, cache.get(), sizeof size);
        return size;
    }
    std::string RecordFile(const char* name) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserDataPath(name, path), 1);
        // The path is built with backslashes, while the test folder is addressed with forward
        // slashes throughout these tests.
        for (char* p = path; *p; ++p)
            if (*p == '\\') *p = '/';
        return game.dir().read(path);
    }

    testing_support::ScopedGameDir game;
    // The guards hold the globals' values from before SetUp, because members are built first. A
    // test can therefore switch on recordDebug or change the clock without affecting the next one.
    ScopedBytes<sRECORD_SETTINGS> settings{RecordSettings};
    ScopedBytes<sSERVER_SETTINGS> serverSettings{ServerSettings};
    ScopedValue<int32_t> clock{dwServerClock};
    ScopedValue<DWORD> tick{dwServerTick};
    ScopedValue<int> fieldCount{FieldCount};
    std::unique_ptr<rsPLAYINFO, FreeDeleter> player;
    std::unique_ptr<uint8_t, FreeDeleter> cache;
};

TEST(RecordPartsTest, ARecordIsCutIntoPartsOfAtMost8160Bytes) {
    struct Case {
        int size;
        // A record shorter than one part travels with count 0, one that fills its part exactly
        // with count 1. Beyond that the count is the number of parts: 16321 is 2 * 8160 + 1, so 3
        // parts with 1 byte in the last; 111376 is 13 * 8160 + 5296, so 14 parts.
        int parts, count, lastLength;
    } cases[] = {
        {5000, 1, 0, 5000}, {8160, 1, 1, 8160}, {16320, 2, 2, 8160}, {16321, 3, 3, 1}, {111376, 14, 14, 5296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<sRECORD_PART> parts = PartsOf(MakeRecord(c.size, "Hero", 1));
        ASSERT_EQ(static_cast<int>(parts.size()), c.parts);
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].index, static_cast<int>(i));
            EXPECT_EQ(parts[i].count, c.count);
            // The size field covers the part's header as well as its data, which is 32 bytes more
            // than the length: 5000 bytes of data make a message of 5032.
            EXPECT_EQ(parts[i].size, parts[i].length + RECORD_PART_OVERHEAD);
        }
        EXPECT_EQ(parts.back().length, c.lastLength);
    }
    EXPECT_EQ(PartsOf(MakeRecord(5000, "Hero", 1))[0].size, 5032);
}

TEST_F(RecordStoreTest, RecordsOfOneTwoAndThreePartsAreReassembledWhole) {
    // The sizes give one part, two full parts, two full parts with a single byte left over, and
    // the largest record the cache takes. They run on one player, so every transfer has to leave
    // the state ready for the next.
    for (int size : {5000, 16320, 16321, RECORD_CACHE_LIMIT}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> record = MakeRecord(size, "Hero", 1);
        const std::vector<sRECORD_PART> parts = PartsOf(record);
        // Written as i + 1 < size because size() is unsigned. The parts before the last are merely
        // gathered; the checks on the record as a whole and the store happen when the last one
        // arrives.
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            EXPECT_EQ(SendPart(parts[i]), RECORD_PART_TAKEN);
        EXPECT_EQ(SendPart(parts.back()), RECORD_STORED);
        ASSERT_EQ(CachedSize(), size);
        // The items are the client's bytes; the head carries the server's own values.
        EXPECT_EQ(std::memcmp(cache.get() + CHAR_RECORD_ITEMS_OFFSET,
                              record.data() + CHAR_RECORD_ITEMS_OFFSET,
                              static_cast<size_t>(size - CHAR_RECORD_ITEMS_OFFSET)),
                  0);
        const auto* stored = reinterpret_cast<const sCHAR_RECORD*>(cache.get());
        EXPECT_STREQ(stored->game.accountName, "acct1");
        int32_t saveTime;
        // The save time is read at its byte offset within the game block, by memcpy, since it is
        // compared as raw stored bytes and not through a named field.
        std::memcpy(&saveTime, cache.get() + offsetof(sCHAR_RECORD, game) + 120, sizeof saveTime);
        EXPECT_EQ(saveTime, dwServerClock);
        // A finished transfer sets the progress back to 0; without that the next save's part 0
        // would be refused as out of order.
        EXPECT_EQ(Trans()->TransLastPartCount, 0);
    }
}

TEST_F(RecordStoreTest, PartsAreTakenOnlyInTheirOrder) {
    std::vector<uint8_t> record = MakeRecord(3 * RECORD_PART_DATA, "Hero", 1);
    const std::vector<sRECORD_PART> parts = PartsOf(record);
    ASSERT_EQ(parts.size(), 3u);
    struct Case {
        const char* what;
        // Progress 0 admits part 1 whether or not part 0 came before it, so both {0, 1} and {1}
        // are taken. Skipping from 0 to 2 is refused, and so is going back to 0 after part 1.
        std::vector<int> sent; // the part indexes, in order
        int last;              // the result of the last one
    } cases[] = {
        {"1 after 0", {0, 1}, RECORD_PART_TAKEN},   {"1 first", {1}, RECORD_PART_TAKEN},
        {"2 after 0", {0, 2}, RECORD_REFUSED_PART}, {"0 while at 1", {0, 1, 0}, RECORD_REFUSED_PART},
        {"0, 1, 2", {0, 1, 2}, RECORD_STORED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases end in the middle of a transfer, and their progress would otherwise decide
        // the first part of the next case.
        Trans()->TransLastPartCount = 0;
        int result = 0;
        for (int index : c.sent)
            result = SendPart(parts[static_cast<size_t>(index)]);
        EXPECT_EQ(result, c.last);
    }
    // After a refusal the transfer starts again from part 0.
    EXPECT_EQ(Send(record), RECORD_STORED);
}

TEST_F(RecordStoreTest, HostilePartsCopyNothingAndAreRefused) {
    const std::vector<sRECORD_PART> parts = PartsOf(MakeRecord(5000, "Hero", 1));
    struct Case {
        const char* what;
        // Each row breaks one bound. Index 14 is one past the last part of the largest record,
        // which has parts 0 to 13; a length of 5000 cannot lie in a message of 2000 bytes; 19
        // bytes do not even hold the 32 byte header.
        int index, length, messageSize;
    } cases[] = {
        {"a negative index", -1, 100, 132}, {"length 0", 0, 0, 32},
        {"length 8161", 0, 8161, 8192},     {"a length beyond the message", 0, 5000, 2000},
        {"index 14", 14, 100, 132},         {"a message shorter than its header", 0, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of a good part with only its index and length changed. Its own size field still
        // says 5032, so the length has to be judged by the message size passed beside it.
        sRECORD_PART part = parts[0];
        part.index = c.index;
        part.length = c.length;
        // Filling the buffer with one known byte shows whether a refused part was copied before it
        // was judged. Checking the result alone would miss a copy that came first.
        std::memset(Trans()->data, 0xEE, sizeof Trans()->data);
        Trans()->TransLastPartCount = 0;
        EXPECT_EQ(SendPart(part, c.messageSize), RECORD_REFUSED_PART);
        for (uint8_t b : Trans()->data)
            if (b != 0xEE) {
                ADD_FAILURE() << "a byte was copied";
                break;
            }
    }
}

TEST_F(RecordStoreTest, TwoSavesOfOneSessionAreBothStored) {
    for (int level : {5, 6}) {
        // 24380 bytes, so three parts of 8160, 8160 and 8060. The second save has to start from
        // part 0 again and replace the first in the cache.
        std::vector<uint8_t> record = MakeRecord(3 * RECORD_PART_DATA - 100, "Hero", level);
        EXPECT_EQ(Send(record), RECORD_STORED) << level;
        EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(cache.get())->info.level, level);
        // The level the server holds is moved along by hand, so the save at level 6 is weighed
        // against 5, a rise of one, which is no jump.
        player->CharInfo.level = level;
    }
}

TEST_F(RecordStoreTest, EveryRefusalHasItsCode) {
    struct Case {
        const char* what;
        // Changes one thing in a record or player that would otherwise pass, so the result names
        // the rule that was broken. The lambdas capture nothing, which is what lets them convert
        // to a plain function pointer.
        void (*spoil)(sCHAR_RECORD* r, rsPLAYINFO* p);
        int result;
        // Whether the refusal also zeroes the code word of the record in the transfer buffer. The
        // level jump, negative experience, skill and below-1 size refusals leave it as it came.
        bool codeCleared;
    } cases[] = {
        {"an older record, lower level", [](sCHAR_RECORD*, rsPLAYINFO* p) { p->CharInfo.level = 13; },
         RECORD_LEVEL_DOWN, true},
        {"another character's record",
         [](sCHAR_RECORD* r, rsPLAYINFO*) { std::strcpy(r->info.szName, "Other"); }, RECORD_OTHER_NAME, true},
        {"an administrator's record under another name",
         [](sCHAR_RECORD* r, rsPLAYINFO* p) {
             // The admin level does not excuse a foreign name: the result is the same as for an
             // ordinary player.
             p->nAdminLevel = 4;
             std::strcpy(r->info.szName, "Other");
         },
         RECORD_OTHER_NAME, true},
        {"the name in other letters",
         [](sCHAR_RECORD* r, rsPLAYINFO*) { std::strcpy(r->info.szName, "HERO"); }, RECORD_OTHER_NAME, true},
        {"packed items that do not add up", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->packedBytes = 8; },
         RECORD_BAD_ITEMS, true},
        {"a level jump", [](sCHAR_RECORD* r, rsPLAYINFO* p) { p->CharInfo.level = r->info.level - 2; },
         RECORD_LEVEL_JUMP, false},
        {"negative experience", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->info.expHigh = -1; },
         RECORD_NEGATIVE_EXP, false},
        {"stats beyond the level", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->info.strength = 500; },
         RECORD_BAD_STATS, true},
        {"skill points beyond the level", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->game.skills.level[1] = 10; },
         RECORD_BAD_SKILLS, false},
        {"a skill level below the server's",
         [](sCHAR_RECORD*, rsPLAYINFO* p) { p->RecordState.skillLevels[2] = 1; }, RECORD_BAD_SKILLS, false},
        {"negative weight", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->info.weight = -1; }, RECORD_BAD_WEIGHT,
         true},
        {"weight beyond the server's limit, whatever the record's",
         [](sCHAR_RECORD* r, rsPLAYINFO*) {
             // With the stated limit of 30000 a weight of 1800 would pass easily. It is refused
             // because the server computes the limit from the character's own stats and allows
             // 1500 above that.
             r->info.weightLimit = 30000;
             r->info.weight = 1800;
         },
         RECORD_BAD_WEIGHT, true},
        {"another class",
         [](sCHAR_RECORD*, rsPLAYINFO* p) {
             // The class is compared once bClassSeen is set; the record carries class 2 and the
             // player 3. The other cases run with the flag cleared and so do not meet this rule.
             p->RecordState.bClassSeen = 1;
             p->RecordState.classCode = 3;
         },
         RECORD_OTHER_CLASS, true},
        {"a size below 1", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->size = 0; }, RECORD_BAD_SIZE, false},
        {"a size beyond the bytes sent", [](sCHAR_RECORD* r, rsPLAYINFO*) { r->size = 6000; },
         RECORD_BAD_SIZE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases leave skill levels, a class, a level or an admin rank on the player, so all of
        // these are put back before the next one is spoiled.
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->CharInfo.level = 12;
        player->nAdminLevel = 0;
        std::vector<uint8_t> record = MakeRecord(5000, "Hero", 12);
        c.spoil(AsRecord(record), player.get());
        std::memset(cache.get(), 0, sizeof(int32_t));
        // Sent as one part of 5000 bytes whatever the size field says.
        sRECORD_PART part = PartsOf(MakeRecord(5000, "Hero", 12))[0];
        // PartsOf cuts by the size field, so a record spoiled to size 0 or 6000 could not be cut
        // properly. The part is made from a good record and the spoiled bytes are laid over its
        // data.
        std::memcpy(part.data, record.data(), 5000);
        EXPECT_EQ(SendPart(part), c.result);
        EXPECT_EQ(CachedSize(), 0);
        uint32_t code;
        // Bytes 4 to 7 of a record are its code, right behind the size.
        std::memcpy(&code, Trans()->data + 4, sizeof code);
        EXPECT_EQ(code == 0, c.codeCleared);
        EXPECT_EQ(Trans()->TransLastPartCount, 0);
    }
    // The file ends up with the 5000 bytes of one record, not the 6000 that the last case's size
    // field states.
    EXPECT_EQ(game.dir().read("DataServer/LastError.dat").size(), 5000u);
}

// Only a rise of two levels or more from level 6 on, over a level the server holds, is a jump.
TEST_F(RecordStoreTest, LevelJumpsBelowLevelSixOrOfOneLevelAreTaken) {
    struct Case {
        // 0 means that the server holds no level yet, so 0 to 9 is taken. 3 to 5 also rises by two
        // but ends below 6, while 4 to 6 is the lowest jump in the table.
        int held, level, result;
    } cases[] = {
        {3, 5, RECORD_STORED}, {5, 6, RECORD_STORED},   {4, 6, RECORD_LEVEL_JUMP},
        {0, 9, RECORD_STORED}, {20, 21, RECORD_STORED}, {20, 22, RECORD_LEVEL_JUMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " to " << c.level);
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->CharInfo.level = c.held;
        EXPECT_EQ(Send(MakeRecord(5000, "Hero", c.level)), c.result);
    }
}

// A character the server made is held at level 1: its first record meets the same jump rule as
// any other, no stricter.
TEST_F(RecordStoreTest, ANewCharactersFirstRecordMeetsTheJumpRuleFromLevelOne) {
    struct Case {
        // From the held level 1, level 5 is a rise of four that still ends below 6 and is taken;
        // level 6 is the first that is refused.
        int level, result;
    } cases[] = {{1, RECORD_STORED}, {5, RECORD_STORED}, {6, RECORD_LEVEL_JUMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->RecordState.bNewCharacter = 1;
        player->CharInfo.level = 1;
        EXPECT_EQ(Send(MakeRecord(5000, "Hero", c.level)), c.result);
    }
}

// The weight limit a record states is the client's word: the server computes the character's own
// (here 500) and allows 1,500 above it.
TEST_F(RecordStoreTest, TheWeightIsCheckedAgainstTheServersLimitNotTheRecords) {
    // Builds the same character each time with just the weight changed. The limit depends on
    // strength, health and level among others, so changing those here moves the 500 that the cases
    // rely on.
    const auto make = [](int weight) {
        std::vector<uint8_t> record = MakeRecord(5000, "Hero", 100);
        sCHAR_RECORD* r = AsRecord(record);
        r->info.strength = r->info.health = 40;
        r->info.weightLimit = 30000; // 60,000 as the 16-bit field reads it is negative
        r->info.weight = static_cast<int16_t>(weight);
        return record;
    };
    std::vector<uint8_t> sample = make(0);
    sCHARACTER_VALUES values = {};
    ComputeCharacterValues(&AsRecord(sample)->info, AsRecord(sample), &values);
    // Pins the figure the boundary is built on: 500 + 1500 = 2000 is the last weight taken and
    // 2001 the first refused. If the formula changes, the test stops here and not at a puzzling
    // case.
    ASSERT_EQ(values.weightLimit, 500);
    struct Case {
        int weight;
        int result;
    } cases[] = {{2000, RECORD_STORED}, {2001, RECORD_BAD_WEIGHT}, {2100, RECORD_BAD_WEIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
        player->CharInfo.level = 100;
        std::memset(cache.get(), 0, sizeof(int32_t));
        EXPECT_EQ(SendPart(PartsOf(make(c.weight))[0]), c.result);
        if (c.result == RECORD_STORED) {
            // Judging the record also leaves the computed values with the player, where other
            // rules read them.
            EXPECT_EQ(AttackValuesOf(player.get())->weightLimit, 500) << "kept for the player";
        }
    }
}

// A character saved without life wakes at half the life maximum the server computed from the very
// record it stores, whatever maximum the record states.
TEST_F(RecordStoreTest, ASaveWithoutLifeWakesAtHalfTheServersLifeMaximum) {
    std::vector<uint8_t> record = MakeRecord(5000, "Hero", 100);
    sCHAR_RECORD* r = AsRecord(record);
    r->info.strength = r->info.health = 40;
    r->info.life = 0;
    r->info.lifeMax = 30000;
    sCHARACTER_VALUES values = {};
    ComputeCharacterValues(&r->info, r, &values);
    // Above 1, so that half of it is a life greater than 0, and below 30000, so that half the
    // server's maximum cannot be mistaken for half the record's.
    ASSERT_GT(values.lifeMax, 1);
    ASSERT_LT(values.lifeMax, 30000);
    // An old value to catch a wrong order: if the wake step ran before the new values were
    // computed, the character would wake with 7 / 2 = 3 life.
    AttackValuesOf(player.get())->lifeMax = 7; // a previous record's
    player->CharInfo.level = 100;
    ASSERT_EQ(SendPart(PartsOf(record)[0]), RECORD_STORED);
    EXPECT_EQ(AttackValuesOf(player.get())->lifeMax, values.lifeMax);
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(cache.get())->info.life, values.lifeMax / 2);
}

TEST_F(RecordStoreTest, PartCountsBelowTheProgressAndMissingBuffersAreRefused) {
    const std::vector<sRECORD_PART> parts = PartsOf(MakeRecord(3 * RECORD_PART_DATA, "Hero", 1));
    Trans()->TransLastPartCount = 1;
    // Part 2 is the right one to follow progress 1, so the order is fine and the count of 0, which
    // lies below the progress, is what gets it refused.
    sRECORD_PART part = parts[2];
    part.count = 0;
    EXPECT_EQ(SendPart(part), RECORD_PART_COUNT);
    // The size is looked at before the order: a part 0 of no size while at part 1.
    Trans()->TransLastPartCount = 1;
    part = parts[0];
    // The first four bytes of part 0 are the record's size field, so this makes a record of size
    // 0.
    std::memset(part.data, 0, sizeof(int32_t));
    EXPECT_EQ(SendPart(part), RECORD_BAD_SIZE);
    EXPECT_EQ(RecvRecordDataFromClient(nullptr, &parts[0], parts[0].size, player.get()), RECORD_REFUSED_PART);
    player->lpRecordDataBuff = nullptr;
    EXPECT_EQ(SendPart(parts[0]), RECORD_REFUSED_PART);
}

TEST_F(RecordStoreTest, ARecordBeyondTheCacheIsWrittenAtOnce) {
    struct Case {
        int size;
        bool cached;
    } cases[] = {{RECORD_CACHE_LIMIT, true}, {RECORD_CACHE_LIMIT + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // An older file lies ready, so the test can see whether it is left alone or moved to the
        // backup. The folder number is the bucket computed from the name.
        game.dir().write("DataServer/userdata/" + std::to_string(GetUserNameBucket("Hero")) + "/Hero.dat",
                         "old");
        player->nHeldItems = 1;
        player->HeldItems[0] = {0x01010100, 5, 6};
        ASSERT_EQ(Send(MakeRecord(c.size, "Hero", 1)), RECORD_STORED);
        // The cache still holds the first case's record when the second is sent, so a size of 0
        // shows that writing at once also empties the cache. Otherwise an older record would
        // remain there for the logout write.
        EXPECT_EQ(CachedSize(), c.cached ? c.size : 0);
        const std::string file = RecordFile("Hero");
        if (c.cached) {
            // A record that fits stays in the cache alone and the file on disk is not touched
            // until a later write.
            EXPECT_EQ(file, "old");
            continue;
        }
        ASSERT_EQ(file.size(), static_cast<size_t>(c.size));
        const auto* written = reinterpret_cast<const sCHAR_RECORD*>(file.data());
        EXPECT_EQ(written->dropCount, 1); // the dropped items were merged into it
        EXPECT_EQ(written->dropList[0].serial, 5);
        EXPECT_EQ(game.dir().read("DataServer/userdata_backup/" + std::to_string(GetUserNameBucket("Hero")) +
                                  "/Hero.dat"),
                  "old");
    }
}

TEST_F(RecordStoreTest, TheLogoutWriteKeepsTheOldFileWholeWhenCutBeforeTheRename) {
    ASSERT_EQ(Send(MakeRecord(5000, "Hero", 3)), RECORD_STORED);
    ASSERT_EQ(rsWriteRecordFile(player.get(), "Hero", cache.get()), 1);
    const std::string first = RecordFile("Hero");
    // A record of 5000 bytes makes a longer file: anything shorter is written with the minimum
    // file size.
    ASSERT_EQ(first.size(), static_cast<size_t>(RECORD_FILE_MIN_SIZE));
    // The next write would differ from the file in place, so an unchanged file proves that nothing
    // got through.
    reinterpret_cast<sCHAR_RECORD*>(cache.get())->info.level = 4;
    // A hook that returns false stops the replacement just before the rename. The destructor takes
    // it out even when an assertion leaves the test early; left in, it would make later file
    // writes fail.
    struct HookGuard {
        HookGuard() {
            file_replace::SetBeforeRenameHook([](const char*) { return false; });
        }
        ~HookGuard() { file_replace::SetBeforeRenameHook(nullptr); }
    } cut;
    EXPECT_EQ(rsWriteRecordFile(player.get(), "Hero", cache.get()), 0);
    EXPECT_EQ(RecordFile("Hero"), first);
}

TEST_F(RecordStoreTest, TheLogoutWriteRefusesWhatItCannotStore) {
    ASSERT_EQ(Send(MakeRecord(5000, "Hero", 3)), RECORD_STORED);
    struct Case {
        const char* name;
        const char* serverId;
        int32_t size;
        int result;
    } cases[] = {
        {"", "", 5000, 0},        {"Hero", "", 0, 0},     {"Hero", "", 111377, 0},
        {"../Hero", "", 5000, 0}, {"Hero", "7", 5000, 1}, {"Hero", "", 5000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(player->szServerID, sizeof player->szServerID, "%s", c.serverId);
        // The size is set for each case because the one before may have left an unusable value in
        // the cache. 111377 is one byte more than the largest record.
        std::memcpy(cache.get(), &c.size, sizeof c.size);
        EXPECT_EQ(rsWriteRecordFile(player.get(), c.name, cache.get()), c.result);
    }
}

TEST_F(RecordStoreTest, RecordFilesAreReadOnlyWithASizeFieldThatFitsThem) {
    struct Case {
        int32_t sizeField;
        int fileBytes;
        // The size field on success, not the length of the file: 5000 is returned for a file of
        // 16384 bytes. A field that is below 1, beyond the file or beyond the largest record gives
        // 0.
        int result;
    } cases[] = {{5000, 5000, 5000}, {5000, 16384, 5000}, {0, 5000, 0},
                 {-3, 5000, 0},      {5001, 5000, 0},     {111377, 111376, 0}};
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeField);
        std::string bytes(static_cast<size_t>(c.fileBytes), '\0');
        std::memcpy(bytes.data(), &c.sizeField, sizeof c.sizeField);
        game.dir().write("r.dat", bytes);
        EXPECT_EQ(rsReadRecordFile("r.dat", buffer.data()), c.result);
    }
    EXPECT_EQ(rsReadRecordFile("missing.dat", buffer.data()), 0);
}

TEST_F(RecordStoreTest, TheDroppedItemListIsMergedAndTheFileUpdated) {
    ASSERT_EQ(Send(MakeRecord(5000, "Hero", 3)), RECORD_STORED);
    auto* cached = reinterpret_cast<sCHAR_RECORD*>(cache.get());
    cached->info.money = 1000;
    player->nHeldItems = 70; // beyond the list: 64 taken
    // The mark is stored plus one, 400 as 401, so a mark of 0 can be told from a field that was
    // never set.
    player->nMoneyMark = 400;
    EXPECT_EQ(rsMergeDropList(player.get()), 1);
    EXPECT_EQ(cached->dropCount, RECORD_DROP_LIST_MAX);
    EXPECT_EQ(cached->game.moneyPlusOne, 401);
    EXPECT_EQ(player->nHeldItems, 0);
    EXPECT_EQ(player->nMoneyMark, -1);

    // rsUpdateRecordDropList works on a file that already exists, so the record has to be on disk
    // first; for a name without a file it returns 0.
    ASSERT_EQ(rsWriteRecordFile(player.get(), "Hero", cache.get()), 1);
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    const sITEM_IDENTITY list[2] = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(rsUpdateRecordDropList(buffer.data(), "Hero", list, 2, 9), 1);
    const std::string file = RecordFile("Hero");
    // The updated file has the full record size, whatever the shorter file before it had.
    ASSERT_EQ(file.size(), static_cast<size_t>(CHAR_RECORD_SIZE));
    const auto* updated = reinterpret_cast<const sCHAR_RECORD*>(file.data());
    EXPECT_EQ(updated->dropCount, 2);
    EXPECT_EQ(updated->dropList[1].checksum, 6);
    EXPECT_EQ(updated->game.moneyPlusOne, 10);
    EXPECT_EQ(rsUpdateRecordDropList(buffer.data(), "Nobody", list, 2, 9), 0);
    EXPECT_EQ(rsUpdateRecordDropList(buffer.data(), "", list, 2, 9), 0);
}

TEST_F(RecordStoreTest, TheErrorFilesAreWrittenOnlyWithRecordDebugOn) {
    ASSERT_EQ(Send(MakeRecord(5000, "Hero", 3)), RECORD_STORED);
    const std::vector<uint8_t> second = MakeRecord(20000, "Hero", 3);
    EXPECT_EQ(rsDumpRecordError(player.get(), "Hero", second.data()), 0);
    EXPECT_FALSE(game.dir().exists("DataServerbackup/Hero_error.dat"));
    RecordSettings.recordDebug = 1;
    // The first save is the cached record of 5000 bytes and the second is passed in with 20000.
    // The dump of the cached one also takes 20000 bytes.
    EXPECT_EQ(rsDumpRecordError(player.get(), "Hero", second.data()), 1);
    EXPECT_EQ(game.dir().read("DataServerbackup/Hero.dat").size(), 20000u);
    EXPECT_EQ(game.dir().read("DataServerbackup/Hero_error.dat").size(), 20000u);
    EXPECT_EQ(game.dir().read("DataServerbackup/Hero_Inven.dat").size(), 20000u);
    EXPECT_EQ(rsDumpRecordError(player.get(), "Hero", nullptr), 0);
}

TEST_F(RecordStoreTest, TheCachedRecordDumpTakesTheSecondRecordsLength) {
    RecordSettings.recordDebug = 1;
    struct Case {
        int cached, second;
        // The second record's size, raised to the minimum file size when it is smaller. The cached
        // record's own length plays no part: 20000 cached with a second of 100 gives a file of the
        // minimum size.
        size_t fileSize;
    } cases[] = {
        {20000, 100, RECORD_FILE_MIN_SIZE},
        {RECORD_CACHE_LIMIT, 5000, RECORD_FILE_MIN_SIZE},
        {5000, 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached);
        const std::vector<uint8_t> cached = MakeRecord(c.cached, "Hero", 3);
        // Put straight into the cache without the receiving code, as only the dump is under test.
        std::memcpy(cache.get(), cached.data(), static_cast<size_t>(c.cached));
        const std::vector<uint8_t> second = MakeRecord(c.second, "Hero", 3);
        EXPECT_EQ(rsDumpRecordError(player.get(), "Hero", second.data()), 1);
        const std::string dump = game.dir().read("DataServerbackup/Hero.dat");
        ASSERT_EQ(dump.size(), c.fileSize);
        // The dump may be shorter or longer than the cached record, so only the bytes both have
        // are compared: with 5000 cached and a dump of 20000, the first 5000.
        const size_t kept = std::min(dump.size(), static_cast<size_t>(c.cached));
        EXPECT_EQ(std::memcmp(dump.data(), cached.data(), kept), 0);
    }
}

} // namespace

// Gold the server hands over while a save's parts arrive is not in that save (the client built it
// before its first part left); a link lost after the save is kept writes the cached record, which
// must hold the gold.
TEST_F(RecordStoreTest, GoldHandedOverWhileASaveArrivesIsKept) {
    struct Case {
        const char* what;
        int grantBeforePart; // the part before which the gold is handed over; -1 none
        int32_t sentGold;    // the gold the client's save holds
        bool refused;        // the save is refused
        int32_t kept;        // the cached record's gold afterwards
    };
    const Case cases[] = {
        {"no gold handed over", -1, 1000, false, 1000},
        {"before the first part: the save holds it", 0, 1500, false, 1500},
        {"after the first part", 1, 1000, false, 1500},
        {"before the last part", 2, 1000, false, 1500},
        {"during a refused save: the last kept record follows it", 1, 1000, true, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gold, record state and level carry over from the case before, so each case begins again
        // with 1000 gold and a kept save that says the same.
        player->nMoney = 1000;
        player->RecordState = {};
        std::vector<uint8_t> first = MakeRecord(3 * RECORD_PART_DATA - 100, "Hero", 5);
        AsRecord(first)->info.money = 1000;
        // Puts a record into the cache before the save under test. When that save is refused, this
        // is the record that has to take up the gold: 1000 + 500 = 1500.
        ASSERT_EQ(Send(first), RECORD_STORED);
        player->CharInfo.level = 5;
        std::vector<uint8_t> save = MakeRecord(3 * RECORD_PART_DATA - 100, c.refused ? "Other" : "Hero", 5);
        AsRecord(save)->info.money = c.sentGold;
        int result = 0;
        const std::vector<sRECORD_PART> parts = PartsOf(save);
        for (size_t i = 0; i < parts.size(); ++i) {
            // The 500 are added to the save only when handed over after part 0 has arrived. Before
            // part 0 the client already counted them, so its 1500 is kept as it is; adding them
            // again would give 2000.
            if (static_cast<int>(i) == c.grantBeforePart) ASSERT_EQ(GiveGold(player.get(), 500), 1);
            result = SendPart(parts[i]);
        }
        EXPECT_EQ(result, c.refused ? RECORD_OTHER_NAME : RECORD_STORED);
        EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(cache.get())->info.money, c.kept);
        // The link is lost: the logout writes the cached record.
        ASSERT_EQ(rsWriteRecordFile(player.get(), "Hero", cache.get()), 1);
        const std::string file = RecordFile("Hero");
        const size_t at = offsetof(sCHAR_RECORD, info) + offsetof(smUNITINFO, money);
        // Guards the copy below, which would read past the end of a file too short to hold the
        // money field.
        ASSERT_GE(file.size(), at + sizeof(int32_t));
        int32_t gold;
        std::memcpy(&gold, file.data() + at, sizeof gold);
        EXPECT_EQ(gold, c.kept);
    }
}
