// The clan-mark cache: lookups in memory, on disk and from the local clan web service; eviction;
// the slot accessors.
#include "clan/clan_mark_record.h"
#include "clan/clan_services.h"
#include "clan/web/clan_data_paths.h"
#include "clan_menu_fixture.h"
#include "engine/d3d_device.h"
#include "support/expected_within.h"

#include <string>

namespace {

using namespace clan_test;

class ClanMarkCacheTest : public ClanMenuFixture {
  protected:
    // Lets the worker answer every queued mark request and applies the answers.
    bool CompleteMarks(int count) {
        if (!ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs, count)) return false;
        ClanAuthWorker.AUTH_complete();
        return true;
    }
    // The disk cache of a mark: its record and its small image.
    void PutOnDisk(const std::string& number, const char* name) {
        ClanMarkRecord record;
        FillClanMarkRecord(&record, number.c_str(), name, "a note");
        ASSERT_TRUE(WriteClanMarkRecord(record));
        char prefix[CLAN_MARK_PREFIX_SIZE], rest[CLAN_MARK_REST_SIZE];
        ASSERT_TRUE(SplitClanMarkNumber(number.c_str(), prefix, rest));
        game.dir().write(std::string("savedata/clanDATA/") + SERVER + "/" + prefix + "_" + rest + "_16.cl",
                         testing_support::ClanWebService::MarkImage(number));
    }
};

TEST_F(ClanMarkCacheTest, AMissIsAskedOfTheServiceAndThenHitsInMemory) {
    // The count is the process's, never lowered: what an earlier test asked stays in it.
    const int asked = ClanMarks.requestCount;
    const int slot = GetClanMarkSlot(1024000777);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(ClanInfo[0].state, CLAN_MARK_REQUESTED);
    EXPECT_EQ(ClanMarks.requestCount, asked + 1);
    EXPECT_EQ(markRing[markRingIndex], 1024000777);
    EXPECT_EQ(GetClanSlotMark(slot), nullptr) << "no image before the answer";
    ASSERT_TRUE(CompleteMarks(1));
    EXPECT_EQ(ClanInfo[0].state, CLAN_MARK_READY);
    EXPECT_STREQ(GetClanSlotName(slot), CLAN_WORD);
    EXPECT_STREQ(GetClanSlotNote(slot), "We keep the harbour lights");
    EXPECT_NE(GetClanSlotMark(slot), nullptr);
    EXPECT_TRUE(game.dir().exists(MarkFile(".rep")));
    EXPECT_TRUE(game.dir().exists(MarkFile("_16.cl")));
    EXPECT_EQ(GetClanMarkSlot(1024000777), slot);
    EXPECT_EQ(ClanMarks.requestCount, asked + 1) << "a hit asks nothing";
    EXPECT_NE(GetClanMarkSlotLarge(1024000777), -1);
    EXPECT_NE(ClanInfo[slot].image32, nullptr);

    // A second run finds it on disk.
    ClanMarks.Reset();
    const int before = ClanMarks.requestCount;
    EXPECT_EQ(GetClanMarkSlot(1024000777), 0);
    EXPECT_EQ(ClanInfo[0].state, CLAN_MARK_READY);
    EXPECT_STREQ(GetClanSlotName(0), CLAN_WORD);
    EXPECT_EQ(ClanMarks.requestCount, before);
}

TEST_F(ClanMarkCacheTest, AFailedRequestStaysFailedAndKeepsItsSlot) {
    const int slot = GetClanMarkSlot(1024000999); // no clan has it
    ASSERT_TRUE(CompleteMarks(1));
    EXPECT_EQ(ClanInfo[slot].state, CLAN_MARK_FAILED);
    EXPECT_EQ(GetClanMarkSlot(1024000999), slot);
    EXPECT_EQ(GetClanSlotMark(slot), nullptr);
}

TEST_F(ClanMarkCacheTest, AnAnswerForAnEntryTakenAgainIsNotApplied) {
    ASSERT_EQ(GetClanMarkSlot(1024000777), 0);
    // The entry is given up before the answer arrives, and taken for another mark.
    ClanMarks.Reset();
    ClanInfo[0].state = CLAN_MARK_READY;
    ClanInfo[0].markValue = 42;
    ASSERT_TRUE(CompleteMarks(1));
    EXPECT_EQ(ClanInfo[0].markValue, 42u);
    EXPECT_STREQ(ClanInfo[0].record.name, "");
    EXPECT_EQ(ClanInfo[0].image16, nullptr);
}

TEST_F(ClanMarkCacheTest, ANewNumberWithTheSameSuffixKeepsItsSlotAndIsAskedAgain) {
    PutOnDisk("1024000777", CLAN);
    ASSERT_EQ(GetClanMarkSlot(1024000777), 0);
    const int before = ClanMarks.requestCount;
    EXPECT_EQ(GetClanMarkSlot(1099000777), 0) << "the same clan under a new number";
    EXPECT_EQ(ClanMarks.requestCount, before + 1);
    EXPECT_STREQ(ClanInfo[0].record.markText, "1024000777") << "kept until the answer";
    EXPECT_EQ(GetClanMarkSlot(1099000777), 0);
    EXPECT_EQ(ClanMarks.requestCount, before + 2) << "asked again until the answer";
}

TEST_F(ClanMarkCacheTest, ADiskMarkWhoseImageDoesNotLoadGivesNoSlot) {
    PutOnDisk("1024000777", CLAN);
    game.dir().write(MarkFile("_16.cl"), "not an image");
    ClanInfo[0].state = CLAN_MARK_READY; // another clan's entry
    ClanInfo[0].markValue = 5;
    ClanInfo[0].suffixValue = 5;
    EXPECT_EQ(ClanMarks.LoadDiskMark(1024000777), -1);
    EXPECT_EQ(ClanInfo[0].markValue, 5u) << "left as it was";
    EXPECT_EQ(ClanInfo[1].state, CLAN_MARK_FREE);
    EXPECT_EQ(ClanMarks.HasDiskMark("1024000777"), 0);
}

// Two numbers that differ only in the digits no file name holds share one file: a record there of
// the other number is not this mark's, and the mark is asked of the service instead.
TEST_F(ClanMarkCacheTest, AForeignRecordUnderTheSameFileNameSendsTheLookupToTheService) {
    PutOnDisk("1099000777", "Other");
    EXPECT_EQ(ClanMarks.HasDiskMark("1024000777"), 0);
    const int before = ClanMarks.requestCount;
    const int slot = GetClanMarkSlot(1024000777);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ClanInfo[slot].state, CLAN_MARK_REQUESTED);
    EXPECT_EQ(ClanMarks.requestCount, before + 1);
    ASSERT_TRUE(CompleteMarks(1));
    EXPECT_STREQ(GetClanSlotName(slot), CLAN_WORD);
    ClanMarkRecord record;
    ASSERT_EQ(ReadClanMarkRecord("1024000777", &record), 1);
    EXPECT_STREQ(record.markText, "1024000777") << "the service's answer replaces the foreign record";
}

// A mark number of another length than nine or ten digits is fetched, stored and found on disk
// under the names its split gives; one without suffix digits is the same clan as no other.
TEST_F(ClanMarkCacheTest, NumbersOfOtherLengthsAreStoredAndFoundUnderTheirSplitNames) {
    auto clan = service.Clan(CLAN);
    ASSERT_TRUE(clan.has_value());
    clan->markNumber = "12345678";
    service.ReplaceClan(*clan);
    const int slot = GetClanMarkSlot(12345678);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(CompleteMarks(1));
    EXPECT_EQ(ClanInfo[slot].state, CLAN_MARK_READY);
    const std::string folder = std::string("savedata/clanDATA/") + SERVER + "/";
    EXPECT_TRUE(game.dir().exists(folder + "12_5678.rep"));
    EXPECT_TRUE(game.dir().exists(folder + "12_5678_16.cl"));
    ClanMarks.Reset();
    const int before = ClanMarks.requestCount;
    EXPECT_EQ(GetClanMarkSlot(12345678), 0);
    EXPECT_EQ(ClanInfo[0].state, CLAN_MARK_READY) << "found on disk";
    EXPECT_EQ(ClanMarks.requestCount, before);
    EXPECT_EQ(ClanInfo[0].suffixValue, 5678);
    // 1234 and 1299 would share "12_" with no suffix digits: neither takes the other's slot.
    const int first = GetClanMarkSlot(1234);
    const int second = GetClanMarkSlot(1299);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(ClanInfo[first].suffixValue, -1);
    ASSERT_TRUE(CompleteMarks(2));
    EXPECT_EQ(GetClanSlotName(-1), std::string());
    EXPECT_EQ(GetClanSlotMark(CLAN_INFO_COUNT), nullptr);
}

// The end of a record refresh puts the worker to sleep only when nothing else needs it: no clan
// dialog runs and no mark was ever asked of the service (the count is never lowered).
TEST_F(ClanMarkCacheTest, ARefreshSuspendsTheWorkerOnlyWhenNoDialogRunsAndNoMarkWasAsked) {
    testing_support::ScopedValue<int> requests{ClanMarks.requestCount};
    struct Case {
        int menuOpen, requestCount, suspended;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 4, 0}};
    for (const Case& c : cases) {
        menuOpen = c.menuOpen;
        ClanMarks.requestCount = c.requestCount;
        ClanAuthWorker.Resume();
        OnClanDataRefreshed();
        EXPECT_EQ(ClanAuthWorker.IsClanWebSuspended(), c.suspended) << c.menuOpen << " " << c.requestCount;
    }
}

// The cache without the service: requests go nowhere, the entries stay requested.
class ClanMarkCacheFillTest : public ::testing::Test {
  protected:
    ClanMarkCacheFillTest() { ClanMarks.Reset(); }
    ~ClanMarkCacheFillTest() override { ClanMarks.Reset(); }
    testing_support::ScopedGameDir game_;
    testing_support::ScopedManualClock clock_{5000};
    testing_support::ScopedBytes<ClanInfoEntry[CLAN_INFO_COUNT]> cacheGuard_{ClanInfo};
    testing_support::ScopedBytes<ClanMarkCache> marksGuard_{ClanMarks};
    testing_support::ScopedBytes<int[CLAN_MARK_RING_SIZE]> ringGuard_{markRing};
    testing_support::ScopedValue<int> ringIndexGuard_{markRingIndex};
};

TEST_F(ClanMarkCacheFillTest, FiveHundredMarksFillItAndTheNextEvictsTheOldest) {
    const auto number = [](int i) { return 100000000 + i * 1000 + 1; };
    for (int i = 0; i < CLAN_INFO_COUNT; ++i) {
        ASSERT_EQ(GetClanMarkSlot(number(i)), i);
        plat::ClockSetMs(5000 + static_cast<ULONGLONG>(i) + 1);
    }
    // Slots past 255 are found like the others.
    for (int i : {0, 255, 256, 300, 499}) {
        const int before = ClanMarks.requestCount;
        EXPECT_EQ(GetClanMarkSlot(number(i)), i);
        EXPECT_EQ(ClanMarks.requestCount, before) << i;
    }
    // Entry 1 is now the one used longest ago (0 was just looked up again).
    EXPECT_EQ(GetClanMarkSlot(number(CLAN_INFO_COUNT)), 1);
    EXPECT_EQ(ClanMarks.victim, 1);
    EXPECT_EQ(ClanInfo[1].state, CLAN_MARK_FREE) << "the evicted entry is cleared";
    EXPECT_EQ(ClanInfo[1].markValue, 0u);
    // The next lookup of the number takes it again as a free entry, and asks again.
    const int before = ClanMarks.requestCount;
    EXPECT_EQ(GetClanMarkSlot(number(CLAN_INFO_COUNT)), 1);
    EXPECT_EQ(ClanInfo[1].state, CLAN_MARK_REQUESTED);
    EXPECT_EQ(ClanInfo[1].markValue, static_cast<uint32_t>(number(CLAN_INFO_COUNT)));
    EXPECT_EQ(ClanMarks.requestCount, before + 1);
    EXPECT_EQ(GetClanMarkSlot(number(CLAN_INFO_COUNT)), 1);
    EXPECT_EQ(ClanMarks.requestCount, before + 1) << "an exact hit from now on";
}

} // namespace
