/*
 * Cuts a character record into numbered parts for sending, puts received parts together again, and
 * holds the rules for reading a record's items, money and checksum. SendCharRecord asks
 * BuildRecordPart for one part after another until it answers 0. On the receiving side
 * BeginCharRecordRecv must run first; RecvCharRecordPart then checks each part and copies it to
 * the place its index gives, so parts may come in any order.
 */
#include "world/char_record.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/run_length.h"

#include <cstring>

sCHAR_RECORD_RECV CharRecordRecvBuffer;
sCHAR_STATE_WORDS* CharStateWords = nullptr;

// 5000 bytes give 0, 8160 give 1, 8161 give 2, and the largest record, 111376, gives 14 (13 whole
// parts and 5296 bytes).
int GetRecordPartCount(int recordSize) {
    int count = recordSize / RECORD_PART_DATA;
    if (recordSize % RECORD_PART_DATA && recordSize > RECORD_PART_DATA) ++count;
    return count;
}

int GetRecordPartsExpected(int count) {
    return count == 0 ? 1 : count;
}

int CheckRecordPart(const sRECORD_PART* part, int messageSize) {
    // Must come first: a shorter message does not hold the fields read below.
    if (messageSize < static_cast<int>(offsetof(sRECORD_PART, data))) return 0;
    if (part->index < 0 || part->index >= RECORD_PART_MAX) return 0;
    if (part->length < 1 || part->length > RECORD_PART_DATA) return 0;
    if (part->length > messageSize - static_cast<int>(offsetof(sRECORD_PART, data))) return 0;
    // Part 13 starts at byte 106080, so it may carry at most 5296 bytes.
    return part->index * RECORD_PART_DATA + part->length <= CHAR_RECORD_SIZE;
}

int GetRecordItemEntry(const sCHAR_RECORD* record, int offset, int* length) {
    // The packed area ends at the stated total, the stated record size and the record space,
    // whichever comes first.
    const int space = CHAR_RECORD_SIZE - CHAR_RECORD_ITEMS_OFFSET;
    int packed = record->packedBytes;
    if (packed < 0) packed = 0;
    if (packed > space) packed = space;
    int end = CHAR_RECORD_ITEMS_OFFSET + packed;
    if (record->size < end) end = record->size;
    // The entry's header must fit before its length is read. This also ends the walk, in which the
    // caller adds each length to the offset.
    if (offset < CHAR_RECORD_ITEMS_OFFSET || offset > end - RLE_HEADER_SIZE) return 0;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(record) + offset;
    const int entry = GetRLEStreamLength(at, end - offset);
    // An entry of 4 bytes or less would never move the walk on.
    if (entry <= RLE_HEADER_SIZE || entry > end - offset) return 0;
    *length = entry;
    return 1;
}

// Needs two passes, as the full byte sum is part of every weight. Bytes 1, 2 and then zeros give S
// = 3 and 1 x 3 + 2 x 4 = 11; larger sums wrap at 32 bits.
uint32_t GetCharInfoChecksum(const smUNITINFO* info) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(info);
    uint32_t total = 0;
    for (size_t i = 0; i < sizeof(smUNITINFO); ++i)
        total += b[i];
    uint32_t sum = 0;
    for (size_t i = 0; i < sizeof(smUNITINFO); ++i)
        sum += b[i] * (static_cast<uint32_t>(i) + total);
    return sum;
}

void SetRecordMoney(sRECORD_GAME* game, int money) {
    game->moneyPlusOne = static_cast<int32_t>(static_cast<uint32_t>(money) + 1u);
}

int GetRecordMoney(const sRECORD_GAME* game, int currentMoney) {
    return game->moneyPlusOne > 0 ? game->moneyPlusOne - 1 : currentMoney;
}

int BuildRecordPart(const sCHAR_RECORD* record, int index, sRECORD_PART* part) {
    int size = record->size;
    if (size < 0) size = 0;
    if (size > CHAR_RECORD_SIZE) size = CHAR_RECORD_SIZE;
    const int offset = index * RECORD_PART_DATA;
    if (index < 0 || offset >= size) return 0;
    const int length = size - offset < RECORD_PART_DATA ? size - offset : RECORD_PART_DATA;
    part->size = length + RECORD_PART_OVERHEAD;
    part->code = MSG_RECORD_DATA;
    part->index = index;
    part->count = GetRecordPartCount(size);
    part->length = length;
    std::memcpy(part->data, reinterpret_cast<const uint8_t*>(record) + offset, length);
    // Clears the padding too, so nothing left from an earlier part in the same buffer is sent.
    std::memset(part->data + length, 0, sizeof(part->data) - length);
    return part->size;
}

int SendCharRecord(const sCHAR_RECORD* record, smCONNECTION* connection) {
    // Mend: a record that could not go out (no link, or a part the link refused) answers 0, not
    // 1, so that a failed send is not taken for a sent record.
    if (!connection) return 0;
    sRECORD_PART part;
    int sent = 1;
    // A refused part does not stop the loop; the later parts are still offered.
    for (int index = 0; BuildRecordPart(record, index, &part); ++index)
        if (!connection->Send(&part, part.size, 1)) sent = 0;
    return sent;
}

void BeginCharRecordRecv(sCHAR_RECORD_RECV* buffer) {
    std::memset(buffer->received, 0, sizeof(buffer->received));
    buffer->lastPart = 0;
    // The old record bytes stay, so the code is cleared: completion then needs a new part 0, which
    // carries it.
    buffer->record.code = 0;
    buffer->active = 1;
}

int RecvCharRecordPart(sCHAR_RECORD_RECV* buffer, const sRECORD_PART* part, int messageSize) {
    if (!CheckRecordPart(part, messageSize)) {
        Logger::Instance()->Log(LOG_ERROR, "record part refused: index %d, length %d, message %d bytes",
                                messageSize >= 20 ? part->index : -1, messageSize >= 20 ? part->length : -1,
                                messageSize);
        return 0;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(&buffer->record) + part->index * RECORD_PART_DATA, part->data,
                part->length);
    buffer->received[part->index] = 1;
    // Counts the unbroken run from part 0: of three parts, having 0 and 2 gives 1, and part 1 then
    // makes it 3.
    int present = 0;
    while (present < RECORD_PART_FLAGS && buffer->received[present])
        ++present;
    // Clearing the code on completion keeps a repeat of a later part from reporting the same
    // record again.
    if (present == GetRecordPartsExpected(part->count) && buffer->record.code == MSG_RECORD_DATA) {
        buffer->record.code = 0;
        return 1;
    }
    buffer->lastPart = part->index;
    return 0;
}

int IsInRecordDropList(const sCHAR_RECORD* record, const sITEMINFO* info) {
    // The count comes from the record, so it is held to 0..64 to keep the loop inside dropList.
    int count = record->dropCount;
    if (count < 0) count = 0;
    if (count > RECORD_DROP_LIST_MAX) count = RECORD_DROP_LIST_MAX;
    for (int i = 0; i < count; ++i) {
        const sITEM_IDENTITY& id = record->dropList[i];
        if (id.code == info->code && id.serial == info->serial && id.checksum == info->checksum) return 1;
    }
    return 0;
}
