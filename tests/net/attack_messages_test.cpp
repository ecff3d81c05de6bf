// The attack messages' bytes as the peer takes them, and the area pickers over a set of units.
#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "items/item_services.h"
#include "items/stat_bonus.h"
#include "messages/attack_messages.h"
#include "net/links_fixture.h"
#include "support/guards.h"
#include "units/unit_fixture.h"
#include "world/play_rules.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedValue;

class AttackMessagesTest : public LinksTest {
  protected:
    // The clock and the serial go out inside the messages, so they are pinned to known values. The
    // serial is raised before use: 41 here makes the first attack carry 42.
    ScopedValue<DWORD> clock{GameClock, 123456};
    ScopedValue<uint32_t> serial{AttackSerial, 41};
    ScopedValue<int> lock{AttackLockSteps, 0};
    std::unique_ptr<unit_test::SavedBytes> keptHits = unit_test::Save(FirstHitRecord);
    unit_test::SavedList kept;

    // The values set here come back at fixed places in the expected messages, for example
    // skillMode at offset 64 and weaponCode at offset 68 of a single attack. Changing one means
    // changing the expected bytes as well.
    void SetUp() override {
        LinksTest::SetUp();
        smUNITINFO& info = PlayerUnit->smCharInfo;
        info.classCode = 2;
        info.strength = 31;
        info.attackMin = 12;
        info.attackMax = 12; // a fixed damage roll
        info.critical = 7;
        PlayerUnit->weaponCode = 0x01010100;
        PlayerUnit->skillMode = 3;
    }
    // The target list refers to units, so it is released before the saved ones are dropped.
    // Clearing kept here, and not in the destructor, puts that step ahead of the base class's own
    // clean-up.
    void TearDown() override {
        ReleaseAttackTargets();
        kept.clear();
        LinksTest::TearDown();
    }
    // Puts a living monster into a unit slot, after saving what was there. Positions are given in
    // map units and stored times 256. The quest code is 900 plus the slot, which is the number the
    // tests look up in the first-hit record.
    smUNIT& Monster(int slot, uint32_t id, int x, int y, int z) {
        smUNIT& unit = OtherUnits[slot];
        kept.push_back(unit_test::Save(unit));
        unit = smUNIT{};
        unit.inUse = 1;
        unit.serverId = id;
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.life = 100;
        unit.smCharInfo.lifeMax = 100;
        unit.smCharInfo.questCode = 900 + slot;
        unit.pX = x * 256;
        unit.pY = y * 256;
        unit.pZ = z * 256;
        unit.linkKind = 2;
        return unit;
    }
    // Copies the value in the host's byte order, and with memcpy because some offsets need not
    // suit the type's alignment.
    static void Put32(std::vector<BYTE>& m, int at, int32_t v) { std::memcpy(m.data() + at, &v, 4); }
    static void Put16(std::vector<BYTE>& m, int at, int16_t v) { std::memcpy(m.data() + at, &v, 2); }
};

TEST_F(AttackMessagesTest, ASingleAttackGoesOutByteForByte) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    smUNIT& target = Monster(5, 777, 10, 2, 30);
    // Of the two powers 55 and 66, an attack that is not aimed sends the first. The result of 12
    // is the damage roll, fixed by an equal minimum and maximum.
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 55, 66, 0, 0), 12);
    ASSERT_TRUE(PeerTook(MSG_ATTACK));
    const PeerMessage taken = LastTaken(MSG_ATTACK);
    // Starts from zeros, so the bytes that are not set below are checked to be 0 too.
    std::vector<BYTE> expected(ATTACK_SIZE, 0);
    Put32(expected, 0, ATTACK_SIZE);
    Put32(expected, 4, static_cast<int32_t>(MSG_ATTACK));
    Put32(expected, 12, static_cast<int32_t>(kOwnId));
    Put32(expected, 16, 777);
    Put32(expected, 20, 10 * 256);
    Put32(expected, 24, 2 * 256);
    Put32(expected, 28, 30 * 256);
    Put32(expected, 32, 55);
    Put32(expected, 36, 0x3000);
    Put16(expected, 40, 12);
    Put16(expected, 42, 12);
    Put16(expected, 44, 12); // no damage values and no skill: the power less the worn weapon's
    Put16(expected, 46, 12);
    Put16(expected, 48, 7);
    Put16(expected, 50, 31); // class 2 takes the first stat
    Put32(expected, 56, 123456);
    // One more than the 41 the fixture set.
    Put32(expected, 60, 42);
    Put16(expected, 64, 3);
    Put32(expected, 68, 0x01010100);
    Put16(expected, 72, -1); // the player stands on no loaded field
    // The check value is made from the message's bytes, so it has to be filled in after the other
    // fields.
    Put32(expected, 8, static_cast<int32_t>(MakeAttackCheck(expected.data())));
    EXPECT_EQ(taken.bytes, expected);
    EXPECT_TRUE(taken.wrapped);
    EXPECT_EQ(target.hitsSent, 1);
    EXPECT_EQ(target.firstHitFlag, 1);
    // Slot 5 gives quest code 905.
    EXPECT_EQ(IsInFirstHitRecord(905), 1);
}

TEST_F(AttackMessagesTest, NoAttackLeavesDuringTheLockOrWithoutALink) {
    smUNIT& target = Monster(5, 777, 10, 2, 30);
    // This call has to come before ConnectServerLinks, while there is nothing to send on.
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 0) << "no links";
    ASSERT_NE(ConnectServerLinks(), nullptr);
    AttackLockSteps = 1;
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 0);
    AttackLockSteps = 0;
    target.linkKind = 99;
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 0) << "no link of that kind";
}

// The sphere stands at the origin with a radius of 100 that excludes its edge, while the height
// limit of 64 includes its own. Monsters 6 to 9 are well inside, so what keeps them out is, in
// turn, no life, being summoned, being a player and having no id.
TEST_F(AttackMessagesTest, TheAreaPickerTakesLivingMonstersInItsSphereUpToTheLimit) {
    Monster(1, 101, 10, 0, 0);  // in
    Monster(2, 102, 0, 64, 0);  // 64 above: in
    Monster(3, 103, 0, 65, 0);  // 65 above: out
    Monster(4, 104, 99, 0, 0);  // inside the radius
    Monster(5, 105, 100, 0, 0); // on the radius: out
    Monster(6, 106, 5, 0, 5).smCharInfo.life = 0;
    Monster(7, 107, 5, 0, 5).smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    Monster(8, 108, 5, 0, 5).smCharInfo.kind = UNIT_KIND_PLAYER;
    Monster(9, 0, 5, 0, 5); // no id
    EXPECT_EQ(SelectAreaTargets(0, 0, 0, 100, 0), 3);
    const BYTE* m = reinterpret_cast<const BYTE*>(AttackTargets.message);
    int32_t ids[4] = {};
    // Reads on from the count into the ids that follow it directly, so ids[0] is the count and the
    // targets start at ids[1].
    std::memcpy(ids, m + static_cast<int>(offsetof(sAREA_ATTACK, count)), sizeof ids);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 101);
    EXPECT_EQ(ids[2], 102);
    EXPECT_EQ(ids[3], 104);
    // The same units with a limit of 2: the third match is left out.
    EXPECT_EQ(SelectAreaTargetsMax(0, 0, 0, 100, 0, 2), 2);
}

TEST_F(AttackMessagesTest, TheAreaListIsBoundedAtFortyTwo) {
    // Fifty monsters in a block of 7 by 8 map units, all well within the radius, so the size of
    // the list is what stops the picker.
    for (int i = 0; i < 50; ++i)
        Monster(100 + i, 5000 + i, i % 7, 0, i / 7);
    EXPECT_EQ(SelectAreaTargets(0, 0, 0, 100, 0), ATTACK_TARGET_MAX);
    smUNIT& extra = Monster(200, 9999, 0, 0, 0);
    EXPECT_EQ(AddAttackTarget(&extra), 0) << "a full list takes no more";
}

TEST_F(AttackMessagesTest, AnAreaAttackGoesOutWithItsListAndReleasesIt) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sFIELD field{};
    // The kind of server set on the field decides which connection GetAreaConnection returns; no
    // area link is made in this test.
    field.ServerKind = FIELD_SERVER_USER;
    // Comes back at offset 68 of the message.
    field.FieldNumber = 7;
    PlayStagePair.field[0] = &field;
    PlayerUnit->stageSlot = 0;
    ASSERT_NE(GetAreaConnection(), nullptr);
    Monster(1, 101, 10, 0, 0);
    Monster(2, 102, 20, 0, 0);
    ASSERT_EQ(SelectAreaTargets(0, 0, 0, 50, 0), 2);
    // A locked attempt returns 0 but keeps the list, so the same targets can go out later. It
    // still uses up a serial: 41 becomes 42 here, and the attack that leaves carries 43.
    AttackLockSteps = 5;
    EXPECT_EQ(SendAreaAttack(1, 2, 3, nullptr, 4, 5, 6, 0, 0x01020300), 0) << "kept during the lock";
    ASSERT_NE(AttackTargets.message, nullptr);
    AttackLockSteps = 0;
    EXPECT_EQ(SendAreaAttack(1, 2, 3, &OtherUnits[1], 4, 5, 6, 0, 0x01020300), 1);
    // Sending gives the list up, so a further area attack needs a new selection.
    EXPECT_EQ(AttackTargets.message, nullptr);
    ASSERT_TRUE(PeerTook(MSG_AREA_ATTACK));
    const PeerMessage taken = LastTaken(MSG_AREA_ATTACK);
    // The 8 is two target ids of four bytes; the size grows with the list.
    const int size = AREA_ATTACK_HEADER + 8 + AREA_ATTACK_TAIL;
    ASSERT_EQ(taken.bytes.size(), static_cast<size_t>(size));
    std::vector<BYTE> expected(static_cast<size_t>(size), 0);
    Put32(expected, 0, size);
    Put32(expected, 4, static_cast<int32_t>(MSG_AREA_ATTACK));
    Put32(expected, 8, static_cast<int32_t>(kOwnId));
    Put32(expected, 16, 1);
    Put32(expected, 20, 2);
    Put32(expected, 24, 3);
    Put32(expected, 28, 6);
    Put32(expected, 32, 240);
    Put16(expected, 36, 12);
    Put16(expected, 38, 12);
    Put16(expected, 40, 4);
    Put16(expected, 42, 5);
    Put16(expected, 44, 7);
    Put16(expected, 46, 31);
    Put32(expected, 48, 0x01020300);
    Put32(expected, 52, 123456);
    Put32(expected, 56, 43); // the locked attempt counted too
    Put32(expected, 64, 0x01010100);
    Put16(expected, 68, 7);
    // The id of the unit passed to the call, ahead of the count and the list. That unit is in the
    // list as well, so 101 appears twice.
    Put32(expected, 88, 101);
    Put32(expected, 92, 2);
    Put32(expected, 96, 101);
    Put32(expected, 100, 102);
    // Unlike the single attack's check, this one needs the size, because the message has no fixed
    // length.
    Put32(expected, 12, static_cast<int32_t>(MakeAreaAttackCheck(expected.data(), size)));
    EXPECT_EQ(taken.bytes, expected);
    // The second target is marked too, not just the unit named in the call.
    EXPECT_EQ(OtherUnits[2].firstHitFlag, 1);
    EXPECT_EQ(IsInFirstHitRecord(902), 1);
}

TEST_F(AttackMessagesTest, TheClassStatTakesTheEquipmentBonusAndTheBonusFlags) {
    std::unique_ptr<unit_test::SavedBytes> keptBonus = unit_test::Save(CharacterBonus);
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.strength = 31;
    info.spirit = 41;
    info.agility = 51;
    CharacterBonus = {};
    // strength, health, talent, spirit, agility; two of the counted bits
    const int32_t sockets[5] = {5, 9, 7, 6, 8};
    std::memcpy(CharacterBonus.socketBonus, sockets, sizeof sockets);
    // Three bits are set but the expected sums rise by 2, so one of them does not count.
    CharacterBonus.bonusFlags = 0x2 | 0x400 | 0x8;
    struct Case {
        int classCode;
        // Matters for class 3 in these rows: it gets 51 + 8 = 59 without the flag bonus and 61
        // with it. Class 2 gets the 2 even when this is false, and classes 0 and 12 have no stat
        // and give 0.
        bool fourthWithBonus;
        int value;
    };
    const Case cases[] = {
        {2, false, 31 + 5 + 2}, {11, true, 31 + 5 + 2}, {7, false, 41 + 6 + 2}, {3, false, 51 + 8},
        {3, true, 51 + 8 + 2},  {9, true, 51 + 8 + 2},  {0, false, 0},          {12, true, 0},
    };
    for (const Case& c : cases) {
        info.classCode = c.classCode;
        EXPECT_EQ(GetAttackClassStat(PlayerUnit, c.fourthWithBonus), c.value)
            << "class " << c.classCode << (c.fourthWithBonus ? " (area)" : "");
    }
}

TEST_F(AttackMessagesTest, ThePlainDamageIsThePowerLessTheWornWeaponsOwn) {
    std::unique_ptr<unit_test::SavedBytes> keptBag = unit_test::Save(InventoryWindow::page1);
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sITEM& weapon = InventoryWindow::page1[4];
    weapon = sITEM{};
    // The item is in use, sits in equip position 1 and has the same code as the player's
    // weaponCode, so it stands for the worn weapon.
    weapon.inUse = 1;
    weapon.equipPos = 1;
    weapon.info.code = 0x01010100;
    weapon.info.attackMin = 4;
    weapon.info.attackMax = 6;
    PlayerUnit->smCharInfo.attackMin = 20;
    PlayerUnit->smCharInfo.attackMax = 30;
    smUNIT& target = Monster(5, 777, 10, 2, 30);
    ASSERT_NE(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 0);
    ASSERT_TRUE(PeerTook(MSG_ATTACK));
    const PeerMessage taken = LastTaken(MSG_ATTACK);
    int16_t damage[2] = {};
    std::memcpy(damage, taken.bytes.data() + 44, sizeof damage);
    // The weapon's own range is taken off end by end: 20 - 4 = 16 and 30 - 6 = 24.
    EXPECT_EQ(damage[0], 16);
    EXPECT_EQ(damage[1], 24);
}

TEST_F(AttackMessagesTest, TheSecondBonusTimerAttacksThroughTheLock) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    smUNIT& target = Monster(5, 777, 10, 2, 30);
    ScopedValue<int32_t> timer{PlayerUnit->bonusTimers[1], 0};
    AttackLockSteps = 100;
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 0);
    // The lock is still 100 at this point, so the running timer alone lets the attack out.
    PlayerUnit->bonusTimers[1] = 2100;
    EXPECT_EQ(SendSingleAttack(&target, 0, 0, 1, 1, 0, 0), 12);
}

TEST_F(AttackMessagesTest, AnAimedAttackTalksToNoCharacterWhileAnItemIsHeldAndMarksAFight) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    std::unique_ptr<unit_test::SavedBytes> keptHeld = unit_test::Save(HeldItem);
    ScopedValue<DWORD> fight{LastFightTime, 0};
    smUNIT& npc = Monster(5, 777, 10, 2, 30);
    npc.smCharInfo.kind = UNIT_KIND_NPC;
    HeldItem.inUse = 1;
    // The last argument makes the attack aimed, and aimed at an NPC it is a talk. While an item is
    // on the mouse the talk is refused and nothing is sent.
    EXPECT_EQ(SendSingleAttack(&npc, 0, 0, 1, 2, 0, 1), 0);
    HeldItem.inUse = 0;
    EXPECT_EQ(SendSingleAttack(&npc, 0, 0, 1, 2, 0, 1), 12);
    ASSERT_TRUE(PeerTook(MSG_ATTACK));
    int32_t power = 0;
    std::memcpy(&power, LastTaken(MSG_ATTACK).bytes.data() + 32, 4);
    EXPECT_EQ(power, 2) << "a talk carries the second power value";
    EXPECT_EQ(LastFightTime, 0u) << "talking is no fight";

    smUNIT& monster = Monster(6, 778, 10, 2, 30);
    // The result is not checked because an aimed attack rolls for a hit and may miss; the time of
    // the fight must be set either way.
    SendSingleAttack(&monster, 0, 0, 1, 2, 0, 1);
    EXPECT_EQ(LastFightTime, GameClock) << "an aimed attack on a monster is a fight, hit or miss";
}

TEST_F(AttackMessagesTest, TheChainGoesToTheNearestMonsterFromItsLastMember) {
    // Returns the ids in the message and checks on the way that the mirror list holds the same
    // ones in the same order.
    auto listed = [] {
        std::vector<int32_t> ids(AttackTargets.message->targets,
                                 AttackTargets.message->targets + AttackTargets.message->count);
        EXPECT_EQ(AttackTargets.mirrorCount, AttackTargets.unitCount);
        for (int i = 0; i < AttackTargets.mirrorCount; ++i)
            EXPECT_EQ(static_cast<int32_t>(AttackTargets.mirror[i]), ids[static_cast<size_t>(i)]);
        return ids;
    };
    smUNIT& first = Monster(1, 101, 0, 0, 0);
    Monster(3, 103, 10, 70, 0); // the nearest, but 70 above
    // The radius is measured on the ground: this monster is about 75 away in space but 30 along x,
    // so it is within 50. Height has its own limit, which 69 passes and 70 does not.
    Monster(5, 105, 30, 69, 0); // 69 above: within the chain's height
    EXPECT_EQ(SelectChainTargets(nullptr, &first, 2, 50), 2);
    EXPECT_EQ(listed(), (std::vector<int32_t>{101, 105}));
    EXPECT_EQ(AttackTargets.accuracy, 0);

    Monster(3, 103, 20, 0, 0); // two at the same distance: the lower slot goes first
    Monster(5, 105, 0, 0, 20);
    // From the first target both monsters are 20 away and slot 3 wins. The next step starts from
    // that monster, and 105 is then about 28 away, still within 50.
    EXPECT_EQ(SelectChainTargets(nullptr, &first, 3, 50), 3);
    EXPECT_EQ(listed(), (std::vector<int32_t>{101, 103, 105}));
    EXPECT_EQ(SelectChainTargets(&OtherUnits[3], &first, 3, 50), 2) << "the excluded unit is passed over";
    EXPECT_EQ(listed(), (std::vector<int32_t>{101, 105}));
    // Nothing within the radius of the first target: the chain is the first target alone.
    EXPECT_EQ(SelectChainTargets(nullptr, &first, 3, 20), 1);
    EXPECT_EQ(listed(), (std::vector<int32_t>{101}));
}

TEST_F(AttackMessagesTest, ThePickerAroundThePlayerGoesOnWhereItStopped) {
    // The picker keeps its place between calls in mirrorStart, so it is set to 0 to make the first
    // scan begin at the first slot.
    ScopedValue<int32_t> start{AttackTargets.mirrorStart, 0};
    PlayerUnit->pX = PlayerUnit->pY = PlayerUnit->pZ = 0;
    Monster(10, 110, 5, 0, 0);
    Monster(20, 120, 0, 0, 5);
    Monster(30, 130, 5, 0, 5);
    Monster(40, 140, 0, 65, 0); // 65 above: never taken
    auto ids = [] {
        return std::vector<int32_t>(AttackTargets.message->targets,
                                    AttackTargets.message->targets + AttackTargets.message->count);
    };
    EXPECT_EQ(SelectTargetsAroundPlayer(PlayerUnit, 2, 50), 2);
    EXPECT_EQ(ids(), (std::vector<int32_t>{110, 120}));
    // The next scan starts at the last unit taken, not behind it, so 120 is picked again before
    // 130. The third call starts at 130 in the same way and comes round to 110.
    EXPECT_EQ(SelectTargetsAroundPlayer(PlayerUnit, 2, 50), 2);
    EXPECT_EQ(ids(), (std::vector<int32_t>{120, 130}));
    EXPECT_EQ(SelectTargetsAroundPlayer(PlayerUnit, 2, 50), 2);
    EXPECT_EQ(ids(), (std::vector<int32_t>{130, 110})) << "the scan wraps at the last slot";
    EXPECT_EQ(AttackTargets.mirrorCount, 2);
    EXPECT_EQ(SelectTargetsAroundPlayer(&OtherUnits[10], 2, 50), 0) << "only for the player";
}

TEST_F(AttackMessagesTest, TheLimitCountsTheMissedCandidatesToo) {
    // A fixed seed gives the same hit rolls on every run.
    testing_support::ScopedRandState rolls(7);
    ScopedValue<smUNITINFO*> info{PlayerInfo, &PlayerUnit->smCharInfo};
    for (int i = 0; i < 30; ++i) {
        // Far above the player in level and defence: the lowest hit chance, 30 percent.
        smUNIT& m = Monster(100 + i, 5000 + i, i, 0, 0);
        m.smCharInfo.defence = 100000;
        m.smCharInfo.level = 200;
    }
    // A missed candidate uses up one of the five places, so the picker stops after ids 5000 to
    // 5004 however the rolls fall. Were hits alone counted, later monsters would fill the gaps,
    // and twenty rounds give that a good chance to show.
    for (int round = 0; round < 20; ++round) {
        const int n = SelectAreaTargetsMax(0, 0, 0, 100, 1, 5);
        EXPECT_LE(n, 5);
        for (int i = 0; i < n; ++i)
            EXPECT_LT(AttackTargets.message->targets[i], 5005) << "only the first five candidates are rolled";
        EXPECT_EQ(AttackTargets.accuracy, 1);
    }
}

TEST_F(AttackMessagesTest, AnAreaAttackOfLowByte44RecordsNoFirstHits) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sFIELD field{};
    field.ServerKind = FIELD_SERVER_USER;
    PlayStagePair.field[0] = &field;
    PlayerUnit->stageSlot = 0;
    smUNIT& a = Monster(1, 101, 10, 0, 0);
    ASSERT_EQ(SelectAreaTargets(0, 0, 0, 50, 0), 1);
    // The low byte 0x2C is 44. The message goes out as usual, but the target gets no first-hit
    // mark, no attack time and no entry in the record.
    EXPECT_EQ(SendAreaAttack(0, 0, 0, nullptr, 0, 0, 0, 0, 0x0102032C), 1);
    EXPECT_TRUE(PeerTook(MSG_AREA_ATTACK));
    EXPECT_EQ(a.firstHitFlag, 0);
    EXPECT_EQ(a.lastAttackedTime, 0u);
    EXPECT_EQ(IsInFirstHitRecord(901), 0);
}

TEST_F(AttackMessagesTest, TheBoxPickerTakesMonstersInTheAttackersFacingFrame) {
    InitSinCosTables(); // the rotation into the facing frame reads them
    PlayerUnit->pX = PlayerUnit->pY = PlayerUnit->pZ = 0;
    struct Case {
        // A quarter turn is 1024 and a half turn 2048, so 4096 make a full circle.
        int heading; // the attacker's
        int x, y, z; // the monster, map units
        bool taken;
    };
    const Case cases[] = {
        {0, 0, 0, 50, true},     // straight ahead
        {0, 0, 0, -50, false},   // behind
        {0, 19, 0, 50, true},    // across, inside
        {0, 20, 0, 50, false},   // on the side bound: the bounds are open
        {0, 0, 255, 50, true},   // high, but below 256
        {0, 0, 256, 50, false},  // too high
        {1024, 50, 0, 0, true},  // turned to +x: +x is ahead
        {1024, 0, 0, 50, false}, // and +z is to the side
        {2048, 0, 0, -50, true}, // turned round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "heading " << c.heading << " at " << c.x << "," << c.y << "," << c.z);
        PlayerUnit->angleY = c.heading;
        Monster(5, 501, c.x, c.y, c.z);
        // The box reaches from -20 to 20 across and from 0 to 100 ahead, in the attacker's own
        // frame. At heading 1024, a monster at x 50 is therefore 50 ahead, while one at z 50 is 50
        // to the side and outside.
        EXPECT_EQ(SelectTargetsInBox(PlayerUnit, -20, 0, 20, 100, 0), c.taken ? 1 : 0);
    }
    // The last row left the player turned round, so the heading is reset to put the new monsters
    // in front. They stand at x -2 to 2 and z 10 to 59, all inside the box, so the list's limit is
    // what cuts the number down.
    PlayerUnit->angleY = 0;
    for (int i = 0; i < 50; ++i)
        Monster(100 + i, 5000 + i, i % 5 - 2, 0, 10 + i);
    EXPECT_EQ(SelectTargetsInBox(PlayerUnit, -20, 0, 20, 100, 0), ATTACK_TARGET_MAX);
}

} // namespace
} // namespace net_test
