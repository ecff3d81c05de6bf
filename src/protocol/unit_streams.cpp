/*
 * Lays out, writes and reads a unit's position stream as one run of bytes: header, position
 * records, status sub-records. UnitStreamSize supplies the layout arithmetic that the writer and
 * the bounds check share. A writer appends records first, then sub-records, and Finish puts the
 * final size and counts into the header. On the receiving side ReadUnitStream has to succeed
 * before records or sub-records are fetched by index, since the fetches do no bounds check of
 * their own.
 */
#include "protocol/unit_streams.h"

#include <algorithm>
#include <iterator>

sUNIT_STATE MakeUnitState(int32_t id, int32_t x, int32_t y, int32_t z) {
    sUNIT_STATE m = MakeMessage<sUNIT_STATE>(MSG_UNIT_STATE);
    m.id = id;
    m.x = x;
    m.y = y;
    m.z = z;
    return m;
}

int UnitStreamSize(int records, int subRecords) {
    // Two records and one sub-record take 44 + 80 + 36 = 160 bytes.
    return UNIT_STREAM_HEADER_SIZE + records * UNIT_STREAM_RECORD_SIZE + subRecords * UNIT_STREAM_SUB_SIZE;
}

TransUnitStream MakeUnitStreamHeader(int32_t id, int records, int subRecords) {
    TransUnitStream m = MakeMessage<TransUnitStream>(MSG_UNIT_STATE_PACKED);
    m.head.size = UnitStreamSize(records, subRecords);
    m.id = id;
    m.recordCount = records;
    // The wire count is one byte, so subRecords has to lie within 0..255 to agree with the size
    // set above.
    m.subRecordCount = static_cast<uint8_t>(subRecords);
    return m;
}

bool ReadUnitStream(const void* message, int size, sUNIT_STREAM_VIEW* out) {
    TransUnitStream head;
    if (!out || !ReadMessage(message, size, &head)) return false;
    // The count comes from the message, so it is bounded before it enters the size arithmetic.
    if (head.recordCount < 0 || head.recordCount > UNIT_STREAM_RECORD_MAX) return false;
    // Both counts are bounded, so the sum cannot overflow.
    if (static_cast<int64_t>(UnitStreamSize(head.recordCount, head.subRecordCount)) > size) return false;
    out->head = head;
    // The view borrows the message instead of copying it, so the buffer must outlive the view.
    out->message = static_cast<const BYTE*>(message);
    return true;
}

sUNIT_STREAM_RECORD UnitStreamRecordAt(const sUNIT_STREAM_VIEW& stream, int i) {
    sUNIT_STREAM_RECORD r;
    // Copying the bytes out avoids relying on the message buffer being aligned for the struct.
    std::memcpy(&r, stream.message + UNIT_STREAM_HEADER_SIZE + i * UNIT_STREAM_RECORD_SIZE, sizeof r);
    return r;
}

int UnitStreamSubOffset(const TransUnitStream& head, int i) {
    return UNIT_STREAM_HEADER_SIZE + head.recordCount * UNIT_STREAM_RECORD_SIZE + i * UNIT_STREAM_SUB_SIZE;
}

bool AreStreamFieldsKnown(const TransUnitStream& head, int fieldCount) {
    for (int16_t field : head.fields)
        if (field != -1 && (field < 0 || field >= fieldCount)) return false;
    return true;
}

UnitStreamWriter::UnitStreamWriter(void* buffer, int room, const TransUnitStream& head)
    : out_(static_cast<BYTE*>(buffer)), room_(room) {
    // With less room than a header nothing is written; the add methods then refuse too and Finish
    // returns 0.
    if (room_ >= UNIT_STREAM_HEADER_SIZE) std::memcpy(out_, &head, sizeof head);
}

bool UnitStreamWriter::AddRecord(int32_t time, const smUNIT_RING_RECORD& record) {
    const int at = UnitStreamSize(records_, 0);
    // Sub-records start right where the records end, so a record added after one would overwrite
    // it.
    if (subs_ || records_ >= UNIT_STREAM_RECORD_MAX || at + UNIT_STREAM_RECORD_SIZE > room_) return false;
    const sUNIT_STREAM_RECORD r = {time, record};
    std::memcpy(out_ + at, &r, sizeof r);
    ++records_;
    return true;
}

void UnitStreamWriter::KeepRecords(int count) {
    // Dropped records stay in the buffer until later additions overwrite them; a count above the
    // current one changes nothing.
    if (!subs_) records_ = std::clamp(count, 0, records_);
}

bool UnitStreamWriter::AddSubBytes(const void* sub) {
    const int at = UnitStreamSize(records_, subs_);
    // 255 is the most the header's one-byte count can hold.
    if (subs_ >= 255 || at + UNIT_STREAM_SUB_SIZE > room_) return false;
    std::memcpy(out_ + at, sub, UNIT_STREAM_SUB_SIZE);
    ++subs_;
    return true;
}

int UnitStreamWriter::Finish() {
    if (room_ < UNIT_STREAM_HEADER_SIZE) return 0;
    TransUnitStream head;
    std::memcpy(&head, out_, sizeof head);
    // The counts actually written replace those in the header given to the constructor; its other
    // fields survive.
    head.head.size = UnitStreamSize(records_, subs_);
    head.recordCount = records_;
    head.subRecordCount = static_cast<uint8_t>(subs_);
    std::memcpy(out_, &head, sizeof head);
    return head.head.size;
}

bool IsStatusSubRecordCode(uint32_t code) {
    constexpr uint32_t Codes[] = {
        SUB_WEAPON_GLOW,     SUB_STATUS_EFFECT, SUB_STUN,         SUB_ABILITY_2,  SUB_EFFECT_VALUE,
        SUB_ABILITY_3,       SUB_SPEED,         SUB_POISON,       SUB_ABILITY_4,  SUB_ABILITY_VALUE_1,
        SUB_ABILITY_VALUE_2, SUB_SHOP_TITLE,    SUB_PET,          SUB_PET_B,      SUB_UNIT_VALUE,
        SUB_WEAPON_EFFECT,   SUB_UNIT_MARK,     SUB_SIEGE_VALUES, SUB_MERIT_STAR, SUB_KEEP_EFFECT,
    };
    return std::find(std::begin(Codes), std::end(Codes), code) != std::end(Codes);
}

namespace {

template <class T> T MakeSub(uint32_t code) {
    // Value-initialisation zeroes the fields a maker does not set, so unused words go out as 0.
    T sub{};
    sub.size = UNIT_STREAM_SUB_SIZE;
    sub.code = code;
    return sub;
}

} // namespace

sUNIT_STATUS_RECORD MakeStatusRecord(uint32_t code, int32_t a, int32_t b) {
    sUNIT_STATUS_RECORD sub = MakeSub<sUNIT_STATUS_RECORD>(code);
    sub.a = a;
    sub.b = b;
    return sub;
}

sWEAPON_GLOW_RECORD MakeWeaponGlowRecord(int32_t itemCode, const int32_t glow[5], const uint8_t extra[3]) {
    sWEAPON_GLOW_RECORD sub = MakeSub<sWEAPON_GLOW_RECORD>(SUB_WEAPON_GLOW);
    sub.itemCode = itemCode;
    // The array parameters are plain pointers, so the caller must supply five glow words and three
    // extra bytes.
    std::copy(glow, glow + 5, sub.glow);
    std::copy(extra, extra + 3, sub.extra);
    return sub;
}

sSTATUS_EFFECT_RECORD MakeStatusEffectRecord(int32_t kind, int32_t leftMs, int32_t value) {
    sSTATUS_EFFECT_RECORD sub = MakeSub<sSTATUS_EFFECT_RECORD>(SUB_STATUS_EFFECT);
    sub.kind = kind;
    sub.leftMs = leftMs;
    sub.value = value;
    return sub;
}

sSIEGE_VALUES_RECORD MakeSiegeValuesRecord(int16_t first, int16_t second) {
    sSIEGE_VALUES_RECORD sub = MakeSub<sSIEGE_VALUES_RECORD>(SUB_SIEGE_VALUES);
    sub.values[0] = first;
    sub.values[1] = second;
    return sub;
}
