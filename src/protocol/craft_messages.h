// The 980-byte item-processing record: the request the craft window's mixing, the aging window and
// the event exchanges fill for the server, and the form in which the server answers it, under the
// request's own code.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_CRAFT_OPEN = 0x50320200;   // the mixing (and the exchanges), on the Data link
constexpr uint32_t MSG_ITEM_PROCESS = 0x50320202; // the aging, on the Data link
constexpr int ITEM_PROCESS_RECORD_SIZE = 980;
constexpr int ITEM_PROCESS_KEYS = 12;
// The materials a processing answer names (the first of the key lists).
constexpr int ITEM_PROCESS_MATERIALS = 8;

struct sITEM_PROCESS_RECORD {
    int32_t size;                         // 0
    uint32_t code;                        // 4
    int32_t kind;                         // 8: the request kind (2 event exchanges, 0 wings)
    int32_t result;                       // 12: in an answer, above 0 when the process succeeded
    sITEM item;                           // 16: the processed item; in an answer, the item made
    uint32_t codes[ITEM_PROCESS_KEYS];    // 804: the items the server takes, by code
    int32_t serials[ITEM_PROCESS_KEYS];   // 852: and their two keys
    int32_t checksums[ITEM_PROCESS_KEYS]; // 900
    int32_t step;                         // 948: the wing step
    int32_t price;                        // 952: the gold the process costs
    int32_t placement;                    // 956: in an answer, where the made item goes
    uint8_t reserved960[20];
};
static_assert(sizeof(sITEM_PROCESS_RECORD) == ITEM_PROCESS_RECORD_SIZE);
static_assert(offsetof(sITEM_PROCESS_RECORD, kind) == 8 && offsetof(sITEM_PROCESS_RECORD, result) == 12);
static_assert(offsetof(sITEM_PROCESS_RECORD, item) == 16);
static_assert(offsetof(sITEM_PROCESS_RECORD, codes) == 804);
static_assert(offsetof(sITEM_PROCESS_RECORD, serials) == 852);
static_assert(offsetof(sITEM_PROCESS_RECORD, checksums) == 900);
static_assert(offsetof(sITEM_PROCESS_RECORD, step) == 948);
static_assert(offsetof(sITEM_PROCESS_RECORD, price) == 952);
static_assert(offsetof(sITEM_PROCESS_RECORD, placement) == 956);
