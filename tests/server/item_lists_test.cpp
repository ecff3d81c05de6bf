// The server's own item lists of a player, its potion counters and watch list, the item box, and
// the special item lists read from "cpItem.dat".
#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/record/record_validation.h"
#include "server/rules/item_lists.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/server_rules.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::OnExit;
using testing_support::ScopedValue;

// A code the lists do follow, in contrast to potions and gold, which they answer with
// TRACK_UNTRACKED.
constexpr uint32_t kSword = 0x01010300;

// Zeroes the whole struct, so a new player has empty lists, no potions and a closed warehouse. The
// cast to void* tells the compiler that overwriting the object byte by byte is intended.
std::unique_ptr<rsPLAYINFO> NewPlayer() {
    auto p = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(p.get()), 0, sizeof(rsPLAYINFO));
    return p;
}

// Both settings are switched on for each test, because at 0 the track list or the potion counters
// do nothing. Tests may change them, as the guards hold the two globals for the length of the
// test.
class ItemListsTest : public ::testing::Test {
  protected:
    ScopedValue<int32_t> tracking{ServerSettings.itemTracking, 1};
    ScopedValue<int32_t> potions{RecordSettings.potionSetting, 1};
    std::unique_ptr<rsPLAYINFO> player = NewPlayer();
};

TEST_F(ItemListsTest, TrackingTheSameItemTwiceGivesOneSlot) {
    const int slot = TrackItem(player.get(), kSword, 11, 12);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, PLAYER_TRACKED_ITEMS);
    // The second call finds the entry already held and answers its slot instead of filling
    // another.
    EXPECT_EQ(TrackItem(player.get(), kSword, 11, 12), slot);
    int held = 0;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        held += player->ItemTrack[i].code != 0;
    EXPECT_EQ(held, 1);
    EXPECT_EQ(FindTrackedItem(player.get(), kSword, 11, 12), slot);
    // One differing key is enough for a miss: code and both keys must match.
    EXPECT_EQ(FindTrackedItem(player.get(), kSword, 11, 13), -1);
    EXPECT_EQ(RemoveTrackedItem(player.get(), kSword, 11, 12), slot);
    // Once removed, the item is answered with -1, the same as one that was never there.
    EXPECT_EQ(RemoveTrackedItem(player.get(), kSword, 11, 12), -1);
}

TEST_F(ItemListsTest, AFullListRefusesNewItemsButFindsHeldOnes) {
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        player->ItemTrack[i] = {static_cast<int32_t>(kSword), 1000 + i, 7};
    EXPECT_EQ(TrackItem(player.get(), kSword, 5, 7), TRACK_FULL);
    // The keys 1123 and 7 sit in slot 123. The full list still finds them, so TRACK_FULL is only
    // for an item not yet held.
    EXPECT_EQ(TrackItem(player.get(), kSword, 1000 + 123, 7), 123);
    // A freed slot takes the next item.
    player->ItemTrack[42] = {};
    EXPECT_EQ(TrackItem(player.get(), kSword, 5, 7), 42);
}

// A new item goes into the last free slot the walk passed.
TEST_F(ItemListsTest, ANewItemTakesTheLastFreeSlot) {
    // In an empty list the last free slot is the end of the array, so a list fills from the back
    // to the front.
    EXPECT_EQ(TrackItem(player.get(), kSword, 1, 1), PLAYER_TRACKED_ITEMS - 1);
    EXPECT_EQ(TrackItem(player.get(), kSword, 2, 2), PLAYER_TRACKED_ITEMS - 2);
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        player->ItemTrack[i] = {static_cast<int32_t>(kSword), 1000 + i, 7};
    player->ItemTrack[10] = {};
    player->ItemTrack[20] = {};
    // With slots 10 and 20 free, the walk passes 10, goes on to 20 and uses that; the next item
    // gets 10.
    EXPECT_EQ(TrackItem(player.get(), kSword, 3, 3), 20);
    EXPECT_EQ(TrackItem(player.get(), kSword, 4, 4), 10);
}

TEST_F(ItemListsTest, UntrackedCodesAndTheWareHouse) {
    // Two kinds of "no" are kept apart: -1 is an item the list follows but does not hold,
    // TRACK_UNTRACKED one it does not follow at all.
    struct Case {
        const char* what;
        uint32_t code;
        int tracking;
        int expected;
    } cases[] = {
        {"a potion", 0x04010100, 1, TRACK_UNTRACKED},
        {"gold", GOLD_ITEM_CODE, 1, TRACK_UNTRACKED},
        {"tracking off", kSword, 0, TRACK_UNTRACKED},
        {"a weapon", kSword, 1, -1},
    };
    for (const Case& c : cases) {
        ServerSettings.itemTracking = c.tracking;
        EXPECT_EQ(FindTrackedItem(player.get(), c.code, 1, 2), c.expected) << c.what;
        EXPECT_EQ(RemoveTrackedItem(player.get(), c.code, 1, 2), c.expected) << c.what;
        // The weapon is not tracked here, as it would then stay in the list and break the lookups
        // by code further down, which expect none.
        if (c.expected == TRACK_UNTRACKED) {
            EXPECT_EQ(TrackItem(player.get(), c.code, 1, 2), c.expected) << c.what;
        }
    }
    ServerSettings.itemTracking = 1;

    // An item of the open warehouse counts as known; tracking it takes it out of the warehouse.
    rsITEM_KEY* wareHouse = player->ItemTrack + PLAYER_TRACKED_ITEMS;
    // The warehouse slots follow the carried ones in the same array, so this is
    // ItemTrack[PLAYER_TRACKED_ITEMS + 7].
    wareHouse[7] = {static_cast<int32_t>(kSword), 31, 32};
    EXPECT_EQ(FindTrackedItem(player.get(), kSword, 31, 32), -1); // closed: not looked at
    EXPECT_EQ(FindTrackedCode(player.get(), kSword), -1);
    // This flag alone decides whether the warehouse part is searched: the same two lookups now
    // answer differently.
    player->StoreState.bWareHouseChecked = 1;
    EXPECT_EQ(FindTrackedItem(player.get(), kSword, 31, 32), TRACK_UNTRACKED);
    EXPECT_EQ(FindTrackedCode(player.get(), kSword), TRACK_UNTRACKED);
    // Tracking moves the item: it gets a carried slot and its warehouse entry is cleared, so it is
    // never listed twice.
    const int slot = TrackItem(player.get(), kSword, 31, 32);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(wareHouse[7].code, 0);
    EXPECT_EQ(FindTrackedCode(player.get(), kSword), slot);
    wareHouse[9] = {static_cast<int32_t>(kSword), 41, 42};
    // Removing a stored item clears its entry but answers TRACK_UNTRACKED, since there is no
    // carried slot to name.
    EXPECT_EQ(RemoveTrackedItem(player.get(), kSword, 41, 42), TRACK_UNTRACKED);
    EXPECT_EQ(wareHouse[9].code, 0);
}

// A take and a hand-over move only what the player carries, never an item of his warehouse; what
// is taken waits on the list of items taken since the save until the player has it again.
TEST_F(ItemListsTest, TakesAndHandOversMoveOnlyWhatIsCarried) {
    std::unique_ptr<rsPLAYINFO> other = NewPlayer();
    player->StoreState.bWareHouseChecked = 1;
    player->ItemTrack[PLAYER_TRACKED_ITEMS + 4] = {static_cast<int32_t>(kSword), 31, 32}; // stored
    ASSERT_GE(TrackItem(player.get(), kSword, 11, 12), 0);
    // The order matters: the last case expects a refusal because the one before it has already
    // moved item 11 away.
    struct Case {
        const char* what;
        int32_t serial;
        bool handed; // a hand-over, else a take
        bool moved;
    } cases[] = {
        {"an item of the warehouse is not handed over", 31, true, false},
        {"an item of the warehouse is not taken", 31, false, false},
        {"a carried item is handed over", 11, true, true},
        {"an item no longer carried is not handed again", 11, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second key is the serial plus one, which fits both items, 11/12 and 31/32. The two
        // calls report success differently: 1 for a hand-over, 0 or more for a take.
        const int result = c.handed
                               ? HandTrackedItem(player.get(), other.get(), kSword, c.serial, c.serial + 1)
                               : TakeTrackedItem(player.get(), kSword, c.serial, c.serial + 1);
        EXPECT_EQ(c.handed ? result == 1 : result >= 0, c.moved);
    }
    EXPECT_EQ(FindCarriedItem(player.get(), kSword, 11, 12), -1);
    EXPECT_GE(FindCarriedItem(other.get(), kSword, 11, 12), 0);
    EXPECT_EQ(FindCarriedItem(player.get(), kSword, 31, 32), -1) << "stored, not carried";
    // A hand-over also puts the item on the giver's list of taken items, under its first key 11.
    ASSERT_EQ(player->nHeldItems, 1);
    EXPECT_EQ(player->HeldItems[0].key1, 11);
    // Handed back: carried again, and off the list of items taken.
    EXPECT_EQ(HandTrackedItem(other.get(), player.get(), kSword, 11, 12), 1);
    // Getting the item back strikes it from the player's list, and the other player, now the
    // giver, has it on his.
    EXPECT_EQ(player->nHeldItems, 0);
    EXPECT_EQ(other->nHeldItems, 1);
    // An item without an identity is nothing the lists follow.
    sITEMINFO plain = {};
    // Serial and checksum are both 0 here, so there is nothing to tell this item from another of
    // the same code.
    plain.code = kSword;
    EXPECT_EQ(TrackGivenItem(player.get(), &plain), TRACK_UNTRACKED);
    EXPECT_EQ(FindCarriedItem(player.get(), kSword, 0, 0), -1);
}

// Items the player's accepted saves stop carrying (thrown away, which the server does not follow)
// leave his list after three such saves, so that the list never fills with them.
TEST_F(ItemListsTest, AnItemThreeSavesDidNotCarryLeavesTheList) {
    const int kept = TrackItem(player.get(), kSword, 1, 2);
    const int gone = TrackItem(player.get(), kSword, 3, 4);
    // One flag per carried slot, set where the save still has the item. Only the kept item's flag
    // is set, so each call below counts as one miss for the other.
    uint8_t carried[PLAYER_TRACKED_ITEMS] = {};
    carried[kept] = 1;
    EXPECT_EQ(AgeTrackedItems(player.get(), carried), 0);
    EXPECT_EQ(AgeTrackedItems(player.get(), carried), 0);
    // Given again meanwhile: it counts from the grant.
    EXPECT_EQ(TrackItem(player.get(), kSword, 3, 4), gone);
    EXPECT_EQ(AgeTrackedItems(player.get(), carried), 0);
    EXPECT_EQ(AgeTrackedItems(player.get(), carried), 0);
    // The third miss in a row since the grant removes it, and the answer is the number of items
    // dropped.
    EXPECT_EQ(AgeTrackedItems(player.get(), carried), 1);
    EXPECT_EQ(FindCarriedItem(player.get(), kSword, 3, 4), -1);
    EXPECT_EQ(FindCarriedItem(player.get(), kSword, 1, 2), kept);
}

TEST_F(ItemListsTest, PotionCountersCountTheTwelvePotionsOnly) {
    // The answer is the plain sum, while the counter may keep another value: 3 - 5 answers -2 and
    // leaves 0. Only taking away is cut at zero, as -9 + 2 stays at -7.
    struct Case {
        const char* what;
        uint32_t code;
        int start, add;
        int answer, kept;
    } cases[] = {
        {"a first potion", 0x04010100, 0, 5, 5, 5},
        {"more of them", 0x04030400, 3, 4, 7, 7},
        {"taken below zero", 0x04020200, 3, -5, -2, 0},
        {"a negative sum from a positive add is kept", 0x04020300, -9, 2, -7, -7},
        {"a code of no counter", 0x04050100, 0, 5, 0, 0},
        {"a size outside 1..4", 0x04010500, 0, 5, 0, 0},
        {"a weapon", kSword, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(player->StoreState.potionCounts, 0, sizeof player->StoreState.potionCounts);
        const int index = GetPotionCounterIndex(c.code);
        // Codes without a counter have index -1, which must not be used to write into the array.
        if (index >= 0) player->StoreState.potionCounts[index] = c.start;
        EXPECT_EQ(AddPotionCount(player.get(), c.code, c.add), c.answer) << c.what;
        EXPECT_EQ(GetPotionCount(player.get(), c.code), c.kept) << c.what;
    }
    EXPECT_EQ(GetPotionCounterIndex(0x04020100), 0);
    EXPECT_EQ(GetPotionCounterIndex(0x04010100), 4);
    EXPECT_EQ(GetPotionCounterIndex(0x04030400), 11);

    // With potions not counted nothing changes.
    RecordSettings.potionSetting = 0;
    std::memset(player->StoreState.potionCounts, 0, sizeof player->StoreState.potionCounts);
    EXPECT_EQ(AddPotionCount(player.get(), 0x04010100, 5), 0);
    EXPECT_EQ(GetPotionCount(player.get(), 0x04010100), 0);
}

// Each of the twelve potions has its own counter: kind 0x0402 first, then 0x0401, then 0x0403, by
// size within each.
TEST_F(ItemListsTest, EachPotionHasItsOwnCounter) {
    const uint32_t kinds[] = {0x04020000, 0x04010000, 0x04030000};
    for (int row = 0; row < 3; ++row)
        for (int size = 1; size <= 4; ++size) {
            // The size goes into bits 8 and up: the third kind with size 4 is 0x04030400 and must
            // have counter 2 * 4 + 4 - 1 = 11.
            const uint32_t code = kinds[row] | static_cast<uint32_t>(size) << 8;
            EXPECT_EQ(GetPotionCounterIndex(code), row * 4 + size - 1) << std::hex << code;
        }
    // The refused codes are size 0, size 5, a kind on either side of the three, and a valid potion
    // with its lowest byte set.
    for (uint32_t code : {0x04020000u, 0x04020500u, 0x04000100u, 0x04040100u, 0x04020101u})
        EXPECT_EQ(GetPotionCounterIndex(code), -1) << std::hex << code;
}

TEST_F(ItemListsTest, TheWatchListHoldsSixteenCodes) {
    for (uint32_t i = 0; i < WATCH_CODES_MAX; ++i)
        EXPECT_EQ(AddWatchCode(player.get(), 0x02010100 + i), 1);
    EXPECT_EQ(AddWatchCode(player.get(), 0x02010100), 0); // full, even for a listed code
    // The sixteen codes run from 0x02010100 to 0x0201010F, so the first one past them, 0x02010110,
    // must be unknown.
    EXPECT_EQ(IsWatchCode(player.get(), 0x0201010F), 1);
    EXPECT_EQ(IsWatchCode(player.get(), 0x02010110), 0);
    auto other = NewPlayer();
    EXPECT_EQ(AddWatchCode(other.get(), 0x02010100), 1);
    EXPECT_EQ(AddWatchCode(other.get(), 0x02010100), 1); // listed once
    // The repeated add answers 1 but takes no second entry. On a full list the same repeat is
    // refused, because fullness is tested first.
    EXPECT_EQ(CombatValuesOf(other.get())->watchCount, 1);
}

// Builds a zeroed item with only its identity set. The earlier serial and checksum of a restamped
// item go into dropKey2 and dropKey3; left at 0, the item has no earlier pair.
sITEMINFO Item(uint32_t code, int32_t serial, int32_t stamp, int32_t checksum, int32_t oldSerial = 0,
               int32_t oldChecksum = 0) {
    sITEMINFO i;
    std::memset(&i, 0, sizeof i);
    i.code = code;
    i.serial = serial;
    i.buildStamp = stamp;
    i.checksum = checksum;
    i.dropKey2 = oldSerial;
    i.dropKey3 = oldChecksum;
    return i;
}

// Present stamps must agree in serial, build stamp and checksum. An earlier pair is only serial
// and checksum, here 1 and 3, so a restamped item with build stamp 6 still matches one with 2. The
// code must agree in both ways and must not be 0.
TEST(ItemRecordTest, SameItemRecordsByTheirPresentAndEarlierStamps) {
    struct Case {
        const char* what;
        sITEMINFO a, b;
        int same;
    } cases[] = {
        {"the same stamp", Item(kSword, 1, 2, 3), Item(kSword, 1, 2, 3), 1},
        {"another build stamp", Item(kSword, 1, 2, 3), Item(kSword, 1, 9, 3), 0},
        {"another code", Item(kSword, 1, 2, 3), Item(kSword + 0x100, 1, 2, 3), 0},
        {"no code", Item(0, 1, 2, 3), Item(0, 1, 2, 3), 0},
        {"restamped: a's earlier pair is b's", Item(kSword, 5, 6, 7, 1, 3), Item(kSword, 1, 2, 3), 1},
        {"restamped: b's earlier pair is a's", Item(kSword, 1, 2, 3), Item(kSword, 5, 6, 7, 1, 3), 1},
        {"both restamped from one item", Item(kSword, 5, 6, 7, 1, 3), Item(kSword, 8, 6, 9, 1, 3), 1},
        {"different earlier pairs", Item(kSword, 5, 6, 7, 1, 3), Item(kSword, 8, 6, 9, 1, 4), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameItemRecord(&c.a, &c.b), c.same) << c.what;
}

TEST(ItemRecordTest, TheItemBoxGivesUpOnlyKeptItems) {
    std::vector<sITEM_BOX_RECORD> box(ITEM_BOX_RECORDS);
    std::memset(box.data(), 0, box.size() * sizeof box[0]);
    // Writes the record as the box keeps it, with the code beside the item's raw bytes, so the two
    // always agree.
    auto put = [&](int slot, const sITEMINFO& item) {
        box[slot].code = item.code;
        std::memcpy(box[slot].item, &item, sizeof item);
    };
    // The low half 0x0A00 is 2,560 and passes 2,047, while the plain item's 0x0100 is only 256.
    // The potion has the same 0x0A00, but its kind keeps it from counting as a kept item.
    const sITEMINFO kept = Item(0x02010A00, 1, 2, 3); // low bits above 2047
    const sITEMINFO plain = Item(0x02010100, 1, 2, 3);
    const sITEMINFO potion = Item(0x04010A00, 1, 2, 3);
    put(3, kept);
    put(4, plain);
    put(5, potion);
    EXPECT_EQ(RemoveFromItemBox(box.data(), &plain), 1);
    EXPECT_EQ(RemoveFromItemBox(box.data(), &potion), 1);
    // The answer 1 means that nothing was taken: the plain item still lies in its slot.
    EXPECT_EQ(box[4].code, plain.code);
    // Here 0 is the success: the kept item was found and its slot emptied. Asking again answers 1,
    // as it is gone.
    EXPECT_EQ(RemoveFromItemBox(box.data(), &kept), 0);
    EXPECT_EQ(box[3].code, 0u);
    EXPECT_EQ(RemoveFromItemBox(box.data(), &kept), 1);
}

// A special item file of `count` entries (count written as given, `entries` of them present).
std::string SpecialFile(int32_t count, int entries) {
    // The count is written apart from the bytes that follow, so a test can claim more entries than
    // the file holds. Odd entries get the 0x0235 code and entry i the keys 100 + i and 200 + i, so
    // entry 1 is 0x02350100, 101, 201.
    std::string bytes(SPECIAL_ITEM_ENTRIES_AT + entries * SPECIAL_ITEM_ENTRY_SIZE, '\0');
    std::memcpy(&bytes[SPECIAL_ITEM_COUNT_AT], &count, 4);
    for (int i = 0; i < entries; ++i) {
        const int32_t e[4] = {i % 2 ? 0x02350100 : 0x01020300, 100 + i, 200 + i, 0};
        std::memcpy(&bytes[SPECIAL_ITEM_ENTRIES_AT + i * SPECIAL_ITEM_ENTRY_SIZE], e, sizeof e);
    }
    return bytes;
}

TEST(SpecialItemsTest, TheFileIsTrustedOnlyForWhatItHolds) {
    // The lists are global, so they are freed on every way out, also when an ASSERT ends the test
    // early.
    OnExit freeLists(FreeSpecialItemLists);
    struct Case {
        const char* what;
        int32_t count;
        int entries;
        int loaded;
    } cases[] = {
        {"a small file", 4, 4, 1},
        {"no entries", 0, 0, 1},
        {"the largest count", SPECIAL_ITEMS_MAX, SPECIAL_ITEMS_MAX, 1},
        {"one entry too many", SPECIAL_ITEMS_MAX + 1, SPECIAL_ITEMS_MAX + 1, 0},
        {"a count past the bytes", 10, 3, 0},
        {"a negative count", -1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string bytes = SpecialFile(c.count, c.entries);
        // The size passed on is held to SPECIAL_ITEM_FILE_SIZE, so with one entry too many it is
        // the count that has to be refused.
        const int size =
            static_cast<int>(bytes.size() < SPECIAL_ITEM_FILE_SIZE ? bytes.size() : SPECIAL_ITEM_FILE_SIZE);
        EXPECT_EQ(LoadSpecialItemBytes(bytes.data(), size), c.loaded) << c.what;
        // A refused file leaves both lists empty. The case of one entry too many follows a full
        // load, so entries left over from it would show here.
        const int listed = GetSpecialItemCount(0) + GetSpecialItemCount(1);
        EXPECT_EQ(listed, c.loaded ? c.count : 0) << c.what;
    }
    // The first list holds the 0x0235 codes; an entry is found only in its own list.
    ASSERT_EQ(LoadSpecialItemBytes(SpecialFile(4, 4).data(), static_cast<int>(SpecialFile(4, 4).size())), 1);
    // Of the four entries, 1 and 3 have the 0x0235 code, which makes two in the first list.
    EXPECT_EQ(GetSpecialItemCount(0), 2);
    EXPECT_EQ(IsSpecialItem(0x02350100, 101, 201), 1);
    EXPECT_EQ(IsSpecialItem(0x01020300, 102, 202), 1);
    // The keys 101 and 201 do exist, but under the other code, so the lookup must not find them
    // here.
    EXPECT_EQ(IsSpecialItem(0x01020300, 101, 201), 0);
    sITEMINFO item = Item(0x02350100, 77, 0, 78, 101, 201); // restamped: listed by its earlier pair
    EXPECT_EQ(IsSpecialItemRecord(&item), 1);
    item = Item(0x02350100, 101, 0, 201);
    EXPECT_EQ(IsSpecialItemRecord(&item), 1);
    FreeSpecialItemLists();
    // After freeing, a lookup simply finds nothing, so it may be called with no lists loaded.
    EXPECT_EQ(IsSpecialItem(0x02350100, 101, 201), 0);
    EXPECT_EQ(GetSpecialItemCount(0) + GetSpecialItemCount(1), 0);
}

TEST(SpecialItemsTest, TheFileIsReadFromTheGameFolder) {
    OnExit freeLists(FreeSpecialItemLists);
    testing_support::ScopedGameDir game;
    EXPECT_EQ(LoadSpecialItemFile(), 0); // none there
    // The file exists now, but its count is above the maximum, so the answer is the same 0 as for
    // no file.
    game.dir().write("cpItem.dat", SpecialFile(SPECIAL_ITEMS_MAX + 1, 1));
    EXPECT_EQ(LoadSpecialItemFile(), 0);
    game.dir().write("cpItem.dat", SpecialFile(2, 2));
    EXPECT_EQ(LoadSpecialItemFile(), 1);
    EXPECT_EQ(IsSpecialItem(0x02350100, 101, 201), 1);
}

TEST(ListedNamesTest, ANameIsListedByAnyOfTheThreeNamesOfARow) {
    // A row holds three names, LISTED_NAME_STRIDE bytes apart. The three names sit in the first
    // and second place of row 0 and the third place of row 1, so each place is tried once. The
    // zero fill ends each name, as only the letters are copied in.
    std::vector<uint8_t> rows(2 * LISTED_NAME_ROW_SIZE, 0);
    std::memcpy(&rows[0], "Alpha", 5);
    std::memcpy(&rows[LISTED_NAME_STRIDE], "Beta", 4);
    std::memcpy(&rows[LISTED_NAME_ROW_SIZE + 2 * LISTED_NAME_STRIDE], "Gamma", 5);
    // The table points into the vector above, which must outlive it; declared later, this guard is
    // destroyed first.
    ScopedValue<const uint8_t*> table(ListedNameRows, rows.data());
    ScopedValue<int> count(ListedNameRowCount, 2);
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        EXPECT_EQ(IsListedName(name), 1) << name;
    // "Alph" is only the start of a listed name, so a name has to match in full.
    for (const char* name : {"Alph", "Delta", ""})
        EXPECT_EQ(IsListedName(name), 0) << name;
    // With no rows counted nothing is found, although the table pointer still leads to "Alpha".
    ListedNameRowCount = 0;
    EXPECT_EQ(IsListedName("Alpha"), 0);
}

} // namespace
