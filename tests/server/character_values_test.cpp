// The server's own values of a character, computed from the record it holds: a record that claims
// a far higher attack than its weapon gives is fought with the weapon's, in area and single attacks
// alike.
#include "combat_fixture.h"

#include "messages/attack_messages.h"
#include "server/core/client_intake.h"
#include "server/core/server_core.h"
#include "server/players/character_values.h"
#include "support/scripted_client.h"
#include "world/char_compute.h"
#include "world/char_record.h"
#include "items/item_services.h"
#include "world/item_serial.h"
#include "world/play_rules.h"

#include <memory>
#include <vector>

namespace character_values_test {

using namespace combat_test;
using testing_support::ScriptedClient;

constexpr int kSerial = 7401;
constexpr uint32_t AXE = 0x01010100;

class CharacterValuesTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        p = Player(cl, kSerial);
        client = std::make_unique<ScriptedClient>(cl.s);
        bytes.assign(CHAR_RECORD_SIZE, 0);
        // A Fighter of level 30 with an axe of 40..52 in his hand, whose record claims 5,000..6,000.
        smUNITINFO& info = this->info;
        std::snprintf(info.szName, sizeof info.szName, "%s", p->szName);
        info.classCode = 1;
        info.level = 30;
        info.strength = 60;
        info.spirit = info.talent = info.agility = 20;
        info.health = 40;
        info.life = 100;
        info.attackMin = 5000;
        info.attackMax = 6000;
        info.critical = 90;
        sITEM& axe = page1[0];
        axe.inUse = 1;
        axe.itemCode = AXE;
        axe.equipPos = 1;
        axe.x = 585;
        axe.y = 456;
        axe.info.code = AXE;
        std::snprintf(axe.info.name, sizeof axe.info.name, "Axe");
        axe.info.attackMin = 40;
        axe.info.attackMax = 52;
        axe.info.durability = axe.info.maxDurability = 100;
        axe.info.buildStamp = ITEM_STAMP_VERSION;
        axe.info.serial = 9001;
        axe.info.checksum = GetItemChecksum(&axe.info, axe.info.serial);
        MakeCharRecord(Record(), &info, page1.data(), page2.data(), nullptr);
        ComputeCharacterValues(&Record()->info, Record(), &expected);
        TakePlayerValues(p, Record());
    }
    sCHAR_RECORD* Record() { return reinterpret_cast<sCHAR_RECORD*>(bytes.data()); }

    static void Put(std::vector<BYTE>& m, int at, int32_t v) { std::memcpy(m.data() + at, &v, 4); }
    static void Put16(std::vector<BYTE>& m, int at, int16_t v) { std::memcpy(m.data() + at, &v, 2); }
    static int Get16(const std::vector<BYTE>& m, int at) {
        int16_t v;
        std::memcpy(&v, m.data() + at, 2);
        return v;
    }
    bool Send(const std::vector<BYTE>& m) { return SendHandled(*client, m); }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    std::vector<uint8_t> bytes;
    smUNITINFO info = {};
    std::vector<sITEM> page1 = std::vector<sITEM>(INVENTORY_PAGE_SLOTS);
    std::vector<sITEM> page2 = std::vector<sITEM>(INVENTORY_PAGE_SLOTS);
    sCHARACTER_VALUES expected = {};
};

TEST_F(CharacterValuesTest, TheServersValuesComeFromTheWeaponNotTheRecordsClaim) {
    const PlayerAttackValues& v = *AttackValuesOf(p);
    EXPECT_EQ(v.attackMin, expected.attackMin);
    EXPECT_EQ(v.attackMax, expected.attackMax);
    EXPECT_EQ(v.critical, expected.critical);
    EXPECT_EQ(v.weightLimit, expected.weightLimit);
    EXPECT_EQ(v.lifeMax, expected.lifeMax);
    // The weapon's 40..52 with the Fighter's strength: far below what the record claims.
    EXPECT_GT(v.attackMin, 40);
    EXPECT_GT(v.attackMax, 52);
    EXPECT_LT(v.attackMax, 200);
    EXPECT_EQ(v.critical, 0);
}

TEST_F(CharacterValuesTest, ASingleAttackIsClampedToTheServersValues) {
    smUNIT* m = Monster();
    std::vector<BYTE> message = ScriptedClient::Build(ATTACK_SIZE, MSG_ATTACK);
    Put(message, 12, kSerial);
    Put(message, 16, static_cast<int32_t>(m->serverId));
    Put(message, 20, m->pX);
    Put(message, 24, m->pY);
    Put(message, 28, m->pZ);
    Put16(message, 40, 5000);
    Put16(message, 42, 6000);
    Put16(message, 44, 5000);
    Put16(message, 46, 6000);
    Put(message, 60, 1);
    Put16(message, 72, kCombatField);
    EXPECT_TRUE(Send(message));
    const int lost = 1000 - m->smCharInfo.life;
    EXPECT_GE(lost, expected.attackMin / 2) << "no more than the monster's defence takes off";
    EXPECT_LE(lost, expected.attackMax);
}

TEST_F(CharacterValuesTest, AnAreaAttackIsFilledWithTheServersValues) {
    smUNIT* own = Monster();
    std::vector<uint8_t> m(AREA_ATTACK_MAX_SIZE, 0);
    Put(m, 0, AREA_ATTACK_HEADER + AREA_ATTACK_TAIL);
    Put(m, 4, static_cast<int32_t>(MSG_AREA_ATTACK));
    Put16(m, 36, 5000);
    Put16(m, 38, 6000);
    Put16(m, 40, 5000);
    Put16(m, 42, 6000);
    Put16(m, 44, 90);
    Put(m, 88, static_cast<int32_t>(own->serverId));
    TargetAttackRecord target;
    AreaAttackRecord record;
    EXPECT_EQ(FillAreaAttackRecords(p, m.data(), &target, &record), own);
    EXPECT_EQ(Get16(m, 36), expected.attackMin);
    EXPECT_EQ(Get16(m, 38), expected.attackMax);
    EXPECT_EQ(Get16(m, 40), expected.attackMin);
    EXPECT_EQ(Get16(m, 42), expected.attackMax);
    EXPECT_EQ(Get16(m, 44), expected.critical);
}

// The client judges a timed item by the server's calendar, which the server sends it; the
// server's computation reads the same calendar, so an item whose time ran out counts for nothing
// there either, and the client's clock is left as it was.
TEST_F(CharacterValuesTest, AnItemWhoseTimeRanOutByTheServersCalendarCountsForNothing) {
    constexpr uint32_t HOUR_CLOAK = 0x02023200; // an hour's lifetime
    testing_support::ScopedValue<int32_t> calendar{dwServerClock, 100000};
    testing_support::ScopedValue<DWORD> clientClock{ServerClockTime, 7};
    const auto carryCloakMadeAt = [&](int32_t made) {
        sITEM& cloak = page1[1];
        cloak = {};
        cloak.inUse = 1;
        cloak.itemCode = HOUR_CLOAK;
        cloak.x = 23;
        cloak.y = 436;
        cloak.info.code = HOUR_CLOAK;
        std::snprintf(cloak.info.name, sizeof cloak.info.name, "Hour Cloak");
        cloak.info.weight = 40;
        cloak.info.createdTime = static_cast<uint32_t>(made);
        cloak.info.durability = cloak.info.maxDurability = 100;
        cloak.info.buildStamp = ITEM_STAMP_VERSION;
        cloak.info.serial = 9002;
        cloak.info.checksum = GetItemChecksum(&cloak.info, cloak.info.serial);
        MakeCharRecord(Record(), &info, page1.data(), page2.data(), nullptr);
        sCHARACTER_VALUES v = {};
        ComputePlayerValues(p, Record(), &v);
        return v;
    };
    const sCHARACTER_VALUES fresh = carryCloakMadeAt(dwServerClock - 60);
    EXPECT_EQ(fresh.weight, expected.weight + 40) << "an hour's cloak a minute old is carried";
    const sCHARACTER_VALUES expired = carryCloakMadeAt(dwServerClock - 4000);
    EXPECT_EQ(expired.weight, expected.weight) << "its hour is over: left out";
    EXPECT_EQ(ServerClockTime, 7u);
}

} // namespace character_values_test
