// Items given by the server, the shop list, the interface's share of world clicks and the panel's
// tab toggles.

#include "box_fixture.h"

#include "clan/clan_module.h"
#include "gamedata/job_table.h"
#include "interface/guide_pet.h"
#include "interface/item_flow.h"
#include "interface/quest_progress.h"
#include "items/item_process_record.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "net/quest_requests.h"
#include "net/server_links.h"
#include "support/guards.h"
#include "support/quest_state_guard.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/message_box.h"
#include "widgets/window.h"
#include "world/item_serial.h"
#include "world/quest_allowances.h"
#include "world/quest_ring.h"
#include "world/run_length.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace interface_test {
namespace {

// Drives the item, shop, trainer and click handlers directly and reads the outcome from the global
// state they change: bag pages, held item, money, quest records and window flags. Because those
// globals outlive a test, SetUp hands the ones listed there to the fixture's saver before a test
// touches them, then starts on the first bag page with no click taken. Tests that need more save
// it themselves with Keep or a ScopedValue. Small builders make the inputs, such as signed item
// blocks, keyed bag items, processing answers and packed shop messages. Table-driven tests reset
// the shared state at the top of each pass, since one case's leftovers would decide the next.
class ItemFlowTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ShopWindow::items);
        saved.Keep(ShopWindow::shown);
        saved.Keep(ShopWindow::isOpen);
        saved.Keep(ShopPairPending);
        saved.Keep(ShopTab);
        saved.Keep(ShopOpenedByList);
        saved.Keep(ShopPageStart);
        saved.Keep(ShopArrowState);
        saved.Keep(InventoryWindow::shownPage);
        saved.Keep(PartyWindow::slideState);
        saved.Keep(PartyWindow::tab);
        saved.Keep(WindowClickTaken);
        saved.Keep(TradeRequest);
        saved.Keep(MouseCursorKind);
        saved.Keep(InterfaceInputLock);
        saved.Keep(HeldItem);
        saved.Keep(MousePosX);
        saved.Keep(MousePosY);
        saved.Keep(PartyWindow::inviteShown);
        saved.Keep(InventoryWindow::page1);
        saved.Keep(InventoryWindow::page2);
        saved.Keep(InventoryWindow::isOpen);
        // Zeroed only after Keep has taken the old values. The delivery tests count on starting
        // with the first page shown, and a leftover taken click would make empty world spots look
        // kept.
        InventoryWindow::shownPage = 0;
        WindowClickTaken = 0;
    }
    // A block as the server makes it: signed, so that a worn one passes the stat recomputation's
    // checksum test.
    static sITEMINFO Attributes(uint32_t code) {
        sITEMINFO a = {};
        a.code = code;
        a.serial = 4000;
        // Signed last, because the checksum is computed from the block itself: code and serial
        // must already be in place. A test that edits other fields afterwards does not sign again.
        a.checksum = GetItemChecksum(&a, a.serial);
        return a;
    }
};

// The class quest item is accepted only at tier 0, with quest 1 running and none carried yet. Each
// other row breaks one of these conditions and expects 0 placed.
TEST_F(ItemFlowTest, DeliveredClassQuestItemsFollowTheQuestRules) {
    struct Case {
        const char* name;
        int tier;
        int quest, state;
        bool carried;
        int placed;
    } cases[] = {
        {"tier 1 drops a first quest item", 1, 0, 0, false, 0},
        {"tier 0 during quest 2 drops it", 0, 2, 1, false, 0},
        {"tier 0 without a class quest drops it", 0, 0, 0, false, 0},
        {"quest 1 takes its item", 0, 1, 1, false, 1},
        {"quest 1 drops a second one", 0, 1, 1, true, 0},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        info.classTier = c.tier;
        // Quest 0 in the table means no record is written, so the cleared records stand for a
        // player without a class quest.
        if (c.quest) *QuestRecordOf(c.quest) = {c.quest, 0, 0, c.state, 0, 0, 0, 0};
        if (c.carried) {
            // Slot 5 rather than slot 0 holds the carried item, so the duplicate must be found by
            // looking through the bag. The slot's own itemCode and the block's code are set
            // together.
            InventoryWindow::page1[5].inUse = 1;
            InventoryWindow::page1[5].itemCode = InventoryWindow::page1[5].info.code = 0x07010100;
        }
        sITEMINFO item = Attributes(0x07010100);
        EXPECT_EQ(PutReceivedItem(&item), c.placed) << c.name;
        // The bag holds what was carried plus what was placed: a refused second item leaves 1 + 0
        // = 1, an accepted first one gives 0 + 1 = 1.
        EXPECT_EQ(InventoryWindow::CountItems(0x07010100, 0), (c.carried ? 1 : 0) + c.placed) << c.name;
        if (c.placed) {
            EXPECT_EQ(item.specialKind, 3) << c.name;
        } // a quest item's kind
    }
}

// Slots in use fill a page whatever their items' sizes.
TEST_F(ItemFlowTest, ADeliveredItemTriesTheOtherPageThenIsDropped) {
    // Only the in-use flags are set, without codes or sizes, so the page counts as full and
    // CountItems for the delivered code still starts from zero.
    for (sITEM& slot : InventoryWindow::page1)
        slot.inUse = 1;
    sITEMINFO item = Attributes(0x02010100);
    EXPECT_EQ(PutReceivedItem(&item), 1);
    EXPECT_EQ(InventoryWindow::shownPage, 1) << "the second page is shown";
    EXPECT_EQ(InventoryWindow::CountItems(0x02010100, 0), 1);
    // The page1 array holds whichever page is shown. After the switch the new item is therefore
    // there, and page2 holds the first page's items, which must not include it.
    for (const sITEM& slot : InventoryWindow::page2)
        EXPECT_NE(slot.info.code, 0x02010100u) << "the first page's items are put away";
    // The first delivery left the second page showing. With both arrays full, the next one flips
    // to the other page, finds no room there either and stays on it, which is why shownPage ends
    // at 0.
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            page[i].inUse = 1;
    EXPECT_EQ(PutReceivedItem(&item), 0);
    EXPECT_EQ(InventoryWindow::shownPage, 0) << "the other page was tried";
}

// The mark depends on the code alone and is written into the block passed in. Blocks from
// Attributes start with specialKind 0, so the last check shows an ordinary code is left untouched.
TEST_F(ItemFlowTest, RestrictedCodesAreMarked) {
    for (uint32_t code : {0x07010100u, 0x08030600u, 0x09020200u}) {
        sITEMINFO item = Attributes(code);
        MarkRestrictedItem(&item);
        EXPECT_EQ(item.specialKind, 8) << std::hex << code;
    }
    sITEMINFO other = Attributes(0x02010100);
    MarkRestrictedItem(&other);
    EXPECT_EQ(other.specialKind, 0);
}

TEST_F(ItemFlowTest, AnItemTakenWithTheInventoryClosedGoesIntoTheBag) {
    InventoryWindow::isOpen = 0;
    sITEMINFO item = Attributes(0x02010100);
    // The return value is 1 whether the item lands in the bag or in the hand, so the test has to
    // look at HeldItem and the page to tell the two apart.
    EXPECT_EQ(PutItemOnCursor(&item), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[0].info.code, 0x02010100u);
    EXPECT_EQ(MouseCursorKind, 1) << "nothing held: the pointer";
    // The same block is offered again with only the window state changed, so the different
    // destination can come from nothing else.
    InventoryWindow::isOpen = 1;
    EXPECT_EQ(PutItemOnCursor(&item), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(MouseCursorKind, 0) << "the held item is drawn instead";
}

// An item with no room in the bag goes to the ground: through the hand when it is empty (a refused
// throw, as here without a player, leaves it there), straight from where it is when the hand
// holds something, which stays held.
TEST_F(ItemFlowTest, AnItemWithNoRoomInTheBagNeverTakesTheHeldItemsPlace) {
    InventoryWindow::isOpen = 0;
    for (sITEM& slot : InventoryWindow::page1)
        slot.inUse = 1;
    sITEMINFO item = Attributes(0x02010100);

    // With an empty hand the item passes through HeldItem on its way to the ground, and the throw
    // that fails here leaves it there instead of losing it.
    HeldItem = {};
    EXPECT_EQ(PutItemOnCursor(&item), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.code, 0x02010100u);

    HeldItem = {};
    HeldItem.inUse = 1;
    HeldItem.info.code = 0x07010100;
    // The held item gets its own code and serial, so replacing it, or mixing the two blocks, would
    // show in the checks below.
    HeldItem.info.serial = 77;
    EXPECT_EQ(PutItemOnCursor(&item), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.code, 0x07010100u);
    EXPECT_EQ(HeldItem.info.serial, 77);
}

TEST_F(ItemFlowTest, AnItemPutOnTheCursorIsCheckedAgainstThePlayer) {
    struct Case {
        int reqLevel, reqStrength;
        // Requirements are inclusive. Against level 50 and strength 20, a need of 50 or 20 passes
        // and 51 or 21 sets cannotUse; each row strains one requirement while the other stays low.
        int cannotUse;
    } cases[] = {{50, 0, 0}, {51, 0, 1}, {1, 20, 0}, {1, 21, 1}};
    InventoryWindow::isOpen = 1;
    info.strength = 20;
    for (const Case& c : cases) {
        // The hand is emptied on each pass because the previous case's item is still held, and a
        // full hand is a different situation from the one tested.
        HeldItem = {};
        sITEMINFO item = Attributes(0x02010100);
        item.reqLevel = c.reqLevel;
        item.reqStrength = c.reqStrength;
        // An unmet requirement does not stop the item from being taken up: the call still returns
        // 1 and only the flag on the held copy changes.
        ASSERT_EQ(PutItemOnCursor(&item), 1);
        EXPECT_EQ(HeldItem.info.cannotUse, c.cannotUse) << c.reqLevel << " " << c.reqStrength;
    }
}

TEST_F(ItemFlowTest, AnItemWhosePictureIsMissingSaysSo) {
    // The definition row stays valid and only its picture name leads nowhere. That separates a
    // missing picture, which opens a message but still makes the slot, from an unknown code, which
    // returns 0.
    std::snprintf(ItemDefTable[1].imageFolder, sizeof ItemDefTable[1].imageFolder, "Nowhere");
    std::snprintf(ItemDefTable[1].shortCode, sizeof ItemDefTable[1].shortCode, "DA999");
    sITEMINFO item = Attributes(0x02010100);
    sITEM slot = {};
    EXPECT_EQ(MakeItemSlot(&item, &slot), 1) << "the item is made all the same";
    EXPECT_EQ(slot.inUse, 1);
    EXPECT_EQ(MessageRows[16].open, 1);
    sITEMINFO unknown = Attributes(0x0A0B0C00);
    EXPECT_EQ(MakeItemSlot(&unknown, &slot), 0);
}

// A piece still wrapped takes the pouch's size, as the rebuild after a restart gives it; a
// revealed one its own.
TEST_F(ItemFlowTest, AWrappedPuzzlePieceIsMadeAtThePouchSize) {
    // The pouch's definition supplies the expected size for wrapped pieces, so it must exist
    // before any case can be judged.
    const sITEM* pouch = ItemInfoWindow::FindItemDef(0x08060000);
    ASSERT_NE(pouch, nullptr);
    struct Case {
        uint32_t code;
        int count;
        bool wrapped;
    } cases[] = {{0x08060300, 0, true}, {0x08060300, 1, true}, {0x08070500, 1, true}, {0x08060300, 2, false}};
    for (const Case& c : cases) {
        const sITEM* own = ItemInfoWindow::FindItemDef(c.code);
        ASSERT_NE(own, nullptr);
        sITEMINFO item = Attributes(c.code);
        item.count = c.count;
        sITEM slot = {};
        ASSERT_EQ(MakeItemSlot(&item, &slot), 1);
        // Only the pixel size is borrowed from the pouch. The slot keeps the piece's own itemCode,
        // as the last check of the loop confirms.
        const sITEM& size = c.wrapped ? *pouch : *own;
        EXPECT_EQ(slot.pixelWidth, size.pixelWidth) << std::hex << c.code << " " << c.count;
        EXPECT_EQ(slot.pixelHeight, size.pixelHeight) << std::hex << c.code << " " << c.count;
        EXPECT_EQ(slot.itemCode, c.code) << "it stays its own item";
    }
}

// A processing answer: the processed item and up to eight materials, by code and keys.
sITEM_PROCESS_RECORD ProcessAnswer(int result, uint32_t code, int serial) {
    sITEM_PROCESS_RECORD r = {};
    r.result = result;
    r.item.info.code = code;
    r.item.info.serial = serial;
    // CarryKeyed uses the same serial * 7 rule, so an answer and a bag item built with equal
    // serials agree on both keys: serial 5 gives 35 on either side.
    r.item.info.checksum = serial * 7;
    return r;
}

// Overwrites the slot completely and returns a reference to it, so callers can adjust the live bag
// item. The slot's itemCode stays 0, and tests that need it set it on the returned reference.
sITEM& CarryKeyed(int slot, uint32_t code, int serial) {
    sITEM& item = InventoryWindow::page1[slot];
    item = {};
    item.inUse = 1;
    item.info.code = code;
    item.info.serial = serial;
    item.info.checksum = serial * 7;
    return item;
}

// Items are removed by code, serial and checksum together. The material in slot 1 has serial 6 and
// checksum 6 * 7 = 42 and goes; slot 2 shares its code but has 9 and 63, so it stays.
TEST_F(ItemFlowTest, AFailedProcessTakesTheItemAndItsMaterials) {
    CarryKeyed(0, 0x02010100, 5);               // the processed item
    CarryKeyed(1, 0x04010100, 6);               // a material
    CarryKeyed(2, 0x04010100, 9);               // same code, other keys: kept
    sITEM& copy = CarryKeyed(3, 0x04010100, 6); // the left hand's two-handed copy: kept
    // This copy matches the material's code and both keys exactly, so only its slotMask and
    // equipPos can save it from removal.
    copy.slotMask = 6;
    copy.equipPos = 2;
    sITEM_PROCESS_RECORD answer = ProcessAnswer(0, 0x02010100, 5);
    answer.codes[0] = 0x04010100;
    answer.serials[0] = 6;
    answer.checksums[0] = 42;
    answer.price = 500;
    // Set beforehand to show that the answer releases the lock even when the process failed;
    // otherwise input would stay blocked.
    InterfaceInputLock = 1;
    EXPECT_EQ(OnItemProcessResult(&answer), 1);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[2].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[3].inUse, 1);
    // The answer carries a price of 500, yet the fixture's starting money is unchanged, because
    // the price is taken on success only.
    EXPECT_EQ(info.money, 1000000) << "a failure costs nothing";
    EXPECT_EQ(InterfaceInputLock, 0);
}

TEST_F(ItemFlowTest, ASuccessfulProcessPaysAndPutsTheMadeItemIn) {
    // Level 57 and 1000 money. The odd level makes the value remembered in timerUsed recognisable,
    // and the money leaves 1000 - 300 = 700.
    Player(57, 1000);
    CarryKeyed(0, 0x02010100, 5);
    sITEM_PROCESS_RECORD answer = ProcessAnswer(1, 0x02010100, 5);
    answer.item.info.specialKind = 7; // the third class quest's weapon
    answer.price = 300;
    EXPECT_EQ(OnItemProcessResult(&answer), 1);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 1) << "the processed item stays on success";
    EXPECT_EQ(info.money, 700) << "the price, without tax";
    EXPECT_EQ(QuestChangeJob3.timerUsed, 57) << "the weapon's level is remembered";
    // A null answer is accepted and still reported as handled.
    EXPECT_EQ(OnItemProcessResult(nullptr), 1);
}

TEST_F(ItemFlowTest, ACraftRequestWithoutTheDataLinkIsNotSent) {
    testing_support::ScopedValue<smCONNECTION*> link(lpConnData, nullptr);
    saved.Keep(CraftRequest); // the sender writes the record's header before it tries the link
    EXPECT_EQ(SendCraftRequest(&CraftRequest), 0);
    // RequestCraft returns 1 even though nothing could be sent, so its result does not tell
    // whether the request went out; SendCraftRequest's 0 does.
    EXPECT_EQ(RequestCraft(), 1);
    EXPECT_EQ(SendCraftRequest(nullptr), 0);
}

// A shop list message: header, count, kind, then count packed blocks of the given code.
std::vector<uint8_t> ShopList(int count, int kind, int blocks) {
    // The first 32 bytes are the header: length at 0, message code at 4, kind at 8 and count at
    // 12. The packed blocks start right after it.
    std::vector<uint8_t> m(32);
    const uint32_t code = MSG_SHOP_ITEM_LIST;
    std::memcpy(&m[4], &code, 4);
    std::memcpy(&m[8], &kind, 4);
    std::memcpy(&m[12], &count, 4);
    // The number of blocks written is separate from the count in the header, so a test can build a
    // message whose count claims more or fewer than it holds.
    for (int i = 0; i < blocks; ++i) {
        sITEMINFO block = {};
        block.code = 0x02010100;
        // The price records the block's place in the list: the third block costs 102, which lets a
        // test see where it was stored.
        block.price = 100 + i;
        // The buffer has room for the largest packed size, but only the n bytes actually produced
        // are appended, since the blocks follow one another without gaps.
        std::vector<uint8_t> packed(GetRLEPackedBound(sizeof block));
        const int n = EncodeRLE(&block, packed.data(), sizeof block);
        m.insert(m.end(), packed.begin(), packed.begin() + n);
    }
    // Written last, because the total is known only once the packed blocks, whose sizes vary, have
    // been added.
    const int32_t length = static_cast<int32_t>(m.size());
    std::memcpy(&m[0], &length, 4);
    return m;
}

// Counts over both halves of the shop, so items written into the wrong half are counted too.
int ShopItemsInUse() {
    int n = 0;
    for (const sITEM& item : ShopWindow::items)
        n += item.inUse ? 1 : 0;
    return n;
}

TEST_F(ItemFlowTest, ShopListsFillTheirHalfAndAreBounded) {
    struct Case {
        const char* name;
        int count, kind, blocks;
        int inUse;
    } cases[] = {
        {"a full first half", 30, 1, 30, 30},
        {"a count past the half is cut at 30", 200, 1, 31, 30},
        {"a count past the message's blocks stops at the last block", 12, 1, 3, 3},
        {"a negative count fills nothing", -5, 1, 2, 0},
        {"a kind the shop does not have is dropped", 2, 7, 2, 0},
    };
    for (const Case& c : cases) {
        std::memset(static_cast<void*>(ShopWindow::items), 0, sizeof ShopWindow::items);
        // A first-half list leaves the pair pending, so without this reset a case would begin in
        // the middle of the previous one's pair.
        ShopPairPending = 0;
        const std::vector<uint8_t> m = ShopList(c.count, c.kind, c.blocks);
        EXPECT_EQ(OnShopItemList(MSG_SHOP_ITEM_LIST, m.data(), static_cast<int>(m.size())), 1);
        EXPECT_EQ(ShopItemsInUse(), c.inUse) << c.name;
    }
}

TEST_F(ItemFlowTest, TheSecondHalfFollowsTheFirst) {
    const std::vector<uint8_t> first = ShopList(2, 1, 2);
    const std::vector<uint8_t> second = ShopList(3, 2, 3);
    // The pending flag must start clear: the kind 1 list sets it and the kind 2 list that follows
    // clears it again.
    ShopPairPending = 0;
    OnShopItemList(MSG_SHOP_ITEM_LIST, first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(ShopPairPending, 1);
    OnShopItemList(MSG_SHOP_ITEM_LIST, second.data(), static_cast<int>(second.size()));
    EXPECT_EQ(ShopPairPending, 0);
    EXPECT_EQ(ShopTab, 1); // kind 2 is kept as 1
    EXPECT_EQ(ShopItemsInUse(), 5);
    // The second half is stored from SHOP_HALF_ITEMS on whatever the first half's length, so its
    // third block, priced 100 + 2, sits at offset 2 there and not behind the two items of the
    // first list.
    EXPECT_EQ(ShopWindow::items[SHOP_HALF_ITEMS + 2].info.price, 102);
    EXPECT_EQ(ShopOpenedByList, 1);
}

TEST_F(ItemFlowTest, WorldClicksTheInterfaceKeeps) {
    struct Case {
        const char* name;
        int x, y;
        void (*setup)();
        // Several rows come in pairs that differ in one thing, so the cause is clear: y 430 is
        // inside the open inventory and 420 above it, and the spot at 660, 20 counts only while
        // the invite is shown.
        int expected;
    } cases[] = {
        {"the main bar's area", 300, 560, [] {}, 1},
        {"an empty world spot", 100, 100, [] {}, 0},
        {"an empty spot the window procedure took", 100, 100, [] { WindowClickTaken = 1; }, 1},
        {"under an open inventory", 100, 430, [] { InventoryWindow::isOpen = 1; }, 1},
        {"above an open inventory", 100, 420, [] { InventoryWindow::isOpen = 1; }, 0},
        {"the shop's item area", 200, 200, [] { ShopWindow::isOpen = 1; }, 1},
        {"an amount box is open", 100, 100, [] { MessageBoxWindow::boxOpen = 1; }, 1},
        {"the shown party panel", 700, 300, [] { PartyWindow::slideState = PARTY_SLIDE_SHOWN; }, 1},
        {"the party invite's upper button", 660, 20, [] { PartyWindow::inviteShown = 1; }, 1},
        {"the party invite's lower button", 676, 64, [] { PartyWindow::inviteShown = 1; }, 1},
        {"beside the party invite's buttons", 690, 20, [] { PartyWindow::inviteShown = 1; }, 0},
        {"where the invite's buttons are, with no invite", 660, 20, [] {}, 0},
        {"the castle board is shown", 100, 100, [] { SiegeWindow::menu.menuOpen = 1; }, 1},
        {"the siege movie window is shown", 100, 100, [] { SiegeWindow::movie.movieOpen = 1; }, 1},
    };
    for (const Case& c : cases) {
        MousePosX = c.x; // the click test also looks at the mouse itself
        MousePosY = c.y;
        // These windows are closed before setup opens at most one of them; one left open by an
        // earlier case could keep the click and hide a wrong answer.
        PartyWindow::inviteShown = 0;
        WindowClickTaken = 0;
        InventoryWindow::isOpen = ShopWindow::isOpen = MessageBoxWindow::boxOpen = 0;
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        SiegeWindow::menu.menuOpen = SiegeWindow::movie.movieOpen = 0;
        c.setup();
        EXPECT_EQ(CheckInterfaceClick(c.x, c.y), c.expected) << c.name;
    }
}

// The newer interface's question box or its pointer hold, the clan's level-up guide and the guide
// pet's close button each keep a world click.
TEST_F(ItemFlowTest, TheNewerWindowsTheGuideAndThePetKeepWorldClicks) {
    testing_support::ScopedValue<GameCore*> hubPointer{lpGameCore, nullptr};
    testing_support::ScopedValue<int> mouseMade{bMouseCreated};
    testing_support::ScopedValue<int> guide{guideShown, 0};
    testing_support::ScopedValue<int> petClose{GuidePetState.closeButton, 0};
    // Declared after the ScopedValue for the pointer, so it is destroyed first and lpGameCore gets
    // its old value back only afterwards.
    GameCore hub;
    lpGameCore = &hub;
    hub.messageBox->current = std::make_shared<UI::Window>(0, 0, 100, 100);
    // The box exists but is hidden, so the first case shows that visibility is what keeps the
    // click, not the mere presence of a current window.
    hub.messageBox->current->visible = 0;
    struct Case {
        const char* name;
        void (*set)(GameCore&);
        int expected;
    } cases[] = {
        {"nothing of them", [](GameCore&) {}, 0},
        {"the question box is shown", [](GameCore& h) { h.messageBox->current->visible = 1; }, 1},
        {"a newer window holds the pointer", [](GameCore& h) { h.mouse->capturedByUI = 1; }, 1},
        {"the level-up guide is up", [](GameCore&) { guideShown = 1; }, 1},
        {"the pointer is on the pet's close button", [](GameCore&) { GuidePetState.closeButton = 1; }, 1},
    };
    for (const Case& c : cases) {
        hub.messageBox->current->visible = 0;
        hub.mouse->capturedByUI = 0;
        guideShown = 0;
        GuidePetState.closeButton = 0;
        c.set(hub);
        EXPECT_EQ(CheckInterfaceClick(100, 100), c.expected) << c.name;
    }
    // The window is released while the hub and its message box still exist.
    hub.messageBox->current.reset();
}

TEST_F(ItemFlowTest, TheFifthClassQuestAsksWithTheNextClassName) {
    Player(80, 1000, 3);
    bSkillTrainMode = 1;
    // The array counts from 0, so index 4 is the fifth class quest. Together with training mode it
    // makes the click at 250, 400 open the confirm box instead of starting a quest at once.
    ClassQuestAvailable[4] = 1;
    EXPECT_EQ(CheckInterfaceClick(250, 400), 1) << "the open confirm box keeps the click";
    const sJOB_DATA* next = GetJobData(info.classCode, 4);
    // Checked before its name is read below, because the lookup gives a pointer that may be null.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ConfirmBoxes[65].open, 1);
    EXPECT_STREQ(ConfirmBoxes[65].callerText, next->displayName);
}

TEST_F(ItemFlowTest, UpdatedAttributesAreCheckedAgainstThePlayer) {
    // A reference to the bag slot itself, so the later checks see what UpdateItemAttributes wrote
    // there. The update starts as a copy of the same block and differs only in the required level.
    sITEM& carried = CarryKeyed(4, 0x02010100, 3);
    sITEMINFO update = carried.info;
    update.reqLevel = 51; // the player is level 50
    EXPECT_EQ(UpdateItemAttributes(&update), 1);
    EXPECT_EQ(carried.info.reqLevel, 51);
    EXPECT_EQ(carried.info.cannotUse, 1);
}

TEST_F(ItemFlowTest, UpdatedAttributesFindTheItemByItsTwoKeys) {
    // Both items share code, serial and checksum, and only dropKey2 and dropKey3 tell them apart.
    // A search by code and serial would meet slot 4 first and change the wrong item.
    sITEM& other = CarryKeyed(4, 0x02010100, 3);
    other.info.dropKey2 = 11;
    other.info.dropKey3 = 12;
    sITEM& target = CarryKeyed(5, 0x02010100, 3);
    target.info.dropKey2 = 21;
    target.info.dropKey3 = 22;
    sITEMINFO update = target.info;
    update.serial = 99; // the server re-signs the changed block
    update.checksum = 777;
    update.attackMax = 40;
    EXPECT_EQ(UpdateItemAttributes(&update), 1);
    EXPECT_EQ(target.info.attackMax, 40);
    EXPECT_EQ(target.info.checksum, 777);
    EXPECT_EQ(other.info.attackMax, 0) << "same code, other keys: kept";
    // Still 3 * 7 = 21 from CarryKeyed, so nothing of the update reached this item.
    EXPECT_EQ(other.info.checksum, 21);
}

TEST_F(ItemFlowTest, AMixResultPaysThePriceWithTaxAndEmptiesTheCraftWindow) {
    saved.Keep(CraftRequest);
    saved.Keep(CraftWindow::items);
    saved.Keep(CraftWindow::isOpen);
    Player(50, 1000);
    CastleTax::percent = 10;
    // The price comes from the stored request, as the result brings only the made item. Tax is
    // added on top: 200 + 20 = 220, so 1000 becomes 780.
    CraftRequest.price = 200;
    CraftWindow::isOpen = 1;
    CraftWindow::items[3].inUse = 1;
    sITEMINFO made = Attributes(0x02010100);
    EXPECT_EQ(OnMixResult(&made, 1), 1);
    EXPECT_EQ(info.money, 780) << "200 and 10% tax";
    EXPECT_EQ(CraftWindow::items[3].inUse, 0);
    EXPECT_EQ(CraftWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::CountItems(0x02010100, 0), 1);
}

TEST_F(ItemFlowTest, TheClassQuestIconStartsTheFirstAvailableQuest) {
    bSkillTrainMode = 1;
    ClassQuestAvailable[0] = 1;
    EXPECT_EQ(CheckInterfaceClick(250, 400), 1);
    EXPECT_EQ(std::string(LastQuestText.file), "image\\Dovarada\\Quest\\ChangeJob1.sin");
    // Starting the quest uses up its availability and leaves training mode, so the same click
    // cannot start it twice.
    EXPECT_EQ(ClassQuestAvailable[0], 0);
    EXPECT_EQ(bSkillTrainMode, 0);
}

TEST_F(ItemFlowTest, TheSecondClassQuestVariantDependsOnlyOnTheName) {
    for (const char* name : {"ab", "a"}) {
        // Both values are set again for each name, because a successful click clears them.
        bSkillTrainMode = 1;
        ClassQuestAvailable[1] = 1;
        std::snprintf(info.szName, sizeof info.szName, "%s", name);
        CheckInterfaceClick(250, 400);
        // Bit 1 of the sum of the name's bytes picks the variant. For "ab", 97 + 98 = 195 has the
        // bit set and gives the D0 text; for "a", 97 does not and gives M0.
        int sum = 0;
        for (const char* p = name; *p; ++p)
            sum += static_cast<uint8_t>(*p);
        EXPECT_EQ(std::string(LastQuestText.file), (sum & 2) ? "image\\Dovarada\\Quest\\ChangeJob2M_D0.sin"
                                                             : "image\\Dovarada\\Quest\\ChangeJob2M_M0.sin")
            << name;
    }
}

QuestStateRecord Quest(int id, int state) {
    QuestStateRecord r = {};
    r.id = id;
    r.state = state;
    return r;
}

TEST_F(ItemFlowTest, TheTrainerTalkFollowsTheClassQuests) {
    struct Case {
        const char* name;
        int tier;
        QuestStateRecord first, second;
        int done;        // a finished quest in the ring, 0 none
        bool questItems; // the first class quest's three items carried
        const char* text;
        int learning;
    };
    // A quest text and learning exclude each other here: a row with a text expects learning 0, and
    // a row with an empty text expects 1, the ordinary skill training. A finished quest stops
    // mattering once the tier is 1.
    const Case cases[] = {
        {"first quest with its three items",
         0,
         Quest(1, 1),
         {},
         0,
         true,
         "image\\Dovarada\\Quest\\ChangeJob2.sin",
         0},
        {"first quest without them", 0, Quest(1, 1), {}, 0, false, "", 1},
        {"second quest just finished",
         0,
         {},
         Quest(2, 4),
         2,
         false,
         "image\\Dovarada\\Quest\\ChangeJob2M_Success.sin",
         0},
        // The promotion was offered at an earlier talk and answered no: the record is ended, the
        // promotion not yet taken.
        {"second quest finished before",
         0,
         {},
         {},
         3,
         false,
         "image\\Dovarada\\Quest\\ChangeJob2M_Success.sin",
         0},
        {"promoted already", 1, {}, {}, 2, false, "", 1},
        {"no class quest", 0, {}, {}, 0, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An open help box makes OpenTrainerMenu refuse, so boxes left by the previous case have
        // to go first.
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        // Cleared so that an empty file name afterwards really means that no text was opened in
        // this pass.
        LastQuestText = {};
        bSkillTrainMode = 0;
        info.classTier = c.tier;
        QuestChangeJob1 = c.first;
        QuestChangeJob2 = c.second;
        QuestChangeJob3 = QuestChangeJob4 = {};
        CompletedQuestRing = {};
        if (c.done) PushCompletedQuest(c.done);
        InventoryWindow::page1[0] = InventoryWindow::page1[1] = InventoryWindow::page1[2] = {};
        if (c.questItems) {
            // CarryKeyed leaves itemCode at 0, so it is filled in here to make these complete
            // quest items.
            CarryKeyed(0, 0x07010100, 1).itemCode = 0x07010100;
            CarryKeyed(1, 0x07010200, 2).itemCode = 0x07010200;
            CarryKeyed(2, 0x07010300, 3).itemCode = 0x07010300;
        }
        EXPECT_EQ(OpenTrainerMenu(1), 1);
        EXPECT_EQ(std::string(LastQuestText.file), c.text);
        EXPECT_EQ(bSkillTrainMode, c.learning);
        // Applies to both finished-quest rows: in one the talk has to end the record, in the other
        // it was already empty and must stay so.
        if (c.done && c.tier == 0) EXPECT_EQ(QuestChangeJob2.id, 0) << "the finished quest's record is ended";
    }
}

TEST_F(ItemFlowTest, TheTrainerMenuWaitsForAnOpenHelpBox) {
    // Asserted, since the refusal below means something only if a help box is really open. The
    // refused call must also leave training mode off.
    ASSERT_EQ(OpenEventHelp(), 1);
    bSkillTrainMode = 0;
    EXPECT_EQ(OpenTrainerMenu(0), 0);
    EXPECT_EQ(bSkillTrainMode, 0);
}

TEST_F(ItemFlowTest, ClosingTheTrainerHoldsTheNextTalkFiveSeconds) {
    // The clock is pinned at 7000 milliseconds, so the next talk is allowed from exactly 7000 +
    // 5000 = 12000.
    testing_support::ScopedValue<DWORD> clock{GameClock, 7000};
    testing_support::ScopedValue<uint32_t> allowed{TrainerTalkAllowedAt, 0};
    bSkillTrainMode = 1;
    SkillWindow::bOpen = 1;
    EXPECT_EQ(CloseTrainerMenu(), 1);
    EXPECT_EQ(bSkillTrainMode, 0);
    EXPECT_EQ(SkillWindow::bOpen, 0);
    EXPECT_EQ(TrainerTalkAllowedAt, 12000u);
}

TEST_F(ItemFlowTest, TheEventHelpOpensItsPage) {
    EXPECT_EQ(OpenEventHelp(), 1);
    // The page is expected in the first help slot, so this holds only while no other help box
    // occupies it.
    const sHELP_BOX_SLOT& box = HelpBoxWindow::slots[0];
    EXPECT_EQ(box.type, 3);
    EXPECT_EQ(box.x, 50);
    EXPECT_EQ(box.y, 45);
    EXPECT_EQ(box.columns, 9);
    EXPECT_EQ(box.rows, 10);
    EXPECT_EQ(box.colour, 0x7D000F80u);
    EXPECT_EQ(HelpBoxState.dialogId, 101);
}

TEST_F(ItemFlowTest, TabTogglesSlideOrSwitchTabs) {
    struct Case {
        const char* name;
        int (*toggle)();
        int slideBefore, tabBefore, slideAfter, tabAfter;
    } cases[] = {
        {"Q slides a hidden panel in on the quest tab", ToggleQuestTab, PARTY_SLIDE_HIDDEN, 2, PARTY_SLIDE_IN,
         0},
        {"D switches a shown quest tab to the party tab", TogglePartyTab, PARTY_SLIDE_SHOWN, 0,
         PARTY_SLIDE_SHOWN, 1},
        {"Q slides a shown quest tab out", ToggleQuestTab, PARTY_SLIDE_SHOWN, 0, PARTY_SLIDE_OUT, 0},
        {"nothing while the panel slides", TogglePartyTab, PARTY_SLIDE_IN, 0, PARTY_SLIDE_IN, 0},
    };
    for (const Case& c : cases) {
        PartyWindow::slideState = c.slideBefore;
        PartyWindow::tab = c.tabBefore;
        c.toggle();
        EXPECT_EQ(PartyWindow::slideState, c.slideAfter) << c.name;
        EXPECT_EQ(PartyWindow::tab, c.tabAfter) << c.name;
    }
}

TEST_F(ItemFlowTest, EventItemsLeaveTheBag) {
    // The slot is cleared first, so only the block's code identifies the item, and the removal has
    // to work from that.
    InventoryWindow::page1[0] = {};
    InventoryWindow::page1[0].inUse = 1;
    InventoryWindow::page1[0].info.code = 0x08020300;
    // Placed in the page that is not shown, because event items must leave both pages; the result
    // of 2 counts one from each.
    InventoryWindow::page2[4].inUse = 1;
    InventoryWindow::page2[4].info.code = 0x08020100;
    InventoryWindow::page1[1].inUse = 1;
    // A near code that differs in the third hex digit pair's group, 0x0803 instead of 0x0802, and
    // must survive the removal.
    InventoryWindow::page1[1].info.code = 0x08030100;
    EXPECT_EQ(RemoveEventItems(), 2);
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 1);
}

TEST_F(ItemFlowTest, ATradeRequestIsKeptOnlyWithoutAnOpenTrade) {
    // The refusal is tried first, so the later check on TradeRequest reads what the accepted call
    // stored.
    TradeWindow::isOpen = 1;
    EXPECT_EQ(SetTradeRequest(7, "Meri"), 0);
    TradeWindow::isOpen = 0;
    EXPECT_EQ(SetTradeRequest(7, "Meri"), 1);
    EXPECT_EQ(TradeRequest.partnerId, 7);
    EXPECT_STREQ(TradeRequest.name, "Meri");
}

} // namespace
} // namespace interface_test
