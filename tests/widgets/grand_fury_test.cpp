// The boss event through the hub: the server's states and the one-second tick, the bars drawn while
// the own character stands in the arena, the event window's three actions and their questions, the
// exchange (kept without a link, sent and paid with one) and the item the exchange brings.
#include "hub_input_fixture.h"

#include "engine/dx/font_manager.h"
#include "interface/message_box.h"
#include "interface/quest_progress.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/message_families.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "support/guards.h"
#include "support/inventory_guard.h"
#include "support/loopback.h"
#include "support/message_bytes.h"
#include "units/unit.h"
#include "widgets/button.h"
#include "widgets/grand_fury.h"
#include "widgets/image_box.h"
#include "widgets/list.h"
#include "widgets/message_box.h"
#include "widgets/text.h"
#include "widgets/window.h"
#include "world/world_services.h"

#include "base/shell_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The refusal of a move below the level the area asks for.
const std::string LevelRefusal = std::string("Bạn phải level ") + "75" + " hoặc hơn";

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Inside the arena (x, z in 1/256 world units).
constexpr int32_t ARENA_X = -900000, ARENA_Z = -11000000;

// Builds the state message as six 32-bit words: the length 24, the message code, the state, two
// values and the alive flag. The tests pass the boss selector and the seconds as the two values,
// so StateMessage(0, 1, 125) opens the event for boss 1 with 125 seconds to go.
std::vector<uint8_t> StateMessage(int state, int32_t a = 0, int32_t b = 0, int32_t alive = 0) {
    const int32_t words[6] = {24, static_cast<int32_t>(MSG_GRANDFURY_STATE), state, a, b, alive};
    // The braces pick the vector's range constructor, since pointers cannot become uint8_t
    // elements. The bytes are therefore copied out before the local array goes out of scope.
    return {reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof words};
}

// Same layout rule as the state message, with the length first and the code second, but only four
// words: 16 bytes ending in the current value and the maximum.
std::vector<uint8_t> BarMessage(int32_t current, int32_t maximum) {
    const int32_t words[4] = {16, static_cast<int32_t>(MSG_GRANDFURY_BAR), current, maximum};
    return {reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof words};
}

// What every event test changes beyond the hub: the player, the bag, the message rows, the links.
struct EventGlobals {
    // The guards are members, so they are all constructed before the constructor body below starts
    // to clear and refill the globals. A global that a new test changes needs its guard here and
    // not a line in the body.
    testing_support::InventoryGuard inventory;
    ScopedBytes<decltype(InventoryWindow::page1)> page1{InventoryWindow::page1};
    ScopedBytes<decltype(InventoryWindow::page2)> page2{InventoryWindow::page2};
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(MessageRows)> rows{MessageRows};
    ScopedBytes<decltype(ItemDefTable)> defs{ItemDefTable};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedValue<int32_t> shownPage{InventoryWindow::shownPage, 0};
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 0};
    ScopedValue<int> tradeOpen{TradeWindow::isOpen};
    ScopedValue<smUNIT*> unit{PlayerUnit};
    ScopedValue<smUNITINFO*> info{PlayerInfo};
    // Both links start as null, so in the tests on the hub fixture a request answered with yes has
    // nowhere to go. GrandFuryLinkTest sets them to a real link later, in its SetUp.
    ScopedValue<smCONNECTION*> main{lpConnMain, nullptr};
    ScopedValue<smCONNECTION*> data{lpConnData, nullptr};
    smUNIT player{};

    // Starts from a player who passes the checks: level 80 is above the 75 the area asks for, and
    // 1000000 gold is above the price at that level. Each refusal test then lowers only the value
    // it is about.
    EventGlobals() {
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        std::memset(MessageRows, 0, sizeof MessageRows);
        HeldItem = {};
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
        player.smCharInfo.level = 80;
        player.smCharInfo.money = 1000000;
        player.smCharInfo.weightLimit = 1000;
        // Gives the two event items the first two definition rows: the exchange item row 0, the
        // reward row 1. Tests that resize the reward write to ItemDefTable[1] directly and so
        // depend on this order.
        for (uint32_t code : {GRANDFURY_EXCHANGE_ITEM, GRANDFURY_REWARD_ROOM_ITEM}) {
            const int row = code == GRANDFURY_EXCHANGE_ITEM ? 0 : 1;
            ItemDefTable[row] = {};
            ItemDefTable[row].itemCode = code;
        }
    }
    // Puts an item straight into a slot of the first page without going through the inventory's
    // own placing. The code is written both to the record and to its attribute block, and the
    // creation time 4321 is the number the link test later finds in the last word it reads.
    static void Carry(int slot, uint32_t code) {
        InventoryWindow::page1[slot].inUse = 1;
        InventoryWindow::page1[slot].itemCode = InventoryWindow::page1[slot].info.code = code;
        InventoryWindow::page1[slot].info.specialKind = 9;
        InventoryWindow::page1[slot].info.createdTime = 4321;
    }
    // A closed row reads as an empty string, so comparing with "" checks that no refusal was
    // shown, and stale text in a closed row does not count.
    static std::string FreeText() {
        const sMESSAGE_ROW& row = MessageRows[MESSAGE_FREE_ROW];
        return row.open ? std::string(row.text) : std::string();
    }
};

class GrandFuryTest : public widget_test::HubInputFixture {
  protected:
    EventGlobals globals;
    CGrandFury* fury = nullptr;
    CGrandFuryWindow* window = nullptr;

    void SetUp() override {
        // The screen size is set before the base SetUp creates the world, because the window
        // positions expected below are worked out from 1024 by 768.
        screenWidth = 1024;
        screenHeight = 768;
        HubInputFixture::SetUp();
        fury = world->hub->grandFury;
        // A fatal assertion in SetUp keeps the test body from running, so the tests can use fury
        // and window without checking them again. Both are plain pointers to objects reached
        // through the hub; the fixture does not own them.
        ASSERT_TRUE(fury && fury->window && fury->window->mainWindow);
        window = fury->window;
    }
    // Hands the bytes to the client's handler directly, with no connection. The size passed is
    // that of the vector, not the length word inside the message, which lets a test cut a message
    // short while its header still claims the full length.
    void Send(const std::vector<uint8_t>& message) {
        RecvClanEventMessage(nullptr, message.data(), static_cast<int>(message.size()));
    }
    std::shared_ptr<UI::Text> MainText(int id) { return window->mainWindow->GetElement<UI::Text>(id); }
    CMessageBox& Box() { return *world->hub->messageBox; }
    // The box keeps its last question in current after it has been hidden, so visibility has to be
    // checked as well. Loops over several cases set visible to 0 first, or an earlier question
    // would count as a new one.
    bool Asked() { return Box().current && Box().current->visible; }
    // A one-colour picture at a game-folder path.
    void WritePngAt(const std::string& path, int w, int h, uint32_t argb) {
        // Tests give the path with forward slashes here, while the game's own image paths use
        // backslashes. The folders are created first because a picture may be the first file in
        // its folder.
        const std::filesystem::path file = gameDir.dir().file(path);
        std::filesystem::create_directories(file.parent_path());
        world->WritePng(file.c_str(), w, h, [argb](int, int) { return argb; });
    }
    // Counts the pixels of a rectangle close to one colour, with a tolerance of 3. Each picture in
    // a test has its own flat colour, so the count tells how much of that one picture was drawn.
    int CountNear(int x, int y, int w, int h, uint32_t rgb) {
        return world->Count(x, y, w, h, [rgb](uint32_t p) { return widget_test::Near(p, rgb, 3); });
    }
    std::string Question() {
        const auto text = Box().current ? Box().current->GetElement<UI::Text>(CMessageBox::MESSAGE) : nullptr;
        return text ? text->text : std::string();
    }
};

TEST_F(GrandFuryTest, TheServerStatesSetTheCountdownTheBossAndTheFightClock) {
    Send(StateMessage(0, 1, 125));
    EXPECT_EQ(fury->bossSelector, 1);
    EXPECT_EQ(fury->countdown, 125u);
    EXPECT_EQ(window->mainWindow->visible, 1);

    // Whole seconds gathered by the hub tick the countdown down; a part carries over.
    world->hub->Update(2500.0f);
    // 2500 ms hold two whole seconds, so 125 becomes 123 and 500 ms are left over.
    EXPECT_EQ(fury->countdown, 123u);

    Send(StateMessage(5, 0, 0, 1));
    EXPECT_EQ(fury->bossAlive, 1);
    world->hub->Update(3000.0f);
    // Even with the 500 ms left from the earlier update, 3000 ms make only 3500, which is still
    // three ticks of the fight clock.
    EXPECT_EQ(fury->elapsed, 3u);
    Send(StateMessage(5, 0, 0, 1));
    EXPECT_EQ(fury->elapsed, 3u) << "the same flag again keeps the fight clock";
    Send(BarMessage(40, 90));
    EXPECT_EQ(fury->barCurrent, 40);
    EXPECT_EQ(fury->barMaximum, 90);
    // The alive flag going from 1 to 0 is the change that matters: it resets the fight clock and
    // also empties the bar values, which were 40 and 90.
    Send(StateMessage(5, 0, 0, 0));
    EXPECT_EQ(fury->elapsed, 0u) << "a changed flag restarts it";
    EXPECT_EQ(fury->barCurrent, 0);
    EXPECT_EQ(fury->barMaximum, 0);

    // State 4 while the window is shown: the event takes the new values, the window stays as it was.
    Send(StateMessage(4, 0, 600));
    EXPECT_EQ(fury->bossSelector, 0);
    EXPECT_EQ(fury->countdown, 600u);
    // "Lord Babel" belongs to selector 1, with which the window was opened. Selector 0 would give
    // "King Fury", so the old name proves that the texts were not filled again although the
    // event's own selector changed.
    EXPECT_EQ(MainText(CGrandFuryWindow::BOSS_NAME)->text, "Lord Babel");
    EXPECT_EQ(MainText(CGrandFuryWindow::MOVE_TEXT)->visible, 1);
}

// The event's messages as the server's fight and keeper build them, read by the client's handler:
// the keeper's window with the entry, the fight's start with the bar, the boss's death with the
// event's sound, the end.
TEST_F(GrandFuryTest, TheServersEventMessagesOpenTheWindowAndDriveTheFight) {
    using net_test::BytesOf;
    // The entrance state opens the window in its entering mode: the text for entering the arena is
    // shown and the one for moving to the area is hidden.
    Send(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 1, 600, 0)));
    EXPECT_EQ(window->mainWindow->visible, 1);
    EXPECT_EQ(fury->countdown, 600u);
    EXPECT_EQ(MainText(CGrandFuryWindow::BOSS_NAME)->text, "Lord Babel");
    EXPECT_EQ(MainText(CGrandFuryWindow::ENTER_TEXT)->visible, 1);
    EXPECT_EQ(MainText(CGrandFuryWindow::MOVE_TEXT)->visible, 0);

    Send(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_FIGHT, 1, 0, 1)));
    Send(BytesOf(MakeGrandFuryBar(5000, 5000)));
    EXPECT_EQ(fury->bossAlive, 1);
    EXPECT_EQ(fury->barCurrent, 5000);
    EXPECT_EQ(fury->barMaximum, 5000);
    Send(BytesOf(MakeGrandFuryBar(3200, 5000)));
    EXPECT_EQ(fury->barCurrent, 3200);

    // This message carries 0 as its alive flag, yet bossAlive stays 1. The flag counts in the
    // fight state, so the fight ends only with the message after it.
    Send(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_SOUND, 1, 0, 0)));
    EXPECT_EQ(fury->bossAlive, 1) << "the sound alone does not end the fight";
    Send(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_FIGHT, 1, 0, 0)));
    EXPECT_EQ(fury->bossAlive, 0);
    EXPECT_EQ(fury->barCurrent, 0);
    EXPECT_EQ(fury->barMaximum, 0);
}

TEST_F(GrandFuryTest, ShortMessagesChangeNothing) {
    // The cut leaves 16 of the 24 bytes while the first word still says 24. The handler must judge
    // by the size it was given, or it would read past the vector; a countdown of 77 would show
    // that it took the message.
    std::vector<uint8_t> state = StateMessage(0, 1, 77);
    state.resize(16);
    Send(state);
    std::vector<uint8_t> bar = BarMessage(5, 6);
    bar.resize(12);
    Send(bar);
    // 500 zero bytes with only the message code set at offset 4, where every message here carries
    // it. That is shorter than the header and item record of a full exchange message, so no slot
    // of the bag may be filled.
    std::vector<uint8_t> exchange(500, 0);
    const int32_t code = static_cast<int32_t>(MSG_GRANDFURY_EXCHANGE);
    std::memcpy(exchange.data() + 4, &code, 4);
    Send(exchange);
    EXPECT_EQ(fury->countdown, 0u);
    EXPECT_EQ(fury->barCurrent, 0);
    EXPECT_EQ(window->mainWindow->visible, 0);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
}

TEST_F(GrandFuryTest, TheBossBarFillStaysInsideTheBar) {
    // The fill is the current value's share of 407 pixels, rounded down: 50 of 100 gives 203.5 and
    // so 203, and 2000000 of 3000000 gives 271. Values below zero give 0, values above the maximum
    // give 407, and a maximum of zero or less gives 0 instead of a division. INT_MAX of INT_MAX
    // needs a product wider than 32 bits.
    struct Case {
        int32_t current, maximum;
        int fill;
    } cases[] = {{0, 100, 0},          {50, 100, 203},
                 {100, 100, 407},      {250, 100, 407},
                 {-20, 100, 0},        {10, 0, 0},
                 {10, -5, 0},          {INT_MAX, INT_MAX, 407},
                 {INT_MAX, 1, 407},    {2000000, 3000000, 271},
                 {INT_MIN, INT_MAX, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GrandFuryFillWidth(c.current, c.maximum), c.fill) << c.current << "/" << c.maximum;
}

TEST_F(GrandFuryTest, TheArenaRectangleIncludesItsEdges) {
    // The limits are whole world units times 256: x from -4105 to -3151 and z from -43634 to
    // -42688. The first two cases are opposite corners, and the next four step one unit over a
    // single edge while the other coordinate stays inside.
    struct Case {
        int32_t x, z;
        bool inside;
    } cases[] = {{-1050880, -11170304, true},
                 {-806656, -10928128, true},
                 {-1050881, -11000000, false},
                 {-806655, -11000000, false},
                 {-900000, -11170305, false},
                 {-900000, -10928127, false},
                 {0, 0, false},
                 {INT_MAX, INT_MIN, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CGrandFury::IsInArena(c.x, c.z), c.inside) << c.x << ", " << c.z;
}

TEST_F(GrandFuryTest, TheBarsAreDrawnOnlyInTheArenaWithTheFillOfTheBossValues) {
    WritePngAt("image/misc/gfbar_.png", 407, 23, 0xFF20C040);
    WritePngAt("image/events/grandfury/bartime.png", 208, 20, 0xFF4040C0);
    // The images are loaded into the event's fields by hand because the hub was already built when
    // the files were written.
    fury->barFillImage = UI::ImageLoader::Load(std::string("image\\misc\\gfbar_.png"));
    fury->barTimeImage = UI::ImageLoader::Load(std::string("image\\events\\grandfury\\bartime.png"));
    ASSERT_TRUE(fury->barFillImage && fury->barTimeImage);
    const int middle = 1024 >> 1;
    fury->bossAlive = 1;
    // One of two is half, and half of 407 rounds down to the 203 pixels counted below.
    fury->barCurrent = 1;
    fury->barMaximum = 2;

    // An x of 0 is already outside the arena, whatever z is, so neither picture may leave a pixel
    // although the boss is alive and has values.
    globals.player.pX = 0;
    DrawFrame("fury_outside.png");
    EXPECT_EQ(CountNear(middle - 104, 100, 208, 20, 0x4040C0), 0);
    EXPECT_EQ(CountNear(middle - 203, 123, 407, 23, 0x20C040), 0);

    globals.player.pX = ARENA_X;
    globals.player.pZ = ARENA_Z;
    DrawFrame("fury_half.png");
    // Only the top three rows of the time bar are looked at, and only for some of its colour, so
    // the timer text drawn over the bar cannot upset the check.
    EXPECT_GT(CountNear(middle - 104, 100, 208, 3, 0x4040C0), 0);
    // The fill's top row, above the values' text: half the bar.
    EXPECT_EQ(CountNear(middle - 203, 124, 407, 1, 0x20C040), 203);

    // A huge value over a tiny maximum must stop at 407. The strip counted is 420 wide, 13 pixels
    // more than the bar, so a fill running out to the right would raise the count.
    fury->barCurrent = INT_MAX;
    fury->barMaximum = 3;
    DrawFrame("fury_over.png");
    EXPECT_EQ(CountNear(middle - 203, 124, 420, 1, 0x20C040), 407)
        << "a value beyond the maximum fills the bar only";
}

// The boss bar's frame: drawn in the arena while the boss lives, under the fill; not before the
// fight.
TEST_F(GrandFuryTest, TheBossBarFrameIsDrawnOnlyWhileTheBossLives) {
    // The frame is 452 wide and centred, so it reaches 226 pixels to each side of the middle. Its
    // top is at 111, twelve rows above the fill at 123, which leaves those rows free for counting
    // its colour.
    WritePngAt("image/misc/gfbar.png", 452, 47, 0xFFC03030);
    fury->barImage = UI::ImageLoader::Load(std::string("image\\misc\\gfbar.png"));
    ASSERT_TRUE(fury->barImage);
    globals.player.pX = ARENA_X;
    globals.player.pZ = ARENA_Z;
    const int middle = 1024 >> 1;
    // The picture is loaded in both rounds and only the flag differs, so the empty first frame
    // comes from the flag and not from a picture that failed to load.
    for (const int alive : {0, 1}) {
        fury->bossAlive = alive;
        DrawFrame("fury_frame.png");
        // The frame's top rows at both ends, clear of the fill and of the time line in the middle.
        EXPECT_EQ(CountNear(middle - 226, 111, 100, 12, 0xC03030), alive ? 100 * 12 : 0) << alive;
        EXPECT_EQ(CountNear(middle + 126, 111, 100, 12, 0xC03030), alive ? 100 * 12 : 0) << alive;
        EXPECT_EQ(CountNear(middle - 226 - 5, 111, 5, 47, 0xC03030), 0) << "nothing left of it";
        EXPECT_EQ(CountNear(middle + 226, 111, 5, 47, 0xC03030), 0) << "nothing right of it";
    }
}

TEST_F(GrandFuryTest, TheBarLinesShowTheCountdownOrTheFightClockAndTheBossValues) {
    const std::string countdownLine = "Thời gian đếm ngược: ";
    const std::string fightLine = "Thời gian: ";
    // 3725 seconds are one hour, two minutes and five seconds. The row outside the arena comes
    // first on purpose: there the timer text is not refreshed, so it still shows the zeros it was
    // built with. After another row it would hold that row's text.
    const struct {
        bool inArena;
        int32_t alive;
        uint32_t elapsed, countdown;
        int32_t current, maximum;
        std::string timer, bar;
    } rows[] = {
        {false, 0, 0, 3725, 0, 0, countdownLine + "00:00:00", ""},
        {true, 0, 7, 3725, 0, 0, countdownLine + "01:02:05", ""},
        {true, 1, 61, 3725, 40, 90, fightLine + "00:01:01", "40/90"},
        {true, 1, 0, 3725, 0, 0, fightLine + "00:00:00", "0/0"},
    };
    for (const auto& r : rows) {
        globals.player.pX = r.inArena ? ARENA_X : 0;
        globals.player.pZ = r.inArena ? ARENA_Z : 0;
        fury->bossAlive = r.alive;
        // Both clocks are set in each row, so the text shows which one was chosen: the fight clock
        // while the boss lives, the countdown otherwise. With a living boss and a maximum of 0 the
        // values still print, as "0/0".
        fury->elapsed = r.elapsed;
        fury->countdown = r.countdown;
        fury->barCurrent = r.current;
        fury->barMaximum = r.maximum;
        DrawFrame("fury_lines.png");
        EXPECT_EQ(fury->timerText->text, r.timer) << r.alive << " " << r.elapsed;
        EXPECT_EQ(fury->barText->text, r.bar) << r.alive << " " << r.elapsed;
    }
}

TEST_F(GrandFuryTest, OpeningShowsTheBossAndTheActionOfTheMode) {
    // State 0 offers the move to the area and leaves the exchange enabled; state 4 offers the
    // entrance and disables the exchange. Selector 1 stands for Lord Babel and selector 0 for King
    // Fury.
    struct Case {
        int state, selector;
        const char *name, *level;
        int moveShown, enterShown, exchangeDisabled;
    } cases[] = {{0, 1, "Lord Babel", "Level: 90+", 1, 0, 0}, {4, 0, "King Fury", "Level: 110+", 0, 1, 1}};
    for (const Case& c : cases) {
        // The window fills its texts only when it opens. Without this Close the second case would
        // still see the boss and the action of the first.
        window->Close();
        Send(StateMessage(c.state, c.selector, 300));
        EXPECT_EQ(window->mainWindow->visible, 1);
        EXPECT_EQ(MainText(CGrandFuryWindow::BOSS_NAME)->text, c.name);
        EXPECT_EQ(MainText(CGrandFuryWindow::BOSS_LEVEL)->text, c.level);
        EXPECT_EQ(MainText(CGrandFuryWindow::MOVE_TEXT)->visible, c.moveShown) << c.state;
        EXPECT_EQ(MainText(CGrandFuryWindow::ENTER_TEXT)->visible, c.enterShown) << c.state;
        EXPECT_EQ(MainText(CGrandFuryWindow::EXCHANGE_TEXT)->disabled, c.exchangeDisabled) << c.state;
        EXPECT_EQ(world->hub->mouse->capturedByUI, 1);
    }
    window->Close();
    EXPECT_EQ(window->mainWindow->visible, 0);
    // Opening took the mouse for the interface; closing does not free it at once but leaves a
    // release pending.
    EXPECT_EQ(world->hub->mouse->releasePending, 1);
}

TEST_F(GrandFuryTest, TheSidePanelTogglesWithThePortrait) {
    ASSERT_TRUE(window->AboutText());
    Send(StateMessage(0, 0, 300));
    // The panel and the portrait exclude each other: showing the panel hides the portrait and
    // colours the toggle text orange, and the second toggle brings the portrait back.
    window->ToggleAbout();
    EXPECT_EQ(window->aboutWindow->visible, 1);
    EXPECT_EQ(MainText(CGrandFuryWindow::ABOUT_TOGGLE)->colour, 0xFFFFA500u);
    EXPECT_EQ(PortraitState.shown, 0);
    window->ToggleAbout();
    EXPECT_EQ(window->aboutWindow->visible, 0);
    EXPECT_EQ(PortraitState.shown, 1);
    window->ToggleAbout();
    window->Close();
    EXPECT_EQ(window->aboutWindow->visible, 0) << "closing hides the panel too";
    // Unlike the second toggle, Close leaves shown at 0, as the last toggle set it.
    EXPECT_EQ(PortraitState.shown, 0);
}

TEST_F(GrandFuryTest, ClicksOnTheWindowReachItsActions) {
    Send(StateMessage(0, 0, 300));
    const int left = window->mainWindow->GetX(), top = window->mainWindow->GetY();
    // With integer shifts this is 256 - 182 + 30 = 104, and the top is 192 - 187 + 78 = 83.
    EXPECT_EQ(left, (1024 >> 2) - (365 >> 1) + 30);
    EXPECT_EQ(top, (768 >> 2) - (375 >> 1) + 78);
    // The offsets must fall inside the texts' rectangles as the window is built: 270, 45 lies in
    // the text at 260, 39, and 80, 292 in the one at 64, 287, both 20 high. The two move texts
    // share one rectangle, so the visible one has to take the click.
    Click(left + 270, top + 45); // "Xem thêm..."
    EXPECT_EQ(window->aboutWindow->visible, 1);
    Click(left + 80, top + 292); // the area move
    EXPECT_TRUE(Asked());
    EXPECT_NE(Question().find("Fury Arena"), std::string::npos) << Question();
}

TEST_F(GrandFuryTest, EnteringTheArenaIsAskedOnlyBetweenThirtyAndNineHundredSeconds) {
    // Both ends belong to the allowed time: 30 and 900 are asked, 29 and 901 are refused. A
    // countdown of 0 is refused like any other value below 30.
    struct Case {
        uint32_t countdown;
        bool asked;
    } cases[] = {{29, false}, {30, true}, {900, true}, {901, false}, {0, false}};
    for (const Case& c : cases) {
        // Hides the question of the earlier case and clears the rows, so that a question or
        // refusal seen afterwards comes from this case.
        if (Box().current) Box().current->visible = 0;
        std::memset(MessageRows, 0, sizeof MessageRows);
        fury->countdown = c.countdown;
        window->OnEnterArenaClick();
        EXPECT_EQ(Asked(), c.asked) << c.countdown;
        EXPECT_EQ(EventGlobals::FreeText(), c.asked ? "" : "Bạn không có thể vào Arena") << c.countdown;
    }
}

TEST_F(GrandFuryTest, TheAreaMoveNeedsTheGoldAndTheLevel) {
    // The figures fit a price of 2000 gold a level: 80000 at level 40, where 79999 is one short,
    // 150000 at 75 and 160000 at 80, and the exact price is enough. The first case fails on both
    // gold and level but shows the gold message, so the gold is checked first. A null refusal
    // means the question is asked.
    struct Case {
        int level, money;
        const char* refusal;
    } cases[] = {{40, 79999, "Không đủ vàng"},
                 {74, 1000000, LevelRefusal.c_str()},
                 {75, 150000, nullptr},
                 {80, 160000, nullptr}};
    for (const Case& c : cases) {
        if (Box().current) Box().current->visible = 0;
        std::memset(MessageRows, 0, sizeof MessageRows);
        globals.player.smCharInfo.level = c.level;
        globals.player.smCharInfo.money = c.money;
        window->OnMoveToAreaClick();
        EXPECT_EQ(Asked(), c.refusal == nullptr) << c.level;
        EXPECT_EQ(EventGlobals::FreeText(), c.refusal ? c.refusal : "") << c.level;
    }
    // The question left in the box is that of the last case, level 80, hence the price of 160,000
    // with its thousands separator.
    EXPECT_NE(Question().find("160,000"), std::string::npos) << Question();
}

TEST_F(GrandFuryTest, AnsweringNoToTheAreaMoveKeepsThePointer) {
    // The window is opened by a message first, so the mouse is held by the interface and an
    // unwanted release would show after the answer no.
    Send(StateMessage(0, 0, 300));
    window->OnMoveToAreaClick();
    ASSERT_TRUE(Asked());
    Box().OnNo({});
    EXPECT_EQ(world->hub->mouse->releasePending, 0);
    EXPECT_EQ(window->mainWindow->visible, 1);
    // Yes without a link sends nothing but closes the window.
    window->OnMoveToAreaClick();
    Box().OnYes({});
    EXPECT_EQ(window->mainWindow->visible, 0);
}

TEST_F(GrandFuryTest, TheExchangeRefusesWithoutTheItemTheWeightOrTheRoom) {
    // With no exchange item in the bag the refusal comes at the click, before a question. The
    // weight is checked only after yes, which is why the second half of the test still sees the
    // question.
    window->OnExchangeClick();
    EXPECT_FALSE(Asked());
    EXPECT_EQ(EventGlobals::FreeText(), "Bạn không có vật phẩm để trao đổi");

    EventGlobals::Carry(3, GRANDFURY_EXCHANGE_ITEM);
    globals.player.smCharInfo.weight = 800;
    window->OnExchangeClick();
    ASSERT_TRUE(Asked());
    Box().OnYes({});
    EXPECT_EQ(MessageRows[1].open, 1) << "the weight message";
    EXPECT_EQ(InventoryWindow::page1[3].inUse, 1);
}

// The weight check comes before the room check, and a reward weight that reaches the limit
// exactly is refused; a reward that fits nowhere in the bag is refused with the room message.
TEST_F(GrandFuryTest, TheExchangeChecksTheWeightAndThenTheRoom) {
    // The limit is 1000, and 800 is refused while 799 passes, so the check counts 200 for the
    // reward. The second case fails on both weight and room and must show only the weight message,
    // which proves the order. In the last case both checks pass and only the send fails.
    struct Case {
        int weight;
        int rewardWidth; // pixels: wider than the bag leaves no room
        int weightShown, roomShown;
    } cases[] = {{800, 0, 1, 0}, {800, 100000, 1, 0}, {799, 100000, 0, 1}, {799, 0, 0, 0}};
    EventGlobals::Carry(3, GRANDFURY_EXCHANGE_ITEM);
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        globals.player.smCharInfo.weight = c.weight;
        // A definition 100000 pixels wide and high fits nowhere, so the bag itself can stay almost
        // empty. A size of 0 puts no demand on the room.
        ItemDefTable[1].pixelWidth = ItemDefTable[1].pixelHeight = c.rewardWidth;
        window->OnExchangeClick();
        ASSERT_TRUE(Asked()) << c.weight;
        Box().OnYes({});
        EXPECT_EQ(MessageRows[1].open, c.weightShown) << c.weight << " " << c.rewardWidth;
        EXPECT_EQ(MessageRows[0].open, c.roomShown) << c.weight << " " << c.rewardWidth;
        EXPECT_EQ(InventoryWindow::page1[3].inUse, 1) << "no link: nothing sent, nothing taken";
    }
}

TEST_F(GrandFuryTest, AnExchangeThatCouldNotBeSentKeepsTheItems) {
    EventGlobals::Carry(3, GRANDFURY_EXCHANGE_ITEM);
    EventGlobals::Carry(7, GRANDFURY_EXCHANGE_ITEM);
    // The trade window starts open to show that the exchange closes it even when nothing could be
    // sent, while both items stay in the bag.
    TradeWindow::isOpen = 1;
    window->OnExchangeClick();
    ASSERT_TRUE(Asked());
    Box().OnYes({});
    EXPECT_EQ(TradeWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::CountItems(GRANDFURY_EXCHANGE_ITEM, 0), 2);
}

TEST_F(GrandFuryTest, TheExchangedItemGoesToTheBagOrElseToTheHand) {
    // The message is an 8-byte header followed by a whole item record. The record's code sits at
    // its start, byte 8, and its attribute block 256 bytes further in, at 264. A change to the
    // layout of sITEM would break these offsets.
    std::vector<uint8_t> message(8 + sizeof(sITEM), 0);
    const int32_t header[2] = {static_cast<int32_t>(message.size()),
                               static_cast<int32_t>(MSG_GRANDFURY_EXCHANGE)};
    std::memcpy(message.data(), header, sizeof header);
    const uint32_t itemCode = GRANDFURY_REWARD_ROOM_ITEM;
    std::memcpy(message.data() + 8, &itemCode, sizeof itemCode);
    sITEMINFO info = {};
    info.code = GRANDFURY_REWARD_ROOM_ITEM;
    info.serial = 55;
    std::memcpy(message.data() + 264, &info, sizeof info);

    Send(message);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[0].info.serial, 55);

    // A full bag: the item is not lost, it rides on the hand.
    for (sITEM& slot : InventoryWindow::page1)
        slot.inUse = 1;
    InventoryWindow::isOpen = 1;
    info.serial = 56;
    std::memcpy(message.data() + 264, &info, sizeof info);
    Send(message);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 56);

    // An item without a definition changes nothing, whether the record's code or its attribute
    // block's code is the unknown one.
    for (const size_t unknownAt : {size_t{8}, 264 + offsetof(sITEMINFO, code)}) {
        HeldItem = {};
        std::memcpy(message.data() + 8, &itemCode, sizeof itemCode);
        info.code = GRANDFURY_REWARD_ROOM_ITEM;
        std::memcpy(message.data() + 264, &info, sizeof info);
        const uint32_t unknown = 0x0A0B0C00;
        std::memcpy(message.data() + unknownAt, &unknown, sizeof unknown);
        Send(message);
        EXPECT_EQ(HeldItem.inUse, 0) << "unknown code at " << unknownAt;
    }
}

// The main window's elements in their order, each with its id, rectangle, picture or text, font and
// colour, as the window is built with every picture present.
TEST_F(GrandFuryTest, TheMainWindowHoldsItsElementsInOrder) {
    enum Kind { IMAGE, TEXT, LIST, BUTTON };
    // Not every column is checked for every kind. Font, colour, visible and clickable are compared
    // for texts only, so the zeros in the other rows are fillers and do not say that a picture is
    // hidden. Positions are relative to the window.
    const struct {
        Kind kind;
        int id, x, y, w, h;
        const char* content; // the picture's path or the text
        const char* face;
        int height, italic, bold;
        uint32_t colour;
        int visible;
        bool clickable;
    } rows[] = {
        {IMAGE, -1, (365 >> 1) - 90, -13, 181, 32, "image\\UI\\window\\text\\header.png", nullptr, 0, 0, 0,
         0u, 0, false},
        {IMAGE, -1, (365 >> 1) - 23, -4, 47, 16, "image\\UI\\window\\text\\header_event.png", nullptr, 0, 0,
         0, 0u, 0, false},
        {LIST, 3, 20, 154, 316, 185, nullptr, nullptr, 0, 0, 0, 0u, 0, false},
        {IMAGE, 5, 22, 65, 321, 120, "image\\events\\grandfury\\logoheader.png", nullptr, 0, 0, 0, 0u, 0,
         false},
        {IMAGE, 8, 16, 35, 332, 21, "image\\events\\grandfury\\bar.png", nullptr, 0, 0, 0, 0u, 0, false},
        {TEXT, 11, 30, 39, 100, 20, "Thời gian đếm ngược: 00:00:00", "Arial", 14, 1, 0, 0xFFFFFFFF, 1, false},
        {TEXT, 14, 260, 39, 100, 20, "Xem thêm...", "Arial", 14, 0, 1, 0xFFFFFFFF, 1, true},
        {TEXT, -1, 30, 190, 100, 20, "Next Boss:", "Arial", 14, 0, 1, 0xFFFFFFFF, 1, false},
        {IMAGE, 7, 30, 207, 157, 49, "image\\events\\grandfury\\monbg.png", nullptr, 0, 0, 0, 0u, 0, false},
        {IMAGE, 6, 35, 212, 38, 38, nullptr, nullptr, 0, 0, 0, 0u, 0, false},
        {TEXT, 12, 90, 215, 100, 20, "", "Arial", 15, 0, 1, 0xFFD2AA78, 1, false},
        {TEXT, 13, 90, 230, 100, 20, "Level: 0", "Arial", 15, 0, 0, 0xDCFFFFFF, 1, false},
        {IMAGE, -1, 28, 273, 316, 1, "image\\events\\grandfury\\line.png", nullptr, 0, 0, 0, 0u, 0, false},
        {IMAGE, 9, 53, 293, 4, 4, "image\\events\\grandfury\\arrow.png", nullptr, 0, 0, 0, 0u, 0, false},
        {TEXT, 16, 64, 287, 220, 20, "Di chuyển đến vùng Fury Arena", "Arial", 16, 0, 0, 0xFFFFFFFF, 1, true},
        {TEXT, 18, 64, 287, 220, 20, "Di chuyển đến Fury Arena", "Arial", 16, 0, 0, 0xFFFFFFFF, 0, true},
        {IMAGE, 10, 53, 312, 4, 4, "image\\events\\grandfury\\arrow.png", nullptr, 0, 0, 0, 0u, 0, false},
        {TEXT, 17, 64, 305, 100, 20, "Exchange Item", "Arial", 16, 0, 0, 0xFFFFFFFF, 1, true},
        {BUTTON, -1, 136, 342, 93, 23, "image\\UI\\window\\btnclose.png", nullptr, 0, 0, 0, 0u, 0, false},
    };
    for (const auto& r : rows)
        if (r.content && (r.kind == IMAGE || r.kind == BUTTON)) {
            // The file is written under a path with forward slashes, while the table keeps the
            // backslashes because the loaded image's path is compared with exactly that text.
            std::string file = r.content;
            for (char& c : file)
                if (c == '\\') c = '/';
            SCOPED_TRACE(file);
            plat::ForgetPathCache(); // the build looked for these pictures and found none
            // The pictures are 4 by 4, so the widths and heights in the table must come from the
            // build itself and not from the picture files.
            WritePngAt(file, 4, 4, 0xFF808080);
        }
    // These two are not in the table: the close button's picture under the pointer and the
    // window's background. Both are checked by path further down.
    for (const char* file : {"image/UI/window/btnclose_.png", "image/UI/window/window.png"})
        WritePngAt(file, 4, 4, 0xFF808080);
    plat::ForgetPathCache();
    window->BuildMainWindow();
    const std::vector<std::shared_ptr<Element>>& children = window->mainWindow->children;
    // The window was already built once in SetUp, so an equal count also shows that building again
    // replaces the elements instead of adding to them. It has to be fatal, because the loop
    // indexes rows by the child's position.
    ASSERT_EQ(children.size(), std::size(rows));
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& r = rows[i];
        const std::shared_ptr<Element>& e = children[i];
        SCOPED_TRACE(testing::Message() << "element " << i << " (id " << r.id << ")");
        EXPECT_EQ(e->GetID(), r.id);
        EXPECT_EQ(e->GetX(), r.x);
        EXPECT_EQ(e->GetY(), r.y);
        EXPECT_EQ(e->GetWidth(), r.w);
        EXPECT_EQ(e->GetHeight(), r.h);
        switch (r.kind) {
        case IMAGE: {
            const auto box = std::dynamic_pointer_cast<UI::ImageBox>(e);
            ASSERT_TRUE(box);
            // The boss picture, id 6, is the one image row without a path: after the build its box
            // exists but holds no image.
            if (r.content) {
                ASSERT_TRUE(box->image);
                EXPECT_STREQ(box->image->path, r.content);
            } else {
                EXPECT_FALSE(box->image) << "the boss picture comes with the opening";
            }
            break;
        }
        case TEXT: {
            const auto text = std::dynamic_pointer_cast<UI::Text>(e);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text, r.content);
            const stFontStructure* font = world->hub->font->GetEntry(text->font);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->face, r.face);
            EXPECT_EQ(font->height, r.height);
            EXPECT_EQ(font->italic, r.italic);
            EXPECT_EQ(font->bold, r.bold);
            EXPECT_EQ(text->colour, r.colour);
            EXPECT_EQ(text->visible, r.visible);
            // A text that takes no clicks has a negative event number, so zero or more marks it as
            // clickable.
            EXPECT_EQ(text->clickEvent >= 0, r.clickable);
            break;
        }
        case LIST: {
            const auto list = std::dynamic_pointer_cast<UI::List>(e);
            ASSERT_TRUE(list);
            const auto row = std::dynamic_pointer_cast<UI::Window>(list->FindRow(1));
            ASSERT_TRUE(row) << "one empty row with id 1";
            EXPECT_EQ(row->GetWidth(), 316);
            EXPECT_EQ(row->GetHeight(), 1000);
            EXPECT_TRUE(row->children.empty());
            break;
        }
        case BUTTON: {
            const auto button = std::dynamic_pointer_cast<UI::Button>(e);
            ASSERT_TRUE(button);
            ASSERT_TRUE(button->normalImage && button->hoverImage);
            EXPECT_STREQ(button->normalImage->path, r.content);
            EXPECT_STREQ(button->hoverImage->path, "image\\UI\\window\\btnclose_.png");
            EXPECT_GE(button->eventId, 0);
            break;
        }
        }
    }
    EXPECT_EQ(window->mainWindow->visible, 0);
    ASSERT_TRUE(window->mainWindow->background);
    EXPECT_STREQ(window->mainWindow->background->path, "image\\UI\\window\\window.png");
}

// The countdown line of the window follows the event's countdown at every draw.
TEST_F(GrandFuryTest, TheWindowsCountdownLineShowsHoursMinutesAndSeconds) {
    // The window must be open for its countdown line to be drawn. The 300 seconds are replaced in
    // every round below.
    Send(StateMessage(0, 0, 300));
    const struct {
        uint32_t countdown;
        const char* line;
    } rows[] = {{0, "Thời gian đếm ngược: 00:00:00"},
                {59, "Thời gian đếm ngược: 00:00:59"},
                {3725, "Thời gian đếm ngược: 01:02:05"},
                {36000 + 3599, "Thời gian đếm ngược: 10:59:59"}};
    for (const auto& r : rows) {
        fury->countdown = r.countdown;
        // The line is written while drawing, so setting the countdown alone would leave the old
        // text. The last row, 36000 + 3599, checks two-digit hours together with the highest
        // minutes and seconds: 10:59:59.
        DrawFrame("fury_window.png");
        EXPECT_EQ(MainText(CGrandFuryWindow::COUNTDOWN_TEXT)->text, r.line) << r.countdown;
    }
}

// The side panel: the description in its scrolled list, sized to the wrapped text, and the text the
// opening mode chooses (the entry's text while the entrance is open, else the event's).
TEST_F(GrandFuryTest, TheSidePanelHoldsTheTextOfTheModeSizedToItsLines) {
    const std::string about(40, 'a'), entrance = "the entrance is open";
    // The panel reads its texts from files, so they are written first, then the path cache is
    // cleared so the new files are found, and only then is the panel built. OnResize follows to
    // place it.
    gameDir.dir().write("image/Dovarada/npcs/grandfury/about.txt", about + "\n" + about + "\n" + about);
    gameDir.dir().write("image/Dovarada/npcs/grandfury/entrance.txt", entrance);
    plat::ForgetPathCache();
    window->BuildAboutWindow();
    window->OnResize();
    const std::shared_ptr<UI::Window>& panel = window->aboutWindow;
    EXPECT_EQ(panel->visible, 0);
    // For a width of 1024 this is 256 + 512 - 160 - 30 = 578. The top works out as 83, level with
    // the main window.
    EXPECT_EQ(panel->GetX(), (1024 >> 2) + (1024 >> 1) - (320 >> 1) - 30);
    EXPECT_EQ(panel->GetY(), (768 >> 2) - (374 >> 1) + 78);
    const auto list = panel->GetElement<UI::List>(CGrandFuryWindow::LIST_ABOUT);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetX(), 20);
    EXPECT_EQ(list->GetY(), 24);
    EXPECT_EQ(list->GetWidth(), 270);
    EXPECT_EQ(list->GetHeight(), 310);
    ASSERT_TRUE(list->scroll);
    EXPECT_EQ(list->scroll->GetX(), 274);
    EXPECT_EQ(list->scroll->GetY(), 4);
    EXPECT_EQ(list->scroll->GetWidth(), 6);
    EXPECT_EQ(list->scroll->GetHeight(), 300);
    const auto holder = std::dynamic_pointer_cast<UI::Window>(list->FindRow(CGrandFuryWindow::ABOUT_ROW));
    ASSERT_TRUE(holder);
    const std::shared_ptr<UI::TextWindow> text = window->AboutText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, about + "\n" + about + "\n" + about);
    // The height is measured after the build and compared with both the text and the row that
    // holds it. If only one of them followed the text, the scrolled length would not match what is
    // shown.
    const int wrapped = text->GetTextHeight();
    EXPECT_GT(wrapped, 0);
    EXPECT_LT(wrapped, 1000) << "sized to the text, not the 1000 it was made with";
    EXPECT_EQ(text->GetHeight(), wrapped);
    EXPECT_EQ(holder->GetHeight(), wrapped);
    EXPECT_EQ(text->GetWidth(), 270);
    const stFontStructure* font = world->hub->font->GetEntry(text->font);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, "Tahoma");
    EXPECT_EQ(font->height, 16);

    // The order 4, 0, 4 goes through the change in both directions, so a text that is set once and
    // never put back would be noticed. Each round closes the window first because the mode is
    // taken at opening.
    const struct {
        int state;
        std::string shown;
    } modes[] = {{4, entrance}, {0, about + "\n" + about + "\n" + about}, {4, entrance}};
    for (const auto& m : modes) {
        window->Close();
        Send(StateMessage(m.state, 0, 300));
        EXPECT_EQ(window->AboutText()->text, m.shown) << "state " << m.state;
    }
}

// The exchange over a real link: the request reaches the server and the items go.
class GrandFuryLinkTest : public net_test::LoopbackTest {
  protected:
    testing_support::ScopedGameDir gameDir;
    widget_test::RegistryGuard registry;
    widget_test::HubGuard hubGuard;
    // The constructor of globals sets both links to null. That happens before SetUp, so the link
    // assigned there is not overwritten.
    EventGlobals globals;
    std::unique_ptr<widget_test::WidgetWorld> world;
    SOCKET server = INVALID_SOCKET;

    void SetUp() override {
        LoopbackTest::SetUp();
        world = std::make_unique<widget_test::WidgetWorld>(800, 600);
        smCONNECTION* link = Connect(&server);
        ASSERT_NE(link, nullptr);
        // One connection serves as both links, so the exchange test passes whichever of them the
        // request uses. The test of the two moves takes them apart again.
        lpConnData = lpConnMain = link;
    }
    void TearDown() override {
        // The links are cleared and the world is destroyed before the base class ends, so the hub
        // no longer exists and the globals no longer point at the connection when the loopback
        // side is taken down.
        lpConnData = lpConnMain = nullptr;
        world.reset();
        LoopbackTest::TearDown();
    }
};

TEST_F(GrandFuryLinkTest, TheExchangeIsSentAndThenTheItemsGo) {
    EventGlobals::Carry(3, GRANDFURY_EXCHANGE_ITEM);
    EventGlobals::Carry(9, GRANDFURY_EXCHANGE_ITEM);
    CGrandFuryWindow* window = world->hub->grandFury->window;
    window->OnExchangeClick();
    world->hub->messageBox->OnYes({});
    const std::vector<BYTE> wire = ReadFramedPumping(server);
    // On the wire the request is longer than its plain form by kWrapGrowth. The size is asserted
    // before unwrapping because the output buffer holds exactly the plain size.
    ASSERT_EQ(wire.size(), static_cast<size_t>(GRANDFURY_REQUEST_SIZE + kWrapGrowth));
    std::vector<BYTE> request(GRANDFURY_REQUEST_SIZE);
    ASSERT_TRUE(UnwrapMessage(wire.data(), request.data()));
    // Only the first ten words are compared: word 1 is the message code, word 2 the request, word
    // 5 its value, and words 8 and 9 are filled for the exchange but zero for the two moves.
    int32_t words[10];
    std::memcpy(words, request.data(), sizeof words);
    EXPECT_EQ(static_cast<uint32_t>(words[1]), MSG_GRANDFURY_STATE);
    EXPECT_EQ(words[2], GRANDFURY_EXCHANGE);
    EXPECT_EQ(words[5], 100);
    EXPECT_EQ(words[8], 9);
    EXPECT_EQ(words[9], 4321);
    // Both items are gone once the request was sent, while the same click without a link leaves
    // both in the bag.
    EXPECT_EQ(InventoryWindow::CountItems(GRANDFURY_EXCHANGE_ITEM, 0), 0);
}

// The two moves answered yes, each with only its own link present: entering goes on the Main link
// as request 1, the area move on the Data link as request 3 with the character's level.
TEST_F(GrandFuryLinkTest, TheMovesGoOnTheirOwnLinksWithTheirValues) {
    // Kept in a local because the loop below overwrites both global pointers, and the connection
    // would otherwise be lost after the first case.
    smCONNECTION* const link = lpConnMain;
    CGrandFuryWindow* window = world->hub->grandFury->window;
    // 300 seconds lie within the 30 to 900 in which entering is asked. Level 88 differs from the
    // default 80, so the value in the request must have been read from the character at that
    // moment.
    world->hub->grandFury->countdown = 300;
    globals.player.smCharInfo.level = 88;
    struct Case {
        const char* what;
        void (CGrandFuryWindow::*click)();
        bool onMain;
        int32_t request, value;
    } cases[] = {{"enter", &CGrandFuryWindow::OnEnterArenaClick, true, 1, 0},
                 {"area move", &CGrandFuryWindow::OnMoveToAreaClick, false, 3, 88}};
    for (const Case& c : cases) {
        // Only the expected link is set. A request sent through the other one would meet a null
        // pointer and never reach the server, so arriving at all proves the choice of link.
        lpConnMain = c.onMain ? link : nullptr;
        lpConnData = c.onMain ? nullptr : link;
        (window->*c.click)();
        world->hub->messageBox->OnYes({});
        const std::vector<BYTE> wire = ReadFramedPumping(server);
        ASSERT_EQ(wire.size(), static_cast<size_t>(GRANDFURY_REQUEST_SIZE + kWrapGrowth)) << c.what;
        std::vector<BYTE> request(GRANDFURY_REQUEST_SIZE);
        ASSERT_TRUE(UnwrapMessage(wire.data(), request.data())) << c.what;
        int32_t words[10];
        std::memcpy(words, request.data(), sizeof words);
        EXPECT_EQ(static_cast<uint32_t>(words[1]), MSG_GRANDFURY_STATE) << c.what;
        EXPECT_EQ(words[2], c.request) << c.what;
        EXPECT_EQ(words[5], c.value) << c.what;
        EXPECT_EQ(words[8], 0) << c.what;
        EXPECT_EQ(words[9], 0) << c.what;
    }
}

} // namespace
