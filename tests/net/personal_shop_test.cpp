// Personal shops against the scripted peer: the own shop sells its stock to the purchases the
// peer relays (a count corrected, a price that changed, the last item closing the shop), and the
// player views and buys from the peer's trader, whose answers alone count.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "interface/interface_states.h"
#include "interface/main_bar.h"
#include "interface/message_box.h"
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/shop_window.h"
#include "net/links_fixture.h"
#include "net/message_families.h"
#include "messages/pshop_messages.h"
#include "messages/trade_requests.h"
#include "support/guards.h"
#include "support/inventory_guard.h"
#include "support/message_bytes.h"
#include "support/peer_trader.h"
#include "support/personal_shop_guard.h"
#include "support/signed_item.h"
#include "world/item_serial.h"
#include "world/play_state.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr int32_t BUYER_ID = 77;
constexpr uint32_t AXE = 0x01010100;
constexpr uint32_t LIFE_POTION = 0x04020100;

// A bag item: the item windows need its picture's size.
sITEM Make(uint32_t code, int32_t serial, int count = 0) {
    sITEM item = testing_support::MakeSignedItem(code, serial, count);
    // An item that comes without a width gets 22 by 22 pixels, which is one cell of the shop grid.
    // An item that has its own size keeps it.
    if (!item.pixelWidth) item.pixelWidth = item.pixelHeight = 22;
    return item;
}

// Makes the player a shop owner with live links and puts a buyer into the unit table. The guards
// are members, so they are built before SetUp changes the globals they cover and destroyed after
// the test body and TearDown have finished.
class PersonalShopTest : public LinksTest {
  protected:
    testing_support::InventoryGuard inventory;
    testing_support::PersonalShopGuard shops;
    ScopedBytes<decltype(MessageRows)> messages{MessageRows};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedBytes<decltype(ConfirmBoxes)> confirmBoxes{ConfirmBoxes};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<sMAIN_BAR_STATE> mainBar{MainBarState};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    // The windows that keep the personal shop windows from opening.
    ScopedBytes<decltype(HelpBoxWindow::slots)> helpSlots{HelpBoxWindow::slots};
    ScopedValue<int32_t> npcShop{ShopWindow::isOpen, 0};
    ScopedValue<int> warehouse{WarehouseWindow::isOpen, 0};
    ScopedValue<int32_t> craft{CraftWindow::isOpen, 0};
    ScopedValue<int32_t> aging{AgingWindow::isOpen, 0};
    ScopedValue<int32_t> smelting{SmeltingWindow::isOpen, 0};
    ScopedValue<int32_t> manufacture{ManufactureWindow::isOpen, 0};
    ScopedValue<int32_t> itemReset{ItemResetWindow::isOpen, 0};
    ScopedValue<int32_t> socket{SocketWindow::isOpen, 0};
    ScopedValue<int32_t> compound{CompoundWindow::isOpen, 0};
    sFIELD field{};

    void SetUp() override {
        LinksTest::SetUp();
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(static_cast<void*>(HelpBoxWindow::slots), 0, sizeof HelpBoxWindow::slots);
        PlayerInfo = &PlayerUnit->smCharInfo;
        std::snprintf(PlayerInfo->szName, sizeof PlayerInfo->szName, "%s", "Maren");
        PlayerInfo->level = 50;
        PlayerInfo->classTier = 1;
        PlayerInfo->weightLimit = 1000;
        // The sale and purchase checks count from this amount, so a test that sells in several
        // rounds has to set it again.
        PlayerInfo->money = 1000;
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // Waits for four data-state messages in total, so that these are out of the way before a
        // test begins to count or push messages.
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        field.ServerKind = 1; // a town whose server is the Main link
        field.FieldType = FIELD_TYPE_TOWN;
        PlayStagePair.field[0] = &field;
        // The field set just above decides which link serves the area. A wrong choice is caught
        // here instead of showing up later as a wait that runs out.
        ASSERT_NE(GetAreaConnection(), nullptr);
        smUNIT& buyer = OtherUnits[0];
        buyer.Init();
        buyer.inUse = 1;
        // Purchase requests name the buyer by this id alone. The name given below is what the chat
        // line about a sale is searched for.
        buyer.serverId = BUYER_ID;
        std::snprintf(buyer.smCharInfo.szName, sizeof buyer.smCharInfo.szName, "%s", "Wren");
    }

    // Carries the item in bag slot `slot` (1-based) and registers it at that price.
    void CarryAndRegister(const sITEM& item, int slot, int price) {
        InventoryWindow::page1[slot - 1] = item;
        // Registering takes two steps: the bag item becomes the pending record, then the price
        // turns that record into an offer. The item must be in the bag first, because the record
        // is made from its place there. Slots count from 1 and the array from 0, so slot 4 is
        // page1[3].
        ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[slot - 1], slot), 1);
        ASSERT_EQ(RegisterPersonalShopItem(price), 1);
    }
    // Opens the own shop with what is registered.
    void OpenShop() {
        PersonalShopWindow::isOpen = 1;
        // Sets the state directly instead of clicking through the title box. Everything to be sold
        // has to be registered before this, because registering is refused while the shop sells.
        PersonalShopSelling = 1;
        std::snprintf(PersonalShopTitleSent, sizeof PersonalShopTitleSent, "%s", "Harbour goods");
        ASSERT_EQ(BuildPersonalShopData(), 1);
    }
    // A purchase request from the buyer as the server relays it.
    void Request(uint32_t code, const sITEM& item, int count, int price) {
        sPERSONAL_SHOP_PURCHASE purchase{};
        purchase.code = code;
        // Checksum and serial come from the item passed in, so the request means that very item
        // and not just one of its kind. Tests therefore pass the item as it was when registered,
        // even if the bag's stack has changed since.
        purchase.checksum = item.info.checksum;
        purchase.serial = item.info.serial;
        purchase.count = count;
        purchase.price = price;
        purchase.step = PSHOP_BUY_REQUEST;
        purchase.buyerId = BUYER_ID;
        const Bytes m = BytesOf(MakePersonalShopPurchase(static_cast<int32_t>(kOwnId), BUYER_ID, purchase));
        // Counted before the push, so that the wait ends with the answer to this request and not
        // with an earlier one: after two answers it waits for the third.
        const int before = PeerCount(MSG_PSHOP_BUY);
        ASSERT_TRUE(peer->Push(1, {m}));
        ASSERT_TRUE(PeerTook(MSG_PSHOP_BUY, before + 1)) << "the owner answers";
    }
    // Decodes the newest purchase message the peer has taken. Call it after Request, which returns
    // only once the owner's answer has reached the peer.
    sPERSONAL_SHOP_PURCHASE LastAnswer() const {
        const PeerMessage m = LastTaken(MSG_PSHOP_BUY);
        sPSHOP_PURCHASE_MESSAGE answer{};
        ReadMessage(m.bytes.data(), static_cast<int>(m.bytes.size()), &answer);
        return answer.purchase;
    }
    // The peer's trader stands beside the player with his shop open.
    void MeetTrader(PeerTrader& trader) {
        // The handlers keep a reference to the trader, so he has to live at least as long as
        // messages for him may arrive.
        peer->Respond(MSG_PSHOP_VIEW, [&trader](const PeerMessage& m) { return trader.OnShopView(m); });
        peer->Respond(MSG_PSHOP_BUY, [&trader](const PeerMessage& m) { return trader.OnShopPurchase(m); });
        peer->Respond(MSG_PSHOP_SIGN,
                      [&trader](const PeerMessage& m) { return trader.OnShopSignRequest(m); });
        smUNIT& seller = OtherUnits[1];
        seller.Init();
        seller.inUse = 1;
        seller.serverId = PeerTrader::kId;
        // The unit carries only the hash of the title. The sign request sends this hash back to
        // the trader to get the text itself.
        seller.shopTitleHash = static_cast<int32_t>(GetNameHash(PeerTrader::kShopTitle));
        std::snprintf(seller.smCharInfo.szName, sizeof seller.smCharInfo.szName, "%s", "Tamsin");
    }
    void ViewTradersShop() {
        // Returns once the trader's answer has opened the window, so the caller can read the
        // viewed items at once.
        ASSERT_EQ(SendShopViewRequest(&OtherUnits[1]), 1);
        ASSERT_TRUE(PumpUntil([] { return PersonalShopViewWindow::isOpen != 0; }));
    }
};

// A potion count beyond the bag's stack is answered with the stack's count, which the
// registration then offers.
TEST_F(PersonalShopTest, TheOwnerCorrectsACountBeyondTheStack) {
    // The correction follows what the bag holds now, not what was registered. With 5 registered
    // and 2 carried, asking for 4 gives 2; with 3 registered and 5 carried, asking for 6 gives 5.
    // A count of zero or below is corrected in the same way instead of being sold.
    struct Case {
        const char* what;
        int registered, carriedNow, asked, corrected;
    } cases[] = {
        {"more than the stack", 3, 3, 5, 3},
        {"more than the stack that shrank below the registration", 5, 2, 4, 2},
        {"more than the stack, which grew past the registration", 3, 5, 6, 5},
        {"none, from a stack that grew past the registration", 3, 5, 0, 5},
        {"less than none", 3, 3, -2, 3},
    };
    int serial = 610;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's offer and also ends the selling that OpenShop switched on,
        // without which the next registration would be refused.
        PersonalShopWindow::Clear();
        const sITEM potions = Make(LIFE_POTION, ++serial, c.registered);
        CarryAndRegister(potions, 1, 50);
        // Changes the bag's stack after registering, so the shop still offers the old count. It
        // has to follow CarryAndRegister, which overwrites the whole slot.
        InventoryWindow::page1[0].info.count = c.carriedNow;
        OpenShop();
        // The price is the total for the count asked, such as 5 * 50 = 250, so the count is the
        // only thing wrong with the request.
        Request(LIFE_POTION, potions, c.asked, 50 * c.asked);
        const sPERSONAL_SHOP_PURCHASE answer = LastAnswer();
        EXPECT_EQ(answer.step, PSHOP_BUY_COUNT);
        EXPECT_EQ(answer.count, c.corrected);
        EXPECT_EQ(LastTaken(MSG_PSHOP_BUY).Word(8), BUYER_ID) << "to the buyer";
        EXPECT_EQ(InventoryWindow::page1[0].info.count, c.carriedNow) << "nothing sold";
        EXPECT_EQ(PlayerInfo->money, 1000);
        EXPECT_EQ(PersonalShopWindow::items[0].info.count, c.corrected) << "what stays offered";
        EXPECT_EQ(PersonalShopData.records[0].info.count, c.corrected) << "what the next viewer sees";
    }

    const sITEM potions = Make(LIFE_POTION, 619, 3);
    PersonalShopWindow::Clear();
    CarryAndRegister(potions, 1, 50);
    OpenShop();
    // Selling none for a total of 0 would leave the money at 1000 as well, so the step in the
    // answer is what tells a refusal from a sale.
    Request(LIFE_POTION, potions, 0, 0);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_COUNT) << "no count is no purchase either";
    EXPECT_EQ(PlayerInfo->money, 1000);
}

// The bag's stack may grow or shrink after the potions were registered: a sale lowers the
// registration by what was sold, never above what the bag still holds, and a registration with
// nothing left to offer goes while the rest of the stack stays carried.
TEST_F(PersonalShopTest, ASaleFromAStackThatChangedSinceRegisteringKeepsTheRegistrationTrue) {
    // The bag loses what was bought. The offer becomes the registered count less the sale, not
    // below 0 and not above what the bag has left. With 3 registered, 5 carried and 4 bought, 1
    // stays in the bag and 0 on offer. With 5 registered, 4 carried and 3 bought, 2 would remain
    // on offer, but the bag holds just 1.
    struct Case {
        const char* what;
        int registered, carriedNow, bought, bagAfter, offeredAfter;
    } cases[] = {
        {"the stack grew: all that was offered is sold", 3, 5, 3, 2, 0},
        {"the stack grew: part of the offer is sold", 3, 5, 2, 3, 1},
        {"more than was registered, as the stack holds them", 3, 5, 4, 1, 0},
        {"the stack shrank below what stays offered", 5, 4, 3, 1, 1},
    };
    int serial = 640;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonalShopWindow::Clear();
        // These cases really sell, so the money of the last one has to go before the sum is
        // checked: 4 bought at 50 gives 1200.
        PlayerInfo->money = 1000;
        const sITEM potions = Make(LIFE_POTION, ++serial, c.registered);
        CarryAndRegister(potions, 1, 50);
        InventoryWindow::page1[0].info.count = c.carriedNow;
        OpenShop();
        Request(LIFE_POTION, potions, c.bought, 50 * c.bought);
        EXPECT_EQ(LastAnswer().step, PSHOP_BUY_DONE);
        EXPECT_EQ(PlayerInfo->money, 1000 + 50 * c.bought);
        EXPECT_EQ(InventoryWindow::page1[0].inUse, 1) << "the rest stays in the bag";
        EXPECT_EQ(InventoryWindow::page1[0].info.count, c.bagAfter);
        const sITEM& registered = PersonalShopWindow::items[0];
        // An offer that reaches 0 has to vanish from the window's item, the price list and the
        // viewers' record together. An entry left with a count of 0 would still block its bag
        // slot.
        if (c.offeredAfter) {
            EXPECT_EQ(registered.inUse, 1);
            EXPECT_EQ(registered.info.count, c.offeredAfter);
            EXPECT_EQ(PersonalShopData.records[0].info.count, c.offeredAfter) << "what the next viewer sees";
        } else {
            EXPECT_EQ(registered.inUse, 0) << "no registration of nothing";
            EXPECT_EQ(PersonalShopWindow::prices[0], 0) << "the bag slot may be registered again";
            EXPECT_EQ(PersonalShopData.records[0].info.code, 0u) << "nothing is offered to the next viewer";
        }
    }
    // The last case leaves one potion on offer, so this frame, which closes a shop with nothing
    // left, must let it go on selling.
    PersonalShopMain();
    EXPECT_EQ(PersonalShopSelling, 1) << "a registration is left";
}

TEST_F(PersonalShopTest, AStalePriceIsAnsweredWithTheCurrentOne) {
    const sITEM axe = Make(AXE, 620);
    CarryAndRegister(axe, 2, 1000);
    OpenShop();
    // An axe is a single piece and is asked for with a count of 0. The offer of 900 stands for a
    // buyer whose view still shows an older price than the registered 1000.
    Request(AXE, axe, 0, 900);
    const sPERSONAL_SHOP_PURCHASE answer = LastAnswer();
    EXPECT_EQ(answer.step, PSHOP_BUY_PRICE);
    EXPECT_EQ(answer.price, 1000);
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 1) << "nothing sold";
    EXPECT_EQ(PlayerInfo->money, 1000);

    // A potion's total that overflows a 32-bit product is a wrong price, not a cheap one.
    // Registering waits for the shop to stop selling; it then opens again.
    PersonalShopSelling = 0;
    const sITEM potions = Make(LIFE_POTION, 621, 100);
    CarryAndRegister(potions, 3, 50000000);
    OpenShop();
    // 86 * 50000000 is 4300000000. Cut to 32 bits that leaves 4300000000 - 4294967296 = 5032704,
    // which is the sum a product worked out in 32 bits would accept. The total has to be compared
    // in a wider type to notice the difference.
    Request(LIFE_POTION, potions, 86, static_cast<int32_t>(86LL * 50000000LL));
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_PRICE);
    EXPECT_EQ(InventoryWindow::page1[2].info.count, 100);
}

TEST_F(PersonalShopTest, SellingTheLastItemClosesTheShop) {
    const sITEM potions = Make(LIFE_POTION, 630, 3);
    const sITEM axe = Make(AXE, 631);
    CarryAndRegister(potions, 1, 50);
    CarryAndRegister(axe, 2, 400);
    OpenShop();

    // The sales add 100, 50 and 400, so the money goes from 1000 over 1100 and 1150 to 1550.
    Request(LIFE_POTION, potions, 2, 100);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_DONE);
    EXPECT_EQ(InventoryWindow::page1[0].info.count, 1);
    EXPECT_EQ(PlayerInfo->money, 1100);
    EXPECT_EQ(PersonalShopData.records[0].info.count, 1) << "the next viewer sees what is left";
    // The request brings just the id 77, so the name has to come from the unit that SetUp gave
    // this id.
    EXPECT_NE(ChatLine(0).find("Wren"), std::string::npos) << ChatLine(0);

    Request(LIFE_POTION, potions, 1, 50);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_DONE);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    EXPECT_EQ(PersonalShopWindow::prices[0], 0);
    Request(AXE, axe, 0, 400);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_DONE);
    EXPECT_EQ(PlayerInfo->money, 1550);
    EXPECT_EQ(PersonalShopSelling, 1) << "until the next frame";

    // Asked between the last sale and the next frame, while the shop still counts as selling, so
    // the answer is that the item is sold. The same request after PersonalShopMain, at the end of
    // the test, is told that the shop is closed.
    Request(AXE, axe, 0, 400);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_SOLD) << "sold already";

    // Taken before the frame, because closing the empty shop is what sends the title message
    // waited for below.
    const int titles = PeerCount(MSG_PSHOP_TITLE);
    PersonalShopMain();
    EXPECT_EQ(PersonalShopSelling, 0);
    EXPECT_EQ(PersonalShopWindow::isOpen, 1) << "the window stays, empty, to register again";
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);
    ASSERT_TRUE(PeerTook(MSG_PSHOP_TITLE, titles + 1));
    const PeerMessage close = LastTaken(MSG_PSHOP_TITLE);
    EXPECT_EQ(close.Word(8), 0) << "the empty title closes the shop";

    Request(AXE, axe, 0, 400);
    EXPECT_EQ(LastAnswer().step, PSHOP_BUY_CLOSED);
}

TEST_F(PersonalShopTest, ContentsOfTheFull4000PackedBytesReachTheViewerWhole) {
    auto data = std::make_unique<sPERSONAL_SHOP_DATA>();
    std::memset(static_cast<void*>(data.get()), 0, sizeof *data);
    auto* bytes = reinterpret_cast<uint8_t*>(data.get());
    // Looks for contents that pack to exactly the limit by making the stretch of nonzero bytes one
    // longer on each pass. The values run from 1 to 200 and start over, so no two neighbours are
    // equal and run-length packing finds no repeats to shorten there. The zeros behind the stretch
    // pack small.
    int literal = 3700;
    for (; literal < 4100; ++literal) {
        for (int i = 0; i < literal; ++i)
            bytes[4 + i] = static_cast<uint8_t>(1 + i % 200);
        // Sized by the packing bound and not by the limit, because a pass may pack to more than
        // the limit.
        std::vector<uint8_t> out(GetRLEPackedBound(static_cast<int>(sizeof *data)));
        if (EncodeRLE(data.get(), out.data(), static_cast<int>(sizeof *data)) == PSHOP_DATA_LIMIT) break;
    }
    // The loop ends at 4100 only if no length hit the limit exactly, and then the rest of the test
    // would prove nothing.
    ASSERT_LT(literal, 4100);
    ASSERT_EQ(OpenPersonalShop("Full", data.get()), 1);
    // A viewer's request as the server relays it, with the owner's id at byte 8 and the viewer's
    // at byte 16.
    Bytes view = Message(MSG_PSHOP_VIEW, 24);
    Put(view, 8, static_cast<int32_t>(kOwnId));
    Put(view, 16, BUYER_ID);
    ASSERT_TRUE(peer->Push(1, {view}));
    ASSERT_TRUE(PeerTook(MSG_PSHOP_DATA));
    const PeerMessage sent = LastTaken(MSG_PSHOP_DATA);
    // The message is 48 bytes longer than the packed contents. Part of that is the header in
    // front, and whatever follows the contents has to be zero.
    ASSERT_EQ(sent.bytes.size(), static_cast<size_t>(PSHOP_DATA_LIMIT + 48));
    for (size_t i = PSHOP_DATA_HEADER + PSHOP_DATA_LIMIT; i < sent.bytes.size(); ++i)
        EXPECT_EQ(sent.bytes[i], 0) << "the tail is zero, at " << i;
}

TEST_F(PersonalShopTest, TheTradersShopIsViewedAndHisRuneBought) {
    PeerTrader trader;
    MeetTrader(trader);
    ViewTradersShop();
    const sITEM& rune = PersonalShopViewWindow::items[0];
    ASSERT_EQ(rune.inUse, 1);
    EXPECT_EQ(rune.info.code, PeerTrader::kItemCode);
    EXPECT_EQ(PersonalShopViewWindow::ownerId, PeerTrader::kId);
    EXPECT_EQ(TradeWindow::portraitHeld, 1);

    // This only opens confirm box 18. The yes sends the purchase, and money and bag change when
    // the trader's answer arrives, which is why the test pumps messages before it looks.
    ASSERT_EQ(BuyFromPersonalShop(0), 1);
    EXPECT_EQ(ConfirmBoxes[18].open, 1);
    MessageBoxWindow::OnConfirmYes(18);
    ASSERT_TRUE(PumpUntil([] { return InventoryWindow::CountItems(PeerTrader::kItemCode, 0) == 1; }));
    EXPECT_EQ(PlayerInfo->money, 1000 - PeerTrader::kShopPrice);
    // The bought rune's block is the record's, its word at +204 with it.
    const int slot = InventoryWindow::FindItemSlot(PeerTrader::kItemCode, 0);
    ASSERT_GE(slot, 1);
    // Slots count from 1 and run on from the first page into the second, so INVENTORY_PAGE_SLOTS +
    // 1 is page2[0].
    const sITEM& bought = slot > INVENTORY_PAGE_SLOTS
                              ? InventoryWindow::page2[slot - 1 - INVENTORY_PAGE_SLOTS]
                              : InventoryWindow::page1[slot - 1];
    // In the view this same word holds the asking price. An item copied from the view instead of
    // from the record would bring the price into the bag.
    EXPECT_EQ(bought.info.reserved204, PeerTrader::kItemWord204);
    EXPECT_EQ(PersonalShopViewWindow::items[0].inUse, 0) << "gone from the view";
    EXPECT_EQ(PersonalShopViewWindow::data.records[0].info.code, 0u);

    // The sign the trader's title brings, bounded by its field.
    OtherUnits[1].shopSignText[0] = 0;
    ASSERT_EQ(SendAreaCommand(MSG_PSHOP_SIGN, PeerTrader::kId, OtherUnits[1].shopTitleHash, 0, 0), 1);
    ASSERT_TRUE(PumpUntil([] { return OtherUnits[1].shopSignText[0] != 0; }));
    EXPECT_STREQ(OtherUnits[1].shopSignText, "Tamsin: Runes from the harbour");
}

TEST_F(PersonalShopTest, AnAnswerFromAnotherSellerOrForAnotherPurchaseIsIgnored) {
    PeerTrader trader;
    MeetTrader(trader);
    ViewTradersShop();
    // A copy, because the purchase empties the slot in the view and the code is compared once more
    // at the end.
    const sITEM rune = PersonalShopViewWindow::items[0];
    ASSERT_EQ(BuyFromPersonalShop(0), 1);
    // Buying has filled the pending purchase, but the box is not confirmed, so nothing has been
    // sent. The answers below are built from it and match it in everything but the values each
    // case changes.
    sPERSONAL_SHOP_PURCHASE done = PersonalShopPurchase;
    done.step = PSHOP_BUY_DONE;
    // The first row differs from a valid sale in its sender alone, and the last in its price
    // alone. The middle row would cut the offered price to 1 if the sender were not checked.
    struct Case {
        const char* what;
        int32_t sender;
        int32_t price;
        int step;
    } cases[] = {
        {"another seller's sale", 555, PeerTrader::kShopPrice, PSHOP_BUY_DONE},
        {"another seller's price change", 555, 1, PSHOP_BUY_PRICE},
        {"a sale at another price than asked", PeerTrader::kId, 999, PSHOP_BUY_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sPERSONAL_SHOP_PURCHASE answer = done;
        answer.price = c.price;
        answer.step = c.step;
        const Bytes m = BytesOf(MakePersonalShopPurchase(static_cast<int32_t>(kOwnId), c.sender, answer));
        // An ignored answer leaves nothing to see, so the test waits until the message has been
        // dispatched. Otherwise the checks below could pass before it was even handled.
        const size_t before = CountDispatched(MSG_PSHOP_BUY);
        ASSERT_TRUE(peer->Push(1, {m}));
        ASSERT_TRUE(PumpUntilDispatched(MSG_PSHOP_BUY, before + 1));
        EXPECT_EQ(PlayerInfo->money, 1000);
        EXPECT_EQ(InventoryWindow::CountItems(PeerTrader::kItemCode, 0), 0);
        EXPECT_EQ(PersonalShopViewWindow::data.records[0].price, PeerTrader::kShopPrice);
        // Row 39 is the message that a changed price opens.
        EXPECT_EQ(MessageRows[39].open, 0);
    }
    // The owner's own answer still counts.
    ASSERT_EQ(SendViewedShopPurchase(), 1);
    ASSERT_TRUE(PumpUntil([] { return InventoryWindow::CountItems(PeerTrader::kItemCode, 0) == 1; }));
    EXPECT_EQ(PlayerInfo->money, 1000 - PeerTrader::kShopPrice);
    EXPECT_EQ(rune.info.code, PeerTrader::kItemCode);
}

// The owner's refusals as the buyer's client shows them: nothing is paid or added, each shows
// its message, and a corrected price or count is what the view offers from then on.
TEST_F(PersonalShopTest, TheBuyerShowsEachRefusalOfTheOwner) {
    auto data = std::make_unique<sPERSONAL_SHOP_DATA>();
    std::memset(static_cast<void*>(data.get()), 0, sizeof *data);
    data->records[0].info = Make(AXE, 801).info;
    data->records[0].price = 300;
    // Places are pixel positions. The grid begins at 21, 86 and its cells are 22 pixels wide, so x
    // = 65 is two cells further right.
    data->records[0].x = 21;
    data->records[0].y = 86;
    data->records[1].info = Make(LIFE_POTION, 802, 4).info;
    data->records[1].price = 10;
    data->records[1].x = 65;
    data->records[1].y = 86;
    // The message is the row that has to open, and the last two values are what the view offers
    // afterwards. A price change replaces the record's price, here 300 by 250. A count correction
    // replaces the count only: its answer carries 50, the total for the five asked, while the
    // record keeps the price of 10 for one.
    struct Case {
        const char* what;
        int index, step, count, price, message;
        int recordCount, recordPrice;
    } cases[] = {
        {"already sold", 0, PSHOP_BUY_SOLD, 0, 300, 31, 0, 300},
        {"the shop closed", 0, PSHOP_BUY_CLOSED, 0, 300, 32, 0, 300},
        {"the seller is gone", 0, PSHOP_BUY_NO_SELLER, 0, 300, 33, 0, 300},
        {"the price changed", 0, PSHOP_BUY_PRICE, 0, 250, 39, 0, 250},
        {"5 asked of a stack of 3", 1, PSHOP_BUY_COUNT, 3, 50, 34, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Receiving the contents again undoes the correction of the previous case, and clearing
        // the rows makes sure that the message found below belongs to this one.
        ASSERT_EQ(ReceivePersonalShop(PeerTrader::kId, data.get()), 1);
        std::memset(MessageRows, 0, sizeof MessageRows);
        ASSERT_EQ(BuyFromPersonalShop(c.index), 1);
        if (c.index == 1) {
            // What the count box's OK asks for: five at the unit price.
            PersonalShopPurchase.count = 5;
            PersonalShopPurchase.price = 50;
        }
        // Starts from the pending purchase, so that the client recognises the refusal as meant for
        // it. Only the step, the count and the price are the owner's.
        sPERSONAL_SHOP_PURCHASE answer = PersonalShopPurchase;
        answer.step = c.step;
        answer.count = c.count;
        answer.price = c.price;
        const Bytes m =
            BytesOf(MakePersonalShopPurchase(static_cast<int32_t>(kOwnId), PeerTrader::kId, answer));
        const size_t before = CountDispatched(MSG_PSHOP_BUY);
        ASSERT_TRUE(peer->Push(1, {m}));
        ASSERT_TRUE(PumpUntilDispatched(MSG_PSHOP_BUY, before + 1));
        EXPECT_EQ(MessageRows[c.message].open, 1);
        EXPECT_EQ(PlayerInfo->money, 1000);
        EXPECT_EQ(InventoryWindow::CountItems(AXE, 0) + InventoryWindow::CountItems(LIFE_POTION, 0), 0);
        const sPERSONAL_SHOP_RECORD& record = PersonalShopViewWindow::data.records[c.index];
        const sITEM& viewed = PersonalShopViewWindow::items[c.index];
        EXPECT_EQ(record.price, c.recordPrice);
        EXPECT_EQ(viewed.info.reserved204, c.recordPrice) << "the asking price the view shows";
        if (c.index == 1) {
            EXPECT_EQ(record.info.count, c.recordCount);
            EXPECT_EQ(viewed.info.count, c.recordCount);
        }
    }
}

TEST_F(PersonalShopTest, ReceivedContentsShowOnlyRecordsThatMakeSense) {
    auto data = std::make_unique<sPERSONAL_SHOP_DATA>();
    std::memset(static_cast<void*>(data.get()), 0, sizeof *data);
    // Each hidden row has one thing wrong with it, and the rows on the grid lie at least 44 pixels
    // apart, so that a record is not hidden merely because another covers its place.
    struct Case {
        const char* what;
        uint32_t code;
        int count, price, x, y;
        bool shown;
    } cases[] = {
        {"an item at its place", AXE, 0, 10, 21, 86, true},
        {"a potion stack", LIFE_POTION, 4, 10, 65, 86, true},
        {"no price: an empty record", AXE, 0, 0, 21, 130, false},
        {"a negative price", AXE, 0, -5, 21, 174, false},
        {"a potion without a count", LIFE_POTION, 0, 10, 109, 86, false},
        {"a place far off the grid", AXE, 0, 10, 30000, 86, false},
        {"a code without a definition", 0x7F7F7F00u, 0, 10, 153, 86, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        sPERSONAL_SHOP_RECORD& r = data->records[i++];
        r.info = Make(c.code, 700 + i, c.count).info;
        r.price = c.price;
        // 30000 still fits into 16 bits, so the record really carries a place off the grid and not
        // a wrapped value that might lie on it.
        r.x = static_cast<int16_t>(c.x);
        r.y = static_cast<int16_t>(c.y);
    }
    ASSERT_EQ(ReceivePersonalShop(PeerTrader::kId, data.get()), 1);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A record and its item in the view share the same index, so each row is checked at the
        // position it was filled in.
        EXPECT_EQ(PersonalShopViewWindow::items[i++].inUse != 0, c.shown);
    }

    // A contents message whose packed stream claims more than arrived is dropped whole.
    PersonalShopViewWindow::Clear();
    // Only 16 bytes follow the header, while the length written there says 5000. The view was
    // closed just before, so if it is still closed afterwards, nothing of the message was used.
    Bytes m = Message(MSG_PSHOP_DATA, PSHOP_DATA_HEADER + 16);
    Put(m, 8, PeerTrader::kId);
    Put(m, PSHOP_DATA_HEADER, 5000); // the stream's stored length
    ASSERT_TRUE(peer->Push(1, {m}));
    ASSERT_TRUE(PumpUntilDispatched(MSG_PSHOP_DATA));
    EXPECT_EQ(PersonalShopViewWindow::isOpen, 0);
}

TEST_F(PersonalShopTest, TheButtonsOpenTheShopWithItsTitleAndTheExitGivesItUpOrHidesIt) {
    ScopedValue<int> mouseX{FrameMouseX, 0}, mouseY{FrameMouseY, 0};
    // The title is read from the window text of the chat field, so a real edit control is needed.
    // Without WS_VISIBLE it does not appear on the screen.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    ScopedValue<HWND> chatEdit{ChatEdit, edit};
    ScopedValue<HWND> activeEdit{ActiveChatEdit, nullptr};
    WindowSlideOffsets[8].offset = 384; // slid fully in: the window's left edge at 0
    // Runs a frame at the new mouse position before the click, because PersonalShopMain finds the
    // button under the mouse and the click acts on what it found.
    const auto click = [](int x, int y) {
        FrameMouseX = x;
        FrameMouseY = y;
        PersonalShopMain();
        return PersonalShopLButtonDown(x, y);
    };
    PersonalShopWindow::isOpen = 1;
    ASSERT_EQ(click(250, 240), 1) << "start";
    EXPECT_EQ(MessageRows[30].open, 1) << "nothing to sell";
    EXPECT_EQ(PersonalShopTitleBoxOpen, 0);

    const sITEM axe = Make(AXE, 640);
    // Prices are kept by bag slot and items by place in the shop: slot 4 has its price in
    // prices[3], while the axe, as the first offer, is items[0]. The checks at the end of the test
    // rely on both.
    CarryAndRegister(axe, 4, 900);
    ASSERT_EQ(click(250, 240), 1);
    ASSERT_EQ(PersonalShopTitleBoxOpen, 1) << "the title box";
    EXPECT_EQ(ActiveChatEdit, edit) << "the chat field takes the keys for the title";
    SetWindowTextA(edit, "Axes");
    // The title is taken over during a frame, so setting the text alone would not change it yet.
    PersonalShopMain();
    EXPECT_STREQ(PersonalShopTitle, "Axes") << "read from the chat field";
    EXPECT_EQ(click(420, 330), 1) << "cancel";
    EXPECT_EQ(PersonalShopTitleBoxOpen, 0);
    EXPECT_EQ(ActiveChatEdit, nullptr) << "the chat field is given back";
    EXPECT_EQ(PersonalShopSelling, 0);
    ASSERT_EQ(click(250, 240), 1);
    SetWindowTextA(edit, "Axes");
    // No extra frame is needed here, since click runs one that reads the title before the button
    // is pressed.
    EXPECT_EQ(click(350, 330), 1) << "OK";
    EXPECT_EQ(ActiveChatEdit, nullptr);
    EXPECT_EQ(PersonalShopSelling, 1);
    EXPECT_STREQ(PlayerUnit->shopSignText, "Maren: Axes");
    ASSERT_TRUE(PeerTook(MSG_PSHOP_TITLE));

    // The same exit is clicked twice in this test. While the shop sells, it hides the window and
    // keeps the offers; after the stop button it drops them together with their prices.
    EXPECT_EQ(click(310, 270), 1) << "the exit of a selling shop";
    EXPECT_EQ(PersonalShopWindow::isOpen, 0);
    EXPECT_EQ(PersonalShopWindow::items[0].inUse, 1) << "only hidden";
    EXPECT_EQ(click(40, 250), 1) << "its button";
    EXPECT_EQ(PersonalShopWindow::isOpen, 1);

    EXPECT_EQ(click(280, 240), 1) << "stop";
    EXPECT_EQ(PersonalShopSelling, 0);
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);
    EXPECT_EQ(click(310, 270), 1) << "the exit of a shop that does not sell";
    EXPECT_EQ(PersonalShopWindow::items[0].inUse, 0) << "given up";
    EXPECT_EQ(PersonalShopWindow::prices[3], 0);
    DestroyWindow(edit);
}

TEST_F(PersonalShopTest, ALeftClickPurchaseWaitsForTheThrottle) {
    ScopedValue<int> mouseX{FrameMouseX, 0}, mouseY{FrameMouseY, 0};
    PeerTrader trader;
    MeetTrader(trader);
    ViewTradersShop();
    WindowSlideOffsets[9].offset = 384;
    const sITEM& rune = PersonalShopViewWindow::items[0];
    // Five pixels in from the corner puts the mouse on the rune's picture, wherever the view has
    // placed it.
    FrameMouseX = rune.x + 5;
    FrameMouseY = rune.y + 5;
    PersonalShopMain();
    // The hovered item counts from 1, so items[0] shows up as 1, which leaves 0 free for no item.
    ASSERT_EQ(PersonalShopViewWindow::hoveredItem, 1);
    EXPECT_EQ(PersonalShopViewWindow::hoveredPrice, PeerTrader::kShopPrice);
    ASSERT_EQ(PersonalShopLButtonDown(FrameMouseX, FrameMouseY), 1);
    EXPECT_EQ(ConfirmBoxes[18].open, 1);
    // Closed without an answer, so that an open box further down can only come from a later click.
    CloseConfirmBox(18);
    // Starting at 1, this runs one frame fewer than the wait needs, so the next click must still
    // be refused. The single frame after that check completes the wait.
    for (int frame = 1; frame < PERSONAL_SHOP_CLICK_FRAMES; ++frame)
        PersonalShopMain();
    EXPECT_EQ(PersonalShopLButtonDown(FrameMouseX, FrameMouseY), 0) << "still throttled";
    EXPECT_EQ(ConfirmBoxes[18].open, 0);
    PersonalShopMain();
    EXPECT_EQ(PersonalShopLButtonDown(FrameMouseX, FrameMouseY), 1);
    EXPECT_EQ(ConfirmBoxes[18].open, 1);
    CloseConfirmBox(18);
    // This follows directly on a left-click purchase, when another left click would still be held
    // back.
    EXPECT_EQ(PersonalShopRButtonDown(FrameMouseX, FrameMouseY), 1) << "a right click needs no wait";
    EXPECT_EQ(ConfirmBoxes[18].open, 1);
}

TEST_F(PersonalShopTest, ThePriceBoxOpensOnlyForWhatTheShopMaySellAndHasRoomFor) {
    const sITEM axe = Make(AXE, 650);
    InventoryWindow::page1[0] = axe;
    InventoryWindow::page1[1] = Make(0x08060100, 651); // a puzzle piece
    ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[1], 2), 1);
    // An item that may not be sold opens row 59 in place of the price box, and the record stays
    // with the mouse so the player can put it back.
    EXPECT_EQ(OpenShopPriceBox(&ShopRegisterItem.item), 0);
    EXPECT_EQ(MessageRows[59].open, 1);
    EXPECT_EQ(AmountBoxes[10].open, 0);
    EXPECT_EQ(ShopRegisterItem.item.inUse, 1) << "it stays at the mouse";

    // Takes the place of the puzzle piece that was still held. The bag slot is stored counting
    // from 1.
    ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[0], 1), 1);
    EXPECT_EQ(ShopRegisterItem.item.info.reserved68, 1) << "its bag slot";
    EXPECT_EQ(ShopRegisterItem.item.info.serial, axe.info.serial);
    ASSERT_EQ(OpenShopPriceBox(&ShopRegisterItem.item), 1);
    EXPECT_EQ(AmountBoxes[10].open, 1);

    // A full grid has no place for it.
    for (sITEM& item : PersonalShopWindow::items) {
        // Each entry has a picture of 9 by 9 cells, or 198 by 198 pixels, at the grid's corner, so
        // no place is left for another item.
        item = Make(AXE, 652);
        item.pixelWidth = 9 * 22;
        item.pixelHeight = 9 * 22;
        item.x = 21;
        item.y = 86;
    }
    ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[0], 1), 1);
    // With no room, row 0 opens and the record is released, unlike an item of a refused kind,
    // which stays held.
    EXPECT_EQ(OpenShopPriceBox(&ShopRegisterItem.item), 0);
    EXPECT_EQ(MessageRows[0].open, 1);
    EXPECT_EQ(ShopRegisterItem.item.inUse, 0) << "the record is let go";
}

TEST_F(PersonalShopTest, TheClickAfterThePickDropsTheItemWhereTheMouseIs) {
    ScopedValue<int32_t> clickKeeps{InventoryWindowState.clickKeepsHeld};
    PersonalShopWindow::isOpen = 1;
    WindowSlideOffsets[8].offset = 384; // the own window fully in, at 0
    InventoryWindow::page1[0] = Make(AXE, 670);
    InventoryWindow::page1[1] = Make(0x08060100, 671); // a puzzle piece
    // Where the dropped item's top left corner stands: the item hangs centred on the mouse.
    struct Case {
        const char* what;
        int slot, x, y;
        int priceBox, notForSale, stays;
    } cases[] = {
        {"on the grid", 1, 80, 120, 1, 0, 1},
        {"half a cell left of and above the grid", 1, 10, 75, 1, 0, 1},
        {"one more to the left", 1, 9, 75, 0, 0, 0},
        {"one more up", 1, 10, 74, 0, 0, 0},
        {"at the grid's right end", 1, 218, 283, 1, 0, 1},
        {"past its right end", 1, 219, 120, 0, 0, 0},
        {"below it", 1, 80, 284, 0, 0, 0},
        {"what a personal shop may not sell", 2, 80, 120, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmountBoxes[10].open = 0;
        MessageRows[59].open = 0;
        ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[c.slot - 1], c.slot), 1);
        // Adds half the picture's size, because the item hangs centred on the mouse. That puts its
        // top left corner at the case's x and y, whatever size the axe has.
        const int mouseX = c.x + ShopRegisterItem.item.pixelWidth / 2;
        const int mouseY = c.y + ShopRegisterItem.item.pixelHeight / 2;
        // The press that picked it is no drop; the place it was carried to goes stale on release.
        ShopRegisterItem.item.x = ShopRegisterItem.item.y = 600;
        // Until the button is released, a press still belongs to the pick, so it must not open the
        // price box. The stored position of 600 lies outside the grid, so a drop that used it
        // instead of the mouse would fail the cases on the grid.
        PersonalShopLButtonDown(mouseX, mouseY);
        EXPECT_EQ(AmountBoxes[10].open, 0) << "the pick still runs";
        InventoryWindow::LButtonUp(mouseX, mouseY);
        // The click is taken even when the drop misses the grid. Such a miss opens nothing and
        // releases the held record.
        EXPECT_EQ(PersonalShopLButtonDown(mouseX, mouseY), 1) << "the drop takes the click";
        EXPECT_EQ(AmountBoxes[10].open, c.priceBox);
        EXPECT_EQ(MessageRows[59].open, c.notForSale);
        EXPECT_EQ(ShopRegisterItem.item.inUse, c.stays);
    }
    // The price given, the item is registered at the first free place.
    AmountBoxes[10].open = 0;
    ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[0], 1), 1);
    InventoryWindow::LButtonUp(0, 0);
    // The drop point only has to be on the grid. The item dropped at 150, 200 is registered at 21,
    // 86 all the same, and the price box does not keep the point.
    ASSERT_EQ(PersonalShopLButtonDown(150, 200), 1);
    ASSERT_EQ(AmountBoxes[10].open, 1);
    ASSERT_EQ(RegisterPersonalShopItem(500), 1);
    EXPECT_EQ(PersonalShopWindow::items[0].inUse, 1);
    EXPECT_EQ(PersonalShopWindow::items[0].x, 21);
    EXPECT_EQ(PersonalShopWindow::items[0].y, 86);
    EXPECT_EQ(PersonalShopWindow::prices[0], 500);
    EXPECT_EQ(ShopRegisterItem.item.inUse, 0);
}

TEST_F(PersonalShopTest, TheViewedShopsBuyButtonKeepsTheBuyCursor) {
    ScopedValue<int32_t> cursor{ShopCursorMode, SHOP_CURSOR_NORMAL};
    ScopedValue<int> frameX{FrameMouseX, 283}, frameY{FrameMouseY, 273}; // inside button 4
    ScopedValue<int32_t> viewOpen{PersonalShopViewWindow::isOpen, 1};
    WindowSlideOffsets[9].offset = 384;
    // The frame has to come first, because it finds the button under the mouse that the click
    // below depends on.
    PersonalShopMain();
    ASSERT_EQ(PersonalShopViewButton, SHOP_BUTTON_BUY);
    // The click goes to the handler of ShopWindow, whose own window is closed here. It must still
    // take the buy cursor from the button found in the viewed shop.
    ShopWindow::LButtonDown(FrameMouseX, FrameMouseY);
    EXPECT_EQ(ShopCursorMode, SHOP_CURSOR_BUY);
}

TEST_F(PersonalShopTest, NothingIsRegisteredWhileTheShopSells) {
    const sITEM axe = Make(AXE, 655);
    CarryAndRegister(axe, 1, 100);
    OpenShop();
    InventoryWindow::page1[1] = Make(AXE, 656);
    EXPECT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[1], 2), 0) << "the pick is refused";
    EXPECT_EQ(ShopRegisterItem.item.inUse, 0);

    // A price box left open from before the shop opened registers nothing either.
    PersonalShopSelling = 0;
    ASSERT_EQ(MakeShopRegisterRecord(&InventoryWindow::page1[1], 2), 1);
    PersonalShopSelling = 1;
    EXPECT_EQ(RegisterPersonalShopItem(300), 0);
    EXPECT_EQ(PersonalShopWindow::prices[1], 0);
    // Counts the items at all places, since a wrongly accepted item would go to the first free one
    // and not to a place fixed by its bag slot.
    int registered = 0;
    for (const sITEM& item : PersonalShopWindow::items)
        registered += item.inUse;
    EXPECT_EQ(registered, 1);
}

TEST_F(PersonalShopTest, AShopGivenUpWhileSellingClosesForTheViewers) {
    CarryAndRegister(Make(AXE, 660), 1, 100);
    OpenShop();
    ASSERT_NE(PlayerUnit->shopTitleHash, 0);
    PersonalShopWindow::Clear(); // the window manager's close-all
    EXPECT_EQ(PersonalShopSelling, 0);
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);
    // Opening the shop already sent one title message, so the one that closes it is the second.
    ASSERT_TRUE(PeerTook(MSG_PSHOP_TITLE, 2));
    EXPECT_EQ(LastTaken(MSG_PSHOP_TITLE).Word(8), 0) << "the empty title";
}

TEST(PersonalShopRulesTest, TheRemainingGoldCapCountsMoneyAndPrices) {
    smUNITINFO info{};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo, &info};
    // The result is a cap less the money and less the total, and it may be negative. In tier 0 the
    // cap is (level - 9) * 200000 for the levels used: 200000 at level 10, 400000 at 11 and
    // 2200000 at 20. For level 10, 200000 - 150000 - 60000 gives -10000. Tiers 1 to 4 have caps of
    // 10, 50, 100 and 150 million, and tier 9 gives 0.
    struct Case {
        int level, tier, money;
        int64_t total, remaining;
    } cases[] = {
        {10, 0, 150000, 60000, -10000},    {20, 0, 0, 0, 11 * 200000},
        {60, 4, 100000000, 0, 50000000},   {11, 0, 100000, 300000, 0},
        {20, 1, 1000000, 500000, 8500000}, {20, 2, 0, 0, 50000000},
        {20, 3, 0, 100, 99999900},         {60, 9, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Only the total is passed as an argument. Level, tier and money are read through
        // PlayerInfo, which points at this local structure during the test.
        info.level = c.level;
        info.classTier = c.tier;
        info.money = c.money;
        EXPECT_EQ(GoldCapRemaining(c.total), c.remaining) << c.level << " " << c.tier;
    }
    // Some of these codes mark where a refused range ends: 0x02013E00 is refused and 0x02013F00 is
    // sold, just as 0x08040700 is refused and 0x08040900 is sold.
    struct Code {
        uint32_t code;
        bool sells;
    } codes[] = {
        {0x08060100, false}, {0x02012F00, false}, {0x02013E00, false}, {0x02013F00, true},
        {0x02054600, false}, {0x03023200, false}, {0x03053100, false}, {0x03013400, false},
        {0x08040700, false}, {0x08040900, true},  {0x01010100, true},
    };
    for (const Code& c : codes)
        EXPECT_EQ(PersonalShopCanSell(c.code) != 0, c.sells) << std::hex << c.code;
    // Every index of the families that hold refused codes, against the refused ones as listed.
    struct Family {
        uint32_t family;
        // To refuse nothing, a list needs an entry that matches no index. 0xFFFFFFFF serves for
        // that, as the indices tried below end at 0xFF00.
        std::vector<uint32_t> refused; // empty: the whole family
    } families[] = {
        {0x08060000, {}},
        {0x08070000, {}},
        {0x02010000, {}},
        {0x02050000, {}},
        {0x02020000, {0x2F00, 0x3000, 0x3100, 0x3200}},
        {0x03020000, {0x2F00, 0x3000, 0x3100, 0x3200}},
        {0x03050000, {0x3000, 0x3100}},
        {0x03010000, {0x3400}},
        {0x08040000, {0x0700, 0x0800}},
        {0x01010000, {0xFFFFFFFF}}, // a family with nothing refused
    };
    // Fills the lists of 0x02010000 and 0x02050000, which are found by their position, so
    // reordering the table would break this. Both get the 16 indices from 0x2F00 to 0x3E00, then
    // 0x4600 and 0x4700. Left empty, they would count as refused altogether.
    for (uint32_t index = 0x2F00; index <= 0x3E00; index += 0x100)
        for (Family* f : {&families[2], &families[3]})
            f->refused.push_back(index);
    for (Family* f : {&families[2], &families[3]}) {
        f->refused.push_back(0x4600);
        f->refused.push_back(0x4700);
    }
    for (const Family& f : families) {
        // Goes through all 256 indices of a family, so a code refused by mistake is noticed as
        // well as one that slips through.
        for (uint32_t index = 0; index <= 0xFF00; index += 0x100) {
            const bool refused =
                f.refused.empty() || std::find(f.refused.begin(), f.refused.end(), index) != f.refused.end();
            EXPECT_EQ(PersonalShopCanSell(f.family | index) != 0, !refused) << std::hex << (f.family | index);
        }
    }
}

} // namespace
} // namespace net_test
