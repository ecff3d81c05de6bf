/*
 * Checks how packed record items are read back into entries and potion counts. Items are packed
 * with EncodeRLE and handed to DecodeRLEItemHeader together with a player, a size limit and the
 * record whose drop list marks items as dropped. The returned position, the filled entry and the
 * player's potion counts are then compared with what each case expects. Potion counting is
 * switched on for both tests, and the player is zeroed before each read so that no count carries
 * over.
 */
#include "server/core/player_info.h"
#include "server/record/record_validation.h"
#include "server/record_checks.h"
#include "server/rules/item_lists.h"
#include "support/guards.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using testing_support::ScopedValue;

int PotionSum(const rsPLAYINFO& player) {
    int sum = 0;
    for (int32_t c : player.StoreState.potionCounts)
        sum += c;
    return sum;
}

// The server's reading of record item entries: what it counts for the player and where it stops.
TEST(RecordItemEntryTest, CountsWholeEntriesThatAreNotDropped) {
    ScopedValue counting(RecordSettings.potionSetting, 1);
    auto player = std::make_unique<rsPLAYINFO>();
    struct Case {
        const char* what;
        uint32_t code;
        int32_t count;
        int limit;
        bool dropped;
        bool whole;  // the stream is read to its end
        int counted; // the count handed over; 0: nothing counted
    } cases[] = {
        {"a weapon read whole counts nothing", 0x01020300, 0, 548, false, true, 0},
        {"a potion stack", 0x04010200, 25, 548, false, true, 25},
        {"a potion without a count counts 1", 0x04030400, 0, 548, false, true, 1},
        {"a negative count counts 1 as well", 0x04030400, -5, 548, false, true, 1},
        {"a larger limit is the entry's size", 0x01020300, 3, 100000, false, true, 0},
        {"a larger limit reads a potion whole", 0x04020100, 3, 100000, false, true, 3},
        {"a potion-like code outside the twelve", 0x04050100, 4, 548, false, true, 0},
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
            // The drop entry repeats the item's code, serial and checksum, so it names exactly
            // this item.
            record->dropList[0] = {c.code, 7001, 0x1234};
            record->dropCount = 1;
        }
        uint8_t packed[GetRLEPackedBound(sizeof(sRECORD_ITEM))];
        const int total = EncodeRLE(&item, packed, sizeof(sRECORD_ITEM));
        std::memset(player.get(), 0, sizeof(rsPLAYINFO));
        sRECORD_ITEM entry = {};
        const int position = DecodeRLEItemHeader(player.get(), packed, total, &entry, c.limit, record.get());
        // Reaching total means the stream was read to its end. At limit 100 the weapon 0x01020300
        // must stop elsewhere, while the potion 0x04010200 must still reach total and give back
        // the full entry.
        EXPECT_EQ(position == total, c.whole) << c.what;
        if (c.whole) {
            EXPECT_EQ(std::memcmp(&entry, &item, sizeof(item)), 0) << c.what;
        }
        EXPECT_EQ(PotionSum(*player), c.counted) << c.what;
        // Together with the sum above this shows the count went to this code's counter and to no
        // other.
        if (c.counted) {
            EXPECT_EQ(GetPotionCount(player.get(), c.code), c.counted) << c.what;
        }
    }
}

TEST(RecordItemEntryTest, AStreamLongerThanItsBytesIsRefused) {
    ScopedValue counting(RecordSettings.potionSetting, 1);
    auto player = std::make_unique<rsPLAYINFO>();
    std::memset(player.get(), 0, sizeof(rsPLAYINFO));
    auto record = std::make_unique<sCHAR_RECORD>();
    std::memset(record.get(), 0, sizeof(sCHAR_RECORD));
    // The first four bytes are the length, low byte first: 200, against the 8 bytes passed in. The
    // read must return -1 before anything is counted.
    const uint8_t packed[8] = {200, 0, 0, 0, 0x81, 0, 0, 0}; // claims 200 bytes
    sRECORD_ITEM entry = {};
    EXPECT_EQ(DecodeRLEItemHeader(player.get(), packed, sizeof(packed), &entry, 548, record.get()), -1);
    EXPECT_EQ(PotionSum(*player), 0);
}

} // namespace
