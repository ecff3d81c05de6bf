// A stored record loaded for play: the sources, the refusals, the fix-ups and the shift of the
// timed effects, sent in parts; and the timed state that passes between record and server.
#include "record_fixture.h"

#include "server/record/record_load.h"
#include "server/record/record_store.h"
#include "server/rules/quest_commands.h"
#include "items/timed_item_list.h"
#include "world/experience.h"

#include "win32_time.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace record_test;

// The fixture keeps one full-size buffer and one player for the whole test. Tests usually build a
// record with Stored, write it to Hero's file, and call Load, which fills the buffer and the
// player from it. Loaded and GameAt read that same buffer, so a later Load replaces what an
// earlier one showed, while the player and the settings carry over from one Load to the next.
class RecordLoadTest : public RecordFixture {
  protected:
    RecordLoadTest() { player->dwSerial = 77; }
    int Load(int source = RECORD_SOURCE_FILE) {
        return rsLoadCharRecord(buffer.data(), player.get(), "Hero", FakeConnection(), source);
    }
    sCHAR_RECORD* Loaded() { return RecordAt(buffer); }
    // The offset counts from the start of the game block, not of the record. The bytes are copied
    // out because offsets such as 426 are not multiples of four, so a cast pointer could be
    // misaligned.
    template <class T> T GameAt(int offset) {
        T v;
        std::memcpy(&v, reinterpret_cast<uint8_t*>(&Loaded()->game) + offset, sizeof v);
        return v;
    }
    static void PutGame(std::vector<uint8_t>& record, int offset, int32_t v) {
        std::memcpy(reinterpret_cast<uint8_t*>(&RecordAt(record)->game) + offset, &v, sizeof v);
    }
    // Two-byte fields need this one: a four-byte write at 422 would also overwrite the month kept
    // at 424.
    static void PutGame16(std::vector<uint8_t>& record, int offset, int16_t v) {
        std::memcpy(reinterpret_cast<uint8_t*>(&RecordAt(record)->game) + offset, &v, sizeof v);
    }
    // The experience is set to the start of the level's range, GetLevelExp(level - 1), because the
    // load works the level out from the experience. A record whose two values disagree would come
    // back with another level than the test asked for.
    std::vector<uint8_t> Stored(int level = 10) {
        std::vector<uint8_t> r = MakeRecordWith("Hero", level, {});
        SetRecordExp(RecordAt(r), GetLevelExp(level - 1));
        return r;
    }
    std::vector<uint8_t> buffer = std::vector<uint8_t>(CHAR_RECORD_SIZE);
};

TEST_F(RecordLoadTest, TimedEffectsKeepTheTimeTheyHadLeft) {
    // The shift is the clock less the save time, 5000 - 1000 = 4000, added to an end that lies
    // after the save: 1600 becomes 5600. An end before the save, such as 900, becomes 0, except at
    // 220, where it stays as it was.
    struct Case {
        int offset;
        int32_t stored, loaded;
    } cases[] = {
        {188, 1600, 5600},                                     // 600 s left at the save, 600 s left now
        {192, 900, 0},                                         // ended before the save
        {436, 0, 0},       {412, 2000, 6000}, {220, 900, 900}, // the pets keep an end that passed
        {224, 1999, 5999},
    };
    std::vector<uint8_t> r = Stored();
    PutGame(r, RECORD_SAVE_TIME, 1000);
    for (const Case& c : cases)
        PutGame(r, c.offset, c.stored);
    dwServerClock = 5000;
    // Called directly on the block in memory, so no file, player or message takes part in this
    // test.
    rsShiftTimedEffects(&RecordAt(r)->game);
    for (const Case& c : cases) {
        int32_t v;
        std::memcpy(&v, reinterpret_cast<uint8_t*>(&RecordAt(r)->game) + c.offset, 4);
        EXPECT_EQ(v, c.loaded) << c.offset;
    }
}

TEST_F(RecordLoadTest, ARecordIsReadFromItsSourceAndSentInParts) {
    std::vector<uint8_t> r = Stored();
    // The file's length and the size in the header are changed together, since a header that
    // claims more bytes than the file has is refused.
    r.resize(20000);
    RecordAt(r)->size = 20000;
    char path[SERVER_RECORD_PATH_SIZE];
    ASSERT_EQ(GetDeletedRecordPath("Hero", path), 1);
    WriteFile(path, r.data(), r.size());
    // Only the deleted record's path has been written so far, so the ordinary source finds
    // nothing, and a load that fails sends no part at all.
    EXPECT_EQ(Load(RECORD_SOURCE_FILE), 0) << "no record file";
    EXPECT_TRUE(SentMessages().empty());
    ASSERT_EQ(Load(RECORD_SOURCE_DELETED), 1);
    ASSERT_EQ(SentMessages().size(), 3u);
    for (size_t i = 0; i < SentMessages().size(); ++i) {
        // Offset 4 holds the message code, 8 the part's index from 0, and 12 the number of parts,
        // so the parts here read 0, 1, 2 of 3.
        EXPECT_EQ(static_cast<uint32_t>(WordAt(SentMessages()[i], 4)), MSG_RECORD_DATA);
        EXPECT_EQ(WordAt(SentMessages()[i], 8), static_cast<int>(i));
        EXPECT_EQ(WordAt(SentMessages()[i], 12), 3);
    }
    // The serial is the player's own, set to 77 in the fixture's constructor.
    EXPECT_EQ(Loaded()->info.serial, 77);

    // Another server's folder: only where the file is.
    SentMessages().clear();
    std::snprintf(RecordSettings.serversRoot, sizeof RecordSettings.serversRoot, "Servers");
    // The source number is the server's folder under serversRoot, so this load fails until the
    // file is written at that path.
    EXPECT_EQ(Load(1001), 0);
    ASSERT_EQ(GetServerUserDataPath("Servers", 1001, "Hero", path), 1);
    WriteFile(path, r.data(), r.size());
    EXPECT_EQ(Load(1001), 1);
    EXPECT_EQ(Load(999), 0) << "no such source";
}

TEST_F(RecordLoadTest, TheServerTakesTheLoadedItemsAndTimedEffects) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SWORD, 3, 4)});
    SetRecordExp(RecordAt(r), GetLevelExp(9));
    // The save was 100 s ago and the end at +196 lies 500 s ahead, so the shift of 100 s makes it
    // 600 s ahead. That end is timedEnds[2] in the player and vampiricCuspidEnd in the record.
    PutGame(r, RECORD_SAVE_TIME, dwServerClock - 100);
    PutGame(r, 196, dwServerClock + 500);
    WriteRecordFile("Hero", r);
    RecordAt(r)->info.money = 730;
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(player->ItemTrack[0].key1, 3);
    EXPECT_EQ(player->nMoney, 730) << "the record's gold is the player's";
    EXPECT_EQ(player->StoreState.timedEnds[2], dwServerClock + 600);
    // What the server took goes back into the record it writes.
    sRECORD_GAME game = {};
    // The block starts zeroed, so the end found in it afterwards can have come only from the
    // player's state.
    rsPutTimedState(player.get(), &game);
    EXPECT_EQ(game.vampiricCuspidEnd, dwServerClock + 600);
}

TEST_F(RecordLoadTest, TheServerTakesTheFinishedQuestsOfTheRecord) {
    std::vector<uint8_t> r = Stored();
    sCOMPLETED_QUEST_RING& ring = RecordAt(r)->game.completedQuests;
    // 34 written: 41 and 42 came first, and 256 and 262, the last two, overwrote them.
    auto code = [](int i) { return i < 2 ? 41 + i : i < 32 ? 100 + i : i == 32 ? 256 : 262; };
    // Entry 32 lands in slot 0 and entry 33 in slot 1, over 41 and 42; the last code that was not
    // overwriting, 131, is in slot 31.
    for (int i = 0; i < 34; ++i)
        ring.codes[i % COMPLETED_QUEST_RING_SIZE] = static_cast<int16_t>(code(i));
    // The counter holds the number of codes written, not a slot. The next slot is its remainder by
    // the ring size, 34 % 32 = 2, which is where 43 goes below.
    ring.counter = 34;
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(IsQuestInRing(player.get(), 256), 1);
    EXPECT_EQ(IsQuestInRing(player.get(), 262), 1);
    EXPECT_EQ(IsQuestInRing(player.get(), 131), 1);
    EXPECT_EQ(IsQuestInRing(player.get(), 41), 0);
    AddQuestToRing(player.get(), 43);
    EXPECT_EQ(player->QuestState.ring[2], 43) << "the ring goes on where the record left it";
}

TEST_F(RecordLoadTest, ARecordWhoseSizeDoesNotFitItsBytesIsRefused) {
    std::vector<uint8_t> r = Stored();
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    // The refused sizes are one larger than the file, zero, a negative one, and one byte more than
    // the largest record, which would not fit the buffer.
    struct Case {
        int32_t size;
        size_t bytes;
    } cases[] = {{5000, 4000}, {0, 3000}, {-1, 3000}, {CHAR_RECORD_SIZE + 1, CHAR_RECORD_SIZE}};
    for (const Case& c : cases) {
        RecordAt(r)->size = c.size;
        // The byte count is passed apart from the header's size, so that the two can disagree.
        WriteFile(path, r.data(), c.bytes);
        EXPECT_EQ(Load(), 0) << c.size;
    }
    EXPECT_TRUE(SentMessages().empty());
}

TEST_F(RecordLoadTest, TheLevelFollowsTheExperience) {
    std::vector<uint8_t> r = Stored(40);
    // Level n starts at GetLevelExp(n - 1), so 5 points past GetLevelExp(40) belong to level 41
    // although the record still says 40.
    SetRecordExp(RecordAt(r), GetLevelExp(40) + 5); // level 41's range
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(Loaded()->info.level, 41);
    EXPECT_EQ(Loaded()->info.nextLevelExp, static_cast<int32_t>(GetLevelExp(40)));

    // Negative experience is brought up to 0, which gives level 1.
    SetRecordExp(RecordAt(r), -5);
    RecordAt(r)->info.level = 1;
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(GetRecordExp(Loaded()), 0);
    EXPECT_EQ(Loaded()->info.level, 1);
}

TEST_F(RecordLoadTest, ANewMonthResetsTheMonthlyCounters) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int16_t month = static_cast<int16_t>(now.wMonth);
    // This is a valid month other than the current one: 5 gives 6, and 12 wraps to 1.
    const int16_t otherMonth = static_cast<int16_t>(month % 12 + 1);
    for (int16_t stored : {month, otherMonth}) {
        SCOPED_TRACE(stored);
        std::vector<uint8_t> r = Stored();
        // Two counters each have a month beside them: 422 goes with 424, and the four bytes at 426
        // go with 430. A counter is cleared when its month is not the current one, and the month
        // is then brought up to date.
        PutGame16(r, 422, 7);
        PutGame16(r, 424, stored);
        PutGame(r, 426, 9);
        PutGame16(r, 430, stored);
        // The day values stay only on the day they name.
        PutGame16(r, 432, static_cast<int16_t>(now.wDay));
        // Some valid day other than today: 5 gives 6, 28 gives 1 and 31 gives 4. It is cleared on
        // load, while the value at 432, which names today, stays.
        PutGame16(r, 434, static_cast<int16_t>(now.wDay % 28 + 1));
        WriteRecordFile("Hero", r);
        ASSERT_EQ(Load(), 1);
        EXPECT_EQ(GameAt<int16_t>(422), stored == month ? 7 : 0);
        EXPECT_EQ(GameAt<int32_t>(426), stored == month ? 9 : 0);
        EXPECT_EQ(GameAt<int16_t>(424), month);
        EXPECT_EQ(GameAt<int16_t>(430), month);
        EXPECT_EQ(GameAt<int16_t>(432), now.wDay);
        EXPECT_EQ(GameAt<int16_t>(434), 0);
    }
}

TEST_F(RecordLoadTest, ServerValuesAndOldFieldsAreFixedUp) {
    // Field 30 is loaded as 9. Field 32 depends on the class: 3 for classes 4 and 9, 21 for class
    // 5. Field 5 is left alone.
    struct Case {
        int field, classCode, shown;
    } cases[] = {{30, 2, 9}, {32, 4, 3}, {32, 9, 3}, {32, 5, 21}, {5, 5, 5}};
    for (const Case& c : cases) {
        std::vector<uint8_t> r = Stored(15);
        RecordAt(r)->game.field = c.field;
        RecordAt(r)->info.classCode = c.classCode;
        RecordAt(r)->info.classTier = 2;
        RecordAt(r)->info.clanCode = 55;
        RecordAt(r)->info.confirmWord = 3;
        RecordAt(r)->info.serverValues[0] = 6;
        WriteRecordFile("Hero", r);
        ASSERT_EQ(Load(), 1);
        EXPECT_EQ(Loaded()->game.field, c.shown) << c.field << " " << c.classCode;
        EXPECT_EQ(Loaded()->info.classTier, 0) << "below level 20";
        EXPECT_EQ(Loaded()->info.clanCode, 0);
        EXPECT_EQ(Loaded()->info.confirmWord, 0);
        EXPECT_EQ(player->CharInfo.serverValues[0], 6);
    }
    // These settings take effect on the last file written above, whose field was 5, so the 11
    // below comes from startField and not from the record.
    RecordSettings.startField = 11;
    RecordSettings.potionSetting = 4;
    std::strcpy(player->szServerID, "S2");
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(Loaded()->game.field, 11);
    EXPECT_EQ(Loaded()->game.potionMarkerCopy, 4);
    // The server's id is kept as four bytes with the first letter lowest: 'S' is 0x53 and '2' is
    // 0x32, giving 0x3253.
    EXPECT_EQ(GameAt<int32_t>(380), 'S' | ('2' << 8));

    // An administrator's first server value is at least 1; a player's stays as stored.
    for (int admin : {0, 1}) {
        std::vector<uint8_t> r = Stored(15);
        RecordAt(r)->info.serverValues[0] = 0;
        WriteRecordFile("Hero", r);
        player->nAdminLevel = admin;
        ASSERT_EQ(Load(), 1);
        // The stored value is 0 both times, so the expected value equals the admin level: 0 stays
        // 0 for a player and is raised to 1 for an administrator.
        EXPECT_EQ(Loaded()->info.serverValues[0], admin) << admin;
        EXPECT_EQ(player->CharInfo.serverValues[0], admin) << admin;
    }
    player->nAdminLevel = 0;
}

TEST_F(RecordLoadTest, TheLevelResetRaisesALowLevelWithItsExperienceAndTier) {
    RecordSettings.levelReset = 1;
    RecordSettings.levelResetBelow = 50;
    RecordSettings.levelResetLevel = 60;
    RecordSettings.levelResetTier = 2;
    // The limit itself is not below the limit: 49 is raised to level 60 and tier 2, while 50 keeps
    // its level and its tier 1.
    struct Case {
        int stored, level, tier;
    } cases[] = {{30, 60, 2}, {49, 60, 2}, {50, 50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<uint8_t> r = Stored(c.stored);
        RecordAt(r)->info.classTier = 1;
        WriteRecordFile("Hero", r);
        ASSERT_EQ(Load(), 1);
        EXPECT_EQ(Loaded()->info.level, c.level);
        // The experience has to move with the level, or the next load would work the old level out
        // of it again.
        EXPECT_EQ(GetRecordExp(Loaded()), GetLevelExp(c.level - 1));
        EXPECT_EQ(Loaded()->info.classTier, c.tier);
    }
}

// The three event gifts: each once per character, strictly inside its level range.
TEST_F(RecordLoadTest, EventGiftsExtendTheirEffectsOnceWithinTheirLevels) {
    const int32_t now = dwServerClock;
    // The save time is set to now, so the shift is zero and the stored ends reach the gifts
    // unchanged. Every call writes a new record over Hero's file.
    const auto load = [&](int level, std::initializer_list<std::pair<int, int32_t>> stored) {
        std::vector<uint8_t> r = Stored(level);
        PutGame(r, RECORD_SAVE_TIME, now);
        for (const auto& [offset, value] : stored)
            PutGame(r, offset, value);
        WriteRecordFile("Hero", r);
        EXPECT_EQ(Load(), 1);
    };
    sRECORD_EVENT_GIFT& first = RecordSettings.eventGifts[0];
    first = {1, 10, 20, {30, 0, 0, 0}};
    // The bounds 10 and 20 are themselves outside the range. A load that is refused for its level
    // does not use the gift up, as the load at 15 still gets it.
    for (int level : {10, 20}) {
        load(level, {});
        EXPECT_EQ(GameAt<int32_t>(220), 0) << level;
    }
    load(15, {});
    EXPECT_EQ(GameAt<int32_t>(220), now + 30 * 60);
    // The record is new and has no trace of the gift, so what refuses it a second time is kept
    // outside the record.
    load(15, {});
    EXPECT_EQ(GameAt<int32_t>(220), 0) << "given once";
    first.on = 0;

    // The four minute values belong to the ends at 400, 404, 408 and 412, in that order. An end
    // still running at now + 1000 becomes now + 1300 with 5 minutes more.
    RecordSettings.eventGifts[1] = {1, 10, 20, {5, 0, 7, 9}};
    load(15, {{400, now + 1000}});
    EXPECT_EQ(GameAt<int32_t>(400), now + 1000 + 5 * 60) << "a running time is extended";
    EXPECT_EQ(GameAt<int32_t>(404), 0) << "no minutes of its own";
    EXPECT_EQ(GameAt<int32_t>(408), now + 7 * 60) << "a stopped time starts now";
    EXPECT_EQ(GameAt<int32_t>(412), now + 9 * 60);
    RecordSettings.eventGifts[1].on = 0;

    RecordSettings.eventGifts[2] = {1, 10, 20, {11, 0, 0, 0}};
    load(15, {{196, now + 100}});
    EXPECT_EQ(GameAt<int32_t>(228), 0) << "not while +196 runs";
}

TEST_F(RecordLoadTest, ARecordWithAMonsterKindIsReportedAndMadeAPlayer) {
    std::vector<uint8_t> r = Stored();
    RecordAt(r)->info.kind = 3;
    RecordAt(r)->info.monsterCode = 0x5030;
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(Loaded()->info.kind, 128);
    EXPECT_EQ(Loaded()->info.monsterCode, 0);
    ASSERT_EQ(CountRecordEvents(EVENT_MONSTER_RECORD), 1);
    // The event carries the kind and monster code as they were stored, so they must be taken
    // before the record is corrected to 128 and 0.
    EXPECT_EQ(RecordEvents.last[0].value1, 3);
    EXPECT_EQ(RecordEvents.last[0].value2, 0x5030);
}

TEST_F(RecordLoadTest, PremiumSettingsShapeTheFlags) {
    RecordSettings.premiumState = 1;
    RecordSettings.premiumLevel = 50;
    RecordSettings.premiumFlags = 0x20;
    player->nPremiumFlags = 8 | 4;
    std::vector<uint8_t> r = Stored(30);
    WriteRecordFile("Hero", r);
    ASSERT_EQ(Load(), 1);
    // Of the player's flags 8 and 4, the 4 is dropped and the 8 kept, and the setting's 0x20 is
    // added: 0x28.
    EXPECT_EQ(Loaded()->game.stateWord1, 8 | 0x20);
    EXPECT_EQ(Loaded()->info.appearanceMode, 0x1001);
    EXPECT_EQ(Loaded()->info.stateEndTime, dwServerClock + 8640);
}

TEST_F(RecordLoadTest, TimedStateGoesIntoTheRecordAndBackWithinItsLimits) {
    rsSTORE_STATE& s = player->StoreState;
    // Two clocks are in use: dwItemEnd is in milliseconds against dwServerTick, while timedEnds is
    // in seconds against dwServerClock.
    dwServerTick = 100000;
    dwServerClock = 50000;
    s.itemCode[0] = 0x080A1200;
    s.dwItemEnd[0] = 100000 + 30 * 60000; // 30 minutes
    s.itemCode[1] = 0x080A1300;
    s.dwItemEnd[1] = 90000; // over
    s.timedEnds[0] = 50600; // +188
    s.timedEnds[1] = 40000; // +192, over
    s.timedGrade = 3;
    s.bGuidePet = 1;
    s.timedEnds[8] = 100; // +224, over: the pet goes
    s.counters[2] = 0;    // counter A 0: +428 is written as 0
    s.counters[8] = 5;
    sRECORD_GAME game = {};
    // The call changes the player as well as the record: s refers to the player's own state, and
    // bGuidePet is cleared there because its end, 100, is past.
    ASSERT_EQ(rsPutTimedState(player.get(), &game), 1);
    // The record keeps the low half of the item code and the minutes left, 1800000 ms / 60000 =
    // 30. The booster that ended at 90000 is written as code 0.
    EXPECT_EQ(game.booster[0].code, 0x1200);
    EXPECT_EQ(game.booster[0].minutes, 30);
    EXPECT_EQ(game.booster[1].code, 0);
    EXPECT_EQ(game.thirdEyesEnd, 50600);
    EXPECT_EQ(game.expPotionEnd, 0);
    EXPECT_EQ(game.timedItemGrade, 3);
    EXPECT_EQ(game.guidePetItemEnd, 0);
    EXPECT_EQ(s.bGuidePet, 0);
    int16_t high;
    std::memcpy(&high, reinterpret_cast<uint8_t*>(&game) + 428, 2);
    EXPECT_EQ(high, 0);

    // Back: a booster is taken only for as long as such an item may last.
    ScopedValue<std::vector<sItemTime>> timed{TimedItemList, {{0x080A1200, 20 * 60, 0, 0, {}}}};
    // The state is wiped so that what is found in it below can have come only from the record.
    std::memset(&s, 0, sizeof s);
    ASSERT_EQ(rsGetTimedState(player.get(), &game), 1);
    EXPECT_EQ(s.dwItemEnd[0], 0u) << "30 minutes of a 20-minute item";
    // The list's limit is in seconds. With 60 minutes allowed, the 30 in the record are taken, and
    // the full item code is back from its low half.
    TimedItemList = {{0x080A1200, 60 * 60, 0, 0, {}}};
    ASSERT_EQ(rsGetTimedState(player.get(), &game), 1);
    EXPECT_EQ(s.itemCode[0], 0x080A1200);
    EXPECT_EQ(s.dwItemEnd[0], 100000u + 30 * 60000);
    EXPECT_EQ(s.timedEnds[0], 50600);
    EXPECT_EQ(s.timedGrade, 3);
}

} // namespace
