// A unit's position streams: the single position, the two- and three-record forms, and the packed
// stream with its position records and the status sub-records after them. The client sends its own
// character's stream; the server keeps each player's newest streams and relays them to the players
// near by byte for byte, and sends the streams and short position records of its own units inside
// the unit bundles (unit_info_messages.h). Positions are in 1/256 world units, angles 0..4095.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_UNIT_STATE = 0x48470010;        // one position
constexpr uint32_t MSG_UNIT_STATE_B = 0x48470011;      // two records and their times
constexpr uint32_t MSG_UNIT_STATE_C = 0x48470012;      // three records and their times
constexpr uint32_t MSG_UNIT_STATE_PACKED = 0x48470013; // a unit's position stream

// One entry of a unit's position ring; also the body of every position record on the wire.
struct smUNIT_RING_RECORD {
    int32_t x, y, z;
    uint32_t frameWord; // below 0xFFFF0000 an absolute frame position (low 24 bits) with the
                        // secondary-motion-active flag in the top byte; else a frame advance
    int16_t angleX, heading, angleZ;
    int16_t motionIndex;                  // 0: keep the motion, choose stand, walk or run by distance
    int16_t armourRow, leftRow, rightRow; // item-table rows, -1 none
    int16_t eventCode;                    // -1 none
    uint32_t targetId;                    // server id of the action target, 0 none
};
static_assert(sizeof(smUNIT_RING_RECORD) == 36);
static_assert(offsetof(smUNIT_RING_RECORD, frameWord) == 12 && offsetof(smUNIT_RING_RECORD, angleX) == 16);
static_assert(offsetof(smUNIT_RING_RECORD, heading) == 18 && offsetof(smUNIT_RING_RECORD, angleZ) == 20);
static_assert(offsetof(smUNIT_RING_RECORD, motionIndex) == 22 &&
              offsetof(smUNIT_RING_RECORD, armourRow) == 24);
static_assert(offsetof(smUNIT_RING_RECORD, leftRow) == 26 && offsetof(smUNIT_RING_RECORD, rightRow) == 28);
static_assert(offsetof(smUNIT_RING_RECORD, eventCode) == 30 && offsetof(smUNIT_RING_RECORD, targetId) == 32);

// MSG_UNIT_STATE: one position. A client's single record, and the server's short record of a unit
// in a bundle.
struct sUNIT_STATE {
    smPACKET_HEADER head;
    int32_t id;                      // +8 the unit
    int32_t x, y, z;                 // +12
    int16_t angleX, heading, angleZ; // +24
    // +30 the motion index (0 keeps the motion); the server's short record of one of its units puts
    // the state code of the unit's motion here, which the bundle's reader does not take.
    int16_t motion;
    int32_t frame; // +32 the frame position, taken when the motion index changes
    // +36 the unit's value: for the server's monsters the key the client's monster-information cache
    // finds the monster by; 0 from a client and in the player stream.
    int32_t unitValue;
};
constexpr int UNIT_STATE_SIZE = 40;
static_assert(sizeof(sUNIT_STATE) == UNIT_STATE_SIZE);
static_assert(offsetof(sUNIT_STATE, id) == 8 && offsetof(sUNIT_STATE, x) == 12 &&
              offsetof(sUNIT_STATE, y) == 16 && offsetof(sUNIT_STATE, z) == 20);
static_assert(offsetof(sUNIT_STATE, angleX) == 24 && offsetof(sUNIT_STATE, heading) == 26 &&
              offsetof(sUNIT_STATE, angleZ) == 28 && offsetof(sUNIT_STATE, motion) == 30);
static_assert(offsetof(sUNIT_STATE, frame) == 32 && offsetof(sUNIT_STATE, unitValue) == 36);

// The single position of a unit, everything else zero.
sUNIT_STATE MakeUnitState(int32_t id, int32_t x, int32_t y, int32_t z);

// MSG_UNIT_STATE_B: the unit walks from record A to record B over (endTime - startTime) steps.
struct sUNIT_STATE_B {
    smPACKET_HEADER head;
    int32_t id;           // +8
    int16_t startTime;    // +12 steps
    int16_t endTime;      // +14
    smUNIT_RING_RECORD a; // +16
    smUNIT_RING_RECORD b; // +52
    int32_t unused;       // +88
};
constexpr int UNIT_STATE_B_SIZE = 92;
static_assert(sizeof(sUNIT_STATE_B) == UNIT_STATE_B_SIZE);
static_assert(offsetof(sUNIT_STATE_B, startTime) == 12 && offsetof(sUNIT_STATE_B, endTime) == 14 &&
              offsetof(sUNIT_STATE_B, a) == 16 && offsetof(sUNIT_STATE_B, b) == 52);

// MSG_UNIT_STATE_C: first to middle, then middle to last, by the three times.
struct sUNIT_STATE_C {
    smPACKET_HEADER head;
    int32_t id;                // +8
    int16_t firstTime;         // +12 steps
    int16_t lastTime;          // +14
    int16_t middleTime;        // +16
    int16_t unused;            // +18
    smUNIT_RING_RECORD first;  // +20
    smUNIT_RING_RECORD last;   // +56
    smUNIT_RING_RECORD middle; // +92
    int32_t unusedEnd;         // +128
};
constexpr int UNIT_STATE_C_SIZE = 132;
static_assert(sizeof(sUNIT_STATE_C) == UNIT_STATE_C_SIZE);
static_assert(offsetof(sUNIT_STATE_C, firstTime) == 12 && offsetof(sUNIT_STATE_C, lastTime) == 14 &&
              offsetof(sUNIT_STATE_C, middleTime) == 16 && offsetof(sUNIT_STATE_C, first) == 20 &&
              offsetof(sUNIT_STATE_C, last) == 56 && offsetof(sUNIT_STATE_C, middle) == 92);

// MSG_UNIT_STATE_PACKED: the stream's header; recordCount position records (sUNIT_STREAM_RECORD)
// follow it, then subRecordCount status sub-records of UNIT_STREAM_SUB_SIZE bytes each.
struct TransUnitStream {
    smPACKET_HEADER head; // size: UnitStreamSize(recordCount, subRecordCount)
    int32_t id;           // +8 the unit
    int32_t streamValue;  // +12 0 from its sender; the receiver keeps it
    int32_t recordCount;  // +16
    int32_t ringStart;    // +20 the ring position of the first record (& 0xFF); not read
    int16_t life;         // +24 0 while dying; a boss of several bars sends its bar values
    int16_t lifeMax;      // +26
    int32_t unitValue;    // +28 for the server's monsters the key of the client's monster cache, else 0
    // +32 the field number of the stage the unit stands on (stage 0's when none), +34 of the other
    // loaded stage; -1 for a stage not loaded.
    int16_t fields[2];
    uint8_t infoRevision;     // +36 the unit information's revision byte
    uint8_t appearanceSerial; // +37 255 unknown
    int16_t unused;           // +38
    uint8_t level;            // +40 low byte
    // +41 the level-up effect kind (low 4 bits) and a small signed value (high 4 bits; bit 7: -1)
    uint8_t levelUpAndValue;
    uint8_t abilityBits;    // +42 low byte
    uint8_t subRecordCount; // +43
};
constexpr int UNIT_STREAM_HEADER_SIZE = 44;
static_assert(sizeof(TransUnitStream) == UNIT_STREAM_HEADER_SIZE);
static_assert(offsetof(TransUnitStream, id) == 8 && offsetof(TransUnitStream, streamValue) == 12 &&
              offsetof(TransUnitStream, recordCount) == 16 && offsetof(TransUnitStream, ringStart) == 20);
static_assert(offsetof(TransUnitStream, life) == 24 && offsetof(TransUnitStream, lifeMax) == 26 &&
              offsetof(TransUnitStream, unitValue) == 28 && offsetof(TransUnitStream, fields) == 32);
static_assert(offsetof(TransUnitStream, infoRevision) == 36 &&
              offsetof(TransUnitStream, appearanceSerial) == 37 && offsetof(TransUnitStream, level) == 40 &&
              offsetof(TransUnitStream, levelUpAndValue) == 41 &&
              offsetof(TransUnitStream, abilityBits) == 42 &&
              offsetof(TransUnitStream, subRecordCount) == 43);

// A position record of a stream: its time in steps from the stream's start, then the ring record.
struct sUNIT_STREAM_RECORD {
    int32_t time;
    smUNIT_RING_RECORD record; // +4
};
constexpr int UNIT_STREAM_RECORD_SIZE = 40;
static_assert(sizeof(sUNIT_STREAM_RECORD) == UNIT_STREAM_RECORD_SIZE);
static_assert(offsetof(sUNIT_STREAM_RECORD, record) == 4);

// A stream keeps at most one ring of records: more could not be played before being overwritten.
constexpr int UNIT_STREAM_RECORD_MAX = 256;

// The bytes of a stream of records position records and subRecords status sub-records.
int UnitStreamSize(int records, int subRecords);
// A stream header of the unit with its size and counts set, every other word zero.
TransUnitStream MakeUnitStreamHeader(int32_t id, int records, int subRecords);

// A received stream whose header, records and sub-records lie inside the message.
struct sUNIT_STREAM_VIEW {
    TransUnitStream head;
    const BYTE* message;
};
// False for a message shorter than the header, a record count below 0 or above
// UNIT_STREAM_RECORD_MAX, or records or sub-records that run past size bytes.
bool ReadUnitStream(const void* message, int size, sUNIT_STREAM_VIEW* out);
// The record or sub-record i of a read stream (i within its counts).
sUNIT_STREAM_RECORD UnitStreamRecordAt(const sUNIT_STREAM_VIEW& stream, int i);
// The offset of sub-record i from the start of the message.
int UnitStreamSubOffset(const TransUnitStream& head, int i);
// True when both stage fields are -1 or below fieldCount.
bool AreStreamFieldsKnown(const TransUnitStream& head, int fieldCount);

// Writes a stream into a caller's buffer: the header, then the records, then the sub-records.
// A record or sub-record that would not fit is refused (false); a record after the first
// sub-record as well.
class UnitStreamWriter {
  public:
    UnitStreamWriter(void* buffer, int room, const TransUnitStream& head);
    bool AddRecord(int32_t time, const smUNIT_RING_RECORD& record);
    // A status sub-record of UNIT_STREAM_SUB_SIZE bytes (sUNIT_STATUS_RECORD or one of its forms).
    template <class T> bool AddSubRecord(const T& sub) {
        static_assert(sizeof(T) == 36 && std::is_trivially_copyable_v<T>);
        return AddSubBytes(&sub);
    }
    int records() const { return records_; }
    int subRecords() const { return subs_; }
    // Cuts the records to the first count (only before any sub-record).
    void KeepRecords(int count);
    // Writes the size and the counts: the stream's size in bytes.
    int Finish();

  private:
    bool AddSubBytes(const void* sub);
    BYTE* out_;
    int room_;
    int records_ = 0;
    int subs_ = 0;
};

// Status sub-records: the running states of a unit that ride after the records of its stream.
constexpr uint32_t SUB_WEAPON_GLOW = 0x48478000;
constexpr uint32_t SUB_STATUS_EFFECT = 0x48478002;
constexpr uint32_t SUB_STUN = 0x48478004;
constexpr uint32_t SUB_ABILITY_2 = 0x48478005;
constexpr uint32_t SUB_EFFECT_VALUE = 0x48478006;
constexpr uint32_t SUB_ABILITY_3 = 0x48478007;
constexpr uint32_t SUB_SPEED = 0x48478008;
constexpr uint32_t SUB_POISON = 0x4847800A;
constexpr uint32_t SUB_ABILITY_4 = 0x4847800B;
constexpr uint32_t SUB_ABILITY_VALUE_1 = 0x4847800C;
constexpr uint32_t SUB_ABILITY_VALUE_2 = 0x4847800D;
constexpr uint32_t SUB_SHOP_TITLE = 0x4847800E;
constexpr uint32_t SUB_PET = 0x4847800F;
constexpr uint32_t SUB_PET_B = 0x48478AE0;
constexpr uint32_t SUB_UNIT_VALUE = 0x48479000;
constexpr uint32_t SUB_WEAPON_EFFECT = 0x48479010;
constexpr uint32_t SUB_UNIT_MARK = 0x48479011;
constexpr uint32_t SUB_SIEGE_VALUES = 0x48479012;
constexpr uint32_t SUB_MERIT_STAR = 0x48479013;
constexpr uint32_t SUB_KEEP_EFFECT = 0x48479020;
// 1 for the codes above.
bool IsStatusSubRecordCode(uint32_t code);

// A status sub-record: size 36, the code, values A and B, the rest 0 unless the code's own form
// below says otherwise.
struct sUNIT_STATUS_RECORD {
    int32_t size;  // 36
    uint32_t code; // +4 SUB_...
    int32_t a;     // +8
    int32_t b;     // +12
    int32_t unused[5];
};
constexpr int UNIT_STREAM_SUB_SIZE = 36;
static_assert(sizeof(sUNIT_STATUS_RECORD) == UNIT_STREAM_SUB_SIZE);
static_assert(offsetof(sUNIT_STATUS_RECORD, code) == 4 && offsetof(sUNIT_STATUS_RECORD, a) == 8 &&
              offsetof(sUNIT_STATUS_RECORD, b) == 12);

sUNIT_STATUS_RECORD MakeStatusRecord(uint32_t code, int32_t a, int32_t b);

// SUB_WEAPON_GLOW: the glow of the weapon of that item code.
struct sWEAPON_GLOW_RECORD {
    int32_t size;
    uint32_t code;
    int32_t itemCode; // +8
    int32_t glow[5];  // +12 red, green, blue, alpha, the pulse word
    // +32 three bytes of the weapon's attribute block: the special-effect byte, the glow grade (up to
    // 20 the class-up glow, above it the aging glow), a second glow value
    uint8_t extra[3];
    uint8_t unused;
};
static_assert(sizeof(sWEAPON_GLOW_RECORD) == UNIT_STREAM_SUB_SIZE);
static_assert(offsetof(sWEAPON_GLOW_RECORD, itemCode) == 8 && offsetof(sWEAPON_GLOW_RECORD, glow) == 12 &&
              offsetof(sWEAPON_GLOW_RECORD, extra) == 32);

sWEAPON_GLOW_RECORD MakeWeaponGlowRecord(int32_t itemCode, const int32_t glow[5], const uint8_t extra[3]);

// SUB_STATUS_EFFECT: an element on the unit's weapon.
struct sSTATUS_EFFECT_RECORD {
    int32_t size;
    uint32_t code;
    int32_t kind;   // +8 3 fire, 4 ice, 5 lightning
    int32_t leftMs; // +12 the milliseconds it still runs
    int32_t unused16[2];
    int32_t value; // +24
    int32_t unused28[2];
};
static_assert(sizeof(sSTATUS_EFFECT_RECORD) == UNIT_STREAM_SUB_SIZE);
static_assert(offsetof(sSTATUS_EFFECT_RECORD, kind) == 8 && offsetof(sSTATUS_EFFECT_RECORD, leftMs) == 12 &&
              offsetof(sSTATUS_EFFECT_RECORD, value) == 24);

sSTATUS_EFFECT_RECORD MakeStatusEffectRecord(int32_t kind, int32_t leftMs, int32_t value);

// SUB_SIEGE_VALUES: two values of a unit on a castle field; A and B are 0.
struct sSIEGE_VALUES_RECORD {
    int32_t size;
    uint32_t code;
    int32_t a, b;      // +8 0
    int16_t values[2]; // +16
    int32_t unused[4];
};
static_assert(sizeof(sSIEGE_VALUES_RECORD) == UNIT_STREAM_SUB_SIZE);
static_assert(offsetof(sSIEGE_VALUES_RECORD, values) == 16);

sSIEGE_VALUES_RECORD MakeSiegeValuesRecord(int16_t first, int16_t second);

// The sub-record at offset of a read stream, as the form T (one of those above).
template <class T> T UnitStreamSubAt(const sUNIT_STREAM_VIEW& stream, int i) {
    static_assert(sizeof(T) == UNIT_STREAM_SUB_SIZE && std::is_trivially_copyable_v<T>);
    T sub;
    std::memcpy(&sub, stream.message + UnitStreamSubOffset(stream.head, i), sizeof sub);
    return sub;
}
