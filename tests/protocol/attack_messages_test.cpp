#include "protocol/attack_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

struct AttackField {
    size_t offset;
    Bytes bytes;
};

Bytes AttackBytesAt(const Bytes& m, size_t offset, size_t length) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// One target: 92 bytes; the check at +8, attacker +12, target +16, its position from +20, the
// power +32, 0x3000 at +36, the 16-bit powers, damages, critical and stat from +40, the skill
// +52, the clock +56, the serial +60, the skill mode +64, the weapon +68, the field +72.
TEST(AttackMessagesLayoutTest, PlacesEveryFieldOfTheSingleAttack) {
    sATTACK a = MakeAttack();
    a.check = 0x01020304;
    a.attacker = 11;
    a.target = 12;
    a.x = 13;
    a.y = 14;
    a.z = 15;
    a.power = 16;
    a.attackMin = 17;
    a.attackMax = 18;
    a.damage[0] = 19;
    a.damage[1] = 20;
    a.critical = 21;
    a.classStat = 22;
    a.skill = 0x0A0B0C0D;
    a.clock = 24;
    a.serial = 25;
    a.skillMode = 2;
    a.weaponCode = 0x01040100;
    a.field = -1;
    const Bytes m = BytesOf(a);
    ASSERT_EQ(m.size(), 92u);
    const AttackField fields[] = {
        {0, {92, 0, 0, 0}},       {4, {0x00, 0x20, 0x32, 0x50}},
        {8, {4, 3, 2, 1}},        {12, {11, 0, 0, 0}},
        {16, {12, 0, 0, 0}},      {20, {13, 0, 0, 0}},
        {24, {14, 0, 0, 0}},      {28, {15, 0, 0, 0}},
        {32, {16, 0, 0, 0}},      {36, {0x00, 0x30, 0, 0}},
        {40, {17, 0, 18, 0}},     {44, {19, 0, 20, 0}},
        {48, {21, 0, 22, 0}},     {52, {0x0D, 0x0C, 0x0B, 0x0A}},
        {56, {24, 0, 0, 0}},      {60, {25, 0, 0, 0}},
        {64, {2, 0, 0, 0}},       {68, {0x00, 0x01, 0x04, 0x01}},
        {72, {0xFF, 0xFF, 0, 0}},
    };
    for (const AttackField& f : fields)
        EXPECT_EQ(AttackBytesAt(m, f.offset, f.bytes.size()), f.bytes) << f.offset;
    EXPECT_EQ(AttackBytesAt(m, 76, 16), Bytes(16, 0));
}

// A list of targets: the attacker at +8, the check +12, the centre from +16, value C +28, 240 at
// +32, the 16-bit powers and values from +36, the code +48, clock +52, serial +56, weapon +64,
// field +68, the main target +88, the count +92, the ids from +96 and 16 zero bytes after them.
TEST(AttackMessagesLayoutTest, PlacesEveryFieldOfTheAreaAttack) {
    sAREA_ATTACK a = MakeAreaAttack();
    EXPECT_EQ(a.head.size, 112) << "no target: the head and the zero tail";
    a.attacker = 1;
    a.check = 2;
    a.x = 3;
    a.y = 4;
    a.z = 5;
    a.valueC = 6;
    a.attackMin = 7;
    a.attackMax = 8;
    a.valueA = 9;
    a.valueB = 10;
    a.critical = 11;
    a.classStat = 12;
    a.attackCode = 0x0401002C;
    a.clock = 14;
    a.serial = 15;
    a.weaponCode = 16;
    a.field = 17;
    a.primaryTarget = 18;
    a.count = 2;
    a.targets[0] = 19;
    a.targets[1] = 20;
    a.head.size = AreaAttackSize(2);
    EXPECT_EQ(a.head.size, 96 + 8 + 16);
    const Bytes m = BytesOf(a);
    ASSERT_EQ(m.size(), 280u);
    const AttackField fields[] = {
        {0, {120, 0, 0, 0}},   {4, {0x10, 0x20, 0x32, 0x50}},
        {8, {1, 0, 0, 0}},     {12, {2, 0, 0, 0}},
        {16, {3, 0, 0, 0}},    {20, {4, 0, 0, 0}},
        {24, {5, 0, 0, 0}},    {28, {6, 0, 0, 0}},
        {32, {240, 0, 0, 0}},  {36, {7, 0, 8, 0}},
        {40, {9, 0, 10, 0}},   {44, {11, 0, 12, 0}},
        {48, {0x2C, 0, 1, 4}}, {52, {14, 0, 0, 0}},
        {56, {15, 0, 0, 0}},   {60, {0, 0, 0, 0}},
        {64, {16, 0, 0, 0}},   {68, {17, 0}},
        {88, {18, 0, 0, 0}},   {92, {2, 0, 0, 0}},
        {96, {19, 0, 0, 0}},   {100, {20, 0, 0, 0}},
    };
    for (const AttackField& f : fields)
        EXPECT_EQ(AttackBytesAt(m, f.offset, f.bytes.size()), f.bytes) << f.offset;
    EXPECT_EQ(AttackBytesAt(m, 70, 18), Bytes(18, 0));
    EXPECT_EQ(AttackBytesAt(m, 104, 16), Bytes(16, 0)) << "the tail after the ids";
    EXPECT_EQ(AreaAttackSize(ATTACK_TARGET_MAX), AREA_ATTACK_MAX_SIZE);
}

} // namespace
