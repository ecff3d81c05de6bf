// A trade between two logged-in characters, then their saves as their clients make them: each save
// that holds what the trade gave is taken, one that still holds what the trade took is refused, and
// after both leave the two records hold every item and coin they held before, once.
#include "trading_fixture.h"

#include "base/file_replace.h"
#include "protocol/warehouse_notes.h"
#include "server/rules/trade_moves.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace holdings_test {
namespace {

class TradeHoldingsTest : public TradingTest {
  protected:
    static constexpr int kField = 4;

    static void SideBySide(Player& a, Player& b) { TradingTest::SideBySide(a, b, kField); }
    bool JournalExists() { return game.dir().exists(Slashed(TRADE_MOVES_FILE)); }
    // What a start does with the files a stop left: the journal settled.
    int Settle() {
        trade_moves::ResetJournalPending();
        EnterServerUpdate();
        const int settled = SettleTradeMoves();
        LeaveServerUpdate();
        return settled;
    }

    testing_support::OnExit moves_{[] {
        trade_moves::SetCrashPoint(trade_moves::TRADE_MOVE_RUNS);
        trade_moves::ResetJournalPending();
        file_replace::SetBeforeRenameHook(nullptr);
    }};
};

constexpr uint32_t TONIC = 0x04020100, NECTAR = 0x04020500; // a counter's code, and another

// The writes that fail as on a full disk: those of files whose name holds this (none: all pass).
std::atomic<const char*> FailingWrites{nullptr};
bool FailNamedWrites(const char* tempPath) {
    const char* name = FailingWrites.load();
    return !name || std::strstr(tempPath, name) == nullptr;
}

TEST_F(TradeHoldingsTest, AfterATradeEachSaveHoldsWhatItGaveAndNothingIsMadeOrLost) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct1", {"Ana", 1000, {axe}, kField}));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct2", {"Bo", 2000, {ring}, kField}));
    Player ana = Enter("acct1", "Ana"), bo = Enter("acct2", "Bo");
    ASSERT_NE(ana.info, nullptr);
    ASSERT_NE(bo.info, nullptr);
    // The two stand side by side in one field, as their streams put them.
    for (Player* pl : {&ana, &bo}) {
        pl->info->nField = kField;
        pl->info->x = pl->info->z = 0;
    }

    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_ASK));
    ASSERT_TRUE(Request(bo, ana, TRADE_STEP_ACCEPT));
    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_START));
    ASSERT_TRUE(List(ana, bo, {axe}, 0));
    ASSERT_TRUE(List(bo, ana, {ring}, 500));
    ASSERT_TRUE(Ready(ana, bo, {axe}, {ring}));
    ASSERT_TRUE(Ready(bo, ana, {ring}, {axe}));
    ASSERT_TRUE(Keys(ana, bo, {axe}, 0));
    ASSERT_TRUE(Keys(bo, ana, {ring}, 500));
    ASSERT_EQ(LastTradeResult(), TRADE_DONE);

    // A save its client made before it let go of what it gave is taken without it: the record the
    // server keeps never holds it again.
    struct Case {
        const char* what;
        Player* pl;
        RecordPlan save;
        Holding kept;
    } cases[] = {
        {"Ana still holding the axe she gave",
         &ana,
         {"Ana", 1500, {axe, ring}, kField},
         {1500, {KeyOf(ring)}}},
        {"Ana with the ring and the gold", &ana, {"Ana", 1500, {ring}, kField}, {1500, {KeyOf(ring)}}},
        {"Bo with the axe and the gold he kept", &bo, {"Bo", 1500, {axe}, kField}, {1500, {KeyOf(axe)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Save(*c.pl, c.save), 1);
        const Holding kept = Cached(*c.pl);
        EXPECT_EQ(kept.gold, c.kept.gold);
        EXPECT_EQ(kept.items, c.kept.items);
    }
    // Gold beyond what the trade left him is not his to save.
    EXPECT_EQ(Save(bo, {"Bo", 2000, {axe}, kField}), 1);
    EXPECT_EQ(Cached(bo).gold, 1500);
    Leave(ana);
    Leave(bo);
    const Holding a = RecordOn("Ana"), b = RecordOn("Bo");
    EXPECT_EQ(a.gold, 1500);
    EXPECT_EQ(b.gold, 1500);
    EXPECT_EQ(a.items, std::vector<Key>{KeyOf(ring)});
    EXPECT_EQ(b.items, std::vector<Key>{KeyOf(axe)});
}

// Potions are traded by their counts: each side's next save may hold what the trade left it, a
// potion more is cut off that save, and the two records hold every potion once after both leave.
TEST_F(TradeHoldingsTest, TradedPotionsMoveTheCountsEachSaveIsHeldTo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    constexpr uint32_t TONIC = 0x04020100, NECTAR = 0x04020500; // a counter's code, and another
    auto stack = [](uint32_t code, int32_t serial, int count) {
        sITEMINFO info = Info(code, serial, serial + 1);
        info.count = count;
        return info;
    };
    auto potions = [](const Player& pl) {
        const auto* r = reinterpret_cast<const sCHAR_RECORD*>(pl.info->lpRecordDataBuff);
        std::map<uint32_t, int> out;
        int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
        for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
            sRECORD_ITEM item = {};
            DecodeRLELimit(reinterpret_cast<const uint8_t*>(r) + offset, length, &item, sizeof item);
            if ((item.info.code >> 24) == 0x04) out[item.info.code] += item.info.count;
        }
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(
        MakeCharacter("acct1", {"Ana", 1000, {stack(TONIC, 11, 3), stack(NECTAR, 13, 2)}, kField}));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct2", {"Bo", 1000, {stack(TONIC, 21, 1)}, kField}));
    Player ana = Enter("acct1", "Ana"), bo = Enter("acct2", "Bo");
    ASSERT_NE(ana.info, nullptr);
    ASSERT_NE(bo.info, nullptr);
    for (Player* pl : {&ana, &bo}) {
        pl->info->nField = kField;
        pl->info->x = pl->info->z = 0;
    }
    const std::vector<sITEMINFO> given = {stack(TONIC, 11, 2), stack(NECTAR, 13, 2)};
    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_ASK));
    ASSERT_TRUE(Request(bo, ana, TRADE_STEP_ACCEPT));
    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_START));
    ASSERT_TRUE(List(ana, bo, given, 0));
    ASSERT_TRUE(List(bo, ana, {}, 100));
    ASSERT_TRUE(Ready(ana, bo, given, {}));
    ASSERT_TRUE(Ready(bo, ana, {}, given));
    // The keys name a potion stack by the check of its checksum and count, as the client's do.
    std::vector<sITEMINFO> keyed = given;
    for (sITEMINFO& k : keyed)
        k.checksum = MakeTradePotionCheck(k.checksum, k.count);
    ASSERT_TRUE(Keys(ana, bo, keyed, 0));
    ASSERT_TRUE(Keys(bo, ana, {}, 100));
    ASSERT_EQ(LastTradeResult(), TRADE_DONE);

    using Potions = std::map<uint32_t, int>;
    struct Case {
        const char* what;
        Player* pl;
        RecordPlan save;
        Potions kept;
    } cases[] = {
        {"Ana with what she kept", &ana, {"Ana", 1100, {stack(TONIC, 11, 1)}, kField}, {{TONIC, 1}}},
        {"Ana still holding the nectars she gave",
         &ana,
         {"Ana", 1100, {stack(TONIC, 11, 1), stack(NECTAR, 13, 2)}, kField},
         {{TONIC, 1}}},
        {"Bo with what he got",
         &bo,
         {"Bo", 900, {stack(TONIC, 21, 3), stack(NECTAR, 13, 2)}, kField},
         {{TONIC, 3}, {NECTAR, 2}}},
        {"Bo with a tonic more",
         &bo,
         {"Bo", 900, {stack(TONIC, 21, 4), stack(NECTAR, 13, 2)}, kField},
         {{TONIC, 3}, {NECTAR, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Save(*c.pl, c.save), 1);
        EXPECT_EQ(potions(*c.pl), c.kept);
    }
    Leave(ana);
    Leave(bo);
    EXPECT_EQ(RecordOn("Ana").items.size(), 1u);
    EXPECT_EQ(RecordOn("Bo").items.size(), 2u);
}

// The warehouse keeper's window moves items on the client's side that the server's lists follow
// only when the warehouse comes back: while either player has it open no trade is asked, and
// opening it ends a trade at once for both.
TEST_F(TradeHoldingsTest, NoTradeRunsWhileEitherPlayerHasTheWarehouseOpen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct1", {"Ana", 1000, {axe}, kField}));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct2", {"Bo", 2000, {ring}, kField}));
    Player ana = Enter("acct1", "Ana"), bo = Enter("acct2", "Bo");
    ASSERT_NE(ana.info, nullptr);
    ASSERT_NE(bo.info, nullptr);
    // A save each: the warehouse is sent to a player whose record the server holds.
    ASSERT_EQ(Save(ana, {"Ana", 1000, {axe}, kField}), 1);
    ASSERT_EQ(Save(bo, {"Bo", 2000, {ring}, kField}), 1);
    for (Player* pl : {&ana, &bo}) {
        pl->info->nField = kField;
        pl->info->x = pl->info->z = 0;
    }
    auto asksTo = [&](Player& pl) {
        int n = 0;
        for (const Message& m : Drain(pl.joined))
            n += CodeOf(m) == MSG_TRADE_REQUEST &&
                 WordOf(m, offsetof(sTRADE_REQUEST_MESSAGE, step)) == TRADE_STEP_ASK;
        return n;
    };
    auto closeByNote = [&](Player& pl) {
        ASSERT_TRUE(Send(pl, Of(MakeWareHouseState(kField, 0, pl.info->CharInfo.money))));
    };
    struct Case {
        const char* what;
        std::function<void()> before; // with Ana's warehouse open
        Player *asker, *asked;
        int asks;
    } cases[] = {
        {"Ana, at her warehouse, asks Bo", [] {}, &ana, &bo, 0},
        {"Bo asks Ana at her warehouse", [] {}, &bo, &ana, 0},
        {"Ana closed it with nothing changed", [&] { closeByNote(ana); }, &bo, &ana, 1},
        {"Ana's warehouse came back as she closed it", [&] { ReturnWareHouse(ana, {}, 1000); }, &ana, &bo, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(OpenWareHouse(ana).empty()) << "the warehouse is sent";
        c.before();
        Drain(bo.joined);
        ASSERT_TRUE(Request(*c.asker, *c.asked, TRADE_STEP_ASK));
        EXPECT_EQ(asksTo(*c.asked), c.asks);
        // The ask is forgotten before the next case; the window is shut.
        ASSERT_TRUE(Request(*c.asker, *c.asked, TRADE_STEP_CANCEL));
        closeByNote(ana);
        Drain(ana.joined);
        Drain(bo.joined);
    }

    // A trade open, and Bo talks to his warehouse keeper: the trade ends there and then.
    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_ASK));
    ASSERT_TRUE(Request(bo, ana, TRADE_STEP_ACCEPT));
    ASSERT_TRUE(Request(ana, bo, TRADE_STEP_START));
    ASSERT_TRUE(List(ana, bo, {axe}, 0));
    ASSERT_EQ(TradePartnerOf(ana.info), Id(bo));
    Drain(ana.joined);
    const std::vector<Message> toBo = OpenWareHouse(bo);
    EXPECT_EQ(TradePartnerOf(ana.info), 0);
    EXPECT_EQ(TradePartnerOf(bo.info), 0);
    EXPECT_EQ(LastTradeResult(), TRADE_CANCELLED);
    auto cancels = [](const std::vector<Message>& got) {
        int n = 0;
        for (const Message& m : got)
            n += CodeOf(m) == MSG_TRADE_REQUEST &&
                 WordOf(m, offsetof(sTRADE_REQUEST_MESSAGE, step)) == TRADE_STEP_CANCEL;
        return n;
    };
    EXPECT_EQ(cancels(Drain(ana.joined)), 1);
    EXPECT_EQ(cancels(toBo), 1);
    // Nothing moved.
    EXPECT_EQ(Cached(ana).items, std::vector<Key>{KeyOf(axe)});
    EXPECT_EQ(Cached(bo).items, std::vector<Key>{KeyOf(ring)});
}

// A trade's offer is held against what the giver holds as a whole: the slots of one potion code
// together against his count, however its stacks are spread over them. A refused offer moves
// nothing, whatever the taker's client saves after it; the records hold every potion once.
TEST_F(TradeHoldingsTest, EachPotionCodeOfAnOfferIsHeldAgainstTheGiversCountOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    const sITEMINFO tonics = PotionStack(TONIC, 11, 50), nectars = PotionStack(NECTAR, 13, 5);
    using Potions = std::map<uint32_t, int>;
    struct Case {
        const char* what;
        std::vector<sITEMINFO> offer; // Ana's slots
        eTRADE_RESULT result;
        Potions ana, bo; // on disk once both have gone
    } cases[] = {
        {"the stack of 50 in all 20 slots",
         std::vector<sITEMINFO>(TRADE_OFFER_SLOTS, tonics),
         TRADE_NOT_HELD,
         {{TONIC, 50}, {NECTAR, 5}},
         {}},
        {"the stack in two slots, 30 and 20",
         {PotionStack(TONIC, 11, 30), PotionStack(TONIC, 11, 20)},
         TRADE_DONE,
         {{NECTAR, 5}},
         {{TONIC, 50}}},
        {"the stack in two slots, one potion over",
         {PotionStack(TONIC, 11, 30), PotionStack(TONIC, 11, 21)},
         TRADE_NOT_HELD,
         {{TONIC, 50}, {NECTAR, 5}},
         {}},
        {"two codes, each within its count",
         {PotionStack(TONIC, 11, 40), nectars, PotionStack(TONIC, 11, 10)},
         TRADE_DONE,
         {},
         {{TONIC, 50}, {NECTAR, 5}}},
        {"a stack of no potions",
         {PotionStack(TONIC, 11, 0), PotionStack(TONIC, 11, 50)},
         TRADE_NOT_HELD,
         {{TONIC, 50}, {NECTAR, 5}},
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = "ana" + std::to_string(n), b = "bo" + std::to_string(n);
        const std::string anaName = "Ana" + std::to_string(n), boName = "Bo" + std::to_string(n);
        ++n;
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(a.c_str(), {anaName.c_str(), 1000, {tonics, nectars}, kField}));
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(b.c_str(), {boName.c_str(), 1000, {}, kField}));
        Player ana = Enter(a.c_str(), anaName.c_str()), bo = Enter(b.c_str(), boName.c_str());
        ASSERT_NE(ana.info, nullptr);
        ASSERT_NE(bo.info, nullptr);
        SideBySide(ana, bo);
        EXPECT_EQ(Trade(ana, bo, c.offer, 0, {}, 0), c.result);
        // Bo's client saves all it was offered, as a client that took the offer would; Ana's what
        // she kept.
        std::vector<sITEMINFO> kept;
        for (const auto& [code, count] : c.ana)
            kept.push_back(PotionStack(code, code == TONIC ? 11 : 13, count));
        EXPECT_EQ(Save(bo, {boName.c_str(), 1000, c.offer, kField}), 1);
        EXPECT_EQ(Save(ana, {anaName.c_str(), 1000, kept, kField}), 1);
        Leave(ana);
        Leave(bo);
        EXPECT_EQ(RecordPotions(RecordFile(anaName.c_str())), c.ana);
        EXPECT_EQ(RecordPotions(RecordFile(boName.c_str())), c.bo);
    }
}

// A settled trade is in both records at once: a link lost before either client saves again, in
// either order, leaves each record holding what the trade left its player, and the two records
// every item, potion and coin they held before, once.
TEST_F(TradeHoldingsTest, WhatATradeGaveIsInTheRecordsWhenTheLinksDropBeforeTheNextSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), tonics = PotionStack(TONIC, 31, 10);
    using Potions = std::map<uint32_t, int>;
    struct Case {
        const char* what;
        bool boFirst;   // Bo's link drops first
        bool savedOnce; // both clients saved once before the trade
    } cases[] = {
        {"Bo's link drops first", true, false},
        {"Ana's link drops first", false, false},
        {"after a save each", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = "ana" + std::to_string(n), b = "bo" + std::to_string(n);
        const std::string anaName = "Ana" + std::to_string(n), boName = "Bo" + std::to_string(n);
        ++n;
        const RecordPlan anaPlan{anaName.c_str(), 1000, {axe, tonics}, kField};
        const RecordPlan boPlan{boName.c_str(), 2000, {ring}, kField};
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(a.c_str(), anaPlan));
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(b.c_str(), boPlan));
        Player ana = Enter(a.c_str(), anaName.c_str()), bo = Enter(b.c_str(), boName.c_str());
        ASSERT_NE(ana.info, nullptr);
        ASSERT_NE(bo.info, nullptr);
        if (c.savedOnce) {
            ASSERT_EQ(Save(ana, anaPlan), 1);
            ASSERT_EQ(Save(bo, boPlan), 1);
        }
        SideBySide(ana, bo);
        ASSERT_EQ(Trade(ana, bo, {axe, PotionStack(TONIC, 31, 4)}, 300, {ring}, 500), TRADE_DONE);
        EXPECT_EQ(KeysIn(Drain(ana.joined)), 1);
        EXPECT_EQ(KeysIn(Drain(bo.joined)), 1);
        if (c.boFirst) {
            Leave(bo);
            Leave(ana);
        } else {
            Leave(ana);
            Leave(bo);
        }
        const std::string anaFile = RecordFile(anaName.c_str()), boFile = RecordFile(boName.c_str());
        const Holding anaHeld = HoldingOf(anaFile), boHeld = HoldingOf(boFile);
        EXPECT_EQ(anaHeld.gold, 1200);
        EXPECT_EQ(boHeld.gold, 1800);
        // Her tonics and the ring; his axe and the tonics he got.
        EXPECT_EQ(anaHeld.items.size(), 2u);
        EXPECT_EQ(std::count(anaHeld.items.begin(), anaHeld.items.end(), KeyOf(ring)), 1);
        EXPECT_EQ(boHeld.items.size(), 2u);
        EXPECT_EQ(std::count(boHeld.items.begin(), boHeld.items.end(), KeyOf(axe)), 1);
        EXPECT_EQ(RecordPotions(anaFile), (Potions{{TONIC, 6}}));
        EXPECT_EQ(RecordPotions(boFile), (Potions{{TONIC, 4}}));
        // Bo comes back: the record his client is given holds what he got.
        Player again = Enter(b.c_str(), boName.c_str());
        ASSERT_NE(again.info, nullptr);
        const Holding loaded = Cached(again);
        EXPECT_EQ(loaded.gold, 1800);
        EXPECT_EQ(std::count(loaded.items.begin(), loaded.items.end(), KeyOf(axe)), 1);
        Leave(again);
    }
}

// Each point of a trade's write where a crash may stop the server, and whether the restart finds
// the trade in both records.
struct TradeCrash {
    trade_moves::eCRASH_POINT point;
    const char* what;
    bool moved;
};
constexpr TradeCrash kTradeCrashes[] = {
    {trade_moves::CRASH_BEFORE_JOURNAL, "before the journal", false},
    {trade_moves::CRASH_AFTER_JOURNAL, "after the journal", true},
    {trade_moves::CRASH_AFTER_FIRST_RECORD, "after the first record", true},
    {trade_moves::CRASH_AFTER_SECOND_RECORD, "after the second record", true},
    {trade_moves::CRASH_AFTER_CLEAR, "after the journal is removed", true},
    {trade_moves::JOURNAL_REMOVAL_FAILS, "with the journal left behind", true},
    {trade_moves::TRADE_MOVE_RUNS, "no crash", true},
};

// A crash at any point of a trade's write, then the start that settles what it left: both records
// hold the trade or neither does, and together they hold what they held before it. The clients
// hear of the trade only once it holds.
TEST_F(TradeHoldingsTest, ACrashAtAnyPointOfATradeLeavesItInBothRecordsOrInNeither) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), tonics = PotionStack(TONIC, 31, 10);
    using Potions = std::map<uint32_t, int>;
    int n = 0;
    for (const TradeCrash& c : kTradeCrashes) {
        SCOPED_TRACE(c.what);
        const std::string a = "ana" + std::to_string(n), b = "bo" + std::to_string(n);
        const std::string anaName = "Ana" + std::to_string(n), boName = "Bo" + std::to_string(n);
        ++n;
        const RecordPlan anaPlan{anaName.c_str(), 1000, {axe, tonics}, kField};
        const RecordPlan boPlan{boName.c_str(), 2000, {ring}, kField};
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(a.c_str(), anaPlan));
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(b.c_str(), boPlan));
        Player ana = Enter(a.c_str(), anaName.c_str()), bo = Enter(b.c_str(), boName.c_str());
        ASSERT_NE(ana.info, nullptr);
        ASSERT_NE(bo.info, nullptr);
        // Each client's save is on disk before the trade.
        ASSERT_EQ(Save(ana, anaPlan), 1);
        ASSERT_EQ(Save(bo, boPlan), 1);
        RecordFile(anaName.c_str());
        RecordFile(boName.c_str());
        SideBySide(ana, bo);
        trade_moves::SetCrashPoint(c.point);
        Trade(ana, bo, {axe, PotionStack(TONIC, 31, 4)}, 300, {ring}, 500);
        trade_moves::SetCrashPoint(trade_moves::TRADE_MOVE_RUNS);
        const bool told =
            c.point == trade_moves::TRADE_MOVE_RUNS || c.point == trade_moves::JOURNAL_REMOVAL_FAILS;
        const std::vector<Message> toAna = Drain(ana.joined), toBo = Drain(bo.joined);
        EXPECT_EQ(KeysIn(toAna), told ? 1 : 0);
        EXPECT_EQ(KeysIn(toBo), told ? 1 : 0);
        EXPECT_EQ(CancelsIn(toAna) + CancelsIn(toBo), 0);
        EXPECT_EQ(JournalExists(), c.point == trade_moves::CRASH_AFTER_JOURNAL ||
                                       c.point == trade_moves::CRASH_AFTER_FIRST_RECORD ||
                                       c.point == trade_moves::CRASH_AFTER_SECOND_RECORD ||
                                       c.point == trade_moves::JOURNAL_REMOVAL_FAILS);

        EXPECT_EQ(Settle(), 1);
        EXPECT_FALSE(JournalExists()) << "the start clears the journal";
        const std::string anaFile = RecordFile(anaName.c_str()), boFile = RecordFile(boName.c_str());
        const Holding anaHeld = HoldingOf(anaFile), boHeld = HoldingOf(boFile);
        EXPECT_EQ(anaHeld.gold + boHeld.gold, 3000);
        EXPECT_EQ(anaHeld.gold, c.moved ? 1200 : 1000);
        std::vector<Key> all = anaHeld.items;
        all.insert(all.end(), boHeld.items.begin(), boHeld.items.end());
        for (const Key& k : {KeyOf(axe), KeyOf(ring)})
            EXPECT_EQ(std::count(all.begin(), all.end(), k), 1) << k.code;
        EXPECT_EQ(std::count(boHeld.items.begin(), boHeld.items.end(), KeyOf(axe)), c.moved ? 1 : 0);
        EXPECT_EQ(std::count(anaHeld.items.begin(), anaHeld.items.end(), KeyOf(ring)), c.moved ? 1 : 0);
        EXPECT_EQ(RecordPotions(anaFile), (Potions{{TONIC, c.moved ? 6 : 10}}));
        EXPECT_EQ(RecordPotions(boFile), (c.moved ? Potions{{TONIC, 4}} : Potions{}));
    }
}

// A journal left behind (its removal failed) takes nothing back from the saves that followed its
// trade: the next trade and the next start find those records moved on and leave them.
TEST_F(TradeHoldingsTest, AJournalLeftBehindTakesNothingBackFromLaterSaves) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), shield = Info(SHIELD, 31, 32);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct1", {"Ana", 1000, {axe, shield}, kField}));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct2", {"Bo", 2000, {ring}, kField}));
    Player ana = Enter("acct1", "Ana"), bo = Enter("acct2", "Bo");
    ASSERT_NE(ana.info, nullptr);
    ASSERT_NE(bo.info, nullptr);
    SideBySide(ana, bo);
    trade_moves::SetCrashPoint(trade_moves::JOURNAL_REMOVAL_FAILS);
    ASSERT_EQ(Trade(ana, bo, {axe}, 0, {ring}, 500), TRADE_DONE);
    trade_moves::SetCrashPoint(trade_moves::TRADE_MOVE_RUNS);
    ASSERT_TRUE(JournalExists());
    // Both play on and save.
    ASSERT_EQ(Save(ana, {"Ana", 1400, {ring, shield}, kField}), 1);
    ASSERT_EQ(Save(bo, {"Bo", 1500, {axe}, kField}), 1);
    // The next trade settles the journal first (once the saves are on disk), then runs.
    RecordFile("Ana");
    RecordFile("Bo");
    ASSERT_EQ(Trade(ana, bo, {shield}, 0, {}, 100), TRADE_DONE);
    EXPECT_FALSE(JournalExists());
    const std::string anaFile = RecordFile("Ana"), boFile = RecordFile("Bo");
    EXPECT_EQ(HoldingOf(anaFile).gold, 1500);
    EXPECT_EQ(HoldingOf(anaFile).items, std::vector<Key>{KeyOf(ring)});
    EXPECT_EQ(HoldingOf(boFile).gold, 1400);
    EXPECT_EQ(HoldingOf(boFile).items, (std::vector<Key>{KeyOf(axe), KeyOf(shield)}));

    // Left behind again, and both save again: a start leaves the saves as they are.
    trade_moves::SetCrashPoint(trade_moves::JOURNAL_REMOVAL_FAILS);
    ASSERT_EQ(Trade(ana, bo, {ring}, 0, {}, 0), TRADE_DONE);
    trade_moves::SetCrashPoint(trade_moves::TRADE_MOVE_RUNS);
    ASSERT_EQ(Save(ana, {"Ana", 1500, {}, kField}), 1);
    ASSERT_EQ(Save(bo, {"Bo", 1400, {axe, shield, ring}, kField}), 1);
    const std::string anaSaved = RecordFile("Ana"), boSaved = RecordFile("Bo");
    ASSERT_TRUE(JournalExists());
    EXPECT_EQ(Settle(), 1);
    EXPECT_FALSE(JournalExists());
    EXPECT_EQ(RecordFile("Ana"), anaSaved);
    EXPECT_EQ(RecordFile("Bo"), boSaved);
}

// A full disk: a journal that cannot be written refuses the trade with nothing moved, the clients
// told as by a cancel; a record that cannot be written after the journal leaves the trade held by
// the journal, and the start after a crash writes it.
TEST_F(TradeHoldingsTest, AFullDiskRefusesATradeWholeOrItsJournalFinishesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    file_replace::SetBeforeRenameHook(FailNamedWrites);
    const testing_support::OnExit passAll([] { FailingWrites = nullptr; });
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), tonics = PotionStack(TONIC, 31, 10);
    struct Case {
        const char* what;
        const char* failing; // the name of the file whose writes fail
        eTRADE_RESULT result;
    } cases[] = {
        {"the journal cannot be written", "TradeMoves", TRADE_NOT_WRITTEN},
        {"the taker's record cannot be written", "Bo1.dat", TRADE_DONE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = "ana" + std::to_string(n), b = "bo" + std::to_string(n);
        const std::string anaName = "Ana" + std::to_string(n), boName = "Bo" + std::to_string(n);
        ++n;
        const RecordPlan anaPlan{anaName.c_str(), 1000, {axe, tonics}, kField};
        const RecordPlan boPlan{boName.c_str(), 2000, {ring}, kField};
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(a.c_str(), anaPlan));
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(b.c_str(), boPlan));
        Player ana = Enter(a.c_str(), anaName.c_str()), bo = Enter(b.c_str(), boName.c_str());
        ASSERT_NE(ana.info, nullptr);
        ASSERT_NE(bo.info, nullptr);
        ASSERT_EQ(Save(ana, anaPlan), 1);
        ASSERT_EQ(Save(bo, boPlan), 1);
        const std::string anaBefore = RecordFile(anaName.c_str()), boBefore = RecordFile(boName.c_str());
        SideBySide(ana, bo);
        FailingWrites = c.failing;
        EXPECT_EQ(Trade(ana, bo, {axe, PotionStack(TONIC, 31, 4)}, 300, {ring}, 500), c.result);
        const std::vector<Message> toAna = Drain(ana.joined), toBo = Drain(bo.joined);
        if (c.result != TRADE_DONE) {
            FailingWrites = nullptr;
            EXPECT_EQ(CancelsIn(toAna), 1);
            EXPECT_EQ(CancelsIn(toBo), 1);
            EXPECT_EQ(KeysIn(toAna) + KeysIn(toBo), 0);
            // Nothing moved: the server holds what it held, the files are as they were, and saves
            // of what each still holds are taken as before.
            EXPECT_EQ(ana.info->nMoney, 1000);
            EXPECT_EQ(bo.info->nMoney, 2000);
            EXPECT_GE(FindCarriedItem(ana.info, AXE, 11, 12), 0);
            EXPECT_GE(FindCarriedItem(bo.info, RING, 21, 22), 0);
            EXPECT_EQ(GetHeldPotions(ana.info, TONIC), 10);
            EXPECT_EQ(GetHeldPotions(bo.info, TONIC), 0);
            EXPECT_FALSE(JournalExists());
            EXPECT_EQ(RecordFile(anaName.c_str()), anaBefore);
            EXPECT_EQ(RecordFile(boName.c_str()), boBefore);
            EXPECT_EQ(Save(ana, anaPlan), 1);
            EXPECT_EQ(Cached(ana).items, (std::vector<Key>{KeyOf(axe), KeyOf(tonics)}));
            EXPECT_EQ(Save(bo, boPlan), 1);
            EXPECT_EQ(Cached(bo).items, std::vector<Key>{KeyOf(ring)});
            continue;
        }
        EXPECT_EQ(KeysIn(toAna), 1);
        EXPECT_EQ(KeysIn(toBo), 1);
        EXPECT_TRUE(JournalExists()) << "it holds the trade until Bo's record is written";
        // The server stops here: what waited in its save queue is lost, the disk is whole again.
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetUserDataPath(boName.c_str(), path), 1);
        rsForgetQueuedRecord(path);
        FailingWrites = nullptr;
        EXPECT_EQ(game.dir().read(RecordPath(boName.c_str())), boBefore);
        EXPECT_EQ(Settle(), 1);
        EXPECT_FALSE(JournalExists());
        const Holding anaHeld = HoldingOf(RecordFile(anaName.c_str())),
                      boHeld = HoldingOf(RecordFile(boName.c_str()));
        EXPECT_EQ(anaHeld.gold, 1200);
        EXPECT_EQ(boHeld.gold, 1800);
        EXPECT_EQ(std::count(boHeld.items.begin(), boHeld.items.end(), KeyOf(axe)), 1);
        EXPECT_EQ(std::count(anaHeld.items.begin(), anaHeld.items.end(), KeyOf(ring)), 1);
        EXPECT_EQ(RecordPotions(RecordFile(boName.c_str())), (std::map<uint32_t, int>{{TONIC, 4}}));
    }
}

// A journal the start cannot read whole is left as it is, with both records, and trades are
// refused until a start can settle it: neither a guess at what it held nor a trade that would
// write over it.
TEST_F(TradeHoldingsTest, AJournalThatIsNotWholeIsLeftAndStopsTradesUntilSettled) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct1", {"Ana", 1000, {axe}, kField}));
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct2", {"Bo", 2000, {ring}, kField}));
    Player ana = Enter("acct1", "Ana"), bo = Enter("acct2", "Bo");
    ASSERT_NE(ana.info, nullptr);
    ASSERT_NE(bo.info, nullptr);
    SideBySide(ana, bo);
    // A journal as a trade leaves it, its first side's record after the trade at this offset.
    trade_moves::SetCrashPoint(trade_moves::JOURNAL_REMOVAL_FAILS);
    ASSERT_EQ(Trade(ana, bo, {axe}, 100, {}, 0), TRADE_DONE);
    trade_moves::SetCrashPoint(trade_moves::TRADE_MOVE_RUNS);
    const std::string journal = game.dir().read(Slashed(TRADE_MOVES_FILE));
    constexpr size_t HEAD = 16, SIDE = 72;
    ASSERT_GT(journal.size(), HEAD + 2 * SIDE);
    auto with = [&](size_t at, std::string bytes) {
        std::string j = journal;
        j.replace(at, bytes.size(), bytes);
        return j;
    };
    auto word = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another file's magic", with(0, "XXXX")},
        {"another version", with(4, word(2))},
        {"three sides", with(8, word(3))},
        {"cut short", journal.substr(0, journal.size() - 1)},
        {"a byte past its end", journal + "x"},
        {"a record longer than the journal", with(HEAD + 36, word(CHAR_RECORD_SIZE))},
        {"a record shorter than a record can be", with(HEAD + 36, word(100))},
        {"a record naming another length", with(HEAD + SIDE, word(CHAR_RECORD_ITEMS_OFFSET + 1))},
        {"no name", with(HEAD, std::string(1, '\0'))},
        {"a file length below none", with(HEAD + 32, word(-2))},
    };
    const std::string anaBefore = RecordFile("Ana"), boBefore = RecordFile("Bo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sTRADE_JOURNAL_SIDE sides[2];
        EXPECT_EQ(ReadTradeJournal(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), sides),
                  0);
        game.dir().write(Slashed(TRADE_MOVES_FILE), c.bytes);
        EXPECT_EQ(Settle(), 0);
        EXPECT_EQ(game.dir().read(Slashed(TRADE_MOVES_FILE)), c.bytes) << "left for its owner to look at";
        EXPECT_EQ(Trade(ana, bo, {}, 0, {}, 10), TRADE_NOT_WRITTEN);
        EXPECT_EQ(CancelsIn(Drain(ana.joined)), 1);
        EXPECT_EQ(RecordFile("Ana"), anaBefore);
        EXPECT_EQ(RecordFile("Bo"), boBefore);
    }
    // The journal whole: the start settles it (both records hold its trade already) and trades run.
    sTRADE_JOURNAL_SIDE sides[2];
    ASSERT_EQ(ReadTradeJournal(reinterpret_cast<const uint8_t*>(journal.data()), journal.size(), sides), 1);
    EXPECT_EQ((std::set<std::string>{sides[0].name, sides[1].name}), (std::set<std::string>{"Ana", "Bo"}));
    game.dir().write(Slashed(TRADE_MOVES_FILE), journal);
    EXPECT_EQ(Settle(), 1);
    EXPECT_FALSE(JournalExists());
    EXPECT_EQ(Trade(ana, bo, {}, 0, {}, 10), TRADE_DONE);
    EXPECT_EQ(HoldingOf(RecordFile("Ana")).gold, 910);
}

} // namespace
} // namespace holdings_test
