#include "server/record_checks.h"
#include "server/server_services.h"
#include "world/char_record.h"
#include "world/quest_ring.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(RecordChecksTest, BonusPointsByQuestBitsAndLevel) {
    struct Case {
        const char* what;
        int (*rule)(int, int);
        int level, flags, points;
    } cases[] = {
        {"skill 0x2 below 55", GetQuestSkillPointBonus, 54, 0x2, 0},
        {"skill 0x2 from 55", GetQuestSkillPointBonus, 55, 0x2, 1},
        {"skill 0x4 from 70", GetQuestSkillPointBonus, 70, 0x4, 1},
        {"skill 0x8 from 80", GetQuestSkillPointBonus, 80, 0x8, 2},
        {"skill all at 80", GetQuestSkillPointBonus, 80, 0xE, 4},
        {"upper 0x10000 below 106", GetQuestTier4SkillPointBonus, 105, 0x10000, 0},
        {"upper 0x10000 from 106", GetQuestTier4SkillPointBonus, 106, 0x10000, 2},
        {"upper both at 110", GetQuestTier4SkillPointBonus, 110, 0x1010000, 5},
        {"upper 0x1000000 at 109", GetQuestTier4SkillPointBonus, 109, 0x1000000, 0},
        {"stat 0x1 from 30", GetQuestStatPointBonus, 30, 0x1, 5},
        {"stat 0x1 at 29", GetQuestStatPointBonus, 29, 0x1, 0},
        {"stat 0x4 and 0x8 at 80", GetQuestStatPointBonus, 80, 0xC, 10},
        {"stat 0x40 at 80", GetQuestStatPointBonus, 80, 0x40, 2},
        {"stat 0x1, 0x40, 0x80 at 90", GetQuestStatPointBonus, 90, 0xC1, 5 + 22 + 3},
        {"stat 0x80 at 89", GetQuestStatPointBonus, 89, 0x80, 0},
        {"extra, level not used", GetExtraStatPointBonus, 1, 0x602, 15},
        {"extra, other bits", GetExtraStatPointBonus, 150, 0x1FD & ~0x2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(c.level, c.flags), c.points) << c.what;
}

TEST(RecordChecksTest, QuestDoneLooksAtTheLast32Codes) {
    const sCOMPLETED_QUEST_RING saved = CompletedQuestRing;
    struct Guard {
        const sCOMPLETED_QUEST_RING& ring;
        ~Guard() { CompletedQuestRing = ring; }
    } guard{saved};
    CompletedQuestRing = {};
    EXPECT_EQ(IsQuestDone(0), 0) << "an empty ring holds nothing, not even code 0";
    for (int i = 0; i < 40; ++i)
        PushCompletedQuest(2000 + i);
    EXPECT_EQ(IsQuestDone(2039), 1);
    EXPECT_EQ(IsQuestDone(2008), 1);
    EXPECT_EQ(IsQuestDone(2007), 0);
    EXPECT_EQ(IsQuestDone(0x10000 + 2010), 1) << "the low 16 bits are compared";
    CompletedQuestRing = {};
    PushCompletedQuest(5);
    EXPECT_EQ(IsQuestDone(5), 1);
    EXPECT_EQ(IsQuestDone(0), 0) << "unwritten slots are not searched";
}

} // namespace

namespace {

// The server's reading of record item entries: what it counts for the player and where it stops.
TEST(RecordItemEntryTest, CountsWholeEntriesThatAreNotDropped) {
    const ServerPlaceholderCalls before = ServerPlaceholderLog;
    struct Case {
        const char* what;
        uint32_t code;
        int32_t count;
        int limit;
        bool dropped;
        bool whole;  // the stream is read to its end
        int counted; // the count handed over; 0: nothing counted
    } cases[] = {
        {"a weapon read whole", 0x01020300, 0, 548, false, true, 1},
        {"a potion stack", 0x04010200, 25, 548, false, true, 25},
        {"a larger limit is the entry's size", 0x01020300, 3, 100000, false, true, 3},
        {"a dropped item", 0x01020300, 1, 548, true, true, 0},
        {"a weapon cut short by the limit", 0x01020300, 1, 100, false, false, 0},
        {"a potion cut short is read whole", 0x04010200, 7, 100, false, true, 7},
        {"a dropped potion cut short", 0x04010200, 7, 100, true, true, 0},
    };
    for (const Case& c : cases) {
        auto record = std::make_unique<sCHAR_RECORD>();
        std::memset(record.get(), 0, sizeof(sCHAR_RECORD));
        sRECORD_ITEM item = {};
        item.slot = 4;
        item.info.code = c.code;
        item.info.count = c.count;
        item.info.serial = 7001;
        item.info.checksum = 0x1234;
        std::memset(item.info.name, 'q', 20);
        item.info.price = 0x01020304; // a byte well past offset 100 of the entry
        if (c.dropped) {
            record->dropList[0] = {c.code, 7001, 0x1234};
            record->dropCount = 1;
        }
        uint8_t packed[GetRLEPackedBound(sizeof(sRECORD_ITEM))];
        const int total = EncodeRLE(&item, packed, sizeof(sRECORD_ITEM));
        ServerPlaceholderLog = {};
        sRECORD_ITEM entry = {};
        const int position = DecodeRLEItemHeader(nullptr, packed, total, &entry, c.limit, record.get());
        EXPECT_EQ(position == total, c.whole) << c.what;
        if (c.whole) EXPECT_EQ(std::memcmp(&entry, &item, sizeof(item)), 0) << c.what;
        EXPECT_EQ(ServerPlaceholderLog.itemCounts, c.counted ? 1 : 0) << c.what;
        if (c.counted) {
            EXPECT_EQ(ServerPlaceholderLog.lastItemCode, c.code) << c.what;
            EXPECT_EQ(ServerPlaceholderLog.lastItemCount, c.counted) << c.what;
        }
    }
    ServerPlaceholderLog = before;
}

TEST(RecordItemEntryTest, AStreamLongerThanItsBytesIsRefused) {
    const ServerPlaceholderCalls before = ServerPlaceholderLog;
    ServerPlaceholderLog = {};
    auto record = std::make_unique<sCHAR_RECORD>();
    std::memset(record.get(), 0, sizeof(sCHAR_RECORD));
    const uint8_t packed[8] = {200, 0, 0, 0, 0x81, 0, 0, 0}; // claims 200 bytes
    sRECORD_ITEM entry = {};
    EXPECT_EQ(DecodeRLEItemHeader(nullptr, packed, sizeof(packed), &entry, 548, record.get()), -1);
    EXPECT_EQ(ServerPlaceholderLog.itemCounts, 0);
    ServerPlaceholderLog = before;
}

} // namespace
