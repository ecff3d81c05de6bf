// Talking to the town's non-player characters and trading with a shop keeper, as a player's client
// does it on a running test server: the talk is an attack message on the NPC, the purchase and the
// sale the shop's own messages; every answer is read back through the shared layouts.
#include "base/file_replace.h"
#include "combat_fixture.h"

#include "world/char_record.h"
#include "support/inventory_guard.h"
#include "server/record/record_validation.h"
#include "server/record/record_holdings.h"
#include "messages/receive_dispatcher.h"
#include "messages/unit_finders.h"
#include "items/shop_window.h"
#include "items/inventory.h"
#include "interface/interface_services.h"
#include "clan/castle_tax.h"
#include "base/shell_state.h"
#include "gamedata/character_files.h"
#include "messages/attack_messages.h"
#include "protocol/item_throw_messages.h"
#include "protocol/shop_messages.h"
#include "protocol/window_signals.h"
#include "server/players/player_reports.h"
#include "server/rules/castle_siege.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_processing.h"
#include "server/rules/item_throws.h"
#include "server/rules/npc_shop.h"
#include "server/rules/npc_talk.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <functional>
#include <memory>

namespace npc_shop_test {

using namespace combat_test;
using net_test::BytesOf;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;

constexpr int kSerial = 7401;
constexpr int kOtherField = 12;
constexpr uint32_t AXE = 0x01010100, TONIC = 0x04010100, JERKIN = 0x02010100, RING = 0x03010100;
constexpr int32_t kAxePrice = 120, kTonicPrice = 15, kJerkinPrice = 100, kRingPrice = 300;

// The deaths a test reports are forgotten after it.
struct ScopedDeaths {
    ScopedDeaths() { ClearPlayerDeaths(); }
    ~ScopedDeaths() { ClearPlayerDeaths(); }
};

class NpcShopTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        AreaTable[kOtherField].stage = world_test::TiledGround(0, 0, kCombatGround);
        AreaTable[kOtherField].field = &FieldTable[kOtherField];
        FieldTable[kOtherField].FieldNumber = kOtherField;
        nItemDefs = 0;
        Define(AXE, kAxePrice, 28);
        Define(TONIC, kTonicPrice, 1);
        Define(JERKIN, kJerkinPrice, 24);
        Define(RING, kRingPrice, 2);
        p = Player(cl, kSerial);
        p->nMoney = 1000;
        client = std::make_unique<ScriptedClient>(cl.s);
        keeper = Npc(40, 0);
        keeper->shopCounts[0] = 2;
        keeper->shopItems[0][0] = &ItemDefs[0];
        keeper->shopItems[0][1] = &ItemDefs[1];
        keeper->shopCounts[1] = 1;
        keeper->shopItems[1][0] = &ItemDefs[2];
    }
    void TearDown() override {
        for (smUNIT* u : npcs)
            u->inUse = 0;
        CombatTest::TearDown();
    }

    sDEF_ITEMINFO& Define(uint32_t code, int32_t price, int32_t weight) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(static_cast<void*>(&def), 0, sizeof def);
        def.item.code = code;
        def.item.price = price;
        def.item.weight = weight;
        std::snprintf(def.item.name, sizeof def.item.name, "Item %08X", code);
        // The list's block, packed as the loader packs it.
        def.packedSize = EncodeRLELimit(&def.item, def.packedItem, sizeof(sITEMINFO), ITEM_DEF_PACKED_SIZE);
        return def;
    }

    // A non-player character of the combat field (or another) at (x, z) map units.
    smUNIT* Npc(int x, int z, int field = kCombatField) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->serverArea = &AreaTable[field];
        u->pX = x * 256;
        u->pY = kCombatGround * 256;
        u->pZ = z * 256;
        u->smCharInfo.kind = UNIT_KIND_NPC;
        std::memset(u->shopCounts, 0, sizeof u->shopCounts);
        std::memset(u->shopItems, 0, sizeof u->shopItems);
        std::memset(&u->monsterInfo.services, 0, sizeof u->monsterInfo.services);
        npcs.push_back(u);
        return u;
    }

    // A click on the NPC as the client sends it: the attack message naming it.
    std::vector<BYTE> Talk(const smUNIT* npc) {
        std::vector<BYTE> m = ScriptedClient::Build(ATTACK_SIZE, MSG_ATTACK);
        const int32_t words[] = {kSerial, static_cast<int32_t>(npc->serverId), npc->pX, npc->pY, npc->pZ};
        std::memcpy(m.data() + 12, words, sizeof words);
        const int32_t serial = ++attackSerial;
        std::memcpy(m.data() + 60, &serial, 4);
        return m;
    }
    bool Send(const std::vector<BYTE>& m) { return SendHandled(*client, m); }
    template <class T> bool Send(const T& message) { return Send(BytesOf(message)); }

    // The purchase of a listed item as the client's shop sends it.
    static sSHOP_BUY Buy(uint32_t code, int32_t price, int32_t count) {
        sITEM item{};
        item.itemCode = code;
        item.inUse = 1;
        item.info.code = code;
        item.info.price = price;
        return MakeShopBuy(item, count);
    }

    std::vector<std::vector<BYTE>> Answers() { return Drain(cl); }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    smUNIT* keeper = nullptr;
    std::vector<smUNIT*> npcs;
    int32_t attackSerial = 0;
    ScopedBytes<CastleSiegeState> siege{CastleSiege};
    ScopedDeaths deaths;
};

// A talk in reach sends the keeper's lists, attack then defence; out of reach, in another field or
// while dead it sends nothing, and the message is still taken without a line in the log.
TEST_F(NpcShopTest, ATalkIsAnsweredOnlyInReachOfALivingPlayerOfTheField) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        size_t lists;
    };
    const Case cases[] = {
        {"in reach", [] {}, 2},
        {"out of reach", [&] { p->x = 400 * 256; }, 0},
        {"in another field", [&] { p->nField = kOtherField; }, 0},
        {"dead", [&] { ASSERT_TRUE(Send(MakeDeathReport(DEATH_REPORT_DIED, 0, 0))); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->x = 0;
        p->nField = kCombatField;
        ClearPlayerDeaths();
        c.arrange();
        const int dropped = nDroppedClientMessages;
        EXPECT_TRUE(Send(Talk(keeper)));
        EXPECT_EQ(nDroppedClientMessages, dropped);
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), c.lists);
        for (size_t i = 0; i < got.size(); ++i) {
            sSHOP_LIST_HEAD head;
            ASSERT_TRUE(ReadMessage(got[i].data(), static_cast<int>(got[i].size()), &head));
            EXPECT_EQ(head.head.code, MSG_SHOP_ITEM_LIST);
            EXPECT_EQ(head.kind, static_cast<int32_t>(i) + SHOP_LIST_ATTACK);
            EXPECT_EQ(head.count, i == 0 ? 2 : 1);
        }
    }
}

// Each role of an NPC's data opens its window: the warehouse's signal, the socket window by its id
// where the client reads it, the compound window.
TEST_F(NpcShopTest, EachRoleOpensItsWindow) {
    struct Case {
        const char* what;
        std::function<void(sNPC_SERVICES&)> give;
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {"warehouse keeper", [](sNPC_SERVICES& s) { s.itemStorage = 1; },
         ScriptedClient::Build(24, 0x48470048)},
        {"socket craftsman", [](sNPC_SERVICES& s) { s.socketKind = 14; }, BytesOf(MakeOpenWindow(14, 0, 0))},
        {"rune stone compound", [](sNPC_SERVICES& s) { s.crystalKind = 17; },
         ScriptedClient::Build(24, 0x50325124)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* npc = Npc(-30, 10);
        c.give(npc->monsterInfo.services);
        EXPECT_TRUE(Send(Talk(npc)));
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.expected);
    }
}

// The socket and rune-stone windows show the fee as free on the words their signal carries: the
// words are the flags the server charges by.
TEST_F(NpcShopTest, TheSocketWindowsSignalCarriesTheServersFreeFlags) {
    ScopedBytes<sITEM_PROCESS_SETTINGS> settings{ItemProcessSettings};
    struct Case {
        int32_t kind, free14, free15;
    };
    const Case cases[] = {{14, 1, 0}, {14, 0, 1}, {15, 0, 1}, {15, 1, 1}, {15, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.free14 << " " << c.free15);
        ItemProcessSettings.freeSocket14 = c.free14;
        ItemProcessSettings.freeSocket15 = c.free15;
        smUNIT* npc = Npc(-30, 10);
        npc->monsterInfo.services.socketKind = c.kind;
        EXPECT_TRUE(Send(Talk(npc)));
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), 1u);
        sOPEN_WINDOW m;
        ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &m));
        EXPECT_EQ(m.windowId, c.kind);
        EXPECT_EQ(m.value, c.free14) << "the socket window's free flag at +8";
        EXPECT_EQ(m.parameter, c.free15) << "the rune-stone window's free flag at +16";
    }
}

// A purchase from the keeper talked to: the echo carries a new item that verifies, the gold with
// the castle's tax leaves the player's ceiling and the item is his; every refusal is answered with
// the echo no gold covers and changes nothing.
TEST_F(NpcShopTest, APurchaseIsDecidedOnTheServersCopy) {
    CastleSiege.currentTax = 10;
    ScopedValue<int64_t> treasury{CastleTreasury, 0};
    ScopedValue<int32_t> lastMove{CastleLastMove};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        sSHOP_BUY request;
        int32_t cost; // 0: refused
    };
    const Case cases[] = {
        {"an axe", [] {}, Buy(AXE, kAxePrice, 1), 132},
        {"five tonics", [] {}, Buy(TONIC, kTonicPrice, 5), 82},
        {"a price the client lowered", [] {}, Buy(AXE, 1, 1), 132},
        {"too little gold", [&] { p->nMoney = 131; }, Buy(AXE, kAxePrice, 1), 0},
        {"an item on no list", [] {}, Buy(RING, kRingPrice, 1), 0},
        {"no count", [] {}, Buy(TONIC, kTonicPrice, 0), 0},
        {"a count past any gold", [] {}, Buy(TONIC, kTonicPrice, 0x7FFFFFF), 0},
        {"too heavy",
         [&] {
             p->CharInfo.weightLimit = 100;
             p->CharInfo.weight = 80;
         },
         Buy(AXE, kAxePrice, 1), 0},
        {"no room in the item list",
         [&] {
             for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
                 p->ItemTrack[i] = {static_cast<int32_t>(RING), i + 1, i + 2};
         },
         Buy(AXE, kAxePrice, 1), 0},
        // A full disk: the tax cannot reach the castle file and the player's record.
        {"the tax cannot be kept",
         [] { file_replace::SetBeforeRenameHook([](const char*) { return false; }); }, Buy(AXE, kAxePrice, 1),
         0},
    };
    testing_support::OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file_replace::SetBeforeRenameHook(nullptr);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 1000;
        GiveRecord(p, 1000);
        p->CharInfo.weight = p->CharInfo.weightLimit = 0;
        ASSERT_TRUE(Send(Talk(keeper)));
        Answers();
        c.arrange();
        const int32_t before = p->nMoney;
        EXPECT_TRUE(Send(c.request));
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), 1u);
        sSHOP_BUY echo;
        ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &echo));
        if (c.cost == 0) {
            EXPECT_EQ(got[0], BytesOf(MakeShopBuyRefusal(c.request)));
            EXPECT_EQ(p->nMoney, before);
            EXPECT_EQ(CastleTreasury, 0);
            continue;
        }
        const sITEMINFO& item = echo.item.info;
        EXPECT_EQ(echo.count, c.request.count);
        EXPECT_EQ(item.code, c.request.item.info.code);
        EXPECT_EQ(item.price, c.request.item.info.code == AXE ? kAxePrice : kTonicPrice);
        EXPECT_NE(item.serial, 0);
        EXPECT_TRUE(VerifyItemChecksum(&item)) << "the client takes only an item that verifies";
        EXPECT_EQ(p->nMoney, before - c.cost);
        // The tax the price carried is in the castle's treasury.
        const int32_t bare = (item.code == AXE ? kAxePrice : kTonicPrice) * c.request.count;
        EXPECT_EQ(CastleTreasury, c.cost - bare);
        CastleTreasury = 0;
        if (item.code == AXE) EXPECT_GE(FindCarriedItem(p, item.code, item.serial, item.checksum), 0);
        if (item.code == TONIC) EXPECT_EQ(item.count, 5);
    }
}

// Mend: a bought item the client's bag has no room for, as the player lives it: the echo goes to the
// client's own handlers, which keep the price with its tax paid (the client gave back the bare price
// and let the item go), and the item is in his hand with the identity the server gave it. His gold
// ends at the server's copy, his next save, holding the item and that gold, is accepted, and the gold
// the player and the treasury hold fell by the bare price alone.
TEST_F(NpcShopTest, ABoughtItemWithNoRoomInTheBagStaysHisAndPaid) {
    constexpr uint32_t RUNE = 0x03070100; // carried only, 22 x 22, in the client's table
    constexpr int32_t kRunePrice = 200;
    ASSERT_GE(FindItemTableIndex(RUNE), 0);
    Define(RUNE, kRunePrice, 1);
    keeper->shopItems[0][keeper->shopCounts[0]++] = &ItemDefs[nItemDefs - 1];
    ScopedValue<int32_t> serverTax{CastleSiege.currentTax, 10};
    ScopedValue<int32_t> clientTax{CastleTax::percent, 10};
    ScopedValue<int64_t> treasury{CastleTreasury, 0};
    ScopedValue<int32_t> lastMove{CastleLastMove};
    testing_support::InventoryGuard bag;
    ScopedValue<int32_t> pending{ShopPurchasePending, 0};
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 1};
    ScopedValue<int32_t> cursorKind{MouseCursorKind};
    smUNITINFO own{}; // the client's copy of the character
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    own.weightLimit = 1000;
    GiveRecord(p, p->nMoney);
    own.money = p->nMoney;
    // The bag is full of runes of his own.
    int slot = 0;
    for (int r = 0; r < BAG_HEIGHT / BAG_CELL; ++r)
        for (int c = 0; c < BAG_WIDTH / BAG_CELL; ++c, ++slot) {
            sITEM& at = InventoryWindow::page1[slot];
            at = ItemDefTable[FindItemTableIndex(RUNE)];
            at.info = sITEMINFO{};
            at.info.code = RUNE;
            at.info.serial = 4000 + slot;
            at.info.checksum = GetItemChecksum(&at.info, at.info.serial);
            at.x = BagOriginX + c * BAG_CELL;
            at.y = BagOriginY + r * BAG_CELL;
            at.inUse = 1;
        }
    HeldItem = {};
    const int64_t before = int64_t{p->nMoney} + CastleTreasury;

    ASSERT_TRUE(Send(Talk(keeper)));
    Answers();
    ShopPurchasePending = 1;
    EXPECT_TRUE(Send(Buy(RUNE, kRunePrice, 1)));
    for (const std::vector<BYTE>& m : Answers())
        HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));

    EXPECT_EQ(ShopPurchasePending, 0);
    EXPECT_EQ(own.money, p->nMoney);
    EXPECT_EQ(int64_t{p->nMoney} + CastleTreasury, before - kRunePrice);
    ASSERT_TRUE(HeldItem.inUse);
    const sITEMINFO& bought = HeldItem.info;
    EXPECT_EQ(bought.code, RUNE);
    EXPECT_GE(FindCarriedItem(p, bought.code, bought.serial, bought.checksum), 0)
        << "the item in his hand is the one the server gave";

    // His next save, as the client writes it: its gold and the item it holds.
    std::vector<uint8_t> save(CHAR_RECORD_SIZE, 0);
    std::memcpy(save.data(), p->lpRecordDataBuff, CHAR_RECORD_ITEMS_OFFSET);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(save.data());
    sRECORD_ITEM entry = {};
    entry.info = bought;
    r->packedBytes = EncodeRLE(&entry, r->items, static_cast<int>(sizeof entry));
    r->itemCount = r->page1Count = 1;
    r->size = CHAR_RECORD_ITEMS_OFFSET + r->packedBytes;
    r->info.money = own.money;
    EXPECT_EQ(rsCheckSaveHoldings(p, r), RECORD_STORED);
    EXPECT_EQ(r->info.money, p->nMoney);
}

// Without a talk, or after walking away from the keeper, nothing is sold.
TEST_F(NpcShopTest, APurchaseNeedsTheKeeperInReach) {
    EXPECT_TRUE(Send(Buy(AXE, kAxePrice, 1)));
    EXPECT_EQ(Answers(), std::vector<std::vector<BYTE>>{BytesOf(MakeShopBuyRefusal(Buy(AXE, kAxePrice, 1)))});
    ASSERT_TRUE(Send(Talk(keeper)));
    Answers();
    p->x = 400 * 256;
    EXPECT_TRUE(Send(Buy(AXE, kAxePrice, 1)));
    EXPECT_EQ(Answers(), std::vector<std::vector<BYTE>>{BytesOf(MakeShopBuyRefusal(Buy(AXE, kAxePrice, 1)))});
    EXPECT_EQ(p->nMoney, 1000);
}

// A sale of a carried item pays its worth by its wear and takes it off the player's list; an item
// he does not carry (or one in his warehouse) is answered with nothing paid.
TEST_F(NpcShopTest, ASaleIsPaidOnlyForACarriedItem) {
    ASSERT_TRUE(Send(Talk(keeper)));
    Answers();
    sITEMINFO axe{};
    axe.code = AXE;
    axe.price = 99999; // the table's price counts, not the client's
    axe.durability = 30;
    axe.maxDurability = 60;
    axe.serial = 501;
    axe.checksum = 502;
    struct Case {
        const char* what;
        bool carried;
        int32_t paid;
    };
    // Worth of half wear: 60 + 60 x 0.25 = 75, a fifth of it 15.
    const Case cases[] = {{"carried", true, 15}, {"not carried", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        if (c.carried) TrackItem(p, AXE, 501, 502);
        p->nMoney = 1000;
        const sSHOP_SELL sale = MakeShopSell(axe, 1, 1000);
        EXPECT_TRUE(Send(sale));
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], BytesOf(MakeShopSellReply(axe, c.paid)));
        EXPECT_EQ(p->nMoney, 1000 + c.paid);
        EXPECT_EQ(FindCarriedItem(p, AXE, 501, 502), -1) << "sold or never carried";
    }
    // The same item sold again pays nothing: it left with the first sale.
    TrackItem(p, AXE, 501, 502);
    EXPECT_TRUE(Send(MakeShopSell(axe, 1, 1000)));
    Answers();
    EXPECT_TRUE(Send(MakeShopSell(axe, 1, 1000)));
    EXPECT_EQ(Answers(), std::vector<std::vector<BYTE>>{BytesOf(MakeShopSellReply(axe, 0))});
}

// The remote-shop ticket opens the shop with no keeper talked to: the client lets go of a sold item as
// it sends the sale, so the server pays it while the ticket's shop runs for the connection that used
// the ticket, and the client's reply handler adds the gold; a purchase is checked against the lists
// of the keeper talked to last, which the client's shop still shows.
TEST_F(NpcShopTest, ARemoteShopTicketSellsAndBuysWithNoKeeperInReach) {
    struct ScopedShops {
        ScopedShops() {
            ForgetRemoteShops();
            ClearItemThrows();
        }
        ~ScopedShops() {
            ForgetRemoteShops();
            ClearItemThrows();
        }
    } shops;
    testing_support::InventoryGuard bag;
    smUNITINFO own{}; // the client's copy of the character
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    const ScopedValue<int32_t> connection{p->nConnectionSeq};
    sITEMINFO axe{};
    axe.code = AXE;
    axe.durability = axe.maxDurability = 60;
    axe.serial = 601;
    axe.checksum = 602;
    constexpr int32_t kAxeWorth = kAxePrice / 5;
    // The ticket used up as the client's premium use throws it: the notice, then the throw with the
    // premium items' used mark in its count word.
    auto useTicket = [&](int32_t serial) {
        sITEMINFO ticket{};
        ticket.code = REMOTE_SHOP_TICKET_CODE;
        ticket.serial = serial;
        ticket.checksum = GetItemChecksum(&ticket, serial);
        TrackItem(p, ticket.code, ticket.serial, ticket.checksum);
        ticket.count = ItemUsedMark(ticket.code);
        ASSERT_TRUE(
            Send(MakeItemThrowNotice(ticket, p->nMoney, MakeItemThrowCheck(ticket.count, ticket.checksum),
                                     MoneyCheckWord(p->nMoney))));
        const std::vector<std::vector<BYTE>> answer = Answers();
        ASSERT_EQ(answer.size(), 1u);
        sITEM_THROW_MESSAGE m = MakeMessage<sITEM_THROW_MESSAGE>(MSG_ITEM_THROW);
        m.info = ticket;
        m.x = p->x;
        m.y = p->y;
        m.z = p->z;
        ASSERT_TRUE(Send(m));
        EXPECT_EQ(FindCarriedItem(p, ticket.code, ticket.serial, ticket.checksum), -1)
            << "the ticket is spent";
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t paid;
    };
    const Case cases[] = {
        {"no ticket", [] {}, 0},
        {"a ticket used", [&] { useTicket(701); }, kAxeWorth},
        {"a ticket used on an earlier link",
         [&] {
             useTicket(702);
             ++p->nConnectionSeq;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRemoteShops();
        ForgetNpcTalks();
        p->nMoney = own.money = 1000;
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        TrackItem(p, AXE, axe.serial, axe.checksum);
        EXPECT_TRUE(Send(MakeShopSell(axe, 1, own.money)));
        const std::vector<std::vector<BYTE>> got = Answers();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], BytesOf(MakeShopSellReply(axe, c.paid)));
        HandleServerMessage(nullptr, got[0].data(), static_cast<int>(got[0].size()));
        EXPECT_EQ(p->nMoney, 1000 + c.paid);
        EXPECT_EQ(own.money, p->nMoney) << "the gold the client shows is the server's";
        EXPECT_EQ(FindCarriedItem(p, AXE, axe.serial, axe.checksum) == -1, c.paid != 0);
    }

    // The lists of the keeper talked to last, once the player walked away from him.
    ForgetRemoteShops();
    p->nMoney = 1000;
    std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
    GiveRecord(p, 1000);
    ASSERT_TRUE(Send(Talk(keeper)));
    Answers();
    p->x = 400 * 256;
    EXPECT_TRUE(Send(Buy(AXE, kAxePrice, 1)));
    EXPECT_EQ(Answers(), std::vector<std::vector<BYTE>>{BytesOf(MakeShopBuyRefusal(Buy(AXE, kAxePrice, 1)))});
    ASSERT_NO_FATAL_FAILURE(useTicket(703));
    EXPECT_TRUE(Send(Buy(AXE, kAxePrice, 1)));
    std::vector<std::vector<BYTE>> got = Answers();
    ASSERT_EQ(got.size(), 1u);
    sSHOP_BUY echo;
    ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &echo));
    EXPECT_EQ(echo.item.info.code, AXE);
    EXPECT_EQ(p->nMoney, 1000 - kAxePrice);
    EXPECT_GE(FindCarriedItem(p, AXE, echo.item.info.serial, echo.item.info.checksum), 0);
    // An item on none of his lists is still refused.
    EXPECT_TRUE(Send(Buy(RING, kRingPrice, 1)));
    EXPECT_EQ(Answers(),
              std::vector<std::vector<BYTE>>{BytesOf(MakeShopBuyRefusal(Buy(RING, kRingPrice, 1)))});
}

// Potions are bought and sold by the counts of their codes, a counter's code and any other: what
// is bought is counted, what is sold leaves the count, and no more is paid for than is counted.
TEST_F(NpcShopTest, PotionsOfEveryCodeAreBoughtAndSoldByTheirCounts) {
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    constexpr uint32_t NECTAR = 0x04010500; // outside the twelve counters
    Define(NECTAR, kTonicPrice, 1);
    keeper->shopCounts[0] = 3;
    keeper->shopItems[0][2] = &ItemDefs[nItemDefs - 1];
    ClearHeldPotions(p);
    ASSERT_TRUE(Send(Talk(keeper)));
    Answers();
    struct Case {
        const char* what;
        uint32_t code;
        int count; // above 0 bought, below 0 sold
        bool done;
        int counted; // afterwards
    };
    const Case cases[] = {
        {"four tonics bought", TONIC, 4, true, 4},     {"three nectars bought", NECTAR, 3, true, 3},
        {"two nectars sold", NECTAR, -2, true, 1},     {"two nectars sold of one", NECTAR, -2, false, 1},
        {"the last nectar sold", NECTAR, -1, true, 0}, {"four tonics sold", TONIC, -4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->nMoney = 1000;
        if (c.count > 0) {
            EXPECT_TRUE(Send(Buy(c.code, kTonicPrice, c.count)));
        } else {
            sITEMINFO stack{};
            stack.code = c.code;
            stack.count = -c.count;
            EXPECT_TRUE(Send(MakeShopSell(stack, -c.count, 1000)));
        }
        Answers();
        EXPECT_EQ(p->nMoney != 1000, c.done);
        EXPECT_EQ(GetHeldPotions(p, c.code), c.counted);
    }
}

TEST(ShopPriceTest, PricesCarryTheTaxAndSalesTheWear) {
    EXPECT_EQ(ShopPriceWithTax(995, 1, 10), 1094);
    EXPECT_EQ(ShopPriceWithTax(15, 5, 10), 82);
    EXPECT_EQ(ShopPriceWithTax(0x7FFFFFFF, 2, 0), -1);
    struct Case {
        int32_t price;
        int durability, most, paid;
    };
    const Case cases[] = {
        {120, 60, 60, 24}, {120, 30, 60, 15}, {120, 0, 0, 24}, {120, 90, 60, 24}, {0, 1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShopSalePrice(c.price, c.durability, c.most), c.paid) << c.price << " " << c.durability;
}

} // namespace npc_shop_test
