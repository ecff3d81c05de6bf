// The requests of the smelting, manufacture and item-reset windows, their answers, and the
// manufacture price list the server sends in parts. Each request goes whole on the Data link; the
// answer is the same record with the same code, the result word and the item made written into it.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CRAFT_REQUEST = 0x50320208;       // the alchemy's 980-byte processing record
constexpr uint32_t MSG_SMELTING_REQUEST = 0x50325001;    // request and answer
constexpr uint32_t MSG_MANUFACTURE_REQUEST = 0x50326001; // request and answer
constexpr uint32_t MSG_MANUFACTURE_LIST = 0x50326002;    // the window asks on the area link; parts back
constexpr uint32_t MSG_ITEM_RESET_REQUEST = 0x50326006;  // request and answer
constexpr uint32_t MSG_MANUFACTURE_RESULT = 0x5032600B;  // the answer for a bonus item

constexpr int SMELTING_SLOTS = 5;    // 0..2 the materials, 3 unused, 4 the sheltom
constexpr int MANUFACTURE_SLOTS = 4; // 0 the recipe, 1..3 the materials

// The smelting request, and its answer: result 0 failure, else the item made at +16.
struct sSMELTING_REQUEST {
    smPACKET_HEADER head;
    int32_t zero8;
    int32_t result;                    // +12 0 in the request
    sITEM item;                        // +16 empty in the request
    uint32_t codes[SMELTING_SLOTS];    // +804 0 for an empty slot
    int32_t serials[SMELTING_SLOTS];   // +824
    int32_t checksums[SMELTING_SLOTS]; // +844
    int32_t number;                    // +864 the running request number
    int32_t fee;                       // +868 the client's fee (the server works its own out)
    uint8_t tail[12];                  // +872
};
constexpr int SMELTING_REQUEST_SIZE = 884;
static_assert(sizeof(sSMELTING_REQUEST) == SMELTING_REQUEST_SIZE);
static_assert(offsetof(sSMELTING_REQUEST, result) == 12 && offsetof(sSMELTING_REQUEST, item) == 16 &&
              offsetof(sSMELTING_REQUEST, codes) == 804 && offsetof(sSMELTING_REQUEST, serials) == 824 &&
              offsetof(sSMELTING_REQUEST, checksums) == 844 && offsetof(sSMELTING_REQUEST, number) == 864 &&
              offsetof(sSMELTING_REQUEST, fee) == 868);

// The manufacture request, and its answer: result 0 failure, else the item made at +16.
struct sMANUFACTURE_REQUEST {
    smPACKET_HEADER head;
    int32_t zero8;
    int32_t result;                       // +12 0 in the request
    sITEM item;                           // +16 empty in the request
    uint32_t codes[MANUFACTURE_SLOTS];    // +804
    int32_t serials[MANUFACTURE_SLOTS];   // +820
    int32_t checksums[MANUFACTURE_SLOTS]; // +836
    int32_t number;                       // +852
    int32_t fee;                          // +856 the client's fee (the server works its own out)
    uint8_t tail[12];                     // +860
    int32_t expectedCode;                 // +872 the weapon the client predicted, or 0
};
constexpr int MANUFACTURE_REQUEST_SIZE = 876;
static_assert(sizeof(sMANUFACTURE_REQUEST) == MANUFACTURE_REQUEST_SIZE);
static_assert(offsetof(sMANUFACTURE_REQUEST, result) == 12 && offsetof(sMANUFACTURE_REQUEST, item) == 16 &&
              offsetof(sMANUFACTURE_REQUEST, codes) == 804 &&
              offsetof(sMANUFACTURE_REQUEST, serials) == 820 &&
              offsetof(sMANUFACTURE_REQUEST, checksums) == 836 &&
              offsetof(sMANUFACTURE_REQUEST, number) == 852 && offsetof(sMANUFACTURE_REQUEST, fee) == 856 &&
              offsetof(sMANUFACTURE_REQUEST, expectedCode) == 872);

// The item-reset request, and its answer: result 0 failure, else the item made at +20.
struct sITEM_RESET_REQUEST {
    smPACKET_HEADER head;
    int32_t zero8;
    int32_t result;        // +12 0 in the request
    int32_t number;        // +16
    sITEM item;            // +20 the item to reset; the item made in the answer
    uint32_t stoneCode;    // +808
    int32_t stoneSerial;   // +812
    int32_t stoneChecksum; // +816
};
constexpr int ITEM_RESET_REQUEST_SIZE = 820;
static_assert(sizeof(sITEM_RESET_REQUEST) == ITEM_RESET_REQUEST_SIZE);
static_assert(offsetof(sITEM_RESET_REQUEST, result) == 12 && offsetof(sITEM_RESET_REQUEST, number) == 16 &&
              offsetof(sITEM_RESET_REQUEST, item) == 20 && offsetof(sITEM_RESET_REQUEST, stoneCode) == 808 &&
              offsetof(sITEM_RESET_REQUEST, stoneSerial) == 812 &&
              offsetof(sITEM_RESET_REQUEST, stoneChecksum) == 816);

// The answer for a bonus item of the manufacture: the result, the bonus item's code and the text
// the window shows (the client reads it up to the end of the message).
constexpr int MANUFACTURE_BONUS_TEXT_SIZE = 256;
struct sMANUFACTURE_BONUS {
    smPACKET_HEADER head;
    int32_t zero8;
    int32_t result;                         // +12 0 failure
    uint8_t unused[280];                    // +16
    uint32_t bonusCode;                     // +296 0x080E5B00 + n x 0x100
    char text[MANUFACTURE_BONUS_TEXT_SIZE]; // +300
};
constexpr int MANUFACTURE_BONUS_SIZE = 556;
static_assert(sizeof(sMANUFACTURE_BONUS) == MANUFACTURE_BONUS_SIZE);
static_assert(offsetof(sMANUFACTURE_BONUS, result) == 12 && offsetof(sMANUFACTURE_BONUS, bonusCode) == 296 &&
              offsetof(sMANUFACTURE_BONUS, text) == 300);

// The manufacture price list: 211 rows of code, weight, price and name, as columns.
constexpr int MANUFACTURE_LIST_ROWS = 211;
constexpr int MANUFACTURE_LIST_NAME_SIZE = 32;
struct sMANUFACTURE_LIST {
    uint8_t head[24];
    int32_t codes[MANUFACTURE_LIST_ROWS];                          // +24 0 ends the filled rows
    int32_t weights[MANUFACTURE_LIST_ROWS];                        // +868
    int32_t prices[MANUFACTURE_LIST_ROWS];                         // +1712
    char names[MANUFACTURE_LIST_ROWS][MANUFACTURE_LIST_NAME_SIZE]; // +2556
};
constexpr int MANUFACTURE_LIST_BYTES = 9308;
static_assert(sizeof(sMANUFACTURE_LIST) == MANUFACTURE_LIST_BYTES);
static_assert(offsetof(sMANUFACTURE_LIST, codes) == 24 && offsetof(sMANUFACTURE_LIST, weights) == 868 &&
              offsetof(sMANUFACTURE_LIST, prices) == 1712 && offsetof(sMANUFACTURE_LIST, names) == 2556);

// The window's ask for the list: the header and four zero words.
struct sMANUFACTURE_LIST_ASK {
    smPACKET_HEADER head;
    int32_t zero[4];
};
constexpr int MANUFACTURE_LIST_ASK_SIZE = 24;
static_assert(sizeof(sMANUFACTURE_LIST_ASK) == MANUFACTURE_LIST_ASK_SIZE);

// One part of the list: the client puts part i at i x MANUFACTURE_LIST_STRIDE of its buffer and
// takes the list after the part count minus 1.
constexpr int MANUFACTURE_LIST_STRIDE = 7936;
struct sMANUFACTURE_LIST_PART {
    smPACKET_HEADER head;
    int32_t index;                         // +8 from 0
    int32_t count;                         // +12
    int32_t length;                        // +16 the bytes of data
    uint8_t data[MANUFACTURE_LIST_STRIDE]; // +20
};
constexpr int MANUFACTURE_LIST_PART_HEAD = 20;
static_assert(offsetof(sMANUFACTURE_LIST_PART, data) == MANUFACTURE_LIST_PART_HEAD);
// The parts of a whole list.
constexpr int MANUFACTURE_LIST_PARTS =
    (MANUFACTURE_LIST_BYTES + MANUFACTURE_LIST_STRIDE - 1) / MANUFACTURE_LIST_STRIDE;

// Part index of the list: its message, sized to the header and the part's data (its size word);
// 0 bytes for an index out of the parts.
int MakeManufactureListPart(const sMANUFACTURE_LIST& list, int index, sMANUFACTURE_LIST_PART* out);

// The bonus answer with its text cut to fit, ended by a zero.
sMANUFACTURE_BONUS MakeManufactureBonus(int32_t result, uint32_t bonusCode, const char* text);
