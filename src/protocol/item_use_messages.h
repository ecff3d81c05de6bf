// What the client tells of its items that the server only takes note of: an item used up, the text
// of the inventory's text input, and the selection made in a help text box.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

struct sITEMINFO;

constexpr uint32_t MSG_ITEM_USED = 0x4847005B;
constexpr uint32_t MSG_ITEM_TEXT = 0x50326008;
// The same code goes the other way as the server's survey request (sSURVEY_REQUEST).
constexpr uint32_t MSG_TEXT_BOX = 0x50320A70;

// An item the player used up (a potion or other consumable, the resurrection item, a teleport item
// once it took him away, each event item the bag lets go of when the event ends).
struct sITEM_USED {
    smPACKET_HEADER head;
    int32_t serial;   // +8 the item's serial
    uint32_t code;    // +12 the item code
    int32_t checksum; // +16 the item's checksum
    int32_t count;    // +20 the item's count word as the bag holds it
};
constexpr int ITEM_USED_SIZE = 24;
static_assert(sizeof(sITEM_USED) == ITEM_USED_SIZE);
static_assert(offsetof(sITEM_USED, serial) == 8 && offsetof(sITEM_USED, code) == 12 &&
              offsetof(sITEM_USED, checksum) == 16 && offsetof(sITEM_USED, count) == 20);

sITEM_USED MakeItemUsed(const sITEMINFO& item);

// The inventory's text input, on the area link: the text from +16 with its terminator.
constexpr int ITEM_TEXT_MAX = 255; // bytes of text, its terminator apart
struct sITEM_TEXT {
    smPACKET_HEADER head;
    int32_t reserved[2];          // +8 zero
    char text[ITEM_TEXT_MAX + 1]; // +16 the text, zero-filled after it
};
constexpr int ITEM_TEXT_SIZE = 272;
static_assert(sizeof(sITEM_TEXT) == ITEM_TEXT_SIZE);
static_assert(offsetof(sITEM_TEXT, text) == 16);

// false (out untouched) for a text longer than ITEM_TEXT_MAX: it is not cut into another one.
bool MakeItemText(const char* text, sITEM_TEXT* out);
// The text of a received message into text (textSize bytes, terminated): false when the message is
// short or its text has no terminator within the field.
bool ReadItemText(const void* message, int size, char* text, int textSize);

// The selection made in a help text box, on the Data link.
constexpr int TEXT_BOX_DATA_MAX = 12;
struct sBOX_SELECTION {
    smPACKET_HEADER head;
    int32_t length;               // +8 bytes of data used, 0..TEXT_BOX_DATA_MAX
    int32_t kind;                 // +12 the box's kind of selection
    int32_t reserved[2];          // +16 zero
    BYTE data[TEXT_BOX_DATA_MAX]; // +24 the first length bytes of the selection, the rest zero
};
constexpr int TEXT_BOX_SIZE = 36;
static_assert(sizeof(sBOX_SELECTION) == TEXT_BOX_SIZE);
static_assert(offsetof(sBOX_SELECTION, length) == 8 && offsetof(sBOX_SELECTION, kind) == 12 &&
              offsetof(sBOX_SELECTION, data) == 24);

// false (out untouched) for a length outside 0..TEXT_BOX_DATA_MAX, or data missing for a length.
bool MakeBoxSelection(int kind, int length, const void* data, sBOX_SELECTION* out);
// A received selection: false when it is short, its length is outside 0..TEXT_BOX_DATA_MAX or a
// byte past the length is set.
bool ReadBoxSelection(const void* message, int size, sBOX_SELECTION* out);

// The server's survey request: +8 the value (not 0 when the player has answered the survey
// already: the client then only says so), +12 the survey's kind, 1..3.
struct sSURVEY_REQUEST {
    smPACKET_HEADER head;
    int32_t answered; // +8
    int32_t kind;     // +12
};
constexpr int SURVEY_REQUEST_SIZE = 16;
static_assert(sizeof(sSURVEY_REQUEST) == SURVEY_REQUEST_SIZE);
static_assert(offsetof(sSURVEY_REQUEST, answered) == 8 && offsetof(sSURVEY_REQUEST, kind) == 12);

sSURVEY_REQUEST MakeSurveyRequest(int kind, int answered);
