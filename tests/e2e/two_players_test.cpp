// Two new characters in the home town against the project's own server, each in a client process
// of his own: Tamsin (this process) and Oriel (this program run again on the second player's
// scenario below). Each claims the welcome gift the server offers as he enters, made a purse of
// gold here; Tamsin buys a hatchet at Maren's, a few steps from where they enter; the two meet
// before her shop, Tamsin whispers to Oriel (the line reaches him alone, as a whisper), and they
// trade the hatchet for gold, every step clicked in the trade window. Afterwards both clients, and
// both records the server keeps once it stopped, show the hatchet and the gold moved, nothing made
// or lost.
//
// The two processes wait on each other through marks in a folder of the scenario: each waits, with
// a bound, for the other's mark while its frames run.
#include "play_against_server_fixture.h"

#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "support/server_process.h"
#include "support/test_process.h"
#include "support/trade_guard.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstdlib>
#include <optional>

namespace e2e {
namespace two_players {

constexpr char kSecondAccount[] = "brook";
constexpr char kSecondCharacter[] = "Oriel";
constexpr char kMaren[] = "Maren the Herbalist";
constexpr POINT kMarenAt{2640, -18520};
// Where the two meet, a few steps apart before Maren's shop (whole map units).
constexpr POINT kTamsinStands{2640, -18120}, kOrielStands{2720, -18120};
constexpr int kPurse = 6000;
constexpr int kPrice = 1500; // the gold Oriel gives for the hatchet
constexpr uint32_t kFamilyMask = 0xFFFF0000u, kHatchet = 0x01010000u;
constexpr char kWhisper[] = "meet me by Maren";
// The environment value that makes the second player's scenario run: the update host's port, the
// server's and the folder of the marks, apart by spaces.
constexpr char kSecondPlayerVar[] = "GAME_E2E_SECOND_PLAYER";

class TwoPlayersTest : public PlayAgainstServerTest {
  protected:
    ScopedBytes<decltype(MessageBoxState)> boxState{MessageBoxState};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedValue<int> shopOpen{ShopWindow::isOpen}, warehouseOpen{WarehouseWindow::isOpen},
        inventoryOpen{InventoryWindow::isOpen};
    testing_support::TradeGuard trade;
    std::string marks; // the folder of the marks the two processes leave each other

    // --- The marks ---
    void Mark(const char* name) const { std::ofstream(marks + "/" + name) << "1"; }
    bool Marked(const char* name) const { return std::filesystem::exists(marks + "/" + name); }
    // Frames until the other process left the mark, within the bound.
    bool FramesUntilMarked(const char* name, std::chrono::seconds bound) {
        return FramesUntil([&] { return Marked(name); }, bound);
    }

    // --- The welcome purse ---
    // The reward box's Yes (the box sits at a fixed place over the view).
    static constexpr POINT kRewardYes{195, 347};
    // The server's welcome gift is a purse: each new character is offered it as he enters.
    void TheWelcomeGiftIsAPurse() {
        serverDir.write("game/Present.dat",
                        "*\tMONEY\t" + std::to_string(kPurse) + "\t\"Gold for the road\"\t0\r\n");
    }
    // The offer the entry opened claimed with its Yes; the server's answer brings the gold.
    void ClaimThePurse() {
        const sREWARD_OFFER& offer = MessageBoxState.reward;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 30s)) << "no gift was offered";
        EXPECT_EQ(offer.gold, kPurse);
        const int before = PlayerUnit->smCharInfo.money;
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([&] { return PlayerUnit->smCharInfo.money == before + kPurse; }, 30s))
            << "the purse never came: " << PlayerUnit->smCharInfo.money;
    }

    // The chat log's lines that hold the text.
    static std::vector<std::string> ChatLinesWith(const std::string& text) {
        std::vector<std::string> out;
        const int n = std::min(ChatLogRing.writeCount, CHAT_LOG_LINES);
        for (int i = ChatLogRing.writeCount - n; i < ChatLogRing.writeCount; ++i) {
            const smCHATLINE& line = ChatLogRing.lines[i % CHAT_LOG_LINES];
            const std::string said(line.text, strnlen(line.text, sizeof line.text));
            if (said.find(text) != std::string::npos) out.push_back(said);
        }
        return out;
    }

    std::string pressReport; // how the last PressOn went, for the failure messages
    // The unit pressed where the view draws it, until done() holds.
    template <class Done> bool PressOn(smUNIT* unit, Done done, std::chrono::seconds bound) {
        POINT aim{};
        bool pressed = false;
        int presses = 0, aims = 0, busy = 0;
        const bool reached = FramesUntil(
            [&] {
                if (pressed) {
                    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(aim.x, aim.y));
                    pressed = false;
                }
                if (done()) return true;
                if (lpTargetChar || bTargetAction) {
                    ++busy;
                    return false;
                }
                if (lpHoverChar == unit) {
                    plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(aim.x, aim.y));
                    pressed = true;
                    ++presses;
                    return false;
                }
                int rect[4];
                if (MainPipeline.ProjectBox(unit->pX, unit->pY + 8192, unit->pZ, 8192, 8192 * 2, rect,
                                            nullptr) <= 0)
                    return false;
                aim = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
                ++aims;
                MoveTo(aim.x, aim.y);
                return false;
            },
            bound);
        if (pressed) plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(aim.x, aim.y));
        pressReport = std::to_string(presses) + " presses, " + std::to_string(aims) + " aims at " +
                      std::to_string(aim.x) + ", " + std::to_string(aim.y) + ", " + std::to_string(busy) +
                      " frames with a target or an action; over " +
                      (lpHoverChar ? lpHoverChar->smCharInfo.szName : "no unit");
        return reached;
    }

    // Maren's shop: the attack list's hatchet bought with a right click, paid when the server
    // answers; the shop closed again.
    void BuyAHatchet() {
        // A player passing between, or the pointer over him, takes the press: the talk is tried
        // again from a step aside.
        bool open = false;
        std::string tries;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(WalkTo(kMarenAt.x + 40 * attempt, kMarenAt.y + 90, 120s));
            if (InventoryWindow::isOpen) Key('V');
            smUNIT* maren = nullptr;
            ASSERT_TRUE(FramesUntil([&] { return (maren = UnitNamed(kMaren)) != nullptr; }, 20s))
                << kMaren << " is not shown; " << MonstersShown();
            open = PressOn(
                maren, [] { return ShopWindow::isOpen != 0; }, 20s);
            if (!open) {
                KeepFrame("maren_" + std::to_string(attempt) + ".png");
                tries += "\n  " + pressReport;
            }
        }
        ASSERT_TRUE(open) << "talking to " << kMaren << " opened nothing:" << tries << "\n" << ServerLogs();
        // The shop and the bag beside it slide in.
        Frames(60);
        const int gold = PlayerUnit->smCharInfo.money;
        sITEM* hatchet = nullptr;
        for (sITEM& item : ShopWindow::shown)
            if (item.inUse && (item.info.code & kFamilyMask) == kHatchet) hatchet = &item;
        ASSERT_NE(hatchet, nullptr) << "the shop shows no hatchet";
        const int price = ShopWindow::PriceWithTax(hatchet->info.price);
        ClickItem(*hatchet, ShopLeft(), true);
        ASSERT_TRUE(FramesUntil([] { return Carried(kHatchet) != nullptr; }, 20s))
            << "the hatchet never came\n"
            << ServerLogs();
        EXPECT_EQ(PlayerUnit->smCharInfo.money, gold - price);
        const sSHOP_RECT& exit = ShopButtonRects[SHOP_BUTTON_EXIT - 1];
        Click(ShopLeft() + (exit.x1 + exit.x2) / 2, (exit.y1 + exit.y2) / 2);
        ASSERT_TRUE(FramesUntil([] { return ShopWindow::isOpen == 0; }, 5s));
    }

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

    // What a record file holds: its gold and the keys of its items.
    struct Held {
        int gold = -1;
        std::vector<std::tuple<uint32_t, int32_t, int32_t>> items; // code, serial, checksum
    };
    Held RecordHolds(const char* name) const {
        Held h;
        const std::filesystem::path path = RecordFile(name);
        if (path.empty()) return h;
        const std::string bytes = ReadFile(path);
        if (bytes.size() < static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET)) return h;
        std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
        std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
        const auto* r = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
        h.gold = GetRecordMoney(&r->game, r->info.money);
        int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
        for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
            sRECORD_ITEM item = {};
            DecodeRLELimit(copy.data() + offset, length, &item, sizeof item);
            if (!IsInRecordDropList(r, &item.info))
                h.items.emplace_back(item.info.code, item.info.serial, item.info.checksum);
        }
        return h;
    }
    static bool Holds(const Held& h, const sITEMINFO& info) {
        return std::find(h.items.begin(), h.items.end(),
                         std::make_tuple(info.code, info.serial, info.checksum)) != h.items.end();
    }
};

TEST_F(TwoPlayersTest, TwoNewCharactersMeetWhisperAndTradeAHatchetForGold) {
    TheWelcomeGiftIsAPurse();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    marks = serverDir.file("marks");
    std::filesystem::create_directories(marks);
    testing_support::TestProcess oriel(
        "TwoPlayersTest.DISABLED_TheSecondPlayer",
        {{kSecondPlayerVar, std::to_string(updateHost.port()) + " " + std::to_string(port) + " " + marks}},
        serverDir.file("oriel.log"));
    ASSERT_TRUE(oriel.running());
    auto orielSaid = [&] { return "\n--- the second player's process:\n" + oriel.Log(); };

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

    // The whisper: Tamsin's client shows it as sent to him; his shows it from her (his process
    // checks that it came to him once, as a whisper).
    ASSERT_NO_FATAL_FAILURE(SayInTheChat((std::string("/;") + kSecondCharacter + " " + kWhisper).c_str()));
    if (ActiveChatEdit) Key(VK_ESCAPE);
    EXPECT_TRUE(FramesUntil([] { return !ChatLinesWith(kWhisper).empty(); }, 10s))
        << "the whisper was not echoed";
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
    ASSERT_TRUE(FramesUntil([] { return TradeFamily.cursorState == CURSOR_PLACE; }, 5s))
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

// The second player, run by the scenario above in a process of its own (and nowhere else): his
// client fetches its start-up files from the first process's update host, so it logs in to that
// process's server.
TEST_F(TwoPlayersTest, DISABLED_TheSecondPlayer) {
    const char* given = std::getenv(kSecondPlayerVar);
    if (!given) GTEST_SKIP() << "run by the two players' scenario";
    std::istringstream in(given);
    int updatePort = 0;
    in >> updatePort >> port >> marks;
    ASSERT_GT(updatePort, 0);
    account = kSecondAccount;
    character = kSecondCharacter;
    gameDir.dir().write("update.ini", "[Update]\nHost=127.0.0.1\nPort=" + std::to_string(updatePort) +
                                          "\nTimeout=3000\n[Network]\nConnectTimeout=10000\n"
                                          "MessageTimeout=30000\n");
    ASSERT_NO_FATAL_FAILURE(StartClient());

    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse());
    ASSERT_TRUE(FramesUntilMarked("bought", 300s)) << "the first player never bought her hatchet";
    ASSERT_NO_FATAL_FAILURE(WalkTo(kOrielStands.x, kOrielStands.y, 120s));
    Mark("standing");

    // Her whisper comes to him, once, from her.
    ASSERT_TRUE(FramesUntil([] { return !ChatLinesWith(kWhisper).empty(); }, 60s)) << "no whisper came";
    Frames(20);
    const std::vector<std::string> heard = ChatLinesWith(kWhisper);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(kCharacter), std::string::npos) << heard[0];
    EXPECT_EQ(heard[0].rfind("From>", 0), 0u) << "not a whisper: " << heard[0];
    Mark("whisper-heard");

    // Her ask answered with the request box's accept button.
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::requestPending != 0; }, 60s)) << "she never asked";
    MoveTo(659, 23);
    ASSERT_TRUE(FramesUntil([] { return TradeWindow::requestAnswer == 1; }, 5s));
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
