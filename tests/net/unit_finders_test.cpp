// The unit finders' rules: ids, the own unit's precedence, the near limit, the homing target and
// the dead party member, free slots, the save acknowledgement and the money check word.
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/quest_services.h"
#include "net/unit_finders.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class UnitFindersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        units_.assign(reinterpret_cast<BYTE*>(OtherUnits),
                      reinterpret_cast<BYTE*>(OtherUnits) + sizeof OtherUnits);
        items_.assign(reinterpret_cast<BYTE*>(DropItems),
                      reinterpret_cast<BYTE*>(DropItems) + sizeof DropItems);
        player_ = PlayerUnit;
        saveSent_ = dwSaveSentTime;
        for (smUNIT& u : OtherUnits)
            u.inUse = 0;
        for (DropItem& d : DropItems)
            d.inUse = 0;
        own_ = std::make_unique<smUNIT>();
        own_->serverId = 100;
        own_->smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = own_.get();
        std::memset(&dying_, 0, sizeof dying_);
        dying_.stateCode = MOTION_STATE_DIE;
    }
    void TearDown() override {
        std::memcpy(static_cast<void*>(OtherUnits), units_.data(), units_.size());
        std::memcpy(static_cast<void*>(DropItems), items_.data(), items_.size());
        PlayerUnit = player_;
        dwSaveSentTime = saveSent_;
    }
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

    std::vector<BYTE> units_, items_;
    smUNIT* player_;
    DWORD saveSent_;
    std::unique_ptr<smUNIT> own_;
    smMOTIONDEF dying_;
};

TEST_F(UnitFindersTest, IdsFindUnitsInUseAndTheOwnUnitComesFirst) {
    smUNIT* other = Add(3, 100, UNIT_KIND_PLAYER, 10); // shares the own id
    smUNIT* second = Add(5, 200, UNIT_KIND_MONSTER, 10);
    Add(6, 300, UNIT_KIND_MONSTER, 10)->inUse = 0;
    EXPECT_EQ(FindUnitById(100), own_.get());
    EXPECT_EQ(FindCharacterById(100), other);
    EXPECT_EQ(FindUnitById(200), second);
    EXPECT_EQ(FindCharacterById(300), nullptr);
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
    const Case cases[] = {{255, 0, 1}, {256, 0, 0}, {0, -255, 1}, {181, 181, 1}, {182, 182, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.z);
        smUNIT* u = Add(0, 7, UNIT_KIND_PLAYER, c.x, c.z);
        std::strcpy(u->smCharInfo.szName, "Orrin");
        u->ready = 1;
        EXPECT_EQ(IsNearOwnCharacter(u), c.near);
        EXPECT_EQ(IsPlayerNearby(7), c.near == 1);
    }
    smUNIT* nameless = Add(0, 7, UNIT_KIND_PLAYER, 1);
    nameless->ready = 1;
    nameless->smCharInfo.szName[0] = 0;
    EXPECT_FALSE(IsPlayerNearby(7));
}

TEST_F(UnitFindersTest, TheHomingTargetIsTheNearestLiveMonsterOfAnotherClan) {
    smUNIT* far = Add(1, 11, UNIT_KIND_MONSTER, 200);
    smUNIT* nearer = Add(2, 12, UNIT_KIND_MONSTER, 100);
    Add(3, 13, UNIT_KIND_MONSTER, 50)->smCharInfo.life = 0;                            // dead
    Add(4, 14, UNIT_KIND_MONSTER, 40)->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED; // summoned
    Add(5, 15, UNIT_KIND_PLAYER, 30);                                                  // not a monster
    Add(6, 16, UNIT_KIND_MONSTER, 301);                                                // beyond 300
    EXPECT_EQ(FindNearestHostileUnit(own_.get()), nearer);
    nearer->smCharInfo.clanCode = own_->smCharInfo.clanCode = 9; // the same clan
    EXPECT_EQ(FindNearestHostileUnit(own_.get()), far);
    EXPECT_EQ(FindNearestHostileUnit(nullptr), nullptr);

    // For a monster the own character counts too.
    smUNIT* monster = Add(7, 17, UNIT_KIND_MONSTER, 20);
    own_->smCharInfo.clanCode = 0;
    EXPECT_EQ(FindNearestHostileUnit(monster), own_.get());
}

TEST_F(UnitFindersTest, TheDeadPartyMemberIsTheNearestDyingPlayerOfTheParty) {
    smUNIT* near = Add(1, 21, UNIT_KIND_PLAYER, 100);
    smUNIT* far = Add(2, 22, UNIT_KIND_PLAYER, 200);
    smUNIT* alive = Add(3, 23, UNIT_KIND_PLAYER, 10);
    for (smUNIT* u : {near, far, alive})
        u->partyFlag = 1;
    far->motion = &dying_;
    EXPECT_EQ(FindNearestDeadPartyMember(), far);
    near->motion = &dying_;
    EXPECT_EQ(FindNearestDeadPartyMember(), near);
    near->partyFlag = 0;
    EXPECT_EQ(FindNearestDeadPartyMember(), far);
    far->pX = 300 * 256;
    EXPECT_EQ(FindNearestDeadPartyMember(), nullptr);
}

TEST_F(UnitFindersTest, GroundItemsByTheirKeysAndFreeSlots) {
    DropItems[2].inUse = 1;
    DropItems[2].x = 40;
    DropItems[2].z = 50;
    EXPECT_EQ(FindGroundItem(40, 50), &DropItems[2]);
    EXPECT_EQ(FindGroundItem(40, 51), nullptr);
    EXPECT_EQ(FindFreeGroundItemSlot(), &DropItems[0]);
}

TEST_F(UnitFindersTest, SaveAcknowledgementAndMoneyCheckWord) {
    dwSaveSentTime = 0;
    EXPECT_EQ(IsGameSaveAcknowledged(), 1);
    dwSaveSentTime = 1234;
    EXPECT_EQ(IsGameSaveAcknowledged(), 0);
    EXPECT_EQ(MoneyCheckWord(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(MoneyCheckWord(1)), MONEY_CHECK_MULTIPLIER);
    EXPECT_EQ(static_cast<uint32_t>(MoneyCheckWord(-1)), 0u - MONEY_CHECK_MULTIPLIER); // wraps
}

} // namespace
