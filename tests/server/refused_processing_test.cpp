// A processing request the server refuses, as the player's client lives it: the window holds what
// it sent, the server's bytes go to the client's own handlers in the order they came, and each
// delivery's receipt goes back through the client's own definition before its echo is read. The
// player ends with what he held before the request, once each, and his saves keep it.
#include "combat_fixture.h"

#include "base/shell_state.h"
#include "world/castle_siege.h"
#include "server/world/server_world.h"
#include "server/rules/making_rows.h"
#include "server/rules/castle_siege.h"
#include "server/rules/castle_money.h"
#include "items/smelting_rules.h"
#include "items/aging_rules.h"
#include "clan/castle_tax.h"
#include "items/held_item_search.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_process_record.h"
#include "items/item_windows.h"
#include "interface/quest_progress.h"
#include "items/process_windows.h"
#include "messages/receive_dispatcher.h"
#include "net/received_items.h"
#include "protocol/item_delivery.h"
#include "protocol/item_processing_messages.h"
#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "server/rules/processed_items.h"
#include "support/item_key.h"
#include "support/message_bytes.h"
#include "support/guards.h"
#include "support/process_windows_guard.h"
#include "support/inventory_guard.h"
#include "support/scripted_client.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace refused_processing_test {

using namespace combat_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;
using testing_support::Key;
using testing_support::KeyOf;

constexpr int kSerial = 7801;
// Codes of the client's item table, so that its windows and bag take them.
constexpr uint32_t AXE = 0x01010100, RING = 0x03040100, RUNE = 0x03070100, ORB = 0x03030100;
// An ore, its sheltom, a weapon recipe, the runes of its pattern and the axe they make.
constexpr uint32_t ORE_3 = 0x03080300, SHELTOM_8 = 0x02350800, WEAPON_RECIPE_3 = 0x0A010300;
constexpr uint32_t RUNE_A3 = 0x03100300, RUNE_A4 = 0x03100400, RUNE_A5 = 0x03100500,
                   AXE_OF_ROW_3 = 0x01011000;

// A client slot of the table's row for the code, with a block that verifies.
sITEM Slot(uint32_t code, int32_t serial) {
    const int row = FindItemTableIndex(code);
    sITEM item = row >= 0 ? ItemDefTable[row] : sITEM{};
    item.info = sITEMINFO{};
    item.info.code = code;
    item.info.maxDurability = item.info.durability = 100;
    std::snprintf(item.info.name, sizeof item.info.name, "Item %d", serial);
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.itemCode = code;
    item.inUse = 1;
    return item;
}

// The same, its block priced and aged as the server signed it.
sITEM PricedSlot(uint32_t code, int32_t serial, int32_t price, int16_t agingLevel = 0) {
    sITEM item = Slot(code, serial);
    item.info.price = price;
    item.info.agingLevel = agingLevel;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    return item;
}

// A record the client's writer would lay out, its items in the bag.
std::vector<uint8_t> RecordHolding(const std::vector<sITEMINFO>& items) {
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->code = MSG_RECORD_DATA;
    r->game.field = -1;
    int packed = 0, slot = 0;
    for (const sITEMINFO& info : items) {
        sRECORD_ITEM entry = {};
        entry.slot = slot++;
        entry.info = info;
        packed += EncodeRLE(&entry, r->items + packed, static_cast<int>(sizeof entry));
    }
    r->itemCount = r->page1Count = static_cast<int>(items.size());
    r->packedBytes = packed;
    r->size = CHAR_RECORD_ITEMS_OFFSET + packed;
    return bytes;
}

// The identities a record holds, in its order.
std::vector<Key> KeysOf(const sCHAR_RECORD* r) {
    std::vector<Key> keys;
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
        sRECORD_ITEM entry = {};
        DecodeRLELimit(reinterpret_cast<const uint8_t*>(r) + offset, length, &entry, sizeof entry);
        keys.push_back(KeyOf(entry.info));
    }
    return keys;
}

// Where the client holds an item after the answers: the times the bag and the cursor hold it.
int TimesHeld(const Key& key) {
    int n = 0;
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            n += page[i].inUse && KeyOf(page[i].info) == key;
    return n + (HeldItem.inUse && KeyOf(HeldItem.info) == key);
}

class RefusedProcessingTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        p = Player(cl, kSerial);
        p->nMoney = 100000;
        client = std::make_unique<ScriptedClient>(cl.s);
        keeper = FindFreeServerUnit();
        keeper->Init();
        keeper->inUse = 1;
        keeper->serverId = NewObjectSerial();
        keeper->serverArea = &AreaTable[kCombatField];
        keeper->pX = 40 * 256;
        keeper->pY = kCombatGround * 256;
        keeper->smCharInfo.kind = UNIT_KIND_NPC;
        std::memset(&keeper->monsterInfo.services, 0, sizeof keeper->monsterInfo.services);
        // The player's cached record, in a buffer of the test's own when the server keeps none.
        previousCache = p->lpRecordDataBuff;
        if (!previousCache) p->lpRecordDataBuff = ownCache.data();
        cache = p->lpRecordDataBuff;
        std::memset(cache, 0, RECORD_CACHE_LIMIT);
        p->RecordState.nHandedBack = 0;
        ForgetGivenBlocks(p);
    }
    void TearDown() override {
        keeper->inUse = 0;
        ForgetNpcTalks();
        // No record is written as the player leaves.
        if (cache) std::memset(cache, 0, RECORD_CACHE_LIMIT);
        p->lpRecordDataBuff = previousCache;
        ForgetGivenBlocks(p);
        CombatTest::TearDown();
    }

    // The items are his on the server, as his loaded record holds them.
    void Own(const std::vector<sITEM>& slots) {
        std::vector<sITEMINFO> infos;
        for (const sITEM& s : slots) {
            TrackGivenItem(p, &s.info);
            infos.push_back(s.info);
        }
        const std::vector<uint8_t> record = RecordHolding(infos);
        ASSERT_LE(reinterpret_cast<const sCHAR_RECORD*>(record.data())->size, RECORD_CACHE_LIMIT);
        std::memcpy(cache, record.data(), RECORD_CACHE_LIMIT);
    }

    // The request goes to the server; its answers go to the client's handlers in order, each
    // delivery acknowledged with the client's receipt and its echo read in turn.
    void Play(const Message& request) {
        EXPECT_TRUE(SendHandled(*client, request));
        std::vector<Message> got = Drain(cl);
        for (size_t i = 0; i < got.size(); ++i) {
            const Message& m = got[i];
            HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));
            if (afterMessage) afterMessage();
            if (CodeOf(m) != MSG_ITEM_RECEIVED || m.size() < static_cast<size_t>(RECEIVED_ITEM_SIZE))
                continue;
            ++deliveries;
            uint8_t receipt[ITEM_RECEIPT_SIZE];
            BuildItemReceipt(m.data(), receipt);
            EXPECT_TRUE(SendHandled(*client, Message(receipt, receipt + sizeof receipt)));
            for (const Message& echo : Drain(cl))
                got.push_back(echo);
        }
    }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    smUNIT* keeper = nullptr;
    uint8_t* cache = nullptr; // the player's cached record
    uint8_t* previousCache = nullptr;
    std::vector<uint8_t> ownCache = std::vector<uint8_t>(RECORD_CACHE_LIMIT, 0);
    int deliveries = 0;
    std::function<void()> afterMessage; // what the test looks at as each message is read

    testing_support::ProcessWindowsGuard clientSide;
};

// The window's items as the player placed them, and the request its own send builds of them.
struct Window {
    const char* what;
    int32_t sNPC_SERVICES::*service; // the keeper's service that would open it
    // Places the slots (the first the worked item) in the window, sends, and gives the request.
    std::function<Message(const std::vector<sITEM>&)> place;
    std::vector<uint32_t> codes;
    // The window keeps its worked item out of the failure: it goes back to the bag itself.
    bool keepsItem;
};

template <class T> Message BytesOf(const T& record) {
    const auto* at = reinterpret_cast<const BYTE*>(&record);
    return Message(at, at + sizeof record);
}

std::vector<Window> Windows() {
    return {
        {"smelting",
         &sNPC_SERVICES::itemSmelting,
         [](const std::vector<sITEM>& s) {
             SmeltingWindow::isOpen = 1;
             for (size_t i = 0; i < s.size(); ++i)
                 SmeltingWindow::items[i == 3 ? 4 : i] = s[i];
             SmeltingWindow::RecalcFee(); // as placing the material does
             EXPECT_EQ(SmeltingWindow::SendRequest(), 1);
             sSMELTING_REQUEST r = MakeMessage<sSMELTING_REQUEST>(MSG_SMELTING_REQUEST);
             FillSlotKeys(SmeltingWindow::items, SMELTING_SLOTS, r.codes, r.serials, r.checksums);
             return BytesOf(r);
         },
         {RUNE, RUNE, RUNE, ORB},
         false},
        {"manufacture",
         &sNPC_SERVICES::itemMaking,
         [](const std::vector<sITEM>& s) {
             ManufactureWindow::isOpen = 1;
             std::copy(s.begin(), s.end(), ManufactureWindow::items);
             ManufactureWindow::Predict(); // as placing the runes does
             EXPECT_EQ(ManufactureWindow::SendRequest(), 1);
             sMANUFACTURE_REQUEST r = MakeMessage<sMANUFACTURE_REQUEST>(MSG_MANUFACTURE_REQUEST);
             FillSlotKeys(ManufactureWindow::items, MANUFACTURE_SLOTS, r.codes, r.serials, r.checksums);
             return BytesOf(r);
         },
         {ORB, RUNE, RUNE, RUNE},
         false},
        {"item reset",
         &sNPC_SERVICES::mixReset,
         [](const std::vector<sITEM>& s) {
             ItemResetWindow::isOpen = 1;
             std::copy(s.begin(), s.end(), ItemResetWindow::items);
             EXPECT_EQ(ItemResetWindow::SendRequest(), 1);
             sITEM_RESET_REQUEST r = MakeMessage<sITEM_RESET_REQUEST>(MSG_ITEM_RESET_REQUEST);
             r.item = s[0];
             r.stoneCode = s[1].info.code;
             r.stoneSerial = s[1].info.serial;
             r.stoneChecksum = s[1].info.checksum;
             return BytesOf(r);
         },
         {AXE, RUNE},
         false},
        {"mix",
         &sNPC_SERVICES::itemCombination,
         [](const std::vector<sITEM>& s) {
             // The mix's sequence ends in the request its record holds.
             CraftWindow::isOpen = 1;
             std::copy(s.begin(), s.end(), CraftWindow::items);
             std::memcpy(static_cast<void*>(CraftWindow::backup), CraftWindow::items,
                         sizeof CraftWindow::backup);
             ItemRequestPending = 1;
             sITEM_PROCESS_RECORD r = {};
             r.item = s[0];
             FillMaterialKeys(&r, CraftWindow::items + 1, 12);
             r.size = ITEM_PROCESS_RECORD_SIZE;
             r.code = MSG_CRAFT_OPEN;
             return BytesOf(r);
         },
         {AXE, RUNE, RUNE},
         true},
        {"aging",
         &sNPC_SERVICES::aging,
         [](const std::vector<sITEM>& s) {
             AgingWindow::isOpen = 1;
             std::copy(s.begin(), s.end(), AgingWindow::items);
             EXPECT_EQ(AgingWindow::SendRequest(), 1);
             sITEM_PROCESS_RECORD r = AgingRequest;
             r.size = ITEM_PROCESS_RECORD_SIZE;
             r.code = MSG_ITEM_PROCESS;
             return BytesOf(r);
         },
         {AXE, RUNE, RUNE},
         false},
    };
}

// Each window's request refused while no keeper's window is open: the client lets go of what its
// window held as it reads the failure, the deliveries that follow bring each item back once, and
// the server still holds them all, so a repeat of the request finds them.
TEST_F(RefusedProcessingTest, ARefusedRequestLeavesThePlayerHisItems) {
    int32_t serial = 500;
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.what);
        std::vector<sITEM> slots;
        for (uint32_t code : w.codes) {
            ASSERT_GE(FindItemTableIndex(code), 0) << std::hex << code;
            slots.push_back(Slot(code, ++serial));
        }
        Own(slots);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt ? "the repeat" : "the first request");
            deliveries = 0;
            HeldItem = {};
            std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
            ForgetNpcTalks();
            Play(w.place(slots));
            EXPECT_EQ(ItemRequestPending, 0) << "the answer ended the wait";
            EXPECT_EQ(deliveries, static_cast<int>(slots.size()) - (w.keepsItem ? 1 : 0));
            for (const sITEM& s : slots) {
                EXPECT_EQ(TimesHeld(KeyOf(s.info)), 1)
                    << std::hex << s.info.code << " " << std::dec << s.info.serial;
                EXPECT_GE(FindCarriedItem(p, s.info.code, s.info.serial, s.info.checksum), 0);
            }
        }
        EXPECT_EQ(p->nMoney, 100000) << "nothing was paid";
    }
}

// The quest weapon's upgrade as its counting kill sends it: the kill that counts the weapon down
// sends a copy of its block and leaves the weapon in the bag; the server grows it with no craftsman
// talked to and gives it a new identity. Whatever comes of it, the player holds the weapon once (a
// mend: the failure added the copy back beside the weapon), and the server holds that one.
TEST_F(RefusedProcessingTest, TheQuestWeaponIsHeldOnceInEveryOutcome) {
    testing_support::InventoryGuard bag;
    ScopedValue<int32_t> waiting{QuestItemWaiting, 0};
    ScopedBytes<sITEM> copy{QuestItemCopy};
    ScopedValue<int32_t> selected{InventoryWindow::selectedItem};
    smUNITINFO own{}; // the client's copy of the character
    own.classCode = 1;
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    struct Case {
        const char* what;
        bool owned;         // the server holds the weapon
        int32_t serverKind; // the special kind of the server's copy of its block
        bool grows;
    };
    const Case cases[] = {
        {"upgraded", true, 7, true},
        {"not his on the server", false, 7, false},
        {"no quest weapon on the server's copy", true, 0, false},
    };
    int32_t serial = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEM weapon = Slot(AXE, ++serial);
        weapon.info.specialKind = 7;
        weapon.info.maturingState = 1;
        weapon.info.maturingCount = 1;
        weapon.info.maturingMax = 4; // the monster it counts, less 1
        weapon.info.checksum = GetItemChecksum(&weapon.info, weapon.info.serial);
        sITEM onServer = weapon;
        onServer.info.specialKind = c.serverKind;
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        std::memset(cache, 0, RECORD_CACHE_LIMIT);
        if (c.owned) Own({onServer});
        // In the bag and selected for use, as the quest counts it.
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        HeldItem = {};
        weapon.x = BagOriginX;
        weapon.y = BagOriginY;
        InventoryWindow::page1[0] = weapon;
        InventoryWindow::selectedItem = 1;
        QuestItemWaiting = 0;
        ASSERT_EQ(CountQuestItemKill(weapon.info.maturingMax + 1, 0), 1);
        ASSERT_EQ(QuestItemWaiting, 1) << "the last kill sent the weapon";
        EXPECT_EQ(TimesHeld(KeyOf(weapon.info)), 1) << "the weapon stays in the bag while it waits";
        sITEM_PROCESS_RECORD request = {};
        request.item = QuestItemCopy;
        request.size = ITEM_PROCESS_RECORD_SIZE;
        request.code = MSG_ITEM_PROCESS;
        Play(BytesOf(request));
        EXPECT_EQ(QuestItemWaiting, 0);
        std::vector<Key> weapons;
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.specialKind == 7) weapons.push_back(KeyOf(item.info));
        ASSERT_EQ(weapons.size(), 1u) << "one weapon in the bag";
        if (!c.grows) {
            EXPECT_EQ(weapons[0], KeyOf(weapon.info));
            EXPECT_EQ(FindCarriedItem(p, AXE, weapon.info.serial, weapon.info.checksum) >= 0, c.owned);
            continue;
        }
        EXPECT_NE(weapons[0], KeyOf(weapon.info)) << "the grown weapon has its own identity";
        EXPECT_EQ(FindCarriedItem(p, AXE, weapon.info.serial, weapon.info.checksum), -1);
        EXPECT_GE(FindCarriedItem(p, AXE, weapons[0].serial, weapons[0].checksum), 0);
        const sITEMINFO* grown = FindItemBySerial(weapons[0].code, weapons[0].serial, weapons[0].checksum);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown->maturingState, 2) << "the next stage";
        EXPECT_EQ(grown->maturingCount, grown->maturingMax) << "counting anew";
    }
}

// An item the request names that is not his is refused with the rest, and only his come back.
TEST_F(RefusedProcessingTest, AnItemNotHisDoesNotComeBack) {
    std::vector<sITEM> slots = {Slot(RUNE, 601), Slot(RUNE, 602), Slot(RUNE, 603), Slot(ORB, 604)};
    Own({slots[0], slots[1], slots[3]});
    Play(Windows()[0].place(slots));
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(TimesHeld(KeyOf(slots[2].info)), 0);
    for (int i : {0, 1, 3})
        EXPECT_EQ(TimesHeld(KeyOf(slots[i].info)), 1) << i;
}

// The client saves as it reads the failure, before the deliveries reach it: that save is kept with
// the items on their way back, a save that holds them is taken as it came and ends the keeping,
// and an item he no longer holds is not kept.
TEST_F(RefusedProcessingTest, ASaveMadeBeforeTheHandBackKeepsTheItems) {
    const std::vector<sITEM> slots = {Slot(RUNE, 701), Slot(RUNE, 702), Slot(RUNE, 703), Slot(ORB, 704)};
    const sITEM other = Slot(RING, 705);
    Own({slots[0], slots[1], slots[2], slots[3], other});
    Play(Windows()[0].place(slots));
    ASSERT_EQ(deliveries, 4);

    std::vector<uint8_t> early = RecordHolding({other.info});
    auto* r = reinterpret_cast<sCHAR_RECORD*>(early.data());
    EXPECT_EQ(rsCheckSaveHoldings(p, r), RECORD_STORED);
    KeepHandedBackItems(p, r);
    std::vector<Key> kept = KeysOf(r);
    EXPECT_EQ(kept.size(), 5u);
    for (const sITEM& s : slots)
        EXPECT_EQ(std::count(kept.begin(), kept.end(), KeyOf(s.info)), 1) << s.info.serial;
    EXPECT_EQ(rsCheckSaveHoldings(p, r), RECORD_STORED) << "the record kept is one he may hold";
    std::memcpy(cache, early.data(), static_cast<size_t>(r->size));

    // The next save holds them (one was thrown away meanwhile): taken as it came.
    TakeTrackedItem(p, slots[3].info.code, slots[3].info.serial, slots[3].info.checksum);
    std::vector<uint8_t> next = RecordHolding({other.info, slots[0].info, slots[1].info, slots[2].info});
    auto* n = reinterpret_cast<sCHAR_RECORD*>(next.data());
    const int size = n->size;
    KeepHandedBackItems(p, n);
    EXPECT_EQ(n->size, size);
    EXPECT_EQ(p->RecordState.nHandedBack, 0);

    // Once kept, a later save that omits them is the player's own doing.
    std::vector<uint8_t> later = RecordHolding({other.info});
    auto* l = reinterpret_cast<sCHAR_RECORD*>(later.data());
    KeepHandedBackItems(p, l);
    EXPECT_EQ(KeysOf(l).size(), 1u);
}

// Each window takes its fee from the client's gold (smelting, manufacture and mix as the failure is
// read, aging as the request goes) while the server's copy pays nothing: the refusal gives it back,
// so the client's gold ends where the server's is, the next save carries that gold, and no gold
// left the player, the treasury or the fund.
TEST_F(RefusedProcessingTest, ARefusedRequestCostsNoGold) {
    constexpr int kTax = 10;
    constexpr int32_t kAxeOfRow3Price = 30000, kAxePrice = 400;
    ScopedValue<int32_t> clientTax(CastleTax::percent, kTax);
    ScopedValue<int32_t> serverTax(CastleSiege.currentTax, kTax);
    ScopedValue<int64_t> treasury(CastleTreasury), fundGold(ServerFundGold);
    ScopedBytes<decltype(ManufacturePriceList)> priceList(ManufacturePriceList);
    ScopedBytes<sMANUFACTURE_PREDICTION> prediction(ManufactureWindow::prediction);
    ScopedValue<int32_t> expected(ManufactureWindow::expectedCode);
    ScopedValue<int> defs(nItemDefs);
    ScopedBytes<sDEF_ITEMINFO> firstDef(ItemDefs[0]);
    // The axe the recipe makes, as the server defines it, and the list the window predicts by.
    nItemDefs = 1;
    ItemDefs[0] = {};
    ItemDefs[0].item.code = AXE_OF_ROW_3;
    ItemDefs[0].item.price = kAxeOfRow3Price;
    sMANUFACTURE_LIST list;
    BuildManufactureList(&list);
    ASSERT_EQ(ManufactureWindow::FillPriceList(reinterpret_cast<const uint8_t*>(&list), sizeof list), 1);
    AgingWindow::freeAging = 0;

    struct Row {
        int window; // in Windows()
        std::vector<sITEM> slots;
        int64_t fee; // what the client's window takes
    };
    int32_t serial = 900;
    const Row rows[] = {
        {0,
         {Slot(ORE_3, ++serial), Slot(ORE_3, ++serial), Slot(ORE_3, ++serial), Slot(SHELTOM_8, ++serial)},
         SMELT_ORE_FEE},
        {1,
         {Slot(WEAPON_RECIPE_3, ++serial), Slot(RUNE_A3, ++serial), Slot(RUNE_A4, ++serial),
          Slot(RUNE_A5, ++serial)},
         kAxeOfRow3Price / 3},
        {2, {PricedSlot(AXE, ++serial, kAxePrice), Slot(RUNE, ++serial)}, 0},
        {3,
         {PricedSlot(AXE, ++serial, kAxePrice), Slot(RUNE, ++serial), Slot(RUNE, ++serial)},
         CastleTaxedPrice(kAxePrice, kTax)},
        {4,
         {PricedSlot(AXE, ++serial, kAxePrice, 2), Slot(RUNE, ++serial), Slot(RUNE, ++serial)},
         CastleTaxedPrice(AgingFeeOf(2, kAxePrice), kTax)},
    };
    const std::vector<Window> windows = Windows();
    for (const Row& row : rows) {
        const Window& w = windows[static_cast<size_t>(row.window)];
        SCOPED_TRACE(w.what);
        for (const sITEM& s : row.slots)
            ASSERT_GE(FindItemTableIndex(s.info.code), 0) << std::hex << s.info.code;
        Own(row.slots);
        HeldItem = {};
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        ForgetNpcTalks();
        PlayerInfo->money = p->nMoney;
        const int64_t sum = int64_t{p->nMoney} + CastleTreasury + ServerFundGold;

        // The client saves as it reads the answer: from the answer on, its gold is never below
        // the server's copy, so that save cannot lower it.
        int64_t lowest = PlayerInfo->money;
        afterMessage = [&] { lowest = std::min<int64_t>(lowest, PlayerInfo->money); };
        const Message request = w.place(row.slots);
        // The fee the window shows or took is the row's: the case weighs what it claims to.
        if (row.window == 0) EXPECT_EQ(SmeltingWindow::fee, row.fee);
        if (row.window == 1) EXPECT_EQ(ManufactureWindow::fee, row.fee);
        if (row.window == 4) EXPECT_EQ(PlayerInfo->money, p->nMoney - row.fee) << "paid as it was sent";
        Play(request);

        afterMessage = nullptr;
        EXPECT_EQ(PlayerInfo->money, p->nMoney);
        EXPECT_GE(lowest, row.window == 4 ? p->nMoney - row.fee : p->nMoney)
            << "below the server's copy while the answers were read";
        EXPECT_EQ(int64_t{p->nMoney} + CastleTreasury + ServerFundGold, sum);
        std::vector<sITEMINFO> bag;
        for (const sITEM& s : row.slots) {
            EXPECT_EQ(TimesHeld(KeyOf(s.info)), 1)
                << std::hex << s.info.code << " " << std::dec << s.info.serial;
            bag.push_back(s.info);
        }
        // The save the client writes next, with its gold and its bag.
        std::vector<uint8_t> save = RecordHolding(bag);
        auto* r = reinterpret_cast<sCHAR_RECORD*>(save.data());
        r->info.money = PlayerInfo->money;
        EXPECT_EQ(rsCheckSaveHoldings(p, r), RECORD_STORED);
        KeepHandedBackItems(p, r);
        EXPECT_EQ(r->info.money, p->nMoney);
    }
}

// Each window's items given to the player since his last accepted save (bought, picked up, made):
// his cached record holds no block of them, yet the refusal hands each back with the block the
// server gave, a save made before they arrive keeps them, and a save that holds them lets the
// given blocks go.
TEST_F(RefusedProcessingTest, ItemsGivenSinceTheLastSaveComeBack) {
    int32_t serial = 1100;
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.what);
        std::vector<sITEM> slots;
        for (uint32_t code : w.codes)
            slots.push_back(Slot(code, ++serial));
        Own({}); // his last save holds none of them
        for (const sITEM& s : slots)
            ASSERT_GT(SendItemToPlayer(p, &s.info), 0);
        Drain(cl); // the client put them in its bag, then into the window
        HeldItem = {};
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        ForgetNpcTalks();
        deliveries = 0;
        Play(w.place(slots));
        EXPECT_EQ(deliveries, static_cast<int>(slots.size()) - (w.keepsItem ? 1 : 0));
        for (const sITEM& s : slots)
            EXPECT_EQ(TimesHeld(KeyOf(s.info)), 1)
                << std::hex << s.info.code << " " << std::dec << s.info.serial;

        std::vector<uint8_t> early = RecordHolding({});
        auto* r = reinterpret_cast<sCHAR_RECORD*>(early.data());
        KeepHandedBackItems(p, r);
        const std::vector<Key> kept = KeysOf(r);
        for (const sITEM& s : slots) {
            if (w.keepsItem && &s == &slots[0]) continue;
            EXPECT_EQ(std::count(kept.begin(), kept.end(), KeyOf(s.info)), 1) << s.info.serial;
            EXPECT_FALSE(FindGivenBlock(p, s.info.code, s.info.serial, s.info.checksum, nullptr))
                << "the record kept holds it now";
        }
    }
}

// The blocks kept of what a player was given are bounded: past the bound the oldest goes, and a
// save that holds an item, or his letting go of it, ends its block.
TEST_F(RefusedProcessingTest, TheGivenBlocksAreBounded) {
    std::vector<sITEM> given;
    for (int i = 0; i <= GIVEN_BLOCKS_KEPT; ++i) {
        given.push_back(Slot(RUNE, 2000 + i));
        TrackGivenItem(p, &given.back().info);
    }
    EXPECT_EQ(CountGivenBlocks(p), GIVEN_BLOCKS_KEPT);
    const auto known = [&](const sITEM& s) {
        return FindGivenBlock(p, s.info.code, s.info.serial, s.info.checksum, nullptr);
    };
    EXPECT_FALSE(known(given[0])) << "the oldest went";
    EXPECT_TRUE(known(given[1]));
    EXPECT_TRUE(known(given.back()));

    TakeTrackedItem(p, given[1].info.code, given[1].info.serial, given[1].info.checksum);
    std::vector<uint8_t> save = RecordHolding({given[2].info});
    ForgetSavedGivenBlocks(p, reinterpret_cast<sCHAR_RECORD*>(save.data()));
    EXPECT_FALSE(known(given[1])) << "no longer his";
    EXPECT_FALSE(known(given[2])) << "saved";
    EXPECT_TRUE(known(given[3]));
    EXPECT_EQ(CountGivenBlocks(p), GIVEN_BLOCKS_KEPT - 2);
    ForgetGivenBlocks(p);
    EXPECT_EQ(CountGivenBlocks(p), 0);
}

} // namespace refused_processing_test
