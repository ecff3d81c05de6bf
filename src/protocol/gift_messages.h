// The input box's answer, by which the client claims a gift waiting for its account, and the
// server's answer to a claim. One code carries both, one way each.
#pragma once

#include "gamedata/item_info.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_INPUT_BOX_ANSWER = 0x48478A80;

// The client's answer to an input box, on the Data link: the claim of a gift. The client puts the
// typed text's hash at +8 and the gift's item code at +12; the server reads the same.
struct sINPUT_BOX_ANSWER {
    smPACKET_HEADER head;
    int32_t textHash; // +8 GetNameHash of the typed text (the gift's key), 0 without a text
    int32_t value;    // +12 the gift's item code; 0 only lists the next waiting gift
    int32_t unused[2];
};
constexpr int INPUT_BOX_ANSWER_SIZE = 24;
static_assert(sizeof(sINPUT_BOX_ANSWER) == INPUT_BOX_ANSWER_SIZE);
static_assert(offsetof(sINPUT_BOX_ANSWER, textHash) == 8 && offsetof(sINPUT_BOX_ANSWER, value) == 12);

sINPUT_BOX_ANSWER MakeInputBoxAnswer(int32_t textHash, int32_t value);

// The server's answer to a claim: 200 bytes, or 732 with the item the claim gave.
struct sGIFT_ANSWER {
    smPACKET_HEADER head;
    char itemName[32];    // +8 the name of the gift listed next
    char text[128];       // +40 its message text
    uint32_t nextCode;    // +168 the item code of the next waiting gift, 0 when none waits
    int32_t nextValue;    // +172 its amount (gold, experience, a potion count)
    int32_t nextExtra[2]; // +176 its two further values
    int32_t following[2]; // +184 the two words that follow them in the list
    int32_t hasItem;      // +192 1 when the item record follows
    // +196 the given item's count (50 for a stored backup item); the client adds it to the
    // carried weight to decide whether the next gift fits.
    int32_t count;
    sITEMINFO item; // +200 the item this claim gave
};
constexpr int GIFT_ANSWER_SIZE = 200;
constexpr int GIFT_ANSWER_ITEM_SIZE = 732;
static_assert(sizeof(sGIFT_ANSWER) == GIFT_ANSWER_ITEM_SIZE);
static_assert(offsetof(sGIFT_ANSWER, itemName) == 8 && offsetof(sGIFT_ANSWER, text) == 40 &&
              offsetof(sGIFT_ANSWER, nextCode) == 168 && offsetof(sGIFT_ANSWER, nextValue) == 172 &&
              offsetof(sGIFT_ANSWER, nextExtra) == 176 && offsetof(sGIFT_ANSWER, following) == 184 &&
              offsetof(sGIFT_ANSWER, hasItem) == 192 && offsetof(sGIFT_ANSWER, count) == 196 &&
              offsetof(sGIFT_ANSWER, item) == GIFT_ANSWER_SIZE);
