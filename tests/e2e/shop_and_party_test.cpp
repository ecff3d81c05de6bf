// Two new characters in the home town against the project's own server, each in a client process
// of his own (Tamsin here, Oriel in this program run again on his half of the scenario), do what
// players do together beside a trade:
// - a personal shop: Tamsin buys a hatchet at Maren's, puts it up in her own shop at a price and
//   opens the shop with a title; Oriel walks up, opens her shop with a click on her and buys the
//   hatchet, every step clicked in the shop windows and the boxes. Both clients, and both records
//   the server keeps once it stopped, show the hatchet and the gold moved, nothing made or lost;
// - a party: each declines the welcome gift the server offers as he enters; Tamsin invites Oriel
//   from his portrait, he accepts in the invitation's box, the party window of each shows both; he
//   leaves with the party window's button, and both windows show the party gone.
#include "two_players_fixture.h"

#include "app/hud_overlay.h"
#include "interface/party_window.h"
#include "interface/quest_services.h"
#include "items/personal_shop.h"
#include "support/kept_globals.h"
#include "support/personal_shop_guard.h"

#include <algorithm>
#include <cstring>

namespace e2e {
namespace two_players {

constexpr int kShopPrice = 2500; // the hatchet's asking price in Tamsin's shop
constexpr char kShopTitle[] = "fine tools";
// The boxes' kinds: the own shop's price box and the viewed shop's purchase confirmation.
constexpr int kPriceBox = 10, kBuyConfirm = 18;
// The inventory's button that opens the own shop.
constexpr POINT kOwnShopButton{109, 581};
constexpr int kOwnShopWindow = 8, kViewedShopWindow = 9;
// The party tab's leave button, and the invitation box's OK (its place on the screen).
constexpr int kLeaveButton = 5;
constexpr POINT kInviteOk{PARTY_INVITE_X + 151, PARTY_INVITE_Y + 22};

// The party window's state, emptied for the scenario and put back after.
class PartyGuard : public testing_support::KeptGlobals {
  public:
    PartyGuard() {
        Keep(PartyWindow::memberCount);
        Keep(PartyWindow::memberId);
        Keep(PartyWindow::inviteShown);
        Keep(PartyWindow::inviteName);
        Keep(PartyWindow::inviteId);
        Keep(PartyMemberRows);
        Keep(PartyTabPage);
        ClearKept();
        Keep(PartyWindow::slideState);
        Keep(PartyWindow::tab);
        Keep(PartyPanel);
    }
};

class ShopAndPartyTest : public TwoPlayersFixture {
  protected:
    testing_support::PersonalShopGuard shops;
    PartyGuard party;

    // A shop window's left edge as its slide stands.
    static int ShopWindowLeft(int window) { return WindowSlideOffsets[window].offset - SHOP_SLIDE_FULL; }
    // Frames until the window's slide stopped moving.
    void SlideSettles(int window) {
        int last = INT_MIN, still = 0;
        FramesUntil(
            [&] {
                const int now = ShopWindowLeft(window);
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            10s);
    }
    // The open confirm box's Yes (it stands where the amount boxes' OK does).
    void ConfirmYes(int kind) {
        ASSERT_TRUE(FramesUntil([&] { return ConfirmBoxes[kind].open != 0; })) << "no confirm box " << kind;
        const sCONFIRM_BOX& box = ConfirmBoxes[kind];
        Click(box.x + 56, box.y + 104);
        ASSERT_TRUE(FramesUntil([&] { return ConfirmBoxes[kind].open == 0; }));
    }

    // The carried hatchet put up in the own shop at the price, and the shop opened with its title:
    // the inventory's shop button, the hatchet picked from the bag and dropped on the shop's grid,
    // the price typed in its box, the start button, the title typed and its OK.
    void OpenTheShopWithTheHatchet() {
        if (!InventoryWindow::isOpen) Key('V');
        ASSERT_TRUE(FramesUntil([] { return InventoryWindow::isOpen != 0; }));
        Frames(30);
        Click(kOwnShopButton.x, kOwnShopButton.y);
        ASSERT_TRUE(FramesUntil([] { return PersonalShopWindow::isOpen != 0; }))
            << "the inventory's shop button opened nothing";
        SlideSettles(kOwnShopWindow);
        sITEM* inBag = Carried(kHatchet);
        ASSERT_NE(inBag, nullptr);
        const int32_t serial = inBag->info.serial;
        ClickItem(*inBag, 0);
        ASSERT_TRUE(ShopRegisterItem.item.inUse) << "the hatchet was not picked for the shop";
        const int left = ShopWindowLeft(kOwnShopWindow);
        Click(left + SHOP_GRID_LEFT + 44, SHOP_GRID_TOP + 44);
        ASSERT_NO_FATAL_FAILURE(TypeAmountAndOk(kPriceBox, kShopPrice));
        const sITEM* registered = nullptr;
        for (const sITEM& item : PersonalShopWindow::items)
            if (item.inUse && item.info.serial == serial) registered = &item;
        ASSERT_NE(registered, nullptr) << "the hatchet is not put up";
        const sSHOP_RECT& start = ShopButtonRects[1];
        Click(left + (start.x1 + start.x2) / 2, (start.y1 + start.y2) / 2);
        ASSERT_TRUE(FramesUntil([] { return PersonalShopTitleBoxOpen != 0; })) << "no title box";
        Type(kShopTitle);
        Frames(2);
        Click((PSHOP_TITLE_OK_LEFT + PSHOP_TITLE_OK_RIGHT) / 2,
              (PSHOP_TITLE_BUTTON_TOP + PSHOP_TITLE_BUTTON_BOTTOM) / 2);
        ASSERT_TRUE(FramesUntil([] { return PersonalShopSelling != 0; })) << "the shop never opened";
        EXPECT_STREQ(PersonalShopTitleSent, kShopTitle);
    }

    // The party window shown on its party tab with these members, the leader first.
    static std::string PartyShown() {
        std::string out = "slide " + std::to_string(PartyWindow::slideState) + ", tab " +
                          std::to_string(PartyWindow::tab) + ", members:";
        for (int i = 0; i < PartyWindow::memberCount && i < PARTY_MEMBER_MAX; ++i)
            out += std::string(" ") + PartyMemberRows[i].name;
        return out;
    }
    static bool PartyShows(const char* leader, const char* member) {
        return PartyWindow::slideState == PARTY_SLIDE_SHOWN && PartyWindow::tab == 1 &&
               PartyWindow::memberCount == 2 && std::strcmp(PartyMemberRows[0].name, leader) == 0 &&
               std::strcmp(PartyMemberRows[1].name, member) == 0;
    }
    static bool PartyGone() {
        return PartyWindow::memberCount == 0 && PartyMemberRows[0].name[0] == 0 &&
               PartyWindow::slideState != PARTY_SLIDE_SHOWN;
    }
};

TEST_F(ShopAndPartyTest, OneSellsAHatchetFromHerShopTheOtherBuysIt) {
    TheWelcomeGiftIsAPurse();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto second = StartTheSecondPlayer("ShopAndPartyTest.DISABLED_TheShopBuyer");
    testing_support::TestProcess& oriel = *second;
    ASSERT_TRUE(oriel.running());
    auto orielSaid = [&] { return SecondPlayerSaid(oriel); };

    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse()) << ServerLogs();
    ASSERT_NO_FATAL_FAILURE(BuyAHatchet());
    const sITEM* bought = Carried(kHatchet);
    ASSERT_NE(bought, nullptr);
    const sITEMINFO hatchet = bought->info;
    ASSERT_NO_FATAL_FAILURE(WalkTo(kTamsinStands.x, kTamsinStands.y, 60s));
    const int goldBefore = PlayerUnit->smCharInfo.money;
    ASSERT_NO_FATAL_FAILURE(OpenTheShopWithTheHatchet()) << ServerLogs();
    Mark("shop-open");

    // He buys it: her client hands it over and takes the price; the shop, empty, stops.
    ASSERT_TRUE(FramesUntil([] { return Carried(kHatchet) == nullptr; }, 300s))
        << "the hatchet was never sold" << orielSaid() << ServerLogs();
    EXPECT_EQ(PlayerUnit->smCharInfo.money, goldBefore + kShopPrice);
    EXPECT_TRUE(FramesUntil([] { return PersonalShopSelling == 0; })) << "the empty shop still sells";
    const int tamsinGold = PlayerUnit->smCharInfo.money;
    ASSERT_TRUE(FramesUntilMarked("bought-from-shop", 60s)) << orielSaid();

    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_EQ(oriel.Wait(120s), 0) << "the second player's scenario failed" << orielSaid();
    ASSERT_NO_FATAL_FAILURE(StopServer());

    // The server's records: the hatchet once, in his; the gold moved, none made or lost.
    const Held tamsin = RecordHolds(kCharacter), orielHeld = RecordHolds(kSecondCharacter);
    EXPECT_EQ(tamsin.gold, tamsinGold);
    EXPECT_EQ(orielHeld.gold, kPurse - kShopPrice);
    EXPECT_EQ(tamsin.gold + orielHeld.gold, goldBefore + kPurse) << "gold made or lost";
    EXPECT_FALSE(Holds(tamsin, hatchet)) << "the hatchet is still in her record";
    EXPECT_TRUE(Holds(orielHeld, hatchet)) << "the hatchet is not in his record";
}

// The buyer, run by the scenario above in a process of its own (and nowhere else).
TEST_F(ShopAndPartyTest, DISABLED_TheShopBuyer) {
    if (!RunAsTheSecondPlayer()) GTEST_SKIP() << "run by the shop scenario";
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse());
    ASSERT_TRUE(FramesUntilMarked("shop-open", 480s)) << "she never opened her shop";
    ASSERT_NO_FATAL_FAILURE(WalkTo(kOrielStands.x, kOrielStands.y, 240s));

    // Her shop's sign over her; a click on her opens the shop.
    smUNIT* tamsin = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            tamsin = UnitNamed(kCharacter);
            return tamsin && tamsin->shopTitleHash != 0;
        },
        60s))
        << "her shop's sign never showed; " << MonstersShown();
    // The sign the server answers, drawn over her with the pointer away from her.
    MoveTo(4, 4);
    const auto signedOver = [&] {
        const bool listed = std::find(LabelList, LabelList + LabelCount, tamsin) != LabelList + LabelCount;
        return listed && lpHoverChar != tamsin && lpTargetChar != tamsin &&
               std::strstr(tamsin->shopSignText, kShopTitle) != nullptr;
    };
    EXPECT_TRUE(FramesUntil(signedOver, 30s))
        << "no sign drawn over her: \"" << tamsin->shopSignText << "\", labels " << LabelCount;
    ASSERT_TRUE(PressOn(
        tamsin, [] { return PersonalShopViewWindow::isOpen != 0; }, 30s))
        << "her shop never opened: " << pressReport;
    EXPECT_EQ(PersonalShopViewWindow::ownerId, static_cast<int32_t>(tamsin->serverId));
    SlideSettles(kViewedShopWindow);
    const sITEM* offered = nullptr;
    for (const sITEM& item : PersonalShopViewWindow::items)
        if (item.inUse && (item.info.code & kFamilyMask) == kHatchet) offered = &item;
    ASSERT_NE(offered, nullptr) << "her shop shows no hatchet";
    const sITEMINFO hatchet = offered->info;
    const int goldBefore = PlayerUnit->smCharInfo.money;

    // A click on it; the confirmation's Yes.
    ClickItem(*offered, ShopWindowLeft(kViewedShopWindow));
    ASSERT_NO_FATAL_FAILURE(ConfirmYes(kBuyConfirm));
    ASSERT_TRUE(FramesUntil([] { return Carried(kHatchet) != nullptr; }, 30s)) << "the hatchet never came";
    const sITEM* got = Carried(kHatchet);
    EXPECT_EQ(got->info.serial, hatchet.serial);
    EXPECT_EQ(got->info.checksum, hatchet.checksum);
    EXPECT_EQ(PlayerUnit->smCharInfo.money, goldBefore - kShopPrice);
    for (const sITEM& item : PersonalShopViewWindow::items)
        EXPECT_FALSE(item.inUse && item.info.serial == hatchet.serial) << "the shop still shows it";
    Mark("bought-from-shop");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
}

TEST_F(ShopAndPartyTest, OneInvitesTheOtherAcceptsAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto second = StartTheSecondPlayer("ShopAndPartyTest.DISABLED_TheInvitedPlayer");
    testing_support::TestProcess& oriel = *second;
    ASSERT_TRUE(oriel.running());
    auto orielSaid = [&] { return SecondPlayerSaid(oriel); };

    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    // From where a new character enters: on a loaded machine the frames come slowly, and the
    // player walks as far in each as the game's clock moved (at most a tenth of a second).
    ASSERT_NO_FATAL_FAILURE(WalkTo(kTamsinStands.x, kTamsinStands.y, 240s));
    Mark("standing");
    smUNIT* other = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            other = UnitNamed(kSecondCharacter);
            return Marked("standing-too") && other;
        },
        360s))
        << kSecondCharacter << " never came" << orielSaid();

    // His portrait's party button, after a click on him.
    ASSERT_TRUE(PressOn(
        other, [] { return PortraitState.playerButtons && PortraitState.buttonsPlaced; }, 30s))
        << "his portrait's buttons never showed: " << pressReport;
    std::optional<POINT> partyButton;
    for (int y = 0; y < WinSizeY && !partyButton; y += 2)
        for (int x = 0; x < WinSizeX && !partyButton; x += 2)
            if (GetPortraitButtonAt(x, y) == 1) partyButton = POINT{x + 4, y + 4};
    ASSERT_TRUE(partyButton.has_value()) << "the portrait has no party button";
    Click(partyButton->x, partyButton->y);

    // He accepts: her party window comes in with both, she leading.
    ASSERT_TRUE(FramesUntil([] { return PartyShows(kCharacter, kSecondCharacter); }, 60s))
        << "her party window never showed both: " << PartyShown() << orielSaid() << ServerLogs();
    Mark("party-shown");

    // He leaves: her window shows the party gone.
    ASSERT_TRUE(FramesUntil([] { return PartyGone(); }, 60s))
        << "her party window still shows a party: " << PartyShown() << orielSaid() << ServerLogs();
    ASSERT_TRUE(FramesUntilMarked("left", 60s)) << orielSaid();
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_EQ(oriel.Wait(120s), 0) << "the second player's scenario failed" << orielSaid();
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

// The invited player, run by the scenario above in a process of its own (and nowhere else).
TEST_F(ShopAndPartyTest, DISABLED_TheInvitedPlayer) {
    if (!RunAsTheSecondPlayer()) GTEST_SKIP() << "run by the party scenario";
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    ASSERT_TRUE(FramesUntilMarked("standing", 300s)) << "she never came to the meeting place";
    ASSERT_NO_FATAL_FAILURE(WalkTo(kOrielStands.x, kOrielStands.y, 240s));
    Mark("standing-too");

    // Her invitation's box, answered with its OK: his party window comes in with both.
    ASSERT_TRUE(FramesUntil([] { return PartyWindow::inviteShown != 0; }, 120s)) << "she never invited him";
    EXPECT_NE(std::string(PartyWindow::inviteName).find(kCharacter), std::string::npos)
        << PartyWindow::inviteName;
    Click(kInviteOk.x, kInviteOk.y);
    ASSERT_TRUE(FramesUntil([] { return PartyShows(kCharacter, kSecondCharacter); }, 60s))
        << "his party window never showed both: " << PartyShown();
    ASSERT_TRUE(FramesUntilMarked("party-shown", 60s)) << "hers never did";

    // The party tab's leave button.
    const sPARTY_BUTTON& leave = PartyTabPage.buttons[kLeaveButton];
    ASSERT_GT(leave.right, leave.left) << "the party tab has no leave button";
    Click((leave.left + leave.right) / 2, (leave.top + leave.bottom) / 2);
    ASSERT_TRUE(FramesUntil([] { return PartyGone(); }, 60s))
        << "his party window still shows a party: " << PartyShown();
    Mark("left");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
}

} // namespace two_players
} // namespace e2e
