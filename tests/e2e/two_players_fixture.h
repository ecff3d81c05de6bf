// Two players against the project's own server, each in a client process of his own: Tamsin
// (this process) and Oriel (this program run again on one disabled test, his scenario's second
// half). The helpers the two-player scenarios share: the marks through which the two processes
// wait on each other (each waits, with a bound, for the other's mark while its frames run), the
// welcome purse, the press on another unit, the hatchet bought at Maren's and what the saved
// records hold.
#pragma once

#include "play_against_server_fixture.h"

#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "support/server_process.h"
#include "support/test_process.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstdlib>
#include <memory>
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
constexpr uint32_t kFamilyMask = 0xFFFF0000u, kHatchet = 0x01010000u;
// The environment value that makes the second player's scenario run: the update host's port, the
// server's and the folder of the marks, apart by spaces.
constexpr char kSecondPlayerVar[] = "GAME_E2E_SECOND_PLAYER";

class TwoPlayersFixture : public PlayAgainstServerTest {
  protected:
    ScopedBytes<decltype(MessageBoxState)> boxState{MessageBoxState};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedValue<int> shopOpen{ShopWindow::isOpen}, warehouseOpen{WarehouseWindow::isOpen},
        inventoryOpen{InventoryWindow::isOpen};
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
        ASSERT_TRUE(FramesUntil([] { return ShopWindow::isOpen == 0; }));
    }

    // --- The second player's process ---
    // The server started, the second player's process runs the named disabled test against it.
    std::unique_ptr<testing_support::TestProcess> StartTheSecondPlayer(const std::string& test) {
        marks = serverDir.file("marks");
        std::filesystem::create_directories(marks);
        return std::make_unique<testing_support::TestProcess>(
            test,
            std::vector<std::pair<std::string, std::string>>{
                {kSecondPlayerVar,
                 std::to_string(updateHost.port()) + " " + std::to_string(port) + " " + marks}},
            serverDir.file(std::string(kSecondCharacter) + ".log"));
    }
    static std::string SecondPlayerSaid(testing_support::TestProcess& process) {
        return "\n--- the second player's process:\n" + process.Log();
    }
    // In the second player's process: false when the scenario did not start it (the test is then
    // skipped); else his client fetches its start-up files from the first process's update host,
    // logs in to that process's server with his account and enters the game with a new character.
    bool RunAsTheSecondPlayer() {
        const char* given = std::getenv(kSecondPlayerVar);
        if (!given) return false;
        std::istringstream in(given);
        int updatePort = 0;
        in >> updatePort >> port >> marks;
        EXPECT_GT(updatePort, 0);
        account = kSecondAccount;
        character = kSecondCharacter;
        gameDir.dir().write("update.ini", "[Update]\nHost=127.0.0.1\nPort=" + std::to_string(updatePort) +
                                              "\nTimeout=3000\n[Network]\nConnectTimeout=10000\n"
                                              "MessageTimeout=30000\n");
        return true;
    }
    void EnterAsANewCharacter() {
        ASSERT_NO_FATAL_FAILURE(StartClient());
        ASSERT_NO_FATAL_FAILURE(LogIn(""));
        ASSERT_NO_FATAL_FAILURE(CreateCharacter());
        ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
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

} // namespace two_players
} // namespace e2e
