// The inventory's bookkeeping: deleting by identity with the two-handed pairs, counting, the
// weight, the quest view and slots, worn places, sets and sockets, repairs and the server's item
// answers.
#include "items_fixture.h"

#include "items/inventory_reports.h"
#include "messages/net_services.h"

namespace items_test {
namespace {

// Checks that the parts of the bag stay in step: the two pages, the held item, the weight and
// EquipSlotTable. An entry of that table holds a page 1 slot number plus one, with 0 for nothing
// worn, and position 1 is entry 0. Tests place items with Put or straight into a page, call one
// routine and read the globals back. Some loops let their cases build on each other, while those
// that need an untouched bag open an InventoryGuard in each round.
class BookkeepingTest : public ItemsTest {
  protected:
    // A two-handed weapon in the right hand and its copy in the left, as AddItem leaves them.
    sITEM* WearClaw(int32_t serial) {
        // Goes through AddItem and not Put, because AddItem is what makes the pair: the weapon at
        // position 1 and its copy at position 2.
        sITEM claw = Make(CLAW, serial);
        EXPECT_EQ(InventoryWindow::AddItem(&claw, 0), 1);
        return WornItem(1);
    }
};

TEST_F(BookkeepingTest, DeletingTheWeaponFreesItsLeftHandCopy) {
    sITEM* weapon = WearClaw(7);
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(WornItem(2), nullptr);
    // The keys are copied out first, since the deletion frees the slot that weapon points to.
    const sITEMINFO keys = weapon->info;
    EXPECT_EQ(InventoryWindow::DeleteItem(keys.code, keys.serial, keys.checksum), 1);
    EXPECT_EQ(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(2), nullptr);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0);
    EXPECT_EQ(EquipSlotTable[1].itemIndex, 0);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0);
}

TEST_F(BookkeepingTest, DeleteItemMatchesAllThreeKeysAndTakesTheFirst) {
    Put(0, Make(RUNE, 5), 23, 436);
    Put(1, Make(RUNE, 5), 45, 436);
    InventoryWindow::page2[0] = Make(RUNE, 5);
    HeldItem = Make(RUNE, 5);
    const sITEMINFO keys = Make(RUNE, 5).info;
    // The rows run in order on one bag and each starts from what the last one left. The third row
    // takes the held rune and one of page 1 in a single call, the fourth the other one of page 1,
    // and page 2 gives up its rune when nothing else matches.
    struct Case {
        uint32_t code;
        int32_t serial, checksum;
        int page1Left, page2Left, held;
    } cases[] = {
        {RUNE, 5, keys.checksum + 1, 2, 1, 1}, // a wrong checksum matches nothing
        {RING, 5, keys.checksum, 2, 1, 1},
        {RUNE, 5, keys.checksum, 1, 1, 0}, // the held one and the first of page 1
        {RUNE, 5, keys.checksum, 0, 1, 0},
        {RUNE, 5, keys.checksum, 0, 0, 0}, // then page 2
    };
    for (const Case& c : cases) {
        // The result is 1 even for the rows that match nothing, so it does not tell whether an
        // item went.
        EXPECT_EQ(InventoryWindow::DeleteItem(c.code, c.serial, c.checksum), 1);
        EXPECT_EQ(InUse(InventoryWindow::page1), c.page1Left);
        EXPECT_EQ(InUse(InventoryWindow::page2), c.page2Left);
        EXPECT_EQ(HeldItem.inUse, c.held);
    }
    // A mark left pointing at a freed slot is cleared.
    EquipSlotTable[6].itemIndex = 40;
    // No item has these keys. The call still tidies the marks: 40 stands for slot 39, which is
    // empty, so the mark becomes 0.
    InventoryWindow::DeleteItem(RUNE, 99, 99);
    EXPECT_EQ(EquipSlotTable[6].itemIndex, 0);
}

TEST_F(BookkeepingTest, ALeftHandCopyWithoutItsWeaponGoes) {
    WearClaw(8);
    WornItem(1)->inUse = 0; // the weapon went some other way
    // The keys match nothing; the tidying that runs with every deletion is what removes the
    // orphaned copy.
    InventoryWindow::DeleteItem(RUNE, 1, 1);
    EXPECT_EQ(WornItem(2), nullptr);
}

TEST_F(BookkeepingTest, ARestoredLeftHandCopyGoesWithItsWeapon) {
    // A copy rebuilt from the record carries its weapon's code in its client part too.
    for (int way = 0; way < 2; ++way) {
        testing_support::InventoryGuard fresh;
        sITEM& weapon = Put(0, Make(CLAW, 7), 585, 456, 1);
        // Serial and checksum are both 0, so the copy cannot be found by its weapon's keys and has
        // to go by the pairing.
        sITEM copy = Make(CLAW, 0);
        copy.info.checksum = 0;
        Put(1, copy, 733, 456, 2);
        // A separate copy is passed, so the keys stay readable after the weapon's slot is freed.
        const sITEM removed = weapon;
        if (way == 0)
            EXPECT_EQ(RemoveItemsLike(&removed), 1);
        else
            FreeCarriedItem(&weapon);
        EXPECT_EQ(WornItem(2), nullptr) << way;
        EXPECT_EQ(EquipSlotTable[1].itemIndex, 0) << way;
        EXPECT_EQ(InUse(InventoryWindow::page1), 0) << way;
    }
}

TEST_F(BookkeepingTest, CountingByCodeAndByKind) {
    // Item b matches both by code and by kind, which is what tells the two counts apart.
    sITEM a = Make(RUNE, 1), b = Make(RUNE, 2), c = Make(RING, 3);
    b.info.specialKind = 3;
    c.info.specialKind = 3;
    Put(0, a, 23, 436);
    Put(10, b, 45, 436);
    InventoryWindow::page2[3] = c;
    sITEM potion = Potion(LIFE_POTION, 50);
    Put(20, potion, 67, 436);
    // A key of 0 is not looked for, so 0 and 0 count nothing. For RUNE with kind 3, CountItemsAll
    // adds the two counts: a and b by code, b and c by kind, which makes 4 from three items.
    struct Case {
        uint32_t code;
        int kind;
        int count, all;
    } cases[] = {
        {RUNE, 0, 2, 2},       {RING, 0, 1, 1}, {0, 3, 2, 2},
        {RUNE, 3, 2, 4},       {0, 0, 0, 0},    {LIFE_POTION, 0, 1, 1}, // a stack counts once
        {0x0A0B0C00, 0, 0, 0},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(InventoryWindow::CountItems(t.code, t.kind), t.count)
            << std::hex << t.code << " " << t.kind;
        EXPECT_EQ(CountItemsAll(t.code, t.kind), t.all) << std::hex << t.code << " " << t.kind;
    }
}

TEST_F(BookkeepingTest, TheFirstCarriedItemTakesThePagesInTurn) {
    // The search goes slot by slot and looks at page 1 before page 2 in each. Slot 2 of page 2
    // therefore comes before slot 5 of page 1, but after slot 2 of page 1.
    InventoryWindow::page2[2] = Make(RUNE, 22);
    Put(5, Make(RUNE, 15), 23, 436);
    EXPECT_EQ(FindCarriedItem(RUNE), &InventoryWindow::page2[2]);
    InventoryWindow::page1[2] = Make(RUNE, 12);
    EXPECT_EQ(FindCarriedItem(RUNE), &InventoryWindow::page1[2]);
    EXPECT_EQ(FindCarriedItem(RING), nullptr);
}

TEST_F(BookkeepingTest, TheWeightOfBothPages) {
    // The last row keeps 70000 - 65536 = 4464. The five weights together are 30 + 12 + 0 + 0 +
    // 4464 = 4506.
    struct Case {
        const char* what;
        sITEM item;
        int weight;
    } cases[] = {
        {"an item its weight", Make(RUNE, 1, 30), 30},
        {"a potion its count", Potion(LIFE_POTION, 12), 12},
        {"an empty stack nothing", Potion(LIFE_POTION, 0), 0},
        {"a negative weight nothing", Make(RUNE, 2, -50), 0},
        {"only the low 16 bits", Make(RUNE, 3, 70000), 70000 & 0xFFFF},
    };
    int total = 0;
    for (const Case& c : cases) {
        testing_support::InventoryGuard each;
        InventoryWindow::page2[9] = c.item;
        HeldItem = Make(RUNE, 4, 500); // the held item does not count
        InventoryWindow::RecalcWeight();
        EXPECT_EQ(player.weight, c.weight) << c.what;
        total += c.weight;
    }
    // The single cases lay on page 2; the same items now lie together on page 1 to check the sum.
    for (int i = 0; i < 5; ++i)
        InventoryWindow::page1[i] = cases[i].item;
    InventoryWindow::RecalcWeight();
    EXPECT_EQ(player.weight, static_cast<int16_t>(total));
}

TEST_F(BookkeepingTest, WhatThePlayerMayCarry) {
    // The capacity here is 1000: 995 + 5 just fits, and 995 + 6 is refused with message row 1.
    player.weight = 995;
    sITEM light = Make(RUNE, 1, 5), heavy = Make(RUNE, 2, 6);
    EXPECT_EQ(CanCarry(&light, 0), 1) << "up to the capacity itself";
    EXPECT_EQ(CanCarry(&heavy, 0), 0);
    EXPECT_EQ(OpenMessage(), 1);
    heavy.info.specialKind = 7;
    EXPECT_EQ(CanCarry(&heavy, 0), 1) << "an upgraded quest weapon has no weight limit";
    player.weight = 1000;
    EXPECT_EQ(CanCarry(&heavy, 0), 1) << "even at the capacity";
    sITEM potions = Potion(LIFE_POTION, 1);
    EXPECT_EQ(CanCarry(&potions, 0), 0) << "a potion weighs its count";

    player.weight = 0;
    sITEM unusable = Make(AXE, 3);
    unusable.info.cannotUse = 1;
    EXPECT_EQ(CanCarry(&unusable, 0), 1) << "into the bag";
    // The cannotUse mark counts once the item is headed for a worn position; with equipPos at 0 it
    // may still go into the bag.
    unusable.equipPos = 1;
    EXPECT_EQ(CanCarry(&unusable, 0), 0) << "onto a position";
    EXPECT_EQ(OpenMessage(), 2);
    EXPECT_EQ(CanCarry(&unusable, 1), 1) << "what the server gives is taken";
}

TEST_F(BookkeepingTest, TheQuestViewShowsOnlyQuestItems) {
    sITEM quest = Make(0x07010100, 1);
    quest.info.itemFlag = ITEM_FLAG_QUEST;
    Put(84, quest, 23 + QUEST_VIEW_SHIFT, 436);
    Put(0, Make(RUNE, 2), 45, 436);
    Put(1, Make(RING, 3), 357, 439, 5);
    // The rows run in order, each from the view the last one left. Modes 0, 3 and 7 flip the view,
    // while 1 and 2 switch it off. They differ when it is already off: mode 1 then returns 0 and
    // mode 2 returns 1. Items not on show are moved aside by QUEST_VIEW_SHIFT in x and keep their
    // slots.
    struct Case {
        int mode;
        int result, viewOn;
        int questX, runeX;
    } cases[] = {
        {1, 0, 0, 23 + QUEST_VIEW_SHIFT, 45},                                       // already off
        {0, 1, 1, 23, 45 + QUEST_VIEW_SHIFT},                                       // toggled on
        {3, 1, 0, 23 + QUEST_VIEW_SHIFT, 45},                                       // toggled off
        {7, 1, 1, 23, 45 + QUEST_VIEW_SHIFT}, {2, 1, 0, 23 + QUEST_VIEW_SHIFT, 45}, // switched off
        {2, 1, 0, 23 + QUEST_VIEW_SHIFT, 45}, {0, 1, 1, 23, 45 + QUEST_VIEW_SHIFT},
        {1, 1, 0, 23 + QUEST_VIEW_SHIFT, 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InventoryWindow::ShowQuestItems(c.mode), c.result) << c.mode;
        EXPECT_EQ(QuestViewOn, c.viewOn) << c.mode;
        EXPECT_EQ(InventoryWindow::page1[84].x, c.questX) << c.mode;
        EXPECT_EQ(InventoryWindow::page1[0].x, c.runeX) << c.mode;
        EXPECT_EQ(InventoryWindow::page1[1].x, 357) << "worn items never move";
    }
}

TEST_F(BookkeepingTest, QuestItemsGatherInTheQuestSlots) {
    sITEM quest = Make(0x07010200, 1);
    quest.info.itemFlag = ITEM_FLAG_QUEST;
    Put(3, quest, 23, 436);
    InventoryWindow::page2[60] = quest;
    InventoryWindow::page2[60].info.serial = 2;
    Put(90, Make(RUNE, 3), 45, 436); // a quest slot already taken
    CompactQuestItems();
    EXPECT_EQ(InventoryWindow::page1[3].inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[60].inUse, 0);
    // Quest slots start at 84 and are filled from page 1 first, then page 2. The rune in slot 90
    // is not in the way.
    EXPECT_EQ(InventoryWindow::page1[84].info.serial, 1);
    EXPECT_EQ(InventoryWindow::page1[85].info.serial, 2);

    // A worn quest item stays worn where its mark points.
    sITEM worn = Make(AXE, 4);
    worn.info.itemFlag = ITEM_FLAG_QUEST;
    Put(5, worn, 585, 445, 1);
    CompactQuestItems();
    EXPECT_EQ(InventoryWindow::page1[5].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[5].info.serial, 4);
    // Slot 5 plus one. The next free quest slot, 86, must stay empty, or the mark would point at
    // the wrong place.
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 6);
    EXPECT_EQ(InventoryWindow::page1[86].inUse, 0);
}

TEST_F(BookkeepingTest, WornItemsAreBroughtBackIntoTheirPositions) {
    // At x 598 the axe ends at 642, 2 past the edge at 640, and stays; at 599 it moves. Likewise y
    // 458 ends at 546 against 544 and stays. The left and top edges give no such room: 574 and 433
    // already move it.
    struct Case {
        int x, y;
        bool moves;
    } cases[] = {
        {585, 456, false}, {598, 456, false}, // up to 2 pixels past the right edge
        {599, 456, true},  {574, 456, true},  {585, 433, true}, {585, 458, false}, {585, 459, true},
    };
    for (const Case& c : cases) {
        testing_support::InventoryGuard each;
        sITEM& axe = Put(0, Make(AXE, 1), c.x, c.y, 1); // 44 x 88 in 575..640, 434..544
        // Page 2 holds the spare set, which is put right by its equipPos and has no entry in
        // EquipSlotTable here.
        InventoryWindow::page2[80] = Make(AXE, 2);
        InventoryWindow::page2[80].equipPos = 1;
        InventoryWindow::page2[80].x = c.x;
        InventoryWindow::page2[80].y = c.y;
        FixEquipPositions();
        // Whole-number halves: 575 + 21 / 2 = 585 and 434 + 22 / 2 = 445.
        const int centreX = 575 + (65 - 44) / 2, centreY = 434 + (110 - 88) / 2;
        EXPECT_EQ(axe.x, c.moves ? centreX : c.x) << c.x << "," << c.y;
        EXPECT_EQ(axe.y, c.moves ? centreY : c.y) << c.x << "," << c.y;
        EXPECT_EQ(InventoryWindow::page2[80].x, c.moves ? centreX : c.x) << "the spare set too";
    }
}

TEST_F(BookkeepingTest, ASetCountsWhenEnoughOfItsPiecesAreWorn) {
    // Position 0 means carried, and needed is the number of worn pieces this item asks for.
    auto piece = [&](int slot, int pos, int set, int needed) {
        sITEM item = Make(RUNE, 10 + slot);
        item.info.setId = static_cast<int16_t>(set);
        item.info.setPieces = static_cast<int16_t>(needed);
        Put(slot, item, 23, 436, pos);
    };
    piece(0, 3, 2, 3);
    piece(1, 9, 2, 3);
    piece(2, 10, 4, 0); // a piece that names no count never makes a set
    piece(3, 0, 2, 3);  // carried: not counted
    TallySets();
    // Two pieces of set 2 are worn and the first asks for three.
    EXPECT_EQ(CharacterBonus.setActive[2], 0);
    // This makes three worn pieces. It asks for 1 itself, but the 3 named by the piece in slot 0
    // is what has to be met.
    piece(4, 7, 2, 1); // the count of the first piece found rules
    TallySets();
    EXPECT_EQ(CharacterBonus.setActive[2], 1);
    EXPECT_EQ(CharacterBonus.setActive[4], 0);
    EXPECT_EQ(InventoryWindow::setTally[0].setId, 2);
    // The tally is kept by page 1 slot, so the carried piece in slot 3 leaves its entry at 0.
    EXPECT_EQ(InventoryWindow::setTally[3].setId, 0);
    // A set number beyond the seven is recorded and counts nothing.
    piece(5, 4, 300, 1);
    piece(6, 5, -2, 1);
    TallySets();
    EXPECT_EQ(InventoryWindow::setTally[5].setId, 300);
    EXPECT_EQ(InventoryWindow::setTally[6].setId, -2);
    // Neither 300 nor -2 may be used as an index into setActive, so every entry is checked for a
    // stray change.
    for (int set = 0; set < 8; ++set)
        EXPECT_EQ(CharacterBonus.setActive[set], set == 2 ? 1 : 0) << set;
}

TEST_F(BookkeepingTest, SocketStonesAddToTheirStats) {
    sITEM armour = Make(ARMOUR, 1);
    armour.info.socketState[0] = armour.info.socketState[1] = 1;
    // The stat codes do not follow the order of socketBonus: 1001 adds to entry 0, 1002 to entry 3
    // and 1005 to entry 2.
    armour.info.socketStat[0] = 1002; // spirit
    armour.info.socketStone[0] = 0x03130500;
    armour.info.socketStat[1] = 1005; // talent
    armour.info.socketStone[1] = 0x03131200;
    armour.info.socketExtra[0][0] = 3;
    armour.info.socketExtra[1][2] = 4;
    Put(0, armour, 649, 445, 3);
    sITEM ring = Make(RING, 2);
    ring.info.socketState[0] = 1;
    ring.info.socketStat[0] = 1001; // strength
    ring.info.socketStone[0] = 0x03130F00;
    // Stat and stone are filled in, but a socketState of 0 keeps the socket from adding anything.
    ring.info.socketState[1] = 0; // an empty socket
    ring.info.socketStat[1] = 1003;
    ring.info.socketStone[1] = 0x03130100;
    Put(1, ring, 357, 439, 5);
    sITEM odd = Make(RING, 3);
    odd.info.socketState[0] = 1;
    odd.info.socketStat[0] = 2000; // no such stat: nothing
    odd.info.socketStone[0] = 0x03130300;
    // The extras are counted even though this socket's stat is unknown: the second index picks the
    // counter, so the 5 goes to counter 1.
    odd.info.socketExtra[0][1] = 5;
    odd.info.socketState[1] = 1;
    odd.info.socketStat[1] = 1004;
    odd.info.socketStone[1] = 0x03150100; // no such stone: nothing
    Put(2, odd, 331, 439, 6);
    // Were this carried copy counted, strength would be 30 and not 15.
    sITEM carried = ring; // not worn
    Put(3, carried, 23, 436);
    SocketStatBonus();
    // strength, health, talent, spirit, agility
    EXPECT_EQ(CharacterBonus.socketBonus[0], 15);
    EXPECT_EQ(CharacterBonus.socketBonus[1], 0);
    EXPECT_EQ(CharacterBonus.socketBonus[2], 25);
    EXPECT_EQ(CharacterBonus.socketBonus[3], 10);
    EXPECT_EQ(CharacterBonus.socketBonus[4], 0);
    EXPECT_EQ(CharacterBonus.socketCounters[0], 3);
    EXPECT_EQ(CharacterBonus.socketCounters[1], 5);
    EXPECT_EQ(CharacterBonus.socketCounters[2], 4);
    SocketStatBonus();
    // Without clearing first, the second call would double this to 30.
    EXPECT_EQ(CharacterBonus.socketBonus[0], 15) << "recounted from nothing";
}

TEST_F(BookkeepingTest, RepairsTakeGoldForWornDownItems) {
    // The gold must be more than the cost: 300 for a cost of 300 is refused, and 301 leaves 1. An
    // item at its maximum, or one with a maximum of 0, is refused and costs nothing.
    struct Case {
        int durability, maximum, money, cost;
        int repaired, moneyAfter;
    } cases[] = {
        {40, 100, 1000, 300, 1, 700}, {100, 100, 1000, 300, 0, 1000}, {40, 0, 1000, 300, 0, 1000},
        {40, 100, 300, 300, 0, 300},  {40, 100, 301, 300, 1, 1},
    };
    for (const Case& c : cases) {
        sITEM item = Make(AXE, 1);
        item.info.durability = static_cast<int16_t>(c.durability);
        item.info.maxDurability = static_cast<int16_t>(c.maximum);
        player.money = c.money;
        EXPECT_EQ(RepairForGold(&item, c.cost), c.repaired)
            << c.durability << "/" << c.maximum << " " << c.money;
        EXPECT_EQ(player.money, c.moneyAfter);
        if (c.repaired) {
            EXPECT_EQ(item.info.durability, c.maximum);
        }
    }
    // The left-hand copy of a two-handed weapon repairs the weapon.
    sITEM* weapon = WearClaw(9);
    weapon->info.durability = 10;
    player.money = 1000;
    // The copy is passed in, but the durability that has to rise is the one on the weapon at
    // position 1.
    EXPECT_EQ(RepairForGold(WornItem(2), 100), 1);
    EXPECT_EQ(weapon->info.durability, 100);
}

// Every removal of copies is reported with its number, none found included.
TEST_F(BookkeepingTest, ARemovalOfCopiesReportsItsNumber) {
    // Static, so that the lambda can use it without a capture; one with captures would not convert
    // to the plain function pointer of the hook.
    static int reported;
    testing_support::ScopedValue<int (*)(int)> hook{InventoryReportHooks.removedItemCount,
                                                    [](int count) { return reported = count, 1; }};
    struct Case {
        int copies;
    } cases[] = {{2}, {0}};
    for (const Case& c : cases) {
        testing_support::InventoryGuard fresh;
        // Starting at -1 tells a report of 0 from no report at all.
        reported = -1;
        sITEM rune = Make(RUNE, 4);
        for (int i = 0; i < c.copies; ++i)
            Put(i, rune, 23 + 22 * i, 436);
        EXPECT_EQ(RemoveItemsLike(&rune), c.copies);
        EXPECT_EQ(reported, c.copies) << c.copies;
    }
}

TEST_F(BookkeepingTest, TheServersItemAnswers) {
    // A copy of an item anywhere in the bag goes with it.
    sITEM rune = Make(RUNE, 4);
    Put(0, rune, 23, 436);
    InventoryWindow::page2[5] = rune;
    sITEM other = Make(RUNE, 5);
    Put(1, other, 45, 436);
    EXPECT_EQ(RemoveItemsLike(&rune), 2);
    EXPECT_EQ(InUse(InventoryWindow::page1), 1);
    EXPECT_EQ(InUse(InventoryWindow::page2), 0);

    // The event ticket: the first one only, page 1 first.
    InventoryWindow::page2[0] = Make(0x08011000, 6);
    Put(50, Make(0x08011000, 7), 67, 436);
    // All of page 1 is searched before page 2 here, so slot 50 wins over slot 0 of page 2.
    // FindCarriedItem goes by slot number instead.
    EXPECT_EQ(RemoveFirstOfCode(), 1);
    EXPECT_EQ(InventoryWindow::page1[50].inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[0].inUse, 1);

    // The making dust family: all of it.
    Put(51, Make(0x09020100, 8), 89, 436);
    InventoryWindow::page2[1] = Make(0x09020200, 9);
    RemoveFamily();
    EXPECT_EQ(InventoryWindow::page1[51].inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[1].inUse, 0);

    // The drop answer: the item with its code and the two keys takes the whole block.
    sITEM dropped = Make(ARMLETS, 10, 3);
    dropped.info.dropKey2 = 11;
    dropped.info.dropKey3 = 12;
    Put(60, dropped, 111, 436);
    sITEMINFO answer = dropped.info;
    // The weight is not one of the keys, so an answer with a new weight still finds its item.
    answer.weight = 33;
    answer.dropKey3 = 13;
    EXPECT_EQ(OnItemDropReply(&answer), 0) << "a key differs";
    answer.dropKey3 = 12;
    EXPECT_EQ(OnItemDropReply(&answer), 1);
    EXPECT_EQ(InventoryWindow::page1[60].info.weight, 33);
    // The answer also brings the player's weight up to date, with no separate call here.
    EXPECT_EQ(player.weight, 33);
}

TEST_F(BookkeepingTest, EitherHalfOfAPairIsPickedUpAsTheWeapon) {
    sITEM* weapon = WearClaw(31);
    // Taken before the call, which frees both slots and leaves weapon pointing at an empty one.
    const sITEM copyOfWeapon = *weapon;
    sITEM taken = {};
    EXPECT_EQ(TakeTwoHandedPair(WornItem(2), &taken), 1);
    EXPECT_EQ(taken.info.serial, 31);
    // The whole block is compared, so handing in the left-hand copy must still yield the weapon's
    // own data.
    EXPECT_EQ(std::memcmp(&taken.info, &copyOfWeapon.info, sizeof(sITEMINFO)), 0);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0);
    EXPECT_EQ(EquipSlotTable[1].itemIndex, 0);
    sITEM axe = Make(AXE, 32);
    EXPECT_EQ(TakeTwoHandedPair(&axe, &taken), 0) << "not a pair";
}

TEST_F(BookkeepingTest, TheHeldItemReturnsAtExitAndBonusesAreKept) {
    HeldItem = Make(RUNE, 41);
    EXPECT_EQ(ReturnHeldItemAtExit(), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
    ASSERT_NE(BySerial(41), nullptr);
    player.weight = 1000;
    HeldItem = Make(RUNE, 42, 5);
    // At 1000 there is no room for 5 more, and the item is kept in hand and not lost.
    ReturnHeldItemAtExit();
    EXPECT_EQ(HeldItem.inUse, 1) << "too heavy: it stays held";

    InventoryWindow::SetAttackPowerBonus(15, 3);
    EXPECT_EQ(InventoryWindow::attackBonusPercent, 15);
    EXPECT_EQ(InventoryWindow::attackBonusFlat, 3);
}

TEST_F(BookkeepingTest, GoldAndExperienceShowTheirPickupPicture) {
    sITEM gold = {};
    gold.info.code = ITEM_CODE_GOLD;
    EXPECT_EQ(SetGroundPickupImage(&gold), 1);
    // Gold gets the size of its pickup picture, while another item returns 0 and keeps its own
    // size.
    EXPECT_EQ(gold.pixelWidth, 44);
    EXPECT_EQ(gold.pixelHeight, 44);
    sITEM rune = Make(RUNE, 1);
    EXPECT_EQ(SetGroundPickupImage(&rune), 0);
    EXPECT_EQ(rune.pixelWidth, 22);
}

} // namespace
} // namespace items_test
