// The older interface's message boxes, as far as the newer interface reads them: the table of
// one-line messages shown by index.
#pragma once

#include <cstdint>

struct MessageRow {
    char text[192]; // NUL-terminated
    int32_t open;
    int32_t length;
    int32_t x, y;
    int32_t segments;
};
static_assert(sizeof(MessageRow) == 212);

constexpr int MESSAGE_ROW_COUNT = 130;

// PLACEHOLDER: waits for the message boxes and their compiled-in texts; every row is empty.
extern MessageRow MessageRows[MESSAGE_ROW_COUNT];
