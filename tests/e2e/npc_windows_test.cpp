// Every non-player character of the sample town talked to as a player talks to him, against the
// project's own server: a new character walks up, presses on him where the view draws him, the NPC
// says one of the lines of his file (his speech, the portrait's), and the window his talk opens
// stands where the player sees it, drawn from its pictures (a captured frame shows the window's
// picture in its rectangle, and the world there once the window is shut); it closes with its own
// control, and Escape does what the window procedure gives it (the window manager's close-all shuts
// the shop and the skill panel, an amount box closes on it; the warehouse and the item-processing
// windows stay, the bag beside them shut). The two whose talk opens no window for a new character
// leave him free to walk on.
//
// And a client whose warehouse stands open ends on the stop a system sends (SIGTERM), saving on
// the way, with status 0: the close it posts is no longer turned down by the rules of play.
#include "two_players_fixture.h"

#include "clan/castle/notice_board.h"
#include "clan/clan_module.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/inventory_window.h"
#include "items/item_input.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "skills/skill_services.h"
#include "support/expected_within.h"
#include "support/test_process.h"
#include "widgets/grand_fury.h"
#include "widgets/window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using two_players::TwoPlayersFixture;

// Before Maren's shop, where the walks along the town's row of keepers begin: a new character
// enters at one of the town's two start points, the far one a long walk away.
constexpr POINT kBeforeTheRow{2640, -18120};

// The family's place (its open member slid fully in stands at x 0) and its origin.
int FamilyLeft() {
    return TradeWindowLeft();
}
constexpr int Y0 = TRADE_FAMILY_Y0;
// The close and cancel control of the warehouse and the processing windows (x 305..324 and
// y Y0 + 314..334 of the window).
POINT FamilyClose() {
    return {FamilyLeft() + 314, Y0 + 324};
}
RECT FamilyMemberRect() {
    return {FamilyLeft(), Y0 + 120, FamilyLeft() + 344, Y0 + 400};
}

// The travel box a travel seller's talk opens, or none.
const sHELP_BOX_SLOT* TravelBox() {
    for (const sHELP_BOX_SLOT& s : HelpBoxWindow::slots)
        if (s.type == HELP_BOX_TRAVEL) return &s;
    return nullptr;
}

// The clan menu's state that tells a character below level 40 he cannot found a clan yet.
constexpr int kClanNeedsLevel = 1029;

const CGrandFuryWindow* FuryWindow() {
    const CGrandFury* fury = GetGrandFury();
    return fury && fury->window && fury->window->mainWindow ? fury->window : nullptr;
}
bool FuryShown() {
    const CGrandFuryWindow* w = FuryWindow();
    return w && w->mainWindow->visible;
}

// What Escape does to the window (the window procedure's rule): the window manager's close-all
// shuts it; it stays and the close-all shuts the bag beside it (the warehouse); it stays with the
// bag (no close-all runs while an item-processing window is open), or it is no window of the
// window manager's.
enum EscapeDoes { ESC_CLOSES, ESC_SHUTS_THE_BAG, ESC_LEAVES_IT };

// One character of the town and the window his talk opens.
struct NpcWindow {
    const char* npc;
    POINT at;         // where he stands (whole map units)
    const char* what; // the window, for the messages
    bool (*open)();   // null: his talk opens no window for a new character
    RECT (*rect)();   // where the window stands
    // The picture its panel is drawn from and where (null: drawn from many pieces, not compared).
    const char* (*picture)();
    POINT (*pictureAt)();
    POINT (*close)(); // its close control
    EscapeDoes escape;
};

const char* NoPicture() {
    return nullptr;
}
POINT NoPlace() {
    return {};
}

const NpcWindow kShopAndKeepers[] = {
    {"Maren the Herbalist",
     {2640, -18520},
     "the shop",
     [] { return ShopWindow::isOpen != 0; },
     [] {
         return RECT{ShopLeft(), 40, ShopLeft() + 344, 304};
     },
     [] { return "Image\\DovArada\\Shopall\\shop-1.bmp"; },
     [] {
         return POINT{ShopLeft(), 40};
     },
     [] {
         const sSHOP_RECT& r = ShopButtonRects[SHOP_BUTTON_EXIT - 1];
         return POINT{ShopLeft() + (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
     },
     ESC_CLOSES},
    {"Oswin the Warden",
     {2560, -18520},
     "the warehouse",
     [] { return WarehouseWindow::isOpen != 0; },
     [] {
         return RECT{FamilyLeft(), 40, FamilyLeft() + 344, 304};
     },
     [] { return "Image\\DovArada\\Shopall\\Warehouse.bmp"; },
     [] {
         return POINT{FamilyLeft(), 40};
     },
     FamilyClose,
     ESC_SHUTS_THE_BAG},
    {"Bram the Socketsmith",
     {2720, -18520},
     "the socket window",
     [] { return SocketWindow::isOpen != 0; },
     [] {
         const int left = WindowSlideOffsets[14].offset - 364;
         return RECT{left, 40, left + 320, 248};
     },
     [] { return "Image\\DovArada\\Shopall\\Soket\\SMain.bmp"; },
     [] {
         return POINT{WindowSlideOffsets[14].offset - 364, 40};
     },
     [] {
         return POINT{315, 228};
     },
     ESC_LEAVES_IT},
    {"Arvel the Trainer",
     {2600, -18620},
     "the skill panel in its learning mode",
     [] { return SkillWindow::bOpen != 0 && bSkillTrainMode == 1; },
     [] {
         return RECT{0, 400, 290, 600};
     },
     NoPicture,
     NoPlace,
     [] {
         return POINT{278, 580};
     },
     ESC_CLOSES},
    {"Hedda the Reeve",
     {2680, -18620},
     "no window",
     nullptr,
     nullptr,
     NoPicture,
     NoPlace,
     NoPlace,
     ESC_LEAVES_IT},
};

const NpcWindow kCraftsmen[] = {
    {"Hale the Craftsman",
     {2760, -18620},
     "the aging window",
     [] { return AgingWindow::isOpen != 0; },
     FamilyMemberRect,
     [] { return "Image\\DovArada\\shopall\\Aging\\agingmain.bmp"; },
     [] {
         return POINT{FamilyLeft(), Y0 + 120};
     },
     FamilyClose,
     ESC_LEAVES_IT},
    {"Ida the Mixer",
     {2800, -18520},
     "the mixing window",
     [] { return CraftWindow::isOpen != 0; },
     FamilyMemberRect,
     [] {
         return CraftWindow::alchemyForm ? "Image\\DovArada\\shopall\\shop_alchemy.bmp"
                                         : "Image\\DovArada\\shopall\\Craft\\craftmain.bmp";
     },
     [] {
         return POINT{FamilyLeft(), Y0 + 120};
     },
     FamilyClose,
     ESC_LEAVES_IT},
    {"Orin the Smelter",
     {2880, -18520},
     "the smelting window",
     [] { return SmeltingWindow::isOpen != 0; },
     FamilyMemberRect,
     [] { return "Image\\DovArada\\shopall\\Smelting\\smeltmain.bmp"; },
     [] {
         return POINT{FamilyLeft(), Y0 + 120};
     },
     FamilyClose,
     ESC_LEAVES_IT},
    {"Tova the Smith",
     {2920, -18620},
     "the manufacture window",
     [] { return ManufactureWindow::isOpen != 0; },
     FamilyMemberRect,
     [] { return "Image\\DovArada\\shopall\\Manufacture\\manumain.bmp"; },
     [] {
         return POINT{FamilyLeft(), Y0 + 120};
     },
     FamilyClose,
     ESC_LEAVES_IT},
    {"Ulla the Unmaker",
     {2960, -18520},
     "the item reset window",
     [] { return ItemResetWindow::isOpen != 0; },
     FamilyMemberRect,
     [] { return "Image\\DovArada\\shopall\\ItemReset\\resetmain.bmp"; },
     [] {
         return POINT{FamilyLeft(), Y0 + 120};
     },
     FamilyClose,
     ESC_LEAVES_IT},
};

const NpcWindow kEventAndClanKeepers[] = {
    {"Orla the Herald",
     {2840, -18620},
     "the boss event's window",
     FuryShown,
     [] {
         const UI::Window& w = *FuryWindow()->mainWindow;
         return RECT{w.x, w.y, w.x + w.width, w.y + w.height};
     },
     NoPicture,
     NoPlace,
     [] {
         const UI::Window& w = *FuryWindow()->mainWindow;
         return POINT{w.x + 136 + 93 / 2, w.y + 342 + 23 / 2};
     },
     ESC_LEAVES_IT},
    {"Corin the Castellan",
     {3000, -18520},
     "no window",
     nullptr,
     nullptr,
     NoPicture,
     NoPlace,
     NoPlace,
     ESC_LEAVES_IT},
    {"Bryn the Crier",
     {3040, -18620},
     "the clan notice board",
     [] { return ClanNoticeBoard::frame.open != 0; },
     [] {
         const sNOTICE_FRAME& f = ClanNoticeBoard::frame;
         return RECT{f.x, f.y, f.x + f.w, f.y + f.h};
     },
     NoPicture,
     NoPlace,
     [] {
         const sNOTICE_BUTTON& b = NoticeBoardButtons[2];
         return POINT{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
     },
     ESC_LEAVES_IT},
    {"Tamsin of the Fund",
     {3080, -18520},
     "the donation's amount box",
     [] { return AmountBoxes[9].open != 0; },
     [] {
         return RECT{AmountBoxes[9].x, AmountBoxes[9].y, AmountBoxes[9].x + 256, AmountBoxes[9].y + 128};
     },
     NoPicture,
     NoPlace,
     [] {
         return POINT{AmountBoxes[9].x + 110, AmountBoxes[9].y + 103};
     },
     ESC_CLOSES},
    // A new character hears he needs level 40 to found a clan: the main menu's message state.
    {"Edda the Clan Keeper",
     {3120, -18620},
     "the clan keeper's message box",
     [] { return menuOpen == 1 && C_menuN == kClanNeedsLevel; },
     [] {
         return RECT{boxX + 16, boxY + 16, boxX + 240, boxY + 240};
     },
     NoPicture,
     NoPlace,
     [] {
         const ClanRect& ok = hitRects[0];
         return POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
     },
     ESC_LEAVES_IT},
    // His passage to the far towns: the travel master's box, drawn from its frame's pieces (a
    // column and a row of them beyond its size), closed with its button.
    {"Dunstan the Ferryman",
     {3160, -18520},
     "the travel box",
     [] { return TravelBox() != nullptr; },
     [] {
         const sHELP_BOX_SLOT& b = *TravelBox();
         return RECT{b.x, b.y, b.x + 32 * (b.columns + 1), b.y + 32 * (b.rows + 1)};
     },
     NoPicture,
     NoPlace,
     [] {
         const sHELP_BOX_SLOT& b = *TravelBox();
         return POINT{b.buttonX + 34, b.buttonY + 15};
     },
     ESC_LEAVES_IT},
};

struct NpcGroup {
    const char* name;
    const NpcWindow* rows;
    size_t count;
};
const NpcGroup kGroups[] = {
    {"TheShopAndTheKeepers", kShopAndKeepers, std::size(kShopAndKeepers)},
    {"TheCraftsmen", kCraftsmen, std::size(kCraftsmen)},
    {"TheEventAndClanKeepers", kEventAndClanKeepers, std::size(kEventAndClanKeepers)},
};

class NpcWindowsTest : public TwoPlayersFixture, public ::testing::WithParamInterface<NpcGroup> {
  protected:
    // The windows a talk opens and what they keep, put back after the scenario.
    ScopedValue<int> socketOpen{SocketWindow::isOpen}, craftOpen{CraftWindow::isOpen},
        agingOpen{AgingWindow::isOpen}, smeltingOpen{SmeltingWindow::isOpen},
        manufactureOpen{ManufactureWindow::isOpen}, resetOpen{ItemResetWindow::isOpen},
        skillOpen{SkillWindow::bOpen}, trainMode{bSkillTrainMode}, clanMenu{menuOpen}, clanState{C_menuN},
        systemMenu{MainBarState.systemMenuShown};
    ScopedBytes<sNOTICE_FRAME> noticeBoard{ClanNoticeBoard::frame};

    // Frames until the window stands still (the slides and the pop-ups done).
    void Settles(const NpcWindow& w) {
        RECT last{};
        int still = 0;
        ASSERT_TRUE(FramesUntil(
            [&] {
                const RECT now = w.rect();
                still = std::memcmp(&now, &last, sizeof now) == 0 ? still + 1 : 0;
                last = now;
                return still >= 8;
            },
            10s));
    }

    // Walks up to him and presses on him until the talk opens the window (or, for one whose talk
    // opens none, for a few seconds of talking: the player walks up to him and talks).
    void Talk(const NpcWindow& w) {
        if (w.open) {
            ASSERT_NO_FATAL_FAILURE(TalkTo(w.npc, w.at, [&] { return w.open(); })) << w.what;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(WalkTo(w.at.x, w.at.y + 90, 60s));
        smUNIT* npc = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (npc = UnitNamed(w.npc)) != nullptr; }, 20s)) << w.npc;
        const auto until = std::chrono::steady_clock::now() + 3s;
        PressOn(
            npc, [&] { return std::chrono::steady_clock::now() >= until; }, 10s);
    }

    // The talk lines the server's folder gives the NPC of that name (the quoted texts of his file's
    // "*대화" lines); none when no file names him.
    std::vector<std::string> TalkLinesOf(const char* name) {
        auto quoted = [](const std::string& line) {
            const size_t open = line.find('"'), close = line.rfind('"');
            return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                             : std::string();
        };
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(serverDir.file("game/gameserver/npc"), ec)) {
            std::ifstream in(entry.path());
            std::vector<std::string> lines;
            bool his = false;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("*이름", 0) == 0) his = quoted(line) == name;
                if (line.rfind("*대화", 0) == 0) lines.push_back(quoted(line));
            }
            if (his) return lines;
        }
        return {};
    }

    // What the player's client makes of the NPC's answer to his talk: one of the NPC's lines is his
    // speech, and the portrait shows him with it.
    void SaysOneOfHisLines(const char* name) {
        const std::vector<std::string> lines = TalkLinesOf(name);
        ASSERT_FALSE(lines.empty()) << "the server's folder gives " << name << " no line";
        const smUNIT* npc = UnitNamed(name);
        ASSERT_NE(npc, nullptr);
        auto said = [&] { return std::find(lines.begin(), lines.end(), npc->speechText) != lines.end(); };
        ASSERT_TRUE(FramesUntil(said, 10s)) << name << " says \"" << npc->speechText << "\"\n"
                                            << ServerLogs();
        ASSERT_EQ(PortraitState.source, npc) << "the portrait shows another unit";
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), PortraitState.source->speechText) != lines.end())
            << "the portrait's speech: \"" << PortraitState.source->speechText << "\"";
    }

    // Open: it stands in its rectangle, drawn from its picture; Escape does what it does; closed
    // with its control, the world shows where it stood.
    void OpenDrawAndClose(const NpcWindow& w) {
        SCOPED_TRACE(std::string(w.npc) + ": " + w.what);
        ASSERT_NO_FATAL_FAILURE(Talk(w));
        ASSERT_NO_FATAL_FAILURE(SaysOneOfHisLines(w.npc));
        if (!w.open) {
            // Nothing took the view: a press on the ground walks him on.
            EXPECT_FALSE(IsItemWindowOpen() || WarehouseWindow::isOpen || ShopWindow::isOpen);
            ASSERT_NO_FATAL_FAILURE(WalkTo(w.at.x, w.at.y + 250, 30s)) << "the talk held him in place";
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Settles(w));
        // The guide pet's greeting or hint page may stand over the window's top: the player shuts it
        // to see the window.
        ASSERT_NO_FATAL_FAILURE(ShutThePetsPages());
        const RECT r = w.rect();
        EXPECT_GE(r.left, 0) << "it stands left of the screen";
        EXPECT_GE(r.top, -8) << "it stands above the screen";
        EXPECT_LE(r.right, WinSizeX) << "it stands right of the screen";
        EXPECT_LE(r.bottom, WinSizeY) << "it stands below the screen";
        const Pixels shown = CaptureFrame();
        KeepFrame(std::string("open_") + w.npc + ".png");
        if (const char* file = w.picture()) {
            const Pixels picture = LoadPicture(file);
            ASSERT_GT(picture.width, 0) << "the game folder has no " << file;
            const POINT at = w.pictureAt();
            EXPECT_GT(ShareOfPictureShown(shown, picture, at.x, at.y), 0.6)
                << file << " is not what the frame shows at " << at.x << ", " << at.y;
        }

        const bool bag = InventoryWindow::isOpen != 0;
        Key(VK_ESCAPE);
        Frames(20);
        if (w.escape == ESC_CLOSES) {
            EXPECT_FALSE(w.open()) << "Escape left it open";
            // Opened again, to be closed with its control.
            ASSERT_NO_FATAL_FAILURE(Talk(w));
            ASSERT_NO_FATAL_FAILURE(Settles(w));
        } else {
            EXPECT_TRUE(w.open()) << "Escape closed it";
            EXPECT_EQ(InventoryWindow::isOpen != 0, bag && w.escape == ESC_LEAVES_IT)
                << "the bag beside it after the Escape";
        }
        const POINT close = w.close();
        Click(close.x, close.y);
        ASSERT_TRUE(FramesUntil([&] { return !w.open(); }, 10s))
            << "its control at " << close.x << ", " << close.y << " left it open";
        Frames(40); // slid out
        const Pixels world = CaptureFrame();
        KeepFrame(std::string("closed_") + w.npc + ".png");
        EXPECT_GT(ShareDiffering(shown, world, r), 0.5) << "the frame showed the world where it stood";
        // The game menu an Escape opened over the view is put away, as a player would.
        if (MainBarState.systemMenuShown) Key(VK_ESCAPE);
    }
};

TEST_P(NpcWindowsTest, EachOpensAWindowThePlayerSeesAndClosesIt) {
    ASSERT_NO_FATAL_FAILURE(TheWelcomeGiftIsAPurse());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse());
    ASSERT_NO_FATAL_FAILURE(WalkTo(kBeforeTheRow.x, kBeforeTheRow.y, 180s));
    const NpcGroup& group = GetParam();
    for (size_t i = 0; i < group.count; ++i)
        ASSERT_NO_FATAL_FAILURE(OpenDrawAndClose(group.rows[i]));
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

INSTANTIATE_TEST_SUITE_P(TheTown, NpcWindowsTest, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<NpcGroup>& info) { return info.param.name; });

// The stop a system sends to a client whose warehouse stands open.
class StopWithTheWarehouseOpenTest : public TwoPlayersFixture {
  protected:
    // Polls for the other process's mark while it runs, within the bound.
    bool MarkedWhileRunning(testing_support::TestProcess& process, const char* name,
                            std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end && process.running()) {
            if (Marked(name)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return Marked(name);
    }
};

TEST_F(StopWithTheWarehouseOpenTest, TheClientEndsWithStatusZero) {
    TheWelcomeGiftIsAPurse();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto second = StartTheSecondPlayer("StopWithTheWarehouseOpenTest.DISABLED_TheClientAtTheWarehouse");
    testing_support::TestProcess& client = *second;
    ASSERT_TRUE(MarkedWhileRunning(client, "warehouse open", 600s))
        << "the client never stood at the open warehouse" << SecondPlayerSaid(client) << "\n"
        << ServerLogs();
    client.Terminate();
    // The quit waits at most 15 s for its save's answer; the rest is the frames' and the runner's.
    const int status = client.Wait(15s + std::chrono::milliseconds(testing_support::kExpectedWithinMs));
    EXPECT_EQ(status, 0) << (status < 0 ? "it did not end" : "it ended badly") << SecondPlayerSaid(client);
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

// The client's side, run as a process of its own: a new character at Oswin's with the warehouse
// open, then the message loop the program runs, until the stop ends it.
TEST_F(StopWithTheWarehouseOpenTest, DISABLED_TheClientAtTheWarehouse) {
    if (!RunAsTheSecondPlayer()) GTEST_SKIP() << "run by TheClientEndsWithStatusZero";
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimThePurse());
    ASSERT_NO_FATAL_FAILURE(WalkTo(kBeforeTheRow.x, kBeforeTheRow.y, 180s));
    ASSERT_NO_FATAL_FAILURE(
        TalkTo("Oswin the Warden", {2560, -18520}, [] { return WarehouseWindow::isOpen != 0; }));
    ASSERT_TRUE(FramesUntil([] { return WindowSlideOffsets[5].offset == 384; }, 10s));
    ASSERT_EQ(TradeWindowLeft(), 0) << "the warehouse stands off the screen";
    // The stop comes as the program takes it: the signal asks the next frame to close the window.
    plat::CloseOnTerminateSignal();
    Mark("warehouse open");
    MSG msg{};
    bool ended = false;
    auto last = std::chrono::steady_clock::now();
    const auto bound = last + 120s;
    while (!ended && std::chrono::steady_clock::now() < bound) {
        // The game's clock goes with the real time, as the program's own does.
        const auto now = std::chrono::steady_clock::now();
        plat::ClockAdvance(static_cast<ULONGLONG>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
        last = now;
        ended = MessageLoopTurn(&msg) != 0;
    }
    ASSERT_TRUE(ended) << "the message loop never let the game end";
    EXPECT_EQ(WarehouseWindow::isOpen, 0);
    EXPECT_EQ(QuitSaveSent, 1);
    EXPECT_EQ(IsGameSaveAcknowledged(), 1) << "the quit's save was never answered";
    const std::string log = gameDir.dir().read("game.log");
    EXPECT_NE(log.find("The window was closed; quitting"), std::string::npos) << log;
    EXPECT_NE(log.find("the close ends the game all the same"), std::string::npos) << log;
    SetGameMode(0);
    CloseAllServerLinks();
}

} // namespace
} // namespace e2e
