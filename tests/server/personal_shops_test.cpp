// Personal shops through the intake, as the owner's and the viewers' clients send their messages:
// the sign and the contents reach the viewer who asked only; a purchase moves the item and the
// price once, or is answered and moves nothing.
#include "server/players/personal_shops.h"

#include "items/personal_shop.h"
#include "messages/pshop_messages.h"
#include "messages/trade_requests.h"
#include "protocol/personal_shop_messages.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_lists.h"
#include "server/together_fixture.h"
#include "support/guards.h"
#include "units/unit.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The tests play both ends of a sale: they send the messages of the owner in slot 0, the buyer in
// slot 1 and a bystander in slot 2, then read what the server delivered to each. A sale runs as
// OpenShop, the buyer's request, the owner's answer, and then checks on steps, items and gold. The
// contents message is built through the globals PlayerUnit and ShopDataBuffer, so the fixture
// guards both. Reset must run before each purchase case, because a sale changes items and money.
constexpr uint32_t SHOP_AXE = 0x01010100;
// OpenShop announces the sign under this hash and the viewer's ask repeats it. A closing message
// carries 0 instead.
constexpr int32_t TITLE_HASH = 0x5151;

class PersonalShopsTest : public TogetherTest {
  protected:
    void SetUp() override {
        // A fatal assertion inside a called function only leaves that function, so the wrapper is
        // what stops the set-up when the server did not start.
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Enter(3));
        // The unit behind PlayerUnit stands for the owner's own client, so it gets the id that the
        // asks and purchases name as the owner.
        own_->serverId = 11;
    }

    // Hero11 keeps the shop with the axe; Hero12 views and buys with his 1000 gold; Hero13 stands by.
    void Reset() {
        // Items, offers and positions left by an earlier case would change the next one, so all
        // three players are cleared before anything is handed out.
        for (int i = 0; i < 3; ++i) {
            std::memset(P(i)->ItemTrack, 0, sizeof P(i)->ItemTrack);
            std::memset(P(i)->TradeOffers, 0, sizeof P(i)->TradeOffers);
            P(i)->nTradeOffers = 0;
            P(i)->dwTradeNext = 0;
            P(i)->nField = 0;
            // Positions count 256 to a unit: the three stand at 0, 50 and 100 units, which is x =
            // 0, 12800 and 25600.
            P(i)->x = i * 50 * 256;
        }
        // The numbers 101 and 7001 are the serial and checksum that Purchase names. If they
        // differ, the request no longer points at this axe.
        TrackItem(P(0), SHOP_AXE, 101, 7001);
        P(0)->nMoney = 0;
        P(1)->nMoney = 1000;
        // Draining comes last, so that a case reads only the messages it caused itself.
        DrainAll();
    }

    // An empty title closes the shop: it is sent with hash 0. The result is that of sending the
    // message, so closing returns true as well when the intake takes it.
    bool OpenShop(const char* title) {
        sPSHOP_TITLE t = MakeMessage<sPSHOP_TITLE>(MSG_PSHOP_TITLE);
        t.hash = title[0] ? TITLE_HASH : 0;
        // snprintf cuts a long title to the field and still ends it with a zero.
        std::snprintf(t.title, sizeof t.title, "%s", title);
        return SendFrom(0, MessageOf(t));
    }
    // The owner's client answers a view from its prepared contents, as it does on the area link.
    bool Contents(int32_t askerId) {
        // The zeroed data leaves one record for sale, the axe at 300.
        sPERSONAL_SHOP_DATA data = {};
        data.records[0].info.code = SHOP_AXE;
        data.records[0].price = 300;
        EXPECT_EQ(PreparePersonalShopData(&data), 1);
        // The head is copied out of the byte buffer to read the message's own size. Only that many
        // bytes are sent, not the whole buffer.
        sPSHOP_DATA_HEAD head;
        std::memcpy(&head, ShopDataBuffer, sizeof head);
        Message m(ShopDataBuffer, ShopDataBuffer + head.head.size);
        // The asker is written into the copy, so ShopDataBuffer stays as it was prepared. This
        // lets a case name an asker who never asked.
        std::memcpy(m.data() + offsetof(sPSHOP_DATA_HEAD, askerId), &askerId, 4);
        return SendFrom(0, m);
    }
    // A purchase record as the buyer's or the owner's client sends it on the Data link.
    static Message Purchase(int32_t receiver, int32_t sender, int step, int32_t serial, int32_t price,
                            uint32_t code = SHOP_AXE, int32_t count = 1) {
        sPERSONAL_SHOP_PURCHASE p = {};
        p.code = code;
        // The checksum is that of the axe in Reset, whatever code the caller passes, so tonics are
        // asked for with it too.
        p.checksum = 7001;
        p.serial = serial;
        p.count = count;
        p.price = price;
        p.step = step;
        // The buyer is the sender of a request but the receiver of an answer. Purchase(11, 12,
        // PSHOP_BUY_REQUEST, ...) and Purchase(12, 11, PSHOP_BUY_DONE, ...) both give buyer 12.
        p.buyerId = step == PSHOP_BUY_REQUEST ? sender : receiver;
        const sPSHOP_PURCHASE_MESSAGE message = MakePersonalShopPurchase(receiver, sender, p);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&message);
        return Message(bytes, bytes + sizeof message);
    }
    // A message that cannot be read fails the test but does not stop it; the caller then goes on
    // with the record as it stands.
    static sPSHOP_PURCHASE_MESSAGE PurchaseOf(const Message& m) {
        sPSHOP_PURCHASE_MESSAGE read{};
        EXPECT_TRUE(ReadMessage(m.data(), static_cast<int>(m.size()), &read));
        return read;
    }
    // Keeps the order of arrival and drops other message codes, so a whole conversation can be
    // compared with one list.
    static std::vector<int> Steps(const std::vector<Message>& got) {
        std::vector<int> steps;
        for (const Message& m : WithCode(got, MSG_PSHOP_BUY))
            steps.push_back(PurchaseOf(m).purchase.step);
        return steps;
    }

    ScopedValue<int32_t> tracking_{ServerSettings.itemTracking, 1};
    // Declared before player_, which takes its address. Members are destroyed in reverse order, so
    // PlayerUnit gets its old value back before this unit is freed.
    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
    std::unique_ptr<ScopedBytes<decltype(ShopDataBuffer)>> data_ =
        std::make_unique<ScopedBytes<decltype(ShopDataBuffer)>>(ShopDataBuffer);
};

TEST_F(PersonalShopsTest, TheSignAndTheContentsReachOnlyTheViewerWhoAsked) {
    Reset();
    ASSERT_TRUE(OpenShop("Axes"));
    ASSERT_TRUE(SendFrom(1, MessageOf(MakePersonalShopSignAsk(11, TITLE_HASH))));
    const std::vector<Message> signs = WithCode(Got(1), MSG_PSHOP_SIGN);
    // Fatal, because the next lines read signs[0].
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(WordOf(signs[0], offsetof(sPSHOP_SIGN, ownerId)), 11);
    EXPECT_STREQ(reinterpret_cast<const char*>(signs[0].data() + offsetof(sPSHOP_SIGN, title)), "Axes");

    // Hero12 asks to view, naming Hero13 as the asker: the server names the one who asked.
    ASSERT_TRUE(SendFrom(1, MessageOf(MakePersonalShopViewAsk(11, 13))));
    const std::vector<Message> views = WithCode(Got(0), MSG_PSHOP_VIEW);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(WordOf(views[0], offsetof(sPSHOP_ASK, askerId)), 12);
    struct Case {
        const char* what;
        int32_t asker;
        // The cases depend on their order. The first uses up the ask made above, so the same
        // contents sent again in the second reach nobody.
        size_t to12, to13;
    } cases[] = {
        {"to the viewer who asked", 12, 1, 0},
        {"once per ask", 12, 0, 0},
        {"never to one who did not ask", 13, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Contents(c.asker));
        EXPECT_EQ(WithCode(Got(1), MSG_PSHOP_DATA).size(), c.to12);
        EXPECT_EQ(WithCode(Got(2), MSG_PSHOP_DATA).size(), c.to13);
    }
    // A closed shop shows no sign and takes no view.
    ASSERT_TRUE(OpenShop(""));
    // The sends still succeed after closing; the refusal shows only in that neither client gets a
    // message.
    ASSERT_TRUE(SendFrom(1, MessageOf(MakePersonalShopSignAsk(11, TITLE_HASH))));
    ASSERT_TRUE(SendFrom(1, MessageOf(MakePersonalShopViewAsk(11, 12))));
    EXPECT_TRUE(WithCode(Got(1), MSG_PSHOP_SIGN).empty());
    EXPECT_TRUE(WithCode(Got(0), MSG_PSHOP_VIEW).empty());
}

TEST_F(PersonalShopsTest, APurchaseMovesTheItemAndThePriceOnceOrNothing) {
    struct Case {
        const char* what;
        // Runs after the shop is open and before the request. It may be empty, and calling an
        // empty std::function would throw.
        std::function<void()> before;
        // The two prices differ only where the owner's client sells at another price than the
        // buyer agreed to: asked 300, sold 500, and nothing moves.
        int32_t askedPrice, soldPrice;
        std::vector<int> buyerSteps; // what the buyer's client reads
        bool bought;
    } cases[] = {
        {"bought", nullptr, 300, 300, {PSHOP_BUY_DONE}, true},
        {"bought from an owner who shifted on the spot",
         [this] { P(0)->x += 3 * 256; },
         300,
         300,
         {PSHOP_BUY_DONE},
         true},
        {"sold out",
         [this] { RemoveTrackedItem(P(0), SHOP_AXE, 101, 7001); },
         300,
         300,
         {PSHOP_BUY_SOLD},
         false},
        {"the price changed", nullptr, 300, 500, {}, false},
        {"the owner stepped away", [this] { P(0)->x += 20 * 256; }, 300, 300, {PSHOP_BUY_CLOSED}, false},
        {"the shop closed", [this] { OpenShop(""); }, 300, 300, {PSHOP_BUY_CLOSED}, false},
        {"more than the buyer holds", nullptr, 3000, 3000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ASSERT_TRUE(OpenShop("Axes"));
        // The shop was opened at x = 0. A shift of 3 units still sells, one of 20 does not,
        // although it brings the owner nearer to the buyer at 50 units. What counts is the
        // distance from the spot of the shop, not from the buyer.
        if (c.before) c.before();
        // Summed in 64 bits so that the total cannot overflow; here it is 1000.
        const int64_t goldBefore = static_cast<int64_t>(P(0)->nMoney) + P(1)->nMoney;
        ASSERT_TRUE(SendFrom(1, Purchase(11, 12, PSHOP_BUY_REQUEST, 101, c.askedPrice)));
        // The owner's client answers a request it got with the sale, at its own price.
        if (!Steps(Got(0)).empty())
            ASSERT_TRUE(SendFrom(0, Purchase(12, 11, PSHOP_BUY_DONE, 101, c.soldPrice)));
        // An empty list means the buyer hears nothing, as when he asks at 3000 with 1000 gold.
        EXPECT_EQ(Steps(Got(1)), c.buyerSteps);
        EXPECT_EQ(FindCarriedItem(P(1), SHOP_AXE, 101, 7001) >= 0, c.bought);
        EXPECT_EQ(static_cast<int64_t>(P(0)->nMoney) + P(1)->nMoney, goldBefore) << "no gold made or lost";
        EXPECT_EQ(P(1)->nMoney, c.bought ? 700 : 1000);
    }
}

// The owner's client answers what it got; the buyer's client reads each answer it is sent. An
// answer reaches the buyer once, for the purchase he asked, and only a sale at the asked count and
// price moves anything.
TEST_F(PersonalShopsTest, TheOwnersAnswersSettleThePurchaseOnce) {
    constexpr uint32_t TONIC = 0x04020100;
    // Held potions are counted while this guard lives; the old setting returns at the end of the
    // test.
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    // What the owner's client sends back. Count and price are its own claim and may differ from
    // what was asked.
    struct Answer {
        int step;
        int32_t count, price;
    };
    struct Case {
        const char* what;
        uint32_t code;
        int held;
        // The price is for the whole purchase, not for one piece: 2 tonics at 200 cost the buyer
        // 200.
        int32_t count, price; // asked
        std::vector<Answer> answers;
        std::vector<int> buyerSteps;
        int moved; // potions, or the axe as one
        int32_t paid;
    } cases[] = {
        {"an axe sold, and the sale sent again",
         SHOP_AXE,
         0,
         1,
         300,
         {{PSHOP_BUY_DONE, 1, 300}, {PSHOP_BUY_DONE, 1, 300}},
         {PSHOP_BUY_DONE},
         1,
         300},
        {"tonics sold, and the sale sent again",
         TONIC,
         10,
         2,
         200,
         {{PSHOP_BUY_DONE, 2, 200}, {PSHOP_BUY_DONE, 2, 200}},
         {PSHOP_BUY_DONE},
         2,
         200},
        {"fewer tonics than asked at the asked price",
         TONIC,
         10,
         3,
         300,
         {{PSHOP_BUY_DONE, 1, 300}},
         {},
         0,
         0},
        {"5 tonics of a stack of 3", TONIC, 3, 5, 500, {{PSHOP_BUY_COUNT, 3, 500}}, {PSHOP_BUY_COUNT}, 0, 0},
        {"the price changed",
         SHOP_AXE,
         0,
         1,
         300,
         {{PSHOP_BUY_PRICE, 1, 500}, {PSHOP_BUY_DONE, 1, 500}},
         {PSHOP_BUY_PRICE},
         0,
         0},
        {"already sold", SHOP_AXE, 0, 1, 300, {{PSHOP_BUY_SOLD, 1, 300}}, {PSHOP_BUY_SOLD}, 0, 0},
        {"the owner stopped selling",
         SHOP_AXE,
         0,
         1,
         300,
         {{PSHOP_BUY_CLOSED, 1, 300}},
         {PSHOP_BUY_CLOSED},
         0,
         0},
        {"a count corrected on an axe", SHOP_AXE, 0, 1, 300, {{PSHOP_BUY_COUNT, 0, 300}}, {}, 0, 0},
        {"the server's own answer from a client",
         SHOP_AXE,
         0,
         1,
         300,
         {{PSHOP_BUY_NO_SELLER, 1, 300}},
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Reset does not touch potions, so tonics from the case before must be removed here.
        ClearHeldPotions(P(0));
        ClearHeldPotions(P(1));
        AddHeldPotions(P(0), TONIC, c.held);
        ASSERT_TRUE(OpenShop("Shop"));
        ASSERT_TRUE(SendFrom(1, Purchase(11, 12, PSHOP_BUY_REQUEST, 101, c.price, c.code, c.count)));
        ASSERT_EQ(Steps(Got(0)), std::vector<int>{PSHOP_BUY_REQUEST}) << "the owner decides";
        std::vector<Message> got;
        // The buyer's messages are read after each answer and gathered, so a repeated sale that
        // got through would show as a second PSHOP_BUY_DONE.
        for (const Answer& a : c.answers) {
            ASSERT_TRUE(SendFrom(0, Purchase(12, 11, a.step, 101, a.price, c.code, a.count)));
            for (const Message& g : WithCode(Got(1), MSG_PSHOP_BUY))
                got.push_back(g);
        }
        EXPECT_EQ(Steps(got), c.buyerSteps);
        for (const Message& g : got)
            EXPECT_EQ(PurchaseOf(g).senderId, 11);
        // An axe counts as 1 when the buyer carries it and 0 when not, so both kinds of goods
        // compare with the same column.
        const int moved = c.code == SHOP_AXE ? FindCarriedItem(P(1), SHOP_AXE, 101, 7001) >= 0
                                             : GetHeldPotions(P(1), TONIC);
        EXPECT_EQ(moved, c.moved);
        // The seller loses just what the buyer gained: of 10 tonics with 2 sold, 8 stay.
        if (c.code == TONIC) EXPECT_EQ(GetHeldPotions(P(0), TONIC), c.held - c.moved);
        EXPECT_EQ(P(1)->nMoney, 1000 - c.paid);
        EXPECT_EQ(P(0)->nMoney, c.paid) << "no gold made or lost";
    }
}

TEST_F(PersonalShopsTest, APurchaseFromAnOwnerWhoLeftIsAnsweredAsSuch) {
    Reset();
    ASSERT_TRUE(OpenShop("Axes"));
    // The shop was open when its owner left, so the request names an id that is no longer
    // connected and the server has to answer by itself.
    Disconnect(0);
    ASSERT_TRUE(SendFrom(1, Purchase(11, 12, PSHOP_BUY_REQUEST, 101, 300)));
    const std::vector<Message> got = WithCode(Got(1), MSG_PSHOP_BUY);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(PurchaseOf(got[0]).purchase.step, PSHOP_BUY_NO_SELLER);
    // The server's own answer still carries the owner's id as its sender.
    EXPECT_EQ(PurchaseOf(got[0]).senderId, 11) << "the buyer's window takes answers from its owner";
    EXPECT_EQ(P(1)->nMoney, 1000);
}

} // namespace
} // namespace server_test
