// A trade between two logged-in characters, then their saves as their clients make them: each save
// that holds what the trade gave is taken, one that still holds what the trade took is refused, and
// after both leave the two records hold every item and coin they held before, once.
#include "holdings_fixture.h"

#include "messages/trade_requests.h"
#include "protocol/trade_messages.h"
#include "protocol/warehouse_notes.h"
#include "server/rules/player_trade.h"
#include "units/unit.h"

#include <functional>
#include <map>
#include <memory>

namespace holdings_test {
namespace {

class TradeHoldingsTest : public HoldingsTest {
  protected:
    static constexpr int kField = 4;

    template <class T> static Message Of(const T& m) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        return Message(p, p + sizeof m);
    }
    static int32_t Id(const Player& pl) { return pl.info->dwSerial; }

    bool Request(Player& from, Player& to, int step) {
        return Send(from, Of(MakeTradeRequest(step, Id(to), Id(from))));
    }
    // The offer list as the client's trade window builds it.
    bool List(Player& from, Player& to, const std::vector<sITEMINFO>& items, int32_t gold) {
        own_->serverId = static_cast<uint32_t>(Id(from));
        static sTRADE_OFFER offer;
        offer = {};
        for (size_t s = 0; s < items.size(); ++s) {
            offer.items[s].inUse = 1;
            offer.items[s].info = items[s];
        }
        offer.gold = gold;
        offer.checked = 1;
        Message m(TRADE_ITEMS_MAX_SIZE);
        m.resize(static_cast<size_t>(BuildTradeItemList(&offer, Id(to), m.data())));
        return Send(from, m);
    }
    bool Ready(Player& from, Player& to, const std::vector<sITEMINFO>& own,
               const std::vector<sITEMINFO>& other) {
        sTRADE_FINISH f = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
        f.ownId = Id(from);
        f.partnerId = Id(to);
        for (size_t s = 0; s < own.size(); ++s)
            f.ownCodes[s] = static_cast<int32_t>(own[s].code), f.ownSums[s] = own[s].checksum;
        for (size_t s = 0; s < other.size(); ++s)
            f.otherCodes[s] = static_cast<int32_t>(other[s].code), f.otherSums[s] = other[s].checksum;
        return Send(from, Of(f));
    }
    bool Keys(Player& from, Player& to, const std::vector<sITEMINFO>& own, int32_t gold) {
        sTRADE_KEYS k = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
        k.ownId = Id(from);
        k.partnerId = Id(to);
        for (size_t s = 0; s < own.size(); ++s) {
            k.codes[s] = static_cast<int32_t>(own[s].code);
            k.serials[s] = own[s].serial;
            k.sums[s] = own[s].checksum;
        }
        k.gold = gold;
        return Send(from, Of(k));
    }

    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
};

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

} // namespace
} // namespace holdings_test
