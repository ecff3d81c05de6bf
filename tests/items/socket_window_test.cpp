// The socket and rune-stone window: what it takes as main item, stones, rune and tool, its fee,
// and what the server's answer does.
#include "items/inventory_window.h"
#include "items/inventory_helpers.h"
#include "items/items_fixture.h"
#include "net/message_families.h"
#include "net/server_links.h"
#include "protocol/socket_messages.h"
#include "support/message_bytes.h"

#include <cstring>
#include <vector>

namespace items_test {
namespace {

// The low half of a stone's code matters to the fee: 0x4F00 is charged for and 0x5000 is free.
// STONE_A and STONE_B differ in code, so the window does not take them together.
constexpr uint32_t STONE_A = 0x080C4F00, STONE_B = 0x080C5100, FREE_STONE = 0x080C5000;
constexpr uint32_t SOCKET_TOOL_1 = 0x080C5600, SOCKET_TOOL_2 = 0x080C7100, RUNE_TOOL_1 = 0x080C5500;
constexpr uint32_t RED_RUNE = 0x03130100, BLUE_RUNE = 0x03130A00;
// A socket keeps the colour it wants as one of these numbers in socketStat, and GetSocketColour
// gives the same numbers for a rune code, so the two can be compared directly.
constexpr int RED = 1001, BLUE = 1004;

// The window keeps its state in globals that one test would otherwise leave to the next, so the
// fixture guards each of them with a scoped member. SetUp then opens an empty window. Tests reach
// it through Offer, through clicks on the pointer, or by handing RecvItemMessage an answer.
class SocketWindowTest : public ItemsTest {
  protected:
    ScopedBytes<decltype(SocketWindow::items)> stones{SocketWindow::items};
    ScopedBytes<decltype(SocketWindow::single)> single{SocketWindow::single};
    // Tests start in the socket window. Those about runes set RUNE_WINDOW_ID before their first
    // Offer, because the same PutItemInSocketWindow call accepts different items in each mode.
    ScopedValue<int32_t> mode{SocketWindow::SocketMode, SOCKET_WINDOW_ID};
    ScopedValue<int32_t> needed{SocketWindow::SocketStonesNeeded, 0};
    ScopedValue<int32_t> placed{SocketWindow::SocketStonesPlaced, 0};
    ScopedValue<int32_t> ready{SocketWindow::SocketReady, 0};
    ScopedValue<int32_t> hover{SocketWindow::SocketCloseHover, 0};
    ScopedValue<int32_t> socketFree{SocketWindow::SocketFreeOfFee, 0};
    ScopedValue<int32_t> runeFree{SocketWindow::RuneFreeOfFee, 0};
    ScopedValue<int32_t> sent{SocketWindow::SocketRequestSent, 0};
    ScopedValue<int32_t> warning{SocketWindow::SocketRoomWarning, 0};
    ScopedValue<int32_t> timer{SocketWindow::SocketWarningTimer, 0};
    ScopedBytes<sINVENTORY_WINDOW_STATE> windowState{InventoryWindowState};
    ScopedValue<int32_t> serials{ItemSerialCounter};
    // With no Data link a request cannot leave the process. SendSocketRequest still marks it as
    // sent, which lets tests reach the waiting state and play the server themselves.
    ScopedValue<smCONNECTION*> data{lpConnData, nullptr};

    void SetUp() override {
        ItemsTest::SetUp();
        SocketWindow::isOpen = 1;
        // The two byte guards are given no starting value, unlike the value guards, so the arrays
        // have to be zeroed here.
        std::memset(SocketWindow::items, 0, sizeof SocketWindow::items);
        std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
        InventoryWindowState.clickKeepsHeld = 0;
    }
    // Builds the main item, an axe with serial 500. The defaults are chosen to pass: level 80 is
    // just enough for the socket window, where 79 is refused, and a price of 1000 gives a fee of
    // 2000.
    static sITEM Weapon(int16_t socket1, int16_t socket2, int reqLevel = 80, int price = 1000) {
        sITEM item = Make(AXE, 500);
        item.info.socketState[0] = socket1;
        item.info.socketState[1] = socket2;
        item.info.reqLevel = reqLevel;
        item.info.price = price;
        return item;
    }
    // Hands the item to the window as the held item would be: 1 taken.
    static int Offer(sITEM item) {
        // The item came in by value, so marking it in use and whatever the window does through the
        // pointer touch only this copy.
        item.inUse = 1;
        return PutItemInSocketWindow(&item);
    }
    // Counts the filled places themselves, so a test can check them apart from the window's own
    // counter, SocketStonesPlaced.
    static int StonesIn() {
        int n = 0;
        for (const sITEM& stone : SocketWindow::items)
            n += stone.inUse != 0;
        return n;
    }
};

TEST_F(SocketWindowTest, TheSocketStatesTellHowManyStonesTheMainItemNeeds) {
    // Two closed sockets need 3 stones, one open socket needs 5, and two open ones give -1 yet the
    // item is still taken. A state of 2 is refused with the count untouched. At level 79 the item
    // is refused too, but the count of 3 has already been written, so the count alone does not
    // tell whether an item was accepted.
    struct Case {
        int16_t first, second;
        int reqLevel;
        int taken, needed;
    } cases[] = {
        {0, 0, 80, 1, 3},  {0, 1, 80, 1, 5}, {1, 0, 80, 1, 5},
        {1, 1, 80, 1, -1}, {2, 0, 80, 0, 0}, {0, 0, 79, 0, 3},
    };
    for (const Case& c : cases) {
        // Without this reset the {2, 0} case would see the -1 left by the {1, 1} case before it
        // and not the 0 it expects.
        SocketWindow::SocketStonesNeeded = 0;
        const sITEM item = Weapon(c.first, c.second, c.reqLevel);
        EXPECT_EQ(CheckSocketItem(&item, 0), c.taken) << c.first << "," << c.second << " L" << c.reqLevel;
        EXPECT_EQ(SocketWindow::SocketStonesNeeded, c.needed) << c.first << "," << c.second;
    }
    const sITEM ring = Make(RING);
    EXPECT_EQ(CheckSocketItem(&ring, 0), 0);
    EXPECT_EQ(MessageRows[2].open, 1) << "an item of another family is told off";
    const sITEM open = Weapon(1, 0, 10);
    EXPECT_EQ(CheckSocketItem(&open, 1), 1) << "the rune-stone window asks only for an open socket";
    // This level 80 item would pass the check with 0 as second argument. With 1 it fails, since
    // neither socket is open.
    const sITEM closed = Weapon(0, 0);
    EXPECT_EQ(CheckSocketItem(&closed, 1), 0);
}

TEST_F(SocketWindowTest, ThreeEqualStonesMakeTheWindowReadyAndAFourthIsRefused) {
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    EXPECT_EQ(Offer(Make(STONE_A, 11)), 1);
    // Only the item code decides equality: the stones accepted here all carry different serials.
    // The refused stone must not count either, or the window would be ready one stone too early.
    EXPECT_EQ(Offer(Make(STONE_B, 12)), 0) << "stones must be equal";
    EXPECT_EQ(Offer(Make(STONE_A, 13)), 1);
    EXPECT_EQ(SocketWindow::SocketReady, 0);
    EXPECT_EQ(Offer(Make(STONE_A, 14)), 1);
    EXPECT_EQ(SocketWindow::SocketStonesPlaced, 3);
    EXPECT_EQ(SocketWindow::SocketReady, 1) << "the gold covers twice the price";
    EXPECT_EQ(GetSocketFee(), 2000);
    // The main item has two closed sockets and so needs 3 stones. Once they are in, even an equal
    // stone is turned away.
    EXPECT_EQ(Offer(Make(STONE_A, 15)), 0);
    EXPECT_EQ(StonesIn(), 3);
}

TEST_F(SocketWindowTest, TheFeeIsTwiceThePriceUnlessFreeAndNotReadyWhenTheGoldFallsShort) {
    // A fee of -1 means the gold does not cover it, while 0 means nothing is charged, so the two
    // must not be confused. In the second row 1999 gold is one short of 2 * 1000. In the last row
    // 2 * 2000000000 is 4000000000, which wraps to -294967296 in 32 bits and would look
    // affordable; the sum has to be done in 64 bits to give -1.
    struct Case {
        const char* what;
        uint32_t stone;
        int price, gold, socketFree;
        int64_t fee;
        int ready;
    } cases[] = {
        {"a paid stone", STONE_A, 1000, 100000, 0, 2000, 1},
        {"the gold short of the fee", STONE_A, 1000, 1999, 0, -1, 0},
        {"a stone from 0x5000 on is free", FREE_STONE, 1000, 0, 0, 0, 1},
        {"a window opened free", STONE_A, 1000, 0, 1, 0, 1},
        {"a price near the top of 32 bits", STONE_A, 2000000000, 2147483647, 0, -1, 0},
    };
    for (const Case& c : cases) {
        std::memset(SocketWindow::items, 0, sizeof SocketWindow::items);
        std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
        // Clearing the arrays does not touch the counter, so it must go back to 0 as well, or the
        // stones of the last case would still count as placed.
        SocketWindow::SocketStonesPlaced = SocketWindow::SocketReady = 0;
        SocketWindow::SocketFreeOfFee = c.socketFree;
        // The gold must be set before the stones go in, because readiness is settled when the
        // third stone is placed.
        player.money = c.gold;
        ASSERT_EQ(Offer(Weapon(0, 0, 80, c.price)), 1) << c.what;
        for (int i = 0; i < 3; ++i)
            Offer(Make(c.stone, 20 + i));
        EXPECT_EQ(GetSocketFee(), c.fee) << c.what;
        EXPECT_EQ(SocketWindow::SocketReady, c.ready) << c.what;
    }
}

TEST_F(SocketWindowTest, AToolGoesInOnlyForTheSocketItOpens) {
    // Both socket tools need the first socket open already, and the second tool is also taken when
    // both are open. A rune tool is refused here whatever the sockets hold, because the window is
    // in socket mode.
    struct Case {
        int16_t first, second;
        uint32_t tool;
        int taken;
    } cases[] = {
        {1, 0, SOCKET_TOOL_1, 1}, {0, 0, SOCKET_TOOL_1, 0}, {1, 1, SOCKET_TOOL_2, 1},
        {1, 0, SOCKET_TOOL_2, 1}, {0, 0, SOCKET_TOOL_2, 0}, {1, 0, RUNE_TOOL_1, 0},
    };
    for (const Case& c : cases) {
        std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
        SocketWindow::SocketReady = 0;
        ASSERT_EQ(Offer(Weapon(c.first, c.second)), 1);
        EXPECT_EQ(Offer(Make(c.tool, 30)), c.taken) << std::hex << c.tool << " " << c.first << c.second;
        // Place 0 of single holds the main item and place 1 the tool or rune. A refused tool must
        // leave place 1 empty, not merely return 0.
        EXPECT_EQ(SocketWindow::single[1].inUse, c.taken);
    }
}

// The colour of every rune index, and 0 for every index between and beyond them.
TEST_F(SocketWindowTest, EveryRuneIndexHasItsColour) {
    struct Row {
        uint32_t indices[4];
        int colour;
    };
    const Row rows[] = {
        {{0x0100, 0x0200, 0x0300, 0x1000}, 1001}, {{0x0400, 0x0500, 0x0600, 0x1100}, 1002},
        {{0x0700, 0x0800, 0x0900, 0x1200}, 1003}, {{0x0A00, 0x0B00, 0x0C00, 0x1300}, 1004},
        {{0x0D00, 0x0E00, 0x0F00, 0x1400}, 1005},
    };
    // A step of 0x40 lands on each listed index, as they are all multiples of 0x100, and on three
    // values between neighbours, such as 0x0140, 0x0180 and 0x01C0. Those must give 0, so a lookup
    // that rounds down to the nearest rune would fail. The run past 0x1400 checks the upper end.
    for (uint32_t index = 0; index <= 0x1600; index += 0x40) {
        int want = 0;
        for (const Row& row : rows)
            for (uint32_t i : row.indices)
                if (i == index) want = row.colour;
        EXPECT_EQ(GetSocketColour(0x03130000 | index), want) << std::hex << index;
    }
}

TEST_F(SocketWindowTest, ARuneFitsAnOpenSocketOfItsColourOnly) {
    EXPECT_EQ(GetSocketColour(RED_RUNE), RED);
    EXPECT_EQ(GetSocketColour(0x03131000), RED);
    EXPECT_EQ(GetSocketColour(0x03130600), 1002);
    EXPECT_EQ(GetSocketColour(0x03131400), 1005);
    EXPECT_EQ(GetSocketColour(BLUE_RUNE), BLUE);
    EXPECT_EQ(GetSocketColour(0x03131500), 0);
    SocketWindow::SocketMode = RUNE_WINDOW_ID;
    // The third row has the right colour but the socket already holds a rune, so a match in colour
    // is not enough: the socket must also be empty.
    struct Case {
        int colour;
        uint32_t rune, setRune;
        int taken;
    } cases[] = {
        {RED, RED_RUNE, 0, 1}, {BLUE, RED_RUNE, 0, 0}, {RED, RED_RUNE, RED_RUNE, 0}, {BLUE, BLUE_RUNE, 0, 1}};
    for (const Case& c : cases) {
        std::memset(SocketWindow::items, 0, sizeof SocketWindow::items);
        std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
        SocketWindow::SocketReady = 0;
        sITEM main = Weapon(1, 0);
        // The colour the socket wants and the rune set in it are separate fields. An open socket
        // without a rune has a colour in socketStat and 0 in socketStone.
        main.info.socketStat[0] = c.colour;
        main.info.socketStone[0] = c.setRune;
        ASSERT_EQ(Offer(main), 1);
        EXPECT_EQ(Offer(Make(c.rune, 40)), c.taken) << c.colour << " " << std::hex << c.rune;
        // One rune is enough to make the window ready, with no stones to gather.
        EXPECT_EQ(SocketWindow::SocketReady, c.taken);
    }
    EXPECT_EQ(Offer(Make(STONE_A, 41)), 0) << "a socket stone is no rune";
}

TEST_F(SocketWindowTest, ARuneToolGoesInOnlyForASocketThatHoldsARune) {
    SocketWindow::SocketMode = RUNE_WINDOW_ID;
    constexpr uint32_t RUNE_TOOL_2 = 0x080C7000;
    // Each rune tool looks at its own socket. The second tool needs the second socket both open
    // and filled: in the fourth row the rune is there but the state is 0, and in the fifth the
    // socket is open but the only rune sits in the first. The last row shows that a socket tool is
    // refused in rune mode.
    struct Case {
        int16_t first, second;
        uint32_t rune1, rune2, tool;
        int taken;
    } cases[] = {
        {1, 0, RED_RUNE, 0, RUNE_TOOL_1, 1},  {1, 0, 0, 0, RUNE_TOOL_1, 0},
        {1, 1, 0, BLUE_RUNE, RUNE_TOOL_2, 1}, {1, 0, 0, BLUE_RUNE, RUNE_TOOL_2, 0},
        {1, 1, RED_RUNE, 0, RUNE_TOOL_2, 0},  {1, 0, RED_RUNE, 0, SOCKET_TOOL_1, 0},
    };
    for (const Case& c : cases) {
        std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
        SocketWindow::SocketReady = 0;
        sITEM main = Weapon(c.first, c.second);
        main.info.socketStone[0] = c.rune1;
        main.info.socketStone[1] = c.rune2;
        ASSERT_EQ(Offer(main), 1);
        EXPECT_EQ(Offer(Make(c.tool, 31)), c.taken) << std::hex << c.tool << " " << c.first << c.second;
        EXPECT_EQ(SocketWindow::SocketReady, c.taken) << "a tool waives the fee";
    }
}

TEST_F(SocketWindowTest, TakingAStoneBackUndoesReadyAndTakingTheMainItemGivesTheRestBack) {
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "SocketWindow"});
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    for (int i = 0; i < 3; ++i) {
        sITEM stone = Make(STONE_A, 90 + i);
        // The size is fixed at 22 by 22 so that the clicks below, 11 pixels in from the corner,
        // land in the middle of a stone.
        stone.pixelWidth = stone.pixelHeight = 22;
        Offer(stone);
    }
    ASSERT_EQ(SocketWindow::SocketReady, 1);
    // A copy, not a reference, since the click empties this place in the array.
    const sITEM third = SocketWindow::items[2];
    EXPECT_EQ(third.x, 221 + 42);
    EXPECT_EQ(third.y, 100);
    pointer.Click(third.x + 11, third.y + 11);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 92);
    EXPECT_EQ(SocketWindow::SocketStonesPlaced, 2);
    EXPECT_EQ(SocketWindow::SocketReady, 0);
    // This point lies above the stones at y 100, so the held stone need not be dropped on a
    // particular place to go back in.
    pointer.Click(300, 60);
    EXPECT_EQ(HeldItem.inUse, 0) << "the held stone goes back in";
    EXPECT_EQ(SocketWindow::SocketReady, 1);
    const sITEM second = SocketWindow::items[1];
    pointer.RightClick(second.x + 11, second.y + 11);
    EXPECT_NE(BySerial(91), nullptr) << "a right click puts the stone into the bag";
    EXPECT_EQ(SocketWindow::SocketStonesPlaced, 2);
    EXPECT_EQ(SocketWindow::SocketReady, 0);
    const sITEM& main = SocketWindow::single[0];
    // The main item is drawn centred in an area 66 wide and 88 high with its corner at (48, 100).
    // The extra pixel moves the click just inside the item's edge.
    pointer.Click((66 - main.pixelWidth) / 2 + 48 + 1, (88 - main.pixelHeight) / 2 + 100 + 1);
    EXPECT_EQ(HeldItem.info.serial, 500) << "the main item is on the mouse";
    // Taking the main item sends the two stones still in the window, 90 and 92, to the bag. Stone
    // 91 went there with the right click.
    EXPECT_NE(BySerial(90), nullptr);
    EXPECT_NE(BySerial(92), nullptr);
    EXPECT_EQ(StonesIn(), 0);
    EXPECT_EQ(SocketWindow::SocketStonesPlaced, 0);
    EXPECT_EQ(SocketWindow::SocketStonesNeeded, 0);
}

// A right click with an item held puts it in, as a left click does.
TEST_F(SocketWindowTest, ARightClickWithAStoneHeldPutsItIn) {
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "SocketWindow"});
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    HeldItem = Make(STONE_A, 95);
    HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
    pointer.RightClick(300, 60);
    EXPECT_EQ(HeldItem.inUse, 0) << "the held stone went in";
    EXPECT_EQ(StonesIn(), 1);
    EXPECT_EQ(SocketWindow::SocketStonesPlaced, 1);
}

TEST_F(SocketWindowTest, WithNoRoomForTheMainItemTheCloseBoxWarnsForSevenHundredFrames) {
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "SocketWindow"});
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    sITEM wall = Make(STONE_A, 99);
    // One item as large as the whole bag, placed at its origin, leaves no room for the main item
    // to return to.
    wall.pixelWidth = BAG_WIDTH;
    wall.pixelHeight = BAG_HEIGHT;
    Put(0, wall, BagOriginX, BagOriginY);
    pointer.Click(310, 225);
    EXPECT_EQ(SocketWindow::isOpen, 1);
    // The window must stay open and keep the item, since closing with nowhere to put it would lose
    // it.
    EXPECT_EQ(SocketWindow::single[0].inUse, 1);
    ASSERT_EQ(SocketWindow::SocketRoomWarning, 1);
    // The click's own frames already count.
    for (int frame = SocketWindow::SocketWarningTimer; frame < 699; ++frame)
        SocketWindow::Main();
    EXPECT_EQ(SocketWindow::SocketRoomWarning, 1) << "shown through frame 699";
    // This is frame 700 counted from the click, the one that takes the warning down.
    SocketWindow::Main();
    EXPECT_EQ(SocketWindow::SocketRoomWarning, 0);
}

// The answer of the server: the request sent back with the finished item and the result.
std::vector<uint8_t> SocketAnswer(const sITEM& item, int32_t result) {
    // The answer is built with empty stones and no tool, so what gets deleted on success has to
    // come from the window's own places and not from the message.
    const sITEM none[SOCKET_STONES] = {};
    return net_test::BytesOf(
        MakeSocketResult(MakeSocketRequest(item, none, sITEM{}, SOCKET_WINDOW_KIND), result));
}

TEST_F(SocketWindowTest, AFailedAnswerChangesNothingButLetsThePlayerTakeTheItemsBack) {
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    for (int i = 0; i < 3; ++i)
        Offer(Make(STONE_A, 50 + i));
    ASSERT_EQ(SocketWindow::SendSocketRequest(), 0) << "no Data link: nothing goes out";
    // The return value is 0 here and also when the gold is short. This flag is what tells a
    // waiting request from a refused one.
    EXPECT_EQ(SocketWindow::SocketRequestSent, 1);
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "SocketWindow"});
    pointer.Click(310, 225);
    EXPECT_EQ(SocketWindow::isOpen, 1) << "no clicks while the request waits: the close box too";
    // The failed answer carries an item with its socket opened, to show that the result decides
    // and not the item sent along.
    const std::vector<uint8_t> answer = SocketAnswer(Weapon(1, 0), -1);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    EXPECT_EQ(player.money, 100000);
    EXPECT_EQ(SocketWindow::single[0].inUse, 1);
    EXPECT_EQ(StonesIn(), 3);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0) << "no item was added";
    // Clearing the flag is what makes the window answer clicks again. If it stayed set, the items
    // could not be taken out.
    EXPECT_EQ(SocketWindow::SocketRequestSent, 0);
    EXPECT_EQ(OpenMessage(), -1);
}

TEST_F(SocketWindowTest, ASuccessfulAnswerPaysTheFeeDeletesTheSentItemsAndCloses) {
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    for (int i = 0; i < 3; ++i)
        Offer(Make(STONE_A, 60 + i));
    // A copy of a stone left in the bag (as the character record may bring it back) goes too.
    Put(0, SocketWindow::items[0], BagOriginX, BagOriginY);
    sITEM finished = Weapon(1, 0);
    finished.info.serial = 777;
    const std::vector<uint8_t> answer = SocketAnswer(finished, 1);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    // The fee of twice 1000 is taken when the successful answer arrives, not on sending: the
    // failed answer above leaves the gold at 100000.
    EXPECT_EQ(player.money, 100000 - 2000);
    EXPECT_EQ(SocketWindow::isOpen, 0);
    EXPECT_EQ(SocketWindow::SocketMode, 0);
    EXPECT_EQ(SocketWindow::single[0].inUse, 0);
    EXPECT_EQ(StonesIn(), 0);
    // Serial 60 was both in the window and in the bag, so this fails if only the window's places
    // are emptied.
    EXPECT_EQ(BySerial(60), nullptr);
    ASSERT_NE(BySerial(777), nullptr) << "the finished item is carried";
    EXPECT_EQ(MessageRows[129].open, 1);
}

// The answer carries a whole item record, but only its item block is taken: a size, slot mask and
// place made up in the message neither send the placement round in circles nor put the item
// where no slot is.
TEST_F(SocketWindowTest, TheFinishedItemTakesItsSizeAndSlotsFromItsDefinition) {
    sITEM finished = Weapon(1, 0);
    finished.info.serial = 778;
    // Sizes, mask and place are set far from anything an axe can have, so a single field copied
    // from the message shows up in the checks below.
    finished.pixelWidth = 38291200;
    finished.pixelHeight = -1509949440;
    finished.slotMask = 0x22222222;
    finished.equipPos = 2;
    finished.x = -19144844;
    finished.y = 754975209;
    const std::vector<uint8_t> answer = SocketAnswer(finished, 1);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    const sITEM* carried = BySerial(778);
    ASSERT_NE(carried, nullptr) << "the finished item is carried";
    // A freshly made axe supplies the expected size and mask, which keeps the test right if the
    // axe's definition changes.
    const sITEM axe = Make(AXE);
    EXPECT_EQ(carried->pixelWidth, axe.pixelWidth);
    EXPECT_EQ(carried->pixelHeight, axe.pixelHeight);
    EXPECT_EQ(carried->slotMask, axe.slotMask);
    EXPECT_FALSE(OutsideInventoryArea(carried->x, carried->y));
}

TEST_F(SocketWindowTest, AFinishedItemThatKeepsTheMainItemsKeysIsNotDeletedAsACopy) {
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    for (int i = 0; i < 3; ++i)
        Offer(Make(STONE_A, 65 + i));
    // The finished item starts as a copy of the main item, so it shares its code and serial 500.
    // Deleting the sent items by those keys after adding the finished one would remove it too.
    sITEM finished = SocketWindow::single[0];
    finished.info.socketState[0] = 1;
    const std::vector<uint8_t> answer = SocketAnswer(finished, 1);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    const sITEM* carried = BySerial(500);
    ASSERT_NE(carried, nullptr);
    // The main item went in with state 0, so a 1 proves that the item carried is the finished one
    // and not the old one handed back.
    EXPECT_EQ(carried->info.socketState[0], 1);
}

TEST_F(SocketWindowTest, WithoutTheGoldTheRequestIsRefusedWithAMessage) {
    ASSERT_EQ(Offer(Weapon(0, 0, 80, 60000)), 1);
    // The gold drops after the item is in, so the request has to check it again when sent. The fee
    // is 120000 against 100 gold.
    player.money = 100;
    EXPECT_EQ(SocketWindow::SendSocketRequest(), 0);
    EXPECT_EQ(SocketWindow::SocketRequestSent, 0);
    EXPECT_EQ(MessageRows[8].open, 1);
}

TEST_F(SocketWindowTest, TheCloseBoxGivesEveryItemBack) {
    ASSERT_EQ(Offer(Weapon(0, 0)), 1);
    // One stone of the three needed is enough here: closing must also return the items of a window
    // that is only partly filled.
    Offer(Make(STONE_A, 70));
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "SocketWindow"});
    pointer.Click(310, 225);
    EXPECT_EQ(SocketWindow::isOpen, 0);
    EXPECT_NE(BySerial(500), nullptr);
    EXPECT_NE(BySerial(70), nullptr);
    EXPECT_EQ(SocketWindow::single[0].inUse, 0);
}

TEST_F(SocketWindowTest, ARuneLostToAToolIsAskedAboutFirst) {
    sITEM main = Weapon(1, 0);
    main.info.socketStone[0] = RED_RUNE;
    ASSERT_EQ(Offer(main), 1);
    ASSERT_EQ(Offer(Make(SOCKET_TOOL_1, 80)), 1);
    // The tool would cost the player the rune in the first socket, so the process stops at confirm
    // box 68 with nothing sent. Only the yes answer carries it on to the request.
    StartSocketProcess();
    EXPECT_EQ(ConfirmBoxes[68].open, 1);
    EXPECT_EQ(SocketWindow::SocketRequestSent, 0);
    MessageBoxWindow::OnConfirmYes(68);
    EXPECT_EQ(SocketWindow::SocketRequestSent, 1) << "yes sends the request";
}

} // namespace
} // namespace items_test
