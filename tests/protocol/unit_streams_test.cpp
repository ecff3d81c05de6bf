#include "protocol/unit_streams.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

struct StreamField {
    size_t offset;
    Bytes bytes;
};

// Each field's bytes where the layout puts them.
void ExpectStreamFields(const Bytes& m, const std::vector<StreamField>& fields) {
    for (const StreamField& f : fields) {
        ASSERT_LE(f.offset + f.bytes.size(), m.size()) << f.offset;
        EXPECT_EQ(Bytes(m.begin() + static_cast<std::ptrdiff_t>(f.offset),
                        m.begin() + static_cast<std::ptrdiff_t>(f.offset + f.bytes.size())),
                  f.bytes)
            << "at +" << f.offset;
    }
}

// A ring record whose every field tells where it lies: x 0x11.., y 0x22.., z 0x33.., frame
// 0x44.., then the eight 16-bit fields 0x51.. to 0x58 and the target 0x66...
smUNIT_RING_RECORD TellingRecord() {
    smUNIT_RING_RECORD r{};
    r.x = 0x11111111;
    r.y = 0x22222222;
    r.z = 0x33333333;
    r.frameWord = 0x44444444u;
    r.angleX = 0x5151;
    r.heading = 0x5252;
    r.angleZ = 0x5353;
    r.motionIndex = 0x5454;
    r.armourRow = 0x5555;
    r.leftRow = 0x5656;
    r.rightRow = 0x5757;
    r.eventCode = 0x5858;
    r.targetId = 0x66666666u;
    return r;
}

// The ring record: x, y, z, the frame word, the angles x, heading and z, the motion index, the
// armour, left and right rows, the event code and the target, 36 bytes.
TEST(UnitStreamsLayoutTest, TheRingRecordLiesAsTheRingEntry) {
    const Bytes b = BytesOf(TellingRecord());
    ASSERT_EQ(b.size(), 36u);
    ExpectStreamFields(b, {{0, {0x11, 0x11, 0x11, 0x11}},
                           {4, {0x22, 0x22, 0x22, 0x22}},
                           {8, {0x33, 0x33, 0x33, 0x33}},
                           {12, {0x44, 0x44, 0x44, 0x44}},
                           {16, {0x51, 0x51}},
                           {18, {0x52, 0x52}},
                           {20, {0x53, 0x53}},
                           {22, {0x54, 0x54}},
                           {24, {0x55, 0x55}},
                           {26, {0x56, 0x56}},
                           {28, {0x57, 0x57}},
                           {30, {0x58, 0x58}},
                           {32, {0x66, 0x66, 0x66, 0x66}}});
}

// The single position: 40 bytes, id, x, y, z, the three angles and the motion, the frame, and the
// unit's value at +36 where the monster cache looks for its key.
TEST(UnitStreamsLayoutTest, PacksTheSinglePositionByteForByte) {
    sUNIT_STATE m = MakeUnitState(0x0A0B0C0D, 256, -256, 0x01000000);
    m.angleX = 1;
    m.heading = 0x0800;
    m.angleZ = 3;
    m.motion = 4;
    m.frame = 0x1234;
    m.unitValue = 0x7F;
    const Bytes expected = {0x28, 0, 0, 0,    0x10, 0,    0x47, 0x48, 0x0D, 0x0C, 0x0B, 0x0A, 0, 1,
                            0,    0, 0, 0xFF, 0xFF, 0xFF, 0,    0,    0,    1,    1,    0,    0, 8,
                            3,    0, 4, 0,    0x34, 0x12, 0,    0,    0x7F, 0,    0,    0};
    EXPECT_EQ(BytesOf(m), expected);
}

// Two records: 92 bytes, the start and end times at +12 and +14, record A at +16, B at +52.
// Three records: 132 bytes, the first, last and middle times at +12, +14, +16, then the first,
// last and middle records at +20, +56 and +92.
TEST(UnitStreamsLayoutTest, PlacesTheTwoAndThreeRecordForms) {
    sUNIT_STATE_B b = MakeMessage<sUNIT_STATE_B>(MSG_UNIT_STATE_B);
    b.id = 7;
    b.startTime = 0x0102;
    b.endTime = 0x0304;
    b.a = TellingRecord();
    b.b = TellingRecord();
    b.b.x = 0x77777777;
    const Bytes mb = BytesOf(b);
    ASSERT_EQ(mb.size(), 92u);
    ExpectStreamFields(mb, {{0, {0x5C, 0, 0, 0}},
                            {4, {0x11, 0, 0x47, 0x48}},
                            {8, {7, 0, 0, 0}},
                            {12, {0x02, 0x01, 0x04, 0x03}},
                            {16, {0x11, 0x11, 0x11, 0x11}},
                            {48, {0x66, 0x66, 0x66, 0x66}},
                            {52, {0x77, 0x77, 0x77, 0x77}},
                            {84, {0x66, 0x66, 0x66, 0x66}},
                            {88, {0, 0, 0, 0}}});

    sUNIT_STATE_C c = MakeMessage<sUNIT_STATE_C>(MSG_UNIT_STATE_C);
    c.firstTime = 1;
    c.lastTime = 2;
    c.middleTime = 3;
    c.first.x = 0x0F;
    c.last.x = 0x1F;
    c.middle.x = 0x2F;
    const Bytes mc = BytesOf(c);
    ASSERT_EQ(mc.size(), 132u);
    ExpectStreamFields(mc, {{0, {0x84, 0, 0, 0}},
                            {4, {0x12, 0, 0x47, 0x48}},
                            {12, {1, 0, 2, 0, 3, 0, 0, 0}},
                            {20, {0x0F, 0, 0, 0}},
                            {56, {0x1F, 0, 0, 0}},
                            {92, {0x2F, 0, 0, 0}}});
}

// The stream: a 44-byte header (id, stream value, record count, ring start, life, maximum life,
// unit value, two field numbers, revision, appearance serial, level, the packed level-up byte,
// the ability byte, the sub-record count), 40-byte records (a time, then the ring record), 36-byte
// sub-records; the size is 44 + 40 x records + 36 x sub-records.
TEST(UnitStreamsLayoutTest, PacksAStreamWithItsRecordsAndSubRecords) {
    TransUnitStream head = MakeUnitStreamHeader(0x0100, 0, 0);
    head.ringStart = 0xC0;
    head.life = 300;
    head.lifeMax = -2;
    head.unitValue = 0x01020304;
    head.fields[0] = 3;
    head.fields[1] = -1;
    head.infoRevision = 9;
    head.appearanceSerial = 255;
    head.level = 120;
    head.levelUpAndValue = 0x82;
    head.abilityBits = 0x30;
    Bytes m(1024);
    UnitStreamWriter out(m.data(), static_cast<int>(m.size()), head);
    ASSERT_TRUE(out.AddRecord(0, TellingRecord()));
    ASSERT_TRUE(out.AddRecord(63, TellingRecord()));
    ASSERT_TRUE(out.AddSubRecord(MakeStatusRecord(SUB_STUN, 140, 0)));
    EXPECT_FALSE(out.AddRecord(64, TellingRecord())) << "records come before the sub-records";
    const int size = out.Finish();
    ASSERT_EQ(size, 44 + 2 * 40 + 36);
    m.resize(static_cast<size_t>(size));
    ExpectStreamFields(m, {{0, {0xA0, 0, 0, 0}},
                           {4, {0x13, 0, 0x47, 0x48}},
                           {8, {0, 1, 0, 0}},
                           {12, {0, 0, 0, 0}},
                           {16, {2, 0, 0, 0}},
                           {20, {0xC0, 0, 0, 0}},
                           {24, {0x2C, 0x01, 0xFE, 0xFF}},
                           {28, {4, 3, 2, 1}},
                           {32, {3, 0, 0xFF, 0xFF}},
                           {36, {9, 255, 0, 0}},
                           {40, {120, 0x82, 0x30, 1}},
                           {44, {0, 0, 0, 0, 0x11, 0x11, 0x11, 0x11}},
                           {84, {63, 0, 0, 0, 0x11, 0x11, 0x11, 0x11}},
                           {124, {36, 0, 0, 0, 0x04, 0x80, 0x47, 0x48, 140, 0, 0, 0}}});
}

// The sub-records' own forms: the weapon glow (item code, five glow words from +12, three bytes
// from +32), the status effect (kind, milliseconds, the value at +24), the siege values (two
// 16-bit values at +16 and +18).
TEST(UnitStreamsLayoutTest, PlacesTheSubRecordForms) {
    const int32_t glow[5] = {1, 2, 3, 4, 5};
    const uint8_t extra[3] = {6, 21, 8};
    ExpectStreamFields(BytesOf(MakeWeaponGlowRecord(0x01010100, glow, extra)),
                       {{0, {36, 0, 0, 0, 0x00, 0x80, 0x47, 0x48}},
                        {8, {0x00, 0x01, 0x01, 0x01}},
                        {12, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}},
                        {32, {6, 21, 8, 0}}});
    ExpectStreamFields(BytesOf(MakeStatusEffectRecord(4, 9500, -7)),
                       {{4, {0x02, 0x80, 0x47, 0x48}},
                        {8, {4, 0, 0, 0, 0x1C, 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                        {24, {0xF9, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}}});
    ExpectStreamFields(
        BytesOf(MakeSiegeValuesRecord(0x0102, -1)),
        {{4, {0x12, 0x90, 0x47, 0x48}}, {8, {0, 0, 0, 0, 0, 0, 0, 0}}, {16, {2, 1, 0xFF, 0xFF}}});
}

// A stream is read only when its header, every record and every sub-record lie inside the
// received bytes and the record count fits a ring.
TEST(UnitStreamsLayoutTest, ReadsOnlyAStreamWhosePartsLieInside) {
    struct Case {
        const char* name;
        int32_t records;
        uint8_t subs;
        int size;
        bool read;
    } cases[] = {
        {"header alone", 0, 0, 44, true},
        {"shorter than its header", 0, 0, 43, false},
        {"two records", 2, 0, 124, true},
        {"second record cut", 2, 0, 123, false},
        {"a sub-record after the records", 1, 1, 120, true},
        {"sub-record cut", 1, 1, 119, false},
        {"negative count", -1, 0, 4096, false},
        {"a ring of records", 256, 0, 44 + 256 * 40, true},
        {"more than a ring", 257, 0, 44 + 257 * 40, false},
    };
    for (const Case& c : cases) {
        Bytes m(static_cast<size_t>(std::max(c.size, 44)));
        TransUnitStream head = MakeUnitStreamHeader(5, 0, 0);
        head.recordCount = c.records;
        head.subRecordCount = c.subs;
        std::memcpy(m.data(), &head, sizeof head);
        sUNIT_STREAM_VIEW view{};
        EXPECT_EQ(ReadUnitStream(m.data(), c.size, &view), c.read) << c.name;
    }
}

TEST(UnitStreamsLayoutTest, KnowsTheStagesOnlyOfTheFieldTable) {
    struct Case {
        int16_t first, second;
        bool known;
    } cases[] = {{-1, -1, true}, {0, 255, true}, {256, 0, false}, {0, -2, false}, {-32768, 3, false}};
    for (const Case& c : cases) {
        TransUnitStream head = MakeUnitStreamHeader(1, 0, 0);
        head.fields[0] = c.first;
        head.fields[1] = c.second;
        EXPECT_EQ(AreStreamFieldsKnown(head, 256), c.known) << c.first << " " << c.second;
    }
}

} // namespace
