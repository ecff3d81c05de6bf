// The warehouse as it travels: the keeper's opening signal the client sends back to ask for it,
// and the warehouse message (a header, the packed block and a zero trailer) cut into parts, the
// server's way to the client and the client's way back as the window closes.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_WAREHOUSE_OPEN = 0x48470048; // server to client, and sent back as it came
constexpr uint32_t MSG_WAREHOUSE_DATA = 0x48470047; // a part, either way

// The opening signal: six words, the last four 0.
struct sWAREHOUSE_OPEN {
    smPACKET_HEADER head;
    int32_t unused[4]; // +8
};
constexpr int WAREHOUSE_OPEN_SIZE = 24;
static_assert(sizeof(sWAREHOUSE_OPEN) == WAREHOUSE_OPEN_SIZE);

sWAREHOUSE_OPEN MakeWarehouseOpen();

// The whole warehouse message, before it is cut into parts: this header, the packed block from
// +48, then WAREHOUSE_PADDING zero bytes; the server keeps the same image as its file.
struct sWAREHOUSE_HEADER {
    smPACKET_HEADER head; // size: the packed length + WAREHOUSE_EMPTY_SIZE
    int32_t dwChkSum;     // +8 the block's weighted byte sum
    int16_t version;      // +12 the block's layout version
    int16_t zero14;
    // +16 and +20: check words (MakeWarehouseCheck) over the sum and the block's gold word, and over
    // the sum and the sender's own gold; 0 in a copy and in the server's own images. The client's
    // description of the message gives these words; the server's description of its file reads +16
    // as the block's stored money "as the client sent it", so the words the client puts there hold:
    // the server takes the money from the block itself and tests an unchanged warehouse by the
    // check word.
    int32_t moneyCheck; // +16
    int32_t goldCheck;  // +20
    uint8_t zero24[20];
    int32_t packedLength; // +44 the packed block's bytes, 0 for an empty warehouse
};
constexpr int WAREHOUSE_HEADER_SIZE = 48;
constexpr int WAREHOUSE_PADDING = 240;
constexpr int WAREHOUSE_EMPTY_SIZE = WAREHOUSE_HEADER_SIZE + WAREHOUSE_PADDING; // 288
// The block the message carries packed (items/warehouse_block.h's sWAREHOUSE): five pages of 100
// item records of 788 bytes, then 16 bytes of gold, weights and a limit word. The whole message is
// at most the header, the block unpacked and the padding.
constexpr int WAREHOUSE_BLOCK_SIZE = 394016;
constexpr int WAREHOUSE_MESSAGE_MAX = WAREHOUSE_EMPTY_SIZE + WAREHOUSE_BLOCK_SIZE; // 394,304
static_assert(sizeof(sWAREHOUSE_HEADER) == WAREHOUSE_HEADER_SIZE);
static_assert(offsetof(sWAREHOUSE_HEADER, dwChkSum) == 8 && offsetof(sWAREHOUSE_HEADER, version) == 12 &&
              offsetof(sWAREHOUSE_HEADER, moneyCheck) == 16 && offsetof(sWAREHOUSE_HEADER, goldCheck) == 20 &&
              offsetof(sWAREHOUSE_HEADER, packedLength) == 44);

// One part: its place in the message, the message's part count, the bytes it carries, the sender's
// gold, then the bytes and a zero trailer of WAREHOUSE_PART_TRAILER. A part is its size alone on
// the wire, at most WAREHOUSE_PART_SIZE_MAX.
constexpr int WAREHOUSE_PART_CHUNK = 7936;
constexpr int WAREHOUSE_PART_HEADER = 56;
constexpr int WAREHOUSE_PART_TRAILER = 200;
constexpr int WAREHOUSE_PART_SIZE_MAX = WAREHOUSE_PART_HEADER + WAREHOUSE_PART_CHUNK + WAREHOUSE_PART_TRAILER;
struct sWAREHOUSE_PART {
    smPACKET_HEADER head; // size: length + WAREHOUSE_PART_HEADER + WAREHOUSE_PART_TRAILER
    int32_t index;        // +8 from 0; the part's bytes lie at index x WAREHOUSE_PART_CHUNK
    int32_t count;        // +12 GetWarehousePartCount of the message's length
    int32_t length;       // +16 the bytes this part carries, at most WAREHOUSE_PART_CHUNK
    int32_t gold;         // +20 the sending character's gold (client to server; 0 from the server)
    uint8_t zero24[32];
    uint8_t data[WAREHOUSE_PART_CHUNK + WAREHOUSE_PART_TRAILER]; // +56
};
static_assert(sizeof(sWAREHOUSE_PART) == WAREHOUSE_PART_SIZE_MAX);
static_assert(offsetof(sWAREHOUSE_PART, index) == 8 && offsetof(sWAREHOUSE_PART, count) == 12 &&
              offsetof(sWAREHOUSE_PART, length) == 16 && offsetof(sWAREHOUSE_PART, gold) == 20 &&
              offsetof(sWAREHOUSE_PART, data) == WAREHOUSE_PART_HEADER);

// The part count word of a message of that length: one per whole chunk, and one more for a
// remainder only when the message is longer than a chunk (0 for a single short part). The reader
// takes the message as complete at part count - 1, or at the first part for a count of 0.
int GetWarehousePartCount(int messageLength);
// Part index of a message of length bytes, stating the sender's gold, into *part: its size, or 0
// past the last part.
int BuildWarehousePart(const uint8_t* message, int length, int index, int32_t gold, sWAREHOUSE_PART* part);
