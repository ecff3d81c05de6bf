// The older interface's message boxes, as far as the newer interface reads them: the table of
// one-line messages shown by index.
#pragma once

#include <cstdint>

constexpr int MESSAGE_ROWS = 130;
constexpr int MESSAGE_TEXT_SIZE = 192;

struct sMESSAGE_ROW {
    char text[MESSAGE_TEXT_SIZE]; // NUL-terminated
    int32_t open;
    int32_t length;
    int32_t x, y;
    int32_t segments;
};

// PLACEHOLDER: waits for the message boxes and their compiled-in texts; every row is empty.
extern sMESSAGE_ROW MessageRows[MESSAGE_ROWS];
