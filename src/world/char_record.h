// The character record: the one image of a character the data server stores (character
// information, game state, every carried item packed), built by the client at each save, sent
// and received in numbered parts. Its layout and the rules both ends share (part count,
// part checks, the item-entry walk, the character-information checksum, the money field) live
// here, so the server code uses the same ones.
#pragma once

#include "world/quest_flags.h"
#include "gamedata/item_info.h"
#include "gamedata/unit_info.h"
#include "world/quest_ring.h"

#include <cstddef>
#include <cstdint>

struct sITEM;
struct smCONNECTION;

constexpr uint32_t MSG_RECORD_DATA = 0x48470081;
constexpr char CHAR_RECORD_HEADER[8] = "RC 1.52";
constexpr int CHAR_RECORD_SIZE = 111376;       // the largest record, header and items
constexpr int CHAR_RECORD_ITEMS_OFFSET = 1776; // the first packed item entry
constexpr int RECORD_GAME_VERSION = 152;
constexpr int RECORD_DROP_LIST_MAX = 64;
constexpr int RECORD_PART_DATA = 8160;   // record bytes one part carries at most
constexpr int RECORD_PART_OVERHEAD = 32; // header 20 + padding 12
constexpr int RECORD_PART_MAX = 14;      // parts of the largest record
constexpr int RECORD_PART_FLAGS = 64;    // part-received flags of the reassembly buffer
// Warehouse money is stored as money + this offset on both ends; a stored 0 means no money was
// ever set.
constexpr int32_t WAREHOUSE_MONEY_OFFSET = 2023;

// One carried item before packing.
struct sRECORD_ITEM {
    int32_t slot;     // 0..99 in its inventory page; 0 in a special entry
    int32_t x, y;     // place in the inventory window; 0 in a special entry
    int32_t equipPos; // 0 in the bag; RECORD_ITEM_SPECIAL for the held item or a window's item
    sITEMINFO info;
};
constexpr int RECORD_ITEM_SPECIAL = -1;
static_assert(sizeof(sRECORD_ITEM) == 548);
static_assert(offsetof(sRECORD_ITEM, x) == 4);
static_assert(offsetof(sRECORD_ITEM, y) == 8);
static_assert(offsetof(sRECORD_ITEM, equipPos) == 12);
static_assert(offsetof(sRECORD_ITEM, info) == 16);

// The skills of the player's list, rows 0..20 (row 0 the normal attack).
struct sRECORD_SKILLS {
    uint8_t level[22];    // clamped to 255; byte 21 unused
    uint16_t mastery[21]; // clamped to 10000
    uint8_t keys[22];     // low 4 bits the first key number, high 4 bits the second
    uint16_t leftSkill;   // the button skill's position word + 1; 0 none
    uint16_t rightSkill;
};
static_assert(sizeof(sRECORD_SKILLS) == 90);
static_assert(offsetof(sRECORD_SKILLS, mastery) == 22);
static_assert(offsetof(sRECORD_SKILLS, keys) == 64);
static_assert(offsetof(sRECORD_SKILLS, leftSkill) == 86);
static_assert(offsetof(sRECORD_SKILLS, rightSkill) == 88);

// A timed booster: the low 16 bits of its item code (family 0x080A) and its minutes left.
struct sRECORD_BOOSTER {
    uint16_t code;
    uint16_t minutes;
};

// The game state. The client writes what it keeps; the fields the server fills are zero in what
// the client sends.
struct sRECORD_GAME {
    int32_t version;               // 0: RECORD_GAME_VERSION
    int32_t field;                 // 4: field number of the player's stage, -1 none
    int32_t cameraMode;            // 8
    int32_t x, z;                  // 12: world units
    int32_t moneyPlusOne;          // 20: written by the server; 0 keeps the character's money
    int32_t infoChecksum;          // 24: GetCharInfoChecksum of the character information
    sRECORD_SKILLS skills;         // 28
    uint8_t reserved118[6];        // 118
    int32_t stateWord0;            // 124: the three CharStateWords (server-filled)
    int16_t stateWord1;            // 128: flag word; 0x4 sets the death-penalty divisor to 100
    int16_t stateWord2;            // 130
    int16_t guidePetKind;          // 132: 0 none, 1..4
    int16_t guidePetOn;            // 134
    int16_t potionMarker;          // 136: the allowance counts only when non-zero and equal to the copy
    int16_t potionMarkerCopy;      // 138
    int16_t potionAllowance[3][4]; // 140: rows kinds 0x0402, 0x0401, 0x0403; columns grades 1..4
    uint16_t forceOrbCode;         // 164: low 16 bits of a 0x0306xxxx code
    uint16_t forceOrbSeconds;      // 166
    int32_t questRewardFlags;      // 168
    int32_t attackKeys;            // 172: normal attack's keys, low 4 bits the first, next 4 the second
    int32_t castleTaxPercent;      // 176 (server-filled)
    int32_t activeClanCode;        // 180 (server-filled)
    int32_t levelQuestFlags;       // 184
    int32_t thirdEyesEnd;          // 188: end times in server seconds
    int32_t expPotionEnd;          // 192
    int32_t vampiricCuspidEnd;     // 196
    int32_t manaRechargeEnd;       // 200
    int32_t timedItemGrade;        // 204: selects the strength of the timed items
    int32_t might300End;           // 208
    int32_t might500End;           // 212
    int32_t manaReduceEnd;         // 216
    int32_t phoenixPetEnd;         // 220
    int32_t guidePetItemEnd;       // 224
    int32_t draculaCuspidEnd;      // 228
    int32_t staminaReduceEnd;      // 232
    int32_t reserved236[3];        // 236
    char accountName[32];          // 248
    int16_t activeQuest;           // 280: 0 none
    uint8_t reserved282[2];        // 282
    sQUEST_PROGRESS questProgress; // 284
    sCOMPLETED_QUEST_RING completedQuests; // 312
    int32_t noBoosterRestore;              // 380: set by the server; family 0x080A is not restored
    sRECORD_BOOSTER booster[4];            // 384
    int32_t wingEnd[4];                    // 400
    int32_t guardBoosterMinutes;           // 416: booster 0x080A3400
    uint8_t reserved420[6];                // 420
    int16_t inventoryDisplay[2];           // 426 (server-filled)
    uint8_t reserved430[2];                // 430
    int16_t serverQuestValues[2];          // 432
    int32_t extraWarehouseEnd;             // 436
    int32_t extraWarehousePage;            // 440: 1..4
    int32_t questRewardFlags2;             // 444
    uint8_t reserved448[64];               // 448
};
static_assert(sizeof(sRECORD_GAME) == 512);
static_assert(offsetof(sRECORD_GAME, field) == 4);
static_assert(offsetof(sRECORD_GAME, cameraMode) == 8);
static_assert(offsetof(sRECORD_GAME, x) == 12);
static_assert(offsetof(sRECORD_GAME, z) == 16);
static_assert(offsetof(sRECORD_GAME, moneyPlusOne) == 20);
static_assert(offsetof(sRECORD_GAME, infoChecksum) == 24);
static_assert(offsetof(sRECORD_GAME, skills) == 28);
static_assert(offsetof(sRECORD_GAME, reserved118) == 118);
static_assert(offsetof(sRECORD_GAME, stateWord0) == 124);
static_assert(offsetof(sRECORD_GAME, stateWord1) == 128);
static_assert(offsetof(sRECORD_GAME, stateWord2) == 130);
static_assert(offsetof(sRECORD_GAME, guidePetKind) == 132);
static_assert(offsetof(sRECORD_GAME, guidePetOn) == 134);
static_assert(offsetof(sRECORD_GAME, potionMarker) == 136);
static_assert(offsetof(sRECORD_GAME, potionMarkerCopy) == 138);
static_assert(offsetof(sRECORD_GAME, potionAllowance) == 140);
static_assert(offsetof(sRECORD_GAME, forceOrbCode) == 164);
static_assert(offsetof(sRECORD_GAME, forceOrbSeconds) == 166);
static_assert(offsetof(sRECORD_GAME, questRewardFlags) == 168);
static_assert(offsetof(sRECORD_GAME, attackKeys) == 172);
static_assert(offsetof(sRECORD_GAME, castleTaxPercent) == 176);
static_assert(offsetof(sRECORD_GAME, activeClanCode) == 180);
static_assert(offsetof(sRECORD_GAME, levelQuestFlags) == 184);
static_assert(offsetof(sRECORD_GAME, thirdEyesEnd) == 188);
static_assert(offsetof(sRECORD_GAME, expPotionEnd) == 192);
static_assert(offsetof(sRECORD_GAME, vampiricCuspidEnd) == 196);
static_assert(offsetof(sRECORD_GAME, manaRechargeEnd) == 200);
static_assert(offsetof(sRECORD_GAME, timedItemGrade) == 204);
static_assert(offsetof(sRECORD_GAME, might300End) == 208);
static_assert(offsetof(sRECORD_GAME, might500End) == 212);
static_assert(offsetof(sRECORD_GAME, manaReduceEnd) == 216);
static_assert(offsetof(sRECORD_GAME, phoenixPetEnd) == 220);
static_assert(offsetof(sRECORD_GAME, guidePetItemEnd) == 224);
static_assert(offsetof(sRECORD_GAME, draculaCuspidEnd) == 228);
static_assert(offsetof(sRECORD_GAME, staminaReduceEnd) == 232);
static_assert(offsetof(sRECORD_GAME, reserved236) == 236);
static_assert(offsetof(sRECORD_GAME, accountName) == 248);
static_assert(offsetof(sRECORD_GAME, activeQuest) == 280);
static_assert(offsetof(sRECORD_GAME, questProgress) == 284);
static_assert(offsetof(sRECORD_GAME, completedQuests) == 312);
static_assert(offsetof(sRECORD_GAME, completedQuests.counter) == 376);
static_assert(offsetof(sRECORD_GAME, noBoosterRestore) == 380);
static_assert(offsetof(sRECORD_GAME, booster) == 384);
static_assert(offsetof(sRECORD_GAME, wingEnd) == 400);
static_assert(offsetof(sRECORD_GAME, guardBoosterMinutes) == 416);
static_assert(offsetof(sRECORD_GAME, reserved420) == 420);
static_assert(offsetof(sRECORD_GAME, inventoryDisplay) == 426);
static_assert(offsetof(sRECORD_GAME, serverQuestValues) == 432);
static_assert(offsetof(sRECORD_GAME, extraWarehouseEnd) == 436);
static_assert(offsetof(sRECORD_GAME, extraWarehousePage) == 440);
static_assert(offsetof(sRECORD_GAME, questRewardFlags2) == 444);
static_assert(offsetof(sRECORD_GAME, reserved448) == 448);

// The identity of an item: the three words that name it.
struct sITEM_IDENTITY {
    uint32_t code;
    int32_t serial;
    int32_t checksum;
};
static_assert(sizeof(sITEM_IDENTITY) == 12);

struct sCHAR_RECORD {
    int32_t size;                                  // 0: up to the end of the last packed item entry
    uint32_t code;                                 // 4: MSG_RECORD_DATA
    char header[8];                                // 8: CHAR_RECORD_HEADER
    smUNITINFO info;                               // 16 (its bytes 460..461 are the int16 1 at 476)
    sRECORD_GAME game;                             // 480
    sITEM_IDENTITY dropList[RECORD_DROP_LIST_MAX]; // 992: items to drop (server-filled)
    int32_t dropCount;                             // 1760: 0..64
    int32_t itemCount;                             // 1764: packed item entries
    int32_t page1Count;                            // 1768: how many of the first entries belong to page 1
    int32_t packedBytes;                           // 1772: total bytes of the packed entries
    uint8_t items[CHAR_RECORD_SIZE - CHAR_RECORD_ITEMS_OFFSET]; // 1776
};
static_assert(sizeof(sCHAR_RECORD) == CHAR_RECORD_SIZE);
static_assert(offsetof(sCHAR_RECORD, code) == 4);
static_assert(offsetof(sCHAR_RECORD, header) == 8);
static_assert(offsetof(sCHAR_RECORD, info) == 16);
static_assert(offsetof(sCHAR_RECORD, info.recordMark) == 476);
static_assert(offsetof(sCHAR_RECORD, game) == 480);
static_assert(offsetof(sCHAR_RECORD, dropList) == 992);
static_assert(offsetof(sCHAR_RECORD, dropCount) == 1760);
static_assert(offsetof(sCHAR_RECORD, itemCount) == 1764);
static_assert(offsetof(sCHAR_RECORD, page1Count) == 1768);
static_assert(offsetof(sCHAR_RECORD, packedBytes) == 1772);
static_assert(offsetof(sCHAR_RECORD, items) == CHAR_RECORD_ITEMS_OFFSET);

// One part of a record on the wire, in either direction; the message size is length + 32.
struct sRECORD_PART {
    int32_t size;   // length + RECORD_PART_OVERHEAD
    uint32_t code;  // MSG_RECORD_DATA
    int32_t index;  // from 0
    int32_t count;  // GetRecordPartCount of the record size; 0 for a record sent in one part
    int32_t length; // 1..RECORD_PART_DATA
    uint8_t data[RECORD_PART_DATA + 12]; // the record bytes from index x 8160, then zero padding
};
static_assert(sizeof(sRECORD_PART) == 8192);
static_assert(offsetof(sRECORD_PART, index) == 8);
static_assert(offsetof(sRECORD_PART, count) == 12);
static_assert(offsetof(sRECORD_PART, length) == 16);
static_assert(offsetof(sRECORD_PART, data) == 20);

// The part count field of a record of that size: whole parts, plus one for a remainder when the
// record is longer than one part; a record shorter than one part is sent with count 0.
int GetRecordPartCount(int recordSize);
// How many parts a receiver waits for: a count of 0 is one part.
int GetRecordPartsExpected(int count);
// 1 when a received part fits: index below RECORD_PART_MAX, length 1..8160 and within the
// message of messageSize bytes, and its end within the record space; else 0.
int CheckRecordPart(const sRECORD_PART* part, int messageSize);

// Walks the packed item entries of a record: the next entry from offset, its packed length in
// *length. 1 while an entry lies there whose length is above 4 and within what is left of the
// packed area (bounded by the record space), else 0.
int GetRecordItemEntry(const sCHAR_RECORD* record, int offset, int* length);

// 1 when the record's items-to-drop list names the item's code, serial and checksum.
int IsInRecordDropList(const sCHAR_RECORD* record, const sITEMINFO* info);

// 32-bit checksum of the 464-byte character information: with S the sum of its bytes, the sum of
// byte i x (i + S).
uint32_t GetCharInfoChecksum(const smUNITINFO* info);

// The money field: the server stores money + 1; 0 keeps the money the character has.
void SetRecordMoney(sRECORD_GAME* game, int money);
int GetRecordMoney(const sRECORD_GAME* game, int currentMoney);

// The record buffer that collects received parts until the record is complete. One static
// buffer: the restore reads it and releases it.
struct sCHAR_RECORD_RECV {
    sCHAR_RECORD record;
    int32_t lastPart;                    // index of the last part taken while incomplete
    uint8_t received[RECORD_PART_FLAGS]; // part-received flags
    int32_t active;                      // 1 from the first part until the restore releases it
};
extern sCHAR_RECORD_RECV CharRecordRecvBuffer;

// The state words the server keeps in the record (124, 128, 130), held while the game runs.
struct sCHAR_STATE_WORDS {
    int32_t word[3];
};
// Created at game start; null before.
extern sCHAR_STATE_WORDS* CharStateWords;

// The client's own (world/char_record_own.cpp): builds the record from the player's information,
// the two inventory pages (100 items each), the held item (may be null) and the open item windows. 1; items
// that no longer fit into the record space are left out with a log line.
int MakeCharRecord(sCHAR_RECORD* record, const smUNITINFO* info, const sITEM* page1, const sITEM* page2,
                   const sITEM* held);
int MakeRecordGame(sRECORD_GAME* game);
int MakeRecordSkills(sRECORD_SKILLS* block);
// Fills part number index of the record: its message size, or 0 when the record has no such part.
int BuildRecordPart(const sCHAR_RECORD* record, int index, sRECORD_PART* part);
// Sends the record in parts through the connection's send path (queued when busy); 0 without a
// connection or when a part was refused.
int SendCharRecord(const sCHAR_RECORD* record, smCONNECTION* connection);
// Takes a received part (its message of messageSize bytes) into the buffer: 1 when the record is
// complete, 0 while parts are missing or when the part is refused.
int RecvCharRecordPart(sCHAR_RECORD_RECV* buffer, const sRECORD_PART* part, int messageSize);
// Clears the part flags and marks the buffer in use (the first part of a record).
void BeginCharRecordRecv(sCHAR_RECORD_RECV* buffer);
