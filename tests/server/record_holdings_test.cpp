// Saves measured against what the server holds for the player, sent as the client sends them: a
// save that holds what he cannot have is refused and the previous record stays; and over a whole
// play of saves, pick-ups, warehouse moves and gift claims no gold and no item is made or lost.
#include "trading_fixture.h"

#include "server/players/player_reports.h"
#include "server/record/gift_files.h"
#include "server/rules/npc_shop.h"
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <climits>
#include <map>

namespace holdings_test {
namespace {

class RecordHoldingsTest : public HoldingsTest {};

TEST_F(RecordHoldingsTest, ASaveHoldingWhatThePlayerCannotHaveIsRefusedAndThePreviousRecordStays) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), shield = Info(SHIELD, 13, 14);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 1000, {axe, shield}}));
    ASSERT_TRUE(FieldTable[3].szStageFile[0]) << "field 3 is one of the table's";
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    struct Case {
        const char* what;
        RecordPlan save;
        int result;
        Holding kept;       // the player's record afterwards
        const char* logged; // the refusal's report, of which the server keeps the first 31 bytes
    } cases[] = {
        {"what he holds", {"Hero", 900, {axe, shield}}, 1, {900, {KeyOf(axe), KeyOf(shield)}}, nullptr},
        {"his items twice",
         {"Hero", 900, {axe, shield, axe, shield}},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "an item held twice 01010100/11/12 02010100/13/14"},
        {"an item the server never gave",
         {"Hero", 900, {axe, shield, Info(RING, 99, 98)}},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "items the server did not give: 03020100/99/98"},
        {"an item without an identity",
         {"Hero", 900, {axe, shield, Info(RING, 0, 0)}},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "items the server did not give: 03020100/0/0"},
        {"gold below zero",
         {"Hero", -1, {axe, shield}},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "gold below zero"},
        {"a field not in the field table",
         {"Hero", 900, {axe, shield}, 99999},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "a place outside the fields"},
        {"a position beyond its field",
         {"Hero", 900, {axe, shield}, 3, INT_MAX, 0},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "a place outside the fields"},
        {"a position below its field",
         {"Hero", 900, {axe, shield}, 3, 0, INT_MIN},
         0,
         {900, {KeyOf(axe), KeyOf(shield)}},
         "a place outside the fields"},
        {"a place in a field",
         {"Hero", 800, {axe}, 3, 256 * 100, -256 * 100},
         1,
         {800, {KeyOf(axe)}},
         nullptr},
        // Gold beyond what he may carry is taken back as the logout would take it; the save stays.
        {"more gold than he was given", {"Hero", 5000, {axe}}, 1, {1000, {KeyOf(axe)}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t mark = RecordEvents.count;
        EXPECT_EQ(Save(pl, c.save), c.result);
        const Holding kept = Cached(pl);
        EXPECT_EQ(kept.gold, c.kept.gold);
        EXPECT_EQ(kept.items, c.kept.items);
        const std::vector<std::string> reports = ReportsSince(mark);
        const auto refused = std::find_if(reports.begin(), reports.end(), [](const std::string& text) {
            return text.rfind("*SAVE REFUSED", 0) == 0;
        });
        if (c.logged) {
            ASSERT_NE(refused, reports.end());
            EXPECT_EQ(*refused,
                      (std::string("*SAVE REFUSED ") + c.logged).substr(0, sizeof(sRECORD_EVENT::text) - 1));
        } else {
            EXPECT_EQ(refused, reports.end());
        }
    }
    // Two items did not become four: the record written at logout is the last one accepted.
    Leave(pl);
    const Holding written = RecordOn("Hero");
    EXPECT_EQ(written.gold, 1000);
    EXPECT_EQ(written.items, (std::vector<Key>{KeyOf(axe)}));
}

// A copy that reached the disk before saves were checked does not come back with the record: the
// client gets the item once, and its saves (which hold it once) are kept.
TEST_F(RecordHoldingsTest, ACopyAlreadyOnDiskDoesNotComeBackWithTheRecord) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), shield = Info(SHIELD, 13, 14);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 50, {axe, shield, axe}}));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    EXPECT_EQ(Save(pl, {"Hero", 50, {axe, shield}}), 1);
    EXPECT_EQ(Save(pl, {"Hero", 50, {axe, shield, axe}}), 0);
    Leave(pl);
    EXPECT_EQ(RecordOn("Hero").items, (std::vector<Key>{KeyOf(axe), KeyOf(shield)}));
}

// The link is lost after the warehouse came back and before the client's save: what came out of
// it is in the record written at logout, once, and what went in is in the warehouse only. So it is
// when the client made no save at all in the session: the warehouse opens on the record loaded.
TEST_F(RecordHoldingsTest, AWarehouseMoveSurvivesALinkLostBeforeTheNextSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), shield = Info(SHIELD, 31, 32);
    struct Case {
        const char* id;
        const char* name;
        WareHousePlan returned;
        int carried;           // the client's gold as the window closes
        Holding record, store; // as written once the player has gone
    } cases[] = {
        {"acct1",
         "Hero1",
         {2500, {shield}},
         1000,
         {1000, {KeyOf(axe), KeyOf(ring)}},
         {2500, {KeyOf(shield)}}},
        {"acct2",
         "Hero2",
         {2500, {shield, axe}},
         1000,
         {1000, {KeyOf(ring)}},
         {2500, {KeyOf(shield), KeyOf(axe)}}},
        {"acct3",
         "Hero3",
         {2000, {ring, shield}},
         1500,
         {1500, {KeyOf(axe)}},
         {2000, {KeyOf(ring), KeyOf(shield)}}},
        {"acct4", "Hero4", {1800, {}}, 1700, {1700, {KeyOf(axe), KeyOf(ring), KeyOf(shield)}}, {1800, {}}},
    };
    for (const bool saved : {true, false})
        for (const Case& c : cases) {
            const std::string id = std::string(c.id) + (saved ? "" : "n");
            const std::string name = std::string(c.name) + (saved ? "" : "n");
            SCOPED_TRACE(name);
            const WareHousePlan stored{2500, {ring, shield}};
            ASSERT_NO_FATAL_FAILURE(MakeCharacter(id.c_str(), {name.c_str(), 1000, {axe}}, &stored));
            Player pl = Enter(id.c_str(), name.c_str());
            ASSERT_NE(pl.info, nullptr);
            if (saved) ASSERT_EQ(Save(pl, {name.c_str(), 1000, {axe}}), 1);
            ASSERT_FALSE(OpenWareHouse(pl).empty());
            ReturnWareHouse(pl, c.returned, c.carried);
            Leave(pl);
            const Holding record = RecordOn(name.c_str()), store = WareHouseOn(id.c_str());
            EXPECT_EQ(record.gold, c.record.gold);
            EXPECT_EQ(record.items, c.record.items);
            EXPECT_EQ(store.gold, c.store.gold);
            EXPECT_EQ(store.items, c.store.items);
        }
}

// A player who leaves before his client's first save, without a move, leaves his record as the
// file held it: the logout writes back what was loaded, nothing the load added for play.
TEST_F(RecordHoldingsTest, ALogoutBeforeTheFirstSaveWritesBackTheRecordLoaded) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The load puts every character in the start field: his client's saves say where he went.
    const ScopedValue<int32_t> startField{RecordSettings.startField, 5};
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22);
    const WareHousePlan stored{2500, {ring}};
    struct Case {
        const char* id;
        const char* name;
        bool opened; // the warehouse opened and closed unchanged
    } cases[] = {{"acct1", "Hero1", false}, {"acct2", "Hero2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(c.id, {c.name, 1000, {axe}, 3, 4096, 8192}, &stored));
        const std::string before = RecordFile(c.name);
        Player pl = Enter(c.id, c.name);
        ASSERT_NE(pl.info, nullptr);
        EXPECT_EQ(pl.info->nField, 5);
        EXPECT_EQ(Cached(pl).items, (std::vector<Key>{KeyOf(axe)}));
        if (c.opened) {
            ASSERT_FALSE(OpenWareHouse(pl).empty());
            ReturnWareHouse(pl, stored, 1000);
        }
        Leave(pl);
        const std::string after = RecordFile(c.name);
        EXPECT_EQ(HoldingOf(after).gold, 1000);
        EXPECT_EQ(HoldingOf(after).items, (std::vector<Key>{KeyOf(axe)}));
        ASSERT_GE(after.size(), static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET));
        const auto* was = reinterpret_cast<const sCHAR_RECORD*>(before.data());
        const auto* is = reinterpret_cast<const sCHAR_RECORD*>(after.data());
        EXPECT_EQ(is->info.level, was->info.level);
        EXPECT_EQ(is->game.field, 3);
        EXPECT_EQ(is->game.x, 4096);
        EXPECT_EQ(is->game.z, 8192);
        EXPECT_EQ(std::memcmp(CHAR_RECORD_HEADER, is->header, sizeof is->header), 0);
        EXPECT_EQ(WareHouseOn(c.id).items, (std::vector<Key>{KeyOf(ring)}));
        EXPECT_EQ(WareHouseOn(c.id).gold, 2500);
    }
}

// A record with no room for what comes out of the warehouse keeps the warehouse as it was: the
// item stays where it was, once.
TEST_F(RecordHoldingsTest, AWithdrawalTheRecordCannotHoldLeavesTheWarehouseAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO ring = Info(RING, 21, 22);
    RecordPlan full{"Hero", 1000, {}};
    for (int i = 0; i < 200; ++i)
        full.items.push_back(Info(AXE, 100 + i, 1000 + i));
    const WareHousePlan stored{2500, {ring}};
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", full, &stored));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    ASSERT_EQ(Save(pl, full), 1);
    ASSERT_FALSE(OpenWareHouse(pl).empty());
    ReturnWareHouse(pl, {2500, {}}, 1000);
    Leave(pl);
    EXPECT_EQ(WareHouseOn("acct").items, (std::vector<Key>{KeyOf(ring)}));
    const std::vector<Key> carried = RecordOn("Hero").items;
    EXPECT_EQ(std::count(carried.begin(), carried.end(), KeyOf(ring)), 0);
    EXPECT_EQ(carried.size(), 200u);
}

// A purchase whose item the player's record has no room for is refused before any gold or item
// moves: the record takes every purchase at once, for a client that may never read its answer.
TEST_F(RecordHoldingsTest, APurchaseTheRecordHasNoRoomForIsRefusedBeforeAnythingMoves) {
    ASSERT_NO_FATAL_FAILURE(Start());
    constexpr int FIELD = 4;
    RecordPlan full{"Hero", 1000, {}, FIELD};
    for (int i = 0; i < 200; ++i)
        full.items.push_back(Info(AXE, 100 + i, 1000 + i));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", full));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    ASSERT_EQ(Save(pl, full), 1);
    world_test::ScopedWorldData data;
    const sDEF_ITEMINFO* ring = DefineItem(RING, 100);
    const smUNIT* keeper = ShopKeeper(FIELD, 2, 0, 0, {ring});
    ASSERT_FALSE(TalkTo(pl, keeper).empty());
    const int32_t gold = pl.info->nMoney;
    EXPECT_TRUE(BuyFrom(pl, ring, 1));
    int refused = 0;
    for (const Message& m : Drain(pl.joined)) {
        sSHOP_BUY echo;
        if (CodeOf(m) == MSG_SHOP_BUY && ReadMessage(m.data(), static_cast<int>(m.size()), &echo))
            refused += echo.item.info.price == SHOP_REFUSED_PRICE;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(pl.info->nMoney, gold);
    EXPECT_TRUE(Followed(pl, RING).empty());
    Leave(pl);
    EXPECT_EQ(RecordOn("Hero").gold, 1000);
    EXPECT_EQ(RecordOn("Hero").items.size(), 200u);
}

// A save keeps the camera mode the client chose; a word the client's camera takes as no mode of its
// own is kept as the manual camera, in the record the next load hands back.
TEST_F(RecordHoldingsTest, ACameraModeOutsideTheClientsThreeIsKeptAsManual) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 100, {}}));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    const struct {
        int32_t saved, kept;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {0x7FFFFFFF, 0}, {INT_MIN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        std::vector<uint8_t> bytes = MakeRecord({"Hero", 100, {}});
        reinterpret_cast<sCHAR_RECORD*>(bytes.data())->game.cameraMode = c.saved;
        ASSERT_EQ(SaveBytes(pl, bytes), 1);
        EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(pl.info->lpRecordDataBuff)->game.cameraMode, c.kept);
    }
    Leave(pl);
    const std::string written = RecordFile("Hero");
    ASSERT_GE(written.size(), static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET));
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(written.data())->game.cameraMode, 0);
}

// What exists in the world: gold and items in the records, the warehouses, on the ground and
// waiting in the gift files (a stored item by its file's item), and potions by code.
struct World {
    int64_t gold = 0;
    std::map<Key, int> items;
    std::map<uint32_t, int> potions;
    void Add(const Holding& h) {
        gold += h.gold;
        for (const Key& k : h.items)
            ++items[k];
    }
    // A record file: its potions counted by code (a stack split in a trade is still its potions).
    void AddRecord(const std::string& bytes) {
        Holding h = HoldingOf(bytes);
        std::erase_if(h.items, [](const Key& k) { return (k.code >> 24) == 0x04; });
        Add(h);
        for (const auto& [code, count] : RecordPotions(bytes))
            potions[code] += count;
    }
};

// The gift window opens on the server's offer: a character with a gift waiting gets it as he enters,
// without claiming first, and the claim it shows then takes the gift; one with none waiting gets no
// offer.
TEST_F(RecordHoldingsTest, AWaitingGiftIsOfferedAsTheCharacterEntersAndItsClaimTakesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* id;
        const char* name;
        const char* gifts; // none: no gift file
        uint32_t offered;  // 0: no offer
    };
    const Case cases[] = {
        {"giftee", "Giftee", "* MONEY 700 \"welcome\"\n", GIFT_CODE_MONEY},
        {"other", "Other", "Someone MONEY 700 \"not his\"\n", 0},
        {"plain", "Plain", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(c.id, {c.name, 100, {}}));
        if (c.gifts) game.dir().write(GiftPath(c.id), c.gifts);
        Player pl = Enter(c.id, c.name);
        ASSERT_NE(pl.info, nullptr);
        std::vector<Message> offers;
        for (const Message& m : Drain(pl.joined))
            if (CodeOf(m) == MSG_INPUT_BOX_ANSWER) offers.push_back(m);
        ASSERT_EQ(offers.size(), c.offered ? 1u : 0u);
        if (!c.offered) {
            Leave(pl);
            continue;
        }
        // The offer is the claim's answer without an item: its first GIFT_ANSWER_SIZE bytes.
        ASSERT_EQ(offers[0].size(), static_cast<size_t>(GIFT_ANSWER_SIZE));
        sGIFT_ANSWER offer = {};
        std::memcpy(&offer, offers[0].data(), offers[0].size());
        EXPECT_EQ(offer.nextCode, c.offered);
        EXPECT_EQ(offer.hasItem, 0) << "the offer gives nothing";
        const int32_t ceiling = pl.info->nMoney;
        ClaimGiftAs(pl, offer.nextCode, nullptr);
        EXPECT_EQ(pl.info->nMoney, ceiling + 700);
        // Taken once: the next entry offers nothing.
        Leave(pl);
        Player again = Enter(c.id, c.name);
        ASSERT_NE(again.info, nullptr);
        for (const Message& m : Drain(again.joined))
            EXPECT_NE(CodeOf(m), MSG_INPUT_BOX_ANSWER);
        Leave(again);
    }
}

class HoldingsInvariantTest : public TradingTest {
  protected:
    static constexpr int kField = 4;
    static constexpr uint32_t ARMOUR = 0x02020100;
    static constexpr int32_t ARMOUR_PRICE = 100, RING_PRICE = 120;

    World Count(const std::vector<std::pair<const char*, const char*>>& characters) {
        World w;
        for (const auto& [id, name] : characters) {
            w.AddRecord(RecordFile(name));
            w.Add(WareHouseOn(id));
        }
        for (const GroundItemSlot& s : AreaTable[kField].groundItems) {
            if (!s.inUse) continue;
            if (s.holder.item.code == ITEM_CODE_GOLD)
                w.gold += s.holder.item.reserved204;
            else
                ++w.items[KeyOf(s.holder.item)];
        }
        for (const auto& [id, name] : characters) {
            std::free(waiting.pGiftList);
            waiting = {};
            std::snprintf(waiting.szID, sizeof waiting.szID, "%s", id);
            EnterServerUpdate();
            rsLoadGiftList(&waiting);
            LeaveServerUpdate();
            if (const auto* list = static_cast<const sGIFT_LIST*>(waiting.pGiftList))
                for (const sGIFT_ENTRY& e : list->entries) {
                    if (!e.inUse) continue;
                    if (e.code == GIFT_CODE_MONEY) w.gold += e.amountValue;
                    if (e.code == GIFT_CODE_BACKUP) ++w.items[stored];
                }
            std::free(waiting.pGiftList);
            waiting.pGiftList = nullptr;
        }
        return w;
    }

    // The pick-up request of the item lying at the slot, as the client names it.
    bool PickUp(Player& pl, const GroundItemSlot& slot) {
        return Send(pl, ScriptedClient::Build(
                            PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED,
                            {0, slot.x * 256, slot.y * 256, slot.z * 256, slot.holder.item.specClass}));
    }

    world_test::ScopedWorldData data;
    rsPLAYINFO waiting = {}; // an account's gift list read for the count
    Key stored = {};
};

TEST_F(HoldingsInvariantTest, GoldAndItemsAreNeitherMadeNorLostByAPlay) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    ASSERT_TRUE(FieldTable[kField].szStageFile[0]);
    AreaTable[kField].stage = world_test::TiledGround(0, 0, 10);
    const sITEMINFO axe = Info(AXE, 11, 12), shield = Info(SHIELD, 13, 14), ring = Info(RING, 21, 22);
    const sITEMINFO found = Info(AXE, 41, 42), kept = Info(SHIELD, 51, 52);
    const WareHousePlan wareHouse{2500, {ring}};
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 4200, {axe, shield}, kField}, &wareHouse));
    // A monster's drop lies at the player's feet: gold and an item.
    ItemHolder gold = world_test::HolderOf(ITEM_CODE_GOLD), item = world_test::HolderOf(found.code);
    gold.item.reserved204 = 300;
    item.item = found;
    ASSERT_NE(AddGroundItem(&AreaTable[kField], &gold, 0, 10, 0, 0), nullptr);
    ASSERT_NE(AddGroundItem(&AreaTable[kField], &item, 1, 10, 1, 0), nullptr);
    // Gifts wait for the account: gold, and an item kept in a file.
    game.dir().write("LogItemData/kept.itm", std::string(reinterpret_cast<const char*>(&kept), sizeof kept));
    game.dir().write(GiftPath("acct"), "* MONEY 700 \"gold\"\n* @kept 1 \"a kept item\"\n");
    stored = KeyOf(kept);
    // A trade partner with potions and a band.
    const sITEMINFO band = Info(RING, 71, 72), tonics = PotionStack(0x04020100, 61, 10);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("mate", {"Mate", 1500, {band, tonics}, kField}));
    const std::vector<std::pair<const char*, const char*>> everyone = {{"acct", "Hero"}, {"mate", "Mate"}};
    const World before = Count(everyone);
    ASSERT_EQ(before.gold, 4200 + 2500 + 300 + 700 + 1500);

    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    std::vector<GroundItemSlot> lying;
    for (const GroundItemSlot& s : AreaTable[kField].groundItems)
        if (s.inUse) lying.push_back(s);
    ASSERT_EQ(lying.size(), 2u);
    for (const GroundItemSlot& s : lying)
        EXPECT_TRUE(PickUp(pl, s));
    EXPECT_EQ(Save(pl, {"Hero", 4500, {axe, shield, found}, kField}), 1);
    // Gold and the axe into the warehouse; more gold than is left carried, and a copied item (both
    // refused); then gold and the ring out of it.
    OpenWareHouse(pl);
    ReturnWareHouse(pl, {3500, {ring, axe}}, 3500);
    EXPECT_EQ(Save(pl, {"Hero", 3500, {shield, found}, kField}), 1);
    OpenWareHouse(pl);
    ReturnWareHouse(pl, {8000, {ring, axe}}, 3500);
    EXPECT_EQ(WareHouseOn("acct").gold, 3500);
    EXPECT_EQ(Save(pl, {"Hero", 3500, {shield, found, found}, kField}), 0);
    OpenWareHouse(pl);
    ReturnWareHouse(pl, {3300, {axe}}, 3700);
    EXPECT_EQ(Save(pl, {"Hero", 3700, {shield, found, ring}, kField}), 1);
    ClaimGiftAs(pl, GIFT_CODE_MONEY, nullptr);
    ClaimGiftAs(pl, GIFT_CODE_BACKUP, nullptr);
    EXPECT_EQ(Save(pl, {"Hero", 4400, {shield, found, ring, kept}, kField}), 1);
    // Mate's stack offered in every slot is refused whole; split over two slots within its count
    // it goes, with the band, for the found axe and gold. Mate's link drops before his client
    // saves again; Hero saves what he holds.
    Player mate = Enter("mate", "Mate");
    ASSERT_NE(mate.info, nullptr);
    SideBySide(pl, mate, kField);
    EXPECT_EQ(Trade(mate, pl, std::vector<sITEMINFO>(TRADE_OFFER_SLOTS, tonics), 0, {}, 0), TRADE_NOT_HELD);
    const sITEMINFO four = PotionStack(tonics.code, 61, 4), three = PotionStack(tonics.code, 61, 3);
    EXPECT_EQ(Trade(mate, pl, {four, band, three}, 0, {found}, 200), TRADE_DONE);
    Leave(mate);
    EXPECT_EQ(Save(pl, {"Hero", 4200, {shield, ring, kept, band, PotionStack(tonics.code, 61, 7)}, kField}),
              1);

    // Then his client stops reading, buys two pieces of armour and sells the band it was given,
    // their answers waiting for it; the server's messages that follow take the rest of its share,
    // and the one after them is more than it can take: the timer's update closes the connection.
    // The shop is a party of its own: what it took and what it made count with the world.
    const sDEF_ITEMINFO* armour = DefineItem(ARMOUR, ARMOUR_PRICE);
    DefineItem(RING, RING_PRICE);
    const smUNIT* keeper = ShopKeeper(kField, 2, 10, 0, {armour});
    ASSERT_FALSE(TalkTo(pl, keeper).empty());
    ASSERT_NO_FATAL_FAILURE(StopReading(pl, 1));
    ASSERT_TRUE(BuyFrom(pl, armour, 1));
    ASSERT_TRUE(BuyFrom(pl, armour, 1));
    ASSERT_TRUE(SellTo(pl, band));
    const std::vector<Key> bought = Followed(pl, ARMOUR);
    ASSERT_EQ(bought.size(), 2u);
    const int64_t shopTook =
        2 * ARMOUR_PRICE - ShopSalePrice(RING_PRICE, band.durability, band.maxDurability);
    ASSERT_NO_FATAL_FAILURE(QueueFor(pl, PENDING_SENDS_PER_CONNECTION));
    const Message more = ScriptedClient::Build(FILLER_SIZE, FILLER);
    EXPECT_EQ(pl.info->lpsmSock->Send(more.data(), FILLER_SIZE, 1), 0);
    ServerMainUpdate();
    EXPECT_TRUE(Pump([&] { return pl.info->lpsmSock == nullptr; })) << "still connected";

    const World after = Count(everyone);
    EXPECT_EQ(after.gold + shopTook, before.gold);
    std::map<Key, int> items = before.items;
    if (--items[KeyOf(band)] == 0) items.erase(KeyOf(band));
    for (const Key& k : bought)
        ++items[k];
    EXPECT_EQ(after.items, items);
    EXPECT_EQ(after.potions, before.potions);
    EXPECT_EQ(RecordOn("Hero").gold, 4200 - shopTook);
    EXPECT_EQ(RecordOn("Mate").gold, 1700);
    EXPECT_EQ(WareHouseOn("acct").gold, 3300);
}

} // namespace
} // namespace holdings_test
