// A record's items and gold, and the warehouse's items and money, against what the server
// tracks; the tracking filled from a record; the potion counts a record carries.
#include "record_fixture.h"

#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "items/inventory_pages.h"
#include "server/rules/item_grants.h"
#include "support/guards.h"

namespace {

using namespace record_test;

class RecordItemsTest : public RecordFixture {
  protected:
    void Track(int index, uint32_t code, int32_t serial, int32_t checksum) {
        player->ItemTrack[index] = {static_cast<int32_t>(code), serial, checksum};
    }
    int Check(std::vector<uint8_t>& record, int shutdown = 0) {
        return rsCheckRecordItems(player.get(), record.data(), shutdown);
    }
    // An opened warehouse holding money and items, as rsLoadWareHouseData leaves it.
    void OpenWareHouse(int money, const std::vector<PlacedItem>& items = {}) {
        WriteWareHouseFile(ImageOf(MakeBlock(items, money)));
        player->StoreState.bWareHouseChecked = 1;
    }
    int StoredMoney() {
        const std::string file = WareHouseFile();
        std::vector<uint8_t> image(file.begin(), file.end()), block(WAREHOUSE_BLOCK_SIZE);
        EXPECT_EQ(rsUnpackWareHouse(image.data(), static_cast<int>(image.size()), block.data()), 1);
        return GetWareHouseMoney(block.data());
    }
};

TEST_F(RecordItemsTest, ATrackedItemPassesOnceAndClearsItsEntry) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SWORD, 11, 12), MakeItem(SWORD, 11, 12)});
    Track(5, SWORD, 11, 12);
    player->nMoney = 1000;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(player->ItemTrack[5].code, 0);
    ASSERT_EQ(RecordEvents.count, 1) << "the second copy is not tracked";
    EXPECT_EQ(RecordEvents.last[0].kind, EVENT_RECORD_ITEM);
    EXPECT_STREQ(RecordEvents.last[0].text, "*RECORD ITEM");
    EXPECT_EQ(RecordEvents.last[0].value2, 11);
    EXPECT_EQ(RecordEvents.last[0].value4, 1);
}

// Gold the server gave the player (a pick-up from the ground) is kept by his next save.
TEST_F(RecordItemsTest, GoldTheServerGaveIsKeptAtTheSave) {
    player->nMoney = 100;
    // Handed over without a link: only the server's side of the grant is looked at here.
    testing_support::ScopedValue<smCONNECTION*> unlinked{player->lpsmSock, nullptr};
    ASSERT_EQ(GiveGold(player.get(), 9), 1);
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {});
    RecordAt(r)->info.money = 109;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(RecordAt(r)->info.money, 109);
    EXPECT_EQ(CountRecordEvents(EVENT_RECORD_MONEY), 0);
}

TEST_F(RecordItemsTest, AnItemTrackedInBothPartsIsReportedAsCopied) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SWORD, 21, 22)});
    Track(0, SWORD, 21, 22);
    Track(PLAYER_TRACKED_ITEMS + 7, SWORD, 21, 22);
    player->StoreState.bWareHouseChecked = 1;
    player->nMoney = 1000;
    EXPECT_EQ(Check(r), 1);
    ASSERT_EQ(CountRecordEvents(EVENT_RECORD_ITEM), 1);
    EXPECT_STREQ(RecordEvents.last[0].text, "*RECORD COPIED ITEM");
    EXPECT_EQ(RecordEvents.last[0].value4, 2);
}

TEST_F(RecordItemsTest, AnUntrackedItemOnTheDropListIsNotReported) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SHIELD, 31, 32)});
    RecordAt(r)->dropList[0] = {SHIELD, 31, 32};
    RecordAt(r)->dropCount = 1;
    player->nMoney = 1000;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(RecordEvents.count, 0);
}

// An item put into the warehouse since the save stays in the record, on its drop list: it keeps
// its warehouse entry and its warehouse slot (mend: cleared by the record's pass, the slot would
// then count as untracked and the item would be taken out of the warehouse).
TEST_F(RecordItemsTest, AnItemPutInTheWareHouseStaysThere) {
    OpenWareHouse(0, {{1, 4, SWORD, 51, 52}});
    Track(PLAYER_TRACKED_ITEMS + WAREHOUSE_SHOWN_SLOTS + 4, SWORD, 51, 52); // page 1, slot 4
    player->nMoney = 1000;
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SWORD, 51, 52)});
    RecordAt(r)->dropList[0] = {SWORD, 51, 52};
    RecordAt(r)->dropCount = 1;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(CountRecordEvents(EVENT_RECORD_ITEM), 0);
    EXPECT_EQ(RecordAt(r)->dropCount, 1);
    const std::string file = WareHouseFile();
    std::vector<uint8_t> image(file.begin(), file.end()), block(WAREHOUSE_BLOCK_SIZE);
    ASSERT_EQ(rsUnpackWareHouse(image.data(), static_cast<int>(image.size()), block.data()), 1);
    EXPECT_NE(GetWareHouseSlot(block.data(), 1, 4)->inUse, 0);
}

TEST_F(RecordItemsTest, MoneyBeyondTheCeilingIsTakenFromGoldThenFromTheWareHouse) {
    struct Case {
        int gold, stored, ceiling;
        int gold2, stored2;
        int shutdown;
        bool written;
        int held; // the server's warehouse money afterwards: what the file holds
    } cases[] = {
        {1000, 500, 1200, 700, 500, 0, false, 500},
        {100, 500, 300, 0, 300, 0, true, 300},
        {100, 500, 300, 0, 500, 1, false, 500}, // the shutdown call writes no warehouse
        {100, 500, 9000, 100, 500, 0, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {});
        RecordAt(r)->info.money = c.gold;
        player->nMoney = c.ceiling;
        OpenWareHouse(c.stored);
        player->StoreState.nWareHouseMoney = 0;
        EXPECT_EQ(Check(r, c.shutdown), 1);
        EXPECT_EQ(RecordAt(r)->info.money, c.gold2);
        EXPECT_EQ(StoredMoney(), c.written ? c.stored2 : c.stored);
        EXPECT_EQ(player->StoreState.nWareHouseMoney, c.held);
        if (c.gold + c.stored > c.ceiling) {
            EXPECT_EQ(player->nMoneyMark, -1);
            EXPECT_EQ(RecordAt(r)->game.moneyPlusOne, -1);
        }
    }
}

TEST_F(RecordItemsTest, WareHouseItemsNothingTracksAreRemoved) {
    OpenWareHouse(0, {{0, 3, SWORD, 41, 42}, {2, 80, SHIELD, 43, 44}});
    Track(PLAYER_TRACKED_ITEMS + 3, SWORD, 41, 42); // page 0, slot 3
    player->nMoney = 1000;
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {});
    EXPECT_EQ(Check(r), 1);
    ASSERT_EQ(CountRecordEvents(EVENT_RECORD_ITEM), 1);
    EXPECT_EQ(RecordEvents.last[0].value2, 43);
    EXPECT_EQ(RecordEvents.last[0].value4, 3);
    const std::string file = WareHouseFile();
    std::vector<uint8_t> image(file.begin(), file.end()), block(WAREHOUSE_BLOCK_SIZE);
    ASSERT_EQ(rsUnpackWareHouse(image.data(), static_cast<int>(image.size()), block.data()), 1);
    EXPECT_NE(GetWareHouseSlot(block.data(), 0, 3)->inUse, 0);
    EXPECT_EQ(GetWareHouseSlot(block.data(), 2, 80)->inUse, 0);
}

TEST_F(RecordItemsTest, WithoutAWareHouseGoldAndTheMoneyMarkFollowTheCeiling) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {});
    RecordAt(r)->info.money = 900;
    RecordAt(r)->game.moneyPlusOne = 801;
    player->nMoney = 500;
    player->StoreState.bWareHouseChecked = 1; // its file is gone: checked without it
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(player->StoreState.bWareHouseChecked, 0);
    EXPECT_EQ(RecordAt(r)->info.money, 500);
    EXPECT_EQ(RecordAt(r)->game.moneyPlusOne, 501);
    EXPECT_EQ(CountRecordEvents(EVENT_RECORD_MONEY), 2);
}

// The ceiling holds the warehouse money counted at its opening; without the warehouse the gold
// may keep the rest only, as the money stays in the warehouse.
TEST_F(RecordItemsTest, WithoutAWareHouseTheGoldLeavesTheWareHouseMoneyOut) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {});
    RecordAt(r)->info.money = 900;
    player->nMoney = 500;
    rsCountWareHouseMoney(player.get(), 300); // the ceiling is now 800
    player->StoreState.bWareHouseChecked = 1; // its file is gone: checked without it
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(RecordAt(r)->info.money, 500);
    EXPECT_EQ(CountRecordEvents(EVENT_RECORD_MONEY), 1);
}

TEST_F(RecordItemsTest, NothingIsCheckedForHighAdministratorsOrWhileDebugging) {
    std::vector<uint8_t> r = MakeRecordWith("Hero", 10, {MakeItem(SWORD, 1, 2)});
    player->nAdminLevel = 3;
    EXPECT_EQ(Check(r), 0);
    player->nAdminLevel = 0;
    RecordSettings.recordDebug = 1;
    EXPECT_EQ(Check(r), 0);
    EXPECT_EQ(RecordEvents.count, 0);
}

TEST_F(RecordItemsTest, CollectingFillsTheTrackingOnceAndKeepsTheDropList) {
    RecordSettings.potionSetting = 1;
    sRECORD_ITEM potion = MakeItem(0x04010200, 0, 0);
    potion.info.count = 7;
    std::vector<uint8_t> r = MakeRecordWith(
        "Hero", 10, {MakeItem(SWORD, 1, 2), MakeItem(SWORD, 1, 2), MakeItem(SHIELD, 3, 4), potion});
    RecordAt(r)->dropList[0] = {SHIELD, 3, 4};
    RecordAt(r)->dropCount = 1;
    ASSERT_EQ(rsCollectRecordItems(r.data(), player.get()), 1);
    EXPECT_EQ(player->ItemTrack[0].key1, 1);
    EXPECT_EQ(player->ItemTrack[1].code, 0);
    EXPECT_EQ(CountRecordEvents(EVENT_ITEM_HELD_TWICE), 1);
    EXPECT_STREQ(RecordEvents.last[0].text, "*INVENTORY");
    ASSERT_EQ(player->nHeldItems, 1);
    EXPECT_EQ(player->HeldItems[0].key1, 3);
    EXPECT_EQ(player->StoreState.potionCounts[4 + 1], 7); // family 0x0401, grade 2
}

TEST_F(RecordItemsTest, PotionCountsCountOnlyWithMatchingMarkers) {
    RecordSettings.potionSetting = 9;
    sRECORD_GAME game = {};
    for (int i = 0; i < PLAYER_POTION_COUNTERS; ++i)
        player->StoreState.potionCounts[i] = 10;
    ASSERT_EQ(rsPutPotionCounts(player.get(), &game), 1);
    EXPECT_EQ(game.potionMarker, 9);
    EXPECT_EQ(game.potionMarkerCopy, 0);
    EXPECT_EQ(game.potionAllowance[2][3], 10);

    game.potionAllowance[0][0] = 4;  // six used
    game.potionAllowance[2][1] = 8;  // two used
    game.potionAllowance[1][2] = -3; // thirteen used, and the counter stops at 0
    game.potionMarkerCopy = 8;       // differs: not counted
    ASSERT_EQ(rsCheckPotionCounts(player.get(), &game), 1);
    EXPECT_EQ(RecordEvents.count, 0);
    EXPECT_EQ(player->StoreState.potionCounts[0], 10);

    game.potionMarkerCopy = 9;
    ASSERT_EQ(rsCheckPotionCounts(player.get(), &game), 1);
    ASSERT_EQ(CountRecordEvents(EVENT_POTIONS_USED), 1);
    EXPECT_EQ(RecordEvents.last[0].value1, 6);
    EXPECT_EQ(RecordEvents.last[0].value2, 13);
    EXPECT_EQ(RecordEvents.last[0].value3, 2);
    EXPECT_EQ(player->StoreState.potionCounts[0], 4);
    EXPECT_EQ(player->StoreState.potionCounts[4 + 2], 0);

    player->StoreState.bPotionExempt = 1;
    ASSERT_EQ(rsPutPotionCounts(player.get(), &game), 1);
    EXPECT_EQ(game.potionMarker, 0);
    EXPECT_EQ(game.potionMarkerCopy, 0);
}

} // namespace
