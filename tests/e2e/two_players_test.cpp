// Two new characters in the home town against the project's own server, each in a client process
// of his own: Tamsin (this process) and Oriel (this program run again on the second player's
// scenario below). Each claims the welcome gift the server offers as he enters, made a purse of
// gold here; Tamsin buys a hatchet at Maren's, a few steps from where they enter; the two meet
// before her shop, Tamsin greets Oriel aloud and whispers to him (the line reaches him alone, as a
// whisper; both lines show in the history boxes of both), and they trade the hatchet for gold,
// every step clicked in the trade request box and the trade window, which show their buttons. Afterwards both
// clients, and both records the server keeps once it stopped, show the hatchet and the gold moved, nothing
// made or lost.
//
// The two processes wait on each other through marks in a folder of the scenario: each waits, with
// a bound, for the other's mark while its frames run.
#include "two_players_fixture.h"

#include "items/trade_family.h"
#include "support/trade_guard.h"

namespace e2e {
namespace two_players {

constexpr int kPrice = 1500; // the gold Oriel gives for the hatchet
constexpr char kWhisper[] = "meet me by Maren";
constexpr char kGreeting[] = "well met, Oriel";
// The fills of the sample's trade pictures (tools/make_trade_family_images.py): the request box's
// accept button, lit under the pointer, its decline button, and the trade window's gold button.
constexpr uint32_t kButtonFill = 0x3A4662, kButtonLit = 0x5C709C, kDeclineFill = 0x96342C,
                   kGoldFill = 0xC49C30;

class TwoPlayersTest : public TwoPlayersFixture {
  protected:
    testing_support::TradeGuard trade;

    // The trade's check button, pressed until the own offer shows checked (a change of the
    // partner's offer holds the button a moment).
    void CheckTheOffer() {
        const POINT check{TradeWindowLeft() + 265, TRADE_FAMILY_Y0 + 323};
        int presses = 0;
        ASSERT_TRUE(FramesUntil(
            [&] {
                if (TradeWindow::ownChecked || !TradeWindow::isOpen) return true;
                if (presses++ % 20 == 0) Click(check.x, check.y);
                return false;
            },
            30s))
            << "the check button never took";
    }

    // The trade ends and everything it moved is in place: nothing on the pointer, the window shut.
    void TheTradeEnds() {
        ASSERT_TRUE(FramesUntil([] { return TradeWindow::isOpen == 0; }, 30s))
            << "the trade never ended: ready " << TradeWindow::readySent << " final "
            << TradeWindow::finalConfirmed << " keys " << TradeWindow::partnerKeysReceived << "\n"
            << ServerLogs();
        Frames(20);
        EXPECT_FALSE(HeldItem.inUse);
    }
};

TEST_F(TwoPlayersTest, TwoNewCharactersMeetWhisperAndTradeAHatchetForGold) {
    TheWelcomeGiftIsAPurse();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto second = StartTheSecondPlayer("TwoPlayersTest.DISABLED_TheSecondPlayer");
    testing_support::TestProcess& oriel = *second;
    ASSERT_TRUE(oriel.running());
    auto orielSaid = [&] { return SecondPlayerSaid(oriel); };

    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse()) << ServerLogs();
    // Maren's first, alone: Oriel comes to the meeting place once the hatchet is bought, so that he
    // never passes under the pointer that talks to her.
    ASSERT_NO_FATAL_FAILURE(BuyAHatchet());
    Mark("bought");
    const sITEM* bought = Carried(kHatchet);
    ASSERT_NE(bought, nullptr);
    const sITEMINFO hatchet = bought->info;
    ASSERT_NO_FATAL_FAILURE(WalkTo(kTamsinStands.x, kTamsinStands.y, 60s));

    // Oriel comes to stand beside her.
    smUNIT* other = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            other = UnitNamed(kSecondCharacter);
            return Marked("standing") && other;
        },
        300s))
        << kSecondCharacter << " never came" << orielSaid();

    // A greeting said aloud, then the whisper: while she types, her history box shows the greeting
    // and the whisper as sent to him; his shows both, the whisper from her (his process checks
    // that it came to him once, as a whisper).
    ASSERT_NO_FATAL_FAILURE(SayInTheChat(kGreeting));
    ASSERT_NO_FATAL_FAILURE(SayInTheChat((std::string("/;") + kSecondCharacter + " " + kWhisper).c_str()));
    std::vector<std::string> history;
    EXPECT_TRUE(HistoryComesToShow({std::string(kCharacter) + ": " + kGreeting,
                                    std::string("To> ") + kSecondCharacter + ": " + kWhisper},
                                   &history))
        << "her history box shows:" << Shown(history) << "\n"
        << ServerLogs();
    KeepFrame("her_history.png");
    if (ActiveChatEdit) Key(VK_ESCAPE);
    EXPECT_TRUE(FramesUntil([] { return !ChatLinesWith(kWhisper).empty(); })) << "the whisper was not echoed";
    for (const std::string& line : ChatLinesWith(kWhisper))
        EXPECT_NE(line.find(kSecondCharacter), std::string::npos) << "said aloud: " << line;
    ASSERT_TRUE(FramesUntilMarked("whisper-heard", 30s)) << "the whisper never reached him" << orielSaid();

    // The trade: his portrait's trade button, after a click on him.
    const int goldBefore = PlayerUnit->smCharInfo.money;
    ASSERT_TRUE(PressOn(
        other, [] { return PortraitState.playerButtons && PortraitState.buttonsPlaced; }, 30s))
        << "his portrait's buttons never showed: " << pressReport;
    std::optional<POINT> tradeButton;
    for (int y = 0; y < WinSizeY && !tradeButton; y += 2)
        for (int x = 0; x < WinSizeX && !tradeButton; x += 2)
            if (GetPortraitButtonAt(x, y) == 0) tradeButton = POINT{x + 4, y + 4};
    ASSERT_TRUE(tradeButton.has_value()) << "the portrait has no trade button";
    Click(tradeButton->x, tradeButton->y);
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::isOpen != 0; }, 30s))
        << "the trade never opened" << orielSaid() << ServerLogs();

    // The hatchet from the bag into the offer.
    Frames(30);
    if (!InventoryWindow::isOpen) Key('V');
    ASSERT_TRUE(InventoryWindow::isOpen);
    Frames(30);
    sITEM* inBag = Carried(kHatchet);
    ASSERT_NE(inBag, nullptr);
    ClickItem(*inBag, 0);
    ASSERT_TRUE(HeldItem.inUse) << "the hatchet was not taken up";
    const POINT grid{TradeWindowLeft() + 21 + 44, TRADE_FAMILY_Y0 + 245 + 44};
    MoveTo(grid.x, grid.y);
    ASSERT_TRUE(FramesUntil([] { return TradeFamily.cursorState == CURSOR_PLACE; }))
        << "the offer does not take the hatchet: " << TradeFamily.cursorState;
    Click(grid.x, grid.y);
    ASSERT_FALSE(HeldItem.inUse) << "the hatchet stays on the pointer";
    // His gold comes into his offer; then both check.
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::partnerOffer.gold == kPrice; }, 60s))
        << "his gold never showed" << orielSaid();
    ASSERT_NO_FATAL_FAILURE(CheckTheOffer());
    ASSERT_NO_FATAL_FAILURE(TheTradeEnds());
    EXPECT_EQ(Carried(kHatchet), nullptr) << "the hatchet given is still carried";
    EXPECT_EQ(PlayerUnit->smCharInfo.money, goldBefore + kPrice);
    const int tamsinGold = PlayerUnit->smCharInfo.money;
    ASSERT_TRUE(FramesUntilMarked("traded", 60s)) << orielSaid();

    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_EQ(oriel.Wait(120s), 0) << "the second player's scenario failed" << orielSaid();
    ASSERT_NO_FATAL_FAILURE(StopServer());

    // The server's records: the hatchet once, in his; the gold moved, none made or lost.
    const Held tamsin = RecordHolds(kCharacter), orielHeld = RecordHolds(kSecondCharacter);
    EXPECT_EQ(tamsin.gold, tamsinGold);
    EXPECT_EQ(orielHeld.gold, kPurse - kPrice);
    EXPECT_EQ(tamsin.gold + orielHeld.gold, goldBefore + kPurse) << "gold made or lost";
    EXPECT_FALSE(Holds(tamsin, hatchet)) << "the hatchet is still in her record";
    EXPECT_TRUE(Holds(orielHeld, hatchet)) << "the hatchet is not in his record";
}

// The second player, run by the scenario above in a process of its own (and nowhere else).
TEST_F(TwoPlayersTest, DISABLED_TheSecondPlayer) {
    if (!RunAsTheSecondPlayer()) GTEST_SKIP() << "run by the two players' scenario";
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse());
    ASSERT_TRUE(FramesUntilMarked("bought", 300s)) << "the first player never bought her hatchet";
    ASSERT_NO_FATAL_FAILURE(WalkTo(kOrielStands.x, kOrielStands.y, 120s));
    // His chat box pinned, to read what is said while he does not type.
    ToggleTheChatPin();
    ASSERT_TRUE(FramesUntil([] { return InterfaceMainBar::chatPinned == 1; }));
    Frames(2);
    // The world where the request box's buttons will show, before anyone asks.
    const uint32_t worldAccept = FramePixel(652, 28), worldDecline = FramePixel(652, 49);
    Mark("standing");

    // Her greeting and her whisper come to him; the whisper once, from her.
    ASSERT_TRUE(FramesUntil([] { return !ChatLinesWith(kWhisper).empty(); }, 60s)) << "no whisper came";
    Frames(20);
    const std::vector<std::string> heard = ChatLinesWith(kWhisper);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(kCharacter), std::string::npos) << heard[0];
    EXPECT_EQ(heard[0].rfind("From>", 0), 0u) << "not a whisper: " << heard[0];
    std::vector<std::string> history;
    EXPECT_TRUE(HistoryComesToShow(
        {std::string(kCharacter) + ": " + kGreeting, std::string("From> ") + kCharacter + ": " + kWhisper},
        &history))
        << "his history box shows:" << Shown(history);
    KeepFrame("his_history.png");
    Mark("whisper-heard");

    // Her ask shows as a box with her name and its two buttons, drawn from their pictures over the
    // world; it is answered with the accept button, lit under the pointer.
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::requestPending != 0; }, 60s)) << "she never asked";
    Frames(2);
    KeepFrame("trade_request.png");
    EXPECT_TRUE(NearColour(FramePixel(652, 28), kButtonFill))
        << std::hex << FramePixel(652, 28) << ", the world " << worldAccept;
    EXPECT_TRUE(NearColour(FramePixel(652, 49), kDeclineFill))
        << std::hex << FramePixel(652, 49) << ", the world " << worldDecline;
    EXPECT_NE(FramePixel(652, 28), worldAccept);
    EXPECT_NE(FramePixel(652, 49), worldDecline);
    MoveTo(659, 23);
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::requestAnswer == 1; }));
    Frames(1);
    EXPECT_TRUE(NearColour(FramePixel(652, 28), kButtonLit)) << std::hex << FramePixel(652, 28);
    Click(659, 23);
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::isOpen != 0; }, 30s)) << "the trade never opened";
    const int goldBefore = PlayerUnit->smCharInfo.money;

    // Her hatchet shows in her offer; his gold goes into his with the gold button.
    ASSERT_TRUE(FramesUntil(
        [] {
            for (const sITEM& item : TradeWindow::partnerOffer.items)
                if (item.inUse && (item.info.code & kFamilyMask) == kHatchet) return true;
            return false;
        },
        60s))
        << "her hatchet never showed";
    // The window in place shows its gold, check and cancel buttons drawn from their pictures.
    ASSERT_TRUE(FramesUntil([] { return TradeWindowLeft() == 0; }));
    MoveTo(500, 300);
    Frames(2);
    KeepFrame("trade_window.png");
    const int y0 = TRADE_FAMILY_Y0;
    EXPECT_TRUE(NearColour(FramePixel(250, 208), kGoldFill))
        << "the gold button: " << std::hex << FramePixel(250, 208);
    EXPECT_TRUE(NearColour(FramePixel(255, y0 + 313), kButtonFill))
        << "the check button: " << std::hex << FramePixel(255, y0 + 313);
    EXPECT_TRUE(NearColour(FramePixel(307, y0 + 317), kDeclineFill))
        << "the cancel button: " << std::hex << FramePixel(307, y0 + 317);
    Click(TradeWindowLeft() + 257, 215);
    ASSERT_NO_FATAL_FAILURE(TypeAmountAndOk(5, kPrice));
    EXPECT_EQ(TradeWindow::ownGold, kPrice);
    ASSERT_NO_FATAL_FAILURE(CheckTheOffer());
    ASSERT_NO_FATAL_FAILURE(TheTradeEnds());
    EXPECT_NE(Carried(kHatchet), nullptr) << "her hatchet is not in his bag";
    EXPECT_EQ(PlayerUnit->smCharInfo.money, goldBefore - kPrice);
    Mark("traded");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
}

} // namespace two_players
} // namespace e2e
