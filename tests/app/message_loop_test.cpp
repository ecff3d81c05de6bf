#include "shell_fixture.h"

#include "base/input_state.h"
#include "imm.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "messages/trade_requests.h"
#include "net/message_families.h"
#include "support/process_windows_guard.h"
#include "support/trade_guard.h"
#include "support/warehouse_guard.h"
#include "items/inventory.h"
#include "items/item_windows.h"
#include "items/trade_family.h"
#include "world/play_rules.h"
#include "gamedata/unit_info.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace shell_test;

namespace {

std::vector<UINT> g_dispatched;
std::vector<WPARAM> g_keys;
LRESULT CALLBACK Recorder(HWND, UINT m, WPARAM w, LPARAM) {
    g_dispatched.push_back(m);
    g_keys.push_back(w);
    return 0;
}

class MessageLoopTest : public ShellFixture {};

TEST_F(MessageLoopTest, AltCombinationsAreDroppedExceptF10AndF4Code) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "Recorder";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_dispatched.clear();
    g_keys.clear();
    struct Case {
        UINT message;
        WPARAM key;
        int result;
    } cases[] = {
        {WM_SYSKEYDOWN, VK_MENU, 2}, {WM_SYSKEYDOWN, 'X', 2},    {WM_SYSKEYUP, 'X', 2},
        {WM_SYSKEYDOWN, VK_F4, 2},   {WM_SYSKEYDOWN, VK_F10, 1}, {WM_SYSKEYUP, VK_F10, 1},
        {WM_SYSKEYDOWN, 0xF4, 1},    {WM_SYSKEYUP, 0xF4, 1},     {WM_KEYDOWN, 'X', 1},
    };
    MSG msg;
    for (const Case& c : cases) {
        PostMessageA(w, c.message, c.key, 0);
        EXPECT_EQ(PumpOneMessage(&msg), c.result) << c.message << " " << c.key;
    }
    EXPECT_EQ(PumpOneMessage(&msg), 0);
    EXPECT_EQ(g_dispatched,
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN}));
    EXPECT_EQ(g_keys, (std::vector<WPARAM>{VK_F10, VK_F10, 0xF4, 0xF4, 'X'}));
}

TEST_F(MessageLoopTest, CloseOnTheGameWindowAsksToQuitAndKeepsTheWindow) {
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    MSG msg;
    EXPECT_EQ(PumpOneMessage(&msg), 1);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_TRUE(IsWindow(MainWindow));
}

TEST_F(MessageLoopTest, SetImeOpenSetsBothContexts) {
    MainImc = ImmGetContext(MainWindow);
    ChatImc = ImmGetContext(ChatEdit);
    DWORD conv, sent;
    EXPECT_EQ(SetImeOpen(1), 1);
    EXPECT_EQ(ImeOpen, 1);
    EXPECT_TRUE(ImmGetOpenStatus(MainImc));
    ImmGetConversionStatus(ChatImc, &conv, &sent);
    EXPECT_EQ(conv, 1u);
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(SetImeOpen(0), 1);
    EXPECT_EQ(ImeOpen, 0);
    EXPECT_FALSE(ImmGetOpenStatus(MainImc));
    ImmGetConversionStatus(MainImc, &conv, &sent);
    EXPECT_EQ(conv, 0u);
}

// Held down, Ctrl+F12 repeats faster than its 200 ms borderless switch: the repeats join the
// waiting key-down, so a close right after it is taken after one switch, not after one per repeat.
TEST_F(MessageLoopTest, ACloseAfterHeldCtrlF12WaitsForOneSwitchOnly) {
    struct BorderlessGuard {
        ~BorderlessGuard() { BorderlessWindow = 0; }
    } guard;
    plat::InjectInput(MainWindow, WM_KEYDOWN, VK_CONTROL, 0x001D0001);
    plat::InjectInput(MainWindow, WM_KEYDOWN, VK_F12, 0x00580001);
    for (int i = 0; i < 90; ++i) // three seconds of key repeat
        plat::InjectInput(MainWindow, WM_KEYDOWN, VK_F12, 0x40580001);
    plat::InjectInput(MainWindow, WM_KEYUP, VK_F12, static_cast<LPARAM>(0xC0580001u));
    plat::InjectInput(MainWindow, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u));
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount(); // the switch's sleep moves the driven clock
    MSG msg;
    int messages = 0;
    while (!CheckQuitRequest()) {
        ASSERT_EQ(PumpOneMessage(&msg), 1);
        ASSERT_LT(++messages, 10);
    }
    EXPECT_EQ(GetTickCount() - start, 200u);
    EXPECT_EQ(BorderlessWindow, 1);
}

// A window dragged to size sends a stream of sizes; the game resets its device for each WM_SIZE it
// takes. Only the latest size waits, so a close after the drag follows one reset.
TEST_F(MessageLoopTest, ACloseAfterAStormOfResizesWaitsForOneSize) {
    for (int i = 0; i < 300; ++i)
        plat::InjectWindowChange(MainWindow, plat::WindowChange::Resized, 300 + i, 200 + i);
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    std::vector<UINT> taken;
    LPARAM size = 0;
    MSG msg;
    while (!CheckQuitRequest()) {
        ASSERT_EQ(PumpOneMessage(&msg), 1);
        taken.push_back(msg.message);
        if (msg.message == WM_SIZE) size = msg.lParam;
        ASSERT_LT(taken.size(), 10u);
    }
    EXPECT_EQ(taken, (std::vector<UINT>{WM_SIZE, WM_CLOSE}));
    EXPECT_EQ(LOWORD(size), 599);
    EXPECT_EQ(HIWORD(size), 499);
}

class QuitCheckTest : public ShellFixture {};

int g_link;

TEST_F(QuitCheckTest, CaseTable) {
    struct Case {
        const char* name;
        int requested, mode, link, saveSent;
        DWORD hold, stamp, clock;
        int expected, saveSentAfter;
    } cases[] = {
        {"no request", 0, 2, 1, 0, 0, 0, 5000, 0, 0},
        {"held", 1, 1, 0, 0, 1234, 0, 5000, 0, 0},
        {"opening mode ends at once", 1, 1, 1, 0, 0, 0, 5000, 1, 0},
        {"game without Main link ends at once", 1, 2, 0, 0, 0, 0, 5000, 1, 0},
        {"game with link sends the save first", 1, 2, 1, 0, 0, 0, 5000, 0, 1},
        {"refused save counts as acknowledged", 1, 2, 1, 1, 0, 0, 5000, 1, 1},
        {"awaiting the answer", 1, 2, 1, 1, 0, 5000, 5000 + 15000, 0, 1},
        {"timeout after 15000 ms", 1, 2, 1, 1, 0, 5000, 5000 + 15001, 1, 1},
        {"awaiting across the clock wrap", 1, 2, 1, 1, 0, 0xFFFFF000u, 0x2000u, 0, 1},
        {"timeout across the clock wrap", 1, 2, 1, 1, 0, 0xFFFFF000u, 0x2A99u, 1, 1},
    };
    for (const Case& c : cases) {
        QuitRequested = c.requested;
        GameMode = c.mode;
        lpConnMain = c.link ? reinterpret_cast<smCONNECTION*>(&g_link) : nullptr;
        QuitSaveSent = c.saveSent;
        QuitHoldUntil = c.hold;
        dwSaveSentTime = c.stamp;
        GameClock = c.clock;
        EXPECT_EQ(CheckQuitRequest(), c.expected) << c.name;
        EXPECT_EQ(QuitSaveSent, c.saveSentAfter) << c.name;
    }
    GameMode = 0;
}

TEST_F(QuitCheckTest, SecondRequestWhileAwaitingChangesNothingAndAnswerEndsTheLoop) {
    GameMode = 2;
    lpConnMain = reinterpret_cast<smCONNECTION*>(&g_link);
    QuitRequested = 1;
    GameClock = 100;
    EXPECT_EQ(CheckQuitRequest(), 0); // save sent
    EXPECT_EQ(QuitSaveSent, 1);
    dwSaveSentTime = 100; // as the save request stamps it
    QuitRequested = 1;    // asked again
    GameClock = 200;
    EXPECT_EQ(CheckQuitRequest(), 0);
    EXPECT_EQ(QuitSaveSent, 1);
    dwSaveSentTime = 0; // the server acknowledged
    EXPECT_EQ(CheckQuitRequest(), 1);
    GameMode = 0;
}

// The game state the quit sequence reads and the calls it makes, put back after each case.
struct QuitSequenceGuard {
    int mode = GameMode, requested = QuitRequested, saveSent = QuitSaveSent;
    DWORD hold = QuitHoldUntil, stamp = dwSaveSentTime, clock = GameClock;
    smCONNECTION* link = lpConnMain;
    testing_support::TradeGuard trade;
    int warehouseOpen = WarehouseWindow::isOpen;
    testing_support::ScopedValue<int> closedByButton{WarehouseWindow::closedByButton};
    testing_support::ScopedValue<int> warehouseChanged{WarehouseWindow::warehouseChanged};
    NetPlaceholderCalls net = NetPlaceholderLog;
    testing_support::ScopedBytes<sITEM> held{HeldItem};
    testing_support::ScopedBytes<decltype(InventoryWindow::page1)> page1{InventoryWindow::page1};
    testing_support::ScopedBytes<decltype(EquipSlotTable)> marks{EquipSlotTable};
    // The held item goes back into the bag of a player who can carry it.
    smUNITINFO player = [] {
        smUNITINFO info{};
        info.weightLimit = 1000;
        return info;
    }();
    testing_support::ScopedValue<smUNITINFO*> playerInfo{PlayerInfo, &player};
    ~QuitSequenceGuard() {
        GameMode = mode;
        QuitRequested = requested;
        QuitSaveSent = saveSent;
        QuitHoldUntil = hold;
        dwSaveSentTime = stamp;
        GameClock = clock;
        lpConnMain = link;
        WarehouseWindow::isOpen = warehouseOpen;
        NetPlaceholderLog = net;
        ReleaseInventoryBackup();
    }
};

// Every check while the save answer is awaited, a second quit request among them, leaves the
// trade cancel, the warehouse restore and the held-item return at one each. (The save itself, on
// a Data link, is tested with the save code: tests/net/game_save_test.cpp.)
TEST_F(QuitCheckTest, CancelsTheTradeClosesTheWarehouseAndReturnsTheHeldItemOnce) {
    struct Case {
        const char* what;
        int tradeOpen, warehouseOpen;
        int tradeRequests, cancels, restores, runes;
    } cases[] = {
        // The two windows never stand open together in play; if they did, the bag of the
        // warehouse's opening would replace the one the trade's cancel had just filled.
        {"trade and warehouse open", 1, 1, 1, 1, 1, 1},
        {"trade open", 1, 0, 1, 1, 0, 2},
        {"warehouse open", 0, 1, 0, 0, 1, 1},
        {"neither", 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuitSequenceGuard guard;
        GameMode = 2;
        lpConnMain = reinterpret_cast<smCONNECTION*>(&g_link);
        TradeWindow::isOpen = c.tradeOpen;
        TradeWindow::partnerId = 4711;
        WarehouseWindow::isOpen = c.warehouseOpen;
        // A rune on the mouse: it goes back into the bag, once.
        constexpr uint32_t RUNE = 0x03070100;
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        for (sEQUIP_SLOT& row : EquipSlotTable)
            row.itemIndex = 0;
        HeldItem = ItemDefTable[FindItemTableIndex(RUNE)];
        HeldItem.info.code = RUNE;
        HeldItem.inUse = 1;
        // With the warehouse open, the bag as it was at opening: the rune still in it, and armour
        // that has since gone into the warehouse. The quit puts that bag back.
        constexpr uint32_t ARMOUR = 0x02010100;
        if (c.warehouseOpen) {
            InventoryWindow::page1[0] = HeldItem;
            InventoryWindow::page1[7] = ItemDefTable[FindItemTableIndex(ARMOUR)];
            InventoryWindow::page1[7].info.code = ARMOUR;
            InventoryWindow::page1[7].inUse = 1;
            BackupInventory();
            std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        }
        // A second rune in the offer: the cancel gives it back, once.
        if (c.tradeOpen) {
            TradeWindow::ownOffer[0] = HeldItem;
            TradeWindow::ownOffer[0].inUse = 1;
        }
        QuitSaveSent = 0;
        QuitHoldUntil = 0;
        QuitRequested = 1;
        GameClock = 1000;
        dwSaveSentTime = 1000; // the save's stamp: its answer is awaited
        for (int check = 0; check < 5; ++check) {
            EXPECT_EQ(CheckQuitRequest(), 0) << "check " << check;
            QuitRequested = 1; // asked again meanwhile
            GameClock += 1000;
        }
        GameClock = 1000 + 15001;
        EXPECT_EQ(CheckQuitRequest(), 1);
        EXPECT_EQ(QuitSaveSent, 1);
        EXPECT_EQ(TradeRequestCount, c.tradeRequests);
        if (c.tradeRequests) {
            EXPECT_EQ(LastTradeRequest.partnerId, 4711);
            EXPECT_EQ(LastTradeRequest.step, TRADE_STEP_CANCEL);
        }
        EXPECT_EQ(TradeWindow::isOpen, 0);
        // Both windows are closed, so the save request is not refused for an open one.
        EXPECT_EQ(WarehouseWindow::isOpen, 0);
        EXPECT_EQ(TradeWindow::ownOffer[0].inUse, 0);
        EXPECT_EQ(InventoryWindow::CountItems(ARMOUR, 0), c.restores) << "the bag of the opening is back";
        EXPECT_EQ(WarehouseWindow::inventoryBackup, nullptr);
        EXPECT_EQ(HeldItem.inUse, 0);
        EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), c.runes) << "each rune comes back once at most";
    }
}

TEST_F(QuitCheckTest, HoldIsHonouredOnlyAfterItIsCleared) {
    GameMode = 1;
    QuitRequested = 1;
    QuitHoldUntil = 3000;
    EXPECT_EQ(CheckQuitRequest(), 0);
    QuitHoldUntil = 0;
    EXPECT_EQ(CheckQuitRequest(), 1);
}

// What play refuses a quit for (a fight a moment ago, an item window open) turns down the player's
// own quit, but not a close from outside (the window manager's, the one SIGTERM posts): that one
// ends the game, the items of a processing window back in the bag first, and the loop's quit
// check then lets it end.
TEST_F(QuitCheckTest, ACloseFromOutsideEndsTheGameWhateverPlayRefuses) {
    constexpr uint32_t RUNE = 0x03070100; // a rune, in the aging window's first material cell
    struct Case {
        const char* what;
        bool fight, warehouse, aging, socket, pending;
        uint32_t signal; // the server's 8-byte window signal that opened a window first (0 none)
        int32_t* opened; // the window it opened
        int runesBack;   // the rune in the bag after the close
    } cases[] = {
        {"ten seconds after a fight", true, false, false, false, false, 0, nullptr, 0},
        {"the warehouse open", false, true, false, false, false, 0, nullptr, 0},
        {"an aging window holding a rune", false, false, true, false, false, 0, nullptr, 1},
        {"the socket window open", false, false, false, true, false, 0, nullptr, 0},
        // The request is the server's to answer: the window keeps what it sent.
        {"an aging request awaiting its answer", false, false, true, false, true, 0, nullptr, 0},
        {"the smelting window a bare signal opened", false, false, false, false, false, 0x50325000,
         &SmeltingWindow::isOpen, 0},
        {"the manufacture window a bare signal opened", false, false, false, false, false, 0x50326000,
         &ManufactureWindow::isOpen, 0},
        {"the item reset window a bare signal opened", false, false, false, false, false, 0x484700A6,
         &ItemResetWindow::isOpen, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ProcessWindowsGuard processWindows;
        testing_support::WarehouseGuard warehouse;
        testing_support::ScopedValue<int32_t> socketOpen{SocketWindow::isOpen},
            socketMode{SocketWindow::SocketMode};
        testing_support::ScopedValue<DWORD> refusal{QuitRefusalTime}, notice{WindowNoticeEndTime},
            clock{GameClock, 50000};
        testing_support::ScopedValue<DWORD> fight{LastFightTime, c.fight ? 45000u : 0u};
        testing_support::ScopedBytes<sITEM> held{HeldItem};
        GameMode = 2;
        QuitRequested = 0;
        WarehouseWindow::isOpen = c.warehouse;
        SocketWindow::isOpen = c.socket;
        SocketWindow::SocketMode = c.socket ? 14 : 0;
        AgingWindow::isOpen = c.aging;
        ItemRequestPending = c.pending;
        if (c.aging) {
            ASSERT_GE(FindItemTableIndex(RUNE), 0);
            sITEM& rune = AgingWindow::items[1];
            rune = ItemDefTable[FindItemTableIndex(RUNE)];
            rune.info.code = RUNE;
            rune.inUse = 1;
        }

        if (c.signal) {
            testing_support::ScopedValue<int32_t> recipes{ManufactureWindow::recipesHeld, 1};
            const int32_t words[2] = {8, static_cast<int32_t>(c.signal)};
            RecvClanEventMessage(nullptr, words, sizeof words);
            ASSERT_EQ(*c.opened, 1) << "the signal opened nothing";
        }
        // The player's own quit (Shift+Esc) is refused.
        Input(WM_KEYDOWN, VK_SHIFT, 0x002A0001);
        Press(VK_ESCAPE);
        Release(VK_ESCAPE);
        Input(WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u));
        EXPECT_EQ(QuitRequested, 0) << "the rules of play let the player's own quit through";
        // Nor is the player's close box, which says so in the log.
        gameDir.dir().write("game.log", "");
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        MSG msg;
        EXPECT_EQ(PumpOneMessage(&msg), 1);
        EXPECT_EQ(QuitRequested, 0) << "the rules of play let the close box through";
        {
            const std::string log = gameDir.dir().read("game.log");
            EXPECT_EQ(log.find("quitting"), std::string::npos) << "a refused close said it quits: " << log;
            EXPECT_NE(log.find("The window's close waits"), std::string::npos) << log;
        }

        // The close from outside is not.
        PostMessageA(MainWindow, WM_CLOSE, plat::CLOSE_FROM_SYSTEM, 0);
        EXPECT_EQ(PumpOneMessage(&msg), 1);
        EXPECT_EQ(QuitRequested, 1);
        EXPECT_EQ(AgingWindow::isOpen, c.aging && c.pending ? 1 : 0);
        EXPECT_EQ(SocketWindow::isOpen, 0);
        if (c.opened) EXPECT_EQ(*c.opened, 0);
        EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), c.runesBack);
        EXPECT_EQ(AgingWindow::items[1].inUse, c.aging && c.pending ? 1 : 0);
        // Without a Main link there is no save to wait for: the loop ends at its next check.
        EXPECT_EQ(CheckQuitRequest(), 1);
        ItemRequestPending = 0;
    }
    GameMode = 0;
}

TEST(ExitLaunchPathTest, OnlyWebAddressesAreOpened) {
    testing_support::ScopedGameDir game; // the refusals are logged here
    const char* refused[] = {"",
                             "savedata\\update.exe",
                             "/bin/sh",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "httpx://example.com",
                             "ftp://example.com/a",
                             " http://example.com"};
    for (const char* path : refused) {
        snprintf(ExitLaunchPath, sizeof(ExitLaunchPath), "%s", path);
        EXPECT_EQ(OpenExitLaunchPath(), 0) << path;
    }
    // An unterminated buffer (a full 128-byte copy) is cut, not read past.
    memset(ExitLaunchPath, 'a', sizeof(ExitLaunchPath));
    EXPECT_EQ(OpenExitLaunchPath(), 0);
    EXPECT_EQ(ExitLaunchPath[sizeof(ExitLaunchPath) - 1], 0);
    ExitLaunchPath[0] = 0;
}

} // namespace
