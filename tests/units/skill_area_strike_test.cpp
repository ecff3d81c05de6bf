// The strikes skill motions send: the area strikes two motions send at their end (the bytes the
// peer takes, and when a strike goes out at all), and what a few hit rows put in their messages.
#include "base/process_globals.h"
#include "effects/objects/effect_object_manager.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "base/shell_state.h"
#include "skills/skill_values.h"
#include "net/links_fixture.h"
#include "support/message_bytes.h"
#include "support/guards.h"
#include "units/skill_rows.h"
#include "units/unit_fixture.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace unit_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// One item code stands both on the unit's weaponCode and on the sword in the bag, and the byte
// test expects the same value back at offset 64 of the message.
constexpr int kStrikeSword = 0x01010100;

// Gives the own character known stats, a worn sword and a field, on top of a link to a peer that
// records what it receives. The scoped members pin the clock to 654321 and the serial to 7, so a
// whole message can be foretold byte for byte.
class SkillAreaStrikeTest : public net_test::LinksTest {
  protected:
    ScopedValue<DWORD> clock{GameClock, 654321};
    ScopedValue<uint32_t> serial{AttackSerial, 7};
    ScopedValue<int> lock{AttackLockSteps, 0};
    ScopedBytes<decltype(InventoryWindow::page1)> bag{InventoryWindow::page1};
    std::unique_ptr<SavedBytes> keptHits = Save(FirstHitRecord);
    SavedList kept;
    sFIELD field{};

    // The base goes first: PlayerUnit is dereferenced right after it without a check, so it must
    // point to a unit by then.
    void SetUp() override {
        LinksTest::SetUp();
        smUNIT& own = *PlayerUnit;
        own.smCharInfo.classCode = 1;
        own.smCharInfo.strength = 20;
        own.smCharInfo.attackMin = 9;
        own.smCharInfo.attackMax = 9;
        own.smCharInfo.critical = 3;
        own.weaponCode = kStrikeSword;
        // The sword worn in the right hand gives the damage words.
        std::memset(static_cast<void*>(&InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        // On a zeroed page this is the one item in use. Its 14 and 22 differ from the character's
        // own 9 and 9, so the message tells the weapon's damage words from the character's power.
        sITEM& sword = InventoryWindow::page1[0];
        sword.inUse = 1;
        sword.equipPos = 1;
        sword.info.code = kStrikeSword;
        sword.info.attackMin = 14;
        sword.info.attackMax = 22;
        field.ServerKind = FIELD_SERVER_USER;
        // The number has no other use here than to come back as the 16-bit word at offset 68.
        field.FieldNumber = 5;
        PlayStagePair.field[0] = &field;
    }
    // The own character's hit frame of a skill motion, as the motion's event word names it.
    void HitWithSkillEvent(int event, int classGroup) {
        // The lock, the hit count and the attack result are written before each hit, so a case
        // does not start from what the one before it left behind.
        AttackLockSteps = 0;
        PlayerUnit->motionEvent = event;
        PlayerUnit->motionHitCount = 1;
        PlayerUnit->attackResult = 0;
        RunClassSkillHit(PlayerUnit, classGroup);
        EffectObjects.DeleteAll();
    }
    // The attack targets are released while the monsters still stand in OtherUnits, the slots are
    // given back next, and the base closes last.
    void TearDown() override {
        ReleaseAttackTargets();
        kept.clear();
        LinksTest::TearDown();
    }
    // Saves the slot before writing over it and returns the unit inside OtherUnits, not a copy.
    // Positions come in whole steps and are stored times 256: an x of 104 becomes a pX of 26624.
    smUNIT& Monster(int slot, uint32_t id, int x, int z) {
        smUNIT& unit = OtherUnits[slot];
        kept.push_back(Save(unit));
        unit = smUNIT{};
        unit.inUse = 1;
        unit.serverId = id;
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.life = unit.smCharInfo.lifeMax = 50;
        unit.pX = x * 256;
        unit.pZ = z * 256;
        unit.linkKind = 2;
        return unit;
    }
};

// The character stands at the origin, so the distances are 104, 106 and, for (-30, 40), 50.
// Against a radius of 105 the first and third monsters are struck and 302 is left out.
TEST_F(SkillAreaStrikeTest, TheStrikeAroundTheCharacterGoesOutByteForByte) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(GetAreaConnection(), nullptr);
    Monster(1, 301, 104, 0); // level 2: radius 105, inside
    Monster(2, 302, 0, 106); // outside
    Monster(3, 303, -30, 40);
    PlayerUnit->motionEvent = 0x200 | 59;
    EXPECT_EQ(PlayerUnit->SendSkillAreaStrike(), 1);
    EXPECT_EQ(PlayerUnit->skillStrikeCount, 1);

    ASSERT_TRUE(PeerTook(MSG_AREA_ATTACK));
    const net_test::PeerMessage taken = LastTaken(MSG_AREA_ATTACK);
    // The 8 is the room for two struck ids of 4 bytes. Bytes not written below stay zero, among
    // them the centre from offset 16, which is the origin here.
    const int size = AREA_ATTACK_HEADER + 8 + AREA_ATTACK_TAIL;
    std::vector<BYTE> expected(static_cast<size_t>(size), 0);
    net_test::Put(expected, 0, size);
    net_test::Put(expected, 4, static_cast<int32_t>(MSG_AREA_ATTACK));
    net_test::Put(expected, 8, static_cast<int32_t>(kOwnId));
    net_test::Put(expected, 32, 240);
    net_test::Put16(expected, 36, 9);
    net_test::Put16(expected, 38, 9);
    net_test::Put16(expected, 40, 14); // the worn sword's damage words
    net_test::Put16(expected, 42, 22);
    net_test::Put16(expected, 44, 3);
    net_test::Put16(expected, 46, 20);
    net_test::Put(expected, 48, 0x200 | 59);
    net_test::Put(expected, 52, 654321);
    // The serial started at 7 and sending counts one, so the message carries 8.
    net_test::Put(expected, 56, 8);
    net_test::Put(expected, 64, kStrikeSword);
    net_test::Put16(expected, 68, 5);
    net_test::Put(expected, 92, 2);
    net_test::Put(expected, 96, 301);
    net_test::Put(expected, 100, 303);
    // The check is made from the whole message, so it is filled in after the other words. While it
    // is computed, its own place at offset 12 still holds zero.
    net_test::Put(expected, 12, static_cast<int32_t>(MakeAreaAttackCheck(expected.data(), size)));
    EXPECT_EQ(taken.bytes, expected);
}

// Monsters at 99 and 101 from the target bracket the radius of 100. Number 404 stands about 14
// from the character, so a strike centred on the wrong unit would list it and miss the target.
TEST_F(SkillAreaStrikeTest, TheStrikeAroundTheTargetIsCentredOnIt) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    smUNIT& target = Monster(1, 401, 500, 500);
    Monster(2, 402, 500 + 99, 500); // level 1: radius 100
    Monster(3, 403, 500 + 101, 500);
    Monster(4, 404, 10, 10); // beside the character, far from the target
    PlayerUnit->actionTarget = &target;
    PlayerUnit->motionEvent = 0x100 | 77;
    EXPECT_EQ(PlayerUnit->SendSkillAreaStrike(), 1);
    ASSERT_TRUE(PeerTook(MSG_AREA_ATTACK));
    const net_test::PeerMessage taken = LastTaken(MSG_AREA_ATTACK);
    ASSERT_EQ(taken.bytes.size(), static_cast<size_t>(AREA_ATTACK_HEADER + 8 + AREA_ATTACK_TAIL));
    // The three words read into ids are the count followed by the two ids, so ids[0] is 2 and the
    // monsters start at ids[1].
    int32_t centre[3], ids[3];
    std::memcpy(centre, taken.bytes.data() + 16, sizeof centre);
    std::memcpy(ids, taken.bytes.data() + static_cast<int>(offsetof(sAREA_ATTACK, count)), sizeof ids);
    EXPECT_EQ(centre[0], 500 * 256);
    EXPECT_EQ(centre[2], 500 * 256);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 401);
    EXPECT_EQ(ids[2], 402);
}

// A row's strike around its target names that target as the message's first only where the row
// gives it: the bomb does, the spark strikes the same ground and names none.
TEST_F(SkillAreaStrikeTest, OnlyTheBombNamesItsTargetFirst) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    smUNIT& target = Monster(1, 601, 200, 200);
    // Both rows belong to class 2, and the same number goes to the hit call below.
    PlayerUnit->smCharInfo.classCode = 2;
    PlayerUnit->actionTarget = &target;
    struct Case {
        const char* name;
        int event;
        int32_t first;
    } cases[] = {
        {"Mechanic Bomb", 0x100 | 27, 601},
        {"Spark", 0x100 | 45, 0},
    };
    // Each case waits for one more message than the last. Without the count, the second case could
    // be satisfied by the first one's message and read its bytes.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitWithSkillEvent(c.event, 2);
        ASSERT_TRUE(PeerTook(MSG_AREA_ATTACK, ++sent));
        const net_test::PeerMessage taken = LastTaken(MSG_AREA_ATTACK);
        // The count and one id are copied out below, so the message must reach at least that far.
        ASSERT_GE(taken.bytes.size(), offsetof(sAREA_ATTACK, count) + sizeof(int32_t) * 2);
        int32_t first, listed[2];
        std::memcpy(&first, taken.bytes.data() + offsetof(sAREA_ATTACK, primaryTarget), sizeof first);
        std::memcpy(listed, taken.bytes.data() + offsetof(sAREA_ATTACK, count), sizeof listed);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(listed[0], 1);
        EXPECT_EQ(listed[1], 601);
        ReleaseAttackTargets();
    }
}

// Impact strikes with its power raised by its amount; Triple Impact's hits go out at the
// character's own power. The rolls are pinned by the seed and a rating far above the defence.
TEST_F(SkillAreaStrikeTest, OnlyImpactRaisesThePowerItSends) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    testing_support::ScopedRandState seed(7);
    ScopedValue<smUNITINFO*> info{PlayerInfo, &PlayerUnit->smCharInfo};
    smUNIT& target = Monster(1, 701, 30, 30);
    PlayerUnit->smCharInfo.attackRating = 5000;
    PlayerUnit->actionTarget = &target;
    const SkillValueEntry* impact = FindSkillValues(0x02010004);
    ASSERT_NE(impact, nullptr);
    // Column 3 matches the level in the event word 0x300 | 27, so the expected power is the
    // character's 9 plus this amount.
    const int impactAmount = SkillColumnAt(impact->lines[1].a, 3);
    // With an amount of zero both cases would expect 9, and a missing raise would go unseen.
    ASSERT_GT(impactAmount, 0);
    struct Case {
        const char* name;
        int event;
        int16_t power;
    } cases[] = {
        {"Impact", 0x300 | 27, static_cast<int16_t>(9 + impactAmount)},
        {"Triple Impact", 0x300 | 42, 9},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitWithSkillEvent(c.event, 1);
        ASSERT_TRUE(PeerTook(MSG_ATTACK, ++sent));
        const net_test::PeerMessage taken = LastTaken(MSG_ATTACK);
        ASSERT_EQ(taken.bytes.size(), sizeof(sATTACK));
        int16_t power;
        std::memcpy(&power, taken.bytes.data() + offsetof(sATTACK, attackMin), sizeof power);
        EXPECT_EQ(power, c.power);
        // The raise belongs to the message alone: after the hit the character's own power must
        // read 9 again.
        EXPECT_EQ(PlayerUnit->smCharInfo.attackMin, 9);
    }
}

// Which strikes the rules let out; nothing reaches the area link, so only the pick is seen.
TEST_F(SkillAreaStrikeTest, OnlyTheOwnCharactersTwoSkillsStrikeAFewTimes) {
    // Event 59 goes out from level 0 to 10 for three strikes; event 77 needs a target and a level
    // of at least 1, and goes out for four. The word 0xA00 | 77 is level 10, and 0xB00 | 59 is
    // level 11 and refused.
    smUNIT& target = Monster(1, 501, 0, 150);
    struct Case {
        const char* name;
        int event;
        bool withTarget;
        int strikesBefore;
        bool other; // a unit that is not the own character
        int sent;
    } cases[] = {
        {"self, level 0", 59, false, 0, false, 1},
        {"self, third strike", 0x300 | 59, false, 2, false, 1},
        {"self, fourth strike", 0x300 | 59, false, 3, false, 0},
        {"self, past level 10", 0xB00 | 59, false, 0, false, 0},
        {"target, level 1", 0x100 | 77, true, 0, false, 1},
        {"target, fourth strike", 0xA00 | 77, true, 3, false, 1},
        {"target, fifth strike", 0xA00 | 77, true, 4, false, 0},
        {"target, no target", 0x100 | 77, false, 0, false, 0},
        {"target, level 0", 77, true, 0, false, 0},
        {"another skill", 0x100 | 58, true, 0, false, 0},
        {"another unit", 59, false, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT other{};
        smUNIT& unit = c.other ? other : *PlayerUnit;
        unit.motionEvent = c.event;
        unit.actionTarget = c.withTarget ? &target : nullptr;
        // The counter holds the strikes already made, so a 2 makes this the third. A strike that
        // goes out raises it by one and a refused one must leave it as it was.
        unit.skillStrikeCount = c.strikesBefore;
        EXPECT_EQ(unit.SendSkillAreaStrike(), c.sent);
        EXPECT_EQ(unit.skillStrikeCount, c.strikesBefore + c.sent);
        ReleaseAttackTargets();
    }
}

} // namespace
} // namespace unit_test
