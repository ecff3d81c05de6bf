// The unit finders' rules: ids, the own unit's precedence, the near limit, the homing target and
// the dead party member, free slots, the save acknowledgement and the money check word.
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "net/received_items.h"
#include "messages/unit_finders.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// These tests drive lookup functions over global tables and flags by writing the globals directly
// and checking what comes back. The first fixture swaps in its own PlayerUnit and marks the unit
// and ground item tables unused, so a test sees just what it adds. The second, further down, does
// the same for the inventory pages, the delivery ring and the window flags. Both put the globals
// back afterwards, because other tests in the same process share them.
class UnitFindersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player_ = PlayerUnit;
        saveSent_ = dwSaveSentTime;
        for (smUNIT& u : OtherUnits)
            u.inUse = 0;
        for (DropItem& d : DropItems)
            d.inUse = 0;
        // Distances in the tests are measured from this unit, which keeps the position it is
        // constructed with. It lives outside OtherUnits, so no table slot refers to it.
        own_ = std::make_unique<smUNIT>();
        own_->serverId = 100;
        own_->smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = own_.get();
        std::memset(&dying_, 0, sizeof dying_);
        dying_.stateCode = MOTION_STATE_DIE;
    }
    void TearDown() override {
        // The old pointer goes back before own_ is destroyed with the fixture, so PlayerUnit is
        // not left pointing at a deleted unit.
        PlayerUnit = player_;
        dwSaveSentTime = saveSent_;
    }
    // Fills one table slot, replacing whatever was there, and returns it so a test can spoil a
    // single field. Positions are stored in 1/256 of a unit: 255 units become 65280. Init runs
    // first so that it cannot undo the fields set after it.
    smUNIT* Add(int slot, int id, int kind, int xUnits, int zUnits = 0) {
        smUNIT& u = OtherUnits[slot];
        u.Init();
        u.inUse = 1;
        u.serverId = static_cast<uint32_t>(id);
        u.smCharInfo.kind = kind;
        u.smCharInfo.life = 100;
        u.pX = xUnits * 256;
        u.pZ = zUnits * 256;
        return &u;
    }

    // As members these are constructed before SetUp clears the inUse flags and destroyed after
    // TearDown, so they span the whole change to the tables.
    testing_support::SavedBytes units_{OtherUnits, sizeof OtherUnits}, items_{DropItems, sizeof DropItems};
    smUNIT* player_;
    DWORD saveSent_;
    std::unique_ptr<smUNIT> own_;
    smMOTIONDEF dying_;
};

TEST_F(UnitFindersTest, IdsFindUnitsInUseAndTheOwnUnitComesFirst) {
    smUNIT* other = Add(3, 100, UNIT_KIND_PLAYER, 10); // shares the own id
    smUNIT* second = Add(5, 200, UNIT_KIND_MONSTER, 10);
    Add(6, 300, UNIT_KIND_MONSTER, 10)->inUse = 0;
    // Two units carry id 100. FindUnitById prefers PlayerUnit, while FindCharacterById answers
    // with the one in slot 3.
    EXPECT_EQ(FindUnitById(100), own_.get());
    EXPECT_EQ(FindCharacterById(100), other);
    EXPECT_EQ(FindUnitById(200), second);
    // The id is still in slot 6, but a cleared inUse hides the unit.
    EXPECT_EQ(FindCharacterById(300), nullptr);
    // Slots 3 and 5 are taken, so the lowest free index is 0; a full table gives -1, which must
    // not be used as an index.
    EXPECT_EQ(FindFreeUnitIndex(), 0);
    for (int i = 0; i < OTHER_UNIT_MAX; ++i)
        OtherUnits[i].inUse = 1;
    EXPECT_EQ(FindFreeUnitIndex(), -1);
}

TEST_F(UnitFindersTest, NearMeansStrictlyBelow256Units) {
    struct Case {
        int x, z;
        int near;
    };
    // The diagonal pairs fix the limit on the straight distance: 181² + 181² = 65522 is below 256²
    // = 65536, while 182² + 182² = 66248 is above it. Exactly 256 already counts as far.
    const Case cases[] = {{255, 0, 1}, {256, 0, 0}, {0, -255, 1}, {181, 181, 1}, {182, 182, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.z);
        // Slot 0 is initialised anew for each case, so the name and the ready flag have to be set
        // again after it.
        smUNIT* u = Add(0, 7, UNIT_KIND_PLAYER, c.x, c.z);
        std::strcpy(u->smCharInfo.szName, "Orrin");
        u->ready = 1;
        EXPECT_EQ(IsNearOwnCharacter(u), c.near);
        EXPECT_EQ(IsPlayerNearby(7), c.near == 1);
    }
    smUNIT* nameless = Add(0, 7, UNIT_KIND_PLAYER, 1);
    nameless->ready = 1;
    // At one unit away and ready, the empty name is the one thing that keeps this player from
    // counting.
    nameless->smCharInfo.szName[0] = 0;
    EXPECT_FALSE(IsPlayerNearby(7));
}

TEST_F(UnitFindersTest, TheHomingTargetIsTheNearestLiveMonsterOfAnotherClan) {
    // The valid targets stand at 200 and 100 units. The closer ones each break one rule, so
    // ignoring a rule would change the answer.
    smUNIT* far = Add(1, 11, UNIT_KIND_MONSTER, 200);
    smUNIT* nearer = Add(2, 12, UNIT_KIND_MONSTER, 100);
    Add(3, 13, UNIT_KIND_MONSTER, 50)->smCharInfo.life = 0;                            // dead
    Add(4, 14, UNIT_KIND_MONSTER, 40)->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED; // summoned
    Add(5, 15, UNIT_KIND_PLAYER, 30);                                                  // not a monster
    Add(6, 16, UNIT_KIND_MONSTER, 301);                                                // beyond 300
    EXPECT_EQ(FindNearestHostileUnit(own_.get()), nearer);
    // Sharing clan code 9 rules out the monster at 100 units, so the search falls back to the one
    // at 200.
    nearer->smCharInfo.clanCode = own_->smCharInfo.clanCode = 9; // the same clan
    EXPECT_EQ(FindNearestHostileUnit(own_.get()), far);
    EXPECT_EQ(FindNearestHostileUnit(nullptr), nullptr);

    // For a monster the own character counts too.
    smUNIT* monster = Add(7, 17, UNIT_KIND_MONSTER, 20);
    own_->smCharInfo.clanCode = 0;
    // The player in slot 5 is just 10 units from this monster, yet the own character at 20 units
    // is chosen: other players are still passed over.
    EXPECT_EQ(FindNearestHostileUnit(monster), own_.get());
}

TEST_F(UnitFindersTest, TheDeadPartyMemberIsTheNearestDyingPlayerOfTheParty) {
    smUNIT* near = Add(1, 21, UNIT_KIND_PLAYER, 100);
    smUNIT* far = Add(2, 22, UNIT_KIND_PLAYER, 200);
    smUNIT* alive = Add(3, 23, UNIT_KIND_PLAYER, 10);
    for (smUNIT* u : {near, far, alive})
        u->partyFlag = 1;
    // Only the unit at 200 units is dying now; the closer party members at 100 and 10 are alive
    // and must not be returned.
    far->motion = &dying_;
    EXPECT_EQ(FindNearestDeadPartyMember(), far);
    near->motion = &dying_;
    EXPECT_EQ(FindNearestDeadPartyMember(), near);
    near->partyFlag = 0;
    EXPECT_EQ(FindNearestDeadPartyMember(), far);
    // The unit in slot 1 has left the party, so this is the last candidate, and at 300 units it is
    // out of reach.
    far->pX = 300 * 256;
    EXPECT_EQ(FindNearestDeadPartyMember(), nullptr);
}

TEST_F(UnitFindersTest, GroundItemsByTheirKeysAndFreeSlots) {
    // A ground item is found by x and z together: 40, 51 misses although x matches. Slot 0 is free
    // because slot 2 is the one in use.
    DropItems[2].inUse = 1;
    DropItems[2].x = 40;
    DropItems[2].z = 50;
    EXPECT_EQ(FindGroundItem(40, 50), &DropItems[2]);
    EXPECT_EQ(FindGroundItem(40, 51), nullptr);
    EXPECT_EQ(FindFreeGroundItemSlot(), &DropItems[0]);
}

TEST_F(UnitFindersTest, SaveAcknowledgementAndMoneyCheckWord) {
    // A send time of zero means no save is waiting for its answer; any other value, here 1234,
    // means one is.
    dwSaveSentTime = 0;
    EXPECT_EQ(IsGameSaveAcknowledged(), 1);
    dwSaveSentTime = 1234;
    EXPECT_EQ(IsGameSaveAcknowledged(), 0);
    EXPECT_EQ(MoneyCheckWord(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(MoneyCheckWord(1)), MONEY_CHECK_MULTIPLIER);
    // The product is kept to 32 bits, so -1 gives 2^32 minus the multiplier. Comparing as unsigned
    // avoids a sign mismatch.
    EXPECT_EQ(static_cast<uint32_t>(MoneyCheckWord(-1)), 0u - MONEY_CHECK_MULTIPLIER); // wraps
}

// Puts the inventory pages, the delivery ring and every window flag the report reads back.
class CarriedStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pages_ = std::make_unique<PagesCopy>();
        std::memcpy(pages_->first, InventoryWindow::page1, sizeof pages_->first);
        std::memcpy(pages_->second, InventoryWindow::page2, sizeof pages_->second);
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof pages_->first);
        std::memset(static_cast<void*>(InventoryWindow::page2), 0, sizeof pages_->second);
        ring_ = std::make_unique<sRECEIVED_ITEM_RING>(ReceivedItemRing);
        std::memset(static_cast<void*>(&ReceivedItemRing), 0, sizeof ReceivedItemRing);
        // saved_ is filled in the order of Flags(), and TearDown pairs the two by index, so that
        // order must be the same on both calls.
        for (int32_t* flag : Flags())
            saved_.push_back(*flag), *flag = 0;
    }
    void TearDown() override {
        std::memcpy(static_cast<void*>(InventoryWindow::page1), pages_->first, sizeof pages_->first);
        std::memcpy(static_cast<void*>(InventoryWindow::page2), pages_->second, sizeof pages_->second);
        ReceivedItemRing = *ring_;
        std::vector<int32_t*> flags = Flags();
        for (size_t i = 0; i < flags.size(); ++i)
            *flags[i] = saved_[i];
    }
    // ReportedWindowBits is in the list too, so it is saved and restored like the flags. A window
    // the report reads but this list lacks would carry its state from one case into the next.
    static std::vector<int32_t*> Flags() {
        return {&ShopWindow::isOpen,     &ShopWindow::secondState,   &WarehouseWindow::isOpen,
                &CraftWindow::isOpen,    &CraftWindow::alchemyForm,  &AgingWindow::isOpen,
                &SmeltingWindow::isOpen, &ManufactureWindow::isOpen, &ItemResetWindow::isOpen,
                &SkillWindow::bOpen,     &ReportedWindowBits};
    }
    static sITEM& Slot(int page, int slot) {
        return page == 0 ? InventoryWindow::page1[slot] : InventoryWindow::page2[slot];
    }
    static void Carry(int page, int slot, uint32_t code) {
        Slot(page, slot).inUse = 1;
        Slot(page, slot).info.code = code;
    }
    // Counts keep growing and are reduced to an entry by the ring size, so 999 and 999 less one
    // ring size write the same entry. The word is copied bytewise because the entry is a plain
    // byte array.
    static void Deliver(int count, int32_t pending) {
        uint8_t* entry = ReceivedItemRing.entries[count % RECEIVED_ITEM_RING_SIZE];
        std::memcpy(entry + RECEIVED_ITEM_PENDING_OFFSET, &pending, 4);
    }

    struct PagesCopy {
        uint8_t first[sizeof InventoryWindow::page1];
        uint8_t second[sizeof InventoryWindow::page2];
    };
    std::unique_ptr<PagesCopy> pages_;
    std::unique_ptr<sRECEIVED_ITEM_RING> ring_;
    std::vector<int32_t> saved_;
};

TEST_F(CarriedStateTest, InventoryItemsAreFoundOnTheFirstPageBeforeTheSecond) {
    EXPECT_EQ(FindInventoryItemByCode(0x01010100), nullptr);
    Carry(1, 3, 0x01010100);
    EXPECT_EQ(FindInventoryItemByCode(0x01010100), &Slot(1, 3).info);
    // Slot 99 of the first page wins over slot 3 of the second: the page decides before the slot
    // number.
    Carry(0, 99, 0x01010100);
    EXPECT_EQ(FindInventoryItemByCode(0x01010100), &Slot(0, 99).info);
    Slot(0, 99).inUse = 0; // a freed slot keeps its old block but is not carried
    EXPECT_EQ(FindInventoryItemByCode(0x01010100), &Slot(1, 3).info);
    EXPECT_EQ(FindInventoryItemByCode(0x01010200), nullptr);
}

TEST_F(CarriedStateTest, PickupIsIdleOnlyWithoutAWaitingDelivery) {
    struct Case {
        int32_t read, write;
        int pendingAt; // -1 none
        int idle;
    };
    // Counts from read up to, but not including, write are examined. With 0 and 3, an entry
    // pending at 2 makes pickup busy and one at 3 does not; with 3 and 5, the entry at 2 is
    // already behind.
    const Case cases[] = {
        {0, 0, -1, 1},      {0, 3, -1, 1},
        {0, 3, 2, 0},       {0, 3, 3, 1}, // the write count's slot is not yet used
        {3, 5, 2, 1},                     // taken before the read count
        {250, 260, 257, 0},               // across the ring's end
        {0, 1000, 999, 0},  {0, 1000, 999 - RECEIVED_ITEM_RING_SIZE, 0}, // only the last lap counts
        {5, 2, 3, 1},                                                    // a read count ahead: nothing waits
    };
    for (const Case& c : cases) {
        std::memset(static_cast<void*>(&ReceivedItemRing), 0, sizeof ReceivedItemRing);
        ReceivedItemRing.readCount = c.read;
        ReceivedItemRing.writeCount = c.write;
        if (c.pendingAt >= 0) Deliver(c.pendingAt, 7);
        EXPECT_EQ(IsPickupIdle(), c.idle) << c.read << ".." << c.write << " at " << c.pendingAt;
    }
}

TEST_F(CarriedStateTest, OpenWindowsAreReportedOnceUntilAllClose) {
    struct Case {
        std::vector<int32_t*> open;
        int32_t bitsBefore, bitsAfter;
        int result;
    };
    // The rows show the bits: shop 1, craft 2, aging 4, warehouse 8, skill 16, alchemy 32,
    // smelting 48, manufacture and reset together 192. Smelting shares its bits with skill and
    // alchemy, so with 16 already set nothing is added and the word stays 16.
    const Case cases[] = {
        {{}, 0x7F, 0, 1},                                             // all closed clears the word
        {{&ShopWindow::isOpen}, 0, 1, 1},                             //
        {{&ShopWindow::isOpen, &ShopWindow::secondState}, 0, 0, 1},   // the selling state is not the shop
        {{&WarehouseWindow::isOpen, &AgingWindow::isOpen}, 0, 12, 1}, //
        {{&CraftWindow::isOpen}, 0, 2, 1},                            //
        {{&CraftWindow::alchemyForm}, 0, 32, 1},                      //
        {{&CraftWindow::isOpen, &CraftWindow::alchemyForm}, 5, 5, 0}, // both at once: nothing changes
        // The rows above the craft window are reported before both craft states stop the pass.
        {{&ShopWindow::isOpen, &WarehouseWindow::isOpen, &CraftWindow::isOpen, &CraftWindow::alchemyForm},
         0,
         9,
         0},
        {{&SmeltingWindow::isOpen}, 0, 48, 1},  //
        {{&SmeltingWindow::isOpen}, 16, 16, 1}, // one of its bits was there
        {{&ManufactureWindow::isOpen, &ItemResetWindow::isOpen}, 0, 192, 1},
        {{&SkillWindow::bOpen}, 1, 17, 1}, // an earlier report stays while any window is open
    };
    for (const Case& c : cases) {
        for (int32_t* flag : Flags())
            *flag = 0;
        for (int32_t* flag : c.open)
            *flag = 1;
        // This must follow the clearing loop, which also zeroes ReportedWindowBits.
        ReportedWindowBits = c.bitsBefore;
        EXPECT_EQ(ReportOpenWindows(), c.result);
        EXPECT_EQ(ReportedWindowBits, c.bitsAfter)
            << "case with bits " << c.bitsBefore << " -> " << c.bitsAfter;
    }
}

} // namespace
