// The trade and box requests' bytes, and a whole trade with the scripted peer as the partner's
// client and the server that relays it.
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/party_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/links_fixture.h"
#include "messages/net_services.h"
#include "net/protocol.h"
#include "protocol/link_messages.h"
#include "messages/trade_requests.h"
#include "support/signed_item.h"
#include "support/guards.h"
#include "support/inventory_guard.h"
#include "support/peer_trader.h"
#include "support/trade_guard.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// SetUp gives this id to OtherUnits[0], so messages that name it as the sender lead back to that
// unit.
constexpr int PARTNER_ID = 77;
constexpr uint32_t AXE = 0x01010100;
constexpr uint32_t RUNE = 0x03070100;
constexpr uint32_t LIFE_POTION = 0x04020100;

// The count matters for potions; other items leave it at 0.
sITEM Make(uint32_t code, int32_t serial, int count = 0) {
    return testing_support::MakeSignedItem(code, serial, count);
}

// Lays the words out one after another as they lie in memory, so six words give the 24 bytes that
// the short messages state as their size.
std::vector<BYTE> TradeWords(std::initializer_list<int32_t> words) {
    std::vector<BYTE> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

// Overwrites four bytes in place and never grows the message; the caller must have sized it first.
void Put(std::vector<BYTE>& m, int offset, int32_t value) {
    std::memcpy(m.data() + offset, &value, 4);
}

// The checksum's low 16 bits form the upper half. In all three rows the lower half is those bits
// XOR the count XOR 0x6B2D: 0x5678 ^ 7 ^ 0x6B2D = 0x3D52. A count of 0x10001 therefore acts as 1
// and gives 0x94D3.
TEST(TradeProtocolTest, ThePotionCheckWordKeepsTheChecksumsLowHalfOnTop) {
    struct Case {
        int32_t checksum, count;
        uint32_t word;
    } cases[] = {
        {0x12345678, 7, 0x56783D52u},
        {0x0000FFFF, 0, 0xFFFF94D2u},
        {-1, 0x10001, 0xFFFF94D3u}, // the count's low 16 bits only
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(MakeTradePotionCheck(c.checksum, c.count)), c.word) << c.checksum;
}

// Adds a player with gold and room to carry, and a partner standing nearby, to the connected links
// of the base fixture. The guards cover the globals that a trade touches, since the tests write to
// them directly.
class TradeRequestsTest : public LinksTest {
  protected:
    testing_support::InventoryGuard inventory;
    ScopedBytes<decltype(ItemDefTable)> rows{ItemDefTable};
    ScopedBytes<decltype(MessageRows)> messages{MessageRows};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedBytes<decltype(PartyListNames)> whispers{PartyListNames};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<sMAIN_BAR_STATE> mainBar{MainBarState};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    // A start other than 0 lets a stored time be told apart from the 0 that the check test uses
    // for nothing kept.
    ScopedValue<DWORD> clock{GameClock, 20000};
    // The windows a trade request waits for.
    ScopedValue<int32_t> npcShop{ShopWindow::isOpen, 0};
    ScopedValue<int> warehouse{WarehouseWindow::isOpen, 0};
    ScopedValue<int32_t> craft{CraftWindow::isOpen, 0};
    ScopedValue<int32_t> aging{AgingWindow::isOpen, 0};
    ScopedValue<int32_t> viewedShop{PersonalShopViewWindow::isOpen, 0};
    ScopedValue<int32_t> itemReset{ItemResetWindow::isOpen, 0};

    // The base runs first, and PlayerInfo must point into PlayerUnit before the limits are written
    // through it. The 500 gold is what the whole trade later raises to 750.
    void SetUp() override {
        LinksTest::SetUp();
        std::memset(MessageRows, 0, sizeof MessageRows);
        PlayerInfo = &PlayerUnit->smCharInfo;
        PlayerInfo->weightLimit = 1000;
        PlayerInfo->money = 500;
        smUNIT& partner = OtherUnits[0];
        std::memset(static_cast<void*>(&partner.smCharInfo), 0, sizeof partner.smCharInfo);
        partner.inUse = 1;
        partner.serverId = PARTNER_ID;
        // Close enough for a trade to open; the far-request test moves him to 400 * 256 to have
        // his request ignored, then back to this place.
        partner.pX = 40 * 256;
        std::snprintf(partner.smCharInfo.szName, sizeof partner.smCharInfo.szName, "%s", "Wren");
    }
    // The partner's own offer: a rune and 250 gold, checked.
    static sTRADE_OFFER PartnerOffer() {
        // Zeroing the offer leaves every slot but the first empty.
        sTRADE_OFFER offer{};
        offer.items[0] = Make(RUNE, 4100);
        offer.gold = 250;
        // With the partner already agreed, the player's own check is the step left to finish the
        // trade.
        offer.checked = 1;
        return offer;
    }
};

// These messages share one shape: size, code and four words, with unused words sent as 0. The text
// answer carries the name's hash, not its letters.
TEST_F(TradeRequestsTest, TheRequestAndTheBoxAnswersCarryTheirWords) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    struct Case {
        const char* what;
        // The wrapper lets lambdas with different bodies and arguments stand in one table.
        std::function<int()> send;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"a trade request", [] { return SendTradeRequest(PARTNER_ID, TRADE_STEP_CANCEL); },
         TradeWords(
             {24, static_cast<int32_t>(MSG_TRADE_REQUEST), 3, PARTNER_ID, static_cast<int32_t>(kOwnId), 0})},
        {"a confirm answer", [] { return SendTradeConfirm(1500, 1); },
         TradeWords({24, static_cast<int32_t>(MSG_TRADE_CONFIRM), 1, 1500, 0, 0})},
        {"a money box amount", [] { return SendMoneyBoxAmount(300); },
         TradeWords({24, static_cast<int32_t>(MSG_MONEY_BOX), FUND_MODE_GOLD, 300, 0, 0})},
        {"an input box answer with its text", [] { return SendInputBoxAnswer(9, "Wren"); },
         TradeWords({24, static_cast<int32_t>(MSG_INPUT_BOX_ANSWER),
                     static_cast<int32_t>(GetNameHash("Wren")), 9, 0, 0})},
        {"an input box value", [] { return SendInputBoxValue(0x02010200); },
         TradeWords({24, static_cast<int32_t>(MSG_INPUT_BOX_ANSWER), 0, 0x02010200, 0, 0})},
        {"a service payment", [] { return SendServicePayment(1100, 2); },
         TradeWords({24, static_cast<int32_t>(MSG_SERVICE_PAYMENT), 1100, 2, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t code = 0;
        // The code is read back from the expected bytes at offset 4, so the table does not state
        // it twice.
        std::memcpy(&code, c.bytes.data() + 4, 4);
        // Two cases send the same code. Waiting for one more than the count before makes sure that
        // the message compared is this case's and not the earlier one.
        const int before = PeerCount(code);
        EXPECT_EQ(c.send(), 1);
        ASSERT_TRUE(PeerTook(code, before + 1));
        EXPECT_EQ(LastTaken(code).bytes, c.bytes);
    }
}

// Building needs no link, so the list is first checked byte by byte in memory and then again as
// the peer received it.
TEST_F(TradeRequestsTest, AnEmptyOfferPacksToAShortListThatGoesOnlyWithUser) {
    sTRADE_OFFER empty{};
    std::vector<BYTE> m(TRADE_ITEMS_MAX_SIZE);
    ASSERT_EQ(BuildTradeItemList(&empty, PARTNER_ID, m.data()), 177);
    // The header, then the stream: its length, 124 runs of 127 zero bytes and one of 28.
    std::vector<BYTE> expected = TradeWords({177, static_cast<int32_t>(MSG_TRADE_ITEMS),
                                             static_cast<int32_t>(kOwnId), PARTNER_ID, 0, 0, 0, 0, 0, 129});
    // A run byte has its top bit set and the run's length in the low seven bits, so 0xFF stands
    // for 127 zeros and 0x80 | 28 for 28. That is 124 * 127 + 28 = 15776 zeros in 125 bytes; the
    // length word of 129 adds its own 4.
    expected.insert(expected.end(), 124, 0xFF);
    expected.push_back(0x80 | 28);
    // Ten words and 125 run bytes make 165, and the zero tail brings the message to 177.
    expected.insert(expected.end(), TRADE_ITEMS_TAIL, 0);
    // The builder is given a buffer of the largest size, so it is cut to the returned length
    // before the vectors are compared.
    m.resize(177);
    EXPECT_EQ(m, expected);

    // No link is connected yet, so the send returns 0 although the same list could be built.
    EXPECT_EQ(SendTradeItemList(&empty, PARTNER_ID), 0) << "no User link";
    ASSERT_NE(ConnectServerLinks(), nullptr);
    EXPECT_EQ(SendTradeItemList(&empty, PARTNER_ID), 1);
    ASSERT_TRUE(PeerTook(MSG_TRADE_ITEMS));
    EXPECT_EQ(LastTaken(MSG_TRADE_ITEMS).bytes, expected);
}

// The builder reports a list that is too long by returning 0, and the caller must not send the
// buffer then.
TEST_F(TradeRequestsTest, AListThatPacksPastFourThousandBytesIsNotBuilt) {
    sTRADE_OFFER offer{};
    // Bytes without a zero run do not shrink.
    for (sITEM& item : offer.items) {
        std::memset(static_cast<void*>(&item), 0x5A, 250);
        // Set after the fill, so the pattern cannot stand in for the flag.
        item.inUse = 1;
    }
    // The 0xEE filling shows that the builder cleared the whole buffer; with zeros from the start,
    // an untouched buffer would look the same.
    std::vector<BYTE> m(TRADE_ITEMS_MAX_SIZE, 0xEE);
    EXPECT_EQ(BuildTradeItemList(&offer, PARTNER_ID, m.data()), 0);
    EXPECT_EQ(m, std::vector<BYTE>(TRADE_ITEMS_MAX_SIZE, 0)) << "nothing half-built is left";
}

// Each slot has a word at four times its index in the code, serial and checksum lists, so the
// potion in slot 2 is found at + 8 and the empty slot 1 at + 4.
TEST_F(TradeRequestsTest, TheCheckCarriesSerialsThePotionWordAndIsRefusedWhileAnOfferedItemIsCarried) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sTRADE_OFFER offer{};
    offer.items[0] = Make(AXE, 3100);
    offer.items[2] = Make(LIFE_POTION, 3200, 9);
    offer.gold = 640;
    EXPECT_EQ(SendTradeCheckList(&offer, PARTNER_ID), 1);
    ASSERT_TRUE(PeerTook(MSG_TRADE_OFFER_CHECK));
    const PeerMessage check = LastTaken(MSG_TRADE_OFFER_CHECK);
    // The size is asserted first because the lines below read words at offsets up to the gold.
    ASSERT_EQ(check.bytes.size(), static_cast<size_t>(TRADE_CHECK_SIZE));
    EXPECT_EQ(check.Word(8), static_cast<int32_t>(kOwnId));
    EXPECT_EQ(check.Word(12), PARTNER_ID);
    EXPECT_EQ(check.Word(TRADE_CHECK_CODES), static_cast<int32_t>(AXE));
    EXPECT_EQ(check.Word(TRADE_CHECK_SERIALS), 3100) << "the check hands the serial over";
    EXPECT_EQ(check.Word(TRADE_CHECK_SUMS), offer.items[0].info.checksum);
    EXPECT_EQ(check.Word(TRADE_CHECK_CODES + 4), 0) << "an empty slot gives zeros";
    // A potion's sum mixes in its count of 9, while the axe's is its bare checksum, so a changed
    // number of potions changes the word.
    EXPECT_EQ(check.Word(TRADE_CHECK_SUMS + 8), MakeTradePotionCheck(offer.items[2].info.checksum, 9));
    EXPECT_EQ(check.Word(TRADE_CHECK_GOLD), 640);
    // The message is kept whole together with the time it was sent; both are compared so that the
    // later copy repeats the same bytes.
    EXPECT_EQ(NetworkUpkeep.deferredDataTime, GameClock) << "its copy goes once more later";
    EXPECT_EQ(std::memcmp(NetworkUpkeep.deferredData, check.bytes.data(), TRADE_CHECK_SIZE), 0);
    EXPECT_EQ(NetworkUpkeep.tradeQuietTime, GameClock + 3000);

    // The axe is also carried: the check is not sent, nor kept for later.
    NetworkUpkeep.deferredDataTime = 0;
    // The same item now stands in the bag and in the offer, which would leave the player holding
    // what he hands over.
    InventoryWindow::page1[0] = offer.items[0];
    // The result is 1 even though nothing goes out, so the return value does not show this
    // refusal; the peer's count and the deferred time do.
    EXPECT_EQ(SendTradeCheckList(&offer, PARTNER_ID), 1);
    // Gives a wrongly sent check time to reach the peer before the count is read.
    PumpFor(30);
    EXPECT_EQ(PeerCount(MSG_TRADE_OFFER_CHECK), 1);
    EXPECT_EQ(NetworkUpkeep.deferredDataTime, 0u);

    // A time other than 0 here marks the link as dropped, and this refusal, unlike the one above,
    // does return 0.
    DisconnectTime = 1;
    EXPECT_EQ(SendTradeCheckList(&offer, PARTNER_ID), 0) << "nothing while the link is dropped";
}

// The ready lists the codes and checksums of both offers. The own axe in slot 1 appears at + 4 of
// its lists, the partner's rune in slot 4 at + 16 of the others.
TEST_F(TradeRequestsTest, TheFinishIsRefusedForAnItemThatFailsItsChecksum) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    TradeWindow::ownOffer[1] = Make(AXE, 3100);
    TradeWindow::partnerOffer.items[4] = Make(RUNE, 4100);
    EXPECT_EQ(SendTradeFinish(PARTNER_ID), 1);
    ASSERT_TRUE(PeerTook(MSG_TRADE_FINISH));
    const PeerMessage finish = LastTaken(MSG_TRADE_FINISH);
    ASSERT_EQ(finish.bytes.size(), static_cast<size_t>(TRADE_FINISH_SIZE));
    EXPECT_EQ(finish.Word(TRADE_FINISH_OWN_CODES + 4), static_cast<int32_t>(AXE));
    EXPECT_EQ(finish.Word(TRADE_FINISH_OWN_SUMS + 4), TradeWindow::ownOffer[1].info.checksum);
    EXPECT_EQ(finish.Word(TRADE_FINISH_OTHER_CODES + 16), static_cast<int32_t>(RUNE));
    EXPECT_EQ(finish.Word(TRADE_FINISH_OTHER_SUMS + 16), TradeWindow::partnerOffer.items[4].info.checksum);

    // Flipping one bit is enough to make the checksum wrong, and the same XOR further down
    // restores it exactly.
    TradeWindow::ownOffer[1].info.checksum ^= 1;
    const int goldReports = PeerCount(MSG_MONEY_STATE);
    TradeWindow::ownGold = 500;
    // The refusal returns 0 and the count of readies stays at the 1 sent before, yet the gold
    // report has already gone out.
    EXPECT_EQ(SendTradeFinish(PARTNER_ID), 0);
    PumpFor(30);
    EXPECT_EQ(PeerCount(MSG_TRADE_FINISH), 1);
    EXPECT_TRUE(PeerTook(MSG_MONEY_STATE, goldReports + 1))
        << "the gold report goes before the items are checked";
    TradeWindow::ownOffer[1].info.checksum ^= 1;
    EXPECT_EQ(SendTradeFinish(PARTNER_ID), 1);
    // The refused try made the first gold report and this one makes the second, hence + 2.
    EXPECT_TRUE(PeerTook(MSG_MONEY_STATE, goldReports + 2)) << "offered gold is reported with the ready";
    EXPECT_TRUE(PeerTook(MSG_TRADE_FINISH, 2));
}

// Each trade message on its link: four hosts, so each link is a connection of its own.
TEST_F(TradeRequestsTest, EachTradeMessageGoesOnItsLink) {
    // With a shared host, links could share a connection, and the peer could not tell which of
    // them carried a message.
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(lpConnMain, lpConnUser);
    int marker = 0x7B100000;
    // The peer's number of the link's connection, once everything sent before on it was taken.
    const auto connectionOf = [&](smCONNECTION* link) {
        const int value = ++marker;
        int number = -1;
        if (!SendLinkCheck(value, link)) return number;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    };
    // An empty offer is enough here, since the test looks at the link a message takes and not at
    // what it holds.
    const sTRADE_OFFER empty{};
    struct Case {
        const char* what;
        std::function<int()> send;
        uint32_t code;
        std::vector<smCONNECTION**> links;
    } cases[] = {
        {"the request",
         [] { return SendTradeRequest(PARTNER_ID, TRADE_STEP_ASK); },
         MSG_TRADE_REQUEST,
         {&lpConnUser}},
        {"the offer", [&] { return SendTradeItemList(&empty, PARTNER_ID); }, MSG_TRADE_ITEMS, {&lpConnMain}},
        {"the ready",
         [] { return SendTradeFinish(PARTNER_ID); },
         MSG_TRADE_FINISH,
         {&lpConnMain, &lpConnUser}},
        {"the keys",
         [&] { return SendTradeCheckList(&empty, PARTNER_ID); },
         MSG_TRADE_OFFER_CHECK,
         {&lpConnData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.send(), 0);
        // All three links are checked in every case, so a message on a wrong link fails as surely
        // as one missing from the right link. The ready must arrive once on Main and once on User.
        for (smCONNECTION* link : {lpConnMain, lpConnData, lpConnUser}) {
            // Finding the connection also waits for the link's earlier messages, so it must come
            // before the count.
            const int number = connectionOf(link);
            int taken = 0;
            for (const PeerMessage& m : peer->Received())
                taken += m.connection == number && m.Code() == c.code;
            bool expected = false;
            for (smCONNECTION** l : c.links)
                expected = expected || *l == link;
            EXPECT_EQ(taken, expected ? 1 : 0) << (link == lpConnMain   ? "Main"
                                                   : link == lpConnData ? "Data"
                                                                        : "User");
        }
    }
}

// A lost link ends an open trade: the partner hears the cancel on the link that still reaches him.
TEST_F(TradeRequestsTest, ALostLinkCancelsAnOpenTradeAndTellsThePartner) {
    // One host is set apart from the rest, so closing the Data link leaves a way to reach the
    // partner.
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    peer->Respond(MSG_TRADE_REQUEST, [](const PeerMessage& m) -> PeerReplies {
        // Only the ask is answered; the start that the client sends back and the later cancel get
        // no reply. In a trade request word 12 is the receiver and word 16 the sender.
        if (m.Word(8) != TRADE_STEP_ASK) return {};
        return {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_ACCEPT,
                            static_cast<int32_t>(kOwnId), PARTNER_ID, 0})};
    });
    ASSERT_EQ(SendTradeRequest(PARTNER_ID, TRADE_STEP_ASK), 1);
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen != 0; }));
    // The ask and the start make two requests, so the cancel awaited below is the third.
    ASSERT_TRUE(PeerTook(MSG_TRADE_REQUEST, 2));

    lpConnData->Close(); // as its close event does
    // Nothing is pumped in between: the trade must end within the close itself.
    EXPECT_EQ(TradeWindow::isOpen, 0);
    ASSERT_TRUE(PeerTook(MSG_TRADE_REQUEST, 3));
    const PeerMessage cancel = LastTaken(MSG_TRADE_REQUEST);
    EXPECT_EQ(cancel.Word(8), TRADE_STEP_CANCEL);
    EXPECT_EQ(cancel.Word(12), PARTNER_ID);
    EXPECT_NE(DisconnectTime, 0u);
}

// The steps depend on each other: ask, accept and start open the window, a placed item exchanges
// the lists, and the own check brings the ready and the keys that move the goods and close the
// window.
TEST_F(TradeRequestsTest, AWholeTradeWithThePeerAsPartner) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    const sTRADE_OFFER partner = PartnerOffer();
    // The list, the ready and the keys hold the sender in word 8 and the receiver in word 12, so
    // one helper addresses all three. A trade request is laid out differently and is written out
    // in full.
    auto fromPartner = [](std::vector<BYTE> m) {
        Put(m, 8, PARTNER_ID);
        Put(m, 12, static_cast<int32_t>(kOwnId));
        return m;
    };
    peer->Respond(MSG_TRADE_REQUEST, [](const PeerMessage& m) -> PeerReplies {
        if (m.Word(8) != TRADE_STEP_ASK) return {};
        // The partner accepts: the server relays its step 1 with its id as the sender.
        return {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_ACCEPT,
                            static_cast<int32_t>(kOwnId), PARTNER_ID, 0})};
    });
    peer->Respond(MSG_TRADE_ITEMS, [&](const PeerMessage&) -> PeerReplies {
        std::vector<BYTE> list(TRADE_ITEMS_MAX_SIZE);
        // The builder writes this client's id as the sender, because it runs in the same process;
        // fromPartner then puts the partner's id there. The list is cut to the length it packed
        // to.
        list.resize(static_cast<size_t>(BuildTradeItemList(&partner, static_cast<int>(kOwnId), list.data())));
        return {fromPartner(list)};
    });
    peer->Respond(MSG_TRADE_FINISH, [&](const PeerMessage& ours) -> PeerReplies {
        // The partner's ready: its list, then ours as it sees it.
        std::vector<BYTE> ready(TRADE_FINISH_SIZE, 0);
        Put(ready, 0, TRADE_FINISH_SIZE);
        Put(ready, 4, static_cast<int32_t>(MSG_TRADE_FINISH));
        // What the player calls the other side's offer is the partner's own, so the lists are
        // swapped: the rune from slot 0 of our other list goes into slot 0 of his own list. The
        // ready thus agrees with what the player sees.
        for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
            Put(ready, TRADE_FINISH_OWN_CODES + 4 * i, ours.Word(TRADE_FINISH_OTHER_CODES + 4 * i));
            Put(ready, TRADE_FINISH_OWN_SUMS + 4 * i, ours.Word(TRADE_FINISH_OTHER_SUMS + 4 * i));
            Put(ready, TRADE_FINISH_OTHER_CODES + 4 * i, ours.Word(TRADE_FINISH_OWN_CODES + 4 * i));
            Put(ready, TRADE_FINISH_OTHER_SUMS + 4 * i, ours.Word(TRADE_FINISH_OWN_SUMS + 4 * i));
        }
        return {fromPartner(ready)};
    });
    peer->Respond(MSG_TRADE_OFFER_CHECK, [&](const PeerMessage&) -> PeerReplies {
        std::vector<BYTE> keys(TRADE_CHECK_SIZE, 0);
        Put(keys, 0, TRADE_CHECK_SIZE);
        Put(keys, 4, static_cast<int32_t>(MSG_TRADE_OFFER_CHECK));
        Put(keys, TRADE_CHECK_CODES, static_cast<int32_t>(RUNE));
        // The lists travel without serials, so the rune's 4100 reaches the player with the keys.
        Put(keys, TRADE_CHECK_SERIALS, partner.items[0].info.serial);
        Put(keys, TRADE_CHECK_SUMS, partner.items[0].info.checksum);
        Put(keys, TRADE_CHECK_GOLD, partner.gold);
        return {fromPartner(keys)};
    });

    ASSERT_EQ(SendTradeRequest(PARTNER_ID, TRADE_STEP_ASK), 1);
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen != 0; }));
    ASSERT_TRUE(PeerTook(MSG_TRADE_REQUEST, 2));
    EXPECT_EQ(LastTaken(MSG_TRADE_REQUEST).Word(8), TRADE_STEP_START) << "the start goes back to the partner";
    EXPECT_EQ(TradeWindow::partnerId, PARTNER_ID);

    sITEM axe = Make(AXE, 3100);
    ASSERT_EQ(TradeWindow::PlaceInOffer(&axe), 1);
    // The partner's list comes as the answer to ours, so his rune appearing shows that the
    // exchange went both ways.
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::partnerOffer.items[0].inUse != 0; }));
    // The own list as the partner saw it: the axe without its serial.
    static sTRADE_OFFER seen;
    // The packed stream starts behind the header. The size given to the decoder still includes the
    // tail, since only the header is taken off.
    const PeerMessage list = LastTaken(MSG_TRADE_ITEMS);
    ASSERT_GT(DecodeRLE(list.bytes.data() + TRADE_ITEMS_HEADER,
                        static_cast<int>(list.bytes.size()) - TRADE_ITEMS_HEADER, &seen),
              0);
    EXPECT_EQ(seen.items[0].info.code, AXE);
    EXPECT_EQ(seen.items[0].info.serial, 0);

    // The partner's list has just changed the offer. The test does not run the frames of the wait
    // that follows, so it clears the lock itself.
    TradeWindow::partnerChangedLock = 0; // its 141 frames passed
    ASSERT_EQ(TradeWindow::CheckOwnOffer(), 1);
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen == 0; }));
    const PeerMessage keys = LastTaken(MSG_TRADE_OFFER_CHECK);
    EXPECT_EQ(keys.Word(TRADE_CHECK_CODES), static_cast<int32_t>(AXE));
    EXPECT_EQ(keys.Word(TRADE_CHECK_SERIALS), 3100) << "the serial goes with the keys only";
    EXPECT_EQ(PeerCount(MSG_TRADE_FINISH), 1) << "one ready";
    EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), 1);
    EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 0);
    // The player offered no gold, so his 500 grows by the partner's 250.
    EXPECT_EQ(PlayerInfo->money, 750);
    EXPECT_EQ(TradeWindow::ownOffer[0].inUse, 0);
}

// Runs the trade against the shared trader in place of replies written in the test. The player
// offers nothing here, so the trader must put down his rune unasked.
TEST_F(TradeRequestsTest, ThePeersTraderAcceptsOffersHisRuneAndFinishes) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    PeerTrader trader;
    peer->Respond(MSG_TRADE_REQUEST, [&trader](const PeerMessage& m) { return trader.OnTradeRequest(m); });
    peer->Respond(MSG_TRADE_ITEMS, [&trader](const PeerMessage& m) { return trader.OnTradeItems(m); });
    peer->Respond(MSG_TRADE_FINISH, [&trader](const PeerMessage& m) { return trader.OnTradeReady(m); });
    peer->Respond(MSG_TRADE_OFFER_CHECK, [&trader](const PeerMessage& m) { return trader.OnTradeKeys(m); });
    // SetUp gave this unit another id; the request must name a unit that stands nearby.
    OtherUnits[0].serverId = PeerTrader::kId;
    ASSERT_EQ(SendTradeRequest(PeerTrader::kId, TRADE_STEP_ASK), 1);
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::partnerOffer.items[0].inUse != 0; }));
    EXPECT_EQ(TradeWindow::partnerOffer.items[0].info.code, PeerTrader::kItemCode);
    EXPECT_EQ(TradeWindow::partnerOffer.checked, 1);
    TradeWindow::partnerChangedLock = 0; // its 141 frames passed
    ASSERT_EQ(TradeWindow::CheckOwnOffer(), 1);
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen == 0; }));
    // The window closes on a cancel too, so the closed cancel notice is what tells a finished
    // trade from a broken one.
    EXPECT_EQ(MessageRows[6].open, 0) << "not cancelled";
    EXPECT_EQ(InventoryWindow::CountItems(PeerTrader::kItemCode, 0), 1) << "his rune is the player's";
}

// The partner's list carries each item's block whole, the icon handle of his own process with it;
// the item the trade brings is drawn with this client's icon, not a number that names another
// picture here (the bag showed the received item as an empty box).
TEST_F(TradeRequestsTest, ThePartnersItemsComeWithoutHisProcesssIconHandles) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // The peer can push on connection 1 only after accepting it.
    ASSERT_TRUE(PeerAccepted(1));
    // A start pushed from the partner opens the window without the ask and accept before it.
    ASSERT_TRUE(peer->Push(1, {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_START,
                                           static_cast<int32_t>(kOwnId), PARTNER_ID, 0})}));
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen != 0; }));
    sTRADE_OFFER offer = PartnerOffer();
    offer.items[0].image = 4242; // a handle of the partner's process
    std::vector<BYTE> list(TRADE_ITEMS_MAX_SIZE);
    list.resize(static_cast<size_t>(BuildTradeItemList(&offer, static_cast<int>(kOwnId), list.data())));
    // The list was built as if this client had sent it, so sender and receiver are rewritten to
    // make it the partner's.
    Put(list, 8, PARTNER_ID);
    Put(list, 12, static_cast<int32_t>(kOwnId));
    ASSERT_TRUE(peer->Push(1, {list}));
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::partnerOffer.items[0].inUse != 0; }));
    EXPECT_EQ(TradeWindow::partnerOffer.items[0].info.code, RUNE);
    EXPECT_EQ(TradeWindow::partnerOffer.items[0].image, 0u)
        << "the partner's icon handle went into the offer";
}

TEST_F(TradeRequestsTest, AFarRequestIsIgnoredAndTheCancelComesBackToTheBag) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // Ten times as far along this axis as SetUp places him.
    OtherUnits[0].pX = 400 * 256;
    ASSERT_TRUE(PeerAccepted(1));
    ASSERT_TRUE(peer->Push(1, {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_ASK,
                                           static_cast<int32_t>(kOwnId), PARTNER_ID, 0})}));
    // Without this wait the pending flag could be 0 because the request had not arrived yet, and
    // the check would prove nothing.
    ASSERT_TRUE(PumpUntilDispatched(MSG_TRADE_REQUEST));
    EXPECT_EQ(TradeWindow::requestPending, 0);

    OtherUnits[0].pX = 40 * 256;
    ASSERT_TRUE(peer->Push(1, {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_START,
                                           static_cast<int32_t>(kOwnId), PARTNER_ID, 0})}));
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen != 0; }));
    sITEM axe = Make(AXE, 3100);
    ASSERT_EQ(TradeWindow::PlaceInOffer(&axe), 1);
    ASSERT_TRUE(peer->Push(1, {TradeWords({24, static_cast<int32_t>(MSG_TRADE_REQUEST), TRADE_STEP_CANCEL,
                                           static_cast<int32_t>(kOwnId), PARTNER_ID, 0})}));
    ASSERT_TRUE(PumpUntil([] { return TradeWindow::isOpen == 0; }));
    // The axe was made for this test and never lay in the bag, so finding one there shows that the
    // cancel brought it out of the offer.
    EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 1);
    EXPECT_EQ(MessageRows[6].open, 1) << "the player is told the trade was cancelled";
}

} // namespace
} // namespace net_test
