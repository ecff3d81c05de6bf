// Items that leave the player's hands: the notice that announces a throw and its answer, the throw
// itself with the item and where it lands, the item message that the drop, the item check and the
// submit share, and the answer that moves the player by a named item.
#pragma once

#include "gamedata/item_info.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_ITEM_THROW = 0x48470053;        // client to server, on Main or the area link
constexpr uint32_t MSG_ITEM_THROW_NOTICE = 0x48470057; // client to server on Data, and its answer
constexpr uint32_t MSG_ITEM_DROP = 0x50320205;         // an item handed in, and its changed block back
constexpr uint32_t MSG_ITEM_DROP_MAIN = 0x50320206;    // a named item, and the move it gives
constexpr uint32_t MSG_ITEM_SUBMIT = 0x50320204;       // an item handed in for a change, on Data
constexpr uint32_t MSG_ITEM_CHECK = 0x50320300;        // the periodic check of a carried item, on User

// The special kind of a gold item the player dropped: the gold leaves him as used money.
constexpr int32_t DROPPED_GOLD_KIND = 0x4847004B;

// The count word that marks an item of the code's family as used up by its throw (100 for the
// force orbs, summons, event and special items, 200 for the boosters, 300 for the premium items),
// 0 for a family without one. Client and server read a throw alike by it.
int ItemUsedMark(uint32_t code);
// The throw uses the item up (it takes its effect, nothing lands): its count word is its family's
// mark (a booster's 100 counts as its 200), or it is gold the player dropped as used money.
bool IsUsedByThrow(const sITEMINFO& item);

// The notice: the item's identity and the gold the client holds. The server's answer has the same
// layout; the client throws only when the answer names the item it announced, and copies the words
// at +28, +24, +32 and +36 into the throw's answer words.
struct sITEM_THROW_NOTICE {
    smPACKET_HEADER head;
    int32_t serial;     // +8
    uint32_t code;      // +12
    int32_t checksum;   // +16
    int32_t countCheck; // +20 MakeItemThrowCheck(count, checksum)
    int32_t goldCheck;  // +24 MoneyCheckWord(gold)
    int32_t gold;       // +28 the gold the client holds (not trusted)
    int32_t zero;       // +32
    int32_t amount;     // +36 the item's gold amount word (a gold item's gold)
};
constexpr int ITEM_THROW_NOTICE_SIZE = 40;
static_assert(sizeof(sITEM_THROW_NOTICE) == ITEM_THROW_NOTICE_SIZE);
static_assert(offsetof(sITEM_THROW_NOTICE, serial) == 8 && offsetof(sITEM_THROW_NOTICE, code) == 12 &&
              offsetof(sITEM_THROW_NOTICE, checksum) == 16 &&
              offsetof(sITEM_THROW_NOTICE, countCheck) == 20 &&
              offsetof(sITEM_THROW_NOTICE, goldCheck) == 24 && offsetof(sITEM_THROW_NOTICE, gold) == 28 &&
              offsetof(sITEM_THROW_NOTICE, amount) == 36);

// The notice of the item, with the check words made from it and from the gold.
sITEM_THROW_NOTICE MakeItemThrowNotice(const sITEMINFO& item, int32_t gold, int32_t countCheck,
                                       int32_t goldCheck);
// The answer that refuses a throw: the notice with the item's identity cleared, which names no item
// the client waits to throw, so its waiting throw ends and the item stays in its bag.
sITEM_THROW_NOTICE MakeItemThrowRefusal(const sITEM_THROW_NOTICE& notice);

// The throw, sent once the notice's answer came: the item, where the client stands, and four words
// of the answer.
struct sITEM_THROW_MESSAGE {
    smPACKET_HEADER head; // code MSG_ITEM_THROW; the client's waiting throw keeps 0 here when none waits
    sITEMINFO info;       // +8
    int32_t x, y, z;      // +540 world units (1/256)
    int32_t answer[4];    // +552 the answer's words at +28, +24, +32, +36
};
constexpr int ITEM_THROW_SIZE = 568;
static_assert(sizeof(sITEM_THROW_MESSAGE) == ITEM_THROW_SIZE);
static_assert(offsetof(sITEM_THROW_MESSAGE, info) == 8 && offsetof(sITEM_THROW_MESSAGE, x) == 540 &&
              offsetof(sITEM_THROW_MESSAGE, answer) == 552);

// The item message of the drop, the item check and the submit: the block and three values.
struct sITEM_MESSAGE {
    smPACKET_HEADER head;
    sITEMINFO info;    // +8
    int32_t values[3]; // +540 the drop: the client's position x, y, z; the others 0
    int32_t unused[4]; // +552
};
constexpr int ITEM_MESSAGE_SIZE = 568;
static_assert(sizeof(sITEM_MESSAGE) == ITEM_MESSAGE_SIZE);
static_assert(offsetof(sITEM_MESSAGE, info) == 8 && offsetof(sITEM_MESSAGE, values) == 540);

sITEM_MESSAGE MakeItemMessage(uint32_t code, const sITEMINFO& info, int32_t a, int32_t b, int32_t c);

// The answer to a named item that moves its holder: where to, and the item used up.
struct sTELEPORT_ITEM_ANSWER {
    smPACKET_HEADER head;
    int32_t y;        // +8 world units
    int32_t x;        // +12
    int32_t z;        // +16
    int32_t field;    // +20 the field number
    int32_t serial;   // +24 the item used up
    uint32_t code;    // +28
    int32_t checksum; // +32
};
constexpr int TELEPORT_ITEM_ANSWER_SIZE = 36;
static_assert(sizeof(sTELEPORT_ITEM_ANSWER) == TELEPORT_ITEM_ANSWER_SIZE);
static_assert(offsetof(sTELEPORT_ITEM_ANSWER, y) == 8 && offsetof(sTELEPORT_ITEM_ANSWER, x) == 12 &&
              offsetof(sTELEPORT_ITEM_ANSWER, z) == 16 && offsetof(sTELEPORT_ITEM_ANSWER, field) == 20 &&
              offsetof(sTELEPORT_ITEM_ANSWER, serial) == 24 && offsetof(sTELEPORT_ITEM_ANSWER, code) == 28 &&
              offsetof(sTELEPORT_ITEM_ANSWER, checksum) == 32);

sTELEPORT_ITEM_ANSWER MakeTeleportItemAnswer(const sITEMINFO& item, int32_t field, int32_t x, int32_t y,
                                             int32_t z);
